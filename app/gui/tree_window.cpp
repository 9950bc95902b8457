/*
 * Shows the current tree of one session document in a child window, with a speed bar above it, and
 * lets a tree editor take over the same area. Refresh, SelectBlock and GotoTree fetch the current
 * tree into shown_ and ask for a repaint; PaintTree then draws it with the stored layout. Saving
 * and the Trees menu work on the session's active document, so UseDocument comes before them.
 * Number() is 0 once the session has closed the document, and several methods return early then.
 * While editing_ is set, the status line belongs to the editor and the window refuses to close.
 */
#include "app/gui/tree_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/speed_bar.h"
#include "app/gui/tool_box.h"
#include "app/gui/tree_editor.h"
#include "app/gui/trees_menu.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "compare/profile_comparison.h"
#include "draw/fonts.h"
#include "files/tree_file.h"
#include "mapping/map_trees.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// The editor's branch bands in a tree window: 2 pixels each side of a branch.
constexpr int kEdgeHalfWidth = 2;
// Changes after which the block list may hold other entries (the host trees gained or lost
// their last active tree).
constexpr unsigned kBlockChanges = chDocumentAdded | chBlockListChanged | chProfileChanged | chTreesChanged;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TTreeArea::TTreeArea(TTreeWindow& window) : window_(window) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TTreeArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  window_.PaintTree(painter);
}

void TTreeArea::resizeEvent(QResizeEvent*) { window_.Resized(); }

TTreeWindow::TTreeWindow(TSession& session, TTreeFile& document, TUserDialogs& user, QWidget* parent)
    : TStatusChild(parent), session_(session), document_(&document), user_(user) {
  area_ = new TTreeArea(*this);
  speed_bar_ = new TSpeedBar(user, area_);
  speed_bar_->setGeometry(0, 0, area_->width(), TSpeedBar::kHeight);
  setWidget(area_);
  setWindowTitle(Text(session_.Title(Number())));
  connect(speed_bar_, &TSpeedBar::gotoTree, this, &TTreeWindow::GotoTree);
  connect(speed_bar_, &TSpeedBar::selectBlock, this, &TTreeWindow::SelectBlock);
  tool_box_ = new TToolBox(area_);
  tool_box_->hide();
  connect(tool_box_, &TToolBox::toolChosen, this, [this](int tool) {
    if (editor_ != nullptr) editor_->SelectTool(tool);
  });
  // The list starts on its first entry: a document that would show a profile the list leaves out
  // (host trees of which none is active) shows the first block instead.
  const std::vector<std::string> blocks = BlockList(document);
  if (!blocks.empty() && BlockPosition() < 0) {
    document.CurrentIndex = static_cast<int16_t>(BlockProfileIndex(document, 0));
  }
  FillBlockList();
  ShowTrees();
  TakeCurrentTree();
  ComputeLayout();
  RebuildStatus();
}

TTreeWindow::~TTreeWindow() = default;

int TTreeWindow::Number() const { return session_.NumberOf(document_); }

TProfile& TTreeWindow::Profile() const { return *document_->CurrentProfile(); }

void TTreeWindow::Refresh(unsigned changes) {
  if (Number() == 0) return;
  if ((changes & chDocumentRenamed) != 0) setWindowTitle(Text(session_.Title(Number())));
  if ((changes & kBlockChanges) != 0) FillBlockList();
  ShowTrees();
  TakeCurrentTree();
  RefreshTreeView();
  // The menu commands are shared between windows, so only the active one may set them; the others
  // catch up in Activated.
  if (windowState().testFlag(Qt::WindowActive)) UpdateTreeMenus();
}

void TTreeWindow::RefreshTreeView() {
  ComputeLayout();
  area_->update(0, TSpeedBar::kHeight, area_->width(), area_->height() - TSpeedBar::kHeight);
  RebuildStatus();
}

void TTreeWindow::UpdateTreeMenus() {
  if (Number() == 0) return;
  const TProfile& profile = Profile();
  const bool resolved = profile.HasAll(pfFullyResolved);
  emit enableCommand(cmNni, resolved);
  emit enableCommand(cmAgreement, resolved);

  const int rooting = profile.RootingState();
  emit checkCommand(cmRooted, rooting == rsRooted);
  emit checkCommand(cmUnrooted, rooting == rsUnrooted);
  emit checkCommand(cmRootedWithOutgroup, rooting == rsOutgroup);
  emit enableCommand(cmRootedWithOutgroup, profile.OutgroupValid);

  emit enableCommand(cmQuartets, profile.Selection.ActiveCount >= 4);

  const bool severalActive = profile.ActiveCount() >= 2;
  emit enableCommand(cmConsensus, severalActive);
  emit enableCommand(cmCompareTreeWith, severalActive);
  emit enableCommand(cmRemoveDuplicates, severalActive);
  emit enableCommand(cmSelect, profile.TreeCount() >= 2);
  emit distancesEnable(severalActive);

  const TProfile* main = document_->Main();
  // The main profile is not mapped onto itself, and without one there is nothing to map onto. The
  // return leaves the three commands at the end as they were.
  if (&profile == main || main == nullptr) {
    emit mappingEnable(false);
    return;
  }
  emit mappingEnable(true);
  const bool hostTrees = main->ActiveCount() > 0;
  // Without active host trees the count does not matter and the three commands below are on. With
  // them, 3 hosts enable cmReconcile and cmMapAll but not cmPruneEachLeaf, which needs 4.
  const int hosts = hostTrees ? HostCount(profile, *main) : 0;
  emit enableCommand(cmReconcile, !hostTrees || hosts >= 3);
  emit enableCommand(cmMapAll, !hostTrees || hosts >= 3);
  emit enableCommand(cmPruneEachLeaf, !hostTrees || hosts >= 4);
}

bool TTreeWindow::Command(int id) {
  switch (id) {
    case cmFileSave:
      Save();
      return true;
    case cmFileSaveAs:
      SaveAs();
      return true;
    case cmEditTree:
      ToggleEditor();
      return true;
    case cmUndo:
      if (editor_ == nullptr) return false;
      editor_->Undo();
      return true;
    default:
      // The Trees menu acts on the session's active document.
      UseDocument();
      return TTreesMenu(*this, session_, user_, printers_).Command(id);
  }
}

bool TTreeWindow::ProfileActive(const TTreeFile& document) {
  const TProfile* other = document.Main();
  // Two profiles fit only when they share at least 3 labels; 2 are too few. The answer is also
  // kept in compatible_.
  compatible_ = other != nullptr && SharedLabelCount(*other, Profile()) > 2;
  return compatible_;
}

bool TTreeWindow::Save() {
  if (document_->FileName.empty()) return SaveAs();
  return Write({});
}

bool TTreeWindow::SaveAs() {
  const std::optional<std::string> name = AskSaveAsName();
  if (!name) return false;
  const bool saved = Write({*name});
  setWindowTitle(Text(session_.Title(Number())));
  return saved;
}

bool TTreeWindow::Write(const TSaveOptions& options) {
  // SaveDocument is given only the session and its options, so this document must be the active
  // one before the call.
  UseDocument();
  SetStatusText(options.FileName || session_.Modified(Number())
                    ? QStringLiteral(" Saving to NEXUS file...")
                    : QStringLiteral(" Writing object to TVS stream..."));
  // The lambda ends the wait cursor together with the save, so that it is gone before Saved can
  // open a message box.
  const TCommandResult result = [&] {
    const TWaitCursor wait;
    return SaveDocument(session_, options);
  }();
  RebuildStatus();
  return Saved(result);
}

bool TTreeWindow::Saved(const TCommandResult& result) {
  if (result.Ok()) return true;
  // The report is in the display buffer; a window that stays open because of it says why.
  if (!result.Message.empty()) {
    user_.Message(QStringLiteral("TREVISK"), Text(result.Message), TMessageButtons::Ok,
                  TMessageIcon::Exclamation);
  }
  return false;
}

std::optional<std::string> TTreeWindow::AskSaveAsName() {
  const std::unique_ptr<TFileNameDialog> dialog = ProfileSaveAsDialog(this, user_, Text(document_->FileName));
  const std::optional<QString> name = dialog->Choose();
  if (!name) return std::nullopt;
  return name->toStdString();
}

void TTreeWindow::GotoTree(int n) {
  TProfile& profile = Profile();
  if (n == profile.CurrentTreeNumber()) return;
  profile.SetCurrentTree(n);
  TakeCurrentTree();
  // No new layout is needed: it is computed from the area, the active count and the labels of the
  // profile, and going to another tree changes none of them.
  area_->update(0, TSpeedBar::kHeight, area_->width(), area_->height() - TSpeedBar::kHeight);
}

void TTreeWindow::SelectBlock(int position) {
  // The position counts entries of the list, the index profiles of the document; the two differ by
  // one while the main profile is not listed. An index without a profile leaves the current block
  // alone.
  const int index = BlockProfileIndex(*document_, position);
  if (document_->Profile(index) == nullptr) return;
  document_->CurrentIndex = static_cast<int16_t>(index);
  ShowTrees();
  TakeCurrentTree();
  RefreshTreeView();
  UpdateTreeMenus();
}

void TTreeWindow::PaintTree(QPainter& painter) {
  if (!shown_ok_ || Number() == 0) return;
  const bool active = Profile().IsCurrentActive();
  const QColor colour = active ? QColor(Qt::black) : QColor(static_cast<QRgb>(kInactiveColour));
  painter.setFont(LabelFont(QString(), layout_.FontHeight, false, false));
  painter.setBackgroundMode(Qt::TransparentMode);
  QPen pen(colour);
  pen.setWidth(layout_.PenWidth);
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  painter.setBrush(colour);
  // The inactive colour goes into a copy, because layout_ is kept and used again once an active
  // tree is current.
  TTreeLayout layout = layout_;
  if (!active) layout.TextColour = kInactiveColour;
  Draw(painter, shown_, layout, Profile().Labels, dsRectangular, TLabelAnchor::Top, &labels_);
}

void TTreeWindow::Resized() {
  speed_bar_->setGeometry(0, 0, area_->width(), TSpeedBar::kHeight);
  tool_box_->MoveToBottomLeft();
  if (Number() != 0) ComputeLayout();
}

void TTreeWindow::Activated() {
  if (Number() == 0) return;
  UseDocument();
  if (editing_) {
    emit treeEditing(this);
    emit checkCommand(cmEditTree, true);
  } else {
    emit checkCommand(cmEditTree, false);
    RebuildStatus();
    emit treeActive(this, document_);
  }
  TStatusChild::Activated();
  UpdateTreeMenus();
  if (editor_ == nullptr) return;
  tool_box_->show();
  // Deactivated gave the shared Undo item its plain text and turned it off, so the state of an
  // editor that is still open is put back here.
  emit renameCommand(cmUndo, editor_->UndoText());
  emit enableCommand(cmUndo, editor_->CanUndo());
}

void TTreeWindow::Deactivated() {
  emit renameCommand(cmUndo, QStringLiteral("Undo\tAlt+BkSp"));
  emit enableCommand(cmUndo, false);
  emit checkCommand(cmEditTree, false);
  if (editing_) emit treeEditing(nullptr);
  tool_box_->hide();
}

void TTreeWindow::ToggleEditor() {
  if (editor_ == nullptr) {
    OpenEditor();
  } else {
    CloseEditor();
  }
}

void TTreeWindow::OpenEditor() {
  if (Number() == 0) return;
  UseDocument();
  const TProfile& profile = Profile();
  // The editor decodes its own tree but keeps a reference to the profile's labels, so the profile
  // must outlive it.
  editor_ = TTreeEditor::Open(*area_, TSpeedBar::kHeight, profile.Trees, profile.CurrentTreeNumber(),
                              profile.Labels, user_);
  if (editor_ == nullptr) {
    user_.Inform(QStringLiteral("There is no tree to edit."));
    return;
  }
  // The editor paints in place of the window's tree, so choosing another tree or block is blocked
  // until it closes.
  speed_bar_->setEnabled(false);
  // Connected before SelectTool below, whose undoState and statusText signals set the menu item
  // and the status line.
  connect(editor_.get(), &TTreeEditor::statusText, this, &TTreeWindow::SetStatusText);
  connect(editor_.get(), &TTreeEditor::undoState, this, [this](const QString& text, bool on) {
    emit renameCommand(cmUndo, text);
    emit enableCommand(cmUndo, on);
  });
  tool_box_->MoveToBottomLeft();
  tool_box_->show();
  tool_box_->raise();
  // The tool box presses its button without a signal, so the editor is told separately.
  tool_box_->SelectTool(toolMove);
  editor_->SelectTool(toolMove);
  editing_ = true;
  emit treeEditing(this);
  emit checkCommand(cmEditTree, true);
  EnableSystemClose(false);
  edit_state_ = StoredTreeState(session_);
}

void TTreeWindow::CloseEditor() {
  unsigned changes = 0;
  if (editor_->TreeChanged()) {
    const TAnswer answer =
        user_.Message(QStringLiteral("TREVISK"), QStringLiteral("Tree being edited has changed. Keep tree?"),
                      TMessageButtons::YesNoCancel, TMessageIcon::Question);
    // Cancel leaves the editor open with its changes, and so does the return further down when the
    // tree could not be kept.
    if (answer == TAnswer::Cancel) return;
    if (answer == TAnswer::Yes) {
      UseDocument();
      // FullTree leaves an expanded clade first, so that the whole tree is stored and not just the
      // part on screen.
      const TCommandResult result = KeepEditedTree(session_, editor_->FullTree(), edit_state_);
      if (!result.Ok()) {
        if (!result.Message.empty()) user_.Inform(Text(result.Message));
        return;
      }
      changes = result.Changes;
    }
  }
  // The editor must go before Refresh, since its filter would still take the area's paint events,
  // and editing_ must be cleared before RebuildStatus, which does nothing while it is set.
  editor_.reset();
  tool_box_->hide();
  editing_ = false;
  emit treeEditing(nullptr);
  RebuildStatus();
  emit treeActive(this, document_);
  emit checkCommand(cmEditTree, false);
  emit renameCommand(cmUndo, QStringLiteral("Undo\tAlt+BkSp"));
  emit enableCommand(cmUndo, false);
  speed_bar_->setEnabled(true);
  EnableSystemClose(true);
  // After No, or with nothing changed, changes is 0: the title and block list are left alone, but
  // the stored tree is fetched and drawn again.
  Refresh(changes);
}

void TTreeWindow::EnableSystemClose(bool on) {
  QMenu* menu = systemMenu();
  if (menu == nullptr) return;
  for (QAction* action : menu->actions()) {
    // The close entry is recognised by its shortcut or, failing that, by its text. A close event
    // that arrives by another route is still refused by MayClose.
    if (action->shortcuts().contains(QKeySequence::Close) || action->text().contains(QStringLiteral("Close")))
      action->setEnabled(on);
  }
}

void TTreeWindow::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  // The document leaves the session only after MayClose has agreed, so a refused close changes
  // nothing there.
  session_.Close(Number());
  TStatusChild::closeEvent(event);
}

bool TTreeWindow::MayClose() {
  if (editing_) {
    user_.Message(QStringLiteral("TREVISK"),
                  QStringLiteral("You must exit the tree editor before closing a Tree window.\n\n"
                                 "(Choose the Edit | Tree command to close the editor.)"),
                  TMessageButtons::Ok, TMessageIcon::None);
    return false;
  }
  const int n = Number();
  // A document the session has closed already leaves nothing to ask about.
  if (n == 0 || !session_.Modified(n)) return true;
  const QString name = document_->FileName.empty()
                           ? QStringLiteral("(Untitled%1)").arg(session_.UntitledCount() - 1)
                           : Text(document_->FileName);
  const TAnswer answer = user_.Message(
      QStringLiteral("TREVISK"), QStringLiteral("Tree(s) in file %1 has been modified. Save?").arg(name),
      TMessageButtons::YesNoCancel, TMessageIcon::Question);
  // Yes lets the window close only if SaveAs succeeds: a cancelled file dialog or a failed write
  // gives false, as Cancel does here, and the window stays open. No closes it without saving.
  if (answer == TAnswer::Yes) return SaveAs();
  return answer == TAnswer::No;
}

void TTreeWindow::TakeCurrentTree() {
  const TProfile& profile = Profile();
  // A tree that cannot be drawn is left out of the picture, not reported to the next command.
  const bool hadError = HasError();
  shown_ok_ = profile.GetTree(profile.CurrentTreeNumber(), shown_, true);
  // A failed fetch clears only the error it raised itself; one that was already pending is left
  // for its own report.
  if (!shown_ok_ && !hadError) ResetErrorInfo();
}

void TTreeWindow::ComputeLayout() {
  const TProfile& profile = Profile();
  const uint32_t text = area_->palette().color(QPalette::Text).rgb() & 0xFFFFFFu;
  layout_ = ComputeWindowLayout(*area_, area_->rect(), TSpeedBar::kHeight, profile.Selection.ActiveCount,
                                profile.Labels, text);
  layout_.EdgeHalfWidth = kEdgeHalfWidth;
}

void TTreeWindow::FillBlockList() {
  QStringList entries;
  for (const std::string& entry : BlockList(*document_)) entries.append(Text(entry));
  const int selected = BlockPosition();
  // A position past the end becomes -1, no selection: with 3 entries, 2 is passed on and 3 is not.
  speed_bar_->SetBlocks(entries, selected < entries.size() ? selected : -1, document_->LastProfile > 0);
}

int TTreeWindow::BlockPosition() const {
  const bool mainListed = document_->Main() != nullptr && document_->Main()->ActiveCount() > 0;
  // The main profile takes up the first entry only while it has an active tree. With it listed,
  // index 2 is position 2; without it, position 1, and index 0 gives -1, which the constructor
  // corrects.
  return document_->CurrentIndex - (mainListed ? 0 : 1);
}

void TTreeWindow::ShowTrees() {
  const TProfile& profile = Profile();
  speed_bar_->SetTrees(profile.TreeCount(), profile.CurrentTreeNumber());
}

void TTreeWindow::RebuildStatus() {
  // While the editor is open, its tool texts hold the status line and must not be overwritten.
  if (!editing_) SetStatusText(Text(Profile().StatusText()));
}

void TTreeWindow::UseDocument() {
  const int n = Number();
  // Does nothing when the document is closed or already active. The result is dropped, as n has
  // just been looked up in the session.
  if (n != 0 && session_.ActiveNumber() != n) (void)session_.Use(n);
}
