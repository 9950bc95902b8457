// The consensus run: the consensus trees a user asked for, in the fixed order of the methods
// mask, written to the report and optionally saved to a consensus tree file.
//
// The cluster table and the compatibility matrix are built once for all the methods that need them
// and released when the run ends, however it ends. A run stopped by the user keeps the trees
// already saved and closes the file properly; a run that fails otherwise, or is stopped before a
// tree was saved, leaves any previous file of that name as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TProfile;
class TTextSink;
class TTree;

// The methods mask, in its order.
enum : unsigned {
  cmStrict = 1,
  cmMajorityRule = 2,
  cmSemiStrict = 4,
  cmNelson = 8,
  cmAdams = 16,
};

// Writes the echo, the cluster table and matrix when a method needs them, and every consensus tree
// asked for; `fileName` empty means no consensus tree file. False when the run stopped, with the
// code in ErrorInfo: 1 out of memory, 60 cluster table overflow, 99 cancelled, 100/101 the file, 48
// a working copy that lacks a leaf; no code when a tree could not be decoded for another reason.
// `trees`, when given, receives each consensus tree made, in the order of the mask.
[[nodiscard]] bool RunConsensus(TProfile& profile, unsigned methods, const std::string& fileName,
                                TTextSink& sink, std::vector<std::unique_ptr<TTree>>* trees = nullptr);
