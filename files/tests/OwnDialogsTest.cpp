// The editor's own open dialogs (templates 184 and 182) run for real and driven with messages.
#include <windows.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "files/FileDialog.h"
#include "files/tests/FileDialogTestSupport.h"
#include "platform/WideApi.h"

namespace {

using fdtest::Click;
using fdtest::DialogSteps;
using fdtest::FakeHost;
using fdtest::ItemText;
using fdtest::OpenDialog;
using fdtest::ScratchFolder;

std::vector<std::wstring> ListItems(HWND dialog, int id) {
  std::vector<std::wstring> out;
  HWND list = GetDlgItem(dialog, id);
  int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    WCHAR text[512] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

bool Has(const std::vector<std::wstring>& items, const wchar_t* item) {
  for (auto& i : items)
    if (i == item) return true;
  return false;
}

void TypeName(HWND dialog, const wchar_t* name) { SetDlgItemTextW(dialog, IDC_OWN_NAME, name); }

void SelectRow(HWND dialog, int id, const wchar_t* item) {
  HWND list = GetDlgItem(dialog, id);
  int i = (int)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, reinterpret_cast<LPARAM>(item));
  ASSERT_GE(i, 0);
  if (GetWindowLongW(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
    SendMessageW(list, LB_SETSEL, TRUE, i);
    SendMessageW(list, LB_SETCARETINDEX, i, 0);
  } else {
    SendMessageW(list, LB_SETCURSEL, i, 0);
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

struct OwnDialogFixture : ::testing::Test {
  ScratchFolder scratch{"twfd_own"};
  FakeHost f;
  FileDialogContext fd = {};
  char saved[MAX_PATH] = "";
  void SetUp() override {
    fdtest::UseScratchSettings();
    GetCurrentDirectoryA(MAX_PATH, saved);
    scratch.File("a.txt", "alpha line\r\nsecond\r\n");
    scratch.File("b.txt");
    scratch.File("c.cpp");
    scratch.Folder("sub");
    SetCurrentDirectoryA(scratch.path.c_str());
    strcpy(f.currentDirectory, scratch.path.c_str());
    fd.host = &f.host;
    fd.mode = FDMODE_OPEN;
  }
  void TearDown() override { SetCurrentDirectoryA(saved); }
};

TEST_F(OwnDialogFixture, SingleDialogListsTheSpecAndTakesTheChosenFile) {
  std::vector<std::wstring> files, folders, afterPattern;
  std::wstring preview;
  DialogSteps steps({
      [&] {
        HWND d = OpenDialog();
        if (!d) return false;
        files = ListItems(d, IDC_OWN_FILES);
        folders = ListItems(d, IDC_OWN_FOLDERS);
        TypeName(d, L"*.cpp");
        Click(d, IDOK);
        afterPattern = ListItems(d, IDC_OWN_FILES);
        SelectRow(d, IDC_OWN_FILES, L"c.cpp");
        return true;
      },
      [&] {
        HWND d = OpenDialog();
        preview = ItemText(d, IDC_OWN_PREVIEW);
        TypeName(d, L"a.txt");
        CheckDlgButton(d, IDC_READ_ONLY, BST_CHECKED);
        Click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(FDRESULT_CHOSEN, OldOpenDialog(&fd));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(Has(files, L"a.txt"));
  EXPECT_TRUE(Has(files, L"b.txt"));
  EXPECT_FALSE(Has(files, L"c.cpp"));
  EXPECT_TRUE(Has(folders, L"[sub]"));
  EXPECT_TRUE(Has(folders, L"[..]"));
  EXPECT_TRUE(Has(folders, L"[-c-]"));
  ASSERT_EQ(1u, afterPattern.size());
  EXPECT_EQ(L"c.cpp", afterPattern[0]);
  EXPECT_EQ(L"text\r\n", preview);
  EXPECT_STREQ("a.txt", fd.path);
  EXPECT_EQ(1, fd.readOnly);
  EXPECT_STREQ("*.cpp", f.filterPatterns);
}

TEST_F(OwnDialogFixture, AFolderNameMovesIntoTheFolder) {
  scratch.File("sub\\inner.txt");
  std::vector<std::wstring> files;
  std::wstring folder;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d) return false;
    TypeName(d, L"sub");
    Click(d, IDOK);
    files = ListItems(d, IDC_OWN_FILES);
    folder = ItemText(d, IDC_OWN_FOLDER);
    Click(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CANCELLED, OldOpenDialog(&fd));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(Has(files, L"inner.txt"));
  EXPECT_NE(std::wstring::npos, folder.find(L"sub"));
}

TEST_F(OwnDialogFixture, SaveAsAsksBeforeOverwritingWithNoAsDefault) {
  f.SetDocument(scratch.path + "\\doc.txt", 1);
  fd.mode = FDMODE_SAVEAS;
  fd.isSave = 1;
  std::wstring shown;
  bool readOnlyGone = false;
  f.answers = {IDNO, IDYES};
  DialogSteps steps({
      [&] {
        HWND d = OpenDialog();
        if (!d) return false;
        shown = ItemText(d, IDC_OWN_NAME);
        readOnlyGone = GetDlgItem(d, IDC_READ_ONLY) == nullptr;
        TypeName(d, L"b.txt");
        Click(d, IDOK);
        return true;
      },
      [&] {
        Click(OpenDialog(), IDOK);
        return true;
      },
  });
  EXPECT_EQ(FDRESULT_CHOSEN, OldOpenDialog(&fd));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_NE(std::wstring::npos, shown.find(L"doc.txt"));
  EXPECT_TRUE(readOnlyGone);
  ASSERT_EQ(2u, f.messages.size());
  EXPECT_EQ("b.txtDo you wish to overwrite the file.", f.messages[0]);
  EXPECT_STREQ("b.txt", fd.path);
}

TEST_F(OwnDialogFixture, MultipleDialogJoinsTheSelectionAsAQuotedList) {
  std::wstring joined;
  std::vector<std::wstring> items;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d) return false;
    items = ListItems(d, IDC_OWN_FILES);
    SelectRow(d, IDC_OWN_FILES, L"a.txt");
    SelectRow(d, IDC_OWN_FILES, L"b.txt");
    joined = ItemText(d, IDC_OWN_NAME);
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CHOSEN, OldMultiOpenDialog(&fd));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(Has(items, L"[sub]"));
  EXPECT_TRUE(Has(items, L"a.txt"));
  EXPECT_EQ(L"\"a.txt\";\"b.txt\"", joined);
  EXPECT_STREQ("\"a.txt\";\"b.txt\"", fd.path);
}

TEST_F(OwnDialogFixture, MultipleDialogKeepsAtMostTwentySelected) {
  for (int i = 0; i < 21; i++) scratch.File(("m" + std::to_string(100 + i) + ".txt").c_str());
  int beeps = 0;
  struct Counter {
    static void Beep(FileDialogHost* h) { static_cast<FakeHost*>(h->context)->messages.push_back("beep"); }
  };
  f.host.errorBeep = Counter::Beep;
  int selected = 0;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d) return false;
    for (int i = 0; i < 21; i++) SelectRow(d, IDC_OWN_FILES, (L"m" + std::to_wstring(100 + i) + L".txt").c_str());
    selected = (int)SendDlgItemMessageW(d, IDC_OWN_FILES, LB_GETSELCOUNT, 0, 0);
    Click(d, IDCANCEL);
    return true;
  }});
  OldMultiOpenDialog(&fd);
  EXPECT_TRUE(steps.Done()) << steps.Report();
  for (auto& m : f.messages)
    if (m == "beep") beeps++;
  EXPECT_GE(beeps, 1);
  EXPECT_EQ(20, selected);
}

}  // namespace
