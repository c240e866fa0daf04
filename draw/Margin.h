// The line-number margin left of the text: per screen row the line number (or the page
// and the line within it, or the byte offset of a binary document's row) in the colour
// of the row's state, the folding strip with its expand/collapse glyphs and the bar along
// the foldable range around the caret, and the mark of the last edit.
//
// Finding the glyphs needs the fold analysis of every visible line, which can be slow: it
// is done only by a pass (RepaintFoldMargin) that gives way as soon as input waits and is
// resumed by the window's fold-margin timer; ordinary margin paints draw the glyphs the
// last pass left per screen row (view->foldMarkCache).
#pragma once
#include <stdint.h>

struct ViewDrawState;

// Margin cells of screen rows [firstScreenRow, endScreenRow). Rows are counted from the
// top, so the numbers of logical lines come out right for continuation rows.
void PaintLineNumberMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow);

// Glyph codes kept per screen row.
enum FoldGlyphCode : uint8_t {
  FOLD_GLYPH_NONE = 0,
  FOLD_GLYPH_OPEN = 1,           // heads a foldable range
  FOLD_GLYPH_FOLDED = 2,         // its range is folded
  FOLD_GLYPH_OPEN_HEADLINE = 5,  // heads a range of the outline's kind
  FOLD_GLYPH_FOLDED_HEADLINE = 10,
  FOLD_GLYPH_IN_RANGE = 0x10,    // the row lies in the foldable range around the caret
  FOLD_GLYPH_RANGE_END = 0x20,   // ... and is its last row
};

// A pass computing the glyphs of screen rows [first, end) (all rows when an earlier pass
// was cut short). 1 when it completed or there is no folding strip; 0 when waiting input
// cut it short (the timer resumes it unless onlyIfPending and nothing was pending).
int RepaintFoldMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow, int onlyIfPending, int noInterrupt);
// The foldable range around row becomes the bar's; the margin rows whose bar changed are
// repainted. Returns the range's first row (-1: none), or the folding options when the
// bar is switched off.
int32_t UpdateFoldRangeMark(ViewDrawState* view, uint32_t row);
// A pass is to be resumed by the timer (two ticks from now at the earliest).
void ScheduleMarginRepaint(ViewDrawState* view);
// One tick of the fold-margin timer: 1 while the timer must keep running.
int FoldMarginTick(ViewDrawState* view);
