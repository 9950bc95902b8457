#include "app/gui/trees_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "tests/gui/dialog_shots.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(OrderDialogTest, PreselectsTheProfilesModeAndGraysLlrUnlessAllowed) {
  struct Case {
    TOrderChoice mode;
    int checked;
    bool llr_allowed;
  };
  for (const Case& c : {Case{TOrderChoice::Input, 102, false}, Case{TOrderChoice::LadderizeLeft, 103, true},
                        Case{TOrderChoice::LadderizeRight, 104, false},
                        Case{TOrderChoice::LeftLightRooted, 313, true}}) {
    TScriptedDialogs user;
    TOrderDialog dialog(nullptr, user, OrderMode(c.mode), c.llr_allowed);
    EXPECT_EQ(dialog.objectName(), "ORDER_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "Trees Order");
    EXPECT_EQ(dialog.HelpContext(), 100);
    for (int id : {102, 103, 104, 313}) EXPECT_EQ(Control<QRadioButton>(&dialog, id)->isChecked(), id == c.checked);
    EXPECT_EQ(Control<QRadioButton>(&dialog, 313)->isEnabled(), c.llr_allowed);
    EXPECT_EQ(dialog.Options().Method, c.mode);
  }
}

TEST(OrderDialogTest, TheChosenButtonGivesTheMethod) {
  TScriptedDialogs user;
  TOrderDialog dialog(nullptr, user, OrderMode(TOrderChoice::Input), true);
  SaveShot(dialog);
  for (const auto& [id, method] : {std::pair{104, TOrderChoice::LadderizeRight}, std::pair{313, TOrderChoice::LeftLightRooted},
                                   std::pair{103, TOrderChoice::LadderizeLeft}}) {
    ClickControl(dialog, id);
    EXPECT_EQ(dialog.Options().Method, method);
  }
}

TEST(ConsensusDialogTest, OkOnlyWhileAMethodIsChecked) {
  TScriptedDialogs user;
  TConsensusDialog dialog(nullptr, user);
  SaveShot(dialog);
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
  for (int id : {101, 103, 122, 106}) ClickControl(dialog, id);
  const TConsensusOptions options = dialog.Options();
  EXPECT_EQ(ConsensusMethods(options), 4u | 16u);
  EXPECT_TRUE(options.FileName.empty());
  EXPECT_TRUE(dialog.SaveTrees());

  TConsensusOptions initial;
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
  dialog.show();
  auto* box = Control<QPlainTextEdit>(&dialog, 317);
  QString words;
  for (int i = 0; i < 40; ++i) words += QStringLiteral("word%1 ").arg(i);
  box->setPlainText(words.trimmed() + "\nshort");
  ClickControl(dialog, idOk);
  const QString notes = dialog.Notes();
  EXPECT_TRUE(notes.contains("\r\r\n"));
  EXPECT_TRUE(notes.endsWith("\nshort"));
  // The breaks only split the text: taken out, the text is what was typed.
  EXPECT_EQ(QString(notes).remove("\r\r\n"), words.trimmed() + "\nshort");
  // Each wrapped piece fits the box.
  const QFontMetrics metrics(box->font());
  for (const QString& piece : QString(notes).replace("\r\r\n", "\n").split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(piece.trimmed()), box->viewport()->width());
}

TEST(AddCommentsDialogTest, EarlierSoftBreaksAreTakenOutWhenShown) {
  TScriptedDialogs user;
  TAddCommentsDialog dialog(nullptr, user, "one two\r\r\nthree\nfour");
  EXPECT_EQ(Control<QPlainTextEdit>(&dialog, 317)->toPlainText(), "one twothree\nfour");
}

TEST(AddCommentsDialogTest, TheBoxHoldsAtMostTheLimit) {
  TScriptedDialogs user;
  TAddCommentsDialog dialog(nullptr, user, QString(kMaxNotes - 2, 'a'));
  dialog.show();
  auto* box = Control<QPlainTextEdit>(&dialog, 317);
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
  for (const Case& c : {Case{"", false, std::nullopt}, Case{"", true, std::string()},
                        Case{"new", false, std::string("new")}}) {
    TScriptedDialogs user;
    TAddCommentsDialog dialog(nullptr, user, "");
    SaveShot(dialog);
    Control<QPlainTextEdit>(&dialog, 317)->setPlainText(c.typed);
    ClickControl(dialog, idOk);
    const std::optional<TNotesOptions> options = dialog.Options(c.had_notes);
    ASSERT_EQ(options.has_value(), c.text.has_value()) << c.typed.toStdString();
    if (options) {
      EXPECT_EQ(options->Text, c.text);
    }
  }
}

}  // namespace
