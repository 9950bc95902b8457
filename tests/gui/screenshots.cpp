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
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/edit_tools.h"
#include "app/gui/edit_window.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/help_pages.h"
#include "app/gui/progress_dialog.h"
#include "app/gui/tool_box.h"
#include "app/gui/tree_editor.h"
#include "app/gui/tree_window.h"
#include "app/gui/user_dialogs.h"
#include "files/tree_file.h"
#include "output/progress.h"
#include "profile/profile.h"

namespace {

// What an entry's widget may need: the user's dialogs (the real ones: nothing is run modally
// here) and the example files.
struct TStage {
  TQtUserDialogs user;
  QString examples = QStringLiteral(TREVISK_EXAMPLES);
  // The documents the tree windows show; the session keeps them while the program runs.
  TSession session;

  std::string Example(const char* name) const { return (examples + "/" + name).toStdString(); }
};

using TMake = std::function<std::unique_ptr<QWidget>(TStage&)>;

struct TScreenshot {
  QString Name;  // the PNG's name without ".png": a template name or a window's name
  TMake Make;    // the widget in a realistic state, not yet shown
};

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
      {"ALLTREES_INFO_DIALOG", Progress(TProgressTemplate::AllTreesInfo, false)},
      {"CHECK_OUTGRP_DIALOG", Progress(TProgressTemplate::CheckOutgroup, false)},
      {"CONSENSUS_INFO_DIALOG", Progress(TProgressTemplate::ConsensusInfo, false)},
      {"FILE_IMPORT_DIALOG", [](TStage& stage) { return std::unique_ptr<QWidget>(FileImportDialog(nullptr, stage.user)); }},
      {"READING_TREES", Progress(TProgressTemplate::ReadingTrees, false)},
      {"READING_TREES-finished", Progress(TProgressTemplate::ReadingTrees, true)},
      {"TOOLBOX",
       [](TStage&) {
         auto box = std::make_unique<TToolBox>(nullptr);
         box->SelectTool(toolMove);
         return box;
       }},
      {"TREE_SEARCH_DIALOG", Progress(TProgressTemplate::TreeSearch, false)},
      {"TREE_TO_TREE_INFO_DIALOG", Progress(TProgressTemplate::TreeToTreeInfo, false)},
      {"editor-window",
       [](TStage& stage) {
         return InMdiArea(new TNexusEditWindow(nullptr, stage.user, "Editor", stage.examples + "/primates.nex"));
       }},
      {"help-window-contents", [](TStage&) { return HelpPage(HelpContentsPath()); }},
      {"tree-window-gophers-block", TreeWindow("gophers.nex", 1, 2)},
      {"tree-window-editing",
       [](TStage& stage) -> std::unique_ptr<QWidget> {
         if (!OpenFile(stage.session, {stage.Example("primates.nex"), false}).Ok()) return nullptr;
         auto* window = new TTreeWindow(stage.session, *stage.session.ActiveDocument(), stage.user);
         std::unique_ptr<QWidget> area = InMdiArea(window);
         window->Command(cmEditTree);
         return area;
       }},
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
