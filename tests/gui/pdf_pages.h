// The number of pages of a PDF file as poppler's pdfinfo counts them: an independent reader of
// what the program printed. -1 when pdfinfo is missing or cannot read the file.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

inline bool HavePdfInfo() { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }

inline int PdfPages(const QString& fileName) {
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {fileName});
  if (!pdfinfo.waitForFinished() || pdfinfo.exitCode() != 0) return -1;
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(QString::fromLocal8Bit(pdfinfo.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}
