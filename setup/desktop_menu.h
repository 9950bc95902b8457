// The desktop-menu step: the command text the installer sends, and our interpreter of it.
//
// The installer speaks to the menu as it spoke to Program Manager, with one text of commands:
// "[CreateGroup(group)]" then "[AddItem(command line,title,icon)]" for each item. The interpreter
// carries it out the freedesktop way: a desktop entry per item under $XDG_DATA_HOME/applications,
// a `.directory` file for the group under $XDG_DATA_HOME/desktop-directories, and a menu file
// under $XDG_CONFIG_HOME/menus/applications-merged that puts the items into the group's submenu.
// Running the same installation again replaces the files it wrote before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/setup_inf.h"

// The text for the files of `info` installed into `destDir` (no trailing "/").
std::string MenuCommandText(const TSetupInfo& info, const std::string& destDir);

struct TMenuItem {
  std::string CommandLine;  // the installed file: started when executable, else opened
  std::string Title;
  std::string Icon;  // a file, or a name of the icon theme

  bool operator==(const TMenuItem&) const = default;
};

struct TMenuGroup {
  std::string Name;
  std::vector<TMenuItem> Items;

  bool operator==(const TMenuGroup&) const = default;
};

// The groups a command text makes, in order; nothing when a command is malformed or unknown, or
// an item comes before any group.
std::optional<std::vector<TMenuGroup>> ParseMenuCommands(std::string_view text);

// The desktop entry of an item whose command line `executable` says whether it is a program.
std::string DesktopEntryText(const TMenuItem& item, bool executable);
std::string DirectoryEntryText(const TMenuGroup& group);
std::string MenuFileText(const std::string& groupName, const std::string& directoryFile,
                         const std::vector<std::string>& entryFiles);

// The file names the interpreter gives a group's files: letters and digits of the names in lower
// case, other characters as "-".
std::string MenuId(std::string_view name);

class TDesktopMenu {
 public:
  TDesktopMenu(std::string dataHome, std::string configHome);

  // Opens the conversation: true when the menu folders are known and can be made.
  bool Initiate();
  // Carries out a command text; false when it cannot be parsed or a file cannot be written.
  bool Execute(std::string_view commands);

  std::string ApplicationsDir() const;
  std::string DirectoriesDir() const;
  std::string MergedMenusDir() const;

 private:
  bool WriteGroup(const TMenuGroup& group);

  std::string dataHome_;
  std::string configHome_;
};
