// The line difference of a colourful compare: each document reduced to one 32-bit value
// per logical line, and the shortest edit script between the two value sequences found
// with the O(NP) sequence comparison (furthest-reaching points per diagonal, one cost
// level p at a time). The runs of equal lines are recorded on the way, shared between
// diagonals and copied only when a diagonal must change a list another one still uses;
// the gaps between the final path's runs become the sorted difference list.
//
// Pure logic: memory comes from the checked allocator, the progress box and its Cancel
// are reached through the two callbacks of the job.
#pragma once
#include <stdint.h>

// A[x0 .. x1) equals B[y0 .. y1). 16 bytes.
struct CompareRun {
  int32_t x0, x1, y0, y1;
};
static_assert(sizeof(CompareRun) == 16, "CompareRun is 16 bytes");

// Lines [startA, startA + countA) of A differ from [startB, startB + countB) of B.
struct DiffRange {
  int32_t startA, countA, startB, countB;
};
static_assert(sizeof(DiffRange) == 16, "DiffRange is 16 bytes");

constexpr int32_t COMPARE_PATH_STEP = 32;       // runs a run list grows by
constexpr int32_t COMPARE_RANGE_STEP = 512;     // ranges the difference list grows by
constexpr int32_t COMPARE_MAX_RUNS = 15360;     // per run list
constexpr int32_t COMPARE_MAX_RANGES = 15360;

enum CompareStatus : int32_t {
  COMPARE_DONE = 0,
  COMPARE_NO_MEMORY = 1,
  COMPARE_TOO_MANY = 2,   // a run list or the difference list reached its limit
  COMPARE_CANCELLED = 3,
};

// A reference-counted run list; a diagonal owns the first `own` runs of the list it holds.
struct ComparePath {
  int32_t refs;
  int32_t count;
  int32_t capacity;
  int32_t slot;           // its place in the job's slot table
  CompareRun* runs;
};

struct DiffRangeList {
  int32_t count;
  int32_t capacity;
  DiffRange* ranges;      // sorted by startA; null while empty
};

struct CompareDiagonal {
  int32_t fp;             // furthest y reached on the diagonal, -1 at the start
  ComparePath* path;      // null: no runs yet
  int32_t own;            // runs of path that belong to this diagonal
};

struct CompareJob {
  const uint32_t* a;
  const uint32_t* b;
  int32_t m, n;
  CompareDiagonal* diagonals;   // m + n + 3 entries for k = -(m + 1) .. n + 1
  ComparePath** slots;          // one per diagonal; null = free
  int32_t slotCount;
  int32_t freeSlots;
  int32_t lastFreed;            // the slot freed most recently (-1 none)
  int32_t status;
  DiffRangeList result;
  // The caller's progress: step after each cost level, cancelled asked after each step
  // and once more at the end. Null: no progress, never cancelled.
  void* context;
  void (*step)(void* context, int32_t p);
  int (*cancelled)(void* context);
};

// Empties the difference list before a compare (the job's other fields are the caller's).
void InitDiffRanges(CompareJob* job);
void FreeCompareResult(CompareJob* job);
// Runs the comparison of A (m values) and B (n values) and fills job->result; the status.
// The callbacks and context of the job are kept, everything else is set here.
int32_t CompareLineHashes(CompareJob* job, const uint32_t* a, const uint32_t* b, int32_t m, int32_t n);

// Inserts a range in startA order, merged into a neighbour it continues; 0 when the list
// is full (or memory ran out).
int AddDiffRange(DiffRangeList* list, int32_t startA, int32_t startB, int32_t countA, int32_t countB);
// Merges the new range into r when it continues r in A (and in B when it has B lines);
// a range without A lines merges by its B lines alone. 1 merged, 0 otherwise.
int MergeDiffRange(DiffRange* r, int32_t startA, int32_t startB, int32_t countA, int32_t countB);

// One diagonal step: the furthest y on diagonal k from its neighbours, then the snake of
// equal values; a snake is recorded as a run. Returns the new furthest y.
int32_t ExtendSnake(CompareJob* job, int32_t k);
// Appends a run, or extends the last one when the run starts where it ends in A and in B;
// 0 at COMPARE_MAX_RUNS runs (or when memory ran out).
int AppendMatchRun(ComparePath* path, const CompareRun* run);

ComparePath* NewComparePath(CompareJob* job);
void ReleaseComparePath(CompareJob* job, ComparePath* path);
// The first n runs of from into to (replacing what to held); 0 when memory ran out.
int CopyPathRuns(ComparePath* to, const ComparePath* from, int32_t n);
void InitComparePath(ComparePath* path);
void FreeComparePath(ComparePath* path);
