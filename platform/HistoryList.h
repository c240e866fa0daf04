// Packed history lists: the histories that all editor processes share live in the
// shared blocks as a lock word followed by variable-length records packed back to back,
// newest first, ended by a zero length.
//
// OFFSET SIZE MEANING
// 0      4    u32 lock word: 0 free, else the id of the process that holds it
// 4      ...  records, each right behind the previous one
// end    2    u16 0, the terminator
//
// Record: u16 len, len - 2 payload bytes, then the u16 check word ~len; a record takes
// len + 2 bytes. String record: u16 len = 2n + 8; u16 flags (bit 0 pinned); u16 n;
// n UTF-16 units and a 0 unit. Longer kinds (file records, {name, value} records) begin
// the same way, and comparisons always use the string at record offset 6.
//
// Any process may have written the area, so every walk is bounded by the area's
// capacity: a record whose check word is wrong or that would leave the area cuts the
// list there (its length becomes 0). The functions do not lock; callers hold the list's
// lock (ShareLock) around a whole walk or change.
#pragma once
#include <stdint.h>

constexpr int HISTORY_MAX_RECORDS = 256;
constexpr uint32_t HISTORY_MAX_MOVED_RECORD = 8190;  // largest len a pinned-keeping move takes
constexpr uint16_t HISTORY_FLAG_PINNED = 1;

// File record of the file history (after the name; e = 2n + 8 from the record start).
enum : uint32_t {
  FREC_WINDOW = 0,          // 5 x i32
  FREC_LINE = 20,
  FREC_COLUMN = 24,
  FREC_DOC_TIME_NOT = 32,   // u64
  FREC_DOC_SIZE_NOT = 40,
  FREC_SWAP_TIME = 44,      // u64
  FREC_SWAP_SIZE = 52,
  FREC_SWAP_CHECK = 56,
  FREC_FLAGS = 60,
  FREC_SWAP_TABLE = 64,
  FREC_SWAP_VALUE = 68,
  FREC_KEPT_TEXT_UNITS = 72,  // u16 m, then m + 1 units
  FREC_FIXED_BYTES = 88,      // len = 2n + 2m + 2k + 88
};

// A list: the start of its area in a block and the area's size in bytes.
struct HistoryRef {
  uint8_t* area;
  uint32_t capacity;
};

// --- records ---------------------------------------------------------------------
inline uint16_t HistoryRecordLength(const uint8_t* rec) { return (uint16_t)(rec[0] | (rec[1] << 8)); }
inline uint16_t HistoryRecordFlags(const uint8_t* rec) { return (uint16_t)(rec[2] | (rec[3] << 8)); }
void HistorySetRecordFlags(uint8_t* rec, uint16_t flags);
// The UTF-16 string of a record (record offset 6). Units are read unaligned; callers
// use HistoryRecordText to copy it out.
const uint8_t* HistoryRecordString(const uint8_t* rec);
// Copies the record's string (bounded by the record's length and by capacityUnits,
// terminator included) into out; returns the units copied without the terminator.
int HistoryRecordText(const uint8_t* rec, uint16_t* out, int capacityUnits);
// Writes the complement of len behind the record.
void WriteCheckWord(uint8_t* rec);
// Fills a string record for text (n units) into out (2n + 10 bytes with the check word).
// Returns len, or 0 when the text is too long for a record of 8190 bytes.
uint32_t HistoryMakeStringRecord(uint8_t* out, const uint16_t* text, int n, uint16_t flags);

// --- walks ---------------------------------------------------------------------------
void HistoryInit(HistoryRef list);
int HistoryCount(HistoryRef list);
uint8_t* HistoryGetAt(HistoryRef list, int n);
// First record whose string equals name, ASCII case-insensitively; index -1 and null
// when none. index may be null.
uint8_t* HistoryFind(HistoryRef list, const uint16_t* name, int* index);
// Same with exact (unit by unit) comparison.
uint8_t* HistoryFindExact(HistoryRef list, const uint16_t* name, int* index);
// 1 when the whole list is sound: every record valid and inside the area, at most 256
// records, a terminator. Never changes the list (a test and stress check).
int HistoryCheck(HistoryRef list);

// --- changes -------------------------------------------------------------------------
// Appends rec (its len at offset 0; the check word is written here). 0 when used bytes
// + len + 4 would reach the capacity.
int HistoryAppend(HistoryRef list, const uint8_t* rec);
void HistoryRemoveAt(HistoryRef list, int n);
// Replaces record n by rec, appending copies of filler first while the list has fewer
// than n + 1 records. 1, or 0 when it does not fit.
int HistorySetAt(HistoryRef list, int n, const uint8_t* rec, const uint8_t* filler);
// Moves record x to just behind record y (y later in the list); the records between
// move up by x's size. 0 when x is longer than 8190 bytes or y is not behind x.
int MoveRecordAfter(HistoryRef list, uint8_t* x, uint8_t* y);
// Puts rec first. An equal record (exact or ASCII case-insensitive) moves to the front
// instead: its flags are kept when maxCount > 0; with returnOld its old content goes to
// the front and is copied back into rec. With maxCount > 0 the entry that falls behind
// maxCount is the last unpinned one, and a list whose first maxCount entries are all
// pinned refuses a new one. Without room, noEvict refuses; otherwise records are dropped
// from the back, unpinned ones first. 1 inserted, 0 refused (the list is then unchanged).
int HistoryInsert(HistoryRef list, uint8_t* rec, int noEvict, int maxCount, int returnOld, int exactCompare);
// buf holds a UTF-16 string at offset 6 (and room for a record of it); the header is
// filled in here. Inserts with maxCount (0 means 40) and trims the list to maxCount.
int HistoryAdd(HistoryRef list, uint8_t* buf, int noEvict, int exactCompare, int maxCount);
// Removes every record, or with keepPinned every unpinned one.
void HistoryClear(HistoryRef list, int keepPinned);
