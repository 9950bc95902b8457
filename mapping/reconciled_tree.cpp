/*
 * Copies a host tree, inserts a further copy of a host subtree for each associate duplication
 * whose host node is found, and writes the result as a text report. Reconcile drives the work:
 * MappingCopy makes both trees binary and numbered, the mapper relates them, and Build copies the
 * host, marks its leaves, inserts the duplications and derives the marks of the internal nodes.
 * Host node numbers tie the steps together: copies keep them in Symbol, and the mapper's ImageOf
 * is matched against them. A failed allocation travels up as nullptr or false until Failed empties
 * the tree.
 */
#include "mapping/reconciled_tree.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/labels.h"
#include "core/text_drawing.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr int kMapColumn = 16;

// Leaves go by Index and internal nodes by Label. This is the number the mapper is asked about, so
// a leaf's Label, which selects its name, cannot stand in for it.
int NodeNumber(const TNode* v) { return v->IsLeaf() ? v->Index : v->Label; }

bool IsUnknown(const TNode* v) { return v->HasAll(nfPresent | nfAbsent); }
// Unknown nodes carry nfPresent too, so nfAbsent has to be ruled out as well.
bool IsPresentOnly(const TNode* v) { return v->HasAll(nfPresent) && !v->HasAll(nfAbsent); }

// The lowest-numbered associate leaf below `top` (of the pruned associate tree) living in host x.
int AssociateFor(int top, int x, const TTreeMapper& mapper) {
  if (top == 0) return 0;
  if (mapper.IsAssociateLeaf(top)) return mapper.HostsOf(top).Contains(x) ? top : 0;
  const int a = AssociateFor(mapper.FirstChildOf(top), x, mapper);
  const int b = AssociateFor(mapper.SecondChildOf(top), x, mapper);
  // With at most one side nonzero the sum is that side: 0 and 7 give 7, and 0 and 0 give 0,
  // meaning no associate. With 7 and 4 the minimum gives 4.
  if (a == 0 || b == 0) return a + b;
  return std::min(a, b);
}

// After a duplication the same host number occurs in both copies, so `top` decides which of them
// is found. Duplication nodes are skipped because they are given no host number.
TNode* FindHostNode(TNode* top, int number) {
  for (TNode* v : Preorder(top)) {
    if (!v->HasAll(nfDuplication) && v->Symbol == number) return v;
  }
  return nullptr;
}

}  // namespace

TNode* TReconciledTree::NewNode() {
  // The limit applies to nodes in use, not to nodes ever made, so disposing of one makes room
  // again.
  if (live_ >= kNodeLimit) {
    Error = kErrNoMemory;
    return nullptr;
  }
  TNode* p = nullptr;
  if (!free_.empty()) {
    p = free_.back();
    free_.pop_back();
    *p = TNode();
  } else {
    // A deque keeps its elements in place when it grows at the end, so the node pointers held by
    // the tree and by free_ stay valid.
    p = &store_.emplace_back();
  }
  p->Kind = TNodeKind::Reconciled;
  ++live_;
  return p;
}

void TReconciledTree::DisposeNode(TNode* p) {
  if (p == nullptr) return;
  free_.push_back(p);
  --live_;
}

void TReconciledTree::Clear() {
  Init();
  // free_ points into store_, so both are emptied together; a pointer left behind would make
  // NewNode hand out a destroyed node.
  store_.clear();
  free_.clear();
  live_ = 0;
}

// Copies depth first and chains the children in their old order. The caller links the top copy's
// Anc and Sib and recomputes the weights, which are not copied. On failure the nodes made so far
// stay allocated until Failed clears the whole store.
TNode* TReconciledTree::CopySubtree(const TNode* node, bool fromHost) {
  TNode* copy = NewNode();
  if (copy == nullptr) return nullptr;
  if (fromHost) {
    // The host's own numbering is what the map names, so it is kept as the nodes' symbols.
    if (node->IsLeaf()) copy->MakeLeaf();
    copy->Symbol = static_cast<int16_t>(NodeNumber(node));
  } else {
    copy->Flags = node->Flags;
    copy->Symbol = node->Symbol;
    copy->Reserved = node->Reserved;
  }
  copy->Label = node->Label;
  copy->Index = node->Index;
  TNode* last = nullptr;
  for (const TNode* c : Children(node)) {
    TNode* k = CopySubtree(c, fromHost);
    if (k == nullptr) return nullptr;
    k->Anc = copy;
    if (last == nullptr) {
      copy->Child = k;
    } else {
      last->Sib = k;
    }
    last = k;
  }
  return copy;
}

void TReconciledTree::MarkLeaves(TNode* top, int associate, const TTreeMapper& mapper) {
  const TLeafSet hosts = mapper.HostsOf(associate);
  for (TNode* v : Preorder(top)) {
    if (!v->IsLeaf()) continue;
    // A copied subtree inherits the marks of its original, so they are cleared first. If one child
    // of a duplication lives in hosts 1 and 2 and the other in 2 and 3, the first side ends with 1
    // and 2 present and 3 absent, the second with 2 and 3 present and 1 absent.
    v->SetFlags(nfPresent | nfAbsent | nfMarked, false);
    v->Reserved = 0;
    if (hosts.Contains(v->Label)) {
      v->SetFlags(nfPresent | nfMarked, true);
      v->Reserved = static_cast<uint32_t>(mapper.AssociateLabel(AssociateFor(associate, v->Label, mapper)));
    } else {
      // Hosts without any associate show as unknown whatever the counts made of them.
      v->SetFlags(nfAbsent, true);
      if (mapper.EmptyHosts().Contains(v->Label)) v->SetFlags(nfPresent, true);
    }
  }
}

// Walks the associate tree from the top down. After a duplication the first associate child
// continues inside the new copy and the second inside the original, so that deeper duplications
// land on the side they belong to.
bool TReconciledTree::InsertDuplications(int associate, TNode* context, const TTreeMapper& mapper) {
  if (associate == 0 || mapper.IsAssociateLeaf(associate)) return true;
  const int l = mapper.FirstChildOf(associate);
  const int r = mapper.SecondChildOf(associate);
  TNode* node = mapper.IsDuplication(associate)
                    ? FindHostNode(context != nullptr ? context : Root, mapper.ImageOf(associate))
                    : nullptr;
  // A duplication whose host node is not found under the context also comes here: nothing is
  // inserted, and both children go on with the same context.
  if (node == nullptr) {
    return InsertDuplications(l, context, mapper) && InsertDuplications(r, context, mapper);
  }
  TNode* dup = NewNode();
  TNode* copy = dup == nullptr ? nullptr : CopySubtree(node, false);
  if (copy == nullptr) return false;
  dup->SetFlags(nfDuplication, true);
  dup->SetFlags(nfOverlap, mapper.HasOverlap(associate));
  // The node's own links are rewritten last, because its parent, its next sibling and its left
  // sibling are all read from its old place.
  TNode* parent = node->Anc;
  dup->Anc = parent;
  dup->Sib = node->Sib;
  if (parent == nullptr) {
    Root = dup;
  } else if (parent->Child == node) {
    parent->Child = dup;
  } else {
    LeftSibling(node)->Sib = dup;
  }
  dup->Child = copy;
  copy->Anc = dup;
  copy->Sib = node;
  node->Anc = dup;
  // The old sibling now follows dup; left here as well, it would become a third child of dup.
  node->Sib = nullptr;
  // Copying a subtree of 3 leaves in a host tree of 4 gives a root weight of 7. The tree stays
  // binary, as dup has exactly two children, so it has 6 internal nodes.
  ComputeWeights();
  LeafCount = Root->Weight;
  InternalCount = static_cast<int16_t>(LeafCount - 1);
  MarkLeaves(copy, l, mapper);
  MarkLeaves(node, r, mapper);
  return InsertDuplications(l, copy, mapper) && InsertDuplications(r, node, mapper);
}

// Postorder settles both children before their parent, whose marks are derived from theirs.
void TReconciledTree::SetPresence() {
  for (TNode* v : Postorder(Root)) {
    if (v->IsInternal()) {
      const TNode* c1 = v->Child;
      const TNode* c2 = c1 == nullptr ? nullptr : c1->Sib;
      const bool p1 = c1 != nullptr && c1->HasAll(nfPresent);
      const bool p2 = c2 != nullptr && c2->HasAll(nfPresent);
      const bool absent = c1 != nullptr && c2 != nullptr && c1->HasAll(nfAbsent) && c2->HasAll(nfAbsent);
      v->SetFlags(nfAbsent, absent);
      // Present beside absent or unknown gives present. Two unknown children set both marks, so
      // the parent is unknown. Unknown beside absent gives absent, because both children carry
      // nfAbsent.
      v->SetFlags(nfPresent, (p1 && p2) || (p1 != p2 && !absent));
    }
    // Unknown nodes become marked too, including leaves that MarkLeaves left unmarked.
    v->SetFlags(nfMarked, v->HasAll(nfPresent));
  }
}

bool TReconciledTree::Build(const TTree& host, const TTreeMapper& mapper, const TLabelTable& hostLabels,
                            const TLabelTable& associateLabels) {
  Clear();
  // Just the addresses of the label tables are kept, so both tables must outlive the tree or its
  // next Build.
  LabelTable = &hostLabels;
  associate_labels_ = &associateLabels;
  host_label_width_ = 0;
  if (host.Root == nullptr) return true;
  for (const TNode* v : Preorder(host.Root)) {
    if (v->IsLeaf())
      host_label_width_ = std::max(host_label_width_, CharCount(hostLabels.DisplayText(v->Label)));
  }
  // The widest host label plus five blanks: if it has 12 characters, associate labels start 17
  // columns after the start of the host label.
  host_label_width_ += 5;
  Root = CopySubtree(host.Root, true);
  if (Root == nullptr) return Failed();
  ComputeWeights();
  LeafCount = Root->Weight;
  InternalCount = static_cast<int16_t>(LeafCount - 1);
  const int top = mapper.EffectiveRoot();
  // The first marks use all hosts below the effective root; they stand wherever no duplication
  // replaces them.
  MarkLeaves(Root, top, mapper);
  if (!InsertDuplications(top, nullptr, mapper)) return Failed();
  SetPresence();
  return true;
}

bool TReconciledTree::Failed() {
  Clear();
  // Set after Clear, so that the error outlasts whatever Init resets.
  Error = kErrNoMemory;
  SetErrorCode(kErrNoMemory);
  return false;
}

char32_t TReconciledTree::BranchLine(const TNode* v) const {
  // Tested first, since an unknown node also has nfPresent and would otherwise be drawn double.
  if (IsUnknown(v)) return kBoxDot;
  return v->HasAll(nfPresent) ? kBoxDoubleHorizontal : kBoxHorizontal;
}

char32_t TReconciledTree::BranchCorner(const TNode* v) const {
  if (IsUnknown(v)) return kBoxDot;
  const bool first = IsFirstChild(v);
  if (v->HasAll(nfPresent)) return first ? kBoxDoubleTopCorner : kBoxDoubleBottomCorner;
  return first ? kBoxTopCorner : kBoxBottomCorner;
}

void TReconciledTree::WriteLeafMark(TTextRow& row, const TNode* v, int column) const {
  // Duplication nodes have no host number to print, so a block takes its place.
  if (v->HasAll(nfDuplication)) {
    row.Put(column, v->HasAll(nfOverlap) ? kBoxMediumShade : kBoxFullBlock);
  } else {
    row.PutNumber(column, v->Symbol);
  }
}

void TReconciledTree::WriteLeafLabel(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const {
  row.Append(PadRight(labels.DisplayText(leaf->Label), host_label_width_));
  // The associate's name comes from its own table, while `labels` names the host.
  if (IsPresentOnly(leaf) && leaf->Reserved != 0 && associate_labels_ != nullptr) {
    row.Append(associate_labels_->DisplayText(static_cast<int>(leaf->Reserved)));
  }
}

void TReconciledTree::WriteText(TTextSink& sink, const TLabelTable& labels) {
  WriteLn(sink, "Reconciled tree");
  WriteLn(sink);
  // 181 leaves are still drawn; 182 give this message instead.
  if (LeafCount >= kMaxDrawnLeaves) {
    WriteLn(sink, "***Tree is too large to print***");
    return;
  }
  if (Root == nullptr) return;
  WriteLn(sink, "Symbols");
  TTextRow row;
  const std::pair<char32_t, std::string_view> legend[] = {{kBoxDoubleHorizontal, " present"},
                                                          {kBoxHorizontal, " absent"},
                                                          {kBoxDot, " unknown"},
                                                          {kBoxFullBlock, " duplication"},
                                                          {kBoxMediumShade, " duplication (overlap)"}};
  for (const auto& [symbol, word] : legend) {
    row.Put(1, symbol);
    row.Append(word);
    row.WriteTo(sink);
  }
  WriteLn(sink);
  WriteLn(sink, "Leaf labels");
  WriteLn(sink, "  First label  : host");
  WriteLn(sink, "  Second label : associate (if any)");
  WriteLn(sink);
  WriteTextRows(sink, labels);
  WriteLn(sink);
}

std::string FixedWidth(std::string_view text, int width) {
  std::size_t end = 0;
  int chars = 0;
  // Each step takes a lead byte and its continuation bytes as one character: "naïve" cut to width
  // 3 keeps "naï", which is 4 bytes.
  while (end < text.size() && chars < width) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  return PadRight(text.substr(0, end), width);
}

void WriteMapOptionLines(TTextSink& sink, const TMapOptions& options) {
  WriteLn(sink, options.AbsenceIsMissing ? "   Absence is treated as missing data"
                                         : "   Absence is treated as primitively absent");
  WriteLn(sink,
          options.MapWidespread ? "   Widespread associates mapped" : "   Widespread associates not mapped");
}

bool MappingCopy(const TProfile& profile, int i, TTree& tree) {
  if (!profile.GetTree(i, tree, true)) {
    // Not memory: a tree the profile could not decode for no known reason.
    if (!HasError()) SetErrorCode(kErrUndocumented);
    return false;
  }
  if (!tree.IsBinary()) tree.Resolve();
  // A tree that is still not binary after Resolve is reported as out of memory.
  if (tree.Error != 0 || !tree.IsBinary()) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  // Numbering comes last, so that nodes inserted by Resolve get numbers as well.
  tree.NumberInternalNodes();
  return true;
}

TLeafSet HostLeavesOf(const TTree& host) {
  TLeafSet leaves;
  for (const TNode* v : Postorder(host.Root)) {
    if (v->IsLeaf()) leaves.Include(v->Label);
  }
  return leaves;
}

namespace {

void WriteTreeSection(TTextSink& sink, std::string_view title, TTree& tree, const TLabelTable& labels) {
  WriteLn(sink, title);
  if (tree.HasAll(tfResolved)) {
    WriteLn(sink);
    WriteLn(sink, "(Nonbinary tree: nodes marked \"&\" inserted to resolve polytomies.)");
  }
  // The flag stays set on the tree, which is why it is not const; Reconcile passes its local
  // working copies.
  tree.SetFlags(tfTextMode, true);
  tree.WriteText(sink, labels);
}

void WriteMap(TTextSink& sink, const TTree& associate, const TTree& host, const TTreeMapper& mapper,
              const TLabelTable& associateLabels, const TLabelTable& hostLabels) {
  WriteLn(sink);
  WriteLn(sink, "Map between associate and host tree");
  WriteLn(sink);
  WriteLn(sink, "   Associate\t\t\tHost\t\t\tDuplication?");
  WriteLn(sink);
  for (const TNode* v : Preorder(associate.Root)) {
    const int n = NodeNumber(v);
    std::string line = "   ";
    if (v->IsLeaf()) {
      line += FixedWidth(associateLabels.DisplayText(v->Label), kMapColumn);
    } else {
      // With tab stops every eight columns, the two tabs bring a short number to column 16, and
      // the next tab puts the arrow at 24, just as after a label padded from column 3 to 19.
      line += IntText(n, 2) + "\t\t";
    }
    line += "\t->\t";
    const int image = mapper.ImageOf(n);
    // An image outside the node table, such as 0, is printed as "-" instead of being used as an
    // index.
    const TNode* target =
        image >= 1 && image < kNodeTableSize ? host.Nodes[static_cast<std::size_t>(image)] : nullptr;
    if (target == nullptr) {
      line += "-\t\t";
    } else if (target->IsLeaf()) {
      line += FixedWidth(hostLabels.DisplayText(target->Label), kMapColumn);
    } else {
      line += IntText(image, 2) + "\t\t";
    }
    if (v->IsLeaf()) {
      line += "\t-";
    } else {
      line += mapper.IsDuplication(n) ? "\tYES" : "\tNO";
      if (mapper.HasOverlap(n)) line += " (OVERLAP)";
    }
    WriteLn(sink, line);
  }
  WriteLn(sink);
}

}  // namespace

void WriteReconcileHeading(TTextSink& sink, const TProfile& block, const TProfile& hostProfile,
                           const TMapOptions& options) {
  WriteLn(sink);
  WriteLn(sink, "Reconciling tree ", IntText(block.CurrentTree), " from block ", block.Title, " with tree ",
          IntText(hostProfile.CurrentTree), " from the TREES block");
  WriteLn(sink);
  WriteMapOptionLines(sink, options);
  WriteLn(sink);
}

bool Reconcile(TTextSink& sink, const TProfile& block, const TProfile& hostProfile, TReconciledTree& tree,
               const TMapOptions& options) {
  if (HostCount(block, hostProfile) < 3) return true;
  WriteReconcileHeading(sink, block, hostProfile, options);
  // MappingCopy asks HasError whether GetTree gave a reason, so an error left from earlier work
  // would hide kErrUndocumented.
  ResetErrorInfo();
  TTree associate, host;
  if (!MappingCopy(block, block.CurrentTree, associate) ||
      !MappingCopy(hostProfile, hostProfile.CurrentTree, host))
    return false;
  WriteTreeSection(sink, "\"Associate\" tree", associate, block.Labels);
  WriteTreeSection(sink, "\"Host\" tree", host, hostProfile.Labels);

  auto mapper = std::make_unique<TTreeMapper>();
  mapper->SetAssociate(associate, block, HostLeavesOf(host), options);
  // HostCount knows nothing of the options, so the hosts are counted again once SetAssociate has
  // applied them.
  if (mapper->UsableHosts() <= 2) {
    SetErrorCode(kErrTooFewHosts);
    return false;
  }
  TReconcileStats stats;
  // WriteMap and Build read the result of this mapping, and Build needs the same numbered host
  // tree.
  mapper->Map(host, stats);
  WriteLn(sink);
  WriteLn(sink, "Reconciled tree statistics");
  WriteLn(sink, "   Duplications = ", IntText(stats.Duplications));
  WriteLn(sink, "   Total leaves = ", IntText(stats.TotalLeaves));
  WriteLn(sink, "   Leaves added = ", IntText(stats.LeavesAdded));
  WriteLn(sink, "   Losses = ", IntText(stats.Losses));
  WriteLn(sink);
  WriteMap(sink, associate, host, *mapper, block.Labels, hostProfile.Labels);
  if (!tree.Build(host, *mapper, hostProfile.Labels, block.Labels)) return false;
  tree.WriteText(sink, hostProfile.Labels);
  return true;
}
