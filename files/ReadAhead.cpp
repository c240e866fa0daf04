#include "files/ReadAhead.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "platform/PipelineKnobs.h"
#include <initializer_list>
#include <string.h>

namespace {

struct Slot {
  volatile LONG requested;       // a block was requested or filled and not yet taken
  volatile LONG pending;         // the thread is reading (or decoding) it
  unsigned char* buffer;
  uint32_t capacity;
  uint32_t requestedBytes;
  uint32_t bytesRead;
  int32_t failed;                // the read failed (bytesRead is then 0; error tells why)
  DWORD error;
  int64_t start;                 // file position where the read began
  int64_t partEnd;               // the file manager's part end when it was asked for (0: none)
  HANDLE completion;             // the caller's event
  // FileManRequestText: the thread decodes the block too, into text (4 x the block + 16
  // bytes a piece).
  int32_t decode;
  unsigned char* text;
  uint32_t textCapacity;
  int32_t textLength;
  FileManTextPieces pieces;      // how the thread decoded text
  int64_t order;                 // requests are read in this order
  // --- the thread's own while it decodes the block
  int32_t readDone;              // read, and its pieces on offer
  int32_t phase;                 // UTF-16: the unit phase at the block's start (CodecUnitPhase)
  int32_t joined;                // pieces in text so far
  int32_t firstPieceEnd;         // where the first piece's bytes end
};

// The pieces of the blocks being decoded, shared with the pool threads that help. The
// reader's thread cuts a block it reads after line ends: the first piece ends with the
// line the block before left open, and is decoded with the file's decoder once that block
// is done; each later piece can be decoded by a decoder of its own, so whoever takes it
// first decodes it: a helper into the piece's own place (the oldest block first, from its
// last piece down), or the reader's thread, once the pieces before it are done, with the
// file's decoder straight after their text (from the first piece up), so that a helper
// that starts late costs no waiting. The thread reads the blocks after the one asked for
// while the helpers decode it, so that several blocks are decoded at the same time. Waking a
// pool thread through the system takes about as long as decoding a piece: the helpers stay,
// sleeping on the count of offers between blocks, until the board closes (the thread
// stops) or no block came for a while, and the reader's thread asks again before it reads
// a block for any that left.
enum : LONG { PIECE_GONE, PIECE_FREE, PIECE_POOL, PIECE_DONE };

struct Piece {
  volatile LONG state;           // set last when offered; PIECE_GONE until then
  void* fork;
  const unsigned char* bytes;
  int length;
  unsigned char* out;
  int written;
};

// A helper spins this long for the next offer before it sleeps, and leaves when none
// came for the second time.
constexpr int DECODE_HELPER_SPIN_US = 20;
constexpr DWORD DECODE_HELPER_IDLE_MS = 500;

volatile LONG g_recordsAlive;

}  // namespace

struct ReadAhead {
  volatile LONG refs;            // the file manager, the thread, and each helper
  // --- set by the file manager
  // The decoder the thread decodes with: a copy of the file manager's, lent from the
  // first block it is asked to decode until the caller settles the thread, and copied
  // back then (its record is one; the caller does not touch it while lent).
  CodecState codec;
  int32_t codecLent;
  int32_t codecLeft;             // a thread that did not stop holds the decoder: its record goes with this one
  const PipelineKnobs* knobs;
  HANDLE thread;                 // null: blocks are read on the caller's thread
  HANDLE requestEvent;           // auto-reset; set for a request only while the thread says it is idle
  HANDLE doneEvent;              // auto-reset; set whenever the thread completes a slot
  HANDLE file;                   // the thread's copy of the file handle (null: none yet)
  volatile LONG stop;
  volatile LONG readerIdle;
  int32_t currentSlot;
  volatile LONG requestedSlot;   // -1 when none
  int32_t aheadSlot;             // the block after the one asked for, read without a request; -1 none
  int32_t aheadNext;             // the one after that; -1 none
  int64_t nextOrder;
  int32_t signalLeft;            // a request signalled the caller's event at once
  // --- the thread's
  int32_t nextPhase;             // CodecUnitPhase after the last block it read
  // --- the board shared with the helpers
  volatile LONG helpers;         // helpers asked for that have not left
  volatile LONG offers;          // blocks offered so far
  volatile LONG closing;         // no more blocks are offered
  CodecState pieceCodec;         // the kind the pieces decode in (CodecDecodeFork reads nothing else)
  volatile int64_t order[FILEMAN_SLOTS];   // of the block on offer in each slot: the oldest goes first
  Piece piece[FILEMAN_SLOTS][FILEMAN_DECODE_PIECES];
  // The piece hook: set only while no block is asked for; a thread calls it between
  // raising and lowering hookUsers, so that whoever clears it knows when it is free.
  FileManPieceHook volatile hook;
  void* volatile hookContext;
  volatile LONG hookUsers;
  volatile LONG hookWaiting;
  int32_t hookLeft;              // a thread that did not stop may still be inside the hook of the record before
  HANDLE hookIdle;               // auto-reset; set when the last user left while someone waits
  Slot slots[FILEMAN_SLOTS];
};

namespace {

ReadAhead* NewRecord(FileMan* m) {
  ReadAhead* ra = static_cast<ReadAhead*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ReadAhead)));
  if (!ra) return nullptr;
  ra->refs = 1;
  ra->knobs = m->knobs;
  ra->requestedSlot = -1;
  ra->aheadSlot = ra->aheadNext = -1;
  InterlockedIncrement(&g_recordsAlive);
  return ra;
}

void FreeSlotBuffers(Slot* s) {
  TW_FREE(s->buffer);
  TW_FREE(s->text);
  memset(s, 0, sizeof *s);
}

void ReleaseRecord(ReadAhead* ra) {
  if (InterlockedDecrement(&ra->refs) != 0) return;
  for (auto& slot : ra->piece)
    for (Piece& p : slot) TW_FREE(p.fork);
  for (Slot& s : ra->slots) FreeSlotBuffers(&s);
  if (ra->codecLeft) TW_FREE(ra->codec.record);
  for (HANDLE h : {ra->requestEvent, ra->doneEvent, ra->file, ra->hookIdle})
    if (h) CloseHandle(h);
  TW_FREE(ra);
  InterlockedDecrement(&g_recordsAlive);
}

int64_t CurrentPosition(HANDLE file) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return 0;
  return now.QuadPart;
}

// A smaller buffer is replaced by a zeroed one of exactly the size asked.
int EnsureSlotBuffer(Slot* s, uint32_t bytes) {
  if (s->buffer && s->capacity >= bytes) return 1;
  TW_FREE(s->buffer);
  s->capacity = 0;
  s->buffer = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes ? bytes : 1));
  if (!s->buffer) return 0;
  s->capacity = bytes;
  return 1;
}

// Reads into the slot from the file's current position, cut at the part end.
void ReadIntoSlot(HANDLE file, Slot* s, uint32_t bytes, int64_t partEnd) {
  s->bytesRead = 0;
  s->failed = 0;
  s->error = 0;
  s->start = CurrentPosition(file);
  uint32_t want = bytes;
  if (partEnd) {
    if (s->start >= partEnd) return;
    if ((int64_t)want > partEnd - s->start) want = (uint32_t)(partEnd - s->start);
  }
  DWORD got = 0;
  if (!ReadFile(file, s->buffer, want, &got, nullptr)) {
    s->failed = 1;
    s->error = GetLastError();
    got = 0;
  }
  s->bytesRead = got;
}

// The piece hook, for whichever thread decoded a piece.
void CallHook(ReadAhead* ra, int slot, int piece, const unsigned char* text, int length) {
  InterlockedIncrement(&ra->hookUsers);
  FileManPieceHook hook = ra->hook;
  if (hook && !ra->stop) hook(ra->hookContext, slot, piece, text, length);
  if (InterlockedDecrement(&ra->hookUsers) == 0 && ra->hookWaiting) SetEvent(ra->hookIdle);
}

// A helper decodes one piece on offer, of the oldest block that has one; false: none.
bool HelpWithPiece(ReadAhead* ra) {
  int byAge[FILEMAN_SLOTS];
  for (int i = 0; i < FILEMAN_SLOTS; ++i) {
    int j = i;
    for (; j > 0 && ra->order[byAge[j - 1]] > ra->order[i]; --j) byAge[j] = byAge[j - 1];
    byAge[j] = i;
  }
  for (int slot : byAge)
    for (int k = FILEMAN_DECODE_PIECES - 1; k >= 1; --k) {
      Piece& p = ra->piece[slot][k];
      if (p.state != PIECE_FREE || InterlockedCompareExchange(&p.state, PIECE_POOL, PIECE_FREE) != PIECE_FREE) continue;
      p.written = CodecDecodeFork(&ra->pieceCodec, p.fork, p.bytes, p.length, p.out);
      CallHook(ra, slot, k, p.out, p.written);
      InterlockedExchange(&p.state, PIECE_DONE);
      return true;
    }
  return false;
}

DWORD WINAPI DecodeHelper(void* parameter) {
  ReadAhead* ra = static_cast<ReadAhead*>(parameter);
  LARGE_INTEGER frequency, since, now;
  QueryPerformanceFrequency(&frequency);
  for (;;) {
    LONG seen = ra->offers;
    while (HelpWithPiece(ra)) {}
    // The next block's pieces often come at once; the spin gives way to any other thread
    // that is ready to run.
    QueryPerformanceCounter(&since);
    for (int spins = 1; !ra->closing && ra->offers == seen; ++spins) {
      if (spins < 256) {
        YieldProcessor();
        continue;
      }
      SwitchToThread();
      QueryPerformanceCounter(&now);
      if ((now.QuadPart - since.QuadPart) * 1000000 > DECODE_HELPER_SPIN_US * frequency.QuadPart) break;
    }
    if (ra->closing) break;
    if (ra->offers != seen) continue;
    // Sleeps without a call into the system's server (the offer wakes it).
    if (!WaitOnAddress(&ra->offers, &seen, sizeof seen, DECODE_HELPER_IDLE_MS) && ra->offers == seen) break;
  }
  InterlockedDecrement(&ra->helpers);
  ReleaseRecord(ra);
  return 0;
}

// A block's pieces are on offer (or the board closes): the helpers that sleep wake.
void AnnounceOffer(ReadAhead* ra) {
  InterlockedIncrement(&ra->offers);
  WakeByAddressAll(const_cast<LONG*>(&ra->offers));
}

// Pieces a block is decoded in: one for every second processor, at least two. The
// others are the window's thread's, the reader's and the load's page committers'; more
// helpers only take turns with them.
int DecodePieceCount() {
  static volatile LONG count;
  if (!count) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    LONG n = (LONG)info.dwNumberOfProcessors / 2;
    InterlockedExchange(&count, n < 2 ? 2 : n > FILEMAN_DECODE_PIECES ? FILEMAN_DECODE_PIECES : n);
  }
  return (int)count;
}

// Helpers a block's pieces are offered to: one fewer than the pieces.
int DecodeHelperCount(const ReadAhead* ra) {
  const int32_t asked = ra->knobs ? ra->knobs->decodePieces : 0;
  return (asked > 0 && asked <= FILEMAN_DECODE_PIECES ? asked : DecodePieceCount()) - 1;
}

// Makes sure that count helpers are there or on their way; each holds the record.
void AskHelpers(ReadAhead* ra, int count) {
  while (ra->helpers < count && !ra->closing) {
    InterlockedIncrement(&ra->helpers);
    InterlockedIncrement(&ra->refs);
    if (!QueueUserWorkItem(DecodeHelper, ra, WT_EXECUTEDEFAULT)) {
      InterlockedDecrement(&ra->helpers);
      ReleaseRecord(ra);
      break;
    }
  }
}

int SlotIndex(const ReadAhead* ra, const Slot* s) { return (int)(s - ra->slots); }

// Whether a block read before s is still being decoded.
bool EarlierBlockDecoding(const ReadAhead* ra, const Slot* s) {
  for (const Slot& other : ra->slots)
    if (&other != s && other.pending && other.readDone && other.order < s->order) return true;
  return false;
}

// Cuts the block just read into pieces and offers those after the first to the helpers
// (see Piece); the block is decoded in one piece where the kind or the block allows no
// cut, or memory ran out.
void OfferPieces(ReadAhead* ra, Slot* s) {
  CodecState* st = &ra->codec;
  const int n = (int)s->bytesRead;
  const int slot = SlotIndex(ra, s);
  // The unit phase at the block's start follows from the blocks before, which may not be
  // decoded yet: a UTF-16 decoder holds the odd byte a block ends with, and nothing else.
  s->phase = EarlierBlockDecoding(ra, s) ? ra->nextPhase : CodecUnitPhase(st);
  ra->nextPhase = (s->phase + n) & 1;
  s->joined = 0;
  s->textLength = 0;
  int starts[FILEMAN_DECODE_PIECES + 1] = {0};
  int pieces = 1;
  const int wanted = DecodeHelperCount(ra) + 1;
  if (wanted >= 2 && !ra->closing) {
    const int first = CodecSplitPoint(st, s->buffer, n, 0, s->phase);
    if (first > 0) starts[pieces++] = first;
    for (int k = 1; first > 0 && k < wanted - 1; ++k) {
      int at = CodecSplitPoint(st, s->buffer, n, (int)((int64_t)n * k / (wanted - 1)), s->phase);
      if (at > starts[pieces - 1]) starts[pieces++] = at;
    }
  }
  void* forks[FILEMAN_DECODE_PIECES] = {nullptr};
  for (int k = 1; k < pieces; ++k) {
    forks[k] = CodecForkDecoder(st);
    if (!forks[k]) {
      for (int j = 1; j < k; ++j) TW_FREE(forks[j]);
      pieces = 1;
    }
  }
  starts[pieces] = n;
  s->firstPieceEnd = starts[1];
  s->pieces.count = pieces;
  s->pieces.slot = slot;
  if (pieces == 1) return;
  // Text as long as its bytes is written where the bytes lie, and needs no moving.
  const bool inPlace = CodecSameLength(st, s->buffer, starts[pieces - 1]);
  // Before any piece is on offer: a helper may take one the moment it is.
  ra->pieceCodec.kind = st->kind;
  ra->order[slot] = s->order;
  for (int k = 1; k < pieces; ++k) {
    Piece& p = ra->piece[slot][k];
    p.fork = forks[k];
    p.bytes = s->buffer + starts[k];
    p.length = starts[k + 1] - starts[k];
    p.out = s->text + (inPlace ? starts[k] : 4 * starts[k] + 16 * k);
    p.written = 0;
    InterlockedExchange(&p.state, PIECE_FREE);
  }
  AnnounceOffer(ra);
  AskHelpers(ra, pieces - 1);
}

// The thread stops: the pieces no one decodes yet are taken back. A piece a helper is on
// stays the helper's, which writes into the record and lets go of it when done.
void RecallPieces(ReadAhead* ra, Slot* s) {
  const int from = s->joined > 1 ? s->joined : 1;
  for (int k = from; k < s->pieces.count; ++k) {
    Piece& p = ra->piece[SlotIndex(ra, s)][k];
    if (InterlockedCompareExchange(&p.state, PIECE_GONE, PIECE_FREE) == PIECE_FREE) p.fork = TW_FREE(p.fork);
  }
}

// The oldest block that waits to be read (readDone 0) or to be decoded (readDone 1).
Slot* OldestSlot(ReadAhead* ra, int readDone) {
  Slot* s = nullptr;
  for (Slot& slot : ra->slots)
    if (slot.pending && slot.readDone == readDone && (!s || slot.order < s->order)) s = &slot;
  return s;
}

void CompleteSlot(ReadAhead* ra, Slot* s) {
  // The caller's event, once: a block read ahead may get it while it is read.
  InterlockedExchange(&s->pending, 0);
  HANDLE done = InterlockedExchangePointer(&s->completion, nullptr);
  if (done) SetEvent(done);
  SetEvent(ra->doneEvent);
}

// Decodes on the oldest block being decoded, in order, with the file's decoder: its first
// piece, then each later one (decoding it where no helper took it, else moving the
// helper's text up to the text before it and joining its statistics). true when the
// block's text is whole; false when a block waits to be read and a helper is still on a
// piece, or the thread is to stop (the block is taken up again where it was left).
bool AdvanceSlot(ReadAhead* ra, Slot* s) {
  CodecState* st = &ra->codec;
  FileManTextPieces& made = s->pieces;
  const int slot = SlotIndex(ra, s);
  if (s->joined == 0) {
    int length = CodecDecodeBlock(st, s->buffer, s->firstPieceEnd, s->text);
    CallHook(ra, slot, 0, s->text, length);
    made.start[0] = 0;
    s->textLength = length;
    s->joined = 1;
  }
  while (s->joined < made.count) {
    if (ra->stop) return false;
    const int k = s->joined;
    Piece& p = ra->piece[slot][k];
    int length = s->textLength;
    made.start[k] = length;
    if (InterlockedCompareExchange(&p.state, PIECE_GONE, PIECE_FREE) == PIECE_FREE) {
      p.fork = TW_FREE(p.fork);
      int written = CodecDecodeBlock(st, p.bytes, p.length, s->text + length);
      CallHook(ra, slot, k, s->text + length, written);
      s->textLength = length + written;
      s->joined = k + 1;
      continue;
    }
    // A helper has it, and pieces are short: wait for it without sleeping, unless the
    // next block can be read meanwhile or the thread is to stop; after a short spin the
    // wait gives way, in case the helper lost its processor.
    for (int spins = 0; p.state != PIECE_DONE; ++spins) {
      if ((spins & 255) == 255 && (OldestSlot(ra, 0) || ra->stop)) return false;
      if (spins < 1 << 10) YieldProcessor();
      else SwitchToThread();
    }
    MemoryBarrier();
    if (p.out != s->text + length) memmove(s->text + length, p.out, (size_t)p.written);
    CodecJoinFork(st, p.fork);
    p.fork = nullptr;
    InterlockedExchange(&p.state, PIECE_GONE);
    s->textLength = length + p.written;
    s->joined = k + 1;
  }
  made.start[made.count] = s->textLength;
  return true;
}

DWORD WINAPI ReadAheadThread(void* parameter) {
  ReadAhead* ra = static_cast<ReadAhead*>(parameter);
  for (;;) {
    if (ra->stop) break;
    // Blocks are read in the order they were asked for (the caller may already have moved
    // on to read one and cleared requestedSlot, so the slots' own flags tell), each as soon
    // as it is asked for, and decoded in the same order. Two requests may come with one
    // signal: the event is waited for only when nothing is left to do.
    if (Slot* s = OldestSlot(ra, 0)) {
      // Helpers are asked now, to be awake once the block is read.
      if (s->decode && ra->offers) AskHelpers(ra, DecodeHelperCount(ra));
      ReadIntoSlot(ra->file, s, s->requestedBytes, s->partEnd);
      s->readDone = 1;
      if (s->decode && s->bytesRead) OfferPieces(ra, s);
      else CompleteSlot(ra, s);
      continue;
    }
    if (Slot* s = OldestSlot(ra, 1)) {
      if (AdvanceSlot(ra, s)) CompleteSlot(ra, s);
      continue;
    }
    // A request signals the event only while the thread says it is idle; the slots are
    // looked at once more after saying so, so that none asked meanwhile is missed.
    InterlockedExchange(&ra->readerIdle, 1);
    if (!OldestSlot(ra, 0) && !OldestSlot(ra, 1) && !ra->stop) WaitForSingleObject(ra->requestEvent, INFINITE);
    InterlockedExchange(&ra->readerIdle, 0);
  }
  for (Slot& s : ra->slots)
    if (s.pending && s.readDone && s.pieces.count > 1) RecallPieces(ra, &s);
  // The file is let go of at once, whoever else still holds the record.
  HANDLE file = InterlockedExchangePointer(&ra->file, nullptr);
  if (file) CloseHandle(file);
  ReleaseRecord(ra);
  return 0;
}

// Waits until the thread is done with the slot (or has ended).
void WaitForSlot(ReadAhead* ra, Slot* s) {
  while (s->pending && ra->thread) {
    HANDLE objects[2] = {ra->doneEvent, ra->thread};
    if (WaitForMultipleObjects(2, objects, FALSE, INFINITE) != WAIT_OBJECT_0) break;
  }
}

// The thread is done with every block: the decoder it was lent goes back.
void ReclaimCodec(FileMan* m) {
  ReadAhead* ra = m->readAhead;
  if (!ra->codecLent) return;
  m->codec = ra->codec;
  ra->codecLent = 0;
}

// No block is offered any more: the helpers leave.
void CloseBoard(ReadAhead* ra) {
  if (ra->closing) return;
  InterlockedExchange(&ra->closing, 1);
  AnnounceOffer(ra);
}

// A slot neither the caller's, nor asked for, nor read ahead.
int FreeSlotIndex(const ReadAhead* ra) {
  for (int i = 0; i < FILEMAN_SLOTS; ++i)
    if (i != ra->currentSlot && i != ra->requestedSlot && i != ra->aheadSlot && i != ra->aheadNext) return i;
  return -1;
}

// A signal of the caller's event that an earlier request may have left unconsumed (one
// that needed no read) must not stand for this one.
void ClearLeftSignal(ReadAhead* ra, HANDLE event) {
  if (!event || !ra->signalLeft) return;
  ra->signalLeft = 0;
  ResetEvent(event);
}

// Gives the slot a block to read (and decode) on the thread; 0 when it cannot.
int QueueSlot(FileMan* m, int slot, uint32_t bytes, HANDLE event, int decode) {
  ReadAhead* ra = m->readAhead;
  Slot* s = &ra->slots[slot];
  ra->knobs = m->knobs;
  // 4 x the block + 16 bytes for each of the pieces a block may be decoded in.
  const uint32_t textBytes = 4 * bytes + 16 * FILEMAN_DECODE_PIECES;
  if (decode && s->textCapacity < textBytes) {
    TW_FREE(s->text);
    s->text = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, textBytes));
    s->textCapacity = s->text ? textBytes : 0;
    if (!s->text) decode = 0;
  }
  if (!ra->thread || !ra->file || !EnsureSlotBuffer(s, bytes)) return 0;
  if (decode && !ra->codecLent) {
    ra->codec = m->codec;
    ra->codecLent = 1;
  }
  s->decode = decode;
  s->textLength = 0;
  s->pieces.count = 0;
  s->requestedBytes = bytes;
  s->bytesRead = 0;
  s->failed = 0;
  s->partEnd = m->partEnd;
  s->completion = event;
  s->readDone = 0;
  s->requested = 1;
  s->order = ra->nextOrder++;
  ClearLeftSignal(ra, event);
  InterlockedExchange(&s->pending, 1);
  if (ra->readerIdle) SetEvent(ra->requestEvent);
  return 1;
}

// While the thread decodes, it reads the two blocks after the one asked for too, so that
// it need not wait for the caller to ask.
void QueueAhead(FileMan* m, uint32_t bytes) {
  ReadAhead* ra = m->readAhead;
  while (ra->aheadNext < 0) {
    int slot = FreeSlotIndex(ra);
    if (slot < 0 || !QueueSlot(m, slot, bytes, nullptr, 1)) return;
    (ra->aheadSlot < 0 ? ra->aheadSlot : ra->aheadNext) = slot;
  }
}

// heldEnough: this many held blocks of a decided kind are decoded before anything new is read.
int RequestBlock(FileMan* m, uint32_t bytes, HANDLE event, int decode, int heldEnough) {
  ReadAhead* ra = m->readAhead;
  if (ra && !m->preConverted) {
    if (ra->aheadSlot >= 0) {
      // Its bytes are read already, and decoded: they come next whatever is asked.
      FileManTakeReadAhead(m, event);
      QueueAhead(m, bytes);
      return 1;
    }
    // Held blocks that can be decoded come first; nothing new needs reading for them.
    if (m->rawEnded || (m->heldCount >= heldEnough && m->codec.kind)) {
      ra->requestedSlot = -1;
    } else {
      int slot = FreeSlotIndex(ra);
      ra->requestedSlot = slot;
      if (slot >= 0 && QueueSlot(m, slot, bytes, event, decode)) {
        if (decode) QueueAhead(m, bytes);
        return 1;
      }
    }
  }
  if (event) {
    SetEvent(event);
    if (ra) ra->signalLeft = 1;
  }
  return 0;
}

}  // namespace

// --- the record ------------------------------------------------------------------------

int ReadAheadOpen(FileMan* m, int startThread) {
  ReadAheadClose(m);
  ReadAhead* ra = NewRecord(m);
  if (!ra) {
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  if (startThread) {
    ra->requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ra->doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ra->hookIdle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (ra->requestEvent && ra->doneEvent && ra->hookIdle) {
      InterlockedIncrement(&ra->refs);   // the thread's
      ra->thread = CreateThread(nullptr, 8192, ReadAheadThread, ra, 0, nullptr);
      if (!ra->thread) InterlockedDecrement(&ra->refs);
    }
    if (!ra->thread) {
      m->lastError = GetLastError();
      ReleaseRecord(ra);
      return 0;
    }
  }
  m->readAhead = ra;
  return 1;
}

void ReadAheadAttachFile(FileMan* m) {
  ReadAhead* ra = m->readAhead;
  if (!ra || !ra->thread || ra->file || m->handle == INVALID_HANDLE_VALUE) return;
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), m->handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    ra->file = copy;
}

void ReadAheadClose(FileMan* m) {
  ReadAhead* ra = m->readAhead;
  if (!ra) return;
  StopReadAhead(m);
  ra = m->readAhead;
  m->readAhead = nullptr;
  CloseBoard(ra);
  ReleaseRecord(ra);
}

int FileManReadsAhead(const FileMan* m) { return m->readAhead && m->readAhead->thread ? 1 : 0; }

uint64_t FileManBufferBytes(const FileMan* m) {
  uint64_t bytes = 0;
  if (m->readAhead)
    for (const Slot& s : m->readAhead->slots) bytes += s.capacity + s.textCapacity;
  return bytes;
}

long ReadAheadRecordsAlive() { return g_recordsAlive; }

void StopReadAhead(FileMan* m) {
  ReadAhead* ra = m->readAhead;
  if (!ra || !ra->thread) return;
  InterlockedExchange(&ra->stop, 1);
  SetEvent(ra->requestEvent);
  const bool ended = WaitForSingleObject(ra->thread, KnobStopWaitMs(ra->knobs)) == WAIT_OBJECT_0;
  CloseHandle(ra->thread);
  ra->thread = nullptr;
  // No block is decoded any more: the helpers leave.
  CloseBoard(ra);
  if (!ended) {
    // It may still be in a read or a decode: it keeps the record, and frees it when it
    // ends; the file manager goes on with a record of its own.
    TW_INTERNAL_ERROR("The file reader's thread did not stop in time; its buffers are left to it.");
    FileManSettleLentBlocks(m);
    if (ra->codecLent) {
      // The decoder is the thread's: the file manager forgets its record.
      ra->codecLeft = 1;
      m->codec.record = nullptr;
      m->codec.recordKind = 0;
    }
    // It may still move the file's position, and the read has lost its decoder.
    m->rawEnded = m->readFailed = 1;
    m->lastError = ERROR_OPERATION_ABORTED;
    ReadAhead* fresh = NewRecord(m);
    m->readAhead = fresh;
    if (fresh) fresh->hookLeft = ra->hook != nullptr;
    ReleaseRecord(ra);
    if (!fresh) m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return;
  }
  // What was read ahead goes with the thread, and so does a block it had not finished.
  ReclaimCodec(m);
  ra->aheadSlot = ra->aheadNext = -1;
  ra->requestedSlot = -1;
  for (Slot& s : ra->slots)
    if (s.pending) {
      s.pending = 0;
      s.requested = s.decode = 0;
    }
}

int FileManSetPieceHook(FileMan* m, FileManPieceHook hook, void* context) {
  ReadAhead* ra = m->readAhead;
  if (!ra) return 1;
  FileManSettleReadAhead(m);
  if (hook) {
    ra->hookContext = context;
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&ra->hook), reinterpret_cast<void*>(hook));
    return 1;
  }
  InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&ra->hook), nullptr);
  // A helper still on a piece of a stopped read may be inside the old hook.
  int free = 1;
  if (ra->hookUsers) {
    InterlockedExchange(&ra->hookWaiting, 1);
    const DWORD limit = KnobStopWaitMs(ra->knobs), started = GetTickCount();
    while (ra->hookUsers) {
      const DWORD spent = GetTickCount() - started;
      if (spent >= limit || !ra->hookIdle || WaitForSingleObject(ra->hookIdle, limit - spent) != WAIT_OBJECT_0) break;
    }
    InterlockedExchange(&ra->hookWaiting, 0);
    free = ra->hookUsers == 0;
    if (!free) TW_INTERNAL_ERROR("A decoding thread did not leave the load's hook in time; its memory is left to it.");
  }
  if (free) ra->hookContext = nullptr;
  // The hook of a record left to a thread that did not stop: its context stays too.
  if (ra->hookLeft) free = 0;
  ra->hookLeft = 0;
  return free;
}

void FileManSettleReadAhead(FileMan* m) {
  ReadAhead* ra = m->readAhead;
  if (!ra) return;
  for (Slot& s : ra->slots) WaitForSlot(ra, &s);
  ReclaimCodec(m);
}

void FileManReclaimDecoder(FileMan* m) {
  if (m->readAhead && m->readAhead->codecLent) FileManSettleReadAhead(m);
}

int FileManRequestRead(FileMan* m, uint32_t bytes, HANDLE event) { return RequestBlock(m, bytes, event, 0, 2); }

int FileManRequestText(FileMan* m, uint32_t bytes, HANDLE event) {
  // The block the first read left held is decoded here first; then the thread decodes.
  int decode = !m->preConverted && m->codec.kind && m->heldCount == 0 && !m->keepDetecting && !m->flushed;
  return RequestBlock(m, bytes, event, decode, 1);
}

void FileManTakeReadAhead(FileMan* m, HANDLE event) {
  ReadAhead* ra = m->readAhead;
  Slot* s = &ra->slots[ra->aheadSlot];
  ra->requestedSlot = ra->aheadSlot;
  ra->aheadSlot = ra->aheadNext;
  ra->aheadNext = -1;
  ClearLeftSignal(ra, event);
  InterlockedExchangePointer(&s->completion, event);
  if (!s->pending) {
    // Done already: whichever of the two threads takes the event sets it.
    HANDLE done = InterlockedExchangePointer(&s->completion, nullptr);
    if (done) SetEvent(done);
  }
}

unsigned char* FileManReadRaw(FileMan* m, uint32_t bytes, uint32_t* count) {
  *count = 0;
  ReadAhead* ra = m->readAhead;
  if (!ra) {
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // A block read ahead holds the next bytes of the file.
  if (ra->requestedSlot < 0 && ra->aheadSlot >= 0) FileManTakeReadAhead(m, nullptr);
  LONG requested = ra->requestedSlot;
  int index = requested >= 0 ? (int)requested : FreeSlotIndex(ra);
  ra->requestedSlot = -1;
  ra->currentSlot = index;
  Slot* s = &ra->slots[index];
  if (ra->thread && s->requested) {
    // The caller waits for the completion event first; a caller that did not still
    // must not read the buffer while the thread fills it.
    WaitForSlot(ra, s);
    s->requested = 0;
    if (!s->pending) {
      if (s->failed) m->lastError = s->error;
      *count = s->bytesRead;
      return s->buffer;
    }
  }
  if (!EnsureSlotBuffer(s, bytes)) {
    s->failed = 1;
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return s->buffer;
  }
  if (m->handle == INVALID_HANDLE_VALUE) return s->buffer;
  ReadIntoSlot(m->handle, s, bytes, m->partEnd);
  if (s->failed) m->lastError = s->error;
  *count = s->bytesRead;
  return s->buffer;
}

int FileManTakeThreadText(FileMan* m, uint32_t blockSize, unsigned char** text) {
  ReadAhead* ra = m->readAhead;
  if (!ra) return -1;
  for (;;) {
    if (ra->requestedSlot < 0 && ra->aheadSlot >= 0) FileManTakeReadAhead(m, nullptr);
    LONG requested = ra->requestedSlot;
    if (m->preConverted || requested < 0 || !ra->slots[requested].requested || !ra->slots[requested].decode) return -1;
    // The thread decoded the block it read (FileManRequestText): nothing was held.
    Slot* s = &ra->slots[requested];
    uint32_t n = 0;
    FileManReadRaw(m, blockSize, &n);
    if (n == 0) {
      m->rawEnded = 1;
      if (s->failed) m->readFailed = 1;
      return 0;
    }
    m->totalRead += n;
    if (s->textLength > 0) {
      *text = s->text;
      m->textPieces = s->pieces;
      return s->textLength;
    }
    // Its text is empty (escape sequences only): the blocks read after it come next, and
    // with none the next one is read here.
  }
}

int FileManCurrentSlot(const FileMan* m) { return m->readAhead ? m->readAhead->currentSlot : 0; }

int FileManLastReadFailed(const FileMan* m) {
  return m->readAhead ? m->readAhead->slots[m->readAhead->currentSlot].failed : 1;
}

int FileManBlockAsked(const FileMan* m) { return m->readAhead && m->readAhead->requestedSlot >= 0; }

void FileManForgetRequest(FileMan* m) {
  if (m->readAhead) m->readAhead->requestedSlot = -1;
}
