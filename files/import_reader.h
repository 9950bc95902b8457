// Import readers: the part of each foreign format that comes before and between its trees. The
// tree-reading loop opens one for a profile whose FileType is an import format, lets it check the
// format and read the preamble, and reads the trees from its `TreeLexer` with the format's tree
// parser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/nexus_input.h"

class TNexusLexer;
class TProfile;

class TImportReader {
 public:
  virtual ~TImportReader() = default;

  // Opens the file; false when it cannot be read.
  [[nodiscard]] bool Open(const std::string& fileName) { return Input.Open(fileName); }
  virtual bool CheckFormat() = 0;
  // Fills the profile's LeafCount and Labels (and `TreeTotal`). 0, or the code of what failed, as
  // the NEXUS reader would give it (a duplicate label 33, the end of the file 10, ...).
  virtual int16_t ReadPreamble(TProfile& profile) = 0;
  virtual TNexusLexer& TreeLexer() = 0;
  // NEXUS only: reads the next command; true at TREE or UTREE (`TreeCommand` tells which), false
  // at END or with `Error` set.
  virtual bool HasMoreTrees() { return false; }
  // The comment found in the file, emptied.
  std::string TakeNotes() { return std::move(Notes); }

  TNexusInput Input;
  std::string Notes;
  int16_t Error = 0;
  int16_t TreeCommand = 0;
  // The older own format: the number of trees its preamble announces.
  int TreeTotal = 0;
  // The preamble read the first token of the first tree already.
  bool TokenPending = false;
};

// The reader of an import format (ftNexus, ftHennig86, ftPhylip, ftTrevisk, ftContree), or
// nullptr for another code.
std::unique_ptr<TImportReader> MakeImportReader(int fileType);
