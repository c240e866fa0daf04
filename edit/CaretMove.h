// The caret movement commands: row and character steps with their one-row scrolling, page
// moves, line scrolling, word steps by character classes, line and file start and end,
// jumps to a line, to changed lines, to tab stops and to marked colour areas. The command
// dispatcher calls these with the repeat count where one applies (n >= 1); each ends in a
// placement of CaretPlace.h or places the caret itself. A command that cannot move beeps
// or only refreshes the scroll state; none changes the text.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/CommandNumbers.h"
#include "edit/Caret.h"

// The character classes of word steps (CharClassAt).
enum WordClass {
  WORD_CLASS_NONE = 0,     // at or past the row end
  WORD_CLASS_WORD = 1,     // letters, digits, "_", Cyrillic, Latin escapes; spaces and controls too
  WORD_CLASS_HALF_KANA = 2,
  WORD_CLASS_SYMBOL = 3,
  WORD_CLASS_FULL_ALNUM = 4,
  WORD_CLASS_HIRAGANA = 5,
  WORD_CLASS_KATAKANA = 6,
  WORD_CLASS_KANJI = 7,
  WORD_CLASS_PROLONGED = 8,
  WORD_CLASS_IDEOGRAPHIC_SPACE = 9,
  WORD_CLASS_ESCAPE = 10,
  WORD_CLASS_STOPPER = 11,
};
int CharClassAt(TextView* v, uint32_t row, int32_t col);
int IsWordCharAt(TextView* v, uint32_t row, int32_t col);

// n visible rows up or down; the view scrolls one row at a time past the margins.
void CaretUp(TextView* v, int n);
void CaretDown(TextView* v, int n);
void CaretRightCommand(TextView* v);
void CaretLeftCommand(TextView* v);
void CaretToRowStart(TextView* v);
// afterLast: on a wrapped row too, after its last character (a box selection's edge).
void CaretToRowEnd(TextView* v, int afterLast);
void GoLineStart(TextView* v);
void GoLineEnd(TextView* v);
void GoFileTop(TextView* v);
void GoFileBottom(TextView* v);
// After a text was loaded or reset: column 0 of the top row, scrolled fully left.
void CaretToScreenTop(TextView* v);
// n <= 0: one page by the Half setting. placeMode 1 (the keyboard's page keys with
// DontMoveCur, after DetachView) places with PLACE_SCROLL, 0 with PLACE_SCROLL_QUIET.
void CaretPageDown(TextView* v, int n, int placeMode);
void CaretPageUp(TextView* v, int n, int placeMode);
// The view n rows; the caret keeps its row with CMD_SCROLL_UP / CMD_SCROLL_DOWN, else moves along.
void ScrollLineDown(TextView* v, int command, int n);
void ScrollLineUp(TextView* v, int command, int n);

// Caret-only word steps (no scrolling); 1 when the caret moved or the step is complete.
int StepWordRight(TextView* v);
int StepWordLeft(TextView* v);
int StepWordStartLeft(TextView* v);
int StepWordEndRight(TextView* v);
int StepToWordEnd(TextView* v);
void CaretWordLeft(TextView* v);
void CaretWordRight(TextView* v);
void CaretWordEndRight(TextView* v);
void CaretToWordStart(TextView* v);
void CaretToWordEnd(TextView* v);

// Ways of counting GotoLine's line and column.
enum GotoLineMode { GOTO_ROWS = 0, GOTO_LINES = 1, GOTO_LINES_BYTES = 2 };
// column is 1-based (0: none): characters in modes 0 and 1 (a wide escape counts two),
// bytes in mode 2. A line past the end asks before going to the last row.
void GotoLine(TextView* v, uint32_t line, int mode, uint32_t column);
void NextChangedLine(TextView* v);
void PrevChangedLine(TextView* v);
void TabStopStep(TextView* v, int forward);
// The next (previous) area whose colour attribute carries RUN_LINK becomes the selection.
void JumpMarkedArea(TextView* v, int forward);
// Escape in browse mode with a caret: the caret goes and the arrows scroll from now on.
void EnterCaretlessBrowse(TextView* v);
