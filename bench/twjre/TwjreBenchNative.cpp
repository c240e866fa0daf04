// Native half of the benchmark: writes the test text, then times Oniguruma (Shift-JIS)
// and our engine built natively on the same cases. Prints "NAME: onig SECONDS LINES"
// and "NAME: native SECONDS LINES" for run-twjre-bench.sh.
#include <oniguruma.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>

#include "bench/twjre/BenchCases.h"
#include "regex/twjre/JreEngine.h"

namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) { fprintf(stderr, "usage: twjre-bench-native FILE MEGABYTES\n"); return 2; }
  size_t bytes = size_t(atol(argv[2])) << 20;
  std::string text = MakeBenchText(bytes);
  FILE* f = fopen(argv[1], "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size()) { fprintf(stderr, "cannot write %s\n", argv[1]); return 1; }
  fclose(f);
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
  OnigEncoding encs[] = {ONIG_ENCODING_SJIS};
  onig_initialize(encs, 1);
  for (int c = 0; c < kBenchCaseCount; ++c) {
    const BenchCase& bc = kBenchCases[c];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bc.pattern);
    size_t pl = strlen(bc.pattern);
    OnigRegex re;
    OnigErrorInfo ei;
    if (onig_new(&re, p, p + pl, bc.ignoreCase ? ONIG_OPTION_IGNORECASE : ONIG_OPTION_NONE, ONIG_ENCODING_SJIS,
                 ONIG_SYNTAX_RUBY, &ei) != ONIG_NORMAL) { fprintf(stderr, "onig compile %s\n", bc.name); return 1; }
    OnigRegion* region = onig_region_new();
    double t0 = Now();
    long lines = CountMatchingLines(t, text.size(), [&](const unsigned char* s, size_t n, size_t from, size_t* pos, size_t* len) {
      int r = onig_search(re, s, s + n, s + from, s + n, region, ONIG_OPTION_NONE);
      if (r < 0) return 0;
      *pos = size_t(region->beg[0]);
      *len = size_t(region->end[0] - region->beg[0]);
      return 1;
    });
    printf("%s: onig %.4f %ld\n", bc.name, Now() - t0, lines);
    onig_region_free(region, 1);
    onig_free(re);

    JRE_COMPILE_OPTIONS o = {bc.ignoreCase, nullptr, 1};
    int err;
    size_t at;
    JRE_PROGRAM* prog = JreCompile(p, pl, &o, &err, &at);
    if (!prog) { fprintf(stderr, "our compile %s: %d\n", bc.name, err); return 1; }
    t0 = Now();
    lines = CountMatchingLines(t, text.size(), [&](const unsigned char* s, size_t n, size_t from, size_t* pos, size_t* len) {
      JRE_MATCH m;
      if (JreSearch(prog, s, n, from, &m, nullptr) <= 0) return 0;
      *pos = m.start;
      *len = m.end - m.start;
      return 1;
    });
    printf("%s: native %.4f %ld\n", bc.name, Now() - t0, lines);
    JreFree(prog);
  }
  {
    const std::string lit = MakeLongLiteral();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(lit.data());
    OnigRegex re;
    OnigErrorInfo ei;
    double t0 = Now();
    if (onig_new(&re, p, p + lit.size(), ONIG_OPTION_NONE, ONIG_ENCODING_SJIS, ONIG_SYNTAX_RUBY, &ei) != ONIG_NORMAL) {
      fprintf(stderr, "onig compile of the long literal\n");
      return 1;
    }
    printf("compile-literal-1MB: onig %.4f 0\n", Now() - t0);
    onig_free(re);
    JRE_COMPILE_OPTIONS o = {0, nullptr, 1};
    int err;
    size_t at;
    t0 = Now();
    JRE_PROGRAM* prog = JreCompile(p, lit.size(), &o, &err, &at);
    if (!prog) { fprintf(stderr, "our compile of the long literal: %d\n", err); return 1; }
    printf("compile-literal-1MB: native %.4f 0\n", Now() - t0);
    JreFree(prog);
  }
  onig_end();
  return 0;
}
