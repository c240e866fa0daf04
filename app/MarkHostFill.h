// The editor window's side of the marks: its MarkHost filled from the instance (the
// shared table, the caret and the document, the jumps into other windows and new
// editors, the window's boxes and dialogs).
#pragma once
#include "shell/EditorInstance.h"
#include "lists/Marks.h"

void FillMarkHost(EditorInstance* instance, MarkHost* host);
// The window's mark host, made on first use and filled again on every call; null when
// memory ran out or the window has no shared table. Freed by FreeWindowMarkHost.
MarkHost* WindowMarkHost(EditorInstance* instance);
void FreeWindowMarkHost(EditorInstance* instance);
