// The List page's two dialogs over its tree definitions. "Tree property" (template 1623)
// edits one row of the page's list, or adds one: as in the multi-line property dialog the
// row text rides in the hidden static 1552, and every option click re-reads it, changes its
// one bit and writes it back, so the summary always follows the whole entry. "Tree method"
// (template 1626) edits copies of the page's hidden level-viewing and column controls.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/TextLists.h"
#include "platform/WideApi.h"
#include "search/SearchCompile.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

// Definition option bits.
constexpr uint32_t kRegex = 1u << 0, kCase = 1u << 1, kWord = 1u << 2;
constexpr uint32_t kByIndent = 1u << 6, kFixed = 1u << 7, kOpen = 1u << 8, kShowShift = 9, kShowMask = 7u << 9;
constexpr uint32_t kSkipComment = 1u << 12, kSameLevel = 1u << 13, kNoAutoSelect = 1u << 14;
constexpr uint32_t kNoHeadline = 1u << 15, kNoIndent = 1u << 19, kLineNo = 1u << 26;
constexpr uint32_t kTagShift = 27, kTagMask = 7u << 27;

enum Kind { KIND_HILIGHT = 0, KIND_FUNCTION = 1, KIND_STRING = 2, KIND_LINE_TOP = 3, KIND_SIGNS = 4 };
const int kKindRadios[] = {IDC_TP_HILIGHT, IDC_TP_FUNCTION, IDC_TP_STRING_KIND, IDC_TP_LINE_TOP, IDC_TP_SIGNS, 0};

// "&Highlighted:": the highlight kinds a line must carry; the last item is "Custom".
struct Highlighted {
  const char* name;
  uint32_t bits;
};
const Highlighted kHighlighted[] = {
    {"Highlight line 1", 1},          {"Highlight line 2", 128},         {"Highlight line 3", 2048},
    {"Highlight line 4", 4096},       {"Especially highlight 1", 4},     {"Especially highlight 2", 256},
    {"Especially highlight 3", 8192}, {"Especially highlight 4", 16384}, {"URL/Email", 8},
    {"File name", 16},                {"Item of \"Highlight found string\"", 0x800000}, {"Custom", 0},
};
constexpr int kCustom = 11;
// The bits of the custom boxes 1331-1334 ("Highlight line:") and 1335-1338 ("Especially:").
const uint32_t kCustomBoxBits[8] = {1, 128, 2048, 4096, 4, 256, 8192, 16384};
int CustomBox(int i) { return IDC_TP_CUSTOM_LINE1 + i; }   // 1331-1338 follow each other
const int kCustomControls[] = {IDC_TP_CUSTOM_LINE_LABEL, IDC_TP_CUSTOM_SPECIAL_LABEL, IDC_TP_CUSTOM_LINE1,
                               IDC_TP_CUSTOM_LINE1 + 1,  IDC_TP_CUSTOM_LINE1 + 2,     IDC_TP_CUSTOM_LINE1 + 3,
                               IDC_TP_CUSTOM_SPECIAL1,   IDC_TP_CUSTOM_SPECIAL1 + 1,  IDC_TP_CUSTOM_SPECIAL1 + 2,
                               IDC_TP_CUSTOM_SPECIAL1 + 3, IDC_TP_CUSTOM_FILE,        IDC_TP_CUSTOM_URL,
                               IDC_TP_CUSTOM_FOUND,      0};

uint32_t CustomBits(HWND dialog) {
  uint32_t bits = 0;
  for (int i = 0; i < 8; ++i)
    if (IsChecked(dialog, CustomBox(i))) bits |= kCustomBoxBits[i];
  if (IsChecked(dialog, IDC_TP_CUSTOM_FILE)) bits |= 16;
  if (IsChecked(dialog, IDC_TP_CUSTOM_URL)) bits |= 8;
  if (IsChecked(dialog, IDC_TP_CUSTOM_FOUND)) bits |= 0x800000;
  return bits;
}

// "Showi&ng :" in its item order and the show mode each stores (3, 6 and 7 all show all lines).
const uint32_t kShowModes[] = {0, 1, 4, 2, 3, 5};
int ShowingItem(uint32_t mode) {
  if (mode == 6 || mode == 7) mode = 3;
  for (int i = 0; i < 6; ++i)
    if (kShowModes[i] == mode) return i;
  return 0;
}
// "Open/close state:": open at create (bit 8 alone), closed (neither), still fixed (bit 7).
int OpenCloseItem(uint32_t options) {
  if (options & kFixed) return 2;
  return (options & kOpen) ? 0 : 1;
}
uint32_t OpenCloseBits(int item) { return item == 2 ? kFixed | kOpen : item == 0 ? kOpen : 0; }

const char kClassName[] = "(Class name)";

struct TreeDialog {
  SettingsContext* context;
  HWND list;
  UINT codePage;
  int row;               // the edited row; -1: a new entry
  char group[256];       // the group name while "Function" shows "(Class name)" in its place
  bool showingClass;
};

bool ReadHeld(TreeDialog* d, HWND dialog, uint8_t* entry) {
  char text[TREE_ROW_BYTES] = "";
  GetDlgItemTextCp(d->codePage, dialog, IDC_PROP_ROW, text, sizeof text);
  return ParseTreeLine(text, entry) > 0;
}

void WriteHeld(TreeDialog* d, HWND dialog, const uint8_t* entry) {
  char text[TREE_ROW_BYTES] = "";
  FormatTreeLine(entry, text, sizeof text);
  SetDlgItemTextCp(d->codePage, dialog, IDC_PROP_ROW, text);
  DescribeTreeProperties(dialog, entry);
}

int CheckedKind(HWND dialog) { return RadioIndexChecked(dialog, kKindRadios); }

// Which controls count for the kind, the highlighted item and the expression box.
void ApplyEnabling(TreeDialog* d, HWND dialog) {
  const int kind = CheckedKind(dialog);
  const bool text = kind == KIND_STRING || kind == KIND_LINE_TOP || kind == KIND_SIGNS;
  EnableItem(dialog, IDC_TP_LANGUAGE_LABEL, kind == KIND_FUNCTION);
  EnableItem(dialog, IDC_TP_LANGUAGE, false);
  EnableItem(dialog, IDC_TP_STRING_LABEL, text);
  EnableItem(dialog, IDC_TP_STRING, text);
  for (int id : {IDC_TP_CASE, IDC_TP_WORD, IDC_TP_REGEX}) EnableItem(dialog, id, kind == KIND_STRING);
  EnableItem(dialog, IDC_TP_HIGHLIGHTED_LABEL, kind == KIND_HILIGHT);
  EnableItem(dialog, IDC_TP_HIGHLIGHTED, kind == KIND_HILIGHT);
  const bool custom =
      kind == KIND_HILIGHT && SendDlgItemMessageW(dialog, IDC_TP_HIGHLIGHTED, CB_GETCURSEL, 0, 0) == kCustom;
  for (const int* id = kCustomControls; *id; ++id) EnableItem(dialog, *id, custom);
  const WCHAR* hint = L"";
  if (kind == KIND_LINE_TOP) hint = L"Example : \"Subject\" or \"(n)\" or etc.\n\"n\" is meaning number.";
  else if (kind == KIND_SIGNS) hint = L"Example : \"*-#@\"";
  else if (kind == KIND_FUNCTION) hint = L"Setting of show classname, same as function list.";
  SetDlgItemTextW(dialog, IDC_TP_HINT, hint);
  // The group name of a function is its class: what the user typed comes back with another kind.
  if (kind == KIND_FUNCTION && !d->showingClass) {
    GetDlgItemTextCp(d->codePage, dialog, IDC_TP_GROUP, d->group, sizeof d->group);
    SetDlgItemTextCp(d->codePage, dialog, IDC_TP_GROUP, kClassName);
    d->showingClass = true;
  } else if (kind != KIND_FUNCTION && d->showingClass) {
    SetDlgItemTextCp(d->codePage, dialog, IDC_TP_GROUP, d->group);
    d->showingClass = false;
  }
  EnableItem(dialog, IDC_TP_GROUP, kind != KIND_FUNCTION);
  const bool tag = kind == KIND_STRING && IsChecked(dialog, IDC_TP_REGEX);
  EnableItem(dialog, IDC_TP_TAG_LABEL, tag);
  EnableItem(dialog, IDC_TP_TAG, tag);
}

void AddItems(HWND dialog, int combo, const char* const* items, int count, int selected) {
  for (int i = 0; i < count; ++i) {
    WCHAR wide[64];
    MultiByteToWideChar(CP_ACP, 0, items[i], -1, wide, 64);
    SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, selected, 0);
}

void InitTreeDialog(TreeDialog* d, HWND dialog) {
  RestorePropertySize(dialog, "TreePropEx");
  if (EditorInstance* instance = d->context->instance) SetDialogFont(instance, dialog, IDC_TP_STRING, 9, 0);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  d->row = ListView_GetNextItem(d->list, -1, LVNI_SELECTED);
  if (d->row < 0 || !GetTreeRow(d->codePage, d->list, d->row, entry, nullptr)) {
    d->row = -1;
    BuildTreeEntry(entry, 0, KIND_LINE_TOP, 0, kCase | kOpen, "", "");
    SetWindowTextW(dialog, L"Add Tree");
  }
  const int kind = EntryGet16(entry + TREE_KIND);
  const uint32_t value = EntryGet32(entry + TREE_FLAGS), options = EntryGet32(entry + TREE_FLAGS2);
  const char* first = reinterpret_cast<const char*>(entry + TREE_TEXT1);
  const char* second = first + EntryGet16(entry + TREE_LEN1) + 1;
  CheckRadioByIndex(dialog, kind >= 0 && kind <= 4 ? kind : KIND_STRING, kKindRadios);
  SendDlgItemMessageW(dialog, IDC_TP_STRING, EM_LIMITTEXT, 249, 0);
  SendDlgItemMessageW(dialog, IDC_TP_GROUP, EM_LIMITTEXT, 63, 0);
  if (kind >= KIND_STRING) SetDlgItemTextCp(d->codePage, dialog, IDC_TP_STRING, first);
  SetChecked(dialog, IDC_TP_CASE, (options & kCase) != 0);
  SetChecked(dialog, IDC_TP_WORD, (options & kWord) != 0);
  SetChecked(dialog, IDC_TP_REGEX, (options & kRegex) != 0);
  const char* names[12];
  int item = kCustom;
  for (int i = 0; i < 12; ++i) {
    names[i] = kHighlighted[i].name;
    if (i < kCustom && kind == KIND_HILIGHT && kHighlighted[i].bits == value) item = i;
  }
  if (kind != KIND_HILIGHT) item = 0;
  AddItems(dialog, IDC_TP_HIGHLIGHTED, names, 12, item);
  if (kind == KIND_HILIGHT) {
    for (int i = 0; i < 8; ++i) SetChecked(dialog, CustomBox(i), (value & kCustomBoxBits[i]) != 0);
    SetChecked(dialog, IDC_TP_CUSTOM_FILE, (value & 16) != 0);
    SetChecked(dialog, IDC_TP_CUSTOM_URL, (value & 8) != 0);
    SetChecked(dialog, IDC_TP_CUSTOM_FOUND, (value & 0x800000) != 0);
  }
  static const char* const kLanguage[] = {"C-language"};
  AddItems(dialog, IDC_TP_LANGUAGE, kLanguage, 1, 0);
  snprintf(d->group, sizeof d->group, "%s", kind == KIND_FUNCTION ? "" : second);
  SetDlgItemTextCp(d->codePage, dialog, IDC_TP_GROUP, d->group);
  static const char* const kTags[] = {"none", "\\1", "\\2", "\\3", "\\4", "\\5", "\\6", "\\7"};
  AddItems(dialog, IDC_TP_TAG, kTags, 8, static_cast<int>((options & kTagMask) >> kTagShift));
  SetChecked(dialog, IDC_TP_NO_INDENT, (options & kNoIndent) != 0);
  SetChecked(dialog, IDC_TP_BY_INDENT, (options & kByIndent) != 0);
  SetChecked(dialog, IDC_TP_SAME_LEVEL, (options & kSameLevel) != 0);
  SetChecked(dialog, IDC_TP_SKIP_COMMENT, (options & kSkipComment) != 0);
  static const char* const kOpenClose[] = {"Open tree at create", "Close tree at create", "Still fix"};
  AddItems(dialog, IDC_TP_OPEN_CLOSE, kOpenClose, 3, OpenCloseItem(options));
  static const char* const kShowing[] = {"Auto", "After with hit", "After without hit", "Hit only", "All line",
                                         "Next line"};
  AddItems(dialog, IDC_TP_SHOWING, kShowing, 6, ShowingItem((options & kShowMask) >> kShowShift));
  SetChecked(dialog, IDC_TP_AUTO_SELECT, !(options & kNoAutoSelect));
  SetChecked(dialog, IDC_TP_HEADLINE, !(options & kNoHeadline));
  SetChecked(dialog, IDC_TP_LINE_NO, (options & kLineNo) != 0);
  ShowWindow(GetDlgItem(dialog, IDC_TP_LINE_NO), SW_SHOW);
  ApplyEnabling(d, dialog);
  WriteHeld(d, dialog, entry);
}

// An option box or list of the held entry: that one field follows it.
bool OptionChanged(TreeDialog* d, HWND dialog, int id) {
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  if (!ReadHeld(d, dialog, entry)) return false;
  uint32_t options = EntryGet32(entry + TREE_FLAGS2);
  const bool on = IsChecked(dialog, id);
  auto setBit = [&](uint32_t bit, bool set) { options = set ? options | bit : options & ~bit; };
  switch (id) {
    case IDC_TP_LINE_NO: setBit(kLineNo, on); break;
    case IDC_TP_NO_INDENT: setBit(kNoIndent, on); break;
    case IDC_TP_BY_INDENT: setBit(kByIndent, on); break;
    case IDC_TP_SAME_LEVEL: setBit(kSameLevel, on); break;
    case IDC_TP_AUTO_SELECT: setBit(kNoAutoSelect, !on); break;
    case IDC_TP_HEADLINE: setBit(kNoHeadline, !on); break;
    case IDC_TP_SKIP_COMMENT: setBit(kSkipComment, on); break;
    case IDC_TP_SHOWING: {
      const LRESULT item = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      if (item >= 0 && item < 6) options = (options & ~kShowMask) | (kShowModes[item] << kShowShift);
      break;
    }
    case IDC_TP_OPEN_CLOSE: {
      const LRESULT item = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      if (item >= 0 && item < 3) options = (options & ~(kFixed | kOpen)) | OpenCloseBits(static_cast<int>(item));
      break;
    }
    default: return false;
  }
  EntryPut32(entry + TREE_FLAGS2, options);
  WriteHeld(d, dialog, entry);
  return true;
}

// OK: the held entry with the kind, string, highlight and group from the controls; false
// (the check has said why) keeps the dialog open.
bool TakeEntry(TreeDialog* d, HWND dialog) {
  uint8_t held[HILIGHT_ENTRY_BUFFER];
  if (!ReadHeld(d, dialog, held)) return false;
  const int kind = CheckedKind(dialog);
  uint32_t value = EntryGet32(held + TREE_FLAGS), options = EntryGet32(held + TREE_FLAGS2);
  char text[250] = "";
  if (kind == KIND_STRING || kind == KIND_LINE_TOP || kind == KIND_SIGNS) {
    GetDlgItemTextCp(d->codePage, dialog, IDC_TP_STRING, text, sizeof text);
    EditorInstance* instance = d->context->instance;
    SEARCH_STATE* search = instance ? instance->search : nullptr;
    if (search ? !RequireSearchString(search, text) : !text[0]) return false;
    options &= ~(kRegex | kCase | kWord);
    if (kind == KIND_STRING) {
      if (IsChecked(dialog, IDC_TP_CASE)) options |= kCase;
      if (IsChecked(dialog, IDC_TP_WORD)) options |= kWord;
      if (IsChecked(dialog, IDC_TP_REGEX)) options |= kRegex;
      if (!(options & kCase)) LowerHilightText(d->codePage, text, (options & kRegex) != 0);
      if ((options & kRegex) && search && !ValidateRegex(search, text, 1)) return false;
    } else {
      options |= kCase;   // line tops and sign characters are matched as typed
    }
  }
  if (kind == KIND_HILIGHT) {
    const LRESULT item = SendDlgItemMessageW(dialog, IDC_TP_HIGHLIGHTED, CB_GETCURSEL, 0, 0);
    if (item >= 0 && item < kCustom) {
      value = kHighlighted[item].bits;
    } else {
      value = CustomBits(dialog);
      if (!value) {
        AppMessageBox(d->context->instance, dialog, "No selection of custom.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    }
  }
  char group[256] = "";
  if (kind != KIND_FUNCTION) GetDlgItemTextCp(d->codePage, dialog, IDC_TP_GROUP, group, 64);
  const LRESULT tag = SendDlgItemMessageW(dialog, IDC_TP_TAG, CB_GETCURSEL, 0, 0);
  options = (options & ~kTagMask) | (static_cast<uint32_t>(tag >= 0 && tag < 8 ? tag : 0) << kTagShift);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildTreeEntry(entry, EntryGet16(held + TREE_LEVEL), kind, value, options, text, group);
  memcpy(entry + TREE_THIRD, held + TREE_THIRD, 2);   // carried through as stored
  // A new row is appended only now: a refused one leaves the list as it was.
  if (d->row < 0) d->row = ListView_GetItemCount(d->list);
  SetTreeRow(d->codePage, d->list, d->row, entry);
  ListView_SetItemState(d->list, -1, 0, LVIS_SELECTED);
  FocusListRow(d->list, d->row);
  return true;
}

INT_PTR CALLBACK TreeDefinitionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<TreeDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<TreeDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitTreeDialog(d, dialog);
      return TRUE;
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if ((code == BN_CLICKED || code == CBN_SELCHANGE) && OptionChanged(d, dialog, id)) return TRUE;
      switch (id) {
        case IDC_TP_HILIGHT: case IDC_TP_FUNCTION: case IDC_TP_STRING_KIND: case IDC_TP_LINE_TOP: case IDC_TP_SIGNS:
        case IDC_TP_REGEX: case IDC_TP_HIGHLIGHTED:
          if (code == BN_CLICKED || code == CBN_SELCHANGE) {
            ApplyEnabling(d, dialog);
            uint8_t entry[HILIGHT_ENTRY_BUFFER];
            if (ReadHeld(d, dialog, entry)) DescribeTreeProperties(dialog, entry);
          }
          return TRUE;
        case IDOK:
          if (TakeEntry(d, dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PROP_OPTION_BUTTON:
          TogglePropertySize(dialog, "TreePropEx");
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(d->context, 49417);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

struct MethodDialog {
  SettingsContext* context;
  HWND page;
};

void EnableColumn(HWND dialog) {
  const bool on = IsChecked(dialog, IDC_TM_INVALID);
  EnableItem(dialog, IDC_TM_COLUMN, on);
  EnableItem(dialog, IDC_TM_COLUMN_SPIN, on);
}

void InitMethodDialog(MethodDialog* m, HWND dialog) {
  for (int id : {IDC_TM_RELATIVE, IDC_TM_ABSOLUTE, IDC_TM_AUTO_SYNC, IDC_TM_FOUND_TOO})
    SetChecked(dialog, id, IsChecked(m->page, id));
  // The page enables the viewing only for a normal tree with rows; so does its copy.
  for (int id : {IDC_TM_RELATIVE, IDC_TM_ABSOLUTE}) EnableItem(dialog, id, IsWindowEnabled(GetDlgItem(m->page, id)) != 0);
  const UINT column = GetDlgItemInt(m->page, IDC_LIST_INVALID_COLUMN, nullptr, FALSE);
  SetChecked(dialog, IDC_TM_INVALID, column != 0);
  SetUpDownRangePos(dialog, IDC_TM_COLUMN_SPIN, 0, 63, static_cast<int>(column > 63 ? 63 : column));
  SetDlgItemInt(dialog, IDC_TM_COLUMN, column > 63 ? 63 : column, FALSE);
  EnableColumn(dialog);
}

void StoreMethodDialog(MethodDialog* m, HWND dialog) {
  for (int id : {IDC_TM_RELATIVE, IDC_TM_ABSOLUTE, IDC_TM_AUTO_SYNC, IDC_TM_FOUND_TOO})
    SetChecked(m->page, id, IsChecked(dialog, id));
  UINT column = IsChecked(dialog, IDC_TM_INVALID) ? GetDlgItemInt(dialog, IDC_TM_COLUMN, nullptr, FALSE) : 0;
  if (column > 63) column = 63;
  SetDlgItemInt(m->page, IDC_LIST_INVALID_COLUMN, column, FALSE);
  // The page refreshes after a viewing change ("Absolute" with indent levels is told once).
  SendMessageW(m->page, WM_COMMAND, MAKEWPARAM(IDC_LIST_ABSOLUTE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(m->page, IDC_LIST_ABSOLUTE)));
}

INT_PTR CALLBACK TreeMethodDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MethodDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      m = reinterpret_cast<MethodDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitMethodDialog(m, dialog);
      return TRUE;
    case WM_COMMAND:
      if (!m) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_TM_INVALID:
          EnableColumn(dialog);
          return TRUE;
        case IDOK:
          StoreMethodDialog(m, dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(m->context, 49429);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

void DescribeTreeProperties(HWND dialog, const uint8_t* entry) {
  const bool lineKinds = IsChecked(dialog, IDC_TP_LINE_TOP) || IsChecked(dialog, IDC_TP_SIGNS);
  EnableItem(dialog, IDC_TP_NO_INDENT, lineKinds);
  EnableItem(dialog, IDC_TP_SKIP_COMMENT, true);
  // "Ingore indent" counts only where it is offered.
  uint8_t shown[HILIGHT_ENTRY_BUFFER];
  const int size = EntryGet16(entry + TREE_SIZE);
  memcpy(shown, entry, size > TREE_TEXT1 && size <= HILIGHT_ENTRY_BUFFER ? size : TREE_TEXT1);
  if (!lineKinds) EntryPut32(shown + TREE_FLAGS2, EntryGet32(entry + TREE_FLAGS2) & ~kNoIndent);
  char summary[400] = "";
  SummarizeTreeEntry(shown, summary, sizeof summary);
  SetDlgItemTextText(dialog, IDC_PROP_SUMMARY, summary);
}

INT_PTR OpenTreePropertyDialog(SettingsContext* context, HWND page, HWND list, UINT codePage) {
  if (!context || !list) return IDCANCEL;
  TreeDialog d = {context, list, codePage, -1, "", false};
  const INT_PTR ended = AppDialogBoxOwnerParamW(context->instance, IDD_TREE_PROPERTY, page, TreeDefinitionDialogProc,
                                                reinterpret_cast<LPARAM>(&d));
  if (ended == IDOK) RenumberTreeLevels(list, codePage);
  const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (row >= 0) ListView_EnsureVisible(list, row, FALSE);
  SetFocus(list);
  return ended;
}

INT_PTR OpenTreeMethodDialog(SettingsContext* context, HWND page) {
  if (!context || !page) return IDCANCEL;
  MethodDialog m = {context, page};
  return AppDialogBoxOwnerParamW(context->instance, IDD_TREE_METHOD, page, TreeMethodDialogProc,
                                 reinterpret_cast<LPARAM>(&m));
}
