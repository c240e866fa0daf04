// The paged text store of one document: a table of 8-byte row entries, the row bytes in
// 8192-byte pages inside one reserved address range, a 32 KB writable edit buffer at the
// start of that range, and a swap file for pages pushed out of memory. The last row is
// always "[EOF]".
//
// Reading a row: test ROW_RESIDENT, call EnsureLinePage when it is clear, then read at
// RowBytes(). A pointer into a page stays valid only until the next call that can evict
// (EnsureLinePage, OpenRowsForEdit, any row edit). Row bytes change only through RowEdit.h.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>
#include "text/TextHost.h"
#include "platform/CrashReport.h"   // g_dwBugDetection: the consistency bits below go there

// RowEntry: 8 bytes per row, rows in document order.
//   OFFSET SIZE MEANING
//   0      4    offset: >= TEXT_BASE_BIAS relative to the text base, else the swap slot of
//               the row's page
//   4      4    flags: ROW_* below, bits 24-31 the colouring state byte
struct RowEntry {
  uint32_t offset;
  uint32_t flags;
};
static_assert(sizeof(RowEntry) == 8, "row entry is 8 bytes");
static_assert(offsetof(RowEntry, flags) == 4, "flags follow the offset");

constexpr uint32_t ROW_LENGTH_MASK = 0x3FFF;
constexpr uint32_t ROW_CR = 0x4000;              // read only with ROW_LINE_END
constexpr uint32_t ROW_LF = 0x8000;              // CR and LF: CR+LF; neither: default line end
constexpr uint32_t ROW_RESIDENT = 0x10000;       // bytes are in memory (page or edit buffer)
constexpr uint32_t ROW_IN_EDIT = 0x20000;        // held in the edit buffer
constexpr uint32_t ROW_SWAP_VALID = 0x40000;     // the row's page has a valid swap copy
constexpr uint32_t ROW_PAGE_FIRST = 0x80000;     // first row of its page
constexpr uint32_t ROW_CHANGED = 0x100000;       // changed-line mark
constexpr uint32_t ROW_LINE_END = 0x200000;      // the row ends a logical line
constexpr uint32_t ROW_COLOR_VALID = 0x400000;   // bits 24-31 hold a valid colouring state
constexpr uint32_t ROW_NOTHING_TO_COLOR = 0x800000;
constexpr int ROW_COLOR_STATE_SHIFT = 24;

constexpr uint32_t TEXT_PAGE_BYTES = 8192;
constexpr uint32_t EDIT_BUFFER_BYTES = 32768;
constexpr uint32_t EDIT_FLUSH_ABOVE = 24559;     // a page always still fits below 32768
constexpr uint32_t EDIT_INSERT_ROOM = 32752;
constexpr uint32_t MAX_ROW_BYTES = 4007;
constexpr uint32_t TEXT_BASE_BIAS = 0x20000000;  // offset of the edit buffer's first byte
constexpr uint32_t FIRST_PAGE_GAP = 40960;       // edit buffer + one never-committed page
constexpr uint32_t FIRST_PAGE_OFFSET = TEXT_BASE_BIAS + FIRST_PAGE_GAP;
constexpr uint32_t NO_ROW = 0xFFFFFFFF;
constexpr uint32_t SLOT_FREE = 0xFFFFFFFF;
constexpr uint32_t NO_SLOT = 0xFFFFFFFF;          // AllocSwapSlot failure (slot 0 is a real slot)
constexpr uint32_t MAX_PAGE_BUDGET = 262000;      // keeps the range below 2 GB and offsets in u32
constexpr int32_t PAGE_COMMIT_BATCH = 64;          // pages committed by one call
// The save's piece of text and the encoder's work buffer for it (TextSave.h).
constexpr uint32_t SAVE_BUFFER_BYTES = 262144;
constexpr uint32_t SAVE_WORK_BYTES = 16 * SAVE_BUFFER_BYTES + 64;

// Consistency bits ORed into g_dwBugDetection; the store goes on after setting one.
enum : uint32_t {
  BUG_EVICTED_PAGE_ALIGN = 0x01, BUG_NEW_PAGE_ALIGN = 0x02, BUG_FREE_PAGE_ALIGN = 0x04,
  BUG_PAGE_NOT_WRITABLE = 0x08, BUG_RELEASE_ALIGN = 0x10, BUG_OPEN_RUN_ALIGN = 0x20,
  BUG_DROP_ALIGN = 0x40, BUG_EDIT_HEAD_ALIGN = 0x80, BUG_EDIT_NOT_BACK_TO_BACK = 0x200,
};
extern int g_fSwapErrorShown;       // process-wide; the load and save loops clear it
extern int g_nLiveSwapFiles;        // swap files this process holds open

struct CText;

struct TextPageStore {
  TextHost* instance;
  char* textBase;                  // range start - TEXT_BASE_BIAS
  HANDLE swapFile;                 // INVALID_HANDLE_VALUE while there is none
  char swapPath[MAX_PATH];         // internal text; empty while there is no swap file
  void* slotHandle;
  uint32_t* slots;                 // SLOT_FREE, 0 = only in the swap file, k = also page k-1
  int32_t slotsUsed;
  int32_t slotCapacity;            // grown by 512
  uint32_t freeSlots;
  uint32_t lowestFreeSlot;         // INT_MAX when none is known
  char* rowTableBase;
  RowEntry* rows;
  uint32_t rowTableCommitted;      // bytes
  int32_t holes;                   // the edit buffer may hold gaps
  int32_t deferredCompaction;
  int32_t blanksChanged;
  uint32_t firstEditRow;           // both NO_ROW when the edit buffer is empty
  uint32_t lastEditRow;
  char* editBuffer;
  uint32_t editUsed;
  int32_t rowCount;
  uint32_t lastRow;
  RowEntry* lastEntry;
  void* freePageHandle;
  uint32_t* freePages;             // offsets of committed pages without rows
  int32_t freePageCount;
  int32_t freePageCapacity;        // grown by 128
  char* rangeBase;
  char* firstPage;
  int32_t rangeSize;
  int32_t committedPages;
  int32_t committedAhead;          // pages known committed from firstPage on (>= committedPages)
  int32_t budget;
  int32_t lineLimitHit;
  int32_t keptSwapInitFlag;
  int32_t loadProblem;
  int32_t loadLossy;                // the load changed bytes of its file (conversion errors, NULs made spaces)
  uint8_t keptSettings[92];
  uint32_t lastEvictedRow;
  uint32_t clockHand;
  // Rows appended at the end go straight into this page (0: no append is open), after
  // its first appendUsed bytes; appendFirstRow is the page's first row (NO_ROW: none yet).
  uint32_t appendPage;
  uint32_t appendUsed;
  uint32_t appendFirstRow;
  // The commit-ahead thread of a load (CommitAhead.h; null: none): pages and row table
  // come from it while it runs.
  struct CommitAhead* commitAhead;
  // A commit-ahead thread did not stop in time: the page range (and the row table) are
  // never given back, only forgotten when the store takes new ones.
  int32_t rangeLeft;
  int32_t tableLeft;
  // --- boundary: the document this store belongs to (its text-base copy is kept current)
  CText* text;
};

struct FoldList;
struct ColorMarkerList;

// What the text code reads of the view and the file-type configuration (kept in the
// draw state by the drawing code). The owner keeps it current.
struct TextLayout {
  int32_t tabWidth;                // display columns, >= 1
  int32_t wrapColumn;              // display columns
  int32_t windowWrapColumn;        // display columns of the window width
  int32_t wrapIndentMode;          // 0 off, 1 on
  const uint16_t* indentChars;     // zero-terminated; a double-byte char has its lead in the low byte
  int32_t indentSkipAlnum;         // trailing alphanumerics are left out of the indent
  int32_t columnMode;              // 0 normal, 1 and 2 the two column modes
  int32_t commaSeparator;          // the column separator is ',' instead of TAB
  const int32_t* columnBounds;     // column boundaries in pixels (columnMode 2)
  int32_t columnBoundCount;
  int32_t cellWidth;               // pixels per cell, divides the boundaries
  int32_t charset;                 // display font charset (222 = Thai)
  int32_t doubleByteMode;          // the window's code page has lead bytes
  int32_t cp932Mode;
  int32_t latinMode;
  UINT codePage;
  int32_t horizontalScrollBar;     // widest-row tracking is on (the bar stands, or may be shown as needed)
  int32_t wholeLineColoring;       // the highlighting mode colours by whole lines
  int32_t lookBehindBytes;         // bytes of look-behind the highlighting needs (0 none)
  int32_t multiLineColoring;       // colour state runs on across lines
  int32_t freeCursor;              // the caret may stand past the end of a row
  const struct FlowRules* flowRules;  // Flow.h: line-break rules and font facts; null = none
};

// The document record. Field order follows the window's layout; the part after
// "boundary" is what this module keeps of records owned by other parts.
struct CText {
  TextHost* instance;
  RowEntry* rows;
  char* textBase;
  uint32_t foldActive;
  FoldList* folds;
  ColorMarkerList* markers[16];    // slots 1-15; 13 is the found-all layer
  int32_t markerLayersExist;
  int32_t lineLimitReached;
  uint32_t statusFlags;            // 1 conversion errors in the last load, 2 line limit reached
  uint32_t lastInsertFailure;      // 1 out of memory, 2 line limit
  int32_t spareCount;
  uint32_t firstSpareRow;
  int32_t maxLastRow;              // MaxLine - 10
  int32_t rowTableReserved;        // bytes
  int32_t escapesPresent;
  int32_t widestRow;               // INT_MAX while not tracked
  uint32_t wrapMode;               // 0 wrap column, else window width
  uint32_t colorCacheRow;          // NO_ROW = none
  void* colorLines[2];
  uint32_t lineCacheRow;           // a row that begins a logical line
  uint32_t lineCacheLine;          // its 1-based number; 0 = empty
  int32_t reflowInsideLine;        // set by ReflowStartRow with the row's length below
  int32_t reflowPrevLength;
  char* saveBuffer;                // SAVE_BUFFER_BYTES, kept with SPECIAL_CAREFUL_MEMORY
  char* saveEncodeBuffer;          // SAVE_WORK_BYTES, likewise
  uint8_t encoding;                // the document's encoding byte: EncodingKind, line-end bits 6-7
  uint8_t hasBom;                  // the file had (or was saved with) a byte-order mark
  // --- boundary
  TextPageStore* store;
  TextLayout layout;
  uint8_t byteClass[256];          // CharClass.h
  int32_t flowMadeLastRow;         // Flow.h: the last call of Flow made the line's last row

  // Flow.h: row lengths of a piece of a logical line (at most 128 rows per call; the start
  // column and the wrap indent, -1 for a known 0, carry over to the next call).
  int Flow(const char* bytes, int length, int* startColumn, int* indent, int width, int hangMode,
           int lineEndHang, uint16_t* rowLengths);
};

// A whole document as the window holds it: the store directly in front of the record.
struct TextDocument {
  TextPageStore store;
  CText text;
};

// Binds the two records to each other and to the host; nothing is reserved yet.
void TextDocumentInit(TextDocument* doc, TextHost* host);

inline char* RowAddress(const TextPageStore* s, uint32_t offset) {
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(s->textBase) + offset);
}
inline uint32_t RowLength(const RowEntry* e) { return e->flags & ROW_LENGTH_MASK; }
// Bytes of a resident row (the caller made sure of ROW_RESIDENT).
inline char* RowBytes(const TextPageStore* s, uint32_t row) { return RowAddress(s, s->rows[row].offset); }

// --- paging ------------------------------------------------------------------
// 1 with the row's bytes resident; 0 when the page could not be read (swap error shown).
int EnsureLinePage(TextPageStore* s, uint32_t row);
// 1 with the row and its whole page run in the edit buffer; 0 on failure.
int OpenRowsForEdit(TextPageStore* s, uint32_t row);
int FlushEditBufferHead(TextPageStore* s);
int FlushEditBufferTail(TextPageStore* s);
int FlushEditBuffer(TextPageStore* s);
void CompactEditBuffer(TextPageStore* s);
int FlushEditBufferHeadUpTo(TextPageStore* s, uint32_t row);
// Offset of a writable page, 0 when none can be had.
uint32_t AcquireTextPage(TextPageStore* s);
void ReleaseTextPage(TextPageStore* s, uint32_t offsetOrSlot, int hadSwapCopy);
uint32_t EvictNextPage(TextPageStore* s);
uint32_t SwapOutPageAtRow(TextPageStore* s, uint32_t row);
void SwapOutAllPages(TextPageStore* s);
int DropPageRows(TextPageStore* s, uint32_t row);
uint32_t AllocSwapSlot(TextPageStore* s, uint32_t value);   // NO_SLOT on failure
int WriteSwapPage(TextPageStore* s, uint32_t slotOrOffset, const void* source);
int ReadSwapPage(TextPageStore* s, uint32_t slotOrOffset, void* destination, uint32_t bytes);
int CreateSwapFile(TextPageStore* s);
// The folder (MAX_PATH units, ending in a backslash) in which swap files "TARN*.tmp" are
// made: the program's folder with bit 0 of SpecialFlags, else the temporary folder;
// empty when there is none.
void SwapFileFolder(uint32_t specialFlags, WCHAR* folder);
void CloseSwapFile(TextPageStore* s, int keepRange);
int ResetPageStore(TextPageStore* s);

// --- appending rows at the end straight into pages (loading) -------------------------
// OpenAppendPage makes the last row a page row without a swap copy and opens its page for
// the rows to come; PlaceAppendedRow puts a row's bytes after the bytes placed so far
// (the row being the new last row, or the empty last row itself being filled), in a fresh
// page when they do not fit. While an append is open the store takes no other change (its
// rows may still be read: an eviction passes the open page over);
// CloseAppendPage ends it (the open page keeps write access until then). 0: no page or
// swap could be had.
int OpenAppendPage(TextPageStore* s);
// Takes the last `bytes` bytes of the last row back out of the open append page: 1 when
// they are the last bytes placed in it (the row may then be filled again by
// PlaceAppendedRow), 0 when the row lies elsewhere and nothing changed. Touches no other
// row: a page may hold any number of empty rows, and a load does this once a step.
int TrimAppendedLastRow(TextPageStore* s, uint32_t bytes);
// While a load runs, the commit-ahead thread (CommitAhead.h) commits the pages the next
// rows will take and the row table they will fill, and touches them, ahead of the rows
// (with a crew of two more threads for a large text, from the knobs' touchCrewFrom, on a
// machine of four processors or more). The store must not be reset while it runs.
// textBytes: the bytes the rows are expected to take (0: not known); a small text is
// committed no further than it reaches, and no further ahead than a thirty-second of it.
// The stop gives back what was committed and not taken.
constexpr int32_t COMMIT_AHEAD_PAGES = 256;       // at most
constexpr uint32_t COMMIT_AHEAD_TABLE = 524288;   // bytes of row entries, at most
void StartCommitAhead(TextPageStore* s, uint64_t textBytes = 0);
void StopCommitAhead(TextPageStore* s);
int CommitAheadRuns(const TextPageStore* s);
// Bytes of pages and row table committed, with what a commit-ahead thread has committed
// ahead of the rows.
uint64_t CommittedStoreBytes(const TextPageStore* s);
inline int PlaceAppendedRow(TextPageStore* s, uint32_t row, const char* bytes, uint32_t length, uint32_t flags);
void CloseAppendPage(TextPageStore* s);
// PlaceAppendedRow when the row does not fit in the open page.
int PlaceAppendedRowInNewPage(TextPageStore* s, uint32_t row, const char* bytes, uint32_t length, uint32_t flags);
// Copies a row's bytes inline, touching no byte past either end: rows are short, and a
// library call per row costs more than the copy.
inline void CopyRowBytesShort(char* to, const char* from, uint32_t n);
int InitEmptyText(CText* text);
int ReserveRowTable(CText* text);
int GrowRowTable(CText* text, uint32_t bytes);
void FreeTextStore(CText* text);

// Page number (0-based) of a page offset.
inline uint32_t PageIndexOf(uint32_t offset) { return (offset - FIRST_PAGE_OFFSET) / TEXT_PAGE_BYTES; }
// First row of the page run that holds a row outside the edit buffer.
uint32_t PageRunStart(TextPageStore* s, uint32_t row);
// Row after the run that starts at first.
uint32_t PageRunEnd(const TextPageStore* s, uint32_t first);

// --- inline bodies ----------------------------------------------------------------
#include <emmintrin.h>
#include <string.h>
inline void CopyRowBytesShort(char* to, const char* from, uint32_t n) {
  if (n >= 16) {
    for (uint32_t i = 0; i + 16 < n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
  } else if (n >= 8) {
    uint64_t a, b;
    memcpy(&a, from, 8);
    memcpy(&b, from + n - 8, 8);
    memcpy(to, &a, 8);
    memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    memcpy(&a, from, 4);
    memcpy(&b, from + n - 4, 4);
    memcpy(to, &a, 4);
    memcpy(to + n - 4, &b, 4);
  } else if (n) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

inline int PlaceAppendedRow(TextPageStore* s, uint32_t row, const char* bytes, uint32_t length, uint32_t flags) {
  if (s->appendUsed + length > TEXT_PAGE_BYTES) return PlaceAppendedRowInNewPage(s, row, bytes, length, flags);
  if (s->appendFirstRow == NO_ROW) s->appendFirstRow = row;
  uint32_t at = s->appendPage + s->appendUsed;
  CopyRowBytesShort(RowAddress(s, at), bytes, length);
  RowEntry* e = &s->rows[row];
  e->offset = at;
  e->flags = (flags & ~(ROW_LENGTH_MASK | ROW_PAGE_FIRST | ROW_IN_EDIT | ROW_SWAP_VALID)) | ROW_RESIDENT | length |
             (s->appendFirstRow == row ? ROW_PAGE_FIRST : 0);
  s->appendUsed += length;
  return 1;
}
