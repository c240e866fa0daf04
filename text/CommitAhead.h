// The commit-ahead thread of a load: it commits the pages the next rows will take and
// the part of the row table they will fill, and touches them, ahead of the rows: the
// first touch of committed memory costs a fault in the system, and a commit a call. The
// text store (TextStore.cpp) starts and stops it and asks it for pages and table; nothing
// else reaches it.
//
// THREAD        | STARTED BY                  | MEMORY IT WRITES                        | HOW IT STOPS
// commit-ahead  | StartCommitAhead (a load)   | commits and touches pages of the store's | CommitAheadStop: stop flag, checked
//               |                             | range and of its row table past what the | between parts and in its wait; joined
//               |                             | rows took; its own record                | for at most the stop wait, else
//               |                             |                                          | reported and left with the ranges
// touch crew    | the commit-ahead thread,    | touches the parts of a run it claims     | the stop flag and a wake of the claim
// (2 threads)   | after its first pages, for  | (what the thread committed and has not   | word; joined like the thread
//               | a large text on 4+ CPUs     | published yet)                           |
//
// A touch adds zero to a word that is zero in a fresh page, so a thread left running
// after a stop that timed out cannot change a byte of the rows placed meanwhile; the
// store then keeps its ranges reserved for as long as the process lives.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "text/TextStore.h"

struct CommitAhead;
struct PipelineKnobs;

struct CommitAheadPlan {
  char* firstPage;               // pages are counted from here, TEXT_PAGE_BYTES each
  int32_t pagesFrom;             // committed already
  int32_t pagesEnd;              // it commits no page at or past this one
  int32_t pagesAhead;            // how far ahead of the pages used it keeps pages
  char* table;                   // the row table
  uint32_t tableFrom;            // bytes committed already
  uint32_t tableReserved;
  uint32_t tableAhead;           // bytes ahead of the rows' entries it keeps committed
  int32_t crew;                  // it touches with a crew once its first pages are there
  const PipelineKnobs* knobs;    // the stop wait (null: the default)
};

// The thread, running and asked for its first batch; null when none could be had (the
// caller commits for itself).
CommitAhead* CommitAheadStart(const CommitAheadPlan* plan);
// The window's thread has used `used` pages and needs one more: asks for more halfway
// through what the thread has done, and waits (on an event) until the thread has
// committed past `used`, or can commit no more. Returns the pages committed from
// firstPage on; not above `used` when the caller must commit for itself.
int32_t CommitAheadPages(CommitAhead* c, int32_t used);
// The same for the row table: rowBytes of entries in use, `wanted` bytes needed
// committed. Returns the bytes committed; below `wanted` when the caller must commit.
uint32_t CommitAheadTable(CommitAhead* c, uint32_t rowBytes, uint32_t wanted);
// What the thread has committed so far: pages from firstPage on, bytes of the table.
void CommitAheadCommitted(const CommitAhead* c, int32_t* pages, uint32_t* tableBytes);
// Stops the thread and its crew and frees the record. 1 with what it committed in
// *pages and *tableBytes; 0 when it did not stop in time (reported): it may still commit
// and touch within the ranges, which must then stay reserved.
int CommitAheadStop(CommitAhead* c, int32_t* pages, uint32_t* tableBytes);

// Makes every page of committed memory present (bytes a multiple of 4096). Where the
// system lets a process lock them, a lock and an unlock at once bring them all in with
// one call, and the first writes left cost less than half of what a fault a page costs;
// with a small working set the lock fails, and each page is faulted in.
constexpr uint32_t TOUCH_PART_BYTES = PAGE_COMMIT_BATCH * TEXT_PAGE_BYTES;
void TouchCommittedPages(char* at, uint32_t bytes);
