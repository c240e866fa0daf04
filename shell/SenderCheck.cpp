#include "shell/SenderCheck.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "platform/ProcessIdentity.h"

namespace {

// What this process is sending right now, one entry per sending thread at most: a send
// can nest (a window asked inside a send may send again), so each entry keeps the one it
// replaced.
struct Send {
  DWORD thread;
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool inProcess;
};
constexpr int kMaxSends = 16;
Send g_sends[kMaxSends];
int g_sendCount = 0;
CRITICAL_SECTION g_lock;
INIT_ONCE g_lockOnce = INIT_ONCE_STATIC_INIT;
WCHAR g_programForTest[MAX_PATH];

BOOL CALLBACK InitLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  return TRUE;
}

void Lock() {
  InitOnceExecuteOnce(&g_lockOnce, InitLock, nullptr, nullptr);
  EnterCriticalSection(&g_lock);
}
void Unlock() { LeaveCriticalSection(&g_lock); }

// Returns the slot, or -1 when the table is full (the send then goes out unclaimed).
int PushSend(const Send& send) {
  Lock();
  int at = g_sendCount < kMaxSends ? g_sendCount++ : -1;
  if (at >= 0) g_sends[at] = send;
  Unlock();
  return at;
}

void PopSend(int at) {
  if (at < 0) return;
  Lock();
  // Sends of several threads may end in any order: close the gap.
  for (int i = at; i + 1 < g_sendCount; ++i) g_sends[i] = g_sends[i + 1];
  --g_sendCount;
  Unlock();
}

bool InsideWindow(HWND window, HWND outer) {
  for (HWND w = window; w; w = GetParent(w))
    if (w == outer) return true;
  return false;
}

bool OwnProgramPath(WCHAR* out, DWORD units) {
  if (g_programForTest[0]) {
    lstrcpynW(out, g_programForTest, static_cast<int>(units));
    return true;
  }
  DWORD n = GetModuleFileNameW(nullptr, out, units);
  return n > 0 && n < units;
}

// Asks one window whether its process sends `message` to this frame now.
bool ClaimsTheSend(HWND candidate, UINT message, HWND frame) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(candidate, WMX_CONFIRM_SENDER, message, reinterpret_cast<LPARAM>(frame), SMTO_ABORTIFHUNG,
                           1000, &answer))
    return false;
  return answer == 1;
}

constexpr const WCHAR* kProofClass = L"Tarnwick32SenderProof";

LRESULT CALLBACK ProofWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMX_CONFIRM_SENDER) return AnswerSenderQuestion(wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A sender that has no listed window (a starting editor hands its start to a standby
// editor before it has one) is asked through a message-only window of its own.
void EnsureProofWindow() {
  static DWORD thread = 0;
  static HWND window = nullptr;
  if (window && thread == GetCurrentThreadId() && IsWindow(window)) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ProofWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kProofClass;
  RegisterClassW(&wc);
  HWND made = CreateWindowExW(0, kProofClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!made) return;
  window = made;
  thread = GetCurrentThreadId();
}

}  // namespace

LRESULT SendAsEditor(HWND target, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, DWORD_PTR* answer) {
  EnsureProofWindow();
  Send send = {GetCurrentThreadId(), target, message, wParam, lParam, false};
  int at = PushSend(send);
  DWORD_PTR result = 0;
  LRESULT sent = SendMessageTimeoutW(target, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &result);
  PopSend(at);
  if (answer) *answer = result;
  return sent;
}

int BeginEditorSend(HWND target, UINT message) {
  EnsureProofWindow();
  Send send = {GetCurrentThreadId(), target, message, 0, 0, false};
  return PushSend(send);
}

void EndEditorSend(int token) { PopSend(token); }

LRESULT AnswerSenderQuestion(WPARAM message, LPARAM askingFrame) {
  HWND frame = reinterpret_cast<HWND>(askingFrame);
  if (!frame) return 0;
  LRESULT claimed = 0;
  Lock();
  for (int i = 0; i < g_sendCount && !claimed; ++i) {
    const Send& s = g_sends[i];
    if (!s.inProcess && s.message == static_cast<UINT>(message) && InsideWindow(s.target, frame)) claimed = 1;
  }
  Unlock();
  return claimed;
}

int IsEditorProcess(DWORD processId) {
  WCHAR own[MAX_PATH * 2];
  if (!OwnProgramPath(own, MAX_PATH * 2) || !ProcessRunsProgram(processId, own)) return 0;
  return ProcessOfSameUser(processId);
}

int IsMessageFromEditor(EditorInstance* instance, UINT message) {
  // A posted message names nobody, and this thread's own sends never carry these.
  if ((InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != ISMEX_SEND) return 0;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!view || !frame) return 0;
  constexpr int kMaxProofs = 64;
  HWND candidates[WINDOW_TABLE_MAX + 1 + kMaxProofs];
  int n = 0;
  int count = ShareWindowCount(view);
  for (int i = 0; i < count; ++i) {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->windows[i].frame));
    if (w && w != frame) candidates[n++] = w;
  }
  if (instance->shared.link.helper) {
    HWND resident = reinterpret_cast<HWND>(static_cast<uintptr_t>(instance->shared.link.helper->residentWindow));
    if (resident && resident != frame) candidates[n++] = resident;
  }
  for (HWND proof = nullptr; n < WINDOW_TABLE_MAX + 1 + kMaxProofs;) {
    proof = FindWindowExW(HWND_MESSAGE, proof, kProofClass, nullptr);
    if (!proof) break;
    candidates[n++] = proof;
  }
  for (int i = 0; i < n; ++i) {
    HWND w = candidates[i];
    DWORD processId = 0;
    if (!IsWindow(w) || !GetWindowThreadProcessId(w, &processId)) continue;
    // The listed window must live in an editor process before it is even asked: the
    // table is a named mapping any program of the desktop could write.
    if (!IsEditorProcess(processId)) continue;
    if (ClaimsTheSend(w, message, frame)) return 1;
  }
  return 0;
}

LRESULT SendInProcess(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  Send send = {GetCurrentThreadId(), target, message, wParam, lParam, true};
  int at = PushSend(send);
  LRESULT result = SendMessageW(target, message, wParam, lParam);
  PopSend(at);
  return result;
}

int IsInProcessSend(UINT message, WPARAM wParam, LPARAM lParam) {
  int found = 0;
  Lock();
  for (int i = 0; i < g_sendCount && !found; ++i) {
    const Send& s = g_sends[i];
    found = s.inProcess && s.message == message && s.wParam == wParam && s.lParam == lParam;
  }
  Unlock();
  return found;
}

void SetEditorProgramPathForTest(const WCHAR* path) {
  if (path) lstrcpynW(g_programForTest, path, MAX_PATH);
  else g_programForTest[0] = 0;
}
