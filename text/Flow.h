// Cutting logical lines into display rows: at the wrap column (or the window width in
// pixels with a proportional font), never inside a double-byte character or an escape,
// never past 4000 bytes, and with line-break rules on following the Japanese rules
// (characters that may not begin or end a row, characters that may hang past the margin),
// English word wrap and the optional word-division library.
#pragma once
#include <stdint.h>
#include "text/TextStore.h"

constexpr int FLOW_MAX_ROWS = 128;        // rows made by one call of CText::Flow
constexpr int FLOW_MAX_ROW_TEXT = 4000;   // bytes of text in a row ("[EOF]" excluded)

// One of the three character lists, as the settings prepare it: its double-byte characters
// (lead, trail) sorted by code, then its single-byte characters; NUL-terminated.
struct FlowCharList {
  const char* bytes;       // null = empty list
  int32_t dbcsBytes;       // length of the double-byte part
  uint16_t largestDbcs;    // (lead << 8) | trail of the last double-byte entry, 0 = none
};
// Sets a list from prepared bytes.
void SetFlowCharList(FlowCharList* list, const char* prepared, int dbcsBytes);
// Sorts a plain list in place into the prepared form for the code page; returns the bytes
// of its double-byte part. Escapes (0x1A and three bytes) are dropped, and so is what
// follows the first 2048 characters of either part.
int PrepareFlowCharList(char* list, UINT codePage);

// What re-wrapping reads of the settings and the fonts beyond TextLayout. The owner keeps
// it current (line-break block, lists, font facts) and points TextLayout::flowRules at it.
struct FlowRules {
  int32_t kinsoku;            // line-break rules on
  int32_t hangMode;           // 0 no hanging, 1 on, 2 hang only (never push to the next row)
  int32_t lineEndHang;        // the line end may hang past the margin
  int32_t wordWrap;           // English word wrap
  int32_t hangWidth;          // bytes that may hang, 1 to 4
  int32_t noDiv;              // ask the word-division library
  FlowCharList noBegin;       // may not begin a row
  FlowCharList noEnd;         // may not end a row
  FlowCharList hanging;       // may hang
  int32_t proportional;       // proportional font: widths through the host
  int32_t averageCharWidth;   // pixels; 0 = layout.cellWidth
  int32_t combining;          // combining bytes stay with the character before them
};

// Width in columns a row of the document is cut at.
int FlowWidth(CText* text);
// Hang mode and line-end hang of a re-wrap from the rules (0 and 0 when rules are off).
void FlowHangFlags(CText* text, int* hangMode, int* lineEndHang);

// Re-wraps the logical line that holds the row. 0 when the row table cannot take the rows
// (the line then keeps its rows). It starts at the row before when that row belongs to the
// same line; text->reflowInsideLine stays 1 afterwards only when that earlier row changed.
int RewrapLine(CText* text, uint32_t row);
// Joins the row's logical line with the next one (the row loses its line end) and re-wraps
// the joined line: RewrapLine's result, or 0 when the row ends no line or is the last row.
int JoinWithNextLine(CText* text, uint32_t row);
// Lays out a whole logical line as rows from firstRow on at the end of the table (while
// loading or laying out anew). firstRow is the row after the last one, or the last row
// itself when it is empty (a load's emptied "[EOF]" row). The rows go straight into pages
// (OpenAppendPage; the call opens and closes an append itself when none is open). 0 when
// the row table cannot grow or no page can be had.
int FlowAppendLine(CText* text, uint32_t firstRow, int length, const char* bytes, int cr, int lf);
// FlowAppendLine with the line's rows already laid out: all count of them.
int FlowAppendLaidOutLine(CText* text, uint32_t firstRow, const char* bytes, const uint16_t* lengths, int count,
                          int cr, int lf);

// The widest-row record takes a laid-out row into account.
void UpdateWidestRow(CText* text, uint32_t row);

// --- lines laid out away from the window's thread (loading) ---------------------------
// What laying out rows reads of a document, copied with its lists, so that other threads
// can lay out rows while the document's own settings may change. Taken only where rows
// are laid out from the text alone: a monospaced font, no word-division library, no
// widest-row tracking (null otherwise, and without memory).
struct FlowSnapshot;
FlowSnapshot* TakeFlowSnapshot(const CText* text);
void FreeFlowSnapshot(FlowSnapshot* snapshot);
// Whether the document still lays out rows as it did when the snapshot was taken.
bool FlowSnapshotMatches(const FlowSnapshot* snapshot, const CText* text);
// The document record a thread lays out rows with: a copy of the snapshot's (the calls
// write into it).
void FlowSnapshotText(const FlowSnapshot* snapshot, CText* out);
// The row lengths of a whole logical line into lengths: their count, or -1 when there are
// more than capacity (which is at least FLOW_MAX_ROWS) or the layout made none.
int FlowLineRows(CText* text, const char* bytes, int length, uint16_t* lengths, int capacity);

// A row laid out elsewhere: its length, and whether it ends its line and with what.
constexpr uint16_t LAID_ROW_LENGTH = 0x0FFF;
constexpr uint16_t LAID_ROW_LINE_END = 0x8000;
constexpr uint16_t LAID_ROW_CR = 0x4000;
constexpr uint16_t LAID_ROW_LF = 0x2000;
// Appends rows laid out elsewhere after the last row (which is not an emptied one) while
// an append is open: the rows of whole lines whose bytes, line ends included, begin at
// bytes. 1 placed; 0 when the row table or a page could not be had (the rows not placed
// go again, as with FlowAppendLine); -1 with nothing done when the line limit lets in
// fewer rows or the widest row is tracked.
int FlowAppendLaidOutRows(CText* text, const char* bytes, const uint16_t* rows, uint32_t count);
