/*
 * Keeps the latest text, counters and meter in fields and draws them as one terminal line. Open
 * resets those fields, so nothing from an earlier display shows through. Each recognised update
 * stores its value first and then calls Redraw, which may skip the drawing; a skipped value
 * appears with the next line drawn. Clear wipes the line but keeps the fields, while Close also
 * stops later updates from drawing.
 */
#include "app/cli/terminal_progress.h"

#include "output/text_sink.h"

namespace {

// One column short of 80, so that on an 80-column terminal the line does not wrap; a carriage
// return goes back only to the start of the last row.
constexpr size_t kLineWidth = 79;

// The line's first words until the computation names its phase: what the dialog's title says.
std::string_view DialogText(TProgressTemplate dialog) {
  switch (dialog) {
    case TProgressTemplate::ReadingTrees:
      return "Reading trees";
    case TProgressTemplate::AllTreesInfo:
      return "Generating trees";
    case TProgressTemplate::ShowTreesInfo:
      return "Showing trees";
    case TProgressTemplate::WriteTreesInfo:
      return "Writing trees";
    default:
      return "Working";
  }
}

}  // namespace

void TTerminalProgress::Open(TProgressTemplate dialog) {
  status_ = DialogText(dialog);
  file_.clear();
  block_.clear();
  method_.clear();
  tree_ = cluster_ = meter_total_ = meter_done_ = 0;
  open_ = true;
  shown_ = false;
  last_draw_ = {};
}

void TTerminalProgress::Close() {
  Clear();
  open_ = false;
}

void TTerminalProgress::ShowText(int item, std::string_view text) {
  switch (item) {
    case piStatus:
      status_ = text;
      break;
    case piFileName:
    case piImportFile:
      file_ = text;
      break;
    case piBlock:
      block_ = text;
      break;
    case piMethod:
      method_ = text;
      break;
    default:
      // Other items have no place on the line, so they change nothing and cause no redraw.
      return;
  }
  Redraw();
}

void TTerminalProgress::ShowNumber(int item, int16_t value) {
  if (item == piTreeNumber) {
    tree_ = value;
  } else if (item == piCluster) {
    cluster_ = value;
  } else {
    return;
  }
  Redraw();
}

void TTerminalProgress::SetMeterTotal(int16_t total) {
  meter_total_ = total;
  Redraw();
}

void TTerminalProgress::SetMeterDone(int16_t count) {
  meter_done_ = count;
  Redraw();
}

std::string TTerminalProgress::LineText() const {
  std::string line = status_;
  for (const std::string* part : {&file_, &block_, &method_}) {
    if (!part->empty()) line += " " + *part;
  }
  if (tree_ > 0) line += " tree " + std::to_string(tree_);
  if (cluster_ > 0) line += " cluster " + std::to_string(cluster_);
  if (meter_total_ > 0) {
    // The division truncates: 3 done of 8 gives 300 / 8, shown as "3/8 (37%)". The test above
    // keeps a zero total out of the divisor.
    line += JoinText(" ", std::to_string(meter_done_), "/", std::to_string(meter_total_), " (",
                     std::to_string(100L * meter_done_ / meter_total_), "%)");
  }
  return std::string(Utf8Cut(line, kLineWidth));
}

void TTerminalProgress::Redraw() {
  if (!open_) return;
  const auto now = std::chrono::steady_clock::now();
  // The limit applies only while a line is showing, so the first update after Open or Clear is
  // drawn at once.
  if (shown_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  shown_ = true;
  // Erase to the end of the line, so that a shorter text leaves nothing of a longer one behind.
  std::fprintf(terminal_, "\r%s\033[K", LineText().c_str());
  std::fflush(terminal_);
}

void TTerminalProgress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  shown_ = false;
}
