// The macro run of an editor window, made when the window first needs it: its MacroHost,
// filled once from the instance (window/WindowParts.h), and its run state.
#pragma once

struct EditorInstance;
struct MACRO_RUN_STATE;

// The window's run state, made on first use; null when memory ran out.
MACRO_RUN_STATE* WindowMacroRun(EditorInstance* instance);
// The command line's "/a" arguments go to the run once, for the first macro the start runs
// in the window (its start-up macro, else its open or new-file event macro); nothing when
// they were handed already or a macro runs.
void HandOverCommandLineArguments(EditorInstance* instance, MACRO_RUN_STATE* run);
// Frees the run state and the host at the window's end.
void FreeWindowMacroRun(EditorInstance* instance);
// A macro's text for the headline bar (place 0) or the tab (1) changed: the bar, or every
// tab bar of the window's group, shows it now.
void ShowMacroPlaceText(EditorInstance* instance, int place);
// The run ended (all 0: only the texts not kept go) or every window's texts go.
void ClearMacroPlaceTexts(EditorInstance* instance, int all);
// The window's macro statement is executing (the run state exists and its host says so).
bool WindowMacroRunning(const EditorInstance* instance);
