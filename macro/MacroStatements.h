// Statement execution: one statement of the byte code at a time, for the run loop. A
// statement routine gets the cursor at its opcode and returns the position of the next
// statement to run, or null when the run must stop (after an error it has reported, a
// stop, or a statement that ends the run).
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

typedef const uint8_t* (*MacroStatementFn)(MACRO_RUN_STATE* rs, const uint8_t* cursor);

// Runs the statement through the opcode table of MacroStatements.cpp. An opcode whose
// routine is not in the table is a statement this build does not run: it reports error
// 207 and stops the run.
const uint8_t* ExecuteStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);

// The statements of this module, reached through the table.
const uint8_t* EditorCommandStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* KeyStrokeStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* SearchStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* FindStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* InsertStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* OverwriteStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* AssignStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* FlowStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);    // { } else label goto break continue call return
// if and while.
const uint8_t* ExecuteConditionStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);

// Skips what a statement did not use of its operand list, up to and including the list's
// final 0.
const uint8_t* SkipRestOfList(MACRO_RUN_STATE* rs, const uint8_t* p);

// Caret and view around a statement.
void TakeStatementSnapshot(MACRO_RUN_STATE* rs, bool moving);
void SyncAfterStatement(MACRO_RUN_STATE* rs);
void ApplyCompatibilityCleanup(MACRO_RUN_STATE* rs);

// Before a statement that may move the macro to another window.
void AnnounceWindowChange(MACRO_RUN_STATE* rs);
// True (refused, after its message) while the edit-mode add-in is active.
bool EditModeGuard(MACRO_RUN_STATE* rs);
// The paste option the dispatcher uses for its paste commands while a macro runs.
int PasteModeOverride(MACRO_RUN_STATE* rs);
// The open routine of the file statements: o is '*', '+', ',', '-' or 189. 1 to go on,
// 0 when the result word is -3.
int MacroOpenFile(MACRO_RUN_STATE* rs, int o, const char* name, uint32_t flags);

// Letting the macro follow the window that a statement made active: the position to go
// on from in this window, or null when the run moved to the other window. Without a
// hand-over the macro stays here.
const uint8_t* SwitchMacroWindow(MACRO_RUN_STATE* rs, const uint8_t* next, unsigned kind);
const uint8_t* FollowSearchWindow(MACRO_RUN_STATE* rs, const uint8_t* next);
