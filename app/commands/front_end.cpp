/*
 * Turns the front end's enumerators into fixed texts: the template name of a progress dialog, and
 * the caption and wording of a question. Neither switch has a default, so a compiler that warns
 * about unhandled enumerators points at a missing case. The views refer to string literals, which
 * last as long as the program, so callers may keep them.
 */
#include "app/commands/front_end.h"

std::string_view TemplateName(TProgressTemplate dialog) {
  switch (dialog) {
    case TProgressTemplate::ReadingTrees:
      return "READING_TREES";
    case TProgressTemplate::AllTreesInfo:
      return "ALLTREES_INFO_DIALOG";
    case TProgressTemplate::ShowTreesInfo:
      return "SHOW_TREES_INFO_DIALOG";
    case TProgressTemplate::RemoveDuplicatesInfo:
      return "REMOVE_DUPLICATES_INFO_DIALOG";
    case TProgressTemplate::TreesStatisticsInfo:
      return "TREES_STATISTICS_INFO_DIALOG";
    case TProgressTemplate::CheckOutgroup:
      return "CHECK_OUTGRP_DIALOG";
    case TProgressTemplate::WriteTreesInfo:
      return "WRITE_TREES_INFO_DIALOG";
    case TProgressTemplate::CompareTreeWithInfo:
      return "CTW_INFO_DIALOG";
    case TProgressTemplate::ConsensusInfo:
      return "CONSENSUS_INFO_DIALOG";
    case TProgressTemplate::TreeToTreeInfo:
      return "TREE_TO_TREE_INFO_DIALOG";
    case TProgressTemplate::MapTrees:
      return "MAP_TREES_DIALOG";
    case TProgressTemplate::TreeSearch:
      return "TREE_SEARCH_DIALOG";
  }
  // Reached only by a value outside the enumerators, which gives an empty name.
  return "";
}

TQuestionText QuestionText(TQuestion question) {
  switch (question) {
    case TQuestion::ReplaceTreesBlock:
      return {"TREVISK", "Trees currently in TREES block will be lost. Do you wish to continue?"};
    case TQuestion::ContinueWhenStoreFull:
      // The limit is written out in the text, so changing the size of the search's store means
      // changing this wording too.
      return {"TREVISK",
              "You have reached the limit of 1000 trees that can be stored. You can choose to continue the "
              "search, but any further trees equal in length to the current trees will not be saved. \n"
              "Continue the search?"};
    case TQuestion::KeepInterruptedSearch:
      return {"Search Interupted", "Trees found so far will be lost unless you save them. Save?"};
    case TQuestion::ClearDisplayBuffer:
      return {"TREVISK",
              "The contents of the display buffer will be lost unless saved. Do you still want to clear the "
              "buffer?"};
  }
  // Caption and Text are both empty here.
  return {};
}
