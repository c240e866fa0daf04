/*
 * Checks the accessors of the settings by writing values through one route and reading them back
 * through another: accessor against raw key, record field against stored value. The fixture binds
 * a scratch registry backend and a zeroed SettingsPart, so a value that a test finds was either
 * put there by it or is a default of the accessor. Its event macro cache points into a plain array
 * where tests can watch the cache work. Parsers and block conversions that need no stored settings
 * are tested without the fixture, and the user folder test binds its own backend for each case. A
 * backend has to be bound before a settings key is opened and is unbound after the last use.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>
#include "config/EnvSettings.h"
#include "config/AutocompBlock.h"
#include "config/KinsokuRules.h"
#include "config/SettingsAccessors.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/tests/Boxes.h"
#include "platform/ShellServices.h"

namespace {

// Gives each test a bound backend, an empty record and an empty event macro cache. The cache
// pointers aim at words, so a test can read the cache state directly.
class AccessorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "acc"));
    part = new SettingsPart;
    // A record of zeros means empty strings, null pointers and switches that are off; the tests
    // set just the fields they need.
    memset(part, 0, sizeof(*part));
    memset(words, 0, sizeof(words));
    EventMacroCache cache = {&words[0], &words[1], {&words[2], &words[3], &words[4]}, {&words[5], &words[6], &words[7]}};
    SetEventMacroCache(&cache);
  }
  void TearDown() override {
    // The cache points into this fixture object, so it is taken away before the fixture goes.
    SetEventMacroCache(nullptr);
    // What the record holds, such as the filter rows, is released first; deleting the part comes
    // after that.
    FreeSettingsRecord(&part->live);
    delete part;
    UnbindTestBackend();
  }
  // Writes the text past the event macro accessors, so their cache does not learn of the change.
  // The tests below use this both to store odd formats and to prove that a cached answer is given.
  void RawText(const char* name, const char* text) {
    HKEY k = OpenSettingsKey("Env", 1);
    WriteSettingString(k, name, text);
    CloseSettingsKey(k);
  }
  SettingsPart* part = nullptr;
  int32_t words[8];   // flags valid, flags, valid and argument of events 5, 6, 8
};

// Bit 2, value 4, is on by default although a missing value reads as 0, which is why it is stored
// inverted: 0x55 goes in, 0x51 is stored and 0x55 is read back.
TEST_F(AccessorsTest, EventMacroFlagsAreStoredWithBit2Inverted) {
  // Nothing stored: the opened-event switch is on, event macros as a whole are off.
  EXPECT_EQ(GetEventMacro(part, 0, nullptr, nullptr, 0), 4u);
  WriteEventMacro(part, 0, 1 | 4 | 0x10 | 0x40, nullptr, 0);
  HKEY k = OpenSettingsKey("Env", 0);
  EXPECT_EQ(QuerySettingDword(k, "EventMacroFlag", 0), (DWORD)(1 | 0x10 | 0x40));
  CloseSettingsKey(k);
  EXPECT_EQ(GetEventMacro(part, 0, nullptr, nullptr, 1), (uint32_t)(1 | 4 | 0x10 | 0x40));

  WriteEventMacro(part, 3, 0, "C:\\mac\\save.mac", 3);   // EventMacroSave
  RawText("EventMacroOpened", "C:\\mac\\open.mac");
  char path[260];
  int argument = -1;
  EXPECT_EQ(GetEventMacro(part, 3, path, &argument, 0), 1u);
  EXPECT_STREQ(path, "C:\\mac\\save.mac");
  EXPECT_EQ(argument, 3);
  // The argument still holds 3 from the call before, so the 0 shows that a stored path without a
  // number sets it as well.
  EXPECT_EQ(GetEventMacro(part, 1, path, &argument, 0), 1u);
  EXPECT_STREQ(path, "C:\\mac\\open.mac");
  EXPECT_EQ(argument, 0);
}

// The flag word says that events 5 and 6 are on, but just event 6 gets a stored value. Reading
// event 5 therefore clears its bit 0x40 in the answer and in the cached flags.
TEST_F(AccessorsTest, EmptyEventValueSwitchesTheEventOff) {
  WriteEventMacro(part, 0, 1 | 0x40 /* update event (5) */ | 0x80 /* cursor (6) */, nullptr, 0);
  // The stored form is the path in quotes, a comma and the argument.
  RawText("EventMacroCursor", "\"c:\\m\\cursor.mac\",7");
  int argument = -1;
  char path[260];
  uint32_t flags = GetEventMacro(part, 5, path, &argument, 1);
  EXPECT_EQ(flags & 0x40, 0u);
  EXPECT_EQ(words[1] & 0x40, 0);   // and stays off for every reader of the cache
  EXPECT_EQ(argument, 0);
  flags = GetEventMacro(part, 6, nullptr, &argument, 1);
  EXPECT_EQ(flags & 0x80, 0x80u);
  EXPECT_EQ(argument, 7);
  // Events 5, 6 and 8 have their valid marks in words 2, 3 and 4, so this is the mark of event 6.
  EXPECT_EQ(words[3], 1);
  // The per-event cache answers without reading the value again.
  RawText("EventMacroCursor", "other.mac,9");
  GetEventMacro(part, 6, nullptr, &argument, 1);
  EXPECT_EQ(argument, 7);
  WriteEventMacro(part, 6, 0, "other.mac", 9);   // invalidates it
  GetEventMacro(part, 6, nullptr, &argument, 1);
  EXPECT_EQ(argument, 9);
}

// The value name is shared state: SetHelpFileValueName selects it and HelpFileValueName returns
// it. Index 0 has no number in its name, index 2 becomes HelpFile3.
TEST_F(AccessorsTest, HelpFileNamesAndPaths) {
  SetHelpFileValueName(0);
  EXPECT_STREQ(HelpFileValueName(), "HelpFile");
  SetHelpFileValueName(2);
  EXPECT_STREQ(HelpFileValueName(), "HelpFile3");
  WriteHelpFileSetting(2, "c:\\help\\three.chm");
  HKEY k = OpenSettingsKey("Env", 0);
  char text[260];
  ReadSettingStringWide(k, "HelpFile3", text, sizeof(text));
  EXPECT_STREQ(text, "c:\\help\\three.chm");
  CloseSettingsKey(k);

  char tags[64];
  // With nothing stored the name falls back to Tags.
  ReadTagsFileName(tags, sizeof(tags));
  EXPECT_STREQ(tags, "Tags");

  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {{"C:\\set\\", "C:\\set"}, {"C:\\", "C:\\"}, {"\x95\x5C", "\x95\x5C"}, {"", ""}};
  for (const Case& c : cases) {
    WriteSettingPathValue(part, c.stored);
    char back[260];
    ReadSettingPath(back, sizeof(back));
    EXPECT_STREQ(back, c.read) << c.stored;
  }
}

TEST_F(AccessorsTest, FirstRunWritesOnlyIntoAnEmptyEnvironment) {
  // Creates the key without values: an Env key that merely exists still counts as a first run.
  CloseSettingsKey(OpenSettingsKey("Env", 1));
  part->live.fields.env.CursorBreakCR = 1;
  unsigned char keyEx2[744] = {7};
  EXPECT_EQ(InitFirstRunEnv(part, "c:\\macro", "c:\\setting", keyEx2), 0);
  HKEY assign = OpenSettingsKey("Assign.dat", 0);
  EXPECT_EQ(QuerySettingSize(assign, "KeyEx2"), 744);
  CloseSettingsKey(assign);
  // Env has values by now, so the call answers 1 and writes nothing; MacroPath keeps the folder of
  // the first call.
  EXPECT_EQ(InitFirstRunEnv(part, "c:\\other", "c:\\other", nullptr), 1);
  char text[260];
  HKEY env = OpenSettingsKey("Env", 0);
  ReadSettingStringWide(env, "MacroPath", text, sizeof(text));
  EXPECT_STREQ(text, "c:\\macro");
  CloseSettingsKey(env);
}

// The list is sorted in place and the result is the number of bytes its double-byte characters
// take. For "a", one double-byte character and "!" the pair moves to the front, "!" (0x21) comes
// before "a" (0x61), and the answer is 2.
TEST(Kinsoku, DoubleByteCharactersFirstThenBytesAscending) {
  struct Case {
    const char* in;
    const char* out;
    int dbcsBytes;
  } cases[] = {
      {"a\x81\x41!", "\x81\x41!a", 2},
      {"\x82\xA0\x81\x41\x82\xA0", "\x81\x41\x82\xA0\x82\xA0", 6},   // equal characters stay
      {")!(", "!()", 0},
      {"a\x1A\x80\x80\x04z", "az", 0},   // escapes dropped
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // The sort writes into its argument, so the literal has to be copied first.
    char list[32];
    strcpy(list, c.in);
    EXPECT_EQ(SortKinsokuChars(932, list), c.dbcsBytes) << c.in;
    EXPECT_STREQ(list, c.out) << c.in;
  }
}

// The hanging width is added to the wrap column only while both Kinsoku and Burasage are on: 80 +
// 2 = 82, and one more column for a hanging line end gives 83. With Burasage off, CRBurasage alone
// changes nothing. Tab mode or a suspended wrap gives 4000 whatever the other fields say.
TEST(Kinsoku, EffectiveWrapColumn) {
  SettingsPart* part = new SettingsPart;
  memset(part, 0, sizeof(*part));
  ConfigFields& c = part->live.fields.config;
  struct Case {
    uint8_t tabMode, kinsoku, burasage, crBurasage;
    int width, wrap, suspend, expected;
  } cases[] = {
      {0, 0, 1, 1, 2, 80, 0, 80},  {0, 1, 1, 0, 2, 80, 0, 82}, {0, 1, 1, 1, 2, 80, 0, 83},
      {0, 1, 0, 1, 2, 80, 0, 80},  {1, 1, 1, 1, 2, 80, 0, 4000}, {0, 1, 1, 1, 2, 80, 1, 4000},
  };
  for (const Case& k : cases) {
    c.TabMode = k.tabMode;
    c.Kinsoku = k.kinsoku;
    c.Burasage = k.burasage;
    c.CRBurasage = k.crBurasage;
    c.BurasageWidth = k.width;
    c.WrapColumn = k.wrap;
    EffectiveWrapColumn(part, k.suspend);
    EXPECT_EQ(c.EffectiveWrapColumn, k.expected) << (int)k.tabMode << (int)k.kinsoku << (int)k.burasage;
  }
  // The same call also adjusts the form lines: with FormLine at 60, a FormLine2 of 70 is reset to
  // 0. The other fields still hold the values of the last case.
  c.FormLine = 60;
  c.FormLine2 = 70;
  EffectiveWrapColumn(part, 0);
  EXPECT_EQ(c.FormLine2, 0);
  delete part;
}

// A comma inside quotes belongs to the path, and the index is the number after the closing quote.
// It may be negative, which the shell reads as a resource id, and it is 0 when there is none.
TEST(SmallFormats, IconLocationTabFontAndStatusBar) {
  char out[64];
  EXPECT_EQ(ParseIconLocation("\"c:\\a,b\\x.mac\",3", out, sizeof(out)), 3);
  EXPECT_STREQ(out, "c:\\a,b\\x.mac");
  EXPECT_EQ(ParseIconLocation("shell32.dll,-12", out, sizeof(out)), -12);
  EXPECT_STREQ(out, "shell32.dll");
  EXPECT_EQ(ParseIconLocation("plain.mac", out, sizeof(out)), 0);
  EXPECT_STREQ(out, "plain.mac");

  // Sizes are kept in tenths of a point so that 10.5 fits an integer as 105. A size without a
  // decimal point is scaled too: 12 becomes 120.
  struct FontCase {
    const char* text;
    int tenths;
    const char* face;
  } fonts[] = {{"10.5,Arial", 105, "Arial"}, {"12,Arial", 120, "Arial"}, {"", 0, ""}, {"9.0,MS Gothic", 90, "MS Gothic"}};
  for (const FontCase& f : fonts) {
    int32_t tenths;
    char face[32];
    ParseTabEditFont(f.text, &tenths, face);
    EXPECT_EQ(tenths, f.tenths) << f.text;
    EXPECT_STREQ(face, f.face) << f.text;
  }
  FormatTabEditFont(out, 105, "Arial");
  EXPECT_STREQ(out, "10.5,Arial");
  // Without a face the whole text stays empty; no lone size is written.
  FormatTabEditFont(out, 105, "");
  EXPECT_STREQ(out, "");

  uint8_t options[17];
  int32_t order[17], positions[17];
  // Eight characters describe a part: two hex digits for its number, two for its option, then four
  // more. 0x11 is 17, one past the last part. "zz000000" comes out as part 0 with option 0,
  // 02030000 is part 2 with option 3, and the four characters left at the end are too short to
  // count.
  ParseStatusBarInfo("11010000zz000000020300000F0100000501", options, order);   // 0x11: no such part
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(options[2], 3);
  EXPECT_EQ(order[2], 15);
  EXPECT_EQ(order[3], 1);   // unnamed parts follow in ascending order
  // Positions are the inverse of the order: part 15 stands at place 2, so positions[15] is 2.
  StatusBarOrderToPositions(order, positions);
  EXPECT_EQ(positions[15], 2);
  char text[200];
  FormatStatusBarInfo(text, sizeof(text), options, order);
  EXPECT_STREQ(text, "");   // the first shown part has option 0: nothing is written
  options[0] = 1;
  FormatStatusBarInfo(text, sizeof(text), options, order);
  EXPECT_EQ(std::string(text).substr(0, 24), "0001000002030000" "0F010000");
  // An empty text gives a default arrangement that is not simply ascending: part 15 stands at
  // place 10.
  ParseStatusBarInfo("", options, order);
  EXPECT_EQ(order[10], 15);
  EXPECT_EQ(options[14], 3);
}

// Without stored rows the defaults apply: 7 for opening and 13 for saving make up the 20 rows, so
// row 6 is the last open row and row 19 the last save-as row.
TEST_F(AccessorsTest, CustomFiltersDefaultAndRoundTrip) {
  LoadCustomSpecs(part);
  SettingsRecord* r = &part->live;
  ASSERT_EQ(r->filterRowCount, 20);
  EXPECT_EQ(r->openSpecNum, 7);
  EXPECT_EQ(r->saveasSpecNum, 13);
  EXPECT_STREQ(r->filterRows[6].wildcards, "*.mac;*.tsc;*.scr;*.hilight");
  EXPECT_STREQ(r->filterRows[19].extension, ".");
  strcpy(r->filterRows[1].name, "\x83\x65\x83\x4C\x83\x58\x83\x67 (*.txt)");
  SaveCustomSpecs(part);
  // The second load fills the rows again, so the comparison needs a copy taken before it.
  FilterRow saved = r->filterRows[1];
  LoadCustomSpecs(part);
  ASSERT_EQ(r->filterRowCount, 20);
  EXPECT_STREQ(r->filterRows[1].name, saved.name);
  EXPECT_STREQ(r->filterRows[1].extension, saved.extension);
  EXPECT_STREQ(r->filterRows[1].wildcards, saved.wildcards);
}

// The dialogs take open rows, then save-as rows, then common rows from the one array:
// counts stored by another version or by hand never reach past the rows read.
TEST_F(AccessorsTest, CustomFilterCountsStayInsideTheRows) {
  // The counts are cut in turn, each to the rows that the ones before it left. With 5 rows and
  // counts 2, 13 and 4, opening keeps 2, saving gets the remaining 3 and nothing is left for the
  // common rows. A negative count becomes 0, and 0x7FFFFFFF must not overflow when it is compared
  // with the rows.
  struct Case {
    int rows, open, saveas, common;
    int openKept, saveasKept, commonKept;
  } cases[] = {
      {20, 7, 13, 0, 7, 13, 0},    {3, 7, 13, 0, 3, 0, 0},     {5, 2, 13, 4, 2, 3, 0},
      {5, 1, 1, 9, 1, 1, 3},       {4, -3, 2, 1, 0, 2, 1},     {0, 7, 13, 0, 0, 0, 0},
      {2, 0x7FFFFFFF, 1, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    // Just the counts are stored, no row contents: the number of rows follows SpecNum alone.
    HKEY key = OpenSettingsKey("Env\\CustomSpec", 1);
    WriteSettingDword(key, "SpecNum", (DWORD)c.rows);
    WriteSettingDword(key, "OpenSpecNum", (DWORD)c.open);
    WriteSettingDword(key, "SaveasSpecNum", (DWORD)c.saveas);
    WriteSettingDword(key, "CommonSpecNum", (DWORD)c.common);
    CloseSettingsKey(key);
    LoadCustomSpecs(part);
    const SettingsRecord* r = &part->live;
    EXPECT_EQ(c.rows, r->filterRowCount) << c.rows << " " << c.open;
    EXPECT_EQ(c.openKept, r->openSpecNum) << c.rows << " " << c.open;
    EXPECT_EQ(c.saveasKept, r->saveasSpecNum) << c.rows << " " << c.open;
    EXPECT_EQ(c.commonKept, r->commonSpecNum) << c.rows << " " << c.open;
  }
}

TEST_F(AccessorsTest, PrintDefaultsAndVersionStamps) {
  PrintSettings p;
  // Starts from zeros, so the values checked below must come from ReadPrintSettings.
  memset(&p, 0, sizeof(p));
  ReadPrintSettings(part, &p);
  EXPECT_EQ(p.top, 20);
  EXPECT_EQ(p.right, 20);
  EXPECT_EQ(p.fontSize, 9);
  EXPECT_EQ(p.charset, -1);
  // A missing stamp reads as 0xFFFFFFFF here, while the missing registry version further down
  // reads as 0.
  EXPECT_EQ(ReadHangCheckVer(), 0xFFFFFFFFu);
  // A null name opens the product key itself instead of a subkey.
  HKEY product = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(product, "HangCheck", 1);
  CloseSettingsKey(product);
  // The highest bit has to survive the way through the stored DWORD.
  WriteHangCheck(0x80000000u, 0);
  EXPECT_EQ(ReadHangCheckVer(), 0x80000000u);
  product = OpenSettingsKey(nullptr, 0);
  EXPECT_EQ(QuerySettingSize(product, "HangCheck"), 0);   // the old value goes
  CloseSettingsKey(product);
  EXPECT_EQ(ReadRegVer(), 0u);
  WriteRegVer(5);
  EXPECT_EQ(ReadRegVer(), 5u);
}

}  // namespace

namespace {

TEST_F(AccessorsTest, ConfigurationValuesAndPackings) {
  ConfigFields& c = part->live.fields.config;
  // 0x21 has bits 0 and 5 set. Bit 0 turns entry 0 on; bit 5 is inverted, so entry 5 is off.
  // TategakiFlags packs them back the same way.
  ApplyTategakiFlags(part, 0x21);   // bit 5 is stored inverted
  EXPECT_EQ(c.Tategaki[0], 1);
  EXPECT_EQ(c.Tategaki[5], 0);
  EXPECT_EQ(c.Tategaki[1], 0);
  EXPECT_EQ(TategakiFlags(part, nullptr, 1), 0x21u);
  // The window now has entry 0 off while the key holds bit 0 on. With the last argument 1 the
  // stored bit wins and gives 0x21; with 0 the window's own state gives 0x20. Bit 5 is set in both
  // because entry 5 is off.
  c.Tategaki[0] = 0;
  c.TategakiToggled = 1;   // a toggle of this window: the stored bit 0 is kept
  HKEY config = OpenSettingsKey("Config\\Text", 1);
  WriteSettingDword(config, "Tategaki", 1);
  EXPECT_EQ(TategakiFlags(part, config, 1), 0x21u);
  EXPECT_EQ(TategakiFlags(part, config, 0), 0x20u);
  WriteSettingDword(config, "HilightList", 0x00200003);
  // The low word is the encoding kind, 6, and the high word is the option, 2.
  WriteSettingDword(config, "FiletypeCharcode", 0x00020006);
  CloseSettingsKey(config);
  ReadHilightListSetting(part, "Text");
  EXPECT_EQ(c.HilightList, 3u);   // bit 21 is dropped
  int option = -1;
  part->host.isUnicodeEncodingKind = [](const SettingsHost*, int kind) { return kind == 5 || kind == 6 ? 1 : 0; };
  EXPECT_EQ(ReadFiletypeCharcode(&part->host, "Text", &option), 0x00020006u);
  EXPECT_EQ(option, 2);
  // The option still holds 2 from the call before, so the 0 checked next shows that it is reset
  // when nothing is found.
  EXPECT_EQ(ReadFiletypeCharcode(&part->host, "Missing", &option), 0u);   // "Default" has nothing
  EXPECT_EQ(option, 0);
  part->host.isUnicodeEncodingKind = nullptr;

  // The fill pattern shows which bytes the defaults write: byte 30 keeps 0x77 while 29 and 35 on
  // either side are cleared.
  memset(c.AutocompConfig, 0x77, 40);
  DefaultAutocompConfig(part);
  // The block starts with its size, low byte first.
  EXPECT_EQ(c.AutocompConfig[0] | (c.AutocompConfig[1] << 8), 36);
  EXPECT_EQ(c.AutocompConfig[6], 1);
  EXPECT_EQ(c.AutocompConfig[21], 1);
  EXPECT_EQ(c.AutocompConfig[30], 0x77);
  EXPECT_EQ(c.AutocompConfig[29], 0);
  EXPECT_EQ(c.AutocompConfig[35], 0);

  // A single-byte character gives one entry, a double-byte pair gives one entry as well, and a 0
  // ends the list: four bytes of text become three entries and the end mark.
  strcpy(c.BquoteInclude, " >\x81\x84");
  BuildQuoteChars(part);
  EXPECT_EQ(c.QuoteChars[0], ' ');
  EXPECT_EQ(c.QuoteChars[1], '>');
  EXPECT_EQ(c.QuoteChars[2], 0x8481);   // lead byte plus trail byte times 256
  EXPECT_EQ(c.QuoteChars[3], 0);
}

// The overrides for opening a file twice are stored one higher than the mode they stand for, so
// that 0 can mean no override: 3 gives mode 2.
TEST_F(AccessorsTest, ModePredicates) {
  EnvFields& e = part->live.fields.env;
  e.DupOpen = 4;
  struct Dup {
    int window, send, shared, expected;
  } dups[] = {
      {0, 0, 0, 4},   // the setting
      {3, 1, 5, 2},   // the window's own override wins
      {0, 1, 3, 2},   // the shared override while the send mode is on
      {0, 0, 3, 4},   // ... and only then
  };
  for (const Dup& d : dups)
    EXPECT_EQ(GetDupOpenMode(part, d.window, d.send, d.shared), d.expected) << d.window << d.send << d.shared;
  // With SelectFound at 2 the second flag decides the answer. With 1 the answer is 1 unless the
  // last flag is set.
  e.SelectFound = 2;
  EXPECT_EQ(EffectiveSelectFound(part, 0, 0, 0), 0);
  EXPECT_EQ(EffectiveSelectFound(part, 0, 1, 0), 1);
  e.SelectFound = 1;
  EXPECT_EQ(EffectiveSelectFound(part, 1, 0, 1), 0);
  EXPECT_EQ(EffectiveSelectFound(part, 1, 0, 0), 1);
  // Mode 0 follows the two plain fields. Mode 2 answers the opposite here: shown although
  // StatusBar is 0, and not docked although DockingStatusBar is 1.
  e.StatusBar = 0;
  e.DockingStatusBar = 1;
  e.TwnetexDetail[6] = 1;
  EXPECT_EQ(IsStatusBarShown(part, 0), 0);
  EXPECT_EQ(IsStatusBarShown(part, 2), 1);
  EXPECT_EQ(IsStatusBarDocking(part, 2), 0);
  EXPECT_EQ(IsStatusBarDocking(part, 0), 1);
}

TEST_F(AccessorsTest, FoldersAndTheirWarnings) {
  char appData[260];
  ASSERT_EQ(AppDataSettingFolder(appData, 1), 1);
  EXPECT_NE(strstr(appData, "\\Orvande\\Tarnwick\\Setting"), nullptr);
  EXPECT_NE(GetFileAttributesA(appData), INVALID_FILE_ATTRIBUTES);

  char program[260];
  GetModuleFileNameA(nullptr, program, sizeof(program));
  *strrchr(program, '\\') = 0;
  // An empty macro path means the program folder itself.
  strcpy(part->live.fields.env.MacroPath, "");
  ASSERT_EQ(ChangeDirToMacroFolder(part), 1);
  char current[260];
  GetCurrentDirectoryA(sizeof(current), current);
  EXPECT_STREQ(current, program);
  // A relative folder is taken from the program folder.
  CreateDirectoryA((std::string(program) + "\\MacroTestSub").c_str(), nullptr);
  strcpy(part->live.fields.env.MacroPath, "MacroTestSub");
  ASSERT_EQ(ChangeDirToMacroFolder(part), 1);
  GetCurrentDirectoryA(sizeof(current), current);
  EXPECT_STREQ(current, (std::string(program) + "\\MacroTestSub").c_str());
  // Windows does not remove a folder that is the current one of a process, so the test leaves it
  // first.
  SetCurrentDirectoryA(program);
  RemoveDirectoryA((std::string(program) + "\\MacroTestSub").c_str());

  EXPECT_EQ(CopyProgramFileTo("TwRegIni.dll", appData), 1);
  EXPECT_EQ(CopyProgramFileTo("TwRegIni.dll", appData), 0);   // never over an existing file
  // The copy is removed again, or the first copy of the next run would find the file and answer 0.
  DeleteFileA((std::string(appData) + "\\TwRegIni.dll").c_str());

  // Answers the message boxes with OK and counts them. The missing macro folder and the missing
  // default folder give one warning each, which makes 2.
  BoxAnswers boxes(IDOK);
  strcpy(part->live.fields.env.MacroPath, "C:\\no\\such\\macro\\folder");
  WriteSettingPathValue(part, appData);   // exists: no warning
  CheckSettingFolders(part, "C:\\no\\such\\default");
  EXPECT_EQ(boxes.Count(), 2u);
}

}  // namespace

namespace {

// Sets the unnamed value of a class key, which is where the shell looks for the class of an
// extension and for an icon location. The ASSERT leaves just this helper, not the calling test.
void SetClass(const char* subkey, const char* value) {
  HKEY key;
  // The test prefix's own class tree (written directly: its user overlay is not
  // merged into HKEY_CLASSES_ROOT by every Wine version).
  std::string path = subkey;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), (DWORD)strlen(value) + 1);
  RegCloseKey(key);
}

// An answer of 1 means that the icon comes from the associated class, 2 that the editor's own icon
// is used. The lookup goes from the extension to its class and on to the class's DefaultIcon,
// which may hold a quoted or a plain path.
TEST_F(AccessorsTest, DocumentIconsFollowTheAssociation) {
  char shell32[MAX_PATH];
  GetSystemDirectoryA(shell32, MAX_PATH);
  strcat(shell32, "\\shell32.dll");
  SetClass(".twicontest", "TwIconTestFile");
  SetClass("TwIconTestFile\\DefaultIcon", (std::string("\"") + shell32 + "\",3").c_str());
  SetClass(".twowntest", "TarnwickOwn.Document");
  SetClass("TarnwickOwn.Document\\DefaultIcon", (std::string(shell32) + ",4").c_str());

  EXPECT_EQ(DocumentShellIcon(part, ".twicontest", "a.twicontest", 0), 1);
  EXPECT_STREQ(part->live.further.IconFile, shell32);
  EXPECT_EQ(part->live.further.IconIndex, 3);
  EXPECT_EQ(part->live.further.IconIsOwn, 0);
  struct Case {
    const char* extension;
    const char* name;
    int mode;
  } own[] = {{".twowntest", "a.twowntest", 0},   // the editor's own class
             {".twicontest", "a.twicontest", 2},  // document mode 2
             {".twicontest", "", 0},              // no file name
             {".unregistered", "a.unregistered", 0}};
  for (const Case& c : own) {
    EXPECT_EQ(DocumentShellIcon(part, c.extension, c.name, c.mode), 2) << c.extension << c.mode;
    EXPECT_EQ(part->live.further.IconIndex, 1);
    EXPECT_EQ(part->live.further.IconIsOwn, 1);
  }
  OwnIconMemory memory = {};
  HICON icon = DocumentIcon(part, "c:\\x\\a.twicontest", nullptr, 0, &memory);
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(DefaultDocumentIcon(), nullptr);
  // These keys lie outside the scratch root, so unbinding the backend does not remove them.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".twicontest");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "TwIconTestFile");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".twowntest");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "TarnwickOwn.Document");

  // Own icons 1 to 12 map to resources 101 to 112; 0, 13 and 19 have none and give 0, and 20 is
  // out of range and gives -1.
  const int ids[][2] = {{0, 0}, {1, 101}, {12, 112}, {13, 0}, {19, 0}, {20, -1}};
  for (const auto& p : ids) EXPECT_EQ(OwnIconResourceId(p[0]), p[1]) << p[0];
  // An own icon that failed once is not tried again.
  memset(&memory, 0, sizeof(memory));
  EXPECT_EQ(ExtractDocumentIcon("C:\\Prog\\Vessa.exe", 5, 1, GetModuleHandleW(nullptr), &memory), nullptr);
  // State 2 marks slot 5 as failed.
  EXPECT_EQ(memory.state[5], 2);
  EXPECT_EQ(FileIconFromShell("\\\\server\\share\\a.txt"), nullptr);
}

TEST_F(AccessorsTest, OutlinePredicatesAndOpenFilter) {
  ConfigFields& c = part->live.fields.config;
  OutlineWindowStates none = {}, rangeEdit = {}, folded = {}, compare = {};
  rangeEdit.rangeEdit = 1;
  folded.foldCount = 2;
  compare.comparing = compare.compareDisplayOn = 1;
  // OutlineBar 1 forces the headline bar on and 2 keeps it off, even in a range edit. With 0 the
  // window states decide: a range edit or a comparison shows the bar, folds alone do not. The
  // active state differs: folds make it active, a comparison does not, and 0x20 in Folding cancels
  // what 0x01000000 switches on.
  struct Case {
    uint32_t outlineBar;
    uint8_t outline;
    uint32_t folding;
    const OutlineWindowStates* states;
    int headline, active;
  } cases[] = {
      {0, 0, 0, &none, 0, 0},           {1, 0, 0, &none, 1, 1},       {0, 0, 0, &rangeEdit, 1, 1},
      {2, 0, 0, &rangeEdit, 0, 0},      {0, 1, 0, &none, 0, 1},       {0, 0, 0x01000000, &none, 0, 1},
      {0, 0, 0x01000020, &none, 0, 0},  {0, 0, 0, &folded, 0, 1},     {0, 0, 0, &compare, 1, 0},
  };
  for (const Case& k : cases) {
    c.OutlineBar = k.outlineBar;
    c.Outline = k.outline;
    c.Folding = k.folding;
    EXPECT_EQ(IsHeadlineBarShown(part, k.states), k.headline) << k.outlineBar << " " << k.folding;
    EXPECT_EQ(IsOutlineStateActive(part, k.states), k.active) << k.outlineBar << " " << k.folding;
  }
  char patterns[260];
  ReadOpenFilterSpec(part, patterns);
  EXPECT_STREQ(patterns, "*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h");
  WriteOpenFilterSpec(part, "*.md");
  ReadOpenFilterSpec(part, patterns);
  EXPECT_STREQ(patterns, "*.md");
  // a shared field filled to its end by another process is stored cut to 259 bytes
  char field[260 + 8];
  // The field has no terminator at all, so the writer has to stop by count; a search for the end
  // would run out of the array. 259 bytes and the terminator fill the 260 of the reader.
  memset(field, 'x', sizeof(field));
  WriteOpenFilterSpec(part, field);
  ReadOpenFilterSpec(part, patterns);
  EXPECT_EQ(strlen(patterns), 259u);
}

}  // namespace

namespace {

TEST_F(AccessorsTest, FontFaceFollowsTheEncodingsCharacterSet) {
  // The stubs chain kind to character set to font slot: kind 1 leads to slot 0, kind 9 to slot 3
  // and the others to slot 1, which is left without a face. The result of the update is 1 when the
  // face changed and 0 when it stayed.
  part->host.encodingKindToCharset = [](const SettingsHost*, int kind) { return kind == 1 ? SHIFTJIS_CHARSET : kind == 9 ? GB2312_CHARSET : 0; };
  part->host.charsetToFontSlot = [](const SettingsHost*, int charset) { return charset == SHIFTJIS_CHARSET ? 0 : charset == GB2312_CHARSET ? 3 : 1; };
  ConfigFields& c = part->live.fields.config;
  strcpy(c.FontFace, "MS Gothic");
  c.FontFaceCharset = SHIFTJIS_CHARSET;
  strcpy(c.FontInternational[0], "MS Gothic");
  strcpy(c.FontInternational[3], "SimSun");
  EXPECT_EQ(UpdateFontFaceForEncoding(part, 0), 0);   // no encoding, no file type: Shift-JIS as before
  EXPECT_EQ(UpdateFontFaceForEncoding(part, 9), 1);
  EXPECT_STREQ(c.FontFace, "SimSun");
  EXPECT_EQ(c.FontFaceCharset, GB2312_CHARSET);
  // An encoding of 0 means that none is given; the file type's kind 1 then takes its place and
  // leads back to slot 0.
  c.FiletypeCharcode = 1;
  EXPECT_EQ(UpdateFontFaceForEncoding(part, 0), 1);   // the file type's encoding
  EXPECT_STREQ(c.FontFace, "MS Gothic");
  EXPECT_EQ(UpdateFontFaceForEncoding(part, 2), 0);   // a slot without a face keeps the face
  EXPECT_STREQ(c.FontFace, "MS Gothic");
}

}  // namespace

namespace {

// Random stored texts through the small parsers of settings values: no crash, and the
// results keep their shape (a permutation of the status-bar parts, 23 distinct
// analysers, bounded outputs).
TEST(SettingsTextParsers, RandomTextsKeepTheirShape) {
  // A fixed start value makes the same texts in each run, so a failure can be repeated.
  unsigned state = 4242;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short while, so the higher ones are used.
    return (state >> 16) & 0x7FFF;
  };
  const char alphabet[] = "0123456789ABCDEFabcdefxyz ,.\"\\\x81\x95\x1A";
  for (int round = 0; round < 3000; round++) {
    char text[300];
    int n = (int)(next() % 299);
    // The alphabet's own terminator is left out of the choice, or texts would end early.
    for (int i = 0; i < n; i++) text[i] = alphabet[next() % (sizeof(alphabet) - 1)];
    text[n] = 0;

    uint8_t options[17];
    int32_t order[17];
    ParseStatusBarInfo(text, options, order);
    // 17 numbers in range without a repeat are a permutation; a part named twice in the text must
    // not appear twice in the order.
    bool seen[17] = {};
    for (int i = 0; i < 17; i++) {
      ASSERT_TRUE(order[i] >= 0 && order[i] < 17) << text;
      ASSERT_FALSE(seen[order[i]]) << text;
      seen[order[i]] = true;
    }
    char formatted[200];
    FormatStatusBarInfo(formatted, sizeof(formatted), options, order);
    // 17 parts of eight characters make 136.
    ASSERT_LE(strlen(formatted), 136u);

    uint8_t accd[23];
    ParseAccdOrder(text, round % 2 ? text : nullptr, accd);
    // The analysers are numbered from 1 to 28, so index 28 needs an array of 29. Just 23 of them
    // are picked.
    bool used[29] = {};
    for (int i = 0; i < 23; i++) {
      ASSERT_TRUE(accd[i] >= 1 && accd[i] <= 28) << text;
      ASSERT_FALSE(used[accd[i]]) << text;
      used[accd[i]] = true;
    }

    char out[64];
    ParseIconLocation(text, out, sizeof(out));
    ASSERT_LT(strlen(out), sizeof(out));
    int32_t tenths;
    char face[32];
    ParseTabEditFont(text, &tenths, face);
    ASSERT_LT(strlen(face), sizeof(face));
    int rgb = ParseRgbTriple(text);
    // -1 marks a text that is no colour; otherwise the value stays within 24 bits.
    ASSERT_TRUE(rgb == -1 || (rgb >= 0 && rgb <= 0xFFFFFF));
    ASSERT_TRUE(HexByteAt(text, (int)(next() % 200)) >= -256);
  }
}

// Only a first start with the system registry on Vista and later moves empty folders
// into the user's application data; the shipped files of the program folder follow the
// settings folder, and a file the user already has there is kept.
TEST(UserFoldersTest, FirstStartGivesEmptyFoldersAHome) {
  // The program folder comes with its trailing backslash, so file names are appended directly
  // further down.
  char program[260];
  GetProgramFolder(program);
  struct Case {
    Backend backend;
    int vista;
    const char* macroBefore;    // in the record and stored
    const char* settingBefore;  // stored; null: none
    bool macroMoved, settingMoved;
  } cases[] = {
      {Backend::Registry, 1, "", nullptr, true, true},
      {Backend::Registry, 1, "D:\\mine\\macro", "D:\\mine\\set", false, false},
      {Backend::Registry, 1, "", "D:\\mine\\set", true, false},
      {Backend::Registry, 1, "D:\\mine\\macro", nullptr, false, true},
      {Backend::Registry, 0, "", nullptr, false, false},
      {Backend::Ini, 1, "", nullptr, false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    index++;
    std::string appData = MakeScratchFolder("AppData");
    // Drops the trailing backslash of the scratch folder, since the paths below add their own.
    appData.pop_back();
    std::string tarnwick = appData + "\\Orvande\\Tarnwick";
    ASSERT_TRUE(BindTestBackend(c.backend, "folders"));
    // Has to come before SetUpUserFolders, which would otherwise work in the real application data
    // folder.
    SetAppDataFolderForTest(appData.c_str());
    // the user's own copy of a shipped file is already there
    CreateDirectoryA((appData + "\\Orvande").c_str(), nullptr);
    // CreateDirectory makes just the last part of a path, so the levels are created one after the
    // other.
    CreateDirectoryA(tarnwick.c_str(), nullptr);
    CreateDirectoryA((tarnwick + "\\Setting").c_str(), nullptr);
    FILE* mine = fopen((tarnwick + "\\Setting\\C-function.hilight").c_str(), "wb");
    fputs("mine", mine);
    fclose(mine);

    std::unique_ptr<SettingsPart> part(new SettingsPart);
    memset(part.get(), 0, sizeof *part);
    // The plus turns the lambdas into plain function pointers; two different lambda types could
    // not share one conditional expression.
    part->host.osIsVistaOrLater = c.vista ? +[](const SettingsHost*) { return 1; } : +[](const SettingsHost*) { return 0; };
    WriteMacroPath(part.get(), c.macroBefore);
    if (c.settingBefore) WriteSettingPathValue(part.get(), c.settingBefore);
    // The macro and the settings folder are decided separately: in the third case the empty macro
    // path moves while the stored settings folder stays.
    SetUpUserFolders(part.get());

    HKEY env = OpenSettingsKey("Env", 0);
    char storedMacro[260];
    ReadSettingStringWide(env, "MacroPath", storedMacro, sizeof storedMacro);
    CloseSettingsKey(env);
    char setting[260];
    ReadSettingPath(setting, sizeof setting);
    std::string macro = c.macroMoved ? tarnwick + "\\Macro" : c.macroBefore;
    EXPECT_EQ(macro, part->live.fields.env.MacroPath) << index;
    EXPECT_EQ(macro, storedMacro) << index;
    // When the macro path is kept, the folder must not be created either.
    EXPECT_EQ(c.macroMoved, GetFileAttributesA((tarnwick + "\\Macro").c_str()) != INVALID_FILE_ATTRIBUTES) << index;
    std::string settingFolder = tarnwick + "\\Setting";
    EXPECT_EQ(c.settingMoved ? settingFolder : std::string(c.settingBefore ? c.settingBefore : ""), setting) << index;
    // the shipped key file is copied; one the program folder lacks is left out quietly
    EXPECT_EQ(c.settingMoved ? ReadWholeFile(std::string(program) + "DEFAULT.KEY") : "",
              ReadWholeFile(settingFolder + "\\DEFAULT.KEY")) << index;
    EXPECT_EQ("", ReadWholeFile(settingFolder + "\\OLD.KEY")) << index;
    EXPECT_EQ("mine", ReadWholeFile(settingFolder + "\\C-function.hilight")) << index;

    FreeSettingsRecord(&part->live);
    SetAppDataFolderForTest(nullptr);
    UnbindTestBackend();
    RemoveFolderTree(appData);
  }
}

}  // namespace

// The line-break block between the environment and a configuration: every field goes
// through, a width that fits no byte is kept as the widest, and a list that fills its
// field (no terminator in the block) ends within it.
TEST(KinsokuRulesTest, FieldsGoThroughTheBlock) {
  // The parentheses set the fields to zero, so a field that the block loses shows up as 0 or as an
  // empty text.
  auto* env = new EnvFields();
  auto* config = new ConfigFields();
  env->Burasage = 2;
  env->CRBurasage = 1;
  env->Wordwrap = 1;
  env->BurasageWidth = 4;
  env->NoDiv = 1;
  strcpy(env->TKin, "!),.");
  strcpy(env->BKin, "([");
  strcpy(env->BurasageStr, ".,");
  KinsokuRules rules;
  KinsokuRulesOfEnv(*env, &rules);
  KinsokuRulesToConfig(rules, config);
  EXPECT_EQ(2, config->Burasage);
  EXPECT_EQ(1, config->CRBurasage);
  EXPECT_EQ(1, config->Wordwrap);
  EXPECT_EQ(4, config->BurasageWidth);
  EXPECT_EQ(1, config->NoDiv);
  EXPECT_STREQ("!),.", config->TKin);
  EXPECT_STREQ("([", config->BKin);
  EXPECT_STREQ(".,", config->BurasageStr);
  // 300 cut to a byte would be 44; the block holds 4 instead.
  config->BurasageWidth = 300;
  KinsokuRulesOfConfig(*config, &rules);
  EXPECT_EQ(4, rules.BurasageWidth);
  // Leaves no terminator in the list, so the conversion has to stop at the size of the target
  // field and end the text there.
  memset(rules.BKin, 'x', sizeof rules.BKin);
  KinsokuRulesToEnv(rules, env);
  EXPECT_EQ(sizeof env->BKin - 1, strlen(env->BKin));
  delete env;
  delete config;
}

// A path longer than the block holds is cut to its 519 characters and the three lists
// still fit behind it; a size word that claims more than the block is bounded by it.
TEST(AutocompBlockTest, PathsAreBoundedAndTheListsKept) {
  // The claimed size of 65535 lies far beyond the array, so code that trusted it would read and
  // write past the end.
  uint8_t block[AUTOCOMP_BLOCK_BYTES] = {};
  block[0] = 0xFF;
  block[1] = 0xFF;   // claims 65535 bytes
  std::vector<uint16_t> longPath(700, 'p');
  longPath.push_back(0);
  AutocompSetPath(block, longPath.data());
  uint16_t read[AUTOCOMP_PATH_CHARS + 10];
  // The buffer has room for ten characters more than a path may have, so a path that was not cut
  // would show in the count.
  AutocompPath(block, read, AUTOCOMP_PATH_CHARS + 10);
  int n = 0;
  while (read[n]) ++n;
  EXPECT_EQ(AUTOCOMP_PATH_CHARS, n);
  const int size = block[0] | (block[1] << 8);
  EXPECT_LE(size, AUTOCOMP_BLOCK_BYTES);
  const uint16_t shorter[] = {'a', 0};
  AutocompSetPath(block, shorter);
  // A shorter path shrinks the block again: "a" and its terminator take 4 bytes as 16-bit
  // characters, and the three empty lists take one byte each.
  EXPECT_EQ(AUTOCOMP_HEAD_BYTES + 4 + 3, block[0] | (block[1] << 8)) << "head, one character, terminator, three empty lists";
}
