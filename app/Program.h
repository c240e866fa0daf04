// The editor program above its windows: start-up of an instance, the main window and the
// message loop. The windows reach these only through the instance's program host.
#pragma once
#include <windows.h>

#include "shell/AppShell.h"

// 1 to go on, 0 when the user chose not to (the process then ends with 0).
int RunHangCheck(const char* commandLine);
int InitInstance(EditorInstance* instance, HINSTANCE module, char** commandLine, int showCmd, HWND parent);
// After a run that did not end (swap files counted in the low 16 bits of "HangCheckVer"):
// offers to delete the swap files left in the swap folder, then clears the count.
void CheckForcedTermination(EditorInstance* instance);
int CreateMainWindow(EditorInstance* instance, int showCmd, HWND parent, int state);
void SignalStartMainLoop(EditorInstance* instance, HWND window);
// The editor window's loop takes the next decoded piece of a running load whenever the
// reader's event fires and no input waits, so that loading never holds up the window.
int RunMessageLoop(EditorInstance* instance, char* commandLine);
