#include "shell/EditorProcesses.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "shell/ProgramHost.h"
#include "config/EnvSettings.h"
#include "platform/Messages.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "platform/CrossProcess.h"
#include "shell/SenderCheck.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

TarnwickSharedMem* Helper(EditorInstance* instance) { return instance ? instance->shared.link.helper : nullptr; }
TarnwickShareMem2ex* View(EditorInstance* instance) { return instance ? instance->shared.link.view : nullptr; }

HWND ResidentWindowOf(EditorInstance* instance) {
  TarnwickSharedMem* helper = Helper(instance);
  return helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
}

bool IsStandbyWindow(EditorInstance* instance, HWND window) {
  TarnwickSharedMem* helper = Helper(instance);
  TarnwickShareMem2ex* view = View(instance);
  if (!helper || !view) return false;
  int count = ShareClamp(helper->standbyCount, STANDBY_TABLE_MAX);
  for (int i = 0; i < count; ++i)
    if (reinterpret_cast<HWND>(static_cast<uintptr_t>(view->standbyWindows[i])) == window) return true;
  return false;
}

bool ClassIs(HWND window, const WCHAR* name) {
  WCHAR cls[30];
  if (!GetClassNameW(window, cls, 30)) return false;
  return wcscmp(cls, name) == 0;
}

using WindowList = CheckedVector<HWND>;

// Top-level windows in z-order, top to bottom. Throws std::bad_alloc.
WindowList TopLevelWindows() {
  WindowList list;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) list.push_back(w);
  return list;
}

}  // namespace

bool CommonFramesOn(EditorInstance* instance) {
  const EnvFields& e = instance->config.live.fields.env;
  return (e.TabEdit & 1) && e.TabEditCommFrameInv;
}


bool IsEditorWindow(EditorInstance* instance, HWND window, bool anyFrame, bool includeStandby) {
  if (!window || !ClassIs(window, L"Tarnwick32Class")) return false;
  if (!includeStandby && IsStandbyWindow(instance, window)) return false;
  if (anyFrame) return true;
  if (window == ResidentWindowOf(instance)) return false;
  if (instance && CommonFramesOn(instance) && !IsWindowVisible(window) && !IsWindowEnabled(window) &&
      !GetParent(window))
    return false;  // a pooled common frame
  return true;
}

bool IsPondlarkWindow(HWND window) {
  return ClassIs(window, L"PondlarkOuterView") || ClassIs(window, L"PondlarkFrame");
}

bool IsAboveInZOrder(HWND upper, HWND lower) {
  for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
    if (w == upper) return true;
  return false;
}

LRESULT SendMessageTimeout300(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* failed) {
  if (failed) *failed = 0;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 300, &answer)) {
    if (failed) *failed = 1;
    return -1;
  }
  if (failed && static_cast<LRESULT>(answer) == -1) *failed = 1;
  return static_cast<LRESULT>(answer);
}

void BroadcastToEditors(EditorInstance* instance, UINT message, WPARAM wParam) try {
  HWND self = instance ? instance->hwndFrame : nullptr;
  bool keyMenuEnv = message == WMX_KEYASSIGN_CHANGED || message == WMX_MENU_CHANGED || message == WMX_ENV_CHANGED;
  WindowList targets;
  for (HWND w : TopLevelWindows())
    if (w != self && IsEditorWindow(instance, w, true, true)) targets.push_back(w);
  LPARAM lParam = keyMenuEnv ? reinterpret_cast<LPARAM>(self) : 0;
  for (HWND w : targets) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(w, message, wParam, lParam, SMTO_ABORTIFHUNG, 500, &ignored);
  }
  if (keyMenuEnv) {
    for (HWND w : TopLevelWindows()) {
      if (!IsPondlarkWindow(w)) continue;
      DWORD_PTR ignored;
      SendMessageTimeoutW(w, message, wParam, 0, SMTO_ABORTIFHUNG, 500, &ignored);
    }
  }
  if (message == WMX_HISTORY_CHANGED) {
    if (HWND resident = ResidentWindowOf(instance)) PostMessageW(resident, WMX_PANE_HOSTCMD, 1201, 3);
  }
} catch (const std::bad_alloc&) {
  ReportOutOfMemory(__LINE__);
}

int QueryEditorFilePath(EditorInstance*, char* out260, HWND window) {
  out260[0] = 0;
  if (window == reinterpret_cast<HWND>(-1)) return 1;
  char folder[260];
  RequestTextViaMapping(window, WMX_QUERY_FOLDER, folder, sizeof folder);
  char title[260];
  RequestTextViaMapping(window, WMX_QUERY_FILETITLE, title, sizeof title);
  if (!title[0] || (static_cast<unsigned char>(title[0]) == NO_ANSWER_MARK0 && title[1] == NO_ANSWER_MARK1))
    return 1;
  if ((title[0] == '\\' && title[1] == '\\') || IsUrl(title)) {
    lstrcpynA(out260, title, 260);
    return 1;
  }
  if (static_cast<unsigned char>(folder[0]) == NO_ANSWER_MARK0 && folder[1] == NO_ANSWER_MARK1) folder[0] = 0;
  AddTrailingBackslash(folder);
  snprintf(out260, 260, "%s%s", folder, title);
  return 1;
}

bool GetWindowModulePath(HWND window, char* out, int size) {
  char answer[260];
  RequestTextViaMapping(window, WMX_QUERY_MODULEPATH, answer, sizeof answer);
  if (static_cast<unsigned char>(answer[0]) != NO_ANSWER_MARK0) {
    lstrcpynA(out, answer, size);
    return true;
  }
  if (!g_hPsapi) return false;
  typedef BOOL(WINAPI * EnumModulesFn)(HANDLE, HMODULE*, DWORD, LPDWORD);
  typedef DWORD(WINAPI * ModuleNameFn)(HANDLE, HMODULE, LPWSTR, DWORD);
  auto enumModules = reinterpret_cast<EnumModulesFn>(GetProcAddress(g_hPsapi, "EnumProcessModules"));
  auto moduleName = reinterpret_cast<ModuleNameFn>(GetProcAddress(g_hPsapi, "GetModuleFileNameExW"));
  if (!enumModules || !moduleName) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  HMODULE first = nullptr;
  DWORD needed = 0;
  bool ok = false;
  if (enumModules(process, &first, sizeof first, &needed) && needed >= sizeof first) {
    WCHAR path[MAX_PATH];
    if (moduleName(process, first, path, MAX_PATH)) {
      WideToInternalN(out, path, size);
      ok = true;
    }
  }
  CloseHandle(process);
  return ok;
}

HWND GetLiveResidentWindow(EditorInstance* instance) {
  HWND resident = ResidentWindowOf(instance);
  if (!resident || !IsWindow(resident)) return nullptr;
  if (HANDLE closing = OpenEventW(SYNCHRONIZE, FALSE, L"TarnwickTSRClosingEvent")) {
    WaitForSingleObject(closing, 3000);
    CloseHandle(closing);
    return nullptr;
  }
  return resident;
}

void PostPaneRefresh(EditorInstance* instance) {
  HWND resident = ResidentWindowOf(instance);
  if (!resident || !IsWindow(resident)) return;
  const WPARAM slot = instance->paneHosts[PANE_EXPLORER].slot;
  PostMessageW(resident, WMX_PANE_HOSTCMD, (slot << 16) | PANEHOST_REFRESH, PANE_REFRESH_WINDOW_LISTS);
}

bool CanStartAnotherEditor(EditorInstance* instance) {
  const EnvFields& e = instance->config.live.fields.env;
  if (!e.LimitationExe) return true;
  int limit = e.LimitationExeNum;
  if (CommonFramesOn(instance) && View(instance)) {
    int total = 0;
    for (const TAB_GROUP& g : View(instance)->tabGroups) total += ShareClamp(g.windowCount, 1 << 20);
    return total < limit;
  }
  // Counted without a list: the first window in z-order is not counted.
  int count = 0;
  HWND first = GetTopWindow(nullptr);
  for (HWND w = first ? GetWindow(first, GW_HWNDNEXT) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsEditorWindow(instance, w, false, false)) ++count;
  return count < limit;
}

// --- starting ----------------------------------------------------------------------------------

int StartEditorProcess(EditorInstance* instance, const char* commandLine, int showCmd, int kind) {
  if (kind == 1 && instance && !CanStartAnotherEditor(instance)) return 2;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showCmd);
  PROCESS_INFORMATION pi;
  if (!CreateProcessText(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  bool waitIdle = kind != 0 && !(instance && CommonFramesOn(instance) && !instance->fHoldStartSignal);
  if (waitIdle) WaitForInputIdle(pi.hProcess, 5000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 32;
}

namespace {

// The default value of a key of HKEY_CLASSES_ROOT as internal text; "" when there is none.
void ClassesDefaultValue(const WCHAR* subkey, char* out, int size) {
  out[0] = 0;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  WCHAR value[1040];
  DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
  const LONG read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  value[bytes / sizeof(WCHAR)] = 0;
  WideToInternalN(out, value, size);
}

// The program of a registered command, quoted, when it is one of the file manager's own
// programs: a folder verb of some other program must not take the folder-open command.
bool FileManagerProgram(const char* command, char* out, int size) {
  char program[1040];
  if (command[0] == '"') {
    const char* end = strchr(command + 1, '"');
    const size_t n = end ? static_cast<size_t>(end - command - 1) : strlen(command + 1);
    snprintf(program, sizeof program, "%.*s", static_cast<int>(n), command + 1);
  } else {
    snprintf(program, sizeof program, "%.*s", static_cast<int>(strcspn(command, " ")), command);
  }
  const char* name = LastPathSeparator(program);
  name = name ? name + 1 : program;
  static const char* const kNames[] = {"Mossgate.exe", "Mossgate32.exe", "Mossgate64.exe"};
  for (const char* known : kNames)
    if (lstrcmpiA(name, known) == 0) return snprintf(out, size, "\"%s\"", program) < size;
  return false;
}

}  // namespace

int GetFolderOpenCommand(EditorInstance* instance, char* out, int size, const char* argument) {
  char program[1100];
  WCHAR windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) windows[0] = 0;
  char folder[MAX_PATH * 2];
  WideToInternalN(folder, windows, sizeof folder);
  snprintf(program, sizeof program, "%s\\explorer.exe", folder);
  if (instance && instance->config.live.fields.env.ExplorerMossgate[0]) {
    // Looked up for folders first, then for directories: the second one wins.
    static const WCHAR* const kKeys[] = {L"Folder\\shell\\Mossgate\\command", L"Directory\\shell\\Mossgate\\command"};
    for (const WCHAR* subkey : kKeys) {
      char command[1040];
      ClassesDefaultValue(subkey, command, sizeof command);
      char quoted[1100];
      if (command[0] && FileManagerProgram(command, quoted, sizeof quoted)) lstrcpynA(program, quoted, sizeof program);
    }
  }
  const int written = snprintf(out, size, "%s %s", program, argument ? argument : "");
  if (written < 0 || written >= size) {
    if (size > 0) out[0] = 0;
    return 0;
  }
  return 1;
}

// The program's own full path, quoted: a bare command name would also be looked for in
// the current folder, which is the document's.
static int ProgramCommand(char* out, int size) {
  char path[1040];
  if (!GetModuleFileNameText(nullptr, path, sizeof path)) return 0;
  return snprintf(out, size, "\"%s\" ", path) < size;
}

int StartResidentProcess(EditorInstance* instance, int startedByEditor, int noTray) {
  char line[1200];
  if (!ProgramCommand(line, sizeof line - 8)) return 0;
  lstrcatA(line, startedByEditor ? (noTray ? "/&&z" : "/&&") : "/&");
  return StartEditorProcess(instance, line, SW_SHOWMINNOACTIVE, 0);
}

int EnsureResidentProcess(EditorInstance* instance, int noTray) {
  if (instance->fResident || (ResidentWindowOf(instance) && IsWindow(ResidentWindowOf(instance)))) return 1;
  TarnwickShareMem2ex* view = View(instance);
  if (view) view->residentStartPending = 1;
  int result = 0;
  if (StartResidentProcess(instance, 1, noTray) == 32) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
      HWND resident = ResidentWindowOf(instance);
      if (resident && SendMessageTimeout300(resident, WMX_COMMFRAME_REQUEST, 123, 0, nullptr) == 123) {
        result = 1;
        break;
      }
      Sleep(1);
    }
  }
  if (view) view->residentStartPending = 0;
  return result;
}

// A standby window is usable when it still exists, answers, and is what the table
// says: a hidden editor frame.
static bool StandbyIsAlive(HWND window) {
  if (!window || !IsWindow(window) || IsWindowVisible(window) || !ClassIs(window, L"Tarnwick32Class")) return false;
  int failed = 0;
  SendMessageTimeout300(window, WM_NULL, 0, 0, &failed);
  return !failed;
}

bool CanUseStandbyEditor(EditorInstance* instance) {
  TarnwickSharedMem* helper = Helper(instance);
  TarnwickShareMem2ex* view = View(instance);
  const EnvFields& e = instance->config.live.fields.env;
  if (!helper || !view || (e.TabEdit & 1) || (e.LastWinPos & 2) || e.AutoShrink) return false;
  if (view->explorerPaneShown || view->outputPaneShown) return false;
  if (instance->shared.link.helperBytes < offsetof(TarnwickSharedMem, standbyCount) + sizeof helper->standbyCount)
    return false;
  if (ShareStandbyCount(helper) <= 0 || helper->standbyTakingOver) return false;
  HWND first = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->standbyWindows[0]));
  return IsWindow(first) && !IsWindowVisible(first) && first != ResidentWindowOf(instance) &&
         ClassIs(first, L"Tarnwick32Class");
}

int EnterStandbyTable(EditorInstance* instance) {
  TarnwickSharedMem* helper = Helper(instance);
  TarnwickShareMem2ex* view = View(instance);
  if (!helper || !view || !instance->hwndFrame) return 0;
  const int count = ShareClamp(helper->standbyCount, STANDBY_TABLE_MAX);
  if (count >= STANDBY_TABLE_MAX) return 0;
  view->standbyWindows[count] = reinterpret_cast<uintptr_t>(instance->hwndFrame);
  helper->standbyCount = count + 1;
  helper->standbyCount2 = ShareClamp(helper->standbyCount2, STANDBY_TABLE_MAX) + 1;
  return 1;
}

static void DropFirstStandby(EditorInstance* instance) {
  TarnwickSharedMem* helper = Helper(instance);
  TarnwickShareMem2ex* view = View(instance);
  if (!helper || !view) return;
  int count = ShareClamp(helper->standbyCount, STANDBY_TABLE_MAX);
  if (count > 0) memmove(&view->standbyWindows[0], &view->standbyWindows[1], (count - 1) * sizeof view->standbyWindows[0]);
  if (count > 0) view->standbyWindows[count - 1] = 0;
  if (helper->standbyCount > 0) --helper->standbyCount;
  if (helper->standbyCount2 > 0) --helper->standbyCount2;
}

int HandOverToStandbyEditor(EditorInstance* instance, const char* code, int length, int showCmd,
                            const char* fallbackArguments) {
  TarnwickSharedMem* helper = Helper(instance);
  TarnwickShareMem2ex* view = View(instance);
  if (length < 0) length = 0;
  bool handed = false;
  // Code longer than the record holds, or a standby editor that has died or does not take
  // it, would lose the start: such a start gets a process of its own instead.
  if (helper && view && length <= kStandbyCommandLineMax && ShareClamp(helper->standbyCount, STANDBY_TABLE_MAX) > 0) {
    HWND standby = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->standbyWindows[0]));
    if (StandbyIsAlive(standby)) {
      HANDLE mapping = CreateSharedMemory(sizeof(StandbyHandOver));
      auto* record = mapping ? static_cast<StandbyHandOver*>(MapSharedMemory(mapping)) : nullptr;
      if (record) {
        memset(record, 0, sizeof *record);
        record->showCmd = static_cast<uint32_t>(showCmd);
        record->kind = instance->fResident ? 2 : 1;
        GetCurrentDirectoryText(sizeof record->currentDirectory, record->currentDirectory);
        if (code && length) {
          record->length = static_cast<uint32_t>(length);
          memcpy(record->commandLine, code, static_cast<size_t>(length));
          helper->wakeUpPending = 1;  // cleared by the standby editor once it has played it
        }
        helper->standbyTakingOver = 1;  // cleared by the standby editor once it has the start
        ActivateEditorWindow(instance, standby, reinterpret_cast<HWND>(-1));
        HANDLE remote = DuplicateHandleToWindow(standby, mapping);
        if (remote) {
          DWORD_PTR answer = 0;
          // The send takes messages sent to this window meanwhile: none of them may close it.
          instance->handingOver = 1;
          // The standby editor takes a start only from an editor that says it sends one,
          // and answers 1 when it took it.
          handed = SendAsEditor(standby, WMX_STANDBY_TAKEOVER, reinterpret_cast<WPARAM>(remote),
                                static_cast<LPARAM>(record->length + 284), 10000, &answer) != 0 && answer == 1;
          instance->handingOver = 0;
        }
        if (!handed) helper->standbyTakingOver = helper->wakeUpPending = 0;
        UnmapViewOfFile(record);
      }
      if (mapping) CloseHandle(mapping);
    }
    DropFirstStandby(instance);
  }
  if (!handed) {
    // Without a standby editor to take it, the start becomes an ordinary one.
    char line[4200];
    if (ProgramCommand(line, sizeof line)) {
      if (fallbackArguments && strlen(line) + strlen(fallbackArguments) < sizeof line) lstrcatA(line, fallbackArguments);
      StartEditorProcess(instance, line, showCmd, 0);
    }
  }
  return 32;
}

// --- activating -------------------------------------------------------------------------------

void ActivateEditorWindow(EditorInstance* instance, HWND window, HWND goBetween) {
  if (g_fStdoutGrep || !window) return;
  HWND popup = GetLastActivePopup(window);
  if (!popup) popup = window;
  if (IsWindowEnabled(popup)) SetForegroundWindow(popup);
  if (!goBetween) goBetween = ResidentWindowOf(instance);
  if (goBetween == reinterpret_cast<HWND>(-1)) goBetween = nullptr;
  for (int i = 0; i < 10; ++i) {
    HWND foreground = GetForegroundWindow();
    if (foreground && GetLastActivePopup(foreground) == GetLastActivePopup(popup)) continue;
    Sleep(10);
    if (foreground && IsEditorWindow(instance, foreground, false, false))
      SendMessageTimeout300(foreground, WMX_BRING_TO_FRONT, 0, reinterpret_cast<LPARAM>(popup), nullptr);
    else if (goBetween)
      SendMessageTimeout300(goBetween, WMX_BRING_TO_FRONT, 0, reinterpret_cast<LPARAM>(popup), nullptr);
    else if (IsWindowEnabled(popup))
      SetForegroundWindow(popup);
  }
  if (GetForegroundWindow() != popup) {
    int failed = 0;
    SendMessageTimeout300(popup, WM_NULL, 0, 0, &failed);
    if (failed) return;
    if (IsWindowEnabled(popup)) SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void RestoreEditorWindow(EditorInstance* instance, HWND window, HWND goBetween) {
  if (g_fStdoutGrep || !window) return;
  HWND frame = GetAncestor(window, GA_ROOT);
  if (frame && IsIconic(frame)) {
    PostMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    PostMessageW(window, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
    return;
  }
  ActivateEditorWindow(instance, window, goBetween);
}

bool HasFileArgument(EditorInstance*, const char* text) {
  const char* rest = text;
  ParseFileArgument(text, nullptr, 0, &rest);
  while (*rest == ' ' || *rest == '\t') ++rest;
  return *rest != 0;
}

// --- starting a process for another one -------------------------------------------------------

bool CommandLineStartsWithOwnProgram(const WCHAR* commandLine, const WCHAR** arguments) {
  WCHAR own[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const WCHAR* p = commandLine;
  while (*p == L' ' || *p == L'\t') ++p;
  const WCHAR* start;
  const WCHAR* end;
  if (*p == L'"') {
    start = ++p;
    while (*p && *p != L'"') ++p;
    if (*p != L'"') return false;
    end = p++;
  } else {
    start = p;
    while (*p && *p != L' ' && *p != L'\t') ++p;
    end = p;
  }
  if (static_cast<DWORD>(end - start) != n) return false;
  if (CompareStringOrdinal(start, static_cast<int>(n), own, static_cast<int>(n), TRUE) != CSTR_EQUAL) return false;
  if (arguments) *arguments = p;
  return true;
}

// The texts take the checked allocator; a refusal is reported and the block released.
using WideText = std::basic_string<WCHAR, std::char_traits<WCHAR>, CheckedStdAllocator<WCHAR>>;

LRESULT StartProcessFromMapping(HANDLE block) {
  SIZE_T readable = 0;
  void* view = MapReceivedBlock(block, &readable);
  LRESULT result = 0;
  if (view) try {
    const WCHAR* text = static_cast<const WCHAR*>(view);
    size_t units = readable / sizeof(WCHAR);
    size_t folderEnd = 0;
    while (folderEnd < units && text[folderEnd]) ++folderEnd;
    size_t lineStart = folderEnd + 1;
    size_t lineEnd = lineStart;
    while (lineEnd < units && text[lineEnd]) ++lineEnd;
    if (folderEnd < units && lineEnd < units && folderEnd < MAX_PATH) {
      WideText folder(text, folderEnd);
      WideText line(text + lineStart, lineEnd - lineStart);
      const WCHAR* arguments = nullptr;
      if (CommandLineStartsWithOwnProgram(line.c_str(), &arguments)) {
        WCHAR own[MAX_PATH];
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        WideText rebuilt = L"\"" + WideText(own) + L"\"" + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (CreateProcessW(own, &rebuilt[0], nullptr, nullptr, FALSE, 0, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
          CloseHandle(pi.hThread);
          CloseHandle(pi.hProcess);
          result = 32;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);
    result = 0;
  }
  ReleaseReceivedBlock(block, view);
  return result;
}

void SaveApplyBroadcastEnv(EditorInstance* instance) {
  SaveEnvSettings(&instance->config);
  // Mode 1: this window also does what one window does for every process.
  instance->settingsDoor->applyEnvironment(instance, 1, 0);
  BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
}

void EndStandbyEditors(EditorInstance* instance) {
  static bool closing = false;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (closing || !helper || !view) return;
  closing = true;
  const int count = ShareStandbyCount(helper);
  HWND copy[STANDBY_TABLE_MAX];
  for (int i = 0; i < count; ++i) copy[i] = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->standbyWindows[i]));
  memset(view->standbyWindows, 0, sizeof view->standbyWindows);
  helper->standbyCount = 0;
  helper->standbyCount2 = 0;
  for (int i = 0; i < count; ++i) {
    DWORD_PTR ignored;
    if (copy[i] && copy[i] != instance->hwndFrame && IsWindow(copy[i]))
      SendMessageTimeoutW(copy[i], WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored);
  }
  closing = false;
}
