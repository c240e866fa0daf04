/*
 * Gives the macro engine its window services: a callback in the host record is asked first, and
 * where it is null a default steps in, such as the shared block, a system call or 0. Commands go
 * straight to the editor frame, with a byte set to mark them as the macro's.
 */
#include "macro/MacroHost.h"
#include "platform/CommandSend.h"

#include <string.h>

#include "platform/WideApi.h"

int MacroHostBox(MacroHost* host, const char* text, const char* caption, UINT flags) {
  if (host->messageBox) return host->messageBox(host, text, caption, flags);
  // Just the plain error box, flags 0, is silenced; a question still appears, since its caller
  // needs the answer.
  if (*host->errorsOff && flags == 0 && *host->macroRunning) return 0;
  HWND owner = MacroHostTopWindow(host) ? GetLastActivePopup(MacroHostTopWindow(host)) : nullptr;
  int answer = MessageBoxText(owner, text, caption, flags ? flags : (MB_SETFOREGROUND | MB_ICONERROR));
  if (*host->macroRunning) *host->messageShown = 1;
  return flags ? answer : 0;
}

void MacroHostBeep(MacroHost* host) {
  if (host->beep) host->beep(host);
  else MessageBeep(MB_OK);
}

void MacroHostViewState(MacroHost* host, MacroViewState* out) {
  // Cleared first, so fields that the callback leaves alone read as zero.
  memset(out, 0, sizeof *out);
  if (host->viewState) host->viewState(host, out);
}

int MacroHostTabMode(MacroHost* host) {
  if (host->tabMode) return host->tabMode(host);
  return MacroHostShared(host) ? MacroHostShared(host)->tabMode != 0 : 0;
}

void MacroHostSendCommand(MacroHost* host, unsigned command) {
  // The old value is put back afterwards, not 0, so a command sent inside another keeps the byte
  // set until the outer one ends.
  uint8_t was = *host->inCommand;
  *host->inCommand = 1;
  RunCommandIn(MacroHostFrame(host), command, COMMAND_NOW);
  *host->inCommand = was;
}

uint16_t* MacroHostSearchBuffer(MacroHost* host) {
  if (host->searchBuffer) return host->searchBuffer;
  TarnwickShareMem2ex* shared = MacroHostShared(host);
  return shared ? shared->searchW : nullptr;
}

uint16_t* MacroHostReplaceBuffer(MacroHost* host) {
  if (host->replaceBuffer) return host->replaceBuffer;
  TarnwickShareMem2ex* shared = MacroHostShared(host);
  return shared ? shared->replaceW : nullptr;
}

int64_t MacroHostAction(MacroHost* host, int action, MacroActionArgs* args) {
  // Stands in for null arguments, so the callback can read them unchecked.
  MacroActionArgs none = {};
  if (!host->editorAction) return 0;
  return host->editorAction(host, action, args ? args : &none);
}

int64_t MacroHostAction1(MacroHost* host, int action, int64_t n0, int64_t n1, const char* s0) {
  MacroActionArgs a = {};
  a.n[0] = n0;
  a.n[1] = n1;
  a.s[0] = s0;
  return MacroHostAction(host, action, &a);
}

unsigned MacroHostCodePage(MacroHost* host) {
  const UINT codePage = host->codePage ? host->codePage(host) : 0;
  return codePage ? codePage : 932;
}
