// The small control helpers: the swatch value's fields, the dialog-font setting, defaults
// tables and radio groups on a dialog of the test's own.
#include <gtest/gtest.h>

#include "dialogs/DialogControls.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/ShellServices.h"

namespace {

struct SwatchCase {
  uint32_t kind, stored, swatch, back;   // back: what DecodeSwatchValue gives for the swatch
};

// The swatch keeps kind, form and payload apart: bits 28-31, 24-27, 0-23.
const SwatchCase kSwatches[] = {
    {SWATCH_KIND_PLAIN, 0x00123456, 0x00123456, 0x00123456},    // RGB as it is
    {SWATCH_KIND_PLAIN, 0x01000005, 0x01000005, 0x01000005},    // a system colour: form 1
    {SWATCH_KIND_PLAIN, 0x02000007, 0x01000007, 0x01000007},    // a plain swatch knows no automatic: form 1
    {SWATCH_KIND_TEXT, 0xFFFFFFFF, 0x12000000, 0xFFFFFFFF},     // "=Text"
    {SWATCH_KIND_TEXT, 0x000000FF, 0x100000FF, 0x000000FF},
    {SWATCH_KIND_BACK, 0xFFFFFFFF, 0x22000000, 0xFFFFFFFF},     // "=Back"
    {SWATCH_KIND_BACK, 0x00FFFFFF, 0x20FFFFFF, 0x00FFFFFF},
    {SWATCH_KIND_SYSTEM, 0x02000005, 0x32000000, 0x02000000},   // automatic means transparent
    {SWATCH_KIND_SYSTEM, 0x01000008, 0x31000008, 0x01000008},
    {SWATCH_KIND_SYSTEM, 0x00010203, 0x30010203, 0x00010203},
    {SWATCH_KIND_RGB, 0x00808080, 0x40808080, 0x00808080},
    {SWATCH_KIND_SYSTEM2, 0x0200FFFF, 0x52000000, 0x02000000},
    {SWATCH_KIND_SYSTEM2, 0x0100000E, 0x5100000E, 0x0100000E},
    {0x60000000, 0x00123456, 0, 0},                             // no such kind
};

}  // namespace

TEST(SwatchValueTest, EncodeAndDecodeKeepTheFieldsApart) {
  for (const SwatchCase& c : kSwatches) {
    SCOPED_TRACE(testing::Message() << std::hex << c.kind << " " << c.stored);
    const uint32_t swatch = EncodeSwatchValue(c.kind, c.stored);
    EXPECT_EQ(c.swatch, swatch);
    EXPECT_EQ(c.back, DecodeSwatchValue(swatch));
    if (c.swatch) {
      EXPECT_EQ(c.kind, SwatchKindOf(swatch));
    }
  }
  EXPECT_EQ(2u, SwatchFormOf(0x32000000));
  EXPECT_EQ(1u, SwatchFormOf(0x31000008));
  EXPECT_EQ(0x000008u, SwatchPayloadOf(0x31000008));
  EXPECT_EQ(0u, DecodeSwatchValue(0x70123456)) << "an unknown kind decodes to 0";
}

TEST(DialogFontTest, TheSizeIsClampedAndTheFaceBitKeptApart) {
  struct {
    DWORD value;
    int size, meiryo;
  } cases[] = {{0, 0, 0}, {3, 5, 0}, {5, 5, 0}, {12, 12, 0}, {32, 32, 0}, {200, 32, 0}, {0x100, 0, 1}, {0x10C, 12, 1},
               {0x2FF, 32, 0}};
  for (auto& c : cases) {
    int meiryo = -1;
    EXPECT_EQ(c.size, DecodeDlgFont(c.value, &meiryo)) << c.value;
    EXPECT_EQ(c.meiryo, meiryo) << c.value;
  }
  // Written, the low 9 bits are the setting's; the bits above stay.
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvande\\Vessa\\Env", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  DWORD before = 0x40000 | 9, size = sizeof before;
  RegSetValueExW(key, L"DlgFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), sizeof before);
  WriteDlgFontSetting(40, 1);
  DWORD after = 0;
  RegQueryValueExW(key, L"DlgFont", nullptr, nullptr, reinterpret_cast<BYTE*>(&after), &size);
  EXPECT_EQ(0x40000u | 0x100u | 32u, after);
  int meiryo = 0;
  EXPECT_EQ(32, ReadDlgFontSetting(&meiryo));
  EXPECT_EQ(1, meiryo);
  EXPECT_EQ(32, CachedDlgFontSize());
  EXPECT_EQ(64, ScaleByDlgFontSize(18)) << "against 9 points";
  MEASUREITEMSTRUCT measure = {};
  measure.itemHeight = 18;
  ScaleByDlgFont(&measure);
  EXPECT_EQ(64u, measure.itemHeight);
  RegDeleteValueW(key, L"DlgFont");
  RegCloseKey(key);
  EXPECT_EQ(0, ReadDlgFontSetting(nullptr));
  EXPECT_EQ(18, ScaleByDlgFontSize(18)) << "no size, no scaling";
}

namespace {
int g_notified = 0;
WPARAM g_notifiedWith = 0;
INT_PTR CALLBACK PlainPage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == 9103) {
    ++g_notified;
    g_notifiedWith = wParam;
  }
  return message == WM_INITDIALOG;
}
}  // namespace

TEST(ControlTableTest, DefaultsRadiosAndTheEndRow) {
  PageParent parent;
  HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(910), parent, PlainPage, 0);
  ASSERT_NE(nullptr, page);
  SendDlgItemMessageW(page, 9103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  SendDlgItemMessageW(page, 9103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
  const ControlDefault empty[] = {{CTRL_DEFAULT_END, 9104, 1}, {CTRL_DEFAULT_CHECK, 9104, 1}};
  ApplyControlTable(page, empty, nullptr);
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, 9104)) << "a table that begins with its end row changes nothing";
  const ControlDefault table[] = {{CTRL_DEFAULT_CHECK, 9104, 1},
                                  {CTRL_DEFAULT_COMBO, 9103, 1},
                                  {CTRL_DEFAULT_NUMBER, 9101, 4000},
                                  {9, 9101, 7},   // skipped
                                  {CTRL_DEFAULT_NOTIFY, 9103, CBN_SELCHANGE},
                                  {CTRL_DEFAULT_END, 0, 0}};
  g_notified = 0;
  ApplyControlTable(page, table, PlainPage);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9104));
  EXPECT_EQ(1, SendDlgItemMessageW(page, 9103, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(4000u, GetDlgItemInt(page, 9101, nullptr, FALSE));
  EXPECT_EQ(1, g_notified);
  EXPECT_EQ(MAKEWPARAM(9103, CBN_SELCHANGE), g_notifiedWith) << "as if the control had sent its notice";

  HWND radioPage = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(913), parent, PlainPage, 0);
  ASSERT_NE(nullptr, radioPage);
  const int radios[] = {9134, 9135, 9136, 0};
  EXPECT_EQ(0, RadioIndexChecked(radioPage, radios)) << "none checked reads as the first";
  CheckRadioByIndex(radioPage, 2, radios);
  EXPECT_EQ(2, RadioIndexChecked(radioPage, radios));
  CheckRadioByIndex(radioPage, 1, radios);
  EXPECT_EQ(1, RadioIndexChecked(radioPage, radios));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(radioPage, 9136)) << "the others are cleared";
  DestroyWindow(radioPage);
  DisableAllChildren(page);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 9101)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 9105)));
  DestroyWindow(page);
}

TEST(ColorListTest, StatesFollowTheNameAndToggleOnEveryItemOfIt) {
  static const ColorItem table[] = {{1, 0, 478, 0, "abc"},  {0, 1, 481, -1, "abc"}, {0, 1, 662, 16, "[EOF]"},
                                    {0, 1, 481, 32, "abc"}, {0, 0, 0, 0, nullptr}};
  HWND list = CreateWindowExW(0, L"ListBox", L"", WS_POPUP | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  for (int i = 0; i < 4; ++i) {
    const int at = static_cast<int>(SendMessageW(list, LB_ADDSTRING, 0, 0));
    SendMessageW(list, LB_SETITEMDATA, at, i);
  }
  SetColorListState(list, 481, 1, table);
  EXPECT_EQ(1, GetColorListState(list, 481, table));
  EXPECT_EQ((1 << 16) | 3, SendMessageW(list, LB_GETITEMDATA, 3, 0)) << "state above, row index below";
  EXPECT_EQ(0, GetColorListState(list, 662, table));
  EXPECT_EQ(0, GetColorListState(list, 999, table)) << "no such item";
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  ToggleColorListItem(list, table);
  EXPECT_EQ(0, GetColorListState(list, 481, table));
  EXPECT_EQ(3, SendMessageW(list, LB_GETITEMDATA, 3, 0)) << "both items of the name flip";
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  SendMessageW(list, LB_SETITEMDATA, 2, 5 << 16);
  ToggleListItemFlag(list);
  EXPECT_EQ((5 << 16) | 1, SendMessageW(list, LB_GETITEMDATA, 2, 0)) << "the high half is kept";
  DestroyWindow(list);
}
