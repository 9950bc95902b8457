// Printing: the printer a job goes to, the modeless printing dialog with its Cancel button, the
// check between pages that keeps the program responsive and notices Cancel, and the jobs of plain
// text lines (the display buffer, an edit window).
//
// Every entry point is given a printer factory, so that the frame prints on the printer chosen in
// Printer setup and tests print to a PDF file of their own.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "draw/page_layout.h"

class QWidget;
class TUserDialogs;

// Makes the printer of the next job, set up as the user chose it; nullptr when there is none.
using TPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

// The PDF printer: the page Qt's PDF printer gives pictures (A4 or Letter, 600 dpi, no margins),
// writing to `fileName` (empty: the user is asked when a job starts).
std::unique_ptr<QPrinter> MakePdfPrinter(const QString& fileName = QString());

// The printer's page: its paper, orientation, resolution and printable area.
TPageGeometry PrinterGeometry(QPrinter& printer);
// What the printing dialog names: the printer ("on the ...") and where it is connected.
QString PrinterDeviceName(const QPrinter& printer);
QString PrinterPort(const QPrinter& printer);

// A PDF printer without a file asks for one ("PRINT_TO_FILE_DIALOG", "Print to File", with the
// overwrite question); false when the user cancelled. Other printers are ready as they are.
bool ReadyToPrint(QPrinter& printer, TUserDialogs& dialogs, QWidget* parent);

// The printing dialog of a job ("PRINT_DIALOG", "TREES_PRINT_DIALOG" or "HISTOGRAM_PRINT_DIALOG"):
// "on the " + the printer and "connected to " + its port, and Cancel, which aborts the job. While it
// lives its owner (the frame or the dialog that prints) is disabled.
class TPrintingDialog : public QDialog {
  Q_OBJECT

 public:
  TPrintingDialog(QWidget* owner, const char* templateName, const QPrinter& printer);
  ~TPrintingDialog() override;

  // Between pages: handles what is pending (repaints, a click on Cancel); false once the user
  // has cancelled.
  bool Continue();
  bool Aborted() const { return aborted_; }
  void Abort();

 private:
  QWidget* owner_;
  bool aborted_ = false;
};

// How a job ended.
enum class TPrintOutcome { Printed, Cancelled, Failed };

// Draws page `number` (1-based) of a job on the printer's painter; false when it failed.
using TPrintPagePainter = std::function<bool(QPainter& painter, const TPageGeometry& page, int number)>;

// A job of `pages` pages named `documentName` on `printer`, with the printing dialog
// `templateName` over `owner`: the check between pages stops it when the user cancels (the job is
// then aborted), a page that cannot be started or drawn fails it.
TPrintOutcome PrintPages(QPrinter& printer, QWidget* owner, const char* templateName,
                         const QString& documentName, int pages, const TPrintPagePainter& paint);

// The page of the printer `printers` makes now: what a picture printed on it would fill; the PDF
// printer's page without a printer.
TPageGeometry FactoryPageGeometry(const TPrinterFactory& printers);

// A window's picture printed alone on a page as `documentName`, with the printing dialog
// "HISTOGRAM_PRINT_DIALOG" over `owner`; "Unable to print trees." when it cannot be.
void PrintPicturePage(QWidget* owner, TUserDialogs& dialogs, const TPrinterFactory& printers,
                      const QString& documentName,
                      const std::function<void(QPainter& painter, const TPageGeometry& page)>& paint);

// Text lines, at the fixed-pitch font's line height, as many to a page as the printable height
// holds, tabs expanded; nothing to print is printed as nothing.
TPrintOutcome PrintTextLines(QPrinter& printer, QWidget* owner, const QString& documentName,
                             const QStringList& lines);

// File | Print display buffer: the buffer's lines, oldest first; "Could not print display buffer."
// when the printer cannot print them.
void PrintDisplayBuffer(QWidget* frame, TUserDialogs& dialogs, const TPrinterFactory& printers);
// An edit window's Print and Print selection: `lines` ("Could not print edit window." when the
// printer cannot print them). More than 32767 lines print nothing.
void PrintEditLines(QWidget* frame, TUserDialogs& dialogs, const TPrinterFactory& printers,
                    const QStringList& lines);
