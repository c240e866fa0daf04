// What the engine's modules share and nobody else uses: gathering a logical line from
// the rows of the store, the language pass table's contract, and small settings reads.
#pragma once
#include <stdint.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorView.h"
#include "text/TextStore.h"

// The rows of one logical line, paged in one after the other.
struct GatheredLine {
  uint32_t first;      // first row
  uint32_t end;        // row after the line (beyond lastRow when it holds "[EOF]")
  int32_t length;      // bytes of all its rows
  int contiguous;      // all rows lie back to back in one page (or the edit buffer)
  int readable;        // every row could be paged in
};
void GatherLine(ColorView* view, uint32_t firstRow, GatheredLine* line);
// Copies the rows [first, end) into dst, paging each in just before its copy; a row
// that cannot be read gives zero bytes. Returns the bytes written.
int32_t JoinRows(ColorView* view, uint32_t first, uint32_t end, char* dst);
// First row of the line holding row.
uint32_t FirstRowOfLine(CText* text, uint32_t row);
inline uint32_t LastRowIndex(const CText* text) { return text->store->lastRow; }

// A buffer for a line copy: a scratch buffer when bytes fit 8192, else a zeroed heap
// block. Null when neither could be had.
struct LineBuffer {
  char* data = nullptr;
  int heap = 0;
};
char* AcquireLineBuffer(LineBuffer* b, int32_t bytes);
void ReleaseLineBuffer(LineBuffer* b);

// Settings reads.
inline ConfigFields& Config(const ColorView* view) { return view->settings->fields.config; }
inline FileTypeFields& More(const ColorView* view) { return view->settings->fields.config.more; }

// The language option bytes the passes read (ColorCommentProp and the markup options).
struct LanguageOptions {
  int hereDocuments;    // 0 off, 1 on, 2 on with HTML colours inside
  int analyseStrings;
  int multiLineStrings;
  int analyseComments;
  int asp, jsp, php, xml, aspVbscript;
};
LanguageOptions ReadLanguageOptions(const ColorView* view);

// Valid state on the rows [first, end).
void SetLineState(CText* text, uint32_t first, uint32_t end, uint32_t state);
// Switches the window's colouring settings off (slow-pass answer, no run memory).
void SwitchHighlightingOff(ColorView* view);

// Records the slowest pass while analysing.
void NotePassTime(ColorView* view, uint32_t pass, DWORD started);

// --- multi-line definitions (the configuration's "HilightMulti" entries) -----------------------------
// Option word 1: low byte the colour class, high byte the second class of nested levels.
// Option word 2: bits 0-3 the area kind, bits 8-11 and 16-18 kind bits of the region,
// bit 5 the region does not go on past its line. The end-repeat byte: the number of
// delimited parts (0 counts as 1). The reserved byte after it: the escape byte.
// Options of the begin and the end: bit 0 regular expression, bit 1 case sensitive, bit 2 whole word,
// end bit 3 back-references to the begin match, begin bit 17 the parts are "\f"-separated.
struct MultiDef {
  const uint8_t* entry;
  uint32_t kind;          // option word 2
  int area;               // kind & 15
  int cls, cls2;
  uint8_t escape;
  int parts;
  int continues;
  uint32_t beginOptions, endOptions;
  const char* beginText;
  int beginLength;
  const char* endText;
  int endLength;
  JRE2_RECORD* beginExpr;   // compiled begin, or null
  JRE2_RECORD* endExpr;     // compiled end (or its slot when built per begin), or null
};
constexpr uint32_t MULTI_NO_CONTINUE = 0x20;
void ReadMultiDef(const ColorView* view, const uint8_t* entry, MultiDef* def);
// The kind word of a region of the definition: its end flags, its kind bits and 2.
int32_t RegionKindOfDef(const MultiDef& def);
// Earliest begin of def at or after pos of the line (copies as made for the line).
// 1 with [*start, *end); the begin's compiled record keeps the match for back-references.
int FindMultiBegin(ColorView* view, const MultiDef& def, const char* exact, const char* lower, int32_t pos,
                   int32_t length, COLOR_LINE* line, int32_t* start, int32_t* end);
// The end expression a region of def uses after the begin at [start, end): the
// definition's own, or one built from the begin match. Null when none could be compiled.
JRE2_RECORD* EndExpressionAfterBegin(ColorView* view, const MultiDef& def, const char* matchedText);
// Character tests bounded by the line's length (they never read past it).
// Bytes of the character at p: an escape 4, a lead byte with its trail 2, else 1.
int CharStepAt(CText* text, const char* p, const char* end);
// Whether pos lies inside a double-byte character or an escape. One question costs the
// run of lead-byte values before pos; a CharCursor answers a rising series in one walk.
int InsideCharacter(CText* text, const char* bytes, int32_t length, int32_t pos);
struct CharCursor {
  CText* t;
  const char* bytes;
  int32_t length;
  int32_t at = 0;   // a character start at or before the last position asked
  bool Inside(int32_t pos);
  bool IsStart(int32_t pos) { return pos >= 0 && pos <= length && !Inside(pos); }
};
// Steps through the matches of an expression in a line copy as the passes accept
// them: an empty match (unless allowed) or one that is not a whole word when asked
// moves on one character; one after the escape byte or starting inside a character
// moves on one byte; the end is widened over a cut escape and kept in the line.
struct MatchWalk {
  ColorView* view;
  JRE2_RECORD* record;
  const char* copy;
  int32_t length;
  bool wholeWord = false;
  bool allowEmpty = false;          // empty matches count, and so does one at the very end
  uint8_t escape = 0;
  int32_t callLength = -2;          // what the library is told (-1: up to the copy's zero; -2: length)
  FUZZY_RECORD* fuzzy = nullptr;    // with useFuzzy, through the fuzzy conversion
  bool useFuzzy = false;
  uint32_t wordFlags = 0;
  DWORD slowestCall = 0;            // while analysing: the longest library call
  CharCursor cursor{nullptr, nullptr, 0};
  // The next accepted match at or after *pos (moved past what was skipped); false at the end.
  bool Next(int32_t* pos, int32_t* start, int32_t* end);
};

// How far a match end that cuts an escape (or a surrogate pair of escapes) moves on.
int WidenOverEscape(CText* text, const char* bytes, int32_t length, int32_t end);
