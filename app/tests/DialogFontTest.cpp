#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "app/tests/LocalInstance.h"

namespace {

#define TW_IPA_MINCHO "IPA\x96\xbe\x92\xa9"  // IPA明朝, a scalable fixed-pitch Japanese face

// The window's text font made of the scalable IPA Mincho face; false when it is not installed.
bool UseScalableTextFont(EditorInstance* instance, int height) {
  FontRequest r = {};
  strcpy(r.faceName, TW_IPA_MINCHO);
  r.charset = 128;
  r.proportionalAllowed = 1;
  r.logicalHeight = height;
  r.tabWidth = 8;
  return CreateViewFonts(&instance->fontSet, &r) == 1;
}

// A window with two edit items, standing in for a dialog.
struct Items {
  HWND window;
  Items() {
    window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, window, reinterpret_cast<HMENU>(100), nullptr, nullptr);
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 30, 100, 20, window, reinterpret_cast<HMENU>(101), nullptr, nullptr);
  }
  ~Items() { DestroyWindow(window); }
  void Set(const char* text) { SetDlgItemTextA(window, 100, text); }
};

LOGFONTW FontOf(HFONT font) {
  LOGFONTW lf = {};
  GetObjectW(font, sizeof lf, &lf);
  return lf;
}

TEST(DialogFont, AScalableTextFontLendsItsFaceAtNinePoints) {
  LocalInstance instance(LocalInstance::kAppObject);
  if (!UseScalableTextFont(instance.get(), -20)) GTEST_SKIP() << "the IPA fonts are not installed";
  ASSERT_EQ(instance->fontSet.vector, 2);
  int flag = -1;
  HFONT font = CreateDialogFont(instance.get(), 1, 0, &flag);
  ASSERT_NE(font, nullptr);
  LOGFONTW lf = FontOf(font);
  EXPECT_EQ(lf.lfHeight, -12);  // (9 x 96 + 36) / 72 = 12.5, truncated
  EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(flag, 0);  // the face is fixed-pitch
  DeleteObject(font);
}

TEST(DialogFont, BitmapDoubleByteTextFonts) {
  LocalInstance instance(LocalInstance::kAppObject);
  CFontSet* fs = &instance->fontSet;
  fs->vector = 0;
  fs->charset = SHIFTJIS_CHARSET;
  fs->proportional = 1;  // proportional widths: its dialogs keep their own font
  EXPECT_EQ(CreateDialogFont(instance.get(), 1, 0, nullptr), nullptr);
  Items items;
  HFONT before = reinterpret_cast<HFONT>(SendDlgItemMessageW(items.window, 100, WM_GETFONT, 0, 0));
  SetDialogFont(instance.get(), items.window, 100, 1, 0);
  EXPECT_EQ(instance->nDialogFontRefs, 1);  // counted although no font exists
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(items.window, 100, WM_GETFONT, 0, 0)), before);
  ReleaseDialogFont(instance.get(), 0);
  EXPECT_EQ(instance->nDialogFontRefs, 0);
}

TEST(DialogFont, SharedByCountAndDeletedByTheLastUser) {
  LocalInstance instance(LocalInstance::kAppObject);
  if (!UseScalableTextFont(instance.get(), -16)) GTEST_SKIP() << "the IPA fonts are not installed";
  Items items;
  SetDialogFont(instance.get(), items.window, 100, 1, 0);
  HFONT shared = instance->hDialogFont;
  ASSERT_NE(shared, nullptr);
  SetDialogFont(instance.get(), items.window, 101, 1, 0);
  EXPECT_EQ(instance->hDialogFont, shared);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(items.window, 101, WM_GETFONT, 0, 0)), shared);
  EXPECT_EQ(instance->nDialogFontRefs, 2);
  ReleaseDialogFont(instance.get(), 0);
  EXPECT_EQ(instance->hDialogFont, shared);
  ReleaseDialogFont(instance.get(), 0);
  EXPECT_EQ(instance->hDialogFont, nullptr);
  ReleaseDialogFont(instance.get(), 0);  // one release too many changes nothing
  EXPECT_EQ(instance->nDialogFontRefs, 0);

  // Byte 54 of ExEnv2 switches the optional users off entirely.
  instance->config.live.fields.env.ExEnv2[54] = 1;
  SetDialogFont(instance.get(), items.window, 100, 1, 1);
  EXPECT_EQ(instance->nDialogFontRefs, 0);
  EXPECT_EQ(instance->hDialogFont, nullptr);
  // The resident process makes no dialog font.
  instance->fResident = 1;
  SetDialogFont(instance.get(), items.window, 100, 1, 0);
  EXPECT_EQ(instance->hDialogFont, nullptr);
  ReleaseDialogFont(instance.get(), 0);
}

TEST(DialogFields, NumbersFromItems) {
  Items items;
  struct Case {
    const char* text;
    int value;
  } numbers[] = {{"42", 42}, {"-7", -7}, {"12.5", 12}, {"12x", 0}, {"", 0}, {".5", 0}, {"abc", 0}};
  for (const Case& c : numbers) {
    items.Set(c.text);
    EXPECT_EQ(GetDlgItemNumber(items.window, 100), c.value) << c.text;
  }
  struct Decimal {
    const char* text;
    int minimum, maximum, value, fraction;
  } decimals[] = {{"7.25", 0, 5, 5, 25}, {"3", 0, 5, 3, 0}, {"-2.5", -10, 10, -2, 5},
                  {"-20", -10, 10, -10, 0}, {"x", 1, 9, 1, 0}, {"4.", 0, 9, 4, 0}};
  for (const Decimal& d : decimals) {
    items.Set(d.text);
    int fraction = -1;
    EXPECT_EQ(GetDlgItemDecimal(items.window, 100, &fraction, d.minimum, d.maximum), d.value) << d.text;
    EXPECT_EQ(fraction, d.fraction) << d.text;
  }
  char text[32];
  SetDlgItemDecimal(items.window, 100, 12, 0);
  GetDlgItemTextA(items.window, 100, text, sizeof text);
  EXPECT_STREQ(text, "12");
  SetDlgItemDecimal(items.window, 100, -3, 75);
  GetDlgItemTextA(items.window, 100, text, sizeof text);
  EXPECT_STREQ(text, "-3.75");
}

TEST(DialogFields, HexDigits) {
  const char digits[] = "0123456789abcdefABCDEF";
  for (const char* p = digits; *p; ++p) EXPECT_TRUE(IsHexDigitChar(static_cast<unsigned char>(*p))) << *p;
  const unsigned char others[] = {'g', 'G', ' ', '/', ':', '@', '`', 0x82};
  for (unsigned char c : others) {
    EXPECT_FALSE(IsHexDigitChar(c)) << c;
    EXPECT_EQ(HexNibbleValue(c), 0) << c;
  }
  EXPECT_EQ(HexNibbleValue('7'), 7);
  EXPECT_EQ(HexNibbleValue('b'), 11);
  EXPECT_EQ(HexNibbleValue('F'), 15);
}

}  // namespace
