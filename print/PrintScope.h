// The window lent to the printer. A print scope keeps what printing may change of the
// window (the settings record with its wrap column, vertical writing and mark options,
// the folds) and gives it back at its end; meanwhile the screen shows a still picture of
// the text window, so nothing the printer does to the view reaches it. Inside a scope a
// page may also be painted by the screen's own painter (the as-on-screen pages of the
// print service), with the colours reduced for paper.
//
// One scope per print run of a dialog flow (window/PrintDialogs.h) and one per
// print-service exchange (window/PrintService.h); opened and closed by the same owner.
#pragma once
#include <stdint.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/Print.h"

struct EditorInstance;

// What a scope keeps of the window. The font-set copy is for reading only (the editing
// font's face, height and charset): its heap parts are the live set's.
struct PrintScopeSnapshot {
  SettingsRecord settings;
  CFontSet fonts;
  uint32_t foldActive;
  struct FoldList* folds;
};

// The window's side of printing, bound to the instance (its text, fonts, view, settings).
void FillPrintHost(EditorInstance* instance, PrintHost* host);
// The state of a print run of the window: InitPrintState with the window's host.
PrintState* InitWindowPrintState(EditorInstance* instance, PrintState* state, PrintHost* host, int service);

// 1, or 0 when the state's scope is already open (or no memory).
int BeginPrintScope(EditorInstance* instance, PrintState* state);
// 1, or 0 when no scope is open.
int EndPrintScope(EditorInstance* instance, PrintState* state);
// Draws one page through the screen painter; 1, 0 outside a scope. A page outside
// 1..count draws nothing and still answers 1.
int PrintScreenPage(EditorInstance* instance, PrintState* state, uint32_t page);
// The scope's copies; null outside a scope.
const CFontSet* SavedFontSetOf(const PrintState* state);
const SettingsRecord* SavedSettingsOf(const PrintState* state);

// The colour modes of as-on-screen pages, on a configured table beside its effective one:
// 1 normal text black on white and every entry on the normal background on white (white
// text black), 2 every entry black on white, 3 the same without styles; entry 31's text
// white in all three. Mode 0 changes nothing.
void AdjustColorsForPaper(ColorEntry* configured, const ColorEntry* effective, int mode);
