/*
 * Follows a program group from the setup information to the desktop's menu files. MenuCommandText
 * turns the file list into a command string, ParseMenuCommands reads that string back into groups
 * and items, and TDesktopMenu carries the commands out by writing entry, directory and menu files.
 * The text functions are checked alone first, then TDesktopMenu is run on data and config folders
 * inside a temporary folder. Each successful Execute here follows a call of Initiate.
 */
#include "setup/desktop_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/run_program.h"
#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(MenuCommandText, TheViewerLineAddsItsItem) {
  // Only the line with Y in its third field becomes a menu item; README.TXT has N there and adds
  // nothing to the commands.
  const TSetupInfo info = ReadSetupInfText(
      "[Application]\nDefPMGroup=Viewer "
      "Group\n[Files]\nVIEW.EXE,1,Y,Viewer,N,VIEW.EXE\nREADME.TXT,1,N,,N,\n");
  EXPECT_EQ(MenuCommandText(info, "/opt/app"),
            "[CreateGroup(Viewer Group)][AddItem(/opt/app/VIEW.EXE,Viewer,/opt/app/VIEW.EXE)]");
}

TEST(MenuCommandText, TwoItemsWithTheirIconsAsGivenOrInTheDestination) {
  // In the two lines that give an icon, the field before it goes with how the icon is written:
  // with N the destination is put in front of icons/trevisk.svg, with Y the name help-browser is
  // taken as it stands.
  const TSetupInfo info = ReadSetupInfText(
      "[Application]\n"
      "DefPMGroup=TREVISK\n"
      "[Files]\n"
      "trevisk,1,Y,TREVISK,N,icons/trevisk.svg\n"
      "trevisk-cli,1,N,,N,\n"
      "help/index.html,2,Y,TREVISK Help,Y,help-browser\n");
  const std::string text = MenuCommandText(info, "/home/ann/trevisk");
  EXPECT_EQ(text,
            "[CreateGroup(TREVISK)]"
            "[AddItem(/home/ann/trevisk/trevisk,TREVISK,/home/ann/trevisk/icons/trevisk.svg)]"
            "[AddItem(/home/ann/trevisk/help/index.html,TREVISK Help,help-browser)]");
  // Reading the commands back checks that writer and parser agree on the format, including the
  // order of the arguments: command line, title, icon.
  const auto groups = ParseMenuCommands(text);
  ASSERT_TRUE(groups.has_value());
  EXPECT_EQ(*groups, (std::vector<TMenuGroup>{
                         {"TREVISK",
                          {{"/home/ann/trevisk/trevisk", "TREVISK", "/home/ann/trevisk/icons/trevisk.svg"},
                           {"/home/ann/trevisk/help/index.html", "TREVISK Help", "help-browser"}}}}));
}

TEST(ParseMenuCommands, RefusesWhatItCannotCarryOut) {
  const std::vector<std::string> refused = {
      "[AddItem(/a,A,/i)]",                      // no group yet
      "[CreateGroup()]",                         // no name
      "[CreateGroup(G)][AddItem(/a,A)]",         // two arguments
      "[CreateGroup(G)][AddItem(/a,b,c,A,/i)]",  // a "," in the destination
      "[CreateGroup(G)][AddItem(,A,/i)]",        // no command line
      "[CreateGroup(G)][DeleteGroup(G)]",        // not ours to carry out
      "[CreateGroup(G)",                         // cut
      "CreateGroup(G)",                          // no bracket
      "[CreateGroup(G)]x",                       // text between commands
  };
  // One bad command refuses the whole text, even when a valid CreateGroup stands before it, so a
  // caller never gets half of the groups.
  for (const std::string& text : refused) EXPECT_FALSE(ParseMenuCommands(text).has_value()) << text;
  // White space before, between and after commands is skipped, while other text there is refused
  // above. An empty text is valid and gives no groups, which is different from a refusal.
  EXPECT_EQ(ParseMenuCommands(" [CreateGroup(A)]\n[CreateGroup(B)][AddItem(/b,B,b)] ")->size(), 2u);
  EXPECT_EQ(ParseMenuCommands("")->size(), 0u);
}

TEST(MenuId, KeepsLettersAndDigits) {
  // Capitals become small letters, and each run of other characters becomes one dash, with none at
  // either end. The accented letters are not kept: the first vanishes at the start and the second
  // leaves a dash, as in "ngstr-m-2". A name without a usable character falls back to "item", so
  // the id is not empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TREVISK", "trevisk"}, {"TREVISK Help", "trevisk-help"},
      {"  a  b  ", "a-b"},    {"Ångström 2", "ngstr-m-2"},
      {"", "item"},           {"--", "item"},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(MenuId(name), id) << name;
}

TEST(DesktopEntryText, QuotesTheCommandLineAsTheFormatWants) {
  struct TCase {
    TMenuItem item;
    bool executable;
    std::string text;
  };
  // The second case shows that a file that is not executable is opened through xdg-open, that a
  // space brings quotes and that an empty icon leaves out the Icon line. In the third, the missing
  // title is taken from the last part of the path. In its Exec line the percent sign is doubled,
  // and quoting and string escaping add up: the dollar sign gets two backslashes in front, and the
  // single backslash becomes four.
  const std::vector<TCase> cases = {
      {{"/opt/app/trevisk", "TREVISK", "/opt/app/icons/trevisk.svg"},
       true,
       "[Desktop Entry]\nType=Application\nName=TREVISK\nExec=/opt/app/trevisk\n"
       "Icon=/opt/app/icons/trevisk.svg\n"},
      {{"/home/ann/my apps/help/index.html", "Help", ""},
       false,
       "[Desktop Entry]\nType=Application\nName=Help\nExec=xdg-open \"/home/ann/my apps/help/index.html\"\n"},
      {{"/tmp/100%/a$b\\c", "", "icon"},
       true,
       "[Desktop Entry]\nType=Application\nName=a$b\\\\c\nExec=\"/tmp/100%%/a\\\\$b\\\\\\\\c\"\nIcon=icon\n"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DesktopEntryText(c.item, c.executable), c.text) << c.item.CommandLine;
}

TEST(MenuFileText, PutsTheEntriesIntoTheGroupsSubmenu) {
  // The group name is free text and must be escaped for XML, or its ampersand and angle brackets
  // would break the menu file. The entries are listed in the order given.
  EXPECT_EQ(MenuFileText("R&D <1>", "r-d-1.directory", {"r-d-1-a.desktop", "r-d-1-b.desktop"}),
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
            "<Menu>\n"
            "  <Name>Applications</Name>\n"
            "  <Menu>\n"
            "    <Name>R&amp;D &lt;1&gt;</Name>\n"
            "    <Directory>r-d-1.directory</Directory>\n"
            "    <Include>\n"
            "      <Filename>r-d-1-a.desktop</Filename>\n"
            "      <Filename>r-d-1-b.desktop</Filename>\n"
            "    </Include>\n"
            "  </Menu>\n"
            "</Menu>\n");
}

class DesktopMenuTest : public ::testing::Test {
 protected:
  TTempFolder folder_{"desktop_menu_"};
  // The menu is declared after the folder because members are initialised in the order of their
  // declaration and its two paths are built from folder_.
  TDesktopMenu menu_{folder_ / "data", folder_ / "config"};
};

TEST_F(DesktopMenuTest, WritesAnEntryPerItemADirectoryAndAMenu) {
  // The script is made executable and the help page is not, which is why the first entry below
  // names its file directly and the second goes through xdg-open.
  WriteText(folder_.Path() / "app/trevisk", "#!/bin/sh\n");
  ::chmod((folder_.Path() / "app/trevisk").c_str(), 0755);
  WriteText(folder_.Path() / "app/help/index.html", "<html></html>\n");
  const std::string app = folder_ / "app";
  ASSERT_TRUE(menu_.Initiate());
  ASSERT_TRUE(menu_.Execute("[CreateGroup(TREVISK)][AddItem(" + app + "/trevisk,TREVISK," + app +
                            "/icons/trevisk.svg)][AddItem(" + app +
                            "/help/index.html,TREVISK Help,help-browser)]"));

  const fs::path applications = folder_.Path() / "data/applications";
  EXPECT_EQ(ReadText(applications / "trevisk-trevisk.desktop"),
            "[Desktop Entry]\nType=Application\nName=TREVISK\nExec=" + app + "/trevisk\nIcon=" + app +
                "/icons/trevisk.svg\n");
  EXPECT_EQ(ReadText(applications / "trevisk-trevisk-help.desktop"),
            "[Desktop Entry]\nType=Application\nName=TREVISK Help\nExec=xdg-open " + app +
                "/help/index.html\nIcon=help-browser\n");
  // The group's directory entry carries the icon of the group's first item, since CreateGroup
  // itself names none.
  EXPECT_EQ(ReadText(folder_.Path() / "data/desktop-directories/trevisk.directory"),
            "[Desktop Entry]\nType=Directory\nName=TREVISK\nIcon=" + app + "/icons/trevisk.svg\n");
  EXPECT_EQ(ReadText(folder_.Path() / "config/menus/applications-merged/trevisk.menu"),
            MenuFileText("TREVISK", "trevisk.directory",
                         {"trevisk-trevisk.desktop", "trevisk-trevisk-help.desktop"}));

  // The file contents have been compared by now, so a system without the validator skips only this
  // last part, and the test is then reported as skipped.
  const std::optional<std::string> validate = FindProgram("desktop-file-validate");
  if (!validate) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  for (const fs::path& file :
       {applications / "trevisk-trevisk.desktop", applications / "trevisk-trevisk-help.desktop",
        folder_.Path() / "data/desktop-directories/trevisk.directory"}) {
    const TProgramRun run = RunProgram({*validate, file.string()});
    EXPECT_EQ(run.Status, 0) << file << "\n" << run.Output;
    // Empty output is required besides status 0, so a mere warning from the validator also fails
    // the test.
    EXPECT_EQ(run.Output, "") << file;
  }
}

TEST_F(DesktopMenuTest, ItemsOfTheSameTitleGetEntriesOfTheirOwn) {
  ASSERT_TRUE(menu_.Initiate());
  ASSERT_TRUE(menu_.Execute("[CreateGroup(G)][AddItem(/a,Same,i)][AddItem(/b,Same,i)][AddItem(/c,,i)]"));
  // Both items titled Same would get the id g-same, so the second is numbered g-same-2 and does
  // not overwrite the first. The item without a title is named after its file, c, both in the
  // entry and in the id.
  EXPECT_EQ(MenuFileText("G", "g.directory", {"g-same.desktop", "g-same-2.desktop", "g-c.desktop"}),
            ReadText(folder_.Path() / "config/menus/applications-merged/g.menu"));
  EXPECT_NE(ReadText(folder_.Path() / "data/applications/g-c.desktop").find("\nName=c\n"), std::string::npos);
}

TEST_F(DesktopMenuTest, RunningAgainReplacesTheGroup) {
  ASSERT_TRUE(menu_.Initiate());
  ASSERT_TRUE(menu_.Execute("[CreateGroup(G)][AddItem(/a,A,i)][AddItem(/b,B,i)]"));
  // The second run names the same group with a single item, so the menu must list that one alone
  // and the entry g-a.desktop must point to /a2 instead of /a.
  ASSERT_TRUE(menu_.Execute("[CreateGroup(G)][AddItem(/a2,A,i)]"));
  EXPECT_EQ(ReadText(folder_.Path() / "config/menus/applications-merged/g.menu"),
            MenuFileText("G", "g.directory", {"g-a.desktop"}));
  EXPECT_NE(ReadText(folder_.Path() / "data/applications/g-a.desktop").find("Exec=xdg-open /a2\n"),
            std::string::npos);
  for (const auto& entry : fs::directory_iterator(folder_.Path() / "data/applications")) {
    EXPECT_EQ(entry.path().extension(), ".desktop") << entry.path();  // no temporary file left behind
  }
}

TEST_F(DesktopMenuTest, FailsWhenTheFoldersCannotBeMadeOrWritten) {
  EXPECT_FALSE(TDesktopMenu("", folder_ / "config").Initiate());
  EXPECT_FALSE(TDesktopMenu(folder_ / "data", "").Initiate());
  // A plain file at the path of the data folder keeps the folders below it from being created, so
  // Initiate has to report the failure.
  WriteText(folder_.Path() / "blocked", "a file where a folder should go");
  EXPECT_FALSE(TDesktopMenu(folder_ / "blocked", folder_ / "config").Initiate());

  ASSERT_TRUE(menu_.Initiate());
  // AddItem with two arguments is refused by the parser, and Execute passes the refusal on as
  // false.
  EXPECT_FALSE(menu_.Execute("[CreateGroup(G)][AddItem(/a,A)]"));
  // A folder that is not empty now occupies the path of the menu file. No file can be written or
  // renamed onto it, so the well-formed command fails at the writing step.
  fs::create_directories(folder_.Path() / "config/menus/applications-merged/g.menu/in-the-way");
  EXPECT_FALSE(menu_.Execute("[CreateGroup(G)][AddItem(/a,A,i)]"));
}

}  // namespace
