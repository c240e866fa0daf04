// The dialog font of an editor window, which follows the window's text font and the
// "DlgFont" setting and is shared by reference count between the window's open dialogs;
// and the small conversions between dialog items and numbers.
#pragma once
#include <windows.h>

struct EditorInstance;

// A font for dialog items: 9 points (defaultSize, or "DlgFont" 0) or the setting's size;
// the text font's face when it is scalable, "Courier" beside a fixed-pitch bitmap
// double-byte font, "MS Sans Serif" otherwise. Null beside a proportional bitmap
// double-byte font (its dialogs keep their own font) and when no face could be made.
// styleIndex 0 is the plain dialog font, 1-4 the variants of the outline and list panes.
// *searchFlag (optional) receives the search's proportional flag.
HFONT CreateDialogFont(EditorInstance* instance, int defaultSize, int styleIndex, int* searchFlag);
// Gives the item the window's dialog font (made on first use) and counts the user.
// With optionalUse, byte 54 of "ExEnv2" switches the whole pair off.
void SetDialogFont(EditorInstance* instance, HWND dialog, int item, int defaultSize, int optionalUse);
// The counterpart of SetDialogFont: the last user deletes the font.
void ReleaseDialogFont(EditorInstance* instance, int optionalUse);

// The item's signed number; a text the system cannot read gives its leading digits when
// a "." follows them ("12.5" 12), else 0.
int GetDlgItemNumber(HWND dialog, int item);
// "int.frac": the integer part clamped to [minimum, maximum], the digits after the dot
// into *fraction (0 without a dot).
int GetDlgItemDecimal(HWND dialog, int item, int* fraction, int minimum, int maximum);
void SetDlgItemDecimal(HWND dialog, int item, int value, int fraction);
// (Colours as "r g b" text: ParseRgbTriple and FormatRgbTriple of config/SettingsStore.h.)
int IsHexDigitChar(unsigned char c);
int HexNibbleValue(unsigned char c);  // 0-15; 0 for anything else
