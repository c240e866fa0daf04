// The codec side of a file manager: which kind a conversion uses, the analysers
// that detect it, the kind's decoder or encoder record, and the end of a
// conversion. The file manager embeds one CodecState and does the file access;
// everything here is pure logic apart from the code-page converters.
#pragma once
#include "files/EncodingKinds.h"

constexpr int ANALYSER_COUNT = 23;
// Analysers are fed in this order; the vote's "last kind" follows it too.
extern const uint8_t g_AnalyserFeedOrder[ANALYSER_COUNT];
extern const char g_DefaultAccdFlag[];     // "01011010000000000000000000000": kinds 1, 3, 4, 6
extern const char g_DefaultAccdOrder2[];   // 1, 3, 4, 6, 5, 2, 7, 9-12, 8, 13-16, 18, 21, 22, 19, 20, 27, 28
constexpr int DETECT_BLOCK_SIZE = 16352;

struct CodecState {
  // Set by the owner before a conversion.
  UINT codePage;             // code page of internal text
  int useEscapes;
  int strict;
  void* owner;               // the instance that owns the text; null: no escape chars
  uint8_t kind;              // 0 while undecided
  uint8_t preferredKind;
  uint8_t candidate[ENCODING_KIND_COUNT + 1];   // [kind] = may take part in detection
  uint8_t order[ANALYSER_COUNT];                // priority order (0 = empty entry)
  int64_t fileSize;          // -1 when unknown (then the block length's parity stands in)
  // Reads the first bytes of the file without moving its position (the UTF-16 byte-order
  // check of a declared UTF-16 file); null when the owner cannot.
  int (*readHead)(void* context, void* buffer, int size);
  void* readContext;

  // Results.
  DecodeStats stats;         // of the decoded or encoded text once the conversion ended
  int hasBom;                // the decoder skipped a byte-order mark

  // Private to the codec side.
  void* analysers[ANALYSER_COUNT];   // slot i holds the analyser of g_AnalyserFeedOrder[i]
  void* record;              // decoder / encoder of kind
  int recordKind;
  int copyPendingCr;         // line counting of the undecoded kinds
};

// Clears everything and sets the conversion parameters; kind 0, no analysers.
void CodecStateInit(CodecState* st, UINT codePage, int useEscapes, int strict, void* owner);
// Candidate flags from the "AccdFlag" and "AccdFlag2" strings (null: the default and
// "00"), with the preferred kind's flag set when given.
void CodecSetCandidates(CodecState* st, const char* accdFlag, const char* accdFlag2, int preferredKind);
// Priority order from "AccdOrder2", or when it is missing or not a valid list,
// "AccdOrder" followed by "1B1C" (null: the default).
void CodecSetOrder(CodecState* st, const char* accdOrder2, const char* accdOrder);

// Creates one analyser per candidate kind, in feeding order. Returns the count made.
int CodecCreateAnalysers(CodecState* st);
void FreeAnalysers(CodecState* st);
// Feeds a block to every analyser and votes. 1 when decided (*kind written, possibly
// 0 = still undecided; stats, when given, gets the chosen analyser's head or zeros),
// 0 when more data is needed or detection does not apply.
int DetectEncoding(CodecState* st, const unsigned char* block, int length, int allowUtf16, int* kind,
                   DecodeStats* stats);
int PickByPriority(CodecState* st, const uint8_t* order);
// The statistics head of a kind's analyser, or null.
DecodeStats* FindAnalyser(CodecState* st, int kind);
// 2, 7 or 0. length 0 with kind 2 or 7 reads the file head through readHead.
int ChooseUtf16ByteOrder(CodecState* st, int length, int kind);

// Makes the decoder/encoder record of st->kind (none for the byte-keeping kinds);
// stats, when given, is copied into its head. 1, or 0 when memory ran out.
int CodecInitDecoder(CodecState* st, const DecodeStats* stats);
// Decodes one block into out (4 x length + 16 bytes) by st->kind; returns the bytes written.
// length 0 runs the decoder's flush instead (end of the data).
int CodecDecodeBlock(CodecState* st, const unsigned char* block, int length, unsigned char* out);
// Decoding a block in pieces at the same time (Shift-JIS, EUC-JP, UTF-8, UTF-16 and the
// code-page kinds): the offset just after the first line end at or after `from` where
// the decoder holds nothing over, so that a decoder of its own starting there gives the
// same text (an LF unit at a unit start for UTF-16, an LF after a byte that cannot lead
// for the double-byte code pages); 0 when the kind or the block has none. phase: for
// UTF-16, whether the block's first byte completes a unit the block before cut (-1: as the
// record holds now, for a block that comes right after what was decoded).
int CodecSplitPoint(const CodecState* st, const unsigned char* block, int length, int from, int phase = -1);
// That phase after the record's last block: 1 when it holds a byte of a cut unit.
int CodecUnitPhase(const CodecState* st);
// That decoder: a copy of the record as it stands after a line end, with statistics of
// its own (null: none could be had). CodecDecodeFork decodes a later piece with it
// (4 x length + 16 bytes of out); CodecJoinFork adds its statistics to st's, the piece
// having been decoded after st's (pieces are joined in their order; statistics that
// ended at an error stay ended), takes over what it held at its end, and frees it.
void* CodecForkDecoder(const CodecState* st);
// Whether the text of block[0..length) is its bytes one for one (Shift-JIS and the code-page
// kinds with no 0x1A made an escape char), so that each piece's text can be written where its
// bytes lie in the block.
int CodecSameLength(const CodecState* st, const unsigned char* block, int length);
int CodecDecodeFork(const CodecState* st, void* fork, const unsigned char* block, int length, unsigned char* out);
void CodecJoinFork(CodecState* st, void* fork);

// Work buffer size CodecEncode needs for length bytes of text.
inline int CodecWorkSize(int length) { return 16 * length + 64; }
// The same for the Unicode kinds (2, 5, 6, 7, 27, 28), whose encoders write their bytes
// straight into work.
inline int CodecUnicodeWorkSize(int length) { return 4 * length + 64; }
// Encodes whole characters of internal text by st->kind into work (CodecWorkSize bytes).
// *bytes is set to the encoded bytes (inside work, or text itself when nothing had to
// change); returns their count. *lost = 1 when a character could not be written as it
// is. raw: code-page kinds without conversion; keepEscapes: units the target code
// page cannot hold stay escape chars. -1 when memory for the kind's encoder ran out.
int CodecEncode(CodecState* st, const unsigned char* text, int length, int raw, int* lost, unsigned char* work,
                int keepEscapes, const unsigned char** bytes);
// Ends a read (final 0) or a write (final 1): flushes the record into out (at most 64
// bytes), keeps its statistics and byte-order-mark flag, frees record and analysers.
// An undecided kind becomes 1 with the Shift-JIS analyser's statistics. *lost (may be
// null) is set when the end of a write could not write something.
int CodecEndConvert(CodecState* st, int final, unsigned char* out, int* lost);
