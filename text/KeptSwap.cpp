/*
 * Closing a document appends the store's slot and row tables behind the pages in its swap file and
 * notes in the recent-file record where they start and under which conditions they hold. Opening
 * the same path compares that record with the document, the swap file and the current settings,
 * then reads the tables back into the store in place of a normal load. Both directions share the
 * record lookup, the layout signature and the settings block, so a change to what one side writes
 * must be matched on the other. A record is used for one reopen attempt: it is forgotten before
 * the tables are read, whatever the outcome.
 */
#include "text/KeptSwap.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "files/EncodingKinds.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/EnvSwitchBits.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include <limits.h>
#include <string.h>

namespace {

bool SameText(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }

// Gives the index of the record whose name equals docPath without regard to case, or -1. A null or
// empty path and a missing record table also give -1, and empty records are skipped.
int FindRecord(KeptSwap* k, const char* docPath) {
  if (!k->records || !docPath || !docPath[0]) return -1;
  for (int i = 0; i < RECENT_FILES; ++i) {
    // The record's name field may fill its whole width without a NUL, so it is compared through a
    // copy one byte longer.
    char name[sizeof k->records[i].name + 1];
    memcpy(name, k->records[i].name, sizeof k->records[i].name);
    name[sizeof k->records[i].name] = 0;
    if (name[0] && SameText(name, docPath)) return i;
  }
  return -1;
}

// A read that succeeds but delivers fewer bytes than asked counts as failure, so a truncated tail
// is never taken as complete.
bool ReadExact(HANDLE h, void* out, DWORD n) {
  DWORD got = 0;
  return ReadFile(h, out, n, &got, nullptr) && got == n;
}

bool WriteExact(HANDLE h, const void* data, DWORD n) {
  DWORD done = 0;
  return WriteFile(h, data, n, &done, nullptr) && done == n;
}

// Looks the path up in its directory without opening the file, which is how size and last-write
// time are obtained here. The search handle is closed at once; found is meaningful only on true.
bool FindEntry(const char* path, FINDDATATEXT* found) {
  HANDLE h = FindFirstFileText(path, found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

// Joins the two halves into one comparable number: high 1 and low 2 give 0x100000002.
uint64_t TimeValue(const FILETIME& t) { return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime; }

void SwapCountChanged(CText* t, int delta) {
  TextHost* h = t->instance;
  g_nLiveSwapFiles += delta;
  if (h && h->swapFileCountChanged) h->swapFileCountChanged(h, delta);
}

// Clears only the swap name and the kept flag. The other fields stay readable, and the reopen
// relies on that when it takes the table offset, encoding and escape flag from the record
// afterwards.
void ForgetRecord(KeptSwap* k, int index) {
  k->records[index].swapName[0] = 0;
  k->records[index].flags &= ~RECENT_FLAG_SWAP_KEPT;
  if (k->historyUpdate) k->historyUpdate(k->context, index, nullptr);
}

// The tables of a kept file, checked before the store takes them: every count within
// the file and the reservations, every row a slot that holds a page, every page run
// within its page, the last row ending in "[EOF]" (behind the text of a last line without
// a line end; alone in a file kept by an earlier version, which the reopen joins).
bool ValidTables(CText* t, HANDLE file, int64_t tailAt, const KeptSwapHeader& h, const uint32_t* slots,
                 const RowEntry* rows, uint32_t tableBytes) {
  // At least one row is required, because the checks below read rows[0] and the last row.
  if (h.rowCount < 1 || (int64_t)h.rowCount > (int64_t)t->maxLastRow + 1) return false;
  // The row product is formed in 64 bits so that a huge rowCount cannot wrap. tableBytes may
  // exceed the rows in use, since the whole committed table is written.
  if ((uint64_t)h.rowCount * sizeof(RowEntry) > tableBytes || tableBytes > (uint32_t)t->rowTableReserved) return false;
  // Pages lie in front of the tail, slot n at n * TEXT_PAGE_BYTES, so all slots together must end
  // at or before tailAt.
  if ((int64_t)h.slotsUsed * TEXT_PAGE_BYTES > tailAt || h.freeSlots > h.slotsUsed) return false;
  uint32_t free = 0;
  for (uint32_t i = 0; i < h.slotsUsed; ++i) {
    if (slots[i] == SLOT_FREE) ++free;
    else if (slots[i] != 0) return false;
  }
  if (free != h.freeSlots) return false;
  if (h.lowestFreeSlot != (uint32_t)INT_MAX && h.lowestFreeSlot > h.slotsUsed) return false;
  // One byte per slot records that a page run has begun there. The extra byte keeps the size above
  // zero when no slot is used.
  char* seen = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, h.slotsUsed + 1));
  if (!seen) return false;
  bool ok = (rows[0].flags & ROW_PAGE_FIRST) != 0;
  uint32_t runBytes = 0, runSlot = 0;
  for (uint32_t r = 0; ok && r < h.rowCount; ++r) {
    uint32_t f = rows[r].flags;
    uint32_t slot = rows[r].offset;
    // No page is in memory after a reopen, so a row marked resident or in the edit buffer would
    // point at nothing. A CR or LF flag is accepted only together with the line-end flag.
    if ((f & (ROW_RESIDENT | ROW_IN_EDIT)) || !(f & ROW_SWAP_VALID) || RowLength(&rows[r]) > MAX_ROW_BYTES ||
        ((f & (ROW_CR | ROW_LF)) && !(f & ROW_LINE_END)) || slot >= h.slotsUsed || slots[slot] != 0) {
      ok = false;
      break;
    }
    if (f & ROW_PAGE_FIRST) {
      // A second run starting in the same slot is refused: two runs would share one page.
      if (seen[slot]++) ok = false;
      runSlot = slot;
      runBytes = 0;
    } else if (slot != runSlot) {
      ok = false;
    }
    // Row lengths add up over a run. A row stores no position of its own within the page; it
    // follows from the lengths before it, so the sum must stay within the page.
    runBytes += RowLength(&rows[r]);
    if (runBytes > TEXT_PAGE_BYTES) ok = false;
  }
  TW_FREE(seen);
  const RowEntry& last = rows[h.rowCount - 1];
  if (!ok || RowLength(&last) < 5 || !(last.flags & ROW_LINE_END)) return false;
  // The mark's bytes, read from the end of the last row in its page.
  uint32_t first = h.rowCount - 1;
  while (first > 0 && !(rows[first].flags & ROW_PAGE_FIRST)) --first;
  // The mark is the last 5 bytes of the last row. With rows of 100 and 25 bytes in the final run,
  // it starts at 25 - 5 + 100 = 120 within the page, to which the slot's file position is added.
  uint32_t at = RowLength(&last) - 5;
  for (uint32_t r = first; r + 1 < h.rowCount; ++r) at += RowLength(&rows[r]);
  LARGE_INTEGER pos;
  pos.QuadPart = (LONGLONG)last.offset * TEXT_PAGE_BYTES + at;
  char eof[5];
  return SetFilePointerEx(file, pos, nullptr, FILE_BEGIN) && ReadExact(file, eof, 5) && !memcmp(eof, "[EOF]", 5);
}

}  // namespace

void FillSwapSettingsBlock(SwapSettingsBlock* b, int allTry, int listUp, int autoCharCode, const char* accdFlag,
                           const char* accdOrder, int senseXml, int senseHtml, int senseBom, uint8_t defaultEncode,
                           const uint8_t recycle[2]) {
  // Blocks are compared as a whole with memcmp on reopening, so unused bytes of the text fields
  // and the reserved bytes must be zero.
  memset(b, 0, sizeof *b);
  b->autoCharCodeAllTry = (uint8_t)allTry;
  b->autoCharCodeListUp = (uint8_t)listUp;
  b->autoCharCode = (uint8_t)autoCharCode;
  // Fixed-width fields, not necessarily ended by a NUL.
  if (accdFlag) memcpy(b->accdFlag, accdFlag, strnlen(accdFlag, sizeof b->accdFlag));
  if (accdOrder) memcpy(b->accdOrder, accdOrder, strnlen(accdOrder, sizeof b->accdOrder));
  b->senseXmlLoad = (uint8_t)senseXml;
  b->senseHtmlLoad = (uint8_t)senseHtml;
  b->senseBom = (uint8_t)senseBom;
  b->defaultEncode = defaultEncode;
  if (recycle) memcpy(b->recycleEncode, recycle, 2);
  b->tag = SWAP_SETTINGS_TAG;
}

// Packs the layout settings that decide where rows break into one word. Width 80 and tab width 4
// give 0x03040050; a proportional font makes it 0x43040050. The width is cut to 16 bits and the
// tab width to 8.
uint32_t SwapSettingsSignature(CText* t, const TextIoSettings* settings) {
  uint32_t v = (uint32_t)(uint16_t)FlowWidth(t) | (uint32_t)(t->layout.tabWidth & 0xFF) << 16 | 0x03000000u;
  if (settings && settings->proportionalFont) v |= 1u << 30;
  if (t->layout.flowRules && t->layout.flowRules->kinsoku) v |= 1u << 31;
  return v;
}

// Keeping is attempted only when every condition in allowed holds; each path, kept or not, then
// runs through the same reset at the end. A null k just rules out keeping.
int KeepSwapFileForReopen(KeptSwap* k, CText* t, const char* docPath) {
  TextPageStore* s = t->store;
  const TextIoSettings* set = k ? k->settings : nullptr;
  int kept = 0;
  int index = k ? FindRecord(k, docPath) : -1;
  // Counts pages in memory plus slots in the swap file, as an estimate of the text's size for the
  // minimum below.
  uint64_t pages = (uint64_t)(s->committedPages - s->freePageCount) + (uint64_t)(s->slotsUsed > 0 ? s->slotsUsed : 0);
  char swapFolder[MAX_PATH] = "";
  if (!(s->instance && (s->instance->specialFlags & SPECIAL_SWAP_IN_PROGRAM_FOLDER))) GetTempPathText(MAX_PATH, swapFolder);
  bool allowed = set && set->leaveTemp && set->keptSwapAllowed && docPath && docPath[0] && index >= 0 &&
                 pages * TEXT_PAGE_BYTES >= KEPT_SWAP_MIN_BYTES && !k->writeErrorReported && !s->blanksChanged &&
                 !s->lineLimitHit && !set->iniSettings && !k->columnMode && !(set->autoCharCode && s->loadProblem) && !s->loadLossy &&
                 (s->swapFile == INVALID_HANDLE_VALUE ||
                  (swapFolder[0] && !_strnicmp(s->swapPath, swapFolder, strlen(swapFolder))));
  if (allowed) {
    RECENT_FILE_RECORD* rec = &k->records[index];
    // The edit buffer goes back into pages first, then all pages go to the file. The rows then
    // hold slot numbers, the only form the reopen accepts.
    FlushEditBuffer(s);
    SwapOutAllPages(s);
    char drive[4] = {docPath[0], ':', '\\', 0};
    // Only a drive-letter path is looked up: "C:\a.txt" asks about "C:\". A network path has no
    // colon in second place, counts as unknown and is not kept.
    UINT type = docPath[1] == ':' ? GetDriveTypeA(drive) : DRIVE_UNKNOWN;
    FINDDATATEXT doc;
    if ((type == DRIVE_FIXED || type == DRIVE_RAMDISK) && s->swapFile != INVALID_HANDLE_VALUE &&
        strlen(s->swapPath) <= KEPT_SWAP_PATH_MAX && FindEntry(docPath, &doc) &&
        TimeValue(doc.ftLastWriteTime) == TimeValue(k->recordedTime) && doc.nFileSizeHigh == 0) {
      // The record can name one kept file, so an earlier one is deleted before its name is lost,
      // unless it is the very file being kept now.
      if (rec->swapName[0]) {
        char old[sizeof rec->swapName + 1];
        memcpy(old, rec->swapName, sizeof rec->swapName);
        old[sizeof rec->swapName] = 0;
        if (CompareNoCase(old, s->swapPath)) DeleteFileText(old);
        rec->swapName[0] = 0;
      }
      LARGE_INTEGER zero, end;
      zero.QuadPart = 0;
      KeptSwapHeader h = {KEPT_SWAP_KIND, (uint32_t)s->rowCount, (uint32_t)s->slotsUsed, s->freeSlots, s->lowestFreeSlot};
      uint32_t tableBytes = s->rowTableCommitted;
      // Moving by zero from the end yields the tail's position in end. It must stay below
      // 0x7FFFFFFF because the record stores it as a signed 32-bit value.
      bool written = SetFilePointerEx(s->swapFile, zero, &end, FILE_END) && end.QuadPart < 0x7FFFFFFF &&
                     WriteExact(s->swapFile, &h, sizeof h) &&
                     WriteExact(s->swapFile, &k->settingsBlock, sizeof k->settingsBlock) &&
                     WriteExact(s->swapFile, s->slots, (DWORD)s->slotsUsed * 4) && WriteExact(s->swapFile, &tableBytes, 4) &&
                     WriteExact(s->swapFile, s->rows, tableBytes);
      // The handle is closed before the directory entry is read, so that the recorded time and
      // size are those of the finished file, tail included.
      CloseHandle(s->swapFile);
      s->swapFile = INVALID_HANDLE_VALUE;
      FINDDATATEXT swap;
      if (written && FindEntry(s->swapPath, &swap)) {
        // The document's time and size are stored inverted, and the reopen inverts them again
        // before comparing.
        rec->docTimeNot = ~TimeValue(doc.ftLastWriteTime);
        rec->docSizeNot = (int32_t)~doc.nFileSizeLow;
        rec->swapTime = TimeValue(swap.ftLastWriteTime);
        rec->swapSize = (int32_t)swap.nFileSizeLow;
        rec->swapCheck = (int32_t)SwapSettingsSignature(t, set);
        rec->flags = (rec->flags & ~0xFFFF) | t->encoding | (set->viewCharset & 0xFF) << 8;
        rec->flags = (rec->flags & ~KEPT_NO_ESCAPES) | (t->escapesPresent ? 0 : KEPT_NO_ESCAPES);
        rec->flags &= ~RECENT_FLAG_SWAP_KEPT;
        rec->swapTableOffset = (int32_t)end.QuadPart;
        CopyTextBounded(rec->swapName, s->swapPath, sizeof rec->swapName);
        CopyTextBounded(rec->keptText, set->fontFace, sizeof rec->keptText);
        rec->keptValue = set->fontSize;
        if (k->historyUpdate) k->historyUpdate(k->context, index, rec);
        // With the handle invalid and the path empty, the store no longer refers to the file, and
        // CloseSwapFile below leaves it on disk.
        s->swapPath[0] = 0;
        SwapCountChanged(t, -1);
        kept = 1;
      } else {
        // Open it again so that it is deleted below.
        s->swapFile = CreateFileText(s->swapPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (s->swapFile == INVALID_HANDLE_VALUE) {
          DeleteFileText(s->swapPath);
          s->swapPath[0] = 0;
          SwapCountChanged(t, -1);
        }
      }
    }
  }
  ResetPageStore(s);
  CloseSwapFile(s, 1);   // deletes the file unless it was kept
  InitEmptyText(t);
  return kept;
}

int ReopenKeptSwapFile(KeptSwap* k, CText* t, const char* docPath, uint8_t requestedEncoding) {
  TextPageStore* s = t->store;
  const TextIoSettings* set = k->settings;
  if (!set || set->fileEventMacro || k->columnMode) return 0;
  int index = FindRecord(k, docPath);
  if (index < 0) return 0;
  RECENT_FILE_RECORD* rec = &k->records[index];
  char swapPath[sizeof rec->swapName + 1];
  memcpy(swapPath, rec->swapName, sizeof rec->swapName);
  swapPath[sizeof rec->swapName] = 0;
  if (!swapPath[0]) return 0;
  // The store's own swap file is dropped first, since its handle and path are replaced further
  // down.
  CloseSwapFile(s, 1);
  FINDDATATEXT swap, doc;
  bool usable = FindEntry(swapPath, &swap) && TimeValue(swap.ftLastWriteTime) == rec->swapTime &&
                swap.nFileSizeLow == (DWORD)rec->swapSize;
  if (usable && FindEntry(docPath, &doc)) {
    int requested = EncodeByteKind(requestedEncoding);
    int keptKind = rec->flags & ENCODE_KIND_MASK;
    // A requested encoding must equal the kept one. Without a request, automatic detection
    // combined with a non-empty eucDrives forces a normal load, as does a Unicode kind on either
    // side. Font name and size count only if the signature has bit 30, the proportional font,
    // because only then do they affect the layout.
    bool reject = (requested && requested != keptKind) || (!requested && set->autoCharCode && set->eucDrives && set->eucDrives[0]) ||
                  IsUnicodeEncodingKind(requested) || IsUnicodeEncodingKind(keptKind) ||
                  (uint32_t)rec->swapCheck != SwapSettingsSignature(t, set) ||
                  ((rec->swapCheck & (1 << 30)) &&
                   (strncmp(rec->keptText, set->fontFace, sizeof rec->keptText) || rec->keptValue != set->fontSize)) ||
                  ((rec->flags >> 8) & 0xFF) != (set->viewCharset & 0xFF) ||
                  TimeValue(doc.ftLastWriteTime) != ~rec->docTimeNot || doc.nFileSizeLow != (DWORD)~rec->docSizeNot;
    usable = !reject;
  } else {
    usable = false;
  }
  if (!usable) {
    DeleteFileText(swapPath);
    s->swapPath[0] = 0;
    ForgetRecord(k, index);
    return 0;
  }
  ForgetRecord(k, index);
  HANDLE file = CreateFileText(swapPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int64_t tailAt = rec->swapTableOffset;
  LARGE_INTEGER at;
  at.QuadPart = tailAt;
  KeptSwapHeader h;
  SwapSettingsBlock block;
  bool ok = tailAt > 0 && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadExact(file, &h, sizeof h);
  // The older kind has no settings block, so its slot table follows the header directly.
  if (ok && h.kind == KEPT_SWAP_KIND) ok = ReadExact(file, &block, sizeof block) && !memcmp(&block, &k->settingsBlock, sizeof block);
  else if (ok && h.kind != KEPT_SWAP_KIND_OLD) ok = false;
  // These bounds come before any allocation. Below 0x10000000 slots, the byte count slotsUsed * 4
  // stays within 32 bits.
  ok = ok && (int64_t)h.rowCount < (int64_t)t->maxLastRow + 10 && h.slotsUsed < 0x10000000u;
  uint32_t* slots = nullptr;
  uint32_t tableBytes = 0;
  if (ok) {
    // Rounds up to whole steps of 512: 513 slots give 1024, and zero slots still get 512.
    uint32_t capacity = (h.slotsUsed + 511) / 512 * 512;
    if (!capacity) capacity = 512;
    slots = static_cast<uint32_t*>(TW_ALLOC(LMEM_FIXED, capacity * 4));
    ok = slots && ReadExact(file, slots, h.slotsUsed * 4) && ReadExact(file, &tableBytes, 4) &&
         tableBytes <= (uint32_t)t->rowTableReserved && tableBytes % sizeof(RowEntry) == 0;
    if (ok && tableBytes > s->rowTableCommitted && !GrowRowTable(t, tableBytes - s->rowTableCommitted)) {
      TextHost* host = t->instance;
      if (host && host->showOutOfMemory) host->showOutOfMemory(host, __LINE__);
      ok = false;
    }
    // The table is read into the store's own (already reserved and committed) rows.
    ok = ok && tableBytes <= s->rowTableCommitted && ReadExact(file, s->rows, tableBytes) &&
         ValidTables(t, file, tailAt, h, slots, s->rows, tableBytes);
    if (ok) {
      // The new table now belongs to the store. Setting the local pointer to null keeps the
      // TW_FREE after this block from releasing it.
      TW_FREE(s->slots);
      s->slots = slots;
      s->slotHandle = slots;
      s->slotCapacity = (int32_t)capacity;
      slots = nullptr;
    }
  }
  TW_FREE(slots);
  if (!ok) {
    CloseHandle(file);
    DeleteFileText(swapPath);
    InitEmptyText(t);   // the rows may hold what the file had
    return 0;
  }
  // Cuts the tail off, so the file again consists of pages only and can grow from there.
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  s->swapFile = file;
  CopyTextBounded(s->swapPath, swapPath, sizeof s->swapPath);
  s->slotsUsed = (int32_t)h.slotsUsed;
  s->freeSlots = h.freeSlots;
  s->lowestFreeSlot = h.lowestFreeSlot;
  s->editUsed = 0;
  s->firstEditRow = s->lastEditRow = NO_ROW;
  s->rowCount = (int32_t)h.rowCount;
  s->lastRow = h.rowCount - 1;
  s->lastEntry = &s->rows[s->lastRow];
  t->lineCacheLine = 0;
  t->encoding = (uint8_t)(rec->flags & 0xFF);
  t->escapesPresent = (rec->flags & KEPT_NO_ESCAPES) ? 0 : 1;
  // Balances the decrement made when the file was kept.
  SwapCountChanged(t, 1);
  // A file kept by an earlier version holds "[EOF]" in a row of its own after a last line
  // without a line end: the rows become those a fresh load makes.
  if (!JoinEndRowToLastLine(t)) {
    // The store owns the handle and path by now, so this failure goes through CloseSwapFile
    // instead of closing the handle directly.
    CloseSwapFile(s, 1);
    InitEmptyText(t);
    return 0;
  }
  if (k->reopened) k->reopened(k->context);
  return 1;
}
