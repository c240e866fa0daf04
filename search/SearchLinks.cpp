/*
 * Fills the search text from the selection or from the characters at the caret, carries a search
 * or a replace-all on into another editor window, and paints owner-drawn dialog controls. Picking
 * goes through PickSearchWord, which stores the text and its position in the SEARCH_STATE and then
 * copies it to the dialog's box when there is a dialog. The word count in that state survives
 * between calls, so repeated picks grow by one word until a caller resets it. The linking half
 * chooses a window from the host's list, notes it in the shared link fields and hands the work
 * over by message. Host callbacks and shared pointers may be null and are tested before use.
 */
#include "search/SearchLinks.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/ButtonGlyphs.h"
#include "search/SearchMarks.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"
#include "text/TextStore.h"

namespace {

enum { IDC_SEARCH_BOX = 139, IDC_LIMIT_SELECTED = 186, IDC_LINK_NEXT = 511, IDC_MULTILINE = 2133 };

// Byte limit for a text picked at the caret, combining tail included. PickSearchWord also limits
// it by characters.
constexpr int PICK_BYTES = 16380;

// Classes that make up a word at the caret: blanks, ASCII word characters, double-byte
// characters by their kind, other single bytes.
enum CharKind { KIND_BLANK, KIND_WORD, KIND_HIRAGANA, KIND_KATAKANA, KIND_KANJI, KIND_WIDE, KIND_ESCAPE, KIND_OTHER,
                KIND_CONTROL };

// n is the byte length of the character at p. The two-byte ranges follow Shift_JIS: 82 A0 is
// hiragana, 83 41 katakana, while the full-width letter 82 60 falls through to KIND_WIDE. A tab
// counts as a blank, not as a control character.
CharKind KindAt(const CText* t, const char* p, int n) {
  unsigned char b = (unsigned char)p[0];
  if (n >= 4 && b == 0x1A) return KIND_ESCAPE;
  if (n == 2) {
    unsigned char c = (unsigned char)p[1];
    if (b == 0x82 && c >= 0x9F) return KIND_HIRAGANA;
    if (b == 0x83 && c <= 0x96) return KIND_KATAKANA;
    if (b >= 0x88) return KIND_KANJI;
    return KIND_WIDE;
  }
  if (b < 0x20 || b == 0x7F) return b == '\t' ? KIND_BLANK : KIND_CONTROL;
  if (b == ' ') return KIND_BLANK;
  // Single bytes A6 to DF are half-width katakana and join ASCII words.
  if (IsIdentCharByte(t, b) || (b >= 0xA6 && b <= 0xDF)) return KIND_WORD;
  return KIND_OTHER;
}

// KIND_WIDE is left out, so a caret on a full-width letter or symbol picks nothing unless the
// caller accepts any character.
bool IsWordKind(CharKind k) { return k == KIND_WORD || k == KIND_HIRAGANA || k == KIND_KATAKANA || k == KIND_KANJI; }

// The selection as plain text (every line end as CR LF); -1 when it holds limit bytes or more.
int SelectionText(SEARCH_STATE* st, const SearchSelection& sel, char* out, int limit) {
  TextPageStore* s = SearchDocument(st->host)->store;
  int n = 0;
  for (uint32_t row = sel.firstRow; row <= sel.lastRow && row <= s->lastRow; row++) {
    if (!EnsureLinePage(s, row)) return -1;
    uint32_t len = RowLength(&s->rows[row]);
    if (row == s->lastRow) len = len >= 5 ? len - 5 : 0;   // "[EOF]" is no text
    uint32_t from = row == sel.firstRow ? sel.firstColumn : 0;
    uint32_t to = row == sel.lastRow ? sel.lastColumn : len;
    if (to > len) to = len;
    // A selection that starts beyond the row's text contributes nothing from this row, rather than
    // a negative length.
    if (from > to) from = to;
    if (n + (int)(to - from) >= limit) return -1;
    memcpy(out + n, RowBytes(s, row) + from, to - from);
    n += (int)(to - from);
    // Rows without ROW_LINE_END are joined directly to the next one. The last row adds no line
    // end, so a selection from "abc" to column 0 of the next row gives "abc" CR LF, 5 bytes.
    if (row != sel.lastRow && (s->rows[row].flags & ROW_LINE_END)) {
      if (n + 2 >= limit) return -1;
      out[n++] = '\r';
      out[n++] = '\n';
    }
  }
  out[n] = 0;
  return n;
}

// The first CR outside double-byte characters and escapes, or -1.
int FirstReturn(const CText* t, const char* text, int n) {
  for (int i = 0; i < n;) {
    if (text[i] == '\r') return i;
    // Moves by whole characters; the minimum of 1 keeps the loop from standing still.
    int step = CharBytesAt(t, text + i, text + n);
    i += step < 1 ? 1 : step;
  }
  return -1;
}

// The box and the necKeisen flag are brought up to date together; without a dialog neither
// changes. The static buffer makes this unfit for calls from several threads.
void SendToBox(SEARCH_STATE* st, HWND dialog) {
  if (!dialog) return;
  static WCHAR wide[SEARCH_TEXT_BYTES];
  InternalToWideN(wide, st->searchText, SEARCH_TEXT_BYTES);
  SetDlgItemTextW(dialog, IDC_SEARCH_BOX, wide);
  st->necKeisen = (uint8_t)HasNecKeisenBytes(SearchDocument(st->host), st->searchText, (int)st->searchLength);
}

}  // namespace

// Tests only the first byte of each character. The katakana 83 85 therefore gives no hit, although
// its second byte is 85.
int HasNecKeisenBytes(const CText* t, const char* bytes, int length) {
  const char* end = bytes + length;
  for (const char* p = bytes; p < end;) {
    unsigned char b = (unsigned char)*p;
    if (b == 0x85 || b == 0x86) return 1;
    int step = CharBytesAt(t, p, end);
    p += step < 1 ? 1 : step;
  }
  return 0;
}

// Returns 0 when nothing can be picked and 1 otherwise, but 1 may still come with an empty text,
// so callers look at picked or searchLength. Except in a window without text, the old search text
// is gone even when 0 is returned. A selection takes precedence over the word at the caret.
int PickSearchWord(SEARCH_STATE* st, HWND dialog, int fromWordStart, int anyCharacter, int keepMultiLine) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_NO_TEXT)) return 0;
  CText* t = SearchDocument(h);
  TextPageStore* s = t->store;
  st->picked = 0;
  SearchGetCaret(st);
  st->pickRow = st->caret.row;
  st->pickColumn = st->caret.column;
  SetSearchText(st, "", 0);
  SearchSelection sel;
  if (SearchGetSelection(st, &sel)) {
    const int limit = h->addinEditMode ? 100 : SEARCH_TEXT_MAX;
    static char text[SEARCH_TEXT_BYTES + 4];
    // Box selections are refused just like ones that are too long.
    int n = sel.box ? -1 : SelectionText(st, sel, text, limit);
    if (n < 0) return 0;
    int cr = FirstReturn(t, text, n);
    if (cr >= 0) {
      // A selection of one whole line, "abc" CR LF, has its CR at 3 with n = 5, so the line end is
      // dropped and "abc" remains. With a CR elsewhere, or a selection that follows the caret, the
      // text becomes empty unless keepMultiLine is set.
      if (cr + 2 == n && !sel.followsCaret) n = cr;
      else if (!keepMultiLine) n = 0;
    }
    SetSearchText(st, text, n);
    if (n > 0) {
      st->picked = 1;
      st->pickRow = sel.firstRow;
      st->pickColumn = sel.firstColumn;
    }
    SendToBox(st, dialog);
    return 1;
  }
  const uint32_t row = st->caret.row;
  if (row > s->lastRow || !EnsureLinePage(s, row)) return 0;
  uint32_t len = RowLength(&s->rows[row]);
  if (row == s->lastRow) len = len >= 5 ? len - 5 : 0;   // "[EOF]" is no text
  // Past this point the row holds at least one character, so the loop below sets at to 0 or more.
  if (st->caret.column >= len) return 0;
  const char* bytes = RowBytes(s, row);
  const char* end = bytes + len;
  // The character starts of the row, so that the walk can go back.
  int at = -1, start = 0;
  // One entry more than the row has bytes, for the end mark stored after the loop.
  int starts[MAX_ROW_BYTES + 1];
  int count = 0;
  for (int i = 0; i < (int)len;) {
    // Keeps the last start not beyond the caret, so a caret column inside a double-byte character
    // selects that whole character.
    if (i <= (int)st->caret.column) at = count;
    starts[count++] = i;
    int step = CharBytesAt(t, bytes + i, end);
    i += step < 1 ? 1 : step;
  }
  // The end mark gives the last character a size too, as kind() and the copy loop subtract
  // neighbouring starts.
  starts[count] = (int)len;
  auto kind = [&](int k) { return KindAt(t, bytes + starts[k], starts[k + 1] - starts[k]); };
  const CharKind here = kind(at);
  if (!anyCharacter && !IsWordKind(here)) return 0;
  int first = at;
  // Runs of blanks and control characters are not extended backwards.
  if (fromWordStart && here != KIND_BLANK && here != KIND_CONTROL)
    while (first > 0 && kind(first - 1) == here) first--;
  // The word's end, then as many further words as were asked for before.
  int last = at;
  while (last < count && kind(last) == here && here != KIND_CONTROL) last++;
  // Happens for a control character only. The copy loop then stops at once and the picked text is
  // empty.
  if (last == at) last++;
  // Each further word is one run of a single kind with the blanks before it. In "int a=b" with the
  // caret on "i", successive calls give "int", "int a", "int a=" and "int a=b".
  for (int w = 0; w < st->pickWords && last < count; w++) {
    while (last < count && kind(last) == KIND_BLANK) last++;
    if (last >= count || kind(last) == KIND_CONTROL) break;
    CharKind k = kind(last);
    while (last < count && kind(last) == k) last++;
  }
  st->pickWords++;
  // At the end of the row the count is taken back, so it doesn't run ahead of the words that
  // exist. In the example it stays at 3 and the next call gives the same text.
  if (last >= count && st->pickWords > 0) st->pickWords--;
  // This limit counts characters, whereas the limit for a selection counts bytes.
  const int maxChars = h->addinEditMode ? 100 : 4094;
  int n = 0, chars = 0;
  static char text[SEARCH_TEXT_BYTES];
  for (int k = first; k < last && chars < maxChars; k++) {
    int size = starts[k + 1] - starts[k];
    // Characters are copied whole or not at all, so the byte limit can't split a double-byte
    // character.
    if (kind(k) == KIND_CONTROL || n + size > PICK_BYTES) break;
    memcpy(text + n, bytes + starts[k], (size_t)size);
    n += size;
    chars++;
  }
  // Asks the host how many bytes after the copied text still belong to it as combining characters,
  // and appends them only if all fit.
  if (h->settings.combining && h->combiningLength && first + 1 <= count) {
    int tail = h->combiningLength(h, bytes, starts[first] + n, (int)len);
    if (tail > 0 && n + tail <= PICK_BYTES) {
      memcpy(text + n, bytes + starts[first] + n, (size_t)tail);
      n += tail;
    }
  }
  (void)start;
  SetSearchText(st, text, n);
  st->picked = n > 0;
  st->pickRow = row;
  // The pick position is the start of the word, which can lie before the caret.
  st->pickColumn = (uint32_t)starts[first];
  SendToBox(st, dialog);
  return 1;
}

// A selection spanning lines switches the dialog to multi-line input; anything else is left to
// PickSearchWord, unless multi-line input is already on.
void InitDialogSearchText(SEARCH_STATE* st, HWND dialog) {
  SearchSelection sel;
  if (SearchGetSelection(st, &sel) && !sel.box) {
    static char text[SEARCH_TEXT_BYTES + 4];
    int n = SelectionText(st, sel, text, SEARCH_TEXT_MAX);
    // "abc" CR LF "def" has its CR at 3 and n = 8, so it counts as multi-line. A lone line end at
    // the very end doesn't, unless the selection follows the caret; PickSearchWord trims it
    // instead.
    if (n > 0 && FirstReturn(SearchDocument(st->host), text, n) >= 0 && (FirstReturn(SearchDocument(st->host), text, n) + 2 != n || sel.followsCaret)) {
      SetSearchText(st, text, n);
      st->multiLineInput = 1;
      if (dialog) {
        CheckDlgButton(dialog, IDC_MULTILINE, BST_CHECKED);
        // CheckDlgButton sends no notification, so the command is sent by hand. The text goes in
        // afterwards, once the command has been handled.
        SendMessageW(dialog, WM_COMMAND, IDC_MULTILINE, 0);
        SendToBox(st, dialog);
        SetFocus(GetDlgItem(dialog, IDC_SEARCH_BOX));
        // The selection is cancelled below, so there is nothing left to limit the search to.
        CheckDlgButton(dialog, IDC_LIMIT_SELECTED, BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, IDC_LIMIT_SELECTED), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_LINK_NEXT), TRUE);
      }
      st->caret.row = sel.firstRow;
      st->caret.column = sel.firstColumn;
      SearchCancelSelection(st, 1);
      SearchPutCaret(st, 0, 0, 0, 0);
      return;
    }
  }
  // Multi-line input that is already on keeps its text.
  if (st->multiLineInput) return;
  // An empty box starts again with a single word; otherwise the pick grows by one word per call.
  if (dialog && GetWindowTextLengthW(GetDlgItem(dialog, IDC_SEARCH_BOX)) == 0) st->pickWords = 0;
  PickSearchWord(st, dialog, st->wholeWord, 1, 0);
  if (dialog) SendDlgItemMessageW(dialog, IDC_SEARCH_BOX, EM_SETSEL, 0, -1);
}

// Takes the word at the caret or the selection as search text without a dialog. Returns 0 when no
// text results, and then neither the options nor the history are written.
int SetSearchFromCaretCommand(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (h->barNotice) h->barNotice(h, SEARCH_BAR_SEARCHBOX_IDLE);
  // Makes this command pick exactly one word, however often it is repeated.
  st->pickWords = 0;
  LoadSearchOptions(st);
  FoldSearchString(st);
  SearchSelection sel;
  const int shown = SearchGetSelection(st, &sel);
  if (!PickSearchWord(st, nullptr, 1, 0, 0)) st->result = 0;
  if (!shown || !sel.followsCaret) {
    SearchRecord(st, SEARCH_RECORD_KEY, 27);
    SearchCancelSelection(st, 1);
  }
  if (st->searchLength == 0) return 0;
  // Both the shared options and the state's own copy are cleared, before StoreSearchOptions writes
  // the state back.
  if (SEARCH_OPTIONS_BLOCK* o = h->shared.options) o->wholeWord = o->replaceMode = 0;
  st->wholeWord = st->replaceMode = 0;
  ClearSearchRange(st);
  StoreSearchOptions(st);
  if (h->addHistory) h->addHistory(h, 0, st->searchText);
  if (!MacroRunsAnywhere(st) && h->setTitle) h->setTitle(h, st->searchText);
  UpdateFoundHighlight(st, 1);
  return 1;
}

// --- linked windows ---------------------------------------------------------------------------

int LinkTargetIndex(const LinkWindows* list, int tabOrder, int before) {
  const int n = list->count, self = list->self;
  if (n <= 1 || self < 0 || self >= n) return -1;
  if (tabOrder) return before ? (self + n - 1) % n : (self + 1) % n;
  if (before) return self == 0 ? n - 1 : self - 1;
  return self == n - 1 ? 0 : self + 1;
}

HWND FindLinkTarget(SEARCH_STATE* st, int before) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_REDRAW_FROZEN) || !h->listWindows) return nullptr;
  const int tab = h->tabMode && h->tabMode(h);
  HWND windows[256];
  // self starts at -1, so a host that doesn't find this window in its list yields no target.
  LinkWindows list = {windows, 0, -1};
  list.count = h->listWindows(h, tab, windows, 256, &list.self);
  // At either end of a tab group the neighbouring group's window comes first; only without one
  // does the search wrap within the group.
  if (tab && h->neighbourGroupWindow) {
    HWND other = nullptr;
    if (before && list.self == 0) other = h->neighbourGroupWindow(h, 1);
    else if (!before && list.self == list.count - 1) other = h->neighbourGroupWindow(h, 0);
    if (other) return other;
  }
  int k = LinkTargetIndex(&list, tab, before);
  if (k < 0) return nullptr;
  if (!tab && !before && SearchFrame(h) && list.self + 1 < list.count && windows[k] != windows[list.self + 1])
    SetWindowPos(SearchFrame(h), windows[k], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return windows[k];
}

namespace {

// A macro blocks linking only while a prompt window is open.
bool LinkBlocked(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (SharedLoopOption(st) || SearchWindowHas(h, SEARCH_WINDOW_REDRAW_FROZEN)) return true;
  const uint8_t* macro = h->shared.macroState;
  return macro && *macro && st->promptWindow;
}

}  // namespace

// Returns 1 when another window has taken over, 0 when the search stays here. The target is noted
// in the shared field before the hand-over, so it is already there when the message arrives.
int ContinueSearchInNextWindow(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (LinkBlocked(st)) return 0;
  const int forward = st->replaceDirection != 0;
  // A non-zero replaceDirection is passed as before, so it leads to the preceding window in the
  // list.
  HWND target = FindLinkTarget(st, forward);
  if (!target) return 0;
  if (uint64_t* next = h->shared.linkNextWindow) *next = (uint64_t)(uintptr_t)target;
  if (h->handOver) h->handOver(h, target, WMX_SEARCH_WRAP, (WPARAM)forward, 0, forward);
  if (st->promptWindow) SendMessageW(st->promptWindow, WM_COMMAND, IDCANCEL, 0);
  return 1;
}

// The topmost suspension is lifted again on both ways out that return 0 after it was set. After a
// successful hand-over it stays in force, as the chain is still running.
int ContinueReplaceAllInNextWindow(SEARCH_STATE* st, int wholeFile, int count) {
  SearchHost* h = st->host;
  if (LinkBlocked(st)) return 0;
  if (h->broadcast) h->broadcast(h, WMX_TOPMOST_SUSPEND, 1, 0);
  HWND target = FindLinkTarget(st, 1);
  if (!target) {
    // No window to go on in: the editors go back into the topmost band they left.
    if (h->broadcast) h->broadcast(h, WMX_TOPMOST_SUSPEND, 0, 0);
    return 0;
  }
  uint64_t* start = h->shared.linkStartWindow;
  // The chain has come full circle. With windows A, C and B visited in that order from A, B finds
  // A as its target and stops; the start field is cleared so that the finished chain leaves no
  // trace in it.
  if (st->linked && start && *start == (uint64_t)(uintptr_t)target) {
    if (uint64_t* next = h->shared.linkNextWindow) *next = (uint64_t)(uintptr_t)SearchFrame(h);
    *start = 0;
    if (h->broadcast) h->broadcast(h, WMX_TOPMOST_SUSPEND, 0, 0);
    return 0;
  }
  if (uint64_t* next = h->shared.linkNextWindow) *next = (uint64_t)-1;
  // The same message serves a plain search, whose WPARAM is 0 or 1. The top bit marks a
  // replace-all and the low bit wholeFile, so a whole-file run sends 0x80000001, with count in
  // LPARAM.
  if (h->handOver)
    h->handOver(h, target, WMX_SEARCH_WRAP, 0x80000000u | (wholeFile ? 1u : 0u), (LPARAM)count, 1);
  return 1;
}

// --- owner-drawn controls --------------------------------------------------------------------

void DrawWarningText(const DRAWITEMSTRUCT* item, COLORREF color) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  WCHAR text[1039];
  int n = GetWindowTextW(item->hwndItem, text, 1039);
  if (n <= 0) return;
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, color);
  DrawTextW(dc, text, n, &r, DT_WORDBREAK | DT_NOPREFIX);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

// Windows paints nothing for an owner-drawn button, so the pressed, disabled and focused looks are
// all made here.
static void DrawArrowButton(const DRAWITEMSTRUCT* item, int right) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT glyph = r;
  if (pressed) OffsetRect(&glyph, 1, 1);
  COLORREF c = GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  int width, height;
  TriangleGlyphSize(right, &width, &height);
  DrawGlyphBitmap(dc, &glyph, right ? GLYPH_RIGHT_TRIANGLE : GLYPH_DOWN_TRIANGLE, width, height, c, 0, 1);
  if (item->itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    // DrawFocusRect works by XOR and would erase itself if drawn twice; the FillRect above gives
    // it a fresh background on each paint.
    DrawFocusRect(dc, &f);
  }
}

void DrawRightArrowButton(const DRAWITEMSTRUCT* item) { DrawArrowButton(item, 1); }
void DrawDownArrowButton(const DRAWITEMSTRUCT* item) { DrawArrowButton(item, 0); }
