// The message checks while a macro runs: what passes to the window, what is held back,
// what asks to stop, and the key queue of a disabled break.
#include <gtest/gtest.h>

#include <string>

#include "MacroTestSupport.h"
#include "platform/Messages.h"
#include "macro/MacroMessages.h"

namespace {

void RecordDispatch(MacroHost* host, MSG* m) {
  static_cast<FakeEditor*>(host->context)->log.push_back("dispatch " + std::to_string(m->message));
}

struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  bool toWindow;      // false: a thread message
  bool breakDisabled;
  bool waitKey;
  int queuedBefore;   // keys already queued (the key 'Q')
  int answer;         // the answer to the stop question, 0 for none expected
  int returns;
  int code;
  int queuedAfter;
  bool dispatched;
};

const MessageCase kMessages[] = {
    {"escape_yes", WM_KEYDOWN, VK_ESCAPE, true, false, false, 0, IDYES, 1, 1, 0, false},
    {"escape_no", WM_KEYDOWN, VK_ESCAPE, true, false, false, 0, IDNO, 0, 0, 0, false},
    {"click_yes", WM_LBUTTONDOWN, 0, true, false, false, 0, IDYES, 1, 1, 0, false},
    {"close_request", WMX_CLOSE_DEFERRED, 0, true, false, false, 0, IDYES, 1, 1, 0, false},
    {"other_key_held", WM_KEYDOWN, 'A', true, false, false, 0, 0, 0, 0, 0, false},
    {"char_held", WM_CHAR, 'a', true, false, false, 0, 0, 0, 0, 0, false},
    {"timer_held", WM_TIMER, 1, true, false, false, 0, 0, 0, 0, 0, false},
    {"command_held", WM_COMMAND, 5, true, false, false, 0, 0, 0, 0, 0, false},
    {"command_passed", WM_COMMAND, 13, true, false, false, 0, 0, 0, 0, 0, true},
    {"syscommand_passed", WM_SYSCOMMAND, SC_MINIMIZE, true, false, false, 0, 0, 0, 0, 0, true},
    {"button_up_passed", WM_LBUTTONUP, 0, true, false, false, 0, 0, 0, 0, 0, true},
    {"paint_passed", WM_PAINT, 0, true, false, false, 0, 0, 0, 0, 0, true},
    {"thread_message_passed", WM_USER + 7, 0, false, false, false, 0, 0, 0, 0, 0, true},
    {"break_disabled_queues", WM_KEYDOWN, 'A', true, true, false, 0, 0, 0, 0, 1, false},
    {"break_disabled_escape_queued", WM_KEYDOWN, VK_ESCAPE, true, true, false, 0, 0, 0, 0, 1, false},
    {"break_disabled_click_ignored", WM_LBUTTONDOWN, 0, true, true, false, 0, 0, 0, 0, 0, false},
    {"wait_key_takes_key", WM_KEYDOWN, 'B', true, false, true, 0, 0, 1, 'B', 0, false},
    {"wait_key_takes_queued_first", WM_PAINT, 0, true, false, true, 1, 0, 1, 'Q', 0, true},
    {"wait_key_ignores_click", WM_LBUTTONDOWN, 0, true, false, true, 0, 0, 0, 0, 0, false},
};

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, AreSortedWhileAMacroRuns) {
  const MessageCase& c = GetParam();
  FakeEditor editor;
  editor.host.dispatchMessage = RecordDispatch;
  editor.rs.breakDisabled = c.breakDisabled;
  for (int i = 0; i < c.queuedBefore; ++i) editor.rs.queuedKeys[editor.rs.queuedKeyCount++] = 'Q';
  if (c.answer) editor.answers = {c.answer};
  MSG m = {c.toWindow ? editor.frame : nullptr, c.message, c.wParam, 0, 0, {0, 0}};
  int code = 0;
  EXPECT_EQ(HandleMacroMessage(&editor.rs, &m, c.waitKey, &code), c.returns);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(editor.rs.queuedKeyCount, c.queuedAfter);
  EXPECT_EQ(editor.boxes.size(), c.answer ? 1u : 0u);
  if (c.answer) {
    EXPECT_EQ(editor.boxes[0].text, "Do you want to stop macro execution?");
  }
  bool dispatched = false;
  for (const std::string& l : editor.log) dispatched |= l.rfind("dispatch", 0) == 0;
  EXPECT_EQ(dispatched, c.dispatched);
}

INSTANTIATE_TEST_SUITE_P(Table, Messages, ::testing::ValuesIn(kMessages),
                         [](const ::testing::TestParamInfo<MessageCase>& i) { return std::string(i.param.name); });

// The queue keeps 32 keys; later ones are lost, the first ones come out in order.
TEST(KeyQueue, KeepsThirtyTwoKeysInOrder) {
  FakeEditor editor;
  editor.rs.breakDisabled = 1;
  for (int i = 0; i < 33; ++i) {
    MSG m = {editor.frame, WM_KEYDOWN, static_cast<WPARAM>(0x30 + i), 0, 0, {0, 0}};
    int code = 0;
    HandleMacroMessage(&editor.rs, &m, 0, &code);
  }
  ASSERT_EQ(editor.rs.queuedKeyCount, MACRO_QUEUED_KEYS);
  EXPECT_EQ(editor.rs.queuedKeys[31], 0x30 + 31);
  for (int i = 0; i < 3; ++i) {
    MSG m = {editor.frame, WM_PAINT, 0, 0, 0, {0, 0}};
    int code = 0;
    EXPECT_EQ(HandleMacroMessage(&editor.rs, &m, 1, &code), 1);
    EXPECT_EQ(code, 0x30 + i);
  }
  EXPECT_EQ(editor.rs.queuedKeyCount, MACRO_QUEUED_KEYS - 3);
}

// A set macro error word stops whatever the message is.
TEST(KeyQueue, AnErrorWordStopsAtOnce) {
  FakeEditor editor;
  *MacroErrorWord(&editor.rs) = 1;
  MSG m = {editor.frame, WM_PAINT, 0, 0, 0, {0, 0}};
  int code = 0;
  EXPECT_EQ(HandleMacroMessage(&editor.rs, &m, 0, &code), 1);
  EXPECT_EQ(code, 1);
}

// The thread's quit is left for its main loop, and the macro ends.
TEST(Pump, LeavesTheQuitForTheMainLoop) {
  FakeEditor editor;
  PostQuitMessage(7);
  EXPECT_EQ(PumpMacroMessages(&editor.rs, 0), 1);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
}

// Escape pressed while a macro loops is answered by the question, and Yes ends it.
TEST(RunningMacro, StopsOnEscapeWhenAnsweredYes) {
  FakeEditor editor;
  int commands = 0;
  editor.onCommand = [&](unsigned c) {
    if (c != 5) return;
    if (++commands == 1) PostMessageW(editor.frame, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  editor.answers = {IDYES};
  ASSERT_EQ(editor.Run("while (1) {\nsave;\n}\n"), 1);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "Do you want to stop macro execution?");
  EXPECT_EQ(editor.running, 0);
  EXPECT_EQ(editor.rs.stopConfirmed, 1);
}

// A box the window showed during the run asks at once whether to go on.
TEST(RunningMacro, AsksAfterAWindowsBox) {
  for (int answer : {IDNO, IDYES}) {
    FakeEditor editor;
    editor.onCommand = [&](unsigned c) {
      if (c == 5) editor.messageShown = 1;
    };
    editor.answers = {answer};
    ASSERT_EQ(editor.Run("save;\ninsert \"x\";\n"), 1);
    ASSERT_EQ(editor.boxes.size(), 1u);
    EXPECT_EQ(editor.boxes[0].text, "Do you want to stop macro execution?");
    EXPECT_EQ(editor.text, answer == IDYES ? "" : "x");
  }
}

}  // namespace
