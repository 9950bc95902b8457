// Saves that fail part-way. A child process writes under a file-size limit (RLIMIT_FSIZE with
// SIGXFSZ ignored, so a write past the limit fails with EFBIG as on a full disk); the parent then
// finds the previous file byte for byte as it was and no temporary file left beside it. The child
// checks what the program reported and exits with the number of the first check that failed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/commands/buffer_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/commands/trees_commands.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/hostile/hostile_support.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child whose files cannot grow past `limit` bytes; its result (0 when every
// check held), or -1 when the child did not exit normally.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

const std::string kOldBytes = "#NEXUS\n[the previous file, which must survive]\n";

class SaveHostileTest : public HostileTest {
 protected:
  void SetUp() override {
    HostileTest::SetUp();
    source_ = Write("gophers.nex", Example("gophers.nex"));
    old_ = Write("old.nex", kOldBytes);
    DisplayBuffer().Clear();
  }

  // The names in the folder: a failed save adds none.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  // A session holding gophers.nex read from its own file.
  static void OpenSource(TSession& session, const std::string& source) {
    (void)OpenFile(session, {source, false});
  }

  std::string source_;
  std::string old_;
};

TEST_F(SaveHostileTest, ASaveCutShortLeavesThePreviousFileAndTheDocumentModified) {
  const std::set<std::string> before = Names();
  const int result = WithFileSizeLimit(200, [&] {
    TTreeFile document;
    ReadFile(document, source_);
    if (HasError()) return 1;
    document.FileName = old_;
    document.SetFlags(dfWriteNexus, true);
    if (SaveNexus(document)) return 2;
    if (ErrorInfo().Code != kErrDiskWrite) return 3;
    if (!document.HasAll(dfWriteNexus)) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(old_), kOldBytes);
  EXPECT_EQ(Names(), before);
}

TEST_F(SaveHostileTest, TheSaveAsCommandCutShortReportsTheErrorAndKeepsTheDocumentToBeWritten) {
  const std::set<std::string> before = Names();
  const int result = WithFileSizeLimit(200, [&] {
    TSession session;
    OpenSource(session, source_);
    TTreeFile* document = session.ActiveDocument();
    if (document == nullptr) return 1;
    DisplayBuffer().Clear();
    const TCommandResult saved = SaveDocument(session, {old_});
    if (saved.Ok() || saved.Code != kErrDiskWrite) return 2;
    if (DisplayBuffer().Text().find(" Disk write error.\n") == std::string::npos) return 3;
    // The document now bears the name it could not be written to: the next Save must write the
    // NEXUS text there, not only a stream beside a file that does not hold it.
    if (!document->HasAll(dfWriteNexus)) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(old_), kOldBytes);
  EXPECT_EQ(Names(), before);
}

TEST_F(SaveHostileTest, AStreamCutShortLeavesTheOldStreamAndDisablesQuickOpen) {
  // A first save writes the NEXUS text and its stream; the second is cut short in the stream.
  TSession session;
  OpenSource(session, source_);
  ASSERT_TRUE(SaveDocument(session, {old_}).Ok());
  const std::string streamName = StreamFileName(old_);
  const std::string nexusBytes = ReadText(old_);
  const std::string streamBytes = ReadText(streamName);
  ASSERT_LT(nexusBytes.size() + 100, streamBytes.size());
  const std::set<std::string> before = Names();
  const int result = WithFileSizeLimit(nexusBytes.size() + 50, [&] {
    session.ActiveDocument()->SetFlags(dfWriteNexus, true);
    DisplayBuffer().Clear();
    if (SaveDocument(session, {}).Code != kErrDiskWrite) return 1;
    if (DisplayBuffer().Text().find(std::string(kStreamWriteFailure) + "\n") == std::string::npos) return 2;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(streamName), streamBytes);
  EXPECT_EQ(Names(), before);
  // The NEXUS file was written anew, so the old stream no longer carries its time.
  EXPECT_FALSE(CanQuickOpen(old_));
}

TEST_F(SaveHostileTest, AnExportCutShortInEveryFormatLeavesThePreviousFile) {
  const std::set<std::string> before = Names();
  for (const int format : {exNexus, exTreesBlock, exTreesBlockTranslate, exHennig86, exPhylip, exFreqpars}) {
    const int result = WithFileSizeLimit(40, [&] {
      TTreeFile document;
      ReadFile(document, source_);
      if (HasError()) return 1;
      if (ExportTrees(old_, nullptr, format, *document.Main())) return 2;
      if (ErrorInfo().Code != kErrDiskWrite) return 3;
      return 0;
    });
    EXPECT_EQ(result, 0) << format;
    EXPECT_EQ(ReadText(old_), kOldBytes) << format;
    EXPECT_EQ(Names(), before) << format;
  }
}

TEST_F(SaveHostileTest, TheTreesSaveToFileCommandCutShortReportsTheError) {
  const std::set<std::string> before = Names();
  const int result = WithFileSizeLimit(40, [&] {
    TSession session;
    OpenSource(session, source_);
    DisplayBuffer().Clear();
    const TCommandResult exported = ExportActiveTrees(session, {old_, TExportFormat::Hennig86});
    if (exported.Ok() || exported.Code != kErrDiskWrite) return 1;
    if (DisplayBuffer().Text().find(" Disk write error.\n") == std::string::npos) return 2;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(old_), kOldBytes);
  EXPECT_EQ(Names(), before);
}

TEST_F(SaveHostileTest, SavingTheDisplayBufferCutShortLeavesThePreviousFile) {
  const std::string log = Write("log.out", kOldBytes);
  const std::set<std::string> before = Names();
  for (int i = 0; i < 100; ++i) WriteLn(Output(), "a line of the report, number ", IntText(i));
  const int result = WithFileSizeLimit(500, [&] {
    TSession session;
    const TCommandResult saved = SaveDisplayBuffer(session, {log});
    if (saved.Ok() || saved.Code != kErrDiskWrite) return 1;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(log), kOldBytes);
  EXPECT_EQ(Names(), before);
}

// The echo file is a log that grows: a line that does not fit in full is taken back out, so the
// file ends with the last line that was written whole.
TEST_F(SaveHostileTest, AnEchoLineCutShortIsTakenBackAndEchoGoesOff) {
  const std::string echo = Write("echo.out", kOldBytes);
  const int result = WithFileSizeLimit(kOldBytes.size() + 30, [&] {
    TSession session;
    if (!ChooseEchoFile(session, {echo, true}).Ok()) return 1;
    if (!SetEchoOutput(session, true).Ok()) return 2;
    ResetErrorInfo();
    WriteLn(Output(), "short line");
    if (HasError()) return 3;
    WriteLn(Output(), std::string(100, 'x'));
    if (ErrorInfo().Code != kErrDiskWrite) return 4;
    if (DisplayBuffer().EchoOn()) return 5;
    // The report itself is not lost.
    if (DisplayBuffer().Text().find(std::string(100, 'x')) == std::string::npos) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadText(echo), kOldBytes + "short line\n");
}

}  // namespace
