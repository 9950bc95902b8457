// The --ascii view of report text: the line-drawing characters of tree diagrams and histograms
// drawn with "-", "|", "+" and "#" for terminals without them. Only what the batch front end prints
// is changed; the display buffer keeps the real characters.
#pragma once

#include <string>
#include <string_view>

// Maps a whole UTF-8 text. Text arrives in display-buffer pieces, which never end inside a
// character, so pieces map independently.
std::string AsciiText(std::string_view text);
