// GrepBench FOLDER TEXT literal|regex OUT
// Greps every file below FOLDER (target "*.*", subfolders, case-sensitive) for TEXT
// (UTF-8; a literal or a regular expression) the way a grep window runs: each file read
// in its own detected encoding, the result lines written into the window's text store.
// The result document is then written to OUT as UTF-8 (not timed). Prints one line of
//   grep-ms  result-lines  target-files  processor-ms
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "bench/BenchSearch.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"
#include "search/GrepEngine.h"
#include "search/GrepState.h"
#include "search/SearchHost.h"
#include "search/SearchState.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

LARGE_INTEGER g_frequency;

double Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (double)now.QuadPart * 1000.0 / (double)g_frequency.QuadPart;
}

struct BenchWindow : BenchSearchWindow {
  GrepHost grep = {};
  char target[GREP_TARGET_BYTES] = "*.*";
  uint64_t lastResult = 0;
};

// The processor time of this process (all threads, user and system), ms.
double CpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME f) { return (double)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime) / 10000.0; };
  return ms(kernel) + ms(user);
}

// The result document as UTF-8 lines.
void WriteResults(CText* t, const wchar_t* path) {
  HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  TextPageStore* s = t->store;
  std::string line, utf8;
  static WCHAR wide[1 << 20];
  for (uint32_t row = 0; row <= s->lastRow; row++) {
    EnsureLinePage(s, row);
    uint32_t n = RowLength(&s->rows[row]);
    if (row == s->lastRow) n = n >= 5 ? n - 5 : 0;
    line.append(RowBytes(s, row), n);
    if (!(s->rows[row].flags & ROW_LINE_END) && row != s->lastRow) continue;
    if (!line.empty() || row != s->lastRow) {
      int units = DecodeInternalCp(932, wide, line.data(), (int)line.size(), nullptr) / 2;
      utf8.resize((size_t)units * 4 + 2);
      int m = WideCharToMultiByte(CP_UTF8, 0, wide, units, &utf8[0], (int)utf8.size(), nullptr, nullptr);
      utf8.resize((size_t)m);
      utf8 += '\n';
      DWORD done = 0;
      WriteFile(out, utf8.data(), (DWORD)utf8.size(), &done, nullptr);
    }
    line.clear();
  }
  CloseHandle(out);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  QueryPerformanceFrequency(&g_frequency);
  if (argc != 5 || (lstrcmpW(argv[3], L"literal") && lstrcmpW(argv[3], L"regex"))) {
    fprintf(stderr, "usage: GrepBench FOLDER TEXT literal|regex OUT\n");
    return 2;
  }
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  if (!SetCurrentDirectoryW(argv[1])) {
    fprintf(stderr, "cannot enter the folder\n");
    return 3;
  }

  static TextDocument doc;
  TextHost textHost = {};
  textHost.cacheMax = 1024;
  textHost.maxLine = 100000000;
  static PipelineKnobs knobs = {};
  knobs.noPageProtection = 1;
  textHost.knobs = &knobs;
  TextDocumentInit(&doc, &textHost);
  CText* t = &doc.text;
  if (!ReserveRowTable(t) || !InitEmptyText(t)) return 3;
  t->layout.codePage = 932;
  t->layout.doubleByteMode = 1;
  InitByteClassTable(t);
  InitLeadByteTable(t);

  static BenchWindow w;
  SearchHost& h = w.host;
  w.Attach(t);
  static SEARCH_STATE st;
  InitSearchState(&st, &h, nullptr);

  GrepHost& g = w.grep;
  g.context = &w;
  GrepSettingsDefaults(&g.settings);
  g.settings.warnOverLimit = 0;
  g.shared.target = w.target;
  g.shared.lastResultWindow = &w.lastResult;
  GetCurrentDirectoryA(sizeof g.folder, g.folder);
  static GREP_STATE grep;
  InitGrepState(&grep, &st, &g);

  w.options.caseSensitive = 1;
  w.options.subfolders = 1;
  w.options.regex = lstrcmpW(argv[3], L"regex") == 0;
  SetBenchSearchText(w.searchW, argv[2]);

  const double start = Now(), cpuStart = CpuMs();
  RunGrep(&grep, 0, 0);
  const double ms = Now() - start, cpu = CpuMs() - cpuStart;
  printf("%.1f\t%d\t%u\t%.1f\n", ms, grep.resultCount, grep.targetFiles, cpu);
  WriteResults(t, argv[4]);
  FreeGrepState(&grep);
  FreeSearchState(&st);
  FreeTextStore(t);
  LocalFree(argv);
  return 0;
}
