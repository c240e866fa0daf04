// Stepping through row bytes safely: the byte-class table, the tests for positions inside
// double-byte characters and escapes, the store's escape encoder (its width bit follows
// character ranges and the view font), and conversions in an explicit code page.
// Escape: 1A, lo|80, hi|80, flag = 4 + bit7(u) + 2*bit15(u) + 8 when shown two cells wide.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "platform/InternalText.h"

struct CText;
struct RowEntry;

enum : uint8_t {
  BYTE_CLASS0 = 0x01, BYTE_CLASS1 = 0x02, BYTE_IDENT = 0x04, BYTE_EXTWORD = 0x08, BYTE_LEAD = 0x10,
};

// Besides letters and digits, the punctuation that counts as an extended word character.
constexpr char kExtWordPunctuation[] = "!#$%&+-/=[\\]^_~";

void InitByteClassTable(CText* text);   // bits 0-3 (fixed), bit 4 cleared
// Bit 4 from the system's lead bytes of layout.codePage; cleared outside double-byte mode.
void InitLeadByteTable(CText* text);

inline int IsClass0Byte(const CText* t, unsigned char b);
inline int IsClass1Byte(const CText* t, unsigned char b);
inline int IsIdentCharByte(const CText* t, unsigned char b);
inline int IsExtWordCharByte(const CText* t, unsigned char b);
inline int IsLeadByte(const CText* t, unsigned char b);
inline int IsIdentOrHighByte(const CText* t, unsigned char b);
inline int IsAsciiLetterByte(const CText* t, unsigned char b);

// The escape itself is tested and decoded by IsEscapeSequence and DecodeEscapeChar of
// platform/InternalText.h; these read the store's width bit and step through rows.
inline int IsEscapeWide(const char* p) { return ((unsigned char)p[3] & 8) != 0; }
inline int EscapeWidth(const char* p) { return IsEscapeWide(p) ? 2 : 1; }
// A valid escape starts at p (p + 4 <= end).
int EscapeAt(const char* p, const char* end);
int IsInsideEscape(CText* text, const char* bytes, int position);
int IsEscapeSurrogatePair(const char* p, const char* end);
int EscapeStartInRow(CText* text, uint32_t row, int column);
int EscapeStartInBuffer(CText* text, const char* bytes, int position);
// Bytes of the character at p (escape 4, surrogate pair of escapes 8, lead+trail 2, else 1).
int CharBytesAt(const CText* text, const char* p, const char* end);
// Longest prefix of bytes[0..count) made of whole characters that fits in room bytes.
int WholeCharPrefix(const CText* text, const char* bytes, int count, int room);

// The escape for unit with the width bit the view shows it at (ranges, else the font's
// measure); platform's EncodeEscapeChar judges the width by range alone.
void EncodeEscapeForView(CText* text, WCHAR unit, unsigned char* out);
void RewidthEscapes(CText* text, char* bytes, int length);
void RequestRemeasure(CText* text);

int IsInsideMultiByte(CText* text, const char* bytes, int position);
int IsMidCharInRow(CText* text, uint32_t row, int column);
int EndsInsideDoubleByte(CText* text, const char* bytes, int length, unsigned char extraByte);
void LowerAsciiLetters(CText* text, char* bytes);
void LowerAsciiLettersN(CText* text, char* bytes, int length);
int IsAlnumOrKana(uint16_t ch);
int IsWrapWordChar(CText* text, const char* p);

int WideToInternalCp(CText* text, UINT codePage, char* out, int capacity, const WCHAR* units, int count,
                     int escapes, int* firstEscape, int strict);
int Utf8ToInternal(CText* text, UINT codePage, char* out, int capacity, const char* utf8, int length,
                   int* firstEscape);

// --- inline bodies ----------------------------------------------------------------
#include "text/TextStore.h"
inline int IsClass0Byte(const CText* t, unsigned char b) { return (t->byteClass[b] & BYTE_CLASS0) != 0; }
inline int IsClass1Byte(const CText* t, unsigned char b) { return (t->byteClass[b] & BYTE_CLASS1) != 0; }
inline int IsIdentCharByte(const CText* t, unsigned char b) { return (t->byteClass[b] & BYTE_IDENT) != 0; }
inline int IsExtWordCharByte(const CText* t, unsigned char b) { return (t->byteClass[b] & BYTE_EXTWORD) != 0; }
inline int IsLeadByte(const CText* t, unsigned char b) { return (t->byteClass[b] & BYTE_LEAD) != 0; }
inline int IsIdentOrHighByte(const CText* t, unsigned char b) { return IsIdentCharByte(t, b) || b >= 0x80; }
inline int IsAsciiLetterByte(const CText* t, unsigned char b) { return IsIdentCharByte(t, b) && b >= 'A' && b != '_'; }
