// The window routines behind the macro statements that change the document or move the
// caret. Every change goes through the window's edit engine, so a macro's edit is undone
// like one typed, and the selection's three records follow as after a command.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include "shell/ProgramHost.h"

#include <stdio.h>
#include <string.h>

#include <utility>

#include "config/CommandNumbers.h"
#include "draw/FontSet.h"
#include "highlight/ColorEngine.h"
#include "highlight/ColorLookup.h"
#include "highlight/ColorRuns.h"
#include "search/ColorMarking.h"
#include "edit/Caret.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "edit/Undo.h"
#include "markers/ColourMarkers.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "compare/FileCompare.h"
#include "window/Folding.h"
#include "compare/WindowPick.h"
#include "macro/MacroHost.h"
#include "search/SearchHost.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

constexpr int32_t kEndMarkBytes = 5;   // "[EOF]" at the end of the last row, no text of the document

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

// The layer a colour-marker statement names: findmarker's found-all layer, a layer by its
// name (made on request when the statement adds markers), or the temporary layer when the
// statement names none. -1: the name has no layer (and none was to be made).
int StatementLayer(EditorInstance* instance, const MacroActionArgs* args, int create) {
  if (args->n[6] == FOUND_ALL_LAYER) return FOUND_ALL_LAYER;
  if (!args->s[0] || !args->s[0][0]) return MARKER_LAYER_TEMPORARY;
  const int layer = GetMarkerLayer(&instance->doc.text, args->s[0], create);
  return layer > 0 ? layer : -1;
}

uint32_t MarkerColour(int64_t value) { return value < 0 ? MARKER_NO_COLOR : static_cast<uint32_t>(value); }

// colormarker's range form: two display positions (x a display column of row y; a byte
// column with a proportional font), each limited to the document, in either order.
int MarkRange(EditorInstance* instance, const MacroActionArgs* args, int layer) {
  CText* t = &instance->doc.text;
  if (!t->rows || !t->store) return 0;
  const TextPageStore* s = t->store;
  const bool proportional = instance->view.fontSet && instance->view.fontSet->proportional;
  uint32_t row[2];
  int32_t column[2];
  for (int i = 0; i < 2; ++i) {
    row[i] = args->n[8 + 2 * i] > s->lastRow ? s->lastRow : static_cast<uint32_t>(args->n[8 + 2 * i]);
    int32_t end = static_cast<int32_t>(RowLength(&s->rows[row[i]]));
    if (row[i] == s->lastRow) end = end >= kEndMarkBytes ? end - kEndMarkBytes : 0;
    const int64_t x = args->n[7 + 2 * i] > INT32_MAX ? INT32_MAX : args->n[7 + 2 * i];
    column[i] = proportional ? static_cast<int32_t>(x) : DisplayColumnToByte(t, row[i], static_cast<int>(x));
    if (column[i] > end) column[i] = end;
  }
  if (row[1] < row[0] || (row[1] == row[0] && column[1] < column[0])) {
    std::swap(row[0], row[1]);
    std::swap(column[0], column[1]);
  }
  COLORMARKER_INFO m = {};
  uint32_t line0 = row[0], offset0 = static_cast<uint32_t>(column[0]);
  uint32_t line1 = row[1], offset1 = static_cast<uint32_t>(column[1]);
  TextRowColToLineCol(t, &line0, &offset0);
  TextRowColToLineCol(t, &line1, &offset1);
  m.startLine = line0, m.startOffset = offset0, m.endLine = line1, m.endOffset = offset1;
  m.color1 = MarkerColour(args->n[1]), m.color2 = MarkerColour(args->n[2]);
  m.style = static_cast<uint32_t>(args->n[3]), m.kind = static_cast<uint32_t>(args->n[4]);
  m.user = static_cast<uint32_t>(args->n[5]);
  const int stored = PutColorMarker(t, layer, &m);
  InvalidateFoundMarks(t);
  InvalidateColorCache(t);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return stored;
}

// The colour-marker statements. Their operands after the colours and style are the
// marker's kind word and its identifier, then the layer (findmarker, a name or none).
// (line, offset) positions in order.
bool Before(uint32_t line, uint32_t offset, uint32_t otherLine, uint32_t otherOffset) {
  return line < otherLine || (line == otherLine && offset < otherOffset);
}

// The class that colours a row where no run covers its text: the line highlight that fills
// it, else the plain text's.
uint32_t LineClassAt(EditorInstance* instance, uint32_t row) {
  ColorView* cv = instance->colorView;
  const COLOR_LINE* line = cv && cv->text ? ColorRunsForLine(cv, row) : nullptr;
  return line && line->lineClass != CLASS_NONE ? line->lineClass : 0;
}

// getcolormarker: the colours at the caret. Flag 0x10 starts from the colouring's run
// there (0x20: the line's own class where no run is); then the first marker of the
// layer that covers the caret overrides what it sets (a colour of -1 or style 11 keeps
// the value). A marker covers the caret from its start to before its end, and only in a
// coloured run unless 0x20 is given; with 0x40 from after its start to its end (an empty
// marker at its start). The text: text colour (1), background (2), style (4) and user
// number (8), each as eight hexadecimal digits; nothing found gives "" and 0.
int64_t ColorInfo(EditorInstance* instance, const MacroActionArgs* args) {
  if (args->out && args->outBytes > 0) args->out[0] = 0;
  const TextView* caret = &instance->caret;
  CText* t = caret->text;
  if (!t || !t->store || !t->rows) return 0;
  const uint32_t flags = static_cast<uint32_t>(args->n[0]);
  CaretHost* h = &instance->caretHost;
  const uint32_t attribute = h->colorAttrAt ? h->colorAttrAt(h, caret->nRow, caret->nCol) : 0;
  const bool inRun = attribute != 0;
  uint32_t value[4] = {0, 0, 0, 0};
  bool found = false;
  if ((flags & 0x10) && (inRun || (flags & 0x20))) {
    if (const ColorEntry* e = GetColorEntry(&instance->view.colors, static_cast<int>((inRun ? attribute : LineClassAt(instance, caret->nRow)) & 0x3F))) {
      value[0] = e->text, value[1] = e->back, value[2] = e->style;
      found = true;
    }
  }
  const int layer = StatementLayer(instance, args, 0);
  const ColorMarkerList* list = layer >= 0 && layer < 16 ? t->markers[layer] : nullptr;
  if (list && list->count > 0) {
    uint32_t line = caret->nRow, offset = static_cast<uint32_t>(caret->nCol);
    TextRowColToLineCol(t, &line, &offset);
    const bool after = (flags & 0x40) != 0;
    for (int32_t i = 0; i < list->count; ++i) {
      const COLORMARKER_INFO& m = list->entries[i];
      const bool empty = m.startLine == m.endLine && m.startOffset == m.endOffset;
      bool covers;
      if (after) {
        covers = (Before(m.startLine, m.startOffset, line, offset) && !Before(m.endLine, m.endOffset, line, offset)) ||
                 (empty && m.startLine == line && m.startOffset == offset);
      } else {
        covers = !Before(line, offset, m.startLine, m.startOffset) && Before(line, offset, m.endLine, m.endOffset) &&
                 (inRun || (flags & 0x20));
      }
      if (!covers) continue;
      if (m.color1 != MARKER_NO_COLOR) value[0] = m.color1;
      if (m.color2 != MARKER_NO_COLOR) value[1] = m.color2;
      if (m.style != 11) value[2] = m.style;
      value[3] = m.user;
      found = true;
      break;
    }
  }
  if (!found) return 0;
  char text[40] = "";
  int used = 0;
  for (int i = 0; i < 4; ++i)
    if (flags & (1u << i)) used += snprintf(text + used, sizeof text - static_cast<size_t>(used), "%08X", value[i]);
  if (args->out && args->outBytes > 0) lstrcpynA(args->out, text, args->outBytes);
  return used;
}

int64_t ColorMarkerAction(EditorInstance* instance, int action, const MacroActionArgs* args) {
  int32_t& result = instance->macroRun.lastResult;
  const int layer = StatementLayer(instance, args, action == MACRO_ACT_COLOR_MARKER);
  if (layer < 0) {
    result = 0;
    return 0;
  }
  switch (action) {
    case MACRO_ACT_COLOR_MARKER: {
      if (args->n[0] == 198) {
        SEARCH_STATE* search = WindowSearch(instance);
        if (!search) {
          result = 0;
          return 0;
        }
        ColorMarkAllFound(search, 1, MarkerColour(args->n[1]), MarkerColour(args->n[2]),
                          static_cast<int32_t>(args->n[3]), static_cast<uint32_t>(args->n[5]), layer);
        result = search->result > 0 ? 1 : 0;
        return result;
      }
      bool range = true;
      for (int i = 7; i <= 10; ++i) range = range && args->n[i] >= 0;
      const int stored = range ? MarkRange(instance, args, layer)
                               : AddColorMarker(instance, MarkerColour(args->n[1]), MarkerColour(args->n[2]),
                                                static_cast<uint32_t>(args->n[3]), static_cast<uint32_t>(args->n[4]),
                                                static_cast<uint32_t>(args->n[5]), layer);
      if (!stored) result = 0;
      return stored;
    }
    case MACRO_ACT_GO_COLOR_MARKER: {
      uint32_t found = 0;
      return GoColorMarker(instance, args->n[0] != 0, static_cast<int>(args->n[1]), static_cast<uint32_t>(args->n[2]),
                           &found, layer);
    }
    case MACRO_ACT_COLOR_MARKER_COMMAND:
      ColorMarkerCommand(instance, static_cast<uint16_t>(args->n[0]), 0, layer, 1, nullptr);
      return result;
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
      instance->program->updateWindowTitle(instance);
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
      instance->macroRun.lastResult = instance->program->saveDocumentAs(instance, args->s[0], static_cast<uint8_t>(args->n[0])) ? 1 : 0;
      return instance->macroRun.lastResult;
    case MACRO_ACT_FOLD:
      return FoldAction(instance, args);
    case MACRO_ACT_FOLD_RANGE: {
      if (!caret->text) return 0;
      uint32_t first = 0, last = 0;
      return GetFoldRange(instance, static_cast<uint32_t>(args->n[0]), static_cast<uint32_t>(args->n[1]), &first, &last);
    }
    case MACRO_ACT_COLOR_CODE: {
      CaretHost* h = &instance->caretHost;
      if (!caret->text || !h->colorAttrAt) return 0;
      return h->colorAttrAt(h, static_cast<uint32_t>(args->n[0]), static_cast<int>(args->n[1]));
    }
    case MACRO_ACT_COLOR_MARKER:
    case MACRO_ACT_GO_COLOR_MARKER:
    case MACRO_ACT_COLOR_MARKER_COMMAND:
      return ColorMarkerAction(instance, action, args);
    case MACRO_ACT_COLOR_INFO:
      return ColorInfo(instance, args);
    case MACRO_ACT_COMPARE_STEP:
      return GoNextResult(instance, args->n[0] ? 0 : 1, static_cast<int>(args->n[1]));
    case MACRO_ACT_COMPARE_WITH:
      if (!args->n[0]) {
        // "compfile 0" forgets the partner; the marks stay for the user.
        instance->compare.partner = nullptr;
        return 0;
      }
      return CompareWithWindow(instance, reinterpret_cast<HWND>(static_cast<intptr_t>(args->n[0])), args->n[1] != 0);
    case MACRO_ACT_SCROLL_LINK:
      ScrollLinkWith(instance, args->n[0] < 0 ? nullptr : reinterpret_cast<HWND>(static_cast<intptr_t>(args->n[0])),
                     args->n[0] == -1);
      return 1;
    default:
      *handled = false;
      return 0;
  }
}
