// Benchmark of the paged text store: build a document of Japanese text, make 10,000
// random one-character edits spread over it, and walk all its lines. Prints lines of the
// form "NAME: ours X, peer Y, ratio Z" (ratio = peer / ours for times, goal / ours for
// sizes). Where no peer program exists the peer column is the goal, and the line says so.
#include <windows.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "text/TextStore.h"
#include "bench/BenchText.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"

namespace {

double Now() {
  static LARGE_INTEGER freq;
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)freq.QuadPart;
}

uint64_t g_seed = 0x9E3779B97F4A7C15ull;
uint32_t Rand() {
  g_seed ^= g_seed << 13;
  g_seed ^= g_seed >> 7;
  g_seed ^= g_seed << 17;
  return (uint32_t)g_seed;
}

// Hiragana, katakana and kanji pairs of code page 932, with some ASCII and punctuation.
void AppendJapanese(std::string& out, size_t bytes) {
  static const char* const words[] = {"\x82\xB1\x82\xEA\x82\xCD", "\x83\x65\x83\x4C\x83\x58\x83\x67",
                                      "\x93\xFA\x96\x7B\x8C\xEA", "\x95\xB6\x8E\x9A", "\x81\x41", "\x81\x42",
                                      "\x82\xC5\x82\xB7", "abc ", "2026 ", "\x8A\xBF\x8E\x9A"};
  size_t start = out.size();
  while (out.size() - start < bytes) out += words[Rand() % 10];
}

std::string MakeText(size_t total, size_t* lines) {
  std::string text;
  text.reserve(total + 16384);
  *lines = 0;
  while (text.size() < total) {
    uint32_t k = Rand() % 1000;
    size_t len = k < 5 ? 4500 + Rand() % 8000 : k < 100 ? 200 + Rand() % 400 : Rand() % 120;
    AppendJapanese(text, len);
    text += '\n';
    (*lines)++;
  }
  return text;
}

struct Bench : BenchText {
  Bench(uint32_t cacheMaxMb, int32_t maxLine, int protect) : BenchText(cacheMaxMb, maxLine, protect != 0) {}

  // Bytes the store holds in memory for the text: pages, edit buffer, row table and tables.
  double HeldBytes() {
    return (double)s->committedPages * TEXT_PAGE_BYTES + EDIT_BUFFER_BYTES + s->rowTableCommitted +
           (double)s->slotCapacity * 4 + (double)s->freePageCapacity * 4;
  }

  // One random edit: insert or delete one character at a character start of a random row.
  bool Edit(double* seconds) {
    uint32_t row = Rand() % s->lastRow;
    if (!EnsureLinePage(s, row)) return false;
    uint32_t len = RowLength(&s->rows[row]);
    const char* p = RowBytes(s, row);
    uint32_t col = len ? Rand() % len : 0;
    uint32_t at = 0;
    while (at < col) at += (uint32_t)CharBytesAt(t, p + at, p + len);
    if (at > len) at = len;
    bool insert = len == 0 || (Rand() & 1);
    uint32_t charBytes = at < len ? (uint32_t)CharBytesAt(t, p + at, p + len) : 0;
    double start = Now();
    int ok = insert ? InsertBytesInRow(t, row, at, 2, "\x82\xA0")
                    : DeleteBytesInRow(t, row, at, charBytes ? charBytes : 0);
    *seconds += Now() - start;
    return ok != 0;
  }

  // All logical lines, every byte looked at once (a search for a byte that is not there).
  uint64_t WalkLines(uint64_t* bytes) {
    uint64_t lines = 0, total = 0;
    uint32_t last = s->lastRow;
    for (uint32_t r = 0; r < last; r++) {
      if (!(s->rows[r].flags & ROW_RESIDENT)) EnsureLinePage(s, r);
      uint32_t len = RowLength(&s->rows[r]);
      if (memchr(RowBytes(s, r), '\n', len)) return 0;
      total += len;
      lines += (s->rows[r].flags & ROW_LINE_END) ? 1 : 0;
    }
    *bytes = total;
    return lines;
  }
};

uint64_t CountNewlines(const std::string& text) {
  uint64_t n = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while ((p = (const char*)memchr(p, '\n', (size_t)(end - p))) != nullptr) {
    n++;
    p++;
  }
  return n;
}

void Line(const char* name, double ours, double peer, const char* unit, const char* note) {
  printf("%s: ours %.3f %s, peer %.3f %s, ratio %.2f%s%s\n", name, ours, unit, peer, unit, ours > 0 ? peer / ours : 0.0,
         note ? "  " : "", note ? note : "");
}

struct Result {
  double editMicros;
  bool ok;
};

Result RunSize(size_t megabytes, uint32_t cacheMaxMb, bool report, int protect) {
  Result result = {0, false};
  size_t lines = 0;
  std::string text = MakeText(megabytes << 20, &lines);
  Bench b(cacheMaxMb, 8000000, protect);
  double t0 = Now();
  if (!b.Build(text)) {
    printf("build of %zu MB failed\n", megabytes);
    return result;
  }
  double build = Now() - t0;
  char name[96];
  if (report) {
    // The plain copy of the same bytes into one buffer is the floor any store pays.
    double c0 = Now();
    std::string copy(text);
    double copyTime = Now() - c0;
    snprintf(name, sizeof name, "build %zuMB", megabytes);
    Line(name, build * 1000, copyTime * 1000, "ms", "(peer: one memcpy of the bytes; no store program to compare)");
    double held = b.HeldBytes() / (double)text.size();
    double goal = 1.2 + 16.0 * (double)(b.s->rowCount) / (double)text.size();
    snprintf(name, sizeof name, "memory per text byte %zuMB", megabytes);
    Line(name, held, goal, "B", "(peer: the goal 1.2 B + 16 B per row; no peer program)");
  }
  double editTime = 0;
  const int edits = 10000;
  for (int i = 0; i < edits; i++) {
    if (!b.Edit(&editTime)) {
      printf("edit %d failed\n", i);
      return result;
    }
  }
  result.editMicros = editTime * 1e6 / edits;
  if (report) {
    double held = b.HeldBytes() / (double)text.size();
    double goal = 1.2 + 16.0 * (double)(b.s->rowCount) / (double)text.size();
    snprintf(name, sizeof name, "memory per text byte after edits %zuMB", megabytes);
    Line(name, held, goal, "B", "(peer: the goal; no peer program)");
    uint64_t bytes = 0;
    double w0 = Now();
    uint64_t walked = b.WalkLines(&bytes);
    double walk = Now() - w0;
    double m0 = Now();
    uint64_t counted = CountNewlines(text);
    double scan = Now() - m0;
    snprintf(name, sizeof name, "walk all lines %zuMB", megabytes);
    char note[128];
    snprintf(note, sizeof note, "(peer: memchr newline count, goal ratio >= 0.33; lines %llu vs %llu)",
             (unsigned long long)walked, (unsigned long long)counted);
    Line(name, walk * 1000, scan * 1000, "ms", note);
  }
  result.ok = true;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  size_t big = argc > 1 ? (size_t)atoi(argv[1]) : 100;
  uint32_t bigBudget = (uint32_t)(big * 13 / 10 + 8);
  printf("# Text store: %zu MB and 10 MB of Japanese text, 10,000 random one-character edits, a walk of all lines.\n", big);
  printf("# Pages without protection changes (noPageProtection = 1) unless the line says otherwise.\n");
  Result small = RunSize(10, 16, true, 0);
  Result large = RunSize(big, bigBudget, true, 0);
  if (!small.ok || !large.ok) return 1;
  const char* goal = "(peer: the goal of 50 us per edit; no peer program)";
  char name[96];
  Line("edit 10MB", small.editMicros, 50.0, "us", goal);
  snprintf(name, sizeof name, "edit %zuMB", big);
  Line(name, large.editMicros, 50.0, "us", goal);
  // The same edits with the default 4 MB page budget: pages go through the swap file.
  Result swapped = RunSize(big, 4, false, 0);
  if (swapped.ok) {
    snprintf(name, sizeof name, "edit %zuMB, 4 MB page budget", big);
    Line(name, swapped.editMicros, 50.0, "us", "(peer: the goal; pages go through the swap file)");
  }
  // With resident pages read-only and free pages inaccessible: two to four protection
  // changes per edit, each a system call.
  Result guarded10 = RunSize(10, 16, false, 1);
  Result guarded = RunSize(big, bigBudget, false, 1);
  if (guarded10.ok) Line("edit 10MB, pages protected", guarded10.editMicros, 50.0, "us", goal);
  if (guarded.ok) {
    snprintf(name, sizeof name, "edit %zuMB, pages protected", big);
    Line(name, guarded.editMicros, 50.0, "us", goal);
  }
  return 0;
}
