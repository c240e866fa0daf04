#include "tags/TagsReport.h"

#include <stdio.h>
#include <string.h>

#include "platform/MessageBoxHook.h"
#include "standalone/SetupHelpers.h"

namespace {

int g_unattended = 0;

void ReportLine(const char* text) {
  HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text, (DWORD)strlen(text), &written, nullptr);
  WriteFile(out, "\r\n", 2, &written, nullptr);
}

}  // namespace

void SetTagsUnattended(int unattended) { g_unattended = unattended; }

int TagsErrorBox(HWND owner, const char* text, UINT buttons) {
  if (!g_unattended) return PlatformMessageBoxA(owner, text, nullptr, buttons | MB_ICONERROR);
  ReportLine(text);
  return (buttons & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

int TagsPathErrorBox(HWND owner, const char* path, UINT stringId, UINT buttons) {
  char text[1400];
  snprintf(text, sizeof text, "%s%s", path, LoadResString(stringId));
  return TagsErrorBox(owner, text, buttons);
}
