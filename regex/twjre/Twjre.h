// TWJRE.DLL: the editor's regular-expression and fuzzy-search library, loaded by name
// (regex/RegexBind.h). This header gives the two records the editor shares with the
// library, the exported functions, and the pattern dialect.
//
// ---------------------------------------------------------------------------------
// THE DIALECT
// Patterns and texts are internal text (code page 932 bytes; 1A xx xx xx escapes stand
// for one UTF-16 unit each). A character is an escape, a lead byte with its trail, or a
// single byte. A match never starts or ends inside a character, and nothing matches a
// trail byte on its own: the 5C trail of "表" or "ソ" is no backslash, the 41 trail of
// "ア" is no "A".
//
//   x          a character stands for itself (double-byte characters and escapes too)
//   \x         a backslash before any character other than those below makes it literal
//   .          any character but LF (CR is matched)
//   [...]      class; [^...] negated (a negated class matches LF). Members: characters,
//              ranges a-z and ０-９ (any two characters of the same kind, in code order),
//              \d \w \s \c \i and negations, \n \t \r \f \v \a \e \b (backspace), \xHH,
//              \] \\ \- and other escaped characters. "]" first and "-" first or last are
//              literal.
//   \d \D      ASCII digit / not
//   \w \W      word character / not: ASCII letters, digits and "_", single-byte katakana
//              (A6-DF), every double-byte character except the symbols of lead byte 81
//              (81 52-81 5B, the iteration marks and "ー", are words), and escapes.
//              This is wider than Perl's \w; \c is the narrow one.
//   \c \C      [A-Za-z0-9_] / not          \i \I   [A-Za-z_] / not
//   \s \S      TAB LF VT FF CR space and the full-width space 81 40 / not
//   ^ $        line start (text start, or after an LF that is not the text's last
//              byte) / line end (text end, before LF or before CR LF)
//   \A \z \Z   text start / text end / text end or before a final LF
//   \b \B      word boundary / not (by \w); \y \Y are the same
//   \< \>      start / end of a word
//   \n \t \r \f \v \a \e \0   LF TAB CR FF VT BEL ESC NUL
//   \xHH       the byte HH (one or two hex digits); a lead byte followed by another
//              \xHH forms a double-byte character
//   \Q...\E    everything between is literal
//   * + ? {n} {n,} {n,m} {,m}   greedy; with "?" after them lazy, with "+" possessive.
//              A "{" that does not start one of these forms is literal. n, m <= 100000.
//   (...)      capturing group (groups 1 to 9 are reported; later ones only group)
//   (?:...)    group without capture           (?>...)  atomic group
//   (?=...) (?!...)     look-ahead, negative look-ahead
//   (?<=...) (?<!...)   look-behind, negative; the body needs a bounded length (at most
//              4096 bytes); alternatives of different lengths are fine
//   (?i) (?-i) (?i:...) (?-i:...)   ignore case on/off to the end of the group
//   (?#...)    comment, up to the first unescaped ")"
//   \1 - \9    back reference; fails when the group took no part. Inside its own
//              group it refers to the group's previous complete capture
//   (?\1) - (?\9)   back reference that matches empty when the group took no part
//   a|b        alternation, lowest precedence; the leftmost alternative that leads to a
//              match wins (leftmost-first, like Perl)
// A character outside the Basic Multilingual Plane is two escapes, and so two
// characters here; the editor widens a match that ends between them.
// Ignore case folds ASCII letters and, under code page 932, full-width Latin letters
// (Ａ-Ｚ with ａ-ｚ), in literals, classes and back references. It is asked for by
// (?i) or by bit 0 of the record's flags before Jre2Compile (the editor itself lowers
// ASCII letters of pattern and text when it searches without case).
// Every search has a step budget (20 million steps plus 64 per byte of text); a
// pattern that backtracks beyond it, or past the backtrack stack cap, fails with error
// code 40 instead of running on. The program is compiled without recursion, and the
// matcher keeps its backtrack stack on the heap.
//
// FUZZY SEARCH
// Fuzzy_ConvertFindString and Fuzzy_ConvertTarget write a folded copy of the pattern
// and of the text: full-width ASCII to half-width, single-byte katakana to full-width
// (with a following voiced or semi-voiced mark joined), katakana to hiragana, and with
// bit 0 of the fuzzy record's flags ASCII letters to lower case. The first two folds
// can be switched off per process with Fuzzy_OptionDialog; case follows the record.
// The converted pattern is a pattern of the dialect above (mode 2, plain text, has its
// metacharacters escaped). The folds never add a line break, so the record's
// "pattern spans lines" bit 8 is left clear. Fuzzy_RealPos2FindPos and Fuzzy_FindArea2RealArea map
// positions between the text and its converted copy.
// ---------------------------------------------------------------------------------
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define TWJRE_API __stdcall
#else
#define TWJRE_API
#endif

// JRE2_RECORD: one compiled expression. The editor zero-fills or not; it sets `size`
// to 78 before Jre2Open, the start offset before each match, and reads the result.
// OFFSET SIZE MEANING
//   +0    4   size: 78 (set by the caller before Jre2Open)
//   +4    4   reserved
//   +8    4   start offset of the next match (set by the caller)
//   +12   4   flags: cleared by Jre2Open; bit 0 ignore case (set by the caller between
//             Jre2Open and Jre2Compile, this library's own); bit 1 set by Jre2Compile
//             when the pattern can match the empty string
//   +16   4   error code of the last failed call (0 none)
//   +20   4   length of the match found
//   +24   4   position of the match found (offset in the text passed)
//   +28   2   fuzzy switch, written by editors that lack the fuzzy functions; ignored
//   +30   2   reserved
//   +32   8   library state (pointer), owned by the library
//   +40   4   code page (Jre2SetCodePage; 932 until set)
//   +44   4   highlight flag (SetJreForHilight)
//   +48   4   magic 0x524A5754 while the record is open
//   +52  26   reserved
#pragma pack(push, 1)
struct JRE2_RECORD {
  uint32_t size;
  uint32_t reserved4;
  uint32_t start;
  uint32_t flags;
  uint32_t error;
  uint32_t matchLength;
  uint32_t matchPosition;
  uint16_t fuzzy;
  uint16_t reserved30;
  unsigned char state[8];
  uint32_t codePage;
  uint32_t hilight;
  uint32_t magic;
  unsigned char reserved52[26];
};
#pragma pack(pop)
static_assert(sizeof(JRE2_RECORD) == 78, "JRE2_RECORD is 78 bytes");
static_assert(offsetof(JRE2_RECORD, start) == 8, "start offset at +8");
static_assert(offsetof(JRE2_RECORD, flags) == 12, "flags at +12");
static_assert(offsetof(JRE2_RECORD, error) == 16, "error at +16");
static_assert(offsetof(JRE2_RECORD, matchLength) == 20, "length at +20");
static_assert(offsetof(JRE2_RECORD, matchPosition) == 24, "position at +24");
static_assert(offsetof(JRE2_RECORD, fuzzy) == 28, "fuzzy switch at +28");

constexpr uint32_t JRE2_RECORD_SIZE = 78;
constexpr uint32_t JRE2_FLAG_IGNORE_CASE = 0x01;
constexpr uint32_t JRE2_FLAG_CAN_MATCH_EMPTY = 0x02;

// FUZZY_RECORD: the conversion state of one fuzzy search.
// OFFSET SIZE MEANING
//   +0    4   size: 120 (set by the caller)
//   +4    4   flags: bit 0 ignore case (caller); bit 8 the converted pattern spans lines,
//             bits 28-30 extra lines minus one (library)
//   +8    8   converted pattern (library's memory, NUL-ended)
//   +16   4   nonzero when the pattern was converted
//   +20   4   reserved
//   +24   8   converted text of the last Fuzzy_ConvertTarget (library's memory)
//   +32   8   library state (pointer)
//   +40   4   code page (Fuzzy_Open)
//   +44   4   magic 0x5A465754 while open
//   +48  72   reserved
#pragma pack(push, 1)
struct FUZZY_RECORD {
  uint32_t size;
  uint32_t flags;
  char* pattern;
  uint32_t converted;
  uint32_t reserved20;
  char* text;
  unsigned char state[8];
  uint32_t codePage;
  uint32_t magic;
  unsigned char reserved48[72];
};
#pragma pack(pop)
static_assert(sizeof(FUZZY_RECORD) == 120, "FUZZY_RECORD is 120 bytes");
static_assert(offsetof(FUZZY_RECORD, flags) == 4, "flags at +4");
static_assert(offsetof(FUZZY_RECORD, pattern) == 8, "converted pattern at +8");
static_assert(offsetof(FUZZY_RECORD, converted) == 16, "converted flag at +16");
static_assert(offsetof(FUZZY_RECORD, text) == 24, "converted text at +24");

constexpr uint32_t FUZZY_RECORD_SIZE = 120;
constexpr uint32_t FUZZY_FLAG_IGNORE_CASE = 0x01;
constexpr uint32_t FUZZY_FLAG_MULTILINE = 0x100;

// Word flags of Jre2GetMatchInfo_V318.
constexpr uint32_t JRE_WORD_WHOLE = 1, JRE_WORD_NUMWORD = 2, JRE_WORD_STRICT = 4;

// Version: major in the high byte, two hex digits after it ("V3.18").
constexpr uint16_t TWJRE_VERSION = 0x318;

// Codes the editor itself stores in the search record (GetJreMessage knows them).
constexpr uint32_t JRE_ERR_JRE32_TOO_LONG = 10, JRE_ERR_FUZZY_CONVERSION = 100;

extern "C" {
// All return nonzero for success unless said otherwise; on failure the record's
// error field holds the code.
typedef int(TWJRE_API* PFN_Jre2Open)(JRE2_RECORD* record);
typedef int(TWJRE_API* PFN_Jre2Compile)(JRE2_RECORD* record, const char* pattern);
typedef int(TWJRE_API* PFN_Jre2Close)(JRE2_RECORD* record);
// length -1: the text is NUL-ended. Nonzero = found (position/length in the record).
typedef int(TWJRE_API* PFN_Jre2GetMatchInfo)(JRE2_RECORD* record, const char* text, int length,
                                             uint32_t wordFlags);
typedef int(TWJRE_API* PFN_Jre2GetMatchInfo_V318)(JRE2_RECORD* record, const char* text, int length,
                                                  uint32_t wordFlags, FUZZY_RECORD* fuzzy);
typedef int(TWJRE_API* PFN_Jre2SetCodePage)(JRE2_RECORD* record, uint32_t codePage);
typedef int(TWJRE_API* PFN_SetJreForHilight)(JRE2_RECORD* record, int on);
// group: '0' + n. Returns the start of group n (offset in the text), negative if none.
typedef int(TWJRE_API* PFN_JreGetTagPosition)(JRE2_RECORD* record, int group, int* length);
typedef uint16_t(TWJRE_API* PFN_JreGetVersion)(void);
// Writes the text of a code (at most size-1 bytes and a NUL); returns its length.
typedef int(TWJRE_API* PFN_GetJreMessage)(int code, int language, char* buffer, int size);
// The UTF-16 unit of the escape at p, or -1 when p is no escape.
typedef int(TWJRE_API* PFN_DecodeEscSeq)(const char* p);
typedef int(TWJRE_API* PFN_Fuzzy_Open)(FUZZY_RECORD* record, uint32_t codePage);
typedef int(TWJRE_API* PFN_Fuzzy_Close)(FUZZY_RECORD* record);
// mode 1: the pattern is an expression; 2: plain text. Nonzero = converted.
typedef int(TWJRE_API* PFN_Fuzzy_ConvertFindString)(FUZZY_RECORD* record, const char* pattern, int mode);
typedef int(TWJRE_API* PFN_Fuzzy_ConvertTarget)(FUZZY_RECORD* record, const char* text);
typedef int(TWJRE_API* PFN_Fuzzy_RealPos2FindPos)(FUZZY_RECORD* record, int position);
typedef int(TWJRE_API* PFN_Fuzzy_FindArea2RealArea)(FUZZY_RECORD* record, int position, int* length);
typedef int(TWJRE_API* PFN_Fuzzy_OptionDialog)(void* window, int flags);
typedef void*(TWJRE_API* PFN_Fuzzy_GetFuzzyDataInJre)(JRE2_RECORD* record);
}
