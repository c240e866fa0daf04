// The caret of an editor window: one position in the row table (a row and a byte column
// in it) and everything derived from it (display column, screen row, pixel point, 1-based
// logical line and column), the rules that keep it on a character boundary, the steps of
// one character, and the conversions between rows, logical lines and points.
//
// Invariants every operation here keeps (the editing code may rely on them):
//   - pRow points at the entry of nRow, and nRow is never past the last row;
//   - nCol never stands on the second byte of a double-byte character, inside an escape
//     (4 bytes, 8 for a surrogate pair of escapes), between a base character and the
//     combining marks after it, or inside the "[EOF]" mark;
//   - nDispCol is ByteToDisplayColumn (nRow, nCol), except inside a tab with CaretTab 3
//     and past the row end in free-cursor mode (one column per byte there);
//   - on a row that does not end its logical line the caret never stands after the last
//     character: that place is column 0 of the next row.
//
// Ownership: one TextView per EditorInstance, zero-filled with it; InitTextView binds it.
// Only the window's thread touches it. The placement and scrolling operations are in
// CaretPlace.h, the movement commands in CaretMove.h.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "text/TextStore.h"

struct ViewDrawState;
struct TextView;
struct CaretFixupTargets;   // CaretFixup.h

// Selection state as the editing part of the window keeps it (CaretHost::selection).
enum CaretSelectionBits : uint32_t {
  CARET_SEL_ACTIVE = 1,      // a selection is shown
  CARET_SEL_BOX = 2,         // ... and it is a box
  CARET_SEL_BY_SEARCH = 4,   // the selection was made by a search
  CARET_SEL_OTHER_MODE = 8,  // line selection or another selection-making mode is on
  CARET_SEL_DRAGGING = 16,   // selected text is being dragged (the caret keeps its shape)
};

// A running macro (CaretHost::macroState).
enum CaretMacroBits : uint32_t {
  CARET_MACRO_RUNNING = 1,
  CARET_MACRO_SCREEN_OFF = 2,     // ... with screen updates off
  CARET_MACRO_CURSOR_EVENTS = 4,  // ... and its run options ask for cursor-moved events
};

// Browse modes of the window (CaretHost::browseMode).
enum CaretBrowseMode { CARET_BROWSE_OFF = 0, CARET_BROWSE_CARETLESS = 1, CARET_BROWSE_WITH_CARET = 2 };

// The editable range of range-edit mode: rows first..last may change, the rest may not.
// Owned by the window; position fix-up keeps `last` with the text.
struct CaretEditableRange {
  uint32_t on;
  uint32_t first;
  uint32_t last;
};

// String-table ids the caret shows (the window's string table).
enum CaretStringId { CARET_STR_PAREN_NOT_FOUND = 131 };   // "parenthesis not found."

// What the caret needs of its window: values the window keeps current and callbacks into
// the parts that are not the caret's (selection, search, macros, bars, outline). A null
// callback does what its comment says; tests fill the record with fakes.
struct CaretHost {
  void* context;                   // the owner's pointer, untouched by the caret
  int32_t textAreaTop;             // px above the text area (ruler, divided-view offset)
  CaretEditableRange* editable;    // null: no range edit
  CaretFixupTargets* fixup;        // the stored rows that follow edits; null: only the view's own
  HWND frameWindow;                // the frame whose menu bar shows the position; null: none

  // CARET_SEL_* of the window's selection. Null: never a selection.
  uint32_t (*selection)(CaretHost* host);
  // Begin a selection at the caret (start = end = caret), box or not. Null: nothing.
  void (*activateSelection)(CaretHost* host, int box);
  // End the selection; repaint asks for the caret row to be repainted. Null: nothing.
  void (*cancelSelection)(CaretHost* host, int repaint);
  // The caret moved while a selection may be active: its moving end follows. Null: nothing.
  void (*selectionFollowsCaret)(CaretHost* host);
  // CARET_MACRO_* of a running macro. Null: none runs.
  uint32_t (*macroState)(CaretHost* host);
  // A batch operation (replace-all, grep, a long loop) runs. Null: never.
  int (*batchRunning)(CaretHost* host);
  // One of the window's busy marks is set: cursor-moved events are held back. Null: none.
  int (*eventsHeld)(CaretHost* host);
  // CaretBrowseMode of the window. Null: CARET_BROWSE_OFF.
  int (*browseMode)(CaretHost* host);
  // Overwrite mode is on for typing. Null: insert mode.
  int (*overwriteMode)(CaretHost* host);
  // A file is still being loaded into the store. Null: not loading.
  int (*loading)(CaretHost* host);
  // A menu or popup of the window is open. Null: none.
  int (*menuActive)(CaretHost* host);
  // Caret updates are suspended for the window. Null: never.
  int (*caretUpdatesSuspended)(CaretHost* host);
  // The window's error beep. Null: MessageBeep.
  void (*errorBeep)(CaretHost* host);
  // A message box of the window with its answer (IDOK, IDCANCEL, IDRETRY ...). Null: a
  // plain box without owner.
  int (*messageBox)(CaretHost* host, const char* text, UINT flags);
  // A message of the string table (CaretStringId). Null: nothing is shown.
  void (*showMessageId)(CaretHost* host, int id);
  // The search state: bytes of the string found last (0 = none); its selection flag
  // (found strings are to be shown selected); the screen row a found target keeps (-1:
  // none); switching off the search option that limits searching to the selection.
  // Null: 0, 0, -1, nothing.
  uint32_t (*foundLength)(CaretHost* host);
  int (*searchSelectsFound)(CaretHost* host);
  int (*searchScreenRow)(CaretHost* host);
  void (*clearSearchInSelection)(CaretHost* host);
  // The colour attribute at a position from the colour runs (class in bits 0-5, 0x400 a
  // marked area); lexerStateOfNextLine asks for the class the next line starts in. The
  // colour cache is dropped and the link colourings switched off around a tag jump.
  // Null: 0 everywhere (no colouring), nothing.
  uint32_t (*colorAttrAt)(CaretHost* host, uint32_t row, int column);
  uint32_t (*nextLineStartClass)(CaretHost* host, uint32_t row);
  void (*suspendLinkColoring)(CaretHost* host, int on);
  // The caret was placed: status-bar items, selection counts (timer 15), the outline entry
  // of the caret, the fold-margin timer. Null: nothing.
  void (*caretPlaced)(CaretHost* host);
  // Run (delay 0) or schedule (timer 18, period ms) the cursor-moved event macro when it
  // is enabled; stop asks for a running timer to stop. Null: nothing.
  void (*cursorEventMacro)(CaretHost* host, int stop, int macroRunning);
  // The input-method window follows the caret. Null: nothing.
  void (*imeFollowCaret)(CaretHost* host);
  // The last-edit mark is repainted once after a move. Null: nothing.
  void (*showLastEditMark)(CaretHost* host);
  // The caret left the editable range: the window may drop range-edit mode. Null: nothing.
  void (*caretLeftRange)(CaretHost* host);
  // Rows from `row` on need a repaint (a fold was opened under the caret). Null: nothing.
  void (*repaintFromRow)(CaretHost* host, uint32_t row);
  // Line numbers are switched on to show the changed-line marks (and the toolbar button of
  // the command follows). Null: nothing.
  void (*showLineNumbers)(CaretHost* host);
  // The frame's non-client area is to be repainted (the position display moved). Null: nothing.
  void (*redrawFrame)(CaretHost* host);
  // The caret was destroyed on focus loss: a tab-mode frame is told, the input-method
  // window closes. Null: nothing.
  void (*focusLost)(CaretHost* host);
  // Escape in browse mode with a caret: the window becomes caret-less (its browse byte 1,
  // FreeCursor 2 in its settings, the ruler drawn again). Null: nothing.
  void (*enterCaretless)(CaretHost* host);
};

struct TextView {
  void* pInstance;             // the window's EditorInstance (opaque here)
  char* pTextBase;             // the store's text base; kept by InitTextView and TextViewRebase
  uint32_t fFocus;             // the text window has the focus: the caret is created and shown
  int32_t cxCaret, cyCaret;    // size of the caret last created (px)
  int32_t nCaretKind;          // 0 normal; 2 locator requested; 1 locator placed
  int32_t xLocator, yLocator;
  int32_t xCaretSet, yCaretSet;  // point last given to SysCaretSetPos
  int32_t fCaretHold;          // the window forbids showing the caret
  int32_t nWantCol;            // wanted display column across vertical moves
  int32_t xWant;               // wanted px inside the row (proportional fonts)
  int32_t nMarginCols;         // horizontal scroll margin (columns)
  int32_t nMarginTop, nMarginBottom;          // vertical scroll margins (rows)
  int32_t nMarginTopEff, nMarginBottomEff;    // ... in effect for the caret's text column
  int32_t fMarginsOff;
  int32_t nScreenCol;          // nDispCol - left column of the view
  int32_t xRulerMark, nRulerMarkRow;
  int32_t nShownCol;           // last drawn by the position display; -1 forces a redraw
  uint32_t nShownLine;
  int32_t nScreenRow;          // caret row counted in visible rows from the top row
  int32_t nCol;                // byte column; past the row end only in free-cursor mode
  int32_t nDispCol;
  int32_t xInLine;             // caret px from the start of the row text
  int32_t xCaretPx;            // caret x in client px
  uint32_t fWideChar;          // the character under the caret is double width
  int32_t fOnEscape;
  uint32_t nRow;
  RowEntry* pRow;
  int32_t nLine;               // 1-based logical line, kept while CorrectLineNo
  int32_t nSavedRow, nSavedCol, nSavedTop;    // SaveCaretAndTopRow
  uint32_t nFoundSelLen, nFoundHiLen, fFoundSel, nFoundSelSpare;   // cleared by UpdateCaret
  int32_t nNoScroll;           // a placement recomputes only the screen row
  uint32_t nFoundRow, nFoundCol, nFoundEndRow, nFoundEndCol;
  uint32_t fWordMode;          // word steps use the simple classification
  int32_t fMouseDown;          // a drag in the text is going on (the window sets it)
  uint32_t fNoCombine;         // combining characters are not stepped over
  int32_t fKeepWant;           // a horizontal step leaves xWant alone
  uint32_t nBracketClass;      // colour class brackets must have while matching (0 any)
  uint32_t nMoveDepth;         // nesting of MoveCaretEx
  uint32_t nCompareMarks;
  int32_t crCompareText, crCompareBack, nCompareStyle, nCompareType;
  int32_t fInMoveEx;
  int32_t nCursorEventCount;
  int32_t saved[7];            // nRow, nCol, nDispCol, nWantCol, nLine, xWant, xInLine
  HDC hdcFrame;                // the frame's window DC while the position display draws
  int32_t nPosDisplayDepth;    // nesting of BeginPosDisplay (a re-layout inside a draw)
  int32_t fCaretCreated;
  uint8_t fCaretVertical;      // the caret was made for vertical writing (turned)
  int32_t nLineDigits;         // extra digits of the line field (0: 4 digits)
  int32_t nColDigitsExtra;     // extra digits of the column field (0-2)
  int32_t xPosDisplay, yPosDisplay, cxPosDisplay;   // in frame-window coordinates
  uint8_t fViewDetached;       // the view scrolled without the caret (DontMoveCur)

  // --- boundary: what the caret reads of the window; InitTextView sets them
  CText* text;
  ViewDrawState* view;         // top row, left column, geometry, fonts, settings, selection ends
  CaretHost* host;             // never null after InitTextView
};

// Binds a zero-filled view to its document, drawing state and host: row 0, column 0,
// line 1, both shown values -1.
void InitTextView(TextView* v, void* instance, CText* text, ViewDrawState* view, CaretHost* host);
// The document's text base moved (or another document is shown): the caret's row entry
// pointer follows and the caret is clamped to the text.
void TextViewRebase(TextView* v, CText* text);

// --- positions -------------------------------------------------------------------------
// No normalisation, no scrolling, no repaint.
void SetCaretRowCol(TextView* v, uint32_t row, int32_t col);
// nWantCol follows, and the row is made resident.
void PlaceCaretAt(TextView* v, uint32_t row, int32_t col);
void UpdateCaretLine(TextView* v);
// Before the caret moves n rows forward (backward): nLine follows by the line ends among
// those rows (visible rows only with folding). Only with CorrectLineNo.
void AdvanceCaretLine(TextView* v, int n);
void RetreatCaretLine(TextView* v, int n);
// The nearest legal column of (row, col): into the row (free-cursor limit past it), before
// "[EOF]", out of escapes and double-byte characters (roundUp: after them).
int32_t NormalizeColumn(TextView* v, uint32_t row, int32_t col, int roundUp);
// One character right or left (a wrapped row's last character leads to the next row, a
// line end to the next line). 0 at a hard stop, the caret unchanged; force steps in
// caret-less browse mode and walks a tab at once with CaretTab 3.
int CaretRight(TextView* v, int force);
int CaretLeft(TextView* v, int force);
// The step of CaretRight applied to any position (the search loops use it); 0 at the start
// of "[EOF]" (unless a box selection is shown) and at the end of the editable range.
int StepRightAt(TextView* v, uint32_t* row, int32_t* col);
// After nRow changed: nCol and nDispCol from nWantCol (or xWant with a proportional font).
void ApplyWantedColumn(TextView* v);
void UpdateWantPixel(TextView* v);
// Bytes of combining characters after col that go with the character before it (a second
// surrogate half always; combining marks by the combining option and fNoCombine).
uint32_t CombiningSkipAt(TextView* v, uint32_t row, int32_t col);

// --- pixels ----------------------------------------------------------------------------
// Client px of the caret (lowerHalf: the half-height caret's lower place; columns: the
// multi-column layout's text column); returns y.
int CaretPixelPos(TextView* v, POINT* out, int lowerHalf, int columns);
int RowColPixelPos(TextView* v, POINT* out, uint32_t row, int32_t col, int columns);
// The caret point and the px width of the found string of `bytes` that starts at the caret.
void CaretSpanPixels(TextView* v, POINT* start, int* extent, uint32_t bytes);
void UpdateCaretCharInfo(TextView* v);
void CharInfoAt(TextView* v, uint32_t row, int32_t col, int32_t* onEscape, uint32_t* wide);
// Position under a client point. options: HIT_Y_RELATIVE (y is already relative to the
// text area), HIT_CHAR_FRAME (the character-frame rule; on return HIT_INSIDE tells the
// point lies inside the text). 1 inside, 0 when the point had to be clamped.
enum HitTestOptions { HIT_Y_RELATIVE = 1, HIT_CHAR_FRAME = 2, HIT_INSIDE = 4 };
int HitTestPoint(TextView* v, int x, int y, uint32_t* outRow, int32_t* outCol, int32_t* outDispCol, int* options);
void UpdateLinePixelX(TextView* v);
int CaretTabStopIndex(TextView* v);

// --- lines ------------------------------------------------------------------------------
// First row of a 1-based line (byLogical: logical lines, else rows). Past the end: the
// last row (logical) or line - 1 (rows), and *outBeyond = 1.
uint32_t LineToRow(TextView* v, uint32_t line, int byLogical, int* outBeyond);
void RowColToLineCol(TextView* v, uint32_t* row, uint32_t* col);   // -> (line, offset)
void LineColToRowCol(TextView* v, uint32_t* line, uint32_t* offset);  // -> (row, col)
uint32_t RowColToLineOffset(TextView* v, uint32_t row, int32_t col);
uint32_t RowColToLineDisplayColumn(TextView* v, uint32_t row, int32_t col);
int32_t CaretLineDisplayColumn(TextView* v);
// The 1-based column users see (99999 at most); 0 for an empty store.
int32_t CaretColumnFromLineStart(TextView* v);
// To the start of the next logical line (1), or before "[EOF]" when there is none (0).
int StepToNextLineStart(TextView* v);
// UTF-16 code of the character at the caret; 10 at a line end; 0 at the text end.
uint32_t CaretCharCode(TextView* v);
// The byte at a position, or 0x8100 + trail byte for a Japanese double-byte character with
// lead byte 0x81 (the full-width brackets); 0 past the row end.
uint32_t BracketCharAt(TextView* v, uint32_t row, int32_t col);

// --- saving --------------------------------------------------------------------------------
void SaveCaretState(TextView* v);
void RestoreCaretState(TextView* v);
void SaveCaretAndTopRow(TextView* v);
