// Runs the benchmark cases through TWJRE.DLL, loaded by name as the editor does, and
// prints "NAME: ours X, peer Y, ratio Z" (seconds; ratio = peer time / our time).
// Ours is the DLL under Wine; the peer figures come from the file that the native half
// (TwjreBenchNative, run by run-twjre-bench.sh) wrote: Oniguruma with Shift-JIS, our
// engine built natively, and LC_ALL=C grep -c for the literal.
// Usage: TwjreBench [TEXT_FILE [PEER_FILE]]; without a file it makes a 100 MB text.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "bench/twjre/BenchCases.h"
#include "regex/twjre/Twjre.h"

namespace {

// Negative seconds mean "not measured". Looking up an absent name with [] creates such an entry,
// so callers can index the maps without testing first.
struct Peer { double seconds = -1; long lines = -1; };

// Lines "NAME: KIND SECONDS LINES" of the native half.
std::map<std::string, Peer> ReadPeers(const char* path, const char* kind) {
  // No path, or a file that cannot be opened, gives an empty map rather than an error: the
  // benchmark then runs without peer figures.
  std::map<std::string, Peer> peers;
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return peers;
  char name[64], k[32];
  double secs;
  long lines;
  // The widths leave room for the terminating zero in name and k. Reading stops at the first
  // record that does not yield all four fields.
  while (fscanf(f, "%63s %31s %lf %ld", name, k, &secs, &lines) == 4) {
    // One file mixes the records of several kinds; each call reads it all and keeps one kind. If a
    // name occurs twice, the later record wins.
    if (strcmp(k, kind) != 0) continue;
    size_t n = strlen(name);
    // The %s takes the colon along with the name. "literal:" has to become "literal" to match the
    // names in kBenchCases.
    if (n && name[n - 1] == ':') name[n - 1] = 0;
    peers[name] = Peer{secs, lines};
  }
  fclose(f);
  return peers;
}

// The note is printed directly after the peer's line count, inside the parentheses, so it must
// bring its own separator. Without a peer it is dropped.
void PrintLine(const char* name, double ours, const Peer& peer, long ourLines, const char* note) {
  if (peer.seconds < 0) {
    printf("%s: ours %.4f, peer -, ratio -   (lines %ld)\n", name, ours, ourLines);
    return;
  }
  // Above 1 means ours is faster: 0.5 s against a peer's 1.0 s prints 2.00. A time of zero prints
  // 0.00 instead of dividing by it.
  printf("%s: ours %.4f, peer %.4f, ratio %.2f   (lines: ours %ld, peer %ld%s)\n", name, ours, peer.seconds,
         ours > 0 ? peer.seconds / ours : 0.0, ourLines, peer.lines, note);
}

}  // namespace

int main(int argc, char** argv) {
  HMODULE m = LoadLibraryA("TWJRE.DLL");
  if (!m) { fprintf(stderr, "TWJRE.DLL not found\n"); return 1; }
  auto open = reinterpret_cast<PFN_Jre2Open>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Open")));
  auto compile = reinterpret_cast<PFN_Jre2Compile>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Compile")));
  auto match = reinterpret_cast<PFN_Jre2GetMatchInfo_V318>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2GetMatchInfo_V318")));
  auto close = reinterpret_cast<PFN_Jre2Close>(reinterpret_cast<void*>(GetProcAddress(m, "Jre2Close")));
  if (!open || !compile || !match || !close) { fprintf(stderr, "exports missing\n"); return 1; }
  std::vector<unsigned char> text;
  if (argc > 1) {
    // Binary mode keeps the bytes as they are in the file, CR LF included, so match offsets refer
    // to the real text.
    FILE* f = fopen(argv[1], "rb");
    if (!f) { fprintf(stderr, "cannot open %s\n", argv[1]); return 1; }
    unsigned char buf[1 << 16];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.insert(text.end(), buf, buf + got);
    fclose(f);
  } else {
    std::string made = MakeBenchText(size_t(100) << 20);
    text.assign(made.begin(), made.end());
  }
  const char* peerFile = argc > 2 ? argv[2] : nullptr;
  std::map<std::string, Peer> onig = ReadPeers(peerFile, "onig");
  std::map<std::string, Peer> native = ReadPeers(peerFile, "native");
  std::map<std::string, Peer> grep = ReadPeers(peerFile, "grep");
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  std::map<std::string, std::pair<double, long>> ours;
  printf("# ours = TWJRE.DLL under Wine; peer = Oniguruma (Shift-JIS), built natively\n");
  for (int c = 0; c < kBenchCaseCount; ++c) {
    // A fresh record for each case, so that the ignore-case flag of one does not carry over to the
    // next.
    JRE2_RECORD r = {};
    r.size = JRE2_RECORD_SIZE;
    open(&r);
    // Set after open and before compile, and added with |= so that flags already in the record
    // survive.
    if (kBenchCases[c].ignoreCase) r.flags |= JRE2_FLAG_IGNORE_CASE;
    if (!compile(&r, kBenchCases[c].pattern)) { fprintf(stderr, "%s: compile error %u\n", kBenchCases[c].name, r.error); return 1; }
    // The pattern is already compiled, so the clock covers the searches, the callback and the
    // memchr to the next line.
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    long lines = CountMatchingLines(text.data(), text.size(),
        [&](const unsigned char* t, size_t n, size_t from, size_t* pos, size_t* len) {
          // The whole text is passed every time and only the start moves, so the position that
          // comes back is used as an offset from the beginning of the text. A match at 10 of
          // length 6 with the next newline at 20 makes the next start 21. The casts need a text
          // whose length fits an int.
          r.start = uint32_t(from);
          if (!match(&r, reinterpret_cast<const char*>(t), int(n), 0, nullptr)) return 0;
          *pos = r.matchPosition;
          *len = r.matchLength;
          return 1;
        });
    QueryPerformanceCounter(&t1);
    double secs = double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart);
    // Kept by case name because the comparison with grep at the end uses the "literal" result
    // again.
    ours[kBenchCases[c].name] = {secs, lines};
    PrintLine(kBenchCases[c].name, secs, onig[kBenchCases[c].name], lines,
              strcmp(kBenchCases[c].name, "line-with-word") == 0 ? "; goal: at least 2" : "");
    close(&r);
  }
  {
    // The compile alone: a literal of a megabyte must not cost more than a second.
    const std::string lit = MakeLongLiteral();
    JRE2_RECORD r = {};
    r.size = JRE2_RECORD_SIZE;
    open(&r);
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    // The pattern goes in as a zero-terminated string without a length. That works because no
    // piece of the generated text contains a zero byte.
    if (!compile(&r, lit.c_str())) { fprintf(stderr, "compile-literal-1MB: compile error %u\n", r.error); return 1; }
    QueryPerformanceCounter(&t1);
    double secs = double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart);
    close(&r);
    const Peer& peer = onig["compile-literal-1MB"];
    if (peer.seconds < 0) printf("compile-literal-1MB: ours %.4f, peer -, ratio -   (goal: under 1 s)\n", secs);
    else
      printf("compile-literal-1MB: ours %.4f, peer %.4f, ratio %.2f   (goal: under 1 s)\n", secs, peer.seconds,
             secs > 0 ? peer.seconds / secs : 0.0);
  }
  // Both columns of this section come from the peer file; nothing is run again here.
  if (!native.empty()) {
    printf("# ours = the same engine built natively (no Wine); peer = Oniguruma\n");
    for (int c = 0; c < kBenchCaseCount; ++c) {
      std::string name = std::string(kBenchCases[c].name) + " (native)";
      const Peer& n = native[kBenchCases[c].name];
      PrintLine(name.c_str(), n.seconds, onig[kBenchCases[c].name], n.lines, "");
    }
    const Peer& n = native["compile-literal-1MB"];
    const Peer& o = onig["compile-literal-1MB"];
    // Both figures must be present, otherwise the line is left out, unlike PrintLine, which prints
    // a dash for a missing peer.
    if (n.seconds >= 0 && o.seconds >= 0)
      printf("compile-literal-1MB (native): ours %.4f, peer %.4f, ratio %.2f\n", n.seconds, o.seconds,
             n.seconds > 0 ? o.seconds / n.seconds : 0.0);
  }
  if (!grep.empty()) {
    printf("# peer = LC_ALL=C grep -c, which also counts lines where the bytes sit across characters\n");
    // The DLL's time is the one measured above, not a new run. Grep works on bytes and also finds
    // 83 47 83 89 81 5B inside 83 83 47 83 89 81 5B, so the two line counts need not agree.
    PrintLine("literal-vs-grep", ours["literal"].first, grep["literal"], ours["literal"].second, ", grep's trail-byte false hits included");
    const Peer& n = native["literal"];
    PrintLine("literal-vs-grep (native)", n.seconds, grep["literal"], n.lines, "");
  }
  return 0;
}
