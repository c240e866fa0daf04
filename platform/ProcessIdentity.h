// Who runs another process: its program file and its user. The checks that decide whether
// a message may make this program act compare a sender's process with these.
#pragma once
#include <windows.h>

// 1 when the process runs the program file (full path; case and short or long spelling
// ignored).
int ProcessRunsProgram(DWORD processId, const WCHAR* program);
// 1 when the process runs under the user of this process.
int ProcessOfSameUser(DWORD processId);
