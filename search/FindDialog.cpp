// The find dialog: opening, its commands and closing steps, live search, placement over
// the text, and the find-all button with its menu.
#include "search/SearchDialogs.h"

#include <commctrl.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/ButtonGlyphs.h"
#include "search/SearchCommands.h"
#include "search/SearchCompile.h"
#include "search/SearchDialogInt.h"
#include "search/SearchInput.h"
#include "search/SearchLinks.h"
#include "search/SearchLoops.h"
#include "search/SearchMarks.h"
#include "search/SearchStrings.h"
#include "platform/TimerIds.h"

namespace {

constexpr int kWarningLimit = 4000;

// Process-wide: the find-all button's previous procedure, the user moved the dialog,
// the search is being handed to another window.
WNDPROC g_findAllProc;
// Set when the system's move command begins, which dragging the caption also raises, and cleared
// when the move ends. Moves made by MoveDialogTo don't set it, so they are not stored as the
// user's choice.
int g_movedByUser;
int g_handingOver;
// The icon last made by MakeCaptionArrowIcon. The button only refers to it, so it has to live as
// long as it is shown; SetFindAllButtonMode destroys it once the button has been given its next
// image.
HICON g_findAllIcon;

const SEARCH_EX_BLOCK* Ex(const SEARCH_STATE* st) { return st->host->shared.ex; }
SEARCH_EX_BLOCK* ExW(SEARCH_STATE* st) { return st->host->shared.ex; }

int StaysOpen(const SEARCH_STATE* st, HWND dialog) { return st->dialogPurpose == 0 && !IsBoxChecked(dialog, IDC_SD_CLOSE); }
int LiveSearch(const SEARCH_STATE* st) { return st->host->settings.liveSearch && st->dialogPurpose == 0; }

// Refreshes st->caret as a side effect, then compares it with the opening place. That place moves
// on: FindInit, FindClose after a search from the open dialog, and GoToEnd each set it anew.
bool CaretMovedSinceOpening(SEARCH_STATE* st) {
  SearchGetCaret(st);
  return st->caret.row != st->dialog.opening.row || st->caret.column != st->dialog.opening.column;
}

void CaretBackToOpening(SEARCH_STATE* st) {
  st->caret = st->dialog.opening;
  SearchPutCaret(st, 0, 0, 0, 1);
}

void EnableLink(HWND dialog) {
  EnableDlgItem(dialog, IDC_SD_LINK, !IsBoxChecked(dialog, IDC_SD_LIMIT) && !IsBoxChecked(dialog, IDC_SD_LOOP));
}

void CloseButtonText(HWND dialog) {
  SetDlgItemTextW(dialog, IDCANCEL, IsBoxChecked(dialog, IDC_SD_CLOSE) ? L"Cancel" : L"Close");
}

// Posted rather than sent, so that the check runs after the current notification. At
// CBN_SELCHANGE, for one, a combo box has not yet put the chosen entry into its edit field.
void PostWarnings(HWND dialog) { PostMessageW(dialog, WMX_SEARCH_BOX_CHANGED, IDC_SD_SEARCH, 0); }

// The highlight box becomes the shared option and, in the editor, the window's flag.
void TakeHighlightBox(SEARCH_STATE* st, HWND dialog) {
  const int on = IsBoxChecked(dialog, IDC_SD_HILIGHT);
  if (SEARCH_EX_BLOCK* ex = ExW(st)) ex->highlightSearch = (uint8_t)on;
  if (st->dialogPurpose != 0 || g_handingOver) return;
  if (st->highlightOn && !on) {
    st->highlightOn = 0;
    UpdateFoundHighlight(st, 2);
  }
  st->highlightOn = (uint8_t)on;
}

// After 140, 141, 347 and 355.
void CommonOptionStep(SEARCH_STATE* st, HWND dialog) {
  // A changed option may change what matches, so a live match found under the old options is given
  // up and the caret returns to the opening place. The selection is cancelled here only when
  // thirdModeWord is set.
  if (LiveSearch(st) && CaretMovedSinceOpening(st)) {
    SearchSelection sel;
    if (SearchGetSelection(st, &sel) && sel.thirdModeWord) SearchCancelSelection(st, 1);
    CaretBackToOpening(st);
  }
  ShowDlgItem(dialog, IDC_SD_SEARCH_MENU, st->dialogPurpose == 0 || IsBoxChecked(dialog, IDC_SD_REGEX));
  PostWarnings(dialog);
}

void AppendMenuText(HMENU menu, UINT id, const char* internal) {
  WCHAR text[260];
  InternalToWideN(text, internal, 260);
  AppendMenuW(menu, MF_STRING, id, text);
}

void ExtendSystemMenu(SEARCH_STATE* st, HWND dialog) {
  // With FALSE the system hands out a copy of the menu that belongs to this window, so the entries
  // added here show in no other window.
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_STRING, SEARCHDLG_HIGHLIGHT, L"Close with &apply\tAlt+A");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuText(menu, SEARCHDLG_NEXT_WINDOW, LoadSearchString(IDS_SEARCH_NEXT_EDITOR));
  AppendMenuText(menu, SEARCHDLG_PREVIOUS_WINDOW, LoadSearchString(IDS_SEARCH_PREVIOUS_EDITOR));
  AppendMenuText(menu, SDCMD_TOP_OF_FILE, LoadSearchString(IDS_SD_TOP_OF_FILE));
  AppendMenuText(menu, SDCMD_BOTTOM_OF_FILE, LoadSearchString(IDS_SD_BOTTOM_OF_FILE));
  AppendMenuText(menu, SDCMD_TAKE_TEXT, LoadSearchString(IDS_SD_GET_FIND_TEXT));
  AppendMenuW(menu, MF_STRING, SDCMD_RANGE_IN, L"Range-Edit In(&[)");
  AppendMenuW(menu, MF_STRING, SDCMD_RANGE_OUT, L"Range-Edit Out(&])");
  if (!MacroRunsAnywhere(st)) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SDCMD_EXCHANGE, L"C&hange to replace dialog");
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, SDCMD_ENVIRONMENT, L"&Environment...");
}

// --- placement --------------------------------------------------------------------------------------

int Geometry(SEARCH_STATE* st, SearchTextGeometry* g) {
  // Cleared first, so that fields the host does not fill read as 0. Without geometry or with a
  // line height that is not positive the answer is 0, and both callers then leave the dialog where
  // it is.
  memset(g, 0, sizeof *g);
  return st->host->textGeometry && st->host->textGeometry(st->host, g) && g->lineHeight > 0;
}

void MoveDialogTo(HWND dialog, int x, int y) {
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Live search shows its matches near the caret: the dialog moves off those rows.
void KeepOffMatchRows(SEARCH_STATE* st, HWND dialog) {
  SearchTextGeometry g;
  if (!Geometry(st, &g)) return;
  int first, last;
  // With foundFix set the band to keep clear runs from 3 rows above the caret to 4 below;
  // otherwise it covers the upper part of the window down to just past the middle.
  if (st->host->settings.foundFix != 0) {
    first = g.caretRow - 3;
    last = g.caretRow + 4;
  } else {
    first = 2 * g.topMargin;
    last = g.visibleRows / 2 + 1;
  }
  // The band gets half a line more at each end. With textTop 100, lines of 20 and rows 7 to 14 it
  // runs from 230 to 410.
  const int top = g.textTop + first * g.lineHeight - g.lineHeight / 2;
  const int bottom = g.textTop + (last + 1) * g.lineHeight + g.lineHeight / 2;
  RECT r;
  GetWindowRect(dialog, &r);
  if (!(top < r.bottom && bottom > r.top)) return;
  const int height = r.bottom - r.top;
  int y = bottom;
  // The place below the band comes first. If the dialog would pass the bottom of the screen there,
  // it goes above the band, and y stops at 0 when that is too high.
  if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = top - g.lineHeight / 2 - height;
  if (y < 0) y = 0;
  MoveDialogTo(dialog, r.left, y);
}

// With the dialog kept open it stands where the user last left it.
void PlaceAtStoredOffset(SEARCH_STATE* st, HWND dialog) {
  const SEARCH_EX_BLOCK* ex = Ex(st);
  if (!ex) return;
  RECT monitor, work, r;
  // The offset counts from the work area of the frame's monitor, so the dialog follows the editor
  // to another monitor. Without a frame the dialog's own monitor is used.
  GetWindowMonitorRects(SearchFrame(st->host) ? SearchFrame(st->host) : dialog, &monitor, &work);
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  int x = work.left + ex->dialogX, y = work.top + ex->dialogY;
  // Right and bottom are corrected first, left and top last, so a dialog larger than the work area
  // keeps its upper left corner in view. In a work area from 0 to 800 a width of 900 gives x =
  // -100, then 0.
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  MoveDialogTo(dialog, x, y);
}

// After a search from the open dialog: out of the way of the found text.
void MoveOffCaret(SEARCH_STATE* st, HWND dialog) {
  SearchTextGeometry g;
  if (!Geometry(st, &g)) return;
  RECT caret = g.caret, r, overlap;
  InflateRect(&caret, 0, g.lineHeight);
  GetWindowRect(dialog, &r);
  if (!IntersectRect(&overlap, &caret, &r)) return;
  RECT monitor, work;
  GetWindowMonitorRects(dialog, &monitor, &work);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The first choice is right of the caret at the same height. Without room there, a dialog in the
  // upper half of the work area goes below the caret and one in the lower half goes above it.
  if (caret.right + width <= work.right) {
    MoveDialogTo(dialog, caret.right, r.top);
    return;
  }
  const bool upperHalf = (r.top + r.bottom) / 2 < (work.top + work.bottom) / 2;
  MoveDialogTo(dialog, r.left, upperHalf ? caret.bottom : caret.top - height);
}

// --- opening ------------------------------------------------------------------------------------------

void InitLimitBox(SEARCH_STATE* st, HWND dialog) {
  SearchSelection sel;
  const int shown = SearchGetSelection(st, &sel);
  // The box is unavailable without a selection, for a box selection, outside the editor and with
  // live search. FindClose sees that it is disabled and then does not remember its value as the
  // user's choice.
  if (!shown || sel.box || st->dialogPurpose != 0 || LiveSearch(st)) {
    CheckBox(dialog, IDC_SD_LIMIT, 0);
    EnableDlgItem(dialog, IDC_SD_LIMIT, FALSE);
  } else {
    const SearchSettings& s = st->host->settings;
    int on;
    if (st->textSource == 2) {
      on = st->limitToSelection;
    } else if (st->textSource == 1) {
      on = 0;
    } else {
      switch (s.findLimitMode) {
        case 1: on = s.findLimitChecked; break;
        case 2: on = 1; break;
        case 3: on = 0; break;
        // Checked by default, unless the search text came from the selection or the selection
        // follows the caret and is short: rows 5 to 15 differ by 10 and leave it off, rows 5 to 16
        // differ by 11 and check it.
        default: on = !(st->dialog.takenFromSelection || (sel.followsCaret && sel.lastRow - sel.firstRow < 11)); break;
      }
    }
    CheckBox(dialog, IDC_SD_LIMIT, on);
  }
  EnableLink(dialog);
}

// The order of the steps matters: the opening caret is noted before the text is set up,
// takenFromSelection is known before InitLimitBox reads it, and the stored choice of multi-line
// input is carried out after the search text is in the box.
BOOL FindInit(SEARCH_STATE* st, HWND dialog) {
  SearchHost* h = st->host;
  st->replaceDialog = 0;
  st->necKeisen = 0;
  st->dialog.window = dialog;
  // The dialog keeps this pointer in DWLP_USER. Without memory it opens all the same, and the
  // layout steps are skipped wherever place is null.
  SEARCH_DIALOG_PLACE* place =
      static_cast<SEARCH_DIALOG_PLACE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SEARCH_DIALOG_PLACE)));
  if (place) {
    LoadFindDlgGeometry(&place->geometry);
    place->layout.width = place->geometry.width;
    place->layout.height = place->geometry.height;
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)place);
  }
  st->multiLineInput = 0;
  int openMulti = 0;
  if (!h->addinEditMode && st->dialogPurpose == 0) {
    WCHAR shared[SEARCH_SHARED_UNITS];
    SharedSearchTextInto(st, shared, SEARCH_SHARED_UNITS);
    // Multi-line input is wanted when the given text holds a line break or the stored geometry
    // asks for it. It is decided here and carried out near the end, unless it is already on by
    // then.
    openMulti = (st->textSource == 1 && HasLineBreakWide(shared, 0)) ||
                (place && (place->geometry.ext & SEARCHDLG_EXT_MULTILINE));
  }
  SubclassMenuButton(dialog, IDC_SD_SEARCH_MENU);

  const SEARCH_EX_BLOCK* ex = Ex(st);
  if (h->settings.memoryRule || st->textSource == 1 || st->textSource == 2) {
    CheckBox(dialog, IDC_SD_RULE, ex && ex->ruleOn);
    EnableDlgItem(dialog, IDC_SD_RULE_BUTTON, ex && ex->ruleOn);
    EnableDlgItem(dialog, IDC_SD_RULE_TEXT, ex && ex->ruleOn);
  }
  ShowRuleLabel(st, dialog);
  if (st->dialogPurpose != 0) EnableDlgItem(dialog, IDC_SD_RULE, FALSE);

  CheckBox(dialog, IDC_SD_LOOP, SharedLoopOption(st));
  if (st->dialogPurpose != 0) EnableDlgItem(dialog, IDC_SD_LOOP, FALSE);
  EnableLink(dialog);
  CheckBox(dialog, IDC_SD_CLOSE, !(ex && ex->keepOpen));
  CloseButtonText(dialog);
  if (st->dialogPurpose != 0) {
    EnableDlgItem(dialog, IDC_SD_CLOSE, FALSE);
    SetWindowTextW(dialog, L"Search in outline pane");
  }
  SearchDialogMacroRedraw(st);

  if (place) DlgLayoutInit(&place->layout, dialog, 1);
  if (uint8_t* open = h->shared.findDialogOpen) *open = 1;
  // The slot is a byte pointer that need not be aligned, so the handle goes in with memcpy,
  // widened to 8 bytes whatever the pointer size. FindDestroy clears the same 8 bytes.
  if (uint8_t* slot = h->shared.findDialogWindow) {
    const uint64_t value = (uint64_t)(uintptr_t)dialog;
    memcpy(slot, &value, sizeof value);
  }
  // The default button also carries the direction: LiveSearchStep asks for it and searches up when
  // it is the previous button.
  if (st->up) SendMessageW(dialog, DM_SETDEFID, SEARCHDLG_PREVIOUS, 0);
  if (st->dialogPurpose == 0) SetBigIcon(dialog);
  st->dialog.liveLength = 0;
  st->dialog.liveAllowed = 1;

  SearchGetCaret(st);
  st->dialog.opening = st->caret;
  if (LiveSearch(st)) KeepOffMatchRows(st, dialog);
  // Comes after KeepOffMatchRows and so has the last word: a stored place wins over keeping the
  // match rows clear.
  if (st->dialogPurpose == 0 && ex && ex->keepOpen) PlaceAtStoredOffset(st, dialog);

  if (h->messageFilterHook) h->messageFilterHook(h, 1);
  SearchSelection sel;
  const int selected = SearchGetSelection(st, &sel);
  if (st->textSource == 1 || st->textSource == 2) {
    WCHAR shared[SEARCH_SHARED_UNITS];
    SharedSearchTextInto(st, shared, SEARCH_SHARED_UNITS);
    SetDlgItemTextW(dialog, IDC_SD_SEARCH, shared);
    st->dialog.takenFromSelection = 1;
    st->takeRow = st->caret.row;
    st->takeColumn = st->caret.column;
  } else {
    st->pickWords = 0;
    InitDialogSearchText(st, dialog);
    st->dialog.takenFromSelection = (uint8_t)(selected && st->picked);
    st->takeRow = selected ? sel.firstRow : st->dialog.opening.row;
    st->takeColumn = selected ? sel.firstColumn : st->dialog.opening.column;
  }
  st->replaceMode = 0;
  ClearSearchRange(st);
  InitLimitBox(st, dialog);

  CheckBox(dialog, IDC_SD_FUZZY, h->shared.options && h->shared.options->fuzzy);
  CheckBox(dialog, IDC_SD_REGEX, h->shared.options && h->shared.options->regex);
  CheckBox(dialog, IDC_SD_CASE, st->caseSensitive);
  CheckBox(dialog, IDC_SD_WORD, st->wholeWord);
  if (st->dialogPurpose != 0) EnableDlgItem(dialog, IDC_SD_LINK, FALSE);
  else CheckBox(dialog, IDC_SD_LINK, st->linkNext);
  CheckBox(dialog, IDC_SD_HILIGHT, SharedHighlightOption(st, 0));
  if (st->dialogPurpose == 2) EnableDlgItem(dialog, IDC_SD_HILIGHT, FALSE);

  EnableDlgItem(dialog, SEARCHDLG_HIGHLIGHT, TRUE);
  ShowDialogKeys(st, dialog);
  const int normal = st->dialogPurpose == 0;
  EnableDlgItem(dialog, SEARCHDLG_SELECT_ALL, normal);
  EnableDlgItem(dialog, SEARCHDLG_COLOR_MARK, normal);
  EnableDlgItem(dialog, IDC_SD_FIND_ALL_MENU, normal);
  if (!normal) EnableDlgItem(dialog, IDC_SD_FIND_ALL, FALSE);

  st->dialog.findAllMode = (uint8_t)FindAllButtonModeValue();
  HWND findAll = GetDlgItem(dialog, IDC_SD_FIND_ALL);
  if (findAll) {
    // The old procedure is kept so that FindAllButtonProc can pass messages on. If the button
    // already has the new one it is not stored, or the procedure would call itself without end.
    WNDPROC old = (WNDPROC)SetWindowLongPtrW(findAll, GWLP_WNDPROC, (LONG_PTR)FindAllButtonProc);
    if (old != FindAllButtonProc) g_findAllProc = old;
  }
  SetFindAllButtonMode(dialog, st->dialog.findAllMode);
  if (normal) ExtendSystemMenu(st, dialog);

  SearchDialogLibraryClick(st, dialog);
  SearchDialogFuzzyClick(st, dialog);
  // Live search leaves the selection alone in two cases: the search text was not taken from it, or
  // it follows the caret. Otherwise a live step cancels it first.
  st->dialog.liveKeepsSelection = (uint8_t)((!st->dialog.takenFromSelection && selected) || (selected && sel.followsCaret));

  if (openMulti && !st->multiLineInput) {
    CheckBox(dialog, IDC_SD_MULTILINE, 1);
    SwitchMultiLineInput(st, dialog, IDC_SD_SEARCH, 0, 1);
    if (place && place->geometry.width && place->geometry.height)
      SetWindowPos(dialog, nullptr, 0, 0, place->geometry.width, place->geometry.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InitFindCombo(st, dialog);
  if (st->exchange) RestoreDialogSwitchState(dialog);
  PostMessageW(dialog, SearchPrivateMessage(), SEARCH_PRIVATE_RESIZE, 0);
  if (h->refreshImeFocus) h->refreshImeFocus(h);
  return TRUE;
}

// --- closing ---------------------------------------------------------------------------------------

// 1 when the range is as the dialog needs it (kept or made from the selection), 0 when
// the user refused the range. *keep: the existing range was kept.
int TakeRange(SEARCH_STATE* st, HWND dialog, int button, int* keep) {
  *keep = 0;
  if (!IsBoxChecked(dialog, IDC_SD_LIMIT)) {
    ClearSearchRange(st);
    return 1;
  }
  SearchSelection sel;
  const int shown = SearchGetSelection(st, &sel);
  SearchGetCaret(st);
  const bool unchanged = sel.secondModeWord ? (shown && !sel.box) : !shown;
  // In a dialog that stays open, a second press of Next with the caret still inside the range goes
  // on in that range. Without this test the range would be made anew from whatever is selected by
  // then.
  if (StaysOpen(st, dialog) && st->range.active && st->caret.row >= st->range.firstRow &&
      st->caret.row <= st->range.lastRow && unchanged) {
    *keep = 1;
    return 1;
  }
  if (!shown) return 1;   // nothing to make a range of: the search runs without one
  return SetRangeFromSelection(st, button == SEARCHDLG_PREVIOUS, 1);
}

bool IsSearchButton(int button) {
  return button == SEARCHDLG_NEXT || button == SEARCHDLG_PREVIOUS || button == SEARCHDLG_SELECT_ALL ||
         button == SEARCHDLG_COLOR_MARK;
}

// The closing steps of the buttons that end or run a search. With handOver only the
// conditions are stored: 1 when they were.
int FindClose(SEARCH_STATE* st, HWND dialog, int button, int handOver) {
  SearchHost* h = st->host;
  SearchSelection sel;
  const int shown = SearchGetSelection(st, &sel);
  // Noted before the steps below can cancel the selection; the search from the open dialog needs
  // it later for searchCursorNext.
  st->dialog.thirdModeWord = (uint8_t)(shown && sel.thirdModeWord);
  if (IsWindowEnabled(GetDlgItem(dialog, IDC_SD_LIMIT))) {
    const int checked = IsBoxChecked(dialog, IDC_SD_LIMIT);
    h->settings.findLimitChecked = (uint8_t)checked;
    if (h->rememberLimit) h->rememberLimit(h, 0, checked);
  }
  if (st->dialog.takenFromSelection && shown && !sel.followsCaret && !IsBoxChecked(dialog, IDC_SD_LIMIT) &&
      button != SEARCHDLG_NEXT_WINDOW && button != SEARCHDLG_PREVIOUS_WINDOW) {
    SearchRecord(st, SEARCH_RECORD_KEY, 27);
    SearchCancelSelection(st, 1);
  }
  // Live search may have moved the caret to its match. Next and Previous must start where the user
  // was, so the caret goes back first; the highlight, select-all and colour buttons leave it where
  // it is.
  if (LiveSearch(st) && button != SEARCHDLG_HIGHLIGHT && button != SEARCHDLG_SELECT_ALL &&
      button != SEARCHDLG_COLOR_MARK && CaretMovedSinceOpening(st)) {
    SearchCancelSelection(st, 1);
    CaretBackToOpening(st);
  }
  ReadSearchDialog(st, dialog);
  TakeHighlightBox(st, dialog);
  if (SEARCH_EX_BLOCK* ex = ExW(st)) {
    ex->loop = (uint8_t)IsBoxChecked(dialog, IDC_SD_LOOP);
    ex->keepOpen = (uint8_t)!IsBoxChecked(dialog, IDC_SD_CLOSE);
  }
  int keep = 0;
  if (IsSearchButton(button)) {
    // The expression is checked before TakeRange, so a bad one leaves the existing range as it
    // was.
    if (st->regex && st->searchLength && !ValidateRegex(st, st->searchText, 0)) return 0;
    if (!TakeRange(st, dialog, button, &keep)) return 0;
    if (st->searchLength == 0) {
      st->dialogResult = SEARCHDLG_CANCEL;
      return 0;
    }
  }
  if (!CheckLookbehindNewline(st, dialog)) return 0;
  if (handOver) return 1;
  // The dialog stays and the search runs from here. dialogResult holds the button only during the
  // call and then returns to 0, which FindActivate reads as nothing decided yet.
  if ((button == SEARCHDLG_NEXT || button == SEARCHDLG_PREVIOUS) && StaysOpen(st, dialog)) {
    if (h->completion) h->completion(h, 0, nullptr, 0);
    const int cursorNext = h->settings.searchCursorNext;
    if (st->dialog.thirdModeWord) h->settings.searchCursorNext = 1;
    st->dialogResult = button;
    ApplyFindDialogResult(st, button, st->up, keep);
    st->dialogResult = 0;
    h->settings.searchCursorNext = cursorNext;
    SearchGetCaret(st);
    // The place reached becomes the new opening place, so later returns of the caret lead here.
    // takenFromSelection makes the next press cancel the selection this search left, unless it
    // follows the caret or the limit box is checked.
    st->dialog.opening = st->caret;
    st->takeRow = st->caret.row;
    st->takeColumn = st->caret.column;
    st->dialog.takenFromSelection = 1;
    st->dialog.liveKeepsSelection = 0;
    MoveOffCaret(st, dialog);
    return 1;
  }
  st->dialogResult = button;
  return 1;
}

void Cancel(SEARCH_STATE* st, HWND dialog) {
  // A dialog set to stay open leaves the caret at the live match; one set to close takes it back.
  if (!StaysOpen(st, dialog) && LiveSearch(st) && CaretMovedSinceOpening(st)) {
    SearchCancelSelection(st, 1);
    CaretBackToOpening(st);
  }
  st->dialogResult = SEARCHDLG_CANCEL;
  LoadSearchOptions(st);
}

// --- live search ---------------------------------------------------------------------------------

void LiveSearchStep(SEARCH_STATE* st, HWND dialog) {
  SearchHost* h = st->host;
  // The timer works as a single shot: it is stopped on entry, and StartLiveSearch sets it again at
  // the next change.
  KillTimer(dialog, FIND_TIMER_LIVE_SEARCH);
  // The high word tells which input is waiting in the queue now. With some waiting the step is
  // dropped, so fast typing is not held up by a search for each letter.
  if (HIWORD(GetQueueStatus(QS_INPUT))) return;
  if (!st->dialog.liveKeepsSelection) SearchCancelSelection(st, 1);
  CheckBox(dialog, IDC_SD_LIMIT, 0);
  EnableDlgItem(dialog, IDC_SD_LIMIT, FALSE);
  ClearSearchRange(st);
  const bool up = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)) == SEARCHDLG_PREVIOUS;
  if (st->up) CaretBackToOpening(st);
  ReadSearchDialog(st, dialog);
  if (st->dialogPurpose == 0) TakeHighlightBox(st, dialog);
  const int length = (int)st->searchLength;
  if (length > 0) {
    // A search runs only when the text has grown and the last one did not fail. If "abx" is not
    // found, liveAllowed becomes 0 and "abxy" is not tried; going back to "abx" sets it to 1
    // without a search, and the next added letter searches again.
    if (length > st->dialog.liveLength && st->dialog.liveAllowed) {
      SearchGetCaret(st);
      const SearchCaret before = st->caret;
      // The upward search starts from this step to the left; the downward one steps right again
      // first. The caret is kept in before for the case that nothing is found.
      SearchStepLeft(st, &st->caret.row, &st->caret.column);
      StoreSearchOptions(st);
      LoadSearchOptions(st);
      FoldSearchString(st);
      const int compiled = CompileSearch(st, st->regex, st->fuzzy, SearchCodePage(h) ? SearchCodePage(h) : 932, 1);
      if (compiled != 1) {
        if (compiled == 2)
          SearchMessageBox(st, LoadSearchString(IDS_SEARCH_INVALID_REGEX), LoadSearchString(IDS_SEARCH_FIND_CAPTION),
                           MB_OK | MB_ICONSTOP);
        else
          ReportSearchError(st);
        // This exit skips the last line of the function, so liveLength is set here too; otherwise
        // the next step with the same text would report the same error again.
        st->caret = before;
        st->dialog.liveLength = length;
        return;
      }
      BeginSearchBuffers(st);
      int found;
      if (up) {
        found = SearchUp(st);
      } else {
        SearchStepRight(st, &st->caret.row, &st->caret.column);
        found = SearchDown(st);
      }
      EndSearchBuffers(st);
      if (found) {
        int placement, kind;
        FoundPlacement(st, &placement, &kind);
        SearchPutCaret(st, placement, kind, st->foundLength, 1);
      } else {
        // The caret stays where the last step left it, and searching pauses until the text gets
        // shorter.
        st->caret = before;
        SearchPutCaret(st, 0, 0, 0, 1);
        st->dialog.liveAllowed = 0;
      }
      if (st->highlightOn) UpdateFoundHighlight(st, 0);
    } else if (length < st->dialog.liveLength) {
      st->dialog.liveAllowed = 1;
    }
  } else {
    if (CaretMovedSinceOpening(st)) CaretBackToOpening(st);
    st->dialog.liveAllowed = 1;
  }
  st->dialog.liveLength = length;
}

void StartLiveSearch(SEARCH_STATE* st, HWND dialog) {
  // Setting a timer that is already running restarts it, so several quick changes lead to one
  // step.
  if (LiveSearch(st)) SetTimer(dialog, FIND_TIMER_LIVE_SEARCH, 1, nullptr);
}

// --- commands ------------------------------------------------------------------------------------

void SearchBoxNotice(SEARCH_STATE* st, HWND dialog, int code) {
  // In multi-line mode the control sends the EN_ codes of an edit control, otherwise the CBN_
  // codes of a combo box. The mode is tested first because the same number can mean different
  // things in the two sets.
  if (st->multiLineInput) {
    if (code != EN_CHANGE) return;
    if (st->dialog.editChanges > 0) st->dialog.editChanges--;
    StartLiveSearch(st, dialog);
    PostWarnings(dialog);
    return;
  }
  switch (code) {
    case CBN_DROPDOWN: PublishHistoryDrop(st, dialog, IDC_SD_SEARCH, IDC_SD_SEARCH); break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case CBN_CLOSEUP:
      StartLiveSearch(st, dialog);
      PostWarnings(dialog);
      if (code == CBN_CLOSEUP) PostMessageW(dialog, SearchPrivateMessage(), SEARCH_PRIVATE_SEARCH_BREAK, 0);
      break;
  }
}

void HistoryBoxNotice(SEARCH_STATE* st, HWND dialog, int code) {
  switch (code) {
    case CBN_DROPDOWN: PublishHistoryDrop(st, dialog, IDC_SD_SEARCH_HISTORY, IDC_SD_SEARCH); break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case CBN_EDITUPDATE:
    case CBN_CLOSEUP:
      PostWarnings(dialog);
      PostMessageW(dialog, SearchPrivateMessage(), SEARCH_PRIVATE_SEARCH_HISTORY, code == CBN_CLOSEUP);
      break;
  }
}

void TakeText(SEARCH_STATE* st, HWND dialog) {
  PickSearchWord(st, dialog, st->wholeWord, 1, 1);
  // Text with a line break needs multi-line input, so that is switched on first. The text is
  // copied aside with its terminator, as the switch works on the same st, and goes into the
  // control that is looked up afterwards.
  if (!st->multiLineInput && HasLineBreak(st->searchText, 1)) {
    static char text[SEARCH_TEXT_BYTES];
    memcpy(text, st->searchText, st->searchLength + 1);
    CheckBox(dialog, IDC_SD_MULTILINE, 1);
    PressDialogButton(dialog, IDC_SD_MULTILINE);
    SetControlInternalText(GetDlgItem(dialog, IDC_SD_SEARCH), text);
  }
  PostWarnings(dialog);
}

void GoToEnd(SEARCH_STATE* st, int bottom) {
  SearchHost* h = st->host;
  SearchCancelSelection(st, 1);
  if (h->sendCommand) h->sendCommand(h, nullptr, bottom ? CMD_BOTTOM_OF_FILE : CMD_TOP_OF_FILE, 0);
  // The command may have moved the caret. The new place becomes the opening one, so that neither
  // live search nor Cancel takes the caret back to the old one.
  SearchGetCaret(st);
  st->dialog.opening = st->caret;
  st->takeRow = st->caret.row;
  st->takeColumn = st->caret.column;
}

void MultiLineClick(SEARCH_STATE* st, HWND dialog) {
  if (st->host->addinEditMode) return;
  const int on = IsBoxChecked(dialog, IDC_SD_MULTILINE);
  SwitchMultiLineInput(st, dialog, IDC_SD_SEARCH, 0, on);
  InitFindCombo(st, dialog);
  SetFocus(GetDlgItem(dialog, IDC_SD_SEARCH));
  if (on) st->dialog.editChanges = 1;
}

void FindAllButtonClick(SEARCH_STATE* st, HWND dialog) {
  // The three modes act at once, as if their own button had been pressed; in the remaining mode a
  // press opens the menu with its first entry marked.
  switch (st->dialog.findAllMode) {
    case FIND_ALL_APPLY: FindClose(st, dialog, SEARCHDLG_HIGHLIGHT, 0); break;
    case FIND_ALL_COLOR: FindClose(st, dialog, SEARCHDLG_COLOR_MARK, 0); break;
    case FIND_ALL_SELECT: FindClose(st, dialog, SEARCHDLG_SELECT_ALL, 0); break;
    default: {
      RECT r;
      GetWindowRect(GetDlgItem(dialog, IDC_SD_FIND_ALL), &r);
      ShowFindAllMenu(st, dialog, &r, 1);
      break;
    }
  }
}

BOOL FindCommand(SEARCH_STATE* st, HWND dialog, int id, int code) {
  SearchHost* h = st->host;
  switch (id) {
    case SEARCHDLG_NEXT:
    case SEARCHDLG_PREVIOUS:
    case SEARCHDLG_NEXT_WINDOW:
    case SEARCHDLG_PREVIOUS_WINDOW:
    case SEARCHDLG_HIGHLIGHT:
    case SEARCHDLG_SELECT_ALL:
    case SEARCHDLG_COLOR_MARK: FindClose(st, dialog, id, 0); return TRUE;
    case IDCANCEL: Cancel(st, dialog); return TRUE;
    case IDC_SD_SEARCH: SearchBoxNotice(st, dialog, code); return TRUE;
    case IDC_SD_CASE:
    case IDC_SD_WORD:
      ToggleBox(dialog, id);
      CommonOptionStep(st, dialog);
      return TRUE;
    case SDCMD_TAKE_TEXT: TakeText(st, dialog); return TRUE;
    case IDC_SD_LIMIT:
    case IDC_SD_LOOP: EnableLink(dialog); return TRUE;
    case SDCMD_HELP: SearchDialogHelp(st, SEARCH_HELP_FIND); return TRUE;
    case SDCMD_TOP_OF_FILE:
    case SDCMD_BOTTOM_OF_FILE: GoToEnd(st, id == SDCMD_BOTTOM_OF_FILE); return TRUE;
    case IDC_SD_REGEX:
      SearchDialogLibraryClick(st, dialog);
      CommonOptionStep(st, dialog);
      return TRUE;
    case IDC_SD_FUZZY:
      SearchDialogFuzzyClick(st, dialog);
      CommonOptionStep(st, dialog);
      return TRUE;
    case IDC_SD_FUZZY_OPTIONS: ShowFuzzyOptions(st, dialog); return TRUE;
    case IDC_SD_HILIGHT: SetFindAllButtonMode(dialog, st->dialog.findAllMode); return TRUE;
    case SDCMD_ENVIRONMENT: SearchDialogEnvironment(st, dialog); return TRUE;
    case IDC_SD_SEARCH_MENU: ShowInputMenu(dialog, IDC_SD_SEARCH_MENU, IDC_SD_SEARCH, 0); return TRUE;
    case IDC_SD_RULE_BUTTON: SearchDialogRuleButton(st, dialog); return TRUE;
    case IDC_SD_RULE: SearchDialogRuleBoxClick(st, dialog); return TRUE;
    case SDCMD_RANGE_IN:
      if (h->sendCommand) h->sendCommand(h, nullptr, CMD_RANGE_EDIT_IN, 0);
      CheckBox(dialog, IDC_SD_LIMIT, 0);
      EnableDlgItem(dialog, IDC_SD_LIMIT, FALSE);
      return TRUE;
    case IDC_SD_CLOSE: CloseButtonText(dialog); return TRUE;
    case SDCMD_RANGE_OUT:
      if (h->sendCommand) h->sendCommand(h, nullptr, CMD_RANGE_EDIT_OUT, 0);
      return TRUE;
    case IDC_SD_MULTILINE: MultiLineClick(st, dialog); return TRUE;
    case IDC_SD_SEARCH_HISTORY: HistoryBoxNotice(st, dialog, code); return TRUE;
    case IDC_SD_SEARCH_DROP: {
      HWND history = GetDlgItem(dialog, IDC_SD_SEARCH_HISTORY);
      SetFocus(history);
      SendMessageW(history, CB_SHOWDROPDOWN, TRUE, 0);
      if (h->comboHook) h->comboHook(h, SEARCH_HOOK_DROPPED, dialog, history, IDC_SD_SEARCH_HISTORY, IDC_SD_SEARCH);
      return TRUE;
    }
    case SDCMD_EXCHANGE:
      if (MacroRunsAnywhere(st)) return TRUE;
      // Set before Cancel, together with the saved state: a FindInit that finds exchange set
      // restores that state with RestoreDialogSwitchState.
      st->exchange = 2;
      SaveDialogSwitchState(dialog);
      Cancel(st, dialog);
      return TRUE;
    case IDC_SD_FIND_ALL: FindAllButtonClick(st, dialog); return TRUE;
    case IDC_SD_FIND_ALL_MENU: {
      RECT r;
      GetWindowRect(GetDlgItem(dialog, IDC_SD_FIND_ALL), &r);
      ShowFindAllMenu(st, dialog, &r, 1);
      return TRUE;
    }
  }
  return FALSE;
}

// --- layout ----------------------------------------------------------------------------------------

void FindLayout(SEARCH_STATE* st, HWND dialog, SEARCH_DIALOG_PLACE* place) {
  const DLGLAYOUT* l = &place->layout;
  auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
  if (HWND box = item(IDC_SD_SEARCH)) {
    // Only the multi-line box takes up extra height, and not while relayout is set; in the other
    // cases just the width grows.
    if (st->multiLineInput && !st->dialog.relayout) DlgLayoutGrow(l, dialog, box);
    else DlgLayoutGrowWidth(l, dialog, box);
  }
  if (HWND history = item(IDC_SD_SEARCH_HISTORY)) DlgLayoutAnchorBottomGrowWidth(l, dialog, history);
  static const int kRight[] = {IDOK, IDCANCEL, SEARCHDLG_PREVIOUS, SDCMD_HELP, IDC_SD_HILIGHT, IDC_SD_WARNING,
                               SEARCHDLG_HIGHLIGHT, IDC_SD_SEARCH_MENU, IDC_SD_CLOSE, IDC_SD_FIND_ALL};
  for (int id : kRight)
    if (HWND c = item(id)) DlgLayoutAnchorRight(l, dialog, c);
  AnchorOptionControls(l, dialog);
  HWND menu = item(IDC_SD_SEARCH_MENU), drop = item(IDC_SD_SEARCH_DROP);
  // The menu button has just been moved, so the drop button is placed from its new position. With
  // the menu button's left at 300 and its bottom at 40, a drop button 20 wide goes to x 280 and y
  // 45.
  if (menu && drop) {
    RECT m, d;
    GetChildRect(menu, &m);
    GetChildRect(drop, &d);
    SetWindowPos(drop, nullptr, m.left - (d.right - d.left), m.bottom + 5, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  DlgLayoutSaveClient(&place->layout, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

void FindActivate(SEARCH_STATE* st, HWND dialog, WPARAM wParam, LPARAM lParam) {
  SearchHost* h = st->host;
  HWND other = (HWND)lParam;
  ReportDialogActivation(st, dialog, LOWORD(wParam) != WA_INACTIVE, other);
  if (LOWORD(wParam) != WA_INACTIVE) return;
  // The search is handed over when the user changes to another editor window while followActive is
  // set. This editor's own frame and top window don't count, and a popup the dialog has open, such
  // as a message box, prevents it.
  if (other && h->settings.followActive && st->dialogPurpose == 0 && GetLastActivePopup(dialog) == dialog &&
      other != SearchTopWindow(h) && other != SearchFrame(h) && h->isEditorWindow && h->isEditorWindow(h, other)) {
    g_handingOver = 1;
    // FindClose only checks and stores the conditions here, without searching. A result that is
    // already set is not replaced.
    if (FindClose(st, dialog, SEARCHDLG_NEXT, 1) && st->dialogResult == 0) {
      st->otherWindow = other;
      st->dialogResult = SEARCHDLG_OTHER_WINDOW;
    }
    g_handingOver = 0;
  }
}

void FindDestroy(SEARCH_STATE* st, HWND dialog) {
  SearchHost* h = st->host;
  g_movedByUser = 0;
  KillTimer(dialog, FIND_TIMER_LIVE_SEARCH);
  if (uint8_t* open = h->shared.findDialogOpen) *open = 0;
  if (uint8_t* slot = h->shared.findDialogWindow) memset(slot, 0, 8);
  ReleaseDialogPieces(st, dialog);
}

}  // namespace

// --- the procedure -------------------------------------------------------------------------------------

INT_PTR FindDialogProc(SEARCH_STATE* st, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog);
  // Windows uses the low four bits of the command itself, hence the mask. The test stands before
  // the common handler, which may consume the message.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOVE) g_movedByUser = 1;
  INT_PTR result;
  if (SearchDialogCommonMessage(st, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return FindInit(st, dialog);
    case WM_COMMAND: return FindCommand(st, dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_TIMER:
      if (wParam == FIND_TIMER_LIVE_SEARCH) LiveSearchStep(st, dialog);
      return TRUE;
    case WM_ACTIVATE: FindActivate(st, dialog, wParam, lParam); return FALSE;
    case WM_SIZE:
      if (place) {
        DlgLayoutOnSize(&place->layout, dialog);
        FindLayout(st, dialog, place);
      }
      return TRUE;
    case WM_EXITSIZEMOVE:
      // This message ends sizing as well as moving, and the flag tells them apart. The place is
      // stored from the work area's corner, as PlaceAtStoredOffset reads it: a left edge of 2100
      // with a work area starting at 1920 gives 180.
      if (g_movedByUser && st->dialogPurpose == 0) {
        if (SEARCH_EX_BLOCK* ex = ExW(st)) {
          RECT monitor, work, r;
          GetWindowMonitorRects(dialog, &monitor, &work);
          GetWindowRect(dialog, &r);
          ex->dialogX = (int16_t)(r.left - work.left);
          ex->dialogY = (int16_t)(r.top - work.top);
        }
      }
      g_movedByUser = 0;
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* header = (const NMHDR*)lParam;
      // Comes from a real split button or from FindAllButtonProc, which sends the same notice for
      // a plain one.
      if (header->idFrom == IDC_SD_FIND_ALL && header->code == BCN_DROPDOWN) {
        RECT r;
        GetWindowRect(header->hwndFrom, &r);
        ShowFindAllMenu(st, dialog, &r, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WMX_SEARCH_BOX_CHANGED: {
      int lineBreak = 0;
      CheckSearchWarnings(st, dialog, IDC_SD_SEARCH, SEARCH_WARNING_LIMIT, 0, &lineBreak);
      // A search text with a line break disables the highlight box, and BuildFindAllMenu reads
      // that state to grey its highlight entry.
      EnableDlgItem(dialog, IDC_SD_HILIGHT, !lineBreak && st->dialogPurpose != 2);
      return TRUE;
    }
    case WM_DESTROY: FindDestroy(st, dialog); return FALSE;
  }
  return FALSE;
}

// --- the find-all button ----------------------------------------------------------------------------------

void SetFindAllButtonMode(HWND dialog, int mode) {
  if (!SearchSplitButtons()) return;
  HWND button = GetDlgItem(dialog, IDC_SD_FIND_ALL);
  if (!button) return;
  const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
  const LONG_PTR type = style & BS_TYPEMASK;
  // Setting a style replaces the type bits, so the default-button state is noted first and carried
  // over to the new type.
  const bool isDefault = type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON;
  const LONG_PTR base = style & ~(LONG_PTR)(BS_TYPEMASK | BS_ICON | BS_BITMAP);
  HICON old = g_findAllIcon;
  g_findAllIcon = nullptr;
  if (mode >= FIND_ALL_APPLY && mode <= FIND_ALL_SELECT) {
    SendMessageW(button, BM_SETSTYLE, base | (isDefault ? BS_DEFSPLITBUTTON : BS_SPLITBUTTON), TRUE);
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, 0);
    static const WCHAR* const kCaptions[] = {L"", L"&Apply", L"Color marker(&B)", L"Multi select(&G)"};
    SetWindowTextW(button, kCaptions[mode]);
  } else {
    SendMessageW(button, BM_SETSTYLE, base | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
    SetWindowTextW(button, L"Find all(&E) >>");
    g_findAllIcon = MakeCaptionArrowIcon(button, L"Find all(&E)");
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, (LPARAM)g_findAllIcon);
  }
  if (old) DestroyIcon(old);
}

HMENU BuildFindAllMenu(SEARCH_STATE* st, HWND dialog) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Looks for a backslash followed by n, which means a line break in a regular expression. The
  // highlight entry is then greyed, just as it is when the highlight box is disabled.
  bool expressionBreak = false;
  if (IsBoxChecked(dialog, IDC_SD_REGEX)) {
    int units;
    WCHAR* text = ControlTextCopy(GetDlgItem(dialog, IDC_SD_SEARCH), &units);
    if (text) {
      expressionBreak = wcsstr(text, L"\\n") != nullptr;
      TW_FREE(text);
    }
  }
  if (!IsWindowEnabled(GetDlgItem(dialog, IDC_SD_HILIGHT)) || expressionBreak)
    AppendMenuW(menu, MF_STRING | MF_GRAYED, SEARCHDLG_HIGHLIGHT, L"Highlight(&A)\t(Disabled, can not multi line)");
  else if (IsBoxChecked(dialog, IDC_SD_HILIGHT))
    AppendMenuW(menu, MF_STRING, SEARCHDLG_HIGHLIGHT, L"Highlight\tAlt+A");
  else
    AppendMenuW(menu, MF_STRING, SEARCHDLG_HIGHLIGHT, L"Highlight(&A)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, SEARCHDLG_COLOR_MARK, L"Find all - Color marking all found\tAlt+B");
  AppendMenuW(menu, MF_STRING, SEARCHDLG_SELECT_ALL, L"Find all - Select all found\tAlt+G");
  if (SearchSplitButtons()) {
    HMENU modes = CreatePopupMenu();
    static const WCHAR* const kModes[] = {L"Drop down menu(&1)", L"With drop down - Apply(&2)",
                                          L"With drop down - Color marker(&3)", L"With drop down - Select(&4)"};
    // The item numbers run in the order of the mode values, so FindAllMenuCommand gets the mode by
    // subtracting FIND_ALL_MODE_ITEM.
    for (int i = 0; i < 4; i++) AppendMenuW(modes, MF_STRING, FIND_ALL_MODE_ITEM + i, kModes[i]);
    CheckMenuRadioItem(modes, FIND_ALL_MODE_ITEM, FIND_ALL_MODE_ITEM + 3, FIND_ALL_MODE_ITEM + st->dialog.findAllMode,
                       MF_BYCOMMAND);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // From here on the submenu belongs to menu, and destroying menu frees both.
    AppendMenuW(menu, MF_POPUP, (UINT_PTR)modes, L"Button mode(&E)");
  }
  return menu;
}

void FindAllMenuCommand(SEARCH_STATE* st, HWND dialog, int item) {
  if (item >= FIND_ALL_MODE_ITEM && item <= FIND_ALL_MODE_ITEM + FIND_ALL_SELECT) {
    st->dialog.findAllMode = (uint8_t)(item - FIND_ALL_MODE_ITEM);
    SetFindAllButtonModeValue(st->dialog.findAllMode);
    SetFindAllButtonMode(dialog, st->dialog.findAllMode);
    return;
  }
  switch (item) {
    case SEARCHDLG_HIGHLIGHT:
      // FindClose takes the highlight from the box, so the box is checked before the command is
      // posted.
      if (!IsBoxChecked(dialog, IDC_SD_HILIGHT)) CheckBox(dialog, IDC_SD_HILIGHT, 1);
      PostMessageW(dialog, WM_COMMAND, SEARCHDLG_HIGHLIGHT, 0);
      break;
    case SEARCHDLG_COLOR_MARK:
    case SEARCHDLG_SELECT_ALL: PostMessageW(dialog, WM_COMMAND, (WPARAM)item, 0); break;
  }
}

void ShowFindAllMenu(SEARCH_STATE* st, HWND dialog, const RECT* rect, int fromKeyboard) {
  HMENU menu = BuildFindAllMenu(st, dialog);
  if (!menu) return;
  HWND button = GetDlgItem(dialog, IDC_SD_FIND_ALL);
  // Keeps the button pressed while the menu is up; FindAllButtonProc ignores clicks in that state,
  // so they open no second menu.
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  if (fromKeyboard) {
    // The key waits in the queue until the menu's own loop reads it and marks the first entry.
    // TrackPopupMenu does not return before the menu closes, so the key has to be sent first.
    keybd_event(VK_DOWN, 0, 0, 0);
    keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
  }
  // With TPM_RETURNCMD the call returns the chosen item, or 0 when the menu is dismissed, instead
  // of posting a command. The menu can so be destroyed before the choice is carried out.
  const int item = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, rect->left, rect->bottom, 0,
                                       dialog, nullptr);
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  DestroyMenu(menu);
  FindAllMenuCommand(st, dialog, item);
}

LRESULT CALLBACK FindAllButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(button);
  switch (message) {
    case WM_MOUSEACTIVATE:
      if (GetForegroundWindow() == GetTopLevelWindow(dialog)) return MA_NOACTIVATE;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) return 0;
      const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
      // A plain button has no drop-down part and sends no BCN_DROPDOWN. The notice is made here,
      // so both kinds open the menu through FindDialogProc; returning 0 keeps the button's own
      // click handling out.
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        NMBCDROPDOWN drop = {};
        drop.hdr.hwndFrom = button;
        drop.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(button);
        drop.hdr.code = BCN_DROPDOWN;
        GetClientRect(button, &drop.rcButton);
        SendMessageW(dialog, WM_NOTIFY, drop.hdr.idFrom, (LPARAM)&drop);
        return 0;
      }
      break;
    }
  }
  return g_findAllProc ? CallWindowProcW(g_findAllProc, button, message, wParam, lParam)
                       : DefWindowProcW(button, message, wParam, lParam);
}

// Measures the caption, draws it with a down arrow to its right into a 32-bit bitmap, and turns
// brightness into transparency. The caller owns the icon and has to destroy it; null comes back
// when the context, the bitmap or the icon cannot be made.
HICON MakeCaptionArrowIcon(HWND button, const WCHAR* text) {
  HDC screen = GetDC(button);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(button, screen);
  if (!dc) return nullptr;
  HFONT font = (HFONT)SendMessageW(button, WM_GETFONT, 0, 0);
  HGDIOBJ oldFont = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
  RECT measure = {0, 0, 0, 0};
  const int length = (int)wcslen(text);
  DrawTextW(dc, text, length, &measure, DT_CALCRECT | DT_SINGLELINE);
  int arrowWidth, arrowHeight;
  TriangleGlyphSize(0, &arrowWidth, &arrowHeight);
  const int textWidth = measure.right - measure.left;
  const int width = textWidth + arrowWidth + 5, height = measure.bottom - measure.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = width > 0 && height > 0 ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  HICON icon = nullptr;
  if (color && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, color);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT caption = {0, 0, textWidth, height};
    DrawTextW(dc, text, length, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    RECT arrow = {textWidth, 0, width, height};
    FillRect(dc, &arrow, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // keepSize is 1 because TriangleGlyphSize has already given the size for this DPI; the offset
    // is still scaled.
    DrawGlyphBitmap(dc, &arrow, GLYPH_DOWN_TRIANGLE, arrowWidth, arrowHeight, RGB(0, 0, 0), 0, 1);
    // GDI may hold drawing calls back, so they are flushed before the loop reads the pixels
    // directly.
    GdiFlush();
    SelectObject(dc, oldBitmap);
    // Dark pixels become opaque and light ones clear, so the caption keeps its edges.
    uint8_t* p = static_cast<uint8_t*>(bits);
    for (int i = 0; i < width * height; i++, p += 4) {
      // l is the pixel's brightness. Black gives colour 0 and alpha 255, white gives alpha 0, and
      // a grey of 128 gives colour 64 and alpha 191.
      const int l = (p[0] + p[1] + p[2]) / 3;
      p[0] = (uint8_t)(p[0] * l / 255);
      p[1] = (uint8_t)(p[1] * l / 255);
      p[2] = (uint8_t)(p[2] * l / 255);
      p[3] = (uint8_t)(255 - l * l / 255);
    }
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = color;
    ii.hbmMask = mask;
    icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it made an
    // icon.
    if (mask) DeleteObject(mask);
  }
  if (color) DeleteObject(color);
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  return icon;
}
