// Small services of the editor window: the modified test before a close, whether the
// window may close now, the double-byte trail test, marking the escapes of a text for the
// filters, shifting the controls of a dialog, and the About box.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct FilterEntry;

// A filter library of the filter commands: loaded once, kept while the record lives.
struct FilterLibrary {
  char fileName[MAX_PATH];   // empty: "TwFilter.twf64"
  HMODULE module;            // for a bridged library, the helper's handle
  FARPROC enumerate;         // its "EnumTarnwickFilter" (an address in the helper when bridged), or null
  int32_t bridged;           // a 32-bit library loaded into the 64/32-bit helper (platform/Bridge.h)
};

// raw: the modified flag as it is. Otherwise an untitled document that holds only the new
// empty text counts as not modified.
int IsModifiedForClose(EditorInstance* instance, int raw);
// 0 while the process hands its start over to another editor, and while a modal dialog of
// the top-level window is open (a tab in a common frame may still close).
int CanCloseWindow(EditorInstance* instance);
// 1 when pos is the second byte of a Shift_JIS double-byte character of bytes.
int IsDbcsTrailPosition(const char* bytes, int pos);
// Sets or clears the marker bit (bit 7 of the fourth byte) of every escape of a
// zero-ended internal text.
void MarkEscapes(char* text);
void UnmarkEscapes(char* text);
// Every control after anchor moves by (top of reference - top of anchor); the dialog's
// height changes by the same.
void ShiftControlsBelow(HWND dialog, HWND anchor, HWND reference);
// The text window's client rectangle less the scroll bars that are on (in vertical writing
// the two settings change places).
void GetTextAreaRect(EditorInstance* instance, RECT* out);
// Puts the kept Web submenu into the File menu or takes it out by "UseTwnetex" and
// "TwnetexDetail" bit 1, moving the File menu's slots after it.
void UpdateWebMenu(EditorInstance* instance);
// Whether a filter library may be loaded by this name: a file name, or a path below the
// program folder ("sub\name.twf64"), each part a name of its own (no drive, no leading
// backslash, no "..").
bool FilterModuleNameAcceptable(const char* name);
// A filter library by name: the program folder, with ".twf64" or ".twf" added when the
// name has neither, then the install folder (the "UninstallString" of the editor's
// Uninstall key) for the name as given. A name FilterModuleNameAcceptable refuses is not
// loaded: names come from settings and macros, and a path there could load any library,
// a share's too.
// bridged null: only a native load. Otherwise *bridged tells whether the library went into
// the 64/32-bit helper. checkOnly: nothing is loaded (null); *bridged becomes 1 when the
// file is a 32-bit x86 image, else keeps its value.
HMODULE LoadFilterLibrary(const char* name, int* bridged, int checkOnly);
// LoadFilterLibrary of the record's file (the bridge allowed by bit 2 of "X64") and its
// enumeration entry. 1 when the module is loaded.
int LoadFilterDll(EditorInstance* instance, FilterLibrary* library);
// Frees the record's library (through the helper when bridged) and forgets it.
void FreeFilterDll(FilterLibrary* library);
// The default filter library (the built-in conversions are its functions).
constexpr const char* kDefaultFilterLibrary = "TwFilter.twf64";
// The full path of a filter library of the program folder, the only folder searched
// ("" names the default library). 1 when it stands there.
int ProgramFilterLibraryPath(const char* name, WCHAR* path, int units);
// The title line of the About box: "Vessa Editor Version 8.42".
void AboutTitleText(char* out, int bytes);
// Dialog 1698 "About Vessa Editor"; lParam the window.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(EditorInstance* instance);
