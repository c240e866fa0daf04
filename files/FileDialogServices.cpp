// Services the file dialogs share and other places call: the folder browser, the search
// folders, the folder shortcuts of the dialogs' system menus, the name history, network
// addresses, an open dialog with a given filter, and the switch to the file-manager
// add-in's dialogs.
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "platform/CommandSend.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "files/HistoryCombo.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {



int IsDriveRoot(const char* name) {
  return ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':' && name[2] == '\\' && !name[3];
}

const char kDummyName[] = "{68D01A0B-97E2-4ee2-85F8-A05EFAAA9984}.dummy";

// --- the shell's folder browser ---------------------------------------------------------------

WNDPROC g_browserOldProc, g_treeParentOldProc;
HWND g_browserWindow;

HWND FindTree(HWND window, int* budget) {
  for (HWND child = GetWindow(window, GW_CHILD); child && *budget > 0; child = GetWindow(child, GW_HWNDNEXT)) {
    --*budget;
    WCHAR cls[32];
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"SysTreeView32") == 0) return child;
    if (HWND found = FindTree(child, budget)) return found;
  }
  return nullptr;
}

LRESULT CALLBACK TreeParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == NM_DBLCLK) {
      TVHITTESTINFO hit = {};
      GetCursorPos(&hit.pt);
      ScreenToClient(header->hwndFrom, &hit.pt);
      HTREEITEM item = TreeView_HitTest(header->hwndFrom, &hit);
      if (item && item == TreeView_GetSelection(header->hwndFrom) && (hit.flags & TVHT_ONITEMLABEL)) {
        HWND top = GetAncestor(window, GA_ROOT);
        HWND ok = GetDlgItem(top, IDOK);
        if (ok && IsWindowEnabled(ok)) PostMessageW(top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
      }
    }
  }
  return CallWindowProcW(g_treeParentOldProc, window, message, wParam, lParam);
}

LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FileDialogPrivateMessage()) {
    int budget = 99;
    if (HWND tree = FindTree(window, &budget)) {
      SetFocus(tree);
      if (HTREEITEM item = TreeView_GetSelection(tree)) TreeView_EnsureVisible(tree, item);
      HWND parent = GetParent(tree);
      if (!g_treeParentOldProc)
        g_treeParentOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeParentProc)));
    }
    return 0;
  }
  if (message == WM_NCDESTROY) {
    WNDPROC old = g_browserOldProc;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    g_browserOldProc = nullptr;
    g_treeParentOldProc = nullptr;
    g_browserWindow = nullptr;
    return CallWindowProcW(old, window, message, wParam, lParam);
  }
  return CallWindowProcW(g_browserOldProc, window, message, wParam, lParam);
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED) {
    g_browserWindow = window;
    g_treeParentOldProc = nullptr;
    g_browserOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserProc)));
    PostMessageW(window, FileDialogPrivateMessage(), 0, 0);
    WCHAR cwd[MAX_PATH];
    IShellFolder* desktop = nullptr;
    if (GetCurrentDirectoryW(MAX_PATH, cwd) && SUCCEEDED(SHGetDesktopFolder(&desktop))) {
      PIDLIST_RELATIVE list = nullptr;
      if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, cwd, nullptr, &list, nullptr)) && list) {
        SendMessageW(window, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(list));
        CoTaskMemFree(list);
      }
      desktop->Release();
    }
  }
  return 0;
}

typedef PIDLIST_ABSOLUTE(WINAPI* BrowseFn)(LPBROWSEINFOW);
typedef BOOL(WINAPI* PathFn)(PCIDLIST_ABSOLUTE, LPWSTR);

int ShellBrowse(HWND owner, char* out) {
  HMODULE shell = GetModuleHandleW(L"shell32.dll");
  if (!shell) shell = LoadLibraryW(L"shell32.dll");
  BrowseFn browse = shell ? reinterpret_cast<BrowseFn>(GetProcAddress(shell, "SHBrowseForFolderW")) : nullptr;
  PathFn path = shell ? reinterpret_cast<PathFn>(GetProcAddress(shell, "SHGetPathFromIDListW")) : nullptr;
  if (!browse || !path) return 0;
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.lpszTitle = L"Please choose folder\n\n&Folder:";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  PIDLIST_ABSOLUTE chosen = browse(&info);
  if (!chosen) return 0;
  WCHAR wide[MAX_PATH] = L"";
  if (path(chosen, wide)) WideToInternalN(out, wide, FD_PATH_BYTES);
  CoTaskMemFree(chosen);
  return out[0] != 0;
}

}  // namespace

// --- the old-style folder browser's hook --------------------------------------------------------

namespace {
struct BrowseLayout {
  DLGLAYOUT layout;
};
}  // namespace

UINT_PTR CALLBACK BrowseFolderHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BrowseLayout* state = static_cast<BrowseLayout*>(GetPropA(dialog, "TwBrowseLayout"));
  switch (message) {
    case WM_INITDIALOG: {
      state = static_cast<BrowseLayout*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(BrowseLayout)));
      if (state) {
        if (HKEY key = OpenSettingsKey("BrowseDir31", 0)) {
          state->layout.width = (int32_t)ReadSettingDword(key, "cx", 0);
          state->layout.height = (int32_t)ReadSettingDword(key, "cy", 0);
          CloseSettingsKey(key);
        }
        SetPropA(dialog, "TwBrowseLayout", state);
        DlgLayoutInit(&state->layout, dialog, 1);
      }
      SetDlgItemTextA(dialog, IDC_SYS_NAME_EDIT, kDummyName);
      SubclassComboDown(GetDlgItem(dialog, IDC_SYS_DRIVES));
      return TRUE;
    }
    case WM_SIZE:
      if (state) {
        DlgLayoutOnSize(&state->layout, dialog);
        DlgLayoutGrowWidth(&state->layout, dialog, GetDlgItem(dialog, IDC_SYS_FOLDER_PATH));
        DlgLayoutGrow(&state->layout, dialog, GetDlgItem(dialog, IDC_SYS_FOLDER_LIST));
        DlgLayoutAnchorRight(&state->layout, dialog, GetDlgItem(dialog, IDOK));
        DlgLayoutAnchorRight(&state->layout, dialog, GetDlgItem(dialog, IDCANCEL));
        DlgLayoutAnchorRight(&state->layout, dialog, GetDlgItem(dialog, IDC_SYS_NETWORK));
        DlgLayoutAnchorBottomGrowWidth(&state->layout, dialog, GetDlgItem(dialog, IDC_SYS_DRIVES));
        DlgLayoutAnchorBottom(&state->layout, dialog, GetDlgItem(dialog, IDC_SYS_DRIVE_LABEL));
        if (state->layout.sizeGrip) DlgLayoutAnchorBottomRight(&state->layout, dialog, state->layout.sizeGrip);
        DlgLayoutSaveClient(&state->layout, dialog);
      }
      return FALSE;
    case WM_MOVE:
      if (state) DlgLayoutOnMove(&state->layout, dialog);
      return FALSE;
    case WM_GETMINMAXINFO:
      if (state) DlgLayoutMinMaxInfo(&state->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return FALSE;
    case WM_DESTROY:
      if (state) {
        if (HKEY key = OpenSettingsKey("BrowseDir31", 1)) {
          WriteSettingDword(key, "cx", (DWORD)state->layout.width);
          WriteSettingDword(key, "cy", (DWORD)state->layout.height);
          CloseSettingsKey(key);
        }
        RemovePropA(dialog, "TwBrowseLayout");
        TW_FREE(state);
      }
      return FALSE;
  }
  return FALSE;
}

int BrowseForFolder(FileDialogContext* fd, HWND owner, char* out) {
  out[0] = 0;
  const SettingsRecord* s = FileDialogSettings(fd);
  int generation = s ? s->fields.env.GrepDlgKind : 2;
  if (generation == 3 && !FileDialogVistaOrLater(fd)) generation = 2;
  if (generation == 3) {
    char name[FD_PATH_BYTES] = "dummy", cwd[FD_PATH_BYTES] = "";
    GetCurrentDirectoryText(sizeof cwd, cwd);
    OPENFILENAMEA record = {};
    record.lStructSize = 152;
    record.hwndOwner = owner;
    record.lpstrFilter = "*.*\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = name;
    record.nMaxFile = FD_PATH_BYTES;
    record.lpstrInitialDir = cwd;
    record.lpstrTitle = "Browse folder";
    if (VistaOpenDialog(fd, &record, 1, 1)) CopyTextBounded(out, name, FD_PATH_BYTES);
  } else if (generation == 1) {
    char name[FD_PATH_BYTES] = "", title[200];
    FileDialogString(IDS_BROWSE, title, sizeof title);
    OPENFILENAMEA record = {};
    record.lStructSize = 152;
    record.hwndOwner = owner;
    record.hInstance = ProgramModule;
    record.lpstrFilter = "*.*\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = name;
    record.nMaxFile = 260;
    record.lpstrTitle = title;
    record.lpstrInitialDir = fd->host && fd->host->currentDirectory ? fd->host->currentDirectory : nullptr;
    record.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    record.lpfnHook = BrowseFolderHook;
    record.lpTemplateName = MAKEINTRESOURCEA(IDD_BROWSE_FOLDER_OLD);
    record.lCustData = reinterpret_cast<LPARAM>(fd);
    if (GetSaveFileNameText(&record)) {
      if (record.nFileOffset > 0 && record.nFileOffset < strlen(name)) name[record.nFileOffset] = 0;
      if (HasTrailingBackslash(name) && !IsDriveRoot(name)) RemoveTrailingBackslash(name);
      CopyTextBounded(out, name, FD_PATH_BYTES);
    }
  } else {
    ShellBrowse(owner, out);
  }
  return out[0] != 0;
}

// --- search folders --------------------------------------------------------------------------

int FindInSearchPath(FileDialogContext* fd, HWND dialog) {
  int nameBox = fd->generation <= 1 ? IDC_OWN_NAME
                : GetDlgItem(dialog, IDC_SYS_NAME_COMBO) ? IDC_SYS_NAME_COMBO : IDC_SYS_NAME_EDIT;
  char typed[FD_PATH_BYTES] = "";
  if (dialog) ReadNameBox(dialog, nameBox, typed, sizeof typed);
  if (LastPathSeparator(typed)) return 7;
  // The name: after leading option words ("/x..." and the blanks behind), after the last backslash.
  const char* p = fd->path;
  while (*p == '/') {
    while (*p && *p != ' ' && *p != '\t') p++;
    while (*p == ' ' || *p == '\t') p++;
  }
  if (const char* last = LastPathSeparator(p)) p = last + 1;
  char name[FD_PATH_BYTES];
  CopyTextBounded(name, p, sizeof name);
  if (!name[0]) return 7;
  const SettingsRecord* s = FileDialogSettings(fd);
  char folders[SEARCH_PATH_SLOTS + 1][260];
  int count = 0;
  if (s)
    for (int i = 0; i < SEARCH_PATH_SLOTS && s->searchPaths[i]; i++) CopyTextBounded(folders[count++], s->searchPaths[i], 260);
  size_t nl = strlen(name);
  if (nl > 4 && CompareNoCase(name + nl - 4, ".mac") == 0 && fd->host && fd->host->macroFolder &&
      fd->host->macroFolder(fd->host, folders[count]))
    count++;
  char caption[200];
  FileDialogString(IDS_PROGRAM_TITLE, caption, sizeof caption);
  for (int i = 0; i < count; i++) {
    char full[FD_PATH_BYTES];
    if (!folders[i][0]) continue;
    if (!CombinePath(full, 260, folders[i], name) || strlen(full) > 259) continue;
    if (!FileDialogFileExists(full)) continue;
    bool take = s && s->fields.env.TacidOpen && fd->mode != FDMODE_INSERT;
    if (!take) {
      char question[FD_PATH_BYTES + 200], tail[200];
      FileDialogString(IDS_FOUND_OPEN_ASK, tail, sizeof tail);
      snprintf(question, sizeof question, "%s%s", full, tail);
      int answer = FileDialogMessage(fd, dialog, question, caption[0] ? caption : nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return 2;
      take = answer == IDYES;
    }
    if (take) {
      CopyTextBounded(fd->path, full, FD_PATH_BYTES);
      if (fd->activeDialog && fd->activeDialog->lpstrFile && fd->activeDialog->nMaxFile > 1)
        InternalToWideN(fd->activeDialog->lpstrFile, full, (int)fd->activeDialog->nMaxFile);
      return 6;
    }
  }
  return 7;
}

// --- folder shortcuts ---------------------------------------------------------------------------

void AddFolderShortcuts(FileDialogContext* fd, HWND dialog, int ownerDrawn, int revert, int itemBits) {
  (void)ownerDrawn;  // the history items are drawn as plain items; the window's item painter is not here
  if (revert) GetSystemMenu(dialog, TRUE);
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  if (revert) {
    DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  if (fd->mode == FDMODE_OPEN && (itemBits & 1)) {
    AppendMenuText(menu, MF_STRING | (fd->partOfFile ? MF_CHECKED : 0), IDM_FD_PART_OF_FILE, "\"Open &part of file\" mode");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if ((itemBits & 2) && fd->host && FileDialog_folderHistory(fd->host)) {
    int added = 0;
    for (int i = 0; i < 9; i++) {
      const char* entry = FileDialog_folderHistory(fd->host) + 260 * i;
      if (!entry[0] || strnlen(entry, 260) >= 255) continue;
      char item[300];
      snprintf(item, sizeof item, "&%d %.255s", added + 1, entry);
      AppendMenuText(menu, MF_STRING, IDM_FD_FOLDER_HISTORY + i, item);
      added++;
    }
    if (added) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (itemBits & 4) {
    AppendMenuText(menu, MF_STRING, IDM_FD_MACRO_FOLDER, "M&acro file folder");
    if (fd->offerSettingFolder) AppendMenuText(menu, MF_STRING, IDM_FD_SETTINGS_FOLDER, "S&etting file folder");
  }
}

void AddShellFolderShortcuts(FileDialogContext* fd, HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuText(menu, MF_STRING, IDM_FD_MY_DOCUMENTS, "My documents");
  AppendMenuText(menu, MF_STRING, IDM_FD_DESKTOP, "Desktop");
  const SettingsRecord* s = FileDialogSettings(fd);
  if (s && s->fields.env.MemoryWord[2]) AppendMenuText(menu, MF_STRING, IDM_FD_CURRENT_DIRECTORY, "Current-directory");
}

namespace {

int ShellFolder(int csidl, char* out) {
  WCHAR path[MAX_PATH] = L"";
  out[0] = 0;
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)) || !path[0]) return 0;
  WideToInternalN(out, path, FD_PATH_BYTES);
  return out[0] != 0;
}

}  // namespace

int FolderShortcutPath(FileDialogContext* fd, int command, char* folder) {
  folder[0] = 0;
  FileDialogHost* host = fd->host;
  if (command >= IDM_FD_FOLDER_HISTORY && command <= IDM_FD_FOLDER_HISTORY_LAST) {
    int i = command - IDM_FD_FOLDER_HISTORY;
    if (i < 9 && host && FileDialog_folderHistory(host)) CopyTextBounded(folder, FileDialog_folderHistory(host) + 260 * i, 260);
  } else if (command == IDM_FD_MACRO_FOLDER) {
    if (host && host->macroFolder) host->macroFolder(host, folder);
  } else if (command == IDM_FD_SETTINGS_FOLDER) {
    if (host && host->settingsFolder) host->settingsFolder(host, folder);
  } else if (command == IDM_FD_MY_DOCUMENTS) {
    if (!ShellFolder(CSIDL_PERSONAL, folder)) return 0;
  } else if (command == IDM_FD_DESKTOP) {
    if (!ShellFolder(CSIDL_DESKTOPDIRECTORY, folder)) return 0;
  } else if (command == IDM_FD_CURRENT_DIRECTORY) {
    if (host && host->alternativeFolder && host->alternativeFolder[0]) CopyTextBounded(folder, host->alternativeFolder, FD_PATH_BYTES);
    else if (host && host->currentDirectory) CopyTextBounded(folder, host->currentDirectory, FD_PATH_BYTES);
  } else {
    return 0;
  }
  return 1;
}

int OnFolderShortcut(FileDialogContext* fd, HWND dialog, int command, int nameBoxId, int textBoxId) {
  if (command == IDM_FD_PART_OF_FILE) {
    fd->partOfFile = !fd->partOfFile;
    SetMenuItemChecked(GetSystemMenu(dialog, FALSE), IDM_FD_PART_OF_FILE, fd->partOfFile != 0);
    return 0;
  }
  char folder[FD_PATH_BYTES];
  if (!FolderShortcutPath(fd, command, folder)) return 0;
  HWND nameBox = GetDlgItem(dialog, nameBoxId);
  if (nameBox) SetFocus(nameBox);
  char remembered[FD_PATH_BYTES] = "";
  ReadNameBox(dialog, textBoxId, remembered, sizeof remembered);
  WriteNameBox(dialog, nameBoxId, folder);
  if (nameBoxId != 1287) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    if (IsWindow(dialog)) WriteNameBox(dialog, textBoxId, remembered);
  }
  return 1;
}

// --- the name history -------------------------------------------------------------------------

void FillNameComboFromHistory(FileDialogContext* fd, HWND combo, int extended) {
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  if (!extended) SetComboMinVisible(combo, 1);
  HistoryAccess* h = fd->host ? fd->host->histories : nullptr;
  char cwd[FD_PATH_BYTES] = "";
  GetCurrentDirectoryText(sizeof cwd - 1, cwd);
  AddTrailingBackslash(cwd);
  if (cwd[0] >= 'A' && cwd[0] <= 'Z') cwd[0] = (char)(cwd[0] | 0x20);
  size_t cl = strlen(cwd);
  if (h && h->lock(h, HISTORY_LIST_FILE)) {
    int n = h->count(h, HISTORY_LIST_FILE);
    for (int i = 0; i < n && i < 20; i++) {
      WCHAR wide[1040];
      if (h->text(h, HISTORY_LIST_FILE, i, wide, 1040) <= 0) continue;
      char text[FD_PATH_BYTES * 2];
      WideToInternalN(text, wide, sizeof text);
      const char* shown = text;
      if (cl && _strnicmp(text, cwd, cl) == 0) shown = text + cl;
      else if (text[0] && text[1] == ':' && ((text[0] | 0x20) == (cwd[0] | 0x20))) shown = text + 2;
      char item[FD_PATH_BYTES * 2];
      CopyTextBounded(item, shown, sizeof item);
      FileDialogNormalizeDrive(fd, item);
      if (extended) {
        COMBOBOXEXITEMW entry = {};
        WIDETEXT w;
        entry.mask = CBEIF_TEXT;
        entry.iItem = i;
        entry.pszText = WideTextOf(&w, item);
        SendMessageW(combo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
      } else {
        ComboBoxAddText(combo, item);
      }
    }
    h->unlock(h, HISTORY_LIST_FILE);
  }
  if (!extended) SetComboMinVisible(combo, 30);
}

const char* MakeRelativeToCurrentDir(const char* path) {
  char cwd[FD_PATH_BYTES] = "";
  GetCurrentDirectoryText(sizeof cwd, cwd);
  size_t n = strlen(cwd);
  if (n && cwd[n - 1] == '\\') n--;  // a drive root
  if (n && _strnicmp(path, cwd, n) == 0 && path[n] == '\\') return path + n + 1;
  return path;
}

// --- network addresses and pane requests -----------------------------------------------------------

int OpenNetworkAddress(FileDialogContext* fd, HWND hookDialog, int ftp, int fromDialog) {
  // The network add-in is the window's; without a client nothing can be fetched.
  FileDialogHost* host = fd->host;
  if (!host || !host->netExAvailable || !host->netExAvailable(host) || !host->netExAddressDialog) return 0;
  FileDialogDocument document = {};
  document.name = "";
  if (host->document) host->document(host, &document);
  const char* name = document.name ? document.name : "";
  const bool sameKind = ftp ? _strnicmp(name, "ftp:", 4) == 0
                            : _strnicmp(name, "http:", 5) == 0 || _strnicmp(name, "https:", 6) == 0;
  char address[260] = "";
  int openType = 0;
  HWND owner = hookDialog ? hookDialog : (FileDialog_topWindow(host) ? FileDialog_topWindow(host) : FileDialog_frame(host));
  if (!host->netExAddressDialog(host, owner, sameKind ? name : (ftp ? "ftp:" : "http:"), ftp, address, &openType) ||
      !address[0])
    return 0;
  if (fromDialog && fd->mode == FDMODE_CLOSEOPEN && host->releaseDocument) host->releaseDocument(host);
  fd->readOnly = fd->browseMode = fd->encode = fd->partRequested = 0;
  fd->urlMode = 1;
  if (ftp) {
    if (openType & 1) fd->readOnly = 1;
    if (openType & 2) fd->encode = 26;   // the content as binary
  } else {
    // The dialog's own box says whether the page is browsed, and is kept for next time.
    int browse;
    HWND box = hookDialog ? GetDlgItem(hookDialog, IDC_WEB_BROWSE) : nullptr;
    if (box && IsWindowVisible(box)) {
      browse = IsDlgButtonChecked(hookDialog, IDC_WEB_BROWSE) == BST_CHECKED;
      WriteTwnetexBrowseMode(browse);
    } else {
      browse = ReadTwnetexBrowseMode();
    }
    if (browse) fd->urlMode = 2;
  }
  CopyTextBounded(fd->path, address, sizeof fd->path);
  if (host->openFile) host->openFile(host, fd->path, 0);
  fd->urlMode = 0;
  return 1;
}

void OpenWithFilter(FileDialogContext* fd, const char* filterPatterns) {
  FileDialogHost* host = fd->host;
  if (!host) return;
  if (FileDialog_filterPatterns(host)) CopyTextBounded(FileDialog_filterPatterns(host), filterPatterns, 260);
  SettingsRecord* live = host->settings ? &host->settings->live : nullptr;
  uint32_t savedCharcode = live ? live->fields.config.FiletypeCharcode : 0;
  if (live) live->fields.config.FiletypeCharcode = (savedCharcode & ~0xFFu) | fd->encode;
  fd->readOnly = fd->browseMode = fd->urlMode = fd->encode = fd->partRequested = 0;
  fd->noExtInFilter = 1;
  if (FileDialog_frame(host)) RunCommandIn(FileDialog_frame(host), CMD_OPEN, COMMAND_NOW);
  fd->noExtInFilter = 0;
  if (live) live->fields.config.FiletypeCharcode = savedCharcode;
  if (FileDialog_filterPatterns(host) && host->settings) ReadOpenFilterSpec(host->settings, FileDialog_filterPatterns(host));
}

int ReadTwnetexBrowseMode() {
  HKEY key = OpenSettingsKey("Env", 0);
  if (!key) return 0;
  int value = (int)(ReadSettingDword(key, "TwnetexBrowseMode", 0) & 0xFF);
  CloseSettingsKey(key);
  return value;
}

void WriteTwnetexBrowseMode(int value) {
  if (HKEY key = OpenSettingsKey("Env", 1)) {
    WriteSettingDword(key, "TwnetexBrowseMode", (DWORD)value);
    CloseSettingsKey(key);
  }
}

// --- the file-manager add-in's dialogs ------------------------------------------------------------

namespace {
using CapabilityFn = uint32_t(WINAPI*)(uint32_t);
FileNameDialogFn g_addinOpen, g_addinSave;   // bound once for the life of the process
CapabilityFn g_addinCapability;
constexpr uint32_t kCapabilityDialogFont = 1;   // the add-in object can set its dialog font

// The add-in's dialogs in the user's dialog font when it can take one (else its own at 9
// points). True when the font is to be reset after the dialog.
bool SetAddinDialogFont(FileDialogHost* host) {
  if (!host || !host->setAddinDialogFont || !g_addinCapability) return false;
  if (!(g_addinCapability(0) & kCapabilityDialogFont)) return false;
  int meiryo = 0;
  const int size = ReadDlgFontSetting(&meiryo);
  if (size > 0 && host->setAddinDialogFont(host, 1, meiryo ? L"Meiryo UI" : L"MS UI Gothic", size)) return true;
  host->setAddinDialogFont(host, 1, L"MS UI Gothic", 9);
  return false;
}
}  // namespace

BOOL RunCommonFileDialog(FileDialogContext* fd, OPENFILENAMEA* record, int save, int useAddin, uint32_t* addinRunning) {
  *addinRunning = 0;
  if (useAddin && !(g_addinOpen && g_addinSave) && fd->host && fd->host->loadAddinLibrary) {
    if (HMODULE library = fd->host->loadAddinLibrary(fd->host)) {
      g_addinOpen = reinterpret_cast<FileNameDialogFn>(GetProcAddress(library, "GetOpenFileNameClassicW"));
      g_addinSave = reinterpret_cast<FileNameDialogFn>(GetProcAddress(library, "GetSaveFileNameClassicW"));
      g_addinCapability = reinterpret_cast<CapabilityFn>(GetProcAddress(library, "MossgateGetCapability"));
    }
  }
  FileNameDialogFn run = save ? g_addinSave : g_addinOpen;
  if (useAddin && run) {
    const bool fontSet = SetAddinDialogFont(fd->host);
    *addinRunning = 1;
    BOOL result = RunFileNameDialogWith(record, run);
    *addinRunning = 0;
    if (fontSet) fd->host->setAddinDialogFont(fd->host, 0, nullptr, 0);
    return result;
  }
  return save ? GetSaveFileNameText(record) : GetOpenFileNameText(record);
}
