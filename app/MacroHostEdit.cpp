// The window routines behind the macro statements that change the document or move the
// caret. Every change goes through the window's edit engine, so a macro's edit is undone
// like one typed, and the selection's three records follow as after a command.
#include "app/MacroHostFill.h"

#include <string.h>

#include "app/Document.h"
#include "app/EditHostFill.h"
#include "config/CommandNumbers.h"
#include "text/Caret.h"
#include "text/CaretMove.h"
#include "text/CaretPlace.h"
#include "text/Edit.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "text/Undo.h"
#include "window/ColourMarkers.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "window/Folding.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// After an engine edit: the selection's displays and the scroll ranges follow.
void AfterEdit(EditorInstance* instance) {
  SyncSelectionShown(instance);
  FinishEditRelayout(instance);
}

void InsertText(MacroHost* host, const char* text, int, int, int64_t) {
  EditorInstance* instance = Instance(host);
  EditState* e = EditingPart(instance);
  if (!e || !text) return;
  if (e->selectionExists) ReplaceSelectionWithText(e, text);
  else InsertStringAtCaret(e, text);
  AfterEdit(instance);
}

void TypeChar(MacroHost* host, unsigned code, int kind) {
  EditorInstance* instance = Instance(host);
  EditState* e = EditingPart(instance);
  if (!e) return;
  if (e->selectionExists && !e->box) DeleteSelectionIfEditable(e);
  const int overwrite = instance->nOverwriteMode != 0;
  if (kind == MACRO_CHAR_UNIT) {
    if (overwrite) OverwriteCharAtCaret(e, code, 1);
    else InsertCharAtCaret(e, code, 1);
  } else {
    TypeCharacter(e, code, overwrite);
  }
  AfterEdit(instance);
}

void DeleteSelectionNow(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  if (EditState* e = EditingPart(instance)) {
    DeleteSelectionIfEditable(e);
    AfterEdit(instance);
  }
}

void CancelSelection(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  if (instance->edit.selection) CancelSelectionNow(instance);
}

int Editable(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->editing.text && !instance->edit.readOnly;
}

bool CaretMoved(const TextView& v, uint32_t row, int32_t column) { return v.nRow != row || v.nCol != column; }

// The line commands of the statements, as the window's commands run them.
int LineCommand(EditorInstance* instance, int64_t opcode) {
  uint16_t command;
  switch (opcode) {
    case 167: case 199: command = CMD_DELETE_LINE; break;
    case 200: command = CMD_SELECT_LINE; break;
    case 201: command = CMD_COPY_LINE; break;
    case 202: command = CMD_CUT_LINE; break;
    case 203: command = CMD_BEGIN_LINE_SELECTION; break;
    case 204: command = CMD_DUPLICATE_LINE; break;
    default: return 0;
  }
  if (!instance->editing.text) return 0;
  ExecuteCommand(instance, command);
  return 1;
}

// The caret to a display column of a 1-based logical line; both limited to the document.
int GotoLine(EditorInstance* instance, int64_t line, int64_t column) {
  TextView* caret = &instance->caret;
  if (!caret->text) return 0;
  uint32_t l = line < 1 ? 1 : static_cast<uint32_t>(line);
  uint32_t offset = column < 0 ? 0 : static_cast<uint32_t>(column);
  int beyond = 0;
  LineToRow(caret, l, 1, &beyond);
  if (beyond) offset = 0;
  LineColToRowCol(caret, &l, &offset);
  JumpCaretTo(caret, l, static_cast<int32_t>(offset));
  return 1;
}

// fold, nextfoldable, prevfoldable, selectfoldable and foldall with the statement's fold
// mask (the window's own folding flags when the macro gave none). foldall's state picks
// the question: 2 never asks, 1 asks, 0 by the mask.
int64_t FoldAction(EditorInstance* instance, const MacroActionArgs* args) {
  TextView* caret = &instance->caret;
  if (!caret->text) return 0;
  const uint32_t mask = static_cast<uint32_t>(args->n[1]);
  switch (args->n[0]) {
    case 133:
      FoldOrUnfold(instance, 1, mask);
      return 1;
    case 134:
    case 135: {
      const int64_t to = args->n[0] == 134 ? NextFoldableLine(instance, caret->nRow, mask)
                                           : PrevFoldableLine(instance, caret->nRow, mask);
      if (to < 0) return 0;
      const uint32_t row = caret->nRow;
      const int32_t column = caret->nCol;
      JumpCaretTo(caret, static_cast<uint32_t>(to), 0);
      return CaretMoved(*caret, row, column);
    }
    case 136:
      SelectFoldableArea(instance, mask);
      SyncSelectionShown(instance);
      return 1;
    case 137:
      FoldAll(instance, 1, mask, 1, static_cast<int>(args->n[2]));
      return 1;
    default:
      return 0;
  }
}

// The colour-marker statements on the temporary layer the marker commands use. A marker
// over the selection; the statement's range form and named markers are not kept apart
// from the selection's markers by this window, so they answer 0.
int64_t ColorMarkerAction(EditorInstance* instance, int action, const MacroActionArgs* args) {
  switch (action) {
    case MACRO_ACT_COLOR_MARKER: {
      if (args->n[0] != 152 || args->s[0] || args->n[6] == 13) return 0;
      for (int i = 7; i <= 10; ++i)
        if (args->n[i] >= 0) return 0;
      const uint32_t back = args->n[2] < 0 ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(args->n[2]);
      return AddColorMarker(instance, static_cast<uint32_t>(args->n[1]), back, static_cast<uint32_t>(args->n[3]),
                            0, 0, static_cast<int>(args->n[4]));
    }
    case MACRO_ACT_GO_COLOR_MARKER: {
      if (args->s[0] || args->n[6] == 13) return 0;
      uint32_t found = 0;
      return GoColorMarker(instance, args->n[0] != 0, static_cast<int>(args->n[1]), 0, &found,
                           MARKER_LAYER_TEMPORARY);
    }
    case MACRO_ACT_COLOR_MARKER_COMMAND:
      if (args->s[0] || args->n[6] == 13) return 0;
      ColorMarkerCommand(instance, static_cast<uint16_t>(args->n[0]), 0, MARKER_LAYER_TEMPORARY, 1, nullptr);
      return instance->macroRun.lastResult;
    default:
      return 0;
  }
}

}  // namespace

void FillMacroHostEditing(MacroHost* host) {
  host->insertText = InsertText;
  host->typeChar = TypeChar;
  host->deleteSelection = DeleteSelectionNow;
  host->cancelSelection = CancelSelection;
  host->documentEditable = Editable;
}

int64_t MacroEditAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled) {
  TextView* caret = &instance->caret;
  const uint32_t row = caret->nRow;
  const int32_t column = caret->nCol;
  *handled = true;
  switch (action) {
    case MACRO_ACT_GOTO_LINE:
      return GotoLine(instance, args->n[0], args->n[1]);
    case MACRO_ACT_LINE_COMMAND:
      return LineCommand(instance, args->n[0]);
    case MACRO_ACT_UNDO_GROUP:
      if (!instance->undo.ringBlock) return 0;
      if (args->n[0]) UndoBeginGroup(&instance->undo);
      else UndoEndGroupEx(&instance->undo, static_cast<int>(args->n[1]));
      return 1;
    case MACRO_ACT_UNDO:
      ExecuteCommand(instance, CMD_UNDO);
      return 1;
    case MACRO_ACT_COPY:
      if (args->n[0] == 3) ExecuteCommand(instance, CMD_SELECT_WORD);
      ExecuteCommand(instance, CMD_COPY);
      return 1;
    case MACRO_ACT_WORD_MOVE:
      if (!caret->text) return 0;
      if (args->n[0] == 146) CaretToWordStart(caret);
      else if (args->n[0] == 147) CaretToWordEnd(caret);
      else CaretWordLeft(caret);
      return CaretMoved(*caret, row, column);
    case MACRO_ACT_PAGE: {
      if (!caret->text) return 0;
      const uint32_t top = instance->view.topRow;
      if (args->n[1]) CaretPageDown(caret, static_cast<int>(args->n[0]), 0);
      else CaretPageUp(caret, static_cast<int>(args->n[0]), 0);
      return instance->view.topRow != top || CaretMoved(*caret, row, column);
    }
    case MACRO_ACT_CLEAR_MODIFIED:
      if (EditState* e = EditingPart(instance)) ClearChangedLineMarks(e);
      SetWindowModified(instance, 0);
      UpdateWindowTitle(instance);
      return 1;
    case MACRO_ACT_SAVE_VIEW:
      // Drawing stops until enabledraw; the caret hides with it.
      if (instance->hwndClient) {
        SendMessageW(instance->hwndClient, WM_SETREDRAW, FALSE, 0);
        HideCaret(instance->hwndClient);
      }
      return 1;
    case MACRO_ACT_RESTORE_VIEW:
      if (instance->hwndClient) {
        SendMessageW(instance->hwndClient, WM_SETREDRAW, TRUE, 0);
        ShowCaret(instance->hwndClient);
        InvalidateRect(instance->hwndClient, nullptr, FALSE);
      }
      return 1;
    case MACRO_ACT_RELOAD_ENCODING:
      ExecuteCommand(instance, static_cast<uint16_t>(args->n[0]));
      return 1;
    case MACRO_ACT_SAVE_AS:
      // The name the statement gave, with the document's own encoding kept unless asked.
      if (!args->s[0] || !*args->s[0]) return 0;
      if (args->n[1]) instance->edit.bom = args->n[1] == 1;
      instance->macroRun.lastResult = SaveDocumentAs(instance, args->s[0], static_cast<uint8_t>(args->n[0])) ? 1 : 0;
      return instance->macroRun.lastResult;
    case MACRO_ACT_FOLD:
      return FoldAction(instance, args);
    case MACRO_ACT_COLOR_MARKER:
    case MACRO_ACT_GO_COLOR_MARKER:
    case MACRO_ACT_COLOR_MARKER_COMMAND:
      return ColorMarkerAction(instance, action, args);
    default:
      *handled = false;
      return 0;
  }
}
