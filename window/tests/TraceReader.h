// The message trace of a real editor, read from its memory by a test beside it, and the
// posted barrier built on it: a message posted to one of the editor's windows is taken
// after every message posted to its thread before it, so once the trace shows the barrier
// taken, whatever those messages would have done is done (a window closed, say).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "platform/CrashReport.h"

struct TraceEvent {
  int32_t kind, tag;
  uint32_t message;
  uint64_t wParam;
};

// The editor's message trace, oldest first, read from its memory.
class TraceReader {
 public:
  explicit TraceReader(HANDLE process) : process_(process) {
    std::wstring program = BinFolder() + L"\\Vessa.exe";
    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    HMODULE remote = RemoteModule(process, L"Vessa.exe");
    if (!image || !remote) return;
    auto at = [&](const char* name) -> uintptr_t {
      FARPROC local = GetProcAddress(image, name);
      return local ? reinterpret_cast<uintptr_t>(remote) + (reinterpret_cast<uintptr_t>(local) -
                                                             reinterpret_cast<uintptr_t>(image))
                   : 0;
    };
    ring_ = at("g_MsgTrace");
    index_ = at("g_nMsgTraceIndex");
    FreeLibrary(image);
  }
  bool Ready() const { return ring_ && index_; }
  std::vector<TraceEvent> Read() const {
    std::vector<TraceEvent> events;
    std::vector<MSGTRACE_ENTRY> ring(MSGTRACE_RING_SIZE);
    LONG oldest = 0;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process_, reinterpret_cast<void*>(ring_), ring.data(), ring.size() * sizeof(MSGTRACE_ENTRY),
                           &got) ||
        !ReadProcessMemory(process_, reinterpret_cast<void*>(index_), &oldest, sizeof oldest, &got))
      return events;
    for (int i = 0; i < MSGTRACE_RING_SIZE; ++i) {
      const MSGTRACE_ENTRY& e = ring[(oldest + i) % MSGTRACE_RING_SIZE];
      if (e.time) events.push_back({e.kind, e.tag, e.message, e.wParam});
    }
    return events;
  }
 private:
  HANDLE process_;
  uintptr_t ring_ = 0, index_ = 0;
};


// Posts WM_NULL with a mark of its own to window (a frame or text window, traced with tag)
// and waits until the editor has taken it. The mark, or 0 when it was not taken within
// waitMs (the editor hung, or the window went before it).
inline uint64_t PostedMark(const TraceReader& trace, HWND window, int32_t tag, DWORD waitMs = 20000) {
  static uint64_t marks = 0x7B5A0000;
  const uint64_t mark = ++marks;
  if (!trace.Ready() || !PostMessageW(window, WM_NULL, static_cast<WPARAM>(mark), 0)) return 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < waitMs; Sleep(20))
    for (const TraceEvent& e : trace.Read())
      if (e.kind == MSGTRACE_RETURN && e.tag == tag && e.message == WM_NULL && e.wParam == mark) return mark;
  return 0;
}

inline bool PostedBarrier(const TraceReader& trace, HWND window, int32_t tag, DWORD waitMs = 20000) {
  return PostedMark(trace, window, tag, waitMs) != 0;
}

// Whether the window traced with tag has returned from message since the barrier with the
// mark was taken (also when the mark has left the ring: the barrier is then long past, and
// the message is looked for in all that is left).
inline bool TakenSinceMark(const TraceReader& trace, uint64_t mark, int32_t tag, uint32_t message) {
  const std::vector<TraceEvent> events = trace.Read();
  size_t from = 0;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].message == WM_NULL && events[i].wParam == mark) from = i + 1;
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == MSGTRACE_RETURN && events[i].tag == tag && events[i].message == message) return true;
  return false;
}
