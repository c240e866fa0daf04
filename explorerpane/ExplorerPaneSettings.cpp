// The explorer pane's settings under the key TwExplorerPane, and its settings sheet
// "Detail of file maneger pane" with the pages General, Folder/File list and
// Bookmark/Project.
#include <string.h>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "explorerpane/ExplorerPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

constexpr char kKey[] = "TwExplorerPane";
constexpr int kProjectBytes = 1040;   // at most 1039 bytes are read

int Clamp(int value, unsigned maximum) { return static_cast<unsigned>(value) > maximum ? static_cast<int>(maximum) : value; }

}  // namespace

HKEY OpenPaneSettingsKey(const char* subkey, int create) {
  char path[200];
  lstrcpyA(path, kKey);
  if (subkey && subkey[0]) {
    if (lstrlenA(subkey) + lstrlenA(path) + 2 >= static_cast<int>(sizeof path)) return nullptr;
    lstrcatA(path, "\\");
    lstrcatA(path, subkey);
  }
  return OpenSettingsKey(path, create);
}

void ClosePaneSettingsKey(HKEY key) { CloseSettingsKey(key); }

int ReadSettingInt(HKEY key, const char* name, int def) {
  if (!key) return def;
  BYTE data[40] = {};
  DWORD type = 0, size = 32;
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return def;
  if (type == REG_DWORD && size == 4) {
    int32_t value;
    memcpy(&value, data, 4);
    return value;
  }
  if (type == REG_SZ && size <= 32) {
    data[size < sizeof data ? size : sizeof data - 1] = 0;
    const char* p = reinterpret_cast<const char*>(data);
    const bool negative = *p == '-';
    if (negative) ++p;
    int value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return negative ? -value : value;
  }
  return def;
}

void ReadSettingText(HKEY key, const char* name, char* buffer, int size) {
  buffer[0] = 0;
  if (!key || size <= 0) return;
  DWORD type = 0, bytes = static_cast<DWORD>(size);
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    buffer[0] = 0;
    return;
  }
  buffer[bytes < static_cast<DWORD>(size) ? bytes : static_cast<DWORD>(size) - 1] = 0;
}

void LoadPaneSettings(EXPLORERPANE_SV* pane) {
  HKEY key = OpenPaneSettingsKey(nullptr, 0);
  pane->mode = Clamp(ReadSettingInt(key, "Mode", 0), MODE_COUNT - 1);
  pane->toolbarMode = Clamp(ReadSettingInt(key, "ToolbarMode", 0), TOOLBAR_OFF);
  pane->showAddressBar = ReadSettingInt(key, "ShowAddressBar", 0);
  pane->folderShowFile = Clamp(ReadSettingInt(key, "FolderShowFile", 0), 3);
  ReadSettingText(key, "FolderCustom", pane->folderCustom, sizeof pane->folderCustom);
  pane->fileListShowSubFolder = ReadSettingInt(key, "FiliListShowSubFolder", 1);
  pane->fileListShowFile = Clamp(ReadSettingInt(key, "FileListShowFile", 0), 2);
  ReadSettingText(key, "FileListCustom", pane->fileListCustom, sizeof pane->fileListCustom);
  char project[kProjectBytes];
  ReadSettingText(key, "Project", project, sizeof project);
  ProjectPathSet(pane, project);
  pane->explorer2Pane = ReadSettingInt(key, "Explorer2Pane", 1);
  pane->explorer2PaneSize = ReadSettingInt(key, "Explorer2PaneSize", 500);
  const int show = ReadSettingInt(key, "Show", 0);
  pane->showAtFirstLaunch = (show & 1) ? 1 : 0;
  pane->rememberShowState = (show & 2) ? 1 : 0;
  pane->startInCurrentFolder = (show & 4) ? 1 : 0;
  char text[300];
  ReadSettingText(key, "Font", text, sizeof text);
  ParsePaneFont(text, &pane->font);
  ReadSettingText(key, "Color", text, sizeof text);
  ParsePaneColor(text, &pane->color);
  const int flags = ReadSettingInt(key, "ProjectFlag", 0);
  pane->saveAtOnce = (flags & 1) ? 1 : 0;
  pane->confirmDelete = (flags & 4) ? 0 : 1;
  ClosePaneSettingsKey(key);
}

void SavePaneSettings(EXPLORERPANE_SV* pane) {
  if (pane->initializing) return;
  HKEY key = OpenPaneSettingsKey(nullptr, 1);
  if (!key) return;
  WriteSettingDword(key, "Mode", static_cast<DWORD>(pane->mode));
  WriteSettingDword(key, "ToolbarMode", static_cast<DWORD>(pane->toolbarMode));
  WriteSettingDword(key, "ShowAddressBar", static_cast<DWORD>(pane->showAddressBar));
  WriteSettingDword(key, "FolderShowFile", static_cast<DWORD>(Clamp(pane->folderShowFile, 3)));
  WriteSettingString(key, "FolderCustom", pane->folderCustom);
  WriteSettingDword(key, "FiliListShowSubFolder", static_cast<DWORD>(pane->fileListShowSubFolder));
  WriteSettingDword(key, "FileListShowFile", static_cast<DWORD>(Clamp(pane->fileListShowFile, 2)));
  WriteSettingString(key, "FileListCustom", pane->fileListCustom);
  WriteSettingDword(key, "LastFocus", 0);
  WriteSettingDword(key, "Explorer2Pane", static_cast<DWORD>(pane->explorer2Pane));
  WriteSettingDword(key, "Explorer2PaneSize", static_cast<DWORD>(pane->explorer2PaneSize));
  char project[kProjectBytes];
  ProjectPathCopy(pane, project, sizeof project);
  WriteSettingString(key, "Project", project);
  WriteSettingDword(key, "Show", (pane->showAtFirstLaunch ? 1u : 0u) + (pane->rememberShowState ? 2u : 0u) +
                                      (pane->startInCurrentFolder ? 4u : 0u));
  if (pane->links.view) pane->links.view->explorerPaneShown = pane->showAtFirstLaunch;
  char text[64];
  FormatPaneFont(&pane->font, text, sizeof text);
  WriteSettingString(key, "Font", text);
  FormatPaneColor(&pane->color, text, sizeof text);
  WriteSettingString(key, "Color", text);
  WriteSettingDword(key, "ProjectFlag", (pane->saveAtOnce ? 1u : 0u) + (pane->confirmDelete ? 0u : 4u));
  ClosePaneSettingsKey(key);
}

// --- the settings sheet ------------------------------------------------------------------------------

namespace {

enum FolderPageIds : int {
  FP_ADDRESS_BAR = 1001,
  FP_TOOLBAR_AUTO = 1016,       // 1016-1018: ToolbarMode 0-2
  FP_TOOLBAR_OFF = 1018,
  FP_FOLDER_NONE = 1019,        // 1019-1022: FolderShowFile 0-3
  FP_FOLDER_CUSTOM = 1022,
  FP_FOLDER_WILDCARD = 1023,
  FP_LIST_ALL = 1024,
  FP_LIST_DEFAULT = 1025,
  FP_LIST_WILDCARD = 1026,
  FP_LIST_CUSTOM = 1027,
  FP_SUB_FOLDER = 1028,
  FP_FOLDER_HINT = 1029,
  FP_LIST_HINT = 1030,
};
enum ProjectPageIds : int { BP_SAVE_AT_ONCE = 1001, BP_CONFIRM_DELETE = 1016 };

PaneGeneralValues GeneralOf(const EXPLORERPANE_SV* pane) {
  PaneGeneralValues v = {};
  v.show = pane->showAtFirstLaunch;
  v.remember = pane->rememberShowState;
  v.currentFolder = pane->startInCurrentFolder;
  v.font = pane->font;
  v.color = pane->color;
  return v;
}

INT_PTR GeneralPageProc(void* object, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = static_cast<EXPLORERPANE_SV*>(object);
  switch (message) {
    case WM_INITDIALOG: {
      const PaneGeneralValues v = GeneralOf(pane);
      GeneralPageLoad(page, &v, static_cast<int>(SendHostRequest(pane, PANEREQ_EXPHOST_GETDOCK)));
      return 1;
    }
    case WM_DRAWITEM:
      SetWindowLongPtrW(page, DWLP_MSGRESULT, GeneralPageDrawItem(&pane->links, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && !lParam) {
        PaneGeneralValues after = GeneralOf(pane);
        int side = 0;
        const bool look = GeneralPageStore(page, &after, &side);
        pane->showAtFirstLaunch = after.show;
        pane->rememberShowState = after.remember;
        pane->startInCurrentFolder = after.currentFolder;
        if (side >= 0 && side <= 3) ExplorerPaneCommand(pane, ECMD_DOCK_LEFT + side, 0);
        pane->font = after.font;
        pane->color = after.color;
        if (look) {
          pane->listFont = CreateListFont(pane, pane->metrics.dpi);
          ShowCurrentMode(pane);
        }
        if (pane->editBrush) DeleteObject(pane->editBrush);
        pane->editBrush = nullptr;
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL && !lParam) return 1;
      return GeneralPageCommand(page, &pane->links, LOWORD(wParam), HIWORD(wParam));
  }
  return 0;
}

void EnableFolderPage(HWND page) {
  const BOOL folderCustom = IsDlgButtonChecked(page, FP_FOLDER_CUSTOM) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, FP_FOLDER_WILDCARD), folderCustom);
  EnableWindow(GetDlgItem(page, FP_FOLDER_HINT), folderCustom);
  const BOOL listCustom = IsDlgButtonChecked(page, FP_LIST_CUSTOM) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, FP_LIST_WILDCARD), listCustom);
  EnableWindow(GetDlgItem(page, FP_LIST_HINT), listCustom);
}

const int kListRadios[3] = {FP_LIST_ALL, FP_LIST_DEFAULT, FP_LIST_CUSTOM};

INT_PTR FolderFileListPageProc(void* object, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = static_cast<EXPLORERPANE_SV*>(object);
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(page, FP_TOOLBAR_AUTO, FP_TOOLBAR_OFF, FP_TOOLBAR_AUTO + Clamp(pane->toolbarMode, 2));
      CheckDlgButton(page, FP_ADDRESS_BAR, pane->showAddressBar ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioButton(page, FP_FOLDER_NONE, FP_FOLDER_CUSTOM, FP_FOLDER_NONE + Clamp(pane->folderShowFile, 3));
      SendDlgItemMessageA(page, FP_FOLDER_WILDCARD, EM_LIMITTEXT, WILDCARD_BYTES - 1, 0);
      SetDlgItemTextA(page, FP_FOLDER_WILDCARD, pane->folderCustom);
      CheckRadioButton(page, FP_LIST_ALL, FP_LIST_CUSTOM, kListRadios[Clamp(pane->fileListShowFile, 2)]);
      SendDlgItemMessageA(page, FP_LIST_WILDCARD, EM_LIMITTEXT, WILDCARD_BYTES - 1, 0);
      SetDlgItemTextA(page, FP_LIST_WILDCARD, pane->fileListCustom);
      CheckDlgButton(page, FP_SUB_FOLDER, pane->fileListShowSubFolder ? BST_CHECKED : BST_UNCHECKED);
      EnableFolderPage(page);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && !lParam) {
        for (int i = 0; i < 3; ++i)
          if (IsDlgButtonChecked(page, FP_TOOLBAR_AUTO + i) == BST_CHECKED) pane->toolbarMode = i;
        pane->showAddressBar = IsDlgButtonChecked(page, FP_ADDRESS_BAR) == BST_CHECKED;
        for (int i = 0; i < 4; ++i)
          if (IsDlgButtonChecked(page, FP_FOLDER_NONE + i) == BST_CHECKED) pane->folderShowFile = i;
        GetDlgItemTextA(page, FP_FOLDER_WILDCARD, pane->folderCustom, WILDCARD_BYTES);
        for (int i = 0; i < 3; ++i)
          if (IsDlgButtonChecked(page, kListRadios[i]) == BST_CHECKED) pane->fileListShowFile = i;
        GetDlgItemTextA(page, FP_LIST_WILDCARD, pane->fileListCustom, WILDCARD_BYTES);
        pane->fileListShowSubFolder = IsDlgButtonChecked(page, FP_SUB_FOLDER) == BST_CHECKED;
        return 1;
      }
      if (HIWORD(wParam) == BN_CLICKED) EnableFolderPage(page);
      return 1;
  }
  return 0;
}

INT_PTR BookmarkProjectPageProc(void* object, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = static_cast<EXPLORERPANE_SV*>(object);
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(page, BP_SAVE_AT_ONCE, pane->saveAtOnce ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(page, BP_CONFIRM_DELETE, pane->confirmDelete ? BST_CHECKED : BST_UNCHECKED);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && !lParam) {
        pane->saveAtOnce = IsDlgButtonChecked(page, BP_SAVE_AT_ONCE) == BST_CHECKED;
        pane->confirmDelete = IsDlgButtonChecked(page, BP_CONFIRM_DELETE) == BST_CHECKED;
      }
      return 1;
  }
  return 0;
}

INT_PTR FrameProc(void* object, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return SettingsSheetFrameProc(&static_cast<EXPLORERPANE_SV*>(object)->links, frame, message, wParam, lParam);
}

INT_PTR CALLBACK FrameWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneDialogWrapper(FrameProc, w, m, wp, lp); }
INT_PTR CALLBACK GeneralWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneDialogWrapper(GeneralPageProc, w, m, wp, lp); }
INT_PTR CALLBACK FolderWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return PaneDialogWrapper(FolderFileListPageProc, w, m, wp, lp);
}
INT_PTR CALLBACK ProjectWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return PaneDialogWrapper(BookmarkProjectPageProc, w, m, wp, lp);
}

const PageTableEntry kPages[] = {
    {0, "General", SHEET_GENERAL, GeneralWrapper, EXPLORER_HELP_ID},
    {0, "Folder/File list", SHEET_FOLDER_FILE_LIST, FolderWrapper, EXPLORER_HELP_ID},
    {0, "Bookmark/Project", SHEET_BOOKMARK_PROJECT, ProjectWrapper, EXPLORER_HELP_ID},
};

}  // namespace

void ShowExplorerSettingsSheet(EXPLORERPANE_SV* pane) {
  PageSetDescriptor* set = MakePageSet(kPages, 3, pane, g_explorerPaneModule);
  if (!set) return;
  const int result = ShowPagedDialog(set, PANE_SHEET_FRAME, FrameWrapper, GetTopLevelWindow(pane->paneWindow), set, 1);
  if (result == IDOK) {
    ExplorerPaneCommand(pane, ECMD_REFRESH, 0);
    const int m = pane->mode;
    if (m == MODE_FOLDER || m == MODE_FILE_LIST || m == MODE_FOLDER_FILE_LIST) LayoutFolderModes(pane);
    SavePaneSettings(pane);
  }
  FreePageSet(set);
  SetPaneFocus(pane, GetViewWindow(pane));
}
