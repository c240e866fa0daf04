// Code-page decoders (the other languages' Windows code pages), the byte-keeping
// kinds, and binary mode. Code-page text goes into the text store unchanged (the
// window shows it with the kind's charset); only 0x1A becomes an escape char.
// Each decoder is also the analyser of its kind (null output: only counting).
//
// Output bound of every decoder call: 4 x length + CODEC_OUTPUT_SLACK bytes.
#pragma once
#include "files/EncodingKinds.h"
#include "files/CodecTables.h"

// Kinds 9-12.
struct DbcsCodecRecord {
  DecodeStats stats;
  UINT codePage;
  CodecCharTable* table;
  int strict;
  int haveLead;
  unsigned char lead;
  void* owner;             // null: a 0x1A stays a byte
  int afterEsc;
  int pendingCr;
};
void InitDbcsCodec(DbcsCodecRecord* r, int kind, int strict, void* owner);
int DbcsCodec(DbcsCodecRecord* r, const unsigned char* block, int length, unsigned char* out);

// Kinds 8, 13-16, 18-22.
struct SbcsCodecRecord {
  DecodeStats stats;
  int strict;
  int familyBit;           // 8 -> 0, 13 -> 1, 14 -> 2, 15 -> 3, 16 -> 4, 18 -> 5 ... 22 -> 9
  void* owner;
  int pendingCr;
};
void InitSbcsCodec(SbcsCodecRecord* r, int kind, int strict, void* owner);
int SbcsCodec(SbcsCodecRecord* r, const unsigned char* block, int length, unsigned char* out);
// The family bit of a single-byte kind, -1 for other kinds.
int SbcsFamilyBit(int kind);
// Whether byte (0x80-0xFF) is defined in the family's code page.
int SbcsAccepts(int familyBit, unsigned char byte);

// Kind 0 (undecided) and kinds 17, 23, 24, 25: bytes copied unchanged, no escapes.
// counters (or null) count lines and columns; pendingCr (or null) joins a CR+LF that
// a block boundary cut. Returns length.
int CopyBytesCounted(const unsigned char* block, int length, unsigned char* out, DecodeStats* counters,
                     int* pendingCr);

// Kind 26: every byte reads as "%02X," with CR LF after every 16th byte.
struct BinaryCodecRecord {
  DecodeStats stats;
  int pending;             // encoder: one hexadecimal digit waits for its second
  unsigned pendingValue;
  int lineBytes;           // decoder: bytes on the current output line
};
void InitBinaryCodec(BinaryCodecRecord* r);
// Writes at most 3.125 x length + 2 bytes.
int BinaryDecode(BinaryCodecRecord* r, const unsigned char* block, int length, unsigned char* out);
// Hexadecimal text to bytes; writes at most length bytes.
int BinaryEncode(BinaryCodecRecord* r, const unsigned char* text, int length, unsigned char* out);
// End of a write: a digit still pending has no second digit. It is not written; it
// counts as an error and sets *lost so the save can tell the user.
int FlushBinaryEncoder(BinaryCodecRecord* r, unsigned char* out, int* lost);
