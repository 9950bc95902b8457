/*
 * Chooses the printer that jobs go to and keeps it as a name with an optional page layout, where
 * an empty name stands for the PDF printer. RunPrinterSetup() lets the dialog work on a copy of
 * the settings and writes the choice back only on OK. A factory from PrinterFactory() reads the
 * settings when a job starts, so a later choice reaches factories handed out earlier. In the
 * dialog the row number ties the list, entries_ and pages_ together.
 */
#include "app/gui/printer_setup.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/control_id.h"
#include "app/gui/user_dialogs.h"

TPrinterSettings DefaultPrinterSettings() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  return {printer.isNull() ? QString() : printer.printerName(), std::nullopt};
}

// A name the system does not know gives a null info and falls back to the PDF printer, just as an
// empty name does. The stored page is set last, over the layout the printer came with.
std::unique_ptr<QPrinter> MakePrinter(const TPrinterSettings& settings) {
  std::unique_ptr<QPrinter> printer;
  const QPrinterInfo info = QPrinterInfo::printerInfo(settings.Name);
  if (settings.Name.isEmpty() || info.isNull()) {
    printer = MakePdfPrinter();
  } else {
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  if (settings.Page) printer->setPageLayout(*settings.Page);
  return printer;
}

TPrinterFactory PrinterFactory(const TPrinterSettings& settings) {
  // Captured by reference: the settings must outlive the factory, and a copy would miss later
  // changes.
  return [&settings] { return MakePrinter(settings); };
}

std::vector<TPrinterEntry> PrinterEntries() {
  std::vector<TPrinterEntry> entries;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    const QString port = info.location().isEmpty() ? QStringLiteral("CUPS") : info.location();
    entries.push_back({info.printerName(), info.printerName() + QStringLiteral(" on ") + port});
  }
  entries.push_back({QString(), QStringLiteral("PDF printer on a file")});
  return entries;
}

TPrinterSetupDialog::TPrinterSetupDialog(QWidget* parent, TUserDialogs& dialogs,
                                         const TPrinterSettings& current)
    : THelpDialog(parent, dialogs, "PRINTER_SETUP_DIALOG", QStringLiteral("File Printer Setup"), 0),
      entries_(PrinterEntries()),
      current_(current) {
  list_ = WithId(new QListWidget(this), idPrinterList);
  // The PDF entry is last, so a current printer that is not in the list leaves that entry
  // selected: row 3 after three other printers.
  int selected = static_cast<int>(entries_.size()) - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    list_->addItem(entries_[i].Text);
    if (entries_[i].Name == current.Name) selected = static_cast<int>(i);
    // One page for each entry, because Choice() and Setup() index both vectors by row.
    pages_.push_back(entries_[i].Name == current.Name ? current.Page : std::nullopt);
  }
  list_->setCurrentRow(selected);
  auto* label = new QLabel(tr(" &Printer and port"), this);
  label->setBuddy(list_);
  QDialogButtonBox* buttons = StandardButtons(false);
  QPushButton* setup = WithId(buttons->addButton(tr("&Setup"), QDialogButtonBox::ActionRole), idPrinterSetup);
  connect(setup, &QPushButton::clicked, this, &TPrinterSetupDialog::Setup);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

TPrinterSettings TPrinterSetupDialog::Choice() const {
  const int row = list_->currentRow();
  if (row < 0) return current_;
  return {entries_[static_cast<size_t>(row)].Name, pages_[static_cast<size_t>(row)]};
}

void TPrinterSetupDialog::Setup() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // Made from Choice(), so the page setup starts from the page already kept for this row.
  std::unique_ptr<QPrinter> printer = MakePrinter(Choice());
  QPageSetupDialog dialog(printer.get(), this);
  dialog.setObjectName(QStringLiteral("PAGE_SETUP_DIALOG"));
  if (Dialogs().Run(dialog) != QDialog::Accepted) return;
  pages_[static_cast<size_t>(row)] = printer->pageLayout();
}

void RunPrinterSetup(QWidget* parent, TUserDialogs& dialogs, TPrinterSettings& settings) {
  TPrinterSetupDialog dialog(parent, dialogs, settings);
  if (dialogs.Run(dialog) == QDialog::Accepted) settings = dialog.Choice();
}
