// The toolbar and the address bar of the folder modes, navigation by a typed path or
// wildcard, and how the caption, the bars, the tree, the splitter and the list share the
// pane window.
#include <string.h>

#include <initializer_list>

#include "explorerpane/ExplorerPane.h"
#include "explorerpane/ShellItems.h"
#include "platform/TextUtil.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

namespace {

constexpr int kSplitterThickness = 5;
constexpr int kMinimumView = 32;
constexpr int kTypedPathBytes = 1040;

bool ToolbarWanted(EXPLORERPANE_SV* pane) {
  if (pane->toolbarMode == TOOLBAR_OFF) return false;
  if (pane->toolbarMode == TOOLBAR_AUTO) return pane->mode == MODE_FILE_LIST || pane->mode == MODE_FOLDER_FILE_LIST;
  return true;
}

bool FolderButtonPressed(EXPLORERPANE_SV* pane) {
  return pane->mode == MODE_FOLDER || (pane->mode == MODE_FOLDER_FILE_LIST && pane->explorer2Pane);
}

void CreatePaneToolbar(EXPLORERPANE_SV* pane) {
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                 CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE,
                             0, 0, 100, 24, pane->paneWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_TOOLBAR)),
                             g_explorerPaneModule, nullptr);
  if (!bar) return;
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  if (!pane->toolbarImages) {
    pane->toolbarImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
    for (int id : {ICON_FOLDER, ICON_UP}) {
      HICON icon = static_cast<HICON>(LoadImageA(g_explorerPaneModule, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
      ImageList_AddIcon(pane->toolbarImages, icon);
      if (icon) DestroyIcon(icon);
    }
  }
  SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pane->toolbarImages));
  static char folderText[] = "Folde&r";
  TBBUTTON buttons[4] = {};
  buttons[0] = {1, ID_TOOLBAR_UP, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
  buttons[1] = {0, 0, 0, BTNS_SEP, {}, 0, 0};
  buttons[2] = {0, ID_TOOLBAR_FOLDER, static_cast<BYTE>(TBSTATE_ENABLED | (FolderButtonPressed(pane) ? TBSTATE_CHECKED : 0)),
                BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_AUTOSIZE | BTNS_CHECK, {}, 0, reinterpret_cast<INT_PTR>(folderText)};
  buttons[3] = {0, 0, 0, BTNS_SEP, {}, 0, 0};
  SendMessageA(bar, TB_ADDBUTTONSA, 4, reinterpret_cast<LPARAM>(buttons));
  pane->toolbar = bar;
  SetToolbarFolderText(pane, PaneHasFocus(pane));
}

HWND FocusTargetAfterAddress(EXPLORERPANE_SV* pane) {
  if (pane->folderTree && IsWindowVisible(pane->folderTree)) return pane->folderTree;
  return pane->fileList;
}

void Place(HWND window, int x, int y, int w, int h) {
  if (window) SetWindowPos(window, nullptr, x, y, w > 0 ? w : 0, h > 0 ? h : 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Portrait(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r.right < r.bottom;
}

// The splitter's inverted track line across the pane at position p.
void InvertTrackLine(EXPLORERPANE_SV* pane, int p) {
  HWND window = pane->paneWindow;
  RECT r;
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  if (Portrait(window)) PatBlt(dc, 0, p - 1, r.right, 3, DSTINVERT);
  else PatBlt(dc, p - 1, 0, 3, r.bottom, DSTINVERT);
  ReleaseDC(window, dc);
}

void EndSplitterDrag(EXPLORERPANE_SV* pane) {
  if (pane->splitterLast >= 0) InvertTrackLine(pane, pane->splitterLast);
  pane->splitterLast = -1;
  const bool wasDragging = pane->splitterDrag != 0;
  pane->splitterDrag = 0;
  if (pane->splitterClipChildren) {
    SetWindowLongPtrA(pane->paneWindow, GWL_STYLE, GetWindowLongPtrA(pane->paneWindow, GWL_STYLE) | WS_CLIPCHILDREN);
    pane->splitterClipChildren = 0;
  }
  if (wasDragging && GetCapture() == pane->splitter) ReleaseCapture();
  if (wasDragging) SetFocus(pane->paneWindow);
}

}  // namespace

int SplitterShare(int position, int treeStart, int listEnd) {
  if (position < treeStart) return 0;
  if (position >= listEnd) return 1000;
  return listEnd > treeStart ? (position - treeStart) * 1000 / (listEnd - treeStart) : 0;
}

void SetToolbarFolderText(EXPLORERPANE_SV* pane, bool focused) {
  if (!pane->toolbar) return;
  char text[16];
  lstrcpyA(text, focused ? "Folde&r" : "Folder");
  TBBUTTONINFOA info = {sizeof info};
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  SendMessageA(pane->toolbar, TB_SETBUTTONINFOA, ID_TOOLBAR_FOLDER, reinterpret_cast<LPARAM>(&info));
}

void SetToolbarFolderState(EXPLORERPANE_SV* pane) {
  if (pane->toolbar) SendMessageA(pane->toolbar, TB_CHECKBUTTON, ID_TOOLBAR_FOLDER, FolderButtonPressed(pane) ? TRUE : FALSE);
}

int LayoutToolbar(EXPLORERPANE_SV* pane, int y, int* width) {
  if (!ToolbarWanted(pane)) {
    if (pane->toolbar) DestroyWindow(pane->toolbar);
    pane->toolbar = nullptr;
    if (width) *width = 0;
    return 0;
  }
  if (!pane->toolbar) CreatePaneToolbar(pane);
  if (!pane->toolbar) return 0;
  SetToolbarFolderState(pane);
  RECT first = {}, last = {};
  SendMessageA(pane->toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageA(pane->toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  const int height = first.bottom - first.top;
  const int w = width ? last.right : client.right;
  if (width) *width = w;
  Place(pane->toolbar, 0, y, w, height);
  return height;
}

bool AddressBarShown(EXPLORERPANE_SV* pane) { return pane->mode == MODE_FOLDER_FILE_LIST || pane->showAddressBar; }

int LayoutAddressBar(EXPLORERPANE_SV* pane, int y, int x) {
  if (!AddressBarShown(pane) && !pane->typingAddressBar) {
    if (pane->addressCombo) DestroyWindow(pane->addressCombo);
    pane->addressCombo = pane->addressEdit = nullptr;
    return 0;
  }
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  if (!pane->addressCombo) {
    pane->addressCombo = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "COMBOBOX", "",
                                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_GROUP | WS_TABSTOP |
                                             CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                         x, y, client.right - x, CaptionHeight(pane) * 10, pane->paneWindow,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_ADDRESS_BAR)), g_explorerPaneModule,
                                         nullptr);
    if (!pane->addressCombo) return 0;
    if (pane->listFont) SendMessageA(pane->addressCombo, WM_SETFONT, reinterpret_cast<WPARAM>(pane->listFont), FALSE);
    pane->addressEdit = FindWindowExA(pane->addressCombo, nullptr, "Edit", nullptr);
    if (pane->addressEdit) PrepareViewControl(pane, pane->addressEdit, VIEW_ADDRESS_EDIT);
    UpdateAddressBar(pane);
  }
  RECT own;
  GetWindowRect(pane->addressCombo, &own);
  const int height = own.bottom - own.top;
  SetWindowPos(pane->addressCombo, nullptr, x, y, client.right - x, CaptionHeight(pane) * 10, SWP_NOZORDER | SWP_NOACTIVATE);
  return height;
}

void UpdateAddressBar(EXPLORERPANE_SV* pane) {
  if (!pane->addressCombo) return;
  char text[kTypedPathBytes + WILDCARD_BYTES + 2] = "";
  if (!PidlPath(pane->currentFolder, text, kTypedPathBytes)) {
    if (pane->currentFolder) ItemDisplayName(pane->currentFolder, text, kTypedPathBytes);
  }
  const char* wildcard = nullptr;
  if (pane->mode == MODE_FOLDER && pane->folderShowFile == 3) wildcard = pane->folderCustom;
  if ((pane->mode == MODE_FILE_LIST || pane->mode == MODE_FOLDER_FILE_LIST) && pane->fileListShowFile == 2)
    wildcard = pane->fileListCustom;
  if (wildcard) {
    const int n = lstrlenA(text);
    if (n == 0 || text[n - 1] != '\\') lstrcatA(text, "\\");
    lstrcatA(text, wildcard);
  }
  SetWindowTextText(pane->addressCombo, text);
  if (pane->addressEdit && GetFocus() == pane->addressEdit) SendMessageA(pane->addressEdit, EM_SETSEL, 0, -1);
}

void FillAddressDropDown(EXPLORERPANE_SV* pane) {
  HWND combo = pane->addressCombo;
  if (!combo) return;
  char kept[kTypedPathBytes] = "";
  GetWindowTextA(combo, kept, sizeof kept);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (TarnwickSharedMem* helper = pane->links.helper) {
    for (int i = 0; i < FOLDER_HISTORY_ENTRIES; ++i) {
      char folder[HISTORY_TEXT_BYTES];
      memcpy(folder, helper->folders[i].text, HISTORY_TEXT_BYTES);
      folder[HISTORY_TEXT_BYTES - 1] = 0;
      folder[FOLDER_FLAG_OFFSET] = 0;
      if (folder[0]) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder));
    }
  }
  SetWindowTextA(combo, kept);
  if (pane->addressEdit) SendMessageA(pane->addressEdit, EM_SETSEL, 0, -1);
}

void ShowAddressBarForTyping(EXPLORERPANE_SV* pane, const char* text) {
  if (!pane->addressCombo) {
    pane->typingAddressBar = 1;
    LayoutFolderModes(pane);
  }
  if (!pane->addressCombo) return;
  if (text) SetWindowTextA(pane->addressCombo, text);
  if (pane->addressEdit) {
    SetFocus(pane->addressEdit);
    SendMessageA(pane->addressEdit, EM_SETSEL, 0, -1);
  }
}

void LayoutFolderModes(EXPLORERPANE_SV* pane) {
  HWND window = pane->paneWindow;
  if (!window) return;
  RECT client;
  GetClientRect(window, &client);
  const int y0 = ViewTop(pane);
  const bool portrait = client.right < client.bottom;
  int toolbarWidth = 0;
  const int ht = LayoutToolbar(pane, y0, portrait ? nullptr : &toolbarWidth);
  int top;
  if (portrait) {
    const int ha = LayoutAddressBar(pane, y0 + ht, 0);
    top = y0 + ht + ha;
  } else {
    const int ha = LayoutAddressBar(pane, y0, toolbarWidth);
    top = ha < ht ? y0 + ht : y0 + ha;
  }
  const int w = client.right, h = client.bottom - top;
  if (pane->mode == MODE_FOLDER) {
    Place(pane->folderTree, 0, top, w, h);
    return;
  }
  if (pane->mode == MODE_FILE_LIST) {
    Place(pane->fileList, 0, top, w, h);
    return;
  }
  if (pane->mode != MODE_FOLDER_FILE_LIST) return;
  const int length = portrait ? h : w;
  int tree = length * pane->explorer2PaneSize / 1000;
  if (length - tree - kSplitterThickness < kMinimumView) tree = length - kMinimumView - kSplitterThickness;
  if (tree < kMinimumView) tree = kMinimumView;
  if (!pane->explorer2Pane) tree = 0;
  if (pane->folderTree) ShowWindow(pane->folderTree, pane->explorer2Pane ? SW_SHOWNA : SW_HIDE);
  if (portrait) {
    Place(pane->folderTree, 0, top, w, tree);
    Place(pane->splitter, 0, top + tree, w, kSplitterThickness);
    Place(pane->fileList, 0, top + tree + kSplitterThickness, w, h - tree - kSplitterThickness);
  } else {
    Place(pane->folderTree, 0, top, tree, h);
    Place(pane->splitter, tree, top, kSplitterThickness, h);
    Place(pane->fileList, tree + kSplitterThickness, top, w - tree - kSplitterThickness, h);
  }
  SetToolbarFolderState(pane);
}

// --- a typed path ---------------------------------------------------------------------------------------

namespace {

bool IsDriveRoot(const char* p) { return p[0] && p[1] == ':' && p[2] == '\\' && !p[3]; }

bool IsShare(const char* p) {
  if (p[0] != '\\' || p[1] != '\\') return false;
  const char* slash = DbcsStrChr(p + 2, '\\');
  if (!slash || slash == p + 2 || !slash[1]) return false;
  const char* end = DbcsStrChr(slash + 1, '\\');
  return !end || !end[1];
}

}  // namespace

void NavigateToTypedPath(EXPLORERPANE_SV* pane, const char* typed) {
  if (!typed || !typed[0] || pane->enumerating) return;
  char text[kTypedPathBytes];
  lstrcpynA(text, typed, sizeof text);
  const int mode = pane->mode;
  bool tookWildcard = false;
  char* last = LastPathSeparator(text);
  const char* component = last ? last + 1 : text;
  if (strpbrk(component, "*?")) {
    char* target = mode == MODE_FOLDER ? pane->folderCustom : pane->fileListCustom;
    lstrcpynA(target, component, WILDCARD_BYTES);
    if (mode == MODE_FOLDER) pane->folderShowFile = 3;
    else pane->fileListShowFile = 2;
    SavePaneSettings(pane);
    if (last) *last = 0;
    else text[0] = 0;
    tookWildcard = true;
  }
  bool refilled = false, exists = false;
  if (lstrcmpA(text, "..") == 0) {
    ExplorerPaneCommand(pane, ECMD_UP_FOLDER, 0);
    SetPaneFocus(pane, FocusTargetAfterAddress(pane));
    return;
  }
  char path[kTypedPathBytes * 2] = "";
  bool absolute = false;
  if (text[0]) {
    if (IsDriveRoot(text) || IsShare(text)) {
      lstrcpynA(path, text, sizeof path);
      absolute = true;
    } else {
      const int n = lstrlenA(text);
      if (n > 0 && text[n - 1] == '\\') text[n - 1] = 0;
      absolute = (text[0] && text[1] == ':') || (text[0] == '\\' && text[1] == '\\');
      if (absolute) {
        lstrcpynA(path, text, sizeof path);
      } else {
        char base[kTypedPathBytes];
        if (PidlPath(pane->currentFolder, base, sizeof base)) {
          lstrcpynA(path, base, sizeof path);
          const int b = lstrlenA(path);
          if (b && path[b - 1] != '\\') lstrcatA(path, "\\");
          lstrcatA(path, text);
        } else {
          PathOfChildName(pane->currentFolder, text, path, sizeof path);
        }
      }
    }
    if (path[0]) {
      const DWORD attributes = GetFileAttributesText(path);
      exists = attributes != INVALID_FILE_ATTRIBUTES;
      if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ITEMIDLIST* folder = PidlFromInternalPath(path);
        if (folder) {
          if (mode == MODE_FOLDER || mode == MODE_FOLDER_FILE_LIST) {
            if (absolute && pane->treeRoot) {
              PidlFree(pane->treeRoot);
              pane->treeRoot = nullptr;
              ResetFolderTree(pane);
            }
            SyncFolderTree(pane, folder);
            PidlFree(pane->currentFolder);
            pane->currentFolder = folder;
            if (mode == MODE_FOLDER_FILE_LIST) {
              FillFileList(pane);
              refilled = true;
            }
            UpdateAddressBar(pane);
            SetPaneFocus(pane, FocusTargetAfterAddress(pane));
          } else {
            PidlFree(pane->currentFolder);
            pane->currentFolder = folder;
            UpdateAddressBar(pane);
            FillFileList(pane);
            refilled = true;
            SetPaneFocus(pane, pane->fileList);
          }
        }
      } else if (exists) {
        OpenPathInEditor(pane, path);
      }
    }
  }
  if (tookWildcard && !refilled) {
    if (mode == MODE_FOLDER) FillFolderTree(pane);
    else FillFileList(pane);
    UpdateAddressBar(pane);
  }
  if (!exists && !tookWildcard) SetPaneFocus(pane, FocusTargetAfterAddress(pane));
}

// --- the subclasses --------------------------------------------------------------------------------------

LRESULT CALLBACK SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_SPLITTER, window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(Portrait(pane->paneWindow) ? IDC_SIZENS : IDC_SIZEWE)));
      return 1;
    case WM_LBUTTONDOWN: {
      pane->splitterDrag = 1;
      pane->splitterLast = -1;
      SetFocus(window);
      SetCapture(window);
      const LONG_PTR style = GetWindowLongPtrA(pane->paneWindow, GWL_STYLE);
      pane->splitterClipChildren = (style & WS_CLIPCHILDREN) ? 1 : 0;
      if (pane->splitterClipChildren) SetWindowLongPtrA(pane->paneWindow, GWL_STYLE, style & ~WS_CLIPCHILDREN);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (pane->splitterDrag) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, pane->paneWindow, &p, 1);
        if (pane->splitterLast >= 0) InvertTrackLine(pane, pane->splitterLast);
        pane->splitterLast = Portrait(pane->paneWindow) ? p.y : p.x;
        InvertTrackLine(pane, pane->splitterLast);
        pane->splitterDrag = 2;
      }
      return 0;
    case WM_LBUTTONUP:
      if (pane->splitterDrag == 2 && pane->splitterLast >= 0) {
        const int position = pane->splitterLast;
        const bool portrait = Portrait(pane->paneWindow);
        RECT tree = {}, list = {};
        if (pane->folderTree) {
          GetWindowRect(pane->folderTree, &tree);
          MapWindowPoints(nullptr, pane->paneWindow, reinterpret_cast<POINT*>(&tree), 2);
        }
        GetWindowRect(pane->fileList, &list);
        MapWindowPoints(nullptr, pane->paneWindow, reinterpret_cast<POINT*>(&list), 2);
        // A hidden tree starts where the list would have begun.
        RECT splitter;
        GetWindowRect(window, &splitter);
        MapWindowPoints(nullptr, pane->paneWindow, reinterpret_cast<POINT*>(&splitter), 2);
        const int treeStart = pane->explorer2Pane && pane->folderTree ? (portrait ? tree.top : tree.left)
                                                                      : (portrait ? splitter.top : splitter.left);
        const int share = SplitterShare(position, treeStart, portrait ? list.bottom : list.right);
        EndSplitterDrag(pane);
        pane->explorer2PaneSize = share;
        if (!pane->explorer2Pane && share > 0) pane->explorer2Pane = 1;
        LayoutFolderModes(pane);
        SavePaneSettings(pane);
        return 0;
      }
      EndSplitterDrag(pane);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
      if (pane->splitterDrag) EndSplitterDrag(pane);
      return CallViewProc(VIEW_SPLITTER, window, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && pane->splitterDrag) {
        EndSplitterDrag(pane);
        return 0;
      }
      break;
  }
  return CallViewProc(VIEW_SPLITTER, window, message, wParam, lParam);
}

LRESULT CALLBACK AddressEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_ADDRESS_EDIT, window, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS: {
      SavePaneSettings(pane);
      const LRESULT r = CallViewProc(VIEW_ADDRESS_EDIT, window, message, wParam, lParam);
      UpdateFocusLook(pane);
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = CallViewProc(VIEW_ADDRESS_EDIT, window, message, wParam, lParam);
      if (AddressBarShown(pane)) {
        UpdateAddressBar(pane);
      } else if (pane->typingAddressBar) {
        // The bar stood only for typing: it goes with the focus. Laid out later, since the
        // edit is still inside its own message.
        pane->typingAddressBar = 0;
        PostMessageA(pane->paneWindow, WM_SIZE, 0, 0);
      }
      UpdateFocusLook(pane);
      return r;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (FilterPaneKey(pane, window, message, wParam, lParam)) return 0;
      if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        DropPendingChars(window);
        char text[kTypedPathBytes] = "";
        GetWindowTextText(window, text, sizeof text);
        NavigateToTypedPath(pane, text);
        return 0;
      }
      if (message == WM_KEYDOWN && wParam == VK_TAB && GetKeyState(VK_SHIFT) >= 0) {
        SetPaneFocus(pane, FocusTargetAfterAddress(pane));
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == '\t') return 0;
      break;
    case WM_GETDLGCODE:
      return CallViewProc(VIEW_ADDRESS_EDIT, window, message, wParam, lParam) | DLGC_WANTALLKEYS;
  }
  return CallViewProc(VIEW_ADDRESS_EDIT, window, message, wParam, lParam);
}
