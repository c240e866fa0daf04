// The print commands of the window: 125 (Print...) and 199 (print and close: the batch
// print that the "/p" start posts, serialised with every other editor's batch print).
#pragma once
#include <stdint.h>

struct EditorInstance;

// Runs the command; its print result becomes the window's last-command result.
void RunPrintCommand(EditorInstance* instance, uint16_t command);
// Joins the print batch of the editors ("TarnwickPrintBatch"), waiting for its turn; while
// another editor's print holds the turn past the wait's bound the user is asked whether to
// wait on. 1 to print, 0 when the batch was cancelled or the wait given up.
int JoinPrintBatch(EditorInstance* instance);
// Leaves the batch this window joined (nothing when it joined none).
void LeavePrintBatch(EditorInstance* instance);
