/*
 * Checks the printing of text, from the edit window and from the display buffer, by printing to
 * PDF and counting the pages. The expected counts are not fixed numbers: LinesPerPage measures the
 * same font on the same kind of printer as the job, so the tests hold for whatever fixed font the
 * system has. Failures are seen through the messages the scripted user receives.
 */
#include "app/gui/printing.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "draw/picture_file.h"
#include "output/display_buffer.h"
#include "output/text_sink.h"
#include "tests/gui/pdf_pages.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// A count of 0 gives an empty list, which the page test uses for an empty edit window.
QStringList Lines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines.append(QStringLiteral("line %1\tafter a tab").arg(i));
  return lines;
}

// Lines a page holds on the PDF printer, computed as the job computes it.
int LinesPerPage() {
  std::unique_ptr<QPrinter> printer = MakePdfPrinter();
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  // The font is measured on the printer, because line spacing in pixels depends on the device's
  // resolution. The integer division drops a last line that would fit only in part.
  return PrinterGeometry(*printer).ResolutionY / QFontMetrics(font, printer.get()).lineSpacing();
}

TEST(PrintingTest, ThePdfPrintersPageIsTheOneOfPictures) {
  std::unique_ptr<QPrinter> printer = MakePdfPrinter();
  const TPageGeometry page = PrinterGeometry(*printer);
  const TPageGeometry pictures = DefaultPageGeometry();
  EXPECT_EQ(page.ResolutionX, pictures.ResolutionX);
  EXPECT_EQ(page.ResolutionY, pictures.ResolutionY);
  EXPECT_NEAR(page.PointScale, pictures.PointScale, 1e-6);
  EXPECT_EQ(PrinterDeviceName(*printer), "PDF printer");
}

TEST(PrintingTest, EditLinesFillAsManyPagesAsTheyNeed) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  QTemporaryDir folder;
  const int perPage = LinesPerPage();
  // More than 10 lines per page also ensures that the 5 extra lines of the last case fit on one
  // page. With 60 per page the cases are 0, 1, 60, 61 and 125 lines, on 1, 1, 1, 2 and 3 pages.
  ASSERT_GT(perPage, 10);
  struct Case {
    int lines;
    int pages;
  };
  for (const Case& c :
       {Case{0, 1}, Case{1, 1}, Case{perPage, 1}, Case{perPage + 1, 2}, Case{2 * perPage + 5, 3}}) {
    const QString name = folder.filePath(QStringLiteral("edit%1.pdf").arg(c.lines));
    TScriptedDialogs user;
    PrintEditLines(
        nullptr, user, [name] { return MakePdfPrinter(name); }, Lines(c.lines));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(PdfPages(name), c.pages) << c.lines << " lines";
  }
}

TEST(PrintingTest, WithoutAPrinterTheUserIsTold) {
  struct Case {
    bool buffer;
    const char* message;
  };
  for (const Case& c :
       {Case{false, "Could not print edit window."}, Case{true, "Could not print display buffer."}}) {
    TScriptedDialogs user;
    // A file in a folder that does not exist makes the job fail without depending on the printers
    // of the machine.
    const TPrinterFactory none = [] { return MakePdfPrinter(QStringLiteral("/nonexistent-folder/x.pdf")); };
    if (c.buffer) {
      PrintDisplayBuffer(nullptr, user, none);
    } else {
      PrintEditLines(nullptr, user, none, Lines(3));
    }
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Caption, "TREVISK");
    EXPECT_EQ(user.messages[0].Text, c.message);
  }
}

TEST(PrintingTest, TooManyLinesPrintNothing) {
  TScriptedDialogs user;
  // The flag shows that 32768 lines are turned down before a printer is even made, and without a
  // message.
  bool asked = false;
  PrintEditLines(
      nullptr, user,
      [&] {
        asked = true;
        return MakePdfPrinter();
      },
      Lines(32768));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(user.messages.empty());
}

TEST(PrintingTest, TheDisplayBufferPrintsItsLines) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("buffer.pdf"));
  // The page count holds only if the buffer starts from the lines Init gives it, so this comes
  // before the report lines.
  DisplayBuffer().Init("TREVISK");
  const int perPage = LinesPerPage();
  for (int i = 0; i < perPage; ++i) WriteLn(Output(), "a report line");
  // The title and date lines and perPage more: two pages.
  TScriptedDialogs user;
  PrintDisplayBuffer(nullptr, user, [name] { return MakePdfPrinter(name); });
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(PdfPages(name), 2);
}

}  // namespace
