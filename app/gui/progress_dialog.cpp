/*
 * Shows the progress of a long command and takes the user's Cancel while the command runs on the
 * same thread. Each template gets its own text items or meter, and the command feeds them through
 * the Show and SetMeter calls, which also process pending events from time to time. Cancel only
 * records a request, so the command has to notice it and then call one of the Finish methods.
 * After that OK closes the dialog, which IsClosed() reports. The frame stays disabled from
 * construction until the dialog is closed or destroyed.
 */
#include "app/gui/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "app/gui/meter.h"

namespace {

const char* Caption(TProgressTemplate dialog) {
  switch (dialog) {
    case TProgressTemplate::ReadingTrees:
      return "Reading Trees";
    case TProgressTemplate::AllTreesInfo:
      return "Generating Trees";
    case TProgressTemplate::TreeToTreeInfo:
      return "Tree-to-Tree Distances";
    case TProgressTemplate::CompareTreeWithInfo:
      return "Compare Tree With";
    case TProgressTemplate::ConsensusInfo:
      return "Consensus";
    case TProgressTemplate::ShowTreesInfo:
      return "Showing Trees";
    case TProgressTemplate::RemoveDuplicatesInfo:
      return "Removing Duplicate Trees";
    case TProgressTemplate::TreesStatisticsInfo:
      return "Computing Statistics";
    case TProgressTemplate::WriteTreesInfo:
      return "Writing Trees";
    case TProgressTemplate::MapTrees:
      return "Mapping Trees";
    case TProgressTemplate::TreeSearch:
      return "Heuristic Search";
    case TProgressTemplate::CheckOutgroup:
      return "Updating Tree Information";
  }
  return "";
}

// A steady clock does not jump when the system time is changed, so the interval between pumps
// stays true.
std::chrono::milliseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

constexpr int kItemWidth = 260;

}  // namespace

// clock_ must be declared before last_pump_, which is initialised by calling it.
TProgressDialog::TProgressDialog(QWidget* frame, TProgressTemplate dialog)
    : QDialog(nullptr), template_(dialog), frame_(frame), clock_(SteadyNow), last_pump_(clock_()) {
  setObjectName(QString::fromLatin1(TemplateName(dialog)));
  setWindowTitle(QString::fromLatin1(Caption(dialog)));
  // Becomes the dialog's layout, which the Add methods fetch back with a static_cast, so it must
  // exist before them and stay a QVBoxLayout.
  new QVBoxLayout(this);
  switch (dialog) {
    case TProgressTemplate::ReadingTrees:
      AddText(piStatus, tr("Status:"));
      AddText(piFileName, tr("File:"));
      AddText(piImportFile, tr("Import file:"));
      AddText(piBlock, tr("Block:"));
      AddText(piTreeNumber, tr("Tree:"));
      break;
    case TProgressTemplate::TreeToTreeInfo:
      AddText(piStatus, tr("Status:"));
      AddText(piMethod, tr("Measure:"));
      AddMeter(QStringLiteral("Trees compared"));
      break;
    case TProgressTemplate::CompareTreeWithInfo:
      AddText(piStatus, tr("Status:"));
      AddText(piMethod, tr("Measure:"));
      break;
    case TProgressTemplate::ConsensusInfo:
      AddText(piStatus, tr("Status:"));
      AddText(piMethod, tr("Method:"));
      AddText(piTreeNumber, tr("Tree:"));
      AddText(piCluster, tr("Cluster:"));
      break;
    case TProgressTemplate::TreeSearch:
      AddText(piStatus, tr("Status:"));
      // These items have plain numbers; ShowText() finds them only under the same ones.
      AddText(145, tr("Method:"));
      AddText(142, tr("Leaves added:"));
      AddText(143, tr("Trees minimizing the criterion:"));
      AddText(144, tr("Minimal value:"));
      AddText(146, tr("Trees remaining to swap on:"));
      AddText(147, tr("Rearrangements tried:"));
      break;
    case TProgressTemplate::AllTreesInfo:
    case TProgressTemplate::ShowTreesInfo:
    case TProgressTemplate::RemoveDuplicatesInfo:
    case TProgressTemplate::TreesStatisticsInfo:
    case TProgressTemplate::WriteTreesInfo:
    case TProgressTemplate::MapTrees:
    case TProgressTemplate::CheckOutgroup:
      AddMeter(QStringLiteral(" Trees"));
      break;
  }
  // Updating the outgroup offers neither OK nor Cancel, so Finish(), reject() and closeEvent() ask
  // HasButtons() first.
  if (dialog != TProgressTemplate::CheckOutgroup) AddButtons();

  if (frame_) frame_->setEnabled(false);
  SetCancelRequested(false);
  // Last, because the centring needs the size with all items in place.
  CentreOverFrame();
}

TProgressDialog::~TProgressDialog() {
  if (frame_) frame_->setEnabled(true);
}

void TProgressDialog::AddText(int item, const QString& label) {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // The text rows share one form, the first entry of the layout. It is made with the first text,
  // so texts have to be added before a meter, whose label would otherwise take that place.
  auto* form = layout->count() > 0 ? qobject_cast<QFormLayout*>(layout->itemAt(0)->layout()) : nullptr;
  if (form == nullptr) {
    form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form);
  }
  auto* text = WithId(new QLabel(this), item);
  text->setTextFormat(Qt::PlainText);
  // Of a fixed size, so that a new text only repaints the item and never lays out the dialog
  // again (a read updates it once per tree), and a long file name does not widen the dialog.
  text->setFixedSize(kItemWidth, text->fontMetrics().height());
  form->addRow(label, text);
  items_[item] = text;
}

void TProgressDialog::AddMeter(const QString& label) {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(new QLabel(label, this));
  meter_ = new TMeter(this);
  meter_->setMinimumWidth(kItemWidth);
  layout->addWidget(meter_);
}

void TProgressDialog::AddButtons() {
  auto* box = new QDialogButtonBox(Qt::Horizontal, this);
  box->setCenterButtons(true);
  ok_ = WithId(box->addButton(QDialogButtonBox::Ok), idOk);
  cancel_ = WithId(box->addButton(QDialogButtonBox::Cancel), idCancel);
  // OK waits for Finish(); until then Enter goes to Cancel, the default button.
  ok_->setEnabled(false);
  ok_->setAutoDefault(false);
  cancel_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &TProgressDialog::Close);
  connect(cancel_, &QPushButton::clicked, this, &TProgressDialog::Cancel);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addSpacing(6);
  layout->addWidget(box);
}

void TProgressDialog::CentreOverFrame() {
  adjustSize();
  if (!frame_) return;
  QWidget* window = frame_->window();
  QRect place(QPoint(), size());
  place.moveCenter(window->frameGeometry().center());
  move(place.topLeft());
  // Kept above the frame by the window manager, as a child dialog would be.
  winId();
  if (QWindow* frameWindow = window->windowHandle()) windowHandle()->setTransientParent(frameWindow);
}

// Handling events on every update would slow the command, so calls within kPumpInterval of the
// last pump return at once unless `now` is set. Were the interval 100 ms, calls 40, 120 and 180 ms
// after construction would pump only at 120.
void TProgressDialog::PumpMessages(bool now) const {
  const std::chrono::milliseconds time = clock_();
  if (!now && time - last_pump_ < kPumpInterval) return;
  // Noted before the events run, so that an update made from one of their handlers does not start
  // another pump straight away.
  last_pump_ = time;
  QCoreApplication::processEvents();
}

// An item the template does not have is ignored, so a command may report the same things to
// different dialogs. The events are still pumped, which keeps Cancel alive.
void TProgressDialog::ShowText(int item, std::string_view text) {
  const auto found = items_.find(item);
  if (found != items_.end()) {
    found->second->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  PumpMessages();
}

void TProgressDialog::ShowNumber(int item, int16_t value) { ShowText(item, std::to_string(value)); }

void TProgressDialog::SetMeterTotal(int16_t total) {
  if (meter_) meter_->SetTotal(total);
  PumpMessages();
}

void TProgressDialog::SetMeterDone(int16_t count) {
  if (meter_) meter_->SetDone(count);
  PumpMessages();
}

void TProgressDialog::FinishSuccessful() { Finish("Successful"); }

void TProgressDialog::FinishTerminated() { Finish("User terminated"); }

void TProgressDialog::Finish(const char* status) {
  ShowText(piStatus, status);
  // Forced, since the pump in ShowText() may have been skipped and the final status would not be
  // painted.
  PumpMessages(true);
  finished_ = true;
  // Without buttons there is nothing to press, and the frame is enabled again when the dialog is
  // destroyed.
  if (!HasButtons()) return;
  cancel_->setDefault(false);
  cancel_->setEnabled(false);
  ok_->setEnabled(true);
  ok_->setDefault(true);
  ok_->setFocus(Qt::OtherFocusReason);
}

// Pumps without regard to the interval, because the click on OK can only arrive through it. A
// caller may therefore wait by calling this repeatedly.
bool TProgressDialog::IsClosed() const {
  PumpMessages(true);
  return closed_;
}

// Before the end this leaves the dialog open, so that the command can stop in its own time and
// show its final status. Once finished it does the same as OK.
void TProgressDialog::Cancel() {
  if (finished_) {
    Close();
  } else {
    SetCancelRequested(true);
  }
}

// The frame is enabled before done() hides the dialog, so that it can become active again. The
// result is Accepted even for a terminated command and says nothing about how it ended.
void TProgressDialog::Close() {
  if (frame_) frame_->setEnabled(true);
  closed_ = true;
  done(QDialog::Accepted);
}

// Escape arrives here. The base class would hide the dialog while the command is still running, so
// it is not called.
void TProgressDialog::reject() {
  if (HasButtons()) Cancel();
}

void TProgressDialog::closeEvent(QCloseEvent* event) {
  // The window's close button is Cancel: the dialog stays until the command has finished.
  if (HasButtons() && finished_) {
    Close();
    event->accept();
  } else {
    if (HasButtons()) Cancel();
    // Ignoring the event keeps the window open, also when Cancel has just been requested.
    event->ignore();
  }
}
