/*
 * Turns the text of SETUP.INF into a TSetupInfo. The text is split into lines, a section state
 * decides which reader gets each line, and that reader fills the shared result. The splitting and
 * trimming helpers work on views into the text, while the result holds its own strings, so it
 * outlives the text. Numbers that are missing or too large yield a value instead of an error, and
 * a file that cannot be opened is the one failure reported.
 */
#include "setup/setup_inf.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace {

enum class TSection { None, Application, Disks, Files };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeadingBlanksAndTabs(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailing(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeading(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  return s;
}

// What C's atol makes of the text: leading white space, a sign, the digits up to the first other
// character; no digits give 0. Clamped instead of overflowing.
int64_t LeadingNumber(std::string_view s) {
  s = TrimLeading(s, " \t\r\n\f\v");
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Below this bound, ten times the value plus 9 still fits. Once the bound is reached, further
    // digits are ignored, so the value never overflows and can be negated.
    if (value < std::numeric_limits<int64_t>::max() / 10 - 10) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Limits instead of wrapping: 3000000000 becomes 2147483647.
int32_t ToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// At most `length` bytes, never cut inside a UTF-8 sequence.
std::string CutUtf8(std::string_view s, size_t length) {
  if (s.size() <= length) return std::string(s);
  // `s[end]` is the first byte left out, so it exists here. If it continues a character, the cut
  // moves back to that character's start: with a limit of 20 and a two-byte character at offsets
  // 19 and 20, 19 bytes remain.
  size_t end = length;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

// Lines end with LF, CR LF or CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void ReadApplicationLine(std::string_view line, TSetupInfo& info) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;  // no value to take
  const std::string value(TrimTrailing(line.substr(equals + 1), " \t\r"));
  // Keys are looked for in the whole line, so the order of these tests decides when two match.
  if (line.find("AppName") != std::string_view::npos) {
    info.AppName = value;
  } else if (line.find("DefDir") != std::string_view::npos) {
    info.DefDir = value;
  } else if (line.find("DefPMGroup") != std::string_view::npos) {
    info.DefPMGroup = value;
  } else if (line.find("SpaceNeeded") != std::string_view::npos) {
    info.SpaceNeeded = ToInt32(LeadingNumber(value));
  }
}

void ReadDiskLine(std::string_view line, TSetupInfo& info) {
  ++info.DiskLines;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  // Only the low eight bits are kept, so 257 names disk 1; text without digits names disk 0. A
  // repeated number replaces the earlier label.
  const auto disk = static_cast<uint8_t>(LeadingNumber(line.substr(0, equals)));
  info.DiskLabels[disk] = CutUtf8(line.substr(equals + 1), kDiskLabelLength);
}

}  // namespace

std::string TSetupInfo::DiskLabel(int disk) const {
  const auto found = DiskLabels.find(disk);
  return found == DiskLabels.end() ? std::string() : found->second;
}

TFileRecord ParseFileLine(std::string_view line) {
  // Each field runs to the next ","; once none is left, the rest of the line is every field
  // that follows.
  std::string_view rest = line;
  // Consumes one field per call, so the statements below must stay in field order. For
  // `A.EXE,1,Y`, the third call finds no comma and leaves `rest` at `Y`; title, icon flag and icon
  // then all read `Y` too.
  auto next = [&rest]() {
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return rest;
    const std::string_view field = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return field;
  };
  TFileRecord record;
  record.Name = std::string(TrimTrailing(next(), " "));
  record.Disk = static_cast<uint8_t>(LeadingNumber(TrimLeading(next(), " ")));
  record.AddItem = next().find('Y') != std::string_view::npos;
  record.Title = std::string(TrimTrailing(next(), " "));
  record.IconAsGiven = next().find('Y') != std::string_view::npos;
  record.Icon = std::string(TrimLeading(TrimTrailing(next(), " "), " "));
  return record;
}

TSetupInfo ReadSetupInfText(std::string_view text) {
  TSetupInfo info;
  TSection section = TSection::None;
  for (std::string_view line : SplitLines(text)) {
    line = TrimLeadingBlanksAndTabs(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.find("[End]") != std::string_view::npos) break;
      if (line.find("[Disks]") != std::string_view::npos) {
        section = TSection::Disks;
      } else if (line.find("[Files]") != std::string_view::npos) {
        section = TSection::Files;
      } else if (line.find("[Application]") != std::string_view::npos) {
        section = TSection::Application;
      } else {
        // Lines of an unknown section are skipped until the next known header.
        section = TSection::None;
      }
      continue;
    }
    switch (section) {
      case TSection::Application:
        ReadApplicationLine(line, info);
        break;
      case TSection::Disks:
        ReadDiskLine(line, info);
        break;
      case TSection::Files:
        info.Files.push_back(ParseFileLine(line));
        break;
      case TSection::None:
        break;
    }
  }
  return info;
}

TSetupInfo ReadSetupInf(std::istream& in) {
  std::ostringstream text;
  // Copying an empty stream this way sets the fail bit on `text`, but str() still returns an empty
  // string, which gives an empty description.
  text << in.rdbuf();
  return ReadSetupInfText(text.str());
}

std::optional<TSetupInfo> LoadSetupInf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ReadSetupInf(in);
}
