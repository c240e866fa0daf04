#include "window/Dispatch.h"

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/KeyMacroRecord.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowWrappers.h"
#include "macro/KeyRecorder.h"
#include "text/TextLoad.h"
#include "draw/HoverFrame.h"
#include "window/CommandGate.h"
#include "window/CommandRow.h"
#include "window/DispatchSelection.h"
#include "window/TabSwitch.h"
#include "window/ImeInline.h"
#include "window/Ime.h"
#include "window/WindowParts.h"

namespace {

EditorInstance* Of(CommandGate* gate) { return static_cast<EditorInstance*>(gate->context); }

// The last item of the key macro is typed text (statements 19 and 21).
bool RecordingTypedText(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = WindowRecorder(instance);
  if (!rs || !instance->shared.link.view) return false;
  const int last = rs->recorderOffsets[0];
  const KEYMACRO_BUFFER* b = &instance->shared.link.view->keyMacro;
  return last >= 0 && last < b->length && (b->code[last] == 19 || b->code[last] == 21);
}

// A command meets the text without a composition the editor shows itself: the input
// method's composition is cancelled and its windows close.
void EndCompositionForCommand(EditorInstance* instance) {
  if (!InlineCompositionShown(instance) && !instance->ime.inlineActive) return;
  CancelImeComposition(instance);
  EndInlineComposition(instance, 0);
}

uint32_t GateState(CommandGate* gate) {
  EditorInstance* instance = Of(gate);
  uint32_t state = 0;
  if (instance->hwndClient && GetCapture() == instance->hwndClient && instance->caret.fMouseDown)
    state |= GATE_MOUSE_CAPTURE;
  if (instance->fClosing || instance->client.inactive || instance->client.imeReconvert) state |= GATE_CLOSING;
  if (instance->pLoad && instance->pLoad->loading) state |= GATE_LOADING;
  if (RecordingTypedText(instance)) state |= GATE_RECORDING_TEXT;
  if (instance->keys.macroCaretOnly && MacroRunsHere(instance)) state |= GATE_CARET_ONLY;
  // A command that arrives while the window is made its group's front tab (a sent message
  // dispatched during the switch) must not close or reload what is being shown.
  if (TabSwitchRunning()) state |= GATE_SWITCHING;
  // Only a command that came in through the dialog's loop (the loop runs inside the
  // command that opened the dialog): what a handler runs on its way is the handler's.
  const ClientPart& client = instance->client;
  if (client.modalSearch && client.modalSearchDialog && instance->input.dispatchDepth == client.searchLoopDepth + 1)
    state |= GATE_SEARCH_LOOP;
  return state;
}

void GateToSearchDialog(CommandGate* gate) { BringSearchDialogForward(Of(gate)); }

void GateBeep(CommandGate* gate) { ErrorBeep(Of(gate)); }

void GateMessage(CommandGate* gate, const char* text) { ShowMessageEx(Of(gate), text, nullptr, MB_ICONERROR); }

int GateProbe(CommandGate* gate) { return MemoryReserveProbe(Of(gate)->hwndFrame); }

void GatePrepare(CommandGate* gate, uint16_t command) {
  EndCompositionForCommand(Of(gate));
  EraseHoverCharFrame(&Of(gate)->view);
  CommandInputState* input = &Of(gate)->input;
  if (command != CMD_RESUME_CAPSLOCK) input->capsLockRow = -1;
  if (command != CMD_RECONVERT) input->reconvertAnchor = -1;
}

void GateRecord(CommandGate* gate, uint16_t command) {
  RecordCommandItem(Of(gate), command);
}

void GateRun(CommandGate* gate, uint16_t command, uint16_t* next) {
  EditorInstance* instance = Of(gate);
  instance->macroRun.lastResult = 1;
  SyncEditState(instance);
  // The command's item leaves the key macro once, however many rows refuse it.
  bool unrecorded = false;
  bool refusedNow = false;
  const CommandRowTable* table = instance->commands;
  for (const CommandRow* row = FindCommandRowIn(table, command); row; row = FindCommandRowIn(table, command, row)) {
    if ((row->flags & CMDROW_UNRECORD) && !unrecorded) {
      Unrecord(instance);
      unrecorded = true;
    }
    const int answer = row->run(instance, command, next);
    if (answer > 0) {
      instance->input.lastAnswer = COMMAND_DONE;
      return;
    }
    if (answer == COMMAND_NOT_NOW) refusedNow = true;
  }
  // Every family that holds the number refused it now, or none has such a command.
  if (!unrecorded) Unrecord(instance);
  instance->macroRun.lastResult = 0;
  instance->input.lastAnswer = refusedNow ? COMMAND_NOT_NOW : COMMAND_NOT_MINE;
}

}  // namespace

void ExecuteCommand(EditorInstance* instance, uint16_t command) {
  CommandGate gate = {};
  gate.context = instance;
  gate.table = instance->commands;
  gate.specialFlags = static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags);
  gate.state = GateState;
  gate.beep = GateBeep;
  gate.message = GateMessage;
  gate.memoryProbe = GateProbe;
  gate.prepare = GatePrepare;
  gate.record = GateRecord;
  gate.run = GateRun;
  gate.toSearchDialog = GateToSearchDialog;
  instance->input.dispatchDepth++;
  // What the gate refuses never reaches a family: refused now.
  instance->input.lastAnswer = COMMAND_NOT_NOW;
  RunGatedCommand(&gate, command);
  instance->input.dispatchDepth--;
  // What the command's edits left: the selection shown as the engine now has it, and the
  // scroll ranges once for all of its edits.
  SyncSelectionShown(instance);
  FinishEditRelayout(instance);
}

void BringSearchDialogForward(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (!client->modalSearchDialog) return;
  SetActiveWindow(client->modalSearchDialog);
  if (client->modalSearchFocus) SetFocus(client->modalSearchFocus);
}

void CloseEditorWindowNow(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  if (!frame || instance->fClosing) return;
  if (!instance->fResident && instance->config.live.fields.env.LastWinPos) {
    RECT r;
    int maximised = 0;
    if (GetFramePlacementForSave(frame, &r, &maximised)) SaveLastWinPos(&r, maximised);
  }
  instance->fClosing = 1;
  DestroyWindow(frame);
}
