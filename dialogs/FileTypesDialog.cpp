#include "dialogs/FileTypesDialog.h"

#include <stdlib.h>
#include <string.h>

#include <commctrl.h>

#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/CheckedAlloc.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"

namespace {

// The three groups of rows in the record's order; the third has no tab.
const int kLists[3] = {IDC_FILETYPES_OPEN, IDC_FILETYPES_SAVEAS, IDC_FILETYPES_COMMON};
const int kWithExtension[3] = {0, 1, 1};

int ShownGroup(HWND dialog) {
  const LRESULT tab = SendDlgItemMessageW(dialog, IDC_FILETYPES_TABS, TCM_GETCURSEL, 0, 0);
  return tab == 1 ? 1 : 0;
}
HWND ShownList(HWND dialog) { return GetDlgItem(dialog, kLists[ShownGroup(dialog)]); }

void ShowGroup(HWND dialog, int group) {
  for (int i = 0; i < 3; ++i) ShowWindow(GetDlgItem(dialog, kLists[i]), i == group ? SW_SHOW : SW_HIDE);
}

int Selection(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }
void SelectRow(HWND list, int row) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

void RowOf(HWND list, int row, int withExtension, FilterRow* out) {
  // ReadFileTypeList reads rows from the top: read up to the row and keep the last.
  FilterRow* rows = static_cast<FilterRow*>(calloc(static_cast<size_t>(row) + 1, sizeof(FilterRow)));
  memset(out, 0, sizeof *out);
  if (!rows) return;
  ReadFileTypeList(list, rows, row + 1, withExtension);
  *out = rows[row];
  free(rows);
}

// The list's rows with one replaced, inserted or removed (change: the row to write; at: its
// place; remove: take the row at away instead).
void Rewrite(HWND list, int withExtension, int at, const FilterRow* change, bool insert, bool remove) {
  const int count = ListView_GetItemCount(list);
  const int total = count + (insert ? 1 : 0) - (remove ? 1 : 0);
  FilterRow* rows = static_cast<FilterRow*>(calloc(static_cast<size_t>(count) + 1, sizeof(FilterRow)));
  if (!rows) return;
  ReadFileTypeList(list, rows, count, withExtension);
  if (insert) {
    memmove(rows + at + 1, rows + at, sizeof(FilterRow) * static_cast<size_t>(count - at));
    rows[at] = *change;
  } else if (remove) {
    memmove(rows + at, rows + at + 1, sizeof(FilterRow) * static_cast<size_t>(count - at - 1));
  } else if (change) {
    rows[at] = *change;
  }
  FillFileTypeList(list, rows, total, withExtension);
  free(rows);
}

void EditRow(SettingsContext* context, HWND dialog, bool add) {
  const int group = ShownGroup(dialog);
  HWND list = ShownList(dialog);
  const int at = add ? ListView_GetItemCount(list) : Selection(list);
  if (!add && at < 0) return;
  FileTypeEdit edit = {};
  edit.withExtension = kWithExtension[group];
  if (!add) {
    FilterRow row;
    RowOf(list, at, kWithExtension[group], &row);
    memcpy(edit.name, row.name, sizeof edit.name);
    memcpy(edit.extension, row.extension, sizeof edit.extension);
    memcpy(edit.wildcard, row.wildcards, sizeof edit.wildcard);
  }
  if (!RunFileTypeAddEdit(context, dialog, &edit)) return;
  FilterRow row = {};
  memcpy(row.name, edit.name, sizeof row.name);
  memcpy(row.extension, edit.extension, sizeof row.extension);
  memcpy(row.wildcards, edit.wildcard, sizeof row.wildcards);
  Rewrite(list, kWithExtension[group], at, &row, add, false);
  SelectRow(list, at);
}

void DeleteRow(HWND dialog) {
  const int group = ShownGroup(dialog);
  HWND list = ShownList(dialog);
  const int at = Selection(list);
  if (at < 0) return;
  Rewrite(list, kWithExtension[group], at, nullptr, false, true);
  const int count = ListView_GetItemCount(list);
  SelectRow(list, at < count ? at : count - 1);
  SetFocus(list);
}

void MoveRow(HWND dialog, int by) {
  const int group = ShownGroup(dialog);
  HWND list = ShownList(dialog);
  const int at = Selection(list), count = ListView_GetItemCount(list);
  if (at < 0 || at + by < 0 || at + by >= count) return;
  FilterRow a, b;
  RowOf(list, at, kWithExtension[group], &a);
  RowOf(list, at + by, kWithExtension[group], &b);
  Rewrite(list, kWithExtension[group], at, &b, false, false);
  Rewrite(list, kWithExtension[group], at + by, &a, false, false);
  SelectRow(list, at + by);
  SetFocus(list);
}

void ResetRows(SettingsContext* context, HWND dialog) {
  if (AppMessageBox(context->instance, dialog, "Reset to default", LoadResText(IDS_PROGRAM_CAPTION), MB_OKCANCEL) != IDOK)
    return;
  FilterRow rows[DEFAULT_OPEN_SPECS + DEFAULT_SAVEAS_SPECS];
  for (int i = 0; i < DEFAULT_OPEN_SPECS + DEFAULT_SAVEAS_SPECS; ++i) DefaultCustomSpecRow(i, &rows[i]);
  FillFileTypeList(GetDlgItem(dialog, kLists[0]), rows, DEFAULT_OPEN_SPECS, 0);
  FillFileTypeList(GetDlgItem(dialog, kLists[1]), rows + DEFAULT_OPEN_SPECS, DEFAULT_SAVEAS_SPECS, 1);
}

// The three lists written into new row storage of the record, in group order.
bool StoreRows(SettingsContext* context, HWND dialog) {
  SettingsRecord* record = LiveSettings(context);
  int counts[3], total = 0;
  for (int i = 0; i < 3; ++i) total += counts[i] = ListView_GetItemCount(GetDlgItem(dialog, kLists[i]));
  FilterRow* rows = nullptr;
  if (total > 0) {
    rows = static_cast<FilterRow*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterRow) * static_cast<size_t>(total)));
    if (!rows) return false;
  }
  int at = 0;
  for (int i = 0; i < 3; ++i) {
    if (counts[i]) ReadFileTypeList(GetDlgItem(dialog, kLists[i]), rows + at, counts[i], kWithExtension[i]);
    at += counts[i];
  }
  if (record->filterRows) TW_FREE(record->filterRows);
  record->filterRows = rows;
  record->filterRowCount = total;
  record->openSpecNum = counts[0];
  record->saveasSpecNum = counts[1];
  record->commonSpecNum = counts[2];
  return true;
}

void FillLists(SettingsContext* context, HWND dialog) {
  const SettingsRecord* record = LiveSettings(context);
  int counts[3] = {record->openSpecNum, record->saveasSpecNum, record->commonSpecNum};
  int at = 0;
  for (int i = 0; i < 3; ++i) {
    // Counts that do not fit the stored rows are cut to what is there.
    if (counts[i] < 0) counts[i] = 0;
    if (at + counts[i] > record->filterRowCount) counts[i] = record->filterRowCount - at;
    if (counts[i] < 0) counts[i] = 0;
    FillFileTypeList(GetDlgItem(dialog, kLists[i]), record->filterRows ? record->filterRows + at : nullptr, counts[i],
                     kWithExtension[i]);
    at += counts[i];
  }
}

INT_PTR FileTypesProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      HWND tabs = GetDlgItem(dialog, IDC_FILETYPES_TABS);
      for (UINT id : {IDS_FILETYPES_OPEN_TAB, IDS_FILETYPES_SAVEAS_TAB}) {
        WIDETEXT wide;
        WideTextOf(&wide, LoadResText(id));
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = wide.text;
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(TabCtrl_GetItemCount(tabs)), reinterpret_cast<LPARAM>(&item));
      }
      FillLists(context, dialog);
      ShowGroup(dialog, 0);
      return TRUE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_FILETYPES_TABS && header->code == TCN_SELCHANGE) {
        ShowGroup(dialog, ShownGroup(dialog));
        return TRUE;
      }
      if (header->idFrom == static_cast<UINT_PTR>(kLists[ShownGroup(dialog)])) {
        if (header->code == NM_DBLCLK || header->code == NM_RETURN) EditRow(context, dialog, false);
        if (header->code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
          DeleteRow(dialog);
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_FILETYPES_ADD: EditRow(context, dialog, true); return TRUE;
        case IDC_FILETYPES_DELETE: DeleteRow(dialog); return TRUE;
        case IDC_FILETYPES_EDIT: EditRow(context, dialog, false); return TRUE;
        case IDC_FILETYPES_UP: MoveRow(dialog, -1); return TRUE;
        case IDC_FILETYPES_DOWN: MoveRow(dialog, 1); return TRUE;
        case IDC_FILETYPES_RESET: ResetRows(context, dialog); return TRUE;
        case IDC_PAGE_HELP: ShowHelp(context, 49344); return TRUE;
        case IDOK:
          if (StoreRows(context, dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR OpenFileTypesDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_FILETYPES, owner, PageWrapper<FileTypesProc>);
}
