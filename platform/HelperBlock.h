// The block "TarnwickSharedMem" that TARNMSUB.DLL hands out (GetTarnwickSharedMem): the
// in-memory image of the stored settings all windows share and the run-time words
// through which the processes coordinate. One and the same memory in every process
// that loads the library, zero-filled when it comes into being, at least 59,408 bytes.
// The block is fresh while its first 25,323 bytes are all zero. Integers are
// little-endian and unaligned; texts are internal text, NUL-terminated within the field.
//
// OFFSET  SIZE    MEANING (stored value / kept by)
// 0       1806    key table "Key": 903 u16 slots; bytes 0-99 the right-click menu record
//                 (u16 at 50 = its first command, 0 until keys are set), 292-1091 user
//                 menus Menu1-8 (Menu8: key codes at 992, commands at 1042), 1092 menu
//                 option bits, 1220 u16 Esc-prefix marker of Menu8 (255), 1222-1357 menu
//                 titles, u16 at 1388 = Alt+Enter slot (settings)
// 1806    23280   80 registered macros of 291 bytes: path 260, title 31 "Amacro"
// 25086   217     macro groups "MacroGroup"
// 25303   20      "KeyEx": 10 u16 (25303 defaults to 1, 25305 to 0)
// 25323   530     "Search": option bytes 25323-25331, last search text 25332 (260),
//                 last replace text 25592 (260), 25852 link to the next window (search)
// 25853   506     "Record": i32 recording-window flag (cleared by a reset), u16 length
//                 and 500 bytes: copy of the last key macro (macro)
// 26359   5968    "Mark": older mark list, converted into the shared marks on load
// 32327   1040    "Str": four texts of 260: 32327 shared current directory, 32587,
//                 32847 grep file pattern (first byte doubles as target kind 1/2),
//                 33107 ";"-separated exclusion pattern list
// 33367   744     "KeyEx2": 8-byte head, extended key blocks from 33375
// 34111   520     last settings or macro file chosen                       [placed here]
// 34631   260     shared open-dialog filter list                           [placed here]
// 34891   260     the resident process's remembered current folder         [placed here]
// 35151   260     open dialog's file name                                  [placed here]
// 35411   1       messages to the resident window are sent, not posted     [placed here]
// 35412   1       Kana-lock byte                                           [placed here]
// 35413   1       the macro path setting is empty                          [placed here]
// 35414   1       wake-up pending                                          [placed here]
// 35415   1       keyword changer wrote the extended keys                  [placed here]
// 35416   1       the resident window stays on top ("alwaystopswitch")      [placed here]
// 35417   3       -
// 35420   14      "General": i32 shared overwrite mode at 35420, tab width byte 35432
// 35434   11300   "Open": 20 RECENT_FILE_RECORD of 565 bytes
// 46734   2600    older search history, 10 x 260
// 49334   2340    "PathHist": 9 folder entries of 260 (flag byte at entry offset 256)
// 51674   1300    older replace history, 5 x 260
// 52974   2340    older grep file history, 9 x 260
// 55314   2340    "ExecProgramHist": 9 x 260
// 57654   16      "cxOpenDlg", "cyOpenDlg", "iOpenDlgDisp", "cmdOpenDlgDisp" (i32 each)
// 57670   81      -
// 57751   8       u64 resident window (0 when none)
// 57759   1       macro state: 0 none, 1 a macro runs (window at 58095), 2 its grep finished
// 57760   8       u64 value from a macro statement to the command dispatcher
// 57768   8       u64 window of the last search
// 57776   8       u64 search position shared by the search commands (-1 none)
// 57784   1       a standby editor is taking over a start
// 57785   4       i32 second standby count
// 57789   4       i32 standby editors in the standby table (<= 30)
// 57793   260     path of the last macro run                               [placed here]
// 58053   8       u64 new-window field                                     [placed here]
// 58061   8       u64 placement window                                     [placed here]
// 58069   4       i32 last control code                                    [placed here]
// 58073   4       -
// 58077   18      "AutoSmoothLevel" (first 18 of its 32 stored bytes): i32 adaptive
//                 paint-speed level 0-10 at 58077, 58083 6-bit value for the next
//                 configuration load, 58084 find dialog open, 58085 "GrepFullPath",
//                 58086 clipboard change waiting for the history, u64 floating toolbar
//                 at 58087
// 58095   8       u64 window in which the macro runs
// 58103   8       u64 first editor window that entered its message loop
// 58111   1       search range flag
// 58112   1       macro hand-over state (0, 1, 2)
// 58113   1       macro hand-over byte
// 58114   4       u32 thread id of the file pre-read thread
// 58118   260     pre-read request path                                    [placed here]
// 58378   4       i32 "exit all" state: 0 idle, 1 running, 2 no further window
// 58382   4       i32 key assignment changed (the last process writes "Assign.dat")
// 58386   4       i32 "GeneralShare1"
// 58390   4       u32 tick of the last start by a parent process
// 58394   4       u32 id of that parent process
// 58398   4       u32 grep progress options: bit 0 "Show progress &detail", bit 1 "Do&n't auto close"
// 58402   1006    -
//
// "AutoSmoothLevel" is stored with 32 bytes, but bytes 18-31 of it would lie over the
// two window words at 58095 and 58103; those are run-time handles, so only the first 18
// bytes are kept here and the rest is written as zeros.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr uint32_t HELPERMEM_SIZE = 59408;
constexpr uint32_t HELPERMEM_FRESH_BYTES = 25323;
#define HELPERMEM_DLL_NAME L"TARNMSUB.DLL"
#define HELPERMEM_EXPORT "GetTarnwickSharedMem"
// The mapping behind TARNMSUB.DLL's block.
#define HELPERMEM_MAPPING_NAME L"TarnwickSharedMemTarnmsub"

constexpr int REGISTERED_MACROS = 80;
constexpr int RECENT_FILES = 20;
constexpr int FOLDER_HISTORY_ENTRIES = 9;
constexpr int PROGRAM_HISTORY_ENTRIES = 9;
constexpr int HISTORY_TEXT_BYTES = 260;
constexpr uint32_t AUTOSMOOTH_STORED_BYTES = 32;
constexpr uint32_t AUTOSMOOTH_KEPT_BYTES = 18;

#pragma pack(push, 1)

struct REGISTERED_MACRO {
  char path[260];
  char title[31];
};
static_assert(sizeof(REGISTERED_MACRO) == 291, "REGISTERED_MACRO size");

// One recent-file record (565 bytes).
// OFFSET SIZE MEANING
// 0      4    zero
// 4      260  full file name (at most 259 bytes)
// 264    196  kept swap file name (empty when none)
// 460    20   i32 left, top, width, height, placement kind (0 none, 2 normal, 3 maximized)
// 480    4    i32 caret line
// 484    4    i32 caret column (byte offset in the line)
// 488    32   text kept with the swap file
// 520    4    i32 value kept with the swap file
// 524    1    low byte of the caret's position in its row
// 525    4    i32 caret row
// 529    8    u64 document last-write time, complemented
// 537    4    i32 document size, complemented
// 541    8    u64 swap file last-write time
// 549    4    i32 swap file size
// 553    4    i32 swap-file check value
// 557    4    i32 document flags: encoding byte, charset << 8, bits 16-17, bit 18 pinned,
//             bit 19 swap file kept
// 561    4    i32 table offset in the swap file
struct RECENT_FILE_RECORD {
  uint8_t zero[4];
  char name[260];
  char swapName[196];
  int32_t window[5];
  int32_t line;
  int32_t column;
  char keptText[32];
  int32_t keptValue;
  uint8_t rowPositionLow;
  int32_t row;
  uint64_t docTimeNot;
  int32_t docSizeNot;
  uint64_t swapTime;
  int32_t swapSize;
  int32_t swapCheck;
  int32_t flags;
  int32_t swapTableOffset;
};
static_assert(sizeof(RECENT_FILE_RECORD) == 565, "RECENT_FILE_RECORD size");
static_assert(offsetof(RECENT_FILE_RECORD, name) == 4, "recent name");
static_assert(offsetof(RECENT_FILE_RECORD, swapName) == 264, "recent swap name");
static_assert(offsetof(RECENT_FILE_RECORD, window) == 460, "recent window values");
static_assert(offsetof(RECENT_FILE_RECORD, line) == 480, "recent line");
static_assert(offsetof(RECENT_FILE_RECORD, column) == 484, "recent column");
static_assert(offsetof(RECENT_FILE_RECORD, keptText) == 488, "recent kept text");
static_assert(offsetof(RECENT_FILE_RECORD, keptValue) == 520, "recent kept value");
static_assert(offsetof(RECENT_FILE_RECORD, rowPositionLow) == 524, "recent row position");
static_assert(offsetof(RECENT_FILE_RECORD, row) == 525, "recent row");
static_assert(offsetof(RECENT_FILE_RECORD, docTimeNot) == 529, "recent doc time");
static_assert(offsetof(RECENT_FILE_RECORD, docSizeNot) == 537, "recent doc size");
static_assert(offsetof(RECENT_FILE_RECORD, swapTime) == 541, "recent swap time");
static_assert(offsetof(RECENT_FILE_RECORD, swapSize) == 549, "recent swap size");
static_assert(offsetof(RECENT_FILE_RECORD, swapCheck) == 553, "recent swap check");
static_assert(offsetof(RECENT_FILE_RECORD, flags) == 557, "recent flags");
static_assert(offsetof(RECENT_FILE_RECORD, swapTableOffset) == 561, "recent table offset");

constexpr int32_t RECENT_FLAG_PINNED = 1 << 18;
constexpr int32_t RECENT_FLAG_SWAP_KEPT = 1 << 19;

// A folder-history entry: the folder (at most 255 bytes) and, at 256, the flag byte
// whose bit 0 marks a pinned entry. Program-history entries use all 260 bytes as text.
struct HISTORY_TEXT {
  char text[HISTORY_TEXT_BYTES];
};
constexpr int FOLDER_FLAG_OFFSET = 256;

struct TarnwickSharedMem {
  uint8_t keyTable[1806];                                  // 0
  REGISTERED_MACRO macros[REGISTERED_MACROS];              // 1806
  uint8_t macroGroups[217];                                // 25086
  uint8_t keyEx[20];                                       // 25303
  uint8_t searchOptions[9];                                // 25323
  char searchText[260];                                    // 25332
  char replaceText[260];                                   // 25592
  uint8_t searchLinkNext;                                  // 25852
  int32_t recordFlag;                                      // 25853
  uint8_t recordCopy[502];                                 // 25857
  uint8_t markOld[5968];                                   // 26359
  char str[4][260];                                        // 32327
  uint8_t keyEx2[744];                                     // 33367
  char lastChosenFile[520];                                // 34111
  char openFilterSpec[260];                                // 34631
  char residentCurrentDir[260];                            // 34891
  char openDialogFileName[260];                            // 35151
  uint8_t sendToResident;                                  // 35411
  uint8_t kanaLock;                                        // 35412
  uint8_t macroPathEmpty;                                  // 35413
  uint8_t wakeUpPending;                                   // 35414
  uint8_t keywordChanger;                                  // 35415
  uint8_t residentTopmost;                                 // 35416
  uint8_t unused35417[3];
  uint8_t general[14];                                     // 35420
  RECENT_FILE_RECORD recent[RECENT_FILES];                 // 35434
  HISTORY_TEXT oldSearch[10];                              // 46734
  HISTORY_TEXT folders[FOLDER_HISTORY_ENTRIES];            // 49334
  HISTORY_TEXT oldReplace[5];                              // 51674
  HISTORY_TEXT oldGrepFiles[9];                            // 52974
  HISTORY_TEXT programs[PROGRAM_HISTORY_ENTRIES];          // 55314
  int32_t openDialog[4];                                   // 57654
  uint8_t unused57670[81];
  uint64_t residentWindow;                                 // 57751
  uint8_t macroState;                                      // 57759
  uint64_t macroValue;                                     // 57760
  uint64_t lastSearchWindow;                               // 57768
  uint64_t searchPosition;                                 // 57776
  uint8_t standbyTakingOver;                               // 57784
  int32_t standbyCount2;                                   // 57785
  int32_t standbyCount;                                    // 57789
  char lastMacroPath[260];                                 // 57793
  uint64_t newWindow;                                      // 58053
  uint64_t placementWindow;                                // 58061
  int32_t lastControlCode;                                 // 58069
  uint8_t unused58073[4];
  uint8_t autoSmooth[AUTOSMOOTH_KEPT_BYTES];               // 58077
  uint64_t macroWindow;                                    // 58095
  uint64_t firstLoopWindow;                                // 58103
  uint8_t searchRange;                                     // 58111
  uint8_t macroHandOverState;                              // 58112
  uint8_t macroHandOverByte;                               // 58113
  uint32_t preReadThreadId;                                // 58114
  char preReadPath[260];                                   // 58118
  int32_t exitAllState;                                    // 58378
  int32_t keyChanged;                                      // 58382
  int32_t generalShare1;                                   // 58386
  uint32_t parentStartTick;                                // 58390
  uint32_t parentProcessId;                                // 58394
  uint32_t grepProgressOptions;                            // 58398
  uint8_t unused58402[1006];
};

#pragma pack(pop)

#define TW_HM_AT(field, offset) \
  static_assert(offsetof(TarnwickSharedMem, field) == (offset), #field " at " #offset)
static_assert(sizeof(TarnwickSharedMem) == HELPERMEM_SIZE, "TarnwickSharedMem size");
TW_HM_AT(macros, 1806);
TW_HM_AT(macroGroups, 25086);
TW_HM_AT(keyEx, 25303);
TW_HM_AT(searchOptions, 25323);
TW_HM_AT(searchText, 25332);
TW_HM_AT(replaceText, 25592);
TW_HM_AT(searchLinkNext, 25852);
TW_HM_AT(recordFlag, 25853);
TW_HM_AT(markOld, 26359);
TW_HM_AT(str, 32327);
TW_HM_AT(keyEx2, 33367);
TW_HM_AT(residentTopmost, 35416);
TW_HM_AT(general, 35420);
TW_HM_AT(recent, 35434);
TW_HM_AT(oldSearch, 46734);
TW_HM_AT(folders, 49334);
TW_HM_AT(oldReplace, 51674);
TW_HM_AT(oldGrepFiles, 52974);
TW_HM_AT(programs, 55314);
TW_HM_AT(openDialog, 57654);
TW_HM_AT(residentWindow, 57751);
TW_HM_AT(macroState, 57759);
TW_HM_AT(macroValue, 57760);
TW_HM_AT(lastSearchWindow, 57768);
TW_HM_AT(searchPosition, 57776);
TW_HM_AT(standbyTakingOver, 57784);
TW_HM_AT(standbyCount2, 57785);
TW_HM_AT(standbyCount, 57789);
TW_HM_AT(autoSmooth, 58077);
TW_HM_AT(macroWindow, 58095);
TW_HM_AT(firstLoopWindow, 58103);
TW_HM_AT(searchRange, 58111);
TW_HM_AT(macroHandOverState, 58112);
TW_HM_AT(macroHandOverByte, 58113);
TW_HM_AT(preReadThreadId, 58114);
TW_HM_AT(exitAllState, 58378);
TW_HM_AT(keyChanged, 58382);
TW_HM_AT(generalShare1, 58386);
TW_HM_AT(parentStartTick, 58390);
TW_HM_AT(parentProcessId, 58394);
TW_HM_AT(grepProgressOptions, 58398);
#undef TW_HM_AT

// Offsets inside fields, named by other parts of the system.
constexpr uint32_t HM_KEY_RIGHTMENU_FIRST_COMMAND = 50;  // u16; 0 until keys are set
constexpr uint32_t HM_KEY_DEFAULT_HEAD_BYTES = 100;
constexpr uint32_t HM_KEY_MENU8_CODES = 992;             // 25 u16 key codes
constexpr uint32_t HM_KEY_MENU8_COMMANDS = 1042;         // 25 u16 commands
constexpr uint32_t HM_KEY_MENU_OPTIONS = 1092;
constexpr uint32_t HM_KEY_MENU8_ESC_MARKER = 1220;       // u16, 255 enables Esc prefix
constexpr uint32_t HM_KEY_MENU_TITLES = 1222;
constexpr uint32_t HM_KEY_ALT_ENTER = 1388;              // u16
constexpr uint32_t HM_KEYEX2_BLOCKS = 33375;
constexpr uint32_t HM_STR_CURRENT_DIR = 32327;
constexpr uint32_t HM_STR_GREP_PATTERN = 32847;
constexpr uint32_t HM_STR_EXCLUDE_PATTERNS = 33107;
constexpr uint32_t HM_GENERAL_OVERWRITE = 35420;
constexpr uint32_t HM_GENERAL_TAB_WIDTH = 35432;
constexpr uint32_t HM_PAINT_SPEED = 58077;
constexpr uint32_t HM_CONFIG_LOAD_BITS = 58083;
constexpr uint32_t HM_FIND_DIALOG_OPEN = 58084;
constexpr uint32_t HM_GREP_FULL_PATH = 58085;
constexpr uint32_t HM_CLIPBOARD_PENDING = 58086;
constexpr uint32_t HM_FLOATING_TOOLBAR = 58087;          // u64
// "Search" bytes (one each).
constexpr uint32_t HM_SEARCH_WHOLE_WORD = 25323;
constexpr uint32_t HM_SEARCH_CASE = 25324;
constexpr uint32_t HM_SEARCH_REPLACE_MODE = 25325;
constexpr uint32_t HM_SEARCH_PROMPT = 25326;
constexpr uint32_t HM_SEARCH_REGEX = 25327;
constexpr uint32_t HM_SEARCH_SUBFOLDERS = 25328;
constexpr uint32_t HM_SEARCH_FUZZY = 25329;
constexpr uint32_t HM_SEARCH_MINIMISE = 25330;
constexpr uint32_t HM_SEARCH_NAMES_ONLY = 25331;
constexpr uint32_t HM_SEARCH_LINK_NEXT = 25852;
static_assert(HM_SEARCH_NAMES_ONLY + 1 == offsetof(TarnwickSharedMem, searchText), "Search option bytes");
static_assert(HM_SEARCH_LINK_NEXT == offsetof(TarnwickSharedMem, searchLinkNext), "Search link byte");
// Extended-key blocks of "KeyEx2": codes 32-63 (32 u16 slots) and 64-79 (16 slots) by
// modifiers; packed at odd offsets, read and written unaligned.
constexpr uint32_t HM_KEYEX2_PLAIN_64 = 33375, HM_KEYEX2_PLAIN_32 = 33407, HM_KEYEX2_SHIFT_32 = 33471,
                   HM_KEYEX2_CTRL_32 = 33535, HM_KEYEX2_CTRL_SHIFT_32 = 33599, HM_KEYEX2_ALT_32 = 33663,
                   HM_KEYEX2_ALT_SHIFT_32 = 33727, HM_KEYEX2_CTRL_ALT_32 = 33791,
                   HM_KEYEX2_CTRL_ALT_SHIFT_32 = 33855, HM_KEYEX2_CTRL_64 = 33919, HM_KEYEX2_CTRL_SHIFT_64 = 33951,
                   HM_KEYEX2_ALT_64 = 33983, HM_KEYEX2_ALT_SHIFT_64 = 34015, HM_KEYEX2_CTRL_ALT_64 = 34047,
                   HM_KEYEX2_CTRL_ALT_SHIFT_64 = 34079;
static_assert(HM_KEYEX2_PLAIN_64 == HM_KEYEX2_BLOCKS && HM_KEYEX2_PLAIN_64 + 32 == HM_KEYEX2_PLAIN_32,
              "the 16-slot block of plain keys comes first");
static_assert(HM_KEYEX2_SHIFT_32 == HM_KEYEX2_PLAIN_32 + 64 && HM_KEYEX2_CTRL_32 == HM_KEYEX2_SHIFT_32 + 64 &&
                  HM_KEYEX2_CTRL_SHIFT_32 == HM_KEYEX2_CTRL_32 + 64 && HM_KEYEX2_ALT_32 == HM_KEYEX2_CTRL_SHIFT_32 + 64 &&
                  HM_KEYEX2_ALT_SHIFT_32 == HM_KEYEX2_ALT_32 + 64 && HM_KEYEX2_CTRL_ALT_32 == HM_KEYEX2_ALT_SHIFT_32 + 64 &&
                  HM_KEYEX2_CTRL_ALT_SHIFT_32 == HM_KEYEX2_CTRL_ALT_32 + 64 &&
                  HM_KEYEX2_CTRL_64 == HM_KEYEX2_CTRL_ALT_SHIFT_32 + 64,
              "32-slot extended-key blocks");
static_assert(HM_KEYEX2_CTRL_SHIFT_64 == HM_KEYEX2_CTRL_64 + 32 && HM_KEYEX2_ALT_64 == HM_KEYEX2_CTRL_SHIFT_64 + 32 &&
                  HM_KEYEX2_ALT_SHIFT_64 == HM_KEYEX2_ALT_64 + 32 && HM_KEYEX2_CTRL_ALT_64 == HM_KEYEX2_ALT_SHIFT_64 + 32 &&
                  HM_KEYEX2_CTRL_ALT_SHIFT_64 == HM_KEYEX2_CTRL_ALT_64 + 32 &&
                  HM_KEYEX2_CTRL_ALT_SHIFT_64 + 32 == offsetof(TarnwickSharedMem, keyEx2) + 744,
              "16-slot extended-key blocks fill KeyEx2 exactly");
static_assert(HM_KEY_MENU8_COMMANDS == HM_KEY_MENU8_CODES + 50, "Menu8 record");
static_assert(HM_KEY_ALT_ENTER + 2 <= 1806 && HM_KEY_MENU_TITLES + 8 * 17 <= 1806, "inside the key table");
static_assert(HM_KEYEX2_BLOCKS == offsetof(TarnwickSharedMem, keyEx2) + 8, "KeyEx2 head");
static_assert(HM_STR_GREP_PATTERN == offsetof(TarnwickSharedMem, str) + 2 * 260, "grep pattern");
static_assert(HM_STR_EXCLUDE_PATTERNS == offsetof(TarnwickSharedMem, str) + 3 * 260, "exclusion list");
static_assert(HM_GENERAL_TAB_WIDTH == offsetof(TarnwickSharedMem, general) + 12, "tab width byte");
static_assert(HM_GREP_FULL_PATH == offsetof(TarnwickSharedMem, autoSmooth) + 8, "GrepFullPath byte");
static_assert(HM_FLOATING_TOOLBAR + 8 == offsetof(TarnwickSharedMem, macroWindow), "toolbar handle");
static_assert(offsetof(TarnwickSharedMem, keyEx) + 20 == HELPERMEM_FRESH_BYTES, "fresh test covers keys");
