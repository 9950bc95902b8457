#include "core/text_drawing.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/labels.h"
#include "core/tree.h"
#include "output/text_sink.h"
#include "output/utf8.h"

namespace {

void WriteHeader(TTextSink& sink, const TTree& tree) {
  WriteLn(sink);
  WriteLn(sink, tree.HasAll(tfRooted) ? "TREE " : "UTREE ", tree.Name, " = ");
  WriteLn(sink);
}

}  // namespace

void TTextRow::Put(int column, char32_t c) {
  if (column < 0) return;
  const auto k = static_cast<std::size_t>(column);
  if (chars_.size() <= k) chars_.resize(k + 1, U' ');
  chars_[k] = c;
}

void TTextRow::Fill(int from, int to, char32_t c) {
  if (from > to || to < 0) return;
  from = std::max(from, 0);
  const auto end = static_cast<std::size_t>(to) + 1;
  if (chars_.size() < end) chars_.resize(end, U' ');
  std::fill(chars_.begin() + from, chars_.begin() + static_cast<std::ptrdiff_t>(end), c);
}

int TTextRow::PutNumber(int column, long value) {
  for (char digit : std::to_string(value)) Put(column++, static_cast<char32_t>(digit));
  return column;
}

void TTextRow::Append(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) chars_.push_back(NextCodePoint(text, i));
}

char32_t TTextRow::At(int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= chars_.size()) return U' ';
  return chars_[static_cast<std::size_t>(column)];
}

std::string TTextRow::Text() const {
  std::string out;
  out.reserve(chars_.size() * 3);
  for (char32_t c : chars_) AppendUtf8(out, c);
  return out;
}

void TTextRow::WriteTo(TTextSink& sink) {
  WriteLn(sink, Text());
  Clear();
}

char32_t CornerChar(const TNode* v) {
  if (v->Anc != nullptr && v->Anc->Child == v) return kBoxTopCorner;
  return v->Sib != nullptr ? kBoxJunctionRight : kBoxBottomCorner;
}

void TTree::WriteText(TTextSink& sink, const TLabelTable& labels) {
  WriteHeader(sink, *this);
  WriteTextRows(sink, labels);
  WriteLn(sink);
}

void TTree::WriteTextRows(TTextSink& sink, const TLabelTable& labels) {
  ComputeWeights();
  ComputeClusters();
  SetColumns();
  TTextRow row;
  VisitText(row, sink, labels, Root);
}

void TTree::WriteCompressed(TTextSink& sink, const TLabelTable& labels) {
  WriteHeader(sink, *this);
  SetColumns();
  TTextRow row;
  if (Root != nullptr && Root->IsLeaf()) {
    // A tree reduced to one leaf has nothing below its root to visit; it still shows its leaf.
    row.Put(0, kBoxHorizontal);
    WriteLeafLabel(row, Root, labels);
    row.WriteTo(sink);
  } else if (Root != nullptr) {
    VisitCompressed(row, sink, labels, Root->Child);
  }
  WriteLn(sink);
}

void TTree::SetColumns() {
  if (Root == nullptr) return;
  for (TNode* v : Preorder(Root)) v->X = static_cast<int16_t>(LeafCount - v->Weight);
  Root->X = 0;
}

// Siblings are walked in a loop, so the recursion is only as deep as the tree.
void TTree::VisitText(TTextRow& row, TTextSink& sink, const TLabelTable& labels, const TNode* v) const {
  for (; v != nullptr; v = v->Sib) {
    VisitText(row, sink, labels, v->Child);
    if (v->IsLeaf()) {
      WriteLeafRow(row, v, labels);
      row.WriteTo(sink);
    }
    if (v->Sib != nullptr) {
      WriteInternalRow(row, v);
      row.WriteTo(sink);
    }
  }
}

void TTree::WriteLeafRow(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const {
  const TNode* p = leaf->Anc;
  if (p == nullptr) {
    // A root leaf (a tree pruned to one leaf) hangs from nothing: a stub and its label.
    row.Fill(0, leaf->X, BranchLine(leaf));
  } else {
    row.Fill(p->X + 1, leaf->X, BranchLine(leaf));
    row.Put(p->X, BranchCorner(leaf));
    WriteBranch(row, leaf);
  }
  WriteLeafLabel(row, leaf, labels);
}

void TTree::WriteInternalRow(TTextRow& row, const TNode* v) const {
  const TNode* p = v->Anc;
  if (p == nullptr) return;
  if (p->Child == v) {
    WriteLeafMark(row, p, p->X);
    const TNode* g = p->Anc;
    if (g != nullptr) {
      row.Fill(g->X + 1, p->X - 1, BranchLine(p));
      row.Put(g->X, BranchCorner(p));
      WriteBranch(row, p);
    }
  } else {
    row.Put(p->X, kBoxVertical);
    WriteBranch(row, v->Sib);
  }
}

char32_t TTree::BranchLine(const TNode*) const { return kBoxHorizontal; }

char32_t TTree::BranchCorner(const TNode* v) const { return CornerChar(v); }

// The vertical line of a's parent runs from the row of its first child down to the row of its
// last child. A row inside a's subtree lies below a's own row when it belongs to a later child of
// a, above it when it belongs to a's first child; the line passes it below a's row when more
// siblings of a follow, above it when a is not the first of them.
void TTree::WriteBranch(TTextRow& row, const TNode* v) const {
  const TNode* w = v;
  for (const TNode* a = v->Anc; a != nullptr && a->Anc != nullptr; a = a->Anc) {
    const bool wFirst = a->Child == w;
    const bool aFirst = a->Anc->Child == a;
    if ((a->Sib != nullptr && !wFirst) || (!aFirst && wFirst)) row.Put(a->Anc->X, kBoxVertical);
    w = a;
  }
}

void TTree::WriteLeafMark(TTextRow& row, const TNode* v, int column) const {
  if (HasAll(tfTextMode)) {
    const int end = row.PutNumber(column, v->Label);
    if (v->HasAll(nfAdded)) row.Put(end, U'&');
    return;
  }
  const bool unrootedRoot = v->Anc == nullptr && !HasAll(tfRooted);
  row.Put(column, unrootedRoot ? kBoxVertical : kBoxJunctionLeft);
}

void TTree::WriteLeafLabel(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const {
  row.Append(labels.DisplayText(leaf->Label));
}

// Rows are cleared only after a leaf, so the first leaf of a subtree carries the junctions of the
// subtree's ancestors on its row.
void TTree::VisitCompressed(TTextRow& row, TTextSink& sink, const TLabelTable& labels, const TNode* v) const {
  for (; v != nullptr; v = v->Sib) {
    const TNode* p = v->Anc;
    row.Fill(p->X + 1, v->X, kBoxHorizontal);
    if (p->Child == v) {
      row.Put(p->X, p->Anc == nullptr ? kBoxTopCorner : kBoxJunctionDown);
    } else {
      row.Put(p->X, v->Sib != nullptr ? kBoxJunctionRight : kBoxBottomCorner);
      for (const TNode* a = p; a->Anc != nullptr; a = a->Anc) {
        if (a->Sib != nullptr) row.Put(a->Anc->X, kBoxVertical);
      }
    }
    if (v->IsLeaf()) {
      WriteLeafLabel(row, v, labels);
      row.WriteTo(sink);
    }
    VisitCompressed(row, sink, labels, v->Child);
  }
}
