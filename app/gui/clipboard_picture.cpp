/*
 * Draws a page through a caller's paint function into a metafile, an SVG picture and a PNG image,
 * and offers all three as one set of clipboard data. The metafile path is shared: MetafileRecords
 * makes the bare records, to which a header is added either in memory or when writing to a file. A
 * failed drawing is passed up as an empty value, nullptr or false, so no partial picture is handed
 * on.
 */
#include "app/gui/clipboard_picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <cmath>
#include <optional>

#include "draw/metafile.h"

namespace {

constexpr double kMmPerInch = 25.4;

// The page's metafile records, without the placeable header; nothing when the drawing failed.
std::optional<std::string> MetafileRecords(const TPageGeometry& page, const TPagePainter& paint) {
  TMetafileDevice metafile(page.ResolutionX, page.ResolutionY, InchUnits(page));
  QPainter painter(&metafile);
  const bool drawn = paint(painter, page);
  // Ending the painter finishes the recording; the records are read from the device only after
  // that.
  painter.end();
  if (!drawn) return std::nullopt;
  return std::string(metafile.Bits());
}

}  // namespace

std::string PlaceableMetafileOf(const TPageGeometry& page, const TPagePainter& paint) {
  const std::optional<std::string> records = MetafileRecords(page, paint);
  if (!records) return {};
  const auto header = PlaceableHeader(page.ResolutionX, page.ResolutionY, InchUnits(page));
  return std::string(header.begin(), header.end()) + *records;
}

bool WritePlaceableMetafile(const QString& fileName, const TPageGeometry& page, const TPagePainter& paint) {
  const std::optional<std::string> records = MetafileRecords(page, paint);
  // The && stops here when the drawing failed, so the file is not written at all.
  return records && PrintPlaceableMetafile(fileName.toStdString(), *records, page.ResolutionX,
                                           page.ResolutionY, InchUnits(page));
}

TPageGeometry ScaledGeometry(const TPageGeometry& page, int dotsPerInch) {
  // Millimetres become dots, rounded to the nearest: 200 mm at 150 dpi is 200 / 25.4 * 150 =
  // 1181.1, hence 1181.
  const auto units = [&](double mm) { return static_cast<int>(std::lround(mm / kMmPerInch * dotsPerInch)); };
  return MakePageGeometry(page.PaperWidthMm, page.PaperHeightMm, page.Orientation,
                          units(page.PrintableWidthMm), units(page.PrintableHeightMm), page.PrintableWidthMm,
                          page.PrintableHeightMm);
}

std::unique_ptr<QMimeData> PictureData(const TPageGeometry& page, const TPagePainter& metafilePaint,
                                       const TPagePainter& paint, const QString& title) {
  const std::string metafile = PlaceableMetafileOf(page, metafilePaint);
  if (metafile.empty()) return nullptr;

  QByteArray svg;
  {
    QBuffer device(&svg);
    device.open(QIODevice::WriteOnly);
    // The page's own resolution worked back from its width: 4800 dots over 203.2 mm, which is 8
    // inches, give 600. The printable width must not be 0.
    const int dotsPerInch =
        static_cast<int>(std::lround(page.ResolutionX / (page.PrintableWidthMm / kMmPerInch)));
    if (!DrawSvg(device, page, dotsPerInch, paint, title)) return nullptr;
  }

  const TPageGeometry small = ScaledGeometry(page, kImageDotsPerInch);
  QImage image(small.ResolutionX, small.ResolutionY, QImage::Format_RGB32);
  // A new QImage is uninitialised and this format has no transparency, so the paper has to be
  // painted white first.
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // The painter gets the reduced geometry, not the page, so that the drawing fits the smaller
    // image. The enclosing block ends the painter before the image is saved.
    if (!paint(painter, small)) return nullptr;
  }

  auto data = std::make_unique<QMimeData>();
  // The length is passed explicitly because metafile data can contain zero bytes.
  data->setData(QString::fromLatin1(kWmfMimeType),
                QByteArray(metafile.data(), static_cast<qsizetype>(metafile.size())));
  data->setData(QString::fromLatin1(kSvgMimeType), svg);
  QByteArray png;
  QBuffer pngDevice(&png);
  pngDevice.open(QIODevice::WriteOnly);
  image.save(&pngDevice, "PNG");
  data->setData(QString::fromLatin1(kPngMimeType), png);
  return data;
}

void PutOnClipboard(std::unique_ptr<QMimeData> data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Cleared even when data is null, so a failed drawing leaves the clipboard empty instead of
  // holding an older picture.
  clipboard->clear();
  // setMimeData takes ownership, hence the release.
  if (data != nullptr) clipboard->setMimeData(data.release());
}
