// The commands that hand a folder or a file to the system: the document's folder in the
// file manager (402), the macro folder (403), the program's "TARNWICK.TXT" (4097) and the
// document opened by its associated program (4107).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them (done or refused), 0 for any other.
int RunShellCommand(EditorInstance* instance, uint16_t command);
// The file manager on path: its folder opened with the file selected (select), or the
// folder itself. 1 when the program started.
int OpenInFileManager(EditorInstance* instance, const char* path, int select);
