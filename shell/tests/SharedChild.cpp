// Child process of SharedTests: one role per run, chosen by the first argument.
//   open                      OpenSharedMemory; exit code = result << 24 | code
//   helperzero <dll>          1 when the helper block is all zero, else 0
//   helperwrite <dll> <v>     writes v into the spare tail of the helper block, then waits
//                             for the event "TwTestRelease" (at most 10 s)
//   hold <mapping>            takes the lock of the list at the mapping's start, signals
//                             "TwTestHeld" and waits for "TwTestRelease" before unlocking
//   crash <mapping>           takes the lock and ends without releasing it
//   stress <mapping> <seed> <ops> [lists]  random changes to the lists under their locks
//   windows <mapping> <base> <seed> <ops>  claims, fills and removes window-table records
//                             and tab icons of frames base+1.. in a shared-block-sized
//                             mapping; exit code = faults its own records showed
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/SharedMemLink.h"
#include "shell/tests/StressArea.h"

namespace {

void* MapArea(const WCHAR* name, uint32_t bytes) {
  HANDLE h = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (!h) return nullptr;
  return MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
}

uint32_t g_seed;
uint32_t Next() {
  g_seed = g_seed * 1103515245u + 12345u;
  return g_seed >> 8;
}

int Stress(StressArea* area, int ops, int lists) {
  uint8_t buf[600];
  for (int i = 0; i < ops; i++) {
    int which = (int)(Next() % (uint32_t)lists);
    HistoryRef list = {area->lists[which], STRESS_LIST_BYTES};
    if (!ShareLock(list)) {
      InterlockedIncrement(&area->skipped);
      continue;
    }
    // Walks and changes under the lock; a second writer would show as a broken list.
    if (!HistoryCheck(list)) InterlockedIncrement(&area->broken);
    uint32_t op = Next() % 10;
    if (op < 5) {
      WCHAR text[40];
      int n = swprintf(text, 40, L"entry%u-%u", Next() % 60, Next() % (1 + Next() % 200));
      memcpy(buf + 6, text, 2 * (n + 1));
      HistoryAdd(list, buf, 0, (int)(op & 1), 20);
    } else if (op < 8) {
      int count = HistoryCount(list);
      if (count) HistoryRemoveAt(list, (int)(Next() % (uint32_t)count));
    } else if (op == 8) {
      int count = HistoryCount(list);
      uint8_t* rec = count ? HistoryGetAt(list, (int)(Next() % (uint32_t)count)) : nullptr;
      if (rec) HistorySetRecordFlags(rec, (uint16_t)(HistoryRecordFlags(rec) ^ HISTORY_FLAG_PINNED));
    } else {
      WCHAR text[40];
      int n = swprintf(text, 40, L"long-%u", Next() % 30);
      int pad = (int)(Next() % 200);
      uint16_t units[300];
      memcpy(units, text, 2 * n);
      for (int k = 0; k < pad; k++) units[n + k] = (uint16_t)('a' + k % 26);
      HistoryMakeStringRecord(buf, units, n + pad, 0);
      HistoryInsert(list, buf, 0, 20, 0, 0);
    }
    if (!HistoryCheck(list)) InterlockedIncrement(&area->broken);
    InterlockedIncrement(&area->done);
    ShareUnlock(list);
  }
  return 0;
}

void FillOwnRecord(WINDOW_RECORD* r, void* context) {
  const uint64_t frame = *static_cast<const uint64_t*>(context);
  // Written in several steps, as an editor fills its record.
  snprintf(r->fullName, sizeof r->fullName, "C:\\file-%llu.txt", (unsigned long long)frame);
  Sleep(0);
  snprintf(r->fileTitle, sizeof r->fileTitle, "file-%llu.txt", (unsigned long long)frame);
  r->modified = (int32_t)(frame & 1);
}

// The own frames listed must each have one record with their own texts and one icon; the
// removed ones none. Checked under the lock, where no other writer is between steps.
int CheckOwnRecords(TarnwickShareMem2ex* s, const uint64_t* frames, const int* listed, int n) {
  if (!LockSharedSmall()) return 1;
  int faults = 0;
  const int count = ShareWindowCount(s), icons = ShareIconCount(s);
  for (int k = 0; k < n; k++) {
    int records = 0, iconRecords = 0;
    for (int i = 0; i < count; i++) {
      if (s->windows[i].frame != frames[k]) continue;
      records++;
      char expected[64];
      snprintf(expected, sizeof expected, "C:\\file-%llu.txt", (unsigned long long)frames[k]);
      if (strcmp(s->windows[i].fullName, expected) != 0) faults++;
    }
    for (int i = 0; i < icons; i++)
      if (s->icons[i].frame == frames[k]) iconRecords += s->icons[i].icon == (frames[k] ^ 0x5A5A) ? 1 : 100;
    const int want = listed[k] ? 1 : 0;
    if (records != want || iconRecords != want) faults++;
  }
  UnlockSharedSmall();
  return faults;
}

int WindowTables(TarnwickShareMem2ex* s, uint64_t base, int ops) {
  constexpr int kOwn = 8;
  uint64_t frames[kOwn];
  int listed[kOwn] = {};
  for (int k = 0; k < kOwn; k++) frames[k] = base + 1 + k;
  SharedMemLink link = {};
  link.view = s;
  int faults = 0;
  for (int i = 0; i < ops; i++) {
    const int k = (int)(Next() % kOwn);
    if (!listed[k]) {
      if (!ShareUpdateWindowRecord(s, frames[k], FillOwnRecord, &frames[k])) faults += 1000;
      if (!ShareSetWindowIcon(s, frames[k], frames[k] ^ 0x5A5A)) faults += 1000;
      listed[k] = 1;
    } else if (Next() % 3 == 0) {
      link.frame = (HWND)(uintptr_t)frames[k];
      RemoveWindowFromSharedTables(&link);
      listed[k] = 0;
    } else {
      // A listed frame fills its record again, as a window does on every title change.
      if (!ShareUpdateWindowRecord(s, frames[k], FillOwnRecord, &frames[k])) faults += 1000;
    }
    if (i % 8 == 0) faults += CheckOwnRecords(s, frames, listed, kOwn);
  }
  faults += CheckOwnRecords(s, frames, listed, kOwn);
  for (int k = 0; k < kOwn; k++) {
    link.frame = (HWND)(uintptr_t)frames[k];
    if (listed[k]) RemoveWindowFromSharedTables(&link);
  }
  return faults;
}

}  // namespace

int wmain(int argc, WCHAR** argv) {
  if (argc < 2) return 100;
  if (!wcscmp(argv[1], L"open")) {
    SharedMemLink link = {};
    uint32_t code = 0;
    int result = OpenSharedMemory(&link, &code);
    return (result << 24) | (int)(code & 0xFFFFFF);
  }
  if (!wcscmp(argv[1], L"helperzero") && argc >= 3) {
    HMODULE lib = LoadLibraryW(argv[2]);
    typedef void* (*GetFn)();
    GetFn get = lib ? (GetFn)GetProcAddress(lib, HELPERMEM_EXPORT) : nullptr;
    const uint8_t* block = get ? (const uint8_t*)get() : nullptr;
    if (!block) return 101;
    for (uint32_t i = 0; i < HELPERMEM_SIZE; i++)
      if (block[i]) return 0;
    return 1;
  }
  if (!wcscmp(argv[1], L"helperwrite") && argc >= 4) {
    HMODULE lib = LoadLibraryW(argv[2]);
    typedef void* (*GetFn)();
    GetFn get = lib ? (GetFn)GetProcAddress(lib, HELPERMEM_EXPORT) : nullptr;
    TarnwickSharedMem* block = get ? (TarnwickSharedMem*)get() : nullptr;
    if (!block) return 101;
    uint32_t v = (uint32_t)_wtoi(argv[3]);
    memcpy(block->unused58402, &v, 4);
    HANDLE written = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"TwTestHeld");
    if (written) SetEvent(written);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, L"TwTestRelease");
    if (release) WaitForSingleObject(release, 10000);
    return 1;
  }
  if ((!wcscmp(argv[1], L"hold") || !wcscmp(argv[1], L"crash")) && argc >= 3) {
    StressArea* area = (StressArea*)MapArea(argv[2], sizeof(StressArea));
    if (!area) return 101;
    HistoryRef list = {area->lists[0], STRESS_LIST_BYTES};
    if (!ShareLock(list)) return 102;
    if (!wcscmp(argv[1], L"crash")) TerminateProcess(GetCurrentProcess(), 7);
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"TwTestHeld");
    if (held) SetEvent(held);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, L"TwTestRelease");
    if (release) WaitForSingleObject(release, 20000);
    ShareUnlock(list);
    return 1;
  }
  if (!wcscmp(argv[1], L"stress") && argc >= 5) {
    StressArea* area = (StressArea*)MapArea(argv[2], sizeof(StressArea));
    if (!area) return 101;
    g_seed = (uint32_t)_wtoi(argv[3]);
    int lists = argc >= 6 ? _wtoi(argv[5]) : STRESS_LISTS;
    if (lists < 1 || lists > STRESS_LISTS) lists = STRESS_LISTS;
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, L"TwTestGo");
    if (go) WaitForSingleObject(go, 10000);
    return Stress(area, _wtoi(argv[4]), lists);
  }
  if (!wcscmp(argv[1], L"windows") && argc >= 6) {
    TarnwickShareMem2ex* s = (TarnwickShareMem2ex*)MapArea(argv[2], sizeof(TarnwickShareMem2ex));
    if (!s) return 101;
    g_seed = (uint32_t)_wtoi(argv[4]);
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, L"TwTestGo");
    if (go) WaitForSingleObject(go, 10000);
    return WindowTables(s, (uint64_t)_wtoi(argv[3]), _wtoi(argv[5]));
  }
  return 100;
}
