// The Trees menu of a tree window: each command as a short script over the window's document.
//
// A command asks its dialog (Cancel ends it), turns the dialog into the options of the command
// layer's function that trevisk-cli calls for the same command, calls it, refreshes the window
// from the result's changes, and shows what the result holds: histograms, the reconciled tree, and
// the few message boxes of its own that the command layer leaves to the program. The reports and
// the progress dialogs are the command layer's.
#pragma once

#include "app/commands/command_result.h"
#include "app/gui/printing.h"

class TSession;
class TTreeWindow;
class TUserDialogs;

class TTreesMenu {
 public:
  TTreesMenu(TTreeWindow& window, TSession& session, TUserDialogs& user, TPrinterFactory printers);

  // Carries out Trees-menu command `id` on the window's document, which must be the session's
  // active one; false when `id` is not a Trees-menu command.
  bool Command(int id);

 private:
  void Order();
  void Show();
  void RemoveDuplicates();
  void Print();
  void Rooting(int id);
  void Outgroup();
  void Prune();
  void Statistics();
  void SaveToFile();
  void Select();
  void CompareTreeWith();
  void Consensus();
  void Distances(int id);
  void Reconcile();
  void MapOntoAllTrees();
  void PruneEachLeaf();
  void MapOptions();
  void HeuristicSearch();
  void AboutTrees();

  // The window refreshed from `result`, its histograms shown, and a refusal told (the dialogs gray
  // what the commands refuse, so one is rare).
  void Finish(TCommandResult& result);

  TTreeWindow& window_;
  TSession& session_;
  TUserDialogs& user_;
  TPrinterFactory printers_;
};
