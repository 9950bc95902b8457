#include "draw/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/labels.h"
#include "core/leaf_set.h"

namespace {

constexpr int kPrinterFaceCount = 21;

}  // namespace

// The family the general font resolves to ("DejaVu Sans"), not its alias ("Sans Serif"), so that
// a metafile names a face its reader can find.
QString SansSerifFace() { return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family(); }

QStringList PrinterFaces() { return QFontDatabase::families().mid(0, kPrinterFaceCount); }

QFont LabelFont(const QString& face, int height, bool bold, bool italic) {
  QFont font(face.isEmpty() ? SansSerifFace() : face);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, height));
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  return font;
}

TFontMeasures MeasureFont(const QFontMetrics& metrics, int height) {
  TFontMeasures font;
  font.Ascent = metrics.ascent();
  // The em square is the font's height; what the ascent and descent have beyond it is the room
  // for accents above the capitals.
  font.InternalLeading = std::max(0, metrics.ascent() + metrics.descent() - std::max(1, height));
  font.CharWidth = metrics.averageCharWidth();
  font.Height = metrics.height();
  return font;
}

int MaxLabelWidth(const QFontMetrics& metrics, const TLabelTable& labels, const TLeafSet* leaves) {
  int widest = 0;
  for (int i = 1; i <= labels.LabelCount; ++i) {
    if (leaves != nullptr && !leaves->Contains(i)) continue;
    widest = std::max(
        widest, TextWidth(metrics, QStringLiteral("X") + QString::fromStdString(labels.DisplayText(i))));
  }
  return widest;
}

int TextWidth(const QFontMetrics& metrics, const QString& text) { return metrics.horizontalAdvance(text); }

void DrawTextAt(QPainter& painter, const QFontMetrics& metrics, const QString& text, int x, int y,
                TTextPlace place) {
  int left = x;
  int baseline = y;
  switch (place) {
    case TTextPlace::TopLeft:
      baseline = y + metrics.ascent();
      break;
    case TTextPlace::TopRight:
      left = x - TextWidth(metrics, text);
      baseline = y + metrics.ascent();
      break;
    case TTextPlace::TopCentre:
      left = x - TextWidth(metrics, text) / 2;
      baseline = y + metrics.ascent();
      break;
    case TTextPlace::BottomRight:
      left = x - TextWidth(metrics, text);
      baseline = y - metrics.descent();
      break;
    case TTextPlace::BottomCentre:
      left = x - TextWidth(metrics, text) / 2;
      baseline = y - metrics.descent();
      break;
    case TTextPlace::Baseline:
      break;
  }
  painter.drawText(left, baseline, text);
}
