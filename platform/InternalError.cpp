#include "platform/InternalError.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "platform/MessageBoxHook.h"

void ReportInternalError(const char* text, const char* file, unsigned line) {
  DWORD lastError = GetLastError();
  if (!text || text == reinterpret_cast<const char*>(-1)) text = "Internal error";
  const char* name = file ? file : "";
  if (const char* slash = strrchr(name, '\\')) name = slash;
  else if (const char* fwd = strrchr(name, '/')) name = fwd;
  char message[2048];
  snprintf(message, sizeof message, "%s\r\n%s(%u) error = %u", text, name, line, static_cast<unsigned>(lastError));
  PlatformMessageBoxA(nullptr, message, "DebugMessage", MB_SETFOREGROUND | MB_ICONERROR);
}
