// How a command reaches its front end's progress display without knowing what it looks like.
//
// A long command asks for the display of a named progress dialog, makes it `CurrentProgress` while
// the computation runs, ends it with FinishSuccessful or FinishTerminated (the display waits for
// the user there, if it waits at all) and hands it back. A front end without displays returns
// nullptr; the computation then runs the same, and cancellation still works through the flag.
#pragma once

#include <string_view>

class TProgressDisplay;

class TProgressFrontEnd {
 public:
  virtual ~TProgressFrontEnd() = default;
  // The display of the dialog `dialogName` ("READING_TREES", "SHOW_TREES_INFO_DIALOG", ...), open
  // until CloseProgress; nullptr for none.
  virtual TProgressDisplay* OpenProgress(std::string_view dialogName) = 0;
  virtual void CloseProgress(TProgressDisplay& display) = 0;
};
