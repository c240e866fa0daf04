// The dispatcher's family of search commands: find and replace with their dialogs, the
// grep, the tag jumps and keyword help, the function list and its next/previous steps,
// and the macro commands (run a macro file, record and play the key macro, the
// registered-macro slots). Each reaches its engine through the window's host records.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of this family (it has then run), else 0.
int RunSearchWindowCommand(EditorInstance* instance, uint16_t command);

// Message 1231's step through the result lines of this window (the last grep's results):
// the next (previous) line becomes the selection and its file is opened at its line by
// the tag jump; tabRequest goes to the tag jump. The first step jumps from the caret's line.
int StepGrepResult(EditorInstance* instance, int previous, uint32_t tabRequest);

// While a replace all changes this window's text, a command, system command or close
// request that reaches the window without passing the run's own queue (sent from another
// thread or process) is refused, with a beep: 1 when the message must be dropped. The
// posted ones wait in the run (PumpReplaceAll). The run's box still switches to the next
// and previous editor.
int RefusedDuringReplaceAll(EditorInstance* instance, UINT message, WPARAM wParam);
