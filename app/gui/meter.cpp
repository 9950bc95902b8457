#include "app/gui/meter.h"

#include <algorithm>

#include "app/gui/control_id.h"

TMeter::TMeter(QWidget* parent) : QProgressBar(parent) {
  WithId(this, 154);
  setTextVisible(true);
  Show();
}

void TMeter::SetTotal(int total) {
  total_ = total;
  Show();
}

void TMeter::SetDone(int count) {
  done_ = count;
  Show();
}

void TMeter::Show() {
  // QProgressBar repaints at once when the bar grows; the meter is set once per tree, so it only
  // asks for a repaint, which comes with the next pumping of events.
  setUpdatesEnabled(false);
  const int total = std::max(total_, 1);
  if (maximum() != total) setRange(0, total);
  setValue(total_ > 0 ? std::clamp(done_, 0, total) : 0);
  setUpdatesEnabled(true);
}
