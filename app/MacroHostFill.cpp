#include "app/MacroHostFill.h"

#include "app/AppShell.h"
#include "platform/ShellServices.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// The caption is always the editor's title, which is also the window's default.
int Box(MacroHost* host, const char* text, const char*, UINT flags) {
  return ShowMessageEx(Instance(host), text, nullptr, flags);
}

void FileError(MacroHost* host, const char* path, DWORD code) { ShowFileError(Instance(host), path, code, 0); }

}  // namespace

void FillMacroHost(EditorInstance* instance, MacroHost* host) {
  MacroRunState* run = &instance->macroRun;
  host->context = instance;
  host->frame = instance->hwndFrame;
  host->topWindow = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  host->textWindow = instance->hwndClient;
  host->helper = instance->shared.link.helper;
  host->shared = instance->shared.link.view;
  host->result = &run->lastResult;
  host->macroRunning = &run->running;
  host->errorsOff = &run->errorsOff;
  host->inCommand = &run->inCommand;
  host->messageShown = &run->boxShown;
  GetProgramFolder(host->programFolder);
  host->messageBox = Box;
  host->showFileError = FileError;
}
