// The caret position in the frame's menu bar, right-aligned: line and column (plain:
// "line:column"; page numbering: "page:line-in-page:column"; the X/Y type: "X col Y line"),
// each preceded by a "Caps" indicator when it is on. It is drawn straight into the frame's
// window DC in the menu font and colours after every caret update, each field only when
// its value changed; the line field widens (and never shrinks) when a line needs more
// digits. Also the caret mark on the ruler.
//
// The Format* functions give the texts and places of the fields without drawing (the
// drawing functions draw what they give); x is in frame-window px from xPosDisplay.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "edit/Caret.h"

// Exactly eight decimal digits of value % 10^8, no terminator.
void WriteDigits8(uint32_t value, char* buffer);

struct PosText {
  int32_t x;              // px from xPosDisplay
  int32_t length;
  int32_t keepTrailing;   // trailing spaces are drawn (they erase old digits)
  char text[16];          // not terminated beyond length
};

// The width in px the display needs now.
int PosDisplayWidth(TextView* v);
// The line field for line L: the number of texts (1, or 2 with page numbering: page and
// line in page), or -1 when L needs more digits (nLineDigits was raised: lay out again).
int FormatLineField(TextView* v, uint32_t line, PosText out[2]);
// The column field for the 1-based column: 1, or -1 when the column needs another count
// of extra digits (nColDigitsExtra was set: lay out again).
int FormatColumnField(TextView* v, int32_t column, PosText* out);
// The separators: ":" (plain), two ":" (page numbering), "X" and "Y" (X/Y type). Their count.
int FormatSeparators(TextView* v, PosText out[2]);
// The value the line field shows: nLine with CorrectLineNo, else nRow + 1.
uint32_t ShownLineValue(TextView* v);

// look 1: inactive colours; 0: inactive unless the frame is active; 2: active colours.
// Takes the frame's window DC into hdcFrame (0 when the display is not shown). Calls nest:
// an inner pair (a re-layout while a field draws) keeps the outer DC.
void BeginPosDisplay(TextView* v, int look);
void EndPosDisplay(TextView* v);
// Place and width from the frame's metrics, then every field drawn.
void LayoutPosDisplay(TextView* v);
// The frame repaints the display's rectangle of its non-client area.
void InvalidatePosDisplay(TextView* v);
void DrawLineField(TextView* v);
void DrawColumnField(TextView* v);
void DrawSeparators(TextView* v);
void DrawCapsField(TextView* v);
// The display area cleared, both shown values forced, every field drawn.
void RedrawPosDisplay(TextView* v);
// After a caret update: the fields whose values changed, and the ruler mark.
void RedrawPosDisplayAfterMove(TextView* v);
// The Caps Lock state changed since it was drawn: only the indicator is drawn again.
void PollCapsLock(TextView* v);
void DrawPosText(TextView* v, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                 int keepTrailing);

// The ruler's caret mark: a small inverted block under the caret column at the bottom of
// the ruler (height rulerHeight px, the CaretHost's textAreaTop). draw 0 erases it.
void DrawRulerMark(TextView* v, int x, int screenRow, int draw);
void RedrawRulerMark(TextView* v, int draw);
