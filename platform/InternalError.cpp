#include "platform/InternalError.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "platform/CrashReport.h"

void ReportInternalError(const char* text, const char* file, unsigned line) {
  DWORD lastError = GetLastError();
  if (!text || text == reinterpret_cast<const char*>(-1)) text = "Internal error";
  const char* name = file ? file : "";
  // Keep the separator: the report shows "\name.cpp(12)".
  const char* back = strrchr(name, '\\');
  const char* fwd = strrchr(name, '/');
  if (fwd && (!back || fwd > back)) back = fwd;
  if (back) name = back;
  // ShowDebugMessage appends its own sentence, so leave it 1024 bytes of room.
  char message[2048 + 1024];
  snprintf(message, 2048, "%s\r\n%s(%u) error = %u", text, name, line, static_cast<unsigned>(lastError));
  ShowDebugMessage(message);
}
