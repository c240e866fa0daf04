// Shift-JIS, EUC-JP and ISO-2022-JP decoders and encoders. Internal text is code
// page 932, so Shift-JIS passes through and the other two are converted to and
// from Shift-JIS block by block. Each decoder is also the analyser of its kind:
// called with a null output it only counts.
//
// Output bound of every decoder call: 4 x length + CODEC_OUTPUT_SLACK bytes.
#pragma once
#include "files/EncodingKinds.h"

// Record of kinds 1 and 3. owner null: no escape chars are made (a 0x1A stays a byte).
struct JapaneseCodec {
  DecodeStats stats;
  int strict;
  void* owner;
  int state;               // partial sequence carried across blocks (private)
  unsigned char seq[2];
  int pendingCr;
  int stopped;             // Shift-JIS: statistics ended at the first error
  int lost;                // encoder: a character could not be written
  int held;                // encoder: bytes of a cut character held for the next call
  unsigned char hold[4];
};
void InitShiftJisCodec(JapaneseCodec* r, int strict, void* owner);

// Kind 1: the block is copied; every 0x1A becomes the escape char of U+001A when
// there is an owner (wherever the block ends). Statistics when strict, until the
// first error.
int ShiftJisCodec(JapaneseCodec* r, const unsigned char* block, int length, unsigned char* out);

// Kind 3. FlushEucJp writes what a cut sequence left at the end of a read (0-1 bytes).
int EucJpCodec(JapaneseCodec* r, const unsigned char* block, int length, unsigned char* out);
int FlushEucJp(JapaneseCodec* r, int final, unsigned char* out);
// Internal text (code page 932) to EUC-JP. Sets *lost (never clears it) for every
// character EUC-JP cannot hold; such a character is written as '?'.
// Writes at most 3 x length + CODEC_OUTPUT_SLACK bytes.
int EncodeEucJp(JapaneseCodec* r, const unsigned char* text, int length, unsigned char* out, int* lost);
int FlushEucJpEncoder(JapaneseCodec* r, unsigned char* out, int* lost);

// Kind 4.
struct JisCodecRecord {
  DecodeStats stats;
  int strict;
  void* owner;
  int mode;                // 0 ASCII, 1 half-width katakana, 2 JIS X 0208, 3 JIS X 0212
  int pendingCount;        // bytes a block or call boundary cut, read again first
  unsigned char pending[4];
  int pendingCr;
  int lost;
};
void InitIso2022JpCodec(JisCodecRecord* r, int strict, void* owner);
int Iso2022JpCodec(JisCodecRecord* r, const unsigned char* block, int length, unsigned char* out);
// final 0 (end of a read): the pending bytes unless they begin an escape sequence;
// final 1 (end of a write): ESC "(B" when the mode is not ASCII.
int FlushIso2022Jp(JisCodecRecord* r, int final, unsigned char* out);
// Internal text to ISO-2022-JP; mode and a cut character kept across calls.
// Writes at most 4 x length + CODEC_OUTPUT_SLACK bytes.
int EncodeIso2022Jp(JisCodecRecord* r, const unsigned char* text, int length, unsigned char* out, int* lost);

// JIS X 0208 row/cell (0x2121-0x7E7E, and the arithmetic's extension) <-> Shift-JIS,
// over the whole lead range 0x81-0x9F, 0xE0-0xFC.
uint16_t JisToShiftJis(uint16_t jis);
uint16_t ShiftJisToJis(uint16_t sjis);
void JisBytesToShiftJis(const unsigned char* in, unsigned char* out);
void ShiftJisToJisBytes(const unsigned char* in, unsigned char* out);
// Code page 932 keeps some characters twice; JIS and EUC use the NEC-selected form.
uint16_t IbmToNecSelected(uint16_t sjis);   // unchanged when the table has no entry
uint16_t NecSelectedToIbm(uint16_t sjis);
// JIS X 0212 through the system (row/cell bytes 0x21-0x7E). 1 on success.
int JisX0212ToWide(unsigned char b1, unsigned char b2, WCHAR* unit);
int WideToJisX0212(WCHAR unit, unsigned char* out2);
// Whether the character's code-page-932 form is one of the IBM extensions FA40-FC4B.
int IsIbmExtensionChar(WCHAR unit);
