// The program's settings file TVW.INI, section [TREVISK], in the user's configuration folder.
#pragma once

#include <QString>

struct TSettings {
  QString Version;  // shown beside "Version" in the About dialog; at most 60 characters
  QString Editor;   // the external text editor; empty: the internal editor for every file
};

// $XDG_CONFIG_HOME/trevisk/TVW.INI, or ~/.config/trevisk/TVW.INI without the variable.
QString SettingsPath();
// Reads the section [TREVISK] of the file at `path` as a private profile file does: section and
// key names without regard to case, the value after "=" without surrounding blanks, cut to its
// length; a missing file or key gives the default.
TSettings ReadSettings(const QString& path);
inline TSettings ReadSettings() { return ReadSettings(SettingsPath()); }
