// The editor window's side of its edit engine: the EditHost record filled from the
// instance, and the engine and undo history bound to the window's document, caret and view.
#pragma once
#include "shell/EditorInstance.h"

// Fills what the window has: its beep and message boxes, the modified flag of the edit
// part, the scroll ranges after an edit (deferred to the end of the command), the undo
// items of the menu bar and the clipboard copy of Cut. The lock states of the shared
// views and the after-edit timer stay null (never locked, no timer) until the window code
// that owns them sets them.
void FillEditHost(EditorInstance* instance, EditHost* host);
// The engine bound (with the clipboard's and the file insert's hosts); no undo block yet.
void BindWindowEditing(EditorInstance* instance);
// The undo ring of the size the settings ask for; 1, or 0 when the block could not be had
// (the window then edits without undo).
int OpenWindowUndo(EditorInstance* instance);
void CloseWindowUndo(EditorInstance* instance);
// The edit engine's copies of the window's states (read-only switch, document kind, a
// running macro) brought up to date before an edit.
void SyncEditState(EditorInstance* instance);
// The document's modified state, set by the window (opened, saved, reloaded, renamed):
// the edit part, the engine and the undo history's saved point agree, so the next edit
// marks the document modified again; the window table and the title follow.
void SetWindowModified(EditorInstance* instance, int modified);
// The engine for an edit from the window, its copies of the window's states brought up to
// date; null while no document is bound to it.
EditState* EditingPart(EditorInstance* instance);
// What an edit left for the end of the command: the scroll ranges and the widest line.
void FinishEditRelayout(EditorInstance* instance);
