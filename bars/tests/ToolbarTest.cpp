// The toolbar's set as the settings store it, its image table, the choice of image file
// and the strips read from the image modules installed beside the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/EditorTestSupport.h"
#include "config/SettingsStore.h"
#include "window/IconWorker.h"
#include "bars/Toolbar.h"

namespace {

// Fixture that gives a test its own settings tree: the root under HKEY_CURRENT_USER carries the
// process id, so two test processes running together don't overwrite each other's values. Tests
// put values in with Write, let the toolbar code load or save through state_, and look at the
// outcome with Commands or Read.
class ToolbarSet : public ::testing::Test {
 protected:
  void SetUp() override {
    BindEditorsRegistryTable();
    root_ = "Software\\Orvande\\VessaToolbarTest" + std::to_string(GetCurrentProcessId());
    // A run that ended before TearDown may have left values under a reused process id; tests that
    // expect nothing stored would then load those instead of the defaults.
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, root_.c_str());
    SetSettingsRootPathForTest((root_ + "\\").c_str());
    state_.searchBoxWidth = 150;
  }
  // The tree is deleted by its full path in root_, so this works whichever root the settings store
  // has at that moment. Setting the root back to null keeps tests that follow in the same process
  // off the deleted scratch key.
  void TearDown() override {
    FreeToolbarButtons(&state_);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, root_.c_str());
    SetSettingsRootPathForTest(nullptr);
  }
  void Write(const char* key, const char* name, DWORD value) {
    HKEY k = OpenSettingsKey(key, 1);
    WriteSettingDword(k, name, value);
    CloseSettingsKey(k);
  }
  // The callers pass a def they don't expect, such as 99, so a missing value can't be taken for a
  // stored one.
  DWORD Read(const char* key, const char* name, DWORD def) {
    HKEY k = OpenSettingsKey(key, 0);
    DWORD v = QuerySettingDword(k, name, def);
    CloseSettingsKey(k);
    return v;
  }
  // The loaded set as plain command numbers in bar order; a separator shows up as 0.
  std::vector<int> Commands() {
    std::vector<int> out;
    for (int i = 0; i < state_.buttonCount; ++i) out.push_back(state_.buttons[i].idCommand);
    return out;
  }
  std::string root_;
  ToolbarState state_ = {};
};

TEST(ToolbarImages, PositionsFollowTheImageTable) {
  const struct {
    int command, position;
  } cases[] = {{1, 0}, {4, 1}, {125, 3}, {36, 5}, {65, 12}, {59, 13}, {179, 16}, {69, 87},  {76, 94},
               {146, 95}, {155, 104}, {336, 129}, {4100, 133}, {406, 153}, {461, 154}, {465, 155}, {378, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(ToolbarImagePosition(c.command), c.position) << "command " << c.command;
  // Every command occurs once, so every position finds its own command again.
  for (int i = 0; i < TOOLBAR_IMAGE_COUNT; ++i) EXPECT_EQ(ToolbarImagePosition(ToolbarImageTable[i]), i);
}

TEST_F(ToolbarSet, WithoutStoredSetsTheDefaultSetOfSixteenLoads) {
  ToolbarLoadSettings(&state_);
  EXPECT_EQ(Commands(), (std::vector<int>{1, 4, 5, 0, 35, 40, 42, 41, 0, 62, 63, 64, 0, 56, 140, 179}));
  int separators = 0;
  for (int i = 0; i < state_.buttonCount; ++i) {
    const TBBUTTON& b = state_.buttons[i];
    EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
    if (b.idCommand == 0) {
      ++separators;
      EXPECT_EQ(b.fsStyle, BTNS_SEP);
    } else {
      EXPECT_EQ(b.fsStyle, BTNS_AUTOSIZE);
      EXPECT_EQ(b.iBitmap, ToolbarImagePosition(b.idCommand));
    }
  }
  EXPECT_EQ(separators, 3);
  // A position of 0 means no search box, because positions count from 1; one sum can therefore
  // check that the default set has no macro button, menu button or box.
  EXPECT_EQ(state_.macroButtons + state_.menuButtons + state_.searchBoxPosition, 0);
}

TEST_F(ToolbarSet, StoredSumsAreCutTo140) {
  // 0xFFFFFFFF would be -1 as a signed number; it has to count as a huge sum and be cut to 140,
  // not be taken for an empty set. 139 and 140 stand on both sides of the limit.
  const struct {
    DWORD sum;
    int loaded;
  } cases[] = {{3, 3}, {139, 139}, {140, 140}, {500, 140}, {0xFFFFFFFF, 140}, {0, 0}};
  Write("tarnmbar\\General", "BarSelect", 2);
  for (const auto& c : cases) {
    // Just the sum is stored, without any button values, so the entries counted here have nothing
    // behind them. The same state is loaded again on each pass, so a load must replace the earlier
    // set: the last case goes from 140 buttons to none and a null array.
    Write("tarnmbar\\Bar2", "Sum", c.sum);
    ToolbarLoadSettings(&state_);
    EXPECT_EQ(state_.buttonCount, c.loaded) << "Sum " << c.sum;
    EXPECT_EQ(state_.buttons == nullptr, c.loaded == 0);
  }
}

TEST_F(ToolbarSet, MissingButtonsAreSeparatorsAndOnlyTheFirstSearchBoxCounts) {
  Write("tarnmbar\\General", "BarSelect", 0);
  Write("tarnmbar\\Bar0", "Sum", 7);
  // The 150 at index 3 is a stored command number and has nothing to do with the search box width
  // of 150 from SetUp. 0xFFFF is a marker of this test and is not written.
  const DWORD values[] = {62, 0xFFFF /* missing */, 378, 150, 70, 378, 9999};
  for (int i = 0; i < 7; ++i) {
    if (values[i] == 0xFFFF) continue;
    Write("tarnmbar\\Bar0", ("Button" + std::to_string(i)).c_str(), values[i]);
  }
  ToolbarLoadSettings(&state_);
  ASSERT_EQ(state_.buttonCount, 7);
  EXPECT_EQ(state_.buttons[1].fsStyle, BTNS_SEP);
  EXPECT_EQ(state_.buttons[1].idCommand, 0);
  // Counted from 1: the first 378 is at index 2, which gives 3. The second one, at index 5, leaves
  // this unchanged.
  EXPECT_EQ(state_.searchBoxPosition, 3);
  EXPECT_EQ(state_.buttons[2].iBitmap, 150);  // the box's width
  EXPECT_EQ(state_.buttons[5].iBitmap, 150);  // a blank of the same width
  EXPECT_EQ(state_.buttons[5].fsStyle, BTNS_SEP);
  EXPECT_EQ(state_.buttons[6].iBitmap, -1);   // no picture: a text button later
  EXPECT_EQ(state_.macroButtons, 1);
  EXPECT_EQ(state_.menuButtons, 1);

  // The stored set stays as it was, so the width falling from 150 to 0 comes from the floating
  // flag alone.
  state_.floating = 1;  // a floating bar has no box: its entry takes no room
  ToolbarLoadSettings(&state_);
  EXPECT_EQ(state_.buttons[2].iBitmap, 0);
}

TEST_F(ToolbarSet, SavedSetsRoundTripAsSetZeroAndKeepValuesBeyondTheSum) {
  // A selection other than 0, so that the 0 read back further down must come from the save.
  Write("tarnmbar\\General", "BarSelect", 4);
  const uint16_t ten[] = {1, 4, 5, 0, 35, 36, 0, 62, 63, 64};
  ASSERT_TRUE(ToolbarSetCommands(&state_, ten, 10));
  ToolbarSaveSettings(&state_, 0);
  // Shorter than the set saved before it: Sum drops from 10 to 3, while the values from Button3 to
  // Button9 stay behind and must not come back on loading.
  const uint16_t three[] = {378, 0, 465};
  ASSERT_TRUE(ToolbarSetCommands(&state_, three, 3));
  ToolbarSaveSettings(&state_, 0);
  EXPECT_EQ(Read("tarnmbar\\General", "BarSelect", 99), 0u);
  EXPECT_EQ(Read("tarnmbar\\Bar0", "Sum", 99), 3u);
  EXPECT_EQ(Read("tarnmbar\\Bar0", "Button9", 99), 64u);  // never deleted

  // Puts the sixteen default commands into the state first; without this the load could do nothing
  // and the three commands would still be there to match.
  ToolbarLoadDefaultSet(&state_);
  ToolbarLoadSettings(&state_);
  EXPECT_EQ(Commands(), (std::vector<int>{378, 0, 465}));
  EXPECT_EQ(state_.searchBoxPosition, 1);
}

TEST_F(ToolbarSet, FloatingRectangleDefaultsAndComesBackOnScreen) {
  RECT r;
  LoadFloatingToolbarRect(&state_, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 400);
  // Left of and below the work area, 100 wide. Loading must move it to the left and bottom edges
  // and keep its width.
  RECT away = {-30000, 50000, -29900, 50200};
  SaveFloatingToolbarRect(&state_, &away);
  LoadFloatingToolbarRect(&state_, &r);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.right - r.left, 100);
}

TEST(ToolbarImages, TheImageFileFollowsTheSizeSettingOrTheScreensDpi) {
  // Size 0 goes by the DPI, with steps at 144 (150 % of 96) and 192 (200 %); 143 and 191 are the
  // last values below each step. Sizes 1 to 3 name a file outright, so 1 keeps the smallest file
  // even at 192 DPI.
  const struct {
    int size, dpi;
    const char* file;
  } cases[] = {{0, 96, "TwToolbar32.twm"},  {0, 143, "TwToolbar32.twm"},      {0, 144, "TwToolbar32_150.twm"},
               {0, 191, "TwToolbar32_150.twm"}, {0, 192, "TwToolbar32_200.twm"}, {1, 192, "TwToolbar32.twm"},
               {2, 96, "TwToolbar32_150.twm"}, {3, 96, "TwToolbar32_200.twm"}};
  for (const auto& c : cases) EXPECT_STREQ(ToolbarImageFileName(c.size, c.dpi), c.file) << c.size << " " << c.dpi;
}

// Each installed module, named as a design file, gives its strip and picture size; the
// program's strip follows as the fallback.
TEST(ToolbarImages, InstalledModulesGiveTheirStripSizes) {
  const struct {
    const wchar_t* file;
    int width, height;
    bool eightBit;
  } cases[] = {{L"TwToolbar32.twm", 25, 14, false},
               {L"TwToolbar32_150.twm", 37, 21, false},
               {L"TwToolbar32_200.twm", 50, 28, false},
               {L"TwToolbar8.twm", 25, 14, true}};
  for (const auto& c : cases) {
    ToolbarState state = {};
    state.useDesignFile = 1;
    std::wstring path = BinFolder() + L"\\" + c.file;
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, state.designFile, sizeof state.designFile, nullptr, nullptr);
    LoadToolbarImages(&state);
    EXPECT_EQ(state.imageWidth, c.width);
    EXPECT_EQ(state.imageHeight, c.height);
    // The bar is 12 pixels higher than its pictures: 14 gives 26, 21 gives 33 and 28 gives 40.
    EXPECT_EQ(state.barHeight, c.height + 12);
    ASSERT_EQ(state.stripCount, 2);
    EXPECT_EQ(state.strips[0].count, TOOLBAR_IMAGE_COUNT);
    EXPECT_EQ(state.strips[0].resourceId, TOOLBAR_STRIP_FIRST_ID);
    EXPECT_EQ(state.strips[0].is8Bit != 0, c.eightBit);
    EXPECT_EQ(state.programStripIndex, 1);
    EXPECT_EQ(state.strips[1].resourceId, TOOLBAR_PROGRAM_STRIP_ID);
    // The design file's pictures take the indexes from 0 to TOOLBAR_IMAGE_COUNT - 1, so the
    // program's strip carries on from there.
    EXPECT_EQ(state.strips[1].firstIndex, TOOLBAR_IMAGE_COUNT);
    // The picture of Save stands on the button face, with the face where the strip is grey.
    HBITMAP picture = ToolbarButtonPicture(&state, 5);
    ASSERT_NE(picture, nullptr);
    BITMAP bm;
    GetObjectW(picture, sizeof bm, &bm);
    // The picture has a margin of button face around it: 25 x 14 becomes a bitmap of 32 x 20.
    EXPECT_EQ(bm.bmWidth, c.width + 7);
    EXPECT_EQ(bm.bmHeight, c.height + 6);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    int navy = 0;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) navy += GetPixel(dc, x, y) == RGB(0, 0, 128);
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_BTNFACE));
    // At least a tenth of the picture's area: for 25 x 14, more than 35 pixels.
    EXPECT_GT(navy, c.width * c.height / 10) << "the disk of Save is drawn in navy";
    // Inside the picture the strip's background is the face too, whether it was the grey
    // of a 16-colour strip or the transparent entry of a 256-colour one.
    EXPECT_EQ(GetPixel(dc, 3, 3), GetSysColor(COLOR_BTNFACE));
    // The bitmap must leave the device context before it is deleted, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    for (int i = 0; i < state.stripCount; ++i)
      if (state.strips[i].built) DeleteObject(state.strips[i].built);
  }
}

// A design file that does not open leaves the program's strip alone, at 25 x 14.
TEST(ToolbarImages, WithoutAnImageFileTheProgramsStripServes) {
  ToolbarState state = {};
  state.useDesignFile = 1;
  strcpy(state.designFile, "C:\\no\\such\\folder\\none.twm");
  state.kind = TOOLBAR_PROGRAM_PICTURES;
  LoadToolbarImages(&state);
  EXPECT_EQ(state.stripCount, 1);
  EXPECT_EQ(state.strips[0].resourceId, TOOLBAR_PROGRAM_STRIP_ID);
  EXPECT_EQ(state.imageWidth, 25);
  EXPECT_EQ(state.imageHeight, 14);
}

// The pixels of an icon drawn at 32 x 32 on white.
std::vector<COLORREF> IconPixels(HICON icon) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 32, 32};
  // A new bitmap's contents are undefined and an icon's transparent parts leave them showing, so
  // without the fill two equal icons could compare as different.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// A design file's icon 100 becomes the window's icon pair, and a document without an
// icon of its own shows it where the program's icon would stand.
TEST(ToolbarImages, TheDesignFilesIconStandsInForTheProgramsIcon) {
  ToolbarState state = {};
  state.useDesignFile = 1;
  state.designIcon = 1;
  std::wstring path = BinFolder() + L"\\ToolbarIconModule.twm";
  WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, state.designFile, sizeof state.designFile, nullptr, nullptr);
  LoadToolbarImages(&state);
  ASSERT_NE(state.customIcon, nullptr) << "icon 100 of the design file was not loaded";
  EXPECT_NE(state.customSmallIcon, nullptr);
  EXPECT_EQ(state.strips[0].count, TOOLBAR_IMAGE_COUNT) << "the design file's strip serves as well";

  ICONREQUEST request = {};
  request.docKind = 1;
  request.module = GetModuleHandleW(nullptr);
  request.customIcon = state.customIcon;
  HICON shown = DefaultDocumentIcon(&request);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, state.customIcon) << "the window gets a copy it may destroy";
  // The handles differ on purpose, so sameness is judged by the drawn pixels.
  EXPECT_EQ(IconPixels(shown), IconPixels(state.customIcon));
  DestroyIcon(shown);

  // Switched off, the design file gives no icon.
  ToolbarState plain = state;
  // The copied state still holds the icon handle loaded above, so the null expected below shows
  // that loading clears it.
  plain.designIcon = 0;
  LoadToolbarImages(&plain);
  EXPECT_EQ(plain.customIcon, nullptr);
}

TEST(ToolbarImages, RecellingCentresEachPictureInItsCell) {
  // RGB(1, 2, 3) serves as a marker for the background. Both calls get the same colour, so the
  // converted strip's background and the space added around each picture can't be told apart, and
  // any other colour counts as drawn.
  HBITMAP strip = ConvertGreyStrip(GetModuleHandleW(nullptr), TOOLBAR_PROGRAM_STRIP_ID, RGB(1, 2, 3));
  ASSERT_NE(strip, nullptr);
  BITMAP bm;
  GetObjectW(strip, sizeof bm, &bm);
  // 3900 is 156 pictures of 25 pixels side by side.
  EXPECT_EQ(bm.bmWidth, 3900);
  EXPECT_EQ(bm.bmHeight, 14);
  HBITMAP cells = RecellStrip(strip, RGB(1, 2, 3), TOOLBAR_IMAGE_COUNT, 32, 32);
  ASSERT_NE(cells, nullptr);
  GetObjectW(cells, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32 * TOOLBAR_IMAGE_COUNT);
  EXPECT_EQ(bm.bmHeight, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, cells);
  // The 25 x 14 picture lies at (3, 9) in each cell: outside it only the background.
  int inside = 0, outside = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Save has position 2 in the image table, so its cell starts at x = 64.
      const bool drawn = GetPixel(dc, 32 * 2 + x, y) != RGB(1, 2, 3);  // Save
      // The margins are (32 - 25) / 2 = 3 and (32 - 14) / 2 = 9, rounded down, so the picture
      // covers columns 3 to 27 and rows 9 to 22.
      if (x >= 3 && x < 28 && y >= 9 && y < 23) inside += drawn;
      else outside += drawn;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(cells);
}

}  // namespace
