// The tests' one way to wait: on state the code under test reaches, never for a fixed time.
// The bound only keeps a failing case from hanging; the answer says whether the state came.
#pragma once
#include <windows.h>

// Asks done() every 20 ms until it holds or ms have passed; whether it held.
template <typename Done>
bool WaitFor(Done done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return done();
    Sleep(20);
  }
  return true;
}

// The same for state that this thread's own windows reach: the thread's messages are
// dispatched between the asks.
template <typename Done>
bool PumpUntil(Done done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}
