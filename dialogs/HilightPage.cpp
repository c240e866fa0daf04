// The configuration dialog's "Highlight" page and its "Highlight property" dialog. While
// the page stands the word list lives only in its list view (ConfigLists.h): the live
// record's words change at OK or "&Apply without save", and the operations that read words
// into the live record (a .hilight file, a shipped set) put the record back afterwards.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TextLists.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "search/SearchCompile.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

// "Special" flag that shows the highlight title 1124.
constexpr int32_t kShowHilightTitle = 0x200;

// Allocated by InitHilightPage and attached to the page as a window property until WM_DESTROY. The
// sort member carries the list and the code page too, because the compare routine gets nothing but
// a pointer to it.
struct HilightPageState {
  UINT codePage;
  HilightWordSort sort;      // the list's sort column and direction (reset by every reload)
  int asking;                // the "Auto" question runs: the page's own clicks do not ask again
};

const WCHAR kStateProp[] = L"TwHilightPage";
// Null when the state was never attached, for instance because its allocation failed.
HilightPageState* StateOf(HWND page) { return static_cast<HilightPageState*>(GetPropW(page, kStateProp)); }

HWND WordList(HWND page) { return GetDlgItem(page, IDC_HL_WORDS); }

// The 20 rows of the language list: the text and the highlight type "Auto" would use
// (1000-1002 stand for the sub-kinds Java, JavaScript and VBScript).
struct LanguageRow {
  const char* text;
  int code;
};
const LanguageRow kLanguages[] = {
    {"none", 0},          {"CSS", 25},         {"C language", 5},     {"Java", 1000},      {"JavaScrupt", 1001},
    {"VisualBasic", 6},   {"VBScrupt", 1002},  {"Pascal/Delphi", 7},  {"Perl", 9},         {"Ruby", 26},
    {"Python", 28},       {"VHDL", 10},        {"Verilog", 11},       {"AutoLISP", 12},    {"TeX", 13},
    {"PL/SQL", 14},       {"Tarnwick macro", 15}, {"FORTRAN77", 17},  {"FORTRAN90", 19},   {"UNIX shell script", 22},
};

// Gives the code to look for in kLanguages. The host callback is optional, and without it or its
// answer the extension is empty. Type 21 is folded into 5 before the variants are tested, so both
// share them: type 5 with variant 2 gives 1001, type 5 with variant 0 stays 5.
int DocumentLanguageCode(SettingsContext* context) {
  SettingsPart* part = context->settings;
  const char* ext = "";
  if (part->host.documentExtension) {
    int code = 0;
    if (const char* e = part->host.documentExtension(&part->host, &code)) ext = e;
  }
  int asp = 0, php = 0, variant = 0;
  int type = BuiltinLanguageOfExtension(part, ext, nullptr, &asp, &php, &variant);
  if (type == 21) type = 5;
  if (type == 5 && variant == 1) return 1000;
  if (type == 5 && variant == 2) return 1001;
  if (type == 6 && variant == 2) return 1002;
  return type;
}

void FillLanguages(SettingsContext* context, HWND page) {
  HWND box = GetDlgItem(page, IDC_HL_LANGUAGES);
  const int code = DocumentLanguageCode(context);
  // The table index doubles as the list box index, so the rows have to be added in table order. A
  // code that has no row leaves row 0, "none", selected.
  int chosen = 0;
  for (int i = 0; i < static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]); ++i) {
    WCHAR wide[40];
    InternalToWideN(wide, kLanguages[i].text, 40);
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    if (kLanguages[i].code == code) chosen = i;
  }
  SendMessageW(box, LB_SETCURSEL, chosen, 0);
}

int SelectedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }


// The attribute is the low byte of the row's lParam; higher bits are masked off. A row that cannot
// be read gives 0.
int RowAttribute(HWND list, int row) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!ListView_GetItem(list, &item)) return 0;
  return static_cast<int>(item.lParam & 0xFF);
}

// Appends a word row whose two other columns ask the page for their texts.
void AppendWordRow(UINT codePage, HWND list, const char* word, int attribute) {
  // Rows count from 0, so the present count is the index of the new last row.
  const int row = ListView_GetItemCount(list);
  SetHilightWordRow(codePage, list, row, word, attribute);
  // With callback texts these columns follow the attribute: after an edit nothing but the row's
  // attribute has to change, and HilightPageNotify makes the text when the list asks for it.
  ListView_SetItemText(list, row, 1, LPSTR_TEXTCALLBACKW);
  ListView_SetItemText(list, row, 2, LPSTR_TEXTCALLBACKW);
}

// The controls that are enabled in "User define" mode and disabled in the other two. The ending 0
// stops the loop in ModeClicked.
const int kUserControls[] = {IDC_HL_LIST_LABEL, IDC_HL_TITLE,     IDC_HL_WORDS, IDC_HL_PROPERTY,
                             IDC_HL_INSERT,     IDC_HL_DELETE,    IDC_HL_REMOVE_ALL, IDC_HL_SAVE, 0};

// The enabling of the three modes; a real click on "Auto" (control given) over a list with
// rows asks first, and No goes back to "User define".
void ModeClicked(SettingsContext* context, HWND page, int id, HWND control) {
  HilightPageState* s = StateOf(page);
  HWND list = WordList(page);
  // All these conditions mark a click by the user. Callers that set the mode themselves pass a
  // null control and get no question. The asking flag covers the clicks that the message box and
  // the focus change below may cause.
  if (id == IDC_HL_AUTO && control && IsChecked(page, IDC_HL_AUTO) && s && !s->asking &&
      ListView_GetItemCount(list) > 0) {
    s->asking = 1;
    const int answer = AppMessageBox(context->instance, page,
                                     "Delete all user define highlight words, when select auto.\nAre you sure?",
                                     nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    // Yes deletes no row here. The list is merely hidden, and its rows are still there if the user
    // goes back to "User define" before the page is stored.
    if (answer != IDYES) {
      SetChecked(page, IDC_HL_AUTO, false);
      SetChecked(page, IDC_HL_USER, true);
      SetFocus(GetDlgItem(page, IDC_HL_USER));
    }
    s->asking = 0;
  }
  // Read from the radio buttons and not from id, because the answer No has just moved the check
  // from "Auto" to "User define".
  const bool user = IsChecked(page, IDC_HL_USER);
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  // In the other modes an unfocused list does not go on showing a selection that cannot be used.
  SetWindowLongPtrW(list, GWL_STYLE, user ? (style | LVS_SHOWSELALWAYS) : (style & ~static_cast<LONG_PTR>(LVS_SHOWSELALWAYS)));
  for (const int* c = kUserControls; *c; ++c) EnableItem(page, *c, user);
  const bool automatic = IsChecked(page, IDC_HL_AUTO);
  // The word list and the language list take turns: "Auto" shows the languages, the other two
  // modes show the words. With "none" the word list is visible but disabled.
  ShowWindow(GetDlgItem(page, IDC_HL_LIST_LABEL), automatic ? SW_HIDE : SW_SHOW);
  ShowWindow(list, automatic ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(page, IDC_HL_LANGUAGES), automatic ? SW_SHOW : SW_HIDE);
  // The language list just displays what suits the current document. Nothing reads a choice from
  // it, so it is disabled in all three modes.
  EnableItem(page, IDC_HL_LANGUAGES, false);
  EnableItem(page, IDC_HL_LOAD, true);
}

// Checking a radio button from code does not clear its neighbours as a click does, so all three
// are set.
void CheckMode(HWND page, int id) {
  for (int radio : {IDC_HL_AUTO, IDC_HL_USER, IDC_HL_NONE}) SetChecked(page, radio, radio == id);
}

// Rebuilds the controls from the live record. Changes in the list that have not been written back
// are lost, so a caller must first put the wanted words into that record.
void LoadHilightPage(SettingsContext* context, HWND page) {
  HilightPageState* s = StateOf(page);
  if (!s) return;
  HWND list = WordList(page);
  ListView_DeleteAllItems(list);
  const SettingsRecord* live = LiveSettings(context);
  for (const char* entry = NextHilightWord(live, nullptr); entry; entry = NextHilightWord(live, entry)) {
    int attribute = 0;
    const char* text = nullptr;
    const int length = HilightWordInfo(entry, &attribute, &text);
    // The entries are counted, not ended: the next one follows the word.
    char word[HILIGHT_WORD_BYTES] = "";
    // The upper bound leaves a byte for the ending zero. An entry outside the bounds still gets
    // its row, with an empty word.
    if (text && length > 0 && length < HILIGHT_WORD_BYTES) memcpy(word, text, length), word[length] = 0;
    AppendWordRow(s->codePage, list, word, attribute);
  }
  if (ListView_GetItemCount(list) > 0) FocusListRow(list, 0);
  ShowWindow(GetDlgItem(page, IDC_HL_OLD_SWITCH), SW_HIDE);
  EnableItem(page, IDC_HL_OLD_SWITCH, false);
  for (int id : {IDC_HL_LABEL, IDC_HL_AUTO, IDC_HL_USER, IDC_HL_NONE}) {
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
    EnableItem(page, id, true);
  }
  const int mode = live->fields.config.HilightMode;
  CheckMode(page, mode == 2 ? IDC_HL_AUTO : mode == 1 ? IDC_HL_USER : IDC_HL_NONE);
  // The null control keeps the question away while the page is being filled, even though the list
  // already has rows.
  ModeClicked(context, page, mode == 2 ? IDC_HL_AUTO : mode == 1 ? IDC_HL_USER : IDC_HL_NONE, nullptr);
  SetDlgItemTextText(page, IDC_HL_TITLE, live->fields.config.more.HilightTitle);
  // The rows now stand in the order of the record, so no column gets an arrow.
  s->sort.column = 0;
  s->sort.descending = 0;
  SetSortArrows(list, 3, -1, 0);
}

void InitHilightPage(SettingsContext* context, HWND page) {
  auto* s = static_cast<HilightPageState*>(calloc(1, sizeof(HilightPageState)));
  if (!s) return;
  EditorInstance* instance = context->instance;
  // The code page for the words' bytes in this page, in its list and in the property dialog. An
  // instance without one of its own falls back to the system's ANSI code page.
  s->codePage = instance && instance->fontSet.codePage ? instance->fontSet.codePage : CP_ACP;
  SetPropW(page, kStateProp, s);
  // Owner-drawn, so that "Show" draws each kind in its colours.
  RecreateListForFont(page, IDC_HL_WORDS, 1);
  KeepEnterInList(GetDlgItem(page, IDC_HL_WORDS));
  // The handle is fetched after RecreateListForFont, since one taken before that call could belong
  // to a window that has been replaced.
  HWND list = WordList(page);
  s->sort.list = list;
  s->sort.codePage = s->codePage;
  if (instance) SetDialogFont(instance, page, IDC_HL_WORDS, 9, 0);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  static const int kNames[3] = {IDS_HL_COLUMN_STRING, IDS_HL_COLUMN_SEARCH, IDS_HL_COLUMN_SHOW};
  static const int kWidths[3] = {140, 100, 100};
  // The column pointers refer to these buffers, which therefore have to last until the columns are
  // inserted.
  WCHAR names[3][40];
  const WCHAR* columns[3];
  for (int i = 0; i < 3; ++i) {
    char name[40] = "";
    LoadStringInternal(static_cast<UINT>(kNames[i]), name, sizeof name);
    InternalToWideN(names[i], name, 40);
    columns[i] = names[i];
  }
  InsertScaledColumns(list, columns, kWidths, 3);
  // The flag governs visibility alone. The title is loaded and stored in either case, so a hidden
  // box still carries the record's title through.
  const bool showTitle = (LiveSettings(context)->fields.env.SpecialFlags & kShowHilightTitle) != 0;
  ShowWindow(GetDlgItem(page, IDC_HL_TITLE), showTitle ? SW_SHOW : SW_HIDE);
  SubclassMenuButton(page, IDC_HL_RESET);
  // Done once at the start: the language comes from the document and does not depend on the words
  // in the record.
  FillLanguages(context, page);
}

// The counterpart of LoadHilightPage: mode, words and title go into the live record.
void StoreHilightPage(SettingsContext* context, HWND page) {
  HilightPageState* s = StateOf(page);
  if (!s) return;
  SettingsPart* part = context->settings;
  ConfigFields& c = LiveSettings(context)->fields.config;
  // Stored as 2 for "Auto", 1 for "User define" and 0 for none, the same values that
  // LoadHilightPage turns back into radio buttons.
  c.HilightMode = IsChecked(page, IDC_HL_AUTO) ? 2 : IsChecked(page, IDC_HL_USER) ? 1 : 0;
  // "Auto" calls LoadDefaultHilight and leaves the list unread. With mode 0 the rows are written
  // back as well, so switching highlighting off does not lose them. A failing write is reported
  // earlier, by HilightPageVeto, which tries the same call at OK and Apply.
  if (c.HilightMode == 2) LoadDefaultHilight(part);
  else WriteBackHilightWords(context, WordList(page), s->codePage);
  char title[sizeof c.more.HilightTitle] = "";
  GetDlgItemTextText(page, IDC_HL_TITLE, title, sizeof title);
  snprintf(c.more.HilightTitle, sizeof c.more.HilightTitle, "%s", title);
}

// The words must be storable and their expressions compile: tried on the live record,
// which is put back whatever the answer.
bool HilightPageVeto(SettingsContext* context, HWND page) {
  HilightPageState* s = StateOf(page);
  if (!s) return false;
  SettingsPart* part = context->settings;
  // The stash is taken before the trial write and handed back on both outcomes, because the write
  // goes to the live record itself. There is no return between the two calls, and a new one would
  // leave the trial words in place.
  SettingsRecord* scratch = StashLiveRecord(part);
  const bool ok = WriteBackHilightWords(context, WordList(page), s->codePage) != 0;
  if (!ok) {
    char text[120] = "";
    LoadStringInternal(IDS_HL_OVERFLOW, text, sizeof text);
    AppMessageBox(context->instance, page, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
  RestoreLiveRecord(part, scratch);
  // The sense is turned round: true means that the dialog may not go on.
  return !ok;
}

// Reset means "Auto". Passing the control makes this count as a real click, so a list with rows
// brings up the question and No ends in "User define". When "Auto" is already checked there is
// nothing to do.
void ResetHilightPage(SettingsContext* context, HWND page) {
  if (IsChecked(page, IDC_HL_AUTO)) return;
  CheckMode(page, IDC_HL_AUTO);
  ModeClicked(context, page, IDC_HL_AUTO, GetDlgItem(page, IDC_HL_AUTO));
}

void DeleteSelected(HWND page) {
  HWND list = WordList(page);
  const int row = SelectedRow(list);
  if (row < 0) return;
  ListView_DeleteItem(list, row);
  // The title belonged to the words as they were. A changed word and "Remove all" empty it in the
  // same way.
  SetDlgItemTextW(page, IDC_HL_TITLE, L"");
}

void OpenProperty(SettingsContext* context, HWND page) {
  HWND list = WordList(page);
  // Without this test the property dialog would open for a new word, since it takes a missing
  // selection as a request to add one.
  if (SelectedRow(list) < 0) {
    MessageBeep(MB_OK);
    return;
  }
  OpenHilightWordProperty(context, page);
}

// The Design page shows the colour item of the selected word's slot.
void JumpToColor(SettingsContext* context, HWND page) {
  HWND list = WordList(page);
  const int row = SelectedRow(list);
  if (row >= 0) JumpToColorItem(context, HilightWordColorSlot(RowAttribute(list, row)));
}

// Handed to ShowBuiltinHilightSet as its callback. The reload is sent and not posted, so the list
// has been filled from the live record before this returns and the record is put back.
void ShowSetInPage(void* page, SettingsPart*) { SendMessageW(static_cast<HWND>(page), WMX_PAGE_RELOAD, 0, 0); }

void ChooseBuiltinSet(SettingsContext* context, HWND page) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (int i = 0; i < BUILTIN_HILIGHT_SET_COUNT; ++i) {
    WCHAR wide[64];
    InternalToWideN(wide, BuiltinHilightSets[i].menuText, 64);
    // Each command id is the set's index plus IDM_HL_RESET_FIRST, so the subtraction below gives
    // the index again: the third entry has first + 2 and comes back as 2.
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(IDM_HL_RESET_FIRST + i), wide);
  }
  const int chosen = static_cast<int>(TrackButtonMenu(page, IDC_HL_RESET, menu)) - IDM_HL_RESET_FIRST;
  DestroyMenu(menu);
  // A menu closed without a choice yields no id of a set and ends here, before list or mode is
  // touched.
  if (chosen < 0 || chosen >= BUILTIN_HILIGHT_SET_COUNT) return;
  // A set the setup program does not hold reads nothing: the list stays, the mode still
  // becomes "User define".
  ShowBuiltinHilightSet(context->settings, chosen, ShowSetInPage, page);
  CheckMode(page, IDC_HL_USER);
  ModeClicked(context, page, IDC_HL_USER, nullptr);
}

void RunFileDialog(SettingsContext* context, HWND page, int mode) {
  // The file dialog gets its task through these two context fields, so both are set before it
  // runs.
  context->settingsFileMode = mode;
  context->settingsFileParts = HILIGHT_WORDS;
  const INT_PTR ended = RunSettingsFileDialog(context, page);
  // After a load that ended with 1 the list may have been rebuilt, so the first row gets the
  // focus, provided there is one.
  if (mode == SETTINGS_FILE_LOAD_HILIGHT && ended == 1 && ListView_GetItemCount(WordList(page)) > 0)
    FocusListRow(WordList(page), 0);
}

// True means that the command was handled here, even where nothing was done with it, as with
// notifications of the "Auto" button other than a click.
bool HilightPageCommand(SettingsContext* context, HWND page, int id, int code) {
  HWND list = WordList(page);
  switch (id) {
    case IDC_HL_AUTO:
      if (code != BN_CLICKED) return true;
      ModeClicked(context, page, id, GetDlgItem(page, id));
      return true;
    case IDC_HL_USER:
    case IDC_HL_NONE:
      // These two ids never bring up the question, because ModeClicked asks for "Auto" alone.
      ModeClicked(context, page, id, GetDlgItem(page, id));
      return true;
    case IDC_HL_PROPERTY:
      OpenProperty(context, page);
      return true;
    case IDC_HL_INSERT: {
      const int row = SelectedRow(list);
      // Clearing the selection is what turns the property dialog into "add": InitWordDialog then
      // finds row -1 and starts with an empty word.
      if (row >= 0) ListView_SetItemState(list, row, 0, LVIS_SELECTED);
      OpenHilightWordProperty(context, page);
      return true;
    }
    case IDC_HL_DELETE:
      DeleteSelected(page);
      return true;
    case IDC_HL_REMOVE_ALL: {
      char text[120] = "";
      LoadStringInternal(IDS_HL_CLEAR_ASK, text, sizeof text);
      if (AppMessageBox(context->instance, page, text, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        SetDlgItemTextW(page, IDC_HL_TITLE, L"");
        ListView_DeleteAllItems(list);
      }
      return true;
    }
    case IDC_HL_SAVE:
      RunFileDialog(context, page, SETTINGS_FILE_SAVE_HILIGHT);
      return true;
    case IDC_HL_LOAD:
      RunFileDialog(context, page, SETTINGS_FILE_LOAD_HILIGHT);
      return true;
    case IDC_HL_RESET:
      ChooseBuiltinSet(context, page);
      return true;
    default:
      return false;
  }
}

void WordMenu(SettingsContext* context, HWND page) {
  // The numbers are the menu's results for the property dialog and for the jump to the colour.
  // Another result, such as that of a dismissed menu, does nothing.
  switch (HilightWordMenu(page)) {
    case 100: OpenHilightWordProperty(context, page); break;
    case 101: JumpToColor(context, page); break;
    default: break;
  }
}

// A click on the current column turns the direction, another column starts ascending. After a
// reload the current column is 0, so a first click on column 1 sorts it ascending and a second one
// descending.
void SortByColumn(HWND page, int column) {
  HilightPageState* s = StateOf(page);
  if (!s) return;
  if (column == s->sort.column) s->sort.descending = !s->sort.descending;
  else s->sort.column = column, s->sort.descending = 0;
  SetSortArrows(s->sort.list, 3, s->sort.column, s->sort.descending);
  // This form of the sort passes row indexes to the compare routine, not the rows' lParam values,
  // so the routine needs the list handle from the sort state to read the rows.
  ListView_SortItemsEx(s->sort.list, HilightWordCompare, reinterpret_cast<LPARAM>(&s->sort));
}

bool HilightPageNotify(SettingsContext* context, HWND page, const NMHDR* header) {
  if (header->idFrom != IDC_HL_WORDS) return false;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header));
      // Column 0 has a stored text. The other two are callback columns, and their text is made
      // here from the row's attribute.
      if (!(info->item.mask & LVIF_TEXT) || info->item.iSubItem < 1) return true;
      char text[64] = "";
      const int attribute = RowAttribute(header->hwndFrom, info->item.iItem);
      if (info->item.iSubItem == 1) DescribeHilightWordSearch(attribute, text, sizeof text);
      else DescribeHilightWordShow(attribute, text, sizeof text);
      // The list supplies the buffer, and its size bounds the conversion.
      InternalToWideN(info->item.pszText, text, info->item.cchTextMax);
      return true;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
      // Plain Enter opens the property dialog, and without a selected row it adds a word. Enter
      // with Ctrl or Shift goes to the word's colour instead; a negative key state means the key
      // is down.
      if (key->wVKey == VK_DELETE) DeleteSelected(page);
      else if (key->wVKey == VK_RETURN && (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0))
        JumpToColor(context, page);
      else if (key->wVKey == VK_RETURN) OpenHilightWordProperty(context, page);
      return true;
    }
    case LVN_COLUMNCLICK:
      SortByColumn(page, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
      return true;
    case NM_DBLCLK: {
      const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
      // The left edge of the "Show" column. With widths of 140 and 100 a double click at x = 239
      // opens the property dialog, one at x = 240 the menu.
      const int edge = ListView_GetColumnWidth(header->hwndFrom, 0) + ListView_GetColumnWidth(header->hwndFrom, 1);
      if (click->ptAction.x < edge) OpenHilightWordProperty(context, page);
      else WordMenu(context, page);
      return true;
    }
    case NM_RCLICK:
      WordMenu(context, page);
      return true;
    default:
      return false;
  }
}

// A row: the word and its search kind in the list's colours, its colour kind as a sample
// in the colours of its slot (the button colours while the list is disabled).
void DrawWordRow(SettingsContext* context, HWND page, const DRAWITEMSTRUCT* item) {
  HilightPageState* s = StateOf(page);
  // An owner-drawn control can ask for drawing with item -1 when it has no row to draw.
  if (!s || item->itemID == static_cast<UINT>(-1)) return;
  HWND list = item->hwndItem;
  const bool enabled = IsWindowEnabled(list) != 0;
  const COLORREF text = FillListRow(item);
  HDC dc = item->hDC;
  char word[HILIGHT_WORD_BYTES] = "";
  LVITEMA row = {};
  row.mask = LVIF_TEXT | LVIF_PARAM;
  row.iItem = static_cast<int>(item->itemID);
  row.pszText = word;
  row.cchTextMax = sizeof word;
  // The word is fetched as bytes of the page's code page and converted with the same code page
  // below. The two descriptions are internal text and take the other conversion.
  ListViewGetItemCp(s->codePage, list, &row);
  const int attribute = static_cast<int>(row.lParam & 0xFF);
  char cells[2][64] = {};
  DescribeHilightWordSearch(attribute, cells[0], sizeof cells[0]);
  DescribeHilightWordShow(attribute, cells[1], sizeof cells[1]);
  // Starts at the row's own left edge and moves on by each column's width: widths of 140, 100 and
  // 100 put the cells at 0, 140 and 240 from there.
  int left = item->rcItem.left;
  for (int column = 0; column < 3; ++column) {
    const int width = ListView_GetColumnWidth(list, column);
    RECT cell = {left, item->rcItem.top, left + width, item->rcItem.bottom};
    left += width;
    WCHAR wide[HILIGHT_WORD_BYTES];
    if (column == 0) MultiByteToWideChar(s->codePage, 0, word, -1, wide, HILIGHT_WORD_BYTES);
    else InternalToWideN(wide, cells[column - 1], HILIGHT_WORD_BYTES);
    COLORREF ink = text;
    if (column == 2 && enabled) {
      COLORREF sampleBack;
      uint32_t style = 0;
      SlotSampleColors(context, HilightWordColorSlot(attribute), &ink, &sampleBack, &style);
      HBRUSH sample = CreateSolidBrush(sampleBack);
      FillRect(dc, &cell, sample);
      DeleteObject(sample);
    }
    DrawListCell(dc, cell, wide, ink);
  }
  // Drawn last, because the colour sample fills its whole cell and would paint over part of the
  // rectangle.
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
}

// RunConfigPage is given this table for the page's common steps. Notifications, drawing and the
// veto are handled in HilightPageProc before it is called.
const EnvPageRoutines kHilightRoutines = {LoadHilightPage, StoreHilightPage, ResetHilightPage, HilightPageCommand,
                                          nullptr,         nullptr,          nullptr};

// --- "Highlight property" --------------------------------------------------------------------------

// The 16 colour kinds of the combo: name and attribute value; the slot follows from the value.
struct WordKind {
  int nameId;
  int attribute;
};
// The order is a contract: the table index is the combo index and the result of
// HilightWordKindIndex. The low three bits give the group and the top two the number in it. 133 is
// 128 + 5, number 2 of the group with 5, and stands at index 10.
const WordKind kWordKinds[16] = {
    {IDS_CI_HILIGHT1, 1},        {IDS_CI_HILIGHT2, 65},        {IDS_CI_HILIGHT3, 129},       {IDS_CI_HILIGHT4, 193},
    {IDS_CI_HILIGHT5, 2},        {IDS_CI_HILIGHT5 + 1, 66},    {IDS_CI_HILIGHT5 + 2, 130},   {IDS_CI_HILIGHT5 + 3, 194},
    {IDS_CI_LINE_HILIGHT1, 5},   {IDS_CI_LINE_HILIGHT2, 69},   {IDS_CI_LINE_HILIGHT3, 133},  {IDS_CI_LINE_HILIGHT4, 197},
    {IDS_CI_ESPECIALLY1, 3},     {IDS_CI_ESPECIALLY2, 67},     {IDS_CI_ESPECIALLY3, 131},    {IDS_CI_ESPECIALLY4, 195},
};

// One run of the property dialog. OpenHilightWordProperty allocates and frees it around the modal
// call, and InitWordDialog fills row, attribute and word. The starting values are kept so that
// TakeWord can tell whether OK changed something.
struct WordDialog {
  SettingsContext* context;
  HWND page;
  HWND list;
  UINT codePage;
  int row;                        // the edited row; -1: a new word
  int attribute;                  // at the start
  char word[HILIGHT_WORD_BYTES];  // at the start
};

void DrawKindItem(WordDialog* d, const DRAWITEMSTRUCT* item) {
  // Item -1 stands for no entry, and the upper bound keeps the index inside the table of 16.
  if (item->itemID == static_cast<UINT>(-1) || item->itemID >= 16) return;
  const WordKind& kind = kWordKinds[item->itemID];
  DrawColorComboItem(d->context, item, HilightWordColorSlot(kind.attribute), static_cast<UINT>(kind.nameId));
}

void InitWordDialog(WordDialog* d, HWND dialog) {
  if (d->context->instance) SetDialogFont(d->context->instance, dialog, IDC_HW_WORD, 9, 0);
  // The selection decides what the dialog does: a selected row is edited, no selection means a new
  // word and the other caption.
  d->row = SelectedRow(d->list);
  d->word[0] = 0;
  // For a new word. 33 has bit 0 set and bits 1 and 2 clear, so the combo opens in the first group
  // of kinds.
  d->attribute = 33;
  if (d->row >= 0) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = d->row;
    item.pszText = d->word;
    item.cchTextMax = sizeof d->word;
    ListViewGetItemCp(d->codePage, d->list, &item);
    d->attribute = static_cast<int>(item.lParam & 0xFF);
  } else {
    char caption[60] = "";
    LoadStringInternal(IDS_HW_ADD, caption, sizeof caption);
    SetWindowTextText(dialog, caption);
  }
  SendDlgItemMessageW(dialog, IDC_HW_WORD, EM_LIMITTEXT, HILIGHT_WORD_BYTES - 1, 0);
  SetDlgItemTextCp(d->codePage, dialog, IDC_HW_WORD, d->word);
  HWND combo = GetDlgItem(dialog, IDC_HW_COLOR);
  FitComboItemHeight(combo);
  for (const WordKind& kind : kWordKinds) {
    char name[40] = "";
    LoadStringInternal(static_cast<UINT>(kind.nameId), name, sizeof name);
    WCHAR wide[40];
    InternalToWideN(wide, name, 40);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  SendMessageW(combo, CB_SETCURSEL, HilightWordKindIndex(d->attribute), 0);
  // The box and the flag have opposite senses: a checked box means that case counts, so
  // WORD_IGNORE_CASE is clear.
  SetChecked(dialog, IDC_HW_CASE, !(d->attribute & WORD_IGNORE_CASE));
  SetChecked(dialog, IDC_HW_WHOLE, (d->attribute & WORD_WHOLE_WORD) != 0);
  SetChecked(dialog, IDC_HW_REGEX, (d->attribute & WORD_REGEX) != 0);
}

// False keeps the dialog open (the check has shown why).
bool TakeWord(WordDialog* d, HWND dialog, bool* changed) {
  char word[HILIGHT_WORD_BYTES] = "";
  GetDlgItemTextCp(d->codePage, dialog, IDC_HW_WORD, word, sizeof word);
  LRESULT kind = SendDlgItemMessageW(dialog, IDC_HW_COLOR, CB_GETCURSEL, 0, 0);
  // A combo without a selection answers with a negative value, which is taken as the first kind.
  if (kind < 0 || kind >= 16) kind = 0;
  int attribute = kWordKinds[kind].attribute;
  if (!IsChecked(dialog, IDC_HW_CASE)) attribute |= WORD_IGNORE_CASE;
  if (IsChecked(dialog, IDC_HW_WHOLE)) attribute |= WORD_WHOLE_WORD;
  if (IsChecked(dialog, IDC_HW_REGEX)) attribute |= WORD_REGEX;
  // Done before the checks and before the comparison with the starting word, so what is tested,
  // stored and compared is the same lowered text. The routine is told whether the word is an
  // expression.
  if (attribute & WORD_IGNORE_CASE) LowerHilightText(d->codePage, word, (attribute & WORD_REGEX) != 0);
  EditorInstance* instance = d->context->instance;
  SEARCH_STATE* search = instance ? instance->search : nullptr;
  if (search) {
    // An expression is compiled after the test for a search string. A failure returns before the
    // list is touched, so the row keeps its old word.
    if (!RequireSearchString(search, word)) return false;
    if ((attribute & WORD_REGEX) && !ValidateRegex(search, word, 1)) return false;
  } else if (!word[0]) {
    // Without a search state there is no message and no compile test; an empty word is simply
    // refused.
    return false;
  }
  if (d->row >= 0) {
    // The other two columns were made callback columns when the row was appended, so they need no
    // new text here.
    SetHilightWordRow(d->codePage, d->list, d->row, word, attribute);
  } else {
    AppendWordRow(d->codePage, d->list, word, attribute);
    // The new row is the last one. It gets the focus, and OpenHilightWordProperty later scrolls to
    // the selected row.
    d->row = ListView_GetItemCount(d->list) - 1;
    FocusListRow(d->list, d->row);
  }
  *changed = attribute != d->attribute || strcmp(word, d->word) != 0;
  return true;
}

INT_PTR CALLBACK WordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent before WM_INITDIALOG, as WM_MEASUREITEM can be for an owner-drawn
  // combo; hence the tests of d below.
  auto* d = reinterpret_cast<WordDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<WordDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitWordDialog(d, dialog);
      return TRUE;
    case WM_DRAWITEM:
      if (d && wParam == IDC_HW_COLOR) {
        DrawKindItem(d, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          bool changed = false;
          // OK without a difference ends as IDCANCEL, so the caller leaves the page's title alone.
          // When TakeWord refuses the word, the dialog stays open.
          if (d && TakeWord(d, dialog, &changed)) EndDialog(dialog, changed ? IDOK : IDCANCEL);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          if (d) ShowHelp(d->context, 49416);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// --- "#ifdef values" -------------------------------------------------------------------------------

const int kIfdefLists[] = {IDC_IFDEF_VALID_DEFINE, IDC_IFDEF_INVALID_DEFINE, IDC_IFDEF_VALID_IF, IDC_IFDEF_INVALID_IF};

// One list's text from one window's edit to the other's (UTF-16, so nothing is lost).
void CopyListText(HWND from, HWND to, int id) {
  // The buffer is sized from the actual text plus the ending zero, so no fixed limit cuts it. If
  // the allocation fails, the target keeps its old text.
  const int length = GetWindowTextLengthW(GetDlgItem(from, id));
  WCHAR* text = static_cast<WCHAR*>(calloc(static_cast<size_t>(length) + 1, sizeof(WCHAR)));
  if (!text) return;
  GetDlgItemTextW(from, id, text, length + 1);
  SetDlgItemTextW(to, id, text);
  free(text);
}

// Stands on the stack of OpenIfdefValuesDialog, which is enough because the dialog is modal.
struct IfdefDialog {
  SettingsContext* context;
  HWND page;
};

// Its Cancel and Help ends only look like those of the other small dialogs: the OK step and the help topic are its own.
INT_PTR CALLBACK IfdefDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<IfdefDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      d = reinterpret_cast<IfdefDialog*>(lParam);
      for (int id : kIfdefLists) {
        // This limits what the user types or pastes. It does not shorten the text that
        // CopyListText sets.
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, TEXT_LIST_EDIT_LIMIT, 0);
        CopyListText(d->page, dialog, id);
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // OK changes the page's four edits and no record, so Cancel needs no undoing.
          if (d)
            for (int id : kIfdefLists) CopyListText(dialog, d->page, id);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          if (d) ShowHelp(d->context, 49364);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR OpenIfdefValuesDialog(SettingsContext* context, HWND page) {
  if (!context || !page) return IDCANCEL;
  IfdefDialog d = {context, page};
  return AppDialogBoxOwnerParamW(context->instance, IDD_IFDEF_VALUES, page, IfdefDialogProc, reinterpret_cast<LPARAM>(&d));
}

// An expression is described as such whether or not it ignores case, since WORD_REGEX is tested
// first. The whole-word text is joined on directly, so a separator has to be part of that string.
void DescribeHilightWordSearch(int attribute, char* out, int capacity) {
  const UINT id = (attribute & WORD_REGEX) ? IDS_HL_SEARCH_REGEX
                  : (attribute & WORD_IGNORE_CASE) ? IDS_HL_SEARCH_NO_CASE
                                                   : IDS_HL_SEARCH_NORMAL;
  char kind[40] = "", whole[40] = "";
  LoadStringInternal(id, kind, sizeof kind);
  if (attribute & WORD_WHOLE_WORD) LoadStringInternal(IDS_HL_SEARCH_WORD_ONLY, whole, sizeof whole);
  snprintf(out, capacity, "%s%s", kind, whole);
}

// The inverse of kWordKinds. A clear bit 0 decides at once for indexes 4 to 7, then bit 1 selects
// 12 to 15, then bit 2 selects 8 to 11, and the rest is 0 to 3. For 69, which is 64 + 5, n is 1,
// bit 1 is clear and bit 2 set: index 9.
int HilightWordKindIndex(int attribute) {
  const int n = (attribute >> WORD_NUMBER_SHIFT) & 3;
  if (!(attribute & 1)) return n + 4;
  if (attribute & 2) return n + 12;
  return (attribute & 4) ? n + 8 : n;
}

void DescribeHilightWordShow(int attribute, char* out, int capacity) {
  // Leaves an empty text when the string cannot be loaded.
  if (capacity > 0) out[0] = 0;
  LoadStringInternal(static_cast<UINT>(kWordKinds[HilightWordKindIndex(attribute)].nameId), out, capacity);
}

// Edits the selected word or, without a selection, adds one. IDOK means that the list has changed;
// the live record has not, as the words reach it when the page is stored.
INT_PTR OpenHilightWordProperty(SettingsContext* context, HWND page) {
  HilightPageState* s = StateOf(page);
  if (!context || !s) return IDCANCEL;
  auto* d = static_cast<WordDialog*>(calloc(1, sizeof(WordDialog)));
  if (!d) return IDCANCEL;
  d->context = context;
  d->page = page;
  d->list = WordList(page);
  d->codePage = s->codePage;
  const INT_PTR ended = AppDialogBoxOwnerParamW(context->instance, IDD_HILIGHT_WORD, page, WordDialogProc,
                                                reinterpret_cast<LPARAM>(d));
  if (ended == IDOK) SetDlgItemTextW(page, IDC_HL_TITLE, L"");
  // Read again because the dialog may have added a row and selected it.
  const int row = SelectedRow(d->list);
  if (row >= 0) ListView_EnsureVisible(d->list, row, FALSE);
  SetFocus(d->list);
  free(d);
  return ended;
}

// Handles what is special to this page and passes the rest to RunConfigPage. WM_INITDIALOG goes to
// both, with the state attached first, because the load routine returns at once without it.
INT_PTR HilightPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitHilightPage(context, page);
      break;
    case WM_NOTIFY:
      if (HilightPageNotify(context, page, reinterpret_cast<const NMHDR*>(lParam))) return TRUE;
      break;
    case WM_MEASUREITEM:
      if (wParam == IDC_HL_WORDS) {
        ScaleByDlgFont(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (wParam == IDC_HL_WORDS) {
        DrawWordRow(context, page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WMX_PAGE_QUERYCANCEL:
      // OK and Apply alone are checked. Another command, such as Cancel, passes even with words
      // that could not be stored.
      if ((wParam == IDOK || wParam == IDC_PAGE_APPLY) && HilightPageVeto(context, page)) return PageVeto(page);
      return FALSE;
    // Ends the life of the state from InitHilightPage; the message then goes on to RunConfigPage.
    case WM_DESTROY: ReleaseListPageState(context, page, kStateProp); break;
    default:
      break;
  }
  return RunConfigPage(kHilightRoutines, context, page, message, wParam, lParam);
}
