/*
 * Tests the main frame: its menus, the commands enabled in each of its states, its status line,
 * its help and the closing of its windows. A fake child window takes the place of editors and tree
 * windows. The tests emit its signals to bring the frame into a state, then read the state of the
 * menu actions and the status text, or look at which commands the frame handed to the child.
 * Closed windows are deleted later by Qt, so tests that look at what is left carry out those
 * deletions themselves first.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

#include "app/commands/file_commands.h"
#include "app/gui/command_ids.h"
#include "app/gui/command_table.h"
#include "app/gui/log_window.h"
#include "app/gui/main_frame.h"
#include "app/gui/status_child.h"
#include "app/gui/status_line.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "profile/profile.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// A child that records the commands it is given and answers the compatibility question as told.
class TFakeChild : public TStatusChild {
 public:
  // The title matters to the frame, which tells tree windows from other children by it; compatible
  // is the fixed answer to ProfileActive().
  explicit TFakeChild(const QString& title, bool compatible = false) : compatible_(compatible) {
    setWindowTitle(title);
  }
  // Returns true for every id, so the tests see where a command goes and not what it does.
  bool Command(int id) override {
    commands.push_back(id);
    return true;
  }
  // Counts the calls, so that a test can tell which windows were asked and which were passed over;
  // the document itself is not looked at.
  bool ProfileActive(const TTreeFile&) override {
    ++asked;
    return compatible_;
  }
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event makes close() return false and keeps the window, as a child does whose
    // user cancels. A test can switch this while it runs.
    if (refuse_close) {
      event->ignore();
    } else {
      TStatusChild::closeEvent(event);
    }
  }

  std::vector<int> commands;
  int asked = 0;
  bool refuse_close = false;

 private:
  bool compatible_;
};

// A command's id with the enabled state expected for it.
struct TState {
  int id;
  bool enabled;
};

class FrameTest : public ::testing::Test {
 protected:
  // Showing the frame activates its log window, so every test with this fixture starts in the log
  // window's state.
  void SetUp() override { frame_.show(); }

  // A child put into the frame, owned by the frame's MDI area.
  TFakeChild* Child(const QString& title, bool compatible = false) {
    auto* child = new TFakeChild(title, compatible);
    frame_.AddChild(child);
    return child;
  }
  // A document of a session of its own, so that the frame makes no window for it.
  TTreeFile& Open(const char* name) {
    const TCommandResult result = OpenFile(documents_, {std::string(TREVISK_EXAMPLES) + "/" + name, false});
    EXPECT_TRUE(result.Ok()) << result.Message;
    // The reference points into documents_ and stays good while that session keeps the document.
    return *documents_.ActiveDocument();
  }
  void ExpectStates(const std::vector<TState>& states) {
    for (const TState& state : states) {
      // A failed ASSERT leaves only this helper: the remaining states are skipped, but the calling
      // test goes on.
      ASSERT_NE(frame_.Action(state.id), nullptr) << state.id;
      EXPECT_EQ(frame_.Action(state.id)->isEnabled(), state.enabled) << "command " << state.id;
    }
  }
  // A popup is grayed through the action that stands for it in the menu bar, not through the menu
  // itself.
  bool TreesEnabled() const { return frame_.TreesPopup()->menuAction()->isEnabled(); }
  // The position counts separators too, since actions() contains them.
  bool TreesSubEnabled(int position) const { return frame_.TreesPopup()->actions()[position]->isEnabled(); }
  QString Status() const { return frame_.StatusLine().Text(); }

  // Declared before the frame and therefore destroyed after it, so the documents outlive the
  // windows that were told about them.
  TSession documents_;
  TScriptedDialogs user_;
  TMainFrame frame_{user_, TSettings{}};
};

TEST_F(FrameTest, StartsWithItsTitleTheLogWindowAndAReadyStatusLine) {
  EXPECT_EQ(frame_.windowTitle(), "TREVISK 2.0");
  // The log window, active once the frame is shown, posts its own text.
  EXPECT_EQ(Status(), QStringLiteral(" Ready (%1 bytes in buffer)").arg(DisplayBuffer().ByteCount()));
  ASSERT_NE(frame_.LogWindow(), nullptr);
  EXPECT_EQ(frame_.LogWindow()->windowTitle(), "Log");
  EXPECT_EQ(frame_.MdiArea().subWindowList().size(), 1);
  EXPECT_EQ(DisplayBuffer().Title(), "TREVISK 2.0");
}

// The frame is not shown here, unlike in the fixture, so the log window has not become active and
// posted its own text over the plain one.
TEST(FrameStartTest, TheStatusLineReadsReady) {
  TScriptedDialogs user;
  TMainFrame frame(user, TSettings{});
  EXPECT_EQ(frame.StatusLine().Text(), " Ready");
}

TEST_F(FrameTest, TheMenuHasSixPopupsWithTheirItemsSeparatorsAndSubPopups) {
  const QList<QAction*> popups = frame_.menuBar()->actions();
  std::vector<QString> titles;
  for (QAction* popup : popups) titles.push_back(popup->text());
  EXPECT_EQ(titles, (std::vector<QString>{"&File", "&Edit", "&Generate", "&Trees", "&Window", "&Help"}));

  // The File popup, separators as empty names.
  std::vector<QString> file;
  // Items are named "cmd" and their id, so this pins both the order of the items and the places of
  // the separators.
  for (QAction* item : frame_.Popup(0)->actions())
    file.push_back(item->isSeparator() ? "" : item->objectName());
  EXPECT_EQ(file, (std::vector<QString>{"cmd24329", "cmd24330", "cmd280", "", "cmd24333", "cmd24334", "",
                                        "cmd271", "cmd272", "cmd224", "cmd270", "", "cmd223", "cmd227",
                                        "cmd226", "", "cmd229", "", "cmd24340"}));

  const QList<QAction*> trees = frame_.TreesPopup()->actions();
  // Guards the indexing below. The three position constants count from the start of the popup,
  // separators included, so an item inserted before them has to move them as well.
  ASSERT_EQ(trees.size(), 22);
  EXPECT_EQ(trees[kRootingPosition]->text(), "&Rooting");
  EXPECT_EQ(trees[kDistancesPosition]->text(), "&Tree-to-tree distances");
  EXPECT_EQ(trees[kMapTreesPosition]->text(), "&Map trees");
  std::vector<QString> map;
  for (QAction* item : trees[kMapTreesPosition]->menu()->actions()) {
    map.push_back(item->isSeparator() ? "" : item->objectName());
  }
  EXPECT_EQ(map, (std::vector<QString>{"cmd235", "cmd246", "cmd247", "", "cmd276", "", "cmd236"}));
  EXPECT_EQ(trees.back()->objectName(), "cmd237");
}

TEST_F(FrameTest, ItemsCarryTheirIdsTextsAndKeys) {
  struct Case {
    int id;
    const char* text;
    QKeySequence key;
  };
  // Where a text has a tab, the part after it is shown as the key, so text and key have to be
  // changed together. Open, Save and Exit take the platform's standard key instead and carry none
  // in their text.
  for (const Case& c : {Case{cmUndo, "&Undo\tAlt+Backspace", QKeySequence(Qt::ALT | Qt::Key_Backspace)},
                        Case{cmCut, "&Cut\tShift+Delete", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                        Case{cmCopy, "C&opy\tCtrl+Insert", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                        Case{cmPaste, "&Paste\tShift+Insert", QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
                        Case{cmDelete, "&Delete\tCtrl+Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                        Case{cmTile, "&Tile\tShift+F5", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
                        Case{cmCascade, "&Cascade\tShift+F4", QKeySequence(Qt::SHIFT | Qt::Key_F4)},
                        Case{cmHelpIndex, "&Index\tF1", QKeySequence(Qt::Key_F1)},
                        Case{cmFileOpen, "&Open...", QKeySequence(QKeySequence::Open)},
                        Case{cmFileSave, "&Save", QKeySequence(QKeySequence::Save)},
                        Case{cmExit, "E&xit", QKeySequence(QKeySequence::Quit)},
                        Case{cmAbout, "&About TREVISK...", QKeySequence()}}) {
    QAction* action = frame_.Action(c.id);
    ASSERT_NE(action, nullptr) << c.id;
    EXPECT_EQ(action->text(), c.text);
    // The id is stored twice, as the action's data and in its object name: id 271 gives "cmd271".
    EXPECT_EQ(action->data().toInt(), c.id);
    EXPECT_EQ(action->objectName(), QStringLiteral("cmd%1").arg(c.id));
    // An empty key in the table means that the item must have no shortcut at all.
    if (c.key.isEmpty()) {
      EXPECT_TRUE(action->shortcuts().isEmpty()) << c.id;
    } else {
      ASSERT_FALSE(action->shortcuts().isEmpty()) << c.id;
      // Qt treats the first shortcut of an action as its primary one, so the order of the list
      // matters and not just its content.
      EXPECT_EQ(action->shortcuts().front(), c.key) << c.id;
    }
  }
  // The desktop's keys come after the program's own.
  EXPECT_TRUE(frame_.Action(cmUndo)->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
  EXPECT_TRUE(frame_.Action(cmCopy)->shortcuts().contains(QKeySequence(QKeySequence::Copy)));
}

TEST_F(FrameTest, StateOneTheLogWindow) {
  // No signal is needed before this check, since the log window became active when the fixture
  // showed the frame.
  ExpectStates(
      {{cmPrintBuffer, true}, {cmSaveBuffer, true}, {cmClearBuffer, true}, {cmEditBuffer, true},
       {cmEcho, false},       {cmExecute, false},   {cmFileSave, false},   {cmFileSaveAs, false},
       {cmEditPrint, false},  {cmEditTree, false},  {cmUndo, false},       {cmCopy, false},
       {cmCut, false},        {cmPaste, false},     {cmDelete, false},     {cmEditPrintSelection, false},
       {cmFileNew, true},     {cmFileOpen, true},   {cmImport, true},      {cmPrinterSetup, true},
       {cmRandomTrees, true}, {cmAllTrees, true},   {cmCompareWith, false}});
  EXPECT_FALSE(TreesEnabled());
  // Echo output to disk waits for an output file.
  frame_.Session().SetEchoFileChosen(true);
  // Sent again so that the frame works out the states with the flag now set.
  emit frame_.LogWindow()->logActive();
  ExpectStates({{cmEcho, true}});
}

TEST_F(FrameTest, StateTwoAnEditorWithItsFileSelectionAndClipboard) {
  TFakeChild* editor = Child("Editor - (Untitled)");
  // The clipboard is shared by the whole process, so the test sets its content for both cases
  // instead of relying on what an earlier one left there.
  QGuiApplication::clipboard()->setText("text");
  emit editor->editorActive();
  ExpectStates({{cmFileSave, true},
                {cmFileSaveAs, true},
                {cmEditPrint, true},
                {cmExecute, false},
                {cmPrintBuffer, false},
                {cmSaveBuffer, false},
                {cmClearBuffer, false},
                {cmEditBuffer, false},
                {cmEditTree, false},
                {cmPaste, true}});
  EXPECT_FALSE(TreesEnabled());
  QGuiApplication::clipboard()->clear();
  // Paste follows the clipboard at the moment the editor becomes active, so the signal is repeated
  // after the clipboard is cleared.
  emit editor->editorActive();
  ExpectStates({{cmPaste, false}});

  // The path need not exist, since nothing is opened. The menu shows only its last part, DATA.NEX,
  // while the frame keeps the full path for Execute.
  emit editor->editorFile(nullptr, "/some/folder/DATA.NEX");
  EXPECT_EQ(frame_.Action(cmExecute)->text(), "&Execute \tDATA.NEX");
  EXPECT_EQ(frame_.ExecuteFileName(), "/some/folder/DATA.NEX");
  ExpectStates({{cmExecute, true}});
  // An empty name takes the file away again: the text loses its tab and name, and Execute is
  // grayed.
  emit editor->editorFile(nullptr, QString());
  EXPECT_EQ(frame_.Action(cmExecute)->text(), "&Execute");
  EXPECT_TRUE(frame_.ExecuteFileName().isEmpty());
  ExpectStates({{cmExecute, false}});

  emit editor->editSelection(3, 7);
  ExpectStates({{cmCut, true}, {cmCopy, true}, {cmDelete, true}, {cmEditPrintSelection, true}});
  // Start and end are equal, 4 and 4, so nothing is selected, whereas 3 to 7 above was a selection
  // of four characters.
  emit editor->editSelection(4, 4);
  ExpectStates({{cmCut, false}, {cmCopy, false}, {cmDelete, false}, {cmEditPrintSelection, false}});
  emit editor->editUndo(true);
  // The child's own word enables Paste here, although the clipboard was emptied above.
  emit editor->editPaste(true);
  ExpectStates({{cmUndo, true}, {cmPaste, true}});
}

TEST_F(FrameTest, StateThreeATreeWindowAsksTheOtherTreeWindowsAboutCompareWith) {
  TTreeFile& document = Open("primates.nex");
  TFakeChild* tree = Child("Tree - [primates.nex]");
  TFakeChild* compatible = Child("Tree - [gophers.nex]", true);
  // Would answer that it is compatible, but its title is not that of a tree window, so it must
  // never be asked.
  TFakeChild* editor = Child("Editor - (Untitled)", true);
  emit tree->treeActive(tree, &document);
  ExpectStates({{cmEditTree, true},     {cmSaveToFile, true},  {cmStatistics, true},   {cmOrder, true},
                {cmShow, true},         {cmPrintTrees, true},  {cmPrune, true},        {cmOutgroup, true},
                {cmExecute, false},     {cmEditPrint, false},  {cmPrintBuffer, false}, {cmSaveBuffer, false},
                {cmClearBuffer, false}, {cmEditBuffer, false}, {cmUndo, false},        {cmCut, false},
                {cmCopy, false},        {cmPaste, false},      {cmDelete, false},      {cmFileSave, true},
                {cmFileSaveAs, true},   {cmCompareWith, true}});
  EXPECT_TRUE(TreesEnabled());
  EXPECT_TRUE(TreesSubEnabled(kRootingPosition));
  EXPECT_TRUE(TreesSubEnabled(kDistancesPosition));
  // Only the other tree window is asked, and once; the active window is not compared with itself.
  EXPECT_EQ(compatible->asked, 1);
  EXPECT_EQ(tree->asked, 0);
  EXPECT_EQ(editor->asked, 0);
  EXPECT_FALSE(frame_.TreeEditing());

  // Distances need two active trees; Compare with a compatible other window.
  document.CurrentProfile()->Trees.DeactivateAll();
  document.CurrentProfile()->Trees.Activate(1);
  // With this title the only compatible window no longer counts as a tree window, so nothing is
  // left to compare with.
  compatible->setWindowTitle("Editor - gophers.nex");
  // The changes to the document and the title take effect when the window reports itself active
  // again.
  emit tree->treeActive(tree, &document);
  EXPECT_FALSE(TreesSubEnabled(kDistancesPosition));
  ExpectStates({{cmCompareWith, false}});

  // A child can also set the two sub-popups directly: distances come on although still only one
  // tree is active.
  emit tree->distancesEnable(true);
  emit tree->mappingEnable(false);
  EXPECT_TRUE(TreesSubEnabled(kDistancesPosition));
  EXPECT_FALSE(TreesSubEnabled(kMapTreesPosition));
}

TEST_F(FrameTest, StateFourTheTreeEditor) {
  TTreeFile& document = Open("primates.nex");
  TFakeChild* tree = Child("Tree - [primates.nex]");
  emit tree->treeActive(tree, &document);
  // Editing comes on top of the tree window's state, so the window is made active first.
  emit tree->treeEditing(tree);
  EXPECT_TRUE(frame_.TreeEditing());
  // The whole Trees popup is grayed while a tree is edited. Edit Tree has to stay enabled, because
  // the same item closes the editor again.
  EXPECT_FALSE(TreesEnabled());
  ExpectStates({{cmEditTree, true},
                {cmExecute, false},
                {cmFileSave, false},
                {cmFileSaveAs, false},
                {cmEditPrint, false},
                {cmPrintBuffer, false},
                {cmSaveBuffer, false},
                {cmClearBuffer, false},
                {cmEditBuffer, false},
                {cmUndo, false},
                {cmCut, false},
                {cmCopy, false},
                {cmPaste, false},
                {cmDelete, false}});
  // Emitting hovered stands for moving the highlight onto the item. Its status text depends on the
  // mode: it offers to close the editor now and to edit the tree once editing is over.
  emit frame_.Popup(1)->hovered(frame_.Action(cmEditTree));
  EXPECT_EQ(Status(), " Close the tree editor");
  // A null window means that editing has ended.
  emit tree->treeEditing(nullptr);
  EXPECT_FALSE(frame_.TreeEditing());
  emit frame_.Popup(1)->hovered(frame_.Action(cmEditTree));
  EXPECT_EQ(Status(), " Edit the tree displayed in the active tree window");
}

// Qt puts a maximized child's buttons in the menu bar's corner, not in front of its popups, so the
// Trees popup stays where it is, and is enabled and grayed there.
TEST_F(FrameTest, TheTreesPopupKeepsItsPlaceWhenAChildIsMaximized) {
  EXPECT_EQ(frame_.Popup(kTreesPosition)->title(), "&Trees");
  frame_.LogWindow()->showMaximized();
  ASSERT_TRUE(frame_.LogWindow()->isMaximized());
  EXPECT_EQ(frame_.Popup(kTreesPosition)->title(), "&Trees");
  // Lookup by position and TreesPopup() have to give the same menu object, also while a child is
  // maximized.
  EXPECT_EQ(frame_.TreesPopup(), frame_.Popup(kTreesPosition));

  TTreeFile& document = Open("primates.nex");
  TFakeChild* tree = Child("Tree - [primates.nex]");
  tree->showMaximized();
  emit tree->treeActive(tree, &document);
  EXPECT_TRUE(frame_.Popup(kTreesPosition)->menuAction()->isEnabled());
  // The tree window stays maximized while the log window reports itself active; the popup is
  // grayed in its place.
  emit frame_.LogWindow()->logActive();
  EXPECT_FALSE(frame_.Popup(kTreesPosition)->menuAction()->isEnabled());
}

TEST_F(FrameTest, StatusTextsOfItemsAndPopups) {
  struct Case {
    QMenu* menu;
    QAction* action;
    const char* text;
  };
  QMenu* trees = frame_.TreesPopup();
  const QList<QAction*> bar = frame_.menuBar()->actions();
  // Belongs to no menu; its id has no text of its own, so the fallback text with the number in it
  // is expected.
  QAction undocumented(QStringLiteral("Mystery"));
  undocumented.setData(9999);
  for (const Case& c :
       {Case{frame_.Popup(0), frame_.Action(cmFileOpen), " Open an existing file or create a new file"},
        Case{trees, frame_.Action(cmSaveToFile), " Save trees in currently displayed block to a disk file."},
        Case{trees, trees->actions()[kRootingPosition], " Manipulate rooting of trees"},
        Case{trees, trees->actions()[kDistancesPosition], " Compute tree-to-tree distances"},
        Case{trees, trees->actions()[kMapTreesPosition], " Tree mapping routines"},
        Case{trees, &undocumented, " Undocumented menu item: 9999"}}) {
    emit c.menu->hovered(c.action);
    EXPECT_EQ(Status(), c.text);
  }
  // Kept in the order of the menu bar, because entry i is compared with the bar's action i.
  const std::vector<const char*> popups{" File management commands (Open, Save,  Print, etc.)",
                                        " Editor undo and Clipboard access",
                                        "Generate trees",
                                        " Manipulate trees in the active window",
                                        " Manipulate and access document windows",
                                        " Access online help"};
  for (int i = 0; i < 6; ++i) {
    emit frame_.menuBar()->hovered(bar[i]);
    EXPECT_EQ(Status(), popups[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(PopupStatusText(cmCut), " Clipboard access");
  // An id without a popup text gets a fallback as well, here without the number.
  EXPECT_EQ(PopupStatusText(4711), " Undocumented popup menu");
  EXPECT_EQ(CommandStatusText(cmTutorial), " Display online tutorial");
}

TEST_F(FrameTest, StatusTextsOfAChildsSystemMenu) {
  TFakeChild* child = Child("Tree - [a.nex]");
  std::vector<QString> texts;
  // The menu is Qt's own for MDI child windows. Its Stay on Top item has no text in the frame's
  // list and gets the general " Manipulate the active window".
  for (QAction* item : child->systemMenu()->actions()) {
    if (item->isSeparator()) continue;
    emit child->systemMenu()->hovered(item);
    texts.push_back(Status());
  }
  EXPECT_EQ(texts, (std::vector<QString>{
                       " Restore the active window to its previous size",
                       " Move the active window on the desktop", " Change the size of the active window",
                       " Iconize the active window", " Enlarge the active window to its maximum size",
                       " Manipulate the active window", " Close the active window"}));
}

TEST_F(FrameTest, WhenAMenuClosesTheActiveChildPostsItsText) {
  TFakeChild* child = Child("Tree - [a.nex]");
  // The text put back after a menu closes is that of the active child, so this child has to be the
  // active one.
  frame_.MdiArea().setActiveSubWindow(child);
  child->SetStatusText(" Ready (5 trees of which 5 are active)");
  emit frame_.Popup(0)->hovered(frame_.Action(cmFileOpen));
  // The hovered item's text has replaced the child's by now; the closing menu must bring the
  // child's back.
  emit frame_.Popup(0)->aboutToHide();
  EXPECT_EQ(Status(), " Ready (5 trees of which 5 are active)");
}

TEST_F(FrameTest, TheWindowListActivatesTheChosenWindow) {
  TFakeChild* first = Child("Tree - [a.nex]");
  Child("Tree - [b.nex]");
  // The list is filled when the popup is about to open, so the signal is sent in place of opening
  // it.
  emit frame_.Popup(4)->aboutToShow();
  QAction* listed = nullptr;
  for (QAction* action : frame_.Popup(4)->actions()) {
    // The log window is first in the list, so "Tree - [a.nex]" is number 2 and has the id 3841.
    if (action->objectName() == "cmd3841") listed = action;
  }
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->text(), "&2 Tree - [a.nex]");
  emit frame_.Popup(4)->hovered(listed);
  EXPECT_EQ(Status(), " Activate the selected window");
  listed->trigger();
  // The other tree window was added later, so this shows that the choice and not the order of
  // opening decides.
  EXPECT_EQ(frame_.MdiArea().currentSubWindow(), first);
  // Opening the popup again lists the windows as they are then.
  emit frame_.Popup(4)->aboutToShow();
  int listedCount = 0;
  // Each comparison adds 0 or 1. Three entries are the log window and the two trees; a list
  // extended instead of rebuilt would count more.
  for (QAction* action : frame_.Popup(4)->actions()) listedCount += action->objectName().startsWith("cmd38");
  EXPECT_EQ(listedCount, 3);
}

TEST_F(FrameTest, CommandsOfTheActiveChildGoToIt) {
  TFakeChild* child = Child("Tree - [a.nex]");
  frame_.MdiArea().setActiveSubWindow(child);
  // The active child gets these ids unchanged and in this order, whichever popup they come from.
  for (int id : {cmFileSave, cmUndo, cmConsensus, cmHeuristicSearch, cmEditTree}) frame_.Command(id);
  EXPECT_EQ(child->commands,
            (std::vector<int>{cmFileSave, cmUndo, cmConsensus, cmHeuristicSearch, cmEditTree}));
  frame_.Command(cmTile);
  // Arranging windows is the frame's own business, so the child's count stays at five.
  EXPECT_EQ(child->commands.size(), 5u);
}

TEST_F(FrameTest, HelpMenuItemsShowTheirPages) {
  for (int id :
       {cmHelpIndex, cmUsingHelp, cmUsingMenus, cmNexusFormat, cmHowDoI, cmErrorMessages, cmTutorial}) {
    frame_.Command(id);
  }
  // One page for each id, in the order of the loop. The first two both show page 0, the index.
  EXPECT_EQ(user_.help_contexts, (std::vector<int>{0, 0, 240, 241, 242, 243, 244}));
}

TEST_F(FrameTest, F1OnAHighlightedTreesItemShowsItsPageInsteadOfRunningIt) {
  TFakeChild* child = Child("Tree - [a.nex]");
  // The child is active so that the command would reach it if F1 ran the item by mistake.
  frame_.MdiArea().setActiveSubWindow(child);
  QMenu* trees = frame_.TreesPopup();
  trees->popup(frame_.mapToGlobal(QPoint(40, 40)));
  trees->setActiveAction(frame_.Action(cmConsensus));
  QTest::keyClick(trees, Qt::Key_F1);
  // F1 only switches help mode on. The item's command arrives with the events processed next, is
  // turned into its help page, and ends the mode.
  EXPECT_TRUE(frame_.HelpMode());
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame_.HelpMode());
  EXPECT_EQ(user_.help_contexts, std::vector<int>{223});
  // Neither the command nor anything else reached the child.
  EXPECT_TRUE(child->commands.empty());
  EXPECT_FALSE(trees->isVisible());
}

TEST_F(FrameTest, F1OnAHelpMenuItemSaysThereIsNoPageAndThenRunsIt) {
  QMenu* help = frame_.Popup(5);
  help->popup(frame_.mapToGlobal(QPoint(40, 40)));
  help->setActiveAction(frame_.Action(cmUsingMenus));
  QTest::keyClick(help, Qt::Key_F1);
  QCoreApplication::processEvents();
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Caption, "TREVISK");
  EXPECT_EQ(user_.messages[0].Text, "Help not available for Help Menu Item");
  // The message comes first and the item then runs all the same, so its page 240 is shown; help
  // mode has to be off again afterwards.
  EXPECT_EQ(user_.messages[0].Icon, TMessageIcon::Information);
  EXPECT_EQ(user_.help_contexts, std::vector<int>{240});
  EXPECT_FALSE(frame_.HelpMode());
}

TEST_F(FrameTest, HelpModeKnowsTheIdsWithoutItems) {
  // The bare numbers are ids that no menu item carries, yet they have a help page.
  for (const auto& [id, page] :
       {std::pair{203, 301}, std::pair{277, 302}, std::pair{278, 303}, std::pair{cmCloseAll, 293}}) {
    EXPECT_EQ(HelpNumber(id), page);
  }
  // Zero says that there is no page, which is why F1 on About gives a message.
  EXPECT_EQ(HelpNumber(cmAbout), 0);
  EXPECT_EQ(HelpNumber(cmConsensus), 223);
}

TEST_F(FrameTest, F1OutsideMenusShowsTheIndex) {
  frame_.activateWindow();
  // Keys reach a window's shortcuts only while it is active, and activation is not immediate, so
  // the test waits for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
  QTest::keyClick(&frame_, Qt::Key_F1);
  EXPECT_EQ(user_.help_contexts, std::vector<int>{0});
}

TEST_F(FrameTest, TheLogWindowCannotBeClosedByTheUser) {
  TLogWindow* log = frame_.LogWindow();
  EXPECT_FALSE(log->close());
  // Carries out any deletion the close might have scheduled, so that the checks below would notice
  // it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frame_.LogWindow(), log);
  EXPECT_TRUE(log->isVisible());
  int closeItems = 0;
  for (QAction* action : log->systemMenu()->actions()) {
    // Finds the Close item by its standard keys, since its text may depend on the language.
    if (action->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close)) {
      ++closeItems;
      EXPECT_FALSE(action->isEnabled());
    }
  }
  // Without this count the loop would also pass if it found no Close item at all.
  EXPECT_EQ(closeItems, 1);
}

TEST_F(FrameTest, CloseAllMakesANewLogWindowOverANewBuffer) {
  Child("Tree - [a.nex]");
  WriteLn(Output(), "some report");
  // Kept only to compare addresses: the old window is gone after the command and must not be used
  // through this pointer.
  TLogWindow* old = frame_.LogWindow();
  frame_.Command(cmCloseAll);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  ASSERT_NE(frame_.LogWindow(), nullptr);
  EXPECT_NE(frame_.LogWindow(), old);
  EXPECT_EQ(frame_.LogWindow()->windowTitle(), "Log");
  EXPECT_EQ(frame_.MdiArea().subWindowList().size(), 1);
  // The new buffer has the shorter title; the one made at the start is called "TREVISK 2.0".
  EXPECT_EQ(DisplayBuffer().Title(), "TREVISK");
  EXPECT_EQ(DisplayBuffer().Text().rfind("TREVISK\n", 0), 0u);
  EXPECT_EQ(DisplayBuffer().Text().find("some report"), std::string::npos);
  // The new one refuses the user's close as the first did, and shows what is written.
  EXPECT_FALSE(frame_.LogWindow()->close());
  // Written after the exchange to show that the new window follows the new buffer. Its status text
  // is updated through the event loop, so the events are processed before it is read.
  WriteLn(Output(), "after");
  QCoreApplication::processEvents();
  EXPECT_EQ(frame_.LogWindow()->StatusText(),
            QStringLiteral(" Ready (%1 bytes in buffer)").arg(DisplayBuffer().ByteCount()));
}

TEST_F(FrameTest, CloseAllStopsWhenAChildRefuses) {
  TFakeChild* child = Child("Tree - [a.nex]");
  child->refuse_close = true;
  TLogWindow* log = frame_.LogWindow();
  frame_.Command(cmCloseAll);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // One refusal keeps everything: the log window is the same object, and both it and the child are
  // still there.
  EXPECT_EQ(frame_.LogWindow(), log);
  EXPECT_EQ(frame_.MdiArea().subWindowList().size(), 2);
}

TEST_F(FrameTest, ExitAsksEveryChild) {
  TFakeChild* child = Child("Tree - [a.nex]");
  child->refuse_close = true;
  frame_.Command(cmExit);
  EXPECT_TRUE(frame_.isVisible());
  EXPECT_NE(frame_.LogWindow(), nullptr);
  // The exit was given up, so the log window must refuse the user's close as before; leave to
  // close it must not outlast the attempt.
  EXPECT_FALSE(frame_.LogWindow()->close());
  child->refuse_close = false;
  frame_.Command(cmExit);
  EXPECT_FALSE(frame_.isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Once the window is deleted the frame gives a null pointer, not the old address.
  EXPECT_EQ(frame_.LogWindow(), nullptr);
}

TEST_F(FrameTest, ChildrenSetTheStatusLineAndRetitleItems) {
  TFakeChild* child = Child("Tree - [a.nex]");
  emit child->working();
  EXPECT_EQ(Status(), " Working...");
  emit child->ready();
  EXPECT_EQ(Status(), " Ready");
  emit child->statusText(" 12:  3");
  EXPECT_EQ(Status(), " 12:  3");
  // A child names the item by its id alone; the frame finds the action and changes its text, check
  // mark or enabled state.
  emit child->renameCommand(cmEditTree, "&Tree!");
  emit child->checkCommand(cmRooted, true);
  emit child->enableCommand(cmSelect, false);
  EXPECT_EQ(frame_.Action(cmEditTree)->text(), "&Tree!");
  // Qt ignores setChecked() on an action that is not checkable, so this also shows that the item
  // can be checked.
  EXPECT_TRUE(frame_.Action(cmRooted)->isChecked());
  EXPECT_FALSE(frame_.Action(cmSelect)->isEnabled());
}

TEST_F(FrameTest, TheStatusLineIsARaisedGrayPanel) {
  const QImage image = frame_.StatusLine().grab().toImage();
  // Both pictures are written for looking at. Their results are not tested, so a folder that
  // cannot be written to does not fail the test.
  image.save("/tmp/trevisk_status_line.png");
  frame_.grab().save("/tmp/trevisk_frame.png");
  // The points below are taken from both edges, so the picture has to be high enough for them to
  // lie on separate rows.
  ASSERT_GT(image.height(), 4);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
  // The raised look comes from a white line inside the black border at the top and a dark gray one
  // at the bottom right. In a picture 20 pixels high, row 1 is white, row 18 is dark gray, and the
  // face at row 10 is light gray.
  EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() / 2), QColor(192, 192, 192));
}

}  // namespace
