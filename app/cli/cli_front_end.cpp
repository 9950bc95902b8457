/*
 * Sends messages to the error stream and passes progress calls to the terminal line, if there is
 * one. Without a terminal, terminal_ is null, so OpenProgress returns nullptr and the other
 * progress calls do nothing.
 */
#include "app/cli/cli_front_end.h"

#include "app/cli/command_line.h"
#include "app/cli/terminal_text.h"

std::string_view WithoutMargin(std::string_view message) {
  while (!message.empty() && message.front() == ' ') message.remove_prefix(1);
  return message;
}

TCliFrontEnd::TCliFrontEnd(std::FILE* terminal, std::FILE* out, std::FILE* err)
    : terminal_(terminal != nullptr ? std::make_unique<TTerminalProgress>(terminal) : nullptr),
      out_(out),
      err_(err) {}

TProgressDisplay* TCliFrontEnd::OpenProgress(TProgressTemplate dialog) {
  if (!terminal_) return nullptr;
  terminal_->Open(dialog);
  return terminal_.get();
}

void TCliFrontEnd::CloseProgress(TProgressDisplay&) {
  if (terminal_) terminal_->Close();
}

bool TCliFrontEnd::Ask(TQuestion) { return true; }

void TCliFrontEnd::ShowMessage(std::string_view text) {
  ClearProgressLine();
  // Flushing out_ first keeps the message after the output that came before it when both streams
  // go to one place.
  std::fflush(out_);
  std::string message(WithoutMargin(text));
  if (command_ != nullptr)
    message = "line " + std::to_string(command_->Line) + ": " + command_->Text + ": " + message;
  // The progress line exists only on a terminal, where control characters must not go.
  if (terminal_) message = VisibleControls(message);
  std::fprintf(err_, "trevisk-cli: %s\n", message.c_str());
}

void TCliFrontEnd::ClearProgressLine() {
  if (terminal_) terminal_->Clear();
}
