/*
 * Turns an associate tree into arrays indexed by node number, then counts duplications, added
 * leaves and losses against host trees. SetAssociate comes first: it builds the host sets and the
 * pruned postorder that each later Map reads. Map rebuilds the host arrays, then walks that
 * postorder once, so children have their images before their parent is judged. Each duplication
 * found starts two loss sweeps over the host subtree at its image, and one last sweep covers the
 * whole host tree unless the associate root is itself a duplication. The sweeps share host_mark_,
 * which has to be all zero between them.
 */
#include "mapping/map_trees.h"

#include "profile/profile.h"

namespace {

// The number a numbered tree gives node v: its Index at a leaf, its Label at an internal node.
int NodeNumber(const TNode* v) { return v->IsLeaf() ? v->Index : v->Label; }

// Slot 0 means "no node" in the tables (no parent, no child, no image), so a real node may not be
// numbered 0.
bool ValidNumber(int n) { return n >= 1 && n < kNodeTableSize; }

}  // namespace

// Works in four passes: check the numbering, gather host sets and children, choose the skipped
// nodes, then link the survivors into the pruned tree. The first pass writes only local tables, so
// returning from it leaves the members in their cleared, empty-tree state.
void TTreeMapper::SetAssociate(const TTree& associate, const TProfile& block, const TLeafSet& hostLeaves,
                               const TMapOptions& options) {
  options_ = options;
  host_leaves_ = hostLeaves;
  host_leaves_.Exclude(0);
  counted_leaves_ = 0;
  post_count_ = 0;
  eff_root_ = 0;
  dup_count_ = 0;
  host_set_.fill(TLeafBits{});
  first_.fill(0);
  second_.fill(0);
  sibling_.fill(0);
  label_.fill(0);
  is_leaf_.fill(false);
  skipped_.fill(false);
  image_.fill(0);
  duplication_.fill(false);
  overlap_.fill(false);

  std::array<int16_t, kSlots> parent{};
  std::array<int16_t, kSlots> literal1{};
  std::array<int16_t, kSlots> literal2{};
  std::array<int16_t, kSlots> literal_post{};
  std::array<bool, kSlots> seen{};
  int literal_count = 0;
  // A tree that is not numbered as promised (a number out of the table or used twice) maps as
  // an empty tree rather than reading or writing outside the tables.
  for (const TNode* v : Postorder(associate.Root)) {
    const int n = NodeNumber(v);
    if (!ValidNumber(n) || seen[static_cast<std::size_t>(n)] || literal_count >= kSlots) {
      // With no associates placed, all host leaves count as empty; HostsWithAssociates is then 0.
      empty_hosts_ = host_leaves_;
      return;
    }
    seen[static_cast<std::size_t>(n)] = true;
    literal_post[static_cast<std::size_t>(literal_count++)] = static_cast<int16_t>(n);
  }
  if (literal_count == 0) {
    empty_hosts_ = host_leaves_;
    return;
  }
  for (const TNode* v : Postorder(associate.Root)) {
    const auto n = static_cast<std::size_t>(NodeNumber(v));
    if (v->Anc != nullptr) parent[n] = static_cast<int16_t>(NodeNumber(v->Anc));
    if (v->IsLeaf()) {
      is_leaf_[n] = true;
      label_[n] = v->Label;
      // A label outside the range table keeps an empty host set, so the leaf is skipped further
      // down like one whose hosts are not in the host tree.
      if (v->Label >= 1 && v->Label <= TProfile::kMaxRanges) host_set_[n] = block.Ranges[v->Label].Members;
      host_set_[n].Exclude(0);
      continue;
    }
    int k = 0;
    for (const TNode* c : Children(v)) {
      const auto cn = static_cast<std::size_t>(NodeNumber(c));
      // Postorder has already completed the children's sets, so one union per child is enough.
      host_set_[n] = host_set_[n] | host_set_[cn];
      if (k == 0) literal1[n] = static_cast<int16_t>(cn);
      if (k == 1) literal2[n] = static_cast<int16_t>(cn);
      ++k;
    }
  }

  // Each leaf without a host in the host tree takes the nearest ancestor still standing with it,
  // which in a binary tree is the node that pruning the leaf would dissolve.
  for (int i = 0; i < literal_count; ++i) {
    const auto n = static_cast<std::size_t>(literal_post[static_cast<std::size_t>(i)]);
    if (!is_leaf_[n] || !(host_set_[n] & host_leaves_.Members).IsEmpty()) continue;
    skipped_[n] = true;
    // In ((A,B),C) with A and B both lacking hosts, A takes their parent; B finds that one taken
    // and climbs on to the root. Only C survives, and the root's effective node becomes C.
    int a = parent[n];
    while (a != 0 && skipped_[static_cast<std::size_t>(a)]) a = parent[static_cast<std::size_t>(a)];
    if (a != 0) skipped_[static_cast<std::size_t>(a)] = true;
  }

  // The pruned tree: a skipped internal node stands for the one child that survives below it.
  std::array<int16_t, kSlots> effective{};
  for (int i = 0; i < literal_count; ++i) {
    const auto n = static_cast<std::size_t>(literal_post[static_cast<std::size_t>(i)]);
    const auto c1 = static_cast<std::size_t>(literal1[n]);
    const auto c2 = static_cast<std::size_t>(literal2[n]);
    if (!skipped_[n]) {
      effective[n] = static_cast<int16_t>(n);
      if (!is_leaf_[n]) {
        // Links go through effective, so they jump over dissolved nodes: if only B is skipped in
        // ((A,B),C), the root's first child becomes A.
        first_[n] = effective[c1];
        second_[n] = effective[c2];
        sibling_[static_cast<std::size_t>(first_[n])] = second_[n];
        sibling_[static_cast<std::size_t>(second_[n])] = first_[n];
      }
      const auto pos = static_cast<int16_t>(post_count_);
      postorder_[static_cast<std::size_t>(post_count_++)] = static_cast<int16_t>(n);
      post_pos_[n] = pos;
      // A subtree fills one unbroken run of positions, post_first_ to post_pos_. In ((A,B),C) the
      // order is A 0, B 1, their parent 2, C 3, root 4, so that parent spans 0 to 2.
      // MarkDuplications relies on this to select a subtree by two comparisons.
      post_first_[n] = is_leaf_[n] ? pos : post_first_[static_cast<std::size_t>(first_[n])];
      if (is_leaf_[n]) ++counted_leaves_;
    } else if (!is_leaf_[n]) {
      effective[n] = effective[c1] != 0 ? effective[c1] : effective[c2];
    }
  }
  // Index 0 collects the links of children that vanished; it is no node.
  sibling_[0] = 0;
  // The last node of a postorder is the root; its effective node is 0 if no leaf survived.
  eff_root_ = effective[static_cast<std::size_t>(literal_post[static_cast<std::size_t>(literal_count - 1)])];
  const TLeafBits rootHosts =
      host_set_[static_cast<std::size_t>(literal_post[static_cast<std::size_t>(literal_count - 1)])];
  empty_hosts_.SetFrom(host_leaves_.Members - rootHosts);
}

int TTreeMapper::UsableHosts() const {
  return options_.AbsenceIsMissing ? HostsWithAssociates() : host_leaves_.Count();
}

int TTreeMapper::HostsWithAssociates() const { return (host_leaves_.Members - empty_hosts_.Members).Count(); }

// Climbs from the leaf of the lowest host in the set until the cluster covers the whole set. On
// host tree ((1,2),3), the set {1,3} goes from leaf 1 past {1,2} to the root. Returns 0 for an
// empty set or when that lowest host has no leaf in this host tree.
int TTreeMapper::Lca(const TLeafBits& set) const {
  const int lowest = set.NextMember(1);
  if (lowest < 1 || lowest > kMaxLeaves) return 0;
  int u = host_leaf_of_[static_cast<std::size_t>(lowest)];
  if (u == 0) return 0;
  while (!(set - host_cluster_[static_cast<std::size_t>(u)]).IsEmpty() &&
         host_parent_[static_cast<std::size_t>(u)] != 0)
    u = host_parent_[static_cast<std::size_t>(u)];
  return u;
}

uint8_t TTreeMapper::Sweep(int top, const TLeafBits& present, int& losses) const {
  const auto u = static_cast<std::size_t>(top);
  // A marked node is the image of a duplication further down the associate tree, whose own sweeps
  // have already counted the losses below it. Stopping here keeps them from being counted twice.
  if (host_mark_[u] != 0) return kPresent;
  const TLeafBits& below = host_cluster_[u];
  // A subtree without present leaves holds no marked image either (a duplication's image lies
  // above its hosts, which are present), so it counts no loss: it is unknown when every leaf is,
  // else absent, as the leaves combine by the rule below.
  if ((below & present).IsEmpty()) {
    const bool unknown = options_.AbsenceIsMissing && (below - empty_hosts_.Members).IsEmpty();
    return static_cast<uint8_t>(unknown ? kPresent | kAbsent : kAbsent);
  }
  if (host_child1_[u] == 0) return kPresent;
  const uint8_t a = Sweep(host_child1_[u], present, losses);
  const uint8_t b = Sweep(host_child2_[u], present, losses);
  // Unknown carries both bits, so the AND lets it yield to the other side: unknown with present
  // gives present, unknown with absent gives absent. Only present against absent leaves no bit;
  // that is one loss, and the node goes up as present.
  uint8_t marks = static_cast<uint8_t>((a & b) & (kPresent | kAbsent));
  if (((a ^ b) & kPresent) != 0 && (marks & kAbsent) == 0) {
    marks |= kPresent;
    ++losses;
  }
  return marks;
}

void TTreeMapper::MarkDuplications(int first, int last, uint8_t on) {
  for (int k = 0; k < dup_count_; ++k) {
    const auto d = static_cast<std::size_t>(dup_stack_[static_cast<std::size_t>(k)]);
    if (post_pos_[d] >= first && post_pos_[d] <= last) host_mark_[static_cast<std::size_t>(image_[d])] = on;
  }
}

// Counts the losses in one of the two copies a duplication makes: the host subtree at top, with
// only the hosts of child present. The marks set before the sweep must be cleared after it, or a
// later sweep would stop at images that do not concern it.
int TTreeMapper::CountLosses(int top, int child) {
  const auto c = static_cast<std::size_t>(child);
  MarkDuplications(post_first_[c], post_pos_[c], 1);
  int losses = 0;
  Sweep(top, host_set_[c] & host_leaves_.Members, losses);
  MarkDuplications(post_first_[c], post_pos_[c], 0);
  return losses;
}

void TTreeMapper::Map(const TTree& host, TReconcileStats& stats) {
  stats = TReconcileStats{};
  // Cleared even if nothing gets mapped below, so the accessors never report the previous host
  // tree's images.
  image_.fill(0);
  duplication_.fill(false);
  overlap_.fill(false);
  dup_count_ = 0;

  // Indexed by host leaf number, so the node loop below does not reset it; an old entry would
  // start Lca at a node of an earlier tree.
  host_leaf_of_.fill(0);
  host_root_ = 0;
  bool valid = host.Root != nullptr;
  for (const TNode* v : Postorder(host.Root)) {
    const int n = NodeNumber(v);
    if (!ValidNumber(n)) {
      valid = false;
      break;
    }
    const auto u = static_cast<std::size_t>(n);
    host_mark_[u] = 0;
    // Parent 0 at the root is what ends the climb in Lca.
    host_parent_[u] = v->Anc == nullptr ? int16_t{0} : static_cast<int16_t>(NodeNumber(v->Anc));
    host_child1_[u] = 0;
    host_child2_[u] = 0;
    host_cluster_[u] = TLeafBits{};
    if (v->IsLeaf()) {
      if (v->Label >= 1 && v->Label <= kMaxLeaves) {
        host_cluster_[u].Include(v->Label);
        host_leaf_of_[v->Label] = static_cast<int16_t>(n);
      }
      continue;
    }
    if (v->Child == nullptr || v->Child->Sib == nullptr || v->Child->Sib->Sib != nullptr) {
      valid = false;  // the sweep needs two children everywhere
      break;
    }
    host_child1_[u] = static_cast<int16_t>(NodeNumber(v->Child));
    host_child2_[u] = static_cast<int16_t>(NodeNumber(v->Child->Sib));
    host_cluster_[u] = host_cluster_[static_cast<std::size_t>(host_child1_[u])] |
                       host_cluster_[static_cast<std::size_t>(host_child2_[u])];
  }
  if (valid) host_root_ = NodeNumber(host.Root);

  const int usable = UsableHosts();
  // The count starts with one full copy of the usable hosts; each duplication then adds another
  // copy of the leaves below its image.
  int total = usable;
  int losses = 0;
  int duplications = 0;
  if (usable >= 3 && valid) {
    for (int i = 0; i < post_count_; ++i) {
      const auto v = static_cast<std::size_t>(postorder_[static_cast<std::size_t>(i)]);
      const TLeafBits s = host_set_[v] & host_leaves_.Members;
      if (is_leaf_[v]) {
        const auto w = static_cast<std::size_t>(sibling_[v]);
        // With MapWidespread off, a leaf in hosts {1,2} beside a sister in {3} stays unmapped,
        // while a sister in {2,3} shares host 2 and keeps it mapped. A leaf that is the whole
        // pruned tree has no sister and is always given to Lca.
        const bool unmapped =
            !options_.MapWidespread && w != 0 && s.Count() > 1 && (s & host_set_[w]).IsEmpty();
        image_[v] = unmapped ? int16_t{0} : static_cast<int16_t>(Lca(s));
        continue;
      }
      const auto l = static_cast<std::size_t>(first_[v]);
      const auto r = static_cast<std::size_t>(second_[v]);
      image_[v] = static_cast<int16_t>(Lca(s));
      overlap_[v] = !(host_set_[l] & host_set_[r] & host_leaves_.Members).IsEmpty();
      // Disjoint children can still make a duplication: on host tree ((1,2),3), children with
      // hosts {1,3} and {2} share none, yet the first child and v both map to the root.
      duplication_[v] = overlap_[v] || image_[l] == image_[v] || image_[r] == image_[v];
      if (!duplication_[v]) continue;
      ++duplications;
      TLeafBits below = host_cluster_[static_cast<std::size_t>(image_[v])];
      if (options_.AbsenceIsMissing) below = below - empty_hosts_.Members;
      total += below.Count();
      losses += CountLosses(image_[v], static_cast<int>(l));
      losses += CountLosses(image_[v], static_cast<int>(r));
      if (dup_count_ < kSlots) dup_stack_[static_cast<std::size_t>(dup_count_++)] = static_cast<int16_t>(v);
    }
    // A duplicated root has had both its copies swept from its image down, so this sweep is for
    // the other case. On ((1,2),(3,4)) with only host 4 empty and no duplication, it finds one
    // loss if absence counts, and none if absence is missing information.
    if (eff_root_ == 0 || !duplication_[static_cast<std::size_t>(eff_root_)]) {
      MarkDuplications(0, post_count_ - 1, 1);
      const TLeafBits rootHosts = host_leaves_.Members - empty_hosts_.Members;
      Sweep(host_root_, rootHosts, losses);
      MarkDuplications(0, post_count_ - 1, 0);
    }
  }
  // Worked through: associates ((a,b),c) in hosts 1, 3 and 2 on host tree ((1,2),3) make the root
  // a duplication. The total is 3 + 3 = 6 leaves, 6 - 3 = 3 of them added. The copy with a and b
  // loses host 2, the copy with c loses 1 and 3, giving 3 losses.
  stats.Duplications = static_cast<int16_t>(duplications);
  stats.TotalLeaves = static_cast<int16_t>(total);
  stats.Losses = static_cast<int16_t>(losses);
  // Without enough hosts nothing was mapped and every counted leaf stands as added.
  stats.LeavesAdded = static_cast<int16_t>(usable >= 3 && valid ? total - counted_leaves_ : counted_leaves_);
}

// Like the accessors after it, takes any number and answers one outside the table with 0, false or
// an empty set.
int TTreeMapper::ImageOf(int associateNode) const {
  return ValidNumber(associateNode) ? image_[static_cast<std::size_t>(associateNode)] : 0;
}

bool TTreeMapper::IsDuplication(int associateNode) const {
  return ValidNumber(associateNode) && duplication_[static_cast<std::size_t>(associateNode)];
}

// Overlap is the narrower flag: Map makes every overlapping node a duplication, but not the
// reverse.
bool TTreeMapper::HasOverlap(int associateNode) const {
  return ValidNumber(associateNode) && overlap_[static_cast<std::size_t>(associateNode)];
}

bool TTreeMapper::IsSkipped(int associateNode) const {
  return ValidNumber(associateNode) && skipped_[static_cast<std::size_t>(associateNode)];
}

// The stored set may name hosts that are not in the host tree, so it is cut down to the host
// leaves here.
TLeafSet TTreeMapper::HostsOf(int associateNode) const {
  if (!ValidNumber(associateNode)) return TLeafSet{};
  return TLeafSet(host_set_[static_cast<std::size_t>(associateNode)] & host_leaves_.Members);
}

int TTreeMapper::FirstChildOf(int associateNode) const {
  return ValidNumber(associateNode) ? first_[static_cast<std::size_t>(associateNode)] : 0;
}

int TTreeMapper::SecondChildOf(int associateNode) const {
  return ValidNumber(associateNode) ? second_[static_cast<std::size_t>(associateNode)] : 0;
}

bool TTreeMapper::IsAssociateLeaf(int associateNode) const {
  return ValidNumber(associateNode) && is_leaf_[static_cast<std::size_t>(associateNode)];
}

int TTreeMapper::AssociateLabel(int associateNode) const {
  return ValidNumber(associateNode) ? label_[static_cast<std::size_t>(associateNode)] : 0;
}

// Ranges are united before counting, so a shared host counts once: active associates in {1,2} and
// {2,3} with active hosts {2,3,4} give 2.
int HostCount(const TProfile& block, const TProfile& hostProfile) {
  TLeafBits ranges;
  for (int i = 1; i <= block.LeafCount && i <= TProfile::kMaxRanges; ++i) {
    if (block.Selection.IsLeafActive(i)) ranges = ranges | block.Ranges[static_cast<std::size_t>(i)].Members;
  }
  return (ranges & hostProfile.Selection.Active.Members).Count();
}
