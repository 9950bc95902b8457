// trevisk-cli-pictures' half of drawing: the commands of the drawing library.
#include "app/cli/drawing.h"
#include "app/commands/picture_commands.h"

namespace {

constexpr TDrawingCommands kDrawing{WriteTreePicture, PrintAllTrees, WriteReconciledPicture,
                                    WriteHistogramPicture};

}  // namespace

const TDrawingCommands* LinkedDrawing() { return &kDrawing; }
