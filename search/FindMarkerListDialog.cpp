/*
 * Runs a modal, owner-drawn list of the find markers held in a SEARCH_STATE and turns its buttons
 * into calls that apply or clear a record. The state pointer goes in through DialogBoxParamW, is
 * stored as the dialog's user data at WM_INITDIALOG and is read back from there for later
 * messages. Rows carry no text: each keeps its record's index as item data, and both painting and
 * commands go through that index to st->markers. The list control runs with a replaced window
 * procedure from WM_INITDIALOG until WM_DESTROY.
 */
#include "search/FindMarkerListDialog.h"

#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "search/ColorMarking.h"
#include "search/SearchDialogIds.h"
#include "search/SearchHost.h"
#include "search/SearchMarks.h"

namespace {

// Null for messages that arrive before WM_INITDIALOG has stored the pointer, so message handlers
// test it.
SEARCH_STATE* StateOf(HWND dialog) { return reinterpret_cast<SEARCH_STATE*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_FML_LIST); }

void FillList(HWND dialog, SEARCH_STATE* st) {
  HWND list = List(dialog);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const FINDMARKER_LIST* markers = st->markers;
  int selected = 0;
  for (int i = 0; markers && i < markers->count; ++i) {
    const int item = static_cast<int>(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"")));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
    const SEARCH_SNAPSHOT* conditions = markers->records[i].conditions;
    // With several matching records the last one wins; with none, row 0 stays selected.
    if (conditions && SnapshotMatchesCurrent(conditions, &st->host->shared)) selected = item;
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int SelectedRecord(HWND dialog) {
  HWND list = List(dialog);
  const LRESULT item = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // No selection gives -1, which the command handlers test before they touch a record.
  if (item == LB_ERR) return -1;
  return static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0));
}

// " (&n) " and the search text, each in the record's colours; "&" in the text shows as it is.
void DrawItem(SEARCH_STATE* st, const DRAWITEMSTRUCT* d) {
  // An item number of -1 is how an empty list asks for its focus to be drawn; there is no record
  // behind it.
  if (d->itemID == static_cast<UINT>(-1)) return;
  const FINDMARKER_LIST* markers = st->markers;
  const int index = static_cast<int>(d->itemData);
  if (!markers || index < 0 || index >= markers->count) return;
  const FINDMARKER_INFO& record = markers->records[index];
  const bool enabled = IsWindowEnabled(d->hwndItem) != 0;
  const COLORREF back = enabled ? record.backColor : GetSysColor(COLOR_BTNFACE);
  const COLORREF text = enabled ? record.textColor : GetSysColor(COLOR_GRAYTEXT);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(d->hDC, &d->rcItem, brush);
  DeleteObject(brush);
  SetBkColor(d->hDC, back);
  SetTextColor(d->hDC, text);
  WCHAR label[32];
  const int n = static_cast<int>(d->itemID) + 1;
  // Only the first nine rows get a digit: row 0 shows (1), row 8 shows (9), and row 9 gives n = 10
  // and blanks.
  if (n < 10) swprintf(label, 32, L" (&%d) ", n);
  else swprintf(label, 32, L"      ");
  RECT r = d->rcItem;
  DrawTextW(d->hDC, label, -1, &r, DT_SINGLELINE | DT_VCENTER);
  SIZE size = {};
  // The same string is measured for each row, so the search texts start at one column with or
  // without a digit.
  GetTextExtentPoint32W(d->hDC, L" (&9) ", 5, &size);
  r.left += size.cx;
  WCHAR wide[260];
  InternalToWideN(wide, record.text, 260);
  DrawTextW(d->hDC, wide, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((d->itemState & ODS_FOCUS) && GetFocus() == d->hwndItem) {
    RECT focus = d->rcItem;
    DrawFocusRect(d->hDC, &focus);
    InflateRect(&focus, -1, -1);
    DrawFocusRect(d->hDC, &focus);
  }
}

}  // namespace

INT_PTR CALLBACK FindMarkerListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_STATE* st = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      st = reinterpret_cast<SEARCH_STATE*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      HWND list = List(dialog);
      // The list's former window procedure is kept as a property on the list itself; WM_DESTROY
      // needs it to undo the replacement.
      SetPropW(list, L"TwDigitListPrev",
               reinterpret_cast<HANDLE>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DigitListBoxProc))));
      FillList(dialog, st);
      SetFocus(list);
      // FALSE keeps the focus set just above; TRUE would let the system choose the control.
      return FALSE;
    }
    case WM_DRAWITEM:
      if (st && wParam == IDC_FML_LIST) DrawItem(st, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      if (HWND list = List(dialog)) {
        if (HANDLE previous = RemovePropW(list, L"TwDigitListPrev"))
          SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      }
      return FALSE;
    case WM_COMMAND: {
      if (!st) return FALSE;
      const int id = LOWORD(wParam);
      // The item ids map straight to rows: IDC_FML_ITEM_FIRST + 2 selects the third row. An id
      // beyond the last row changes no selection but still focuses the list.
      if (id >= IDC_FML_ITEM_FIRST && id <= IDC_FML_ITEM_LAST) {
        HWND list = List(dialog);
        const int item = id - IDC_FML_ITEM_FIRST;
        if (item < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0))) SendMessageW(list, LB_SETCURSEL, item, 0);
        SetFocus(list);
        return TRUE;
      }
      switch (id) {
        case IDC_FML_APPLY:
        case IDC_FML_FIND: {
          const int record = SelectedRecord(dialog);
          if (record >= 0) ApplyFindMarker(st, record, id == IDC_FML_APPLY);
          // Find closes the dialog even with nothing selected, while Apply keeps it open and
          // repaints the list.
          if (id == IDC_FML_FIND) EndDialog(dialog, IDC_FML_FIND);
          else InvalidateRect(List(dialog), nullptr, TRUE);
          return TRUE;
        }
        case IDC_FML_CLEAR: {
          const int record = SelectedRecord(dialog);
          if (record >= 0) ClearFindMarker(st, record);
          // The dialog closes instead of refilling, so the indices stored in the rows are not used
          // after the removal.
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        case IDC_FML_ALL_CLEAR:
          ClearColorMarkers(st);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

int RunFindMarkerList(SEARCH_STATE* st) {
  if (!st->markers || st->markers->count <= 0) {
    if (st->host->beep) st->host->beep(st->host);
    else MessageBeep(MB_OK);
    return 0;
  }
  const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND_MARKER_LIST), SearchFrame(st->host),
                                    FindMarkerListProc, reinterpret_cast<LPARAM>(st));
  // Cancel, both clear commands and a failed dialog creation all come back as 0.
  return r == IDC_FML_FIND ? IDC_FML_FIND : 0;
}
