// Fonts and text of the drawings: the faces the program offers, the label font, its measures on
// a device, and text placed by one of its corners.
//
// Font heights are device units (QFont pixel sizes), so that a height computed for a printer page
// gives the same text on a PDF page, an SVG picture and a metafile of that page. Labels are UTF-8;
// widths are measured, never counted.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include "draw/tree_layout.h"

class QFontMetrics;
class QPainter;
class TLabelTable;
class TLeafSet;

// The system's sans-serif face: what the program's "Modern" and "Helv" fonts are.
QString SansSerifFace();
// The faces offered for printing and pictures: the first 21 of the font database's families.
QStringList PrinterFaces();

// A variable-pitch sans-serif font of `face` (the sans-serif face when empty), `height` device
// units high (at least 1), weight 400 or 700.
QFont LabelFont(const QString& face, int height, bool bold, bool italic);

// The measures of a font made `height` units high, from its metrics on the device drawn on.
TFontMeasures MeasureFont(const QFontMetrics& metrics, int height);

// The widest "X" followed by the display text of a label: over every label of the table, or over
// the labels of `leaves` only.
int MaxLabelWidth(const QFontMetrics& metrics, const TLabelTable& labels, const TLeafSet* leaves = nullptr);
// The width of a text in the font of `metrics`.
int TextWidth(const QFontMetrics& metrics, const QString& text);

// Which point of a text's box lies at the given (x, y); Baseline is the start of its baseline.
enum class TTextPlace { TopLeft, TopRight, TopCentre, BottomRight, BottomCentre, Baseline };

// Draws `text` in the painter's font and pen colour; `metrics` are the font's on the painter's
// device.
void DrawTextAt(QPainter& painter, const QFontMetrics& metrics, const QString& text, int x, int y,
                TTextPlace place);
