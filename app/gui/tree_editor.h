// The tree editor of a tree window: a private copy of one stored tree, drawn with bands on the
// window's tree area and changed with the mouse by the nine tools, with one level of undo.
//
// The editor takes the area's mouse, key and paint events while it lives (an event filter), so the
// window only creates it when the editor opens and destroys it when it closes. It draws into its
// own picture of the area and repaints only what a change touched: a highlighted band, the region
// of a changed clade, the rubber band of a drag on top of the picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

#include "app/gui/edit_tools.h"
#include "draw/tree_layout.h"

class QPainter;
class QWidget;
class TLabelTable;
class TTreeList;
class TUserDialogs;

class TTreeEditor : public QObject {
  Q_OBJECT

 public:
  // An editor of tree `number` of `trees` decoded straight from storage, drawn on `area` below
  // `topMargin` pixels (the speed bar); nullptr when there is no such tree or no memory for it.
  static std::unique_ptr<TTreeEditor> Open(QWidget& area, int topMargin, const TTreeList& trees, int number,
                                           const TLabelTable& labels, TUserDialogs& user);
  TTreeEditor(QWidget& area, int topMargin, std::unique_ptr<TEditTree> tree, const TLabelTable& labels,
              TUserDialogs& user);
  ~TTreeEditor() override;

  // The tree as edited. While a clade is expanded it is that clade; FullTree puts it back first.
  TEditTree& EditTree() { return *edit_; }
  TEditTree& FullTree();
  int CurrentTool() const { return tool_; }
  bool TreeChanged() const { return changed_; }
  bool Zoomed() const { return edit_->Zoomed(); }
  bool Dragging() const { return dragging_; }
  bool CanUndo() const { return undo_ready_; }
  const TNode* HighlightedNode() const { return highlighted_; }
  // The picture of the area as the editor has drawn it.
  const QImage& Picture() const { return picture_; }
  QString UndoText() const;
  QString StatusText() const { return ToolStatusTextFor(tool_); }

  // UM_TOOL_CHOSEN: the tool's cursor, its Undo text (grayed) and status text.
  void SelectTool(int tool);
  // Swaps the edited tree and the undo copy.
  void Undo();

  // The pointer at `point` of the area, as the mouse messages deliver it.
  void MouseMove(QPoint point);
  void MousePress(QPoint point);
  void MouseRelease(QPoint point);
  // Ends a drag without a change.
  void CancelDrag();

  // Lays the tree out in the area again and redraws all of it (size changes, undo, rerooting).
  void RepaintAll();
  // Redraws the region of `node`'s clade with the tree laid out again, only the clade drawn.
  void RedrawClade(const TNode* node);

 signals:
  void statusText(const QString& text);
  // The Undo item's text and whether it is enabled.
  void undoState(const QString& text, bool enabled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString ToolStatusTextFor(int tool) const;
  QColor TextColour() const;
  QColor BackgroundColour() const;
  void Highlight(const TNode* node, bool on);
  void DropHighlight();
  void DrawBand(QPainter& painter, const TNode& node) const;
  void PrepareLabels(QPainter& painter) const;
  void DrawLabel(QPainter& painter, const TNode& leaf, int ascent) const;
  std::unique_ptr<TEditTree> UndoCopy();
  void KeepUndo(std::unique_ptr<TEditTree> copy);
  void SaveUndo();
  void Press(TNode* node, QPoint point);
  void EndDrag();
  void UpdateLine(QPoint oldEnd, QPoint newEnd);
  void PaintArea();
  void Beep();

  QWidget& area_;
  int top_margin_;
  std::unique_ptr<TEditTree> edit_;
  std::unique_ptr<TEditTree> undo_;
  const TLabelTable& labels_;
  TUserDialogs& user_;
  TTreeLayout layout_;
  QImage picture_;
  int tool_ = toolMove;
  TNode* pressed_ = nullptr;
  const TNode* highlighted_ = nullptr;
  bool dragging_ = false;
  QPoint drag_start_, drag_end_;
  bool changed_ = false;
  bool undo_ready_ = false;
};
