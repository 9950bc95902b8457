// The program's command table and menu: every command id with its menu text, accelerator, status
// line text and help page, and the menu "MAIN_MENU" that the frame builds from it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

struct TCommandInfo {
  int Id;
  const char* Text;         // with "&" before the mnemonic; nullptr for ids without a menu item
  const char* Accelerator;  // the key as the menu shows it after a tab, read as its shortcut; nullptr: none
  const char* Status;       // the status line text while the item is highlighted
  int Help;                 // the help page of help mode; 0 for none
};

// The entry of `id`, or nullptr for an id the table does not know.
const TCommandInfo* FindCommand(int id);

// The menu text: the text, then a tab and the accelerator when there is one.
QString MenuText(const TCommandInfo& command);
// The keys of `id`: its own accelerator first, then the desktop's standard key for the same
// command where no accelerator of the program takes it.
QList<QKeySequence> CommandShortcuts(int id);
// Grayed until a window enables it.
bool InitiallyGrayed(int id);

// The status line text of command `id`; Edit|Tree reads differently while the tree editor is open.
QString CommandStatusText(int id, bool treeEditing = false);
// The status line text of a popup, chosen by the id of its first item.
QString PopupStatusText(int firstItemId);
// The status line text of an item of a child window's system menu, by the item's text; the menu's
// own text for an item that has none.
QString ChildSystemMenuStatusText(const QString& itemText);
// The help page of `id` in help mode, 0 when it has none (the Help menu's own items).
int HelpNumber(int id);

// One line of a popup: a command, a separator, or a popup with its own items.
struct TMenuEntry {
  enum class TKind { Command, Separator, Popup };
  TKind Kind;
  int Id = 0;                     // Command
  const char* Text = nullptr;     // Popup
  std::vector<TMenuEntry> Items;  // Popup
};

// The six popups of the menu bar, in order: File, Edit, Generate, Trees, Window, Help.
const std::vector<TMenuEntry>& MainMenu();

// Where popups stand: Trees in the menu bar, and Rooting, Tree-to-tree distances and Map trees in
// the Trees popup. Qt shows a maximized child's window controls in the menu bar's corner, not as
// its first popup, so these places never move.
inline constexpr int kTreesPosition = 3;
inline constexpr int kRootingPosition = 13;
inline constexpr int kDistancesPosition = 17;
inline constexpr int kMapTreesPosition = 19;
