/*
 * Tests text helpers that must respect code page 932, where the second byte of a character can
 * equal a backslash or a letter: paths, searches, case folding, quoting, ordering, indents,
 * charset names and encoding detection. Most tests run a table of inputs and expected answers,
 * often with SCOPED_TRACE naming the failing row. TextUtilFiles works on a real folder below the
 * temporary path. The random tests use fixed seeds, so a failing round can be repeated; they check
 * bounds and invariants instead of exact answers, and GuardedText turns a read past the end into a
 * fault.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

// Code page 932 bytes used below:
//   表 95 5C   ソ 83 5C   能 94 5C   (trail byte 0x5C looks like a backslash)
//   ア 83 41   ヂ 83 61   (trail bytes 'A' and 'a': a case fold would merge them)
//   full-width space 81 40
#define HYO "\x95\x5C"
// The characters are separate literals because a hex escape swallows every hex digit after it.
// Joined by concatenation, "\x83\x41" and "A" stay three bytes.
#define SO "\x83\x5C"
#define NOU "\x94\x5C"
#define KA_A "\x83\x41"
#define KA_DI "\x83\x61"
#define ZSPACE "\x81\x40"

namespace {

// Turns a result pointer into an offset that a table can state; a null pointer becomes -1.
int Offset(const char* base, const char* p) { return p ? static_cast<int>(p - base) : -1; }

TEST(TextUtilPaths, BackslashesAreFoundOnlyOnCharacterBoundaries) {
  struct Case {
    const char* path;
    int lastSeparator;       // LastPathSeparator offset, -1 for none
    bool trailing;           // HasTrailingBackslash
    const char* afterAdd;    // AddTrailingBackslash result
    const char* afterRemove; // RemoveTrailingBackslashKeepRoot result
  } cases[] = {
      {"C:\\dir\\", 6, true, "C:\\dir\\", "C:\\dir"},
      {"C:\\" HYO, 2, false, "C:\\" HYO "\\", "C:\\" HYO},   // ends on a trail 0x5C
      {"C:\\" SO "\\", 5, true, "C:\\" SO "\\", "C:\\" SO},
      {HYO SO NOU, -1, false, HYO SO NOU "\\", HYO SO NOU},
      {"C:\\", 2, true, "C:\\", "C:\\"},                    // a drive root keeps its backslash
      {"abc", -1, false, "abc\\", "abc"},
      {"", -1, false, "", ""},                               // nothing appended to an empty path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Offset(c.path, LastPathSeparator(c.path)), c.lastSeparator);
    EXPECT_EQ(HasTrailingBackslash(c.path) != 0, c.trailing);
    // The functions edit in place, so each works on a fresh copy.
    char buffer[64];
    strcpy(buffer, c.path);
    // The result is 1 only when a backslash was appended, so the expected value follows from
    // whether the row's text changes.
    EXPECT_EQ(AddTrailingBackslash(buffer), strcmp(c.afterAdd, c.path) != 0 ? 1 : 0);
    EXPECT_STREQ(buffer, c.afterAdd);
    strcpy(buffer, c.path);
    RemoveTrailingBackslashKeepRoot(buffer);
    EXPECT_STREQ(buffer, c.afterRemove);
  }
  // The plain variant has no exception for a drive root, unlike RemoveTrailingBackslashKeepRoot
  // above.
  char root[] = "C:\\";
  RemoveTrailingBackslash(root);
  EXPECT_STREQ(root, "C:");
}

// The folder keeps its closing backslash or colon, and a doubled backslash goes whole to the name.
// So folder followed by name always gives back the path, which PathAndQuotingInvariants checks for
// random input.
TEST(TextUtilPaths, SplitDirAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
      {"C:file", "C:", "file"},
      {"file", "", "file"},
      {"C:\\" HYO "\\" SO, "C:\\" HYO "\\", SO},
      {"C:\\" SO, "C:\\", SO},
      {"dir\\", "dir\\", ""},
      {"\\\\server", "", "\\\\server"},   // a doubled backslash stays with the name
      {"C:\\a\\\\b", "C:\\a", "\\\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char folder[64], name[64];
    SplitDirAndName(c.path, folder, name);
    EXPECT_STREQ(folder, c.folder);
    EXPECT_STREQ(name, c.name);
    // The name output is optional; a null there must not change the folder result.
    SplitDirAndName(c.path, folder, nullptr);
    EXPECT_STREQ(folder, c.folder);
  }
}

TEST(TextUtilPaths, GetFileExtension) {
  struct Case {
    const char* path;
    // The extension gets outputSize - 16 bytes including its terminator. Size 20 leaves 4, enough
    // for ".lo". Size 19 leaves 3: the dot and a whole pair would need 4, so only the dot is kept.
    int outputSize;
    // A path without an extension gives "." and not an empty text.
    const char* extension;
    const char* pathAfter;
  } cases[] = {
      {"C:\\dir.d\\name", 64, ".", "C:\\dir.d\\name"},   // the folder's dot does not count
      {"name.tar.gz", 64, ".gz", "name.tar.gz"},
      {"C:\\a\\b.txt   ", 64, ".txt", "C:\\a\\b.txt"},    // trailing spaces cut in place
      {"x." HYO "y", 64, "." HYO "y", "x." HYO "y"},   // 表's 0x5C is no separator
      {"a.b/c", 64, ".", "a.b/c"},
      {"a.b\\c", 64, ".", "a.b\\c"},
      {"name.longext", 20, ".lo", "name.longext"},       // cut at output size - 16
      {"x." HYO, 19, ".", "x." HYO},                     // the cut never halves a pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char path[64], ext[64];
    strcpy(path, c.path);
    // The filler makes a missing terminator show up in the comparison below.
    memset(ext, 'Z', sizeof ext);
    GetFileExtension(path, ext, c.outputSize);
    EXPECT_STREQ(ext, c.extension);
    EXPECT_STREQ(path, c.pathAfter);
  }
}

TEST(TextUtilPaths, CombinePath) {
  struct Case {
    const char* folder;
    const char* name;
    // For "ab" and two pairs the joined text has 2 + 1 + 4 = 7 bytes and needs 8 with its
    // terminator. At size 7 there is room for 6, so the second pair is dropped whole and one byte
    // stays unused.
    int outputSize;
    int fits;
    const char* result;
  } cases[] = {
      {"C:\\dir", "a.txt", 64, 1, "C:\\dir\\a.txt"},
      {"C:\\dir\\", "a.txt", 64, 1, "C:\\dir\\a.txt"},
      {"C:\\" HYO, "a", 64, 1, "C:\\" HYO "\\a"},
      {"C:\\dir", "\\\\srv\\share\\x", 64, 1, "\\\\srv\\share\\x"},
      {"C:\\dir", "http://host/x", 64, 1, "http://host/x"},
      {"C:\\dir", "HTTPS://host/x", 64, 1, "HTTPS://host/x"},
      {"", "a", 64, 1, "a"},
      {"ab", HYO HYO, 8, 1, "ab\\" HYO HYO},
      {"ab", HYO HYO, 7, 0, "ab\\" HYO},   // too long: cut before the pair that does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    char out[64];
    EXPECT_EQ(CombinePath(out, c.outputSize, c.folder, c.name), c.fits);
    EXPECT_STREQ(out, c.result);
  }
  char inPlace[64] = "C:\\dir";
  // The output may be the same buffer as the folder, so the folder must not be overwritten before
  // it has been read.
  CombinePath(inPlace, sizeof inPlace, inPlace, "name");
  EXPECT_STREQ(inPlace, "C:\\dir\\name");
}

TEST(TextUtilPaths, StripTrailingDotsAndUnc) {
  struct Case {
    const char* path;
    // This is the length before stripping: "name..." returns 7 although 4 characters remain. The
    // first character is never removed, so "..." becomes ".".
    int length;
    const char* after;
  } cases[] = {{"name...", 7, "name"}, {"...", 3, "."}, {"a.b", 3, "a.b"}, {"", 0, ""}};
  for (const Case& c : cases) {
    char path[16];
    strcpy(path, c.path);
    EXPECT_EQ(StripTrailingDots(path), c.length);
    EXPECT_STREQ(path, c.after);
  }
  EXPECT_TRUE(IsUncPath("\\\\srv\\x"));
  EXPECT_FALSE(IsUncPath("\\srv"));
  // The result points at the slash itself, not at the text after it.
  EXPECT_STREQ(LastSlash("a/b/c"), "/c");
  const WCHAR* wide = L"a\\b\\c";
  EXPECT_EQ(LastBackslashWide(wide), wide + 3);
  EXPECT_EQ(LastBackslashWide(L"abc"), nullptr);
}

TEST(TextUtilStrings, ResourceTextsShareTwoBuffers) {
  // String 7001 is 表示ソフト, stored as UTF-16 in the program and read back as code page 932.
  char* text = LoadResText(7001);
  EXPECT_STREQ(text, HYO "\x8E\xA6" SO "\x83\x74\x83\x67");
  char* shortText = LoadResTextShort(7002);
  // The short loader has a buffer of its own, so a text from one loader survives a call of the
  // other. A second load through the same loader overwrites what earlier pointers show.
  EXPECT_NE(shortText, text);
  EXPECT_EQ(strlen(shortText), 99u);   // cut to the 100-byte buffer
  EXPECT_EQ(LoadResText(0), text);     // id 0 leaves the buffer as it is
  EXPECT_STREQ(text, HYO "\x8E\xA6" SO "\x83\x74\x83\x67");
  // text now shows string 7002 as well, since it points into the long buffer that this call
  // refilled.
  EXPECT_EQ(strlen(LoadResText(7002)), 130u);
  EXPECT_EQ(strlen(shortText), 99u);   // the long buffer's load left the short one alone
}

TEST(TextUtilStrings, SearchesNeverMatchTrailBytes) {
  // The byte offsets are: 表 at 0 and 1, the real backslash at 2, ア at 3 and 4, the real 'A' at 5,
  // and the terminator at 6. A plain byte search would stop at 1 for the backslash and at 4 for
  // 'A'.
  const char* text = HYO "\\" KA_A "A";
  EXPECT_EQ(Offset(text, DbcsStrChr(text, '\\')), 2);
  EXPECT_EQ(Offset(text, DbcsStrChr(text, 'A')), 5);
  EXPECT_EQ(DbcsStrChr(SO, '\\'), nullptr);
  EXPECT_EQ(DbcsStrChr("ab\x95", 'x'), nullptr);   // lead byte before the terminator
  // Searching for 0 finds the terminator, as strchr does.
  EXPECT_EQ(Offset(text, DbcsStrChr(text, 0)), 6);

  EXPECT_EQ(Offset(text, DbcsStrStr(text, "\\")), 2);
  EXPECT_EQ(Offset(text, DbcsStrStr(text, "A")), 5);
  EXPECT_EQ(DbcsStrStr(KA_A, "A"), nullptr);
  EXPECT_EQ(Offset(text, DbcsStrStr(text, KA_A "A")), 3);
  // An empty pattern finds nothing here, whereas strstr would return the start of the text.
  EXPECT_EQ(DbcsStrStr(text, ""), nullptr);
}

TEST(TextUtilStrings, CaseFoldingLeavesPairsAlone) {
  EXPECT_EQ(CompareNoCase("Hello", "hELLO"), 0);
  EXPECT_LT(CompareNoCase("abc", "abd"), 0);
  EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
  EXPECT_NE(CompareNoCase(KA_A, KA_DI), 0);   // ア and ヂ differ only in 'A' / 'a'
  EXPECT_EQ(CompareNoCase("X" KA_A "y", "x" KA_A "Y"), 0);

  char buffer[] = "AB" KA_A "Z";
  LowerAsciiDbcs(buffer, static_cast<int>(strlen(buffer)));
  EXPECT_STREQ(buffer, "ab" KA_A "z");
  // The literal is split so that 'B' is not read as part of the hex escape. With length 2 the lead
  // byte stands last and its partner lies outside the range, so neither byte changes.
  char cut[] = "A\x83" "B";
  LowerAsciiDbcs(cut, 2);   // the lead byte in the last position ends the work
  EXPECT_STREQ(cut, "a\x83" "B");
}

TEST(TextUtilStrings, Primitives) {
  struct Case {
    const char* buffer;
    const char* pattern;
    // Offset of the first match, or -1. An empty pattern matches at 0, unlike in DbcsStrStr.
    int at;
  } finds[] = {{"abcabc", "cab", 2}, {"abc", "abcd", -1}, {"abc", "c", 2}, {"abc", "x", -1}, {"abc", "", 0}};
  for (const Case& c : finds) {
    EXPECT_EQ(FindBytes(c.buffer, static_cast<int>(strlen(c.buffer)), c.pattern, static_cast<int>(strlen(c.pattern))),
              c.at)
        << c.buffer << " / " << c.pattern;
  }
  const char zeros[] = {'a', 0, 'b', 0, 'c'};
  // Lengths bound the search, not terminators, so zero bytes can be part of both sides. The zero
  // at offset 1 is followed by 'b', and only the one at 3 by 'c'.
  EXPECT_EQ(FindBytes(zeros, 5, "\0c", 2), 3);

  // The last six characters are the direct neighbours of the valid ranges, such as '/' before '0'
  // and ':' after '9', so a range that is one too wide fails.
  const char digits[] = "09afAFgG/:@`";
  const int expect[] = {0, 9, 10, 15, 10, 15, -1, -1, -1, -1, -1, -1};
  for (int i = 0; digits[i]; ++i) EXPECT_EQ(HexDigitValue(digits[i]), expect[i]) << digits[i];
  EXPECT_EQ(IsNonWordChar('_'), 0);
  EXPECT_EQ(IsNonWordChar('z'), 0);
  // Digits count as non-word characters here, as does the lead byte 0x95; letters and the
  // underscore do not.
  EXPECT_EQ(IsNonWordChar('5'), 1);
  EXPECT_EQ(IsNonWordChar(0x95), 1);
  // A marked charset is negative: 128 becomes -228. UnmarkCharset turns that back and leaves an
  // unmarked value such as 3 alone.
  EXPECT_EQ(MarkCharset(128), -228);
  EXPECT_EQ(UnmarkCharset(MarkCharset(128)), 128);
  EXPECT_EQ(UnmarkCharset(3), 3);
}

TEST(TextUtilUrls, Prefixes) {
  struct Case {
    const char* text;
    // The colon is required and the prefix must stand at the very start. A mailto address is
    // recognised only by its own test and does not count as a URL.
    int url, http, ftp, mailto;
  } cases[] = {
      {"http:", 1, 1, 0, 0},      {"http", 0, 0, 0, 0},     {"HTTPS://a", 1, 1, 0, 0},
      {"ftp:", 1, 0, 1, 0},       {"ftp", 0, 0, 0, 0},      {"Ftp://x", 1, 0, 1, 0},
      {"mailto:", 0, 0, 0, 1},    {"mailto", 0, 0, 0, 0},   {"file://x", 0, 0, 0, 0},
      {"C:\\http:", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsUrl(c.text), c.url);
    EXPECT_EQ(IsHttpUrl(c.text), c.http);
    EXPECT_EQ(IsFtpUrl(c.text), c.ftp);
    EXPECT_EQ(IsMailtoUrl(c.text), c.mailto);
  }
}

TEST(TextUtilUrls, WebPageExtensions) {
  struct Case {
    // The leading dot is optional and case is ignored, but the whole extension must match: "htmx"
    // and "ht" are refused.
    const char* ext;
    int web;
  } cases[] = {{".HTML", 1}, {"php3", 1}, {"htmx", 0}, {".htm", 1}, {"SHTML", 1}, {"aspx", 1},
               {"jsp", 1},   {"phtml", 1}, {"php4", 0}, {"", 0},    {".", 0},     {"ht", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsWebPageExtension(c.ext), c.web) << c.ext;
}

TEST(TextUtilUrls, NoCacheEntryForAFileThatWasNeverDownloaded) {
  char url[260] = "unchanged";
  EXPECT_EQ(FindUrlCacheOrigin("C:\\nowhere", "page.html", url, sizeof url), 0);
  // A failed look-up leaves the caller's buffer as it was.
  EXPECT_STREQ(url, "unchanged");
}

TEST(TextUtilQuoting, EscapesSurviveTheRoundTripAndSkipTrailBytes) {
  struct Case {
    const char* text;
    const char* escaped;
    const char* doubled;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a\"b\\c", "a\\\"b\\\\c", "a\"\"b\\c"},
      {HYO "\\" SO, HYO "\\\\" SO, HYO "\\" SO},   // the trail 0x5C is not doubled
      {"\"\"", "\\\"\\\"", "\"\"\"\""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[64], back[64];
    char* end = EscapeQuotesBackslashes(out, c.text, 932);
    EXPECT_STREQ(out, c.escaped);
    // The returned pointer stands on the terminator, so a caller can append there without
    // measuring the text again.
    EXPECT_EQ(end, out + strlen(out));
    // UnescapeBackslashes returns where it stopped reading; a terminator there means the whole
    // text was consumed.
    const char* stop = UnescapeBackslashes(back, out, 932);
    EXPECT_STREQ(back, c.text);
    EXPECT_EQ(*stop, 0);
    end = DoubleQuotes(out, c.text, 932);
    EXPECT_STREQ(out, c.doubled);
    EXPECT_EQ(end, out + strlen(out));
  }
  // Under a single-byte code page the same bytes are two characters.
  char out[16];
  EscapeQuotesBackslashes(out, HYO, 1252);
  EXPECT_STREQ(out, "\x95\\\\");
}

TEST(TextUtilQuoting, UnescapeStopsAtAnUnescapedQuote) {
  struct Case {
    const char* input;
    const char* output;
    // Offset in the input where copying ended. In a\"b"c the quote at 2 is escaped and copied, and
    // the bare one at 4 stops the copy.
    int stop;
  } cases[] = {
      {"ab\"cd", "ab", 2},
      {"a\\\"b\"c", "a\"b", 4},
      {"tail\\", "tail", 5},               // a backslash at the very end ends the copy
      {"\\" HYO "\\\"x", HYO "\"x", 6},    // escaped pair: its 0x5C does not escape the quote
      {"lead\x95", "lead\x95", 5},         // a lead byte before the terminator is kept alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    char out[32];
    EXPECT_EQ(UnescapeBackslashes(out, c.input, 932) - c.input, c.stop);
    EXPECT_STREQ(out, c.output);
  }
}

TEST(TextUtilOrder, CompareNatural) {
  struct Case {
    const char* a;
    const char* b;
    // Runs of digits compare by their value, so 9 comes before 10 and x01 equals x1. A result of 0
    // therefore does not mean that the texts are identical.
    int order;
  } cases[] = {
      {"file9.txt", "file10.txt", -1},
      {"File2", "file2", 0},
      {"abc", "abcd", -1},
      {"abcd", "abc", 1},
      {"", "", 0},
      {"x01", "x1", 0},
      {"x2y", "x10a", -1},
      {"a10b2", "a10b10", -1},
      {"z", KA_A, -1},              // double-byte characters sort after all single bytes
      {KA_A, KA_DI, -1},            // pair values are not case-folded
      {"99999999999999999999999", "100000000000000000000000", -1},   // beyond 64 bits
      {"a" HYO "2", "a" HYO "10", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareNatural(c.a, c.b, 932), c.order);
    // Swapping the arguments must exactly negate the result; a sort needs both directions to
    // agree.
    EXPECT_EQ(CompareNatural(c.b, c.a, 932), -c.order);
  }
}

TEST(TextUtilOrder, MeasureIndent) {
  struct Case {
    const char* text;
    int tabWidth, flag;
    // With tabs of 4, the first row counts 4 for the tab, 2 for the spaces and 2 for the
    // full-width space, giving 8. In " \t" the tab starts at column 1 and goes only to the next
    // stop, so the width is 8, not 9.
    int width, onlyBlanks;
  } cases[] = {
      {"\t  " ZSPACE, 4, 1, 8, 1},
      {"\t  " ZSPACE, 4, 0, 6, 0},   // without the flag the full-width space ends the indent
      {"  x ", 4, 1, 2, 0},
      {" \t", 8, 0, 8, 1},
      {"", 4, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts outside the valid answers, so a function that does not write its output is noticed.
    int only = -1;
    EXPECT_EQ(MeasureIndent(c.text, static_cast<int>(strlen(c.text)), c.tabWidth, c.flag, &only), c.width);
    EXPECT_EQ(only, c.onlyBlanks);
  }
}

TEST(TextUtilOrder, MeasureIndentAfter) {
  struct Case {
    const char* text;
    int start;
    // The result is the column reached minus start. In the first row the tab ends at column 4 and
    // the spaces at 6, so 6 - 2 = 4. "abc" ends at column 3, before start 5, which gives 3 - 5 =
    // -2.
    int result, reachedEnd;
  } cases[] = {
      {"a\t  x", 2, 4, 0},   // the tab crosses column 2 and counts its part beyond it
      {"ab  ", 2, 2, 1},
      {"ab" ZSPACE "c", 2, 2, 0},
      {"abcd", 2, 0, 0},
      {"abc", 5, -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int end = -1;
    EXPECT_EQ(MeasureIndentAfter(c.text, static_cast<int>(strlen(c.text)), 4, 1, &end, c.start), c.result);
    EXPECT_EQ(end, c.reachedEnd);
  }
}

TEST(TextUtilCharset, NameTables) {
  // An entry with an empty name ends each table. The exact counts mean that adding or removing a
  // name has to be matched here.
  int count = 0;
  while (ByteCharsetNames[count].name[0]) ++count;
  EXPECT_EQ(count, 84);
  count = 0;
  while (Utf16CharsetNames[count].name[0]) ++count;
  EXPECT_EQ(count, 5);

  struct Case {
    const char* name;
    int byteKind, utf16Kind;
  } cases[] = {
      {"shift_jis", 1, 0}, {"X-SJIS", 1, 0},   {"euc-jp", 3, 0},       {"JIS", 4, 0},
      {"utf-8", 6, 0},     {"UTF-7", 5, 0},    {"gb2312", 9, 0},       {"BIG5", 10, 0},
      {"ks_c_5601-1987", 11, 0},               {"johab", 12, 0},       {"latin1", 8, 0},
      {"ibm852", 13, 0},   {"iso-8859-4", 14, 0}, {"windows-1253", 15, 0}, {"KOI8-R", 16, 0},
      {"iso-8859-9", 18, 0}, {"windows-1255", 19, 0}, {"windows-1256", 20, 0},
      {"windows-874", 21, 0}, {"windows-1258", 22, 0},
      {"utf-16", 0, 2},    {"UNICODE", 0, 2},  {"utf-16be", 0, 7},     {"unicodeFFFE", 0, 7},
      {"shift_jis2", 0, 0}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null table stands for the byte charset names, where "utf-16" is unknown; the UTF-16 names
    // are found only when their table is passed.
    EXPECT_EQ(LookupCharsetName(nullptr, c.name), c.byteKind);
    EXPECT_EQ(LookupCharsetName(Utf16CharsetNames, c.name), c.utf16Kind);
  }
  int kind = -1;
  const char token[] = "EUC-JP; more";
  // The second pointer is the end of the token. token + 6 covers exactly "EUC-JP"; token + 7 takes
  // in the semicolon, and the longer text matches no name.
  EXPECT_EQ(LookupCharsetToken(token, token + 6, &kind), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(LookupCharsetToken(token, token + 7, &kind), 0);
}

// Widens the declaration to two bytes per character: '<' becomes 3C 00, or 00 3C when bigEndian is
// set. The result is a std::string because the zero bytes would end a C string.
std::string Utf16Xml(bool bigEndian, const char* bom) {
  std::string s = bom;
  for (const char* p = "<?xml version=\"1.0\"?>"; *p; ++p) {
    if (bigEndian) s += '\0';
    s += *p;
    if (!bigEndian) s += '\0';
  }
  return s;
}

TEST(TextUtilCharset, SniffXmlEncoding) {
  struct Case {
    std::string text;
    // With 1 the text is checked for UTF-16 byte patterns and a UTF-16 encoding name is refused;
    // with 0 the name is accepted and the patterns are not looked for.
    int byteOrder;
    int found, kind;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0, 1, 1},
      {"<?xml version='1.0' encoding = 'euc-jp' ?><r/>", 1, 1, 3},
      {"<?xml version=\"1.0\"\tencoding=\"utf-16\"?>", 0, 1, 2},
      {"<?xml version=\"1.0\"\tencoding=\"utf-16\"?>", 1, 0, 0},   // UTF-16 names refused by byte order
      {"<?Xml encoding=\"UTF-8\"?>", 0, 1, 6},
      {"<?XML encoding=\"UTF-8\"?>", 0, 0, 0},
      {"<?xml version=\"1.0\"?><a encoding=\"UTF-8\"/>", 0, 0, 0},   // past the end of the declaration
      {"<?xml version=\"1.0\" myencoding=\"UTF-8\"?>", 0, 0, 0},
      {"<?xml encoding=\"no-such-code\"?>", 0, 0, 0},
      {"<?xml encoding=\"" + std::string(64, 'a') + "\"?>", 0, 0, 0},
      {" <?xml encoding=\"UTF-8\"?>", 0, 0, 0},
      {"<?xml e", 0, 0, 0},
      {Utf16Xml(false, ""), 1, 1, 2},
      {Utf16Xml(false, "\xFF\xFE"), 1, 1, 2},
      {Utf16Xml(true, ""), 1, 1, 7},
      {Utf16Xml(true, "\xFE\xFF"), 1, 1, 7},
      {Utf16Xml(false, ""), 0, 0, 0},   // without the byte-order flag no UTF-16 check
      {"\xEF\xBB\xBF<?xml encoding=\"UTF-8\"?>", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int kind = -1;
    EXPECT_EQ(SniffXmlEncoding(c.text.data(), static_cast<int>(c.text.size()), c.byteOrder, &kind), c.found);
    // When nothing is found the output must stay untouched, so the -1 set above has to survive.
    EXPECT_EQ(kind, c.found ? c.kind : -1);
  }
}

TEST(TextUtilCharset, SniffHtmlMetaCharset) {
  struct Case {
    const char* html;
    // A charset inside content counts only when http-equiv stands in the same tag, in either
    // order. An unknown name does not end the search: the row with "nonsense" goes on to the next
    // tag and finds big5.
    int found, kind;
  } cases[] = {
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head>", 1, 3},
      {"<html><!-- <meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"> --></html>", 0, 0},
      {"<META CONTENT='text/html; charset=Shift_JIS' HTTP-EQUIV='content-type'>", 1, 1},
      {"<meta charset=\"utf-8\">", 1, 6},
      {"<meta charset=utf-8>", 1, 6},
      {"<a title=\"<meta charset=utf-8>\">x</a>", 0, 0},   // quoted text in another tag
      {"<meta http-equiv=\"Content-Type\"><meta content=\"text/html; charset=EUC-JP\">", 0, 0},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html\" charset=\"iso-2022-jp\">", 1, 4},
      {"<meta charset=\"nonsense\"><meta charset=\"big5\">", 1, 10},
      {"<body><p>no meta here</p></body>", 0, 0},
      {"<!-- unterminated <meta charset=utf-8>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    int kind = -1;
    EXPECT_EQ(SniffHtmlMeta(c.html, static_cast<int>(strlen(c.html)), SNIFF_META_CHARSET, &kind, sizeof kind),
              c.found);
    // kind is compared only for rows with a match; the others state just that nothing was found.
    if (c.found) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST(TextUtilCharset, SniffHtmlMetaRefresh) {
  struct Case {
    const char* html;
    // The URL has 19 characters and needs 20 bytes with its terminator. At 19 the call fails and
    // the output is empty: a URL is never handed out cut short.
    int outputSize;
    int found;
    const char* url;
  } cases[] = {
      {"<meta http-equiv=\"Refresh\" content=\"0; URL=http://example.com/\">", 64, 1, "http://example.com/"},
      {"<meta http-equiv=\"Refresh\" content=\"0; URL=http://example.com/\">", 19, 0, ""},
      {"<meta http-equiv=\"Refresh\" content=\"0; URL=http://example.com/\">", 20, 1, "http://example.com/"},
      {"<meta http-equiv=\"refresh\" content=\"5;url=next.html\">", 64, 1, "next.html"},
      {"<meta charset=\"utf-8\"><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">", 64, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    char url[64] = "";
    EXPECT_EQ(SniffHtmlMeta(c.html, static_cast<int>(strlen(c.html)), SNIFF_META_REFRESH, url, c.outputSize),
              c.found);
    EXPECT_STREQ(url, c.url);
  }
}

class TextUtilFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[1040];
    ASSERT_GT(GetTempPathText(sizeof temp, temp), 0u);
    // A folder named 表ソ: its second byte and last byte are 0x5C.
    folder_ = std::string(temp) + "twtu" HYO SO;
    // Files left by an interrupted run would make CreateDirectoryText fail, so the folder is
    // cleared before it is made.
    RemoveAll();
    ASSERT_TRUE(CreateDirectoryText(folder_.c_str(), nullptr));
    file_ = folder_ + "\\" NOU ".txt";
    HANDLE h = CreateFileText(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so it must be closed before the tests and the clean-up
    // can use it.
    CloseHandle(h);
  }
  void TearDown() override { RemoveAll(); }
  // The file goes first, since Windows removes only empty folders. Its path is built from folder_
  // because SetUp calls this before file_ is set. Failures are ignored: usually there is nothing
  // to delete yet.
  void RemoveAll() {
    DeleteFileText((folder_ + "\\" NOU ".txt").c_str());
    RemoveDirectoryW(WideOf(folder_).c_str());
  }
  static std::wstring WideOf(const std::string& s) {
    // Reserves one wide character per byte plus the terminator. A double-byte character fills only
    // one, so the surplus is cut off afterwards.
    std::wstring w(s.size() + 1, L'\0');
    InternalToWideZ(&w[0], s.c_str());
    w.resize(wcslen(w.c_str()));
    return w;
  }
  std::string folder_, file_;
};

TEST_F(TextUtilFiles, GetPathInfo) {
  struct Case {
    std::string path;
    int exists, isFolder, isFile;
  } cases[] = {
      {file_, 1, 0, 1},
      {folder_, 1, 1, 0},
      {folder_ + "\\", 1, 1, 0},   // found through the "*.*" look-up
      {folder_ + "\\missing.txt", 0, 0, 0},
      {"", 0, 0, 0},
      {"C:\\", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int folder = -1, file = -1;
    EXPECT_EQ(GetPathInfo(c.path.c_str(), &folder, &file), c.exists);
    EXPECT_EQ(folder, c.isFolder);
    EXPECT_EQ(file, c.isFile);
    // The result equals isFolder, so it is 0 for an ordinary file as well as for a missing path.
    EXPECT_EQ(GetPathAttributes(c.path.c_str()), c.isFolder);
    // FileExists is tested only for paths that are not empty and do not end in a backslash. It
    // answers 1 for a folder too.
    if (!c.path.empty() && c.path.back() != '\\') {
      EXPECT_EQ(FileExists(c.path.c_str()), c.exists);
    }
  }
}

}  // namespace

// --- bounded random drivers (fixed seed): no crash, no read past the length, and the
// invariants that hold for any input ------------------------------------------------------

namespace {

// The text ends right where an inaccessible page begins, so a read one byte past the
// given length faults instead of passing unnoticed.
class GuardedText {
 public:
  // Takes two neighbouring pages and forbids access to the second, so the last usable byte is the
  // one at base_ + page_ - 1.
  GuardedText() {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedText() { VirtualFree(base_, 0, MEM_RELEASE); }
  // Copies s so that its last byte touches the forbidden page. s must fit in one page, and there
  // is no terminator, so strlen on the result would fault. The pointer is good until the next
  // Place or the end of the object; reads before the text go unnoticed.
  const char* Place(const std::string& s) {
    char* at = base_ + page_ - s.size();
    memcpy(at, s.data(), s.size());
    return at;
  }

 private:
  char* base_;
  DWORD page_;
};

bool IsTableKind(int kind) {
  for (const CharsetNameEntry* e = ByteCharsetNames; e->name[0]; ++e)
    if (static_cast<int>(e->kind) == kind) return true;
  // Kinds 2 and 7 are the two UTF-16 answers and come from the other table, so the loop above does
  // not see them.
  return kind == 2 || kind == 7;
}

// A linear congruential generator: the same seed always gives the same run, on every machine,
// because unsigned arithmetic wraps in a defined way.
struct Rng {
  uint32_t state;
  uint32_t Next() {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    return state >> 8;
  }
  // Gives 0 to n - 1; n must not be 0.
  uint32_t Below(uint32_t n) { return Next() % n; }
};

TEST(TextUtilRandom, SniffersStayInsideTheirInput) {
  const std::string samples[] = {
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><root/>",
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head>",
      "<meta http-equiv=\"Refresh\" content=\"0; URL=http://example.com/\"><meta charset=utf-8>",
      "<!-- x --><a href='y'>z</a><META CHARSET='big5'>",
      Utf16Xml(false, "\xFF\xFE"),
  };
  // The last token is a single zero byte. It needs the count constructor, since a std::string
  // built from a "\0" literal would be empty. The 18 used below must follow the number of tokens,
  // as the 5 must follow the samples.
  const std::string tokens[] = {"<", ">", "<!--", "-->", "meta", "charset=", "\"", "'", "=", "?>", "encoding",
                                " ", "\t", "URL=", "http-equiv", "content", "\x95\x5C", std::string(1, '\0')};
  int xmlFound = 0, metaFound = 0, refreshFound = 0;
  GuardedText guard;
  Rng rng{20261216};
  for (int round = 0; round < 4000; ++round) {
    std::string text = samples[rng.Below(5)];
    for (int edits = rng.Below(6); edits > 0; --edits) {
      // at may equal the length, which insert and resize accept; only the overwriting case has to
      // check for it. A resize to 0 leaves an empty text, which is a valid input too.
      size_t at = rng.Below(static_cast<uint32_t>(text.size() + 1));
      switch (rng.Below(3)) {
        case 0: text.insert(at, tokens[rng.Below(18)]); break;
        case 1: if (at < text.size()) text[at] = static_cast<char>(rng.Below(256)); break;
        default: text.resize(at); break;
      }
    }
    const char* placed = guard.Place(text);
    int length = static_cast<int>(text.size());
    for (int byteOrder = 0; byteOrder < 2; ++byteOrder) {
      int kind = -1;
      if (SniffXmlEncoding(placed, length, byteOrder, &kind)) {
        ++xmlFound;
        EXPECT_TRUE(IsTableKind(kind)) << kind;
      }
    }
    int kind = -1;
    if (SniffHtmlMeta(placed, length, SNIFF_META_CHARSET, &kind, sizeof kind)) {
      ++metaFound;
      EXPECT_TRUE(IsTableKind(kind)) << kind;
    }
    char url[80];
    // Sizes from 1 to 79 stay within the 80 bytes of url, and the small ones try the case where
    // the URL does not fit.
    int size = 1 + static_cast<int>(rng.Below(79));
    if (SniffHtmlMeta(placed, length, SNIFF_META_REFRESH, url, size)) {
      ++refreshFound;
      EXPECT_LT(static_cast<int>(strlen(url)), size);
    }
  }
  // The mutations keep enough inputs intact for every answer path to run.
  EXPECT_GT(xmlFound, 200);
  EXPECT_GT(metaFound, 200);
  EXPECT_GT(refreshFound, 50);
}

TEST(TextUtilRandom, PathAndQuotingInvariants) {
  // Pieces: ASCII, separators, quotes, pairs with a 0x5C trail, an escape char.
  const char* pieces[] = {"a", "B", ".", " ", "\\", "/", ":", "\"", "7", "12", HYO, SO, NOU, KA_A,
                          "\x1A\xE9\x80\x05"};
  Rng rng{7};
  for (int round = 0; round < 3000; ++round) {
    std::string path;
    // At most 11 pieces of up to 4 bytes make 44 bytes, far below the buffers here even when each
    // byte is escaped. The 15 must match the number of pieces.
    for (int n = rng.Below(12); n > 0; --n) path += pieces[rng.Below(15)];
    SCOPED_TRACE(path);
    const char* text = path.c_str();

    if (const char* sep = LastPathSeparator(text)) {
      EXPECT_EQ(*sep, '\\');
      EXPECT_FALSE(IsInsideDbcsChar(text, static_cast<int>(sep - text)));
    }
    char buffer[256];
    strcpy(buffer, text);
    AddTrailingBackslash(buffer);
    // An empty path stays empty, so it has no trailing backslash to look for.
    if (!path.empty()) {
      EXPECT_TRUE(HasTrailingBackslash(buffer));
    }

    char folder[256], name[256];
    SplitDirAndName(text, folder, name);
    EXPECT_EQ(std::string(folder) + name, path);

    char escaped[512], back[256];
    EscapeQuotesBackslashes(escaped, text, 932);
    EXPECT_EQ(*UnescapeBackslashes(back, escaped, 932), 0);
    EXPECT_EQ(std::string(back), path);

    // Kept small on purpose: the folder and its separator take 6 bytes, so a relative text of more
    // than 17 no longer fits. Even the cut result must be terminated inside the buffer.
    char combined[24];
    CombinePath(combined, sizeof combined, "C:\\" HYO, text);
    EXPECT_LT(strlen(combined), sizeof combined);

    // The buffer was changed by AddTrailingBackslash, so the text is copied again;
    // GetFileExtension may trim its trailing spaces.
    strcpy(buffer, text);
    char ext[32];
    GetFileExtension(buffer, ext, sizeof ext);
    EXPECT_EQ(ext[0], '.');

    std::string other;
    for (int n = rng.Below(6); n > 0; --n) other += pieces[rng.Below(15)];
    EXPECT_EQ(CompareNatural(text, text, 932), 0);
    // Each text must equal itself and swapping two texts must negate the result, whatever mix of
    // digits, pairs and escape bytes they hold.
    EXPECT_EQ(CompareNatural(text, other.c_str(), 932), -CompareNatural(other.c_str(), text, 932));
  }
}

}  // namespace
