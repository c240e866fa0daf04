// Runs the benchmark cases through TWJRE.DLL, loaded by name as the editor does, on a
// text file, and prints "NAME: ours SECONDS LINES" for run-twjre-bench.sh to combine.
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench/twjre/BenchCases.h"
#include "search/twjre/Twjre.h"

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: TwjreBench FILE\n"); return 2; }
  HMODULE m = LoadLibraryA("TWJRE.DLL");
  if (!m) { fprintf(stderr, "TWJRE.DLL not found\n"); return 1; }
  auto open = reinterpret_cast<PFN_Jre2Open>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Open")));
  auto compile = reinterpret_cast<PFN_Jre2Compile>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Compile")));
  auto match = reinterpret_cast<PFN_Jre2GetMatchInfo_V318>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2GetMatchInfo_V318")));
  auto close = reinterpret_cast<PFN_Jre2Close>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Close")));
  if (!open || !compile || !match || !close) { fprintf(stderr, "exports missing\n"); return 1; }
  FILE* f = fopen(argv[1], "rb");
  if (!f) { fprintf(stderr, "cannot open %s\n", argv[1]); return 1; }
  std::vector<unsigned char> text;
  unsigned char buf[1 << 16];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.insert(text.end(), buf, buf + got);
  fclose(f);
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  for (int c = 0; c < kBenchCaseCount; ++c) {
    if (argc > 2 && strcmp(argv[2], kBenchCases[c].name) != 0) continue;
    JRE2_RECORD r = {};
    r.size = JRE2_RECORD_SIZE;
    open(&r);
    if (kBenchCases[c].ignoreCase) r.flags |= JRE2_FLAG_IGNORE_CASE;
    if (!compile(&r, kBenchCases[c].pattern)) { fprintf(stderr, "%s: compile error %u\n", kBenchCases[c].name, r.error); return 1; }
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    long lines = CountMatchingLines(text.data(), text.size(),
        [&](const unsigned char* t, size_t n, size_t from, size_t* pos, size_t* len) {
          r.start = uint32_t(from);
          if (!match(&r, reinterpret_cast<const char*>(t), int(n), 0, nullptr)) return 0;
          *pos = r.matchPosition;
          *len = r.matchLength;
          return 1;
        });
    QueryPerformanceCounter(&t1);
    printf("%s: ours %.4f %ld\n", kBenchCases[c].name, double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart), lines);
    close(&r);
  }
  return 0;
}
