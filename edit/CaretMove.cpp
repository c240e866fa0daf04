/*
 * Moves the caret through the text by rows, characters, words, pages and jumps, keeping the text
 * position, the screen position and the scrolled view in step. The text position is nRow, nCol and
 * nDispCol; nScreenRow and nScreenCol restate it relative to the view's topRow and leftColumn. Row
 * and character commands change these fields themselves, scroll the view and close with
 * FinishStep. Word steps first shift the text position, and the commands built on them then hand
 * that position to MoveCaretTo to place it on screen. An editable range, when there is one, limits
 * the row and page commands.
 */
#include "edit/CaretMove.h"

#include <stdio.h>
#include <string.h>

#include "draw/CaretRows.h"
#include "draw/ViewScroll.h"
#include "edit/CaretFound.h"
#include "edit/CaretInt.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"

using namespace caret;

namespace {

// Widened to 64 bits so that margins and window heights can be added and subtracted, and a
// negative result simply means there is no room.
int64_t VisibleIndex(const TextView* v, uint32_t row) { return RowDistance(v, 0, row); }

// Without a range the caret may go up to row 0.
uint32_t FirstAllowedRow(const TextView* v) {
  const CaretEditableRange* r = Range(v);
  return r ? r->first : 0;
}

// A range whose last row reaches or passes the end of the text gives LastRow, so the result stays
// a real row.
uint32_t LastAllowedRow(const TextView* v) {
  const CaretEditableRange* r = Range(v);
  return r && r->last < LastRow(v) ? r->last : LastRow(v);
}

// The lowest top row scrolling may reach.
uint32_t LowestTop(const TextView* v) {
  // The range bounds scrolling only when this RangeEdit bit is set. Otherwise the view may scroll
  // up to row 0, even though FirstAllowedRow still holds the caret lower.
  const CaretEditableRange* r = Range(v);
  return (r && (Config(v).more.RangeEdit & 0x20000)) ? r->first : 0;
}

// nRow and pRow must change together, because pRow is the store entry of nRow.
void SetRow(TextView* v, uint32_t row) {
  v->nRow = row;
  v->pRow = Entry(v, row);
  EnsureLinePage(Store(v), row);
}

// Sets the text position alone. The screen row, the wanted column and the scrolling stay as they
// were, so the caller has to bring them in line or restore the state.
void SetPos(TextView* v, uint32_t row, int32_t col) {
  SetRow(v, row);
  v->nCol = col;
  v->nDispCol = ByteToDisplayColumn(v->text, row, col);
}

// The sign of d gives the direction and its size the number of columns; zero leaves the view
// alone.
void ScrollHorizontally(TextView* v, int32_t d) {
  if (d < 0) ScrollLeftColumns(v->view, -d);
  else if (d > 0) ScrollRightColumns(v->view, d);
}

// What every step ends with once the caret stands.
void FinishStep(TextView* v, bool lastEditMark) {
  // Taken again here because the scrolling before this call may have changed leftColumn. It must
  // precede the repaint and UpdateCaret, which work on the finished position.
  v->nScreenCol = v->nDispCol - v->view->leftColumn;
  RepaintCaretRows(v->view, v->nScreenRow, 1);
  HighlightBracketAtCaret(v);
  UpdateCaret(v, 1);
  UpdateLinePixelX(v);
  if (v->host->selectionFollowsCaret) v->host->selectionFollowsCaret(v->host);
  if (lastEditMark && v->host->showLastEditMark) v->host->showLastEditMark(v->host);
  ScheduleCursorEvent(v);
}

// The comparison is >= because a free cursor or a box selection can push nCol beyond the last
// byte.
bool AtTextEnd(TextView* v) { return v->nRow == LastRow(v) && v->nCol >= TextEndOfLastRow(v); }
bool AtRowEnd(TextView* v) { return v->nCol >= RowLen(v, v->nRow); }
// The end of a wrapped row is not a line end, since the line goes on in the next row.
bool AtLineEnd(TextView* v) { return AtRowEnd(v) && (EndsLine(v, v->nRow) || v->nRow == LastRow(v)); }
// By the same rule a row that continues a wrapped line has no line start at column 0.
bool AtLineStart(TextView* v) { return v->nCol == 0 && (v->nRow == 0 || EndsLine(v, v->nRow - 1)); }
bool OnWordChar(TextView* v) { return IsWordCharAt(v, v->nRow, v->nCol) != 0; }
int ClassAtCaret(TextView* v) { return CharClassAt(v, v->nRow, v->nCol); }

bool IsKana(int c) { return c == WORD_CLASS_HIRAGANA || c == WORD_CLASS_KATAKANA; }

// The run continuation rule, reading right: a run of class `run` goes on with a character
// of class `next`. A run that began with the prolonged sound mark takes the class of the
// first kana after it.
bool ContinuesRight(int* run, int next) {
  // A stopper joins nothing, not even another stopper, so "((" makes two runs.
  if (next == WORD_CLASS_STOPPER || next == WORD_CLASS_NONE || *run == WORD_CLASS_STOPPER) return false;
  if (next == *run) return true;
  // The run keeps its kana class across the mark: after katakana and a mark, hiragana still breaks
  // the run.
  if (next == WORD_CLASS_PROLONGED && IsKana(*run)) return true;
  if (*run == WORD_CLASS_PROLONGED && IsKana(next)) {
    *run = next;
    return true;
  }
  return false;
}

// The step one character right for the word code (a tab at once); false at the text end.
bool StepRight(TextView* v) {
  if (AtTextEnd(v)) return false;
  return CaretRight(v, 1) != 0;
}

bool StepLeft(TextView* v) { return CaretLeft(v, 1) != 0; }

// The character before the caret, without moving: its row, column and class.
bool PeekLeft(TextView* v, uint32_t* row, int32_t* col) {
  // Really takes the step and then restores the saved state. The out values are written even if
  // the step is refused, so callers test the result before using them.
  SaveCaretState(v);
  bool moved = StepLeft(v);
  *row = v->nRow;
  *col = v->nCol;
  RestoreCaretState(v);
  return moved;
}

}  // namespace

// --- character classes -----------------------------------------------------------------------

namespace {

bool IsLatinOrCyrillicLetter(WCHAR u) {
  // The gaps leave out the multiplication sign 0xD7 and the division sign 0xF7, which sit among
  // the accented letters.
  return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x1BF) ||
         (u >= 0x1C4 && u <= 0x24F) || (u >= 0x400 && u <= 0x4FF);
}

bool IsAsciiWord(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// The test of b comes first because strchr also finds the terminating zero of its string, which
// would make a zero byte a stopper.
bool IsAsciiStopper(unsigned char b) { return b && strchr("\"'(),.[]{}", b) != nullptr; }

// These ranges include the underscore (95), so CharClassAt has to exempt it by hand.
bool IsAsciiPunctuation(unsigned char b) {
  return (b >= 33 && b <= 47) || (b >= 58 && b <= 64) || (b >= 91 && b <= 96) || (b >= 123 && b <= 126);
}

// Takes lead byte << 8 | trail byte. The single codes are picked out first because they lie below
// 0x824F and would otherwise all become symbols. The range tests depend on their order: 0x82A0
// passes the first two and is below 0x8340, so it is hiragana.
int DoubleByteClass(uint32_t code) {
  switch (code) {
    case 0x8140: return WORD_CLASS_IDEOGRAPHIC_SPACE;
    case 0x815B: return WORD_CLASS_PROLONGED;
    case 0x8158: case 0x815A: return WORD_CLASS_KANJI;
    case 0x8141: case 0x8142: case 0x8169: case 0x816A: case 0x8175: case 0x8176: return WORD_CLASS_STOPPER;
  }
  if (code < 0x824F) return WORD_CLASS_SYMBOL;
  if (code < 0x829F) return WORD_CLASS_FULL_ALNUM;
  if (code < 0x8340) return WORD_CLASS_HIRAGANA;
  if (code < 0x839F) return WORD_CLASS_KATAKANA;
  // Codes from 0x839F up to 0x889E that are outside this block fall through to the final symbol
  // return.
  if (code >= 0x8440 && code <= 0x849E) return WORD_CLASS_WORD;   // Cyrillic
  if (code > 0x889E) return WORD_CLASS_KANJI;
  return WORD_CLASS_SYMBOL;
}

}  // namespace

// Finds the class that decides where one run of characters ends and the next begins. A column
// outside the row's text, including the row end itself, has class NONE, which ContinuesRight
// refuses.
int CharClassAt(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  if (col < 0 || col >= len) return WORD_CLASS_NONE;
  const char* end = p + len;
  const unsigned char b = (unsigned char)p[col];
  const bool japanese = v->text->layout.cp932Mode != 0;
  // Escapes are tested before the single byte is looked at, because the class depends on the
  // decoded character and not on the byte that begins it.
  if (EscapeAt(p + col, end)) {
    if (japanese && v->fWordMode) return WORD_CLASS_ESCAPE;
    return IsLatinOrCyrillicLetter(DecodeEscapeChar(p + col)) ? WORD_CLASS_WORD : WORD_CLASS_ESCAPE;
  }
  // Outside cp932 mode no stopper or symbol class exists; punctuation is separated from words by
  // IsWordCharAt instead.
  if (!japanese) return IsLeadByte(v->text, b) && col + 1 < len ? WORD_CLASS_KANJI : WORD_CLASS_WORD;
  // A lead byte that is the row's last byte has no partner to read, so it falls through to the
  // single-byte tests.
  if (IsLeadByte(v->text, b) && col + 1 < len) return DoubleByteClass((uint32_t)b << 8 | (unsigned char)p[col + 1]);
  if (b >= 0xA0 && b <= 0xDF) return WORD_CLASS_HALF_KANA;
  if (IsAsciiPunctuation(b) && b != '_') {
    // In fWordMode punctuation shares the class of letters, and the split between them rests on
    // IsWordCharAt.
    if (v->fWordMode) return WORD_CLASS_WORD;
    return IsAsciiStopper(b) ? WORD_CLASS_STOPPER : WORD_CLASS_SYMBOL;
  }
  return WORD_CLASS_WORD;
}

// Works alongside CharClassAt: this one parts words from the rest, the class parts neighbouring
// words. In cp932 mode every byte above 128 counts as a word character, so an ideographic space
// passes here and is split off by its class.
int IsWordCharAt(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  if (col < 0 || col >= len) return 0;
  const unsigned char b = (unsigned char)p[col];
  if (IsAsciiWord(b)) return 1;
  const TextLayout& l = v->text->layout;
  if (v->fWordMode) {
    if (l.cp932Mode) return b > 128;
    return IsLeadByte(v->text, b) && col + 1 < len;
  }
  if (EscapeAt(p + col, p + len)) return IsLatinOrCyrillicLetter(DecodeEscapeChar(p + col));
  if (l.cp932Mode) return b > 128;
  if (l.doubleByteMode) return IsLeadByte(v->text, b) && col + 1 < len;
  // 0xD7 and 0xF7 are the multiplication and division signs of Latin-1, not letters.
  if (l.latinMode) return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  return b >= 0x80;
}

// --- rows ------------------------------------------------------------------------------------

void CaretUp(TextView* v, int n) {
  // Without a caret on show the same key scrolls the view.
  if (Caretless(v)) {
    ScrollLineUp(v, 0, n);
    return;
  }
  if (v->nMarginTopEff == -1) v->nMarginTopEff = 0;
  UpdateEffectiveMargins(v);
  const uint32_t first = FirstAllowedRow(v);
  int32_t room = RowDistance(v, first, v->nRow);
  if (n > room) n = room;
  if (n <= 0) {
    // A caret already on the first allowed row does not move; the scroll state is still refreshed.
    if (v->nRow == first) RefreshScrollState(v->view);
    return;
  }
  // Called while nRow still names the old row; SetRow follows.
  RetreatCaretLine(v, n);
  SetRow(v, RowAfter(v, v->nRow, -n));
  // c is how many rows the view must scroll to keep the caret out of the top margin. With
  // nScreenRow 4, margin 2 and n 5, c is 3: the view scrolls 3 rows and the caret goes up the
  // remaining 2, ending on screen row 2. If only 1 row can be scrolled, c is 1 and the caret goes
  // up 4 into the margin.
  int32_t c = n + v->nMarginTopEff - v->nScreenRow;
  if (c > 0) {
    int32_t topRoom = RowDistance(v, LowestTop(v), v->view->topRow);
    if (c > topRoom) c = topRoom;
    if (c < 0) c = 0;
    n -= c;
  }
  v->nScreenRow -= n;
  ApplyWantedColumn(v);
  v->nScreenCol = v->nDispCol - v->view->leftColumn;
  const int32_t d = HorizontalScrollNeeded(v);
  // When both directions need scrolling, one diagonal call does it instead of two separate
  // scrolls.
  if (c > 0) {
    if (d) ScrollViewDiagonal(v->view, -c, d);
    else ScrollViewUp(v->view, c);
  } else {
    ScrollHorizontally(v, d);
  }
  FinishStep(v, true);
}

void CaretDown(TextView* v, int n) {
  if (Caretless(v)) {
    ScrollLineDown(v, 0, n);
    return;
  }
  if (v->nMarginTopEff == -1) v->nMarginTopEff = 0;
  UpdateEffectiveMargins(v);
  const uint32_t last = LastAllowedRow(v);
  int32_t room = RowDistance(v, v->nRow, last);
  if (n > room) n = room;
  if (n <= 0) {
    if (v->nRow == last) RefreshScrollState(v->view);
    return;
  }
  AdvanceCaretLine(v, n);
  SetRow(v, RowAfter(v, v->nRow, n));
  const int R = VisibleRows(v);
  // The mirror of the sum in CaretUp. With R 20, nScreenRow 17, bottom margin 2 and n 3, c is 3,
  // so the view scrolls all three rows and the caret keeps screen row 17.
  int32_t c = n + v->nScreenRow + v->nMarginBottomEff - R + 1;
  if (c > 0) {
    // The furthest top row leaves the bottom margin empty below the last row. With last index 99,
    // margin 2 and R 20 it is 82; from a top of 80 a c of 3 is cut to 2, and the caret takes the
    // missing row on screen.
    int64_t highest = VisibleIndex(v, LastRow(v)) + 1 + v->nMarginBottom - R;
    int64_t topRoom = highest - VisibleIndex(v, v->view->topRow);
    if (c > topRoom) c = (int32_t)(topRoom > 0 ? topRoom : 0);
    n -= c;
  } else {
    c = 0;
  }
  v->nScreenRow += n;
  ApplyWantedColumn(v);
  v->nScreenCol = v->nDispCol - v->view->leftColumn;
  const int32_t d = HorizontalScrollNeeded(v);
  if (c > 0) {
    if (d) ScrollViewDiagonal(v->view, c, d);
    else ScrollViewDown(v->view, c);
  } else {
    ScrollHorizontally(v, d);
  }
  FinishStep(v, true);
}

// --- characters ------------------------------------------------------------------------------

namespace {

// After a horizontal step changed the row: the screen row follows, and the view scrolls one
// row when the caret would leave the margin band.
void FollowRowChange(TextView* v, uint32_t oldRow, bool forward) {
  // A horizontal step crosses at most one row boundary, so moving the screen row by one is enough.
  if (v->nRow == oldRow) return;
  const int R = VisibleRows(v);
  if (forward) {
    v->nScreenRow += 1;
    if (R > 0 && v->nScreenRow >= R - v->nMarginBottom) {
      v->nScreenRow -= 1;
      ScrollViewDown(v->view, 1);
    }
  } else {
    v->nScreenRow -= 1;
    // Once the view is at its lowest top, the caret is let into the margin instead.
    if (R > 0 && v->nScreenRow < v->nMarginTop && v->view->topRow > LowestTop(v)) {
      v->nScreenRow += 1;
      ScrollViewUp(v->view, 1);
    }
  }
}

// A refused step only refreshes the scroll state; a step that moved scrolls as needed.
void EndHorizontalCommand(TextView* v, bool moved, uint32_t oldRow, bool forward) {
  if (!moved) {
    RefreshScrollState(v->view);
    return;
  }
  // Vertical scrolling is settled first. The horizontal amount is then asked for with the screen
  // column up to date, and FinishStep recomputes that column after the scroll.
  FollowRowChange(v, oldRow, forward);
  v->nScreenCol = v->nDispCol - v->view->leftColumn;
  ScrollHorizontally(v, HorizontalScrollNeeded(v));
  FinishStep(v, false);
}

}  // namespace

void CaretRightCommand(TextView* v) {
  // A horizontal step replaces the column remembered for vertical moves, even if the step is
  // refused below.
  v->nWantCol = v->nDispCol;
  UpdateWantPixel(v);
  const bool box = BoxActive(v);
  const bool freeCursor = FreeCursorSetting(v) != 0;
  if (AtTextEnd(v) && !box) {
    RefreshScrollState(v->view);
    return;
  }
  const bool lineEnd = EndsLine(v, v->nRow) || v->nRow == LastRow(v);
  // With CursorBreakCR off and no free cursor, the caret does not run over into the next line.
  if (lineEnd && AtRowEnd(v) && !Env(v).CursorBreakCR && !freeCursor) {
    RefreshScrollState(v->view);
    return;
  }
  if (Caretless(v)) {
    // Starts from the right edge of what is visible, less the column margin, but at most two
    // columns before the wrap column. With 80 visible columns, leftColumn 10 and margin 2 that is
    // 88, cut to 78 for a wrap at 80.
    int column = VisibleColumns(v) + v->view->leftColumn - v->nMarginCols;
    if (column > WrapColumn(v) - 2) column = WrapColumn(v) - 2;
    SetPos(v, v->nRow, NormalizeColumn(v, v->nRow, DisplayColumnToByte(v->text, v->nRow, column), 0));
  }
  const uint32_t oldRow = v->nRow;
  const int32_t len = RowLen(v, v->nRow);
  bool moved;
  if (!SelectionActive(v) && !freeCursor) {
    moved = CaretRight(v, 0) != 0;
  } else if (freeCursor && !SelectionActive(v) && lineEnd && v->nCol >= len) {
    // Past the line end there is no text, so the byte and display columns grow together by one.
    // This is how nCol can exceed the row length.
    if (v->nDispCol < WrapColumn(v) - 1) {
      v->nDispCol++;
      v->nCol++;
      v->nWantCol = v->nDispCol;
      moved = true;
    } else {
      moved = CaretRight(v, 0) != 0;
    }
  } else if (box && (v->nCol >= len || (!lineEnd && v->nCol + 1 >= len))) {
    // A box may reach past the row end up to the wrap column; on a wrapped row the caret
    // may stand after the last character for it.
    if (v->nCol < len) {
      v->nCol = len;
      v->nDispCol = ByteToDisplayColumn(v->text, v->nRow, len);
      moved = true;
    } else if (v->nDispCol < WrapColumn(v)) {
      v->nDispCol++;
      v->nCol++;
      moved = true;
    } else {
      moved = CaretRight(v, 0) != 0;
    }
    v->nWantCol = v->nDispCol;
  } else {
    moved = CaretRight(v, 0) != 0;
  }
  EndHorizontalCommand(v, moved, oldRow, true);
}

void CaretLeftCommand(TextView* v) {
  v->nWantCol = v->nDispCol;
  UpdateWantPixel(v);
  const bool box = BoxActive(v);
  // At a line start the step back over the line break is refused with CursorBreakCR off, and also
  // during a box selection.
  if (v->nCol == 0 && v->nRow > 0 && EndsLine(v, v->nRow - 1) && (!Env(v).CursorBreakCR || box)) {
    RefreshScrollState(v->view);
    return;
  }
  if (Caretless(v)) {
    int column = v->view->leftColumn + v->nMarginCols;
    SetPos(v, v->nRow, NormalizeColumn(v, v->nRow, DisplayColumnToByte(v->text, v->nRow, column), 0));
  }
  const uint32_t oldRow = v->nRow;
  const int32_t len = RowLen(v, v->nRow);
  bool moved;
  // Undoes the virtual columns beyond the row end one at a time; from nCol equal to len, CaretLeft
  // takes over on real text.
  if ((FreeCursorSetting(v) || box) && v->nCol > len) {
    v->nCol--;
    v->nDispCol--;
    v->nWantCol = v->nDispCol;
    moved = true;
  } else {
    moved = CaretLeft(v, 0) != 0;
  }
  EndHorizontalCommand(v, moved, oldRow, false);
}

void CaretToRowStart(TextView* v) {
  if (v->view->leftColumn > 0) ScrollLeftColumns(v->view, v->view->leftColumn);
  MoveCaretTo(v, v->nRow, 0, PLACE_SCROLL);
}

void CaretToRowEnd(TextView* v, int afterLast) {
  uint32_t row = v->nRow;
  int32_t len = RowLen(v, row);
  int32_t col = len;
  if (row == LastRow(v)) {
    col = TextEndOfLastRow(v);
  } else if (!EndsLine(v, row) && !afterLast && len > 0) {
    // On a wrapped row the caret goes onto the last character, not after it. len - 1 may fall
    // inside a multi-byte character, so it is normalized, and the loop then backs off combining
    // marks to their base.
    col = NormalizeColumn(v, row, len - 1, 0);
    while (col > 0 && CombiningSkipAt(v, row, col) > 0) col = NormalizeColumn(v, row, col - 1, 0);
  }
  MoveCaretTo(v, row, col, PLACE_SCROLL);
}

// Goes to the first row of the whole line, whereas CaretToRowStart stays on the caret's wrapped
// row.
void GoLineStart(TextView* v) {
  uint32_t row = v->nRow;
  LineStartRow(v->text, &row);
  MoveCaretTo(v, row, 0, PLACE_SCROLL);
}

void GoLineEnd(TextView* v) {
  uint32_t row = v->nRow;
  while (row < LastRow(v) && !EndsLine(v, row)) row++;
  int32_t col = row == LastRow(v) ? TextEndOfLastRow(v) : RowLen(v, row);
  MoveCaretTo(v, row, col, PLACE_SCROLL);
}

void GoFileTop(TextView* v) {
  SaveCaretAndTopRow(v);
  // A range that runs to the end of the text still begins below its top.
  const CaretEditableRange* range = Range(v);
  if (range) MoveCaretEx(v, range->first, 0, 0, 0, MOVE_EX_PLAIN);
  else MoveCaretTo(v, 0, 0, PLACE_SCROLL);
}

void GoFileBottom(TextView* v) {
  SaveCaretAndTopRow(v);
  const CaretEditableRange* range = Range(v);
  // The range's end counts only if it comes before the last row; otherwise the text end is the
  // target.
  if (range && range->last < LastRow(v)) MoveCaretEx(v, range->last, RowLen(v, range->last), 0, 0, MOVE_EX_PLAIN);
  else MoveCaretTo(v, LastRow(v), TextEndOfLastRow(v), PLACE_SCROLL);
}

// Writes the caret state directly instead of going through MoveCaretTo, so the top row stays as it
// is. The view may start past the last row, hence the clamp.
void CaretToScreenTop(TextView* v) {
  ViewDrawState* view = v->view;
  uint32_t top = view->topRow > LastRow(v) ? LastRow(v) : view->topRow;
  view->leftColumn = 0;
  view->scrollPixels = 0;
  SetPos(v, top, 0);
  v->nWantCol = 0;
  v->xWant = 0;
  v->nScreenRow = RowDistance(v, view->topRow, top);
  v->nScreenCol = v->nDispCol;
  v->nFoundSelLen = v->nFoundHiLen = v->fFoundSel = v->nFoundSelSpare = 0;
  UpdateCaretLine(v);
  UpdateCaretCharInfo(v);
  if (v->fCaretCreated) UpdateCaret(v, 0);
  SaveCaretAndTopRow(v);
}

// --- pages and scrolling ------------------------------------------------------------------------

namespace {

// Half selects the page size: 1 is half a page, 2 to 10 is a page less that many rows but at least
// one, anything else a page less one row. With 40 rows, Half 1 gives 20, 5 gives 35 and 0 gives
// 39.
int PageRows(const TextView* v) {
  const int P = RowsPerColumn(v);
  const int half = Env(v).Half;
  if (half == 1) return P / 2;
  if (half >= 2 && half <= 10) return P - half > 1 ? P - half : 1;
  return P - 1;
}

// With several text columns the height of one column counts, not the rows of all of them together.
int HalfWindow(const TextView* v) { return (TextColumns(v) > 1 ? RowsPerColumn(v) : VisibleRows(v)) / 2; }

// Raises SmoothLevel to 8 for moves of more than 3 rows and puts the old value back at scope end,
// whichever way the function returns. It changes the view's own settings record, so it must stay
// alive exactly around the scrolling.
struct SmoothBoost {
  SettingsRecord* settings;
  int32_t was;
  SmoothBoost(TextView* v, int n) : settings(n > 3 ? v->view->settings : nullptr), was(0) {
    if (!settings) return;
    was = settings->fields.env.SmoothLevel;
    settings->fields.env.SmoothLevel = 8;
  }
  ~SmoothBoost() {
    if (settings) settings->fields.env.SmoothLevel = was;
  }
};

// Display columns of a row (its end).
int RowWidthColumns(TextView* v, uint32_t row) { return ByteToDisplayColumn(v->text, row, RowLen(v, row)); }

// A page move onto a row that ends left of the view (plus the column margin) scrolls left
// first, so that the caret does not land outside the view.
void ScrollLeftForShortRow(TextView* v, uint32_t target) {
  // In free mode the caret may stand beyond the row's end, so there is nothing to correct.
  if (FreeMode(v)) return;
  const int width = RowWidthColumns(v, target);
  const int left = v->view->leftColumn;
  if (width < left + v->nMarginCols) {
    // With margin 2, leftColumn 30 and a row 20 wide, k is 12: the view starts at 18 and the row's
    // end sits just on the margin. A narrower row is capped at leftColumn, so the view stops at
    // column 0.
    int k = v->nMarginCols + left - width;
    ScrollLeftColumns(v->view, k < left ? k : left);
  }
}

void PlaceAtWantedColumn(TextView* v, uint32_t row, int placeMode) {
  // The wanted column and pixel are put back after the move, so paging across a short row does not
  // lose the column for longer rows that follow.
  const int32_t want = v->nWantCol, wantX = v->xWant;
  MoveCaretToColumn(v, row, want, placeMode == 1 ? PLACE_SCROLL : PLACE_SCROLL_QUIET);
  v->nWantCol = want;
  v->xWant = wantX;
}

}  // namespace

void CaretPageDown(TextView* v, int n, int placeMode) {
  if (n <= 0) n = PageRows(v);
  const int wanted = n;
  const uint32_t E = LastAllowedRow(v);
  // Scrolling ends when the last allowed row stands half a window below the top. With that row at
  // index 99, a half window of 10 and the top at 85, four rows are left.
  int64_t room = VisibleIndex(v, E) - HalfWindow(v) - VisibleIndex(v, v->view->topRow);
  if (n > room) n = (int)(room > 0 ? room : 0);
  // When the view cannot scroll further, the caret itself still moves on by rows, up to the last
  // allowed one.
  if (n <= 0) {
    if (v->fViewDetached || Caretless(v)) return;
    int rest = RowDistance(v, v->nRow, E);
    int k = wanted < rest ? wanted : rest;
    if (k > 0) CaretDown(v, k);
    return;
  }
  SmoothBoost boost(v, n);
  // In a detached view the text caret stays where it is, so its screen row moves against the
  // scroll and may leave the window.
  if (v->fViewDetached) {
    ScrollViewDown(v->view, n);
    v->nScreenRow -= n;
    RepaintCaretRows(v->view, v->nScreenRow, 1);
    HighlightBracketAtCaret(v);
    UpdateScrollBars(v->view);
    return;
  }
  uint32_t target = RowAfter(v, v->nRow, n);
  ScrollLeftForShortRow(v, target);
  ScrollViewDown(v->view, n);
  // Read after the scroll, since topRow has changed. It keeps the caret below the top margin,
  // unless that margin row would lie past the end of the text.
  uint32_t least = RowAfter(v, v->view->topRow, v->nMarginTop);
  if (VisibleIndex(v, v->view->topRow) + v->nMarginTop <= VisibleIndex(v, LastRow(v)) && target < least) target = least;
  PlaceAtWantedColumn(v, target, placeMode);
  UpdateScrollBars(v->view);
}

void CaretPageUp(TextView* v, int n, int placeMode) {
  if (n <= 0) n = PageRows(v);
  const int wanted = n;
  const uint32_t first = FirstAllowedRow(v);
  int64_t room = VisibleIndex(v, v->view->topRow) - VisibleIndex(v, LowestTop(v));
  if (n > room) n = (int)(room > 0 ? room : 0);
  if (n <= 0) {
    if (v->fViewDetached || Caretless(v)) return;
    int rest = RowDistance(v, first, v->nRow);
    int k = wanted < rest ? wanted : rest;
    if (k > 0) CaretUp(v, k);
    return;
  }
  SmoothBoost boost(v, n);
  if (v->fViewDetached) {
    ScrollViewUp(v->view, n);
    v->nScreenRow += n;
    RepaintCaretRows(v->view, v->nScreenRow, 1);
    HighlightBracketAtCaret(v);
    UpdateScrollBars(v->view);
    return;
  }
  uint32_t target = RowAfter(v, v->nRow, -n);
  // Page up scrolls as far as LowestTop, which can lie above the range, so the caret's row needs
  // its own limit.
  if (target < first) target = first;
  ScrollLeftForShortRow(v, target);
  ScrollViewUp(v->view, n);
  // After the scroll a caret that stood low in the window could fall into the bottom margin or
  // below it; this is the last row above that margin.
  uint32_t most = RowAfter(v, v->view->topRow, VisibleRows(v) - v->nMarginBottom - 1);
  if (target > most) target = most;
  PlaceAtWantedColumn(v, target, placeMode);
  UpdateScrollBars(v->view);
}

void ScrollLineDown(TextView* v, int command, int n) {
  const uint32_t E = LastAllowedRow(v);
  int64_t room = VisibleIndex(v, E) - HalfWindow(v) - VisibleIndex(v, v->view->topRow);
  if (n > room) n = (int)(room > 0 ? room : 0);
  if (n <= 0) {
    RefreshScrollState(v->view);
    return;
  }
  // A caret at or above the top margin would be scrolled out of the window, so the page move is
  // used to carry it along.
  if (Caretless(v) || v->nMarginTop >= v->nScreenRow) {
    CaretPageDown(v, n, 0);
    return;
  }
  ScrollViewDown(v->view, n);
  uint32_t target = v->nRow;
  // CMD_SCROLL_UP leaves the caret on its text row, so it drifts up the screen. Other commands,
  // such as the 0 passed by CaretDown, move it n rows with the text.
  if (command != CMD_SCROLL_UP) {
    target = RowAfter(v, v->nRow, n);
    if (target > E) target = E;
  }
  PlaceAtWantedColumn(v, target, 0);
}

void ScrollLineUp(TextView* v, int command, int n) {
  int64_t room = VisibleIndex(v, v->view->topRow) - VisibleIndex(v, LowestTop(v));
  if (n > room) n = (int)(room > 0 ? room : 0);
  if (n <= 0) {
    RefreshScrollState(v->view);
    return;
  }
  if (Caretless(v) || v->nScreenRow >= VisibleRows(v) - v->nMarginBottom - 1) {
    CaretPageUp(v, n, 0);
    return;
  }
  ScrollViewUp(v->view, n);
  uint32_t target = v->nRow;
  // Mirrors ScrollLineDown: here CMD_SCROLL_DOWN is the command that keeps the text row.
  if (command != CMD_SCROLL_DOWN) {
    target = RowAfter(v, v->nRow, -n);
    if (target < FirstAllowedRow(v)) target = FirstAllowedRow(v);
  }
  PlaceAtWantedColumn(v, target, 0);
}

// --- words ---------------------------------------------------------------------------------------

int StepWordRight(TextView* v) {
  if (AtTextEnd(v)) {
    Beep(v);
    return 0;
  }
  if (OnWordChar(v)) {
    int run = ClassAtCaret(v);
    for (;;) {
      if (!StepRight(v)) return 1;
      if (AtLineEnd(v)) return 1;
      // A wrapped row's end holds no character to classify, so the run carries on in the next row.
      if (AtRowEnd(v)) continue;
      if (!OnWordChar(v) || !ContinuesRight(&run, ClassAtCaret(v))) break;
    }
    // The run was ended by a word character of another class, for instance kanji after kana, and
    // that is already the next word.
    if (OnWordChar(v)) return 1;
  }
  for (;;) {
    if (!StepRight(v)) return 1;
    if (AtLineEnd(v) || AtTextEnd(v) || OnWordChar(v)) return 1;
  }
}

// Goes back to the start of the run the caret is in and returns 1 only if it moved. Each character
// is looked at with PeekLeft first, and SetPos takes the step once it is known to belong.
int StepWordStartLeft(TextView* v) {
  if ((v->nRow == 0 && v->nCol == 0) || AtRowEnd(v)) return 0;
  const bool word = OnWordChar(v);
  if (v->fWordMode && !word) return 0;
  int run = ClassAtCaret(v);
  if (run == WORD_CLASS_STOPPER) return 0;
  bool moved = false;
  for (;;) {
    if (AtLineStart(v)) break;
    uint32_t row;
    int32_t col;
    if (!PeekLeft(v, &row, &col)) break;
    // Word and non-word characters do not mix in one run, even where their class is the same, as
    // with a letter and a blank.
    if ((IsWordCharAt(v, row, col) != 0) != word) break;
    int before = CharClassAt(v, row, col);
    if (before == WORD_CLASS_STOPPER) break;
    bool goes = before == run;
    if (!goes && before == WORD_CLASS_PROLONGED && IsKana(run)) {
      // A prolonged sound mark belongs to the kana run before it (read forward it
      // continues that run): between a katakana run and a hiragana run it is not ours.
      SaveCaretState(v);
      SetPos(v, row, col);
      int behind = WORD_CLASS_NONE;
      // Several marks in a row are passed to find the character before all of them.
      while (!AtLineStart(v) && StepLeft(v)) {
        behind = ClassAtCaret(v);
        if (behind != WORD_CLASS_PROLONGED) break;
      }
      RestoreCaretState(v);
      goes = !(IsKana(behind) && behind != run);
    } else if (!goes && run == WORD_CLASS_PROLONGED && IsKana(before)) {
      run = before;
      goes = true;
    }
    if (!goes) break;
    SetPos(v, row, col);
    moved = true;
  }
  return moved ? 1 : 0;
}

// First tries the start of the current word. If the caret is already there, it passes the gap to
// the left and then runs to the start of the word it meets: from column 4 of "foo bar" it goes by
// way of 2 to 0.
int StepWordLeft(TextView* v) {
  if (StepWordStartLeft(v)) return 1;
  if (v->nRow == 0 && v->nCol == 0) return 0;
  for (;;) {
    const bool lineStart = AtLineStart(v);
    if (!StepLeft(v)) return 1;
    if (lineStart) return 1;   // stops at the end of the previous line first
    if (OnWordChar(v)) break;
    if (v->nRow == 0 && v->nCol == 0) return 1;
  }
  StepWordStartLeft(v);
  return 1;
}

// Goes to just after the current run, which may be a word, blanks or punctuation. It stops at a
// row end, even a wrapped one.
int StepWordEndRight(TextView* v) {
  if (AtTextEnd(v)) return 0;
  int32_t len;
  const char* p = RowText(v, v->nRow, &len);
  if (v->nCol >= len) return 0;
  const unsigned char b = (unsigned char)p[v->nCol];
  if (OnWordChar(v)) {
    int run = ClassAtCaret(v);
    if (run == WORD_CLASS_PROLONGED) {
      // The mark takes the class of the kana before it.
      uint32_t row;
      int32_t col;
      if (!AtLineStart(v) && PeekLeft(v, &row, &col) && IsKana(CharClassAt(v, row, col))) run = CharClassAt(v, row, col);
    }
    for (;;) {
      if (!StepRight(v) || AtRowEnd(v) || AtTextEnd(v)) return 1;
      if (!OnWordChar(v) || !ContinuesRight(&run, ClassAtCaret(v))) return 1;
    }
  }
  if (b <= 32) {
    // An escape sequence begins with a byte in the blank range, so it has to be recognised before
    // blanks are skipped; it is passed as one character.
    if (EscapeAt(p + v->nCol, p + len)) {
      StepRight(v);
      return 1;
    }
    for (;;) {
      if (!StepRight(v) || AtRowEnd(v) || AtTextEnd(v)) return 1;
      int32_t l2;
      const char* q = RowText(v, v->nRow, &l2);
      unsigned char c = (unsigned char)q[v->nCol];
      if (c > 32 || EscapeAt(q + v->nCol, q + l2)) return 1;
    }
  }
  auto punctuation = [](unsigned char c) {
    // The third range ends at 94, unlike IsAsciiPunctuation, so a backquote is not part of a
    // punctuation run and is passed alone.
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || (c >= 123 && c <= 126);
  };
  if (!punctuation(b)) {
    StepRight(v);
    return 1;
  }
  for (;;) {
    if (!StepRight(v) || AtRowEnd(v) || AtTextEnd(v)) return 1;
    int32_t l2;
    const char* q = RowText(v, v->nRow, &l2);
    if (!punctuation((unsigned char)q[v->nCol])) return 1;
  }
}

int StepToWordEnd(TextView* v) {
  if (AtRowEnd(v) || !OnWordChar(v)) StepWordRight(v);
  return StepWordEndRight(v);
}

void CaretWordLeft(TextView* v) {
  if (v->nRow == 0 && v->nCol == 0) {
    Beep(v);
    return;
  }
  StepWordLeft(v);
  MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
}

void CaretWordRight(TextView* v) {
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol;
  // The position is compared as well, because StepWordRight can return 1 without having moved.
  if (StepWordRight(v) && (v->nRow != row || v->nCol != col)) MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
}

void CaretWordEndRight(TextView* v) {
  StepToWordEnd(v);
  MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
}

void CaretToWordStart(TextView* v) {
  if (v->fWordMode) {
    StepWordStartLeft(v);
  } else {
    if (v->nRow == 0 && v->nCol == 0) return;
    // A row end holds no character, so the word is judged from the last one before it.
    if (AtRowEnd(v)) StepLeft(v);
    if (OnWordChar(v)) StepWordStartLeft(v);
    else StepWordLeft(v);
  }
  MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
}

void CaretToWordEnd(TextView* v) {
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol;
  if (!v->fWordMode) {
    // A trial that finds out whether the caret already stands at a word's end: one word left, then
    // to that word's end. In "foo bar" from column 3 this goes to 0 and back to 3, so the caret
    // stays. Any other result is undone with SetPos and the real step follows.
    StepWordLeft(v);
    StepWordEndRight(v);
    if (v->nRow == row && v->nCol == col) {
      MoveCaretTo(v, row, col, PLACE_SCROLL);
      return;
    }
    SetPos(v, row, col);
  }
  StepWordEndRight(v);
  MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
}

// --- jumps ------------------------------------------------------------------------------------------

void GotoLine(TextView* v, uint32_t line, int mode, uint32_t column) {
  if (line == 0) return;
  uint32_t row;
  for (;;) {
    int beyond = 0;
    // Asked again after each retry, since rows may have been added while the text is still
    // loading.
    row = LineToRow(v, line, mode != GOTO_ROWS, &beyond);
    if (!beyond) break;
    if (v->host->loading && v->host->loading(v->host)) {
      int answer = v->host->messageBox ? v->host->messageBox(v->host, "Not found in area of already read.",
                                                             MB_ICONINFORMATION | MB_RETRYCANCEL)
                                       : IDCANCEL;
      if (answer == IDRETRY) continue;
      return;
    }
    char text[96];
    snprintf(text, sizeof text, "Line not found: %u\n\nOK to jump to bottom of file.", line);
    // With no message box available the answer counts as cancel, and the caret stays where it is.
    int answer = v->host->messageBox ? v->host->messageBox(v->host, text, MB_ICONERROR | MB_OKCANCEL | MB_SETFOREGROUND)
                                     : IDCANCEL;
    if (answer != IDOK) return;
    row = LastRow(v);
    break;
  }
  if (row > LastRow(v)) row = LastRow(v);
  int32_t col = 0;
  if (column > 0) {
    // The column is a 1-based byte position in the whole line, so it is carried across wrapped
    // rows. With rows of 80 bytes, column 100 leaves 99, then 19 in the next row. A column past
    // the line end stops at that end.
    if (mode == GOTO_LINES_BYTES) {
      uint32_t rest = column - 1;
      for (;;) {
        uint32_t len = (uint32_t)RowLen(v, row);
        if (rest < len || EndsLine(v, row) || row >= LastRow(v)) {
          col = (int32_t)(rest < len ? rest : len);
          break;
        }
        rest -= len;
        row++;
      }
    } else {
      col = ByteOffsetAfterColumns(v->text, &row, (int)column - 1);
    }
    // The end of a wrapped row and the start of the next are the same place in the text; the
    // latter is chosen.
    if (col >= RowLen(v, row) && !EndsLine(v, row) && row < LastRow(v)) {
      row++;
      col = 0;
    }
  }
  JumpCaretTo(v, row, col);
}

namespace {

bool Changed(const TextView* v, uint32_t row) { return (Entry(v, row)->flags & ROW_CHANGED) != 0; }

void JumpToChangedRow(TextView* v, uint32_t row) {
  // Both bits must be set: a selection is dropped here only if it is active and came from a
  // search.
  if ((Selection(v) & (CARET_SEL_ACTIVE | CARET_SEL_BY_SEARCH)) == (CARET_SEL_ACTIVE | CARET_SEL_BY_SEARCH) &&
      v->host->cancelSelection)
    v->host->cancelSelection(v->host, 1);
  SaveCaretAndTopRow(v);
  MoveCaretTo(v, row, 0, PLACE_SCROLL);
  if (!Config(v).more.ShowLineNo && v->host->showLineNumbers) v->host->showLineNumbers(v->host);
}

}  // namespace

// Leaves the block of changed rows the caret is in, then finds the next one. With rows 5 to 7 and
// 12 changed, a caret on 6 passes 8 and lands on 12.
void NextChangedLine(TextView* v) {
  const uint32_t last = LastRow(v);
  uint32_t r = v->nRow;
  while (r <= last && Changed(v, r)) r++;
  while (r <= last && !Changed(v, r)) r++;
  if (r > last) {
    Beep(v);
    return;
  }
  JumpToChangedRow(v, r);
}

void PrevChangedLine(TextView* v) {
  // Signed and wider than a row number so that it can run below 0, which means nothing was found.
  // Going up, the caret lands on the last row of the block above.
  int64_t r = v->nRow;
  while (r >= 0 && Changed(v, (uint32_t)r)) r--;
  while (r >= 0 && !Changed(v, (uint32_t)r)) r--;
  if (r < 0) {
    Beep(v);
    return;
  }
  JumpToChangedRow(v, (uint32_t)r);
}

namespace {

bool TryTabStop(TextView* v, bool forward) {
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol, disp = v->nDispCol;
  if (!Proportional(v)) {
    const int tab = v->text->layout.tabWidth > 0 ? v->text->layout.tabWidth : 8;
    int i = CaretTabStopIndex(v);
    // Going back from a column that is itself a stop takes the stop before it; from between two
    // stops it takes the nearer one on the left.
    int target = forward ? i + 1 : (v->nDispCol % tab == 0 ? i - 1 : i);
    if (target < 0) target = 0;
    MoveCaretToColumn(v, row, target * tab, PLACE_SCROLL);
  } else {
    int i = CaretTabStopIndex(v);
    int target = forward ? i : i - 2;
    if (target < 0) target = 0;
    if (target > FONT_COLUMN_STOPS - 1) target = FONT_COLUMN_STOPS - 1;
    int px = v->view->fontSet->columnX[target];
    // A stop beyond the wrap column is refused, and TabStopStep then falls back to a character
    // step.
    if (px > WrapColumn(v) * CharWidth(v)) return false;
    MoveCaretTo(v, row, PixelToColumn(v->text, row, px), PLACE_JUMP);
  }
  // Reports whether the caret really moved, which tells TabStopStep if the stop could be reached.
  return v->nRow != row || v->nCol != col || v->nDispCol != disp;
}

}  // namespace

void TabStopStep(TextView* v, int forward) {
  if (TryTabStop(v, forward != 0)) return;
  if (forward) {
    if (AtRowEnd(v)) return;
    CaretRightCommand(v);
  } else {
    if (AtLineStart(v)) return;
    CaretLeftCommand(v);
  }
  // The single character step may have crossed into another row or past the obstacle, so the tab
  // stop is tried once more from there.
  TryTabStop(v, forward != 0);
}

namespace {

bool Marked(TextView* v, uint32_t row, int32_t col) {
  if (!v->host->colorAttrAt || col >= RowLen(v, row)) return false;
  return (v->host->colorAttrAt(v->host, row, col) & 0x400) != 0;
}

}  // namespace

// Selects the next or previous marked area. The caret itself is walked through the text to find
// both ends, and its state is restored before anything visible happens, so a failed search leaves
// it in place.
void JumpMarkedArea(TextView* v, int forward) {
  SaveCaretState(v);
  const int keepWant = v->fKeepWant;
  // Held at 1 during the walk and given its old value back afterwards.
  v->fKeepWant = 1;
  bool found = false;
  uint32_t startRow = 0, endRow = 0;
  int32_t startCol = 0, endCol = 0;
  if (forward) {
    // Out of the area the caret is in, then to the start of the next one.
    bool inside = Marked(v, v->nRow, v->nCol);
    while (StepRight(v)) {
      bool m = Marked(v, v->nRow, v->nCol);
      // Only a change from unmarked to marked counts, so the area the caret starts in is not found
      // again.
      if (m && !inside) {
        found = true;
        break;
      }
      inside = m;
    }
    if (found) {
      startRow = v->nRow;
      startCol = v->nCol;
      // Stops on the first unmarked position or at the text end, either of which is the area's
      // exclusive end.
      while (StepRight(v) && Marked(v, v->nRow, v->nCol)) {
      }
      endRow = v->nRow;
      endCol = v->nCol;
    }
  } else {
    bool inside = Marked(v, v->nRow, v->nCol);
    while (StepLeft(v)) {
      bool m = Marked(v, v->nRow, v->nCol);
      if (m && !inside) {
        found = true;
        break;
      }
      inside = m;
    }
    if (found) {
      // The caret is on the area's last character: its end is after it, its start further back.
      uint32_t r = v->nRow;
      int32_t c = v->nCol;
      StepRight(v);
      endRow = v->nRow;
      endCol = v->nCol;
      SetPos(v, r, c);
      for (;;) {
        // Recorded before each step, so when the step fails or lands on unmarked text the last
        // marked position remains as the start.
        startRow = v->nRow;
        startCol = v->nCol;
        if (!StepLeft(v) || !Marked(v, v->nRow, v->nCol)) break;
      }
    }
  }
  v->fKeepWant = keepWant;
  RestoreCaretState(v);
  if (!found) {
    Beep(v);
    return;
  }
  // The order matters: the old selection goes first, the caret is set on the area's start, the
  // selection is opened there, and the last move extends it to the end.
  if (v->host->cancelSelection) v->host->cancelSelection(v->host, 1);
  MoveCaretTo(v, startRow, startCol, PLACE_SCROLL_QUIET);
  if (v->host->activateSelection) v->host->activateSelection(v->host, 0);
  MoveCaretTo(v, endRow, endCol, PLACE_SCROLL);
}

void EnterCaretlessBrowse(TextView* v) {
  ClearPairHighlight(v->view);
  RepaintCaretRows(v->view, -1, 1);
  if (v->host->enterCaretless) v->host->enterCaretless(v->host);
  CaretOnKillFocus(v);
}
