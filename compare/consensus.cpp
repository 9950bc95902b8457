/*
 * Builds a consensus tree by starting from a star of the active leaves and inserting the clusters
 * a method accepts, then labels, orders, names and prints it. Strict consensus stores the first
 * active tree's clusters as intervals of leaf positions and drops those missing from each later
 * tree it reads. The other methods walk the profile's cluster table once, with Process asking the
 * virtual Include about each cluster in turn. Semi-strict and Nelson answer by the cluster's
 * ordinal in that walk, so table order and matrix numbering have to agree.
 */
#include "compare/consensus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <vector>

#include "core/text_drawing.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

void TConsensusTree::WriteLeafMark(TTextRow& row, const TNode* v, int column) const {
  const bool rootSplit = !HasAll(tfRooted) && v->Cluster.Count() == LeafCount - 1;
  if (v == Root || rootSplit || HasAll(tfTextMode)) {
    TTree::WriteLeafMark(row, v, column);
    return;
  }
  row.PutNumber(column, v->Symbol);
}

namespace {

// A node's leaves as positions, gathered children first.
struct TSpan {
  int Low = 0;
  int High = 0;
  int Size = 0;
  // Needed beside the bounds: an unnumbered leaf has position 0, and positions 0 and 1 would
  // otherwise pass for a gapless pair.
  bool Numbered = true;
};

int LeavesOf(const TTree& tree) {
  int leaves = 0;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) ++leaves;
  }
  return leaves;
}

}  // namespace

// For (((a,b),(c,d)),e) the leaves get positions 1 to 5. The first child (a,b) is 1..2 in row 2,
// its sibling (c,d) is 3..4 in row 3, and their parent, again a first child, is 1..4 in row 4.
bool TIntervalTable::Fill(const TTree& tree) {
  *this = TIntervalTable();
  if (tree.Root == nullptr) return true;
  const int total = LeavesOf(tree);
  // Checked before numbering, so positions stay within Rows and fit their uint8_t fields.
  if (total > kMaxLeaves) return false;
  std::vector<int> sizes;  // leaf counts of the subtrees finished and not yet joined
  for (const TNode* v : Postorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) {
      const int leaf = v->Index;
      if (leaf < 1 || leaf > kMaxLeaves || Rows[static_cast<std::size_t>(leaf)].PositionOfLeaf != 0) {
        *this = TIntervalTable();
        return false;
      }
      ++Position;
      Rows[static_cast<std::size_t>(leaf)].PositionOfLeaf = Position;
      Rows[Position].LeafAtPosition = static_cast<uint8_t>(leaf);
      sizes.push_back(1);
      continue;
    }
    // Postorder leaves the children's counts on top of the stack, so one pop per child yields this
    // node's size and leaves the counts of subtrees still waiting for their parent.
    int size = 0;
    for (const TNode* c = v->Child; c != nullptr; c = c->Sib) {
      size += sizes.back();
      sizes.pop_back();
    }
    sizes.push_back(size);
    // The size is pushed before this test because the parent needs it even when this node's own
    // cluster is not stored.
    if (v == tree.Root || size < 2 || size >= total) continue;
    Right = Position;
    Left = static_cast<uint8_t>(Right - size + 1);
    TRow& row = Rows[tree.IsFirstChild(v) ? Right : Left];
    row.RowLeft = Left;
    row.RowRight = Right;
    row.Marked = 0;
  }
  // One-child nodes repeat a cluster in the same row, so the rows are counted, not the nodes.
  for (int j = 1; j <= kMaxLeaves; ++j) {
    if (Rows[static_cast<std::size_t>(j)].RowLeft != 0) ++Count;
  }
  return true;
}

// Both ends are compared because the row number fixes only one of them: row 4 may hold 1..4 while
// 3..4 is being sought.
bool TIntervalTable::RowHolds(int row) const {
  const TRow& r = Rows[static_cast<std::size_t>(row)];
  return r.RowLeft == Left && r.RowRight == Right;
}

template <typename Visit>
void TIntervalTable::ForEachNode(const TTree& tree, Visit visit) {
  if (tree.Root == nullptr) return;
  std::vector<TSpan> spans;
  for (const TNode* v : Postorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) {
      const int leaf = v->Index;
      const int position = leaf >= 1 && leaf <= kMaxLeaves ? Rows[static_cast<std::size_t>(leaf)].PositionOfLeaf : 0;
      spans.push_back({position, position, 1, position != 0});
      continue;
    }
    TSpan span{kMaxLeaves + 1, 0, 0, true};
    for (const TNode* c = v->Child; c != nullptr; c = c->Sib) {
      const TSpan& part = spans.back();
      span.Low = std::min(span.Low, part.Low);
      span.High = std::max(span.High, part.High);
      span.Size += part.Size;
      span.Numbered = span.Numbered && part.Numbered;
      spans.pop_back();
    }
    spans.push_back(span);
    if (v == tree.Root || span.Size == 0) continue;
    // Positions 3, 4, 5 give 5 - 3 + 1 = 3, the size, so they form an interval; 3, 4, 6 give 4 for
    // 3 leaves and do not.
    const bool interval = span.Numbered && span.High - span.Low + 1 == span.Size;
    Left = static_cast<uint8_t>(interval ? span.Low : 0);
    Right = static_cast<uint8_t>(interval ? span.High : 0);
    visit(v, span.Size, interval);
  }
}

void TIntervalTable::KeepClustersOf(const TTree& tree) {
  ForEachNode(tree, [this](const TNode*, int, bool interval) {
    if (!interval) return;
    // Both ends are tried because this node's place among its siblings says nothing about which
    // end the stored tree used. An interval starting at 1 is stored at its right end, so row 1
    // needs no look.
    if (Left != 1 && RowHolds(Left)) Rows[Left].Marked = 1;
    if (RowHolds(Right)) Rows[Right].Marked = 1;
  });
  // The rows are swept after the whole walk, since a row may be matched by any node of the tree.
  // Clearing the surviving marks readies the table for the next tree.
  for (TRow& row : Rows) {
    if (row.RowLeft == 0) continue;
    if (row.Marked != 0) {
      row.Marked = 0;
    } else {
      row.RowLeft = 0;
      row.RowRight = 0;
      --Count;
    }
  }
}

// Leaves the stored rows as they are, unlike KeepClustersOf, but overwrites Left and Right. The
// size limits come from this tree's own leaf count.
int TIntervalTable::SharedClusters(const TTree& tree, int& clusters) {
  clusters = 0;
  int shared = 0;
  const int total = LeavesOf(tree);
  ForEachNode(tree, [&](const TNode*, int size, bool interval) {
    if (size < 2 || size >= total) return;
    ++clusters;
    if (interval && ((Left != 1 && RowHolds(Left)) || RowHolds(Right))) ++shared;
  });
  return shared;
}

TLeafSet TIntervalTable::ClusterOfRow(int j) const {
  TLeafSet set;
  if (j < 1 || j > kMaxLeaves) return set;
  const TRow& row = Rows[static_cast<std::size_t>(j)];
  if (row.RowLeft == 0) return set;
  for (int k = row.RowLeft; k <= row.RowRight; ++k) set.Include(Rows[static_cast<std::size_t>(k)].LeafAtPosition);
  return set;
}

int TConsensus::LeafTotal() const { return Profile->Selection.ActiveCount; }

bool TConsensus::ReadTree(int i, TTree& tree) const {
  if (!Profile->GetTree(i, tree, true)) return false;
  // Hung from leaf 1 as the cluster pass hangs it, so that every method sees one rooting.
  if (!Profile->HasAll(pfRooted)) tree.RerootBinary(tree.FirstLeaf());
  if (tree.Error != 0) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  return true;
}

void TConsensus::Finish(TTextSink& sink) {
  Tree->LabelTable = &Profile->Labels;
  Tree->AssignLabelsFromSet(Profile->Selection.Active);
  const int mode = Profile->Selection.OrderMode;
  // Ordering is skipped just for omLeftLightRooted with 21 or more leaves.
  if (mode != omLeftLightRooted || Tree->LeafCount < 21) Tree->Order(mode);
  // Cleared after ordering, so that Order still sees a rooted tree, and before WriteText, because
  // TConsensusTree::WriteLeafMark tests the flag.
  if (!Profile->HasAll(pfRooted)) Tree->SetFlags(tfRooted, false);
  SetName();
  Tree->WriteText(sink, Profile->Labels);
}

bool TStrictConsensus::Compute(TTextSink& sink) {
  Table = TIntervalTable();
  TTree work;
  int i = Profile->Trees.NextActiveAfter(0);
  if (i != 0) {
    if (!ReadTree(i, work)) return false;
    if (!Table.Fill(work)) {
      SetErrorCode(kErrInvalidLeafNumber);
      return false;
    }
    // Stops early once no cluster is left, since later trees can only remove clusters; the result
    // is then the star.
    for (i = Profile->Trees.NextActiveAfter(i); i != 0 && Table.Count > 0; i = Profile->Trees.NextActiveAfter(i)) {
      if (!ReadTree(i, work)) return false;
      Table.KeepClustersOf(work);
      ProgressNumber(piTreeNumber, i);
      if (CheckCancel()) return false;
    }
  }
  try {
    Tree = std::make_unique<TTree>();
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  Tree->MakeStar(LeafTotal());
  for (int j = 1; j <= kMaxLeaves && Tree->Error == 0; ++j) {
    // The remaining rows all come from one tree, so their clusters are nested or disjoint and fit
    // together in a single tree.
    if (Table.Rows[static_cast<std::size_t>(j)].RowLeft != 0) Tree->InsertCluster(Table.ClusterOfRow(j));
  }
  if (Tree->Error != 0) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  Finish(sink);
  return true;
}

void TStrictConsensus::SetName() { Tree->SetName("Strict"); }

TMajorityRule::TMajorityRule(TProfile& profile, double fraction) : TConsensus(profile) {
  const int active = profile.ActiveCount();
  // With 0.5, 10 active trees need 6 and 9 need 5, a true majority. Other fractions are truncated:
  // 0.75 of 10 gives 7.
  Threshold = static_cast<int16_t>(fraction == 0.5 ? active / 2 + 1 : static_cast<int>(active * fraction));
}

bool TMajorityRule::Include() { return Frequency >= Threshold; }

// Include is called exactly once per cluster, even for those rejected, because the overrides count
// their calls to know the cluster number.
bool TMajorityRule::Process() {
  if (!Include()) return true;
  // Cleared so that a node left from the previous cluster cannot receive this cluster's
  // percentage.
  Tree->Cursor = nullptr;
  Tree->InsertCluster(Cluster);
  if (Tree->Error != 0) return false;
  // Integer arithmetic gives the exact truncation of the percentage (29 of 100 is 29).
  if (Tree->Cursor != nullptr) Tree->Cursor->Symbol = static_cast<int16_t>(Frequency * 100 / Profile->ActiveCount());
  return true;
}

bool TMajorityRule::Compute(TTextSink& sink) {
  if (Profile->ClusterTable == nullptr && !Profile->GetClusters()) return false;
  try {
    Tree = std::make_unique<TConsensusTree>();
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  Tree->MakeStar(LeafTotal());
  TClusterTable& table = *Profile->ClusterTable;
  int freq = 0;
  bool ok = Tree->Error == 0;
  if (ok && table.FirstCluster(Cluster, freq)) {
    Frequency = static_cast<int16_t>(freq);
    ok = Process();
    while (ok && table.HasMoreClusters() && table.NextCluster(Cluster, freq)) {
      Frequency = static_cast<int16_t>(freq);
      ok = Process();
      ++Step;
      ProgressNumber(piCluster, Step);
      if (CheckCancel()) return false;
    }
  }
  if (!ok) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  Finish(sink);
  return true;
}

void TMajorityRule::SetName() { Tree->SetName(Threshold == Profile->ActiveCount() ? "Strict" : "MajRule"); }

bool TSemiStrict::Compute(TTextSink& sink) {
  if (Matrix->Status != TCompatibilityMatrix::msNormal) return false;
  // ClusterNumber is a reference to Threshold, so this overwrites the majority threshold, which
  // this class's Include does not use. Restarting at 0 makes the first cluster number 1.
  ClusterNumber = 0;
  return TMajorityRule::Compute(sink);
}

void TSemiStrict::SetName() { Tree->SetName("SemiStrict"); }

bool TSemiStrict::Include() {
  ++ClusterNumber;
  return ClusterNumber <= Matrix->ClusterCount && !Matrix->Conflicts(ClusterNumber);
}

// Parses one line into `set`, treating any non-digit as a separator. An empty line gives an empty
// set and true; false means nothing at all was read.
bool TNelson::ReadClique(std::FILE* file, TClusterSet& set) {
  set.reset();
  // -1 means no digits are pending. The value survives a buffer refill, so a number split between
  // two pieces is still joined.
  int number = -1;
  auto take = [&set, &number] {
    if (number >= 1 && number <= kMaxMatrixClusters) set.set(static_cast<std::size_t>(number));
    number = -1;
  };
  // A line of 240 members fits the buffer; a longer one is read in pieces.
  std::array<char, 1024> buffer;
  bool read = false;
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr) {
    read = true;
    for (const char* c = buffer.data(); *c != '\0'; ++c) {
      if (*c == '\n') {
        take();
        return true;
      }
      if (*c >= '0' && *c <= '9') {
        number = (number < 0 ? 0 : number * 10) + (*c - '0');
        // Capping at 241 prevents overflow on long digit runs and keeps the number out of range,
        // so take drops it.
        if (number > kMaxMatrixClusters) number = kMaxMatrixClusters + 1;
      } else {
        take();
      }
    }
  }
  // Enters a last number that no line end or separator followed.
  take();
  return read;
}

bool TNelson::Compute(TTextSink& sink) {
  if (Matrix->Status != TCompatibilityMatrix::msNormal) return false;
  // A consensus run searches once the matrix is built; the cliques found then are read here.
  if (Matrix->CliqueFile() == nullptr) {
    ProgressText(piStatus, "Finding cliques");
    if (!Matrix->FindCliques()) {
      SetErrorCode(kErrDiskWrite);
      return false;
    }
  }
  ProgressText(piStatus, "Computing");
  Write(sink, "\n");
  WriteLn(sink, "Largest cliques");
  WriteLn(sink, "");
  std::FILE* file = Matrix->CliqueFile();
  // An empty file still gives one (empty) line, as reading past its end gives an empty set.
  ReadClique(file, AllCliques);
  PrintClusterSet(sink, "     ", AllCliques);
  // Seeding both sets from the first clique lets the loop widen Union and narrow AllCliques.
  // Cliques {1,2,3} and {1,2,4} give the union {1,2,3,4} and the intersection {1,2}.
  Union = AllCliques;
  while (ReadClique(file, WorkSet)) {
    PrintClusterSet(sink, "     ", WorkSet);
    Union |= WorkSet;
    AllCliques &= WorkSet;
  }
  // Closing also makes a later Compute search again instead of reading from a file already at its
  // end.
  Matrix->CloseCliques();
  WriteLn(sink, "");
  NoClique.reset();
  for (int i = 1; i <= Matrix->ClusterCount; ++i) NoClique.set(static_cast<std::size_t>(i));
  // With 5 clusters and those two cliques, F becomes {5} and A becomes {3,4}, so T, A and F
  // together hold each cluster once.
  NoClique &= ~Union;
  SomeCliques = Union & ~AllCliques;
  WriteLn(sink, "Cluster partitions");
  WriteLn(sink, "");
  PrintClusterSet(sink, "   T:", AllCliques);
  PrintClusterSet(sink, "   A:", SomeCliques);
  PrintClusterSet(sink, "   F:", NoClique);
  ClusterNumber = 0;
  return TMajorityRule::Compute(sink);
}

void TNelson::SetName() { Tree->SetName("Nelson"); }

// Accepts the clusters in T. The range test comes before test(), which throws for a position
// outside the bitset.
bool TNelson::Include() {
  ++ClusterNumber;
  return ClusterNumber >= 1 && ClusterNumber <= kMaxMatrixClusters &&
         AllCliques.test(static_cast<std::size_t>(ClusterNumber));
}
