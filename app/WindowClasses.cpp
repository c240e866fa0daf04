#include <string.h>

#include "app/AppShell.h"
#include "draw/FontSet.h"
#include "platform/CrashReport.h"
#include "platform/WideApi.h"

// --- process-wide objects ----------------------------------------------------------------------

HANDLE OpenClipHistSyncEvent() {
  static HANDLE event = nullptr;
  if (!event) event = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClipHistSync");
  return event;
}

namespace {
HANDLE g_smallMutex = nullptr;
bool g_smallMutexFailed = false;  // a wait failed once: later callers no longer wait
bool g_smallMutexHeld = false;
}  // namespace

void LockSharedSmall() {
  if (g_smallMutexFailed) return;
  if (!g_smallMutex) g_smallMutex = CreateMutexW(nullptr, FALSE, L"TarnwickMutexSmall820");
  if (!g_smallMutex) return;
  DWORD wait = WaitForSingleObject(g_smallMutex, 5000);
  if (wait == WAIT_OBJECT_0) {
    g_smallMutexHeld = true;
    return;
  }
  if (wait == WAIT_ABANDONED) ReleaseMutex(g_smallMutex);  // taken over from an ended holder: not used
  // Another process holds the mutex too long: one box, and no more waiting behind it.
  g_smallMutexFailed = true;
  MessageBoxText(nullptr, "Vessa Editor syncronazation error.", nullptr, MB_SYSTEMMODAL | MB_ICONERROR);
}

void UnlockSharedSmall() {
  if (!g_smallMutexHeld) return;
  g_smallMutexHeld = false;
  ReleaseMutex(g_smallMutex);
}

void TsrTrace(EditorInstance* instance, const char* text, unsigned line) {
  if (instance->config.live.fields.env.SpecialFlags & 0x20000000) DebugLogWrite(text, line);
}

uint16_t g_uiCodePage = 0xFFFF;

uint16_t InitUiCharset() {
  if (g_uiCodePage != 0xFFFF) return g_uiCodePage;
  char face[200];
  LoadStringInternal(393, face, sizeof face);
  g_uiCodePage = static_cast<uint16_t>(face[0] ? FaceCodePage(face) : 0);
  return g_uiCodePage;
}
