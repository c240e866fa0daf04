/*
 * Finds the shortest edit script between two sequences of line values and turns it into a sorted
 * list of differing ranges. CompareLineHashes drives the work through one CompareJob: it calls
 * ExtendSnake diagonal by diagonal until both sequences are used up, then hands the gaps between
 * the recorded runs of equal lines to AddDiffRange. Diagonals share run lists by reference count,
 * and the job's slot table holds each live list so that all can be freed together at the end. A
 * failure or a cancel leaves no result behind.
 */
#include "text/CompareCrc.h"

#include <string.h>

#include "platform/CheckedAlloc.h"

namespace {

// k is y - x. With m = 2 and n = 3, k = -3 is entry 0 and k = 4 is entry 7, the last of 8; the
// outermost entries serve as neighbours for the diagonals inside them.
CompareDiagonal& Diagonal(CompareJob* job, int32_t k) { return job->diagonals[k + job->m + 1]; }

int GrowRuns(ComparePath* path) {
  if (path->capacity >= COMPARE_MAX_RUNS) return 0;
  int32_t capacity = path->capacity + COMPARE_PATH_STEP;
  if (capacity > COMPARE_MAX_RUNS) capacity = COMPARE_MAX_RUNS;
  const uint32_t bytes = static_cast<uint32_t>(capacity) * sizeof(CompareRun);
  void* runs = path->runs ? TW_REALLOC(path->runs, bytes, LMEM_MOVEABLE) : TW_ALLOC(LMEM_FIXED, bytes);
  if (!runs) return 0;
  path->runs = static_cast<CompareRun*>(runs);
  path->capacity = capacity;
  return 1;
}

// The first failure stays: the rest of the cost level still runs and may fail for another reason.
void Fail(CompareJob* job, int32_t status) {
  if (job->status == COMPARE_DONE) job->status = status;
}

// Goes by the slot table and ignores the reference counts: several diagonals may hold one list,
// and a walk over them would free it more than once. Either table may be missing.
void FreeAllPaths(CompareJob* job) {
  if (job->slots) {
    for (int32_t i = 0; i < job->slotCount; ++i)
      if (ComparePath* p = job->slots[i]) {
        FreeComparePath(p);
        TW_FREE(p);
      }
    TW_FREE(job->slots);
  }
  job->slots = nullptr;
  job->slotCount = job->freeSlots = 0;
  job->lastFreed = -1;
  if (job->diagonals) TW_FREE(job->diagonals);
  job->diagonals = nullptr;
}

bool Cancelled(CompareJob* job) { return job->cancelled && job->cancelled(job->context); }

}  // namespace

void InitComparePath(ComparePath* path) {
  path->count = 0;
}

void FreeComparePath(ComparePath* path) {
  if (path->runs) TW_FREE(path->runs);
  path->runs = nullptr;
  path->count = path->capacity = 0;
}

ComparePath* NewComparePath(CompareJob* job) {
  if (job->freeSlots <= 0) return nullptr;
  // The slot freed last is tried first, which saves the scan when a release came just before.
  int32_t slot = job->lastFreed;
  if (slot < 0 || job->slots[slot]) {
    slot = 0;
    while (slot < job->slotCount && job->slots[slot]) ++slot;
    if (slot >= job->slotCount) return nullptr;
  }
  auto* path = static_cast<ComparePath*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ComparePath)));
  if (!path) return nullptr;
  path->refs = 1;
  path->slot = slot;
  if (!GrowRuns(path)) {
    TW_FREE(path);
    return nullptr;
  }
  job->slots[slot] = path;
  job->freeSlots--;
  job->lastFreed = -1;
  return path;
}

void ReleaseComparePath(CompareJob* job, ComparePath* path) {
  if (!path || --path->refs > 0) return;
  // The slot must be empty before the record goes, or FreeAllPaths would free it a second time.
  job->slots[path->slot] = nullptr;
  job->freeSlots++;
  job->lastFreed = path->slot;
  FreeComparePath(path);
  TW_FREE(path);
}

int CopyPathRuns(ComparePath* to, const ComparePath* from, int32_t n) {
  if (n > from->count) n = from->count;
  while (to->capacity < n)
    if (!GrowRuns(to)) return 0;
  if (n > 0) memcpy(to->runs, from->runs, static_cast<size_t>(n) * sizeof(CompareRun));
  to->count = n;
  return 1;
}

int AppendMatchRun(ComparePath* path, const CompareRun* run) {
  if (path->count > 0) {
    CompareRun& last = path->runs[path->count - 1];
    if (last.x1 == run->x0 && last.y1 == run->y0) {
      last.x1 = run->x1;
      last.y1 = run->y1;
      return 1;
    }
  }
  if (path->count >= path->capacity && !GrowRuns(path)) return 0;
  path->runs[path->count++] = *run;
  return 1;
}

int32_t ExtendSnake(CompareJob* job, int32_t k) {
  CompareDiagonal& d = Diagonal(job, k);
  const CompareDiagonal& up = Diagonal(job, k + 1);
  const CompareDiagonal& down = Diagonal(job, k - 1);
  int32_t y;
  const CompareDiagonal* from;
  // From k + 1 the step skips a line of A (y stays), from k - 1 a line of B (y grows by one). With
  // both neighbours at 4, the lower one wins with y = 5.
  if (up.fp >= down.fp + 1) {
    y = up.fp;
    from = &up;
  } else {
    y = down.fp + 1;
    from = &down;
  }
  // A neighbour without runs leaves the diagonal its own: those runs all lie before the
  // new start point in both sequences.
  if (from->path && from->path != d.path) {
    // The neighbour's reference is on another list, so this release cannot free the one taken
    // next.
    ReleaseComparePath(job, d.path);
    d.path = from->path;
    d.path->refs++;
    d.own = from->own;
  } else if (from->path) {
    d.own = from->own;
  }
  int32_t x = y - k;
  if (x >= job->m) return y;
  const int32_t x0 = x, y0 = y;
  while (x < job->m && y < job->n && job->a[x] == job->b[y]) {
    ++x;
    ++y;
  }
  if (x == x0) return y;
  const CompareRun run = {x0, x, y0, y};
  if (!d.path) {
    d.path = NewComparePath(job);
    d.own = 0;
    if (!d.path) {
      Fail(job, COMPARE_NO_MEMORY);
      return y;
    }
  } else if (d.path->refs > 1 && d.path->count > d.own) {
    // Copy on write: another diagonal still goes on along the longer list.
    ComparePath* copy = NewComparePath(job);
    if (!copy || !CopyPathRuns(copy, d.path, d.own)) {
      if (copy) ReleaseComparePath(job, copy);
      Fail(job, COMPARE_NO_MEMORY);
      return y;
    }
    ReleaseComparePath(job, d.path);
    d.path = copy;
  } else {
    // Runs past the own count that no other diagonal shares any more are dropped.
    d.path->count = d.own;
  }
  // A shared list whose count equals the own count grows in place, since the other holders go by
  // their own counts. If two diagonals own 3 runs and one appends a fourth, the other still sees
  // 3, and copies those 3 when it has a run to add.
  if (!AppendMatchRun(d.path, &run)) {
    Fail(job, d.path->count >= COMPARE_MAX_RUNS ? COMPARE_TOO_MANY : COMPARE_NO_MEMORY);
    return y;
  }
  d.own = d.path->count;
  return y;
}

// Memory and capacity are kept for the next compare, so both must be valid or zero before the
// first one.
void InitDiffRanges(CompareJob* job) {
  job->result.count = 0;
}

void FreeCompareResult(CompareJob* job) {
  if (job->result.ranges) TW_FREE(job->result.ranges);
  job->result.ranges = nullptr;
  job->result.count = job->result.capacity = 0;
}

int MergeDiffRange(DiffRange* r, int32_t a, int32_t b, int32_t c, int32_t d) {
  const bool bBefore = b + d == r->startB, bAfter = b == r->startB + r->countB;
  if (c == 0) {
    if (bBefore) {
      r->countB += r->startB - b;
      r->startB = b;
      return 1;
    }
    if (bAfter) {
      r->countB = b + d - r->startB;
      return 1;
    }
    return 0;
  }
  const bool aBefore = a + c == r->startA, aAfter = a == r->startA + r->countA;
  // A range that continues r in A but not in B would join lines that do not face each other.
  if ((!aBefore && !aAfter) || (d > 0 && !bBefore && !bAfter)) return 0;
  if (aBefore) {
    r->countA += r->startA - a;
    r->startA = a;
  } else {
    r->countA = a + c - r->startA;
  }
  if (d > 0) {
    if (bBefore) {
      r->countB += r->startB - b;
      r->startB = b;
    } else {
      r->countB = b + d - r->startB;
    }
  }
  return 1;
}

int AddDiffRange(DiffRangeList* list, int32_t startA, int32_t startB, int32_t countA, int32_t countB) {
  // i ends up behind all ranges that start at or before startA, so an insertion there keeps the
  // order.
  int32_t i = 0;
  while (i < list->count && list->ranges[i].startA <= startA) ++i;
  if (i > 0 && MergeDiffRange(&list->ranges[i - 1], startA, startB, countA, countB)) return 1;
  if (i < list->count && MergeDiffRange(&list->ranges[i], startA, startB, countA, countB)) return 1;
  if (list->count >= list->capacity) {
    if (list->capacity >= COMPARE_MAX_RANGES) return 0;
    const int32_t capacity = list->capacity + COMPARE_RANGE_STEP;
    const uint32_t bytes = static_cast<uint32_t>(capacity) * sizeof(DiffRange);
    void* ranges = list->ranges ? TW_REALLOC(list->ranges, bytes, LMEM_MOVEABLE) : TW_ALLOC(LMEM_FIXED, bytes);
    if (!ranges) return 0;
    list->ranges = static_cast<DiffRange*>(ranges);
    list->capacity = capacity;
  }
  memmove(&list->ranges[i + 1], &list->ranges[i], static_cast<size_t>(list->count - i) * sizeof(DiffRange));
  list->ranges[i] = {startA, countA, startB, countB};
  list->count++;
  return 1;
}

int32_t CompareLineHashes(CompareJob* job, const uint32_t* a, const uint32_t* b, int32_t m, int32_t n) {
  job->a = a;
  job->b = b;
  job->m = m < 0 ? 0 : m;
  job->n = n < 0 ? 0 : n;
  job->status = COMPARE_DONE;
  job->slots = nullptr;
  job->diagonals = nullptr;
  job->lastFreed = -1;
  InitDiffRanges(job);
  job->slotCount = job->m + job->n + 3;
  job->diagonals = static_cast<CompareDiagonal*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(job->slotCount) * sizeof(CompareDiagonal)));
  job->slots = static_cast<ComparePath**>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(job->slotCount) * sizeof(ComparePath*)));
  if (!job->diagonals || !job->slots) {
    FreeAllPaths(job);
    job->status = COMPARE_NO_MEMORY;
    return job->status;
  }
  job->freeSlots = job->slotCount;
  // With -1 on both sides, diagonal 0 starts at y = 0.
  for (int32_t i = 0; i < job->slotCount; ++i) job->diagonals[i].fp = -1;

  const int32_t M = job->m, N = job->n, delta = N - M;
  // Both sweeps move towards delta, which comes last and so uses this level's values from both
  // sides. With M = 3, N = 5 and p = 1 the order is -1, 0, 1, then 3, 2.
  for (int32_t p = 0; Diagonal(job, delta).fp != N; ++p) {
    if (delta >= 0) {
      for (int32_t k = -p; k <= delta - 1; ++k) Diagonal(job, k).fp = ExtendSnake(job, k);
      for (int32_t k = delta + p; k >= delta; --k) Diagonal(job, k).fp = ExtendSnake(job, k);
    } else {
      for (int32_t k = p; k >= delta + 1; --k) Diagonal(job, k).fp = ExtendSnake(job, k);
      for (int32_t k = delta - p; k <= delta; ++k) Diagonal(job, k).fp = ExtendSnake(job, k);
    }
    if (job->status != COMPARE_DONE) break;
    if (job->step) job->step(job->context, p);
    if (Cancelled(job)) {
      job->status = COMPARE_CANCELLED;
      break;
    }
  }

  if (job->status == COMPARE_DONE) {
    const CompareDiagonal& end = Diagonal(job, delta);
    int32_t f = 0, g = 0;
    // The list may hold further runs that belong to another diagonal.
    const int32_t runs = end.path ? end.own : 0;
    for (int32_t i = 0; i < runs && job->status == COMPARE_DONE; ++i) {
      const CompareRun& r = end.path->runs[i];
      if ((f < r.x0 || g < r.y0) && !AddDiffRange(&job->result, f, g, r.x0 - f, r.y0 - g)) job->status = COMPARE_TOO_MANY;
      f = r.x1;
      g = r.y1;
    }
    if (job->status == COMPARE_DONE && (f < M || g < N) && !AddDiffRange(&job->result, f, g, M - f, N - g))
      job->status = COMPARE_TOO_MANY;
  }
  FreeAllPaths(job);
  if (job->status == COMPARE_DONE && Cancelled(job)) job->status = COMPARE_CANCELLED;
  if (job->status != COMPARE_DONE) FreeCompareResult(job);
  return job->status;
}
