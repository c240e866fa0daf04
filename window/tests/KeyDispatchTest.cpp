// Key and mouse dispatch of a window: the modifiers a lookup takes from its flags or the
// keyboard, the "NotCUA" switch of the window's environment, the command sent to the
// frame, and the mouse assignments.
#include <gtest/gtest.h>

#include "config/CommandNumbers.h"
#include "window/KeyDispatch.h"
#include "window/KeyCommand.h"
#include "window/WindowInput.h"
#include "window/MenuKeys.h"
#include "window/tests/MenuTestSupport.h"
#include "shell/LiveTimers.h"

namespace {

// Every slot holds 1000 + its number, every extended slot 30000 + 100 x modifiers + code.
constexpr uint16_t Slot(int n) { return (uint16_t)(1000 + n); }
// Codes stay below 100 here, so two modifier sets can't share a value: modifiers 2 with code 69
// gives 30269 and nothing else does. The largest, modifiers 7 with code 79, is 30779 and still
// fits 16 bits.
constexpr uint16_t Ext(int modifiers, int code) { return (uint16_t)(30000 + 100 * modifiers + code); }

// Fills the tables so that the command a lookup returns names the slot it was read from. A wrong
// row or an offset that is one out then shows up as a different number, not just as a failure. No
// slot is left at 0, so a 0 in these tests means that the lookup refused the key.
void MarkSlots(TarnwickSharedMem* h) {
  for (int s = 0; s < KEYSLOT_COUNT; s++) WriteKeySlot(h, s, Slot(s));
  for (int m = 0; m < 8; m++)
    for (int code = 32; code < 80; code++) WriteExtendedSlot(h, m, code, Ext(m, code));
}

// Sets the test thread's keyboard state for Shift and Ctrl.
void HoldKeys(bool shift, bool ctrl) {
  // The thread's present state is read first, so that only Shift and Ctrl change when the array is
  // written back. The high bit, 0x80, marks a key as down. The general and the left-hand codes are
  // set together, so code that asks for either one gets the same answer.
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
}

// Releases Shift and Ctrl when the test's scope ends, also when a failed ASSERT returns early. The
// keyboard state belongs to the thread, so a key left down would carry over into the tests that
// run after it.
struct KeyboardReset {
  ~KeyboardReset() { HoldKeys(false, false); }
};

TEST(KeyToCommand, EveryRowPositionOfEveryModifierRowReachesItsSlot) {
  MenuTestInstance t;
  MarkSlots(t.helper());
  struct Row {
    uint32_t flags;
    int first;
  };
  // The flags select a block of slots and the key's row position is added to the block's first
  // slot. Position 3 with Ctrl alone must give Slot(KEYSLOT_ROW_CTRL + 3).
  const Row rows[] = {{KEYFLAG_CTRL, KEYSLOT_ROW_CTRL},
                      {KEYFLAG_CTRL | KEYFLAG_SHIFT, KEYSLOT_ROW_CTRL_SHIFT},
                      {KEYFLAG_ALT, KEYSLOT_ROW_ALT},
                      {KEYFLAG_ALT | KEYFLAG_SHIFT, KEYSLOT_ROW_ALT_SHIFT},
                      {KEYFLAG_CTRL | KEYFLAG_ALT, KEYSLOT_ROW_CTRL_ALT},
                      {KEYFLAG_CTRL | KEYFLAG_ALT | KEYFLAG_SHIFT, KEYSLOT_ROW_CTRL_ALT_SHIFT}};
  for (const Row& row : rows) {
    for (int pos = 0; pos < KEY_ROW_KEYS; ++pos) {
      // Runs KeyRowPosition backwards: the first virtual key that reports this position stands for
      // it. When no key does, vk ends at 256 and the assertion stops the test before that value
      // reaches KeyToCommand.
      UINT vk = 1;
      while (vk < 256 && KeyRowPosition(vk) != pos) ++vk;
      ASSERT_LT(vk, 256u) << "no key at row position " << pos;
      EXPECT_EQ(Slot(row.first + pos), KeyToCommand(t.get(), vk, row.flags)) << "row " << row.first << " position " << pos;
    }
  }
}

TEST(KeyToCommand, PlainAndShiftKeysReachTheirSlots) {
  MenuTestInstance t;
  MarkSlots(t.helper());
  // The twelve function keys have consecutive key codes and consecutive slots, so one index serves
  // both: i = 4 presses F5 and expects Slot(KEYSLOT_F1 + 4), or the same offset in the Shift
  // block.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Slot(KEYSLOT_F1 + i), KeyToCommand(t.get(), VK_F1 + i, 0)) << "F" << i + 1;
    EXPECT_EQ(Slot(KEYSLOT_SHIFT_F1 + i), KeyToCommand(t.get(), VK_F1 + i, KEYFLAG_SHIFT)) << "Shift+F" << i + 1;
  }
  // The order of this array is the order of the slots: VK_BACK at index 2 must reach
  // KEYSLOT_SHIFT_KEYS + 2. Sorting it or inserting a key in the middle breaks the expectations.
  const UINT shiftKeys[] = {VK_HOME, VK_END, VK_BACK, VK_RETURN, VK_INSERT, VK_DELETE, VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Slot(KEYSLOT_SHIFT_KEYS + i), KeyToCommand(t.get(), shiftKeys[i], KEYFLAG_SHIFT)) << i;
  EXPECT_EQ(Slot(KEYSLOT_INS), KeyToCommand(t.get(), VK_INSERT, 0));
  EXPECT_EQ(Slot(KEYSLOT_HOME), KeyToCommand(t.get(), VK_HOME, 0));
  EXPECT_EQ(Slot(KEYSLOT_END), KeyToCommand(t.get(), VK_END, 0));
}

TEST(KeyToCommand, ExtendedKeysCountOnlyWhileTheEnvironmentSaysNotCua) {
  struct Case {
    UINT vk;
    uint32_t flags;
    uint16_t withNotCua;
    const char* what;
  };
  // Del and Alt+2 both have code 66 and differ only in their modifiers, so a lookup that dropped
  // the modifiers would mix them up.
  const Case cases[] = {
      {VK_TAB, KEYFLAG_CTRL, Ext(KEYMOD_CTRL, 32), "Ctrl+Tab"},
      {'5', KEYFLAG_CTRL, Ext(KEYMOD_CTRL, 69), "Ctrl+5"},
      {VK_DELETE, 0, Ext(KEYMOD_NONE, 66), "Del"},
      {VK_SPACE, KEYFLAG_SHIFT, Ext(KEYMOD_SHIFT, 34), "Shift+Space"},
      {VK_NUMPAD1, KEYFLAG_ALT, Ext(KEYMOD_ALT, 38), "Alt+Num1"},
      {'2', KEYFLAG_ALT, Ext(KEYMOD_ALT, 66), "Alt+2"},
  };
  MenuTestInstance t;
  MarkSlots(t.helper());
  for (const Case& c : cases) {
    // One instance serves both settings, so the switch has to take effect at the next lookup. With
    // it off the result is 0 although MarkSlots has filled the extended slot.
    t.env().NotCUA = 0;
    EXPECT_EQ(0, KeyToCommand(t.get(), c.vk, c.flags)) << c.what;
    t.env().NotCUA = 1;
    EXPECT_EQ(c.withNotCua, KeyToCommand(t.get(), c.vk, c.flags)) << c.what;
  }
}

TEST(KeyToCommand, LiveFlagsReadShiftAndCtrlFromTheKeyboardButNeverAlt) {
  struct Case {
    bool shift, ctrl;
    uint32_t flags;
    uint16_t expected;
    const char* what;
  };
  // Two rows set the flags against the keyboard: live with the Shift and Ctrl bits but nothing
  // held, and not live with both keys held. Both must give plain F1, which shows that the two
  // sources are never combined.
  const Case cases[] = {
      {false, false, KEYFLAG_LIVE, Slot(KEYSLOT_F1), "nothing held: plain F1"},
      {true, false, KEYFLAG_LIVE, Slot(KEYSLOT_SHIFT_F1), "Shift held"},
      {false, true, KEYFLAG_LIVE, Slot(KEYSLOT_ROW_CTRL), "Ctrl held"},
      {true, true, KEYFLAG_LIVE, Slot(KEYSLOT_ROW_CTRL_SHIFT), "both held"},
      {false, false, KEYFLAG_LIVE | KEYFLAG_SHIFT | KEYFLAG_CTRL, Slot(KEYSLOT_F1), "live: the bits are ignored"},
      {false, false, KEYFLAG_SHIFT, Slot(KEYSLOT_SHIFT_F1), "not live: the Shift bit"},
      {true, true, 0, Slot(KEYSLOT_F1), "not live: the keyboard is not read"},
      {false, false, KEYFLAG_LIVE | KEYFLAG_ALT, Slot(KEYSLOT_ROW_ALT), "Alt comes from the flag"},
      {false, false, 0x20000 | 0x7, Slot(KEYSLOT_F1), "a repeat count makes the lookup live"},
  };
  MenuTestInstance t;
  MarkSlots(t.helper());
  KeyboardReset reset;
  for (const Case& c : cases) {
    // Must come before the lookup, since a live lookup reads the thread's keyboard state at the
    // time of the call.
    HoldKeys(c.shift, c.ctrl);
    EXPECT_EQ(c.expected, KeyToCommand(t.get(), VK_F1, c.flags)) << c.what;
  }
}

TEST(KeyToCommand, AnInstanceWithoutBlocksHasNoKeys) {
  MenuTestInstance t;
  // The lookup has to test this pointer before it reads a slot. Null gives 0, the same answer as
  // for a key that has no command.
  t.instance->shared.link.helper = nullptr;
  EXPECT_EQ(0, KeyToCommand(t.get(), VK_F4, 0));
}

TEST(ExecuteKeyCommand, SendsTheCommandToTheFrame) {
  struct Case {
    uint16_t assigned;
    int tabMode, groupWindows;
    int returned;
    std::vector<int> sent;
    const char* what;
    int caretOnlyMacro = 0;   // a macro runs that lets keys only move the caret
  };
  // The return value and the sent list are separate results. Command 8000 is sent while 0 is
  // returned; the refused CMD_SAVE is returned while nothing is sent.
  const Case cases[] = {
      {0, 0, 0, 0, {}, "nothing assigned: nothing sent"},
      {CMD_SAVE, 0, 0, CMD_SAVE, {CMD_SAVE}, "an assigned command"},
      {8000, 0, 0, 0, {8000}, "a command of 8000 and above is sent but not returned"},
      {CMD_CLOSE_FILE, 1, 2, CMD_EXIT, {CMD_EXIT}, "close file in a tab group of two exits the window"},
      {CMD_CLOSE_FILE, 1, 1, CMD_CLOSE_FILE, {CMD_CLOSE_FILE}, "alone in its group it closes the file"},
      {CMD_CLOSE_FILE, 0, 2, CMD_CLOSE_FILE, {CMD_CLOSE_FILE}, "without tab mode it closes the file"},
      {CMD_SAVE, 0, 0, CMD_SAVE, {}, "the caret-only macro mode refuses other commands", 1},
      {CMD_TOP_OF_FILE, 0, 0, CMD_TOP_OF_FILE, {CMD_TOP_OF_FILE}, "... and lets caret moves through", 1},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    // The row's letters lie in alphabetical order from KEYROW_A, so S is 18 places after A. This
    // is the slot that the Ctrl+S below looks up.
    WriteKeySlot(t.helper(), KEYSLOT_ROW_CTRL + KEYROW_A + ('S' - 'A'), c.assigned);
    t.env().TabEdit = c.tabMode;
    // The row's value sets both the caret-only mode and the running macro, because the case stands
    // for a macro that is running in that mode.
    t.instance->keys.macroCaretOnly = (uint8_t)c.caretOnlyMacro;
    t.instance->macroRun.running = (uint8_t)c.caretOnlyMacro;
    // The instance's group number is the index into the view's table, so the window count has to
    // go into the same entry, 3.
    t.instance->nTabGroup = 3;
    t.view()->tabGroups[3].windowCount = c.groupWindows;
    // Starts at -1 so that a call that leaves it unwritten fails whether 0 or 1 is expected. It
    // tells whether a command was sent, which the return value alone doesn't.
    int ran = -1;
    EXPECT_EQ(c.returned, ExecuteKeyCommand(t.get(), 'S', KEYFLAG_CTRL, &ran)) << c.what;
    EXPECT_EQ(c.sent, ReceivedCommands()) << c.what;
    EXPECT_EQ(c.sent.empty() ? 0 : 1, ran) << c.what;
  }
}

TEST(MouseSlots, ButtonsRunWhatTheTableAndKeyExAssign) {
  MenuTestInstance t;
  WriteKeySlot(t.helper(), KEYSLOT_MOUSE + 0, CMD_SELECT_WORD);
  WriteKeySlot(t.helper(), KEYSLOT_MOUSE + 1, CMD_MENU1);
  // Word n begins 2 * n into keyEx, so word 5 is at offset 10. In this test word 2 serves the
  // middle button, 3 and 4 the two extra buttons, and 5 the right double click.
  auto keyEx = [&](int word, uint16_t command) { memcpy(t.helper()->keyEx + 2 * word, &command, 2); };
  keyEx(2, CMD_PASTE);
  keyEx(3, CMD_UNDO);
  keyEx(4, 0);
  keyEx(5, CMD_COPY);

  OnTextDoubleClick(t.get());
  OnTextRightClick(t.get());
  OnTextTripleClick(t.get());  // slot 67 is empty
  // Three clicks leave two commands: the triple click finds its slot empty and sends nothing.
  EXPECT_EQ(ReceivedCommands(), (std::vector<int>{CMD_SELECT_WORD, CMD_MENU1}));
  // Select line runs in place: a sent command would come after the button's own messages.
  ReceivedCommands().clear();
  WriteKeySlot(t.helper(), KEYSLOT_MOUSE + 2, CMD_SELECT_LINE);
  OnTextTripleClick(t.get());
  EXPECT_TRUE(ReceivedCommands().empty());

  ReceivedCommands().clear();
  EXPECT_EQ(1, OnTextRightDoubleClick(t.get()));
  EXPECT_EQ(1, OnTextMiddleButton(t.get(), POINT{5, 5}));
  EXPECT_EQ(ReceivedCommands(), (std::vector<int>{CMD_COPY, CMD_PASTE}));

  ReceivedCommands().clear();
  EXPECT_EQ(1, OnTextExtraButton(t.get(), 0));
  EXPECT_EQ(0, OnTextExtraButton(t.get(), 1)) << "an empty word leaves the button to the system";
  EXPECT_TRUE(ReceivedCommands().empty()) << "the extra buttons post, they do not send";
  // A posted command reaches the frame only when the queue is pumped. The check for an empty list
  // therefore has to stand before this call, and the check for CMD_UNDO after it.
  PumpMessages();
  EXPECT_EQ(ReceivedCommands(), (std::vector<int>{CMD_UNDO}));

  // Word 0 is the resident window's: a double click on its notification icon.
  ReceivedCommands().clear();
  // Word 0 has not been assigned yet, so the click is reported as not handled. Once it holds
  // CMD_NEW the same call returns 1 and the command arrives without pumping.
  EXPECT_EQ(0, OnTrayDoubleClick(t.get()));
  keyEx(0, CMD_NEW);
  EXPECT_EQ(1, OnTrayDoubleClick(t.get()));
  EXPECT_EQ(ReceivedCommands(), (std::vector<int>{CMD_NEW}));
}

// Menu8 with the quick-key wait 255 makes a first Esc its prefix: the next key runs the
// item with that accelerator, without a menu.
TEST(EscPrefix, TheNextKeyRunsMenuEightsItem) {
  struct Case {
    uint16_t wait;
    UINT second;
    int pending;              // the Esc started the prefix
    std::vector<int> sent;
    const char* what;
  };
  const Case cases[] = {
      {255, 'U', 1, {CMD_UNDO}, "the accelerator's key runs its item"},
      {255, 'Q', 1, {}, "another key ends the prefix and does nothing"},
      {10, 'U', 0, {}, "another wait: Esc is no prefix"},
  };
  KeyboardReset reset;
  HoldKeys(false, false);
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.instance->hwndClient = t.frame;   // the item's command goes to the text window
    // Menu records count from 0, so index 7 is Menu8, and the same 7 selects its quick-key wait
    // slot below.
    t.SetMenuRecord(7, {{'S', CMD_SAVE}, {'U', CMD_UNDO}});
    WriteKeySlot(t.helper(), KEYSLOT_QUICK_WAIT + 7, c.wait);
    // The last argument has the layout of a WM_KEYDOWN lParam: repeat count 1 in the low word and
    // the scan code from bit 16. Bit 30 is clear, so this is a first press.
    HandleKeyDown(t.get(), VK_ESCAPE, 1 | (1 << 16));
    // The pending flag and the timer have to agree: both on after an Esc that starts the prefix,
    // both off after the next key, whether or not that key ran an item.
    EXPECT_EQ(c.pending, t.instance->keys.escPrefixPending) << c.what;
    EXPECT_EQ(c.pending, EditorTimerLive(t.get(), TIMER_ESC_PREFIX)) << c.what;
    HandleKeyDown(t.get(), c.second, 1 | (0x16 << 16));
    EXPECT_EQ(0, t.instance->keys.escPrefixPending) << c.what;
    EXPECT_EQ(0, EditorTimerLive(t.get(), TIMER_ESC_PREFIX)) << c.what;
    EXPECT_EQ(c.sent, ReceivedCommands()) << c.what;
    t.instance->hwndClient = nullptr;
  }
  // When its timer runs out first, the prefix ends with nothing run.
  MenuTestInstance t;
  t.instance->hwndClient = t.frame;
  t.SetMenuRecord(7, {{'U', CMD_UNDO}});
  WriteKeySlot(t.helper(), KEYSLOT_QUICK_WAIT + 7, 255);
  HandleKeyDown(t.get(), VK_ESCAPE, 1 | (1 << 16));
  // Calls the timer's handler directly instead of waiting for it to elapse. The Esc before it is
  // needed, as it starts the prefix that the handler ends.
  HandleEditorTimer(t.get(), TIMER_ESC_PREFIX);
  EXPECT_EQ(0, t.instance->keys.escPrefixPending);
  EXPECT_TRUE(ReceivedCommands().empty());
  t.instance->hwndClient = nullptr;
}

TEST(MenuKeyHook, KeysWhileAPopupIsTracked) {
  MenuTestInstance t;
  WriteKeySlot(t.helper(), KEYSLOT_F1 + 1, CMD_MENU1 + 2);  // F2 opens Menu3
  WriteKeySlot(t.helper(), KEYSLOT_F1 + 2, CMD_SAVE);       // F3 is no menu
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int changed;
    UINT message2;
    WPARAM wParam2;
    std::vector<int> posted;
    const char* what;
  };
  // FilterMenuMessage rewrites the message in place and returns 1 if it did. F2 becomes Esc, which
  // closes the open menu, while the command for Menu3 is posted. Bit 30 of lParam, 0x40000000,
  // marks a key that was already down. Control characters 1 to 26 map to A to Z, so 26 becomes
  // 'Z'.
  const Case cases[] = {
      {WM_KEYDOWN, VK_F2, 1, 1, WM_KEYDOWN, VK_ESCAPE, {CMD_MENU1 + 2}, "F2: the open menu closes, Menu3 opens"},
      {WM_KEYDOWN, VK_F2, 1 | 0x40000000, 0, WM_KEYDOWN, VK_F2, {}, "a repeated F2 does nothing"},
      {WM_KEYDOWN, VK_F3, 1, 0, WM_KEYDOWN, VK_F3, {}, "F3 holds no user menu"},
      {WM_CHAR, 1, 1, 1, WM_CHAR, 'A', {}, "Ctrl+A picks mnemonic A"},
      {WM_CHAR, 26, 1, 1, WM_CHAR, 'Z', {}, "Ctrl+Z picks mnemonic Z"},
      {WM_CHAR, 'a', 1, 0, WM_CHAR, 'a', {}, "a plain letter stays"},
  };
  KeyboardReset reset;
  HoldKeys(false, false);
  for (const Case& c : cases) {
    ReceivedCommands().clear();
    MSG msg = {t.frame, c.message, c.wParam, c.lParam};
    EXPECT_EQ(c.changed, FilterMenuMessage(t.get(), &msg)) << c.what;
    EXPECT_EQ(c.message2, msg.message) << c.what;
    EXPECT_EQ(c.wParam2, msg.wParam) << c.what;
    // The command for the next menu is posted, so it shows in the list only after the queue has
    // been pumped.
    PumpMessages();
    EXPECT_EQ(c.posted, ReceivedCommands()) << c.what;
  }
}

}  // namespace
