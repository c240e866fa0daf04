#include "shell/KeyMacroRecord.h"

#include "shell/EditorInstance.h"
#include "macro/KeyRecorder.h"

MACRO_RUN_STATE* WindowRecorder(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  return rs && rs->recording ? rs : nullptr;
}

bool MacroRunsHere(EditorInstance* instance) { return instance->macroRun.running != 0; }

void Unrecord(EditorInstance* instance) {
  if (MACRO_RUN_STATE* rs = WindowRecorder(instance)) UnrecordLastCommand(rs);
}

void RecordCodeBytes(EditorInstance* instance, const uint8_t* bytes, int count) {
  MACRO_RUN_STATE* rs = WindowRecorder(instance);
  if (!rs) return;
  UnrecordLastCommand(rs);
  RecordBytes(rs, bytes, count);
}

void RecordCommandItem(EditorInstance* instance, uint16_t command) {
  if (MACRO_RUN_STATE* rs = WindowRecorder(instance)) RecordCommand(rs, command);
}
