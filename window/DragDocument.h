// Dragging the document out of its frame (a press on the window icon that moves).
#pragma once

struct EditorInstance;

// The document (its file, or a web address as a shortcut) dragged out of the frame. While it
// runs the window takes no drops of its own, so dropping it back does nothing; afterwards
// drops come as before. 1 when it was dropped somewhere.
int DragDocumentOut(EditorInstance* instance);
