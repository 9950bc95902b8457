// The command ids of the program's menu: the number each menu item sends, by which the frame and
// the windows enable, check and rename items, and by which help mode finds an item's help page.
#pragma once

// File
inline constexpr int cmFileNew = 24329;
inline constexpr int cmFileOpen = 24330;
// The numbers do not follow the menu, as 280 between 24330 and 24333 shows; BuildMainMenu alone
// sets the order of the items.
inline constexpr int cmImport = 280;
inline constexpr int cmFileSave = 24333;
inline constexpr int cmFileSaveAs = 24334;
inline constexpr int cmEditPrint = 271;
inline constexpr int cmEditPrintSelection = 272;
inline constexpr int cmPrintBuffer = 224;
inline constexpr int cmPrinterSetup = 270;
inline constexpr int cmSaveBuffer = 223;
inline constexpr int cmOutputFile = 227;
inline constexpr int cmEcho = 226;
inline constexpr int cmExecute = 229;
inline constexpr int cmExit = 24340;
// Edit
inline constexpr int cmUndo = 24325;
inline constexpr int cmCut = 24320;
inline constexpr int cmCopy = 24321;
inline constexpr int cmPaste = 24322;
inline constexpr int cmDelete = 24323;
inline constexpr int cmClearBuffer = 225;
inline constexpr int cmEditBuffer = 273;
inline constexpr int cmEditTree = 244;
// Generate
inline constexpr int cmRandomTrees = 242;
inline constexpr int cmAllTrees = 243;
// Trees
inline constexpr int cmAboutTrees = 274;
inline constexpr int cmSaveToFile = 204;
inline constexpr int cmShow = 205;
inline constexpr int cmPrintTrees = 206;
inline constexpr int cmStatistics = 217;
inline constexpr int cmSelect = 239;
inline constexpr int cmRemoveDuplicates = 279;
inline constexpr int cmPrune = 212;
inline constexpr int cmOrder = 211;
inline constexpr int cmOutgroup = 210;
// First item of the Rooting popup, and so the id by which PopupStatusText recognises that popup;
// cmPartitions and cmReconcile do the same for theirs.
inline constexpr int cmRooted = 213;
inline constexpr int cmRootedWithOutgroup = 215;
inline constexpr int cmUnrooted = 214;
inline constexpr int cmCompareTreeWith = 240;
inline constexpr int cmConsensus = 201;
inline constexpr int cmPartitions = 218;
inline constexpr int cmTriplets = 219;
inline constexpr int cmQuartets = 220;
inline constexpr int cmNni = 238;
inline constexpr int cmAgreement = 245;
inline constexpr int cmReconcile = 235;
inline constexpr int cmMapAll = 246;
inline constexpr int cmPruneEachLeaf = 247;
// The command table also uses 203, 277 and 278 as bare numbers, so a new command must not take
// them.
inline constexpr int cmMapOptions = 276;
inline constexpr int cmHeuristicSearch = 236;
inline constexpr int cmCompareWith = 237;
// Window
inline constexpr int cmTile = 24336;
inline constexpr int cmCascade = 24337;
inline constexpr int cmArrangeIcons = 24335;
// Has a help number in the command table, but no text and no menu item.
inline constexpr int cmCloseAll = 24338;
// These ids have no rows in the command table; CommandStatusText recognises them by range, so a
// new command's number must stay outside it.
inline constexpr int cmFirstWindow = 3840;  // the window list: 3840 to 4095
inline constexpr int cmLastWindow = 4095;
// Help
inline constexpr int cmHelpIndex = 250;
inline constexpr int cmUsingHelp = 251;
// Command ids and help numbers are separate series: 256 is this command here, but in the table it
// is also the help number of cmOutputFile.
inline constexpr int cmUsingMenus = 256;
inline constexpr int cmNexusFormat = 253;
inline constexpr int cmErrorMessages = 252;
inline constexpr int cmHowDoI = 255;
inline constexpr int cmAbout = 221;
inline constexpr int cmTutorial = 257;  // no menu item carries it
