/*
 * Checks the text form of the highlight settings: sections parsed into the live record, written to
 * a file and read back, and word sets taken from a program's resources. Parsing cases pass a
 * string through Read, then compare the returned section mask, the result code and the stored
 * lists with expected values. Other cases feed random text or refuse memory requests to see that
 * the lists stay usable. The setup program path and the refusal of allocations are set outside the
 * fixture, so the tests that change them also put them back.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include "config/Colors.h"
#include "config/FileTypeConfig.h"
#include "config/HilightText.h"
#include "config/SettingsStore.h"
#include "config/tests/FileTypeTestSupport.h"
#include "platform/CheckedAlloc.h"

namespace {

class HilightTextTest : public FileTypeFixture {
 protected:
  // A null file handle makes the reader take its input from memory. Text goes in by pointer and
  // length, so null bytes inside it are passed on too. The return value is the mask of sections
  // found, while the result code is 0 when the read ran through.
  uint32_t Read(const std::string& text, uint32_t flags = HILIGHT_ALL, int* result = nullptr) {
    int r = 0;
    uint32_t found = ReadHilightText(part, nullptr, nullptr, text.data(), (int)text.size(), flags, &r, 0);
    if (result) *result = r;
    return found;
  }
  std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
  }
  // A block is a run of null-terminated strings closed by an empty one, so "DEBUG\0WIN32\0\0"
  // gives two items. Null data gives none, and the size bounds the walk if the closing string is
  // absent.
  static std::vector<std::string> Items(const SizedBlock& b) {
    std::vector<std::string> out;
    for (const char* p = b.data; p && p < b.data + b.size && *p; p += strlen(p) + 1) out.push_back(p);
    return out;
  }
};

TEST_F(HilightTextTest, WordLinesFormTheStoredAttribute) {
  // The expected attributes have bit 0 on unless the line carries 0x100, which turns it off: 4 is
  // stored as 5, 0x102 as 2 and 0x10B as 10. Bit 3 folds the text to lower case, as in "8,UPPER"
  // giving "9:upper". An empty attribute becomes 1, and only the first comma separates, so later
  // ones belong to the word.
  struct Case {
    const char* line;
    const char* stored;   // "attribute:text" as listed
  } const cases[] = {
      {"97,#define", "97:#define"},
      {"0x1f,abc", "31:abc"},
      {"0x1F,abc", "31:abc"},
      {",plain", "1:plain"},
      {"4,four", "5:four"},
      {"0x102,classed", "2:classed"},
      {"0x10B,MiXeD", "10:mixed"},
      {"8,UPPER", "9:upper"},
      {"1,a, b,c", "1:a, b,c"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    int result = -1;
    EXPECT_EQ((uint32_t)HILIGHT_WORDS, Read(k.line, HILIGHT_ALL, &result));
    EXPECT_EQ(0, result);
    // Exactly one word is expected although nothing is cleared between cases, because a read that
    // finds words replaces the earlier list.
    std::vector<std::string> words = WordsOf(&part->live);
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ(k.stored, words[0]);
  }
}

TEST_F(HilightTextTest, AWordLineWithoutCommaStopsTheRead) {
  const std::string text = "<Defines>\r\n\"X\"\r\n<HilightWord>\r\n1,first\r\nabc\r\n1,second\r\n<ColorSet>\r\n/[0][0]:5\r\n";
  int result = 0;
  // "abc" ends the read before <ColorSet> is reached, so the colour bit is absent from the mask.
  // The word bit is still set, and the word ahead of the bad line stays stored.
  EXPECT_EQ((uint32_t)(HILIGHT_WORDS | HILIGHT_PREPROCESSOR), Read(text, HILIGHT_ALL, &result));
  EXPECT_EQ((int)HILIGHT_NO_COMMA, result);
  EXPECT_EQ(std::vector<std::string>({"1:first"}), WordsOf(&part->live));
  EXPECT_EQ(std::vector<std::string>({"X"}), Items(part->live.defines));
  // Check mode answers the same sections, reports nothing and stores nothing.
  ClearHilightWords(part);
  EXPECT_EQ((uint32_t)(HILIGHT_WORDS | HILIGHT_PREPROCESSOR), Read(text, HILIGHT_ALL | HILIGHT_CHECK_ONLY, &result));
  EXPECT_EQ(0, result);
  EXPECT_TRUE(WordsOf(&part->live).empty());
}

TEST_F(HilightTextTest, ColourLines) {
  ResetColorSet(part, part->live.fields.config.Colors, 0, 0);
  const ColorEntry* c = part->live.fields.config.Colors;
  // The second index picks the field: 1 is back and 2 is style. A line without indexes lands in
  // the text of entry 0. Numbers may be hexadecimal or decimal, and the names under <ColorSetEx>
  // match without regard to case, with blanks allowed before the colon.
  EXPECT_EQ((uint32_t)HILIGHT_COLORS,
            Read("<ColorSet>\n/[3][1]:0x00FF0000\n/[70][0]:0x5\n/[2][3]:0x5\n/:0x123456\n/[4][2]:7\n"
                 "<ColorSetEx>\n/CurLineColorEx:0x00ABCDEF\n/rulerbackex\t:12\n/Unknown:0x1\n"));
  EXPECT_EQ(0x00FF0000u, c[3].back);
  EXPECT_EQ(0x123456u, c[0].text);
  EXPECT_EQ(7u, c[4].style);
  EXPECT_EQ(0x00ABCDEFu, part->live.fields.config.CurLineColorEx);
  EXPECT_EQ(12u, part->live.fields.config.RulerBackEx);
  // The text never sets these entries; their background is expected to equal that of entry 0.
  EXPECT_EQ(c[0].back, c[16].back);
  EXPECT_EQ(c[0].back, c[19].back);
  // A section that was not asked for is not touched.
  EXPECT_EQ(0u, Read("<ColorSet>\n/[3][1]:0x1\n", HILIGHT_WORDS));
  EXPECT_EQ(0x00FF0000u, c[3].back);
}

TEST_F(HilightTextTest, PreprocessorListsAreReplacedTogether) {
  Read("<Ifvalue>\n\"OLD\"\n");
  ASSERT_EQ(std::vector<std::string>({"OLD"}), Items(part->live.ifvalue));
  // This text has no <Ifvalue> section, yet the old list must vanish: one preprocessor section is
  // enough to replace all four lists. Quotes around a name are optional, and a backslash lets a
  // quote stand inside it.
  EXPECT_EQ((uint32_t)HILIGHT_PREPROCESSOR, Read("<Defines>\n/\"DEBUG\"\n/\"A\\\"B\"\n/WIN32\n"));
  EXPECT_EQ(std::vector<std::string>({"DEBUG", "A\"B", "WIN32"}), Items(part->live.defines));
  // The lengths 5 + 3 + 5 plus three terminators and the closing empty string make 17 bytes.
  EXPECT_EQ(strlen("DEBUG") + strlen("A\"B") + strlen("WIN32") + 4, part->live.defines.size);
  EXPECT_EQ(nullptr, part->live.ifvalue.data);
  EXPECT_EQ(0u, part->live.definesInvalid.size);
}

TEST_F(HilightTextTest, LinesAreTrimmedAndCommentsSkipped) {
  const std::string text =
      "1,one\r\n   \t1,two\r\n\r\n// a comment\r\n; another\r\n<Unknown>\r\n1,ignored\r\n<hilightword>\r\n\t\t1,three\r\n";
  // Lines ahead of the first header count as words, which is how "one" and "two" get in. <Unknown>
  // switches storing off until <hilightword>, matched without regard to case, switches it on
  // again. Both stretches of words add to the same list within one read.
  Read(text);
  std::vector<std::string> words = WordsOf(&part->live);
  // Sorting keeps the comparison independent of the order in which the list holds its words.
  std::sort(words.begin(), words.end());
  EXPECT_EQ(std::vector<std::string>({"1:one", "1:three", "1:two"}), words);
  // The first line keeps its blanks, so it is no word line.
  int result = 0;
  Read("  1,one\r\n1,two\r\n", HILIGHT_ALL, &result);
  EXPECT_EQ((int)HILIGHT_NO_COMMA, result);
}

TEST_F(HilightTextTest, ALineAboveTheLimitEndsTheInput) {
  // With "1," in front, the middle line is two characters above the limit. Neither it nor the line
  // after it may be stored.
  std::string text = "1,before\n1," + std::string(HILIGHT_LINE_LIMIT, 'x') + "\n1,after\n";
  Read(text);
  EXPECT_EQ(std::vector<std::string>({"1:before"}), WordsOf(&part->live));
  ClearHilightWords(part);
  // This middle line is 2 + 997 = 999 characters long and must be accepted, so the line after it
  // is read as well.
  Read("1,before\n1," + std::string(997, 'y') + "\n1,after\n");
  EXPECT_EQ(3u, WordsOf(&part->live).size());
}

TEST_F(HilightTextTest, AFullWordListIsReported) {
  std::string text;
  // 300 words of 249 characters come to 74,700 characters of word text, more than the list takes.
  for (int i = 0; i < 300; i++) text += "1," + TestWord(i, 249) + "\n";
  int result = 0;
  Read(text, HILIGHT_WORDS, &result);
  EXPECT_EQ((int)HILIGHT_LIST_FULL, result);
  // The words are held as one null-terminated string, so its length is what the limit applies to.
  EXPECT_LE((int)strlen(part->live.words), WORD_LIST_LIMIT);
}

TEST_F(HilightTextTest, WriteThenReadRestoresEverySection) {
  ConfigFields& c = part->live.fields.config;
  ResetColorSet(part, c.Colors, 0, 0);
  AddHilightWord(part, 1, "alpha");
  AddHilightWord(part, 2, "classed");
  AddHilightWord(part, 9, "lower, with comma");
  AddHilightWord(part, 0x61, "\x8A\xBF\x8E\x9A\x95\\");   // double-byte text whose trail bytes look like '\'
  AddHilightWord(part, 1, TestWord(3, 300).c_str());
  for (int i = 0; i < COLOR_TABLE_ENTRIES; i++) c.Colors[i] = ColorEntry{0x10000u + i, 0x20000u + i, (uint32_t)i % 5};
  // ColourLines expects entries 16 and 19 to show entry 0's background after a read. Distinct
  // values here would make the comparison of the whole table fail.
  c.Colors[16].back = c.Colors[18].back = c.Colors[19].back = c.Colors[0].back;
  c.CurLineColorEx = 0x0102;
  c.RulerColorEx = 0xFFFFFFFFu;
  c.RulerBackEx = 0x00C0FFEE;
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildMultiEntry(entry, 0x12, 0x3456, "\"quote\\", 0x7, "end\x95\\", 0x9);
  // BuildMultiEntry takes no argument for this byte, so it is set in the finished entry.
  // TREE_THIRD is handled the same way below.
  entry[MULTI_END_REPEAT] = 0xAB;
  AddHilightMulti(part, entry);
  BuildMultiEntry(entry, 1, 2, "<!--", 0, "-->", 0);
  AddHilightMulti(part, entry);
  BuildTreeEntry(entry, 2, 1, 0x10, 0x20, "sub \"x\"", "");
  entry[TREE_THIRD] = 5;
  AddTreeWord(part, entry);
  std::string defines[4][2] = {{"DEBUG", "A\"B\\"}, {"OFF", ""}, {"V=1", "W"}, {"Q", ""}};
  SizedBlock* blocks[4] = {&part->live.defines, &part->live.definesInvalid, &part->live.ifvalue,
                           &part->live.ifvalueInvalid};
  for (int i = 0; i < 4; i++) {
    // An empty second name is left out together with its terminator, because an empty string would
    // close the list early. {"OFF", ""} becomes "OFF\0\0", 5 bytes.
    std::string b = defines[i][0] + '\0' + (defines[i][1].empty() ? "" : defines[i][1] + '\0') + '\0';
    blocks[i]->data = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)b.size()));
    memcpy(blocks[i]->data, b.data(), b.size());
    blocks[i]->size = (uint32_t)b.size();
  }
  SettingsRecord before;
  ClearSettingsRecord(&before);
  // The copy has to own its lists, since the live record is freed before the two are compared.
  CopySettingsRecord(&part->live, &before, part);
  // Both sizes are asked of the part and describe its live lists, so they must be taken before
  // those are freed.
  int beforeMulti = MultiListSize(part), beforeTree = TreeListSize(part);
  std::string path = TempPath("tw-roundtrip.hilight");
  ASSERT_EQ(1, WriteHilightText(part, path.c_str(), HILIGHT_ALL));

  // Emptying the live record means that whatever matches afterwards came out of the file. The
  // reference c and the pointers in blocks stay valid, because they point at members of the part
  // and not at the freed lists.
  FreeSettingsRecord(&part->live);
  ClearSettingsRecord(&part->live);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  int result = -1;
  EXPECT_EQ((uint32_t)HILIGHT_ALL, ReadHilightText(part, file, path.c_str(), nullptr, 0, HILIGHT_ALL, &result, 1));
  CloseHandle(file);
  DeleteFileA(path.c_str());
  EXPECT_EQ(0, result);
  EXPECT_EQ(WordsOf(&before), WordsOf(&part->live));
  EXPECT_EQ(0, memcmp(before.fields.config.Colors, c.Colors, sizeof(c.Colors)));
  EXPECT_EQ(0x0102u, c.CurLineColorEx);
  EXPECT_EQ(0xFFFFFFFFu, c.RulerColorEx);
  EXPECT_EQ(0x00C0FFEEu, c.RulerBackEx);
  ASSERT_EQ(beforeMulti, MultiListSize(part));
  EXPECT_EQ(0, memcmp(before.multi, part->live.multi, beforeMulti));
  ASSERT_EQ(beforeTree, TreeListSize(part));
  EXPECT_EQ(0, memcmp(before.tree, part->live.tree, beforeTree));
  for (int i = 0; i < 4; i++) {
    // Stepping from the first block relies on the record declaring its four blocks next to each
    // other, in the same order as the blocks array.
    SizedBlock* a = (&before.defines) + i;
    SizedBlock* b = blocks[i];
    EXPECT_EQ(Items(*a), Items(*b)) << i;
  }
  // The record keeps at most 79 characters of the path, so a longer temporary path is compared by
  // its beginning.
  EXPECT_EQ(path.substr(0, 79), std::string(part->live.HilightFileName));
  FreeSettingsRecord(&before);
}

TEST_F(HilightTextTest, MultiAndOutlineLineForms) {
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  // The parsers return a positive value for an accepted line and 0 for a refused one. In the text
  // the pattern reads /\\*, which is a single stored backslash that the formatter doubles again.
  ASSERT_GT(ParseMultiLine("0012,00003456,AB,01,00000007,\"/\\\\*\",00000009,\"*/\"", entry), 0);
  char line[1200];
  FormatMultiLine(entry, line, sizeof(line));
  EXPECT_STREQ("0012,00003456,AB,01,00000007,\"/\\\\*\",00000009,\"*/\"", line);
  // A backslash before an ordinary character only quotes it.
  ASSERT_GT(ParseMultiLine("0,0,0,0,0,\"/\\*\",0,\"*/\"", entry), 0);
  FormatMultiLine(entry, line, sizeof(line));
  // Short numbers come back padded to the fixed width of their field, and the needless backslash
  // is gone, so formatting gives one normal form for several spellings.
  EXPECT_STREQ("0000,00000000,00,00,00000000,\"/*\",00000000,\"*/\"", line);
  ASSERT_GT(ParseTreeLine("0001,0002,0003,00000010,00000020,\"sub \\\"x\",\"\"", entry), 0);
  FormatTreeLine(entry, line, sizeof(line));
  EXPECT_STREQ("0001,0002,0003,00000010,00000020,\"sub \\\"x\",\"\"", line);
  // Texts that would not fit the entry buffer are refused, never written past it.
  std::string big = "0001,0002,0003,00000010,00000020,\"" + std::string(600, 'a') + "\",\"b\"";
  EXPECT_EQ(0, ParseTreeLine(big.c_str(), entry));
  // Here the 600 characters are split over two texts, so the room for both together is tested as
  // well as that for a single long one.
  std::string bigMulti = "0001,00000002,00,00,00000000,\"" + std::string(300, 'a') + "\",00000000,\"" +
                         std::string(300, 'b') + "\"";
  EXPECT_EQ(0, ParseMultiLine(bigMulti.c_str(), entry));
}

TEST_F(HilightTextTest, WritingToAnUnwritablePathFailsWithAMessage) {
  // The case relies on this folder not existing. Failure has to show twice, as a return value of 0
  // and as exactly one message box.
  EXPECT_EQ(0, WriteHilightText(part, "Z:\\no\\such\\folder\\x.hilight", HILIGHT_ALL));
  ASSERT_EQ(1u, boxes->Count());
  EXPECT_NE(std::string::npos, boxes->Text(0).find("Hilight file saving failed."));
}

std::string OwnProgramPath() {
  char path[MAX_PATH];
  // A null module handle names the running program. The tests use it as the setup program, so the
  // highlight resources they expect must be linked into the test executable.
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

// The word is given in the "attribute:text" form of WordsOf, so "1:chomp" matches only when the
// attribute is 1 as well.
bool HasWord(const SettingsRecord* r, const char* word) {
  std::vector<std::string> words = WordsOf(r);
  return std::find(words.begin(), words.end(), word) != words.end();
}

TEST_F(HilightTextTest, ShippedWordsFollowTheDocumentsLanguage) {
  SetSetupProgramPathForTest(OwnProgramPath().c_str());
  struct Case {
    const char* ext;
    bool perlWords, cleared;
  } const cases[] = {{".pl", true, false}, {".PM", true, false}, {".txt", false, true}, {".html", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ext);
    ClearHilightWords(part);
    // The list is never empty beforehand, so an empty one after ".txt" or ".html" proves that the
    // load cleared it and did not just leave it alone.
    AddHilightWord(part, 1, "kept");
    g_testExtension = k.ext;
    LoadDefaultHilight(part);
    EXPECT_EQ(k.perlWords, HasWord(&part->live, "1:chomp"));
    EXPECT_EQ(k.cleared, WordsOf(&part->live).empty());
  }
  // A configuration in the shipped-definition mode without words of its own gets them too.
  HKEY key = OpenSettingsKey("Config\\Shipped", 1);
  // A stored Hilight of 0 with no HilightWord value beside it is expected to load as HilightMode
  // 2, the mode that takes its words from the shipped definition.
  WriteSettingDword(key, "Hilight", 0);
  CloseSettingsKey(key);
  g_testExtension = ".pl";
  LoadFileTypeConfig(part, 0, "Shipped", 0, 1);
  EXPECT_EQ(2, part->live.fields.config.HilightMode);
  EXPECT_TRUE(HasWord(&part->live, "1:foreach"));
  // Saving in that mode stores no words.
  SaveFileTypeConfig(part, "Shipped", 0);
  key = OpenSettingsKey("Config\\Shipped", 0);
  // -1 means the value does not exist at all; a stored empty list would give a size of 0 or more.
  EXPECT_EQ(-1, ValueSizeOrMissing(key, "HilightWord"));
  CloseSettingsKey(key);
  // Without the setup program nothing is read.
  SetSetupProgramPathForTest("Z:\\nowhere\\twsetup.exe");
  ClearHilightWords(part);
  EXPECT_EQ(0, LoadHilightResourceFromSetup(part, "PERL.HILIGHT", HILIGHT_WORDS));
  EXPECT_TRUE(WordsOf(&part->live).empty());
  // The path is not part of the fixture, so leaving it set would carry over into later tests.
  SetSetupProgramPathForTest(nullptr);
}

// "R&eset >>" of the highlight page shows a built-in set read out of the setup program the
// build makes, and leaves the live record as it was.
TEST_F(HilightTextTest, BuiltinSetsComeFromTheSetupProgram) {
  std::string program = OwnProgramPath();
  // Cutting after the last backslash keeps the folder, so "C:\out\tests.exe" leads to
  // "C:\out\TwSetup.exe". The setup program therefore has to be built into the folder of the test
  // program.
  program = program.substr(0, program.rfind('\\') + 1) + "TwSetup.exe";
  SetSetupProgramPathForTest(program.c_str());
  struct Shown {
    int calls = 0;
    std::vector<std::string> words;
  } shown;
  // The words must be copied while the callback runs, since the live record is back to the single
  // word "kept" once the call returns.
  auto show = [](void* context, SettingsPart* p) {
    Shown* s = static_cast<Shown*>(context);
    ++s->calls;
    s->words = WordsOf(&p->live);
  };
  for (int i = 0; i < BUILTIN_HILIGHT_SET_COUNT; ++i) {
    SCOPED_TRACE(BuiltinHilightSets[i].resource);
    ClearHilightWords(part);
    AddHilightWord(part, 1, "kept");
    shown = Shown();
    EXPECT_EQ(1, ShowBuiltinHilightSet(part, i, show, &shown));
    EXPECT_EQ(1, shown.calls);
    EXPECT_GT(shown.words.size(), 5u) << "the set holds no words";
    EXPECT_EQ(std::vector<std::string>{"1:kept"}, WordsOf(&part->live)) << "the live record changed";
  }
  // The loop leaves the counter at 1, so it is reset here. The final check for 0 then covers all
  // three refused calls: an index one past the end, a negative one and a setup program that is not
  // there.
  shown = Shown();
  EXPECT_EQ(0, ShowBuiltinHilightSet(part, BUILTIN_HILIGHT_SET_COUNT, show, &shown));
  EXPECT_EQ(0, ShowBuiltinHilightSet(part, -1, show, &shown));
  SetSetupProgramPathForTest("Z:\\nowhere\\twsetup.exe");
  EXPECT_EQ(0, ShowBuiltinHilightSet(part, 0, show, &shown));
  EXPECT_EQ(0, shown.calls);
  SetSetupProgramPathForTest(nullptr);
}

TEST_F(HilightTextTest, RandomInputNeverBreaksTheReader) {
  // The fixed seed makes every run of a build feed the same 1500 texts, so a failing round can be
  // repeated.
  std::mt19937 random(20261216);
  const char* const pieces[] = {"<HilightWord>", "<ColorSet>", "<ColorSetEx>", "<HilightMulti>", "<TreeWord>",
                                "<Defines>", "<IfvalueInvalid>", "/", "//", ";", "0x", "1,", ",", "\"", "\\",
                                "[", "]", ":", "\r\n", "\n", "\r", " ", "\t", "\x81", "\x95\\", "FFFFFFFF,",
                                "0001,0002,0003,00000004,00000005,", "CurLineColorEx", "[99][9]:0x"};
  for (int round = 0; round < 1500; round++) {
    std::string text;
    int parts = (int)(random() % 60);
    for (int i = 0; i < parts; i++) {
      // About a third of the parts are raw bytes and the rest come from the list above. Pure noise
      // would rarely form a section header, and the parsers behind the headers would hardly be
      // reached.
      if (random() % 3 == 0) {
        int n = (int)(random() % 40);
        for (int k = 0; k < n; k++) text.push_back((char)(random() % 256));
      } else {
        text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
      }
      // One part in fifty is followed by a run of up to 1999 equal letters, which produces very
      // long lines.
      if (random() % 50 == 0) text += std::string(random() % 2000, (char)('a' + random() % 26));
    }
    uint32_t flags = (random() % 2) ? HILIGHT_ALL : (HILIGHT_ALL | HILIGHT_CHECK_ONLY);
    int result = 0;
    uint32_t found = Read(text, flags, &result);
    // The mask may hold section bits only, so the check-only flag must not come back in it.
    EXPECT_EQ(0u, found & ~(uint32_t)HILIGHT_ALL);
    // The part is not cleared between rounds, so a list damaged in one round can still show up
    // when a later one walks it.
    for (const std::string& w : WordsOf(&part->live)) ASSERT_LE(w.size(), (size_t)HILIGHT_LINE_LIMIT + 8);
    if (MultiListSize(part) > 0) {
      ASSERT_LE(MultiListSize(part), MULTI_LIST_LIMIT);
    }
  }
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The marker keeps a file that cannot be opened from comparing equal to an empty one.
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// Each request of a read and of a write is refused in turn, once and from then on:
// a read either stores everything or says memory ran out (and a read after it stores
// everything again); a write either writes the same file or fails with the message.
TEST_F(HilightTextTest, MemoryRunningOutAtAnyRequestIsReportedAndLeavesTheListsWhole) {
  // Each kind of section appears with at least one entry, so a complete read must answer the full
  // mask.
  const std::string text =
      "1,alpha\r\n9,Lower\r\n<ColorSet>\r\n/[1][0]:0x5\r\n<HilightMulti>\r\n"
      "/0001,00000002,00,00,00000000,\"<!--\",00000000,\"-->\"\r\n<TreeWord>\r\n"
      "/0001,0002,0003,00000010,00000020,\"sub\",\"\"\r\n<Defines>\r\n/\"DEBUG\"\r\n<Ifvalue>\r\n/\"V\"\r\n";
  int result = -1;
  ClearHilightWords(part);
  ClearHilightMulti(part);
  ClearTreeWords(part);
  ASSERT_EQ((uint32_t)HILIGHT_ALL, Read(text, HILIGHT_ALL, &result));
  ASSERT_EQ(0, result);
  const std::vector<std::string> words = WordsOf(&part->live);
  const int multi = MultiListSize(part), tree = TreeListSize(part);
  const std::vector<std::string> defines = Items(part->live.defines), ifvalue = Items(part->live.ifvalue);
  const std::string path = TempPath("tw-fault.hilight");
  ASSERT_EQ(1, WriteHilightText(part, path.c_str(), HILIGHT_ALL));
  const std::string written = FileBytes(path);
  for (int persistent = 0; persistent <= 1; persistent++) {
    // Each pass refuses request n. Once n exceeds the number of requests made, nothing is refused
    // and the loop ends: an operation with five requests runs six times. New allocations in the
    // reader are thus covered without changing a count here.
    for (uint32_t n = 1;; n++) {
      SCOPED_TRACE(testing::Message() << "read, request " << n << (persistent ? " on" : " once"));
      CheckedAllocFailAt(n, persistent);
      Read(text, HILIGHT_ALL, &result);
      // The count is read before the injection is switched off, and it must be off before the
      // second read below, which has to succeed.
      uint32_t failed = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      if (!failed) {
        EXPECT_EQ(0, result);
        break;
      }
      // A result of 0 despite a refused request means the reader coped without that memory, and
      // then the lists must already be complete. Otherwise a second read has to restore them, so
      // the comparisons below hold on both paths.
      if (result != 0) {
        EXPECT_EQ((int)HILIGHT_NO_MEMORY, result);
        ASSERT_EQ((uint32_t)HILIGHT_ALL, Read(text, HILIGHT_ALL, &result));
        EXPECT_EQ(0, result);
      }
      EXPECT_EQ(words, WordsOf(&part->live));
      EXPECT_EQ(multi, MultiListSize(part));
      EXPECT_EQ(tree, TreeListSize(part));
      EXPECT_EQ(defines, Items(part->live.defines));
      EXPECT_EQ(ifvalue, Items(part->live.ifvalue));
    }
    for (uint32_t n = 1;; n++) {
      SCOPED_TRACE(testing::Message() << "write, request " << n << (persistent ? " on" : " once"));
      // Clearing the recorded boxes makes the counts below belong to this write alone.
      boxes->Clear();
      CheckedAllocFailAt(n, persistent);
      int ok = WriteHilightText(part, path.c_str(), HILIGHT_ALL);
      uint32_t failed = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      if (!failed) {
        EXPECT_EQ(1, ok);
        break;
      }
      // A write that reports success after a refusal must have produced the same bytes and shown
      // no message, so an incomplete file cannot pass as success.
      if (ok) {
        EXPECT_EQ(written, FileBytes(path));
        EXPECT_EQ(0u, boxes->Count());
      } else {
        ASSERT_EQ(1u, boxes->Count());
        EXPECT_NE(std::string::npos, boxes->Text(0).find("Not Enough memory."));
      }
    }
  }
  // The last write ran without a refusal, so the failed attempts before it must not have altered
  // what a full write produces.
  EXPECT_EQ(written, FileBytes(path));
  DeleteFileA(path.c_str());
}

}  // namespace
