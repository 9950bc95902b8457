/*
 * Draws random binary trees and appends their parent vectors to a profile. One work tree is
 * allocated per run and relinked for each tree, either by inserting leaves one at a time or by
 * building a shape chosen by its ordinal. Models 2 and 3 then shuffle the leaf labels with a
 * separate generator, seeded from the main one. The tree is encoded and stored before the next
 * build resets the links. The work tree, the storing step and the closing profile update also
 * serve the all-trees generator.
 */
#include "generate/random_trees.h"

#include <new>
#include <span>
#include <string>

#include "generate/random.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

using shape_counts::TShapeCount;

// Makes 2n − 1 nodes, which is n leaves and the n − 1 internal nodes of a rooted binary tree. On
// failure the table is emptied and n_ set to 0, so no half-made set is used.
bool TGeneratedTree::Init(int n) {
  tree_.Init();
  nodes_.fill(nullptr);
  n_ = n;
  for (int k = 1; k <= 2 * n - 1; ++k) {
    TNode* p = tree_.NewNode();
    if (p == nullptr) {
      tree_.Init();
      nodes_.fill(nullptr);
      n_ = 0;
      return false;
    }
    if (k <= n) {
      p->MakeLeaf();
      p->Weight = 1;
    }
    nodes_[static_cast<std::size_t>(k)] = p;
  }
  return true;
}

// Besides unlinking the nodes it restores labels and table places, which Relabel changed for the
// previous tree. Id k on node k is what Encode uses to index its stamps.
void TGeneratedTree::Reset(bool rooted) {
  for (int k = 1; k <= 2 * n_ - 1; ++k) {
    TNode* p = Node(k);
    p->Anc = nullptr;
    p->Child = nullptr;
    p->Sib = nullptr;
    p->Degree = 0;
    p->Id = static_cast<int16_t>(k);
    if (k <= n_) {
      p->Label = static_cast<uint8_t>(k);
      p->Index = static_cast<uint8_t>(k);
      tree_.Nodes[static_cast<std::size_t>(k)] = p;
    }
  }
  tree_.Root = nullptr;
  tree_.LeafCount = 0;
  tree_.InternalCount = 0;
  tree_.SetFlags(tfRooted, rooted);
}

void TGeneratedTree::StartPair(bool rooted) {
  Reset(rooted);
  TNode* root = Node(n_ + 1);
  TNode* first = Node(1);
  TNode* second = Node(2);
  root->Child = first;
  first->Sib = second;
  first->Anc = root;
  second->Anc = root;
  root->Degree = 2;
  tree_.Root = root;
  tree_.LeafCount = 2;
  tree_.InternalCount = 1;
}

// Leaves the links of `node` itself as they were, so the caller has to reset them. A root has no
// parent to search, so only the tree's Root changes.
void TGeneratedTree::Replace(TNode* node, TNode* replacement) {
  TNode* parent = node->Anc;
  replacement->Anc = parent;
  replacement->Sib = node->Sib;
  if (parent == nullptr) {
    tree_.Root = replacement;
  } else if (parent->Child == node) {
    parent->Child = replacement;
  } else {
    TNode* left = parent->Child;
    while (left->Sib != node) left = left->Sib;
    left->Sib = replacement;
  }
}

void TGeneratedTree::Insert(int leaf, TNode* target) {
  // With n = 5, leaf 3 uses node 7 and leaf 4 node 8. A fixed parent for each leaf means no
  // allocation while growing, and lets Remove find the node to take out.
  TNode* parent = Node(n_ + leaf - 1);
  TNode* added = Node(leaf);
  // Must come first: Replace reads the old parent and sibling of `target`, which the lines below
  // overwrite.
  Replace(target, parent);
  parent->Child = added;
  parent->Degree = 2;
  added->Anc = parent;
  added->Sib = target;
  target->Anc = parent;
  target->Sib = nullptr;
  ++tree_.LeafCount;
  ++tree_.InternalCount;
}

// Leaves have to come out in the reverse order of their insertion. If a later leaf still sat above
// this one, `added` would no longer be a child of its reserved parent and the wrong branch would
// be kept.
void TGeneratedTree::Remove(int leaf) {
  TNode* parent = Node(n_ + leaf - 1);
  TNode* added = Node(leaf);
  TNode* other = parent->Child == added ? added->Sib : parent->Child;
  other->Sib = nullptr;
  Replace(parent, other);
  parent->Anc = nullptr;
  parent->Child = nullptr;
  parent->Sib = nullptr;
  parent->Degree = 0;
  added->Anc = nullptr;
  added->Sib = nullptr;
  --tree_.LeafCount;
  --tree_.InternalCount;
}

void TGeneratedTree::Build(const TShapeParents& shape, bool rooted) {
  Reset(rooted);
  // Holds the latest child linked under each parent, so a child is appended without walking its
  // siblings. Parents 5, 5, 4, 0, 4 for nodes 1 to 5 make node 4 the root with children 3 and 5,
  // and give node 5 the children 1 and 2.
  std::array<TNode*, kNodeTableSize> lastChild{};
  const int total = shape.LeafCount + shape.InternalCount;
  for (int k = 1; k <= total; ++k) {
    TNode* node = Node(k);
    const int p = shape.Parent[static_cast<std::size_t>(k)];
    if (p == 0) {
      tree_.Root = node;
      continue;
    }
    TNode* parent = Node(p);
    node->Anc = parent;
    if (lastChild[static_cast<std::size_t>(p)] == nullptr) {
      parent->Child = node;
    } else {
      lastChild[static_cast<std::size_t>(p)]->Sib = node;
    }
    lastChild[static_cast<std::size_t>(p)] = node;
    ++parent->Degree;
  }
  tree_.LeafCount = static_cast<int16_t>(shape.LeafCount);
  tree_.InternalCount = static_cast<int16_t>(shape.InternalCount);
}

// Afterwards Node(j) still finds a leaf by its number, while the tree's Nodes table finds it by
// label. With perm 2, 3, 1 node 1 carries label 2 and stands at Nodes[2]. A repeated label would
// leave another table place stale.
void TGeneratedTree::Relabel(std::span<const uint8_t> perm) {
  for (int j = 1; j <= n_; ++j) {
    const uint8_t label = perm[static_cast<std::size_t>(j - 1)];
    TNode* leaf = Node(j);
    leaf->Label = label;
    leaf->Index = label;
    tree_.Nodes[label] = leaf;
  }
}

// Node k carries Id k (set by Reset), so the walks up from the leaves, in table order, number the
// internal nodes with a stamp array instead of the nodes' scratch Ids.
TParentVector TGeneratedTree::Encode() const {
  const int n = tree_.LeafCount;
  const int m = tree_.InternalCount;
  // Two counts, then the parent of node k at index k + 1, and a last byte that stays 0.
  TParentVector vector(static_cast<std::size_t>(n + m) + 3, 0);
  std::array<uint8_t, kNodeTableSize> number{};
  vector[0] = static_cast<uint8_t>(n);
  vector[1] = static_cast<uint8_t>(m);
  int next = n + 1;
  // Each leaf climbs until it meets a numbered node or passes the root, numbering new nodes as it
  // goes. For ((1,2),3) leaf 1 numbers its parent 4 and the root 5; leaf 2 stops at once at 4 and
  // leaf 3 at 5. The vector is 3, 2, 4, 4, 5, 5, root mark, 0. The numbers depend on the labels
  // alone, not on which work nodes were used.
  for (int j = 1; j <= n; ++j) {
    int below = j;
    const TNode* q = tree_.Nodes[static_cast<std::size_t>(j)]->Anc;
    while (q != nullptr && number[static_cast<std::size_t>(q->Id)] == 0) {
      number[static_cast<std::size_t>(q->Id)] = static_cast<uint8_t>(next);
      vector[static_cast<std::size_t>(below) + 1] = static_cast<uint8_t>(next);
      below = next++;
      q = q->Anc;
    }
    // A null `q` means the climb went past the root, so `below` is the root itself.
    vector[static_cast<std::size_t>(below) + 1] = q == nullptr ? kRootMark : number[static_cast<std::size_t>(q->Id)];
  }
  return vector;
}

// Zero is tested first so that a missing number gets its own code instead of a range error.
int16_t LeafTotalError(const TGeneration& settings, bool rooted) {
  const int n = settings.LeafTotal;
  if (n == 0) return kErrNoLeafTotal;
  if (rooted && (n < 3 || n > kMaxLeaves)) return kErrRootedLeafRange;
  if (!rooted && (n < 4 || n > kMaxLeaves)) return kErrUnrootedLeafRange;
  return kErrNone;
}

void WriteRooting(TTextSink& out, bool rooted) {
  WriteLn(out, rooted ? "   Trees are rooted" : "   Trees are unrooted");
}

// Call it only after a complete run, since the stored count is taken from the requested total.
void FinishGeneratedProfile(TProfile& profile, const TGeneration& settings, bool rooted, uint16_t generatorFlag,
                            std::string_view notes) {
  profile.StoredTreeCount = settings.TreeTotal;
  profile.LeafCount = settings.LeafTotal;
  profile.SetFlags(pfRooted, rooted);
  // Both generator flags are cleared before one is set, so a profile never carries the two
  // together.
  profile.SetFlags(pfRandomTrees | pfAllTrees, false);
  profile.SetFlags(pfFullyResolved | pfMain | generatorFlag, true);
  profile.Selection.Init(settings.LeafTotal);
  profile.Notes.assign(notes);
}

int16_t StoreTree(TProfile& profile, const TGeneratedTree& work) {
  // Encoding allocates too, so it stands inside the try with the append.
  try {
    if (profile.Trees.AddEncoded(work.Encode())) return kErrNone;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  // The list refuses only when it is full (its error) or for a vector that is no tree, which a
  // finished build never gives.
  return profile.Trees.Error() != kErrNone ? profile.Trees.Error() : int16_t{kErrNoMemory};
}

namespace {

struct TModelText {
  const char* Report;
  const char* Notes;
};

TModelText RandomModelText(int model) {
  switch (model) {
    case 1:
      return {"Equiprobable (uniform labeled trees)", ">  MODEL = EQUIPROBABLE"};
    case 2:
      return {"Markovian (labeled dendrograms)", ">  MODEL = MARKOVIAN"};
    default:
      return {"Unlabeled (uniform unlabeled trees)", ">  MODEL = UNLABELED"};
  }
}

// 24 uniform bits from one or more steps: Seed − 1 is uniform over 0 .. 2^31 − 3, and the values
// from 2^31 − 2^24 on are drawn again so that the remaining ones split evenly into 2^24 classes.
uint32_t Draw24Bits(TRandom& rng) {
  // The limit equals 127 · 2^24, so each 24-bit pattern comes from exactly 127 accepted values.
  // About one draw in 128 is repeated.
  constexpr uint32_t kLimit = (uint32_t{1} << 31) - (uint32_t{1} << 24);
  for (;;) {
    rng.Uniform();
    const auto value = static_cast<uint32_t>(rng.GetSeed() - 1);
    if (value < kLimit) return value & 0xFFFFFF;
  }
}

// A uniform ordinal in 1..k. Counts up to 2^31 − 1 take one Between draw; larger ones a uniform
// number of bit_width(k − 1) bits from 24-bit draws, drawn again while it is not below k (so that
// every ordinal is equally likely and none beyond k can come out).
TShapeCount DrawOrdinal(TRandom& rng, TShapeCount k) {
  if (k <= static_cast<TShapeCount>(kRandomModulus)) return static_cast<TShapeCount>(rng.Between(1, static_cast<int32_t>(k)));
  int bits = 0;
  for (TShapeCount rest = k - 1; rest != 0; rest >>= 1) ++bits;
  // A shift by the full 128 bits would be undefined, hence the separate case.
  const TShapeCount mask = bits >= 128 ? ~TShapeCount{0} : (TShapeCount{1} << bits) - 1;
  for (;;) {
    TShapeCount x = 0;
    // For 33 bits two draws give 48, and the mask drops the surplus. As k − 1 needs all the bits,
    // more than half of the masked values are below k and few rounds are needed.
    for (int got = 0; got < bits; got += 24) x = (x << 24) | Draw24Bits(rng);
    x &= mask;
    if (x < k) return x + 1;
  }
}

int16_t RandomSettingsError(const TGeneration& settings, bool rooted) {
  if (settings.Model < 1 || settings.Model > 3) return kErrNoModel;
  if (settings.TreeTotal < 1 || settings.TreeTotal > 10000) return kErrTreeTotalRange;
  return LeafTotalError(settings, rooted);
}

void BuildEquiprobableRooted(TGeneratedTree& work, TRandom& rng) {
  const int n = work.LeafTotal();
  work.StartPair(true);
  for (int i = 3; i <= n; ++i) {
    // Before leaf i goes in, the tree has i − 1 leaves and i − 2 internal nodes, 2i − 3 places in
    // all. Numbers up to i − 1 mean leaves, the rest internal nodes from n + 1 on: with n = 5 and
    // i = 4, draws 4 and 5 give nodes 6 and 7.
    const int b = rng.Between(1, 2 * i - 3);
    work.Insert(i, work.Node(b <= i - 1 ? b : b + n - i + 1));
  }
}

// The root and leaf 1 are never targets: the root's two branches are one unrooted edge, and leaf
// 1 hangs from the root.
void BuildEquiprobableUnrooted(TGeneratedTree& work, TRandom& rng) {
  const int n = work.LeafTotal();
  work.StartPair(false);
  work.Insert(3, work.Node(2));
  for (int i = 4; i <= n; ++i) {
    // Leaves 2 to i − 1 and the internal nodes from n + 2 on make 2i − 5 places. With n = 6 and i
    // = 5, draws 2 to 4 are leaves, while 5 and 6 give nodes 8 and 9, passing over the root at
    // node 7.
    const int b = rng.Between(2, 2 * i - 4);
    work.Insert(i, work.Node(b <= i - 1 ? b : b + n - i + 2));
  }
}

// Only leaves are targets, so each leaf present is equally likely to be split into a pair. Low
// leaf numbers are placed early, which is why the caller permutes the labels afterwards.
void BuildMarkovian(TGeneratedTree& work, TRandom& rng) {
  const int n = work.LeafTotal();
  work.StartPair(true);
  for (int i = 3; i <= n; ++i) work.Insert(i, work.Node(rng.Between(1, i - 1)));
}

void BuildUnlabeled(TGeneratedTree& work, TRandom& rng, TShapeCount shapes, bool rooted, TShapeParents& shape) {
  const int n = work.LeafTotal();
  const TShapeCount r = DrawOrdinal(rng, shapes);
  if (rooted) {
    WriteRootedShape(n, r, shape);
  } else {
    WriteUnrootedShape(n, r, shape);
  }
  work.Build(shape, rooted);
}

// Each shuffle goes on from the previous order, so a tree's labels depend on the shuffles before
// it. The permutation must have been set up for the same number of leaves.
void AssignPermutedLabels(TGeneratedTree& work, TPermutation& permutation) {
  permutation.Shuffle();
  std::array<uint8_t, kMaxPermutationItems> labels{};
  const int n = work.LeafTotal();
  for (int j = 1; j <= n; ++j) labels[static_cast<std::size_t>(j - 1)] = permutation.Item(j);
  work.Relabel(std::span<const uint8_t>(labels.data(), static_cast<std::size_t>(n)));
}

}  // namespace

void GenerateRandomTrees(TProfile& profile, TRandom& rng, TGeneration& settings, TTextSink& out) {
  // Dendrograms are rooted whatever the settings say; any rooting but 1 is unrooted.
  if (settings.Model == 2) settings.Rooting = 1;
  const bool rooted = settings.Rooting == 1;
  if (const int16_t code = RandomSettingsError(settings, rooted); code != kErrNone) {
    SetErrorCode(code);
    return;
  }
  const int n = settings.LeafTotal;
  const TModelText text = RandomModelText(settings.Model);
  WriteLn(out, "Random trees");
  WriteLn(out, "   Model = ", text.Report);
  WriteLn(out, "   Number of trees = ", IntText(settings.TreeTotal));
  WriteLn(out, "   Number of leaves = ", IntText(n));
  WriteRooting(out, rooted);

  if (settings.Seed != 0) {
    rng.SetSeed(settings.Seed);
    WriteLn(out, "   User supplied seed = ", IntText(settings.Seed));
  } else {
    rng.InitFromClock();
    // The drawn seed is kept in the settings, so the report and the notes show the number that
    // repeats the run.
    settings.Seed = rng.GetSeed();
    WriteLn(out, "   Seed from system clock = ", IntText(settings.Seed));
  }
  if (profile.Labels.LabelCount == 0) {
    profile.Labels.DefaultLabels(n);
    profile.Labels.SetHasLabels();
  }
  ProgressMeterTotal(settings.TreeTotal);

  TPermutation permutation;
  TShapeCount shapes = 0;
  // Takes the seed before any tree is drawn. It is never 0, so the permutation does not turn to
  // the clock and the labels stay reproducible.
  if (settings.Model != 1) permutation.Init(n, rng.GetSeed());
  if (settings.Model == 3) shapes = rooted ? shape_counts::ShapeCount(n) : shape_counts::U(n);

  TGeneratedTree work;
  if (!work.Init(n)) {
    SetErrorCode(kErrNoMemory);
    return;
  }
  work.Tree().LabelTable = &profile.Labels;
  TShapeParents shape;
  // Each builder starts by resetting the work tree, so nothing of the previous tree carries over.
  for (int i = 1; i <= settings.TreeTotal; ++i) {
    switch (settings.Model) {
      case 1:
        if (rooted) {
          BuildEquiprobableRooted(work, rng);
        } else {
          BuildEquiprobableUnrooted(work, rng);
        }
        break;
      case 2:
        BuildMarkovian(work, rng);
        AssignPermutedLabels(work, permutation);
        break;
      default:
        BuildUnlabeled(work, rng, shapes, rooted, shape);
        AssignPermutedLabels(work, permutation);
        break;
    }
    if (const int16_t code = StoreTree(profile, work); code != kErrNone) {
      SetErrorCode(code);
      return;
    }
    ProgressMeterDone(i);
    ProgressNumber(piTreeNumber, i);
    if (CheckCancel()) return;
  }

  std::string notes = ">Random trees settings:\n";
  notes += text.Notes;
  notes += "\n>  Seed for random number generator = " + std::to_string(settings.Seed) + "\n";
  notes += rooted ? ">  Trees are rooted\n" : ">  Trees are unrooted\n";
  FinishGeneratedProfile(profile, settings, rooted, pfRandomTrees, notes);
}
