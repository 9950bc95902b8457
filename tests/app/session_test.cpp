/*
 * Drives a document session through adding, activating, saving, closing and profile commands, and
 * compares its state with what a recording observer heard. Documents are addressed by numbers that
 * start at 1 and move down when an earlier one closes, so the order of calls in a test decides
 * which document a number means. The fixture shares one session and one observer; tests that need
 * another starting point build a local session without an observer.
 */
#include "app/commands/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/profile_commands.h"
#include "tests/app/command_fixture.h"

namespace {

// Records what the frame would hear, one word and number each.
class TRecordingObserver : public TSessionObserver {
 public:
  void DocumentAdded(int n) override { heard.push_back("added " + std::to_string(n)); }
  void DocumentClosed(int n) override { heard.push_back("closed " + std::to_string(n)); }
  void DocumentActivated(int n) override { heard.push_back("activated " + std::to_string(n)); }
  void DocumentChanged(int n, unsigned changes) override {
    heard.push_back("changed " + std::to_string(n) + " " + std::to_string(changes));
  }
  std::vector<std::string> heard;
};

class SessionTest : public TCommandTest {
 protected:
  // observer_ is declared before session_ and so is destroyed after it, which keeps the pointer
  // handed over here valid for as long as the session exists.
  SessionTest() { session_.SetObserver(&observer_); }

  // A generated document: untitled, and modified until saved.
  void Generate() {
    TRandomOptions options;
    options.LeafTotal = 4;
    options.Seed = 7;
    // A failed ASSERT_TRUE returns from Generate() only; the calling test goes on.
    ASSERT_TRUE(GenerateRandom(session_, options).Ok());
  }
  std::unique_ptr<TTreeFile> Named(const std::string& name) {
    auto document = std::make_unique<TTreeFile>();
    document->FileName = name;
    return document;
  }

  TRecordingObserver observer_;
  TSession session_;
};

TEST_F(SessionTest, TheObserverHearsDocumentsComeGoAndChange) {
  session_.Add(Named("a.nex"));
  Generate();
  // SaveDocument() is given no document number and works on the active one, so document 1 has to
  // be made active before the rename.
  ASSERT_TRUE(session_.Use(1).Ok());
  const TCommandResult renamed = SaveDocument(session_, {std::string("b.nex")});
  EXPECT_TRUE(renamed.Changed(chDocumentRenamed));
  session_.Close(1);
  // Closing reports the close first and then the activation of the successor, which has already
  // moved from number 2 to number 1.
  EXPECT_EQ(observer_.heard, (std::vector<std::string>{"added 1", "added 2", "activated 1",
                                                       "changed 1 " + std::to_string(chDocumentRenamed),
                                                       "closed 1", "activated 1"}));
  EXPECT_EQ(session_.DocumentCount(), 1);
  EXPECT_EQ(session_.ActiveNumber(), 1);
  EXPECT_EQ(session_.Title(1), "Tree - [Untitled0]");
}

TEST_F(SessionTest, ClosingKeepsTheActiveDocumentOrTakesTheOneBefore) {
  struct TCase {
    int active;
    int closed;
    int activeAfter;
  };
  // In {3, 1, 2} the active c.nex stays active but is now number 2; in {1, 3, 1} closing a later
  // document moves nothing. In {2, 2, 1} the active document closes and the one before takes over;
  // {1, 1, 1} has none before, so the former b.nex does, now number 1.
  for (const TCase& c : std::vector<TCase>{{3, 1, 2}, {1, 3, 1}, {2, 2, 1}, {1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.closed));
    TSession session;
    for (const char* name : {"a.nex", "b.nex", "c.nex"}) session.Add(Named(name));
    ASSERT_TRUE(session.Use(c.active).Ok());
    session.Close(c.closed);
    EXPECT_EQ(session.DocumentCount(), 2);
    EXPECT_EQ(session.ActiveNumber(), c.activeAfter);
  }
  TSession last;
  last.Add(Named("a.nex"));
  last.Close(1);
  EXPECT_EQ(last.ActiveNumber(), 0);
  EXPECT_EQ(last.ActiveDocument(), nullptr);
}

TEST_F(SessionTest, ADocumentsNumberFollowsTheDocumentsClosedBeforeIt) {
  TSession session;
  for (const char* name : {"a.nex", "b.nex", "c.nex"}) session.Add(Named(name));
  // Kept as an address to look up: Close(1) moves this document from 3 to 2, so Close(2) closes
  // this very one, and after that the pointer must not be followed.
  const TTreeFile* third = session.Document(3);
  EXPECT_EQ(session.NumberOf(third), 3);
  session.Close(1);
  EXPECT_EQ(session.NumberOf(third), 2);
  session.Close(2);
  EXPECT_EQ(session.NumberOf(third), 0) << "closed";
  EXPECT_EQ(session.NumberOf(nullptr), 0);
}

TEST_F(SessionTest, ADocumentIsModifiedUntilItsTextIsSaved) {
  Generate();
  EXPECT_TRUE(session_.Modified(1)) << "generated trees exist only in the session";
  ASSERT_TRUE(SaveDocument(session_, {std::string("generated.nex")}).Ok());
  EXPECT_FALSE(session_.Modified(1));
  EXPECT_FALSE(session_.Modified(2)) << "no such document";
  std::remove("generated.nex");
  std::remove("generated.tvs");
}

TEST_F(SessionTest, CommandsThatChangeTheProfileSayWhat) {
  Generate();
  // Drops what Generate() caused, so that the list below holds just the notices of the two
  // commands.
  observer_.heard.clear();
  const TCommandResult rooted = ChooseRooting(session_, {TRootingChoice::Unrooted});
  EXPECT_TRUE(rooted.Changed(chProfileChanged));
  EXPECT_EQ(rooted.Document, 1);
  const TCommandResult tree = session_.SelectTree(1);
  EXPECT_TRUE(tree.Changed(chCurrentTreeChanged));
  EXPECT_EQ(observer_.heard, (std::vector<std::string>{"changed 1 " + std::to_string(chProfileChanged),
                                                       "changed 1 " + std::to_string(chCurrentTreeChanged)}));
}

TEST_F(SessionTest, TheSessionIsBusyWhileACommandsDisplayPumpsEvents) {
  // A display that looks at the session whenever the computation updates it, as the program's
  // event loop would while it pumps.
  class TWatchingFrontEnd : public TAnsweringFrontEnd, public TRecordingProgress {
   public:
    // The front end is its own progress display, so the meter updates arrive where the session
    // pointer is.
    TProgressDisplay* OpenProgress(TProgressTemplate) override { return this; }
    void SetMeterDone(int16_t count) override {
      ++updates;
      // Accumulated with and: a single update that finds the session idle leaves busy false to the
      // end.
      busy = busy && session->Busy();
      TRecordingProgress::SetMeterDone(count);
    }
    const TSession* session = nullptr;
    int updates = 0;
    bool busy = true;
  };
  TWatchingFrontEnd watching;
  TSession session(&watching);
  // The two objects refer to each other, so this link can be set only once both exist, and before
  // a command runs, because SetMeterDone() follows it without a null check.
  watching.session = &session;
  TRandomOptions options;
  options.TreeTotal = 5;
  options.Seed = 3;
  EXPECT_FALSE(session.Busy());
  ASSERT_TRUE(GenerateRandom(session, options).Ok());
  // busy starts out true, so without any update the next check would pass having tested nothing.
  EXPECT_GT(watching.updates, 0);
  EXPECT_TRUE(watching.busy);
  EXPECT_FALSE(session.Busy());
}

}  // namespace
