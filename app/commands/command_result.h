// What a window-free command hands back to its front end.
//
// A command has already written its report (and, when it failed, the error line the program writes)
// into the display buffer. The result says how it ended, what it produced for the front end to show
// (histograms, the reconciled tree) and what it changed in the session, so that a front end can
// show windows and message boxes, refresh its views or, in the batch front end, choose the exit
// status and write files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapping/reconciled_tree.h"
#include "output/histogram.h"

enum class TOutcome {
  Done,
  Failed,   // an error code: a reading, generation or writing error, or 99 when the user cancelled
  Refused,  // nothing was run: the command does not apply (no document, a tree number out of range...)
};

// What a command changed; the front ends refresh what these name.
enum : unsigned {
  chDocumentAdded = 1,    // Document is the number of the document opened or generated
  chDocumentRenamed = 2,  // its file name (and so its title) changed
  chProfileChanged = 4,   // rooting, outgroup, pruning, order, active trees, notes or options
  chTreesChanged = 8,     // the trees themselves were replaced (the search)
  chCurrentTreeChanged = 16,
  chActiveDocumentChanged = 32,
  chBlockListChanged = 64,  // the document's block list or its selected entry
};

struct TCommandResult {
  TOutcome Outcome = TOutcome::Done;
  int16_t Code = 0;  // Failed: the error code
  // Failed: the error message as the program words it; Refused: why.
  std::string Message;
  // Failed while reading a file: where the offending token is (0 when unknown).
  int32_t Line = 0;
  int32_t Column = 0;
  // Failed by an I/O error: the system's reason (an errno value) for the front end to name; the
  // report keeps the program's own message. 0 when none is known.
  int SystemError = 0;

  unsigned Changes = 0;
  int Document = 0;  // the document the changes concern (0: none)
  // The histograms the program shows in its histogram window, in the order it shows them.
  std::vector<std::unique_ptr<THistogram>> Histograms;
  // The reconciled tree the program shows in its reconciled-tree window.
  std::unique_ptr<TReconciledTree> Reconciled;
  // The consensus trees made, in the order of the methods.
  std::vector<std::unique_ptr<TTree>> ConsensusTrees;

  bool Ok() const { return Outcome == TOutcome::Done; }
  bool UserTerminated() const { return Outcome == TOutcome::Failed && Code == 99; }
  bool Changed(unsigned changes) const { return (Changes & changes) != 0; }
};

inline TCommandResult Refusal(std::string message) {
  TCommandResult result;
  result.Outcome = TOutcome::Refused;
  result.Message = std::move(message);
  return result;
}

// The refusal of every command that needs a document when none is open.
inline TCommandResult NoDocumentRefusal() { return Refusal("no document is open"); }

// Tree n asked of a profile of `treeCount` trees, or document n of `documentCount`.
inline TCommandResult TreeOutOfRangeRefusal(int n, int treeCount) {
  return Refusal("tree " + std::to_string(n) + " is not in the profile (trees run from 1 to " +
                 std::to_string(treeCount) + ")");
}
inline TCommandResult DocumentOutOfRangeRefusal(int n, int documentCount) {
  return Refusal("document " + std::to_string(n) + " is not open (documents run from 1 to " +
                 std::to_string(documentCount) + ")");
}
