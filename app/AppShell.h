// The editor program's shell: entry and main loop, start-up of an instance, the
// main window, window classes, and the message boxes every window shows through.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "app/EditorInstance.h"
#include "platform/ShellServices.h"  // ReadTroubleFlags, g_dwTroubleFlags

// --- process-wide values ------------------------------------------------------------
extern int g_fHangCheckPending;    // the frame's first timer tick finishes the hang check
extern int g_fMemoryError;
extern char* g_pszStartDirectory;  // the folder the program started in, until the command line is opened         // an allocation failed: "PreExec" is turned off at exit
extern char g_szProgramCommand[32];  // string 154 and a blank: begins every command line of a new editor
extern UINT g_uPrivateMessage, g_uWheelMessage, g_uTaskbarCreated;

// Registers "Tarnwick32Class", "TW32CLIENT" and "Tarnwick32ReceiveEndSession". 1.
int RegisterEditorClasses(HINSTANCE module);

// --- message boxes -----------------------------------------------------------------------
// The editor's box: caption string 118 unless given, owned by the last active popup of
// the window's top-level frame; Escape answers No in a Yes/No box.
int AppMessageBox(EditorInstance* instance, HWND owner, const char* text, const char* caption, UINT flags);
// Every user-facing message of an editor window. Flags 0: an error box. Releases the
// start mutex first, so a box during start-up cannot block other starts.
int ShowMessageEx(EditorInstance* instance, const char* text, HWND owner, UINT flags);
int ShowMessage(EditorInstance* instance, const char* text);
int ShowMessageId(EditorInstance* instance, UINT id);
int ShowInternalError(EditorInstance* instance, unsigned line);
int ShowInvalidOption(EditorInstance* instance, char option);
void BeginMsgBoxHook();
void EndMsgBoxHook();
// String-table text as internal text into out (capacity bytes); "" when missing.
char* LoadStringInternal(UINT id, char* out, int capacity);

// --- start-up and the loop --------------------------------------------------------------
// 1 to go on, 0 when the user chose not to (the process then ends with 0).
int RunHangCheck(const char* commandLine);
int InitInstance(EditorInstance* instance, HINSTANCE module, char** commandLine, int showCmd, HWND parent);
int CreateMainWindow(EditorInstance* instance, int showCmd, HWND parent, int state);
void ReleaseStartMutex(EditorInstance* instance);
void ResetStartMainLoopEvent(EditorInstance* instance);
void SignalStartMainLoop(EditorInstance* instance, HWND window);
int RunMessageLoop(EditorInstance* instance, char* commandLine);
LRESULT DispatchEditorMessage(EditorInstance* instance, MSG* message);
