/*
 * Carries out the editor's find, replace and mark commands by running dialogs and search loops on
 * one SEARCH_STATE. RunSearchCommand maps a command number to a function; the dialog functions
 * write the chosen options back to the shared blocks and then act on the result, for next and
 * previous through the recorded variants, which end in SearchDownCommand or SearchUpCommand. Those
 * two load the options and strings from the shared blocks again, so whatever is to steer a search
 * has to be stored there first. The caret in the state is likewise a working copy, read with
 * SearchGetCaret and made effective with SearchPutCaret.
 */
#include "search/SearchCommands.h"

#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "search/ColorMarking.h"
#include "search/ReplaceAll.h"
#include "search/SearchCompile.h"
#include "search/SearchLinks.h"
#include "search/SearchLoops.h"
#include "search/SearchMarks.h"
#include "search/SearchReplace.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

// A host that reports code page 0 is treated as 932, Shift-JIS.
UINT CodePageOf(const SEARCH_STATE* st) { return SearchCodePage(st->host) ? SearchCodePage(st->host) : 932; }

// Options and strings from the shared blocks, the search text folded, the caret read.
void Prepare(SEARCH_STATE* st) {
  LoadSearchOptions(st);
  FoldSearchString(st);
  SearchGetCaret(st);
}

// 1 compiled; otherwise the failure is shown and the caret stays.
int Compile(SEARCH_STATE* st, int withHighlight) {
  // CompileSearch gives 2 for an invalid regular expression and 0 for other failures. Both become
  // 0 here, after the message, so callers test for zero and show nothing themselves.
  int r = CompileSearch(st, st->regex, st->fuzzy, CodePageOf(st), withHighlight);
  if (r == 2) {
    SearchMessageBox(st, LoadSearchString(IDS_SEARCH_INVALID_REGEX), LoadSearchString(IDS_SEARCH_FIND_CAPTION),
                     MB_OK | MB_ICONSTOP);
    return 0;
  }
  if (r == 0) {
    ReportSearchError(st);
    return 0;
  }
  return 1;
}

// A new search starts a new chain of linked windows. One handed on from the window before
// keeps the chain: that window's macro reads the slot to follow the search here, and may
// not have read it yet.
void ClearLinkChain(SEARCH_STATE* st) {
  if (SearchWindowHas(st->host, SEARCH_WINDOW_HANDED_OVER)) return;
  if (uint64_t* next = st->host->shared.linkNextWindow) *next = 0;
}

void RefreshHighlight(SEARCH_STATE* st) {
  st->highlightOn = (uint8_t)SharedHighlightOption(st, st->replaceMode);
  UpdateFoundHighlight(st, 0);
}

// Step 1 of find next / previous: the selection becomes the range.
void RangeFromSelection(SEARCH_STATE* st, int limit, int up) {
  // The search has to run through the selection, so it starts at the edge it meets first. With a
  // selection from row 3, column 4 to row 7, column 2, a downward search starts at 3,4 and an
  // upward one at 7,2. Without the limit option, without a selection, or when the range is
  // refused, the caret stays put.
  SearchSelection sel;
  if (!limit || !SearchGetSelection(st, &sel) || sel.secondModeWord) return;
  uint32_t row = up ? sel.lastRow : sel.firstRow, column = up ? sel.lastColumn : sel.firstColumn;
  if (!SetRangeFromSelection(st, up, !SearchWindowHas(st->host, SEARCH_WINDOW_MACRO))) return;
  st->caret.row = row;
  st->caret.column = column;
  // The search command that follows reads the caret again through Prepare, so a change made only
  // in st->caret would be lost.
  SearchPutCaret(st, 0, 0, 0, 1);
}

// After the prompt bar ended with replace all.
void ReplaceAllFromPrompt(SEARCH_STATE* st, int interactive, int grouped) {
  st->fastMode = st->host->settings.fastReplaceAll;
  // A group is opened here only if the prompt had replaced nothing yet, but with grouped set it is
  // closed in either case. SearchDownCommand passes 1; SearchUpCommand passes 0 and so neither
  // opens nor closes one here.
  bool began = grouped && st->replacedBeforeAll == 0;
  if (began) BeginReplaceGroup(st);
  ReplaceAllLoop(st, st->replacedBeforeAll, interactive, 0, nullptr);
  if (grouped) EndReplaceGroup(st);
}

// Counts characters, not bytes, up to the given number of units and leaves *cut on a character
// boundary. An 8-byte character weighs 2 units, any other 1, so the total can pass the limit by
// one: at 259 of 260, an 8-byte character ends the loop at 261. Returns nonzero when text is left
// after the cut.
int CountCharacters(const SEARCH_STATE* st, const char* p, const char* end, int units, const char** cut) {
  int n = 0;
  while (p < end && n < units) {
    int step = CharBytesAt(SearchDocument(st->host), p, end);
    // A step of zero or less would keep the loop from ending.
    if (step < 1) step = 1;
    n += step == 8 ? 2 : 1;
    p += step;
  }
  *cut = p;
  return p < end;
}

// What both directions do first: the options and strings loaded, the search compiled
// (a failure shown), the highlight refreshed, a selection that must go cancelled.
struct CommandStart {
  // Where the caret stood before the search; the commands go back here when nothing is found.
  SearchCaret origin;
  // Nonzero if there was a selection at the start, even if BeginSearchCommand has cancelled it
  // since.
  int shown;
  int placement, selectKind;
};

// Returns 0 when the command must stop, either because the window has no text or because the
// compile failed and was reported. On 0 the placement fields are not filled in, so the caller must
// not use them.
int BeginSearchCommand(SEARCH_STATE* st, int forward, int interactive, CommandStart* c) {
  if (SearchWindowHas(st->host, SEARCH_WINDOW_NO_TEXT)) return 0;
  st->replaceDirection = forward;
  ClearLinkChain(st);
  Prepare(st);
  c->origin = st->caret;
  // A negative startRow means no start is remembered yet. Only the first search sets it, so
  // repeated find next keeps the place that CMD_RETURN_TO_SEARCH_START goes back to.
  if (st->startRow < 0) {
    st->startRow = (int32_t)st->caret.row;
    st->startColumn = (int32_t)st->caret.column;
  }
  if (!Compile(st, interactive)) return 0;
  // This comes after the compile, so a search that does not compile leaves the highlight alone.
  if (interactive) RefreshHighlight(st);
  SearchSelection sel;
  c->shown = SearchGetSelection(st, &sel);
  if (c->shown && (st->replaceMode || sel.secondModeWord)) SearchCancelSelection(st, 0);
  FoundPlacement(st, &c->placement, &c->selectKind);
  return 1;
}

}  // namespace

// Splits one setting into two values. 0 and 1 are placements with select kind 0; 2 gives placement
// 0 with kind 1; 3 gives placement 0 with kind 3; any other number counts as 0.
void FoundPlacement(const SEARCH_STATE* st, int* placement, int* selectKind) {
  int fix = st->host->settings.foundFix;
  *placement = fix == 0 || fix == 1 ? fix : 0;
  *selectKind = fix == 2 ? 1 : fix == 3 ? 3 : 0;
}

void NotFoundText(const SEARCH_STATE* st, char* out, int size) {
  const char* text = st->searchText;
  const char* end = text + st->searchLength;
  const char* cut;
  // Long search texts are shown up to 260 units followed by dots. The cut falls between
  // characters, so the precision given to snprintf does not split a multibyte one.
  bool longer = CountCharacters(st, text, end, 260, &cut);
  snprintf(out, (size_t)size, "%.*s%s%s", (int)(cut - text), text, longer ? " ... " : "",
           LoadSearchString(IDS_SEARCH_NOT_FOUND));
}

void ReportNotFound(SEARCH_STATE* st) {
  // While a macro runs, the outcome goes into st->result and no box or beep interrupts it. Without
  // a macro, mode 1 shows a box, mode 2 only sets the result to 0, and every other mode beeps.
  if (MacroRunsAnywhere(st)) {
    st->result = 0;
    return;
  }
  int mode = st->host->settings.notFoundPrompt;
  if (mode == 1) {
    char text[1400];
    NotFoundText(st, text, sizeof text);
    SearchMessageBox(st, text, LoadSearchString(IDS_SEARCH_FIND_CAPTION), MB_OK | MB_ICONERROR);
  } else if (mode == 2) {
    st->result = 0;
  } else {
    SearchBeep(st);
  }
}

// Returns 1 when a match was found, when an empty search text led to a dialog instead, or when the
// search went on in the next window. Returns 0 when it could not start or nothing was found. In
// replace mode a match still gives 1 if ReplaceFound replaced nothing.
int SearchDownCommand(SEARCH_STATE* st, int interactive) {
  SearchHost* h = st->host;
  CommandStart start;
  if (!BeginSearchCommand(st, 1, interactive, &start)) return 0;
  const SearchCaret origin = start.origin;
  const int shown = start.shown;
  const int placement = start.placement, selectKind = start.selectKind;

  if (st->replaceMode) {
    // Asked before any search, so a text that may not be edited is left without moving the caret.
    // A host without this callback counts as editable.
    if (h->checkEditable && !h->checkEditable(h)) return 0;
    if (st->searchLength == 0) {
      ReplaceDialogCommand(st, 0);
      return 1;
    }
    // In replace mode the buffers stay open through the prompt and the replacement, so each way
    // out below has to end them. A plain find ends them right after the search.
    BeginSearchBuffers(st);
    int found = SearchDown(st);
    if (found) {
      if (st->prompt) {
        st->linked = 0;
        SearchPutCaret(st, placement, selectKind ? selectKind : 1, st->foundLength, 1);   // the prompt shows it
        if (RunReplacePrompt(st) == 155) ReplaceAllFromPrompt(st, interactive, 1);
      } else {
        // Read before ReplaceFound gets the state, so the length kept is that of the match as it
        // was found, even if the replacement changes foundLength.
        uint32_t length = st->foundLength;
        if (ReplaceFound(st, 1)) {
          st->afterReplacement = 1;
          st->afterReplacementLength = length;
        }
      }
      EndSearchBuffers(st);
      return 1;
    }
    EndSearchBuffers(st);
    // A search with linked set does not move on to another window from here.
    if (st->linkNext && !st->linked && ContinueSearchInNextWindow(st)) return 1;
    ReportNotFound(st);
    st->caret = origin;
    SearchPutCaret(st, 0, 0, 0, 1);
    return 0;
  }

  if (st->searchLength == 0) {
    FindDialogCommand(st, 0, 0, 0);
    return 1;
  }
  const int cursorNext = h->settings.searchCursorNext;
  // The step keeps the search from finding the match at the caret again. Setting 0 steps only if
  // there was a selection, 2 never steps, and other values always do. A linked search does not
  // step, so a match right at its starting place counts.
  if (!st->linked && (shown || cursorNext != 0) && cursorNext != 2) SearchStepRight(st, &st->caret.row, &st->caret.column);
  BeginSearchBuffers(st);
  int found = SearchDown(st);
  EndSearchBuffers(st);
  if (found) {
    SearchPutCaret(st, placement, selectKind, st->foundLength, 1);
    return 1;
  }
  if (st->linkNext && !st->linked && ContinueSearchInNextWindow(st)) {
    // The match is in another window, so the caret here goes back to where it was.
    st->caret = origin;
    SearchPutCaret(st, 0, 0, 0, 0);
    return 1;
  }
  ReportNotFound(st);
  st->caret = origin;
  st->foundLength = 0;
  SearchPutCaret(st, shown ? placement : 0, 0, 0, 1);
  return 0;
}

int SearchUpCommand(SEARCH_STATE* st, int interactive) {
  SearchHost* h = st->host;
  CommandStart start;
  if (!BeginSearchCommand(st, 0, interactive, &start)) return 0;
  const SearchCaret origin = start.origin;
  const int placement = start.placement, selectKind = start.selectKind;

  if (st->replaceMode && h->checkEditable && !h->checkEditable(h)) return 0;
  if (st->searchLength == 0) {
    if (st->replaceMode) ReplaceDialogCommand(st, 0);
    else FindDialogCommand(st, 1, 0, 0);
    return 1;
  }
  // Unlike the downward command, this one takes no step first; SearchUp gets the caret as it is.
  BeginSearchBuffers(st);
  int found = SearchUp(st);
  if (found) {
    if (!st->replaceMode) {
      SearchPutCaret(st, placement, selectKind, st->foundLength, 1);
    } else if (st->prompt) {
      st->linked = 0;
      SearchPutCaret(st, placement, selectKind ? selectKind : 1, st->foundLength, 1);
      // The last argument is 0 here, so the replace-all loop runs without the group calls that the
      // downward command asks for.
      if (RunReplacePrompt(st) == 155) ReplaceAllFromPrompt(st, interactive, 0);
    } else {
      uint32_t length = st->foundLength;
      if (ReplaceFound(st, 0)) {
        st->afterReplacement = 1;
        st->afterReplacementLength = length;
      }
    }
    EndSearchBuffers(st);
    return 1;
  }
  EndSearchBuffers(st);
  if (st->linkNext && !st->linked && ContinueSearchInNextWindow(st)) return 1;
  ReportNotFound(st);
  st->caret = origin;
  st->foundLength = 0;
  SearchPutCaret(st, 0, 0, 0, 1);
  return 0;
}

int SearchDownRecorded(SEARCH_STATE* st, int interactive) {
  // SearchDownCommand loads options and caret again, but the range and the macro step have to be
  // settled before it runs.
  LoadSearchOptions(st);
  SearchGetCaret(st);
  RangeFromSelection(st, st->limitToSelection, 0);
  // Only setting 0 is recorded as the "2" code; 1 and 2 share the other one.
  SearchRecord(st, SEARCH_RECORD_CODE,
               st->host->settings.searchCursorNext == 0 ? MACRO_CODE_FINDDOWN2 : MACRO_CODE_FINDDOWN);
  return SearchDownCommand(st, interactive);
}

int SearchUpRecorded(SEARCH_STATE* st, int interactive) {
  LoadSearchOptions(st);
  SearchGetCaret(st);
  RangeFromSelection(st, st->limitToSelection, 1);
  SearchRecord(st, SEARCH_RECORD_CODE, st->host->settings.searchCursorNext == 0 ? MACRO_CODE_FINDUP2 : MACRO_CODE_FINDUP);
  return SearchUpCommand(st, interactive);
}

int SearchDownRecordedFull(SEARCH_STATE* st, int interactive) {
  LoadSearchOptions(st);
  SearchGetCaret(st);
  RangeFromSelection(st, st->limitToSelection, 0);
  // Recorded after RangeFromSelection, because the flag says whether a range is active by then.
  SearchRecord(st, SEARCH_RECORD_SEARCH_DOWN, st->range.active ? 1 : 0);
  return SearchDownCommand(st, interactive);
}

int SearchUpRecordedFull(SEARCH_STATE* st, int interactive) {
  LoadSearchOptions(st);
  SearchGetCaret(st);
  RangeFromSelection(st, st->limitToSelection, 1);
  SearchRecord(st, SEARCH_RECORD_SEARCH_UP, st->range.active ? 1 : 0);
  return SearchUpCommand(st, interactive);
}

// Searches once for a plain, case-sensitive text from the top and returns nonzero if it was found.
// SearchDownCommand reads its text and options from the shared blocks, so they are saved,
// overwritten, and written back after the search whether or not it succeeded. Any new return
// between those points would have to restore them too.
int FindFromTop(SEARCH_STATE* st, const uint16_t* text) {
  SearchHost* h = st->host;
  SearchSharedLink& l = h->shared;
  // The shared options are every editor's: the one plain search borrows them and puts
  // them back, so neither this window nor the others keep its settings.
  SEARCH_OPTIONS_BLOCK options = {};
  SEARCH_EX_BLOCK ex = {};
  uint8_t limit = 0;
  uint16_t* search = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED, 2 * SEARCH_SHARED_UNITS));
  // Nothing shared has been changed yet, so this exit has only the buffer to free.
  if (!search || !l.searchW) {
    if (search) TW_FREE(search);
    return 0;
  }
  memcpy(search, l.searchW, 2 * SEARCH_SHARED_UNITS);
  if (l.options) {
    options = *l.options;
    // Replace mode in particular must be off, or SearchDownCommand would replace the match instead
    // of just finding it.
    l.options->wholeWord = l.options->replaceMode = l.options->prompt = l.options->regex = l.options->fuzzy = 0;
    l.options->linkNext = 0;
    l.options->caseSensitive = 1;
  }
  if (l.ex) {
    ex = *l.ex;
    l.ex->ruleOn = 0;
  }
  if (l.limitToSelection) {
    limit = *l.limitToSelection;
    *l.limitToSelection = 0;
  }
  int n = 0;
  // Leaves room for the final zero; a longer text is cut to SEARCH_SHARED_UNITS - 1 units.
  while (n < SEARCH_SHARED_UNITS - 1 && text[n]) {
    l.searchW[n] = text[n];
    ++n;
  }
  l.searchW[n] = 0;

  // From the very top: a match at the first byte counts, so the caret does not step first.
  const int cursorNext = h->settings.searchCursorNext;
  h->settings.searchCursorNext = 2;
  if (h->moveCaret) h->moveCaret(h, 0, 0, 0, 0, 0, 1);
  // An empty text must not reach SearchDownCommand, which would open the find dialog for it.
  const int found = n > 0 && SearchDownCommand(st, 0);
  h->settings.searchCursorNext = cursorNext;
  if (found) {
    // The position is read before the selection is cancelled and set again afterwards, so the
    // caret ends at the match with nothing selected.
    uint32_t row = st->caret.row, column = st->caret.column;
    if (h->getCaret) h->getCaret(h, &row, &column);
    if (h->cancelSelection) h->cancelSelection(h, 1);
    if (h->moveCaret) h->moveCaret(h, row, column, 0, 0, 0, 1);
  }

  memcpy(l.searchW, search, 2 * SEARCH_SHARED_UNITS);
  TW_FREE(search);
  if (l.options) *l.options = options;
  if (l.ex) *l.ex = ex;
  if (l.limitToSelection) *l.limitToSelection = limit;
  // The state still holds the borrowed options from the search; this loads the restored ones.
  LoadSearchOptions(st);
  return found;
}

// --- the dialogs ------------------------------------------------------------------------------

int FindDialogCommand(SEARCH_STATE* st, int up, int textSource, int wordForced) {
  SearchHost* h = st->host;
  // Returns the dialog's result, or 0 when the host is busy or has no find dialog.
  if (h->busy) {
    SearchBeep(st);
    return 0;
  }
  st->textSource = textSource;
  // Outside macros, a set exchange overrides the caller's text source.
  if (!MacroRunsAnywhere(st) && st->exchange) st->textSource = 2;
  LoadSearchOptions(st);
  // The state owns one snapshot at a time. It holds the shared options from before the dialog, for
  // ApplyFindDialogResult to put back after select all or colour marking.
  if (st->snapshot) TW_FREE(st->snapshot);
  st->snapshot = TakeSearchSnapshot(&h->shared);
  st->snapshotHighlight = st->highlightOn;
  const SEARCH_EX_BLOCK* ex = h->shared.ex;
  if (ex && ex->keepOpen && h->saveCaretAndTopRow) h->saveCaretAndTopRow(h);
  FoldSearchString(st);
  SEARCH_OPTIONS_BLOCK* o = h->shared.options;
  const uint8_t word = st->wholeWord;
  // Without memoryWord each dialog starts with whole word off. A forced word search turns it on,
  // but only for this dialog and the search it starts: the value saved above is put back at the
  // end.
  if ((wordForced || !h->settings.memoryWord) && o) {
    o->wholeWord = (uint8_t)(wordForced ? 1 : 0);
    st->wholeWord = o->wholeWord;
  }
  st->up = up;
  st->wordForced = wordForced;
  st->dialogResult = 0;
  int result = h->runFindDialog ? h->runFindDialog(h, st, up, wordForced, SearchFrame(h)) : 0;
  if (result) ApplyFindDialogResult(st, result, up, 0);
  if (wordForced && o) {
    o->wholeWord = word;
    st->wholeWord = word;
  }
  return result;
}

void ApplyFindDialogResult(SEARCH_STATE* st, int result, int up, int keepRange) {
  SearchHost* h = st->host;
  // Must come before the searches below, which begin by loading the shared options again.
  StoreSearchOptions(st);
  SetSharedReplaceMode(st, 0, -1);
  if (result != SEARCHDLG_CANCEL && st->searchLength && h->addHistory) h->addHistory(h, 0, st->searchText);
  SearchGetCaret(st);
  // With an active range the action starts at the range's edge, not at the caret: the top for
  // next, select all and colour marking, the end for previous.
  if (st->range.active && !keepRange) {
    CText* t = SearchDocument(h);
    if (result == SEARCHDLG_NEXT || result == SEARCHDLG_SELECT_ALL || result == SEARCHDLG_COLOR_MARK) {
      st->caret.row = st->range.firstRow;
      LineStartRow(t, &st->caret.row);
      st->caret.column = 0;
      SearchPutCaret(st, 0, 0, 0, 1);
    } else if (result == SEARCHDLG_PREVIOUS) {
      // The range may reach past the text, so its last row is held to the last row that exists.
      uint32_t row = st->range.lastRow < t->store->lastRow ? st->range.lastRow : t->store->lastRow;
      st->caret.row = row;
      st->caret.column = RowLength(&t->store->rows[row]);
      // On the text's last row the column is set back by 5, but not below 0: a row length of 12
      // gives column 7, a length of 3 gives 0.
      if (row == t->store->lastRow) st->caret.column = st->caret.column >= 5 ? st->caret.column - 5 : 0;
      // The previous case below starts from takeRow and takeColumn, not from the caret, so they
      // have to be moved along with it.
      st->takeRow = st->caret.row;
      st->takeColumn = st->caret.column;
      SearchPutCaret(st, 0, 0, 0, 1);
    }
  }
  const SEARCH_EX_BLOCK* ex = h->shared.ex;
  const bool keepOpen = ex && ex->keepOpen;
  switch (result) {
    case SEARCHDLG_NEXT:
    case SEARCHDLG_PREVIOUS:
      // With keepOpen set, FindDialogCommand saved this position before the dialog ran; saving
      // again would overwrite it with the present one.
      if (!keepOpen && h->saveCaretAndTopRow) h->saveCaretAndTopRow(h);
      // Unlike BeginSearchCommand, a search from the dialog replaces a start already remembered.
      st->startRow = (int32_t)st->caret.row;
      st->startColumn = (int32_t)st->caret.column;
      if (uint64_t* slot = h->shared.linkStartWindow) *slot = (uint64_t)(uintptr_t)SearchFrame(h);
      if (result == SEARCHDLG_NEXT) {
        SearchDownRecordedFull(st, 1);
      } else {
        SearchSelection sel;
        if (SearchGetSelection(st, &sel) && sel.secondModeWord) SearchCancelSelection(st, 1);
        st->caret.row = st->takeRow;
        st->caret.column = st->takeColumn;
        SearchPutCaret(st, 0, 0, 0, 0);
        SearchUpRecordedFull(st, 1);
      }
      break;
    case SEARCHDLG_CANCEL:
      // Cancelling with exchange 2 moves on to the replace dialog; ReplaceDialogCommand does the
      // reverse with 1. A running macro gets -2 as its result instead.
      if (!MacroRunsAnywhere(st) && st->exchange == 2 && h->sendCommand) h->sendCommand(h, nullptr, CMD_REPLACE, 1);
      if (MacroRunsAnywhere(st)) st->result = -2;
      break;
    case SEARCHDLG_NEXT_WINDOW:
    case SEARCHDLG_PREVIOUS_WINDOW:
      if (h->sendCommand) {
        // The order matters: the first command changes the editor, and the second goes to
        // whichever is then in the foreground and opens the find dialog there in the same
        // direction.
        h->sendCommand(h, nullptr, result == SEARCHDLG_NEXT_WINDOW ? CMD_NEXT_EDITOR : CMD_PREVIOUS_EDITOR, 0);
        h->sendCommand(h, SEARCH_TARGET_FOREGROUND, up ? CMD_FIND_DIALOG_UP : CMD_FIND_DIALOG_DOWN, 1);
      }
      break;
    case SEARCHDLG_HIGHLIGHT:
      st->highlightOn = (uint8_t)SharedHighlightOption(st, 0);
      UpdateFoundHighlight(st, 1);
      SearchRecord(st, SEARCH_RECORD_SETSEARCH, PackSearchOptions(st, 1));
      SearchRecord(st, SEARCH_RECORD_HILIGHT, st->highlightOn);
      break;
    case SEARCHDLG_SELECT_ALL:
    case SEARCHDLG_COLOR_MARK:
      if (SearchWindowHas(h, SEARCH_WINDOW_RECORDING)) {
        st->highlightOn = 0;
        UpdateFoundHighlight(st, 2);
      }
      // The options are recorded ahead of the command, so that playback has them set when it gets
      // there.
      SearchRecord(st, SEARCH_RECORD_SETSEARCH, PackSearchOptions(st, 1));
      if (result == SEARCHDLG_SELECT_ALL) {
        SearchRecord(st, SEARCH_RECORD_COMMAND, CMD_SELECT_ALL_FOUND);
        SelectAllFound(st);
      } else {
        SearchRecord(st, SEARCH_RECORD_CODE, MACRO_CODE_COLORMARKERALLFOUND);
        ColorMarkAllFound(st, 0, 0, 0, 11, 0, 0);
      }
      break;
    case SEARCHDLG_OTHER_WINDOW:
      // The window may have been closed since it was chosen, so the handle is tested before use.
      if (h->sendCommand && st->otherWindow && IsWindow(st->otherWindow)) {
        if (!h->tabbed) SetActiveWindow(st->otherWindow);
        if (uint64_t* next = h->shared.linkNextWindow) *next = 0;
        h->sendCommand(h, st->otherWindow, up ? CMD_FIND_DIALOG_UP : CMD_FIND_DIALOG_DOWN, 1);
      }
      break;
    default:
      break;
  }
  // Both actions use the dialog's options just once, so the shared options from before the dialog
  // come back, after the switch has used them. During recording they are left as set.
  if ((result == SEARCHDLG_SELECT_ALL || result == SEARCHDLG_COLOR_MARK) && !SearchWindowHas(h, SEARCH_WINDOW_RECORDING)) {
    if (st->snapshot) {
      RestoreSearchSnapshot(st->snapshot, &h->shared);
      st->snapshot = static_cast<SEARCH_SNAPSHOT*>(TW_FREE(st->snapshot));
    }
    LoadSearchOptions(st);
    // The highlight returns only if it was on before the dialog and the restored option still asks
    // for it.
    st->highlightOn = (uint8_t)(st->snapshotHighlight && SharedHighlightOption(st, 0));
    UpdateFoundHighlight(st, st->highlightOn ? 1 : 2);
  }
}

int ReplaceDialogCommand(SEARCH_STATE* st, int textSource) {
  SearchHost* h = st->host;
  if (h->busy) {
    SearchBeep(st);
    return 0;
  }
  LoadSearchOptions(st);
  st->textSource = textSource;
  if (!MacroRunsAnywhere(st) && st->exchange) st->textSource = 2;
  FoldSearchString(st);
  st->dialogResult = 0;
  int result = h->runReplaceDialog ? h->runReplaceDialog(h, st) : 0;
  // 0 means that no dialog ran or that it gave no result, so nothing is stored.
  if (result == 0) return 0;
  if (result == SEARCHDLG_CANCEL) {
    if (!MacroRunsAnywhere(st) && st->exchange == 1 && h->sendCommand) h->sendCommand(h, nullptr, CMD_FIND, 1);
    if (MacroRunsAnywhere(st)) st->result = -2;
    return result;
  }
  StoreSearchOptions(st);
  // Sets the shared replace mode that the search commands below load, which makes them replace and
  // not merely find.
  SetSharedReplaceMode(st, 1, st->prompt);
  // Taken before the range moves the caret. It is needed only with a prompt and goes back to 0
  // once the action is over.
  st->promptRow = st->prompt && h->caretScreenRow ? h->caretScreenRow(h) : 0;
  if (h->addHistory) {
    // List 0 of the history takes search texts, list 1 replacement texts.
    if (st->searchLength) h->addHistory(h, 0, st->searchText);
    if (st->replaceLength) h->addHistory(h, 1, st->replaceText);
  }
  SearchGetCaret(st);
  if (st->range.active) {
    CText* t = SearchDocument(h);
    if (result == SEARCHDLG_NEXT || result == SEARCHDLG_REPLACE_ALL) {
      st->caret.row = st->range.firstRow;
      LineStartRow(t, &st->caret.row);
      st->caret.column = 0;
    } else if (result == SEARCHDLG_PREVIOUS) {
      uint32_t row = st->range.lastRow < t->store->lastRow ? st->range.lastRow : t->store->lastRow;
      st->caret.row = row;
      st->caret.column = RowLength(&t->store->rows[row]);
      if (row == t->store->lastRow) st->caret.column = st->caret.column >= 5 ? st->caret.column - 5 : 0;
    }
    SearchPutCaret(st, 0, 0, 0, 1);
  }
  if (h->saveCaretAndTopRow) h->saveCaretAndTopRow(h);
  if (result == SEARCHDLG_NEXT) {
    SearchDownRecordedFull(st, 1);
  } else if (result == SEARCHDLG_PREVIOUS) {
    SearchUpRecordedFull(st, 1);
  } else if (result == SEARCHDLG_HIGHLIGHT) {
    st->highlightOn = (uint8_t)SharedHighlightOption(st, 1);
    UpdateFoundHighlight(st, 1);
    SearchRecord(st, SEARCH_RECORD_SETSEARCH, PackSearchOptions(st, 1));
    SearchRecord(st, SEARCH_RECORD_HILIGHT, st->highlightOn);
  } else {
    // Any result not named above ends here, not only SEARCHDLG_REPLACE_ALL.
    ReplaceAllCommand(st, h->settings.fastReplaceAll, 0, 1);
  }
  st->promptRow = 0;
  return result;
}

// Uses the find dialog just to obtain a search text and options: they are stored in the shared
// blocks, but no search starts. dialogPurpose is 2 for a pane and 1 otherwise while the dialog
// runs, and both ways out after it set it back to 0.
int AskSearchString(SEARCH_STATE* st, HWND owner, int forPane) {
  SearchHost* h = st->host;
  if (!forPane && SearchWindowHas(h, SEARCH_WINDOW_BINARY_VIEW)) return 0;
  st->dialogPurpose = forPane ? 2 : 1;
  st->textSource = 0;
  LoadSearchOptions(st);
  FoldSearchString(st);
  if (!h->settings.memoryWord && h->shared.options) {
    h->shared.options->wholeWord = 0;
    st->wholeWord = 0;
  }
  int result = h->runFindDialog ? h->runFindDialog(h, st, 0, 0, owner) : 0;
  if (result == 0) {
    st->dialogPurpose = 0;
    return 0;
  }
  StoreSearchOptions(st);
  SetSharedReplaceMode(st, 0, -1);
  if (st->searchLength && h->addHistory) h->addHistory(h, 0, st->searchText);
  st->dialogPurpose = 0;
  return result;
}

int SelectAllFound(SEARCH_STATE* st) {
  int count = FindAllMatches(st, nullptr, 0, 15);
  if (count) {
    st->result = count;
    return count;
  }
  // With an empty search text there is nothing to report as not found; only a macro is told,
  // through a result of 0.
  if (st->searchLength) ReportNotFound(st);
  else if (MacroRunsAnywhere(st)) st->result = 0;
  return 0;
}

// Returns 1 for every command number it handles, whatever came of it, and 0 only for numbers it
// does not know. A search without a match therefore still gives 1.
int RunSearchCommand(SEARCH_STATE* st, int command) {
  switch (command) {
    case CMD_FIND: FindDialogCommand(st, 0, 0, 0); return 1;
    case CMD_FIND_UP: FindDialogCommand(st, 1, 0, 0); return 1;
    case CMD_FIND_WORD: FindDialogCommand(st, 0, 0, 1); return 1;
    case CMD_FIND_DIALOG_DOWN: FindDialogCommand(st, 0, 1, 0); return 1;
    case CMD_FIND_DIALOG_UP: FindDialogCommand(st, 1, 1, 0); return 1;
    case CMD_FIND_NEXT:
    case CMD_FIND_PREVIOUS:
      // The recorded searches do not test for a busy host themselves, as the dialog functions do,
      // so it happens here.
      if (st->host->busy) {
        SearchBeep(st);
        return 1;
      }
      if (command == CMD_FIND_NEXT) SearchDownRecorded(st, 1);
      else SearchUpRecorded(st, 1);
      return 1;
    case CMD_REPLACE: ReplaceDialogCommand(st, 0); return 1;
    case CMD_SELECT_ALL_FOUND: SelectAllFound(st); return 1;
    case CMD_COLOR_MARKER_ALL_FOUND: ColorMarkAllFound(st, 0, 0, 0, 11, 0, 0); return 1;
    case CMD_CLEAR_COLOR_MARKER_ALL_FOUND: ClearColorMarkers(st); return 1;
    case CMD_FIND_MARKER_LIST: {
      SearchHost* h = st->host;
      int r = h->runFindMarkerList ? h->runFindMarkerList(h, st) : 0;
      // This result from the marker list leads on to the find dialog, with text source 2.
      if (r == 2369) FindDialogCommand(st, 0, 2, 0);
      return 1;
    }
    case CMD_GET_FIND_TEXT: SetSearchFromCaretCommand(st); return 1;
    case CMD_RETURN_TO_SEARCH_START:
      // A negative row means no search has set a start yet, so the caret stays.
      if (st->startRow >= 0) {
        st->caret.row = (uint32_t)st->startRow;
        st->caret.column = (uint32_t)st->startColumn;
        SearchPutCaret(st, 0, 0, 0, 1);
      }
      return 1;
    default: return 0;
  }
}
