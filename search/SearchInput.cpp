/*
 * Runs the search and replacement boxes of the find and replace dialogs, from their histories to
 * the menu that inserts expression parts. A box stands either as a one-line combo or as a
 * multi-line edit with a hidden combo for its history. SwitchMultiLineInput destroys one form and
 * creates the other, so window handles, subclass procedures and history texts do not outlive a
 * switch and must be taken or set up again. The edit subclasses and the menu ask for a switch by
 * pressing the dialog's multi-line box. Text, form and options live in the dialog's SEARCH_STATE,
 * while the previous window procedures and dropped heights are shared by the whole process. The
 * additional-rule dialog and the look-behind check work on the same state.
 */
#include "search/SearchInput.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/SearchCompile.h"
#include "search/SearchDialogInt.h"
#include "search/SearchStrings.h"
#include "text/TextStore.h"
#include "platform/ModalDialog.h"

namespace {

constexpr int kMultiLineEditHeight = 60;    // dialog units
// A longer text is cut to this many UTF-16 units when its box changes form; RecreateMultiLineEdit
// keeps the whole text.
constexpr int kSwitchTextUnits = 8191;
constexpr int kDefaultDroppedHeight = 150;  // pixels, when no combo gave its own

// Previous procedures of the subclassed edits: the edit inside a one-line combo and the
// multi-line edit, for the search box and for the replacement.
WNDPROC g_comboEditProc[2];
// A slot is null until Subclass has filled it; the procedures then fall back to DefWindowProcW.
WNDPROC g_multiEditProc[2];
// The dropped height of the last combo a box had, for the combo that comes back.
int g_droppedHeight[2] = {kDefaultDroppedHeight, kDefaultDroppedHeight};

// Any id but the replacement box's gives 0. The index also serves as the replace flag of
// readHistory and as the box number of the completion call.
int BoxIndex(int id) { return id == IDC_SD_REPLACE ? 1 : 0; }

HINSTANCE InstanceOf(HWND dialog) { return (HINSTANCE)GetWindowLongPtrW(dialog, GWLP_HINSTANCE); }

// When the combo gives no information about itself its first child is taken as the edit. A null
// combo gives null.
HWND ComboEdit(HWND combo) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (combo && GetComboBoxInfo(combo, &info)) return info.hwndItem;
  return combo ? GetWindow(combo, GW_CHILD) : nullptr;
}

// Asks the window itself, not multiLineInput, as the flag and the controls can differ for a while.
// A null control gives false.
bool IsMultiLineEdit(HWND control) {
  WCHAR name[16];
  return control && GetClassNameW(control, name, 16) && !_wcsicmp(name, L"Edit") &&
         (GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE);
}

// The shared bytes of the multi-line edits: turn right (wrap) and no input return.
int SharedEditOption(const SEARCH_STATE* st, int index) {
  // Without the shared bytes both options read as 0.
  const uint8_t* bytes = st->host->shared.multiLineEdit;
  return bytes && bytes[index];
}

// Both options are kept in the negative sense: with bytes 0, 0 the edit scrolls sideways and takes
// Enter as a line break, with 1, 0 it wraps its lines and still takes Enter. An edit control fixes
// its wrapping when it is created, which is why a change of option goes through
// RecreateMultiLineEdit.
DWORD MultiLineEditStyle(const SEARCH_STATE* st) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
  if (!SharedEditOption(st, 1)) style |= ES_WANTRETURN;
  if (!SharedEditOption(st, 0)) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  return style;
}

constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;

// Carried through the history walk; count holds the texts really added, so skipped ones do not use
// up the limit.
struct FillContext {
  HWND combo;
  int count, limit;
};

// Returns 0 to end the walk once the limit is reached, 1 to go on. An empty text is passed over.
// The combo reads the text up to its terminating zero; units only tells whether there is one.
int AddHistoryText(void* context, const WCHAR* text, int units) {
  FillContext* c = static_cast<FillContext*>(context);
  if (c->count >= c->limit) return 0;
  if (units <= 0 || !text[0]) return 1;
  SendMessageW(c->combo, CB_ADDSTRING, 0, (LPARAM)text);
  c->count++;
  return 1;
}

// Rebuilds the list from nothing, so it may be called again for a combo that is already filled.
// The limit holds for the history walk only; the last highlighted string can come on top of it.
void FillHistory(SEARCH_STATE* st, HWND combo, int replace, int limit) {
  if (!combo) return;
  SearchHost* h = st->host;
  // Emptying the list empties the edit too: its text is put back.
  int units = 0;
  WCHAR* kept = ControlTextCopy(combo, &units);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  if (kept) {
    SetWindowTextW(combo, kept);
    TW_FREE(kept);
  }
  SetComboMinVisible(combo, 1);
  FillContext c = {combo, 0, limit};
  if (h->readHistory) h->readHistory(h, replace, AddHistoryText, &c);
  if (!replace && st->lastHighlightLength > 0) {
    // One buffer for the whole process; the combo takes its own copy, so it is free again after
    // the call.
    static WCHAR wide[SEARCH_TEXT_BYTES];
    InternalToWideN(wide, st->lastHighlight, SEARCH_TEXT_BYTES);
    // The exact search of a combo ignores case, so a highlighted string that differs from an entry
    // only in case is not added.
    if (wide[0] && SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)wide) == CB_ERR)
      SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)wide);
  }
  SetComboMinVisible(combo, 30);
}

// Sets up a box in the form it has now, so it has to follow the switch, not precede it. In
// multi-line form the history goes into the hidden combo, whose menu hook SwitchBox has already
// made; in one-line form the box holds its own history and is hooked here.
void InitBox(SEARCH_STATE* st, HWND dialog, int id) {
  SearchHost* h = st->host;
  const int index = BoxIndex(id);
  HWND box = GetDlgItem(dialog, id);
  if (!st->multiLineInput && h->comboHook) h->comboHook(h, SEARCH_HOOK_COMBO, dialog, box, id, id);
  if (h->comboHook) h->comboHook(h, SEARCH_HOOK_LISTS, dialog, nullptr, 0, 0);
  if (h->settings.dialogCompletion && h->completion) h->completion(h, index, box, 1);
  if (h->dialogFont) h->dialogFont(h, dialog, id, 0);
  HWND history = st->multiLineInput ? GetDlgItem(dialog, HistoryBoxOf(id)) : box;
  FillHistory(st, history, index, index ? REPLACE_HISTORY_ENTRIES : SEARCH_HISTORY_ENTRIES);
  int lineBreak = 0;
  CheckSearchWarnings(st, dialog, id, 4000, 0, &lineBreak);
  if (index) SubclassReplaceEdit(st, dialog, id);
  else SubclassSearchEdit(st, dialog, id);
}

// Re-creates one box in the other form. Returns the height it added to the dialog.
int SwitchBox(SEARCH_STATE* st, HWND dialog, int id, int on, int moveDown) {
  // Text, rectangle, stacking place, font and dropped height are all read before the old windows
  // are destroyed, as nothing can be asked of them afterwards. Old and new box share one id, so
  // the old one has to go first for GetDlgItem to find the new one.
  SearchHost* h = st->host;
  const int index = BoxIndex(id);
  HWND old = GetDlgItem(dialog, id);
  if (!old) return 0;
  int units;
  WCHAR* text = ControlTextCopy(old, &units);
  if (text && units > kSwitchTextUnits) text[kSwitchTextUnits] = 0;
  RECT r;
  GetChildRect(old, &r);
  // The replacement box moves by what the search box above it gained; the value is negative when
  // the boxes become one-line again.
  OffsetRect(&r, 0, moveDown);
  // The window before this one in the stacking order is remembered because that order is also the
  // dialog's tab order.
  HWND before = GetWindow(old, GW_HWNDPREV);
  HFONT font = (HFONT)SendMessageW(old, WM_GETFONT, 0, 0);
  HWND oldHistory = GetDlgItem(dialog, HistoryBoxOf(id));
  // In multi-line form the hidden history combo is the one that knows the dropped height. It is
  // needed because the height given when a drop-down combo is created includes its list.
  HWND droppedFrom = IsMultiLineEdit(old) ? oldHistory : old;
  if (droppedFrom) {
    RECT dropped;
    if (SendMessageW(droppedFrom, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped) && dropped.bottom > dropped.top)
      g_droppedHeight[index] = dropped.bottom - dropped.top;
  }
  const int oldHeight = r.bottom - r.top;
  // The completion is taken off while its control still exists.
  if (h->completion) h->completion(h, index, old, 0);
  DestroyWindow(old);
  if (oldHistory) DestroyWindow(oldHistory);
  HWND box;
  if (on) {
    // MapDialogRect scales by the dialog font: with a font 16 pixels high, 60 units become 60 * 16
    // / 8 = 120 pixels.
    RECT unit = {0, 0, 1, kMultiLineEditHeight};
    MapDialogRect(dialog, &unit);
    box = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, L"EDIT", L"", MultiLineEditStyle(st), r.left, r.top,
                          r.right - r.left, unit.bottom, dialog, (HMENU)(INT_PTR)id, InstanceOf(dialog), nullptr);
  } else {
    box = CreateWindowExW(0, L"COMBOBOX", L"", kComboStyle, r.left, r.top, r.right - r.left, g_droppedHeight[index],
                          dialog, (HMENU)(INT_PTR)id, InstanceOf(dialog), nullptr);
  }
  if (!box) {
    if (text) TW_FREE(text);
    return 0;
  }
  if (font) SendMessageW(box, WM_SETFONT, (WPARAM)font, FALSE);
  RECT made;
  // Measured after the font is set, as a combo fits its field height to the font whatever height
  // was asked for.
  GetChildRect(box, &made);
  const int added = (made.bottom - made.top) - oldHeight;
  SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog);
  if (on) {
    // The layout record takes in the added height so that later resizing starts from the taller
    // dialog. If an edit of 120 pixels replaces a combo of 24, start and minimum both grow by 96.
    if (place) {
      place->layout.start.bottom += added;
      place->minimumHeightAdded += added;
    }
    st->dialog.editMinTop[index] = made.top;
    st->dialog.editMinHeight[index] = made.bottom - made.top;
    if (added) st->dialog.editAdded[index] = added;
    // An edit has no list, so a combo without WS_VISIBLE just below it keeps the history. Its own
    // id differs from the box's, but it is hooked with the box's id as the history id.
    HWND history = CreateWindowExW(0, L"COMBOBOX", L"", kComboStyle & ~WS_VISIBLE, made.left, made.bottom,
                                   made.right - made.left, g_droppedHeight[index], dialog,
                                   (HMENU)(INT_PTR)HistoryBoxOf(id), InstanceOf(dialog), nullptr);
    if (history && font) SendMessageW(history, WM_SETFONT, (WPARAM)font, FALSE);
    if (history && h->comboHook) {
      h->comboHook(h, SEARCH_HOOK_COMBO, dialog, history, HistoryBoxOf(id), id);
      h->comboHook(h, SEARCH_HOOK_LISTS, dialog, nullptr, 0, 0);
    }
    ShowDlgItem(dialog, DropButtonOf(id), TRUE);
  } else {
    if (place) {
      // The amount stored when the edit was made is taken back, not the difference measured now,
      // because the edit may have been resized since.
      place->layout.start.bottom -= st->dialog.editAdded[index];
      place->minimumHeightAdded -= st->dialog.editAdded[index];
    }
    ShowDlgItem(dialog, DropButtonOf(id), FALSE);
  }
  if (text) {
    SetWindowTextW(box, text);
    TW_FREE(text);
  }
  // Puts the new box back at the old place in the tab order, or first when nothing stood before
  // it.
  SetWindowPos(box, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // With 96 pixels stored, switching on returned 96 and switching off returns -96, which the
  // caller adds to the dialog's height.
  return on ? added : -st->dialog.editAdded[index];
}

// Re-creates a multi-line edit with the current shared edit options, keeping its text.
void RecreateMultiLineEdit(SEARCH_STATE* st, HWND dialog, int id) {
  // Does nothing for a one-line box. Position, size, extended style, font and tab order carry
  // over, and the hidden history combo stays as it is, so the dialog's layout does not change.
  HWND old = GetDlgItem(dialog, id);
  if (!IsMultiLineEdit(old)) return;
  int units;
  WCHAR* text = ControlTextCopy(old, &units);
  RECT r;
  GetChildRect(old, &r);
  HWND before = GetWindow(old, GW_HWNDPREV);
  HFONT font = (HFONT)SendMessageW(old, WM_GETFONT, 0, 0);
  const DWORD exStyle = (DWORD)GetWindowLongPtrW(old, GWL_EXSTYLE);
  DestroyWindow(old);
  HWND box = CreateWindowExW(exStyle, L"EDIT", L"", MultiLineEditStyle(st), r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dialog, (HMENU)(INT_PTR)id, InstanceOf(dialog), nullptr);
  if (!box) {
    if (text) TW_FREE(text);
    return;
  }
  if (font) SendMessageW(box, WM_SETFONT, (WPARAM)font, FALSE);
  SetWindowPos(box, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Tab stops and subclass belonged to the destroyed window and have to be given to the new one.
  SetEditTabStops(st, dialog, id);
  if (BoxIndex(id)) SubclassReplaceEdit(st, dialog, id);
  else SubclassSearchEdit(st, dialog, id);
  if (text) {
    SetWindowTextW(box, text);
    TW_FREE(text);
  }
}

// --- the expression menus ------------------------------------------------------------------------

struct MenuItem {
  // The command of the menu item. Separators carry one too, but it is not given to the menu.
  int id;
  const char* shown;        // null: a separator
  const char* description;
  const char* inserted;     // null: the shown text
};

// Where the shown text holds a placeholder word, the third text is what goes into the box:
// "(?=expression)" inserts "(?=)". Without it the shown text goes in as it stands, so "{n,m}" is
// inserted with its letters for the user to overwrite.
const MenuItem kSearchItems[] = {
    {100, "[]", "Character class", nullptr},
    {101, "[^]", "Character class (except)", nullptr},
    {102, "()", "Group", nullptr},
    {103, "^", "Top of line", nullptr},
    {104, "$", "End of line", nullptr},
    {105, ".", "Any character", nullptr},
    {106, "*", "Repeat more than 0 time", nullptr},
    {107, "+", "Repeat more than 1 time", nullptr},
    {108, "?", "Maybe", nullptr},
    {109, "|", "Or", nullptr},
    {110, nullptr, nullptr, nullptr},
    {111, "\\n", "Return", nullptr},
    {112, "\\t", "Tab", nullptr},
    {113, "\\", "&Escape", nullptr},   // the submenu
    {114, nullptr, nullptr, nullptr},
    {115, "{n}", "n times", nullptr},
    {116, "{n,}", "More than n times", nullptr},
    {117, "{n,m}", "More than n times, less than m times", nullptr},
    {118, "(?=expression)", "Match after", "(?=)"},
    {119, "(?!expression)", "Not match after", "(?!)"},
    {120, "(?<=expression)", "Match before", "(?<=)"},
    {121, "(?<!expression)", "Not match before", "(?<!)"},
    {122, nullptr, nullptr, nullptr},
    {123, "()", "Target of tag", nullptr},
    {124, "\\1", "Tag(\\1,\\2,...)", nullptr},
    {125, "(?\\1)", "Force match tag", nullptr},
    {126, nullptr, nullptr, nullptr},
    {127, "*?", "Repeat more than 0 time (shortest)", nullptr},
    {128, "+?", "Repeat more than 1 time (shortest)", nullptr},
    {129, nullptr, nullptr, nullptr},
    {130, "(?#comment)", "Comment", "(?#)"},
    {131, "(?:expression)", "Group(not target of \\1,\\2...)", "(?:)"},
    {132, nullptr, nullptr, nullptr},
    {133, "Help", nullptr, nullptr},
};

// The escapes of the library's dialect. "\b" outside a class is a word boundary there,
// as "\y" is; inside a class it stays the backspace.
// The menu tables only look alike: each holds its own menu's ids, texts and insertions.
const MenuItem kEscapeItems[] = {
    {301, "\\xhh", "Character code (hex)", nullptr},
    {302, "\\<", "Begin word", nullptr},
    {303, "\\>", "End word", nullptr},
    {304, "\\w", "Word", nullptr},
    {305, nullptr, nullptr, nullptr},
    {306, "\\s", "Space", nullptr},
    {307, "\\d", "Same as [0-9]", nullptr},
    {308, "\\c", "Same as [a-zA-Z0-9_]", nullptr},
    {309, "\\i", "Same as [a-zA-Z_]", nullptr},
    {310, "\\y", "Word boundaries", nullptr},
    {311, "\\Q to \\E", "Ignore meta character", nullptr},
    {312, "\\b", "Word boundaries (as \\y; [\\b] is backspace)", nullptr},
};

// These ids overlap those of kSearchItems: 105 is "\0" here and "." there. A chosen id therefore
// means something only together with forReplacement.
const MenuItem kReplaceItems[] = {
    {100, "\\n", "Return", nullptr},
    {101, "\\t", "Tab", nullptr},
    {102, "\\\\", "Character of '\\'", nullptr},
    {103, "\\xhh", "Character code (hex)", nullptr},
    {104, nullptr, nullptr, nullptr},
    {105, "\\0", "Search string", nullptr},
    {106, "\\1", "Tag of search string(\\1,\\2,...)", nullptr},
    {107, "\\(0,ToUpper)", "Convert To Upper-case", nullptr},
    {108, "\\(0,ToLower)", "Convert To Lower-case", nullptr},
    {109, "\\(tag,function,module,parameter)", "Convert by Convert-module", nullptr},
};

// The position in this string is the command's offset from SIM_ESCAPE_FIRST, both when the menu is
// built and when a choice is looked up: offset 9 is the dot and inserts "\.".
const char kEscapedCharacters[] = "\\[](){}^$.*+?|";

// The tab character sends the description to the menu's right-hand column. Texts beyond 199
// characters would be cut.
void AppendItem(HMENU menu, const MenuItem& item) {
  if (!item.shown) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  char text[200];
  if (item.description) snprintf(text, sizeof text, "%s\t%s", item.shown, item.description);
  else snprintf(text, sizeof text, "%s", item.shown);
  WCHAR wide[200];
  InternalToWideN(wide, text, 200);
  AppendMenuW(menu, MF_STRING, (UINT_PTR)item.id, wide);
}

// Returns null when no menu can be made. Once attached as a submenu it is destroyed together with
// its parent.
HMENU EscapeMenu() {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (int i = 0; kEscapedCharacters[i]; i++) {
    WCHAR text[64];
    const WCHAR c = (WCHAR)kEscapedCharacters[i];
    swprintf(text, 64, L"\\%c\tCharacter of '%c'", c, c);
    AppendMenuW(menu, MF_STRING, (UINT_PTR)(SIM_ESCAPE_FIRST + i), text);
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const MenuItem& item : kEscapeItems) AppendItem(menu, item);
  return menu;
}

void AppendExpressionMenu(HMENU menu, int forReplacement) {
  if (forReplacement) {
    for (const MenuItem& item : kReplaceItems) AppendItem(menu, item);
    return;
  }
  for (const MenuItem& item : kSearchItems) {
    // The table's entry only marks the place of the submenu; if the submenu cannot be made, the
    // entry is left out.
    if (item.id == 113) {
      if (HMENU escapes = EscapeMenu()) AppendMenuW(menu, MF_POPUP, (UINT_PTR)escapes, L"\\\t&Escape");
      continue;
    }
    AppendItem(menu, item);
  }
}

// The selection holds a logical line end before its last row.
bool SelectionHasLineBreak(SEARCH_STATE* st) {
  // False for no selection, a box selection or no document. A row that is merely wrapped lacks
  // ROW_LINE_END and does not count. For a selection from row 3 to row 4 only row 3 is looked at,
  // since a line end in the last row lies behind the selection.
  SearchSelection sel;
  if (!SearchGetSelection(st, &sel) || sel.box || !SearchDocument(st->host)) return false;
  const TextPageStore* s = SearchDocument(st->host)->store;
  for (uint32_t row = sel.firstRow; row < sel.lastRow && row < s->lastRow; row++)
    if (s->rows[row].flags & ROW_LINE_END) return true;
  return false;
}

void AppendToBox(SEARCH_STATE* st, HWND dialog, int targetId, const char* insert) {
  // Adds the text at the end of the box, wherever the caret was. A box that already holds more
  // than SEARCH_INPUT_MENU_LIMIT bytes is left unchanged.
  static char current[SEARCH_TEXT_BYTES];
  const int bytes = ReadDialogText(st, dialog, targetId, 0, current, SEARCH_TEXT_BYTES, nullptr, SEARCH_TEXT_BYTES);
  if (bytes > SEARCH_INPUT_MENU_LIMIT) return;
  HWND target = GetDlgItem(dialog, targetId);
  HWND edit = IsMultiLineEdit(target) ? target : ComboEdit(target);
  WIDETEXT w;
  const WCHAR* wide = WideTextOf(&w, insert);
  if (edit) {
    const int end = GetWindowTextLengthW(edit);
    // Focus comes first, so that a selection made on taking it cannot undo the caret placed next.
    // EM_REPLACESEL with TRUE lets the user undo the insertion.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, end, end);
    SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)wide);
  }
  // The length is asked again because the text has just grown; the caret ends behind the
  // insertion.
  const int end = GetWindowTextLengthW(target);
  if (IsMultiLineEdit(target)) SendMessageW(target, EM_SETSEL, end, end);
  else SendMessageW(target, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
  // Posted, so the dialog deals with the changed box after this command has returned.
  PostMessageW(dialog, WMX_SEARCH_BOX_CHANGED, (WPARAM)targetId, 0);
}

void ToggleEditOption(SEARCH_STATE* st, HWND dialog, int targetId, int option) {
  HWND target = GetDlgItem(dialog, targetId);
  if (!IsMultiLineEdit(target)) return;
  // The present setting is read from the edit's styles, and the opposite is stored for the new
  // edit to read. With a horizontal scroll bar, turn right is off: now is 0, the byte becomes 1,
  // and the edit comes back wrapping.
  const LONG_PTR style = GetWindowLongPtrW(target, GWL_STYLE);
  // option 0: turn right (no horizontal scrolling); 1: no input return
  const int now = option == 0 ? !(style & WS_HSCROLL) : !(style & ES_WANTRETURN);
  if (uint8_t* bytes = st->host->shared.multiLineEdit) bytes[option] = (uint8_t)!now;
  // The options are common to both boxes, so a visible replacement edit is made anew as well,
  // whichever box the menu was opened for.
  RecreateMultiLineEdit(st, dialog, IDC_SD_SEARCH);
  HWND replace = GetDlgItem(dialog, IDC_SD_REPLACE);
  if (replace && IsWindowVisible(replace)) RecreateMultiLineEdit(st, dialog, IDC_SD_REPLACE);
  // The handle from above may belong to a destroyed window, so the box is looked up again.
  target = GetDlgItem(dialog, targetId);
  SetFocus(target);
  const int end = GetWindowTextLengthW(target);
  SendMessageW(target, EM_SETSEL, end, end);
}

// --- edit subclasses ---------------------------------------------------------------------------------

HWND DialogOfEdit(HWND edit) {
  // The edit inside a combo is the dialog's grandchild, a multi-line edit its child.
  HWND parent = GetParent(edit);
  WCHAR name[16];
  if (parent && GetClassNameW(parent, name, 16) && !_wcsicmp(name, L"ComboBox")) return GetParent(parent);
  return parent;
}

// Looks at the Unicode text first and at the narrow formats only when there is none. The data
// stays the clipboard's own, so it is unlocked but not freed. A clipboard that cannot be opened
// gives false, which leads to an ordinary paste.
bool ClipboardHasInnerBreak(HWND owner) {
  if (!OpenClipboard(owner)) return false;
  bool found = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const WCHAR* text = static_cast<const WCHAR*>(GlobalLock(data))) {
      found = HasLineBreakWide(text, 1) != 0;
      GlobalUnlock(data);
    }
  } else {
    HANDLE narrow = GetClipboardData(CF_TEXT);
    if (!narrow) narrow = GetClipboardData(CF_OEMTEXT);
    if (narrow) {
      if (const char* text = static_cast<const char*>(GlobalLock(narrow))) {
        found = HasLineBreak(text, 1) != 0;
        GlobalUnlock(narrow);
      }
    }
  }
  // Has to be closed before the caller sends WM_PASTE, as the edit then opens the clipboard
  // itself.
  CloseClipboard();
  return found;
}

// Handles the edit inside a one-line combo. Its main work is a paste of several lines, which this
// edit cannot hold: the dialog is switched to multi-line input and the paste is repeated there.
// Before the dialog has its state, messages just pass through.
LRESULT ComboEditProc(int index, HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = DialogOfEdit(edit);
  SEARCH_STATE* st = dialog ? SearchDialogState(dialog) : nullptr;
  WNDPROC previous = g_comboEditProc[index];
  if (st) {
    SearchHost* h = st->host;
    switch (message) {
      case WM_CUT:
      case WM_COPY:
        if (h->addinEditMode && h->addinClipboard && h->addinClipboard(h, edit, message)) return 0;
        break;
      case WM_PASTE: {
        // In the add-in's mode a paste never switches the form; if the add-in does not take it,
        // the edit pastes as usual.
        if (h->addinEditMode) {
          if (h->addinClipboard && h->addinClipboard(h, edit, message)) return 0;
          break;
        }
        if (!ClipboardHasInnerBreak(edit)) break;
        const int id = index ? IDC_SD_REPLACE : IDC_SD_SEARCH;
        // This edit goes with its combo box; the paste goes to the multi-line edit.
        CheckBox(dialog, IDC_SD_MULTILINE, 1);
        PressDialogButton(dialog, IDC_SD_MULTILINE);
        // The id now names the new window, while edit may be destroyed already; for that reason
        // the message is not passed on to the previous procedure either.
        HWND multi = GetDlgItem(dialog, id);
        if (IsMultiLineEdit(multi)) {
          // The box is emptied first, so the pasted text replaces what the combo held instead of
          // joining it.
          SetWindowTextW(multi, L"");
          SendMessageW(multi, WM_PASTE, 0, 0);
          SetFocus(multi);
          // Makes the next undo in this edit lead back to one-line input (MultiEditProc).
          st->dialog.editChanges = 1;
        }
        return 0;
      }
    }
  }
  return previous ? CallWindowProcW(previous, edit, message, wParam, lParam) : DefWindowProcW(edit, message, wParam, lParam);
}

LRESULT MultiEditProc(int index, HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(edit);
  SEARCH_STATE* st = dialog ? SearchDialogState(dialog) : nullptr;
  WNDPROC previous = g_multiEditProc[index];
  if (st) {
    const int id = index ? IDC_SD_REPLACE : IDC_SD_SEARCH;
    switch (message) {
      case WM_SYSKEYDOWN:
        if (wParam == VK_BACK) {
          // Alt+Backspace is sent as WM_UNDO to this same window, so it runs through the undo case
          // below and can also end multi-line input.
          SendMessageW(edit, WM_UNDO, 0, 0);
          return 0;
        }
        // Alt+Up and Alt+Down drop the list of the hidden history combo, as a combo would do with
        // its own. The keys are used up even when that combo is absent.
        if (wParam == VK_UP || wParam == VK_DOWN) {
          HWND history = GetDlgItem(dialog, HistoryBoxOf(id));
          if (history) {
            SetFocus(history);
            SendMessageW(history, CB_SHOWDROPDOWN, TRUE, 0);
          }
          return 0;
        }
        break;
      case WM_UNDO:
      case EM_UNDO:
        if (st->dialog.editChanges > 0) {
          // Right after the switch an Undo means: not multi-line after all.
          SetWindowTextW(edit, L"");
          CheckBox(dialog, IDC_SD_MULTILINE, 0);
          PressDialogButton(dialog, IDC_SD_MULTILINE);
          // The button press may have destroyed this edit, so the message must not go on to the
          // previous procedure.
          return 0;
        }
        break;
    }
  }
  return previous ? CallWindowProcW(previous, edit, message, wParam, lParam) : DefWindowProcW(edit, message, wParam, lParam);
}

// A window procedure is not told which box it serves, so each pair of box and form has its own
// entry that supplies the index.
LRESULT CALLBACK SearchComboEditProc(HWND e, UINT m, WPARAM w, LPARAM l) { return ComboEditProc(0, e, m, w, l); }
LRESULT CALLBACK ReplaceComboEditProc(HWND e, UINT m, WPARAM w, LPARAM l) { return ComboEditProc(1, e, m, w, l); }
LRESULT CALLBACK SearchMultiEditProc(HWND e, UINT m, WPARAM w, LPARAM l) { return MultiEditProc(0, e, m, w, l); }
LRESULT CALLBACK ReplaceMultiEditProc(HWND e, UINT m, WPARAM w, LPARAM l) { return MultiEditProc(1, e, m, w, l); }

// Picks procedure and slot by the form the box has now. A box or inner edit that does not exist is
// passed over.
void Subclass(HWND dialog, int id, int index) {
  HWND box = GetDlgItem(dialog, id);
  if (!box) return;
  const bool multi = IsMultiLineEdit(box);
  HWND edit = multi ? box : ComboEdit(box);
  if (!edit) return;
  WNDPROC proc = multi ? (index ? ReplaceMultiEditProc : SearchMultiEditProc)
                       : (index ? ReplaceComboEditProc : SearchComboEditProc);
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(edit, GWLP_WNDPROC, (LONG_PTR)proc);
  WNDPROC* slot = multi ? &g_multiEditProc[index] : &g_comboEditProc[index];
  // If the edit was subclassed already, the value returned is our own procedure; storing it would
  // make the procedure call itself without end.
  if (old != proc) *slot = old;
}

// --- the additional-rule dialog -----------------------------------------------------------------------

struct RuleTarget {
  // The dialog's check box, its bit in ruleTargets, and the word the rule label shows for it.
  int control;
  uint32_t bit;
  const char* name;
};
// The order here is the order of the names in the label. RuleProc compares its count with 6, the
// number of entries, so a new entry changes that test too.
const RuleTarget kRuleTargets[] = {
    {IDC_RULE_NORMAL, 0x01, "Normal"}, {IDC_RULE_COMMENT, 0x02, "Comment"},
    {IDC_RULE_IFDEF, 0x04, "Disabled part of #ifdef"}, {IDC_RULE_SCRIPT, 0x08, "Script"},
    {IDC_RULE_STRING, 0x10, "String"}, {IDC_RULE_TAG, 0x20, "HTML/XML tag"},
};

// Lies on the stack of RunAdditionalRuleDialog, which is enough because the modal dialog ends
// before that function returns.
struct RuleDialog {
  SEARCH_STATE* st;
  HWND owner;
};

INT_PTR CALLBACK RuleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RuleDialog* rd = reinterpret_cast<RuleDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      rd = reinterpret_cast<RuleDialog*>(lParam);
      for (const RuleTarget& t : kRuleTargets) CheckBox(dialog, t.control, (rd->st->ruleTargets & t.bit) != 0);
      CheckRadioButton(dialog, IDC_RULE_ONLY, IDC_RULE_SKIP, rd->st->ruleMode ? IDC_RULE_SKIP : IDC_RULE_ONLY);
      return TRUE;
    case WM_COMMAND:
      // The pointer is null until WM_INITDIALOG has stored it.
      if (!rd) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK: {
          uint32_t bits = 0;
          int count = 0;
          for (const RuleTarget& t : kRuleTargets)
            if (IsBoxChecked(dialog, t.control)) {
              bits |= t.bit;
              count++;
            }
          SEARCH_STATE* st = rd->st;
          // A rule needs at least one target and not all six, since neither extreme picks out a
          // part of the text. Comment and String give the bits 0x02 | 0x10 = 0x12 with count 2 and
          // are kept; otherwise the rule is cleared and switched off.
          if (count > 0 && count < 6) {
            st->ruleTargets = bits;
            st->ruleMode = (uint8_t)IsBoxChecked(dialog, IDC_RULE_SKIP);
            EndDialog(dialog, 1);
            return TRUE;
          }
          st->ruleMode = 0;
          st->ruleTargets = 0;
          st->ruleWord2 = 0;
          SearchMessageBox(st, "Rule is clear.\nAdditional rule was disabled.", nullptr, MB_OK | MB_ICONINFORMATION);
          // Setting a check from code sends no notification, so the owner gets the command by hand
          // and can react as if the user had cleared the box.
          CheckBox(rd->owner, IDC_SD_RULE, 0);
          SendMessageW(rd->owner, WM_COMMAND, IDC_SD_RULE, 0);
          EndDialog(dialog, 2);
          return TRUE;
        }
        // Cancel leaves targets and mode in the state as they were.
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case SDCMD_HELP: SearchDialogHelp(rd->st, SEARCH_HELP_FIND); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// --- history boxes -------------------------------------------------------------------------------------

void InitFindCombo(SEARCH_STATE* st, HWND dialog) { InitBox(st, dialog, IDC_SD_SEARCH); }

void InitReplaceCombos(SEARCH_STATE* st, HWND dialog) {
  InitBox(st, dialog, IDC_SD_SEARCH);
  InitBox(st, dialog, IDC_SD_REPLACE);
}

// Switches the search box first, then the replacement box (replaceId 0: there is none), and
// resizes the dialog by the sum. If each edit adds 96 pixels, the replacement box moves down 96
// and the dialog grows by 192. Returns 0 when the form was right already, else the result of the
// resize. The new boxes have no history texts and no subclass yet; InitFindCombo and
// InitReplaceCombos give them both.
int SwitchMultiLineInput(SEARCH_STATE* st, HWND dialog, int searchId, int replaceId, int on) {
  // The controls tell the form they are in (the flag may have been set ahead of them).
  if (IsMultiLineEdit(GetDlgItem(dialog, searchId)) == !!on) {
    st->multiLineInput = (uint8_t)(on ? 1 : 0);
    return 0;
  }
  const int added = SwitchBox(st, dialog, searchId, on, 0);
  int total = added;
  if (replaceId) {
    total += SwitchBox(st, dialog, replaceId, on, added);
    ShowDlgItem(dialog, IDC_SD_SPLITTER, on);
  }
  if (on) {
    SetEditTabStops(st, dialog, searchId);
    SetEditTabStops(st, dialog, replaceId);
  }
  st->multiLineInput = (uint8_t)(on ? 1 : 0);
  // SetWindowPos sends the size messages before it returns, so the flag stands for exactly this
  // resize and not for one by the user.
  st->dialog.relayout = 1;
  RECT r;
  GetWindowRect(dialog, &r);
  const int result = SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + total,
                                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  st->dialog.relayout = 0;
  // From here an undo in the new edit means going back to one-line input (MultiEditProc).
  if (on) st->dialog.editChanges = 1;
  return result;
}

// --- the input menu ----------------------------------------------------------------------------------------

HMENU BuildInputMenu(SEARCH_STATE* st, HWND dialog, int targetId, int forReplacement) {
  // The caller destroys the menu. Items on the box itself appear only for purpose 0, the
  // expressions only when the regular expression box is checked; with neither the menu is empty.
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  const int regex = IsBoxChecked(dialog, IDC_SD_REGEX);
  const int multi = st->multiLineInput;
  bool any = false;
  if (st->dialogPurpose == 0) {
    if (targetId == IDC_SD_SEARCH && SelectionHasLineBreak(st)) {
      AppendMenuW(menu, MF_STRING, SIM_GET_SELECTION, L"Get selection");
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    const SearchDialogGeometry* g = SearchDialogGeometryOf(dialog);
    AppendMenuW(menu, MF_STRING | (multi ? MF_CHECKED : 0) | (st->host->addinEditMode ? MF_GRAYED : 0), SIM_MULTILINE,
                L"Multi line(&1)");
    // Offered only while multi-line input is on but not yet remembered for the next opening.
    if (multi && g && !(g->ext & SEARCHDLG_EXT_MULTILINE))
      AppendMenuW(menu, MF_STRING, SIM_MEMORY_MULTILINE, L"Memory multi line");
    HWND target = GetDlgItem(dialog, targetId);
    const LONG_PTR style = target ? GetWindowLongPtrW(target, GWL_STYLE) : 0;
    // Both edit options are properties of the multi-line edit, so in one-line form they are
    // grayed. Their check marks come from the edit's real styles.
    const UINT enabled = multi ? 0 : MF_GRAYED;
    AppendMenuW(menu, MF_STRING | enabled | (multi && !(style & WS_HSCROLL) ? MF_CHECKED : 0), SIM_TURN_RIGHT,
                L"Turn right(&2)");
    AppendMenuW(menu, MF_STRING | enabled | (multi && (style & ES_WANTRETURN) ? MF_CHECKED : 0), SIM_INPUT_RETURN,
                L"Enable input return(&3)");
    any = true;
  }
  if (regex) {
    if (any) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendExpressionMenu(menu, forReplacement);
  }
  return menu;
}

// Gives the text a command inserts, or null when it inserts nothing, as for separators and unknown
// ids. For an escaped character the result lies in a static buffer that the next such call
// overwrites.
const char* InputMenuItemText(int item, int forReplacement) {
  if (forReplacement) {
    for (const MenuItem& m : kReplaceItems)
      if (m.id == item && m.shown) return m.inserted ? m.inserted : m.shown;
    return nullptr;
  }
  static char escaped[3];
  // The size counts the terminating zero, hence the 1 taken off: 14 characters give the offsets 0
  // to 13.
  if (item >= SIM_ESCAPE_FIRST && item < SIM_ESCAPE_FIRST + (int)sizeof kEscapedCharacters - 1) {
    escaped[0] = '\\';
    escaped[1] = kEscapedCharacters[item - SIM_ESCAPE_FIRST];
    escaped[2] = 0;
    return escaped;
  }
  for (const MenuItem& m : kEscapeItems)
    if (m.id == item && m.shown) return m.inserted ? m.inserted : m.shown;
  // The help and submenu entries have a shown text as well, but it must not get into the box.
  for (const MenuItem& m : kSearchItems)
    if (m.id == item && m.shown && m.id != SIM_EXPRESSION_HELP && m.id != 113) return m.inserted ? m.inserted : m.shown;
  return nullptr;
}

// Commands that act on the dialog return from the switch; whatever is left is looked up as a text
// to insert. Item 0 means the menu was closed without a choice, and only the focus goes back to
// the box.
void InputMenuCommand(SEARCH_STATE* st, HWND dialog, int targetId, int forReplacement, int item) {
  SearchDialogGeometry* g = SearchDialogGeometryOf(dialog);
  switch (item) {
    case 0: SetFocus(GetDlgItem(dialog, targetId)); return;
    case SIM_GET_SELECTION: SendMessageW(dialog, WM_COMMAND, SDCMD_TAKE_TEXT, 0); return;
    case SIM_MULTILINE:
      // Has to come before the button press, which can change multiLineInput. Turning multi-line
      // input on here also remembers it, turning it off forgets it.
      if (g) {
        if (!st->multiLineInput) g->ext |= SEARCHDLG_EXT_MULTILINE;
        else if (g->ext & SEARCHDLG_EXT_MULTILINE) g->ext &= ~SEARCHDLG_EXT_MULTILINE;
      }
      ToggleBox(dialog, IDC_SD_MULTILINE);
      PressDialogButton(dialog, IDC_SD_MULTILINE);
      return;
    case SIM_MEMORY_MULTILINE:
      if (g) g->ext |= SEARCHDLG_EXT_MULTILINE;
      return;
    case SIM_TURN_RIGHT: ToggleEditOption(st, dialog, targetId, 0); return;
    case SIM_INPUT_RETURN: ToggleEditOption(st, dialog, targetId, 1); return;
    case SIM_EXPRESSION_HELP:
      if (!forReplacement) {
        SearchDialogHelp(st, SEARCH_HELP_EXPRESSION);
        return;
      }
      break;
  }
  if (const char* insert = InputMenuItemText(item, forReplacement)) AppendToBox(st, dialog, targetId, insert);
}

void ShowInputMenu(HWND dialog, int buttonId, int targetId, int forReplacement) {
  SEARCH_STATE* st = SearchDialogState(dialog);
  if (!st) return;
  HMENU menu = BuildInputMenu(st, dialog, targetId, forReplacement);
  if (!menu) return;
  const int item = GetMenuItemCount(menu) > 0 ? (int)TrackButtonMenu(dialog, buttonId, menu) : 0;
  // The menu can go before the command runs, as only the chosen number is needed from it.
  DestroyMenu(menu);
  InputMenuCommand(st, dialog, targetId, forReplacement, item);
}

// --- subclasses and tab stops -----------------------------------------------------------------------------

void SubclassSearchEdit(SEARCH_STATE* st, HWND dialog, int id) {
  // With any other purpose the search edit keeps its plain behaviour, so a paste of several lines
  // does not switch the form.
  if (st->dialogPurpose != 0) return;
  Subclass(dialog, id, 0);
}

void SubclassReplaceEdit(SEARCH_STATE*, HWND dialog, int id) { Subclass(dialog, id, 1); }

// Id 0, a missing control and a one-line box are all ignored, so callers need not test for them.
void SetEditTabStops(SEARCH_STATE* st, HWND dialog, int id) {
  if (!id) return;
  HWND edit = GetDlgItem(dialog, id);
  if (!IsMultiLineEdit(edit)) return;
  const int width = st->host->settings.tabWidth > 0 ? st->host->settings.tabWidth : 8;
  // The edit counts tab stops in quarters of an average character width: 8 characters are 32
  // units. A single value is repeated across the line.
  int stop = 4 * width;
  SendMessageW(edit, EM_SETTABSTOPS, 1, (LPARAM)&stop);
}

// --- the additional rule ------------------------------------------------------------------------------------

int RunAdditionalRuleDialog(SEARCH_STATE* st, HWND owner) {
  // The shared flag reads 0 while the rule dialog stands and then gets its earlier value back; a
  // null pointer means there is no flag to keep.
  uint8_t* open = st->host->shared.findDialogOpen;
  const uint8_t was = open ? *open : 0;
  if (open) *open = 0;
  RuleDialog rd = {st, owner};
  const INT_PTR result =
      RunModalDialog(nullptr, MAKEINTRESOURCEW(IDD_ADDITIONAL_RULE), owner, RuleProc, (LPARAM)&rd, MODAL_PROGRAM_FONT);
  if (open) *open = was;
  // Done for every result, because an OK without a usable choice clears the rule and so the label
  // too.
  ShowRuleLabel(st, owner);
  // 1 means only that a new rule was taken over; a cleared rule, Cancel and a dialog that could
  // not be run all give 2.
  return result == 1 ? 1 : 2;
}

// Targets 0x12 give "Comment, String only." or, with skip set, "Comment, String skip."; no targets
// give an empty text.
void RuleLabelText(uint32_t targets, int skip, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  int n = 0;
  for (const RuleTarget& t : kRuleTargets) {
    if (!(targets & t.bit)) continue;
    // snprintf returns the length the whole text would need, so n reaching size means it was cut.
    // The part that fitted is still terminated, and no ending is added.
    n += snprintf(out + n, n < size ? (size_t)(size - n) : 0, "%s%s", n ? ", " : "", t.name);
    if (n >= size) return;
  }
  if (n) snprintf(out + n, (size_t)(size - n), "%s", skip ? " skip." : " only.");
}

void ShowRuleLabel(SEARCH_STATE* st, HWND dialog) {
  char text[200];
  RuleLabelText(st->ruleTargets, st->ruleMode, text, sizeof text);
  if (HWND label = GetDlgItem(dialog, IDC_SD_RULE_TEXT)) SetControlInternalText(label, text);
}

// --- "\n" in a look-behind ----------------------------------------------------------------------------------

int HasLookbehindNewline(const char* text, int length) {
  // lookbehindDepth is the depth outside the look-behind being scanned, -1 when there is none. In
  // "(?<=a\n)b" the group opens with lookbehindDepth 0 and depth 1, and the "\n" is found inside.
  // In "(?<=a)\n" the closing bracket brings depth back to 0, which ends the look-behind before
  // the "\n" is reached.
  int depth = 0, lookbehindDepth = -1;
  for (int i = 0; i < length;) {
    const unsigned char b = (unsigned char)text[i];
    // A 0x1A begins a unit of four bytes, whose later bytes must not be taken for brackets or
    // backslashes.
    if (b == 0x1A && i + 4 <= length) {
      i += 4;
      continue;
    }
    // Lead bytes of two-byte Shift_JIS characters. The second byte can equal a backslash, as in
    // 0x95 0x5C, so both are skipped together.
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      i += 2;
      continue;
    }
    if (b == '\\') {
      if (i + 1 >= length) break;
      const char next = text[i + 1];
      if (next == 'n' && lookbehindDepth >= 0) return 1;
      // Skipping the escaped character keeps "\(" and "\)" out of the depth. After "\x" one digit
      // is skipped too; a second digit means nothing to this scan and passes as an ordinary
      // character.
      i += next == 'x' ? 3 : 2;
      continue;
    }
    if (b == '(') {
      // Only the outermost look-behind is noted; one nested in it just raises the depth. In
      // "(?<=(a)\n)" the inner group returns the depth to 1, not 0, so the "\n" still counts as
      // inside.
      if (lookbehindDepth < 0 && i + 3 < length && text[i + 1] == '?' && text[i + 2] == '<' &&
          (text[i + 3] == '=' || text[i + 3] == '!')) {
        lookbehindDepth = depth;
        depth++;
        i += 4;
        continue;
      }
      depth++;
    } else if (b == ')') {
      // A closing bracket without an opening one leaves the depth at 0.
      if (depth > 0) depth--;
      if (depth == lookbehindDepth) lookbehindDepth = -1;
    }
    i++;
  }
  return 0;
}

// Returns 1 when the search may go on, 0 when the user declines. Without regular expressions there
// is nothing to ask, and "No" is the default button.
int CheckLookbehindNewline(SEARCH_STATE* st, HWND) {
  if (!st->regex || !HasLookbehindNewline(st->searchText, (int)st->searchLength)) return 1;
  const int answer = SearchMessageBox(st, "Don't use \"\\n\" in front match/unmatch at Twjre.dll.\nContinue?", nullptr,
                                      MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2);
  return answer == IDYES ? 1 : 0;
}
