// Every control of the environment pages this dialog has, through the page's OK and the
// environment's saving, read back from storage by the value's own name and bit: in the
// registry and in TwRegIni.ini. The table states the storage, not the binding tables, so
// that a wrong field, bit or inversion in either shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "config/EnvSettings.h"
#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/TabModeDialog.h"
#include "dialogs/ToolbarCustomize.h"
#include "config/SettingsAccessors.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/tests/Boxes.h"

#include <tlhelp32.h>  // after windows.h

namespace {

enum Kind { CHECK, RADIO, NUMBER, TEXT, COMBO, LIST };

struct ControlCase {
  int templateId;
  Kind kind;
  int control;
  const char* input;     // NUMBER and TEXT: typed; COMBO: the index; LIST: an entry added
  const char* value;     // "Name" a number, "Name#n" byte n of a binary value, "$Name" a text
  uint32_t mask;         // 0: the whole value
  uint32_t on, off;      // CHECK: stored (masked) when checked / cleared; others: on
  const char* text;      // "$" values: the text expected
  void (*prepare)(HWND page);
};

void Click(HWND page, int id) { SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id))); }
void On(HWND page, int id) {
  CheckDlgButton(page, id, BST_CHECKED);
  Click(page, id);
}

void UnitDots(HWND page) {
  On(page, 562);
  SendDlgItemMessageW(page, 1551, CB_SETCURSEL, 1, 0);
}
void SizeMaximised(HWND page) { On(page, 561); }
void FunctionKeys(HWND page) { On(page, 335); }
void MultiSelect(HWND page) { On(page, 1267); }
void BackupFolder(HWND page) {
  On(page, 190);
  SendDlgItemMessageW(page, 2184, CB_SETCURSEL, 0, 0);
}
void UpdateTheFile(HWND page) { ChooseRadio(page, 406); }
void NotBackground(HWND page) {
  CheckDlgButton(page, 508, BST_UNCHECKED);
  Click(page, 508);
}
void Timestamps(HWND page) { On(page, 432); }
void NewTypeGrep(HWND page) { ChooseRadio(page, 1056); }
void ResetPage(HWND page) { SendMessageW(page, WMX_PAGE_RESET, 0, 0); }
void LinkOn(HWND page) { On(page, 1113); }
void LinkSecondRadio(HWND page) { ChooseRadio(page, 1118); }
void FactoryOrderSecondUp(HWND page) {
  SendMessageW(page, WMX_PAGE_RESET, 0, 0);
  SendDlgItemMessageW(page, 1361, LB_SETCURSEL, 1, 0);
  Click(page, 1358);
}
void AutoSaveFolder(HWND page) { SetDlgItemTextText(page, 2020, "D:\\autosave"); }
void ByPercent(HWND page) { ChooseRadio(page, 1738); }
void ByLines(HWND page) { ChooseRadio(page, 1731); }
void OwnFont(HWND page) { On(page, 1704); }
// The boxes of the fixture, for a case whose question is to be answered Yes.
BoxAnswers* g_boxes = nullptr;
void FixWidth(HWND page) { On(page, 1334); }
void DrawingOn(HWND page) { On(page, 2049); }
void DrawingOff(HWND page) {
  CheckDlgButton(page, 2049, BST_UNCHECKED);
  Click(page, 2049);
  CheckDlgButton(page, 1332, BST_CHECKED);   // the tabs stay coloured: no question
}
void IconModulePath(HWND page) { SetDlgItemTextText(page, 1241, "C:\\tw\\icons.twm64"); }
void NoIconModulePath(HWND page) { SetDlgItemTextText(page, 1241, ""); }
void YesToTheQuestion(HWND) { g_boxes->Next({IDYES}); }

const ControlCase kCases[] = {
    // Window
    {IDD_ENV_WINDOW, CHECK, 211, nullptr, "Smart", 0, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 360, nullptr, "Float", 0, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 1331, nullptr, "TabEdit", 0x1, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 130, nullptr, "HorzScroll", 0x1, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 2198, nullptr, "HorzScroll", 0x2, 2, 0},
    {IDD_ENV_WINDOW, CHECK, 2274, nullptr, "SpecialFlags", 0x200000, 0x200000, 0},
    {IDD_ENV_WINDOW, CHECK, 2332, nullptr, "ExEnv2#60", 0, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 209, nullptr, "VertScroll", 0, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 1702, nullptr, "ShowCaps", 0x2, 0, 2},   // bit 1: the tip hidden
    {IDD_ENV_WINDOW, CHECK, 352, nullptr, "ShowCaps", 0x1, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 2233, nullptr, "ShowCaps", 0x4, 4, 0},
    {IDD_ENV_WINDOW, RADIO, 252, nullptr, "PosType", 0, 1},
    {IDD_ENV_WINDOW, RADIO, 251, nullptr, "PosType", 0, 0},
    {IDD_ENV_WINDOW, CHECK, 335, nullptr, "ShowF", 0, 12, 0},
    {IDD_ENV_WINDOW, RADIO, 336, nullptr, "ShowF", 0, 8, 0, nullptr, FunctionKeys},
    {IDD_ENV_WINDOW, RADIO, 337, nullptr, "ShowF", 0, 10, 0, nullptr, FunctionKeys},
    {IDD_ENV_WINDOW, CHECK, 1268, nullptr, "StatusBar", 0, 1, 0},
    {IDD_ENV_WINDOW, CHECK, 1394, nullptr, "DockingStatusBar", 0, 1, 0},
    // Arrangement
    {IDD_ENV_ARRANGEMENT, CHECK, 1331, nullptr, "LastWinPos", 0x1, 1, 0},
    {IDD_ENV_ARRANGEMENT, CHECK, 334, nullptr, "AutoSaveDesktop", 0x1, 1, 0},
    {IDD_ENV_ARRANGEMENT, CHECK, 335, nullptr, "AutoSaveDesktop", 0x2, 2, 0},
    {IDD_ENV_ARRANGEMENT, RADIO, 2182, nullptr, "ExEnv2#34", 0, 1},
    {IDD_ENV_ARRANGEMENT, RADIO, 2181, nullptr, "ExEnv2#34", 0, 0},
    {IDD_ENV_ARRANGEMENT, RADIO, 2105, nullptr, "ExEnv2#25", 0, 1},
    {IDD_ENV_ARRANGEMENT, RADIO, 2110, nullptr, "ExEnv2#26", 0, 1},
    {IDD_ENV_ARRANGEMENT, NUMBER, 559, "120", "WindowPosX", 0, 120, 0, nullptr, UnitDots},
    {IDD_ENV_ARRANGEMENT, NUMBER, 560, "45", "WindowPosY", 0, 45, 0, nullptr, UnitDots},
    {IDD_ENV_ARRANGEMENT, CHECK, 153, nullptr, "WindowSizeY", 0, 10000, 0, nullptr, SizeMaximised},
    // Advanced Window
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 487, nullptr, "ShrinkPathName", 0, 1, 0},
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 189, nullptr, "AutoShrink", 0, 1, 0},
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 454, nullptr, "SuperMax", 0, 1, 0},
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 1331, nullptr, "LeftMargin", 0x2, 0, 2},   // bit 1: fixed width
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 2083, nullptr, "LeftMargin", 0x8, 8, 0},
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 166, nullptr, "LeftMargin", 0x1, 1, 0},
    {IDD_ENV_ADVANCED_WINDOW, CHECK, 1925, nullptr, "LeftMargin", 0x4, 4, 0},
    {IDD_ENV_ADVANCED_WINDOW, NUMBER, 2084, "9", "LeftMargin", 0xFF00, 7 << 8},   // 4..7
    {IDD_ENV_ADVANCED_WINDOW, NUMBER, 2084, "3", "LeftMargin", 0xFF00, 4 << 8},
    {IDD_ENV_ADVANCED_WINDOW, NUMBER, 1415, "0", "LeftMarginDot", 0, 1},          // 1..100
    {IDD_ENV_ADVANCED_WINDOW, NUMBER, 1420, "50", "TopMarginDot", 0, 50},
    {IDD_ENV_ADVANCED_WINDOW, COMBO, 1155, "4", "FullPath", 0, 2},
    {IDD_ENV_ADVANCED_WINDOW, COMBO, 1155, "1", "IconBasenameOnly", 0, 1},
    {IDD_ENV_ADVANCED_WINDOW, COMBO, 1156, "3", "ShowCharCodeType", 0, 3},
    {IDD_ENV_ADVANCED_WINDOW, COMBO, 1156, "2", "ShowCharCode", 0, 1},
    // File
    {IDD_ENV_FILE, RADIO, 225, nullptr, "OpenDlg", 0, 12},            // stored plus 10
    {IDD_ENV_FILE, RADIO, 515, nullptr, "OpenDlg", 0, 14, 0, nullptr, MultiSelect},
    {IDD_ENV_FILE, RADIO, 223, nullptr, "OpenDlg", 0, 11, 0, nullptr, MultiSelect},
    {IDD_ENV_FILE, CHECK, 1360, nullptr, "UseBinaryMode", 0, 1, 0},
    {IDD_ENV_FILE, CHECK, 483, nullptr, "NoKKCCtrl", 0, 0, 1},
    {IDD_ENV_FILE, CHECK, 1331, nullptr, "UseTwnetex", 0, 1, 0},
    {IDD_ENV_FILE, TEXT, 262, "*.txt;*.md", "$Spec", 0, 0, 0, "*.txt;*.md"},
    // Open
    {IDD_ENV_OPEN, CHECK, 413, nullptr, "TacidOpen", 0, 0, 1},
    {IDD_ENV_OPEN, CHECK, 1159, nullptr, "SingleDragDrop", 0, 1, 0},
    {IDD_ENV_OPEN, CHECK, 199, nullptr, "NewFilePrompt", 0x1, 1, 0},
    {IDD_ENV_OPEN, CHECK, 200, nullptr, "NewFilePrompt", 0x2, 0, 2},
    {IDD_ENV_OPEN, LIST, 1181, "C:\\include", "$SearchPath000", 0, 0, 0, "C:\\include"},
    // Save
    {IDD_ENV_SAVE, NUMBER, 2039, "7", "BackupEnv", 0xFF00, 0x700},
    {IDD_ENV_SAVE, COMBO, 2042, "2", "BackupEnv", 0xF, 2},
    {IDD_ENV_SAVE, CHECK, 454, nullptr, "DeleteAtNull", 0x1, 1, 0},
    {IDD_ENV_SAVE, CHECK, 455, nullptr, "DeleteAtNull", 0x2, 0, 2},
    {IDD_ENV_SAVE, CHECK, 2130, nullptr, "DeleteAtNull", 0x4, 0, 4},
    {IDD_ENV_SAVE, CHECK, 2131, nullptr, "DeleteAtNull", 0x8, 8, 0},
    {IDD_ENV_SAVE, TEXT, 191, "C:/backup", "$BackupPath", 0, 0, 0, "C:\\backup", BackupFolder},
    {IDD_ENV_SAVE, TEXT, 191, "C:/backup", "BackupEnv", 0x20, 0x20, 0, nullptr, BackupFolder},
    // Encode 2
    {IDD_ENV_ENCODE2, CHECK, 1353, nullptr, "OpenEncodeWarning", 0x1, 1, 0},
    {IDD_ENV_ENCODE2, CHECK, 2124, nullptr, "OpenEncodeWarning", 0x10, 0x10, 0},
    {IDD_ENV_ENCODE2, COMBO, 2148, "2", "NullCharConv", 0, 2},
    {IDD_ENV_ENCODE2, CHECK, 1380, nullptr, "SenseXmlSave", 0, 1, 0},
    {IDD_ENV_ENCODE2, CHECK, 1331, nullptr, "ConvertCharsetPrompt", 0, 1, 0},
    {IDD_ENV_ENCODE2, COMBO, 1980, "1", "FailEncodeChar", 0, ' '},
    {IDD_ENV_ENCODE2, COMBO, 1980, "2", "FailEncodeChar", 0, 7},
    {IDD_ENV_ENCODE2, TEXT, 512, "E:/", "$EucDrives", 0, 0, 0, "E:\\"},
    {IDD_ENV_ENCODE2, CHECK, 1351, nullptr, "EucDrivesMsg", 0, 1, 0},
    // Fast open
    {IDD_ENV_FAST_OPEN, CHECK, 1331, nullptr, "Prefetch", 0, 1, 0},
    {IDD_ENV_FAST_OPEN, CHECK, 2012, nullptr, "AutoBig", 0x1, 1, 0},
    {IDD_ENV_FAST_OPEN, CHECK, 2015, nullptr, "AutoBig", 0x2, 2, 0},
    {IDD_ENV_FAST_OPEN, NUMBER, 1316, "20", "LoadBack", 0, 11},
    {IDD_ENV_FAST_OPEN, NUMBER, 1316, "3", "LoadBack", 0, static_cast<uint32_t>(-4), 0, nullptr, NotBackground},
    {IDD_ENV_FAST_OPEN, NUMBER, 2013, "5", "AutoBigSize", 0, 5 * 1024},
    // Auto save
    {IDD_ENV_AUTO_SAVE, RADIO, 407, nullptr, "TempAutoSave", 0, 1},
    {IDD_ENV_AUTO_SAVE, RADIO, 2018, nullptr, "TempAutoSave", 0, 2, 0, nullptr, AutoSaveFolder},
    {IDD_ENV_AUTO_SAVE, RADIO, 2019, nullptr, "TempAutoSave", 0, 3},
    {IDD_ENV_AUTO_SAVE, RADIO, 327, nullptr, "AutoSaveUpdates", 0, 0},
    {IDD_ENV_AUTO_SAVE, NUMBER, 328, "0", "AutoSaveUpdates", 0, 1, 0, nullptr, UpdateTheFile},
    {IDD_ENV_AUTO_SAVE, NUMBER, 328, "77", "AutoSaveUpdates", 0, 77, 0, nullptr, UpdateTheFile},
    {IDD_ENV_AUTO_SAVE, CHECK, 330, nullptr, "FloppyAutoSave", 0, 0, 1, nullptr, UpdateTheFile},
    {IDD_ENV_AUTO_SAVE, CHECK, 331, nullptr, "ClearUpdates", 0, 0, 1, nullptr, UpdateTheFile},
    {IDD_ENV_AUTO_SAVE, TEXT, 2020, "D:\\autosave", "$TempAutoSaveFolder", 0, 0, 0, "D:\\autosave"},
    // Sharing
    {IDD_ENV_SHARING, RADIO, 415, nullptr, "Sharing", 0, 1},
    {IDD_ENV_SHARING, RADIO, 416, nullptr, "Sharing", 0, 2},
    {IDD_ENV_SHARING, RADIO, 421, nullptr, "DupOpen", 0, 3},
    {IDD_ENV_SHARING, CHECK, 432, nullptr, "Timestamp", 0, 1, 0},
    {IDD_ENV_SHARING, CHECK, 1331, nullptr, "Timestamp", 0, 2, 1, nullptr, Timestamps},
    {IDD_ENV_SHARING, CHECK, 2276, nullptr, "SpecialFlags", 0x400000, 0x400000, 0},
    // Edit
    {IDD_ENV_EDIT, CHECK, 437, nullptr, "KKCUndo", 0, 1, 0},
    {IDD_ENV_EDIT, COMBO, 1860, "2", "ExEnv#0", 0, 2},
    {IDD_ENV_EDIT, CHECK, 1138, nullptr, "CopyClear", 0, 1, 0},
    {IDD_ENV_EDIT, TEXT, 258, ">>>>>", "$RefMark", 0, 0, 0, "@>>>>@"},   // four kept, one delimiter each end
    {IDD_ENV_EDIT, RADIO, 132, nullptr, "PasteCursorFix", 0, 1},
    {IDD_ENV_EDIT, RADIO, 131, nullptr, "PasteCursorFix", 0, 0},
    {IDD_ENV_EDIT, CHECK, 1023, nullptr, "AutoJisPaste", 0x1, 1, 0},
    {IDD_ENV_EDIT, CHECK, 1331, nullptr, "AutoJisPaste", 0x2, 0, 2},
    {IDD_ENV_EDIT, CHECK, 1899, nullptr, "SenseReturn", 0, 3, 0},
    {IDD_ENV_EDIT, CHECK, 1900, nullptr, "ExEnv2#75", 0, 1, 0},
    // Search
    {IDD_ENV_SEARCH, RADIO, 201, nullptr, "SelectFound", 0, 1},
    {IDD_ENV_SEARCH, COMBO, 1842, "1", "FoundFix", 0, 1},
    {IDD_ENV_SEARCH, COMBO, 1842, "3", "FoundFix", 0, 3},
    {IDD_ENV_SEARCH, COMBO, 1907, "0", "NotFoundPrompt", 0, 2},
    {IDD_ENV_SEARCH, COMBO, 1907, "2", "NotFoundPrompt", 0, 1},
    {IDD_ENV_SEARCH, CHECK, 434, nullptr, "DynSrch", 0, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 1135, nullptr, "ShowSelectedArea", 0, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 1133, nullptr, "NumWord", 0x1, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 2000, nullptr, "StrictWord", 0x1, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 1134, nullptr, "SearchCursorNext", 0, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 1331, nullptr, "SearchDetail", 0x1, 1, 0},
    {IDD_ENV_SEARCH, CHECK, 1675, nullptr, "SearchDetail", 0x2, 2, 0},
    {IDD_ENV_SEARCH, CHECK, 1676, nullptr, "SearchDetail", 0x4, 4, 0},
    {IDD_ENV_SEARCH, COMBO, 1917, "1", "SearchDetail", 0x8, 8},
    // Mark
    {IDD_ENV_MARK, CHECK, 452, nullptr, "MarkClear", 0, 1, 0},
    {IDD_ENV_MARK, CHECK, 455, nullptr, "EnableMarkMessage", 0, 1, 0},
    // IME (the Edit page has no window here: the IME page writes "&Enable IME undo")
    {IDD_ENV_IME, CHECK, 437, nullptr, "KKCUndo", 0, 1, 0},
    {IDD_ENV_IME, CHECK, 1903, nullptr, "ExEnv#1", 0, 1, 0},
    {IDD_ENV_IME, RADIO, 1968, nullptr, "ExEnv2#2", 0, 1},
    {IDD_ENV_IME, RADIO, 1969, nullptr, "ExEnv2#2", 0, 2},
    // Auto complete
    {IDD_ENV_AUTO_COMPLETE, NUMBER, 1778, "5", "AutocompEnv#6", 0, 10},          // 10..2000 ms, low byte
    {IDD_ENV_AUTO_COMPLETE, NUMBER, 1778, "2500", "AutocompEnv#7", 0, 2000 >> 8},
    {IDD_ENV_AUTO_COMPLETE, NUMBER, 1830, "0", "AutocompEnv#8", 0, 1},
    {IDD_ENV_AUTO_COMPLETE, NUMBER, 1835, "12", "AutocompEnv#9", 0, 9},
    {IDD_ENV_AUTO_COMPLETE, COMBO, 1853, "3", "AutocompEnv#13", 0, 3},
    {IDD_ENV_AUTO_COMPLETE, COMBO, 2216, "2", "AutocompEnv2#0", 0, 2},
    // search dialog
    {IDD_ENV_SEARCH_DIALOG, CHECK, 1331, nullptr, "SearchFollowActive", 0, 1, 0},
    {IDD_ENV_SEARCH_DIALOG, CHECK, 1136, nullptr, "MemoryWord", 0x1, 1, 0},
    {IDD_ENV_SEARCH_DIALOG, CHECK, 1900, nullptr, "MemoryWord", 0x2, 2, 0},
    {IDD_ENV_SEARCH_DIALOG, COMBO, 2189, "3", "ExEnv2#35", 0, 3},
    {IDD_ENV_SEARCH_DIALOG, COMBO, 2161, "2", "ExEnv2#32", 0, 2},
    {IDD_ENV_SEARCH_DIALOG, COMBO, 2337, "1", "ExEnv2#68", 0, 1},
    // Find marker (bytes 71 and 72 stored inverted)
    {IDD_ENV_FIND_MARKER, CHECK, 2352, nullptr, "ExEnv2#71", 0, 0, 1},
    {IDD_ENV_FIND_MARKER, CHECK, 2353, nullptr, "ExEnv2#72", 0, 0, 1},
    {IDD_ENV_FIND_MARKER, RADIO, 2357, nullptr, "ExEnv2#74", 0, 1},
    {IDD_ENV_FIND_MARKER, RADIO, 2356, nullptr, "ExEnv2#74", 0, 2},
    // User interface
    {IDD_ENV_USER_INTERFACE, COMBO, 1389, "7", "Half", 0, 7},     // "Leave 7 lines"
    {IDD_ENV_USER_INTERFACE, CHECK, 464, nullptr, "InactiveClick", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1034, nullptr, "DontMoveCur", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1040, nullptr, "ExScroll", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1050, nullptr, "SmoothScroll", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1048, nullptr, "SmoothPage", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1134, nullptr, "SmoothEdit", 0x1, 1, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 1331, nullptr, "SmoothEdit", 0x2, 2, 0},
    {IDD_ENV_USER_INTERFACE, CHECK, 485, nullptr, "FileCaseSense", 0, 1, 0},
    {IDD_ENV_USER_INTERFACE, NUMBER, 1043, "8", "SmoothLevel", 0, 8},
    {IDD_ENV_USER_INTERFACE, NUMBER, 1044, "11", "ExEnv2#50", 0, 11},
    // Print
    {IDD_ENV_PRINT, RADIO, 1204, nullptr, "PrintType", 0, 0},
    {IDD_ENV_PRINT, RADIO, 1161, nullptr, "PrintType", 0, 2},
    {IDD_ENV_PRINT, RADIO, 1206, nullptr, "PrintType", 0, 3},
    {IDD_ENV_PRINT, RADIO, 1205, nullptr, "PrintType", 0, 1},
    // Reader
    {IDD_ENV_READER, CHECK, 2388, nullptr, "ExEnv2#76", 0, 1, 0},
    {IDD_ENV_READER, CHECK, 2389, nullptr, "ExEnv2#77", 0, 1, 0},
    // Compare (Compfile: bit 0, or bit 7 when off)
    {IDD_ENV_COMPARE, CHECK, 1331, nullptr, "Compfile", 0x81, 0x1, 0x80},
    {IDD_ENV_COMPARE, CHECK, 1505, nullptr, "Compfile", 0x2, 2, 0},
    {IDD_ENV_COMPARE, CHECK, 1332, nullptr, "Compfile", 0x4, 0, 4},
    {IDD_ENV_COMPARE, CHECK, 1824, nullptr, "Compfile", 0x8, 8, 0},
    {IDD_ENV_COMPARE, CHECK, 2109, nullptr, "Compfile", 0x20, 0, 0x20},
    {IDD_ENV_COMPARE, CHECK, 2205, nullptr, "Compfile", 0x40, 0x40, 0},
    // Environment
    {IDD_ENV_ENVIRONMENT, NUMBER, 1086, "200", "MaxLine", 0, 2000000},
    {IDD_ENV_ENVIRONMENT, NUMBER, 1086, "3", "MaxLine", 0, 100000},
    {IDD_ENV_ENVIRONMENT, NUMBER, 1088, "99", "ExEnv2#43", 0, 64},
    {IDD_ENV_ENVIRONMENT, NUMBER, 1088, "0", "ExEnv2#43", 0, 1},
    // Cursor operation (the trackbars: repeat 10 + 2n, delay 100 + 10n ms)
    {IDD_ENV_CURSOR, CHECK, 123, nullptr, "AccelCursor", 0, 1, 0},
    {IDD_ENV_CURSOR, NUMBER, 532, "0", "RepeatTime", 0, 10},
    {IDD_ENV_CURSOR, NUMBER, 532, "40", "RepeatTime", 0, 90},
    {IDD_ENV_CURSOR, NUMBER, 531, "0", "RepeatDelay", 0, 100},
    {IDD_ENV_CURSOR, NUMBER, 531, "40", "RepeatDelay", 0, 500},
    {IDD_ENV_CURSOR, RADIO, 114, nullptr, "FastScroll", 0, 0},
    {IDD_ENV_CURSOR, RADIO, 165, nullptr, "FastScroll", 0, 2},
    {IDD_ENV_CURSOR, RADIO, 1380, nullptr, "CaretKeeps", 0, 0},
    {IDD_ENV_CURSOR, RADIO, 452, nullptr, "CaretKeeps", 0, 1},
    {IDD_ENV_CURSOR, NUMBER, 1735, "70", "CaretKeeps", 0, 1, 0, nullptr, ByPercent},
    {IDD_ENV_CURSOR, NUMBER, 1735, "70", "ExEnv2#28", 0, 501 & 0xFF, 0, nullptr, ByPercent},   // 50 × 10 + 1
    {IDD_ENV_CURSOR, NUMBER, 1735, "70", "ExEnv2#29", 0, 501 >> 8, 0, nullptr, ByPercent},
    {IDD_ENV_CURSOR, RADIO, 452, nullptr, "ExEnv2#28", 0, 0},                                   // no percentage
    {IDD_ENV_CURSOR, NUMBER, 1732, "3", "CaretKeeps", 0, 4, 0, nullptr, ByLines},
    {IDD_ENV_CURSOR, NUMBER, 1732, "1000", "CaretKeeps", 0, 1001, 0, nullptr, ByLines},         // past a byte
    {IDD_ENV_CURSOR, NUMBER, 1732, "5000", "CaretKeeps", 0, 1001, 0, nullptr, ByLines},
    {IDD_ENV_CURSOR, CHECK, 1920, nullptr, "ExEnv2#0", 0, 1, 0},
    {IDD_ENV_CURSOR, CHECK, 2273, nullptr, "SpecialFlags", 0x100000, 0x100000, 0},
    {IDD_ENV_CURSOR, RADIO, 2207, nullptr, "ExEnv2#38", 0, 0},
    {IDD_ENV_CURSOR, RADIO, 2205, nullptr, "ExEnv2#38", 0, 1},
    // Character Drawing (DWrite: the accelerated renderer is absent, so its option is saved off)
    {IDD_ENV_CHARACTER_DRAWING, CHECK, 2252, nullptr, "DWrite", 0x40, 0, 0},
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2254, "3", "DWrite", 0xE, 3 << 1},
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2261, "2", "DWrite", 0xF00, 2 << 8},
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2257, "11", "DWrite", 0xF000, 11 << 12},
    {IDD_ENV_CHARACTER_DRAWING, CHECK, 2258, nullptr, "DWrite", 0x80, 0x80, 0},
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2264, "13", "DWrite", 0xFF0000, 50 << 16},   // "50%"
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2264, "5", "DWrite", 0xFF0000, 6 << 16},
    {IDD_ENV_CHARACTER_DRAWING, COMBO, 2303, "1", "ExEnv2#48", 0, 1},
    // Advanced Env (the dialog font is written by the page itself)
    {IDD_ENV_ADVANCED_ENV, CHECK, 1155, nullptr, "LimitationExe", 0, 1, 0},
    {IDD_ENV_ADVANCED_ENV, NUMBER, 1157, "1", "LimitationExeNum", 0, 3},
    {IDD_ENV_ADVANCED_ENV, NUMBER, 1157, "20000", "LimitationExeNum", 0, 10000},
    {IDD_ENV_ADVANCED_ENV, RADIO, 2268, nullptr, "ExEnv2#42", 0, 1},
    {IDD_ENV_ADVANCED_ENV, RADIO, 2267, nullptr, "ExEnv2#42", 0, 0},
    {IDD_ENV_ADVANCED_ENV, CHECK, 2265, nullptr, "DlgFont", 0x100, 0x100, 0},
    {IDD_ENV_ADVANCED_ENV, NUMBER, 1706, "40", "DlgFont", 0xFF, 32, 0, nullptr, OwnFont},
    {IDD_ENV_ADVANCED_ENV, NUMBER, 1706, "0", "DlgFont", 0xFF, 9, 0, nullptr, OwnFont},
    {IDD_ENV_ADVANCED_ENV, CHECK, 1704, nullptr, "DlgFont", 0xFF, 9, 0},
    // Help ("HelpFile", then "HelpFile2" .. "HelpFile6")
    {IDD_ENV_HELP, TEXT, 144, "C:/help/one.chm", "$HelpFile", 0, 0, 0, "C:\\help\\one.chm"},
    {IDD_ENV_HELP, TEXT, 350, "two.hlp", "$HelpFile2", 0, 0, 0, "two.hlp"},
    {IDD_ENV_HELP, TEXT, 2163, "D:\\six.col", "$HelpFile6", 0, 0, 0, "D:\\six.col"},
    {IDD_ENV_HELP, TEXT, 144, "", "$HelpFile", 0, 0, 0, ""},
    // Tags file
    {IDD_ENV_TAGS, TEXT, 435, "src/TAGS", "$Tags", 0, 0, 0, "src\\TAGS"},
    {IDD_ENV_TAGS, CHECK, 1161, nullptr, "TagsSearchRoot", 0, 1, 0},
    {IDD_ENV_TAGS, CHECK, 1331, nullptr, "TagsCmode", 0x1, 1, 0},
    {IDD_ENV_TAGS, CHECK, 1332, nullptr, "TagsCmode", 0x2, 0, 2},
    {IDD_ENV_TAGS, CHECK, 2347, nullptr, "ExEnv2#70", 0, 1, 0},
    // 64bit (the boxes are stored also while the bridge is missing and they are disabled)
    {IDD_ENV_64BIT, CHECK, 1957, nullptr, "X64", 0x1, 1, 0},
    {IDD_ENV_64BIT, CHECK, 1958, nullptr, "X64", 0x2, 2, 0},
    // History (FileHistShowing bit 4 and ExEnv2 byte 24 are set when their boxes are clear)
    {IDD_ENV_HISTORY, NUMBER, 290, "25", "FileHist", 0, 20},
    {IDD_ENV_HISTORY, NUMBER, 290, "7", "FileHist", 0, 7},
    {IDD_ENV_HISTORY, CHECK, 1831, nullptr, "FileHistShowing", 0x10, 0, 0x10},
    {IDD_ENV_HISTORY, COMBO, 1909, "2", "FileHistShowing", 0xF, 2},
    {IDD_ENV_HISTORY, CHECK, 1332, nullptr, "HistDetail", 1u << 25, 1u << 25, 0},
    {IDD_ENV_HISTORY, CHECK, 1331, nullptr, "HistDetail", 1u << 24, 1u << 24, 0},
    {IDD_ENV_HISTORY, CHECK, 1566, nullptr, "HistDetail", 1u << 26, 1u << 26, 0},
    {IDD_ENV_HISTORY, CHECK, 2133, nullptr, "HistDetail", 1u << 27, 1u << 27, 0},
    {IDD_ENV_HISTORY, CHECK, 2293, nullptr, "SpecialFlags", 0x08000000, 0, 0x08000000},
    {IDD_ENV_HISTORY, CHECK, 2294, nullptr, "SpecialFlags", 0x10000000, 0x10000000, 0},
    {IDD_ENV_HISTORY, CHECK, 1352, nullptr, "HistOpenRecycleEncode", 0x1, 1, 0},
    {IDD_ENV_HISTORY, CHECK, 1353, nullptr, "HistOpenRecycleEncode", 0x2, 0, 2},
    {IDD_ENV_HISTORY, CHECK, 1161, nullptr, "RecentDocs", 0, 1, 0},
    {IDD_ENV_HISTORY, CHECK, 2101, nullptr, "ExEnv2#24", 0, 0, 1},   // stored inverted
    // Advanced edit 1 (SrchSel bit 1 is set when box-select input is off)
    {IDD_ENV_ADVANCED_EDIT1, RADIO, 445, nullptr, "EditMark", 0, 0},
    {IDD_ENV_ADVANCED_EDIT1, RADIO, 446, nullptr, "EditMark", 0, 1},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 463, nullptr, "ClrUpdMark", 0, 1, 0},
    {IDD_ENV_ADVANCED_EDIT1, RADIO, 1205, nullptr, "InputMode", 0, 0},
    {IDD_ENV_ADVANCED_EDIT1, RADIO, 1204, nullptr, "InputMode", 0, 2},
    {IDD_ENV_ADVANCED_EDIT1, RADIO, 249, nullptr, "OvwtCR", 0, 1},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 176, nullptr, "FillTabAtFree", 0, 1, 0},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 181, nullptr, "StripEmptySpace", 0, 1, 0},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 333, nullptr, "SwitchNo", 0, 1, 0},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 468, nullptr, "SrchSel", 0x1, 1, 0},
    {IDD_ENV_ADVANCED_EDIT1, CHECK, 469, nullptr, "SrchSel", 0x2, 0, 2},
    // Advanced edit 2 (DragDropClear bit 1 is set when drag and drop editing is off)
    {IDD_ENV_ADVANCED_EDIT2, CHECK, 133, nullptr, "CursorBreakCR", 0, 0, 1},
    {IDD_ENV_ADVANCED_EDIT2, RADIO, 179, nullptr, "CaretTab", 0, 2},
    {IDD_ENV_ADVANCED_EDIT2, CHECK, 1331, nullptr, "DragDropClear", 0x2, 0, 2},
    {IDD_ENV_ADVANCED_EDIT2, CHECK, 1139, nullptr, "DragDropClear", 0x1, 1, 0},
    {IDD_ENV_ADVANCED_EDIT2, CHECK, 2052, nullptr, "ExEnv2#9", 0, 1, 0},
    // Display ("DosCaret" 1: DOS like)
    {IDD_ENV_DISPLAY, RADIO, 162, nullptr, "DosCaret", 0, 1},
    {IDD_ENV_DISPLAY, RADIO, 161, nullptr, "DosCaret", 0, 0},
    {IDD_ENV_DISPLAY, CHECK, 451, nullptr, "Blink", 0x1, 1, 0},
    {IDD_ENV_DISPLAY, CHECK, 2067, nullptr, "Blink", 0x2, 2, 0},
    {IDD_ENV_DISPLAY, RADIO, 260, nullptr, "Arrow", 0, 1},
    {IDD_ENV_DISPLAY, RADIO, 1963, nullptr, "ExEnv2#1", 0, 1},
    {IDD_ENV_DISPLAY, COMBO, 1903, "2", "ExEnv#2", 0, 0xFE},   // -2, "More thin"
    {IDD_ENV_DISPLAY, COMBO, 1903, "1", "ExEnv#5", 0, 0xFF},   // -1, all four bytes
    {IDD_ENV_DISPLAY, COMBO, 1903, "0", "ExEnv#2", 0, 0},
    // Encoding 1: the factory order with its first two kinds swapped, and the factory flags
    {IDD_ENV_ENCODE1, CHECK, 1022, nullptr, "AutoCharCode", 0, 1, 0},
    {IDD_ENV_ENCODE1, CHECK, 1333, nullptr, "SenseXmlLoad", 0, 1, 0},
    {IDD_ENV_ENCODE1, CHECK, 1390, nullptr, "SenseHtmlLoad", 0, 1, 0},
    {IDD_ENV_ENCODE1, CHECK, 1331, nullptr, "SenseBom", 0, 1, 0},
    {IDD_ENV_ENCODE1, RADIO, 1356, nullptr, "AutoCharCodeListUp", 0, 1},
    {IDD_ENV_ENCODE1, RADIO, 1355, nullptr, "AutoCharCodeAllTry", 0, 1},
    {IDD_ENV_ENCODE1, RADIO, 1355, nullptr, "AutoCharCodeListUp", 0, 0},
    {IDD_ENV_ENCODE1, RADIO, 1360, nullptr, "$AccdOrder", 0, 0, 0, "03010406050207090A0B0C080D0E0F101215161314",
     FactoryOrderSecondUp},
    {IDD_ENV_ENCODE1, RADIO, 1360, nullptr, "$AccdFlag", 0, 0, 0, "01011010000000000000000000", FactoryOrderSecondUp},
    // Resident (ClipHistFlag: bits 0-7 the history on, then its three options)
    {IDD_ENV_RESIDENT, CHECK, 246, nullptr, "Resident", 0, 1, 0},
    {IDD_ENV_RESIDENT, CHECK, 455, nullptr, "ClipHistFlag", 0xFF, 1, 0},
    {IDD_ENV_RESIDENT, CHECK, 1331, nullptr, "ClipHistFlag", 0x100, 0x100, 0},
    {IDD_ENV_RESIDENT, CHECK, 1845, nullptr, "ClipHistFlag", 0x200, 0x200, 0},
    {IDD_ENV_RESIDENT, CHECK, 1332, nullptr, "ClipHistFlag", 0x400, 0x400, 0},
    // Kinsoku (the burasage width is 2 to 4)
    {IDD_ENV_KINSOKU, RADIO, 326, nullptr, "Burasage", 0, 2},
    {IDD_ENV_KINSOKU, TEXT, 473, "!),.", "$TKin", 0, 0, 0, "!),."},
    {IDD_ENV_KINSOKU, TEXT, 474, "([", "$BKin", 0, 0, 0, "(["},
    {IDD_ENV_KINSOKU, TEXT, 1528, ".,!", "$BurasageStr", 0, 0, 0, ".,!"},
    {IDD_ENV_KINSOKU, TEXT, 2080, "9", "BurasageWidth", 0, 4},
    {IDD_ENV_KINSOKU, TEXT, 2080, "0", "BurasageWidth", 0, 2},
    {IDD_ENV_KINSOKU, TEXT, 2080, "3", "BurasageWidth", 0, 3},
    {IDD_ENV_KINSOKU, CHECK, 354, nullptr, "Wordwrap", 0, 1, 0},
    {IDD_ENV_KINSOKU, CHECK, 340, nullptr, "CRBurasage", 0, 1, 0},
    {IDD_ENV_KINSOKU, CHECK, 1331, nullptr, "NoDiv", 0, 1, 0},
    // Multi select: the list entries stand for the action codes 1, 2, 4, 6, 3, 5, 7
    {IDD_ENV_MULTI_SELECT, COMBO, 2335, "4", "ExEnv2#62", 0, 3},
    {IDD_ENV_MULTI_SELECT, COMBO, 1172, "6", "ExEnv2#67", 0, 7},
    {IDD_ENV_MULTI_SELECT, COMBO, 1171, "0", "ExEnv2#66", 0, 1},
    {IDD_ENV_MULTI_SELECT, COMBO, 1168, "3", "ExEnv2#63", 0, 6},
    // Link (UrlClick 0: no mouse action, else 1 + the radio)
    {IDD_ENV_LINK, RADIO, 1122, nullptr, "UrlClick", 0, 5, 0, nullptr, LinkOn},
    {IDD_ENV_LINK, RADIO, 1115, nullptr, "UrlClick", 0, 1, 0, nullptr, LinkOn},
    {IDD_ENV_LINK, CHECK, 1113, nullptr, "UrlClick", 0, 2, 0, nullptr, LinkSecondRadio},
    // Performance: the preset of the slider (position 5: 4 MB, no fast access, no pre-start,
    // 64 KB undo, 100 KB clipboard history)
    {IDD_ENV_PERFORMANCE, NUMBER, 1054, "5", "CacheMax", 0, 4, 0, nullptr, ResetPage},
    {IDD_ENV_PERFORMANCE, NUMBER, 1054, "5", "UndoBuffer", 0, 64, 0, nullptr, ResetPage},
    {IDD_ENV_PERFORMANCE, NUMBER, 1054, "5", "ClipHistNum", 0, 100, 0, nullptr, ResetPage},
    // Debug: the level slider (0 MAX .. 4 MIN) sets four switches together
    {IDD_ENV_DEBUG, NUMBER, 1054, "0", "BuggyRuler", 0, 1, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "1", "BuggyRuler", 0, 0, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "1", "NewScroll", 0, 1, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "2", "NewScroll", 0, 0, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "2", "SpecialFlags", 0x8, 0x8, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "3", "SpecialFlags", 0x8, 0, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "3", "BuggyTextOut", 0, 1, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "4", "BuggyTextOut", 0, 0, 0, nullptr, ResetPage},
    {IDD_ENV_DEBUG, NUMBER, 1054, "4", "ExEnv2#55", 0, 0, 0, nullptr, ResetPage},   // safety scroll on (stored inverted)
    {IDD_ENV_DEBUG, CHECK, 2296, nullptr, "SpecialFlags", 0x20000000, 0x20000000, 0},
    // grep dialog (GrepDlg bits 0-3: 0 standard, else the folder browsing)
    {IDD_ENV_GREP_DIALOG, RADIO, 1055, nullptr, "GrepDlg", 0xF, 0},
    {IDD_ENV_GREP_DIALOG, COMBO, 1916, "0", "GrepDlg", 0xF, 3, 0, nullptr, NewTypeGrep},   // the system has Vista's dialogs
    {IDD_ENV_GREP_DIALOG, COMBO, 1916, "2", "GrepDlg", 0xF, 1, 0, nullptr, NewTypeGrep},
    {IDD_ENV_GREP_DIALOG, CHECK, 2250, nullptr, "MemoryWord", 0x20, 0x20, 0},
    {IDD_ENV_GREP_DIALOG, CHECK, 2336, nullptr, "ExEnv2#61", 0, 1, 0},
    // Execute Program
    {IDD_ENV_EXECUTE, CHECK, 453, nullptr, "OutputStderr", 0, 1, 0},
    // Privacy: which histories "Delete checks !" and the exit take
    {IDD_ENV_PRIVACY, CHECK, 2091, nullptr, "ExEnv2#15", 0x1, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2102, nullptr, "ExEnv2#15", 0x2, 2, 0},
    {IDD_ENV_PRIVACY, CHECK, 2092, nullptr, "ExEnv2#16", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2093, nullptr, "ExEnv2#17", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2094, nullptr, "ExEnv2#18", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2095, nullptr, "ExEnv2#19", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2096, nullptr, "ExEnv2#20", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2097, nullptr, "ExEnv2#21", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2098, nullptr, "ExEnv2#22", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2099, nullptr, "ExEnv2#23", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2212, nullptr, "ExEnv2#39", 0, 1, 0},
    {IDD_ENV_PRIVACY, CHECK, 2101, nullptr, "ExEnv2#14", 0, 1, 0},
    // grep behavior
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 1844, nullptr, "GrepDlg", 0x10, 0x10, 0},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 1843, nullptr, "GrepDlg", 0x20, 0, 0x20},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 1845, nullptr, "GrepDlg", 0x40, 0, 0x40},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 1855, nullptr, "GrepDlg", 0x80, 0x80, 0},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 1923, nullptr, "GrepDlg", 0x100, 0, 0x100},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 2081, nullptr, "GrepDlg", 0x200, 0x200, 0},
    {IDD_ENV_GREP_BEHAVIOR, TEXT, 2082, "exe dll", "$GrepSkipExt", 0, 0, 0, "exe dll"},
    {IDD_ENV_GREP_BEHAVIOR, CHECK, 2286, nullptr, "SpecialFlags", 0x2000000, 0x2000000, 0},
    // Detail of tab mode: Design ("TabEdit" bits set mean off for the icon, all close, close
    // on "Close file", the mini close button and the auto-size width)
    {IDD_TAB_DESIGN, CHECK, 1335, nullptr, "TabEdit", 0x1000, 0, 0x1000},
    // turning the buttons off while the tabs are drawn plainly asks first: Yes
    {IDD_TAB_DESIGN, CHECK, 1332, nullptr, "TabEdit", 0x2, 2, 0, nullptr, YesToTheQuestion},
    {IDD_TAB_DESIGN, CHECK, 1331, nullptr, "TabEdit", 0x4, 0, 4},
    {IDD_TAB_DESIGN, CHECK, 1637, nullptr, "TabEdit", 0x1000000, 0x1000000, 0},
    {IDD_TAB_DESIGN, CHECK, 1438, nullptr, "TabEdit", 0x8, 0, 8},
    {IDD_TAB_DESIGN, CHECK, 1439, nullptr, "TabEdit", 0x10, 0, 0x10},
    {IDD_TAB_DESIGN, CHECK, 1981, nullptr, "TabEdit", 0x80000000, 0x80000000, 0},
    {IDD_TAB_DESIGN, NUMBER, 1450, "10", "TabEdit", 0xFF0000, 32 << 16, 0, nullptr, FixWidth},
    {IDD_TAB_DESIGN, NUMBER, 1450, "300", "TabEdit", 0xFF0000, 255 << 16, 0, nullptr, FixWidth},
    {IDD_TAB_DESIGN, COMBO, 1655, "2", "TabEdit", 0x70000000, 2u << 28},
    {IDD_TAB_DESIGN, COMBO, 1639, "2", "TabEdit", 0x6000000, 2 << 25},
    {IDD_TAB_DESIGN, COMBO, 1638, "2", "TabEdit", 0x8800, 0x8800},   // multi line, no auto size
    {IDD_TAB_DESIGN, COMBO, 1638, "1", "TabEdit", 0x8800, 0},
    {IDD_TAB_DESIGN, COMBO, 1638, "0", "TabEdit", 0x8800, 0x800},
    {IDD_TAB_DESIGN, COMBO, 2280, "1", "TabEditEx2", 0x30, 0x30},   // bit 5: the page's OK ran
    {IDD_TAB_DESIGN, COMBO, 2089, "2", "TabEditEx#1", 0xF, 2},
    {IDD_TAB_DESIGN, COMBO, 2051, "2", "TabEditEx#0", 0, 3, 0, nullptr, DrawingOn},   // "Classic"
    // the drawing off stores the factory colour 0x40C0FF, whatever the swatch holds
    {IDD_TAB_DESIGN, COMBO, 2051, "0", "TabEditEx#0", 0, 0, 0, nullptr, DrawingOff},
    {IDD_TAB_DESIGN, COMBO, 2051, "0", "TabEditEx#6", 0, 0x40, 0, nullptr, DrawingOff},
    // Order
    {IDD_TAB_ORDER, COMBO, 1442, "3", "TabEdit", 0x700, 0x300},
    {IDD_TAB_ORDER, COMBO, 1504, "1", "TabEdit", 0x6000, 0x2000},
    {IDD_TAB_ORDER, COMBO, 1441, "2", "TabEdit", 0xE0, 0x40},
    {IDD_TAB_ORDER, RADIO, 2182, nullptr, "ExEnv2#34", 0, 1},
    {IDD_TAB_ORDER, RADIO, 2105, nullptr, "ExEnv2#25", 0, 1},
    {IDD_TAB_ORDER, RADIO, 2110, nullptr, "ExEnv2#26", 0, 1},
    {IDD_TAB_ORDER, COMBO, 2302, "2", "ExEnv2#47", 0, 2},
    {IDD_TAB_ORDER, CHECK, 2281, nullptr, "TabEditEx2", 0x1, 1, 0},
    {IDD_TAB_ORDER, CHECK, 2282, nullptr, "TabEditEx2", 0x2, 2, 0},
    {IDD_TAB_ORDER, CHECK, 2283, nullptr, "TabEditEx2", 0x4, 4, 0},
    {IDD_TAB_ORDER, CHECK, 2284, nullptr, "TabEditEx2", 0x8, 8, 0},
    {IDD_TAB_ORDER, CHECK, 2305, nullptr, "TabEditEx2", 0x40, 0x40, 0},
    // Mouse: the command codes as the binary value holds them (487 = 0x1E7, -1 = 0xFFFF)
    {IDD_TAB_MOUSE, COMBO, 1477, "4", "TabEditMouse#0", 0, 0xE7},
    {IDD_TAB_MOUSE, COMBO, 1477, "4", "TabEditMouse#1", 0, 0x01},
    {IDD_TAB_MOUSE, COMBO, 1475, "7", "TabEditMouse#2", 0, 0xFF},
    {IDD_TAB_MOUSE, COMBO, 1476, "8", "TabEditMouse#4", 0, 361 & 0xFF},
    {IDD_TAB_MOUSE, COMBO, 1478, "0", "TabEditMouse#6", 0, 0},
    {IDD_TAB_MOUSE, COMBO, 1479, "12", "TabEditMouse#8", 0, 4},
    // Compatibility: the tab mode written at once (1 for the top-level tabs of V7.xx)
    {IDD_TAB_COMPATIBILITY, RADIO, 2186, nullptr, "TabEditCommFrame", 0, 1},
    // ... and while that change waits for the editors to end, the radios are disabled and
    // nothing more is written
    {IDD_TAB_COMPATIBILITY, RADIO, 2185, nullptr, "TabEditCommFrame", 0, 1},
    {IDD_TAB_COMPATIBILITY, CHECK, 2243, nullptr, "TabEditEx#1", 0x10, 0x10, 0},
    {IDD_TAB_COMPATIBILITY, CHECK, 2251, nullptr, "TabEditEx#1", 0x20, 0x20, 0},
    // Toolbar customize: Design
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 2344, nullptr, "ExEnv2#69", 0, 2},
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 2346, nullptr, "TbTarnmbarDll64", 0, 2},
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 2342, nullptr, "TbTarnmbarDll64", 0, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 1331, nullptr, "UseTbDesignModule", 0, 1, 0, nullptr, IconModulePath},
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 1331, nullptr, "$TbDesignModule", 0, 0, 0, "C:\\tw\\icons.twm64", IconModulePath},
    {IDD_TOOLBAR_DESIGN_PAGE, RADIO, 1331, nullptr, "UseTbDesignModule", 0, 0, 0, nullptr, NoIconModulePath},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 1244, nullptr, "TbFlat", 0x1, 1, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 1526, nullptr, "TbFlat", 0x2, 2, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 1527, nullptr, "TbFlat", 0x4, 4, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 1656, nullptr, "TbFlat", 0x8, 0, 8},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 1910, nullptr, "TbFlat", 0x10, 0x10, 0, nullptr, YesToTheQuestion},
    {IDD_TOOLBAR_DESIGN_PAGE, CHECK, 360, nullptr, "Float", 0, 1, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, TEXT, 2319, "20", "TbFlat", 0xFFF00, 50 << 8},
    {IDD_TOOLBAR_DESIGN_PAGE, TEXT, 2319, "400", "TbFlat", 0xFFF00, 300 << 8},
    {IDD_TOOLBAR_DESIGN_PAGE, TEXT, 1574, "-5", "TbFlat", 0xFFF00000, 0},
    {IDD_TOOLBAR_DESIGN_PAGE, TEXT, 1574, "40", "TbFlat", 0xFFF00000, 40u << 20},
};

bool IsTrackBar(HWND page, int control) {
  WCHAR cls[32] = L"";
  GetClassNameW(GetDlgItem(page, control), cls, 32);
  return lstrcmpiW(cls, TRACKBAR_CLASSW) == 0;
}

// The pages of the environment dialog and of the two small paged dialogs of its Window page.
struct PageTable {
  const PageTableEntry* rows;
  int count;
};
const PageTable kTables[] = {
    {EnvPageTable(), ENV_PAGE_COUNT}, {TabModePageTable(), TAB_MODE_PAGE_COUNT}, {ToolbarCustomizePageTable() + 1, 1}};

DLGPROC ProcedureOf(int templateId) {
  for (const PageTable& t : kTables)
    for (int i = 0; i < t.count; ++i)
      if (t.rows[i].templateId == templateId) return t.rows[i].procedure;
  return nullptr;
}

std::string Where(const ControlCase& c) {
  char text[160];
  snprintf(text, sizeof text, "template %d control %d -> %s", c.templateId, c.control, c.value);
  return text;
}

// The value as storage holds it now, masked.
uint32_t Stored(const char* value, uint32_t mask) {
  HKEY key = OpenSettingsKey("Env", 0);
  uint32_t v = 0;
  if (const char* hash = strchr(value, '#')) {
    const std::string name(value, hash - value);
    uint8_t bytes[256] = {};
    int size = 0;
    ReadSettingBinary(key, name.c_str(), bytes, sizeof bytes, &size);
    v = bytes[atoi(hash + 1)];
  } else {
    v = QuerySettingDword(key, value, 0xDEADBEEF);
  }
  CloseSettingsKey(key);
  return mask ? v & mask : v;
}

std::string StoredText(const char* name) {
  HKEY key = OpenSettingsKey("Env", 0);
  char text[600] = "";
  ReadSettingString(key, name, text, sizeof text);
  CloseSettingsKey(key);
  return text;
}

class EnvironmentPages : public ::testing::Test {
 protected:
  // The page made afresh from storage, worked, and its OK saved as the dialog saves it.
  void Run(const ControlCase& c, int checked) {
    KitInstance kit;
    SettingsPart* part = &kit.get()->config;
    LoadEnvSettings(part);
    CopySettingsRecord(&part->live, &part->snapshot, part);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.templateId), parent,
                                   ProcedureOf(c.templateId), reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page) << Where(c);
    if (c.prepare) c.prepare(page);
    switch (c.kind) {
      case CHECK:
        CheckDlgButton(page, c.control, checked ? BST_CHECKED : BST_UNCHECKED);
        break;
      case RADIO:
        ChooseRadio(page, c.control);
        break;
      case NUMBER:
      case TEXT:
        if (IsTrackBar(page, c.control)) SendDlgItemMessageW(page, c.control, TBM_SETPOS, TRUE, atoi(c.input));
        else SetDlgItemTextText(page, c.control, c.input);
        break;
      case COMBO:
        SendDlgItemMessageW(page, c.control, CB_SETCURSEL, atoi(c.input), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.control, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, c.control)));
        break;
      case LIST: {
        WCHAR wide[300];
        MultiByteToWideChar(CP_ACP, 0, c.input, -1, wide, 300);
        SendDlgItemMessageW(page, c.control, LB_RESETCONTENT, 0, 0);
        SendDlgItemMessageW(page, c.control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
        break;
      }
    }
    EXPECT_EQ(FALSE, SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0)) << Where(c) << ": no veto";
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    SaveEnvironmentChanges(part);
    SaveToolbarEnv(part);
  }
  EnvironmentPages() { g_boxes = &boxes; }
  ~EnvironmentPages() override { g_boxes = nullptr; }
  PageParent parent;
  BoxAnswers boxes;
};

}  // namespace

class EnvironmentPageControls : public EnvironmentPages, public ::testing::WithParamInterface<PageOfTable> {};

TEST_P(EnvironmentPageControls, EveryControlReachesItsStoredValue) {
  const PageOfTable page = GetParam();
  ASSERT_TRUE(BindTestBackend(page.backend, "envpages"));
  {
    // Every value stored once, so that a case whose value equals the default finds it.
    KitInstance kit;
    SettingsPart* part = &kit.get()->config;
    LoadEnvSettings(part);
    part->snapshot.fields.env.Maniac ^= 1;
    SaveEnvSettings(part);
    SaveGrepEnv(part);
    SaveTabEditSettings(part);
  }
  for (const ControlCase& c : kCases) {
    if (c.templateId != page.templateId) continue;
    ASSERT_NE(nullptr, ProcedureOf(c.templateId)) << Where(c);
    if (c.kind == CHECK) {
      Run(c, 0);
      for (int checked : {1, 0, 1}) {
        Run(c, checked);
        EXPECT_EQ(checked ? c.on : c.off, Stored(c.value, c.mask)) << Where(c) << (checked ? " checked" : " cleared");
      }
    } else {
      Run(c, 1);
      if (c.value[0] == '$') EXPECT_EQ(c.text, StoredText(c.value + 1)) << Where(c);
      else EXPECT_EQ(c.on, Stored(c.value, c.mask)) << Where(c);
    }
  }
  UnbindTestBackend();
}
INSTANTIATE_TEST_SUITE_P(EachPage, EnvironmentPageControls, ::testing::ValuesIn(PagesOfTable(kCases)),
                         PageOfTableName);

// Each page of the tables made from a record loaded from the settings and closed with OK
// untouched; check(row, the kit's part, where) after each.
template <typename Check>
void OkEachPageUntouched(HWND parent, Check check) {
  for (const PageTable& t : kTables) {
    for (int i = 0; i < t.count; ++i) {
      const PageTableEntry& row = t.rows[i];
      const std::string where = "row " + std::to_string(i) + " template " + std::to_string(row.templateId);
      KitInstance kit;
      SettingsPart* part = &kit.get()->config;
      LoadEnvSettings(part);
      CopySettingsRecord(&part->live, &part->snapshot, part);
      HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.templateId), parent,
                                     row.procedure, reinterpret_cast<LPARAM>(kit.get()));
      ASSERT_NE(nullptr, page) << where;
      SendMessageW(page, WM_COMMAND, IDOK, 0);
      DestroyWindow(page);
      // Every OK of the tab-mode Design page marks the tab design as chosen.
      if (row.templateId == IDD_TAB_DESIGN) part->snapshot.fields.env.TabEditEx2 |= 0x20;
      check(row, part, where);
    }
  }
}

// Each page, made from a record and closed with OK untouched, leaves the record as it was:
// no control of a page stands for a setting it does not write back the same way.
TEST_F(EnvironmentPages, AnUntouchedPageChangesNothing) {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "envuntouched"));
  OkEachPageUntouched(parent, [](const PageTableEntry&, const SettingsPart* part, const std::string& where) {
    EXPECT_FALSE(SettingsRecordDiffers(&part->live, &part->snapshot)) << where;
  });
  UnbindTestBackend();
}

namespace {

// Values a page loads and writes back in its own form, which a value turned over in its
// lowest bit may not have: one of its choices (the function-key bar's 0, 8, 10 or 12; the
// title's choice, of which the icon's base name is a part; the character code shown with
// its kind), its steps (the key repeat, the line limit in ten thousands), or nothing while
// its switch is off (the window's place and size).
bool Reshaped(int templateId, size_t offset) {
  struct Field {
    int templateId;
    size_t offset, size;
  };
#define TW_ENV_FIELD(t, f) {t, offsetof(EnvFields, f), sizeof(EnvFields::f)}
  static const Field kReshaped[] = {
      TW_ENV_FIELD(IDD_ENV_WINDOW, ShowF),
      TW_ENV_FIELD(IDD_ENV_ARRANGEMENT, WindowPosX),
      TW_ENV_FIELD(IDD_ENV_ARRANGEMENT, WindowPosY),
      TW_ENV_FIELD(IDD_ENV_ARRANGEMENT, WindowSizeX),
      TW_ENV_FIELD(IDD_ENV_ARRANGEMENT, WindowSizeY),
      TW_ENV_FIELD(IDD_ENV_ADVANCED_WINDOW, IconBasenameOnly),
      TW_ENV_FIELD(IDD_ENV_ADVANCED_WINDOW, ShowCharCode),
      TW_ENV_FIELD(IDD_ENV_CURSOR, RepeatDelay),
      TW_ENV_FIELD(IDD_ENV_CURSOR, RepeatTime),
      TW_ENV_FIELD(IDD_ENV_ENVIRONMENT, MaxLine),
  };
#undef TW_ENV_FIELD
  for (const Field& f : kReshaped)
    if (f.templateId == templateId && offset >= f.offset && offset < f.offset + f.size) return true;
  return false;
}

}  // namespace

// The same from values other than the defaults: every number stored under Env turned
// over in its lowest bit (so a 0, which a box its load never set also gives, is a 1), the
// record read from there. What a page does not load it leaves as it was: a value that
// differs after OK names its offset in the environment's fields.
TEST_F(EnvironmentPages, AnUntouchedPageKeepsWhatItDoesNotLoad) {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "envunloaded"));
  {
    KitInstance kit;
    SettingsPart* part = &kit.get()->config;
    LoadEnvSettings(part);
    part->snapshot.fields.env.Maniac ^= 1;   // every value written, not only the changed ones
    SaveEnvSettings(part);
    SaveGrepEnv(part);
    SaveTabEditSettings(part);
  }
  HKEY env = OpenSettingsKey("Env", 1);
  ASSERT_NE(nullptr, env);
  std::vector<std::pair<std::string, DWORD>> numbers;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0, data = 0, dataSize = sizeof data;
    const LONG r = RegistryApi.EnumValue(env, index, name, &nameSize, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&data), &dataSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS && type == REG_DWORD && strcmp(name, "PreSelect") != 0) numbers.push_back({name, data ^ 1u});
  }
  ASSERT_GT(numbers.size(), 50u) << "the environment's numbers";
  for (const auto& n : numbers) WriteSettingDword(env, n.first.c_str(), n.second);
  CloseSettingsKey(env);
  OkEachPageUntouched(parent, [](const PageTableEntry& row, const SettingsPart* part, const std::string& where) {
    const auto* now = reinterpret_cast<const uint8_t*>(&part->live.fields.env);
    const auto* was = reinterpret_cast<const uint8_t*>(&part->snapshot.fields.env);
    std::string offsets;
    for (size_t b = 0; b < sizeof(EnvFields); ++b)
      if (now[b] != was[b] && !Reshaped(row.templateId, b))
        offsets += " " + std::to_string(b) + ":" + std::to_string(was[b]) + "->" + std::to_string(now[b]);
    EXPECT_EQ("", offsets) << where;
  });
  UnbindTestBackend();
}

// The processes of the setup program this process started (pids), still running.
std::vector<DWORD> SetupProgramsStarted() {
  std::vector<DWORD> pids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, L"twsetup.exe") == 0)
      pids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return pids;
}

// With the settings in the registry each button of the Associate page starts the setup
// program from the program folder (without waiting for it), and says nothing.
TEST_F(EnvironmentPages, TheAssociateButtonsStartTheSetupProgram) {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "envassociatestart"));
  BoxAnswers boxes;
  KitInstance kit;
  LoadEnvSettings(&kit.get()->config);
  HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_ASSOCIATE), parent,
                                 ProcedureOf(IDD_ENV_ASSOCIATE), reinterpret_cast<LPARAM>(kit.get()));
  ASSERT_NE(nullptr, page);
  for (int button : {1498, 1499, 1500}) {
    SCOPED_TRACE(button);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, button)));
    std::vector<DWORD> started;
    for (DWORD start = GetTickCount(); started.empty() && GetTickCount() - start < 10000; Sleep(50))
      started = SetupProgramsStarted();
    EXPECT_EQ(1u, started.size()) << "the button started no setup program";
    // Ended by the pid this process's child has, as soon as it was seen.
    for (DWORD pid : started) {
      if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
      }
    }
  }
  EXPECT_EQ(0u, boxes.Count()) << boxes.Last();
  DestroyWindow(page);
  UnbindTestBackend();
}

// With the settings in the INI file nothing of the system's registry may change: the
// Associate page offers no button that starts the setup program, and says why.
TEST_F(EnvironmentPages, TheAssociatePageStartsNothingInIniMode) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    const bool ini = backend == Backend::Ini;
    SCOPED_TRACE(ini ? "ini" : "registry");
    ASSERT_TRUE(BindTestBackend(backend, "envassociate"));
    KitInstance kit;
    LoadEnvSettings(&kit.get()->config);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_ASSOCIATE), parent,
                                   ProcedureOf(IDD_ENV_ASSOCIATE), reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page);
    for (int button : {1498, 1499, 1500}) EXPECT_EQ(!ini, IsWindowEnabled(GetDlgItem(page, button)) != 0) << button;
    WCHAR text[80] = L"";
    GetDlgItemTextW(page, 2228, text, 80);
    EXPECT_STREQ(ini ? L"Can not change association at TAKEOUT mode." : L"", text);
    DestroyWindow(page);
    UnbindTestBackend();
  }
}
