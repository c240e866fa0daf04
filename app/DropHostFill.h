// The editor window's side of drag and drop: the DropHost record filled from the instance,
// and the window's drop option applied to its frame.
#pragma once

struct EditorInstance;
struct DropHost;

void FillDropHost(EditorInstance* instance, DropHost* host);
// on: the frame takes drops the way the environment's drop option asks (the OLE drop
// target, else plain file drops); off: it takes none (the window goes away, or a drag
// of its own document runs).
void ApplyDropMode(EditorInstance* instance, int on);
// OLE is set up after the first window stands: a frame that took plain file drops for
// want of it gets its OLE drop target now when the option asks for one.
void ApplyDropModeOnceOleStands(EditorInstance* instance);
