// Pictures of dialogs for people to look at: with TREVISK_SHOTS naming a folder, a test saves the
// dialog it builds there as NAME.png. Nothing is asserted on them.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveShot(QWidget& widget) {
  const QString folder = qEnvironmentVariable("TREVISK_SHOTS");
  if (folder.isEmpty()) return;
  const bool shown = widget.isVisible();
  widget.show();
  widget.adjustSize();
  widget.grab().save(QDir(folder).filePath(widget.objectName() + QStringLiteral(".png")));
  // The test goes on as it would without the picture.
  if (!shown) widget.hide();
}
