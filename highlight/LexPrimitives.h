// What the language passes share: the region stack of multi-line regions open at a
// line's end (here documents, POD blocks, quoted constructs, user-defined regions)
// with the text or expression that closes each, small scanners over the internal
// text of one logical line, the preprocessor symbol lists, end patterns built from a
// begin match, and the exact and lower-cased line copies that matching needs.
//
// Scanners take pointers into the line; "end" is one past its last byte. Lead bytes
// are those of the view's text (the byte-class table of the document).
#pragma once
#include <stdint.h>
#include "regex/twjre/Twjre.h"

struct ColorView;
struct CText;

constexpr int REGION_DEPTH = 8;

struct REGION_ENTRY {
  char* endText;             // heap, zero-terminated; null while the slot never held one
  int32_t capacity;          // bytes the buffer may hold plus one
  int32_t length;
  int32_t kind;              // REGION_* bits below
  uint8_t escape;            // escapes the end character (0 none)
  int32_t continues;         // 0: a region not ended on its line closes at the line end
  int32_t parts;             // delimited parts still to close
  int32_t colorClass;
  JRE2_RECORD* endExpression;
  int32_t doubleByte;        // a backslash after a lone backslash that follows a byte does not escape
  int32_t nesting;           // bracket pairs nest inside the region
  const uint8_t* definition; // the multi-line definition it came from, or null
};

// Kind word of a region entry.
enum : int32_t {
  REGION_IN_LINE = 2,            // low 4 bits: ends inside a line at its end text
  REGION_LOW_MASK = 0x0F,
  REGION_ENDS_IN_LINE = 0x10,    // with 2: the parts restart (lasts to the end of the document)
  REGION_SKIP_BLANKS = 0x20,     // line end: blanks before the end text are skipped
  REGION_SEMICOLON = 0x40,       // line end: a ";" may follow
  REGION_ANY_TAIL = 0x80,        // line end: anything not starting with an identifier byte may follow
  REGION_NO_HTML = 0x100,
  REGION_HTML = 0x200,
  REGION_REGEX_END = 0x1000,
  REGION_NO_CASE = 0x2000,
  REGION_WHOLE_WORD = 0x4000,
  REGION_NEST_ANY = 0x10000,
  REGION_NEST_OWN = 0x40000,
  REGION_DEFINITION_BITS = 0x70F00,
};

struct REGION_STACK {
  ColorView* owner;
  REGION_ENTRY entries[REGION_DEPTH];
  int32_t depth;
  int32_t slotsInUse;
  int32_t startRows[REGION_DEPTH];   // -1 when empty
  int32_t endRows[REGION_DEPTH];     // 0 when empty
};

void InitRegionStack(REGION_STACK* stack, ColorView* owner);
void ClearRegionStack(REGION_STACK* stack);
void FreeRegionStack(REGION_STACK* stack);
// Ignored when the stack holds 8 regions.
void PushRegion(REGION_STACK* stack, uint32_t row, const char* endText, int32_t length, int32_t kind,
                uint8_t escape, int32_t continues, int32_t parts, int32_t colorClass,
                JRE2_RECORD* endExpression, int32_t doubleByte, int32_t nesting, const uint8_t* definition);
void PopRegion(REGION_STACK* stack);
void SetRegionEndRows(REGION_STACK* stack, uint32_t row);
inline int IsNestedState(uint32_t state) { return (state & 0x80) != 0; }

// --- scanners ----------------------------------------------------------------------------------
int SkipBlanks(const char** p, const char* end);          // space, TAB, full-width space
int SkipIdentifier(CText* text, const char** p, const char* end);
int IsNonIdentAt(CText* text, const char* p, const char* begin, const char* end);
int EndsWithNumber(CText* text, const char* p, const char* begin);
inline int IsDigitAt(const char* text, int index) { return text[index] >= '0' && text[index] <= '9'; }
int PrecedesRegex(CText* text, const char* p, const char* begin);
// p at the opening quote; the position after the closing quote, or end.
const char* SkipQuotedString(const char* p, const char* end, char quote, CText* text, int* closed);
// The same for a string whose body starts at p (its opening quote lies before, on
// another line for instance).
const char* SkipQuotedBody(const char* p, const char* end, char quote, CText* text, int* closed);
// The first occurrence of word at a character start at or after p, or null.
const char* FindText(CText* text, const char* p, const char* end, const char* word);
const char* SkipToChar(const char* p, const char* end, char c);
int MatchWordAt(CText* text, const char* p, const char* end, const char* word, int length);
void CloseBracketOf(char* c);
// Same as SkipQuotedString under the name other subsystems know it by.
inline const char* FindStringEnd(const char* p, const char* end, char quote, CText* text, int* closed) {
  return SkipQuotedString(p, end, quote, text, closed);
}

// --- preprocessor lists ------------------------------------------------------------------------
struct DefinedMatch {
  int cls;       // class to colour the match with (0 = none given)
  int length;
};
// list: zero-terminated strings ended by an empty one (may be null). 0, 1 or 2 ("//all").
int MatchDefinedSymbol(CText* text, const char* p, const char* end, const char* list, DefinedMatch* out);
int CompactExpression(const char* p, const char* end, char* buffer, char* bufferEnd);
int MatchIfExpression(const char* p, const char* end, const char* list, DefinedMatch* out);

// --- end patterns from a begin match ---------------------------------------------------------
constexpr int END_PATTERN_BYTES = 250;
// A new buffer with the template's back-references replaced by the begin match's
// groups (partFlag: parts separated by "\f" of the begin expression), or null when the
// result would pass 248 bytes.
char* BuildEndPattern(ColorView* view, JRE2_RECORD* beginMatch, const char* beginExpression, int partFlag,
                      const char* templ, int templateLength, int escapeFlag, const char* matchedText);
void FreeEndPattern(char* buffer);

// --- line copies for matching --------------------------------------------------------------------
struct LINE_MATCH_COPY {
  char* exact;        // each followed by a line feed and a zero byte
  char* lower;
  int32_t length;
  int exactHeap, lowerHeap;
};
void CopyLineForMatch(LINE_MATCH_COPY* copy, ColorView* view, uint32_t firstRow, int wantExact, int wantLower,
                      const char* text, int32_t length);
void FreeLineForMatch(LINE_MATCH_COPY* copy);
