// The one place where the system's modal dialog functions are called. An editor window's
// dialogs run through the shell's runners (shell/DialogRunners.h), which stand on these and
// add the owner, the keyboard hooks and a tab's focus; code below the shell asks its host's
// dialog slot when the window filled it, and runs its dialog here when not (tests, the
// plug-ins and the tools, which have no editor window).
#pragma once
#include <windows.h>

enum ModalDialogFlags {
  MODAL_NARROW = 0x1,        // the procedure takes narrow texts: the API pointer table's narrow function
  MODAL_PROGRAM_FONT = 0x2,  // the template goes through LoadDialogTemplate: the user's dialog font
};

// The dialog of template id (a resource name or MAKEINTRESOURCEW) in module (null: the
// program's), run modally with the owner, procedure and init parameter given. The dialog's
// end code; -1 when the template is missing or the dialog could not be made.
INT_PTR RunModalDialog(HMODULE module, const WCHAR* id, HWND owner, DLGPROC proc, LPARAM param, unsigned flags = 0);
// The same with a narrow resource name (or MAKEINTRESOURCEA) and a narrow procedure.
INT_PTR RunModalDialogA(HMODULE module, const char* id, HWND owner, DLGPROC proc, LPARAM param);
// A template in memory (kept by the caller); MODAL_PROGRAM_FONT does not apply.
INT_PTR RunModalDialogTemplate(HMODULE module, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param,
                               unsigned flags = 0);

// Modeless dialogs of the thread: the keyboard of one that is noted goes to it (Tab, Enter,
// Escape, mnemonics) through the thread's message loop. A dialog notes itself when it is
// made and forgets itself when it is destroyed.
void NoteModelessDialog(HWND dialog, bool open);
// The loop's test: 1 when msg belonged to a noted dialog and was handled there.
int TakeModelessDialogMessage(MSG* msg);
