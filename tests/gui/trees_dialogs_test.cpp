/*
 * Builds each dialog of the Trees menu without a parent or a session, works its controls as a user
 * would and reads the outcome from its options. Controls are found by their numeric ids, so a
 * changed id breaks these tests even when the dialog looks the same. The dialogs are shown but not
 * run in a loop of their own; a click on OK is judged by whether the dialog is then hidden or by
 * its result. Messages and beeps go to a TScriptedDialogs, where the tests count them.
 */
#include "app/gui/trees_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "app/gui/number_box.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// The user's typing: the box emptied, then `text` key by key.
void Type(QWidget& dialog, int id, const QString& text) {
  auto* box = Control<QLineEdit>(&dialog, id);
  box->selectAll();
  // The box is emptied with a key and not with clear(), because Qt reports textEdited for the
  // user's editing alone. An empty text therefore still counts as an edit, which the cases with ""
  // need.
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

TEST(ShowTreesDialogTest, StartsWithAllAndTheWholeRange) {
  TScriptedDialogs user;
  TShowTreesDialog dialog(nullptr, user, 12);
  EXPECT_EQ(dialog.objectName(), "SHOW_TREES_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Show");
  EXPECT_EQ(dialog.HelpContext(), 102);
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 169)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(&dialog, 170)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(&dialog, 167)->text(), "1");
  EXPECT_EQ(Control<QLineEdit>(&dialog, 168)->text(), "12");
  EXPECT_EQ(Control<QLineEdit>(&dialog, 167)->maxLength(), 7);
  EXPECT_EQ(Control<TNumberBox>(&dialog, 168)->Maximum(), 12);
  EXPECT_FALSE(Control<QCheckBox>(&dialog, 171)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(&dialog, 173)->isChecked());
  const TShowOptions options = dialog.Options();
  // With All checked no range is given, although the boxes show 1 and 12. The caller can so tell
  // "all trees" from a range that happens to cover them.
  EXPECT_FALSE(options.From || options.To);
  EXPECT_FALSE(options.Compress || options.IncludeInactive);
}

TEST(ShowTreesDialogTest, EditingABoxChoosesFromAndTheRangeRunsUpwards) {
  struct Case {
    QString from;
    QString to;
    int first;
    int last;
  };
  // Of twelve trees, "9" to "4" is turned round to 4 to 9. An empty first box means 1, an empty
  // second box means the last tree, 12, and a 0 is raised to 1.
  const Case cases[] = {
      {"9", "4", 4, 9}, {"2", "5", 2, 5}, {"", "3", 1, 3}, {"7", "", 7, 12}, {"0", "6", 1, 6}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TShowTreesDialog dialog(nullptr, user, 12);
    dialog.show();
    Type(dialog, 167, c.from);
    // Typing in a box moves the choice from All to the range, without a click on the button. For
    // the case with an empty first box, the Backspace in Type is what does it.
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 170)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(&dialog, 169)->isChecked());
    Type(dialog, 168, c.to);
    ClickControl(dialog, 171);
    const TShowOptions options = dialog.Options();
    EXPECT_EQ(options.From, c.first) << c.from.toStdString() << " to " << c.to.toStdString();
    EXPECT_EQ(options.To, c.last) << c.from.toStdString() << " to " << c.to.toStdString();
    EXPECT_TRUE(options.Compress);
  }
}

TEST(ShowTreesDialogTest, AllAgainIgnoresTheBoxes) {
  TScriptedDialogs user;
  TShowTreesDialog dialog(nullptr, user, 12);
  dialog.show();
  Type(dialog, 168, "5");
  // The typing above had moved the choice to the range. Going back to All must drop the range from
  // the options, whatever the boxes now contain.
  ClickControl(dialog, 169);
  ClickControl(dialog, 173);
  const TShowOptions options = dialog.Options();
  EXPECT_FALSE(options.From || options.To);
  EXPECT_TRUE(options.IncludeInactive);
}

TEST(SelectTreesDialogTest, StartsFromTheActiveTrees) {
  struct Case {
    bool all_active;
    QString selection;
    int checked;
  };
  // The id is that of the button expected to be checked: 169 for all trees, 170 for a list. The
  // list keeps its leading blank, and the text must be shown exactly as it was passed in.
  for (const Case& c : {Case{true, "1-.", 169}, Case{false, " 1-3 7", 170}}) {
    TScriptedDialogs user;
    TSelectTreesDialog dialog(nullptr, user, 10, c.all_active, c.selection);
    EXPECT_EQ(dialog.objectName(), "SELECT_TREES_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "Trees Select");
    EXPECT_EQ(dialog.HelpContext(), 101);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, c.checked)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(&dialog, c.checked == 169 ? 170 : 169)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, 167)->text(), c.selection);
    EXPECT_EQ(dialog.Options().All, c.all_active);
  }
}

TEST(SelectTreesDialogTest, OkClosesOnlyWithAValidList) {
  struct Case {
    QString typed;
    bool closes;
  };
  // An empty list is valid. The refused ones are a range that runs backwards, a comma as
  // separator, a tree past the tenth and tree 0.
  const Case cases[] = {{"3-.", true},  {"ALL", true},  {"", true},    {"1 4-6 9", true},
                        {"2-1", false}, {"1,2", false}, {"11", false}, {"0", false}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TSelectTreesDialog dialog(nullptr, user, 10, true, "1-.");
    dialog.show();
    Type(dialog, 167, c.typed);
    // OK checks the list only while this button is chosen, so the test makes sure that typing has
    // chosen it.
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 170)->isChecked());
    ClickControl(dialog, idOk);
    EXPECT_EQ(dialog.isHidden(), c.closes) << c.typed.toStdString();
    if (c.closes) {
      EXPECT_TRUE(user.messages.empty());
      // The options carry the list as typed, not a worked-out set of trees, so the receiver has to
      // interpret it.
      EXPECT_EQ(dialog.Options().Ranges, c.typed.toStdString());
      EXPECT_FALSE(dialog.Options().All);
    } else {
      EXPECT_EQ(user.TakeTexts(), std::vector<QString>{"Invalid range"}) << c.typed.toStdString();
    }
  }
}

TEST(SelectTreesDialogTest, AllClosesWhateverTheList) {
  TScriptedDialogs user;
  // The same "1,2" is refused when the list is in use. With All chosen it is not looked at, and
  // the dialog closes.
  TSelectTreesDialog dialog(nullptr, user, 10, false, "1,2");
  dialog.show();
  ClickControl(dialog, 169);
  ClickControl(dialog, idOk);
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_TRUE(dialog.Options().All);
}

TEST(SelectTreesDialogTest, ALongSelectionIsShownWhole) {
  QString selection;
  // The 200 odd numbers with their blanks make 745 characters (5 times 2, 45 times 3 and 150 times
  // 4), so a short length limit on the box would cut the text.
  for (int i = 1; i < 400; i += 2) selection += QStringLiteral(" %1").arg(i);
  TScriptedDialogs user;
  TSelectTreesDialog dialog(nullptr, user, 400, false, selection);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 167)->text(), selection);
}

TEST(CompareTreeWithDialogTest, ProposesAnotherTreeAndGraysByResolution) {
  struct Case {
    int current;
    bool resolved;
    QString proposed;
  };
  // The proposal is the lowest tree number that isn't the current one: 2 when tree 1 is current,
  // otherwise 1.
  for (const Case& c : {Case{1, true, "2"}, Case{2, false, "1"}, Case{5, true, "1"}}) {
    TScriptedDialogs user;
    TCompareTreeWithDialog dialog(nullptr, user, 6, c.current, c.resolved);
    EXPECT_EQ(dialog.objectName(), "COMPARE_TREE_WITH_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "Trees Compare Tree With");
    EXPECT_EQ(dialog.HelpContext(), 106);
    EXPECT_EQ(Control<QLineEdit>(&dialog, 175)->text(), c.proposed);
    EXPECT_EQ(Control<TNumberBoxExcept>(&dialog, 175)->Excluded(), c.current);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 161)->isChecked());
    for (int id : {162, 163, 160, 174}) EXPECT_FALSE(Control<QCheckBox>(&dialog, id)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 163)->isEnabled());
    // Boxes 160 and 174 depend on fully resolved trees, while 163 is available either way.
    EXPECT_EQ(Control<QCheckBox>(&dialog, 160)->isEnabled(), c.resolved);
    EXPECT_EQ(Control<QCheckBox>(&dialog, 174)->isEnabled(), c.resolved);
    const TCompareTreeOptions options = dialog.Options();
    EXPECT_EQ(options.With, c.proposed.toInt());
    EXPECT_TRUE(options.Partitions);
  }
}

TEST(CompareTreeWithDialogTest, TheBoxesGiveTheMeasures) {
  TScriptedDialogs user;
  TCompareTreeWithDialog dialog(nullptr, user, 6, 3, true);
  dialog.show();
  // A click toggles a box. Box 161 starts checked and goes off, the other four come on, so
  // Partitions ends as the one measure left out. Boxes 160 and 174 take the click because the
  // dialog was built as resolved.
  for (int id : {161, 162, 163, 160, 174}) ClickControl(dialog, id);
  Type(dialog, 175, "6");
  ClickControl(dialog, idOk);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TCompareTreeOptions options = dialog.Options();
  EXPECT_EQ(options.With, 6);
  EXPECT_FALSE(options.Partitions);
  EXPECT_TRUE(options.Triplets && options.Quartets && options.Nni && options.Agreement);
}

TEST(CompareTreeWithDialogTest, OkBeepsWithoutAnotherTree) {
  // An empty box and a 0 both name no tree. OK then answers with a single beep in place of a
  // message, and the dialog stays open.
  for (const QString& typed : {QString(), QStringLiteral("0")}) {
    TScriptedDialogs user;
    TCompareTreeWithDialog dialog(nullptr, user, 6, 3, true);
    dialog.show();
    Type(dialog, 175, typed);
    ClickControl(dialog, idOk);
    EXPECT_FALSE(dialog.isHidden());
    EXPECT_EQ(user.beeps, 1);
  }
  TScriptedDialogs user;
  TCompareTreeWithDialog dialog(nullptr, user, 6, 3, true);
  dialog.show();
  Type(dialog, 175, "3");  // the current tree is refused as it is typed
  // Type has emptied the box before the refused digit arrives, so nothing is left in it; the
  // proposed number does not come back.
  EXPECT_EQ(Control<QLineEdit>(&dialog, 175)->text(), "");
}

TEST(OrderDialogTest, PreselectsTheProfilesModeAndGraysLlrUnlessAllowed) {
  struct Case {
    TOrderChoice mode;
    int checked;
    bool llr_allowed;
  };
  for (const Case& c :
       {Case{TOrderChoice::Input, 102, false}, Case{TOrderChoice::LadderizeLeft, 103, true},
        Case{TOrderChoice::LadderizeRight, 104, false}, Case{TOrderChoice::LeftLightRooted, 313, true}}) {
    TScriptedDialogs user;
    // The choice goes in as the profile's mode through OrderMode and is compared as a choice again
    // on the way out, so the two conversions have to match. Button 313 is preselected just in a
    // case where it is allowed.
    TOrderDialog dialog(nullptr, user, OrderMode(c.mode), c.llr_allowed);
    EXPECT_EQ(dialog.objectName(), "ORDER_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "Trees Order");
    EXPECT_EQ(dialog.HelpContext(), 100);
    for (int id : {102, 103, 104, 313})
      EXPECT_EQ(Control<QRadioButton>(&dialog, id)->isChecked(), id == c.checked);
    EXPECT_EQ(Control<QRadioButton>(&dialog, 313)->isEnabled(), c.llr_allowed);
    EXPECT_EQ(dialog.Options().Method, c.mode);
  }
}

TEST(OrderDialogTest, TheChosenButtonGivesTheMethod) {
  TScriptedDialogs user;
  // The last argument enables button 313; a disabled button would ignore the click made on it
  // below.
  TOrderDialog dialog(nullptr, user, OrderMode(TOrderChoice::Input), true);
  for (const auto& [id, method] :
       {std::pair{104, TOrderChoice::LadderizeRight}, std::pair{313, TOrderChoice::LeftLightRooted},
        std::pair{103, TOrderChoice::LadderizeLeft}}) {
    ClickControl(dialog, id);
    EXPECT_EQ(dialog.Options().Method, method);
  }
}

TEST(ConsensusDialogTest, OkOnlyWhileAMethodIsChecked) {
  TScriptedDialogs user;
  TConsensusDialog dialog(nullptr, user);
  EXPECT_EQ(dialog.objectName(), "CONSENSUS_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Consensus");
  EXPECT_EQ(dialog.HelpContext(), 105);
  auto* ok = Control<QPushButton>(&dialog, idOk);
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 101)->isChecked());
  EXPECT_TRUE(ok->isEnabled());
  ClickControl(dialog, 101);  // Strict off: nothing left
  EXPECT_FALSE(ok->isEnabled());
  ClickControl(dialog, 106);  // saving is not a method
  EXPECT_FALSE(ok->isEnabled());
  // Each box is switched on by itself and off again, so it must enable OK without help from
  // another. Box 106 stays checked throughout and must not count.
  for (int id : {102, 103, 104, 122}) {
    ClickControl(dialog, id);
    EXPECT_TRUE(ok->isEnabled()) << id;
    ClickControl(dialog, id);
    EXPECT_FALSE(ok->isEnabled()) << id;
  }
}

TEST(ConsensusDialogTest, TheBoxesGiveTheMethods) {
  TScriptedDialogs user;
  TConsensusDialog dialog(nullptr, user);
  EXPECT_EQ(ConsensusMethods(dialog.Options()), 1u);
  EXPECT_FALSE(dialog.SaveTrees());
  // The first click turns off 101, which was checked from the start. That takes bit 1 away and
  // leaves the two methods of 103 and 122, worth 4 + 16 = 20.
  for (int id : {101, 103, 122, 106}) ClickControl(dialog, id);
  const TConsensusOptions options = dialog.Options();
  EXPECT_EQ(ConsensusMethods(options), 4u | 16u);
  // The dialog reports the wish to save through SaveTrees() and leaves the file name empty, so the
  // caller has to supply it.
  EXPECT_TRUE(options.FileName.empty());
  EXPECT_TRUE(dialog.SaveTrees());

  TConsensusOptions initial;
  // The options passed in replace the default choice. Were Strict added to them, the result would
  // be 9 and not 8.
  initial.Strict = false;
  initial.Nelson = true;
  TConsensusDialog again(nullptr, user, initial);
  EXPECT_EQ(ConsensusMethods(again.Options()), 8u);
}

TEST(AddCommentsDialogTest, OkPutsSoftLineBreaksWhereLinesWrap) {
  TScriptedDialogs user;
  TAddCommentsDialog dialog(nullptr, user, "");
  EXPECT_EQ(dialog.objectName(), "ADD_COMMENTS_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "About Trees");
  EXPECT_EQ(dialog.HelpContext(), 294);
  // The soft breaks follow the wrapping of the box, which depends on its width, so the dialog is
  // shown before the text goes in.
  dialog.show();
  auto* box = Control<QPlainTextEdit>(&dialog, 317);
  QString words;
  // Forty words come to about 270 characters, meant to be too long for one line of the box.
  for (int i = 0; i < 40; ++i) words += QStringLiteral("word%1 ").arg(i);
  box->setPlainText(words.trimmed() + "\nshort");
  ClickControl(dialog, idOk);
  const QString notes = dialog.Notes();
  EXPECT_TRUE(notes.contains("\r\r\n"));
  // A line break that the user typed stays a plain newline. The extra carriage returns are what
  // tells a soft break from it.
  EXPECT_TRUE(notes.endsWith("\nshort"));
  // The breaks only split the text: taken out, the text is what was typed.
  EXPECT_EQ(QString(notes).remove("\r\r\n"), words.trimmed() + "\nshort");
  // Each wrapped piece fits the box.
  const QFontMetrics metrics(box->font());
  // Soft breaks are made plain so that the text splits at both kinds. The pieces are trimmed
  // because a blank at the end of a wrapped line may hang over the edge.
  for (const QString& piece : QString(notes).replace("\r\r\n", "\n").split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(piece.trimmed()), box->viewport()->width());
}

TEST(AddCommentsDialogTest, EarlierSoftBreaksAreTakenOutWhenShown) {
  TScriptedDialogs user;
  TAddCommentsDialog dialog(nullptr, user, "one two\r\r\nthree\nfour");
  // Taking out a break puts no blank in its place, so "two" and "three" join. Breaks set by OK do
  // not suffer from this, since the blank between the words is kept in the text.
  EXPECT_EQ(Control<QPlainTextEdit>(&dialog, 317)->toPlainText(), "one twothree\nfour");
}

TEST(AddCommentsDialogTest, TheBoxHoldsAtMostTheLimit) {
  TScriptedDialogs user;
  // Two characters short of the limit: "b" and "c" still fit, then "d" and "e" are refused with
  // one beep each.
  TAddCommentsDialog dialog(nullptr, user, QString(kMaxNotes - 2, 'a'));
  dialog.show();
  auto* box = Control<QPlainTextEdit>(&dialog, 317);
  // A new text leaves the cursor at the start, so it is moved to put the typed letters at the end.
  box->moveCursor(QTextCursor::End);
  QTest::keyClicks(box, "bcde");
  EXPECT_EQ(box->toPlainText(), QString(kMaxNotes - 2, 'a') + "bc");
  EXPECT_EQ(user.beeps, 2);
}

TEST(AddCommentsDialogTest, NotesOnlyWhenThereWereSomeOrTheTextIsNotEmpty) {
  struct Case {
    QString typed;
    bool had_notes;
    std::optional<std::string> text;
  };
  // An empty text means two things. Without earlier notes there is nothing to do and no options
  // come back; with earlier notes an empty string comes back, which tells the caller that they
  // were cleared.
  for (const Case& c : {Case{"", false, std::nullopt}, Case{"", true, std::string()},
                        Case{"new", false, std::string("new")}}) {
    TScriptedDialogs user;
    TAddCommentsDialog dialog(nullptr, user, "");
    Control<QPlainTextEdit>(&dialog, 317)->setPlainText(c.typed);
    ClickControl(dialog, idOk);
    const std::optional<TNotesOptions> options = dialog.Options(c.had_notes);
    // ASSERT ends the test when just one side has a value; after it, the text is compared only
    // where there is one.
    ASSERT_EQ(options.has_value(), c.text.has_value()) << c.typed.toStdString();
    if (options) {
      EXPECT_EQ(options->Text, c.text);
    }
  }
}

}  // namespace
