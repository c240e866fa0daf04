#include "app/Desktop.h"

#include "app/Bookmarks.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "files/DesktopFile.h"
#include "shell/DialogRunners.h"
#include "app/Document.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "window/WindowParts.h"
#include "shell/RecentFiles.h"
#include "shell/SharedMemLink.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

constexpr UINT kSaveDesktopFailed = 167;      // "Save desktop failed."
constexpr UINT kRestoreDesktopFailed = 168;   // "Restore desktop failed."
constexpr UINT kFileNameNotFound = 120;       // "File name not found."
constexpr UINT kUntitled = 6;                 // "(untitled)"
constexpr UINT kReadOnlyMark = 107;           // "(readonly)"
constexpr char kValueName[] = "DESKTOPLONG.DAT";
constexpr char kOldKey[] = "DESKTOP.DAT";
constexpr uint32_t kHoldStartSignals = 0x1000;   // bit of the first event-macro flag

// The editor windows from the bottom of the z-order up, so the top-most comes last.
std::vector<HWND> EditorWindowsBottomUp(EditorInstance* instance) {
  struct Walk {
    EditorInstance* instance;
    std::vector<HWND> windows;
  } walk = {instance, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        Walk* walk = reinterpret_cast<Walk*>(p);
        if (IsEditorWindow(walk->instance, w, false, false)) walk->windows.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return std::vector<HWND>(walk.windows.rbegin(), walk.windows.rend());
}

// The record of one editor window; false when it is not saved (untitled, a quote in the
// title, no answer).
bool RecordOfWindow(HWND window, DesktopRecord* r) {
  *r = DesktopRecord{};
  char title[1040] = "", text[64];
  // A window that does not answer leaves "\xFF".
  RequestTextViaMapping(window, WMX_QUERY_TITLE, title, sizeof title);
  if (static_cast<uint8_t>(title[0]) == 0xFF) return false;
  LoadStringInternal(kUntitled, text, sizeof text);
  if ((text[0] && strncmp(title, text, strlen(text)) == 0) || strchr(title, '"')) return false;
  LoadStringInternal(kReadOnlyMark, text, sizeof text);
  r->readOnly = text[0] && strstr(title, text) ? 1 : 0;
  int failed = 0;
  const LRESULT encoding = SendMessageTimeout300(window, WMX_QUERY_ENCODING, 0, 0, &failed);
  r->encode = failed ? 0 : static_cast<uint8_t>(encoding);
  char folder[1040] = "", file[1040] = "";
  RequestTextViaMapping(window, WMX_QUERY_FOLDER, folder, sizeof folder);
  RequestTextViaMapping(window, WMX_QUERY_FILETITLE, file, sizeof file);
  if (static_cast<uint8_t>(folder[0]) == 0xFF) folder[0] = 0;
  if (!file[0] || static_cast<uint8_t>(file[0]) == 0xFF) return false;
  char path[2100];
  if (strncmp(file, "\\\\", 2) == 0 || IsUrl(file)) snprintf(path, sizeof path, "%s", file);
  else snprintf(path, sizeof path, "%s%s%s", folder, folder[0] && folder[strlen(folder) - 1] != '\\' ? "\\" : "", file);
  if (strlen(path) >= sizeof r->path) return false;
  memcpy(r->path, path, strlen(path) + 1);
  HWND top = GetAncestor(window, GA_ROOT);
  WINDOWPLACEMENT place = {sizeof place};
  GetWindowPlacement(top, &place);
  const RECT& normal = place.rcNormalPosition;
  if (IsIconic(top)) {
    r->x = normal.left;
    r->y = normal.top;
    r->cx = 0;
    r->cy = static_cast<int32_t>((static_cast<uint32_t>(normal.bottom - normal.top) << 16) |
                                 (static_cast<uint32_t>(normal.right - normal.left) & 0xFFFF));
  } else if (IsZoomed(top)) {
    r->cx = r->cy = DESKTOP_MAXIMISED;
    const int monitor = MonitorIndexOfWindow(top);
    r->monitor = static_cast<uint8_t>(monitor > 0 ? monitor : 0);
  } else {
    RECT w;
    GetWindowRect(top, &w);
    r->x = w.left;
    r->y = w.top;
    r->cx = w.right - w.left;
    r->cy = w.bottom - w.top;
  }
  return true;
}

bool WriteLine(HANDLE file, const char* line) {
  const int n = static_cast<int>(strlen(line));
  std::vector<WCHAR> wide(static_cast<size_t>(n) + 3);
  InternalToWideN(wide.data(), line, n + 1);
  wcscat(wide.data(), L"\r\n");
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(wcslen(wide.data()) * 2);
  return WriteFile(file, wide.data(), bytes, &written, nullptr) && written == bytes;
}

// The rectangle the system gives a new overlapped window.
RECT DefaultWindowRect() {
  RECT r = {0, 0, 640, 480};
  HWND probe = CreateWindowW(L"static", L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (probe) {
    GetWindowRect(probe, &r);
    DestroyWindow(probe);
  }
  return r;
}

// The records of a desktop file, or of the settings value; -1 when the file cannot be read.
int ReadRecords(const char* path, std::vector<DesktopRecord>* out) {
  DesktopRecord* records = nullptr;
  int count = 0;
  if (path) {
    HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 16 * 1024 * 1024) {
      CloseHandle(file);
      return -1;
    }
    std::vector<char> raw(static_cast<size_t>(size.QuadPart) + 2);
    DWORD got = 0;
    const BOOL read = ReadFile(file, raw.data(), static_cast<DWORD>(size.QuadPart), &got, nullptr);
    CloseHandle(file);
    if (!read) return -1;
    std::vector<char> text;
    if (got >= 2 && static_cast<uint8_t>(raw[0]) == 0xFF && static_cast<uint8_t>(raw[1]) == 0xFE) {
      const int units = static_cast<int>((got - 2) / 2);
      text.resize(static_cast<size_t>(units) * 4 + 4);
      const int n = EncodeInternalCp(GetACP(), text.data(), static_cast<int>(text.size()),
                                     reinterpret_cast<const WCHAR*>(raw.data() + 2), units, 1, nullptr);
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      text.assign(raw.begin(), raw.begin() + got);
    }
    const RECT defaults = DefaultWindowRect();
    int active = 0;
    count = ParseDesktopText(text.data(), static_cast<int>(text.size()), &defaults, &records, &active);
  } else {
    HKEY key = OpenSettingsKey(kValueName, 0);
    if (!key) return 0;
    const int bytes = QuerySettingSize(key, kValueName);
    if (bytes > 0) {
      std::vector<uint8_t> value(static_cast<size_t>(bytes));
      int got = 0;
      if (ReadSettingBinary(key, kValueName, value.data(), bytes, &got) && got > 0)
        count = ReadDesktopValue(value.data(), static_cast<uint32_t>(got), &records);
    }
    CloseSettingsKey(key);
  }
  out->assign(records, records + count);
  TW_FREE(records);
  return count;
}

// A visible, disabled editor window: it shows a modal dialog.
bool AnyEditorShowsDialog(EditorInstance* instance) {
  for (HWND w : EditorWindowsBottomUp(instance))
    if (IsWindowVisible(w) && !IsWindowEnabled(w)) return true;
  return false;
}

DWORD WINAPI SendExit(LPVOID window) {
  DWORD_PTR answer;
  SendMessageTimeoutW(static_cast<HWND>(window), WM_COMMAND, CMD_EXIT, 0, SMTO_NORMAL, 60000, &answer);
  return 0;
}

// Every other editor window is asked to exit, one after another; this window goes on
// serving its messages meanwhile, so the other may ask about its changes.
void CloseOtherEditors(EditorInstance* instance) {
  for (HWND w : EditorWindowsBottomUp(instance)) {
    if (w == instance->hwndFrame) continue;
    HANDLE thread = CreateThread(nullptr, 18192, SendExit, w, 0, nullptr);
    if (!thread) continue;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    CloseHandle(thread);
  }
}

// The first record's state on this window's own frame.
void PlaceOwnFrame(EditorInstance* instance, const DesktopRecord& r) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (!top) return;
  switch (DesktopStateOf(&r)) {
    case DESKTOP_MAXIMISED_STATE: {
      RECT monitor, work;
      if (GetMonitorRectsByIndex(r.monitor, &monitor, &work))
        SetWindowPos(top, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(top, SW_SHOWMAXIMIZED);
      break;
    }
    case DESKTOP_MINIMISED: {
      ShowWindow(top, SW_SHOWMINNOACTIVE);
      if (r.cy) {
        WINDOWPLACEMENT place = {sizeof place};
        GetWindowPlacement(top, &place);
        place.rcNormalPosition = {r.x, r.y, r.x + (r.cy & 0xFFFF), r.y + (r.cy >> 16)};
        SetWindowPlacement(top, &place);
      }
      break;
    }
    default:
      if (IsZoomed(top)) ShowWindow(top, SW_RESTORE);
      SetWindowPos(top, nullptr, r.x, r.y, r.cx, r.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
  }
}

void OpenFirstRecord(EditorInstance* instance, const DesktopRecord& r) {
  if (FileExists(r.path) || IsUrl(r.path)) {
    OpenRequest* request = &instance->document.request;
    *request = OpenRequest{};
    request->readOnly = r.readOnly;
    request->encoding = static_cast<uint8_t>(r.encode & 0x3F);
    request->webMode = IsUrl(r.path) ? 1 : 0;
    const uint8_t position = instance->fPositionSet, size = instance->fSizeSet;
    instance->fPositionSet = instance->fSizeSet = 1;
    instance->document.openFromList = 1;
    OpenOneName(instance, r.path, 0, 0, 0, 1);
    instance->document.openFromList = 0;
    instance->fPositionSet = position;
    instance->fSizeSet = size;
  }
  PlaceOwnFrame(instance, r);
}

bool ChoosePath(EditorInstance* instance, int save, char* path) {
  instance->document.fileDialogOpen = 1;
  const int chosen = ChooseWindowFileDialog(instance, "*.twdesk", path, save, "twdesk",
                                            save ? "Save as desktop" : "Open desktop",
                                            instance->hwndTop ? instance->hwndTop : instance->hwndFrame);
  instance->document.fileDialogOpen = 0;
  return chosen && path[0];
}

void OpenRecentDesktopItem(EditorInstance* instance, int command) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return;
  HistoryRef list = ShareDesktopHistory(view);
  uint16_t units[1100] = {};
  int got = 0;
  if (ShareLock(list)) {
    if (uint8_t* record = HistoryGetAt(list, command - CMD_DESKTOP_HISTORY_FIRST)) got = HistoryRecordText(record, units, 1100);
    ShareUnlock(list);
  }
  if (got <= 0) {
    instance->macroRun.lastResult = 0;
    return;
  }
  char path[1040];
  WideToInternalN(path, reinterpret_cast<const WCHAR*>(units), sizeof path);
  const size_t n = strlen(path);
  if (n >= 7 && _stricmp(path + n - 7, ".twbook") == 0) {
    // A project: it opens in the explorer pane.
    if (!FileExists(path)) ShowMessageId(instance, kFileNameNotFound);
    else if (ExplorerProjectDialog(instance, 0, path)) return;
    instance->macroRun.lastResult = 0;
    return;
  }
  LoadDesktop(instance, 1, path, nullptr);
}

}  // namespace

int BuildDesktopCommandLine(const DesktopRecord* r, int letterN, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  if (r->path[0] == '/') return 0;
  snprintf(out, static_cast<size_t>(size), "%s", g_szProgramCommand[0] ? g_szProgramCommand : "VESSA.EXE ");
  const int state = DesktopStateOf(r);
  const bool packed = state != DESKTOP_MINIMISED || r->cy != 0;
  int x = r->x, y = r->y, cx = r->cx, cy = r->cy;
  if (state == DESKTOP_MINIMISED) {
    cx = r->cy & 0xFFFF;
    cy = r->cy >> 16;
  }
  if (packed) {
    if (!AppendTabStartOption(out, size, 0, 0, 0)) return 0;
    RECT monitor, work;
    POINT centre = {0, 0};   // of the window's monitor; (0, 0) on the primary one
    if (state == DESKTOP_MAXIMISED_STATE) {
      if (!GetMonitorRectsByIndex(r->monitor, &monitor, &work)) GetMonitorRectsByIndex(0, &monitor, &work);
      centre = {(monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2};
    } else {
      const RECT place = {x, y, x + cx, y + cy};
      HMONITOR m = MonitorFromRect(&place, MONITOR_DEFAULTTONULL);
      const int primary = m ? GetMonitorRects(m, &monitor, &work) : 1;
      if (m && !primary) {
        centre = {(monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2};
        x -= monitor.left;
        y -= monitor.top;
      }
    }
    if (!AppendPositionGroupOption(out, size, centre.x, centre.y, r->tabGroup)) return 0;
    const size_t used = strlen(out);
    snprintf(out + used, static_cast<size_t>(size) - used, "/@ /(%d,%d,%d,%d) %s%s", x, y, cx, cy,
             r->readOnly ? "/r " : "", (r->encode & 0x3F) == ENC_EUCJP ? "/fe " : "");
  }
  if (!AppendTabStartOption(out, size, 0, 0, letterN ? 2 : 1)) return 0;
  // The path as one quoted argument: text of a file never becomes options.
  const size_t used = strlen(out);
  const int written = snprintf(out + used, static_cast<size_t>(size) - used, "\"%s\"", r->path);
  return written > 0 && used + static_cast<size_t>(written) < static_cast<size_t>(size) ? 1 : 0;
}

void SaveDesktop(EditorInstance* instance, int toFile, const char* path) {
  char chosen[1040] = "";
  if (toFile && !path) {
    if (!ChoosePath(instance, 1, chosen)) return;
    path = chosen;
  }
  std::vector<DesktopRecord> records;
  for (HWND w : EditorWindowsBottomUp(instance)) {
    DesktopRecord r;
    if (RecordOfWindow(w, &r)) records.push_back(r);
  }
  if (toFile) {
    HANDLE file = CreateFileText(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, "\xFF\xFE", 2, &written, nullptr);
    char line[600];
    for (const DesktopRecord& r : records) {
      FormatDesktopLine(&r, line, sizeof line);
      WriteLine(file, line);
    }
    CloseHandle(file);
    AddDesktopHistory(&instance->shared.link, path);
  } else {
    HKEY key = OpenSettingsKey(kValueName, 1);
    if (!key) {
      ShowMessageId(instance, kSaveDesktopFailed);
      return;
    }
    WriteSettingBinary(key, kValueName, records.data(), static_cast<int>(records.size() * sizeof(DesktopRecord)));
    WriteSettingDword(key, "TabSelect", 0);
    CloseSettingsKey(key);
  }
  if (!g_fRegIni) DeleteSettingsKey(kOldKey);
}

void LoadDesktop(EditorInstance* instance, int fromFile, const char* path, int* refused) {
  if (refused) *refused = 0;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (instance->fClosing || !view || view->desktopLoading) return;
  if (AnyEditorShowsDialog(instance)) {
    AppMessageBox(instance, nullptr, "Shown dialog box at any Vessa Editor.\nTo continue, close all dialog box.",
                  nullptr, MB_ICONERROR);
    if (refused) *refused = 1;
    return;
  }
  char chosen[1040] = "";
  if (fromFile && !path) {
    if (!ChoosePath(instance, 0, chosen)) return;
    path = chosen;
  }
  view->desktopLoading = 1;
  const bool letterN = (GetEventMacro(&instance->config, 0, nullptr, nullptr, 0) & kHoldStartSignals) != 0;
  bool stop = false;
  if (!instance->fResident) {
    // The window gives its document up first; a document the user kept stops the load.
    CloseAndNewDocument(instance);
    stop = !IsEmptyUntitled(instance);
  }
  std::vector<DesktopRecord> records;
  if (!stop) {
    CloseOtherEditors(instance);
    if (instance->hwndFrame) SetForegroundWindow(instance->hwndFrame);
    const int count = ReadRecords(fromFile ? path : nullptr, &records);
    if (fromFile && count > 0) AddDesktopHistory(&instance->shared.link, path);
    if (count < 0 || (fromFile && count == 0)) {
      ShowMessageId(instance, kRestoreDesktopFailed);
      stop = true;
    }
  }
  for (size_t i = 0; !stop && i < records.size(); ++i) {
    const DesktopRecord& r = records[i];
    if (i == 0 && !instance->fResident) {
      OpenFirstRecord(instance, r);
      continue;
    }
    if (!FileExists(r.path) && !IsUrl(r.path)) continue;
    char line[1200];
    if (!BuildDesktopCommandLine(&r, letterN, line, sizeof line)) continue;
    HWND foreground = GetForegroundWindow();
    const int show = DesktopStateOf(&r) == DESKTOP_MINIMISED ? SW_SHOWMINNOACTIVE
                     : IsEditorWindow(instance, foreground, false, false) ? SW_SHOWNORMAL
                                                                         : SW_SHOWNOACTIVATE;
    const int started = StartEditorProcess(instance, line, show, 1);
    if (started != 32) {
      ShowRunError(instance, started, line);
      break;
    }
  }
  BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
  view->desktopLoading = 0;
}

int RunDesktopCommand(EditorInstance* instance, uint16_t command) {
  if (command >= CMD_DESKTOP_HISTORY_FIRST && command <= CMD_DESKTOP_HISTORY_LAST) {
    OpenRecentDesktopItem(instance, command);
    return 1;
  }
  switch (command) {
    case CMD_SAVE_DESKTOP:
      SaveDesktop(instance, 0, nullptr);
      return 1;
    case CMD_SAVE_AS_DESKTOP:
      SaveDesktop(instance, 1, nullptr);
      return 1;
    case CMD_RESTORE_DESKTOP:
      LoadDesktop(instance, 0, nullptr, nullptr);
      return 1;
    case CMD_OPEN_DESKTOP: {
      // A start's "/e:file" names the desktop to open.
      char* start = instance->startDesktopPath;
      instance->startDesktopPath = nullptr;
      LoadDesktop(instance, 1, start, nullptr);
      TW_FREE(start);
      return 1;
    }
    default:
      return 0;
  }
}
