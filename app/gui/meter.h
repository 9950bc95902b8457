// The progress dialogs' meter (control 154): a bar that takes the number of parts in the job and
// the number done.
#pragma once

#include <QProgressBar>

class TMeter : public QProgressBar {
  Q_OBJECT

 public:
  explicit TMeter(QWidget* parent = nullptr);

  // A total of 0 or less shows an empty bar, not Qt's busy indicator.
  void SetTotal(int total);
  // Counts beyond the total show a full bar.
  void SetDone(int count);
  int Total() const { return total_; }
  int Done() const { return done_; }

 private:
  void Show();

  int total_ = 0;
  int done_ = 0;
};
