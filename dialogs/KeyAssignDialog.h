// The key-assignment dialog (template 178, command 55) and the KEY.TXT reference.
//
// The dialog edits a private copy of the key assignment: every editor process reads the
// shared table on each key press, so a half-chosen assignment must never stand there.
// OK writes the copy's blocks back once, under the small shared lock, then the windows
// rebuild their menus and bars; Cancel drops the copy and the shared table never changed.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "platform/WindowUtil.h"
#include "config/KeyNames.h"

struct EditorInstance;

// Template, controls and texts.
enum : int {
  IDD_KEY_ASSIGN = 178,
  IDC_KEY_LIST = 136,
  IDC_KEY_COMMANDS = 137,
  IDC_KEY_SHIFT = 146,
  IDC_KEY_CTRL = 147,
  IDC_KEY_EXTENDED = 148,
  IDC_KEY_GROUP = 167,
  IDC_KEY_SAVE = 203,
  IDC_KEY_LOAD = 204,
  IDC_KEY_REFERENCE = 245,
  IDC_KEY_HELP = 339,
  IDC_KEY_ALT = 461,
};
enum : UINT {
  IDS_CANNOT_CREATE_FILE = 3,       // "Cannot create file."
  IDS_KEY_REFERENCE_ASK = 178,      // "Create key assign reference. (KEY.TXT)"
  IDS_RIGHT_BUTTON_MENU = 258,      // "Right Button"
};
constexpr DWORD KEY_ASSIGN_HELP_TOPIC = 49184;

// The dialog's state: one per run, on the runner's stack.
struct KeyAssignDialog {
  EditorInstance* instance;
  TarnwickSharedMem* shared;   // the block every editor reads; written only by the commit
  TarnwickSharedMem* copy;     // what the dialog edits (checked allocator, whole block)
  HWND dialog;
  int modifier;                // 0 none, 1 Shift, 2 Ctrl, 3 Shift+Ctrl
  int group;                   // command group 0-9 shown
  int extended;                // "&Extended key assign"
  int alt;
  int listMode;                // 0 groups, 1 the resident icon's commands, 2 "Do not assign"
  int englishLayout;
  int macrosLoaded;            // a key file was loaded: its macros go back with the keys
  KeyLocation at;              // the selected key's place in the copy
  DLGLAYOUT layout;
};

// Command 55: saves the shared settings, runs the dialog over the window. IDOK or IDCANCEL
// (-1 when the copy could not be made).
INT_PTR RunKeyAssignDialog(EditorInstance* instance);
INT_PTR CALLBACK KeyAssignDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Writes the copy's key table, "KeyEx" and "KeyEx2" (and the registered macros and their
// groups with withMacros) into the shared block under the small shared lock and sets the
// assignment-changed word. 0, with nothing written, when the lock was not had.
int CommitKeyAssignment(TarnwickSharedMem* shared, const TarnwickSharedMem* copy, int withMacros);

// Where a command stands in the dialog's lists: list mode 1 the resident list, 2 the
// single "Do not assign" entry (position 0), else the ten groups in order. 1 with group
// and position set when found; 0 leaves them -1.
int FindCommandInLists(int listMode, uint16_t command, int* group, int* position);
// The ten command groups' names into a combo box, the first selected.
void FillCommandGroupCombo(HWND combo);
// A group's commands appended to a list box by their names (block's titles), each item's
// data its command.
void AddGroupCommands(HWND list, const TarnwickSharedMem* block, int group);
// The commands a double-click on the resident process's icon may run.
const uint16_t* ResidentCommandList(int* count);

// The reference of every assignment of block (keys by list, then Menu1-Menu8 and the
// right-click menu) as UTF-16LE text with its byte-order mark, into path. extended: the
// extended keys are listed. 1 when written.
int WriteKeyReferenceFile(const TarnwickSharedMem* block, int extended, int englishLayout, const char* path);
// The reference's name: "KEY.TXT" in the settings folder, else in the program folder.
void KeyReferencePath(char* out, int bytes);
