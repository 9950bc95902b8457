/*
 * Builds the installer's dialogs, their icons and the progress meter from Qt widgets. The dialogs
 * hold no installation logic: they expose their controls, and the owner connects to them or passes
 * a cancel callback. Only the disk prompt closes itself, through the ordinary accept and reject of
 * QDialog. The meter keeps a total and an amount done, derives both percentage and bar width from
 * them, and asks for a repaint when either result differs.
 */
#include "setup/setup_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "setup/installation.h"

namespace {

constexpr int kCopyToLength = 128;
const char* const kCaption = "SetUp";

QPushButton* Button(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(ControlName(id));
  return button;
}

QLabel* Text(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The stretch pushes the buttons to the right edge; a null `ok` gives a row with Cancel alone.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  if (ok != nullptr) row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// OK follows the edit field: enabled only while it holds text.
void EnableWhileFilled(QPushButton* ok, QLineEdit* edit) {
  // Set once by hand because textChanged reports only later edits, and the field may already hold
  // a proposed path.
  ok->setEnabled(!edit->text().isEmpty());
  QObject::connect(edit, &QLineEdit::textChanged, ok,
                   [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
}

}  // namespace

QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

QIcon SetupIcon(const QString& name) {
  QSvgRenderer renderer(QStringLiteral(":/setup/%1.svg").arg(name));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents; without the fill, the parts the drawing leaves open
    // could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

TMeter::TMeter(QWidget* parent) : QWidget(parent) { setMinimumHeight(18); }

QSize TMeter::sizeHint() const { return {300, 20}; }

// Rounds down: 3 of 8 gives 37. The product is 64-bit because `done_` * 100 can exceed 32 bits,
// and the result stops at 100 when more is done than the total.
int TMeter::Percent() const {
  if (total_ == 0) return 0;
  return static_cast<int>(std::min<uint64_t>(100, uint64_t{done_} * 100 / total_));
}

// The bar's pixels inside the one-pixel frame: a width of 300 leaves 298, and 1 of 4 done fills
// 74. A widget narrower than the frame gives 0, not a negative width.
int TMeter::FilledWidth() const {
  if (total_ == 0) return 0;
  const uint64_t inner = static_cast<uint64_t>(std::max(0, width() - 2));
  return static_cast<int>(std::min<uint64_t>(inner, inner * done_ / total_));
}

void TMeter::SetTotal(uint32_t total) {
  // Both old values must be taken before `total_` changes, or Refresh would compare the new state
  // with itself.
  const int percent = Percent();
  const int width = FilledWidth();
  total_ = total;
  Refresh(percent, width);
}

void TMeter::SetDone(uint32_t done) {
  const int percent = Percent();
  const int width = FilledWidth();
  done_ = done;
  Refresh(percent, width);
}

void TMeter::Refresh(int oldPercent, int oldWidth) {
  // The width is compared as well as the percentage, because on a 298-pixel bar it can grow by a
  // pixel or two within the same percent.
  if (Percent() != oldPercent || FilledWidth() != oldWidth) update();
}

void TMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Mid));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRect(frame);
  const int filled = FilledWidth();
  if (filled > 0) painter.fillRect(QRect(1, 1, filled, height() - 2), palette().color(QPalette::Highlight));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(Percent()));
}

TSetupDialog::TSetupDialog(const QString& templateName, QWidget* parent) : QDialog(parent) {
  setObjectName(templateName);
  setWindowTitle(kCaption);
}

void TSetupDialog::reject() {
  // QDialog's own reject is not called, so the dialog stays open until the callback's owner hides
  // it; with no callback set, nothing happens.
  if (onCancel_) onCancel_();
}

TWelcomeDialog::TWelcomeDialog(const QString& defDir) : TSetupDialog(QStringLiteral("1")) {
  setWindowIcon(SetupIcon(QStringLiteral("ICON_1")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      Text("Setup will install the application into the following directory, which it will create on your "
           "hard disk.",
           this));
  layout->addWidget(
      Text("If you want to install the software in a different directory and/or drive type the name of the "
           "directory "
           "below:",
           this));
  auto* copyToRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Copy to:"), this);
  copyTo_ = new QLineEdit(defDir, this);
  copyTo_->setObjectName(ControlName(kIdCopyTo));
  // Qt also cuts text already in the field to this limit, so a longer proposed directory is
  // shortened.
  copyTo_->setMaxLength(kCopyToLength);
  label->setBuddy(copyTo_);
  copyToRow->addWidget(label);
  copyToRow->addWidget(copyTo_, 1);
  layout->addLayout(copyToRow);
  ok_ = Button(QStringLiteral("OK"), kIdOk, this);
  ok_->setDefault(true);
  cancel_ = Button(QStringLiteral("Cancel"), kIdCancel, this);
  layout->addLayout(ButtonRow(ok_, cancel_));
  EnableWhileFilled(ok_, copyTo_);
  setMinimumWidth(460);
}

TCopyDialog::TCopyDialog(QWidget* parent) : TSetupDialog(QStringLiteral("2"), parent) {
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("Copying file:"), this));
  fileName_ = new QLabel(this);
  fileName_->setObjectName(ControlName(kIdFileName));
  fileRow->addWidget(fileName_, 1);
  layout->addLayout(fileRow);
  fileMeter_ = new TMeter(this);
  fileMeter_->setObjectName(ControlName(kFileMeter));
  layout->addWidget(fileMeter_);
  layout->addWidget(new QLabel(QStringLiteral("Files copied:"), this));
  filesMeter_ = new TMeter(this);
  filesMeter_->setObjectName(ControlName(kFilesMeter));
  layout->addWidget(filesMeter_);
  cancel_ = Button(QStringLiteral("Cancel"), kIdCancel, this);
  layout->addLayout(ButtonRow(nullptr, cancel_));
  setMinimumWidth(360);
}

// Cancel and Escape reach QDialog's own reject here, which ends a modal run with Rejected; the
// path stays readable afterwards until the dialog is destroyed.
TDiskDialog::TDiskDialog(QWidget* parent, const QString& label, const QString& sourcePath) : QDialog(parent) {
  setObjectName(QStringLiteral("3"));
  setWindowTitle(kCaption);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(SetupIcon(QStringLiteral("ICON_3")).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QStringLiteral("SetUp needs the following disk:"), this));
  auto* diskLabel = new QLabel(label, this);
  diskLabel->setObjectName(ControlName(kIdDiskLabel));
  texts->addWidget(diskLabel);
  top->addLayout(texts, 1);
  layout->addLayout(top);
  sourcePath_ = new QLineEdit(sourcePath, this);
  sourcePath_->setObjectName(ControlName(kIdSourcePath));
  layout->addWidget(sourcePath_);
  ok_ = Button(QStringLiteral("OK"), kIdOk, this);
  ok_->setDefault(true);
  auto* cancel = Button(QStringLiteral("Cancel"), kIdCancel, this);
  layout->addLayout(ButtonRow(ok_, cancel));
  EnableWhileFilled(ok_, sourcePath_);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(400);
}
