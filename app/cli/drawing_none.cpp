// trevisk-cli's half of drawing: none; scripts that draw go to trevisk-cli-pictures.
#include "app/cli/drawing.h"

const TDrawingCommands* LinkedDrawing() { return nullptr; }
