// The cases of the regular-expression benchmark, shared by the program that runs our
// DLL under Wine and the native program that runs the other engine.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

struct BenchCase {
  const char* name;
  const char* pattern;   // Shift-JIS
  int ignoreCase;
};

// "エラー", "error", "[０-９]+円", ten city names, "^.*エラー.*$".
static const BenchCase kBenchCases[] = {
  {"literal", "\x83\x47\x83\x89\x81\x5B", 0},
  {"literal-ignore-case", "error", 1},
  {"class", "[\x82\x4F-\x82\x58]+\x89\x7E", 0},
  {"alternation-10", "\x93\x8C\x8B\x9E|\x91\xE5\x8D\xE3|\x96\xBC\x8C\xC3\x89\xAE|\x8E\x44\x96\x79|"
                     "\x95\x9F\x89\xAA|\x89\xA1\x95\x6C|\x90\x5F\x8C\xCB|\x8B\x9E\x93\x73|"
                     "\x90\xE5\x91\xE4|\x8D\x4C\x93\x87", 0},
  {"line-with-word", "^.*\x83\x47\x83\x89\x81\x5B.*$", 0},
};
static const int kBenchCaseCount = int(sizeof kBenchCases / sizeof kBenchCases[0]);

// Counts matching lines the way grep -c does: after a match the search goes on at the
// start of the next line. find(text, length, from, &pos, &len) returns 1 when found.
template <class Find>
long CountMatchingLines(const unsigned char* text, size_t length, Find find) {
  long lines = 0;
  size_t from = 0;
  while (from < length) {
    size_t pos = 0, len = 0;
    if (!find(text, length, from, &pos, &len)) break;
    ++lines;
    const void* nl = memchr(text + pos + len, '\n', length - (pos + len));
    if (!nl) break;
    from = size_t(static_cast<const unsigned char*>(nl) - text) + 1;
  }
  return lines;
}

// A deterministic Shift-JIS text of about `bytes` bytes: lines of kana, kanji, ASCII,
// amounts in full-width digits, the city names, "エラー" and trail-byte traps such as
// "ャGラー" (83 83 47 83 89 81 5B), which holds the bytes of "エラー" from its second byte.
inline std::string MakeBenchText(size_t bytes) {
  static const char* const pieces[] = {
    "\x82\xB1\x82\xEA\x82\xCD",                 // これは
    "\x83\x65\x83\x58\x83\x67",                 // テスト
    "\x93\xFA\x96\x7B\x8C\xEA",                 // 日本語
    "\x95\x5C\x8E\xA6",                         // 表示
    "\x83\x5C\x81\x5B\x83\x67",                 // ソート
    "\x82\xC5\x82\xB7\x81\x42",                 // です。
    "\x8F\x88\x97\x9D\x92\x86",                 // 処理中
    "\x83\x74\x83\x40\x83\x43\x83\x8B",         // ファイル
    " log ", " data=", "Error", "ERROR", "error", " ok ", " 12345 ", "\t",
    "\x82\x50\x82\x52\x82\x4F\x89\x7E",         // １３０円
    "\x82\x58\x82\x58\x89\x7E",                 // ９９円
    "\x83\x83\x47\x83\x89\x81\x5B",             // ャGラー (trap)
    "\x83\x83\x47\x83\x89",                     // ャGラ
    "\x93\x8C\x8B\x9E", "\x91\xE5\x8D\xE3", "\x8B\x9E\x93\x73", "\x8D\x4C\x93\x87",
    "\x83\x41\x83\x43\x83\x45",                 // アイウ
    "\x82\xA0\x82\xA2\x82\xA4",                 // あいう
  };
  const size_t np = sizeof pieces / sizeof pieces[0];
  std::string t;
  t.reserve(bytes + 256);
  uint32_t x = 12345;
  while (t.size() < bytes) {
    int n = 4 + int((x >> 8) % 10);
    for (int k = 0; k < n; ++k) {
      x = x * 1103515245u + 12345u;
      t += pieces[(x >> 16) % np];
    }
    x = x * 1103515245u + 12345u;
    if ((x >> 16) % 23 == 0) t += "\x83\x47\x83\x89\x81\x5B";   // エラー
    t += "\r\n";
  }
  return t;
}

// The long-literal case: the first megabyte of the text as a pattern, as a block pasted
// into the find box gives it. It holds no metacharacter, so it is one literal.
inline std::string MakeLongLiteral() { return MakeBenchText(size_t(1) << 20); }
