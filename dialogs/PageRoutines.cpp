#include "dialogs/PageRoutines.h"

#include <initializer_list>
#include <string.h>

#include "dialogs/DialogIds.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/TextLists.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "macro/MacroLoad.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "bars/FunctionKeyBar.h"
#include "bars/StatusBar.h"
#include "window/WindowMacro.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

int g_checkListWidth = 0;

int CurrentItem(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

void RepaintItem(HWND list, int item) {
  RECT r;
  if (item >= 0 && SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(list, &r, FALSE);
}

// The check lists' three kinds of item data (SubclassCheckList).
void ToggleByMode(HWND list, DWORD_PTR mode) {
  if (mode == CHECKLIST_MENU_ITEMS) ToggleMenuCheckListItem(list);
  else if (mode) ToggleTwoPartCheckListItem(list);
  else ToggleCheckListItem(list);
}

LRESULT CALLBACK CheckListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR twoPart) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      RepaintItem(list, CurrentItem(list));
      return result;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        DefSubclassProc(list, message, wParam, lParam);
        ToggleByMode(list, twoPart);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: {
      LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      if (static_cast<short>(LOWORD(lParam)) < g_checkListWidth) {
        ToggleByMode(list, twoPart);
      }
      return result;
    }
    case WM_CHAR:
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, CheckListProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

struct SelectionKind {
  const char* name;
  int value;
};
const SelectionKind kSelectionKinds[] = {
    {"None", 1},          {"Selection end", 2},      {"Box select", 4},
    {"Box selection end", 6}, {"Multi select", 3}, {"Multi selected box", 5},
    {"Multi selected box end", 7},
};

const PerformanceValues kPresets[PERFORMANCE_PRESETS] = {
    {128, 1, 1, 10, 1024, 999}, {64, 1, 1, 5, 1024, 100}, {32, 1, 1, 3, 512, 100},
    {4, 1, 1, 3, 64, 100},      {16, 0, 1, 1, 256, 100},  {4, 0, 0, 0, 64, 100},
};

LRESULT CALLBACK WrapComboProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR combo) {
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    HWND box = reinterpret_cast<HWND>(combo);
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    const LRESULT at = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (count > 0 && wParam == VK_UP && at <= 0) {
      SendMessageW(box, CB_SETCURSEL, count - 1, 0);
      return 0;
    }
    if (count > 0 && wParam == VK_DOWN && at == count - 1) {
      SendMessageW(box, CB_SETCURSEL, 0, 0);
      return 0;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, WrapComboProc, 0);
  return DefSubclassProc(edit, message, wParam, lParam);
}

INT_PTR FileTypeAddEditPage(SettingsContext*, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  auto* record = reinterpret_cast<FileTypeEdit*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (!record) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        GetDlgItemTextText(dialog, IDC_FILETYPE_NAME, record->name, sizeof record->name);
        GetDlgItemTextText(dialog, IDC_FILETYPE_WILDCARD, record->wildcard, sizeof record->wildcard);
        if (record->withExtension) {
          char typed[sizeof record->extension] = "";
          GetDlgItemTextText(dialog, IDC_FILETYPE_EXT, typed, sizeof typed);
          NormalizeTypedExtension(typed, record->extension, sizeof record->extension);
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The record reaches the dialog through DWLP_USER, the instance through the wrapper.
FileTypeEdit* g_pendingRecord = nullptr;
INT_PTR CALLBACK FileTypeAddEditProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    FileTypeEdit* record = g_pendingRecord;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    SendDlgItemMessageW(dialog, IDC_FILETYPE_NAME, EM_LIMITTEXT, 99, 0);
    SendDlgItemMessageW(dialog, IDC_FILETYPE_WILDCARD, EM_LIMITTEXT, 99, 0);
    SendDlgItemMessageW(dialog, IDC_FILETYPE_EXT, EM_LIMITTEXT, 31, 0);
    if (record) {
      SetDlgItemTextText(dialog, IDC_FILETYPE_NAME, record->name);
      SetDlgItemTextText(dialog, IDC_FILETYPE_WILDCARD, record->wildcard);
      if (record->withExtension) SetDlgItemTextText(dialog, IDC_FILETYPE_EXT, record->extension);
    }
  }
  return RunPageProc(FileTypeAddEditPage, dialog, message, wParam, lParam);
}

}  // namespace

// --- check lists -------------------------------------------------------------------------------------
void SubclassCheckList(HWND list, int twoPart) {
  SetWindowSubclass(list, CheckListProc, 0, static_cast<DWORD_PTR>(twoPart == CHECKLIST_MENU_ITEMS ? twoPart : twoPart ? 1 : 0));
}

void DrawCheckListRow(const DRAWITEMSTRUCT* item, const char* text, int twoPart) {
  const DWORD_PTR data = item->itemData;
  const BOOL checked = twoPart ? (data & 0xFFFF) != 0 : data != 0;
  g_checkListWidth = DrawCheckListItem(item, text, checked);
}

void ToggleCheckListItem(HWND list) {
  const int item = CurrentItem(list);
  if (item < 0) return;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, item, 0);
  SendMessageW(list, LB_SETITEMDATA, item, data ? 0 : 1);
  SendMessageW(GetParent(list), WMX_CHECKLIST_TOGGLED, reinterpret_cast<WPARAM>(list), 0);
  RepaintItem(list, item);
}

void ToggleMenuCheckListItem(HWND list) {
  const int item = CurrentItem(list);
  if (item < 0) return;
  const DWORD data = static_cast<DWORD>(SendMessageW(list, LB_GETITEMDATA, item, 0));
  if ((data >> 24) != 0) return;  // fixed, a separator or unavailable
  SendMessageW(list, LB_SETITEMDATA, item, static_cast<LPARAM>(data ^ 0x10000));
  SendMessageW(GetParent(list), WMX_CHECKLIST_TOGGLED, reinterpret_cast<WPARAM>(list), 0);
  RepaintItem(list, item);
}

void ToggleTwoPartCheckListItem(HWND list) {
  const int item = CurrentItem(list);
  if (item < 0) return;
  const DWORD_PTR data = static_cast<DWORD_PTR>(SendMessageW(list, LB_GETITEMDATA, item, 0));
  SendMessageW(list, LB_SETITEMDATA, item, static_cast<LPARAM>((data & ~static_cast<DWORD_PTR>(0xFFFF)) | ((data & 0xFFFF) ? 0 : 1)));
  RepaintItem(list, item);
}

void FillFlagCheckLists(HWND page, int addItems, const uint8_t* flags, const uint8_t* table) {
  const int lists[2] = {1654, 1655};
  for (int l = 0; l < 2; ++l) {
    HWND list = GetDlgItem(page, lists[l]);
    if (!list) continue;
    if (addItems)
      for (int i = 0; i < 16; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    for (int i = 1; i <= 16; ++i) {
      const uint8_t row = table[i];
      const int on = (flags[row] >> l) & 1;
      SendMessageW(list, LB_SETITEMDATA, i - 1, static_cast<LPARAM>(on | (static_cast<DWORD>(row) << 16)));
    }
    InvalidateRect(list, nullptr, FALSE);
  }
  CheckDlgButton(page, 1898, (flags[0] & 4) ? BST_UNCHECKED : BST_CHECKED);
}

// --- file-type rows ------------------------------------------------------------------------------------
void FillFileTypeList(HWND list, const FilterRow* rows, int count, int withExtension) {
  ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  if (Header_GetItemCount(ListView_GetHeader(list)) == 0) {
    struct Column {
      int text, width;
    } columns[3] = {{IDS_FILETYPE_NAME, 140}, {IDS_FILETYPE_EXT, 80}, {IDS_FILETYPE_WILDCARD, 185}};
    int at = 0;
    for (const Column& c : columns) {
      if (c.text == IDS_FILETYPE_EXT && !withExtension) continue;
      char title[64];
      LoadStringInternal(static_cast<UINT>(c.text), title, sizeof title);
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = title;
      column.cx = c.width;
      ListViewInsertColumnU(list, at++, &column);
    }
  }
  ListView_DeleteAllItems(list);
  for (int i = 0; i < count; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char*>(rows[i].name);
    ListViewInsertItemText(list, &item);
    int sub = 1;
    if (withExtension) {
      item.iSubItem = sub++;
      item.pszText = const_cast<char*>(rows[i].extension);
      ListViewSetItemText(list, &item);
    }
    item.iSubItem = sub;
    item.pszText = const_cast<char*>(rows[i].wildcards);
    ListViewSetItemText(list, &item);
  }
  if (count > 0) ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ReadFileTypeList(HWND list, FilterRow* rows, int count, int withExtension) {
  for (int i = 0; i < count; ++i) {
    FilterRow& row = rows[i];
    memset(&row, 0, sizeof row);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = row.name;
    item.cchTextMax = 100;
    ListViewGetItemText(list, &item);
    int sub = 1;
    if (withExtension) {
      item.iSubItem = sub++;
      item.pszText = row.extension;
      item.cchTextMax = 32;
      ListViewGetItemText(list, &item);
    }
    item.iSubItem = sub;
    item.pszText = row.wildcards;
    item.cchTextMax = 100;
    ListViewGetItemText(list, &item);
    row.name[99] = row.extension[31] = row.wildcards[99] = 0;
  }
}

void NormalizeTypedExtension(const char* typed, char* out, int capacity) {
  while (*typed == '*') ++typed;
  if (!*typed) {
    out[0] = 0;
    return;
  }
  if (*typed == '.') lstrcpynA(out, typed, capacity);
  else {
    out[0] = '.';
    lstrcpynA(out + 1, typed, capacity - 1);
  }
}

bool RunFileTypeAddEdit(SettingsContext* context, HWND owner, FileTypeEdit* record) {
  if (!context || !record) return false;
  FileTypeEdit* outer = g_pendingRecord;
  g_pendingRecord = record;
  const int id = record->withExtension ? IDD_FILETYPE_ADD_EXT : IDD_FILETYPE_ADD;
  const INT_PTR answer = AppDialogBoxOwner(context->instance, id, owner, FileTypeAddEditProc);
  g_pendingRecord = outer;
  return answer == IDOK;
}

// --- other page routines ---------------------------------------------------------------------------------
void SelectionKindCombo(HWND page, int combo, int value) {
  HWND box = GetDlgItem(page, combo);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; i < static_cast<int>(sizeof kSelectionKinds / sizeof kSelectionKinds[0]); ++i) {
    ComboBoxAddText(box, kSelectionKinds[i].name);
    if (kSelectionKinds[i].value == value) selected = i;
  }
  SendMessageW(box, CB_SETCURSEL, selected, 0);
}

int SelectionKindFromCombo(HWND page, int combo) {
  const LRESULT at = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  const int n = static_cast<int>(sizeof kSelectionKinds / sizeof kSelectionKinds[0]);
  return at >= 0 && at < n ? kSelectionKinds[at].value : 2;
}

void ShowHistoryRecordButton(HWND page, int stopped) {
  ShowEnableDlgItem(page, 2332, stopped ? TRUE : FALSE);
  SetDlgItemTextA(page, 2330, stopped ? "Resume his&tory record !" : "S&top history record !");
}

// --- performance presets --------------------------------------------------------------------------------
const PerformanceValues& PerformancePreset(int position) {
  if (position < 0) position = 0;
  if (position >= PERFORMANCE_PRESETS) position = PERFORMANCE_PRESETS - 1;
  return kPresets[position];
}

void LoadPerformancePreset(PerformanceValues* values, HWND page) {
  *values = PerformancePreset(static_cast<int>(SendDlgItemMessageW(page, 1054, TBM_GETPOS, 0, 0)));
}

void ReadPerformanceValues(const SettingsRecord* record, PerformanceValues* values) {
  const EnvFields& env = record->fields.env;
  values->cacheMax = env.CacheMax;
  values->leaveTemp = env.LeaveTemp;
  values->preStart = env.PreExecOn;
  values->preExecMax = env.PreExecCount;
  values->undoBuffer = static_cast<int32_t>(env.UndoBuffer);
  values->clipHistNum = env.ClipHistCount;
}

void WritePerformanceValues(SettingsRecord* record, const PerformanceValues* values) {
  EnvFields& env = record->fields.env;
  env.CacheMax = values->cacheMax;
  env.LeaveTemp = static_cast<uint8_t>(values->leaveTemp);
  env.PreExecOn = static_cast<uint8_t>(values->preStart);
  env.PreExecCount = values->preExecMax;
  env.UndoBuffer = static_cast<uint32_t>(values->undoBuffer);
  env.ClipHistCount = values->clipHistNum;
}

// A row without fast launch matches whatever recycle count is kept with the launch off.
int MatchPerformancePreset(const PerformanceValues* values) {
  for (int i = 0; i < PERFORMANCE_PRESETS; ++i) {
    const PerformanceValues& r = kPresets[i];
    const bool launch = r.preExecMax ? values->preStart == 1 && values->preExecMax == r.preExecMax : values->preStart == 0;
    if (launch && r.cacheMax == values->cacheMax && r.leaveTemp == values->leaveTemp &&
        r.undoBuffer == values->undoBuffer && r.clipHistNum == values->clipHistNum)
      return i;
  }
  return -1;
}

void ShowPerformanceCustom(HWND page, int custom) {
  EnableDlgItem(page, 1054, !custom);
  EnableDlgItem(page, 1396, !custom);
  EnableDlgItem(page, 1397, !custom);
  ShowDlgItem(page, 1399, custom ? TRUE : FALSE);
  for (int id : {1398, 1059, 1400, 1055, 1056, 1057, 1401, 1402, 1403, 1058, 1404, 1405}) ShowDlgItem(page, id, !custom);
}

int IsPerformanceCustom(HWND page) { return !IsWindowEnabled(GetDlgItem(page, 1054)); }

int ReadEnvPreSelect() { return static_cast<int>(GetEnvDword("PreSelect")); }
void WriteEnvPreSelect(int page) { SetEnvDword("PreSelect", static_cast<DWORD>(page)); }

// --- key-macro files -------------------------------------------------------------------------------------
bool SaveKeyMacroFile(SettingsContext* context, HWND owner, const char* path) {
  EditorInstance* instance = context ? context->instance : nullptr;
  TarnwickShareMem2ex* shared = instance ? instance->shared.link.view : nullptr;
  MACRO_RUN_STATE* run = instance ? WindowMacroRun(instance) : nullptr;
  if (!shared || !run || !path) return false;
  HANDLE file = CreateFileText(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  int length = shared->keyMacro.length;
  if (length > KEYMACRO_CODE_BYTES) length = KEYMACRO_CODE_BYTES;
  const bool ok = CallSaveMacro(run, owner, file, shared->keyMacro.code, length) != 0;
  CloseHandle(file);
  return ok;
}

bool LoadKeyMacroFile(SettingsContext* context, HWND owner, const char* path, HANDLE file) {
  EditorInstance* instance = context ? context->instance : nullptr;
  TarnwickShareMem2ex* shared = instance ? instance->shared.link.view : nullptr;
  MACRO_RUN_STATE* run = instance ? WindowMacroRun(instance) : nullptr;
  if (!shared || !run) return false;
  const int length = CompileMacroFile(run, owner, path, file, shared->keyMacro.code, 0x4000);
  if (length < 0) return false;
  shared->keyMacro.length = static_cast<uint16_t>(length);
  if (TarnwickSharedMem* helper = instance->shared.link.helper) {
    uint16_t shortLength = length < 500 ? static_cast<uint16_t>(length) : 0;
    memset(helper->recordCopy, 0, sizeof helper->recordCopy);
    memcpy(helper->recordCopy, &shortLength, 2);
    if (shortLength) memcpy(helper->recordCopy + 2, shared->keyMacro.code, shortLength);
  }
  return true;
}

void ChangeDirForSettingsFile(SettingsContext* context, HWND page, int showLabel) {
  const int mode = context ? context->settingsFileMode : -1;
  bool macro = false;
  switch (mode) {
    case 0:
    case 1:
    case 4:
      ChangeDirToMacroFolder(context->settings);
      macro = true;
      break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 8:
    case 9:
      ChangeDirToSettingFolder(context->settings);
      break;
    default: {
      char folder[MAX_PATH * 2];
      GetProgramFolder(folder);
      SetCurrentDirectoryText(folder);
      break;
    }
  }
  if (showLabel && page) SetDlgItemTextA(page, 1699, macro ? "Macro file folder :" : "Setting file folder :");
}

void SubclassWrapCombo(HWND combo) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  HWND target = GetComboBoxInfo(combo, &info) && info.hwndItem ? info.hwndItem : combo;
  SetWindowSubclass(target, WrapComboProc, 0, reinterpret_cast<DWORD_PTR>(combo));
}

// --- window bars ---------------------------------------------------------------------------------------
int RebuildStatusAndFunctionBars(SettingsContext* context, int force) {
  EditorInstance* instance = context ? context->instance : nullptr;
  if (!instance || !instance->hwndFrame) return 0;
  StatusBarState* bar = &instance->statusBar;
  WCHAR kept[1040] = L"";
  int keptPart = -1;
  if (bar->status && bar->messageState) {
    keptPart = StatusBarPartOfKind(instance, SBI_MESSAGE);
    if (keptPart >= 0 && SendMessageW(bar->status, SB_GETTEXTLENGTHW, keptPart, 0) < 1040)
      SendMessageW(bar->status, SB_GETTEXTW, keptPart, reinterpret_cast<LPARAM>(kept));
  }
  const int state = bar->messageState;
  if (bar->container) DestroyStatusBar(instance);
  SyncStatusBar(instance);
  if (bar->status && keptPart >= 0) {
    const int part = StatusBarPartOfKind(instance, SBI_MESSAGE);
    if (part >= 0) SendMessageW(bar->status, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(kept));
    bar->messageState = state;
  }
  FuncKeyBar* keys = &instance->funcKeys;
  const int form = keys->window != nullptr;
  const int wanted = instance->fNoFuncKeyBar ? 0 : FuncKeyBarUseToolbarStyle(instance);
  int destroyed = 0;
  if (force || form != wanted) {
    DestroyFuncKeyBar(instance);
    destroyed = 1;
  }
  keys->height = SyncFuncKeyBar(instance);
  return destroyed;
}
