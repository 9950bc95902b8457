/*
 * Runs the main window: it builds the menu, hosts the MDI children and routes each command to the
 * frame or to the active child. Children report back by signals, which set the menu's enabled and
 * checked states and the status line. File commands work through the session; the frame is its
 * observer, so a document added there comes back through DocumentAdded as a new tree window. The
 * menu must exist before the first child is added, since the handlers of child signals look up its
 * actions. On shutdown ending_ keeps LogDestroyed from making another log window.
 */
#include "app/gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "app/commands/buffer_commands.h"
#include "app/commands/compare_with_commands.h"
#include "app/gui/about_dialog.h"
#include "app/gui/command_ids.h"
#include "app/gui/distance_dialogs.h"
#include "app/gui/edit_window.h"
#include "app/gui/external_editor.h"
#include "app/gui/file_mode_dialogs.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/generate_dialogs.h"
#include "app/gui/gui_front_end.h"
#include "app/gui/help_window.h"
#include "app/gui/histogram_window.h"
#include "app/gui/log_window.h"
#include "app/gui/printer_setup.h"
#include "app/gui/printing.h"
#include "app/gui/status_child.h"
#include "app/gui/status_line.h"
#include "app/gui/tree_window.h"
#include "app/gui/user_dialogs.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "profile/profile.h"

namespace {

// These groups are switched together as the active window changes. An id may appear in a group and
// still be carried out by the frame, as cmExecute is.
constexpr std::initializer_list<int> kBufferItems{cmPrintBuffer, cmSaveBuffer, cmClearBuffer, cmEditBuffer};
constexpr std::initializer_list<int> kEditorItems{cmExecute, cmFileSave, cmFileSaveAs, cmEditPrint};
constexpr std::initializer_list<int> kClipboardItems{cmUndo,  cmCut,    cmCopy,
                                                     cmPaste, cmDelete, cmEditPrintSelection};

// The commands that the active child carries out: the editor's and the tree window's.
constexpr std::initializer_list<int> kChildCommands{cmFileSave,
                                                    cmFileSaveAs,
                                                    cmEditPrint,
                                                    cmEditPrintSelection,
                                                    cmUndo,
                                                    cmCut,
                                                    cmCopy,
                                                    cmPaste,
                                                    cmDelete,
                                                    cmEditTree,
                                                    cmAboutTrees,
                                                    cmSaveToFile,
                                                    cmShow,
                                                    cmPrintTrees,
                                                    cmStatistics,
                                                    cmSelect,
                                                    cmRemoveDuplicates,
                                                    cmPrune,
                                                    cmOrder,
                                                    cmOutgroup,
                                                    cmRooted,
                                                    cmRootedWithOutgroup,
                                                    cmUnrooted,
                                                    cmCompareTreeWith,
                                                    cmConsensus,
                                                    cmPartitions,
                                                    cmTriplets,
                                                    cmQuartets,
                                                    cmNni,
                                                    cmAgreement,
                                                    cmReconcile,
                                                    cmMapAll,
                                                    cmPruneEachLeaf,
                                                    cmMapOptions,
                                                    cmHeuristicSearch};

// Decides the routing in Command. A new child command has to be added to the list above, or it
// goes to FrameCommand, whose default case drops it silently.
bool IsChildCommand(int id) {
  return std::find(kChildCommands.begin(), kChildCommands.end(), id) != kChildCommands.end();
}

// The help pages of the Help menu's items.
int HelpMenuPage(int id) {
  switch (id) {
    case cmUsingMenus:
      return 240;
    case cmNexusFormat:
      return 241;
    case cmHowDoI:
      return 242;
    case cmErrorMessages:
      return 243;
    case cmTutorial:
      return 244;
    default:
      // Index and Using help: the contents, which also say how to use the help.
      return kHelpIndexContext;
  }
}

}  // namespace

TMainFrame::TMainFrame(TUserDialogs& dialogs, TSettings settings, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      settings_(std::move(settings)),
      front_end_(std::make_unique<TGuiFrontEnd>(this, dialogs)),
      session_(front_end_.get()),
      mdi_(new QMdiArea),
      status_line_(new TStatusLine) {
  // From here on the session reports document changes to this frame; the destructor takes the
  // observer away again.
  session_.SetObserver(this);
  connect(front_end_.get(), &TGuiFrontEnd::working, this,
          [this] { ShowStatus(QStringLiteral(" Working...")); });
  connect(front_end_.get(), &TGuiFrontEnd::ready, this, [this] { ShowStatus(QStringLiteral(" Ready")); });
  setObjectName(QStringLiteral("MainFrame"));
  setWindowTitle(QStringLiteral("TREVISK 2.0"));
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mdi_, 1);
  layout->addWidget(status_line_);
  setCentralWidget(client);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  // The signal also comes with a null window when the area merely loses its active child, so the
  // list is checked too. The menu falls back to the log window's state only when no child is left.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (!window && mdi_->subWindowList().isEmpty()) {
      LogActive();
      ShowStatus(QStringLiteral(" "));
    }
  });
  // Has to come before the log window is made: the handlers for its signals reach into actions_
  // and the Trees popup.
  BuildMenu();
  CreateLogWindow("TREVISK 2.0");
  ShowStatus(QStringLiteral(" Ready"));
  // Sets the starting menu state directly instead of relying on an activation signal from the new
  // child.
  LogActive();
  resize(900, 640);
}

TMainFrame::~TMainFrame() {
  // Set before anything is torn down, so that a late LogDestroyed does not build a new log window
  // inside a dying frame.
  ending_ = true;
  session_.SetObserver(nullptr);
  // The widgets that Qt destroys after this frame's own parts are gone must not call on it.
  mdi_->disconnect(this);
  for (QMdiSubWindow* window : mdi_->subWindowList()) window->disconnect(this);
}

TLogWindow* TMainFrame::LogWindow() const { return log_window_; }

// Knows the commands of the fixed menu only; the entries of the window list are not entered in
// actions_. Null for other ids, which SetEnabled relies on to skip them.
QAction* TMainFrame::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

// Counts the menu bar's entries from 0 and gives null outside that range. kTreesPosition has to
// agree with the order of MainMenu(), as the callers of TreesPopup count on getting a menu.
QMenu* TMainFrame::Popup(int position) const {
  const QList<QAction*> popups = menuBar()->actions();
  return position >= 0 && position < popups.size() ? popups[position]->menu() : nullptr;
}

QMenu* TMainFrame::TreesPopup() const { return Popup(kTreesPosition); }

void TMainFrame::BuildMenu() {
  menuBar()->setObjectName(QStringLiteral("MAIN_MENU"));
  connect(menuBar(), &QMenuBar::hovered, this, &TMainFrame::Hovered);
  for (const TMenuEntry& popup : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.Text));
    AddItems(menu, popup.Items);
    connect(menu, &QMenu::aboutToHide, this, &TMainFrame::MenuClosed);
    // The window menu is recognised by its first item. If cmTile moves from the front of its
    // popup, the list of open windows no longer appears. A popup without items is not allowed
    // here, as front() needs one.
    if (popup.Items.front().Id == cmTile) {
      window_menu_ = menu;
      connect(menu, &QMenu::aboutToShow, this, &TMainFrame::RefreshWindowList);
    }
  }
}

// Calls itself for nested popups, so a submenu gets the same hover and F1 handling as a top menu,
// and its commands land in the same actions_ map.
void TMainFrame::AddItems(QMenu* menu, const std::vector<TMenuEntry>& entries) {
  WatchMenu(menu);
  for (const TMenuEntry& entry : entries) {
    switch (entry.Kind) {
      case TMenuEntry::TKind::Separator:
        menu->addSeparator();
        break;
      case TMenuEntry::TKind::Popup:
        AddItems(menu->addMenu(QString::fromUtf8(entry.Text)), entry.Items);
        break;
      case TMenuEntry::TKind::Command: {
        // The result is used without a null check: an id in the menu table must also have an entry
        // in the command table.
        const TCommandInfo& command = *FindCommand(entry.Id);
        QAction* action = menu->addAction(MenuText(command));
        action->setObjectName(QStringLiteral("cmd%1").arg(entry.Id));
        action->setData(entry.Id);
        action->setShortcuts(CommandShortcuts(entry.Id));
        action->setEnabled(!InitiallyGrayed(entry.Id));
        const int id = entry.Id;
        connect(action, &QAction::triggered, this, [this, id] { Command(id); });
        // One action per id. If an id stood in two menus, the later action would replace the
        // earlier one here, and the earlier would no longer follow SetEnabled.
        actions_[id] = action;
        break;
      }
    }
  }
}

// The hover signal feeds the status line; the event filter catches F1 while the menu is open.
void TMainFrame::WatchMenu(QMenu* menu) {
  connect(menu, &QMenu::hovered, this, &TMainFrame::Hovered);
  menu->installEventFilter(this);
}

void TMainFrame::CreateLogWindow(const char* banner) {
  // The buffer is started before the view exists, so that the view computes its first scroll
  // ranges from the new contents.
  DisplayBuffer().Init(banner);
  log_window_ = new TLogWindow;
  AddChild(log_window_);
}

void TMainFrame::AddChild(TStatusChild* child) {
  // Makes the MDI area the parent and so the owner of the child. A status child is itself the
  // subwindow, which is why the window list can be cast back to the child types.
  mdi_->addSubWindow(child);
  if (auto* editor = qobject_cast<TNexusEditWindow*>(child)) editor->SetPrinters(Printers());
  if (auto* trees = qobject_cast<TTreeWindow*>(child)) trees->SetPrinters(Printers());
  connect(child, &TStatusChild::statusText, this, &TMainFrame::ShowStatus);
  if (QMenu* system = child->systemMenu()) {
    // System menu items carry no command id, so their status text is looked up by the item's own
    // text.
    connect(system, &QMenu::hovered, this,
            [this](QAction* item) { ShowStatus(ChildSystemMenuStatusText(item->text())); });
    connect(system, &QMenu::aboutToHide, this, &TMainFrame::MenuClosed);
  }
  connect(child, &TStatusChild::editorFile, this, &TMainFrame::EditorFile);
  connect(child, &TStatusChild::treeActive, this, &TMainFrame::TreeActive);
  connect(child, &TStatusChild::logActive, this, &TMainFrame::LogActive);
  connect(child, &TStatusChild::editorActive, this, &TMainFrame::EditorActive);
  // Once the old log window is gone entirely, its view detached from the buffer, the new one comes.
  connect(child, &TStatusChild::logDestroyed, this, &TMainFrame::LogDestroyed, Qt::QueuedConnection);
  connect(child, &TStatusChild::distancesEnable, this,
          [this](bool on) { SetTreesSubPopupEnabled(kDistancesPosition, on); });
  connect(child, &TStatusChild::treeEditing, this, &TMainFrame::TreeEditingChanged);
  connect(child, &TStatusChild::mappingEnable, this,
          [this](bool on) { SetTreesSubPopupEnabled(kMapTreesPosition, on); });
  connect(child, &TStatusChild::ready, this, [this] { ShowStatus(QStringLiteral(" Ready")); });
  connect(child, &TStatusChild::working, this, [this] { ShowStatus(QStringLiteral(" Working...")); });
  connect(child, &TStatusChild::editSelection, this, [this](int start, int end) {
    // Equal ends mean an empty selection: start 5 and end 5 gray the four items, 5 and 9 enable
    // them.
    SetEnabled({cmCut, cmCopy, cmDelete, cmEditPrintSelection}, start != end);
  });
  connect(child, &TStatusChild::editPaste, this, [this](bool on) { SetEnabled({cmPaste}, on); });
  connect(child, &TStatusChild::editUndo, this, [this](bool on) { SetEnabled({cmUndo}, on); });
  connect(child, &TStatusChild::enableCommand, this, [this](int id, bool on) { SetEnabled({id}, on); });
  connect(child, &TStatusChild::checkCommand, this, [this](int id, bool on) {
    if (QAction* action = Action(id)) {
      // Menu actions are made without a check mark; one becomes checkable the first time a child
      // reports a state for it.
      action->setCheckable(true);
      action->setChecked(on);
    }
  });
  connect(child, &TStatusChild::renameCommand, this, [this](int id, const QString& text) {
    if (QAction* action = Action(id)) action->setText(text);
  });
  // New windows take a good part of the area, as a desktop's new windows do.
  const QSize area = mdi_->viewport()->size();
  // At least two thirds of the area and at least 480 x 360; expandedTo never shrinks a child that
  // is already larger. An area of 900 x 600 gives 600 x 400.
  child->resize(
      child->size().expandedTo(QSize(qMax(480, area.width() * 2 / 3), qMax(360, area.height() * 2 / 3))));
  // Each new window a step down and right of the one before, as in a cascade.
  const int step = 24 * static_cast<int>((mdi_->subWindowList().size() - 1) % 8);
  child->move(step, step);
  child->show();
}

TStatusChild* TMainFrame::ActiveChild() const {
  // The current child stays current while the frame itself is not the active window.
  return qobject_cast<TStatusChild*>(mdi_->currentSubWindow());
}

void TMainFrame::Command(int id) {
  if (help_mode_) {
    // Help mode lasts for one command. It is cleared before the page is looked up, so the next
    // command runs normally; when a page is found, the chosen command itself is not run.
    help_mode_ = false;
    if (const int page = HelpNumber(id)) {
      dialogs_.ShowHelp(page);
      return;
    }
    dialogs_.Inform(QStringLiteral("Help not available for Help Menu Item"));
  }
  // The window list's ids are a range, not menu table entries, so they are sorted out first. A
  // child command without an active child is dropped.
  if (id >= cmFirstWindow && id <= cmLastWindow) {
    ActivateListedWindow(id);
  } else if (IsChildCommand(id)) {
    if (TStatusChild* child = ActiveChild()) child->Command(id);
  } else {
    FrameCommand(id);
  }
}

void TMainFrame::FrameCommand(int id) {
  switch (id) {
    case cmFileNew:
      FileNew();
      break;
    case cmFileOpen:
      FileOpen();
      break;
    case cmImport:
      Import();
      break;
    case cmExecute:
      Execute();
      break;
    case cmSaveBuffer:
      SaveBuffer();
      break;
    case cmClearBuffer:
      ClearBuffer();
      break;
    case cmOutputFile:
      OutputFile();
      break;
    case cmEcho:
      ToggleEcho();
      break;
    case cmEditBuffer:
      EditBuffer();
      break;
    case cmRandomTrees:
      RandomTrees();
      break;
    case cmAllTrees:
      AllTrees();
      break;
    case cmAbout:
      About();
      break;
    case cmCompareWith:
      CompareWith();
      break;
    case cmPrintBuffer:
      PrintDisplayBuffer(this, dialogs_, Printers());
      break;
    case cmPrinterSetup:
      RunPrinterSetup(this, dialogs_, Printer());
      break;
    case cmExit:
      // Goes through closeEvent, so a child with something to save can still stop the exit.
      close();
      break;
    case cmTile:
      mdi_->tileSubWindows();
      break;
    case cmCascade:
      mdi_->cascadeSubWindows();
      break;
    case cmArrangeIcons:
      ArrangeIcons();
      break;
    case cmCloseAll:
      CloseAll();
      break;
    case cmHelpIndex:
    case cmUsingHelp:
    case cmUsingMenus:
    case cmNexusFormat:
    case cmErrorMessages:
    case cmHowDoI:
    case cmTutorial:
      // These items go through the same dialogs_.ShowHelp as help mode does, with the page number
      // taken from HelpMenuPage.
      dialogs_.ShowHelp(HelpMenuPage(id));
      break;
    default:
      break;
  }
}

bool TMainFrame::ShowHelp(int context) {
  // Made on the first request and reused afterwards. The frame is its parent and destroys it.
  if (!help_window_) help_window_ = new THelpWindow(this);
  return help_window_->ShowHelp(context);
}

void TMainFrame::RefreshWindowList() {
  // window_list_ owns the actions, and destroying a QAction also takes it out of its menu.
  // Clearing the list therefore removes the old separator and entries before new ones are added.
  window_list_.clear();
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  auto separator = std::make_unique<QAction>();
  separator->setSeparator(true);
  window_menu_->addAction(separator.get());
  window_list_.push_back(std::move(separator));
  // Ids run from cmFirstWindow in the order of subWindowList; windows beyond cmLastWindow are not
  // listed. The third window gets cmFirstWindow + 2 and a text beginning with "&3".
  for (int i = 0; i < windows.size() && cmFirstWindow + i <= cmLastWindow; ++i) {
    const int id = cmFirstWindow + i;
    // The title is put in last, so a "%1" inside a title is not taken for a place marker.
    auto action =
        std::make_unique<QAction>(QStringLiteral("&%1 %2").arg(i + 1).arg(windows[i]->windowTitle()));
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    action->setCheckable(true);
    action->setChecked(windows[i] == mdi_->currentSubWindow());
    connect(action.get(), &QAction::triggered, this, [this, id] { Command(id); });
    window_menu_->addAction(action.get());
    window_list_.push_back(std::move(action));
  }
}

void TMainFrame::ActivateListedWindow(int id) {
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  const int index = id - cmFirstWindow;
  // The index refers to the same list order that RefreshWindowList used. The check covers an id
  // whose window has gone since the menu was filled.
  if (index < windows.size()) {
    // Restores a minimized window first; activating it alone would leave it as an icon.
    windows[index]->showNormal();
    mdi_->setActiveSubWindow(windows[index]);
  }
}

// Lines up minimized windows along the bottom edge from the left. Three icons 160 wide land at x =
// 0, 160 and 320.
void TMainFrame::ArrangeIcons() {
  int x = 0;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (!window->isMinimized()) continue;
    window->move(x, mdi_->viewport()->height() - window->height());
    x += window->width();
  }
}

// Stops at the first child that refuses; those closed before it stay closed. The log window is
// passed over because it refuses until AllowClose(true). The loop walks a copy of the list, so
// closing windows does not disturb it.
bool TMainFrame::CloseOtherChildren() {
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (window != log_window_ && !window->close()) return false;
  }
  return true;
}

// The log window goes last and only when every other child has closed; the frame then makes a
// new one over a new buffer.
void TMainFrame::CloseAll() {
  if (!CloseOtherChildren() || !log_window_) return;
  log_window_->AllowClose(true);
  // If the close is refused after all, the permission is withdrawn, or the user could close the
  // log window later.
  if (!log_window_->close()) log_window_->AllowClose(false);
}

void TMainFrame::closeEvent(QCloseEvent* event) {
  // Set before the children close: the destruction of the log window would otherwise bring up a
  // new one while the program ends.
  ending_ = true;
  bool closed = CloseOtherChildren();
  if (closed && log_window_) {
    log_window_->AllowClose(true);
    closed = log_window_->close();
  }
  if (!closed) {
    // The frame stays open, so both changes are undone: a log window that goes away is replaced
    // again, and the user cannot close it.
    ending_ = false;
    if (log_window_) log_window_->AllowClose(false);
    event->ignore();
    return;
  }
  event->accept();
}

void TMainFrame::LogDestroyed() {
  // The signal arrives queued, so ending_ may have been set since it was sent.
  if (ending_) return;
  CreateLogWindow("TREVISK");
}

bool TMainFrame::eventFilter(QObject* watched, QEvent* event) {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    // F1 on a highlighted item asks for its help page: help mode, and the item is chosen.
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt deliver F1 as an ordinary key press to the menu instead of
      // trying it as a shortcut. The help request itself is handled on that key press.
      event->accept();
      return true;
    }
    // Read before the popups are closed, as closing a menu clears its active item. Submenu entries
    // and separators have no command id to look up; F1 on them is swallowed without effect.
    QAction* action = menu->activeAction();
    if (action && !action->menu() && action->data().isValid()) {
      const int id = action->data().toInt();
      help_mode_ = true;
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      // Queued so that the key event has been handled and the menus are gone before Command shows
      // a page or a message.
      QMetaObject::invokeMethod(
          this, [this, id] { Command(id); }, Qt::QueuedConnection);
    }
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainFrame::ShowStatus(const QString& text) { status_line_->SetText(text); }

void TMainFrame::Hovered(QAction* action) {
  if (!action) return;
  if (const QMenu* popup = action->menu()) {
    const QList<QAction*> items = popup->actions();
    // A popup has no id of its own, so its status text is found through the id of its first item;
    // 0 stands for an empty popup.
    ShowStatus(PopupStatusText(items.isEmpty() ? 0 : items.front()->data().toInt()));
  } else if (action->data().isValid()) {
    ShowStatus(CommandStatusText(action->data().toInt(), tree_editing_));
  }
}

void TMainFrame::MenuClosed() {
  // Puts the active child's own text back in place of the last hover text.
  if (TStatusChild* child = ActiveChild()) {
    child->PostStatus();
  } else {
    ShowStatus(QStringLiteral(" "));
  }
}

void TMainFrame::SetEnabled(std::initializer_list<int> ids, bool on) {
  for (const int id : ids) {
    if (QAction* action = Action(id)) action->setEnabled(on);
  }
}

// Grays the popup's entry in the menu bar. The items inside keep their own enabled flags, so those
// are right again when the popup comes back.
void TMainFrame::SetTreesPopupEnabled(bool on) { TreesPopup()->menuAction()->setEnabled(on); }

void TMainFrame::SetTreesSubPopupEnabled(int position, bool on) {
  // Positions count the separators as well, because actions() includes them. Adding a line to the
  // Trees popup shifts the positions after it.
  const QList<QAction*> items = TreesPopup()->actions();
  if (position < items.size()) items[position]->setEnabled(on);
}

// The menu state for an active log window, also used when no child is open. Echo depends on the
// session having a file to echo to, not on the window.
void TMainFrame::LogActive() {
  SetEnabled(kBufferItems, true);
  SetEnabled({cmEcho}, session_.EchoFileChosen());
  SetEnabled(kEditorItems, false);
  SetEnabled({cmEditTree}, false);
  SetTreesPopupEnabled(false);
  SetEnabled(kClipboardItems, false);
}

void TMainFrame::EditorActive() {
  SetEnabled(kEditorItems, true);
  // The group above has just enabled Execute; without a named file there is nothing to execute, so
  // it is grayed again.
  if (execute_file_name_.isEmpty()) SetEnabled({cmExecute}, false);
  SetEnabled(kBufferItems, false);
  SetTreesPopupEnabled(false);
  SetEnabled({cmEditTree}, false);
  // Paste is set from the clipboard here, while cut, copy, delete and undo follow the editor's own
  // signals.
  SetEnabled({cmPaste}, !QGuiApplication::clipboard()->text().isEmpty());
}

void TMainFrame::EditorFile(QPlainTextEdit* editor, const QString& fileName) {
  QAction* execute = Action(cmExecute);
  // An empty name means there is no file to execute. The name and the editor are set and cleared
  // together, since Execute uses the one to read and the other to find the window.
  if (fileName.isEmpty()) {
    execute->setText(QStringLiteral("&Execute"));
    execute->setEnabled(false);
    execute_file_name_.clear();
    execute_editor_.clear();
    return;
  }
  // The tab puts the bare file name into the menu's shortcut column; the full path is kept in
  // execute_file_name_.
  execute->setText(QStringLiteral("&Execute \t") + QFileInfo(fileName).fileName());
  execute->setEnabled(true);
  execute_file_name_ = fileName;
  execute_editor_ = editor;
}

void TMainFrame::TreeActive(TStatusChild* window, TTreeFile* document) {
  SetTreesPopupEnabled(true);
  SetEnabled({cmEditTree, cmSaveToFile, cmStatistics, cmOrder, cmShow, cmPrintTrees, cmPrune, cmOutgroup},
             true);
  SetTreesSubPopupEnabled(kRootingPosition, true);
  // A missing document or profile counts as too few active trees and grays the distances popup.
  const TProfile* profile = document ? document->CurrentProfile() : nullptr;
  SetTreesSubPopupEnabled(kDistancesPosition, profile && profile->ActiveCount() >= 2);
  SetEnabled({cmExecute, cmEditPrint}, false);
  SetEnabled(kBufferItems, false);
  SetEnabled(kClipboardItems, false);
  SetEnabled({cmFileSave, cmFileSaveAs}, true);
  // Turned off first and back on only if another tree window turns out to be compatible, so a null
  // document leaves it gray.
  SetEnabled({cmCompareWith}, false);
  if (document) {
    bool compatible = false;
    for (QMdiSubWindow* other : mdi_->subWindowList()) {
      auto* child = qobject_cast<TStatusChild*>(other);
      if (!child || child == window || !child->windowTitle().contains(QLatin1String("Tree - ["))) continue;
      // No early exit after a match: each window is asked, because CompareWith later calls
      // IsCompatible on each of them.
      if (child->ProfileActive(*document)) compatible = true;
    }
    SetEnabled({cmCompareWith}, compatible);
  }
  tree_editing_ = false;
}

void TMainFrame::TreeEditingChanged(TStatusChild* window) {
  // A null window ends the editing state. The menus are not restored here; TreeActive does that.
  if (!window) {
    tree_editing_ = false;
    return;
  }
  SetTreesPopupEnabled(false);
  SetEnabled(kEditorItems, false);
  SetEnabled(kBufferItems, false);
  SetEnabled(kClipboardItems, false);
  // Editing keeps this one command available while the other groups are grayed.
  SetEnabled({cmEditTree}, true);
  tree_editing_ = true;
}

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TMainFrame::FileNew() {
  AddChild(new TNexusEditWindow(nullptr, dialogs_, QStringLiteral("Editor"), QString()));
}

void TMainFrame::FileOpen() {
  const std::optional<QString> name = FileOpenDialog(this, dialogs_, file_name_)->Choose();
  if (!name) return;
  // Remembered even if the next dialog is cancelled, so the following Open starts from this name.
  file_name_ = *name;
  if (!QFileInfo::exists(*name)) {
    // A new file: an empty editor that will save under the name.
    AddChild(new TNexusEditWindow(nullptr, dialogs_, QStringLiteral("Editor"), *name));
    return;
  }
  TFileModeDialog mode(this, dialogs_);
  // The result is the id of the button pressed; other results, such as a cancel, open nothing.
  switch (dialogs_.Run(mode)) {
    case idViewTrees:
      OpenAsTrees(*name);
      break;
    case idEditFile:
      OpenInEditor(*name, nullptr);
      break;
    default:
      break;
  }
}

// Opens as trees directly, without asking for the mode as FileOpen does.
void TMainFrame::OpenArgument(const QString& fileName) {
  file_name_ = fileName;
  if (QFileInfo::exists(fileName)) {
    OpenAsTrees(fileName);
  } else {
    dialogs_.Inform(QStringLiteral("File not found"));
  }
}

void TMainFrame::OpenAsTrees(const QString& fileName) {
  // A document read is added to the session, which opens its window (DocumentAdded).
  const TCommandResult result = OpenFile(session_, {fileName.toStdString()});
  // A file that cannot be read as trees opens in the editor with the error handed along. A read
  // that the user stopped opens nothing.
  if (result.Outcome == TOutcome::Failed && !result.UserTerminated()) OpenInEditor(fileName, &result);
}

// The free function of the same name does the work; the leading :: is needed because the member
// hides it. The first callback makes an editor window and adds it to the frame, the second writes
// to the status line.
void TMainFrame::OpenInEditor(const QString& fileName, const TCommandResult* error) {
  ::OpenInEditor(
      fileName, error, settings_.Editor, dialogs_,
      [this](const QString& name) {
        auto* window = new TNexusEditWindow(nullptr, dialogs_, QStringLiteral("Editor"), name);
        AddChild(window);
        return window;
      },
      [this](const QString& text) { ShowStatus(text); });
}

void TMainFrame::Import() {
  // Kept in a variable because the chosen format is read from the dialog after the name has been
  // returned.
  std::unique_ptr<TFileNameDialog> dialog = FileImportDialog(this, dialogs_);
  const std::optional<QString> name = dialog->Choose();
  if (!name) return;
  ReportFailure(ImportTrees(session_, {name->toStdString(), ChosenImportFormat(*dialog)}), true);
}

void TMainFrame::Execute() {
  if (execute_file_name_.isEmpty()) return;
  // The editor that held the file, found before the read: a tree window may take its place.
  TNexusEditWindow* editor = nullptr;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* edit = qobject_cast<TNexusEditWindow*>(window);
    if (edit && edit->EditControl() == execute_editor_) editor = edit;
  }
  // A copy, because windows that open or close during the read can send EditorFile, which changes
  // or clears the member.
  const QString fileName = execute_file_name_;
  const TCommandResult result = ExecuteFile(session_, {fileName.toStdString()});
  if (result.Ok()) {
    // The file now shows as trees; its editor goes without a question, as its file is saved.
    if (editor) editor->deleteLater();
  } else if (result.Outcome == TOutcome::Failed && !result.UserTerminated()) {
    // After a failure the editor stays open, and the error's line and column pick out the
    // offending token in it.
    ShowStatus(Text(result.Message));
    dialogs_.Beep();
    if (editor) editor->SelectErrorToken(result.Line, result.Column);
  }
}

void TMainFrame::SaveBuffer() {
  const std::optional<QString> name = LogSaveFileDialog(this, dialogs_)->Choose();
  if (!name) return;
  ReportFailure(SaveDisplayBuffer(session_, {name->toStdString()}), false);
}

void TMainFrame::ClearBuffer() { (void)ClearDisplayBuffer(session_); }

void TMainFrame::OutputFile() {
  const std::optional<QString> name = LogFileDialog(this, dialogs_, output_file_name_)->Choose();
  if (!name) return;
  bool append = false;
  if (QFileInfo::exists(*name)) {
    TReplaceAppendDialog question(this, dialogs_, *name);
    const int answer = dialogs_.Run(question);
    // A cancelled question leaves the present output file and its menu text as they were.
    if (answer != idReplace && answer != idAppend) return;
    append = answer == idAppend;
  }
  const TCommandResult result = ChooseEchoFile(session_, {name->toStdString(), append});
  if (!result.Ok()) {
    ReportFailure(result, false);
  } else {
    output_file_name_ = *name;
    Action(cmOutputFile)->setText(QStringLiteral("&Output file\t") + QFileInfo(*name).fileName());
  }
  // Taken from the session instead of the result: after a failed choice this shows whether an echo
  // file is still set.
  SetEnabled({cmEcho}, session_.EchoFileChosen());
  if (!session_.EchoFileChosen()) Action(cmEcho)->setChecked(false);
}

void TMainFrame::ToggleEcho() {
  QAction* echo = Action(cmEcho);
  // A check mark is shown only on a checkable action, so this comes before setChecked.
  echo->setCheckable(true);
  const bool on = !DisplayBuffer().EchoOn();
  ReportFailure(SetEchoOutput(session_, on), false);
  // Reads the state back from the buffer, so a failed switch leaves the check mark at what is
  // really in force.
  echo->setChecked(DisplayBuffer().EchoOn());
}

void TMainFrame::EditBuffer() { AddChild(EditDisplayBuffer(nullptr, dialogs_)); }

void TMainFrame::RandomTrees() {
  TRandomTreesDialog dialog(this, dialogs_, random_options_);
  if (dialogs_.Run(dialog) != QDialog::Accepted) return;
  // Stored on acceptance only; the next dialog starts with these values, while a cancelled one
  // changes nothing.
  random_options_ = dialog.Options();
  ReportFailure(GenerateRandom(session_, random_options_), false);
}

void TMainFrame::AllTrees() {
  TAllTreesDialog dialog(this, dialogs_, all_options_);
  if (dialogs_.Run(dialog) != QDialog::Accepted) return;
  all_options_ = dialog.Options();
  ReportFailure(GenerateAll(session_, all_options_), false);
}

void TMainFrame::About() {
  TAboutDialog about(this, dialogs_, settings_.Version);
  dialogs_.Run(about);
}

void TMainFrame::CompareWith() {
  auto* active = qobject_cast<TTreeWindow*>(mdi_->currentSubWindow());
  // Number 0 is treated as no document, both here and for the candidates below.
  if (!active || active->Number() == 0) return;
  // The other tree windows that found themselves compatible when the active one was announced.
  std::vector<TCompatibleWindow> windows;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* tree = qobject_cast<TTreeWindow*>(window);
    if (tree && tree != active && tree->Number() != 0 &&
        tree->windowTitle().contains(QLatin1String("Tree - [")) && tree->IsCompatible()) {
      windows.push_back({tree->Number(), tree->windowTitle()});
    }
  }
  TProfileDialog choice(this, dialogs_, std::move(windows));
  if (dialogs_.Run(choice) != QDialog::Accepted || choice.Document() == 0) return;
  (void)session_.Use(active->Number());
  const int other = choice.Document();
  // The session has just been switched to the active window's document. That has to happen first,
  // because this call and CompareWithDocument are given only the other document.
  TProfileTreeToTreeDialog measure(this, dialogs_, other, CompareWithGrayedMeasures(session_, other));
  if (dialogs_.Run(measure) != QDialog::Accepted) return;
  TCommandResult result = CompareWithDocument(session_, measure.Options());
  ReportFailure(result, false);
  // The result owns the histograms and outlives the modal windows, which refer to them. They are
  // shown one after another.
  for (const std::unique_ptr<THistogram>& histogram : result.Histograms) {
    ShowHistogram(this, dialogs_, *histogram, Printers());
  }
}

TPrinterFactory TMainFrame::Printers() {
  // Looks up the settings when the factory is called, not when it is made, so windows opened
  // before a printer setup use the new settings. It captures this and must not be called after the
  // frame is gone.
  return [this] { return MakePrinter(Printer()); };
}

TPrinterSettings& TMainFrame::Printer() {
  // The defaults are fetched on first use; later calls return the same settings, shared by printer
  // setup and the factories.
  if (!printer_) printer_ = DefaultPrinterSettings();
  return *printer_;
}

void TMainFrame::ReportFailure(const TCommandResult& result, bool beep) {
  // Silent for success, for a command the user stopped and for a failure without a message.
  if (result.Outcome != TOutcome::Failed || result.UserTerminated() || result.Message.empty()) return;
  if (beep) dialogs_.Beep();
  dialogs_.Inform(Text(result.Message));
}

// Null when no open tree window shows document n.
TTreeWindow* TMainFrame::TreeWindow(int n) const {
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* tree = qobject_cast<TTreeWindow*>(window);
    if (tree && tree->Number() == n) return tree;
  }
  return nullptr;
}

void TMainFrame::DocumentAdded(int n) {
  // Reached through the session's observer, so opening, importing and generating need not make
  // windows themselves. A number without a document is ignored.
  if (TTreeFile* document = session_.Document(n)) AddChild(new TTreeWindow(session_, *document, dialogs_));
}

// The closing window closes its document: nothing is left to do here.
void TMainFrame::DocumentClosed(int) {}

// A tree window makes its document the active one when it becomes active itself.
void TMainFrame::DocumentActivated(int) {}

void TMainFrame::DocumentChanged(int n, unsigned changes) {
  // A change may concern a document that has no window; it is then passed over.
  if (TTreeWindow* window = TreeWindow(n)) window->Refresh(changes);
}
