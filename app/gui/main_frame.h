// The program's main window: the MDI area with the children, the menu "MAIN_MENU" built from the
// command table, the status line, context help and the one log window.
//
// The menu follows the active child alone: every child is a TStatusChild whose notifications put
// the menu into one of four states (log window, editor, tree window, tree editor) and refine it.
// Commands that a child carries out go to the active child; the others are the frame's own.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_table.h"
#include "app/gui/printer_setup.h"
#include "app/gui/printing.h"
#include "app/gui/settings.h"

class QAction;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class TGuiFrontEnd;
class THelpWindow;
class TLogWindow;
class TStatusChild;
class TStatusLine;
class TTreeFile;
class TTreeWindow;
class TUserDialogs;

class TMainFrame : public QMainWindow, private TSessionObserver {
  Q_OBJECT

 public:
  TMainFrame(TUserDialogs& dialogs, TSettings settings, QWidget* parent = nullptr);
  ~TMainFrame() override;
  TMainFrame(const TMainFrame&) = delete;
  TMainFrame& operator=(const TMainFrame&) = delete;

  TSession& Session() { return session_; }
  QMdiArea& MdiArea() const { return *mdi_; }
  TStatusLine& StatusLine() const { return *status_line_; }
  TLogWindow* LogWindow() const;
  // The menu item of command `id`, or nullptr.
  QAction* Action(int id) const;
  // The popup at `position` of the menu bar, and the Trees popup.
  QMenu* Popup(int position) const;
  QMenu* TreesPopup() const;
  bool HelpMode() const { return help_mode_; }
  bool TreeEditing() const { return tree_editing_; }
  const QString& ExecuteFileName() const { return execute_file_name_; }
  // The printer Printer setup chose (the default one until then), made anew for every job.
  TPrinterFactory Printers();
  // Looked up when first needed: asking CUPS for its default printer costs the start-up a tenth.
  TPrinterSettings& Printer();

  // Puts `child` into the MDI area and listens to its notifications.
  void AddChild(TStatusChild* child);
  // Command `id` as the menu sends it: in help mode its help page instead; the active child's
  // commands to that child; the frame's own here.
  void Command(int id);
  // The help window shows the page of `context`; false when the program has none.
  bool ShowHelp(int context);
  // The Window popup's list of children (ids 3840 on), as it is shown when the popup opens.
  void RefreshWindowList();
  // The file named on the command line: opened as trees, or "File not found".
  void OpenArgument(const QString& fileName);
  // Reads `fileName` as trees; a file that fails to read opens in an editor at the error.
  void OpenAsTrees(const QString& fileName);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void AddItems(QMenu* menu, const std::vector<TMenuEntry>& entries);
  void WatchMenu(QMenu* menu);
  void CreateLogWindow(const char* banner);
  TStatusChild* ActiveChild() const;
  void FrameCommand(int id);
  void ActivateListedWindow(int id);
  // Closes every child but the log window; false when one of them refused.
  bool CloseOtherChildren();
  void CloseAll();
  void ArrangeIcons();

  // The menu states and their refinements, one per notification.
  void LogActive();
  void EditorActive();
  void EditorFile(QPlainTextEdit* editor, const QString& fileName);
  void TreeActive(TStatusChild* window, TTreeFile* document);
  void TreeEditingChanged(TStatusChild* window);
  void SetEnabled(std::initializer_list<int> ids, bool on);
  void SetTreesPopupEnabled(bool on);
  void SetTreesSubPopupEnabled(int position, bool on);

  // The File, display-buffer and Generate commands.
  void FileNew();
  void FileOpen();
  void OpenInEditor(const QString& fileName, const TCommandResult* error);
  void Import();
  void Execute();
  void SaveBuffer();
  void ClearBuffer();
  void OutputFile();
  void ToggleEcho();
  void EditBuffer();
  void RandomTrees();
  void AllTrees();
  void About();
  void CompareWith();
  // A generation or import that failed for another reason than the user's interruption says so.
  void ReportFailure(const TCommandResult& result, bool beep);

  // The session's documents get their tree windows here.
  void DocumentAdded(int n) override;
  void DocumentClosed(int n) override;
  void DocumentActivated(int n) override;
  void DocumentChanged(int n, unsigned changes) override;
  // The tree window of document n, or nullptr.
  TTreeWindow* TreeWindow(int n) const;

  void ShowStatus(const QString& text);
  void Hovered(QAction* action);
  void MenuClosed();
  void LogDestroyed();

  TUserDialogs& dialogs_;
  TSettings settings_;
  // The commands' progress dialogs and questions.
  std::unique_ptr<TGuiFrontEnd> front_end_;
  TSession session_;
  QMdiArea* mdi_;
  TStatusLine* status_line_;
  QPointer<TLogWindow> log_window_;
  QPointer<THelpWindow> help_window_;
  QMenu* window_menu_ = nullptr;
  std::map<int, QAction*> actions_;
  std::vector<std::unique_ptr<QAction>> window_list_;

  bool help_mode_ = false;
  bool tree_editing_ = false;
  bool ending_ = false;
  QString file_name_ = QStringLiteral("*.nex");
  QString output_file_name_;
  TRandomOptions random_options_;
  TAllOptions all_options_;
  QString execute_file_name_;
  QPointer<QPlainTextEdit> execute_editor_;
  std::optional<TPrinterSettings> printer_;
};
