// The macro registration dialog (command 143): 80 macro files under titles in eight groups
// of ten, which every editor process shares (the sub library's block), and the event macros
// (Env values) that run when a file is opened, made, saved, printed, changed, when the
// cursor moves, before a window closes and on a timer. A paged dialog with a tree: the rows
// "1-10" .. "71-80" share one page window, "Event" has its own. The shared block changes only
// on OK; the current folder is the macro folder while the pages are open.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"

struct SettingsContext;

// What the dialog edits of the shared block: the 80 entries and the titles of groups 2-8.
struct MacroRegistrationCopy {
  REGISTERED_MACRO macros[REGISTERED_MACROS];
  uint8_t groups[sizeof(TarnwickSharedMem::macroGroups)];
};
static_assert(sizeof(REGISTERED_MACRO) * REGISTERED_MACROS == 23280, "the 80 registered macros");
static_assert(sizeof(TarnwickSharedMem::macroGroups) == 217, "seven group titles of 31 bytes");
static_assert(sizeof(MacroRegistrationCopy) == 23497, "the working copy");

// Runs the dialog over the window's top-level frame, starting at the page left last time. On
// OK the window's menus and keys are reloaded and every other editor window told. The result
// (IDOK, IDCANCEL, 0 when it did not open).
int MacroRegistrationDialog(SettingsContext* context);

// The label of row i (0-9) of the group starting at entry g (0, 10, .. 70): "macro &1:" ..
// "macro1&0:" for the first, "macro1&1:" .. "macro2&0:" for the second. out: 16 bytes.
void MacroRowLabel(int g, int i, char* out);
// "0ms" to "1000ms" in steps of 50 (21 entries) into a combo box.
void FillDelayCombo(HWND window, int combo);
// Every "*.MAC" file of the current folder into a combo box.
void FillMacroFileCombo(HWND window, int combo);

// "&Browse..." of a name box: a file of the pattern chosen (a save dialog when save), kept
// relative to the current folder when it lies in it, put into the box and focused; the
// current folder is the same afterwards.
void BrowseIntoCombo(SettingsContext* context, HWND page, int combo, const char* pattern, int save);
// "&Edit": the macro file named in the box opened in an editor (asked first when it does
// not exist yet; a relative name is in the macro folder).
void EditRegisteredMacro(SettingsContext* context, HWND page, int combo);
