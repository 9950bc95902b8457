/*
 * Shows one page of trees at a time and prints, copies or saves pages using the same settings. The
 * dialog holds the settings and the page layout; the commands that turn the page or change the
 * layout, style or font update these in place and then ask the view to repaint. Output for a
 * printer or metafile takes another path, through PreparePrinterPage and DrawPrinterPage with a
 * layout of its own, so it leaves the page on screen alone. SetGrid has to fill the layout before
 * a page number can be worked out or the page buttons set.
 */
#include "app/gui/print_preview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/print_dialogs.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "draw/fonts.h"
#include "draw/picture_file.h"
#include "profile/profile.h"

namespace {

constexpr int kPreviewHelp = 103;
// Room around the page for its frame offset and its shadow.
constexpr int kPageRoom = 25;

const QString& PreviewCaption() {
  static const QString caption = QStringLiteral("Trees Print Preview");
  return caption;
}

}  // namespace

TPreviewPageView::TPreviewPageView(QWidget* parent, const TPageGeometry& geometry, const TProfile& profile,
                                   const TPrintSettings& settings, TPageLayout& page)
    : QWidget(parent), geometry_(geometry), profile_(profile), settings_(settings), page_(page) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TPreviewPageView::sizeHint() const {
  const TPreviewPage preview = PreviewPage(geometry_);
  // Paint puts the page 10 pixels in from the top left, so of these 25 pixels 15 remain to the
  // right and below.
  return {preview.Width + kPageRoom, preview.Height + kPageRoom};
}

// Fills the background and the white paper first, since the trees are drawn over them. The result
// is false when the page could not be drawn in full.
bool TPreviewPageView::Paint(QPainter& painter) {
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  const TPreviewPage preview = PreviewPage(geometry_);
  constexpr int kPageOrigin = 10;
  painter.fillRect(QRect(kPageOrigin, kPageOrigin, preview.Width, preview.Height), Qt::white);
  return DrawPreviewPage(painter, geometry_, profile_, settings_, page_, work_);
}

void TPreviewPageView::paintEvent(QPaintEvent*) {
  const TWaitCursor wait;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // A tree that cannot be taken leaves the cells before it drawn; printing reports it.
  static_cast<void>(Paint(painter));
}

// The factory is moved into printers_ before geometry_ is worked out from it. That relies on
// printers_ being declared ahead of geometry_ in the class, because members are initialised in
// declaration order, and the parameter is empty after the move.
TPrintPreviewDialog::TPrintPreviewDialog(QWidget* parent, TUserDialogs& dialogs, const TProfile& profile,
                                         TPrinterFactory printers)
    : THelpDialog(parent, dialogs, "TREE_PRINT_PREVIEW_DIALOG", QStringLiteral("Trees Print"), kPreviewHelp),
      profile_(profile),
      printers_(std::move(printers)),
      geometry_(FactoryPageGeometry(printers_)) {
  SetGrid(page_, settings_.Columns, settings_.Rows, profile_.TreeCount());
  view_ = new TPreviewPageView(this, geometry_, profile_, settings_, page_);

  // Makes a button that Enter does not trigger by itself, so that Close remains the dialog's
  // default button.
  const auto button = [this](const QString& text, int id, void (TPrintPreviewDialog::*action)()) {
    auto* b = WithId(new QPushButton(text, this), id);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  QPushButton* close = WithId(new QPushButton(tr("Cl&ose"), this), idPictureClose);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  close->setDefault(true);
  last_ = button(tr("&Last"), idLastPage, &TPrintPreviewDialog::LastPage);
  next_ = button(tr("&Next"), idNextPage, &TPrintPreviewDialog::NextPage);
  auto* help = WithId(new QPushButton(tr("&Help"), this), idHelp);
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, &THelpDialog::Help);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(close);
  buttons->addSpacing(8);
  buttons->addWidget(button(tr("Print &all"), idPrintAll, &TPrintPreviewDialog::PrintAll));
  buttons->addWidget(button(tr("&Print page"), idPrintPage, &TPrintPreviewDialog::PrintPage));
  auto* turns = new QHBoxLayout;
  turns->addWidget(last_);
  turns->addWidget(next_);
  buttons->addLayout(turns);
  buttons->addSpacing(8);
  buttons->addWidget(button(tr("&Font"), idPreviewFont, &TPrintPreviewDialog::ChangeFont));
  buttons->addWidget(button(tr("&Style..."), idPreviewStyle, &TPrintPreviewDialog::ChangeStyle));
  buttons->addWidget(button(tr("La&yout..."), idPreviewLayout, &TPrintPreviewDialog::ChangeLayout));
  buttons->addSpacing(8);
  buttons->addWidget(button(tr("&Copy"), idPictureCopy, &TPrintPreviewDialog::CopyPage));
  buttons->addWidget(button(tr("&WMF file..."), idPictureWmf, &TPrintPreviewDialog::SaveMetafile));
  buttons->addStretch();
  buttons->addWidget(help);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(view_, 0, Qt::AlignTop);
  layout->addLayout(buttons);
  // The dialog keeps to the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The preview opens on the first page, so there is nothing to go back to.
  last_->setEnabled(false);
  next_->setEnabled(page_.Pages > 1);
}

// Trees and pages both count from 1. With 6 trees per page, a first tree of 13 gives 12 / 6 + 1 =
// page 3. PerPage must not be 0.
int TPrintPreviewDialog::CurrentPage() const { return (page_.FirstTree - 1) / page_.PerPage + 1; }

void TPrintPreviewDialog::NextPage() { Turn(1, next_, last_); }

// "Last" means the page before this one, not the final page.
void TPrintPreviewDialog::LastPage() { Turn(-1, last_, next_); }

// Moves by one page and sets both buttons to match. On page 2 of 3, Next shows page 3, enables
// Last and disables itself. A target outside the pages changes nothing but can still disable the
// pressed button.
void TPrintPreviewDialog::Turn(int by, QPushButton* pressed, QPushButton* other) {
  const int page = CurrentPage() + by;
  if (page >= 1 && page <= page_.Pages) {
    page_.FirstTree = static_cast<int16_t>(FirstTreeOfPage(page_, page));
    view_->update();
    other->setEnabled(true);
  }
  // The page shown is the first or the last: the pressed button has nowhere further to go.
  const int now = CurrentPage();
  if ((by > 0 && now >= page_.Pages) || (by < 0 && now <= 1)) {
    // The focus is moved before the button is disabled; otherwise Qt would pass it to the next
    // widget in the tab order, and the keyboard user would lose the page buttons.
    if (pressed->hasFocus()) other->setFocus();
    pressed->setEnabled(false);
  }
}

void TPrintPreviewDialog::ChangeLayout() {
  TLayoutDialog dialog(this, Dialogs(), {settings_.Columns, settings_.Rows, settings_.ShowNumbers});
  if (Dialogs().Run(dialog) != QDialog::Accepted) return;
  const TLayoutChoice choice = dialog.Choice();
  // A new grid divides the trees into pages afresh, so the buttons are set as for the first page,
  // just as in the constructor. Changing the tree numbers alone keeps the page and the buttons as
  // they are.
  if (choice.Columns != settings_.Columns || choice.Rows != settings_.Rows) {
    settings_.Columns = choice.Columns;
    settings_.Rows = choice.Rows;
    SetGrid(page_, settings_.Columns, settings_.Rows, profile_.TreeCount());
    last_->setEnabled(false);
    next_->setEnabled(page_.Pages > 1);
  }
  settings_.ShowNumbers = choice.ShowNumbers;
  view_->update();
}

void TPrintPreviewDialog::ChangeStyle() {
  TTreeStyleDialog dialog(this, Dialogs(), settings_.Style, settings_.LineWidth);
  if (Dialogs().Run(dialog) != QDialog::Accepted) return;
  // Accepting without a change skips the repaint, which draws all the trees of the page again.
  if (dialog.Style() == settings_.Style && dialog.LineWidth() == settings_.LineWidth) return;
  settings_.Style = dialog.Style();
  settings_.LineWidth = dialog.LineWidth();
  view_->update();
}

void TPrintPreviewDialog::ChangeFont() {
  QStringList faces = PrinterFaces();
  const QString face = settings_.Face.isEmpty() ? SansSerifFace() : settings_.Face;
  // The font dialog selects the first face when the current one is not in its list. Adding the
  // current face keeps an unchanged OK from switching fonts.
  if (!faces.contains(face)) faces.prepend(face);
  TFontDialog dialog(this, Dialogs(), {face, settings_.Size, settings_.Bold, settings_.Italic}, faces);
  if (Dialogs().Run(dialog) != QDialog::Accepted) return;
  const TFontChoice choice = dialog.Choice();
  // Compared with the face shown, not with settings_.Face, so accepting the default unchanged
  // leaves the setting empty.
  if (choice.Face == face && choice.Size == settings_.Size && choice.Bold == settings_.Bold &&
      choice.Italic == settings_.Italic) {
    return;
  }
  settings_.Face = choice.Face;
  settings_.Size = choice.Size;
  settings_.Bold = choice.Bold;
  settings_.Italic = choice.Italic;
  view_->update();
}

void TPrintPreviewDialog::Unable(const QString& text) {
  Dialogs().Message(PreviewCaption(), text, TMessageButtons::Ok, TMessageIcon::Exclamation);
}

void TPrintPreviewDialog::Print(const QString& documentName, int firstPage, int pages) {
  // An empty factory and one that returns no printer end in the same message.
  std::unique_ptr<QPrinter> printer = printers_ ? printers_() : nullptr;
  if (printer == nullptr) {
    Unable(QStringLiteral("Unable to print trees."));
    return;
  }
  if (!ReadyToPrint(*printer, Dialogs(), this)) return;
  TPageWork work;
  const TPrintOutcome outcome =
      PrintPages(*printer, this, "TREES_PRINT_DIALOG", documentName, pages,
                 [&](QPainter& painter, const TPageGeometry& geometry, int number) {
                   // Pen and font are made anew for every page.
                   TPageLayout page;
                   PreparePrinterPage(painter, geometry, profile_, settings_, page);
                   // The number passed in counts the pages of this job from 1. Printing page 4
                   // alone has firstPage 4 and number 1, which gives 4 + 1 - 1 = 4.
                   return DrawPrinterPage(painter, profile_, settings_, page, firstPage + number - 1, work);
                 });
  // Outcomes other than Failed end without a message from here.
  if (outcome == TPrintOutcome::Failed) Unable(QStringLiteral("Unable to print trees."));
}

void TPrintPreviewDialog::PrintPage() { Print(QStringLiteral("TREVISK - Trees Print"), CurrentPage(), 1); }

void TPrintPreviewDialog::PrintAll() {
  // From page 1 whatever page is shown; the preview keeps its own page.
  Print(QStringLiteral("Preview"), 1, page_.Pages);
}

// Draws the page on show for both the clipboard and the file. The layout is made for the geometry
// passed in, so page_ keeps the preview's own.
bool TPrintPreviewDialog::PaintPrinterPage(QPainter& painter, const TPageGeometry& geometry) {
  TPageLayout page;
  PreparePrinterPage(painter, geometry, profile_, settings_, page);
  return DrawPrinterPage(painter, profile_, settings_, page, CurrentPage(), work_);
}

void TPrintPreviewDialog::CopyPage() {
  std::unique_ptr<QMimeData> data;
  {
    // The inner block ends the wait cursor before a message can appear.
    const TWaitCursor wait;
    const TPagePainter paint = [this](QPainter& painter, const TPageGeometry& geometry) {
      return PaintPrinterPage(painter, geometry);
    };
    data = PictureData(geometry_, paint, paint, QStringLiteral("TREVISK - Trees Print"));
  }
  if (data == nullptr) {
    Unable(QStringLiteral("Unable to create metafile."));
    return;
  }
  PutOnClipboard(std::move(data));
}

void TPrintPreviewDialog::SaveMetafile() {
  const std::optional<QString> name = WmfFileSaveDialog(this, Dialogs())->Choose();
  // Without a name nothing is written and no message is shown.
  if (!name || name->isEmpty()) return;
  bool written = false;
  {
    // Scoped like the one in CopyPage, so that the failure message comes up with the normal
    // cursor.
    const TWaitCursor wait;
    written =
        WritePlaceableMetafile(*name, geometry_, [this](QPainter& painter, const TPageGeometry& geometry) {
          return PaintPrinterPage(painter, geometry);
        });
  }
  if (!written) Unable(QStringLiteral("Unable to create metafile."));
}
