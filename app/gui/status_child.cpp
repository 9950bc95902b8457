/*
 * Turns changes of the sub-window's state into calls of Activated and Deactivated, and holds the
 * status text until the window is active or PostStatus is called.
 */
#include "app/gui/status_child.h"

TStatusChild::TStatusChild(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  state_changes_ = connect(this, &QMdiSubWindow::windowStateChanged, this,
                           [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                             // The signal also comes for changes such as maximizing, so only a
                             // flip of the active flag counts.
                             const bool was = oldState.testFlag(Qt::WindowActive);
                             const bool is = newState.testFlag(Qt::WindowActive);
                             if (is && !was) Activated();
                             if (was && !is) Deactivated();
                           });
}

TStatusChild::~TStatusChild() { disconnect(state_changes_); }

void TStatusChild::SetStatusText(const QString& text) {
  status_text_ = text;
  if (windowState().testFlag(Qt::WindowActive)) PostStatus();
}

void TStatusChild::PostStatus() { emit statusText(status_text_); }

void TStatusChild::Activated() { PostStatus(); }

bool TStatusChild::Command(int) { return false; }

bool TStatusChild::ProfileActive(const TTreeFile&) { return false; }
