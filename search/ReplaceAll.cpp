/*
 * Replaces the matches of a search one by one over a document or a range, and carries out the
 * commands of the replace prompt. ReplaceAll prepares the search and the caret, then hands on to
 * the prompt search or to ReplaceAllLoop, which finds, replaces or lists, and counts. Between
 * matches the loop calls PumpReplaceAll, which keeps the windows alive and answers whether the run
 * must stop. Both work through SEARCH_STATE: the progress box merely sets stop and speedUp there,
 * and the pump and the loop act on them. Messages the pump holds back are posted again once the
 * loop has cleaned up.
 */
#include "search/ReplaceAll.h"

#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "search/SearchCommands.h"
#include "search/SearchCompile.h"
#include "search/SearchLinks.h"
#include "search/SearchLoops.h"
#include "search/SearchMarks.h"
#include "search/SearchReplace.h"
#include "search/SearchStrings.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "platform/Messages.h"

namespace {

bool Forward(const SEARCH_STATE* st) { return st->replaceDirection != 0; }

int SearchOn(SEARCH_STATE* st) { return Forward(st) ? SearchDown(st) : SearchUp(st); }

// Compares rows alone, and both ends belong to the range: with rows 3 to 7, a caret in row 7 is
// still inside and one in row 8 is not. Without an active range nothing is outside.
bool OutsideRange(const SEARCH_STATE* st) {
  return st->range.active && (st->caret.row > st->range.lastRow || st->caret.row < st->range.firstRow);
}

// With neither a grep window nor a box, as in a macro with the screen off, the count is shown
// nowhere.
void ShowCount(SEARCH_STATE* st, HWND grep, int count) {
  if (grep) {
    SendMessageW(grep, WMX_GREP_PROGRESS_COUNT, (WPARAM)count, 0);
  } else if (st->progressWindow) {
    char text[16];
    snprintf(text, sizeof text, "%d", count);
    SetDlgItemTextA(st->progressWindow, IDC_ALL_REPLACE_COUNT, text);
  }
}

void BeginFast(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  st->fastMode = 1;
  // Records whether this call really switched the drawing. EndFast undoes it on that evidence, so
  // a run that left the drawing alone does not switch it off at the end.
  st->fastBeganOffscreen = 0;
  if (!SearchWindowHas(h, SEARCH_WINDOW_MACRO_SCREEN_OFF) && h->offscreenDraw) {
    h->offscreenDraw(h, 1);
    st->fastBeganOffscreen = 1;
  }
}

void EndFast(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (st->fastBeganOffscreen && h->offscreenDraw) h->offscreenDraw(h, 0);
  st->fastBeganOffscreen = 0;
  st->fastMode = 0;
}

// Counts the matches of the range without changing anything; the caret returns.
int CountInRange(SEARCH_STATE* st) {
  if (st->progressWindow) SetDlgItemTextA(st->progressWindow, IDC_ALL_REPLACE_COUNT, "analyzing...");
  const SearchCaret saved = st->caret;
  // Counting searches with replaceMode off; it is set to 1 again on the way out, before the loop
  // starts replacing.
  st->replaceMode = 0;
  int n = 0;
  for (;;) {
    const SearchCaret before = st->caret;
    if (!SearchOn(st) || st->stop) break;
    if (OutsideRange(st)) break;
    n++;
    if (Forward(st)) {
      // Going forward, the caret must pass the match or the same one would be found again. An
      // empty match has no length to pass, so it takes one step right; where no step is possible
      // the text has ended, and that match is already counted.
      uint32_t length = st->foundLength;
      AdvanceBytePosition(SearchDocument(st->host), &st->caret.row, &st->caret.column, length);
      if (length == 0 && !SearchStepRight(st, &st->caret.row, &st->caret.column)) break;
    }
    // The caret is where it was before this search, so the count would go round forever. The
    // answer 0 makes the main loop leave at its first match, before replacing it.
    if (st->caret.row == before.row && st->caret.column == before.column) {
      n = 0;
      break;
    }
    // A partial count does no harm here: the pump answers nonzero when stop is set, and the main
    // loop does not start with stop set.
    if (PumpReplaceAll(st)) break;
  }
  st->replaceMode = 1;
  st->caret = saved;
  return n;
}

}  // namespace

int ReplaceAllLoop(SEARCH_STATE* st, int countBefore, int interactive, int quiet, HWND grep) {
  SearchHost* h = st->host;
  // Refused before any flag, window or buffer is touched, so this early return has nothing to
  // undo. A run with replaceMode off may go on in a read-only document.
  if (st->replaceMode && h->isReadOnly && h->isReadOnly(h)) {
    SearchBeep(st);
    return -2;
  }
  st->replaceAllRunning = 1;
  st->heldCount = 0;
  st->sharedCount = countBefore;
  const bool macro = MacroRunsAnywhere(st) != 0;
  // Both flags are cleared before the box or the grep window learns of them, or a request from the
  // previous run would end or speed up this one. A pumpTick of 0 makes the first pump look into
  // the queue at once.
  st->stop = 0;
  st->speedUp = 0;
  st->pumpTick = 0;
  // The frame is disabled for the run because the pump dispatches messages in the middle of it. A
  // grep in a hidden window needs no such lock, and the same flag decides at the end whether to
  // enable it again.
  const bool disabled = !(grep && SearchWindowHas(h, SEARCH_WINDOW_HIDDEN));
  if (disabled && h->enableFrame) h->enableFrame(h, 0);
  st->progressWindow = nullptr;
  if (grep) {
    st->progressWindow = grep;
    // The grep window gets the addresses of the two flags in place of a box. They are withdrawn
    // after the run with the same messages and a zero.
    SendMessageW(grep, WMX_GREP_PROGRESS_REGISTER, 0, (LPARAM)&st->stop);
    SendMessageW(grep, WMX_GREP_PROGRESS_REGISTER, 1, (LPARAM)&st->speedUp);
  } else if (SearchWindowHas(h, SEARCH_WINDOW_MACRO) && SearchWindowHas(h, SEARCH_WINDOW_MACRO_SCREEN_OFF)) {
    if (h->enableFrame) h->enableFrame(h, 1);
  } else if (!SearchWindowHas(h, SEARCH_WINDOW_HIDDEN)) {
    st->progressWindow = CreateDialogParamW(ProgramModule, MAKEINTRESOURCEW(IDD_ALL_REPLACE), SearchFrame(h),
                                            ReplaceAllProgressProc, (LPARAM)st);
    if (st->progressWindow) {
      ShowWindow(st->progressWindow, SW_SHOW);
      UpdateWindow(st->progressWindow);
    }
  }
  if (st->fastMode) BeginFast(st);
  BeginSearchBuffers(st);
  SearchGetCaret(st);
  // Replacing changes the text, so the range's matches are counted beforehand and the number
  // limits the loop; -1 means no limit. With countBefore 10 and 3 matches counted, the loop leaves
  // on finding another match at count 13, since 13 - 10 >= 3.
  int counted = st->range.active ? CountInRange(st) : -1;
  if (!Forward(st)) SearchStepRight(st, &st->caret.row, &st->caret.column);

  int count = countBefore;
  int reached = 0;
  GrepLineWriter* writer = st->grepWriter;
  CText* const text = SearchDocument(h);
  uint32_t unmatchedRow = 0;   // where the lines not yet written begin (unmatched output)
  int unmatchedLine = 1;
  bool rowsRemain = true;
  if (writer) writer->lastLine = 0;
  while (!st->stop) {
    if (!SearchOn(st) || st->stop) break;
    // Set before the range and count checks: a match was seen even if none gets replaced, and the
    // closing report then gives a count, possibly 0, instead of the not-found text.
    reached = 1;
    if (OutsideRange(st)) break;
    if (counted >= 0 && count - countBefore >= counted) break;
    if (writer && writer->unmatchLines) {
      // Rows from unmatchedRow up to the start of the matching logical line had no match and go
      // out as one block. If that line covers rows 4 and 5 and unmatchedRow is 0, rows 0 to 3 are
      // written and unmatchedRow becomes 6.
      uint32_t row = st->caret.row;
      LineStartRow(text, &row);
      if (row > unmatchedRow) writer->unmatched(writer, unmatchedRow, row, unmatchedLine);
      NextLineStartRow(text, &row);
      // The match lies in the last logical line, so no lines are left for the closing write. The
      // match is counted here because the break skips the counting at the foot of the loop.
      if (row > text->store->lastRow || row <= st->caret.row) {
        rowsRemain = false;
        count++;
        st->result++;
        break;
      }
      unmatchedRow = row;
      unmatchedLine = (int)RowToLineNumber(text, row);
      // Searching goes on from the next logical line, so further matches in this one are neither
      // counted nor looked at.
      st->caret.row = row;
      st->caret.column = 0;
    } else if (writer) {
      const int line = (int)RowToLineNumber(text, st->caret.row);
      // lastLine starts at 0 and lines are numbered from 1, so the first match gets through even
      // with onePerLine.
      if (!writer->onePerLine || line != writer->lastLine) writer->matched(writer, line);
      writer->lastLine = line;
      if (writer->listOnly) {
        // Nothing is replaced, so the caret has to be taken past the match by hand. An empty match
        // moves one step; if that fails at the end of the text, the match is counted before
        // leaving.
        uint32_t length = st->foundLength;
        if (length) AdvanceBytePosition(text, &st->caret.row, &st->caret.column, length);
        else if (!SearchStepRight(st, &st->caret.row, &st->caret.column)) {
          count++;
          st->result++;
          break;
        }
      } else if (!ReplaceFound(st, Forward(st))) {
        break;
      }
    } else if (!ReplaceFound(st, Forward(st))) {
      break;
    }
    count++;
    st->result++;
    st->sharedCount = count;
    // In fast mode the count is shown at every 256th match, when its low eight bits are zero.
    if (!st->fastMode || (count & 0xFF) == 0) ShowCount(st, grep, count);
    if (PumpReplaceAll(st)) break;
  }

  // Writes the lines after the last match, or the whole document when there was none, since
  // unmatchedRow is then still 0. The limit is exclusive, hence lastRow + 1. A stopped run leaves
  // them out, as they were never searched.
  if (writer && writer->unmatchLines && !st->stop && rowsRemain && unmatchedRow <= text->store->lastRow)
    writer->unmatched(writer, unmatchedRow, text->store->lastRow + 1, unmatchedLine);
  EndSearchBuffers(st);
  if (st->stop) st->result = -1;
  st->replaceAllRunning = 0;
  if (h->settings.relayoutAfterReplaceAll && h->relayout) h->relayout(h, 0);
  // The frame is enabled before the box is destroyed: a window that is still disabled cannot take
  // the activation back.
  if (disabled && h->enableFrame) h->enableFrame(h, 1);
  if (grep) {
    SendMessageW(grep, WMX_GREP_PROGRESS_REGISTER, 0, 0);
    SendMessageW(grep, WMX_GREP_PROGRESS_REGISTER, 1, 0);
  } else {
    if (h->foreground) h->foreground(h);
    if (st->progressWindow) DestroyWindow(st->progressWindow);
  }
  st->progressWindow = nullptr;
  // Read at the end of the run, not its start, because "Speed up" may have switched fast mode on
  // meanwhile. A fast run inside a range is recorded as 1 | 2 = 3.
  const bool wasFast = st->fastMode != 0;
  SearchRecord(st, SEARCH_RECORD_REPLACE_ALL, (wasFast ? 1u : 0u) | (st->range.active ? 2u : 0u));
  if (wasFast) EndFast(st);
  if (!grep) {
    if (h->relayout) h->relayout(h, 1);
    if (st->highlightOn && interactive) {
      UpdateFoundHighlight(st, 2);
    } else {
      InvalidateFoundMarks(SearchDocument(h));
      InvalidateColorCache(SearchDocument(h));
      if (!SearchWindowHas(h, SEARCH_WINDOW_MACRO_SCREEN_OFF) && h->redrawAll) h->redrawAll(h);
    }
  }
  // Kept in a local so that the return value does not depend on what the calls below do to the
  // state.
  const bool stopped = st->stop != 0;
  // The hand-over to the next window is tried first, even in a quiet or macro run. Once it
  // succeeds, this window gives no report.
  if (!(st->linkNext && ContinueReplaceAllInNextWindow(st, !st->range.active, count)) && !quiet && !macro) {
    char text[1400];
    if (count > 0 || reached) {
      snprintf(text, sizeof text, "%d%s", count, LoadSearchString(IDS_SEARCH_ITEMS_REPLACED));
      SearchMessageBox(st, text, LoadSearchString(IDS_SEARCH_PROGRAM_CAPTION), MB_OK | MB_ICONINFORMATION);
    } else {
      NotFoundText(st, text, sizeof text);
      SearchMessageBox(st, text, LoadSearchString(IDS_SEARCH_FIND_CAPTION), MB_OK | MB_ICONERROR);
    }
  }
  // Comes after the report, because the message box runs its own message loop and would deliver a
  // held command or close request while it is still open.
  ReleaseHeldMessages(st);
  return stopped ? -1 : count;
}

namespace {

int ReplaceAll(SEARCH_STATE* st, int fast, int countBefore, int interactive, bool mayPrompt) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_NO_TEXT)) return 0;
  // A run that was not handed over starts a new chain of linked windows and records this frame as
  // its beginning. A handed-over run must leave both values alone, or the chain would lose its
  // starting point.
  if (!st->linked) {
    if (uint64_t* start = h->shared.linkStartWindow) *start = (uint64_t)(uintptr_t)SearchFrame(h);
    if (uint64_t* next = h->shared.linkNextWindow) *next = 0;
  }
  st->result = 0;
  st->fastMode = (uint8_t)(fast ? 1 : 0);
  st->replaceDirection = 1;
  SearchCancelSelection(st, 1);
  LoadSearchOptions(st);
  FoldSearchString(st);
  int compiled = CompileSearch(st, st->regex, st->fuzzy, SearchCodePage(h) ? SearchCodePage(h) : 932, 0);
  if (compiled == 0) {
    ReportSearchError(st);
    return 0;
  }
  if (compiled == 2) {
    SearchMessageBox(st, LoadSearchString(IDS_SEARCH_INVALID_REGEX), LoadSearchString(IDS_SEARCH_FIND_CAPTION),
                     MB_OK | MB_ICONSTOP);
    return 0;
  }
  SearchGetCaret(st);
  // Without a range the run starts at the top, or at the first editable row under range editing.
  // With a range, a caret already inside stays where it is; one outside goes to the start of the
  // logical line holding the first row.
  if (!st->range.active) {
    st->caret.row = h->rangeEditOn ? h->rangeEditFirst : 0;
    st->caret.column = 0;
    SearchPutCaret(st, 0, 0, 0, 1);
  } else if (st->caret.row < st->range.firstRow || st->caret.row > st->range.lastRow) {
    st->caret.row = st->range.firstRow;
    LineStartRow(SearchDocument(h), &st->caret.row);
    st->caret.column = 0;
    SearchPutCaret(st, 0, 0, 0, 1);
  }
  if (st->prompt && mayPrompt) return SearchDownRecordedFull(st, interactive);
  BeginReplaceGroup(st);
  int r = ReplaceAllLoop(st, countBefore, interactive, 0, nullptr);
  EndReplaceGroup(st);
  return r;
}

}  // namespace

int ReplaceAllCommand(SEARCH_STATE* st, int fast, int countBefore, int interactive) {
  return ReplaceAll(st, fast, countBefore, interactive, true);
}

int ContinueHandedOverReplaceAll(SEARCH_STATE* st, int countBefore) {
  if (SearchWindowHas(st->host, SEARCH_WINDOW_NO_TEXT)) return 0;
  // linked holds just for this call, so that ReplaceAll keeps the recorded start of the chain.
  st->linked = 1;
  const int r = ReplaceAll(st, st->host->settings.fastReplaceAll, countBefore, 1, false);
  st->linked = 0;
  return r;
}

int RunReplacePrompt(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  st->promptCount = 0;
  st->replacedBeforeAll = 0;
  st->promptDirection = st->replaceDirection;
  int r = h->runReplacePrompt ? h->runReplacePrompt(h, st) : SEARCHDLG_CANCEL;
  st->promptWindow = nullptr;
  st->promptRow = 0;
  return r;
}

// --- the prompt -------------------------------------------------------------------------------

void LabelReplacePrompt(HWND prompt, int layout, int direction) {
  if (!prompt) return;
  if (layout == 1) {
    SetDlgItemTextW(prompt, SEARCHDLG_REPLACE_NEXT, direction ? L"Replace+Next(&C)" : L"Replace+Previous(&C)");
    SetDlgItemTextW(prompt, SEARCHDLG_REPLACE_ALL, direction ? L"Replace &all forward" : L"Replace &all backward");
  } else if (layout == 2) {
    SetWindowTextW(prompt, direction ? L"Replace ? (Direction : forward)" : L"Replace ? (Direction : backward)");
    // Layout 2 shows just one of the two step buttons, the one for the current direction.
    if (HWND no = GetDlgItem(prompt, SEARCHDLG_PREVIOUS)) ShowWindow(no, direction ? SW_HIDE : SW_SHOW);
    if (HWND next = GetDlgItem(prompt, SEARCHDLG_NEXT)) ShowWindow(next, direction ? SW_SHOW : SW_HIDE);
  }
}

namespace {

// The prompt's own search: the next (or previous) match selected. 1 found.
int PromptFind(SEARCH_STATE* st, int forward) {
  SearchHost* h = st->host;
  LoadSearchOptions(st);
  FoldSearchString(st);
  SearchGetCaret(st);
  // Any compile failure counts as nothing found, with no message from here.
  if (CompileSearch(st, st->regex, st->fuzzy, SearchCodePage(h) ? SearchCodePage(h) : 932, 0) != 1) return 0;
  BeginSearchBuffers(st);
  int found = forward ? SearchDown(st) : SearchUp(st);
  EndSearchBuffers(st);
  if (found) {
    int placement, kind;
    FoundPlacement(st, &placement, &kind);
    SearchPutCaret(st, placement, kind ? kind : 1, st->foundLength, 1);
  }
  return found;
}

bool MatchSelected(SEARCH_STATE* st) {
  SearchSelection sel;
  // An empty match leaves nothing selected, so a found length of 0 passes as a selected match.
  return SearchGetSelection(st, &sel) || st->foundLength == 0;
}

}  // namespace

int ReplacePromptCommand(SEARCH_STATE* st, HWND prompt, int command) {
  SearchHost* h = st->host;
  const int layout = h->settings.promptLayout;
  const int before = st->promptDirection;
  if (prompt) st->promptWindow = prompt;
  switch (command) {
    case SEARCHDLG_NEXT:
    case SEARCHDLG_PREVIOUS: {
      const int forward = command == SEARCHDLG_NEXT;
      SearchGetCaret(st);
      SearchSelection sel;
      // The found match is still selected. One step to the right keeps a forward search from
      // stopping at it again.
      if (forward && SearchGetSelection(st, &sel)) {
        SearchStepRight(st, &st->caret.row, &st->caret.column);
        SearchPutCaret(st, 0, 0, 0, 0);
      }
      st->promptDirection = forward;
      if (!PromptFind(st, forward)) {
        // In layout 2 a failed step ends the prompt with the command's own code. The other layouts
        // stay open, with the caret moved to the last row or to row 0.
        if (layout == 2) return command;
        CText* t = SearchDocument(h);
        st->caret.row = forward ? t->store->lastRow : 0;
        st->caret.column = 0;
        SearchCancelSelection(st, 1);
        SearchPutCaret(st, 0, 0, 0, 1);
      }
      if (st->promptDirection != before) LabelReplacePrompt(prompt, layout, st->promptDirection);
      return 0;
    }
    case SEARCHDLG_REPLACE:
      SearchGetCaret(st);
      if (MatchSelected(st) && ReplaceFound(st, st->promptDirection)) st->promptCount++;
      return SEARCHDLG_REPLACE;
    case SEARCHDLG_REPLACE_NEXT: {
      SearchGetCaret(st);
      if (!MatchSelected(st) || !ReplaceFound(st, st->promptDirection)) return SEARCHDLG_REPLACE_NEXT;
      st->promptCount++;
      if (!PromptFind(st, st->promptDirection)) return SEARCHDLG_REPLACE_NEXT;
      return 0;
    }
    case SEARCHDLG_REPLACE_ALL: {
      SearchGetCaret(st);
      SearchSelection sel;
      if (!SearchGetSelection(st, &sel) && !PromptFind(st, st->promptDirection)) return SEARCHDLG_CANCEL;
      // The selected match is replaced here, ahead of the full run. On success the group stays
      // open after this function returns and replacedBeforeAll records that; on failure it is
      // closed at once.
      if (!st->range.active && st->promptDirection) {
        BeginReplaceGroup(st);
        if (ReplaceFound(st, 1)) {
          st->replacedBeforeAll = 1;
        } else {
          EndReplaceGroup(st);
        }
      } else if (st->range.active && st->foundLength == 0) {
        SearchStepRight(st, &st->caret.row, &st->caret.column);
        SearchPutCaret(st, 0, 0, 0, 0);
      }
      SetSharedReplaceMode(st, 1, 0);
      return SEARCHDLG_REPLACE_ALL;
    }
    case SEARCHDLG_CANCEL:
      return SEARCHDLG_CANCEL;
    default:
      return 0;
  }
}

// --- the progress box --------------------------------------------------------------------------

INT_PTR CALLBACK ReplaceAllProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the state, as a dialog gets some messages earlier. The
  // WM_COMMAND branch tests for it.
  SEARCH_STATE* st = reinterpret_cast<SEARCH_STATE*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      st = reinterpret_cast<SEARCH_STATE*>(lParam);
      if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
        WCHAR text[200];
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        InternalToWideN(text, LoadSearchString(IDS_SEARCH_NEXT_EDITOR), 200);
        AppendMenuW(menu, MF_STRING, SEARCHDLG_NEXT_WINDOW, text);
        InternalToWideN(text, LoadSearchString(IDS_SEARCH_PREVIOUS_EDITOR), 200);
        AppendMenuW(menu, MF_STRING, SEARCHDLG_PREVIOUS_WINDOW, text);
      }
      if (st && st->speedUp) EnableWindow(GetDlgItem(dialog, IDC_ALL_REPLACE_SPEED), FALSE);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // The entries added to the system menu have ids below 0x8000, while the system's own SC_
      // commands start at 0xF000. The former are passed on as ordinary commands, the latter are
      // left to the dialog manager.
      if (wParam < 0x8000) {
        SendMessageW(dialog, WM_COMMAND, wParam, 0);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      if (!st) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          // Just the flag is set; the loop sees it after the current match and destroys the box
          // itself.
          st->stop = 1;
          EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
          return TRUE;
        case IDC_ALL_REPLACE_SPEED:
          st->speedUp = 1;
          EnableWindow(GetDlgItem(dialog, IDC_ALL_REPLACE_SPEED), FALSE);
          return TRUE;
        case SEARCHDLG_NEXT_WINDOW:
        case SEARCHDLG_PREVIOUS_WINDOW:
          if (st->host->sendCommand)
            st->host->sendCommand(st->host, nullptr,
                                  LOWORD(wParam) == SEARCHDLG_NEXT_WINDOW ? CMD_NEXT_EDITOR
                                                                          : CMD_PREVIOUS_EDITOR, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void SpeedUpReplaceAll(SEARCH_STATE* st) {
  // Without the test a second BeginFast would switch off-screen drawing on twice against a single
  // EndFast.
  if (!st->fastMode) BeginFast(st);
}

namespace {

// Keys, mouse buttons and moves: the run drops them unless they are meant for its box.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Messages that would make the editor act on its document (save it, close it, run a
// command): they wait for the end of the run.
bool IsHeldMessage(UINT message) {
  return message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_CLOSE || message == WM_QUIT;
}

void HoldMessage(SEARCH_STATE* st, const MSG& msg) {
  if (st->heldCount < static_cast<int32_t>(sizeof st->heldMessages / sizeof st->heldMessages[0])) {
    st->heldMessages[st->heldCount++] = msg;
    return;
  }
  // More than the run can keep: the rest is refused, and the user hears it.
  SearchBeep(st);
}

}  // namespace

void ReleaseHeldMessages(SEARCH_STATE* st) {
  const int32_t n = st->heldCount;
  st->heldCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    const MSG& msg = st->heldMessages[i];
    // WM_QUIT belongs to no window and is raised again with its exit code. Messages for windows
    // that vanished during the run are dropped.
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    else if (!msg.hwnd || IsWindow(msg.hwnd)) PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  }
}

int PumpReplaceAll(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  // Looking into the queue costs more than a replacement: it is done every 20 ms of a run.
  const DWORD now = SearchTick(st);
  // The subtraction is unsigned and so survives the wrap of the tick counter: from 0xFFFFFFF6 to 5
  // it gives 15, which is still under 20. Even on this short path a stop already set is reported.
  if (st->pumpTick && now - st->pumpTick < 20) return st->stop != 0;
  // 0 means that the queue was not looked at yet, so a tick of exactly 0 is stored as 1.
  st->pumpTick = now ? now : 1;
  MSG msg;
  HWND box = st->progressWindow;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WMX_CLOSE_DEFERRED) {
      st->stop = 1;
      continue;
    }
    if (msg.message == WM_KEYDOWN) {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      if (box && control && msg.wParam == VK_TAB) {
        SendMessageW(box, WM_COMMAND, GetKeyState(VK_SHIFT) < 0 ? SEARCHDLG_PREVIOUS_WINDOW : SEARCHDLG_NEXT_WINDOW, 0);
        continue;
      }
      // Escape is handled here when there is no box; with one, IsDialogMessageW turns it into the
      // box's cancel command.
      if (!box && msg.wParam == VK_ESCAPE && !(SearchWindowHas(h, SEARCH_WINDOW_MACRO) && SearchWindowHas(h, SEARCH_WINDOW_REDRAW_FROZEN))) {
        st->stop = 1;
        continue;
      }
    }
    // Messages for the box are sorted out first. Otherwise its own commands would be held and its
    // keys and clicks dropped, and the user could not stop the run.
    const bool forBox = box && msg.hwnd && (msg.hwnd == box || IsChild(box, msg.hwnd));
    if (forBox && IsDialogMessageW(box, &msg)) continue;
    if (!forBox && IsHeldMessage(msg.message)) {
      HoldMessage(st, msg);
      continue;
    }
    if (!forBox && IsUserInput(msg.message)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (h->pumpMessages && h->pumpMessages(h)) st->stop = 1;
  if (st->speedUp && !st->fastMode) SpeedUpReplaceAll(st);
  return st->stop != 0;
}
