#include <string.h>

#include <string>
#include <vector>

#include "draw/tests/FontTestSupport.h"
#include "config/SettingsRecord.h"
#include "platform/InternalText.h"
#include <algorithm>

namespace {

LOGFONTA Face(const char* name, int pitch, int charset = 0) {
  LOGFONTA lf = {};
  strcpy(lf.lfFaceName, name);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  lf.lfCharSet = static_cast<BYTE>(charset);
  return lf;
}

std::vector<std::string> Walk(const FontEnumState& s) {
  std::vector<std::string> out;
  for (int i = s.faceCount ? 0 : -1; i >= 0; i = s.faces[i].next) out.push_back(s.faces[i].face);
  return out;
}

std::string ItemText(HWND control, int index, bool combo) {
  WCHAR wide[128] = {};
  SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
  char text[512];
  WideToInternalZ(text, wide);
  return text;
}

std::vector<std::string> Items(HWND control, bool combo) {
  int n = static_cast<int>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(ItemText(control, i, combo));
  return out;
}

struct FaceListFixture : ::testing::Test {
  FontEnumState state = {};
  void SetUp() override {
    state.proportionalAllowed = 1;
    state.charsetFilter = -1;
    ASSERT_TRUE(AllocFaceList(&state));
  }
  void TearDown() override { FreeFaceList(&state); }
  void Add(const char* name, int pitch, int charset = 0, DWORD type = TRUETYPE_FONTTYPE) {
    LOGFONTA lf = Face(name, pitch, charset);
    EXPECT_EQ(AddEnumeratedFace(&state, &lf, type), 1);
  }
};

// Proportional faces come after every fixed-pitch one whatever order they arrive in;
// an insertion in front of entry 0 must keep the list starting at entry 0.
TEST_F(FaceListFixture, FixedFacesFirstThenProportionalEachByName) {
  Add("Arial", VARIABLE_PITCH);
  Add("MS Gothic", FIXED_PITCH);
  Add("Courier New", FIXED_PITCH);
  Add("Tahoma", VARIABLE_PITCH);
  Add("Batang", VARIABLE_PITCH);
  EXPECT_EQ(Walk(state), (std::vector<std::string>{"Courier New", "MS Gothic", "Arial", "Batang", "Tahoma"}));
  EXPECT_EQ(state.fixedCount, 2);
  EXPECT_EQ(state.faceCount, 5);
  EXPECT_STREQ(state.faces[FaceAtListPosition(&state, 3)].face, "Batang");
  EXPECT_EQ(FaceAtListPosition(&state, 5), -1);
}

TEST_F(FaceListFixture, RepeatsVerticalFacesAndFilteredFacesAreLeftOut) {
  Add("Courier New", FIXED_PITCH, 0);
  Add("Courier New", FIXED_PITCH, 204);  // the same face once per charset
  Add("@MS Gothic", FIXED_PITCH);
  Add("MS Gothic", FIXED_PITCH);
  Add("Courier New", FIXED_PITCH);       // not the last one added, still equal
  EXPECT_EQ(Walk(state), (std::vector<std::string>{"Courier New", "MS Gothic"}));

  state.proportionalAllowed = 0;
  Add("Arial", VARIABLE_PITCH);
  state.proportionalAllowed = 1;
  state.vectorOnly = 1;
  Add("Fixedsys", FIXED_PITCH, 0, RASTER_FONTTYPE);
  state.vectorOnly = 0;
  state.charsetFilter = 128;
  Add("Lucida Console", FIXED_PITCH, 0);
  EXPECT_EQ(state.faceCount, 2);
}

TEST_F(FaceListFixture, GrowsPastItsFirstBlock) {
  char name[32];
  for (int i = FONT_FACE_GROWTH + 10; i > 0; --i) {
    snprintf(name, sizeof name, "Face%05d", i);
    Add(name, FIXED_PITCH);
  }
  EXPECT_EQ(state.faceCount, FONT_FACE_GROWTH + 10);
  std::vector<std::string> order = Walk(state);
  ASSERT_EQ(order.size(), static_cast<size_t>(FONT_FACE_GROWTH + 10));
  EXPECT_EQ(order.front(), "Face00001");
  EXPECT_EQ(order.back(), "Face01034");
}

TEST(FontCharsets, AddFaceCharsetKeepsEachCharsetOnceAndStopsAt63) {
  FontEnumState state = {};
  for (int cs = 0; cs < 70; ++cs) {
    LOGFONTA lf = Face("X", FIXED_PITCH | FF_MODERN, cs);
    int go = AddFaceCharset(&state, &lf, TRUETYPE_FONTTYPE);
    EXPECT_EQ(go, cs < FONT_CHARSETS_MAX ? 1 : 0) << cs;
    if (cs == 3) AddFaceCharset(&state, &lf, TRUETYPE_FONTTYPE);
  }
  EXPECT_EQ(state.charsets.count, FONT_CHARSETS_MAX);
  EXPECT_EQ(state.charsets.entries[4].charset, 4);
  EXPECT_EQ(state.charsets.entries[0].pitchAndFamily, FIXED_PITCH | FF_MODERN);
}

TEST(FontSizes, BitmapHeightsAreCollectedOnceAndScalableFacesMarked) {
  FontSizeList sizes = {};
  TEXTMETRICA tm = {};
  tm.tmHeight = 13;
  tm.tmInternalLeading = 3;
  EXPECT_EQ(CollectFontSizes(&tm, RASTER_FONTTYPE, &sizes, 96), 1);
  EXPECT_EQ(CollectFontSizes(&tm, RASTER_FONTTYPE, &sizes, 96), 1);  // same height again
  tm.tmHeight = 16;
  tm.tmInternalLeading = 4;  // 12 px = 9.0 pt
  CollectFontSizes(&tm, RASTER_FONTTYPE, &sizes, 96);
  ASSERT_EQ(sizes.count, 2);
  EXPECT_EQ(sizes.entries[0].tenths, 75);
  EXPECT_EQ(sizes.entries[1].tenths, 90);
  EXPECT_EQ(CollectFontSizes(&tm, TRUETYPE_FONTTYPE, &sizes, 96), 0);
  EXPECT_EQ(sizes.count, -1);
}

TEST(FontSizes, SnapToTheNearestListedHeightKeepingTheSign) {
  FontSizeList sizes = {3, {{12, 90}, {13, 100}, {16, 120}}};
  struct Case {
    int in, out, fixedFace;
  } cases[] = {{14, 13, 0}, {-14, -13, 0}, {13, 13, 0}, {20, 16, 0}, {1, 12, 0}, {13, 12, 1}, {-16, -12, 1}};
  for (const Case& c : cases) EXPECT_EQ(SnapFontHeight(&sizes, c.in, c.fixedFace), c.out) << c.in;
  FontSizeList scalable = {-1, {}};
  EXPECT_EQ(SnapFontHeight(&scalable, -15, 0), -15);
}

TEST(FontTables, PreferenceAndCharsetTables) {
  EXPECT_EQ(PreferredFaceIndex("MS Gothic", 128), 1);
  EXPECT_EQ(PreferredFaceIndex("MS Gothic", -1), 1);
  EXPECT_EQ(PreferredFaceIndex("MS Gothic", 0), FONT_PREFERENCE_NONE);
  EXPECT_EQ(PreferredFaceIndex("Arial Unicode MS", 177), 13);
  EXPECT_EQ(PreferredFaceIndex("Arial", -1), FONT_PREFERENCE_NONE);
  EXPECT_EQ(PreferredCharsetIndex(128), 0);
  EXPECT_EQ(PreferredCharsetIndex(0), 5);
  EXPECT_EQ(PreferredCharsetIndex(238), FONT_PREFERENCE_NONE);

  struct Slot {
    int charset, index;
  } slots[] = {{-5, 0}, {128, 1}, {0, 2}, {130, 6}, {1, 19}, {85, 1}};
  for (const Slot& s : slots) EXPECT_EQ(CharsetTableIndex(s.charset), s.index) << s.charset;
  for (int i = 1; i < FONT_CHARSET_TABLE_COUNT; ++i) EXPECT_EQ(CharsetTableIndex(CharsetAtIndex(i)), i);
  EXPECT_EQ(CharsetAtIndex(20), -1);

  char name[96];
  CharsetName(name, sizeof name, 128);
  EXPECT_STREQ(name, "Japanese");
  CharsetName(name, sizeof name, 162);
  EXPECT_STREQ(name, "Trukish");
  CharsetName(name, sizeof name, 200);  // unnamed: the code page's own name or its number
  EXPECT_NE(name[0], 0);
}

TEST(FontSpec, ParseAndFormat) {
  struct Case {
    const char* text;
    int offset;
    const char* face;
  } cases[] = {
      {"2,MS Mincho", 2, "MS Mincho"}, {"-300,MS Mincho", -44, "MS Mincho"}, {"-3,A,B", -3, "A"},
      {"5", 5, ""},                    {"", 0, ""},                           {",Face", 0, "Face"},
  };
  for (const Case& c : cases) {
    char face[FONT_FACE_BYTES] = "x";
    int offset = 99;
    ParseFontSpec(c.text, face, &offset);
    EXPECT_EQ(offset, c.offset) << c.text;
    EXPECT_STREQ(face, c.face) << c.text;
  }
  char out[64];
  FormatFontSpec(out, sizeof out, -2, "MS Mincho");
  EXPECT_STREQ(out, "-2,MS Mincho");
  char face[FONT_FACE_BYTES];
  int offset = 0;
  ParseFontSpec(out, face, &offset);
  EXPECT_EQ(offset, -2);
  EXPECT_STREQ(face, "MS Mincho");
}

// The installed IPA faces stand in for the faces of a Japanese system.
struct FontControlsTest : ::testing::Test {
  FontControlsWindow controls;
  CFontSet fontSet;
  void SetUp() override {
    InitFontSet(&fontSet, nullptr, 1, nullptr);
    ASSERT_TRUE(controls.Made()) << "no window could be made";
  }
  void TearDown() override { ReleaseViewFonts(&fontSet, nullptr, nullptr); }
};

TEST_F(FontControlsTest, FaceListShowsSeparatorsBeforeProportionalFacesAndSelectsTheRequest) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  FontListRequest request = {nullptr, 1, 1, 0, -1, TW_IPA_PGOTHIC, "10.5"};
  FillFaceList(&fontSet, controls.window, &request);
  EXPECT_TRUE(FaceListReady(&fontSet.enumeration));
  std::vector<std::string> lines = Items(controls.Item(FONT_FACE_LIST), false);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "(Same as edit font)");
  int fixed = fontSet.enumeration.fixedCount;
  ASSERT_LT(fixed + 2, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[1 + fixed], "------------------------");
  EXPECT_EQ(lines[2 + fixed], "(Proportional)");
  for (const std::string& line : lines) EXPECT_NE(line[0], '@');

  int selected = static_cast<int>(SendMessageW(controls.Item(FONT_FACE_LIST), LB_GETCURSEL, 0, 0));
  ASSERT_GE(selected, 0);
  EXPECT_EQ(lines[selected], TW_IPA_PGOTHIC);
  int index = FaceListSelection(&fontSet, controls.window, FONT_FACE_LIST);
  ASSERT_GE(index, 0);
  EXPECT_STREQ(fontSet.enumeration.faces[index].face, TW_IPA_PGOTHIC);

  // The separator lines keep the choice; the first line means no face.
  SendMessageW(controls.Item(FONT_FACE_LIST), LB_SETCURSEL, 1 + fixed, 0);
  EXPECT_EQ(FaceListSelection(&fontSet, controls.window, FONT_FACE_LIST), index);
  SendMessageW(controls.Item(FONT_FACE_LIST), LB_SETCURSEL, 1, 0);
  int first = FaceListSelection(&fontSet, controls.window, FONT_FACE_LIST);
  EXPECT_EQ(std::string(fontSet.enumeration.faces[first].face), lines[1]);
  SendMessageW(controls.Item(FONT_FACE_LIST), LB_SETCURSEL, 0, 0);
  EXPECT_EQ(FaceListSelection(&fontSet, controls.window, FONT_FACE_LIST), -1);
  char face[FONT_FACE_BYTES];
  int charset = 0;
  GetSelectedFace(&fontSet, face, &charset);
  EXPECT_STREQ(face, "");
  EXPECT_EQ(charset, -1);
}

TEST_F(FontControlsTest, CharsetListOfAJapaneseFaceSelectsJapanese) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  FontListRequest request = {nullptr, 0, 1, 0, -1, TW_IPA_GOTHIC, "12"};
  FillFaceList(&fontSet, controls.window, &request);
  std::vector<std::string> names = Items(controls.Item(FONT_CHARSET_LIST), false);
  EXPECT_NE(std::find(names.begin(), names.end(), "Japanese"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Latin"), names.end());
  int line = CharsetListSelection(&fontSet, controls.window, FONT_CHARSET_LIST);
  ASSERT_LT(line, static_cast<int>(names.size()));
  EXPECT_EQ(names[line], "Japanese");
  char face[FONT_FACE_BYTES];
  int charset = -1;
  GetSelectedFace(&fontSet, face, &charset);
  EXPECT_STREQ(face, TW_IPA_GOTHIC);
  EXPECT_EQ(charset, 128);
}

TEST_F(FontControlsTest, SizeBoxOfAScalableFaceHoldsTheStandardSizesInOrder) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  FontListRequest request = {nullptr, 0, 1, 0, -1, TW_IPA_GOTHIC, "10.5"};
  FillFaceList(&fontSet, controls.window, &request);
  std::vector<std::string> sizes = Items(controls.Item(FONT_SIZE_BOX), true);
  EXPECT_EQ(sizes, (std::vector<std::string>{"8", "9", "9.5", "10", "10.5", "11", "12", "14", "16", "18", "20",
                                             "22", "24", "26", "28", "36", "48", "72"}));
  EXPECT_EQ(SendMessageW(controls.Item(FONT_SIZE_BOX), CB_GETCURSEL, 0, 0), 4);
  // An odd size is written back clamped into 1-1000 points.
  SetWindowTextW(controls.Item(FONT_SIZE_BOX), L"5000");
  FillFontSizeCombo(&fontSet, controls.window, nullptr);
  WCHAR text[16];
  GetWindowTextW(controls.Item(FONT_SIZE_BOX), text, 16);
  EXPECT_STREQ(text, L"1000");
}

// With SpecialFlags bit 31 the charset filter acts: no face is of the OEM charset here.
TEST_F(FontControlsTest, AFilterThatLeavesNoFaceListsNone) {
  SettingsRecord* settings = new SettingsRecord();
  ClearSettingsRecord(settings);
  settings->fields.env.SpecialFlags = static_cast<int32_t>(0x80000000u);
  fontSet.settings = settings;
  FontListRequest request = {nullptr, 0, 1, 0, OEM_CHARSET, "none", nullptr};
  FillFaceList(&fontSet, controls.window, &request);
  EXPECT_EQ(Items(controls.Item(FONT_FACE_LIST), false), (std::vector<std::string>{"(none)"}));
  EXPECT_EQ(SendMessageW(controls.Item(FONT_FACE_LIST), LB_GETCURSEL, 0, 0), 0);
  FreeSettingsRecord(settings);
  delete settings;
}

}  // namespace
