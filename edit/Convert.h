// Conversions of text between full and half width, hiragana and katakana, upper and lower
// case, and TABs and spaces, as the convert commands of the editor window apply them to
// the selection. They work on internal text of code page 932: escapes (4 bytes) pass
// through unchanged, double-byte characters are read as units.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/CheckedAlloc.h"

struct CText;
struct EditState;
struct ClipHost;

// Sets of ConvertCharWidth.
enum WidthSets { WIDTH_ASCII = 1, WIDTH_HIRAGANA = 2, WIDTH_KATAKANA = 4 };

// Full-width character (lead byte in bits 8-15) -> one half-width byte (below 256), a base
// byte and its voiced or semi-voiced mark (base * 256 + mark), or the character unchanged.
uint32_t ConvertCharWidth(uint32_t character, int sets);
// In place: full-width ASCII and katakana (and hiragana and the full-width space when asked)
// become half width; the string never grows. Returns the new length.
int ConvertStringWidth(char* text, int withHiragana);

// The conversions of the convert commands.
enum TextConversion {
  CONVERT_UPPER = 0,              // "to Upper case"
  CONVERT_LOWER = 1,              // "to Lower case"
  CONVERT_TO_HALF = 2,            // "Convert to hankaku": letters, kana and spaces
  CONVERT_TO_FULL_HIRAGANA = 3,   // "To zenkaku-hiragana"
  CONVERT_TO_FULL_KATAKANA = 4,   // "To zenkaku-katakana"
  CONVERT_TO_HALF_ALPHABET = 5,   // "To hankaku alphabet"
  CONVERT_TO_FULL_ALPHABET = 6,   // "To zenkaku alphabet"
  CONVERT_TO_HALF_KATAKANA = 7,   // "To hankaku katakana only"
  CONVERT_TO_FULL_KATAKANA_ONLY = 8,  // "To zenkaku katakana only"
  CONVERT_TABS_TO_SPACES = 9,     // "Tab -> Space"
  CONVERT_SPACES_TO_TABS = 10,    // "Space -> Tab"
  CONVERT_SWAP_CASE = 11,         // "Change case" on a selection: each ASCII letter swapped
};

// Converts length bytes of internal text into out (appended). tabWidth: display columns of
// a TAB stop; startColumn: the display column the text begins at.
void ConvertText(const char* text, int length, int kind, int tabWidth, int startColumn, CAddBuffer* out);

// The convert command on the selection: its text converted and put in its place as one
// undo step; the converted text stays selected. 0 without a (normal) selection, read-only
// or out of memory (beep or message shown).
int ConvertSelection(EditState* e, ClipHost* h, int kind);
// Swaps the case of an ASCII letter at the caret (one undo step); the caret moves right.
void ToggleCaseAtCaret(EditState* e);

// The start of field n (0-based) of a TSV (TAB) or CSV (comma) line, which ends at NUL, LF
// or length: the position after its n-th separator. A quote at a field's start opens a
// quoted field, in which a separator is text when quoteAware; a quote there closes it, a
// doubled quote opens it again; a quote inside an unquoted field is text. With fewer
// fields the end is returned and *missing gets the separators lacking; *noSeparator is set
// when the line has none. Double-byte characters are stepped over whole.
const char* FindCsvField(const char* text, int length, int n, int comma, int quoteAware, char quote, int* missing,
                         int* noSeparator);
// The fields [first, last) of the line moved to before field target, written to dest
// (length bytes, the same count as the line). 0, or the number of separators the line
// lacks for the move (dest is then not written).
int MoveCsvColumnsInLine(const char* text, int length, char* dest, int first, int last, int target, int comma);
// The columns of a TSV column selection moved to before column target on every line of the
// document (of the range in range edit), as one undo step; lines with too few fields are
// padded with separators first. The column-width table moves the same way and the moved
// columns are selected again by the caller. 1 when the text changed.
int MoveTsvColumns(EditState* e, int target);
// The selected word (under 128 bytes, code-page text only) given to the word-division
// library as one it may not divide; when the library took it, the text window repaints
// and the document is wrapped again. 1 when it was registered.
int RegisterNoDivideWord(EditState* e, ClipHost* h, HWND owner);
