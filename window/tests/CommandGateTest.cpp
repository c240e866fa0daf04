// The prologue of every command against a recording fake of the window: what is refused,
// what is recorded into a key macro and what runs, in order, re-dispatches included.
#include <gtest/gtest.h>

#include <string>

#include "config/CommandNumbers.h"
#include "window/CommandGate.h"
#include "window/CommandTable.h"

namespace {

// Stands in for the window behind the gate. Its callbacks capture nothing and find their fake
// through the gate's context. Each one except the state query appends a token to events, so that
// one string shows which calls the gate made, how often and in what order.
struct FakeWindow {
  CommandGate gate = {};
  // Read afresh at each query, so a bit that a command sets while it runs is seen by the refusals
  // of the next command in the chain.
  uint32_t state = 0;
  int probeAnswer = 1;
  // Both stay 0 in a case without a chain. No case runs command 0, so nothing matches and no
  // second command is asked for.
  uint16_t redispatchFrom = 0, redispatchTo = 0;
  uint32_t stateAfterRun = 0;   // joins the state once a command ran (a drag that began)
  std::string events;

  static FakeWindow* Of(CommandGate* g) { return static_cast<FakeWindow*>(g->context); }
  // The blank goes only between tokens, so an empty string means that nothing was noted, and two
  // calls read as "rec:41 run:41".
  void Note(const std::string& e) { events += (events.empty() ? "" : " ") + e; }

  FakeWindow() {
    // The pointer is to this very object. A copy would still carry the first object's address and
    // note its events there, so a fake is used where it was built.
    gate.context = this;
    gate.table = WindowCommandTable();
    gate.state = [](CommandGate* g) { return Of(g)->state; };
    gate.beep = [](CommandGate* g) { Of(g)->Note("beep"); };
    gate.message = [](CommandGate* g, const char* text) {
      // The undo refusal gets a short token, which keeps its wording out of the expected strings.
      // Any other text is noted whole.
      Of(g)->Note(std::string("msg:") + (text == kUndoWhileTypingMessage ? "undo" : text));
    };
    gate.memoryProbe = [](CommandGate* g) {
      // Noted before the answer is given, so a failed test still leaves "probe" and can be told
      // from a command that was never tested.
      Of(g)->Note("probe");
      return Of(g)->probeAnswer;
    };
    gate.record = [](CommandGate* g, uint16_t c) { Of(g)->Note("rec:" + std::to_string(c)); };
    gate.toSearchDialog = [](CommandGate* g) { Of(g)->Note("dialog"); };
    gate.run = [](CommandGate* g, uint16_t c, uint16_t* next) {
      FakeWindow* w = Of(g);
      w->Note("run:" + std::to_string(c));
      // Joined before the call returns, so the gate meets the new state when it turns to the next
      // number. With the mouse capture set here by 83, the Paste it asks for is neither recorded
      // nor run.
      w->state |= w->stateAfterRun;
      // Written only on a match; otherwise the caller's starting value stands. With 83 leading to
      // 41, the run of 41 no longer matches and the chain ends there.
      if (c == w->redispatchFrom) *next = w->redispatchTo;
    };
  }
};

struct Case {
  const char* what;
  uint32_t state;
  uint32_t specialFlags;
  int probeAnswer;
  uint16_t command;
  uint16_t from, to;
  uint32_t stateAfterRun;
  // The whole expected string. An empty one means neither a beep nor a message, not merely that
  // the command did not run.
  const char* events;
};

TEST(CommandGate, PrologueRefusesRecordsAndRunsInOrder) {
  // The rows are filled by position and several neighbouring fields are plain numbers, so a field
  // added or moved in Case can shift values without an error.
  const Case cases[] = {
      {"a plain command is recorded, then runs", 0, 0, 1, CMD_PASTE, 0, 0, 0, "rec:41 run:41"},
      {"a drag holding the capture: nothing at all", GATE_MOUSE_CAPTURE, 0, 1, CMD_PASTE, 0, 0, 0, ""},
      {"a closing window: nothing at all", GATE_CLOSING, 0, 1, CMD_SAVE, 0, 0, 0, ""},
      {"save while loading beeps", GATE_LOADING, 0, 1, CMD_SAVE, 0, 0, 0, "beep"},
      {"open while loading runs", GATE_LOADING, 0, 1, CMD_OPEN, 0, 0, 0, "rec:4 run:4"},
      {"a registered macro while loading beeps", GATE_LOADING, 0, 1, 205, 0, 0, 0, "beep"},
      {"print while loading beeps", GATE_LOADING, 0, 1, CMD_PRINT, 0, 0, 0, "beep"},
      {"print during a tab switch beeps", GATE_SWITCHING, 0, 1, CMD_PRINT, 0, 0, 0, "beep"},
      {"close file during a tab switch beeps", GATE_SWITCHING, 0, 1, CMD_CLOSE_FILE, 0, 0, 0, "beep"},
      {"save during a tab switch runs", GATE_SWITCHING, 0, 1, CMD_SAVE, 0, 0, 0, "rec:5 run:5"},
      {"close file while loading runs", GATE_LOADING, 0, 1, CMD_CLOSE_FILE, 0, 0, 0, "rec:132 run:132"},
      {"a caret move in caret-only mode runs", GATE_CARET_ONLY, 0, 1, CMD_CURSOR_DOWN, 0, 0, 0, "rec:15 run:15"},
      {"a word move in caret-only mode runs", GATE_CARET_ONLY, 0, 1, CMD_MOVE_TO_WORD_TOP, 0, 0, 0,
       "rec:162 run:162"},
      {"an edit in caret-only mode beeps", GATE_CARET_ONLY, 0, 1, CMD_PASTE, 0, 0, 0, "beep"},
      {"the memory test passes", 0, SPECIAL_CAREFUL_MEMORY, 1, CMD_PASTE, 0, 0, 0, "probe rec:41 run:41"},
      {"the memory test fails: dropped", 0, SPECIAL_CAREFUL_MEMORY, 0, CMD_PASTE, 0, 0, 0, "probe"},
      {"saving is never held back by the test", 0, SPECIAL_CAREFUL_MEMORY, 0, CMD_SAVE, 0, 0, 0, "rec:5 run:5"},
      {"undo over recorded typing is refused", GATE_RECORDING_TEXT, 0, 1, CMD_UNDO, 0, 0, 0, "msg:undo"},
      {"redo over recorded typing runs", GATE_RECORDING_TEXT, 0, 1, CMD_REDO, 0, 0, 0, "rec:36 run:36"},
      {"Shift+Insert runs as Paste, recorded as Paste too", 0, 0, 1, CMD_KEY_SHIFT_INSERT, CMD_KEY_SHIFT_INSERT,
       CMD_PASTE, 0, "rec:83 run:83 rec:41 run:41"},
      {"the number run instead passes the refusals again", GATE_RECORDING_TEXT, 0, 1, CMD_KEY_BACKSPACE_OR_UNDO,
       CMD_KEY_BACKSPACE_OR_UNDO, CMD_UNDO, 0, "rec:91 run:91 msg:undo"},
      {"a drag begun by the first command ends the chain", 0, 0, 1, CMD_KEY_SHIFT_INSERT, CMD_KEY_SHIFT_INSERT,
       CMD_PASTE, GATE_MOUSE_CAPTURE, "rec:83 run:83"},
      {"a search dialog's loop takes copy", GATE_SEARCH_LOOP, 0, 1, CMD_COPY, 0, 0, 0, "rec:40 run:40"},
      {"a search dialog's loop takes a caret move", GATE_SEARCH_LOOP, 0, 1, CMD_NEXT_HEADLINE, 0, 0, 0,
       "rec:376 run:376"},
      {"a search dialog's loop answers find with the dialog", GATE_SEARCH_LOOP, 0, 1, CMD_FIND, 0, 0, 0, "dialog"},
      {"Ctrl+Insert in a search loop runs as copy", GATE_SEARCH_LOOP, 0, 1, CMD_KEY_CTRL_INSERT, CMD_KEY_CTRL_INSERT,
       CMD_COPY, 0, "rec:84 run:84 rec:40 run:40"},
  };
  for (const Case& c : cases) {
    // A new fake for each case, since events grow and state bits are only ever added during a run.
    FakeWindow w;
    w.state = c.state;
    w.gate.specialFlags = c.specialFlags;
    w.probeAnswer = c.probeAnswer;
    w.redispatchFrom = c.from;
    w.redispatchTo = c.to;
    w.stateAfterRun = c.stateAfterRun;
    RunGatedCommand(&w.gate, c.command);
    // Compares the text, not the pointers, so an extra, missing or reordered call fails the case.
    EXPECT_EQ(c.events, w.events) << c.what;
  }
}

// The classes the gate reads from the rows of the command table, number by number.
TEST(CommandGate, TheRowsClassEveryNumber) {
  struct Class {
    uint16_t command;
    // Expected answers, compared for equality: a yes has to be exactly 1, not just nonzero.
    int loading, switching, caretMove, searchLoop, memoryExempt;
  } const cases[] = {
      {CMD_SAVE, 1, 0, 0, 0, 1},          {CMD_SAVE_AS, 1, 0, 0, 0, 1},       {CMD_LOAD, 0, 1, 0, 0, 0},
      {CMD_PRINT, 1, 1, 0, 0, 0},         {CMD_RESTORE_DESKTOP, 1, 1, 0, 0, 0}, {CMD_CLOSE_FILE, 0, 1, 0, 0, 0},
      {CMD_BACKUP_ENVIRONMENT, 0, 1, 0, 0, 0}, {CMD_FILETYPE_CONFIG, 1, 0, 0, 0, 0}, {CMD_ENVIRONMENT, 1, 0, 0, 0, 0},
      {CMD_OUTLINE, 1, 0, 0, 0, 0},       {CMD_EXECUTE_MACRO, 1, 0, 0, 0, 0},  {CMD_MACRO_BLOCK1, 1, 0, 0, 0, 0},
      {160, 1, 0, 0, 0, 0},               {CMD_MACRO_BLOCK3_LAST, 1, 0, 0, 0, 0}, {CMD_COPY_WITH_REFERENCE, 0, 0, 0, 1, 0},
      {CMD_EXIT, 0, 0, 0, 0, 1},          {CMD_EXIT_ALL_RULED_NEXT, 0, 0, 0, 0, 1}, {CMD_SAVE_ALL_UPDATED_NEXT, 0, 0, 0, 0, 1},
      {CMD_CURSOR_UP, 0, 0, 1, 0, 0},     {CMD_JUMP_TO_PARENTHESIS, 0, 0, 1, 0, 0}, {CMD_FAST_CURSOR_DOWN, 0, 0, 1, 0, 0},
      {CMD_LAST_UPDATED, 0, 0, 1, 0, 0},  {CMD_NEXT_FUNCTION, 0, 0, 1, 0, 0},  {CMD_PREVIOUS_FOLDABLE, 0, 0, 1, 0, 0},
      {CMD_NEXT_HEADLINE, 0, 0, 1, 0, 0}, {CMD_TO_BOTTOM_OF_LINE_2, 0, 0, 1, 0, 0}, {CMD_GO_LOGICAL_LINE_END, 0, 0, 1, 0, 0},
      // Taken by a search loop, but no caret moves: a caret-only macro beeps at them.
      {CMD_JUMP_TO_TAG, 0, 0, 0, 1, 0},   {CMD_EDIT_MARK_UP, 0, 0, 0, 1, 0},   {CMD_PREVIOUS_POSITION, 0, 0, 0, 1, 0},
      {CMD_FORWARD_TAB, 0, 0, 0, 1, 0},   {CMD_MARKED_LINE_UP, 0, 0, 0, 1, 0}, {CMD_KEY_CTRL_INSERT, 0, 0, 0, 1, 0},
      {CMD_HEADLINE_BAR, 0, 0, 0, 1, 0},  {CMD_NEXT_COLOR_MARKER, 0, 0, 0, 1, 0}, {CMD_COPY_IT, 0, 0, 0, 1, 0},
      // Nothing special.
      {CMD_OPEN, 0, 0, 0, 0, 0},          {CMD_FIND, 0, 0, 0, 0, 0},           {CMD_PASTE, 0, 0, 0, 0, 0},
      {CMD_MAKE_TAGS, 0, 0, 0, 0, 0},      {CMD_MOVE_TO_WORD_BOTTOM, 0, 0, 1, 0, 0}, {CMD_RESERVED_FIRST, 0, 0, 0, 0, 0},
      {CMD_NONE, 0, 0, 0, 0, 0},
  };
  for (const Class& c : cases) {
    EXPECT_EQ(c.loading, IsCommandBlocked(WindowCommandTable(), GATE_LOADING, c.command)) << c.command;
    EXPECT_EQ(c.switching, IsCommandBlocked(WindowCommandTable(), GATE_SWITCHING, c.command)) << c.command;
    // With no state bit set, even a number that both loading and switching block, such as
    // CMD_PRINT, has to pass.
    EXPECT_EQ(0, IsCommandBlocked(WindowCommandTable(), 0, c.command)) << c.command;
    EXPECT_EQ(c.caretMove, IsCaretMoveCommand(WindowCommandTable(), c.command)) << c.command;
    // The searchLoop column marks only what a search loop takes besides caret moves. CMD_CURSOR_UP
    // has 1 and 0 and is allowed, CMD_COPY_IT has 0 and 1 and is allowed, CMD_FIND has 0 and 0 and
    // is not.
    EXPECT_EQ(c.caretMove || c.searchLoop, IsCommandAllowedWhileSearching(WindowCommandTable(), c.command)) << c.command;
    EXPECT_EQ(c.memoryExempt, IsMemoryTestExempt(WindowCommandTable(), c.command)) << c.command;
  }
}

}  // namespace
