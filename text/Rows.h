// Moving between rows of the row table, 1-based logical lines and columns (byte columns
// and display columns of fixed-width cells), the wrap indent of continuation rows, the
// small caches that keep line numbers fast, and the invalidation of cached colouring.
#pragma once
#include <stdint.h>
#include "text/TextStore.h"

// --- rows and lines ---------------------------------------------------------------
void NextLineStartRow(CText* text, uint32_t* row);   // row after the next row with ROW_LINE_END
void LineStartRow(CText* text, uint32_t* row);       // first row of the row's logical line
int IsLineStartRow(CText* text, uint32_t row);
// Row past the last row counts as the last row. Uses and refreshes the line-number cache.
uint32_t RowToLineNumber(CText* text, uint32_t row);
uint32_t LineNumberToRow(CText* text, uint32_t line);
void AdvanceBytePosition(CText* text, uint32_t* row, uint32_t* column, uint32_t count);
int WalkCrossesLineEnd(CText* text, uint32_t row, uint32_t column, uint32_t count);
// (row, byte column) <-> (1-based logical line, byte offset in the line).
void TextRowColToLineCol(CText* text, uint32_t* row, uint32_t* column);
void TextLineColToRowCol(CText* text, uint32_t* line, uint32_t* offset);

// --- columns ----------------------------------------------------------------------
int ByteToDisplayColumnEx(CText* text, uint32_t row, int byteColumn, int indent);  // indent -1: the row's own
int ByteToDisplayColumn(CText* text, uint32_t row, int byteColumn);
int DisplayColumnToByte(CText* text, uint32_t row, int displayColumn);
enum { COLUMN_ROUND_UP = 2 };   // a cell inside a wide character gives the byte after it
int DisplayColumnToByteEx(CText* text, uint32_t row, int* displayColumn, int flags);
int RowStartColumn(CText* text, uint32_t row);
int ColumnsOfBytes(CText* text, uint32_t row, int bytes);
int ByteOffsetAfterColumns(CText* text, uint32_t* row, int columns);
int WrapIndentColumns(CText* text, uint32_t row);
int WrapIndentOfText(CText* text, const char* bytes, int length);
// Pixels of the row's wrap indent as drawn (0 when the row has none); *out gets the same.
int WrapIndentPixels(CText* text, uint32_t row, int* out);
// Byte column under a pixel x of the row (proportional fonts go through the host).
int PixelToColumn(CText* text, uint32_t row, int x);
void ResetWidestRowWidth(CText* text);
void RecomputeWidestRow(CText* text);
void RedrawStartForChange(CText* text, uint32_t* row, uint32_t* column);
// Row where a re-wrap must start; *entry gets its row entry. Returns its start column.
int ReflowStartRow(CText* text, uint32_t* row, RowEntry** entry);

// --- other ------------------------------------------------------------------------
char* AcquireScratchBuffer();
void ReleaseScratchBuffer(char** buffer);
void InvalidateColorCache(CText* text);
void InvalidateHighlightState(CText* text);
void InvalidateFoundMarks(CText* text);
void ClearColorStateFrom(CText* text, uint32_t row);
void ClearColorStateOfLine(CText* text, uint32_t row);
// Whole word: the characters on both sides are not word characters of the same kind as
// the match's first and last characters.
int IsWholeWordMatch(CText* text, const char* bytes, int length, int position, int matchLength);
