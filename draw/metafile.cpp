/*
 * Turns painting calls into the bytes of a 16-bit Windows metafile, and writes such bytes to disk
 * behind a placeable header. TMetafileDevice owns one engine, which a QPainter on the device
 * drives: begin resets the state and records the set-up, updateState keeps the painter's pen,
 * brush, font and transform, the draw methods append records, and end puts the header in front.
 * Pens, brushes and fonts become records when a drawing call needs one that differs from the one
 * selected. A reader replays the records in order and numbers the objects itself, so the engine
 * has to mirror that numbering. Bits has content only from an end to the next begin.
 */
#include "draw/metafile.h"

#include <QBrush>
#include <QFont>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "output/safe_file.h"

namespace {

// GDI values the records carry.
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kOpaque = 2;
constexpr uint16_t kAlternate = 1;
constexpr uint16_t kWinding = 2;
constexpr uint16_t kTextBaseline = 24;  // TA_BASELINE | TA_LEFT | TA_NOUPDATECP
constexpr uint16_t kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4,
                   kPenNull = 5;
constexpr uint16_t kBrushSolid = 0, kBrushNull = 1;
constexpr uint8_t kAnsiCharset = 0;
constexpr uint8_t kProofQuality = 2;
constexpr uint8_t kVariableSwiss = 0x22;  // VARIABLE_PITCH | FF_SWISS
constexpr int kFaceBytes = 32;            // with its terminating zero
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kMetafileVersion = 0x0300;
constexpr uint16_t kMemoryMetafile = 1;

// Rounds to the nearest unit and holds the result within 16 bits, so a point far outside the page
// lands on the limit (40000 becomes 32767) instead of wrapping round to the other side.
int16_t Coordinate(double value) {
  return static_cast<int16_t>(std::clamp<long>(std::lround(value), -32768, 32767));
}

// Red goes in the lowest byte, the reverse of QRgb: red 255, green 128, blue 0 gives 0x000080FF.
// Alpha is dropped.
uint32_t ColourRef(const QColor& colour) {
  const QRgb rgb = colour.rgb();
  return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
         static_cast<uint32_t>(qBlue(rgb)) << 16;
}

// Custom dash patterns have no counterpart among these styles and fall to the default, a solid
// line.
uint16_t GdiPenStyle(Qt::PenStyle style) {
  switch (style) {
    case Qt::NoPen:
      return kPenNull;
    case Qt::DashLine:
      return kPenDash;
    case Qt::DotLine:
      return kPenDot;
    case Qt::DashDotLine:
      return kPenDashDot;
    case Qt::DashDotDotLine:
      return kPenDashDotDot;
    default:
      return kPenSolid;
  }
}

// The bytes of a text in the Windows ANSI code page (Latin-1 here; others as "?").
std::string AnsiBytes(const QString& text) { return text.toLatin1().toStdString(); }

// Low byte first, by shifts, so the output does not depend on the byte order of the machine.
void PutWord(std::string& out, uint16_t w) {
  out.push_back(static_cast<char>(w & 0xFF));
  out.push_back(static_cast<char>(w >> 8));
}

void PutDword(std::string& out, uint32_t d) {
  PutWord(out, static_cast<uint16_t>(d & 0xFFFF));
  PutWord(out, static_cast<uint16_t>(d >> 16));
}

// Overwrites four bytes already in `out`, low byte first; `at` + 4 must not exceed its size. It
// fills in a field whose value is known only after the rest is written.
void SetDword(std::string& out, size_t at, uint32_t d) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((d >> (8 * i)) & 0xFF);
}

// A GDI object as the engine last made it; equal keys need no new object.
struct TObjectKey {
  uint16_t Style = 0;
  int Width = 0;
  uint32_t Colour = 0;
  std::string Face;
  int Height = 0;
  int Weight = 0;
  bool Italic = false;
  bool operator==(const TObjectKey&) const = default;
};

}  // namespace

// Keeps two kinds of state: what the painter last asked for (pen_, brush_, font_, transform_) and
// what a reader of the records would have selected by now (the slots, keys, text colour and
// modes). A record is written when the two differ, so whatever emits a state record must update
// the second kind too.
class TMetafileEngine : public QPaintEngine {
 public:
  // A feature claimed here makes QPainter hand the drawing to this engine rather than emulate it.
  // Perspective is left out because coordinates, widths and font heights are derived here as for
  // an affine transform.
  TMetafileEngine()
      : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PerspectiveTransform)) {}

  const std::string& Bits() const { return bits_; }

  // `device` must be a TMetafileDevice, as the cast is unchecked. The whole reader-side state is
  // reset, so one device can be painted on again, which discards the earlier Bits.
  bool begin(QPaintDevice* device) override {
    const auto* metafile = static_cast<const TMetafileDevice*>(device);
    units_per_inch_ = metafile->UnitsPerInch();
    records_.clear();
    bits_.clear();
    slots_.clear();
    // -1 means nothing is selected yet. It forces the first pen, brush and font to be made even
    // when their key equals the default one.
    pen_slot_ = brush_slot_ = font_slot_ = -1;
    pen_key_ = brush_key_ = font_key_ = {};
    // Black is GDI's initial text colour, so black text needs no colour record.
    text_colour_ = 0;
    fill_mode_ = kAlternate;
    max_objects_ = 0;
    max_record_ = 0;
    Record(mfSetWindowOrg, {0, 0});
    // Parameters of most records stand in the reverse order of the GDI call, so height comes
    // before width here and y before x in the drawing records below.
    Record(mfSetWindowExt, {Word(metafile->Height()), Word(metafile->Width())});
    Record(mfSetBkMode, {kTransparent});
    background_mode_ = kTransparent;
    Record(mfSetTextAlign, {kTextBaseline, 0});
    Record(mfSetPolyFillMode, {fill_mode_});
    return true;
  }

  bool end() override {
    // The end record goes through Record like the others, so it is in the total size. With nothing
    // drawn the file has 9 header words, 23 of set-up and 3 for the end: 35 words, or 70 bytes.
    Record(mfEof, {});
    std::string header;
    PutWord(header, kMemoryMetafile);
    PutWord(header, kHeaderWords);
    PutWord(header, kMetafileVersion);
    PutDword(header, 0);  // size in words, set below
    PutWord(header, static_cast<uint16_t>(max_objects_));
    PutDword(header, max_record_);
    PutWord(header, 0);
    bits_ = header + records_;
    // Byte 6 follows the three leading words. The size counts the header as well, and halving is
    // exact because header and records are built from whole words.
    SetDword(bits_, 6, static_cast<uint32_t>(bits_.size() / 2));
    records_.clear();
    return true;
  }

  // Only the parts flagged as changed are read from `state`. Pen, brush, font and transform are
  // merely stored here, so changes that no drawing uses leave no records; the background mode is
  // recorded at once.
  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyFont) font_ = state.font();
    if (flags & DirtyTransform) transform_ = state.transform();
    if (flags & DirtyBackgroundMode) {
      const uint16_t mode = state.backgroundMode() == Qt::OpaqueMode ? kOpaque : kTransparent;
      if (mode != background_mode_) Record(mfSetBkMode, {mode});
      background_mode_ = mode;
    }
  }

  void drawLines(const QLineF* lines, int lineCount) override {
    SelectPen();
    for (int i = 0; i < lineCount; ++i) {
      // Mapping happens here because the window set up in begin is the plain device area: the
      // records hold device units, and the painter's transform itself is not recorded.
      const QPointF a = transform_.map(lines[i].p1());
      const QPointF b = transform_.map(lines[i].p2());
      Record(mfMoveTo, {Word(Coordinate(a.y())), Word(Coordinate(a.x()))});
      Record(mfLineTo, {Word(Coordinate(b.y())), Word(Coordinate(b.x()))});
    }
  }
  void drawLines(const QLine* lines, int lineCount) override {
    for (int i = 0; i < lineCount; ++i) {
      // The line is converted and sent through the floating-point overload, so mapping and
      // rounding are in one place.
      const QLineF line(lines[i]);
      drawLines(&line, 1);
    }
  }

  void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override {
    std::vector<QPointF> mapped(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) mapped[static_cast<size_t>(i)] = transform_.map(points[i]);
    // A polyline has no interior, so neither the brush nor the fill mode is touched.
    if (mode == PolylineMode) {
      SelectPen();
      PointsRecord(mfPolyline, mapped);
      return;
    }
    SelectPen();
    SelectBrush();
    // Convex polygons also get the alternate rule; for a convex outline both rules fill the same
    // area.
    const uint16_t fill = mode == WindingMode ? kWinding : kAlternate;
    if (fill != fill_mode_) Record(mfSetPolyFillMode, {fill});
    fill_mode_ = fill;
    PointsRecord(mfPolygon, mapped);
  }
  void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override {
    std::vector<QPointF> converted(points, points + pointCount);
    drawPolygon(converted.data(), pointCount, mode);
  }

  void drawRects(const QRectF* rects, int rectCount) override {
    for (int i = 0; i < rectCount; ++i) Box(mfRectangle, rects[i]);
  }
  void drawRects(const QRect* rects, int rectCount) override {
    for (int i = 0; i < rectCount; ++i) Box(mfRectangle, QRectF(rects[i]));
  }

  void drawEllipse(const QRectF& r) override { Box(mfEllipse, r); }
  void drawEllipse(const QRect& r) override { Box(mfEllipse, QRectF(r)); }

  // Curves arrive as short straight segments, and each subpath becomes a record of its own. The
  // points stay untransformed here because drawPolygon maps them; mapping them in both places
  // would apply the transform twice.
  void drawPath(const QPainterPath& path) override {
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
      if (polygon.size() < 2) continue;
      const bool closed = polygon.isClosed();
      // A closed subpath becomes a filled polygon if there is a brush; the rest are polylines,
      // which draw the outline alone.
      drawPolygon(polygon.constData(), static_cast<int>(polygon.size()),
                  closed && brush_.style() != Qt::NoBrush
                      ? (path.fillRule() == Qt::WindingFill ? WindingMode : OddEvenMode)
                      : PolylineMode);
    }
  }

  void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
    const std::string text = AnsiBytes(textItem.text());
    if (text.empty()) return;
    SelectFont(textItem.font());
    // Text takes the pen's colour, as in QPainter, but through a text colour record, so drawing
    // text does not make a pen.
    const uint32_t colour = ColourRef(pen_.color());
    if (colour != text_colour_) {
      Record(mfSetTextColor, {static_cast<uint16_t>(colour & 0xFFFF), static_cast<uint16_t>(colour >> 16)});
      text_colour_ = colour;
    }
    const QPointF at = transform_.map(p);
    std::vector<uint16_t> params;
    // The count is that of the text's own bytes. AppendBytes pads an odd length with a zero byte
    // to fill the word, and the count keeps that byte from being shown: "abc" has count 3 and
    // takes two words.
    params.push_back(static_cast<uint16_t>(std::min<size_t>(text.size(), 0x7FFF)));
    AppendBytes(params, text.substr(0, 0x7FFF));
    params.push_back(Word(Coordinate(at.y())));
    params.push_back(Word(Coordinate(at.x())));
    Record(mfTextOut, params);
  }

  // Metafiles of the drawings hold no images.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

  Type type() const override { return User; }

 private:
  // Keeps the bit pattern, so a negative coordinate is stored in two's complement: -1 becomes
  // 0xFFFF.
  static uint16_t Word(int16_t value) { return static_cast<uint16_t>(value); }

  static void AppendBytes(std::vector<uint16_t>& params, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i += 2) {
      const auto lo = static_cast<uint8_t>(bytes[i]);
      const auto hi = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : uint8_t{0};
      params.push_back(static_cast<uint16_t>(lo | hi << 8));
    }
  }

  // The size is in words and includes the record's own three words, two for the size and one for
  // the function: a move with two parameters has size 5. The largest size goes into the header, so
  // records must be added through this method.
  void Record(uint16_t function, const std::vector<uint16_t>& params) {
    const uint32_t words = 3 + static_cast<uint32_t>(params.size());
    PutDword(records_, words);
    PutWord(records_, function);
    for (const uint16_t w : params) PutWord(records_, w);
    max_record_ = std::max(max_record_, words);
  }

  // Unlike the parameters of other records, points are stored x first. Three points make a record
  // of 3 + 1 + 6 = 10 words. Points beyond 32767 are dropped so that the count fits a signed word.
  void PointsRecord(uint16_t function, const std::vector<QPointF>& points) {
    std::vector<uint16_t> params;
    const size_t count = std::min<size_t>(points.size(), 0x7FFF);
    params.reserve(1 + 2 * count);
    params.push_back(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
      params.push_back(Word(Coordinate(points[i].x())));
      params.push_back(Word(Coordinate(points[i].y())));
    }
    Record(function, params);
  }

  // Rectangles and ellipses keep their own record when the transform keeps their sides upright.
  void Box(uint16_t function, const QRectF& r) {
    // Types above TxScale rotate, shear or project. The rectangle and ellipse records hold just an
    // upright box, so in these cases the outline is drawn as a path whose points are mapped one by
    // one.
    if (transform_.type() > QTransform::TxScale) {
      QPainterPath path;
      if (function == mfEllipse) {
        path.addEllipse(r);
      } else {
        path.addRect(r);
      }
      drawPath(path);
      return;
    }
    SelectPen();
    SelectBrush();
    const QRectF box = transform_.mapRect(r);
    Record(function, {Word(Coordinate(box.bottom())), Word(Coordinate(box.right())),
                      Word(Coordinate(box.top())), Word(Coordinate(box.left()))});
  }

  // One factor for pen widths and font heights, which have a single size in the records: the
  // geometric mean of the two scales. Scaling by 2 across and 8 down gives 4.
  double Scale() const { return std::sqrt(std::abs(transform_.determinant())); }

  // The lowest free slot of the object table, as the reader assigns them.
  int NewSlot() {
    auto free = std::find(slots_.begin(), slots_.end(), false);
    // Taken before push_back, which may move the storage and leave `free` dangling.
    int slot = static_cast<int>(free - slots_.begin());
    if (free == slots_.end()) {
      slots_.push_back(true);
    } else {
      *free = true;
    }
    // The header needs the largest number of objects alive at one time, not the number ever made.
    // Replace makes the new object before it deletes the old, so one pen, one brush and one font
    // can bring this to four.
    max_objects_ = std::max(max_objects_, static_cast<int>(std::count(slots_.begin(), slots_.end(), true)));
    return slot;
  }

  // Makes the object of a record, selects it and deletes the one it replaces.
  void Replace(int& slot, uint16_t function, const std::vector<uint16_t>& params) {
    Record(function, params);
    const int made = NewSlot();
    Record(mfSelectObject, {static_cast<uint16_t>(made)});
    if (slot >= 0) {
      Record(mfDeleteObject, {static_cast<uint16_t>(slot)});
      slots_[static_cast<size_t>(slot)] = false;
    }
    slot = made;
  }

  void SelectPen() {
    TObjectKey key;
    key.Style = GdiPenStyle(pen_.style());
    // A cosmetic pen keeps its width under any transform. The key holds the width after scaling,
    // so a changed transform makes a new pen only if the rounded width differs.
    key.Width = pen_.isCosmetic() ? static_cast<int>(std::lround(pen_.widthF()))
                                  : static_cast<int>(std::lround(pen_.widthF() * Scale()));
    key.Colour = ColourRef(pen_.color());
    if (pen_slot_ >= 0 && key == pen_key_) return;
    // The width is stored as a point whose y part is not used, hence the 0 after it.
    Replace(pen_slot_, mfCreatePenIndirect,
            {key.Style, static_cast<uint16_t>(std::clamp(key.Width, 0, 32767)), 0,
             static_cast<uint16_t>(key.Colour & 0xFFFF), static_cast<uint16_t>(key.Colour >> 16)});
    pen_key_ = key;
  }

  void SelectBrush() {
    TObjectKey key;
    // Patterns and gradients are recorded as a solid brush of the brush's colour.
    key.Style = brush_.style() == Qt::NoBrush ? kBrushNull : kBrushSolid;
    key.Colour = ColourRef(brush_.color());
    if (brush_slot_ >= 0 && key == brush_key_) return;
    Replace(
        brush_slot_, mfCreateBrushIndirect,
        {key.Style, static_cast<uint16_t>(key.Colour & 0xFFFF), static_cast<uint16_t>(key.Colour >> 16), 0});
    brush_key_ = key;
  }

  void SelectFont(const QFont& font) {
    TObjectKey key;
    key.Face = AnsiBytes(font.family()).substr(0, kFaceBytes - 1);
    // pixelSize is -1 for a font set in points, and the size is then converted with the device's
    // resolution: 12 points at 300 units per inch are 50 units, recorded as height -50.
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * units_per_inch_ / 72.0;
    key.Height = static_cast<int>(std::lround(pixels * Scale()));
    key.Weight = font.weight();
    key.Italic = font.italic();
    if (font_slot_ >= 0 && key == font_key_) return;
    // A negative height is the characters' height, without the room above them: Qt's pixel size.
    std::vector<uint16_t> params = {Word(static_cast<int16_t>(-std::clamp(key.Height, 1, 32767))),
                                    0,
                                    0,
                                    0,
                                    static_cast<uint16_t>(key.Weight),
                                    static_cast<uint16_t>((key.Italic ? 1 : 0) | 0 << 8),
                                    static_cast<uint16_t>(0 | kAnsiCharset << 8),
                                    static_cast<uint16_t>(0 | 0 << 8),
                                    static_cast<uint16_t>(kProofQuality | kVariableSwiss << 8)};
    // The face needs a terminating zero and must fill whole words. An odd length gets one zero and
    // an even length two, so 31 bytes, the longest face kept, end at exactly 32.
    AppendBytes(params, key.Face + std::string(key.Face.size() % 2 == 0 ? 2 : 1, '\0'));
    Replace(font_slot_, mfCreateFontIndirect, params);
    font_key_ = key;
  }

  std::string records_;
  std::string bits_;
  std::vector<bool> slots_;
  int pen_slot_ = -1, brush_slot_ = -1, font_slot_ = -1;
  TObjectKey pen_key_, brush_key_, font_key_;
  QPen pen_;
  QBrush brush_;
  QFont font_;
  QTransform transform_;
  uint32_t text_colour_ = 0;
  uint16_t background_mode_ = kTransparent;
  uint16_t fill_mode_ = kAlternate;
  int max_objects_ = 0;
  uint32_t max_record_ = 0;
  int units_per_inch_ = 72;
};

TMetafileDevice::TMetafileDevice(int width, int height, int unitsPerInch)
    : width_(width),
      height_(height),
      units_per_inch_(unitsPerInch),
      engine_(std::make_unique<TMetafileEngine>()) {}

// Defined here, where TMetafileEngine is a complete type; the unique_ptr could not delete it from
// the header.
TMetafileDevice::~TMetafileDevice() = default;

QPaintEngine* TMetafileDevice::paintEngine() const { return engine_.get(); }

const std::string& TMetafileDevice::Bits() const { return engine_->Bits(); }

int TMetafileDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return width_;
    case PdmHeight:
      return height_;
    case PdmWidthMM:
      return static_cast<int>(std::lround(width_ * 25.4 / units_per_inch_));
    case PdmHeightMM:
      return static_cast<int>(std::lround(height_ * 25.4 / units_per_inch_));
    case PdmNumColors:
      return 0xFFFFFF;
    case PdmDepth:
      return 24;
    // Logical and physical resolution agree, so point sizes that QPainter measures and those
    // SelectFont converts come to the same units.
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return units_per_inch_;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}

// The checksum is the XOR of the ten words and goes in the last two bytes. The two key words alone
// give 0x5711; a picture of 1000 by 500 at 1440 units per inch gives 0x50AD.
std::array<uint8_t, kPlaceableHeaderSize> PlaceableHeader(int width, int height, int unitsPerInch) {
  const uint16_t words[10] = {0xCDD7,
                              0x9AC6,
                              0,  // handle
                              0,
                              0,
                              static_cast<uint16_t>(width),
                              static_cast<uint16_t>(height),
                              static_cast<uint16_t>(unitsPerInch),
                              0,  // reserved, two words
                              0};
  std::array<uint8_t, kPlaceableHeaderSize> header{};
  uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) {
    header[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(words[i] & 0xFF);
    header[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(words[i] >> 8);
    checksum ^= words[i];
  }
  header[20] = static_cast<uint8_t>(checksum & 0xFF);
  header[21] = static_cast<uint8_t>(checksum >> 8);
  return header;
}

// `metafile` is the finished Bits of a device, with its own header; the placeable header goes in
// front of that one and does not replace it. The Puts are not checked one by one, so Commit's
// result decides. Returning before Commit leaves the target file alone.
bool PrintPlaceableMetafile(const std::string& fileName, std::string_view metafile, int width, int height,
                            int unitsPerInch) {
  const std::array<uint8_t, kPlaceableHeaderSize> header = PlaceableHeader(width, height, unitsPerInch);
  TSafeFile file(fileName);
  if (file.Open() != 0) return false;
  file.Sink().Put(std::string_view(reinterpret_cast<const char*>(header.data()), header.size()));
  file.Sink().Put(metafile);
  return file.Commit() == 0;
}
