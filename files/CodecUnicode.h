// UTF-7, UTF-8, UTF-16 and UTF-32 decoders and encoders. Decoders write internal
// text of the record's code page: a unit the code page cannot hold becomes a 4-byte
// escape char (with escapes on). Each decoder is also the analyser of its kind
// (null output: only counting). Encoders read internal text and write the file's
// bytes; a character they cannot write is counted in the record's lost flag.
//
// Output bound of every decoder call: 4 x length + CODEC_OUTPUT_SLACK bytes.
// Encoders write at most 4 x length + CODEC_OUTPUT_SLACK bytes; flushes at most
// CODEC_OUTPUT_SLACK bytes.
#pragma once
#include "files/EncodingKinds.h"
#include "files/CodecCommon.h"

// Fields every Unicode record shares (after the statistics head).
struct UnicodeCodecBase {
  DecodeStats stats;
  int strict;
  int escapes;             // the FileMan's useEscapes; without, the system's default character
  UINT codePage;           // code page of internal text
  const uint16_t* table;   // CodecUnitTable(codePage)
  void* owner;             // null: a 0x1A stays a byte
  int atStart;             // no character read yet: a byte-order mark is skipped
  int bomSeen;
  int pendingCr;
  int lost;                // encoder: a character could not be written
  InternalReader reader;   // encoder side
};

struct Utf16CodecRecord {
  UnicodeCodecBase b;
  int bigEndian;
  int haveOdd;             // a byte of a unit cut by the block end
  unsigned char odd;
  uint32_t plainUnits;     // units 0x20-0xFF, for the byte-order choice
};
void InitUtf16Codec(Utf16CodecRecord* r, int bigEndian, int strict, UINT codePage, int escapes, void* owner);
int Utf16Codec(Utf16CodecRecord* r, const unsigned char* block, int length, unsigned char* out);
int FlushUtf16(Utf16CodecRecord* r, int final, unsigned char* out);
int EncodeUtf16(Utf16CodecRecord* r, const unsigned char* text, int length, unsigned char* out);

struct Utf32CodecRecord {
  UnicodeCodecBase b;
  int bigEndian;
  int have;                // bytes of a cut unit
  unsigned char part[4];
  uint32_t plainUnits;
  WCHAR heldHigh;          // encoder: a high surrogate waiting for its low half
};
void InitUtf32Codec(Utf32CodecRecord* r, int bigEndian, int strict, UINT codePage, void* owner);
int Utf32Codec(Utf32CodecRecord* r, const unsigned char* block, int length, unsigned char* out);
int FlushUtf32(Utf32CodecRecord* r, int final, unsigned char* out);
int EncodeUtf32(Utf32CodecRecord* r, const unsigned char* text, int length, unsigned char* out);

struct Utf8CodecRecord {
  UnicodeCodecBase b;
  int have, need;          // collected bytes of a sequence and its length
  unsigned char seq[6];
  int afterEsc;
  WCHAR heldHigh;
};
void InitUtf8Codec(Utf8CodecRecord* r, int strict, UINT codePage, int escapes, void* owner);
int Utf8Codec(Utf8CodecRecord* r, const unsigned char* block, int length, unsigned char* out);
int FlushUtf8(Utf8CodecRecord* r, int final, unsigned char* out);
int EncodeUtf8(Utf8CodecRecord* r, const unsigned char* text, int length, unsigned char* out);
// Writes value (below 0x80000000) in the 1- to 6-byte form; 0 when it does not fit 31 bits.
int WriteUtf8Char(unsigned char** out, uint32_t value);

struct Utf7CodecRecord {
  UnicodeCodecBase b;
  int plusPending;         // a '+' ended the block
  int inBase64;
  int digits;              // collected base64 digits (0-3)
  unsigned char quad[4];
  int queued;              // decoded bytes not yet paired into a unit (0-3)
  unsigned char queue[4];
  int encRun;              // encoder: a base64 run is open
  int groupLen;
  unsigned char group[3];
};
void InitUtf7Codec(Utf7CodecRecord* r, int strict, UINT codePage, int escapes, void* owner);
int Utf7Codec(Utf7CodecRecord* r, const unsigned char* block, int length, unsigned char* out);
// final 0 closes an open run of a read; final 1 ends an open run of a write.
int FlushUtf7(Utf7CodecRecord* r, int final, unsigned char* out);
int EncodeUtf7(Utf7CodecRecord* r, const unsigned char* text, int length, unsigned char* out);

uint32_t SurrogatePairToCodePoint(uint32_t highLow);   // high << 16 | low
uint32_t CodePointToSurrogatePair(uint32_t codePoint); // -> high << 16 | low
// Whether the high byte of a unit is one of the blocks that count as ordinary text.
int IsPlausibleUnitBlock(WCHAR unit);
