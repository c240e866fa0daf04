#include "app/Bookmarks.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "shell/AppShell.h"
#include "app/BookmarkIds.h"
#include "app/BookmarkTree.h"
#include "shell/DialogRunners.h"
#include "app/Document.h"
#include "shell/EditorInstance.h"
#include "window/WindowParts.h"
#include "shell/SharedMemLink.h"
#include "config/CommandNumbers.h"
#include "config/SettingsLists.h"
#include "config/SettingsStore.h"
#include "files/BookmarkFile.h"
#include "platform/CrossProcess.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/EditorProcesses.h"
#include "bars/PaneHostWindow.h"

namespace {

constexpr UINT kPaneHostRefresh = 1201;   // PANEHOST_REFRESH of WMX_PANE_HOSTCMD
constexpr WPARAM kPaneOpenPath = 101;     // PANEREQ_OPENPATH of WMX_PANE_REQUEST
constexpr LPARAM kBookmarkView = 4;
constexpr DWORD kBookmarkHelpTopic = 49437;
constexpr UINT kFileNameNotFound = 120;    // "File name not found."
constexpr LPARAM MODE_PROJECT_VIEW = 5;    // the explorer pane's project mode

// --- the list in the settings ------------------------------------------------------------

int ListCount(void* list) { return HistoryCount(*static_cast<HistoryRef*>(list)); }
const uint8_t* ListAt(void* list, int index) { return HistoryGetAt(*static_cast<HistoryRef*>(list), index); }
void ListLock(void* list) { ShareLock(*static_cast<HistoryRef*>(list)); }
void ListUnlock(void* list) { ShareUnlock(*static_cast<HistoryRef*>(list)); }

HWND OwnerOf(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  return top ? GetLastActivePopup(top) : nullptr;
}

// --- "Edit bookmark" --------------------------------------------------------------------

struct EditDialog {
  EditorInstance* instance;
  HWND tree;
  DLGLAYOUT layout;
};

void UpdateButtons(HWND dialog, HWND tree) {
  const bool items = SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0;
  if (items && !SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) {
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
  }
  for (int id : {IDC_BOOKMARK_PROPERTY, IDC_BOOKMARK_DELETE, IDC_BOOKMARK_UP, IDC_BOOKMARK_DOWN})
    EnableWindow(GetDlgItem(dialog, id), items);
}

void LayoutEditDialog(HWND dialog, EditDialog* d) {
  DLGLAYOUT* l = &d->layout;
  DlgLayoutGrow(l, dialog, d->tree);
  for (int id : {IDOK, IDCANCEL, IDC_BOOKMARK_HELP, IDC_BOOKMARK_PROPERTY, IDC_BOOKMARK_ADD, IDC_BOOKMARK_SEPARATOR,
                 IDC_BOOKMARK_DELETE, IDC_BOOKMARK_REMOVE_ALL, IDC_BOOKMARK_UP, IDC_BOOKMARK_DOWN, IDC_BOOKMARK_EXPORT,
                 IDC_BOOKMARK_IMPORT})
    DlgLayoutAnchorRight(l, dialog, GetDlgItem(dialog, id));
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

void ExportOrImport(HWND dialog, EditDialog* d, bool save) {
  EditorInstance* instance = d->instance;
  char path[BOOKMARK_PATH_BYTES] = "";
  instance->document.fileDialogOpen = 1;
  const int chosen = ChooseWindowFileDialog(instance, "*.twbook", path, save ? 1 : 0, "twbook",
                                            save ? "Save bookmark" : "Load bookmark", dialog);
  instance->document.fileDialogOpen = 0;
  if (!chosen || !path[0]) return;
  if (save) {
    SaveBookmarkTree(d->tree, nullptr, 0, path, 0);
    return;
  }
  if (SendMessageW(d->tree, TVM_GETCOUNT, 0, 0) > 0 &&
      AppMessageBox(instance, dialog, "Overwrite to already existing bookmarks?", nullptr, MB_YESNO | MB_ICONQUESTION) ==
          IDYES)
    ClearBookmarkTree(d->tree);
  LoadBookmarkTree(d->tree, nullptr, path);
}

INT_PTR CALLBACK EditBookmarkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EditDialog* d = reinterpret_cast<EditDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<EditDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      d->tree = GetDlgItem(dialog, IDC_BOOKMARK_TREE);
      if (TarnwickShareMem2ex* view = d->instance->shared.link.view) {
        HistoryRef list = ShareBookmarkList(view);
        LoadBookmarkTree(d->tree, &list, nullptr);
      }
      HKEY key = OpenSettingsKey("BookmarkDlg", 0);
      d->layout.width = static_cast<int32_t>(QuerySettingDword(key, "BookmarkDlgCX", 0));
      d->layout.height = static_cast<int32_t>(QuerySettingDword(key, "BookmarkDlgCY", 0));
      CloseSettingsKey(key);
      DlgLayoutInit(&d->layout, dialog, 1);
      UpdateButtons(dialog, d->tree);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      EditorInstance* instance = d->instance;
      switch (LOWORD(wParam)) {
        case IDOK: {
          if (!CheckBookmarkCapacity(instance, dialog, d->tree)) return TRUE;
          if (TarnwickShareMem2ex* view = instance->shared.link.view) {
            HistoryRef list = ShareBookmarkList(view);
            SaveBookmarkTree(d->tree, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0);
          }
          SaveBookmarkSettings(instance);
          ClearBookmarkTree(d->tree);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          ClearBookmarkTree(d->tree);
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_BOOKMARK_HELP:
          OpenProgramHelpTopic(dialog, kBookmarkHelpTopic);
          return TRUE;
        case IDC_BOOKMARK_UP:
        case IDC_BOOKMARK_DOWN:
          MoveBookmarkItem(d->tree, LOWORD(wParam) == IDC_BOOKMARK_UP);
          break;
        case IDC_BOOKMARK_PROPERTY:
          EditBookmarkItem(instance, dialog, d->tree);
          break;
        case IDC_BOOKMARK_DELETE:
          DeleteBookmarkItem(instance, dialog, d->tree);
          break;
        case IDC_BOOKMARK_ADD:
          AddBookmarkItemDialog(instance, dialog, d->tree, 0);
          break;
        case IDC_BOOKMARK_SEPARATOR:
          InsertBookmarkItem(instance, dialog, d->tree, BOOKMARK_SEPARATOR, nullptr, 0);
          break;
        case IDC_BOOKMARK_REMOVE_ALL:
          if (AppMessageBox(instance, dialog, "Are you ready to all clear?", nullptr,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            ClearBookmarkTree(d->tree);
          break;
        case IDC_BOOKMARK_EXPORT:
        case IDC_BOOKMARK_IMPORT:
          ExportOrImport(dialog, d, LOWORD(wParam) == IDC_BOOKMARK_EXPORT);
          break;
        default:
          return FALSE;
      }
      UpdateButtons(dialog, d->tree);
      return TRUE;
    }
    case WM_NOTIFY: {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(lParam);
      if (!d || n->idFrom != IDC_BOOKMARK_TREE) return FALSE;
      if (n->code == TVN_DELETEITEMW || n->code == TVN_DELETEITEMA) {
        OnBookmarkItemDeleted(n);
      } else if (n->code == TVN_KEYDOWN) {
        const WORD key = reinterpret_cast<const NMTVKEYDOWN*>(n)->wVKey;
        if (key == VK_RETURN) PostMessageW(dialog, WM_COMMAND, IDC_BOOKMARK_PROPERTY, 0);
        else if (key == VK_DELETE) PostMessageW(dialog, WM_COMMAND, IDC_BOOKMARK_DELETE, 0);
      } else if (n->code == NM_DBLCLK) {
        PostMessageW(dialog, WM_COMMAND, IDC_BOOKMARK_PROPERTY, 0);
      }
      return FALSE;
    }
    case WM_GETMINMAXINFO:
      if (d) DlgLayoutMinMaxInfo(&d->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_SIZE:
      if (d) {
        DlgLayoutOnSize(&d->layout, dialog);
        LayoutEditDialog(dialog, d);
      }
      return TRUE;
    case WM_MOVE:
      if (d) DlgLayoutOnMove(&d->layout, dialog);
      return TRUE;
    case WM_DESTROY:
      if (d) {
        HKEY key = OpenSettingsKey("BookmarkDlg", 1);
        WriteSettingDword(key, "BookmarkDlgCX", static_cast<DWORD>(d->layout.width));
        WriteSettingDword(key, "BookmarkDlgCY", static_cast<DWORD>(d->layout.height));
        CloseSettingsKey(key);
        ClearBookmarkTree(d->tree);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The n-th record of the shared list, or the n-th listed file of the folder list last
// shown in the menu: its path and kind. false when there is none.
bool TakeBookmarkTarget(EditorInstance* instance, int command, char* path, int* kind) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return false;
  HistoryRef list = ShareBookmarkList(view);
  const bool listed = command >= CMD_BOOKMARK_FOLDER_FIRST;
  const int n = listed ? instance->menus.openBookmarkFolder : command - CMD_BOOKMARK_FIRST;
  if (n < 0 || !ShareLock(list)) return false;
  BookmarkData data;
  uint8_t* record = HistoryGetAt(list, n);
  const bool found = record && ReadBookmarkRecord(record, HistoryRecordLength(record), &data);
  ShareUnlock(list);
  if (!found) return false;
  *kind = data.kind;
  CopyTextBounded(path, data.path, BOOKMARK_PATH_BYTES);
  if (!listed) return true;
  // The names the folder list's submenu shows, each with its terminator.
  const char* names = instance->menus.bookmarkFolderNames;
  const uint32_t bytes = instance->menus.bookmarkFolderNamesBytes;
  int index = command - CMD_BOOKMARK_FOLDER_FIRST;
  uint32_t at = 0;
  while (names && at < bytes && index > 0) {
    at += static_cast<uint32_t>(strnlen(names + at, bytes - at)) + 1;
    --index;
  }
  if (!names || at >= bytes) return false;
  char* slash = const_cast<char*>(StrRChrText(path, '\\'));
  if (!slash) return false;
  char file[BOOKMARK_PATH_BYTES];
  CopyTextBounded(file, names + at, sizeof file);
  snprintf(slash + 1, static_cast<size_t>(BOOKMARK_PATH_BYTES - (slash + 1 - path)), "%s", file);
  *kind = BOOKMARK_FILE;
  return true;
}

}  // namespace

void SaveBookmarkSettings(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return;
  HistoryRef list = ShareBookmarkList(view);
  SettingsHistoryOps ops = {};
  ops.list = &list;
  ops.count = ListCount;
  ops.at = ListAt;
  ops.lock = ListLock;
  ops.unlock = ListUnlock;
  SaveBookmarkValues(&ops, 1);
  // The explorer pane's bookmark view reads the list again.
  if (TarnwickSharedMem* helper = instance->shared.link.helper) {
    HWND resident = reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow));
    if (resident && IsWindow(resident))
      PostMessageW(resident, WMX_PANE_HOSTCMD, kPaneHostRefresh, kBookmarkView);
  }
}

int AddBookmarkCommand(EditorInstance* instance, const char* path, const char* name) {
  if (!AddFileBookmark(instance, OwnerOf(instance), name, path)) return 0;
  SaveBookmarkSettings(instance);
  return 1;
}

int EditBookmarksCommand(EditorInstance* instance, HWND owner) {
  EditDialog d = {};
  d.instance = instance;
  BeginMsgFilterHook();
  const INT_PTR result = AppDialogBoxOwnerParamW(instance, IDD_EDIT_BOOKMARK, owner ? owner : OwnerOf(instance),
                                                 EditBookmarkDialogProc, reinterpret_cast<LPARAM>(&d));
  EndMsgFilterHook();
  return result == 1;
}

int OpenPathRequest(EditorInstance* instance, const char* path) {
  instance->document.request = OpenRequest{};
  char name[BOOKMARK_PATH_BYTES];
  CopyTextBounded(name, path, sizeof name);
  if (!IsUrl(name)) {
    const DWORD attributes = GetFileAttributesText(name);
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (strpbrk(name, "*?") || folder) {
      // The open dialog, in the folder and with the pattern.
      size_t n = strlen(name);
      while (folder && n > 0 && name[n - 1] == '\\') name[--n] = 0;
      if (folder) snprintf(name + n, sizeof name - n, "\\*.*");
      char* slash = const_cast<char*>(StrRChrText(name, '\\'));
      if (slash) {
        *slash = 0;
        SetCurrentDirectoryText(name);
        lstrcpynA(instance->currentDirectory, name, sizeof instance->currentDirectory);
      }
      OpenWithFilter(&instance->fileDialog, slash ? slash + 1 : name);
      return 1;
    }
  }
  return OpenOneName(instance, name, 1, 0, 1, 0) ? 1 : 0;
}

int OpenBookmarkItem(EditorInstance* instance, int command, HWND target) {
  char path[BOOKMARK_PATH_BYTES] = "";
  int kind = -1;
  if (!TakeBookmarkTarget(instance, command, path, &kind) || kind != BOOKMARK_FILE || !path[0]) return 0;
  FileDialogContext* fd = &instance->fileDialog;
  fd->readOnly = fd->browseMode = fd->urlMode = fd->encode = 0;
  fd->partRequested = 0;
  fd->partOpen = 0;
  fd->partStart = fd->partLength = 0;
  size_t n = strlen(path);
  if (n > 3 && path[n - 1] == '\\') path[--n] = 0;
  // A file on a mapped drive whose connection was lost comes back once reconnected.
  if (!IsUrl(path) && !strpbrk(path, "*?") && GetFileAttributesText(path) == INVALID_FILE_ATTRIBUTES)
    RestoreNetworkDrive(instance->hwndFrame, path);
  instance->document.openFromList = 1;
  int result;
  if (target) {
    result = SendViaMapping(target, WMX_PANE_REQUEST, kPaneOpenPath, path, static_cast<uint32_t>(n + 1)) ? 1 : 0;
  } else {
    result = OpenPathRequest(instance, path);
  }
  instance->document.openFromList = 0;
  return result;
}

int OpenRecentProjectItem(EditorInstance* instance, int command) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return 0;
  HistoryRef list = ShareProjectHistory(view);
  uint16_t units[1100] = {};
  int got = 0;
  if (ShareLock(list)) {
    uint8_t* record = HistoryGetAt(list, command - CMD_PROJECT_HISTORY_FIRST);
    if (record) got = HistoryRecordText(record, units, 1100);
    ShareUnlock(list);
  }
  if (got <= 0) return 0;
  char path[BOOKMARK_PATH_BYTES];
  WideToInternalN(path, reinterpret_cast<const WCHAR*>(units), sizeof path);
  if (!FileExists(path)) {
    ShowMessageId(instance, kFileNameNotFound);
    return 0;
  }
  return ExplorerProjectDialog(instance, 0, path);
}

int ExplorerProjectDialog(EditorInstance* instance, int save, const char* path) {
  if (!ShowExplorerPaneForRequest(instance)) return 0;
  HWND resident = GetLiveResidentWindow(instance);
  if (!resident) return 0;
  const WPARAM slot = static_cast<WPARAM>(instance->paneHosts[PANE_EXPLORER].slot) << 16;
  SendMessageW(resident, WMX_PANE_HOSTCMD, slot | PANEHOST_SETMODE, MODE_PROJECT_VIEW);
  instance->document.fileDialogOpen = 1;
  char kept[1040] = "";
  if (!GetCurrentDirectoryText(sizeof kept, kept)) kept[0] = 0;
  // The dialog starts in the folder of the project the pane shows.
  char project[1040] = "";
  HandlePaneRequest(instance, PANEREQ_EXP_GETPROJECT, reinterpret_cast<LPARAM>(project));
  if (char* slash = LastPathSeparator(project)) {
    if (slash - project >= 2) {
      *slash = 0;
      SetCurrentDirectoryText(project);
    }
  }
  char chosen[1040] = "";
  int ok = 1;
  if (!save && path) CopyTextBounded(chosen, path, sizeof chosen);
  else ok = ChooseWindowFileDialog(instance, "*.twbook", chosen, save, "twbook", save ? "Save as project" : "Open project",
                                   OwnerOf(instance));
  if (kept[0]) SetCurrentDirectoryText(kept);
  instance->document.fileDialogOpen = 0;
  if (!ok || !chosen[0]) return 0;
  if (!IsWindow(resident)) return 0;
  const WPARAM command = save ? PANEHOST_SAVEPROJECT : path ? PANEHOST_LOADPROJECTWAIT : PANEHOST_LOADPROJECT;
  return SendViaMapping(resident, WMX_PANE_HOSTCMD, slot | command, chosen, static_cast<uint32_t>(strlen(chosen) + 1)) > 0 ? 1 : 0;
}

int RunBookmarkCommand(EditorInstance* instance, uint16_t command) {
  int result;
  if (command == CMD_ADD_BOOKMARK) {
    result = AddBookmarkCommand(instance, nullptr, nullptr);
  } else if (command == CMD_EDIT_BOOKMARK) {
    result = EditBookmarksCommand(instance, nullptr);
  } else if ((command >= CMD_BOOKMARK_FIRST && command <= CMD_BOOKMARK_LAST) ||
             (command >= CMD_BOOKMARK_FOLDER_FIRST && command <= CMD_BOOKMARK_FOLDER_LAST)) {
    result = OpenBookmarkItem(instance, command, nullptr);
  } else if (command >= CMD_PROJECT_HISTORY_FIRST && command <= CMD_PROJECT_HISTORY_LAST) {
    result = OpenRecentProjectItem(instance, command);
  } else if (command == CMD_OPEN_PROJECT || command == CMD_SAVE_AS_PROJECT) {
    result = ExplorerProjectDialog(instance, command == CMD_SAVE_AS_PROJECT, nullptr);
  } else {
    return 0;
  }
  if (!result) instance->macroRun.lastResult = 0;
  return 1;
}
