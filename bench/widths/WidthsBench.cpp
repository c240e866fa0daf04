// Width measurement of a window's view font: 1,000,000 characters of mixed Japanese text
// (kana, kanji, ASCII, full- and half-width forms, now and then a character outside
// code page 932 and a supplementary one) measured through the font set's caches, run by
// run as the painter asks, against one GetTextExtentPoint32W per character on the same
// measuring DC. The caches start empty in every round.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchView.h"
#include "draw/WidthCache.h"
#include "platform/InternalText.h"

namespace {

constexpr int kCharacters = 1000000;
constexpr int kRunCharacters = 80;

// Runs of kRunCharacters characters each; a surrogate pair is one character.
std::vector<std::wstring> MakeRuns() {
  const wchar_t* pieces[] = {
      L"\u3053\u308C\u306F\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002",  // これは日本語の文章です。
      L"Error code 0x1F at line 42, ",
      L"\u30AB\u30BF\u30AB\u30CA\u3068\u6F22\u5B57\u3001",  // カタカナと漢字、
      L"\uFF10\uFF11\uFF12\uFF13\u5186",                      // ０１２３円
      L"\uFF71\uFF72\uFF73 half-width ",                      // ｱｲｳ
      L"\u8868\u793A\u30BD\u30D5\u30C8\u306E\u5E45\u3092\u6E2C\u308B",  // 表示ソフトの幅を測る
      L"int main(void) { return 0; }",
      L"\u6771\u4EAC\u90FD\u5343\u4EE3\u7530\u533A\u4E38\u306E\u5185",  // 東京都千代田区丸の内
  };
  const wchar_t* rare[] = {L"caf\u00E9 ", L"\u20AC100 ", L"\xD83D\xDE00 ", L"\u2460\u2161 "};
  std::vector<std::wstring> runs;
  std::wstring run;
  int inRun = 0, total = 0;
  unsigned seed = 12345;
  while (total < kCharacters) {
    seed = seed * 1103515245u + 12345u;
    const wchar_t* p = pieces[(seed >> 16) % 8];
    if ((seed >> 8) % 61 == 0) p = rare[(seed >> 20) % 4];
    for (; *p && total < kCharacters; ++p) {
      run.push_back(*p);
      if (*p >= 0xD800 && *p < 0xDC00) run.push_back(*++p);
      ++total;
      if (++inRun == kRunCharacters) {
        runs.push_back(run);
        run.clear();
        inRun = 0;
      }
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

}  // namespace

int main() {
  // IPA P Gothic (Shift-JIS bytes): a proportional face, so that every width is its own.
  BenchView bench;
  if (!bench.Open("IPA P\x83\x53\x83\x56\x83\x62\x83\x4e", 1, -16)) return 1;
  ViewDrawState* view = bench.view;
  CFontSet* fontSet = bench.fontSet;

  std::vector<std::wstring> runs = MakeRuns();
  std::vector<std::string> internal;
  internal.reserve(runs.size());
  for (const std::wstring& r : runs) {
    std::string bytes(r.size() * 8 + 8, '\0');
    char* end = WideToInternal(&bytes[0], r.data(), static_cast<int>(r.size()));
    bytes.resize(static_cast<size_t>(end - bytes.data()));
    internal.push_back(bytes);
  }

  HDC dc = view->measureDc;
  double bestOurs = 1e9, bestPeer = 1e9;
  long long oursTotal = 0, peerTotal = 0;
  for (int round = 0; round < 5; ++round) {
    ResetWidthCaches(fontSet);
    double t0 = BenchSeconds();
    long long sum = 0;
    for (const std::string& r : internal) sum += TextRunWidth(view, r.data(), static_cast<int>(r.size()), nullptr);
    double t1 = BenchSeconds();
    long long peer = 0;
    for (const std::wstring& r : runs) {
      const WCHAR* p = r.data();
      const WCHAR* end = p + r.size();
      while (p < end) {
        int n = (*p >= 0xD800 && *p < 0xDC00 && p + 1 < end) ? 2 : 1;
        SIZE size;
        GetTextExtentPoint32W(dc, p, n, &size);
        peer += size.cx;
        p += n;
      }
    }
    double t2 = BenchSeconds();
    if (t1 - t0 < bestOurs) bestOurs = t1 - t0;
    if (t2 - t1 < bestPeer) bestPeer = t2 - t1;
    oursTotal = sum;
    peerTotal = peer;
  }
  BenchReport("TextRunWidth 1M mixed Japanese characters", bestOurs, bestPeer);
  if (oursTotal != peerTotal)
    fprintf(stderr, "the widths differ: %lld px through the caches, %lld px one by one\n", oursTotal, peerTotal);
  return oursTotal == peerTotal ? 0 : 1;
}
