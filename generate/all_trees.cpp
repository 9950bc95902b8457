/*
 * Fills a profile with the binary trees on n leaves, either labelled or as bare shapes. After
 * checking the settings, the command takes one of two paths: a recursion that inserts and removes
 * leaves in a single work tree, or a loop over shape ordinals that rebuilds such a tree for each
 * one. Both store finished trees in the profile's list, report progress and look for a cancel
 * after each stored tree. An error ends the run before the profile's counts, flags and notes are
 * set, but the trees already stored stay.
 */
#include "generate/all_trees.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/labels.h"
#include "core/tree_storage.h"
#include "generate/shapes.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

using shape_counts::TShapeCount;

// Multiplies the odd numbers from 3 to `last`: five leaves give 3 · 5 · 7 = 105 rooted or 3 · 5 =
// 15 unrooted trees. Testing the limit after each factor stops the product long before it could
// overflow.
int LabelledTreeCount(int n, bool rooted) {
  const int last = rooted ? 2 * n - 3 : 2 * n - 5;
  long long count = 1;
  for (int k = 3; k <= last; k += 2) {
    count *= k;
    if (count >= TTreeList::kMaxTrees) return TTreeList::kMaxTrees;
  }
  return static_cast<int>(count);
}

TTreeEnumerator::TTreeEnumerator(int n, bool rooted, const TLabelTable& labels, TTreeList& sink)
    : labels_(&labels), target_(n), rooted_(rooted), sink_(&sink) {}

bool TTreeEnumerator::Accept(const TTree&) { return true; }

void TTreeEnumerator::Emit(TTree& tree) {
  ++Emitted;
  bool added = false;
  try {
    added = sink_->Add(tree);
  } catch (const std::bad_alloc&) {
    Error = kErrNoMemory;
    return;
  }
  if (!added) {
    Error = sink_->Error() != kErrNone ? sink_->Error() : int16_t{kErrNoMemory};
    return;
  }
  ProgressMeterDone(Emitted);
  ProgressNumber(piTreeNumber, Emitted);
  if (CheckCancel()) Error = kErrUserInterrupt;
}

// Must be asked again after each insertion, because a leaf placed above the starting node puts a
// new node there.
TNode* TTreeEnumerator::Start() {
  TNode* root = work_.Tree().Root;
  return rooted_ ? root : root->Child->Sib;
}

void TTreeEnumerator::Run() {
  if (!work_.Init(target_)) {
    Error = kErrNoMemory;
    return;
  }
  work_.Tree().LabelTable = labels_;
  work_.StartPair(rooted_);
  if (rooted_) {
    Place(Start(), 3);
  } else {
    // Makes the one unrooted tree on three leaves, so the enumeration proper begins with leaf 4.
    work_.Insert(3, work_.Node(2));
    Place(Start(), 4);
  }
}

// Siblings are taken in a loop rather than by recursion, which keeps the depth to the leaves
// placed plus the depth of the tree.
void TTreeEnumerator::Place(TNode* first, int leaf) {
  TTree& tree = work_.Tree();
  for (TNode* target = first; target != nullptr && Error == kErrNone; target = target->Sib) {
    work_.Insert(leaf, target);
    if (Accept(tree)) {
      if (tree.LeafCount < target_) {
        Place(Start(), tree.LeafCount + 1);
      } else {
        Emit(tree);
      }
    }
    // Gives `target` its old parent and sibling back; the descent below and the loop's step to the
    // next sibling both need them. It also runs after an error, so the work tree is restored on
    // the way out.
    work_.Remove(leaf);
    Place(target->Child, leaf);
  }
}

namespace {

// Model 2, the dendrogram model of the random generator, is refused here.
int16_t AllSettingsError(const TGeneration& settings, bool rooted) {
  if (settings.Model != 1 && settings.Model != 3) return kErrNoModel;
  return LeafTotalError(settings, rooted);
}

// Every shape once, leaf j labelled j.
int16_t GenerateShapes(TProfile& profile, int n, bool rooted, TShapeCount shapes) {
  TGeneratedTree work;
  if (!work.Init(n)) return kErrNoMemory;
  work.Tree().LabelTable = &profile.Labels;
  TShapeParents shape;
  for (TShapeCount r = 1; r <= shapes; ++r) {
    if (rooted) {
      WriteRootedShape(n, r, shape);
    } else {
      WriteUnrootedShape(n, r, shape);
    }
    work.Build(shape, rooted);
    if (const int16_t code = StoreTree(profile, work); code != kErrNone) return code;
    ProgressMeterDone(static_cast<int>(r));
    ProgressNumber(piTreeNumber, static_cast<int>(r));
    if (CheckCancel()) return kErrUserInterrupt;
  }
  return kErrNone;
}

}  // namespace

void GenerateAllTrees(TProfile& profile, TGeneration& settings, TTextSink& out) {
  const bool rooted = settings.Rooting == 1;
  if (const int16_t code = AllSettingsError(settings, rooted); code != kErrNone) {
    SetErrorCode(code);
    return;
  }
  const int n = settings.LeafTotal;
  const bool labelled = settings.Model == 1;
  WriteLn(out, "All trees");
  WriteLn(out, "   Model = ", labelled ? "Labeled (uniform labeled trees)" : "Unlabeled (uniform unlabeled trees)");
  WriteLn(out, "   Number of leaves = ", IntText(n));
  WriteRooting(out, rooted);
  if (profile.Labels.LabelCount == 0) {
    profile.Labels.DefaultLabels(n);
    profile.Labels.SetHasLabels();
  }

  int16_t code = kErrNone;
  if (labelled) {
    settings.TreeTotal = static_cast<int16_t>(LabelledTreeCount(n, rooted));
    ProgressMeterTotal(settings.TreeTotal);
    TTreeEnumerator enumerator(n, rooted, profile.Labels, profile.Trees);
    enumerator.Run();
    code = enumerator.Error;
  } else {
    const TShapeCount shapes = rooted ? shape_counts::ShapeCount(n) : shape_counts::U(n);
    // The count is limited before it is narrowed, as a 128-bit number may not fit. Beyond the
    // limit the list fills up and ends the run with its own error.
    settings.TreeTotal = static_cast<int16_t>(std::min(shapes, static_cast<TShapeCount>(TTreeList::kMaxTrees)));
    ProgressMeterTotal(settings.TreeTotal);
    code = GenerateShapes(profile, n, rooted, shapes);
  }
  if (code != kErrNone) {
    SetErrorCode(code);
    return;
  }

  std::string notes = ">All trees settings:\n";
  notes += labelled ? ">  MODEL = LABELED\n" : ">  MODEL = UNLABELED\n";
  notes += rooted ? ">  Trees are rooted\n" : ">  Trees are unrooted\n";
  FinishGeneratedProfile(profile, settings, rooted, pfAllTrees, notes);
}
