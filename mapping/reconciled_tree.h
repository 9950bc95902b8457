// The reconciled tree: the host tree with a copy of a host subtree inserted wherever the associate
// tree duplicates, each node marked present, absent or unknown, and the "Reconcile with tree"
// report that makes it.
//
// A reconciled tree can far exceed the 100 leaves and 199 nodes of other trees (each duplication
// copies a host subtree), so it keeps its own node store and leaves the node table empty; its
// leaves carry host labels and, when present, the associate that lives there.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree.h"
#include "mapping/map_trees.h"

class TLabelTable;
class TProfile;
class TTextSink;
class TTextRow;

// Node marks of reconciled trees (both presence marks: unknown).
inline constexpr uint16_t nfAbsent = 32;
inline constexpr uint16_t nfPresent = 64;
inline constexpr uint16_t nfDuplication = 8192;
inline constexpr uint16_t nfOverlap = 16384;  // a duplication whose two copies share a host

class TReconciledTree : public TTree {
 public:
  // Enough for the largest reconciliation 100 hosts and 100 associates can give (every
  // duplication copies at most the whole host tree).
  static constexpr int kNodeLimit = 40000;
  // Drawings of this many leaves or more are refused.
  static constexpr int kMaxDrawnLeaves = 182;

  // The reconciliation of the mapper's last mapping onto `host` (the numbered host tree it was
  // made with). Copied host nodes keep the host node number in Symbol; leaves keep the host leaf
  // in Label and the associate number (0: none) in Reserved. False (Error = 1, ErrorInfo 1) when
  // the nodes could not be made.
  [[nodiscard]] bool Build(const TTree& host, const TTreeMapper& mapper, const TLabelTable& hostLabels,
                           const TLabelTable& associateLabels);

  // "Reconciled tree", the legend and the drawing with the host labels; `labels` are those.
  void WriteText(TTextSink& sink, const TLabelTable& labels) override;

  const TLabelTable* AssociateLabels() const { return associate_labels_; }
  // The column of the associate labels, from the start of the host label.
  int HostLabelWidth() const { return host_label_width_; }

  TNode* NewNode() override;
  void DisposeNode(TNode* p) override;

 protected:
  // The branch into a present node is double, into an absent one single, into an unknown one dotted.
  char32_t BranchLine(const TNode* v) const override;
  char32_t BranchCorner(const TNode* v) const override;
  void WriteLeafMark(TTextRow& row, const TNode* v, int column) const override;
  void WriteLeafLabel(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const override;

 private:
  // Gives every node back to the store.
  void Clear();
  // A copy of the subtree below `node`; from the host tree the copies take the host node numbers
  // as their symbols, otherwise the symbols and marks of the nodes copied.
  TNode* CopySubtree(const TNode* node, bool fromHost);
  // Empties the tree after a node could not be made (Error, ErrorInfo 1).
  bool Failed();
  // The leaves below `top` marked by the hosts of associate node `associate`.
  void MarkLeaves(TNode* top, int associate, const TTreeMapper& mapper);
  // Duplications at and below associate node `associate`, inserted under `context` (nullptr: the
  // root).
  bool InsertDuplications(int associate, TNode* context, const TTreeMapper& mapper);
  void SetPresence();

  std::deque<TNode> store_;
  std::vector<TNode*> free_;
  int live_ = 0;
  const TLabelTable* associate_labels_ = nullptr;
  int host_label_width_ = 0;
};

// The "Reconcile with tree" report of the block's current tree with the host profile's current
// tree: heading, both trees, statistics, the map and the reconciled tree's drawing; `tree`
// receives the reconciled tree (the program shows it in a window). Nothing is written, and `tree` stays empty, when fewer than 3 hosts
// carry associates. False with ErrorInfo set: 85 fewer than 3 usable hosts, 1 out of memory, 150 a
// tree that could not be taken from its profile.
[[nodiscard]] bool Reconcile(TTextSink& sink, const TProfile& block, const TProfile& hostProfile,
                             TReconciledTree& tree, const TMapOptions& options);

// `text` cut or padded with blanks to exactly `width` characters (not bytes).
std::string FixedWidth(std::string_view text, int width);
// The absence and widespread option lines the mapping reports share.
void WriteMapOptionLines(TTextSink& sink, const TMapOptions& options);
// A blank line, "Reconciling tree N from block NAME with tree M from the TREES block", a blank
// line, the option lines and a blank line: the heading of the reports on one pair of trees.
void WriteReconcileHeading(TTextSink& sink, const TProfile& block, const TProfile& hostProfile,
                           const TMapOptions& options);
// The working copy of tree i: binary (resolved when it was not) and numbered. False with
// ErrorInfo set when it could not be taken.
[[nodiscard]] bool MappingCopy(const TProfile& profile, int i, TTree& tree);
// The host leaf numbers of a working copy.
TLeafSet HostLeavesOf(const TTree& host);
