// The window orders every editor of the user keeps in the shared block: the frames most
// recently activated first, and the frames in stacking order with the topmost ones first
// (the window-switch commands, "just before active", the window lists and the tab groups
// read them).
#pragma once
#include <stdint.h>
#include <windows.h>

#include "shell/WindowOrderLists.h"

struct EditorInstance;
struct TarnwickShareMem2ex;


// The window came to the front (its activation, or its topmost state changed).
void TouchWindowOrder(EditorInstance* instance);
// The window's start made it stand: it heads the orders unless an activation listed it
// already: a click on another window while the start still ran is not undone.
void EnterWindowOrder(EditorInstance* instance);
// The window goes: out of both orders, and a window-switch cycle under way ends.
void RemoveWindowFromOrderLists(EditorInstance* instance);
