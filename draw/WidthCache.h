// Pixel widths of internal text in the view font: single characters, runs with tab stops
// and tab-aligned cells, the x of a byte column in a row, how many bytes fit a width, and
// the combining sequences that are measured and drawn as one character.
//
// Every width is measured once per font and kept in the font set's caches: a table for
// single bytes and double-byte characters, a direct-mapped cache for UTF-16 units and a
// one-entry cache for supplementary characters; the main CJK ideograph ranges of a face
// with uniform ideographs are measured once in all. Widths come from the measuring DC of
// the view (GDI), or from the outside renderer when one is active; with the renderer,
// run widths are counted in 1/128 px.
#pragma once
#include <windows.h>
#include <stdint.h>

struct CFontSet;
struct ViewDrawState;

constexpr int WIDTH_TABLE_ENTRIES = 24832;   // 256 bytes + 128 leads x 192 trails
constexpr int WIDTH_UNIT_SLOTS = 4096;
constexpr int WIDTH_COMBINING_KEYS = 2049;
constexpr int WIDTH_FIT_LIMIT = 4007;        // FitTextToWidth looks at no more bytes
constexpr int RENDERER_UNITS = 128;          // renderer run widths per pixel
constexpr uint16_t WIDTH_NO_RANGE = 0xFFFF;

// The caches, part of CFontSet. Every width entry holds width + 1; 0 = not measured.
struct FontWidthCache {
  // Entry b: single byte b; 256 + (lead - 0x80) x 192 + (trail - 0x40): a double-byte
  // character. Entry 0 (never a byte's: 0 is measured as the letter '0') holds the
  // width of a full-width ideograph. Allocated when the font is proportional (or on
  // first need); null otherwise.
  uint16_t* table;
  // Double-byte codes in [uniformFirst, uniformSecond] or from uniformThird take entry
  // 0 while uniformCount is set.
  uint16_t uniformFirst, uniformSecond, uniformThird;
  uint8_t uniformCount;
  uint8_t uniformCjk;            // U+4E00-U+9FA5 take entry 0 (Tahoma, or the process-wide switch)
  uint16_t* unitWidths;          // WIDTH_UNIT_SLOTS, slot = unit & 0xFFF; null until first use
  uint8_t* unitTags;             // unit >> 8 of what the slot holds
  uint32_t supplementaryCode;    // the last code point measured (0: none) and its width
  int32_t supplementaryWidth;
  // Combining pairs (mark << 16 | base): [0, split) combine, [split, count) do not.
  uint32_t* combiningKeys;
  int32_t combiningCount, combiningSplit;
  uint8_t leadBytes[256];        // lead bytes of leadCodePage
  UINT leadCodePage;
};

// Process-wide: every face has uniform CJK widths (U+4E00-U+9FA5 take entry 0).
extern int g_fUniformCjkWidths;

// --- lifecycle (on the font set) --------------------------------------------------------
// Uniform ranges and the table by the font set's face, code page and pitch.
void InitWidthCache(CFontSet* fontSet);
// Zeroes the table (kept allocated), frees the UTF-16 cache and the combining list.
void ClearWidthCaches(CFontSet* fontSet);
// ClearWidthCaches, frees the table, InitWidthCache.
void ResetWidthCaches(CFontSet* fontSet);
// Frees everything (the font set goes).
void FreeWidthCaches(CFontSet* fontSet);

// --- measuring -------------------------------------------------------------------------
// Width of the character at text (1 or 2 bytes, or an escape); bytes = the bytes readable
// from text. With fewer than 16 a character with bit 7 goes through its UTF-16 form.
int MeasureCharWidth(ViewDrawState* view, const char* text, int bytes);
// Width of one UTF-16 character (count 2: a surrogate pair).
int MeasureWideCharWidth(ViewDrawState* view, const WCHAR* units, int count);
// Fills entry 0: the width of U+5C71, or twice the character width when that fails.
int MeasureIdeographWidth(ViewDrawState* view);
// Width of a run with tab stops (px; with the renderer px and the 1/128 remainder).
int TextRunWidth(ViewDrawState* view, const char* text, int length, int* remainderOut);
// x of a byte column of a row (wrap indent and tab-aligned cells included); 0 without a
// document or when the row cannot be read.
int RowPrefixWidth(ViewDrawState* view, uint32_t row, int byteColumn, int* remainderOut);
// Bytes of the text (at most 4007 looked at) whose width reaches the width: a character
// that lands exactly on it is in, one that passes it is out; when the text ends first,
// length + 1 when a space would still fit, else length.
int FitTextToWidth(ViewDrawState* view, const char* text, int length, int width);

// --- combining sequences ----------------------------------------------------------------
// 4 U+DB40; 1 U+0300-U+031F, U+FE20-U+FE23; 2 U+3099, U+309A; 3 Thai marks; else 0.
int CombiningClass(WCHAR unit);
// 3 for the Thai combining bytes of code page 874, else 0.
int IsThaiCombining(unsigned char b);
// Bytes at offset that join the character before it (0: none); variationOut (may be
// null) is set for an ideograph variation selector.
int MeasureCombiningRun(ViewDrawState* view, const char* text, int offset, int length, int* variationOut);
// The same, 0 unless the combining option is on and neither the colour runs nor the
// window block it.
int GetCombiningRun(ViewDrawState* view, const char* text, int offset, int length, int* variationOut);
