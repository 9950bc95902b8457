/*
 * Turns the installer's bracketed command text into freedesktop menu files. MenuCommandText builds
 * that text from the setup records and ParseMenuCommands reads it back into groups with their
 * items. Initiate makes the three target folders, so it has to succeed before Execute, which
 * parses the whole text and hands the groups to WriteGroup one by one. The text builders do the
 * escaping and return strings; the disk is reached through a helper that writes a temporary file
 * and renames it.
 */
#include "setup/desktop_menu.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A string value of a desktop entry: the escapes the format knows.
std::string EntryString(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One argument of an Exec key: quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped, and "%" doubled (it starts field codes).
std::string ExecArgument(std::string_view argument) {
  // "%" is not in this set because doubling it needs no quotes: 50% becomes 50%%, while a$b
  // becomes "a\$b". An empty argument is written as "" or it would vanish from the command line.
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string XmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Commas always separate and empty pieces are kept: "a,,b" gives three arguments, and an empty
// text gives one empty argument, never an empty list.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    arguments.emplace_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (comma == std::string_view::npos) return arguments;
    start = comma + 1;
  }
}

// Written beside its final place and renamed over it, so that a menu never sees half a file.
bool WriteFileAtomically(const fs::path& path, const std::string& text) {
  // It lies in the same folder because a rename cannot cross file systems; the process id keeps
  // two running installers off each other's temporary.
  const fs::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Brings a late write error, such as a full disk, into the stream state before the test; the
    // destructor would swallow it.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (!error) return true;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return false;
}

bool IsExecutableFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string MenuCommandText(const TSetupInfo& info, const std::string& destDir) {
  std::string text = "[CreateGroup(" + info.DefPMGroup + ")]";
  for (const TFileRecord& file : info.Files) {
    if (!file.AddItem) continue;
    const std::string icon = file.IconAsGiven ? file.Icon : destDir + "/" + file.Icon;
    text += "[AddItem(" + destDir + "/" + file.Name + "," + file.Title + "," + icon + ")]";
  }
  return text;
}

std::optional<std::vector<TMenuGroup>> ParseMenuCommands(std::string_view text) {
  std::vector<TMenuGroup> groups;
  size_t at = 0;
  for (;;) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) return groups;
    if (text[at] != '[') return std::nullopt;
    // The name ends at the first "(" and the arguments at the first ")]", not at the first ")", so
    // "[CreateGroup(Tools (x))]" yields the group "Tools (x)" whole.
    const size_t open = text.find('(', at);
    const size_t close = open == std::string_view::npos ? open : text.find(")]", open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(at + 1, open - at - 1);
    const std::vector<std::string> arguments = SplitArguments(text.substr(open + 1, close - open - 1));
    // An empty title or icon passes, as the entry text copes with both; an empty group name or
    // command line does not.
    if (name == "CreateGroup" && arguments.size() == 1 && !arguments[0].empty()) {
      groups.push_back({arguments[0], {}});
    } else if (name == "AddItem" && arguments.size() == 3 && !groups.empty() && !arguments[0].empty()) {
      groups.back().Items.push_back({arguments[0], arguments[1], arguments[2]});
    } else {
      return std::nullopt;
    }
    at = close + 2;
  }
}

// Runs of other characters collapse into one dash, and none stays at either end: "Trev (2.0)"
// becomes "trev-2-0". A name without ASCII letters or digits becomes "item", so the result is
// never empty, but different names can share an id.
std::string MenuId(std::string_view name) {
  std::string id;
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      id += c;
    } else if (c >= 'A' && c <= 'Z') {
      id += static_cast<char>(c - 'A' + 'a');
    } else if (!id.empty() && id.back() != '-') {
      id += '-';
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? std::string("item") : id;
}

std::string DesktopEntryText(const TMenuItem& item, bool executable) {
  const std::string title = item.Title.empty() ? fs::path(item.CommandLine).filename().string() : item.Title;
  std::string exec = ExecArgument(item.CommandLine);
  if (!executable) exec = "xdg-open " + exec;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EntryString(title) + "\n";
  // Two layers, in this order: first quoting for the command line, then escaping for string values
  // of the file. The path a$b is "a\$b" after the first and "a\\$b" after the second.
  text += "Exec=" + EntryString(exec) + "\n";
  if (!item.Icon.empty()) text += "Icon=" + EntryString(item.Icon) + "\n";
  return text;
}

std::string DirectoryEntryText(const TMenuGroup& group) {
  std::string text = "[Desktop Entry]\nType=Directory\nName=" + EntryString(group.Name) + "\n";
  // The group borrows the icon of its first item; when that one is empty, later items are not
  // tried.
  if (!group.Items.empty() && !group.Items.front().Icon.empty()) {
    text += "Icon=" + EntryString(group.Items.front().Icon) + "\n";
  }
  return text;
}

// The outer menu is called Applications so that merging folds it into the desktop's root menu and
// the inner one becomes a submenu there.
std::string MenuFileText(const std::string& groupName, const std::string& directoryFile,
                         const std::vector<std::string>& entryFiles) {
  std::string text =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" +
      XmlText(groupName) +
      "</Name>\n"
      "    <Directory>" +
      XmlText(directoryFile) +
      "</Directory>\n"
      "    <Include>\n";
  for (const std::string& entry : entryFiles) text += "      <Filename>" + XmlText(entry) + "</Filename>\n";
  text +=
      "    </Include>\n"
      "  </Menu>\n"
      "</Menu>\n";
  return text;
}

TDesktopMenu::TDesktopMenu(std::string dataHome, std::string configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

std::string TDesktopMenu::ApplicationsDir() const { return dataHome_ + "/applications"; }
std::string TDesktopMenu::DirectoriesDir() const { return dataHome_ + "/desktop-directories"; }
std::string TDesktopMenu::MergedMenusDir() const { return configHome_ + "/menus/applications-merged"; }

bool TDesktopMenu::Initiate() {
  if (dataHome_.empty() || configHome_.empty()) return false;
  for (const std::string& dir : {ApplicationsDir(), DirectoriesDir(), MergedMenusDir()}) {
    std::error_code error;
    // The returned value is no use here, being false for a folder that already exists; the error
    // code and the look afterwards decide.
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir, error)) return false;
  }
  return true;
}

bool TDesktopMenu::Execute(std::string_view commands) {
  // Parsing ends before anything is written, so a malformed text leaves the disk untouched. After
  // a failed write, the files already written stay.
  const std::optional<std::vector<TMenuGroup>> groups = ParseMenuCommands(commands);
  if (!groups) return false;
  for (const TMenuGroup& group : *groups) {
    if (!WriteGroup(group)) return false;
  }
  return true;
}

bool TDesktopMenu::WriteGroup(const TMenuGroup& group) {
  const std::string groupId = MenuId(group.Name);
  std::vector<std::string> entryFiles;
  std::set<std::string> taken;
  for (const TMenuItem& item : group.Items) {
    const std::string base =
        groupId + "-" + MenuId(item.Title.empty() ? fs::path(item.CommandLine).stem().string() : item.Title);
    std::string file = base + ".desktop";
    // Names are compared within this group, not with the disk, so a repeated installation arrives
    // at the same ones. Two items titled "Help" in group "Trev" give trev-help.desktop and
    // trev-help-2.desktop.
    for (int n = 2; taken.count(file) != 0; ++n) file = base + "-" + std::to_string(n) + ".desktop";
    taken.insert(file);
    if (!WriteFileAtomically(fs::path(ApplicationsDir()) / file,
                             DesktopEntryText(item, IsExecutableFile(item.CommandLine)))) {
      return false;
    }
    entryFiles.push_back(file);
  }
  const std::string directoryFile = groupId + ".directory";
  // The menu file comes last because it names the others; if one of those fails, no new menu file
  // refers to it.
  return WriteFileAtomically(fs::path(DirectoriesDir()) / directoryFile, DirectoryEntryText(group)) &&
         WriteFileAtomically(fs::path(MergedMenusDir()) / (groupId + ".menu"),
                             MenuFileText(group.Name, directoryFile, entryFiles));
}
