// The editor window's side of its search, grep and tag jump: the SearchHost, GrepHost and
// TAGJUMP_HOST records filled from the instance, and the search and grep states they
// serve, made when the window first needs them.
#pragma once
#include "shell/EditorInstance.h"
#include "search/SearchHost.h"

struct SEARCH_STATE;
struct GREP_STATE;
struct TAGJUMP_HOST;

// Fills the search host from what the instance has now: the document, its colouring, the
// settings, the shared search fields, the caret and selection of the text window, its
// repaints, boxes, beep, histories and key table; the find and replace dialogs plugged in.
// Edits of the document go through one routine (WindowReplaceText in the .cpp).
void FillSearchHost(EditorInstance* instance, SearchHost* host);

// The window's search state, made on first use and its host filled again on every call
// (the document and windows may have changed since); null when memory ran out.
SEARCH_STATE* WindowSearch(EditorInstance* instance);
// The window's grep state over its search state, likewise.
GREP_STATE* WindowGrep(EditorInstance* instance);
// The window's tag-jump host, filled again on every call; null when memory ran out.
TAGJUMP_HOST* WindowTagJump(EditorInstance* instance);
// A grep given by the "/g" options of a command line: the options and texts stored where
// the grep reads them, then the grep runs into this window (or its dialog opens). 1 when it
// ran. A grep-replace ("p") runs with the shared current replace text.
int RunGrepCommandLine(EditorInstance* instance, const EditorCommandLine* options);
// The same for a command line's text (a grep another window handed over), never as a
// grep-replace.
int RunGrepCommandText(EditorInstance* instance, const char* text);
// The start's grep is kept until the window stands, then run by RunStartupGrep (0 when
// none was kept).
void KeepStartupGrep(EditorInstance* instance, const EditorCommandLine* options);
int RunStartupGrep(EditorInstance* instance);
// Frees all three at the window's end.
void FreeWindowSearch(EditorInstance* instance);
