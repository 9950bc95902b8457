// The metafile device: its records read back, the placeable header byte by byte, and a drawn
// tree read by an independent reader (wmf2svg of libwmf, skipped when it is not installed).
#include "draw/metafile.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <string>

#include "core/tree.h"
#include "draw/fonts.h"
#include "draw/tree_drawing.h"
#include "tests/core/tree_builder.h"
#include "tests/draw/draw_support.h"

namespace {

using draw_test::TDrawing;

TEST(MetafileTest, PlaceableHeaderBytesAndChecksum) {
  const std::array<uint8_t, 22> header = PlaceableHeader(4958, 7017, 600);
  const std::array<uint8_t, 20> fields = {0xD7, 0xCD, 0xC6, 0x9A,   // key
                                          0x00, 0x00,               // handle
                                          0x00, 0x00, 0x00, 0x00,   // left, top
                                          0x5E, 0x13,               // right 4958
                                          0x69, 0x1B,               // bottom 7017
                                          0x58, 0x02,               // 600 units per inch
                                          0x00, 0x00, 0x00, 0x00};  // reserved
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(header[i], fields[i]) << "byte " << i;
  uint16_t checksum = 0;
  for (size_t i = 0; i < 20; i += 2) checksum ^= static_cast<uint16_t>(fields[i] | fields[i + 1] << 8);
  EXPECT_EQ(header[20], checksum & 0xFF);
  EXPECT_EQ(header[21], checksum >> 8);
  EXPECT_EQ(checksum, 0xCDD7 ^ 0x9AC6 ^ 4958 ^ 7017 ^ 600);
}

TEST(MetafileTest, PlaceableFileIsTheHeaderThenTheMetafile) {
  const draw_test::TScratchFolder folder;
  const std::string bits = "\x01\x00\x09\x00";
  ASSERT_TRUE(PrintPlaceableMetafile(folder.File("a.wmf"), bits, 100, 200, 72));
  const std::string file = draw_test::FileBytes(folder.File("a.wmf"));
  ASSERT_EQ(file.size(), 22u + bits.size());
  const std::array<uint8_t, 22> header = PlaceableHeader(100, 200, 72);
  EXPECT_EQ(file.substr(0, 22), std::string(header.begin(), header.end()));
  EXPECT_EQ(file.substr(22), bits);
  // A folder that does not exist: nothing is written.
  EXPECT_FALSE(PrintPlaceableMetafile(folder.File("missing/a.wmf"), bits, 100, 200, 72));
}

TEST(MetafileTest, RecordsOfTheShapesDrawn) {
  const TDrawing d = draw_test::Record(1000, 800, [](QPainter& p) {
    QPen pen(Qt::black);
    pen.setWidth(4);
    p.setPen(pen);
    p.drawLine(10, 20, 300, 20);
    p.setBrush(QColor(0xC0C0C0));
    p.drawRect(QRectF(100, 200, 50, 80));
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(500, 400), 12, 12);
    const QPoint triangle[3] = {QPoint(1, 2), QPoint(30, 2), QPoint(15, 40)};
    p.drawPolygon(triangle, 3);
    p.drawPolyline(triangle, 3);
  });
  ASSERT_EQ(d.Problem, "");
  EXPECT_EQ(d.Header.Type, 1);
  EXPECT_EQ(d.Header.HeaderWords, 9);
  EXPECT_EQ(d.Header.Version, 0x0300);
  // The window: origin (0, 0), extent of the device.
  ASSERT_GE(d.Records.size(), 2u);
  EXPECT_EQ(d.Records[0].Function, mfSetWindowOrg);
  EXPECT_EQ(d.Records[1].Function, mfSetWindowExt);
  EXPECT_EQ(d.Records[1].Params, (std::vector<int16_t>{800, 1000}));
  ASSERT_EQ(d.Lines.size(), 1u);
  EXPECT_EQ(d.Lines[0], (draw_test::TLine{10, 20, 300, 20}));
  ASSERT_EQ(d.Shapes.size(), 3u);
  EXPECT_EQ(d.Shapes[0].Function, mfRectangle);
  EXPECT_EQ(d.Shapes[0].Points, (std::vector<int>{100, 200, 150, 280}));
  EXPECT_EQ(d.Shapes[0].BrushColour, 0xC0C0C0u);
  EXPECT_EQ(d.Shapes[1].Function, mfEllipse);
  EXPECT_EQ(d.Shapes[1].Points, (std::vector<int>{488, 388, 512, 412}));
  EXPECT_EQ(d.Shapes[1].BrushColour, 0u);
  EXPECT_FALSE(d.Shapes[1].NullBrush);
  EXPECT_EQ(d.Shapes[2].Function, mfPolygon);
  EXPECT_EQ(d.Shapes[2].Points, (std::vector<int>{1, 2, 30, 2, 15, 40}));
  ASSERT_EQ(d.Polylines.size(), 1u);
  EXPECT_EQ(d.Polylines[0], (std::vector<int>{1, 2, 30, 2, 15, 40}));
  // One pen and two brushes were made; an object replaced is deleted, so at most one pen, one
  // brush and the one replacing it are alive.
  EXPECT_LE(d.MostObjects, 3);
  EXPECT_EQ(d.Header.Objects, d.MostObjects);
}

TEST(MetafileTest, TextIsStoredInTheAnsiCodePage) {
  const TDrawing d = draw_test::Record(1000, 800, [](QPainter& p) {
    p.setFont(LabelFont(QString(), 40, false, false));
    p.drawText(100, 200, QString::fromUtf8("Zo\xC3\xAB"));      // Zoë
    p.drawText(100, 300, QString::fromUtf8("\xCE\xB1-helix"));  // α-helix
  });
  ASSERT_EQ(d.Problem, "");
  ASSERT_GE(d.Texts.size(), 2u);
  EXPECT_EQ(d.Texts[0].Text, "Zo\xEB");
  EXPECT_EQ(d.Texts[0].X, 100);
  EXPECT_EQ(d.Texts[0].Y, 200);
  // Qt hands a text over in runs of one script each, so the Greek letter may come on its own.
  std::string second;
  for (size_t i = 1; i < d.Texts.size(); ++i) second += d.Texts[i].Text;
  EXPECT_EQ(second, "?-helix");
  EXPECT_EQ(d.Texts[1].X, 100);
  // The font record: the face, and the height as a character height (negative).
  bool fontSeen = false;
  for (const draw_test::TRecord& r : d.Records) {
    if (r.Function != mfCreateFontIndirect) continue;
    fontSeen = true;
    EXPECT_EQ(r.Params[0], -40);
    EXPECT_EQ(r.Params[4], 400);
    std::string face;
    for (size_t i = 9; i < r.Params.size(); ++i) {
      const auto w = static_cast<uint16_t>(r.Params[i]);
      if ((w & 0xFF) == 0) break;
      face.push_back(static_cast<char>(w & 0xFF));
      if ((w >> 8) == 0) break;
      face.push_back(static_cast<char>(w >> 8));
    }
    EXPECT_EQ(face, SansSerifFace().toStdString());
  }
  EXPECT_TRUE(fontSeen);
}

// Pens are made only for what draws lines, so switching to the label colour and back between
// branches makes no new pens.
TEST(MetafileTest, ATreeNeedsOnePen) {
  auto tree = tree_test::MakeTree("((1,2),(3,(4,5)))");
  TLabelTable labels;
  labels.DefaultLabels(5);
  const TDrawing d = draw_test::Record(2000, 2000, [&](QPainter& p) {
    QPen pen(QColor(0x7F7F7F));
    pen.setWidth(8);
    p.setPen(pen);
    p.setFont(LabelFont(QString(), 50, false, false));
    TTreeLayout layout;
    layout.Left = 100;
    layout.Top = 100;
    layout.BoxWidth = 1500;
    layout.BoxHeight = 1500;
    layout.TreeWidth = 1200;
    layout.LabelDX = 20;
    Draw(p, *tree, layout, labels, dsRectangular);
  });
  ASSERT_EQ(d.Problem, "");
  int pens = 0;
  for (const draw_test::TRecord& r : d.Records) pens += r.Function == mfCreatePenIndirect ? 1 : 0;
  EXPECT_EQ(pens, 1);
  // 8 branches into nodes and 4 vertical bars.
  EXPECT_EQ(d.Lines.size(), 12u);
  EXPECT_EQ(draw_test::Texts(d), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// An independent reader: libwmf's wmf2svg converts the file, and the picture keeps every line
// and every label.
TEST(MetafileTest, WmfToSvgReadsADrawnTree) {
  if (!draw_test::HasProgram("wmf2svg")) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  const draw_test::TScratchFolder folder;
  auto tree = tree_test::MakeTree(tree_test::RandomTreeText(12, 7, 3));
  ASSERT_NE(tree, nullptr);
  TLabelTable labels;
  for (int i = 1; i <= 12; ++i) ASSERT_EQ(labels.AddLabel("Taxon_" + std::to_string(i), i), 0);
  TMetafileDevice device(4958, 7017, 600);
  QPainter painter(&device);
  QPen pen(Qt::black);
  pen.setWidth(8);
  painter.setPen(pen);
  painter.setFont(LabelFont(QString(), 50, false, false));
  TTreeLayout layout;
  layout.Left = 600;
  layout.Top = 600;
  layout.BoxWidth = 3000;
  layout.BoxHeight = 5000;
  layout.TreeWidth = 2500;
  layout.LabelDX = 30;
  Draw(painter, *tree, layout, labels, dsRectangular);
  painter.end();
  const TDrawing recorded = draw_test::ReadMetafile(device.Bits());
  ASSERT_EQ(recorded.Problem, "");
  ASSERT_TRUE(PrintPlaceableMetafile(folder.File("tree.wmf"), device.Bits(), 4958, 7017, 600));

  std::string said;
  ASSERT_TRUE(
      draw_test::RunProgram({"wmf2svg", "-o", folder.File("tree.svg"), folder.File("tree.wmf")}, said));
  const std::string svg = draw_test::FileBytes(folder.File("tree.svg"));
  ASSERT_NE(svg.find("<svg"), std::string::npos);
  const int branches = tree->LeafCount + tree->InternalCount - 1 + tree->InternalCount;
  EXPECT_EQ(static_cast<int>(recorded.Lines.size()), branches);
  EXPECT_EQ(draw_test::Occurrences(svg, "<line"), branches) << svg.substr(0, 2000);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_NE(svg.find(">Taxon " + std::to_string(i) + "<"), std::string::npos) << "Taxon " << i;
  }
}

}  // namespace
