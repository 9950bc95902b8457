// The commands that draw: a tree as a picture (the one-tree page of Trees Print), Print all into a
// PDF file, the reconciled tree's picture and a histogram's printed picture. The file's extension
// chooses the format: .wmf (a placeable metafile), .svg, .pdf or .png.
//
// Like the program's printing and pictures they write nothing into the display buffer; a failure
// is the message the program shows in its message box ("Unable to create metafile." for a
// metafile, the I/O error's message for the other formats), and an older file of the same name is
// then left as it was. The pages are those of the PDF printer (draw/picture_file.h).
//
// The header needs no Qt, so that a front end can fill the options without it; the functions
// draw through Qt and assume a QGuiApplication exists.
#pragma once

#include <optional>
#include <string>

#include "app/commands/command_result.h"

class TSession;
class THistogram;
class TLabelTable;
class TReconciledTree;

// The print preview's initial font and style.
struct TPictureStyle {
  bool Slanted = false;  // "&Slant"; otherwise "&Rectangle"
  std::string Face;      // empty: the sans-serif face
  int Size = 6;          // points
  bool Bold = false;
  bool Italic = false;
  int LineWidth = 1;  // points: 1, 2 or 3
};

struct TPictureOptions {
  std::string FileName;
  std::optional<int> Tree;  // none: the current tree
  TPictureStyle Style;
  bool ShowNumbers = true;
};

struct TPrintOptions {
  std::string FileName;  // a .pdf file
  int Columns = 1;
  int Rows = 1;
  bool ShowNumbers = true;
  TPictureStyle Style;
};

struct TReconciledPictureOptions {
  std::string FileName;
  int Thickness = 2;  // points: 1, 2 or 5
  std::string Face;   // empty: the sans-serif face
  int Size = 10;
  bool Bold = false;
  bool Italic = false;
};

struct THistogramPictureOptions {
  std::string FileName;
};

// The largest grid of trees on a page.
inline constexpr int kMaxGrid = 10;

// Tree N of the active document's current profile, with its leaf status applied, alone on a
// printer page with its number above it; an inactive tree is drawn in gray.
[[nodiscard]] TCommandResult WriteTreePicture(TSession& session, const TPictureOptions& options);
// Every page of the current profile, Columns × Rows trees a page, into one PDF document. Ctrl-C
// (CancelRequested) stops it between pages, writing nothing (code 99).
[[nodiscard]] TCommandResult PrintAllTrees(TSession& session, const TPrintOptions& options);
// The reconciled tree on a printer page: slanted bands, host labels, the associates beside them.
[[nodiscard]] TCommandResult WriteReconciledPicture(TSession& session, TReconciledTree& tree,
                                                    const TLabelTable& hostLabels,
                                                    const TReconciledPictureOptions& options);
// The histogram's printed picture (its classes are made first).
[[nodiscard]] TCommandResult WriteHistogramPicture(TSession& session, THistogram& histogram,
                                                   const THistogramPictureOptions& options);
