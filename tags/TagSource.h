// The source line reader of the tag-file generator, shared by the C scanner and the
// rule scanner: a file is read in blocks of 8192 bytes and cut into lines by CR and LF,
// as its byte-order mark says, into a ring of 16 line buffers that the C scanner keeps
// so that the line of a definition's name can still be written once its body brace has
// been read (the rule scanner uses buffer 0 only).
#pragma once
#include <stdint.h>

constexpr int TAG_READ_BLOCK = 8192;
constexpr int TAG_LINE_RING = 16;
constexpr int TAG_LINE_TEXT = 8190;   // a longer line is cut; the rest is a further piece

// Encoding kinds by the byte-order mark.
enum TagSourceKind : int {
  TAG_SOURCE_BYTES = 0,
  TAG_SOURCE_UTF16LE = 2,
  TAG_SOURCE_UTF8 = 6,
  TAG_SOURCE_UTF16BE = 7,
};

// One line buffer: the 1-based line number, the text and its terminator.
struct TAGLINEBUF {
  uint32_t line;
  char text[TAG_LINE_TEXT + 2];
};
static_assert(sizeof(TAGLINEBUF) == 8196, "a line buffer is 8196 bytes");

// Reads up to bytes into buffer; answers the bytes read, 0 at the end, below 0 on error.
typedef int (*TagReadFn)(void* context, void* buffer, int bytes);
// Called after every fourth line, so the progress dialog stays alive.
typedef void (*TagPumpFn)(void* context);

struct TAG_SOURCE {
  TagReadFn read;
  void* readContext;
  TagPumpFn pump;              // may be null
  void* pumpContext;
  TAGLINEBUF* ring;            // TAG_LINE_RING buffers, allocated once per run
  int length[TAG_LINE_RING];   // bytes of text in each buffer
  // --- reader state, reset by TagSourceBegin -------------------------------------------
  int kind;
  unsigned char block[TAG_READ_BLOCK];
  int fill, pos;
  int atEnd;                   // the last block has been read
  uint32_t blockOffset;        // text offset of block[0] (UTF-16 line ends lie on unit bounds)
  uint32_t nextLine;           // number of the line the next read begins
  int pairWith;                // after a CR the LF of the same line end, and the other way
  int prevByte;                // the byte before block[pos] (UTF-16 big-endian line ends)
  uint32_t linesRead;
};

// Allocates the ring (TW_ALLOC); 0 when memory is short. TagSourceFreeRing releases it.
int TagSourceAllocRing(TAG_SOURCE* source);
void TagSourceFreeRing(TAG_SOURCE* source);
// Starts a file: the text begins at the reader's current position, of the given kind.
void TagSourceBegin(TAG_SOURCE* source, TagReadFn read, void* context, int kind);
// Reads the next line into ring buffer slot; 0 at the end of the file (an empty rest
// after the last line end is no line).
int TagSourceReadLine(TAG_SOURCE* source, int slot);
