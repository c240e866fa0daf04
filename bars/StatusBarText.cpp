/*
 * Turns plain numbers and flags into the short texts the status bar shows, and supplies each
 * item's name and sizing sample from one table indexed by kind. Nothing here keeps state: texts go
 * into the caller's buffer or come back as constant strings that nobody frees. The slider
 * functions convert between a font size in tenths and a slider position, and both directions must
 * be given the same scale. CaretCodeText shows either the character at the caret or, behind the
 * last character of a row, its line end.
 */
#include "bars/StatusBarText.h"

#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "text/TextStore.h"

namespace {

// The row number in kItems is the item kind, so the rows must stay in the order of the SBI_
// numbers.
struct ItemText {
  const char* name;
  const char* sample;
};

// The names keep their stored spelling: the settings dialogs and macros list them so.
const ItemText kItems[SBI_KINDS] = {
    {nullptr, nullptr},
    {"Encoding", "Unicode(UTF-16,BE)"},
    {"Return code", "CR+LF"},
    {"BOM", "No BOM"},
    {"Read only status", "Read only"},
    {"Browse mode", "Browse"},
    {"Tategaki status", "Tategaki"},
    {"Dangumi status", "Dangumi 8"},
    {"Lines", "8,888,888 lines"},
    {"About file characters", "88,888,888 chars"},
    {"Selection characters", "Select 88,888,888 chars"},
    {"CapsLock status", "Caps"},
    {"Caret position", "8888888 : 8888"},
    {"Charactoer code of caret", "0x0D 0x0A"},
    {"Overwrite/Insert mode", "Overwrite"},
    {"Selection lines", "Select 88,888,888 lines"},
    {"Font size", "88.5pt"},
};

}  // namespace

bool HasBomKind(int kind) { return kind == 2 || kind == 7 || kind == 6 || kind == 27 || kind == 28; }

const char* StatusBarItemName(int kind) { return kind > 0 && kind < SBI_KINDS ? kItems[kind].name : nullptr; }
const char* StatusBarItemSample(int kind) { return kind > 0 && kind < SBI_KINDS ? kItems[kind].sample : nullptr; }

void GroupDigits(int64_t count, char* out, int size) {
  if (size <= 0) return;
  char digits[32];
  const bool negative = count < 0;
  // Negating as unsigned keeps the lowest int64_t value correct, whose positive counterpart does
  // not fit in int64_t.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
  char grouped[48];
  int at = 0;
  if (negative) grouped[at++] = '-';
  const int n = static_cast<int>(strlen(digits));
  for (int i = 0; i < n; ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: for "1234567" (n =
    // 7) at i = 1 and i = 4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) grouped[at++] = ',';
    grouped[at++] = digits[i];
  }
  grouped[at] = 0;
  lstrcpynA(out, grouped, size);
}

void GroupedCountText(const char* prefix, int64_t count, const char* suffix, char* out, int size) {
  char grouped[48];
  GroupDigits(count, grouped, sizeof grouped);
  snprintf(out, static_cast<size_t>(size), "%s%s%s", prefix ? prefix : "", grouped, suffix ? suffix : "");
}

const char* LineEndText(uint8_t encodeByte) {
  switch (encodeByte & 0xC0) {
    case 0x40: return "LF";
    case 0x80: return "CR";
    default: return "CR+LF";
  }
}

const char* BomText(int encodingKind, int hasBom) {
  if (!HasBomKind(encodingKind)) return "";
  return hasBom ? "BOM" : "No BOM";
}

void DangumiText(int columns, char* out, int size) {
  snprintf(out, static_cast<size_t>(size), "Dangumi %d", columns < 2 ? 1 : columns);
}

void FontSizeText(int tenths, char* out, int size) {
  // The width of 2 pads one-digit sizes with a space: 90 gives " 9pt", 105 gives "10.5pt".
  if (tenths % 10) snprintf(out, static_cast<size_t>(size), "%2d.%dpt", tenths / 10, tenths % 10);
  else snprintf(out, static_cast<size_t>(size), "%2dpt", tenths / 10);
}

int FontSliderScale(int tenths) { return tenths < 200 ? 240 : 720; }

// Integer division drops to the half point below: at scale 240, 105 and 107 both give 48 - 21 + 10
// = 37, and FontSliderTenths turns 37 back into 105.
int FontSliderPosition(int scale, int tenths) { return scale / 5 - tenths / 5 + 10; }

int FontSliderTenths(int scale, int position) { return scale - 5 * position + 50; }

void CaretCodeText(const CaretCodeFacts* f, char* out, int size) {
  out[0] = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(f->bytes);
  if (f->column < f->length && p) {
    const unsigned char* at = p + f->column;
    const int left = f->length - f->column;
    uint32_t u = 0;
    if (*at == ESCAPE_LEAD && left >= ESCAPE_CHAR_BYTES && IsEscapeSequence(at)) {
      u = DecodeEscapeChar(at);
      if (u == 0x20 || u == 0) {
        lstrcpynA(out, f->unicodeDocument ? "U+0000" : "0x00", size);
        return;
      }
      // A high surrogate followed by an escaped low one is one character: D83D and DE00 give
      // 0x10000 + 0xF400 + 0x200 = 0x1F600. Without its partner the surrogate is shown as it is.
      if (u >= 0xD800 && u <= 0xDBFF && left >= 2 * ESCAPE_CHAR_BYTES && at[4] == ESCAPE_LEAD &&
          IsEscapeSequence(at + 4)) {
        const uint32_t low = DecodeEscapeChar(at + 4);
        if (low >= 0xDC00 && low <= 0xDFFF) u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      }
    } else {
      // A lead byte that is the last byte of the row counts as a single byte, so the byte after
      // the row is not read.
      const bool doubleByte = left >= 2 && IsDBCSLeadByteEx(f->codePage, *at);
      if (f->unicodeDocument) {
        WCHAR wide[2] = {};
        if (MultiByteToWideChar(f->codePage, 0, reinterpret_cast<const char*>(at), doubleByte ? 2 : 1, wide, 2) > 0)
          u = wide[0];
      } else {
        if (doubleByte) snprintf(out, static_cast<size_t>(size), "0x%04X", (at[0] << 8) + at[1]);
        else snprintf(out, static_cast<size_t>(size), "0x%02X", at[0]);
        return;
      }
    }
    if (u) snprintf(out, static_cast<size_t>(size), "U+%04X", u);
    return;
  }
  // A wrapped row, which has no line end of its own, shows nothing at its end.
  if (f->column != f->length || f->lastRow || !(f->rowFlags & ROW_LINE_END)) return;
  const bool cr = (f->rowFlags & ROW_CR) != 0, lf = (f->rowFlags & ROW_LF) != 0;
  const char* text;
  if (cr && lf) text = "0x0D 0x0A";
  else if (cr) text = "0x0D ";
  else if (lf) text = "0x0A";
  else {
    switch (f->encodeByte & 0xC0) {
      case 0x80: text = "0x0D "; break;
      case 0x40: text = "0x0A"; break;
      default: text = "0x0D 0x0A"; break;
    }
  }
  lstrcpynA(out, text, size);
}
