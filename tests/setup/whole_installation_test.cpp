// Whole installations from the distribution that scripts/dist writes, driven through the dialogs,
// into a temporary home folder; the installed trevisk-cli then runs the demo script.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "setup/desktop_menu.h"
#include "setup/setup_program.h"
#include "tests/setup/demo_run.h"
#include "tests/setup/distribution.h"
#include "tests/setup/scripted_prompts.h"
#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class WholeInstallationTest : public ::testing::Test {
 protected:
  // The preparation is here and not in a constructor because ASSERT macros return from the
  // function, which a constructor does not allow. If one fails, the test body is not run.
  void SetUp() override {
    ASSERT_TRUE(WriteTwoDiskDistribution(dist_));
    fs::create_directories(home_);
    const std::optional<TSetupInfo> info = LoadSetupInf((dist_ / "disk1/SETUP.INF").string());
    ASSERT_TRUE(info.has_value());
    info_ = *info;
    const TEnvironment environment = {home_.string(), "", "", home_.string()};
    // The source folder is passed with its closing slash, since file names are appended to it
    // directly, as the text of the copy error shows. The space probe is the real one, so the drive
    // with the temporary folder needs enough room for the installation.
    program_ = std::make_unique<TSetupProgram>(
        info_,
        TInstallPlaces{(dist_ / "disk1").string() + "/", SettingsDir(environment), DataHome(environment),
                       ConfigHome(environment)},
        environment, ProbeDriveSpace, prompts_);
    program_->SetOnEnd([this](bool installed) { ends_.push_back(installed); });
    program_->Show();
  }

  // Returns only after the copy has ended one way or another; the prompts are answered by the
  // callbacks while it runs.
  void ClickOk() { QTest::mouseClick(program_->Welcome().findChild<QPushButton*>("id1"), Qt::LeftButton); }

  // Answers the disk prompt with the folder of the disk its label names.
  void AnswerDisk(QDialog& dialog) {
    // The last character of the label is the disk number: "TREVISK 2.0 disk 2" leads to the folder
    // disk2. It works for numbers of one digit.
    const QString label = dialog.findChild<QLabel*>("id102")->text();
    auto* path = dialog.findChild<QLineEdit*>("id105");
    // The field already holds a proposed path, and typed keys would be added to it.
    path->clear();
    QTest::keyClicks(path,
                     QString::fromStdString((dist_ / ("disk" + label.right(1).toStdString())).string()));
    QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
  }

  // The order of the members matters. The two paths are built from folder_, so it comes first, and
  // program_ comes after prompts_ so that it is destroyed before the prompts it uses.
  TTempFolder folder_{"whole_installation_"};
  fs::path dist_ = folder_.Path() / "dist";
  fs::path home_ = folder_.Path() / "home";
  TSetupInfo info_;
  TScriptedPrompts prompts_;
  std::unique_ptr<TSetupProgram> program_;
  std::vector<bool> ends_;
};

TEST_F(WholeInstallationTest, RetriesAFailedCopyWithdrawsACancelAndInstallsEverything) {
  ASSERT_EQ(info_.DiskLabel(2), "TREVISK 2.0 disk 2");
  const fs::path icon = dist_ / "disk1/icons/trevisk.svg";
  // With the icon moved away, its copy fails and brings up the retry prompt.
  fs::rename(icon, folder_.Path() / "trevisk.svg");

  std::vector<QString> diskLabels;
  std::vector<QString> proposedPaths;
  bool cancelPressed = false;
  // One answer for each kind of prompt: the failed copy is retried, the question whether to cancel
  // gets No, and the closing message gets Ok.
  prompts_.answer = [&](const TPrompt& prompt) {
    if (prompt.Buttons == TButtons::RetryCancel) {
      // The message shows the file's name in capitals, although the file on disk has a lower-case
      // name.
      EXPECT_EQ(prompt.Text, "Unable to copy file: " + (dist_ / "disk1/").string() + "ICONS/TREVISK.SVG");
      EXPECT_FALSE(program_->Welcome().isEnabled());
      EXPECT_EQ(program_->Copying().findChild<QLabel*>("id104")->text(), "ICONS/TREVISK.SVG");
      // The icon has to be back before Retry is returned, as the copy is tried again right after.
      fs::rename(folder_.Path() / "trevisk.svg", icon);
      return TAnswer::Retry;
    }
    if (prompt.Buttons == TButtons::YesNo) return TAnswer::No;
    return TAnswer::Ok;
  };
  prompts_.modal = [&](QDialog& dialog) {
    diskLabels.push_back(dialog.findChild<QLabel*>("id102")->text());
    proposedPaths.push_back(dialog.findChild<QLineEdit*>("id105")->text());
    // Only the first disk prompt queues a cancel. Without the flag the second round would be
    // cancelled as well and would not finish.
    if (!cancelPressed) {
      // The user presses the copy dialog's Cancel while the next file is copied.
      cancelPressed = true;
      QMetaObject::invokeMethod(program_->Copying().findChild<QPushButton*>("id2"), &QPushButton::click,
                                Qt::QueuedConnection);
    }
    AnswerDisk(dialog);
  };

  ClickOk();  // copies disk 1, retrying the icon, then is cancelled on disk 2 and told to go on
  ASSERT_FALSE(program_->Ended());
  EXPECT_TRUE(program_->Welcome().isEnabled());
  ClickOk();  // starts again: disk 1 first, since disk 2 is in the drive
  ASSERT_EQ(ends_, std::vector<bool>{true});

  const std::string disk1 = (dist_ / "disk1/").string();
  const std::string disk2 = (dist_ / "disk2/").string();
  EXPECT_EQ(diskLabels,
            (std::vector<QString>{"TREVISK 2.0 disk 2", "TREVISK 2.0 disk 1", "TREVISK 2.0 disk 2"}));
  // Each prompt proposes the folder in use at that moment: disk1 when disk 2 is first wanted,
  // disk2 when the second round goes back to disk 1, then disk1 again.
  EXPECT_EQ(proposedPaths, (std::vector<QString>{QString::fromStdString(disk1), QString::fromStdString(disk2),
                                                 QString::fromStdString(disk1)}));
  // One beep for each of the three disk prompts. The three prompts asked are the retry, the cancel
  // question and the closing message.
  EXPECT_EQ(prompts_.beeps, 3);
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[1].Text,
            "Setup has not completed installing the software\nAre you sure you want to cancel?");
  EXPECT_EQ(prompts_.asked[2].Text, "Software has been successfully installed.");

  // Every file of the distribution is installed with its bits; TVW.INI went to the settings folder.
  const fs::path installed = home_ / "trevisk";
  for (const TFileRecord& file : info_.Files) {
    const fs::path source = dist_ / ("disk" + std::to_string(file.Disk)) / file.Name;
    // One file goes to the settings folder; the others keep their path below the program folder,
    // subfolders included.
    const fs::path target =
        file.Name == "TVW.INI" ? home_ / ".config/trevisk/TVW.INI" : installed / file.Name;
    ASSERT_TRUE(fs::exists(target)) << target;
    EXPECT_EQ(ReadText(target), ReadText(source)) << target;
    // Permissions matter because the installed trevisk-cli is run below, and the modification time
    // must survive the copy too.
    EXPECT_EQ(fs::status(target).permissions(), fs::status(source).permissions()) << target;
    EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(source)) << target;
  }
  // Neither file may turn up in the program folder: the first belongs to the settings alone, and
  // the description itself is not installed.
  EXPECT_FALSE(fs::exists(installed / "TVW.INI"));
  EXPECT_FALSE(fs::exists(installed / "SETUP.INF"));
  // The group has an entry for each item of SETUP.INF.
  const std::string menu = ReadText(home_ / ".config/menus/applications-merged/trevisk.menu");
  for (const TFileRecord& file : info_.Files) {
    const std::string entry = "trevisk-" + MenuId(file.Title) + ".desktop";
    // Compared with the flag, so a file not marked for the menu must be missing from it and have
    // no entry of its own. The entry's name comes from the file's title through MenuId.
    EXPECT_EQ(menu.find("<Filename>" + entry + "</Filename>") != std::string::npos, file.AddItem) << entry;
    EXPECT_EQ(fs::exists(home_ / ".local/share/applications" / entry), file.AddItem) << entry;
  }
  EXPECT_TRUE(fs::exists(home_ / ".local/share/desktop-directories/trevisk.directory"));

  // The installed batch front end runs the demo.
  ExpectDemoRuns(installed / "trevisk-cli", installed / "examples", folder_.Path() / "work");
}

TEST_F(WholeInstallationTest, ACancelConfirmedEndsSetupAndKeepsWhatWasCopied) {
  // Presses Cancel in the prompt for disk 2, when the files of disk 1 are already copied. That
  // leads to the question whether to stop, which is answered with Yes below.
  prompts_.modal = [](QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>("id2"), Qt::LeftButton);
  };
  prompts_.answer = [](const TPrompt& prompt) {
    return prompt.Buttons == TButtons::YesNo ? TAnswer::Yes : TAnswer::Ok;
  };
  ClickOk();
  EXPECT_EQ(ends_, std::vector<bool>{false});
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].Buttons, TButtons::YesNo);
  EXPECT_EQ(prompts_.beeps, 1);
  // trevisk-cli was copied before the prompt and stays. The menu is missing, since a cancelled
  // installation does not get as far as writing it.
  EXPECT_TRUE(fs::exists(home_ / "trevisk/trevisk-cli"));
  EXPECT_FALSE(fs::exists(home_ / ".config/menus/applications-merged/trevisk.menu"));
}

}  // namespace
