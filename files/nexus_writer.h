// Saving a document as NEXUS, and exporting a profile's active trees in other formats.
//
// Files are written to a temporary file in the same folder and renamed over the old one only when
// complete, so a failed save never destroys the previous file.
#pragma once

#include <string>

class TProfile;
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
