#include "text/ParallelSave.h"
#include "files/EncodingConvert.h"
#include "files/EncodingKinds.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "platform/PipelineKnobs.h"
#include "text/TextStore.h"
#include <string.h>
#include <new>

namespace {

constexpr int PARALLEL_SLOTS = 4;
constexpr int PARALLEL_MAX_WORKERS = 3;

volatile LONG g_recordsAlive = 0;

}  // namespace

struct ParallelSave {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE changed;
  HANDLE file = nullptr;   // a duplicate of the writer's handle
  // The parameters of the save's conversion.
  UINT codePage = 0;
  int useEscapes = 0, strict = 0, kind = 0;
  void* owner = nullptr;
  char* slots[PARALLEL_SLOTS] = {};
  uint32_t slotBytes[PARALLEL_SLOTS] = {};
  uint32_t slotRows[PARALLEL_SLOTS] = {};   // the row each block begins in
  int handed = 0;       // blocks handed over (block k is in slot k % PARALLEL_SLOTS)
  int taken = 0;        // blocks a worker took
  int written = 0;      // blocks written (or given up)
  int stop = 0;         // no more blocks come
  int abandon = 0;      // the save ends: blocks are no longer written
  int failed = 0;       // a write came up short, or a block could not be encoded
  int noMemory = 0;     // a block could not be encoded: memory for its conversion ran out
  uint32_t firstLostRow = NO_ROW;   // of the first block in which a character had to be replaced
  int workers = 0;
  bool direct = false;  // the blocks are written as they are
  DWORD stopWait = 0;   // how long the end waits for the workers to leave
  volatile LONG started = 0;   // workers that took their work buffer
  volatile LONG holders = 1;   // the save and every worker running
  HANDLE threads[PARALLEL_MAX_WORKERS] = {};
  unsigned char* works[PARALLEL_MAX_WORKERS] = {};   // a worker's encoded block
};

namespace {

void FreeRecord(ParallelSave* e) {
  for (char*& slot : e->slots) slot = static_cast<char*>(TW_FREE(slot));
  for (unsigned char*& work : e->works) work = static_cast<unsigned char*>(TW_FREE(work));
  if (e->file) CloseHandle(e->file);
  delete e;
  InterlockedDecrement(&g_recordsAlive);
}

void LetGo(ParallelSave* e) {
  if (InterlockedDecrement(&e->holders) != 0) return;
  DeleteCriticalSection(&e->lock);
  FreeRecord(e);
}

// One block's bytes in work (direct: the slot itself); -1 when no conversion could be
// made. *lost: a character had to be replaced.
int EncodeBlock(ParallelSave* e, int slot, unsigned char* work, const unsigned char** out, int* lost) {
  *lost = 0;
  if (e->direct) {
    *out = reinterpret_cast<const unsigned char*>(e->slots[slot]);
    return (int)e->slotBytes[slot];
  }
  *out = work;
  // The conversion of the block: the parameters of the save's own, nothing held.
  CodecState st;
  CodecStateInit(&st, e->codePage, e->useEscapes, e->strict, e->owner);
  st.kind = e->kind;
  if (!CodecInitDecoder(&st, nullptr)) return -1;
  const unsigned char* bytes = nullptr;
  int n = CodecEncode(&st, reinterpret_cast<const unsigned char*>(e->slots[slot]), (int)e->slotBytes[slot], 0, lost,
                      work, 0, &bytes);
  if (n < 0) return -1;
  if (n > 0 && bytes != work) memmove(work, bytes, (size_t)n);
  int lostAtEnd = 0;
  n += CodecEndConvert(&st, 1, work + n, &lostAtEnd);
  *lost |= lostAtEnd;
  return n;
}

DWORD WINAPI Worker(void* context) {
  ParallelSave* e = static_cast<ParallelSave*>(context);
  unsigned char* work = e->works[InterlockedIncrement(&e->started) - 1];
  EnterCriticalSection(&e->lock);
  for (;;) {
    while (e->taken == e->handed && !e->stop) SleepConditionVariableCS(&e->changed, &e->lock, INFINITE);
    if (e->taken == e->handed || e->abandon) break;
    int k = e->taken++;
    int slot = k % PARALLEL_SLOTS;
    const uint32_t row = e->slotRows[slot];
    LeaveCriticalSection(&e->lock);
    int lost = 0;
    const unsigned char* out = nullptr;
    int n = EncodeBlock(e, slot, work, &out, &lost);
    EnterCriticalSection(&e->lock);
    while (e->written != k && !e->abandon) SleepConditionVariableCS(&e->changed, &e->lock, INFINITE);
    bool write = !e->abandon;
    LeaveCriticalSection(&e->lock);
    bool ok = n >= 0 && (!write || n == 0 || WriteFileTracked(e->file, out, (DWORD)n, __LINE__) == (DWORD)n);
    EnterCriticalSection(&e->lock);
    if (!ok) e->failed = 1;
    if (n < 0) e->noMemory = 1;
    // Blocks end in any order on the workers: the lowest row is the first loss.
    if (lost && row < e->firstLostRow) e->firstLostRow = row;
    ++e->written;
    WakeAllConditionVariable(&e->changed);
  }
  LeaveCriticalSection(&e->lock);
  LetGo(e);
  return 0;
}

int WorkerCount(const PipelineKnobs* knobs, bool direct) {
  const int32_t asked = knobs ? knobs->saveWorkers : 0;
  int count;
  if (asked < 0) return 0;
  if (asked > 0) {
    count = asked;
  } else {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    count = (int)info.dwNumberOfProcessors - 1;
  }
  if (count > PARALLEL_MAX_WORKERS) count = PARALLEL_MAX_WORKERS;
  if (direct && count > 1) count = 1;
  return count;
}

}  // namespace

bool ParallelSaveSuitsKind(int kind) { return kind == ENC_UTF8 || kind == ENC_UTF16LE || kind == ENC_UTF16BE; }

ParallelSave* ParallelSaveStart(FileMan* writer, bool direct, const PipelineKnobs* knobs) {
  const int count = WorkerCount(knobs, direct);
  if (count < 1) return nullptr;
  ParallelSave* e = new (std::nothrow) ParallelSave;
  if (!e) return nullptr;
  InterlockedIncrement(&g_recordsAlive);
  e->direct = direct;
  e->stopWait = KnobStopWaitMs(knobs);
  const CodecState& main = writer->codec;
  e->codePage = main.codePage;
  e->useEscapes = main.useEscapes;
  e->strict = main.strict;
  e->owner = main.owner;
  e->kind = main.kind;
  bool ready = DuplicateHandle(GetCurrentProcess(), writer->handle, GetCurrentProcess(), &e->file, 0, FALSE,
                               DUPLICATE_SAME_ACCESS) != 0;
  if (!ready) e->file = nullptr;
  for (char*& slot : e->slots)
    ready = ready && (slot = static_cast<char*>(TW_ALLOC(LMEM_FIXED, PARALLEL_BLOCK_BYTES))) != nullptr;
  const uint32_t workBytes = (uint32_t)CodecUnicodeWorkSize(PARALLEL_BLOCK_BYTES) + 64;   // and a conversion's end
  for (int i = 0; i < count && !direct; ++i)
    ready = ready && (e->works[i] = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, workBytes))) != nullptr;
  if (!ready) {
    FreeRecord(e);
    return nullptr;
  }
  InitializeCriticalSection(&e->lock);
  InitializeConditionVariable(&e->changed);
  for (int i = 0; i < count; ++i) {
    InterlockedIncrement(&e->holders);
    if ((e->threads[e->workers] = CreateThread(nullptr, 0, Worker, e, 0, nullptr)) != nullptr) ++e->workers;
    else InterlockedDecrement(&e->holders);
  }
  if (e->workers) return e;
  LetGo(e);
  return nullptr;
}

char* ParallelSaveFirstSlot(ParallelSave* e) { return e->slots[0]; }

char* ParallelSaveHand(ParallelSave* e, uint32_t n, uint32_t firstRow, int* failedWrite) {
  EnterCriticalSection(&e->lock);
  e->slotBytes[e->handed % PARALLEL_SLOTS] = n;
  e->slotRows[e->handed % PARALLEL_SLOTS] = firstRow;
  ++e->handed;
  WakeAllConditionVariable(&e->changed);
  while (e->handed - e->written >= PARALLEL_SLOTS) SleepConditionVariableCS(&e->changed, &e->lock, INFINITE);
  *failedWrite = e->failed;
  if (e->noMemory) NoteEncodeFailure(ERROR_NOT_ENOUGH_MEMORY, n, __LINE__);
  LeaveCriticalSection(&e->lock);
  return e->slots[e->handed % PARALLEL_SLOTS];
}

void ParallelSaveEnd(ParallelSave* e, bool abandoned, int* failedWrite, uint32_t* firstLostRow) {
  EnterCriticalSection(&e->lock);
  if (abandoned) e->abandon = 1;
  e->stop = 1;
  WakeAllConditionVariable(&e->changed);
  // The blocks handed over are written first: the file is whole when the save returns.
  while (!e->abandon && e->written != e->handed) SleepConditionVariableCS(&e->changed, &e->lock, INFINITE);
  LeaveCriticalSection(&e->lock);
  const DWORD ended = WaitForMultipleObjects((DWORD)e->workers, e->threads, TRUE, e->stopWait);
  for (int i = 0; i < e->workers; ++i) CloseHandle(e->threads[i]);
  EnterCriticalSection(&e->lock);
  *failedWrite = e->failed;
  *firstLostRow = e->firstLostRow;
  if (e->noMemory) NoteEncodeFailure(ERROR_NOT_ENOUGH_MEMORY, 0, __LINE__);
  LeaveCriticalSection(&e->lock);
  if (ended == WAIT_TIMEOUT) {
    *failedWrite = 1;
    TW_INTERNAL_ERROR("A worker of the save did not stop in time; its buffers are left to it.");
  }
  LetGo(e);
}

long ParallelSaveRecordsAlive() { return InterlockedCompareExchange(&g_recordsAlive, 0, 0); }
