// Mode 2, the editor's recent files, and mode 3, the open editor windows (grouped by tab
// group in tab mode). Both read the editor's shared block and ask editor windows.
//
// The file history is read under its lock word only for the copy of its paths: the shell
// icon calls that follow and every WM_DRAWITEM of the list run without it, so a slow
// icon lookup never holds up every editor process that touches the history.
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "explorerpane/ShellItems.h"
#include "platform/TextUtil.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowInfoRecord.h"
#include "platform/WindowUtil.h"

namespace {

// The wide characters taken from one history record, terminator included; kPathBytes allows two
// bytes for each of them.
constexpr int kPathUnits = 520;
constexpr COLORREF kEditorFolderColour = RGB(0, 0, 255);

HistoryRef FileHistory(EXPLORERPANE_SV* pane) {
  return HistoryRef{pane->links.view ? pane->links.view->fileHistory : nullptr, FILE_HISTORY_BYTES};
}

// The paths of the file history as internal text, copied under the lock. Returns the
// count; *paths is a block of count entries of kPathBytes (TW_FREE), null for none.
constexpr int kPathBytes = 1040;
int CopyHistoryPaths(EXPLORERPANE_SV* pane, char** paths) {
  *paths = nullptr;
  HistoryRef list = FileHistory(pane);
  // A missing shared block and a lock that cannot be taken both look like an empty history to the
  // caller.
  if (!list.area || !ShareLock(list)) return 0;
  int n = HistoryCount(list);
  // Keeps the count within the bound that DrawHistoryItem checks before it reads
  // historyInEditorFolder, which RefreshHistoryList fills by the same index.
  if (n > HISTORY_MAX_RECORDS) n = HISTORY_MAX_RECORDS;
  char* block = n > 0 ? static_cast<char*>(TW_ALLOC(LPTR, static_cast<size_t>(n) * kPathBytes)) : nullptr;
  int copied = 0;
  for (int i = 0; block && i < n; ++i) {
    const uint8_t* record = HistoryGetAt(list, i);
    // Stops at the first missing record instead of skipping it, so entries 0 to copied - 1 are all
    // filled and entry i belongs to record i. The block can exist even when the count is 0, so the
    // caller frees it by pointer, not by count.
    if (!record) break;
    uint16_t units[kPathUnits];
    HistoryRecordText(record, units, kPathUnits);
    WideToInternalN(block + static_cast<size_t>(i) * kPathBytes, reinterpret_cast<const WCHAR*>(units), kPathBytes);
    ++copied;
  }
  ShareUnlock(list);
  *paths = block;
  return copied;
}

const char* FileNamePart(const char* path) {
  const char* slash = LastPathSeparator(path);
  return slash ? slash + 1 : path;
}

bool InFolder(const char* path, const char* folder) {
  // Compares the file's own folder only, without regard to case: with "C:\work\" as folder,
  // "C:\work\a.txt" is inside and "C:\work\sub\b.txt" is not. An empty folder, as when the editor
  // gave none, contains nothing.
  if (!folder[0]) return false;
  const char* slash = LastPathSeparator(path);
  if (!slash) return false;
  char own[kPathBytes];
  const int n = static_cast<int>(slash - path);
  if (n >= kPathBytes) return false;
  memcpy(own, path, n);
  own[n] = 0;
  char other[kPathBytes];
  lstrcpynA(other, folder, sizeof other);
  const int m = lstrlenA(other);
  if (m > 3 && other[m - 1] == '\\') other[m - 1] = 0;
  return lstrcmpiA(own, other) == 0;
}

int Selected(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

void SelectItem(HWND list, int index) {
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  // Item -1 addresses all rows, so the old selection and focus are cleared before the new row gets
  // them. A negative index therefore just clears.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (index < 0) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}

}  // namespace

// --- the history --------------------------------------------------------------------------------------

void HistoryNumberPrefix(int index, bool focused, char* out) {
  // Index 0 gives " 1 ", or " &1 " with the focus, where the ampersand underlines the digit; index
  // 9 gives "10 " and index 98 "99 ". From index 99 on there is no number. The buffer needs at
  // least five bytes.
  out[0] = 0;
  if (index < 0) return;
  if (index <= 8) wsprintfA(out, focused ? " &%d " : " %d ", index + 1);
  else if (index <= 98) wsprintfA(out, "%02d ", index + 1);
}

void RefreshHistoryList(EXPLORERPANE_SV* pane) {
  HWND list = pane->historyList;
  if (pane->mode != MODE_HISTORY || !list) return;
  // Fetched before the loop below, which marks the files of this folder for DrawHistoryItem.
  RequestEditorFolder(PaneFrameOf(pane), pane->editorFolder, sizeof pane->editorFolder);
  char* paths = nullptr;
  const int n = CopyHistoryPaths(pane, &paths);
  // Rows are reused rather than rebuilt: surplus ones go from the end, missing ones are appended
  // blank, and then every row gets its text and icon. With 10 rows and 12 paths, two are added and
  // all 12 rewritten.
  int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  while (count > n) SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(--count), 0);
  for (int i = count; i < n; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM | LVIF_TEXT;
    item.iItem = i;
    item.lParam = i;
    item.pszText = const_cast<char*>("");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (int i = 0; i < n; ++i) {
    const char* path = paths + static_cast<size_t>(i) * kPathBytes;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    item.pszText = const_cast<char*>(FileNamePart(path));
    item.iImage = IconIndexOfPath(path, false, nullptr);
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // Worked out once per refresh, so that drawing a row needs neither the path nor the shared
    // history.
    pane->historyInEditorFolder[i] = InFolder(path, pane->editorFolder) ? 1 : 0;
  }
  if (paths) TW_FREE(paths);
  InvalidateRect(list, nullptr, FALSE);
}

void RefreshHistoryKeepSelection(EXPLORERPANE_SV* pane) {
  HWND list = pane->historyList;
  if (!list) return;
  int selected = Selected(list);
  if (selected < 0) selected = 0;
  RefreshHistoryList(pane);
  const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // When the list has become shorter the selection falls back to the last row: row 9 of ten
  // becomes row 8 of nine. An empty list gives -1 and nothing is selected.
  if (selected > n - 1) selected = n - 1;
  if (selected >= 0) SelectItem(list, selected);
  SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
}

void DrawHistoryItem(EXPLORERPANE_SV* pane, const DRAWITEMSTRUCT* d) {
  HWND list = pane->historyList;
  const int index = static_cast<int>(d->itemID);
  char name[MAX_PATH * 2] = "";
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = name;
  item.cchTextMax = sizeof name;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return;
  const bool focused = GetFocus() == list;
  // The highlight is shown only while the list has the focus; an unfocused list paints its
  // selected row like the others.
  const bool selected = (d->itemState & ODS_SELECTED) && focused;
  COLORREF text = pane->color.custom ? pane->color.text & 0xFFFFFF : GetSysColor(COLOR_WINDOWTEXT);
  COLORREF back = pane->color.custom ? pane->color.background & 0xFFFFFF : GetSysColor(COLOR_WINDOW);
  if (selected) {
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    back = GetSysColor(COLOR_HIGHLIGHT);
  } else if (!pane->color.custom && index >= 0 && index < HISTORY_MAX_RECORDS && pane->historyInEditorFolder[index]) {
    // Marks files from the editor's own folder. A highlighted row and a pane with custom colours
    // keep their text colour.
    text = kEditorFolderColour;
  }
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(d->hDC, &d->rcItem, brush);
  DeleteObject(brush);
  const int height = d->rcItem.bottom - d->rcItem.top;
  if (item.iImage >= 0)
    ImageList_Draw(GetSmallSystemImageList(), item.iImage, d->hDC, d->rcItem.left + 2,
                   d->rcItem.top + (height - pane->iconHeight) / 2, ILD_TRANSPARENT);
  // The label is drawn with prefix processing only while the number is underlined; an
  // ampersand of the file name is doubled then so that it shows as itself.
  char label[MAX_PATH * 4];
  // The prefix goes first and the name is appended behind it. The limit of three bytes before the
  // end leaves room for a doubled ampersand and the terminator.
  HistoryNumberPrefix(index, focused, label);
  int at = lstrlenA(label);
  for (const char* p = name; *p && at < static_cast<int>(sizeof label) - 3; ++p) {
    if (focused && *p == '&') label[at++] = '&';
    label[at++] = *p;
  }
  label[at] = 0;
  RECT r = d->rcItem;
  r.left += pane->iconWidth + 6;
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, text);
  // The former font is put back below, because the device context belongs to the sender of
  // WM_DRAWITEM.
  HGDIOBJ old = pane->listFont ? SelectObject(d->hDC, pane->listFont) : nullptr;
  DrawTextText(d->hDC, label, lstrlenA(label), &r, DT_SINGLELINE | DT_VCENTER | (focused && index <= 8 ? 0 : DT_NOPREFIX));
  if (old) SelectObject(d->hDC, old);
  if (focused && (d->itemState & ODS_FOCUS)) DrawFocusRect(d->hDC, &d->rcItem);
}

void OpenHistoryEntry(EXPLORERPANE_SV* pane) {
  if (pane->mode != MODE_HISTORY || !pane->historyList) return;
  const int index = Selected(pane->historyList);
  if (index < 0) return;
  HWND frame = FindEditorFrame(pane->paneWindow);
  SetPaneFocus(pane, frame);
  // The editor receives the position, not the path. That works because RefreshHistoryList puts
  // record i into row i; sorting or filtering the rows would open the wrong file.
  if (frame) SendMessageA(frame, WMX_PANE_REQUEST, PANEREQ_OPENHISTORY, index);
}

void HistoryCommand(EXPLORERPANE_SV* pane, int command) {
  HWND list = pane->historyList;
  if (!list) return;
  if (command == ECMD_DELETE_HISTORY) {
    const int index = Selected(list);
    if (index < 0) return;
    // Changes the history through the host and leaves the rows alone; RefreshHistoryList brings
    // them into line.
    if (ITsrTarnwick* services = EnsureHostServices(&pane->links)) services->DeleteFileHistory(0, index);
    return;
  }
  if (command >= ECMD_OPEN_HISTORY_1 && command < ECMD_HISTORY_KEY_0) {
    // The command ids run on from the first entry, so ECMD_OPEN_HISTORY_1 means row 0. A number
    // beyond the rows present is ignored.
    const int index = command - ECMD_OPEN_HISTORY_1;
    if (index >= SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) return;
    SelectItem(list, index);
    OpenHistoryEntry(pane);
    return;
  }
  if (command == ECMD_HISTORY_KEY_0) {
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    const int now = Selected(list);
    // The first press of 0 goes to the entry numbered 10, which is index 9, and each further press
    // goes one row on: 9, 10, 11. At the end of the list the selection stays.
    const int next = now < 9 ? 9 : now + 1;
    if (next < count) {
      SelectItem(list, next);
      SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(next), FALSE);
    }
    return;
  }
  if (command == ECMD_REFRESH) RefreshHistoryList(pane);
}

void LayoutFullView(EXPLORERPANE_SV* pane, HWND view) {
  if (!view || !pane->paneWindow) return;
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  const int top = ViewTop(pane);
  // The view takes the full width from ViewTop to the lower edge; in a pane lower than that its
  // height is 0, not negative.
  SetWindowPos(view, nullptr, 0, top, client.right, client.bottom - top > 0 ? client.bottom - top : 0,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- the window list ------------------------------------------------------------------------------------

bool IsEditorWindow(HWND window) {
  // Recognises an editor window by its class name, so null and handles of destroyed windows yield
  // false.
  char cls[40] = "";
  return window && GetClassNameA(window, cls, sizeof cls) && lstrcmpA(cls, "Tarnwick32Class") == 0;
}

bool QueryEditorWindowInfo(HWND window, char* name, int nameSize, int* icon, int* openIcon) {
  HANDLE block = RequestViaMapping(window, WMX_QUERY_WINDOWINFO, sizeof(WindowInfoRecord));
  if (!block) return false;
  WindowInfoRecord record;
  bool ok = false;
  if (void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof record)) {
    // Copied in one go and unmapped, so that the checks and the icon lookup work on a private
    // record.
    memcpy(&record, view, sizeof record);
    UnmapViewOfFile(view);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&record);
    // The two mark bytes still at the start mean that the window did not fill in the block; a
    // status of -1 is turned down as well.
    ok = record.status != -1 && !(raw[0] == NO_ANSWER_MARK0 && raw[1] == NO_ANSWER_MARK1);
  }
  CloseHandle(block);
  if (!ok) return false;
  // The strings come from another process, so they are terminated here before any string function
  // reads them.
  record.fullPath[sizeof record.fullPath - 1] = 0;
  record.displayName[sizeof record.displayName - 1] = 0;
  // Two characters are held back for the " *" of a modified file: with 320 bytes the name takes at
  // most 317, and the suffix and the terminator fill the rest.
  lstrcpynA(name, record.displayName[0] ? record.displayName : "(untitled)", nameSize - 2);
  if (record.modified) lstrcatA(name, " *");
  *icon = record.fullPath[0] ? IconIndexOfPath(record.fullPath, false, openIcon) : -1;
  if (*icon < 0 && openIcon) *openIcon = -1;
  return true;
}

void FillWindowList(EXPLORERPANE_SV* pane) {
  HWND tree = pane->windowTree;
  if (pane->mode != MODE_WINDOW_LIST || !tree) return;
  TreeClear(tree);
  TarnwickShareMem2ex* view = pane->links.view;
  int at = 0;
  // Adds one row and moves at forward only if the insert worked, so the rows stay contiguous. A
  // window that does not answer the query gets no row. The handle is kept as row data, which the
  // activate and close commands read back.
  auto add = [&](HWND window, int level, bool group, int slot) {
    char name[320];
    int icon = -1, open = -1;
    if (!QueryEditorWindowInfo(window, name, sizeof name, &icon, &open)) return false;
    PaneTreeItem item = {};
    item.level = level;
    item.data = window;
    if (group) {
      // A group heading replaces the window's name with its number, counted from 1, but its row
      // still carries the handle of the group's head window.
      wsprintfA(name, "Tab group %d", slot + 1);
      item.iconSelector = 32 + 1;
      item.expanded = true;
    } else if (level == 0) {
      item.iconSelector = 32 + 0;
    } else {
      item.icon = icon;
      item.openIcon = open;
    }
    // The item starts zeroed, and 0 would be a valid icon index; -1 leaves these rows to their
    // icon selector.
    if (!group && level == 0) item.icon = item.openIcon = -1;
    item.text = name;
    if (TreeInsert(tree, at, &item)) ++at;
    return true;
  };
  if (view && view->tabMode) {
    for (int slot = 0; slot < TAB_GROUP_COUNT; ++slot) {
      const TAB_GROUP& g = view->tabGroups[slot];
      // Handles are stored as integers in the shared block. The common frame represents the group
      // if there is one, otherwise its front window; a slot whose handle is no editor window is
      // skipped.
      HWND head = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.commonFrame ? g.commonFrame : g.frontWindow));
      if (!IsEditorWindow(head)) continue;
      add(head, 0, true, slot);
      int count = g.windowCount;
      // The count comes from shared memory and is limited before it is used as an index into
      // order. The loop runs backwards, so the last entry is listed first.
      if (count > TAB_GROUP_WINDOWS) count = TAB_GROUP_WINDOWS;
      for (int i = count - 1; i >= 0; --i) {
        HWND member = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.order[i]));
        if (IsEditorWindow(member)) add(member, 1, false, slot);
      }
    }
  } else {
    // Walks the top-level windows in z-order, so the window in front comes first in the list.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsEditorWindow(w) && IsWindowVisible(w)) add(w, 0, false, 0);
  }
  TreeRelayout(tree);
  if (TreeSelection(tree) < 0 && TreeCount(tree) > 0) TreeSelect(tree, 0, true);
  InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

void ActivateListedWindow(EXPLORERPANE_SV* pane) {
  const int row = TreeSelection(pane->windowTree);
  HWND window = row >= 0 ? static_cast<HWND>(TreeData(pane->windowTree, row)) : nullptr;
  // The row may be older than the window's end, since the list is filled only on request.
  if (!window || !IsWindow(window)) return;
  HWND frame = FindEditorFrame(window);
  // The requests are posted, so the pane does not wait for an editor that is busy. Restoring comes
  // first, so that the window to be shown is not left in a minimised frame.
  if (frame && IsIconic(frame)) PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  PostMessageA(window, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
  if (frame) SetForegroundWindow(frame);
}

void WindowListCommand(EXPLORERPANE_SV* pane, int command) {
  if (command == ECMD_CLOSE_WINDOW) {
    const int row = TreeSelection(pane->windowTree);
    HWND window = row >= 0 ? static_cast<HWND>(TreeData(pane->windowTree, row)) : nullptr;
    // The class is checked again because a handle can be reused after its window is gone; without
    // this, WM_CLOSE might reach a window of another program.
    if (window && IsEditorWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
  } else if (command == ECMD_REFRESH) {
    FillWindowList(pane);
  }
}

// --- the subclasses ------------------------------------------------------------------------------------------

LRESULT CALLBACK HistoryListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_HISTORY, window, message, wParam, lParam);
  LRESULT result = 0;
  if (ViewControlMessage(pane, VIEW_HISTORY, window, message, wParam, lParam, &result)) {
    // The number prefixes are underlined only while the list has the focus.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(window, nullptr, FALSE);
    return result;
  }
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        OpenHistoryEntry(pane);
        return 0;
      }
      break;
    case WM_RBUTTONDOWN: {
      LVHITTESTINFO hit = {};
      // The casts to short keep the sign, since mouse coordinates can be negative while the mouse
      // is captured.
      hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int row = static_cast<int>(SendMessageA(window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      // Selects the row under the pointer first, so that commands which work on the selection,
      // such as deleting an entry, apply to it.
      if (row >= 0) SelectItem(window, row);
      break;
    }
    case WM_GETDLGCODE:
      // Adds the request for all keys to the control's own answer, so that Enter arrives as
      // WM_KEYDOWN.
      return CallViewProc(VIEW_HISTORY, window, message, wParam, lParam) | DLGC_WANTALLKEYS;
  }
  return CallViewProc(VIEW_HISTORY, window, message, wParam, lParam);
}

LRESULT CALLBACK WindowTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_WINDOW_TREE, window, message, wParam, lParam);
  LRESULT result = 0;
  // As in the other views, the shared handler comes first; Enter reaches ActivateListedWindow only
  // if it left the message unhandled.
  if (ViewControlMessage(pane, VIEW_WINDOW_TREE, window, message, wParam, lParam, &result)) return result;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    ActivateListedWindow(pane);
    return 0;
  }
  return CallViewProc(VIEW_WINDOW_TREE, window, message, wParam, lParam);
}
