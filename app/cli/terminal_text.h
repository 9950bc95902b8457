// Text for a terminal: control characters in report text (a label may hold any byte a quoted NEXUS
// word allows) must not reach a terminal, where ESC starts a command sequence and BEL rings. They
// are shown as `cat -v` shows them: C0 controls and DEL in caret notation ("^[", "^G", "^?"), C1
// controls (U+0080..U+009F) as "M-^[" and so on. Tab and line feed stay.
#pragma once

#include <string>
#include <string_view>

// True when `text` holds a character that VisibleControls changes.
bool HasControls(std::string_view text);
std::string VisibleControls(std::string_view text);
