// The undo history of one editor window: a ring of variable-length records in one block
// of virtual memory, and a growable redo stack of the same records. Every editing routine
// records before it deletes (UndoSaveText), after it inserts (UndoSaveCaret) or after a
// short replacement (UndoSaveShortText); groups bracket several edits so that one undo
// step takes them all back.
//
// Positions inside records are (1-based logical line, byte offset in the line), so that a
// re-wrap never has to touch them; the range fields of UndoState are (row, byte column)
// of the row table and are set by the caller before each recording call.
//
// Ownership: one UndoState per window, zero-filled with it; UndoBind sets its boundary,
// UndoBufferInit makes the ring, UndoBufferFree releases both blocks. Window thread only.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

struct CText;
struct EditState;

// The search range limited to the selected area of the window's search state, copied into
// every record as it stands and handed back when the record is replayed.
//   OFFSET SIZE MEANING
//   0      4    active flag
//   4      4    first row
//   8      4    first column
//   12     4    last row
//   16     4    last column
struct SearchAreaRange {
  int32_t active;
  uint32_t firstRow;
  int32_t firstColumn;
  uint32_t lastRow;
  int32_t lastColumn;
};
static_assert(sizeof(SearchAreaRange) == 20, "the search area range is 20 bytes");

// Record types (the first byte of every record).
enum UndoRecordType : uint8_t {
  UNDO_RANGE = 0,            // text that came in; undo deletes it
  UNDO_TEXT_AT_CARET = 1,    // text that went, the caret at its start
  UNDO_TEXT = 2,             // text that went, the caret elsewhere
  UNDO_SHORT_TEXT = 3,       // a short text a replacement overwrote
  UNDO_GROUP_BEGIN = 4,
  UNDO_GROUP_END = 5,
  UNDO_READING = 6,          // the reading of a converted input
  UNDO_GROUP_END_LARGE = 7,  // replayed with drawing held back
  UNDO_GROUP_END_REPLACE_ALL = 8,
  UNDO_CARRIED_BEGIN = 9,    // a begin that undo or redo carried over from the other buffer
  UNDO_CARRIED_REPLACE_ALL_END = 12,
};

// Range record, 39 bytes. Little-endian, unaligned.
//   OFFSET SIZE MEANING
//   0      1    type 0
//   1      4    line of the start (1-based)
//   5      4    line of the end
//   9      4    byte offset of the start in its line
//   13     4    byte offset of the end in its line
//   17     20   SearchAreaRange
//   37     1    marks cleared (set when every changed-line mark was cleared later)
//   38     1    changed-line mark of the start row when recorded
// Text record, 39 + L + K bytes:
//   0      1    type 1 (caret at the start) or 2
//   1      4    line of the start
//   5      4    L: text bytes with the NUL
//   9      4    byte offset of the start in its line
//   13     20   SearchAreaRange
//   33     4    K: logical lines the range touches
//   37     1    marks cleared
//   38     L    the text with its line ends (CR LF, CR, LF, or the document default)
//   38+L   K    changed-line mark of each touched line
// Short-text record, 42 + n bytes:
//   0      1    type 3
//   1      4    line of the start
//   5      4    line of the end
//   9      4    offset of the start
//   13     4    offset of the end
//   17     1    n: replaced text length + 1 (at most 255)
//   18     1    overtype: written by overwrite-mode typing
//   19     20   SearchAreaRange
//   39     1    marks cleared
//   40     1    changed-line mark of the start row
//   41     n    the replaced text, NUL-terminated
// Reading record, 2 + n bytes: type 6, n, the reading NUL-terminated.
// Group marks, 5 bytes: the type and a u32 group id (0 in the redo buffer and for 9, 12).
enum UndoRecordOffsets {
  UR_START_LINE = 1, UR_END_LINE = 5, UR_START_OFFSET = 9, UR_END_OFFSET = 13, UR_AREA = 17,
  UR_MARKS_CLEARED = 37, UR_MARK = 38, UR_RANGE_SIZE = 39,
  UT_LENGTH = 5, UT_START_OFFSET = 9, UT_AREA = 13, UT_LINES = 33, UT_MARKS_CLEARED = 37, UT_TEXT = 38,
  US_LENGTH = 17, US_OVERTYPE = 18, US_AREA = 19, US_MARKS_CLEARED = 39, US_MARK = 40, US_TEXT = 41,
  UG_ID = 1, UG_SIZE = 5,
};

constexpr uint32_t UNDO_DEFAULT_BYTES = 65520;      // a setting of 0
constexpr uint32_t UNDO_TEXT_LIMIT = 0x20000000;    // a text record never reaches this
constexpr int UNDO_GROUP_STACK = 128;
constexpr uint32_t REDO_STEP_BYTES = 8192;

// Failure reasons of the position check, kept for the crash report ("U:").
extern uint32_t g_dwUndoCheckReason;

struct UndoState {
  void* instance;
  uint32_t rangeStartRow;
  uint32_t rangeEndRow;
  int32_t rangeStartCol;
  int32_t rangeEndCol;
  uint32_t ringEnd;               // offset of the end of the highest record in use; 0 empty
  uint32_t savedReachable;
  uint32_t savedEnd;
  uint8_t* ringBlock;             // u32 size, then the data
  uint32_t capacity;
  uint8_t* ringStart;
  uint8_t* top;
  uint8_t* oldest;
  uint8_t* undeleteRecord;        // null: none
  uint32_t gap;                   // free bytes between the top's end and the oldest while wrapped
  int32_t lastEditRow;            // -1 none
  int32_t lastEditCol;
  int32_t lastEditLineStart;      // -1 none
  uint32_t lastEditMarkDrawn;
  uint32_t lastEditAtRowEnd;
  uint8_t* redoBlock;             // null: no redo data
  uint32_t redoUsed;
  uint8_t* redoStart;
  uint32_t redoCapacity;
  uint8_t* redoTop;
  int32_t groupOverflow;
  uint32_t undoRunning;
  int32_t largeGroupDepth;
  int32_t groupStepDepth;
  int32_t lastEditGuard;
  uint8_t menuStates[4];          // Undo, golastupdated, Redo, undelete
  uint32_t groupFloor;
  uint32_t groupCounter;
  uint32_t groupIds[UNDO_GROUP_STACK];
  int32_t groupDepth;
  void* progress;                 // the EditProgress of the outermost group step being undone

  // --- boundary: what the ring keeps beside the records, and what it reads of the window
  // Offsets of the ring's records from the oldest to the top (a circular list): the
  // previous record of the top is found here instead of by a walk from the oldest.
  uint32_t* index;
  uint32_t indexHead;             // slot of the oldest
  uint32_t indexCount;
  uint32_t indexCapacity;         // a power of two
  int32_t indexLost;              // the list could not grow: previous records are walked
  uint32_t* redoIndex;            // offsets of the redo records in order, likewise
  uint32_t redoIndexCount;
  uint32_t redoIndexCapacity;
  int32_t redoIndexLost;
  int32_t recording;              // >0: an undo or redo step records through the internal forms
  int32_t oneByOneAnswer;         // -1 none; the answer for the replace-all group being stepped
  EditState* edit;
};

// Binds a zero-filled state to the window's editing part (and through it the text and caret).
void UndoBind(UndoState* u, void* instance, EditState* edit);

// --- recording (before deleting, after inserting) -------------------------------------
void UndoSaveText(UndoState* u, const SearchAreaRange* area);
void UndoSaveCaret(UndoState* u, const SearchAreaRange* area);
void UndoSaveShortText(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area);
void UndoSaveReading(UndoState* u, const char* reading);
void UndoBeginGroup(UndoState* u);
void UndoEndGroup(UndoState* u);
void UndoEndGroupEx(UndoState* u, int replaceAll);
void UndoClear(UndoState* u);
// bytes 0: the UndoBuffer setting. 1, or 0 when the block could not be had.
int UndoBufferInit(UndoState* u, uint32_t bytes);
void UndoBufferFree(UndoState* u);
void UndoMarkSaved(UndoState* u);
void UndoMarkChangeMarksCleared(UndoState* u);
uint32_t UndoRecordSize(const uint8_t* record);
// The four menu states (Undo, golastupdated, Redo, undelete) into menuStates; with a menu
// its items 35, 33, 36 and 139 are enabled or greyed.
void UndoUpdateMenu(UndoState* u, HMENU menu);

// --- the last edit position ---------------------------------------------------------------
void SetLastEditPosition(UndoState* u, uint32_t row, int32_t column, int walk);
void NormalizeLastEditPosition(UndoState* u);
void LastEditPositionToLines(UndoState* u);
void LastEditPositionFromLines(UndoState* u);
// After a caret move: with "LastColor" on, the first move off the last edit's row makes its
// mark stand (it shows from then on, also with the caret back on that row). 1 when that
// happened now: the caller repaints the row and its margin.
int ShowLastEditMark(UndoState* u);

// --- what the replay of Undo.cpp's callers (UndoExec.cpp) uses ----------------------------
// The ring's top and the record before a record (null: none).
uint8_t* UndoPrevRecord(UndoState* u, uint8_t* record);
void UndoRemoveTop(UndoState* u);
// A group mark of a type into the ring (ids as UndoBeginGroup and the ends give them).
void UndoWriteMark(UndoState* u, uint8_t type);
// Recording into the ring without clearing the redo buffer (replay of a redo record).
void UndoSaveTextKeepRedo(UndoState* u, const SearchAreaRange* area);
void UndoSaveCaretKeepRedo(UndoState* u, const SearchAreaRange* area);
void UndoSaveShortTextKeepRedo(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area);
// The redo buffer: its top (null: empty), removal of the top, and the records written
// into it by an undo step.
uint8_t* RedoTopRecord(UndoState* u);
void RedoRemoveTop(UndoState* u);
void RedoClear(UndoState* u);
void RedoWriteMark(UndoState* u, uint8_t type);
void RedoSaveText(UndoState* u, const SearchAreaRange* area);
void RedoSaveCaret(UndoState* u, const SearchAreaRange* area);
void RedoSaveShortText(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area);
// Saved-state check after an undo or redo step.
void UndoCheckSavedState(UndoState* u);

// 1 when the ring and the redo buffer hold together (sizes, order, the index); otherwise
// 0 with the first fault in why. For tests and debug builds.
int UndoCheckRing(UndoState* u, char* why, size_t whySize);

// Little-endian unaligned fields of records.
inline uint32_t UndoGet32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline void UndoPut32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
