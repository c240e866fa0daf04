/*
 * Keeps a document's rows in fixed-size pages under a memory budget and moves whole pages to a
 * temporary swap file when the budget is used up. A row's offset is a swap slot when below
 * TEXT_BASE_BIAS, else a place in one reserved range that begins with the edit buffer. Rows to be
 * changed are opened, a page run at a time, into that buffer and later flushed to fresh pages.
 * EnsureLinePage brings a swapped run back for reading. During a load, rows are appended to an
 * open last page while a helper thread commits memory, and that thread is stopped before memory is
 * given back.
 */
#include "text/TextStore.h"
#include "text/CommitAhead.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"
#include "platform/EnvSwitchBits.h"
#include <emmintrin.h>
#include <string.h>
#include <stdio.h>
#include <limits.h>

int g_fSwapErrorShown;
// Raised by CreateSwapFile and lowered by CloseSwapFile, across all documents of the process.
int g_nLiveSwapFiles;
// Pages AcquireTextPage had to reject, added up across calls; once the count reaches the budget
// the call gives up instead of looping on.
static int s_pageRetries;

// Five characters without a terminator: copy them by length, not as a string.
static const char kEofBytes[5] = {'[', 'E', 'O', 'F', ']'};

const char* TextStringText(int id) {
  switch (id) {
    case TEXT_STR_NOT_ENOUGH_MEMORY: return "Not Enough memory.";
    case TEXT_STR_SWAP_CREATE: return "Fatal Error: Cannot create temporary file.";
    case TEXT_STR_SWAP_WRITE: return "Fatal Error: Cannot write temporary file.";
    case TEXT_STR_SWAP_READ: return "Fatal Error: Cannot read temporary file.";
    case TEXT_STR_LINE_LIMIT:
      return "Line count reached limit. Change maximum lines by "
             "[Other]-[Environment]-[Environment]-[Editable Maximum line count].";
    case TEXT_STR_FATAL_INTERNAL: return "Fatal internal error.";
  }
  return "";
}

// Allocates nothing and frees nothing, so a document already in use must go through FreeTextStore
// first. The store and the text point at each other afterwards, so the document must not be moved
// or copied in memory. Rows exist only after InitEmptyText.
void TextDocumentInit(TextDocument* doc, TextHost* host) {
  memset(doc, 0, sizeof(*doc));
  TextPageStore* s = &doc->store;
  CText* t = &doc->text;
  s->instance = host;
  // The zero fill is not enough for these fields: zero is a valid row number, and the tests for an
  // open swap file compare with INVALID_HANDLE_VALUE.
  s->swapFile = INVALID_HANDLE_VALUE;
  s->firstEditRow = s->lastEditRow = NO_ROW;
  s->lowestFreeSlot = INT_MAX;
  s->text = t;
  t->instance = host;
  t->store = s;
  t->colorCacheRow = NO_ROW;
  t->widestRow = INT_MAX;
  t->layout.tabWidth = 8;
  t->layout.wrapColumn = 80;
  t->layout.windowWrapColumn = 80;
  t->layout.cellWidth = 8;
  t->layout.charset = 128;
  t->layout.doubleByteMode = 1;
  t->layout.cp932Mode = 1;
  t->layout.codePage = 932;
  InitByteClassTable(t);
  InitLeadByteTable(t);
}

// --- messages through the host ------------------------------------------------
static void ShowOutOfMemory(TextHost* h, unsigned line) {
  if (h && h->showOutOfMemory) { h->showOutOfMemory(h, line); return; }
  char text[160];
  snprintf(text, sizeof text, "%s\n\ncode=%u line=%u", TextStringText(TEXT_STR_NOT_ENOUGH_MEMORY),
           (unsigned)GetLastError(), line);
  PlatformMessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

// Only the first failure is shown while g_fSwapErrorShown stays set, since one full disk would
// otherwise raise a box for every page. The functions that fail still return their failure codes.
static void ShowSwapError(TextPageStore* s, int stringId) {
  if (g_fSwapErrorShown) return;
  g_fSwapErrorShown = 1;
  // Read before the host or FormatMessageA runs, as either may change the thread's last error.
  DWORD error = GetLastError();
  TextHost* h = s->instance;
  if (h && h->showFileError) { h->showFileError(h, s->swapPath, error, stringId); return; }
  char sys[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                 sys, sizeof sys, nullptr);
  char text[900];
  snprintf(text, sizeof text, "%s\n%s%s", TextStringText(stringId), sys, s->swapPath);
  PlatformMessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

static void ShowTextMessage(TextHost* h, const char* text) {
  if (h && h->showMessage) { h->showMessage(h, text); return; }
  PlatformMessageBoxA(nullptr, text, nullptr, MB_OK);
}

// --- small helpers ------------------------------------------------------------
static inline char* PageAddress(TextPageStore* s, uint32_t offset) { return RowAddress(s, offset); }

// True for the exact start of a page that has been handed out at some time. With committedPages at
// 3, the offsets 0, 1 and 2 pages past FIRST_PAGE_OFFSET pass; 3 pages past it fails, and so does
// an offset in the edit buffer.
static inline int PageOnBoundary(TextPageStore* s, uint32_t offset) {
  if (offset < FIRST_PAGE_OFFSET) return 0;
  uint32_t k = offset - FIRST_PAGE_OFFSET;
  return (k % TEXT_PAGE_BYTES) == 0 && (int32_t)(k / TEXT_PAGE_BYTES) < s->committedPages;
}

// Resident pages are read-only and free pages inaccessible, so a stray write through an
// old row pointer faults at once. The host may turn this off: each change of protection
// is a system call that costs more than the edit it guards.
static inline const PipelineKnobs* Knobs(const TextPageStore* s) { return s->instance ? s->instance->knobs : nullptr; }
// Without a host or without knobs the protection is on.
static inline int PagesProtected(const TextPageStore* s) { return !(Knobs(s) && Knobs(s)->noPageProtection); }

// The result is not looked at. Where write access is a must, AcquireTextPage makes the call itself
// and checks it.
static void ProtectPage(TextPageStore* s, uint32_t offset, DWORD protection) {
  if (!PagesProtected(s)) return;
  DWORD old;
  VirtualProtect(PageAddress(s, offset), TEXT_PAGE_BYTES, protection, &old);
}

// A run is the rows that share one page or one swap slot; its first row carries ROW_PAGE_FIRST.
// The walk goes backwards, so its cost grows with the rows in the page. Row 0 has to head a run,
// and gets the flag here if it lacks it, which also stops the walk. Edit rows do not carry the
// flag, so callers test ROW_IN_EDIT first.
uint32_t PageRunStart(TextPageStore* s, uint32_t row) {
  RowEntry* rows = s->rows;
  uint32_t r = row;
  while (!(rows[r].flags & ROW_PAGE_FIRST)) {
    if (r == 0) {
      rows[0].flags |= ROW_PAGE_FIRST;
      break;
    }
    r--;
  }
  return r;
}

// Returns the row after the run. Edit rows have no ROW_PAGE_FIRST, so ROW_IN_EDIT must end a run
// as well; without it the run just before the edit buffer would swallow the buffer's rows.
uint32_t PageRunEnd(const TextPageStore* s, uint32_t first) {
  uint32_t r = first + 1;
  uint32_t count = (uint32_t)s->rowCount;
  while (r < count && !(s->rows[r].flags & (ROW_PAGE_FIRST | ROW_IN_EDIT))) r++;
  return r;
}

static uint32_t RunBytes(const TextPageStore* s, uint32_t first, uint32_t end) {
  uint32_t n = 0;
  for (uint32_t r = first; r < end; r++) n += RowLength(&s->rows[r]);
  return n;
}

// A used slot holds the index of the resident page it is a copy of, plus one, or 0 when its run is
// in the file alone. Page index 4 is therefore looked up as 5, and index 0 cannot be mistaken for
// "no page".
static uint32_t FindSlotOfPage(TextPageStore* s, uint32_t pageOffset) {
  uint32_t want = PageIndexOf(pageOffset) + 1;
  for (int32_t i = 0; i < s->slotsUsed; i++)
    if (s->slots[i] == want) return (uint32_t)i;
  return NO_SLOT;
}

// A number past the used slots, or a slot already free, is ignored, so freeSlots cannot count one
// slot twice.
static void FreeSlot(TextPageStore* s, uint32_t slot) {
  if (slot >= (uint32_t)s->slotsUsed || s->slots[slot] == SLOT_FREE) return;
  s->slots[slot] = SLOT_FREE;
  s->freeSlots++;
  if (slot < s->lowestFreeSlot) s->lowestFreeSlot = slot;
}

// The run [first, end) leaves memory for the swap slot it already has or was given.
static void MarkRunOut(TextPageStore* s, uint32_t first, uint32_t end, uint32_t slot) {
  // Every row of the run gets the same slot number, and its place within the page is forgotten.
  // EnsureLinePage works it out again from the row lengths, which is why the rows of a page must
  // lie back to back from the page's start.
  for (uint32_t r = first; r < end; r++) {
    s->rows[r].offset = slot;
    s->rows[r].flags = (s->rows[r].flags & ~ROW_RESIDENT) | ROW_SWAP_VALID;
  }
}

// The range of pages and the row table go back to the system, unless a commit-ahead
// thread that did not stop may still touch them: then they are only forgotten.
static void ReleaseRange(TextPageStore* s) {
  // A range left to a thread that did not stop is leaked on purpose: releasing it would make that
  // thread's next touch fault. The mark is cleared because it belongs to the old range, not to the
  // one reserved next.
  if (s->rangeBase && !s->rangeLeft) VirtualFree(s->rangeBase, 0, MEM_RELEASE);
  s->rangeLeft = 0;
  s->rangeBase = nullptr;
  s->firstPage = nullptr;
  s->editBuffer = nullptr;
}

static void ReleaseRowTable(TextPageStore* s) {
  if (s->rowTableBase && !s->tableLeft) VirtualFree(s->rowTableBase, 0, MEM_RELEASE);
  s->tableLeft = 0;
  s->rowTableBase = nullptr;
}

// --- swap file ----------------------------------------------------------------
void SwapFileFolder(uint32_t specialFlags, WCHAR* folder) {
  // The folder buffer must hold MAX_PATH characters. An empty result means no folder was found,
  // and CreateSwapFile then makes no file.
  if (specialFlags & SPECIAL_SWAP_IN_PROGRAM_FOLDER) {
    WCHAR exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // A return of MAX_PATH means the path was cut off, so it is not used.
    WCHAR* slash = n && n < MAX_PATH ? wcsrchr(exe, L'\\') : nullptr;
    if (slash) {
      // Cutting after the backslash keeps it: C:\Tools\ed.exe becomes C:\Tools\.
      slash[1] = 0;
      wcscpy(folder, exe);
    } else {
      wcscpy(folder, L"c:\\");
    }
  } else if (!GetTempPathW(MAX_PATH, folder)) {
    folder[0] = 0;
  }
}

// Tries the program's folder first when the host asks for it, then the temp folder. Success starts
// an empty slot table, so no row may still refer to a slot of an earlier file.
int CreateSwapFile(TextPageStore* s) {
  TextHost* h = s->instance;
  for (int attempt = 0; attempt < 2; attempt++) {
    int programFolder = h && (h->specialFlags & SPECIAL_SWAP_IN_PROGRAM_FOLDER);
    WCHAR folder[MAX_PATH];
    SwapFileFolder(h ? h->specialFlags : 0, folder);
    WCHAR path[MAX_PATH];
    HANDLE file = INVALID_HANDLE_VALUE;
    // GetTempFileNameW with 0 already creates the file to reserve its name; CREATE_ALWAYS then
    // opens that file emptied, and the share mode of 0 keeps others from opening it.
    if (folder[0] && GetTempFileNameW(folder, L"TARN", 0, path))
      file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      s->swapFile = file;
      WideToInternalN(s->swapPath, path, MAX_PATH);
      s->slotsUsed = 0;
      s->freeSlots = 0;
      s->lowestFreeSlot = INT_MAX;
      g_nLiveSwapFiles++;
      if (h && h->swapFileCountChanged) h->swapFileCountChanged(h, 1);
      return 1;
    }
    if (!programFolder) break;
    h->specialFlags &= ~(uint32_t)SPECIAL_SWAP_IN_PROGRAM_FOLDER;   // the window's copy only; the temp folder is tried once more
  }
  s->swapPath[0] = 0;
  ShowSwapError(s, TEXT_STR_SWAP_CREATE);
  return 0;
}

// Row entries are not touched, so after this call they point at pages and slots that are gone: the
// store must be reset before a row is read. With keepRange the address range and the edit buffer
// at its start stay, and just the pages are decommitted.
void CloseSwapFile(TextPageStore* s, int keepRange) {
  // Has to come first: the thread may be committing the very pages that are given back below.
  StopCommitAhead(s);
  if (s->swapFile != INVALID_HANDLE_VALUE) {
    CloseHandle(s->swapFile);
    s->swapFile = INVALID_HANDLE_VALUE;
    WCHAR path[MAX_PATH];
    InternalToWideN(path, s->swapPath, MAX_PATH);
    DeleteFileW(path);
    s->swapPath[0] = 0;
    g_nLiveSwapFiles--;
    TextHost* h = s->instance;
    if (h && h->swapFileCountChanged) h->swapFileCountChanged(h, -1);
  }
  if (s->rangeBase) {
    if (keepRange) {
      if (s->committedAhead && !s->rangeLeft)
        VirtualFree(s->firstPage, (SIZE_T)s->committedAhead * TEXT_PAGE_BYTES, MEM_DECOMMIT);
    } else {
      ReleaseRange(s);
    }
  }
  s->freePageCount = 0;
  s->committedPages = 0;
  s->committedAhead = 0;
  if (s->slots) TW_FREE(s->slots);
  s->slots = nullptr;
  s->slotHandle = nullptr;
  s->slotsUsed = s->slotCapacity = 0;
  s->freeSlots = 0;
  s->lowestFreeSlot = INT_MAX;
}

// Returns a slot marked with value, or NO_SLOT after a message. The swap file is created here at
// the first need, so a document that stays within its budget has none. Freed slots are used again
// before the file is made longer.
uint32_t AllocSwapSlot(TextPageStore* s, uint32_t value) {
  if (s->swapFile == INVALID_HANDLE_VALUE && !CreateSwapFile(s)) return NO_SLOT;
  if (s->freeSlots > 0) {
    // lowestFreeSlot is a hint, not a promise. The first pass starts there and the second at 0, so
    // a free slot below the hint is still found.
    uint32_t start = s->lowestFreeSlot < (uint32_t)s->slotsUsed ? s->lowestFreeSlot : 0;
    for (int pass = 0; pass < 2; pass++) {
      for (uint32_t i = start; i < (uint32_t)s->slotsUsed; i++) {
        if (s->slots[i] == SLOT_FREE) {
          s->slots[i] = value;
          s->freeSlots--;
          s->lowestFreeSlot = i + 1;
          return i;
        }
      }
      start = 0;
    }
    s->freeSlots = 0;   // the count was wrong; the check function reports such states
  }
  if (s->slotsUsed == s->slotCapacity) {
    int32_t capacity = s->slotCapacity + 512;
    uint32_t* grown = s->slots
        ? (uint32_t*)TW_REALLOC(s->slots, (uint32_t)capacity * 4, LMEM_MOVEABLE)
        : (uint32_t*)TW_ALLOC(LMEM_FIXED, (uint32_t)capacity * 4);
    if (!grown) {
      ShowOutOfMemory(s->instance, __LINE__);
      return NO_SLOT;
    }
    s->slots = grown;
    s->slotHandle = grown;
    s->slotCapacity = capacity;
  }
  // The slot exists only in the table so far; the file grows when WriteSwapPage writes to it.
  s->slots[s->slotsUsed] = value;
  return (uint32_t)s->slotsUsed++;
}

// The number decides the target: a page offset is copied to in memory, a slot number is multiplied
// by the page size to give the place in the file. The source must have a whole page of readable
// bytes, whatever the rows use of it.
int WriteSwapPage(TextPageStore* s, uint32_t slotOrOffset, const void* source) {
  if (slotOrOffset >= TEXT_BASE_BIAS) {
    memcpy(PageAddress(s, slotOrOffset), source, TEXT_PAGE_BYTES);
    return 1;
  }
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)slotOrOffset * TEXT_PAGE_BYTES;
  DWORD done = 0;
  if (s->swapFile == INVALID_HANDLE_VALUE || !SetFilePointerEx(s->swapFile, at, nullptr, FILE_BEGIN) ||
      !WriteFile(s->swapFile, source, TEXT_PAGE_BYTES, &done, nullptr) || done != TEXT_PAGE_BYTES) {
    ShowSwapError(s, TEXT_STR_SWAP_WRITE);
    return 0;
  }
  return 1;
}

// Takes either form of a row's offset, so LoadRunIntoEdit need not know whether the run is
// resident. A short read counts as a failure, and the destination may then be partly overwritten.
int ReadSwapPage(TextPageStore* s, uint32_t slotOrOffset, void* destination, uint32_t bytes) {
  if (bytes == 0) return 1;
  if (slotOrOffset >= TEXT_BASE_BIAS) {
    memcpy(destination, PageAddress(s, slotOrOffset), bytes);
    return 1;
  }
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)slotOrOffset * TEXT_PAGE_BYTES;
  DWORD done = 0;
  if (s->swapFile == INVALID_HANDLE_VALUE || !SetFilePointerEx(s->swapFile, at, nullptr, FILE_BEGIN) ||
      !ReadFile(s->swapFile, destination, bytes, &done, nullptr) || done != bytes) {
    ShowSwapError(s, TEXT_STR_SWAP_READ);
    return 0;
  }
  return 1;
}

// --- pages ----------------------------------------------------------------------
// Room in the free list for `pages` pages, grown 128 at a time.
static bool FreeListRoom(TextPageStore* s, int32_t pages) {
  // One step of 128 is enough because the caller asks for just one page more than it has: a
  // request for 129 with room for 128 makes room for 256.
  if (pages <= s->freePageCapacity) return true;
  int32_t capacity = s->freePageCapacity + 128;
  uint32_t* grown = s->freePages ? (uint32_t*)TW_REALLOC(s->freePages, (uint32_t)capacity * 4, LMEM_MOVEABLE)
                                 : (uint32_t*)TW_ALLOC(LMEM_FIXED, (uint32_t)capacity * 4);
  if (!grown) return false;
  s->freePages = grown;
  s->freePageHandle = grown;
  s->freePageCapacity = capacity;
  return true;
}

// Finds a page in the order free list, eviction, new commit, and returns its offset or 0. The
// caller owns the page and has to attach rows to it or release it. An eviction rewrites the
// offsets of another run, so an offset or row pointer read before this call may be stale after it.
uint32_t AcquireTextPage(TextPageStore* s) {
  for (;;) {
    uint32_t offset;
    uint32_t alignBit;
    if (s->freePageCount > 0) {
      offset = s->freePages[--s->freePageCount];
      alignBit = BUG_FREE_PAGE_ALIGN;
    } else if (s->committedPages >= s->budget) {
      // The evicted page comes straight to this caller and does not pass through the free list.
      offset = EvictNextPage(s);
      if (!offset) return 0;
      alignBit = BUG_EVICTED_PAGE_ALIGN;
    } else {
      // Pages are committed a batch at a time: each commit is a call into the system.
      // While a load runs the commit-ahead thread commits them, up to the end it was
      // given; past it, or once it failed, this thread does.
      if (s->commitAhead) {
        int32_t ahead = CommitAheadPages(s->commitAhead, s->committedPages);
        if (ahead > s->committedAhead) s->committedAhead = ahead;
      }
      if (s->committedPages >= s->committedAhead) {
        char* at = s->firstPage + (size_t)s->committedPages * TEXT_PAGE_BYTES;
        // The batch is cut at the budget: with 3 pages left it is at most 3. If the system refuses
        // the batch, a single page is tried before giving up.
        int32_t batch = s->budget - s->committedPages < PAGE_COMMIT_BATCH ? s->budget - s->committedPages : PAGE_COMMIT_BATCH;
        if (!TW_COMMIT(at, (SIZE_T)batch * TEXT_PAGE_BYTES)) {
          batch = 1;
          if (!TW_COMMIT(at, TEXT_PAGE_BYTES)) {
            ShowOutOfMemory(s->instance, __LINE__);
            return 0;
          }
        }
        s->committedAhead = s->committedPages + batch;
      }
      // Done before the page is counted, so that ReleaseTextPage later finds room for it without
      // allocating.
      if (!FreeListRoom(s, s->committedPages + 1)) {
        ShowOutOfMemory(s->instance, __LINE__);
        return 0;
      }
      offset = FIRST_PAGE_OFFSET + (uint32_t)s->committedPages * TEXT_PAGE_BYTES;
      s->committedPages++;
      if (!PageOnBoundary(s, offset)) {
        g_dwBugDetection |= BUG_NEW_PAGE_ALIGN;
        continue;
      }
      return offset;
    }
    int usable = PageOnBoundary(s, offset);
    if (!usable) {
      g_dwBugDetection |= alignBit;
    } else if (!PagesProtected(s)) {
      return offset;
    } else {
      DWORD old;
      // A free page is inaccessible and an evicted one read-only, so both need write access back.
      // If the call fails, the page is still taken when VirtualQuery shows it to be writable
      // already.
      if (VirtualProtect(PageAddress(s, offset), TEXT_PAGE_BYTES, PAGE_READWRITE, &old)) return offset;
      MEMORY_BASIC_INFORMATION info;
      if (VirtualQuery(PageAddress(s, offset), &info, sizeof info) &&
          (info.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)))
        return offset;
      g_dwBugDetection |= BUG_PAGE_NOT_WRITABLE;
    }
    // A rejected page is not put back on the free list, so the loop moves on to another one.
    if (++s_pageRetries >= s->budget) {
      TW_INTERNAL_ERROR("text page store: no usable page");
      s_pageRetries = 0;
      return 0;
    }
  }
}

// Takes a swap slot as well as a page, told apart by TEXT_BASE_BIAS. hadSwapCopy says that a slot
// still names this page and must go with it; pass 0 when the run lives on in the slot, as
// SwapOutAllPages and a failed EnsureLinePage do. Rows must no longer depend on the page, since it
// becomes inaccessible when protection is on.
void ReleaseTextPage(TextPageStore* s, uint32_t offsetOrSlot, int hadSwapCopy) {
  if (offsetOrSlot < TEXT_BASE_BIAS) {
    FreeSlot(s, offsetOrSlot);
    return;
  }
  if (!PageOnBoundary(s, offsetOrSlot)) {
    g_dwBugDetection |= BUG_RELEASE_ALIGN;
    return;
  }
  // The swap copy goes with the page.
  if (hadSwapCopy) FreeSlot(s, FindSlotOfPage(s, offsetOrSlot));
  // The list has room for every committed page (AcquireTextPage makes it before it
  // commits one), so a release needs no memory.
  if (s->freePageCount >= s->freePageCapacity) {
    g_dwBugDetection |= BUG_RELEASE_ALIGN;
    return;
  }
  s->freePages[s->freePageCount++] = offsetOrSlot;
  ProtectPage(s, offsetOrSlot, PAGE_NOACCESS);
}

// A resident run whose swap copy is valid leaves memory without a write.
static uint32_t DropResidentRun(TextPageStore* s, uint32_t first) {
  uint32_t end = PageRunEnd(s, first);
  uint32_t pageOffset = s->rows[first].offset;
  uint32_t slot = FindSlotOfPage(s, pageOffset);
  if (slot == NO_SLOT) {
    // The copy the flag promises is gone: write it after all.
    s->rows[first].flags &= ~ROW_SWAP_VALID;
    for (uint32_t r = first + 1; r < end; r++) s->rows[r].flags &= ~ROW_SWAP_VALID;
    return SwapOutPageAtRow(s, first);
  }
  // The slot stays in use but no longer names a page; otherwise the next run placed in that page
  // would appear to own this copy.
  s->slots[slot] = 0;
  MarkRunOut(s, first, end, slot);
  s->lastEvictedRow = first;
  s->clockHand = end < (uint32_t)s->rowCount ? end : 0;
  return pageOffset;
}

// Returns the page the run left, now the caller's to reuse or release, or 0 when nothing was
// moved: the row is already out, is in the edit buffer, or the write failed. A run with a valid
// copy is dropped without writing.
uint32_t SwapOutPageAtRow(TextPageStore* s, uint32_t row) {
  RowEntry* rows = s->rows;
  if (!(rows[row].flags & ROW_RESIDENT) || (rows[row].flags & ROW_IN_EDIT)) return 0;
  uint32_t first = PageRunStart(s, row);
  if (rows[first].flags & ROW_SWAP_VALID) return DropResidentRun(s, first);
  s->lastEvictedRow = first;
  uint32_t end = PageRunEnd(s, first);
  uint32_t pageOffset = rows[first].offset;
  uint32_t slot = AllocSwapSlot(s, 0);
  if (slot == NO_SLOT) return 0;
  // Rows are redirected only after the write succeeded, so on a failure the run stays resident and
  // intact.
  if (!WriteSwapPage(s, slot, PageAddress(s, pageOffset))) {
    FreeSlot(s, slot);   // no row may point at a slot that was never written
    return 0;
  }
  MarkRunOut(s, first, end, slot);
  s->clockHand = end < (uint32_t)s->rowCount ? end : 0;
  return pageOffset;
}

// Walks the rows like a clock hand, going on where the last eviction stopped so that pages take
// turns. Returns 0 after one full round without a resident run that may go.
uint32_t EvictNextPage(TextPageStore* s) {
  RowEntry* rows = s->rows;
  uint32_t count = (uint32_t)s->rowCount;
  uint32_t start = 0;
  // The hand is a row number, and rows inserted or removed since may have shifted it. It is used
  // only if the last evicted row still heads a run that is out and the hand still heads a run;
  // otherwise the search starts at row 0.
  if (s->lastEvictedRow < count && s->clockHand < count) {
    uint32_t f = rows[s->lastEvictedRow].flags;
    if ((f & ROW_PAGE_FIRST) && !(f & (ROW_RESIDENT | ROW_IN_EDIT)) && (rows[s->clockHand].flags & ROW_PAGE_FIRST))
      start = s->clockHand;
  }
  uint32_t r = start;
  for (uint32_t n = 0; n < count; n++) {
    uint32_t f = rows[r].flags;
    // The page an append fills stays (a window redrawn under a question of the load may
    // read rows back from the swap file meanwhile).
    if ((f & (ROW_PAGE_FIRST | ROW_RESIDENT | ROW_IN_EDIT)) == (ROW_PAGE_FIRST | ROW_RESIDENT) &&
        (!s->appendPage || rows[r].offset != s->appendPage)) {
      if (f & ROW_SWAP_VALID) return DropResidentRun(s, r);
      return SwapOutPageAtRow(s, r);
    }
    if (++r == count) r = 0;
  }
  return 0;
}

// Edit rows stay in their buffer. A run whose write fails stays resident and the loop goes on with
// the next.
void SwapOutAllPages(TextPageStore* s) {
  uint32_t count = (uint32_t)s->rowCount;
  for (uint32_t r = 0; r < count; r++) {
    uint32_t f = s->rows[r].flags;
    if ((f & (ROW_PAGE_FIRST | ROW_RESIDENT | ROW_IN_EDIT)) == (ROW_PAGE_FIRST | ROW_RESIDENT)) {
      uint32_t page = SwapOutPageAtRow(s, r);
      if (page) ReleaseTextPage(s, page, 0);
    }
  }
}

// Makes the row readable in memory; 0 means no page could be had or the read failed, and the run
// is then still in its slot. The call may evict another run, so a pointer to another row's bytes
// need not survive it.
int EnsureLinePage(TextPageStore* s, uint32_t row) {
  if (s->rows[row].flags & ROW_RESIDENT) return 1;
  uint32_t first = PageRunStart(s, row);
  uint32_t slot = s->rows[first].offset;
  uint32_t page = AcquireTextPage(s);
  if (!page) return 0;
  if (!ReadSwapPage(s, slot, PageAddress(s, page), TEXT_PAGE_BYTES)) {
    ReleaseTextPage(s, page, 0);
    return 0;
  }
  ProtectPage(s, page, PAGE_READONLY);
  // The slot is kept and linked to the page, and the rows keep ROW_SWAP_VALID. As long as the run
  // is not edited it can leave memory again without a write.
  if (slot < (uint32_t)s->slotsUsed) s->slots[slot] = PageIndexOf(page) + 1;
  uint32_t end = PageRunEnd(s, first);
  uint32_t at = page;
  for (uint32_t r = first; r < end; r++) {
    s->rows[r].flags |= ROW_RESIDENT;
    // Offsets are rebuilt by adding lengths: rows of 10, 0 and 25 bytes get page+0, page+10 and
    // page+10.
    s->rows[r].offset = at;
    at += RowLength(&s->rows[r]);
  }
  return 1;
}

// --- the edit buffer --------------------------------------------------------------
static inline uint32_t EditEnd(const TextPageStore* s) { return TEXT_BASE_BIAS + s->editUsed; }

// Rows [first, end) become edit rows at buffer position `at`; their old page or slot goes.
static int LoadRunIntoEdit(TextPageStore* s, uint32_t first, uint32_t end, uint32_t at) {
  // The buffer must have room for the run at this position; editUsed and the first and last edit
  // row are the caller's to set. On a failed read no entry has changed.
  RowEntry* rows = s->rows;
  uint32_t home = rows[first].offset;
  int hadSwap = (rows[first].flags & ROW_SWAP_VALID) != 0;
  uint32_t n = RunBytes(s, first, end);
  if (n && !ReadSwapPage(s, home, s->editBuffer + at, n)) return 0;
  uint32_t offset = TEXT_BASE_BIAS + at;
  for (uint32_t r = first; r < end; r++) {
    rows[r].flags = (rows[r].flags | ROW_RESIDENT | ROW_IN_EDIT) & ~(ROW_SWAP_VALID | ROW_PAGE_FIRST);
    rows[r].offset = offset;
    offset += RowLength(&rows[r]);
  }
  // The buffer now holds the only current text, so the old page goes together with its swap copy,
  // which the first edit would make stale.
  ReleaseTextPage(s, home, hadSwap);
  return 1;
}

// The edit buffer holds one unbroken block of rows. A run that touches the block in front or
// behind is joined to it; a run elsewhere makes the buffer flush completely first. Opening always
// takes the whole run, because a page cannot be given up while some of its rows still need it. A
// failure returns 0, though other rows may already have been flushed.
int OpenRowsForEdit(TextPageStore* s, uint32_t row) {
  RowEntry* rows = s->rows;
  if (rows[row].flags & ROW_IN_EDIT) return 1;
  uint32_t first = PageRunStart(s, row);
  if ((rows[first].flags & ROW_RESIDENT) && !PageOnBoundary(s, rows[first].offset))
    g_dwBugDetection |= BUG_OPEN_RUN_ALIGN;
  uint32_t end = PageRunEnd(s, first);
  uint32_t n = RunBytes(s, first, end);

  if (s->firstEditRow != NO_ROW && end == s->firstEditRow) {
    // Makes room from the far end: the tail is flushed here, so the block's first row stays next
    // to the run being opened. Closing holes comes first, as it may free enough without using a
    // page.
    while (s->editUsed > EDIT_FLUSH_ABOVE) {
      if (s->holes) CompactEditBuffer(s);
      if (s->editUsed <= EDIT_FLUSH_ABOVE) break;
      if (!FlushEditBufferTail(s)) return 0;
      if (s->firstEditRow == NO_ROW) break;
    }
    if (s->firstEditRow != NO_ROW) {
      // The run goes in front, so the block moves up by its n bytes: with n of 100, a row at
      // buffer position 40 goes to 140.
      memmove(s->editBuffer + n, s->editBuffer, s->editUsed);
      for (uint32_t r = s->firstEditRow; r <= s->lastEditRow; r++) rows[r].offset += n;
      s->editUsed += n;
      uint32_t oldFirst = s->firstEditRow;
      s->firstEditRow = first;
      if (!LoadRunIntoEdit(s, first, end, 0)) {
        // Leave the buffer as it was: the rows stay where they are.
        s->firstEditRow = oldFirst;
        memmove(s->editBuffer, s->editBuffer + n, s->editUsed - n);
        for (uint32_t r = oldFirst; r <= s->lastEditRow; r++) rows[r].offset -= n;
        s->editUsed -= n;
        return 0;
      }
      return 1;
    }
  } else if (s->lastEditRow != NO_ROW && first == s->lastEditRow + 1) {
    // Here the run follows the block, so the head is flushed and the last row stays the neighbour.
    while (s->editUsed > EDIT_FLUSH_ABOVE) {
      if (s->holes) CompactEditBuffer(s);
      if (s->editUsed <= EDIT_FLUSH_ABOVE) break;
      if (!FlushEditBufferHead(s)) return 0;
      if (s->firstEditRow == NO_ROW) break;
    }
    if (s->firstEditRow != NO_ROW) {
      uint32_t at = s->editUsed;
      if (!LoadRunIntoEdit(s, first, end, at)) return 0;
      s->editUsed += n;
      s->lastEditRow = end - 1;
      return 1;
    }
  }
  // Reached for a run that does not touch the block, and also when making room above emptied the
  // buffer; the flush then has nothing to do.
  if (!FlushEditBuffer(s)) return 0;
  if (!LoadRunIntoEdit(s, first, end, 0)) return 0;
  s->editUsed = n;
  s->firstEditRow = first;
  s->lastEditRow = end - 1;
  return 1;
}

// Rows [first, end) of the edit buffer go to a fresh page.
static int MoveEditRowsToPage(TextPageStore* s, uint32_t first, uint32_t end) {
  // May evict a page to get this one, but eviction passes over edit rows, so the rows copied below
  // keep their place.
  uint32_t page = AcquireTextPage(s);
  if (!page) return 0;
  RowEntry* rows = s->rows;
  char* dst = PageAddress(s, page);
  uint32_t at = page;
  for (uint32_t r = first; r < end; r++) {
    uint32_t len = RowLength(&rows[r]);
    // Each row is copied from its own offset, so holes in the buffer do not reach the page. The
    // rows together must fit in one page.
    memcpy(dst, RowAddress(s, rows[r].offset), len);
    dst += len;
    rows[r].offset = at;
    at += len;
    rows[r].flags = (rows[r].flags & ~(ROW_IN_EDIT | ROW_SWAP_VALID | ROW_PAGE_FIRST)) | ROW_RESIDENT;
  }
  rows[first].flags |= ROW_PAGE_FIRST;
  ProtectPage(s, page, PAGE_READONLY);
  return 1;
}

static void EmptyEditBuffer(TextPageStore* s) {
  s->firstEditRow = s->lastEditRow = NO_ROW;
  s->editUsed = 0;
  s->holes = 0;
  s->deferredCompaction = 0;
}

// Moves as many rows from the front as fit in one page and slides the rest down to the buffer's
// start. On a failure the buffer is unchanged.
int FlushEditBufferHead(TextPageStore* s) {
  if (s->firstEditRow == NO_ROW) return 1;
  RowEntry* rows = s->rows;
  uint32_t r = s->firstEditRow;
  uint32_t total = 0;
  while (r <= s->lastEditRow && total + RowLength(&rows[r]) <= TEXT_PAGE_BYTES) total += RowLength(&rows[r++]);
  if (r == s->firstEditRow) r++;   // a row longer than a page cannot be made by the row edits
  if (!MoveEditRowsToPage(s, s->firstEditRow, r)) return 0;
  if (r > s->lastEditRow) {
    EmptyEditBuffer(s);
    return 1;
  }
  // Measured from the first row that stays, so holes before it vanish too. If rows at positions 0
  // and 10 leave and the next lies at 30, the shift is 30.
  uint32_t shift = rows[r].offset - TEXT_BASE_BIAS;
  memmove(s->editBuffer, s->editBuffer + shift, s->editUsed - shift);
  for (uint32_t k = r; k <= s->lastEditRow; k++) rows[k].offset -= shift;
  s->editUsed -= shift;
  s->firstEditRow = r;
  return 1;
}

// Fills one page from the back, so the remaining rows need no move; editUsed just drops to the end
// of the new last row.
int FlushEditBufferTail(TextPageStore* s) {
  if (s->firstEditRow == NO_ROW) return 1;
  RowEntry* rows = s->rows;
  uint32_t r = s->lastEditRow + 1;   // rows [r, last] go
  uint32_t total = 0;
  while (r > s->firstEditRow && total + RowLength(&rows[r - 1]) <= TEXT_PAGE_BYTES) total += RowLength(&rows[--r]);
  if (r == s->lastEditRow + 1) r--;
  if (!MoveEditRowsToPage(s, r, s->lastEditRow + 1)) return 0;
  if (r == s->firstEditRow) {
    EmptyEditBuffer(s);
    return 1;
  }
  s->lastEditRow = r - 1;
  s->editUsed = rows[r - 1].offset + RowLength(&rows[r - 1]) - TEXT_BASE_BIAS;
  return 1;
}

// When this returns 0, the rows not yet flushed are still in the buffer and still valid.
int FlushEditBuffer(TextPageStore* s) {
  while (s->firstEditRow != NO_ROW)
    if (!FlushEditBufferHead(s)) return 0;
  return 1;
}

// Closes the gaps that row edits left between rows. Rows lie in ascending order and only move
// down, so going from first to last overwrites no row still to be moved. Row pointers into the
// buffer are stale afterwards.
void CompactEditBuffer(TextPageStore* s) {
  if (!s->holes) return;
  s->holes = 0;
  if (s->firstEditRow == NO_ROW) {
    s->editUsed = 0;
    return;
  }
  RowEntry* rows = s->rows;
  uint32_t at = TEXT_BASE_BIAS;
  for (uint32_t r = s->firstEditRow; r <= s->lastEditRow; r++) {
    uint32_t len = RowLength(&rows[r]);
    if (rows[r].offset != at) {
      memmove(RowAddress(s, at), RowAddress(s, rows[r].offset), len);
      rows[r].offset = at;
    }
    at += len;
  }
  s->editUsed = at - TEXT_BASE_BIAS;
}

// Moves at most one page of rows and stops before the given row. A return of 1 does not mean that
// every row before it has left the buffer.
int FlushEditBufferHeadUpTo(TextPageStore* s, uint32_t row) {
  if (s->firstEditRow == NO_ROW || row <= s->firstEditRow) return 1;
  RowEntry* rows = s->rows;
  uint32_t first = s->firstEditRow;
  if ((rows[first].offset - TEXT_BASE_BIAS) % TEXT_PAGE_BYTES) g_dwBugDetection |= BUG_EDIT_HEAD_ALIGN;
  uint32_t r = first;
  uint32_t total = 0;
  while (r < row && r <= s->lastEditRow && total + RowLength(&rows[r]) <= TEXT_PAGE_BYTES) total += RowLength(&rows[r++]);
  if (r == first) return 1;
  uint32_t end = rows[first].offset + total;
  if (!MoveEditRowsToPage(s, first, r)) return 0;
  if (r > s->lastEditRow) {
    EmptyEditBuffer(s);
    return 1;
  }
  if (rows[r].offset != end) g_dwBugDetection |= BUG_EDIT_NOT_BACK_TO_BACK;
  uint32_t shift = rows[r].offset - TEXT_BASE_BIAS;
  memmove(s->editBuffer, s->editBuffer + shift, s->editUsed - shift);
  for (uint32_t k = r; k <= s->lastEditRow && k <= row; k++) rows[k].offset -= shift;
  s->editUsed -= shift;
  s->firstEditRow = r;
  return 1;
}

// --- appending at the end ------------------------------------------------------------

int OpenAppendPage(TextPageStore* s) {
  if (s->appendPage) return 1;
  // The last row goes to a page of its own bytes: out of the edit buffer, and out of a
  // page that the swap file also holds (that copy would go stale).
  if ((s->lastEntry->flags & (ROW_RESIDENT | ROW_SWAP_VALID)) != ROW_RESIDENT && !OpenRowsForEdit(s, s->lastRow))
    return 0;
  if ((s->lastEntry->flags & ROW_IN_EDIT) && !FlushEditBuffer(s)) return 0;
  uint32_t first = PageRunStart(s, s->lastRow);
  s->appendPage = s->rows[first].offset;
  // Bytes taken up to the end of the last row: a last row at 100 with 20 bytes gives 120, and the
  // next row starts there.
  s->appendUsed = s->lastEntry->offset + RowLength(s->lastEntry) - s->appendPage;
  s->appendFirstRow = first;
  if (PagesProtected(s)) {
    DWORD old;
    VirtualProtect(PageAddress(s, s->appendPage), TEXT_PAGE_BYTES, PAGE_READWRITE, &old);
  }
  return 1;
}

// Cuts bytes off the end of the last row while its page is open. It refuses with 0, changing
// nothing, unless that row ends exactly at appendUsed; the space could not be handed back
// otherwise.
int TrimAppendedLastRow(TextPageStore* s, uint32_t bytes) {
  RowEntry* e = s->lastEntry;
  const uint32_t length = RowLength(e);
  if (!s->appendPage || length < bytes || (e->flags & (ROW_RESIDENT | ROW_IN_EDIT)) != ROW_RESIDENT ||
      e->offset + length != s->appendPage + s->appendUsed)
    return 0;
  s->appendUsed -= bytes;
  // The length sits in the low bits of flags, so the other flags are kept while it is replaced.
  e->flags = (e->flags & ~ROW_LENGTH_MASK) | (length - bytes);
  // The cached colours may belong to the row in its longer form.
  s->text->colorCacheRow = NO_ROW;
  return 1;
}

// Leaves the full page and starts another for this row. If no page can be had it returns 0 with
// the row's entry restored, but the append page is closed by then.
int PlaceAppendedRowInNewPage(TextPageStore* s, uint32_t row, const char* bytes, uint32_t length, uint32_t flags) {
  // The row's entry must not look like a page row while a page is found: an eviction
  // walks the runs, and may hand back the page just left.
  RowEntry kept = s->rows[row];
  s->rows[row].flags = 0;
  ProtectPage(s, s->appendPage, PAGE_READONLY);
  s->appendPage = 0;   // the page left may go now
  uint32_t page = AcquireTextPage(s);
  if (!page) {
    s->rows[row] = kept;
    return 0;
  }
  s->appendPage = page;
  s->appendUsed = 0;
  s->appendFirstRow = NO_ROW;
  return PlaceAppendedRow(s, row, bytes, length, flags);
}

// --- the commit-ahead thread ---------------------------------------------------------

void StartCommitAhead(TextPageStore* s, uint64_t textBytes) {
  // Does nothing if a thread already runs or the ranges do not exist yet. A textBytes of 0 means
  // the size is unknown, and the thread may then go up to the whole budget.
  if (s->commitAhead || !s->rangeBase || !s->rowTableBase || !s->text) return;
  CommitAheadPlan plan = {};
  plan.firstPage = s->firstPage;
  plan.pagesFrom = s->committedAhead;
  plan.pagesEnd = s->budget;
  plan.pagesAhead = COMMIT_AHEAD_PAGES;
  plan.table = s->rowTableBase;
  plan.tableFrom = s->rowTableCommitted;
  plan.tableReserved = (uint32_t)s->text->rowTableReserved;
  plan.tableAhead = COMMIT_AHEAD_TABLE;
  plan.knobs = Knobs(s);
  if (textBytes) {
    // Rows do not cross pages: an eighth more for the ends of pages that a row did not fit.
    uint64_t pages = (textBytes + textBytes / 8) / TEXT_PAGE_BYTES + 2;
    if ((uint64_t)s->committedPages + pages < (uint64_t)s->budget) plan.pagesEnd = s->committedPages + (int32_t)pages;
    // The lead is a 32nd of the text, kept between a minimum and the two COMMIT_AHEAD limits, so a
    // small file does not commit memory it will not use. For 64 MB of text it is 2 MB.
    uint64_t ahead = textBytes / 32;
    if (ahead / TEXT_PAGE_BYTES < (uint64_t)COMMIT_AHEAD_PAGES)
      plan.pagesAhead = ahead / TEXT_PAGE_BYTES < 8 ? 8 : (int32_t)(ahead / TEXT_PAGE_BYTES);
    if (ahead < COMMIT_AHEAD_TABLE) plan.tableAhead = ahead < 65536 ? 65536 : (uint32_t)ahead;
  }
  plan.crew = textBytes >= KnobTouchCrewFrom(Knobs(s));
  s->commitAhead = CommitAheadStart(&plan);
}

// Call this before pages or the row table are decommitted or released. It takes over the thread's
// progress, then gives back what was committed past the real use.
void StopCommitAhead(TextPageStore* s) {
  if (!s->commitAhead) return;
  int32_t pages = 0;
  uint32_t table = 0;
  const int stopped = CommitAheadStop(s->commitAhead, &pages, &table);
  s->commitAhead = nullptr;
  if (pages > s->committedAhead) s->committedAhead = pages;
  if (!stopped) {
    // It may still commit and touch: nothing of the two ranges is given back, ever.
    s->rangeLeft = s->tableLeft = 1;
    return;
  }
  // Pages committed ahead that no row took go again.
  if (s->committedAhead > s->committedPages) {
    VirtualFree(s->firstPage + (size_t)s->committedPages * TEXT_PAGE_BYTES,
                (SIZE_T)(s->committedAhead - s->committedPages) * TEXT_PAGE_BYTES, MEM_DECOMMIT);
    s->committedAhead = s->committedPages;
  }
  // What it committed of the row table past the rows' use goes again: the table's
  // committed size is what a kept swap file keeps.
  uint32_t keep = (s->rowTableCommitted + 4095) & ~4095u;   // whole system pages of rows stay
  if (table > keep) VirtualFree(s->rowTableBase + keep, table - keep, MEM_DECOMMIT);
}

int CommitAheadRuns(const TextPageStore* s) { return s->commitAhead != nullptr; }

// The thread's progress reaches the store's own counts only now and then, so the larger of each
// pair is taken. The edit buffer is not included.
uint64_t CommittedStoreBytes(const TextPageStore* s) {
  int32_t pages = s->committedAhead;
  uint32_t table = s->rowTableCommitted;
  if (s->commitAhead) {
    int32_t threadPages = 0;
    uint32_t threadTable = 0;
    CommitAheadCommitted(s->commitAhead, &threadPages, &threadTable);
    if (threadPages > pages) pages = threadPages;
    if (threadTable > table) table = threadTable;
  }
  return (uint64_t)pages * TEXT_PAGE_BYTES + table;
}

void CloseAppendPage(TextPageStore* s) {
  if (!s->appendPage) return;
  ProtectPage(s, s->appendPage, PAGE_READONLY);
  s->appendPage = 0;
}

// Empties all rows of the run that starts at this row; their entries stay, with length 0, so row
// numbers do not change. It returns 0 for an edit row or one that does not head a run.
int DropPageRows(TextPageStore* s, uint32_t row) {
  RowEntry* rows = s->rows;
  if ((rows[row].flags & ROW_IN_EDIT) || !(rows[row].flags & ROW_PAGE_FIRST)) return 0;
  uint32_t end = PageRunEnd(s, row);
  for (uint32_t r = row; r < end; r++) rows[r].flags &= ~ROW_LENGTH_MASK;
  // The row before may be in the edit buffer; after the flush it belongs to a page run that the
  // emptied rows can join.
  if (!FlushEditBuffer(s)) return 0;
  // Read after the flush, which may have evicted this run and changed its offset from a page to a
  // slot.
  uint32_t home = rows[row].offset;
  if ((rows[row].flags & ROW_RESIDENT) && !PageOnBoundary(s, home)) g_dwBugDetection |= BUG_DROP_ALIGN;
  int hadSwap = (rows[row].flags & ROW_SWAP_VALID) != 0;
  // The emptied rows join the run before them. Row 0 has none: its run keeps its page
  // (or slot) with no bytes, which is what an empty run is.
  if (row == 0) return 1;
  uint32_t before = PageRunStart(s, row - 1);
  uint32_t f = rows[before].flags;
  // If the run before is resident, the empty rows sit at the end of its last row; if it is out,
  // they take its slot number as the other rows do.
  uint32_t at = rows[row - 1].offset + ((f & ROW_RESIDENT) ? RowLength(&rows[row - 1]) : 0);
  rows[row].flags &= ~ROW_PAGE_FIRST;
  for (uint32_t r = row; r < end; r++) {
    rows[r].offset = at;
    rows[r].flags = (rows[r].flags & ~(ROW_RESIDENT | ROW_SWAP_VALID)) | (f & (ROW_RESIDENT | ROW_SWAP_VALID));
  }
  ReleaseTextPage(s, home, hadSwap);
  return 1;
}

// --- whole store ------------------------------------------------------------------
int ResetPageStore(TextPageStore* s) {
  StopCommitAhead(s);
  if (s->swapFile != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    SetFilePointerEx(s->swapFile, zero, nullptr, FILE_BEGIN);
    SetEndOfFile(s->swapFile);
  }
  TextHost* h = s->instance;
  uint32_t mb = h ? (h->cacheMax & 0xFFF) : 0;
  // A setting of 0 gives 32 pages, 16 gives 2048, and large ones stop at MAX_PAGE_BUDGET.
  int32_t budget = mb ? (int32_t)(mb * 128) : 32;
  if (budget > (int32_t)MAX_PAGE_BUDGET) budget = MAX_PAGE_BUDGET;
  s->budget = budget;
  if (s->freePages) TW_FREE(s->freePages);
  s->freePages = nullptr;
  s->freePageHandle = nullptr;
  s->freePageCount = s->freePageCapacity = 0;
  s->slotsUsed = 0;
  s->freeSlots = 0;
  s->committedPages = 0;
  s->committedAhead = 0;
  s->lowestFreeSlot = INT_MAX;
  s->lastEvictedRow = s->clockHand = 0;
  s->appendPage = 0;
  EmptyEditBuffer(s);
  // The 5 pages on top of the budget leave space for the edit buffer and the gap before the first
  // page.
  SIZE_T size = (SIZE_T)(budget + 5) * TEXT_PAGE_BYTES;
  if (s->rangeBase && !s->rangeLeft && s->editBuffer && (SIZE_T)s->rangeSize == size) {
    // A range of the size wanted is kept, with its edit buffer: only its pages go, and a
    // reset needs no memory of the system.
    VirtualFree(s->firstPage, size - FIRST_PAGE_GAP, MEM_DECOMMIT);
  } else {
    ReleaseRange(s);
    char* range = (char*)VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (!range || !TW_COMMIT(range, EDIT_BUFFER_BYTES)) {
      ShowOutOfMemory(h, __LINE__);
      if (range) VirtualFree(range, 0, MEM_RELEASE);
      s->editBuffer = nullptr;
      return 0;
    }
    s->rangeBase = range;
    s->rangeSize = (int32_t)size;
    s->editBuffer = range;
    s->firstPage = range + FIRST_PAGE_GAP;
  }
  char* range = s->rangeBase;
  // Offsets are added to this base, so TEXT_BASE_BIAS lands on the range's first byte, the edit
  // buffer. The subtraction is done on an integer because the result lies outside the allocation.
  // Each new range changes the base, so the text and the host are told.
  s->textBase = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(range) - TEXT_BASE_BIAS);
  if (s->text) s->text->textBase = s->textBase;
  if (h && h->textBaseChanged) h->textBaseChanged(h, s->textBase);
  return 1;
}

static int ReserveRows(CText* t, uint64_t bytes) {
  TextPageStore* s = t->store;
  // The old table goes first, so after a failure the text has no row table at all.
  ReleaseRowTable(s);
  s->rows = nullptr;
  t->rows = nullptr;
  s->rowTableCommitted = 0;
  if (bytes > 0x7FFFFFFFull) return 0;   // the table's sizes are kept in 32 bits
  char* base = (char*)VirtualAlloc(nullptr, (SIZE_T)bytes, MEM_RESERVE, PAGE_NOACCESS);
  if (!base) return 0;
  s->rowTableBase = base;
  s->rows = t->rows = (RowEntry*)base;
  t->rowTableReserved = (int32_t)bytes;
  return 1;
}

// With SPECIAL_CAREFUL_MEMORY the two save buffers live as long as the instance.
static int ReserveSaveBuffers(CText* t) {
  TextHost* h = t->instance;
  if (!h || !(h->specialFlags & SPECIAL_CAREFUL_MEMORY) || t->saveBuffer) return 1;
  t->saveBuffer = (char*)TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, SAVE_BUFFER_BYTES);
  t->saveEncodeBuffer = (char*)TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, SAVE_WORK_BYTES);
  if (t->saveBuffer && t->saveEncodeBuffer) return 1;
  ShowOutOfMemory(h, __LINE__);
  return 0;
}

// Reserves address space for the most rows allowed, so the table can grow in place and row
// pointers stay valid; memory is committed by GrowRowTable. If a limit above 1000000 cannot be
// reserved, the host's setting is lowered to 1000000 and tried once more.
int ReserveRowTable(CText* t) {
  TextHost* h = t->instance;
  int32_t count = h && h->maxLine > 20 ? h->maxLine : 1000000;
  t->maxLastRow = count - 10;
  if (ReserveRows(t, ((uint64_t)count + 522) * 16)) return ReserveSaveBuffers(t);
  if (count > 1000000) {
    ShowTextMessage(h, "Not enough memory.\nRetry by small setting of "
                       "[Other]-[Environment]-[Environment]-[Editable Maximum line count].");
    if (h) h->maxLine = 1000000;
    t->maxLastRow = 999990;
    // The same formula for the fallback limit: (1000000 + 522) * 16.
    if (ReserveRows(t, 16008352)) return ReserveSaveBuffers(t);
  }
  ShowOutOfMemory(h, __LINE__);
  return 0;
}

// Adds to the committed part of the table, by more than asked where possible: a request for 16
// bytes commits at least 65536, room for 4096 rows of 16 bytes. It returns 0 when the reservation
// is used up or the system refuses.
int GrowRowTable(CText* t, uint32_t bytes) {
  TextPageStore* s = t->store;
  // At least 64 KB at once: a load grows the table a row at a time, and each commit is a
  // call into the system.
  uint32_t want = (bytes + TEXT_PAGE_BYTES - 1) / TEXT_PAGE_BYTES * TEXT_PAGE_BYTES;
  if (want < 65536) want = 65536;
  uint32_t reserved = (uint32_t)t->rowTableReserved;
  // Cut to what is left of the reservation; a cut to nothing is the failure below.
  if (s->rowTableCommitted + want > reserved) want = reserved - s->rowTableCommitted;
  if (want == 0) return 0;
  // While a load runs the commit-ahead thread commits the table.
  if (s->commitAhead &&
      CommitAheadTable(s->commitAhead, (uint32_t)s->rowCount * sizeof(RowEntry), s->rowTableCommitted + want) >=
          s->rowTableCommitted + want) {
    s->rowTableCommitted += want;
    return 1;
  }
  // Reached without a thread, and also when the thread has not got as far as this call needs.
  if (!TW_COMMIT(s->rowTableBase + s->rowTableCommitted, want)) return 0;
  s->rowTableCommitted += want;
  return 1;
}

// Brings the store to its smallest valid state: one row with "[EOF]" in the edit buffer. It serves
// for the first start and for emptying a used document; a big enough row table is kept and shrunk
// to its first 4096 bytes, or 256 rows.
int InitEmptyText(CText* t) {
  TextPageStore* s = t->store;
  TextHost* h = t->instance;
  t->colorCacheRow = NO_ROW;
  if (!ResetPageStore(s)) return 0;
  int32_t count = h && h->maxLine > 20 ? h->maxLine : 1000000;
  if (!s->rowTableBase || (uint64_t)t->rowTableReserved < ((uint64_t)count + 10) * 16) {
    if (!ReserveRows(t, ((uint64_t)count + 10) * 16)) {
      ShowOutOfMemory(h, __LINE__);
      return 0;
    }
  } else if (s->rowTableCommitted > 4096 && !s->tableLeft) {
    // Skipped when a thread that did not stop may still touch the table.
    VirtualFree(s->rowTableBase + 4096, s->rowTableCommitted - 4096, MEM_DECOMMIT);
    s->rowTableCommitted = 4096;
  }
  if (s->rowTableCommitted < 4096) {
    if (!TW_COMMIT(s->rowTableBase, 4096)) {
      ShowOutOfMemory(h, __LINE__);
      return 0;
    }
    s->rowTableCommitted = 4096;
  }
  t->maxLastRow = count - 10;
  RowEntry* rows = s->rows;
  rows[0].offset = TEXT_BASE_BIAS;
  // The 5 is the row's length, held in the low bits beside the flags, and must match the bytes
  // copied and editUsed.
  rows[0].flags = ROW_RESIDENT | ROW_IN_EDIT | ROW_LINE_END | 5;
  memcpy(s->editBuffer, kEofBytes, 5);
  s->editUsed = 5;
  s->firstEditRow = s->lastEditRow = 0;
  s->rowCount = 1;
  s->lastRow = 0;
  s->lastEntry = rows;
  s->lineLimitHit = 0;
  s->keptSwapInitFlag = 0;
  s->loadProblem = 0;
  s->loadLossy = 0;
  memset(s->keptSettings, 0, sizeof s->keptSettings);
  t->lineLimitReached = 0;
  t->statusFlags = 0;
  t->lastInsertFailure = 0;
  t->spareCount = 0;
  t->firstSpareRow = 0;
  t->escapesPresent = 0;
  t->lineCacheRow = 0;
  t->lineCacheLine = 0;
  if (h && h->emptyTextReset) h->emptyTextReset(h);
  FreeFoldList(t);
  FreeAllMarkerLayers(t);
  ResetWidestRowWidth(t);
  return 1;
}

// Frees all the store owns, the swap file included, and leaves the fields empty, so a second call
// finds nothing to free.
void FreeTextStore(CText* t) {
  TextPageStore* s = t->store;
  // Before the table is released, because the result decides whether the memory may be given back
  // or has to be left to the thread.
  StopCommitAhead(s);
  ReleaseRowTable(s);
  s->rows = t->rows = nullptr;
  s->rowTableCommitted = 0;
  s->rowCount = 0;
  FreeFoldList(t);
  FreeAllMarkerLayers(t);
  if (t->saveBuffer) TW_FREE(t->saveBuffer);
  if (t->saveEncodeBuffer) TW_FREE(t->saveEncodeBuffer);
  t->saveBuffer = t->saveEncodeBuffer = nullptr;
  CloseSwapFile(s, 0);
  if (s->freePages) TW_FREE(s->freePages);
  s->freePages = nullptr;
  s->freePageCount = s->freePageCapacity = 0;
  EmptyEditBuffer(s);
}
