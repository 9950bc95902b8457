// Pictures of printed pages for the clipboard and for metafile files: the page recorded as a
// placeable Windows metafile, as SVG and as a PNG image, and a histogram's class counts as text.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "draw/picture_file.h"

class QMimeData;

inline constexpr char kWmfMimeType[] = "image/x-wmf";
inline constexpr char kSvgMimeType[] = "image/svg+xml";
inline constexpr char kPngMimeType[] = "image/png";

// The page as a placeable metafile (header and records) of the page's resolution; empty when the
// drawing failed.
std::string PlaceableMetafileOf(const TPageGeometry& page, const TPagePainter& paint);
// The same written to `fileName`; false when the drawing or the writing failed.
bool WritePlaceableMetafile(const QString& fileName, const TPageGeometry& page, const TPagePainter& paint);

// The page at a lower resolution (for images): the same paper and printable area at `dotsPerInch`.
TPageGeometry ScaledGeometry(const TPageGeometry& page, int dotsPerInch);

// The picture of a page in the three formats: `metafilePaint` draws the metafile, `paint` the SVG
// picture and the PNG image (at 150 dpi). Nullptr when a drawing failed.
std::unique_ptr<QMimeData> PictureData(const TPageGeometry& page, const TPagePainter& metafilePaint,
                                       const TPagePainter& paint, const QString& title);
// Empties the clipboard and gives it `data`.
void PutOnClipboard(std::unique_ptr<QMimeData> data);
