// The printer the program prints on and Printer setup ("PRINTER_SETUP_DIALOG"): the CUPS
// printers and the PDF printer, which is always there, and "&Setup", Qt's page setup of the one
// chosen. The choice holds until the program ends.
#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>
#include <vector>

#include "app/gui/help_dialog.h"
#include "app/gui/printing.h"

class QListWidget;

// A printer by its CUPS name, or the PDF printer (an empty name), and the page set up for it.
struct TPrinterSettings {
  QString Name;
  std::optional<QPageLayout> Page;  // none: the printer's own
};

// The system's default CUPS printer, or the PDF printer when there is none.
TPrinterSettings DefaultPrinterSettings();
// The printer of the settings, ready for a job (the PDF printer asks for its file then).
std::unique_ptr<QPrinter> MakePrinter(const TPrinterSettings& settings);
// A factory that makes the printer `settings` names at the time of each job.
TPrinterFactory PrinterFactory(const TPrinterSettings& settings);

// An entry of the list: its printer and its text, "printer on port".
struct TPrinterEntry {
  QString Name;
  QString Text;
};
// The CUPS printers, then the PDF printer.
std::vector<TPrinterEntry> PrinterEntries();

inline constexpr int idPrinterList = 206;
inline constexpr int idPrinterSetup = 910;

class TPrinterSetupDialog : public THelpDialog {
  Q_OBJECT

 public:
  TPrinterSetupDialog(QWidget* parent, TUserDialogs& dialogs, const TPrinterSettings& current);
  // The printer chosen, with the page set up for it.
  TPrinterSettings Choice() const;
  // "&Setup": Qt's page setup ("PAGE_SETUP_DIALOG") of the printer chosen in the list.
  void Setup();

 private:
  QListWidget* list_;
  std::vector<TPrinterEntry> entries_;
  TPrinterSettings current_;
  // The pages set up here, by entry.
  std::vector<std::optional<QPageLayout>> pages_;
};

// File | Printer setup: on OK the settings become the printer chosen.
void RunPrinterSetup(QWidget* parent, TUserDialogs& dialogs, TPrinterSettings& settings);
