/*
 * Checks how typed destinations and environment values become full paths, and how paths are judged
 * before the installation uses them. The tests of destinations and of the configuration, data and
 * settings folders work on text from a made-up TEnvironment. Those of ProbeDriveSpace and
 * IsSameOrInside need real folders, because mount points and symbolic links have to be looked up.
 */
#include "setup/install_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The values are the home folder, the XDG configuration and data folders, here unset, and the
// working folder that relative paths start from.
const TEnvironment kEnvironment = {"/home/ann", "", "", "/work/here"};

TEST(FullDestination, ExpandsTheHomeFolderAndMakesThePathFull) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"~/trevisk", "/home/ann/trevisk"},
      {"~", "/home/ann"},
      {"~/", "/home/ann"},
      {"/opt/trevisk/", "/opt/trevisk"},
      {"/opt//a/./b/../trevisk", "/opt/a/trevisk"},
      {"apps/trevisk", "/work/here/apps/trevisk"},
      {"../trevisk", "/work/trevisk"},
      {"~ann/trevisk", "/work/here/~ann/trevisk"},  // only the user's own home is "~"
      {"/", "/"},
      {"", ""},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(FullDestination(text, kEnvironment), path) << text;
}

// A usable XDG value replaces the folder under the home and loses its ending slash. SettingsDir
// adds its own folder to ConfigHome, but stays empty when that is empty, so it never turns into
// "/trevisk".
TEST(Places, FollowTheXdgVariablesAndTheHomeFolder) {
  EXPECT_EQ(ConfigHome(kEnvironment), "/home/ann/.config");
  EXPECT_EQ(DataHome(kEnvironment), "/home/ann/.local/share");
  EXPECT_EQ(SettingsDir(kEnvironment), "/home/ann/.config/trevisk");

  const TEnvironment xdg = {"/home/ann", "/cfg/", "/data", "/"};
  EXPECT_EQ(ConfigHome(xdg), "/cfg");
  EXPECT_EQ(DataHome(xdg), "/data");
  EXPECT_EQ(SettingsDir(xdg), "/cfg/trevisk");

  // Relative XDG values do not count; without a home nothing can be told.
  const TEnvironment relative = {"/home/ann", "cfg", "data", "/"};
  EXPECT_EQ(ConfigHome(relative), "/home/ann/.config");
  EXPECT_EQ(DataHome(relative), "/home/ann/.local/share");
  const TEnvironment homeless = {"", "", "", "/"};
  EXPECT_EQ(ConfigHome(homeless), "");
  EXPECT_EQ(DataHome(homeless), "");
  EXPECT_EQ(SettingsDir(homeless), "");
}

TEST(ProbeDriveSpace, MeasuresTheNearestFolderThatExists) {
  TTempFolder folder("places_");
  const std::optional<TDriveSpace> space = ProbeDriveSpace(folder / "not/yet/made");
  ASSERT_TRUE(space.has_value());
  const std::string canonical = fs::canonical(folder.Path()).string();
  // rfind from position 0 finds a match just at the start, so this asks whether the mount point is
  // a prefix of the real path; canonical removes links that would hide it.
  EXPECT_EQ(canonical.rfind(space->MountPoint, 0), 0u) << space->MountPoint;
  // Other programs write meanwhile: the two measures agree within a margin.
  const auto available = static_cast<double>(fs::space(folder.Path()).available);
  EXPECT_NEAR(static_cast<double>(space->FreeBytes), available, 256.0 * 1024 * 1024);
  EXPECT_EQ(ProbeDriveSpace("/")->MountPoint, "/");
  // /proc is a file system of its own wherever it is mounted.
  if (fs::exists("/proc/self")) {
    EXPECT_EQ(ProbeDriveSpace("/proc/self/fd")->MountPoint, "/proc");
  }
}

TEST(IsSameOrInside, ComparesWholeFolderNames) {
  TTempFolder folder("places_");
  fs::create_directories(folder.Path() / "disk1");
  fs::create_directory_symlink(folder.Path() / "disk1", folder.Path() / "link");
  struct TCase {
    std::string inner;
    bool inside;
  };
  // "disk10" begins with the text "disk1" and is still outside, so a plain prefix test would not
  // do. "link/new" counts as inside although "new" does not exist: the part that exists is
  // followed through its link.
  const std::vector<TCase> cases = {
      {folder / "disk1", true},
      {folder / "disk1/", true},
      {folder / "disk1/new/deeper", true},
      {folder / "link/new", true},
      {folder / "disk10", false},
      {folder / "disk", false},
      {folder / "disk1/../other", false},
      {folder.Path().string(), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsSameOrInside(c.inner, folder / "disk1/"), c.inside) << c.inner;
}

TEST(IsSafeRelativeName, KeepsNamesInsideTheirFolder) {
  // Two dots within a name, as in "a..b", do not climb. "a/../../b" goes down one folder and up
  // two, so it ends beside the folder it started from.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"trevisk", true},      {"examples/demo.tvc", true}, {"a..b", true},       {"", false},
      {"/etc/passwd", false}, {"../outside", false},       {"a/../../b", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeRelativeName(name), safe) << name;
}

}  // namespace
