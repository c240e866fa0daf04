// The environment dialog run for real on the test's thread while a second thread works it:
// its 47 rows and their templates, opening at a given page, the remembered page and the
// "&Advanced" state, and an OK that changed nothing writing nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "config/EnvSettings.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

DWORD EnvDword(const char* name, DWORD def) {
  HKEY key = OpenSettingsKey("Env", 0);
  const DWORD v = QuerySettingDword(key, name, def);
  CloseSettingsKey(key);
  return v;
}
void SetEnvValue(const char* name, DWORD v) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, name, v);
  CloseSettingsKey(key);
}

int TreeCount(HWND frame) {
  return static_cast<int>(SendDlgItemMessageW(frame, IDC_PAGE_TREE, TVM_GETCOUNT, 0, 0));
}

// The window the engine shows as the current page (a child dialog of the frame).
int ShownPage(HWND frame) {
  PageSetDescriptor* pages = PageSetOfFrame(frame);
  return pages ? pages->currentIndex : -1;
}

class EnvironmentDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "envdialog"));
    context = kit.context();
    context->applyOps = &noSteps;   // no window to apply to
    LoadEnvSettings(&kit.get()->config);
  }
  void TearDown() override { UnbindTestBackend(); }
  KitInstance kit;
  SettingsContext* context = nullptr;
  ApplyOps noSteps = {};
  BoxAnswers boxes;
};

}  // namespace

// Every row's template is in the program's resources and every name has its text; the
// groups hold the rows the tree shows under them.
TEST(EnvironmentPageTable, RowsTemplatesAndNames) {
  const PageTableEntry* table = EnvPageTable();
  int children = 0, topLevel = 0;
  for (int i = 0; i < ENV_PAGE_COUNT; ++i) {
    const PageTableEntry& row = table[i];
    EXPECT_NE(nullptr, FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.templateId), RT_DIALOG))
        << "row " << i << " template " << row.templateId;
    EXPECT_GE(row.helpId, 49300) << "row " << i;
    EXPECT_LT(row.helpId, 49500) << "row " << i;
    EXPECT_NE(nullptr, row.procedure) << "row " << i;
    const uintptr_t name = reinterpret_cast<uintptr_t>(row.name);
    if (name < 0x10000) {
      WCHAR text[64] = L"";
      EXPECT_GT(LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(name), text, 64), 0) << "row " << i;
    }
    if (children > 0) {
      --children;
    } else {
      ++topLevel;
      if (row.level < 0) children = -row.level;
    }
  }
  EXPECT_EQ(0, children) << "the last group is whole";
  EXPECT_EQ(15, topLevel) << "the rows listed without \"&Advanced\"";
  EXPECT_EQ(IDD_ENV_DEBUG, table[ENV_PAGE_DEBUG].templateId);
  EXPECT_EQ(49365, table[ENV_PAGE_DEBUG].helpId);
}

// A given page: every row listed, "&Advanced" checked and fixed; OK stores neither the
// remembered page nor the "&Advanced" state, and with nothing changed writes nothing.
TEST_F(EnvironmentDialog, AGivenPageListsEveryRowAndOkWritesNothing) {
  SetEnvValue("PreSelect", 7);
  SetEnvValue("Maniac", 0);
  LoadEnvSettings(&kit.get()->config);
  int rows = 0, advancedEnabled = -1, advancedChecked = -1, shown = -1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Environment")) != nullptr; }, 10000,
                   "the environment dialog"))
      return;
    d.WaitFor([&] { return ShownPage(frame) == ENV_PAGE_DEBUG; }, 5000, "the Debug page shown");
    rows = TreeCount(frame);
    shown = ShownPage(frame);
    advancedEnabled = IsWindowEnabled(GetDlgItem(frame, IDC_ENV_ADVANCED));
    advancedChecked = IsDlgButtonChecked(frame, IDC_ENV_ADVANCED) == BST_CHECKED;
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  CountingRegistry counter;
  BeginCountingRegistry(&counter);
  const int result = OpenEnvironmentDialog(context, nullptr, ENV_PAGE_DEBUG, 0);
  EndCountingRegistry(&counter);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(ENV_PAGE_COUNT, rows);
  EXPECT_EQ(ENV_PAGE_DEBUG, shown);
  EXPECT_EQ(0, advancedEnabled);
  EXPECT_EQ(1, advancedChecked);
  EXPECT_EQ(0, counter.sets) << "OK without a change touches no storage";
  EXPECT_EQ(7u, EnvDword("PreSelect", 0));
  EXPECT_EQ(0u, EnvDword("Maniac", 9));
}

// The page left last time: read from "PreSelect", written back after Cancel too; without
// "&Advanced" only the top-level rows are listed, and checking it stores "Maniac" on OK.
TEST_F(EnvironmentDialog, ThePageLeftLastTimeAndTheAdvancedState) {
  SetEnvValue("PreSelect", ENV_PAGE_WINDOW);
  SetEnvValue("Maniac", 0);
  LoadEnvSettings(&kit.get()->config);
  int rows = -1, started = -1;
  DialogDriver cancel([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Environment")) != nullptr; }, 10000,
                   "the environment dialog"))
      return;
    rows = TreeCount(frame);
    started = ShownPage(frame);
    // The third top-level row is "File".
    HWND tree = GetDlgItem(frame, IDC_PAGE_TREE);
    HTREEITEM item = TreeView_GetRoot(tree);
    item = TreeView_GetNextSibling(tree, item);
    item = TreeView_GetNextSibling(tree, item);
    TreeView_SelectItem(tree, item);
    d.WaitFor([&] { return ShownPage(frame) == ENV_PAGE_FILE; }, 5000, "the File page shown");
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, OpenEnvironmentDialog(context, nullptr, ENV_PAGE_LAST_SHOWN, 0));
  cancel.Join();
  EXPECT_EQ("", cancel.failures());
  EXPECT_EQ(15, rows) << "the top-level rows";
  EXPECT_EQ(ENV_PAGE_WINDOW, started);
  EXPECT_EQ(static_cast<DWORD>(ENV_PAGE_FILE), EnvDword("PreSelect", 0)) << "written after Cancel";

  DialogDriver advanced([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Environment")) != nullptr; }, 10000,
                   "the environment dialog"))
      return;
    started = ShownPage(frame);
    SendDlgItemMessageW(frame, IDC_ENV_ADVANCED, BM_CLICK, 0, 0);
    d.WaitFor([&] { return TreeCount(frame) == ENV_PAGE_COUNT; }, 5000, "every row listed with \"&Advanced\"");
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, OpenEnvironmentDialog(context, nullptr, ENV_PAGE_LAST_SHOWN, 0));
  advanced.Join();
  EXPECT_EQ("", advanced.failures());
  EXPECT_EQ(ENV_PAGE_FILE, started) << "the page left last time";
  EXPECT_EQ(1u, EnvDword("Maniac", 0));
}

// The grep limit dialog: "No limit" disables the warning and is what OK stores.
TEST_F(EnvironmentDialog, TheGrepLimitDialogStoresItsChoice) {
  EnvFields& env = kit.get()->config.live.fields.env;
  env.GrepDlgFlags[3] = 0;
  env.ExEnv2[56] = 1;
  env.ExEnv2[57] = 1;
  int largeShown = -1, warningEnabled = -1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"grep limit characters")) != nullptr; },
                   10000, "the grep limit dialog"))
      return;
    largeShown = IsDlgButtonChecked(dialog, 2325) == BST_CHECKED;
    SendDlgItemMessageW(dialog, 2326, BM_CLICK, 0, 0);
    warningEnabled = IsWindowEnabled(GetDlgItem(dialog, 2327));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, OpenGrepLimitDialog(context, nullptr));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(1, largeShown);
  EXPECT_EQ(0, warningEnabled);
  EXPECT_EQ(1, env.GrepDlgFlags[3]) << "no limit";
  EXPECT_EQ(0, env.ExEnv2[56]);
}
