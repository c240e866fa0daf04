// The editor window's side of the function list, the highlight list and the function
// steps: its ListHost filled from the instance.
#pragma once
#include "shell/EditorInstance.h"
#include "lists/Clist.h"

void FillListHost(EditorInstance* instance, ListHost* host);
// The window's list host, made on first use and filled again on every call; null when
// memory ran out. Freed by FreeWindowListHost at the window's end.
ListHost* WindowListHost(EditorInstance* instance);
void FreeWindowListHost(EditorInstance* instance);
