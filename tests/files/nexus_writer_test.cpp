/*
 * Tests the code that saves a document as NEXUS text and exports its trees in six formats.
 * Profiles are built in memory by the Fill helpers, written through Export or Save into a
 * temporary folder, and the text read back is compared with literals or parsed again with
 * ReadNexusText. The time stamp in the output comes from a clock that the fixture fixes before a
 * test runs. Failure tests check the error code together with what is left on disk: the old
 * contents stay and no temporary file remains. Error info, progress and the cancel request are
 * shared by the process, so tests that change them in a loop reset them between turns.
 */
#include "files/nexus_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../clock_variable.h"
#include "../core/tree_builder.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// The stamp the writer makes of the clock set in SetUp: 2026-12-21 12:05:00 must give this text,
// so the two change together.
constexpr const char* kStamp = "Mon, 21 December 2026 12:05 PM";

// Labels get the numbers 1, 2, 3 and so on in the order given, and the tree texts refer to leaves
// by those numbers. `rooted` sets the profile's flag and is also how the trees are built, so the
// two agree. A failed ASSERT returns from this helper only; the calling test runs on with a
// half-filled profile.
void Fill(TProfile& profile, const std::vector<std::string>& labels, const std::vector<std::string>& trees,
          bool rooted = true) {
  for (std::size_t k = 0; k < labels.size(); ++k) {
    ASSERT_EQ(profile.Labels.AddLabel(labels[k], static_cast<int>(k + 1)), 0) << labels[k];
  }
  profile.Labels.SetHasLabels();
  profile.LeafCount = static_cast<int16_t>(labels.size());
  profile.Selection.Init(static_cast<int>(labels.size()));
  profile.SetFlags(pfRooted, rooted);
  for (const std::string& text : trees) {
    TTree tree;
    ASSERT_TRUE(tree_test::BuildTree(tree, text, rooted)) << text;
    ASSERT_TRUE(profile.Trees.Add(tree)) << text;
  }
}

// Binary mode puts the bytes down unchanged, and the stream closes on return, so the file is
// complete before the code under test looks at it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A directory iterator gives no fixed order, so the names are sorted to be comparable. Comparing
// the whole list is what shows up a temporary file left behind.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every saved and exported text is compared as a whole, under a fixed clock, in a folder of its own.
class NexusWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    // The last argument makes setenv replace a value already in the environment, which would
    // otherwise decide the stamp.
    setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/trevisk-writer-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // mkdtemp gives access to the owner only. The tests that run a child as another user need the
    // folder to be readable and searchable by others, or they would fail for the wrong reason.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    // A test may have taken write permission from the folder, and without it the entries inside
    // could not be removed.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
    ResetGlobals();
  }

  // With `notes` null the profile's own notes are used. The path is the same on each call, so a
  // second export in a test replaces the first. A failure is recorded with EXPECT, and the text is
  // still returned for the comparison.
  std::string Export(TProfile& profile, int format, const std::string* notes = nullptr) {
    const fs::path path = folder_ / "export.txt";
    EXPECT_TRUE(ExportTrees(path.string(), notes, format, profile)) << ErrorInfo().Code;
    return ReadText(path);
  }
  // Sets the document's FileName as a side effect; later steps pass that name to ReadNexusText.
  std::string Save(TTreeFile& document) {
    document.FileName = (folder_ / "saved.nex").string();
    EXPECT_TRUE(SaveNexus(document)) << ErrorInfo().Code;
    return ReadText(document.FileName);
  }

  ClockVariable clock_;
  fs::path folder_;
};

// The export fixture: four leaves, the second pruned, three trees of which the second is inactive.
//
//   tree 1  ((A,B),(C,D))   exported without B:  (A,(C,D))  = (1,(2,3))
//   tree 2  (A,(B,(C,D)))   inactive
//   tree 3  ((A,C),(B,D))   exported without B:  ((A,C),D)  = ((1,2),3)
void FillExportProfile(TProfile& profile, bool rooted = true) {
  // Leaf numbers close up when B is left out: 3 becomes 2 and 4 becomes 3, so ((1,2),(3,4)) is
  // exported as (1,(2,3)).
  Fill(profile, {"A", "B", "C", "two words"}, {"((1,2),(3,4))", "(1,(2,(3,4)))", "((1,3),(2,4))"}, rooted);
  profile.Trees.Deactivate(2);
  profile.SetPresentLeaves(TLeafSet{1, 3, 4});
}

struct TExportCase {
  const char* what;
  int format;
  std::string expected;
};

// Whole texts are compared, so a change in one space or line break of a layout fails here. The
// label with a space is quoted wherever labels are written.
TEST_F(NexusWriterTest, EveryExportFormatWritesItsExactLayout) {
  const std::string stamp = kStamp;
  const std::string translate =
      "   TRANSLATE\n"
      "     1 A,\n"
      "     2 C,\n"
      "     3 'two words'\n"
      "     ;\n";
  // Exported trees are numbered afresh, so the third stored tree becomes T2. Hennig86 counts
  // leaves from 0 and puts the heavier side last: (1,(2,3)) becomes (0 (1 2 )) and ((1,2),3)
  // becomes (2 (0 1 )). There `*` follows a tree that has a successor and `;` ends the last one.
  const std::vector<TExportCase> cases = {
      {"NEXUS", exNexus,
       "#NEXUS\n\nBEGIN TAXA; [Treefile saved " + stamp +
           "]\n"
           "   DIMENSIONS NTAX=3;\n"
           "   TAXLABELS\n"
           "      A\n"
           "      C\n"
           "      'two words'\n"
           "      ;\n"
           "ENDBLOCK;\n"
           "\n"
           "BEGIN TREES;\n"
           "\n[!\nFirst line\nsecond line\n]\n" +
           translate +
           "   TREE T1 = (1,(2,3));\n"
           "   TREE T2 = ((1,2),3);\n"
           "ENDBLOCK;\n"},
      {"TREES block with labels", exTreesBlock,
       "#NEXUS\n\nBEGIN TREES; [Treefile saved " + stamp +
           "]\n"
           "   TREE T1 = (A,(C,'two words'));\n"
           "   TREE T2 = ((A,C),'two words');\n"
           "ENDBLOCK;\n"},
      {"TREES block with TRANSLATE", exTreesBlockTranslate,
       "#NEXUS\n\nBEGIN TREES; [Treefile saved " + stamp + "]\n" + translate +
           "   TREE T1 = (1,(2,3));\n"
           "   TREE T2 = ((1,2),3);\n"
           "ENDBLOCK;\n"},
      {"Hennig86", exHennig86,
       "tread\n'File exported from TREVISK " + stamp +
           "'\n"
           "(0 (1 2 ))*\n"
           "(2 (0 1 ));\n"
           "proc/;\n"},
      {"PHYLIP", exPhylip, "(A,(C,'two words'));\n((A,C),'two words');\n"},
      // Both trees, rooted above D and heavier side first, are ((A,C),D): A and C hang from 4, and
      // the side of 2n-2 = 4 carries D once the root is dropped.
      {"FREQPARS", exFreqpars, "  4  4  4\n  4  4  4\n"},
  };
  // A fresh profile for each format keeps one export from influencing the next.
  for (const TExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    TProfile profile;
    FillExportProfile(profile);
    // These notes end in a line break and the closing bracket follows directly. Notes without one
    // get it added, as the test with given notes shows.
    profile.Notes = "First line\nsecond line\n";
    EXPECT_EQ(Export(profile, c.format), c.expected);
  }
}

TEST_F(NexusWriterTest, UnrootedTreesExportAsTreeWithUAndPhylipWithABasalTrichotomy) {
  TProfile profile;
  Fill(profile, {"A", "B", "C", "D"}, {"(1,(2,(3,4)))"}, false);
  EXPECT_EQ(Export(profile, exTreesBlock),
            "#NEXUS\n\nBEGIN TREES; [Treefile saved " + std::string(kStamp) +
                "]\n"
                "   TREE T1 = [&U] (A,(B,(C,D)));\n"
                "ENDBLOCK;\n");
  // PHYLIP text carries no [&U] mark, so the unrooted tree is shown by its shape: the basal pair
  // (A,(B,(C,D))) is opened into the three branches A, B and (C,D).
  EXPECT_EQ(Export(profile, exPhylip), "(A,B,(C,D));\n");
}

TEST_F(NexusWriterTest, GivenNotesReplaceTheProfilesAndTreesBlocksHaveNone) {
  TProfile profile;
  FillExportProfile(profile);
  profile.Notes = "profile notes";
  const std::string given = "given [1] notes";
  const std::string nexus = Export(profile, exNexus, &given);
  // Square brackets in notes are turned into round ones, since a `]` inside would end the NEXUS
  // comment early.
  EXPECT_NE(nexus.find("BEGIN TREES;\n\n[!\ngiven (1) notes\n]\n   TRANSLATE\n"), std::string::npos) << nexus;
  EXPECT_EQ(nexus.find("profile notes"), std::string::npos);
  EXPECT_EQ(Export(profile, exTreesBlockTranslate, &given).find("[!"), std::string::npos);
}

// The export still succeeds with nothing to write. Hennig86 keeps its header, a lone `;` and the
// closing command, while FREQPARS has no frame and gives an empty text.
TEST_F(NexusWriterTest, ExportWithoutActiveTreesWritesOnlyTheFrame) {
  TProfile profile;
  FillExportProfile(profile);
  profile.Trees.DeactivateAll();
  EXPECT_EQ(Export(profile, exHennig86), "tread\n'File exported from TREVISK " + std::string(kStamp) + "'\n;\nproc/;\n");
  EXPECT_EQ(Export(profile, exFreqpars), "");
}

TEST_F(NexusWriterTest, UnknownExportFormatWritesNothing) {
  TProfile profile;
  FillExportProfile(profile);
  const fs::path path = folder_ / "export.txt";
  // Calls ExportTrees directly, because the Export helper expects success. 3 is a number that
  // stands for no format, and the refusal must leave no file behind.
  EXPECT_FALSE(ExportTrees(path.string(), nullptr, 3, profile));
  EXPECT_EQ(ErrorInfo().Code, kErrOutOfRange);
  EXPECT_FALSE(fs::exists(path));
}

// The save fixture: a main profile of four leaves (one pruned, one of two trees inactive: saving
// keeps both) and one DISTRIBUTION profile with three associates whose labels are shorter than,
// exactly and longer than 8 characters.
void FillSaveDocument(TTreeFile& document) {
  // The profile added first is the document's main one, at index 0; the associates come after it
  // at index 1, which is how the tests reach them.
  TProfile& main = *document.AddProfile();
  Fill(main, {"A", "B", "C", "Bob's"}, {"((1,2),(3,4))", "(1,(2,(3,4)))"});
  main.SetFlags(pfMain | pfHasTrees, true);
  main.Trees.Deactivate(2);
  main.SetPresentLeaves(TLeafSet{1, 2, 3});
  // The `]` is there on purpose: it is saved as `)`, and the notes read back hold the `)`.
  main.Notes = "Main notes]\n";
  TProfile& genes = *document.AddProfile();
  Fill(genes, {"g1", "exactly8", "a_long_label"}, {"((1,2),3)"});
  genes.SetFlags(pfDistribution, true);
  genes.Title = "Bob's genes";
  genes.Notes = "gene notes";
  // Ranges is indexed by associate number from 1, and its sets hold leaf numbers of the main
  // profile. Ranges[1] = {1, 2} is saved as the line `g1 : 1 2`.
  genes.Ranges[1] = TLeafSet{1, 2};
  genes.Ranges[2] = TLeafSet{3};
  genes.Ranges[3] = TLeafSet{1, 4};
}

// Lists the pruned leaf too, hence NTAX=4, because a save ignores pruning. The apostrophe forces
// quotes around the label and is doubled inside them.
const std::string kSavedTaxa =
    "BEGIN TAXA;\n"
    "\tDIMENSIONS NTAX=4;\n"
    "\tTAXLABELS\n"
    "\t\tA\n"
    "\t\tB\n"
    "\t\tC\n"
    "\t\t'Bob''s'\n"
    "\t;\n"
    "ENDBLOCK;\n"
    "\n";

TEST_F(NexusWriterTest, SaveWritesTaxaThenEachDistributionWithItsTreesThenTheTreesBlock) {
  TTreeFile document;
  FillSaveDocument(document);
  // The flag is set so that the check at the end can show a successful save clearing it. A failed
  // save leaves it set.
  document.SetFlags(dfWriteNexus, true);
  // Range labels shorter than 8 characters are followed by two tabs and the others by one, which
  // lines up the colons at tab stops of 8. The associate tree ((1,2),3) comes out with its heavier
  // side last, as (3,(1,2)). Both main trees are written, although the second is inactive.
  EXPECT_EQ(Save(document), "#NEXUS\n\n[TREVISK file saved " + std::string(kStamp) + "]\n\n" + kSavedTaxa +
                                "BEGIN DISTRIBUTION;\n"
                                "[!gene notes]\n"
                                "\tTITLE='Bob''s genes';\n"
                                "\tNTAX=3;\n"
                                "\tRANGE\n"
                                "\t\tg1\t\t: 1 2,\n"
                                "\t\texactly8\t: 3,\n"
                                "\t\ta_long_label\t: 1 4;\n"
                                "\n"
                                "\tTREE T1=(3,(1,2));\n"
                                "ENDBLOCK;\n"
                                "BEGIN TREES;\n"
                                "\n"
                                "[!Main notes)]\n"
                                "\tTRANSLATE\n"
                                "\t\t  1 A,\n"
                                "\t\t  2 B,\n"
                                "\t\t  3 C,\n"
                                "\t\t  4 'Bob''s'\n"
                                "\t;\n"
                                "\tTREE T1=((1,2),(3,4));\n"
                                "\tTREE T2=(1,(2,(3,4)));\n"
                                "ENDBLOCK;\n");
  EXPECT_FALSE(document.HasAny(dfWriteNexus));
}

TEST_F(NexusWriterTest, SavedUnrootedTreesAreMarkedUAndAMainProfileWithoutTreesHasNoTreesBlock) {
  TTreeFile unrooted;
  Fill(*unrooted.AddProfile(), {"A", "B", "C", "D"}, {"(1,(2,(3,4)))"}, false);
  // An unrooted tree is written with spaces around the equals sign and the mark, `T1 = [&U]
  // (...)`, while a rooted one is written as `T1=(...)`.
  EXPECT_NE(Save(unrooted).find("\t;\n\tTREE T1 = [&U] (1,(2,(3,4)));\nENDBLOCK;\n"), std::string::npos);

  TTreeFile taxaOnly;
  // With no trees, the text must stop after the TAXA block; comparing it whole proves that no
  // empty TREES block follows.
  Fill(*taxaOnly.AddProfile(), {"A", "B", "C", "D"}, {});
  EXPECT_EQ(Save(taxaOnly), "#NEXUS\n\n[TREVISK file saved " + std::string(kStamp) + "]\n\n" +
                                "BEGIN TAXA;\n\tDIMENSIONS NTAX=4;\n\tTAXLABELS\n\t\tA\n\t\tB\n\t\tC\n\t\tD\n"
                                "\t;\nENDBLOCK;\n\n");
}

// `generation` lists model, seed, number of trees, number of leaves and rooting. So {2, 12345, 3,
// 4, 2} with pfRandomTrees gives MARKOVIAN, SEED=12345, NTREES=3 and, from the last 2, UNROOTED.
// Model 1 reads LABELED under pfAllTrees but EQUIPROBABLE under pfRandomTrees.
struct TGenerationCase {
  const char* what;
  uint16_t flag;
  TGeneration generation;
  std::string command;
};

TEST_F(NexusWriterTest, GeneratedProfilesSaveAsTheCommandThatMadeThem) {
  const std::vector<TGenerationCase> cases = {
      {"all labelled, unrooted", pfAllTrees, {1, 0, 3, 4, 2}, "\tALL MODEL=LABELED UNROOTED;\n"},
      {"all unlabelled, rooted", pfAllTrees, {3, 0, 3, 4, 1}, "\tALL MODEL=UNLABELED;\n"},
      {"random Markovian, unrooted", pfRandomTrees, {2, 12345, 3, 4, 2},
       "\tRANDOM MODEL=MARKOVIAN\n\t\tNTREES=3\n\t\tUNROOTED\n\t\tSEED=12345;\n"},
      {"random equiprobable, rooted", pfRandomTrees, {1, 7, 3, 4, 1},
       "\tRANDOM MODEL=EQUIPROBABLE\n\t\tNTREES=3\n\t\tSEED=7;\n"},
      {"random unlabelled", pfRandomTrees, {3, 99, 3, 4, 1}, "\tRANDOM MODEL=UNLABELED\n\t\tNTREES=3\n\t\tSEED=99;\n"},
  };
  for (const TGenerationCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeFile document;
    TProfile& main = *document.AddProfile();
    // The profile really holds three trees, so the comparison shows that the command replaces both
    // the tree lines and the TRANSLATE table.
    Fill(main, {"A", "B", "C", "D"}, {"((1,2),(3,4))", "((1,3),(2,4))", "((1,4),(2,3))"});
    main.SetFlags(pfMain | c.flag, true);
    main.Generation = c.generation;
    EXPECT_EQ(Save(document), "#NEXUS\n\n[TREVISK file saved " + std::string(kStamp) + "]\n\n" +
                                  "BEGIN TAXA;\n\tDIMENSIONS NTAX=4;\n\tTAXLABELS\n\t\tA\n\t\tB\n\t\tC\n\t\tD\n"
                                  "\t;\nENDBLOCK;\n\nBEGIN TREES;\n" +
                                  c.command + "ENDBLOCK;\n");
  }
}

TEST_F(NexusWriterTest, GeneratedProfileWithAnUnknownModelSavesItsTrees) {
  TTreeFile document;
  TProfile& main = *document.AddProfile();
  Fill(main, {"A", "B", "C", "D"}, {"((1,2),(3,4))"});
  main.SetFlags(pfMain | pfAllTrees, true);
  // Model 2 has a command only for random trees. Combined with pfAllTrees there is none to write,
  // so the save falls back to the trees themselves and loses nothing.
  main.Generation = {2, 0, 1, 4, 1};
  const std::string text = Save(document);
  EXPECT_NE(text.find("BEGIN TREES;\n\tTRANSLATE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tTREE T1=((1,2),(3,4));\nENDBLOCK;\n"), std::string::npos) << text;
}

TEST_F(NexusWriterTest, CancelledExportLeavesTheOldFileAndNoOther) {
  TProfile profile;
  FillExportProfile(profile);
  const fs::path path = folder_ / "export.txt";
  WriteText(path, "old contents\n");
  // The export gets as far as a third update, with tree number 3, although only two trees are
  // active. Cancelling at each of the three covers the start, the middle and the end of the trees.
  for (int update : {1, 2, 3}) {
    SCOPED_TRACE(update);
    TRecordingProgress progress;
    SetCurrentProgress(&progress);
    progress.CancelAtUpdate(update);
    // Clears the interrupt recorded in the previous turn, so that the code checked below comes
    // from this one.
    ResetErrorInfo();
    EXPECT_FALSE(ExportTrees(path.string(), nullptr, exNexus, profile));
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
    EXPECT_EQ(profile.Error, kErrUserInterrupt);
    EXPECT_EQ(progress.Number(piTreeNumber), update);
    // `progress` lives only for this turn, so the global pointer must be dropped before it goes
    // out of scope. The cancel request is taken back as well, or the next export would begin
    // already cancelled.
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    EXPECT_EQ(ReadText(path), "old contents\n");
    // Also shows that a partly written temporary file is removed on cancelling.
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"export.txt"});
  }
}

TEST_F(NexusWriterTest, FileInAMissingFolderIsAWriteError) {
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = (folder_ / "missing" / "saved.nex").string();
  document.SetFlags(dfWriteNexus, true);
  EXPECT_FALSE(SaveNexus(document));
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  // The document has not reached the disk, so it must still count as waiting to be written.
  EXPECT_TRUE(document.HasAll(dfWriteNexus));
  ResetErrorInfo();
  TProfile profile;
  FillExportProfile(profile);
  EXPECT_FALSE(ExportTrees((folder_ / "missing" / "x.tre").string(), nullptr, exPhylip, profile));
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  // The writer reports the missing folder and does not create it.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// A folder holds the wanted name, so no file can be put there. The save must fail with a write
// error and leave the folder in place.
TEST_F(NexusWriterTest, FolderNameInPlaceOfTheFileIsAWriteError) {
  fs::create_directory(folder_ / "saved.nex");
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = (folder_ / "saved.nex").string();
  EXPECT_FALSE(SaveNexus(document));
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  EXPECT_TRUE(fs::is_directory(folder_ / "saved.nex"));
}

// Shares the child's exit status with the error codes, so it must differ from those and fit in the
// 8 bits an exit status has.
constexpr int kNoUnprivilegedUser = 200;

// Runs `save` in a child process, so that limits and identities stay there; the child's exit
// status is the error code. With `unprivileged` a child of root runs as nobody, since root ignores
// permissions.
template <typename Save>
int CodeInChild(Save save, bool unprivileged) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The group is changed first: once the user id is given up, the process has no right left to
    // change its group.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kNoUnprivilegedUser);
    ResetErrorInfo();
    // _exit skips exit handlers, static destructors and the flushing of output buffers, all of
    // which the child copied from the test program and would otherwise run a second time. Only the
    // status reaches the parent; whatever else `save` changes in memory is lost with the child.
    _exit(save() ? 0 : ErrorInfo().Code);
  }
  int status = 0;
  // -1 stands for a failed fork or wait and for a child ended by a signal. An exit status is never
  // negative, so it cannot be taken for an error code.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(NexusWriterTest, ReadOnlyFolderKeepsTheOldFileByteForByte) {
  const fs::path path = folder_ / "saved.nex";
  const std::string old = "#NEXUS\n[old file]\n";
  WriteText(path, old);
  // The old file stays writable for its owner and for others, so a writer that overwrote it in
  // place could succeed and change it. Only the folder forbids the new file that a replacement
  // needs.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read | fs::perms::others_write);
  fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = path.string();
  const int saveCode = CodeInChild([&] { return SaveNexus(document); }, true);
  if (saveCode == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(saveCode, kErrDiskWrite);
  TProfile profile;
  FillExportProfile(profile);
  EXPECT_EQ(CodeInChild([&] { return ExportTrees(path.string(), nullptr, exNexus, profile); }, true), kErrDiskWrite);
  EXPECT_EQ(ReadText(path), old);
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"saved.nex"});
}

// Unlike a missing folder, which is a write error, a folder that may not be searched hides whether
// the target exists, and this is reported as a read error.
TEST_F(NexusWriterTest, FolderThatCannotBeSearchedIsAReadError) {
  const fs::path inner = folder_ / "closed";
  fs::create_directory(inner);
  fs::permissions(inner, fs::perms::none);
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = (inner / "saved.nex").string();
  const int code = CodeInChild([&] { return SaveNexus(document); }, true);
  // Restored before the skip and the checks, since is_empty and the clean-up both have to open
  // this folder and TearDown gives permissions back to the outer one only.
  fs::permissions(inner, fs::perms::owner_all);
  if (code == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(code, kErrDiskRead);
  EXPECT_TRUE(fs::is_empty(inner));
}

TEST_F(NexusWriterTest, DiskFullWhileWritingKeepsTheOldFileByteForByte) {
  const fs::path path = folder_ / "saved.nex";
  const std::string old = "#NEXUS\n[old file]\n";
  WriteText(path, old);
  // Full permissions on the old file rule out a permission problem as the cause of the failure.
  fs::permissions(path, fs::perms::all);
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = path.string();
  const int code = CodeInChild([&] {
    // Going over the file size limit raises SIGXFSZ, which ends a process by default. When it is
    // ignored, the write call fails instead, and that is the failure the writer has to report.
    signal(SIGXFSZ, SIG_IGN);
    // 100 bytes is less than the saved document takes, so writing breaks off partway. The limit
    // binds root too, so the child needs no change of user.
    const rlimit limit{100, 100};
    // If the limit cannot be set, nothing is saved and the child returns the cleared code 0, which
    // fails the check below instead of passing unnoticed.
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 && SaveNexus(document);
  }, false);
  EXPECT_EQ(code, kErrDiskWrite);
  EXPECT_EQ(ReadText(path), old);
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"saved.nex"});
}

TEST_F(NexusWriterTest, SavingOverAnOldFileReplacesItAndKeepsItsPermissions) {
  const fs::path path = folder_ / "saved.nex";
  WriteText(path, "old\n");
  // Owner read and write with group read is set explicitly, so the check below compares against a
  // known mode and not whatever a new file happens to get.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TTreeFile document;
  FillSaveDocument(document);
  const std::string text = Save(document);
  // rfind with start position 0 can match only at the beginning, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("#NEXUS\n", 0), 0u);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"saved.nex"});
}

// The writer has to follow the link: the link stays a link, and the new text lands in the file it
// points to.
TEST_F(NexusWriterTest, SavingThroughALinkReplacesTheFileItNames) {
  const fs::path target = folder_ / "target.nex";
  WriteText(target, "old\n");
  fs::create_symlink(target, folder_ / "link.nex");
  TTreeFile document;
  FillSaveDocument(document);
  document.FileName = (folder_ / "link.nex").string();
  ASSERT_TRUE(SaveNexus(document));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.nex"));
  EXPECT_EQ(ReadText(target).rfind("#NEXUS\n", 0), 0u);
}

std::vector<std::string> LabelsOf(const TProfile& profile) {
  std::vector<std::string> labels;
  for (int k = 1; k <= profile.Labels.LabelCount; ++k) labels.push_back(profile.Labels.LabelText(k));
  return labels;
}

// Inactive trees are included, and pruning plays no part because the stored trees are decoded. The
// canonical text does not depend on the order of the sides, so ((1,2),3) and its saved form
// (3,(1,2)) compare as equal.
std::vector<std::string> TreesOf(const TProfile& profile) {
  std::vector<std::string> trees;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    TTree tree;
    EXPECT_TRUE(profile.Trees.Decode(i, tree));
    trees.push_back(tree_test::CanonicalText(tree));
  }
  return trees;
}

// The reader gives the output comments of a file to the main profile, so a DISTRIBUTION profile's
// notes would come back as the main profile's: the round trips leave them out.
TEST_F(NexusWriterTest, SavedDocumentReadsBackAsTheSameDocument) {
  TTreeFile original;
  FillSaveDocument(original);
  const std::string text = Save(original);
  TTreeFile copy;
  ReadNexusText(copy, text, original.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " line " << ErrorInfo().Line << "\n" << text;
  // LastProfile is the index of the last profile, counted from 0, so the loop below includes it.
  // The ASSERT keeps that loop from asking the copy for a profile it does not have.
  ASSERT_EQ(copy.LastProfile, original.LastProfile);
  for (int p = 0; p <= original.LastProfile; ++p) {
    SCOPED_TRACE(p);
    const TProfile& a = *original.Profile(p);
    const TProfile& b = *copy.Profile(p);
    EXPECT_EQ(LabelsOf(b), LabelsOf(a));
    EXPECT_EQ(TreesOf(b), TreesOf(a));
    EXPECT_EQ(b.HasAll(pfRooted), a.HasAll(pfRooted));
  }
  const TProfile& genes = *copy.Profile(1);
  EXPECT_EQ(genes.Title, "Bob's genes");
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(genes.Ranges[k], original.Profile(1)->Ranges[k]) << k;
  // The bracket was changed on saving and is not changed back. The reader ends the notes with a
  // line break, which is also why `gene notes` comes back with one.
  EXPECT_EQ(copy.Main()->Notes, "Main notes)\n");
  // A DISTRIBUTION block's notes stay with it.
  EXPECT_EQ(genes.Notes, "gene notes\n");
}

// One save already puts the text in its settled form, with `]` turned into `)`, so a second save
// must change nothing. The fixed clock keeps the stamp the same.
TEST_F(NexusWriterTest, SavingWhatWasReadGivesTheSameText) {
  TTreeFile original;
  FillSaveDocument(original);
  const std::string first = Save(original);
  TTreeFile copy;
  ReadNexusText(copy, first, original.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(Save(copy), first);
}

TEST_F(NexusWriterTest, GeneratedProfileReadsBackAsTheSameTrees) {
  const std::string text = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS A B C D;\nEND;\n"
                           "BEGIN TREES;\nRANDOM MODEL=EQUIPROBABLE NTREES=5 UNROOTED SEED=4321;\nEND;\n";
  TTreeFile generated;
  ReadNexusText(generated, text, (folder_ / "generated.nex").string());
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  const std::string saved = Save(generated);
  // The saved text holds the command and its seed. The comparison at the end therefore depends on
  // the reader making the same five trees again from seed 4321.
  EXPECT_NE(saved.find("\tRANDOM MODEL=EQUIPROBABLE\n\t\tNTREES=5\n\t\tUNROOTED\n\t\tSEED=4321;\n"), std::string::npos)
      << saved;
  TTreeFile again;
  ReadNexusText(again, saved, generated.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(TreesOf(*again.Main()), TreesOf(*generated.Main()));
}

TEST_F(NexusWriterTest, UnrootedDocumentReadsBackUnrooted) {
  TTreeFile original;
  Fill(*original.AddProfile(), {"A", "B", "C", "D", "E"}, {"(1,(2,(3,(4,5))))", "(1,((2,3),(4,5)))"}, false);
  original.Main()->SetFlags(pfMain | pfHasTrees, true);
  const std::string text = Save(original);
  TTreeFile copy;
  ReadNexusText(copy, text, original.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << text;
  // The reader learns this from the [&U] marks, as the flag itself is not part of the text.
  EXPECT_FALSE(copy.Main()->HasAny(pfRooted));
  EXPECT_EQ(TreesOf(*copy.Main()), TreesOf(*original.Main()));
}

struct TExportReadCase {
  const char* what;
  int format;
};

// What an export of the pruned fixture holds is what the profile showed: three leaves, the two
// active trees without B.
TEST_F(NexusWriterTest, ExportedNexusReadsBackAsTheTreesTheProfileShowed) {
  // The TREES block format has neither a TAXA block nor a TRANSLATE table, so its labels must come
  // from the trees themselves. Both formats have to give the same result.
  for (const TExportReadCase& c : {TExportReadCase{"NEXUS", exNexus}, TExportReadCase{"TREES block", exTreesBlock}}) {
    SCOPED_TRACE(c.what);
    TProfile profile;
    FillExportProfile(profile);
    const std::string text = Export(profile, c.format);
    TTreeFile copy;
    ReadNexusText(copy, text, (folder_ / "export.txt").string());
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << text;
    EXPECT_EQ(LabelsOf(*copy.Main()), (std::vector<std::string>{"A", "C", "two words"}));
    EXPECT_EQ(TreesOf(*copy.Main()), (std::vector<std::string>{"(1,(2,3))", "((1,2),3)"}));
  }
}

TEST_F(NexusWriterTest, UnrootedAssociateTreesAreSavedAsTreesTheReaderAccepts) {
  TTreeFile original;
  FillSaveDocument(original);
  TProfile& genes = *original.Profile(1);
  genes.Notes.clear();
  TTree tree;
  ASSERT_TRUE(tree_test::BuildTree(tree, "(1,(2,3))", false));
  ASSERT_TRUE(genes.Trees.Add(tree));
  // The profile now counts as unrooted, yet the expected lines carry no [&U]: trees in a
  // DISTRIBUTION block are written without it. T1 was built rooted and T2 unrooted, and both have
  // to be accepted on reading.
  genes.SetFlags(pfRooted, false);
  const std::string text = Save(original);
  EXPECT_NE(text.find("\tTREE T1=(3,(1,2));\n\tTREE T2=(1,(2,3));\nENDBLOCK;\n"), std::string::npos) << text;
  TTreeFile copy;
  ReadNexusText(copy, text, original.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << text;
  EXPECT_EQ(TreesOf(*copy.Profile(1)), TreesOf(genes));
}

// Names as the programs that write them give them, and the lines a save writes for them: bare
// when the reader takes them back as they are, else quoted; T2 as the second tree is no name.
TEST_F(NexusWriterTest, TreeNamesReadBackAsTheyWereRead) {
  const std::string longName = [] {
    std::string name = "x-y";
    for (int k = 1; k < 64; ++k) name += " x-y";
    return name;  // 255 bytes: one quoted token would be too long for the reader
  }();
  // `given` is the name as it stands in the input, `name` what the reader must make of it, and
  // `written` how the saved line must begin after `TREE`.
  struct TCase {
    std::string given, name, written;
  };
  // The position matters: T2 has to stay second, where it equals the default name and is read as
  // no name. Words split by several spaces are joined by one, so `tree  two` becomes `tree two`.
  // The long name is saved as a row of quoted words, of which only the first three are checked
  // here.
  const TCase cases[] = {
      {"chimp_sister", "chimp_sister", "chimp_sister"},
      {"T2", "", "T2"},
      {"gen.10000", "gen.10000", "gen.10000"},
      {"STATE_1000", "STATE_1000", "STATE_1000"},
      {"1", "1", "1"},
      {"'my tree'", "my tree", "'my tree'"},
      {"tree  two", "tree two", "'tree two'"},
      {"'Bob''s'", "Bob's", "'Bob''s'"},
      {"'a-b'", "a-b", "'a-b'"},
      {"_x", "_x", "'_x'"},
      {"'Ünïcode'", "Ünïcode", "'Ünïcode'"},
      {longName, longName, "'x-y' 'x-y' 'x-y'"},
  };
  std::string text = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS A B C;\nEND;\nBEGIN TREES;\n";
  for (const TCase& c : cases) text += "TREE " + c.given + " = (1,(2,3));\n";
  text += "END;\n";
  TTreeFile document;
  ReadNexusText(document, text, (folder_ / "names.nex").string());
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  const TProfile& read = *document.Main();
  ASSERT_EQ(read.TreeCount(), static_cast<int>(std::size(cases)));
  // Trees are numbered from 1 and the array from 0, hence the index i - 1.
  for (int i = 1; i <= read.TreeCount(); ++i) EXPECT_EQ(read.Trees.Name(i), cases[i - 1].name) << i;
  const std::string saved = Save(document);
  for (const TCase& c : cases) EXPECT_NE(saved.find("\tTREE " + c.written), std::string::npos) << c.written << "\n" << saved;
  TTreeFile again;
  ReadNexusText(again, saved, document.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << saved;
  for (int i = 1; i <= read.TreeCount(); ++i) EXPECT_EQ(again.Main()->Trees.Name(i), cases[i - 1].name) << i;
  // Names must be settled after one round trip, so saving the copy gives the same text again.
  EXPECT_EQ(Save(again), saved);
}

TEST_F(NexusWriterTest, ExportsWriteTheNamesOfTheTrees) {
  TProfile profile;
  FillExportProfile(profile);
  // 3 is the number of the tree in the profile, not its place in the export, where it comes second
  // because tree 2 is inactive. The unnamed tree before it gets its name from its place, T1.
  profile.Trees.SetName(3, "third one");
  const std::string nexus = Export(profile, exNexus);
  EXPECT_NE(nexus.find("   TREE T1 = (1,(2,3));\n   TREE 'third one' = ((1,2),3);\n"), std::string::npos) << nexus;
  const std::string block = Export(profile, exTreesBlock);
  EXPECT_NE(block.find("   TREE 'third one' = ((A,C),'two words');\n"), std::string::npos) << block;
}

TEST_F(NexusWriterTest, AssociateTreesKeepTheirNames) {
  TTreeFile original;
  FillSaveDocument(original);
  // Names belong to a profile's own tree list, so tree 1 here is the associates' tree and the
  // first main tree stays unnamed.
  original.Profile(1)->Trees.SetName(1, "gene tree");
  const std::string text = Save(original);
  TTreeFile copy;
  ReadNexusText(copy, text, original.FileName);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << text;
  EXPECT_EQ(copy.Profile(1)->Trees.Name(1), "gene tree");
}

}  // namespace
