// Tree-description parsers: one tree at a time into a working tree, one variant per file format
// (NEXUS TREE commands, PHYLIP, CONTREE, the older own format, Hennig86).
//
// The working tree is reused for every tree of a run: its node pool grows to the largest tree and
// then serves every later tree without touching the heap, and leaves are looked up from the
// token's view, so reading a tree allocates nothing. Trees are built without empty slots: a node
// is linked under the innermost open parenthesis (the top of `Tree.Stack`) as soon as its token
// is read, which keeps a half-read tree consistent whatever token ends it.
//
// Bounds that hold whatever the input: at most 100 leaves (a leaf number is checked against the
// label table's size and placed once), at most 199 nodes and 199 open parentheses.
//
// A description made only of plain tokens that lies whole in the input's buffer is read without
// building the working tree: straight into its parent vector (`TScannedTree`). Any doubt (a quote,
// a comment, a line break, a token the byte scanner does not take, any error, the buffer ending
// first) leaves the input untouched, and the tree is read again from its first token the usual
// way, so that every error, with its place, comes from one path.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/leaf_set.h"
#include "core/tree.h"
#include "core/tree_storage.h"

class TLabelTable;
class TNexusLexer;

// A tree as it is read, without nodes: leaves by their numbers 1..100, internal nodes by their
// `(` in reading order as 101, 102, ..., each with its parent (0 at the root) and its number of
// children. Refuses whatever could not end in a tree that passes the NEXUS checks, so that an
// internal node beyond the 99th or a leaf beyond 100 never needs a place.
class TScannedTree {
 public:
  static constexpr int kFirstInternal = kMaxLeaves + 1;
  static constexpr int kMaxInternal = kMaxLeaves - 1;

  // Empty, with the root's `(` opened.
  void StartAtRoot();
  // Only the root is opened with no node open, and StartAtRoot opens it.
  [[nodiscard]] bool Open() {
    if (internal_count_ >= kMaxInternal || open_ == 0) return false;
    const int node = kFirstInternal + internal_count_++;
    degree_[node] = 0;
    Append(node);
    open_ = static_cast<uint8_t>(node);
    return true;
  }
  // Leaf n, placed once.
  [[nodiscard]] bool Leaf(int n) {
    if (n < 1 || n > kMaxLeaves || leaves_.Contains(n) || open_ == 0) return false;
    leaves_.Include(n);
    ++leaf_count_;
    Append(n);
    return true;
  }
  bool CanAddSibling() const { return open_ != 0; }
  // Closes the innermost open node, which needs two children; its parent is the next one open.
  [[nodiscard]] bool Close() {
    if (open_ == 0 || degree_[open_] < 2) return false;
    open_ = parent_[open_];
    labelled_ = false;
    return true;
  }
  // A node label after `)` is taken once.
  bool TakeLabel() {
    if (labelled_) return false;
    labelled_ = true;
    return true;
  }
  // Every node closed and the leaves exactly 1..LeafCount.
  bool IsComplete() const { return open_ == 0 && leaves_ == LeafRange(leaf_count_); }
  int RootDegree() const { return degree_[kFirstInternal]; }
  // Gives the root's children after the first a parent of their own (TTree::MakeRootBinary).
  void MakeRootBinary();
  // The parent vector (see core/tree_storage.h), valid until the next StartAtRoot.
  std::span<const uint8_t> Encode();

  int LeafCount() const { return leaf_count_; }
  int InternalCount() const { return internal_count_; }

 private:
  // Under the innermost open node, which there is. The first node of all goes under the root.
  void Append(int node) {
    parent_[node] = open_;
    ++degree_[open_];
    if (root_first_ == 0) root_first_ = static_cast<uint8_t>(node);
  }

  std::array<uint8_t, kNodeTableSize> parent_{};
  std::array<uint8_t, kNodeTableSize> degree_{};
  std::array<uint8_t, kNodeTableSize> number_{};  // vector numbers of internal nodes, while encoding
  TLeafBits leaves_;
  uint8_t open_ = 0;  // the innermost open node, 0 when none is
  uint8_t root_first_ = 0;
  int leaf_count_ = 0;
  int internal_count_ = 0;
  bool labelled_ = false;
  TVectorBuffer vector_{};
};

// The leaf numbers of the words a file's trees name, by their bytes: every tree names the same
// leaves, and a lookup in the label table hashes the key and compares strings. It is emptied when
// the table, its size or its translation differs, the only ways a table changes while trees are
// read against it.
class TLeafWordCache {
 public:
  // The table's leaf for a word (TLabelTable::Lookup), 0 when it names none.
  int Find(const TLabelTable& labels, std::string_view word);

 private:
  struct TEntry {
    std::array<uint64_t, 2> bytes{};  // the word, zero-padded
    uint8_t size = 0;                 // 0 in a free entry
    uint8_t leaf = 0;
  };
  static constexpr std::size_t kLongest = 16;

  std::array<TEntry, 256> entries_{};
  const TLabelTable* table_ = nullptr;
  int label_count_ = -1;
  int translation_ = -1;
};

class TTreeParser {
 public:
  explicit TTreeParser(TNexusLexer& lexer);
  virtual ~TTreeParser() = default;
  TTreeParser(const TTreeParser&) = delete;
  TTreeParser& operator=(const TTreeParser&) = delete;

  // Starts a tree (the next non-blank token, or the current one when `StartOnCurrentToken` is
  // set, which it clears) and reads one description into `Tree` against `labels`. False with
  // `Error` set; the lexer then stands at the offending token.
  [[nodiscard]] bool ReadTree(TLabelTable& labels);
  // After a tree: the file holds no further tree (formats without a command between trees).
  virtual bool AtEndOfTrees();

  int16_t Error = 0;
  // The text an error names when it is not the current token's: the first missing leaf of 73.
  std::string ErrorToken;
  TTree Tree;
  TLeafSet LeavesSeen;
  bool StartOnCurrentToken = false;
  // The last tree passed the NEXUS checks (every leaf 1..LeafCount placed once, every internal
  // node of two or more children) and was not changed after them.
  bool TreeWellFormed = false;
  // The last tree was given unrooted (PHYLIP: its root did not have two children).
  bool TreeUnrooted = false;
  // Plain descriptions are read straight into their parent vectors. Off, every tree is built in
  // `Tree`; the results are the same.
  bool ScanWholeTrees = true;
  // NEXUS trees: the name the last tree was read with (every token up to its `=`).
  std::string TreeName;
  // Rooting of NEXUS trees: the command's (TREE rooted, UTREE unrooted), what the trees so far
  // have (-1 before the first, else 0 or 1; a tree of the other rooting is error 34), and the last
  // tree's, from a `[&U]` or `[&R]` after its name when it has one (`RootingMarked`), else the
  // command's.
  bool CommandRooted = true;
  int ExpectRooted = -1;
  bool TreeRooted = true;
  bool RootingMarked = false;

  // The last tree's parent vector when it was read straight from the input (`Tree` is then left
  // empty); empty when the tree is `Tree`.
  std::span<const uint8_t> ScannedVector() const { return scanned_vector_; }
  int TreeLeafCount() const { return scanned_vector_.empty() ? Tree.LeafCount : scanned_.LeafCount(); }
  bool TreeIsBinary() const {
    return scanned_vector_.empty() ? Tree.IsBinary() : scanned_.LeafCount() == scanned_.InternalCount() + 1;
  }

 protected:
  // The description itself, from the token after the header.
  virtual bool Parse(TLabelTable& labels);
  // `[*] name =`, leaving the first token of the description current.
  virtual bool ReadHeader();
  virtual bool ReadLeaf(TLabelTable& labels);
  // Whether the description follows the NEXUS grammar with the NEXUS leaf rules, so that plain
  // tokens may be read straight from the input (`Consume`).
  virtual bool HasPlainGrammar() const { return true; }
  // The state after a leaf or a branch length, and the state after a `)`: the next state, or -1
  // after an error.
  virtual int AfterLeaf();
  virtual int AfterClose();
  // At the `;` that ends the tree.
  virtual bool Finish(TLabelTable& labels);
  // Finish for a tree read straight into `tree`, which passed the NEXUS checks.
  virtual void FinishScanned(TScannedTree& tree);

  bool Fail(int16_t code);
  // 10 at the end of the file, 11 for any other token in the wrong place.
  bool FailToken();
  int FailState(int16_t code) {
    Fail(code);
    return -1;
  }
  void Next();
  // Done with the current token: reads on to the next one and returns `state`, the state for it.
  // With the plain grammar, the tokens that need nothing of the tokenizer but their bytes are
  // read and handled straight from the input's buffer first; the result is then the state for
  // the token the lexer stops at, or -1 after an error (the lexer at the offending token).
  int Consume(TLabelTable& labels, int state);
  // A new internal node under the innermost open one (or as the root), pushed.
  bool OpenNode();
  // Pops the innermost open node; with `requireTwo` a node of fewer than two children is an error.
  bool CloseNode(bool requireTwo);
  // Leaf n (1..100, not yet placed) under the innermost open node (or as the root).
  bool PlaceLeaf(int n);
  // A new item after a separator needs an open parenthesis to go into.
  bool CanAddSibling();
  // Adds the token as label n for a tree that defines the labels (errors 33, 32, 1).
  bool AddNewLabel(TLabelTable& labels, std::string_view text, int n);
  // The NEXUS leaf rules for a word or number token.
  bool ReadLeafText(TLabelTable& labels, std::string_view text, bool word);
  // The stack empty, a node inside, no leaf missing below the highest (73 names the first one).
  bool CheckComplete(const TLabelTable& labels);

  TNexusLexer& lexer_;
  TNode* cursor_ = nullptr;  // the node just read or closed: branch lengths go to it
  bool labelled_ = false;    // a label or support value already followed the last `)`
  bool plain_ = false;       // HasPlainGrammar, taken once per tree

 private:
  class TNodeSink;
  class TScannedSink;

  void Append(TNode* node);
  int Skim(TLabelTable& labels, int state);
  // The whole description from the lexer's current token into `scanned_`; false, with nothing
  // read, at any doubt.
  bool ReadScanned(TLabelTable& labels);
  std::array<TNode*, TNodeStack::kCapacity + 1> last_child_{};  // by stack depth
  TScannedTree scanned_;
  std::span<const uint8_t> scanned_vector_;
  TLeafWordCache words_;
};

// The leaf a word of a NEXUS tree names: through the translation table, else among the labels.
int LeafOfWord(const TLabelTable& labels, std::string_view word);

// Whole-token integers and reals of tree files; false unless the whole text is the number.
bool ParseWholeNumber(std::string_view text, int& value);
bool ParseReal(std::string_view text, double& value);

// The parser for the trees of a file type (ftOwnBlock and ftNexus share the NEXUS variant).
std::unique_ptr<TTreeParser> MakeTreeParser(int fileType, TNexusLexer& lexer);
