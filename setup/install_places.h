// Where things go on Linux: the destination typed by the user, the folder that stands for the
// Windows directory, the desktop-menu folders, and the file system ("drive") of a destination.
//
// Everything the environment decides arrives in a TEnvironment, so that tests choose it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TEnvironment {
  std::string Home;           // $HOME
  std::string XdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
  std::string XdgDataHome;    // $XDG_DATA_HOME, empty when unset
  std::string WorkingDir;     // the current folder, for relative destinations
};

TEnvironment CurrentEnvironment();

// The full path of what the user typed: a leading "~" is the home folder, a relative path is
// taken from the working folder; "." and ".." parts and a trailing "/" are removed. Empty for an
// empty text.
std::string FullDestination(const std::string& text, const TEnvironment& environment);

// $XDG_CONFIG_HOME, else ~/.config; empty when neither can be told (no HOME).
std::string ConfigHome(const TEnvironment& environment);
// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be told.
std::string DataHome(const TEnvironment& environment);
// What the installer calls the Windows directory: the program's settings folder.
std::string SettingsDir(const TEnvironment& environment);

// The file system a destination lies on: its mount point (the installer's "drive") and the bytes
// free for an ordinary user there.
struct TDriveSpace {
  std::string MountPoint;
  uint64_t FreeBytes = 0;
};
using TSpaceProbe = std::function<std::optional<TDriveSpace>(const std::string& path)>;

// Measures the nearest folder of `path` that exists (the destination is usually still missing).
std::optional<TDriveSpace> ProbeDriveSpace(const std::string& path);

// True when `inner` is `outer` or lies inside it, after resolving links of what exists.
bool IsSameOrInside(const std::string& inner, const std::string& outer);

// A name from SETUP.INF that stays inside the folder it is copied from and to: relative, without
// ".." parts, not empty.
bool IsSafeRelativeName(const std::string& name);
