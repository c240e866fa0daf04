#include "macro/MacroHandOver.h"

#include <string.h>

#include "macro/MacroHelpers.h"
#include "macro/MacroLoad.h"
#include "macro/MacroMessages.h"
#include "macro/MacroStatements.h"
#include "platform/CrossProcess.h"
#include "platform/LateBound.h"
#include "platform/Messages.h"

namespace {

// Process-wide: every window of the process hands its macro on from the same thread.
HWND g_followWindow = nullptr;
bool g_newWindowWait = false;
HANDLE g_newWindowEvent = nullptr;

constexpr DWORD kNewWindowWaitMs = 10000;
constexpr DWORD kActivationWaitMs = 1000;  // how long a window asked to the front may take
constexpr DWORD kBusyWaitMs = 10000;
constexpr DWORD kHandOverSendMs = 5000;
constexpr int kNotHandledRetries = 10;

const char kNoResponse[] = "No response error at switching macro.";
const char kChangingError[] = "Macro window changing error.";

void ForgetNewWindowEvent() {
  if (g_newWindowEvent) CloseHandle(g_newWindowEvent);
  g_newWindowEvent = nullptr;
  g_newWindowWait = false;
}

// The 10 s without an answer ran out: Retry waits again, anything else gives up. With the
// error mode set by seterrormode the wait goes on without asking.
bool AskToWaitAgain(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (MacroHostShared(host) && MacroHostShared(host)->macroSwitchFlagInverted) return true;
  HWND top = MacroHostOuter(host);
  if (top) {
    FLASHWINFO flash = {sizeof flash, top, FLASHW_ALL, 5, 0};
    LateFlashWindowEx(&flash);
  }
  return MacroHostBox(host, kNoResponse, nullptr, MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR | MB_RETRYCANCEL) ==
         IDRETRY;
}

// Waits for the new window's message loop while serving this window's messages; the new
// window, or null when the wait was given up or the macro was stopped (*stopped).
HWND WaitForNewWindow(MACRO_RUN_STATE* rs, bool* stopped) {
  TarnwickSharedMem* helper = MacroHostHelper(rs->host);
  *stopped = false;
  for (;;) {
    const DWORD start = GetTickCount();
    for (;;) {
      if (helper && helper->firstLoopWindow) return reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->firstLoopWindow));
      const DWORD spent = GetTickCount() - start;
      if (spent >= kNewWindowWaitMs) break;
      DWORD r = g_newWindowEvent ? MsgWaitForMultipleObjects(1, &g_newWindowEvent, FALSE, kNewWindowWaitMs - spent, QS_ALLINPUT)
                                 : MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      if (r == WAIT_OBJECT_0 && g_newWindowEvent) {
        if (helper && helper->firstLoopWindow) return reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->firstLoopWindow));
        ResetEvent(g_newWindowEvent);  // another start's signal: keep waiting for ours
        continue;
      }
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        int code = 0;
        if (m.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(m.wParam));
          *stopped = true;
          return nullptr;
        }
        if (HandleMacroMessage(rs, &m, 0, &code)) {
          *stopped = true;
          return nullptr;
        }
      }
    }
    if (!AskToWaitAgain(rs)) return nullptr;
  }
}

// Fills the record from the run state; the code mapping is duplicated into the target.
void FillSwitchInfo(MACRO_RUN_STATE* rs, MACRO_SWITCH_INFO* info, HWND target, unsigned kind) {
  memset(info, 0, sizeof *info);
  info->codeEnd = static_cast<uint32_t>(rs->codeEnd - rs->codeStart);
  info->resume = static_cast<uint32_t>(rs->current - rs->codeStart);
  info->breakDisabled = static_cast<uint8_t>(rs->breakDisabled);
  info->debugOutput = rs->debugOutput;
  info->titleChanged = rs->titleChanged;
  info->fontChangeMode = rs->fontChangeMode;
  int depth = rs->callDepth < 0 ? 0 : rs->callDepth > MACRO_CALL_DEPTH ? MACRO_CALL_DEPTH : rs->callDepth;
  info->callDepth = depth;
  for (int i = 0; i < depth; ++i) info->callReturns[i] = static_cast<uint32_t>(rs->callReturns[i] - rs->codeStart);
  if (rs->codeMapping)
    info->codeMapping = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(DuplicateHandleToWindow(target, rs->codeMapping)));
  info->startTick = rs->startTick;
  info->startTime = rs->startTime;
  memcpy(info->fileName, rs->fileName, sizeof info->fileName);
  info->fileName[sizeof info->fileName - 1] = 0;
  info->fileNameOffset = rs->fileNameOffset;
  info->runFlags = rs->runFlags;
  info->kind = static_cast<uint16_t>(kind);
  info->status = *rs->host->result;
}

void CloseRemoteHandle(HWND target, uint64_t remote) {
  if (!remote) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  HANDLE process = pid ? OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid) : nullptr;
  if (!process) return;
  DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(remote)), nullptr, nullptr, 0, FALSE,
                  DUPLICATE_CLOSE_SOURCE);
  CloseHandle(process);
}

// Sends the record until the target takes it, fails it, or gives no answer. A busy target
// is asked again for 10 s at a time, the user deciding after each; each send carries a
// handle of its own, since the target closes what it did not take.
int SendSwitchInfo(MACRO_RUN_STATE* rs, HWND target, HANDLE mapping) {
  int notHandled = 0;
  DWORD busySince = 0;
  for (;;) {
    HANDLE remote = DuplicateHandleToWindow(target, mapping);
    if (!remote) return MACRO_HANDOVER_NOT_HANDLED;
    DWORD_PTR answer = 0;
    MacroHost* host = rs->host;
    const WPARAM handle = reinterpret_cast<WPARAM>(remote);
    const LRESULT sent =
        host->sendToEditor ? host->sendToEditor(host, target, WMX_MACRO_HANDOVER, handle, 0, kHandOverSendMs, &answer)
                           : SendMessageTimeoutW(target, WMX_MACRO_HANDOVER, handle, 0, SMTO_ABORTIFHUNG, kHandOverSendMs,
                                                 &answer);
    if (!sent) answer = MACRO_HANDOVER_NOT_HANDLED;
    if (answer == MACRO_HANDOVER_TAKEN || answer == MACRO_HANDOVER_FAILED) return static_cast<int>(answer);
    if (answer == MACRO_HANDOVER_BUSY) {
      notHandled = 0;
      if (!busySince) busySince = GetTickCount();
      if (GetTickCount() - busySince >= kBusyWaitMs) {
        if (!AskToWaitAgain(rs)) return MACRO_HANDOVER_BUSY;
        busySince = GetTickCount();
      }
    } else {
      // Not handled: the handle may still sit in the target; take it back.
      CloseRemoteHandle(target, reinterpret_cast<uintptr_t>(remote));
      if (++notHandled > kNotHandledRetries) return MACRO_HANDOVER_NOT_HANDLED;
    }
    Sleep(10);
    if (!IsWindow(target)) return MACRO_HANDOVER_NOT_HANDLED;
  }
}

}  // namespace

void SetMacroFollowWindow(HWND window) { g_followWindow = window; }

void PrepareNewWindowWait(MacroHost* host) {
  if (!g_newWindowEvent) g_newWindowEvent = CreateEventW(nullptr, TRUE, FALSE, L"TarnwickStartMainLoopEvent");
  if (g_newWindowEvent) ResetEvent(g_newWindowEvent);
  if (MacroHostHelper(host)) MacroHostHelper(host)->firstLoopWindow = 0;
  g_newWindowWait = true;
}

void CancelNewWindowWait() { ForgetNewWindowEvent(); }

const uint8_t* SwitchMacroWindow(MACRO_RUN_STATE* rs, const uint8_t* next, unsigned kind) {
  MacroHost* host = rs->host;
  if (EditModeGuard(rs)) return nullptr;
  if (rs->directMode) return next;
  if (rs->repeatPlay) rs->repeatStopReason = 1;
  rs->current = next;
  HWND target = g_followWindow;
  if (g_newWindowWait) {
    g_newWindowWait = false;
    bool stopped = false;
    target = WaitForNewWindow(rs, &stopped);
    ForgetNewWindowEvent();
    if (!target) return nullptr;
    g_followWindow = target;
  }
  if (!target || target == MacroHostFrame(host)) return next;
  if (!IsWindow(target)) {
    g_followWindow = nullptr;
    return next;
  }
  if (!IsEditorFrame(target)) return next;
  if (GetForegroundWindow() != target) SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  g_followWindow = nullptr;
  if (!next || next >= rs->codeEnd) return next;

  HANDLE mapping = CreateSharedMemory(sizeof(MACRO_SWITCH_INFO));
  auto* info = mapping ? static_cast<MACRO_SWITCH_INFO*>(MapSharedMemory(mapping)) : nullptr;
  if (!info) {
    if (mapping) CloseHandle(mapping);
    return next;
  }
  MacroEngine* e = rs->engine;
  e->VarUnlock();
  FillSwitchInfo(rs, info, target, kind);
  if (rs->breakDisabled) GreyCloseItem(rs, 0);
  const uint64_t code = info->codeMapping;
  UnmapViewOfFile(info);
  e->SwitchProcess(target);
  const int answer = SendSwitchInfo(rs, target, mapping);
  CloseHandle(mapping);
  if (answer == MACRO_HANDOVER_TAKEN) {
    rs->handedOver = 1;
    e->CloseHandleAfterDup();
    return nullptr;
  }
  // The macro stays here: the store comes back and the run ends through the normal end.
  CloseRemoteHandle(target, code);
  e->CancelSwitchProcess();
  e->VarLock();
  if (answer == MACRO_HANDOVER_NOT_HANDLED) {
    MacroHostBox(host, kChangingError, nullptr, 0);
    ClearMacroRunGuard(rs);
  }
  return nullptr;
}

const uint8_t* FollowSearchWindow(MACRO_RUN_STATE* rs, const uint8_t* next) {
  MacroHost* host = rs->host;
  TarnwickSharedMem* h = MacroHostHelper(host);
  if (!h || !h->searchLinkNext || !h->searchPosition) return next;
  // The search marks the field while it is still telling the next window; that window
  // may be sending to this one meanwhile, so sent messages are served while waiting.
  const volatile uint64_t* field = &h->searchPosition;
  for (const DWORD start = GetTickCount(); *field == static_cast<uint64_t>(-1);) {
    MSG m;
    if (HIWORD(GetQueueStatus(QS_SENDMESSAGE))) PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(10);
    if (GetTickCount() - start > kNewWindowWaitMs) return next;
  }
  HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(*field));
  if (!target || target == MacroHostFrame(host) || !IsWindow(target)) return next;
  AnnounceWindowChange(rs);
  HWND top = GetAncestor(target, GA_ROOT);
  if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
  SetForegroundWindow(top);
  // The activation may come a moment later (it crosses to another process and, under some
  // window systems, to the display server): the macro stays here only when it does not come.
  HWND own = MacroHostOuter(host);
  for (const DWORD start = GetTickCount(); GetForegroundWindow() == own;) {
    if (GetTickCount() - start > kActivationWaitMs) return next;
    MSG m;
    if (HIWORD(GetQueueStatus(QS_SENDMESSAGE))) PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(10);
  }
  g_followWindow = target;
  return SwitchMacroWindow(rs, next, 0);
}

int ReceiveSwitchedMacro(MACRO_RUN_STATE* rs, HANDLE mapping) {
  MacroHost* host = rs->host;
  auto* info = mapping ? static_cast<const MACRO_SWITCH_INFO*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (!info) {
    if (mapping) CloseHandle(mapping);
    return MACRO_HANDOVER_FAILED;
  }
  CloseMacroCode(rs);
  HANDLE code = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(info->codeMapping));
  const uint8_t* start;
  uint32_t limit;
  if (code) {
    rs->codeView = static_cast<uint8_t*>(MapViewOfFile(code, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!rs->codeView) {
      CloseHandle(code);
      UnmapViewOfFile(info);
      CloseHandle(mapping);
      return MACRO_HANDOVER_FAILED;
    }
    rs->codeMapping = code;
    start = rs->codeView;
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(start, &region, sizeof region);
    limit = static_cast<uint32_t>(region.RegionSize);
  } else {
    if (!MacroHostShared(host)) {
      UnmapViewOfFile(info);
      CloseHandle(mapping);
      return MACRO_HANDOVER_FAILED;
    }
    start = MacroHostShared(host)->keyMacro.code;
    limit = KEYMACRO_CODE_BYTES;
  }
  // Positions from another process are held to the code they point into.
  const uint32_t end = info->codeEnd <= limit ? info->codeEnd : limit;
  rs->codeStart = start;
  rs->codeEnd = start + end;
  rs->directMode = rs->directOption = 0;
  rs->current = start + (info->resume <= end ? info->resume : end);
  rs->breakDisabled = info->breakDisabled;
  if (rs->breakDisabled) GreyCloseItem(rs, 1);
  rs->debugOutput = info->debugOutput;
  rs->titleChanged = info->titleChanged;
  rs->fontChangeMode = info->fontChangeMode;
  rs->startTick = info->startTick;
  rs->startTime = info->startTime;
  memcpy(rs->fileName, info->fileName, sizeof rs->fileName);
  rs->fileName[sizeof rs->fileName - 1] = 0;
  rs->fileNameOffset = info->fileNameOffset >= 0 && info->fileNameOffset < 260 ? info->fileNameOffset : 0;
  rs->runFlags = info->runFlags;
  if (info->kind >= 66 && info->kind <= 68) {
    *host->result = info->status;
    if (MacroHostHelper(host)) MacroHostHelper(host)->macroHandOverState = 2;
  }
  const int depth = info->callDepth < 0 ? 0 : info->callDepth > MACRO_CALL_DEPTH ? MACRO_CALL_DEPTH : info->callDepth;
  rs->callDepth = depth;
  for (int i = 0; i < depth; ++i) rs->callReturns[i] = start + (info->callReturns[i] <= end ? info->callReturns[i] : end);
  UnmapViewOfFile(info);
  CloseHandle(mapping);
  rs->queuedKeyCount = 0;
  rs->takenOver = 1;
  PostMessageW(MacroHostFrame(host), WMX_MACRO_RESUME, 0, 0);
  return MACRO_HANDOVER_TAKEN;
}
