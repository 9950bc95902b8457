/*
 * Runs print jobs, from making the printer to reporting how the job ended. A caller gets a printer
 * from its factory, lets ReadyToPrint() settle the PDF file name, and then hands a page painter to
 * PrintPages(), which text and picture jobs share. PrintPages() keeps a TPrintingDialog alive for
 * the length of the job and asks it before each page whether to go on. A failed job brings a
 * message, while a cancelled one ends quietly.
 */
#include "app/gui/printing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/gui/control_id.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/help_dialog.h"
#include "app/gui/user_dialogs.h"
#include "draw/picture_file.h"
#include "output/display_buffer.h"

namespace {

constexpr int idPrinterName = 350;
constexpr int idPrinterPort = 351;
constexpr int kTextPointSize = 10;
// The limit itself still prints: PrintEditLines() turns away 32768 lines but not 32767.
constexpr int kMaxPrintedLines = 32767;

QString PdfPrinterName() { return QStringLiteral("PDF printer"); }

}  // namespace

// Full page mode and zero margins make the printable area the whole paper, so a picture can reach
// the edges.
std::unique_ptr<QPrinter> MakePdfPrinter(const QString& fileName) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(kPrinterDotsPerInch);
  printer->setFullPage(true);
  printer->setPageLayout(QPageLayout(DefaultPageSize(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  printer->setCreator(QStringLiteral("TREVISK"));
  printer->setOutputFileName(fileName);
  return printer;
}

// Paper and printable area are measured in millimetres, the resolution in device pixels of the
// printable area. The pixel counts therefore change with the printer's dots per inch while the
// millimetres do not.
TPageGeometry PrinterGeometry(QPrinter& printer) {
  const QRectF paper = printer.paperRect(QPrinter::Millimeter);
  const QRectF printable = printer.pageRect(QPrinter::Millimeter);
  const QRect pixels = printer.pageRect(QPrinter::DevicePixel).toRect();
  const int16_t orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  return MakePageGeometry(paper.width(), paper.height(), orientation, pixels.width(), pixels.height(),
                          printable.width(), printable.height());
}

// The printer is made only to be measured and is dropped on return. An empty factory counts the
// same as one that returns nullptr.
TPageGeometry FactoryPageGeometry(const TPrinterFactory& printers) {
  std::unique_ptr<QPrinter> printer = printers ? printers() : nullptr;
  return printer != nullptr ? PrinterGeometry(*printer) : DefaultPageGeometry();
}

void PrintPicturePage(QWidget* owner, TUserDialogs& dialogs, const TPrinterFactory& printers,
                      const QString& documentName,
                      const std::function<void(QPainter& painter, const TPageGeometry& page)>& paint) {
  std::unique_ptr<QPrinter> printer = printers ? printers() : nullptr;
  // Cancelling the file name is the user's choice, so no message follows.
  if (printer != nullptr && !ReadyToPrint(*printer, dialogs, owner)) return;
  // Only Failed and a missing printer count as not printed; a cancelled job passes as printed and
  // brings no message. The painter callback returns nothing, so its page is always reported as
  // drawn.
  const bool printed =
      printer != nullptr && PrintPages(*printer, owner, "HISTOGRAM_PRINT_DIALOG", documentName, 1,
                                       [&paint](QPainter& painter, const TPageGeometry& page, int) {
                                         paint(painter, page);
                                         return true;
                                       }) != TPrintOutcome::Failed;
  if (!printed) {
    dialogs.Message(QStringLiteral("Trees Print Preview"), QStringLiteral("Unable to print trees."),
                    TMessageButtons::Ok, TMessageIcon::Exclamation);
  }
}

QString PrinterDeviceName(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? PdfPrinterName() : printer.printerName();
}

QString PrinterPort(const QPrinter& printer) {
  // Only the file name is shown, without its directory: "/tmp/trees.pdf" gives "trees.pdf".
  if (printer.outputFormat() == QPrinter::PdfFormat) return QFileInfo(printer.outputFileName()).fileName();
  const QString location = QPrinterInfo::printerInfo(printer.printerName()).location();
  return location.isEmpty() ? QStringLiteral("CUPS") : location;
}

bool ReadyToPrint(QPrinter& printer, TUserDialogs& dialogs, QWidget* parent) {
  if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) return true;
  TFileNameDialog dialog(parent, dialogs, QStringLiteral("PRINT_TO_FILE_DIALOG"),
                         QStringLiteral("Print to File"), TFileCheck::Save, QStringLiteral("*.pdf"));
  const std::optional<QString> name = dialog.Choose();
  // Without a name the printer is left unchanged, and the caller must not start the job.
  if (!name || name->isEmpty()) return false;
  printer.setOutputFileName(*name);
  return true;
}

TPrintingDialog::TPrintingDialog(QWidget* owner, const char* templateName, const QPrinter& printer)
    // Without a parent, so that disabling the owner leaves Cancel pressable.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner) {
  setObjectName(QString::fromLatin1(templateName));
  setWindowTitle(QStringLiteral("TREVISK"));
  constexpr int kMinimumWidth = 260;
  setMinimumWidth(kMinimumWidth);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Printing"), this), 0, Qt::AlignHCenter);
  layout->addWidget(
      WithId(new QLabel(QStringLiteral("on the ") + PrinterDeviceName(printer), this), idPrinterName), 0,
      Qt::AlignHCenter);
  layout->addWidget(
      WithId(new QLabel(QStringLiteral("connected to ") + PrinterPort(printer), this), idPrinterPort), 0,
      Qt::AlignHCenter);
  auto* cancel = WithId(new QPushButton(tr("Cancel"), this), idCancel);
  layout->addSpacing(cancel->sizeHint().height() / 2);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  connect(cancel, &QPushButton::clicked, this, &TPrintingDialog::Abort);
  // The owner is disabled here and enabled again by Abort() or the destructor, so it must outlive
  // this dialog.
  if (owner_ != nullptr) owner_->setEnabled(false);
  show();
  // Moved after show(), when the layout has given the dialog the size that the centring uses.
  if (owner_ != nullptr) move(owner_->geometry().center() - rect().center());
}

TPrintingDialog::~TPrintingDialog() {
  if (owner_ != nullptr) owner_->setEnabled(true);
}

// The click on Cancel is delivered inside processEvents() and runs Abort(), so the flag has to be
// read after it.
bool TPrintingDialog::Continue() {
  QCoreApplication::processEvents();
  return !aborted_;
}

// Only raises the flag and gives the owner back; the job itself stops when PrintPages() next
// looks. The dialog object lives on until then, and its destructor enables the owner a second
// time, which changes nothing.
void TPrintingDialog::Abort() {
  aborted_ = true;
  if (owner_ != nullptr) owner_->setEnabled(true);
  hide();
}

TPrintOutcome PrintPages(QPrinter& printer, QWidget* owner, const char* templateName,
                         const QString& documentName, int pages, const TPrintPagePainter& paint) {
  // Declared first, so that every return below destroys it and enables the owner again.
  TPrintingDialog progress(owner, templateName, printer);
  printer.setDocName(documentName);
  QPainter painter;
  if (!painter.begin(&printer)) return TPrintOutcome::Failed;
  const TPageGeometry geometry = PrinterGeometry(printer);
  bool failed = false;
  for (int number = 1; number <= pages && !failed; ++number) {
    if (!progress.Continue()) break;
    // Beginning the painter has already opened page 1, so a new page is needed only from the
    // second one on. Asking for it earlier would put a blank page in front.
    if (number > 1 && !printer.newPage()) {
      failed = true;
    } else if (!paint(painter, geometry, number)) {
      failed = true;
    }
  }
  // Catches a Cancel pressed while the last page was being drawn, which the check at the top of
  // the loop would never see.
  if (!failed) progress.Continue();
  if (progress.Aborted() || failed) {
    // The abort comes before end(), which would otherwise complete the document. A failure takes
    // precedence over a cancel in the result.
    printer.abort();
    painter.end();
    return failed ? TPrintOutcome::Failed : TPrintOutcome::Cancelled;
  }
  return painter.end() ? TPrintOutcome::Printed : TPrintOutcome::Failed;
}

TPrintOutcome PrintTextLines(QPrinter& printer, QWidget* owner, const QString& documentName,
                             const QStringList& lines) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kTextPointSize);
  // Measured for the printer and not the screen, so that the line height is in the same pixels as
  // the page height.
  const QFontMetrics metrics(font, &printer);
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const TPageGeometry geometry = PrinterGeometry(printer);
  // A page holds at least one line, even if the font is taller than the page; a zero here would
  // break the division below.
  const int perPage = std::max(1, geometry.ResolutionY / lineHeight);
  // Rounded up: 130 lines at 60 to a page give (130 + 59) / 60 = 3 pages. No lines at all still
  // give one page, which stays blank.
  const int pages = std::max(1, (static_cast<int>(lines.size()) + perPage - 1) / perPage);
  return PrintPages(printer, owner, "PRINT_DIALOG", documentName, pages,
                    [&](QPainter& painter, const TPageGeometry& page, int number) {
                      painter.setFont(font);
                      painter.setPen(Qt::black);
                      // Page 3 of those 130 lines starts at index 120 and stops at min(130, 180) =
                      // 130, so the last page is merely shorter.
                      const int first = (number - 1) * perPage;
                      const int last = std::min(static_cast<int>(lines.size()), first + perPage);
                      for (int i = first; i < last; ++i) {
                        const QRect row(1, (i - first) * lineHeight, page.ResolutionX - 1, lineHeight);
                        painter.drawText(
                            row, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine,
                            lines[i]);
                      }
                      return true;
                    });
}

namespace {

// A job of text lines on the factory's printer; `failure` when it cannot be printed.
void PrintLinesOrSay(QWidget* frame, TUserDialogs& dialogs, const TPrinterFactory& printers,
                     const QStringList& lines, const QString& failure) {
  std::unique_ptr<QPrinter> printer = printers ? printers() : nullptr;
  if (printer != nullptr && !ReadyToPrint(*printer, dialogs, frame)) return;
  if (printer == nullptr ||
      PrintTextLines(*printer, frame, QStringLiteral("TREVISK"), lines) == TPrintOutcome::Failed) {
    dialogs.Message(QStringLiteral("TREVISK"), failure, TMessageButtons::Ok, TMessageIcon::Information);
  }
}

}  // namespace

void PrintDisplayBuffer(QWidget* frame, TUserDialogs& dialogs, const TPrinterFactory& printers) {
  const TDisplayBuffer& buffer = DisplayBuffer();
  // A line split by the end of the ring comes in two pieces of one line number: one row.
  std::map<int, std::string> rows;
  buffer.ForEachLine(0, buffer.LineCount(), [&](int line, std::string_view piece) { rows[line] += piece; });
  QStringList lines;
  for (auto& [line, text] : rows) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.append(QString::fromStdString(text));
  }
  // Text after the last line feed is a last line only when there is some.
  if (!lines.isEmpty() && lines.back().isEmpty() && rows.rbegin()->first == buffer.LineCount())
    lines.removeLast();
  PrintLinesOrSay(frame, dialogs, printers, lines, QStringLiteral("Could not print display buffer."));
}

void PrintEditLines(QWidget* frame, TUserDialogs& dialogs, const TPrinterFactory& printers,
                    const QStringList& lines) {
  // Leaves before a printer is made, so neither a file name is asked for nor a message shown.
  if (lines.size() > kMaxPrintedLines) return;
  PrintLinesOrSay(frame, dialogs, printers, lines, QStringLiteral("Could not print edit window."));
}
