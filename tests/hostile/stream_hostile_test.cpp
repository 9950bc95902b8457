// Damaged object streams: every byte flipped in turn and every truncation of a real stream. A
// damaged stream is refused whole, or, when the damage happens to leave a well-formed stream, loads
// a document that can be used and saved like any other; quick open of a refused stream reports
// "Error reading stream" and then reads the NEXUS text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "core/byte_stream.h"
#include "core/tree.h"
#include "files/nexus_reader.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/hostile/hostile_support.h"

namespace {

class StreamHostileTest : public HostileTest {
 protected:
  void SetUp() override {
    HostileTest::SetUp();
    nexus_ = Write("gophers.nex", Example("gophers.nex"));
    TTreeFile document;
    ReadFile(document, nexus_);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    TByteWriter out;
    ASSERT_TRUE(StoreDocument(document, out));
    stream_ = out.Data();
    for (int p = 0; p <= document.LastProfile; ++p) {
      TTreeList& trees = document.Profile(p)->Trees;
      for (int i = 1; i <= trees.Count(); ++i) trees.SetName(i, "");
    }
    TByteWriter unnamed;
    ASSERT_TRUE(StoreDocument(document, unnamed));
    profiles_end_ = unnamed.Data().size();
    ASSERT_LT(profiles_end_, stream_.size());
  }

  std::string nexus_;
  // Two DISTRIBUTION blocks, a TREES block, tree names: every record kind.
  std::vector<uint8_t> stream_;
  // Where the tree names begin: a stream that ends there is one written before trees had names.
  std::size_t profiles_end_ = 0;
};

// What a caller does with a loaded document: decode and draw every tree, store it again.
void ExpectUsable(const TTreeFile& document, const std::string& what) {
  for (int p = 0; p <= document.LastProfile; ++p) {
    const TProfile& profile = *document.Profile(p);
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      TTree tree;
      if (!profile.GetTree(i, tree, true)) continue;
      TStringSink sink;
      tree.WriteNewick(sink, profile.Labels);
    }
    TStringSink drawing;
    (void)profile.ListTrees(drawing, 1, profile.TreeCount(), false, true);
  }
  TByteWriter out;
  ASSERT_TRUE(StoreDocument(document, out)) << what;
  TTreeFile again;
  EXPECT_TRUE(LoadDocument(out.Data(), again)) << what;
}

TEST_F(StreamHostileTest, TheStreamLoads) {
  TTreeFile document;
  ASSERT_TRUE(LoadDocument(stream_, document));
  EXPECT_EQ(document.LastProfile, 2);
}

TEST_F(StreamHostileTest, EveryByteFlippedIsRefusedOrLoadsAUsableDocument) {
  int refused = 0;
  for (std::size_t i = 0; i < stream_.size(); ++i) {
    for (const uint8_t mask : {uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0x80}}) {
      std::vector<uint8_t> damaged = stream_;
      damaged[i] = static_cast<uint8_t>(damaged[i] ^ mask);
      TTreeFile document;
      if (!LoadDocument(damaged, document)) {
        ++refused;
        EXPECT_EQ(document.LastProfile, -1) << "byte " << i << ": a refused stream changes nothing";
        continue;
      }
      ExpectUsable(document, "byte " + std::to_string(i));
    }
  }
  // Most bytes are counts, lengths, hashes and tree vectors, each checked.
  EXPECT_GT(refused, static_cast<int>(stream_.size()));
}

TEST_F(StreamHostileTest, EveryTruncationButTheOneBeforeTheNamesIsRefused) {
  for (std::size_t n = 0; n < stream_.size(); ++n) {
    TTreeFile document;
    const bool loaded = LoadDocument(std::span(stream_).first(n), document);
    EXPECT_EQ(loaded, n == profiles_end_) << "cut at " << n;
    if (loaded) {
      EXPECT_FALSE(document.Main()->Trees.HasNames());
    }
  }
  std::vector<uint8_t> longer = stream_;
  longer.push_back(0);
  TTreeFile document;
  EXPECT_FALSE(LoadDocument(longer, document)) << "a byte after the last profile";
}

// Quick open finds a current stream (the NEXUS file's time, its name in the header) that is
// damaged after its header.
TEST_F(StreamHostileTest, QuickOpenOfADamagedStreamReportsErrorReadingStreamAndReadsTheText) {
  const std::string streamName = StreamFileName(nexus_);
  const std::string whole(reinterpret_cast<const char*>(stream_.data()), stream_.size());
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(~flipped[whole.size() / 2]);
  for (const std::string& damaged :
       {whole.substr(0, whole.size() / 3), whole.substr(0, whole.size() - 1), whole + '\0', flipped}) {
    Write(std::filesystem::path(streamName).filename().string(), damaged);
    std::filesystem::last_write_time(streamName, std::filesystem::last_write_time(nexus_));
    DisplayBuffer().Clear();
    TSession session;
    const TCommandResult result = OpenFile(session, {nexus_, true});
    EXPECT_TRUE(result.Ok()) << damaged.size();
    ASSERT_EQ(session.DocumentCount(), 1) << damaged.size();
    EXPECT_EQ(session.ActiveDocument()->LastProfile, 2) << damaged.size();
    EXPECT_NE(DisplayBuffer().Text().find(std::string(kStreamReadFailure) + "\n"), std::string::npos)
        << damaged.size();
  }
}

}  // namespace
