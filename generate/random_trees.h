// Random binary trees under three models (equiprobable labelled trees, Markovian dendrograms,
// uniform unlabelled shapes), rooted or unrooted, reproducible from a seed.
#pragma once

class TNexusParser;
class TTreeFile;
struct TGeneration;

// Reads the subcommands of a RANDOM command up to its ";" into the settings of the document's
// current profile and, without error, generates. Command errors are left in the parser (so that
// the reader records their position); generation errors in ErrorInfo.
void ParseRandomCommand(TNexusParser& parser, TTreeFile& document);
// Writes the report, generates the trees into the document's current profile and sets its counts,
// flags and notes. Errors go to ErrorInfo: 56 list full, 99 cancelled, 1 out of memory.
void GenerateRandomTrees(TTreeFile& document, TGeneration& settings);
