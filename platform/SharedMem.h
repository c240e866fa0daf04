// The block "TarnwickShareMem2ex": one named page-file mapping of exactly 448,910 bytes
// shared by every editor process of the user, the resident process and both pane
// plug-ins. Another process may have written any byte of it, so every count, length and
// offset read from it is bounded by the field it lives in before use (see the Share...
// accessors at the end). Integers are little-endian and unaligned; texts are internal
// text unless marked UTF-16; texts are NUL-terminated within their field.
//
// OFFSET  SIZE    MEANING (kept by)
// 0       1       attach marker: 1 once a process has linked the helper block
// 1       1       -
// 2       2       u16 format version, 4100
// 4       4       u32 magic, 541337 (0x84299)
// 8       1       creator runs elevated
// 9       1       creator could not open HKCU\Software for writing
// 10      256     creator's user name
// 266     1       resident start pending (an editor waits for the resident process it started)
// 267     1       -
// 268     260     program path of the creating process
// 528     20800   search history, HistoryList of UTF-16 strings, 40 entries, exact compare
// 21328   10400   replace history, HistoryList, 20 entries, exact compare
// 31728   5200    grep file history, HistoryList, 20 entries, exact compare
// 36928   5200    -
// 42128   8192    current search string, UTF-16, 4096 units, last unit always 0
// 50320   8192    current replace string, UTF-16, same form
// 58512   32      "SearchEx": 16 option bytes, i16 values at 58528-58538 (58532/58534 completion
//                 popup size in editors, 58536/58538 in dialogs), option bytes 58540-58543
//                 (58516 additional rule on, 58542 grep "Unm&atch") (search)
// 58544   480     tag-jump return stack: 30 x {u64 window; i32 line; i32 column}, newest first
// 59024   4       i32 tab mode in force (bars)
// 59028   4       i32 tab group of the window activated last (bars)
// 59032   68864   64 TAB_GROUP slots of 1076 bytes (bars)
// 127896  8       u64 window that started an "exit all" walk
// 127904  20      -
// 127924  4       i32 windows in the walk (<= 128)
// 127928  1024    128 u64 windows: the walk order
// 128952  4       i32 position of the walk
// 128956  16      -
// 128972  4       i32 number of marks (<= 256) (highlight)
// 128976  4       u32 mark list lock: 1 while an editor shows the Mark list dialog (highlight)
// 128980  140288  256 MARK_ENTRY of 548 bytes (highlight)
// 269268  4       i32 entries in the window table (<= 64)
// 269272  89600   64 WINDOW_RECORD of 1400 bytes
// 358872  4       i32 entries in the icon table (<= 64)
// 358876  1024    64 {u64 frame window; u64 icon}
// 359900  6300    MENUBAR_RECORD: u32 1, i32 customised, i32 entries, 24 x 262-byte popups (settings)
// 366200  8       u64 window whose placement a new floating bar copies (bars)
// 366208  4       i32 "DupOpen" override set by a macro: 0 none, else mode + 1 (macro)
// 366212  8       u64 frame window created most recently
// 366220  8       u64 window that receives output-result notices (search)
// 366228  24      event-macro cache: flag cached, value (stored XOR 4), update cached, value,
//                 cursor cached, value (settings)
// 366252  1       abort byte of a word collection for another window
// 366253  8       u64 window of the modeless find dialog (search)
// 366261  8       event-macro cache, active event: i32 cached, i32 value (settings)
// 366269  4       i32 history switches set by a running macro (HISTORY_SWITCH_*)
// 366273  4       i32 open-dialog extension option "Ext", 0..3 (files)
// 366277  16384   file history, HistoryList of file records
// 382661  4096    desktop history, HistoryList of UTF-16 paths
// 386757  4096    project history, HistoryList of UTF-16 paths (explorer pane)
// 390853  8192    -
// 399045  1       default-folder kind ("DefaultFolder") (files)
// 399046  3       -
// 399049  1040    default folder (internal text; the settings dialog writes up to 1039 bytes)
// 400089  1       macro-switchable flag, stored inverted (macro)
// 400090  4       i32 macro open options, seterrormode kind 2 (macro): bits 12-15 the write-denied
//                 question of an open, 1 ask, another non-zero value do not ask, 0 the settings' rule
// 400094  4       i32 macro error mode (macro)
// 400098  64      16 i32 results of the last operations read by macros (400126: last tag-jump line)
// 400162  4096    shared macro values, HistoryList of {name, value}, no eviction (macro)
// 404258  2       the two bytes of "MultiLineEdit" (dialogs)
// 404260  4       i32 explorer-pane width
// 404264  4       i32 output-pane width
// 404268  8       u64 grep hand-over value (search)
// 404276  1       fixed window-switch order forced (by a macro or search)
// 404277  4       i32 entries in the window-switch list (SwitchCycle; 0: no cycle running)
// 404281  1024    128 u64 windows: the window-switch list
// 405305  4       i32 "TabEditCommFrame" (bars)
// 405309  4       i32 entries in the activation list (ActivationOrder, <= 511)
// 405313  4096    512 u64 frame windows, most recently activated first
// 409409  4       i32 topmost count of the stacking-order list (TopLevelOrder)
// 409413  4       i32 entries in the stacking-order list
// 409417  4096    512 u64 windows in stacking order, topmost ones first
// 413513  8       u64 common frame noted by the common-frame procedure
// 413521  4       i32 cascade counter of windows placed by default
// 413525  4       i32 height of the bars docked below the text
// 413529  1       tab-minimise byte
// 413530  1       output pane busy (grep or a program run writes to it)
// 413531  4       u32 tick count when 413530 was set
// 413535  8       u64 window noted by desktop loading
// 413543  4       i32 dock side of the explorer pane: 0 left, 1 right, 2 top, 3 bottom
// 413547  4       i32 dock side of the output pane (3 by default)
// 413551  1       network add-in already probed
// 413552  1       network add-in available
// 413553  1       paste marker (a paste after a clipboard-history pop runs)
// 413554  1       explorer pane shown
// 413555  1       output pane shown
// 413556  1       desktop loading in progress
// 413557  1       an editor writes the clipboard itself (clipboard history skips the change)
// 413558  2       u16 command of the running "exit all"
// 413560  1       sort order of the file dialogs' list                      [placed here]
// 413561  1       a save met characters its encoding lacks                   [placed here]
// 413562  1       prompt level (low four bits)                               [placed here]
// 413563  1       busy: the resident process does not reset the current folder [placed here]
// 413564  1       an editor gave up waiting for the clipboard history        [placed here]
// 413565  2330    -
// 415895  1       compare time-out: set by the serving window of a file compare when no
//                 command came in time, cleared by the driving window at the start
// 415896  16384   bookmark list, HistoryList (highlight)
// 432280  240     30 u64 standby editor windows (their count is in the helper block at 57789)
// 432520  4       i32 stop-macros request (macro)
// 432524  16386   KEYMACRO_BUFFER: u16 length, 16384 bytes of key-macro code; the last member
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr uint32_t SHAREMEM_SIZE = 448910;
constexpr uint16_t SHAREMEM_VERSION = 4100;
constexpr uint32_t SHAREMEM_MAGIC = 541337;
#define SHAREMEM_NAME L"TarnwickShareMem2ex"

// Capacities of the lists kept in the block (area size in bytes, lock word included).
constexpr uint32_t SEARCH_HISTORY_BYTES = 20800;
constexpr uint32_t REPLACE_HISTORY_BYTES = 10400;
constexpr uint32_t GREPFILE_HISTORY_BYTES = 5200;
constexpr uint32_t FILE_HISTORY_BYTES = 16384;
constexpr uint32_t DESKTOP_HISTORY_BYTES = 4096;
constexpr uint32_t PROJECT_HISTORY_BYTES = 4096;
constexpr uint32_t MACRO_VALUES_BYTES = 4096;
constexpr uint32_t BOOKMARK_LIST_BYTES = 16384;

constexpr int WINDOW_TABLE_MAX = 64;
constexpr int ICON_TABLE_MAX = 64;
constexpr int MARK_TABLE_MAX = 256;
constexpr int TAB_GROUP_COUNT = 64;
constexpr int TAB_GROUP_WINDOWS = 128;
constexpr int EXIT_LIST_MAX = 128;
constexpr int SWITCH_LIST_MAX = 128;
constexpr int ACTIVATION_LIST_SLOTS = 512;
constexpr int STANDBY_TABLE_MAX = 30;
constexpr int TAGJUMP_STACK_DEPTH = 30;
constexpr int MENUBAR_POPUPS = 24;
constexpr int KEYMACRO_CODE_BYTES = 16384;

// History switches (offset 366269), honoured only while a macro runs: a set bit keeps
// additions out of that history.
enum : uint32_t {
  HISTORY_SWITCH_FILE = 0x01,
  HISTORY_SWITCH_FOLDER = 0x02,
  HISTORY_SWITCH_SEARCH = 0x04,
  HISTORY_SWITCH_REPLACE = 0x08,
  HISTORY_SWITCH_GREPFILE = 0x10,
  HISTORY_SWITCH_PROGRAM = 0x20,
  HISTORY_SWITCH_CLIPBOARD = 0x40,
  HISTORY_SWITCH_CMDLINE = 0x80,
};

#pragma pack(push, 1)

// One tab group (1076 bytes); the operations on it belong to the tab-group code.
// OFFSET SIZE MEANING
// 0      8    u64 front window (0 when none)
// 8      8    u64 common frame holding the group, 0 otherwise
// 16     8    u64 result window of grep and output navigation
// 24     4    i32 member count (-1: rebuild the order from all editor windows)
// 28     4    i32 window count, 0..128
// 32     1024 128 u64 windows in tab order (entry count-1 is the leftmost tab); while
//             reserved, entry 0 is -2 and entry 1 the reservation tick
// 1056   4    i32 first visible tab (low 16 bits)
// 1060   16   i32 left, top, width, height of the front window's text area
struct TAB_GROUP {
  uint64_t frontWindow;
  uint64_t commonFrame;
  uint64_t resultWindow;
  int32_t memberCount;
  int32_t windowCount;
  uint64_t order[TAB_GROUP_WINDOWS];
  int32_t firstVisibleTab;
  int32_t textLeft;
  int32_t textTop;
  int32_t textWidth;
  int32_t textHeight;
};
static_assert(sizeof(TAB_GROUP) == 1076, "TAB_GROUP size");
static_assert(offsetof(TAB_GROUP, windowCount) == 28, "TAB_GROUP window count");
static_assert(offsetof(TAB_GROUP, order) == 32, "TAB_GROUP order list");
static_assert(offsetof(TAB_GROUP, firstVisibleTab) == 1056, "TAB_GROUP first tab");
static_assert(offsetof(TAB_GROUP, textHeight) == 1072, "TAB_GROUP text area");

// One mark (548 bytes).
// OFFSET SIZE MEANING
// 0      8    u64 frame window that shows the file, 0 when none
// 8      4    i32 row of the first row of the marked line in that window
// 12     4    i32 byte column of the caret when the mark was set
// 16     4    i32 line number (1-based)
// 20     4    i32 byte offset of the caret in its line
// 24     4    encoding kind byte, then 3 zero bytes
// 28     520  UTF-16 full path, 260 units, NUL-terminated
struct MARK_ENTRY {
  uint64_t window;
  int32_t row;
  int32_t rowColumn;
  int32_t line;
  int32_t lineColumn;
  uint8_t encoding;
  uint8_t zero[3];
  uint16_t path[260];
};
static_assert(sizeof(MARK_ENTRY) == 548, "MARK_ENTRY size");
static_assert(offsetof(MARK_ENTRY, row) == 8 && offsetof(MARK_ENTRY, line) == 16, "MARK_ENTRY fields");
static_assert(offsetof(MARK_ENTRY, path) == 28, "MARK_ENTRY path");

// One entry of the window table (1400 bytes), written only by the window it describes.
// OFFSET SIZE MEANING
// 0      8    u64 frame window
// 8      276  full file name (query 1201), at most 275 bytes
// 284    276  display name (query 1203), at most 275 bytes
// 560    260  configuration name (query 1186), at most 259 bytes
// 820    16   four i32 tab colours (text and background of two colour entries)
// 836    276  file title (query 1141)
// 1112   276  window title (query 1164), at most 275 bytes and a NUL
// 1388   4    i32 modified flag
// 1392   4    i32 window hidden (minimised tab)
// 1396   4    i32 document kind (0 file, 2 grep result, 3 program output, 4 web page)
struct WINDOW_RECORD {
  uint64_t frame;
  char fullName[276];
  char displayName[276];
  char configName[260];
  int32_t tabColors[4];
  char fileTitle[276];
  char windowTitle[276];
  int32_t modified;
  int32_t hidden;
  int32_t documentKind;
};
static_assert(sizeof(WINDOW_RECORD) == 1400, "WINDOW_RECORD size");
static_assert(offsetof(WINDOW_RECORD, displayName) == 284, "display name");
static_assert(offsetof(WINDOW_RECORD, configName) == 560, "configuration name");
static_assert(offsetof(WINDOW_RECORD, tabColors) == 820, "tab colours");
static_assert(offsetof(WINDOW_RECORD, fileTitle) == 836, "file title");
static_assert(offsetof(WINDOW_RECORD, windowTitle) == 1112, "window title");
static_assert(offsetof(WINDOW_RECORD, modified) == 1388, "modified flag");
static_assert(offsetof(WINDOW_RECORD, hidden) == 1392, "hidden flag");
static_assert(offsetof(WINDOW_RECORD, documentKind) == 1396, "document kind");

struct ICON_RECORD {
  uint64_t frame;
  uint64_t icon;
};
static_assert(sizeof(ICON_RECORD) == 16, "ICON_RECORD size");

struct TAGJUMP_RECORD {
  uint64_t window;
  int32_t line;     // 0 when the line exceeds 65535
  int32_t column;
};
static_assert(sizeof(TAGJUMP_RECORD) == 16, "TAGJUMP_RECORD size");

// One popup of the menu-bar record (262 bytes): u16 popup id, i32 item count (<= 64),
// then items of 4 bytes {u16 id; u8 shown; u8 0}.
struct MENUBAR_POPUP {
  uint16_t popupId;
  int32_t itemCount;
  uint8_t items[256];
};
static_assert(sizeof(MENUBAR_POPUP) == 262, "MENUBAR_POPUP size");

struct MENUBAR_RECORD {
  uint32_t version;       // 1
  int32_t customised;     // 0: the built-in menu resource is used
  int32_t popupCount;     // <= 24
  MENUBAR_POPUP popups[MENUBAR_POPUPS];
};
static_assert(sizeof(MENUBAR_RECORD) == 6300, "MENUBAR_RECORD size");

struct KEYMACRO_BUFFER {
  uint16_t length;
  uint8_t code[KEYMACRO_CODE_BYTES];
};
static_assert(sizeof(KEYMACRO_BUFFER) == 16386, "KEYMACRO_BUFFER size");

struct TarnwickShareMem2ex {
  uint8_t attached;                                // 0
  uint8_t unused1;
  uint16_t version;                                // 2
  uint32_t magic;                                  // 4
  uint8_t creatorElevated;                         // 8
  uint8_t creatorNotWritable;                      // 9
  char creatorUser[256];                           // 10
  uint8_t residentStartPending;                    // 266
  uint8_t unused267;
  char creatorProgramPath[260];                    // 268
  uint8_t searchHistory[SEARCH_HISTORY_BYTES];     // 528
  uint8_t replaceHistory[REPLACE_HISTORY_BYTES];   // 21328
  uint8_t grepFileHistory[GREPFILE_HISTORY_BYTES]; // 31728
  uint8_t unused36928[5200];
  uint16_t searchW[4096];                          // 42128
  uint16_t replaceW[4096];                         // 50320
  uint8_t searchEx[32];                            // 58512
  TAGJUMP_RECORD tagJumpStack[TAGJUMP_STACK_DEPTH];// 58544
  int32_t tabMode;                                 // 59024
  int32_t lastActiveTabGroup;                      // 59028
  TAB_GROUP tabGroups[TAB_GROUP_COUNT];            // 59032
  uint64_t exitAllStarter;                         // 127896
  uint8_t unused127904[20];
  int32_t exitAllCount;                            // 127924
  uint64_t exitAllList[EXIT_LIST_MAX];             // 127928
  int32_t exitAllPosition;                         // 128952
  uint8_t unused128956[16];
  int32_t markCount;                               // 128972
  uint32_t markListLock;                           // 128976
  MARK_ENTRY marks[MARK_TABLE_MAX];                // 128980
  int32_t windowCount;                             // 269268
  WINDOW_RECORD windows[WINDOW_TABLE_MAX];         // 269272
  int32_t iconCount;                               // 358872
  ICON_RECORD icons[ICON_TABLE_MAX];               // 358876
  MENUBAR_RECORD menuBar;                          // 359900
  uint64_t floatBarPlacementWindow;                // 366200
  int32_t dupOpenOverride;                         // 366208
  uint64_t lastCreatedFrame;                       // 366212
  uint64_t outputResultWindow;                     // 366220
  int32_t eventMacroFlagCached;                    // 366228
  int32_t eventMacroFlag;
  int32_t updateEventCached;
  int32_t updateEventValue;
  int32_t cursorEventCached;
  int32_t cursorEventValue;
  uint8_t wordCollectAbort;                        // 366252
  uint64_t findDialogWindow;                       // 366253
  int32_t activeEventCached;                       // 366261
  int32_t activeEventValue;
  int32_t historySwitches;                         // 366269
  int32_t openDialogExt;                           // 366273
  uint8_t fileHistory[FILE_HISTORY_BYTES];         // 366277
  uint8_t desktopHistory[DESKTOP_HISTORY_BYTES];   // 382661
  uint8_t projectHistory[PROJECT_HISTORY_BYTES];   // 386757
  uint8_t unused390853[8192];
  uint8_t defaultFolderKind;                       // 399045
  uint8_t unused399046[3];
  char defaultFolder[1040];                        // 399049
  uint8_t macroSwitchFlagInverted;                 // 400089
  int32_t macroOpenOptions;                        // 400090
  int32_t macroErrorMode;                          // 400094
  int32_t macroResults[16];                        // 400098
  uint8_t macroValues[MACRO_VALUES_BYTES];         // 400162
  uint8_t multiLineEdit[2];                        // 404258
  int32_t explorerPaneWidth;                       // 404260
  int32_t outputPaneWidth;                         // 404264
  uint64_t grepHandOver;                           // 404268
  uint8_t fixedSwitchOrder;                        // 404276
  int32_t switchCount;                             // 404277
  uint64_t switchList[SWITCH_LIST_MAX];            // 404281
  int32_t tabEditCommFrame;                        // 405305
  int32_t activationCount;                         // 405309
  uint64_t activationList[ACTIVATION_LIST_SLOTS];  // 405313
  int32_t topmostCount;                            // 409409
  int32_t stackingCount;                           // 409413
  uint64_t stackingList[ACTIVATION_LIST_SLOTS];    // 409417
  uint64_t commonFrameNoted;                       // 413513
  int32_t cascadeCounter;                          // 413521
  int32_t bottomBarsHeight;                        // 413525
  uint8_t tabMinimise;                             // 413529
  uint8_t outputPaneBusy;                          // 413530
  uint32_t outputPaneBusyTick;                     // 413531
  uint64_t desktopLoadWindow;                      // 413535
  int32_t explorerPaneSide;                        // 413543
  int32_t outputPaneSide;                          // 413547
  uint8_t netAddinProbed;                          // 413551
  uint8_t netAddinAvailable;                       // 413552
  uint8_t pasteMarker;                             // 413553
  uint8_t explorerPaneShown;                       // 413554
  uint8_t outputPaneShown;                         // 413555
  uint8_t desktopLoading;                          // 413556
  uint8_t ownClipboardWrite;                       // 413557
  uint16_t exitAllCommand;                         // 413558
  uint8_t dialogDateSort;                          // 413560 the file dialogs' list: 0, 1 down, 2 up
  uint8_t lostCharacterFlag;                       // 413561 a save met characters its encoding lacks
  uint8_t promptLevel;                             // 413562 low four bits: the prompt level
  uint8_t currentDirectoryBusy;                    // 413563 the resident process keeps the current folder
  uint8_t clipSyncGivenUp;                         // 413564 a wait for the clipboard history was given up
  uint8_t unused413565[2330];
  uint8_t compareTimedOut;                         // 415895 the serving side of a compare gave up waiting
  uint8_t bookmarkList[BOOKMARK_LIST_BYTES];       // 415896
  uint64_t standbyWindows[STANDBY_TABLE_MAX];      // 432280
  int32_t stopMacros;                              // 432520
  KEYMACRO_BUFFER keyMacro;                        // 432524
};

#pragma pack(pop)

#define TW_SM_AT(field, offset) \
  static_assert(offsetof(TarnwickShareMem2ex, field) == (offset), #field " at " #offset)
static_assert(sizeof(TarnwickShareMem2ex) == SHAREMEM_SIZE, "TarnwickShareMem2ex size");
TW_SM_AT(version, 2);
TW_SM_AT(magic, 4);
TW_SM_AT(creatorElevated, 8);
TW_SM_AT(creatorNotWritable, 9);
TW_SM_AT(creatorUser, 10);
TW_SM_AT(residentStartPending, 266);
TW_SM_AT(creatorProgramPath, 268);
TW_SM_AT(searchHistory, 528);
TW_SM_AT(replaceHistory, 21328);
TW_SM_AT(grepFileHistory, 31728);
TW_SM_AT(unused36928, 36928);
TW_SM_AT(searchW, 42128);
TW_SM_AT(replaceW, 50320);
TW_SM_AT(searchEx, 58512);
TW_SM_AT(tagJumpStack, 58544);
TW_SM_AT(tabMode, 59024);
TW_SM_AT(lastActiveTabGroup, 59028);
TW_SM_AT(tabGroups, 59032);
TW_SM_AT(exitAllStarter, 127896);
TW_SM_AT(exitAllCount, 127924);
TW_SM_AT(exitAllList, 127928);
TW_SM_AT(exitAllPosition, 128952);
TW_SM_AT(markCount, 128972);
TW_SM_AT(markListLock, 128976);
TW_SM_AT(marks, 128980);
TW_SM_AT(windowCount, 269268);
TW_SM_AT(windows, 269272);
TW_SM_AT(iconCount, 358872);
TW_SM_AT(icons, 358876);
TW_SM_AT(menuBar, 359900);
TW_SM_AT(floatBarPlacementWindow, 366200);
TW_SM_AT(dupOpenOverride, 366208);
TW_SM_AT(lastCreatedFrame, 366212);
TW_SM_AT(outputResultWindow, 366220);
TW_SM_AT(eventMacroFlagCached, 366228);
TW_SM_AT(cursorEventValue, 366248);
TW_SM_AT(wordCollectAbort, 366252);
TW_SM_AT(findDialogWindow, 366253);
TW_SM_AT(activeEventCached, 366261);
TW_SM_AT(historySwitches, 366269);
TW_SM_AT(openDialogExt, 366273);
TW_SM_AT(fileHistory, 366277);
TW_SM_AT(desktopHistory, 382661);
TW_SM_AT(projectHistory, 386757);
TW_SM_AT(unused390853, 390853);
TW_SM_AT(defaultFolderKind, 399045);
TW_SM_AT(defaultFolder, 399049);
TW_SM_AT(macroSwitchFlagInverted, 400089);
TW_SM_AT(macroOpenOptions, 400090);
TW_SM_AT(macroErrorMode, 400094);
TW_SM_AT(macroResults, 400098);
TW_SM_AT(macroValues, 400162);
TW_SM_AT(multiLineEdit, 404258);
TW_SM_AT(explorerPaneWidth, 404260);
TW_SM_AT(outputPaneWidth, 404264);
TW_SM_AT(grepHandOver, 404268);
TW_SM_AT(fixedSwitchOrder, 404276);
TW_SM_AT(switchCount, 404277);
TW_SM_AT(switchList, 404281);
TW_SM_AT(tabEditCommFrame, 405305);
TW_SM_AT(activationCount, 405309);
TW_SM_AT(activationList, 405313);
TW_SM_AT(topmostCount, 409409);
TW_SM_AT(stackingCount, 409413);
TW_SM_AT(stackingList, 409417);
TW_SM_AT(commonFrameNoted, 413513);
TW_SM_AT(cascadeCounter, 413521);
TW_SM_AT(bottomBarsHeight, 413525);
TW_SM_AT(tabMinimise, 413529);
TW_SM_AT(outputPaneBusy, 413530);
TW_SM_AT(outputPaneBusyTick, 413531);
TW_SM_AT(desktopLoadWindow, 413535);
TW_SM_AT(explorerPaneSide, 413543);
TW_SM_AT(outputPaneSide, 413547);
TW_SM_AT(netAddinProbed, 413551);
TW_SM_AT(netAddinAvailable, 413552);
TW_SM_AT(pasteMarker, 413553);
TW_SM_AT(explorerPaneShown, 413554);
TW_SM_AT(outputPaneShown, 413555);
TW_SM_AT(desktopLoading, 413556);
TW_SM_AT(ownClipboardWrite, 413557);
TW_SM_AT(exitAllCommand, 413558);
TW_SM_AT(dialogDateSort, 413560);
TW_SM_AT(promptLevel, 413562);
TW_SM_AT(currentDirectoryBusy, 413563);
TW_SM_AT(clipSyncGivenUp, 413564);
TW_SM_AT(unused413565, 413565);
TW_SM_AT(compareTimedOut, 415895);
TW_SM_AT(bookmarkList, 415896);
TW_SM_AT(standbyWindows, 432280);
TW_SM_AT(stopMacros, 432520);
TW_SM_AT(keyMacro, 432524);
#undef TW_SM_AT

// Offsets inside fields, named by other parts of the system. "SearchEx" (58512-58543):
constexpr uint32_t SM_SEARCHEX_HIGHLIGHT_SEARCH = 58512;  // defaults to 1
constexpr uint32_t SM_SEARCHEX_HIGHLIGHT_REPLACE = 58513;
constexpr uint32_t SM_SEARCHEX_GREP_BACKUP = 58514;       // defaults to 1
constexpr uint32_t SM_SEARCHEX_GREP_PREVIEW = 58515;
constexpr uint32_t SM_SEARCHEX_RULE_ON = 58516;           // "SearchEx" byte 4
constexpr uint32_t SM_SEARCHEX_RULE_MODE = 58517;
constexpr uint32_t SM_SEARCHEX_RULE_TARGETS = 58518;      // u32
constexpr uint32_t SM_SEARCHEX_RULE_WORD2 = 58522;        // u32
constexpr uint32_t SM_SEARCHEX_LOOP = 58526;
constexpr uint32_t SM_SEARCHEX_KEEP_OPEN = 58527;
constexpr uint32_t SM_SEARCHEX_GREP_OUTPUT = 58540;
constexpr uint32_t SM_SEARCHEX_GREP_UNMATCH_NOW = 58541;
constexpr uint32_t SM_SEARCHEX_GREP_ENCODING = 58543;
static_assert(SM_SEARCHEX_HIGHLIGHT_SEARCH == offsetof(TarnwickShareMem2ex, searchEx), "SearchEx start");
static_assert(SM_SEARCHEX_KEEP_OPEN - SM_SEARCHEX_HIGHLIGHT_SEARCH == 15, "16 option bytes");
static_assert(SM_SEARCHEX_GREP_ENCODING + 1 == offsetof(TarnwickShareMem2ex, tagJumpStack), "SearchEx end");
constexpr uint32_t SM_AUTOCOMP_SIZE_EDITOR = 58532;  // u16 width, u16 height
constexpr uint32_t SM_AUTOCOMP_SIZE_DIALOG = 58536;
constexpr uint32_t SM_GREP_UNMATCH = 58542;          // "SearchEx" byte 30
constexpr uint32_t SM_LAST_TAGJUMP_LINE = 400126;    // macro result 7
constexpr uint32_t SM_KEYMACRO_CODE = 432526;
static_assert(SM_SEARCHEX_RULE_ON - offsetof(TarnwickShareMem2ex, searchEx) == 4, "rule byte");
static_assert(SM_AUTOCOMP_SIZE_DIALOG + 4 <= offsetof(TarnwickShareMem2ex, searchEx) + 32, "popup sizes");
static_assert(SM_GREP_UNMATCH - offsetof(TarnwickShareMem2ex, searchEx) == 30, "unmatch byte");
static_assert(SM_LAST_TAGJUMP_LINE == offsetof(TarnwickShareMem2ex, macroResults) + 4 * 7, "tag-jump line");
static_assert(SM_KEYMACRO_CODE == offsetof(TarnwickShareMem2ex, keyMacro) + 2, "key-macro code");
