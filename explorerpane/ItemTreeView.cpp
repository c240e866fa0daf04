// Modes 4 (the editor's bookmark list, kept in the shared block) and 5 (one project
// file): one item tree, loaded and saved through the bookmark code, the project's
// modified state, the commands and dropped files.
#include "config/CommandNumbers.h"
#include "explorerpane/ExplorerPane.h"
#include "platform/CommandSend.h"

#include <shellapi.h>
#include <string.h>

#include "lists/BookmarkDialogIds.h"
#include "lists/OwnBookmarkTree.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

constexpr char kNeedProjectFile[] = "Please specify project file.\nAre you create new project file?";

HistoryRef BookmarkList(EXPLORERPANE_SV* pane) {
  return HistoryRef{pane->links.view ? pane->links.view->bookmarkList : nullptr, BOOKMARK_LIST_BYTES};
}

// --- the host of the item dialogs: the browse button through the editor's services ---------------

int ChooseFile(void* context, HWND owner, char* path) {
  auto* pane = static_cast<EXPLORERPANE_SV*>(context);
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  path[0] = 0;
  return services ? services->FileDialog(owner, "*.*", path, 0, nullptr, nullptr) : 0;
}

int ChooseFolder(void* context, HWND owner, char* path) {
  auto* pane = static_cast<EXPLORERPANE_SV*>(context);
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  return services ? services->BrowseFolder(owner, path) : 0;
}

int Message(void*, HWND owner, const char* text, UINT style) {
  WIDETEXT w;
  return PaneMessageBox(owner, WideTextOf(&w, text), style);
}

HKEY SizeKey(void*, int create) { return OpenPaneSettingsKey("BookmarkPropDlg", create); }

BookmarkDialogHost DialogHost(EXPLORERPANE_SV* pane) {
  return BookmarkDialogHost{pane, g_explorerPaneModule, ChooseFile, ChooseFolder, Message, SizeKey};
}

HWND Owner(EXPLORERPANE_SV* pane) { return GetTopLevelWindow(pane->paneWindow); }

bool IsProject(const EXPLORERPANE_SV* pane) { return pane->mode == MODE_PROJECT; }

// Asked before an edit of a project that saves at once but has no file yet: Yes asks the
// editor for a name. True when the edit may go on.
bool EnsureProjectFile(EXPLORERPANE_SV* pane, bool foreground) {
  if (!IsProject(pane) || !pane->saveAtOnce || HasProjectPath(pane)) return true;
  WIDETEXT w;
  const int answer = PaneMessageBox(pane->paneWindow, WideTextOf(&w, kNeedProjectFile),
                                    MB_YESNOCANCEL | MB_ICONSTOP | (foreground ? MB_SETFOREGROUND : 0));
  if (answer != IDYES) {
    SetPaneFocus(pane, pane->itemTree);
    return false;
  }
  ItemTreeCommand(pane, ECMD_SAVE_PROJECT_AS);
  return true;
}

void Repaint(EXPLORERPANE_SV* pane) {
  if (pane->itemTree) InvalidateRect(pane->itemTree, nullptr, FALSE);
  if (pane->paneWindow) InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

void OnDrop(EXPLORERPANE_SV* pane, HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  WCHAR first[MAX_PATH * 2] = L"";
  if (count == 1) DragQueryFileW(drop, 0, first, MAX_PATH * 2);
  const int n = lstrlenW(first);
  if (count == 1 && n > 6 && lstrcmpiW(first + n - 7, L".twbook") == 0) {
    DragFinish(drop);
    pane->LoadProjectFile(PANE_PROJECT_KIND, first, 3);
    return;
  }
  if (!EnsureProjectFile(pane, true)) {
    DragFinish(drop);
    return;
  }
  const BookmarkDialogHost host = DialogHost(pane);
  for (UINT i = count; i-- > 0;) {
    WCHAR wide[MAX_PATH * 2];
    if (!DragQueryFileW(drop, i, wide, MAX_PATH * 2)) continue;
    char path[MAX_PATH * 3];
    WideToInternalN(path, wide, sizeof path - 8);
    const DWORD attributes = GetFileAttributesW(wide);
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (folder) {
      const int m = lstrlenA(path);
      lstrcatA(path, m > 0 && path[m - 1] == '\\' ? "*.*" : "\\*.*");
    }
    InsertOwnBookmarkItem(&host, Owner(pane), pane->itemTree, folder ? BOOKMARK_FOLDER_LIST : BOOKMARK_FILE, path,
                          IsProject(pane));
  }
  DragFinish(drop);
  AfterItemTreeEdit(pane);
}

}  // namespace

int ReloadItemTree(EXPLORERPANE_SV* pane) {
  HWND tree = pane->itemTree;
  if (!tree) return 0;
  TreeClear(tree);
  int result = 1;
  if (IsProject(pane)) {
    char path[PROJECT_PATH_BYTES];
    if (ProjectPathCopy(pane, path, sizeof path)) {
      result = LoadOwnBookmarkTree(tree, nullptr, path);
      if (!result) ProjectPathSet(pane, nullptr);
    }
  } else {
    HistoryRef list = BookmarkList(pane);
    result = list.area ? LoadOwnBookmarkTree(tree, &list, nullptr) : 0;
  }
  TreeSelect(tree, 0, true);
  Repaint(pane);
  return result;
}

int SaveItemTree(EXPLORERPANE_SV* pane, bool now) {
  if (!now) {
    if (pane->paneWindow) SetTimer(pane->paneWindow, TIMER_SAVE, SAVE_DELAY_MS, nullptr);
    return 1;
  }
  HWND tree = pane->itemTree;
  if (!tree) return 0;
  if (pane->mode == MODE_BOOKMARK) {
    HistoryRef list = BookmarkList(pane);
    if (!list.area) return 0;
    if (!SaveOwnBookmarkTree(tree, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0)) {
      Message(pane, pane->paneWindow, "Too many items.", MB_ICONERROR);
      return 0;
    }
    return 1;
  }
  if (!IsProject(pane)) return 0;
  char path[PROJECT_PATH_BYTES];
  if (!ProjectPathCopy(pane, path, sizeof path)) return 1;
  const bool saved = SaveOwnBookmarkTree(tree, nullptr, 0, path, 1) != 0;
  pane->projectModified = saved ? 0 : 1;
  UpdateSaveButton(pane);
  return saved ? 1 : 0;
}

void AfterItemTreeEdit(EXPLORERPANE_SV* pane) {
  if (pane->mode == MODE_BOOKMARK || (IsProject(pane) && pane->saveAtOnce)) {
    SaveItemTree(pane, false);
  } else if (IsProject(pane)) {
    pane->projectModified = 1;
    UpdateSaveButton(pane);
  }
  Repaint(pane);
}

void UpdateSaveButton(EXPLORERPANE_SV* pane) {
  const bool wanted = IsProject(pane) && pane->projectModified;
  if (wanted && !pane->saveButton) {
    pane->saveButton = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "BUTTON", "Save",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP, 0, 0, 10, 10,
                                       pane->paneWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_SAVE_BUTTON)),
                                       g_explorerPaneModule, nullptr);
    PrepareViewControl(pane, pane->saveButton, VIEW_SAVE_BUTTON);
    if (pane->saveButton && pane->dialogFont)
      SendMessageA(pane->saveButton, WM_SETFONT, reinterpret_cast<WPARAM>(pane->dialogFont), FALSE);
  } else if (!wanted && pane->saveButton) {
    DestroyWindow(pane->saveButton);
    pane->saveButton = nullptr;
  }
  LayoutItemTreeView(pane);
  if (pane->paneWindow) InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

void LayoutItemTreeView(EXPLORERPANE_SV* pane) {
  if (!pane->paneWindow) return;
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  int top = ViewTop(pane);
  if (IsProject(pane) && pane->saveButton) {
    HDC dc = GetDC(pane->saveButton);
    HGDIOBJ old = SelectObject(dc, pane->dialogFont);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "Save", 4, &extent);
    SelectObject(dc, old);
    ReleaseDC(pane->saveButton, dc);
    int width = extent.cx + 32;
    if (width > client.right) width = client.right;
    const int height = pane->metrics.charHeight + 8;
    SetWindowPos(pane->saveButton, nullptr, client.right - width, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    top += height;
  }
  if (pane->itemTree)
    SetWindowPos(pane->itemTree, nullptr, 0, top, client.right, client.bottom - top > 0 ? client.bottom - top : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void OpenItemTreeSelection(EXPLORERPANE_SV* pane) {
  const int row = TreeSelection(pane->itemTree);
  BookmarkData d;
  const uint8_t* record = row >= 0 ? OwnTreeRecord(pane->itemTree, row) : nullptr;
  if (!record || !ReadBookmarkRecord(record, record[0] | (record[1] << 8), &d)) return;
  if (d.kind != BOOKMARK_FILE && d.kind != BOOKMARK_FOLDER_ENTRY && !(d.kind == BOOKMARK_GROUP && d.path[0])) return;
  int n = lstrlenA(d.path);
  if (n > 0 && d.path[n - 1] == '\\') d.path[--n] = 0;
  if (n > 0) OpenPathInEditor(pane, d.path);
}

void AddProjectToHistory(EXPLORERPANE_SV* pane, const char* path) {
  TarnwickShareMem2ex* view = pane->links.view;
  if (!path || !path[0] || !view) return;
  WCHAR wide[PROJECT_PATH_BYTES];
  InternalToWideN(wide, path, PROJECT_PATH_BYTES);
  uint8_t record[PROJECT_PATH_BYTES * 2 + 16];
  if (!HistoryMakeStringRecord(record, reinterpret_cast<const uint16_t*>(wide), lstrlenW(wide), 0)) return;
  HistoryRef list = {view->projectHistory, PROJECT_HISTORY_BYTES};
  if (!ShareLock(list)) return;
  HistoryInsert(list, record, 0, 0, 0, 0);
  ShareUnlock(list);
}

void ItemTreeCommand(EXPLORERPANE_SV* pane, int command) {
  HWND tree = pane->itemTree;
  HWND frame = PaneFrameOf(pane);
  const LONG modifiedBefore = pane->projectModified;
  const BookmarkDialogHost host = DialogHost(pane);
  switch (command) {
    case ECMD_EDIT_BOOKMARKS:
      if (frame) RunCommandIn(frame, CMD_EDIT_BOOKMARK, COMMAND_QUEUED);
      return;
    case ECMD_OPEN_PROJECT:
      if (frame) RunCommandIn(frame, CMD_OPEN_PROJECT, COMMAND_QUEUED);
      return;
    case ECMD_SAVE_PROJECT_AS:
      if (frame) RunCommandIn(frame, CMD_SAVE_AS_PROJECT, COMMAND_QUEUED);
      return;
    case ECMD_SAVE_PROJECT:
      if (HasProjectPath(pane)) SaveItemTree(pane, false);
      else ItemTreeCommand(pane, ECMD_SAVE_PROJECT_AS);
      return;
    case ECMD_CLOSE_PROJECT:
      if (tree) {
        TreeClear(tree);
        TreeSelect(tree, 0, true);
      }
      ProjectPathSet(pane, nullptr);
      pane->projectModified = 0;
      UpdateSaveButton(pane);
      Repaint(pane);
      SavePaneSettings(pane);
      return;
    case ECMD_REFRESH:
      if (IsProject(pane)) {
        if (!HasProjectPath(pane)) return;
        pane->projectModified = 0;
      }
      ReloadItemTree(pane);
      break;
    case ECMD_INSERT_ITEM:
      if (!tree) return;
      if (IsProject(pane) && pane->saveAtOnce && !HasProjectPath(pane)) {
        EnsureProjectFile(pane, false);
        return;
      }
      if (AddOwnBookmarkItemDialog(&host, Owner(pane), tree, frame, IsProject(pane))) AfterItemTreeEdit(pane);
      break;
    case ECMD_DELETE_ITEM: {
      if (!tree || TreeCount(tree) == 0) return;
      if (pane->confirmDelete) {
        WIDETEXT w;
        if (PaneMessageBox(pane->paneWindow, WideTextOf(&w, "Delete this item?"), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
      }
      if (DeleteOwnBookmarkItem(&host, Owner(pane), tree)) AfterItemTreeEdit(pane);
      break;
    }
    case ECMD_ITEM_UP:
    case ECMD_ITEM_DOWN:
      if (tree && MoveOwnBookmarkItem(tree, command == ECMD_ITEM_UP)) AfterItemTreeEdit(pane);
      break;
    case ECMD_ITEM_PROPERTY:
      if (tree && EditOwnBookmarkItem(&host, Owner(pane), tree)) AfterItemTreeEdit(pane);
      break;
    default:
      return;
  }
  if (pane->projectModified != modifiedBefore) UpdateSaveButton(pane);
  SetPaneFocus(pane, tree);
}

LRESULT LoadProjectNow(EXPLORERPANE_SV* pane) {
  ShowMode(pane, MODE_PROJECT);
  char path[PROJECT_PATH_BYTES];
  // A project file that could not be read leaves no path: the load did not happen.
  if (!ProjectPathCopy(pane, path, sizeof path)) return 0;
  AddProjectToHistory(pane, path);
  return 1;
}

LRESULT SaveProjectNow(EXPLORERPANE_SV* pane) {
  char path[PROJECT_PATH_BYTES];
  if (!ProjectPathCopy(pane, path, sizeof path)) return 0;
  // The tree shown (bookmarks or the project) is what goes into the file; other modes
  // have no tree to save.
  if (!pane->itemTree || (pane->mode != MODE_BOOKMARK && pane->mode != MODE_PROJECT)) return 0;
  if (!SaveOwnBookmarkTree(pane->itemTree, nullptr, 0, path, 1)) {
    if (IsProject(pane)) {
      pane->projectModified = 1;
      UpdateSaveButton(pane);
    }
    return 0;
  }
  ShowMode(pane, MODE_PROJECT);
  AddProjectToHistory(pane, path);
  return 1;
}

LRESULT ItemTreeNotify(EXPLORERPANE_SV* pane, NMHDR* n) {
  switch (n->code) {
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW:
      FreeOwnBookmarkRecord(n);
      return 0;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      const NMTREEVIEWW* tv = reinterpret_cast<const NMTREEVIEWW*>(n);
      if (tv->action != TVE_EXPAND || pane->enumerating) return 0;
      TreeInfoCtrl* s = TreeInfoFromHwnd(pane->itemTree);
      const int row = s ? TreeInfoIndexOf(s, reinterpret_cast<intptr_t>(tv->itemNew.hItem)) : -1;
      if (row < 0 || !TreeChildrenPending(pane->itemTree, row) || OwnTreeItemKind(pane->itemTree, row) != BOOKMARK_FOLDER_LIST)
        return 0;
      ExpandOwnFolderList(pane->itemTree, row);
      return 1;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
      const NMTREEVIEWW* tv = reinterpret_cast<const NMTREEVIEWW*>(n);
      const uint8_t* record = reinterpret_cast<const uint8_t*>(tv->itemNew.lParam);
      const int kind = record ? record[10 + 2 * (record[4] | (record[5] << 8))] : -1;
      // The stored open state follows a group's expansion.
      if (kind == BOOKMARK_GROUP && (pane->mode == MODE_BOOKMARK || (IsProject(pane) && pane->saveAtOnce)))
        SaveItemTree(pane, false);
      return 0;
    }
    case NM_DBLCLK:
      OpenItemTreeSelection(pane);
      return 0;
    case NM_RCLICK: {
      const int row = TreeContextRow(pane->itemTree);
      if (row >= 0) TreeSelect(pane->itemTree, row);
      ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      return 1;
    }
  }
  return 0;
}

LRESULT CALLBACK ItemTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_ITEM_TREE, window, message, wParam, lParam);
  LRESULT result = 0;
  if (ViewControlMessage(pane, VIEW_ITEM_TREE, window, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && (pane->mode == MODE_BOOKMARK || pane->mode == MODE_PROJECT)) {
        OpenItemTreeSelection(pane);
        return 0;
      }
      break;
    case WM_DROPFILES:
      OnDrop(pane, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      DragAcceptFiles(window, FALSE);
      break;
  }
  return CallViewProc(VIEW_ITEM_TREE, window, message, wParam, lParam);
}

LRESULT CALLBACK SaveButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_SAVE_BUTTON, window, message, wParam, lParam);
  LRESULT result = 0;
  if (ViewControlMessage(pane, VIEW_SAVE_BUTTON, window, message, wParam, lParam, &result)) return result;
  return CallViewProc(VIEW_SAVE_BUTTON, window, message, wParam, lParam);
}
