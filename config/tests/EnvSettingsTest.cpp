/*
 * Stores raw values under a scratch "Env" key, loads them into a SettingsPart and compares the
 * fields, then saves and reads the key back. The suite runs once per back end; the fixture binds
 * it before a test and unbinds it afterwards. Loading fills the live record, and saving compares
 * it with the snapshot, so a test that expects writes has to change a field after loading. Some
 * tests replace functions in the shared RegistryApi table for a while and restore them before the
 * fixture cleans up through that same table.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/tests/ConfigTestSupport.h"

namespace {

// Writes two hex digits per number, so 23 numbers take 46 characters plus the terminator that the
// last sprintf leaves, well inside the 64 bytes.
std::string OrderText(const uint8_t order[23]) {
  char text[64];
  for (int i = 0; i < 23; i++) sprintf(text + 2 * i, "%02X", order[i]);
  return text;
}

// Owns one SettingsPart per test. The helpers work on the "Env" key under the scratch root, so
// nothing here depends on the settings of the machine.
class EnvSettingsTest : public ::testing::TestWithParam<Backend> {
 protected:
  // The two back ends get different tags, which gives them separate scratch roots. Binding comes
  // first because loading and saving go through whatever is bound.
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(GetParam(), GetParam() == Backend::Ini ? "envini" : "envreg"));
    part = NewPart();
  }
  void TearDown() override {
    DeletePart(part);
    UnbindTestBackend();
  }
  // The memset gives every field a known zero and leaves pointers such as searchPaths null before
  // the first load. It requires SettingsPart to stay plain data: a member with a constructor would
  // be overwritten here.
  static SettingsPart* NewPart() {
    SettingsPart* p = new SettingsPart;
    memset(p, 0, sizeof(*p));
    return p;
  }
  // The live record and the snapshot hold separate allocations, so both are released before the
  // part itself; a plain delete would leave behind what they point to.
  static void DeletePart(SettingsPart* p) {
    FreeSettingsRecord(&p->live);
    FreeSettingsRecord(&p->snapshot);
    delete p;
  }
  // The second argument 1 creates the key when it does not exist yet, so a test can store its
  // first value without preparation.
  void Raw(const char* name, DWORD value) {
    HKEY k = OpenSettingsKey("Env", 1);
    WriteSettingDword(k, name, value);
    CloseSettingsKey(k);
  }
  void RawText(const char* name, const char* text) {
    HKEY k = OpenSettingsKey("Env", 1);
    WriteSettingString(k, name, text);
    CloseSettingsKey(k);
  }
  // Copies the loaded record into the snapshot, making the state just read the base that a later
  // save compares with. A field changed after this call counts as a change.
  void Load() {
    LoadEnvSettings(part);
    CopySettingsRecord(&part->live, &part->snapshot, part);
  }
  // Refers into the live record, so a reference taken once stays valid over later loads and shows
  // the newly loaded values.
  EnvFields& Env() { return part->live.fields.env; }
  SettingsPart* part = nullptr;
};

// Nothing is stored, so the expected numbers are what the loader supplies for absent values,
// including those it unpacks or derives from other defaults.
TEST_P(EnvSettingsTest, EmptyKeyGivesEveryDefault) {
  Load();
  EnvFields& e = Env();
  EXPECT_EQ(e.RepeatDelay, 300);
  EXPECT_EQ(e.RepeatTime, 50);
  EXPECT_EQ(e.UndoBuffer, 4u);
  EXPECT_EQ(e.CacheMax, 4);
  EXPECT_EQ(e.MaxLine, 1000000);
  EXPECT_EQ(e.FileHist, 3);
  EXPECT_EQ(e.TbFlatSize, 150);
  EXPECT_EQ(e.BurasageWidth, 2);
  EXPECT_STREQ(e.TKin, "!),.:;?]}");
  EXPECT_STREQ(e.BKin, "([{");
  EXPECT_STREQ(e.BurasageStr, ".,");
  char order1[64], order2[64];
  FormatAccdOrder(e.AccdOrder, order1, order2);
  EXPECT_STREQ(order2, "");   // the built-in order has the older form
  // These 42 digits name 21 numbers, while AccdOrder holds 23. The older form drops the last two,
  // which a load appends again.
  EXPECT_STREQ(order1, "01030406050207090A0B0C080D0E0F101215161314");
  EXPECT_EQ(OrderText(e.AccdOrder), kDefaultAccdOrder);
  // Indexed by place on the bar and giving the part shown there: part 15 sits at place 10 and
  // parts 10 to 14 move one place on. StatusBarPosition is the inverse, hence position 10 for part
  // 15 below.
  const int32_t kOrder[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 10, 11, 12, 13, 14, 16};
  for (int i = 0; i < 17; i++) EXPECT_EQ(e.StatusBarOrder[i], kOrder[i]) << i;
  EXPECT_EQ(e.StatusBarPosition[15], 10);
  EXPECT_EQ(e.StatusBarOptions[1], 3);
  // defaults of 1, presets of blocks, and the packed values
  EXPECT_EQ(e.XPStyle, 1);
  EXPECT_EQ(e.InputMode, 1);
  EXPECT_EQ(e.Smart, 1);
  EXPECT_EQ(e.LoadBack, 2);
  EXPECT_EQ(e.SmoothLevel, 5);
  EXPECT_EQ(e.LimitationExeNum, 30);
  EXPECT_EQ(e.UrlClick, 2);
  EXPECT_EQ(e.AutoBigSize, 1024000);
  EXPECT_EQ(e.BackupCount, 3);
  EXPECT_EQ(e.ClipHistCount, 100);
  EXPECT_EQ(e.ClipHistOn, 0);
  EXPECT_EQ(e.PreExecCount, 3);
  EXPECT_EQ(e.PreExecOn, 1);
  EXPECT_EQ(e.ShowF, 12);
  EXPECT_EQ(e.OpenDlgKind, 5);
  EXPECT_EQ(e.HistDetailColour, 0xFF0000);
  EXPECT_EQ(e.LeftMarginNumber, 4);
  EXPECT_EQ(e.LeftMarginDot, 8);
  EXPECT_EQ(e.TsvAutoNumber, 50);
  EXPECT_EQ(e.IconBasenameOnly, 0);   // forced off by InactiveBasenameOnly's default 1
  EXPECT_EQ(e.DosCaretInv, 1);
  EXPECT_EQ(std::string(e.RefMark), "> ");
  EXPECT_EQ(e.AutocompEnv[0], 14);
  // A 16-bit number stored low byte first: 500 is 0x01F4, so byte 6 holds 0xF4 and byte 7 holds 1.
  EXPECT_EQ(e.AutocompEnv[6] | (e.AutocompEnv[7] << 8), 500);
  EXPECT_EQ(e.ExEnv1, 1);
  EXPECT_EQ(e.ExEnv2[6], 1);
  EXPECT_EQ(e.ExEnv2[62], 2);
  EXPECT_EQ(e.ExEnv2[67], 6);
  EXPECT_EQ(e.ExEnv2[24], 1);   // inverted flag of a stored 0
  EXPECT_EQ(e.CharFrameMode, 2);
  EXPECT_EQ(e.FindMarkerColors[0].back, 0x4080FFu);
  EXPECT_STREQ(e.AccdFlag, "01011010000000000000000000000");
  EXPECT_EQ(e.TabEditMouse[0], 342);
  EXPECT_EQ(e.TabEditExColour, 0x40C0FFu);
  EXPECT_EQ(e.TabEditEx2 & 0x20, 0x20u);   // the flag migration ran once
  // These counts lie in the record outside EnvFields, yet the same load fills them.
  EXPECT_EQ(part->live.filterRowCount, 20);
  EXPECT_EQ(part->live.openSpecNum, 7);
  EXPECT_EQ(part->live.saveasSpecNum, 13);
  // Has to be a fatal check, because the next line reads the first element.
  ASSERT_GE(part->live.filterAddinCount, 1);
  EXPECT_STREQ(part->live.filterAddins[0].path, "");   // "," split into nothing
}

TEST_P(EnvSettingsTest, ClampsOnReading) {
  // Each case stores one value and names the field it ends up in. Some values are packed:
  // LeftMargin 0x0901 carries 9 in its second byte, which is cut to 7, and TsvAuto 0x0A00 carries
  // 10, cut to 9. The FoundFix cases join two fields as mode * 100 + value, so 200 means mode 2
  // with value 0, and 5 means mode 0 with value 5.
  struct Case {
    const char* name;
    DWORD stored;
    int32_t (*field)(EnvFields&);
    int32_t expected;
  } cases[] = {
      {"RepeatDelay", 50, [](EnvFields& e) { return e.RepeatDelay; }, 100},
      {"RepeatTime", 5, [](EnvFields& e) { return e.RepeatTime; }, 10},
      {"UndoBuffer", 20000, [](EnvFields& e) { return (int32_t)e.UndoBuffer; }, 10240},
      {"UndoBuffer", (DWORD)-5, [](EnvFields& e) { return (int32_t)e.UndoBuffer; }, 10240},   // read unsigned
      {"CacheMax", 5000, [](EnvFields& e) { return e.CacheMax; }, 2000},
      {"MaxLine", 5, [](EnvFields& e) { return e.MaxLine; }, 100000},
      {"MaxLine", 200000000, [](EnvFields& e) { return e.MaxLine; }, 100000000},
      {"BurasageWidth", 9, [](EnvFields& e) { return e.BurasageWidth; }, 4},
      {"FileHist", 50, [](EnvFields& e) { return (int32_t)e.FileHist; }, 20},
      {"EditMark", 7, [](EnvFields& e) { return (int32_t)e.EditMark; }, 1},
      {"OpenDlg", 3, [](EnvFields& e) { return (int32_t)e.OpenDlgKind; }, 5},
      {"OpenDlg", 18, [](EnvFields& e) { return (int32_t)e.OpenDlgKind; }, 8},
      {"TbTarnmbarDll64", 1, [](EnvFields& e) { return (int32_t)e.TbTarnmbarDll64; }, 2},
      {"Sharing", 1, [](EnvFields& e) { return (int32_t)e.SharingMode; }, 32},
      {"Sharing", 7, [](EnvFields& e) { return (int32_t)e.SharingMode; }, 16},
      {"LeftMargin", 0x0901, [](EnvFields& e) { return (int32_t)e.LeftMarginNumber; }, 7},
      {"FoundFix", 3, [](EnvFields& e) { return (int32_t)e.FoundFixMode * 100 + e.FoundFix; }, 200},
      {"FoundFix", 5, [](EnvFields& e) { return (int32_t)e.FoundFixMode * 100 + e.FoundFix; }, 5},
      {"TsvAuto", 0x0A00, [](EnvFields& e) { return e.TsvAutoNumber; }, 9},
      {"LeftMarginDot", 0x1234, [](EnvFields& e) { return (int32_t)e.LeftMarginDot; }, 0x34},
  };
  // One part is reused for all cases, so a load also has to replace whatever the previous case
  // left in the field.
  for (const Case& c : cases) {
    Raw(c.name, c.stored);
    LoadEnvSettings(part);
    EXPECT_EQ(c.field(Env()), c.expected) << c.name << " " << c.stored;
    HKEY k = OpenSettingsKey("Env", 0);
    // Removing the value lets the next case start from defaults again and keeps a stored number
    // from influencing the reading of another one.
    RegistryApi.DeleteValue(k, c.name);
    CloseSettingsKey(k);
  }
  // 150 differs from both the default of 300 and the lower limit of 100, so it can only result
  // from parsing the text.
  RawText("RepeatDelay", "150");   // a number stored as text
  LoadEnvSettings(part);
  EXPECT_EQ(Env().RepeatDelay, 150);
}

// Covers values that are read together, where one decides what another means, and checks that a
// save puts them back in their stored form.
TEST_P(EnvSettingsTest, CombinedValues) {
  Raw("PreExecMax", 5);
  // The second byte, 0x14, is the count 20 and the low byte is the switch. This count wins over
  // the 5 in PreExecMax.
  Raw("PreExec", 0x1401);
  Raw("EnableWinPos", 0);
  // With EnableWinPos at 0, the 6 is a code and not a coordinate: it loads as StartPosMode 2, both
  // coordinates become 0 and the 99 is dropped. Saving turns the mode back into 6.
  Raw("WindowPosX", 6);
  Raw("WindowPosY", 99);
  // Puts part 0x0F, which is 15, first with option 1. Parts the text does not name are filled in
  // afterwards: part 0 comes second and part 16 stays last.
  RawText("StatusBarInfo", "0F010000");
  // An order has to name each number once. A repeat rejects the whole text and the built-in order
  // is used, instead of keeping the numbers that were good.
  RawText("AccdOrder2", "0101");   // a repeated number
  Load();
  EXPECT_EQ(Env().PreExecCount, 20);
  EXPECT_EQ(Env().PreExecOn, 1);
  EXPECT_EQ(Env().StartPosMode, 2);
  EXPECT_EQ(Env().WindowPosX, 0);
  EXPECT_EQ(Env().WindowPosY, 0);
  EXPECT_EQ(Env().StatusBarOrder[0], 15);
  EXPECT_EQ(Env().StatusBarOptions[15], 1);
  EXPECT_EQ(Env().StatusBarOrder[1], 0);
  EXPECT_EQ(Env().StatusBarOrder[16], 16);
  EXPECT_EQ(OrderText(Env().AccdOrder), kDefaultAccdOrder);
  // Without a changed field the save would write nothing and the queries below would see the raw
  // values stored above.
  Env().RepeatDelay = 400;
  SaveEnvSettings(part);
  HKEY k = OpenSettingsKey("Env", 0);
  EXPECT_EQ(QuerySettingDword(k, "PreExec", 0), 0x1401u);
  // PreExecMax is written as 10 although the count is 20; the full count travels in PreExec.
  EXPECT_EQ(QuerySettingDword(k, "PreExecMax", 0), 10u);
  EXPECT_EQ(QuerySettingDword(k, "EnableWinPos", 9), 0u);
  EXPECT_EQ(QuerySettingDword(k, "WindowPosX", 0), 6u);
  char text[407];
  ReadSettingString(k, "StatusBarInfo", text, sizeof(text));
  // part 15 first, then part 0, whose option byte was not named
  EXPECT_EQ(std::string(text).substr(0, 16), "0F01000000000000");
  CloseSettingsKey(k);

  // The older 21-number order is taken with the two new analysers appended.
  RawText("AccdOrder2", "");
  // The empty AccdOrder2 leaves the choice to AccdOrder. The text begins 03 01 where the built-in
  // order begins 01 03, so falling back to the default would show.
  RawText("AccdOrder", "03010406050207090A0B0C080D0E0F101215161314");
  LoadEnvSettings(part);
  EXPECT_EQ(OrderText(Env().AccdOrder), "03010406050207090A0B0C080D0E0F1012151613141B1C");
}

// A save is all or nothing: an unchanged record causes no writes, deletions or key creations,
// while one changed field causes the whole set of values to be written.
TEST_P(EnvSettingsTest, SaveWritesNothingWhenUnchanged) {
  LoadEnvSettings(part);   // leaves the snapshot equal to what it read
  CountingRegistry counter;
  // The counter is not initialised here and is reused below, so this call has to set the counts to
  // zero as well as wrap the table.
  BeginCountingRegistry(&counter);
  SaveEnvSettings(part);
  EndCountingRegistry(&counter);
  EXPECT_EQ(counter.sets, 0);
  EXPECT_EQ(counter.deletes, 0);
  EXPECT_EQ(counter.creates, 0);
  // One field differs now, yet more than 100 writes are expected, because the comparison is made
  // for the record as a whole and not per value.
  Env().CaretKeeps = 6;
  BeginCountingRegistry(&counter);
  SaveEnvSettings(part);
  EndCountingRegistry(&counter);
  EXPECT_GT(counter.sets, 100);
  // The save refreshed the snapshot: a second save is quiet again.
  BeginCountingRegistry(&counter);
  SaveEnvSettings(part);
  EndCountingRegistry(&counter);
  EXPECT_EQ(counter.sets, 0);
}

// Changes a wide mix of fields away from their defaults, so a value lost on the way comes back as
// its default and shows up in the byte comparison.
TEST_P(EnvSettingsTest, SaveThenLoadGivesTheSameRecord) {
  Load();
  EnvFields& e = Env();
  e.RepeatDelay = 250;
  e.UndoBuffer = 512;
  e.SrchSel[1] = 0;
  e.SrchSel[2] = 1;
  e.MemoryWord[2] = 1;
  e.BackupFlagF = 1;
  e.BackupMode = 2;
  e.BackupKind = 3;
  e.IntensiveBackup = 1;
  e.FoundFixMode = 2;
  e.HistDetailC = 1;
  e.HistDetailColour = 0x00ABCD;
  e.ClipHistOn = 1;
  e.ClipHistCount = 40;
  e.ClipHistFlags[2] = 1;
  e.PreExecCount = 25;
  e.OpenDlgKind = 7;
  // With EnableWinPos on, the two coordinates are real positions and have to come back, unlike the
  // coded 6 in CombinedValues.
  e.StartPosMode = 1;
  e.EnableWinPos = 1;
  e.WindowPosX = 120;
  e.WindowPosY = 80;
  e.DefaultEncode = 0xC5;
  e.DefaultEncodeOption = 2;
  e.OpenEncodeWarning2 = 0;
  e.OpenEncodeWarningFlag = 1;
  e.CompfileFirst = 0;
  e.TwnetexDetail[8] = 0;
  e.TwnetexDetailKept = 5 << 12;
  e.ExEnv2[24] = 0;
  e.ExEnv2[50] = 9;
  e.ExEnv2[38] = 1;
  e.CharFrameMode = 1;
  e.ExEnv2[13] |= 0x40;   // bytes 10-13 are always saved with bit 30
  // Exchanges the first number with the 22nd: the default has 1 in front and 27 (0x1B) at index
  // 21. The order still names each number once; a repeat would be rejected on loading.
  e.AccdOrder[0] = 27;   // not the older form: AccdOrder2 carries the whole order
  e.AccdOrder[21] = 1;
  e.AccdFlag[27] = '1';
  // Places 0 and 3 hold parts 0 and 3 by default, so this is an exchange too and no part appears
  // twice.
  e.StatusBarOrder[0] = 3;
  e.StatusBarOrder[3] = 0;
  e.StatusBarOptions[3] = 2;
  // Positions are derived from the order. After editing the order by hand they have to be rebuilt,
  // or the record would differ from the loaded one, which has matching positions.
  StatusBarOrderToPositions(e.StatusBarOrder, e.StatusBarPosition);
  e.TabEditFontSize = 105;
  strcpy(e.TabEditFontFace, "Arial");
  strcpy(e.TKin, "!)");
  e.RefMarkLength = 2;
  strcpy(e.RefMark, ">>");
  e.FindMarkerColors[2].back = 0x010203;
  // The record owns this block from here on and it is released together with the record, so a
  // literal or a stack buffer must not be put here.
  part->live.searchPaths[0] = static_cast<char*>(LocalAlloc(LPTR, 260));
  strcpy(part->live.searchPaths[0], "C:\\inc");
  SaveEnvSettings(part);

  // A second part that starts from zeros: a field that is not stored or not read differs here,
  // where reloading into the first part could hide it behind the old value.
  SettingsPart* other = NewPart();
  LoadEnvSettings(other);
  // Compares every byte, including padding and what lies behind the end of a text. The loop below
  // then gives the offsets, from which the field can be found.
  EXPECT_EQ(memcmp(&other->live.fields.env, &part->live.fields.env, sizeof(EnvFields)), 0);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&other->live.fields.env);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&part->live.fields.env);
  for (size_t i = 0; i < sizeof(EnvFields); i++)
    if (a[i] != b[i]) ADD_FAILURE() << "first differing byte at offset " << i;
  // The configuration group follows the environment only after a load; reload to compare the rest.
  LoadEnvSettings(part);
  EXPECT_EQ(SettingsRecordDiffers(&other->live, &part->live), 0);
  ASSERT_NE(other->live.searchPaths[0], nullptr);
  EXPECT_STREQ(other->live.searchPaths[0], "C:\\inc");
  DeletePart(other);
}

// The blocks may be longer than the fields cover. ExEnv2 is understood up to byte 77 and ExEnv up
// to byte 5; what follows has to be carried through a load and a save unchanged.
TEST_P(EnvSettingsTest, UnknownBytesOfBinaryBlocksSurviveASave) {
  unsigned char stored[100];
  // Byte i holds i + 1, so no byte is zero and each value tells its own position. Byte 27 starts
  // as 28 and byte 13 as 14, which makes the changes forced by the save visible.
  for (int i = 0; i < 100; i++) stored[i] = (unsigned char)(i + 1);
  HKEY k = OpenSettingsKey("Env", 1);
  WriteSettingBinary(k, "ExEnv2", stored, 100);
  WriteSettingBinary(k, "ExEnv", stored, 9);
  CloseSettingsKey(k);
  Load();
  // Makes the record differ from the snapshot, so the blocks really are written again and the
  // checks do not just read the original bytes.
  Env().RepeatDelay = 777;
  SaveEnvSettings(part);
  unsigned char back[100];
  int got = 0;
  k = OpenSettingsKey("Env", 0);
  ASSERT_EQ(ReadSettingBinary(k, "ExEnv2", back, 100, &got), 1);
  EXPECT_EQ(got, 100);
  EXPECT_EQ(memcmp(back + 78, stored + 78, 22), 0);
  EXPECT_EQ(back[27], 0);                         // always written as 0
  EXPECT_EQ(back[13] & 0x40, 0x40);               // saved with bit 30 of bytes 10-13
  ASSERT_EQ(ReadSettingBinary(k, "ExEnv", back, 9, &got), 1);
  EXPECT_EQ(got, 9);
  EXPECT_EQ(memcmp(back + 6, stored + 6, 3), 0);
  CloseSettingsKey(k);
}

// Test suites are expanded when the test program starts, so the TEST_P bodies further down run for
// both back ends too, although they follow this line.
INSTANTIATE_TEST_SUITE_P(Backends, EnvSettingsTest, ::testing::Values(Backend::Registry, Backend::Ini),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           // Becomes the suffix of the test name, so it has to be unique per back
                           // end and made of letters, digits or underscores.
                           return info.param == Backend::Ini ? "Ini" : "Registry";
                         });

}  // namespace

namespace {

// Every packed option survives a save and a load, in any combination.
TEST_P(EnvSettingsTest, RandomPackedOptionsRoundTrip) {
  Load();
  EnvFields& e = Env();
  // A run of count neighbouring bytes, each holding a switch of 0 or 1. The pointers lead into the
  // live record, so writing through them changes what the next save stores.
  struct Flags {
    uint8_t* at;
    int count;
  } flags[] = {
      {e.SrchSel, 4},        {e.MemoryWord, 3},        {e.SearchDetail, 4},     {e.LeftMarginFlags, 4},
      {e.Blink, 2},          {e.SmoothEdit, 2},        {e.TwnetexDetail, 10},   {e.GrepDlgFlags, 7},
      {e.DeleteAtNull, 4},   {e.Compfile, 5},          {e.TsvAutoFlags, 4},     {e.NewFilePrompt, 2},
      {e.DragDropClear, 2},  {e.ShowCaps, 3},          {e.HistOpenRecycleEncode, 2}, {e.AutoJisPaste, 2},
      {e.AutoSaveDesktop, 2}, {e.TagsCmode, 2},        {e.ExplorerMossgate, 2}, {e.AutoBigFlags, 2},
      {e.ClipHistFlags, 3},  {&e.HistDetailA, 1},      {&e.HistDetailB, 1},     {&e.HistDetailC, 1},
      {&e.HistDetailD, 1},   {&e.CompfileFirst, 1},    {&e.HorzScrollWanted, 1}, {&e.HorzScroll2, 1},
      {&e.DosCaretInv, 1},   {&e.FileHistShowingFlag, 1}, {&e.ClipHistOn, 1},  {&e.PreExecOn, 1},
      {&e.OpenEncodeWarning, 1}, {&e.OpenEncodeWarningFlag, 1}, {&e.OpenEncodeWarning2, 1},
      {&e.Maniac, 1},        {&e.Wordwrap, 1},         {&e.SenseBom, 1},        {&e.StatusBar, 1},
  };
  // A fixed start value repeats the same combinations on every run, so a reported round can be
  // reproduced.
  unsigned state = 12345;
  for (int round = 0; round < 6; round++) {
    for (const Flags& f : flags)
      for (int i = 0; i < f.count; i++) {
        // Unsigned arithmetic wraps by definition. Bit 16 is used because the lowest bits of such
        // a generator repeat after very few steps; bit 0 would simply alternate.
        state = state * 1103515245u + 12345u;
        f.at[i] = (state >> 16) & 1;
      }
    // All warnings off leaves nothing to tell W2 from W: the stored value is 0 then.
    if (!e.OpenEncodeWarning && !e.OpenEncodeWarningFlag) e.OpenEncodeWarning2 = 0;
    e.ExEnv2[13] |= 0x40;
    e.HorzScrollShown = e.HorzScrollWanted;   // derived on loading (tab mode is 0 here)
    SaveEnvSettings(part);
    SettingsPart* other = NewPart();
    LoadEnvSettings(other);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&other->live.fields.env);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
    for (size_t i = 0; i < sizeof(EnvFields); i++)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "round " << round << ": offset " << i << " read back " << (int)a[i] << ", saved "
                      << (int)b[i];
        // One offset per round is enough to find the field; a shifted block would otherwise report
        // hundreds of bytes.
        break;
      }
    DeletePart(other);
  }
}

}  // namespace

namespace {

// Every value of the environment, by the names other processes read.
const char* const written[] = {
      "Maniac", "XPStyle", "HorzScroll", "VertScroll", "LastWinPos", "WindowPosX", "WindowPosY", "WindowSizeX",
      "WindowSizeY", "EnableWinPos", "AccelCursor", "RepeatDelay", "RepeatTime", "PasteCursorFix", "UndoBuffer",
      "CacheMax", "LeaveTemp", "LoadBack", "Prefetch", "AutoBig", "AutoBigSize", "NoKKCCtrl", "CursorBreakCR",
      "ExScroll", "NewScroll", "SmoothScroll", "SmoothLevel", "SmoothPage", "SmoothEdit", "FastScroll",
      "NotFoundPrompt", "FoundFix", "DosCaret", "Half", "Blink", "CaretKeeps", "InactiveClick", "SrchSel",
      "DontMoveCur", "NumWord", "StrictWord", "MemoryWord", "SearchDetail", "SearchCursorNext", "LeftMargin",
      "LeftMarginDot", "TopMarginDot", "EditMark", "ClrUpdMark", "CaretTab", "AutoShrink", "SuperMax",
      "NewWithActivate", "AutoSaveDesktop", "BackupPath", "BackupEnv", "IntensiveBackup", "EucDrives",
      "EucDrivesMsg", "TacidOpen", "TagsSearchRoot", "TagsCmode", "Smart", "Float", "TabEditCommFrame", "TabEdit",
      "TabEditMouse", "TabEditFont", "TabEditEx", "TabEditEx2", "NewFilePrompt", "SelectFound", "ShowSelectedArea",
      "SearchFollowActive", "UseRefCopy", "RefMark", "Arrow", "FileHist", "RecentDocs", "FileHistShowing",
      "HistDetail", "DynSrch", "FileCaseSense", "ShrinkPathName", "UrlClick", "CopyClear", "DragDropClear",
      "Mybrowser", "Mymailer", "MybrowserPath", "MymailerPath", "FullPath", "IconBasenameOnly",
      "InactiveBasenameOnly", "ShowCaps", "SingleDragDrop", "ShowCharCode", "ShowCharCodeType", "LimitationExe",
      "LimitationExeNum", "BuggyTextOut", "BuggyRuler", "OpenDlg", "ExplorerMossgate", "UseTwnetex",
      "TwnetexDetail", "UseBinaryMode", "GrepDlg", "GrepSkipExt", "Resident", "ResidentHotKey", "PreExecMax",
      "PreExec", "ShowF", "FnFlat", "StatusBar", "DockingStatusBar", "StatusBarInfo", "OvwtCR", "PosType",
      "AutoSaveUpdates", "AutoSaveTime", "FloppyAutoSave", "ClearUpdates", "TempAutoSave", "TempAutoSaveFolder",
      "KKCUndo", "ClipHistNum", "ClipHist", "ClipHistFlag", "ClipHistHotKey", "AutoCharCode", "AccdFlag",
      "AccdFlag2", "AccdOrder2", "AccdOrder", "AutoCharCodeAllTry", "AutoCharCodeListUp", "HistOpenRecycleEncode",
      "DefaultEncode", "OpenEncodeWarning", "NullCharConv", "SenseXmlLoad", "SenseHtmlLoad", "SenseBom",
      "SenseXmlSave", "ConvertCharsetPrompt", "AutoJisPaste", "MaxLine", "InputMode", "FillTabAtFree",
      "StripEmptySpace", "SwitchNo", "MarkClear", "EnableMarkMessage", "OutputStderr", "DeleteAtNull", "Sharing",
      "SpecialFlags", "Timestamp", "DupOpen", "Burasage", "Wordwrap", "NoDiv", "CRBurasage", "BurasageWidth",
      "TKin", "BKin", "BurasageStr", "PrintType", "PrintAddin", "Linkscout", "Compfile", "AutocompEnv",
      "AutocompEnv2", "ExEnv", "ExEnv2", "FindMarkerColors", "TsvAuto", "FailEncodeChar", "DWrite", "DWriteConfig",
      "SenseReturn", "X64"};
// Values that LoadEnvSettings reads but SaveEnvSettings leaves alone. One test below expects them
// to be absent after a save, another expects a load to ask for them, so a new value belongs in
// either this list or the one above.
const char* const ownWriters[] = {"SortByName", "NotCUA", "TbDesignModule", "UseTbDesignModule", "TbFlat",
                                    "TbTarnmbarDll64", "JreDll64", "MacroPath", "AutoCharCodeDetail", "SearchPath"};

// The saver writes every environment value except those kept by their own writers;
// another process reads them by these names.
TEST_P(EnvSettingsTest, SaveWritesEveryValueByItsName) {
  Load();
  Env().RepeatDelay = 301;   // something changed
  SaveEnvSettings(part);
  HKEY k = OpenSettingsKey("Env", 0);
  for (const char* name : written) {
    DWORD type = 0, size = 0;
    // No data buffer is passed, so the call succeeds for an existing value of whatever type and
    // size: the test is about presence, not content.
    EXPECT_EQ(RegistryApi.QueryValueEx(k, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << name;
  }
  for (const char* name : ownWriters)
    EXPECT_NE(RegistryApi.QueryValueEx(k, name, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << name;
  CloseSettingsKey(k);
  HKEY filters = OpenSettingsKey("Env\\Filter64", 0);
  // The filters have a subkey of their own. The fallback of 0 makes an absent value fail here.
  EXPECT_EQ(QuerySettingDword(filters, "c", 0), 1u);
  CloseSettingsKey(filters);
}

}  // namespace

namespace {

// A window that keeps its toolbar or function-key bar state for its lifetime neither
// reads nor writes those values.
TEST_P(EnvSettingsTest, OverriddenBarsKeepTheirState) {
  HKEY k = OpenSettingsKey("Env", 1);
  WriteSettingDword(k, "Smart", 0);
  WriteSettingDword(k, "ShowF", 5);
  CloseSettingsKey(k);
  part->toolbarOverridden = 1;
  part->fnBarOverridden = 1;
  // Both fields are set to something other than the stored 0 and 5, so they show whether the load
  // left them alone.
  Env().Smart = 1;
  Env().ShowF = 9;
  LoadEnvSettings(part);
  EXPECT_EQ(Env().Smart, 1);
  EXPECT_EQ(Env().ShowF, 9);
  Env().RepeatDelay = 999;
  SaveEnvSettings(part);
  k = OpenSettingsKey("Env", 0);
  // The fallback 7 was not stored by anyone, so a value deleted by the save cannot pass for an
  // untouched one.
  EXPECT_EQ(QuerySettingDword(k, "Smart", 7), 0u);
  EXPECT_EQ(QuerySettingDword(k, "ShowF", 7), 5u);
  CloseSettingsKey(k);
  // With the marks cleared the next load takes the stored 0 and 5 again.
  part->toolbarOverridden = part->fnBarOverridden = 0;
  LoadEnvSettings(part);
  EXPECT_EQ(Env().Smart, 0);
  EXPECT_EQ(Env().ShowF, 5);
}

}  // namespace

namespace {

// The replaced table entry has a fixed signature with no room for a context pointer, so the
// recorder finds its list and the original function through these globals.
std::vector<std::string>* g_queried;
RegQueryValueExFn g_realQuery;
// Notes the name and passes the call on unchanged, so the load behaves as usual. A null name asks
// for the key's default value and is not recorded.
LONG WINAPI RecordingQuery(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  if (n) g_queried->push_back(n);
  return g_realQuery(k, n, r, t, d, s);
}

TEST_P(EnvSettingsTest, LoadReadsEveryValue) {
  std::vector<std::string> queried;
  g_queried = &queried;
  g_realQuery = RegistryApi.QueryValueEx;
  CloseSettingsKey(OpenSettingsKey("Env", 1));   // reads need an existing key
  RegistryApi.QueryValueEx = RecordingQuery;
  LoadEnvSettings(part);
  // Has to happen before the test ends: the recorder writes into a local vector, and the fixture's
  // clean-up still uses the table.
  RegistryApi.QueryValueEx = g_realQuery;
  auto wasRead = [&](const char* name) {
    for (const std::string& q : queried)
      if (q == name) return true;
    return false;
  };
  // Texts read with the wide functions reach the system registry directly; through the
  // INI library they pass the table like every other value.
  const char* const wide[] = {"BackupPath", "SearchPath", "TbDesignModule", "MybrowserPath", "MymailerPath",
                              "MacroPath"};
  auto isWide = [&](const char* name) {
    for (const char* w : wide)
      if (!strcmp(w, name)) return true;
    return false;
  };
  for (const char* name : written)
    if (g_fRegIni || !isWide(name)) { EXPECT_TRUE(wasRead(name)) << name; }
  for (const char* name : ownWriters)
    if (g_fRegIni || !isWide(name)) { EXPECT_TRUE(wasRead(name)) << name; }
  // Search paths are also looked up under numbered names, the first of them ending in 000.
  if (g_fRegIni) { EXPECT_TRUE(wasRead("SearchPath000")); }
}

}  // namespace
