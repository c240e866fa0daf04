#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include <stdio.h>
#include <string.h>

FileIoErrorRecord g_FileIoError;

void ClearFileIoError() { memset(&g_FileIoError, 0, sizeof g_FileIoError); }

// --- tracked wrappers ---------------------------------------------------------------

DWORD SeekFileTracked(HANDLE file, LONG distance, DWORD method, int line) {
  DWORD at = SetFilePointer(file, distance, nullptr, method);
  if (at == INVALID_SET_FILE_POINTER) {
    g_FileIoError.step = 1;
    g_FileIoError.seekError = GetLastError();
    g_FileIoError.seekLine = line;
  }
  return at;
}

int64_t SeekFile64Tracked(HANDLE file, int64_t distance, DWORD method, int line) {
  LARGE_INTEGER d, now;
  d.QuadPart = distance;
  if (!SetFilePointerEx(file, d, &now, method)) {
    g_FileIoError.step = 1;
    g_FileIoError.seekError = GetLastError();
    g_FileIoError.seekLine = line;
    return -1;
  }
  return now.QuadPart;
}

DWORD WriteFileTracked(HANDLE file, const void* data, DWORD bytes, int line) {
  DWORD done = 0;
  BOOL ok = WriteFile(file, data, bytes, &done, nullptr);
  if (!ok || done != bytes) {
    g_FileIoError.step = 2;
    g_FileIoError.writeError = ok ? ERROR_DISK_FULL : GetLastError();
    g_FileIoError.writeLine = line;
    g_FileIoError.writeRequested = bytes;
    g_FileIoError.writeDone = done;
    if (!ok) done = 0;
  }
  return done;
}

BOOL SetEndOfFileTracked(HANDLE file, int line) {
  if (SetEndOfFile(file)) return TRUE;
  g_FileIoError.step = 3;
  g_FileIoError.setEndError = GetLastError();
  g_FileIoError.setEndLine = line;
  return FALSE;
}

// --- small helpers -------------------------------------------------------------------

static char* CopyText(const char* text, uint32_t bytes) {
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes));
  if (copy && text) CopyTextBounded(copy, text, (int)bytes);
  return copy;
}

static int64_t CurrentPosition(HANDLE file) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return 0;
  return now.QuadPart;
}

static void FreeSlot(ReadAheadSlot* s) {
  TW_FREE(s->buffer);
  TW_FREE(s->text);
  memset(s, 0, sizeof *s);
}

// A smaller buffer is replaced by a zeroed one of exactly the size asked.
static int EnsureSlotBuffer(ReadAheadSlot* s, uint32_t bytes) {
  if (s->buffer && s->capacity >= bytes) return 1;
  TW_FREE(s->buffer);
  s->capacity = 0;
  s->buffer = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes ? bytes : 1));
  if (!s->buffer) return 0;
  s->capacity = bytes;
  return 1;
}

// Reads into the slot from the current position, cut at partEnd.
static void ReadIntoSlot(FileMan* m, ReadAheadSlot* s, uint32_t bytes) {
  s->bytesRead = 0;
  s->failed = 0;
  s->start = CurrentPosition(m->handle);
  uint32_t want = bytes;
  if (m->partEnd) {
    if (s->start >= m->partEnd) return;
    if ((int64_t)want > m->partEnd - s->start) want = (uint32_t)(m->partEnd - s->start);
  }
  DWORD got = 0;
  if (!ReadFile(m->handle, s->buffer, want, &got, nullptr)) {
    s->failed = 1;
    m->lastError = GetLastError();
    got = 0;
  }
  s->bytesRead = got;
}

// --- the read-ahead thread ---------------------------------------------------------------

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
// sleeping on the count of offers between blocks, until the file manager lets go of the
// board or no block came for a while, and the reader's thread asks again before it reads a
// block for any that left. The file manager and every helper hold the board; the last to
// let go frees it.
enum : LONG { PIECE_GONE, PIECE_FREE, PIECE_POOL, PIECE_DONE };

struct DecodeBoard {
  volatile LONG refs;
  volatile LONG helpers;     // helpers asked for that have not left
  volatile LONG offers;      // blocks offered so far
  volatile LONG closing;     // the file manager let go
  const CodecState* codec;
  FileManPieceHook hook;     // of the blocks on offer
  void* hookContext;
  volatile int64_t order[FILEMAN_SLOTS];   // of the block on offer in each slot: the oldest goes first
  struct Piece {
    volatile LONG state;     // set last when offered; PIECE_GONE until then
    void* fork;
    const unsigned char* bytes;
    int length;
    unsigned char* out;
    int written;
  } piece[FILEMAN_SLOTS][FILEMAN_DECODE_PIECES];
};

// A helper spins this long for the next offer before it sleeps, and leaves when none
// came for the second time.
constexpr int DECODE_HELPER_SPIN_US = 20;
constexpr DWORD DECODE_HELPER_IDLE_MS = 500;

static void ReleaseBoard(DecodeBoard* board) {
  if (InterlockedDecrement(&board->refs) == 0) TW_FREE(board);
}

// A helper decodes one piece on offer, of the oldest block that has one; false: none.
static bool HelpWithPiece(DecodeBoard* board) {
  int byAge[FILEMAN_SLOTS];
  for (int i = 0; i < FILEMAN_SLOTS; ++i) {
    int j = i;
    for (; j > 0 && board->order[byAge[j - 1]] > board->order[i]; --j) byAge[j] = byAge[j - 1];
    byAge[j] = i;
  }
  for (int slot : byAge)
    for (int k = FILEMAN_DECODE_PIECES - 1; k >= 1; --k) {
      DecodeBoard::Piece& p = board->piece[slot][k];
      if (p.state != PIECE_FREE || InterlockedCompareExchange(&p.state, PIECE_POOL, PIECE_FREE) != PIECE_FREE) continue;
      p.written = CodecDecodeFork(board->codec, p.fork, p.bytes, p.length, p.out);
      if (board->hook) board->hook(board->hookContext, slot, k, p.out, p.written);
      InterlockedExchange(&p.state, PIECE_DONE);
      return true;
    }
  return false;
}

static DWORD WINAPI DecodeHelper(void* parameter) {
  DecodeBoard* board = static_cast<DecodeBoard*>(parameter);
  LARGE_INTEGER frequency, since, now;
  QueryPerformanceFrequency(&frequency);
  for (;;) {
    LONG seen = board->offers;
    while (HelpWithPiece(board)) {}
    // The next block's pieces often come at once; the spin gives way to any other thread
    // that is ready to run.
    QueryPerformanceCounter(&since);
    for (int spins = 1; !board->closing && board->offers == seen; ++spins) {
      if (spins < 256) {
        YieldProcessor();
        continue;
      }
      SwitchToThread();
      QueryPerformanceCounter(&now);
      if ((now.QuadPart - since.QuadPart) * 1000000 > DECODE_HELPER_SPIN_US * frequency.QuadPart) break;
    }
    if (board->closing) break;
    if (board->offers != seen) continue;
    // Sleeps without a call into the system's server (the offer wakes it).
    if (!WaitOnAddress(&board->offers, &seen, sizeof seen, DECODE_HELPER_IDLE_MS) && board->offers == seen) break;
  }
  InterlockedDecrement(&board->helpers);
  ReleaseBoard(board);
  return 0;
}

// A block's pieces are on offer (or the board closes): the helpers that sleep wake.
static void AnnounceOffer(DecodeBoard* board) {
  InterlockedIncrement(&board->offers);
  WakeByAddressAll(const_cast<LONG*>(&board->offers));
}

// Pieces a block is decoded in: one for every second processor, at least two. The
// others are the window's thread's, the reader's and the load's page committers'; more
// helpers only take turns with them.
static int DecodePieceCount() {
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
static int DecodeHelperCount(const FileMan* m) {
  return (m->decodePieces > 0 && m->decodePieces <= FILEMAN_DECODE_PIECES ? m->decodePieces : DecodePieceCount()) - 1;
}

// Makes sure that count helpers are there or on their way.
static void AskHelpers(DecodeBoard* board, int count) {
  while (board->helpers < count) {
    InterlockedIncrement(&board->helpers);
    InterlockedIncrement(&board->refs);
    if (!QueueUserWorkItem(DecodeHelper, board, WT_EXECUTEDEFAULT)) {
      InterlockedDecrement(&board->helpers);
      ReleaseBoard(board);
      break;
    }
  }
}

static int SlotIndex(const FileMan* m, const ReadAheadSlot* s) { return (int)(s - m->slots); }

// Whether a block read before s is still being decoded.
static bool EarlierBlockDecoding(const FileMan* m, const ReadAheadSlot* s) {
  for (const ReadAheadSlot& other : m->slots)
    if (&other != s && other.pending && other.readDone && other.order < s->order) return true;
  return false;
}

// Cuts the block just read into pieces and offers those after the first to the helpers
// (see DecodeBoard); the block is decoded in one piece where the kind or the block allows
// no cut, or memory ran out.
static void OfferPieces(FileMan* m, ReadAheadSlot* s) {
  CodecState* st = &m->codec;
  const int n = (int)s->bytesRead;
  const int slot = SlotIndex(m, s);
  // The unit phase at the block's start follows from the blocks before, which may not be
  // decoded yet: a UTF-16 decoder holds the odd byte a block ends with, and nothing else.
  s->phase = EarlierBlockDecoding(m, s) ? m->nextPhase : CodecUnitPhase(st);
  m->nextPhase = (s->phase + n) & 1;
  s->joined = 0;
  s->textLength = 0;
  int starts[FILEMAN_DECODE_PIECES + 1] = {0};
  int pieces = 1;
  const int wanted = DecodeHelperCount(m) + 1;
  if (wanted >= 2) {
    const int first = CodecSplitPoint(st, s->buffer, n, 0, s->phase);
    if (first > 0) starts[pieces++] = first;
    for (int k = 1; first > 0 && k < wanted - 1; ++k) {
      int at = CodecSplitPoint(st, s->buffer, n, (int)((int64_t)n * k / (wanted - 1)), s->phase);
      if (at > starts[pieces - 1]) starts[pieces++] = at;
    }
  }
  DecodeBoard* board = m->decodeBoard;
  if (pieces > 1 && !board) {
    board = static_cast<DecodeBoard*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DecodeBoard)));
    if (board) {
      board->refs = 1;
      board->codec = st;
      m->decodeBoard = board;
    }
  }
  void* forks[FILEMAN_DECODE_PIECES] = {nullptr};
  if (!board) pieces = 1;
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
  board->hook = m->pieceHook;
  board->hookContext = m->pieceContext;
  board->order[slot] = s->order;
  for (int k = 1; k < pieces; ++k) {
    DecodeBoard::Piece& p = board->piece[slot][k];
    p.fork = forks[k];
    p.bytes = s->buffer + starts[k];
    p.length = starts[k + 1] - starts[k];
    p.out = s->text + (inPlace ? starts[k] : 4 * starts[k] + 16 * k);
    p.written = 0;
    InterlockedExchange(&p.state, PIECE_FREE);
  }
  AnnounceOffer(board);
  AskHelpers(board, pieces - 1);
}

// Takes back the pieces of a block that no one decodes yet, and waits for those a helper
// decodes (the thread is stopping).
static void RecallPieces(FileMan* m, ReadAheadSlot* s) {
  FileManTextPieces& made = s->pieces;
  const int from = s->joined > 1 ? s->joined : 1;
  for (int k = from; k < made.count; ++k) {
    DecodeBoard::Piece& p = m->decodeBoard->piece[SlotIndex(m, s)][k];
    if (InterlockedCompareExchange(&p.state, PIECE_GONE, PIECE_FREE) != PIECE_FREE) {
      while (p.state != PIECE_DONE) SwitchToThread();
      InterlockedExchange(&p.state, PIECE_GONE);
    }
    p.fork = TW_FREE(p.fork);
  }
}

// The oldest block that waits to be read (readDone 0) or to be decoded (readDone 1).
static ReadAheadSlot* OldestSlot(FileMan* m, int readDone) {
  ReadAheadSlot* s = nullptr;
  for (ReadAheadSlot& slot : m->slots)
    if (slot.pending && slot.readDone == readDone && (!s || slot.order < s->order)) s = &slot;
  return s;
}

static void CompleteSlot(ReadAheadSlot* s) {
  // The caller's event, once: a block read ahead may get it while it is read.
  InterlockedExchange(&s->pending, 0);
  HANDLE done = InterlockedExchangePointer(&s->completion, nullptr);
  if (done) SetEvent(done);
}

// Decodes on the oldest block being decoded, in order, with the file's decoder: its first
// piece, then each later one (decoding it where no helper took it, else moving the
// helper's text up to the text before it and joining its statistics). true when the
// block's text is whole; false when a block waits to be read and a helper is still on a
// piece (the block is taken up again where it was left).
static bool AdvanceSlot(FileMan* m, ReadAheadSlot* s) {
  CodecState* st = &m->codec;
  FileManTextPieces& made = s->pieces;
  const int slot = SlotIndex(m, s);
  if (s->joined == 0) {
    int length = CodecDecodeBlock(st, s->buffer, s->firstPieceEnd, s->text);
    if (m->pieceHook) m->pieceHook(m->pieceContext, slot, 0, s->text, length);
    made.start[0] = 0;
    s->textLength = length;
    s->joined = 1;
  }
  while (s->joined < made.count) {
    const int k = s->joined;
    DecodeBoard::Piece& p = m->decodeBoard->piece[slot][k];
    int length = s->textLength;
    made.start[k] = length;
    if (InterlockedCompareExchange(&p.state, PIECE_GONE, PIECE_FREE) == PIECE_FREE) {
      p.fork = TW_FREE(p.fork);
      int written = CodecDecodeBlock(st, p.bytes, p.length, s->text + length);
      if (m->pieceHook) m->pieceHook(m->pieceContext, slot, k, s->text + length, written);
      s->textLength = length + written;
      s->joined = k + 1;
      continue;
    }
    // A helper has it, and pieces are short: wait for it without sleeping, unless the
    // next block can be read meanwhile; after a short spin the wait gives way, in case
    // the helper lost its processor.
    for (int spins = 0; p.state != PIECE_DONE; ++spins) {
      if ((spins & 255) == 255 && OldestSlot(m, 0)) return false;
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

static DWORD WINAPI ReadAheadThread(void* parameter) {
  FileMan* m = static_cast<FileMan*>(parameter);
  for (;;) {
    if (m->stopThread) {
      // No helper may still write into a slot once the thread is gone.
      for (ReadAheadSlot& s : m->slots)
        if (s.pending && s.readDone && s.pieces.count > 1) RecallPieces(m, &s);
      // Whoever takes the handle closes it: this thread, or StopReadAhead after its wait.
      HANDLE self = InterlockedExchangePointer(const_cast<HANDLE*>(&m->thread), nullptr);
      if (self) CloseHandle(self);
      return 0;
    }
    // Blocks are read in the order they were asked for (the caller may already have moved
    // on to read one and cleared requestedSlot, so the slots' own flags tell), each as soon
    // as it is asked for, and decoded in the same order. Two requests may come with one
    // signal: the event is waited for only when nothing is left to do.
    if (ReadAheadSlot* s = OldestSlot(m, 0)) {
      // Helpers are asked now, to be awake once the block is read.
      if (s->decode && m->decodeBoard) AskHelpers(m->decodeBoard, DecodeHelperCount(m));
      ReadIntoSlot(m, s, s->requestedBytes);
      s->readDone = 1;
      if (s->decode && s->bytesRead) OfferPieces(m, s);
      else CompleteSlot(s);
      continue;
    }
    if (ReadAheadSlot* s = OldestSlot(m, 1)) {
      if (AdvanceSlot(m, s)) CompleteSlot(s);
      continue;
    }
    // A request signals the event only while the thread says it is idle; the slots are
    // looked at once more after saying so, so that none asked meanwhile is missed.
    InterlockedExchange(&m->readerIdle, 1);
    if (!OldestSlot(m, 0) && !OldestSlot(m, 1) && !m->stopThread) WaitForSingleObject(m->requestEvent, INFINITE);
    InterlockedExchange(&m->readerIdle, 0);
  }
}

void StopReadAhead(FileMan* m) {
  if (m->thread && m->requestEvent) {
    InterlockedExchange(&m->stopThread, 1);
    SetEvent(m->requestEvent);
    for (int i = 0; i < 1000 && m->thread; ++i) Sleep(1);
    InterlockedExchange(&m->stopThread, 0);
  }
  HANDLE left = InterlockedExchangePointer(const_cast<HANDLE*>(&m->thread), nullptr);
  if (left) {
    TerminateThread(left, 1);
    CloseHandle(left);
  }
  if (m->requestEvent) {
    CloseHandle(m->requestEvent);
    m->requestEvent = nullptr;
  }
  m->threadRunning = 0;
  m->aheadSlot = m->aheadNext = -1;   // what was read ahead goes with the thread
  // No block is decoded any more: the helpers leave.
  if (DecodeBoard* board = m->decodeBoard) {
    m->decodeBoard = nullptr;
    InterlockedExchange(&board->closing, 1);
    AnnounceOffer(board);
    ReleaseBoard(board);
  }
}

void FileManSetPieceHook(FileMan* m, FileManPieceHook hook, void* context) {
  if (m->thread) FileManSettleReadAhead(m);
  m->pieceHook = hook;
  m->pieceContext = context;
}

void FileManSettleReadAhead(FileMan* m) {
  for (ReadAheadSlot& s : m->slots)
    while (s.pending) Sleep(0);
}

// heldEnough: this many held blocks of a decided kind are decoded before anything new is read.
static int RequestBlock(FileMan* m, uint32_t bytes, HANDLE event, int decode, int heldEnough);

int FileManRequestRead(FileMan* m, uint32_t bytes, HANDLE event) { return RequestBlock(m, bytes, event, 0, 2); }

int FileManRequestText(FileMan* m, uint32_t bytes, HANDLE event) {
  // The block the first read left held is decoded here first; then the thread decodes.
  int decode = !m->preConverted && m->codec.kind && m->heldCount == 0 && !m->keepDetecting && !m->flushed;
  return RequestBlock(m, bytes, event, decode, 1);
}

// A slot neither the caller's, nor asked for, nor read ahead.
static int FreeSlotIndex(const FileMan* m) {
  for (int i = 0; i < FILEMAN_SLOTS; ++i)
    if (i != m->currentSlot && i != m->requestedSlot && i != m->aheadSlot && i != m->aheadNext) return i;
  return -1;
}

// A signal of the caller's event that an earlier request may have left unconsumed (one
// that needed no read) must not stand for this one.
static void ClearLeftSignal(FileMan* m, HANDLE event) {
  if (!event || !m->signalLeft) return;
  m->signalLeft = 0;
  ResetEvent(event);
}

// Gives the slot a block to read (and decode) on the thread; 0 when it cannot.
static int QueueSlot(FileMan* m, int slot, uint32_t bytes, HANDLE event, int decode) {
  ReadAheadSlot* s = &m->slots[slot];
  // 4 x the block + 16 bytes for each of the pieces a block may be decoded in.
  const uint32_t textBytes = 4 * bytes + 16 * FILEMAN_DECODE_PIECES;
  if (decode && s->textCapacity < textBytes) {
    TW_FREE(s->text);
    s->text = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, textBytes));
    s->textCapacity = s->text ? textBytes : 0;
    if (!s->text) decode = 0;
  }
  if (!m->threadRunning || !m->thread || !EnsureSlotBuffer(s, bytes)) return 0;
  s->decode = decode;
  s->textLength = 0;
  s->pieces.count = 0;
  s->requestedBytes = bytes;
  s->bytesRead = 0;
  s->failed = 0;
  s->completion = event;
  s->readDone = 0;
  s->requested = 1;
  s->order = m->nextOrder++;
  ClearLeftSignal(m, event);
  InterlockedExchange(&s->pending, 1);
  if (m->readerIdle) SetEvent(m->requestEvent);
  return 1;
}

// While the thread decodes, it reads the two blocks after the one asked for too, so that
// it need not wait for the caller to ask.
static void QueueAhead(FileMan* m, uint32_t bytes) {
  while (m->aheadNext < 0) {
    int slot = FreeSlotIndex(m);
    if (slot < 0 || !QueueSlot(m, slot, bytes, nullptr, 1)) return;
    (m->aheadSlot < 0 ? m->aheadSlot : m->aheadNext) = slot;
  }
}

// The block read ahead becomes the one asked for; its event is set once it is there.
void FileManTakeReadAhead(FileMan* m, HANDLE event) {
  ReadAheadSlot* s = &m->slots[m->aheadSlot];
  m->requestedSlot = m->aheadSlot;
  m->aheadSlot = m->aheadNext;
  m->aheadNext = -1;
  ClearLeftSignal(m, event);
  InterlockedExchangePointer(&s->completion, event);
  if (!s->pending) {
    // Done already: whichever of the two threads takes the event sets it.
    HANDLE done = InterlockedExchangePointer(&s->completion, nullptr);
    if (done) SetEvent(done);
  }
}

static int RequestBlock(FileMan* m, uint32_t bytes, HANDLE event, int decode, int heldEnough) {
  if (!m->preConverted) {
    if (m->aheadSlot >= 0) {
      // Its bytes are read already, and decoded: they come next whatever is asked.
      FileManTakeReadAhead(m, event);
      QueueAhead(m, bytes);
      return 1;
    }
    // Held blocks that can be decoded come first; nothing new needs reading for them.
    if (m->rawEnded || (m->heldCount >= heldEnough && m->codec.kind)) {
      m->requestedSlot = -1;
    } else {
      int slot = FreeSlotIndex(m);
      m->requestedSlot = slot;
      if (slot >= 0 && QueueSlot(m, slot, bytes, event, decode)) {
        if (decode) QueueAhead(m, bytes);
        return 1;
      }
    }
  }
  if (event) {
    SetEvent(event);
    m->signalLeft = 1;
  }
  return 0;
}

unsigned char* FileManReadRaw(FileMan* m, uint32_t bytes, uint32_t* count) {
  // A block read ahead holds the next bytes of the file.
  if (m->requestedSlot < 0 && m->aheadSlot >= 0) FileManTakeReadAhead(m, nullptr);
  LONG requested = m->requestedSlot;
  int index = requested >= 0 ? (int)requested : FreeSlotIndex(m);
  m->requestedSlot = -1;
  m->currentSlot = index;
  ReadAheadSlot* s = &m->slots[index];
  if (m->threadRunning && s->requested) {
    // The caller waits for the completion event first; a caller that did not still
    // must not read the buffer while the thread fills it.
    while (s->pending) Sleep(0);
    s->requested = 0;
    *count = s->bytesRead;
    return s->buffer;
  }
  *count = 0;
  if (!EnsureSlotBuffer(s, bytes)) {
    s->failed = 1;
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return s->buffer;
  }
  if (m->handle == INVALID_HANDLE_VALUE) return s->buffer;
  ReadIntoSlot(m, s, bytes);
  *count = s->bytesRead;
  return s->buffer;
}

// --- object ---------------------------------------------------------------------------------

void InitFileMan(FileMan* m, FileManOwner* owner) {
  memset(m, 0, sizeof *m);
  CodecStateInit(&m->codec, GetACP(), 0, 0, nullptr);
  m->handle = INVALID_HANDLE_VALUE;
  m->owner = owner;
  m->tempPath = m->tempPathBuffer;
  m->requestedSlot = -1;
  m->aheadSlot = m->aheadNext = -1;
}

void FileManSetTempPath(FileMan* m, char* buffer) { m->tempPath = buffer ? buffer : m->tempPathBuffer; }

int FileManIsDeviceName(const char* path) {
  if (!path) return 0;
  // The last element: after the last separator (a trail byte 0x5C is no backslash).
  const char* last = path;
  const char* end = path + strlen(path);
  for (const char* p = path; p < end;) {
    int n = InternalCharBytes(p, end);
    if (n == 1 && (*p == '\\' || *p == '/' || *p == ':')) last = p + 1;
    p += n;
  }
  // The system drops trailing dots and blanks from a name, so "CON." is the device too.
  size_t n = (size_t)(end - last);
  while (n > 0 && (last[n - 1] == '.' || last[n - 1] == ' ')) --n;
  if (n != 3 && n != 4) return 0;
  char name[5] = {0};
  for (size_t i = 0; i < n; ++i) {
    char c = last[i];
    name[i] = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
  }
  if (n == 3) return !strcmp(name, "AUX") || !strcmp(name, "CON") || !strcmp(name, "NUL") || !strcmp(name, "PRN");
  if (!strncmp(name, "COM", 3)) return name[3] >= '0' && name[3] <= '9';
  return !strcmp(name, "LPT1") || !strcmp(name, "LPT2");
}

static void OwnerShellOpen(FileMan* m, const char* url) {
  FileManOwner* o = m->owner;
  if (o && o->shellOpen) o->shellOpen(o->context, url);
  else ShellExecuteText(m->ownerWindow, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

// 0 no content type, 1 handed to another program, 2 web page, 3 text or ftp file,
// 4 fetch failed; -1 the add-in could not be made.
static int FetchNetworkSource(FileMan* m, HWND window, const char* source, const char* tempPath, char* finalUrl) {
  FileManOwner* o = m->owner;
  const FileManNetEx* net = o ? o->netEx : nullptr;
  finalUrl[0] = 0;
  if (!net || !net->create || !net->create(net->context)) return 4;
  char plain[FILEMAN_FINAL_URL_BYTES];
  CopyTextBounded(plain, source, sizeof plain);
  if (char* hash = strchr(plain, '#')) *hash = 0;
  if (o->referer && net->setReferer) net->setReferer(net->context, o->referer);
  if (m->openFlags & FILEMAN_FETCH_ALWAYS) {
    int form = 0;
    if (!strncmp(plain, "<form", 5)) form = atoi(plain + 5);
    int mode = m->codec.kind == ENC_UTF8 ? 3 : m->codec.kind == ENC_EUCJP ? 2 : 1;
    if (net->showForm) net->showForm(net->context, window, tempPath, mode, form + 1, finalUrl, FILEMAN_FINAL_URL_BYTES);
  } else {
    if (o->setCloseEnabled) o->setCloseEnabled(o->context, 0);
    o->fetchBusy = 1;
    if (net->loadFile) net->loadFile(net->context, window, plain, tempPath, finalUrl, FILEMAN_FINAL_URL_BYTES);
    o->fetchBusy = 0;
    if (o->setCloseEnabled) o->setCloseEnabled(o->context, 1);
    if (window) InvalidateRect(window, nullptr, TRUE);
  }
  finalUrl[FILEMAN_FINAL_URL_BYTES - 1] = 0;
  if (!finalUrl[0]) {
    if (net->release) net->release(net->context);
    return 4;
  }
  int32_t openType = 0, capability = 0, analysis = 0;
  char contentType[101] = "";
  bool ftp = IsFtpUrl(source) != 0;
  if (net->getProperty) {
    if (ftp) {
      if (net->getProperty(net->context, "Capability", &capability, nullptr, 0) && (capability & 4))
        net->getProperty(net->context, "OpenType", &openType, nullptr, 0);
    } else {
      net->getProperty(net->context, "ContentType", nullptr, contentType, sizeof contentType);
      contentType[sizeof contentType - 1] = 0;
    }
    if (net->getProperty(net->context, "IsAnalysis", &analysis, nullptr, 0) && analysis) m->addinAnalysis = 1;
  }
  if (net->release) net->release(net->context);
  int cls;
  if (ftp) {
    if (openType & 2) m->addinBinary = 1;
    if (openType & 4) m->sniffedKind = ENC_BINARY;
    cls = 3;
  } else {
    const char* cs = strstr(contentType, "charset=");
    m->sniffedKind = cs ? (uint8_t)LookupCharsetName(nullptr, cs + 8) : 0;
    if (!contentType[0]) cls = 0;
    else if (!_strnicmp(contentType, "text/html", 9)) cls = 2;
    else if (!_strnicmp(contentType, "text/plain", 10)) cls = 3;
    else {
      if (IsUrl(finalUrl)) OwnerShellOpen(m, finalUrl);
      cls = 1;
    }
  }
  if (!strcmp(finalUrl, plain)) CopyTextBounded(finalUrl, source, FILEMAN_FINAL_URL_BYTES);
  return cls;
}

static bool MakeTempName(char* out, const char* prefix) {
  char folder[MAX_PATH];
  if (!GetTempPathText(MAX_PATH, folder)) return false;
  return GetTempFileNameText(folder, prefix, 0, out) != 0;
}

static void FreeConversion(FileMan* m) {
  m->sourcePath = static_cast<char*>(TW_FREE(m->sourcePath));
  m->convBuffer = static_cast<unsigned char*>(TW_FREE(m->convBuffer));
  m->convBuffer2 = static_cast<unsigned char*>(TW_FREE(m->convBuffer2));
}

int OpenFileMan(FileMan* m, const char* path, uint32_t access, int startThread, uint32_t openFlags,
                const char* localCopy) {
  if (FileManIsDeviceName(path)) {
    m->handle = INVALID_HANDLE_VALUE;
    m->lastError = ERROR_ACCESS_DENIED;
    return 0;
  }
  FreeConversion(m);
  FileManOwner* o = m->owner;
  m->ownerWindow = o ? o->window : nullptr;
  m->openFlags = openFlags;
  m->tempPathBuffer[0] = 0;
  m->preConverted = 0;
  m->addinAnalysis = 0;
  ClearFileIoError();
  const char* openPath = path;

  bool mdoc = o && o->mdocMode;
  if (o && o->useNetEx && o->netEx && !mdoc && (IsUrl(path) || (openFlags & (FILEMAN_CONVERT_PAGE | FILEMAN_FETCH_ALWAYS)))) {
    if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
    if (openFlags & FILEMAN_WRITE_BACK) {
      if (IsFtpUrl(path)) {
        m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
        openPath = m->tempPath;
      }
    } else {
      if (!(openFlags & FILEMAN_FETCH_ALWAYS) && !IsUrl(path) && (openFlags & FILEMAN_CONVERT_PAGE)) {
        if (!FileExists(path)) {
          MessageBoxText(m->ownerWindow, "File not found.", nullptr, MB_ICONERROR);
          m->lastError = ERROR_FILE_NOT_FOUND;
          return 2;
        }
        localCopy = path;
      }
      m->sourcePath = CopyText(nullptr, FILEMAN_SOURCE_BYTES);
      if (!m->sourcePath) {
        m->lastError = ERROR_NOT_ENOUGH_MEMORY;
        return 2;
      }
      if (localCopy) {
        CopyTextBounded(m->sourcePath, path, FILEMAN_SOURCE_BYTES);
        m->preConverted = (openFlags & FILEMAN_CONVERT_PAGE) ? 1 : 0;
        openPath = localCopy;
      } else {
        int cls = FetchNetworkSource(m, m->ownerWindow, path, m->tempPath, m->sourcePath);
        if (cls == 2) {
          m->preConverted = (openFlags & FILEMAN_CONVERT_PAGE) ? 1 : 0;
          openPath = m->tempPath;
        } else if (cls == 3) {
          openPath = m->tempPath;
        } else if (cls == 0 || cls == 1 || cls == 4) {
          if (cls == 4 && o->webBrowse) o->fetchFailed = 1;
          FreeConversion(m);
          if (m->tempPathBuffer[0]) {
            DeleteFileText(m->tempPathBuffer);
            m->tempPathBuffer[0] = 0;
          }
          return 2;
        } else {
          openPath = m->tempPath;
        }
      }
    }
  }

  if (mdoc && o->mdoc) {
    if (openFlags & FILEMAN_WRITE_BACK) {
      if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
      m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
      openPath = m->tempPath;
    } else if (o->mdoc->loadDocument) {
      SIZE_T size = 0;
      HGLOBAL block = o->mdoc->loadDocument(o->mdoc->context, path, &size);
      if (block) {
        if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
        HANDLE temp = CreateFileText(m->tempPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temp != INVALID_HANDLE_VALUE) {
          void* bytes = GlobalLock(block);
          SIZE_T left = bytes ? size : 0;
          const char* at = static_cast<const char*>(bytes);
          while (left > 0) {
            DWORD piece = left > 0x40000000 ? 0x40000000 : (DWORD)left;
            if (WriteFileTracked(temp, at, piece, __LINE__) != piece) break;
            at += piece;
            left -= piece;
          }
          CloseHandle(temp);
          if (bytes) GlobalUnlock(block);
        }
        GlobalFree(block);
        m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
        openPath = m->tempPath;
      }
    }
  }

  m->sniffHtml = o ? o->senseHtmlLoad : 0;
  if (m->sniffHtml && !IsHttpUrl(path)) {
    char copy[MAX_PATH * 2];
    CopyTextBounded(copy, path, sizeof copy);
    char ext[80];
    GetFileExtension(copy, ext, 64 + 16);
    if (!IsWebPageExtension(ext)) m->sniffHtml = 0;
  }

  DWORD desired = (access & 3) == FILEMAN_WRITE ? GENERIC_WRITE
                : (access & 3) == FILEMAN_READWRITE ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD share;
  switch (access & 0x70) {
    case FILEMAN_SHARE_EXCLUSIVE: share = 0; break;
    case FILEMAN_SHARE_DENY_WRITE: share = FILE_SHARE_READ; break;
    case FILEMAN_SHARE_DENY_READ: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }

  m->threadRunning = 0;
  m->thread = nullptr;
  m->requestEvent = nullptr;
  if (startThread) {
    m->requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = m->requestEvent ? CreateThread(nullptr, 8192, ReadAheadThread, m, CREATE_SUSPENDED, nullptr) : nullptr;
    if (!thread) {
      m->lastError = GetLastError();
      if (m->requestEvent) CloseHandle(m->requestEvent);
      m->requestEvent = nullptr;
      m->handle = INVALID_HANDLE_VALUE;
      return 0;
    }
    m->thread = thread;
    m->threadRunning = 1;
    ResumeThread(thread);
  }
  m->requestedSlot = -1;
  m->aheadSlot = m->aheadNext = -1;
  m->currentSlot = 0;
  for (ReadAheadSlot& s : m->slots) FreeSlot(&s);

  m->handle = CreateFileText(openPath, desired, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  m->lastError = GetLastError();
  m->openedByWindow = 0;
  m->totalRead = 0;
  if (m->handle == INVALID_HANDLE_VALUE) {
    FreeConversion(m);
    StopReadAhead(m);
  }
  m->partEnd = 0;
  return 1;
}

DWORD OpenFileManForWrite(FileMan* m, const char* path) {
  m->handle = CreateFileText(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  m->lastError = GetLastError();
  m->threadRunning = 0;
  m->openedByWindow = 0;
  for (ReadAheadSlot& s : m->slots) s.buffer = nullptr;
  m->aheadSlot = m->aheadNext = -1;
  m->thread = nullptr;
  m->requestEvent = nullptr;
  m->partEnd = 0;
  return m->lastError;
}

static void FreeHeldBlocks(FileMan* m) {
  for (int i = 0; i < m->heldCount; ++i) {
    if (m->held[i].lentSlot < 0) TW_FREE(m->held[i].bytes);
    TW_FREE(m->held[i].snapshot);
  }
  m->held = static_cast<FileManHeldBlock*>(TW_FREE(m->held));
  m->heldCount = m->heldCapacity = 0;
}

// The temporary copy goes back to the edit-mode add-in.
static void WriteBackToMdoc(FileMan* m) {
  FileManOwner* o = m->owner;
  HANDLE temp = CreateFileText(m->tempPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (temp == INVALID_HANDLE_VALUE) return;
  int64_t size = GetFileSize64(temp);
  if (size >= 0 && size < 0x7FFFFFFF) {
    void* bytes = TW_ALLOC(LMEM_FIXED, (uint32_t)size + 1);
    DWORD got = 0;
    if (bytes && ReadFile(temp, bytes, (DWORD)size, &got, nullptr) && got == (DWORD)size)
      o->mdoc->saveDocument(o->mdoc->context, m->sourcePath, bytes, (SIZE_T)size);
    TW_FREE(bytes);
  }
  CloseHandle(temp);
}

int CloseFileMan(FileMan* m) {
  int result = 1;
  if (m->handle != INVALID_HANDLE_VALUE) CloseHandle(m->handle);
  m->handle = INVALID_HANDLE_VALUE;
  m->openedByWindow = 0;
  FileManOwner* o = m->owner;
  if ((m->openFlags & FILEMAN_WRITE_BACK) && m->sourcePath) {
    if (IsUrl(m->sourcePath) && (m->sourcePath[0] | 0x20) == 'f') {
      const FileManNetEx* net = o ? o->netEx : nullptr;
      result = 0;
      if (net && net->create && net->create(net->context)) {
        if (net->saveFile) result = net->saveFile(net->context, m->ownerWindow, m->sourcePath, m->tempPath) ? 1 : 0;
        if (net->release) net->release(net->context);
      }
    }
    if (o && o->mdocMode && o->mdoc && o->mdoc->saveDocument) WriteBackToMdoc(m);
  }
  FreeConversion(m);
  if (m->tempPathBuffer[0]) {
    DeleteFileText(m->tempPathBuffer);
    m->tempPathBuffer[0] = 0;
  }
  StopReadAhead(m);
  for (ReadAheadSlot& s : m->slots) FreeSlot(&s);
  FreeHeldBlocks(m);
  m->partEnd = 0;
  return result;
}

int64_t FileManSeek(FileMan* m, int64_t position, DWORD method, int line) {
  return SeekFile64Tracked(m->handle, position, method, line);
}

DWORD FileManWrite(FileMan* m, const void* data, DWORD bytes, int line) {
  if (bytes == 0) return 0;
  return WriteFileTracked(m->handle, data, bytes, line);
}

int FileManSetEndOfFile(FileMan* m, int line) {
  if (SetEndOfFileTracked(m->handle, line)) return 1;
  m->lastError = g_FileIoError.setEndError;
  return 0;
}

int64_t GetFileSize64(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return 0;
  return size.QuadPart;
}

int64_t FileManGetSize(FileMan* m) { return GetFileSize64(m->handle); }

int64_t GetFileSizeByName(const char* path) {
  FINDDATATEXT found;
  HANDLE h = FindFirstFileText(path, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return ((int64_t)found.nFileSizeHigh << 32) | found.nFileSizeLow;
}

BOOL FileManGetInfo(FileMan* m, BY_HANDLE_FILE_INFORMATION* info) { return GetFileInformationByHandle(m->handle, info); }

// --- copying ranges ----------------------------------------------------------------------

int CopyFileRangeForward(HANDLE toFile, int64_t to, HANDLE fromFile, int64_t from, int64_t length, void* buffer,
                         DWORD bufferSize) {
  while (length > 0) {
    DWORD piece = length > bufferSize ? bufferSize : (DWORD)length;
    DWORD got = 0;
    if (SeekFile64Tracked(fromFile, from, FILE_BEGIN, __LINE__) < 0) return 0;
    if (!ReadFile(fromFile, buffer, piece, &got, nullptr) || got != piece) return 0;
    if (SeekFile64Tracked(toFile, to, FILE_BEGIN, __LINE__) < 0) return 0;
    if (WriteFileTracked(toFile, buffer, piece, __LINE__) != piece) return 0;
    from += piece;
    to += piece;
    length -= piece;
  }
  return 1;
}

// --- error texts --------------------------------------------------------------------------

void FormatFileErrorText(char* out, int size, const char* path, DWORD error, const char* firstLine, int isFolder) {
  if (size <= 0) return;
  const char* known = nullptr;
  switch (error) {
    case 2: known = "File not found."; break;
    case 3: known = "File path not found."; break;
    case 5: known = isFolder ? "Folder access." : "Access denied."; break;
    case 15: known = "Invalid drive."; break;
    case 19: known = "Write protect."; break;
    case 21: known = "Not ready."; break;
    case 23: known = "CRC Error."; break;
    case 32: known = "Sharing vioration error."; break;
    case 112: known = "Disk full error."; break;
    case 0: known = "File access error."; break;
  }
  char code[48] = "";
  if (!known) snprintf(code, sizeof code, "File access error. \ncode = %lu", (unsigned long)error);
  int n = snprintf(out, (size_t)size, "%s%s%s", firstLine && *firstLine ? firstLine : "",
                   firstLine && *firstLine ? "\n" : "", known ? known : code);
  if (path && n >= 0 && n < size) n += snprintf(out + n, (size_t)(size - n), "\nFile name = %s", path);
  if (!known && error && n >= 0 && n < size) {
    char system[512] = "";
    if (FormatMessageText(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, system,
                          sizeof system, nullptr))
      snprintf(out + n, (size_t)(size - n), "\nCode %lu : %s", (unsigned long)error, system);
  }
}

void FormatFileWriteErrorText(char* out, int size, int line, int wasModified) {
  const FileIoErrorRecord& r = g_FileIoError;
  DWORD error = r.step == 1 ? r.seekError : r.step == 3 ? r.setEndError : r.writeError;
  int stepLine = r.step == 1 ? r.seekLine : r.step == 3 ? r.setEndLine : r.writeLine;
  snprintf(out, (size_t)size,
           "Error at file write.\n%s\nLine:%d\nFunction:%d\nError:%lu\nDetail:%d,%lu,%lu,%lu,%lu,%lu,%lu",
           wasModified ? "" : "\n[Updated] flag has been set.\n", line, r.step, (unsigned long)error, stepLine,
           (unsigned long)error, (unsigned long)r.seekError, (unsigned long)r.writeError, (unsigned long)r.setEndError,
           (unsigned long)r.writeRequested, (unsigned long)r.writeDone);
}
