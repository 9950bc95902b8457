#include "files/object_stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "core/leaf_set.h"
#include "core/tree_storage.h"
#include "files/tree_file.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace fs = std::filesystem;

// The largest single allocation while `g_watching` is set, to show that a stream's claims do not
// drive allocation.
namespace {
bool g_watching = false;
std::size_t g_largest = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (g_watching) g_largest = std::max(g_largest, size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair an inlined free with the operator new it sees.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Expected stream bytes, each field marked with whether any value of its bytes still loads.
struct TLayout {
  std::vector<uint8_t> Bytes;
  std::vector<bool> Free;

  void Raw(std::initializer_list<int> bytes, bool free = false) {
    for (int b : bytes) {
      Bytes.push_back(static_cast<uint8_t>(b));
      Free.push_back(free);
    }
  }
  void Zeros(int n, bool free = false) {
    for (int i = 0; i < n; ++i) Raw({0}, free);
  }
  void Word(int v, bool free = false) { Raw({v & 0xff, (v >> 8) & 0xff}, free); }
  void Chars(std::string_view text, bool free) {
    for (char c : text) Raw({static_cast<uint8_t>(c)}, free);
  }
};

TParentVector Vector(std::initializer_list<int> bytes) {
  TParentVector v;
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// One main profile over A, B, C with two trees, the second inactive:
//
//   tree 1  ((A,B),C)   parent vector 3 2 | 4 4 5 | 5 219 | 0
//   tree 2  (A,B,C)     parent vector 3 1 | 4 4 4 | 219 | 0
TTreeFile SmallDocument() {
  TTreeFile document;
  document.FileName = "t.nex";
  document.Flags = dfMainProfile | dfTreesBlock;
  TProfile& profile = *document.AddProfile();
  profile.SetFlags(pfMain | pfHasTrees, true);
  for (const char* label : {"A", "B", "C"}) {
    EXPECT_EQ(profile.Labels.AddLabel(label, profile.Labels.LabelCount + 1), 0);
  }
  EXPECT_TRUE(profile.Trees.AddEncoded(Vector({3, 2, 4, 4, 5, 5, 219, 0})));
  EXPECT_TRUE(profile.Trees.AddEncoded(Vector({3, 1, 4, 4, 4, 219, 0})));
  profile.Trees.Deactivate(2);
  profile.Selection.Init(3);
  profile.Notes = "hi";
  return document;
}

TLayout SmallDocumentLayout() {
  TLayout s;
  s.Word(103);             // type number of the document
  s.Word(5);               // FileName: length
  s.Chars("t.nex", true);  //   characters
  s.Word(48, true);        // document Flags: main profile 16, TREES block 32
  s.Word(0);               // LastProfile
  // Trees
  s.Word(2);                       // item count
  s.Word(1000, true);              // capacity
  s.Word(100, true);               // growth step
  s.Word(7);                       // tree 1: length without the final 0
  s.Raw({3, 2, 4, 4, 5, 5, 219});  //   n, m, parents of leaves 1..3, of nodes 4 and 5
  s.Word(6);                       // tree 2
  s.Raw({3, 1, 4, 4, 4, 219});
  s.Raw({1});            // duplicates allowed
  s.Word(1, true);       // ActiveCount (recounted on loading)
  s.Word(0xFFFB, true);  // ActiveBits word 0: every bit but tree 2's
  // Labels
  s.Word(3);                        // LabelCount
  s.Raw({0});                       // HasTranslation
  s.Zeros(65);                      // LabelHash slots 1..65
  s.Raw({1, 2, 3});                 //   slots 66..68: "A", "B", "C" hash to 66, 67, 68
  s.Zeros(33);                      //   slots 69..101
  s.Zeros(101);                     // TokenHash
  s.Zeros(101);                     // TokenToLabel
  s.Raw({1, 'A', 1, 'B', 1, 'C'});  // labels 1..3 as length byte and characters
  // Selection
  s.Raw({3, 4, 0, 0, 3});  // LeafTotal, OrderMode Input, UseOutgroup, Partial, ActiveCount
  s.Raw({0x0E});           // Active {1, 2, 3}
  s.Zeros(12);
  s.Zeros(13);  // Outgroup empty
  s.Word(2);    // Notes: length
  s.Chars("hi", true);
  s.Word(0);                      // Title: no text
  s.Word(53, true);               // profile Flags: rooted 1, fully resolved 4, main 16, has trees 32
  s.Raw({0});                     // OutgroupValid
  s.Zeros(10, true);              // Generation: model, seed, trees, leaves, rooting
  for (int i = 1; i <= 3; ++i) {  // Ranges[1..3], empty: member 0 and 101..103 are refused
    s.Zeros(1);
    s.Zeros(11, true);
    s.Zeros(1);
  }
  return s;
}

std::vector<uint8_t> Store(const TTreeFile& document) {
  TByteWriter out;
  EXPECT_TRUE(StoreDocument(document, out));
  return out.Data();
}

void ExpectSameProfile(const TProfile& a, const TProfile& b) {
  ASSERT_EQ(a.Trees.Count(), b.Trees.Count());
  EXPECT_EQ(a.Trees.ActiveCount(), b.Trees.ActiveCount());
  for (int i = 1; i <= a.Trees.Count(); ++i) {
    EXPECT_TRUE(std::ranges::equal(a.Trees.Vector(i), b.Trees.Vector(i))) << "tree " << i;
    EXPECT_EQ(a.Trees.IsActive(i), b.Trees.IsActive(i)) << "tree " << i;
  }
  ASSERT_EQ(a.Labels.LabelCount, b.Labels.LabelCount);
  EXPECT_EQ(a.Labels.HasTranslation, b.Labels.HasTranslation);
  for (int n = 1; n <= a.Labels.LabelCount; ++n) {
    EXPECT_EQ(a.Labels.LabelText(n), b.Labels.LabelText(n));
    EXPECT_EQ(b.Labels.FindLabel(a.Labels.LabelText(n)), n);
    EXPECT_EQ(a.Labels.TokenText(n), b.Labels.TokenText(n));
    EXPECT_EQ(b.Labels.Lookup(a.Labels.TokenText(n)), a.Labels.Lookup(a.Labels.TokenText(n)));
  }
  EXPECT_EQ(a.Selection.LeafTotal, b.Selection.LeafTotal);
  EXPECT_EQ(a.Selection.Active, b.Selection.Active);
  EXPECT_EQ(a.Selection.Outgroup, b.Selection.Outgroup);
  EXPECT_EQ(a.Selection.OrderMode, b.Selection.OrderMode);
  EXPECT_EQ(a.Selection.UseOutgroup, b.Selection.UseOutgroup);
  EXPECT_EQ(a.Selection.Partial, b.Selection.Partial);
  EXPECT_EQ(a.Selection.ActiveCount, b.Selection.ActiveCount);
  EXPECT_EQ(a.Notes, b.Notes);
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.OutgroupValid, b.OutgroupValid);
  EXPECT_EQ(a.Generation.Model, b.Generation.Model);
  EXPECT_EQ(a.Generation.Seed, b.Generation.Seed);
  EXPECT_EQ(a.Generation.TreeTotal, b.Generation.TreeTotal);
  EXPECT_EQ(a.Generation.LeafTotal, b.Generation.LeafTotal);
  EXPECT_EQ(a.Generation.Rooting, b.Generation.Rooting);
  for (int i = 1; i <= TProfile::kMaxRanges; ++i) {
    EXPECT_EQ(a.Ranges[static_cast<std::size_t>(i)], b.Ranges[static_cast<std::size_t>(i)]) << "range " << i;
  }
}

// What the stream does not hold comes back as a new profile has it.
void ExpectInitialUnstoredFields(const TProfile& p) {
  EXPECT_EQ(p.Error, 0);
  EXPECT_EQ(p.CurrentTree, 1);
  EXPECT_EQ(p.LeafCount, 0);
  EXPECT_EQ(p.StoredTreeCount, 0);
  EXPECT_EQ(p.FileType, ftOwnBlock);
  EXPECT_TRUE(p.ImportFile.empty());
  EXPECT_EQ(p.ClusterTable, nullptr);
}

// A main profile of six leaves (D pruned, outgroup {E, F} in force, ladderized left, generated
// settings, a translation table) with 20 trees of which 2 and 17 are inactive, and two
// DISTRIBUTION profiles of three associates with host ranges.
TTreeFile RichDocument(const std::string& fileName) {
  TTreeFile document;
  document.FileName = fileName;
  document.Flags = dfMainProfile | dfTreesBlock | dfDistribution | dfWriteNexus;
  TProfile& main = *document.AddProfile();
  main.SetFlags(pfMain | pfHasTrees | pfRandomTrees, true);
  main.SetFlags(pfFullyResolved, false);
  const char* labels[] = {"A", "Homo_sapiens", "C", "D", "E", "Ünïcode"};
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(main.Labels.AddLabel(labels[n - 1], n), 0);
    EXPECT_EQ(main.Labels.AddToken(std::to_string(n), n), 0);
  }
  // Token n names leaf 7 - n.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(main.Labels.MapToken(n, labels[6 - n]), 7 - n);
  main.Labels.SetHasTranslation();
  const TParentVector trees[] = {
      Vector({6, 1, 7, 7, 7, 7, 7, 7, 219, 0}),             // (A,B,C,D,E,F)
      Vector({6, 2, 7, 7, 8, 8, 8, 8, 8, 219, 0}),          // ((A,B),C,D,E,F)
      Vector({6, 4, 7, 7, 9, 9, 10, 10, 8, 219, 8, 8, 0}),  // ((A,B),(C,D),(E,F))
  };
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(main.Trees.AddEncoded(trees[i % 3]));
  main.Trees.Deactivate(2);
  main.Trees.Deactivate(17);
  main.Selection.Init(6);
  main.SetPresentLeaves(TLeafSet{1, 2, 3, 5, 6});
  main.Selection.Outgroup = TLeafSet{5, 6};
  main.Selection.UseOutgroup = 1;
  main.SetOrderMethod(omLadderizeLeft);
  main.OutgroupValid = true;
  main.Notes = "First line\nsecond line ünï\n";
  main.Title = "Main trees";
  main.Generation = {2, 123456789, 20, 6, 1};
  main.CurrentTree = 3;
  main.LeafCount = 6;
  main.StoredTreeCount = 20;
  main.FileType = ftNexus;
  main.ImportFile = "other.tre";
  for (const char* title : {"Parasites", "BLOCK 3"}) {
    TProfile& block = *document.AddProfile();
    block.SetFlags(pfDistribution | pfHasTrees, true);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(block.Labels.AddLabel("g" + std::to_string(n), n), 0);
    EXPECT_TRUE(block.Trees.AddEncoded(Vector({3, 1, 4, 4, 4, 219, 0})));
    block.Selection.Init(3);
    block.Title = title;
    block.Ranges[1] = TLeafSet{1, 2};
    block.Ranges[2] = TLeafSet{3};
    block.Ranges[3] = TLeafSet{5, 6, 100};
  }
  document.ShownIndex = 2;
  document.CurrentIndex = 2;
  document.AbsenceIsMissing = false;
  document.MapWidespread = false;
  document.Error = 5;
  return document;
}

void ExpectSameDocument(const TTreeFile& written, const TTreeFile& read) {
  EXPECT_EQ(read.FileName, written.FileName);
  EXPECT_EQ(read.Flags, written.Flags);
  ASSERT_EQ(read.LastProfile, written.LastProfile);
  for (int i = 0; i <= written.LastProfile; ++i) {
    SCOPED_TRACE("profile " + std::to_string(i));
    ExpectSameProfile(*written.Profile(i), *read.Profile(i));
    ExpectInitialUnstoredFields(*read.Profile(i));
  }
  EXPECT_EQ(read.CurrentIndex, 0);
  EXPECT_EQ(read.ShownIndex, 0);
  EXPECT_EQ(read.Error, 0);
  EXPECT_TRUE(read.AbsenceIsMissing);
  EXPECT_TRUE(read.MapWidespread);
  // Nothing stored was missed: the loaded document stores the same bytes.
  EXPECT_EQ(Store(read), Store(written));
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(StreamFileName, ReplacesOnlyTheExtensionOfTheFileName) {
  struct TCase {
    const char* nexus;
    const char* stream;
  } cases[] = {
      {"trees.nex", "trees.tvs"},
      {"/data/trees.nex", "/data/trees.tvs"},
      {"/data/trees", "/data/trees.tvs"},            // no extension: appended
      {"/data/v1.2/trees", "/data/v1.2/trees.tvs"},  // a folder's "." never cuts
      {"/data/v1.2/trees.nex", "/data/v1.2/trees.tvs"},
      {"/data/run.1.final.nex", "/data/run.1.final.tvs"},  // the last "." of several
      {"/data/.trees", "/data/.trees.tvs"},                // a hidden file has no extension
      {"/data/.trees.nex", "/data/.trees.tvs"},
      {"trees.", "trees.tvs"},
      {"trees.NEX", "trees.tvs"},
      {"/data/trees.tvs", "/data/trees.tvs.tvs"},  // never the NEXUS file itself
  };
  for (const TCase& c : cases) EXPECT_EQ(StreamFileName(c.nexus), c.stream) << c.nexus;
}

TEST(ObjectStreamLayout, SmallDocumentHasTheExactBytes) {
  EXPECT_EQ(Store(SmallDocument()), SmallDocumentLayout().Bytes);
}

TEST(ObjectStreamLayout, SmallDocumentLoadsBack) {
  const TTreeFile written = SmallDocument();
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(SmallDocumentLayout().Bytes, read));
  ExpectSameDocument(written, read);
}

TEST(ObjectStreamLayout, EmptyNotesAreAZeroLengthTextAndLoadAsNoNotes) {
  TTreeFile document = SmallDocument();
  document.Main()->Notes.clear();
  const std::vector<uint8_t> bytes = Store(document);
  const std::vector<uint8_t> small = SmallDocumentLayout().Bytes;
  // The notes are the first text after the selection: only their length and characters differ.
  EXPECT_EQ(bytes.size(), small.size() - 2);
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(bytes, read));
  EXPECT_TRUE(read.Main()->Notes.empty());
}

TEST(ObjectStreamLayout, TwoDistributionBlocksWriteLastProfileTwoAndThreeProfiles) {
  const TTreeFile written = RichDocument("/somewhere/trees.nex");
  const std::vector<uint8_t> bytes = Store(written);
  TByteReader in(bytes);
  EXPECT_EQ(in.U16(), kDocumentStreamType);
  const std::size_t nameLength = in.U16();
  EXPECT_EQ(nameLength, written.FileName.size());
  EXPECT_EQ(bytes[4 + nameLength + 2], 2);
  EXPECT_EQ(bytes[4 + nameLength + 3], 0);
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(bytes, read));
  EXPECT_EQ(read.ProfileCount(), 3);
  EXPECT_EQ(read.CurrentProfile(), read.Main());
}

TEST(ObjectStreamLayout, TextsTooLongForTheStreamAreNotWritten) {
  TTreeFile longTitle = SmallDocument();
  longTitle.Main()->Title.assign(TProfile::kMaxTitle + 1, 't');
  TTreeFile longNotes = SmallDocument();
  longNotes.Main()->Notes.assign(0x10000, 'n');
  TTreeFile longName = SmallDocument();
  longName.FileName.assign(TTreeFile::kMaxFileName + 1, 'f');
  for (const TTreeFile* document : {&longTitle, &longNotes, &longName}) {
    TByteWriter out;
    EXPECT_FALSE(StoreDocument(*document, out));
  }
}

// The small document's bytes, which a stream written before trees kept their names ends with,
// then the names: tree 2 "gen.10000" (tree 1 has none).
TLayout NamedDocumentLayout() {
  TLayout s = SmallDocumentLayout();
  s.Word(1);  // named trees of the main profile
  s.Word(2);  //   tree number
  s.Word(9);  //   name: length
  s.Chars("gen.10000", true);
  return s;
}

TEST(ObjectStreamLayout, TreeNamesFollowTheProfiles) {
  TTreeFile document = SmallDocument();
  document.Main()->Trees.SetName(2, "gen.10000");
  EXPECT_EQ(Store(document), NamedDocumentLayout().Bytes);
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(NamedDocumentLayout().Bytes, read));
  EXPECT_EQ(read.Main()->Trees.Name(1), "");
  EXPECT_EQ(read.Main()->Trees.Name(2), "gen.10000");
}

TEST(ObjectStreamLayout, AStreamWithoutNamesLoadsWithUnnamedTrees) {
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(SmallDocumentLayout().Bytes, read));
  EXPECT_FALSE(read.Main()->Trees.HasNames());
}

TEST(ObjectStreamLayout, NamesOfEveryProfileLoadBack) {
  TTreeFile written = RichDocument("rich.nex");
  for (int p = 0; p <= written.LastProfile; ++p) {
    TTreeList& trees = written.Profile(p)->Trees;
    for (int i = 1; i <= trees.Count(); i += 2)
      trees.SetName(i, JoinText("p", std::to_string(p), " 'tree' ", std::to_string(i)));
  }
  TTreeFile read;
  ASSERT_TRUE(LoadDocument(Store(written), read));
  ASSERT_EQ(read.LastProfile, written.LastProfile);
  for (int p = 0; p <= written.LastProfile; ++p) {
    const TTreeList& a = written.Profile(p)->Trees;
    const TTreeList& b = read.Profile(p)->Trees;
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 1; i <= a.Count(); ++i) EXPECT_EQ(a.Name(i), b.Name(i)) << p << " " << i;
  }
}

// Names that no reader could have read are refused with the stream.
TEST(HostileStream, BadTreeNamesAreRefused) {
  struct TCase {
    const char* what;
    int count, number;
    std::string name;
  };
  const TCase cases[] = {
      {"more named trees than trees", 3, 2, "x"},
      {"tree number 0", 1, 0, "x"},
      {"no tree 3", 1, 3, "x"},
      {"an empty name", 1, 2, ""},
      {"a line break", 1, 2, "a\nb"},
      {"a name too long", 1, 2, std::string(256, 'n')},
  };
  for (const TCase& c : cases) {
    TLayout s = SmallDocumentLayout();
    s.Word(c.count);
    s.Word(c.number);
    s.Word(static_cast<int>(c.name.size()));
    s.Chars(c.name, true);
    TTreeFile document;
    EXPECT_FALSE(LoadDocument(s.Bytes, document)) << c.what;
  }
  TLayout twice = NamedDocumentLayout();
  twice.Bytes[twice.Bytes.size() - 15] = 2;  // two named trees, the second missing
  TTreeFile document;
  EXPECT_FALSE(LoadDocument(twice.Bytes, document));
}

TEST(HostileStream, NamesOutOfOrderAreRefused) {
  TTreeFile document = SmallDocument();
  document.Main()->Trees.SetName(1, "a");
  document.Main()->Trees.SetName(2, "b");
  std::vector<uint8_t> bytes = Store(document);
  const std::size_t names = SmallDocumentLayout().Bytes.size();
  ASSERT_TRUE(LoadDocument(bytes, document));
  // Tree numbers 1 then 2 become 2 then 1.
  bytes[names + 2] = 2;
  bytes[names + 7] = 1;
  EXPECT_FALSE(LoadDocument(bytes, document));
}

TEST(HostileStream, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = SmallDocumentLayout().Bytes;
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    TTreeFile document;
    EXPECT_FALSE(LoadDocument(std::span(bytes).first(size), document)) << "size " << size;
    EXPECT_EQ(document.LastProfile, -1);
  }
}

TEST(HostileStream, TrailingBytesAreRefused) {
  std::vector<uint8_t> bytes = SmallDocumentLayout().Bytes;
  bytes.push_back(0);
  TTreeFile document;
  EXPECT_FALSE(LoadDocument(bytes, document));
}

// Flipping every bit of one byte at a time: a byte whose field takes any value (flags, text
// characters, the ignored capacity, active bits, generation settings, leaves 8..95 of a range)
// still loads; every other flip breaks a check and is refused.
TEST(HostileStream, EveryFlippedByteIsRefusedUnlessItsFieldTakesAnyValue) {
  const TLayout layout = SmallDocumentLayout();
  for (std::size_t at = 0; at < layout.Bytes.size(); ++at) {
    std::vector<uint8_t> bytes = layout.Bytes;
    bytes[at] ^= 0xFF;
    TTreeFile document;
    EXPECT_EQ(LoadDocument(bytes, document), layout.Free[at]) << "offset " << at;
  }
}

TEST(HostileStream, WrongTypeNumberIsRefused) {
  std::vector<uint8_t> bytes = SmallDocumentLayout().Bytes;
  for (int type : {0, 100, 101, 102, 104, 105, 106, 0x6700}) {
    bytes[0] = static_cast<uint8_t>(type & 0xff);
    bytes[1] = static_cast<uint8_t>(type >> 8);
    TTreeFile document;
    EXPECT_FALSE(LoadDocument(bytes, document)) << type;
  }
}

TEST(HostileStream, LastProfileOutsideTheElevenEntriesIsRefused) {
  std::vector<uint8_t> bytes = SmallDocumentLayout().Bytes;
  constexpr std::size_t kLastProfile = 2 + 2 + 5 + 2;
  for (int last : {11, 200, -2, -32768}) {
    bytes[kLastProfile] = static_cast<uint8_t>(last & 0xff);
    bytes[kLastProfile + 1] = static_cast<uint8_t>((last >> 8) & 0xff);
    TTreeFile document;
    EXPECT_FALSE(LoadDocument(bytes, document)) << last;
  }
}

class ObjectStreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/trevisk-stream-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A NEXUS file (its text does not matter here) with a document named after it.
  std::string MakeNexus(const std::string& name) {
    const fs::path path = folder_ / name;
    WriteBytes(path, {'#', 'N', 'E', 'X', 'U', 'S', '\n'});
    return path.string();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(ObjectStreamFileTest, SavedDocumentOpensQuicklyWithEveryStoredField) {
  const std::string nexus = MakeNexus("trees.nex");
  const TTreeFile written = RichDocument(nexus);
  ASSERT_EQ(WriteStream(written), 0);
  EXPECT_EQ(fs::last_write_time(StreamFileName(nexus)), fs::last_write_time(nexus));
  EXPECT_EQ(FileBytes(StreamFileName(nexus)), Store(written));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"trees.nex", "trees.tvs"}));
  ASSERT_TRUE(CanQuickOpen(nexus));
  TTreeFile read;
  ASSERT_TRUE(ReadStream(nexus, read));
  ExpectSameDocument(written, read);
}

TEST_F(ObjectStreamFileTest, WritingAgainReplacesTheStream) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  document.Main()->Notes = "changed";
  ASSERT_EQ(WriteStream(document), 0);
  TTreeFile read;
  ASSERT_TRUE(ReadStream(nexus, read));
  EXPECT_EQ(read.Main()->Notes, "changed");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"trees.nex", "trees.tvs"}));
}

TEST_F(ObjectStreamFileTest, AnyDifferenceInTimeDisablesQuickOpen) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  const fs::file_time_type saved = fs::last_write_time(nexus);
  using std::chrono::nanoseconds;
  for (const fs::file_time_type::duration shift :
       {fs::file_time_type::duration(nanoseconds(1)), fs::file_time_type::duration(nanoseconds(-1)),
        fs::file_time_type::duration(std::chrono::seconds(1)),
        fs::file_time_type::duration(std::chrono::hours(-24))}) {
    fs::last_write_time(nexus, saved + shift);
    EXPECT_FALSE(CanQuickOpen(nexus)) << shift.count();
  }
  fs::last_write_time(nexus, saved);
  EXPECT_TRUE(CanQuickOpen(nexus));
}

TEST_F(ObjectStreamFileTest, NoStreamNoQuickOpen) {
  const std::string nexus = MakeNexus("trees.nex");
  EXPECT_FALSE(CanQuickOpen(nexus));
  TTreeFile document;
  EXPECT_FALSE(ReadStream(nexus, document));
  EXPECT_FALSE(CanQuickOpen((folder_ / "absent.nex").string()));
}

// The stream stores the name the save was given, relative to the folder the program ran in then;
// the same file opened under any other name of it opens quickly and keeps the name it was opened by.
TEST_F(ObjectStreamFileTest, TheSameFileUnderAnotherNameOpensQuickly) {
  const std::string nexus = MakeNexus("trees.nex");
  fs::create_directory(folder_ / "sub");
  fs::create_directory_symlink(folder_, folder_ / "linked");
  const fs::path saved = fs::current_path();
  fs::current_path(folder_);
  TTreeFile document = SmallDocument();
  document.FileName = "trees.nex";
  const int written = WriteStream(document);
  fs::current_path(saved);
  ASSERT_EQ(written, 0);
  const fs::path parent = folder_.parent_path();
  struct TCase {
    const char* name;
    fs::path folder;  // where the program runs
    std::string opened;
  };
  const std::vector<TCase> cases = {
      {"the name of the save in its folder", folder_, "trees.nex"},
      {"lexically another name", folder_, "./sub/../trees.nex"},
      {"an absolute name", parent, nexus},
      {"relative to another folder", parent, (folder_.filename() / "trees.nex").string()},
      {"through a linked folder", folder_ / "sub", "../linked/trees.nex"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(c.folder);
    const bool quick = CanQuickOpen(c.opened);
    TTreeFile read;
    const bool loaded = ReadStream(c.opened, read);
    fs::current_path(saved);
    EXPECT_TRUE(quick);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(read.FileName, c.opened);
    EXPECT_EQ(read.Main()->Notes, document.Main()->Notes);
  }
}

// Anything at the stream's name that is not a stream of another file is read, so that its failure
// is reported (and the text then read), never silently passed over.
TEST_F(ObjectStreamFileTest, AStreamThatCannotBeReadIsStillTried) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  const std::vector<uint8_t> good = FileBytes(StreamFileName(nexus));
  std::vector<uint8_t> otherType = good;
  otherType[0] = 104;
  std::vector<uint8_t> cutHeader(good.begin(), good.begin() + 5);
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<TCase> cases = {
      {"an unknown type number", otherType}, {"a header cut short", cutHeader}, {"an empty file", {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(StreamFileName(nexus), c.bytes);
    fs::last_write_time(StreamFileName(nexus), fs::last_write_time(nexus));
    EXPECT_TRUE(CanQuickOpen(nexus));
    TTreeFile read;
    EXPECT_FALSE(ReadStream(nexus, read));
  }
}

// A link at the stream's name is not a stream of ours, wherever it points.
TEST_F(ObjectStreamFileTest, ALinkAtTheStreamsNameIsNotUsed) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  fs::rename(StreamFileName(nexus), folder_ / "elsewhere.tvs");
  fs::create_symlink(folder_ / "elsewhere.tvs", StreamFileName(nexus));
  fs::last_write_time(folder_ / "elsewhere.tvs", fs::last_write_time(nexus));
  EXPECT_FALSE(CanQuickOpen(nexus));
}

// A file copied together with its stream, times and all, is not the file the stream was saved for.
TEST_F(ObjectStreamFileTest, AStreamStoringAnotherNameIsNotUsed) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  const std::string copy = (folder_ / "copy.nex").string();
  fs::copy_file(nexus, copy);
  fs::copy_file(StreamFileName(nexus), StreamFileName(copy));
  fs::last_write_time(copy, fs::last_write_time(nexus));
  fs::last_write_time(StreamFileName(copy), fs::last_write_time(nexus));
  EXPECT_FALSE(CanQuickOpen(copy));
  TTreeFile read;
  EXPECT_FALSE(ReadStream(copy, read));
}

TEST_F(ObjectStreamFileTest, MissingNexusFileIsAReadFailureAndWritesNothing) {
  TTreeFile document = SmallDocument();
  document.FileName = (folder_ / "absent.nex").string();
  EXPECT_EQ(WriteStream(document), 100);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(ObjectStreamFileTest, FailedWriteLeavesTheOldStreamAndNoTemporaryFile) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  const std::vector<uint8_t> old = FileBytes(StreamFileName(nexus));
  document.Main()->Title.assign(TProfile::kMaxTitle + 1, 't');
  EXPECT_EQ(WriteStream(document), 101);
  EXPECT_EQ(FileBytes(StreamFileName(nexus)), old);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"trees.nex", "trees.tvs"}));
}

TEST_F(ObjectStreamFileTest, AStreamThatCannotBeRenamedIntoPlaceIsAWriteFailure) {
  const std::string nexus = MakeNexus("trees.nex");
  fs::create_directory(folder_ / "trees.tvs");
  WriteBytes(folder_ / "trees.tvs" / "keep", {1});
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  EXPECT_EQ(WriteStream(document), 101);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"trees.nex", "trees.tvs"}));
  EXPECT_TRUE(fs::exists(folder_ / "trees.tvs" / "keep"));
  EXPECT_FALSE(CanQuickOpen(nexus));
}

TEST_F(ObjectStreamFileTest, DamagedStreamFileIsAFailureAndLeavesTheDocument) {
  const std::string nexus = MakeNexus("trees.nex");
  TTreeFile document = SmallDocument();
  document.FileName = nexus;
  ASSERT_EQ(WriteStream(document), 0);
  std::vector<uint8_t> bytes = FileBytes(StreamFileName(nexus));
  bytes.resize(bytes.size() - 1);
  WriteBytes(StreamFileName(nexus), bytes);
  TTreeFile target = SmallDocument();
  EXPECT_FALSE(ReadStream(nexus, target));
  EXPECT_EQ(target.FileName, "t.nex");
  EXPECT_EQ(target.ProfileCount(), 1);
}

// A stream of a few bytes that claims a profile of 60 000 (or 16 000) trees.
TEST_F(ObjectStreamFileTest, ClaimedTreeCountsDoNotDriveAllocation) {
  const std::string nexus = MakeNexus("trees.nex");
  for (int claimed : {60000, 16000}) {
    TByteWriter out;
    out.U16(kDocumentStreamType);
    out.U16(static_cast<uint16_t>(nexus.size()));
    for (char c : nexus) out.U8(static_cast<uint8_t>(c));
    out.U16(dfMainProfile);
    out.I16(0);
    out.U16(static_cast<uint16_t>(claimed));
    out.U16(1000);
    out.U16(100);
    out.U16(6);
    for (int b : {3, 1, 4, 4, 4, 219}) out.U8(static_cast<uint8_t>(b));
    WriteBytes(StreamFileName(nexus), out.Data());
    TTreeFile document;
    g_largest = 0;
    g_watching = true;
    const bool read = ReadStream(nexus, document);
    g_watching = false;
    EXPECT_FALSE(read) << claimed;
    EXPECT_LT(g_largest, std::size_t{1} << 20) << claimed;
  }
}

}  // namespace
