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
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/leaf_set.h"
#include "core/tree.h"

class TLabelTable;
class TNexusLexer;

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
  TTree Tree;
  TLeafSet LeavesSeen;
  bool StartOnCurrentToken = false;
  // The last tree passed the NEXUS checks (every leaf 1..LeafCount placed once, every internal
  // node of two or more children) and was not changed after them.
  bool TreeWellFormed = false;
  // The last tree was given unrooted (PHYLIP: its root did not have two children).
  bool TreeUnrooted = false;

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
  bool CheckComplete();

  TNexusLexer& lexer_;
  TNode* cursor_ = nullptr;  // the node just read or closed: branch lengths go to it
  bool labelled_ = false;    // a label or support value already followed the last `)`
  bool plain_ = false;       // HasPlainGrammar, taken once per tree

 private:
  void Append(TNode* node);
  int Skim(TLabelTable& labels, int state);
  bool SkimLeaf(TLabelTable& labels, std::string_view text, bool word);
  std::array<TNode*, TNodeStack::kCapacity + 1> last_child_{};  // by stack depth
};

// Whole-token integers and reals of tree files; false unless the whole text is the number.
bool ParseWholeNumber(std::string_view text, int& value);
bool ParseReal(std::string_view text, double& value);

// The parser for the trees of a file type (ftOwnBlock and ftNexus share the NEXUS variant).
std::unique_ptr<TTreeParser> MakeTreeParser(int fileType, TNexusLexer& lexer);
