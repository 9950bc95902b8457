// All binary trees on a few leaves: labelled (every tree once) or unlabelled (every shape once),
// rooted or unrooted.
#pragma once

class TNexusParser;
class TTreeFile;
struct TGeneration;

// Reads the subcommands of an ALL command up to ";" and, without error, generates (as
// ParseRandomCommand does).
void ParseAllCommand(TNexusParser& parser, TTreeFile& document);
// Writes the report and generates into the document's current profile. Errors go to ErrorInfo.
void GenerateAllTrees(TTreeFile& document, TGeneration& settings);
