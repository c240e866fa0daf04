#include "print/PrintCommands.h"
#include "window/Ime.h"

#include <windows.h>
#include <imm.h>
#include <stdio.h>

#include "config/CommandNumbers.h"
#include "draw/TextRenderer.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "print/PrintDialogs.h"
#include "window/WindowMacro.h"

namespace {

constexpr int kPrintEvent = 4;   // "EventMacroPrint"

// 1 when the print event macro ran and asked that nothing be printed.
int PrintEventMacro(EditorInstance* instance, int phase) {
  MACRO_RUN_STATE* run = WindowMacroRun(instance);
  if (!run) return 0;
  const int32_t params[6] = {phase, 0, 0, 0, 0, 0};
  return RunEventMacro(run, kPrintEvent, params) && run->eventNotify == 1;
}

int AskWaitLonger(void* context, int seconds) {
  char text[300];
  snprintf(text, sizeof text,
           "Another Vessa Editor has been printing for %d seconds, and this print waits for it.\n\n"
           "[Retry] : Wait longer.\n[Cancel] : Do not print.",
           seconds);
  return AppMessageBox(static_cast<EditorInstance*>(context), nullptr, text, nullptr,
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND) == IDRETRY;
}

}  // namespace

int JoinPrintBatch(EditorInstance* instance) {
  if (!instance->printBatch) {
    instance->printBatch = static_cast<BatchPrintState*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(BatchPrintState)));
    if (!instance->printBatch) return 0;
  }
  return BeginBatchPrint(instance->printBatch, BATCH_PRINT_WAIT_MS, AskWaitLonger, instance);
}

void LeavePrintBatch(EditorInstance* instance) {
  if (!instance->printBatch) return;
  EndBatchPrint(instance->printBatch);
  instance->printBatch = static_cast<BatchPrintState*>(TW_FREE(instance->printBatch));
}

void RunPrintCommand(EditorInstance* instance, uint16_t command) {
  const bool batch = command == CMD_PRINT_AND_CLOSE;
  if (!batch && PrintEventMacro(instance, 0)) return;
  if (batch) {
    // The "/p" start joined at its start; a 199 of another kind joins now.
    if (!instance->printBatch || !instance->printBatch->mutex) {
      if (!JoinPrintBatch(instance)) {
        LeavePrintBatch(instance);
        instance->macroRun.lastResult = 0;
        return;
      }
    }
    instance->printing.batch = 1;
  }
  SaveImeStateAndClose(instance);
  if (instance->edit.selection == 2) EditClearSelection(&instance->editing);
  SuspendTextRenderer(&instance->view);
  int result = RunPrintFlow(instance);
  ResumeTextRenderer(&instance->view);
  RestoreImeState(instance);
  instance->printing.lastResult = result;
  instance->macroRun.lastResult = result;
  if (batch) {
    if (BatchPrintQueueLength(instance->printBatch) >= 2 && result == 0 &&
        AppMessageBox(instance, nullptr, "Cancel other print batch?", nullptr, MB_TOPMOST | MB_SETFOREGROUND | MB_YESNO) ==
            IDYES)
      CancelOtherBatchPrints(instance->printBatch);
    instance->printing.batch = 0;
    // The next editor's print may start while this window closes.
    LeavePrintBatch(instance);
    if (instance->program && instance->program->closeEditorWindow) instance->program->closeEditorWindow(instance, 0);
    return;
  }
  PrintEventMacro(instance, 1);
}
