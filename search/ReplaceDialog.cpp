// The replace dialog: two text boxes (with a splitter between them in multi-line input),
// the prompt option, and closing steps that always end the dialog.
#include "search/SearchDialogs.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/SearchCompile.h"
#include "search/SearchDialogInt.h"
#include "search/SearchInput.h"
#include "search/SearchLinks.h"
#include "search/SearchMarks.h"
#include "search/SearchStrings.h"

namespace {


// The splitter's window procedure from before subclassing; EditSplitterProc passes on to it what
// it does not handle itself.
WNDPROC g_splitterProc;

// State of the one splitter drag that can be under way. Mouse moves count only while dragging is
// set and the splitter is the one that took the button press.
struct SplitterDrag {
  HWND splitter;
  int dragging;
  int lastY;        // cursor y in the dialog's client coordinates
};
SplitterDrag g_drag;

// May be null, so callers test the result before using it.
SEARCH_EX_BLOCK* ExW(SEARCH_STATE* st) { return st->host->shared.ex; }

// Linking to the next window is offered only when the run is neither limited to the selection nor
// looping, and not when a macro runs with the prompt checked. It has to be called again whenever
// one of those boxes changes.
void EnableReplaceLink(SEARCH_STATE* st, HWND dialog) {
  const bool blocked = MacroRunsAnywhere(st) && IsBoxChecked(dialog, IDC_SD_PROMPT);
  EnableDlgItem(dialog, IDC_SD_LINK,
                !IsBoxChecked(dialog, IDC_SD_LIMIT) && !IsBoxChecked(dialog, IDC_SD_LOOP) && !blocked);
}

// Posted rather than sent, so that the check runs after the current notification. During
// CBN_SELCHANGE a combo box still returns its old text.
void PostBoxChanged(HWND dialog, int id) { PostMessageW(dialog, WMX_SEARCH_BOX_CHANGED, (WPARAM)id, 0); }

void ExtendReplaceSystemMenu(SEARCH_STATE* st, HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  // While a macro runs, the entries for taking text and for changing to the search dialog are left
  // out; ReplaceCommand refuses the change in that case too.
  if (!MacroRunsAnywhere(st)) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    WCHAR text[260];
    InternalToWideN(text, LoadSearchString(IDS_SD_GET_FIND_TEXT), 260);
    AppendMenuW(menu, MF_STRING, SDCMD_TAKE_TEXT, text);
    AppendMenuW(menu, MF_STRING, SDCMD_EXCHANGE, L"C&hange to search dialog");
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, SDCMD_ENVIRONMENT, L"&Environment...");
}

void InitReplaceLimit(SEARCH_STATE* st, HWND dialog) {
  SearchSelection sel;
  // Without a selection, or with a box selection, the limit is cleared and disabled. ReplaceClose
  // then does not store the box as the user's choice.
  if (!SearchGetSelection(st, &sel) || sel.box) {
    CheckBox(dialog, IDC_SD_LIMIT, 0);
    EnableDlgItem(dialog, IDC_SD_LIMIT, FALSE);
  } else {
    const SearchSettings& s = st->host->settings;
    int on;
    if (st->textSource == 2) {
      on = st->limitToSelection;
    } else {
      switch (s.replaceLimitMode) {
        case 1: on = s.replaceLimitChecked; break;
        case 2: on = 1; break;
        case 3: on = 0; break;
        // In the default mode the limit is on when the search box is empty. The box must therefore
        // have its text before this function runs.
        default: on = GetWindowTextLengthW(GetDlgItem(dialog, IDC_SD_SEARCH)) == 0; break;
      }
    }
    CheckBox(dialog, IDC_SD_LIMIT, on);
  }
  EnableReplaceLink(st, dialog);
}

void PutReplacementText(SEARCH_STATE* st, HWND dialog) {
  static WCHAR wide[SEARCH_TEXT_BYTES + 1];
  const UINT cp = SearchCodePage(st->host) ? SearchCodePage(st->host) : 932;
  // The decoder's result is halved from bytes to WCHAR units, so 12 bytes give 6 units. The array
  // has one unit more than the clamp allows, which leaves room for the terminator.
  int n = DecodeInternalCp(cp, wide, st->replaceText, (int)st->replaceLength, nullptr) / 2;
  if (n > SEARCH_TEXT_BYTES) n = SEARCH_TEXT_BYTES;
  wide[n] = 0;
  SetDlgItemTextW(dialog, IDC_SD_REPLACE, wide);
}

BOOL ReplaceInit(SEARCH_STATE* st, HWND dialog) {
  SearchHost* h = st->host;
  st->replaceDialog = 1;
  st->necKeisen = 0;
  st->dialog.window = dialog;
  // Zeroed, and allowed to fail: without it the dialog still opens, but its saved size, the
  // multi-line opening and the layout on WM_SIZE are skipped, as each of them tests place.
  SEARCH_DIALOG_PLACE* place =
      static_cast<SEARCH_DIALOG_PLACE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SEARCH_DIALOG_PLACE)));
  if (place) {
    place->replace = 1;
    LoadReplaceDlgGeometry(&place->geometry);
    place->layout.width = place->geometry.width;
    place->layout.height = place->geometry.height;
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)place);
  }
  st->multiLineInput = 0;
  // Read from the saved geometry now but acted on near the end, when both boxes have their texts
  // and the option boxes are set. Add-in edit mode keeps the dialog in single-line input.
  const int openMulti = place && (place->geometry.ext & SEARCHDLG_EXT_MULTILINE) && !h->addinEditMode;
  SetDlgItemTextW(dialog, IDC_SD_SPLITTER, L"");
  SubclassEditSplitter(dialog);
  SubclassMenuButton(dialog, IDC_SD_SEARCH_MENU);
  SubclassMenuButton(dialog, IDC_SD_REPLACE_MENU);

  const SEARCH_EX_BLOCK* ex = h->shared.ex;
  if (h->settings.memoryRule) {
    CheckBox(dialog, IDC_SD_RULE, ex && ex->ruleOn);
    EnableDlgItem(dialog, IDC_SD_RULE_BUTTON, ex && ex->ruleOn);
    EnableDlgItem(dialog, IDC_SD_RULE_TEXT, ex && ex->ruleOn);
  }
  ShowRuleLabel(st, dialog);
  CheckBox(dialog, IDC_SD_LOOP, SharedLoopOption(st));
  EnableReplaceLink(st, dialog);
  SearchDialogMacroRedraw(st);

  if (place) DlgLayoutInit(&place->layout, dialog, 1);
  if (h->messageFilterHook) h->messageFilterHook(h, 1);
  if (!h->settings.memoryWord) st->wholeWord = 0;
  st->replaceMode = 1;
  // A range left from an earlier search is dropped on opening; ReplaceClose builds a new one if
  // the limit is checked.
  ClearSearchRange(st);
  SearchGetCaret(st);
  st->dialog.opening = st->caret;
  // Text source 2 takes the shared search text and the shared whole-word option instead of looking
  // at the document around the caret.
  if (st->textSource == 2) {
    if (h->shared.options) st->wholeWord = h->shared.options->wholeWord ? 1 : 0;
    WCHAR shared[SEARCH_SHARED_UNITS];
    SharedSearchTextInto(st, shared, SEARCH_SHARED_UNITS);
    SetDlgItemTextW(dialog, IDC_SD_SEARCH, shared);
    st->dialog.takenFromSelection = 1;
    st->takeRow = st->caret.row;
    st->takeColumn = st->caret.column;
  } else {
    st->pickWords = 0;
    const uint8_t word = st->wholeWord;
    st->wholeWord = 0;   // the replace dialog takes the word from the caret on, not from its start
    InitDialogSearchText(st, dialog);
    // Restored so that the whole-word box, filled further down, shows the real option and not the
    // temporary 0.
    st->wholeWord = word;
  }
  PutReplacementText(st, dialog);
  // While a macro is being recorded the prompt cannot be chosen, so its box is cleared and
  // disabled whatever the stored option says.
  if (SearchWindowHas(h, SEARCH_WINDOW_RECORDING)) {
    CheckBox(dialog, IDC_SD_PROMPT, 0);
    EnableDlgItem(dialog, IDC_SD_PROMPT, FALSE);
  } else {
    CheckBox(dialog, IDC_SD_PROMPT, st->prompt);
  }
  CheckBox(dialog, IDC_SD_REGEX, h->shared.options && h->shared.options->regex);
  CheckBox(dialog, IDC_SD_FUZZY, h->shared.options && h->shared.options->fuzzy);
  CheckBox(dialog, IDC_SD_CASE, st->caseSensitive);
  CheckBox(dialog, IDC_SD_WORD, st->wholeWord);
  CheckBox(dialog, IDC_SD_LINK, h->shared.options && h->shared.options->linkNext);
  CheckBox(dialog, IDC_SD_HILIGHT, SharedHighlightOption(st, 1));
  // Stands after the search text and the prompt box are set, because it may test the text for
  // emptiness and ends by working out the link box from the others.
  InitReplaceLimit(st, dialog);
  ShowDialogKeys(st, dialog);
  SetBigIcon(dialog);
  ExtendReplaceSystemMenu(st, dialog);
  SearchDialogLibraryClick(st, dialog);
  SearchDialogFuzzyClick(st, dialog);
  // The second test skips the switch if one of the calls above has already turned multi-line input
  // on.
  if (openMulti && !st->multiLineInput) {
    CheckBox(dialog, IDC_SD_MULTILINE, 1);
    SwitchMultiLineInput(st, dialog, IDC_SD_SEARCH, IDC_SD_REPLACE, 1);
  }
  // Follows the switch to multi-line input, in the same order as in ReplaceMultiLineClick, so that
  // the lists are set up for the controls now in use.
  InitReplaceCombos(st, dialog);
  // After a change from the other dialog, the saved state is put back over the values set above,
  // so it has to come after them.
  if (st->exchange) RestoreDialogSwitchState(dialog);
  // Posted, so that the resize is handled after WM_INITDIALOG is finished.
  PostMessageW(dialog, SearchPrivateMessage(), SEARCH_PRIVATE_RESIZE, 0);
  if (h->refreshImeFocus) h->refreshImeFocus(h);
  return TRUE;
}

// The closing steps of 1, 142, 155 and 1530.
void ReplaceClose(SEARCH_STATE* st, HWND dialog, int button) {
  // dialogResult gets the button only after the range, the regex and the look-behind have passed
  // their checks. An early return from one of them leaves dialogResult as it was, though options
  // already read from the boxes stay in the state.
  SearchHost* h = st->host;
  if (h->completion) h->completion(h, 0, nullptr, 0);
  st->regex = (uint8_t)IsBoxChecked(dialog, IDC_SD_REGEX);
  st->fuzzy = (uint8_t)IsBoxChecked(dialog, IDC_SD_FUZZY);
  st->caseSensitive = (uint8_t)IsBoxChecked(dialog, IDC_SD_CASE);
  st->wholeWord = (uint8_t)IsBoxChecked(dialog, IDC_SD_WORD);
  // A disabled limit box was cleared by InitReplaceLimit and says nothing about the user's wish,
  // so it must not overwrite the remembered choice.
  if (IsWindowEnabled(GetDlgItem(dialog, IDC_SD_LIMIT))) {
    const int checked = IsBoxChecked(dialog, IDC_SD_LIMIT);
    h->settings.replaceLimitChecked = (uint8_t)checked;
    if (h->rememberLimit) h->rememberLimit(h, 1, checked);
  }
  if (IsBoxChecked(dialog, IDC_SD_LIMIT)) {
    SearchSelection sel;
    // With the limit checked, a present selection becomes the range. If there is none any more, a
    // range that is already active stays in force.
    if (SearchGetSelection(st, &sel)) {
      if (!SetRangeFromSelection(st, button == SEARCHDLG_PREVIOUS, 1)) return;
    } else if (!st->range.active) {
      ClearSearchRange(st);
    }
  } else {
    ClearSearchRange(st);
  }
  static WCHAR wide[SEARCH_TEXT_BYTES];
  static char text[SEARCH_TEXT_BYTES];
  ReadSearchBoxText(st, dialog);
  // An empty search text turns the button into a cancel after the options are stored. The
  // highlight button is exempt and goes on with empty text, which is why the regex check below
  // tests the length again.
  if (st->searchLength == 0 && button != SEARCHDLG_HIGHLIGHT) {
    StoreSearchOptions(st);
    st->dialogResult = SEARCHDLG_CANCEL;
    return;
  }
  if (st->regex && st->searchLength && !ValidateRegex(st, st->searchText, 0)) return;
  int n = ReadDialogText(st, dialog, IDC_SD_REPLACE, 0, text, SEARCH_TEXT_BYTES, wide, SEARCH_TEXT_BYTES);
  SetReplaceText(st, text, n);
  CopyToSharedText(wide, h->shared.replaceW);
  st->prompt = (uint8_t)IsBoxChecked(dialog, IDC_SD_PROMPT);
  // The limit wins over the link: the link box may be disabled and still checked, and its check
  // must not count then.
  st->linkNext = (uint8_t)(IsBoxChecked(dialog, IDC_SD_LIMIT) ? 0 : IsBoxChecked(dialog, IDC_SD_LINK));
  st->ruleOn = (uint8_t)IsBoxChecked(dialog, IDC_SD_RULE);
  const int highlight = IsBoxChecked(dialog, IDC_SD_HILIGHT);
  if (SEARCH_EX_BLOCK* ex = ExW(st)) {
    ex->highlightReplace = (uint8_t)highlight;
    ex->loop = (uint8_t)IsBoxChecked(dialog, IDC_SD_LOOP);
  }
  if (st->highlightOn && !highlight) {
    // The flag is cleared before the update, so that the update already sees highlighting as off.
    st->highlightOn = 0;
    UpdateFoundHighlight(st, 2);
  }
  st->highlightOn = (uint8_t)highlight;
  if (!CheckLookbehindNewline(st, dialog)) return;
  st->dialogResult = button;
}

void ReplaceCancel(SEARCH_STATE* st) {
  // Undoes the replace mode that ReplaceInit switched on; a cancelled dialog must not leave it
  // set.
  st->replaceMode = 0;
  st->dialogResult = SEARCHDLG_CANCEL;
}

void BoxNotice(SEARCH_STATE* st, HWND dialog, int id, int code) {
  // In multi-line input the boxes are edit controls and send EN_ codes; otherwise they are combo
  // boxes and send CBN_ codes. The two sets of numbers must not be mixed in one switch.
  if (st->multiLineInput) {
    if (code != EN_CHANGE) return;
    // Uses up one expected change; ReplaceMultiLineClick sets the counter to 1 when it turns
    // multi-line input on. The counter stops at 0.
    if (st->dialog.editChanges > 0) st->dialog.editChanges--;
    PostBoxChanged(dialog, id);
    return;
  }
  switch (code) {
    case CBN_DROPDOWN: PublishHistoryDrop(st, dialog, id, id); break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case CBN_CLOSEUP:
      PostBoxChanged(dialog, id);
      if (code == CBN_CLOSEUP)
        PostMessageW(dialog, SearchPrivateMessage(),
                     id == IDC_SD_SEARCH ? SEARCH_PRIVATE_SEARCH_BREAK : SEARCH_PRIVATE_REPLACE_BREAK, 0);
      break;
  }
}

void HistoryNotice(SEARCH_STATE* st, HWND dialog, int historyId, int code) {
  // A history list belongs to one of the two text boxes, and the change is reported under that
  // box's id, so that the warnings are worked out for the text and not for the list.
  const int box = historyId == IDC_SD_SEARCH_HISTORY ? IDC_SD_SEARCH : IDC_SD_REPLACE;
  switch (code) {
    case CBN_DROPDOWN: PublishHistoryDrop(st, dialog, historyId, box); break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case CBN_EDITUPDATE:
    case CBN_CLOSEUP:
      PostBoxChanged(dialog, box);
      PostMessageW(dialog, SearchPrivateMessage(),
                   box == IDC_SD_SEARCH ? SEARCH_PRIVATE_SEARCH_HISTORY : SEARCH_PRIVATE_REPLACE_HISTORY,
                   code == CBN_CLOSEUP);
      break;
  }
}

void ReplaceMultiLineClick(SEARCH_STATE* st, HWND dialog) {
  // Add-in edit mode keeps single-line input, as it does when the dialog opens.
  if (st->host->addinEditMode) return;
  const int on = IsBoxChecked(dialog, IDC_SD_MULTILINE);
  SwitchMultiLineInput(st, dialog, IDC_SD_SEARCH, IDC_SD_REPLACE, on);
  InitReplaceCombos(st, dialog);
  SetFocus(GetDlgItem(dialog, IDC_SD_SEARCH));
  if (on) st->dialog.editChanges = 1;
}

BOOL ReplaceCommand(SEARCH_STATE* st, HWND dialog, int id, int code) {
  SearchHost* h = st->host;
  switch (id) {
    case SEARCHDLG_NEXT:
    case SEARCHDLG_PREVIOUS:
    case SEARCHDLG_REPLACE_ALL:
    // These four buttons share the same closing steps, and the id itself becomes the dialog's
    // result.
    case SEARCHDLG_HIGHLIGHT: ReplaceClose(st, dialog, id); return TRUE;
    case IDCANCEL: ReplaceCancel(st); return TRUE;
    case IDC_SD_SEARCH:
    case IDC_SD_REPLACE: BoxNotice(st, dialog, id, code); return TRUE;
    case IDC_SD_CASE:
    case IDC_SD_WORD: ToggleBox(dialog, id); return TRUE;
    case SDCMD_TAKE_TEXT:
      PickSearchWord(st, dialog, 0, 1, 0);
      PostBoxChanged(dialog, IDC_SD_SEARCH);
      return TRUE;
    case IDC_SD_PROMPT:
    case IDC_SD_LIMIT:
    // These three boxes decide together whether linking is possible, so a click on one of them
    // works it out anew.
    case IDC_SD_LOOP: EnableReplaceLink(st, dialog); return TRUE;
    case SDCMD_HELP: SearchDialogHelp(st, SEARCH_HELP_REPLACE); return TRUE;
    case IDC_SD_REGEX:
      SearchDialogLibraryClick(st, dialog);
      ShowDlgItem(dialog, IDC_SD_SEARCH_MENU, TRUE);
      ShowDlgItem(dialog, IDC_SD_REPLACE_MENU, TRUE);
      PostBoxChanged(dialog, IDC_SD_SEARCH);
      return TRUE;
    case IDC_SD_FUZZY: SearchDialogFuzzyClick(st, dialog); return TRUE;
    case IDC_SD_FUZZY_OPTIONS: ShowFuzzyOptions(st, dialog); return TRUE;
    case SDCMD_ENVIRONMENT: SearchDialogEnvironment(st, dialog); return TRUE;
    case IDC_SD_SEARCH_MENU: ShowInputMenu(dialog, IDC_SD_SEARCH_MENU, IDC_SD_SEARCH, 0); return TRUE;
    case IDC_SD_REPLACE_MENU: ShowInputMenu(dialog, IDC_SD_REPLACE_MENU, IDC_SD_REPLACE, 1); return TRUE;
    case IDC_SD_RULE_BUTTON: SearchDialogRuleButton(st, dialog); return TRUE;
    case IDC_SD_RULE: SearchDialogRuleBoxClick(st, dialog); return TRUE;
    case IDC_SD_MULTILINE: ReplaceMultiLineClick(st, dialog); return TRUE;
    case IDC_SD_SEARCH_HISTORY:
    case IDC_SD_REPLACE_HISTORY: HistoryNotice(st, dialog, id, code); return TRUE;
    case IDC_SD_SEARCH_DROP:
    case IDC_SD_REPLACE_DROP: {
      const int historyId = id == IDC_SD_SEARCH_DROP ? IDC_SD_SEARCH_HISTORY : IDC_SD_REPLACE_HISTORY;
      HWND history = GetDlgItem(dialog, historyId);
      // The drop button does the work of a combo box arrow: it focuses the history list and opens
      // it.
      SetFocus(history);
      SendMessageW(history, CB_SHOWDROPDOWN, TRUE, 0);
      if (h->comboHook) h->comboHook(h, SEARCH_HOOK_DROPPED, dialog, history, historyId, 0);
      return TRUE;
    }
    case SDCMD_EXCHANGE:
      if (MacroRunsAnywhere(st)) return TRUE;
      // The change to the other dialog is a cancel with exchange set. The boxes are saved first,
      // for RestoreDialogSwitchState to put back.
      st->exchange = 1;
      SaveDialogSwitchState(dialog);
      ReplaceCancel(st);
      return TRUE;
  }
  return FALSE;
}

// --- layout ---------------------------------------------------------------------------------------

RECT ChildRectOf(HWND dialog, int id) {
  // A missing control yields an all-zero rectangle instead of an error, so the layout arithmetic
  // still runs on it.
  RECT r = {0, 0, 0, 0};
  if (HWND c = GetDlgItem(dialog, id)) GetChildRect(c, &r);
  return r;
}

void PlaceControl(HWND dialog, int id, int x, int y, int width, int height) {
  if (HWND c = GetDlgItem(dialog, id)) SetWindowPos(c, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveControl(HWND dialog, int id, int x, int y) {
  if (HWND c = GetDlgItem(dialog, id)) SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Multi-line input: a change of the dialog's height goes to the edit with the focus (the
// search edit otherwise); *searchTakes tells which one took it.
void DistributeHeight(SEARCH_STATE* st, HWND dialog, int dy, int* searchTakes) {
  RECT a = ChildRectOf(dialog, IDC_SD_SEARCH), b = ChildRectOf(dialog, IDC_SD_REPLACE);
  int h1 = a.bottom - a.top, h2 = b.bottom - b.top;
  // The gap between the two edits is measured before anything moves and kept, so that the splitter
  // has its room afterwards.
  const int gap = b.top - a.bottom;
  const int min1 = st->dialog.editMinHeight[0], min2 = st->dialog.editMinHeight[1];
  const bool replaceFocused = GetFocus() == GetDlgItem(dialog, IDC_SD_REPLACE);
  *searchTakes = !replaceFocused;
  bool both = false;
  // The whole change goes to one edit and is never split. With heights 60 and 40, minimums of 30
  // and dy = -20, a focused replace edit would fall to 20, so the search edit shrinks to 40
  // instead. With dy = -45 neither can take it, and both go to their minimum heights.
  if (replaceFocused) {
    if (h2 + dy >= min2) h2 += dy;
    else if (h1 + dy >= min1) {
      h1 += dy;
      *searchTakes = 1;
    } else both = true;
  } else {
    if (h1 + dy >= min1) h1 += dy;
    else if (h2 + dy >= min2) {
      h2 += dy;
      *searchTakes = 0;
    } else both = true;
  }
  int top2 = a.top + h1 + gap;
  if (both) {
    h1 = min1;
    h2 = min2;
    top2 = st->dialog.editMinTop[1];
  }
  PlaceControl(dialog, IDC_SD_SEARCH, a.left, a.top, a.right - a.left, h1);
  PlaceControl(dialog, IDC_SD_REPLACE, b.left, top2, b.right - b.left, h2);
}

void ReplaceLayout(SEARCH_STATE* st, HWND dialog, SEARCH_DIALOG_PLACE* place) {
  const DLGLAYOUT* l = &place->layout;
  auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
  RECT client;
  GetClientRect(dialog, &client);
  // The change in height since the client size was last saved. When MoveEditSplitter sends WM_SIZE
  // for an unchanged client area, this is meant to be 0, so the heights it has just set are not
  // shared out again.
  const int dy = (client.bottom - client.top) - (l->client.bottom - l->client.top);
  int searchTakes = 1;   // which edit took the change (the other keeps its height)
  const bool multi = st->multiLineInput != 0;
  if (multi && !st->dialog.relayout && dy) DistributeHeight(st, dialog, dy, &searchTakes);
  if (HWND c = item(IDC_SD_SEARCH)) DlgLayoutGrowWidth(l, dialog, c);
  // In multi-line input the heights were shared out above; both boxes only widen here.
  if (HWND c = item(IDC_SD_REPLACE)) DlgLayoutGrowWidth(l, dialog, c);
  static const int kRight[] = {IDOK,         IDCANCEL,           SEARCHDLG_PREVIOUS, SDCMD_HELP,
                               IDC_SD_HILIGHT, IDC_SD_WARNING,   IDC_SD_SEARCH_MENU, SEARCHDLG_REPLACE_ALL,
                               IDC_SD_PROMPT, IDC_SD_REPLACE_MENU};
  for (int id : kRight)
    if (HWND c = item(id)) DlgLayoutAnchorRight(l, dialog, c);
  AnchorOptionControls(l, dialog);

  // The pieces that follow the two boxes.
  RECT search = ChildRectOf(dialog, IDC_SD_SEARCH), replace = ChildRectOf(dialog, IDC_SD_REPLACE);
  // Rectangles are read only now, after the boxes were resized and the right-hand controls moved;
  // the positions below are derived from them.
  RECT label = ChildRectOf(dialog, IDC_SD_NEW_LABEL), menu = ChildRectOf(dialog, IDC_SD_SEARCH_MENU);
  // One dialog unit converted to pixels for the dialog's font. The label sits that far below the
  // top of the replace box.
  RECT unit = {0, 0, 1, 1};
  MapDialogRect(dialog, &unit);
  MoveControl(dialog, IDC_SD_NEW_LABEL, label.left, replace.top + unit.bottom);
  MoveControl(dialog, IDC_SD_REPLACE_MENU, menu.left, replace.top);
  if (multi) {
    RECT history = ChildRectOf(dialog, IDC_SD_SEARCH_HISTORY);
    const int hh = history.bottom - history.top;
    // In multi-line input each history list hangs at the lower edge of its edit with the same
    // width, and so must follow each change of height.
    PlaceControl(dialog, IDC_SD_SEARCH_HISTORY, search.left, search.bottom, search.right - search.left, hh);
    PlaceControl(dialog, IDC_SD_REPLACE_HISTORY, replace.left, replace.bottom, replace.right - replace.left, hh);
    RECT drop = ChildRectOf(dialog, IDC_SD_SEARCH_DROP);
    const int dw = drop.right - drop.left;
    MoveControl(dialog, IDC_SD_SEARCH_DROP, menu.left - dw, menu.bottom + 5);
    MoveControl(dialog, IDC_SD_REPLACE_DROP, menu.left - dw, replace.top + (menu.bottom - menu.top) + 5);
    // The splitter fills the gap between the edits. With the search edit ending at 100 and the
    // replace edit starting at 110, it begins at 101 and is 110 - 2 - 101 = 7 high. The height
    // never falls below 1.
    PlaceControl(dialog, IDC_SD_SPLITTER, search.left, search.bottom + 1, search.right - search.left,
                 replace.top - 2 - (search.bottom + 1) > 1 ? replace.top - 2 - (search.bottom + 1) : 1);
  }
  // Saved last, as the reference from which the next size change is measured.
  DlgLayoutSaveClient(&place->layout, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

void ReplaceActivate(SEARCH_STATE* st, HWND dialog, WPARAM wParam, LPARAM lParam) {
  ReportDialogActivation(st, dialog, LOWORD(wParam) != WA_INACTIVE, (HWND)lParam);
}

void ReplaceWarnings(SEARCH_STATE* st, HWND dialog, int id) {
  const int other = id == IDC_SD_SEARCH ? IDC_SD_REPLACE : IDC_SD_SEARCH;
  int breakOther = 0, breakId = 0;
  // The box that did not change is checked first, and whether it had a warning is passed to the
  // second check.
  int kindOther = CheckSearchWarnings(st, dialog, other, SEARCH_WARNING_LIMIT, 1, &breakOther);
  int kind = CheckSearchWarnings(st, dialog, id, SEARCH_WARNING_LIMIT, kindOther != 0, &breakId);
  // The line shows the first text's warning unless the second has one: the one checked
  // last with a warning stands.
  if (!kind && kindOther) CheckSearchWarnings(st, dialog, other, SEARCH_WARNING_LIMIT, 1, &breakOther);
  // Highlighting depends on the search text alone, so its break result is picked out whichever of
  // the two boxes was the one that changed.
  const int searchBreak = id == IDC_SD_SEARCH ? breakId : breakOther;
  EnableDlgItem(dialog, IDC_SD_HILIGHT, !searchBreak);
}

void ReplaceDestroy(SEARCH_STATE* st, HWND dialog) {
  ReleaseDialogPieces(st, dialog);
  // Forgets a drag still under way, so that no handle of a destroyed splitter stays behind.
  g_drag = SplitterDrag{};
}

}  // namespace

INT_PTR ReplaceDialogProc(SEARCH_STATE* st, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog);
  INT_PTR result;
  // The shared handler goes first; a message it answers never reaches the switch below.
  if (SearchDialogCommonMessage(st, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return ReplaceInit(st, dialog);
    case WM_COMMAND: return ReplaceCommand(st, dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_ACTIVATE: ReplaceActivate(st, dialog, wParam, lParam); return FALSE;
    case WM_SIZE:
      // WM_SIZE can arrive before ReplaceInit has stored the place, and the place stays null if
      // its allocation failed.
      if (place) {
        DlgLayoutOnSize(&place->layout, dialog);
        ReplaceLayout(st, dialog, place);
      }
      return TRUE;
    // Any id other than the replace box is treated as the search box.
    case WMX_SEARCH_BOX_CHANGED: ReplaceWarnings(st, dialog, (int)wParam == IDC_SD_REPLACE ? IDC_SD_REPLACE : IDC_SD_SEARCH); return TRUE;
    case WM_DESTROY: ReplaceDestroy(st, dialog); return FALSE;
  }
  return FALSE;
}

// --- the splitter ----------------------------------------------------------------------------------

int MoveEditSplitter(HWND dialog, int d) {
  SEARCH_STATE* st = SearchDialogState(dialog);
  if (!st || !st->multiLineInput) return 0;
  RECT a = ChildRectOf(dialog, IDC_SD_SEARCH), b = ChildRectOf(dialog, IDC_SD_REPLACE);
  const int h1 = a.bottom - a.top, h2 = b.bottom - b.top;
  // A positive d moves the splitter down: the search edit grows and the replace edit shrinks by
  // the same amount. With h1 = 60 and a minimum of 30, d = -50 becomes -30; with h2 = 40 and a
  // minimum of 30, d = 25 becomes 10.
  if (h1 + d < st->dialog.editMinHeight[0]) d = st->dialog.editMinHeight[0] - h1;
  if (h2 - d < st->dialog.editMinHeight[1]) d = h2 - st->dialog.editMinHeight[1];
  if (d == 0) return 0;
  RECT s = ChildRectOf(dialog, IDC_SD_SPLITTER);
  MoveControl(dialog, IDC_SD_SPLITTER, s.left, s.top + d);
  PlaceControl(dialog, IDC_SD_SEARCH, a.left, a.top, a.right - a.left, h1 + d);
  PlaceControl(dialog, IDC_SD_REPLACE, b.left, b.top + d, b.right - b.left, h2 - d);
  RECT client;
  GetClientRect(dialog, &client);
  // The client size is unchanged; the message is sent to make ReplaceLayout bring the label, the
  // buttons and the history lists after the moved edits.
  SendMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  return d;
}

LRESULT CALLBACK EditSplitterProc(HWND splitter, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(splitter);
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
      return TRUE;
    // Makes the splitter take the mouse itself. A plain static control answers HTTRANSPARENT, and
    // the button press would go to the dialog instead.
    case WM_NCHITTEST: return HTCLIENT;
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: while the mouse is captured it can be above the splitter, and
      // 0xFFFB must be read as -5, not 65531.
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      MapWindowPoints(splitter, dialog, &p, 1);
      SetCapture(splitter);
      g_drag.splitter = splitter;
      g_drag.dragging = 1;
      g_drag.lastY = p.y;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (g_drag.dragging && g_drag.splitter == splitter) {
        POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        // Measured in the dialog's coordinates, because the splitter moves during the drag and its
        // own coordinates would shift along with it.
        MapWindowPoints(splitter, dialog, &p, 1);
        // lastY advances by the distance really moved, not by the cursor's. If the cursor goes
        // from 100 to 130 and only 10 is possible, lastY becomes 110, and the splitter waits until
        // the cursor comes back to it.
        if (SearchDialogState(dialog)) g_drag.lastY += MoveEditSplitter(dialog, p.y - g_drag.lastY);
        else g_drag.lastY = p.y;
      }
      return 0;
    case WM_LBUTTONUP:
      if (g_drag.dragging) ReleaseCapture();
      g_drag.dragging = 0;
      return 0;
    // Also sent when another window takes the capture, in which case no button release would
    // arrive to end the drag.
    case WM_CAPTURECHANGED:
      g_drag.dragging = 0;
      return 0;
  }
  return g_splitterProc ? CallWindowProcW(g_splitterProc, splitter, message, wParam, lParam)
                        : DefWindowProcW(splitter, message, wParam, lParam);
}

void SubclassEditSplitter(HWND dialog) {
  HWND splitter = GetDlgItem(dialog, IDC_SD_SPLITTER);
  if (!splitter) return;
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(splitter, GWLP_WNDPROC, (LONG_PTR)EditSplitterProc);
  // On a second call the procedure returned is EditSplitterProc itself. Storing that would make it
  // call itself without end, so the first one is kept.
  if (old != EditSplitterProc) g_splitterProc = old;
}
