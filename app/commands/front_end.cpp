#include "app/commands/front_end.h"

std::string_view TemplateName(TProgressDialog dialog) {
  switch (dialog) {
    case TProgressDialog::ReadingTrees:
      return "READING_TREES";
    case TProgressDialog::AllTreesInfo:
      return "ALLTREES_INFO_DIALOG";
    case TProgressDialog::ShowTreesInfo:
      return "SHOW_TREES_INFO_DIALOG";
    case TProgressDialog::RemoveDuplicatesInfo:
      return "REMOVE_DUPLICATES_INFO_DIALOG";
    case TProgressDialog::TreesStatisticsInfo:
      return "TREES_STATISTICS_INFO_DIALOG";
    case TProgressDialog::CheckOutgroup:
      return "CHECK_OUTGRP_DIALOG";
    case TProgressDialog::WriteTreesInfo:
      return "WRITE_TREES_INFO_DIALOG";
    case TProgressDialog::CompareTreeWithInfo:
      return "CTW_INFO_DIALOG";
    case TProgressDialog::ConsensusInfo:
      return "CONSENSUS_INFO_DIALOG";
    case TProgressDialog::TreeToTreeInfo:
      return "TREE_TO_TREE_INFO_DIALOG";
    case TProgressDialog::MapTrees:
      return "MAP_TREES_DIALOG";
    case TProgressDialog::TreeSearch:
      return "TREE_SEARCH_DIALOG";
  }
  return "";
}

TQuestionText QuestionText(TQuestion question) {
  switch (question) {
    case TQuestion::ReplaceTreesBlock:
      return {"TREVISK", "Trees currently in TREES block will be lost. Do you wish to continue?"};
    case TQuestion::ContinueWhenStoreFull:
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
  return {};
}
