// What a file compare does to a document through its caret: read the logical line at the
// caret, hash logical lines into 32-bit values, hand out the first and last line of a
// range, mark a differing range (character-exact inside the range's first and last line),
// and move the caret to a difference column. Both windows of a compare run these on their
// own text; the exchange between them is the window's (compare/FileCompare.h).
//
// Line numbers given to these calls count logical lines from the caret's line (0 = the
// caret's line, read from the caret column on). Marks live in colour-marker layer 12 of
// the document with the identifiers 1, 2, ... counted in TextView::nCompareMarks, so the
// n-th mark of one window and the n-th mark of the other stand for the same range.
#pragma once
#include <stdint.h>

#include "edit/Caret.h"

// The compare's options as a window holds them.
struct CompareOptions {
  int ignoreBlanks;     // spaces and tabs are left out on both sides
  int caseSensitive;    // 0: ASCII A-Z compare equal to a-z
  int skipEmptyLines;   // line reading passes over lines that are empty under the options
};

constexpr int COMPARE_LINE_MAX = 65531;       // bytes of a line text the exchange carries
constexpr int COMPARE_PAIR_TEXT_MAX = 8192;   // bytes of each text of a range's line pair
constexpr int COMPARE_MARK_LAYER = 12;
// Results of the line reading besides a length.
constexpr int COMPARE_TEXT_END = -1;          // no further line
constexpr int COMPARE_TEXT_TOO_LONG = -2;     // the line exceeds COMPARE_LINE_MAX

// The reflected CRC-32 (polynomial 0xEDB88320) of the bytes, continuing from crc: started
// from the complement of crc and complemented at the end, so that the rows of one line
// chain into the value of the whole line (start with 0). ignoreBlanks leaves out spaces
// and tabs; without caseSensitive ASCII A-Z count as a-z, while escapes and double-byte
// characters enter unchanged.
uint32_t LineCrc(const CText* text, const char* bytes, int length, uint32_t crc, int ignoreBlanks, int caseSensitive);

// Two line texts compared under the options: 1 when equal. Otherwise the difference
// column of each (without blanks ignored and with case, both the first differing byte, or
// the shorter length; else each text's own index, which stands after a matched lead byte
// when only the trail bytes differ).
int CompareLineTexts(const CText* text, const char* a, int na, const char* b, int nb, const CompareOptions* options,
                     int* columnA, int* columnB);

// The caret's logical line from the caret column to its end, NUL-terminated into out
// (capacity >= COMPARE_LINE_MAX + 1). With skipEmptyLines an empty line (or one of blanks
// alone while blanks are ignored) is passed over: the caret steps to the next line start
// until a line qualifies. Returns its length, COMPARE_TEXT_TOO_LONG (out empty), or
// COMPARE_TEXT_END when skipping ran past the last line.
int CopyLineText(TextView* v, char* out, const CompareOptions* options);
// The CRC (LineCrc under the options) of each of up to n logical lines, the first one
// `skip` lines below the caret's (the caret's own line from the caret column) into out.
// Returns the number of lines hashed (0 when skip passes the end).
int LineCrcs(TextView* v, uint32_t* out, int skip, int n, const CompareOptions* options);
// Two NUL-terminated texts into out: the line `skip` lines below the caret's (from the
// caret column when skip is 0) and the line n - 1 lines below that. Each holds at most
// COMPARE_PAIR_TEXT_MAX bytes in whole rows: the first its line's beginning, the second
// its line's end, since the second is walked backwards from its end. With n = 0 one text,
// the caret's whole line. Returns the bytes written, terminators included (out holds at
// least 2 * COMPARE_PAIR_TEXT_MAX + 2 bytes).
int GetLinePairText(TextView* v, int skip, int n, char* out);

// Marks the range of n lines starting `skip` lines below the caret's. With n >= 1 and
// otherCount >= 1 the mark leaves out the longest common beginning of the range's first
// line with strings[0] and the longest common end of its last line with strings[1] (under
// the options; with otherCount 1 the end stops short of the beginning in both); with
// otherCount 0 whole lines are marked; with n = 0 the mark is empty. *prefix and *suffix
// get the bytes of the two strings that matched. strings holds `bytes` readable bytes;
// a string missing its terminator within them counts as empty. Returns the mark's id
// (0 when skip passed the end or nothing could be stored).
uint32_t MarkLineDifference(TextView* v, int skip, int n, const char* strings, int bytes, int otherCount,
                            const CompareOptions* options, int32_t* prefix, int32_t* suffix);
// The same range with known prefix and suffix bytes (the partner matched them against
// this document's own line texts). Returns the mark's id (0 as above).
uint32_t MarkCompareRange(TextView* v, int skip, int n, int32_t prefix, int32_t suffix, int otherCount);
// One mark from the caret to the end of the text (before "[EOF]"). Returns its id.
uint32_t MarkRestOfFile(TextView* v);
// Frees layer 12 and starts the identifiers again; the layer flag follows.
void FreeCompareMarks(TextView* v);
// 1 while layer 12 holds a mark.
int HasCompareMarks(const TextView* v);

// From the caret, bytes forward across the rows of the caret's logical line (not past its
// end), on a character boundary; JumpCaretTo there.
void AdvanceCaretForCompare(TextView* v, int bytes);
