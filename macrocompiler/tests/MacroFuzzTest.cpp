// Bounded random-input drivers: random and mutated macro sources into LoadMacro,
// random byte code into SaveMacro. They check for crashes, writes past the given
// capacity, and that every compile error is one box that names its line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TarnmacLoader.h"

namespace {

const char* const kSeeds[] = {
    "if (#a == 1) {\n  beep;\n} else {\n  #a = 2;\n}\n",
    "while (#i < 10) { #i = #i + 1; if (#i == 5) continue; }\n",
    "top:\n call sub, 1, \"two\";\n goto top;\nsub:\n return #a + strlen($s);\n",
    "searchdown \"a\", word, hilight, #opt;\nreplaceall \"a\", \"b\", regular, ask;\n",
    "grep \"a\", \"*.c\", \"dir\", subdir, unmatch, sjis;\nlocalgrep \"x\", icon;\n",
    "openfile \"f\", utf8, lf, bom;\nloadfile \"g\", euc;\nsaveas \"h\", binary;\n",
    "$s = midstr($t, 1, 2) + leftstr($t, 3) + \"\\u3042\\x1a\\t\";\n#c = '\\u3042' + 'a' + '\\x41';\n",
    "menu \"a\", \"b\";\ncolormarker findmarker, 2;\nwriteinistr \"a\", \"b\", \"c\", \"d\";\n",
    "#n = dllfunc(\"f\", 1, \"s\") + findwindow(\"x\", 1) + input(\"p\") + byteindex_to_charindex($s, 2);\n",
    "/* block\n comment */ up 5; down #n; escape; OPEN; ENV; // tail\n endmacro\nnext:\n freedll #h;\n",
    "##x = ##y[1][2]; $$s = $$t; #a = 0x123456789 + 99999999999999999999 - !#b && #c || #d;\n",
    "insert \"a\", \"b\", \"c\"; setwindowpos 1, 2; setwindowsize , 5; setsearch \"a\", 1, 2;\n",
};

const char* const kTokens[] = {
    "{",  "}",     "(",   ")",     "[",         "]",     ";",       ",",         ":",      "\"",      "'",
    "\\", "/*",    "*/",  "//",    "\n",        "\r\n",  " ",       "\t",        "#",      "$",       "##",
    "=",  "==",    "&&",  "||",    "!",         "+",     "-",       "0x",        "123",    "99999999999999999999",
    "if", "while", "else", "beep", "call",      "goto",  "return",  "endmacro",  "freedll", "searchdown",
    "grep", "openfile", "word", "hilight", "unmatch", "utf8", "lf", "strlen", "midstr", "dllfunc", "findwindow",
    "findmarker", "\x82\xA0", "\x81", "\x1A", "\\u3042", "\\x", "up", "label:", "x", "linelen2"};

std::string Mutate(std::mt19937& rng, std::string s) {
  int edits = 1 + rng() % 6;
  for (int e = 0; e < edits; ++e) {
    size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0:  // insert a token
        s.insert(at, kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))]);
        break;
      case 1:  // delete a run
        if (!s.empty() && at < s.size()) s.erase(at, 1 + rng() % 8);
        break;
      case 2:  // replace a byte by any byte but NUL
        if (at < s.size()) s[at] = static_cast<char>(1 + rng() % 255);
        break;
      case 3:  // splice another seed
      {
        std::string other = kSeeds[rng() % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
        size_t from = rng() % other.size();
        s.insert(at, other.substr(from, rng() % 40));
        break;
      }
      case 4:  // cut the text short
        s.resize(at);
        break;
      default:  // duplicate a piece
        if (at < s.size()) s.insert(at, s.substr(at, rng() % 16));
        break;
    }
  }
  return s;
}

std::string RandomText(std::mt19937& rng) {
  std::string s;
  int n = rng() % 80;
  for (int i = 0; i < n; ++i) {
    if (rng() % 3 == 0) s += kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))];
    else s += static_cast<char>(1 + rng() % 255);
  }
  return s;
}

// The box of a failed compile: "fuzz.mac(N): ..." with N a line of the text.
bool NamesALine(const std::wstring& text, int lines) {
  const std::wstring head = L"fuzz.mac(";
  if (text.compare(0, head.size(), head) != 0) return false;
  size_t i = head.size();
  int n = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    n = n * 10 + (text[i++] - L'0');
    digits = true;
  }
  return digits && text.compare(i, 3, L"): ") == 0 && n >= 1 && n <= lines;
}

TEST(MacroFuzz, RandomAndMutatedSourcesAlwaysEndCleanly) {
  TarnmacApi* t = Tarnmac();
  ASSERT_NE(t, nullptr);
  InstallBoxRecorder();
  t->SetCodePage(932);
  std::mt19937 rng(20261216);
  std::vector<unsigned char> out(0x10000 + 64);
  int compiled = 0, failed = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string src = round % 4 == 3 ? RandomText(rng)
                                     : Mutate(rng, kSeeds[rng() % (sizeof(kSeeds) / sizeof(kSeeds[0]))]);
    int lines = 1;
    for (char c : src) lines += c == '\n';
    int capacity = round % 10 == 0 ? static_cast<int>(rng() % 64) : 0x10000;
    std::fill(out.begin() + capacity, out.end(), 0xA5);
    std::string text = src + std::string(2, '\0');
    Boxes().clear();
    int n = t->LoadMacro(nullptr, "fuzz.mac", text.data(), static_cast<int>(src.size()), out.data(), capacity);
    for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "wrote past the capacity: " << src;
    if (n < 0) {
      ++failed;
      ASSERT_EQ(n, -1);
      ASSERT_EQ(Boxes().size(), 1u) << src;
      ASSERT_TRUE(NamesALine(Boxes()[0].text, lines)) << Narrow(Boxes()[0].text) << "\nsource: " << src;
    } else {
      ++compiled;
      ASSERT_LE(n, capacity);
      ASSERT_TRUE(Boxes().empty()) << src;
      if (round % 8 == 0) PrintMacro(out.data(), n);  // what compiles must also print
    }
  }
  EXPECT_GT(compiled, 1000);
  EXPECT_GT(failed, 1000);
}

TEST(MacroFuzz, RandomByteCodePrintsWithoutReadingPastItsEnd) {
  TarnmacApi* t = Tarnmac();
  ASSERT_NE(t, nullptr);
  InstallBoxRecorder();
  std::mt19937 rng(7);
  for (int round = 0; round < 5000; ++round) {
    int n = 1 + rng() % 48;
    // the code sits at the very end of a committed page, so a read past it faults
    unsigned char* page = static_cast<unsigned char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(page, nullptr);
    VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE);
    unsigned char* code = page + 4096 - n;
    for (int i = 0; i < n; ++i) code[i] = static_cast<unsigned char>(rng() % 4 ? rng() % 210 : rng());
    Boxes().clear();
    PrintMacro(code, n);
    VirtualFree(page, 0, MEM_RELEASE);
  }
}

}  // namespace
