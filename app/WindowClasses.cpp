/*
 * Registers the editor's three window classes and provides process-wide helpers: a named event, a
 * trace gated by a settings bit, and the UI code page. The event and code page are obtained on
 * first use, then kept.
 */
#include <string.h>

#include "app/AppShell.h"
#include "draw/FontSet.h"
#include "platform/CrashReport.h"
#include "platform/WideApi.h"
#include "window/WindowProcs.h"

int RegisterEditorClasses(HINSTANCE module) {
  WNDCLASSA frame = {};
  frame.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  frame.lpfnWndProc = FrameWindowThunk;
  frame.hInstance = module;
  frame.hIcon = LoadIconW(module, MAKEINTRESOURCEW(101));
  frame.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  frame.lpszMenuName = MAKEINTRESOURCEA(171);
  frame.lpszClassName = "Tarnwick32Class";
  RegisterClassText(&frame);

  // With no class cursor, the window procedure has to set the pointer shape itself.
  WNDCLASSW client = {};
  client.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  client.lpfnWndProc = TextWindowThunk;
  client.hInstance = module;
  client.lpszClassName = L"TW32CLIENT";
  RegisterClassW(&client);

  WNDCLASSA endSession = {};
  endSession.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  endSession.lpfnWndProc = EndSessionWindowThunk;
  endSession.hInstance = module;
  endSession.hIcon = frame.hIcon;
  endSession.lpszClassName = "Tarnwick32ReceiveEndSession";
  RegisterClassText(&endSession);
  return 1;
}

// --- process-wide objects ----------------------------------------------------------------------

HANDLE OpenClipHistSyncEvent() {
  static HANDLE event = nullptr;
  // Auto-reset, so one set releases one waiter; the name lets other processes open the same event.
  // A failed creation leaves null, so the next call retries.
  if (!event) event = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClipHistSync");
  return event;
}

void TsrTrace(EditorInstance* instance, const char* text, unsigned line) {
  if (instance->config.live.fields.env.SpecialFlags & 0x20000000) DebugLogWrite(text, line);
}

// 0xFFFF means not looked up yet; 0 is a cached result, stored when the face string is empty.
uint16_t g_uiCodePage = 0xFFFF;

uint16_t InitUiCharset() {
  if (g_uiCodePage != 0xFFFF) return g_uiCodePage;
  char face[200];
  LoadStringInternal(393, face, sizeof face);
  g_uiCodePage = static_cast<uint16_t>(face[0] ? FaceCodePage(face) : 0);
  return g_uiCodePage;
}
