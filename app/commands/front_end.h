// How a command reaches the front end that runs it, without knowing what it looks like: the
// progress dialogs it opens, the questions it asks the user and the messages it shows.
//
// A long command opens the display of one of the program's progress dialogs, makes it
// `CurrentProgress` while the computation runs, ends it with FinishSuccessful or FinishTerminated
// (the display waits for the user there, if it waits at all) and hands it back. A front end without
// displays returns nullptr; the computation then runs the same, and cancellation still works through
// the flag. The batch front end answers every question as the program's default button would.
#pragma once

#include <string_view>

class TProgressDisplay;

// The progress dialogs, each with the template name it is built from.
enum class TProgressTemplate {
  ReadingTrees,
  AllTreesInfo,
  ShowTreesInfo,
  RemoveDuplicatesInfo,
  TreesStatisticsInfo,
  CheckOutgroup,
  WriteTreesInfo,
  CompareTreeWithInfo,
  ConsensusInfo,
  TreeToTreeInfo,
  MapTrees,
  TreeSearch,
};

// "READING_TREES", "ALLTREES_INFO_DIALOG", ...
std::string_view TemplateName(TProgressTemplate dialog);

// The questions a command asks while it runs; true is the answer Yes.
enum class TQuestion {
  ReplaceTreesBlock,      // the search is about to replace the TREES block's trees
  ContinueWhenStoreFull,  // the search's store of 1000 trees is full
  KeepInterruptedSearch,  // the search was interrupted: keep the trees found so far?
  ClearDisplayBuffer,     // the display buffer's text is about to be cleared
};

struct TQuestionText {
  std::string_view Caption;
  std::string_view Text;
};

// The question as the program's message box words it.
TQuestionText QuestionText(TQuestion question);

class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;
  // The display of `dialog`, open until CloseProgress; nullptr for none.
  virtual TProgressDisplay* OpenProgress(TProgressTemplate dialog) = 0;
  virtual void CloseProgress(TProgressDisplay& display) = 0;
  virtual bool Ask(TQuestion question) = 0;
  // A message box that does not fail the command ("Unable to root trees with this outgroup.").
  virtual void ShowMessage(std::string_view text) = 0;
};
