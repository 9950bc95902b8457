// Test helper: the records of a standard metafile read back, and what a drawing recorded in one
// amounts to (lines, texts, polygons, rectangles, ellipses), so that drawings are checked as
// numbers. Written from the format's description, independently of the writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/metafile.h"

namespace draw_test {

// Params is what follows the three-word prefix of size and function, in stored order, so
// coordinates come y before x. The values are signed because coordinates may be negative.
struct TRecord {
  uint16_t Function = 0;
  std::vector<int16_t> Params;
};

struct TMetafileHeader {
  uint16_t Type = 0;
  uint16_t HeaderWords = 0;
  uint16_t Version = 0;
  // Counted in 16-bit words like the record sizes, so it is half the number of bytes.
  uint32_t SizeWords = 0;
  uint16_t Objects = 0;
  uint32_t MaxRecordWords = 0;
};

struct TLine {
  int X1, Y1, X2, Y2;
  bool operator==(const TLine&) const = default;
};

struct TText {
  int X, Y;
  std::string Text;  // the stored bytes
};

struct TShape {
  uint16_t Function = 0;
  std::vector<int> Points;   // polygons: x, y, ...; rectangles and ellipses: left, top, right, bottom
  uint32_t BrushColour = 0;  // 0x00BBGGRR of the brush selected when drawn
  bool NullBrush = false;
};

struct TDrawing {
  TMetafileHeader Header;
  std::vector<TRecord> Records;
  std::vector<TLine> Lines;  // MoveTo + LineTo
  std::vector<std::vector<int>> Polylines;
  std::vector<TText> Texts;
  std::vector<TShape> Shapes;  // polygons, rectangles, ellipses
  int MostObjects = 0;         // the largest number of objects alive at once
  std::string Problem;         // empty when the records are well formed
};

// Low byte first: 5E 13 gives 0x135E, which is 4958. The casts to uint8_t keep a byte of 0x80 or
// more from extending its sign into the high half. The caller makes sure that both bytes exist.
inline uint16_t Word(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

inline uint32_t Dword(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Word(bytes, at)) | static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

// Reads the metafile (without a placeable header).
inline TDrawing ReadMetafile(std::string_view bits) {
  TDrawing d;
  // The header takes nine words, and Word and Dword check no bounds themselves.
  if (bits.size() < 18) {
    d.Problem = "no header";
    return d;
  }
  d.Header = {Word(bits, 0), Word(bits, 2), Word(bits, 4), Dword(bits, 6), Word(bits, 10), Dword(bits, 12)};
  // A wrong total is noted but does not stop the reading, so the records can still be looked at.
  if (d.Header.SizeWords * 2 != bits.size()) d.Problem = "size in the header is not the file's";
  std::vector<int> objects;  // by slot: 0 free, 1 pen, 2 brush, 3 font
  std::vector<uint32_t> brushColour;
  std::vector<bool> brushNull;
  uint32_t selectedBrush = 0;
  // A shape drawn before any brush is selected is reported as having none.
  bool selectedNull = true;
  int x = 0, y = 0;
  size_t at = 18;
  bool ended = false;
  while (at + 6 <= bits.size() && !ended) {
    TRecord r;
    const uint32_t words = Dword(bits, at);
    r.Function = Word(bits, at + 4);
    // The size counts its own two words and the function word, so 3 is the least. A size of 0
    // would leave the position where it is and the loop would never end.
    if (words < 3 || at + words * 2 > bits.size()) {
      d.Problem = "record runs past the end";
      return d;
    }
    if (words > d.Header.MaxRecordWords) d.Problem = "record larger than the header's largest";
    for (uint32_t i = 3; i < words; ++i) r.Params.push_back(static_cast<int16_t>(Word(bits, at + 2 * i)));
    at += words * 2;
    const std::vector<int16_t>& p = r.Params;
    // A create record does not carry its object's number: the object takes the lowest free slot.
    // With a pen in 0 and a brush in 1, deleting 0 gives the next object slot 0 again. The three
    // vectors grow together, so a slot is valid in each of them.
    auto create = [&](int kind) {
      size_t slot = 0;
      while (slot < objects.size() && objects[slot] != 0) ++slot;
      if (slot == objects.size()) {
        objects.push_back(0);
        brushColour.push_back(0);
        brushNull.push_back(false);
      }
      objects[slot] = kind;
      int alive = 0;
      for (int o : objects) alive += o != 0 ? 1 : 0;
      d.MostObjects = std::max(d.MostObjects, alive);
      return slot;
    };
    switch (r.Function) {
      case mfEof:
        ended = true;
        break;
      case mfCreatePenIndirect:
        create(1);
        break;
      case mfCreateFontIndirect:
        create(3);
        break;
      case mfCreateBrushIndirect: {
        const size_t slot = create(2);
        // The colour comes as two words, low one first: 0xC0C0C0 is 0xC0C0 and 0x00C0. Without the
        // cast to uint16_t the negative low word would fill the upper half with ones.
        brushColour[slot] = static_cast<uint16_t>(p[1]) | static_cast<uint32_t>(static_cast<uint16_t>(p[2]))
                                                              << 16;
        brushNull[slot] = p[0] == 1;
        break;
      }
      case mfSelectObject:
      case mfDeleteObject: {
        const auto slot = static_cast<size_t>(static_cast<uint16_t>(p[0]));
        if (slot >= objects.size() || objects[slot] == 0) {
          d.Problem = "object " + std::to_string(slot) + " is not there";
          break;
        }
        if (r.Function == mfDeleteObject) {
          objects[slot] = 0;
        } else if (objects[slot] == 2) {
          // The colour is copied on selection, so deleting the brush or reusing its slot later
          // does not change what is recorded for shapes.
          selectedBrush = brushColour[slot];
          selectedNull = brushNull[slot];
        }
        break;
      }
      case mfMoveTo:
        y = p[0];
        x = p[1];
        break;
      case mfLineTo:
        // A line starts at the current position and leaves it at its end, so successive LineTo
        // records form a chain.
        d.Lines.push_back({x, y, p[1], p[0]});
        y = p[0];
        x = p[1];
        break;
      case mfPolyline: {
        // p[0] counts points, not values: 3 points are the six values from p[1] on.
        std::vector<int> points(p.begin() + 1, p.begin() + 1 + 2 * p[0]);
        d.Polylines.push_back(points);
        break;
      }
      case mfPolygon:
        d.Shapes.push_back({r.Function, std::vector<int>(p.begin() + 1, p.begin() + 1 + 2 * p[0]),
                            selectedBrush, selectedNull});
        break;
      case mfRectangle:
      case mfEllipse:
        // Stored as bottom, right, top, left; read backwards this becomes left, top, right,
        // bottom.
        d.Shapes.push_back({r.Function, {p[3], p[2], p[1], p[0]}, selectedBrush, selectedNull});
        break;
      case mfTextOut: {
        const int count = p[0];
        std::string text;
        for (int i = 0; i < count; ++i) {
          // Two characters share a word, the first in the low byte.
          const auto w = static_cast<uint16_t>(p[static_cast<size_t>(1 + i / 2)]);
          text.push_back(static_cast<char>(i % 2 == 0 ? w & 0xFF : w >> 8));
        }
        // The string is padded to whole words and followed by y, then x. Three characters fill
        // p[1] and p[2], so y is p[3] and x is p[4].
        const size_t after = 1 + static_cast<size_t>((count + 1) / 2);
        d.Texts.push_back({p[after + 1], p[after], text});
        break;
      }
      default:
        break;
    }
    // The record is moved only after the switch, because p refers to its Params.
    d.Records.push_back(std::move(r));
  }
  if (!ended && d.Problem.empty()) d.Problem = "no end record";
  if (at != bits.size() && d.Problem.empty()) d.Problem = "bytes after the end record";
  // Only too small a count is a problem; a header that announces more objects than were alive
  // passes.
  if (d.MostObjects > d.Header.Objects && d.Problem.empty())
    d.Problem = "more objects alive than the header says";
  return d;
}

// The texts of a drawing, in order.
inline std::vector<std::string> Texts(const TDrawing& d) {
  std::vector<std::string> texts;
  for (const TText& t : d.Texts) texts.push_back(t.Text);
  return texts;
}

}  // namespace draw_test
