#include "dialogs/HistoryOps.h"

#include <string.h>

#include "dialogs/SettingsContext.h"
#include "lists/Marks.h"
#include "macro/ExecProgramDialog.h"
#include "platform/CheckedAlloc.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "search/SearchMarks.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/RecentFiles.h"
#include "shell/SharedMemLink.h"
#include "text/TextStore.h"
#include "window/HistoryMenus.h"
#include "window/WindowParts.h"

namespace {

SharedMemLink* Link(SettingsContext* context) { return &context->instance->shared.link; }

// The swap folder as internal text (the system's temporary folder, or the program's).
// out: at least kFolderBytes.
constexpr int kFolderBytes = MAX_PATH * 4 + 4;
void SwapFolder(SettingsContext* context, char* out) {
  WCHAR folder[MAX_PATH] = L"";
  SwapFileFolder(static_cast<uint32_t>(LiveSettings(context)->fields.env.SpecialFlags), folder);
  WideToInternalZ(out, folder);
}

int CountOf(HistoryRef list) {
  if (!ShareLock(list)) return 0;
  const int n = HistoryCount(list);
  ShareUnlock(list);
  return n;
}

// One of the first records has text.
bool AnyText(HistoryRef list, int records) {
  if (!ShareLock(list)) return false;
  bool found = false;
  for (int i = 0; i < records && !found; ++i) {
    uint8_t* rec = HistoryGetAt(list, i);
    if (!rec) break;
    uint16_t first[2];
    found = HistoryRecordText(rec, first, 2) > 0;
  }
  ShareUnlock(list);
  return found;
}

bool FolderNamed(SharedMemLink* link, int n) { return link->helper && link->helper->folders[n].text[0]; }

void HistoryChanged(SettingsContext* context) {
  RebuildHistoryMenus(context->instance, 0, 0);
  BroadcastToEditors(context->instance, WMX_HISTORY_CHANGED, 0);
}

// Whether a record of the file history or a folder name is pinned.
bool AnyPinned(SharedMemLink* link) {
  HistoryRef list = ShareFileHistory(link->view);
  bool pinned = false;
  if (ShareLock(list)) {
    for (int i = 0; !pinned; ++i) {
      uint8_t* rec = HistoryGetAt(list, i);
      if (!rec) break;
      pinned = (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED) != 0;
    }
    ShareUnlock(list);
  }
  for (int n = 0; n < FOLDER_HISTORY_ENTRIES && !pinned; ++n) pinned = GetFolderHistoryPinned(link, n) != 0;
  return pinned;
}

void FoundHighlightChanged(SettingsContext* context) {
  if (SEARCH_STATE* search = WindowSearch(context->instance)) UpdateFoundHighlight(search, 1);
  BroadcastToEditors(context->instance, WMX_FOUNDHILIGHT_CHANGED, 0);
}

}  // namespace

bool HasFileHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  if (!link->view) return false;
  if (CountOf(ShareFileHistory(link->view)) > 0) return true;
  for (int n = 0; n < FOLDER_HISTORY_ENTRIES; ++n)
    if (FolderNamed(link, n)) return true;
  return false;
}

int DeleteFileHistory(SettingsContext* context, HWND owner, int mode) {
  SharedMemLink* link = Link(context);
  if (!link->view || !link->helper) return 0;
  if (mode == HISTORY_ASK) {
    mode = HISTORY_ALL;
    if (AnyPinned(link)) {
      const int answer = AppMessageBox(context->instance, owner, "Delete with item of \"resident on histroy\"?", nullptr,
                                       MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return 0;
      if (answer == IDNO) mode = HISTORY_KEEP_PINNED;
    }
  }
  if (mode == HISTORY_ALL) {
    char folder[kFolderBytes];
    SwapFolder(context, folder);
    ClearFileHistory(link, folder);
  } else {
    HistoryRef list = ShareFileHistory(link->view);
    for (int i = CountOf(list) - 1; i >= 0; --i) {
      bool pinned = true;
      if (ShareLock(list)) {
        uint8_t* rec = HistoryGetAt(list, i);
        pinned = rec && (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
        ShareUnlock(list);
      }
      if (!pinned) DeleteFileHistoryEntry(link, i);
    }
    for (int n = FOLDER_HISTORY_ENTRIES - 1; n >= 0; --n)
      if (FolderNamed(link, n) && !GetFolderHistoryPinned(link, n)) RemoveFolderHistoryAt(link, n);
  }
  HistoryChanged(context);
  return 1;
}

bool HasSearchHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  return link->view && AnyText(ShareSearchHistory(link->view), 40);
}

int DeleteSearchHistory(SettingsContext* context, HWND owner, int mode) {
  if (!ClearSearchHistory(Link(context), mode, owner)) return 0;
  FoundHighlightChanged(context);
  return 1;
}

bool HasReplaceHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  return link->view && AnyText(ShareReplaceHistory(link->view), 20);
}

int DeleteReplaceHistory(SettingsContext* context, HWND owner, int mode) {
  return ClearReplaceHistory(Link(context), mode, owner);
}

bool HasGrepFileHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  return link->view && AnyText(ShareGrepFileHistory(link->view), 1);
}

int DeleteGrepFileHistory(SettingsContext* context, HWND owner, int mode) {
  return ClearGrepFileHistory(Link(context), mode, owner);
}

bool HasExecProgramHistory(SettingsContext* context) {
  auto* history = static_cast<EXEC_PROGRAM_OPTIONS*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(EXEC_PROGRAM_OPTIONS) * kExecHistoryEntries));
  if (!history) return false;
  const int n = LoadExecProgramHistory(WindowRunState(context->instance), nullptr, history);
  TW_FREE(history);
  return n > 0;
}

void DeleteExecProgramHistory(SettingsContext* context) { ClearExecProgramHistory(WindowRunState(context->instance)); }

bool HasClipboardHistory(SettingsContext* context) {
  if (!LiveSettings(context)->fields.env.Resident) return false;
  HWND resident = GetLiveResidentWindow(context->instance);
  DWORD_PTR answer = 0;
  return resident && SendMessageTimeoutW(resident, WMX_CLIPHIST_QUERY, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) && answer;
}

void ClearClipboardHistory(SettingsContext* context, HWND owner, int quiet) {
  EditorInstance* instance = context->instance;
  if (!LiveSettings(context)->fields.env.Resident) {
    if (!quiet) AppMessageBox(instance, owner, "Can not erase.", nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  if (HWND resident = GetLiveResidentWindow(instance)) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(resident, WMX_CLIPHIST_FREEALL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer);
  } else if (instance->fResident && instance->program && instance->program->residentWindowProc) {
    instance->program->residentWindowProc(instance, instance->hwndFrame, WMX_CLIPHIST_FREEALL, 0, 0);
  }
}

bool HasDesktopHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  return link->view && CountOf(ShareDesktopHistory(link->view)) > 0;
}

void ClearDesktopHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  if (!link->view) return;
  ClearHistoryList(ShareDesktopHistory(link->view), HISTORY_ALL, nullptr);
  HistoryChanged(context);
}

bool HasProjectHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  return link->view && CountOf(ShareProjectHistory(link->view)) > 0;
}

void ClearProjectHistory(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  if (!link->view) return;
  ClearHistoryList(ShareProjectHistory(link->view), HISTORY_ALL, nullptr);
  HistoryChanged(context);
}

bool HasMarks(SettingsContext* context) {
  MarkHost* host = WindowMarkHost(context->instance);
  return host && host->count && *host->count > 0;
}

void ClearMarks(SettingsContext* context) {
  if (MarkHost* host = WindowMarkHost(context->instance)) ClearAllMarks(host);
}

bool ProbeLeftoverTempFile(SettingsContext* context, int remove) {
  SharedMemLink* link = Link(context);
  WCHAR folder[MAX_PATH] = L"";
  SwapFileFolder(static_cast<uint32_t>(LiveSettings(context)->fields.env.SpecialFlags), folder);
  size_t n = wcslen(folder);
  if (!n || n > MAX_PATH - 12) return false;
  if (folder[n - 1] != L'\\') folder[n++] = L'\\';
  folder[n] = 0;
  WCHAR pattern[MAX_PATH + 16];
  wcscpy(pattern, folder);
  wcscat(pattern, L"tar*.tmp");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    WCHAR path[MAX_PATH * 2];
    if (n + wcslen(data.cFileName) >= MAX_PATH * 2) continue;
    wcscpy(path, folder);
    wcscat(path, data.cFileName);
    bool kept = false;
    for (int i = 0; link->helper && i < RECENT_FILES && !kept; ++i) {
      WCHAR swap[MAX_PATH];
      const char* name = link->helper->recent[i].swapName;
      if (!name[0] || strnlen(name, sizeof link->helper->recent[i].swapName) >= sizeof link->helper->recent[i].swapName)
        continue;
      InternalToWideZ(swap, name);
      kept = lstrcmpiW(swap, path) == 0;
    }
    if (kept) continue;
    // A file another running editor holds cannot be opened for writing: the probe ends there.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) break;
    CloseHandle(file);
    if (remove) DeleteFileW(path);
    found = true;
  } while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

bool HasLeftTemporaryFiles(SettingsContext* context) {
  SharedMemLink* link = Link(context);
  for (int i = 0; link->helper && i < RECENT_FILES; ++i)
    if (link->helper->recent[i].swapName[0] && IsKeptSwapFileValid(link, i)) return true;
  return ProbeLeftoverTempFile(context, 0);
}

void DeleteLeftoverTempFiles(SettingsContext* context) {
  char folder[kFolderBytes];
  SwapFolder(context, folder);
  DeleteLeftoverSwapFiles(Link(context), folder);
}
