#include "app/ClipHistoryWatch.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "files/ClipHistory.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "shell/SenderCheck.h"
#include "shell/SharedMemLink.h"
#include "platform/EnvSwitchBits.h"
#include "platform/LateBound.h"
#include "platform/RegistryTable.h"
#include "platform/WindowUtil.h"
#include "platform/CheckedAlloc.h"
#include "completion/Completion.h"

namespace {

constexpr DWORD kNoticeWaitMs = 5000, kNoticePollMs = 100;
constexpr UINT kDeferredReadMs = 200, kSuppressCheckMs = 300, kChainRecoveryMs = 200;
constexpr char kBoxText[] = "BOX";
// "TSR: WM_DRAWCLIPBOARD" and, in code page 932, that it was not handled and is handled now.
constexpr char kNoticeMissedTrace[] =
    "TSR: WM_DRAWCLIPBOARD"
    "\x82\xaa\x8f\x88\x97\x9d\x82\xb3\x82\xea\x82\xc4\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x8d\xa1\x82\xa9\x82\xe7\x8f\x88"
    "\x97\x9d\x82\xb5\x82\xdc\x82\xb7\x81"
    "B";

enum WatchMode : int { WATCH_NONE = 0, WATCH_VIEWER_CHAIN = 1, WATCH_LISTENER = 2 };

struct WatchState {
  ClipHistory list;
  bool loaded;          // allocated (and read from the file) in this process
  int mode;
  HWND nextViewer;      // the viewer chain's next window
  bool notice;          // a clipboard notice came since the flag was cleared
  bool deferredRead;    // timer 112 will read the clipboard
  bool forwardingChange, forwardingDraw;
  HWND dialog;
};
WatchState g_watch;
// Clipboard changes the resident process made itself, whose notices are not recorded.
int g_fDisableClipHist;

const EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }
bool AutoSave(EditorInstance* instance) { return Env(instance).ClipHistFlags[0] != 0; }
bool OnlyFromEditors(EditorInstance* instance) { return Env(instance).ClipHistFlags[1] != 0; }
uint32_t Special(EditorInstance* instance) { return static_cast<uint32_t>(Env(instance).SpecialFlags); }

void Trace(EditorInstance* instance, const char* text) { TsrTrace(instance, text, 0); }

void TraceNumber(EditorInstance* instance, const char* format, unsigned value) {
  if (!(Special(instance) & SPECIAL_TRACE)) return;
  char line[160];
  snprintf(line, sizeof line, format, value);
  Trace(instance, line);
}

void WindowTag(HWND window, char* out, int bytes) {
  char name[64] = "";
  if (window) GetClassNameA(window, name, sizeof name);
  if (name[0]) lstrcpynA(out, name, bytes);
  else snprintf(out, static_cast<size_t>(bytes), "[%08X]", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
}

// The program folder when the settings live in an INI file or SPECIAL_CLIPHIST_IN_PROGRAM_FOLDER asks.
bool ProgramFolderPreferred(EditorInstance* instance) {
  return g_fRegIni || (Special(instance) & SPECIAL_CLIPHIST_IN_PROGRAM_FOLDER);
}

bool ClipboardHasBoxMarker() {
  HANDLE data = GetClipboardData(CF_DSPTEXT);
  if (!data) return false;
  const char* text = static_cast<const char*>(GlobalLock(data));
  const bool box = text && GlobalSize(data) >= sizeof kBoxText && memcmp(text, kBoxText, sizeof kBoxText) == 0;
  if (text) GlobalUnlock(data);
  return box;
}

void DumpClipboardFormats(EditorInstance* instance) {
  if (!(Special(instance) & SPECIAL_TRACE)) return;
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
    char name[80] = "";
    GetClipboardFormatNameA(format, name, sizeof name);
    char line[120];
    snprintf(line, sizeof line, "TSR: format %u %s", format, name);
    Trace(instance, line);
  }
}

void LoadClipHist(EditorInstance* instance) {
  const bool program = ProgramFolderPreferred(instance);
  const bool byFlag = !g_fRegIni && program;
  WCHAR path[MAX_PATH * 2];
  int read = -1;
  for (int pass = 0; pass < 2 && read < 0; ++pass) {
    const bool preferProgram = pass == 0 ? program : false;
    if (pass == 1 && !byFlag) break;
    if (!preferProgram && ClipHistFileName(0, path, MAX_PATH * 2)) read = ClipHistReadFile(&g_watch.list, path);
    if (read < 0 && ClipHistFileName(1, path, MAX_PATH * 2)) read = ClipHistReadFile(&g_watch.list, path);
  }
  // The place that is not saved to keeps no file.
  if (ClipHistFileName(program ? 0 : 1, path, MAX_PATH * 2)) DeleteFileW(path);
}

void SaveClipHist(EditorInstance* instance) {
  DeleteClipHistFiles();
  bool program = ProgramFolderPreferred(instance);
  const bool byFlag = !g_fRegIni && program;
  for (;;) {
    WCHAR path[MAX_PATH * 2];
    if (!ClipHistFileName(program ? 1 : 0, path, MAX_PATH * 2)) return;
    WCHAR root[4] = {path[0], L':', L'\\', 0};
    if (path[1] == L':' && GetDriveTypeW(root) == DRIVE_REMOTE) return;
    if (ClipHistWriteFile(&g_watch.list, path)) return;
    if (!program || !byFlag) return;
    program = false;
  }
}

// The clipboard read into the history.
void ClipHistOnClipboardChange(EditorInstance* instance) {
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  const bool macroSaysNo = helper && helper->macroState && view && (view->historySwitches & HISTORY_SWITCH_CLIPBOARD);
  const bool editorSaysNo = view && (view->pasteMarker || view->ownClipboardWrite);
  if (!ClipHistoryOn(instance) || instance->fNoTray || macroSaysNo || editorSaysNo) {
    ClipHistSyncDone(instance);
    return;
  }
  if (!g_watch.list.entries) {
    Trace(instance, "TSR: LoadClipHist");
    if (!ClipHistAllocate(&g_watch.list)) {
      ClipHistSyncDone(instance);
      return;
    }
    g_watch.loaded = true;
    ClipHistApplySettings(instance);
    if (AutoSave(instance)) LoadClipHist(instance);
    Trace(instance, "TSR: LoadClipHist.Done");
  }
  if (!OpenClipboard2(instance->hwndFrame, 0)) {
    ClipHistSyncDone(instance);
    Trace(instance, "TSR: OpenClipboard2 failed");
    return;
  }
  Trace(instance, "TSR: OpenClipboard.Done");
  const uint32_t box = ClipboardHasBoxMarker() ? CLIPHIST_BOX : 0;
  SIZE_T recorded = 0;
  bool found = false;
  if (HANDLE wide = GetClipboardData(CF_UNICODETEXT)) {
    if (const void* text = GlobalLock(wide)) {
      recorded = GlobalSize(wide);
      ClipHistAddWide(&g_watch.list, text, recorded, box);
      GlobalUnlock(wide);
      found = true;
    }
  } else {
    HANDLE narrow = GetClipboardData(CF_TEXT);
    if (!narrow) {
      narrow = GetClipboardData(CF_OEMTEXT);
      if (narrow) Trace(instance, "TSR: CF_OEMTEXT");
    }
    if (const char* text = narrow ? static_cast<const char*>(GlobalLock(narrow)) : nullptr) {
      recorded = GlobalSize(narrow);
      ClipHistAddAnsi(&g_watch.list, text, recorded, box);
      GlobalUnlock(narrow);
      found = true;
    }
  }
  if (!found) {
    ClipHistSyncDone(instance);
    DumpClipboardFormats(instance);
    CloseClipboard();
    Trace(instance, "TSR: CF_UNICODETEXT, CF_TEXT nothing");
    return;
  }
  TraceNumber(instance, "TSR: AddClipHist cb=%u", static_cast<unsigned>(recorded));
  CloseClipboard();
  ClipHistSyncDone(instance);
  if (g_watch.dialog && GetForegroundWindow() == g_watch.dialog) PostMessageW(g_watch.dialog, WMX_CLIPHIST_CHANGED, 0, 0);
}

void OnClipboardNotice(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLIPBOARDUPDATE) Trace(instance, "TSR: WM_CLIPBOARDUPDATE");
  g_watch.notice = true;
  if (Special(instance) & SPECIAL_TRACE) {
    char viewer[80], next[80], line[200];
    WindowTag(GetClipboardViewer(), viewer, sizeof viewer);
    WindowTag(g_watch.nextViewer, next, sizeof next);
    snprintf(line, sizeof line, "TSR: WM_DRAWCLIPBOARD (%s/%s)", viewer, next);
    Trace(instance, line);
  }
  if (g_fDisableClipHist > 0) {
    Trace(instance, "TSR: DisableClipHist");
    SuppressClipHist(instance, 0);
  } else if (IsEditorOrOwnWindow(instance, GetForegroundWindow())) {
    Trace(instance, "TSR: Tarnwick");
    ClipHistOnClipboardChange(instance);
  } else if (!OnlyFromEditors(instance)) {
    // Another program's copy is read a moment later, once it has closed the clipboard.
    SetTimer(window, RESIDENT_TIMER_CLIPBOARD_READ, kDeferredReadMs, nullptr);
    g_watch.deferredRead = true;
  }
  Trace(instance, "TSR: Next");
  if (message == WM_DRAWCLIPBOARD && g_watch.mode == WATCH_VIEWER_CHAIN && g_watch.nextViewer && !g_watch.forwardingDraw) {
    g_watch.forwardingDraw = true;
    DWORD_PTR ignored;
    SendMessageTimeoutW(g_watch.nextViewer, WM_DRAWCLIPBOARD, wParam, lParam, SMTO_ABORTIFHUNG, kNoticeWaitMs, &ignored);
    g_watch.forwardingDraw = false;
  }
  Trace(instance, "TSR: Done");
}

void OnChainChange(HWND window, WPARAM wParam, LPARAM lParam) {
  HWND removed = reinterpret_cast<HWND>(wParam), after = reinterpret_cast<HWND>(lParam);
  if (g_watch.forwardingChange || removed == window) return;
  g_watch.forwardingChange = true;
  if (removed == g_watch.nextViewer) g_watch.nextViewer = after;
  if (g_watch.nextViewer == window) g_watch.nextViewer = nullptr;
  if (g_watch.nextViewer) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(g_watch.nextViewer, WM_CHANGECBCHAIN, wParam, lParam, SMTO_ABORTIFHUNG, kNoticeWaitMs, &ignored);
  }
  g_watch.forwardingChange = false;
}

// Lets sent messages through (and, with the listener, the queued notice) for a while.
void PumpNotices(HWND window) {
  MSG msg;
  if (g_watch.mode == WATCH_LISTENER && PeekMessageW(&msg, window, WM_CLIPBOARDUPDATE, WM_CLIPBOARDUPDATE, PM_REMOVE))
    DispatchMessageW(&msg);
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void WaitForNotice(HWND window, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!g_watch.notice && GetTickCount() - start < ms) {
    PumpNotices(window);
    if (g_watch.notice) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kNoticePollMs,
                              QS_SENDMESSAGE | (g_watch.mode == WATCH_LISTENER ? QS_POSTMESSAGE : 0));
  }
}

}  // namespace

ClipHistory* ResidentClipHistory() { return &g_watch.list; }

namespace {

int AnswerStop(void* instance) { return WordsAnswerAborted(static_cast<EditorInstance*>(instance)); }

// Every entry of the history, in the ANSI code page, scanned with the requester's options.
int CollectClipHistoryWords(EditorInstance* instance, WORDLIST* list, const char* prefix, const CompletionScan* scan) {
  const ClipHistory* history = &g_watch.list;
  const int prefixLength = static_cast<int>(strlen(prefix));
  for (int i = 0; i < history->count; ++i) {
    int units = 0;
    const WCHAR* text = ClipHistText(history, i, &units);
    if (!text || units <= 0) continue;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) continue;
    char* narrow = static_cast<char*>(TW_ALLOC(LMEM_FIXED, bytes + 1));
    if (!narrow) return 0;
    WideCharToMultiByte(CP_ACP, 0, text, units, narrow, bytes, nullptr, nullptr);
    const int done = CollectTextWords(list, prefix, prefixLength, narrow, bytes, scan, kRankText,
                                      AnswerStop, instance);
    TW_FREE(narrow);
    if (!done) return 0;
  }
  return 1;
}

}  // namespace

bool IsEditorOrOwnWindow(EditorInstance* instance, HWND window) {
  if (!window) return false;
  if (IsEditorWindow(instance, window, false, false) || IsPondlarkWindow(window)) return true;
  WCHAR cls[16];
  return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && GetClassNameW(window, cls, 16) &&
         lstrcmpW(cls, L"#32770") == 0;
}

void ClipHistApplySettings(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  const int kilobytes = env.ClipHistCount > 0 ? env.ClipHistCount : 100;
  g_watch.list.limitBytes = static_cast<SIZE_T>(kilobytes) * 1024;
  g_watch.list.ignoreSame = env.ClipHistFlags[2];
}

void JoinClipboardWatch(EditorInstance* instance) {
  HWND window = instance->hwndFrame;
  if (!window || g_watch.mode != WATCH_NONE) return;
  if ((Special(instance) & SPECIAL_CLIPBOARD_LISTENER) && LateAddClipboardFormatListener(window)) {
    g_watch.mode = WATCH_LISTENER;
    g_watch.nextViewer = nullptr;
    // The clipboard as it is now is read as though it had just changed.
    PostMessageW(window, WM_CLIPBOARDUPDATE, 0, 0);
    return;
  }
  g_watch.mode = WATCH_VIEWER_CHAIN;
  g_watch.nextViewer = SetClipboardViewer(window);
}

void LeaveClipboardWatch(EditorInstance* instance) {
  HWND window = instance->hwndFrame;
  if (g_watch.mode == WATCH_VIEWER_CHAIN && window) ChangeClipboardChain(window, g_watch.nextViewer);
  else if (g_watch.mode == WATCH_LISTENER && window) LateRemoveClipboardFormatListener(window);
  g_watch.mode = WATCH_NONE;
  g_watch.nextViewer = nullptr;
}

void ResumeClipboardViewer(EditorInstance* instance) {
  SuppressClipHist(instance, 1);
  LeaveClipboardWatch(instance);
  g_watch.notice = false;
  JoinClipboardWatch(instance);
  if (g_watch.mode == WATCH_VIEWER_CHAIN) {
    if (g_watch.notice) {
      Trace(instance, "TSR: ResumeClipboardViewer OK soon");
    } else {
      WaitForNotice(instance->hwndFrame, kNoticeWaitMs);
      Trace(instance, g_watch.notice ? "TSR: ResumeClipboardViewer OK" : "TSR: ResumeClipboardViewer timeout");
    }
  }
  SuppressClipHist(instance, 0);
}

void CheckClipboardChain(EditorInstance* instance, const char* traceWho) {
  if (g_watch.mode != WATCH_VIEWER_CHAIN || !g_watch.nextViewer || IsWindow(g_watch.nextViewer)) return;
  Trace(instance, traceWho);
  ResumeClipboardViewer(instance);
}

void SuppressClipHist(EditorInstance* instance, int on) {
  HWND window = instance->hwndFrame;
  if (on) {
    ++g_fDisableClipHist;
    if (window) SetTimer(window, RESIDENT_TIMER_SUPPRESS_CHECK, kSuppressCheckMs, nullptr);
  } else {
    if (g_fDisableClipHist > 0) --g_fDisableClipHist;
    if (g_fDisableClipHist == 0 && window) KillTimer(window, RESIDENT_TIMER_SUPPRESS_CHECK);
  }
  TraceNumber(instance, "TSR: g_fDisableClipHist=%d", static_cast<unsigned>(g_fDisableClipHist));
}

int ClipHistSuppressed() { return g_fDisableClipHist; }

int WaitClipboardNotice(EditorInstance* instance) {
  HWND window = instance->hwndFrame;
  WaitForNotice(window, kNoticeWaitMs);
  if (g_watch.notice) {
    Trace(instance, "TSR: WM_DRAWCLIPBOARD processed in PeekMessage");
    return 1;
  }
  Trace(instance, kNoticeMissedTrace);
  ClipHistOnClipboardChange(instance);
  SuppressClipHist(instance, 0);
  if (window) SetTimer(window, RESIDENT_TIMER_CHAIN_RECOVERY, kChainRecoveryMs, nullptr);
  return 0;
}

void SetBoxMarker(uint32_t box) {
  if (!box) return;
  HGLOBAL marker = GlobalAlloc(GMEM_MOVEABLE, sizeof kBoxText);
  if (!marker) return;
  if (void* p = GlobalLock(marker)) {
    memcpy(p, kBoxText, sizeof kBoxText);
    GlobalUnlock(marker);
  }
  if (!SetClipboardData(CF_DSPTEXT, marker)) GlobalFree(marker);
}

void ClipHistSyncDone(EditorInstance* instance) {
  if (TarnwickSharedMem* helper = instance->shared.link.helper) ShareClipboardPending(helper) = 0;
  if (HANDLE event = OpenClipHistSyncEvent()) SetEvent(event);
}

int PutClipHistEntryOnClipboard(EditorInstance* instance, int index) {
  if (index < 0 || index >= g_watch.list.count) return 0;
  if (!OpenClipboard2(instance->hwndFrame, 0)) return 0;
  EmptyClipboard();
  g_watch.notice = false;
  uint32_t box = 0;
  HGLOBAL copy = ClipHistCopyToFront(&g_watch.list, index, &box);
  if (copy) {
    SuppressClipHist(instance, 1);
    if (!SetClipboardData(CF_UNICODETEXT, copy)) GlobalFree(copy);
    SetBoxMarker(box);
  }
  CloseClipboard();
  return copy != nullptr;
}

void DeleteClipHistFiles() {
  WCHAR path[MAX_PATH * 2];
  for (int program = 0; program < 2; ++program)
    if (ClipHistFileName(program, path, MAX_PATH * 2)) DeleteFileW(path);
}

void FreeClipHistory(EditorInstance* instance) {
  ClipHistClearAll(&g_watch.list);
  if (AutoSave(instance)) DeleteClipHistFiles();
}

void SaveAndFreeClipHistory(EditorInstance* instance) {
  if (g_watch.loaded && ClipHistoryOn(instance) && AutoSave(instance)) SaveClipHist(instance);
  ClipHistFree(&g_watch.list);
  g_watch.loaded = false;
}

void SetClipHistoryDialog(HWND dialog) { g_watch.dialog = dialog; }
HWND ClipHistoryDialogWindow() { return g_watch.dialog; }

bool ClipHistoryTimer(EditorInstance* instance, UINT_PTR id) {
  HWND window = instance->hwndFrame;
  switch (id) {
    case RESIDENT_TIMER_CLIPBOARD_READ:
      KillTimer(window, id);
      Trace(instance, "TSR: IDTIMER_DRAWCLIPBOARD");
      ClipHistOnClipboardChange(instance);
      g_watch.deferredRead = false;
      return true;
    case RESIDENT_TIMER_SUPPRESS_CHECK:
      if (g_watch.deferredRead) {
        TraceNumber(instance, "TSR: IDTIMER_CHECK_DISABLECLIPHIST continue g_fDisableClipHist=%d",
                    static_cast<unsigned>(g_fDisableClipHist));
        return true;
      }
      if (g_fDisableClipHist > 0) {
        TraceNumber(instance, "TSR: IDTIMER_CHECK_DISABLECLIPHIST done g_fDisableClipHist=%d",
                    static_cast<unsigned>(g_fDisableClipHist));
        g_fDisableClipHist = 0;
      }
      KillTimer(window, id);
      return true;
    case RESIDENT_TIMER_CHAIN_RECOVERY: {
      const TarnwickSharedMem* helper = instance->shared.link.helper;
      if (helper && helper->macroState) return true;
      Trace(instance, "TSR: ResumeClipboardViewer");
      ResumeClipboardViewer(instance);
      Trace(instance, "TSR: ResumeClipboardViewer return");
      KillTimer(window, id);
      return true;
    }
    default:
      return false;
  }
}

bool ClipHistoryMessage(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result) {
  *result = 0;
  switch (message) {
    case WMX_WORDS_COLLECT:
      // Completion's words from the history: as private as the entries themselves.
      if (!IsMessageFromEditor(instance, message)) {
        if (wParam) CloseHandle(reinterpret_cast<HANDLE>(wParam));
        return true;
      }
      *result = AnswerWordsRequest(instance, wParam, lParam, CollectClipHistoryWords);
      return true;
    case WMX_WORDS_ABORT:
      return true;
    case WMX_CLIPHIST_POP:
    case WMX_CLIPHIST_GET:
    case WMX_CLIPHIST_CLEAR:
    case WMX_CLIPHIST_FREEALL:
      // The history may hold passwords: what puts its entries on the clipboard, takes them
      // away or erases them is taken only from an editor process of this user.
      if (!IsMessageFromEditor(instance, message)) {
        TraceNumber(instance, "TSR: refused request %u of a program that is no editor", message);
        return true;
      }
      break;
    default:
      break;
  }
  switch (message) {
    case WM_DRAWCLIPBOARD:
    case WM_CLIPBOARDUPDATE:
      OnClipboardNotice(instance, window, message, wParam, lParam);
      return true;
    case WM_CHANGECBCHAIN:
      OnChainChange(window, wParam, lParam);
      return true;
    case WMX_CLIPHIST_POP: {
      Trace(instance, "TSR: POP cliphist");
      if (!OpenClipboard2(window, 0)) {
        ClipHistSyncDone(instance);
        return true;
      }
      EmptyClipboard();
      g_watch.notice = false;
      uint32_t box = 0;
      if (HGLOBAL newest = ClipHistPopNewest(&g_watch.list, &box)) {
        SuppressClipHist(instance, 1);
        // The clipboard owns the block from here.
        if (!SetClipboardData(CF_UNICODETEXT, newest)) GlobalFree(newest);
        SetBoxMarker(box);
      }
      CloseClipboard();
      if (g_fDisableClipHist > 0) WaitClipboardNotice(instance);
      ClipHistSyncDone(instance);
      return true;
    }
    case WMX_CLIPHIST_GET:
      Trace(instance, "TSR: GET cliphist");
      *result = PutClipHistEntryOnClipboard(instance, static_cast<int>(static_cast<INT_PTR>(wParam)));
      if (*result && g_fDisableClipHist > 0) WaitClipboardNotice(instance);
      return true;
    case WMX_CLIPHIST_CLEAR:
      Trace(instance, "TSR: CLEAR cliphist");
      if (wParam == 0) ClipHistClearAll(&g_watch.list);
      else ClipHistRemove(&g_watch.list, static_cast<int>(wParam) - 1);
      if (g_watch.dialog) PostMessageW(g_watch.dialog, WMX_CLIPHIST_CHANGED, 0, 0);
      return true;
    case WMX_CLIPHIST_BEGINWRITE:
      g_watch.notice = false;
      return true;
    case WMX_CLIPHIST_CHECK:
      Trace(instance, "TSR: Check");
      if (ClipHistoryOn(instance) && !g_watch.notice) WaitClipboardNotice(instance);
      return true;
    case WMX_CLIPHIST_FREEALL:
      if (ClipHistoryOn(instance)) FreeClipHistory(instance);
      *result = 1;
      return true;
    case WMX_CLIPHIST_QUERY:
      *result = ClipHistoryOn(instance) && g_watch.list.total != 0;
      return true;
    default:
      return false;
  }
}
