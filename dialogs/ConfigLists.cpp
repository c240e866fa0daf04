/*
 * Backs the settings dialogs' lists of highlight words, start/end highlight entries and tree
 * words: it fills list-view rows, reads them back, sorts and paints them, and writes them into the
 * settings. A start/end or tree entry lives in its row only as formatted text, so it is parsed
 * again on every read, while a word keeps its attribute in the row's item data. The write-back
 * functions clear the target list first, then add row by row and return 0 at the first row that
 * fails. The other helpers build one-line option summaries, jump to a colour on the design page
 * and switch a property dialog between its compact and expanded size.
 */
#include "dialogs/ConfigLists.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "config/HilightText.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/PagedDialog.h"
#include "config/SettingsRecord.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/TextLists.h"
#include "platform/InternalText.h"
#include "platform/WindowUtil.h"
#include "search/SearchCompile.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/EditorInstance.h"

namespace {

// Sort rank for the colour column, in blocks of four: 0-3 plain, 4-7 when bit 0 is clear, 8-11 for
// bit 2, 12-15 for bit 1. Bit 0 is tested first, so a clear bit 0 decides the rank whatever bits 1
// and 2 say. An attribute of 3 with number 2 gives 12 + 2 = 14.
int ColorKey(int attribute) {
  const int number = (attribute >> WORD_NUMBER_SHIFT) & 3;
  if (!(attribute & 1)) return 4 + number;
  if (attribute & 2) return 12 + number;
  if (attribute & 4) return 8 + number;
  return number;
}

// A row's text through the narrow list-view messages, in the list's code page.
void SetRowText(UINT codePage, HWND list, int row, const char* text) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<char*>(text);
  // A row at or past the end is appended at the current count, so a caller can pass any large
  // index to add a row.
  if (row >= ListView_GetItemCount(list)) {
    item.iItem = ListView_GetItemCount(list);
    ListViewInsertItemCp(codePage, list, &item);
  } else {
    ListViewSetItemCp(codePage, list, &item);
  }
}

bool GetRowText(UINT codePage, HWND list, int row, char* text, int capacity) {
  // Leaves an empty string for the caller if the message fails without touching the buffer.
  text[0] = 0;
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = text;
  item.cchTextMax = capacity;
  return ListViewGetItemCp(codePage, list, &item) != 0;
}

// With no editor instance or no search object there is nothing to compile with, and the pattern is
// accepted unchecked.
bool RegexOk(SettingsContext* context, const char* pattern) {
  EditorInstance* instance = context->instance;
  return !instance || !instance->search || ValidateRegex(instance->search, pattern, 1);
}

// Captions joined with ", "; a caption's trailing "(&x)" is left out.
void Join(std::string& out, const char* caption) {
  std::string c = caption;
  const size_t n = c.size();
  if (n >= 4 && c[n - 4] == '(' && c[n - 3] == '&' && c[n - 1] == ')') c.resize(n - 4);
  if (!out.empty()) out += ", ";
  out += c;
}

}  // namespace

// Bit 2 is tested before bit 0 here, so a line attribute takes its colour from kLine even when bit
// 0 is clear; ColorKey tests in another order. Attribute 3 with number 1 reaches kEspecially[1],
// slot 8.
int HilightWordColorSlot(int attribute) {
  static const int kFirst[4] = {4, 7, 22, 23}, kSecond[4] = {36, 37, 38, 39}, kEspecially[4] = {5, 8, 40, 41},
                   kLine[4] = {6, 9, 42, 43};
  const int number = (attribute >> WORD_NUMBER_SHIFT) & 3;
  if (attribute & 4) return kLine[number];
  if (!(attribute & 1)) return kSecond[number];
  if (attribute & 2) return kEspecially[number];
  return kFirst[number];
}

int CompareHilightWords(const char* a, int attributeA, const char* b, int attributeB, int column, int descending) {
  int r;
  switch (column) {
    case 1: {
      // The three option bits become a rank from 0 to 7 in which regex outweighs whole word and
      // whole word outweighs ignore case: regex plus ignore case is 5, whole word plus ignore case
      // is 3.
      auto key = [](int at) { return ((at & WORD_REGEX) ? 4 : 0) + ((at & WORD_WHOLE_WORD) ? 2 : 0) + ((at & WORD_IGNORE_CASE) ? 1 : 0); };
      r = key(attributeA) - key(attributeB);
      break;
    }
    case 2: r = ColorKey(attributeA) - ColorKey(attributeB); break;
    default: r = lstrcmpiA(a, b); break;
  }
  return descending ? -r : r;
}

// Both item parameters are used as row indexes, not as item data, so this must be run through the
// list view's index-based sort (LVM_SORTITEMSEX). sortInfo points to a HilightWordSort that has to
// stay alive until the sort returns.
int CALLBACK HilightWordCompare(LPARAM item1, LPARAM item2, LPARAM sortInfo) {
  const auto* sort = reinterpret_cast<const HilightWordSort*>(sortInfo);
  char a[HILIGHT_WORD_BYTES], b[HILIGHT_WORD_BYTES];
  LVITEMA one = {}, two = {};
  one.mask = two.mask = LVIF_TEXT | LVIF_PARAM;
  one.iItem = static_cast<int>(item1);
  two.iItem = static_cast<int>(item2);
  one.pszText = a;
  two.pszText = b;
  one.cchTextMax = two.cchTextMax = HILIGHT_WORD_BYTES;
  a[0] = b[0] = 0;
  ListViewGetItemCp(sort->codePage, sort->list, &one);
  ListViewGetItemCp(sort->codePage, sort->list, &two);
  // The mask drops the marker bit 0x100 that HilightWordRowData may have put above the attribute.
  return CompareHilightWords(a, static_cast<int>(one.lParam & 0xFF), b, static_cast<int>(two.lParam & 0xFF), sort->column,
                             sort->descending);
}

void SetSortArrows(HWND list, int columns, int sorted, int descending) {
  // Header sort arrows need version 6 of the common controls; with an older one the headers are
  // left as they are.
  if (SendMessageW(list, CCM_GETVERSION, 0, 0) < 6) return;
  HWND header = ListView_GetHeader(list);
  for (int i = 0; i < columns; ++i) {
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    // The current format is read first so that alignment and other flags survive; only the arrow
    // bits are replaced, which also clears the arrow of the previously sorted column.
    Header_GetItem(header, i, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    item.fmt |= HDF_STRING;
    if (i == sorted) item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
    Header_SetItem(header, i, &item);
  }
}

// The second values are attribute numbers from before MultiColorSlot, not colour slots. Mapped
// through it, 29 to 32 become 36 to 39, 33 and 34 become 40 and 41, and 35 and 36 become 42 and
// 43, the same slots HilightWordColorSlot uses.
const MultiColor kMultiColors[kMultiColorCount] = {
    {IDS_CI_NORMAL, 0},          {IDS_CI_SCRIPT, 25},         {IDS_CI_HILIGHT1, 4},        {IDS_CI_HILIGHT2, 7},
    {IDS_CI_HILIGHT3, 22},       {IDS_CI_HILIGHT4, 23},       {IDS_CI_HILIGHT5, 29},       {IDS_CI_HILIGHT5 + 1, 30},
    {IDS_CI_HILIGHT5 + 2, 31},   {IDS_CI_HILIGHT5 + 3, 32},   {IDS_CI_STRING, 20},         {IDS_CI_LINE_HILIGHT1, 6},
    {IDS_CI_LINE_HILIGHT2, 9},   {IDS_CI_LINE_HILIGHT3, 35},  {IDS_CI_LINE_HILIGHT4, 36},  {IDS_CI_COMMENT, 3},
    {IDS_CI_IFDEF, 26},          {IDS_CI_ESPECIALLY1, 5},     {IDS_CI_ESPECIALLY2, 8},     {IDS_CI_ESPECIALLY3, 33},
    {IDS_CI_ESPECIALLY4, 34},
};

// Only the low six bits count. 0 to 26 map to themselves, 27 and 28 are special cases, 29 to 37
// shift up by 7 to 36 to 44, and 38 to 63 fall back to slot 0.
int MultiColorSlot(int attribute) {
  attribute &= 63;
  if (attribute <= 26) return attribute;
  if (attribute == 27) return 34;
  if (attribute == 28) return 50;
  return attribute <= 37 ? attribute + 7 : 0;
}

void FocusListRow(HWND list, int row) {
  ListView_SetItemState(list, row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

// Does nothing if the design page has no window. If no list item has the slot, the page is still
// shown, with its selection unchanged.
void JumpToColorItem(SettingsContext* context, int slot) {
  HWND design = ConfigPageWindow(context, CONFIG_PAGE_DESIGN);
  if (!design) return;
  HWND items = GetDlgItem(design, IDC_DESIGN_LIST);
  const int count = static_cast<int>(SendMessageW(items, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // The low word of the item data is a row in ColorItemTable; the range check below keeps other
    // values from indexing past the table.
    const int tableRow = static_cast<int>(SendMessageW(items, LB_GETITEMDATA, i, 0) & 0xFFFF);
    if (tableRow < COLOR_ITEM_COUNT && ColorItemTable[tableRow].slot == slot) {
      SendMessageW(items, LB_SETCURSEL, i, 0);
      // LB_SETCURSEL sends no notification, so the selection change is sent by hand to let the
      // page react as it would to a click.
      SendMessageW(design, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(items));
      break;
    }
  }
  if (context->configDialog) ShowPageIndex(context->configDialog, CONFIG_PAGE_DESIGN);
}

namespace {

// Asked with the key's message (the paged dialog and IsDialogMessage ask so), the list
// says it wants Enter; every other question keeps the list view's own answer.
LRESULT CALLBACK EnterListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // A subclass has to be removed before its window is gone; the message still goes on to the list
  // view's own procedure.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, EnterListProc, 0);
  LRESULT answer = DefSubclassProc(list, message, wParam, lParam);
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) answer |= DLGC_WANTMESSAGE;
  }
  return answer;
}

}  // namespace

void KeepEnterInList(HWND list) {
  // The fixed procedure and id make a repeated call harmless: it updates the existing subclass
  // instead of stacking a second one.
  if (list) SetWindowSubclass(list, EnterListProc, 0, 0);
}

// Returns 100 or 101 for the chosen item, and 0 when the menu is dismissed or can't be created.
// TPM_RETURNCMD hands the id back here, so the window gets no WM_COMMAND for it.
int HilightWordMenu(HWND window) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  AppendMenuW(menu, MF_STRING, 100, L"Property\tAlt+Enter");
  AppendMenuW(menu, MF_STRING, 101, L"Jump to color setting\tAlt+Shift+Enter");
  POINT at;
  GetCursorPos(&at);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  return chosen;
}

void SetMultiRow(UINT codePage, HWND list, int row, const uint8_t* entry) {
  char text[HILIGHT_LINE_LIMIT + 1];
  FormatMultiLine(entry, text, sizeof text);
  SetRowText(codePage, list, row, text);
}

// Returns 0 if the row can't be read, otherwise the parser's result. A non-null text also receives
// the raw row and must hold MULTI_ROW_BYTES, since that capacity is passed on whatever the
// caller's real size is.
int GetMultiRow(UINT codePage, HWND list, int row, uint8_t* entry, char* text) {
  char own[MULTI_ROW_BYTES];
  char* buffer = text ? text : own;
  if (!GetRowText(codePage, list, row, buffer, MULTI_ROW_BYTES)) return 0;
  return ParseMultiLine(buffer, entry);
}

void SetTreeRow(UINT codePage, HWND list, int row, const uint8_t* entry) {
  char text[HILIGHT_LINE_LIMIT + 1];
  FormatTreeLine(entry, text, sizeof text);
  SetRowText(codePage, list, row, text);
}

// Works like GetMultiRow, but a caller's text buffer must hold TREE_ROW_BYTES.
int GetTreeRow(UINT codePage, HWND list, int row, uint8_t* entry, char* text) {
  char own[TREE_ROW_BYTES];
  char* buffer = text ? text : own;
  if (!GetRowText(codePage, list, row, buffer, TREE_ROW_BYTES)) return 0;
  return ParseTreeLine(buffer, entry);
}

// Keeps the attribute's low byte intact and adds 0x100 when bit 0 is clear, so the row data is
// never 0. Attribute 5 stays 5, attribute 4 becomes 0x104, and masking with 0xFF gives the
// attribute back.
int HilightWordRowData(int attribute) { return (attribute & 1) ? attribute & 0xFF : (attribute & 0xFE) | 0x100; }

void SetHilightWordRow(UINT codePage, HWND list, int row, const char* word, int attribute) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<char*>(word);
  item.lParam = HilightWordRowData(attribute);
  if (row >= ListView_GetItemCount(list)) {
    item.iItem = ListView_GetItemCount(list);
    ListViewInsertItemCp(codePage, list, &item);
  } else {
    ListViewSetItemCp(codePage, list, &item);
  }
}

// A regex word must compile before it is added. After a 0 return the rows added before the failing
// one stay in the settings part; nothing is rolled back.
int WriteBackHilightWords(SettingsContext* context, HWND list, UINT codePage) {
  SettingsPart* part = context->settings;
  ClearHilightWords(part);
  const int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    char word[HILIGHT_WORD_BYTES] = "";
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = word;
    item.cchTextMax = sizeof word;
    ListViewGetItemCp(codePage, list, &item);
    const int attribute = static_cast<int>(item.lParam & 0xFF);
    if ((attribute & WORD_REGEX) && !RegexOk(context, word)) return 0;
    if (!AddHilightWord(part, attribute, word)) return 0;
  }
  return 1;
}

int WriteBackHilightMulti(SettingsContext* context, HWND list, UINT codePage) {
  SettingsPart* part = context->settings;
  ClearHilightMulti(part);
  const int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    uint8_t entry[HILIGHT_ENTRY_BUFFER];
    if (!GetMultiRow(codePage, list, i, entry, nullptr)) return 0;
    uint8_t* start = entry + MULTI_START;
    // The end part has no fixed offset: it begins where the start part's own size field says that
    // part ends.
    uint8_t* end = start + EntryGet16(start + PART_SIZE);
    const int type = EntryGet32(entry + MULTI_OPTION2) & 0xF;
    if ((EntryGet32(start + PART_OPTIONS) & 1) && !RegexOk(context, reinterpret_cast<const char*>(start + PART_TEXT)))
      return 0;
    const uint32_t endFlags = EntryGet32(end + PART_OPTIONS);
    // Types 3 and 4 are the single-line and single-word kinds, whose end pattern isn't checked.
    // Bit 3 of the end flags means the end takes its tag from the begin string, so its text isn't
    // validated as a regex either.
    if (type != 3 && type != 4 && (endFlags & 1) && !(endFlags & 8) &&
        !RegexOk(context, reinterpret_cast<const char*>(end + PART_TEXT)))
      return 0;
    // Only bits 0 to 3, 16 and 17 of the end flags are stored; 0x10019 becomes 0x10009.
    EntryPut32(end + PART_OPTIONS, endFlags & 0x3000F);
    if (!AddHilightMulti(part, entry)) return 0;
  }
  return 1;
}

int WriteBackTreeWords(SettingsContext* context, HWND list, UINT codePage, int absolute, int level) {
  SettingsPart* part = context->settings;
  ClearTreeWords(part);
  const int count = ListView_GetItemCount(list);
  // An empty list means the defaults: the flag is set and the default tree words are loaded, so a
  // user can't store a list with no rows.
  if (count == 0) {
    part->live.fields.config.more.DefaultTreeFlag = 1;
    DefaultTreeWords(part, 0, nullptr);
    return 1;
  }
  part->live.fields.config.more.DefaultTreeFlag = 0;
  int counted = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t entry[HILIGHT_ENTRY_BUFFER];
    if (!GetTreeRow(codePage, list, i, entry, nullptr)) return 0;
    uint32_t options = EntryGet32(entry + TREE_FLAGS2);
    const bool same = (options & (1u << 13)) != 0;
    // Bit 13 puts a row on the previous row's level. Rows marked new, same, new get levels 0, 0
    // and 1. The first row has no predecessor, so it gets level 0 even with the bit set.
    EntryPut16(entry + TREE_LEVEL, same && i > 0 ? counted - 1 : counted);
    if (!same || i == 0) ++counted;
    if (EntryGet16(entry + TREE_KIND) == 2 && (options & 1) &&
        !RegexOk(context, reinterpret_cast<const char*>(entry + TREE_TEXT1)))
      return 0;
    // Bit 4 is stored inverted: it is set when the caller did not ask for absolute.
    if (absolute) options &= ~(1u << 4);
    else options |= 1u << 4;
    // The level argument is separate from the per-row level above and goes into bits 20 to 25 of
    // every row, cleared first. Six bits hold 0 to 63, so 5 is stored as 0x500000 and 64 would
    // wrap to 0.
    options = (options & ~(0x3Fu << 20)) | ((static_cast<uint32_t>(level) & 63) << 20);
    EntryPut32(entry + TREE_FLAGS2, options);
    if (!AddTreeWord(part, entry)) return 0;
  }
  return 1;
}

// Applies the numbering rule of WriteBackTreeWords to the visible rows, so the list shows the
// levels that would be stored. A row that can't be parsed keeps its text and takes no number,
// whereas the write-back stops there.
void RenumberTreeLevels(HWND list, UINT codePage) {
  const int count = ListView_GetItemCount(list);
  int counted = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t entry[HILIGHT_ENTRY_BUFFER];
    if (!GetTreeRow(codePage, list, i, entry, nullptr)) continue;
    const bool same = (EntryGet32(entry + TREE_FLAGS2) & (1u << 13)) != 0;
    EntryPut16(entry + TREE_LEVEL, same && i > 0 ? counted - 1 : counted);
    if (!same || i == 0) ++counted;
    SetTreeRow(codePage, list, i, entry);
  }
}

void InsertScaledColumns(HWND list, const WCHAR* const* names, const int* widths, int count) {
  for (int i = 0; i < count; ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<WCHAR*>(names[i]);
    const int scaled = ScaleByDlgFontSize(widths[i]);
    // Falls back to the unscaled width if scaling gives nothing usable, so a column never vanishes
    // because of it.
    column.cx = scaled > 0 ? scaled : widths[i];
    ListView_InsertColumn(list, i, &column);
  }
}

// Paints the row background and returns the text colour, which the caller passes to DrawListCell
// for the cells. It also sets the transparent background mode those cells rely on to keep the fill
// visible behind their text.
COLORREF FillListRow(const DRAWITEMSTRUCT* item) {
  COLORREF text, back;
  if (IsWindowEnabled(item->hwndItem)) {
    GetListItemColors(item, &text, &back);
  } else {
    text = GetSysColor(COLOR_BTNTEXT);
    back = GetSysColor(COLOR_BTNFACE);
  }
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
  SetBkMode(item->hDC, TRANSPARENT);
  return text;
}

void DrawListCell(HDC dc, RECT cell, const WCHAR* text, COLORREF ink) {
  // The rectangle is passed by value, so this margin doesn't shift the caller's cell.
  cell.left += 4;
  SetTextColor(dc, ink);
  DrawTextW(dc, text, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void SummarizeMultiEntry(const uint8_t* entry, char* out, int capacity) {
  std::string s;
  const uint32_t options = EntryGet32(entry + MULTI_OPTION2);
  const int type = options & 0xF;
  const uint8_t* start = entry + MULTI_START;
  const uint8_t* end = start + EntryGet16(start + PART_SIZE);
  switch (type) {
    case 3: Join(s, "Single line(&2)"); break;
    case 4: Join(s, "Single word(&3)"); break;
    case 0: Join(s, "Here document type(&4)"); break;
    case 1: Join(s, "Here document type(Multi)"); break;
    default: break;
  }
  if (type != 3 && type != 4) {
    if (EntryGet32(end + PART_OPTIONS) & 8) Join(s, "Use tag at end string from begin string(&5)");
    if (entry[MULTI_END_REPEAT] == 2) Join(s, "Twice end string(&6)");
    if (((options >> 8) & 0xF) == 2) Join(s, "Html color(&7)");
  }
  // Type 2 adds no type caption of its own, but it is the only one whose nesting bits are
  // reported. Options 0x50002 give "Include nest, Nest to self" when no end option applies.
  if (type == 2) {
    if (options & (1u << 16)) Join(s, "Include nest");
    if (options & (1u << 17)) Join(s, "Nest to other");
    if (options & (1u << 18)) Join(s, "Nest to self");
  }
  snprintf(out, capacity, "%s", s.c_str());
}

void SummarizeTreeEntry(const uint8_t* entry, char* out, int capacity) {
  std::string s;
  const uint32_t o = EntryGet32(entry + TREE_FLAGS2);
  // Set only where the property dialog offers it (line top strings and sign characters).
  if (o & (1u << 19)) Join(s, "Ingore indent");
  if (o & (1u << 6)) Join(s, "Make lavel by indent(&1)");
  if (o & (1u << 13)) Join(s, "Same as previous level(&2)");
  if (o & (1u << 12)) Join(s, "Skip comment");
  // Bit 7 wins over bit 8, and folding is reported when both are clear. Options 0x400 therefore
  // give "Fold tree at create, Show hit only", the second caption coming from value 2 in bits 9 to
  // 11.
  if (o & (1u << 7)) Join(s, "Fix to open tree(&3)");
  else if (!(o & (1u << 8))) Join(s, "Fold tree at create(&4)");
  switch ((o >> 9) & 7) {
    case 1: Join(s, "Show after with hit(&6)"); break;
    case 2: Join(s, "Show hit only(&8)"); break;
    case 4: Join(s, "Show after without hit(&7)"); break;
    case 5: Join(s, "Show next line"); break;
    case 3:
    case 6:
    case 7: Join(s, "Show all line(&9)"); break;
    default: break;
  }
  if (o & (1u << 14)) Join(s, "Not target of auto select");
  if (o & (1u << 15)) Join(s, "Not target of headline bar");
  if (o & (1u << 26)) Join(s, "Show lineno");
  snprintf(out, capacity, "%s", s.c_str());
}

// Lowercases in place. For an expression, only plain ASCII letters change and escapes keep their
// case, because \S and \s mean different things: "AB\SD" becomes "ab\Sd".
void LowerHilightText(UINT codePage, char* text, bool expression) {
  if (!expression) {
    LowerCaseText(text);
    return;
  }
  for (char* p = text; *p; ++p) {
    // A trail byte can have the value of a capital letter or a backslash, so the pair is skipped
    // whole. The p[1] tests stop a lone lead byte or backslash at the end from carrying the loop
    // past the terminator.
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p)) && p[1]) {
      ++p;
    } else if (*p == '\\' && p[1]) {
      ++p;
    } else if (*p >= 'A' && *p <= 'Z') {
      *p = static_cast<char>(*p - 'A' + 'a');
    }
  }
}

void FitComboItemHeight(HWND combo) {
  // Used when the combo reports no font or its metrics can't be read; otherwise a 16-pixel font
  // gives rows of 18.
  int height = 20;
  if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0))) {
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm;
    if (GetTextMetricsW(dc, &tm)) height = tm.tmHeight + 2;
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
  }
  // Index 0 sets the height of the drop-down items; the selection field has a height of its own
  // and is not changed.
  SendMessageW(combo, CB_SETITEMHEIGHT, 0, height);
}

void DrawColorComboItem(SettingsContext* context, const DRAWITEMSTRUCT* item, int slot, UINT nameId) {
  COLORREF text, back;
  uint32_t style = 0;
  if (item->itemState & ODS_DISABLED) {
    text = GetSysColor(COLOR_BTNTEXT);
    back = GetSysColor(COLOR_BTNFACE);
  } else {
    SlotSampleColors(context, slot, &text, &back, &style);
  }
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
  char name[40] = "";
  LoadStringInternal(nameId, name, sizeof name);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, text);
  RECT at = item->rcItem;
  at.left += 2;
  DrawTextA(item->hDC, name, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The focus rectangle is drawn by inverting pixels, so it has to come last, over the freshly
  // filled background.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

namespace {

// The height comes from the bottom of the size's invisible frame.
void ApplyPropertySize(HWND dialog) {
  const bool expanded = IsChecked(dialog, IDC_PROP_EXPANDED);
  RECT frame, window, client;
  GetWindowRect(GetDlgItem(dialog, expanded ? IDC_PROP_EXPANDED_FRAME : IDC_PROP_COMPACT_FRAME), &frame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // Title bar and borders are added to the frame's bottom edge in client coordinates: a 430-high
  // window with a 400-high client area and a frame ending at 250 becomes 280 high.
  const int height = (window.bottom - window.top) - (client.bottom - client.top) + frame.bottom;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemTextW(dialog, IDC_PROP_OPTION_BUTTON, expanded ? L"&Option <<" : L"&Option >>");
  for (int id : {IDC_PROP_SUMMARY_LABEL, IDC_PROP_SUMMARY}) ShowWindow(GetDlgItem(dialog, id), expanded ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Only bit 0 of the saved value is used, and nothing is written back; TogglePropertySize is what
// stores a new state.
void RestorePropertySize(HWND dialog, const char* envName) {
  SetChecked(dialog, IDC_PROP_EXPANDED, (GetEnvDword(envName) & 1) != 0);
  ApplyPropertySize(dialog);
}

void TogglePropertySize(HWND dialog, const char* envName) {
  const bool expanded = !IsChecked(dialog, IDC_PROP_EXPANDED);
  SetChecked(dialog, IDC_PROP_EXPANDED, expanded);
  SetEnvDword(envName, expanded ? 1 : 0);
  ApplyPropertySize(dialog);
}

void ReleaseListPageState(SettingsContext* context, HWND page, const WCHAR* prop) {
  // Removing the property hands back the pointer and forgets it, so a second call finds null and
  // neither frees the state nor releases the font twice. The state must come from malloc or
  // calloc, and free runs no destructors for its members.
  void* state = RemovePropW(page, prop);
  if (!state) return;
  free(state);
  if (context->instance) ReleaseDialogFont(context->instance, 0);
}
