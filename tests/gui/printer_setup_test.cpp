/*
 * Checks the choice of a printer and how the chosen settings reach the printers made from them.
 * The dialog lists the system's printers followed by a PDF printer, which is known by its empty
 * name. RunPrinterSetup changes the settings it is given only through scripted dialogs, and
 * PrinterFactory and MakePrinter then turn those settings into a printer whose geometry shows the
 * result.
 */
#include "app/gui/printer_setup.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinterInfo>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(PrinterSetupTest, ListsTheCupsPrintersAndThenThePdfPrinter) {
  const std::vector<TPrinterEntry> entries = PrinterEntries();
  const QList<QPrinterInfo> cups = QPrinterInfo::availablePrinters();
  // Two system printers, for example, must give 3 entries. The size is asserted because the loop
  // indexes entries by the system's list.
  ASSERT_EQ(entries.size(), static_cast<size_t>(cups.size()) + 1);
  for (qsizetype i = 0; i < cups.size(); ++i)
    EXPECT_EQ(entries[static_cast<size_t>(i)].Name, cups[i].printerName());
  EXPECT_TRUE(entries.back().Name.isEmpty());
  EXPECT_EQ(entries.back().Text, "PDF printer on a file");
}

TEST(PrinterSetupTest, TheDialogSelectsTheCurrentPrinter) {
  TScriptedDialogs user;
  // Default settings have no printer name, so the PDF entry must be the selected one.
  TPrinterSetupDialog dialog(nullptr, user, TPrinterSettings{});
  EXPECT_EQ(dialog.objectName(), "PRINTER_SETUP_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "File Printer Setup");
  auto* list = Control<QListWidget>(&dialog, idPrinterList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentItem()->text(), "PDF printer on a file");
  EXPECT_NE(Control<QWidget>(&dialog, idPrinterSetup), nullptr);
}

TEST(PrinterSetupTest, SetupSetsUpThePageOfTheChosenPrinter) {
  TScriptedDialogs user;
  TPrinterSettings settings;
  user.OnDialog("PRINTER_SETUP_DIALOG", [&](QDialog& dialog) {
    // The page setup dialog opens from within the first dialog, so its handler is added there,
    // before the click on idPrinterSetup.
    user.OnDialog("PAGE_SETUP_DIALOG", [](QDialog& setup) {
      static_cast<QPageSetupDialog&>(setup).printer()->setPageOrientation(QPageLayout::Landscape);
      return static_cast<int>(QDialog::Accepted);
    });
    ClickControl(dialog, idPrinterSetup);
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  RunPrinterSetup(nullptr, user, settings);
  EXPECT_TRUE(user.AllUsed());
  EXPECT_TRUE(settings.Name.isEmpty());
  // Asserted so that the orientation below is known to come from a stored page and not from the
  // default.
  ASSERT_TRUE(settings.Page.has_value());
  std::unique_ptr<QPrinter> printer = PrinterFactory(settings)();
  EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(PrinterGeometry(*printer).Orientation, poLandscape);
  EXPECT_GT(PrinterGeometry(*printer).ResolutionX, PrinterGeometry(*printer).ResolutionY);
}

TEST(PrinterSetupTest, CancelKeepsThePrinter) {
  TScriptedDialogs user;
  TPrinterSettings settings;
  user.OnDialog("PRINTER_SETUP_DIALOG", [](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  RunPrinterSetup(nullptr, user, settings);
  // No page is stored after Cancel, and a printer made from such settings is portrait.
  EXPECT_FALSE(settings.Page.has_value());
  EXPECT_EQ(PrinterGeometry(*MakePrinter(settings)).Orientation, poPortrait);
}

}  // namespace
