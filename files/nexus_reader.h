// The NEXUS reader: a tree file into a document of profiles.
#pragma once

#include <string>
#include <string_view>

#include "files/tree_reading.h"

class TTreeFile;

// Reads the file into an empty document. Success is ErrorInfo().Code == 0; otherwise ErrorInfo
// holds the code with the line, column and token where reading stopped, and the document keeps
// the profiles completed before the error.
void ReadFile(TTreeFile& document, const std::string& fileName, const TTreeReadOptions& options = {});
// The same over a text in memory (an editor's text, tests); `fileName` names the document and is
// the folder that IMPORT commands are relative to.
void ReadNexusText(TTreeFile& document, std::string_view text, const std::string& fileName,
                   const TTreeReadOptions& options = {});
