// The pane hosts of an editor frame: the explorer pane's ("TW32ExpPane", child 128, bar
// row 20) and the output pane's ("TW32OutputPane", child 129, bar row 10). One design
// built twice: a child of the frame docked on one side of the text, with a splitter band
// toward the text and a drag that docks it on another side. The pane's own window (child
// 99) belongs to a thread of the resident process; the host asks the resident window to
// make it, shows and conceals it, and keeps size and side in step with the other editors
// through the shared block. Also the frame's side of the pane requests (WMX_PANE_REQUEST).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/PaneHostRecord.h"

struct EditorInstance;
struct RUN_REQUEST;

// Makes the host and (unless attachOnly) asks the resident process for the pane.
// createFlags go to the pane: 0 from the pane commands, 1 for output, runs and greps,
// 3 for the panes of a new window. 1 on success, 0 when no pane came (the host is gone).
int CreatePaneHost(EditorInstance* instance, int kind, int attachOnly, int hidden, int noRelayout, int createFlags);
void ShowPaneHost(EditorInstance* instance, int kind);
void ConcealPaneHost(EditorInstance* instance, int kind);
void DestroyPaneHost(EditorInstance* instance, int kind);
// The frame's layout: each host to the strip its docked bar gives it.
void PlacePaneHosts(EditorInstance* instance);
// The shared size: a visible host takes it at once, a concealed one keeps it as saved.
void ApplyPaneSize(EditorInstance* instance, int kind);
bool PaneHostVisible(const EditorInstance* instance, int kind);
// The panes draw again once the frame has painted: the system can put this process's old
// picture of a pane's area back over what the pane (another process's window) drew.
void RepaintPanesAfterPaint(EditorInstance* instance);

// Up to 3000 ms for the pane to answer the probe; 1 when it did.
int WaitPaneReady(EditorInstance* instance, int kind);
// Up to 1000 ms for the resident process to report the pane's window; the window or null.
HWND WaitPaneWindow(EditorInstance* instance, int kind);
// The pane's window (child 99 of the host), null without one.
HWND PaneContentWindow(const EditorInstance* instance, int kind);

// The pane commands: toggle (461, 465) or show (479, 480) the pane, creating its host.
void PaneCommand(EditorInstance* instance, int kind, bool showOnly);
// The output pane for a macro's output, a run or a grep: shown, or made (flags 1) and
// waited for. 1 when it stands ready.
int ShowOutputPaneForRun(EditorInstance* instance);
// 1 when the output pane exists and answers that it runs a job.
int IsOutputPaneBusy(EditorInstance* instance);
// A command line (and folder, or the current one) for the pane to run; 1 when sent.
int SendOutputPaneText(EditorInstance* instance, const char* commandLine, const char* folder);
// A run request for the pane; 1 when the pane took it.
int SendOutputPaneRecord(EditorInstance* instance, const RUN_REQUEST* request);

// The explorer pane shown, or its host made and its window waited for (up to 1000 ms):
// what the pane's programming interface and the project commands need first. 1 when the
// pane stands.
int ShowExplorerPaneForRequest(EditorInstance* instance);

// The frame's handler of WMX_PANE_REQUEST.
LRESULT HandlePaneRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
