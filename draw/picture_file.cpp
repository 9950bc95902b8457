/*
 * Turns a page drawn by a caller's paint function into a picture file. WritePicture works out the
 * page's size in dots, then passes it with the paint function to the writer of the chosen format.
 * SVG, PDF and PNG output goes through WriteThrough, which opens a temporary file, lets a function
 * fill it and commits only when that function succeeded. A metafile is recorded first and then
 * written by PrintPlaceableMetafile. Each paint function reports failure by returning false, which
 * becomes kPictureNotDrawn.
 */
#include "draw/picture_file.h"

#include <QIODevice>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "draw/metafile.h"
#include "output/error_info.h"
#include "output/safe_file.h"

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;

// A write-only device over the safe file's sink, so that a picture streams to its temporary file
// instead of being held whole in memory. A failed write is remembered by the sink.
class TSinkDevice : public QIODevice {
 public:
  // Holds the sink by reference, so the TSafeFile that owns it must outlive the device.
  explicit TSinkDevice(TTextSink& sink) : sink_(sink) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // The full size is reported whatever became of the bytes, so Qt sees no error here and draws on
  // to the end; WriteThrough then returns what Commit says.
  qint64 writeData(const char* data, qint64 size) override {
    sink_.Put(std::string_view(data, static_cast<size_t>(size)));
    return size;
  }

 private:
  TTextSink& sink_;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The file through a temporary file: `write` draws into the device over it and says whether the
// drawing succeeded.
int WriteThrough(const std::string& fileName, const std::function<bool(QIODevice&)>& write) {
  TSafeFile file(fileName);
  if (const int code = file.Open(); code != kErrNone) return code;
  bool drawn = false;
  {
    // The inner block closes and destroys the device before Commit, so nothing can reach the sink
    // after that.
    TSinkDevice device(file.Sink());
    drawn = write(device);
    device.close();
  }
  // Returning before Commit keeps a half-drawn picture from replacing the old file.
  if (!drawn) return kPictureNotDrawn;
  return file.Commit();
}

void SetUpPdf(QPdfWriter& writer, const QPageSize& pageSize, const QString& title) {
  writer.setResolution(kPrinterDotsPerInch);
  writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("TREVISK"));
}

int WriteMetafile(const std::string& fileName, const TPageGeometry& page, const TPagePainter& paint) {
  TMetafileDevice metafile(page.ResolutionX, page.ResolutionY, InchUnits(page));
  QPainter painter(&metafile);
  const bool drawn = paint(painter, page);
  // Recording must end before Bits() is read below.
  painter.end();
  if (!drawn) return kPictureNotDrawn;
  if (!PrintPlaceableMetafile(fileName, metafile.Bits(), page.ResolutionX, page.ResolutionY, InchUnits(page)))
    return kErrDiskWrite;
  return kPictureWritten;
}

int WriteSvg(const std::string& fileName, const TPageGeometry& page, const TPagePainter& paint,
             const QString& title) {
  return WriteThrough(
      fileName, [&](QIODevice& device) { return DrawSvg(device, page, kPrinterDotsPerInch, paint, title); });
}

int WritePng(const std::string& fileName, const TPageGeometry& page, const TPagePainter& paint) {
  QImage image(page.ResolutionX, page.ResolutionY, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the background must be filled before anything is drawn.
  image.fill(Qt::white);
  // The resolution is stored per metre: 150 / 0.0254 = 5905.5, rounded to 5906.
  const int dotsPerMetre = static_cast<int>(std::lround(kImageDotsPerInch * kInchesPerMetre));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  QPainter painter(&image);
  const bool drawn = paint(painter, page);
  painter.end();
  // The image is complete before any file is opened, so a failed drawing creates not even a
  // temporary one.
  if (!drawn) return kPictureNotDrawn;
  return WriteThrough(fileName, [&](QIODevice& device) { return image.save(&device, "PNG"); });
}

}  // namespace

std::optional<TPictureFormat> PictureFormatOf(std::string_view fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of('/');
  // A dot before the last slash belongs to a directory: "v1.2/tree" has no format, while
  // "v1.2/tree.PNG" gives Png.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string extension = Lower(fileName.substr(dot + 1));
  if (extension == "wmf") return TPictureFormat::Wmf;
  if (extension == "svg") return TPictureFormat::Svg;
  if (extension == "pdf") return TPictureFormat::Pdf;
  if (extension == "png") return TPictureFormat::Png;
  return std::nullopt;
}

TPageGeometry PageGeometryOf(const QPageSize& size, QPageLayout::Orientation orientation, int dotsPerInch) {
  const QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0));
  const QRect pixels = layout.fullRectPixels(dotsPerInch);
  const QRectF mm = layout.fullRect(QPageLayout::Millimeter);
  // The millimetre size is passed twice because, without margins, the full page and its printable
  // area are the same.
  return MakePageGeometry(mm.width(), mm.height(),
                          orientation == QPageLayout::Landscape ? poLandscape : poPortrait, pixels.width(),
                          pixels.height(), mm.width(), mm.height());
}

QPageSize DefaultPageSize() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

TPageGeometry DefaultPageGeometry(int dotsPerInch) {
  return PageGeometryOf(DefaultPageSize(), QPageLayout::Portrait, dotsPerInch);
}

int WritePicture(const std::string& fileName, TPictureFormat format, const QPageSize& pageSize,
                 const TPagePainter& paint, const QString& title) {
  const TPageGeometry printer = PageGeometryOf(pageSize, QPageLayout::Portrait, kPrinterDotsPerInch);
  switch (format) {
    case TPictureFormat::Wmf:
      return WriteMetafile(fileName, printer, paint);
    case TPictureFormat::Svg:
      return WriteSvg(fileName, printer, paint, title);
    case TPictureFormat::Pdf:
      // A single page needs no number, so the lambda drops it to fit a page painter into WritePdf.
      return WritePdf(
          fileName, pageSize, 1,
          [&](QPainter& painter, const TPageGeometry& page, int) { return paint(painter, page); }, title);
    case TPictureFormat::Png:
      // The geometry is computed anew at the image resolution, so the page is laid out for 150 dpi
      // instead of being scaled down from 600.
      return WritePng(fileName, PageGeometryOf(pageSize, QPageLayout::Portrait, kImageDotsPerInch), paint);
  }
  return kPictureNotDrawn;
}

int WritePdf(const std::string& fileName, const QPageSize& pageSize, int pages, const TDocumentPainter& paint,
             const QString& title) {
  const TPageGeometry page = PageGeometryOf(pageSize, QPageLayout::Portrait, kPrinterDotsPerInch);
  return WriteThrough(fileName, [&](QIODevice& device) {
    QPdfWriter writer(&device);
    // Must come before the painter begins, because the first page starts with the painter and
    // takes the layout set by then.
    SetUpPdf(writer, pageSize, title);
    QPainter painter(&writer);
    bool drawn = true;
    for (int number = 1; number <= pages && drawn; ++number) {
      // The painter opens page 1 itself, so three pages need two calls. A failed page ends the
      // loop.
      if (number > 1) writer.newPage();
      drawn = paint(painter, page, number);
    }
    painter.end();
    return drawn;
  });
}

bool DrawSvg(QIODevice& device, const TPageGeometry& page, int dotsPerInch, const TPagePainter& paint,
             const QString& title) {
  QSvgGenerator svg;
  svg.setOutputDevice(&device);
  svg.setResolution(dotsPerInch);
  // Size and view box are equal, so one drawing unit is one dot: at 600 dpi, 300 units make half
  // an inch.
  svg.setSize(QSize(page.ResolutionX, page.ResolutionY));
  svg.setViewBox(QRect(0, 0, page.ResolutionX, page.ResolutionY));
  svg.setTitle(title);
  QPainter painter(&svg);
  const bool drawn = paint(painter, page);
  // Ending the painter completes the document, so it must happen while the caller's device is
  // still open.
  painter.end();
  return drawn;
}
