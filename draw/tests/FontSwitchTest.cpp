// The view fonts following the document's encoding and the configuration, and fonts made
// for another device and taken over, on a real window with the IPA faces.
#include <string.h>

#include "draw/tests/DrawTestSupport.h"
#include "draw/tests/FontTestSupport.h"
#include "draw/FontSet.h"
#include "draw/FontList.h"
#include "config/SettingsRecord.h"
#include "draw/WidthCache.h"
#include "platform/TextUtil.h"
#include "text/Flow.h"
#include "text/TextStore.h"

namespace {

constexpr int KIND_SHIFT_JIS = 1, KIND_UTF8 = 6, KIND_EUROPEAN = 8, KIND_GREEK = 15;

struct FontSwitch : ViewFixture {
  ConfigFields& Config() { return settings->fields.config; }
  // The window's fonts from a configured face, with the measuring DC made.
  void ConfigureFace(const char* face, int charset) {
    strcpy(Config().FontFace, face);
    Config().more.FontCharset = charset;
    Config().more.FontHeight = -16;
    Config().TabWidth = 4;
    RecreateViewFonts(fontSet, KIND_SHIFT_JIS);
    ASSERT_EQ(RecreateViewResources(view), 1);
  }
  // Width of a letter as the measuring DC gives it with the set's view font.
  int GdiWidth(wchar_t c) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontSet->viewFont);
    SIZE size = {};
    GetTextExtentPoint32W(dc, &c, 1, &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }
};

TEST_F(FontSwitch, TheConfiguredFaceIsMadeAndSelectedIntoTheMeasuringDc) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  ConfigureFace(TW_IPA_PGOTHIC, 128);
  EXPECT_STREQ(fontSet->faceName, TW_IPA_PGOTHIC);
  EXPECT_NE(fontSet->viewFont, fontSet->fallbackFont);
  EXPECT_EQ(view->measureFont, fontSet->viewFont);
  EXPECT_EQ(GetCurrentObject(view->measureDc, OBJ_FONT), fontSet->viewFont);
  EXPECT_EQ(view->sessionCount, 0) << "the rebuild's session is over";
  // The widths the caches hand out are the face's own.
  EXPECT_EQ(MeasureCharWidth(view, "W", 1), GdiWidth(L'W'));
  EXPECT_EQ(MeasureCharWidth(view, "i", 1), GdiWidth(L'i'));
  EXPECT_LT(MeasureCharWidth(view, "i", 1), MeasureCharWidth(view, "W", 1));
  // The configuration holds what was made.
  EXPECT_STREQ(Config().FontFace, TW_IPA_PGOTHIC);
  EXPECT_EQ(Config().more.FontCharset, 128);
}

TEST_F(FontSwitch, DeletingTheFontsFreesTheirWidthsAndUnselectsThem) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  ConfigureFace(TW_IPA_PGOTHIC, 128);
  MeasureCharWidth(view, "W", 1);
  ASSERT_NE(fontSet->widths.table, nullptr);
  DeleteViewFonts(fontSet, nullptr, view->measureDc);
  EXPECT_EQ(fontSet->widths.table, nullptr);
  EXPECT_EQ(fontSet->viewFont, fontSet->fallbackFont);
  EXPECT_EQ(view->measureFont, fontSet->fallbackFont);
  EXPECT_EQ(GetCurrentObject(view->measureDc, OBJ_FONT), fontSet->fallbackFont);
}

// What the switch does per encoding kind, from Mincho in Shift-JIS with slot faces for
// ANSI (slot of charset 0) and for the Unicode kinds (slot 0).
TEST_F(FontSwitch, TheFontFollowsTheEncodingKind) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  struct Case {
    const char* name;
    const char* unicodeSlot;   // face of slot 0
    int kind;
    int changed;
    const char* face;          // afterwards
    int charset;               // of the set afterwards
    int storedCharset;         // in the configuration
    int rewraps, charsetChanged;
  } cases[] = {
      {"same charset, no slot face", "", KIND_SHIFT_JIS, 0, TW_IPA_MINCHO, 128, 128, 0, -1},
      {"Unicode, empty slot 0: charset only marked", "", KIND_UTF8, 0, TW_IPA_MINCHO, 128, MarkCharset(128), 0, -1},
      {"Unicode, slot 0 names the current face", TW_IPA_MINCHO, KIND_UTF8, 0, TW_IPA_MINCHO, 128, MarkCharset(128), 0, -1},
      {"Unicode, slot 0 names another face", TW_IPA_PGOTHIC, KIND_UTF8, 1, TW_IPA_PGOTHIC, 128, MarkCharset(128), 1, 0},
      {"European: the ANSI slot face", "", KIND_EUROPEAN, 1, TW_IPA_PGOTHIC, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigureFace(TW_IPA_MINCHO, 128);
    memset(Config().FontInternational, 0, sizeof Config().FontInternational);
    strcpy(Config().FontInternational[0], c.unicodeSlot);
    strcpy(Config().FontInternational[CharsetTableIndex(0)], TW_IPA_PGOTHIC);
    host.rewraps = host.fontChanges = 0;
    host.lastCharsetChanged = -1;
    EXPECT_EQ(ChangeFontForEncoding(fontSet, c.kind, 0), c.changed);
    EXPECT_STREQ(fontSet->faceName, c.face);
    EXPECT_EQ(fontSet->charset, c.charset);
    EXPECT_EQ(Config().more.FontCharset, c.storedCharset);
    EXPECT_EQ(host.rewraps, c.rewraps);
    EXPECT_EQ(host.fontChanges, c.changed);
    EXPECT_EQ(host.lastCharsetChanged, c.charsetChanged);
    if (c.changed) {
      EXPECT_EQ(view->measureFont, fontSet->viewFont);
      EXPECT_EQ(host.lastCodePage, fontSet->codePage);
      EXPECT_EQ(MeasureCharWidth(view, "W", 1), GdiWidth(L'W')) << "the caches measure the new face";
    }
    EXPECT_EQ(view->sessionCount, 0);
  }
}

// A kind without a face of its own takes the main face in the kind's character set where
// the face has a font of that set; where it has none (the IPA faces have no Greek), the
// face and its set stay as the user chose them.
TEST_F(FontSwitch, AKindWithoutASlotFaceTakesTheMainFaceInItsCharset) {
  if (!FaceInstalled("DejaVu Sans Mono")) GTEST_SKIP() << "no DejaVu Sans Mono (a face with a Greek font)";
  ConfigureFace("DejaVu Sans Mono", ANSI_CHARSET);
  memset(Config().FontInternational, 0, sizeof Config().FontInternational);
  EXPECT_EQ(ChangeFontForEncoding(fontSet, KIND_GREEK, 0), 1);
  EXPECT_NE(fontSet->viewFont, fontSet->fallbackFont);
  EXPECT_EQ(fontSet->charset, GREEK_CHARSET);
  EXPECT_EQ(Config().more.FontCharset, fontSet->charset);
  EXPECT_EQ(host.fontChanges, 1);
}

TEST_F(FontSwitch, AKindWhoseSetTheMainFaceLacksKeepsTheFace) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  ConfigureFace(TW_IPA_MINCHO, SHIFTJIS_CHARSET);
  memset(Config().FontInternational, 0, sizeof Config().FontInternational);
  EXPECT_EQ(ChangeFontForEncoding(fontSet, KIND_GREEK, 0), 0);
  EXPECT_STREQ(fontSet->faceName, TW_IPA_MINCHO);
  EXPECT_EQ(fontSet->charset, SHIFTJIS_CHARSET);
  EXPECT_EQ(host.fontChanges, 0);
}

TEST_F(FontSwitch, KeepingTheColumnsRedrawsInsteadOfRewrapping) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  ConfigureFace(TW_IPA_MINCHO, 128);
  strcpy(Config().FontInternational[CharsetTableIndex(0)], TW_IPA_PGOTHIC);
  Config().more.FontHeight = -30;  // different stops if they were rebuilt
  int32_t before[8];
  memcpy(before, fontSet->columnX, sizeof before);
  EXPECT_EQ(ChangeFontForEncoding(fontSet, KIND_EUROPEAN, 1), 1);
  EXPECT_EQ(memcmp(before, fontSet->columnX, sizeof before), 0);
  EXPECT_EQ(host.redraws, 1);
  EXPECT_EQ(host.rewraps, 0);
}

TEST_F(FontSwitch, TheTextStoreReadsTheSetsLayout) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  ConfigureFace(TW_IPA_PGOTHIC, 128);
  TextLayout layout = {};
  FlowRules rules = {};
  FontSetTextLayout(fontSet, &layout, &rules);
  EXPECT_EQ(layout.cellWidth, fontSet->charWidth);
  EXPECT_EQ(layout.codePage, 932u);
  EXPECT_EQ(layout.cp932Mode, 1);
  EXPECT_EQ(layout.doubleByteMode, 1);
  EXPECT_EQ(layout.columnBounds, fontSet->columnX);
  EXPECT_EQ(rules.proportional, 1);
}

struct PrinterStandIn {
  HDC dc = CreateCompatibleDC(nullptr);
  ~PrinterStandIn() { DeleteDC(dc); }
};

TEST_F(FontSwitch, FontsForAnotherDeviceAreTheCallersUntilAdopted) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  ConfigureFace(TW_IPA_PGOTHIC, 128);
  PrinterStandIn device;
  FontRequest request = {};
  strcpy(request.faceName, TW_IPA_MINCHO);
  request.charset = 128;
  request.logicalHeight = -40;
  request.withItalic = 1;
  FontRecord record;
  ASSERT_EQ(CreateFontsForRequest(fontSet, device.dc, &request, nullptr, &record), 1);
  EXPECT_NE(record.viewFont, nullptr);
  EXPECT_NE(record.italicFont, nullptr);
  EXPECT_EQ(record.wideFont, nullptr) << "no full-width face was named";
  EXPECT_EQ(record.halfFont, nullptr) << "not a vertical request";
  EXPECT_EQ(record.proportional, 0);
  EXPECT_STREQ(fontSet->faceName, TW_IPA_PGOTHIC) << "the set is untouched";

  HFONT ownView = fontSet->viewFont, ownItalic = fontSet->italicFont;
  AdoptFonts(fontSet, device.dc, &record);
  EXPECT_EQ(fontSet->viewFont, record.viewFont);
  EXPECT_EQ(fontSet->italicFont, record.italicFont);
  EXPECT_EQ(view->measureFont, record.viewFont);
  EXPECT_GE(fontSet->fontHeight, 38);
  EXPECT_EQ(MeasureCharWidth(view, "W", 1), GdiWidth(L'W'));
  // The fonts held before are still alive for whoever gives them back.
  LOGFONTW lf;
  EXPECT_NE(GetObjectW(ownView, sizeof lf, &lf), 0);
  EXPECT_NE(GetObjectW(ownItalic, sizeof lf, &lf), 0);
  DeleteObject(ownView);
  DeleteObject(ownItalic);
}

TEST_F(FontSwitch, VerticalFontsForAnotherDevice) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  PrinterStandIn device;
  FontRequest request = {};
  strcpy(request.faceName, TW_IPA_MINCHO);
  request.charset = 128;
  request.logicalHeight = -24;
  request.type = FONT_VERTICAL;
  FontRecord record;
  ASSERT_EQ(CreateFontsForRequest(fontSet, device.dc, &request, nullptr, &record), 1);
  EXPECT_EQ(record.italicFont, nullptr) << "not asked";
  HFONT made[] = {record.viewFont, record.halfFont, record.uprightFont, record.rotatedFont};
  for (HFONT f : made) {
    EXPECT_NE(f, nullptr);
    if (f) DeleteObject(f);
  }
}

TEST_F(FontSwitch, AFaceThatIsNotInstalledMakesNoFontsForAnotherDevice) {
  PrinterStandIn device;
  FontRequest request = {};
  strcpy(request.faceName, "Tw No Such Face");
  request.charset = 128;
  request.logicalHeight = -24;
  FontRecord record;
  EXPECT_EQ(CreateFontsForRequest(fontSet, device.dc, &request, nullptr, &record), 0);
  EXPECT_EQ(record.viewFont, nullptr);
  EXPECT_EQ(record.italicFont, nullptr);
}

}  // namespace

// The configuration's set follows a non-Unicode document's encoding, taking the face the
// International row of that set names; a Unicode document, a set not given (-1), a set
// already right and an encoding without a set of its own leave the record alone.
TEST(SyncFontCharsetTest, TheSetFollowsTheEncodingOnTheRecordAlone) {
  const struct {
    int encoding;          // the document's encoding kind
    int charset;           // the configuration's set before
    const char* rowFace;   // the International row of the wanted set
    int switched;
    int charsetAfter;
    const char* faceAfter;
  } cases[] = {
      {0, 0, "Row Gothic", 1, 128, "Row Gothic"},      // plain text: Shift-JIS
      {1, 0, "", 1, 128, "Chosen"},                     // an empty row keeps the face
      {9, 128, "Row Song", 1, 134, "Row Song"},         // GB2312
      {6, 0, "Row Gothic", 0, 0, "Chosen"},             // UTF-8: any set will do
      {2, 0, "Row Gothic", 0, 0, "Chosen"},             // UTF-16
      {1, -1, "Row Gothic", 0, -1, "Chosen"},           // no set given
      {1, 128, "Row Gothic", 0, 128, "Chosen"},         // already the encoding's
      {25, 0, "Row Gothic", 0, 0, "Chosen"},            // "Other": no set of its own
  };
  for (const auto& c : cases) {
    auto* config = new ConfigFields();
    strcpy(config->FontFace, "Chosen");
    config->more.FontCharset = c.charset;
    config->more.FontFromFont2 = 1;
    const int wanted = c.charsetAfter >= 0 && c.switched ? c.charsetAfter : 128;
    strcpy(config->FontInternational[CharsetTableIndex(wanted)], c.rowFace);
    EXPECT_EQ(c.switched, SyncFontCharsetToEncoding(config, c.encoding)) << "encoding " << c.encoding;
    EXPECT_EQ(c.charsetAfter, config->more.FontCharset) << "encoding " << c.encoding;
    EXPECT_STREQ(c.faceAfter, config->FontFace) << "encoding " << c.encoding;
    if (c.switched) {
      EXPECT_EQ(0, config->more.FontFromFont2) << "the face is the row's, not the second font's";
      EXPECT_EQ(c.charsetAfter, config->FontFaceCharset);
    }
    delete config;
  }
  EXPECT_EQ(0, SyncFontCharsetToEncoding(nullptr, 1));
}
