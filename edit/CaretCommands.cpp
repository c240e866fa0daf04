/*
 * Maps a command number to the caret routine that carries it out. RunCaretCommand checks the view,
 * raises the count to at least 1 and picks one case; COMMAND_NOT_MINE comes only from the default
 * branch. CaretOnSetFocus shares nothing with it but the view.
 */
#include "edit/CaretCommands.h"

#include "config/CommandNumbers.h"
#include "edit/CaretFound.h"
#include "edit/CaretInt.h"
#include "edit/CaretLayer.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"

namespace {

// Half the rows, rounded down: 25 give 12. One row would give 0, which the full-page commands pass
// in the same place, so the result is held at 1 or more.
int HalfPageRows(const TextView* v) {
  const int rows = caret::RowsPerColumn(v) / 2;
  return rows > 0 ? rows : 1;
}

}  // namespace

int RunCaretCommand(TextView* v, int command, int count) {
  if (!v || !v->text || !v->view || !v->host) return 0;
  const int n = count < 1 ? 1 : count;
  switch (command) {
    case CMD_CURSOR_UP: CaretUp(v, n); break;
    case CMD_CURSOR_DOWN: CaretDown(v, n); break;
    // The vertical moves hand the whole count to one call; these repeat a single step, each
    // starting where the last one left the caret.
    case CMD_CURSOR_RIGHT:
      for (int i = 0; i < n; ++i) CaretRightCommand(v);
      break;
    case CMD_CURSOR_LEFT:
      for (int i = 0; i < n; ++i) CaretLeftCommand(v);
      break;
    case CMD_WORD_RIGHT:
      for (int i = 0; i < n; ++i) CaretWordRight(v);
      break;
    case CMD_WORD_LEFT:
      for (int i = 0; i < n; ++i) CaretWordLeft(v);
      break;
    case CMD_MOVE_TO_WORD_TOP: CaretToWordStart(v); break;
    case CMD_MOVE_TO_WORD_BOTTOM: CaretToWordEnd(v); break;
    case CMD_TO_TOP_OF_LINE: CaretToRowStart(v); break;
    case CMD_TO_BOTTOM_OF_LINE: CaretToRowEnd(v, 0); break;
    case CMD_GO_LOGICAL_LINE_TOP: GoLineStart(v); break;
    case CMD_GO_LOGICAL_LINE_END: GoLineEnd(v); break;
    case CMD_TOP_OF_FILE: GoFileTop(v); break;
    case CMD_BOTTOM_OF_FILE: GoFileBottom(v); break;
    case CMD_NEXT_PAGE: CaretPageDown(v, 0, 0); break;
    case CMD_PREVIOUS_PAGE: CaretPageUp(v, 0, 0); break;
    // Half a window's rows whatever "Half" says (it decides only the full page).
    case CMD_HALF_NEXT_PAGE: CaretPageDown(v, HalfPageRows(v), 0); break;
    case CMD_HALF_PREV_PAGE: CaretPageUp(v, HalfPageRows(v), 0); break;
    // The text rolls while the caret keeps its text row (27, 28) or moves along (type 2).
    case CMD_SCROLL_UP:
    case CMD_SCROLL_UP_2: ScrollLineDown(v, command, n); break;
    case CMD_SCROLL_DOWN:
    case CMD_SCROLL_DOWN_2: ScrollLineUp(v, command, n); break;
    case CMD_JUMP_TO_PARENTHESIS: JumpToMatchingBracket(v); break;
    case CMD_JUMP_TO_TAG: JumpToMatchingTag(v); break;
    case CMD_EDIT_MARK_DOWN: NextChangedLine(v); break;
    case CMD_EDIT_MARK_UP: PrevChangedLine(v); break;
    case CMD_TO_BOTTOM_OF_LINE_2: CaretToRowEnd(v, 1); break;
    case CMD_WORD_RIGHT_2: CaretWordEndRight(v); break;
    case CMD_PREVIOUS_POSITION: ReturnToSavedPosition(v); break;
    case CMD_MOVE_TO_OPEN_BRACE: JumpToBlockStart(v); break;
    case CMD_MOVE_TO_CLOSE_BRACE: JumpToBlockEnd(v); break;
    case CMD_BACK_TAB: TabStopStep(v, 0); break;
    case CMD_FORWARD_TAB: TabStopStep(v, 1); break;
    // The first and the last visible row the scroll margins leave the caret, so the view
    // does not move.
    case CMD_TO_SCREEN_TOP: {
      UpdateEffectiveMargins(v);
      // Row 10 with a top margin of 3 moves up 7, to row 3. A negative margin counts as 0.
      const int up = v->nScreenRow - (v->nMarginTopEff > 0 ? v->nMarginTopEff : 0);
      if (up > 0) CaretUp(v, up);
      break;
    }
    case CMD_TO_SCREEN_BOTTOM: {
      UpdateEffectiveMargins(v);
      // Rows count from 0, hence the final 1: 30 visible rows, a margin of 3 and the caret on row
      // 10 give 16, landing on row 26 with three rows below.
      const int down = caret::VisibleRows(v) - (v->nMarginBottomEff > 0 ? v->nMarginBottomEff : 0) - v->nScreenRow - 1;
      if (down > 0) CaretDown(v, down);
      break;
    }
    default: return COMMAND_NOT_MINE;
  }
  return 1;
}

void CaretOnSetFocus(TextView* v) {
  if (!v) return;
  // Set even without a document and before UpdateCaret: RedrawRulerMark records a mark only while
  // this flag is on.
  v->fFocus = 1;
  // Without a document the caret is made when one is shown.
  if (v->text && v->view && v->host) UpdateCaret(v, 0);
}
