#include <windows.h>
#include <commctrl.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "setup/SetupState.h"

namespace {

// The text after the program name: a quoted name ends at its closing quote, a plain one
// at the first blank.
const WCHAR* AfterProgramName(const WCHAR* line) {
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The folder on the command line ("/R" + folder, "/G" folder) may hold any character:
  // it is read as UTF-16 and turned into internal text.
  const WCHAR* arguments = AfterProgramName(GetCommandLineW());
  size_t units = wcslen(arguments);
  char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(units * 4 + 1)));
  if (!line) return 0;
  *WideToInternal(line, arguments, (int)units) = 0;
  int result = SetupWinMain(instance, line);
  // The setup's own result is 1 for done and 0 for not done. The installation and the
  // removal run from a command line end as scripts read a status: 0 when they did their
  // work, 1 when not (the silent run has said why on its standard error).
  SETUP_COMMAND command;
  ParseSetupCommandLine(line, &command, nullptr);
  TW_FREE(line);
  if (command.letter == 'G' || command.letter == 'R') return result ? 0 : 1;
  return result;
}
