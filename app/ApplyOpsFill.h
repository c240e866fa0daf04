// The steps the settings' apply functions (dialogs/ApplySettings.h) run on an editor
// window: the program's ApplyOps table, bound into the ProgramHost.
#pragma once

struct EditorInstance;
struct ApplyOps;

const ApplyOps* ProgramApplyOps();
// The window's settings as it stands now count as applied (its set-up is done).
void NoteWindowSettingsApplied(EditorInstance* instance);
