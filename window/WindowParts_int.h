// What the binder's own files share (window/WindowParts*.cpp); no other module calls these.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct GrepHost;
struct MacroHost;
struct MacroActionArgs;
struct MacroGrepRequest;
struct MacroViewState;
struct SearchHost;

// The caret's host filled and instance->caret bound to the view and the text it shows
// (none yet is fine: WindowViewFollowEncoding binds the document when it is shown).
void BindWindowCaret(EditorInstance* instance);
// The search range's rows among the stored rows that follow edits, once the window's
// search state exists (and none after it went).
void BindSearchRangeFixup(EditorInstance* instance);
// The edit engine bound, with the clipboard's and the file insert's hosts; no undo block.
void BindWindowEditing(EditorInstance* instance);

// The find and replace dialogs' callbacks beyond the search itself: the key names on their
// search buttons, their Help button and the remembered states of "Limit selected area",
// which go into the host's settings; called by FillSearchHost after the settings were read.
void FillSearchDialogCallbacks(EditorInstance* instance, SearchHost* host);

// The grep host's document side: loading and saving target files, the end of load mode,
// the result lines, the grep configuration, the "(current content)" copy, the output pane.
void FillGrepHostDocument(EditorInstance* instance, GrepHost* host);
// While load mode runs: the frame disabled again after a modal box enabled it.
void KeepGrepFrameDisabled(EditorInstance* instance);
// Starts a new editor process by this program's full path with the arguments; the start
// code (32 or more: started).
int StartOwnProgram(EditorInstance* instance, const char* arguments);

// The grep statements of a running macro (macro/MacroHost.h): the window's grep for the
// request, a MacroGrepOutcome.
int RunMacroGrep(MacroHost* host, const MacroGrepRequest* request);
// The text callbacks (insert, typed characters, the selection's delete and cancel) and the
// window routines that edit or move the caret (lines, words, pages, undo groups, going to
// a line, copying, the modified flag, drawing off and on, reloading in an encoding, saving
// under a name); *handled false for any other routine.
void FillMacroHostEditing(MacroHost* host);
int64_t MacroEditAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled);

// The records made on first use, freed at the window's end (FreeWindowParts).
void FreeWindowSearch(EditorInstance* instance);
void FreeWindowListHost(EditorInstance* instance);
void FreeWindowRunState(EditorInstance* instance);

// The macro host's window routines beyond editing (window/WindowPartsMacroActs.cpp):
// what the view-state record reads of the window's modes, selections, search and panes,
// and the actions answered by the window's own parts (handled false: none of them).
void FillMacroViewModes(EditorInstance* instance, MacroViewState* out);
int64_t MacroWindowAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled);
// The host's hooks into the settings code: the macro-file dialog and the .KEY files.
void FillMacroHostHooks(MacroHost* host);
// A name that names no file, looked for in the search folders (the user asked as the open
// dialog asks): 1 when path now names the file found.
int FindInMacroSearchPath(EditorInstance* instance, char* path, int size);
