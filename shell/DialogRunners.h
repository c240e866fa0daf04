// Every modal dialog and message box of an editor window runs through these: they give
// the box the right owner (the last active popup of the top-level frame, the common frame
// for a tab), install the thread hooks that add the keyboard conventions of all dialogs
// and boxes, and give the focus back to a tab's text window afterwards. Also the three
// dialog procedures of start-up and the grep error prompts.
#pragma once
#include <windows.h>

struct EditorInstance;

// Dialog and item ids the hooks and procedures rely on.
enum DialogRunnerIds {
  IDD_HANG_CHECK = 240,
  IDD_STARTUP_RETRY = 257,      // the start-up error dialog with Retry (kind 2)
  IDD_STARTUP_ERROR = 1669,
  IDD_GREP_ERROR = 275,         // Abort, Retry, Skip and continue, Skip All
  IDD_GREP_FORCE = 1692,        // Abort, Skip and continue, Skip All, Force, Force all
  IDD_UNDO_REPLACE_ALL = 1646,  // "Undo replace all": one by one or all in one action
  IDC_UNDO_ONE_BY_ONE = 1401,
  IDC_UNDO_ALL_IN_ONE = 1402,
  IDC_UNDO_NO_MORE = 1403,
  IDC_HELP_BUTTON = 339,
  IDC_NO_ICON_MODULE = 1331,
  IDC_HANG_CHECKER = 1415,
  IDC_MESSAGE_ICON = 1427,
  IDC_FORCE_ALL = 1773,
  IDC_MESSAGE_TEXT = 1929,
  IDC_RUN_AS = 1930,
  IDC_COMMAND_LINE = 1931,
  IDC_FORCE = 2363,
  IDC_SKIP_ALL = 1774,          // free choice: the template's own
  IDC_CONFIG_LIST = 535,        // the configuration list of dialog 144 ...
  IDC_CONFIG_REMOVE = 538,      // ... whose Delete key presses "&Remove"
};

// The program's help file ("tarnwick_html.chm" in the program folder) at a topic.
void OpenProgramHelpTopic(HWND owner, DWORD topic);

// --- hooks: nested Begin/End pairs, only the outermost installs and removes -------------------
// Bit 0x8 of the "Trouble" flags keeps all three from being installed.
void BeginMsgFilterHook();  // dialogs: F1 = Help, Escape closes a dropped combo list, Delete = Remove
void EndMsgFilterHook();
void BeginCbtHook();        // focus changes post WMX_TABFOCUS_REPAIR to the main frame
void EndCbtHook();
void BeginMsgBoxHook();     // Escape in a Yes/No box without Cancel answers No
void EndMsgBoxHook();
// Installed hook nesting, for tests: dialog filter, focus hook, box filter (0 or 1).
void GetHookDepths(int* msgFilter, int* cbt, int* msgBox);

// --- message boxes ------------------------------------------------------------------------------------
// The editor's box: caption string 118 unless given, owned by the last active popup of the
// window's top-level frame; hooks unless bit 0x80 of SpecialFlags.
int AppMessageBox(EditorInstance* instance, HWND owner, const char* text, const char* caption, UINT flags);
// Appends "\nFile name = " and the name (when given) within capacity bytes.
void AppendFileNameLine(char* text, int capacity, const char* fileName);

// --- dialog runners: the template through LoadDialogTemplate, the focus hook around -------------------
// They run the dialog through RunModalDialog (platform/ModalDialog.h), the one caller of the
// system's dialog functions.
// Owner: the last active popup of the top-level frame; parameter: the instance.
INT_PTR AppDialogBox(EditorInstance* instance, int id, DLGPROC proc);
INT_PTR AppDialogBoxW(EditorInstance* instance, int id, DLGPROC proc);
// The same with the caller's init parameter.
INT_PTR AppDialogBoxParam(EditorInstance* instance, int id, DLGPROC proc, LPARAM param);
// Owned by the caller's window.
INT_PTR AppDialogBoxOwner(EditorInstance* instance, int id, HWND owner, DLGPROC proc);
INT_PTR AppDialogBoxOwnerW(EditorInstance* instance, int id, HWND owner, DLGPROC proc);
// Owned by the caller's window (null: as AppDialogBox) with the caller's init parameter.
INT_PTR AppDialogBoxOwnerParam(EditorInstance* instance, int id, HWND owner, DLGPROC proc, LPARAM param);
// Owned by the caller's window (null: none), with the caller's init parameter: the editor's
// dialogs whose wide procedures take a record of their own.
INT_PTR AppDialogBoxOwnerParamW(EditorInstance* instance, int id, HWND owner, DLGPROC proc, LPARAM param);
// Modeless dialogs with the instance as init parameter; the dialog window or null.
HWND AppCreateDialog(EditorInstance* instance, int id, DLGPROC proc, HWND owner);
// After a dialog of a tab in a common frame (owner null, its frame or its common frame):
// the focus goes back to the text window. Returns whether the window is such a tab.
bool RestoreTabFocus(EditorInstance* instance, HWND owner);

// --- start-up and grep dialogs -----------------------------------------------------------------------
// Dialog 240 without owner: 1 Yes, 2 No.
int RunHangCheckDialog();
// Dialog 257 (kind's low 4 bits 2: Retry and "Run as ...") or 1669, without owner. Kind 2
// answers 4 for Retry and 5 for "Run as"; other kinds 1 for OK; Cancel 2.
int ShowStartupErrorDialog(const char* text, int kind, int elevated);
// The process's command line without its first argument, "None" when nothing is left.
void CommandLineArguments(const WCHAR* commandLine, WCHAR* out, int capacity);
// The grep error dialog (275 or 1692) owned by owner: text, caption (default "Error"),
// icon kind 16 stop, 32 question, else information; returns the pressed button's id.
// With the grep run's letter p, Force and Force all ask "Are you sure?" first.
INT_PTR ShowMessageDialog(EditorInstance* instance, int id, const char* text, const char* caption, HWND owner,
                          int iconKind, int topmost);
