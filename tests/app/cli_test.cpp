/*
 * Tests the command line program from its text helpers up to whole runs. The tests without a
 * fixture check single parts; those of CliTest work in a folder of examples under a fixed clock,
 * either calling CliMain in process through Run or starting the built program through RunProgram.
 * In-process runs share the global display buffer with the test, which can therefore inspect it,
 * but must call Init between runs whose outputs it compares. A child has its own globals and is
 * judged by its exit status, its two output streams and the files it leaves.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/ascii_output.h"
#include "app/cli/command_line.h"
#include "app/cli/drawing.h"
#include "app/cli/runner.h"
#include "app/cli/terminal_progress.h"
#include "app/cli/terminal_text.h"
#include "app/commands/session.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/app/example_folder.h"
#include "tests/clock_variable.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The rewind flushes what was written and is also what permits reading after writing on one
// stream. Appending by count keeps NUL bytes.
std::string FileText(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  return text;
}

TEST(AsciiOutput, BoxDrawingCharactersBecomeAsciiAndEverythingElseStays) {
  // A mapped character takes three bytes in UTF-8 and becomes one, so the eight that turn into
  // "++++++++" shrink from 24 bytes to 8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"─═", "--"},
      {"│", "|"},
      {"┌┬├└┤╔╚∙", "++++++++"},
      {"░▒█", "###"},
      {"┌──Homo\n┤\n└──Pan\n", "+--Homo\n+\n+--Pan\n"},
      {"Ångström → ok", "Ångström → ok"},  // other three-byte characters starting with 0xE2 stay
      {"plain", "plain"},
      {"\xE2\x94", "\xE2\x94"},  // a cut sequence is left alone
  };
  for (const auto& [text, ascii] : cases) EXPECT_EQ(AsciiText(text), ascii) << text;
}

// The expected texts use caret notation: the character shown is the code with bit 64 flipped, so
// ESC (27) gives "[" (91), BEL (7) gives "G" (71) and DEL (127) gives "?" (63). A control from the
// upper range gets "M-" in front. Tabs and line ends are left as they are.
TEST(TerminalText, ControlCharactersBecomeVisibleAndTheRestStays) {
  // The NUL case passes its length, as a plain literal would end at the NUL. The csi literal is
  // split because "2" is a hex digit and would be read as part of the \x9b escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ─┬─ text\tand tabs\n", "plain ─┬─ text\tand tabs\n"},
      {"red \x1b[31mlabel\x1b[0m", "red ^[[31mlabel^[[0m"},
      {"bell\a nul", "bell^G nul"},
      {std::string("nul\0!", 5), "nul^@!"},
      {"del\x7f", "del^?"},
      {"csi \xc2\x9b"
       "2J",
       "csi M-^[2J"},
      {"latin \xc2\xa0 \xc3\xbc", "latin \xc2\xa0 \xc3\xbc"},
  };
  for (const auto& [text, visible] : cases) {
    // HasControls has to be true exactly for the texts that VisibleControls changes, so the
    // expectation comes from the same pair.
    EXPECT_EQ(HasControls(text), text != visible) << visible;
    EXPECT_EQ(VisibleControls(text), visible);
  }
}

TEST(DisplayBufferListener, SeesEachPieceAsTheRingGetsIt) {
  DisplayBuffer().Init("TREVISK 2.0");
  std::vector<std::string> pieces;
  DisplayBuffer().SetListener([&](std::string_view piece) { pieces.emplace_back(piece); });
  // The row ends after 252 characters and goes on; the device's pieces are 255 characters (252, the
  // line end and 2), then the other 46.
  Write(Output(), std::string(300, 'x'));
  // The listener holds a reference to the local pieces, so it must be removed before the test
  // ends. The write that follows shows that the removal took effect.
  DisplayBuffer().SetListener({});
  Write(Output(), "unheard");
  // The line end counts towards the 255, so the first piece carries 254 of the 300 characters and
  // 46 are left.
  EXPECT_EQ(pieces, (std::vector<std::string>{std::string(252, 'x') + "\n" + "xx", std::string(46, 'x')}));
  DisplayBuffer().Init("TREVISK 2.0");
}

TEST(TerminalProgress, ShowsOneLineAndClearsItAtTheEnd) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  TTerminalProgress progress(terminal);
  progress.Open(TProgressTemplate::ReadingTrees);
  TProgressDisplay* display = &progress;
  display->ShowText(piStatus, "Reading");
  display->ShowText(piFileName, "a.nex");
  display->ShowNumber(piTreeNumber, 12);
  display->SetMeterTotal(40);
  display->SetMeterDone(10);
  // The items are joined in the order status, file, tree number and meter; 10 of 40 makes the 25%.
  EXPECT_EQ(progress.LineText(), "Reading a.nex tree 12 10/40 (25%)");
  display->FinishSuccessful();
  progress.Close();
  EXPECT_TRUE(progress.IsClosed());
  const std::string written = FileText(terminal);
  EXPECT_EQ(written.substr(0, 1), "\r");
  // The last four bytes are a return to the first column and the sequence that erases from there
  // to the end of the line.
  EXPECT_EQ(written.substr(written.size() - 4), "\r\033[K") << "the line is cleared at the end";
  std::fclose(terminal);
}

TEST(TerminalProgress, NamesTheCommandUntilTheComputationNamesItsPhase) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  TTerminalProgress progress(terminal);
  progress.Open(TProgressTemplate::AllTreesInfo);
  // No status has been given yet, so the text comes from the template passed to Open.
  EXPECT_EQ(progress.LineText(), "Generating trees");
  progress.ShowText(piStatus, "Comparing trees");
  progress.ShowNumber(piSearchFirst, 7);  // an item this display does not have
  // The exact match also shows that the 7 left no trace in the line.
  EXPECT_EQ(progress.LineText(), "Comparing trees");
  progress.Close();
  std::fclose(terminal);
}

TEST(InterruptHandler, CtrlCRequestsCancellation) {
  SetCancelRequested(false);
  InstallInterruptHandler();
  // raise returns only after the handler has run in this thread, so the flag can be checked at
  // once.
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_TRUE(CancelRequested());
  // The flag is shared by the whole process and is cleared again for the tests that follow.
  SetCancelRequested(false);
  // The handler is gone after one Ctrl-C, so that a second one ends a program that does not stop.
  struct sigaction now {};
  // With a null new action the call only reads the current one.
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// The program run in process: status, standard output and standard error.
struct TRun {
  // The exit status; RunProgram puts -1 here for a child that did not exit normally, as when a
  // signal ended it.
  int status;
  std::string out;
  std::string err;
};

// Gives a test its example folder and clean globals, and takes both away afterwards. In-process
// runs name files relative to the working directory.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything runs, so that the report headings are predictable. Child processes
    // inherit the variable and print the same time.
    setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
    examples_ = std::make_unique<TExampleFolder>("trevisk_cli_");
    folder_ = examples_->Path();
    ResetGlobals();
  }
  void TearDown() override {
    examples_.reset();
    ResetGlobals();
  }

  // Calls CliMain with temporary files as its three streams, so none of them is a terminal. The
  // globals stay as the run left them, which lets a test look into DisplayBuffer afterwards.
  TRun Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fputs(input.c_str(), in);
    // CliMain reads from the current position, which is at the end after the write.
    std::rewind(in);
    const int status = CliMain(arguments, in, out, err);
    TRun run{status, FileText(out), FileText(err)};
    // Closing a tmpfile deletes it, so the texts are read first.
    for (std::FILE* file : {in, out, err}) std::fclose(file);
    return run;
  }

  ClockVariable clock_;
  std::unique_ptr<TExampleFolder> examples_;
  fs::path folder_;
};

TEST_F(CliTest, StandardOutputCarriesTheWholeBufferAsItIsWritten) {
  const TRun run = Run({"-e", "open primates.nex; show from=1 to=1"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, DisplayBuffer().Text());
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // other tests use the same idiom.
  EXPECT_EQ(
      run.out.rfind("TREVISK 2.0\nMon, 21 December 2026, 12:05 PM\n\nCOMMAND: File Open PRIMATES.NEX\n", 0),
      0u);
}

TEST_F(CliTest, ClearingTheBufferStillShowsEverythingOnStandardOutput) {
  const TRun run = Run({"-e", "open primates.nex\nbuffer clear"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_NE(run.out.find("COMMAND: File Open PRIMATES.NEX"), std::string::npos);
  // The 52 characters are the new heading: 20 for its first line and 32 for the second, line ends
  // included. Standard output ends with it, while the buffer holds nothing else.
  EXPECT_EQ(run.out.substr(run.out.size() - 52), "TREVISK for Windows\nMon, 21 December 2026, 12:05 PM\n");
  EXPECT_EQ(DisplayBuffer().Text(), "TREVISK for Windows\nMon, 21 December 2026, 12:05 PM\n");
}

TEST_F(CliTest, ScriptsComeFromFilesAndStandardInput) {
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before Run reads it.
  std::ofstream("run.tvc") << "# list the first tree\nopen primates.nex\nshow to=1\n";
  const TRun fromFile = Run({"run.tvc"});
  // Without this the second run would add to the first run's text, and the outputs compared below
  // would differ.
  DisplayBuffer().Init("TREVISK 2.0");
  const TRun fromInput = Run({"-"}, "open primates.nex\nshow to=1\n");
  EXPECT_EQ(fromFile.status, kExitOk);
  EXPECT_EQ(fromInput.status, kExitOk);
  // Only the file has a comment line, so equality also shows that such a line writes nothing to
  // the report.
  EXPECT_EQ(fromFile.out, fromInput.out);
  EXPECT_NE(fromFile.out.find("Tree 1\n"), std::string::npos);
  EXPECT_EQ(fromFile.out.find("Tree 2\n"), std::string::npos);
}

TEST_F(CliTest, MissingFileFailsWithStatusOneAndStopsTheRun) {
  const TRun run = Run({"-e", "open missing.nex; open primates.nex"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_NE(run.out.find("\n File missing.nex not found.\n"), std::string::npos);
  EXPECT_EQ(run.err, "trevisk-cli: line 1: open missing.nex: File missing.nex not found.\n");
  EXPECT_EQ(run.out.find("PRIMATES"), std::string::npos) << "nothing runs after a failed command";
}

TEST_F(CliTest, UnknownCommandIsAUsageErrorAndNothingRuns) {
  const TRun run = Run({"-e", "open primates.nex; plot trees.pdf"});
  EXPECT_EQ(run.status, kExitUsage);
  // The mistake is in the second command, yet the first has not run either: the script is parsed
  // whole before anything is executed.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("trevisk-cli: line 1: unknown command \"plot\"\nusage: trevisk-cli", 0), 0u)
      << run.err;
}

TEST_F(CliTest, BadOptionsAndUnreadableScriptsAreUsageErrors) {
  EXPECT_EQ(Run({"--fast"}).status, kExitUsage);
  const TRun missing = Run({"no-such-script.tvc"});
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_NE(missing.err.find("cannot read no-such-script.tvc"), std::string::npos);
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  // Usage that was asked for goes to standard output with a good status; after a usage error it
  // goes to standard error.
  EXPECT_EQ(help.out.rfind("usage: trevisk-cli", 0), 0u);
}

TEST_F(CliTest, RefusedCommandStopsTheRunAsAFailure) {
  // "tree 9" is well formed, so the script starts and the file is opened. Only the five trees of
  // the data make it a failure, and the show after it is not reached.
  const TRun run = Run({"-e", "open primates.nex; tree 9; show"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.err, "trevisk-cli: line 1: tree 9: tree 9 is not in the profile (trees run from 1 to 5)\n");
  EXPECT_EQ(run.out.find("COMMAND: Trees Show"), std::string::npos);
}

TEST_F(CliTest, AsciiChangesOnlyStandardOutput) {
  const TRun run = Run({"--ascii", "-e", "open primates.nex; show from=1 to=1"});
  EXPECT_EQ(run.status, kExitOk);
  const std::string buffer = DisplayBuffer().Text();
  EXPECT_NE(buffer.find("┌"), std::string::npos);
  // The buffer keeps the box characters, so converting its whole text must give exactly what the
  // run wrote.
  EXPECT_EQ(run.out, AsciiText(buffer));
  // These two bytes begin the UTF-8 form of characters such as ─, │ and ┌.
  EXPECT_EQ(run.out.find("\xE2\x94"), std::string::npos);
}

TEST_F(CliTest, EchoOptionCopiesTheReportsIntoTheFile) {
  const TRun run = Run({"--echo", "LOG.OUT", "-e", "open primates.nex"});
  EXPECT_EQ(run.status, kExitOk);
  const std::string prefix = "TREVISK 2.0\nMon, 21 December 2026, 12:05 PM\n";
  // An ASSERT, because the substr below would throw on an output shorter than the heading. The
  // heading is written before the echo starts and is missing from the file.
  ASSERT_EQ(run.out.rfind(prefix, 0), 0u);
  EXPECT_EQ(ReadText("LOG.OUT"), run.out.substr(prefix.size()));
  EXPECT_FALSE(DisplayBuffer().EchoOn()) << "the run closes its echo file";
}

TEST_F(CliTest, EchoOptionThatCannotBeOpenedFails) {
  const TRun run = Run({"--echo", "no/such/folder/LOG.OUT", "-e", "open primates.nex"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.err, "trevisk-cli: --echo no/such/folder/LOG.OUT: Disk write error.\n");
  // The echo file is opened before the first command, so its failure keeps the script from
  // starting.
  EXPECT_EQ(run.out.find("PRIMATES"), std::string::npos);
}

// Standard error names the system's reason after the program's message; the report keeps the
// message alone.
TEST_F(CliTest, IoErrorsNameTheSystemsReasonOnStandardError) {
  // A folder with the name of the target makes the write fail with a known reason, whatever the
  // user's permissions are.
  fs::create_directory("dir.nex");
  const TRun intoFolder = Run({"-e", "open primates.nex; save dir.nex"});
  EXPECT_EQ(intoFolder.status, kExitFailed);
  EXPECT_EQ(intoFolder.err, "trevisk-cli: line 1: save dir.nex: Disk write error. (Is a directory)\n");
  EXPECT_NE(intoFolder.out.find("\n Disk write error.\n"), std::string::npos);
  EXPECT_EQ(intoFolder.out.find("Is a directory"), std::string::npos);

  // The stream's name taken by a folder: the text is saved, the stream is not.
  fs::create_directory("p.tvs");
  const TRun stream = Run({"-e", "open primates.nex; save p.nex"});
  EXPECT_EQ(stream.status, kExitFailed);
  EXPECT_EQ(stream.err, "trevisk-cli: line 1: save p.nex: Error writing stream (Is a directory)\n");

  const TRun buffer = Run({"-e", "buffer save no/such/folder/b.out"});
  EXPECT_EQ(buffer.status, kExitFailed);
  EXPECT_EQ(buffer.err,
            "trevisk-cli: line 1: buffer save no/such/folder/b.out: Disk write error. (No such file or "
            "directory)\n");
}

TEST_F(CliTest, CancelPressedBetweenCommandsStopsTheRun) {
  // As a Ctrl-C that arrives while no computation runs: the next command does not start.
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // Set ahead of the call, so the test also requires that CliMain does not clear a pending request
  // when it starts.
  SetCancelRequested(true);
  const int status = CliMain({"-e", "open primates.nex"}, in, out, err);
  EXPECT_EQ(status, kExitFailed);
  // No command was running, so the message names neither a line nor a command.
  EXPECT_EQ(FileText(err), "trevisk-cli: User terminated\n");
  EXPECT_EQ(FileText(out).find("PRIMATES"), std::string::npos);
  for (std::FILE* file : {in, out, err}) std::fclose(file);
}

TEST_F(CliTest, ControlCharactersInLabelsReachATerminalOnlyAsVisibleEscapes) {
  {
    // The inner block closes the file, and so writes it out, before the program opens it.
    std::ofstream file("escape.nex", std::ios::binary);
    file << "#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS 'a\x1b[2Jb' 'bell\a' c; END;\n"
            "BEGIN TREES; TREE t = ((1,2),3); END;\n";
  }
  int master = -1;
  int slave = -1;
  // A file would not count as a terminal, so standard output is the slave end of a pseudo-terminal
  // and the test reads the master end.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The stream takes over the descriptor, so closing the stream also closes the slave.
  std::FILE* terminal = ::fdopen(slave, "w");
  std::FILE* in = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // Nothing reads the master until this call returns, so the output must fit into the kernel's
  // terminal buffer, or the write would block.
  const int status = CliMain({"-e", "open escape.nex; show; outgroup 'x\a'"}, in, terminal, err);
  std::fclose(terminal);
  std::string shown;
  char block[4096];
  // With the slave closed, read first delivers what is buffered and then returns 0 or, on Linux,
  // an error; the loop ends on either.
  for (ssize_t got; (got = ::read(master, block, sizeof block)) > 0;)
    shown.append(block, static_cast<size_t>(got));
  ::close(master);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(shown.find("a^[[2Jb"), std::string::npos) << shown;
  EXPECT_NE(shown.find("bell^G"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.find('\a'), std::string::npos);
  // The buffer keeps the labels as they are; a file is no terminal.
  EXPECT_NE(DisplayBuffer().Text().find("a\x1b[2Jb"), std::string::npos);
  // Standard error is a plain file here, so the bell is expected unchanged in the message.
  EXPECT_NE(FileText(err).find("\"x\a\" is not an active leaf"), std::string::npos) << FileText(err);
  for (std::FILE* file : {in, err}) std::fclose(file);
}

TEST_F(CliTest, OpenUsesTheStreamOfTheLastSaveUnlessQuickIsNo) {
  // Each run starts with a fresh buffer, as each process would.
  ASSERT_EQ(Run({"-e", "open primates.nex; save"}).status, kExitOk);
  DisplayBuffer().Init("TREVISK 2.0");
  const TRun quick = Run({"-e", "open primates.nex; show to=1"});
  EXPECT_EQ(quick.status, kExitOk) << quick.err;
  EXPECT_NE(quick.out.find("COMMAND: File Open PRIMATES.NEX\n\n   (Quick open of stream PRIMATES.TVS)\n"),
            std::string::npos);
  DisplayBuffer().Init("TREVISK 2.0");
  const TRun text = Run({"-e", "open primates.nex quick=no; show to=1"});
  EXPECT_EQ(text.status, kExitOk) << text.err;
  EXPECT_EQ(text.out.find("Quick open"), std::string::npos);
  // The runs differ in the quick open line, so the comparison starts at the command after it: both
  // ways of reading must list the same tree.
  EXPECT_EQ(quick.out.substr(quick.out.find("COMMAND: Trees Show")),
            text.out.substr(text.out.find("COMMAND: Trees Show")));

  // A damaged stream that is still current is reported, and the text is read instead.
  fs::resize_file("primates.tvs", fs::file_size("primates.tvs") - 1);
  // Cutting the file changed its time. Given the time of the text, the stream still counts as
  // current and is tried first.
  fs::last_write_time("primates.tvs", fs::last_write_time("primates.nex"));
  DisplayBuffer().Init("TREVISK 2.0");
  const TRun damaged = Run({"-e", "open primates.nex; show to=1"});
  EXPECT_EQ(damaged.status, kExitOk) << damaged.err;
  EXPECT_NE(damaged.out.find("   (Quick open of stream PRIMATES.TVS)\nError reading stream\n"),
            std::string::npos);
  EXPECT_EQ(damaged.out.substr(damaged.out.find("COMMAND: Trees Show")),
            text.out.substr(text.out.find("COMMAND: Trees Show")));
  // The damage is mentioned in the report only; as the text could be read, the run succeeds and
  // standard error stays empty.
  EXPECT_EQ(damaged.err, "");
}

// The built program, run in `folder` with `arguments`; standard error is not a terminal.
TRun RunProgram(const fs::path& folder, const std::vector<std::string>& arguments) {
  // The process number keeps the files of test programs running at the same time apart.
  const fs::path out = fs::path(::testing::TempDir()) / ("trevisk_cli_out_" + std::to_string(::getpid()));
  const fs::path err = fs::path(::testing::TempDir()) / ("trevisk_cli_err_" + std::to_string(::getpid()));
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::string> argv = {TREVISK_CLI_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers are taken once argv is complete, since a growing vector could move the strings
    // they point to.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // These changes affect the child alone. If one fails, or execv returns, the child leaves with
    // 127, the status shells use for a program they cannot find; _exit skips the exit handlers
    // inherited from the test.
    if (::chdir(folder.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr)) {
      ::_exit(127);
    }
    ::execv(TREVISK_CLI_PROGRAM, pointers.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST_F(CliTest, DemoScriptRunsEndToEnd) {
  const TRun run = RunProgram(folder_, {"demo.tvc"});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  // Compared as a whole, so a changed report text needs a changed golden file.
  EXPECT_EQ(run.out, ReadText(fs::path(TREVISK_TEST_DATA) / "app/golden/demo.txt"));
  EXPECT_EQ(ReadText("/tmp/trevisk-demo-log.out"), run.out);
  EXPECT_EQ(ReadText("/tmp/trevisk-demo-primates.tre").rfind("tread\n", 0), 0u);
}

TEST_F(CliTest, ProfileCommandsShowTheirMessagesOnStandardErrorAndGoOn) {
  const TRun run = RunProgram(folder_, {"-e",
                                        "open primates.nex; outgroup Homo Gorilla; "
                                        "outgroup 'Macaca mulatta'; rooting outgroup; prune Pongo; "
                                        "statistics; select 2-9"});
  // The first outgroup fails with a message but does not stop the run: the later rooting and
  // pruning still appear in the report. The final status remembers the failure nevertheless.
  EXPECT_EQ(run.status, kExitFailed) << "a command the data refuse is a failure, not a usage error";
  EXPECT_EQ(run.err,
            "trevisk-cli: line 1: outgroup Homo Gorilla: Unable to root trees with this outgroup.\n"
            "trevisk-cli: line 1: select 2-9: Invalid range\n");
  EXPECT_NE(run.out.find("COMMAND: Trees Root with outgroup"), std::string::npos);
  EXPECT_NE(run.out.find("   1 leaves have been pruned\n"), std::string::npos);
  // The range is refused before the command writes its heading.
  EXPECT_EQ(run.out.find("COMMAND: Trees Select"), std::string::npos) << run.out;
}

TEST_F(CliTest, ProgramExitStatusesFollowTheOutcome) {
  EXPECT_EQ(RunProgram(folder_, {"-e", "generate all leaves=4; show"}).status, kExitOk);
  const TRun failed = RunProgram(folder_, {"-e", "open missing.nex"});
  EXPECT_EQ(failed.status, kExitFailed);
  EXPECT_EQ(failed.err, "trevisk-cli: line 1: open missing.nex: File missing.nex not found.\n");
  // These scripts parse, so they give the failure status and not the usage one: a tree beyond the
  // last, a range that runs backwards, and a request the generated tree cannot meet.
  for (const char* refused : {"open primates.nex; tree 9", "open primates.nex; select 3-1",
                              "generate random trees=1; distances partitions"}) {
    EXPECT_EQ(RunProgram(folder_, {"-e", refused}).status, kExitFailed) << refused;
  }
  const TRun usage = RunProgram(folder_, {"-e", "shwo"});
  EXPECT_EQ(usage.status, kExitUsage);
  EXPECT_NE(usage.err.find("usage: trevisk-cli"), std::string::npos);
  EXPECT_EQ(RunProgram(folder_, {"--ascii", "-e", "open primates.nex; show"}).out.find("\xE2\x94"),
            std::string::npos);
}

// A script that draws runs whole in trevisk-cli-pictures, the same front end with Qt: the report is
// the one trevisk-cli writes without the pictures, and the pictures are there.
TEST_F(CliTest, ScriptsThatDrawRunInThePictureProgram) {
#ifndef TREVISK_DRAWS
  // GTEST_SKIP returns from the test, so in such a build the rest is compiled but not run.
  GTEST_SKIP() << "built without Qt, so without trevisk-cli-pictures";
#endif
  EXPECT_NE(DrawingProgram(), "");
  // The reference run: the same commands with the drawing parts taken out.
  const TRun plain = RunProgram(
      folder_, {"--echo", "plain.out", "-e", "open gophers.nex; show to=1; block lice; reconcile"});
  ASSERT_EQ(plain.status, kExitOk) << plain.err;
  const TRun drawing = RunProgram(
      folder_, {"--echo", "echo.out", "-e",
                "open gophers.nex; show to=1; picture tree.svg; block lice; reconcile picture=lice.pdf"});
  EXPECT_EQ(drawing.status, kExitOk) << drawing.err;
  EXPECT_EQ(drawing.err, "");
  // Drawing must add nothing to the report, or the two outputs would differ.
  EXPECT_EQ(drawing.out, plain.out);
  EXPECT_EQ(ReadText(folder_ / "echo.out"), ReadText(folder_ / "plain.out"));
  EXPECT_NE(ReadText(folder_ / "tree.svg").find("<svg"), std::string::npos);
  // A PDF file begins with these five characters.
  EXPECT_EQ(ReadText(folder_ / "lice.pdf").substr(0, 5), "%PDF-");

  // In process, as from the program: the script goes to the picture program from standard input.
  const TRun fromInput = Run({"-"}, "open primates.nex\nprint all.pdf columns=2 rows=2\n");
  EXPECT_EQ(fromInput.status, kExitOk) << fromInput.err;
  EXPECT_NE(fromInput.out.find("COMMAND: File Open PRIMATES.NEX"), std::string::npos);
  EXPECT_EQ(ReadText(folder_ / "all.pdf").substr(0, 5), "%PDF-");

  const TRun failed = RunProgram(folder_, {"-e", "open primates.nex; picture missing/tree.wmf"});
  EXPECT_EQ(failed.status, kExitFailed);
  // Messages keep the name trevisk-cli even when the script draws. Only the beginning is compared,
  // which leaves room for text after the program's own message.
  EXPECT_EQ(failed.err.rfind("trevisk-cli: line 1: picture missing/tree.wmf: Unable to create metafile.", 0),
            0u)
      << failed.err;
}

// A program without the drawing library refuses the commands that draw when they reach it.
TEST_F(CliTest, WithoutTheDrawingLibraryCommandsThatDrawAreRefused) {
  // Null means that no drawing library is linked into this test program, which the refusals below
  // depend on.
  EXPECT_EQ(LinkedDrawing(), nullptr);
  TSession session;
  // Two commands that exist to draw, and two reports that draw only because of their picture
  // option.
  for (const char* text :
       {"picture a.pdf", "print a.pdf", "statistics picture=a.svg", "reconcile picture=a.png"}) {
    const TScriptParse parse = ParseScript(text);
    // An ASSERT, because front() on an empty list would be undefined.
    ASSERT_EQ(parse.Commands.size(), 1u) << parse.Error;
    const TCommandResult result = RunCommand(session, parse.Commands.front());
    EXPECT_EQ(result.Outcome, TOutcome::Refused) << text;
    // Nothing has been opened in the session, yet the message is about drawing: that check comes
    // before the lack of data is noticed.
    EXPECT_EQ(result.Message, "this program does not draw (trevisk-cli-pictures does)") << text;
  }
}

}  // namespace
