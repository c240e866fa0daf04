/*
 * Supplies an event handle and a code page that are obtained on first use and kept in statics,
 * plus a trace call that writes only when its settings bit is on.
 */
#include <string.h>

#include "shell/AppShell.h"
#include "draw/FontSet.h"
#include "platform/CrashReport.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"

// --- process-wide objects ----------------------------------------------------------------------

HANDLE OpenClipHistSyncEvent() {
  static HANDLE event = nullptr;
  if (!event) event = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClipHistSync");
  return event;
}

void TsrTrace(EditorInstance* instance, const char* text, unsigned line) {
  if (instance->config.live.fields.env.SpecialFlags & SPECIAL_TRACE) DebugLogWrite(text, line);
}

uint16_t g_uiCodePage = 0xFFFF;

uint16_t InitUiCharset() {
  // 0xFFFF means not determined yet; a 0 from an empty face name is kept like other results.
  if (g_uiCodePage != 0xFFFF) return g_uiCodePage;
  char face[200];
  LoadStringInternal(IDS_FACE_FIXEDSYS, face, sizeof face);
  g_uiCodePage = static_cast<uint16_t>(face[0] ? FaceCodePage(face) : 0);
  return g_uiCodePage;
}
