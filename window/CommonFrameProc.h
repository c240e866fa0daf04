// A common frame of tab mode: a top-level "Tarnwick32Class" window of the resident
// process, run on a thread of its own with an EditorInstance of its own (fCommonFrame and
// fResident set), whose children are the frames of its tab group's editor windows (each in
// a process of its own). The frame carries the caption, the menu bar and the system menu,
// and passes input, commands and most notifications to its active tab, whose process does
// the work. Nothing the frame passes on carries a pointer: a tab lives in another process.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The state a tab reports for its frame's menus (WMX_QUERY_FRAMESTATE, through a file
// mapping of this size). Every value is the tab's own field of the same meaning.
//
// OFFSET SIZE MEANING
//      0    1 document kind (0 a file, 1 new and untitled, 2 grep result, 3 program output, 4 web page)
//      1    1 encoding kind with the line-end bits (0x40 LF, 0x80 CR)
//      2    1 byte-order mark present
//     32    1 selection kind (0 none, 1 stream, 2 box)
//     44    4 1 when the document is a single row of at most 5 bytes
//     48  260 the file-type extension of the document
//    308 1040 the document path
//   1348 1040 the remembered current directory
//   2392    1 modified
//   2394    1 1 when the document path is not empty
//   2398    1 "TabEdit", low byte
//   2410    1 line numbers shown
//   2412    1 "AutoAdjustOrikaeshi"
//   2413    1 "TabMode", low byte
//   2472    1 read-only
//   2473    1 browse mode
//   2474    1 "FreeCursor"
// Bytes not listed are zero.
#pragma pack(push, 1)
struct TabStateRecord {
  uint8_t docKind;
  uint8_t encodeByte;
  uint8_t bom;
  uint8_t spare3[29];
  uint8_t selection;
  uint8_t spare33[11];
  int32_t singleShortRow;
  char fileTypeExt[260];
  char docPath[1040];
  char currentDirectory[1040];
  uint8_t spare2388[4];
  uint8_t modified;
  uint8_t spare2393;
  uint8_t hasPath;
  uint8_t spare2395[3];
  uint8_t tabEdit;
  uint8_t spare2399[11];
  uint8_t showLineNumbers;
  uint8_t spare2411;
  uint8_t autoAdjustWrap;
  uint8_t tabMode;
  uint8_t spare2414[58];
  uint8_t readOnly;
  uint8_t browseMode;
  uint8_t freeCursor;
  uint8_t spare2475[5];
};
#pragma pack(pop)
static_assert(sizeof(TabStateRecord) == 2480, "the tab state record is 2480 bytes");
static_assert(offsetof(TabStateRecord, selection) == 32, "");
static_assert(offsetof(TabStateRecord, singleShortRow) == 44, "");
static_assert(offsetof(TabStateRecord, fileTypeExt) == 48, "");
static_assert(offsetof(TabStateRecord, docPath) == 308, "");
static_assert(offsetof(TabStateRecord, currentDirectory) == 1348, "");
static_assert(offsetof(TabStateRecord, modified) == 2392, "");
static_assert(offsetof(TabStateRecord, hasPath) == 2394, "");
static_assert(offsetof(TabStateRecord, tabEdit) == 2398, "");
static_assert(offsetof(TabStateRecord, showLineNumbers) == 2410, "");
static_assert(offsetof(TabStateRecord, autoAdjustWrap) == 2412, "");
static_assert(offsetof(TabStateRecord, tabMode) == 2413, "");
static_assert(offsetof(TabStateRecord, readOnly) == 2472, "");
static_assert(offsetof(TabStateRecord, freeCursor) == 2474, "");

// The frame's 168-byte menu-layout block (COMMFRAMECTL_GETSTATE): the menu slots.
constexpr uint32_t MENU_LAYOUT_BLOCK_BYTES = 168;

// The frame procedure of a common frame (FrameWindowProc hands it every message of a
// frame instance).
LRESULT CommonFrameWindowProc(EditorInstance* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The active tab of the frame (its group's front window), null when none; a group that
// names a dead window, or none three times in a row, makes the frame check its tabs.
HWND ActiveTabWindow(EditorInstance* frame);
// The tab's side of WMX_QUERY_FRAMESTATE: the record into the mapping, which is released.
LRESULT WriteTabStateRecord(EditorInstance* tab, HANDLE mapping);
void FillTabStateRecord(EditorInstance* tab, TabStateRecord* record);
// Into the frame's instance: the fields of the record.
void ApplyTabStateRecord(EditorInstance* frame, const TabStateRecord* record);
// The frame's timer 24 (every second): gives the focus to the active tab and repairs a
// frame left disabled by a tab's dialog.
void StartFrameEnableTimer(EditorInstance* frame);
// SendMessageTimeout abort-if-hung 300 ms; the answer, 0 without one.
LRESULT ForwardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
