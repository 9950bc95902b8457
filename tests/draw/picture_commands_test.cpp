// The commands that draw, on the examples: the four picture formats, Print all into a PDF, the
// reconciled tree's and a histogram's pictures, what they refuse, and failed writes that leave
// an older file as it was. pdfinfo and wmf2svg read the files independently (skipped without them).
#include "app/commands/picture_commands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <csignal>
#include <filesystem>
#include <string>

#include "app/commands/file_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/session.h"
#include "draw/fonts.h"
#include "draw/metafile.h"
#include "draw/picture_file.h"
#include "draw/tree_drawing.h"
#include "mapping/reconciled_tree.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/draw/draw_support.h"

namespace fs = std::filesystem;

namespace {

// TREVISK_EXAMPLES has to expand to a string literal, because it is joined to the file name as
// adjacent literals at compile time.
constexpr const char* kPrimates = TREVISK_EXAMPLES "/primates.nex";
constexpr const char* kGophers = TREVISK_EXAMPLES "/gophers.nex";

// The number of pages pdfinfo reads in a PDF file, or -1.
int PdfPages(const std::string& file) {
  std::string said;
  if (!draw_test::RunProgram({"pdfinfo", file}, said)) return -1;
  const size_t at = said.find("Pages:");
  if (at == std::string::npos) return -1;
  // "Pages:" is six characters long, so the number's padding starts at at + 6. stoi skips those
  // blanks and stops at the first character after the digits.
  return std::stoi(said.substr(at + 6));
}

// The texts of a placeable metafile's records.
draw_test::TDrawing ReadPlaceable(const std::string& file) {
  const std::string bytes = draw_test::FileBytes(file);
  // The placeable header is 22 bytes long and opens with these four; the ordinary metafile records
  // follow it. Testing the size first also keeps the substr(22) below in range. A file that fails
  // either test gives a default drawing.
  if (bytes.size() < 22 || bytes.substr(0, 4) != "\xD7\xCD\xC6\x9A") return {};
  return draw_test::ReadMetafile(std::string_view(bytes).substr(22));
}

// Each test gets its own session and scratch folder, since gtest builds a new fixture object every
// time. The error info, the cancel flag and the display buffer belong to the process instead, so
// SetUp has to put them back. A test loads or generates trees into session_, runs a command that
// writes into folder_, then reads the file back by other means than the command itself.
class PictureCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorInfo();
    SetCancelRequested(false);
    DisplayBuffer().Clear();
  }
  // Cleared here as well as in SetUp, so that a flag set by a test cannot reach tests outside this
  // fixture that run later in the same process.
  void TearDown() override { SetCancelRequested(false); }

  // gtest's fatal assertions compile only in functions returning void, so the two helpers return
  // nothing and leave their result in session_.
  void Open(const char* file) { ASSERT_TRUE(OpenFile(session_, TOpenOptions{file, false}).Ok()); }

  void Generate(int trees, int leaves) {
    TRandomOptions options;
    options.TreeTotal = trees;
    options.LeafTotal = leaves;
    // A fixed seed gives the same trees on every run, which keeps the pixel checks repeatable.
    options.Seed = 17;
    ASSERT_TRUE(GenerateRandom(session_, options).Ok());
  }

  TSession session_;
  draw_test::TScratchFolder folder_;
};

TEST_F(PictureCommandsTest, EveryFormatFromTheExtension) {
  Open(kPrimates);
  const TProfile& profile = *session_.CurrentProfile();
  const size_t bufferBefore = DisplayBuffer().Text().size();
  for (const char* name : {"tree.wmf", "tree.svg", "tree.pdf", "tree.png", "TREE.WMF"}) {
    const TCommandResult result =
        WriteTreePicture(session_, TPictureOptions{folder_.File(name), 2, {}, true});
    ASSERT_TRUE(result.Ok()) << name << ": " << result.Message;
  }
  // Pictures, like printing, write nothing into the display buffer.
  EXPECT_EQ(DisplayBuffer().Text().size(), bufferBefore);

  const draw_test::TDrawing wmf = ReadPlaceable(folder_.File("tree.wmf"));
  ASSERT_EQ(wmf.Problem, "");
  const std::vector<std::string> texts = draw_test::Texts(wmf);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "2");  // the tree number first
  for (int i = 1; i <= profile.Labels.LabelCount; ++i) {
    const std::string label = profile.Labels.DisplayText(i);
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }
  // Equal bytes show two things: the extension is matched without regard to case, and the metafile
  // holds nothing that varies from one write to the next, such as a time.
  EXPECT_EQ(draw_test::FileBytes(folder_.File("tree.wmf")), draw_test::FileBytes(folder_.File("TREE.WMF")));

  const std::string svg = draw_test::FileBytes(folder_.File("tree.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(profile.Labels.DisplayText(1)), std::string::npos);
  EXPECT_EQ(draw_test::FileBytes(folder_.File("tree.pdf")).substr(0, 5), "%PDF-");
  QImage png;
  ASSERT_TRUE(png.load(QString::fromStdString(folder_.File("tree.png")), "PNG"));
  // The resolution is a literal here, while the gray-tree test takes it from kImageDotsPerInch. A
  // change to that constant alone would therefore show up as a wrong image size.
  const TPageGeometry page = PageGeometryOf(DefaultPageSize(), QPageLayout::Portrait, 150);
  EXPECT_EQ(png.width(), page.ResolutionX);
  EXPECT_EQ(png.height(), page.ResolutionY);
  if (draw_test::HasProgram("pdfinfo")) {
    EXPECT_EQ(PdfPages(folder_.File("tree.pdf")), 1);
  }
}

// A written metafile read by libwmf: every branch and every label of the tree is there.
TEST_F(PictureCommandsTest, AMetafileOpensInAnIndependentReader) {
  if (!draw_test::HasProgram("wmf2svg")) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  Open(kPrimates);
  const TProfile& profile = *session_.CurrentProfile();
  ASSERT_TRUE(WriteTreePicture(session_, TPictureOptions{folder_.File("tree.wmf"), 1, {}, true}).Ok());
  std::string said;
  ASSERT_TRUE(
      draw_test::RunProgram({"wmf2svg", "-o", folder_.File("tree.svg"), folder_.File("tree.wmf")}, said));
  const std::string svg = draw_test::FileBytes(folder_.File("tree.svg"));
  TTree tree;
  ASSERT_TRUE(profile.GetTree(1, tree, true));
  // Each node but the root has one line to its parent, and each internal node adds one bar across
  // its children. With 5 leaves and 4 internal nodes that is 5 + 4 - 1 + 4 = 12 lines.
  const int branches = tree.LeafCount + tree.InternalCount - 1 + tree.InternalCount;
  EXPECT_EQ(draw_test::Occurrences(svg, "<line"), branches);
  for (int i = 1; i <= profile.Labels.LabelCount; ++i) {
    // The angle brackets make the label match a whole text element, so a label that is only part
    // of a longer one does not count as found.
    EXPECT_NE(svg.find(">" + profile.Labels.DisplayText(i) + "<"), std::string::npos)
        << profile.Labels.DisplayText(i);
  }
  EXPECT_NE(svg.find(">1<"), std::string::npos);
}

// An inactive tree is drawn in gray, an active one in black, at the coordinates the printer page
// layout gives the image.
TEST_F(PictureCommandsTest, InactiveTreesAreGrayInAPng) {
  Generate(3, 8);
  // Of the three trees only 1 and 3 stay active, so the loop below compares active tree 1 with
  // inactive tree 2.
  ASSERT_TRUE(SelectActiveTrees(session_, TSelectOptions{false, "1 3"}).Ok());
  TProfile& profile = *session_.CurrentProfile();
  ASSERT_FALSE(profile.Trees.IsActive(2));
  const TPageGeometry geometry = PageGeometryOf(DefaultPageSize(), QPageLayout::Portrait, kImageDotsPerInch);
  for (const int n : {1, 2}) {
    const std::string file = folder_.File("tree" + std::to_string(n) + ".png");
    ASSERT_TRUE(WriteTreePicture(session_, TPictureOptions{file, n, {}, true}).Ok());
    QImage png;
    ASSERT_TRUE(png.load(QString::fromStdString(file), "PNG"));

    // Nothing from this image is compared. It gives the painter a device of the same size as the
    // picture, so that PreparePrinterPage can work out the layout the command should have used.
    QImage probe(geometry.ResolutionX, geometry.ResolutionY, QImage::Format_RGB32);
    QPainter painter(&probe);
    TPageLayout page;
    PreparePrinterPage(painter, geometry, profile, TPrintSettings{}, page);
    painter.end();
    const TDrawPoint cell = CellOrigin(page, 0);
    // The tree's box has to be moved to the first cell before Layout runs, because Layout writes
    // the final X and Y into the nodes from these values, and the loop reads them there.
    page.Tree.Left = static_cast<int16_t>(cell.X);
    page.Tree.Top = static_cast<int16_t>(cell.Y);
    TTree tree;
    ASSERT_TRUE(profile.GetTree(n, tree, true));
    Layout(tree, page.Tree, dsRectangular);
    // Colours are compared without their alpha byte, which is why each pixel is masked with
    // 0xFFFFFF.
    const QRgb want = n == 1 ? 0x000000 : kInactiveColour;
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
      if (v->Anc != nullptr) {
        // The middle of a branch lies clear of the bars at its two ends, so the pixel can only
        // come from the branch's own line.
        const int x = (v->X + v->Anc->X) / 2;
        EXPECT_EQ(png.pixel(x, v->Y) & 0xFFFFFF, want) << "tree " << n << " at " << x << "," << v->Y;
      }
      if (!v->IsLeaf()) {
        // Children form a list that starts at Child and runs through Sib to null, so the last one
        // is found by walking. The bar spans the y of the first child to the y of the last.
        const TNode* last = v->Child;
        while (last->Sib != nullptr) last = last->Sib;
        const int y = (v->Child->Y + last->Y) / 2;
        EXPECT_EQ(png.pixel(v->X, y) & 0xFFFFFF, want) << "tree " << n << " bar at " << v->X << "," << y;
      }
    }
    // Between the leaves, the page is white.
    EXPECT_EQ(png.pixel(cell.X + 1, cell.Y + 1) & 0xFFFFFF, 0xFFFFFFu);
  }
}

// A PDF page, read back by poppler at a quarter of its resolution: every branch and bar is drawn
// where the 600-dpi layout puts it.
TEST_F(PictureCommandsTest, PdfBranchesStandAtTheLayoutsCoordinates) {
  if (!draw_test::HasProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  Generate(2, 9);
  TProfile& profile = *session_.CurrentProfile();
  ASSERT_TRUE(WriteTreePicture(session_, TPictureOptions{folder_.File("tree.pdf"), 1, {}, true}).Ok());
  std::string said;
  // With -singlefile, pdftoppm writes exactly page.png; otherwise it would add a page number to
  // the name.
  ASSERT_TRUE(draw_test::RunProgram(
      {"pdftoppm", "-r", "150", "-png", "-singlefile", folder_.File("tree.pdf"), folder_.File("page")},
      said));
  QImage page;
  ASSERT_TRUE(page.load(QString::fromStdString(folder_.File("page.png")), "PNG"));

  const TPageGeometry geometry =
      PageGeometryOf(DefaultPageSize(), QPageLayout::Portrait, kPrinterDotsPerInch);
  // The metafile device stands in for the printer: it has the page's size and units per inch, so
  // fonts measure as they would at the PDF's resolution. What it records is not used.
  TMetafileDevice device(geometry.ResolutionX, geometry.ResolutionY, InchUnits(geometry));
  QPainter painter(&device);
  TPageLayout layout;
  PreparePrinterPage(painter, geometry, profile, TPrintSettings{}, layout);
  painter.end();
  const TDrawPoint cell = CellOrigin(layout, 0);
  layout.Tree.Left = static_cast<int16_t>(cell.X);
  layout.Tree.Top = static_cast<int16_t>(cell.Y);
  TTree tree;
  ASSERT_TRUE(profile.GetTree(1, tree, true));
  Layout(tree, layout.Tree, dsRectangular);
  // The layout is in 600 dpi units and the image has 150, so coordinates are divided by 4: x 2400
  // falls in pixel 600. A thin line may be blended with the white around it when scaled down, so
  // the test asks for dark rather than black.
  const auto dark = [&](int x, int y) { return qGray(page.pixel(x / 4, y / 4)) < 128; };
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->Anc != nullptr) {
      EXPECT_TRUE(dark((v->X + v->Anc->X) / 2, v->Y)) << tree_test::TreeText(v);
    }
    if (!v->IsLeaf()) {
      const TNode* last = v->Child;
      while (last->Sib != nullptr) last = last->Sib;
      // A quarter of the way down the bar: its middle is where the node's own line starts.
      EXPECT_TRUE(dark(v->X, v->Child->Y + (last->Y - v->Child->Y) / 4))
          << "bar of " << tree_test::TreeText(v);
    }
  }
  EXPECT_FALSE(dark(cell.X + 40, cell.Y + 40));
}

// Four cells a page put five trees on two pages, the second holding one tree; one cell a page
// gives five pages. The PDF signature is checked before the skip, so that part runs without
// pdfinfo too.
TEST_F(PictureCommandsTest, PrintFiveTreesTwoByTwoMakesTwoPages) {
  Generate(5, 12);
  TPrintOptions options;
  options.FileName = folder_.File("all.pdf");
  options.Columns = 2;
  options.Rows = 2;
  ASSERT_TRUE(PrintAllTrees(session_, options).Ok());
  options.FileName = folder_.File("one.pdf");
  options.Columns = 1;
  options.Rows = 1;
  options.Style.Slanted = true;
  ASSERT_TRUE(PrintAllTrees(session_, options).Ok());
  EXPECT_EQ(draw_test::FileBytes(folder_.File("all.pdf")).substr(0, 5), "%PDF-");
  if (!draw_test::HasProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  EXPECT_EQ(PdfPages(folder_.File("all.pdf")), 2);
  EXPECT_EQ(PdfPages(folder_.File("one.pdf")), 5);
}

TEST_F(PictureCommandsTest, WhatIsRefused) {
  // This must come before Open: the session has no trees yet, and that is the reason for the
  // refusal.
  EXPECT_EQ(WriteTreePicture(session_, TPictureOptions{folder_.File("a.pdf"), {}, {}, true}).Outcome,
            TOutcome::Refused);
  Open(kPrimates);
  const auto refused = [&](const TPictureOptions& options) {
    return WriteTreePicture(session_, options).Outcome == TOutcome::Refused;
  };
  EXPECT_TRUE(refused(TPictureOptions{folder_.File("a.jpg"), {}, {}, true}));
  EXPECT_TRUE(refused(TPictureOptions{folder_.File("a.pdf"), 0, {}, true}));
  EXPECT_TRUE(refused(TPictureOptions{folder_.File("a.pdf"), 99, {}, true}));
  TPictureStyle wide;
  wide.LineWidth = 4;
  // Leaving out the tree number is allowed, as the failed-write test does, so the line width alone
  // causes this refusal.
  EXPECT_TRUE(refused(TPictureOptions{folder_.File("a.pdf"), {}, wide, true}));
  TPrintOptions print;
  print.FileName = folder_.File("a.png");
  EXPECT_EQ(PrintAllTrees(session_, print).Outcome, TOutcome::Refused);
  // Back to an accepted extension, so that only the zero columns can be refused.
  print.FileName = folder_.File("a.pdf");
  print.Columns = 0;
  EXPECT_EQ(PrintAllTrees(session_, print).Outcome, TOutcome::Refused);
  // A refusal has to come before any file is created, so none of the names tried above may exist.
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(PictureCommandsTest, AFileThatCannotBeMadeIsReported) {
  Open(kPrimates);
  const TCommandResult wmf =
      WriteTreePicture(session_, TPictureOptions{folder_.File("no/a.wmf"), {}, {}, true});
  EXPECT_EQ(wmf.Outcome, TOutcome::Failed);
  EXPECT_EQ(wmf.Message, "Unable to create metafile.");
  const TCommandResult pdf =
      WriteTreePicture(session_, TPictureOptions{folder_.File("no/a.pdf"), {}, {}, true});
  EXPECT_EQ(pdf.Outcome, TOutcome::Failed);
  EXPECT_EQ(pdf.Code, kErrDiskWrite);
  EXPECT_EQ(pdf.Message, " Disk write error.");
  // The error travels in the command's result and must not stay behind in the process-wide error
  // info.
  EXPECT_EQ(ErrorInfo().Code, 0);
}

// A write that fails part-way (a file-size limit, as a full disk) leaves the older picture as it
// was, and no temporary file beside it.
TEST_F(PictureCommandsTest, AFailedWriteKeepsTheOlderPicture) {
  Generate(40, 30);
  const std::string old = "the older picture, which must survive";
  for (const char* name : {"all.pdf", "tree.wmf", "tree.png", "tree.svg"}) {
    const std::string file = folder_.File(name);
    draw_test::WriteBytes(file, old);
    // The size limit is set in a child process because a lowered hard limit cannot normally be
    // raised again, and the parent still has to write the next older file and check the result.
    const pid_t child = ::fork();
    if (child == 0) {
      // By default SIGXFSZ kills a process that writes past its limit. Ignored, it lets the write
      // fail with an error, as on a full disk, which is the path under test.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{1024, 1024};
      // The exit code names the step that went wrong: 100 for the limit, 1 for the outcome, 2 for
      // the metafile's message, 3 for the error code. _exit skips destructors and exit handlers,
      // so the child does not tear down the fixture or flush output buffered by the parent.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
      TPrintOptions print;
      print.FileName = file;
      const TCommandResult result = std::string(name) == "all.pdf"
                                        ? PrintAllTrees(session_, print)
                                        : WriteTreePicture(session_, TPictureOptions{file, {}, {}, true});
      if (result.Outcome != TOutcome::Failed) ::_exit(1);
      if (std::string(name) == "tree.wmf" && result.Message != "Unable to create metafile.") ::_exit(2);
      if (std::string(name) != "tree.wmf" && result.Code != kErrDiskWrite) ::_exit(3);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << name;
    EXPECT_EQ(draw_test::FileBytes(file), old) << name;
  }
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.Path())) ++files;
  // Just the four older files; a fifth would be a temporary file left by a failed write.
  EXPECT_EQ(files, 4);
}

// Ctrl-C stops Print all between pages; nothing is written.
TEST_F(PictureCommandsTest, CancelStopsPrinting) {
  Generate(4, 6);
  // Setting the flag before the call makes the stop repeatable, with no signal to time.
  SetCancelRequested(true);
  TPrintOptions print;
  print.FileName = folder_.File("all.pdf");
  const TCommandResult result = PrintAllTrees(session_, print);
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_FALSE(fs::exists(print.FileName));
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(PictureCommandsTest, ReconciledTreePictures) {
  TTreeFile document;
  draw_test::ReadDocument(document, draw_test::FileBytes(kGophers));
  TStringSink sink;
  TReconciledTree tree;
  ASSERT_TRUE(Reconcile(sink, *document.Profile(1), *document.Main(), tree, TMapOptions{}));
  for (const char* name : {"r.wmf", "r.svg", "r.pdf", "r.png"}) {
    TReconciledPictureOptions options;
    options.FileName = folder_.File(name);
    options.Thickness = 5;
    // The session has no file open here: the tree and the host labels are passed in, so this
    // command does not depend on a current profile.
    const TCommandResult result = WriteReconciledPicture(session_, tree, document.Main()->Labels, options);
    ASSERT_TRUE(result.Ok()) << name << ": " << result.Message;
  }
  const draw_test::TDrawing wmf = ReadPlaceable(folder_.File("r.wmf"));
  ASSERT_EQ(wmf.Problem, "");
  const std::vector<std::string> texts = draw_test::Texts(wmf);
  for (const char* label : {"Orthogeomys", "Thomomys", "Geomydoecus a", "Thomomydoecus"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }
  // Bands, not lines.
  EXPECT_TRUE(wmf.Lines.empty());
  EXPECT_FALSE(wmf.Shapes.empty());
  TReconciledPictureOptions bad;
  bad.FileName = folder_.File("r2.pdf");
  // Only the thickness is out of range; the same tree and labels were accepted with 5 above.
  bad.Thickness = 3;
  EXPECT_EQ(WriteReconciledPicture(session_, tree, document.Main()->Labels, bad).Outcome, TOutcome::Refused);
}

TEST_F(PictureCommandsTest, HistogramPictures) {
  THistogram histogram;
  for (const int v : {1, 1, 2}) histogram.Add(v);
  histogram.SetTitles("Distance", "Frequency", "Partition metric");
  for (const char* name : {"h.wmf", "h.svg", "h.pdf", "h.png"}) {
    const TCommandResult result =
        WriteHistogramPicture(session_, histogram, THistogramPictureOptions{folder_.File(name)});
    ASSERT_TRUE(result.Ok()) << name << ": " << result.Message;
  }
  const draw_test::TDrawing wmf = ReadPlaceable(folder_.File("h.wmf"));
  ASSERT_EQ(wmf.Problem, "");
  const std::vector<std::string> texts = draw_test::Texts(wmf);
  for (const char* title : {"Distance", "Frequency", "Partition metric"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end()) << title;
  }
  std::vector<int> heights;
  // A bar's points run x, y, x, y for two opposite corners, so the difference of elements 3 and 1
  // is its height.
  for (const draw_test::TShape& shape : wmf.Shapes) heights.push_back(shape.Points[3] - shape.Points[1]);
  ASSERT_EQ(heights.size(), 2u);
  // The value 1 was added twice and 2 once, so the first bar is twice as high as the second. The
  // tolerance of 1 allows for rounding to whole units.
  EXPECT_NEAR(heights[0], 2 * heights[1], 1);
}

}  // namespace
