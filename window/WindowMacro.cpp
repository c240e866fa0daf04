#include "window/WindowMacro.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "window/WindowParts.h"
#include "bars/HeadlineBar.h"
#include "platform/Messages.h"
#include "shell/TabGroups.h"
#include "shell/WindowWrappers.h"

MACRO_RUN_STATE* WindowMacroRun(EditorInstance* instance) {
  if (instance->macroRunState) return instance->macroRunState;
  auto* host = static_cast<MacroHost*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MacroHost)));
  auto* run = static_cast<MACRO_RUN_STATE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MACRO_RUN_STATE)));
  if (!host || !run) {
    TW_FREE(host);
    TW_FREE(run);
    return nullptr;
  }
  FillMacroHost(instance, host);
  if (!host->openRequest || !host->runState) {
    // Filled once: a part it could not make would stay missing for the window's life.
    TW_FREE(host);
    TW_FREE(run);
    return nullptr;
  }
  MacroRunInit(run, host);
  instance->macroHost = host;
  instance->macroRunState = run;
  return run;
}

void HandOverCommandLineArguments(EditorInstance* instance, MACRO_RUN_STATE* run) {
  MacroRunState& own = instance->macroRun;
  if (!run || !own.argCount || own.running) return;
  SetMacroArguments(run, own.args, own.argCount);
  own.argCount = 0;
}

void FreeWindowMacroRun(EditorInstance* instance) {
  if (instance->macroRunState) {
    MacroRunDestroy(instance->macroRunState);
    TW_FREE(instance->macroRunState);
    instance->macroRunState = nullptr;
  }
  if (instance->macroOpenRequest) instance->macroOpenRequest = static_cast<MacroOpenRequest*>(TW_FREE(instance->macroOpenRequest));
  if (instance->macroHost) {
    TW_FREE(instance->macroHost);
    instance->macroHost = nullptr;
  }
}

bool WindowMacroRunning(const EditorInstance* instance) { return instance->macroRun.running != 0; }

void ShowMacroPlaceText(EditorInstance* instance, int place) {
  if (!instance->hwndFrame) return;
  if (place == 0) {
    InvalidateHeadlineBar(instance, 0);
  } else if (IsTabbedWindow(instance)) {
    // The other windows' bars ask this one for its text again.
    if (HWND front = OwnFrontWindow(instance)) SendTabRequest(instance, front, TABSUPD_REFRESHTEXTS, 0);
  }
}

void ClearMacroPlaceTexts(EditorInstance* instance, int all) {
  for (int i = 0; i < 2; ++i) {
    if (!instance->macroRun.placeText[i][0] || (!all && instance->macroRun.placeKept[i])) continue;
    instance->macroRun.placeText[i][0] = 0;
    instance->macroRun.placeKept[i] = 0;
    ShowMacroPlaceText(instance, i);
  }
}
