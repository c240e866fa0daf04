#include "files/PreRead.h"
#include "platform/InternalError.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include <string.h>

namespace {

const char* g_pathField;
HANDLE g_thread;
DWORD g_threadId;
volatile LONG g_filesRead;
volatile LONG64 g_bytesRead;
volatile LONG g_requestsTaken, g_requestsFinished;

bool PostedMessageWaits() { return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) != 0; }

void PreReadFile(const char* path) {
  char drive[4] = {path[0], ':', '\\', 0};
  UINT type = GetDriveTypeA(drive);
  if (type != DRIVE_FIXED && type != DRIVE_REMOTE) return;
  if (PostedMessageWaits()) return;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  SetErrorMode(0);
  if (file == INVALID_HANDLE_VALUE) return;
  InterlockedIncrement(&g_filesRead);
  char buffer[PREREAD_CHUNK];
  for (int i = 0; i < PREREAD_MAX_CHUNKS && !PostedMessageWaits(); ++i) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, PREREAD_CHUNK, &got, nullptr)) break;
    InterlockedAdd64(&g_bytesRead, got);
    if (got < PREREAD_CHUNK) break;
  }
  CloseHandle(file);
}

DWORD WINAPI PreReadThread(void* ready) {
  MSG msg;
  // The queue exists before the starter returns, so that no request is lost.
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(static_cast<HANDLE>(ready));
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) ExitThread(0);
    if (msg.message != PREREAD_REQUEST) continue;
    InterlockedIncrement(&g_requestsTaken);
    // Only the latest request counts.
    MSG later;
    while (PeekMessageW(&later, nullptr, PREREAD_REQUEST, PREREAD_REQUEST, PM_REMOVE)) InterlockedIncrement(&g_requestsTaken);
    if (g_pathField) {
      char path[MAX_PATH];
      memcpy(path, g_pathField, MAX_PATH);
      path[MAX_PATH - 1] = 0;
      if (IsPreReadPath(path)) PreReadFile(path);
    }
    InterlockedIncrement(&g_requestsFinished);
  }
}

}  // namespace

int IsPreReadPath(const char* path) {
  char c = path[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || path[1] != ':' || path[2] != '\\' || !path[3]) return 0;
  // The extension of the file name (a dot inside a folder name is none).
  const char* end = path + strlen(path);
  const char* name = path + 3;
  const char* dot = nullptr;
  for (const char* p = path + 3; p < end;) {
    int n = InternalCharBytes(p, end);
    if (n == 1 && *p == '\\') name = p + 1, dot = nullptr;
    else if (n == 1 && *p == '.' && p >= name) dot = p;
    p += n;
  }
  return dot && dot[1] ? 1 : 0;
}

DWORD StartPreReadThread(const char* pathField) {
  g_pathField = pathField;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_thread = ready ? CreateThread(nullptr, 8192, PreReadThread, ready, 0, &g_threadId) : nullptr;
  if (!g_thread) {
    if (ready) CloseHandle(ready);
    g_threadId = 0;
    return 0;
  }
  SetThreadPriority(g_thread, THREAD_PRIORITY_IDLE);
  WaitForSingleObject(ready, 5000);
  CloseHandle(ready);
  return g_threadId;
}

void StopPreReadThread() {
  if (!g_threadId) return;
  PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
  if (g_thread) {
    // A read in progress ends at its next chunk (the quit is a posted message); a thread
    // that does not end in time is reported and left to end by itself.
    if (WaitForSingleObject(g_thread, 5000) != WAIT_OBJECT_0)
      TW_INTERNAL_ERROR("The pre-read thread did not stop in time; it is left to end by itself.");
    CloseHandle(g_thread);
  }
  g_thread = nullptr;
  g_threadId = 0;
}

void PreReadRequestCounts(LONG* taken, LONG* finished) {
  // Finished first: a request counted finished was counted taken before it.
  *finished = g_requestsFinished;
  *taken = g_requestsTaken;
}

LONG PreReadFileCount() { return g_filesRead; }
LONG64 PreReadByteCount() { return g_bytesRead; }
