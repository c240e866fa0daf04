// The text window's timers as the window's parts start and stop them. Each start and stop
// is also kept as a bit of the instance's set of live ids (ids 0-255), which is how the
// window's tests and its timer probe learn which timers run.
#pragma once
#include <windows.h>

struct EditorInstance;

// SetTimer / KillTimer on the text window; nothing without one (the id is still cleared).
void StartEditorTimer(EditorInstance* instance, UINT_PTR id, UINT ms);
void StopEditorTimer(EditorInstance* instance, UINT_PTR id);
int EditorTimerLive(const EditorInstance* instance, UINT_PTR id);
// The ids live, ascending, into ids; the number live (may exceed capacity).
int EditorLiveTimersOf(const EditorInstance* instance, UINT* ids, int capacity);
