#include "platform/ShareLock.h"

#include <windows.h>

#include "platform/WideApi.h"

int ShareIsProcessAlive(uint32_t processId) {
  if (processId == 0) return 0;
  if (processId == GetCurrentProcessId()) return 1;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) {
    // No such process answers "invalid parameter"; anything else (access denied: a
    // process of another user or elevation) is treated as alive.
    return GetLastError() == ERROR_INVALID_PARAMETER ? 0 : 1;
  }
  DWORD wait = WaitForSingleObject(process, 0);
  CloseHandle(process);
  return wait == WAIT_OBJECT_0 ? 0 : 1;
}

int ShareLockWordTries(void* lockWord, int tries) {
  if (!lockWord) return 0;
  volatile LONG* word = static_cast<volatile LONG*>(lockWord);
  const LONG self = (LONG)GetCurrentProcessId();
  for (int i = 0;; i++) {
    LONG holder = InterlockedCompareExchange(word, self, 0);
    if (holder == 0) return 1;
    if (i >= tries) {
      if (holder != self && !ShareIsProcessAlive((uint32_t)holder))
        return InterlockedCompareExchange(word, self, holder) == holder ? 1 : 0;
      return 0;
    }
    Sleep(1);
  }
}

int ShareLockWord(void* lockWord) { return ShareLockWordTries(lockWord, SHARELOCK_TRIES); }

void ShareUnlockWord(void* lockWord) {
  if (!lockWord) return;
  InterlockedCompareExchange(static_cast<volatile LONG*>(lockWord), 0, (LONG)GetCurrentProcessId());
}

namespace {
HANDLE g_smallMutex = nullptr;
// The mutex is recursive for its owner thread; each thread releases it as often as it took it.
thread_local int g_smallMutexDepth = 0;
}  // namespace

int LockSharedSmallFor(DWORD milliseconds) {
  if (!g_smallMutex) g_smallMutex = CreateMutexW(nullptr, FALSE, L"TarnwickMutexSmall820");
  if (!g_smallMutex) return 0;
  DWORD wait = WaitForSingleObject(g_smallMutex, milliseconds);
  // An abandoned mutex is owned now: its holder ended, and what it guarded is only words
  // that every writer sets whole.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    ++g_smallMutexDepth;
    return 1;
  }
  MessageBoxText(nullptr, "Vessa Editor syncronazation error.", nullptr, MB_SYSTEMMODAL | MB_ICONERROR);
  return 0;
}

int LockSharedSmall() { return LockSharedSmallFor(5000); }

void UnlockSharedSmall() {
  if (g_smallMutexDepth <= 0) return;
  --g_smallMutexDepth;
  ReleaseMutex(g_smallMutex);
}
