// The resident process's window: the hidden "Tarnwick32Class" window of an editor process
// started with "/&", whose handle every editor finds in the helper block. It keeps the
// notification-area icon and two global hot keys, runs a few editor commands for the
// user without a document window of its own, keeps the clipboard history with its
// dialog, trims the standby editors, and hosts the pane plug-ins and the tab-mode common
// frames.
//
// ResidentWindowProc is a dispatcher: each message goes to the module that owns it
// (ResidentWindow.cpp: creation, ending, timers and the small messages; ResidentTray.cpp:
// the icon and the menus; ResidentHotKeys.cpp; ResidentCommands.cpp; ResidentSettings.cpp:
// the settings reload and the standby editors; ClipHistoryWatch.cpp and
// ClipHistoryDialog.cpp: the clipboard history). The pane host and the common frames add
// their messages there, one line each. One resident window per process: the modules keep
// process-wide state (ResidentInt.h).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/TimerIds.h"  // ResidentTimer

struct EditorInstance;

// Hot-key ids on the resident window.
enum ResidentHotKeyId : int {
  RESIDENT_HOTKEY_MENU = 100,     // "ResidentHotKey": the resident menu by the taskbar
  RESIDENT_HOTKEY_HISTORY = 101,  // "ClipHistHotKey": the clipboard history dialog
};

// The procedure of the resident window; the frame procedure hands every message of a
// resident instance's frame (not a common frame's) to it.
LRESULT ResidentWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The icon's first attempt, made when the main window stands: a process resident by the
// user's choice shows it; when the shell is not ready, timer 115 tries again.
void AddResidentTrayIconAtStart(EditorInstance* instance);

// Around every dialog of the resident window: on shows the window minimised without
// activation (depth counted), off hides it again and takes its taskbar button away.
void SetResidentModal(EditorInstance* instance, int on);

// Frames of tab mode or pane plug-ins in use keep a resident process alive after the user
// closed it. The pane host and the common frames add their tests here.
int ResidentFramesOrPanesInUse(EditorInstance* instance);
// A temporarily resident process becomes resident by the user's choice again (icon and
// hot keys back). Nothing when it is resident by choice.
void ResidentLeaveTemporary(EditorInstance* instance);
// The end of the last frame or pane: a temporarily resident process closes itself.
void ResidentEndIfUnused(EditorInstance* instance);

// Standby editors (hidden editor processes started ahead, listed in the shared blocks):
// closes those from index keep on and sets both counts to keep; or closes all of them.
void TrimStandbyEditors(EditorInstance* instance, int keep);
// Drops the entries of standby editors that died (their windows are gone): the first
// entry is the one every start looks at, and a dead one there would keep every later
// start from a standby editor.
void PruneStandbyEditors(EditorInstance* instance);
