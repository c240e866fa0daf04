// Loading files into the store as the main loop drives it, one chunk per signal of the
// reader's event, compared with the file for every encoding kind and every kind of line
// end; and saving the loaded document back, which gives the file byte for byte.
#include <gtest/gtest.h>
#include <random>
#include "text/tests/TextIoTestSupport.h"
#include "text/CharClass.h"
#include "files/EncodingChoice.h"
#include "files/ReadAhead.h"
#include "platform/InternalText.h"

namespace {

std::string Internal(const std::wstring& w) {
  std::string out(w.size() * 4 + 4, '\0');
  char* end = WideToInternal(&out[0], w.data(), (int)w.size());
  out.resize(end - &out[0]);
  return out;
}

// The file bytes of internal text in a kind, through the writer's encoders.
std::string EncodeWith(int kind, const std::string& text) {
  std::string path = TempFolder() + "enc.tmp";
  FileMan m;
  InitFileMan(&m, nullptr);
  OpenFileManForWrite(&m, path.c_str());
  FileManBeginRead(&m, 1, FILEMAN_BLOCK, 932, 1, (uint8_t)kind, 1, 0, 0);
  std::vector<unsigned char> work((size_t)FileManWorkSize((int)text.size() + 1));
  int lost = 0;
  if (!text.empty())
    FileManEncodeWrite(&m, (const unsigned char*)text.data(), (int)text.size(), 0, &lost, work.data(),
                       kind == ENC_EUCJP || kind == ENC_JIS);
  unsigned char tail[64];
  int n = FileManEndConvert(&m, 1, tail, nullptr);
  if (n) FileManWrite(&m, tail, (DWORD)n, __LINE__);
  FileManSetEndOfFile(&m, __LINE__);
  CloseFileMan(&m);
  std::string bytes = ReadBytes(path);
  DeleteFileA(path.c_str());
  return bytes;
}

// What the store must hold for decoded text: its logical lines with their own ends.
struct SplitRules {
  int ignoreEof = 1;
  int nullConv = 0;
};
std::vector<TestLine> ExpectedLines(const std::string& text, SplitRules rules = {}) {
  std::vector<TestLine> lines;
  std::string cur;
  size_t i = 0, n = text.size();
  auto isEscape = [&](size_t at) { return at + 4 <= n && IsEscapeSequence(text.data() + at); };
  while (i < n) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') {
        lines.push_back({cur, ROW_CR | ROW_LF});
        i += 2;
      } else {
        lines.push_back({cur, ROW_CR});
        ++i;
      }
      cur.clear();
    } else if (c == '\n') {
      lines.push_back({cur, ROW_LF});
      cur.clear();
      ++i;
    } else if (c == 0) {
      if (rules.nullConv == 0) cur += ' ';
      else {
        unsigned char e[4];
        EncodeEscapeChar(rules.nullConv == 1 ? 0x20 : 0, e);
        cur.append((const char*)e, 4);
      }
      ++i;
    } else if (c == 0x1A) {
      bool escape = isEscape(i);
      if (escape && DecodeEscapeChar(text.data() + i) != 0x1A) {
        cur.append(text, i, 4);
        i += 4;
        continue;
      }
      size_t len = escape ? 4 : 1;
      if (!rules.ignoreEof) break;
      if (i + len == n) break;   // the very last character is dropped
      cur.append(text, i, len);
      i += len;
    } else {
      cur += (char)c;
      ++i;
    }
  }
  if (!cur.empty()) lines.push_back({cur + "<no line end before [EOF]>", 0});
  return lines;
}

std::string Describe(const std::vector<TestLine>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size() && i < 6; ++i) {
    s += "[";
    for (unsigned char c : lines[i].text.substr(0, 40)) {
      char b[8];
      snprintf(b, sizeof b, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
      s += b;
    }
    s += "] " + std::to_string(lines[i].ending) + "\n";
  }
  return s + std::to_string(lines.size()) + " lines";
}

// --- the samples --------------------------------------------------------------------------

struct LineCase {
  const char* name;
  const char* separator;     // between the sample lines
  const char* last;          // after the last one
  bool longLine;             // one line over 4007 bytes
};
const LineCase kLineCases[] = {
    {"CRLF", "\r\n", "\r\n", false},   {"LF", "\n", "\n", false},         {"CR", "\r", "\r", false},
    {"mixed", "\r\n", "\n", false},    {"LFCR", "\n\r", "\n\r", false},   {"no final end", "\r\n", "", false},
    {"long line", "\n", "\n", true},
};

const wchar_t* const kJapaneseLines[] = {L"ASCII text 123\tafter a tab", L"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059",
                                         L"\uFF76\uFF80\uFF76\uFF85 half-width", L"", L"last \u3042\u3044\u3046"};
const wchar_t* const kUnicodeLines[] = {L"\u00E9t\u00E9 \u20AC 5", L"\U0001F600 and \u4E02\u4E0F"};

std::wstring SampleText(const LineCase& c, bool unicode, bool mixedSecond) {
  std::wstring w;
  std::vector<std::wstring> lines(std::begin(kJapaneseLines), std::end(kJapaneseLines));
  if (unicode) lines.insert(lines.begin() + 2, std::begin(kUnicodeLines), std::end(kUnicodeLines));
  if (c.longLine) lines.insert(lines.begin() + 1, std::wstring(2500, L'\u3042') + std::wstring(3000, L'x'));
  for (size_t i = 0; i < lines.size(); ++i) {
    w += lines[i];
    bool last = i + 1 == lines.size();
    std::string end = last ? c.last : c.separator;
    if (!last && mixedSecond && i == 1) end = "\r";   // one line of another kind in the mixed case
    for (char ch : end) w.push_back((wchar_t)ch);
  }
  return w;
}

struct Kind {
  int kind;
  bool unicode;   // holds characters outside code page 932
  const char* bom;
};
const Kind kTextKinds[] = {
    {ENC_SJIS, false, nullptr},    {ENC_EUCJP, false, nullptr},  {ENC_JIS, false, nullptr},
    {ENC_UTF7, true, nullptr},     {ENC_UTF8, true, nullptr},    {ENC_UTF8, true, "\xEF\xBB\xBF"},
    {ENC_UTF16LE, true, "\xFF\xFE"}, {ENC_UTF16LE, true, nullptr}, {ENC_UTF16BE, true, "\xFE\xFF"},
    {ENC_UTF32LE, true, nullptr},  {ENC_UTF32BE, true, nullptr},
};

class LoadAndCompare : public ::testing::Test {
 protected:
  std::string folder = TempFolder();
  std::string path = folder + "doc.txt";
  std::string out = folder + "saved.txt";
  void TearDown() override {
    DeleteFileA(path.c_str());
    DeleteFileA(out.c_str());
  }
  // Loads bytes declared as kind (0: detected), checks the lines, saves and compares.
  void Check(IoHarness& h, const std::string& bytes, uint8_t requested, const std::vector<TestLine>& expect,
             bool roundTrip, const std::string& what) {
    ASSERT_TRUE(WriteBytes(path, bytes));
    h.Load(path, requested);
    ASSERT_EQ("", h.failure) << what;
    EXPECT_EQ(0, h.reloads) << what;
    std::vector<TestLine> got = h.doc.Lines();
    EXPECT_TRUE(got == expect) << what << "\nexpected:\n" << Describe(expect) << "\ngot:\n" << Describe(got);
    EXPECT_EQ("", h.doc.Check()) << what;
    if (!roundTrip) return;
    ASSERT_EQ(1, h.Save(out)) << what;
    EXPECT_TRUE(SameBytes(bytes, ReadBytes(out))) << what << " saved again";
  }
};

TEST_F(LoadAndCompare, EveryTextKindWithEveryLineEnd) {
  for (const Kind& k : kTextKinds) {
    for (const LineCase& c : kLineCases) {
      IoHarness h;
      std::wstring wide = SampleText(c, k.unicode, std::string(c.name) == "mixed");
      std::string text = Internal(wide);
      std::string bytes = (k.bom ? std::string(k.bom) : std::string()) + EncodeWith(k.kind, text);
      std::string what = std::string("kind ") + std::to_string(k.kind) + (k.bom ? " with a mark, " : ", ") + c.name;
      Check(h, bytes, (uint8_t)k.kind, ExpectedLines(text), true, what);
      EXPECT_EQ(k.bom != nullptr, h.doc.t->hasBom != 0) << what;
      EXPECT_EQ(k.kind, EncodeByteKind(h.doc.t->encoding)) << what;
    }
  }
}

TEST_F(LoadAndCompare, TheWritersBytesAreTheSystemsBytes) {
  // The files above come from the editor's own encoders: these agree with the system's.
  std::wstring w = SampleText(kLineCases[0], true, false);
  std::string text = Internal(w);
  EXPECT_TRUE(SameBytes(SystemBytes(CP_UTF8, w), EncodeWith(ENC_UTF8, text)));
  EXPECT_TRUE(SameBytes(std::string((const char*)w.data(), w.size() * 2), EncodeWith(ENC_UTF16LE, text)));
  std::wstring j = SampleText(kLineCases[0], false, false);
  EXPECT_TRUE(SameBytes(SystemBytes(932, j), EncodeWith(ENC_SJIS, Internal(j))));
}

TEST_F(LoadAndCompare, DetectedKindsLoadAlikeAndAskForNoReload) {
  struct Case {
    int kind;
    const char* bom;
  } cases[] = {{ENC_SJIS, nullptr}, {ENC_EUCJP, nullptr}, {ENC_UTF8, nullptr}, {ENC_UTF8, "\xEF\xBB\xBF"},
               {ENC_UTF16LE, "\xFF\xFE"}, {ENC_UTF16BE, "\xFE\xFF"}, {ENC_JIS, nullptr}};
  for (const Case& k : cases) {
    IoHarness h;
    // CR+LF speaks for Shift-JIS, LF for EUC-JP, when the bytes read as either.
    std::string text = Internal(SampleText(kLineCases[k.kind == ENC_EUCJP ? 1 : 0], false, false));
    std::string bytes = (k.bom ? std::string(k.bom) : std::string()) + EncodeWith(k.kind, text);
    Check(h, bytes, 0, ExpectedLines(text), true, "detected kind " + std::to_string(k.kind));
    EXPECT_EQ(k.kind, EncodeByteKind(h.doc.t->encoding));
  }
}

TEST_F(LoadAndCompare, CodePageKindsKeepTheirBytes) {
  // The text of a code-page kind stays in its code page (the window shows it with the
  // kind's charset); saving with that charset gives the same bytes.
  struct Case {
    int kind;
    std::string high;   // characters of the page
  } cases[] = {
      {ENC_EUROPEAN, "\xC0\xE9\xFC"}, {ENC_GB2312, "\xB0\xA1\xC4\xE3"}, {ENC_BIG5, "\xA4\x40\xA4\x48"},
      {ENC_HANGUL, "\xB0\xA1\xC7\xD1"}, {ENC_JOHAB, "\x88\x61"}, {ENC_EASTEUROPE, "\xA3\xB9"},
      {ENC_BALTIC, "\xC0\xE0"}, {ENC_GREEK, "\xC1\xE1"}, {ENC_RUSSIAN, "\xC0\xE0\xFF"},
      {ENC_SYMBOL, "\xE0\xE1"}, {ENC_TURKISH, "\xD0\xFE"}, {ENC_HEBREW, "\xE0\xE1"},
      {ENC_ARABIC, "\xC7\xE3"}, {ENC_THAI, "\xA1\xA2"}, {ENC_VIETNAMESE, "\xC3\xE3"},
      {ENC_MAC, "\x80\x81"}, {ENC_OEM, "\x80\x81"}, {ENC_OTHER, "\xC0\xC1"},
  };
  for (const Case& k : cases) {
    for (const LineCase& c : kLineCases) {
      if (c.longLine) continue;
      IoHarness h;
      h.settings.viewCharset = EncodingKindToCharset(k.kind) >= 0 ? EncodingKindToCharset(k.kind) : 0;
      // The window shows the text with the kind's own code page.
      int doubleByte = 0;
      UINT cp = CharsetToCodePage(h.settings.viewCharset, &doubleByte);
      h.doc.t->layout.codePage = cp ? cp : 1252;
      h.doc.t->layout.doubleByteMode = doubleByte;
      h.doc.t->layout.cp932Mode = 0;
      InitLeadByteTable(h.doc.t);
      std::string bytes = "abc " + k.high + c.separator + "tab\tline" + c.separator + k.high + c.last;
      Check(h, bytes, (uint8_t)k.kind, ExpectedLines(bytes), true, "kind " + std::to_string(k.kind) + ", " + c.name);
    }
  }
}

TEST_F(LoadAndCompare, BinaryModeShowsBytesAsNumbersAndSavesThemBack) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back((char)(i * 37 % 256));
  bytes += std::string("\x1A\x00\r\n\x1A", 5);
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char b[4];
    snprintf(b, sizeof b, "%02X,", (unsigned char)bytes[i]);
    hex += b;
    if (i % 16 == 15 && i + 1 < bytes.size()) hex += "\r\n";
  }
  IoHarness h;
  Check(h, bytes, ENC_BINARY, ExpectedLines(hex), true, "binary");
}

TEST_F(LoadAndCompare, SubAndNulBytesByTheSettings) {
  struct Case {
    std::string bytes;
    int ignoreEof, nullConv;
    bool roundTrip;
  } cases[] = {
      {"a\x1A" "b\r\nc\r\n", 1, 0, true},   // kept inside the text
      {"a\x1A" "b\r\nc\r\n", 0, 0, false},  // ends the text
      {"ab\r\nc\x1A", 1, 0, false},         // the very last byte is dropped
      {"ab\r\n\x1A\r\n", 1, 0, true},
      {std::string("a\0b\r\n", 5), 1, 0, false},   // a space
      {std::string("a\0b\r\n", 5), 1, 1, true},    // the escape of U+0020, saved as NUL
      {std::string("a\0b\r\n", 5), 1, 2, true},    // the escape of U+0000
  };
  for (const Case& c : cases) {
    IoHarness h;
    h.settings.ignoreEof = (uint8_t)c.ignoreEof;
    h.settings.nullCharConv = (uint8_t)c.nullConv;
    // The decoder turns 0x1A into the escape of U+001A first.
    std::string decoded;
    for (char ch : c.bytes) {
      if (ch == 0x1A) {
        unsigned char e[4];
        EncodeEscapeChar(0x1A, e);
        decoded.append((const char*)e, 4);
      } else {
        decoded.push_back(ch);
      }
    }
    SplitRules rules;
    rules.ignoreEof = c.ignoreEof;
    rules.nullConv = c.nullConv;
    Check(h, c.bytes, ENC_SJIS, ExpectedLines(decoded, rules), c.roundTrip,
          "ignoreEof " + std::to_string(c.ignoreEof) + " nul " + std::to_string(c.nullConv));
  }
}

TEST_F(LoadAndCompare, AnEmptyFile) {
  IoHarness h;
  Check(h, "", 0, {}, true, "empty");
  EXPECT_EQ(0u, h.doc.s->lastRow);
}

std::string Repeat(const char* text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

// "[EOF]" ends the last row: after a last line without a line end it stands on that line's
// last row, never on a row of its own (which the window would show as one more line), and
// every file is saved back byte for byte, its last line end or the lack of one included.
TEST_F(LoadAndCompare, TheEndMarkEndsTheLastRowAndEveryFileComesBackAsItWas) {
  IoHarness probe(64, 120);
  const int limitRows = probe.doc.t->maxLastRow + 1;   // the rows the line limit lets in
  struct Case {
    const char* what;
    std::string bytes;
    std::string lastRow;   // the bytes of the document's last row
    uint32_t rows;
    int wrap;
    int32_t maxLine;
  } cases[] = {
      {"an empty file", "", "[EOF]", 1, 0, 3000000},
      {"one line without a line end", "abc", "abc[EOF]", 1, 0, 3000000},
      {"one line with LF", "abc\n", "[EOF]", 2, 0, 3000000},
      {"CR LF, the last line without one", "a\r\nbc", "bc[EOF]", 2, 0, 3000000},
      {"CR LF after every line", "a\r\nbc\r\n", "[EOF]", 3, 0, 3000000},
      {"CR alone, the last line without one", "a\rb\rc", "c[EOF]", 3, 0, 3000000},
      {"LF, an empty line last", "a\n\n", "[EOF]", 3, 0, 3000000},
      {"a wrapped last line without a line end", std::string(200, 'x'), std::string(40, 'x') + "[EOF]", 3, 80, 3000000},
      {"a row at its longest, then the mark", std::string(3999, 'y'), std::string(3999, 'y') + "[EOF]", 1, 5000, 3000000},
      {"as many lines as the limit lets in, the last without a line end", Repeat("l\n", limitRows - 1) + "end",
       "end[EOF]", (uint32_t)limitRows, 0, 120},
      {"as many lines as the limit lets in, each with a line end", Repeat("l\n", limitRows - 1), "[EOF]",
       (uint32_t)limitRows, 0, 120},
  };
  for (const Case& c : cases) {
    IoHarness h(64, c.maxLine);
    if (c.wrap) h.doc.t->layout.wrapColumn = c.wrap;
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    h.Load(path, ENC_SJIS);
    ASSERT_EQ("", h.failure) << c.what;
    EXPECT_EQ("", h.doc.Check()) << c.what;
    EXPECT_EQ(0, h.doc.t->lineLimitReached) << c.what;
    EXPECT_EQ(c.rows, h.doc.s->lastRow + 1) << c.what;
    EXPECT_EQ(c.lastRow, h.doc.RowText(h.doc.s->lastRow)) << c.what;
    ASSERT_EQ(1, h.Save(out)) << c.what;
    EXPECT_TRUE(SameBytes(c.bytes, ReadBytes(out))) << c.what << " saved again";
  }
}

// A page holds any number of empty rows: "[EOF]" moved in and out of the last page at
// every step must not disturb a run of them, nor the line that ends it.
TEST_F(LoadAndCompare, RunsOfEmptyLinesOverManySteps) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF", Repeat("\r\n", 300000)},
      {"LF", Repeat("\n", 300000)},
      {"CR", Repeat("\r", 300000)},
      {"text between runs", Repeat("\r\n", 150000) + "middle\r\n" + Repeat("\r\n", 150000) + "last"},
      {"one long line after the run", Repeat("\n", 200000) + std::string(9000, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    IoHarness h;
    Check(h, c.bytes, ENC_SJIS, ExpectedLines(c.bytes), true, c.name);
    EXPECT_GT(h.steps, 2) << c.name;
  }
}

TEST_F(LoadAndCompare, TheLineEndKindOfTheDocument) {
  struct Case {
    const char* bytes;
    int kind;
    int mixed;
  } cases[] = {
      {"a\r\nb\r\n", 0, 0},          {"a\nb\n", LINEEND_LF, 0},       {"a\rb\r", LINEEND_CR, 0},
      {"a\r\nb\nc\r\n", 0, 1},       {"a\n\rb", LINEEND_LF, 1},       {"a\rb\n", LINEEND_CR, 1},
      {"no end", 0, 0},
  };
  for (const Case& c : cases) {
    IoHarness h;
    h.settings.warnMixedLineEnds = 1;
    h.settings.oneShotOpen = 1;   // an encoding asked for by the open routine is no problem itself
    static int reports;
    reports = 0;
    h.hooks.conversionReport = [](void*, const ConversionReportRequest* r) {
      reports += r->mixedLineEnds;
      return 0;
    };
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    h.Load(path, ENC_SJIS);
    EXPECT_EQ(c.kind, EncodeByteLineEnd(h.doc.t->encoding)) << c.bytes;
    EXPECT_EQ(c.mixed, h.load.mixedLineEnds) << c.bytes;
    EXPECT_EQ(c.mixed, reports) << c.bytes;
    EXPECT_EQ(c.mixed, h.doc.s->loadProblem) << c.bytes;
  }
  // Without any line end the configuration decides, else LF for EUC-JP and JIS.
  IoHarness h;
  ASSERT_TRUE(WriteBytes(path, "one line"));
  h.Load(path, ENC_EUCJP);
  EXPECT_EQ(LINEEND_LF, EncodeByteLineEnd(h.doc.t->encoding));
  h.settings.defaultEncode = LINEEND_CR;
  h.Load(path, ENC_EUCJP);
  EXPECT_EQ(LINEEND_CR, EncodeByteLineEnd(h.doc.t->encoding));
}

// --- stepping ------------------------------------------------------------------------------

std::string BigText(size_t bytes) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    s += "line " + std::to_string(i) + " ";
    s.append((size_t)(i * 7 % 90), i % 3 ? 'x' : '\x82');
    if (i % 3 == 0 && s.back() == '\x82') s += '\xA0';   // whole double-byte characters
    s += "\r\n";
  }
  return s;
}

TEST_F(LoadAndCompare, AfterTheFirstScreenEachEventBringsOneBlock) {
  std::string bytes = BigText(24 << 20);
  ASSERT_TRUE(WriteBytes(path, bytes));
  IoHarness h;
  h.Load(path, ENC_SJIS);
  ASSERT_EQ("", h.failure);
  EXPECT_EQ(1, h.firstScreens);
  EXPECT_GT(h.steps, 50) << "the load went in steps";
  EXPECT_GT(h.largestStepAfterFirstScreen, 0u);
  EXPECT_LE(h.largestStepAfterFirstScreen, (uint64_t)LOAD_BLOCK) << "one chunk per signal";
  EXPECT_TRUE(h.doc.Lines() == ExpectedLines(bytes));
  EXPECT_EQ("", h.doc.Check());
}

// What a load holds at a step: the store's committed pages and row table, the reader's
// buffers and its own.
uint64_t MemoryHeldByLoad(const IoHarness& h) {
  uint64_t bytes = CommittedStoreBytes(h.doc.s) + FileManBufferBytes(&h.reader);
  bytes += h.load.readBufferSize + (h.load.lineCommitted ? h.load.lineSize : 0);
  return bytes;
}

TEST_F(LoadAndCompare, ASmallFileHoldsNoMoreThanItNeeds) {
  // The goal for a whole load: 1.2 x the file and 16 bytes a row, at every step.
  for (size_t size : {(size_t)2 << 20, (size_t)5 << 20}) {
    std::string bytes = BigText(size);
    ASSERT_TRUE(WriteBytes(path, bytes));
    IoHarness h;
    static uint64_t largest;
    static int measured;
    largest = measured = 0;
    h.hooks.stepDisplay = [](void* c, int) {
      uint64_t held = MemoryHeldByLoad(*static_cast<IoHarness*>(c));
      if (held > largest) largest = held;
      measured++;
    };
    h.Load(path, ENC_SJIS);
    ASSERT_EQ("", h.failure);
    ASSERT_TRUE(h.doc.Lines() == ExpectedLines(bytes)) << size;
    EXPECT_GT(measured, 2) << size;
    uint64_t goal = bytes.size() * 6 / 5 + 16 * ((uint64_t)h.doc.s->lastRow + 1);
    EXPECT_LE(largest, goal) << size;
    // Nothing committed ahead stays once the load is done.
    EXPECT_EQ(h.doc.s->committedPages, h.doc.s->committedAhead) << size;
  }
}

TEST_F(LoadAndCompare, ASynchronousLoadAndALoadWithoutTheThreadGiveTheSame) {
  std::string bytes = BigText(1 << 20);
  ASSERT_TRUE(WriteBytes(path, bytes));
  IoHarness a, b;
  a.settings.loadBack = 0;
  a.Load(path, 0, true);
  b.Load(path, 0, false);
  EXPECT_EQ(1, a.steps);
  std::vector<TestLine> expect = ExpectedLines(bytes);
  EXPECT_TRUE(a.doc.Lines() == expect);
  EXPECT_TRUE(b.doc.Lines() == expect);
}

// Shift-JIS lines of random length: words, double-byte characters, tabs, characters the
// line-break rules know, a few lines longer than a row's 4000 bytes; the line ends drawn
// from `ends`; NUL and 0x1A bytes here and there when asked.
std::string MixedSjisLines(uint32_t seed, size_t bytes, const std::vector<std::string>& ends, bool nulAndSub) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < bytes) {
    int pieces = rng() % 100 < 2 ? 1500 + (int)(rng() % 1500) : (int)(rng() % 60);
    for (int i = 0; i < pieces; ++i) {
      switch (rng() % 7) {
        case 0: s += '\t'; break;
        case 1: s += "word "; break;
        case 2: s += '\x82', s += (char)(0x9F + rng() % 0x53); break;   // hiragana
        case 3: {                                                       // kanji
          unsigned trail = 0x40 + rng() % 0xBC;
          s += (char)(0x88 + rng() % 0x10), s += (char)(trail == 0x7F ? 0x80 : trail);
          break;
        }
        case 4: s += "\x81\x41"; break;   // may not begin a row
        case 5: s += "(\x81\x75"; break;  // may not end one
        default: s += ". "; break;
      }
      if (nulAndSub && rng() % 400 == 0) s += rng() % 2 ? '\0' : '\x1A';
    }
    s += ends[rng() % ends.size()];
  }
  return s;
}

TEST_F(LoadAndCompare, TheLineLimitTruncatesAndTheDocumentStillEnds) {
  // Lines of one row; lines of every length, where the limit may fall on the first row of a
  // line, the row "[EOF]" stood in while the step ran; and rows narrower than "[EOF]".
  std::string ones;
  while (ones.size() < 600000) ones += "l\r\n";
  // Past the limit the rest is only counted: CR alone, a pair cut between two blocks, an
  // unended last line, and a 0x1A that ends the text before it.
  std::string crs, subbed = ones;
  while (crs.size() < 600000) crs += "ab\rc\r\r";
  crs += "unended";
  subbed.insert(subbed.size() - 3000, "\x1A");
  struct Case {
    const char* what;
    std::string text;
    int wrap, maxLine, limited, ignoreEof;
  } cases[] = {
      {"lines of one row", ones, 80, 100000, 1, 1},
      {"lines of every length", MixedSjisLines(10, 300000, {"\r\n"}, false), 80, 2000, 1, 1},
      {"rows of two columns", MixedSjisLines(9, 100000, {"\r\n", "\n"}, false), 2, 3000000, 0, 1},
      {"CR alone, the last line unended", crs, 80, 1000, 1, 1},
      {"a 0x1A ends the text past the limit", subbed, 80, 1000, 1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(path, c.text));
    IoHarness h(64, c.maxLine);
    h.doc.t->layout.wrapColumn = c.wrap;
    h.settings.ignoreEof = (uint8_t)c.ignoreEof;
    h.Load(path, ENC_SJIS);
    EXPECT_EQ(c.limited, h.doc.t->lineLimitReached) << c.what;
    EXPECT_EQ(c.limited, h.doc.s->lineLimitHit) << c.what;
    EXPECT_EQ(c.limited ? LOAD_REFUSED_LINE_LIMIT : LOAD_REFUSED_NONE, h.load.refusal) << c.what;
    // Told once, by the window from the posted notice: never from a box inside the load.
    EXPECT_EQ(0, h.questions) << c.what;
    EXPECT_EQ(c.limited, h.doc.host.lineLimitPosts) << c.what << ": the limit is told once";
    EXPECT_EQ(c.limited, h.doc.host.lineLimitNoticePending) << c.what << ": the window tells it";
    EXPECT_EQ(0, h.load.stoppedEarly) << c.what << ": the rest of the file is read and counted";
    EXPECT_EQ("", h.doc.Check()) << c.what;
    // The lines are the file's, the one cut short a start of its line.
    SplitRules split;
    split.ignoreEof = c.ignoreEof;
    std::vector<TestLine> got = h.doc.Lines(), want = ExpectedLines(c.text, split);
    ASSERT_FALSE(got.empty()) << c.what;
    ASSERT_LE(got.size(), want.size()) << c.what;
    if (!c.limited) {
      EXPECT_TRUE(got == want) << c.what;
      continue;
    }
    for (size_t i = 0; i + 1 < got.size(); ++i) ASSERT_TRUE(got[i] == want[i]) << c.what << ": line " << i;
    std::string last = got.back().text;
    const std::string open = "<no line end before [EOF]>";
    const bool cut = last.size() >= open.size() && last.compare(last.size() - open.size(), open.size(), open) == 0;
    if (cut) last.resize(last.size() - open.size());
    EXPECT_EQ(0u, want[got.size() - 1].text.find(last)) << c.what << ": " << last;
    // Every line not wholly in the document is counted, the one cut short among them.
    const size_t whole = got.size() - (cut ? 1 : 0);
    EXPECT_EQ(static_cast<int64_t>(want.size() - whole), h.load.linesNotLoaded) << c.what;
  }
}

// The pages a load cannot keep in memory go to a swap file in the temporary folder. When
// that file cannot be made, the load stops with the rows it has, says so once as a file
// error, and names the swap file as the cause, not the line limit.
TEST_F(LoadAndCompare, ASwapFileThatCannotBeMadeIsItsOwnCause) {
  std::string text;
  for (int i = 0; text.size() < (4u << 20); ++i) text += "row " + std::to_string(i) + " of a file too big for the pages\r\n";
  ASSERT_TRUE(WriteBytes(path, text));
  WCHAR oldTmp[MAX_PATH] = L"", oldTemp[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", L"C:\\no such folder for swap files\\");
  SetEnvironmentVariableW(L"TEMP", L"C:\\no such folder for swap files\\");
  IoHarness h(1);   // a page budget of 1 MB
  h.Load(path, ENC_SJIS);
  SetEnvironmentVariableW(L"TMP", oldTmp[0] ? oldTmp : nullptr);
  SetEnvironmentVariableW(L"TEMP", oldTemp[0] ? oldTemp : nullptr);
  EXPECT_EQ(LOAD_REFUSED_SWAP_FILE, h.load.refusal);
  EXPECT_EQ(1, h.doc.host.fileErrors);
  EXPECT_EQ(0, h.questions) << "the line-limit question is not asked";
  EXPECT_FALSE(h.doc.t->lineLimitReached);
  EXPECT_EQ("", h.doc.Check());
  std::vector<TestLine> got = h.doc.Lines(), want = ExpectedLines(text);
  ASSERT_GT(got.size(), 1u);
  ASSERT_LT(got.size(), want.size());
  for (size_t i = 0; i + 1 < got.size(); ++i) ASSERT_TRUE(got[i] == want[i]) << "line " << i;
}

// Part of a file: from the start of the line the part begins in to the end of the line it
// ends in, and nothing after it, however far the reader reads ahead of the rows.
TEST_F(LoadAndCompare, PartOfAFileIsItsWholeLinesAndNothingElse) {
  const std::string bytes = MixedSjisLines(21, 11 << 20, {"\r\n", "\n"}, false);
  ASSERT_TRUE(WriteBytes(path, bytes));
  const int64_t size = (int64_t)bytes.size();
  struct Case {
    int64_t start, length;
  } cases[] = {{0, 3 << 20}, {(5 << 20) + 17, (3 << 20) + 5}, {size / 2, 100}, {size - 5000, 4000}, {size - 5000, 9000},
               {1 << 20, size}};
  for (const Case& c : cases) {
    // The part's own alignment: back to its line's start, on past the line end of its end.
    int64_t from = c.start, to = c.start + c.length;
    while (from > 0 && bytes[from - 1] != '\n' && bytes[from - 1] != '\r') --from;
    if (to >= size) to = size;
    else if (to > 0 && bytes[to - 1] != '\n') to = (int64_t)bytes.find('\n', to) + 1;
    IoHarness h;
    h.partStart = c.start;
    h.partLength = c.length;
    h.Load(path, ENC_SJIS);
    ASSERT_EQ("", h.failure) << c.start;
    EXPECT_EQ(from, h.load.partStart) << c.start;
    EXPECT_EQ(to - from, h.load.partLength) << c.start;
    EXPECT_EQ(to < size, h.load.partTruncated != 0) << c.start;
    EXPECT_TRUE(h.doc.Lines() == ExpectedLines(bytes.substr((size_t)from, (size_t)(to - from)))) << c.start;
    EXPECT_STORE_OK(h.doc);
  }
}

// --- rows laid out by the threads that decode ---------------------------------------------

// UTF-16 lines like MixedSjisLines, with characters code page 932 cannot hold (escapes in
// the document): pairs, and characters whose escape has a CR byte (U+4080, U+4D85) or
// ends in 0x0E or 0x0F.
std::wstring MixedWideLines(uint32_t seed, size_t units, const std::vector<std::string>& ends, bool nulAndSub) {
  static const wchar_t* const kOutside[] = {L"\u00E9", L"\u20AC", L"\u4E02", L"\u4080", L"\u4D85",
                                            L"\U0001F600", L"\U0001F680", L"\u2603"};
  static const wchar_t* const kInside[] = {L"\t", L"word ", L"\u65E5\u672C\u8A9E", L"\u3001", L"(\u300C", L". ",
                                           L"\uFF76\uFF80"};
  std::mt19937 rng(seed);
  std::wstring s;
  while (s.size() < units) {
    int pieces = rng() % 100 < 2 ? 1500 + (int)(rng() % 1500) : (int)(rng() % 60);
    for (int i = 0; i < pieces; ++i) {
      unsigned pick = rng() % 10;
      if (pick < 3) s += kOutside[rng() % 8];
      else if (pick == 3) s += (wchar_t)(0x3041 + rng() % 0x53);   // hiragana
      else s += kInside[rng() % 7];
      if (nulAndSub && rng() % 400 == 0) s += rng() % 2 ? L'\0' : L'\x1A';
    }
    for (char c : ends[rng() % ends.size()]) s += (wchar_t)c;
  }
  return s;
}

std::string Utf16Le(const std::wstring& w) { return std::string((const char*)w.data(), w.size() * 2); }

// Text with one in sixteen of its NUL and 0x1A bytes kept (the others become 'n'), so that
// most blocks have whole lines without them around the lines with them.
std::string FewNulAndSub(std::string text) {
  int seen = 0;
  for (char& c : text)
    if ((c == '\0' || c == '\x1A') && ++seen % 16) c = 'n';
  return text;
}

// Text whose only 0x1A comes after three quarters of it, at the start of a line: the
// 0x1A bytes before become NUL.
std::string OneSubLate(std::string text) {
  for (char& c : text)
    if (c == '\x1A') c = '\0';
  size_t at = text.find('\n', text.size() * 3 / 4);
  return at == std::string::npos ? text : text.insert(at + 1, "ab\x1A" "cd\r\n");
}

std::string Printable(const std::string& bytes, size_t from, size_t n) {
  std::string s = from ? "..." : "";
  for (size_t i = from; i < bytes.size() && i < from + n; ++i) {
    unsigned char c = (unsigned char)bytes[i];
    char b[8];
    snprintf(b, sizeof b, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
    s += b;
  }
  return from + n < bytes.size() ? s + "..." : s;
}

// A row of a loaded document: its entry and its bytes, around the byte at `at`.
std::string DescribeRow(IoHarness& h, uint32_t row, size_t at) {
  if (row > h.doc.s->lastRow) return "none";
  const RowEntry& e = h.doc.s->rows[row];
  char entry[96];
  snprintf(entry, sizeof entry, "offset %08X flags %08X (%u bytes%s%s%s) ", e.offset, e.flags, RowLength(&e),
           e.flags & ROW_LINE_END ? ", line end" : "", e.flags & ROW_CR ? " CR" : "", e.flags & ROW_LF ? " LF" : "");
  std::string bytes = h.doc.RowText(row);
  size_t from = at > 24 ? at - 24 : 0;
  return std::string(entry) + "[" + Printable(bytes, from, 96) + "]";
}

// The same rows: entries (offsets and every flag bit) and bytes. A failure shows the first
// row that differs, and the row before it, from both documents.
::testing::AssertionResult SameRows(IoHarness& ahead, IoHarness& window) {
  const TextPageStore* a = ahead.doc.s;
  const TextPageStore* w = window.doc.s;
  const uint32_t common = a->lastRow < w->lastRow ? a->lastRow : w->lastRow;
  uint32_t row = 0;
  size_t at = 0;
  for (; row <= common; ++row) {
    std::string x = ahead.doc.RowText(row), y = window.doc.RowText(row);
    if (a->rows[row].offset == w->rows[row].offset && a->rows[row].flags == w->rows[row].flags && x == y) continue;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    break;
  }
  if (row > common && a->lastRow == w->lastRow) return ::testing::AssertionSuccess();
  auto both = [&](uint32_t r, size_t from) {
    return "\n  laid out ahead:  " + DescribeRow(ahead, r, from) + "\n  window's thread:  " + DescribeRow(window, r, from);
  };
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "last rows " << a->lastRow << " and " << w->lastRow << "; first difference in row " << row;
  if (row > 0) failure << "\n row " << row - 1 << ":" << both(row - 1, 0);
  return failure << "\n row " << row << " (first differing byte " << at << "):" << both(row, at);
}

TEST_F(LoadAndCompare, RowsLaidOutAheadAreTheRowsTheWindowLaysOut) {
  // The threads that decode a block lay out the rows of its pieces' whole lines; the
  // window's thread places them and splits the text around them. A load that lays out
  // every row on the window's thread must give the same document, row for row. Blocks
  // are cut into pieces only from 64 KB on, which files from 10.5 MB on have.
  const size_t kBig = 11 << 20;
  const int32_t kNoLimit = 8000000;
  std::string emptyRuns;   // runs of empty lines long enough for pieces to begin and end in
  for (int i = 0; i < 150; ++i) emptyRuns += "\r\n";
  const std::string crLf = MixedSjisLines(1, kBig, {"\r\n"}, false);
  const std::string lfRuns = MixedSjisLines(2, kBig, {"\n", "\n\n\n", std::string(40, '\n')}, false);
  const std::string crAlone = MixedSjisLines(3, kBig, {"\r", std::string(30, '\r')}, false);
  const std::string mixed =
      MixedSjisLines(4, kBig, {"\r\n", "\n", "\r", "\n\r", "\r\n\r\n\r\n", std::string(25, '\n')}, false);
  const std::string crLfRuns = MixedSjisLines(5, kBig, {"\r\n", emptyRuns}, false);
  const std::string nulSub = FewNulAndSub(MixedSjisLines(6, kBig, {"\r\n", "\n", "\r"}, true));
  const std::string subLate = OneSubLate(nulSub);
  const std::wstring wide = MixedWideLines(7, kBig / 2, {"\r\n", "\n", "\r\n\r\n"}, false);
  const std::string utf8 = SystemBytes(CP_UTF8, wide);
  const std::string utf16 = "\xFF\xFE" + Utf16Le(wide);
  const std::string utf8NulSub =
      FewNulAndSub(SystemBytes(CP_UTF8, MixedWideLines(8, kBig / 2, {"\r\n", "\n", "\r"}, true)));
  const std::string euc = EncodeWith(ENC_EUCJP, crLf);
  // CR LF lines of ASCII but for one character outside the code page, and one line that
  // ends with LF alone, far from where blocks and pieces begin: rows laid out ahead have them.
  std::string ascii = BigText(kBig);
  for (char& c : ascii)
    if (c == '\x82' || c == '\xA0') c = 'y';
  ascii.insert(ascii.find("\r\n", ascii.size() * 11 / 20) - 3, "\xE2\x82\xAC");
  ascii.erase(ascii.find("\r\n", ascii.size() * 13 / 20), 1);
  std::string longLines;   // lines of one row at wrap 4000, of three or four at wrap 1000
  std::mt19937 rng(9);
  while (longLines.size() < kBig) longLines.append(2500 + rng() % 1000, (char)('a' + rng() % 26)) += "\r\n";

  enum { PLAIN, RULES };   // RULES: line-break rules, word wrap and the wrap indent
  struct Case {
    const char* what;
    const std::string& bytes;
    uint8_t kind;          // asked for; 0: detected
    int wrap, tab, rules, ignoreEof, nullConv, pieces;
    int32_t maxLine;
    int limits;            // loads with the line limit at maxLine and at each of the limits - 1 after it
  } cases[] = {
      {"CR LF", crLf, ENC_SJIS, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"LF and runs of empty lines", lfRuns, ENC_SJIS, 80, 8, PLAIN, 1, 0, 2, kNoLimit, 1},
      {"CR alone", crAlone, ENC_SJIS, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"mixed ends", mixed, ENC_SJIS, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"runs of empty CR LF lines", crLfRuns, ENC_SJIS, 80, 8, PLAIN, 1, 0, 8, kNoLimit, 1},
      {"wrap 2, tab 4", mixed, ENC_SJIS, 2, 4, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"wrap 4000", crLf, ENC_SJIS, 4000, 8, PLAIN, 1, 0, 2, kNoLimit, 1},
      {"rules, wrap 80, tab 4", crLf, ENC_SJIS, 80, 4, RULES, 1, 0, 0, kNoLimit, 1},
      {"rules, wrap 2", mixed, ENC_SJIS, 2, 8, RULES, 1, 0, 2, kNoLimit, 1},
      {"NUL a space, 0x1A kept", nulSub, ENC_SJIS, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"NUL the escape of U+0020", nulSub, ENC_SJIS, 80, 8, PLAIN, 1, 1, 2, kNoLimit, 1},
      {"NUL the escape of U+0000", nulSub, ENC_SJIS, 80, 8, PLAIN, 1, 2, 0, kNoLimit, 1},
      {"0x1A ends the text, NUL a space", subLate, ENC_SJIS, 80, 8, PLAIN, 0, 0, 0, kNoLimit, 1},
      {"0x1A ends the text, NUL an escape", subLate, ENC_SJIS, 80, 8, PLAIN, 0, 1, 2, kNoLimit, 1},
      {"UTF-8", utf8, ENC_UTF8, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"UTF-8 with NUL and 0x1A, rules", utf8NulSub, ENC_UTF8, 80, 4, RULES, 1, 1, 2, kNoLimit, 1},
      {"UTF-16LE with a mark", utf16, 0, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"EUC-JP", euc, ENC_EUCJP, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"one escape and one LF line", ascii, ENC_UTF8, 80, 8, PLAIN, 1, 0, 0, kNoLimit, 1},
      {"the line limit in the middle", crLf, ENC_SJIS, 80, 8, PLAIN, 1, 0, 0, 100000, 1},
      {"the line limit inside lines of rows of 2", mixed, ENC_SJIS, 2, 8, PLAIN, 1, 0, 2, 3000000, 1},
      // Pieces of a few rows: some limit falls on every row of a piece, its last included
      // (at 201 a step ends with the rows just at the limit).
      {"the line limit at each row of lines of one row", longLines, ENC_SJIS, 4000, 8, PLAIN, 1, 0, 0, 201, 13},
      {"the line limit at each row of lines of three", longLines, ENC_SJIS, 1000, 8, PLAIN, 1, 0, 0, 600, 30},
  };
  static const uint16_t indentChars[] = {' ', '\t', 0x4081 /* full-width space */, 0};
  PreparedRules rules{kNoBegin, kNoEnd, kHanging};
  rules.rules.wordWrap = 1;
  rules.rules.lineEndHang = 1;
  auto loadBoth = [&](const Case& c, int32_t maxLine) {
    IoHarness ahead(64, maxLine), window(64, maxLine);
    for (IoHarness* h : {&ahead, &window}) {
      h->knobs.decodePieces = c.pieces;
      h->knobs.rowsOnWindowThread = h == &window;
      h->settings.ignoreEof = (uint8_t)c.ignoreEof;
      h->settings.nullCharConv = (uint8_t)c.nullConv;
      TextLayout& layout = h->doc.t->layout;
      layout.wrapColumn = layout.windowWrapColumn = c.wrap;
      layout.tabWidth = c.tab;
      if (c.rules == RULES) {
        layout.flowRules = &rules.rules;
        layout.wrapIndentMode = 1;
        layout.indentChars = indentChars;
      }
      h->Load(path, c.kind);
      ASSERT_EQ("", h->failure);
      EXPECT_EQ(0, h->reloads);
      EXPECT_EQ("", h->doc.Check()) << (h == &ahead ? "laid out ahead" : "on the window's thread");
    }
    // The first blocks are decoded on the window's thread, the rest on the reader's.
    ASSERT_GT(window.load.blocks, 5);
    EXPECT_TRUE(SameRows(ahead, window));
    const CText* a = ahead.doc.t;
    const CText* w = window.doc.t;
    EXPECT_EQ(w->escapesPresent, a->escapesPresent);
    EXPECT_EQ(w->lineLimitReached, a->lineLimitReached);
    EXPECT_EQ(window.doc.s->lineLimitHit, ahead.doc.s->lineLimitHit);
    EXPECT_EQ(w->statusFlags, a->statusFlags);
    EXPECT_EQ(w->encoding, a->encoding) << "the kind and the line-end kind";
    EXPECT_EQ(w->hasBom, a->hasBom);
    EXPECT_EQ(window.load.mixedLineEnds, ahead.load.mixedLineEnds);
    EXPECT_EQ(window.load.stoppedEarly, ahead.load.stoppedEarly);
    EXPECT_EQ(window.load.linesNotLoaded, ahead.load.linesNotLoaded);
    EXPECT_EQ(window.questions, ahead.questions);
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    for (int32_t maxLine = c.maxLine; maxLine < c.maxLine + c.limits; ++maxLine) {
      SCOPED_TRACE(std::string(c.what) + (c.limits > 1 ? ", limit " + std::to_string(maxLine) : std::string()));
      loadBoth(c, maxLine);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(LoadAndCompare, AnEucDriveAsksFirst) {
  std::string text = Internal(SampleText(kLineCases[0], false, false));
  ASSERT_TRUE(WriteBytes(path, EncodeWith(ENC_EUCJP, text)));
  char drive[3] = {path[0], 0, 0};
  IoHarness h;
  h.settings.eucDrives = drive;
  h.settings.eucDrivesMsg = 1;
  h.Load(path);
  EXPECT_EQ(1, h.questions);
  EXPECT_EQ(ENC_EUCJP, EncodeByteKind(h.doc.t->encoding));
  EXPECT_TRUE(h.doc.Lines() == ExpectedLines(text));
  h.hooks.ask = [](void*, const char*, UINT) { return IDCANCEL; };
  EXPECT_EQ(0, h.Load(path));
}

TEST_F(LoadAndCompare, InsertingAFileJoinsItsLastLineWithTheTextAfterTheCaret) {
  IoHarness h;
  h.doc.AppendLines({{"before", ROW_CR | ROW_LF}, {"headtail", ROW_CR | ROW_LF}});
  ASSERT_TRUE(WriteBytes(path, "one\r\ntwo"));
  CloseFileMan(&h.reader);
  InitFileMan(&h.reader, &h.owner);
  OpenFileMan(&h.reader, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
  h.load = TextLoad{};
  h.load.text = h.doc.t;
  h.load.reader = &h.reader;
  h.load.event = h.event;
  h.load.settings = &h.settings;
  h.load.hooks = &h.hooks;
  h.load.caretRow = 1;
  h.load.caretColumn = 4;
  h.doc.t->encoding = ENC_SJIS;
  ASSERT_EQ(1, LoadFileIntoText(&h.load, 1, 0));
  std::vector<TestLine> expect = {{"before", ROW_CR | ROW_LF}, {"headone", ROW_CR | ROW_LF}, {"twotail", ROW_CR | ROW_LF}};
  EXPECT_TRUE(h.doc.Lines() == expect) << Describe(h.doc.Lines());
  EXPECT_EQ("", h.doc.Check());
}

}  // namespace
