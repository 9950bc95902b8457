// The files that describe the installed program to the desktop, the install rules, and the Debian
// package, checked with the tools of the desktop and of Debian where they are installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/setup/demo_run.h"
#include "tests/setup/run_program.h"
#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The macro names the source tree, so the tests on these files check what is kept there, while the
// install and package tests check the copies made from it.
const fs::path kPackaging = fs::path(TREVISK_SOURCE_DIR) / "packaging";

// Expands to two statements: a declaration the rest of the test can use, then a check that ends
// the test as skipped. GTEST_SKIP returns from the function it stands in, so the macro belongs at
// the top level of a test body, before the first use of the variable. After it the optional holds
// a path and may be dereferenced.
#define REQUIRE_PROGRAM(variable, name)                          \
  const std::optional<std::string> variable = FindProgram(name); \
  if (!variable) GTEST_SKIP() << name << " is not installed"

// Splits at "\n" and drops it. A final newline adds no empty entry: "a\nb\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DesktopFiles, TheDesktopEntryIsValid) {
  REQUIRE_PROGRAM(validate, "desktop-file-validate");
  const TProgramRun run = RunProgram({*validate, (kPackaging / "trevisk.desktop").string()});
  EXPECT_EQ(run.Status, 0) << run.Output;
  // Output joins standard output and standard error, so asking for no output also catches remarks
  // that leave the exit status at 0.
  EXPECT_EQ(run.Output, "");
}

TEST(DesktopFiles, TheAppStreamDataIsValid) {
  REQUIRE_PROGRAM(appstream, "appstreamcli");
  // The identifier is the desktop entry's name; a reverse-DNS one needs a domain of our own.
  const TProgramRun run =
      RunProgram({*appstream, "validate", "--no-net", "--override=cid-desktopapp-is-not-rdns=info",
                  (kPackaging / "trevisk.metainfo.xml").string()});
  // Only the status counts here, because the validator reports on success too. The override lowers
  // one issue to a remark, and --no-net keeps the result independent of the network.
  EXPECT_EQ(run.Status, 0) << run.Output;
}

TEST(DesktopFiles, TheFileTypesAreKnownByTheirNames) {
  REQUIRE_PROGRAM(update, "update-mime-database");
  TTempFolder folder("mime_");
  // update-mime-database is given the "mime" folder, reads the descriptions in its "packages"
  // subfolder and writes its tables beside them. A private folder leaves the user's own database
  // alone.
  fs::create_directories(folder.Path() / "mime/packages");
  fs::copy_file(kPackaging / "trevisk-mime.xml", folder.Path() / "mime/packages/trevisk.xml");
  const TProgramRun run = RunProgram({*update, folder / "mime"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  const std::vector<std::string> globs = Lines(ReadText(folder.Path() / "mime/globs2"));
  // A line of globs2 is weight:type:pattern, and 50 is the weight a pattern has when its
  // description gives none. The search compares whole lines, so a changed weight fails as well.
  EXPECT_NE(std::find(globs.begin(), globs.end(), "50:text/x-nexus:*.nex"), globs.end());
  EXPECT_NE(std::find(globs.begin(), globs.end(), "50:application/x-trevisk-stream:*.tvs"), globs.end());
  // The desktop entry opens NEXUS files only: a stream opens through its NEXUS file, read as text
  // it is not a tree file. Each type has its icon.
  EXPECT_NE(ReadText(kPackaging / "trevisk.desktop").find("\nMimeType=text/x-nexus;\n"), std::string::npos);
  // An icon is looked up by its type's name with "/" turned into "-": text/x-nexus becomes
  // text-x-nexus.
  EXPECT_TRUE(fs::exists(kPackaging / "icons/text-x-nexus.svg"));
  EXPECT_TRUE(fs::exists(kPackaging / "icons/application-x-trevisk-stream.svg"));
}

TEST(DesktopFiles, TheManPagesFormatWithoutWarnings) {
  REQUIRE_PROGRAM(groff, "groff");
  for (const char* page : {"trevisk.1", "trevisk-cli.1"}) {
    // -z suppresses the formatted page and -ww turns on every warning, so whatever reaches Output
    // is a complaint. Warnings need not change the exit status, hence the check for empty output
    // below.
    const TProgramRun run =
        RunProgram({*groff, "-man", "-Tutf8", "-ww", "-z", (kPackaging / "man" / page).string()});
    EXPECT_EQ(run.Status, 0) << page << "\n" << run.Output;
    EXPECT_EQ(run.Output, "") << page;
  }
}

TEST(InstallRules, PutTheProgramsAndTheirFilesInTheirPlaces) {
  // Installs from the build tree as it stands, so the programs must be built before the test runs.
  // --prefix replaces the configured prefix and keeps the files inside the temporary folder.
  TTempFolder folder("install_");
  const TProgramRun install =
      RunProgram({"cmake", "--install", TREVISK_BUILD_DIR, "--prefix", folder / "usr"});
  ASSERT_EQ(install.Status, 0) << install.Output;
  std::vector<std::string> expected = {
      "bin/trevisk-cli",
      "share/man/man1/trevisk-cli.1.gz",
      "share/doc/trevisk/README.md",
      "share/doc/trevisk/changelog.gz",
      "share/doc/trevisk/copyright",
      "share/doc/trevisk/examples/demo.tvc",
      "share/doc/trevisk/examples/primates.nex",
      "share/lintian/overrides/trevisk",
  };
  for (const std::string& file : expected) EXPECT_TRUE(fs::exists(folder.Path() / "usr" / file)) << file;
  // The desktop program's files come with the program.
  const bool desktop = fs::exists(folder.Path() / "usr/bin/trevisk");
  // Each file is compared with the presence of the program, which checks both ways: a build with
  // bin/trevisk must install all six, and a build of the command line alone must install none of
  // them.
  for (const char* file :
       {"share/applications/trevisk.desktop", "share/metainfo/trevisk.metainfo.xml",
        "share/mime/packages/trevisk.xml", "share/icons/hicolor/scalable/apps/trevisk.svg",
        "share/icons/hicolor/scalable/mimetypes/text-x-nexus.svg", "share/man/man1/trevisk.1.gz"}) {
    EXPECT_EQ(fs::exists(folder.Path() / "usr" / file), desktop) << file;
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "usr/bin/trevisk-setup"));  // the installer stays on its disk
  ExpectDemoRuns(folder.Path() / "usr/bin/trevisk-cli", folder.Path() / "usr/share/doc/trevisk/examples",
                 folder.Path() / "work");
}

TEST(DebianPackage, IsListedCheckedExtractedAndRuns) {
  REQUIRE_PROGRAM(dpkgDeb, "dpkg-deb");
  REQUIRE_PROGRAM(cpack, "cpack");
  // cpack declares the dependencies with these two.
  REQUIRE_PROGRAM(shlibdeps, "dpkg-shlibdeps");
  REQUIRE_PROGRAM(file, "file");
  TTempFolder folder("debian_");
  // -B sends the package to the temporary folder instead of the current one. The configuration
  // path is joined by the compiler from two literals, so TREVISK_BUILD_DIR has to be a string
  // literal.
  const TProgramRun pack = RunProgram(
      {*cpack, "-G", "DEB", "--config", TREVISK_BUILD_DIR "/CPackConfig.cmake", "-B", folder / "out"});
  ASSERT_EQ(pack.Status, 0) << pack.Output;
  // The file name carries the version and the architecture, so a new version number has to be
  // changed here and in the expected fields below.
  const std::string deb = folder / "out/trevisk_2.0_amd64.deb";
  ASSERT_TRUE(fs::exists(deb)) << pack.Output;

  const TProgramRun fields =
      RunProgram({*dpkgDeb, "-f", deb, "Package", "Version", "Architecture", "Section"});
  EXPECT_EQ(fields.Output, "Package: trevisk\nVersion: 2.0\nArchitecture: amd64\nSection: science\n");
  const TProgramRun contents = RunProgram({*dpkgDeb, "-c", deb});
  ASSERT_EQ(contents.Status, 0) << contents.Output;
  for (const char* file :
       {"./usr/bin/trevisk-cli", "./usr/share/man/man1/trevisk-cli.1.gz", "./usr/share/doc/trevisk/copyright",
        "./usr/share/doc/trevisk/changelog.gz", "./usr/share/doc/trevisk/examples/demo.tvc"}) {
    // The listing ends each file's line with its path, so the added newline anchors the match at
    // the end: "./usr/bin/trevisk\n" is not found in the line of trevisk-cli.
    EXPECT_NE(contents.Output.find(std::string(file) + "\n"), std::string::npos) << file << "\n"
                                                                                 << contents.Output;
  }
  // Every program's shared libraries are declared: a static trevisk-cli needs none.
  const TProgramRun depends = RunProgram({*dpkgDeb, "-f", deb, "Depends"});
  if (contents.Output.find("./usr/bin/trevisk\n") != std::string::npos) {
    EXPECT_NE(depends.Output.find("libqt6widgets6"), std::string::npos) << depends.Output;
  }

  // A missing lintian leaves out this check alone, where REQUIRE_PROGRAM would skip the whole
  // test. --fail-on makes warnings as well as errors give a failing status.
  if (const std::optional<std::string> lintian = FindProgram("lintian")) {
    const TProgramRun check = RunProgram({*lintian, "--allow-root", "--fail-on", "error,warning", deb});
    EXPECT_EQ(check.Status, 0) << check.Output;
  }

  // -x only unpacks the files, so no root rights are needed and the system's package database
  // stays as it was.
  const TProgramRun extract = RunProgram({*dpkgDeb, "-x", deb, folder / "root"});
  ASSERT_EQ(extract.Status, 0) << extract.Output;
  ExpectDemoRuns(folder.Path() / "root/usr/bin/trevisk-cli",
                 folder.Path() / "root/usr/share/doc/trevisk/examples", folder.Path() / "work");
}

}  // namespace
