// Windows metafiles: a paint device that records what a QPainter draws as the records of a
// standard (16-bit) metafile, and the placeable metafile file that carries one with its size.
//
// No library writes this format, so the records are our own, and only those the drawings use:
// window origin and extent, pens, brushes and fonts (face name and height) made, selected and
// deleted, text colour and alignment, background mode, polygon fill mode, lines, polylines,
// polygons, rectangles, ellipses and text. The device's units are the metafile's logical units:
// a page recorded on it is `width` by `height` units at `unitsPerInch`. Text is stored in the
// Windows ANSI code page, so characters beyond Latin-1 become "?"; images are not recorded.
#pragma once

#include <QPaintDevice>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TMetafileEngine;

// Record function numbers.
enum : uint16_t {
  mfSetBkMode = 0x0102,
  mfSetPolyFillMode = 0x0106,
  mfSetTextAlign = 0x012E,
  mfSelectObject = 0x012D,
  mfDeleteObject = 0x01F0,
  mfSetTextColor = 0x0209,
  mfSetWindowOrg = 0x020B,
  mfSetWindowExt = 0x020C,
  mfLineTo = 0x0213,
  mfMoveTo = 0x0214,
  mfCreatePenIndirect = 0x02FA,
  mfCreateFontIndirect = 0x02FB,
  mfCreateBrushIndirect = 0x02FC,
  mfPolygon = 0x0324,
  mfPolyline = 0x0325,
  mfEllipse = 0x0418,
  mfRectangle = 0x041B,
  mfTextOut = 0x0521,
  mfEof = 0x0000,
};

class TMetafileDevice : public QPaintDevice {
 public:
  TMetafileDevice(int width, int height, int unitsPerInch);
  ~TMetafileDevice() override;
  TMetafileDevice(const TMetafileDevice&) = delete;
  TMetafileDevice& operator=(const TMetafileDevice&) = delete;

  QPaintEngine* paintEngine() const override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int UnitsPerInch() const { return units_per_inch_; }
  // The metafile: its 18-byte header, the records and the end record; complete once a painter
  // on the device has ended (empty before).
  const std::string& Bits() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  int width_;
  int height_;
  int units_per_inch_;
  std::unique_ptr<TMetafileEngine> engine_;
};

inline constexpr int kPlaceableHeaderSize = 22;

// The placeable header: key D7 CD C6 9A, handle 0, bounding box 0, 0, width, height, units per
// inch, reserved 0, and the XOR of the ten words before the checksum.
std::array<uint8_t, kPlaceableHeaderSize> PlaceableHeader(int width, int height, int unitsPerInch);

// Writes the placeable header and then `metafile` to `fileName` through a temporary file; false
// (the previous file left as it was) when not every byte was written.
[[nodiscard]] bool PrintPlaceableMetafile(const std::string& fileName, std::string_view metafile, int width,
                                          int height, int unitsPerInch);
