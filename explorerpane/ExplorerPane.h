// The explorer pane: folders, files, the recent files, the editor windows, bookmarks and
// projects in seven modes, in a window of its own thread inside the explorer pane host
// (child 128) of an editor frame of another process. The object is the whole state of
// one pane and of its views.
//
// thread             | started by                      | memory it writes                  | how it stops
// resident's thread  | the resident process            | projectPath (under projectLock),  | -
//  (the slots)       |                                 | noFocusChange                     |
// pane thread        | CreatePane (StartPaneThread)    | everything else of the object     | the window is destroyed, its frame
//                    |                                 |                                   | went (liveness tick), or a fault
//
// Who touches what: the slots reach the views only through messages to the pane window.
// The project path is the one value both threads read and replace; every access goes
// through ProjectPathSet / ProjectPathCopy under projectLock. Values that the frame kept
// module-wide (caption drag, focus retries) are kept per pane here, since the panes of one
// process run on threads of their own.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <stdint.h>

#include "explorerpane/PaneFrame.h"
#include "explorerpane/PaneInterface.h"
#include "explorerpane/PaneSheet.h"

// --- the numbers -------------------------------------------------------------------------------------
enum ExplorerMode : int32_t {
  MODE_FOLDER = 0,
  MODE_FILE_LIST = 1,
  MODE_HISTORY = 2,
  MODE_WINDOW_LIST = 3,
  MODE_BOOKMARK = 4,
  MODE_PROJECT = 5,
  MODE_FOLDER_FILE_LIST = 6,
  MODE_COUNT = 7,
};

// Commands of the pane (WM_COMMAND ids and ExplorerPaneCommand numbers).
// The names only look like the other id tables: these are the pane's own menu numbers.
enum ExplorerCommand : int {
  ECMD_MODE_FOLDER = 200,          // 200-206: the modes 0-6
  ECMD_MODE_FILE_LIST = 201,
  ECMD_MODE_HISTORY = 202,
  ECMD_MODE_WINDOW_LIST = 203,
  ECMD_MODE_BOOKMARK = 204,
  ECMD_MODE_PROJECT = 205,
  ECMD_MODE_FOLDER_FILE_LIST = 206,
  ECMD_SELECT_THIS = 250,
  ECMD_UP_FOLDER = 251,
  ECMD_SYNCHRONIZE = 252,
  ECMD_DETAIL = 253,
  ECMD_CLOSE_PANE = 254,
  ECMD_REFRESH = 255,
  ECMD_ADDRESS_BAR = 256,
  ECMD_TOOLBAR_AUTO = 257,         // 257-259: ToolbarMode 0-2
  ECMD_TOOLBAR_ON = 258,
  ECMD_TOOLBAR_OFF = 259,
  ECMD_FOCUS_ADDRESS = 260,
  ECMD_TYPE_WILDCARD = 261,
  ECMD_SHELL_COPY = 262,
  ECMD_SHELL_CUT = 263,
  ECMD_SHELL_PASTE = 264,
  ECMD_SHELL_DELETE = 265,
  ECMD_SHELL_PROPERTIES = 266,
  ECMD_DOCK_LEFT = 267,            // 267-270: left, right, top, bottom
  ECMD_DOCK_BOTTOM = 270,
  ECMD_ROOT_TO_ITEM = 300,
  ECMD_ROOT_TO_DESKTOP = 301,
  ECMD_FOLDER_FILES_NONE = 302,    // 302-304: FolderShowFile 0-2
  ECMD_FOLDER_FILES_ALL = 303,
  ECMD_FOLDER_FILES_DEFAULT = 304,
  ECMD_FOLDER_FILES_CUSTOM = 305,
  ECMD_SHOW_SUB_FOLDER = 400,
  ECMD_LIST_FILES_ALL = 402,       // 402-403: FileListShowFile 0-1
  ECMD_LIST_FILES_DEFAULT = 403,
  ECMD_LIST_FILES_CUSTOM = 404,
  ECMD_TOGGLE_TREE = 450,
  ECMD_DELETE_HISTORY = 503,
  ECMD_OPEN_HISTORY_1 = 510,       // 510-518: keys 1-9
  ECMD_HISTORY_KEY_0 = 519,
  ECMD_CLOSE_WINDOW = 602,
  ECMD_EDIT_BOOKMARKS = 701,
  ECMD_OPEN_PROJECT = 800,
  ECMD_SAVE_PROJECT_AS = 801,
  ECMD_SAVE_PROJECT = 802,
  ECMD_CLOSE_PROJECT = 803,
  ECMD_INSERT_ITEM = 900,
  ECMD_DELETE_ITEM = 901,
  ECMD_ITEM_UP = 902,
  ECMD_ITEM_DOWN = 903,
  ECMD_ITEM_PROPERTY = 904,
  ECMD_SHELL_FIRST = 2000,         // the shell's menu items: 2000-0x7FFF
  ECMD_SHELL_LAST = 0x7FFF,
};


// Control ids of the views, and the toolbar's two buttons.
enum ExplorerControlId : int {
  ID_ADDRESS_BAR = 100,
  ID_FILE_LIST = 101,      // also the history list
  ID_SPLITTER = 102,
  ID_TOOLBAR = 110,
  ID_TOOLBAR_UP = 120,
  ID_TOOLBAR_FOLDER = 121,
  ID_SAVE_BUTTON = 130,
  ID_TREE = 150,           // folder tree, window-list tree and item tree
};

// Messages of the pane window to itself. EXPPANE_MSG_START_TIMER comes from the slots: a
// timer can only be started by the thread of its window (wParam the timer, lParam its
// delay). EXPPANE_MSG_ASKED_COMMANDS runs the commands asked for while a folder was read.
enum ExplorerPaneOwnMessage : UINT { EXPPANE_MSG_START_TIMER = WM_APP + 1, EXPPANE_MSG_ASKED_COMMANDS = WM_APP + 2 };

// The commands kept while a folder is read; the editor's mode change is kept as
// ASKED_EDITOR_MODE + the mode.
constexpr int ASKED_COMMANDS_MAX = 8;
constexpr int ASKED_EDITOR_MODE = 0x10000;

enum ExplorerTimer : UINT_PTR {
  TIMER_FILL = 100,        // fill the current mode
  TIMER_HOVER = 101,       // the hover edge around the mode name
  TIMER_SAVE = 102,        // the delayed save of the item tree
  TIMER_FILE_LIST = 103,   // mode 6: the file list follows the tree's selection
};
constexpr UINT FILL_DELAY_MS = 10;
constexpr UINT WINDOW_LIST_DELAY_MS = 100;
constexpr UINT REFRESH_DELAY_MS = 100;
constexpr UINT HOVER_MS = 100;
constexpr UINT SAVE_DELAY_MS = 100;
constexpr UINT FILE_LIST_DELAY_MS = 500;

// Resources of the library.
enum ExplorerResource : int {
  ICON_FOLDER = 105,
  ICON_UP = 106,
  ICON_EDITOR_WINDOW = 109,
  ICON_TAB_GROUP = 110,
  ICON_BOOKMARK_ITEM = 111,
  SHEET_GENERAL = 1586,
  SHEET_FOLDER_FILE_LIST = 1664,
  SHEET_BOOKMARK_PROJECT = 1665,
};
constexpr int EXPLORER_HELP_ID = 49443;

// The editor's answers and buffers the pane uses.
constexpr int EDITOR_FOLDER_BYTES = 1040;
constexpr int PROJECT_PATH_BYTES = 1040;
constexpr int WINDOW_INFO_BYTES = 1640;
constexpr int WILDCARD_BYTES = 128;

// Settings values: see explorerpane/ExplorerPaneSettings.cpp.
enum ToolbarModeValue : int32_t { TOOLBAR_AUTO = 0, TOOLBAR_ON = 1, TOOLBAR_OFF = 2 };

// What the pane's menus keep while one is open (the shell's context menu of a selection).
struct PaneMenuState {
  IShellFolder* folder;
  IContextMenu* menu;
  IContextMenu2* menu2;
  IContextMenu3* menu3;
};

class EXPLORERPANE_SV final : public IPaneExtension {
 public:
  EXPLORERPANE_SV();
  HRESULT STDMETHODCALLTYPE QueryInterface(const void*, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddRef() override { return 0; }
  HRESULT STDMETHODCALLTYPE Release() override;
  int32_t STDMETHODCALLTYPE GetInterfaceVersion() override { return EXPLORER_PANE_INTERFACE_VERSION; }
  HRESULT STDMETHODCALLTYPE CreatePane(int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override { return 0; }
  HRESULT STDMETHODCALLTYPE AttachToHost(HWND hostFrame) override;
  HRESULT STDMETHODCALLTYPE RefreshLists(int what) override;
  HRESULT STDMETHODCALLTYPE GetPaneWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE LoadProjectFile(int kind, const WCHAR* path, int flags) override;
  HRESULT STDMETHODCALLTYPE SaveProjectFile(int kind, const WCHAR* path, int flags) override;
  HRESULT STDMETHODCALLTYPE SetPaneMode(int mode) override;
  HRESULT STDMETHODCALLTYPE GetPaneMode(int* out) override;
  HRESULT STDMETHODCALLTYPE AppendOutput(int, const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProjectPath(int kind, WCHAR* buffer) override;
  HRESULT STDMETHODCALLTYPE PushOutput() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PopOutput() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProjectUpdated(int kind, int* out) override;

  HWND paneWindow;
  int32_t closing;
  int32_t enumerating;
  int32_t askedCommands[ASKED_COMMANDS_MAX];  // asked for while a folder was read, in order
  int32_t askedCount;
  PaneLinks links;                 // pane index, the shared blocks, the host services
  int32_t initializing;
  int32_t captionTextWidth, captionTextHeight;
  volatile LONG mode;
  // General settings.
  uint8_t showAtFirstLaunch, rememberShowState, startInCurrentFolder;
  PaneFontSetting font;
  PaneColorSetting color;
  HBRUSH editBrush;
  PaneMetrics metrics;             // menu font, resolution, caption buttons, character set
  HFONT listFont, dialogFont;
  int32_t smallIconWidth, smallIconHeight;
  // Folder and file list settings.
  int32_t toolbarMode, showAddressBar, folderShowFile, fileListShowSubFolder, fileListShowFile;
  char folderCustom[WILDCARD_BYTES], fileListCustom[WILDCARD_BYTES];
  int32_t saveAtOnce, confirmDelete;
  int32_t explorer2Pane, explorer2PaneSize;
  CRITICAL_SECTION projectLock;
  char* projectPath;               // local heap, or null; only through ProjectPath*
  volatile LONG projectModified;
  PaneMenuState menuState;
  volatile LONG noFocusChange;
  int32_t firstStart;
  int32_t createFlags;
  // The views (null while a control does not exist).
  HWND folderTree, fileList, splitter, toolbar, addressCombo, addressEdit, historyList, windowTree, itemTree, saveButton;
  ITEMIDLIST* currentFolder;       // absolute; null = the desktop
  ITEMIDLIST* treeRoot;            // absolute; null = the desktop
  int32_t filling;
  int32_t hasFocus;
  char editorFolder[EDITOR_FOLDER_BYTES];
  int32_t iconWidth, iconHeight;
  int32_t dropTarget;
  HIMAGELIST toolbarImages;
  HIMAGELIST ownIcons;             // the trees' fixed icons (109, 110 / 111)
  IShellFolder* viewFolder;        // the folder interface a view keeps
  // Caption and splitter drags (one window holds the capture at a time).
  int32_t captionDrag;
  UINT focusRetries;
  int32_t splitterDrag;            // 0 none, 1 pressed, 2 dragging
  int32_t splitterLast;            // last drawn track position, -1 none
  int32_t splitterClipChildren;    // WS_CLIPCHILDREN was set on the pane window
  int32_t typingAddressBar;        // the address bar is shown only for typing
  int32_t networkTarget;           // SyncFolderTree walks a network path
  uint8_t historyInEditorFolder[256];  // history rows drawn blue: in the folder of the editor's file
};

extern HMODULE g_explorerPaneModule;

// --- the project path (both threads) -------------------------------------------------------------
// Replaces the path (null or "" for none); 0 when the copy cannot be had (the old one stays).
int ProjectPathSet(EXPLORERPANE_SV* pane, const char* path);
// A copy of the path into out ("" for none); 1 when there is one.
int ProjectPathCopy(EXPLORERPANE_SV* pane, char* out, int size);
bool HasProjectPath(EXPLORERPANE_SV* pane);

// --- the thread and the window (ExplorerPaneWindow.cpp) --------------------------------------------
DWORD WINAPI PaneThreadMain(void* block);
HRESULT InitPaneServer(EXPLORERPANE_SV* pane, int flags, uint16_t paneIndex, HWND hostFrame);
void ExplorerPaneCommand(EXPLORERPANE_SV* pane, int command, int extra);
// The mode the editor asks for (WMX_EXPPANE_SETMODE): shown without taking the keys.
void EditorAsksMode(EXPLORERPANE_SV* pane, int mode);
// The mode the next or previous one is counted from: the last one asked for.
int AskedMode(const EXPLORERPANE_SV* pane);
void RunAskedCommands(EXPLORERPANE_SV* pane);
HWND PaneFrameOf(EXPLORERPANE_SV* pane);
LRESULT SendHostRequest(EXPLORERPANE_SV* pane, WPARAM code);
// The close button and command 254: the frame's input let go, the host hides the pane.
void ClosePane(EXPLORERPANE_SV* pane);
int CaptionHeight(const EXPLORERPANE_SV* pane);   // the caption strip
int ViewTop(const EXPLORERPANE_SV* pane);         // where the views start

// --- settings (ExplorerPaneSettings.cpp) -------------------------------------------------------------
HKEY OpenPaneSettingsKey(const char* subkey, int create);
void ClosePaneSettingsKey(HKEY key);
int ReadSettingInt(HKEY key, const char* name, int def);
void ReadSettingText(HKEY key, const char* name, char* buffer, int size);
void LoadPaneSettings(EXPLORERPANE_SV* pane);
void SavePaneSettings(EXPLORERPANE_SV* pane);
void ShowExplorerSettingsSheet(EXPLORERPANE_SV* pane);

// --- views and modes (ExplorerViews.cpp) ---------------------------------------------------------------
void ShowMode(EXPLORERPANE_SV* pane, int mode);
void ShowCurrentMode(EXPLORERPANE_SV* pane);
void NextMode(EXPLORERPANE_SV* pane);
void PreviousMode(EXPLORERPANE_SV* pane);
int NextModeOf(int mode);
int PreviousModeOf(int mode);
void DestroyViewControls(EXPLORERPANE_SV* pane);
HWND GetViewWindow(EXPLORERPANE_SV* pane);
void BuildCaptionText(EXPLORERPANE_SV* pane, char* buffer, int size, bool nameOnly);
const char* ModeCaptionName(int mode);
HFONT CreateListFont(EXPLORERPANE_SV* pane, int dpi);
// The height CreateListFont asks for (negative: character height).
int ListFontHeight(const PaneFontSetting* font, int dpi);
bool PaneHasFocus(EXPLORERPANE_SV* pane);
void SetPaneFocus(EXPLORERPANE_SV* pane, HWND window);
void RequestViewFocus(EXPLORERPANE_SV* pane, HWND window);
void UpdateFocusLook(EXPLORERPANE_SV* pane);
LRESULT OpenPathInEditor(EXPLORERPANE_SV* pane, const char* path);
void LayoutCurrentMode(EXPLORERPANE_SV* pane);
void FillCurrentMode(EXPLORERPANE_SV* pane);
// A control of a view: the pane's font, colours, image list and subclass procedure.
void PrepareViewControl(EXPLORERPANE_SV* pane, HWND control, int kind);
enum ViewKind : int { VIEW_FOLDER_TREE, VIEW_FILE_LIST, VIEW_HISTORY, VIEW_WINDOW_TREE, VIEW_ITEM_TREE, VIEW_SAVE_BUTTON,
                      VIEW_SPLITTER, VIEW_ADDRESS_EDIT, VIEW_KINDS };
EXPLORERPANE_SV* PaneOfControl(HWND control);
LRESULT CallViewProc(int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What every view control does first: its keys go to the pane, its focus changes renew the
// caption's look, a click into a pane without the focus focuses the control, and files
// dropped on a view that takes none are let go. True when the message was used; *result
// then holds the answer.
bool ViewControlMessage(EXPLORERPANE_SV* pane, int kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result);
HWND CreateViewTree(EXPLORERPANE_SV* pane, int kind);
HWND CreateViewList(EXPLORERPANE_SV* pane, DWORD style, int kind);

// --- the views' trees (PaneTree.cpp): the tree control by display index --------------------------------
struct PaneTreeItem {
  int level;
  const char* text;
  int icon, openIcon;        // -1 none
  void* data;                // the owner's, handed back in the deletion notice
  bool children;             // shown expandable (children pending)
  bool expanded;
  uint8_t iconSelector;      // 0 own icon; 32 + n fixed icon n
  bool separator;
};
int TreeCount(HWND tree);
int TreeSelection(HWND tree);
void TreeSelect(HWND tree, int index, bool quiet = false);
void* TreeData(HWND tree, int index);
int TreeLevel(HWND tree, int index);
bool TreeExpanded(HWND tree, int index);
bool TreeChildrenPending(HWND tree, int index);
void TreeSetChildrenPending(HWND tree, int index, bool pending);
// The index of the parent, first child and next sibling (-1 none); index -1 is the root level.
int TreeParent(HWND tree, int index);
int TreeFirstChild(HWND tree, int index);
int TreeNextSibling(HWND tree, int index);
// Inserts before the item at index (at the end for index >= count); 0 when it could not.
int TreeInsert(HWND tree, int index, const PaneTreeItem* item);
void TreeClear(HWND tree);
void TreeExpand(HWND tree, int index, bool expand);
int TreeContextRow(HWND tree);
// Levels and visibility recomputed, scroll bars and the picture renewed.
void TreeRelayout(HWND tree);
void TreeEnsureVisible(HWND tree);
void TreeSetRedraw(HWND tree, bool on);

// --- folder tree and file list (FolderView.cpp) --------------------------------------------------------
bool MatchWildcard(const char* pattern, const char* text);
bool MatchWildcardList(const char* name, const char* list);
void FillFolderTree(EXPLORERPANE_SV* pane);
void ResetFolderTree(EXPLORERPANE_SV* pane);
int ExpandFolderNode(EXPLORERPANE_SV* pane, int node);
void SyncFolderTree(EXPLORERPANE_SV* pane, const ITEMIDLIST* target);
void SetTreeRoot(EXPLORERPANE_SV* pane, int node);
void FillFileList(EXPLORERPANE_SV* pane);
void OpenTreeSelection(EXPLORERPANE_SV* pane, bool showOnly);
void OpenListSelection(EXPLORERPANE_SV* pane);
void FolderCommand(EXPLORERPANE_SV* pane, int command);
// The absolute list of a tree node (its own relative list below its ancestors' and the root).
ITEMIDLIST* NodeItemIdList(EXPLORERPANE_SV* pane, int node);
LRESULT FolderViewNotify(EXPLORERPANE_SV* pane, NMHDR* n);
LRESULT CALLBACK FolderTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FileListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The shell's wildcard for a filter value, "" for none (all files).
void FolderFilter(EXPLORERPANE_SV* pane, bool tree, char* out, int size, bool* noFiles);

// --- toolbar, address bar and layouts (FolderLayout.cpp) -------------------------------------------------
int LayoutToolbar(EXPLORERPANE_SV* pane, int y, int* width);
bool AddressBarShown(EXPLORERPANE_SV* pane);
int LayoutAddressBar(EXPLORERPANE_SV* pane, int y, int x);
void UpdateAddressBar(EXPLORERPANE_SV* pane);
void NavigateToTypedPath(EXPLORERPANE_SV* pane, const char* text);
void LayoutFolderModes(EXPLORERPANE_SV* pane);
void SetToolbarFolderState(EXPLORERPANE_SV* pane);
void SetToolbarFolderText(EXPLORERPANE_SV* pane, bool focused);
void ShowAddressBarForTyping(EXPLORERPANE_SV* pane, const char* text);
LRESULT CALLBACK SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK AddressEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The address combo's list opens: the editor's recent folders.
void FillAddressDropDown(EXPLORERPANE_SV* pane);
// mode 6: tree share and the tree shown, for a track position (x or y).
int SplitterShare(int position, int treeStart, int listEnd);

// --- history and window list (HistoryView.cpp) -------------------------------------------------------------
void RefreshHistoryList(EXPLORERPANE_SV* pane);
void RefreshHistoryKeepSelection(EXPLORERPANE_SV* pane);
void DrawHistoryItem(EXPLORERPANE_SV* pane, const DRAWITEMSTRUCT* item);
void OpenHistoryEntry(EXPLORERPANE_SV* pane);
void HistoryCommand(EXPLORERPANE_SV* pane, int command);
// " %d " / " &%d " for entries 0-8, "%02d " for 9-98, nothing from 99.
void HistoryNumberPrefix(int index, bool focused, char* out);
void FillWindowList(EXPLORERPANE_SV* pane);
void ActivateListedWindow(EXPLORERPANE_SV* pane);
void WindowListCommand(EXPLORERPANE_SV* pane, int command);
bool IsEditorWindow(HWND window);
bool QueryEditorWindowInfo(HWND window, char* name, int nameSize, int* icon, int* openIcon);
void LayoutFullView(EXPLORERPANE_SV* pane, HWND view);
LRESULT CALLBACK HistoryListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WindowTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- bookmarks and projects (ItemTreeView.cpp) -----------------------------------------------------------------
int ReloadItemTree(EXPLORERPANE_SV* pane);
int SaveItemTree(EXPLORERPANE_SV* pane, bool now);
void UpdateSaveButton(EXPLORERPANE_SV* pane);
void LayoutItemTreeView(EXPLORERPANE_SV* pane);
void OpenItemTreeSelection(EXPLORERPANE_SV* pane);
void ItemTreeCommand(EXPLORERPANE_SV* pane, int command);
void AddProjectToHistory(EXPLORERPANE_SV* pane, const char* path);
LRESULT ItemTreeNotify(EXPLORERPANE_SV* pane, NMHDR* n);
LRESULT CALLBACK ItemTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaveButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// After an edit of the tree: saved soon, or marked as needing a save.
void AfterItemTreeEdit(EXPLORERPANE_SV* pane);
LRESULT LoadProjectNow(EXPLORERPANE_SV* pane);
LRESULT SaveProjectNow(EXPLORERPANE_SV* pane);

// --- menus, shell menus and keys (PaneMenu.cpp) --------------------------------------------------------------
enum MenuPieces : int { PIECE_MODES = 1, PIECE_VIEW = 2, PIECE_SHELL = 4 };
void ShowPaneMenu(EXPLORERPANE_SV* pane, bool atCursor, int pieces, const char* verb);
bool ForwardShellMenuMessage(EXPLORERPANE_SV* pane, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool HandlePaneKey(EXPLORERPANE_SV* pane, bool alt, int key);
// For WM_KEYDOWN and WM_SYSKEYDOWN of a view control: true when the pane used the key.
bool FilterPaneKey(EXPLORERPANE_SV* pane, HWND window, UINT message, WPARAM key, LPARAM keyData);
void DropPendingChars(HWND window);
// The editor command a key falls back to without a key assignment (0 none).
int FallbackKeyCommand(bool alt, bool ctrl, bool shift, int key);
bool IsFocusKeepingCommand(int command);
