// The pane's one menu, assembled from up to four pieces (the mode list, the items of the
// focused view, the shell's context menu of the selection, position and close), and the
// key handler every view control asks before its own handling.
//
// The shell's commands run with the pane's folder given to them as their directory: the
// pane never makes it the current directory of the resident process, which every other
// pane and thread of that process shares.
#include <string.h>

#include "config/CommandNumbers.h"
#include "explorerpane/ExplorerPane.h"
#include "platform/CommandSend.h"
#include "explorerpane/ShellItems.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

void Item(HMENU menu, UINT id, const char* text, UINT flags = 0) { AppendMenuA(menu, MF_STRING | flags, id, text); }
void Separator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }

bool FolderModes(const EXPLORERPANE_SV* pane) {
  return pane->mode == MODE_FOLDER || pane->mode == MODE_FILE_LIST || pane->mode == MODE_FOLDER_FILE_LIST;
}

// The view the menu is for: the focused control; the address bar counts as the view of
// its mode.
HWND MenuView(EXPLORERPANE_SV* pane) {
  HWND focus = GetFocus();
  if (pane->addressCombo && (focus == pane->addressCombo || focus == pane->addressEdit))
    return pane->mode == MODE_FOLDER ? pane->folderTree : pane->fileList;
  if (focus && (focus == pane->folderTree || focus == pane->fileList || focus == pane->historyList ||
                focus == pane->windowTree || focus == pane->itemTree))
    return focus;
  return GetViewWindow(pane);
}

void AppendModeItems(EXPLORERPANE_SV* pane, HMENU menu) {
  static const struct {
    int mode;
    const char* text;
  } kModes[] = {{MODE_FOLDER, "Folder(&1)"},  {MODE_FILE_LIST, "File list(&2)"}, {MODE_FOLDER_FILE_LIST, "Folder + File list(&3)"},
                {MODE_HISTORY, "History(&4)"}, {MODE_WINDOW_LIST, "Window list(&5)"}, {MODE_BOOKMARK, "Bookmark(&6)"},
                {MODE_PROJECT, "Project(&7)"}};
  const UINT first = static_cast<UINT>(GetMenuItemCount(menu));
  UINT current = first;
  for (int i = 0; i < MODE_COUNT; ++i) {
    Item(menu, ECMD_MODE_FOLDER + kModes[i].mode, kModes[i].text);
    if (kModes[i].mode == pane->mode) current = first + static_cast<UINT>(i);
  }
  CheckMenuRadioItem(menu, first, first + MODE_COUNT - 1, current, MF_BYPOSITION);
}

HMENU ToolbarMenu(EXPLORERPANE_SV* pane) {
  HMENU menu = CreatePopupMenu();
  Item(menu, ECMD_TOOLBAR_AUTO, "&Auto");
  Item(menu, ECMD_TOOLBAR_ON, "Always &ON");
  Item(menu, ECMD_TOOLBAR_OFF, "&None");
  CheckMenuRadioItem(menu, ECMD_TOOLBAR_AUTO, ECMD_TOOLBAR_OFF, ECMD_TOOLBAR_AUTO + pane->toolbarMode, MF_BYCOMMAND);
  Separator(menu);
  Item(menu, ECMD_ADDRESS_BAR, "A&ddress bar",
       (AddressBarShown(pane) ? MF_CHECKED : 0) | (pane->mode == MODE_FOLDER_FILE_LIST ? MF_GRAYED : 0));
  return menu;
}

HMENU FolderFilterMenu(EXPLORERPANE_SV* pane) {
  HMENU menu = CreatePopupMenu();
  Item(menu, ECMD_FOLDER_FILES_NONE, "&None");
  Item(menu, ECMD_FOLDER_FILES_ALL, "&All files");
  Item(menu, ECMD_FOLDER_FILES_DEFAULT, "Default &wildcard");
  char custom[200] = "&Custom";
  if (pane->folderShowFile == 3) wsprintfA(custom, "&Custom - %.127s", pane->folderCustom);
  Item(menu, ECMD_FOLDER_FILES_CUSTOM, custom);
  CheckMenuRadioItem(menu, ECMD_FOLDER_FILES_NONE, ECMD_FOLDER_FILES_CUSTOM, ECMD_FOLDER_FILES_NONE + pane->folderShowFile,
                     MF_BYCOMMAND);
  return menu;
}

HMENU ListFilterMenu(EXPLORERPANE_SV* pane) {
  HMENU menu = CreatePopupMenu();
  Item(menu, ECMD_LIST_FILES_ALL, "&All files");
  Item(menu, ECMD_LIST_FILES_DEFAULT, "Default &wildcard");
  char custom[200] = "&Custom";
  if (pane->fileListShowFile == 2) wsprintfA(custom, "&Custom - %.127s", pane->fileListCustom);
  Item(menu, ECMD_LIST_FILES_CUSTOM, custom);
  CheckMenuRadioItem(menu, ECMD_LIST_FILES_ALL, ECMD_LIST_FILES_CUSTOM, ECMD_LIST_FILES_ALL + pane->fileListShowFile,
                     MF_BYCOMMAND);
  return menu;
}

void AppendEditItems(HMENU menu) {
  Item(menu, ECMD_INSERT_ITEM, "&Insert...\tIns");
  Item(menu, ECMD_DELETE_ITEM, "D&elete\tDel");
  Item(menu, ECMD_ITEM_UP, "U&p\tAlt+P");
  Item(menu, ECMD_ITEM_DOWN, "Dow&n\tAlt+N");
  Item(menu, ECMD_ITEM_PROPERTY, "Property\tAlt+Enter");
}

void AppendViewItems(EXPLORERPANE_SV* pane, HMENU menu) {
  HWND view = MenuView(pane);
  if (view && view == pane->folderTree) {
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ToolbarMenu(pane)), "&Tool bar");
    AppendMenuA(menu, MF_POPUP,
                reinterpret_cast<UINT_PTR>(pane->mode == MODE_FOLDER_FILE_LIST ? ListFilterMenu(pane) : FolderFilterMenu(pane)),
                "Sho&w files");
    Item(menu, ECMD_UP_FOLDER, "&Up folder\tBksp");
    Item(menu, ECMD_SYNCHRONIZE, "S&yncronize\tAlt+0");
    Item(menu, ECMD_ROOT_TO_ITEM, "&Set root to this item\tAlt+H");
    Item(menu, ECMD_ROOT_TO_DESKTOP, "S&et root to desktop\tAlt+Home");
  } else if (view && view == pane->fileList) {
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ToolbarMenu(pane)), "&Tool bar");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ListFilterMenu(pane)), "Sho&w files");
    Item(menu, ECMD_UP_FOLDER, "&Up folder\tBksp");
    Item(menu, ECMD_SYNCHRONIZE, "Syncronize(&Y)\tAlt+0");
    Item(menu, ECMD_SHOW_SUB_FOLDER, "&Show sub folder", pane->fileListShowSubFolder ? MF_CHECKED : 0);
  } else if (view && view == pane->historyList) {
    const bool selected = SendMessageA(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
    Item(menu, ECMD_DELETE_HISTORY, "D&elete history\tDel", selected ? 0 : MF_GRAYED);
  } else if (view && view == pane->windowTree) {
    Item(menu, ECMD_CLOSE_WINDOW, "Clos&e this window");
  } else if (view && view == pane->itemTree) {
    if (pane->mode == MODE_BOOKMARK) {
      Item(menu, ECMD_EDIT_BOOKMARKS, "Edit bookmark...");
    } else {
      Item(menu, ECMD_OPEN_PROJECT, "&Open project...\tCtrl+Shift+O");
      Item(menu, ECMD_SAVE_PROJECT, "&Save project\tCtrl+Shift+S");
      Item(menu, ECMD_SAVE_PROJECT_AS, "S&ave as project...");
      Item(menu, ECMD_CLOSE_PROJECT, "C&lose project");
    }
    AppendEditItems(menu);
  }
  Item(menu, ECMD_REFRESH, "&Refresh latest info\tF5");
  Item(menu, ECMD_DETAIL, "&Detail...");
}

void AppendPositionItems(EXPLORERPANE_SV* pane, HMENU menu) {
  HMENU position = CreatePopupMenu();
  Item(position, ECMD_DOCK_LEFT, "&Left");
  Item(position, ECMD_DOCK_LEFT + 1, "&Right");
  Item(position, ECMD_DOCK_LEFT + 2, "&Top");
  Item(position, ECMD_DOCK_BOTTOM, "&Bottom");
  const LRESULT side = SendHostRequest(pane, PANEREQ_EXPHOST_GETDOCK);
  if (side >= 0 && side <= 3)
    CheckMenuRadioItem(position, ECMD_DOCK_LEFT, ECMD_DOCK_BOTTOM, ECMD_DOCK_LEFT + static_cast<UINT>(side), MF_BYCOMMAND);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(position), "Pos&ition");
  Item(menu, ECMD_CLOSE_PANE, "&Close pane");
}

void ReleaseShellMenu(EXPLORERPANE_SV* pane) {
  PaneMenuState& m = pane->menuState;
  if (m.menu3) m.menu3->Release();
  if (m.menu2) m.menu2->Release();
  if (m.menu) m.menu->Release();
  if (m.folder) m.folder->Release();
  m = PaneMenuState{};
}

// The items the shell menu is for: their folder (absolute) and their lists relative to it.
int ShellSelection(EXPLORERPANE_SV* pane, ITEMIDLIST** folder, ITEMIDLIST** items, int capacity) {
  *folder = nullptr;
  HWND view = MenuView(pane);
  int count = 0;
  if (view && view == pane->folderTree) {
    int row = TreeContextRow(view);
    if (row < 0) row = TreeSelection(view);
    if (row < 0) return 0;
    const int parent = TreeParent(view, row);
    *folder = NodeItemIdList(pane, parent);
    items[count++] = PidlClone(static_cast<const ITEMIDLIST*>(TreeData(view, row)));
  } else if (view && view == pane->fileList) {
    *folder = PidlClone(pane->currentFolder);
    for (int i = static_cast<int>(SendMessageA(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         i >= 0 && count < capacity; i = static_cast<int>(SendMessageA(view, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
      LVITEMA item = {};
      item.mask = LVIF_PARAM;
      item.iItem = i;
      if (SendMessageA(view, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam)
        items[count++] = PidlClone(reinterpret_cast<const ITEMIDLIST*>(item.lParam));
    }
  }
  return count;
}

// The shell's context menu of the items appended to menu (ids 2000-0x7FFF); 1 when built.
int BuildShellContextMenu(EXPLORERPANE_SV* pane, const ITEMIDLIST* folderList, ITEMIDLIST** items, int count, HMENU menu,
                          bool defaultOnly) {
  PaneMenuState& m = pane->menuState;
  m.folder = BindFolder(folderList);
  if (!m.folder) return 0;
  const ITEMIDLIST** children = static_cast<const ITEMIDLIST**>(TW_ALLOC(LPTR, sizeof(ITEMIDLIST*) * (count + 1)));
  if (!children) return 0;
  for (int i = 0; i < count; ++i) children[i] = items[i];
  HRESULT hr = m.folder->GetUIObjectOf(pane->paneWindow, static_cast<UINT>(count), children, IID_IContextMenu, nullptr,
                                       reinterpret_cast<void**>(&m.menu));
  TW_FREE(children);
  if (FAILED(hr) || !m.menu) {
    m.menu = nullptr;
    return 0;
  }
  if (FAILED(m.menu->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&m.menu3)))) m.menu3 = nullptr;
  if (!m.menu3 && FAILED(m.menu->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&m.menu2)))) m.menu2 = nullptr;
  if (GetMenuItemCount(menu) > 0) Separator(menu);
  hr = m.menu->QueryContextMenu(menu, static_cast<UINT>(GetMenuItemCount(menu)), ECMD_SHELL_FIRST, ECMD_SHELL_LAST,
                                defaultOnly ? CMF_DEFAULTONLY : CMF_NORMAL);
  return SUCCEEDED(hr) ? 1 : 0;
}

// Runs a shell command id (relative to 2000) or a verb; true when the view needs a refresh.
bool InvokeShellCommand(EXPLORERPANE_SV* pane, UINT id, const char* verb) {
  PaneMenuState& m = pane->menuState;
  if (!m.menu) return false;
  char name[2048] = "";
  if (verb) lstrcpynA(name, verb, sizeof name);
  else if (FAILED(m.menu->GetCommandString(id, GCS_VERBA, nullptr, name, sizeof name))) name[0] = 0;
  char directory[MAX_PATH * 2] = "";
  const bool hasDirectory = PidlPath(pane->currentFolder, directory, sizeof directory) != 0;
  CMINVOKECOMMANDINFO info = {sizeof info};
  info.hwnd = pane->paneWindow;
  info.lpVerb = verb ? verb : MAKEINTRESOURCEA(id);
  info.lpDirectory = hasDirectory ? directory : nullptr;
  info.nShow = SW_SHOWNORMAL;
  m.menu->InvokeCommand(&info);
  if (!verb) Sleep(100);
  return lstrcmpiA(name, "delete") == 0 || lstrcmpiA(name, "paste") == 0;
}

}  // namespace

bool ForwardShellMenuMessage(EXPLORERPANE_SV* pane, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  PaneMenuState& m = pane->menuState;
  if (!m.menu) return false;
  if (m.menu3) {
    LRESULT answer = 0;
    if (SUCCEEDED(m.menu3->HandleMenuMsg2(message, wParam, lParam, &answer))) {
      *result = message == WM_MENUCHAR ? answer : 0;
      return true;
    }
    return false;
  }
  if (m.menu2 && message != WM_MENUCHAR && SUCCEEDED(m.menu2->HandleMenuMsg(message, wParam, lParam))) {
    *result = 0;
    return true;
  }
  return false;
}

void ShowPaneMenu(EXPLORERPANE_SV* pane, bool atCursor, int pieces, const char* verb) {
  HWND window = pane->paneWindow;
  if (!window) return;
  if (!PaneHasFocus(pane)) SetPaneFocus(pane, GetViewWindow(pane));
  ITEMIDLIST* items[256] = {};
  ITEMIDLIST* folder = nullptr;
  int count = (pieces & PIECE_SHELL) && FolderModes(pane) ? ShellSelection(pane, &folder, items, 256) : 0;
  HMENU shellMenu = nullptr;
  if (count > 0) {
    shellMenu = CreatePopupMenu();
    if (!verb) {
      Item(shellMenu, ECMD_SELECT_THIS, "Se&lect this\tEnter");
      Separator(shellMenu);
    }
    if (!BuildShellContextMenu(pane, folder, items, count, shellMenu, verb != nullptr)) {
      // A folder that cannot be bound leaves the shell piece out.
      ReleaseShellMenu(pane);
      DestroyMenu(shellMenu);
      shellMenu = nullptr;
      count = 0;
    }
  }
  if (verb) {
    const bool refresh = shellMenu && InvokeShellCommand(pane, 0, verb);
    ReleaseShellMenu(pane);
    if (shellMenu) DestroyMenu(shellMenu);
    for (int i = 0; i < count; ++i) PidlFree(items[i]);
    PidlFree(folder);
    if (refresh) {
      ExplorerPaneCommand(pane, ECMD_REFRESH, 0);
      SetPaneFocus(pane, GetViewWindow(pane));
    }
    return;
  }
  HMENU menu;
  if (shellMenu) {
    menu = CreatePopupMenu();
    if (pieces & PIECE_MODES) AppendModeItems(pane, menu);
    if (pieces & PIECE_VIEW) {
      if (GetMenuItemCount(menu)) Separator(menu);
      AppendViewItems(pane, menu);
    }
    if (GetMenuItemCount(menu) > 0) {
      Separator(menu);
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(shellMenu), "Conte&xt menu");
    } else {
      DestroyMenu(menu);
      menu = shellMenu;
    }
    if (pieces & PIECE_VIEW) {
      Separator(menu);
      AppendPositionItems(pane, menu);
    }
  } else {
    menu = CreatePopupMenu();
    if (pieces & PIECE_MODES) AppendModeItems(pane, menu);
    if (pieces & PIECE_VIEW) {
      if (GetMenuItemCount(menu)) Separator(menu);
      AppendViewItems(pane, menu);
      Separator(menu);
      AppendPositionItems(pane, menu);
    }
  }
  const bool listWithoutSelection = MenuView(pane) == pane->fileList && pane->fileList &&
                                    SendMessageA(pane->fileList, LVM_GETSELECTEDCOUNT, 0, 0) == 0;
  if (listWithoutSelection) EnableMenuItem(menu, ECMD_SELECT_THIS, MF_BYCOMMAND | MF_GRAYED);
  else SetMenuDefaultItem(menu, ECMD_SELECT_THIS, FALSE);
  POINT at;
  if (atCursor) {
    GetCursorPos(&at);
  } else {
    RECT r;
    GetWindowRect(window, &r);
    at = (pieces == PIECE_MODES) ? POINT{r.left + 2, r.top + pane->metrics.buttonSize}
                                 : POINT{r.right, r.top + pane->metrics.buttonSize};
  }
  // The busy count keeps the resident process from resetting its current folder while a
  // shell command may run; the folder itself goes to the command.
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  char directory[MAX_PATH * 2];
  const bool busy = services && PidlPath(pane->currentFolder, directory, sizeof directory);
  if (busy) services->BeginBusy(directory);
  const UINT flags = TPM_RETURNCMD | (GetKeyState(VK_RBUTTON) < 0 ? 0 : TPM_RIGHTBUTTON) | (atCursor || pieces == PIECE_MODES ? 0 : TPM_RIGHTALIGN);
  const int command = TrackPopupMenu(menu, flags, at.x, at.y, 0, window, nullptr);
  bool refresh = false;
  if (command >= ECMD_SHELL_FIRST) refresh = InvokeShellCommand(pane, static_cast<UINT>(command - ECMD_SHELL_FIRST), nullptr);
  if (busy) services->EndBusy();
  ReleaseShellMenu(pane);
  for (int i = 0; i < count; ++i) PidlFree(items[i]);
  PidlFree(folder);
  DestroyMenu(menu);
  if (command > 0 && command < ECMD_SHELL_FIRST) ExplorerPaneCommand(pane, command, 0);
  if (refresh) {
    ExplorerPaneCommand(pane, ECMD_REFRESH, 0);
    SetPaneFocus(pane, GetViewWindow(pane));
  }
}

// --- keys --------------------------------------------------------------------------------------------

void DropPendingChars(HWND window) {
  MSG m;
  PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&m, window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE | PM_NOYIELD);
  if (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<int>(m.wParam));
}

bool IsFocusKeepingCommand(int command) { return IsMacroCommand(command); }

int FallbackKeyCommand(bool alt, bool ctrl, bool shift, int key) {
  if (alt) {
    if (!ctrl && !shift && key == VK_OEM_4) return 355;
    if (!ctrl && !shift && key == VK_OEM_6) return 356;
    return 0;
  }
  if (key == VK_TAB) {
    if (ctrl) return shift ? 120 : 61;
    return shift ? 474 : 339;
  }
  if (shift && !ctrl && key == VK_INSERT) return 41;
  if (shift && !ctrl && key == VK_DELETE) return 42;
  if (ctrl && !shift && key >= '1' && key <= '9') return 146 + (key - '1');
  if (ctrl && !shift && key == '0') return 155;
  return 0;
}

namespace {

bool InAddressBar(EXPLORERPANE_SV* pane) { return pane->addressEdit && GetFocus() == pane->addressEdit; }

HWND TreeIfVisible(EXPLORERPANE_SV* pane) {
  return pane->folderTree && IsWindowVisible(pane->folderTree) ? pane->folderTree : nullptr;
}

// Runs a pane command for a key, the typed characters of the key dropped first.
bool Run(EXPLORERPANE_SV* pane, int command) {
  DropPendingChars(GetFocus());
  ExplorerPaneCommand(pane, command, 0);
  return true;
}

}  // namespace

bool HandlePaneKey(EXPLORERPANE_SV* pane, bool alt, int key) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  const int mode = pane->mode;
  const bool folders = FolderModes(pane);
  const bool address = InAddressBar(pane);
  if (alt && !ctrl) {
    if (folders) {
      if (key == VK_HOME) return Run(pane, ECMD_ROOT_TO_DESKTOP);
      if (key == 'I' || key == 'R') {
        // From the mode asked for last: pressed twice while a folder is read, it goes back.
        const int from = AskedMode(pane);
        return Run(pane, from == MODE_FOLDER ? ECMD_MODE_FILE_LIST : from == MODE_FILE_LIST ? ECMD_MODE_FOLDER : ECMD_TOGGLE_TREE);
      }
      if (key == 'D' && !address) return Run(pane, ECMD_FOCUS_ADDRESS);
      if (key == '0') return Run(pane, ECMD_SYNCHRONIZE);
      if (key == 'H' && !address) return Run(pane, ECMD_ROOT_TO_ITEM);
      if (key == VK_RETURN && !address) return Run(pane, ECMD_SHELL_PROPERTIES);
    }
    if (mode == MODE_HISTORY && key >= '0' && key <= '9') return Run(pane, key == '0' ? ECMD_HISTORY_KEY_0 : ECMD_OPEN_HISTORY_1 + (key - '1'));
    if (mode == MODE_BOOKMARK || mode == MODE_PROJECT) {
      if (key == 'P') return Run(pane, ECMD_ITEM_UP);
      if (key == 'N') return Run(pane, ECMD_ITEM_DOWN);
      if (key == VK_RETURN) return Run(pane, ECMD_ITEM_PROPERTY);
    }
  }
  if (!alt) {
    if (key == VK_ESCAPE && !ctrl && !shift) {
      DropPendingChars(GetFocus());
      if (address) SetPaneFocus(pane, TreeIfVisible(pane) ? TreeIfVisible(pane) : pane->fileList);
      else SetPaneFocus(pane, FindEditorFrame(pane->paneWindow));
      return true;
    }
    if (key == VK_F5 && !ctrl && !shift) return Run(pane, ECMD_REFRESH);
    if (ctrl && (key == VK_NEXT || key == VK_PRIOR)) {
      DropPendingChars(GetFocus());
      if (key == VK_NEXT) NextMode(pane);
      else PreviousMode(pane);
      return true;
    }
    if (shift && !ctrl && key == VK_DELETE && !address) return Run(pane, ECMD_SHELL_DELETE);
    if (!ctrl && !shift) {
      if (folders && !address && key == VK_BACK) return Run(pane, ECMD_UP_FOLDER);
      if (folders && !address && key == VK_DELETE) return Run(pane, ECMD_SHELL_DELETE);
      if (mode == MODE_HISTORY && key >= '0' && key <= '9')
        return Run(pane, key == '0' ? ECMD_HISTORY_KEY_0 : ECMD_OPEN_HISTORY_1 + (key - '1'));
      if (mode == MODE_HISTORY && key == VK_DELETE) return Run(pane, ECMD_DELETE_HISTORY);
      if ((mode == MODE_BOOKMARK || mode == MODE_PROJECT) && key == VK_INSERT) return Run(pane, ECMD_INSERT_ITEM);
      if ((mode == MODE_BOOKMARK || mode == MODE_PROJECT) && key == VK_DELETE) return Run(pane, ECMD_DELETE_ITEM);
    }
    if (ctrl && !shift && folders && !address) {
      if (key == 'C') return Run(pane, ECMD_SHELL_COPY);
      if (key == 'X') return Run(pane, ECMD_SHELL_CUT);
      if (key == 'V') return Run(pane, ECMD_SHELL_PASTE);
    }
    if (ctrl && shift && mode == MODE_PROJECT) {
      if (key == 'O') return Run(pane, ECMD_OPEN_PROJECT);
      if (key == 'S') return Run(pane, ECMD_SAVE_PROJECT);
    }
  }
  // Everything else goes to the editor as the command its key assignment gives.
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  int command = 0;
  if (ITsrTarnwick* services = EnsureHostServices(&pane->links)) command = services->TranslateKey(key, alt, ctrl, shift);
  if (!command) command = FallbackKeyCommand(alt, ctrl, shift, key);
  if (!command || IsPaneKeptCommand(command) || command == CMD_UNDO || command == CMD_REDO || command == CMD_COPY ||
      command == CMD_PASTE || command == CMD_CUT)
    return false;
  DropPendingChars(GetFocus());
  HWND focus = GetFocus();
  HWND frame = FindEditorFrame(pane->paneWindow);
  if (command == CMD_SWITCH_PANE_FOCUS) {
    if (address) SetPaneFocus(pane, TreeIfVisible(pane) ? TreeIfVisible(pane) : pane->fileList);
    else if (focus && focus == pane->folderTree && pane->fileList) SetPaneFocus(pane, pane->fileList);
    else if (frame) RunCommandIn(frame, command, COMMAND_QUEUED);
    return true;
  }
  if (command == CMD_SWITCH_PANE_FOCUS_BACK) {
    if (focus && focus == pane->fileList && (TreeIfVisible(pane) || pane->addressEdit))
      SetPaneFocus(pane, TreeIfVisible(pane) ? TreeIfVisible(pane) : pane->addressEdit);
    else if (focus && focus == pane->folderTree && pane->addressEdit) SetPaneFocus(pane, pane->addressEdit);
    else if (frame) RunCommandIn(frame, command, COMMAND_QUEUED);
    return true;
  }
  if (!IsFocusKeepingCommand(command)) SetPaneFocus(pane, frame);
  if (frame) RunCommandIn(frame, command, COMMAND_QUEUED);
  return true;
}

bool FilterPaneKey(EXPLORERPANE_SV* pane, HWND window, UINT message, WPARAM key, LPARAM keyData) {
  bool alt;
  if (message == WM_KEYDOWN) alt = GetKeyState(VK_MENU) < 0;
  else if (message == WM_SYSKEYDOWN) alt = !(key == VK_F10 && !(keyData & (1 << 29)));
  else return false;
  if (!HandlePaneKey(pane, alt, static_cast<int>(key))) return false;
  DropPendingChars(window);
  return true;
}
