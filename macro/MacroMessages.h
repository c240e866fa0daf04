// The message checks while a macro runs on its window's thread: harmless messages pass
// to the window, other input is held back, Escape, a click or a close request asks
// whether to stop, keys typed while the break is disabled are queued, and keys are
// handed to a macro that waits for one.
#pragma once
#include <windows.h>

struct MACRO_RUN_STATE;

// 1 when the caller must stop waiting (a stop, or a key when waitKey); *code is then the
// key or 1 for a stop.
int HandleMacroMessage(MACRO_RUN_STATE* rs, MSG* message, int waitKey, int* code);
// Drains the keyboard messages and serves one other message. 0 to go on, else the code
// of HandleMacroMessage (1 stop, or the key when waiting for one).
int PumpMacroMessages(MACRO_RUN_STATE* rs, int waitKey);
// The run loop's check.
int CheckMacroMessages(MACRO_RUN_STATE* rs);
// Waits for the statement's worker (WMX_MACRO_WAKEUP) while serving messages. 1 when the
// wait ended normally, 0 when the macro must stop.
int WaitWithMacroMessages(MACRO_RUN_STATE* rs);
// The sound device of `play`: by id (the device's notify message) or the run's own.
void CloseSoundDevice(MACRO_RUN_STATE* rs, int byId, UINT device);
// play and playsync: the file as an MCI element, its end noticed by the text window
// (MM_MCINOTIFY); without the system's MCI, or when it fails, the plain sound call. 1 played.
int PlaySoundFile(MACRO_RUN_STATE* rs, const char* file, int sync);
