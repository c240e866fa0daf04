// The seven modes: which controls each one shows, switching between them, the caption
// text, the list font, the focus rules every view follows and the one way a view hands
// a file to the editor.
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "explorerpane/ShellItems.h"
#include "lists/TreeInfo.h"
#include "platform/TextUtil.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

// The class procedure each kind of view control had before it was subclassed: the same
// for every control of a kind, so it is kept once for the library.
WNDPROC g_viewProcs[VIEW_KINDS];

// Indexed by the view kind, like g_viewProcs, so the order must match the VIEW_ constants. A new
// kind needs its entry here, or its control would be subclassed with the wrong procedure.
const WNDPROC kSubclassProcs[VIEW_KINDS] = {FolderTreeProc, FileListProc, HistoryListProc, WindowTreeProc,
                                            ItemTreeProc,   SaveButtonProc, SplitterProc,  AddressEditProc};

// Indexed by the mode number, which is not the order of kModeCycle below.
const char* const kCaptionNames[MODE_COUNT] = {"Folder", "File", "History", "Window list", "Bookmark", "Project",
                                               "Folder + File list"};

// The order of the pane menu, which is the order Ctrl+PageDown walks.
const int kModeCycle[MODE_COUNT] = {MODE_FOLDER, MODE_FILE_LIST, MODE_FOLDER_FILE_LIST, MODE_HISTORY, MODE_WINDOW_LIST,
                                    MODE_BOOKMARK, MODE_PROJECT};

// The handle is set to null as well, because the rest of the code takes a non-null handle as a
// control that exists.
void Destroy(HWND* window) {
  if (*window) DestroyWindow(*window);
  *window = nullptr;
}

void ApplyListColors(EXPLORERPANE_SV* pane, HWND list) {
  if (pane->color.custom) {
    // The mask keeps the three color bytes and drops the top byte, which would change the meaning
    // of a COLORREF.
    const COLORREF back = pane->color.background & 0xFFFFFF, text = pane->color.text & 0xFFFFFF;
    SendMessageA(list, LVM_SETBKCOLOR, 0, back);
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, back);
    SendMessageA(list, LVM_SETTEXTCOLOR, 0, text);
  } else {
    SendMessageA(list, LVM_SETBKCOLOR, 0, GetSysColor(COLOR_WINDOW));
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, GetSysColor(COLOR_WINDOW));
    SendMessageA(list, LVM_SETTEXTCOLOR, 0, GetSysColor(COLOR_WINDOWTEXT));
  }
}

// Cuts at the last dot only: "C:\work\notes.v2.txt" gives "notes.v2". A path without a separator
// is taken as a name.
void FileNameWithoutExtension(const char* path, char* out, int size) {
  const char* slash = LastPathSeparator(path);
  lstrcpynA(out, slash ? slash + 1 : path, size);
  if (char* dot = strrchr(out, '.')) *dot = 0;
}

}  // namespace

// --- controls -------------------------------------------------------------------------------------

EXPLORERPANE_SV* PaneOfControl(HWND control) {
  HWND parent = GetParent(control);
  if (!parent) return nullptr;
  char cls[40] = "";
  GetClassNameA(parent, cls, sizeof cls);
  // The edit field of the address bar is a child of the combo box, not of the pane, so one more
  // step up is needed to reach the window that holds the pane pointer.
  if (lstrcmpiA(cls, "ComboBox") == 0) parent = GetParent(parent);
  return parent ? reinterpret_cast<EXPLORERPANE_SV*>(GetWindowLongPtrA(parent, GWLP_USERDATA)) : nullptr;
}

LRESULT CallViewProc(int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null as long as no control of this kind has been subclassed; the default procedure stands in
  // then.
  WNDPROC old = g_viewProcs[kind];
  return old ? CallWindowProcA(old, window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

// Handles what the view kinds have in common. True means the message is finished and *result is
// the answer; false leaves it to the calling procedure, even where something was done here, as for
// WM_MOUSEACTIVATE.
bool ViewControlMessage(EXPLORERPANE_SV* pane, int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      *result = CallViewProc(kind, window, message, wParam, lParam);
      // Comes after the class procedure, so the control has already dealt with the focus change
      // when the caption is invalidated.
      UpdateFocusLook(pane);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!FilterPaneKey(pane, window, message, wParam, lParam)) return false;
      *result = 0;
      return true;
    case WM_MOUSEACTIVATE:
      // Takes the focus at the click but still returns false, so the click itself goes its usual
      // way. The save button is left out, so pressing it does not pull the focus from where it
      // was.
      if (kind != VIEW_SAVE_BUTTON && LOWORD(lParam) == HTCLIENT && !PaneHasFocus(pane)) SetPaneFocus(pane, window);
      return false;
    case WM_DROPFILES:
      if (kind == VIEW_ITEM_TREE) return false;
      // Other views than the item tree do nothing with dropped files, but the drop handle has to
      // be freed all the same.
      DragFinish(reinterpret_cast<HDROP>(wParam));
      *result = 0;
      return true;
  }
  return false;
}

void PrepareViewControl(EXPLORERPANE_SV* pane, HWND control, int kind) {
  if (!control) return;
  // The splitter shows no text and needs no font.
  if (kind != VIEW_SPLITTER && pane->listFont) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(pane->listFont), FALSE);
  HIMAGELIST images = GetSmallSystemImageList();
  if (kind == VIEW_FILE_LIST || kind == VIEW_HISTORY) {
    ApplyListColors(pane, control);
    SendMessageA(control, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  } else if (kind == VIEW_FOLDER_TREE || kind == VIEW_WINDOW_TREE || kind == VIEW_ITEM_TREE) {
    if (TreeInfoCtrl* s = TreeInfoFromHwnd(control)) {
      if (pane->color.custom) TreeInfoSetColors(s, 1, pane->color.text & 0xFFFFFF, pane->color.background & 0xFFFFFF);
      TreeInfoSetImageList(s, images);
    }
  }
  if (images) {
    int w = 16, h = 16;
    // The layout uses the real size of the system's icons, which need not be 16 by 16. If the
    // query fails, the earlier values stay.
    if (ImageList_GetIconSize(images, &w, &h)) {
      pane->iconWidth = w;
      pane->iconHeight = h;
    }
  }
  // Done last, so the setup messages above go straight to the class procedure and not through the
  // pane's own handling.
  WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kSubclassProcs[kind])));
  // Panes of one process subclass on threads of their own: the first one keeps the class
  // procedure, which is the same for all of them.
  if (old != kSubclassProcs[kind])
    InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&g_viewProcs[kind]), reinterpret_cast<void*>(old), nullptr);
}

HWND CreateViewTree(EXPLORERPANE_SV* pane, int kind) {
  // Created outside the visible area; LayoutCurrentMode gives it its real place. On failure null
  // is returned, which PrepareViewControl accepts.
  RECT placeholder = {-10, 0, 0, 10};
  HWND tree = CreateTreeInfoCtrl(nullptr, nullptr, &placeholder, ID_TREE, pane->paneWindow);
  PrepareViewControl(pane, tree, kind);
  return tree;
}

HWND CreateViewList(EXPLORERPANE_SV* pane, DWORD style, int kind) {
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, "SysListView32", "", style, -10, 0, 10, 10,
                              pane->paneWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_FILE_LIST)),
                              g_explorerPaneModule, nullptr);
  if (!list) return nullptr;
  // A report list shows nothing without a column, so one is added; its header is hidden by the
  // style. Both kinds of list can share ID_FILE_LIST because no mode creates more than one list.
  LVCOLUMNA column = {};
  column.mask = LVCF_WIDTH;
  column.cx = 500;
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  PrepareViewControl(pane, list, kind);
  return list;
}

// Removes the controls of every mode, whichever is shown; handles that are null are skipped. It
// has to run before CreateModeControls, which overwrites the handles without looking at them.
void DestroyViewControls(EXPLORERPANE_SV* pane) {
  IMalloc* malloc = nullptr;
  if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) {
    malloc->HeapMinimize();
    malloc->Release();
  }
  if (pane->itemTree && pane->dropTarget) DragAcceptFiles(pane->itemTree, FALSE);
  pane->dropTarget = 0;
  // Only forgotten, not destroyed: the edit field is a child of the combo box and goes with it in
  // the next step.
  pane->addressEdit = nullptr;
  Destroy(&pane->addressCombo);
  Destroy(&pane->folderTree);
  Destroy(&pane->windowTree);
  Destroy(&pane->itemTree);
  Destroy(&pane->fileList);
  Destroy(&pane->splitter);
  Destroy(&pane->toolbar);
  Destroy(&pane->historyList);
  Destroy(&pane->saveButton);
  pane->projectModified = 0;
  pane->typingAddressBar = 0;
}

// The control that gets the keys in the current mode. In the combined mode that is the file list,
// not the tree. The result is null if the control does not exist, so callers test it.
HWND GetViewWindow(EXPLORERPANE_SV* pane) {
  switch (pane->mode) {
    case MODE_FOLDER: return pane->folderTree;
    case MODE_FILE_LIST:
    case MODE_FOLDER_FILE_LIST: return pane->fileList;
    case MODE_HISTORY: return pane->historyList;
    case MODE_WINDOW_LIST: return pane->windowTree;
    case MODE_BOOKMARK:
    case MODE_PROJECT: return pane->itemTree;
  }
  return nullptr;
}

// --- modes ----------------------------------------------------------------------------------------

namespace {

// LVS_SHAREIMAGELISTS keeps the list from destroying its image list, which belongs to the system
// and is used by other views. LVS_SHOWSELALWAYS keeps the selection visible while the editor has
// the focus.
constexpr DWORD kFileListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LVS_REPORT |
                                 LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;
// Owner drawing sends WM_DRAWITEM to the pane window, where DrawHistoryItem paints the rows.
constexpr DWORD kHistoryStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LVS_REPORT |
                                LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER |
                                LVS_NOSORTHEADER;

// The fixed icons of a tree (loaded at the small-icon size), kept for the pane's life.
void SetOwnIcons(EXPLORERPANE_SV* pane, HWND tree, const int* ids, int count) {
  // The tree that used the old list is gone by now, since ShowMode destroys the controls before it
  // creates new ones.
  if (pane->ownIcons) ImageList_Destroy(pane->ownIcons);
  const int size = pane->smallIconWidth > 0 ? pane->smallIconWidth : 16;
  pane->ownIcons = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, count, 0);
  for (int i = 0; i < count && pane->ownIcons; ++i) {
    HICON icon = static_cast<HICON>(LoadImageA(g_explorerPaneModule, MAKEINTRESOURCEA(ids[i]), IMAGE_ICON, size, size, 0));
    ImageList_AddIcon(pane->ownIcons, icon);
    // The image list holds its own copy of the picture, so the loaded icon can go at once.
    if (icon) DestroyIcon(icon);
  }
  if (TreeInfoCtrl* s = TreeInfoFromHwnd(tree)) TreeInfoSetFixedIcons(s, pane->ownIcons);
}

void CreateModeControls(EXPLORERPANE_SV* pane, int mode) {
  switch (mode) {
    case MODE_FOLDER:
      pane->folderTree = CreateViewTree(pane, VIEW_FOLDER_TREE);
      break;
    case MODE_FILE_LIST:
      pane->fileList = CreateViewList(pane, kFileListStyle, VIEW_FILE_LIST);
      break;
    case MODE_HISTORY:
      pane->historyList = CreateViewList(pane, kHistoryStyle, VIEW_HISTORY);
      break;
    case MODE_WINDOW_LIST: {
      pane->windowTree = CreateViewTree(pane, VIEW_WINDOW_TREE);
      static const int icons[] = {ICON_EDITOR_WINDOW, ICON_TAB_GROUP};
      SetOwnIcons(pane, pane->windowTree, icons, 2);
      break;
    }
    case MODE_BOOKMARK:
    case MODE_PROJECT: {
      pane->itemTree = CreateViewTree(pane, VIEW_ITEM_TREE);
      static const int icons[] = {ICON_BOOKMARK_ITEM};
      SetOwnIcons(pane, pane->itemTree, icons, 1);
      if (pane->itemTree) {
        // Makes the tree receive WM_DROPFILES. The dropTarget flag tells DestroyViewControls to
        // withdraw this before the window goes.
        DragAcceptFiles(pane->itemTree, TRUE);
        pane->dropTarget = 1;
      }
      break;
    }
    case MODE_FOLDER_FILE_LIST:
      pane->folderTree = CreateViewTree(pane, VIEW_FOLDER_TREE);
      pane->splitter = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "static", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, -10, 0, 5,
                                       5, pane->paneWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_SPLITTER)),
                                       g_explorerPaneModule, nullptr);
      PrepareViewControl(pane, pane->splitter, VIEW_SPLITTER);
      pane->fileList = CreateViewList(pane, kFileListStyle, VIEW_FILE_LIST);
      break;
  }
}

}  // namespace

void LayoutCurrentMode(EXPLORERPANE_SV* pane) {
  switch (pane->mode) {
    case MODE_FOLDER:
    case MODE_FILE_LIST:
    case MODE_FOLDER_FILE_LIST:
      LayoutFolderModes(pane);
      break;
    case MODE_HISTORY:
      LayoutFullView(pane, pane->historyList);
      break;
    case MODE_WINDOW_LIST:
      LayoutFullView(pane, pane->windowTree);
      break;
    case MODE_BOOKMARK:
    case MODE_PROJECT:
      LayoutItemTreeView(pane);
      break;
  }
}

// Run by TIMER_FILL except for the history, which OnTimer refreshes itself. MODE_PROJECT has no
// case, as ShowMode loads its tree directly.
void FillCurrentMode(EXPLORERPANE_SV* pane) {
  switch (pane->mode) {
    case MODE_FOLDER: FillFolderTree(pane); break;
    case MODE_FILE_LIST: FillFileList(pane); break;
    case MODE_HISTORY: RefreshHistoryList(pane); break;
    case MODE_WINDOW_LIST: FillWindowList(pane); break;
    case MODE_BOOKMARK: ReloadItemTree(pane); break;
    case MODE_FOLDER_FILE_LIST:
      FillFolderTree(pane);
      FillFileList(pane);
      break;
  }
}

void ShowMode(EXPLORERPANE_SV* pane, int mode) {
  if (mode < 0 || mode >= MODE_COUNT || !pane->paneWindow) return;
  // The old controls go first, then the mode is changed and saved, and only then are new controls
  // created and laid out. LayoutCurrentMode and GetViewWindow both go by pane->mode, so it has to
  // be set before they are called.
  DestroyViewControls(pane);
  pane->mode = mode;
  SavePaneSettings(pane);
  CreateModeControls(pane, mode);
  LayoutCurrentMode(pane);
  InvalidateRect(pane->paneWindow, nullptr, FALSE);
  HWND view = GetViewWindow(pane);
  switch (mode) {
    case MODE_FOLDER:
      // A first start at the desktop shows the tree at once.
      if (pane->firstStart && !pane->startInCurrentFolder) FillFolderTree(pane);
      else SetTimer(pane->paneWindow, TIMER_FILL, FILL_DELAY_MS, nullptr);
      SetPaneFocus(pane, view);
      break;
    case MODE_FILE_LIST:
    case MODE_FOLDER_FILE_LIST:
      // Filling waits for a timer, so the empty view appears at once and quick switching does not
      // read a folder for each mode passed. A new SetTimer with this id replaces the one pending.
      SetTimer(pane->paneWindow, TIMER_FILL, FILL_DELAY_MS, nullptr);
      RequestViewFocus(pane, view);
      break;
    case MODE_HISTORY:
      RefreshHistoryList(pane);
      RequestViewFocus(pane, view);
      break;
    case MODE_WINDOW_LIST:
      SetTimer(pane->paneWindow, TIMER_FILL, WINDOW_LIST_DELAY_MS, nullptr);
      RequestViewFocus(pane, view);
      if (view) SendMessageA(view, WMX_TREE_SELECT, 0, 0);
      break;
    case MODE_BOOKMARK:
    case MODE_PROJECT:
      ReloadItemTree(pane);
      RequestViewFocus(pane, view);
      break;
  }
}

void ShowCurrentMode(EXPLORERPANE_SV* pane) { ShowMode(pane, pane->mode); }

// The remainder wraps the end to the start: MODE_PROJECT, at index 6 of 7, leads to 0,
// MODE_FOLDER. An unknown mode gives MODE_FOLDER as well.
int NextModeOf(int mode) {
  for (int i = 0; i < MODE_COUNT; ++i)
    if (kModeCycle[i] == mode) return kModeCycle[(i + 1) % MODE_COUNT];
  return MODE_FOLDER;
}

// MODE_COUNT is added before the remainder because -1 % 7 is -1 in C++. From index 0, (0 + 7 - 1)
// % 7 gives 6, MODE_PROJECT.
int PreviousModeOf(int mode) {
  for (int i = 0; i < MODE_COUNT; ++i)
    if (kModeCycle[i] == mode) return kModeCycle[(i + MODE_COUNT - 1) % MODE_COUNT];
  return MODE_FOLDER;
}

// Goes through the dispatcher, so it is kept while a folder is being read, and counts from the
// mode asked for last, not the one still on screen.
void NextMode(EXPLORERPANE_SV* pane) { ExplorerPaneCommand(pane, ECMD_MODE_FOLDER + NextModeOf(AskedMode(pane)), 0); }

void PreviousMode(EXPLORERPANE_SV* pane) { ExplorerPaneCommand(pane, ECMD_MODE_FOLDER + PreviousModeOf(AskedMode(pane)), 0); }

// --- the caption and the font ----------------------------------------------------------------------

const char* ModeCaptionName(int mode) { return mode >= 0 && mode < MODE_COUNT ? kCaptionNames[mode] : ""; }

void BuildCaptionText(EXPLORERPANE_SV* pane, char* buffer, int size, bool nameOnly) {
  const int mode = pane->mode;
  lstrcpynA(buffer, ModeCaptionName(mode), size);
  if (nameOnly) return;
  if (mode == MODE_FOLDER || mode == MODE_FILE_LIST || mode == MODE_FOLDER_FILE_LIST) {
    // The tree alone is named after its root; with a file list shown, it is the folder being
    // listed.
    const ITEMIDLIST* folder = mode == MODE_FOLDER ? pane->treeRoot : pane->currentFolder;
    // An empty ID list is the desktop, for which the mode name stands alone.
    if (folder && PidlItemCount(folder) > 0) {
      char name[MAX_PATH * 2];
      ItemDisplayName(folder, name, sizeof name);
      const int used = lstrlenA(buffer);
      // The separator is added only if it fits, and the name is cut to the rest: after "File" in a
      // 1200 byte buffer it starts at 7 and has 1193 bytes, the ending zero included.
      if (used + 3 < size) {
        lstrcatA(buffer, " - ");
        lstrcpynA(buffer + used + 3, name, size - used - 3);
      }
    }
  } else if (mode == MODE_PROJECT) {
    char path[PROJECT_PATH_BYTES];
    const bool has = ProjectPathCopy(pane, path, sizeof path) != 0;
    if (has || pane->projectModified) {
      char name[PROJECT_PATH_BYTES];
      FileNameWithoutExtension(path, name, sizeof name);
      const int used = lstrlenA(buffer);
      wsprintfA(buffer + used, "%.*s", size - used - 1, pane->projectModified ? " - * " : " - ");
      const int now = lstrlenA(buffer);
      lstrcpynA(buffer + now, name, size - now);
    }
  }
}

int ListFontHeight(const PaneFontSetting* font, int dpi) {
  // Tenths of a point turned into pixels, with 36 added to round to the nearest: 10 points at 96
  // dpi give (960 + 36) / 72 = 13, returned as -13. A negative height measures the characters, the
  // positive default below the whole cell.
  if (font->custom && font->face[0]) return -((dpi * font->tenths / 10 + 36) / 72);
  return dpi <= 96 ? 12 : dpi * 12 / 96;
}

// Deletes the old font but does not store the new one; the caller has to put the result into
// pane->listFont.
HFONT CreateListFont(EXPLORERPANE_SV* pane, int dpi) {
  if (pane->listFont) DeleteObject(pane->listFont);
  pane->listFont = nullptr;
  LOGFONTA lf = {};
  lf.lfHeight = ListFontHeight(&pane->font, dpi);
  lstrcpyA(lf.lfFaceName, pane->font.custom && pane->font.face[0] ? pane->font.face : "Courier");
  lf.lfCharSet = pane->metrics.charset;
  return CreateFontIndirectA(&lf);
}

// --- focus ------------------------------------------------------------------------------------------

bool PaneHasFocus(EXPLORERPANE_SV* pane) {
  HWND focus = GetFocus();
  bool has = false;
  if (focus && pane->paneWindow) {
    // The pane itself, its direct children, and the edit field inside the address combo box, which
    // is one level deeper. The answer is also stored in hasFocus, where UpdateFocusLook reads the
    // previous state.
    has = focus == pane->paneWindow || GetParent(focus) == pane->paneWindow ||
          (pane->addressCombo && (focus == pane->addressCombo || GetParent(focus) == pane->addressCombo));
  }
  pane->hasFocus = has ? 1 : 0;
  return has;
}

void SetPaneFocus(EXPLORERPANE_SV* pane, HWND window) {
  if (!pane->noFocusChange && window) SetFocus(window);
}

// Asks the editor frame to give the focus to the view, where SetPaneFocus sets it directly. Both
// respect noFocusChange; without a frame nothing happens.
void RequestViewFocus(EXPLORERPANE_SV* pane, HWND window) {
  if (pane->noFocusChange || !window) return;
  if (HWND frame = FindEditorFrame(pane->paneWindow))
    SendMessageA(frame, WMX_PANE_REQUEST, PANEREQ_SETFOCUS, reinterpret_cast<LPARAM>(window));
}

void UpdateFocusLook(EXPLORERPANE_SV* pane) {
  // Has to be read before PaneHasFocus, which overwrites it. Moving between two controls of the
  // pane changes nothing here and so causes no repaint.
  const int before = pane->hasFocus;
  const bool now = PaneHasFocus(pane);
  if (before == (now ? 1 : 0)) return;
  SetToolbarFolderText(pane, now);
  if (pane->paneWindow) InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

// --- handing a path to the editor ---------------------------------------------------------------------

LRESULT OpenPathInEditor(EXPLORERPANE_SV* pane, const char* path) {
  HWND frame = FindEditorFrame(pane->paneWindow);
  // Comes before the test of the path, so the focus moves even if there is nothing to open.
  SetPaneFocus(pane, frame);
  // Keys typed meanwhile belong to the editor now, not to the view that opened the file.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_SYSDEADCHAR, PM_REMOVE)) {
  }
  if (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<int>(m.wParam));
  // The editor window is two levels above the pane: the pane's parent is the host, and the host's
  // parent takes the request.
  HWND host = pane->paneWindow ? GetParent(pane->paneWindow) : nullptr;
  HWND editor = host ? GetParent(host) : nullptr;
  if (!editor || !path) return 0;
  // The length includes the ending zero, so "a.txt" is passed as 6 bytes.
  return SendViaMapping(editor, WMX_PANE_REQUEST, PANEREQ_OPENPATH, path, static_cast<uint32_t>(strlen(path) + 1));
}
