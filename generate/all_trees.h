// All binary trees on a few leaves: labelled (every tree once) or unlabelled (every shape once),
// rooted or unrooted.
//
// More trees than a list holds (16 384) stop the generation with error 56, the trees so far kept;
// until then any number of leaves up to 100 is generated, the counts being exact (the labelled
// ones are limited to 16 384, the unlabelled ones are counted in 128 bits).
#pragma once

#include <cstdint>

#include "generate/random_trees.h"

class TProfile;
class TTextSink;
class TTreeList;
class TLabelTable;
struct TGeneration;

// Writes the report to `out` and generates into the empty profile. Errors go to ErrorInfo: 56
// list full, 99 cancelled, 1 out of memory; a model other than 1 or 3 gives 80, a number of leaves
// outside the command's range 78 or 79, before anything is written.
void GenerateAllTrees(TProfile& profile, TGeneration& settings, TTextSink& out);

// (2n−3)!! rooted or (2n−5)!! unrooted labelled binary trees on n leaves, limited to the 16 384
// trees a list holds.
int LabelledTreeCount(int n, bool rooted);

// Enumerates the labelled binary trees on n leaves by inserting leaf after leaf above every node
// of the tree so far, in pre-order (for unrooted trees every node below the root's second child,
// which leaves out the root and leaf 1), and hands each complete tree to Emit.
class TTreeEnumerator {
 public:
  // Assumes 3 <= n <= 100 rooted, 4 <= n <= 100 unrooted.
  TTreeEnumerator(int n, bool rooted, const TLabelTable& labels, TTreeList& sink);
  virtual ~TTreeEnumerator() = default;
  TTreeEnumerator(const TTreeEnumerator&) = delete;
  TTreeEnumerator& operator=(const TTreeEnumerator&) = delete;

  // Enumerates until every tree is emitted or Error is set (1 when the work tree's nodes could
  // not be made).
  void Run();

  // Whether the partial tree is grown further (or, when complete, emitted); pruning the
  // enumeration is left to derived enumerators.
  virtual bool Accept(const TTree& tree);
  // Stores the tree in the sink, updates the progress and looks at the cancel flag: Error := 56
  // when the sink is full, 99 when the user cancelled.
  virtual void Emit(TTree& tree);

  int16_t Error = 0;
  int Emitted = 0;

 private:
  // Tries `leaf` above `first` and its later siblings, each followed by its own subtree.
  void Place(TNode* first, int leaf);
  TNode* Start();

  TGeneratedTree work_;
  const TLabelTable* labels_;
  int target_;
  bool rooted_;
  TTreeList* sink_;
};
