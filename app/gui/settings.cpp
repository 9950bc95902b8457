/*
 * Locates the settings file and reads the two known values from it in a single pass. The loop
 * remembers whether the last section header was the wanted one and skips other lines; when a key
 * occurs twice, the later value wins.
 */
#include "app/gui/settings.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

constexpr int kVersionLength = 60;
constexpr int kEditorLength = 79;

}  // namespace

QString SettingsPath() {
  // A variable that is set but empty counts as not set.
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
  return folder + QStringLiteral("/trevisk/TVW.INI");
}

TSettings ReadSettings(const QString& path) {
  TSettings settings;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return settings;
  QTextStream in(&file);
  bool inSection = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      // A header without "]" gives close = -1 and ends the section, so the keys below it are
      // skipped.
      inSection =
          close > 0 &&
          line.mid(1, close - 1).trimmed().compare(QLatin1String("TREVISK"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Drops lines without "=" and lines that begin with it, which have no key.
    if (!inSection || equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) {
      settings.Version = value.left(kVersionLength);
    } else if (key.compare(QLatin1String("Editor"), Qt::CaseInsensitive) == 0) {
      settings.Editor = value.left(kEditorLength);
    }
  }
  return settings;
}
