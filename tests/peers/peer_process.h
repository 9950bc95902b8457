// Test helpers for checking our results against other programs ("peers"): whether a peer is
// installed, a scratch folder, running a peer as a subprocess, and converting between our tree
// descriptions ("((1,2),3)") and the Newick texts the peers read ("((t1,t2),t3);").
//
// A test whose peer is missing skips, so the suite passes on a machine without them; CI installs
// them (Debian: r-cran-ape, r-cran-phangorn, phylip, python3-dendropy).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace peer_test {

// Runs `command` through the shell; its standard output, and `status` := its exit status
// (-1 when it could not be started).
inline std::string Run(const std::string& command, int& status) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int raw = pclose(pipe);
  status = raw == -1 ? -1 : WEXITSTATUS(raw);
  return output;
}

inline bool Succeeds(const std::string& command) {
  int status = 0;
  Run(command + " >/dev/null 2>&1", status);
  return status == 0;
}

// Looked up once per program run: each probe starts a process.
inline bool HasProgram(const std::string& name) {
  static std::map<std::string, bool> known;
  auto it = known.find(name);
  if (it == known.end()) it = known.emplace(name, Succeeds("command -v " + name)).first;
  return it->second;
}

inline bool HasRPackage(const std::string& package) {
  static std::map<std::string, bool> known;
  auto it = known.find(package);
  if (it == known.end()) {
    const bool found = HasProgram("Rscript") &&
                       Succeeds("Rscript -e 'quit(status = !requireNamespace(\"" + package + "\", quietly = TRUE))'");
    it = known.emplace(package, found).first;
  }
  return it->second;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TScratch {
 public:
  TScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trevisk-peer-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  bool Ok() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Writes `text` to the file `name` in the folder; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }
  std::string Folder() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// "((1,2),3)" -> "((t1,t2),t3)": every leaf number k becomes the label tk.
inline std::string Labelled(std::string_view description) {
  std::string out;
  for (std::size_t i = 0; i < description.size(); ++i) {
    const bool starts = std::isdigit(static_cast<unsigned char>(description[i])) &&
                        (i == 0 || !std::isdigit(static_cast<unsigned char>(description[i - 1])));
    if (starts) out += 't';
    out += description[i];
  }
  return out;
}

// One Newick tree a line, labels t1, t2, ...
inline std::string NewickFile(const std::vector<std::string>& descriptions) {
  std::string text;
  for (const std::string& d : descriptions) text += Labelled(d) + ";\n";
  return text;
}

// The description with leaves a and b exchanged: only the clusters on the path between them
// change.
inline std::string SwapLeaves(std::string_view description, int a, int b) {
  std::string out;
  for (std::size_t i = 0; i < description.size();) {
    if (!std::isdigit(static_cast<unsigned char>(description[i]))) {
      out += description[i++];
      continue;
    }
    int k = 0;
    while (i < description.size() && std::isdigit(static_cast<unsigned char>(description[i])))
      k = 10 * k + (description[i++] - '0');
    out += std::to_string(k == a ? b : k == b ? a : k);
  }
  return out;
}

// The leaf number of a label "tk"; 0 for any other label.
inline int LeafOfLabel(std::string_view label) {
  if (label.size() < 2 || label[0] != 't') return 0;
  int k = 0;
  for (char c : label.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || k > 1000) return 0;
    k = 10 * k + (c - '0');
  }
  return k;
}

// Lines of a text, each split at blanks.
inline std::vector<std::vector<std::string>> Words(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string w;
    while (words >> w) row.push_back(w);
    if (!row.empty()) lines.push_back(row);
  }
  return lines;
}

}  // namespace peer_test
