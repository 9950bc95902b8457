// The tree window: the MDI child that shows one document of the session. It draws the current
// tree of the document's current profile below its speed bar, steps through the trees and blocks
// the user chooses there, keeps the frame's Trees menu matching the profile, saves the document
// and, when it closes, closes it in the session.
//
// The window acts on the session's documents through the same commands as the batch front end;
// while it is active its document is the session's active one, so the Trees menu's commands act
// on it. After a command the handler calls Refresh with the result's changes.
//
// The tree editor works inside this window: it sets Editing, draws into the tree area and reads
// the layout; while editing the window refuses to close.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/command_result.h"
#include "app/commands/edit_commands.h"
#include "app/commands/file_commands.h"
#include "app/gui/printing.h"
#include "app/gui/status_child.h"
#include "core/tree.h"
#include "draw/tree_drawing.h"
#include "draw/tree_layout.h"

class QCloseEvent;
class QPainter;
class TProfile;
class TSession;
class TSpeedBar;
class TToolBox;
class TTreeEditor;
class TTreeFile;
class TTreeWindow;
class TUserDialogs;

// The client area of a tree window: the speed bar across its top and the tree below it.
class TTreeArea : public QWidget {
 public:
  explicit TTreeArea(TTreeWindow& window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TTreeWindow& window_;
};

class TTreeWindow : public TStatusChild {
  Q_OBJECT

 public:
  // `document` is one of the session's documents; the session keeps owning it.
  TTreeWindow(TSession& session, TTreeFile& document, TUserDialogs& user, QWidget* parent = nullptr);
  ~TTreeWindow() override;

  // The document, while Number() is not 0.
  TTreeFile& Document() const { return *document_; }
  // The document's number in the session; 0 once the session has closed it.
  int Number() const;
  TSpeedBar& SpeedBar() const { return *speed_bar_; }
  TTreeArea& TreeArea() const { return *area_; }
  const TTreeLayout& Layout() const { return layout_; }

  bool Editing() const { return editing_; }
  void SetEditing(bool editing) { editing_ = editing; }
  // The tree editor while it is open (Edit | Tree), else nullptr; its tool box.
  TTreeEditor* Editor() const { return editor_.get(); }
  TToolBox& ToolBox() const { return *tool_box_; }

  // After a command that changed the document as `changes` (the ch... bits of a command result)
  // say: the title, the block list and the tree box, the view and the status text, and, while
  // the window is active, the Trees menu.
  void Refresh(unsigned changes);
  // The layout computed again, the tree area repainted, the status text rebuilt.
  void RefreshTreeView();
  // The Trees menu's items enabled, grayed and checked as the profile allows.
  void UpdateTreeMenus();

  // The printer of the Trees menu's printing (the print preview, histograms, reconciled trees);
  // the PDF printer until the frame says otherwise.
  void SetPrinters(TPrinterFactory printers) { printers_ = std::move(printers); }

  // Save, Save As and the Trees menu's commands.
  bool Command(int id) override;
  bool ProfileActive(const TTreeFile& document) override;
  bool IsCompatible() const override { return compatible_; }

  // Save (a document without a file name is saved as), Save As; true when the document was saved.
  bool Save();
  bool SaveAs();

  // Shows tree n of the profile (UM_GOTO_TREE).
  void GotoTree(int n);
  // Shows the profile of block-list entry `position` (UM_SELECT_BLOCK).
  void SelectBlock(int position);

  // Paints the tree area's tree; the tree area calls it.
  void PaintTree(QPainter& painter);
  // The tree area has a new size.
  void Resized();

 protected:
  void Activated() override;
  void Deactivated() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TProfile& Profile() const;
  // The profile's current tree decoded for drawing.
  void TakeCurrentTree();
  void ComputeLayout();
  void FillBlockList();
  // The block list's entry of the current profile; -1 when the list leaves it out.
  int BlockPosition() const;
  void ShowTrees();
  void RebuildStatus();
  // Makes the document the session's active one, so that commands act on it.
  void UseDocument();
  // Whether the window may close: not while editing; a modified document is saved first when
  // the user wants it.
  bool MayClose();
  // The file name chosen in the Save As dialog, or nothing when it was cancelled.
  std::optional<std::string> AskSaveAsName();
  // The document saved (Save As with a file name), with the status line saying what is written.
  bool Write(const TSaveOptions& options);
  // Tells the user why a save did not succeed.
  bool Saved(const TCommandResult& result);
  // Edit | Tree: opens the editor on the current tree, or closes it after the keep question.
  void ToggleEditor();
  void OpenEditor();
  void CloseEditor();
  // The system menu's Close item grayed while editing.
  void EnableSystemClose(bool on);

  TSession& session_;
  TTreeFile* document_;
  TUserDialogs& user_;
  TTreeArea* area_;
  TSpeedBar* speed_bar_;
  TTreeLayout layout_;
  TTree shown_;
  bool shown_ok_ = false;
  TLabelCache labels_;
  bool editing_ = false;
  bool compatible_ = false;
  TToolBox* tool_box_;
  std::unique_ptr<TTreeEditor> editor_;
  TEditedTreeState edit_state_;
  TPrinterFactory printers_ = [] { return MakePdfPrinter(); };
};
