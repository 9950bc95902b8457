// The batch front end's side of the command layer: the progress line on a terminal, the answers
// to the program's questions (always the default button's, Yes: nobody is there to ask), and
// messages on standard error, named by the script line that caused them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/cli/terminal_progress.h"
#include "app/commands/front_end.h"

struct TScriptCommand;

class TCliFrontEnd : public TFrontEnd {
 public:
  // `terminal` is where the progress line goes (nullptr: none); messages go to `err`, after
  // what has been written to `out`.
  TCliFrontEnd(std::FILE* terminal, std::FILE* out, std::FILE* err);

  TProgressDisplay* OpenProgress(TProgressTemplate dialog) override;
  void CloseProgress(TProgressDisplay& display) override;
  bool Ask(TQuestion question) override;
  void ShowMessage(std::string_view text) override;

  // The command whose messages come next (nullptr: none).
  void SetCommand(const TScriptCommand* command) { command_ = command; }
  // Takes the progress line off the terminal before other text is written there.
  void ClearProgressLine();

 private:
  std::unique_ptr<TTerminalProgress> terminal_;
  std::FILE* out_;
  std::FILE* err_;
  const TScriptCommand* command_ = nullptr;
};

// A message without the blanks of the status-line margin that the program's messages begin with.
std::string_view WithoutMargin(std::string_view message);
