// The dialogs of the encoding choice: the Auto sense dialog over a detection's candidates
// and the conversion reports, run as the program runs them and driven with messages.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/EncodingDialogs.h"
#include "files/FileDialogIds.h"
#include "files/tests/FileDialogTestSupport.h"
#include "files/EncodingChoice.h"

namespace {

using fdtest::Click;
using fdtest::DialogSteps;
using fdtest::ItemText;
using fdtest::OpenDialog;

std::vector<std::wstring> ListRows(HWND dialog) {
  std::vector<std::wstring> rows;
  HWND list = GetDlgItem(dialog, IDC_SENSE_LIST);
  int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    wchar_t text[200] = {};
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
    rows.push_back(text);
  }
  return rows;
}

std::wstring Name(int kind) {
  char name[100];
  GetEncodingName(name, sizeof name, kind);
  return std::wstring(name, name + strlen(name));   // the names are ASCII
}

EncodingTally Tally(std::vector<int> kinds, std::vector<int> matched) {
  EncodingTally t = {};
  for (size_t i = 0; i < kinds.size(); ++i) {
    t.kinds[i] = (uint8_t)kinds[i];
    t.matched[i] = (uint8_t)matched[i];
  }
  t.count = (int)kinds.size();
  return t;
}

struct AutoSenseFixture : ::testing::Test {
  EncodingDialogHost host = {};
  void SetUp() override {
    fdtest::UseScratchSettings();
    WritePreviewOption(0);   // no preview: the document path is not a file here
  }
};

TEST_F(AutoSenseFixture, TheChosenCandidateIsAnsweredAndCancelKeepsTheCurrentOne) {
  EncodingTally t = Tally({1, 3, 6}, {1, 1, 0});
  struct Case {
    int current;
    int pick;              // row to select before the button, -1 none
    int button;
    int expected;
    bool cancelEnabled;
  } cases[] = {
      {3, -1, IDOK, 3, true},          // the current one is selected at the start
      {3, 2, IDOK, 6, true},           // another row chosen
      {1, 2, IDCANCEL, 0, true},       // cancelled: the caller keeps its current kind
      {9, 0, IDOK, 1, false},          // a current kind outside the candidates cannot be kept
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> rows;
    std::wstring cancelName;
    bool cancelEnabled = false;
    DialogSteps steps({[&] {
      HWND d = OpenDialog();
      if (!d) return false;
      rows = ListRows(d);
      cancelName = ItemText(d, IDC_SENSE_CANCEL_NAME);
      cancelEnabled = IsWindowEnabled(GetDlgItem(d, IDCANCEL)) != 0;
      if (c.pick >= 0) SendDlgItemMessageW(d, IDC_SENSE_LIST, LB_SETCURSEL, c.pick, 0);
      Click(d, c.button);
      return true;
    }});
    EXPECT_EQ(c.expected, RunAutoSenseDialog(&host, &t, c.current)) << "current " << c.current;
    EXPECT_TRUE(steps.Done()) << steps.Report();
    EXPECT_EQ((std::vector<std::wstring>{Name(1), Name(3), Name(6)}), rows);
    EXPECT_EQ(c.cancelEnabled, cancelEnabled) << "current " << c.current;
    if (c.cancelEnabled) { EXPECT_EQ(Name(c.current), cancelName); }
  }
}

TEST_F(AutoSenseFixture, CancelOfANewChoiceDoesNotEndTheDialog) {
  // Nothing to fall back on: Cancel (and Escape) leave the dialog open until OK.
  EncodingTally t = Tally({1, 3}, {1, 1});
  bool stillOpen = false;
  DialogSteps steps({[&] {
                       HWND d = OpenDialog();
                       if (!d) return false;
                       SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                       return true;
                     },
                     [&] {
                       HWND d = OpenDialog();
                       stillOpen = d != nullptr;
                       if (d) {
                         SendDlgItemMessageW(d, IDC_SENSE_LIST, LB_SETCURSEL, 1, 0);
                         Click(d, IDOK);
                       }
                       return true;
                     }});
  EXPECT_EQ(3, RunAutoSenseDialog(&host, &t, 0));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(steps.Done()) << steps.Report();
}

TEST(ConversionReport, EachReportOffersItsAnswers) {
  fdtest::UseScratchSettings();
  struct Case {
    ConversionReportRequest request;
    int button;              // clicked
    int expected;
    std::vector<int> visible, hidden;
  } cases[] = {
      // A save that lost characters: jump to the first one, or cancel.
      {{1, 0, 1, nullptr, 1, 0, 0}, REPORT_JUMP_ILLEGAL, REPORT_JUMP_ILLEGAL, {IDC_REPORT_TEXT}, {}},
      // A binary document read with errors: specify another encoding.
      {{0, 1, 1, nullptr, 1, 0, 0}, REPORT_SPECIFY_ENCODING, REPORT_SPECIFY_ENCODING, {IDC_REPORT_TEXT}, {}},
      // A load with converted NULs only: the NUL section moves up, the others are gone.
      {{0, 0, 1, nullptr, 0, 1, 0}, REPORT_JUMP_CONVERTED, REPORT_JUMP_CONVERTED, {IDC_REPORT_TEXT2},
       {IDC_REPORT_TEXT1, IDC_REPORT_TEXT3}},
      // All three sections shown; Cancel ends the report.
      {{0, 0, 1, nullptr, 1, 1, 1}, REPORT_CANCEL, REPORT_CANCEL, {IDC_REPORT_TEXT1, IDC_REPORT_TEXT2, IDC_REPORT_TEXT3},
       {}},
  };
  std::vector<int> firstTop;   // client top of the first section's text in each report
  for (const Case& c : cases) {
    std::vector<bool> visible, hidden;
    std::wstring text;
    EncodingDialogHost host = {};
    DialogSteps steps({[&] {
      HWND d = OpenDialog();
      if (!d) return false;
      for (int id : c.visible) visible.push_back(IsWindowVisible(GetDlgItem(d, id)) != 0);
      for (int id : c.hidden) hidden.push_back(GetDlgItem(d, id) && IsWindowVisible(GetDlgItem(d, id)));
      text = ItemText(d, c.visible[0]);
      RECT r;
      GetWindowRect(GetDlgItem(d, c.visible[0]), &r);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
      firstTop.push_back(r.top);
      Click(d, c.button);
      return true;
    }});
    EXPECT_EQ(c.expected, ShowConversionReport(&host, &c.request));
    EXPECT_TRUE(steps.Done()) << steps.Report();
    EXPECT_EQ(std::vector<bool>(c.visible.size(), true), visible);
    EXPECT_EQ(std::vector<bool>(c.hidden.size(), false), hidden);
    EXPECT_FALSE(text.empty());
  }
  ASSERT_EQ(4u, firstTop.size());
  EXPECT_EQ(firstTop[3], firstTop[2]) << "the NUL section stands where the first section stands";
}

}  // namespace
