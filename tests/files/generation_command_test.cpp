/*
 * Runs ParseRandomCommand and ParseAllCommand on short command texts and checks either the refusal
 * or the settings and trees that result. Each case gets a new document from NewDocument, wraps its
 * text in a TNexusInput and a TNexusParser, and hands parser and document to the parse function.
 * Refusals are read from the parser and from the global ErrorInfo, successes from the document's
 * main profile. As ErrorInfo outlives a case, it has to be reset before the next one is judged.
 */
#include "files/generation_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "files/nexus_input.h"
#include "files/nexus_parser.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"
#include "tests/test_support.h"

namespace {

// A document as the reader prepares it for a TREES block, with the number of leaves a TAXA block
// gave (0 without one).
std::unique_ptr<TTreeFile> NewDocument(int16_t presetLeaves) {
  auto document = std::make_unique<TTreeFile>();
  TProfile* profile = document->AddProfile();
  profile->SetFlags(pfHasTrees, true);
  // A non-zero LeafTotal counts as a leaf number already given: with 5 preset, the text NTAX=5 is
  // refused as a repeat (74), while a text without NTAX takes the preset number.
  profile->Generation.LeafTotal = presetLeaves;
  return document;
}

// A refused command leaves its code and token in global state, so the globals are reset on both
// sides of a test and the order of tests does not matter.
class GenerationCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

struct TParseCase {
  const char* text;  // what follows the command's word
  int16_t presetLeaves;
  int16_t code;
  const char* token;  // the offending token ErrorInfo records
};

// The command refuses the text with the case's code and token, and generates nothing.
void ExpectRefusal(void (*parse)(TNexusParser&, TTreeFile&), const TParseCase& c) {
  auto document = NewDocument(c.presetLeaves);
  TNexusInput input(c.text);
  TNexusParser parser(input);
  parse(parser, *document);
  // The parser's own code is checked before Done() and the global record after it, so both places
  // must hold the same code.
  EXPECT_EQ(parser.Error(), c.code);
  parser.Done();
  EXPECT_EQ(ErrorInfo().Code, c.code);
  EXPECT_EQ(ErrorInfo().Token, c.token);
  EXPECT_EQ(document->Main()->Trees.Count(), 0);
}

// --- the RANDOM command ---

class RandomCommand : public GenerationCommandTest, public ::testing::WithParamInterface<TParseCase> {};

TEST_P(RandomCommand, RefusesWithTheCodeAndToken) { ExpectRefusal(ParseRandomCommand, GetParam()); }

// The token shows when a fault is noticed. A repeated setting is reported at its second keyword,
// and ROOTED with UNROOTED counts as a repeat. A bad model, seed or NTREES is reported at the
// value. The leaf number's range, its clash with UNROOTED and missing settings are reported at the
// closing semicolon, since settings come in any order: NTAX=3 UNROOTED gives 79 at ";". The rows
// sit just outside the limits: 2 and 101 leaves, 0 and 10001 trees.
INSTANTIATE_TEST_SUITE_P(
    Errors, RandomCommand,
    ::testing::Values(
        TParseCase{"MODEL=EQUIPROBABLE MODEL=MARKOVIAN NTREES=1 NTAX=5;", 0, 74, "MODEL"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTREES=2 NTAX=5;", 0, 74, "NTREES"},
        TParseCase{"SEED=3 MODEL=EQUIPROBABLE NTREES=1 SEED=4 NTAX=5;", 0, 74, "SEED"},
        TParseCase{"ROOTED MODEL=EQUIPROBABLE UNROOTED NTREES=1 NTAX=5;", 0, 74, "UNROOTED"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=5;", 5, 74, "NTAX"},
        TParseCase{"MODEL=EQUAL NTREES=1 NTAX=5;", 0, 75, "EQUAL"},
        TParseCase{"MODEL=LABELED NTREES=1 NTAX=5;", 0, 75, "LABELED"},
        TParseCase{"MODEL=EQUIPROBABLE SEED=0.5 NTREES=1 NTAX=5;", 0, 76, "0.5"},
        TParseCase{"MODEL=EQUIPROBABLE SEED=2147483647 NTREES=1 NTAX=5;", 0, 76, "2147483647"},
        TParseCase{"MODEL=EQUIPROBABLE SEED=-3 NTREES=1 NTAX=5;", 0, 76, "-3"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=0 NTAX=5;", 0, 77, "0"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=10001 NTAX=5;", 0, 77, "10001"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=2;", 0, 78, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=101;", 0, 78, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=1e9;", 0, 78, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=3 UNROOTED;", 0, 79, ";"},
        TParseCase{"NTREES=1 NTAX=5;", 0, 80, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTAX=5;", 0, 81, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=4;", 0, 82, ";"},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 TREE NTAX=5;", 0, 20, "TREE"},
        TParseCase{"MODEL=EQUIPROBABLE NLEAVES=5 NTREES=1;", 0, 20, "NLEAVES"},
        TParseCase{"MODEL=EQUIPROBABLE FOO NTREES=1 NTAX=5;", 0, 20, "FOO"},
        TParseCase{"MODEL=EQUIPROBABLE, NTREES=1 NTAX=5;", 0, 11, ","},
        TParseCase{"MODEL=EQUIPROBABLE NTREES=1 NTAX=5", 0, 11, "\x1A"}));  // the end of the input

TEST_F(GenerationCommandTest, TheCommandGeneratesWithItsSettings) {
  struct TCase {
    const char* text;
    int16_t presetLeaves;
    int model, rooting, seed, trees, leaves;
  };
  // SEED=12.7 is cut to 12, though 0.5 is refused above. Without a rooting word the result is
  // rooted (1). Models 1 to 3 each have more than one spelling among the accepted and refused
  // texts here and below; MARKOVIAN and DENDROGRAM both give 2. The dendrogram row asks for
  // UNROOTED and still expects rooting 1, whereas the unlabelled model honours it with 2. Rows
  // without NTAX take the preset leaf number.
  for (const TCase& c : {TCase{"MODEL=EQUIPROBABLE NTREES=3 NTAX=5 SEED=12.7;", 0, 1, 1, 12, 3, 5},
                         TCase{"NTAX=3 ROOTED SEED=5 NTREES=2 MODEL=UNLABELLED;", 0, 3, 1, 5, 2, 3},
                         TCase{"model = dendrogram unrooted ntrees = 2 seed = 7;", 6, 2, 1, 7, 2, 6},
                         TCase{"MODEL=MARKOVIAN NTREES=2 SEED=7;", 6, 2, 1, 7, 2, 6},
                         TCase{"MODEL=UNLABELED UNROOTED NTREES=4 SEED=1;", 4, 3, 2, 1, 4, 4}}) {
    // SetUp runs once per test, not once per row, so the error record is cleared here for each
    // row.
    ResetErrorInfo();
    auto document = NewDocument(c.presetLeaves);
    TNexusInput input(c.text);
    TNexusParser parser(input);
    ParseRandomCommand(parser, *document);
    // A failed ASSERT leaves the whole test, so the profile is not examined after a refusal.
    ASSERT_EQ(parser.Error(), 0) << c.text;
    ASSERT_EQ(ErrorInfo().Code, 0) << c.text;
    const TProfile& profile = *document->Main();
    const TGeneration& g = profile.Generation;
    EXPECT_EQ(g.Model, c.model) << c.text;
    EXPECT_EQ(g.Rooting, c.rooting) << c.text;
    EXPECT_EQ(g.Seed, c.seed) << c.text;
    EXPECT_EQ(g.TreeTotal, c.trees) << c.text;
    EXPECT_EQ(g.LeafTotal, c.leaves) << c.text;
    EXPECT_EQ(profile.Trees.Count(), c.trees) << c.text;
    EXPECT_EQ(profile.HasAll(pfRooted), c.rooting == 1) << c.text;
  }
}

// --- the ALL command ---

class AllCommand : public GenerationCommandTest, public ::testing::WithParamInterface<TParseCase> {};

TEST_P(AllCommand, RefusesWithTheCodeAndToken) { ExpectRefusal(ParseAllCommand, GetParam()); }

// ALL knows fewer settings than RANDOM: NTREES and SEED are unknown words here (20), and MARKOVIAN
// is no valid model (75). LABELED, which RANDOM refuses, is accepted, so MODEL=LABELED alone fails
// later, for want of a leaf number (82).
INSTANTIATE_TEST_SUITE_P(Errors, AllCommand,
                         ::testing::Values(TParseCase{"MODEL=LABELED MODEL=UNLABELED NTAX=5;", 0, 74, "MODEL"},
                                           TParseCase{"ROOTED ROOTED NTAX=5;", 0, 74, "ROOTED"},
                                           TParseCase{"NTAX=5;", 5, 74, "NTAX"},
                                           TParseCase{"MODEL=EQUAL NTAX=5;", 0, 75, "EQUAL"},
                                           TParseCase{"MODEL=MARKOVIAN NTAX=5;", 0, 75, "MARKOVIAN"},
                                           TParseCase{"NTAX=2;", 0, 78, ";"},
                                           TParseCase{"ROOTED NTAX=101;", 0, 78, ";"},
                                           TParseCase{"NTAX=3 UNROOTED;", 0, 79, ";"},
                                           TParseCase{"MODEL=LABELED;", 0, 82, ";"},
                                           TParseCase{"NTREES=5 NTAX=5;", 0, 20, "NTREES"},
                                           TParseCase{"SEED=5 NTAX=5;", 0, 20, "SEED"},
                                           TParseCase{"NTAX=5 = ;", 0, 11, "="},
                                           TParseCase{"NTAX=5", 0, 11, "\x1A"}));

TEST_F(GenerationCommandTest, TheCommandDefaultsToRootedLabelledTrees) {
  struct TCase {
    const char* text;
    int16_t presetLeaves;
    int model, rooting, trees;
  };
  // The counts are those of all binary trees. Rooted labelled trees of n leaves number
  // 1·3·…·(2n−3): 3 for n = 3, 15 for 4, 105 for 5. Unrooting takes away the last factor, so 5
  // leaves give 15. Nine unlabelled leaves have 6 unrooted shapes.
  for (const TCase& c : {TCase{"NTAX=4;", 0, 1, 1, 15}, TCase{";", 5, 1, 1, 105},
                         TCase{"MODEL=LABELLED UNROOTED;", 5, 1, 2, 15},
                         TCase{"model=equiprobable rooted ntax=3;", 0, 1, 1, 3},
                         TCase{"UNROOTED MODEL=UNLABELLED NTAX=9;", 0, 3, 2, 6}}) {
    ResetErrorInfo();
    auto document = NewDocument(c.presetLeaves);
    TNexusInput input(c.text);
    TNexusParser parser(input);
    ParseAllCommand(parser, *document);
    ASSERT_EQ(parser.Error(), 0) << c.text;
    ASSERT_EQ(ErrorInfo().Code, 0) << c.text;
    const TProfile& profile = *document->Main();
    EXPECT_EQ(profile.Generation.Model, c.model) << c.text;
    EXPECT_EQ(profile.Generation.Rooting, c.rooting) << c.text;
    EXPECT_EQ(profile.Trees.Count(), c.trees) << c.text;
  }
}

}  // namespace
