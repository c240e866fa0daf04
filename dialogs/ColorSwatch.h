// Colour swatches and the colour chooser of the settings dialogs.
//
// A swatch is an owner-drawn push button (BS_OWNERDRAW) that holds its value as its window
// text, an unsigned decimal number (SetDlgItemInt with bSigned FALSE): a swatch value of
// DialogControls.h (kind, form, payload). A page paints its swatches by passing WM_DRAWITEM
// to DrawColorButton and, when one is clicked, stores what ChooseColorDialog returns in the
// button's text and repaints it.
//
// The chooser shows the program's 48-colour palette (template 1617 cut down to its palette
// part) first, and the system colour dialog with the same template as its custom template
// when the user asks for a colour of their own or the current colour is not in the palette.
// One chooser runs at a time per process (its state is the process's).
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;
struct ColorEntry;

constexpr int COLOR_PALETTE_CELLS = 48;

// Paints a swatch, a palette cell or cell 506/507 (whose focus also makes it the chooser's
// selected cell and puts its colour into the red, green and blue edits).
void DrawColorButton(SettingsContext* context, const DRAWITEMSTRUCT* item);
// The new value for the swatch with the control id (the unchanged value when cancelled).
uint32_t ChooseColorDialog(SettingsContext* context, HWND dialog, int swatchId);
// The procedure of template 1617 in both modes, and the hook that brings the system
// dialog's messages to it.
INT_PTR ColorChooserProc(SettingsContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK ColorChooserHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 0-47 for a palette cell's control id, -1 for anything else.
int PaletteCellIndex(int control);
// The RGB value of palette cell 0-47.
COLORREF PaletteColor(int index);
// 710, 702-708 and 1673.
void EnableCustomColorControls(HWND window, int on);
// The 48 cells, 506, 507 and (palette mode) 502, or the custom controls in custom mode,
// for swatch kinds 1, 2, 3 and 5; nothing for the others. 1 when it did something.
int EnablePaletteCells(HWND window, int on);

// The colours kinds 1 and 2 follow (the normal text and background): the colour page's
// working table while it stands, else the live record's (null: the live record again).
void SetSwatchColorTable(SettingsContext* context, const ColorEntry* table);
