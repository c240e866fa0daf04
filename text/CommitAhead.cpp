#include "text/CommitAhead.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "platform/PipelineKnobs.h"

// --- touching committed memory in parallel -------------------------------------------------
// Faults cost the system a few microseconds a page (ten on some virtual machines), which
// for a large load is as much as the rest of its work: the commit-ahead thread commits a
// part for itself and one for each thread of its crew at once, shares the run out, and
// publishes it once every part is touched. A crew thread sleeps on the claim word between
// runs (no call into the system's server).
namespace {

constexpr int TOUCH_CREW = 2;

struct TouchCrew {
  // The run's number, its count of parts and the next part to claim, in one word that
  // changes as a whole: no thread can claim a part of one run by the count of another.
  volatile LONG64 claim;
  volatile LONG stop;
  char* volatile base;             // of the run; set before its parts can be claimed
  volatile LONG bytes;
  volatile LONG done;              // parts of the run touched
  HANDLE threads[TOUCH_CREW];
  int count;
};

// Parts a run of the commit-ahead thread has: one for it and one for each crew thread.
int RunParts(const TouchCrew* c) { return c ? c->count + 1 : 1; }

inline LONG64 ClaimWord(LONG64 run, LONG64 parts, LONG64 next) { return run << 40 | parts << 20 | next; }
inline LONG64 ClaimRun(LONG64 word) { return word >> 40; }

// Touches parts of the run while there are any left to claim.
void TouchParts(TouchCrew* c, LONG64 run) {
  for (;;) {
    const LONG64 word = c->claim;
    const LONG64 parts = word >> 20 & 0xFFFFF, k = word & 0xFFFFF;
    if (ClaimRun(word) != run || k >= parts) return;
    if (InterlockedCompareExchange64(&c->claim, word + 1, word) != word) continue;
    // The run stays until every claimed part is done: base and bytes are its own.
    char* at = c->base + (size_t)k * TOUCH_PART_BYTES;
    const uint32_t left = (uint32_t)c->bytes - (uint32_t)k * TOUCH_PART_BYTES;
    TouchCommittedPages(at, left < TOUCH_PART_BYTES ? left : TOUCH_PART_BYTES);
    InterlockedIncrement(&c->done);
  }
}

DWORD WINAPI TouchCrewThread(void* parameter) {
  TouchCrew* c = static_cast<TouchCrew*>(parameter);
  LONG64 last = 0;
  for (;;) {
    LONG64 word = c->claim;
    if (c->stop) return 0;
    if (ClaimRun(word) == last) {
      WaitOnAddress(&c->claim, &word, sizeof word, INFINITE);
      continue;
    }
    last = ClaimRun(word);
    TouchParts(c, last);
  }
}

// Touches committed memory (bytes a multiple of 4096), with the crew when there is one.
void TouchRun(TouchCrew* c, char* at, uint32_t bytes) {
  if (!c || bytes <= TOUCH_PART_BYTES) {
    TouchCommittedPages(at, bytes);
    return;
  }
  const LONG parts = (LONG)((bytes + TOUCH_PART_BYTES - 1) / TOUCH_PART_BYTES);
  c->base = at;
  c->bytes = (LONG)bytes;
  InterlockedExchange(&c->done, 0);
  const LONG64 run = ClaimRun(c->claim) + 1;   // this thread alone starts runs
  InterlockedExchange64(&c->claim, ClaimWord(run, parts, 0));
  WakeByAddressAll(const_cast<LONG64*>(&c->claim));
  TouchParts(c, run);
  // A crew thread may lose its processor in the middle of a part.
  for (int spins = 0; c->done < parts; ++spins) {
    if (spins < 256) YieldProcessor();
    else SwitchToThread();
  }
}

TouchCrew* StartTouchCrew() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  if (info.dwNumberOfProcessors < 4) return nullptr;
  TouchCrew* c = static_cast<TouchCrew*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TouchCrew)));
  if (!c) return nullptr;
  for (int i = 0; i < TOUCH_CREW; ++i) {
    c->threads[c->count] = CreateThread(nullptr, 16384, TouchCrewThread, c, 0, nullptr);
    if (c->threads[c->count]) c->count++;
  }
  if (c->count) return c;
  TW_FREE(c);
  return nullptr;
}

// true when the crew ended within the wait (its record is freed), false when it is left.
bool StopTouchCrew(TouchCrew* c, DWORD wait) {
  if (!c) return true;
  InterlockedExchange(&c->stop, 1);
  InterlockedExchange64(&c->claim, ClaimWord(ClaimRun(c->claim) + 1, 0, 0));
  WakeByAddressAll(const_cast<LONG64*>(&c->claim));
  const bool ended = WaitForMultipleObjects((DWORD)c->count, c->threads, TRUE, wait) == WAIT_OBJECT_0;
  for (int i = 0; i < c->count; ++i) CloseHandle(c->threads[i]);
  if (ended) TW_FREE(c);
  return ended;
}

}  // namespace

void TouchCommittedPages(char* at, uint32_t bytes) {
  if (VirtualLock(at, bytes)) VirtualUnlock(at, bytes);
  for (uint32_t i = 0; i < bytes; i += 4096) InterlockedAdd(reinterpret_cast<volatile LONG*>(at + i), 0);
}

// --- the thread ---------------------------------------------------------------------------

struct CommitAhead {
  CommitAheadPlan plan;
  HANDLE thread;
  HANDLE askEvent;                 // auto-reset: the window's thread wants more
  HANDLE readyEvent;               // auto-reset: the thread published more (or failed)
  volatile LONG stop;
  volatile LONG asked;             // asked and not yet done
  volatile LONG failed;            // a commit failed: the window's thread commits from here on
  // published by the window's thread
  volatile LONG pagesUsed;
  volatile LONG rowBytes;          // bytes of row entries in use
  volatile LONG tableWanted;       // bytes of the table the window's thread waits for
  // published by the thread
  volatile LONG pages;             // committed from firstPage on
  volatile LONG tableBytes;        // of the row table committed
  TouchCrew* crew;                 // the thread's (null: none)
};

namespace {

// Asks the thread for more, once until it has done what it was asked.
void Ask(CommitAhead* c) {
  if (c->asked) return;
  InterlockedExchange(&c->asked, 1);
  SetEvent(c->askEvent);
}

// Waits until the thread published something (or ended).
void WaitReady(CommitAhead* c) {
  HANDLE objects[2] = {c->readyEvent, c->thread};
  WaitForMultipleObjects(2, objects, FALSE, INFINITE);
}

// Commits and touches a run for the rows; false when the commit failed.
bool CommitAndTouch(CommitAhead* c, char* at, uint32_t bytes) {
  if (!TW_COMMIT(at, bytes)) {
    InterlockedExchange(&c->failed, 1);
    return false;
  }
  TouchRun(c->crew, at, bytes);
  return true;
}

DWORD WINAPI CommitAheadThread(void* parameter) {
  CommitAhead* c = static_cast<CommitAhead*>(parameter);
  const CommitAheadPlan& p = c->plan;
  while (!c->stop) {
    WaitForSingleObject(c->askEvent, INFINITE);
    // Pages and the row table by turns, so that neither waits for the other's lead; a
    // table the window's thread waits for comes first.
    for (bool more = true; more && !c->failed && !c->stop;) {
      more = false;
      uint32_t table = (uint32_t)c->tableBytes;
      if (table < p.tableReserved &&
          (table - (uint32_t)c->rowBytes < p.tableAhead || table < (uint32_t)c->tableWanted)) {
        // Without a crew, a run of the table is smaller than a part: the window's thread
        // waits for its first rows.
        const uint32_t run = c->crew ? RunParts(c->crew) * TOUCH_PART_BYTES : 65536;
        uint32_t piece = p.tableReserved - table < run ? p.tableReserved - table : run;
        if (!CommitAndTouch(c, p.table + table, piece)) break;
        InterlockedExchange(&c->tableBytes, (LONG)(table + piece));
        SetEvent(c->readyEvent);
        more = true;
        if (table + piece < (uint32_t)c->tableWanted) continue;
      }
      LONG ahead = c->pages;
      if (ahead < p.pagesEnd && ahead - c->pagesUsed < p.pagesAhead) {
        const int32_t run = RunParts(c->crew) * PAGE_COMMIT_BATCH;
        int32_t batch = p.pagesEnd - ahead < run ? p.pagesEnd - ahead : run;
        char* at = p.firstPage + (size_t)ahead * TEXT_PAGE_BYTES;
        if (!CommitAndTouch(c, at, (uint32_t)batch * TEXT_PAGE_BYTES)) break;
        InterlockedExchange(&c->pages, ahead + batch);
        SetEvent(c->readyEvent);
        more = true;
      }
    }
    InterlockedExchange(&c->asked, 0);
    if (c->failed) SetEvent(c->readyEvent);
    // The crew starts here once the first pages are there, rather than on the window's
    // thread, which has the first screen to show meanwhile.
    if (p.crew && !c->crew && !c->stop) c->crew = StartTouchCrew();
  }
  return 0;
}

}  // namespace

CommitAhead* CommitAheadStart(const CommitAheadPlan* plan) {
  CommitAhead* c = static_cast<CommitAhead*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(CommitAhead)));
  if (!c) return nullptr;
  c->plan = *plan;
  c->pages = c->pagesUsed = plan->pagesFrom;
  c->tableBytes = c->tableWanted = (LONG)plan->tableFrom;
  c->asked = 1;
  c->askEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);   // set: the first batch at once
  c->readyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (c->askEvent && c->readyEvent) c->thread = CreateThread(nullptr, 16384, CommitAheadThread, c, 0, nullptr);
  if (c->thread) return c;
  if (c->askEvent) CloseHandle(c->askEvent);
  if (c->readyEvent) CloseHandle(c->readyEvent);
  TW_FREE(c);
  return nullptr;
}

int32_t CommitAheadPages(CommitAhead* c, int32_t used) {
  const CommitAheadPlan& p = c->plan;
  InterlockedExchange(&c->pagesUsed, used);
  if (used >= p.pagesEnd || c->failed) return c->pages;
  // Asked for more halfway through what it has done.
  if (c->pages - used <= p.pagesAhead / 2 && c->pages < p.pagesEnd) Ask(c);
  while (c->pages <= used && !c->failed) {
    Ask(c);
    WaitReady(c);
  }
  return c->pages;
}

uint32_t CommitAheadTable(CommitAhead* c, uint32_t rowBytes, uint32_t wanted) {
  InterlockedExchange(&c->rowBytes, (LONG)rowBytes);
  if (c->failed) return (uint32_t)c->tableBytes;
  // Asked for more halfway through, and for as much as is wanted at once.
  InterlockedExchange(&c->tableWanted, (LONG)wanted);
  if ((uint32_t)c->tableBytes - rowBytes <= c->plan.tableAhead / 2) Ask(c);
  while ((uint32_t)c->tableBytes < wanted && !c->failed) {
    Ask(c);
    WaitReady(c);
  }
  return (uint32_t)c->tableBytes;
}

void CommitAheadCommitted(const CommitAhead* c, int32_t* pages, uint32_t* tableBytes) {
  *pages = c->pages;
  *tableBytes = (uint32_t)c->tableBytes;
}

int CommitAheadStop(CommitAhead* c, int32_t* pages, uint32_t* tableBytes) {
  const DWORD wait = KnobStopWaitMs(c->plan.knobs);
  InterlockedExchange(&c->stop, 1);
  SetEvent(c->askEvent);
  const bool ended = WaitForSingleObject(c->thread, wait) == WAIT_OBJECT_0;
  CloseHandle(c->thread);
  *pages = c->pages;
  *tableBytes = (uint32_t)c->tableBytes;
  if (ended && StopTouchCrew(c->crew, wait)) {
    CloseHandle(c->askEvent);
    CloseHandle(c->readyEvent);
    TW_FREE(c);
    return 1;
  }
  // The record and the events stay with the threads.
  TW_INTERNAL_ERROR("The page committing thread of a load did not stop in time; its memory is left to it.");
  return 0;
}
