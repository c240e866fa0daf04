// Keyboard input of the text window: the keys' own editing and caret meanings around the
// key assignment, the selection that Shift extends, and the typing of characters into the
// document.
#include "window/WindowInput.h"
#include "platform/CommandSend.h"

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/KeyNames.h"
#include "config/KeyTable.h"
#include "macro/KeyRecorder.h"
#include "macrocompiler/MacroCode.h"
#include "platform/EnvSwitchBits.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "edit/CaretCommands.h"
#include "edit/CaretDisplay.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/TextLoad.h"
#include "draw/HoverFrame.h"
#include "search/ColorMarking.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "search/SearchStrings.h"
#include "window/CommandGate.h"
#include "window/DispatchSelection.h"
#include "compare/FileCompare.h"
#include "window/KeyDispatch.h"
#include "window/KeyCommand.h"
#include "window/RangeEdit.h"
#include "window/WindowParts.h"
#include "webpage/WebPage.h"
#include "shell/LiveTimers.h"
#include "shell/KeyMacroRecord.h"

namespace {

constexpr int kMaxRepeat = 5;
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr UINT kEscPrefixMs = 800;
constexpr int kMenu8 = 7;
constexpr uint16_t kEscPrefixMark = 255;   // Menu8's quick-key wait that makes Esc its prefix

// The key state as the keyboard handler works with it.
struct KeyState {
  bool real;        // a key of the keyboard (else a state the dispatcher made up)
  bool shift, ctrl;
  bool repeat;      // held down: an auto-repeat
  int count;        // rows a vertical move covers
};

MACRO_RUN_STATE* Recorder(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  return rs && rs->recording ? rs : nullptr;
}

// Whether a move of the caret one row up or down scrolls the view: the caret stands at
// the top scroll margin (up) or at the bottom one (down).
bool MoveScrollsView(const EditorInstance* instance, bool up) {
  const TextView& v = instance->caret;
  const int64_t screenRow = static_cast<int64_t>(v.nRow) - instance->view.topRow;
  if (up) return screenRow <= v.nMarginTopEff;
  return screenRow >= static_cast<int64_t>(instance->view.geometry.visibleRows) - 1 - v.nMarginBottomEff;
}

// The rows a held-down key moves by "FastScroll": 1 two rows a repeat, 2 the repeat count
// the key brought, else one; Up and Down (`vertical`, -1 up, 1 down) move one row while
// the move does not scroll the view, except when browsing without a caret.
int RepeatRows(const EditorInstance* instance, bool repeat, int keyCount, int vertical) {
  if (!repeat) return 1;
  if (vertical && instance->client.browseMode != CARET_BROWSE_CARETLESS && !MoveScrollsView(instance, vertical < 0))
    return 1;
  const int fast = instance->config.live.fields.env.FastScroll;
  return fast == 1 ? 2 : fast == 2 ? keyCount : 1;
}

int VerticalOf(UINT key) { return key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0; }

KeyState ReadKeyState(EditorInstance* instance, UINT key, LPARAM lParam) {
  KeyState k = {};
  k.real = (lParam & 0xFFFF) != 0;
  k.repeat = (lParam & kRepeatBit) != 0;
  if (k.real) {
    k.shift = IsKeyDown(instance, VK_SHIFT);
    k.ctrl = IsKeyDown(instance, VK_CONTROL);
    k.count = RepeatRows(instance, k.repeat, static_cast<int>(lParam & 0xFFFF), VerticalOf(key));
  } else {
    k.shift = (lParam & KEYFLAG_SHIFT) != 0;
    k.ctrl = (lParam & KEYFLAG_CTRL) != 0;
    k.count = static_cast<int>((lParam >> 18) & 0xFFF);
  }
  if (k.count < 1) k.count = 1;
  if (k.count > kMaxRepeat) k.count = kMaxRepeat;
  return k;
}

// A real key first runs what the key assignment gives it.
bool RanAssigned(EditorInstance* instance, UINT key, const KeyState& k) {
  if (!k.real) return false;
  int ran = 0;
  ExecuteKeyCommand(instance, key, KEYFLAG_LIVE, &ran);
  return ran != 0;
}

// The caret-key rule: Ctrl (and, with "NotCUA", the plain and Shift forms) of a caret key
// run their assignment; Ctrl+Shift of a key that only Ctrl assigns selects with it.
bool RanAssignedCaretKey(EditorInstance* instance, UINT key, const KeyState& k) {
  if (!k.real) return false;
  const uint32_t mods = (k.shift ? KEYFLAG_SHIFT : 0) | (k.ctrl ? KEYFLAG_CTRL : 0);
  if (!k.ctrl && !instance->config.live.fields.env.NotCUA) return false;
  int ran = 0;
  if (KeyToCommand(instance, key, mods)) {
    ExecuteKeyCommand(instance, key, mods, &ran);
    return ran != 0;
  }
  if (k.ctrl && k.shift && KeyToCommand(instance, key, KEYFLAG_CTRL)) {
    if (!instance->editing.selectionExists) {
      RecordCommandItem(instance, CMD_BEGIN_SELECTION);
      BeginSelectionAtCaret(instance, 0);
    }
    ExecuteKeyCommand(instance, key, KEYFLAG_CTRL, &ran);
    return ran != 0;
  }
  return false;
}

// Shift (or a selection begun from the keyboard) extends the selection from the caret;
// without it a selection ends first, and the key macro records an Esc.
void PrepareSelection(EditorInstance* instance, const KeyState& k) {
  if (k.shift || instance->input.keyboardSelection) {
    if (!instance->editing.selectionExists) BeginSelectionAtCaret(instance, 0);
    return;
  }
  if (instance->editing.selectionExists) {
    if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordRepeatKey(rs, VK_ESCAPE, 1);
    CancelSelectionNow(instance);
  }
}

// A page key goes into a key macro by "Half": 1 as the half-page command, another value
// as a move by that many rows, 0 as the page key itself.
void RecordPageKey(MACRO_RUN_STATE* rs, UINT key, int half) {
  const bool down = key == VK_NEXT;
  if (half == 1) RecordCommand(rs, down ? CMD_HALF_NEXT_PAGE : CMD_HALF_PREV_PAGE);
  else if (half) RecordRepeatKey(rs, down ? VK_DOWN : VK_UP, half);
  else RecordRepeatKey(rs, static_cast<uint8_t>(key), 1);
}

int CaretKey(EditorInstance* instance, UINT key, const KeyState& k) {
  if (RanAssignedCaretKey(instance, key, k)) return 1;
  TextView* v = &instance->caret;
  PrepareSelection(instance, k);
  MACRO_RUN_STATE* rs = Recorder(instance);
  switch (key) {
    case VK_LEFT: CaretLeftCommand(v); break;
    case VK_RIGHT: CaretRightCommand(v); break;
    case VK_UP: CaretUp(v, k.count); break;
    case VK_DOWN: CaretDown(v, k.count); break;
    case VK_PRIOR:
    case VK_NEXT: {
      // "DontMoveCur": the page scrolls past the caret, which stays on its text until the
      // next move brings the view back to it.
      int placeMode = 0;
      if (instance->config.live.fields.env.DontMoveCur) {
        DetachView(v);
        placeMode = 1;
      }
      if (key == VK_NEXT) CaretPageDown(v, 0, placeMode);
      else CaretPageUp(v, 0, placeMode);
      if (rs) RecordPageKey(rs, key, instance->config.live.fields.env.Half);
      return 1;
    }
    case VK_HOME:
      if (k.ctrl) GoFileTop(v);
      else CaretToRowStart(v);
      if (rs) RecordCommand(rs, k.ctrl ? CMD_TOP_OF_FILE : CMD_TO_TOP_OF_LINE);
      return 1;
    case VK_END:
      if (k.ctrl) GoFileBottom(v);
      else CaretToRowEnd(v, 0);
      if (rs) RecordCommand(rs, k.ctrl ? CMD_BOTTOM_OF_FILE : CMD_TO_BOTTOM_OF_LINE);
      return 1;
    default: return 0;
  }
  if (rs) RecordRepeatKey(rs, static_cast<uint8_t>(key), key == VK_UP || key == VK_DOWN ? k.count : 1);
  return 1;
}

// Found strings are no longer highlighted (what "Highlight found string" does when it
// switches off); a key macro records the switch. False when nothing was highlighted.
bool EndFoundHighlight(EditorInstance* instance, bool record) {
  // Not made here: a window that never searched has nothing of it to end.
  SEARCH_STATE* search = instance->search;
  if (!search || !search->highlightOn) return false;
  if (record)
    if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordCommandValue(rs, MACRO_CODE_HILIGHTFOUND, 0);
  search->highlightOn = 0;
  UpdateFoundHighlight(search, 1);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return true;
}

// The markings of "Color marker all found" go, and the headline bar with them.
bool EndFindMarkers(EditorInstance* instance) {
  SEARCH_STATE* search = instance->search;
  if (!search || !search->markers || search->markers->count <= 0) return false;
  ClearColorMarkers(search);
  return true;
}

bool EndCompareMarks(EditorInstance* instance) {
  if (!IsCompareResultShown(instance)) return false;
  CloseCompareDisplay(instance);
  return true;
}

bool EndRangeEdit(EditorInstance* instance) {
  if (!instance->client.rangeEditState) return false;
  SetRangeEdit(instance, 0);
  return true;
}

// Esc with the search limited to a range of the selection's lines: the range goes (a key
// macro records it as the statement that does the same).
bool ClearSearchRangeKey(EditorInstance* instance) {
  SEARCH_STATE* search = WindowSearch(instance);
  if (!search || !search->limitToSelection) return false;
  if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordBareStatement(rs, OP_ESCAPEINSELECT);
  ClearSearchRange(search);
  // The range's colour is painted from the rows' cached colours: they are drawn anew.
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return true;
}

// Esc ends the first of what stands over the text: the selection, the compare marks,
// range edit, the search range, the found-string highlighting, the find markers; then browsing, which loses
// its caret (a compare brought it) or, without one, closes the window. A macro's Esc only
// ends a selection or the caret of browsing.
int EscapeKey(EditorInstance* instance, const KeyState& k) {
  const uint8_t browse = instance->client.browseMode;
  if (MacroRunsHere(instance)) {
    DiscardKeyMessages();
    if (instance->editing.selectionExists) {
      if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordRepeatKey(rs, VK_ESCAPE, 1);
      CancelSelectionNow(instance);
    } else if (browse == CARET_BROWSE_WITH_CARET) {
      EnterCaretlessBrowse(&instance->caret);
    }
    return 1;
  }
  if (RanAssigned(instance, VK_ESCAPE, k)) return 1;
  // Shift+Esc ends the found-string highlighting first; the key that ended it goes on to
  // the states below but does not leave browsing or close the window.
  const bool endedHighlight = k.shift && !k.ctrl && EndFoundHighlight(instance, false);
  DiscardKeyMessages();
  if (instance->editing.selectionExists) {
    if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordRepeatKey(rs, VK_ESCAPE, 1);
    CancelSelectionNow(instance);
    return 1;
  }
  if (EndCompareMarks(instance) || EndRangeEdit(instance) || ClearSearchRangeKey(instance) ||
      EndFoundHighlight(instance, true) ||
      EndFindMarkers(instance) || endedHighlight)
    return 1;
  if (browse == CARET_BROWSE_CARETLESS && instance->hwndFrame) {
    // After the key's own handling: the close asks its questions and ends the window.
    PostMessageW(instance->hwndFrame, WM_CLOSE, 0, 0);
  } else if (browse == CARET_BROWSE_WITH_CARET) {
    EnterCaretlessBrowse(&instance->caret);
  }
  return 1;
}

// The command of an editing key that the assignment left free (0: none).
uint16_t BuiltInCommand(UINT key, const KeyState& k) {
  const bool both = k.shift && k.ctrl;
  switch (key) {
    case VK_BACK: return both ? 0 : k.ctrl ? CMD_KEY_CTRL_BACKSPACE : k.shift ? CMD_KEY_SHIFT_BACKSPACE
                                                                            : CMD_KEY_BACKSPACE_OR_UNDO;
    case VK_TAB: return k.ctrl ? (k.shift ? CMD_PREVIOUS_EDITOR : CMD_NEXT_EDITOR) : k.shift ? CMD_SHIFT_TAB
                                                                                              : CMD_INSERT_TAB;
    case VK_RETURN: return k.shift || k.ctrl ? 0 : CMD_RETURN;
    case VK_INSERT: return both ? 0 : k.ctrl ? CMD_KEY_CTRL_INSERT : k.shift ? CMD_KEY_SHIFT_INSERT : CMD_KEY_INSERT;
    case VK_DELETE: return both ? CMD_KEY_CTRL_SHIFT_DELETE : k.ctrl ? CMD_KEY_CTRL_DELETE
                                                             : k.shift ? CMD_KEY_SHIFT_DELETE : CMD_KEY_DELETE;
    default: return 0;
  }
}

// The command goes to the text window as WM_COMMAND, after the WM_CHAR that the key
// already put in the queue is taken out (a WM_QUIT on the way is posted again).
void SendKeyCommand(EditorInstance* instance, uint16_t command) {
  MSG msg;
  if (instance->hwndClient && PeekMessageW(&msg, instance->hwndClient, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD) &&
      msg.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(msg.wParam));
  if (command && instance->hwndClient) RunCommandIn(instance->hwndClient, command, COMMAND_NOW);
}

bool IsArrowKey(UINT key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

void SetImeOpen(EditorInstance* instance, int open, int* wasOpen) {
  HWND window = instance->hwndClient;
  HIMC ime = window ? ImmGetContext(window) : nullptr;
  if (!ime) return;
  if (wasOpen) *wasOpen = ImmGetOpenStatus(ime) ? 1 : 0;
  ImmSetOpenStatus(ime, open ? TRUE : FALSE);
  ImmReleaseContext(window, ime);
}

// Esc as Menu8's prefix: a first Esc waits for the key of one of Menu8's items. 1 when
// the key was the prefix's.
int EscPrefixKey(EditorInstance* instance, UINT key, LPARAM lParam) {
  const TarnwickSharedMem* block = instance->shared.link.helper;
  if (instance->keys.escPrefixPending) {
    EndEscPrefix(instance);
    const int c = QuickKeyChar(key);
    const int count = block ? MenuRecordItemCount(block, kMenu8) : 0;
    for (int i = 0; i < count; ++i) {
      int accel = MenuRecordAccel(block, kMenu8, i) & 0xFF;
      if (accel >= 'a' && accel <= 'z') accel -= 32;
      if (accel <= ' ' || accel == MENU_ACCEL_SEPARATOR || accel != c) continue;
      DiscardKeyMessages();
      RunCommandIn(instance->hwndClient, MenuRecordCommand(block, kMenu8, i), COMMAND_NOW);
      break;
    }
    return 1;
  }
  const bool realFirstPress = (lParam & 0xFFFF) != 0 && (lParam & 0xFFFF) < 2 && !(lParam & kRepeatBit);
  if (key != VK_ESCAPE || !realFirstPress || !block || MenuQuickWait(block, kMenu8) != kEscPrefixMark) return 0;
  if (instance->editing.selectionExists || MacroRunsHere(instance)) return 0;
  int wasOpen = 0;
  SetImeOpen(instance, 0, &wasOpen);
  instance->keys.escPrefixImeOpen = static_cast<uint8_t>(wasOpen);
  instance->keys.escPrefixPending = 1;
  StartEditorTimer(instance, TIMER_ESC_PREFIX, kEscPrefixMs);
  return 1;
}

int HandleKeyDownCore(EditorInstance* instance, UINT key, LPARAM lParam) {
  if (instance->caret.fMouseDown) return 0;
  MouseInputState* m = &instance->mouse;
  if (m->repeatTimer && m->repeatKey != key) {
    StopEditorTimer(instance, m->repeatTimer);
    m->repeatTimer = 0;
  }
  if (key == VK_SHIFT || key == VK_CONTROL) return 0;
  if (key == VK_CAPITAL) {
    // The key moves no caret: the menu bar's indicator is drawn here or not at all.
    if (instance->caret.text) PollCapsLock(&instance->caret);
    return 1;
  }
  if (EscPrefixKey(instance, key, lParam)) return 1;
  const KeyState k = ReadKeyState(instance, key, lParam);
  if (!k.ctrl && k.real && NetExViewTakesKey(instance, key)) return 1;
  // Repeats of Up and Down queued while the key was held go once it is up, so that the
  // caret stops where the key was let go.
  if (k.real && k.repeat && VerticalOf(key) && !IsKeyDownAsync(instance, static_cast<int>(key)) &&
      !(static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags) & SPECIAL_KEEP_KEY_REPEATS))
    return 1;
  if (IsArrowKey(key) && k.real) {
    // With the own key repeat the keyboard's repeats give way to the window's timers.
    if (k.repeat && m->repeatTimer && m->repeatKey == key) return 1;
    if (!k.repeat) StartOwnKeyRepeat(instance, key);
  }
  switch (key) {
    case VK_CANCEL:
      if (k.ctrl) DiscardKeyMessages();
      return 1;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return CaretKey(instance, key, k);
    case VK_ESCAPE:
      return EscapeKey(instance, k);
    case VK_BACK: case VK_TAB: case VK_RETURN: case VK_INSERT: case VK_DELETE: {
      if (RanAssigned(instance, key, k)) return 1;
      SendKeyCommand(instance, BuiltInCommand(key, k));
      return 1;
    }
    case VK_PAUSE:
      RanAssigned(instance, key, k);
      return 1;
    case VK_APPS:
      if (instance->editing.selectionExists) SendKeyCommand(instance, CMD_MENU1);
      else OnTextRightClick(instance);
      return 1;
    case 43:
      return 1;
    default:
      break;
  }
  if (key >= '0' && key <= '9') {
    if (RanAssigned(instance, key, k)) return 1;
    if (k.ctrl && !k.shift) {
      SendKeyCommand(instance, key == '0' ? MacroCommandNumber(9) : MacroCommandNumber(static_cast<int>(key - '1')));
      return 1;
    }
    return 0;
  }
  // Letters are typed by WM_CHAR, which also looks up their Ctrl forms.
  if (key >= 'A' && key <= 'Z') return 0;
  int ran = 0;
  ExecuteKeyCommand(instance, key, KEYFLAG_LIVE, &ran);
  return 0;
}

void TypeInto(EditorInstance* instance, uint32_t character, int asEscape) {
  EditState* e = &instance->editing;
  SyncEditState(instance);
  // A character that searches (key-in search) or goes into a box leaves the selection.
  if (asEscape || !KeyInSearchOrBoxTyping(e, character, 0)) {
    // With several ranges the typing itself replaces their text, in the same undo step.
    if (e->selectionExists && !e->box && !IsSelectionActive(e, 0)) DeleteSelectionIfEditable(e);
    if (asEscape) {
      if (GetSharedModeValue(instance)) OverwriteCharAtCaret(e, character, 1);
      else InsertCharAtCaret(e, character, 1);
    } else {
      TypeCharacter(e, character, GetSharedModeValue(instance));
    }
  }
  SyncSelectionShown(instance);
  FinishEditRelayout(instance);
}

// A UTF-16 character: as its code-page bytes when the code page holds it, else as an escape.
void TypeWide(EditorInstance* instance, UINT unit) {
  char bytes[4];
  BOOL lost = FALSE;
  const WCHAR w = static_cast<WCHAR>(unit);
  const UINT cp = GetACP();
  const int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, &w, 1, bytes, sizeof bytes, nullptr, &lost);
  MACRO_RUN_STATE* rs = Recorder(instance);
  if (n == 1 && !lost) {
    if (rs) RecordTypedText(rs, static_cast<uint8_t>(bytes[0]));
    TypeInto(instance, static_cast<uint8_t>(bytes[0]), 0);
  } else if (n == 2 && !lost) {
    const uint32_t dbcs = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 8) | static_cast<uint8_t>(bytes[1]);
    if (rs) RecordTypedText(rs, static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8)));
    TypeInto(instance, dbcs, 0);
  } else {
    TypeInto(instance, unit, 1);
  }
}

// A control character (Ctrl+letter): its assignment, Shift extending a selection where only
// the unshifted form is assigned.
void ControlCharacter(EditorInstance* instance, UINT character, LPARAM lParam) {
  // Where typing began (Reconvert, "resume CapsLock forgot") is forgotten with a control
  // character; one that runs a command leaves that to the command's own step.
  CommandInputState* input = &instance->input;
  const int32_t anchor = input->reconvertAnchor, capsRow = input->capsLockRow;
  input->reconvertAnchor = input->capsLockRow = -1;
  const UINT scan = (lParam >> 16) & 0xFF;
  if (character == '\r' && scan == 0x1C) return;
  if (character == 0x1B && scan < 2) return;
  const UINT key = character + 64;
  const bool shift = IsKeyDown(instance, VK_SHIFT);
  const uint32_t mods = KEYFLAG_CTRL | (shift ? KEYFLAG_SHIFT : 0);
  uint16_t command = KeyToCommand(instance, key, mods);
  if (!command && shift) {
    command = KeyToCommand(instance, key, KEYFLAG_CTRL);
    if (command && !instance->editing.selectionExists) {
      RecordCommandItem(instance, CMD_BEGIN_SELECTION);
      BeginSelectionAtCaret(instance, 0);
    }
  }
  if (!command) return;
  input->reconvertAnchor = anchor;
  input->capsLockRow = capsRow;
  if (command >= CMD_CURSOR_UP && command <= CMD_CURSOR_LEFT) {
    // A held Ctrl+letter moves as the arrow it stands for: the count of its repeats
    // follows "FastScroll" (Up and Down one row while the move does not scroll).
    static const UINT kKeys[4] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT};
    const UINT arrow = kKeys[command - CMD_CURSOR_UP];
    const bool repeat = (lParam & kRepeatBit) != 0;
    const int count = RepeatRows(instance, repeat, static_cast<int>(lParam & 0xFFFF), VerticalOf(arrow));
    HandleKeyDown(instance, arrow,
                  (shift ? KEYFLAG_SHIFT : 0) | (static_cast<LPARAM>(count) << 18) | (repeat ? kRepeatBit : 0));
    return;
  }
  // As every assigned key: WM_COMMAND to the frame, which hands it to the text window.
  RunCommandIn(instance->hwndFrame, MapCloseFileCommand(instance, command), COMMAND_NOW);
}

}  // namespace

void EndEscPrefix(EditorInstance* instance) {
  if (!instance->keys.escPrefixPending) return;
  instance->keys.escPrefixPending = 0;
  StopEditorTimer(instance, TIMER_ESC_PREFIX);
  if (instance->keys.escPrefixImeOpen) SetImeOpen(instance, 1, nullptr);
  instance->keys.escPrefixImeOpen = 0;
}

int HandleKeyDown(EditorInstance* instance, UINT key, LPARAM lParam) {
  const int result = HandleKeyDownCore(instance, key, lParam);
  if (result == 1) {
    instance->input.reconvertAnchor = -1;
    instance->input.capsLockRow = -1;
  }
  // Caps Lock switched on: where the typing in capitals begins ("resume CapsLock forgot").
  if (key == VK_CAPITAL && (GetKeyState(VK_CAPITAL) & 1) && instance->doc.text.rows) {
    instance->input.capsLockRow = static_cast<int32_t>(instance->caret.nRow);
    instance->capsLockColumn = instance->caret.nCol;
  }
  // The key's own moves and selections run outside ExecuteCommand.
  SyncSelectionShown(instance);
  FinishEditRelayout(instance);
  return result == 1 ? 2 : result;
}

void HandleCharInput(EditorInstance* instance, UINT character, LPARAM lParam) {
  if (instance->caret.fMouseDown) return;
  // A typed character changes the text as a command does: with the careful-memory switch
  // it passes the same free-memory test first (the probe shows the message).
  if ((instance->config.live.fields.env.SpecialFlags & SPECIAL_CAREFUL_MEMORY) && !MemoryReserveProbe(instance->hwndFrame))
    return;
  if (character < 32 && (lParam & 0x80000000)) return;
  EraseHoverCharFrame(&instance->view);
  if (character < 32) {
    // Ctrl+letter may belong to the add-in's view of a read-only page.
    if (character >= 1 && character <= 26 && NetExViewTakesKey(instance, character + 64)) return;
    ControlCharacter(instance, character, lParam);
    return;
  }
  if (character == 127) return;
  if (instance->pLoad && instance->pLoad->loading) {
    ErrorBeep(instance);
    return;
  }
  if (character >= 256) {
    TypeWide(instance, character);
    return;
  }
  // The window is a Unicode window: every character comes as its UTF-16 unit.
  if (character >= 0x80) {
    TypeWide(instance, character);
    return;
  }
  if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordTypedText(rs, static_cast<uint16_t>(character));
  TypeInto(instance, character, 0);
}

int KeyDownToCommand(EditorInstance* instance, UINT key, LPARAM lParam) {
  int ran = 0;
  ExecuteKeyCommand(instance, key, KEYFLAG_LIVE | (static_cast<uint32_t>(lParam) & KEYFLAG_ALT), &ran);
  return ran;
}

void InsertImeResult(EditorInstance* instance, const WCHAR* text, int units) {
  // In insert mode the result goes in as one block, one undo step; overwriting, a box, a
  // multiple selection and a leading "}" (which may outdent) type it character by character.
  EditState* e = EditingPart(instance);
  WCHAR kept[1024];
  int n = 0;
  for (int i = 0; i < units && n < 1023; i++)
    if (text[i] >= 32) kept[n++] = text[i];
  if (!n) return;
  const bool oneBlock = e && !GetSharedModeValue(instance) && !IsSelectionActive(e, 0) && !(e->selectionExists && e->box) &&
                        kept[0] != L'}' && !(instance->pLoad && instance->pLoad->loading);
  if (!oneBlock) {
    for (int i = 0; i < n; i++) TypeWide(instance, kept[i]);
    return;
  }
  char bytes[4 * 1024 + 1];
  *WideToInternal(bytes, kept, n) = 0;
  if (InsertStringAtCaret(e, bytes))
    if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordInsertText(rs, bytes, static_cast<int>(strlen(bytes)));
}
