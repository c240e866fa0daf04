// The binary view "TW32BINARYVIEW": when a document is shown as a hexadecimal dump (each
// row the hexadecimal digits of 16 bytes), the outline pane and the list window show
// this view instead of a list. It draws each row as its address and its bytes as
// characters, marks the byte under the caret, and follows the text window's caret and
// scrolling; its keys and clicks move the text window's caret.
#pragma once
#include <windows.h>
#include <stdint.h>

struct CLIST;

struct BINARY_VIEW {
  CLIST* clist;                  // its host gives the document and the caret
  HFONT font;                    // from WM_SETFONT, null until then
  int32_t charWidth;             // 6 until a font is set
  int32_t lineHeight;            // 12 until a font is set
  int32_t lastTopRow;            // -1 at creation
  int32_t lastCaretRow;
};

constexpr int BINARY_ROW_BYTES = 4000;   // at most this many bytes are decoded per row

// Makes the view for the list (class registered on the way); the object is kept in the
// CLIST and freed by FreeClistState. Null when it cannot be made.
HWND CreateBinaryView(CLIST* clist, HWND parent, const RECT* rect);
// The row at the view's top: the text window's, moved down when the caret would
// otherwise stand in the view's bottom margin of two lines.
uint32_t BinaryViewTopRow(BINARY_VIEW* view, HWND window);
// Paints every line, or only the line of onlyRow (-1 all).
void PaintBinaryView(BINARY_VIEW* view, HWND window, HDC dc, int32_t onlyRow);
void RefreshBinaryViewCaret(BINARY_VIEW* view, HWND window);

// The bytes of a dump row: blanks, TABs and commas are skipped, other non-digits are
// ignored, and two hexadecimal digits in a row make a byte (an odd last digit is left
// unused). caretColumn >= 0: *caretByte gets the byte being formed by the first digit at
// or after that column (-1 none). Returns the byte count.
int DecodeBinaryRow(const char* text, int length, int caretColumn, uint8_t* out, int capacity, int* caretByte);
// The address text of a row ("%07X0 ", the row index times 16), its last `width`
// characters; width grows so that no significant digit of lastRow's address is cut.
// Returns the characters written.
int FormatBinaryAddress(uint32_t row, uint32_t lastRow, int width, char* out, int capacity);
// Characters of the address column for a line-number width setting (0: 5).
inline int BinaryAddressWidth(int lineNumberDigits) { return lineNumberDigits ? lineNumberDigits + 4 : 5; }
