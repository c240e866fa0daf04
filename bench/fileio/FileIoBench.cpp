// FileIoBench FILE [--kind N] [--save OUT] [--save-again OUT2] [--cache MB]
// FileIoBench --touch BYTES
// Opens FILE as the editor does: the file manager reads ahead on its thread, and the
// text store takes one decoded block per signal of the reader's event, as the main loop
// drives it; the window's first screen is 100 rows. Prints one line of
//   first-screen-ms  complete-ms  rows  peak-private-bytes  baseline-private-bytes  save-ms
//   kind  window-thread-cpu-ms  other-threads-cpu-ms  second-save-ms
// (the processor time of the load: the window's thread files the rows, and lays out those
// of the lines between the pieces the others laid out; the reader's thread and the pool
// threads read, decode and lay out, the store's helper commits pages)
// (the save of the loaded document to OUT when asked, through the document writer; and
// then to OUT2, on another disk or a memory file system, where the flush costs nothing).
// With --touch: the ms it takes to make every page of BYTES of fresh memory present and
// written, as the store does it (TouchCommittedPages, in its parts) but with a thread on
// every processor, which no load that fills as much memory can beat.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <stdio.h>
#include <string>
#include "bench/BenchSave.h"
#include "files/DocumentSave.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"
#include "text/CommitAhead.h"
#include "text/TextLoad.h"
#include "text/TextSave.h"

namespace {

LARGE_INTEGER g_frequency, g_start;
double g_firstScreenMs = -1;
TextPageStore* g_store;

double Elapsed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (double)(now.QuadPart - g_start.QuadPart) * 1000.0 / (double)g_frequency.QuadPart;
}

// Processor time in ms: of the calling thread, or of the whole process.
double CpuMs(bool process) {
  FILETIME created, ended, kernel, user;
  BOOL ok = process ? GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)
                    : GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  if (!ok) return 0;
  auto ms = [](FILETIME f) { return (double)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime) / 10000.0; };
  return ms(kernel) + ms(user);
}

SIZE_T PeakPrivate() {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PeakPagefileUsage;
}

// --touch: threads claim parts of the memory until none is left.
struct TouchJob {
  char* base;
  SIZE_T bytes;
  volatile LONG next;
};

DWORD WINAPI TouchParts(void* parameter) {
  TouchJob* job = static_cast<TouchJob*>(parameter);
  for (;;) {
    SIZE_T at = (SIZE_T)InterlockedIncrement(&job->next) - 1;
    if (at * TOUCH_PART_BYTES >= job->bytes) return 0;
    SIZE_T end = (at + 1) * TOUCH_PART_BYTES < job->bytes ? (at + 1) * TOUCH_PART_BYTES : job->bytes;
    TouchCommittedPages(job->base + at * TOUCH_PART_BYTES, (uint32_t)(end - at * TOUCH_PART_BYTES));
  }
}

int TouchFreshMemory(SIZE_T bytes) {
  TouchJob job = {};
  job.bytes = bytes;
  job.base = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!job.base) {
    fprintf(stderr, "--touch: cannot commit %llu bytes\n", (unsigned long long)bytes);
    return 3;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  DWORD count = info.dwNumberOfProcessors < MAXIMUM_WAIT_OBJECTS ? info.dwNumberOfProcessors : MAXIMUM_WAIT_OBJECTS;
  HANDLE threads[MAXIMUM_WAIT_OBJECTS];
  QueryPerformanceCounter(&g_start);
  DWORD started = 0;
  for (; started + 1 < count; ++started)
    if (!(threads[started] = CreateThread(nullptr, 16384, TouchParts, &job, 0, nullptr))) break;
  TouchParts(&job);
  WaitForMultipleObjects(started, threads, TRUE, INFINITE);
  printf("%.1f\t%lu\n", Elapsed(), started + 1);
  for (DWORD i = 0; i < started; ++i) CloseHandle(threads[i]);
  VirtualFree(job.base, 0, MEM_RELEASE);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  QueryPerformanceFrequency(&g_frequency);
  if (argc == 3 && !lstrcmpW(argv[1], L"--touch")) return TouchFreshMemory((SIZE_T)_wtoi64(argv[2]));
  if (argc < 2) {
    fprintf(stderr, "usage: FileIoBench FILE [--kind N] [--save OUT] [--save-again OUT2] [--cache MB]\n"
                    "       FileIoBench --touch BYTES\n");
    return 2;
  }
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  char path[MAX_PATH], savePath[MAX_PATH] = "", againPath[MAX_PATH] = "";
  WideCharToMultiByte(CP_ACP, 0, argv[1], -1, path, MAX_PATH, nullptr, nullptr);
  int kind = 0;
  uint32_t cache = 1024;
  for (int i = 2; i + 1 < argc; ++i) {
    if (!lstrcmpW(argv[i], L"--kind")) kind = _wtoi(argv[++i]);
    else if (!lstrcmpW(argv[i], L"--save")) WideCharToMultiByte(CP_ACP, 0, argv[++i], -1, savePath, MAX_PATH, nullptr, nullptr);
    else if (!lstrcmpW(argv[i], L"--save-again")) WideCharToMultiByte(CP_ACP, 0, argv[++i], -1, againPath, MAX_PATH, nullptr, nullptr);
    else if (!lstrcmpW(argv[i], L"--cache")) cache = (uint32_t)_wtoi(argv[++i]);
  }

  // The window's settings, but pages keep their access (no protection changes),
  // the whole document may stay in memory, rows wrap at 80 columns.
  static TextDocument doc;
  TextHost host = {};
  host.cacheMax = cache;
  host.maxLine = 100000000;
  static PipelineKnobs knobs = {};
  knobs.noPageProtection = 1;
  host.knobs = &knobs;
  TextDocumentInit(&doc, &host);
  CText* t = &doc.text;
  if (!ReserveRowTable(t)) return 3;
  g_store = &doc.store;
  SIZE_T baseline = PeakPrivate();

  TextIoSettings settings = {};
  settings.codePage = 932;
  settings.viewCharset = SHIFTJIS_CHARSET;
  settings.screenRows = 100;
  settings.loadBack = 1;
  settings.autoCharCode = 1;
  settings.senseBom = 1;
  settings.ignoreEof = 1;
  TextIoHooks hooks = {};
  hooks.showTop = [](void*) {
    if (g_firstScreenMs < 0 && g_store->lastRow >= 100) g_firstScreenMs = Elapsed();
  };
  hooks.stepDisplay = [](void*, int) {
    if (g_firstScreenMs < 0 && g_store->lastRow >= 100) g_firstScreenMs = Elapsed();
  };
  hooks.inputWaiting = [](void*) { return 0; };
  FileManOwner owner = {};
  owner.autoCharCode = 1;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  double threadCpu = CpuMs(false), processCpu = CpuMs(true);
  QueryPerformanceCounter(&g_start);
  FileMan reader;
  InitFileMan(&reader, &owner);
  OpenFileMan(&reader, path, FILEMAN_READ | FILEMAN_SHARE_DENY_WRITE, 1, 0, nullptr);
  if (!IsFileManOpen(&reader)) {
    fprintf(stderr, "%s: cannot open\n", path);
    return 4;
  }
  TextLoad load = {};
  load.text = t;
  load.reader = &reader;
  load.event = event;
  load.settings = &settings;
  load.hooks = &hooks;
  load.path = path;
  load.requestedEncoding = (uint8_t)kind;
  LoadFileIntoText(&load, 0, 1);
  while (load.loading && load.phase != LOAD_IDLE) {
    WaitForSingleObject(event, INFINITE);
    ContinueLoad(&load);
  }
  double complete = Elapsed();
  threadCpu = CpuMs(false) - threadCpu;
  processCpu = CpuMs(true) - processCpu;

  if (g_firstScreenMs < 0) g_firstScreenMs = complete;
  SIZE_T peak = PeakPrivate();

  // The loaded document saved through the document writer; the time in ms.
  auto save = [&](const char* to) {
    double seconds = 0;
    BenchSaveText(t, &settings, &hooks, &owner, to, &seconds);
    return seconds * 1000.0;
  };
  double saveMs = savePath[0] ? save(savePath) : 0;
  double againMs = againPath[0] ? save(againPath) : 0;
  printf("%.1f\t%.1f\t%u\t%llu\t%llu\t%.1f\t%d\t%.0f\t%.0f\t%.1f\n", g_firstScreenMs, complete, doc.store.lastRow + 1,
         (unsigned long long)peak, (unsigned long long)baseline, saveMs, EncodeByteKind(t->encoding), threadCpu,
         processCpu - threadCpu, againMs);
  FreeTextStore(t);
  LocalFree(argv);
  return 0;
}
