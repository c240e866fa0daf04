// Finding, starting and bringing forward editor processes. Every editor window is a
// top-level "Tarnwick32Class" window in a process of its own; processes talk by sent
// messages with short time-outs, so a hung window never holds the sender for long.
#pragma once
#include <windows.h>

#include "shell/EditorInstance.h"

// The standby hand-over record, passed in a 1324-byte mapping with WMX_STANDBY_TAKEOVER.
//
// OFFSET SIZE MEANING
//      0    4 show command
//      4    4 kind: 1 an editor start, 2 a resident start
//      8    8 x, y: centre of the starting window's monitor ((0, 0) for the primary one)
//     16  260 current directory of the starting process
//    276    4 length n of the wake-up code, 0 when there is none
//    280    n the wake-up code: what the woken window does (open a file, go to a line),
//             played by its macro code; a single zero byte when n is 0
#pragma pack(push, 4)
struct StandbyHandOver {
  uint32_t showCmd;
  uint32_t kind;
  int32_t x, y;
  char currentDirectory[260];
  uint32_t length;
  char commandLine[1044];
};
#pragma pack(pop)
static_assert(sizeof(StandbyHandOver) == 1324, "standby hand-over record");
static_assert(offsetof(StandbyHandOver, currentDirectory) == 16, "");
static_assert(offsetof(StandbyHandOver, length) == 276, "");
static_assert(offsetof(StandbyHandOver, commandLine) == 280, "");
constexpr int kStandbyCommandLineMax = 1043;  // bytes of command line with room for its zero

// --- discovery ---------------------------------------------------------------------------
// Tab mode with common frames: the windows live as tabs inside frames of the resident process.
bool CommonFramesOn(EditorInstance* instance);
bool IsEditorWindow(EditorInstance* instance, HWND window, bool anyFrame, bool includeStandby);
bool IsPondlarkWindow(HWND window);
bool IsAboveInZOrder(HWND upper, HWND lower);
// -1 when no answer came; *failed (optional) is set when the send failed or answered -1.
LRESULT SendMessageTimeout300(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* failed);
void BroadcastToEditors(EditorInstance* instance, UINT message, WPARAM wParam);
// Saves the environment, applies it to this window and tells the other editors.
void SaveApplyBroadcastEnv(EditorInstance* instance);
int QueryEditorFilePath(EditorInstance* instance, char* out260, HWND window);
bool GetWindowModulePath(HWND window, char* out, int size);
HWND GetLiveResidentWindow(EditorInstance* instance);
// The panes' window lists read the editor windows again (PANEHOST_REFRESH, window lists,
// posted to the resident window when there is one): a window was made, closed or retitled.
void PostPaneRefresh(EditorInstance* instance);
bool CanStartAnotherEditor(EditorInstance* instance);

// --- starting and activating ----------------------------------------------------------------
// kind 1: a start the user asked for (the window limit applies); 0: a helper start.
// 32 on success, 0 when the process could not start, 2 when the limit refused it.
int StartEditorProcess(EditorInstance* instance, const char* commandLine, int showCmd, int kind);
// The command line that opens a folder: the Windows folder's "explorer.exe", or, with the
// "ExplorerMossgate" setting on, the file manager registered for folders, then a blank and
// argument. 0 when it does not fit in size bytes (out is then "").
int GetFolderOpenCommand(EditorInstance* instance, char* out, int size, const char* argument);
int StartResidentProcess(EditorInstance* instance, int startedByEditor, int noTray);
int EnsureResidentProcess(EditorInstance* instance, int noTray);
// Whether a new window may be had from the first standby editor instead of a new process:
// no tab mode, no kept or shrunk placement, no pane shown, and a standby editor waiting
// (a hidden editor frame that is not the resident window) that takes over no other start.
bool CanUseStandbyEditor(EditorInstance* instance);
// Clears the standby table and closes the standby editors (WM_CLOSE, 3 s each): a hidden
// editor would join a tab group, or be taken for a new window of the old mode.
void EndStandbyEditors(EditorInstance* instance);
// The window's frame goes to the end of the standby table, where the next start that wants
// a new window finds it; 0 when the table is full (or not there) and the frame was left out.
int EnterStandbyTable(EditorInstance* instance);
// Hands the start to the first live standby editor with its wake-up code (null: the
// window only comes up); 32. A start the record cannot hold, or one no standby editor
// took, gets a process of its own: this program with fallbackArguments (null: none).
int HandOverToStandbyEditor(EditorInstance* instance, const char* code, int length, int showCmd,
                            const char* fallbackArguments);
void ActivateEditorWindow(EditorInstance* instance, HWND window, HWND goBetween);
void RestoreEditorWindow(EditorInstance* instance, HWND window, HWND goBetween);
bool HasFileArgument(EditorInstance* instance, const char* text);

// The handler of WMX_START_PROCESS_HERE: the block holds a UTF-16 folder and a UTF-16
// command line, each zero-terminated. Only the editor's own program file from the
// program folder is started (the sender may be any process of the desktop); anything
// else is refused. 32 when started, 0 otherwise; the block is released in every case.
LRESULT StartProcessFromMapping(HANDLE block);
// The command line's first token names this program's own file. Exposed for tests.
bool CommandLineStartsWithOwnProgram(const WCHAR* commandLine, const WCHAR** arguments);
