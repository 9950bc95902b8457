// What the benchmark programs share: the folder of the shared workloads and random trees.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/leaf_set.h"
#include "core/tree.h"

// A workload file made by make_workloads.py, in $TREVISK_WORKLOADS, else /tmp/wl.
inline std::string WorkloadPath(const std::string& name) {
  const char* folder = std::getenv("TREVISK_WORKLOADS");
  return std::string(folder != nullptr ? folder : "/tmp/wl") + "/" + name;
}

// A rooted binary tree on leaves 1..leaves by random joining (the Yule model): two of the
// remaining subtrees, chosen uniformly, are joined until one is left.
inline void RandomJoinTree(TTree& tree, std::mt19937_64& rng, int leaves) {
  tree.InitStar(leaves);
  std::vector<TLeafSet> parts;
  for (int i = 1; i <= leaves; ++i) parts.push_back(TLeafSet({i}));
  while (parts.size() > 2) {
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    const std::size_t a = pick(rng);
    std::size_t b = pick(rng);
    while (b == a) b = pick(rng);
    AddTo(parts[b], parts[a]);
    tree.InsertCluster(parts[a]);
    parts[b] = parts.back();
    parts.pop_back();
  }
  tree.ComputeWeights();
  tree.ComputeClusters();
}
