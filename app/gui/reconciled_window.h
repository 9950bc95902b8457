// The reconciled-tree window "RECONCILED_DIALOG": the reconciled tree drawn with the host labels
// and the associates beside them, printed on a page, copied as a picture or saved as a metafile,
// with the font and edge thickness of printing and pictures chosen here.
#pragma once

#include <QDialog>

#include "app/gui/printing.h"
#include "draw/tree_drawing.h"

class QPushButton;
class TLabelTable;
class TReconciledTree;
class TUserDialogs;

inline constexpr int idReconciledPrint = 350;
inline constexpr int idReconciledCopy = 353;
inline constexpr int idReconciledWmf = 360;
inline constexpr int idReconciledFonts = 351;
inline constexpr int idReconciledStyle = 311;
inline constexpr int idReconciledClose = 400;

class TReconciledWindow : public QDialog {
  Q_OBJECT

 public:
  // "&Print" is disabled without a printer factory.
  TReconciledWindow(QWidget* parent, TUserDialogs& dialogs, TReconciledTree& tree,
                    const TLabelTable& hostLabels, TPrinterFactory printers);

  const TReconciledPrintSettings& Settings() const { return settings_; }
  // The layout the window draws with now.
  TTreeLayout WindowLayout() const;

  void Print();
  void Copy();
  void SaveMetafile();
  void ChooseFonts();
  void ChooseThickness();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int ButtonRowHeight() const;

  TUserDialogs& dialogs_;
  TReconciledTree& tree_;
  const TLabelTable& host_labels_;
  TPrinterFactory printers_;
  TReconciledPrintSettings settings_;
  QPushButton* print_;
};
