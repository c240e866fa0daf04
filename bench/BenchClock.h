// What the benchmark programs share: a monotonic clock and the figure line bench/run
// collects ("NAME: ours X s, peer Y s, ratio Z", ratio = the peer's time over ours).
#pragma once
#include <windows.h>
#include <stdio.h>

inline double BenchSeconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// NOTE, when given, follows the figure in brackets: what the peer is when it is a floor,
// and the goal.
inline void BenchReport(const char* name, double ours, double peer, const char* note = nullptr) {
  printf("%s: ours %.3f s, peer %.3f s, ratio %.2f", name, ours, peer, ours > 0 ? peer / ours : 0.0);
  printf(note ? "   (%s)\n" : "\n", note);
}
