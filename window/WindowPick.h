// Picking another editor window: the scroll link's partner, by itself when only one other
// editor is open, else from a list of the open editors.
#pragma once

struct EditorInstance;

// Command 165: unlinks a linked window; else links the view with the other editor's
// (asked for when there are not exactly two editors, or always with alwaysAsk).
void ScrollLinkCommand(EditorInstance* instance, int alwaysAsk);
// 1 while the view scrolls together with another editor's.
int IsScrollLinked(EditorInstance* instance);
