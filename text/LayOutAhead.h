// Rows laid out ahead of a load by the threads that decode its blocks. While a load runs,
// the file manager's read-ahead thread and the pool threads that help it call LayOutPiece
// for each piece of a block they decoded: the piece's whole lines are laid out into rows
// there, with a snapshot of the document's layout, and the window's thread only places
// those rows (TextLoad.cpp). A piece's lines run from after its first LF (the line before
// it may have begun in the piece before) to the end of its last whole line, and stop short
// of a line with NUL or a 0x1A of its own.
//
// THREAD               | STARTED BY                 | MEMORY IT WRITES                  | HOW IT STOPS
// (the read-ahead      | StartLayingOutAhead sets   | the LaidOutRows of the piece it   | StopLayingOutAhead clears the hook;
// thread and decode    | the file manager's piece   | decoded, nothing else             | the file manager waits for a thread
// helpers, files/)     | hook                       |                                   | inside it, and a record it could not
//                      |                            |                                   | wait for is left allocated
#pragma once
#include <emmintrin.h>
#include <stdint.h>
#include "files/FileMan.h"
#include "text/TextStore.h"

struct LoadAhead;

// What was laid out for one piece of a block.
struct LaidOutRows {
  int32_t length;                // of the piece the rows were laid out for
  int32_t begin, end;            // the lines' bytes in the piece
  uint16_t* rows;                // LAID_ROW_* (Flow.h)
  uint32_t capacity;
  uint32_t count;                // 0: nothing laid out (or taken already)
  uint32_t layout;               // the snapshot it was laid out with
  uint8_t firstLineEnd;
  uint8_t metCr, metLf, metCrAlone, metLfAlone, metCrLf, escapes;
};

// Sets the reader's piece hook for a load of blocks of `block` bytes into text's end;
// null when the layout allows none or memory ran out (the window's thread lays out every
// row then).
LoadAhead* StartLayingOutAhead(CText* text, FileMan* reader, int block);
void StopLayingOutAhead(LoadAhead* ahead);
// Keeps the snapshot in step with the document's layout (the window's width, the
// settings): blocks laid out the old way are passed over. false when no new snapshot
// could be had: the caller stops laying out ahead.
bool FollowLayout(LoadAhead* ahead, CText* text);
// The rows laid out for a piece of the block in a slot (*out; its rows stay valid until
// the slot's next block), with the current layout and for a piece of that length; false
// when there are none. Either way they count as taken.
bool TakeLaidOutRows(LoadAhead* ahead, int slot, int piece, int length, LaidOutRows* out);

// The next byte of decoded text that a load must look at: a line end, NUL or 0x1A.
inline const char* NextLoadSpecial(const char* p, const char* end) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128(),
                sub = _mm_set1_epi8(0x1A);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, sub)));
    unsigned special = (unsigned)_mm_movemask_epi8(m);
    if (special) return p + __builtin_ctz(special);
    p += 16;
  }
  for (; p < end; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n' || c == 0 || c == 0x1A) return p;
  }
  return end;
}
