/*
 * Tests the histogram window against small hand-made sets of values. A histogram with fewer than
 * two values opens no window. Otherwise the window draws one bar per class, copies the class
 * counts and the picture to the clipboard, and prints through a printer factory passed to its
 * constructor. Dialog runs and messages go to a TScriptedDialogs object, so a test can answer a
 * dialog from code and read afterwards what the user was told.
 */
#include "app/gui/histogram_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "draw/histogram_picture.h"
#include "output/histogram.h"
#include "tests/gui/pdf_pages.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

THistogram Values(std::initializer_list<int> values) {
  THistogram histogram;
  for (const int v : values) histogram.Add(v);
  return histogram;
}

TEST(HistogramWindowTest, IsShownOnlyForTwoValuesOrMore) {
  struct Case {
    std::initializer_list<int> values;
    bool shown;
  };
  // The values are counted, not the classes: 4, 4 makes a single class but is shown, while a lone
  // 4 is not.
  for (const Case& c : {Case{{}, false}, Case{{4}, false}, Case{{4, 4}, true}, Case{{1, 1, 2}, true}}) {
    EXPECT_EQ(ShowsHistogram(Values(c.values)), c.shown) << c.values.size() << " values";
  }
}

TEST(HistogramWindowTest, ShowHistogramRunsTheWindowOnlyForTwoValuesOrMore) {
  TScriptedDialogs user;
  THistogram one = Values({7});
  ShowHistogram(nullptr, user, one, TPrinterFactory());
  EXPECT_TRUE(user.dialogs_run.empty());
  THistogram two = Values({7, 9});
  // The answer has to be registered before ShowHistogram runs, since the handler closes the window
  // from inside that call and its return value becomes the dialog's result.
  user.OnDialog("HISTOGRAM_DIALOG", [](QDialog& window) {
    ClickControl(window, idHistogramClose);
    return window.result();
  });
  ShowHistogram(nullptr, user, two, TPrinterFactory());
  EXPECT_EQ(user.dialogs_run, std::vector<QString>{"HISTOGRAM_DIALOG"});
  EXPECT_TRUE(user.AllUsed());
}

TEST(HistogramWindowTest, DrawsTheBarsOfItsClassesInTheWindow) {
  // Values 1, 1, 2: classes 1 and 2 with counts 2 and 1.
  THistogram histogram = Values({1, 1, 2});
  TScriptedDialogs user;
  THistogramWindow window(nullptr, user, histogram, TPrinterFactory());
  EXPECT_EQ(window.objectName(), "HISTOGRAM_DIALOG");
  EXPECT_EQ(window.windowTitle(), "Histogram");
  window.resize(400, 300);
  window.show();
  const QImage image = window.grab().toImage();

  const QRect edges = window.PictureEdges();
  EXPECT_EQ(edges.left(), 60);  // 15 % of 400
  // Laying out the picture again from the window's own edges gives the test the bar positions the
  // window should have painted, so no pixel coordinates are written down here.
  const THistogramPicture picture =
      HistogramPictureLayout(histogram, edges.left(), edges.top(), edges.right(), edges.bottom(), 1);
  const int w = picture.ClassWidth;
  const int bottom = edges.bottom();
  const int tall = BarTop(histogram, picture, 0, bottom);
  const int half = BarTop(histogram, picture, 1, bottom);
  // Pixel y grows downwards, so the bar with count 2 has the smaller top. The samples below rely
  // on this order, and the test stops here if it fails.
  ASSERT_LT(tall, half);
  const QRgb grey = 0xFFC0C0C0;
  const QRgb background = window.palette().color(QPalette::Window).rgb();
  // Each sample is taken at the middle of a bar, half way between its top and the bottom edge, so
  // a rounding difference of a pixel at the border does not matter.
  EXPECT_EQ(image.pixel(edges.left() + w / 2, (tall + bottom) / 2), grey);
  EXPECT_EQ(image.pixel(edges.left() + w + w / 2, (half + bottom) / 2), grey);
  // Above the shorter bar, half way to the taller one's top: nothing.
  EXPECT_EQ(image.pixel(edges.left() + w + w / 2, tall + (half - tall) / 4), background);
  // The y axis on the left edge.
  EXPECT_EQ(image.pixel(edges.left(), (tall + bottom) / 2), 0xFF000000);
  // Without a printer there is no printing.
  EXPECT_FALSE(Control<QPushButton>(&window, idHistogramPrint)->isEnabled());
}

TEST(HistogramWindowTest, CopyGivesTheClassCountsAsTextAndThePrintedPicture) {
  THistogram histogram = Values({1, 1, 2});
  TScriptedDialogs user;
  THistogramWindow window(nullptr, user, histogram,
                          [] { return MakePdfPrinter(QStringLiteral("/tmp/unused.pdf")); });
  // Emptied first, so that whatever is found afterwards was put there by the Copy button and not
  // by an earlier test.
  QApplication::clipboard()->clear();
  ClickControl(window, idHistogramCopy);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The text has one line per class, the value and its count separated by a tab: 1 occurs twice
  // and 2 once.
  EXPECT_EQ(data->text().toStdString(), histogram.ClassText());
  EXPECT_EQ(data->text(), "1\t2\n2\t1\n");
  EXPECT_TRUE(data->data(kWmfMimeType).startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)));
  EXPECT_TRUE(data->data(kSvgMimeType).contains("<svg"));
  EXPECT_FALSE(QImage::fromData(data->data(kPngMimeType), "PNG").isNull());
}

TEST(HistogramWindowTest, PrintsThePictureOnOnePage) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  // The folder is removed when this object goes out of scope, so the pages have to be counted
  // before the test ends.
  QTemporaryDir folder;
  const QString name = folder.filePath("histogram.pdf");
  THistogram histogram = Values({3, 240, 17, 17});
  TScriptedDialogs user;
  // The name is captured by value, so the factory does not depend on the local variable.
  THistogramWindow window(nullptr, user, histogram, [name] { return MakePdfPrinter(name); });
  ClickControl(window, idHistogramPrint);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(PdfPages(name), 1);
}

TEST(HistogramWindowTest, APrinterThatCannotPrintIsUnableToPrintTrees) {
  THistogram histogram = Values({1, 2});
  TScriptedDialogs user;
  THistogramWindow window(nullptr, user, histogram,
                          [] { return MakePdfPrinter(QStringLiteral("/nonexistent-folder/h.pdf")); });
  // The folder of the PDF does not exist, so printing cannot start. The failure reaches the user
  // as exactly one message, which has the caption and wording used for trees.
  ClickControl(window, idHistogramPrint);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Caption, "Trees Print Preview");
  EXPECT_EQ(user.messages[0].Text, "Unable to print trees.");
}

}  // namespace
