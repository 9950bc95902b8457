/*
 * Tests what dialogs derived from THelpDialog share: the OK, Cancel and Help buttons and the F1
 * key. Help requests end in the scripted user, either as a recorded context number or, when no
 * page can be shown, as a message.
 */
#include "app/gui/help_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// A dialog of the kit with only its buttons.
class TButtonsOnly : public THelpDialog {
 public:
  // The context is passed through so that each test can choose the help number; StandardButtons()
  // adds the controls that the tests click.
  TButtonsOnly(TUserDialogs& dialogs, int context)
      : THelpDialog(nullptr, dialogs, "TEST_DIALOG", "Test", context) {
    StandardButtons();
  }
};

TEST(HelpDialogTest, TheHelpButtonShowsThePageOfTheDialogsContext) {
  TScriptedDialogs user;
  TButtonsOnly dialog(user, 107);
  EXPECT_EQ(dialog.objectName(), "TEST_DIALOG");
  ClickControl(dialog, idHelp);
  EXPECT_EQ(user.help_contexts, std::vector<int>{107});
  EXPECT_TRUE(user.messages.empty());
}

TEST(HelpDialogTest, F1ActsAsTheHelpButton) {
  TScriptedDialogs user;
  TButtonsOnly dialog(user, 317);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(user.help_contexts, std::vector<int>{317});
}

TEST(HelpDialogTest, WithoutAContextOrAPageTheUserIsTold) {
  struct Case {
    int context;
    bool has_page;
    const char* message;
  };
  // Context 0 gets its own message even though has_page is true, so the number matters before the
  // page does. With 108 and no page, the message names the context.
  for (const Case& c : {Case{0, true, "No help available (HelpContextID = HELP_NULL)"},
                        Case{108, false, "Call to WinHelp failed. HelpContextID = 108"}}) {
    TScriptedDialogs user;
    user.has_help = c.has_page;
    TButtonsOnly dialog(user, c.context);
    dialog.Help();
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Caption, "Help");
    EXPECT_EQ(user.messages[0].Text, c.message);
    EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Information);
  }
}

TEST(HelpDialogTest, OkAcceptsAndCancelRejects) {
  TScriptedDialogs user;
  for (const auto& [id, result] :
       {std::pair{idOk, QDialog::Accepted}, std::pair{idCancel, QDialog::Rejected}}) {
    // A fresh dialog for each button, so no result carries over.
    TButtonsOnly dialog(user, 0);
    dialog.show();
    ClickControl(dialog, id);
    EXPECT_EQ(dialog.result(), result);
  }
}

}  // namespace
