/*
 * Works out folders from the environment and the typed text, and answers questions about paths.
 * The environment is captured once in a TEnvironment and passed along; turning it into folders is
 * pure text work that never touches the disk. The space probe and the containment test do ask the
 * file system, and they accept paths that do not exist yet.
 */
#include "setup/install_places.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The XDG variables only count when they hold an absolute path.
std::string XdgOrHome(const std::string& xdg, const std::string& home, const char* underHome) {
  if (!xdg.empty() && xdg.front() == '/')
    return WithoutTrailingSlash(fs::path(xdg).lexically_normal().string());
  if (home.empty()) return std::string();
  return WithoutTrailingSlash((fs::path(home) / underHome).lexically_normal().string());
}

// Climbs until something exists: for /opt/a/b with only /opt present it returns /opt. It stops at
// the root, or when a relative path is used up.
fs::path NearestExisting(fs::path path) {
  std::error_code error;
  while (!fs::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

TEnvironment CurrentEnvironment() {
  std::error_code error;
  const fs::path working = fs::current_path(error);
  return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME"),
          error ? std::string("/") : working.string()};
}

std::string FullDestination(const std::string& text, const TEnvironment& environment) {
  if (text.empty()) return std::string();
  fs::path path;
  if (text == "~" || text.rfind("~/", 0) == 0) {
    // Skips "~/" as a whole, because joining a path that starts with "/" would replace the home
    // folder instead of extending it. "~bob" does not come here and counts as a relative name.
    path = fs::path(environment.Home.empty() ? "/" : environment.Home) / text.substr(text.size() > 1 ? 2 : 1);
  } else if (text.front() == '/') {
    path = text;
  } else {
    path = fs::path(environment.WorkingDir) / text;
  }
  return WithoutTrailingSlash(path.lexically_normal().string());
}

std::string ConfigHome(const TEnvironment& environment) {
  return XdgOrHome(environment.XdgConfigHome, environment.Home, ".config");
}

std::string DataHome(const TEnvironment& environment) {
  return XdgOrHome(environment.XdgDataHome, environment.Home, ".local/share");
}

std::string SettingsDir(const TEnvironment& environment) {
  const std::string config = ConfigHome(environment);
  // Without this test the result would be a relative folder under the working directory.
  return config.empty() ? std::string() : (fs::path(config) / "trevisk").string();
}

std::optional<TDriveSpace> ProbeDriveSpace(const std::string& path) {
  const fs::path existing = NearestExisting(fs::path(path));
  std::error_code error;
  const fs::space_info space = fs::space(existing, error);
  if (error) return std::nullopt;
  // The mount point is the highest folder on the same device.
  struct stat here {};
  if (::stat(existing.c_str(), &here) != 0) return std::nullopt;
  fs::path mount = fs::weakly_canonical(existing, error);
  if (error) return std::nullopt;
  // With /home on its own device, /home/u climbs to /home and stops there, since "/" reports
  // another device number. The path has its links resolved first, so each parent is the real one.
  while (mount.has_relative_path()) {
    struct stat above {};
    if (::stat(mount.parent_path().c_str(), &above) != 0 || above.st_dev != here.st_dev) break;
    mount = mount.parent_path();
  }
  return TDriveSpace{mount.string(), static_cast<uint64_t>(space.available)};
}

bool IsSameOrInside(const std::string& inner, const std::string& outer) {
  std::error_code error;
  const std::string a = WithoutTrailingSlash(fs::weakly_canonical(fs::path(inner), error).string());
  if (error) return false;
  const std::string b = WithoutTrailingSlash(fs::weakly_canonical(fs::path(outer), error).string());
  if (error) return false;
  // The prefix test below would look for "//" here and miss everything.
  if (b == "/") return true;
  // The added "/" keeps /opt/trev2 from counting as inside /opt/trev.
  return a == b || a.rfind(b + "/", 0) == 0;
}

bool IsSafeRelativeName(const std::string& name) {
  const fs::path path(name);
  if (name.empty() || path.is_absolute()) return false;
  // Compared part by part, so "a..b" passes, while "help/../x" is refused even though it would end
  // up inside.
  for (const fs::path& part : path) {
    if (part == "..") return false;
  }
  return true;
}
