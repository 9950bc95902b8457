/*
 * Runs the installer's program object through its own windows, with real files in a temporary
 * folder and its prompts answered by the test. Make builds and shows the program; a test then sets
 * the answers on prompts_ and clicks OK in the welcome dialog. The whole copy runs inside that
 * click, so the answers must be in place before it, and when it returns the installation has
 * finished, been cancelled or been refused. What happened is read from the recorded prompts, the
 * end callback, the dialogs and the files.
 */
#include "setup/setup_program.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "tests/setup/scripted_prompts.h"
#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The program over a one-disk distribution of three files in a temporary folder.
class SetupProgramTest : public ::testing::Test {
 protected:
  SetupProgramTest() {
    // Two files lie in the first disk's folder and one in the second's, so a full installation has
    // to ask for a disk once, after two files.
    WriteText(folder_.Path() / "disk1/a.txt", "first\n");
    WriteText(folder_.Path() / "disk1/b.txt", std::string(30000, 'b'));
    WriteText(folder_.Path() / "disk2/c.txt", "third\n");
    fs::create_directories(folder_.Path() / "home");
  }

  std::unique_ptr<TSetupProgram> Make(TSpaceProbe probe) {
    // The target places are worked out from this environment, whose home lies in the temporary
    // folder. Settings and menu entries therefore land there and not in the home of whoever runs
    // the tests.
    const TEnvironment environment = {folder_ / "home", "", "", folder_ / "home"};
    const TSetupInfo info = ReadSetupInfText(
        "[Application]\nDefDir=~/app\nDefPMGroup=App\nSpaceNeeded=50000\n"
        "[Disks]\n1=Disk one\n2=Disk two\n"
        "[Files]\na.txt,1,Y,A,Y,text-x-generic\nb.txt,1,N,,N,\nc.txt,2,N,,N,\n");
    // The program works with the fixture's prompts_ object itself, so answers set after Make still
    // take effect, and the program must be gone before the fixture is. Tests keep it in a local
    // variable, which sees to that.
    auto program =
        std::make_unique<TSetupProgram>(info,
                                        TInstallPlaces{folder_ / "disk1/", SettingsDir(environment),
                                                       DataHome(environment), ConfigHome(environment)},
                                        environment, std::move(probe), prompts_);
    // Set before the program is shown, so no end can be missed.
    program->SetOnEnd([this](bool installed) { ends_.push_back(installed); });
    program->Show();
    return program;
  }

  // 2 to the power of 40 bytes, far above the 50000 the description asks for.
  static std::optional<TDriveSpace> Plenty(const std::string&) { return TDriveSpace{"/", uint64_t{1} << 40}; }

  void ClickOk(TSetupProgram& program) {
    QTest::mouseClick(program.Welcome().findChild<QPushButton*>("id1"), Qt::LeftButton);
  }

  TTempFolder folder_{"setup_program_"};
  TScriptedPrompts prompts_;
  std::vector<bool> ends_;
};

TEST_F(SetupProgramTest, StartsWithTheWelcomeDialogAndItsCancelEndsSetup) {
  auto program = Make(Plenty);
  EXPECT_TRUE(program->Welcome().isVisible());
  EXPECT_FALSE(program->Copying().isVisible());
  EXPECT_EQ(program->Welcome().findChild<QLineEdit*>("id101")->text(), "~/app");
  QTest::mouseClick(program->Welcome().findChild<QPushButton*>("id2"), Qt::LeftButton);
  EXPECT_TRUE(program->Ended());
  // Comparing the whole list also proves that the end was reported exactly once.
  EXPECT_EQ(ends_, std::vector<bool>{false});
  EXPECT_FALSE(program->Welcome().isVisible());
  EXPECT_FALSE(fs::exists(folder_.Path() / "home/app"));
}

TEST_F(SetupProgramTest, EscapeInTheWelcomeDialogEndsSetupToo) {
  auto program = Make(Plenty);
  QTest::keyClick(&program->Welcome(), Qt::Key_Escape);
  EXPECT_EQ(ends_, std::vector<bool>{false});
}

TEST_F(SetupProgramTest, TooLittleSpaceIsSaidOverTheWelcomeDialogWhichStays) {
  // 100 bytes are offered against 50000 needed. The check comes before anything is created, which
  // the missing target folder confirms at the end.
  auto program = Make([](const std::string&) {
    return std::optional<TDriveSpace>(TDriveSpace{"/small", 100});
  });
  ClickOk(*program);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].Text,
            "Drive /small contains only 100 bytes of free disk space. Setup requires  50000 bytes.\n"
            "Please select another drive.");
  EXPECT_EQ(prompts_.asked[0].Title, "Setup");
  // "1" is the object name of the welcome dialog.
  EXPECT_EQ(prompts_.parents[0], "1");
  EXPECT_TRUE(program->Welcome().isVisible());
  // Still enabled, so the user can type another directory and press OK again.
  EXPECT_TRUE(program->Welcome().isEnabled());
  EXPECT_FALSE(program->Ended());
  EXPECT_FALSE(fs::exists(folder_.Path() / "home/app"));
}

// The copy dialog's Cancel, pressed while the second disk's file is copied, is a click that
// arrives with the events the copy dispatches between chunks.
TEST_F(SetupProgramTest, TheCopyDialogsCancelAsksWhetherToStopAndNoReturnsToTheWelcomeDialog) {
  auto program = Make(Plenty);
  QPushButton* copyCancel = program->Copying().findChild<QPushButton*>("id2");
  // Called when the copy needs the second disk. By then the welcome dialog is disabled, one beep
  // has sounded, and the meter shows a.txt and b.txt done: 2 of 3.
  prompts_.modal = [&](QDialog& dialog) {
    EXPECT_EQ(prompts_.beeps, 1);
    EXPECT_FALSE(program->Welcome().isEnabled());
    EXPECT_TRUE(program->Copying().isVisible());
    EXPECT_EQ(program->Copying().findChild<TMeter*>("id100")->Done(), 2u);
    EXPECT_EQ(program->Copying().findChild<TMeter*>("id100")->Total(), 3u);
    EXPECT_EQ(dialog.parentWidget()->objectName(), "2");
    // Queued, because a direct click would be handled here, with the disk prompt still open. The
    // queued one waits until the copy of c.txt next dispatches events.
    QMetaObject::invokeMethod(copyCancel, &QPushButton::click, Qt::QueuedConnection);
    auto* path = dialog.findChild<QLineEdit*>("id105");
    path->setText(QString::fromStdString(folder_ / "disk2"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
  };
  // Only the yes-or-no question gets No; other prompts are acknowledged with Ok.
  prompts_.answer = [](const TPrompt& prompt) {
    return prompt.Buttons == TButtons::YesNo ? TAnswer::No : TAnswer::Ok;
  };
  ClickOk(*program);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].Buttons, TButtons::YesNo);
  EXPECT_EQ(prompts_.parents[0], "1");
  EXPECT_FALSE(program->Ended());
  EXPECT_TRUE(program->Welcome().isEnabled());
  EXPECT_FALSE(program->Copying().isVisible());
  // The label keeps the last file's name, shown in capitals: c.txt appears as C.TXT.
  EXPECT_EQ(program->Copying().findChild<QLabel*>("id104")->text(), "C.TXT");
  // Cancelling does not take back the files already copied.
  EXPECT_TRUE(fs::exists(folder_.Path() / "home/app/b.txt"));
}

TEST_F(SetupProgramTest, AFinishedInstallationSaysSoAndEndsSetup) {
  auto program = Make(Plenty);
  prompts_.modal = [&](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("id105")->setText(QString::fromStdString(folder_ / "disk2"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
  };
  ClickOk(*program);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].Text, "Software has been successfully installed.");
  EXPECT_EQ(ends_, std::vector<bool>{true});
  EXPECT_FALSE(program->Welcome().isVisible());
  EXPECT_FALSE(program->Copying().isVisible());
  EXPECT_EQ(ReadText(folder_.Path() / "home/app/c.txt"), "third\n");
  // The file meter counts bytes of the last file: "third" and its newline make 6.
  EXPECT_EQ(program->Copying().findChild<TMeter*>("id108")->Total(), 6u);
  EXPECT_EQ(program->Copying().findChild<TMeter*>("id108")->Done(), 6u);
  // The entry's name is built from the group "App" and the item's title "A", both in lower case.
  EXPECT_TRUE(fs::exists(folder_.Path() / "home/.local/share/applications/app-a.desktop"));
}

}  // namespace
