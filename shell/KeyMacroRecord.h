// The key macro's side of a command in an editor window: while the window records, the
// dispatcher records every command it runs as a command item; a handler that records
// itself otherwise withdraws that item or replaces it with code bytes of its own. Nothing
// is recorded while no key macro is being recorded here (no run state is made for that).
#pragma once
#include <stdint.h>

struct EditorInstance;
struct MACRO_RUN_STATE;

// The window's recorder, only while it records; null otherwise.
MACRO_RUN_STATE* WindowRecorder(EditorInstance* instance);
// The dispatcher's command item withdrawn.
void Unrecord(EditorInstance* instance);
// The dispatcher's command item replaced by the bytes.
void RecordCodeBytes(EditorInstance* instance, const uint8_t* bytes, int count);
// A command item of its own (a handler that runs a command the dispatcher did not see).
void RecordCommandItem(EditorInstance* instance, uint16_t command);
// A macro runs in the window.
bool MacroRunsHere(EditorInstance* instance);
