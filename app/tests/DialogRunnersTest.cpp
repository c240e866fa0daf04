// Dialog hooks, the start-up error dialog and the grep error dialog, run for real.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "window/WindowParts.h"
#include "app/tests/LocalInstance.h"
#include "platform/ModalDialog.h"
#include "platform/tests/Boxes.h"
#include "app/InstanceLife.h"

namespace {

// Hook counters are read directly, and the dialogs run as real modal windows. A dialog call blocks
// until its window has ended, so each such test sets up its BoxScript first; the script's steps
// copy control texts and states into captured locals and press the button that ends the dialog.
// Finish then comes before Done and Report, and the captured values are compared after that. The
// hook depths, g_dwTroubleFlags and HookDialog::commands outlive a single test, so the tests that
// use them clear or restore them.
std::wstring ItemText(HWND dialog, int id) {
  // Zero-filled, so a control that cannot be read gives an empty string; a text longer than 511
  // characters is cut.
  WCHAR text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

TEST(DialogHooks, BeginAndEndNestAndTroubleFlagsSwitchThemOff) {
  int filter, cbt, box;
  BeginMsgFilterHook();
  BeginMsgFilterHook();
  BeginCbtHook();
  GetHookDepths(&filter, &cbt, &box);
  EXPECT_EQ(filter, 2);
  EXPECT_EQ(cbt, 1);
  EndMsgFilterHook();
  GetHookDepths(&filter, &cbt, &box);
  EXPECT_EQ(filter, 1);
  EndMsgFilterHook();
  EndMsgFilterHook();  // one End too many changes nothing
  EndCbtHook();
  GetHookDepths(&filter, &cbt, &box);
  EXPECT_EQ(filter + cbt, 0);

  // The flags are global to the process. The checks up to the restore are EXPECTs, which carry on
  // after a failure, so the saved value is put back even then.
  DWORD saved = g_dwTroubleFlags;
  g_dwTroubleFlags = 0x8;
  BeginMsgFilterHook();
  BeginCbtHook();
  BeginMsgBoxHook();
  GetHookDepths(&filter, &cbt, &box);
  EXPECT_EQ(filter + cbt + box, 0);
  // The Ends run while the flag is still set, under the same setting as their Begins.
  EndCbtHook();
  EndMsgFilterHook();
  EndMsgBoxHook();
  g_dwTroubleFlags = saved;
}

// An in-memory dialog: a drop-down combo box (id 100), a list (535) and a Remove button (538).
std::vector<WORD> TestTemplate() {
  std::vector<WORD> t;
  // Low word first, as a DWORD lies in memory on Windows.
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&t](const WCHAR* s) {
    while (*s) t.push_back(*s++);
    t.push_back(0);
  };
  auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls) {
    while (t.size() % 2) t.push_back(0);  // DWORD alignment in WORDs
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    t.push_back(x), t.push_back(y), t.push_back(cx), t.push_back(cy), t.push_back(id);
    // 0xFFFF says that a predefined class number follows in place of a class name string.
    t.push_back(0xFFFF), t.push_back(cls);
    t.push_back(0);  // no title
    t.push_back(0);  // no creation data
  };
  // Without DS_SETFONT in the style, no font size or face name may follow the title.
  dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
  dword(0);
  // The item count: it must match the number of item() calls below.
  t.push_back(3);
  t.push_back(10), t.push_back(10), t.push_back(200), t.push_back(120);
  // Two zero words: no menu, and the standard dialog class.
  t.push_back(0), t.push_back(0);
  text(L"hooks");
  // The header takes 11 words and the title 6 with its ending zero, 17 in all, so one word of
  // padding puts this item at index 18.
  item(CBS_DROPDOWN | WS_TABSTOP, 5, 5, 100, 80, 100, 0x0085);
  item(LBS_NOTIFY | WS_TABSTOP, 5, 30, 100, 40, 535, 0x0083);
  item(BS_PUSHBUTTON, 110, 30, 50, 14, 538, 0x0080);
  return t;
}

// A dialog procedure is a plain function pointer, so what it records is static and a test must
// clear it before its dialog runs.
struct HookDialog {
  static std::vector<int> commands;
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    // A nonzero high word is a control's notification, such as a combo box dropping down; leaving
    // those out keeps only clicks and key-made commands in the list.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) != 0) {
      commands.push_back(LOWORD(wParam));
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }
};
std::vector<int> HookDialog::commands;

// Posted rather than sent: a sent key would go straight to the control's window procedure and
// bypass the dialog's message loop.
void PressKey(HWND target, WPARAM key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // Repeat count 1, with the two top bits that mark a key that was down and is now released.
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

TEST(DialogHooks, DialogKeysF1EscapeInADroppedListAndDelete) {
  std::vector<WORD> t = TestTemplate();
  HookDialog::commands.clear();
  bool droppedClosed = false;
  // Each step's keys are taken by the dialog's loop before the next turn comes.
  BoxScript script({BoxDo(
                        [](HWND dialog) {
                          HWND combo = GetDlgItem(dialog, 100);
                          SetForegroundWindow(dialog);
                          // A CBS_DROPDOWN combo box holds an edit control as its child, and that
                          // child is what takes the keys.
                          SetFocus(GetWindow(combo, GW_CHILD));
                          SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
                          PressKey(GetFocus(), VK_ESCAPE);
                        },
                        "Escape in the dropped list"),
                    BoxDo(
                        [&](HWND dialog) {
                          droppedClosed = !SendMessageW(GetDlgItem(dialog, 100), CB_GETDROPPEDSTATE, 0, 0);
                          PressKey(GetFocus(), VK_F1);
                        },
                        "F1"),
                    BoxDo(
                        [](HWND dialog) {
                          SetFocus(GetDlgItem(dialog, 535));
                          PressKey(GetFocus(), VK_DELETE);
                        },
                        "Delete in the list"),
                    BoxPress(IDCANCEL)});
  BeginMsgFilterHook();
  INT_PTR result = RunModalDialogTemplate(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), nullptr, HookDialog::Proc, 0);
  EndMsgFilterHook();
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(droppedClosed);
  // Escape only closed the list (no IDCANCEL before the last one); F1 asked for help; Delete removed.
  std::vector<int> expected = {339, 538, IDCANCEL};
  // The whole list is compared, so an extra, missing or reordered command fails too.
  EXPECT_EQ(HookDialog::commands, expected);
}

TEST(StartupErrorDialog, RetryAndRunAsAnswers) {
  struct Case {
    int kind, elevated, button, result;
    const WCHAR* runAs;
  } cases[] = {{2, 0, IDOK, 4, L"Run &as basic user"},
               {2, 1, 1930, 5, L"Run &as administrator"},
               {2, 0, IDCANCEL, 2, nullptr},
               {0, 0, IDOK, 1, nullptr},
               {1, 0, IDOK, 1, nullptr}};
  for (const Case& c : cases) {
    std::wstring text, commandLine, okText, runAs;
    // Starts as true so that the kind 0 check cannot pass unless the step really read the button.
    bool cancelShown = true;
    BoxScript script({BoxDo(
        [&](HWND dialog) {
          text = ItemText(dialog, 1929);
          commandLine = ItemText(dialog, 1931);
          okText = ItemText(dialog, IDOK);
          runAs = ItemText(dialog, 1930);
          cancelShown = IsWindowVisible(GetDlgItem(dialog, IDCANCEL));
          PressBox(dialog, c.button);
        },
        "read the dialog and press its button")});
    EXPECT_EQ(ShowStartupErrorDialog("Shared memory link error.(01)\n", c.kind, c.elevated), c.result) << c.kind;
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
    EXPECT_EQ(text, L"Shared memory link error.(01)\n");
    EXPECT_FALSE(commandLine.empty());
    if (c.kind == 2) {
      EXPECT_EQ(okText, L"&Retry");
    }
    // A null runAs means that the button's label is not checked for this case.
    if (c.runAs) {
      EXPECT_EQ(runAs, c.runAs);
    }
    if (c.kind == 0) {
      EXPECT_FALSE(cancelShown);
    }
  }
}

TEST(StartupErrorDialog, CommandLineWithoutTheProgram) {
  // Only the program's name is dropped, with the blanks after it: a quoted name runs to its
  // closing quote, so the blank in "Program Files" does not end it. When nothing is left, or the
  // quote never closes, the answer is "None".
  struct Case {
    const WCHAR* line;
    const WCHAR* rest;
  } cases[] = {{L"\"C:\\Program Files\\Vessa.exe\" a.txt /j5", L"a.txt /j5"},
               {L"Vessa.exe   b.txt", L"b.txt"},
               {L"\"C:\\a b\\Vessa.exe\"", L"None"},
               {L"Vessa.exe", L"None"},
               {L"\"unterminated", L"None"},
               {L"", L"None"}};
  for (const Case& c : cases) {
    WCHAR out[64];
    CommandLineArguments(c.line, out, 64);
    EXPECT_STREQ(out, c.rest) << c.line;
  }
}

TEST(GrepErrorDialog, ForceAsksFirstWhenTheGrepRunSaysSo) {
  LocalInstance instance(LocalInstance::kAppObject);
  instance->fGrepConfirmForce = 1;
  // Must stand before the dialog opens, because the question comes up inside the blocking
  // ShowMessageDialog call.
  BoxAnswers questions(IDNO);
  std::wstring text, caption;
  bool stayedOpen = false;
  BoxScript script({BoxDo(
                        [&](HWND dialog) {
                          text = ItemText(dialog, 1929);
                          caption = ReadBox(dialog).caption;
                          PressBox(dialog, 2363);  // Force: answered No, the dialog stays
                        },
                        "Force"),
                    BoxUntil([&](HWND) { return questions.Count() > 0; }, "the question before Force"),
                    BoxDo(
                        [&](HWND dialog) {
                          // Read only after the question was counted, so it shows the dialog
                          // outliving the No.
                          stayedOpen = IsWindowVisible(dialog) != FALSE;
                          PressBox(dialog, 1774);  // Skip All
                        },
                        "Skip All")});
  INT_PTR result = ShowMessageDialog(instance.get(), 1692, "Cannot write x.txt", nullptr, nullptr, 16, 1);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(result, 1774);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(text, L"Cannot write x.txt");
  EXPECT_EQ(caption, L"Error");
  // An ASSERT, since Text(0) below needs a recorded question.
  ASSERT_EQ(questions.Count(), 1u);
  EXPECT_EQ(questions.Text(0), "Are you sure?");
}

// "Undo replace all" asks with one by one checked; the choice comes back, and "No more this
// message" keeps it for the window; Cancel answers nothing.
TEST(UndoReplaceAllDialog, AsksAndKeepsTheChoiceWhenToldTo) {
  LocalInstance local;
  EditHost host;
  FillEditHost(local.get(), &host);
  ASSERT_NE(host.askUndoReplaceAll, nullptr);
  // The cases share one instance and depend on their order: the first keeps nothing (0), the
  // second stores 2, and Cancel in the third must leave that 2 alone.
  struct Case {
    int button;       // pressed before OK (0 none), or IDCANCEL alone
    bool noMore;
    int result, oneByOne, kept;
  } cases[] = {{0, false, 1, 1, 0}, {IDC_UNDO_ALL_IN_ONE, true, 1, 0, 2}, {IDCANCEL, false, 0, -1, 2}};
  for (const Case& c : cases) {
    bool oneByOneFirst = false;
    BoxScript script({BoxDo(
        [&](HWND dialog) {
          // Read before the step changes a button, so it is the dialog's own starting choice, even
          // after a case has kept another.
          oneByOneFirst = IsDlgButtonChecked(dialog, IDC_UNDO_ONE_BY_ONE) == BST_CHECKED;
          if (c.button == IDCANCEL) {
            PressBox(dialog, IDCANCEL);
            return;
          }
          // Clears every radio button in the id range before checking the chosen one.
          if (c.button) CheckRadioButton(dialog, IDC_UNDO_ONE_BY_ONE, IDC_UNDO_ALL_IN_ONE, c.button);
          if (c.noMore) CheckDlgButton(dialog, IDC_UNDO_NO_MORE, BST_CHECKED);
          PressBox(dialog, IDOK);
        },
        "choose and answer")});
    // Neither answer is -1, so finding it still there after Cancel shows that nothing was written.
    int oneByOne = -1;
    EXPECT_EQ(c.result, host.askUndoReplaceAll(&host, &oneByOne)) << c.button;
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
    EXPECT_TRUE(oneByOneFirst) << "one by one is checked at the start";
    EXPECT_EQ(c.oneByOne, oneByOne) << c.button;
    EXPECT_EQ(c.kept, local.get()->config.live.fields.env.UndoReplaceAllChoice) << c.button;
  }
}

}  // namespace
