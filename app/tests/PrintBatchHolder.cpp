// Holds the batch print's turn for a test, as an editor whose print does not end would:
//   PrintBatchHolder <ready event> <release event>
// takes the mutex "TarnwickPrintBatch", sets the ready event, and lets the turn go when the
// release event is set (or after 60 s, so that a test that died leaves nothing behind).
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 1;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickPrintBatch");
  if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 2;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
  if (!ready || !release) return 3;
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
