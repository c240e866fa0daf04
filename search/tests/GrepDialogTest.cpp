// The grep's dialogs as real dialogs driven by messages: the new-type and old-type grep
// dialogs, the grep-replace confirmation, the progress dialog with its registered flags
// and its report loop, "Last grep status" and the over-limit warning.
#include <gtest/gtest.h>

#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "search/GrepDialogs.h"
#include "search/GrepEngine.h"
#include "search/GrepLoad.h"
#include "search/GrepProgress.h"
#include "search/GrepStrings.h"
#include "search/tests/GrepTestSupport.h"

namespace {

// Sent, not posted: the dialog's handler has finished when Press returns, so the next line can
// check its effect. The message only reports a click and does not itself tick a check box, which
// is why some tests call CheckDlgButton first.
void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// Returns UTF-8 whatever the internal encoding is, so results compare directly with the literals
// in the tests.
std::string Text(HWND dialog, int id) {
  char text[2000] = "";
  GetDlgItemTextText(dialog, id, text, sizeof text);
  return InternalToUtf8(text);
}

void SetText(HWND dialog, int id, const std::string& utf8) {
  WCHAR wide[2000];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 2000);
  // Text that does not fit 2000 units, terminator included, makes the conversion return 0 and
  // leaves the buffer's contents undefined; the field is emptied instead.
  if (n <= 0) wide[0] = 0;
  SetDlgItemTextW(dialog, id, wide);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also need every parent to be
// visible, so it would answer FALSE for each control of a hidden dialog.
bool Visible(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// Runs the dialog's posted messages (the checks it posts to itself).
void Pump() {
  MSG msg;
  // A null window takes messages for every window of this thread. The loop ends when the queue is
  // empty, where GetMessageW would wait. Peeking also lets messages sent by other threads be
  // delivered, which the registration test relies on.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The index counts from zero, so 3 reads the fourth entry. CB_GETLBTEXT takes no buffer size, so
// an entry must stay below 300 units; an index without an entry leaves the buffer empty and gives
// "".
std::string ComboItem(HWND dialog, int id, int index) {
  WCHAR wide[300] = L"";
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)wide);
  char text[600];
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// Two files with "hit" in them, one in the root and one in a subfolder, with the process's current
// folder set to the root. That folder is process-wide state, so the destructor has to move it away
// again.
struct DialogFixture {
  TempTree tree{"dialog"};
  GrepWindow w;
  DialogFixture() {
    tree.Write("a.txt", "one hit\n");
    tree.Write("sub\\b.c", "another hit\n");
    SetCurrentDirectoryA(tree.root.c_str());
    // Read back from the system instead of copied from tree.root: the root ends in a backslash,
    // and the system reports such a folder without it.
    GetCurrentDirectoryA(sizeof w.host.folder, w.host.folder);
  }
  // Windows does not remove a folder that is a process's current one. This body runs before the
  // members are destroyed, so the tree is no longer in use when its turn comes, after w.
  ~DialogFixture() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
  }
};

}  // namespace

// The callback runs while RunNewGrepDialog is still on the stack, so the stored values can be
// checked only after it returns. The checked flag proves that the callback ran at all;
// expectations in a callback that is not called would pass silently.
TEST(GrepNewDialog, OkStoresTheGrepAfterADryRun) {
  DialogFixture f;
  bool checked = false;
  f.w.driveDialog = [&](int id, HWND dialog) {
    ASSERT_EQ(IDD_GREP_NEW, id);
    checked = true;
    EXPECT_FALSE(Visible(dialog, IDC_GREP_REPLACE));
    EXPECT_EQ("grep", InternalToUtf8([&] {
                char t[64];
                GetWindowTextA(dialog, t, 64);
                return std::string(t);
              }()));
    SetText(dialog, IDC_GREP_SEARCH, "hit");
    SetText(dialog, IDC_GREP_FILES, "*.txt;*.c");
    SetText(dialog, IDC_GREP_FOLDER, f.tree.root);
    CheckDlgButton(dialog, IDC_GREP_SUBFOLDERS, BST_CHECKED);
    Press(dialog, IDC_GREP_CASE);   // three-state: the dialog toggles it itself
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_GREP_CASE));
    SendDlgItemMessageW(dialog, IDC_GREP_OUTPUT, CB_SETCURSEL, 1, 0);
    Press(dialog, IDOK);
  };
  EXPECT_EQ(1, RunNewGrepDialog(f.w.g));
  EXPECT_TRUE(checked);
  EXPECT_STREQ("*.txt;*.c", f.w.target);
  EXPECT_EQ(1, f.w.sd.options.subfolders);
  EXPECT_EQ(1, f.w.sd.options.caseSensitive);
  EXPECT_EQ(GREP_DEST_SINGLE, f.w.sd.ex.grepOutput);
  EXPECT_EQ(L'h', f.w.sd.searchW[0]);
  // The length counts the three letters of "hit" without a terminator.
  EXPECT_EQ(3u, f.w.g->search->searchLength);
  // The dry run added the target to the history without changing anything stored.
  ASSERT_EQ(1u, f.w.fileHistory.size());
  EXPECT_NE(std::string::npos, f.w.fileHistory[0].find("*.txt;*.c"));
  EXPECT_TRUE(f.w.sd.doc.Text().empty());
}

// Each case presses OK with one unusable field. An empty folder in the table stands for the tree's
// root, so "*.none" fails because neither a.txt nor sub\b.c fits it, not because the folder is
// missing. An empty box text means one beep and no message box.
TEST(GrepNewDialog, RefusalsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    const char* search;
    const char* files;
    const char* folder;   // relative to the tree, or an absolute missing one
    const char* box;      // the message expected ("" a beep only)
  } const cases[] = {
      {"missing folder", "hit", "*.txt", "Z:\\no\\such\\folder", " is no-existing folder."},
      {"no target file", "hit", "*.none", "", "Not found file."},
      {"empty search", "", "*.txt", "", ""},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    int presses = 0;
    bool stayed = false;
    f.w.driveDialog = [&](int, HWND dialog) {
      SetText(dialog, IDC_GREP_SEARCH, c.search);
      SetText(dialog, IDC_GREP_FILES, c.files);
      SetText(dialog, IDC_GREP_FOLDER, c.folder[0] ? std::string(c.folder) : f.tree.root);
      Press(dialog, IDOK);
      presses++;
      // Sampled between OK and Cancel, since after Cancel the window is expected to be gone in
      // every case. The enabled check also catches a dialog left disabled by its message box.
      stayed = IsWindow(dialog) && IsWindowEnabled(dialog);
      Press(dialog, IDCANCEL);
    };
    EXPECT_EQ(0, RunNewGrepDialog(f.w.g)) << c.name;
    EXPECT_TRUE(stayed) << c.name;
    EXPECT_EQ(-2, f.w.g->resultCount) << c.name;
    if (c.box[0]) {
      ASSERT_EQ(1u, f.w.sd.boxes.size()) << c.name;
      EXPECT_NE(std::string::npos, f.w.sd.boxes[0].text.find(c.box)) << c.name;
    } else {
      EXPECT_TRUE(f.w.sd.boxes.empty()) << c.name;
      EXPECT_EQ(1, f.w.sd.beeps) << c.name;
    }
  }
}

TEST(GrepNewDialog, CurrentContentDisablesWhatItCannotUse) {
  DialogFixture f;
  f.w.driveDialog = [&](int, HWND dialog) {
    SetText(dialog, IDC_GREP_FILES, "(current content)");
    // CBN_EDITCHANGE reports a user's typing, so it is sent by hand after the text is set. The
    // dialog answers by posting a check to itself; without Pump the controls would still have
    // their earlier state.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_GREP_FILES, CBN_EDITCHANGE), 0);
    Pump();
    for (int id : {IDC_GREP_NAMES_ONLY, IDC_GREP_SUBFOLDERS, IDC_GREP_FOLDER}) EXPECT_FALSE(Enabled(dialog, id)) << id;
    // The way back matters as much: a file mask must enable all three controls again.
    SetText(dialog, IDC_GREP_FILES, "*.txt");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_GREP_FILES, CBN_EDITCHANGE), 0);
    Pump();
    for (int id : {IDC_GREP_NAMES_ONLY, IDC_GREP_SUBFOLDERS, IDC_GREP_FOLDER}) EXPECT_TRUE(Enabled(dialog, id)) << id;
    // Grep-replace refuses the content target at OK.
    Press(dialog, IDC_GREP_REPLACE_TOGGLE);
    SetText(dialog, IDC_GREP_SEARCH, "hit");
    SetText(dialog, IDC_GREP_FILES, "(current content)");
    Press(dialog, IDOK);
    Press(dialog, IDCANCEL);
  };
  EXPECT_EQ(0, RunNewGrepDialog(f.w.g));
  ASSERT_EQ(1u, f.w.sd.boxes.size());
  EXPECT_EQ("Cannot grep and replace by (current content).", f.w.sd.boxes[0].text);
}

// Toggles the replace mode on and off again. The second press must undo the first: the replace
// field hidden, the fourth output entry renamed back and the old height restored. Heights are
// compared, not positions, so a dialog that moves does not fail the test.
TEST(GrepNewDialog, ReplaceModeChangesTheDialogAndTheOutputEntry) {
  DialogFixture f;
  f.w.sd.ex.grepOutput = GREP_DEST_PANE;
  f.w.driveDialog = [&](int, HWND dialog) {
    EXPECT_EQ("Output pane", ComboItem(dialog, IDC_GREP_OUTPUT, 3));
    RECT small;
    GetWindowRect(dialog, &small);
    Press(dialog, IDC_GREP_REPLACE_TOGGLE);
    EXPECT_TRUE(Visible(dialog, IDC_GREP_REPLACE));
    EXPECT_TRUE(Visible(dialog, IDC_GREP_BACKUP));
    EXPECT_FALSE(Visible(dialog, IDC_GREP_UNMATCH));
    EXPECT_FALSE(Visible(dialog, IDC_GREP_HIGHLIGHT));
    EXPECT_EQ("Replace", Text(dialog, IDOK));
    EXPECT_EQ("Search(&L) <<", Text(dialog, IDC_GREP_REPLACE_TOGGLE));
    EXPECT_EQ("(disabled at replacing)", ComboItem(dialog, IDC_GREP_OUTPUT, 3));
    RECT tall;
    GetWindowRect(dialog, &tall);
    EXPECT_GT(tall.bottom - tall.top, small.bottom - small.top);
    Press(dialog, IDC_GREP_REPLACE_TOGGLE);
    EXPECT_FALSE(Visible(dialog, IDC_GREP_REPLACE));
    EXPECT_EQ("Output pane", ComboItem(dialog, IDC_GREP_OUTPUT, 3));
    RECT again;
    GetWindowRect(dialog, &again);
    EXPECT_EQ(small.bottom - small.top, again.bottom - again.top);
    Press(dialog, IDCANCEL);
  };
  RunNewGrepDialog(f.w.g);
}

// "a*" has no dot, so OK raises a question in replace mode. After No the run gives 0 and
// g->replace stays 0 although the toggle was pressed; after Yes both are 1. The mode reaches the
// grep's state only with an accepted dialog.
TEST(GrepNewDialog, AFilesFieldWithoutADotAsksFirst) {
  for (int answer : {IDNO, IDYES}) {
    DialogFixture f;
    f.w.sd.boxAnswers = {answer};
    f.w.driveDialog = [&](int, HWND dialog) {
      Press(dialog, IDC_GREP_REPLACE_TOGGLE);
      SetText(dialog, IDC_GREP_SEARCH, "hit");
      SetText(dialog, IDC_GREP_FILES, "a*");
      SetText(dialog, IDC_GREP_FOLDER, f.tree.root);
      Press(dialog, IDOK);
      // No leaves the dialog open, so it needs a Cancel to end; Yes has already accepted it.
      if (answer == IDNO) Press(dialog, IDCANCEL);
    };
    const int ok = RunNewGrepDialog(f.w.g);
    ASSERT_FALSE(f.w.sd.boxes.empty());
    EXPECT_EQ("Not exist dot in file.\nAre you sure?", f.w.sd.boxes[0].text);
    EXPECT_EQ(answer == IDYES ? 1 : 0, ok);
    EXPECT_EQ(answer == IDYES ? 1 : 0, f.w.g->replace);
  }
}

// One callback serves both dialogs and tells them apart by id, as the confirmation opens after OK
// in the grep dialog. The states of its OK button are recorded at opening, after the Yes box alone
// and after both boxes: false, false, true.
TEST(GrepConfirm, OkWaitsForBothBoxes) {
  DialogFixture f;
  f.w.host.settings.promptReplace = 1;
  std::vector<bool> okStates;
  f.w.driveDialog = [&](int id, HWND dialog) {
    if (id == IDD_GREP_NEW) {
      Press(dialog, IDC_GREP_REPLACE_TOGGLE);
      SetText(dialog, IDC_GREP_SEARCH, "hit");
      SetText(dialog, IDC_GREP_FILES, "*.txt");
      SetText(dialog, IDC_GREP_FOLDER, f.tree.root);
      Press(dialog, IDOK);
      return;
    }
    ASSERT_EQ(IDD_GREP_CONFIRM_REPLACE, id);
    EXPECT_NE(std::string::npos, Text(dialog, IDC_GREP_CONFIRM_BACKUP).find("Back-up option is enabled.\nAre you sure?"));
    okStates.push_back(Enabled(dialog, IDOK));
    CheckDlgButton(dialog, IDC_GREP_CONFIRM_YES, BST_CHECKED);
    Press(dialog, IDC_GREP_CONFIRM_YES);
    okStates.push_back(Enabled(dialog, IDOK));
    // Disabling a button stops a user's clicks but not a WM_COMMAND sent straight to the dialog,
    // so the handler has to refuse it itself.
    Press(dialog, IDOK);   // not taken while disabled
    EXPECT_TRUE(IsWindow(dialog));
    CheckDlgButton(dialog, IDC_GREP_CONFIRM_NO, BST_CHECKED);
    Press(dialog, IDC_GREP_CONFIRM_NO);
    okStates.push_back(Enabled(dialog, IDOK));
    Press(dialog, IDOK);
  };
  // Must be set before the run, because the callback expects the confirmation to say that back-up
  // is enabled.
  f.w.sd.ex.grepBackup = 1;
  EXPECT_EQ(1, RunNewGrepDialog(f.w.g));
  EXPECT_EQ((std::vector<bool>{false, false, true}), okStates);
  EXPECT_EQ(1, f.w.g->replace);
  EXPECT_EQ(1, f.w.g->backup);
}

TEST(GrepOldDialog, OpensOverTheSystemDialogAndTakesTheFolder) {
  DialogFixture f;
  f.w.host.settings.dialogKind = 0;
  bool ran = false;
  f.w.driveDialog = [&](int, HWND dialog) {
    // The dialog is recognised by its folder list, not by its id. A call for any other dialog
    // leaves ran false, so the test cannot pass on the wrong window.
    if (!GetDlgItem(dialog, IDC_GREP_FOLDER_LIST)) return;
    ran = true;
    EXPECT_TRUE(GetDlgItem(dialog, IDC_GREP_DRIVES) != nullptr);
    SetText(dialog, IDC_GREP_SEARCH, "hit");
    SetText(dialog, IDC_GREP_FILES, "*.txt");
    SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
    Press(dialog, IDOK);
  };
  int ok = 0;
  f.w.Driven(IDD_GREP_OLD_HOOK, [&] { ok = RunOldGrepDialog(f.w.g); });
  EXPECT_TRUE(ran);
  EXPECT_EQ(1, ok);
  EXPECT_STREQ("*.txt", f.w.target);
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  // A system file dialog can change the process's current folder, so the folder the grep stored is
  // compared with the one now in force.
  EXPECT_EQ(InternalToUtf8(f.w.host.folder), InternalToUtf8(current));
}

// --- the progress dialog ------------------------------------------------------------------------

struct ProgressFixture {
  GrepWindow w;
  // The status text goes in before the dialog opens, so the detail box has a line to show. There
  // is no destructor that closes the window: each test ends it with FinishGrepProgress.
  ProgressFixture() {
    AddBufferAppendStr(&w.g->status, "a.txt -- Found(1)\r\n");
    OpenGrepProgress(w.g);
  }
  // Reads the pointer anew at each call, and it is null after FinishGrepProgress; tests that use
  // the window repeatedly keep the handle in a local.
  HWND dialog() { return w.g->progress; }
};

TEST(GrepProgressDialog, CountsDetailAndKeepOpen) {
  ProgressFixture f;
  HWND d = f.dialog();
  ASSERT_TRUE(d != nullptr);
  SendMessageW(d, GREP_MSG_COUNT, 42, 0);
  EXPECT_EQ("42", Text(d, IDC_GREP_PROGRESS_COUNT));
  EXPECT_EQ("&Detail >>", Text(d, IDC_GREP_PROGRESS_DETAIL));
  EXPECT_FALSE(Enabled(d, IDC_GREP_PROGRESS_TEXT));
  Press(d, IDC_GREP_PROGRESS_DETAIL);
  EXPECT_EQ("&Detail <<", Text(d, IDC_GREP_PROGRESS_DETAIL));
  EXPECT_TRUE(Enabled(d, IDC_GREP_PROGRESS_TEXT));
  EXPECT_EQ("a.txt -- Found(1)\r\n", Text(d, IDC_GREP_PROGRESS_TEXT));
  // The options follow the two controls as separate bits: detail alone, then detail with
  // keep-open, then keep-open alone once detail is hidden again.
  EXPECT_EQ(GREP_PROGRESS_DETAIL, f.w.progressOptions);
  // Lines appended while detail is shown reach the box.
  AppendGrepStatus(f.w.g, GREP_STATUS_HIDDEN, 0);
  EXPECT_NE(std::string::npos, Text(d, IDC_GREP_PROGRESS_TEXT).find(" -- hidden file\r\n"));
  CheckDlgButton(d, IDC_GREP_PROGRESS_KEEP, BST_CHECKED);
  Press(d, IDC_GREP_PROGRESS_KEEP);
  EXPECT_EQ(GREP_PROGRESS_DETAIL | GREP_PROGRESS_KEEP_OPEN, f.w.progressOptions);
  Press(d, IDC_GREP_PROGRESS_DETAIL);
  EXPECT_EQ(GREP_PROGRESS_KEEP_OPEN, f.w.progressOptions);
  // Returns without waiting for Close although keep-open is still set, because the detail is
  // hidden by now.
  FinishGrepProgress(f.w.g);
  EXPECT_TRUE(f.w.g->progress == nullptr);
}

// Stopping must set two flags, the grep's and the search's. With keep-open the button changes to
// "Stopping" and stays enabled; without it the button is disabled.
TEST(GrepProgressDialog, StopReadsStoppingOnlyWhenItStaysOpen) {
  for (int keep = 0; keep < 2; keep++) {
    ProgressFixture f;
    HWND d = f.dialog();
    f.w.g->detailShown = 1;
    f.w.g->keepOpen = (uint32_t)keep;
    Press(d, IDCANCEL);
    EXPECT_EQ(1, f.w.g->stop);
    EXPECT_EQ(1, f.w.g->search->stop);
    if (keep) {
      EXPECT_EQ("Stopping", Text(d, IDCANCEL));
      EXPECT_TRUE(Enabled(d, IDCANCEL));
    } else {
      EXPECT_FALSE(Enabled(d, IDCANCEL));
    }
    // With detail shown and keep-open set, finishing would wait for somebody to press Close;
    // hiding the detail first lets it return.
    f.w.g->detailShown = 0;
    FinishGrepProgress(f.w.g);
  }
}

// Slot 0 takes the address of stop and slot 1 that of speedUp. A foreign address is refused, and
// so is slot 2 even with a valid address, while a null address for slot 0 is accepted.
TEST(GrepProgressDialog, OnlyTheWindowsOwnFlagsFromItsOwnThreadAreTaken) {
  ProgressFixture f;
  HWND d = f.dialog();
  SEARCH_STATE* s = f.w.g->search;
  uint8_t foreign = 0;
  EXPECT_EQ(1, SendMessageW(d, GREP_MSG_REGISTER, 0, (LPARAM)&s->stop));
  EXPECT_EQ(1, SendMessageW(d, GREP_MSG_REGISTER, 1, (LPARAM)&s->speedUp));
  EXPECT_EQ(0, SendMessageW(d, GREP_MSG_REGISTER, 0, (LPARAM)&foreign));
  EXPECT_EQ(0, SendMessageW(d, GREP_MSG_REGISTER, 2, (LPARAM)&s->stop));
  EXPECT_EQ(1, SendMessageW(d, GREP_MSG_REGISTER, 0, 0));
  // From another thread even the right pointer is refused.
  struct Sent {
    HWND dialog;
    uint8_t* flag;
    // Starts at -1 so that a message that was not answered cannot pass for the refusal, which is
    // 0.
    LRESULT answer;
  } sent = {d, &s->stop, -1};
  // The other thread's SendMessageW is delivered only while this thread handles messages. A plain
  // wait on the handle would block both threads, so the loop below pumps whenever input or a sent
  // message arrives and ends when the thread does.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        Sent* x = static_cast<Sent*>(p);
        x->answer = SendMessageW(x->dialog, GREP_MSG_REGISTER, 0, (LPARAM)x->flag);
        return 0;
      },
      &sent, 0, nullptr);
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT | QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) Pump();
  CloseHandle(thread);
  EXPECT_EQ(0, sent.answer);
  FinishGrepProgress(f.w.g);
}

TEST(GrepProgressDialog, AReportStaysUntilClosed) {
  for (int stopped = 0; stopped < 2; stopped++) {
    ProgressFixture f;
    HWND d = f.dialog();
    f.w.progressOptions = GREP_PROGRESS_DETAIL | GREP_PROGRESS_KEEP_OPEN;
    // BN_CLICKED is 0, so the bare id in wParam reads as a click on the button.
    SendMessageW(d, WM_COMMAND, IDC_GREP_PROGRESS_DETAIL, 0);
    CheckDlgButton(d, IDC_GREP_PROGRESS_KEEP, BST_CHECKED);
    f.w.g->stop = (uint8_t)stopped;
    std::string caption, button;
    bool enabled = false;
    // The report's own loop hands the thread's messages to the window's dispatch.
    f.w.host.dispatch = [](GrepHost* h, MSG*) {
      // The lambda captures nothing, so it reaches the fixture through the host's context and
      // leaves its findings in the window's status list.
      GrepWindow* w = static_cast<GrepWindow*>(h->context);
      HWND dialog = w->g->progress;
      char t[64];
      GetWindowTextA(dialog, t, sizeof t);
      w->status.push_back(t);
      w->status.push_back(InternalToUtf8([&] {
        char b[64];
        GetDlgItemTextA(dialog, IDCANCEL, b, sizeof b);
        return std::string(b);
      }()));
      w->status.push_back(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) ? "enabled" : "disabled");
      // Posted, so that this callback returns to the report loop before the dialog handles Close.
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    // FinishGrepProgress does not return until the report is closed, so the message that wakes its
    // loop has to be queued beforehand.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 3, 0, 0);
    FinishGrepProgress(f.w.g);
    // Caption, button text and button state make three entries, so dispatch ran exactly once; a
    // second call would have added three more.
    ASSERT_EQ(3u, f.w.status.size());
    caption = f.w.status[0];
    button = f.w.status[1];
    enabled = f.w.status[2] == "enabled";
    EXPECT_EQ(stopped ? "Stopped - grep" : "Completed - grep", caption);
    EXPECT_EQ("Close(&P)", button);
    EXPECT_TRUE(enabled);
    // Cleared even in the round that started with stop set.
    EXPECT_EQ(0, f.w.g->stop);
    EXPECT_TRUE(f.w.g->progress == nullptr);
    (void)d;
  }
}

TEST(GrepProgressDialog, LastStatusShowsTheTextItIsGiven) {
  GrepWindow w;
  w.progressOptions = 0;
  bool shown = false;
  w.driveDialog = [&](int id, HWND dialog) {
    ASSERT_EQ(IDD_GREP_PROGRESS, id);
    shown = true;
    char t[64];
    GetWindowTextA(dialog, t, sizeof t);
    EXPECT_STREQ("Last grep status", t);
    EXPECT_EQ("x.c -- Found(3)\r\n3 found.\r\n", Text(dialog, IDC_GREP_PROGRESS_TEXT));
    EXPECT_EQ("Close(&P)", Text(dialog, IDCANCEL));
    EXPECT_FALSE(Enabled(dialog, IDC_GREP_PROGRESS_DETAIL));
    EXPECT_FALSE(Visible(dialog, IDC_GREP_PROGRESS_COUNT));
    Press(dialog, IDCANCEL);
  };
  ShowLastGrepStatus(w.g, "x.c -- Found(3)\r\n3 found.\r\n");
  EXPECT_TRUE(shown);
  // Viewing the old status shows the detail text but must not store that as the user's choice.
  EXPECT_EQ(0u, w.progressOptions);
}

// The first call resets overLimitCount to 0, and the second then finds nothing to report, so one
// dialog is recorded for two calls.
TEST(GrepProgressDialog, OverLimitWarningListsTheFilesOnce) {
  GrepWindow w;
  AddBufferAppendStr(&w.g->overLimit, "a.txt\r\nsub\\b.txt\r\n");
  w.g->overLimitCount = 2;
  int helps = 0;
  w.host.context = &w;
  w.host.help = [](GrepHost* h, int topic) {
    // The handler captures nothing, so it signals through the window's load counter; adding 100
    // makes helps equal 100 only if the limit topic was asked for exactly once.
    if (topic == GREP_HELP_LIMIT) static_cast<GrepWindow*>(h->context)->loads += 100;
  };
  w.driveDialog = [&](int id, HWND dialog) {
    ASSERT_EQ(IDD_GREP_OVER_LIMIT, id);
    EXPECT_EQ("a.txt\r\nsub\\b.txt\r\n", Text(dialog, IDC_GREP_LIMIT_FILES));
    Press(dialog, IDC_GREP_HELP);
    helps = w.loads;
    Press(dialog, IDOK);
  };
  ShowOverLimitWarning(w.g, nullptr);
  ShowOverLimitWarning(w.g, nullptr);
  EXPECT_EQ(1u, w.dialogs.size());
  EXPECT_EQ(100, helps);
  EXPECT_EQ(0, w.g->overLimitCount);
}
