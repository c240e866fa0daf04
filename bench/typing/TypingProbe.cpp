// TypingProbe.dll: a message hook the typing benchmark puts on the editor's window
// thread. When the loop takes the benchmark's posted start message, the hook sends the
// burst of characters to the text window from that thread: each WM_CHAR is then a call
// of the window procedure, with no message loop between two characters, so the window
// never paints in between and no message crosses a process. What it times is the
// edit alone, all of the window's own work for a typed character included.
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/typing/TypingProbe.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK TypingProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  MSG* m = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && m && m->message == WM_NULL && m->wParam == kTypingProbeWParam &&
      m->lParam == kTypingProbeLParam) {
    m->wParam = 0;
    m->lParam = 0;
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kTypingProbeBlockName);
    HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, kTypingProbeDoneName);
    auto* block = mapping ? static_cast<TypingProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TypingProbeBlock)))
                          : nullptr;
    if (block) {
      const LONG count = block->count;
      const double t0 = BenchSeconds();
      LONG i = 0;
      for (; i < count && IsWindow(m->hwnd); i++) SendMessageW(m->hwnd, WM_CHAR, 'a' + i % 26, 1);
      block->seconds = BenchSeconds() - t0;
      block->typed = i;
      UnmapViewOfFile(block);
    }
    if (done) SetEvent(done);
    if (done) CloseHandle(done);
    if (mapping) CloseHandle(mapping);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
