/*
 * Builds the About box from the program's icon, two framed text panels, a version line and an OK
 * button, laid out in a two-column grid. ProgramIcon draws the icon from a packaged SVG at
 * whatever size is asked for and can be used without the dialog.
 */
#include "app/gui/about_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

#include "app/gui/control_id.h"

QPixmap ProgramIcon(int size) {
  // The icon lives in this static library, whose resource initialiser the linker would drop.
  Q_INIT_RESOURCE(about_dialog);
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so without this fill the parts the picture leaves bare
  // could show garbage.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/icons/trevisk.svg"));
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

namespace {

// A sunken panel with centred text, standing for the bitmaps of the old box.
QLabel* Panel(QWidget* parent, int id, const QString& html) {
  auto* panel = WithId(new QLabel(html, parent), id);
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  panel->setWordWrap(true);
  panel->setMargin(8);
  return panel;
}

}  // namespace

TAboutDialog::TAboutDialog(QWidget* parent, TUserDialogs& dialogs, const QString& versionText)
    : THelpDialog(parent, dialogs, "ABOUT_DIALOG", QStringLiteral("About TREVISK"), 0) {
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon(64));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // The icon spans rows 0 and 1 beside the two panels; the version goes under them in row 2 and
  // the buttons take both columns of row 3.
  layout->addWidget(icon, 0, 0, 2, 1);
  layout->addWidget(Panel(this, 667,
                          QStringLiteral("<b style=\"font-size:large\">TREVISK</b><br>"
                                         "Sets of phylogenetic trees")),
                    0, 1);
  layout->addWidget(Panel(this, 668,
                          QStringLiteral("Consensus trees, tree comparison, random and all trees, "
                                         "reconciled trees and host-tree search.<br><br>"
                                         "Copyright 2026 the TREVISK developers.")),
                    1, 1);
  // Trimming removes the blank left behind when versionText is empty, so the line then reads just
  // "Version".
  layout->addWidget(WithId(new QLabel(QStringLiteral("Version %1").arg(versionText).trimmed(), this), 356), 2,
                    1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = WithId(buttons->addButton(QDialogButtonBox::Ok), idOk);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons, 3, 0, 1, 2);
  // The panels wrap their text, so this minimum keeps their column from becoming too narrow.
  layout->setColumnMinimumWidth(1, 280);
}
