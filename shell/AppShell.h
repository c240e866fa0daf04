// The editor program's shell: entry and main loop, start-up of an instance, the
// main window, process-wide objects, and the message boxes every window shows through.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "platform/ShareLock.h"
#include "platform/ShellServices.h"  // ReadTroubleFlags, g_dwTroubleFlags

struct FileIoErrorRecord;  // files/FileMan.h

// --- process-wide values ------------------------------------------------------------
extern int g_fHangCheckPending;    // the frame's first timer tick finishes the hang check
extern int g_fMemoryError;        // an allocation failed: "PreExec" is turned off at exit
extern char* g_pszStartDirectory;  // the folder the program started in, until the command line is opened
extern char g_szProgramCommand[32];  // string 154 and a blank: begins every command line of a new editor
extern UINT g_uPrivateMessage, g_uWheelMessage, g_uTaskbarCreated;
extern int g_fNonJapaneseKeyboard;   // 1 unless scan code 27 gives virtual key 0xDB

// "TarnwickTSRClipHistSync" (auto-reset), opened once per process; null on failure.
HANDLE OpenClipHistSyncEvent();
// The text and line into the debug log while SPECIAL_TRACE is set.
void TsrTrace(EditorInstance* instance, const char* text, unsigned line);
// Code page of the installed face named by string 393 ("FixedSys"); 0 when there is none.
// Computed once; 0xFFFF before.
extern uint16_t g_uiCodePage;
uint16_t InitUiCharset();

// --- message boxes ----------------------------------------------------------------------------
// Raised while the crash and internal-error boxes are open: the window procedures and
// their timers skip their periodic work meanwhile.
extern int g_nOpenBoxCount;
// Every user-facing message of an editor window. Flags 0: an error box. Shows nothing
// (0) when the window or a running macro has messages off; releases the start mutex
// first, so a box during start-up cannot block other starts; after an error box during a
// macro run offers to stop the macro. Returns the box's answer (0 for error boxes).
int ShowMessageEx(EditorInstance* instance, const char* text, HWND owner, UINT flags);
int ShowMessage(EditorInstance* instance, const char* text);
int ShowMessageId(EditorInstance* instance, UINT id);
int ShowInternalError(EditorInstance* instance, unsigned line);
int ShowInvalidOption(EditorInstance* instance, char option);
// A file that failed to open, be made or be written: the string id's text (when not 0),
// the error's text (code 0: GetLastError()) and the absolute path (when given).
int ShowFileError(EditorInstance* instance, const char* path, DWORD code, UINT id);
// The string, GetLastError() and the system's text for it.
int ShowLastErrorText(EditorInstance* instance, UINT id);
// A failed write of the document. Kinds other than 4 and 17 show string `kind` and give 1.
// For 4 and 17 the writer's record is reported (a write-protected medium or an aborted
// request as a file error, answer 1; otherwise the steps with Abort, Retry, Ignore and
// the answer); the document is then marked modified.
int ShowFileWriteError(EditorInstance* instance, int kind, unsigned line, const FileIoErrorRecord* record);
// A program start that failed (result 2: refused by "LimitationExe").
int ShowRunError(EditorInstance* instance, int result, const char* commandLine);
// String-table text as internal text into out (capacity bytes); "" when missing.
char* LoadStringInternal(UINT id, char* out, int capacity);

// --- process-wide libraries loaded late ------------------------------------------------------
// OLE (drag and drop, the clipboard, shell links) and the common controls are set up once
// the first window stands, not at entry: their libraries cost each start about 40 ms
// before the window could show. Code that needs them earlier calls these first (the
// text window's drop target, a bar created before the window, a shell link).
extern int g_fOleInitialized;
int EnsureOleInitialized();  // 1 when OLE is initialised on this thread
void EnsureCommonControls();

// The start mutex, released once the instance stands or before a box could block it.
void ReleaseStartMutex(EditorInstance* instance);
