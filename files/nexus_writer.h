// Saving a document as NEXUS, and exporting a profile's active trees in other formats.
//
// Files are written to a temporary file in the same folder and renamed over the old one only when
// complete, so a failed save never destroys the previous file.
#pragma once

#include <memory>
#include <string>

class TProfile;
class TTree;
class TTreeFile;

// Export formats.
enum : int {
  exNexus = 2,
  exTreesBlock = 4,           // a NEXUS TREES block without TRANSLATE
  exTreesBlockTranslate = 5,  // a NEXUS TREES block with TRANSLATE
  exHennig86 = 8,
  exPhylip = 16,
  exFreqpars = 32,
};

// Writes the document to its FileName and clears dfWriteNexus. False with the I/O code (100/101)
// in ErrorInfo when the file could not be written; the previous file is then unchanged.
[[nodiscard]] bool SaveNexus(TTreeFile& document);
// Writes the profile's active trees with the leaf selection applied. `notes` nullptr means the
// profile's Notes. False with the code in ErrorInfo (1, 99, 52 for an unknown format, or an I/O
// code); the previous file is then unchanged and no partial file is left.
[[nodiscard]] bool ExportTrees(const std::string& fileName, const std::string* notes, int format, TProfile& profile);

// A NEXUS file of trees over a profile's active leaves, written one tree at a time (the consensus
// tree file): the header of the NEXUS export without notes (TAXA block, TREES block with
// TRANSLATE), then the trees, then the end of the TREES block. It is saved as every file is: the
// previous file stays until Close succeeds, and a file never closed leaves nothing behind.
class TNexusTreeFile {
 public:
  explicit TNexusTreeFile(std::string fileName);
  ~TNexusTreeFile();
  TNexusTreeFile(const TNexusTreeFile&) = delete;
  TNexusTreeFile& operator=(const TNexusTreeFile&) = delete;

  // Creates the temporary file and writes the header: 0 or an I/O code (100/101). The profile's
  // labels must outlive the file.
  [[nodiscard]] int Open(const TProfile& profile);
  // Assumes Open succeeded and the tree's leaves are 1..m, the profile's active leaves in order.
  void Append(TTree& tree);
  // Ends the TREES block and puts the file in place of the old one: 0 or 101.
  [[nodiscard]] int Close();

 private:
  struct TState;
  std::string file_name_;
  std::unique_ptr<TState> state_;
};
