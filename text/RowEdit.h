// The operations that change rows: bytes inside a row, splitting, inserting and removing
// row entries, and the spare rows of long insertions. They bring every affected row into
// the edit buffer first, keep rows at MAX_ROW_BYTES or less (never cutting a double-byte
// character, an escape or a surrogate pair), and enforce the line limit. No undo, caret
// or repaint: the callers do those.
#pragma once
#include <stdint.h>
#include "text/TextStore.h"

// bytes may be null to open a gap the caller fills (the caller then keeps the row short).
int InsertBytesInRow(CText* text, uint32_t row, uint32_t column, uint32_t count, const char* bytes);
int DeleteBytesInRow(CText* text, uint32_t row, uint32_t column, uint32_t count);
// Line break at the column; cr and lf become the line end of the first part.
int SplitRow(CText* text, uint32_t row, uint32_t column, int cr, int lf);
// Empty lines before `row` (or after the last row). Returns the rows inserted, 0 on failure.
int InsertRowEntries(CText* text, uint32_t row, int count, int cr, int lf);
int AppendRowEntries(CText* text, int count);
// Room in the row table for `count` more entries than there are; 0 when memory ran out
// (shown).
int ReserveRowEntries(CText* text, uint32_t count);
// The rows must be empty.
int RemoveRowEntries(CText* text, uint32_t row, uint32_t count);
int ClearAndRemoveRows(CText* text, uint32_t row, uint32_t count);
// Removes whole rows with their bytes; pages lying wholly inside are dropped unread.
int DeleteRowRange(CText* text, uint32_t row, uint32_t count);
void ShiftEditBufferTail(CText* text, uint32_t row, uint32_t count);
int MakeRoomInEditBuffer(CText* text, uint32_t row, uint32_t count);
void CompactEditBufferIfPending(CText* text);
int ReserveSpareRows(CText* text, uint32_t row, int count);
// The same with as many rows as the line limit still lets in, count at most (none when only
// the last row is left, which a plain split then takes); 0, the limit noted, only when not
// one row is left.
int ReserveSpareRowsUpTo(CText* text, uint32_t row, int count);
int SplitRowUsingSpare(CText* text, uint32_t row, uint32_t column, int cr, int lf);
int AppendToRowUsingSpare(CText* text, uint32_t row, uint32_t count, const char* bytes);
void RemoveSpareRows(CText* text);
// Re-wrap helper: the row gets `length` bytes, taken from the next row of the same line
// when that row is in the edit buffer and long enough.
int ResizeRowInLine(CText* text, uint32_t row, uint32_t length);
// Removes the rows from `row` (at least 1) to the last one, which row - 1 then is; pages
// that held only those rows are given back. For rows appended behind a document and not
// wanted after all (a whole-document re-layout that stopped). 0 when row is out of range.
int DropTrailingRows(CText* text, uint32_t row);
// A last line without a line end that runs on into an end row of its own ("[EOF]" alone)
// takes the mark into its last row, which then ends the document. 1 when the rows have that
// shape (or had it already), 0 when the row could not take the mark (memory ran out).
int JoinEndRowToLastLine(CText* text);
// The document passed its row limit: the limit flags are set and the window is told once
// (WMX_LINE_LIMIT_REACHED through the host) until it has shown the notice.
void NotifyLineLimitReached(CText* text);
