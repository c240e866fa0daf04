// The program's side of an instance's life: building one with its parts bound, starting
// it, and ending it. The record itself is the shell's (shell/EditorInstance.h).
#pragma once
#include "shell/EditorInstance.h"

// Builds an instance in zero-filled storage: owners set, starting values in place, and its
// parts bound by the window layer (BindWindowParts).
void ConstructEditorInstance(EditorInstance* instance);
// Second step: the load event and the remaining starting values. 1, or 0 when the
// system refused an object.
int InitAppObject(EditorInstance* instance);
// Counterpart of InitAppObject; safe on an instance whose start failed half-way.
void ExitInstance(EditorInstance* instance);
