// The font chooser of the settings dialogs (template 236): a face from the faces of every
// character set and a size in tenths of a point, without the system font dialog. The
// dialog has a font set of its own for its lifetime, which lists the faces and sizes.
#pragma once
#include <windows.h>

struct EditorInstance;

// face: in and out, 32 bytes of internal text; tenths: in and out (12.5 points = 125). An
// empty face opens on the dialog font's face at 9 points. True when OK was pressed; the
// caller's values stay as they were otherwise.
bool FontChooserDialog(EditorInstance* instance, HWND owner, char* face, int* tenths);
