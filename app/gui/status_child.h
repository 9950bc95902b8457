// The program's MDI child windows (tree, editor and log windows): a sub-window of the frame's MDI
// area that keeps a status text and hands it to the frame whenever it becomes active or asks to.
//
// The children tell the frame what it needs to keep its menu right by the notifications below,
// each named after the message it stands for; the frame connects to every child's notifications
// alike and keeps its menu state from them alone. A child emits the ones that concern it.
#pragma once

#include <QMdiSubWindow>
#include <QString>

class QPlainTextEdit;
class TTreeFile;

class TStatusChild : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TStatusChild(QWidget* parent = nullptr);
  ~TStatusChild() override;

  const QString& StatusText() const { return status_text_; }
  // The new text goes to the frame at once when the window is active.
  void SetStatusText(const QString& text);
  // Sends the status text to the frame (UM_POST_STATUS: after activation and when a menu closes).
  void PostStatus();

  // A menu command that the active child carries out (Save, Undo, the Trees menu...); false when
  // this window has none of that id.
  virtual bool Command(int id);
  // UM_PROFILE_ACTIVE: `document` became active in another tree window; the answer is whether this
  // window's document is compatible with it, which UM_IS_COMPATIBLE asks again later.
  virtual bool ProfileActive(const TTreeFile& document);
  virtual bool IsCompatible() const { return false; }

 signals:
  void statusText(const QString& text);                              // UM_STATUS_TEXT
  void editorFile(QPlainTextEdit* editor, const QString& fileName);  // UM_EDITOR_FILE, empty: none
  void treeActive(TStatusChild* window, TTreeFile* document);        // UM_TREE_ACTIVE
  void logActive();                                                  // UM_LOG_ACTIVE
  void editorActive();                                               // UM_EDITOR_ACTIVE
  void logDestroyed();                                               // UM_LOG_DESTROYED
  void distancesEnable(bool on);                                     // UM_DISTANCES_ENABLE
  void treeEditing(TStatusChild* window);                            // UM_TREE_EDITING, nullptr: leaving
  void mappingEnable(bool on);                                       // UM_MAPPING_ENABLE
  void ready();                                                      // UM_READY
  void working();                                                    // UM_WORKING
  void editSelection(int start, int end);                            // UM_EDIT_SELECTION
  void editPaste(bool on);                                           // UM_EDIT_PASTE
  void editUndo(bool on);                                            // UM_EDIT_UNDO
  // The child's own changes to the frame's menu items: enabled or grayed, checked, retitled.
  void enableCommand(int id, bool on);
  void checkCommand(int id, bool on);
  void renameCommand(int id, const QString& text);

 protected:
  // Called when the window becomes the MDI area's active child and when it stops being it; the
  // default posts the status text, and derived windows send their notifications here.
  virtual void Activated();
  virtual void Deactivated() {}

 private:
  QString status_text_ = QStringLiteral(" Ready");
  // Cut when the window is destroyed: the sub-window's own destructor still changes its state.
  QMetaObject::Connection state_changes_;
};
