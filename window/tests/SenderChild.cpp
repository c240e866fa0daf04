// A process that sends one message to a window of the test, the way an editor does
// (SenderCheck.h) or the way any other program could:
//   WindowSenderChild editor|plain|post|claim-other <window> <message> <wParam> <lParam>
// editor: SendAsEditor; plain: SendMessageTimeout; post: PostMessage; claim-other: first
// an editor's send to another window, then a plain send to this one. Exit code: the answer.
#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include "shell/SenderCheck.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) return 1000;
  HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(argv[2], nullptr, 0)));
  UINT message = static_cast<UINT>(wcstoul(argv[3], nullptr, 0));
  WPARAM wParam = static_cast<WPARAM>(wcstoull(argv[4], nullptr, 0));
  LPARAM lParam = static_cast<LPARAM>(wcstoll(argv[5], nullptr, 0));
  DWORD_PTR answer = 0;
  if (wcscmp(argv[1], L"editor") == 0) {
    if (!SendAsEditor(target, message, wParam, lParam, 10000, &answer)) return 1001;
  } else if (wcscmp(argv[1], L"plain") == 0) {
    if (!SendMessageTimeoutW(target, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer)) return 1001;
  } else if (wcscmp(argv[1], L"post") == 0) {
    return PostMessageW(target, message, wParam, lParam) ? 0 : 1001;
  } else if (wcscmp(argv[1], L"claim-other") == 0) {
    // The editor's send goes to the desktop's shell window, which answers nothing useful.
    SendAsEditor(GetDesktopWindow(), WM_NULL, 0, 0, 1000, nullptr);
    if (!SendMessageTimeoutW(target, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer)) return 1001;
  } else {
    return 1002;
  }
  return static_cast<int>(answer);
}
