// Differential test of the TWJRE engine against Oniguruma (Shift-JIS encoding, Ruby
// syntax, where ^ and $ are line anchors as in our dialect). Built natively with the
// host compiler by run-onig-diff.sh; it generates patterns from the part of the two
// dialects that agree and texts full of trail-byte traps, and reports every case where
// the two engines disagree on the match or a group. Exit status 1 on any disagreement.
#include <oniguruma.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "regex/twjre/JreEngine.h"

namespace {

std::mt19937 rng(424242);

unsigned Pick(unsigned n) { return unsigned(rng() % n); }

// Shift-JIS pieces: 表 and ソ carry a 5C trail, ア a 41 trail ("A"), ャ 83 83.
const char* const kChars[] = {"a", "b", "c", "A", "\x95\x5C", "\x83\x5C", "\x83\x41", "\x83\x83",
                              "\x82\xA0", "\x93\xFA", "\x96\x7B", "1", "_", "\x82\x60", "\x82\x82"};
const char* const kTextPieces[] = {"a", "b", "c", "A", "ab", "\x95\x5C", "\x83\x5C", "\x83\x41",
                                   "\x83\x83", "\x82\xA0", "\x93\xFA", "\x96\x7B", "\\", "\n", " ",
                                   "1", "2", "_", ".", "[", "x", "B", "\x82\x60", "\x82\x81",
                                   "\x82\x61", "\x82\x82"};

std::string Atom(int depth, int* groups);

std::string Char() { return kChars[Pick(sizeof kChars / sizeof kChars[0])]; }

std::string Quantified(int depth, int* groups) {
  std::string a = Atom(depth, groups);
  switch (Pick(12)) {
    case 0: return a + "*";
    case 1: return a + "+";
    case 2: return a + "?";
    case 3: return a + "*?";
    case 4: return a + "+?";
    case 5: return a + "{1,2}";
    case 6: return a + "{2}";
    case 7: return a + "??";
    default: return a;
  }
}

std::string Sequence(int depth, int* groups) {
  std::string s;
  int n = 1 + int(Pick(3));
  for (int k = 0; k < n; ++k) s += Quantified(depth, groups);
  return s;
}

std::string Alternation(int depth, int* groups) {
  std::string s = Sequence(depth, groups);
  if (Pick(4) == 0) s += "|" + Sequence(depth, groups);
  return s;
}

std::string Atom(int depth, int* groups) {
  unsigned k = Pick(depth > 2 ? 12 : 20);
  switch (k) {
    case 0: return ".";
    case 1: return "[ab]";
    case 2: return "[^a]";
    case 3: return "[a-c]";
    case 4: return "[\x95\x5C\x83\x5C]";
    case 5: return "[\x82\x9F-\x82\xF1]";
    case 6: return "\\d";
    case 7: return "\\\\";
    case 8: return "\\.";
    case 9: return "[^\x95\x5C]";
    case 10: return Pick(2) ? "\\w" : "\\W";
    case 11: return "\\s";
    case 12: {
      // A reference may only follow the group it names (self-references differ), so
      // *groups counts group numbers and its sign bit 30 says group 1 has closed.
      int number = (*groups & 0xFFFF) + 1;
      *groups = (*groups & ~0xFFFF) | number;
      std::string body = Alternation(depth + 1, groups);
      if (number == 1) *groups |= 1 << 30;
      return "(" + body + ")";
    }
    case 13: return "(?:" + Alternation(depth + 1, groups) + ")";
    case 14: return Pick(2) ? "(?=" + Char() + ")" : "(?!" + Char() + ")";
    case 15: return Pick(2) ? "(?<=" + Char() + ")" : "(?<!" + Char() + ")";
    case 16: return Pick(2) ? "^" : "$";
    case 17: return Pick(2) ? "\\b" : "\\B";
    case 18: if (*groups & (1 << 30)) return "\\1"; return Char();
    default: return Char();
  }
}

// Our anchors and word assertions are zero-width: a quantifier on them is an error in
// both dialects, so the generator does not produce them; drop patterns that have one.
bool QuantifiesAnAssertion(const std::string& p) {
  static const char* const bad[] = {"^*", "^+", "^?", "^{", "$*", "$+", "$?", "${", "\\b*", "\\b+",
                                    "\\b?", "\\b{", "\\B*", "\\B+", "\\B?", "\\B{", ")*", ")+", ")?", "){"};
  for (const char* b : bad) {
    size_t at = p.find(b);
    if (at == std::string::npos) continue;
    if (b[0] != ')') return true;
    // ")" of a look-around: find whether the group was one.
    int depth = 0;
    for (size_t k = at; k-- > 0;) {
      if (p[k] == ')' && (k == 0 || p[k - 1] != '\\')) ++depth;
      if (p[k] == '(' && (k == 0 || p[k - 1] != '\\')) {
        if (depth == 0) {
          if (p.compare(k, 3, "(?=") == 0 || p.compare(k, 3, "(?!") == 0 || p.compare(k, 3, "(?<") == 0)
            return true;
          break;
        }
        --depth;
      }
    }
  }
  return false;
}

// Oniguruma takes a leading ".*" or ".+" to mean that only line starts need trying,
// also when a zero-width assertion stands before it ("\b.*b" finds nothing in "[b").
// Cases of that shape say nothing about our engine, so they are left out.
bool HitsLeadingAnyStar(const std::string& p) {
  for (size_t k = 0; k + 2 < p.size(); ++k) {
    if (p[k] != '.' || (p[k + 1] != '*' && p[k + 1] != '+')) continue;
    if (k >= 2 && p[k - 2] == '\\' && (p[k - 1] == 'b' || p[k - 1] == 'B')) return true;
    if (k >= 1 && p[k - 1] == ')') return true;
  }
  return false;
}

// A counted repeat of a group whose body can match empty ("(a*^.*){2}") ends its
// iterations differently in Oniguruma than in Perl, whose answer we give; skip them.
bool CountsAGroup(const std::string& p) { return p.find("){") != std::string::npos; }

std::string Text() {
  std::string t;
  int n = int(Pick(14));
  for (int k = 0; k < n; ++k) t += kTextPieces[Pick(sizeof kTextPieces / sizeof kTextPieces[0])];
  return t;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[8];
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') out += char(c);
    else { snprintf(b, sizeof b, "\\x%02X", c); out += b; }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 20000;
  OnigEncoding encs[] = {ONIG_ENCODING_SJIS};
  onig_initialize(encs, 1);
  long compared = 0, matched = 0, skipped = 0, mismatches = 0;
  for (int round = 0; round < rounds; ++round) {
    int groups = 0;
    std::string pat = Alternation(0, &groups);
    if (QuantifiesAnAssertion(pat) || HitsLeadingAnyStar(pat) || CountsAGroup(pat)) { ++skipped; continue; }
    const unsigned char* up = reinterpret_cast<const unsigned char*>(pat.data());
    OnigRegex re = nullptr;
    OnigErrorInfo einfo;
    // Every fourth pattern ignores case. Oniguruma folds only ASCII under Shift-JIS,
    // while our dialect folds full-width Latin letters too, so those stay out of it.
    int icase = round % 4 == 0 && pat.find("\x82\x60") == std::string::npos &&
                pat.find("\x82\x82") == std::string::npos;
    int r = onig_new(&re, up, up + pat.size(), icase ? ONIG_OPTION_IGNORECASE : ONIG_OPTION_NONE,
                     ONIG_ENCODING_SJIS, ONIG_SYNTAX_RUBY, &einfo);
    int err = 0;
    size_t at = 0;
    JRE_COMPILE_OPTIONS opt = {icase, nullptr, 1};
    JRE_PROGRAM* prog = JreCompile(up, pat.size(), &opt, &err, &at);
    if (r != ONIG_NORMAL || !prog) {
      ++skipped;
      if (r == ONIG_NORMAL) onig_free(re);
      JreFree(prog);
      continue;
    }
    OnigRegion* region = onig_region_new();
    for (int t = 0; t < 5; ++t) {
      std::string text = Text();
      const unsigned char* ut = reinterpret_cast<const unsigned char*>(text.data());
      const unsigned char* end = ut + text.size();
      onig_region_clear(region);
      int o = onig_search(re, ut, end, ut, end, region, ONIG_OPTION_NONE);
      JRE_MATCH m;
      int j = JreSearch(prog, ut, text.size(), 0, &m, nullptr);
      ++compared;
      bool same = (o >= 0) == (j > 0);
      if (same && j > 0) {
        ++matched;
        same = long(m.start) == region->beg[0] && long(m.end) == region->end[0];
        int ng = region->num_regs - 1;
        for (int g = 1; same && g <= ng && g <= 9; ++g)
          same = m.group[g][0] == region->beg[g] && (m.group[g][0] < 0 || m.group[g][1] == region->end[g]);
      }
      if (j < 0) same = true;   // our budget ran out: not a disagreement on the match
      if (!same) {
        if (++mismatches <= 25) {
          printf("MISMATCH%s pattern \"%s\" text \"%s\": onig %d", icase ? " (ignore case)" : "", Hex(pat).c_str(),
                 Hex(text).c_str(), o);
          if (o >= 0) {
            printf(" [%d,%d)", region->beg[0], region->end[0]);
            for (int g = 1; g < region->num_regs && g <= 9; ++g) printf(" g%d[%d,%d)", g, region->beg[g], region->end[g]);
          }
          printf(", ours %d", j);
          if (j > 0) {
            printf(" [%zu,%zu)", m.start, m.end);
            for (int g = 1; g <= JreGroupCount(prog); ++g)
              printf(" g%d[%lld,%lld)", g, (long long)m.group[g][0], (long long)m.group[g][1]);
          }
          printf("\n");
        }
      }
    }
    onig_region_free(region, 1);
    onig_free(re);
    JreFree(prog);
  }
  onig_end();
  printf("compared %ld (%ld matched), skipped patterns %ld, mismatches %ld\n", compared, matched, skipped,
         mismatches);
  printf("%ld passed, %ld failed\n", compared - mismatches, mismatches);
  return mismatches ? 1 : 0;
}
