#include "macro/MacroHost.h"

#include <string.h>

#include "platform/WideApi.h"

int MacroHostBox(MacroHost* host, const char* text, const char* caption, UINT flags) {
  if (host->messageBox) return host->messageBox(host, text, caption, flags);
  if (*host->errorsOff && flags == 0 && *host->macroRunning) return 0;
  HWND owner = host->topWindow ? GetLastActivePopup(host->topWindow) : nullptr;
  int answer = MessageBoxText(owner, text, caption, flags ? flags : (MB_SETFOREGROUND | MB_ICONERROR));
  if (*host->macroRunning) *host->messageShown = 1;
  return flags ? answer : 0;
}

void MacroHostBeep(MacroHost* host) {
  if (host->beep) host->beep(host);
  else MessageBeep(MB_OK);
}

void MacroHostViewState(MacroHost* host, MacroViewState* out) {
  memset(out, 0, sizeof *out);
  if (host->viewState) host->viewState(host, out);
}

int MacroHostTabMode(MacroHost* host) {
  if (host->tabMode) return host->tabMode(host);
  return host->shared ? host->shared->tabMode != 0 : 0;
}

void MacroHostSendCommand(MacroHost* host, unsigned command) {
  uint8_t was = *host->inCommand;
  *host->inCommand = 1;
  SendMessageW(host->frame, WM_COMMAND, command, 0);
  *host->inCommand = was;
}
