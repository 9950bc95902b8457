// Pictures as files: a page drawn once through a QPainter and written as a placeable metafile
// (.wmf), an SVG picture, a PDF document or a PNG image, by the file name's extension.
//
// The page is the printer's. Without a printer it is the page Qt's PDF printer gives: A4 portrait
// (Letter where the locale measures in US units) at 600 dots per inch, without margins, so that
// pictures and PDF files come out the same on every machine. A PNG image of such a page at 600
// dpi would hold 35 million pixels; it is drawn at 150 dpi instead, laid out for that resolution.
//
// Every file is written under a temporary name and renamed over the old one only when complete,
// so a failed write leaves an older picture as it was.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "draw/page_layout.h"

class QIODevice;
class QPainter;

enum class TPictureFormat { Wmf, Svg, Pdf, Png };

// The format of a file name's extension (any case), or none.
std::optional<TPictureFormat> PictureFormatOf(std::string_view fileName);

inline constexpr int kPrinterDotsPerInch = 600;
inline constexpr int kImageDotsPerInch = 150;

// The whole of a page of `size` at `dotsPerInch`, printable to its edges.
TPageGeometry PageGeometryOf(const QPageSize& size, QPageLayout::Orientation orientation, int dotsPerInch);
// The page of the PDF printer: A4, or Letter where the locale says so.
QPageSize DefaultPageSize();
TPageGeometry DefaultPageGeometry(int dotsPerInch = kPrinterDotsPerInch);

// Draws one page on a painter whose device is a page of the given geometry; false when the
// drawing failed (ErrorInfo says why).
using TPagePainter = std::function<bool(QPainter& painter, const TPageGeometry& page)>;

// What writing a picture came to.
enum : int {
  kPictureWritten = 0,
  kPictureNotDrawn = -1,  // the page painter failed; nothing was written
  // otherwise the I/O error's code (100 or 101); for a metafile, 101 means "Unable to create
  // metafile."
};

// One page drawn as SVG into `device`, the page at `dotsPerInch`; false when the drawing failed.
bool DrawSvg(QIODevice& device, const TPageGeometry& page, int dotsPerInch, const TPagePainter& paint,
             const QString& title);

// One page of `pageSize`: at 600 dpi, and for a PNG image at 150 dpi; the metafile's window and
// placeable header are the page at 600 dpi. `title` names the PDF and SVG documents.
[[nodiscard]] int WritePicture(const std::string& fileName, TPictureFormat format, const QPageSize& pageSize,
                               const TPagePainter& paint, const QString& title);

// Draws page `number` (1-based) of a document.
using TDocumentPainter = std::function<bool(QPainter& painter, const TPageGeometry& page, int number)>;

// A PDF document of `pages` pages of `pageSize` at 600 dpi.
[[nodiscard]] int WritePdf(const std::string& fileName, const QPageSize& pageSize, int pages,
                           const TDocumentPainter& paint, const QString& title);
