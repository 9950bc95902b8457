// The histogram window "HISTOGRAM_DIALOG": the picture of a histogram's classes scaled to the
// window, printed on one page, or copied (the class counts as text, the printed picture as a
// picture).
#pragma once

#include <QDialog>

#include "app/gui/printing.h"

class QPushButton;
class THistogram;
class TUserDialogs;

inline constexpr int idHistogramPrint = 350;
inline constexpr int idHistogramCopy = 353;
inline constexpr int idHistogramClose = 400;

// A histogram is shown only when it holds two values or more, as its text report is written.
bool ShowsHistogram(const THistogram& histogram);

class THistogramWindow : public QDialog {
  Q_OBJECT

 public:
  // "&Print" is disabled without a printer factory. The histogram's classes are made here.
  THistogramWindow(QWidget* parent, TUserDialogs& dialogs, THistogram& histogram, TPrinterFactory printers);

  // The picture's edges in the window: the margin is 15 % of the width, below the buttons.
  QRect PictureEdges() const;
  void Print();
  void Copy();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TUserDialogs& dialogs_;
  THistogram& histogram_;
  TPrinterFactory printers_;
  QPushButton* print_;
};

// What a command that made a histogram does with it: shows it modally in its window when it holds
// two values or more.
void ShowHistogram(QWidget* parent, TUserDialogs& dialogs, THistogram& histogram,
                   const TPrinterFactory& printers);
