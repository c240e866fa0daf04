#include "search/TagSelectDialog.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "search/TagJumpIds.h"
#include "platform/Messages.h"

namespace {

constexpr int kDefaultFileWidth = 140;
constexpr int kDefaultContentsWidth = 1000;
constexpr int kItemTextBytes = 8192;

int g_result = TAG_SELECT_OPEN;

// Lives with the dialog (DWLP_USER) from WM_INITDIALOG to WM_DESTROY.
struct TAGSELECT_PLACE {
  DLGLAYOUT layout;
  TAGSELECT_SETTINGS settings;
};

TAGSELECT_PLACE* PlaceOf(HWND dialog) { return reinterpret_cast<TAGSELECT_PLACE*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

int WidthOr(DWORD stored, int fallback) {
  int width = (int)(stored & 0xFFFF);
  return width ? width : fallback;
}

// The text of item row of the list view as internal text.
void ViewItemText(HWND view, int row, char* out, int size) {
  WCHAR wide[kItemTextBytes];
  LVITEMW item = {};
  item.iSubItem = 0;
  item.pszText = wide;
  item.cchTextMax = kItemTextBytes;
  wide[0] = 0;
  SendMessageW(view, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  WideToInternalN(out, wide, size);
}

void DrawPart(HDC dc, const char* text, RECT r) {
  DrawTextText(dc, text, (int)strlen(text), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void DrawViewItem(HWND dialog, const DRAWITEMSTRUCT* draw) {
  if ((int)draw->itemID < 0) return;
  HWND view = draw->hwndItem;
  bool enabled = IsWindowEnabled(view) != 0;
  bool selected = (draw->itemState & ODS_SELECTED) != 0;
  int back = !enabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(back));
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kItemTextBytes * 3));
  if (!text) return;
  char* first = text + kItemTextBytes;
  char* second = first + kItemTextBytes;
  ViewItemText(view, (int)draw->itemID, text, kItemTextBytes);
  SplitTagSelectLine(text, first, kItemTextBytes, second, kItemTextBytes);
  int width = (int)SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0);
  RECT r = draw->rcItem;
  r.left += 2;
  r.right = draw->rcItem.left + width;
  DrawPart(draw->hDC, first, r);
  r.left = draw->rcItem.left + width + 4;
  r.right = draw->rcItem.right;
  DrawPart(draw->hDC, second, r);
  if ((draw->itemState & ODS_FOCUS) && GetFocus() == view) DrawFocusRect(draw->hDC, &draw->rcItem);
  TW_FREE(text);
  (void)dialog;
}

// A double click on a header divider: the column as wide as its widest part.
void FitColumn(HWND view, int column) {
  HDC dc = GetDC(view);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0)));
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kItemTextBytes * 3));
  int widest = 0;
  if (text) {
    char* first = text + kItemTextBytes;
    char* second = first + kItemTextBytes;
    int count = (int)SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      ViewItemText(view, i, text, kItemTextBytes);
      SplitTagSelectLine(text, first, kItemTextBytes, second, kItemTextBytes);
      const char* part = column == 0 ? first : second;
      SIZE size = {};
      GetTextExtentText(dc, part, (int)strlen(part), &size);
      if (size.cx > widest) widest = size.cx;
    }
    TW_FREE(text);
  }
  SelectObject(dc, old);
  ReleaseDC(view, dc);
  SendMessageW(view, LVM_SETCOLUMNWIDTH, column, widest + (column == 0 ? 8 : 12));
}

void InsertColumn(HWND view, int index, const WCHAR* title, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<WCHAR*>(title);
  column.cx = width;
  column.iSubItem = index;
  SendMessageW(view, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void Layout(HWND dialog, TAGSELECT_PLACE* place) {
  for (int id : {IDC_TAG_SELECT_LIST, IDC_TAG_SELECT_VIEW, IDC_TAG_SELECT_FOLDERS})
    DlgLayoutGrow(&place->layout, dialog, GetDlgItem(dialog, id));
  DlgLayoutCenterBottom(&place->layout, dialog, GetDlgItem(dialog, IDOK));
  DlgLayoutCenterBottom(&place->layout, dialog, GetDlgItem(dialog, IDCANCEL));
  if (place->layout.sizeGrip) DlgLayoutAnchorBottomRight(&place->layout, dialog, place->layout.sizeGrip);
  DlgLayoutSaveClient(&place->layout, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

void Choose(HWND dialog) {
  HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
  if (IsWindowVisible(view)) g_result = (int)SendMessageW(view, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  else g_result = (int)SendDlgItemMessageW(dialog, IDC_TAG_SELECT_LIST, LB_GETCURSEL, 0, 0);
}

}  // namespace

int TagSelectResult() { return g_result; }

void SplitTagSelectLine(const char* line, char* first, int firstSize, char* second, int secondSize) {
  const char* colon = strstr(line, " : ");
  const char* tab = strchr(line, '\t');
  auto copy = [](char* out, int size, const char* from, size_t bytes) {
    if (size <= 0) return;
    if (bytes > (size_t)size - 1) bytes = (size_t)size - 1;
    memcpy(out, from, bytes);
    out[bytes] = 0;
  };
  if (tab && (!colon || tab < colon)) {
    const char* field = tab + 1;
    const char* next = strchr(field, '\t');
    copy(first, firstSize, field, next ? (size_t)(next - field) : strlen(field));
    const char* rest = next ? next + 1 : "";
    copy(second, secondSize, rest, strlen(rest));
  } else if (colon) {
    copy(first, firstSize, line, (size_t)(colon - line));
    copy(second, secondSize, colon + 3, strlen(colon + 3));
  } else {
    copy(first, firstSize, line, strlen(line));
    copy(second, secondSize, line, strlen(line));
  }
}

void LoadTagSelectSettings(TAGSELECT_SETTINGS* settings) {
  HKEY key = OpenSettingsKey("HyperLink", 0);
  settings->x = (int)QuerySettingDword(key, "HyperLinkX", 0);
  settings->y = (int)QuerySettingDword(key, "HyperLinkY", 0);
  settings->cx = (int)QuerySettingDword(key, "HyperLinkCX", 0);
  settings->cy = (int)QuerySettingDword(key, "HyperLinkCY", 0);
  settings->fileWidth = WidthOr(QuerySettingDword(key, "HyperLinkCol", 0), kDefaultFileWidth);
  settings->contentsWidth = WidthOr(QuerySettingDword(key, "HyperLinkCol2", 0), kDefaultContentsWidth);
  CloseSettingsKey(key);
}

void SaveTagSelectSettings(const TAGSELECT_SETTINGS* settings) {
  HKEY key = OpenSettingsKey("HyperLink", 1);
  WriteSettingInt(key, "HyperLinkX", settings->x);
  WriteSettingInt(key, "HyperLinkY", settings->y);
  WriteSettingInt(key, "HyperLinkCX", settings->cx);
  WriteSettingInt(key, "HyperLinkCY", settings->cy);
  WriteSettingInt(key, "HyperLinkCol", settings->fileWidth & 0xFFFF);
  WriteSettingInt(key, "HyperLinkCol2", settings->contentsWidth & 0xFFFF);
  CloseSettingsKey(key);
}

void TagSelectAddLine(HWND dialog, const char* line, const char* folder) {
  ListBoxAddText(GetDlgItem(dialog, IDC_TAG_SELECT_LIST), line);
  ListBoxAddText(GetDlgItem(dialog, IDC_TAG_SELECT_FOLDERS), folder);
  HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = (int)SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
  item.pszText = const_cast<char*>(line);
  ListViewInsertItemText(view, &item);
}

void TagSelectShowList(HWND dialog, int index, int showList) {
  HWND list = GetDlgItem(dialog, IDC_TAG_SELECT_LIST);
  HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
  SendMessageW(list, LB_SETCURSEL, index, 0);
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(view, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
  ShowWindow(showList ? list : view, SW_SHOW);
  ShowWindow(showList ? view : list, SW_HIDE);
  SetFocus(showList ? list : view);
}

int TagSelectChosenLine(HWND dialog, int index, char* line, int lineSize, char* folder, int folderSize) {
  if (index < 0) return 0;
  HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
  HWND list = GetDlgItem(dialog, IDC_TAG_SELECT_LIST);
  HWND folders = GetDlgItem(dialog, IDC_TAG_SELECT_FOLDERS);
  if (index >= (int)SendMessageW(folders, LB_GETCOUNT, 0, 0)) return 0;
  if (IsWindowVisible(view)) {
    ViewItemText(view, index, line, lineSize);
  } else {
    int units = (int)SendMessageW(list, LB_GETTEXTLEN, index, 0);
    WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (units + 1) * sizeof(WCHAR)));
    if (!wide) return 0;
    SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
    WideToInternalN(line, wide, lineSize);
    TW_FREE(wide);
  }
  WCHAR wideFolder[MAX_PATH * 2] = L"";
  if (SendMessageW(folders, LB_GETTEXTLEN, index, 0) < MAX_PATH * 2)
    SendMessageW(folders, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wideFolder));
  WideToInternalN(folder, wideFolder, folderSize);
  return 1;
}

INT_PTR CALLBACK TagSelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TAGSELECT_PLACE* place = PlaceOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      g_result = TAG_SELECT_OPEN;
      place = static_cast<TAGSELECT_PLACE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TAGSELECT_PLACE)));
      if (!place) return TRUE;
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(place));
      LoadTagSelectSettings(&place->settings);
      place->layout.offsetX = place->settings.x;
      place->layout.offsetY = place->settings.y;
      place->layout.width = place->settings.cx;
      place->layout.height = place->settings.cy;
      DlgLayoutInit(&place->layout, dialog, 1);
      HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
      SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      InsertColumn(view, 0, L"File", place->settings.fileWidth);
      InsertColumn(view, 1, L"Contents", place->settings.contentsWidth);
      Layout(dialog, place);
      PostMessageW(dialog, WMX_TAGSELECT_SCROLL, 0, 0);
      return TRUE;
    }
    case WMX_TAGSELECT_SCROLL: {
      HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
      int selected = (int)SendMessageW(view, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
      if (selected >= 0) SendMessageW(view, LVM_ENSUREVISIBLE, selected, FALSE);
      return TRUE;
    }
    case WM_SIZE:
      if (place) {
        DlgLayoutOnSize(&place->layout, dialog);
        Layout(dialog, place);
      }
      return TRUE;
    case WM_MOVE:
      if (place) DlgLayoutOnMove(&place->layout, dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (place) DlgLayoutMinMaxInfo(&place->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID != IDC_TAG_SELECT_VIEW) return FALSE;
      HDC dc = GetDC(dialog);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics = {};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(dialog, dc);
      measure->itemHeight = (UINT)(metrics.tmHeight + 2);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID != IDC_TAG_SELECT_VIEW) return FALSE;
      DrawViewItem(dialog, draw);
      return TRUE;
    }
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
      if (header->hwndFrom == view && header->code == NM_DBLCLK) {
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
      }
      if (header->hwndFrom == reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0)) &&
          (header->code == HDN_DIVIDERDBLCLICKW || header->code == HDN_DIVIDERDBLCLICKA)) {
        FitColumn(view, reinterpret_cast<const NMHEADERW*>(lParam)->iItem);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          g_result = TAG_SELECT_CANCELLED;
          return TRUE;
        case IDOK:
          Choose(dialog);
          return TRUE;
        case IDC_TAG_SELECT_LIST:
          if (HIWORD(wParam) == LBN_DBLCLK) Choose(dialog);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (place) {
        HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
        place->settings.x = place->layout.offsetX;
        place->settings.y = place->layout.offsetY;
        place->settings.cx = place->layout.width;
        place->settings.cy = place->layout.height;
        place->settings.fileWidth = (int)SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0);
        place->settings.contentsWidth = (int)SendMessageW(view, LVM_GETCOLUMNWIDTH, 1, 0);
        SaveTagSelectSettings(&place->settings);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        TW_FREE(place);
      }
      return FALSE;
  }
  return FALSE;
}
