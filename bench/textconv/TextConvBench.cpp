// Throughput of the internal-text converters against the bare system converters
// over the same 100 MB of mixed Japanese text, measured in one run.
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "platform/InternalText.h"

namespace {

// Lines of kana, kanji, full-width and ASCII text, with now and then a character
// that code page 932 cannot hold (so the escape path is part of the figure).
std::wstring MakeText(size_t targetBytes) {
  const wchar_t* pieces[] = {
      L"\u3053\u308C\u306F\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002",  // これは日本語の文章です。
      L"Error code 0x1F at line 42, ",
      L"\u30AB\u30BF\u30AB\u30CA\u3068\u6F22\u5B57\u3001",  // カタカナと漢字、
      L"\uFF10\uFF11\uFF12\uFF13\u5186",                      // ０１２３円
      L"\uFF71\uFF72\uFF73 half-width ",                      // ｱｲｳ
      L"\u8868\u793A\u30BD\u30D5\u30C8",                      // 表示ソフト
      L"int main(void) { return 0; }",
  };
  // A surrogate pair stands among these, so the text also holds characters that take two units.
  const wchar_t* rare[] = {L"caf\u00E9 ", L"\u20AC100 ", L"\xD83D\xDE00 "};
  std::wstring text;
  // Half the target is the unit count if every unit took two bytes. ASCII takes one, so the string
  // can outgrow this and reallocate, which happens outside the timed part.
  text.reserve(targetBytes / 2 + 64);
  // The fixed seed gives the same text on every run, so figures from different runs can be
  // compared.
  unsigned seed = 12345;
  size_t bytes = 0;
  while (bytes < targetBytes) {
    seed = seed * 1103515245u + 12345u;
    const wchar_t* p = pieces[(seed >> 16) % 7];
    if ((seed >> 8) % 97 == 0) p = rare[(seed >> 20) % 3];
    for (; *p; ++p) {
      text.push_back(*p);
      // An estimate that only decides when to stop: a unit below 0x80 counts one byte, any other
      // two, so a surrogate pair counts four.
      bytes += *p < 0x80 ? 1 : 2;
    }
    if ((seed >> 24) % 5 == 0) {
      text += L"\r\n";
      bytes += 2;
    }
  }
  return text;
}

}  // namespace

int main() {
  const size_t kBytes = 100u << 20;
  std::wstring text = MakeText(kBytes);
  int units = static_cast<int>(text.size());
  // The vectors fill their memory with zeros here, so neither allocation nor the first touch of
  // the output pages falls into the timed calls.
  std::vector<char> internal(static_cast<size_t>(units) * 4 + 16);
  std::vector<char> narrow(static_cast<size_t>(units) * 2 + 16);
  std::vector<WCHAR> wide(static_cast<size_t>(units) + 16);

  double best[4] = {1e9, 1e9, 1e9, 1e9};
  int internalBytes = 0;
  int narrowBytes = 0;
  for (int round = 0; round < 3; ++round) {
    double t0 = BenchSeconds();
    // The converter returns the end of what it wrote. The difference is the length, which the way
    // back needs as its input size.
    internalBytes = static_cast<int>(WideToInternal(internal.data(), text.data(), units) - internal.data());
    double t1 = BenchSeconds();
    // Characters outside the code page become a default character here, so this direction loses
    // text. The round-trip check therefore looks at the internal text alone.
    narrowBytes = WideCharToMultiByte(932, 0, text.data(), units, narrow.data(), static_cast<int>(narrow.size()),
                                      nullptr, nullptr);
    double t2 = BenchSeconds();
    int back = static_cast<int>(InternalToWide(wide.data(), internal.data(), internalBytes) - wide.data());
    double t3 = BenchSeconds();
    MultiByteToWideChar(932, 0, narrow.data(), narrowBytes, wide.data(), static_cast<int>(wide.size()));
    double t4 = BenchSeconds();
    // Checked after the last clock reading, so it costs no measured time. It compares the number
    // of units, not their contents.
    if (back != units) {
      fprintf(stderr, "round trip lost units: %d of %d\n", back, units);
      return 1;
    }
    // Ours and the system call alternate: 0 against 1 is wide to narrow, 2 against 3 the way back.
    // Each keeps its own best round, so a pair may come from different rounds.
    double t[4] = {t1 - t0, t2 - t1, t3 - t2, t4 - t3};
    for (int i = 0; i < 4; ++i)
      if (t[i] < best[i]) best[i] = t[i];
  }
  printf("# %d units, %d bytes of internal text; peer = the bare code-page 932 call\n", units, internalBytes);
  BenchReport("WideToInternal 100MB", best[0], best[1], "goal: at least 0.8");
  BenchReport("InternalToWide 100MB", best[2], best[3]);
  return 0;
}
