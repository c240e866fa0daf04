#include "macro/MacroErrors.h"

#include <string.h>

#include "macro/MacroLoad.h"
#include "macro/MacroSkip.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"

char* MacroLoadText(UINT id, char* out, int capacity) {
  WCHAR wide[1024];
  int n = LoadStringW(ProgramModule ? ProgramModule : GetModuleHandleW(nullptr), id, wide, 1024);
  if (n <= 0 || capacity <= 0) {
    if (capacity > 0) out[0] = 0;
    return out;
  }
  wide[n] = 0;
  WideToInternalN(out, wide, capacity);
  return out;
}

namespace {

const char kHeading[] = "\n\nDisassemble data:\n";

void ShowReport(MACRO_RUN_STATE* rs, const char* text) {
  // The listing walks the failing statement again with the skipper, which reports what
  // it cannot walk: that second report is the first one's, and is not shown.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  // One buffer per process is enough: a report is shown on the window's thread and
  // nothing runs a macro while its box is up.
  static char report[MACRO_REPORT_BYTES];
  lstrcpynA(report, text, MACRO_REPORT_BYTES - sizeof kHeading);
  size_t used = strlen(report);
  memcpy(report + used, kHeading, sizeof kHeading);
  used += sizeof kHeading - 1;
  ListStatementsAtError(rs, report + used, static_cast<int>(MACRO_REPORT_BYTES - used));
  reporting = false;
  MacroHostBox(rs->host, report, nullptr, 0);
}

}  // namespace

void ReportMacroError(MACRO_RUN_STATE* rs, UINT id) {
  rs->repeatStopReason = 1;
  *MacroErrorWord(rs) = 1;
  *rs->host->errorsOff = 0;
  char text[1024];
  MacroLoadText(id, text, sizeof text);
  ShowReport(rs, text);
}

void ReportMacroErrorText(MACRO_RUN_STATE* rs, const char* text) {
  *rs->host->errorsOff = 0;
  ShowReport(rs, text);
}

void ReportTypeMismatch(MACRO_RUN_STATE* rs) { ReportMacroError(rs, MACRO_STR_TYPE_MISMATCH); }
void ReportNumberForString(MACRO_RUN_STATE* rs) { ReportMacroError(rs, MACRO_STR_NUMBER_FOR_STRING); }
void ReportStringForNumber(MACRO_RUN_STATE* rs) { ReportMacroError(rs, MACRO_STR_STRING_FOR_NUMBER); }

int ListStatementsAtError(MACRO_RUN_STATE* rs, char* buffer, int capacity) {
  const uint8_t* from = rs->current;
  if (!from || from < rs->codeStart || from >= rs->codeEnd || capacity <= 1) return 0;
  const uint8_t* to = from;
  for (int i = 0; i < 3 && to < rs->codeEnd; ++i) {
    const uint8_t* next = SkipStatement(rs, to);
    if (!next || next <= to) break;
    to = next;
  }
  if (to > rs->codeEnd) to = rs->codeEnd;
  WCHAR folder[MAX_PATH + 1], path[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"MAC", 0, path)) return 0;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(path);
    return 0;
  }
  int ok = 0;
  if (CallSaveMacro(rs, MacroHostFrame(rs->host), file, from, static_cast<int>(to - from))) {
    DWORD size = GetFileSize(file, nullptr);
    DWORD want = size < static_cast<DWORD>(capacity - 1) ? size : static_cast<DWORD>(capacity - 1);
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (ReadFile(file, buffer, want, &got, nullptr)) {
      buffer[got] = 0;
      ok = got == want;
    }
  }
  CloseHandle(file);
  DeleteFileW(path);
  return ok;
}
