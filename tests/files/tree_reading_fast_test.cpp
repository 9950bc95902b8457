// Plain descriptions are read straight into parent vectors; everything else is built node by
// node. Both ways must give the same document and the same errors at the same places, so every
// file here is read twice, once with whole-description scanning and once without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/tree_storage.h"
#include "files/import.h"
#include "files/nexus_input.h"
#include "files/nexus_lexer.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "files/tree_parser.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/test_support.h"

namespace {

// A generated tree: leaves 1..n, internal nodes n+1.., parent 0 at the root, children in the
// order they are written.
struct TGenTree {
  int n = 0;
  int root = 0;
  std::vector<int> parent;
  std::vector<std::vector<int>> children;
  bool IsLeaf(int v) const { return v <= n; }
};

// Random joins of subtrees, then each edge below an internal node collapsed with probability
// `collapse` (polytomies, the root's included).
TGenTree RandomTree(std::mt19937& rng, int n, double collapse) {
  TGenTree tree;
  tree.n = n;
  tree.parent.assign(static_cast<std::size_t>(2 * n), 0);
  tree.children.assign(static_cast<std::size_t>(2 * n), {});
  std::vector<int> pool;
  for (int leaf = 1; leaf <= n; ++leaf) pool.push_back(leaf);
  int next = n + 1;
  while (pool.size() > 1) {
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    const std::size_t a = pick(rng);
    std::swap(pool[a], pool.back());
    const int x = pool.back();
    pool.pop_back();
    const std::size_t b = std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng);
    const int y = pool[b];
    const int v = next++;
    tree.children[static_cast<std::size_t>(v)] = {x, y};
    tree.parent[static_cast<std::size_t>(x)] = v;
    tree.parent[static_cast<std::size_t>(y)] = v;
    pool[b] = v;
  }
  tree.root = pool[0];
  std::bernoulli_distribution merge(collapse);
  // Children have smaller numbers than their parents, so a collapsed node's children are final.
  for (int v = n + 1; v < next; ++v) {
    const int p = tree.parent[static_cast<std::size_t>(v)];
    if (p == 0 || !merge(rng)) continue;
    auto& siblings = tree.children[static_cast<std::size_t>(p)];
    const auto at = std::find(siblings.begin(), siblings.end(), v);
    auto& moved = tree.children[static_cast<std::size_t>(v)];
    for (int c : moved) tree.parent[static_cast<std::size_t>(c)] = p;
    const std::size_t index = static_cast<std::size_t>(at - siblings.begin());
    siblings.erase(at);
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), moved.begin(), moved.end());
    moved.clear();
    tree.parent[static_cast<std::size_t>(v)] = -1;  // gone
  }
  for (auto& list : tree.children) std::shuffle(list.begin(), list.end(), rng);
  return tree;
}

// The stored form worked out from the generated tree by the rule of the format: leaves by number,
// internal nodes in the order walks up from leaf 1, 2, ... first meet them.
std::vector<uint8_t> ExpectedVector(const TGenTree& tree) {
  const int n = tree.n;
  std::vector<int> number(tree.parent.size(), 0);
  std::vector<int> parentOf(2 * static_cast<std::size_t>(n) + 2, 0);
  int next = n + 1;
  for (int leaf = 1; leaf <= n; ++leaf) {
    int below = leaf;
    int q = tree.parent[static_cast<std::size_t>(leaf)];
    while (q != 0 && number[static_cast<std::size_t>(q)] == 0) {
      number[static_cast<std::size_t>(q)] = next++;
      parentOf[static_cast<std::size_t>(below)] = number[static_cast<std::size_t>(q)];
      below = number[static_cast<std::size_t>(q)];
      q = tree.parent[static_cast<std::size_t>(q)];
    }
    parentOf[static_cast<std::size_t>(below)] = q == 0 ? kRootMark : number[static_cast<std::size_t>(q)];
  }
  const int m = next - n - 1;
  std::vector<uint8_t> vector = {static_cast<uint8_t>(n), static_cast<uint8_t>(m)};
  for (int k = 1; k <= n + m; ++k)
    vector.push_back(static_cast<uint8_t>(parentOf[static_cast<std::size_t>(k)]));
  vector.push_back(0);
  return vector;
}

// How descriptions are written. Rates are per token.
struct TStyle {
  enum TLeaves { Numbers, Labels, TranslationKeys } leaves = Numbers;
  double lengths = 0;     // branch lengths
  double oddLengths = 0;  // of those, exponents, signs, long digit strings
  double nodeLabels = 0;  // support values and names after `)`
  double blanks = 0;      // blanks between tokens
  double breaks = 0;      // tabs, line feeds, CR LF, comments between tokens
  double quotes = 0;      // leaves written in quotes
};

std::string LabelOf(int k) {
  switch (k % 5) {
    case 0:
      return "t" + std::to_string(k);
    case 1:
      return "Homo_sapiens_" + std::to_string(k);
    case 2:
      return "x." + std::to_string(k) + "_b";
    case 3:
      return "\xc3\xa9t\xc3\xa9" + std::to_string(k);  // UTF-8 letters are word bytes
    default:
      return "n" + std::to_string(k) + "_averyverylonglabel";
  }
}

std::string KeyOf(int k) { return JoinText("k", std::to_string(k)); }

class TWriter {
 public:
  TWriter(std::mt19937& rng, const TStyle& style) : rng_(rng), style_(style) {}

  std::string Description(const TGenTree& tree) {
    text_.clear();
    Node(tree, tree.root);
    return text_;
  }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int Below(int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng_); }

  void Gap() {
    if (Chance(style_.blanks)) text_ += std::string(static_cast<std::size_t>(1 + Below(3)), ' ');
    if (Chance(style_.breaks)) {
      static const char* const kBreaks[] = {"\t", "\n", "\r\n", "[a comment]", "[&R]", " [x] "};
      text_ += kBreaks[Below(6)];
    }
  }

  void Token(const std::string& token) {
    Gap();
    text_ += token;
  }

  void Length() {
    if (!Chance(style_.lengths)) return;
    Token(":");
    if (Chance(style_.oddLengths)) {
      static const char* const kOdd[] = {"1e-3",    "2.5E+02", "-0.1", "0.12345678901234567",
                                         "00012.5", "3",       "7.",   "1e5"};
      Token(kOdd[Below(8)]);
    } else {
      Token(std::to_string(Below(3)) + "." + std::to_string(10000 + Below(90000)));
    }
  }

  void Leaf(int k) {
    std::string name;
    switch (style_.leaves) {
      case TStyle::Numbers:
        name = std::to_string(k);
        break;
      case TStyle::Labels:
        name = LabelOf(k);
        break;
      case TStyle::TranslationKeys:
        name = KeyOf(k);
        break;
    }
    if (Chance(style_.quotes)) name = "'" + name + "'";
    Token(name);
  }

  void Node(const TGenTree& tree, int v) {
    if (tree.IsLeaf(v)) {
      Leaf(v);
    } else {
      Token("(");
      bool first = true;
      for (int c : tree.children[static_cast<std::size_t>(v)]) {
        if (!first) Token(",");
        first = false;
        Node(tree, c);
      }
      Token(")");
      if (Chance(style_.nodeLabels)) {
        static const char* const kLabels[] = {"95", "0.87", "clade_A", "100.0", "'quoted support'"};
        Token(kLabels[Below(5)]);
      }
    }
    Length();
  }

  std::mt19937& rng_;
  TStyle style_;
  std::string text_;
};

// Everything a read leaves behind that the two ways must agree on.
std::string Snapshot(const TTreeFile& document) {
  std::ostringstream out;
  const TErrorInfo& error = ErrorInfo();
  out << "error " << error.Code << " at " << error.Line << ":" << error.Column << " start "
      << error.TokenStart << " position " << error.Position << " token [" << error.Token << "]\n";
  for (int i = 0; i < document.ProfileCount(); ++i) {
    const TProfile& profile = *document.Profile(i);
    out << "profile " << i << " flags " << profile.Flags << " leaves " << profile.LeafCount << " trees "
        << profile.TreeCount() << " stored " << profile.StoredTreeCount << " notes [" << profile.Notes
        << "]\n";
    for (int k = 1; k <= profile.Labels.LabelCount; ++k) out << profile.Labels.LabelText(k) << ' ';
    out << '\n';
    for (int t = 1; t <= profile.TreeCount(); ++t) {
      for (uint8_t b : profile.Trees.Vector(t)) out << int{b} << ' ';
      out << '\n';
    }
  }
  return out.str();
}

std::string ReadSnapshot(const std::string& path, bool scan) {
  TTreeFile document;
  TTreeReadOptions options;
  options.ScanWholeTrees = scan;
  ReadFile(document, path, options);
  return Snapshot(document);
}

std::string ImportSnapshot(const std::string& path, int type, bool scan) {
  TTreeFile document;
  TTreeReadOptions options;
  options.ScanWholeTrees = scan;
  ImportFile(document, path, type, options);
  return Snapshot(document);
}

class TreeReadingFastTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / ("trevisk_fast_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Reads the file both ways; the snapshots must agree. Returns the scanned one.
  std::string ReadBothWays(const std::string& path) {
    const std::string scanned = ReadSnapshot(path, true);
    const std::string built = ReadSnapshot(path, false);
    EXPECT_EQ(scanned, built) << path;
    return scanned;
  }
};

std::string TaxaBlock(int n) {
  std::string text = JoinText("#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=", std::to_string(n), ";\nTAXLABELS");
  for (int k = 1; k <= n; ++k) text += JoinText(" ", LabelOf(k));
  return text + ";\nEND;\n";
}

std::string TranslateCommand(int n) {
  std::string text = "TRANSLATE";
  for (int k = 1; k <= n; ++k) text += JoinText(k == 1 ? " " : ", ", KeyOf(k), " ", LabelOf(k));
  return text + ";\n";
}

// One random file: its text and the vectors its trees must be stored as.
struct TGenFile {
  std::string text;
  std::vector<std::vector<uint8_t>> vectors;
};

TGenFile RandomFile(std::mt19937& rng, int trees, int n, const TStyle& style, double collapse, bool unrooted,
                    bool withTaxa) {
  TGenFile file;
  TWriter writer(rng, style);
  file.text = withTaxa ? TaxaBlock(n) : "#NEXUS\n";
  file.text += "BEGIN TREES;\n";
  if (style.leaves == TStyle::TranslationKeys) file.text += TranslateCommand(n);
  for (int i = 1; i <= trees; ++i) {
    const TGenTree tree = RandomTree(rng, n, collapse);
    file.text += std::string(unrooted ? "UTREE" : "TREE") + " tree" + std::to_string(i) + " = " +
                 writer.Description(tree) + ";\n";
    file.vectors.push_back(ExpectedVector(tree));
  }
  file.text += "END;\n";
  return file;
}

TEST_F(TreeReadingFastTest, GeneratedFilesReadTheSameEitherWayAndAsGenerated) {
  struct TCase {
    const char* what;
    TStyle style;
    int trees;
    int n;
    double collapse;
    bool unrooted;
  };
  TStyle numbers;
  TStyle lengths;
  lengths.lengths = 0.9;
  TStyle labels;
  labels.leaves = TStyle::Labels;
  labels.lengths = 0.5;
  labels.nodeLabels = 0.3;
  TStyle keys;
  keys.leaves = TStyle::TranslationKeys;
  keys.blanks = 0.3;
  TStyle odd;
  odd.lengths = 0.6;
  odd.oddLengths = 0.3;
  odd.nodeLabels = 0.2;
  TStyle messy;
  messy.leaves = TStyle::Labels;
  messy.lengths = 0.5;
  messy.blanks = 0.2;
  messy.breaks = 0.02;
  messy.quotes = 0.02;
  messy.nodeLabels = 0.1;
  // The larger files run well past the input's 64 KiB buffer, so that trees straddle its refills.
  const std::vector<TCase> cases = {
      {"binary trees by number", numbers, 300, 100, 0, false},
      {"polytomies, unrooted", numbers, 200, 60, 0.4, true},
      {"branch lengths", lengths, 150, 100, 0.1, false},
      {"labels, lengths and node labels", labels, 120, 100, 0.2, false},
      {"translation keys and blanks", keys, 100, 80, 0.1, true},
      {"exponents, signs and long lengths", odd, 100, 50, 0.1, false},
      {"comments, quotes and line breaks", messy, 150, 100, 0.2, false},
      {"small trees", lengths, 400, 3, 0.3, false},
      {"two leaves", numbers, 50, 2, 0, true},
  };
  std::mt19937 rng(20261222);
  int file = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TGenFile generated = RandomFile(rng, c.trees, c.n, c.style, c.collapse, c.unrooted, true);
    const std::string path = Write("generated" + std::to_string(file++) + ".nex", generated.text);
    ReadBothWays(path);
    TTreeFile document;
    ReadFile(document, path);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorInfo().Line << ":" << ErrorInfo().Column << " "
                                   << ErrorInfo().Token;
    const TProfile& profile = *document.Main();
    ASSERT_EQ(profile.TreeCount(), c.trees);
    bool binary = true;
    for (int t = 1; t <= c.trees; ++t) {
      ASSERT_EQ(profile.Trees.Vector(t), generated.vectors[static_cast<std::size_t>(t - 1)]) << "tree " << t;
      const auto& v = generated.vectors[static_cast<std::size_t>(t - 1)];
      binary = binary && v[0] == v[1] + 1;
    }
    EXPECT_EQ(profile.HasAll(pfFullyResolved), binary);
    EXPECT_EQ(profile.HasAll(pfRooted), !c.unrooted);
    EXPECT_EQ(profile.LeafCount, c.n);
  }
}

TEST_F(TreeReadingFastTest, TreesThatDefineTheirLabelsReadTheSameEitherWay) {
  // Without TAXA the first tree names the leaves; later trees must use those names.
  std::mt19937 rng(7);
  TStyle labels;
  labels.leaves = TStyle::Labels;
  labels.lengths = 0.3;
  TStyle numbers;
  numbers.lengths = 0.3;
  int file = 0;
  for (const TStyle& style : {labels, numbers}) {
    const TGenFile generated = RandomFile(rng, 100, 40, style, 0.2, false, false);
    ReadBothWays(Write("self_labelled" + std::to_string(file++) + ".nex", generated.text));
    EXPECT_EQ(ErrorInfo().Code, 0);
  }
}

// Each generated file with one byte of one tree deleted, doubled or replaced: whatever the
// damage does, both ways must report it alike (or read the same trees).
TEST_F(TreeReadingFastTest, DamagedFilesFailAlikeEitherWay) {
  std::mt19937 rng(99);
  TStyle style;
  style.lengths = 0.5;
  style.nodeLabels = 0.1;
  style.blanks = 0.05;
  const std::string replacements = "(),:; '[]x1-.\t\n_=";
  int failures = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const int n = 2 + static_cast<int>(rng() % 20);
    TStyle variant = style;
    variant.leaves = round % 3 == 0 ? TStyle::Labels : TStyle::Numbers;
    TGenFile generated = RandomFile(rng, 6, n, variant, 0.2, round % 2 == 0, true);
    // Somewhere in the TREES block, past the labels.
    const std::size_t from = generated.text.find("BEGIN TREES");
    std::size_t at = from + rng() % (generated.text.size() - from);
    const char c = replacements[rng() % replacements.size()];
    switch (round % 3) {
      case 0:
        generated.text.erase(at, 1);
        break;
      case 1:
        generated.text.insert(at, 1, c);
        break;
      default:
        generated.text[at] = c;
        break;
    }
    ReadBothWays(Write("damaged.nex", generated.text));
    failures += ErrorInfo().Code != 0 ? 1 : 0;
  }
  // The damage must have been felt, or the test compares nothing but good files.
  EXPECT_GT(failures, 50);
}

struct TBadTree {
  const char* what;
  const char* description;
  int code;
  // Errors found at the `;` stand after it: the lexer has read on past the line feed.
  bool atEnd = false;
};

// Bad descriptions after a good tree over the labels A..E, and again with the translation keys
// a..e for A..E.
TEST_F(TreeReadingFastTest, MalformedDescriptionsGiveTheSameErrorsEitherWay) {
  const std::vector<TBadTree> cases = {
      {"duplicate leaf", "((A,B),(C,A),(D,E))", kErrDuplicateLabel},
      {"duplicate leaf number", "((1,2),(3,1),(4,5))", kErrDuplicateLabel},
      {"unknown leaf", "((A,B),(C,F),(D,E))", kErrUnknownLabel},
      {"leaf number beyond the labels", "((1,2),(3,6),(4,5))", kErrInvalidLeafNumber},
      {"leaf number zero", "((1,2),(3,0),(4,5))", kErrInvalidLeafNumber},
      {"leaf number with a fraction", "((1,2),(3,4.5),5)", kErrInvalidLeafNumber},
      {"leaf number 1000", "((1,2),(3,1000),(4,5))", kErrInvalidLeafNumber},
      {"one-child node", "((A,B),(C),(D,E))", 47},
      {"one-child root", "((A,B,C,D,E))", 47},
      {"empty node", "((A,B),(),(C,D,E))", kErrSyntax},
      {"too many closing parentheses", "((A,B),(C,D),E))", 41},
      {"unclosed parenthesis", "((A,B),((C,D),E)", 43, true},
      {"semicolon after a leaf in an open node", "((A,B),(C,D),E", kErrSyntax, true},
      {"leaf missing in between", "((A,B),(C,E))", 73, true},
      {"leaf after a leaf", "((A B),(C,D),E)", kErrSyntax},
      {"subtree after a subtree", "((A,B)(C,D),E)", kErrSyntax},
      {"comma at the top level", "(A,B,C,D),E", 42},
      {"second label after a parenthesis", "((A,B)x y,(C,D),E)", kErrSyntax},
      {"length without a number", "((A:,B),(C,D),E)", kErrExpectingNumber},
      {"length that is a word", "((A:x,B),(C,D),E)", kErrExpectingNumber},
      {"length after a length", "((A:1:2,B),(C,D),E)", kErrSyntax},
      {"length out of range", "((A:1e999,B),(C,D),E)", kErrNumericFormat},
      {"leaf with a sign", "((-1,2),(3,4),5)", kErrInvalidLeafNumber},
      {"stray equals", "((A,B)=,(C,D),E)", kErrSyntax},
      {"double comma", "((A,,B),(C,D),E)", kErrSyntax},
      {"single leaf", "A", kErrSyntax, true},
      {"single leaf with a length", "A:1", kErrSyntax, true},
  };
  const std::string head =
      "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=5;\nTAXLABELS A B C D E;\nEND;\nBEGIN TREES;\n";
  for (const bool translated : {false, true}) {
    for (const TBadTree& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (translated ? " (translated)" : ""));
      std::string text = head;
      if (translated) text += "TRANSLATE a A, b B, c C, d D, e E;\n";
      // Word leaves go through the translation keys when there is a table.
      const auto leaves = [translated](std::string description) {
        for (char& ch : description) {
          if (translated && ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
        }
        return description;
      };
      text +=
          "TREE good = " + leaves("((A,B),(C,D),E)") + ";\nTREE bad = " + leaves(c.description) + ";\nEND;\n";
      ReadBothWays(Write("bad.nex", text));
      EXPECT_EQ(ErrorInfo().Code, c.code) << ErrorInfo().Token;
      EXPECT_EQ(ErrorInfo().Line, 8 + (translated ? 1 : 0) + (c.atEnd ? 1 : 0));
    }
  }
}

TEST_F(TreeReadingFastTest, FileEndingInsideADescriptionFailsAlike) {
  const std::string head = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS A B C;\nEND;\nBEGIN TREES;\n";
  const std::vector<std::pair<std::string, int>> cases = {
      {"TREE t = ((1,2)", kErrUnexpectedEof},       {"TREE t = ((1,2),3)", kErrUnexpectedEof},
      {"TREE t = ((1,2),3", kErrUnexpectedEof},     {"TREE t = ((1:0.5", kErrUnexpectedEof},
      {"TREE t = ((1,2),3):", kErrExpectingNumber}, {"TREE t = ((1,2),3) ", kErrUnexpectedEof},
  };
  for (const auto& [tail, code] : cases) {
    SCOPED_TRACE(tail);
    ReadBothWays(Write("truncated.nex", head + tail));
    EXPECT_EQ(ErrorInfo().Code, code);
  }
}

// Blanks before a line end inside a description: the line end must still be counted and a
// carriage return still dropped, so a later error stands on its true line and column.
TEST_F(TreeReadingFastTest, BlanksBeforeALineEndKeepTheLineCount) {
  const std::string head = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS A B C;\nEND;\nBEGIN TREES;\n";
  for (const char* lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
    const std::string text = head + "TREE a = ((A,  " + lineEnd + "B),  " + lineEnd + "C:1.5  " + lineEnd +
                             ");\nTREE b = ((A,B),(C,A));\nEND;\n";
    ReadBothWays(Write("blank_line_end.nex", text));
    EXPECT_EQ(ErrorInfo().Code, kErrDuplicateLabel);
    EXPECT_EQ(ErrorInfo().Line, 11);
    EXPECT_EQ(ErrorInfo().Column, 21);
  }
}

TEST_F(TreeReadingFastTest, TooManyLeavesAndNodesFailAlike) {
  std::string labels;
  for (int k = 1; k <= 100; ++k) labels += " L" + std::to_string(k);
  const std::string head =
      "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=100;\nTAXLABELS" + labels + ";\nEND;\nBEGIN TREES;\n";
  // 101 leaves: the last number is beyond the labels.
  std::string wide = "(1";
  for (int k = 2; k <= 101; ++k) wide += JoinText(",", std::to_string(k));
  wide += ")";
  // A chain of one-child nodes, and one of more than 199 nodes.
  const std::string chain = std::string(150, '(') + "1,2" + std::string(150, ')');
  const std::string deep = std::string(250, '(') + "1,2" + std::string(250, ')');
  for (const std::string& description : {wide, chain, deep}) {
    ReadBothWays(Write("big.nex", head + "TREE t = " + description + ";\nEND;\n"));
    EXPECT_NE(ErrorInfo().Code, 0);
  }
}

TEST_F(TreeReadingFastTest, ImportedPhylipTreesReadTheSameEitherWay) {
  // Unrooted PHYLIP trees have three-way roots, which are made two-way.
  std::mt19937 rng(3);
  TStyle style;
  style.leaves = TStyle::Labels;
  style.lengths = 0.7;
  std::string text;
  TWriter writer(rng, style);
  for (int i = 0; i < 80; ++i) {
    const TGenTree tree = RandomTree(rng, 30, i % 2 == 0 ? 0.3 : 0);
    text += writer.Description(tree) + ";\n";
  }
  const std::string path = Write("trees.phy", text);
  const std::string scanned = ImportSnapshot(path, ftPhylip, true);
  EXPECT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(scanned, ImportSnapshot(path, ftPhylip, false));
}

TEST_F(TreeReadingFastTest, ImportedNexusTreesReadTheSameEitherWay) {
  std::mt19937 rng(5);
  TStyle style;
  style.leaves = TStyle::TranslationKeys;
  style.lengths = 0.5;
  // An imported NEXUS file begins with its TREES block; TRANSLATE gives the labels.
  const TGenFile generated = RandomFile(rng, 200, 50, style, 0.1, false, false);
  const std::string path = Write("imported.nex", generated.text);
  const std::string scanned = ImportSnapshot(path, ftNexus, true);
  EXPECT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(scanned, ImportSnapshot(path, ftNexus, false));
}

// Which descriptions the parser reads straight into a vector: plain ones only, and then with the
// vector the node-by-node tree encodes to.
TEST_F(TreeReadingFastTest, OnlyPlainDescriptionsAreScanned) {
  struct TScanCase {
    const char* description;
    bool scanned;
  };
  const std::vector<TScanCase> cases = {
      {"((A,B),(C,D),E);", true},
      {"((1,2),(3,4),5);", true},
      {"(((A:0.1,B:0.25):0.5,(C,D)95:1):2,E:3);", true},
      {"((A , B) , (C,D),E) ;", true},
      {"((A,B,),(C,D),E);", true},  // a comma before `)` is passed over
      {"((A,B)support:1,(C,D)0.9,E);", true},
      {"((A,B),(C,D),E)root;", true},
      {"((A,B)[c],(C,D),E);", false},
      {"(('A',B),(C,D),E);", false},
      {"((A,B),\n(C,D),E);", false},
      {"((A,B),(C,D),E:1e-5);", false},
      {"((A,B),(C,D),E:-1);", false},
      {"((A,B),(C,D)) ;", true},  // leaves 1..4 of the five labels
      {"((A,B),(C,E));", false},  // a leaf missing in between: an error, left to the lexer's path
      {"((A,B),(C,A),E);", false},
  };
  for (const TScanCase& c : cases) {
    SCOPED_TRACE(c.description);
    std::vector<std::vector<uint8_t>> results;
    std::vector<int16_t> errors;
    for (const bool scan : {true, false}) {
      TLabelTable labels;
      for (int k = 0; k < 5; ++k)
        ASSERT_EQ(labels.AddLabel(std::string(1, static_cast<char>('A' + k)), k + 1), 0);
      labels.SetHasLabels();
      TNexusInput input(std::string("TREE t = ") + c.description + "\n");
      TNexusLexer lexer(input);
      lexer.NextNonBlank();  // TREE
      const std::unique_ptr<TTreeParser> parser = MakeTreeParser(ftNexus, lexer);
      parser->ScanWholeTrees = scan;
      const bool ok = parser->ReadTree(labels);
      errors.push_back(parser->Error);
      EXPECT_EQ(!parser->ScannedVector().empty(), scan && c.scanned);
      if (!ok) {
        results.emplace_back();
        continue;
      }
      EXPECT_EQ(lexer.Kind(), tkSemicolon);
      const std::span<const uint8_t> scanned = parser->ScannedVector();
      results.push_back(scanned.empty() ? EncodeTree(parser->Tree)
                                        : std::vector<uint8_t>(scanned.begin(), scanned.end()));
      EXPECT_TRUE(IsValidParentVector(results.back()));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(errors[0], errors[1]);
  }
}

// The cache of leaf words answers as the label table does, also after the table changes.
TEST_F(TreeReadingFastTest, LeafWordCacheFollowsTheLabelTable) {
  TLabelTable labels;
  for (int k = 0; k < 5; ++k)
    ASSERT_EQ(labels.AddLabel(std::string(1, static_cast<char>('A' + k)), k + 1), 0);
  labels.SetHasLabels();
  TLeafWordCache cache;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(cache.Find(labels, "C"), 3);
    EXPECT_EQ(cache.Find(labels, "A"), 1);
    EXPECT_EQ(cache.Find(labels, "Z"), 0);
  }
  // Words longer than the cache's entries go to the table, which compares them whole.
  ASSERT_EQ(labels.AddLabel("averyverylongname_1", 6), 0);
  EXPECT_EQ(cache.Find(labels, "averyverylongname_1"), 6);
  EXPECT_EQ(cache.Find(labels, "averyverylongname_2"), 0);
  EXPECT_EQ(cache.Find(labels, "A"), 1);
  // With a translation table, words are its keys first; a word that is no key is a label.
  for (int k = 1; k <= 6; ++k) ASSERT_EQ(labels.AddToken(KeyOf(k), k), 0);
  for (int k = 1; k <= 5; ++k)
    ASSERT_EQ(labels.MapToken(k, std::string(1, static_cast<char>('A' + 5 - k))), 6 - k);
  ASSERT_EQ(labels.MapToken(6, "averyverylongname_1"), 6);
  labels.SetHasTranslation();
  EXPECT_EQ(cache.Find(labels, "A"), 1);
  EXPECT_EQ(cache.Find(labels, "Z"), 0);
  EXPECT_EQ(cache.Find(labels, "k1"), 5);
  EXPECT_EQ(cache.Find(labels, "k5"), 1);
}

// A refill keeps the current byte in the buffer, so that the bytes from it on can be scanned in
// place across the input's 64 KiB blocks.
TEST_F(TreeReadingFastTest, PrefetchShowsTheTextAheadAcrossARefill) {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i) + " ((1,2),3);\n";
  const std::string path = Write("prefetch.txt", text);
  TNexusInput input;
  ASSERT_TRUE(input.Open(path));
  for (const std::size_t stop : {std::size_t{65530}, std::size_t{131000}, std::size_t{199990}}) {
    while (static_cast<std::size_t>(input.Position()) < stop) input.ReadChar();
    input.Prefetch(16384);
    const std::string_view ahead = input.FromCurrent();
    const std::size_t expected = std::min<std::size_t>(16385, text.size() - stop);
    ASSERT_GE(ahead.size(), expected);
    EXPECT_EQ(ahead.substr(0, expected), std::string_view(text).substr(stop, expected));
    EXPECT_EQ(static_cast<std::size_t>(input.Position()), stop);
  }
}

}  // namespace
