// Stands in for a browser or mail program in the link tests: it writes the command line it
// was started with, as UTF-16, to the file that the environment value "TW_LINK_HANDLER_OUT"
// names, and ends. The test reads what the editor handed over.
#include <windows.h>

int wmain() {
  WCHAR out[MAX_PATH];
  if (!GetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", out, MAX_PATH)) return 1;
  const WCHAR* line = GetCommandLineW();
  WCHAR temporary[MAX_PATH + 4];
  lstrcpynW(temporary, out, MAX_PATH);
  lstrcatW(temporary, L".new");
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(WCHAR)), &written, nullptr);
  CloseHandle(file);
  // The test sees the whole line or nothing.
  return MoveFileExW(temporary, out, MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
