// The configuration dialog's "List" page: what the list window and the outline pane list
// ("HilightList": the C function list, the highlight list or a tree) and the tree
// definitions. While the page stands the definitions live only in its owner-drawn list
// view, one entry a row (ConfigLists.h); OK rebuilds them in the live record, an empty
// list making them automatic.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "config/FileTypeFields.h"
#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TextLists.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

// HilightList bits.
constexpr uint32_t kCFunctions = 1u << 5, kTree = 1u << 16, kGrouping = 1u << 20, kTreeMask = 0xFu << 16;
constexpr uint32_t kNoParameter = 1u << 10, kNoLineNumber = 1u << 9, kSort = 1u << 6, kNoClass = 1u << 15;
constexpr uint32_t kFound = 1u << 23, kNoFoundToo = 1u << 31;
// What the page never sets: kept from the stored value.
constexpr uint32_t kKeptBits = (1u << 1) | (1u << 21) | (1u << 22) | (0x7Fu << 24);
// Outline option bits the page reads.
constexpr uint32_t kRelative = 1u << 4, kByIndent = 1u << 6, kSameLevel = 1u << 13;

struct HilightBox {
  int control;
  uint32_t bit;
};
const HilightBox kHilightBoxes[] = {
    {IDC_LIST_LINE1, 1u << 0},     {IDC_LIST_LINE2, 1u << 7},     {IDC_LIST_LINE3, 1u << 11},
    {IDC_LIST_LINE4, 1u << 12},    {IDC_LIST_SPECIAL1, 1u << 2},  {IDC_LIST_SPECIAL2, 1u << 8},
    {IDC_LIST_SPECIAL3, 1u << 13}, {IDC_LIST_SPECIAL4, 1u << 14}, {IDC_LIST_URL, 1u << 3},
    {IDC_LIST_FILE_NAME, 1u << 4},
};

const int kGroupA[] = {IDC_LIST_LINE_NUMBER, IDC_LIST_SORT, IDC_LIST_ONLY_DIALOG, 0};
const int kGroupB[] = {IDC_LIST_C_GROUP, IDC_LIST_PARAMETER, IDC_LIST_CLASS, IDC_LIST_LANGUAGE_LABEL, IDC_LIST_LANGUAGE, 0};
const int kGroupC[] = {IDC_LIST_HL_GROUP,  IDC_LIST_LINE1,    IDC_LIST_LINE2,    IDC_LIST_LINE3,
                       IDC_LIST_LINE4,     IDC_LIST_SPECIAL1, IDC_LIST_SPECIAL2, IDC_LIST_SPECIAL3,
                       IDC_LIST_SPECIAL4,  IDC_LIST_URL,      IDC_LIST_FILE_NAME, IDC_LIST_FOUND, 0};
const int kGroupD[] = {IDC_LIST_TREE_LABEL, IDC_LIST_TREE_WORDS, IDC_LIST_TREE_PROPERTY, IDC_LIST_TREE_INSERT,
                       IDC_LIST_TREE_DELETE, IDC_LIST_TREE_UP,  IDC_LIST_TREE_DOWN,     IDC_LIST_TREE_RESET,
                       IDC_LIST_TREE_SAVE,  IDC_LIST_TREE_LOAD,  IDC_LIST_TREE_NOTE,     IDC_LIST_TREE_METHOD,
                       0};
const int kGroupE[] = {IDC_LIST_TREE_SORT, 0};
const int kTypeRadios[] = {IDC_LIST_C_FUNCTIONS, IDC_LIST_HILIGHT, IDC_LIST_TREE, IDC_LIST_GROUPING, 0};

struct ListPageState {
  UINT codePage;
  int absoluteWarned;   // "When absolute, ..." shown once
};
const WCHAR kStateProp[] = L"TwListPage";
ListPageState* StateOf(HWND page) { return static_cast<ListPageState*>(GetPropW(page, kStateProp)); }
HWND TreeList(HWND page) { return GetDlgItem(page, IDC_LIST_TREE_WORDS); }
UINT CodePageOf(HWND page) {
  const ListPageState* s = StateOf(page);
  return s ? s->codePage : CP_ACP;
}

int CheckedType(HWND page) { return RadioIndexChecked(page, kTypeRadios); }   // 0 C, 1 highlight, 2 tree, 3 grouping

void ShowGroups(HWND page) {
  const int type = CheckedType(page);
  ShowEnableControls(page, kGroupA, type == 0 || type == 1);
  ShowEnableControls(page, kGroupB, type == 0);
  ShowEnableControls(page, kGroupC, type == 1);
  ShowEnableControls(page, kGroupD, type >= 2);
  ShowEnableControls(page, kGroupE, type == 3);
  EnableItem(page, IDC_LIST_LANGUAGE, false);
}

int SelectedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }
void SelectRow(HWND list, int row) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

// The rows from the live record's definitions (none when they are automatic).
void LoadTreeRows(SettingsContext* context, HWND page) {
  HWND list = TreeList(page);
  ListView_DeleteAllItems(list);
  const SettingsRecord* live = LiveSettings(context);
  bool relative = true;
  int level = 0;
  if (!live->fields.config.more.DefaultTreeFlag) {
    int row = 0;
    for (const uint8_t* e = NextTreeWord(live, nullptr); e; e = NextTreeWord(live, e), ++row) {
      if (row == 0) {
        relative = (EntryGet32(e + TREE_FLAGS2) & kRelative) != 0;
        level = static_cast<int>((EntryGet32(e + TREE_FLAGS2) >> 20) & 63);
      }
      SetTreeRow(CodePageOf(page), list, row, e);
    }
    RenumberTreeLevels(list, CodePageOf(page));
    if (row > 0) SelectRow(list, 0);
  }
  SetChecked(page, IDC_LIST_RELATIVE, relative);
  SetChecked(page, IDC_LIST_ABSOLUTE, !relative);
  SetDlgItemInt(page, IDC_LIST_INVALID_COLUMN, static_cast<UINT>(level), FALSE);
}

void LoadListPage(SettingsContext* context, HWND page, bool treeOnly) {
  const SettingsRecord* live = LiveSettings(context);
  const ConfigFields& c = live->fields.config;
  if (!treeOnly) {
    const uint32_t list = c.HilightList;
    int type = 1;
    if (list & kCFunctions) type = 0;
    else if ((list & kTreeMask) == kTree) type = (list & kGrouping) ? 3 : 2;
    CheckRadioByIndex(page, type, kTypeRadios);
    ShowGroups(page);
    SetChecked(page, IDC_LIST_PARAMETER, !(list & kNoParameter));
    SetChecked(page, IDC_LIST_LINE_NUMBER, !(list & kNoLineNumber));
    SetChecked(page, IDC_LIST_CLASS, !(list & kNoClass));
    SetChecked(page, IDC_LIST_SORT, (list & kSort) != 0);
    SendDlgItemMessageW(page, IDC_LIST_LANGUAGE, CB_SETCURSEL, 0, 0);
    const uint32_t shown = list ? list : 0x1881;
    for (const HilightBox& b : kHilightBoxes) SetChecked(page, b.control, (shown & b.bit) != 0);
    if (!list) SetChecked(page, IDC_LIST_LINE1, true);
    SetChecked(page, IDC_LIST_FOUND, (list & kFound) != 0);
  }
  LoadTreeRows(context, page);
  UpdateTreeAutoNote(page, TreeList(page));
  if (!treeOnly) {
    SetChecked(page, IDC_LIST_FOUND_TOO, !(c.HilightList & kNoFoundToo));
    SetChecked(page, IDC_LIST_AUTO_SYNC, c.more.ExConfig2[14] != 0);   // the loader undid the stored inversion
    SetChecked(page, IDC_LIST_TREE_SORT, c.more.OutlineExInv != 0);
  }
}

void StoreListPage(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  const int type = CheckedType(page);
  uint32_t list = c.HilightList & (kKeptBits | (type >= 2 ? 0 : kGrouping));
  list &= ~(kCFunctions | kTreeMask);
  if (type == 0) list |= kCFunctions;
  if (type >= 2) list |= kTree;
  if (type == 3) list |= kGrouping;
  if (!IsChecked(page, IDC_LIST_PARAMETER)) list |= kNoParameter;
  if (!IsChecked(page, IDC_LIST_LINE_NUMBER)) list |= kNoLineNumber;
  if (IsChecked(page, IDC_LIST_SORT)) list |= kSort;
  if (!IsChecked(page, IDC_LIST_CLASS)) list |= kNoClass;
  for (const HilightBox& b : kHilightBoxes)
    if (IsChecked(page, b.control)) list |= b.bit;
  WriteBackTreeWords(context, TreeList(page), CodePageOf(page), IsChecked(page, IDC_LIST_ABSOLUTE),
                     static_cast<int>(GetDlgItemInt(page, IDC_LIST_INVALID_COLUMN, nullptr, FALSE)));
  c.more.ExConfig2[14] = IsChecked(page, IDC_LIST_AUTO_SYNC) ? 1 : 0;
  if (IsChecked(page, IDC_LIST_FOUND)) list |= kFound;
  if (!IsChecked(page, IDC_LIST_FOUND_TOO)) list |= kNoFoundToo;
  c.HilightList = list;
  c.more.OutlineExInv = IsChecked(page, IDC_LIST_TREE_SORT) ? 1 : 0;
}

// The definitions must fit and their expressions compile: tried on the live record, which
// is put back whatever the answer.
bool ListPageVeto(SettingsContext* context, HWND page) {
  SettingsPart* part = context->settings;
  SettingsRecord* scratch = StashLiveRecord(part);
  const bool ok = WriteBackTreeWords(context, TreeList(page), CodePageOf(page), IsChecked(page, IDC_LIST_ABSOLUTE),
                                     static_cast<int>(GetDlgItemInt(page, IDC_LIST_INVALID_COLUMN, nullptr, FALSE))) != 0;
  if (!ok) AppMessageBox(context->instance, page, "Tree buffer overflown, or include invalid words.", nullptr,
                         MB_OK | MB_ICONEXCLAMATION);
  RestoreLiveRecord(part, scratch);
  return !ok;
}

const ControlDefault kListDefaults[] = {
    {CTRL_DEFAULT_CHECK, IDC_LIST_C_FUNCTIONS, 0}, {CTRL_DEFAULT_CHECK, IDC_LIST_HILIGHT, 1},
    {CTRL_DEFAULT_CHECK, IDC_LIST_TREE, 0},        {CTRL_DEFAULT_CHECK, IDC_LIST_GROUPING, 0},
    {CTRL_DEFAULT_NOTIFY, IDC_LIST_HILIGHT, 0},    {CTRL_DEFAULT_CHECK, IDC_LIST_LINE_NUMBER, 0},
    {CTRL_DEFAULT_CHECK, IDC_LIST_SORT, 0},        {CTRL_DEFAULT_CHECK, IDC_LIST_PARAMETER, 0},
    {CTRL_DEFAULT_CHECK, IDC_LIST_LINE1, 1},       {CTRL_DEFAULT_CHECK, IDC_LIST_LINE2, 1},
    {CTRL_DEFAULT_CHECK, IDC_LIST_LINE3, 1},       {CTRL_DEFAULT_CHECK, IDC_LIST_LINE4, 1},
    {CTRL_DEFAULT_CHECK, IDC_LIST_SPECIAL1, 0},    {CTRL_DEFAULT_CHECK, IDC_LIST_SPECIAL2, 0},
    {CTRL_DEFAULT_CHECK, IDC_LIST_SPECIAL3, 0},    {CTRL_DEFAULT_CHECK, IDC_LIST_SPECIAL4, 0},
    {CTRL_DEFAULT_CHECK, IDC_LIST_FOUND, 0},       {CTRL_DEFAULT_CHECK, IDC_LIST_URL, 0},
    {CTRL_DEFAULT_CHECK, IDC_LIST_FILE_NAME, 0},   {CTRL_DEFAULT_CHECK, IDC_LIST_FOUND_TOO, 1},
    {CTRL_DEFAULT_CHECK, IDC_LIST_AUTO_SYNC, 1},   {CTRL_DEFAULT_END, 0, 0},
};

void ResetListPage(SettingsContext*, HWND page) { ApplyControlTable(page, kListDefaults, nullptr); }

void AfterListChange(HWND page) {
  RenumberTreeLevels(TreeList(page), CodePageOf(page));
  UpdateTreeAutoNote(page, TreeList(page));
  InvalidateRect(TreeList(page), nullptr, TRUE);
}

void DeleteRow(HWND page) {
  HWND list = TreeList(page);
  const int row = SelectedRow(list);
  if (row < 0) return;
  ListView_DeleteItem(list, row);
  const int count = ListView_GetItemCount(list);
  SelectRow(list, row < count ? row : count - 1);
  AfterListChange(page);
}

void MoveRow(HWND page, int step) {
  HWND list = TreeList(page);
  const int row = SelectedRow(list), other = row + step;
  if (row < 0 || other < 0 || other >= ListView_GetItemCount(list)) return;
  uint8_t a[HILIGHT_ENTRY_BUFFER], b[HILIGHT_ENTRY_BUFFER];
  if (!GetTreeRow(CodePageOf(page), list, row, a, nullptr) || !GetTreeRow(CodePageOf(page), list, other, b, nullptr))
    return;
  SetTreeRow(CodePageOf(page), list, row, b);
  SetTreeRow(CodePageOf(page), list, other, a);
  SelectRow(list, other);
  AfterListChange(page);
}

void ReplaceWithOne(HWND page, int kind, uint32_t value, uint32_t options) {
  HWND list = TreeList(page);
  ListView_DeleteAllItems(list);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildTreeEntry(entry, 0, kind, value, options, "", "");
  SetTreeRow(CodePageOf(page), list, 0, entry);
  SelectRow(list, 0);
}

void ResetMenu(SettingsContext* context, HWND page) {
  static const WCHAR* const kItems[] = {
      L"Remove all (To auto detect) (&1)...", L"To same as function list(&2)", L"To same as hiliht list(&3)",
      L"For C language(&4)", L"For HTML(&5)", L"For Visual Basic(&6)", L"For Perl(&7)", L"For Ini(&8)",
      L"For grep result, for grouping(&9)", L"For tree text by count of \".\"(&0)"};
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (int i = 0; i < 10; ++i) {
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), kItems[i]);
    if (i == 2) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  const int chosen = static_cast<int>(TrackButtonMenu(page, IDC_LIST_TREE_RESET, menu));
  DestroyMenu(menu);
  SettingsPart* part = context->settings;
  uint8_t& automatic = LiveSettings(context)->fields.config.more.DefaultTreeFlag;
  const uint8_t keptAutomatic = automatic;
  const uint32_t stored = LiveSettings(context)->fields.config.HilightList;
  switch (chosen) {
    case 1:
      if (AppMessageBox(context->instance, page, "Are you ready to all clear?", nullptr, MB_YESNO | MB_ICONQUESTION) ==
          IDYES) {
        ListView_DeleteAllItems(TreeList(page));
        SetChecked(page, IDC_LIST_RELATIVE, true);
        SetChecked(page, IDC_LIST_ABSOLUTE, false);
      }
      break;
    case 2:
      ReplaceWithOne(page, 1, 0, (stored & kNoParameter) ? 0x512 : 0x312);
      break;
    case 3:
      ReplaceWithOne(page, 0, stored & ~(kCFunctions | kTreeMask), 0x112);
      break;
    default:
      if (chosen >= 4 && chosen <= 10) {
        // Only the list shows the set until OK: the live record gets it while the list reads it.
        SettingsRecord* scratch = StashLiveRecord(part);
        ClearTreeWords(part);
        automatic = 0;
        DefaultTreeWords(part, chosen - 3, nullptr);
        LoadTreeRows(context, page);
        RestoreLiveRecord(part, scratch);
        CompileTreeWords(&part->live, &part->host);
      }
      break;
  }
  LiveSettings(context)->fields.config.more.DefaultTreeFlag = keptAutomatic;
  AfterListChange(page);
}

void WarnAbsoluteByIndent(SettingsContext* context, HWND page) {
  ListPageState* s = StateOf(page);
  if (!s || s->absoluteWarned || !IsChecked(page, IDC_LIST_ABSOLUTE)) return;
  HWND list = TreeList(page);
  for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
    uint8_t entry[HILIGHT_ENTRY_BUFFER];
    if (GetTreeRow(s->codePage, list, i, entry, nullptr) && (EntryGet32(entry + TREE_FLAGS2) & kByIndent)) {
      s->absoluteWarned = 1;
      AppMessageBox(context->instance, page, "When absolute, disable to property of 'Make lavel by indent'.", nullptr,
                    MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
}

// The selected row in the tree property dialog; a beep when none is selected.
void EditRow(SettingsContext* context, HWND page) {
  if (SelectedRow(TreeList(page)) < 0) {
    MessageBeep(MB_OK);
    return;
  }
  if (OpenTreePropertyDialog(context, page, TreeList(page), CodePageOf(page)) == IDOK) AfterListChange(page);
}

void InsertRow(SettingsContext* context, HWND page) {
  // Nothing selected: the dialog appends a new row.
  SelectRow(TreeList(page), -1);
  OpenTreePropertyDialog(context, page, TreeList(page), CodePageOf(page));
  AfterListChange(page);
}

void RunFileDialog(SettingsContext* context, HWND page, int mode) {
  context->settingsFileMode = mode;
  context->settingsFileParts = HILIGHT_TREE;
  if (RunSettingsFileDialog(context, page) == 1 && mode == SETTINGS_FILE_LOAD_HILIGHT &&
      ListView_GetItemCount(TreeList(page)) > 0)
    SelectRow(TreeList(page), 0);
}

bool ListPageCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case IDC_LIST_C_FUNCTIONS:
    case IDC_LIST_HILIGHT:
    case IDC_LIST_TREE:
    case IDC_LIST_GROUPING:
      if (code == BN_CLICKED && IsChecked(page, id)) {
        ShowGroups(page);
        UpdateTreeAutoNote(page, TreeList(page));
      }
      return true;
    case IDC_LIST_TREE_PROPERTY: EditRow(context, page); return true;
    case IDC_LIST_TREE_INSERT: InsertRow(context, page); return true;
    case IDC_LIST_TREE_METHOD: OpenTreeMethodDialog(context, page); return true;
    case IDC_LIST_TREE_DELETE: DeleteRow(page); return true;
    case IDC_LIST_TREE_UP: MoveRow(page, -1); return true;
    case IDC_LIST_TREE_DOWN: MoveRow(page, 1); return true;
    case IDC_LIST_TREE_RESET: ResetMenu(context, page); return true;
    case IDC_LIST_TREE_SAVE: RunFileDialog(context, page, SETTINGS_FILE_SAVE_HILIGHT); return true;
    case IDC_LIST_TREE_LOAD: RunFileDialog(context, page, SETTINGS_FILE_LOAD_HILIGHT); return true;
    case IDC_LIST_ABSOLUTE: WarnAbsoluteByIndent(context, page); return true;
    default: return false;
  }
}

const EnvPageRoutines kListRoutines = {[](SettingsContext* c, HWND p) { LoadListPage(c, p, false); },
                                       StoreListPage,
                                       ResetListPage,
                                       ListPageCommand,
                                       nullptr,
                                       nullptr,
                                       nullptr};

void InitListPage(SettingsContext* context, HWND page) {
  auto* s = static_cast<ListPageState*>(calloc(1, sizeof(ListPageState)));
  if (!s) return;
  EditorInstance* instance = context->instance;
  s->codePage = instance && instance->fontSet.codePage ? instance->fontSet.codePage : CP_ACP;
  SetPropW(page, kStateProp, s);
  SendDlgItemMessageW(page, IDC_LIST_LANGUAGE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"C-language"));
  EnableItem(page, IDC_LIST_FOUND, true);
  RecreateListForFont(page, IDC_LIST_TREE_WORDS, 1);
  KeepEnterInList(TreeList(page));
  if (instance) SetDialogFont(instance, page, IDC_LIST_TREE_WORDS, 9, 0);
  HWND list = TreeList(page);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  static const WCHAR* const kNames[4] = {L"LV", L"Kind", L"String", L"Group"};
  static const int kWidths[4] = {30, 80, 130, 80};
  InsertScaledColumns(list, kNames, kWidths, 4);
  ShowWindow(GetDlgItem(page, IDC_LIST_FOUND_TOO), SW_SHOW);
  EnableItem(page, IDC_LIST_FOUND_TOO, true);
  SubclassMenuButton(page, IDC_LIST_TREE_RESET);
}

void DrawTreeRow(HWND page, const DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1)) return;
  HWND list = item->hwndItem;
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  if (!GetTreeRow(CodePageOf(page), list, static_cast<int>(item->itemID), entry, nullptr)) return;
  char cells[4][TREE_ROW_BYTES];
  DescribeTreeRow(entry, static_cast<int>(item->itemID), cells[0], cells[1], cells[2], cells[3], TREE_ROW_BYTES);
  const COLORREF text = FillListRow(item);
  HDC dc = item->hDC;
  int left = item->rcItem.left;
  for (int column = 0; column < 4; ++column) {
    const int width = ListView_GetColumnWidth(list, column);
    const RECT cell = {left, item->rcItem.top, left + width, item->rcItem.bottom};
    WCHAR wide[TREE_ROW_BYTES];
    MultiByteToWideChar(CodePageOf(page), 0, cells[column], -1, wide, TREE_ROW_BYTES);
    DrawListCell(dc, cell, wide, text);
    left += width;
  }
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
}

}  // namespace

void UpdateTreeAutoNote(HWND page, HWND list) {
  const bool normal = IsChecked(page, IDC_LIST_TREE);
  const bool rows = ListView_GetItemCount(list) > 0;
  EnableItem(page, IDC_LIST_LV, normal);
  SetDlgItemTextW(page, IDC_LIST_TREE_NOTE, rows ? L"" : L"(Auto detect, when no items.)");
  EnableItem(page, IDC_LIST_RELATIVE, normal && rows);
  EnableItem(page, IDC_LIST_ABSOLUTE, normal && rows);
}

void DescribeTreeRow(const uint8_t* entry, int row, char* level, char* kind, char* text, char* group, int capacity) {
  const uint32_t options = EntryGet32(entry + TREE_FLAGS2);
  if (row > 0 && (options & kSameLevel)) level[0] = 0;
  else snprintf(level, capacity, " %d", EntryGet16(entry + TREE_LEVEL) + 1);
  static const char* const kKinds[] = {"Highlight", "Function", "String", "Line top string", "Sign characters"};
  const int k = EntryGet16(entry + TREE_KIND);
  snprintf(kind, capacity, "%s", k >= 0 && k < 5 ? kKinds[k] : "");
  const char* first = reinterpret_cast<const char*>(entry + TREE_TEXT1);
  const char* second = first + EntryGet16(entry + TREE_LEN1) + 1;
  if (k == 0) {
    static const struct {
      uint32_t value;
      const char* name;
    } kItems[] = {{1, "Highlight line 1"},          {128, "Highlight line 2"},       {2048, "Highlight line 3"},
                  {4096, "Highlight line 4"},       {4, "Especially highlight 1"},   {256, "Especially highlight 2"},
                  {8192, "Especially highlight 3"}, {16384, "Especially highlight 4"}, {8, "URL/Email"},
                  {16, "File name"},                {8388608, "Item of \"Highlight found string\""}};
    const uint32_t value = EntryGet32(entry + TREE_FLAGS);
    const char* name = "Custom";
    for (const auto& i : kItems)
      if (i.value == value) name = i.name;
    snprintf(text, capacity, "%s", name);
    group[0] = 0;
  } else if (k == 1) {
    snprintf(text, capacity, "%s", "C-language");
    snprintf(group, capacity, "%s", "(Class name)");
  } else {
    snprintf(text, capacity, "%s", first);
    snprintf(group, capacity, "%s", second);
  }
}

INT_PTR ListPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitListPage(context, page);
      break;
    case WMX_PAGE_RELOAD:
      LoadListPage(context, page, wParam == 1);
      return TRUE;
    case WM_MEASUREITEM:
      if (wParam == IDC_LIST_TREE_WORDS) {
        ScaleByDlgFont(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (wParam == IDC_LIST_TREE_WORDS) {
        DrawTreeRow(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_LIST_TREE_WORDS && header->code == LVN_KEYDOWN &&
          reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) {
        DeleteRow(page);
        return TRUE;
      }
      if (header->idFrom == IDC_LIST_TREE_WORDS && (header->code == NM_DBLCLK || header->code == NM_RETURN)) {
        EditRow(context, page);
        return TRUE;
      }
      break;
    }
    case WMX_PAGE_QUERYCANCEL:
      if ((wParam == IDOK || wParam == IDC_PAGE_APPLY) && ListPageVeto(context, page)) return PageVeto(page);
      return FALSE;
    case WM_DESTROY: ReleaseListPageState(context, page, kStateProp); break;
    default:
      break;
  }
  return RunConfigPage(kListRoutines, context, page, message, wParam, lParam);
}
