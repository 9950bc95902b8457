// The batch front end's progress display: one line on the terminal's standard error, rewritten in
// place (carriage return) as the computation reports, and cleared when the command ends. It never
// waits for an OK: there is nobody to press it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/commands/front_end.h"
#include "output/progress.h"

class TTerminalProgress : public TProgressDisplay {
 public:
  explicit TTerminalProgress(std::FILE* terminal) : terminal_(terminal) {}

  // The line starts with what the dialog's title says, until the computation names its phase.
  void Open(TProgressTemplate dialog);
  void Close();

  void ShowText(int item, std::string_view text) override;
  void ShowNumber(int item, int16_t value) override;
  void SetMeterTotal(int16_t total) override;
  void SetMeterDone(int16_t count) override;
  void FinishSuccessful() override { Clear(); }
  void FinishTerminated() override { Clear(); }
  bool IsClosed() const override { return !open_; }

  // The line as it would be shown now (without the carriage return).
  std::string LineText() const;
  // Takes the line off the terminal, so that report text written meanwhile starts on a clean line;
  // the next update draws it again.
  void Clear();

 private:
  // Redraws at most ten times a second, so that a fast computation is not slowed by the terminal.
  void Redraw();

  std::FILE* terminal_;
  bool open_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
  std::string status_, file_, block_, method_;
  int16_t tree_ = 0, cluster_ = 0, meter_total_ = 0, meter_done_ = 0;
};
