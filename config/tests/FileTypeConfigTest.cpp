/*
 * Stores raw values under "Config\<name>", loads them as the settings of one file type and checks
 * the resulting fields, or saves the record and inspects the key. The tests share the part that
 * the fixture provides and mostly use a key name of their own, so leftovers do not mix. Keyword
 * lists live outside ConfigFields and are compared through WordsOf. A load takes absent values
 * from the "Default" key or the built-in settings, and some results also depend on the environment
 * fields and on the host functions of the part.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "config/FileTypeConfig.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "config/tests/FileTypeTestSupport.h"

namespace {

class FileTypeConfigTest : public FileTypeFixture {};

// Creates the key when it is absent, even if the caller just wants to read, and leaves closing to
// the caller. A test that asks whether a key exists therefore has to open it with 0.
HKEY ConfigKey(const char* name) {
  std::string path = std::string("Config\\") + name;
  return OpenSettingsKey(path.c_str(), 1);
}

struct StoredValue {
  const char* name;
  DWORD value;
};

// One row of the rule table. An empty stored list is valid and tests what absent values give.
struct ValueCase {
  const char* title;
  std::vector<StoredValue> stored;
  std::function<void(const ConfigFields&)> check;
};

TEST_F(FileTypeConfigTest, StoredValuesFollowTheirRules) {
  // Where two values compete, the rows come in pairs: CurLineColorEx 0x01000005 replaces the
  // number in CurLineColor, while 0x456 does not.
  const ValueCase cases[] = {
      {"negative tab", {{"Tab", (DWORD)-4}}, [](const ConfigFields& c) {
         // The sign is a switch and the magnitude is the width: -4 gives width 4 with spaces
         // inserted for tabs.
         EXPECT_EQ(4, c.TabWidth);
         EXPECT_EQ(1, c.more.TabInsertsSpaces);
       }},
      {"wide tab", {{"Tab", 20}}, [](const ConfigFields& c) { EXPECT_EQ(8, c.TabWidth); }},
      {"zero tab", {{"Tab", 0}}, [](const ConfigFields& c) { EXPECT_EQ(8, c.TabWidth); }},
      {"wrap 0", {{"Orikaeshi", 0}}, [](const ConfigFields& c) { EXPECT_EQ(80, c.WrapColumn); }},
      {"wrap 5", {{"Orikaeshi", 5}}, [](const ConfigFields& c) { EXPECT_EQ(10, c.WrapColumn); }},
      {"wrap 9000", {{"Orikaeshi", 9000}}, [](const ConfigFields& c) { EXPECT_EQ(4000, c.WrapColumn); }},
      {"form line under a fixed wrap", {{"Orikaeshi", 60}, {"FormLine", 0}},
       [](const ConfigFields& c) { EXPECT_EQ(60, c.FormLine); }},
      {"form line 5", {{"FormLine", 5}}, [](const ConfigFields& c) { EXPECT_EQ(10, c.FormLine); }},
      {"second form column above the first", {{"FormLine", 30 | (50 << 16)}}, [](const ConfigFields& c) {
         // The low 16 bits hold the first column, 30, and the high 16 bits the second, 50. The
         // second is dropped to 0 here because it lies beyond the first.
         EXPECT_EQ(30, c.FormLine);
         EXPECT_EQ(0, c.FormLine2);
       }},
      {"e-mail follows URL", {{"ColorUrl", 0}}, [](const ConfigFields& c) { EXPECT_EQ(0, c.more.ColorEmail); }},
      {"type 3 is type 1", {{"ColorComment", 3}}, [](const ConfigFields& c) { EXPECT_EQ(1, c.HilightType); }},
      {"type 24 is a chosen none", {{"ColorComment", 24}}, [](const ConfigFields& c) {
         // Besides giving type 0, the 24 turns HilightAuto off, which keeps a deliberate "none"
         // apart from a type that was not chosen.
         EXPECT_EQ(0, c.HilightType);
         EXPECT_EQ(0, c.more.HilightAuto);
       }},
      {"ifdef colouring turns C into 21", {{"ColorComment", 5}, {"ColorIfdef", 1}},
       [](const ConfigFields& c) { EXPECT_EQ(21, c.HilightType); }},
      {"hilight bit 1 is off", {{"Hilight", 3}}, [](const ConfigFields& c) { EXPECT_EQ(0, c.HilightMode); }},
      {"hilight bit 0 is on", {{"Hilight", 1}}, [](const ConfigFields& c) { EXPECT_EQ(1, c.HilightMode); }},
      {"guide interval 0 is 1", {{"GuideLineInterval", 0x00050000}}, [](const ConfigFields& c) {
         // Two intervals in one number: the low half is 0 and is raised to 1, the high half is 5
         // and stays.
         EXPECT_EQ(1, c.more.GuideLineInterval);
         EXPECT_EQ(5, c.more.GuideLineInterval2);
       }},
      {"columns above 8", {{"Dangumi", 12}}, [](const ConfigFields& c) { EXPECT_EQ(8, c.more.Dangumi); }},
      {"negative columns carry inverted flags", {{"Dangumi", 0xFFFE0003}}, [](const ConfigFields& c) {
         // The low half is the column count, 3. The high half 0xFFFE holds the flags inverted: its
         // bit 0 is clear, so flag 0 is on, and its bit 1 is set, so flag 1 is off.
         EXPECT_EQ(3, c.more.Dangumi);
         EXPECT_EQ(1, c.more.DangumiFlags[0]);
         EXPECT_EQ(0, c.more.DangumiFlags[1]);
       }},
      {"comment properties 0", {{"ColorCommentProp", 0}}, [](const ConfigFields& c) {
         EXPECT_EQ(1, c.more.CommentPropNumber);
         EXPECT_EQ(1, c.more.CommentPropFlags[2]);
       }},
      {"hilight list bit 21 dropped", {{"HilightList", 0x200003}},
       [](const ConfigFields& c) { EXPECT_EQ(3u, c.HilightList); }},
      {"current-line colour missing", {}, [](const ConfigFields& c) { EXPECT_EQ(128u, c.CurLineColorEx); }},
      {"current-line colour as a number", {{"CurLineColor", 0x123}},
       [](const ConfigFields& c) { EXPECT_EQ(0x123u, c.CurLineColorEx); }},
      {"system colour replaces it", {{"CurLineColor", 0x123}, {"CurLineColorEx", 0x01000005}},
       [](const ConfigFields& c) { EXPECT_EQ(0x01000005u, c.CurLineColorEx); }},
      {"plain colour does not", {{"CurLineColor", 0x123}, {"CurLineColorEx", 0x456}},
       [](const ConfigFields& c) { EXPECT_EQ(0x123u, c.CurLineColorEx); }},
      {"stripe interval 0 is 1", {{"Stripe", 1}}, [](const ConfigFields& c) {
         // The stored 1 is just the switch; the interval part is 0 and is raised to 1.
         EXPECT_EQ(1, c.more.StripeOn);
         EXPECT_EQ(1, c.more.Stripe);
       }},
      {"wrap 4000 in adjust mode 2", {{"AutoAdjustOrikaeshi", 2}, {"Orikaeshi", 70}},
       [](const ConfigFields& c) { EXPECT_EQ(4000, c.EffectiveWrapColumn); }},
      {"ruler off", {{"Ruler", 0}}, [](const ConfigFields& c) { EXPECT_EQ(0, c.more.RulerHeight); }},
      {"hilight list 0 derived", {{"HilightList", 0}},
       [](const ConfigFields& c) { EXPECT_EQ((0x1881u & ~0x20u) | 0x10000u, c.HilightList); }},
  };
  for (const ValueCase& vc : cases) {
    SCOPED_TRACE(vc.title);
    // The rows share one key name, so the key is removed first; otherwise a value from an earlier
    // row would take part in this one.
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, (TestRootKeyPath() + "\\Config\\Case").c_str());
    HKEY key = ConfigKey("Case");
    for (const StoredValue& v : vc.stored) WriteSettingDword(key, v.name, v.value);
    CloseSettingsKey(key);
    LoadFileTypeConfig(part, 0, "Case", 0, 1);
    // The same live record serves every row, so a field the load failed to set would still show
    // the result of an earlier row.
    vc.check(part->live.fields.config);
  }
}

// Kinsoku decides where the line break rules come from: 0 takes the environment's and ignores the
// texts stored with the file type, 2 uses the file type's own.
TEST_F(FileTypeConfigTest, LineBreakRulesOfTheirOwnOrFromTheEnvironment) {
  EnvFields& env = part->live.fields.env;
  strcpy(env.TKin, "!?");
  env.BurasageWidth = 3;
  env.Wordwrap = 0;
  HKEY key = ConfigKey("Breaks");
  WriteSettingDword(key, "Kinsoku", 0);
  WriteSettingString(key, "TKin", "stored");
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Breaks", 0, 1);
  const ConfigFields& c = part->live.fields.config;
  EXPECT_STREQ("!?", c.TKin);
  EXPECT_EQ(3, c.BurasageWidth);
  key = ConfigKey("Breaks");
  // Now the stored text counts, the absent BKin gets its built-in text, the width 9 is cut to 4,
  // and Wordwrap is on although the environment has it off.
  WriteSettingDword(key, "Kinsoku", 2);
  WriteSettingDword(key, "BurasageWidth", 9);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Breaks", 0, 1);
  EXPECT_STREQ("stored", c.TKin);
  EXPECT_STREQ("([{", c.BKin);
  EXPECT_EQ(4, c.BurasageWidth);
  EXPECT_EQ(1, c.Wordwrap);
}

// The compile step of the custom link patterns reads the master and per-kind bytes.
TEST_F(FileTypeConfigTest, CustomLinkSwitchesReachTheCompileStep) {
  HKEY key = ConfigKey("Links");
  // 0x10 is the master switch. The 0x100 bit works the other way round: setting it turns the first
  // kind off, while the kinds whose bits are clear stay on.
  WriteSettingDword(key, "CustomEUF", 0x10 | 0x100);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Links", 0, 1);
  const FurtherSettings& f = part->live.further;
  EXPECT_EQ(1, f.LinkMaster);
  EXPECT_EQ(0, f.LinkEnable[0]);
  EXPECT_EQ(1, f.LinkEnable[1]);
  EXPECT_EQ(1, f.LinkEnable[2]);
  key = ConfigKey("Links");
  WriteSettingDword(key, "CustomEUF", 0);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Links", 0, 1);
  EXPECT_EQ(0, f.LinkMaster);
}

// The host function below captures nothing, so it hands the width to the test through this global.
int g_sharedTabWidth;

TEST_F(FileTypeConfigTest, WindowStatesShapeTheLoad) {
  HKEY key = ConfigKey("States");
  WriteSettingDword(key, "FreeCursor", 1);
  WriteSettingDword(key, "Hilight", 1);
  WriteSettingDword(key, "ColorComment", 5);
  WriteSettingDword(key, "Tab", 6);
  ColorEntry set[COLOR_TABLE_ENTRIES];
  // Fills the table completely before one entry is changed, since the whole array is stored.
  ResetColorSet(nullptr, set, 0, 0);
  set[52].text = 0x515151;
  WriteSettingBinary(key, "ColorSet", set, sizeof(set));
  CloseSettingsKey(key);
  // The host functions are replaced for this test; the copy restores them at the end, before the
  // fixture uses the part again.
  SettingsHost saved = part->host;
  part->host.freeCursorForced = [](const SettingsHost*) { return 1; };
  part->host.specialStateS = [](const SettingsHost*) { return 1; };
  part->host.stateT = [](const SettingsHost*) { return 1; };
  part->host.setSharedTabWidth = [](const SettingsHost*, int width) { g_sharedTabWidth = width; };
  ConfigFields& c = part->live.fields.config;
  // A value the window already holds, different from the stored 0x515151, so the check shows which
  // of the two survives the load.
  c.Colors[52].text = 0x999999;
  LoadFileTypeConfig(part, 0, "States", 0, 1);
  EXPECT_EQ(2, c.FreeCursor);
  // The forced state is reported as 2, while the stored setting is kept apart in this field.
  EXPECT_EQ(1, c.more.FreeCursorKept);
  EXPECT_EQ(0, c.HilightMode);
  EXPECT_EQ(0, c.HilightType);   // the special state reads as "no language chosen"
  EXPECT_EQ(0x999999u, c.Colors[52].text);
  EXPECT_EQ(6, g_sharedTabWidth);
  // A grep result takes the stored entry 52; with byte 4 of the search options the type stays.
  part->host.searchOptionByte4 = [](const SettingsHost*) { return 1; };
  LoadFileTypeConfig(part, DOC_TYPE_GREP, "States", 0, 1);
  EXPECT_EQ(0x515151u, c.Colors[52].text);
  EXPECT_EQ(5, c.HilightType);
  part->host = saved;
}

TEST_F(FileTypeConfigTest, NegativeTabSavesNegative) {
  HKEY key = ConfigKey("Tabs");
  WriteSettingDword(key, "Tab", (DWORD)-4);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Tabs", 0, 1);
  // Saves under a second name, so the values checked below can only come from the save. The width
  // and its switch are joined into -4 again, and TabMode repeats the switch as bit 0x1000.
  SaveFileTypeConfig(part, "Tabs2", 0);
  key = ConfigKey("Tabs2");
  EXPECT_EQ(-4, (int)QuerySettingDword(key, "Tab", 0));
  EXPECT_EQ(0x1000u, QuerySettingDword(key, "TabMode", 0) & 0x1000u);
  CloseSettingsKey(key);
  // The same live record saved with 1 as the last argument leaves bit 0x1000 out of TabMode.
  SaveFileTypeConfig(part, "Built", 1);
  key = ConfigKey("Built");
  EXPECT_EQ(0u, QuerySettingDword(key, "TabMode", 0) & 0x1000u);
  CloseSettingsKey(key);
}

TEST_F(FileTypeConfigTest, FontHeightFromPointsAndTenths) {
  // 10 points and 5 tenths at 96 dots per inch: 10.5 * 96 / 72 = 14.
  EXPECT_EQ(14, FontHeightFromPoints(96, 10, 5));
  // Fixes the resolution, so the result does not depend on the screen the test runs on.
  part->host.screenDpi = [](const SettingsHost*) { return 96; };
  HKEY key = ConfigKey("Font");
  WriteSettingDword(key, "FontPoint", 10);
  WriteSettingDword(key, "FontDecimal", 5);
  WriteSettingString(key, "Font2", "Gothic");
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Font", 0, 1);
  const ConfigFields& c = part->live.fields.config;
  // Negative by the Windows font convention, where a negative height means the character height
  // without the internal leading.
  EXPECT_EQ(-14, c.more.FontHeight);
  EXPECT_STREQ("Gothic", c.FontFace);
  EXPECT_EQ(1, c.more.FontFromFont2);
  // The face came from Font2, so it goes back there and Font is left empty. The height is stored
  // as a positive 14.
  SaveFileTypeConfig(part, "Font", 0);
  key = ConfigKey("Font");
  char face[32];
  ReadSettingString(key, "Font", face, sizeof(face));
  EXPECT_STREQ("", face);
  ReadSettingString(key, "Font2", face, sizeof(face));
  EXPECT_STREQ("Gothic", face);
  EXPECT_EQ(14u, QuerySettingDword(key, "FontSize", 0));
  CloseSettingsKey(key);
}

TEST_F(FileTypeConfigTest, MissingConfigurationFallsBackToDefaultThenBuiltIns) {
  LoadFileTypeConfig(part, 0, "Nowhere", 0, 1);
  EXPECT_EQ(8, part->live.fields.config.TabWidth);
  EXPECT_EQ(1, part->live.fields.config.more.ShowLineNo);
  EXPECT_STREQ("FixedSys", part->live.fields.config.FontFace);
  // The load falls back in two steps: a value in "Default" now replaces the built-in width of 8
  // for a configuration that has no key.
  HKEY key = OpenSettingsKey("Default", 1);
  WriteSettingDword(key, "Tab", 3);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Nowhere", 0, 1);
  EXPECT_EQ(3, part->live.fields.config.TabWidth);
  // Opened with 0, because opening with 1 would create the very key whose absence is checked.
  HKEY none = OpenSettingsKey("Config\\Nowhere", 0);
  EXPECT_EQ(nullptr, none);   // a load never creates its key
}

// The first save and load bring the record into its stored form; the second round, under another
// name, must then reproduce it exactly.
TEST_F(FileTypeConfigTest, SaveThenLoadLeavesTheRecordUnchanged) {
  FillRichConfiguration(part);
  SaveFileTypeConfig(part, "Rich", 0);
  LoadFileTypeConfig(part, 0, "Rich", 0, 1);
  SettingsRecord first;
  // A record on the stack starts with undefined pointers, so it is cleared before the copy fills
  // it.
  ClearSettingsRecord(&first);
  CopySettingsRecord(&part->live, &first, part);
  SaveFileTypeConfig(part, "Rich2", 0);
  LoadFileTypeConfig(part, 0, "Rich2", 0, 1);
  EXPECT_EQ(0, memcmp(&first.fields.config, &part->live.fields.config, sizeof(ConfigFields)));
  EXPECT_FALSE(SettingsRecordDiffers(&first, &part->live));
  EXPECT_EQ(WordsOf(&first), WordsOf(&part->live));
  // An empty list would make the comparisons above pass without testing it.
  EXPECT_EQ(MultiListSize(part) > 0, true);
  // Writing again stores the same bytes.
  std::string a = DumpTree(TestRootKeyPath() + "\\Config\\Rich2");
  SaveFileTypeConfig(part, "Rich2", 0);
  EXPECT_EQ(a, DumpTree(TestRootKeyPath() + "\\Config\\Rich2"));
  // This copy lies outside the part, so the fixture does not release it.
  FreeSettingsRecord(&first);
}

// An entry takes two bytes more than its word. 63 * 251 = 15813, plus 157 is 15970, and the last
// word of 156 brings it to 16128. One more letter gives 16129, so a second value holds the single
// byte left over: the cut is made by size, even inside a word.
TEST_F(FileTypeConfigTest, WordListsAreSplitIntoPieces) {
  struct Case {
    int lastWordChars;
    // Expected sizes in bytes; -1 means that the value must not exist.
    int firstPiece, secondPiece;
  } const cases[] = {{156, 16128, -1}, {157, 16128, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lastWordChars);
    ClearHilightWords(part);
    // 63 words of 249 characters and two more fill 16128 bytes exactly for 156.
    for (int i = 0; i < 63; i++) AddHilightWord(part, 1, TestWord(i, 249).c_str());
    AddHilightWord(part, 1, TestWord(100, 155).c_str());
    AddHilightWord(part, 1, TestWord(101, k.lastWordChars).c_str());
    part->live.fields.config.HilightMode = 1;
    HKEY key = ConfigKey("Pieces");
    // A complete entry for "abc": length 3, attribute 1, three letters. The literal is split
    // because a, b and c are hex digits and would be read as part of the \x01 escape.
    const char stale[] = "\x03\x01" "abc";
    // When one piece is enough, the save has to delete this old second piece; a load would
    // otherwise join it to the list.
    WriteSettingBinary(key, "HilightWord2", stale, 5);
    CloseSettingsKey(key);
    std::vector<std::string> before = WordsOf(&part->live);
    SaveFileTypeConfig(part, "Pieces", 0);
    key = ConfigKey("Pieces");
    EXPECT_EQ(k.firstPiece, QuerySettingSize(key, "HilightWord"));
    EXPECT_EQ(k.secondPiece, ValueSizeOrMissing(key, "HilightWord2"));
    EXPECT_EQ(-1, ValueSizeOrMissing(key, "HilightLong"));
    CloseSettingsKey(key);
    LoadFileTypeConfig(part, 0, "Pieces", 0, 1);
    EXPECT_EQ(before, WordsOf(&part->live));
  }
}

// In the plain form a length takes one byte, which cannot hold 300. One such word moves the whole
// list, short words included, to HilightLong.
TEST_F(FileTypeConfigTest, LongWordsGoUnderTheLongNames) {
  ClearHilightWords(part);
  AddHilightWord(part, 1, "short");
  AddHilightWord(part, 1, TestWord(7, 300).c_str());
  part->live.fields.config.HilightMode = 1;
  std::vector<std::string> before = WordsOf(&part->live);
  SaveFileTypeConfig(part, "Long", 0);
  HKEY key = ConfigKey("Long");
  // The plain name remains with a single byte and no words in it.
  EXPECT_EQ(1, QuerySettingSize(key, "HilightWord"));
  EXPECT_GT(QuerySettingSize(key, "HilightLong"), 300);
  CloseSettingsKey(key);
  // Emptied first, so the words compared below come from the key and not from the list still in
  // memory.
  ClearHilightWords(part);
  LoadFileTypeConfig(part, 0, "Long", 0, 1);
  EXPECT_EQ(before, WordsOf(&part->live));
  // Back to short words: the long values go and the plain ones return.
  ClearHilightWords(part);
  AddHilightWord(part, 1, "short");
  SaveFileTypeConfig(part, "Long", 0);
  key = ConfigKey("Long");
  EXPECT_EQ(-1, ValueSizeOrMissing(key, "HilightLong"));
  EXPECT_EQ(7, QuerySettingSize(key, "HilightWord"));   // length, attribute, five letters
  CloseSettingsKey(key);
}

// A damaged value is dropped as a whole: the first entry, "abc", is well formed but goes too,
// because the second runs past the end of the data.
TEST_F(FileTypeConfigTest, BrokenOrOversizedStoredValuesAreDropped) {
  HKEY key = ConfigKey("Broken");
  // The second entry claims 40 bytes where 3 are stored.
  const unsigned char words[] = {3, 1, 'a', 'b', 'c', 40, 1, 'x', 'y', 'z'};
  WriteSettingBinary(key, "HilightWord", words, sizeof(words));
  WriteSettingDword(key, "Hilight", 1);
  // Filled with 7, so a single byte taken from the oversized block would show against the built-in
  // 36, 1 and 0 expected below.
  std::vector<unsigned char> autocomp(1200, 7);
  WriteSettingBinary(key, "AutocompConfig", autocomp.data(), (int)autocomp.size());
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Broken", 0, 1);
  EXPECT_EQ(nullptr, NextHilightWord(&part->live, nullptr));
  const uint8_t* a = part->live.fields.config.AutocompConfig;
  EXPECT_EQ(36, a[0]);
  EXPECT_EQ(1, a[6]);
  EXPECT_EQ(0, a[7]);
}

TEST_F(FileTypeConfigTest, WindowOverridesSurviveAKeepingLoad) {
  HKEY key = ConfigKey("Lines");
  WriteSettingDword(key, "ShowLineNo", 1);
  CloseSettingsKey(key);
  FileTypeFields& m = part->live.fields.config.more;
  m.ShowLineNo = 0;
  // Marks the line number switch as set by the window. The mark makes a load with 1 as its fourth
  // argument keep the field, and makes the save skip the value.
  m.Overrides[OVERRIDE_LINE_NO] = 1;
  LoadFileTypeConfig(part, 0, "Lines", 1, 1);
  EXPECT_EQ(0, m.ShowLineNo);
  EXPECT_EQ(1, m.Overrides[OVERRIDE_LINE_NO]);
  // Saving leaves the stored switch alone.
  SaveFileTypeConfig(part, "Lines", 0);
  key = ConfigKey("Lines");
  EXPECT_EQ(1u, QuerySettingDword(key, "ShowLineNo", 0));
  CloseSettingsKey(key);
  // With 0 as the fourth argument the mark is cleared and the stored switch is read again.
  LoadFileTypeConfig(part, 0, "Lines", 0, 1);
  EXPECT_EQ(1, m.ShowLineNo);
  EXPECT_EQ(0, m.Overrides[OVERRIDE_LINE_NO]);
}

TEST_F(FileTypeConfigTest, ShortColourSetsAreCompleted) {
  ColorEntry set[COLOR_TABLE_ENTRIES];
  ResetColorSet(nullptr, set, 0, 0);
  set[16] = ColorEntry{0x111111, 0x222222, 1};
  set[30] = ColorEntry{0x333333, 0x444444, 2};
  HKEY key = ConfigKey("Old");
  // Stores 47 entries of 12 bytes, so index 47 is the first one absent. It is taken over from
  // entry 16, and entry 48 from entry 30 with text and background exchanged.
  WriteSettingBinary(key, "ColorSet", set, 47 * 12);
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Old", 0, 1);
  const ColorEntry* c = part->live.fields.config.Colors;
  EXPECT_EQ(0x111111u, c[47].text);
  EXPECT_EQ(0x222222u, c[47].back);
  EXPECT_EQ(0x444444u, c[48].text);
  EXPECT_EQ(0x333333u, c[48].back);
  EXPECT_EQ(2u, c[48].style);
}

TEST_F(FileTypeConfigTest, ColourSetResetsToTheLightOrDarkSet) {
  ColorEntry set[COLOR_TABLE_ENTRIES];
  ResetColorSet(nullptr, set, 0, 0);
  EXPECT_EQ(0x01000008u, set[0].text);
  EXPECT_EQ(0x00008000u, set[3].text);
  EXPECT_EQ(1u, set[8].style);
  EXPECT_EQ(0x0000FFFFu, set[34].back);
  // The last two arguments select the dark set here, where 0 and 0 gave the light one.
  ResetColorSet(nullptr, set, 1, 1);
  EXPECT_EQ(0x00FFFFFFu, set[0].text);
  EXPECT_EQ(0x00000000u, set[0].back);
  EXPECT_EQ(0x000000FFu, set[8].back);
  EXPECT_EQ(0x01000005u, set[55].back);
  EXPECT_EQ(0x00FFFF00u, set[21].text);
  EXPECT_EQ(0x00808080u, set[13].text);
  // A stored dark set starts from the dark set; an old colour trio without a set fills entry 0.
  HKEY key = ConfigKey("Trio");
  // Red, green and blue as decimal text. A Windows colour number has blue in its highest byte, so
  // 128 becomes 0x800000.
  WriteSettingString(key, "BackColor", "0 0 128");
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Trio", 0, 1);
  EXPECT_EQ(0x800000u, part->live.fields.config.Colors[0].back);
  EXPECT_EQ(0u, part->live.fields.config.Colors[0].text);
  EXPECT_EQ(0x808000u, part->live.fields.config.Colors[16].text);
}

TEST_F(FileTypeConfigTest, UnknownTailOfOptionBlocksSurvivesASave) {
  HKEY key = ConfigKey("Tail");
  unsigned char ex[25];
  // Every byte is non-zero and different, so bytes that were cleared or moved can be told from
  // bytes that were kept.
  for (int i = 0; i < 25; i++) ex[i] = (unsigned char)(0x40 + i);
  WriteSettingBinary(key, "ExConfig2", ex, sizeof(ex));
  CloseSettingsKey(key);
  LoadFileTypeConfig(part, 0, "Tail", 0, 1);
  SaveFileTypeConfig(part, "Tail", 0);
  key = ConfigKey("Tail");
  unsigned char back[25] = {};
  int n = 0;
  ReadSettingBinary(key, "ExConfig2", back, sizeof(back), &n);
  CloseSettingsKey(key);
  ASSERT_EQ(25, n);
  // The fields cover the first 19 bytes; the last six, 0x53 to 0x58, have to come back as they
  // were.
  EXPECT_EQ(0, memcmp(ex + 19, back + 19, 6));
  // Compared as on or off, because a switch need not be written back with the number it was read
  // from.
  EXPECT_EQ(ex[2] ? 1 : 0, back[2] ? 1 : 0);
  // Bytes 6-13 come from a short colour set as zero.
  EXPECT_EQ(0, back[6]);
}

TEST_F(FileTypeConfigTest, GarbageStoredListsNeverBreakALoad) {
  // A fixed seed gives the same 150 rounds on every run, so a failure can be repeated.
  std::mt19937 random(4711);
  const char* const names[] = {"HilightWord", "HilightWord2", "HilightLong", "HilightMulti", "TreeWord",
                               "AutocompConfig", "ColorSet", "TabStop", "ExConfig2", "Defines", "ClistFont"};
  for (int round = 0; round < 150; round++) {
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, (TestRootKeyPath() + "\\Config\\Junk").c_str());
    HKEY key = ConfigKey("Junk");
    for (const char* name : names) {
      if (random() % 3 == 0) continue;
      // About half the values are short, where headers and lengths get cut off; the others reach
      // up to 16999 bytes, beyond the 16128 of one word list piece. Length 0 occurs as well.
      int n = (int)(random() % 2) ? (int)(random() % 64) : (int)(random() % 17000);
      std::vector<unsigned char> bytes(n);
      for (unsigned char& b : bytes) b = (unsigned char)random();
      WriteSettingBinary(key, name, bytes.data(), n);
    }
    WriteSettingDword(key, "Hilight", 1);
    CloseSettingsKey(key);
    LoadFileTypeConfig(part, 0, "Junk", 0, 1);
    int words = 0;
    // The limit ends the walk if a damaged list leads round in a circle, so the test fails instead
    // of hanging.
    for (const char* e = NextHilightWord(&part->live, nullptr); e && words < 70000; e = NextHilightWord(&part->live, e))
      words++;
    ASSERT_LT(words, 70000);
    // Whatever the load made of the random bytes also has to be fit for saving.
    SaveFileTypeConfig(part, "Junk", 0);
  }
}

}  // namespace
