// The installation description: what SETUP.INF beside the setup program says to install.
//
// The file is read line by line into sections ([Application], [Disks], [Files]) until a line
// containing "[End]"; section headers are found by substring tests, in that order of priority,
// case-sensitively, so "[Files] [End]" ends the reading. Reading never fails: lines that fit no
// rule are skipped, as the original installer skipped them.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One [Files] line: name, disk, item flag, title, icon flag, icon.
struct TFileRecord {
  std::string Name;
  uint8_t Disk = 0;
  bool AddItem = false;      // the item flag contains "Y": the file gets a desktop-menu item
  std::string Title;         // the item's title
  bool IconAsGiven = false;  // the icon flag contains "Y": Icon is used as written
  std::string Icon;          // otherwise Icon is a file in the destination folder

  bool operator==(const TFileRecord&) const = default;
};

struct TSetupInfo {
  std::string AppName;
  std::string DefDir;
  std::string DefPMGroup;
  int32_t SpaceNeeded = 0;
  std::map<int, std::string> DiskLabels;  // at most 20 bytes each, by disk number
  std::vector<TFileRecord> Files;
  int DiskLines = 0;  // counted, not used

  int FileCount() const { return static_cast<int>(Files.size()); }
  // The label of a disk, empty when [Disks] does not name it.
  std::string DiskLabel(int disk) const;
};

constexpr size_t kDiskLabelLength = 20;

TSetupInfo ReadSetupInf(std::istream& in);
TSetupInfo ReadSetupInfText(std::string_view text);
// The file's description, or nothing when it cannot be opened.
std::optional<TSetupInfo> LoadSetupInf(const std::string& path);

// One [Files] line split into its six fields with their trimming rules.
TFileRecord ParseFileLine(std::string_view line);
