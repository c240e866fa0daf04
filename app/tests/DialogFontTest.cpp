#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "app/tests/LocalInstance.h"
#include "app/InstanceLife.h"
#include "app/tests/EditorProcessSupport.h"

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

// --- every dialog's labels fit with the font the dialog gets ---------------------------------

struct LabelCheck {
  HMODULE module;
  int dialogs = 0, skipped = 0;
  std::string misfits;
};

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The text as a control shows it: "&&" is one ampersand, a single "&" marks the key.
std::wstring Shown(const WCHAR* text) {
  std::wstring out;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p == L'&') {
      if (p[1] == L'&') out += *++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// The px a control of this kind keeps for its text, or -1 for a kind not looked at.
int TextRoom(HWND control, const RECT& client) {
  WCHAR cls[32] = {};
  GetClassNameW(control, cls, 32);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const int width = client.right - client.left;
  if (_wcsicmp(cls, L"Static") == 0) {
    const LONG kind = style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_RIGHT && kind != SS_CENTER && kind != SS_LEFTNOWORDWRAP) return -1;
    return width;
  }
  if (_wcsicmp(cls, L"Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
      case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE) return width - 4;
        return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;   // the box and the gap after it
      case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON:
        return width - 4;
      case BS_GROUPBOX:
        return width - 16;
      default:
        return -1;   // owner-drawn and the rest draw themselves
    }
  }
  return -1;
}

BOOL CALLBACK CheckOneDialog(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR context) {
  LabelCheck* check = reinterpret_cast<LabelCheck*>(context);
  HWND dialog = CreateDialogParamW(module, name, nullptr, QuietDialogProc, 0);
  char moduleName[MAX_PATH] = {};
  GetModuleFileNameA(module, moduleName, MAX_PATH);
  const char* base = strrchr(moduleName, '\\') ? strrchr(moduleName, '\\') + 1 : moduleName;
  const std::string id = std::string(base) + " " +
                         (IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string("(named)"));
  if (!dialog) {
    ++check->skipped;   // a control class of the program's own, registered only when it runs
    return TRUE;
  }
  ++check->dialogs;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HDC dc = GetDC(dialog);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    WCHAR text[512] = {};
    GetWindowTextW(c, text, 512);
    const std::wstring shown = Shown(text);
    if (shown.empty()) continue;
    RECT client;
    GetClientRect(c, &client);
    const int room = TextRoom(c, client);
    if (room < 0) continue;
    HFONT own = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, own ? own : font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    // A label two lines high or more wraps: its words have to fit the lines it has.
    const int lines = tm.tmHeight > 0 ? (client.bottom - client.top) / tm.tmHeight : 1;
    RECT need = {0, 0, room > 0 ? room : 1, 0};
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    flags |= lines >= 2 ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &need, flags);
    SelectObject(dc, old);
    const bool fits = lines >= 2 ? need.bottom <= client.bottom - client.top : need.right <= room;
    if (!fits) {
      char label[512] = {};
      WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, label, sizeof label, nullptr, nullptr);
      check->misfits += "  dialog " + id + ", item " + std::to_string(GetDlgCtrlID(c)) + " \"" + label + "\": needs " +
                        std::to_string(lines >= 2 ? need.bottom : need.right) + " px, has " +
                        std::to_string(lines >= 2 ? client.bottom - client.top : room) + "\n";
    }
  }
  ReleaseDC(dialog, dc);
  DestroyWindow(dialog);
  return TRUE;
}

// The templates are laid out for the dialog font a Japanese system gives them; the test
// prefix maps those face names to the installed Japanese fonts, as a user's system would.
TEST(DialogLabels, EveryLabelFitsWithTheFontTheDialogGets) {
  LabelCheck check;
  for (const WCHAR* name : {L"Vessa.exe", L"TwSetup.exe", L"TwExplorerPane.dll", L"TwOutputPane.dll", L"TarnTags.exe"}) {
    const std::wstring path = BinFolder() + L"\\" + name;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "a program of the build is missing beside the tests";
    check.module = module;
    EnumResourceNamesW(module, RT_DIALOG, CheckOneDialog, reinterpret_cast<LONG_PTR>(&check));
    FreeLibrary(module);
  }
  EXPECT_GT(check.dialogs, 20) << check.skipped << " dialogs could not be made";
  EXPECT_TRUE(check.misfits.empty()) << "labels cut off:\n" << check.misfits;
}

}  // namespace
