#include "text/LayOutAhead.h"
#include "text/Flow.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include <string.h>

struct LoadAhead {
  FileMan* reader;               // the hook is set on it
  FlowSnapshot* snapshot;        // replaced only while no block is read or decoded
  uint32_t layout;               // counts the snapshots taken
  LaidOutRows piece[FILEMAN_SLOTS][FILEMAN_DECODE_PIECES];
};

namespace {

void LayOutWholeLines(CText* t, const char* text, int length, LaidOutRows* o) {
  const char* end = text + length;
  const char* first = static_cast<const char*>(memchr(text, '\n', (size_t)length));
  if (!first) return;
  const char* line = first + 1;
  o->begin = o->end = (int32_t)(line - text);
  uint32_t count = 0;
  while (line < end && o->capacity - count >= (uint32_t)FLOW_MAX_ROWS) {
    const char* q = line;
    bool whole = false;
    for (;;) {
      q = NextLoadSpecial(q, end);
      if (q == end || *q == 0) break;
      if (*q == '\n' || *q == '\r') {
        whole = *q == '\n' || q + 1 < end;   // a CR at the end may have its LF in the next piece
        break;
      }
      if (end - q >= 4 && IsEscapeSequence(q) && DecodeEscapeChar(q) != 0x1A) {
        o->escapes = 1;
        q += 4;
        continue;
      }
      break;   // a 0x1A of its own
    }
    if (!whole) break;
    uint16_t ending;
    const char* next;
    if (*q == '\n') {
      ending = LAID_ROW_LF;
      next = q + 1;
      o->metLf = o->metLfAlone = 1;
    } else if (q[1] == '\n') {
      ending = LAID_ROW_CR | LAID_ROW_LF;
      next = q + 2;
      o->metCr = o->metLf = o->metCrLf = 1;
    } else {
      ending = LAID_ROW_CR;
      next = q + 1;
      o->metCr = o->metCrAlone = 1;
    }
    if (!o->firstLineEnd) o->firstLineEnd = (uint8_t)*q;
    int n = FlowLineRows(t, line, (int)(q - line), o->rows + count, (int)(o->capacity - count));
    if (n <= 0) break;
    bool fits = true;
    for (int k = 0; k < n; ++k) fits = fits && o->rows[count + k] <= LAID_ROW_LENGTH;
    if (!fits) break;
    count += (uint32_t)n;
    o->rows[count - 1] |= LAID_ROW_LINE_END | ending;
    line = next;
    o->end = (int32_t)(line - text);
  }
  if (t->escapesPresent) o->escapes = 1;
  o->count = count;
}

// The file manager's hook: on the thread that decoded the piece.
void LayOutPiece(void* context, int slot, int piece, const unsigned char* text, int length) {
  LoadAhead* a = static_cast<LoadAhead*>(context);
  if (slot < 0 || slot >= FILEMAN_SLOTS || piece < 0 || piece >= FILEMAN_DECODE_PIECES) return;
  LaidOutRows& o = a->piece[slot][piece];
  o.length = length;
  o.begin = o.end = 0;
  o.count = 0;
  o.firstLineEnd = o.metCr = o.metLf = o.metCrAlone = o.metLfAlone = o.metCrLf = o.escapes = 0;
  o.layout = a->layout;
  if (!o.rows || length <= 0) return;
  CText t;
  FlowSnapshotText(a->snapshot, &t);
  t.escapesPresent = 0;
  LayOutWholeLines(&t, reinterpret_cast<const char*>(text), length, &o);
}

void FreeLoadAhead(LoadAhead* a) {
  for (auto& slot : a->piece)
    for (LaidOutRows& o : slot) TW_FREE(o.rows);
  FreeFlowSnapshot(a->snapshot);
  TW_FREE(a);
}

}  // namespace

void StopLayingOutAhead(LoadAhead* a) {
  if (!a) return;
  // A thread still inside the hook keeps the record.
  if (FileManSetPieceHook(a->reader, nullptr, nullptr)) FreeLoadAhead(a);
}

LoadAhead* StartLayingOutAhead(CText* t, FileMan* reader, int block) {
  LoadAhead* a = static_cast<LoadAhead*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(LoadAhead)));
  if (!a) return nullptr;
  a->reader = reader;
  a->snapshot = TakeFlowSnapshot(t);
  // Enough for rows of a few bytes on average in a piece of a block cut in pieces (else
  // the rest of a piece is laid out on the window's thread).
  const uint32_t capacity = (uint32_t)block / 16 + 2 * FLOW_MAX_ROWS;
  bool ok = a->snapshot != nullptr;
  for (auto& slot : a->piece)
    for (LaidOutRows& o : slot) {
      if (!ok) break;
      o.rows = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED, capacity * sizeof(uint16_t)));
      o.capacity = o.rows ? capacity : 0;
      ok = o.rows != nullptr;
    }
  if (!ok) {
    FreeLoadAhead(a);
    return nullptr;
  }
  FileManSetPieceHook(reader, LayOutPiece, a);
  return a;
}

bool FollowLayout(LoadAhead* a, CText* t) {
  if (FlowSnapshotMatches(a->snapshot, t)) return true;
  // The blocks read or decoded so far were laid out for the layout before and are split
  // by the caller; the next ones take the new snapshot.
  FileManSettleReadAhead(a->reader);
  FlowSnapshot* now = TakeFlowSnapshot(t);
  if (!now) return false;
  FreeFlowSnapshot(a->snapshot);
  a->snapshot = now;
  a->layout++;
  return true;
}

bool TakeLaidOutRows(LoadAhead* a, int slot, int piece, int length, LaidOutRows* out) {
  if (slot < 0 || slot >= FILEMAN_SLOTS || piece < 0 || piece >= FILEMAN_DECODE_PIECES) return false;
  LaidOutRows& o = a->piece[slot][piece];
  *out = o;
  o.count = 0;
  return out->count && out->layout == a->layout && out->length == length && out->begin > 0 && out->begin <= out->end &&
         out->end <= out->length;
}
