// The RANDOM and ALL commands of a TREES block: a file that holds the settings of a generation
// instead of its trees. Their subcommands are read into the settings of the document's current
// profile, and the trees are generated from them as the generation dialogs generate them.
#pragma once

class TNexusParser;
class TTreeFile;

// Reads the subcommands of a RANDOM command up to its ";" and, without error, generates with the
// document's generator. Command errors are left in the parser (so that the reader records their
// position); generation errors in ErrorInfo.
void ParseRandomCommand(TNexusParser& parser, TTreeFile& document);
// The same for an ALL command, which takes no NTREES or SEED and whose MODEL defaults to labelled
// trees.
void ParseAllCommand(TNexusParser& parser, TTreeFile& document);
