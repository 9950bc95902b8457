// The commands that draw, as the batch front end reaches them.
//
// Drawing needs Qt, and a command that draws nothing must not load it: trevisk-cli is linked
// statically, without Qt, so that it starts in a millisecond. A script with a command that draws
// is run whole by trevisk-cli-pictures instead, the same front end linked with the drawing
// library and Qt: trevisk-cli hands the script over before running anything, so that every
// command of it runs in one session. (A static program cannot load a Qt module itself: Qt's
// libraries need the C library's threads set up by the dynamic loader.) Each program links one
// of two definitions of LinkedDrawing.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/cli/command_line.h"
#include "app/commands/command_result.h"

class TSession;
class THistogram;
class TLabelTable;
class TReconciledTree;

struct TDrawingCommands {
  TCommandResult (*TreePicture)(TSession& session, const TPictureOptions& options);
  TCommandResult (*PrintAll)(TSession& session, const TPrintOptions& options);
  TCommandResult (*ReconciledPicture)(TSession& session, TReconciledTree& tree, const TLabelTable& hostLabels,
                                      const TReconciledPictureOptions& options);
  TCommandResult (*HistogramPicture)(TSession& session, THistogram& histogram,
                                     const THistogramPictureOptions& options);
};

// The drawing commands this program links: none in trevisk-cli, all in trevisk-cli-pictures.
const TDrawingCommands* LinkedDrawing();

// Whether a command draws (picture, print, or picture= on a command that makes a histogram or a
// reconciled tree).
bool CommandDraws(const TCliCommand& command);

// The program that draws: trevisk-cli-pictures beside this program, else in ../libexec/trevisk
// (where it is installed), else the one of the build tree this program was built in; empty when
// there is none.
std::string DrawingProgram();

// Runs the script in the drawing program with the same options, its standard output and error
// those of `out` and `err`; its exit status, or 1 (with a message) when it cannot be started.
int RunInDrawingProgram(const TCliOptions& options, std::string_view script, std::FILE* out, std::FILE* err);
