// "Insert control code" (command 53): a small dialog that picks one of the control
// characters 1-31 to type into the text. Line feed, carriage return and the end-of-file
// character cannot be typed this way. While it runs, a typed control key selects its own
// entry; the code inserted last is kept in the helper block for every editor.
#pragma once
#include <windows.h>

struct EditorInstance;

constexpr int kControlCodeEntries = 28;  // codes 1-31 less 10, 13 and 26

// Codes the dialog refuses: line feed, carriage return, end of file.
bool IsExcludedControlCode(int code);
// The list entry of code (0-based), or -1 for a code the list does not hold.
int ControlCodeEntryIndex(int code);
// The entry text: "%d %s", and for codes up to 26 " Ctrl-" and the letter ("1 SH Ctrl-A",
// "27 Escape"). "" for a code outside 1-31.
void ControlCodeEntryText(int code, char* out, int size);
// The code an entry text begins with (its leading decimal digits); 0 for none.
int ControlCodeOfEntryText(const char* text);

// Runs dialog 142 over the frame: the chosen code, or 0 for Cancel.
int RunControlCodeDialog(EditorInstance* instance);
// Command 53: the dialog, then the chosen code typed at the caret (one undo step, one
// key-macro item).
void InsertControlCodeCommand(EditorInstance* instance);
