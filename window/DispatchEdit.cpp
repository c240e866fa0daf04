#include "window/DispatchEdit.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/KeyTable.h"
#include "draw/FontSet.h"
#include "macro/MacroStatements.h"
#include "macro/KeyRecorder.h"
#include "macrocompiler/MacroCode.h"
#include "edit/CaretCommands.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "window/ControlCode.h"
#include "window/DispatchSelection.h"
#include "window/FilterCommands.h"
#include "window/LineCommands.h"
#include "window/KeyDispatch.h"
#include "window/PopupMenus.h"
#include "webpage/WebPage.h"
#include "window/WindowInput.h"
#include "shell/EditorProcesses.h"
#include "shell/KeyMacroRecord.h"
#include "platform/Messages.h"

namespace {

// Key state of a key the dispatcher sends to the keyboard handler: no real key (low word
// 0), one repeat.
constexpr LPARAM kSynthesizedKey = 1 << 18;

// The tab mode of the configuration whose stops the user sets on the ruler.
constexpr uint8_t kManualTabStops = 2;

void Beep(EditorInstance* instance) { ErrorBeep(instance); }

EditState* Edit(EditorInstance* instance) { return &instance->editing; }

bool HasSelection(EditorInstance* instance) { return instance->editing.selectionExists != 0; }

// The caret stays where it was: the macro reads a result of 0.
struct PositionRule {
  EditorInstance* instance;
  uint32_t row, top;
  int32_t col;
  explicit PositionRule(EditorInstance* i)
      : instance(i), row(i->caret.nRow), top(i->view.topRow), col(i->caret.nCol) {}
  ~PositionRule() {
    if (instance->caret.nRow == row && instance->caret.nCol == col && instance->view.topRow == top)
      instance->macroRun.lastResult = 0;
  }
};

// A word command runs with the word-operation flag set while a macro runs.
template <typename F>
void WordOperation(EditorInstance* instance, F operation) {
  const bool macro = MacroRunsHere(instance);
  if (macro) instance->input.wordOperation = 1;
  operation();
  if (macro) instance->input.wordOperation = 0;
}

// The key combination commands: with "NotCUA" (or always, for some) the key's own
// assignment is tried first; else the number runs as another command.
struct KeyCombination {
  uint16_t command;
  UINT key;
  uint32_t modifiers;   // KEYFLAG_SHIFT, KEYFLAG_CTRL
  uint8_t always;       // the assignment is tried without "NotCUA"
  uint16_t then;        // re-dispatched when nothing ran; 0 none
};

const KeyCombination kKeyCombinations[] = {
    {CMD_KEY_INSERT, VK_INSERT, 0, 0, CMD_INSERT_OVERWRITE},
    {CMD_KEY_SHIFT_INSERT, VK_INSERT, KEYFLAG_SHIFT, 0, CMD_PASTE},
    {CMD_KEY_CTRL_INSERT, VK_INSERT, KEYFLAG_CTRL, 0, CMD_COPY},
    {CMD_KEY_DELETE, 0, 0, 0, CMD_DELETE},
    {CMD_KEY_SHIFT_DELETE, VK_DELETE, KEYFLAG_SHIFT, 0, CMD_CUT},
    {CMD_KEY_CTRL_DELETE, VK_DELETE, KEYFLAG_CTRL, 1, 0},
    {CMD_KEY_SHIFT_BACKSPACE, VK_BACK, KEYFLAG_SHIFT, 1, 0},
    {CMD_KEY_CTRL_BACKSPACE, VK_BACK, KEYFLAG_CTRL, 1, CMD_BACKSPACE},
    {CMD_F10, VK_F10, 0, 1, 0},
    {CMD_SHIFT_F10, VK_F10, KEYFLAG_SHIFT, 1, 0},
    {CMD_CTRL_F10, VK_F10, KEYFLAG_CTRL, 1, 0},
    {CMD_KEY_CTRL_SHIFT_DELETE, VK_DELETE, KEYFLAG_CTRL | KEYFLAG_SHIFT, 1, 0},
};

int RunKeyCombination(EditorInstance* instance, const KeyCombination& k, uint16_t* next) {
  Unrecord(instance);
  if (k.key && (k.always || instance->config.live.fields.env.NotCUA)) {
    int ran = 0;
    ExecuteKeyCommand(instance, k.key, k.modifiers, &ran);
    if (ran) return 1;
  }
  if (k.command == CMD_KEY_SHIFT_DELETE && !HasSelection(instance)) {
    Beep(instance);
    return 1;
  }
  *next = k.then;
  return 1;
}

void Undo(EditorInstance* instance) {
  if (MacroRunsHere(instance)) {
    // From a macro the command takes a replace-all group one replacement at a time.
    uint8_t& choice = instance->config.live.fields.env.UndoReplaceAllChoice;
    const uint8_t kept = choice;
    choice = 1;
    UndoExecute(&instance->undo);
    choice = kept;
    return;
  }
  static const uint8_t kUndoItem[] = {0x99, 0x00};
  RecordCodeBytes(instance, kUndoItem, sizeof kUndoItem);
  UndoExecute(&instance->undo);
}

void Copy(EditorInstance* instance) {
  CopyCommand(Edit(instance), &instance->clipHost, instance->config.live.fields.env.CopyClear, 0);
}

// While a macro runs, its compatibility flags may set the paste option (where the caret
// stays) for the paste commands; the window's own option holds otherwise.
void Paste(EditorInstance* instance, int withReference) {
  EditState* e = Edit(instance);
  MACRO_RUN_STATE* rs = instance->macroRun.running ? instance->macroRunState : nullptr;
  const int32_t kept = e->cursorFixOverride;
  if (rs) e->cursorFixOverride = (PasteModeOverride(rs) & 0xFF) ? 2 : 1;
  PasteCommand(e, &instance->clipHost, withReference);
  e->cursorFixOverride = kept;
}

// With a multiple selection whose ranges are empty (carets), Delete and Backspace work at
// every range; with text in the ranges, that text goes.
bool RangesAreCarets(EditorInstance* instance) {
  EditState* e = Edit(instance);
  return IsSelectionActive(e, 0) && AreRangesEmpty(e);
}

void DeleteKey(EditorInstance* instance) {
  if (RangesAreCarets(instance)) DeleteAtAllRanges(Edit(instance), 0);
  else if (HasSelection(instance)) DeleteSelection(Edit(instance));
  else DeleteCharAtCaret(Edit(instance), 0);
}

void Backspace(EditorInstance* instance) {
  if (!RangesAreCarets(instance) && HasSelection(instance)) DeleteSelection(Edit(instance));
  else BackspaceCommand(Edit(instance));
}

// Return: in overwrite mode (without "OvwtCR") it only moves to the next row's start,
// except on the last row, where a line break is the only way on.
void Return(EditorInstance* instance) {
  if (IsBrowsingWebPage(instance)) {
    CancelSelectionNow(instance);
    OpenLinkAtCursor(instance, 4, 1, 1, nullptr);
    return;
  }
  TextView* v = &instance->caret;
  const bool overwrite = GetSharedModeValue(instance) != 0;
  const bool lastRow = instance->doc.text.store && v->nRow + 1 >= instance->doc.text.store->lastRow;
  if (instance->config.live.fields.env.OvwtCR || !overwrite || lastRow) {
    InsertNewline(Edit(instance));
    return;
  }
  MoveCaretTo(v, v->nRow + 1, 0, PLACE_SCROLL);
}

void SwitchOverwrite(EditorInstance* instance) {
  SetSharedModeValue(instance, !GetSharedModeValue(instance));
  // The caret's shape follows the window's own copy.
  instance->nOverwriteMode = GetSharedModeValue(instance);
  if (instance->macroRunState) SetRecorderOverwrite(instance->macroRunState, GetSharedModeValue(instance));
  UpdateCaret(&instance->caret, 1);
  // The mode is one for every editor unless each window keeps its own.
  if (!instance->config.live.fields.env.InputMode) BroadcastToEditors(instance, WMX_INSERTMODE_CHANGED, 0);
}

// Blanks from the caret's display column to the next stop: the fixed width's, or with
// manual stops the first stop past the caret (none past it: none).
int BlanksToNextStop(EditorInstance* instance) {
  const ConfigFields& config = instance->config.live.fields.config;
  const int column = instance->caret.nDispCol;
  if (config.TabMode == kManualTabStops) {
    const int cw = instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 1;
    for (int i = 0; i < FONT_COLUMN_STOPS; ++i) {
      const int stop = instance->fontSet.columnX[i] / cw;
      if (stop > column) return stop - column;
    }
    return 0;
  }
  const int width = config.TabWidth > 0 ? config.TabWidth : 8;
  return width - column % width;
}

void InsertTab(EditorInstance* instance) {
  EditState* e = Edit(instance);
  const bool overwrite = GetSharedModeValue(instance) != 0;
  const bool ranges = IsSelectionActive(e, 0) != 0;
  if (ranges && overwrite) {
    InsertAtAllRanges(e, "\t");
    return;
  }
  if (!MacroRunsHere(instance) && HasSelection(instance) && e->box) {
    BoxTyping(e, '\t', 0);
    return;
  }
  // A browsed page steps to its next link.
  if (IsBrowsingWebPage(instance)) {
    NextColoredField(instance, 1);
    return;
  }
  uint32_t r0 = 0, r1 = 0;
  int32_t c0, c1;
  const bool rows = HasSelection(instance) && EditSelectionRange(e, &r0, &c0, &r1, &c1) && r0 != r1;
  // A tab over several rows, or over one range of a multiple selection, indents the lines.
  if (rows || (ranges && RangeCount(e) == 1)) {
    Unrecord(instance);
    RunFilterCommand(instance, 0, "Indent");
    return;
  }
  const ConfigFields& config = instance->config.live.fields.config;
  // Spaces stand in for the tab character unless the columns are the TSV or CSV cells
  // that the tab character separates.
  const bool spaces = config.more.TabInsertsSpaces && config.TabMode != 1;
  TextView* v = &instance->caret;
  bool onTab = false;
  const TextPageStore* store = instance->doc.text.store;
  if (overwrite && store && v->nRow <= store->lastRow) {
    uint32_t length = RowLength(&store->rows[v->nRow]);
    if (v->nRow == store->lastRow) length = length >= 5 ? length - 5 : 0;   // "[EOF]" is no text
    onTab = static_cast<uint32_t>(v->nCol) < length && RowBytes(store, v->nRow)[v->nCol] == '\t';
  }
  if (onTab && !spaces) {
    CaretRightCommand(v);
    return;
  }
  if (!spaces) {
    if (HasSelection(instance)) DeleteSelectionIfEditable(e);
    TypeCharacter(e, '\t', overwrite);
    return;
  }
  if (HasSelection(instance)) DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return;
  UndoState* u = &instance->undo;
  UndoBeginGroup(u);
  // The tab the caret stands on in overwrite mode gives way to the spaces.
  if (onTab) DeleteCharAtCaret(e, 0);
  int count = BlanksToNextStop(instance);
  char blanks[260];
  if (count > static_cast<int>(sizeof blanks) - 1) count = sizeof blanks - 1;
  if (count > 0) {
    memset(blanks, ' ', static_cast<size_t>(count));
    blanks[count] = 0;
    SettingsRecord* settings = &instance->config.live;
    const uint8_t cursorFix = settings->fields.env.PasteCursorFix;
    settings->fields.env.PasteCursorFix = 0;
    SearchAreaRange area;
    EditSearchArea(e, &area);
    InsertTextBlock(e, blanks, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0);
    UndoSaveCaret(u, &area);
    RefreshRangeEndRows(e);
    settings->fields.env.PasteCursorFix = cursorFix;
  }
  UndoEndGroup(u);
}

// Date and time as typed text, in the user's short formats.
void InsertDateAndTime(EditorInstance* instance) {
  static const uint8_t kItem[] = {0x13, 0x57, 0x0A, 0x5A, 0x20, 0x00, 0x0A, 0x58, 0x00};
  RecordCodeBytes(instance, kItem, sizeof kItem);
  char date[64] = "", time[64] = "", text[130];
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, sizeof time);
  snprintf(text, sizeof text, "%s %s", date, time);
  InsertStringAtCaret(Edit(instance), text);
}

// Repeat previous action: the recorder's last command again, else the last typed character.
void RepeatPrevious(EditorInstance* instance, uint16_t* next) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  if (rs && rs->recentCommands[3] > 0 && rs->recentCommands[3] != CMD_REPEAT_PREVIOUS) {
    *next = static_cast<uint16_t>(rs->recentCommands[3]);
    return;
  }
  if (rs && rs->lastTypedChar > 0) TypeCharacter(Edit(instance), (uint32_t)rs->lastTypedChar, GetSharedModeValue(instance));
}

// Invert selection; without a selection it selects all.
void InvertSelection(EditorInstance* instance) {
  if (!HasSelection(instance)) {
    SelectAllText(instance);
    return;
  }
  InvertMarkedRanges(Edit(instance));
  ShowSelectionChange(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// --- the commands, one row each --------------------------------------------------------------

using EditCommandFn = void (*)(EditorInstance* instance, uint16_t command, uint16_t* next);

TextView* Caret(EditorInstance* instance) { return &instance->caret; }

// The caret keys as commands: the keyboard handler moves the caret as for the key itself.
void ArrowKeyCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  static const UINT kKeys[4] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT};
  Unrecord(instance);
  HandleKeyDown(instance, kKeys[command - CMD_CURSOR_UP], kSynthesizedKey);
}

// The key macro records these word moves as the statements that do the same.
void WordLeftCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  if (!MacroRunsHere(instance)) {
    static const uint8_t kItem[] = {OP_WORDLEFT2, TOK_END};
    RecordCodeBytes(instance, kItem, sizeof kItem);
  }
  WordOperation(instance, [&] { CaretWordLeft(Caret(instance)); });
}

void WordEndOrStartCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  const bool end = command == CMD_MOVE_TO_WORD_BOTTOM;
  if (!MacroRunsHere(instance)) {
    const uint8_t item[] = {static_cast<uint8_t>(end ? OP_GOWORDEND2 : OP_GOWORDTOP2), TOK_END};
    RecordCodeBytes(instance, item, sizeof item);
  }
  WordOperation(instance, [&] {
    if (end) CaretToWordEnd(Caret(instance));
    else CaretToWordStart(Caret(instance));
  });
}

void WordRight2Command(EditorInstance* instance, uint16_t command, uint16_t*) {
  TextView* v = Caret(instance);
  if (MacroRunsHere(instance)) WordOperation(instance, [&] { RunCaretCommand(v, command, 1); });
  else RunCaretCommand(v, command, 1);
}

void CaretCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  RunCaretCommand(Caret(instance), command, 1);
}

// The far moves and the scrolls: a macro reads 0 when the caret and view stay put.
void FarMoveCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  PositionRule rule(instance);
  if (command == CMD_BOTTOM_OF_FILE && GoToLinksSection(instance)) return;
  RunCaretCommand(Caret(instance), command, 1);
}

void BeginBoxSelectionCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  if (instance->client.browseMode) {
    instance->macroRun.lastResult = 0;
    return;
  }
  BeginSelectionAtCaret(instance, 1);
  instance->input.keyboardSelection = 1;
}

// The selection becomes ranges, one per line, which typing then edits together.
void ToMultiSelectCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  if (HasSelection(instance) && !IsSelectionActive(Edit(instance), 0)) {
    SelectionToMarkers(Edit(instance), 1);
    ShowSelectionChange(instance);
    if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  }
}

// The caret stays where the paste began, whatever the setting says.
void PasteHistoryBack2Command(EditorInstance* instance, uint16_t, uint16_t*) {
  uint8_t& cursorFix = instance->config.live.fields.env.PasteCursorFix;
  const uint8_t kept = cursorFix;
  cursorFix = 1;
  PasteAfterHistoryPop(Edit(instance), &instance->clipHost);
  cursorFix = kept;
}

void CutAfterCursorCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  BeginSelectionAtCaret(instance, 0);
  GoLineEnd(Caret(instance));
  CutCommand(Edit(instance));
}

void CopyWithReferenceCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  EditState* e = Edit(instance);
  if (MacroRunsHere(instance) || instance->config.live.fields.env.CopyClear) {
    CopyCommand(e, &instance->clipHost, 1, CLIP_REF_MARK);
  } else {
    // The macro statement that copies with the reference mark.
    static const uint8_t kItem[] = {OP_REFCOPY2};
    RecordCodeBytes(instance, kItem, sizeof kItem);
    CopyCommand(e, &instance->clipHost, 0, CLIP_REF_MARK);
  }
}

void DeleteWordCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  const int mode = command == CMD_DELETE_WORD ? 0 : command == CMD_DELETE_WORD_ALL ? 1 : 2;
  instance->input.wordOperation = 1;
  DeleteWord(Edit(instance), mode);
  instance->input.wordOperation = 0;
}

void BackspaceOrUndoCommand(EditorInstance* instance, uint16_t, uint16_t* next) {
  Unrecord(instance);
  *next = UndoCanRestoreOvertype(&instance->undo) ? CMD_UNDO : CMD_BACKSPACE;
}

void ClearEditMarksCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  ClearChangedLineMarks(Edit(instance));
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void FormFeedCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  // insert "\f": the statement, its text as a string literal, the end of its one operand.
  static const uint8_t kItem[] = {OP_INSERT, TOK_STRING, '\f', 0, TOK_END};
  RecordCodeBytes(instance, kItem, sizeof kItem);
  InsertStringAtCaret(Edit(instance), "\f");
}

struct EditCommandRow {
  uint16_t command;
  EditCommandFn run;
};

const EditCommandRow kEditCommands[] = {
    {CMD_CURSOR_UP, ArrowKeyCommand},
    {CMD_CURSOR_DOWN, ArrowKeyCommand},
    {CMD_CURSOR_RIGHT, ArrowKeyCommand},
    {CMD_CURSOR_LEFT, ArrowKeyCommand},
    {CMD_WORD_RIGHT,
     [](EditorInstance* i, uint16_t, uint16_t*) { WordOperation(i, [&] { CaretWordRight(Caret(i)); }); }},
    {CMD_WORD_LEFT, WordLeftCommand},
    {CMD_MOVE_TO_WORD_BOTTOM, WordEndOrStartCommand},
    {CMD_MOVE_TO_WORD_TOP, WordEndOrStartCommand},
    {CMD_WORD_RIGHT_2, WordRight2Command},
    {CMD_TO_SCREEN_TOP, CaretCommand},
    {CMD_TO_SCREEN_BOTTOM, CaretCommand},
    {CMD_PREVIOUS_POSITION, CaretCommand},
    {CMD_MOVE_TO_OPEN_BRACE, CaretCommand},
    {CMD_MOVE_TO_CLOSE_BRACE, CaretCommand},
    {CMD_TO_BOTTOM_OF_LINE_2, CaretCommand},
    {CMD_BACK_TAB, CaretCommand},
    {CMD_FORWARD_TAB, CaretCommand},
    {CMD_TOP_OF_FILE, FarMoveCommand},
    {CMD_BOTTOM_OF_FILE, FarMoveCommand},
    {CMD_NEXT_PAGE, FarMoveCommand},
    {CMD_PREVIOUS_PAGE, FarMoveCommand},
    {CMD_HALF_NEXT_PAGE, FarMoveCommand},
    {CMD_HALF_PREV_PAGE, FarMoveCommand},
    {CMD_SCROLL_UP, FarMoveCommand},
    {CMD_SCROLL_DOWN, FarMoveCommand},
    {CMD_SCROLL_UP_2, FarMoveCommand},
    {CMD_SCROLL_DOWN_2, FarMoveCommand},
    {CMD_LAST_UPDATED, [](EditorInstance* i, uint16_t, uint16_t*) { GoLastEditPosition(&i->undo); }},
    {CMD_UNDO, [](EditorInstance* i, uint16_t, uint16_t*) { Undo(i); }},
    {CMD_REDO, [](EditorInstance* i, uint16_t, uint16_t*) { RedoExecute(&i->undo); }},
    {CMD_BEGIN_SELECTION,
     [](EditorInstance* i, uint16_t, uint16_t*) {
       BeginSelectionAtCaret(i, 0);
       i->input.keyboardSelection = 1;
     }},
    {CMD_BEGIN_BOX_SELECTION, BeginBoxSelectionCommand},
    {CMD_SELECT_ALL, [](EditorInstance* i, uint16_t, uint16_t*) { SelectAllText(i); }},
    {CMD_TO_MULTI_SELECT, ToMultiSelectCommand},
    {CMD_INVERT_SELECTION, [](EditorInstance* i, uint16_t, uint16_t*) { InvertSelection(i); }},
    {CMD_COPY, [](EditorInstance* i, uint16_t c, uint16_t*) { if (!RunLineOptionCopyCut(i, c)) Copy(i); }},
    {CMD_PLAIN_COPY, [](EditorInstance* i, uint16_t, uint16_t*) { CopyCommand(Edit(i), &i->clipHost, 0, 0); }},
    {CMD_PASTE, [](EditorInstance* i, uint16_t, uint16_t*) { Paste(i, 0); }},
    {CMD_PASTE_WITH_REFERENCE, [](EditorInstance* i, uint16_t, uint16_t*) { Paste(i, 1); }},
    {CMD_PASTE_HISTORY_BACK,
     [](EditorInstance* i, uint16_t, uint16_t*) { PasteAfterHistoryPop(Edit(i), &i->clipHost); }},
    {CMD_PASTE_HISTORY_BACK_2, PasteHistoryBack2Command},
    {CMD_BOX_PASTE, [](EditorInstance* i, uint16_t, uint16_t*) { BoxPasteCommand(Edit(i), &i->clipHost); }},
    {CMD_CUT, [](EditorInstance* i, uint16_t c, uint16_t*) { if (!RunLineOptionCopyCut(i, c)) CutCommand(Edit(i)); }},
    {CMD_CUT_AFTER_CURSOR, CutAfterCursorCommand},
    {CMD_COPY_WITH_REFERENCE, CopyWithReferenceCommand},
    {CMD_COPY_APPEND, [](EditorInstance* i, uint16_t, uint16_t*) { AppendCopyCommand(Edit(i), &i->clipHost); }},
    {CMD_CUT_APPEND, [](EditorInstance* i, uint16_t, uint16_t*) { AppendCutCommand(Edit(i)); }},
    {CMD_DELETE, [](EditorInstance* i, uint16_t, uint16_t*) { DeleteKey(i); }},
    {CMD_DELETE_LINE, [](EditorInstance* i, uint16_t, uint16_t*) { DeleteRowCommand(Edit(i), 0); }},
    {CMD_DELETE_AFTER_CURSOR, [](EditorInstance* i, uint16_t, uint16_t*) { DeleteToLineEnd(Edit(i)); }},
    {CMD_DELETE_BEFORE_CURSOR, [](EditorInstance* i, uint16_t, uint16_t*) { DeleteToLineStart(Edit(i)); }},
    {CMD_DELETE_WORD, DeleteWordCommand},
    {CMD_DELETE_WORD_ALL, DeleteWordCommand},
    {CMD_DELETE_WORD_FRONT, DeleteWordCommand},
    {CMD_BACKSPACE, [](EditorInstance* i, uint16_t, uint16_t*) { Backspace(i); }},
    {CMD_INSERT_LINE, [](EditorInstance* i, uint16_t, uint16_t*) { InsertLineAbove(Edit(i)); }},
    {CMD_RETURN, [](EditorInstance* i, uint16_t, uint16_t*) { Return(i); }},
    {CMD_INSERT_OVERWRITE, [](EditorInstance* i, uint16_t, uint16_t*) { SwitchOverwrite(i); }},
    {CMD_INSERT_TAB, [](EditorInstance* i, uint16_t, uint16_t*) { InsertTab(i); }},
    {CMD_KEY_BACKSPACE_OR_UNDO, BackspaceOrUndoCommand},
    {CMD_RESTORE_DELETION, [](EditorInstance* i, uint16_t, uint16_t*) { UndeleteText(&i->undo); }},
    {CMD_CLEAR_EDIT_MARKS, ClearEditMarksCommand},
    {CMD_DATE_AND_TIME, [](EditorInstance* i, uint16_t, uint16_t*) { InsertDateAndTime(i); }},
    {CMD_FORM_FEED, FormFeedCommand},
    {CMD_INSERT_CONTROL_CODE, [](EditorInstance* i, uint16_t, uint16_t*) { InsertControlCodeCommand(i); }},
    {CMD_REPEAT_PREVIOUS, [](EditorInstance* i, uint16_t, uint16_t* next) { RepeatPrevious(i, next); }},
};

}  // namespace

int RunEditCommand(EditorInstance* instance, uint16_t command, uint16_t* next) {
  for (const KeyCombination& k : kKeyCombinations)
    if (k.command == command) return RunKeyCombination(instance, k, next);
  for (const EditCommandRow& row : kEditCommands) {
    if (row.command != command) continue;
    row.run(instance, command, next);
    return 1;
  }
  return COMMAND_NOT_MINE;
}
