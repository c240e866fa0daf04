// The arithmetic of the view's geometry, apart from any window: what the line-number
// margin shows, how ruler cells are labelled, the scroll-bar ranges and positions, the
// steps of a smooth scroll, how many rows and columns a text area holds, and the edits
// of the tab-stop table that ruler drags make. The painters and the window's layout
// read these; tests check them as tables.
#pragma once
#include <stdint.h>

// --- the line-number margin ------------------------------------------------------------------
// The text of a margin cell for a 1-based line: the 8-character field of the number with
// its leading zeros blanked; with linesPerPage > 0 the page ("P" and the page number) on
// the first line of a page and the position within the page on the others; in binary mode
// the byte offset of the 16-byte row, "%07X0" of line - 1, zeros kept. The cell shows the
// last 4 characters, or digitClass + 3 for a class above 0 (not with pages). out gets at
// least 9 bytes; the length is returned.
int FormatMarginNumber(char* out, uint32_t line, int digitClass, int linesPerPage, int binary);

// --- ruler cells -------------------------------------------------------------------------------
// Label styles of tab-aligned cells.
enum RulerLabelStyle { RULER_LABEL_LETTERS = 0, RULER_LABEL_NUMBERS = 1, RULER_LABEL_COLUMNS = 2 };
// The label of 0-based cell `cell` starting at display column `column`: letters A..Z,
// AA..ZZ, then the cell number counted from 1; numbers from 1; or the column. Binary
// documents label cells with their index in hexadecimal. out gets at least 12 bytes.
int RulerCellLabel(char* out, int cell, int column, int style, int binary);

// --- the ruler strip and the margins --------------------------------------------------------
// Height of the ruler strip: 0 without the ruler; else 10 + both extra heights, plus the
// top margin when it is on. *rulerByte (the "Ruler" value) is rewritten to 10 + the first
// extra height, the scale's baseline.
int RulerStripHeight(uint8_t* rulerByte, int extraHeight1, int extraHeight2, int topMarginOn, int topMarginDot);

struct LeftMarginFigures {
  int32_t extraMargin;   // px left of the line numbers
  int32_t foldBarX, foldBarRight;
  int32_t foldBarShown;
};
void ComputeLeftMargin(int leftMarginOn, int leftMarginDot, int foldingTwigBar, LeftMarginFigures* out);

// --- the text area ---------------------------------------------------------------------------
struct TextAreaFigures {
  int32_t columns, rows;              // cells that show at least partly
  int32_t roundedWidth, roundedHeight;
  uint8_t partialColumn, partialRow;  // the last column / row is cut by the edge
};
void ComputeTextAreaFigures(int width, int height, int charWidth, int rowHeight, TextAreaFigures* out);

// --- scroll bars -------------------------------------------------------------------------------
struct VerticalBarFigures {
  int32_t divisor;   // rows per bar unit: documents past 65,536 rows count in units
  int32_t page, max;
  int32_t enabled;   // 0: the bar is disabled with range 0..rows, page 1
};
// rows: the rows the bar covers (visible rows with folding); top: the row at the top.
void ComputeVerticalBar(int64_t rows, int visibleRows, int64_t top, VerticalBarFigures* out);
// The bar position of a top row: top / divisor rounded up.
int VerticalBarPosition(int64_t top, int divisor);
// The columns the horizontal bar spans: the wrap column, narrowed to the widest row (px,
// INT32_MAX unknown) + 2 characters when that is smaller; with limitToText also to the
// window's widest row in columns.
int HorizontalBarColumns(int wrapColumn, int widestRowPx, int charWidth, int limitToText, int instanceWidestPx);
// The bar is enabled when the visible columns are fewer than those columns.
int HorizontalBarNeeded(int visibleColumns, int barColumns);
// Scroll-bar page left / right in columns (window columns = the text area's columns).
int PageLeftColumns(int leftColumn, int windowColumns);
int PageRightColumns(int windowColumns);

// --- smooth scrolling --------------------------------------------------------------------------
constexpr int SMOOTH_SPEED_MAX = 10;
// Steps of a smooth scroll of n rows: positive = pixel steps, non-positive -k = k jumps
// of whole rows. speedIndex 0..10 (for 1 or 2 rows); pageLevel 0 (jumps) or 1..11.
int SmoothScrollSteps(int n, int speedIndex, int pageLevel);
// Rows moved by jump i (0-based) of k jumps over n rows.
int SmoothJumpRows(int n, int k, int i);
// The adapted speed index after a smooth scroll of n rows that took elapsedMs.
int AdaptSmoothSpeed(int speedIndex, int n, uint32_t elapsedMs, int accelCursor);

// --- tab stops on the ruler --------------------------------------------------------------------
// The table holds ascending x positions (px); count entries are in use.
// A drag line snapped to character boundaries between left and left + width.
int SnapRulerX(int x, int left, int charWidth, int width);
// Stop i dropped at newX. Without single the stop and all later ones move by the delta
// (the stop stays right of its predecessor + one character); with single only stop i
// moves and is re-sorted, and it is removed when it lands on another stop or when
// removeIt is set. Returns the new count; 0 changes leave the table as it was.
int MoveTabStop(int32_t* stops, int count, int index, int newX, int single, int removeIt, int charWidth);
// The stored form of the table: widths in characters between stops, ended by 0 after the
// last width that differs from its predecessor. Returns the entries written before the 0.
int TabStopsToWidths(const int32_t* stops, int count, int charWidth, uint16_t* widths, int capacity);
// The 1-based boundary within half a character of x (x relative to the text, scroll
// added), or 0; *onFormLine set when the form line (column formLine > 0) is hit first.
int HitTestStop(const int32_t* stops, int count, int x, int charWidth, int formLineColumn, int* onFormLine);
// The 1-based cell holding x, 0 left of the text or past the last stop.
int CellAtX(const int32_t* stops, int count, int x);
