// The steps the settings' apply functions (dialogs/ApplySettings.h) run on an editor
// window: the program's ApplyOps table, bound into the ProgramHost, and the environment's
// apply as the window layer calls it.
#pragma once

struct EditorInstance;
struct ApplyOps;

const ApplyOps* ProgramApplyOps();
// ApplyEnvironment of the window's settings context.
void ApplyWindowEnvironment(EditorInstance* instance, int mode, int suppress);
// The window brought in line with its changed configuration (fontsChanged: reading it made
// other fonts).
void ApplyWindowViewConfig(EditorInstance* instance, int fontsChanged);
// The window's settings as it stands now count as applied (its set-up is done).
void NoteWindowSettingsApplied(EditorInstance* instance);
