#include "app/CommonFrame.h"
#include "app/InstanceLife.h"

#include <ole2.h>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "config/EnvSettings.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "window/CommonFrameProc.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"

namespace {

constexpr DWORD kCreateWaitMs = 5000;
constexpr DWORD kPingLimitMs = 5000;
constexpr DWORD kFrameStackBytes = 8192;
constexpr int kEndWaitSteps = 30;
constexpr DWORD kEndWaitStepMs = 100;
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Handed from the requester to the new thread. Both hold a reference: the block stays
// valid until the thread has set the event, also when the requester gave up waiting.
struct StartBlock {
  LONG references;
  int group;
  EditorInstance* resident;
  HWND frame;        // written by the thread before it sets the event
  HANDLE event;
};

struct FrameThread {
  HANDLE thread;
  HWND frame;
};

CRITICAL_SECTION g_tableLock;
bool g_tableReady = false;
FrameThread g_threads[COMMON_FRAME_THREADS_MAX];
int g_running = 0;

void EnsureTable() {
  if (g_tableReady) return;
  InitializeCriticalSection(&g_tableLock);
  g_tableReady = true;
}

void ReleaseBlock(StartBlock* b) {
  if (InterlockedDecrement(&b->references) != 0) return;
  CloseHandle(b->event);
  TW_FREE(b);
}

int Enter(HANDLE thread) {
  EnterCriticalSection(&g_tableLock);
  int slot = -1;
  for (int i = 0; i < COMMON_FRAME_THREADS_MAX && slot < 0; ++i)
    if (!g_threads[i].thread) slot = i;
  if (slot >= 0) {
    g_threads[slot].thread = thread;
    g_threads[slot].frame = nullptr;
    ++g_running;
  }
  LeaveCriticalSection(&g_tableLock);
  return slot;
}

void NoteFrame(int slot, HWND frame) {
  if (slot < 0) return;
  EnterCriticalSection(&g_tableLock);
  g_threads[slot].frame = frame;
  LeaveCriticalSection(&g_tableLock);
}

void Leave(int slot) {
  if (slot < 0) return;
  EnterCriticalSection(&g_tableLock);
  if (g_threads[slot].thread) CloseHandle(g_threads[slot].thread);
  g_threads[slot] = {};
  --g_running;
  LeaveCriticalSection(&g_tableLock);
}

// The frame instance borrows the resident instance's views of the shared blocks: it lives
// and ends inside the resident process, which leaves the blocks only after its frames.
EditorInstance* MakeFrameInstance(StartBlock* b) {
  auto* frame = static_cast<EditorInstance*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(EditorInstance)));
  if (!frame) return nullptr;
  ConstructEditorInstance(frame);
  if (!InitAppObject(frame)) {
    ExitInstance(frame);
    TW_FREE(frame);
    return nullptr;
  }
  frame->fCommonFrame = 1;
  frame->fResident = 1;
  frame->nTabGroup = b->group;
  frame->tabs.missCount = -1;
  const SharedMemLink& link = b->resident->shared.link;
  frame->shared.link.view = link.view;
  frame->shared.link.helper = link.helper;
  frame->shared.link.helperBytes = link.helperBytes;
  LoadEnvSettings(&frame->config);
  return frame;
}

void EndFrameInstance(EditorInstance* frame) {
  frame->shared.link.view = nullptr;
  frame->shared.link.helper = nullptr;
  ExitInstance(frame);
  FreeSettingsRecord(&frame->config.live);
  FreeSettingsRecord(&frame->config.snapshot);
  TW_FREE(frame);
}

DWORD WINAPI CommonFrameThread(void* parameter) {
  auto* b = static_cast<StartBlock*>(parameter);
  HANDLE self = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE, DUPLICATE_SAME_ACCESS);
  const int slot = Enter(self);
  const HRESULT ole = OleInitialize(nullptr);
  EditorInstance* resident = b->resident;
  EditorInstance* frame = MakeFrameInstance(b);
  HWND window = nullptr;
  if (frame) {
    window = CreateWindowExW(0, L"Tarnwick32Class", L"", kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), frame);
    if (window) {
      // A frame that no editor has joined yet is idle: hidden and disabled.
      EnableWindow(window, FALSE);
      StartFrameEnableTimer(frame);
    }
  }
  NoteFrame(slot, window);
  b->frame = window;
  SetEvent(b->event);
  ReleaseBlock(b);
  bool crashed = false;
  if (window) {
    try {
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } catch (...) {
      crashed = true;
    }
  }
  if (crashed) {
    // The frame's tab goes out of tab mode; the instance is left as it is.
    char text[160];
    snprintf(text, sizeof text, "Error occurs at tab mode common frame.\nException code=%08X addr=%016llX", 0u, 0ull);
    ShowMessageEx(frame, text, window, MB_ICONERROR);
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsFrameClassWindow(c)) {
        ForwardMessage(c, WM_COMMAND, CMD_TAB_MODE, 0);
        break;
      }
    if (HWND r = resident->hwndFrame) PostMessageW(r, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
  } else if (frame) {
    EndFrameInstance(frame);
  }
  Leave(slot);
  if (SUCCEEDED(ole)) OleUninitialize();
  return 0;
}

HWND NewFrame(EditorInstance* resident, LPARAM argument) {
  EnsureTable();
  auto* b = static_cast<StartBlock*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(StartBlock)));
  if (!b) return nullptr;
  b->references = 2;
  b->group = LOWORD(argument);
  b->resident = resident;
  b->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = b->event ? CreateThread(nullptr, kFrameStackBytes, CommonFrameThread, b, 0, nullptr) : nullptr;
  if (!thread) {
    if (b->event) CloseHandle(b->event);
    TW_FREE(b);
    return nullptr;
  }
  CloseHandle(thread);
  HWND frame = nullptr;
  for (;;) {
    if (WaitForSingleObject(b->event, kCreateWaitMs) == WAIT_OBJECT_0) {
      frame = b->frame;
      break;
    }
    if (ShowMessageEx(resident, "Common frame create timeout.\nContinue?", nullptr,
                      MB_YESNO | MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND) != IDYES)
      break;
  }
  ReleaseBlock(b);
  if (!frame) return nullptr;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(frame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_PING, 0, SMTO_ABORTIFHUNG, 1, &answer) &&
        answer == COMMFRAMECTL_PING)
      break;
    if (GetTickCount() - start > kPingLimitMs) {
      ShowMessageEx(resident, "Internal error at CTO_COMMFRAME_CREATE", nullptr, MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
      break;
    }
    Sleep(1);
  }
  if (argument & 0x10000) SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return frame;
}

}  // namespace

HWND MakeCommonFrame(EditorInstance* resident, LPARAM argument) { return NewFrame(resident, argument); }

int RunningFrameThreads() {
  if (!g_tableReady) return 0;
  EnterCriticalSection(&g_tableLock);
  const int n = g_running;
  LeaveCriticalSection(&g_tableLock);
  return n;
}

bool CommonFramesInUse(EditorInstance* resident) {
  const TarnwickShareMem2ex* s = resident->shared.link.view;
  if (!s) return false;
  for (const TAB_GROUP& g : s->tabGroups) {
    HWND frame = TabWindow(g.commonFrame);
    if (frame && IsWindow(frame) && !IsIdleFrame(resident, frame)) return true;
  }
  return false;
}

void EndFrameThreads(EditorInstance* resident) {
  if (!g_tableReady) return;
  EnterCriticalSection(&g_tableLock);
  for (const FrameThread& t : g_threads)
    if (t.thread && t.frame) PostMessageW(t.frame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 2);
  LeaveCriticalSection(&g_tableLock);
  for (int i = 0; i < kEndWaitSteps && RunningFrameThreads() > 0; ++i) Sleep(kEndWaitStepMs);
  if (const int left = RunningFrameThreads()) {
    char text[64];
    snprintf(text, sizeof text, "TSR: %d common frame threads did not end", left);
    TsrTrace(resident, text, __LINE__);
  }
}
