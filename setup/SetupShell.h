// The editor in the Windows shell and in Internet Explorer: its shortcut in eight shell
// folders, the taskbar-pinned shortcut, the context-menu extension libraries, the View
// Source editor and the HTML editor list.
#pragma once
#include <windows.h>

enum ShellFolderKind : int {
  SHELLFOLDER_DESKTOP = 0,         // the user's Desktop
  SHELLFOLDER_PROGRAMS = 1,        // the user's Start menu Programs
  SHELLFOLDER_SENDTO = 2,
  SHELLFOLDER_STARTUP = 3,         // the user's Startup (the shortcut starts minimised)
  SHELLFOLDER_COMMON_STARTUP = 4,
  SHELLFOLDER_COMMON_DESKTOP = 5,
  SHELLFOLDER_COMMON_PROGRAMS = 6,
};
enum ShortcutOp : int {
  SHORTCUT_CREATE = 0,
  SHORTCUT_DELETE = 1,
  SHORTCUT_NEEDS_RENEWAL = 2,   // there, and not pointing into the install folder (or unreadable)
  SHORTCUT_EXISTS = 3,
};

// The folder path (1040 bytes), empty when unknown; other kinds give My Documents.
void GetShellFolderPath(int kind, char* buffer, int size);
// 1 or 0 as the operation tells.
int ShortcutOperation(int kind, int operation);
void DeleteAllShortcuts();
// The shortcut choices as the system stands: Start menu and Desktop when the user's
// shortcut exists or the common one needs renewal, Send To and Startup when theirs needs
// renewal.
struct SETUP_OPTIONS;
void ReadShortcutChoices(SETUP_OPTIONS* options);
// "/N": the taskbar form (0) saves a pinned editor shortcut again; the startup form (1)
// clears the "/forResident" arguments of the Startup shortcut and makes it minimised.
void RefreshPinnedShortcut(int startupForm);

int IsShellExtensionRegistered();
// The in-process TwShellEx64.dll's own entry point, then regsvr32 of the 32-bit library.
int RegisterShellExtension(int registerIt);

int IsOurViewSourceEditor(HKEY root);
int IsViewSourceEditorSet();
void SetViewSourceEditor(HKEY root, REGSAM view);
void DeleteViewSourceEditor(HKEY root, REGSAM view);
void ApplyViewSourceEditor(int on);

int FindHtmlEditorEntry(int remove);
void ApplyHtmlEditorList(int on);
void RepointEditorCommand(HKEY root, const char* path);
void ReplaceEditorCommand(HKEY root, const char* path, const char* text);
