#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/tests/FontTestSupport.h"

namespace {

struct FontSetFixture : ::testing::Test {
  SettingsRecord* settings = nullptr;
  CFontSet* fontSet = nullptr;  // 32 KB of column tables: not on the stack
  void SetUp() override {
    settings = new SettingsRecord();
    ClearSettingsRecord(settings);
    fontSet = new CFontSet();
    InitFontSet(fontSet, nullptr, 0, settings);
  }
  void TearDown() override {
    ReleaseViewFonts(fontSet, nullptr, nullptr);
    delete fontSet;
    FreeSettingsRecord(settings);
    delete settings;
  }
  FontRequest Request(const char* face, int charset, int height) { return TestFontRequest(face, charset, height); }
};

TEST_F(FontSetFixture, AFreshSetHoldsOnlyTheFallbackFont) {
  HFONT fallback = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  EXPECT_EQ(fontSet->fallbackFont, fallback);
  EXPECT_EQ(fontSet->viewFont, fallback);
  EXPECT_EQ(fontSet->italicFont, fallback);
  EXPECT_EQ(fontSet->rotatedFont, fallback);
  EXPECT_EQ(fontSet->wideFont, nullptr);
  EXPECT_EQ(fontSet->menuFont, nullptr);
  EXPECT_EQ(fontSet->charWidth, 8);
  EXPECT_EQ(fontSet->rowPitch, 16);
}

TEST_F(FontSetFixture, LineSpacingFractions) {
  struct Case {
    int index, pitch;
  } cases[] = {{0, 16}, {1, 17}, {2, 18}, {3, 18}, {4, 20}, {5, 21}, {6, 24},
               {7, 32}, {8, 40}, {9, 48}, {10, 26}, {11, 28}, {40, 28}, {-1, 16}};
  for (const Case& c : cases) {
    fontSet->fontHeight = 16;
    ApplyLineSpacing(fontSet, c.index);
    EXPECT_EQ(fontSet->rowPitch, c.pitch) << c.index;
    EXPECT_EQ(fontSet->rowHeight, 16) << c.index;
  }
  // A special face paints its rows one pixel taller when spaced.
  fontSet->specialFace = 1;
  ApplyLineSpacing(fontSet, 6);
  EXPECT_EQ(fontSet->rowHeight, 17);
  fontSet->charWidth = 8;
  ApplyCharSpacing(fontSet, 6);
  EXPECT_EQ(fontSet->charWidth, 12);
}

TEST_F(FontSetFixture, ColumnStopsByColumnMode) {
  fontSet->charWidth = 8;
  settings->fields.config.TabMode = 0;
  BuildColumnXTable(fontSet, 4);
  EXPECT_EQ(fontSet->columnX[0], 32);
  EXPECT_EQ(fontSet->columnX[2], 96);
  EXPECT_EQ(fontSet->columnX[FONT_COLUMN_STOPS - 1], FONT_COLUMN_STOPS * 32);

  settings->fields.config.TabMode = 1;
  BuildColumnXTable(fontSet, 7);
  EXPECT_EQ(fontSet->columnX[1], 64);

  settings->fields.config.TabMode = 2;
  uint16_t* stops = settings->fields.config.more.TabStops;
  memset(stops, 0, sizeof settings->fields.config.more.TabStops);
  stops[0] = 4;
  stops[3] = 12;
  BuildColumnXTable(fontSet, 7);
  EXPECT_EQ(fontSet->columnX[0], 32);
  EXPECT_EQ(fontSet->columnX[1], 64);
  EXPECT_EQ(fontSet->columnX[2], 96);
  EXPECT_EQ(fontSet->columnX[3], 192);
  EXPECT_EQ(fontSet->columnX[4], 288);  // the last width goes on

  // A list that starts with zeros uses 8 columns until its first width.
  memset(stops, 0, sizeof settings->fields.config.more.TabStops);
  stops[2] = 2;
  BuildColumnXTable(fontSet, 7);
  EXPECT_EQ(fontSet->columnX[0], 64);
  EXPECT_EQ(fontSet->columnX[2], 144);
}

TEST_F(FontSetFixture, CellLayoutWidthReportsOnlyChanges) {
  fontSet->charWidth = 8;
  BuildColumnXTable(fontSet, 4);
  ClearCellWidths(&fontSet->cells);
  EXPECT_EQ(UpdateCellLayoutWidth(fontSet), 1);
  EXPECT_EQ(fontSet->cells.layoutWidth, 64);
  EXPECT_EQ(UpdateCellLayoutWidth(fontSet), 0);
  fontSet->cells.count = 2;
  fontSet->cells.widths[2] = 100;
  EXPECT_EQ(UpdateCellLayoutWidth(fontSet), 1);
  EXPECT_EQ(fontSet->cells.layoutWidth, 96 + 100);
  fontSet->cells.count = FONT_CELL_SLOTS;
  EXPECT_EQ(UpdateCellLayoutWidth(fontSet), 0);
}

// A face that is not installed keeps the stock fixed font and its metrics.
TEST_F(FontSetFixture, AMissingFaceGivesTheFallbackFontAndItsMetrics) {
  FontRequest r = Request("No Such Face Anywhere", 128, -16);
  EXPECT_EQ(CreateViewFonts(fontSet, &r), 0);
  EXPECT_EQ(fontSet->viewFont, fontSet->fallbackFont);
  EXPECT_EQ(fontSet->italicFont, fontSet->fallbackFont);
  EXPECT_EQ(fontSet->fontHeight, fontSet->fallbackHeight);
  EXPECT_EQ(fontSet->charWidthUnspaced, fontSet->fallbackWidth);
  EXPECT_STREQ(fontSet->faceName, g_szSystemFixedFace);
  EXPECT_EQ(fontSet->charset, 128);
}

TEST_F(FontSetFixture, AnInstalledJapaneseFaceGivesItsFontsAndCodePage) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  FontRequest r = Request(TW_IPA_MINCHO, -1, -20);
  r.lineSpacing = 6;
  ASSERT_EQ(CreateViewFonts(fontSet, &r), 1);
  EXPECT_NE(fontSet->viewFont, fontSet->fallbackFont);
  EXPECT_NE(fontSet->italicFont, fontSet->fallbackFont);
  EXPECT_STREQ(fontSet->faceName, TW_IPA_MINCHO);
  EXPECT_EQ(fontSet->charset, 128);
  EXPECT_EQ(fontSet->codePage, 932);
  EXPECT_TRUE(fontSet->doubleByte);
  EXPECT_TRUE(fontSet->shiftJis);
  EXPECT_EQ(fontSet->fullWidthSpace[0], 0x81);
  EXPECT_EQ(fontSet->fullWidthSpace[1], 0x40);
  EXPECT_EQ(fontSet->proportional, 0);
  EXPECT_GE(fontSet->fontHeight, 20);
  EXPECT_EQ(fontSet->logicalHeight, -(fontSet->fontHeight - (fontSet->fontHeight - fontSet->ascentHeight)));
  EXPECT_EQ(fontSet->rowPitch, fontSet->fontHeight + fontSet->fontHeight / 2);
  EXPECT_EQ(fontSet->columnX[0], 4 * fontSet->charWidth);
  EXPECT_EQ(fontSet->pointSize, 15);  // 20 px at 96 dpi
  LOGFONTW lf;
  GetObjectW(fontSet->italicFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfItalic, 1);
  // No vertical writing: its three fonts stay the fallback.
  EXPECT_EQ(fontSet->rotatedFont, fontSet->fallbackFont);
}

TEST_F(FontSetFixture, AProportionalFaceIsReportedAndVerticalWritingMakesTurnedFonts) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  FontRequest r = Request(TW_IPA_PGOTHIC, 128, -16);
  r.type = FONT_VERTICAL;
  ASSERT_EQ(CreateViewFonts(fontSet, &r), 1);
  EXPECT_EQ(fontSet->proportional, 1);
  EXPECT_EQ(r.proportionalAllowed, 1);
  LOGFONTW lf;
  GetObjectW(fontSet->viewFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 2700);
  EXPECT_EQ(lf.lfFaceName[0], L'@');
  ASSERT_NE(fontSet->halfFont, fontSet->fallbackFont);
  GetObjectW(fontSet->halfFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -8);
  EXPECT_EQ(lf.lfWidth, -8);
  GetObjectW(fontSet->rotatedFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 2700);
  EXPECT_NE(lf.lfFaceName[0], L'@');
  GetObjectW(fontSet->uprightFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 0);
}

TEST_F(FontSetFixture, TheFullWidthFaceIsMadeFromItsSetting) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  FontRequest r = Request(TW_IPA_GOTHIC, 128, -16);
  r.fullWidthFont = "2," TW_IPA_PGOTHIC;
  CreateViewFonts(fontSet, &r);
  ASSERT_NE(fontSet->wideFont, nullptr);
  ASSERT_NE(fontSet->wideItalicFont, nullptr);
  LOGFONTW lf;
  GetObjectW(fontSet->wideFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, fontSet->fontHeight + 2);
  // Too small a size makes no pair.
  DeleteViewFonts(fontSet, nullptr, nullptr);
  r.fullWidthFont = "-40," TW_IPA_PGOTHIC;
  CreateViewFonts(fontSet, &r);
  EXPECT_EQ(fontSet->wideFont, nullptr);
}

TEST_F(FontSetFixture, NoFaceAskedTakesAPreferredFaceOrTheFallback) {
  int proportional = 1;
  HFONT font = CreateMatchingFont(fontSet, nullptr, nullptr, -16, 128, 0, &proportional, 0, FONT_NORMAL);
  ASSERT_NE(font, nullptr);
  // None of the preferred faces is installed here, which is the fallback's case.
  bool preferred = false;
  for (const char* name : {"MS Gothic", "MS UI Gothic", "Courier New"})
    if (FaceInstalled(name)) preferred = true;
  if (!preferred) {
    EXPECT_EQ(font, fontSet->fallbackFont);
  }
  if (font != fontSet->fallbackFont) DeleteObject(font);
  // A charset the face lacks gives no font without retry and one with it.
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  proportional = 1;
  font = CreateMatchingFont(fontSet, nullptr, TW_IPA_GOTHIC, -16, HANGUL_CHARSET, 1, &proportional, 0, FONT_NORMAL);
  ASSERT_NE(font, nullptr);
  LOGFONTW lf;
  GetObjectW(font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
  DeleteObject(font);
}

TEST_F(FontSetFixture, TheConfiguredCharsetWinsUnlessSpecialFlagsKeepsTheFonts) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  FontRequest r = Request(TW_IPA_MINCHO, 0, -16);  // the face in its Latin charset
  CreateViewFonts(fontSet, &r);
  EXPECT_EQ(fontSet->charset, 0);
  EXPECT_EQ(fontSet->codePage, 1252);
  EXPECT_FALSE(fontSet->doubleByte);
  EXPECT_EQ(fontSet->fullWidthSpace[0], 0);

  fontSet->charset = 128;  // a configured Japanese charset over a Latin font
  int charset = -1;
  EXPECT_EQ(ResolveFontCodePage(fontSet, fontSet->viewFont, 1, &charset), 1);
  EXPECT_EQ(charset, 128);
  EXPECT_EQ(fontSet->charsetChanged, 1);
  settings->fields.env.SpecialFlags = static_cast<int32_t>(0x80000000u);
  EXPECT_EQ(ResolveFontCodePage(fontSet, fontSet->viewFont, 1, &charset), 0);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(fontSet->charsetChanged, 0);
}

TEST_F(FontSetFixture, StoringTheFontMarksTheCharsetOfUnicodeDocuments) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  FontRequest r = Request(TW_IPA_GOTHIC, 128, -16);
  CreateViewFonts(fontSet, &r);
  StoreFontInConfig(fontSet, 6);  // a UTF-8 kind
  EXPECT_STREQ(settings->fields.config.FontFace, TW_IPA_GOTHIC);
  EXPECT_EQ(settings->fields.config.more.FontCharset, -228);
  EXPECT_EQ(settings->fields.config.more.FontHeight, fontSet->logicalHeight);
  StoreFontInConfig(fontSet, 1);
  EXPECT_EQ(settings->fields.config.more.FontCharset, 128);

  // The configuration round trip: a marked charset is read back as the charset.
  settings->fields.config.more.FontCharset = -228;
  FontRequest back;
  FontRequestFromConfig(fontSet, nullptr, &back);
  EXPECT_EQ(back.charset, 128);
  EXPECT_STREQ(back.faceName, TW_IPA_GOTHIC);
}

TEST_F(FontSetFixture, UiFontsAndTheirMetrics) {
  EnsureUiFonts(fontSet);
  ASSERT_NE(fontSet->menuFont, nullptr);
  EXPECT_GT(fontSet->menuHeight, 0);
  EXPECT_GT(fontSet->menuDigitWidth, 0);
  EXPECT_GT(fontSet->menuSpacWidth, fontSet->menuDigitWidth);
  EXPECT_EQ(fontSet->menuDigitSlots[15], fontSet->menuDigitWidth);
  EXPECT_EQ(fontSet->tabFont, nullptr);
  strcpy(settings->fields.env.TabEditFontFace, TW_IPA_PGOTHIC);
  settings->fields.env.TabEditFontSize = 90;
  EnsureUiFonts(fontSet);
  ASSERT_NE(fontSet->tabFont, nullptr);
  LOGFONTW lf;
  GetObjectW(fontSet->tabFont, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, 12);  // (9 pt x 96 + 36) / 72
}

TEST(FontFaces, CodePageOfAnInstalledFace) {
  TW_REQUIRE_FACE(TW_IPA_GOTHIC);
  UINT cp = FaceCodePage(TW_IPA_GOTHIC);
  EXPECT_TRUE(cp == 932 || cp == 1252) << cp;
  EXPECT_EQ(FaceCodePage("No Such Face Anywhere"), 0u);
}

}  // namespace
