// Trees: rooted, ordered trees of nodes over at most 100 numbered leaves.
//
// Every tree of the program (read, consensus, random, edited, reconciled) is a TTree. Unrooted
// trees use the same structure with tfRooted cleared; their root is then only an anchor of degree
// 2 or more. Polytomies are allowed everywhere.
//
// Invariants of a finished tree:
// - every node but the root has Anc; a node's children are the list Child, Child->Sib, ... ending
//   in nullptr, and Degree is its length; the root has no Anc and no Sib;
// - a leaf has nfLeaf, no children and Weight 1; an internal node has nfInternal and Weight = the
//   sum of its children's weights;
// - a leaf's Cluster is {Index} ({Label} after ComputeLabelClusters); an internal node's Cluster is
//   the union of its children's; after a change of shape they are recomputed (ComputeWeights,
//   ComputeClusters) by the operation that changed it;
// - at most 100 leaves and 199 nodes; Nodes[1..LeafCount+PrunedCount] hold the leaves by Index
//   (entries of deleted leaves are nullptr), later entries the internal nodes once numbered,
//   Nodes[0] is always nullptr.
//
// Nodes come from a pool owned by the tree: a node is handed out and taken back without touching
// the heap once the pool has grown to the tree's size, so decoding many trees into one working
// tree allocates nothing per node. The pool refuses a node (NewNode gives nullptr, Error := 1) when
// memory runs out or when kPoolLimit nodes are alive, which bounds what any input can make us
// allocate; rerooting briefly holds up to twice the nodes of a tree, hence the limit above 199.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/flag_object.h"
#include "core/leaf_set.h"

class TTextSink;
class TLabelTable;
class TTextRow;

inline constexpr int kMaxNodes = 199;
inline constexpr int kNodeTableSize = 200;
inline constexpr int kMaxTreeName = 255;

// Node flags.
enum : uint16_t {
  nfLeaf = 1,
  nfInternal = 2,
  nfMarked = 4,
  nfAdded = 8,
  nfAgreementMark = 16,  // scratch mark of the agreement-subtree computation
};

// Tree flags.
enum : uint16_t {
  tfRooted = 1,
  tfPruned = 2,
  tfTextMode = 4,  // a display mode of the text drawing
  tfResolved = 8,
};

// The three node types differ only in how the graphic drawing shows them.
enum class TNodeKind : uint8_t { Plain, Editor, Reconciled };

class TNode : public TFlagObject {
 public:
  TNode() { Flags = nfInternal; }

  uint32_t Reserved = 0;
  TLeafSet Cluster;
  TNode* Anc = nullptr;
  TNode* Child = nullptr;
  TNode* Sib = nullptr;
  void* Data = nullptr;  // free for derived tree types
  double Length = 0;     // branch length to the parent
  int16_t Id = 0;        // scratch node number
  int16_t Weight = 0;    // leaves below (1 at a leaf)
  uint8_t Degree = 0;    // number of children
  uint8_t Index = 0;     // leaf index 1..LeafCount, 0 at internal nodes
  uint8_t Label = 0;     // label number at a leaf; 0 or a node number at internal nodes
  double Depth = 0;      // drawing layout
  int16_t X = 0, Y = 0;  // drawing layout
  int16_t Symbol = 0;    // value shown by derived tree types at internal nodes
  TNodeKind Kind = TNodeKind::Plain;

  bool IsLeaf() const { return (Flags & nfLeaf) != 0; }
  bool IsInternal() const { return (Flags & nfInternal) != 0; }
  void MakeLeaf() { Flags = static_cast<uint16_t>((Flags & ~nfInternal) | nfLeaf); }
  void MakeInternal() { Flags = static_cast<uint16_t>((Flags & ~nfLeaf) | nfInternal); }
};

// A bounded stack of node pointers (entries 1..199). A refused push sets Overflow. The nodes on
// it belong to the tree that uses the stack; the tree frees them (DiscardPartial, Init).
class TNodeStack {
 public:
  static constexpr int kCapacity = 199;
  uint8_t Count = 0;
  uint8_t Overflow = 0;
  std::array<TNode*, kCapacity + 1> Items{};

  void Push(TNode* p) {
    if (Count > kCapacity - 1) {
      Overflow = 1;
      return;
    }
    Items[++Count] = p;
  }
  TNode* Pop() { return Count == 0 ? nullptr : Items[Count--]; }
  TNode* Top() const { return Count == 0 ? nullptr : Items[Count]; }
  bool IsEmpty() const { return Count == 0; }
  void Clear() {
    Count = 0;
    Overflow = 0;
  }
};

class TNodePool {
 public:
  static constexpr int kPoolLimit = 512;
  // A fresh node, or nullptr when memory ran out or kPoolLimit nodes are alive.
  TNode* Allocate();
  void Free(TNode* p);
  // Takes every node back (all pointers into the pool become invalid).
  void FreeAll();
  int Live() const { return live_; }

 private:
  static constexpr int kChunk = 64;
  std::vector<std::unique_ptr<TNode[]>> chunks_;
  TNode* free_ = nullptr;  // disposed nodes, linked through Sib
  // Nodes never handed out since the last FreeAll are taken in memory order from here, so a
  // decoded tree lies in consecutive nodes.
  std::size_t chunk_ = 0;
  int next_in_chunk_ = 0;
  int live_ = 0;
};

// Walks a subtree children first, left to right, the subtree's top node last. Needs no stack: the
// successor of a node is its sibling's leftmost descendant or, without a sibling, its parent.
template <typename Node>
class TPostorderRange {
 public:
  class Iterator {
   public:
    using value_type = Node*;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(Node* v, Node* top) : v_(v), top_(top) {}
    Node* operator*() const { return v_; }
    Iterator& operator++() {
      if (v_ == top_) {
        v_ = nullptr;
      } else if (v_->Sib != nullptr) {
        v_ = Leftmost(v_->Sib);
      } else {
        v_ = v_->Anc;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const { return v_ == o.v_; }

   private:
    Node* v_ = nullptr;
    Node* top_ = nullptr;
  };

  explicit TPostorderRange(Node* top) : top_(top) {}
  Iterator begin() const { return top_ == nullptr ? end() : Iterator(Leftmost(top_), top_); }
  Iterator end() const { return Iterator(nullptr, top_); }

  static Node* Leftmost(Node* v) {
    while (v->Child != nullptr) v = v->Child;
    return v;
  }

 private:
  Node* top_;
};

// Walks a subtree parents first, children left to right.
template <typename Node>
class TPreorderRange {
 public:
  class Iterator {
   public:
    using value_type = Node*;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(Node* v, Node* top) : v_(v), top_(top) {}
    Node* operator*() const { return v_; }
    Iterator& operator++() {
      if (v_->Child != nullptr) {
        v_ = v_->Child;
        return *this;
      }
      while (v_ != top_ && v_->Sib == nullptr) v_ = v_->Anc;
      v_ = v_ == top_ ? nullptr : v_->Sib;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const { return v_ == o.v_; }

   private:
    Node* v_ = nullptr;
    Node* top_ = nullptr;
  };

  explicit TPreorderRange(Node* top) : top_(top) {}
  Iterator begin() const { return Iterator(top_, top_); }
  Iterator end() const { return Iterator(nullptr, top_); }

 private:
  Node* top_;
};

inline TPostorderRange<TNode> Postorder(TNode* top) { return TPostorderRange<TNode>(top); }
inline TPostorderRange<const TNode> Postorder(const TNode* top) { return TPostorderRange<const TNode>(top); }
inline TPreorderRange<TNode> Preorder(TNode* top) { return TPreorderRange<TNode>(top); }
inline TPreorderRange<const TNode> Preorder(const TNode* top) { return TPreorderRange<const TNode>(top); }

// The children of a node, left to right.
template <typename Node>
class TChildRange {
 public:
  class Iterator {
   public:
    using value_type = Node*;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(Node* v) : v_(v) {}
    Node* operator*() const { return v_; }
    Iterator& operator++() {
      v_ = v_->Sib;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      v_ = v_->Sib;
      return old;
    }
    bool operator==(const Iterator& o) const { return v_ == o.v_; }

   private:
    Node* v_ = nullptr;
  };
  explicit TChildRange(Node* parent) : first_(parent->Child) {}
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  Node* first_;
};

inline TChildRange<TNode> Children(TNode* v) { return TChildRange<TNode>(v); }
inline TChildRange<const TNode> Children(const TNode* v) { return TChildRange<const TNode>(v); }

class TTree : public TFlagObject {
 public:
  TTree();
  virtual ~TTree();
  TTree(const TTree&) = delete;
  TTree& operator=(const TTree&) = delete;

  int16_t Error = 0;  // 1 after a node could not be made while building
  TNodeStack Stack;
  std::array<TNode*, kNodeTableSize> Nodes{};
  TNode* Cursor = nullptr;
  TNode* Root = nullptr;
  int16_t LeafCount = 0;
  int16_t InternalCount = 0;
  uint8_t PrunedCount = 0;
  uint8_t NextId = 0;
  std::string Name;                         // at most 255 bytes (SetName cuts)
  const TLabelTable* LabelTable = nullptr;  // for label texts; not owned, may be nullptr

  // --- construction and building ---
  // Frees every node and makes the tree empty: tfRooted, counts 0, no name. LabelTable is kept.
  void Init();
  void InitStar(int n);
  void MakeStar(int n);
  // Frees every node reachable from Root; Root, table, stack and counts are then cleared (Flags
  // and Name stay).
  void Done();
  // Frees the leaves in Nodes[1..100] (after LeafCount of them), every node on Stack and every
  // node linked below Root, each once; the tree is then empty as after Done.
  void DiscardPartial();
  // Nodes[1..count] := new nodes; Error := 1 on the first failure, and after 199 when count is
  // larger than the table.
  void AllocateNodes(int count);
  void StartTree();
  void AddChild();
  void AddSibling(TNode* parent);
  // A deep copy of the subtree below `node` made of `destination`'s nodes (see the source).
  static TNode* CopyTree(const TNode* node, TTree& destination);

  virtual TNode* NewNode();
  virtual void DisposeNode(TNode* p);
  // The display text of a leaf's label (underscores as blanks); the leaf number without a table.
  virtual std::string LeafLabelText(const TNode* leaf) const;

  // --- text drawing: one leaf a row, the root at the left, the labels in one column ---
  // The standard layout, in which every internal node also has a row between its first and second
  // child: a blank line, "TREE " ("UTREE " when unrooted) + Name + " = ", a blank line, the rows
  // and a blank line. Weights, degrees and clusters are recomputed first.
  virtual void WriteText(TTextSink& sink, const TLabelTable& labels);
  // The vertically compressed layout (rows for leaves only) with the same header lines; the
  // columns come from the weights as the tree holds them.
  void WriteCompressed(TTextSink& sink, const TLabelTable& labels);

  void SetName(std::string_view name);
  void IncLeafCount() { ++LeafCount; }
  void DecLeafCount() { --LeafCount; }
  void IncInternalCount() { ++InternalCount; }
  void DecInternalCount() { --InternalCount; }

  // --- derived data ---
  void ComputeWeights();
  void ComputeClusters();
  void ComputeLabelClusters();
  void LabelCluster(const TNode* node, TLeafSet& set) const;
  void RenumberLeaves();
  void RebuildLeafTable();
  void NumberInternalNodes();
  void ClearInternalIds();
  void ClearMarks();
  void ClearTable();
  void MarkPath(TNode* node);
  void MarkPathBetween(TNode* a, TNode* b);
  void SetFlagsAll(uint8_t mask, bool on);

  // --- queries ---
  bool IsRoot(const TNode* node) const { return node == Root; }
  bool IsFirstChild(const TNode* node) const { return node->Anc != nullptr && node->Anc->Child == node; }
  bool HasSibling(const TNode* node) const { return node->Sib != nullptr; }
  bool IsBinary() const { return LeafCount == InternalCount + 1; }
  // Binary, or unrooted (tfRooted clear) with a root of three children and every other internal
  // node of two: an unrooted binary tree written with a three-way root. Like IsBinary it counts
  // nodes, so it assumes no node of one child.
  bool IsFullyResolved() const {
    return IsBinary() ||
           (!HasAll(tfRooted) && Root != nullptr && Root->Degree == 3 && LeafCount == InternalCount + 2);
  }
  TNode* LeftSibling(const TNode* node) const;
  TNode* FirstLeaf() const;
  TNode* NthNode(int k) const;
  TNode* LastLeaf() const { return NthNode(LeafCount); }
  TNode* LeafByLabel(int label) const;
  bool IsAncestorOf(const TNode* q, const TNode* p) const;
  bool InFirstChildSubtree(const TNode* node, const TNode* p) const;
  TNode* FindLca(const TLeafSet& set) const;
  // The node carrying exactly `set` (or its complement, at the root); false when there is none.
  bool FindCluster(const TLeafSet& set, TNode*& node) const;
  TNode* CommonAncestor(TNode* a, TNode* b) const;
  // The first internal node in in-order with Weight >= LeafCount div 2; `exactHalf` is set when
  // its Weight is exactly half of an even LeafCount.
  TNode* FindHeavyNode(bool& exactHalf) const;

  // --- edits ---
  void InsertCluster(const TLeafSet& set);
  void DeleteLeaf(int i);
  // DeleteLeaf of each member, with the leaves renumbered and the clusters recomputed once.
  void DeleteLeaves(const TLeafSet& leaves);
  void PruneTo(const TLeafSet& set);
  void Resolve();
  bool Rotate(TNode* node);
  void AssignLabels(std::span<const uint8_t> perm);  // perm[i-1] for leaf i
  void AssignLabelsFromSet(const TLeafSet& set);

  // --- post-order over the tree's own stack (Cursor is the node visited) ---
  void StartPostorder();
  bool HasMore() const { return !Stack.IsEmpty(); }
  void NextPostorder();

  // --- writers: no line end and no semicolon ---
  void WriteNewick(TTextSink& sink, const TLabelTable& labels) const;
  void WriteNumbered(TTextSink& sink) const;
  void WriteHennig(TTextSink& sink);
  void WritePhylip(TTextSink& sink, const TLabelTable& labels) const;
  void WriteParentVector(TTextSink& sink);

  // --- rooting and ordering ---
  void Reroot(TNode* node);
  // As Reroot, and also when `node` hangs from a root of three or more children: `node` becomes
  // the first child and the others go under one new node. The root then always has two children,
  // so that a tree's rooting on one branch does not depend on where it was written with its root.
  void RerootBinary(TNode* node);
  void MakeRootBinary();
  void Unroot();
  // Order modes: 0 none, 1 heaviest first, 2 lightest first, 4 input order, 5 left light rooted.
  void Order(int mode);
  void OrderSubtree(int mode, TNode* node);
  int32_t ShapeNumber(const TNode* node) const;

 protected:
  // Steps of the text drawing that derived trees override. Each step only puts characters into
  // `row`; the drawing's walk writes and clears the rows. Columns are the nodes' X.
  // X := 0 at the root, LeafCount - Weight elsewhere.
  virtual void SetColumns();
  // The row after the subtree of v, which has a next sibling: the parent's own row when v is its
  // first child, else a row that only continues the parent's vertical line.
  virtual void WriteInternalRow(TTextRow& row, const TNode* v) const;
  virtual void WriteLeafRow(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const;
  // The vertical lines of v's ancestors that pass v's row.
  virtual void WriteBranch(TTextRow& row, const TNode* v) const;
  // The horizontal line of the branch into v, and its corner at the parent's column.
  virtual char32_t BranchLine(const TNode* v) const;
  virtual char32_t BranchCorner(const TNode* v) const;
  // The mark of internal node v on its own row: ┤, or │ at the root of an unrooted tree; with
  // tfTextMode, v's Label in decimal, followed by "&" when v has nfAdded.
  virtual void WriteLeafMark(TTextRow& row, const TNode* v, int column) const;
  // Appends the display text of the leaf's label (underscores as blanks).
  virtual void WriteLeafLabel(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const;
  // The rows of the standard layout without the header lines, for derived trees that head their
  // drawing otherwise.
  void WriteTextRows(TTextSink& sink, const TLabelTable& labels);

 private:
  // v and its later siblings with their subtrees, in the standard and the compressed layout.
  void VisitText(TTextRow& row, TTextSink& sink, const TLabelTable& labels, const TNode* v) const;
  void VisitCompressed(TTextRow& row, TTextSink& sink, const TLabelTable& labels, const TNode* v) const;

  // DeleteLeaf without the renumbering and cluster update; false when there is no leaf i.
  bool UnlinkLeaf(int i);
  // Empties the structure fields once the nodes have been handed back.
  void ForgetNodes();

  TNodePool pool_;
};
