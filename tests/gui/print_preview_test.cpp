/*
 * Drives the print preview from its buttons as a user would and checks paging, printing, the
 * clipboard, the WMF file and the page drawn on the screen. The fixture generates five random
 * trees, and a test opens a preview on their profile with a printer factory that writes PDF.
 * Dialogs the preview opens are answered by handlers in user_, which must be registered before the
 * click that opens them, since the click returns only when the dialog is done. Messages to the
 * user collect in user_.messages, so an empty list means that nothing was reported.
 */
#include "app/gui/print_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "app/gui/print_dialogs.h"
#include "draw/metafile.h"
#include "profile/profile.h"
#include "tests/gui/pdf_pages.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

bool Enabled(const QWidget& dialog, int id) { return Control<QPushButton>(&dialog, id)->isEnabled(); }

// Answers the file dialog `templateName` with `fileName`.
TScriptedDialogs::THandler ChooseFile(const QString& fileName) {
  // The name is captured by value because the handler runs later, when the argument is gone. The
  // cast holds only if the handler is registered under the name of a file dialog.
  return [fileName](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(fileName);
    dialog.accept();
    return dialog.result();
  };
}

// Clicks the grid at `columns` by `rows` and OK.
TScriptedDialogs::THandler ChooseGrid(int columns, int rows, bool showNumbers = true) {
  // The expectations inside run while the layout dialog is open, so they see the labels follow the
  // click before OK closes it.
  return [=](QDialog& dialog) {
    auto* grid = Control<TGridChooser>(&dialog, 320);
    EXPECT_NE(grid, nullptr);
    // The cast to int keeps both return statements of the lambda at one type, which its return
    // type deduction requires.
    if (grid == nullptr) return static_cast<int>(QDialog::Rejected);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCentre(columns, rows));
    EXPECT_EQ(Control<QLabel>(&dialog, 191)->text(), QString::number(columns));
    EXPECT_EQ(Control<QLabel>(&dialog, 192)->text(), QString::number(rows));
    EXPECT_EQ(Control<QLabel>(&dialog, 182)->text(), QString::number(columns * rows));
    Control<QAbstractButton>(&dialog, 359)->setChecked(showNumbers);
    ClickControl(dialog, idOk);
    return dialog.result();
  };
}

// The preview gets references to user_ and to the profile taken from session_. A test holds its
// preview in a local variable, so it is destroyed before these members.
class PrintPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The page counts in the tests rest on the five trees, and the fixed seed keeps the trees the
    // same from run to run. If an ASSERT fails here, the test body is not run, so profile_ is not
    // null in the tests.
    TRandomOptions options;
    options.TreeTotal = 5;
    options.LeafTotal = 8;
    options.Seed = 7;
    ASSERT_TRUE(GenerateRandom(session_, options).Ok());
    profile_ = session_.CurrentProfile();
    ASSERT_NE(profile_, nullptr);
  }
  QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
  // Prints to `fileName`, or asks for a file when it is empty.
  TPrinterFactory PdfTo(const QString& fileName) {
    // The lambda owns a copy of the name, so the factory can be called again for another print job
    // after PdfTo has returned.
    return [fileName] { return MakePdfPrinter(fileName); };
  }
  std::unique_ptr<TPrintPreviewDialog> Preview(TPrinterFactory printers) {
    auto preview = std::make_unique<TPrintPreviewDialog>(nullptr, user_, *profile_, std::move(printers));
    preview->show();
    return preview;
  }
  // The preview on a 2 by 2 grid.
  std::unique_ptr<TPrintPreviewDialog> TwoByTwo(TPrinterFactory printers) {
    auto preview = Preview(std::move(printers));
    // The handler goes in before the click, as the layout dialog opens and closes within
    // ClickControl. On return the preview already has 2 columns and 2 rows.
    user_.OnDialog("LAYOUT_DIALOG", ChooseGrid(2, 2));
    ClickControl(*preview, idPreviewLayout);
    return preview;
  }

  QTemporaryDir folder_;
  TSession session_;
  TProfile* profile_ = nullptr;
  TScriptedDialogs user_;
};

TEST_F(PrintPreviewTest, OpensOnTheFirstOfOnePagePerTree) {
  auto preview = Preview(PdfTo(Path("x.pdf")));
  EXPECT_EQ(preview->objectName(), "TREE_PRINT_PREVIEW_DIALOG");
  EXPECT_EQ(preview->windowTitle(), "Trees Print");
  EXPECT_EQ(preview->HelpContext(), 103);
  // Without a layout choice a page holds one tree, so 5 trees make 5 pages.
  EXPECT_EQ(preview->Pages(), 5);
  EXPECT_EQ(preview->CurrentPage(), 1);
  // idLastPage turns back, not to the end, so it is the one that is disabled on page 1.
  EXPECT_FALSE(Enabled(*preview, idLastPage));
  EXPECT_TRUE(Enabled(*preview, idNextPage));
  for (const int id : {idPrintAll, idPrintPage, idPreviewFont, idPreviewStyle, idPreviewLayout, idPictureCopy,
                       idPictureWmf, idPictureClose, idHelp}) {
    EXPECT_NE(Control<QPushButton>(preview.get(), id), nullptr) << id;
  }
  ClickControl(*preview, idHelp);
  EXPECT_EQ(user_.help_contexts, std::vector<int>{103});
}

TEST_F(PrintPreviewTest, TheLongerSideOfThePreviewPageIsThePrintersLongerSide) {
  struct Case {
    QPageLayout::Orientation orientation;
    int16_t expected;
  };
  for (const Case& c : {Case{QPageLayout::Portrait, poPortrait}, Case{QPageLayout::Landscape, poLandscape}}) {
    TScriptedDialogs user;
    // The preview takes its page from a printer made by the factory, so turning that printer is
    // enough to turn the preview.
    TPrintPreviewDialog preview(nullptr, user, *profile_, [&] {
      std::unique_ptr<QPrinter> printer = MakePdfPrinter(QStringLiteral("/tmp/unused.pdf"));
      printer->setPageOrientation(c.orientation);
      return printer;
    });
    EXPECT_EQ(preview.Geometry().Orientation, c.expected);
    const TPreviewPage page = PreviewPage(preview.Geometry());
    // The longer side is fixed at 330 pixels, whichever side it is. The comparison of width and
    // height below then tells portrait from landscape.
    EXPECT_EQ(std::max(page.Width, page.Height), 330);
    EXPECT_EQ(page.Width > page.Height, c.expected == poLandscape);
  }
}

TEST_F(PrintPreviewTest, FiveTreesOnTwoByTwoMakeTwoPagesTurnedByNextAndLast) {
  auto preview = TwoByTwo(PdfTo(Path("x.pdf")));
  EXPECT_EQ(preview->Settings().Columns, 2);
  EXPECT_EQ(preview->Settings().Rows, 2);
  // Four trees fit on a page, so 5 trees need a full page and one with a single tree. Page 2
  // starts at tree 1 + 4 = 5.
  EXPECT_EQ(preview->Pages(), 2);
  EXPECT_EQ(preview->FirstTree(), 1);
  EXPECT_FALSE(Enabled(*preview, idLastPage));
  EXPECT_TRUE(Enabled(*preview, idNextPage));

  ClickControl(*preview, idNextPage);
  EXPECT_EQ(preview->CurrentPage(), 2);
  EXPECT_EQ(preview->FirstTree(), 5);
  EXPECT_FALSE(Enabled(*preview, idNextPage));
  EXPECT_TRUE(Enabled(*preview, idLastPage));

  // Going back must restore both buttons as well as the first tree, as they depend on the current
  // page.
  ClickControl(*preview, idLastPage);
  EXPECT_EQ(preview->FirstTree(), 1);
  EXPECT_FALSE(Enabled(*preview, idLastPage));
  EXPECT_TRUE(Enabled(*preview, idNextPage));
  EXPECT_TRUE(user_.AllUsed());
}

TEST_F(PrintPreviewTest, ANewGridStartsAgainFromTheFirstPage) {
  auto preview = Preview(PdfTo(Path("x.pdf")));
  ClickControl(*preview, idNextPage);
  ClickControl(*preview, idNextPage);
  // With one tree per page, two steps forward from page 1 show page 3 and tree 3.
  EXPECT_EQ(preview->FirstTree(), 3);
  user_.OnDialog("LAYOUT_DIALOG", ChooseGrid(3, 2, false));
  ClickControl(*preview, idPreviewLayout);
  // The new grid holds 3 x 2 = 6 trees, enough for all 5. Page 3 no longer exists, which is why
  // the preview has to go back to page 1, and with one page neither button can turn.
  EXPECT_EQ(preview->Pages(), 1);
  EXPECT_EQ(preview->FirstTree(), 1);
  EXPECT_FALSE(preview->Settings().ShowNumbers);
  EXPECT_FALSE(Enabled(*preview, idLastPage));
  EXPECT_FALSE(Enabled(*preview, idNextPage));
}

TEST_F(PrintPreviewTest, PrintAllPrintsEveryPageAndKeepsTheShownPage) {
  // Checked first because PdfPages gives -1 without pdfinfo, which would look like a failed print.
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  auto preview = TwoByTwo(PdfTo(Path("all.pdf")));
  // Printing starts from page 2 so that a job that left the preview on page 1 would be noticed.
  ClickControl(*preview, idNextPage);
  ClickControl(*preview, idPrintAll);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_EQ(PdfPages(Path("all.pdf")), 2);
  EXPECT_EQ(preview->CurrentPage(), 2);
  EXPECT_EQ(preview->FirstTree(), 5);
  // The preview is disabled while a job runs, so it must be usable again when the click returns.
  EXPECT_TRUE(preview->isEnabled());
}

TEST_F(PrintPreviewTest, PrintPagePrintsTheShownPageOnly) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  auto preview = Preview(PdfTo(Path("page.pdf")));
  ClickControl(*preview, idPrintPage);
  EXPECT_TRUE(user_.messages.empty());
  // The preview has 5 pages here, so a count of 1 shows that only the current one was sent.
  EXPECT_EQ(PdfPages(Path("page.pdf")), 1);
}

TEST_F(PrintPreviewTest, ThePdfPrinterAsksForItsFile) {
  // With no file name in the printer, the preview has to ask for one when the job starts, not when
  // it opens.
  auto preview = Preview(PdfTo(QString()));
  user_.OnDialog("PRINT_TO_FILE_DIALOG", ChooseFile(Path("asked.pdf")));
  ClickControl(*preview, idPrintPage);
  EXPECT_TRUE(user_.AllUsed());
  EXPECT_TRUE(QFile::exists(Path("asked.pdf")));

  // Cancelling the file dialog prints nothing.
  user_.OnDialog("PRINT_TO_FILE_DIALOG", [](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  // The scripted Rejected stands for the user's Cancel. That is a choice and not a failure, so no
  // message may follow.
  ClickControl(*preview, idPrintAll);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(PrintPreviewTest, ThePrintingDialogsCancelStopsTheJobSilently) {
  auto preview = Preview(PdfTo(Path("cancelled.pdf")));
  // Proves that the queued function found the dialog. Without it the expectations inside could be
  // passed over unnoticed.
  bool shown = false;
  // Runs in the first check between pages, while the printing dialog is up.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        // The job creates the printing dialog itself, inside the click below, so the test can
        // reach it only by searching the windows for its object name.
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (window->objectName() == "TREES_PRINT_DIALOG" && window->isVisible()) {
            shown = true;
            EXPECT_FALSE(preview->isEnabled());
            EXPECT_TRUE(Control<QLabel>(window, 350)->text().startsWith("on the "));
            EXPECT_TRUE(Control<QLabel>(window, 351)->text().startsWith("connected to "));
            ClickControl(*window, idCancel);
          }
        }
      },
      Qt::QueuedConnection);
  // This click returns when the job has ended. The queued function runs inside it, so the locals
  // it captured by reference are still alive.
  ClickControl(*preview, idPrintAll);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_TRUE(preview->isEnabled());
}

TEST_F(PrintPreviewTest, APrinterThatCannotPrintIsUnableToPrintTrees) {
  // Two ways to have no working printer: no factory at all, and a PDF in a folder that does not
  // exist. Both must end in the same single message.
  for (const TPrinterFactory& printers :
       {TPrinterFactory(), PdfTo(QStringLiteral("/nonexistent-folder/x.pdf"))}) {
    // A new user for each case keeps the message count at 1 instead of adding up.
    TScriptedDialogs user;
    TPrintPreviewDialog preview(nullptr, user, *profile_, printers);
    ClickControl(preview, idPrintAll);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Caption, "Trees Print Preview");
    EXPECT_EQ(user.messages[0].Text, "Unable to print trees.");
    EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Exclamation);
  }
}

TEST_F(PrintPreviewTest, CopyPutsThePageOnTheClipboardInThreeFormats) {
  auto preview = Preview(PdfTo(Path("x.pdf")));
  // Emptied first, so that data left from an earlier copy cannot satisfy the checks.
  QApplication::clipboard()->clear();
  ClickControl(*preview, idPictureCopy);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray wmf = data->data(kWmfMimeType);
  // There must be picture data after the header, not just the header, and the comparison of the
  // first bytes needs at least that many.
  ASSERT_GT(wmf.size(), kPlaceableHeaderSize);
  const auto header = PlaceableHeader(preview->Geometry().ResolutionX, preview->Geometry().ResolutionY,
                                      InchUnits(preview->Geometry()));
  EXPECT_EQ(wmf.left(kPlaceableHeaderSize),
            QByteArray(reinterpret_cast<const char*>(header.data()), kPlaceableHeaderSize));
  EXPECT_TRUE(data->data(kSvgMimeType).contains("<svg"));
  // The image is decoded to check its real size. The width in millimetres divided by 25.4 gives
  // inches, times 150 gives pixels: 190 mm would be about 1122. One pixel of tolerance allows for
  // rounding.
  QImage png;
  ASSERT_TRUE(png.loadFromData(data->data(kPngMimeType), "PNG"));
  // A4 or Letter at 150 dpi.
  EXPECT_NEAR(png.width(), preview->Geometry().PrintableWidthMm / 25.4 * 150, 1);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(PrintPreviewTest, WmfFileWritesThePageAsAPlaceableMetafile) {
  auto preview = Preview(PdfTo(Path("x.pdf")));
  const QString name = Path("page.wmf");
  user_.OnDialog("WMF_FILE_SAVE_DIALOG", ChooseFile(name));
  ClickControl(*preview, idPictureWmf);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // These four bytes are the placeable metafile key 0x9AC6CDD7 in little-endian order.
  EXPECT_TRUE(file.readAll().startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)));
  file.close();

  // Saving over it asks first.
  user_.OnDialog("WMF_FILE_SAVE_DIALOG", ChooseFile(name));
  // The refusal is queued before the click, because the question comes up during it. The first
  // save found no file and asked nothing, so the one message belongs to this save.
  user_.Answer(TAnswer::Cancel);
  ClickControl(*preview, idPictureWmf);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "Overwrite existing " + name + " ?");
  EXPECT_TRUE(user_.AllUsed());
}

TEST_F(PrintPreviewTest, StyleAndFontDialogsChangeTheSettings) {
  auto preview = Preview(PdfTo(Path("x.pdf")));
  user_.OnDialog("TREE_STYLE_DIALOG", [](QDialog& dialog) {
    // The dialog must open with the preview's own settings, rectangular and width 1. Button 186
    // then selects slanted and 190 width 3, which reach Settings() through OK.
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, 187)->isChecked());
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, 188)->isChecked());
    Control<QAbstractButton>(&dialog, 186)->setChecked(true);
    Control<QAbstractButton>(&dialog, 190)->setChecked(true);
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  ClickControl(*preview, idPreviewStyle);
  EXPECT_EQ(preview->Settings().Style, dsSlanted);
  EXPECT_EQ(preview->Settings().LineWidth, 3);

  user_.OnDialog("FONT_DIALOG", [](QDialog& dialog) {
    auto* sizes = Control<QListWidget>(&dialog, 184);
    EXPECT_EQ(sizes->currentItem()->text(), " 6");
    EXPECT_EQ(sizes->count(), 8);
    // Rows count from 0, so row 3 of 6, 8, 10, 12 is size 12.
    sizes->setCurrentRow(3);
    Control<QAbstractButton>(&dialog, 194)->setChecked(true);
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  ClickControl(*preview, idPreviewFont);
  EXPECT_EQ(preview->Settings().Size, 12);
  EXPECT_TRUE(preview->Settings().Bold);
  EXPECT_FALSE(preview->Settings().Italic);
}

TEST_F(PrintPreviewTest, ThePageHasItsFrameAndShadowAndTheTreesInside) {
  auto preview = TwoByTwo(PdfTo(Path("x.pdf")));
  const QImage image = preview->View().grab().toImage();
  const TPreviewPage page = PreviewPage(preview->Geometry());
  // The page's top left corner lies at (10, 10) in the view, so its far edges are 10 plus its
  // size.
  const int right = 10 + page.Width;
  const int bottom = 10 + page.Height;
  const QColor black(Qt::black);
  EXPECT_EQ(image.pixelColor(10, 100), black);          // the frame's left edge
  EXPECT_EQ(image.pixelColor(right + 2, 100), black);   // the shadow along the right side
  EXPECT_EQ(image.pixelColor(100, bottom + 2), black);  // and along the bottom
  // The shadow is shifted to the right: 5 pixels in from the left edge, the strip below the page
  // still shows the view's dark background.
  EXPECT_EQ(image.pixel(15, bottom + 2), preview->View().palette().color(QPalette::Dark).rgb());
  int ink = 0;
  // Only the area within the margins is searched, so the black frame and shadow do not count as
  // ink.
  for (int y = 10 + page.MarginY; y < bottom - page.MarginY; ++y) {
    for (int x = 10 + page.MarginX; x < right - page.MarginX; ++x)
      ink += image.pixelColor(x, y) == black ? 1 : 0;
  }
  EXPECT_GT(ink, 50) << "no tree drawn on the page";
}

}  // namespace
