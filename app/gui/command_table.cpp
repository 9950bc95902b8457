/*
 * Holds the fixed description of the program's commands and menus and answers questions about them
 * by command id. One table gives each command its text, accelerator, status line and help number;
 * the menu tree names commands by id only, so a text is changed in a single place. FindCommand is
 * the way into the table for the shortcut, status and help lookups, each of which has its own
 * answer for an id without a row. Popups have no id, so their status text is found through their
 * first item. Nothing here changes at run time, and graying is given only as the starting state.
 */
#include "app/gui/command_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/gui/command_ids.h"

namespace {

// Each row holds the id, menu text, accelerator, status text and help number. In the text, & marks
// the mnemonic letter. An accelerator must be in Qt's portable spelling, such as "Shift+Delete",
// because CommandShortcuts parses the very string that the menu shows. A null text belongs to a
// command without a menu item, a null status makes CommandStatusText fall back to its
// "Undocumented" line, and help number 0 is also what HelpNumber gives for an unknown id. Ids must
// be unique: FindCommand stops at the first match, so a second row with the same id would never be
// found.
constexpr std::array kCommands{
    TCommandInfo{cmFileNew, "&New", nullptr, " Open an empty editor window", 206},
    TCommandInfo{cmFileOpen, "&Open...", nullptr, " Open an existing file or create a new file", 207},
    TCommandInfo{cmImport, "&Import...", nullptr, " Import trees from a non-NEXUS format file", 316},
    TCommandInfo{cmFileSave, "&Save", nullptr, " Save the file in the active editor window", 208},
    TCommandInfo{cmFileSaveAs, "S&ave as..", nullptr, " Save the file in the active window under a new name",
                 209},
    TCommandInfo{cmEditPrint, "&Print", nullptr, " Print contents of active edit window", 230},
    TCommandInfo{cmEditPrintSelection, "Print se&lection", nullptr,
                 " Print selected text in active edit window", 245},
    TCommandInfo{cmPrintBuffer, "Print &display buffer", nullptr, " Print the contents of the display buffer",
                 246},
    TCommandInfo{cmPrinterSetup, "P&rinter setup...", nullptr, " Select and set up a printer", 231},
    TCommandInfo{cmSaveBuffer, "Sa&ve display buffer...", nullptr, " Save display buffer to a file", 247},
    TCommandInfo{cmOutputFile, "Output &file...", nullptr, " Open an output file for the display buffer",
                 256},
    TCommandInfo{cmEcho, "E&cho output to disk", nullptr, " Toggle writing display buffer contents to disk",
                 248},
    TCommandInfo{cmExecute, "&Execute", nullptr, " Execute the NEXUS file in editor window", 210},
    TCommandInfo{cmExit, "E&xit", nullptr, " Exit the application", 211},
    TCommandInfo{cmUndo, "&Undo", "Alt+Backspace", " Undo the previous editor operation", 249},
    TCommandInfo{cmCut, "&Cut", "Shift+Delete", " Remove the selected text and put it in the Clipboard", 250},
    TCommandInfo{cmCopy, "C&opy", "Ctrl+Insert", " Copy the selected text to the Clipboard", 251},
    TCommandInfo{cmPaste, "&Paste", "Shift+Insert", " Insert text from the Clipboard at the cursor position",
                 252},
    TCommandInfo{cmDelete, "&Delete", "Ctrl+Delete", " Delete the selected text", 253},
    TCommandInfo{cmClearBuffer, "C&lear display buffer", nullptr, " Clear the contents of the display buffer",
                 254},
    TCommandInfo{cmEditBuffer, "&Edit display buffer", nullptr, " Edit the display buffer", 255},
    TCommandInfo{cmEditTree, "&Tree", nullptr, " Edit the tree displayed in the active tree window", 265},
    TCommandInfo{cmRandomTrees, "&Random trees...", nullptr, " Create a profile of random trees", 305},
    TCommandInfo{cmAllTrees, "&All trees...", nullptr, " Create a profile of all possible trees", 304},
    TCommandInfo{cmAboutTrees, "A&bout...", nullptr, " Display information about trees in active tree window",
                 300},
    TCommandInfo{cmSaveToFile, "&Save to file...", nullptr,
                 " Save trees in currently displayed block to a disk file.", 212},
    TCommandInfo{cmShow, "S&how...", nullptr, " Display trees in log window", 215},
    TCommandInfo{cmPrintTrees, "&Print...", nullptr, " Print trees", 216},
    TCommandInfo{cmStatistics, "Stat&istics", nullptr,
                 " Compute tree statistics (Sourdis number, topology, etc.)", 217},
    TCommandInfo{cmSelect, "Se&lect...", nullptr, " Select a subset of trees", 218},
    TCommandInfo{cmRemoveDuplicates, "Remove &duplicate trees", nullptr,
                 " Inactivate duplicates of any active tree", 315},
    TCommandInfo{cmPrune, "Prune or graft lea&ves...", nullptr, " Prune (or graft) leaves from (onto) trees",
                 219},
    TCommandInfo{cmOrder, "Ord&er...", nullptr, " Choose method used to order trees", 214},
    TCommandInfo{cmOutgroup, "&Outgroup...", nullptr, " Define an outgroup to root trees", 220},
    TCommandInfo{cmRooted, "&Rooted", nullptr, " Root all trees", 307},
    TCommandInfo{cmRootedWithOutgroup, "Rooted wit&h outgroup", nullptr,
                 " Root all trees using currently defined outgroup", 309},
    TCommandInfo{cmUnrooted, "&Unrooted", nullptr, " Unroot all trees", 308},
    TCommandInfo{cmCompareTreeWith, "Comp&are tree with...", nullptr,
                 " Compare current tree with another tree", 222},
    TCommandInfo{cmConsensus, "&Consensus...", nullptr, " Compute consensus tree(s)", 223},
    TCommandInfo{cmPartitions, "&Partitions", nullptr,
                 " Compute tree-to-tree distances using partition metric", 261},
    TCommandInfo{cmTriplets, "&Triplets...", nullptr, " Compute tree-to-tree distances using triplets", 262},
    TCommandInfo{cmQuartets, "&Quartets...", nullptr, " Compute tree-to-tree distances using quartets", 263},
    TCommandInfo{cmNni, "&NNI...", nullptr,
                 " Compute tree-to-tree distances using nearest neighbor interchanges", 257},
    TCommandInfo{cmAgreement, "&Agreement subtree", nullptr,
                 " Compute tree-to-tree distances using greatest agreement subtree", 264},
    TCommandInfo{cmReconcile, "&Reconcile with tree", nullptr,
                 " Reconcile current associate tree with current host tree", 310},
    TCommandInfo{cmMapAll, "&Map onto all trees", nullptr,
                 " Map current associate tree onto all active host trees", 311},
    TCommandInfo{cmPruneEachLeaf, "&Prune each leaf", nullptr,
                 " Prune each leaf in turn from host tree before mapping associate tree", 312},
    TCommandInfo{cmMapOptions, "&Options...", nullptr, " Change options for mapping trees", 313},
    TCommandInfo{cmHeuristicSearch, "&Heuristic search...", nullptr,
                 " Heuristic search for most parsimonious host tree(s)", 314},
    TCommandInfo{cmCompareWith, "Compare &with...", nullptr, " Compare current profile with another profile",
                 306},
    TCommandInfo{cmTile, "&Tile", "Shift+F5", " Tile windows on desktop", 290},
    TCommandInfo{cmCascade, "&Cascade", "Shift+F4", " Cascade windows on desktop", 291},
    TCommandInfo{cmArrangeIcons, "Arrange &icons", nullptr, " Arrange all iconized windows", 292},
    TCommandInfo{cmHelpIndex, "&Index", "F1", " Display index of online help topics", 0},
    TCommandInfo{cmUsingHelp, "&Using help", nullptr, " Display online help about the help systems", 0},
    TCommandInfo{cmUsingMenus, "Using the &menus", nullptr, " Display online help about the menus", 0},
    TCommandInfo{cmNexusFormat, "&NEXUS format", nullptr, " Display online help about the NEXUS file format",
                 0},
    TCommandInfo{cmErrorMessages, "&Error messages", nullptr, " Display online help about error messages", 0},
    TCommandInfo{cmHowDoI, "&How do I...?", nullptr, " Display online help about how to do various analyses",
                 0},
    TCommandInfo{cmAbout, "&About TREVISK...", nullptr, " Display version and copyright information", 0},
    // Commands without a menu item.
    TCommandInfo{cmTutorial, nullptr, nullptr, " Display online tutorial", 0},
    TCommandInfo{203, nullptr, nullptr, nullptr, 301},
    TCommandInfo{277, nullptr, nullptr, nullptr, 302},
    TCommandInfo{278, nullptr, nullptr, nullptr, 303},
    TCommandInfo{cmCloseAll, nullptr, nullptr, nullptr, 293},
};

// Only the starting state: the list is not updated as windows open or files are chosen. An id that
// is not listed, known or not, counts as enabled.
constexpr std::array kInitiallyGrayed{
    cmEditPrint, cmEditPrintSelection, cmEcho,       cmExecute, cmUndo, cmCut, cmCopy, cmPaste,
    cmDelete,    cmEditTree,           cmCompareWith};

// Carries the id alone; the text, accelerator and status come from the row in kCommands, so an
// item added to the menu needs a row there too.
TMenuEntry Item(int id) { return {TMenuEntry::TKind::Command, id, nullptr, {}}; }
// Id 0 belongs to no command in the table, so looking up a separator or a popup finds nothing.
TMenuEntry Separator() { return {TMenuEntry::TKind::Separator, 0, nullptr, {}}; }
// A popup brings its own text because it has no row in the table. Its items may be popups
// themselves, which is how the submenus of Trees are made.
TMenuEntry Popup(const char* text, std::vector<TMenuEntry> items) {
  return {TMenuEntry::TKind::Popup, 0, text, std::move(items)};
}

// The order here is the order of the menus. The first item of each popup also serves as its key in
// PopupStatusText, so putting another item first, say cmAllTrees ahead of cmRandomTrees, would
// turn that popup's status line into the "Undocumented" text unless the case there changes too.
// The window list's ids, cmFirstWindow to cmLastWindow, have no entries in this tree.
std::vector<TMenuEntry> BuildMainMenu() {
  return {
      Popup("&File",
            {Item(cmFileNew), Item(cmFileOpen), Item(cmImport), Separator(), Item(cmFileSave),
             Item(cmFileSaveAs), Separator(), Item(cmEditPrint), Item(cmEditPrintSelection),
             Item(cmPrintBuffer), Item(cmPrinterSetup), Separator(), Item(cmSaveBuffer), Item(cmOutputFile),
             Item(cmEcho), Separator(), Item(cmExecute), Separator(), Item(cmExit)}),
      Popup("&Edit", {Item(cmUndo), Separator(), Item(cmCut), Item(cmCopy), Item(cmPaste), Item(cmDelete),
                      Separator(), Item(cmClearBuffer), Item(cmEditBuffer), Separator(), Item(cmEditTree)}),
      Popup("&Generate", {Item(cmRandomTrees), Item(cmAllTrees)}),
      Popup("&Trees",
            {Item(cmAboutTrees),
             Item(cmSaveToFile),
             Item(cmShow),
             Item(cmPrintTrees),
             Separator(),
             Item(cmStatistics),
             Item(cmSelect),
             Item(cmRemoveDuplicates),
             Separator(),
             Item(cmPrune),
             Item(cmOrder),
             Separator(),
             Item(cmOutgroup),
             Popup("&Rooting", {Item(cmRooted), Item(cmRootedWithOutgroup), Item(cmUnrooted)}),
             Separator(),
             Item(cmCompareTreeWith),
             Item(cmConsensus),
             Popup("&Tree-to-tree distances",
                   {Item(cmPartitions), Item(cmTriplets), Item(cmQuartets), Item(cmNni), Item(cmAgreement)}),
             Separator(),
             Popup("&Map trees", {Item(cmReconcile), Item(cmMapAll), Item(cmPruneEachLeaf), Separator(),
                                  Item(cmMapOptions), Separator(), Item(cmHeuristicSearch)}),
             Separator(),
             Item(cmCompareWith)}),
      Popup("&Window", {Item(cmTile), Item(cmCascade), Item(cmArrangeIcons)}),
      Popup("&Help",
            {Item(cmHelpIndex), Item(cmUsingHelp), Separator(), Item(cmUsingMenus), Item(cmNexusFormat),
             Item(cmErrorMessages), Item(cmHowDoI), Separator(), Item(cmAbout)}),
  };
}

}  // namespace

const TCommandInfo* FindCommand(int id) {
  // A linear search, so the order of the rows does not matter. The pointer leads into the constant
  // table and stays valid for the whole run; callers must allow for nullptr, which window-list
  // ids, for example, give.
  const auto* found = std::find_if(kCommands.begin(), kCommands.end(),
                                   [id](const TCommandInfo& command) { return command.Id == id; });
  return found == kCommands.end() ? nullptr : found;
}

QString MenuText(const TCommandInfo& command) {
  QString text = QString::fromUtf8(command.Text);
  // Qt shows what follows a tab in a menu text as the shortcut column: cmUndo gives "&Undo", a tab
  // and "Alt+Backspace". A command without an accelerator gets no tab.
  if (command.Accelerator) text += QLatin1Char('\t') + QString::fromUtf8(command.Accelerator);
  return text;
}

namespace {

// The desktop's standard key for the same command, where it has one.
QKeySequence::StandardKey StandardKey(int id) {
  switch (id) {
    case cmFileOpen:
      return QKeySequence::Open;
    case cmFileSave:
      return QKeySequence::Save;
    case cmExit:
      return QKeySequence::Quit;
    case cmUndo:
      return QKeySequence::Undo;
    case cmCut:
      return QKeySequence::Cut;
    case cmCopy:
      return QKeySequence::Copy;
    case cmPaste:
      return QKeySequence::Paste;
    case cmHelpIndex:
      return QKeySequence::HelpContents;
    // UnknownKey means that there is no desktop key to add. cmDelete comes here too, so its only
    // shortcut is the table's Ctrl+Delete.
    default:
      return QKeySequence::UnknownKey;
  }
}

}  // namespace

// The key is read from the accelerator text the menu shows, so that the two cannot disagree.
QList<QKeySequence> CommandShortcuts(int id) {
  // The accelerator from the menu goes in first, so a caller that wants a single key can take the
  // head of the list. The list is empty for a command that has neither an accelerator nor a
  // standard key.
  QList<QKeySequence> keys;
  const TCommandInfo* command = FindCommand(id);
  if (command && command->Accelerator) {
    // PortableText reads the English key names of the table whatever the user's language; the
    // native form could expect translated names.
    keys.append(
        QKeySequence::fromString(QString::fromLatin1(command->Accelerator), QKeySequence::PortableText));
  }
  for (const QKeySequence& key : QKeySequence::keyBindings(StandardKey(id))) {
    // The desktop may bind the same key as the table. On platforms where Shift+Delete is also a
    // standard key for Cut, it would otherwise be listed twice.
    if (!keys.contains(key)) keys.append(key);
  }
  return keys;
}

bool InitiallyGrayed(int id) {
  return std::find(kInitiallyGrayed.begin(), kInitiallyGrayed.end(), id) != kInitiallyGrayed.end();
}

QString CommandStatusText(int id, bool treeEditing) {
  // Must come before the table lookup, whose row for cmEditTree always describes opening the
  // editor.
  if (id == cmEditTree && treeEditing) return QStringLiteral(" Close the tree editor");
  // Window-list ids have no row, so without this test 3842 would be reported as undocumented.
  if (id >= cmFirstWindow && id <= cmLastWindow) return QStringLiteral(" Activate the selected window");
  const TCommandInfo* command = FindCommand(id);
  // Having a row is not enough, since the status may be null: 203 is in the table for its help
  // number, yet falls through to " Undocumented menu item: 203".
  if (command && command->Status) return QString::fromUtf8(command->Status);
  return QStringLiteral(" Undocumented menu item: %1").arg(id);
}

QString PopupStatusText(int firstItemId) {
  // A popup carries no command id of its own, so the caller passes the id of its first item:
  // cmRooted stands for the Rooting submenu, cmTile for the Window menu.
  switch (firstItemId) {
    case cmFileNew:
      return QStringLiteral(" File management commands (Open, Save,  Print, etc.)");
    case cmUndo:
      return QStringLiteral(" Editor undo and Clipboard access");
    case cmCut:
      return QStringLiteral(" Clipboard access");
    case cmTile:
      return QStringLiteral(" Manipulate and access document windows");
    case cmRooted:
      return QStringLiteral(" Manipulate rooting of trees");
    case cmPartitions:
      return QStringLiteral(" Compute tree-to-tree distances");
    case cmReconcile:
      return QStringLiteral(" Tree mapping routines");
    case cmRandomTrees:
      return QStringLiteral("Generate trees");
    case cmHelpIndex:
      return QStringLiteral(" Access online help");
    case cmAboutTrees:
      return QStringLiteral(" Manipulate trees in the active window");
    default:
      return QStringLiteral(" Undocumented popup menu");
  }
}

QString ChildSystemMenuStatusText(const QString& itemText) {
  static const std::array<std::pair<const char*, const char*>, 6> kItems{{
      {"&Close", " Close the active window"},
      {"Ma&ximize", " Enlarge the active window to its maximum size"},
      {"Mi&nimize", " Iconize the active window"},
      {"&Move", " Move the active window on the desktop"},
      {"&Restore", " Restore the active window to its previous size"},
      {"&Size", " Change the size of the active window"},
  }};
  for (const auto& [item, status] : kItems) {
    // The whole text has to match, with its & and its case: "Ma&ximize" is found, while "Maximize"
    // or a translated item gets the general line below.
    if (itemText == QLatin1String(item)) return QString::fromUtf8(status);
  }
  return QStringLiteral(" Manipulate the active window");
}

int HelpNumber(int id) {
  const TCommandInfo* command = FindCommand(id);
  // 0 covers both an unknown id and a row without a help number, such as those of the Help menu,
  // so a caller cannot tell the two apart from the result.
  return command ? command->Help : 0;
}

const std::vector<TMenuEntry>& MainMenu() {
  // Built on the first call and kept until the program ends, so callers share one tree and may
  // hold on to the reference.
  static const std::vector<TMenuEntry> menu = BuildMainMenu();
  return menu;
}
