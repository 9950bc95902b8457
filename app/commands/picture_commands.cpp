/*
 * Turns a tree, a whole profile, a reconciled tree or a histogram into a picture file. The
 * commands check their options and return a refusal before a TCommandRun is made, so a refused
 * call leaves no trace in the run. After that they wrap the drawing in a callback and hand it to
 * WritePicture or WritePdf, which call it with a painter and return a code. Settle turns that code
 * into the run's error state, and End makes the result from it. The callbacks capture locals by
 * reference, so the settings and work storage are declared before them and live until the write
 * returns.
 */
#include "app/commands/picture_commands.h"

#include <QPainter>
#include <QString>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "draw/histogram_picture.h"
#include "draw/picture_file.h"
#include "draw/tree_drawing.h"
#include "mapping/reconciled_tree.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "profile/profile.h"

namespace {

constexpr const char* kMetafileFailure = "Unable to create metafile.";
constexpr const char* kFormats =
    "a picture is written as .wmf, .svg, .pdf or .png (by the file name's extension)";

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Why the style cannot be drawn, or nothing.
std::optional<std::string> StyleProblem(const TPictureStyle& style) {
  // Both bounds are included and the first failing test decides: a width of 4 with a size of 80
  // reports the width alone.
  if (!InRange(style.LineWidth, 1, 3)) return "the line width is 1, 2 or 3 points";
  if (!InRange(style.Size, 1, 72)) return "the font size is 1 to 72 points";
  return std::nullopt;
}

// Expects a style that has passed StyleProblem, since nothing is checked here. The one-tree
// picture passes a grid of 1 by 1, the printed document the grid from its options.
TPrintSettings SettingsOf(const TPictureStyle& style, bool showNumbers, int columns, int rows) {
  TPrintSettings settings;
  settings.Face = QString::fromStdString(style.Face);
  settings.Size = style.Size;
  settings.Bold = style.Bold;
  settings.Italic = style.Italic;
  settings.LineWidth = style.LineWidth;
  settings.Style = style.Slanted ? dsSlanted : dsRectangular;
  settings.ShowNumbers = showNumbers;
  settings.Columns = columns;
  settings.Rows = rows;
  return settings;
}

// What writing a picture came to, into the run: the drawing's own error is in the error record
// already; a metafile that cannot be written is the program's message, the other formats their
// I/O error.
void Settle(TCommandRun& run, int code, TPictureFormat format) {
  if (code == kPictureWritten) return;
  if (code == kPictureNotDrawn) {
    // A drawing that stopped without recording an error would otherwise end as a success; a code
    // that is already there is kept.
    if (run.Ok()) run.Fail(kErrUndocumented);
    return;
  }
  if (format == TPictureFormat::Wmf) {
    run.Fail(static_cast<int16_t>(code), kMetafileFailure);
  } else {
    run.Fail(static_cast<int16_t>(code));
  }
}

}  // namespace

TCommandResult WriteTreePicture(TSession& session, const TPictureOptions& options) {
  const TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  const std::optional<TPictureFormat> format = PictureFormatOf(options.FileName);
  if (!format) return Refusal(kFormats);
  if (const std::optional<std::string> problem = StyleProblem(options.Style)) return Refusal(*problem);
  // The range check covers the given number and the current one alike. It also refuses a profile
  // without trees, because no number lies between 1 and 0.
  const int n = options.Tree.value_or(profile->CurrentTreeNumber());
  if (!InRange(n, 1, profile->TreeCount())) return TreeOutOfRangeRefusal(n, profile->TreeCount());
  TCommandRun run(session);
  const TPrintSettings settings = SettingsOf(options.Style, options.ShowNumbers, 1, 1);
  TPageWork work;
  const TPagePainter paint = [&](QPainter& painter, const TPageGeometry& geometry) {
    TPageLayout page;
    PreparePrinterPage(painter, geometry, *profile, settings, page);
    // Set after the preparation, so that the requested tree is what DrawPage sees, whatever the
    // preparation put into the layout.
    page.FirstTree = static_cast<int16_t>(n);
    return DrawPage(painter, *profile, page, settings.ShowNumbers, page.Tree.FontHeight, work);
  };
  const int code = WritePicture(options.FileName, *format, DefaultPageSize(), paint,
                                QStringLiteral("TREVISK - Trees Print"));
  Settle(run, code, *format);
  return run.End(TEnding::ResultOnly);
}

TCommandResult PrintAllTrees(TSession& session, const TPrintOptions& options) {
  const TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  // A name with an unknown extension gives an empty optional, which compares unequal to Pdf, so
  // this one test refuses it together with the other picture formats.
  if (PictureFormatOf(options.FileName) != TPictureFormat::Pdf) return Refusal("print writes a .pdf file");
  if (const std::optional<std::string> problem = StyleProblem(options.Style)) return Refusal(*problem);
  if (!InRange(options.Columns, 1, kMaxGrid) || !InRange(options.Rows, 1, kMaxGrid)) {
    return Refusal("a page holds 1 to " + std::to_string(kMaxGrid) + " columns and rows of trees");
  }
  // No tree number is checked in this command, so an empty profile needs a test of its own.
  if (profile->TreeCount() == 0) return Refusal("the profile has no trees");
  TCommandRun run(session);
  const TPrintSettings settings =
      SettingsOf(options.Style, options.ShowNumbers, options.Columns, options.Rows);
  // This layout serves only for its page count, which WritePdf needs before the first page is
  // painted. The pages themselves get a fresh layout inside the callback.
  TPageLayout grid;
  SetGrid(grid, options.Columns, options.Rows, profile->TreeCount());
  TPageWork work;
  const TDocumentPainter paint = [&](QPainter& painter, const TPageGeometry& geometry, int number) {
    // Asked at the start of each page, before a pen or font is made for it; false reports the page
    // as not drawn.
    if (CheckCancel()) return false;
    // Pen and font are made anew for every page, as the printer needs them.
    TPageLayout page;
    PreparePrinterPage(painter, geometry, *profile, settings, page);
    return DrawPrinterPage(painter, *profile, settings, page, number, work);
  };
  const int code =
      WritePdf(options.FileName, DefaultPageSize(), grid.Pages, paint, QStringLiteral("Preview"));
  Settle(run, code, TPictureFormat::Pdf);
  return run.End(TEnding::ResultOnly);
}

TCommandResult WriteReconciledPicture(TSession& session, TReconciledTree& tree, const TLabelTable& hostLabels,
                                      const TReconciledPictureOptions& options) {
  const std::optional<TPictureFormat> format = PictureFormatOf(options.FileName);
  if (!format) return Refusal(kFormats);
  // The values are a set and not a range: 3 and 4 are refused as well as 0 and 6.
  if (options.Thickness != 1 && options.Thickness != 2 && options.Thickness != 5) {
    return Refusal("the edge thickness is 1, 2 or 5 points");
  }
  if (!InRange(options.Size, 1, 72)) return Refusal("the font size is 1 to 72 points");
  if (tree.Root == nullptr) return Refusal("there is no reconciled tree to draw");
  TCommandRun run(session);
  TReconciledPrintSettings settings;
  settings.Face = QString::fromStdString(options.Face);
  settings.Size = options.Size;
  settings.Bold = options.Bold;
  settings.Italic = options.Italic;
  settings.Thickness = options.Thickness;
  // The same callback serves all the formats; this flag is how the page drawing learns that it is
  // drawing into a metafile.
  const bool metafile = *format == TPictureFormat::Wmf;
  const TPagePainter paint = [&](QPainter& painter, const TPageGeometry& geometry) {
    DrawReconciledPage(painter, geometry, tree, hostLabels, settings, metafile);
    return true;
  };
  Settle(run,
         WritePicture(options.FileName, *format, DefaultPageSize(), paint,
                      QStringLiteral("TREVISK - Reconciled Tree")),
         *format);
  return run.End(TEnding::ResultOnly);
}

TCommandResult WriteHistogramPicture(TSession& session, THistogram& histogram,
                                     const THistogramPictureOptions& options) {
  const std::optional<TPictureFormat> format = PictureFormatOf(options.FileName);
  if (!format) return Refusal(kFormats);
  TCommandRun run(session);
  // Done once, before the callback can draw the classes. It changes the caller's histogram, which
  // is why the parameter is not const.
  histogram.MakeClasses();
  const TPagePainter paint = [&](QPainter& painter, const TPageGeometry& geometry) {
    DrawHistogramPage(painter, histogram, geometry);
    return true;
  };
  const int code = WritePicture(options.FileName, *format, DefaultPageSize(), paint,
                                QStringLiteral("TREVISK - Histogram"));
  Settle(run, code, *format);
  return run.End(TEnding::ResultOnly);
}
