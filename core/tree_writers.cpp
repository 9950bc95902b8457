// The plain-text tree descriptions the tree writes itself. Each builds its text and hands it to the
// sink as one write statement.
#include <string>
#include <string_view>

#include "core/labels.h"
#include "core/tree.h"
#include "output/text_sink.h"

namespace {

// Pre-order over the subtree below `top`: an internal node opens "(", a leaf writes its text;
// after a node, `separator` when it has a next sibling, otherwise ")" closing its parent unless
// the node is `top`. A childless internal node (only in a damaged tree) is closed at once so the
// parentheses always balance.
template <typename LeafText>
void AppendSubtree(std::string& out, const TNode* top, std::string_view separator, LeafText leafText) {
  const TNode* v = top;
  while (true) {
    if (v->IsLeaf()) {
      leafText(out, v);
    } else {
      out += '(';
      if (v->Child != nullptr) {
        v = v->Child;
        continue;
      }
      out += ')';
    }
    while (v != top && v->Sib == nullptr) {
      out += ')';
      v = v->Anc;
    }
    if (v == top) return;
    out += separator;
    v = v->Sib;
  }
}

constexpr std::string_view kNewick = ",";
constexpr std::string_view kHennig = "";

}  // namespace

void TTree::WriteNewick(TTextSink& sink, const TLabelTable& labels) const {
  if (Root == nullptr) return;
  std::string text;
  AppendSubtree(text, Root, kNewick, [&](std::string& out, const TNode* leaf) { out += labels.QuotedLabel(leaf->Label); });
  sink.Put(text);
}

void TTree::WriteNumbered(TTextSink& sink) const {
  if (Root == nullptr) return;
  std::string text;
  AppendSubtree(text, Root, kNewick, [](std::string& out, const TNode* leaf) { AppendInt(out, leaf->Index); });
  sink.Put(text);
}

void TTree::WriteHennig(TTextSink& sink) {
  if (Root == nullptr) return;
  Order(2);
  std::string text;
  AppendSubtree(text, Root, kHennig, [](std::string& out, const TNode* leaf) {
    AppendInt(out, leaf->Index - 1);
    out += ' ';
  });
  sink.Put(text);
}

// An unrooted tree with a root of two children is written with a basal multifurcation: one
// internal child of the root is written without its parentheses, its children standing at the
// root's level. That is the second child when the first is a leaf, the first when only it is
// internal, and the heavier one (the second on equal weights, as Unroot chooses) when both are.
void TTree::WritePhylip(TTextSink& sink, const TLabelTable& labels) const {
  if (Root == nullptr) return;
  auto quoted = [&](std::string& out, const TNode* leaf) { out += labels.QuotedLabel(leaf->Label); };
  std::string text;
  const TNode* first = Root->Child;
  const TNode* second = first != nullptr ? first->Sib : nullptr;
  const TNode* dissolved = nullptr;
  if (!HasAll(tfRooted) && second != nullptr && second->Sib == nullptr) {
    if (second->IsInternal() && second->Child != nullptr &&
        (first->IsLeaf() || second->Weight >= first->Weight)) {
      dissolved = second;
    } else if (first->IsInternal() && first->Child != nullptr) {
      dissolved = first;
    }
  }
  if (dissolved == nullptr) {
    AppendSubtree(text, Root, kNewick, quoted);
    sink.Put(text);
    return;
  }
  text += '(';
  bool separate = false;
  for (const TNode* c : Children(Root)) {
    if (c == dissolved) {
      for (const TNode* g : Children(c)) {
        if (separate) text += ',';
        AppendSubtree(text, g, kNewick, quoted);
        separate = true;
      }
    } else {
      if (separate) text += ',';
      AppendSubtree(text, c, kNewick, quoted);
      separate = true;
    }
  }
  text += ')';
  sink.Put(text);
}

void TTree::WriteParentVector(TTextSink& sink) {
  TNode* last = LastLeaf();
  if (Root == nullptr || last == nullptr) return;
  // The vector needs the root between the last leaf and the rest.
  RerootBinary(last);
  Order(1);
  int16_t id = LeafCount;
  for (TNode* v : Postorder(Root)) {
    if (v->IsInternal()) v->Id = ++id;
  }
  std::string text;
  int written = 0;
  for (int i = 1; i <= kMaxNodes && written < LeafCount - 1; ++i) {
    const TNode* leaf = Nodes[i];
    if (leaf == nullptr || !leaf->IsLeaf()) continue;
    AppendInt(text, leaf->Anc != nullptr ? leaf->Anc->Id : 0, 3);
    ++written;
  }
  AppendInt(text, 2 * LeafCount - 2, 3);
  for (const TNode* v : Postorder(Root)) {
    if (v->IsInternal() && v != Root && v != Root->Child) AppendInt(text, v->Anc->Id, 3);
  }
  text += '\n';
  sink.Put(text);
}
