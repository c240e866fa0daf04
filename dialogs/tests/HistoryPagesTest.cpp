// The Privacy page on an instance of the test's own: its Delete buttons delete at once and
// are enabled only while their history holds anything; "Delete checks !" takes the checked
// kinds alone; a pinned record survives the deletion that keeps pinned ones.
#include <gtest/gtest.h>

#include <windows.h>

#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/HistoryOps.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/tests/Boxes.h"
#include "shell/EditorInstance.h"
#include "shell/RecentFiles.h"

namespace {

DLGPROC PrivacyProcedure() { return EnvPageTable()[ENV_PAGE_PRIVACY].procedure; }

void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

int Count(HistoryRef list) {
  ShareLock(list);
  const int n = HistoryCount(list);
  ShareUnlock(list);
  return n;
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

struct PrivacyPage {
  KitInstance kit;
  PageParent parent;
  HWND page = nullptr;
  SharedMemLink* link() { return &kit.get()->shared.link; }
  void Open() {
    page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_PRIVACY), parent, PrivacyProcedure(),
                              reinterpret_cast<LPARAM>(kit.get()));
  }
  ~PrivacyPage() {
    if (page) DestroyWindow(page);
  }
};

}  // namespace

TEST(HistoryPages, ADeleteButtonDeletesAtOnceAndIsThenDisabled) {
  BoxAnswers boxes(IDYES);
  PrivacyPage p;
  ASSERT_EQ(1, AddSearchHistory(p.link(), "needle", CP_ACP, 0));
  ASSERT_EQ(1, AddReplaceHistory(p.link(), "thread", CP_ACP, 0));
  p.Open();
  ASSERT_NE(nullptr, p.page);
  EXPECT_TRUE(Enabled(p.page, 1028)) << "Delete(&S) with a search string";
  EXPECT_TRUE(Enabled(p.page, 1029)) << "Delete(&R) with a replace string";
  EXPECT_FALSE(Enabled(p.page, 2090)) << "Delete(&D) without a desktop";
  EXPECT_FALSE(Enabled(p.page, 2211)) << "Delete(&O) without a project";
  Click(p.page, 1028);
  EXPECT_EQ(0, Count(ShareSearchHistory(p.link()->view))) << "deleted without OK";
  EXPECT_EQ(1, Count(ShareReplaceHistory(p.link()->view))) << "the replace strings stay";
  EXPECT_FALSE(Enabled(p.page, 1028));
  EXPECT_TRUE(Enabled(p.page, 1029));
}

TEST(HistoryPages, DeleteChecksTakesTheCheckedKindsAlone) {
  BoxAnswers boxes(IDYES);
  PrivacyPage p;
  ASSERT_EQ(1, AddSearchHistory(p.link(), "needle", CP_ACP, 0));
  ASSERT_EQ(1, AddDesktopHistory(p.link(), "C:\\work\\a.twdesk"));
  p.Open();
  ASSERT_NE(nullptr, p.page);
  for (int id : {2091, 2102, 2092, 2093, 2094, 2095, 2096, 2097, 2098, 2099, 2212, 2101})
    CheckDlgButton(p.page, id, BST_UNCHECKED);
  Click(p.page, 2100);
  EXPECT_EQ(1, Count(ShareSearchHistory(p.link()->view))) << "nothing checked, nothing deleted";
  EXPECT_EQ(1, Count(ShareDesktopHistory(p.link()->view)));
  CheckDlgButton(p.page, 2099, BST_CHECKED);
  Click(p.page, 2100);
  EXPECT_EQ(0, Count(ShareDesktopHistory(p.link()->view))) << "the desktops checked";
  EXPECT_EQ(1, Count(ShareSearchHistory(p.link()->view))) << "the search strings not";
  EXPECT_FALSE(Enabled(p.page, 2090));
}

TEST(HistoryPages, ResetKeepsTheProjectBox) {
  PrivacyPage p;
  p.Open();
  ASSERT_NE(nullptr, p.page);
  CheckDlgButton(p.page, 2212, BST_CHECKED);
  CheckDlgButton(p.page, 2092, BST_CHECKED);
  SendMessageW(p.page, WMX_PAGE_RESET, 0, 0);
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(p.page, 2092));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(p.page, 2212));
}

// A pinned search string: the question's No keeps it, Yes takes it too.
TEST(HistoryPages, PinnedRecordsGoOnlyWhenTheAnswerSaysSo) {
  for (int answer : {IDNO, IDYES}) {
    BoxAnswers boxes(answer);
    PrivacyPage p;
    ASSERT_EQ(1, AddSearchHistory(p.link(), "pinned", CP_ACP, 0));
    ASSERT_EQ(1, AddSearchHistory(p.link(), "loose", CP_ACP, 0));
    HistoryRef list = ShareSearchHistory(p.link()->view);
    ShareLock(list);
    uint8_t* rec = HistoryGetAt(list, 1);
    ASSERT_NE(nullptr, rec);
    HistorySetRecordFlags(rec, HISTORY_FLAG_PINNED);
    ShareUnlock(list);
    EXPECT_EQ(1, DeleteSearchHistory(p.kit.context(), nullptr, HISTORY_ASK));
    EXPECT_EQ(answer == IDNO ? 1 : 0, Count(list)) << "answer " << answer;
    EXPECT_EQ(1u, boxes.Seen().size()) << "one question";
  }
}
