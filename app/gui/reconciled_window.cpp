/*
 * Draws the reconciled tree in a dialog and sends the same tree to a printer, the clipboard or a
 * metafile. The window works out its layout afresh from its current size at each paint, while the
 * other outputs share DrawReconciledPage and settings_. The font and thickness dialogs write only
 * settings_, so a change shows in the next page, copy or file and not in the window. The tree and
 * the labels are held by reference and must outlive the dialog.
 */
#include "app/gui/reconciled_window.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/print_dialogs.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "draw/fonts.h"
#include "mapping/reconciled_tree.h"

namespace {

// The window's own bands, whatever printing and pictures use.
constexpr int kWindowEdgeHalfWidth = 3;
constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 480;
constexpr int kButtonRowMargin = 8;

// The static is built on the first call and then shared, so the returned reference stays valid for
// the print job and for the copied picture.
const QString& PictureTitle() {
  static const QString title = QStringLiteral("TREVISK - Reconciled Tree");
  return title;
}

}  // namespace

TReconciledWindow::TReconciledWindow(QWidget* parent, TUserDialogs& dialogs, TReconciledTree& tree,
                                     const TLabelTable& hostLabels, TPrinterFactory printers)
    : QDialog(parent),
      dialogs_(dialogs),
      tree_(tree),
      host_labels_(hostLabels),
      printers_(std::move(printers)) {
  setObjectName(QStringLiteral("RECONCILED_DIALOG"));
  setWindowTitle(QStringLiteral("Reconciled Tree"));
  const auto button = [this](const QString& text, int id, void (TReconciledWindow::*action)()) {
    auto* b = WithId(new QPushButton(text, this), id);
    // Push buttons in a QDialog are auto-default: one that has the focus would take Enter. With
    // that off, Enter stays with Close, the default button.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  print_ = button(tr("&Print"), idReconciledPrint, &TReconciledWindow::Print);
  // Only Print depends on the factory here. Copy and the metafile button stay enabled and pass it,
  // empty or not, to FactoryPageGeometry.
  print_->setEnabled(static_cast<bool>(printers_));
  auto* close = WithId(new QPushButton(tr("Cl&ose"), this), idReconciledClose);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print_);
  buttons->addWidget(button(tr("&Copy"), idReconciledCopy, &TReconciledWindow::Copy));
  buttons->addWidget(button(tr("&WMF file..."), idReconciledWmf, &TReconciledWindow::SaveMetafile));
  buttons->addWidget(button(tr("&Fonts..."), idReconciledFonts, &TReconciledWindow::ChooseFonts));
  buttons->addWidget(button(tr("Tree &Style"), idReconciledStyle, &TReconciledWindow::ChooseThickness));
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  // The stretch holds the buttons at the top and leaves the rest of the dialog free for
  // paintEvent.
  layout->addStretch();
  resize(kInitialWidth, kInitialHeight);
}

// The height of the band that the tree must keep clear of. With a top margin of 9 and a button 25
// high it is 9 + 25 + 8 = 42 pixels.
int TReconciledWindow::ButtonRowHeight() const {
  return layout()->contentsMargins().top() + print_->sizeHint().height() + kButtonRowMargin;
}

TTreeLayout TReconciledWindow::WindowLayout() const {
  // The mask drops the alpha byte of Qt's colour: opaque black, 0xFF000000, is passed as 0.
  TTreeLayout layout =
      ComputeReconciledWindowLayout(*this, width(), height(), ButtonRowHeight(), tree_, host_labels_,
                                    palette().color(QPalette::WindowText).rgb() & 0xFFFFFF);
  layout.EdgeHalfWidth = kWindowEdgeHalfWidth;
  return layout;
}

void TReconciledWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TTreeLayout layout = WindowLayout();
  painter.setFont(LabelFont(SansSerifFace(), layout.FontHeight, false, false));
  painter.setBackgroundMode(Qt::TransparentMode);
  const QColor ink = palette().color(QPalette::WindowText);
  // A pen of width 0 is a special cosmetic pen in Qt, so the layout's width is raised to at least
  // 1.
  painter.setPen(QPen(ink, std::max<int>(1, layout.PenWidth)));
  painter.setBrush(ink);
  Draw(painter, tree_, layout, host_labels_, dsSlanted);
}

void TReconciledWindow::Print() {
  PrintPicturePage(this, dialogs_, printers_, PictureTitle(),
                   [this](QPainter& painter, const TPageGeometry& page) {
                     DrawReconciledPage(painter, page, tree_, host_labels_, settings_, false);
                   });
}

void TReconciledWindow::Copy() {
  const TWaitCursor wait;
  // The metafile's labels stand on their baseline, the other pictures' hang from their top.
  const auto paint = [this](bool forMetafile) {
    // forMetafile is captured by value because the returned function is called after paint itself
    // has returned.
    return [this, forMetafile](QPainter& painter, const TPageGeometry& page) {
      DrawReconciledPage(painter, page, tree_, host_labels_, settings_, forMetafile);
      return true;
    };
  };
  PutOnClipboard(PictureData(FactoryPageGeometry(printers_), paint(true), paint(false), PictureTitle()));
}

void TReconciledWindow::SaveMetafile() {
  const std::optional<QString> name = WmfFileSaveDialog(this, dialogs_)->Choose();
  if (!name || name->isEmpty()) return;
  bool written = false;
  {
    // The inner block ends the wait cursor's life before a failure message asks for the user's
    // answer.
    const TWaitCursor wait;
    written = WritePlaceableMetafile(
        *name, FactoryPageGeometry(printers_), [this](QPainter& painter, const TPageGeometry& page) {
          DrawReconciledPage(painter, page, tree_, host_labels_, settings_, true);
          return true;
        });
  }
  if (!written) {
    dialogs_.Message(QStringLiteral("TREVISK"), QStringLiteral("Unable to create metafile."),
                     TMessageButtons::Ok, TMessageIcon::Exclamation);
  }
}

void TReconciledWindow::ChooseFonts() {
  // An empty settings_.Face stands for the sans-serif face. The current face is put at the head of
  // the list when the printer faces lack it, so that the dialog can offer it. Nothing is stored
  // unless the dialog is accepted.
  QStringList faces = PrinterFaces();
  const QString face = settings_.Face.isEmpty() ? SansSerifFace() : settings_.Face;
  if (!faces.contains(face)) faces.prepend(face);
  TFontDialog dialog(this, dialogs_, {face, settings_.Size, settings_.Bold, settings_.Italic}, faces);
  if (dialogs_.Run(dialog) != QDialog::Accepted) return;
  const TFontChoice choice = dialog.Choice();
  settings_.Face = choice.Face;
  settings_.Size = choice.Size;
  settings_.Bold = choice.Bold;
  settings_.Italic = choice.Italic;
}

void TReconciledWindow::ChooseThickness() {
  TEdgeThicknessDialog dialog(this, dialogs_, settings_.Thickness);
  if (dialogs_.Run(dialog) != QDialog::Accepted) return;
  settings_.Thickness = dialog.Thickness();
}
