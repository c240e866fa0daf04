/*
 * Checks the settings record in memory: its packed word, multi-line and outline lists, the copying
 * and comparing of whole records, the built-in tables chosen by extension, and the resolving of
 * colours. List and copy tests work on a SettingsPart, changing its live record through the add
 * and clear calls and comparing it with its snapshot. Colour tests fill the configured table of a
 * single record, run the resolver and read the effective tables it writes.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "platform/CheckedAlloc.h"

namespace {

// The part is zeroed before use, so its lists start as null pointers and zero sizes, and TearDown
// can free both records even when a test never filled the snapshot.
struct PartFixture : ::testing::Test {
  SettingsPart* part;
  void SetUp() override {
    part = new SettingsPart;
    memset(part, 0, sizeof(*part));
  }
  void TearDown() override {
    FreeSettingsRecord(&part->live);
    FreeSettingsRecord(&part->snapshot);
    delete part;
  }
  std::vector<std::string> Words() {
    std::vector<std::string> out;
    // A null entry starts the walk and a null result ends it. The text inside an entry has no
    // terminator of its own, so each string is built from the returned length.
    for (const char* e = NextHilightWord(&part->live, nullptr); e; e = NextHilightWord(&part->live, e)) {
      int a;
      const char* t;
      int n = HilightWordInfo(e, &a, &t);
      out.push_back(std::string(t, n));
    }
    return out;
  }
};

using WordList = PartFixture;

TEST_F(WordList, LongerWordsComeBeforeTheirPrefixes) {
  for (const char* w : {"ab", "abc", "a", "b"}) ASSERT_EQ(AddHilightWord(part, 1, w), 1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"abc", "ab", "a", "b"}));
  // Classes by bits 3 and 4: ignore-case words after plain ones, regex words after those.
  AddHilightWord(part, 1 | 8, "zz");
  AddHilightWord(part, 1 | 16, "r.*");
  AddHilightWord(part, 1, "c");
  std::vector<std::string> w = Words();
  EXPECT_EQ(w.front(), "abc");
  EXPECT_EQ(w[4], "c");
  EXPECT_EQ(part->live.summaries.WordMaxLength, 3);   // the regex word does not count
  EXPECT_EQ(part->live.summaries.WordAnyRegex, 1);
  EXPECT_EQ(part->live.summaries.WordAnyIgnoreCase, 1);
  EXPECT_EQ(part->live.summaries.WordAnyBit2, 0);
}

TEST_F(WordList, LengthFormsAndLimits) {
  std::string w999(999, 'x'), w1000(1000, 'x');
  ASSERT_EQ(AddHilightWord(part, 2, w999.c_str()), 1);
  const unsigned char* e = reinterpret_cast<const unsigned char*>(part->live.words);
  EXPECT_EQ(e[0], 255);
  // From 255 characters on, the first byte is 255 and the length moves to bytes 2 and 3, doubled
  // and with bits 0 and 15 set. This keeps both bytes from being zero, which would end the list:
  // 999 gives 0x7CE, stored as 0x87CF.
  EXPECT_EQ(e[2] | (e[3] << 8), (999 * 2) | 0x8001);
  EXPECT_EQ(AddHilightWord(part, 2, w1000.c_str()), 0);
  EXPECT_EQ(part->ListOverflow, 0);
  EXPECT_EQ(AddHilightWord(part, 2, ""), 0);
  EXPECT_EQ(Words().size(), 1u);

  // Fill to exactly 64512 bytes with the closing zero, then one byte more is refused.
  ClearHilightWords(part);
  int used = 0;
  std::string word(252, 'w');   // 254-byte entries
  // Stops with room left for at least one more entry, so that the last word can be sized to the
  // byte. It ends after 252 entries with used at 64008, which leaves rest at 503 and n at 499.
  while (used + 254 + 1 <= WORD_LIST_LIMIT - 254) {
    word[0] = (char)('a' + (used / 254) % 26);
    ASSERT_EQ(AddHilightWord(part, 1, word.c_str()), 1);
    used += 254;
  }
  int rest = WORD_LIST_LIMIT - 1 - used;   // room for one entry of exactly this size
  int n = rest - 4 >= 255 ? rest - 4 : rest - 2;
  std::string last(n, 'q');
  std::string tooLong(n + 1, 'q');
  EXPECT_EQ(AddHilightWord(part, 1, tooLong.c_str()), 0);
  EXPECT_EQ(part->ListOverflow, 1);
  part->ListOverflow = 0;
  EXPECT_EQ(AddHilightWord(part, 1, last.c_str()), 1);
  EXPECT_EQ((int)strlen(part->live.words) + 1, WORD_LIST_LIMIT);
}

TEST_F(WordList, RescanEndsAtABrokenEntryAndLowersIgnoreCaseWords) {
  AddHilightWord(part, 1 | 8, "abc");
  // Two entries of length byte, attribute byte and text are written over the stored one. The
  // literals are split so that "ABC" is not read as more digits of the hex escape before it.
  char* w = part->live.words;
  // Stored as loaded from a file: upper case, and a second entry with a zero inside.
  memcpy(w, "\x03\x09" "ABC" "\x03\x01" "x\0y", 10);
  RescanHilightWords(&part->live);
  // The second entry claims 3 characters but has a zero in the middle, so the rescan ends the list
  // before it. The first comes out in lower case because its attribute 9 contains bit 3.
  EXPECT_EQ(Words(), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(part->live.summaries.WordMaxLength, 3);
  EXPECT_EQ(part->live.summaries.WordAnyIgnoreCase, 1);
}

using MultiList = PartFixture;

// Kinds 3 and 4 are accepted without an end text, while kind 1 needs both a start and an end. A
// start of 250 characters is refused as well.
TEST_F(MultiList, EndTextRulesByKind) {
  uint8_t entry[600];
  static const std::string tooLongStart(250, 's');
  struct Case {
    uint32_t option2;
    const char* start;
    const char* end;
    int accepted;
  } cases[] = {
      {3, "//", "", 1}, {4, "#", "", 1}, {1, "/*", "", 0}, {1, "/*", "*/", 1}, {1, "", "*/", 0},
      {1, tooLongStart.c_str(), "e", 0},
  };
  for (const Case& c : cases) {
    BuildMultiEntry(entry, 0, c.option2, c.start, 0, c.end, 0);
    EXPECT_EQ(AddHilightMulti(part, entry), c.accepted) << c.option2 << " " << c.start;
  }
  // Accepted kinds 3, 4 and 1: one end weight for the kind-1 entry only.
  EXPECT_EQ(part->live.summaries.MultiEndWeight, 1);
  EXPECT_EQ(part->live.summaries.MultiAnyNoBit1, 1);
  int count = 0;
  for (const uint8_t* e = NextHilightMulti(&part->live, nullptr); e; e = NextHilightMulti(&part->live, e)) count++;
  EXPECT_EQ(count, 3);
  // Each entry takes 12 bytes, its start text, 13, its end text and 13 more: 40 + 39 + 42, plus 2
  // that close the list, is 123.
  EXPECT_EQ(MultiListSize(part), (12 + 2 + 13 + 13) + (12 + 1 + 13 + 13) + (12 + 2 + 13 + 2 + 13) + 2);
}

using TreeList = PartFixture;

TEST_F(TreeList, PairedEntriesLinkBothWays) {
  uint8_t entry[600];
  BuildTreeEntry(entry, 0, 3, 0, 8, "lonely", nullptr);   // paired, but nothing before it
  ASSERT_EQ(AddTreeWord(part, entry), 1);
  const uint8_t* first = part->live.tree;
  EXPECT_EQ(first[TREE_PAIR], 0);
  BuildTreeEntry(entry, 0, 3, 0, 8, "partner", nullptr);
  ASSERT_EQ(AddTreeWord(part, entry), 1);
  first = part->live.tree;
  const uint8_t* second = NextTreeWord(&part->live, first);
  uint32_t firstLink, secondLink;
  memcpy(&firstLink, first + TREE_PAIR, 4);
  memcpy(&secondLink, second + TREE_PAIR, 4);
  // Links are stored as offset plus one, so that zero can mean no partner. The first entry lies at
  // offset 0, and the second one's link to it is therefore 1.
  EXPECT_EQ(firstLink, (uint32_t)(second - first) + 1);
  EXPECT_EQ(secondLink, 1u);
  EXPECT_EQ(part->live.summaries.TreeKinds & 4, 4);
  BuildTreeEntry(entry, 0, 2, 0, 0, "", nullptr);   // kind 2 needs a text
  EXPECT_EQ(AddTreeWord(part, entry), 0);
}

TEST_F(TreeList, DefaultDefinitionsByExtension) {
  struct Case {
    const char* extension;
    int index;
    int entries;
  } cases[] = {{".CPP", 0, 6}, {".html", 0, 4}, {".vbs", 0, 3}, {".pm", 0, 1}, {".ini", 0, 1},
               {".txt", 0, 0}, {"cpp", 0, 0},   {nullptr, 6, 1}, {nullptr, 7, 6}};
  for (const Case& c : cases) {
    // Cleared so that the count covers this case alone. The index picks the definitions when the
    // extension is null; otherwise the extension does, in either case of letters but with its dot
    // required.
    ClearTreeWords(part);
    DefaultTreeWords(part, c.index, c.extension);
    int n = 0;
    for (const uint8_t* e = NextTreeWord(&part->live, nullptr); e; e = NextTreeWord(&part->live, e)) n++;
    EXPECT_EQ(n, c.entries) << (c.extension ? c.extension : "(index)") << " " << c.index;
  }
  ClearTreeWords(part);
  DefaultTreeWords(part, 1, nullptr);
  // "case" and "default" share level 2: the second gets bit 13 (already in its row).
  const uint8_t* e = part->live.tree;
  for (int i = 0; i < 5; i++) e = NextTreeWord(&part->live, e);
  uint32_t flags2;
  memcpy(&flags2, e + TREE_FLAGS2, 4);
  EXPECT_EQ(flags2, 0x061d6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + TREE_TEXT1)), "default");
}

TEST(BuiltinLanguage, ExtensionTable) {
  SettingsRecord* record = new SettingsRecord;
  ClearSettingsRecord(record);
  struct Case {
    const char* extension;
    int language, asp, php, variant;
    uint8_t aspFlag, jspFlag, phpFlag, xmlFlag;
  } cases[] = {
      {".c", 5, 0, 0, 9, 0, 0, 0, 0},    {".JS", 5, 0, 0, 2, 0, 0, 0, 0},   {".java", 5, 0, 0, 1, 0, 0, 0, 0},
      {".vbs", 6, 0, 0, 2, 0, 0, 0, 0},  {".dpr", 7, 0, 0, 1, 0, 0, 0, 0},  {".asp", 1, 1, 0, 9, 1, 0, 0, 0},
      {".jsp", 1, 0, 0, 9, 1, 1, 0, 0},  {".php", 1, 0, 1, 9, 0, 0, 1, 0},  {".xml", 1, 0, 0, 9, 0, 0, 0, 1},
      {".py", 28, 0, 0, 9, 0, 0, 0, 0},  {".txt", 0, 0, 0, 9, 0, 0, 0, 0},  {"c", 0, 0, 0, 9, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The presets show what the call writes: asp and php must be set to 0 or 1 for a known
    // extension, while a 9 in the variant column means the preset is still there.
    int asp = -1, php = -1, variant = 9;
    ClearSettingsRecord(record);
    int language = BuiltinLanguageOfExtension(nullptr, c.extension, record, &asp, &php, &variant);
    EXPECT_EQ(language, c.language) << c.extension;
    if (!language) continue;
    EXPECT_EQ(asp, c.asp) << c.extension;
    EXPECT_EQ(php, c.php) << c.extension;
    EXPECT_EQ(variant, c.variant) << c.extension;
    const ConfigFields& f = record->fields.config;
    EXPECT_EQ(f.Asp, c.aspFlag) << c.extension;
    EXPECT_EQ(f.JspComment, c.jspFlag) << c.extension;
    EXPECT_EQ(f.Php, c.phpFlag) << c.extension;
    EXPECT_EQ(f.Xml, c.xmlFlag) << c.extension;
  }
  delete record;
}

using RecordCopy = PartFixture;

// Gives the block a buffer of its own without freeing an earlier one, so b has to be empty. The
// buffer then belongs to the record. The size is passed because the data has zeros inside:
// "A\0B\0\0" counts as 5 bytes.
static void Sized(SizedBlock* b, const char* bytes, int size) {
  b->data = static_cast<char*>(TW_ALLOC(LMEM_FIXED, size));
  memcpy(b->data, bytes, size);
  b->size = size;
}

TEST_F(RecordCopy, SnapshotOwnsItsOwnBlocks) {
  AddHilightWord(part, 1, "word");
  uint8_t entry[100];
  BuildTreeEntry(entry, 0, 1, 0, 0, nullptr, nullptr);
  AddTreeWord(part, entry);
  part->live.searchPaths[0] = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
  strcpy(part->live.searchPaths[0], "C:\\include");
  Sized(&part->live.defines, "A\0B\0\0", 5);
  part->live.fields.env.RepeatDelay = 300;
  CopySettingsRecord(&part->live, &part->snapshot, part);
  EXPECT_EQ(SettingsRecordDiffers(&part->live, &part->snapshot), 0);
  EXPECT_NE(part->snapshot.words, part->live.words);
  EXPECT_NE(part->snapshot.defines.data, part->live.defines.data);
  EXPECT_NE(part->snapshot.searchPaths[0], part->live.searchPaths[0]);
  // Freeing the snapshot must leave the live blocks readable, which would fail if the copy shared
  // a pointer.
  FreeSettingsRecord(&part->snapshot);
  EXPECT_EQ(std::string(part->live.words + 2, 4), "word");
  EXPECT_STREQ(part->live.searchPaths[0], "C:\\include");

  CopySettingsRecord(&part->live, &part->snapshot, part);
  struct Change {
    const char* what;
    void (*apply)(SettingsPart*);
  } changes[] = {
      {"field", [](SettingsPart* p) { p->live.fields.env.RepeatDelay = 301; }},
      {"word", [](SettingsPart* p) { AddHilightWord(p, 1, "more"); }},
      {"path", [](SettingsPart* p) { strcpy(p->live.searchPaths[0], "D:\\"); }},
      {"defines", [](SettingsPart* p) { p->live.defines.data[0] = 'Z'; }},
      {"filters", [](SettingsPart* p) { p->live.openSpecNum = 3; }},
  };
  for (const Change& c : changes) {
    SettingsRecord* saved = new SettingsRecord;
    ClearSettingsRecord(saved);
    // The live record is kept here as it was, so each change can be undone by copying it back and
    // the next case starts with no difference.
    CopySettingsRecord(&part->live, saved, nullptr);
    c.apply(part);
    EXPECT_EQ(SettingsRecordDiffers(&part->live, &part->snapshot), 1) << c.what;
    CopySettingsRecord(saved, &part->live, nullptr);
    EXPECT_EQ(SettingsRecordDiffers(&part->live, &part->snapshot), 0) << c.what;
    FreeSettingsRecord(saved);
    delete saved;
  }
  // Multi-line and outline lists are not compared.
  ClearTreeWords(part);
  EXPECT_EQ(SettingsRecordDiffers(&part->live, &part->snapshot), 0);
}

TEST_F(RecordCopy, HighlightDependsOnTypeBytesAndPreprocessorLists) {
  CopySettingsRecord(&part->live, &part->snapshot, part);
  EXPECT_EQ(HilightSettingsDiffer(part), 0);
  part->live.fields.config.Php = 1;
  EXPECT_EQ(HilightSettingsDiffer(part), 1);
  part->live.fields.config.Php = 0;
  Sized(&part->live.ifvalue, "X\0\0", 3);
  EXPECT_EQ(HilightSettingsDiffer(part), 1);
  Sized(&part->snapshot.ifvalue, "X\0\0", 3);
  EXPECT_EQ(HilightSettingsDiffer(part), 0);
  // With type 27 on both sides the call reports a difference, although it returned 0 a moment
  // before.
  part->live.fields.config.HilightType = part->snapshot.fields.config.HilightType = 27;
  EXPECT_EQ(HilightSettingsDiffer(part), 1);
}

TEST_F(RecordCopy, FilterAddinsGetAnEmptyEntryFirst) {
  SettingsRecord* r = &part->live;
  r->filterAddinCount = 2;
  r->filterAddins = static_cast<FilterAddinEntry*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 2 * sizeof(FilterAddinEntry)));
  strcpy(r->filterAddins[0].path, "c:\\f\\a,b.twf,Upper case");
  strcpy(r->filterAddins[1].path, "nocomma.twf");
  // Puts an entry with an empty path in front when there is none, and splits each path at its last
  // comma: "a,b.twf" keeps its comma and "Upper case" becomes the name. Without a comma nameLength
  // is 0.
  PrepareFilterAddins(part);
  ASSERT_EQ(r->filterAddinCount, 3);
  EXPECT_STREQ(r->filterAddins[0].path, "");
  EXPECT_STREQ(r->filterAddins[1].path, "c:\\f\\a,b.twf");
  EXPECT_EQ(std::string(r->filterAddins[1].name, r->filterAddins[1].nameLength), "Upper case");
  EXPECT_EQ(r->filterAddins[2].nameLength, 0);
  PrepareFilterAddins(part);   // an empty entry exists now: nothing added
  EXPECT_EQ(r->filterAddinCount, 3);
}

// --- colours ---------------------------------------------------------------------------------

TEST(Colors, ValuesResolve) {
  EXPECT_EQ(ResolveColor(0x00FF0000), 0x00FF0000u);
  // Top byte 1 marks a system colour whose index is in the low bits, here 5. With top byte 0 the
  // value is returned unchanged.
  EXPECT_EQ(ResolveColor(0x1000005), (uint32_t)GetSysColor(5));
}

struct ColorFixture : ::testing::Test {
  SettingsRecord* r;
  void SetUp() override {
    r = new SettingsRecord;
    ClearSettingsRecord(r);
    // Every entry starts with explicit colours, so automatic values occur just where a test puts
    // them.
    for (int i = 0; i < COLOR_TABLE_ENTRIES; i++)
      r->fields.config.Colors[i] = ColorEntry{0x000080, 0xFFFFFF, (uint32_t)(i % 5)};
  }
  void TearDown() override { delete r; }
  ColorEntry& In(int i) { return r->fields.config.Colors[i]; }
  ColorEntry& Out(int i) { return r->further.EffectiveColors[i]; }
};

TEST_F(ColorFixture, AutomaticEntriesInheritAlongTheChain) {
  In(0) = ColorEntry{0x000000, 0xFFFFFF, 0};
  // Top byte 2 marks an automatic colour whatever the lower bits are, as 0x2000000, 0x2FFFFFF and
  // 0x2000001 show. Entry 1 takes from entry 0 and entry 2 from entry 1, so a parent must be
  // resolved before its child.
  In(1) = ColorEntry{0x2000000, 0x2FFFFFF, COLOR_STYLE_INHERIT};
  In(2) = ColorEntry{0x2000000, 0x0000FF, COLOR_STYLE_INHERIT};
  In(46) = ColorEntry{0x00FF00, 0x2000001, 3};
  In(5) = ColorEntry{0x3000000, 0x2000000, 0};   // top byte 3: a system colour of index 0
  ResolveRecordColors(r);
  EXPECT_EQ(Out(1).text, 0u);
  EXPECT_EQ(Out(1).back, 0xFFFFFFu);
  EXPECT_EQ(Out(1).style, 0u);
  EXPECT_EQ(Out(2).text, 0u);       // through entry 1 to entry 0
  EXPECT_EQ(Out(2).back, 0x0000FFu);
  EXPECT_EQ(Out(46).back, 0xFFFFFFu);
  EXPECT_EQ(Out(46).style, 3u);
  EXPECT_EQ(Out(5).back, 0xFFFFFFFFu);   // automatic stays -1 without a parent
  // For top byte 3 the resolver rounds the system colour to one the screen can show, so the
  // expected value is worked out with a screen DC too.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(Out(5).text, (uint32_t)GetNearestColor(screen, GetSysColor(0)));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(r->further.ColorsUseAuto, 1);
}

TEST_F(ColorFixture, Entry50FollowsEntry10UnlessItRepeatsNormalText) {
  In(0) = ColorEntry{0x000000, 0xFFFFFF, 0};
  In(2) = ColorEntry{0x112233, 0x445566, 7};
  In(10) = ColorEntry{0x000000, 0xFFFFFF, 0};
  // Both colours are automatic, yet ColorsUseAuto stays 0, since entry 50 is copied from another
  // entry. Entry 10 first equals entry 0 in text, back and style, so entry 2 is the source; once
  // entry 10 has the text 0x0000AA, it is the source itself.
  In(50) = ColorEntry{0x2000000, 0x2000000, 9};   // not resolved itself
  ResolveRecordColors(r);
  EXPECT_EQ(Out(50).text, 0x112233u);
  EXPECT_EQ(Out(50).back, 0x445566u);
  EXPECT_EQ(Out(50).style, 7u);
  EXPECT_EQ(r->further.ColorsUseAuto, 0);
  In(10) = ColorEntry{0x0000AA, 0xFFFFFF, 4};
  ResolveRecordColors(r);
  EXPECT_EQ(Out(50).text, 0x0000AAu);
  EXPECT_EQ(Out(50).style, 4u);
}

TEST_F(ColorFixture, SecondTableReplacesTheNormalBackground) {
  In(0) = ColorEntry{0, 0xFFFFFF, 0};
  // The text colour of entry 31 takes the place of a background equal to that of entry 0. Entry 3
  // has white from the fixture and changes to 0xEEEEEE, while entry 7 keeps 0x123456.
  In(31) = ColorEntry{0xEEEEEE, 0, 0};
  In(7) = ColorEntry{0, 0x123456, 0};
  r->fields.config.CurLineColorEx = 0x1000005;
  ResolveRecordColors(r);
  EXPECT_EQ(r->further.EffectiveColors2[0].back, 0xEEEEEEu);
  EXPECT_EQ(r->further.EffectiveColors2[3].back, 0xEEEEEEu);
  EXPECT_EQ(r->further.EffectiveColors2[7].back, 0x123456u);
  EXPECT_EQ(r->further.CurLineColor, (uint32_t)GetSysColor(5));
}

TEST(Colors, DerivedTypeFlags) {
  SettingsRecord* r = new SettingsRecord;
  ClearSettingsRecord(r);
  struct Case {
    int type, php, first, second;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {8, 0, 0, 0},  {9, 0, 1, 1},  {10, 0, 0, 0},
               {19, 0, 0, 0}, {22, 0, 1, 1}, {24, 0, 0, 0}, {27, 0, 1, 1}, {28, 0, 1, 0}, {13, 1, 0, 0}};
  for (const Case& c : cases) {
    r->fields.config.HilightType = (uint8_t)c.type;
    r->fields.config.Php = (uint8_t)c.php;
    // One record serves all cases, so both flags must be written each time, also when they go back
    // to 0, as from type 1 to type 8. Php turns the second flag on for type 1, but type 13 with
    // Php gets neither.
    UpdateHilightTypeFlags(r);
    EXPECT_EQ(r->fields.config.TypeFlag1, c.first) << c.type;
    EXPECT_EQ(r->fields.config.TypeFlag2, c.second) << c.type;
  }
  delete r;
  ColorEntry markers[8];
  DefaultFindMarkerColors(markers);
  EXPECT_EQ(markers[0].back, 0x4080FFu);
  EXPECT_EQ(markers[7].back, 0xC1F59Au);
  EXPECT_EQ(markers[3].style, 11u);
  EXPECT_EQ(markers[3].text, 0u);
}

}  // namespace

namespace {

// Random words of random classes: the list stays well formed, its summaries are what
// a rescan computes, and within each run of one class longer words come before their
// prefixes (ascending first byte, descending text).
TEST_F(WordList, RandomAdditionsKeepTheListOrdered) {
  // A fixed seed makes the sequence the same on every run, so a failure can be repeated.
  unsigned state = 777;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  const int attributes[] = {1, 2, 1 | 4, 2 | 8, 1 | 16, 1 | 8 | 16};
  int added = 0;
  for (int i = 0; i < 600; i++) {
    // Every fiftieth word may have up to 400 characters, which brings in the long length form; the
    // others have 1 to 6. At most 588 * 8 + 12 * 404 = 9552 bytes are used, so none is refused for
    // lack of room.
    int length = 1 + (int)(next() % (i % 50 == 0 ? 400 : 6));
    std::string text;
    for (int k = 0; k < length; k++) text.push_back((char)('a' + next() % 3));
    int attribute = attributes[next() % 6];
    if (attribute & 8) {
      for (char& ch : text) ch = (char)tolower(ch);
    }
    added += AddHilightWord(part, attribute, text.c_str());
  }
  EXPECT_EQ(added, 600);
  int count = 0;
  size_t bytes = 0;
  std::string previous;
  int previousClass = -1;
  for (const char* e = NextHilightWord(&part->live, nullptr); e; e = NextHilightWord(&part->live, e)) {
    int a;
    const char* t;
    int n = HilightWordInfo(e, &a, &t);
    std::string text(t, n);
    // Adds the 2- or 4-byte header to the text. The sum matches strlen below when entries follow
    // each other without a gap and contain no zero byte.
    bytes += n + (n < 255 ? 2 : 4);
    int cls = a & 0x18;
    if (cls == previousClass) {
      // Within one first byte the texts have to descend, which puts "abc" before "ab", as a longer
      // string compares greater than its prefix. Equal neighbours pass, since repeated words are
      // kept.
      bool ordered = (unsigned char)previous[0] < (unsigned char)text[0] ||
                     (previous[0] == text[0] && previous >= text);
      EXPECT_TRUE(ordered) << "\"" << previous << "\" before \"" << text << "\"";
    }
    previous = text;
    previousClass = cls;
    count++;
  }
  EXPECT_EQ(count, 600);
  EXPECT_EQ(bytes, strlen(part->live.words));
  ListSummaries before = part->live.summaries;
  RescanHilightWords(&part->live);
  EXPECT_EQ(memcmp(&before, &part->live.summaries, sizeof(before)), 0);
}

}  // namespace
