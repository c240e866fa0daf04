/*
 * Runs the settings store's read, write, delete and rename calls against both the registry and an
 * INI backend, so the two must behave alike. The parameterised fixture binds a backend and opens
 * one key; tests can put raw values in through RegistryApi and read them back through the typed
 * calls. The string helpers are checked without a store, and the splitting of long lists into
 * pieces is checked on the INI backend alone.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "config/tests/ConfigTestSupport.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

class SettingsStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(GetParam(), GetParam() == Backend::Ini ? "ini" : "reg"));
    key = OpenSettingsKey("Env", 1);
    ASSERT_NE(key, nullptr);
  }
  // The key is closed while its backend is still bound. When SetUp fails early the key is null,
  // which CloseSettingsKey accepts.
  void TearDown() override {
    CloseSettingsKey(key);
    UnbindTestBackend();
  }
  // Writes past the typed calls, so a test can store a type and size of its choice. A failed
  // ASSERT leaves just this helper, not the test that called it.
  void Raw(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegistryApi.SetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  HKEY key = nullptr;
};

TEST_P(SettingsStoreTest, NumbersReadFromEveryStoredShape) {
  DWORD seven = 7;
  unsigned char blob40[40] = {1, 2, 3, 4};
  Raw("Dw", REG_DWORD, &seven, 4);
  Raw("Text123", REG_SZ, "123", 4);
  Raw("TextNeg", REG_SZ, "-15x", 5);
  Raw("TextAbc", REG_SZ, "abc", 4);
  Raw("Blob40", REG_BINARY, blob40, 40);
  Raw("Blob4", REG_BINARY, blob40, 4);
  // Text is read as a leading number: "-15x" gives -15, and "abc" gives 0 and not the default.
  // Binary and missing values give the default, here 99.
  struct Case {
    const char* name;
    DWORD expected;
  } cases[] = {
      {"Dw", 7}, {"Text123", 123}, {"TextNeg", (DWORD)-15}, {"TextAbc", 0},
      // a block too large for the number buffer and a block that is not a number
      {"Blob40", 99}, {"Blob4", 99}, {"Missing", 99},
  };
  for (const Case& c : cases) EXPECT_EQ(QuerySettingDword(key, c.name, 99), c.expected) << c.name;
  EXPECT_EQ(QuerySettingDword(nullptr, "Dw", 42u), 42u);
}

TEST_P(SettingsStoreTest, StringsAreNeverTruncated) {
  Raw("Long", REG_SZ, "0123456789abcdef", 17);
  DWORD five = 5;
  Raw("Number", REG_DWORD, &five, 4);
  char buffer[16];
  strcpy(buffer, "keep");
  // The value needs 17 bytes with its terminator. A 16-byte buffer gets no partial text: the
  // result is 0 and "keep" is wiped out.
  EXPECT_EQ(ReadSettingString(key, "Long", buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  char big[17];
  EXPECT_EQ(ReadSettingString(key, "Long", big, sizeof(big)), 17);
  EXPECT_STREQ(big, "0123456789abcdef");
  EXPECT_EQ(ReadSettingString(key, "Number", big, sizeof(big)), 0);
  // LoadSettingString keeps the caller's default for a missing or unreadable value.
  strcpy(buffer, "default");
  LoadSettingString(key, "Missing", buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "default");
  LoadSettingString(key, "Long", buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "default");
  strcpy(buffer, "x");
  EXPECT_EQ(ReadSettingString(nullptr, "Long", buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_P(SettingsStoreTest, BinaryBlocksAreCutNotRefused) {
  unsigned char stored[30];
  for (int i = 0; i < 30; i++) stored[i] = (unsigned char)(i + 1);
  Raw("B30", REG_BINARY, stored, 30);
  unsigned char buffer[20] = {};
  int got = -1;
  // Unlike a string, a block longer than the buffer is cut: 20 of 30 bytes arrive, the result is
  // 1, and got is the number copied, not the stored size.
  EXPECT_EQ(ReadSettingBinary(key, "B30", buffer, 20, &got), 1);
  EXPECT_EQ(got, 20);
  EXPECT_EQ(memcmp(buffer, stored, 20), 0);
  EXPECT_EQ(QuerySettingSize(key, "B30"), 30);
  EXPECT_EQ(QuerySettingSize(key, "Missing"), 0);
  EXPECT_EQ(ReadSettingBinary(key, "Missing", buffer, 20, &got), 0);

  // The pointer must be null or an earlier result, since a call frees the old block. The new block
  // has two zero bytes past size, enough to end either byte text or UTF-16 text.
  void* block = nullptr;
  int size = -1;
  ReadSettingBlob(key, "B30", &block, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(static_cast<unsigned char*>(block)[30], 0);
  EXPECT_EQ(static_cast<unsigned char*>(block)[31], 0);
  ReadSettingBlob(key, "Missing", &block, &size);   // frees the old block
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0);
}

TEST_P(SettingsStoreTest, PatchKeepsBytesOtherVersionsWrote) {
  unsigned char stored[100];
  for (int i = 0; i < 100; i++) stored[i] = (unsigned char)(0xA0 + i % 16);
  Raw("ExEnv2", REG_BINARY, stored, 100);
  unsigned char mine[78];
  memset(mine, 0x11, sizeof(mine));
  // The first 78 of the 100 stored bytes are replaced and the last 22 kept, so data past the known
  // size survives a save.
  ASSERT_EQ(PatchSettingBinary(key, "ExEnv2", mine, 78), 1);
  unsigned char back[100];
  int got = 0;
  ASSERT_EQ(ReadSettingBinary(key, "ExEnv2", back, 100, &got), 1);
  EXPECT_EQ(got, 100);
  EXPECT_EQ(memcmp(back, mine, 78), 0);
  EXPECT_EQ(memcmp(back + 78, stored + 78, 22), 0);
  // A shorter stored block grows to the known size.
  Raw("Short", REG_BINARY, stored, 3);
  ASSERT_EQ(PatchSettingBinary(key, "Short", mine, 78), 1);
  EXPECT_EQ(QuerySettingSize(key, "Short"), 78);
}

TEST_P(SettingsStoreTest, WideTextRoundTripKeepsCharactersOutsideTheCodePage) {
  // "C:\" + U+00E9 (no cp932 form, kept as an escape) + a kanji + "\x"
  const WCHAR wide[] = {L'C', L':', L'\\', 0x00E9, 0x6F22, L'\\', L'x', 0};
  char internal[64];
  WideToInternalZ(internal, wide);
  ASSERT_TRUE(WriteSettingStringWide(key, "MacroPath", internal));
  char back[260];
  EXPECT_EQ(ReadSettingStringWide(key, "MacroPath", back, sizeof(back)), (int)strlen(internal) + 1);
  EXPECT_STREQ(back, internal);
  EXPECT_EQ(ReadSettingStringWide(key, "Missing", back, sizeof(back)), 0);
  EXPECT_STREQ(back, "");
}

TEST_P(SettingsStoreTest, ColoursAsText) {
  // Red is the low byte: 0x00FF8001 is red 1, green 128, blue 255. The value -1 can mean failure
  // because a colour does not go above 0xFFFFFF.
  ASSERT_TRUE(WriteSettingRgb(key, "Colour", 0x00FF8001));
  char text[32];
  ReadSettingString(key, "Colour", text, sizeof(text));
  EXPECT_STREQ(text, "1 128 255");
  EXPECT_EQ(ReadSettingRgb(key, "Colour"), 0x00FF8001);
  WriteSettingString(key, "Bad", "1 2");
  EXPECT_EQ(ReadSettingRgb(key, "Bad"), -1);
  EXPECT_EQ(ReadSettingRgb(key, "Missing"), -1);
}

TEST_P(SettingsStoreTest, ProductKeyAndKeyDeletion) {
  HKEY product = OpenSettingsKey(nullptr, 0);
  ASSERT_NE(product, nullptr);
  WriteSettingDword(product, "RegVer", 3);
  CloseSettingsKey(product);
  HKEY viaPath = nullptr;
  ASSERT_EQ(RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, TestRootKeyPath().c_str(), 0, KEY_READ, &viaPath),
            ERROR_SUCCESS);
  EXPECT_EQ(QuerySettingDword(viaPath, "RegVer", 0), 3u);
  RegistryApi.CloseKey(viaPath);

  EXPECT_EQ(OpenSettingsKey("NoSuchKey", 0), nullptr);
  CloseSettingsKey(OpenSettingsKey("Leaf", 1));
  CloseSettingsKey(OpenSettingsKey("Parent\\Child", 1));
  DeleteSettingsKey("Leaf");
  DeleteSettingsKey("Parent");   // has a subkey: stays
  EXPECT_EQ(OpenSettingsKey("Leaf", 0), nullptr);
  HKEY parent = OpenSettingsKey("Parent", 0);
  EXPECT_NE(parent, nullptr);
  CloseSettingsKey(parent);

  char path[300];
  EXPECT_EQ(ConfigKeyPath(path, "Missing", 0), 0);
  EXPECT_STREQ(path, "Default");
  CloseSettingsKey(OpenSettingsKey("Config\\Text", 1));
  EXPECT_EQ(ConfigKeyPath(path, "Text", 0), 1);
  EXPECT_STREQ(path, "Config\\Text");
  EXPECT_EQ(ConfigKeyPath(path, "", 0), 0);
}

// The old name is matched without regard to case, so "PLAIN" under ".log" changes too. ".c" keeps
// its value because the name differs, and "Other" because that key is neither an extension nor one
// of the two named keys.
TEST_P(SettingsStoreTest, RenameRewritesOnlyExtensionsGrepAndExeresult) {
  struct Entry {
    const char* subkey;
    const char* before;
    const char* after;
  } entries[] = {
      {".txt", "Plain", "Prose"}, {".log", "PLAIN", "Prose"}, {".c", "C", "C"},
      {"grep", "plain", "Prose"}, {"exeresult", "Plain", "Prose"}, {"Other", "Plain", "Plain"},
  };
  for (const Entry& e : entries) {
    HKEY k = OpenSettingsKey(e.subkey, 1);
    WriteSettingString(k, nullptr, e.before);
    CloseSettingsKey(k);
  }
  RenameConfigReferences("Plain", "Prose");
  for (const Entry& e : entries) {
    HKEY k = OpenSettingsKey(e.subkey, 0);
    char value[64];
    ReadSettingString(k, nullptr, value, sizeof(value));
    EXPECT_STREQ(value, e.after) << e.subkey;
    CloseSettingsKey(k);
  }
}

struct ListSource {
  std::vector<std::string> items;
};
// Hands out a pointer into the string, with no copy, so the items must outlive the save. The index
// is not checked, so the count given to SaveNumberedList must not exceed the number of items.
static int ItemAt(void* context, int index, const void** data, int* size) {
  ListSource* s = static_cast<ListSource*>(context);
  *data = s->items[index].data();
  *size = (int)s->items[index].size();
  return 1;
}

TEST_P(SettingsStoreTest, NumberedListsDeleteWhatALongerListLeft) {
  ListSource five{{"a", "b", "c", "d", "e"}};
  SaveNumberedList("Tarnwick.dat\\Bookmark", 5, ItemAt, &five, 0);
  ListSource three{{"x", "y", "z"}};
  SaveNumberedList("Tarnwick.dat\\Bookmark", 3, ItemAt, &three, 0);
  HKEY k = OpenSettingsKey("Tarnwick.dat\\Bookmark", 0);
  EXPECT_EQ(QuerySettingDword(k, "c", 0), 3u);
  EXPECT_EQ(QuerySettingSize(k, "002"), 1);
  EXPECT_EQ(QuerySettingSize(k, "003"), 0);
  EXPECT_EQ(QuerySettingSize(k, "004"), 0);
  CloseSettingsKey(k);

  ListSource marks;
  for (int i = 0; i < 120; i++) marks.items.push_back(std::string(26, (char)('A' + i % 26)));
  // The last argument 1 splits the count, with up to 64 in "c" and the rest in "c2", and uses
  // names of at least two digits. The save of 70 stores 64 and 6 and has to remove what the 120
  // list left from "70" on.
  SaveNumberedList("MarkDlg", 120, ItemAt, &marks, 1);
  SaveNumberedList("MarkDlg", 70, ItemAt, &marks, 1);
  k = OpenSettingsKey("MarkDlg", 0);
  EXPECT_EQ(QuerySettingDword(k, "c", 0), 64u);
  EXPECT_EQ(QuerySettingDword(k, "c2", 0), 6u);
  EXPECT_EQ(QuerySettingSize(k, "00"), 26);
  EXPECT_EQ(QuerySettingSize(k, "69"), 26);
  EXPECT_EQ(QuerySettingSize(k, "70"), 0);
  EXPECT_EQ(QuerySettingSize(k, "100"), 0);   // written by the 120 list, removed by the 70 one
  CloseSettingsKey(k);
  char name[8];
  MarkValueName(name, 99);
  EXPECT_STREQ(name, "99");
  MarkValueName(name, 119);
  EXPECT_STREQ(name, "119");
}

TEST_P(SettingsStoreTest, NullKeyWritesFail) {
  EXPECT_EQ(WriteSettingDword(nullptr, "x", 1), 0);
  EXPECT_EQ(WriteSettingString(nullptr, "x", "y"), 0);
  EXPECT_EQ(WriteSettingStringWide(nullptr, "x", "y"), 0);
  // WriteSettingBinary returns an error code, where the calls above return 0 on failure, so its
  // check is the other way round.
  EXPECT_NE(WriteSettingBinary(nullptr, "x", "y", 1), ERROR_SUCCESS);
  CloseSettingsKey(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreTest, ::testing::Values(Backend::Registry, Backend::Ini),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::Ini ? "Ini" : "Registry";
                         });

TEST(SettingsStrings, FlagAndHexStrings) {
  char flags[] = "0101";
  EXPECT_FALSE(FlagStringTest(flags, 0));
  EXPECT_TRUE(FlagStringTest(flags, 1));
  EXPECT_TRUE(FlagStringTest(flags, 65));   // taken modulo 64
  EXPECT_FALSE(FlagStringTest(flags, 10));  // past the end
  FlagStringSet(flags, 0, 1);
  EXPECT_STREQ(flags, "1101");

  // The index counts bytes, not digits, so "0aFF" at 1 gives 255. Empty text gives 0, while a bad
  // digit, half a pair or an index past the end gives -256, which lies outside the range of a
  // byte.
  struct HexCase {
    const char* text;
    int n;
    int expected;
  } cases[] = {{"", 0, 0}, {"0aFF", 0, 10}, {"0aFF", 1, 255}, {"0G", 0, -256}, {"01", 3, -256}, {"1", 0, -256}};
  for (const HexCase& c : cases) EXPECT_EQ(HexByteAt(c.text, c.n), c.expected) << c.text << " " << c.n;
}

// Three numbers are needed, and blanks before the first are skipped. The first goes into the low
// byte, so "  1 2 3" gives 0x030201.
TEST(SettingsStrings, RgbTriples) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"255 0 0", 0xFF}, {"0 0 255", 0xFF0000}, {"  1 2 3", 0x030201}, {"1 2", -1}, {"a b c", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(ParseRgbTriple(c.text), c.expected) << c.text;
}

}  // namespace

namespace {

class SettingPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Ini, "pieces"));
    key = OpenSettingsKey("Config\\Text", 1);
  }
  void TearDown() override {
    CloseSettingsKey(key);
    UnbindTestBackend();
  }
  HKEY key = nullptr;
};

// Four pieces of 16128 bytes make the limit of 64512. A size of 40000 fills two pieces and leaves
// 40000 - 32256 = 7744 for the third.
TEST_F(SettingPiecesTest, ListsSplitInto16128BytePieces) {
  static const char* const names[4] = {"HilightWord", "HilightWord2", "HilightWord3", "HilightWord4"};
  struct Case {
    int size;
    int pieces[4];
  } cases[] = {{100, {100, 0, 0, 0}},
               {16128, {16128, 0, 0, 0}},
               {16129, {16128, 1, 0, 0}},
               {40000, {16128, 16128, 7744, 0}},
               {64512, {16128, 16128, 16128, 16128}}};
  for (const Case& c : cases) {
    // A stale second piece stands behind the list each time.
    WriteSettingBinary(key, "HilightWord2", "stale", 5);
    std::string data(c.size, '\0');
    // No byte is zero, and since 250 does not divide 16128 the second piece starts with 129
    // instead of 1, so pieces joined in the wrong order would show.
    for (int i = 0; i < c.size; i++) data[i] = (char)(1 + i % 250);
    ASSERT_EQ(WriteSettingPieces(key, names, data.data(), c.size), 1);
    // The stale piece stays behind a short first piece (readers stop there) and goes
    // behind a full one.
    for (int i = 0; i < 4; i++)
      if (i != 1 || c.pieces[0] == 16128) {
        EXPECT_EQ(QuerySettingSize(key, names[i]), c.pieces[i]) << c.size << " " << i;
      }
    void* block = nullptr;
    int size = 0;
    // A short first piece ends the list, so at 100 bytes the stale 5 are not appended. A full
    // first piece makes the reader go on, which is why the writer must remove the stale value at
    // 16128.
    ReadSettingPieces(key, names, &block, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(memcmp(block, data.data(), c.size), 0) << c.size;
    EXPECT_EQ(static_cast<char*>(block)[size], 0);
    TW_FREE(block);
    // Removes the pieces so that each case, and the refusal below, starts with none stored.
    for (const char* n : names) RegistryApi.DeleteValue(key, n);
  }
  std::string tooLong(64513, 'x');
  // One byte over four full pieces: the list is refused and not even its first piece is stored.
  EXPECT_EQ(WriteSettingPieces(key, names, tooLong.data(), (int)tooLong.size()), 0);
  EXPECT_EQ(QuerySettingSize(key, "HilightWord"), 0);
}

}  // namespace
