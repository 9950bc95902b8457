// The Trees menu from a tree window, end to end: each command through its dialog, answered as a
// user would, to the display buffer, whose report must be the batch front end's for the same
// options on the same document.
#include "app/gui/trees_menu.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/runner.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/gui_front_end.h"
#include "app/gui/help_dialog.h"
#include "app/gui/print_preview.h"
#include "app/gui/speed_bar.h"
#include "app/gui/tree_window.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"
#include "tests/clock_variable.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

std::string Example(const char* name) { return std::string(TREVISK_EXAMPLES) + "/" + name; }

// Runs `script` as trevisk-cli would, on `session`; every command must succeed.
void RunScript(TSession& session, const std::string& script) {
  const TScriptParse parse = ParseScript(script);
  ASSERT_TRUE(parse.Error.empty()) << parse.Error;
  for (const TScriptCommand& command : parse.Commands) {
    const TCommandResult result = RunCommand(session, command);
    ASSERT_TRUE(result.Ok()) << command.Text << ": " << result.Message;
  }
}

// Binary mode keeps the line ends as they were written, so a difference between "\r\n" and "\n"
// counts as a difference. A file that cannot be opened gives an empty string, which lets the table
// test compare export files even for commands that write none.
std::string FileText(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using THandler = TScriptedDialogs::THandler;

// The user's typing: the box emptied, then `text` key by key.
void Type(QWidget& dialog, int id, const QString& text) {
  auto* box = Control<QLineEdit>(&dialog, id);
  ASSERT_NE(box, nullptr) << id;
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// Presses the buttons `ids` in order, then OK.
THandler Press(std::vector<int> ids) {
  return [ids](QDialog& dialog) {
    for (int id : ids) ClickControl(dialog, id);
    ClickControl(dialog, idOk);
    return dialog.result();
  };
}

// Types `texts` into their boxes, presses `ids`, then OK.
THandler TypeAndPress(std::map<int, QString> texts, std::vector<int> ids = {}) {
  return [texts, ids](QDialog& dialog) {
    for (const auto& [id, text] : texts) Type(dialog, id, text);
    for (int id : ids) ClickControl(dialog, id);
    ClickControl(dialog, idOk);
    return dialog.result();
  };
}

// A two-list dialog whose right-hand list ends up holding `right` (moved with buttons 129 and 128).
THandler MoveRight(std::vector<QString> right) {
  return [right](QDialog& dialog) {
    auto* left = Control<QListWidget>(&dialog, 124);
    auto* chosen = Control<QListWidget>(&dialog, 125);
    // Row 0 is taken each time because the rows below move up when one leaves. The loop relies on
    // button 128 removing the current row.
    while (chosen->count() > 0) {
      chosen->setCurrentRow(0);
      ClickControl(dialog, 128);
    }
    for (const QString& label : right) {
      // Each label is looked up afresh, since the moves before it have changed the left-hand list.
      // The whole label must match, and exactly one item may have it.
      const QList<QListWidgetItem*> found = left->findItems(label, Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1) << label.toStdString();
      // An ASSERT cannot be used in a lambda that returns a value, so the failure is noted by the
      // EXPECT above and the dialog is given up as cancelled, without pressing OK.
      if (found.size() != 1) return static_cast<int>(QDialog::Rejected);
      left->setCurrentItem(found[0]);
      ClickControl(dialog, 129);
    }
    ClickControl(dialog, idOk);
    return dialog.result();
  };
}

// The file dialog chooses `name`, after choosing the format `format` when one is given.
THandler ChooseFile(std::string name, QString format = {}) {
  return [name, format](QDialog& dialog) {
    auto& files = static_cast<TFileNameDialog&>(dialog);
    if (!format.isEmpty()) Control<QComboBox>(&dialog, 105)->setCurrentText(format);
    files.selectFile(QString::fromStdString(name));
    files.accept();
    return dialog.result();
  };
}

// For windows that only show something, such as the histogram: there is no control to set, so no
// button id is needed.
THandler Close() {
  return [](QDialog& dialog) {
    dialog.accept();
    return dialog.result();
  };
}

// The About trees box gets `text`, then OK.
THandler Notes(QString text) {
  return [text](QDialog& dialog) {
    Control<QPlainTextEdit>(&dialog, 317)->setPlainText(text);
    ClickControl(dialog, idOk);
    return dialog.result();
  };
}

// A test calls Prepare() to run the setup and open a window, queues its answers in user_, sends
// one command with window.Command(), and reads the outcome from Written(), the window and the
// recorded signals. The window and the batch run share the one display buffer, so a test takes
// Written() and deletes the window before it calls CliReport().
class TreesMenuTest : public ::testing::Test {
 protected:
  // front_end_ is built on user_, and session_ on front_end_, so the members must be declared in
  // that order. Destruction runs the other way: a window left in area_ by a failed ASSERT goes
  // with the area, while the session it was given still exists.
  TreesMenuTest() : front_end_(nullptr, user_), session_(&front_end_) {
    // The frame says " Ready" when a progress dialog closes, as when a window sends ready.
    QObject::connect(&front_end_, &TGuiFrontEnd::ready, [this] { signals_.push_back("ready"); });
    // Both front ends run under the same fixed time, so the moment at which a report is written
    // cannot make the two texts differ.
    setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
    ResetErrorInfo();
    // The buffer outlives the fixture, so it is cleared here and again in the destructor to keep
    // one test's text out of the next.
    DisplayBuffer().Clear();
    area_.resize(900, 640);
    area_.show();
  }
  ~TreesMenuTest() override {
    ResetErrorInfo();
    DisplayBuffer().Clear();
  }

  // A window on the session's active document inside the MDI area, made active.
  TTreeWindow& Show() {
    auto* window = new TTreeWindow(session_, *session_.ActiveDocument(), user_);
    QObject::connect(window, &TStatusChild::enableCommand, [this](int id, bool on) { enabled_[id] = on; });
    QObject::connect(window, &TStatusChild::checkCommand, [this](int id, bool on) { checked_[id] = on; });
    QObject::connect(window, &TStatusChild::distancesEnable, [this](bool on) { distances_.push_back(on); });
    QObject::connect(window, &TStatusChild::working, [this] { signals_.push_back("working"); });
    QObject::connect(window, &TStatusChild::ready, [this] { signals_.push_back("ready"); });
    // The text goes to posted_ and a bare "status" to signals_: the first tells what was sent, the
    // second when it came relative to "working" and "ready".
    QObject::connect(window, &TStatusChild::statusText, [this](const QString& text) {
      posted_.push_back(text.toStdString());
      signals_.push_back("status");
    });
    area_.addSubWindow(window);
    window->resize(640, 480);
    window->show();
    area_.setActiveSubWindow(window);
    return *window;
  }
  // The window on the document `setup` leaves active, and where the display buffer stands then.
  TTreeWindow& Prepare(const std::string& setup) {
    RunScript(session_, setup);
    ResetErrorInfo();
    user_.waits.clear();
    start_ = DisplayBuffer().Text().size();
    return Show();
  }
  // This must be read before CliReport(), which clears the buffer and fills it with other text, so
  // that start_ no longer fits. If the buffer were shorter than start_, substr() would throw.
  std::string Written() const { return DisplayBuffer().Text().substr(start_); }

  // What trevisk-cli writes for `command` after `setup`, on a session and display buffer of its own.
  static std::string CliReport(const std::string& setup, const std::string& command) {
    DisplayBuffer().Clear();
    TSession session;
    RunScript(session, setup);
    ResetErrorInfo();
    const std::size_t start = DisplayBuffer().Text().size();
    RunScript(session, command);
    return DisplayBuffer().Text().substr(start);
  }

  ClockVariable clock_;
  TScriptedDialogs user_;
  TGuiFrontEnd front_end_;
  TSession session_;
  QMdiArea area_;
  std::size_t start_ = 0;
  // The maps keep the last state sent for each command id, not the history. Reading an id that no
  // signal has named gives false.
  std::map<int, bool> enabled_;
  std::map<int, bool> checked_;
  // In order of arrival, so back() is the state the distance commands were left in.
  std::vector<bool> distances_;
  // One list for signals from both the window and the front end. A "ready" from either looks the
  // same here; only the order matters to the tests.
  std::vector<std::string> signals_;
  std::vector<std::string> posted_;  // the status texts the window sent the frame
};

// Template is the name under which the dialog is expected, and Handler plays the user in it.
struct TDialogStep {
  const char* Template;
  THandler Handler;
};

// Setup is run twice, once for the window and once for the batch run, so it must make the same
// document both times. Id with Dialogs and Answers drives the first run, and Cli the second.
struct TCase {
  const char* Name;
  std::string Setup;  // the batch front end's commands that make the document
  int Id;
  std::vector<TDialogStep> Dialogs;  // the dialogs and windows the command shows, in order
  std::vector<TAnswer> Answers;
  std::string Cli;  // the same command for the batch front end
};

// Each case is run through the window first and through the batch front end second, and both the
// text and the files written must agree byte for byte. Both runs export to the same path, so a
// file name that appears in a report is the same in both.
TEST_F(TreesMenuTest, EveryCommandWritesWhatTheBatchFrontEndWrites) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string exported = folder.filePath("exported.tre").toStdString();
  const std::string contree = folder.filePath("consensus.nex").toStdString();
  const std::string primates = "open " + Example("primates.nex") + " quick=no";
  const std::string gophers = "open " + Example("gophers.nex") + " quick=no";
  const std::string lice = gophers + "; block lice";
  // The fixed seed is what makes the two sessions generate the same trees. Without it the reports
  // could not be compared.
  const std::string resolved = "generate random trees=8 leaves=7 seed=5";
  const std::string twelve = "generate random trees=12 leaves=6 seed=9";
  const std::string small = "generate random trees=30 leaves=4 seed=3";

  // The ids pressed are changes to the dialog's initial state, not the full choice. In
  // "consensus", 102, 103, 104 and 122 are pressed and the command still lists five methods,
  // because strict is ticked already. In "consensus saved", 101 takes strict off and 102 adds
  // majority, which leaves "consensus majority" with the file asked for by 106.
  const TCase cases[] = {
      {"order", primates, cmOrder, {{"ORDER_DIALOG", Press({104})}}, {}, "order right"},
      {"show",
       twelve,
       cmShow,
       {{"SHOW_TREES_DIALOG", TypeAndPress({{167, "9"}, {168, "4"}}, {171})}},
       {},
       "show from=4 to=9 compress"},
      {"show all", primates, cmShow, {{"SHOW_TREES_DIALOG", Press({173})}}, {}, "show inactive"},
      {"duplicates", small, cmRemoveDuplicates, {}, {}, "duplicates"},
      {"rooted", primates + "; rooting unrooted", cmRooted, {}, {}, "rooting rooted"},
      {"unrooted", primates, cmUnrooted, {}, {}, "rooting unrooted"},
      {"outgroup rooting",
       primates + "; outgroup Hylobates 'Macaca mulatta'",
       cmRootedWithOutgroup,
       {},
       {},
       "rooting outgroup"},
      {"outgroup",
       primates,
       cmOutgroup,
       {{"OUTGROUP_DIALOG", MoveRight({"Hylobates", "Macaca mulatta"})}},
       {},
       "outgroup Hylobates 'Macaca mulatta'"},
      {"prune", primates, cmPrune, {{"DELETE_RESTORE_DIALOG", MoveRight({"Pongo"})}}, {}, "prune Pongo"},
      {"statistics", small, cmStatistics, {{"HISTOGRAM_DIALOG", Close()}}, {}, "statistics"},
      {"save to file",
       primates,
       cmSaveToFile,
       {{"TREES_EXPORT_DIALOG", ChooseFile(exported, "Hennig86 tree file")}},
       {},
       "export " + exported + " format=hennig86"},
      {"save as phylip",
       resolved,
       cmSaveToFile,
       {{"TREES_EXPORT_DIALOG", ChooseFile(exported, "PHYLIP")}},
       {},
       "export " + exported + " format=phylip"},
      {"select",
       twelve,
       cmSelect,
       {{"SELECT_TREES_DIALOG", TypeAndPress({{167, "2-4 7"}}, {170})}},
       {},
       "select 2-4 7"},
      {"select all",
       twelve + "; select 3",
       cmSelect,
       {{"SELECT_TREES_DIALOG", Press({169})}},
       {},
       "select all"},
      {"compare tree with",
       resolved,
       cmCompareTreeWith,
       {{"COMPARE_TREE_WITH_DIALOG", TypeAndPress({{175, "5"}}, {162, 163, 160, 174})}},
       {},
       "compare-tree 5 partitions triplets quartets nni agreement"},
      {"consensus",
       primates,
       cmConsensus,
       {{"CONSENSUS_DIALOG", Press({102, 103, 104, 122})}},
       {},
       "consensus strict majority semistrict nelson adams"},
      {"consensus saved",
       primates,
       cmConsensus,
       {{"CONSENSUS_DIALOG", Press({101, 102, 106})}, {"SAVE_CONTREE_DIALOG", ChooseFile(contree)}},
       {},
       "consensus majority save=" + contree},
      {"partitions", resolved, cmPartitions, {{"HISTOGRAM_DIALOG", Close()}}, {}, "distances partitions"},
      {"triplets",
       resolved,
       cmTriplets,
       {{"TRIPLETS_DIALOG", Press({110})}, {"HISTOGRAM_DIALOG", Close()}},
       {},
       "distances triplets value=s"},
      {"quartets",
       resolved,
       cmQuartets,
       {{"QUARTETS_DIALOG", Press({112})}, {"HISTOGRAM_DIALOG", Close()}},
       {},
       "distances quartets value=sd"},
      {"quartets all",
       resolved,
       cmQuartets,
       {{"QUARTETS_DIALOG", Press({113})}},
       {},
       "distances quartets value=all"},
      {"nni",
       resolved,
       cmNni,
       {{"NNI_DIALOG", Press({159})}, {"HISTOGRAM_DIALOG", Close()}},
       {},
       "distances nni variant=drs"},
      {"agreement", resolved, cmAgreement, {{"HISTOGRAM_DIALOG", Close()}}, {}, "distances agreement"},
      {"reconcile", lice, cmReconcile, {{"RECONCILED_DIALOG", Close()}}, {}, "reconcile"},
      {"map onto all trees",
       lice,
       cmMapAll,
       {{"MAP_ONTO_DIALOG", Press({328})}, {"HISTOGRAM_DIALOG", Close()}, {"HISTOGRAM_DIALOG", Close()}},
       {},
       "map-all blocks=current"},
      {"prune each leaf", lice, cmPruneEachLeaf, {}, {}, "prune-each-leaf"},
      {"map options",
       lice,
       cmMapOptions,
       {{"MAP_OPTIONS_DIALOG", Press({323, 330})}},
       {},
       "map-options absence=absent widespread=no"},
      {"heuristic search",
       lice,
       cmHeuristicSearch,
       {{"HEURISTIC_DIALOG", Press({139, 326})}},
       {TAnswer::Yes},
       "search swap=spr criterion=losses"},
      {"about trees",
       primates,
       cmAboutTrees,
       {{"ADD_COMMENTS_DIALOG", Notes("Hominoid hypotheses")}},
       {},
       "notes Hominoid hypotheses"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Two cases export to the same path, and a file left by an earlier one would pass for the
    // output of this one.
    std::remove(exported.c_str());
    std::remove(contree.c_str());
    DisplayBuffer().Clear();
    TTreeWindow& window = Prepare(c.Setup);
    // The answers are queued before the command, because Command() returns only after its dialogs
    // have closed. They are used in the order given.
    for (const TDialogStep& step : c.Dialogs) user_.OnDialog(step.Template, step.Handler);
    for (TAnswer answer : c.Answers) user_.Answer(answer);
    // True means that the window took the command, not that it succeeded: a cancelled or refused
    // command gives true as well. What it did is checked below.
    ASSERT_TRUE(window.Command(c.Id));
    EXPECT_TRUE(user_.AllUsed());
    const std::string gui = Written();
    // The files are read into strings and removed before the batch run, which writes to the same
    // paths. If the batch run then wrote nothing, FileText() would give an empty string and the
    // comparison would fail.
    const std::string guiExport = FileText(exported);
    const std::string guiContree = FileText(contree);
    std::remove(exported.c_str());
    std::remove(contree.c_str());
    // With the window gone, nothing of it can write to the display buffer during the batch run.
    delete &window;

    const std::string cli = CliReport(c.Setup, c.Cli);
    EXPECT_EQ(gui, cli);
    // Only the options and the notes are kept without a report.
    if (c.Id != cmMapOptions && c.Id != cmAboutTrees) {
      // Two empty reports would be equal too, so the command's heading must be there to show that
      // something was compared.
      EXPECT_NE(gui.find("\nCOMMAND"), std::string::npos) << gui;
    }
    EXPECT_EQ(guiExport, FileText(exported));
    EXPECT_EQ(guiContree, FileText(contree));
    // A message with just an OK button is a notice that no case here expects. The search's Yes/No
    // question is expected and passes.
    for (const TShownMessage& message : user_.messages) {
      if (message.Buttons == TMessageButtons::Ok) ADD_FAILURE() << "message " << message.Text.toStdString();
    }
    // user_ serves the whole loop, so a message left here would be reported again under the next
    // case's name.
    user_.messages.clear();
  }
}

// For each dialog that can be cancelled first, the report, the status line and the tree order must
// be as before. AllUsed() shows that the dialog really came up, since a command that did nothing
// at all would pass the other checks.
TEST_F(TreesMenuTest, CancelInADialogWritesAndChangesNothing) {
  const std::string primates = "open " + Example("primates.nex") + " quick=no";
  const std::string lice = "open " + Example("gophers.nex") + " quick=no; block lice";
  const THandler cancel = [](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  };
  struct TCancel {
    std::string Setup;
    int Id;
    const char* Template;
  };
  const TCancel cases[] = {
      {primates, cmOrder, "ORDER_DIALOG"},
      {primates, cmShow, "SHOW_TREES_DIALOG"},
      {primates, cmOutgroup, "OUTGROUP_DIALOG"},
      {primates, cmPrune, "DELETE_RESTORE_DIALOG"},
      {primates, cmSaveToFile, "TREES_EXPORT_DIALOG"},
      {primates, cmSelect, "SELECT_TREES_DIALOG"},
      {primates, cmCompareTreeWith, "COMPARE_TREE_WITH_DIALOG"},
      {primates, cmConsensus, "CONSENSUS_DIALOG"},
      {primates, cmTriplets, "TRIPLETS_DIALOG"},
      {primates, cmQuartets, "QUARTETS_DIALOG"},
      {primates, cmAboutTrees, "ADD_COMMENTS_DIALOG"},
      {"generate random trees=4 leaves=5 seed=2", cmNni, "NNI_DIALOG"},
      {lice, cmMapAll, "MAP_ONTO_DIALOG"},
      {lice, cmMapOptions, "MAP_OPTIONS_DIALOG"},
  };
  for (const TCancel& c : cases) {
    SCOPED_TRACE(c.Template);
    TTreeWindow& window = Prepare(c.Setup);
    // A reference, so the check after the command sees the profile's present state, while `status`
    // and `order` are copies of what it was before.
    const TProfile& profile = *window.Document().CurrentProfile();
    const std::string status = window.StatusText().toStdString();
    const int order = profile.Selection.OrderMode;
    user_.OnDialog(c.Template, cancel);
    ASSERT_TRUE(window.Command(c.Id));
    EXPECT_TRUE(user_.AllUsed());
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(window.StatusText().toStdString(), status);
    EXPECT_EQ(profile.Selection.OrderMode, order);
    // Only the cases on the primates document can fail here. For the generated and gophers
    // documents the second half is false, whatever Modified() says.
    EXPECT_FALSE(session_.Modified(window.Number()) && c.Setup == primates);
    delete &window;
  }
}

// Cancelling the second dialog gives up the file, not the consensus. The report must equal that of
// a plain "consensus strict", strict being what the first dialog has ticked when only 106 is
// pressed.
TEST_F(TreesMenuTest, ConsensusWithoutItsFileWhenTheSaveDialogIsCancelled) {
  const std::string primates = "open " + Example("primates.nex") + " quick=no";
  TTreeWindow& window = Prepare(primates);
  user_.OnDialog("CONSENSUS_DIALOG", Press({106}));
  user_.OnDialog("SAVE_CONTREE_DIALOG", [](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  });
  ASSERT_TRUE(window.Command(cmConsensus));
  EXPECT_TRUE(user_.AllUsed());
  const std::string gui = Written();
  delete &window;
  EXPECT_EQ(gui, CliReport(primates, "consensus strict"));
}

// The proposal is the first tree that is not the current one: with tree 1 current it is 2, with
// tree 3 current it is 1. Pressing OK on the untouched dialog must then compare with that tree,
// using the measures the batch command uses by default.
TEST_F(TreesMenuTest, CompareTreeWithProposesAnotherTreeThanTheCurrentOne) {
  struct TProposal {
    int current;
    QString proposed;
  };
  for (const TProposal& c : {TProposal{1, "2"}, TProposal{3, "1"}}) {
    SCOPED_TRACE(c.current);
    const std::string setup = "generate random trees=5 leaves=6 seed=4; tree " + std::to_string(c.current);
    TTreeWindow& window = Prepare(setup);
    QString shown;
    // Capturing `shown` by reference is fine because the handler runs inside Command(), while the
    // variable is still in scope.
    user_.OnDialog("COMPARE_TREE_WITH_DIALOG", [&shown](QDialog& dialog) {
      shown = Control<QLineEdit>(&dialog, 175)->text();
      ClickControl(dialog, idOk);
      return dialog.result();
    });
    ASSERT_TRUE(window.Command(cmCompareTreeWith));
    EXPECT_EQ(shown, c.proposed);
    const std::string gui = Written();
    delete &window;
    EXPECT_EQ(gui, CliReport(setup, "compare-tree " + c.proposed.toStdString()));
  }
}

// Pressing 161 unticks the one measure that is ticked when the dialog opens, so OK is given with
// nothing to compute.
TEST_F(TreesMenuTest, NoMeasureInCompareTreeWithWritesNothing) {
  TTreeWindow& window = Prepare("generate random trees=5 leaves=6 seed=4");
  user_.OnDialog("COMPARE_TREE_WITH_DIALOG", Press({161}));
  ASSERT_TRUE(window.Command(cmCompareTreeWith));
  EXPECT_TRUE(user_.AllUsed());
  EXPECT_EQ(Written(), "");
  EXPECT_TRUE(user_.waits.empty()) << "no progress dialog";
  delete &window;
}

TEST_F(TreesMenuTest, SelectRefreshesTheStatusLineAndTheMenus) {
  TTreeWindow& window = Prepare("generate random trees=12 leaves=6 seed=9");
  EXPECT_EQ(window.StatusText(), " Ready (12 trees of which 12 are active)");
  // "2-4 7" names trees 2, 3, 4 and 7, hence the 4 active trees expected below.
  user_.OnDialog("SELECT_TREES_DIALOG", TypeAndPress({{167, "2-4 7"}}, {170}));
  ASSERT_TRUE(window.Command(cmSelect));
  EXPECT_EQ(window.StatusText(), " Ready (12 trees of which 4 are active)");
  EXPECT_TRUE(enabled_[cmConsensus]);
  EXPECT_TRUE(distances_.back());

  user_.OnDialog("SELECT_TREES_DIALOG", TypeAndPress({{167, "5"}}));
  ASSERT_TRUE(window.Command(cmSelect));
  EXPECT_EQ(window.StatusText(), " Ready (12 trees of which 1 are active)");
  // With a single active tree there is nothing to compare or combine, so these go gray. Select
  // itself must stay enabled, or the user could not get the other trees back.
  for (int id : {cmConsensus, cmCompareTreeWith, cmRemoveDuplicates}) EXPECT_FALSE(enabled_[id]) << id;
  EXPECT_TRUE(enabled_[cmSelect]);
  EXPECT_FALSE(distances_.back());
  EXPECT_TRUE(user_.waits.empty()) << "the re-examination's dialog closes without waiting for OK";
  delete &window;
}

// Three leaves allow just three resolved rooted trees, one for each pair that can be joined first,
// so 40 random trees must repeat. Duplicates are made inactive, not deleted: the status line still
// counts 40 trees.
TEST_F(TreesMenuTest, RemoveDuplicatesRefreshesTheStatusLineAndTheMenus) {
  TTreeWindow& window = Prepare("generate random trees=40 leaves=3 seed=7");
  const TProfile& profile = *window.Document().CurrentProfile();
  ASSERT_TRUE(window.Command(cmRemoveDuplicates));
  EXPECT_EQ(profile.ActiveCount(), 3) << "the three rooted trees of three leaves";
  EXPECT_EQ(window.StatusText(), " Ready (40 trees of which 3 are active)");
  EXPECT_NE(Written().find("COMMAND: Trees Remove Duplicates"), std::string::npos);
  EXPECT_EQ(user_.waits, (std::vector<QString>{"REMOVE_DUPLICATES_INFO_DIALOG"}));
  EXPECT_TRUE(enabled_[cmConsensus]);
  EXPECT_TRUE(distances_.back());
  delete &window;
}

TEST_F(TreesMenuTest, PrintOpensThePreviewWhileTheFrameSaysWorking) {
  TTreeWindow& window = Prepare("open " + Example("primates.nex") + " quick=no");
  int pages = 0;
  user_.OnDialog("TREE_PRINT_PREVIEW_DIALOG", [&pages](QDialog& dialog) {
    pages = static_cast<TPrintPreviewDialog&>(dialog).Pages();
    dialog.reject();
    return dialog.result();
  });
  // Opening the window has already sent signals, and the exact list expected below must hold only
  // those of the print command.
  signals_.clear();
  ASSERT_TRUE(window.Command(cmPrintTrees));
  EXPECT_TRUE(user_.AllUsed());
  EXPECT_GE(pages, 1);
  // "working" comes as the preview opens and "ready" after it closes. The "status" at the end puts
  // the window's own text back in place of the frame's.
  EXPECT_EQ(signals_, (std::vector<std::string>{"working", "ready", "status"}));
  EXPECT_EQ(Written(), "");
  delete &window;
}

TEST_F(TreesMenuTest, TheOutgroupsMessagesAreShownOnceAndGrayRootingWithIt) {
  const std::string primates = "open " + Example("primates.nex") + " quick=no";
  {
    TTreeWindow& window = Prepare(primates);
    user_.OnDialog("OUTGROUP_DIALOG", MoveRight({"Homo", "Gorilla"}));
    ASSERT_TRUE(window.Command(cmOutgroup));
    // Comparing with a list of one text also checks that the message was not shown twice.
    EXPECT_EQ(user_.TakeTexts(), (std::vector<QString>{"Unable to root trees with this outgroup."}));
    EXPECT_FALSE(enabled_[cmRootedWithOutgroup]);
    const std::string gui = Written();
    delete &window;
    EXPECT_EQ(gui, CliReport(primates, "outgroup Homo Gorilla"));
  }
  {
    // Without Gorilla the three outer leaves are an outgroup of every tree; with it again, not of
    // the tree that pairs Gorilla with Pongo.
    const std::string setup =
        primates + "; prune Gorilla; outgroup Pongo Hylobates 'Macaca mulatta'; rooting outgroup";
    TTreeWindow& window = Prepare(setup);
    // The outgroup has to be valid at the start, since the message expected below is about losing
    // it.
    EXPECT_TRUE(window.Document().CurrentProfile()->OutgroupValid);
    // An empty right-hand list means no leaf stays pruned, so Gorilla returns. The batch form of
    // the same is "prune" without names.
    user_.OnDialog("DELETE_RESTORE_DIALOG", MoveRight({}));
    ASSERT_TRUE(window.Command(cmPrune));
    EXPECT_EQ(user_.TakeTexts(), (std::vector<QString>{"No longer able to root trees with outgroup."}));
    EXPECT_FALSE(enabled_[cmRootedWithOutgroup]);
    // Rooting with the outgroup was in force and is no longer possible, so the check mark must
    // move to the unrooted command.
    EXPECT_TRUE(checked_[cmUnrooted]);
    EXPECT_FALSE(checked_[cmRootedWithOutgroup]);
    const std::string gui = Written();
    delete &window;
    EXPECT_EQ(gui, CliReport(setup, "prune"));
  }
}

TEST_F(TreesMenuTest, TheSearchAsksFirstAndNothingHappensOnNo) {
  TTreeWindow& window = Prepare("open " + Example("gophers.nex") + " quick=no; block lice");
  user_.Answer(TAnswer::No);
  ASSERT_TRUE(window.Command(cmHeuristicSearch));
  // An ASSERT, because the lines below index messages[0].
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "Trees currently in TREES block will be lost. Do you wish to continue?");
  EXPECT_EQ(user_.messages[0].Caption, "TREVISK");
  EXPECT_EQ(user_.messages[0].Buttons, TMessageButtons::YesNo);
  // The question comes before the options dialog, so No must end the command before that dialog is
  // shown. The two host trees are then still in the block.
  EXPECT_TRUE(user_.dialogs_run.empty());
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(window.Document().Main()->TreeCount(), 2);
  delete &window;
}

TEST_F(TreesMenuTest, ASearchForADocumentWithoutHostTreesPutsTreesAtTheTopOfTheBlockList) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The gophers and their parasites without the host trees.
  std::string text = FileText(Example("gophers.nex"));
  // This drops everything from the TREES block to the end of the file, not the block alone. If the
  // example had no such line, find() would give npos and erase() would throw, failing the test.
  text.erase(text.find("BEGIN TREES;"));
  const std::string file = folder.filePath("hostless.nex").toStdString();
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the setup opens it.
  std::ofstream(file, std::ios::binary) << text;
  const std::string setup = "open " + file + " quick=no; block 2";
  TTreeWindow& window = Prepare(setup);
  auto* blocks = Control<QComboBox>(&window.SpeedBar(), idBlockList);
  ASSERT_NE(blocks, nullptr);
  ASSERT_EQ(blocks->count(), 2);
  EXPECT_EQ(blocks->currentText(), "BLOCK 2");
  EXPECT_EQ(blocks->currentIndex(), 1);

  user_.OnDialog("HEURISTIC_DIALOG", Press({}));
  // The search's counters as the finished dialog shows them, against its report.
  std::map<int, std::string> counters;
  // OnWait answers a progress dialog that has finished and waits for OK, so the labels hold their
  // final values. The handler has to press OK itself.
  user_.OnWait("TREE_SEARCH_DIALOG", [&counters](QDialog& dialog) {
    for (int id : {static_cast<int>(piStatus), 143, 144, 145, 147})
      counters[id] = Control<QLabel>(&dialog, id)->text().toStdString();
    ClickControl(dialog, idOk);
  });
  ASSERT_TRUE(window.Command(cmHeuristicSearch));
  EXPECT_TRUE(user_.messages.empty()) << "no trees to lose, no question";
  EXPECT_TRUE(user_.AllUsed());
  // The new block goes in at the top, so the current one moves from index 1 to 2. Its name must
  // stay selected, or the user would be switched to another block.
  ASSERT_EQ(blocks->count(), 3);
  EXPECT_EQ(blocks->itemText(0), "Trees");
  EXPECT_EQ(blocks->currentText(), "BLOCK 2");
  EXPECT_EQ(blocks->currentIndex(), 2);
  EXPECT_GT(window.Document().Main()->ActiveCount(), 0);
  const std::string gui = Written();
  EXPECT_EQ(counters[piStatus], "Successful");
  EXPECT_EQ(counters[145], "NNI");
  // The line break belongs to the text searched for: without it, a counter of 1 would also be
  // found in a report that says 12.
  EXPECT_NE(gui.find("   Trees found = " + counters[143] + "\n"), std::string::npos) << counters[143];
  EXPECT_NE(gui.find("   Minimal value = " + counters[144] + "\n"), std::string::npos) << counters[144];
  EXPECT_NE(gui.find("   Total number of rearrangments tried = " + counters[147] + "\n"), std::string::npos)
      << counters[147];
  EXPECT_EQ(window.Document().Main()->TreeCount(), std::stoi(counters[143]));
  delete &window;
  EXPECT_EQ(gui, CliReport(setup, "search"));
}

// The command is sent straight to the window, past the grayed menu item, so this tests the check
// made by the command itself. The refusal is shown as a message and leaves the report empty.
TEST_F(TreesMenuTest, ARefusedCommandSaysWhy) {
  // The TREES block is no DISTRIBUTION block to map from (the menu grays this).
  TTreeWindow& window = Prepare("open " + Example("primates.nex") + " quick=no");
  ASSERT_TRUE(window.Command(cmPruneEachLeaf));
  EXPECT_EQ(user_.TakeTexts(),
            (std::vector<QString>{
                "the current block is not a DISTRIBUTION block (choose one with the block list)"}));
  EXPECT_EQ(Written(), "");
  delete &window;
}

TEST_F(TreesMenuTest, TheStatusLineGetsTheWindowsTextBackAfterACommand) {
  const std::string lice = "open " + Example("gophers.nex") + " quick=no; block lice";
  struct TAfter {
    std::string Setup;
    int Id;
    std::vector<TDialogStep> Dialogs;
  };
  const TAfter cases[] = {
      {"open " + Example("primates.nex") + " quick=no", cmShow, {{"SHOW_TREES_DIALOG", Press({})}}},
      {"open " + Example("primates.nex") + " quick=no",
       cmPrintTrees,
       {{"TREE_PRINT_PREVIEW_DIALOG", Close()}}},
      {lice, cmPruneEachLeaf, {}},
      {lice, cmReconcile, {{"RECONCILED_DIALOG", Close()}}},
  };
  for (const TAfter& c : cases) {
    SCOPED_TRACE(c.Id);
    TTreeWindow& window = Prepare(c.Setup);
    for (const TDialogStep& step : c.Dialogs) user_.OnDialog(step.Template, step.Handler);
    // Showing the window has posted its status text already, and that must not pass for the text
    // sent after the command.
    signals_.clear();
    posted_.clear();
    ASSERT_TRUE(window.Command(c.Id));
    EXPECT_TRUE(user_.AllUsed());
    ASSERT_FALSE(posted_.empty());
    EXPECT_EQ(signals_.back(), "status") << "after the frame's \" Ready\"";
    // Being last means something only if a "ready" came before it, so its presence is checked as
    // well.
    EXPECT_NE(std::find(signals_.begin(), signals_.end(), "ready"), signals_.end());
    EXPECT_EQ(posted_.back(), window.StatusText().toStdString());
    EXPECT_EQ(window.StatusText().toStdString(), window.Document().CurrentProfile()->StatusText());
    delete &window;
  }
}

TEST_F(TreesMenuTest, LeftLightRootedIsOfferedForResolvedTreesOfFewerThanTwentyLeaves) {
  struct TOffer {
    std::string Setup;
    bool offered;
  };
  // The first two cases stand on either side of the limit, 19 and 20 leaves. The last two show
  // that only active trees count: not every primates tree is resolved, but trees 1 to 4 are, so
  // selecting them makes the offer appear.
  const TOffer cases[] = {
      {"generate random trees=3 leaves=19 seed=6", true},
      {"generate random trees=3 leaves=20 seed=6", false},
      {"open " + Example("primates.nex") + " quick=no", false},
      {"open " + Example("primates.nex") + " quick=no; select 1-4", true},
  };
  for (const TOffer& c : cases) {
    SCOPED_TRACE(c.Setup);
    TTreeWindow& window = Prepare(c.Setup);
    // Starts as the opposite of what is expected, so the check fails if the dialog never runs.
    bool enabled = !c.offered;
    user_.OnDialog("ORDER_DIALOG", [&enabled, offered = c.offered](QDialog& dialog) {
      enabled = Control<QRadioButton>(&dialog, 313)->isEnabled();
      if (offered) ClickControl(dialog, 313);
      ClickControl(dialog, idOk);
      return dialog.result();
    });
    ASSERT_TRUE(window.Command(cmOrder));
    EXPECT_EQ(enabled, c.offered);
    const std::string gui = Written();
    delete &window;
    if (c.offered) {
      EXPECT_NE(gui.find("COMMAND: Trees Order Left light Rooted"), std::string::npos) << gui;
      EXPECT_EQ(gui, CliReport(c.Setup, "order llr"));
    }
  }
}

TEST_F(TreesMenuTest, SaveToFileOffersFreqparsAndPhylipOnlyForResolvedTrees) {
  // The generated trees are resolved, while the primates file holds at least one tree that is not.
  // NEXUS must head the list in both cases.
  for (bool resolved : {false, true}) {
    SCOPED_TRACE(resolved);
    TTreeWindow& window = Prepare(resolved ? "generate random trees=3 leaves=6 seed=6"
                                           : "open " + Example("primates.nex") + " quick=no");
    QStringList formats;
    user_.OnDialog("TREES_EXPORT_DIALOG", [&formats](QDialog& dialog) {
      formats = static_cast<TFileNameDialog&>(dialog).Formats();
      dialog.reject();
      return dialog.result();
    });
    ASSERT_TRUE(window.Command(cmSaveToFile));
    EXPECT_EQ(formats.contains("PHYLIP"), resolved);
    EXPECT_EQ(formats.contains("FREQPARS"), resolved);
    // value(0) gives an empty string for an empty list, so a dialog without formats fails this
    // check and does not crash the test.
    EXPECT_EQ(formats.value(0), "NEXUS");
    EXPECT_EQ(Written(), "");
    delete &window;
  }
}

TEST_F(TreesMenuTest, AboutTreesKeepsTheBoxsSoftLineBreaksOutOfTheWrittenNotes) {
  TTreeWindow& window = Prepare("generate random trees=3 leaves=6 seed=6");
  QString text;
  // Shorter than a report line (255 characters), longer than a line of the box.
  for (int i = 1; i <= 15; ++i) text += QStringLiteral("hypothesis %1 ").arg(i);
  // Nine pieces of 13 characters and six of 14 make 201, and trimming the last space leaves 200.
  text = text.trimmed();
  user_.OnDialog("ADD_COMMENTS_DIALOG", Notes(text));
  ASSERT_TRUE(window.Command(cmAboutTrees));
  const std::string notes = window.Document().CurrentProfile()->Notes;
  // "\r\r\n" marks a line break that the box made by wrapping, as opposed to one the user typed.
  // The profile keeps these marks in its notes.
  EXPECT_NE(notes.find("\r\r\n"), std::string::npos) << "the box wraps a text this long";
  EXPECT_EQ(Written(), "");
  // The command is run on the same session, so its text lands after start_ and Written() returns
  // it. The notes must come out as one line: the marks are removed and nothing takes their place,
  // since the spaces between the words are still in the text.
  RunScript(session_, "notes");
  EXPECT_EQ(Written(), text.toStdString() + "\n");
  delete &window;
}

}  // namespace
