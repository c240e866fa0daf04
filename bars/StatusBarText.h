// The texts of the status bar's items, as pure functions of what they show: counts with
// digit grouping, the line-end and BOM items, the code of the character at the caret and
// the font size.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/BarParts.h"

// The name of a kind as the menus and the settings list it; null for the message part.
const char* StatusBarItemName(int kind);
// The text that sizes the kind's part; null for the message part.
const char* StatusBarItemSample(int kind);

// "1", "999", "1,000", "1,234,567": the count with a comma every three digits.
void GroupDigits(int64_t count, char* out, int size);
// prefix + grouped count + suffix ("Select " 1,234 " chars").
void GroupedCountText(const char* prefix, int64_t count, const char* suffix, char* out, int size);

// "CR+LF", "LF" or "CR" by the line-end bits (6-7) of the encoding byte.
const char* LineEndText(uint8_t encodeByte);
// "BOM" or "No BOM" for the kinds that can carry one (2, 6, 7, 27, 28), else "".
// The kinds that can carry a byte-order mark (the UTF-8 and UTF-16/32 kinds).
bool HasBomKind(int kind);
const char* BomText(int encodingKind, int hasBom);
// "Dangumi 1" below two columns, else "Dangumi %d".
void DangumiText(int columns, char* out, int size);
// "%2d.%dpt", or "%2dpt" when the tenths are 0.
void FontSizeText(int tenths, char* out, int size);

// The font-size slider: the top is the largest size, each position half a point. Sizes
// below 20 points get the scale 240 (positions 10..48, 24 to 5 points), larger ones 720
// (positions 10..144, 72 to 5 points); sizes are in tenths of a point.
int FontSliderScale(int tenths);
int FontSliderPosition(int scale, int tenths);
int FontSliderTenths(int scale, int position);

// What the character-code item reads of the caret's row.
struct CaretCodeFacts {
  const char* bytes;     // the row's bytes (resident)
  int32_t length;        // bytes of the row without the end mark of the last row
  int32_t column;        // the caret's byte column
  int32_t lastRow;       // the row is the document's last row
  uint32_t rowFlags;     // ROW_LINE_END, ROW_CR, ROW_LF of the row
  int32_t unicodeDocument;
  UINT codePage;         // the view's code page
  uint8_t encodeByte;    // the document's line-end bits decide a row without its own
};
// "U+%04X" of a character (a surrogate pair combined), "0x%02X" / "0x%04X" of the bytes of
// a document in a code page, "0x0D 0x0A", "0x0D " or "0x0A" at the end of a line; empty
// after the last character of the document.
void CaretCodeText(const CaretCodeFacts* facts, char* out, int size);
