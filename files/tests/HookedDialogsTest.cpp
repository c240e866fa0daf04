// The system's file dialogs with the program's hooks and added controls, run through
// RunFileDialog and ChooseFileDialog and driven with messages; the item dialog and the
// folder browsers.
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

struct HookedFixture : ::testing::Test {
  ScratchFolder scratch{"twfd_hooked"};
  FakeHost f;
  FileDialogContext fd = {};
  char saved[MAX_PATH] = "";
  void SetUp() override {
    fdtest::UseScratchSettings();
    GetCurrentDirectoryA(MAX_PATH, saved);
    scratch.File("a.txt");
    scratch.File("b.txt");
    SetCurrentDirectoryA(scratch.path.c_str());
    strcpy(f.currentDirectory, scratch.path.c_str());
    fd.host = &f.host;
    f.host.vistaOrLater = 0;
  }
  void TearDown() override { SetCurrentDirectoryA(saved); }
  void Generation(int g) { f.Record().fields.env.OpenDlgKind = (uint8_t)g; }
  std::string InScratch(const char* name) { return scratch.path + "\\" + name; }
};

int Count(HWND dialog, int id) { return (int)SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0); }

void Choose(HWND hook, int id, int row) {
  HWND combo = GetDlgItem(hook, id);
  SendMessageW(combo, CB_SETCURSEL, row, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The name box of a system dialog: the replacement combo, the system's combo or its edit.
void TypeName(HWND system, const wchar_t* name) {
  for (int id : {IDC_NAME_COMBO_REPLACED, IDC_SYS_NAME_COMBO, IDC_SYS_NAME_EDIT})
    if (HWND box = GetDlgItem(system, id)) {
      SetWindowTextW(box, name);
      return;
    }
}

TEST_F(HookedFixture, OldStyleOpenDialogCarriesTheAddedControls) {
  Generation(2);
  fd.mode = FDMODE_OPEN;
  int encodings = 0, byName = 0, hasBrowse = 0;
  std::wstring caption;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d || !GetDlgItem(d, IDC_ENCODING)) return false;
    encodings = Count(d, IDC_ENCODING);
    byName = IsDlgButtonChecked(d, IDC_SORT_BY_NAME) == BST_CHECKED;
    hasBrowse = GetDlgItem(d, IDC_BROWSE_MODE) != nullptr;
    Choose(d, IDC_ENCODING, 2);                   // Japanese(EUC)
    CheckDlgButton(d, IDC_BROWSE_MODE, BST_CHECKED);
    SetDlgItemTextW(d, IDC_SYS_NAME_EDIT, L"a.txt");
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CHOSEN, RunFileDialog(&fd, FDREQ_OPEN));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_EQ(27, encodings);
  EXPECT_EQ(1, byName);
  EXPECT_EQ(1, hasBrowse);
  EXPECT_EQ(0, _stricmp(InScratch("a.txt").c_str(), fd.path)) << fd.path;
  EXPECT_EQ(3, fd.encode);
  EXPECT_EQ(1, fd.browseMode);
}

TEST_F(HookedFixture, OldStyleSaveDialogReadsEncodingReturnCodeAndBom) {
  Generation(2);
  f.SetDocument(InScratch("doc.txt"), 0xC1);
  fd.mode = FDMODE_SAVEAS;
  int bomEnabled = -1, bomChecked = -1, returns = 0;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d || !GetDlgItem(d, IDC_RETURN_CODE)) return false;
    returns = Count(d, IDC_RETURN_CODE);
    Choose(d, IDC_ENCODING, 7);                   // Unicode(UTF-8)
    bomEnabled = IsWindowEnabled(GetDlgItem(d, IDC_ADD_BOM));
    bomChecked = IsDlgButtonChecked(d, IDC_ADD_BOM);
    Choose(d, IDC_RETURN_CODE, 3);                // LF
    SetDlgItemTextW(d, IDC_SYS_NAME_EDIT, L"new");
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CHOSEN, RunFileDialog(&fd, FDREQ_SAVE));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_EQ(5, returns);
  EXPECT_EQ(1, bomEnabled);
  EXPECT_EQ(0, bomChecked);
  EXPECT_EQ(0, _stricmp(InScratch("new.txt").c_str(), fd.path)) << fd.path;
  EXPECT_EQ(0x46, fd.encode);
  EXPECT_EQ(2, fd.bomChoice);
}

TEST_F(HookedFixture, ExplorerOpenDialogHasTheHistoryComboAndTheChildControls) {
  Generation(3);
  fd.mode = FDMODE_OPEN;
  int encodings = 0;
  HWND replaced = nullptr;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d || !fd.hookDialog) return false;
    replaced = GetDlgItem(d, IDC_NAME_COMBO_REPLACED);
    encodings = Count(fd.hookDialog, IDC_ENCODING);
    Choose(fd.hookDialog, IDC_ENCODING, 7);
    CheckDlgButton(fd.hookDialog, IDC_READ_ONLY, BST_CHECKED);
    TypeName(d, L"b.txt");
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CHOSEN, RunFileDialog(&fd, FDREQ_OPEN));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_NE(nullptr, replaced);
  EXPECT_EQ(27, encodings);
  EXPECT_EQ(0, _stricmp(InScratch("b.txt").c_str(), fd.path)) << fd.path;
  EXPECT_EQ(6, fd.encode);
  EXPECT_EQ(1, fd.readOnly);
}

TEST_F(HookedFixture, SizingSaveDialogGivesTheTypeExtensionAndEncoding) {
  Generation(5);
  f.SetDocument(InScratch("doc.txt"), 0xC1);
  fd.mode = FDMODE_SAVEAS;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d || !fd.hookDialog) return false;
    Choose(fd.hookDialog, IDC_ENCODING, 2);       // Japanese(EUC), Auto: LF
    TypeName(d, L"saved");
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CHOSEN, RunFileDialog(&fd, FDREQ_SAVE));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_EQ(0, _stricmp(InScratch("saved.txt").c_str(), fd.path)) << fd.path;
  EXPECT_EQ(0x43, fd.encode);
}

TEST_F(HookedFixture, SizingSaveDialogAsksBeforeReplacingAFile) {
  Generation(5);
  f.SetDocument(InScratch("doc.txt"), 0xC1);
  fd.mode = FDMODE_SAVEAS;
  f.answers = {IDNO};
  bool stillOpen = false;
  DialogSteps steps({
      [&] {
        HWND d = OpenDialog();
        if (!d || !fd.hookDialog) return false;
        TypeName(d, L"a");
        Click(d, IDOK);
        return true;
      },
      [&] {
        HWND d = OpenDialog();
        stillOpen = d != nullptr;
        if (d) Click(d, IDCANCEL);
        return true;
      },
  });
  EXPECT_EQ(FDRESULT_CANCELLED, RunFileDialog(&fd, FDREQ_SAVE));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(stillOpen);
  ASSERT_FALSE(f.messages.empty());
  EXPECT_NE(std::string::npos, f.messages[0].find("This file already exists."));
  EXPECT_STREQ("", fd.path);
  EXPECT_EQ(0, fd.encode);
}

TEST_F(HookedFixture, ChooseFileDialogGivesTheFullPathAndKeepsTheFilterPatterns) {
  Generation(5);
  scratch.File("run.mac");
  char out[FD_PATH_BYTES] = "";
  std::wstring title;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d) return false;
    WCHAR text[100];
    GetWindowTextW(d, text, 100);
    title = text;
    TypeName(d, L"run.mac");
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(1, ChooseFileDialog(&fd, "*.mac", out, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_EQ(L"Browse", title);
  EXPECT_EQ(0, _stricmp(InScratch("run.mac").c_str(), out)) << out;
  EXPECT_STREQ("*.txt", f.filterPatterns);
  EXPECT_STREQ("", fd.path);
}

TEST_F(HookedFixture, CancelledDialogLeavesNoPathAndNoEncoding) {
  Generation(5);
  fd.mode = FDMODE_OPEN;
  fd.encode = 6;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d) return false;
    Click(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(FDRESULT_CANCELLED, RunFileDialog(&fd, FDREQ_OPEN));
  EXPECT_STREQ("", fd.path);
  EXPECT_EQ(0, fd.encode);
}

// The item dialog: Wine's offers the customisation interface but names its controls
// otherwise, so the name-box search of the program runs out and leaves the box unknown.
TEST_F(HookedFixture, ItemDialogTakesTheNameAndTheEncodingItem) {
  Generation(7);
  f.host.vistaOrLater = 1;
  fd.mode = FDMODE_OPEN;
  int items = 0;
  bool eventsSeen = false;
  DialogSteps steps({
      [&] {
        HWND d = OpenDialog();
        if (!d) return false;
        eventsSeen = fd.vistaDialog != nullptr;
        HWND combo = nullptr;
        EnumChildWindows(
            d,
            [](HWND w, LPARAM p) -> BOOL {
              WCHAR cls[32];
              GetClassNameW(w, cls, 32);
              if (wcscmp(cls, L"ComboBox") == 0 && SendMessageW(w, CB_GETCOUNT, 0, 0) > 20) {
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&combo));
        if (!combo) return false;
        items = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
        SendMessageW(combo, CB_SETCURSEL, 2, 0);
        SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        SetDlgItemTextW(d, IDC_SYS_NAME_EDIT, L"a.txt");
        Click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(FDRESULT_CHOSEN, RunFileDialog(&fd, FDREQ_OPEN));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(eventsSeen);
  EXPECT_EQ(28, items);
  EXPECT_EQ(0, _stricmp(InScratch("a.txt").c_str(), fd.path)) << fd.path;
  EXPECT_EQ(3, fd.encode);
  EXPECT_EQ(nullptr, fd.nameCombo);
  EXPECT_GT(fd.comboRetries, 0);
  EXPECT_EQ(nullptr, fd.vistaDialog);
}

TEST_F(HookedFixture, OldStyleFolderBrowserGivesTheFolderShown) {
  f.Record().fields.env.GrepDlgKind = 1;
  char out[FD_PATH_BYTES] = "";
  bool listed = false;
  DialogSteps steps({[&] {
    HWND d = OpenDialog();
    if (!d || !GetDlgItem(d, IDC_SYS_FOLDER_LIST)) return false;
    listed = SendDlgItemMessageW(d, IDC_SYS_FOLDER_LIST, LB_GETCOUNT, 0, 0) > 0;
    Click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(1, BrowseForFolder(&fd, nullptr, out));
  EXPECT_TRUE(steps.Done()) << steps.Report();
  EXPECT_TRUE(listed);
  EXPECT_EQ(0, _stricmp(scratch.path.c_str(), out)) << out;
}

}  // namespace
