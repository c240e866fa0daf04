// The editor window's side of its caret: the CaretHost record filled from the instance and
// the window's TextView bound to its view and document.
#pragma once
#include "app/EditorInstance.h"
#include "text/Caret.h"

// Fills what the instance has now: the frame, the window's beep and message boxes, the
// kind of selection shown, a running macro (with the screen held), overwrite mode and a
// load in progress, and the selection the window's commands and keys make
// (window/DispatchSelection.h), and the status bar's items that follow the caret. The
// colouring and outline callbacks stay null (their fall-backs apply) until the window code
// that owns those parts sets them.
void FillCaretHost(EditorInstance* instance, CaretHost* host);
// The host filled and instance->caret bound to the view and the text it shows (none yet
// is fine: WindowViewFollowEncoding binds the document when it is shown).
void BindWindowCaret(EditorInstance* instance);
// The search range's rows among the stored rows that follow edits, once the window's
// search state exists (and none after it went).
void BindSearchRangeFixup(EditorInstance* instance);
