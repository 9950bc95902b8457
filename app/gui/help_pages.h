// The help pages that ship inside the program: one HTML page per help context number and a
// contents page, as resources under ":/help" that link to each other by file name.
#pragma once

#include <QString>

// ":/help/<context>.html". The pages are registered on first use, so a program that links the
// windows' library as a static library still finds them.
QString HelpPagePath(int context);
// ":/help/index.html", the contents with a link to every page.
QString HelpContentsPath();
