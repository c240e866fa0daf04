// Timers of the editor window. Body: issue 27 (HandleEditorTimer by timer id). The
// timers of the window layer itself (hang check, icon worker, start signal, exit-all
// hold) are taken by the text window procedure before this is called.
#include "window/WindowInput.h"

void HandleEditorTimer(EditorInstance*, UINT_PTR) {}
