// Greatest agreement subtree: a largest set of leaves on which two binary trees over the same
// leaves, restricted to that set, are the same tree. Its size gives the agreement-subtree distance
// (leaves to prune = n minus the size).
//
// The method works leaf by leaf: for the leaf b at the end of the first tree's heavy path, the
// best agreement set containing b is a chain of pieces hanging off the paths to b in both trees,
// taken in the same order along both paths; each piece is itself a greatest agreement set of the
// two trees restricted to the leaves it may hold. Then b is set aside and the next pass looks for
// a better set without it. Restricted trees are never built: a tree restricted to a leaf set is
// walked in the full tree, skipping the nodes that have members of the set on one side only.
//
// Leaves are taken by Index. Trees that are not binary, whose leaf sets differ, or that have a
// leaf outside 1..n give size 0 and an empty set. The trees are left unchanged.
#pragma once

#include <memory>

#include "core/leaf_set.h"
#include "core/tree.h"

struct TAgreementWorkspace;

// The scratch space of agreement computations (about 60 KB), kept from pair to pair by a thread
// that computes many. Its results are those of the functions below, but a cancel stores no
// error: the thread that runs the command stores it when it sees -1.
class TAgreementWork {
 public:
  TAgreementWork();
  ~TAgreementWork();
  TAgreementWork(const TAgreementWork&) = delete;
  TAgreementWork& operator=(const TAgreementWork&) = delete;

  [[nodiscard]] int Rooted(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves);
  [[nodiscard]] int Unrooted(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves);
  // The size Unrooted gives, without looking for its leaf set.
  [[nodiscard]] int UnrootedSize(const TTree& t1, const TTree& t2, int n);

 private:
  // The greatest size over the rootings, and the first leaf whose rooting gives it (0 for none).
  int Search(const TTree& t1, const TTree& t2, int n, int& root);
  std::unique_ptr<TAgreementWorkspace> work_;
};

// Size of a greatest agreement subtree of two rooted binary trees; `leaves` := its leaf set.
// -1 when the user cancelled (error 99 stored), `leaves` then empty.
[[nodiscard]] int RootedAgreement(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves);

// The same for unrooted binary trees (a root of two children, or a basal trichotomy): both trees
// are rooted on the branch to each leaf 1..n in turn, and the first rooting with the largest size
// gives the result.
[[nodiscard]] int UnrootedAgreement(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves);
