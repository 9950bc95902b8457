/*
 * Runs whole installations on a small two-disk distribution in a temporary folder and checks the
 * end code, the dialogs and the files left behind. InstallationTest lays out the disks and the
 * setup text, and Make builds a TInstallation that talks to TFakeFrontEnd in place of windows. The
 * front end logs the calls in order and passes questions to functions that a test sets, so a test
 * plays the user by choosing answers. The front end outlives the single installation: tests that
 * run twice clear its prompts or log where they compare them again.
 */
#include "setup/installation.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The windows as the installation sees them: every call is logged; prompts and disk prompts are
// answered by the test's functions.
class TFakeFrontEnd final : public TInstallFrontEnd {
 public:
  // Without an answer function a prompt is confirmed with Ok. The prompt is kept whole for
  // comparing texts, buttons and icons, while the log holds its title to show the order among
  // other calls.
  TAnswer Ask(const TPrompt& prompt) override {
    prompts.push_back(prompt);
    log.push_back("ask " + prompt.Title);
    return answer ? answer(prompt) : TAnswer::Ok;
  }
  // No value stands for a cancelled disk prompt, which is also the reply when a test sets no disk
  // function.
  std::optional<std::string> AskForDisk(const std::string& label, const std::string& sourceDir) override {
    log.push_back("disk " + label + " " + sourceDir);
    return disk ? disk(label) : std::nullopt;
  }
  void ShowCopying(bool shown) override { log.push_back(shown ? "show copying" : "hide copying"); }
  void ShowFileName(const std::string& name) override { log.push_back("file " + name); }
  // The two meters are kept apart: totals for single files go to their own list, so the log shows
  // the order of steps without per-file numbers.
  void SetMeterTotal(int meter, uint32_t total) override {
    if (meter == kFilesMeter) log.push_back("files total " + std::to_string(total));
    if (meter == kFileMeter) fileTotals.push_back(total);
  }
  // Progress within a file is dropped here, so the expected logs do not depend on how many chunks
  // a file takes.
  void SetMeterDone(int meter, uint32_t done) override {
    if (meter == kFilesMeter) log.push_back("files done " + std::to_string(done));
  }
  // The running count lets a test act at a chosen moment in the middle of a run, such as pressing
  // Cancel at the sixth call.
  void DispatchPending() override {
    ++dispatches;
    if (onDispatch) onDispatch(dispatches);
  }

  std::function<TAnswer(const TPrompt&)> answer;
  std::function<std::optional<std::string>(const std::string& label)> disk;
  std::function<void(int)> onDispatch;
  std::vector<std::string> log;
  std::vector<TPrompt> prompts;
  std::vector<uint32_t> fileTotals;
  int dispatches = 0;
};

// 2 to the power of 40 bytes, far above the 40000 that the setup text asks for, so the space check
// does not get in the way of other tests.
std::optional<TDriveSpace> PlentyOfSpace(const std::string&) { return TDriveSpace{"/", uint64_t{1} << 40}; }

// Two disks in a temporary folder, a home folder for the destination, the settings and the menu.
class InstallationTest : public ::testing::Test {
 protected:
  // The files differ in what the copy has to treat specially: a program with its execute bits, an
  // upper-case TVW.INI for the settings folder, a lower-case .ini for the destination, and a file
  // of 25000 bytes that takes three chunks. The first three files listed are on disk 1 and the
  // last two on disk 2, so a full run changes disks once.
  InstallationTest() {
    WriteText(folder_.Path() / "disk1/app", "#!/bin/sh\necho app\n");
    fs::permissions(folder_.Path() / "disk1/app", fs::perms(0755));
    WriteText(folder_.Path() / "disk1/TVW.INI", "[TREVISK]\nEditor=\n");
    WriteText(folder_.Path() / "disk1/notes.ini", "lower case: not a settings file\n");
    WriteText(folder_.Path() / "disk2/examples/big.nex", std::string(25000, 'x'));
    WriteText(folder_.Path() / "disk2/icons/app.svg", "<svg/>\n");
    inf_ =
        "[Application]\n"
        "AppName=App\n"
        "DefDir=~/app\n"
        "DefPMGroup=App Group\n"
        "SpaceNeeded=40000\n"
        "[Disks]\n"
        "1=App disk 1\n"
        "2=App disk 2\n"
        "[Files]\n"
        "app,1,Y,App,N,icons/app.svg\n"
        "TVW.INI,1,N,,N,\n"
        "notes.ini,1,N,,N,\n"
        "examples/big.nex,2,N,,N,\n"
        "icons/app.svg,2,N,,N,\n";
    fs::create_directories(folder_.Path() / "home");
  }

  // The setup text is read at this call, so a test that wants another one changes inf_ first. The
  // front end is shared by reference, and functions set on it after this call still take effect. A
  // dataHome that is given moves the menu entries alone; settings stay under the temporary home,
  // as the XDG values are empty.
  TInstallation Make(TSpaceProbe probe = PlentyOfSpace, std::string dataHome = {}) {
    const TEnvironment environment = {folder_ / "home", "", "", folder_ / "home"};
    TInstallPlaces places{folder_ / "disk1/", SettingsDir(environment),
                          dataHome.empty() ? DataHome(environment) : dataHome, ConfigHome(environment)};
    return TInstallation(ReadSetupInfText(inf_), places, environment, std::move(probe), frontEnd_);
  }

  std::string Home(const std::string& name) const { return folder_ / ("home/" + name); }

  TTempFolder folder_{"installation_"};
  std::string inf_;
  TFakeFrontEnd frontEnd_;
};

TEST_F(InstallationTest, CopiesEveryFileAsksForTheSecondDiskAndAddsTheGroup) {
  // The folder is returned without an ending slash; SourceDir is expected to have one, since file
  // names are appended to it.
  frontEnd_.disk = [this](const std::string&) { return folder_ / "disk2"; };
  TInstallation installation = Make();
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Completed);

  const std::string source1 = folder_ / "disk1/";
  const std::string source2 = folder_ / "disk2/";
  // The disk prompt comes before the name of the first file on the new disk and offers the current
  // source folder. Names are shown in upper case, though the files keep their own case on disk.
  // The files meter moves after a file is copied, and the copying window is hidden before the
  // closing message.
  EXPECT_EQ(frontEnd_.log, (std::vector<std::string>{
                               "show copying", "files total 5", "files done 0", "file APP", "files done 1",
                               "file TVW.INI", "files done 2", "file NOTES.INI", "files done 3",
                               "disk App disk 2 " + source1, "file EXAMPLES/BIG.NEX", "files done 4",
                               "file ICONS/APP.SVG", "files done 5", "hide copying", "ask SetUp"}));
  EXPECT_EQ(frontEnd_.prompts.back(), (TPrompt{"Software has been successfully installed.", "SetUp",
                                               TButtons::Ok, TPromptIcon::Information}));
  EXPECT_EQ(installation.DestDir(), Home("app"));
  EXPECT_EQ(installation.SourceDir(), source2);
  EXPECT_EQ(installation.CurrentDisk(), 2);
  // Kilobytes above 1024 bytes: big.nex is 25 000 bytes, 24 kilobytes.
  EXPECT_EQ(frontEnd_.fileTotals, (std::vector<uint32_t>{19, 18, 32, 24, 7}));

  EXPECT_EQ(ReadText(Home("app/app")), "#!/bin/sh\necho app\n");
  EXPECT_EQ(fs::status(Home("app/app")).permissions() & fs::perms::all, fs::perms(0755));
  // TVW.INI ends up in the settings folder and not beside the program, while notes.ini goes the
  // other way.
  EXPECT_EQ(ReadText(Home(".config/trevisk/TVW.INI")), "[TREVISK]\nEditor=\n");
  EXPECT_FALSE(fs::exists(Home("app/TVW.INI")));
  EXPECT_TRUE(fs::exists(Home("app/notes.ini")));
  EXPECT_FALSE(fs::exists(Home(".config/trevisk/notes.ini")));
  EXPECT_EQ(fs::file_size(Home("app/examples/big.nex")), 25000u);
  // The file name joins the group and the item in lower case with dashes: "App Group" and "App"
  // give app-group-app. The program and icon are written as full paths in the destination, because
  // a desktop entry knows nothing of the folder it was installed from.
  EXPECT_EQ(ReadText(Home(".local/share/applications/app-group-app.desktop")),
            "[Desktop Entry]\nType=Application\nName=App\nExec=" + Home("app/app") +
                "\nIcon=" + Home("app/icons/app.svg") + "\n");
  EXPECT_TRUE(fs::exists(Home(".config/menus/applications-merged/app-group.menu")));
}

TEST_F(InstallationTest, TooLittleFreeSpaceKeepsTheUserInTheFirstDialog) {
  std::string probed;
  TInstallation installation = Make([&probed](const std::string& path) {
    probed = path;
    return std::optional<TDriveSpace>(TDriveSpace{"/media/small", 39999});
  });
  EXPECT_EQ(installation.Run("~/app/"), TInstallEnd::StayInDialog);
  // The probe gets the full path, with "~" expanded and the ending slash gone. One byte too few,
  // 39999 against 40000, is enough to refuse, and the folder must not have been made by then.
  EXPECT_EQ(probed, Home("app"));
  EXPECT_EQ(frontEnd_.prompts,
            (std::vector<TPrompt>{
                {"Drive /media/small contains only 39999 bytes of free disk space. Setup requires  "
                 "40000 bytes.\nPlease select another drive.",
                 "Setup", TButtons::Ok, TPromptIcon::Warning}}));
  EXPECT_FALSE(fs::exists(Home("app")));

  // Exactly enough is enough; an unmeasurable file system leaves it to the copy.
  frontEnd_.prompts.clear();
  TInstallation exact = Make([](const std::string&) {
    return std::optional<TDriveSpace>(TDriveSpace{"/", 40000});
  });
  frontEnd_.disk = [this](const std::string&) { return folder_ / "disk2"; };
  EXPECT_EQ(exact.Run("~/app"), TInstallEnd::Completed);
  // A probe without a value means that the space is unknown, which must not be taken for zero
  // bytes free.
  TInstallation unmeasured = Make([](const std::string&) { return std::optional<TDriveSpace>(); });
  EXPECT_EQ(unmeasured.Run("~/app2"), TInstallEnd::Completed);
}

TEST_F(InstallationTest, ADestinationThatCannotBeMadeIsRefused) {
  WriteText(Home("a-file"), "not a folder");
  const std::vector<std::string> refused = {
      "~/no/such/parent",     // only the last folder is made
      "~/a-file",             // a file of that name
      folder_ / "disk1",      // the source folder itself
      folder_ / "disk1/sub",  // inside it
  };
  // The prompts are cleared in each round because the front end is shared; a refusal must show one
  // warning and nothing else.
  for (const std::string& destination : refused) {
    frontEnd_.prompts.clear();
    TInstallation installation = Make();
    EXPECT_EQ(installation.Run(destination), TInstallEnd::StayInDialog) << destination;
    EXPECT_EQ(frontEnd_.prompts,
              (std::vector<TPrompt>{{"The directory cannot be created. Enter another directory or "
                                     "try another drive.",
                                     "SetUp", TButtons::Ok, TPromptIcon::Warning}}))
        << destination;
  }
  EXPECT_EQ(ReadText(Home("a-file")), "not a folder");
  // A folder inside the source has to be refused before it is created, or the disk would be
  // changed by the attempt.
  EXPECT_FALSE(fs::exists(folder_.Path() / "disk1/sub"));
}

TEST_F(InstallationTest, AFailedCopyIsRetriedUntilItWorksOrTheUserCancels) {
  fs::rename(folder_.Path() / "disk1/TVW.INI", folder_.Path() / "TVW.INI.away");
  int asked = 0;
  frontEnd_.answer = [&](const TPrompt& prompt) {
    // The closing message passes through this function too; it gets Ok and is not counted.
    if (prompt.Buttons != TButtons::RetryCancel) return TAnswer::Ok;
    // The second time the file is back on the disk.
    if (++asked == 2) fs::rename(folder_.Path() / "TVW.INI.away", folder_.Path() / "disk1/TVW.INI");
    return TAnswer::Retry;
  };
  frontEnd_.disk = [this](const std::string&) { return folder_ / "disk2"; };
  TInstallation installation = Make();
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Completed);
  // The first retry still finds no file and asks again; the second comes after the file was put
  // back. Retry therefore repeats the same file and does not skip it.
  EXPECT_EQ(asked, 2);
  // The path is the source folder with the upper-case name that the user sees. The / binds before
  // the +, so the folder is joined first and the file name is then appended as text.
  EXPECT_EQ(frontEnd_.prompts[0], (TPrompt{"Unable to copy file: " + folder_ / "disk1/" + "TVW.INI", "SetUp",
                                           TButtons::RetryCancel, TPromptIcon::Warning}));
  EXPECT_TRUE(fs::exists(Home(".config/trevisk/TVW.INI")));

  // Cancel ends the copying as failed; what was copied stays.
  fs::remove(folder_.Path() / "disk1/notes.ini");
  frontEnd_.prompts.clear();
  frontEnd_.answer = [](const TPrompt& prompt) {
    return prompt.Buttons == TButtons::RetryCancel ? TAnswer::Cancel : TAnswer::Ok;
  };
  // A new installation starts again from disk 1. Its first two files are copied and the third,
  // notes.ini, is missing.
  TInstallation failing = Make();
  EXPECT_EQ(failing.Run("~/again"), TInstallEnd::Failed);
  // Cancel at the retry prompt leads straight to the closing error: the user is not asked whether
  // to stop, as after a cancelled disk prompt.
  ASSERT_EQ(frontEnd_.prompts.size(), 2u);
  EXPECT_EQ(frontEnd_.prompts[0].Text, "Unable to copy file: " + folder_ / "disk1/" + "NOTES.INI");
  EXPECT_EQ(frontEnd_.prompts[1],
            (TPrompt{"Setup was unable to install the software\nYou must run Setup again "
                     "before using the application",
                     "SetUp Error - File Copy", TButtons::Ok, TPromptIcon::Stop}));
  EXPECT_TRUE(fs::exists(Home("again/app")));
  EXPECT_EQ(frontEnd_.log.back(), "ask SetUp Error - File Copy");
  EXPECT_NE(std::find(frontEnd_.log.begin(), frontEnd_.log.end(), "hide copying"), frontEnd_.log.end());
}

TEST_F(InstallationTest, CancellingTheDiskPromptAsksWhetherToStop) {
  const TPrompt question{"Setup has not completed installing the software\nAre you sure you want to cancel?",
                         "SetUp", TButtons::YesNo, TPromptIcon::Question};
  // Captured by reference, so the same function can say No in the first run and Yes in the second.
  TAnswer reply = TAnswer::No;
  frontEnd_.answer = [&](const TPrompt& prompt) {
    return prompt.Buttons == TButtons::YesNo ? reply : TAnswer::Ok;
  };
  TInstallation installation = Make();
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::StayInDialog);
  EXPECT_EQ(frontEnd_.prompts, std::vector<TPrompt>{question});
  // The current disk is already 2 although the prompt for it was cancelled. The same object keeps
  // this between runs, which is why the next run asks for disk 1 first.
  EXPECT_EQ(installation.CurrentDisk(), 2);

  // Again: the first file is on disk 1, which is no longer the current disk.
  frontEnd_.log.clear();
  frontEnd_.prompts.clear();
  reply = TAnswer::Yes;
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Cancelled);
  // Entries 0 to 2 are the copying window, the files total and the opening 0. The folder offered
  // is still disk1, since the cancelled prompt gave no new one.
  EXPECT_EQ(frontEnd_.log[3], "disk App disk 1 " + folder_ / "disk1/");
  EXPECT_EQ(frontEnd_.prompts, std::vector<TPrompt>{question});
  EXPECT_TRUE(fs::exists(Home("app/app")));  // copied the first time, and kept
}

TEST_F(InstallationTest, TheCopyDialogsCancelStopsTheCopyAndAWithdrawnCancelDoesNotLinger) {
  TInstallation installation = Make();
  // Pressed during the third file's events.
  frontEnd_.onDispatch = [&](int dispatches) {
    if (dispatches == 6) installation.Cancel();
  };
  frontEnd_.answer = [](const TPrompt& prompt) {
    return prompt.Buttons == TButtons::YesNo ? TAnswer::No : TAnswer::Ok;
  };
  frontEnd_.disk = [this](const std::string&) { return folder_ / "disk2"; };
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::StayInDialog);
  // One prompt in all: the run stops at the question and reaches neither a retry prompt nor the
  // closing message.
  ASSERT_EQ(frontEnd_.prompts.size(), 1u);
  EXPECT_EQ(frontEnd_.prompts[0].Buttons, TButtons::YesNo);

  frontEnd_.onDispatch = nullptr;
  frontEnd_.prompts.clear();
  frontEnd_.disk = [this](const std::string& label) {
    return label == "App disk 1" ? folder_ / "disk1" : folder_ / "disk2";
  };
  // The same object runs again after the No. A cancel request left over from the first run would
  // end this one early.
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Completed);
  EXPECT_EQ(frontEnd_.prompts.back().Text, "Software has been successfully installed.");
}

// The disk is moved under the home folder so that the answer "~/disk2" needs both steps: expanding
// "~" and adding the slash before file names are appended.
TEST_F(InstallationTest, TheEditedDiskPathNamesAFolderWithOrWithoutItsSlash) {
  fs::rename(folder_.Path() / "disk2", Home("disk2"));
  frontEnd_.disk = [](const std::string&) { return std::string("~/disk2"); };
  TInstallation installation = Make();
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Completed);
  EXPECT_EQ(installation.SourceDir(), Home("disk2/"));
}

TEST_F(InstallationTest, NamesThatLeaveTheirFolderAreNotCopied) {
  inf_ = "[Files]\n../escape,1,N,,N,\n";
  // This is the file that "../escape" names when seen from disk1. It exists, so the failure comes
  // from the name and not from a missing source.
  WriteText(folder_.Path() / "escape", "outside the disk");
  frontEnd_.answer = [](const TPrompt&) { return TAnswer::Cancel; };
  TInstallation installation = Make();
  EXPECT_EQ(installation.Run("~/app"), TInstallEnd::Failed);
  EXPECT_EQ(frontEnd_.prompts[0].Text, "Unable to copy file: " + folder_ / "disk1/" + "../ESCAPE");
  // From the destination ~/app the name would lead to this path, one folder up.
  EXPECT_FALSE(fs::exists(Home("escape")));
}

TEST_F(InstallationTest, AMenuThatCannotBeReachedOrWrittenIsSaidButTheSoftwareStays) {
  frontEnd_.disk = [this](const std::string&) { return folder_ / "disk2"; };
  // A plain file is given as the data home, so no folder for the desktop entry can be made below
  // it. The run still counts as Completed, because the software itself has been copied.
  WriteText(folder_.Path() / "blocked", "a file where the menu folders should go");
  TInstallation unreachable = Make(PlentyOfSpace, folder_ / "blocked");
  EXPECT_EQ(unreachable.Run("~/app"), TInstallEnd::Completed);
  EXPECT_EQ(frontEnd_.prompts.back(),
            (TPrompt{"Setup has installed the software but could not add the application "
                     "to the desktop menu.",
                     "SetUp Error - InitiateDDE", TButtons::Ok, TPromptIcon::Warning}));

  // A "," in the destination makes the command text ambiguous.
  TInstallation ambiguous = Make();
  EXPECT_EQ(ambiguous.Run("~/a,b"), TInstallEnd::Completed);
  // The title tells this failure from the one above: there the menu could not be reached, here the
  // command for it was not carried out.
  EXPECT_EQ(frontEnd_.prompts.back().Title, "SetUp Error - DDE execute");
  EXPECT_TRUE(fs::exists(Home("a,b/app")));
}

TEST(UpperCase, ChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("examples/demo.tvc"), "EXAMPLES/DEMO.TVC");
  // The text is UTF-8 and bytes outside ASCII pass unchanged, so "ö" stays small among capitals
  // and no multi-byte letter is damaged.
  EXPECT_EQ(UpperCase("Ångström-1"), "ÅNGSTRöM-1");
}

}  // namespace
