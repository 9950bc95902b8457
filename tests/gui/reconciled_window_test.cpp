/*
 * Drives a reconciled tree window through its buttons and checks what comes out: pixels, a PDF,
 * clipboard formats, a metafile and changed settings. The fixture reads an example file into a
 * session, selects a block and reconciles it, and the tests build their windows from that tree and
 * the host labels. A scripted user stands in for the person, so a handler must be queued before
 * the click that opens its dialog.
 */
#include "app/gui/reconciled_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/commands/mapping_commands.h"
#include "app/commands/session.h"
#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "mapping/reconciled_tree.h"
#include "output/error_info.h"
#include "tests/gui/pdf_pages.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

class ReconciledWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    auto document = std::make_unique<TTreeFile>();
    ReadFile(*document, std::string(TREVISK_EXAMPLES) + "/gophers.nex");
    // The outcome of the read is taken from ErrorInfo(), and checked before the document is handed
    // to the session.
    ASSERT_EQ(ErrorInfo().Code, 0);
    session_.Add(std::move(document));
    ASSERT_TRUE(session_.SelectBlock("lice").Ok());
    TCommandResult result = ReconcileWithTree(session_);
    ASSERT_TRUE(result.Ok());
    // Checked apart from Ok(), because the tests dereference tree_ without looking.
    ASSERT_NE(result.Reconciled, nullptr);
    tree_ = std::move(result.Reconciled);
  }
  const TLabelTable& Hosts() const { return session_.ActiveDocument()->Main()->Labels; }
  // The name is captured by value, so the factory stays usable after the caller's temporary string
  // is gone.
  TPrinterFactory PdfTo(const QString& name) const {
    return [name] { return MakePdfPrinter(name); };
  }
  QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

  // Members are destroyed in reverse order: the tree goes before the session that owns the
  // document, and the folder is removed last.
  QTemporaryDir folder_;
  TSession session_;
  std::unique_ptr<TReconciledTree> tree_;
  TScriptedDialogs user_;
};

TEST_F(ReconciledWindowTest, DrawsEveryBranchOfTheTreeInTheWindow) {
  TReconciledWindow window(nullptr, user_, *tree_, Hosts(), TPrinterFactory());
  EXPECT_EQ(window.objectName(), "RECONCILED_DIALOG");
  EXPECT_EQ(window.windowTitle(), "Reconciled Tree");
  // The window was given an empty printer factory, so there is nothing to print with.
  EXPECT_FALSE(Control<QPushButton>(&window, idReconciledPrint)->isEnabled());
  window.resize(640, 480);
  window.show();
  const QImage image = window.grab().toImage();
  EXPECT_EQ(window.WindowLayout().EdgeHalfWidth, 3);
  // The painting laid the nodes out: the middle of every branch is drawn, in the text colour where
  // the associate is present and white where it is absent.
  const QRgb ink = window.palette().color(QPalette::WindowText).rgb();
  const QRgb background = window.palette().color(QPalette::Window).rgb();
  int drawn = 0;
  int branches = 0;
  int inked = 0;
  for (TNode* v : Postorder(tree_->Root)) {
    // The root has no ancestor, hence no branch to sample.
    if (v->Anc == nullptr) continue;
    ++branches;
    // A node at (120, 40) whose ancestor is at (80, 60) is sampled at (100, 50).
    const int x = (v->X + v->Anc->X) / 2;
    const int y = (v->Y + v->Anc->Y) / 2;
    inked += image.pixel(x, y) == ink ? 1 : 0;
    // A white branch counts as drawn only because the palette's window colour is not white.
    drawn += image.pixel(x, y) != background ? 1 : 0;
  }
  // Without this, a tree with no branches would pass the next check as 0 == 0.
  EXPECT_GT(branches, 10);
  EXPECT_EQ(drawn, branches);
  EXPECT_GT(inked, branches / 2);
  // Nothing is drawn in the bottom-right corner, past the labels and below the tree.
  EXPECT_EQ(image.pixel(635, 475), background);
}

TEST_F(ReconciledWindowTest, PrintsOnePageNamedAfterTheTree) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  TReconciledWindow window(nullptr, user_, *tree_, Hosts(), PdfTo(Path("tree.pdf")));
  ClickControl(window, idReconciledPrint);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_EQ(PdfPages(Path("tree.pdf")), 1);
}

TEST_F(ReconciledWindowTest, CopyAndWmfFileGiveThePicture) {
  TReconciledWindow window(nullptr, user_, *tree_, Hosts(), PdfTo(Path("unused.pdf")));
  // Emptied first, so that data left by an earlier copy cannot satisfy the checks below.
  QApplication::clipboard()->clear();
  ClickControl(window, idReconciledCopy);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  for (const char* format : {kWmfMimeType, kSvgMimeType, kPngMimeType}) {
    EXPECT_FALSE(data->data(format).isEmpty()) << format;
  }

  const QString name = Path("tree.wmf");
  // The click runs the slot before it returns, so capturing the local name by reference is enough.
  user_.OnDialog("WMF_FILE_SAVE_DIALOG", [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save Picture to Metafile");
    static_cast<QFileDialog&>(dialog).selectFile(name);
    dialog.accept();
    return dialog.result();
  });
  ClickControl(window, idReconciledWmf);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)));
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(ReconciledWindowTest, FontsAndTreeStyleChooseWhatPicturesUse) {
  TReconciledWindow window(nullptr, user_, *tree_, Hosts(), PdfTo(Path("unused.pdf")));
  EXPECT_EQ(window.Settings().Thickness, 2);
  EXPECT_EQ(window.Settings().Size, 10);
  user_.OnDialog("EDGE_THICKNESS_DIALOG", [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Tree Style");
    EXPECT_TRUE(Control<QAbstractButton>(&dialog, 189)->isChecked());
    // The checked button moves the thickness from 2 to 5.
    Control<QAbstractButton>(&dialog, 190)->setChecked(true);
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  ClickControl(window, idReconciledStyle);
  EXPECT_EQ(window.Settings().Thickness, 5);

  user_.OnDialog("FONT_DIALOG", [](QDialog& dialog) {
    // Only this control is touched, so the size must still be 10 afterwards.
    Control<QAbstractButton>(&dialog, 193)->setChecked(true);
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  ClickControl(window, idReconciledFonts);
  EXPECT_TRUE(window.Settings().Italic);
  EXPECT_EQ(window.Settings().Size, 10);
  // The window keeps its own bands.
  EXPECT_EQ(window.WindowLayout().EdgeHalfWidth, 3);
  // Fails if either click did not open its dialog, since that handler would still be queued.
  EXPECT_TRUE(user_.AllUsed());
}

}  // namespace
