/*
 * Checks where the settings file is looked for and how its text becomes a version and an editor.
 * The tests write small files into temporary folders and read them back, by explicit path or
 * through XDG_CONFIG_HOME, which is process-wide and so is put back afterwards.
 */
#include "app/gui/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file is closed when it goes out of scope, so the text is written out before a test reads
  // it.
  file.write(text);
}

TEST(SettingsTest, TheFileIsInTheUsersConfigurationFolder) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/tmp/some config");
  EXPECT_EQ(SettingsPath(), "/tmp/some config/trevisk/TVW.INI");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(SettingsPath().endsWith("/.config/trevisk/TVW.INI"));
  // A null value means the variable was not set, and it is already unset here.
  if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

TEST(SettingsTest, ReadsTheTreviskSectionOnly) {
  QTemporaryDir folder;
  const QString path = folder.filePath("TVW.INI");
  WriteFile(path,
            "[Other]\nVersion=wrong\nEditor=wrong\n\n"
            "[trevisk]\r\n version = 2.0 (Linux, 2026) \r\neditor=emacs -nw, --no-splash\r\n"
            "[Later]\nEditor=wrong too\n");
  const TSettings settings = ReadSettings(path);
  EXPECT_EQ(settings.Version, "2.0 (Linux, 2026)");
  EXPECT_EQ(settings.Editor, "emacs -nw, --no-splash");
}

TEST(SettingsTest, ValuesAreCutToTheirLengthsAndMissingOnesAreEmpty) {
  QTemporaryDir folder;
  const QString path = folder.filePath("TVW.INI");
  WriteFile(path, "[TREVISK]\nVersion=" + QByteArray(70, 'v') + "\nEditor=" + QByteArray(90, 'e') + "\n");
  const TSettings cut = ReadSettings(path);
  // 70 characters are cut to 60, and the editor's 90 to 79.
  EXPECT_EQ(cut.Version, QString(60, 'v'));
  EXPECT_EQ(cut.Editor, QString(79, 'e'));

  // Opening for writing truncates, so the earlier Editor line is gone.
  WriteFile(path, "[TREVISK]\nVersion=1\n");
  EXPECT_TRUE(ReadSettings(path).Editor.isEmpty());
  const TSettings none = ReadSettings(folder.filePath("missing/TVW.INI"));
  EXPECT_TRUE(none.Version.isEmpty());
  EXPECT_TRUE(none.Editor.isEmpty());
}

TEST(SettingsTest, ReadsTheFileUnderXdgConfigHome) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath("trevisk"));
  WriteFile(folder.filePath("trevisk/TVW.INI"), "[TREVISK]\nEditor=vi\n");
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
  EXPECT_EQ(ReadSettings().Editor, "vi");
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

}  // namespace
