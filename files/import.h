// Trees from other programs' files: a NEXUS TREES block, Hennig86, PHYLIP, CONTREE and the older
// own tree format. Format codes are the profile's FileType values (ftNexus, ftHennig86, ...).
#pragma once

#include <string>

#include "files/tree_reading.h"

class TTreeFile;

// File Import: a new main profile in the empty document, filled from the file. Success is
// ErrorInfo().Code == 0; on failure the profile is removed and ErrorInfo holds the code with the
// position and token in the imported file.
void ImportFile(TTreeFile& document, const std::string& fileName, int type,
                const TTreeReadOptions& options = {});
