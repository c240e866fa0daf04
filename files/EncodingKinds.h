// Encoding kinds, the encode byte, the statistics head every codec keeps, and the
// byte-order-mark test made before detection.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/CommandNumbers.h"

// The kind of a file's encoding. 0 means not decided yet / detect automatically.
enum EncodingKind : uint8_t {
  ENC_DETECT = 0,
  ENC_SJIS = 1,
  ENC_UTF16LE = 2,
  ENC_EUCJP = 3,
  ENC_JIS = 4,
  ENC_UTF7 = 5,
  ENC_UTF8 = 6,
  ENC_UTF16BE = 7,
  ENC_EUROPEAN = 8,
  ENC_GB2312 = 9,
  ENC_BIG5 = 10,
  ENC_HANGUL = 11,
  ENC_JOHAB = 12,
  ENC_EASTEUROPE = 13,
  ENC_BALTIC = 14,
  ENC_GREEK = 15,
  ENC_RUSSIAN = 16,
  ENC_SYMBOL = 17,
  ENC_TURKISH = 18,
  ENC_HEBREW = 19,
  ENC_ARABIC = 20,
  ENC_THAI = 21,
  ENC_VIETNAMESE = 22,
  ENC_MAC = 23,
  ENC_OEM = 24,
  ENC_OTHER = 25,
  ENC_BINARY = 26,
  ENC_UTF32LE = 27,
  ENC_UTF32BE = 28,
};
constexpr int ENCODING_KIND_COUNT = 28;

// Output bound of every decoder: a call writes at most 4 x length + CODEC_OUTPUT_SLACK
// bytes (each byte may become a 4-byte escape; bytes a block boundary held back are
// written with a later block). Flushes write at most 64 bytes.
constexpr int CODEC_OUTPUT_SLACK = 16;

// The encode byte: kind in bits 0-5, line-end choice in bits 6-7.
constexpr uint8_t ENCODE_KIND_MASK = 0x3F;
constexpr uint8_t LINEEND_KEEP = 0x00;
constexpr uint8_t LINEEND_LF = 0x40;
constexpr uint8_t LINEEND_CR = 0x80;
constexpr uint8_t LINEEND_CRLF = 0xC0;
inline int EncodeByteKind(uint8_t encodeByte) { return encodeByte & ENCODE_KIND_MASK; }
inline int EncodeByteLineEnd(uint8_t encodeByte) { return encodeByte & 0xC0; }
inline uint8_t MakeEncodeByte(int kind, int lineEnd) { return (uint8_t)((kind & ENCODE_KIND_MASK) | (lineEnd & 0xC0)); }
// The command that marks or reloads a kind (CMD_ENC_SJIS .. CMD_ENC_UTF32BE); 0 for none.
inline int EncodingKindCommand(int kind) {
  return kind == ENC_UTF32LE ? CMD_ENC_UTF32 : kind == ENC_UTF32BE ? CMD_ENC_UTF32BE
         : kind > 0 && kind <= ENC_BINARY ? CMD_RELOAD_AUTO + kind : 0;
}

// One row of the kind table: display-name string id, font charset (-1: none) and the
// code page the file manager's writer converts to (0: not a code-page kind).
struct EncodingKindInfo {
  uint8_t kind;
  uint16_t nameId;
  int16_t charset;
  uint16_t writeCodePage;
  const char* name;   // the English display name, as the string table holds it
};
// Kinds 1-28; null for anything else.
const EncodingKindInfo* EncodingKindInfoOf(int kind);
// String id of a kind's display name, 0 for an unknown kind.
int EncodingNameId(int kind);
// {kind, string id} pairs in the order the name lookup walks them (1, 3, 4, 2, 7, 6, 5, 8-28).
struct EncodingNameEntry { uint8_t kind; uint16_t nameId; };
extern const EncodingNameEntry g_EncodingNameTable[ENCODING_KIND_COUNT];

// Choice list of the encoding controls ({string id, value}); the value's low six bits are
// the kind, bits 14-15 flags only the dialogs read, bits 6-7 of the line-end rows the choice.
struct EncodingChoice { uint32_t nameId; uint32_t value; };
extern const EncodingChoice g_EncodingChoices[];
extern const int g_EncodingChoiceCount;
extern const EncodingChoice g_LineEndChoices[];
extern const int g_LineEndChoiceCount;

// The font charset of a kind (low six bits used); -1 for the kinds without one.
int EncodingKindToCharset(int kind);
// 932 for 128, 949 for 129 and 133, 1361 for 130, 936 for 134, 950 for 136 (double-byte
// flag 1); otherwise the code page the system gives for the charset (flag 0; 0 on failure).
UINT CharsetToCodePage(int charset, int* doubleByte);
// Kinds 2, 5-7 and 26-28.
int IsUnicodeEncodingKind(int kind);
// The code page the writer converts code-page kinds to (932 for 1, 3, 4 ...); 0 for others.
UINT EncodingWriteCodePage(int kind);

void SwapBytes16(void* buffer, int units);
void SwapBytes32(void* buffer, int units);

// The statistics head of every analyser, decoder and encoder (44 bytes).
// OFFSET SIZE MEANING
//  0     4    lines (starts at 1; LF, CR+LF and a lone CR end a line)
//  4     4    column: bytes since the last line end
//  8     4    firstErrorLine
//  12    4    firstErrorColumn
//  16    4    errors: byte sequences this encoding does not allow
//  20    4    score: sequences that speak for this encoding
//  24    4    commonScore: characters of the common Japanese rows
//  28    4    lineEndCount: CR+LF pairs (Shift-JIS), LF without CR (EUC-JP)
//  32    4    nulCount
//  36    4    firstNulLine
//  40    4    firstNulColumn
struct DecodeStats {
  uint32_t lines;
  uint32_t column;
  uint32_t firstErrorLine;
  uint32_t firstErrorColumn;
  uint32_t errors;
  uint32_t score;
  uint32_t commonScore;
  uint32_t lineEndCount;
  uint32_t nulCount;
  uint32_t firstNulLine;
  uint32_t firstNulColumn;
};
static_assert(sizeof(DecodeStats) == 44, "DecodeStats is 44 bytes");
static_assert(offsetof(DecodeStats, errors) == 16, "errors offset");
static_assert(offsetof(DecodeStats, firstNulColumn) == 40, "firstNulColumn offset");

// lines = 1, everything else 0.
void ResetDecodeStats(DecodeStats* s);
inline void StatsError(DecodeStats* s) {
  if (s->errors++ == 0) { s->firstErrorLine = s->lines; s->firstErrorColumn = s->column; }
}
inline void StatsNul(DecodeStats* s) {
  if (s->nulCount++ == 0) { s->firstNulLine = s->lines; s->firstNulColumn = s->column; }
}

// The byte-order-mark test. In: the declared encode byte and two flags; out: eucApplied.
struct SniffBomOptions {
  uint8_t encodeByte;   // declared encoding (kind in the low six bits; 0 = none)
  int senseBom;         // test the byte-order mark
  int eucDrive;         // the file lies on a drive configured as EUC-JP
  int eucApplied;       // out: the EUC-drive default was taken
};
// head/length: the first bytes of the file (the caller reads at most 4 and seeks back).
// Returns the declared kind, the kind of a byte-order mark, 3 on an EUC drive, else 0.
int SniffBomBytes(const unsigned char* head, int length, SniffBomOptions* options);
