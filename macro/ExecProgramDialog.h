// The "Execute program" dialog: a command line and, with its options panel open, where
// the run's standard streams come from and go to, its folder, window and encoding. OK runs
// the program through RunProgram. The dialog keeps the last nine runs, all options
// included, under "ExecProgramDlg" of the settings tree, with its width and whether the
// panel was open.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "macro/RunCommand.h"

constexpr int kExecHistoryEntries = 9;
constexpr int kExecDialogId = 1653;

// The size the dialog was left at and bit 0: the options panel was open.
struct EXEC_DIALOG_LAYOUT {
  int32_t cx, cy;
  uint32_t option;
};

// Runs the dialog over the window of the run state; on OK the result of RunProgram,
// otherwise the dialog's result (IDCANCEL, or -1 when it could not be shown).
INT_PTR ShowExecProgramDialog(RunState* rs);

// A history entry as stored: the four option words, the five texts in UTF-16 each with
// its zero unit, and one more zero unit. Bytes written into out (at least 3140 bytes).
int PackExecHistoryEntry(const EXEC_PROGRAM_OPTIONS* entry, uint8_t* out);
// The stored bytes back into a zeroed entry; a text without its zero unit ends at the
// value's end. 0 when the value is shorter than the four words.
int UnpackExecHistoryEntry(const uint8_t* data, int size, EXEC_PROGRAM_OPTIONS* entry);
// The entry goes first; one with the same command line (ASCII letters compared without
// case) leaves its place, and the ninth drops out.
void PutExecHistoryFirst(EXEC_PROGRAM_OPTIONS* history, const EXEC_PROGRAM_OPTIONS* entry);

// Either of layout and history may be null. Loading seeds the history from the older
// nine-command history of the run host when no stored entry could be read; it returns
// the number of entries with a command line.
int LoadExecProgramHistory(RunState* rs, EXEC_DIALOG_LAYOUT* layout, EXEC_PROGRAM_OPTIONS* history);
void SaveExecProgramHistory(const EXEC_DIALOG_LAYOUT* layout, const EXEC_PROGRAM_OPTIONS* history);
// Deletes the stored entries and empties the older history.
void ClearExecProgramHistory(RunState* rs);
