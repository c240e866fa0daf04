// The editor window's side of its caret: the CaretHost record filled from the instance and
// the window's TextView bound to its view and document.
#pragma once
#include "shell/EditorInstance.h"
#include "edit/Caret.h"

// Fills what the instance has now: the frame, the window's beep and message boxes, the
// kind of selection shown, a running macro (with the screen held), overwrite mode and a
// load in progress, and the selection the window's commands and keys make
// (window/DispatchSelection.h), the status bar's items that follow the caret, the colour
// at a position, the search state, the last-edit mark, range edit and line numbers. Left
// null (their fall-backs apply): held events, suspended caret updates, the found target's
// screen row, the next line's start class, link colouring, the input method, the tab-mode
// frame on focus loss and the caret-less switch, whose window parts are not built.
void FillCaretHost(EditorInstance* instance, CaretHost* host);
// The host filled and instance->caret bound to the view and the text it shows (none yet
// is fine: WindowViewFollowEncoding binds the document when it is shown).
void BindWindowCaret(EditorInstance* instance);
// The search range's rows among the stored rows that follow edits, once the window's
// search state exists (and none after it went).
void BindSearchRangeFixup(EditorInstance* instance);
