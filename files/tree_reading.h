// The tree-reading loop shared by the NEXUS reader and File Import.
#pragma once

class TNexusParser;
class TTreeFile;

// How descriptions are read; every way gives the same trees, errors and places.
struct TTreeReadOptions {
  // Plain descriptions go straight into parent vectors (TTreeParser::ScanWholeTrees); off, every
  // tree is built node by node.
  bool ScanWholeTrees = true;
};

// Reads trees into the document's current profile until the end its FileType sets. For trees of
// the file's own block (ftOwnBlock) `parser` is the NEXUS file's parser, standing after the
// command that opens the first tree; for an import format the profile's ImportFile is opened
// and `parser` is not used. Leaves the profile's leaf selection and tree count set. False with
// the code, place and token of the failure in ErrorInfo (for an import, the imported file's).
[[nodiscard]] bool ReadTrees(TTreeFile& document, TNexusParser* parser, const TTreeReadOptions& options = {});
