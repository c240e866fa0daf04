// The binding of a page's controls to settings: loading, writing back and the factory
// values on a page of the test's own, and the whole way a page's OK takes, through the
// environment's storage and back, in the registry and in the INI file.
#include <gtest/gtest.h>

#include <string.h>

#include "config/EnvSettings.h"
#include "config/SettingsRecord.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/PageBinding.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"

namespace {

constexpr int kBoundPage = 913;
const int kOpenDialogRadios[] = {9134, 9135, 9136, 0};

const ControlBinding kBindings[] = {
    BindCheck(9131, TW_FIELD(env.Maniac), 0, 1),
    BindCheckInverted(9132, TW_FIELD(env.SmoothScroll), 0, 1),
    BindCheck3(9133, TW_FIELD(config.Tategaki[0]), 0, TW_FIELD_OFFSET(config.TategakiToggled), 0),
    BindRadio(kOpenDialogRadios, TW_FIELD(env.OpenDlgKind), 0, 2),
    BindNumber(9137, TW_FIELD(env.CacheMax), 1, 2000, 4),
    BindCombo(9138, TW_FIELD(env.SmoothLevel), 9, 5),
    BindText(9139, TW_FIELD(env.BackupPath)),
    BindEnd(),
};

// A packed value: bits of one field, each its own control.
const int kTwoRadios[] = {9134, 9135, 9136, 0};
const ControlBinding kPacked[] = {
    BindCheck(9131, TW_FIELD(env.TabEdit), 0x2, 0),
    BindRadio(kTwoRadios, TW_FIELD(env.TabEdit), 0x70000000, 0),
    BindEnd(),
};

INT_PTR BoundPage(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    for (int i = 0; i < 10; ++i) {
      WCHAR item[4] = {static_cast<WCHAR>(L'0' + i), 0};
      SendDlgItemMessageW(page, 9138, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  return BoundPageDefault(context, page, message, wParam, lParam, kBindings);
}

class PageBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kBoundPage), parent, PageWrapper<BoundPage>,
                              reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page);
  }
  void TearDown() override {
    if (page) DestroyWindow(page);
  }
  SettingsRecord& Live() { return kit.get()->config.live; }
  KitInstance kit;
  PageParent parent;
  HWND page = nullptr;
};

}  // namespace

TEST_F(PageBindingTest, ControlsShowTheRecordAndWriteItBack) {
  EnvFields& env = Live().fields.env;
  env.Maniac = 1;
  env.SmoothScroll = 1;
  env.OpenDlgKind = 1;
  env.CacheMax = 64;
  env.SmoothLevel = 3;
  strcpy(env.BackupPath, "C:\\keep");
  Live().fields.config.Tategaki[0] = 1;
  Live().fields.config.TategakiToggled = 1;
  SendMessageW(page, WMX_PAGE_RELOAD, 0, 0);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9131));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, 9132)) << "an inverted box shows the opposite";
  EXPECT_EQ(BST_INDETERMINATE, IsDlgButtonChecked(page, 9133)) << "a window's own toggle shows indeterminate";
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9135));
  EXPECT_EQ(64u, GetDlgItemInt(page, 9137, nullptr, FALSE));
  EXPECT_EQ(3, SendDlgItemMessageW(page, 9138, CB_GETCURSEL, 0, 0));
  char text[300];
  GetDlgItemTextText(page, 9139, text, sizeof text);
  EXPECT_STREQ("C:\\keep", text);

  // The user's changes; an indeterminate box leaves the setting and its flag on OK.
  CheckDlgButton(page, 9131, BST_UNCHECKED);
  CheckDlgButton(page, 9132, BST_CHECKED);
  CheckDlgButton(page, 9134, BST_UNCHECKED);
  CheckDlgButton(page, 9135, BST_UNCHECKED);
  CheckDlgButton(page, 9136, BST_CHECKED);
  SetDlgItemInt(page, 9137, 5000, FALSE);   // above the maximum
  SendDlgItemMessageW(page, 9138, CB_SETCURSEL, 7, 0);
  SetDlgItemTextText(page, 9139, "D:\\backup");
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0, env.Maniac);
  EXPECT_EQ(0, env.SmoothScroll);
  EXPECT_EQ(2, env.OpenDlgKind);
  EXPECT_EQ(2000, env.CacheMax) << "clamped";
  EXPECT_EQ(7, env.SmoothLevel);
  EXPECT_STREQ("D:\\backup", env.BackupPath);
  EXPECT_EQ(1, Live().fields.config.Tategaki[0]);
  EXPECT_EQ(1, Live().fields.config.TategakiToggled);
  CheckDlgButton(page, 9133, BST_UNCHECKED);
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0, Live().fields.config.Tategaki[0]);
  EXPECT_EQ(0, Live().fields.config.TategakiToggled) << "a decided box ends the window's toggle";

  // Reset: the factory values in the controls, the record untouched.
  SendMessageW(page, WMX_PAGE_RESET, 0, 0);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9131));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, 9132));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9136));
  EXPECT_EQ(4u, GetDlgItemInt(page, 9137, nullptr, FALSE));
  EXPECT_EQ(5, SendDlgItemMessageW(page, 9138, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(0, env.Maniac);
}

TEST_F(PageBindingTest, BitsOfAPackedValueKeepTheirNeighbours) {
  EnvFields& env = Live().fields.env;
  env.TabEdit = 0x80000001u | 0x10000000u;   // position 1 in bits 28-30, bit 1 clear
  BindingsLoad(page, &Live(), kPacked);
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, 9131));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, 9135)) << "the radio of the bits' value";
  CheckDlgButton(page, 9131, BST_CHECKED);
  CheckDlgButton(page, 9135, BST_UNCHECKED);
  CheckDlgButton(page, 9134, BST_CHECKED);
  BindingsStore(page, &Live(), kPacked);
  EXPECT_EQ(0x80000001u | 0x2u, env.TabEdit) << "tab mode and auto hide stay";
}

// What a page's OK leaves in the live record goes to the storage with the environment and
// comes back in a window that reads it: in the registry and in the INI file alike.
TEST_F(PageBindingTest, OkReachesTheStorageAndComesBack) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    ASSERT_TRUE(BindTestBackend(backend, "binding"));
    SettingsPart* part = &kit.get()->config;
    LoadEnvSettings(part);
    SendMessageW(page, WMX_PAGE_RELOAD, 0, 0);
    CheckDlgButton(page, 9131, IsDlgButtonChecked(page, 9131) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    const int maniac = IsDlgButtonChecked(page, 9131) == BST_CHECKED;
    CheckDlgButton(page, 9132, BST_CHECKED);
    CheckRadioButton(page, 9134, 9136, 9135);
    SetDlgItemInt(page, 9137, 321, FALSE);
    SendDlgItemMessageW(page, 9138, CB_SETCURSEL, 8, 0);
    SetDlgItemTextText(page, 9139, "C:\\bound backups");
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    SaveEnvSettings(part);

    auto other = std::make_unique<KitInstance>();
    LoadEnvSettings(&other->get()->config);
    const EnvFields& back = other->get()->config.live.fields.env;
    EXPECT_EQ(maniac, back.Maniac);
    EXPECT_EQ(0, back.SmoothScroll);
    EXPECT_EQ(1, back.OpenDlgKind);
    EXPECT_EQ(321, back.CacheMax);
    EXPECT_EQ(8, back.SmoothLevel);
    EXPECT_STREQ("C:\\bound backups", back.BackupPath);
    // The same page made for the other window shows what was stored.
    HWND again = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kBoundPage), parent,
                                    PageWrapper<BoundPage>, reinterpret_cast<LPARAM>(other->get()));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(maniac ? BST_CHECKED : BST_UNCHECKED, IsDlgButtonChecked(again, 9131));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(again, 9135));
    EXPECT_EQ(321u, GetDlgItemInt(again, 9137, nullptr, FALSE));
    DestroyWindow(again);
    other.reset();
    UnbindTestBackend();
  }
}
