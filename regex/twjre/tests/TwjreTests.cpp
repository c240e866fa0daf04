// Tests of TWJRE.DLL through its exports (the DLL is loaded by name, as the editor
// does), of the editor-side binder, and of the engine's character helpers.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "regex/RegexBind.h"
#include "regex/twjre/JreEngine.h"
#include "regex/twjre/Twjre.h"
#include "platform/tests/Boxes.h"

namespace {

// Shared by all tests that go through Lib(). It starts zeroed, as statics do, and stays bound
// between tests.
REGEX_LIBRARY g_lib;

// Binds on first use and tries again on later calls if binding did not succeed. The result is not
// checked here: a test that depends on it asserts IsRegexLibraryBound or the success of an open.
REGEX_LIBRARY& Lib() {
  if (!IsRegexLibraryBound(&g_lib)) {
    int id = 0;
    BindRegexLibrary(&g_lib, nullptr, nullptr, &id);
  }
  return g_lib;
}

// An independent model of the internal text's characters, for checking results.
size_t ModelCharLen(const unsigned char* p, const unsigned char* end) {
  if (p[0] == 0x1A && end - p >= 4) {
    uint32_t w;
    memcpy(&w, p, 4);
    // The four bytes are read as a little-endian word. The mask requires the high bit in the
    // second and third bytes, and in the fourth a clear upper half with bit 2 set; the remaining
    // bits carry data. 1A E9 80 05 qualifies, 1A E9 80 41 does not.
    if ((w & 0xF4808000u) == 0x04808000u) return 4;
  }
  if (IsDBCSLeadByteEx(932, p[0]) && end - p >= 2 && p[1] != 0) return 2;
  return 1;
}

// Marks each offset where a character begins, scanning forward from the start. The result has size
// + 1 entries because the end of the text is a valid place for a match to end.
std::vector<bool> Boundaries(const std::string& t) {
  std::vector<bool> b(t.size() + 1, false);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(t.data());
  size_t k = 0;
  while (k < t.size()) {
    b[k] = true;
    k += ModelCharLen(s + k, s + t.size());
  }
  b[t.size()] = true;
  return b;
}

// Builds the four-byte escape of a 16-bit unit. The second and third bytes hold its low and high
// halves with the high bit forced on, and the fourth keeps the two bits lost that way. 0x20AC
// gives 1A AC A0 05: bit 7 of the low half was set, bit 15 of the unit was not.
std::string Escape(unsigned u) {
  std::string s(4, '\0');
  s[0] = 0x1A;
  s[1] = char((u & 0xFF) | 0x80);
  s[2] = char((u >> 8) | 0x80);
  s[3] = char(((u >> 7) & 1) | ((u >> 14) & 2) | 4 | (u > 0x4000 ? 8 : 0));
  return s;
}

// UTF-8 to code page 932; false when a character has no code page 932 form.
bool Utf8To932(const std::string& in, std::string* out) {
  // Windows rejects a conversion of zero bytes, and an empty run is normal in Decode, so it is
  // accepted here with nothing appended.
  if (in.empty()) return true;
  int wn = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), int(in.size()), nullptr, 0);
  if (wn <= 0) return false;
  std::wstring w(size_t(wn), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, in.data(), int(in.size()), &w[0], wn);
  BOOL usedDefault = FALSE;
  // Best-fit replacement is turned off, so a character without an exact equivalent sets
  // usedDefault and is not quietly swapped for a look-alike. *out is appended to only after that
  // check.
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), wn, nullptr, 0, nullptr, &usedDefault);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), wn, &s[0], n, nullptr, &usedDefault);
  if (usedDefault) return false;
  *out += s;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decoded field of the table. matchStart stays -1 when the text has no opening mark, and the
// table test takes that to mean that no match is expected. The offsets count bytes of the
// converted text.
struct Decoded {
  std::string bytes;
  long matchStart = -1, matchEnd = -1, startOffset = 0;
  bool ok = true;
};

// The table's notation (see conformance.txt) to internal text, with the marks located.
Decoded Decode(const std::string& s) {
  static const std::string kOpen = "\xC2\xAB", kClose = "\xC2\xBB", kStart = "\xE2\x80\xB8";
  Decoded d;
  std::string run;
  auto flush = [&]() {
    if (!Utf8To932(run, &d.bytes)) d.ok = false;
    run.clear();
  };
  for (size_t i = 0; i < s.size();) {
    // The flush comes before the size is read, so the offset counts converted bytes: after "表",
    // three bytes in UTF-8 but two in code page 932, the mark is placed at 2.
    if (s.compare(i, kOpen.size(), kOpen) == 0) { flush(); d.matchStart = long(d.bytes.size()); i += kOpen.size(); continue; }
    if (s.compare(i, kClose.size(), kClose) == 0) { flush(); d.matchEnd = long(d.bytes.size()); i += kClose.size(); continue; }
    if (s.compare(i, kStart.size(), kStart) == 0) { flush(); d.startOffset = long(d.bytes.size()); i += kStart.size(); continue; }
    if (s[i] == '%' && i + 1 < s.size()) {
      char c = s[i + 1];
      flush();
      if (c == 'n') { d.bytes += '\n'; i += 2; continue; }
      if (c == 'r') { d.bytes += '\r'; i += 2; continue; }
      if (c == 't') { d.bytes += '\t'; i += 2; continue; }
      if (c == 's') { d.bytes += ' '; i += 2; continue; }
      if (c == '%') { d.bytes += '%'; i += 2; continue; }
      if (c == 'u' && i + 5 < s.size()) {
        unsigned u = unsigned(Hex(s[i + 2]) << 12 | Hex(s[i + 3]) << 8 | Hex(s[i + 4]) << 4 | Hex(s[i + 5]));
        d.bytes += Escape(u);
        i += 6;
        continue;
      }
      // A raw byte such as %83, which lets the table hold sequences that are not valid text. None
      // of the letters handled above is a hexadecimal digit, so the two forms cannot be confused.
      if (i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
        d.bytes += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
        i += 3;
        continue;
      }
      d.ok = false;
      i += 1;
      continue;
    }
    run += s[i++];
  }
  flush();
  return d;
}

// Empty fields are kept, because the meaning of a field depends on its column: "a", tab, tab, "b"
// gives three parts with an empty middle one.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  size_t a = 0;
  for (;;) {
    size_t b = line.find(sep, a);
    parts.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) break;
    a = b + 1;
  }
  return parts;
}

// The table is compiled into the test program as a resource. Resource data has no terminator,
// hence the explicit size. An absent resource gives an empty string, which the table test reports.
std::string ConformanceText() {
  HRSRC r = FindResourceW(nullptr, L"CONFORMANCE_TABLE", MAKEINTRESOURCEW(10));
  if (!r) return std::string();
  HGLOBAL g = LoadResource(nullptr, r);
  return std::string(static_cast<const char*>(LockResource(g)), SizeofResource(nullptr, r));
}

// An unopened record that closes itself. After construction only size and flags hold usable
// values. The destructor can run whether or not the record was opened, as Jre2Close refuses one
// that is not; the pointer test covers a library that did not bind.
struct Record {
  JRE2_RECORD r;
  Record() {
    memset(&r, 0xCD, sizeof r);   // the editor's records are not zeroed
    r.size = JRE2_RECORD_SIZE;
    r.flags = 0;
  }
  ~Record() { if (Lib().Jre2Close) Lib().Jre2Close(&r); }
};

// Compiles and searches once; returns found.
int Find(const char* pattern, const std::string& text, uint32_t start, uint32_t* pos, uint32_t* len,
         uint32_t flags = 0, uint32_t* error = nullptr) {
  Record rec;
  REGEX_LIBRARY& L = Lib();
  if (!L.Jre2Open(&rec.r)) return -1;
  // Set after Jre2Open, which clears the flags, and before Jre2Compile, which reads them.
  rec.r.flags = flags;
  if (!L.Jre2Compile(&rec.r, pattern)) return -1;
  rec.r.start = start;
  int found = L.Jre2GetMatchInfo_V318(&rec.r, text.data(), int(text.size()), 0, nullptr);
  if (pos) *pos = rec.r.matchPosition;
  if (len) *len = rec.r.matchLength;
  if (error) *error = rec.r.error;
  return found;
}

}  // namespace

// --- binding ----------------------------------------------------------------------

TEST(RegexBind, BindsEveryExportOfTheDefaultLibrary) {
  REGEX_LIBRARY& L = Lib();
  ASSERT_TRUE(IsRegexLibraryBound(&L));
  EXPECT_TRUE(L.isTwjre);
  EXPECT_FALSE(L.isJre32);
  void* all[] = {
    (void*)L.Jre2Open, (void*)L.Jre2Compile, (void*)L.Jre2Close, (void*)L.Jre2GetMatchInfo,
    (void*)L.Jre2GetMatchInfo_V318, (void*)L.Jre2SetCodePage, (void*)L.SetJreForHilight,
    (void*)L.JreGetTagPosition, (void*)L.JreGetVersion, (void*)L.GetJreMessage, (void*)L.DecodeEscSeq,
    (void*)L.Fuzzy_Open, (void*)L.Fuzzy_Close, (void*)L.Fuzzy_ConvertFindString, (void*)L.Fuzzy_ConvertTarget,
    (void*)L.Fuzzy_RealPos2FindPos, (void*)L.Fuzzy_FindArea2RealArea, (void*)L.Fuzzy_OptionDialogVessa,
    (void*)L.Fuzzy_OptionDialog, (void*)L.Fuzzy_GetFuzzyDataInJre,
  };
  for (size_t k = 0; k < sizeof all / sizeof all[0]; ++k) EXPECT_NE(all[k], nullptr) << "export " << k;
  char v[8];
  FormatRegexVersion(L.JreGetVersion(), v);
  EXPECT_STREQ(v, "V3.18");
  EXPECT_GE(L.JreGetVersion(), 0x300);   // the editor passes "(?#" comments on from 0x300
}

TEST(RegexBind, NamedLibraryThatIsMissingOrNotARegexLibraryFallsBackToTheDefault) {
  // The first name does not exist; the second loads but has none of the regex exports. Both must
  // end with the default library bound and a result of 1.
  const char* names[] = {"NoSuchRegexLibrary.dll", "kernel32.dll"};
  for (const char* name : names) {
    REGEX_LIBRARY lib = {};
    // Starts at -1 so that the check for 0 shows that the binder wrote it.
    int id = -1;
    ASSERT_EQ(BindRegexLibrary(&lib, name, nullptr, &id), 1) << name;
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(lib.isTwjre) << name << " gave " << lib.path;
    UnbindRegexLibrary(&lib);
  }
}

// Separates two failures that carry different string ids: a default library that is not there, and
// one that is present but that Windows cannot load.
TEST(RegexBind, MissingAndBrokenDefaultsGiveTheirStrings) {
  REGEX_LIBRARY lib = {};
  int id = 0;
  EXPECT_EQ(BindRegexLibraryNamed(&lib, nullptr, nullptr, "NoSuchTwjre.dll", &id), 0);
  EXPECT_EQ(id, IDS_REGEX_NOT_INSTALLED);

  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  char path[MAX_PATH];
  // GetTempPathA ends its result with a backslash, so the file name is joined on directly.
  snprintf(path, sizeof path, "%sBrokenTwjre.dll", dir);
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a library", f);
  fclose(f);
  dir[strlen(dir) - 1] = 0;   // drop the trailing backslash
  EXPECT_EQ(BindRegexLibraryNamed(&lib, nullptr, dir, "BrokenTwjre.dll", &id), 0);
  EXPECT_EQ(id, IDS_REGEX_LOAD_FAILED);
  DeleteFileA(path);
}

// Copies the real DLL under another file name. The exports are identical, so the difference in
// isJre32 and isTwjre can come only from the name.
TEST(RegexBind, RecognisesJre32ByNameAndUnbindClosesOpenRecords) {
  char exe[MAX_PATH], src[MAX_PATH], dir[MAX_PATH], copy[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  *strrchr(exe, '\\') = 0;
  snprintf(src, sizeof src, "%s\\TWJRE.DLL", exe);
  GetTempPathA(MAX_PATH, dir);
  snprintf(copy, sizeof copy, "%sjre32.dll", dir);
  ASSERT_TRUE(CopyFileA(src, copy, FALSE));
  {
    REGEX_LIBRARY lib = {};
    int id = 0;
    ASSERT_EQ(BindRegexLibrary(&lib, copy, nullptr, &id), 1);
    EXPECT_TRUE(lib.isJre32);
    EXPECT_FALSE(lib.isTwjre);
    JRE2_RECORD rec = {};
    rec.size = JRE2_RECORD_SIZE;
    ASSERT_TRUE(RegexOpenRecord(&lib, &rec));
    ASSERT_TRUE(lib.Jre2Compile(&rec, "a+"));
    EXPECT_NE(rec.magic, 0u);
    // The record is deliberately left open: unbinding has to close it while the module's code is
    // still loaded. The cleared magic is the sign that Jre2Close ran.
    UnbindRegexLibrary(&lib);
    EXPECT_EQ(rec.magic, 0u);   // closed by the unbind
    EXPECT_EQ(lib.module, nullptr);
  }
  // Deleted only after the unbind, since Windows does not delete a DLL that is still loaded.
  DeleteFileA(copy);
}

// --- records and exports ------------------------------------------------------------

TEST(TwjreRecord, OpenCompileMatchCloseAndTheirFailures) {
  REGEX_LIBRARY& L = Lib();
  Record rec;
  rec.r.size = 77;
  EXPECT_FALSE(L.Jre2Open(&rec.r));   // wrong size
  EXPECT_FALSE(L.Jre2Compile(&rec.r, "a"));   // never opened: refused, not trusted
  rec.r.size = JRE2_RECORD_SIZE;
  ASSERT_TRUE(L.Jre2Open(&rec.r));
  EXPECT_TRUE(L.Jre2SetCodePage(&rec.r, 932));
  EXPECT_TRUE(L.SetJreForHilight(&rec.r, 1));
  EXPECT_FALSE(L.Jre2GetMatchInfo(&rec.r, "abc", -1, 0));
  EXPECT_EQ(rec.r.error, uint32_t(JRE_ERR_NOT_COMPILED));

  // The failed compile leaves the record open, so the same record can take the next pattern.
  EXPECT_FALSE(L.Jre2Compile(&rec.r, "a(b"));
  EXPECT_EQ(rec.r.error, uint32_t(JRE_ERR_PAREN));
  char msg[128];
  EXPECT_GT(L.GetJreMessage(int(rec.r.error), 1, msg, sizeof msg), 0);
  EXPECT_NE(strstr(msg, "parenthesis"), nullptr) << msg;

  ASSERT_TRUE(L.Jre2Compile(&rec.r, "b+"));
  EXPECT_EQ(rec.r.flags & JRE2_FLAG_CAN_MATCH_EMPTY, 0u);
  rec.r.start = 0;
  ASSERT_TRUE(L.Jre2GetMatchInfo(&rec.r, "abbbc", -1, 0));   // -1: NUL-ended
  EXPECT_EQ(rec.r.matchPosition, 1u);
  EXPECT_EQ(rec.r.matchLength, 3u);
  rec.r.start = 2;
  // A length of 3 leaves "abb", so from offset 2 there is a single "b": position 2, length 1.
  // Without the cut the length would be 2.
  ASSERT_TRUE(L.Jre2GetMatchInfo(&rec.r, "abbbc", 3, 0));   // the length cuts the text
  EXPECT_EQ(rec.r.matchPosition, 2u);
  EXPECT_EQ(rec.r.matchLength, 1u);
  // The text has 5 bytes. A start of 9 is an ordinary "not found" with error 0, not a failure.
  rec.r.start = 9;
  EXPECT_FALSE(L.Jre2GetMatchInfo(&rec.r, "abbbc", -1, 0));   // start past the end
  EXPECT_EQ(rec.r.error, 0u);

  ASSERT_TRUE(L.Jre2Compile(&rec.r, "x*"));
  EXPECT_NE(rec.r.flags & JRE2_FLAG_CAN_MATCH_EMPTY, 0u);

  EXPECT_TRUE(L.Jre2Close(&rec.r));
  EXPECT_FALSE(L.Jre2Close(&rec.r));   // twice is refused
}

TEST(TwjreRecord, MessagesCoverTheEditorsOwnCodes) {
  REGEX_LIBRARY& L = Lib();
  char msg[128];
  // The numbers are written out because these codes are part of the interface to the editor; the
  // test would notice if the constants in the header moved away from them.
  EXPECT_GT(L.GetJreMessage(10, 1, msg, sizeof msg), 0);
  EXPECT_NE(strstr(msg, "248"), nullptr) << msg;
  EXPECT_GT(L.GetJreMessage(100, 1, msg, sizeof msg), 0);
  EXPECT_NE(strstr(msg, "uzzy"), nullptr) << msg;
  // A code missing from the table still has to produce a text.
  EXPECT_GT(L.GetJreMessage(12345, 1, msg, sizeof msg), 0);
  char tiny[4];
  // Of the 4 bytes, 3 hold text and the last holds the NUL, and the return value leaves the NUL
  // out.
  EXPECT_EQ(L.GetJreMessage(2, 1, tiny, sizeof tiny), 3);   // cut, still NUL-ended
  EXPECT_EQ(tiny[3], 0);
}

// "03-1234" begins at offset 4. The optional group 2 does not take part, which must be reported as
// a negative position and not as an empty group, while group 3 after it keeps its own number.
TEST(TwjreRecord, TagPositionsOfGroups) {
  REGEX_LIBRARY& L = Lib();
  Record rec;
  ASSERT_TRUE(L.Jre2Open(&rec.r));
  ASSERT_TRUE(L.Jre2Compile(&rec.r, "(\\d+)-(x)?(\\d+)"));
  // Any value but a real length would do; after this call the library has set it to 0.
  int len = -1;
  EXPECT_LT(L.JreGetTagPosition(&rec.r, '1', &len), 0);   // nothing matched yet
  rec.r.start = 0;
  ASSERT_TRUE(L.Jre2GetMatchInfo(&rec.r, "tel 03-1234", -1, 0));
  EXPECT_EQ(L.JreGetTagPosition(&rec.r, '0', &len), 4);
  EXPECT_EQ(len, 7);
  EXPECT_EQ(L.JreGetTagPosition(&rec.r, '1', &len), 4);
  EXPECT_EQ(len, 2);
  EXPECT_LT(L.JreGetTagPosition(&rec.r, '2', &len), 0);   // took no part
  EXPECT_EQ(L.JreGetTagPosition(&rec.r, '3', &len), 7);
  EXPECT_EQ(len, 4);
  EXPECT_LT(L.JreGetTagPosition(&rec.r, '4', &len), 0);   // no such group
  EXPECT_LT(L.JreGetTagPosition(&rec.r, 'x', &len), 0);
}

// Checks the two settings that have to be in place between opening and compiling: the ignore-case
// flag in the record and the code page.
TEST(TwjreRecord, IgnoreCaseFlagAndOtherCodePages) {
  REGEX_LIBRARY& L = Lib();
  Record rec;
  ASSERT_TRUE(L.Jre2Open(&rec.r));
  rec.r.flags = JRE2_FLAG_IGNORE_CASE;
  ASSERT_TRUE(L.Jre2Compile(&rec.r, "abc"));
  rec.r.start = 0;
  EXPECT_TRUE(L.Jre2GetMatchInfo(&rec.r, "xABC", -1, 0));
  EXPECT_EQ(rec.r.matchPosition, 1u);

  // Under a single-byte code page 0x83 0x41 is two characters, so "A" is found in it.
  Record latin;
  ASSERT_TRUE(L.Jre2Open(&latin.r));
  ASSERT_TRUE(L.Jre2SetCodePage(&latin.r, 1252));
  ASSERT_TRUE(L.Jre2Compile(&latin.r, "A"));
  latin.r.start = 0;
  EXPECT_TRUE(L.Jre2GetMatchInfo(&latin.r, "\x83" "A", -1, 0));
  EXPECT_EQ(latin.r.matchPosition, 1u);
}

TEST(TwjreRecord, DecodeEscSeq) {
  REGEX_LIBRARY& L = Lib();
  // Escape in this file builds the bytes and the library takes them apart, so both must agree on
  // the layout. 0xD83D is half of a surrogate pair; it has to come back as that same 16-bit unit.
  EXPECT_EQ(L.DecodeEscSeq(Escape(0x20AC).c_str()), 0x20AC);
  EXPECT_EQ(L.DecodeEscSeq(Escape(0xD83D).c_str()), 0xD83D);
  // Begins like an escape, but the second byte lacks the high bit, so it is refused before the
  // bytes after it matter.
  EXPECT_EQ(L.DecodeEscSeq("\x1A" "a"), -1);
  EXPECT_EQ(L.DecodeEscSeq("abc"), -1);
  EXPECT_EQ(L.DecodeEscSeq(nullptr), -1);
}

TEST(TwjreRecord, NullAndForeignArgumentsAreRefused) {
  REGEX_LIBRARY& L = Lib();
  EXPECT_FALSE(L.Jre2Open(nullptr));
  EXPECT_FALSE(L.Jre2Compile(nullptr, "a"));
  EXPECT_FALSE(L.Jre2Close(nullptr));
  EXPECT_FALSE(L.Jre2GetMatchInfo_V318(nullptr, "a", -1, 0, nullptr));
  EXPECT_FALSE(L.Jre2SetCodePage(nullptr, 932));
  // A nonzero start value shows that the length is cleared even when the record is null.
  int len = 7;
  EXPECT_LT(L.JreGetTagPosition(nullptr, '0', &len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(L.GetJreMessage(1, 1, nullptr, 128), 0);
  Record rec;
  ASSERT_TRUE(L.Jre2Open(&rec.r));
  EXPECT_FALSE(L.Jre2Compile(&rec.r, nullptr));
  // A null pattern fails the compile but leaves the record open, so it can still be compiled. The
  // null text after it is refused despite a length of 5.
  ASSERT_TRUE(L.Jre2Compile(&rec.r, "a"));
  EXPECT_FALSE(L.Jre2GetMatchInfo_V318(&rec.r, nullptr, 5, 0, nullptr));
  // A copy of an open record is not the record the library opened.
  JRE2_RECORD copy = rec.r;
  // The copy holds the right magic and a pointer to a live state; only the owner check refuses it.
  // If Jre2Close accepted the copy, it would free the state that rec still uses.
  EXPECT_FALSE(L.Jre2GetMatchInfo_V318(&copy, "a", -1, 0, nullptr));
  EXPECT_EQ(copy.error, uint32_t(JRE_ERR_BAD_RECORD));
  EXPECT_FALSE(L.Jre2Close(&copy));

  EXPECT_FALSE(L.Fuzzy_Open(nullptr, 932));
  EXPECT_FALSE(L.Fuzzy_ConvertFindString(nullptr, "a", 1));
  EXPECT_FALSE(L.Fuzzy_ConvertTarget(nullptr, "a"));
  EXPECT_FALSE(L.Fuzzy_Close(nullptr));
  FUZZY_RECORD f;
  memset(&f, 0xCD, sizeof f);
  // A wrong size, so Fuzzy_Open refuses and the record keeps its filler bytes. The conversion
  // after it must also refuse, without following the pointer made of those bytes.
  f.size = 119;
  EXPECT_FALSE(L.Fuzzy_Open(&f, 932));
  EXPECT_FALSE(L.Fuzzy_ConvertTarget(&f, "a"));
}

// --- the conformance table ---------------------------------------------------------------

TEST(TwjreConformance, Table) {
  std::string table = ConformanceText();
  ASSERT_FALSE(table.empty()) << "conformance table resource missing";
  REGEX_LIBRARY& L = Lib();
  std::istringstream in(table);
  std::string line;
  int lineNo = 0, cases = 0;
  while (std::getline(in, line)) {
    // Counted before comments and blank lines are skipped, so the number in a failure message is
    // the line in the table file.
    ++lineNo;
    // getline stops at the line feed, so a table with CRLF endings leaves a carriage return that
    // would otherwise end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    ASSERT_GE(f.size(), 3u) << "line " << lineNo;
    const std::string& flags = f[0];
    Decoded pat = Decode(f[1]);
    Decoded txt = Decode(f[2]);
    ASSERT_TRUE(pat.ok && txt.ok) << "line " << lineNo << ": not code page 932";
    ++cases;
    SCOPED_TRACE("line " + std::to_string(lineNo) + ": " + f[1] + "  on  " + f[2]);
    Record rec;
    ASSERT_TRUE(L.Jre2Open(&rec.r));
    if (flags.find('i') != std::string::npos) rec.r.flags |= JRE2_FLAG_IGNORE_CASE;
    int compiled = L.Jre2Compile(&rec.r, pat.bytes.c_str());
    // E marks a pattern that must fail to compile and leave a nonzero error; the text is not
    // searched.
    if (flags.find('E') != std::string::npos) {
      EXPECT_FALSE(compiled);
      EXPECT_NE(rec.r.error, 0u);
      continue;
    }
    ASSERT_TRUE(compiled) << "error " << rec.r.error;
    uint32_t word = 0;
    // The three letters each assign word anew, so if a line carries several, the last test that
    // applies decides.
    if (flags.find('w') != std::string::npos) word = JRE_WORD_WHOLE;
    if (flags.find('W') != std::string::npos) word = JRE_WORD_WHOLE | JRE_WORD_NUMWORD;
    if (flags.find('S') != std::string::npos) word = JRE_WORD_WHOLE | JRE_WORD_STRICT;
    rec.r.start = uint32_t(txt.startOffset);
    auto t0 = std::chrono::steady_clock::now();
    // The text goes in with its length, so a %00 in it is ordinary data. The pattern above is
    // passed as a C string and ends at its first NUL.
    int found = L.Jre2GetMatchInfo_V318(&rec.r, txt.bytes.data(), int(txt.bytes.size()), word, nullptr);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 20.0);  // a hang guard, not a speed check
    // B marks a pattern that must use up the engine's budget: no match, and the error that says
    // the search was stopped.
    if (flags.find('B') != std::string::npos) {
      EXPECT_FALSE(found);
      EXPECT_EQ(rec.r.error, uint32_t(JRE_ERR_TOO_COMPLEX));
      continue;
    }
    EXPECT_EQ(rec.r.error, 0u);
    // Without an opening mark the right answer is "no match". The error was checked just above, so
    // an abandoned search cannot pass for one.
    if (txt.matchStart < 0) {
      EXPECT_FALSE(found) << "matched at " << rec.r.matchPosition << " length " << rec.r.matchLength;
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(long(rec.r.matchPosition), txt.matchStart);
    EXPECT_EQ(long(rec.r.matchLength), txt.matchEnd - txt.matchStart);
    if (f.size() < 4 || f[3].empty()) continue;
    // Entries look like 1=03 and are separated by blanks, so a blank inside an expected group has
    // to be written as %s. A lone - means that the group took no part; nothing after the = means
    // that it matched an empty string.
    for (const std::string& g : Split(f[3], ' ')) {
      if (g.size() < 2 || g[1] != '=') continue;
      int len = -1;
      int pos = L.JreGetTagPosition(&rec.r, g[0], &len);
      std::string want = g.substr(2);
      if (want == "-") { EXPECT_LT(pos, 0) << "group " << g[0]; continue; }
      ASSERT_GE(pos, 0) << "group " << g[0];
      Decoded w = Decode(want);
      // Compares the group's bytes, not its position, so a group that captured equal text
      // elsewhere would pass as well.
      EXPECT_EQ(txt.bytes.substr(size_t(pos), size_t(len)), w.bytes) << "group " << g[0];
    }
  }
  // A floor that catches a table that was cut short or whose lines are being skipped.
  EXPECT_GE(cases, 300);
}

// --- bounded backtracking ----------------------------------------------------------------

// A pattern that backtracks without bound would hang here; the budget turns it into an
// error instead. (The time guard is generous: a loaded machine must not fail it.)
TEST(TwjreSafety, ExplosivePatternsEndWithoutHanging) {
  std::string text(100000, 'a');
  // budget says that the search has to end with JRE_ERR_TOO_COMPLEX. Where it is false only the
  // missing match and the time are checked, as the engine may settle the pattern by other means.
  struct Case { const char* pattern; bool budget; } cases[] = {
    {"(a*)*b", false},      // no "b" anywhere: the required-literal scan says so at once
    {"(a*)*[bc]", true},
    {"(a|aa)*[bc]", true},
    {"(a+)+$x", false},
    {"(?:a*)*(?:a*)*c", false},
    {"^(a|a?)+[bc]", true},
  };
  for (const auto& c : cases) {
    uint32_t pos, len, err = 0;
    auto t0 = std::chrono::steady_clock::now();
    int found = Find(c.pattern, text, 0, &pos, &len, 0, &err);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Must be 0 and not -1, which also shows that each pattern compiled.
    EXPECT_EQ(found, 0) << c.pattern;
    EXPECT_LT(secs, 20.0) << c.pattern;
    if (c.budget) {
      EXPECT_EQ(err, uint32_t(JRE_ERR_TOO_COMPLEX)) << c.pattern;
    }
  }
  // Deep nesting and long patterns compile without recursion.
  std::string deep;
  for (int k = 0; k < 150; ++k) deep += "(?:";
  deep += "a";
  for (int k = 0; k < 150; ++k) deep += ")";
  uint32_t pos, len;
  EXPECT_EQ(Find(deep.c_str(), "xa", 0, &pos, &len), 1);
  std::string tooDeep;
  // 300 groups that are never closed must be refused at compile time, hence -1, whereas the 150
  // closed levels above have to work.
  for (int k = 0; k < 300; ++k) tooDeep += "(";
  EXPECT_EQ(Find(tooDeep.c_str(), "", 0, &pos, &len), -1);
  std::string longAlt;
  // 2000 alternatives that do not match come before "hit". In "a hit" it begins at offset 2.
  for (int k = 0; k < 2000; ++k) longAlt += "w" + std::to_string(k) + "|";
  longAlt += "hit";
  EXPECT_EQ(Find(longAlt.c_str(), "a hit", 0, &pos, &len), 1);
  EXPECT_EQ(pos, 2u);
}

// A literal of a megabyte (a block pasted into the find box) compiles at once and is
// found whole: the compile once copied the literal again for each character it took in,
// which took minutes. The compile runs on a thread of its own, so that one too slow fails
// the bound (a hang guard, not a speed check: bench/twjre has the figure) instead of the run.
TEST(TwjreSafety, AMegabyteLiteralCompilesAndIsFound) {
  // Lives on the heap because the thread may outlast the test function. found starts at -2, a
  // value Find never returns, so a thread that did not get as far as storing a result stands out.
  struct Job {
    std::string pattern, text;
    uint32_t flags = 0, pos = 0, len = 0;
    int found = -2;
  };
  const struct {
    const char* what;
    const char* unit;       // repeated to a megabyte
    const char* textUnit;   // the same in the text
    uint32_t flags;
  } cases[] = {
      {"letters", "abcdefghij", "abcdefghij", 0},
      {"kanji and kana", "\x93\xFA\x96\x7B\x8C\xEA\x82\xA0", "\x93\xFA\x96\x7B\x8C\xEA\x82\xA0", 0},
      {"letters without case", "Abc", "aBC", JRE2_FLAG_IGNORE_CASE},
  };
  for (const auto& c : cases) {
    auto* job = new Job;
    // Whole units are added until 1,048,576 bytes are reached, so a character is never split: the
    // 8-byte unit lands exactly there, while the 10-byte one stops at 1,048,580.
    while (job->pattern.size() < (size_t(1) << 20)) {
      job->pattern += c.unit;
      job->text += c.textUnit;
    }
    // The x in front puts the match at 1, and the y behind shows that it ends with the literal and
    // not merely with the text.
    job->text = "x" + job->text + "y";
    job->flags = c.flags;
    // The lambda must capture nothing to convert to a thread function, so the job travels through
    // the void pointer.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          Job* j = static_cast<Job*>(p);
          j->found = Find(j->pattern.c_str(), j->text, 0, &j->pos, &j->len, j->flags);
          return 0;
        },
        job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The wait also orders the memory accesses: once it succeeds, the thread has finished writing
    // and the fields of the job can be read here.
    const bool done = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    // Closing the handle does not stop the thread; it only gives up this reference to it.
    CloseHandle(thread);
    // Not done: the thread still uses the job, which is left to it.
    ASSERT_TRUE(done) << c.what << ": the compile did not end within 20 s";
    EXPECT_EQ(job->found, 1) << c.what;
    EXPECT_EQ(job->pos, 1u) << c.what;
    EXPECT_EQ(job->len, job->pattern.size()) << c.what;
    delete job;
  }
}

TEST(TwjreSafety, LongTextsStayLinearForGreedyRepeats) {
  // .* over a long line backtracks one character at a time through double-byte text.
  std::string text;
  for (int k = 0; k < 200000; ++k) text += "\x95\x5C";   // 表 with its 5C trail
  text += "x";
  uint32_t pos, len;
  auto t0 = std::chrono::steady_clock::now();
  // The trail byte 5C of each character has the value of a backslash. A match here would mean that
  // backtracking had stopped in the middle of a character.
  ASSERT_EQ(Find("^.*\\\\", text, 0, &pos, &len), 0);   // no real backslash anywhere
  ASSERT_EQ(Find("^.*x$", text, 0, &pos, &len), 1);
  EXPECT_EQ(len, text.size());
  // 95 occurs in the text only as a lead byte, so this raw byte must not be found at any step
  // back.
  ASSERT_EQ(Find("(.)*\\x95", text, 0, &pos, &len), 0);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 20.0);  // a hang guard, not a speed check
}

// Repeats one character 300,000 times, with patterns that look behind or test a word edge at many
// positions. If each of those tests rescanned the text from its start, the cost would grow with
// the square of the length.
TEST(TwjreSafety, TextsWithoutSureCharacterEndsStayFast) {
  // "亜" is 88 9F: both bytes can be lead bytes, so stepping back one character finds no
  // byte that surely ends one. Assertions at every position must not scan to the start.
  std::string text;
  for (int k = 0; k < 300000; ++k) text += "\x88\x9F";
  text += "y";
  struct Case { const char* pattern; int found; } cases[] = {
    {"\\b[\\x88x]y", 0},   // a raw 88 before "x" would pair with it, hence the escape
    {"(?<=\x88\x9F)y", 1},
    {"(?<!\x88\x9F)\x88\x9F", 1},
    {"\\B\x88\x9F(?=y)", 1},
    {"[\\x88y]\\>", 1},
    {"^\x88\x9F*y$", 1},
  };
  for (const auto& c : cases) {
    uint32_t pos, len, err = 0;
    auto t0 = std::chrono::steady_clock::now();
    int found = Find(c.pattern, text, 0, &pos, &len, 0, &err);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The error is printed along with the result, because Find gives 0 both for no match and for a
    // search that was given up.
    EXPECT_EQ(found, c.found) << c.pattern << " error " << err;
    EXPECT_LT(secs, 20.0) << c.pattern;  // a hang guard, not a speed check
  }
}

// --- random input ------------------------------------------------------------------------

TEST(TwjreRandom, RandomPatternsAndTextsKeepResultsInsideTheText) {
  static const char* const kPieces[] = {
    "a", "b", "A", "\x95\x5C", "\x83\x5C", "\x83\x41", "\x83\x83", "\\", "\\\\", ".", "*", "+", "?",
    "*?", "+?", "{2}", "{1,3}", "{,2}", "{", "}", "(", ")", "(?:", "(?=", "(?!", "(?<=", "(?<!", "(?>",
    "(?i)", "(?#", "|", "[", "]", "[^", "-", "^", "$", "\\b", "\\B", "\\<", "\\>", "\\w", "\\W", "\\d",
    "\\s", "\\S", "\\c", "\\1", "\\2", "(?\\1)", "\\x41", "\\x5C", "\\x83", "\\Q", "\\E", "\\n", "\\A",
    "\\z", "\\Z", "\x1A", "\x1A\xE9\x80\x05", "\x82\x4F-\x82\x58", "\x82\xA0",
  };
  static const char* const kTextPieces[] = {
    "a", "b", "A", "ab", "\x95\x5C", "\x83\x5C", "\x83\x41", "\x83\x83", "\\", "\n", "\r\n", " ", "1",
    "\x1A\xE9\x80\x05", "\x1A", "\x1A\xE9", "\x82\x4F", "\x82\xA0", "\xB1", "\x81", "\xE9\x80", "_",
  };
  REGEX_LIBRARY& L = Lib();
  std::mt19937 rng(20261216);
  const int kRounds = 100000;
  int compiled = 0, found = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string pat;
    int pieces = 1 + int(rng() % 10);
    for (int k = 0; k < pieces; ++k) {
      // Now and then a raw byte from 1 to 255. Zero is left out because the pattern is passed as a
      // C string and would end there.
      if (rng() % 16 == 0) pat += char(1 + rng() % 255);
      else pat += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
    // The fragments include lone lead bytes and cut escapes, so a character may form across a
    // join. That is why the boundaries are computed from the finished text.
    std::string text;
    int tp = int(rng() % 24);
    for (int k = 0; k < tp; ++k) {
      if (rng() % 12 == 0) text += char(1 + rng() % 255);
      else text += kTextPieces[rng() % (sizeof kTextPieces / sizeof kTextPieces[0])];
    }
    JRE2_RECORD r;
    memset(&r, 0, sizeof r);
    r.size = JRE2_RECORD_SIZE;
    ASSERT_TRUE(L.Jre2Open(&r));
    if (rng() % 4 == 0) r.flags = JRE2_FLAG_IGNORE_CASE;
    // A random pattern may well be invalid. What is required is that the refusal leaves a reason
    // in error.
    if (!L.Jre2Compile(&r, pat.c_str())) {
      ASSERT_NE(r.error, 0u);
      L.Jre2Close(&r);
      continue;
    }
    ++compiled;
    std::vector<bool> bound = Boundaries(text);
    // May fall inside a character, or on the very end of the text. Even then the match has to
    // begin on a boundary.
    uint32_t start = uint32_t(rng() % (text.size() + 1));
    r.start = start;
    // One round in five applies the whole-word rule with random extra bits, which brings in the
    // retry loop of Jre2GetMatchInfo_V318.
    uint32_t word = rng() % 5 == 0 ? (1u | (rng() % 2 ? 2u : 0u) | (rng() % 2 ? 4u : 0u)) : 0u;
    if (L.Jre2GetMatchInfo_V318(&r, text.data(), int(text.size()), word, nullptr)) {
      ++found;
      uint32_t p = r.matchPosition, n = r.matchLength;
      // Added in 64 bits, so that two large values cannot wrap around and seem to fit.
      ASSERT_LE(uint64_t(p) + n, text.size()) << pat;
      ASSERT_GE(p, start) << pat;
      ASSERT_TRUE(bound[p]) << "start inside a character: " << pat;
      ASSERT_TRUE(bound[p + n]) << "end inside a character: " << pat;
      for (char g = '1'; g <= '9'; ++g) {
        int len = 0;
        int gp = L.JreGetTagPosition(&r, g, &len);
        // Negative for a group that took no part or does not exist; both are fine here.
        if (gp < 0) continue;
        ASSERT_LE(size_t(gp) + size_t(len), text.size()) << pat;
        ASSERT_TRUE(bound[size_t(gp)] && bound[size_t(gp) + size_t(len)]) << pat;
      }
    } else {
      ASSERT_TRUE(r.error == 0 || r.error == uint32_t(JRE_ERR_TOO_COMPLEX)) << pat;
    }
    L.Jre2Close(&r);
  }
  // Without these floors the test could pass while nearly every pattern was refused or nothing
  // matched: of the 100,000 rounds, more than 10,000 must compile and more than 2,000 must find
  // something.
  EXPECT_GT(compiled, kRounds / 10);
  EXPECT_GT(found, kRounds / 50);
}

// Uses one random string both as pattern and as text. The string may be empty, and the conversions
// must accept that as well.
TEST(TwjreRandom, RandomFuzzyConversionsKeepTheirMapsInsideTheText) {
  static const char* const kPieces[] = {
    "a", "A", "\x82\x60", "\x82\x81", "\x82\x4F", "\xB6", "\xDE", "\xDF", "\xCA", "\xB3", "\x83\x4A",
    "\x82\xA9", "\x81\x40", "\x81\x69", "\\", "[", "]", "-", "(", "\x1A\xE9\x80\x05", "\x1A", "\n",
    "\x95\x5C", "\x83\x5C", "*", "\\Q", "\\E", ".",
  };
  REGEX_LIBRARY& L = Lib();
  std::mt19937 rng(99);
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    int n = int(rng() % 16);
    for (int k = 0; k < n; ++k) {
      if (rng() % 10 == 0) s += char(1 + rng() % 255);
      else s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
    FUZZY_RECORD f;
    memset(&f, 0, sizeof f);
    f.size = FUZZY_RECORD_SIZE;
    ASSERT_TRUE(L.Fuzzy_Open(&f, 932));
    if (rng() % 2) f.flags |= FUZZY_FLAG_IGNORE_CASE;
    ASSERT_TRUE(L.Fuzzy_ConvertFindString(&f, s.c_str(), 1 + int(rng() % 2)));
    ASSERT_NE(f.pattern, nullptr);
    ASSERT_TRUE(L.Fuzzy_ConvertTarget(&f, s.c_str()));
    int conv = int(strlen(f.text));
    int real = int(strlen(s.c_str()));
    int last = 0;
    for (int p = 0; p <= real; ++p) {
      int q = L.Fuzzy_RealPos2FindPos(&f, p);
      // Positions may not run backwards: a later offset in the real text maps to the same
      // converted offset or a later one. With last starting at 0 this also rules out negative
      // results.
      ASSERT_GE(q, last);
      ASSERT_LE(q, conv);
      last = q;
    }
    // Each offset of the converted text is tried, including those inside a character, with a short
    // length that is clipped to the text's end. The real area must still lie inside the original
    // string.
    for (int p = 0; p <= conv; ++p) {
      int len = int(rng() % 4);
      if (p + len > conv) len = conv - p;
      int rp = L.Fuzzy_FindArea2RealArea(&f, p, &len);
      ASSERT_GE(rp, 0);
      ASSERT_GE(len, 0);
      ASSERT_LE(rp + len, real);
    }
    L.Fuzzy_Close(&f);
  }
}

TEST(JreShortcuts, AgreeWithTheMachineOnEveryBoundary) {
  // Plain strings, alternations of them, required-string windows, line anchors and
  // first-byte skips each bypass the machine; the machine alone must give the same.
  static const char* const kPieces[] = {
    "a", "b", "ab", "\x95\x5C", "\x83\x5C", "\x83\x41", "A", "\\", "|", "|", ".", "*", "+", "?", "^", "$",
    "[ab]", "[^a]", "(", ")", "\\b", "\\w", "\x1A\xE9\x80\x05", "\\n", "(?=a)", "(?<=b)", "x", "\x83\x83",
  };
  static const char* const kText[] = {
    "a", "b", "ab", "\x95\x5C", "\x83\x5C", "\x83\x41", "\x83\x83", "A", "\\", "\n", "x", " ",
    "\x1A\xE9\x80\x05", "\x1A", "\xE9\x80",
  };
  std::mt19937 rng(5150);
  // A flag in the search limits turns the shortcuts off, so one compiled program can be run both
  // ways. This test calls the engine's functions directly and not through the DLL.
  JRE_SEARCH_LIMITS slow = {};
  slow.flags = JRE_SEARCH_NO_SHORTCUTS;
  int compared = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string p;
    int n = 1 + int(rng() % 5);
    for (int k = 0; k < n; ++k) p += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    JRE_COMPILE_OPTIONS o = {int(rng() % 4 == 0), nullptr, 1};
    int err;
    size_t at;
    JRE_PROGRAM* prog = JreCompile(reinterpret_cast<const unsigned char*>(p.data()), p.size(), &o, &err, &at);
    // An invalid pattern gives no program to compare and nothing to free.
    if (!prog) continue;
    for (int k = 0; k < 4; ++k) {
      std::string t;
      int tn = int(rng() % 20);
      for (int j = 0; j < tn; ++j) t += kText[rng() % (sizeof kText / sizeof kText[0])];
      const unsigned char* ut = reinterpret_cast<const unsigned char*>(t.data());
      size_t from = rng() % (t.size() + 1);
      JRE_MATCH a, b;
      int ra = JreSearch(prog, ut, t.size(), from, &a, nullptr);
      int rb = JreSearch(prog, ut, t.size(), from, &b, &slow);
      ++compared;
      // Compares the raw results, so a search that ends in an error must end in the same one both
      // ways. Positions are compared only after a match, since a and b hold none otherwise.
      ASSERT_EQ(ra, rb) << p << " on " << t << " from " << from;
      if (ra > 0) {
        ASSERT_EQ(a.start, b.start) << p << " on " << t;
        ASSERT_EQ(a.end, b.end) << p << " on " << t;
      }
    }
    JreFree(prog);
  }
  // Each compiled pattern is compared 4 times, so more than 12,500 of the 30,000 patterns have to
  // compile.
  EXPECT_GT(compared, 50000);
}

// --- character helpers of the engine ------------------------------------------------------

TEST(JreCharacters, BoundaryHelpersAgreeWithAForwardScan) {
  // Random byte strings rich in lead bytes, trail values and 0x1A: stepping back with
  // sure-end bytes must land where a scan from the start lands.
  std::mt19937 rng(7);
  // A small alphabet makes the hard neighbourhoods frequent: lead bytes in a row, trail values
  // that equal ASCII characters, a NUL after a lead byte, and pieces of escapes.
  const unsigned char alphabet[] = {0x1A, 0x81, 0x83, 0x95, 0xE9, 0x5C, 0x41, 0x80, 0xA0, 0xB1, 0x05,
                                    0x0A, 'a', 0xFC, 0x40, 0x7F, 0x00, 0xFD};
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    int n = int(rng() % 40);
    for (int k = 0; k < n; ++k) s += char(alphabet[rng() % sizeof alphabet]);
    // Random bytes would seldom form a complete escape, so one is appended in about a third of the
    // rounds.
    if (rng() % 3 == 0) s += Escape(rng() % 0x10000);
    std::vector<bool> b = Boundaries(s);
    const unsigned char* t = reinterpret_cast<const unsigned char*>(s.data());
    size_t prev = 0;
    for (size_t p = 0; p <= s.size(); ++p) {
      size_t after = JreBoundaryAtOrAfter(t, s.size(), p, 0, g_jreLead932);
      // The expected answer is the first boundary at or after p. The search for it always ends,
      // because the entry for the end of the text is true.
      size_t want = p;
      while (!b[want]) ++want;
      ASSERT_EQ(after, want) << "round " << round << " at " << p;
      // Stepping back is tried only from a boundary, the same condition the callers in the DLL
      // start from, and not from 0, where there is no earlier character.
      if (b[p] && p > 0) {
        ASSERT_EQ(JrePrevBoundary(t, s.size(), p, 0, g_jreLead932), prev) << "round " << round << " at " << p;
      }
      // Updated after the check, so that prev is still the boundary before p while p is being
      // tested.
      if (b[p]) prev = p;
    }
  }
}

// --- fuzzy ------------------------------------------------------------------------------

namespace {

// For literals in this source, which must all exist in code page 932. One that does not is
// reported as a failure and gives an empty string.
std::string To932(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8To932(utf8, &out)) << utf8;
  return out;
}

// An open fuzzy record that closes itself. f.pattern and f.text point into memory the library
// frees on closing, so they must not be used after this object is gone.
struct Fuzzy {
  FUZZY_RECORD f;
  explicit Fuzzy(bool ignoreCase) {
    memset(&f, 0, sizeof f);
    f.size = FUZZY_RECORD_SIZE;
    EXPECT_TRUE(Lib().Fuzzy_Open(&f, 932));
    // Has to be set before a conversion, since each conversion reads the flag at that moment.
    if (ignoreCase) f.flags |= FUZZY_FLAG_IGNORE_CASE;
  }
  ~Fuzzy() { Lib().Fuzzy_Close(&f); }
};

}  // namespace

TEST(TwjreFuzzy, ConvertsPatternsAndTexts) {
  // Mode 2 takes the input as plain text, so "a.b" becomes "a\.b"; mode 1 takes it as a pattern,
  // so the + and the brackets of "[０-９]+" stay operators. A full-width bracket that folds to an
  // ASCII operator is escaped in both modes, as it was an ordinary character before folding.
  struct Case { const char* in; int mode; bool icase; const char* out; } cases[] = {
    {"ｶﾞｷﾞｸﾞ", 2, false, "がぎぐ"},
    {"ﾊﾟﾋﾟﾌﾟ", 2, false, "ぱぴぷ"},
    {"ｳﾞｧ", 2, false, "ヴぁ"},
    {"アイウ", 2, false, "あいう"},
    {"ＡＢＣ１２３", 2, false, "ABC123"},
    {"ＡＢＣ", 2, true, "abc"},
    {"ABC", 1, true, "abc"},
    {"a.b", 2, false, "a\\.b"},
    {"（ａ）", 1, false, "\\(a\\)"},
    {"（ａ）", 2, false, "\\(a\\)"},
    {"[０-９]+円", 1, false, "[0-9]+円"},
    {"[ァ-ン]", 1, false, "[ぁ-ん]"},
    {"[＾］]", 1, false, "[\\^\\]]"},
    {"\\D\\dＡ", 1, true, "\\D\\da"},
    {"\\Qａ.\\E+", 1, false, "a\\.+"},
    {"\\（", 1, false, "\\("},
    {"ｶ+", 1, false, "か+"},
    {"漢字　表", 2, false, "漢字 表"},
  };
  for (const auto& c : cases) {
    Fuzzy fz(c.icase);
    ASSERT_TRUE(Lib().Fuzzy_ConvertFindString(&fz.f, To932(c.in).c_str(), c.mode)) << c.in;
    EXPECT_NE(fz.f.converted, 0u);
    EXPECT_EQ(fz.f.flags & FUZZY_FLAG_MULTILINE, 0u);
    EXPECT_EQ(std::string(fz.f.pattern), To932(c.out)) << c.in;
    // Every converted pattern must be one the engine accepts.
    Record rec;
    ASSERT_TRUE(Lib().Jre2Open(&rec.r));
    EXPECT_TRUE(Lib().Jre2Compile(&rec.r, fz.f.pattern)) << c.in;
  }
  Fuzzy bad(false);
  // Only modes 1 and 2 are used above; 3 must be refused.
  EXPECT_FALSE(Lib().Fuzzy_ConvertFindString(&bad.f, "a", 3));
}

TEST(TwjreFuzzy, MapsPositionsBetweenTheTextAndItsConversion) {
  REGEX_LIBRARY& L = Lib();
  Fuzzy fz(false);
  std::string text = To932("ＡＢｶﾞc表");   // A(0-1) B(2-3) ｶ(4) ﾞ(5) c(6) 表(7-8)
  ASSERT_TRUE(L.Fuzzy_ConvertTarget(&fz.f, text.c_str()));
  EXPECT_EQ(std::string(fz.f.text), To932("ABがc表"));   // A B が(2-3) c(4) 表(5-6)
  EXPECT_EQ(L.Fuzzy_RealPos2FindPos(&fz.f, 0), 0);
  EXPECT_EQ(L.Fuzzy_RealPos2FindPos(&fz.f, 2), 1);
  EXPECT_EQ(L.Fuzzy_RealPos2FindPos(&fz.f, 4), 2);
  EXPECT_EQ(L.Fuzzy_RealPos2FindPos(&fz.f, 6), 4);
  // 9 is the end of the original text and maps to 7, the end of the converted one, so an area that
  // reaches the end can be mapped as well.
  EXPECT_EQ(L.Fuzzy_RealPos2FindPos(&fz.f, 9), 7);
  // The length goes in as converted bytes and comes back as real ones: the area 1 to 4 becomes 2
  // to 6, so 3 turns into 4.
  int len = 3;   // "Bが"
  EXPECT_EQ(L.Fuzzy_FindArea2RealArea(&fz.f, 1, &len), 2);
  EXPECT_EQ(len, 4);
  len = 2;   // "表"
  EXPECT_EQ(L.Fuzzy_FindArea2RealArea(&fz.f, 5, &len), 7);
  EXPECT_EQ(len, 2);
}

// Follows the whole path of a fuzzy search: convert the pattern, compile the result, convert the
// text, search the converted text, then map the area back. For "xxＡＢＣ" the match is at 2 with
// length 3 in "xxabc", and the real area is 2 with length 6.
TEST(TwjreFuzzy, SearchThroughTheConversionFindsTheRealText) {
  REGEX_LIBRARY& L = Lib();
  struct Case { const char* pattern; int mode; const char* text; const char* real; } cases[] = {
    {"カタカナ", 2, "ひらがなとかたかな", "かたかな"},
    {"がぎ", 2, "xｶﾞｷﾞx", "ｶﾞｷﾞ"},
    {"abc", 2, "xxＡＢＣ", "ＡＢＣ"},
    {"[０-９]+", 1, "値は42です", "42"},
    {"ﾃｽﾄ", 2, "これはテストです", "テスト"},
  };
  for (const auto& c : cases) {
    Fuzzy fz(true);
    ASSERT_TRUE(L.Fuzzy_ConvertFindString(&fz.f, To932(c.pattern).c_str(), c.mode));
    Record rec;
    ASSERT_TRUE(L.Jre2Open(&rec.r));
    ASSERT_TRUE(L.Jre2Compile(&rec.r, fz.f.pattern));
    std::string text = To932(c.text);
    ASSERT_TRUE(L.Fuzzy_ConvertTarget(&fz.f, text.c_str()));
    // The start belongs to the converted text that is searched, so a real position has to be
    // mapped first. The two agree only while nothing before them has changed its length.
    rec.r.start = uint32_t(L.Fuzzy_RealPos2FindPos(&fz.f, 0));
    ASSERT_TRUE(L.Jre2GetMatchInfo_V318(&rec.r, fz.f.text, -1, 0, &fz.f)) << c.pattern;
    int len = int(rec.r.matchLength);
    int pos = L.Fuzzy_FindArea2RealArea(&fz.f, int(rec.r.matchPosition), &len);
    EXPECT_EQ(text.substr(size_t(pos), size_t(len)), To932(c.real)) << c.pattern;
  }
}

namespace {

// Answers the fuzzy option dialog inside its loop once WM_INITDIALOG has set its boxes: a
// click on the chosen box (0 for none) and OK are posted to it; -1 when the dialog did not come.
int RunFuzzyDialog(int box) {
  BoxScript::Options atInit;
  atInit.atInit = true;
  BoxScript script({BoxDo(
                       [box](HWND dialog) {
                         // Posted, not sent, so the click is handled when the dialog's own loop
                         // runs, after the handling of WM_INITDIALOG has finished.
                         if (box) PostMessageW(GetDlgItem(dialog, box), BM_CLICK, 0, 0);
                         PressBox(dialog, IDOK);
                       },
                       "click and OK", L"Fuzzy search")},
                   atInit);
  int r = Lib().Fuzzy_OptionDialogVessa(nullptr, 1);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  return script.Done() ? r : -1;
}

// Opens a new record for each call, so the result depends only on the folds in force at that
// moment. The string is copied out before the record closes and its buffer is freed.
std::string ConvertedText(const char* utf8) {
  Fuzzy fz(false);
  EXPECT_TRUE(Lib().Fuzzy_ConvertTarget(&fz.f, To932(utf8).c_str()));
  return fz.f.text ? std::string(fz.f.text) : std::string();
}

}  // namespace

// The folds are shared by the whole process, so the second click is more than a check: it restores
// the kana fold that the other fuzzy tests count on.
TEST(TwjreFuzzy, OptionDialogSwitchesTheKanaFoldOffAndOn) {
  char display[64];
  if (!GetEnvironmentVariableA("DISPLAY", display, sizeof display)) GTEST_SKIP() << "no display";
  // A prefix whose wineboot ran without a display gives its processes no desktop.
  HWND probe = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) GTEST_SKIP() << "this Wine prefix cannot create windows (error " << GetLastError() << ")";
  DestroyWindow(probe);
  // Confirms the starting state, without which a click on the box would switch the fold the wrong
  // way round.
  ASSERT_EQ(ConvertedText("アｶ"), To932("あか"));
  ASSERT_EQ(RunFuzzyDialog(102), 1);   // uncheck "Hiragana and katakana are the same"
  EXPECT_EQ(ConvertedText("アｶ"), To932("アカ"));   // width still folds
  ASSERT_EQ(RunFuzzyDialog(102), 1);   // and back
  EXPECT_EQ(ConvertedText("アｶ"), To932("あか"));
  EXPECT_EQ(RunFuzzyDialog(0), 1);     // OK alone changes nothing
  EXPECT_EQ(ConvertedText("アｶ"), To932("あか"));
}

// The whole-word rule looks at single bytes, and in the original every letter is double-byte and
// so a blank to it. Only in the converted text does "ＡＢＣｄ" turn into one word.
TEST(TwjreFuzzy, WholeWordFlagsApplyToTheConvertedText) {
  REGEX_LIBRARY& L = Lib();
  Fuzzy fz(true);
  ASSERT_TRUE(L.Fuzzy_ConvertFindString(&fz.f, "abc", 2));
  Record rec;
  ASSERT_TRUE(L.Jre2Open(&rec.r));
  ASSERT_TRUE(L.Jre2Compile(&rec.r, fz.f.pattern));
  std::string text = To932("ＡＢＣｄ ＡＢＣ1 ＡＢＣ");   // converted: "abcd abc1 abc"
  ASSERT_TRUE(L.Fuzzy_ConvertTarget(&fz.f, text.c_str()));
  struct Case { uint32_t flags; int realPos; } cases[] = {
    {0, 0},
    {JRE_WORD_WHOLE, 9},                        // "abcd" is no word; "abc1" passes without NumWord
    {JRE_WORD_WHOLE | JRE_WORD_NUMWORD, 17},    // with NumWord the digit joins the word
  };
  for (const auto& c : cases) {
    rec.r.start = 0;
    ASSERT_TRUE(L.Jre2GetMatchInfo_V318(&rec.r, fz.f.text, -1, c.flags, &fz.f)) << c.flags;
    int len = int(rec.r.matchLength);
    // The matches at 0, 5 and 10 of the converted text go back to 0, 9 and 17. The length is 6
    // each time, for three full-width letters.
    EXPECT_EQ(L.Fuzzy_FindArea2RealArea(&fz.f, int(rec.r.matchPosition), &len), c.realPos) << c.flags;
    EXPECT_EQ(len, 6) << c.flags;
  }
}
