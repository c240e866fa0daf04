// The decisions every command number passes before it runs: which commands the window's
// state refuses now, which ones only move the caret, the free-memory test, and the
// prologue that ExecuteCommand runs (refusals, the key-macro record of the command, the
// re-dispatch of one number as another). The prologue works on a CommandGate record, so
// that its order can be followed against a recording fake; the window fills it in
// window/Dispatch.cpp.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/EnvSwitchBits.h"

// The states of the window the prologue asks for (CommandGate::state).
enum CommandGateState : uint32_t {
  GATE_MOUSE_CAPTURE = 0x01,    // a mouse drag holds the capture: nothing runs
  GATE_CLOSING = 0x02,          // the window closes (or the input method is being reset)
  GATE_LOADING = 0x04,          // the document is still being loaded
  GATE_SWITCHING = 0x08,        // the window is being made the visible tab of its group
  GATE_CARET_ONLY = 0x10,       // a running macro accepts only caret moves
  GATE_RECORDING_TEXT = 0x20,   // a key macro is recorded and its last item is typed text
  // A search dialog of the window runs its own loop: it takes only the commands the loop
  // allows (IsCommandAllowedWhileSearching); any other brings the dialog forward.
  GATE_SEARCH_LOOP = 0x40,
};

// The free-memory test before every command (SPECIAL_CAREFUL_MEMORY) probes this many bytes.
constexpr int MEMORY_TEST_BYTES = 32768;

extern const char kNotEnoughMemoryMessage[];   // the free-memory test's text
extern const char kUndoWhileTypingMessage[];   // "Can not undo when input string at recording."

struct CommandRowTable;

struct CommandGate {
  void* context;
  // The window's command table: the classes of a number are the flags of its rows.
  const CommandRowTable* table;
  uint32_t specialFlags;        // the environment's "SpecialFlags"
  // CommandGateState bits as they stand now.
  uint32_t (*state)(CommandGate* gate);
  void (*beep)(CommandGate* gate);
  // The message of the window (an error box).
  void (*message)(CommandGate* gate, const char* text);
  // MemoryReserveProbe: 1 when the bytes could be had (the probe shows its own message
  // when they could not).
  int (*memoryProbe)(CommandGate* gate);
  // The window's preparation for any command that passed the refusals: the hover frame,
  // the anchors of Reconvert and "resume CapsLock forgot".
  void (*prepare)(CommandGate* gate, uint16_t command);
  // The key macro records the command (a 3-byte command item while recording).
  void (*record)(CommandGate* gate, uint16_t command);
  // Runs the command. *next: 0, or a number that runs instead, through the whole prologue.
  void (*run)(CommandGate* gate, uint16_t command, uint16_t* next);
  // Brings the running search dialog forward (a command its loop does not take).
  void (*toSearchDialog)(CommandGate* gate);
};

// The prologue, the record and the run, with every re-dispatch.
void RunGatedCommand(CommandGate* gate, uint16_t command);

// The commands the window refuses now: while loading the saving, printing, macro and
// settings commands; while the window becomes its group's visible tab the loading,
// printing, desktop, close-file and environment back-up commands. This and the three
// below read the flags of the command's rows in the table (window/CommandRow.h).
int IsCommandBlocked(const CommandRowTable* table, uint32_t state, uint16_t command);
// The commands that only move the caret (all a macro in its caret-only mode accepts).
int IsCaretMoveCommand(const CommandRowTable* table, uint16_t command);
// The commands the window takes while a search dialog runs its own loop: the caret moves
// and the selecting, copying, marking and viewing commands the search allows.
bool IsCommandAllowedWhileSearching(const CommandRowTable* table, uint16_t command);
// The commands the free-memory test leaves alone (saving and ending windows).
int IsMemoryTestExempt(const CommandRowTable* table, uint16_t command);
// Tries to allocate and free the test's bytes at once; 0 with the message owned by the
// window's last active popup when they could not be had (the allocator's out-of-memory
// flag is then set).
int MemoryReserveProbe(HWND window);
