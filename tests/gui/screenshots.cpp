// gui_screenshots [--list] [FOLDER] [NAME...]: renders the program's windows and dialogs to PNG
// files in FOLDER (default "screenshots"), one file per entry of the table below, named after the
// dialog's template name or the window, so that a person can look at each one. With NAMEs only
// the entries whose names start with one of them are rendered. It runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/front_end.h"
#include "app/commands/mapping_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/session.h"
#include "app/gui/about_dialog.h"
#include "app/gui/command_ids.h"
#include "app/gui/distance_dialogs.h"
#include "app/gui/edit_tools.h"
#include "app/gui/edit_window.h"
#include "app/gui/file_mode_dialogs.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/generate_dialogs.h"
#include "app/gui/help_pages.h"
#include "app/gui/histogram_window.h"
#include "app/gui/leaf_dialogs.h"
#include "app/gui/log_window.h"
#include "app/gui/main_frame.h"
#include "app/gui/mapping_dialogs.h"
#include "app/gui/print_dialogs.h"
#include "app/gui/print_preview.h"
#include "app/gui/printer_setup.h"
#include "app/gui/printing.h"
#include "app/gui/progress_dialog.h"
#include "app/gui/reconciled_window.h"
#include "app/gui/tool_box.h"
#include "app/gui/tree_editor.h"
#include "app/gui/tree_window.h"
#include "app/gui/trees_dialogs.h"
#include "app/gui/user_dialogs.h"
#include "files/tree_file.h"
#include "output/progress.h"
#include "profile/profile.h"

namespace {

// Closes a finished progress dialog at once, as a person pressing OK would.
class TImpatientDialogs : public TQtUserDialogs {
 public:
  void WaitForClose(QDialog&) override {}
};

// What an entry's widget may need: the user's dialogs (the real ones: nothing is run modally
// here) and the example files.
struct TStage {
  TImpatientDialogs user;
  QString examples = QStringLiteral(TREVISK_EXAMPLES);
  // The documents the tree windows show; the session keeps them while the program runs.
  TSession session;

  // What the histogram and reconciled-tree windows show, kept while they live.
  std::vector<TCommandResult> results;

  std::string Example(const char* name) const { return (examples + "/" + name).toStdString(); }
  // The profile of an example file opened anew, at block-list entry `block`.
  TTreeFile* Open(const char* name, int block = 1) {
    if (!OpenFile(session, {Example(name), false}).Ok() || !session.SelectBlock(block).Ok()) return nullptr;
    return session.ActiveDocument();
  }
  const TProfile* Profile(const char* name, int block = 1) {
    TTreeFile* document = Open(name, block);
    return document != nullptr ? session.CurrentProfile() : nullptr;
  }
};

using TMake = std::function<std::unique_ptr<QWidget>(TStage&)>;

struct TScreenshot {
  QString Name;  // the PNG's name without ".png": a template name or a window's name
  TMake Make;    // the widget in a realistic state, not yet shown
};

// A dialog made from the profile of an example file by one of the tree window's set-up functions.
template <typename Dialog>
TMake FromProfile(const char* file, int block,
                  std::unique_ptr<Dialog> (*make)(QWidget*, TUserDialogs&, const TProfile&)) {
  return [=](TStage& stage) -> std::unique_ptr<QWidget> {
    const TProfile* profile = stage.Profile(file, block);
    if (profile == nullptr) return nullptr;
    return make(nullptr, stage.user, *profile);
  };
}

template <typename Dialog>
TMake FromDocument(const char* file,
                   std::unique_ptr<Dialog> (*make)(QWidget*, TUserDialogs&, const TTreeFile&)) {
  return [=](TStage& stage) -> std::unique_ptr<QWidget> {
    const TTreeFile* document = stage.Open(file);
    if (document == nullptr) return nullptr;
    return make(nullptr, stage.user, *document);
  };
}

template <typename Dialog, typename... Arguments>
TMake Plain(Arguments... arguments) {
  return [=](TStage& stage) -> std::unique_ptr<QWidget> {
    return std::make_unique<Dialog>(nullptr, stage.user, arguments...);
  };
}

// The histogram of tree topologies of an example file's statistics.
std::unique_ptr<QWidget> HistogramWindow(TStage& stage) {
  if (stage.Open("primates.nex") == nullptr) return nullptr;
  TCommandResult result = ShowStatistics(stage.session);
  if (!result.Ok() || result.Histograms.empty()) return nullptr;
  THistogram& histogram = *result.Histograms.front();
  stage.results.push_back(std::move(result));
  return std::make_unique<THistogramWindow>(nullptr, stage.user, histogram, PrinterFactory({}));
}

// The lice tree of gophers.nex reconciled with the gophers' tree.
std::unique_ptr<QWidget> ReconciledWindow(TStage& stage) {
  TTreeFile* document = stage.Open("gophers.nex", 2);
  if (document == nullptr) return nullptr;
  TCommandResult result = ReconcileWithTree(stage.session);
  if (!result.Ok() || result.Reconciled == nullptr) return nullptr;
  TReconciledTree& tree = *result.Reconciled;
  stage.results.push_back(std::move(result));
  return std::make_unique<TReconciledWindow>(nullptr, stage.user, tree, document->Main()->Labels,
                                             PrinterFactory({}));
}

std::unique_ptr<QWidget> PrintPreview(TStage& stage) {
  const TProfile* profile = stage.Profile("primates.nex");
  if (profile == nullptr) return nullptr;
  return std::make_unique<TPrintPreviewDialog>(nullptr, stage.user, *profile, PrinterFactory({}));
}

// A help page in the browser the help window uses, as wide as the help window opens and as tall
// as the page, so that one picture shows all of it.
std::unique_ptr<QWidget> HelpPage(const QString& path) {
  auto browser = std::make_unique<QTextBrowser>();
  browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser->resize(640, 720);
  browser->setSource(QUrl("qrc" + path));
  browser->document()->setTextWidth(browser->viewport()->width());
  const int frame = browser->height() - browser->viewport()->height();
  browser->resize(640, static_cast<int>(browser->document()->size().height()) + frame);
  return browser;
}

// An MDI child as the program shows it: maximized in an MDI area of the frame's usual size.
std::unique_ptr<QWidget> InMdiArea(TStatusChild* child) {
  auto area = std::make_unique<QMdiArea>();
  area->resize(900, 620);
  area->addSubWindow(child);
  child->showMaximized();
  return area;
}

// The program's main window after opening an example file: the log window with the file's report
// and the tree window over it.
std::unique_ptr<QWidget> Frame(TStage& stage) {
  auto frame = std::make_unique<TMainFrame>(stage.user, TSettings{});
  frame->resize(1000, 720);
  frame->show();
  frame->OpenArgument(stage.examples + "/gophers.nex");
  return frame;
}

// The log window maximized after File Open, with the report of the reading.
std::unique_ptr<QWidget> LogWindow(TStage& stage) {
  std::unique_ptr<QWidget> frame = Frame(stage);
  if (TLogWindow* log = static_cast<TMainFrame&>(*frame).LogWindow()) log->showMaximized();
  return frame;
}

// A tree window on an example file, at tree `tree` of block-list entry `block` (from 1).
TMake TreeWindow(const char* file, int tree = 1, int block = 1) {
  return [=](TStage& stage) -> std::unique_ptr<QWidget> {
    if (!OpenFile(stage.session, {stage.Example(file), false}).Ok()) return nullptr;
    if (!stage.session.SelectBlock(block).Ok() || !stage.session.SelectTree(tree).Ok()) return nullptr;
    TTreeFile& document = *stage.session.ActiveDocument();
    auto* window = new TTreeWindow(stage.session, document, stage.user);
    return InMdiArea(window);
  };
}

// A progress dialog of `dialog` part-way through its work, or finished.
TMake Progress(TProgressTemplate dialog, bool finished) {
  return [=](TStage&) -> std::unique_ptr<QWidget> {
    auto progress = std::make_unique<TProgressDialog>(nullptr, dialog);
    progress->ShowText(150, "Reading trees");
    progress->ShowText(151, "primates.nex");
    progress->ShowText(153, "TREES");
    progress->ShowNumber(152, 7);
    progress->ShowText(155, "Partitions");
    progress->SetMeterTotal(100);
    progress->SetMeterDone(40);
    if (finished) progress->FinishSuccessful();
    SetCurrentProgress(nullptr);
    return progress;
  };
}

// The help pages, one entry each: "help-index", "help-207", ...
void AddHelpPages(std::vector<TScreenshot>& shots) {
  QStringList pages;
  for (QDirIterator it(QFileInfo(HelpContentsPath()).path(), {"*.html"}); it.hasNext();) pages << it.next();
  pages.sort();
  for (const QString& path : pages)
    shots.push_back(
        {"help-" + QFileInfo(path).completeBaseName(), [path](TStage&) { return HelpPage(path); }});
}

// The tree editor on the first tree of primates.nex with its tool box, the tool chosen and the
// pointer on the first branch (in pre-order) that the tool accepts, so that its highlight shows.
class TEditorShot : public QWidget {
 public:
  TEditorShot(TStage& stage, int tool) : tool_(tool) {
    resize(640, 480);
    if (!OpenFile(session_, {(stage.examples + "/primates.nex").toStdString(), false}).Ok()) return;
    const TProfile& profile = *session_.CurrentProfile();
    editor_ = TTreeEditor::Open(*this, 0, profile.Trees, 1, profile.Labels, stage.user);
    if (editor_ == nullptr) return;
    box_ = new TToolBox(this);
    box_->SelectTool(tool);
    editor_->SelectTool(tool);
  }
  bool Ready() const { return editor_ != nullptr; }

 protected:
  void showEvent(QShowEvent*) override {
    box_->MoveToBottomLeft();
    for (const TNode* v : Preorder(static_cast<const TNode*>(editor_->EditTree().Root))) {
      if (!ToolAccepts(tool_, editor_->EditTree(), v, false)) continue;
      const int x0 = v->Anc != nullptr ? v->Anc->X : 0;
      const int y0 = v->Anc != nullptr ? v->Anc->Y : v->Y;
      const int x = (x0 + v->X) / 2;
      editor_->MouseMove({x, y0 + (v->Y - y0) * (x - x0) / std::max(1, v->X - x0)});
      return;
    }
  }

 private:
  int tool_;
  TSession session_;
  std::unique_ptr<TTreeEditor> editor_;
  TToolBox* box_ = nullptr;
};

// The editor with each tool's highlight: "tree-editor-401" to "tree-editor-409".
void AddEditorShots(std::vector<TScreenshot>& shots) {
  for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
    shots.push_back(
        {QStringLiteral("tree-editor-%1").arg(tool), [tool](TStage& stage) -> std::unique_ptr<QWidget> {
           auto shot = std::make_unique<TEditorShot>(stage, tool);
           if (!shot->Ready()) return nullptr;
           return shot;
         }});
  }
}

// The registry: one line per window or dialog, in alphabetical order of the name. A dialog is made
// with `stage.user` as its TUserDialogs and set up as its command sets it up (for a tree window's
// dialogs, on a document read from stage.examples + "/primates.nex"); an MDI child is shown
// maximized inside a QMdiArea of the frame's size.
std::vector<TScreenshot> Screenshots() {
  std::vector<TScreenshot> shots = {
      {"ABOUT_DIALOG", Plain<TAboutDialog>(QStringLiteral("2.0"))},
      {"ADD_COMMENTS_DIALOG", FromProfile("primates.nex", 1, &AddCommentsDialog)},
      {"ALLTREES_DIALOG", Plain<TAllTreesDialog>(TAllOptions{})},
      {"ALLTREES_INFO_DIALOG", Progress(TProgressTemplate::AllTreesInfo, false)},
      {"CHECK_OUTGRP_DIALOG", Progress(TProgressTemplate::CheckOutgroup, false)},
      {"COMPARE_TREE_WITH_DIALOG", FromProfile("primates.nex", 1, &CompareTreeWithDialog)},
      {"CONSENSUS_DIALOG", Plain<TConsensusDialog>(TConsensusOptions{})},
      {"CONSENSUS_INFO_DIALOG", Progress(TProgressTemplate::ConsensusInfo, false)},
      {"DELETE_RESTORE_DIALOG", FromProfile("primates.nex", 1, &DeleteRestoreDialog)},
      {"FILEMODE_DIALOG", Plain<TFileModeDialog>()},
      {"FILE_IMPORT_DIALOG",
       [](TStage& stage) { return std::unique_ptr<QWidget>(FileImportDialog(nullptr, stage.user)); }},
      {"HEURISTIC_DIALOG", FromDocument("gophers.nex", &HeuristicDialog)},
      {"HISTOGRAM_DIALOG", HistogramWindow},
      {"LAYOUT_DIALOG", Plain<TLayoutDialog>(TLayoutChoice{2, 3, true})},
      {"MAP_ONTO_DIALOG", Plain<TMapOntoDialog>()},
      {"MAP_OPTIONS_DIALOG", FromDocument("gophers.nex", &MapOptionsDialog)},
      {"NNI_DIALOG", Plain<TNniDialog>()},
      {"ORDER_DIALOG", FromProfile("primates.nex", 1, &OrderDialog)},
      {"OUTGROUP_DIALOG", FromProfile("primates.nex", 1, &OutgroupDialog)},
      {"PRINTER_SETUP_DIALOG", Plain<TPrinterSetupDialog>(TPrinterSettings{})},
      {"PROFILE_TREE_TO_TREE_DIALOG", Plain<TProfileTreeToTreeDialog>(2, uint16_t{4})},
      {"QUARTETS_DIALOG", Plain<TSubsetDialog>(TDistanceMeasure::Quartets)},
      {"RANDOM_TREES_DIALOG", Plain<TRandomTreesDialog>(TRandomOptions{})},
      {"READING_TREES", Progress(TProgressTemplate::ReadingTrees, false)},
      {"READING_TREES-finished", Progress(TProgressTemplate::ReadingTrees, true)},
      {"RECONCILED_DIALOG", ReconciledWindow},
      {"REPLACE_APPEND_DIALOG", Plain<TReplaceAppendDialog>(QStringLiteral("LOG.OUT"))},
      {"SELECT_TREES_DIALOG", FromProfile("primates.nex", 1, &SelectTreesDialog)},
      {"SHOW_TREES_DIALOG", FromProfile("primates.nex", 1, &ShowTreesDialog)},
      {"TOOLBOX",
       [](TStage&) {
         auto box = std::make_unique<TToolBox>(nullptr);
         box->SelectTool(toolMove);
         return box;
       }},
      {"TREE_PRINT_PREVIEW_DIALOG", PrintPreview},
      {"TREE_SEARCH_DIALOG", Progress(TProgressTemplate::TreeSearch, false)},
      {"TREE_STYLE_DIALOG", Plain<TTreeStyleDialog>(0, 1)},
      {"TREE_TO_TREE_INFO_DIALOG", Progress(TProgressTemplate::TreeToTreeInfo, false)},
      {"TRIPLETS_DIALOG", Plain<TSubsetDialog>(TDistanceMeasure::Triplets)},
      {"editor-window",
       [](TStage& stage) {
         return InMdiArea(
             new TNexusEditWindow(nullptr, stage.user, "Editor", stage.examples + "/primates.nex"));
       }},
      {"frame", Frame},
      {"help-window-contents", [](TStage&) { return HelpPage(HelpContentsPath()); }},
      {"log-window", LogWindow},
      {"tree-window-editing",
       [](TStage& stage) -> std::unique_ptr<QWidget> {
         if (!OpenFile(stage.session, {stage.Example("primates.nex"), false}).Ok()) return nullptr;
         auto* window = new TTreeWindow(stage.session, *stage.session.ActiveDocument(), stage.user);
         std::unique_ptr<QWidget> area = InMdiArea(window);
         window->Command(cmEditTree);
         return area;
       }},
      {"tree-window-gophers-block", TreeWindow("gophers.nex", 1, 2)},
      {"tree-window-primates", TreeWindow("primates.nex")},
  };
  AddHelpPages(shots);
  AddEditorShots(shots);
  return shots;
}

bool Wanted(const QString& name, const QStringList& prefixes) {
  if (prefixes.isEmpty()) return true;
  for (const QString& prefix : prefixes)
    if (name.startsWith(prefix)) return true;
  return false;
}

// Shows the widget, lets it lay itself out and paint, and saves what it shows.
bool Render(QWidget& widget, const QString& file) {
  widget.show();
  QApplication::processEvents();
  return widget.grab().toImage().save(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  QTextStream out(stdout);
  const std::vector<TScreenshot> shots = Screenshots();

  if (arguments.value(0) == "--list") {
    for (const TScreenshot& shot : shots) out << shot.Name << '\n';
    return 0;
  }
  const QString folder = arguments.isEmpty() ? QStringLiteral("screenshots") : arguments.takeFirst();
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "gui_screenshots: cannot create %s\n", qPrintable(folder));
    return 1;
  }

  TStage stage;
  int failures = 0;
  int written = 0;
  for (const TScreenshot& shot : shots) {
    if (!Wanted(shot.Name, arguments)) continue;
    const QString file = QDir(folder).filePath(shot.Name + ".png");
    std::unique_ptr<QWidget> widget = shot.Make(stage);
    if (!widget || !Render(*widget, file)) {
      std::fprintf(stderr, "gui_screenshots: %s could not be rendered\n", qPrintable(shot.Name));
      ++failures;
      continue;
    }
    ++written;
  }
  out << written << " screenshots in " << QDir(folder).absolutePath() << '\n';
  return failures == 0 ? 0 : 1;
}
