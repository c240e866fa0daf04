/*
 * Runs the line and form commands on the window's edit state, with the instance's clipboard host
 * for the copies. RunLineCommand sorts out foreign numbers, handles the form line, and only then
 * fetches the edit state and decides whether an existing selection counts. RunLineOptionCopyCut
 * claims plain Copy and Cut ahead of their usual meaning when the option is on. Once an edit
 * function has been called, both entries end in ShowSelectionChange.
 */
#include "window/LineCommands.h"

#include "shell/ProgramHost.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/EditLines.h"
#include "window/DispatchSelection.h"
#include "window/WindowParts.h"

namespace {

constexpr int kLineOptionByte = 75;   // of "ExEnv2": Copy and Cut take the line without a selection
constexpr int kFormColumnMin = 10;

bool MacroRuns(EditorInstance* instance) { return instance->macroRun.running != 0; }

// A selection is active and no macro runs: the command works on the selection's lines.
int WithSelection(EditorInstance* instance, EditState* e) { return e->selectionExists && !MacroRuns(instance); }

void ToggleFormLine(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  view->formLineShown = !view->formLineShown;
  if (view->formLineShown) {
    ConfigFields& config = instance->config.live.fields.config;
    const int wrap = config.EffectiveWrapColumn > 0 ? config.EffectiveWrapColumn : config.WrapColumn;
    // The column is corrected only when the line is switched on, and the result stays in the live
    // configuration. With a wrap column of 80, a stored 5 becomes 10 and 100 becomes 80; a wrap
    // column below 10 sets no upper limit.
    if (config.FormLine < kFormColumnMin) config.FormLine = kFormColumnMin;
    if (wrap >= kFormColumnMin && config.FormLine > wrap) config.FormLine = wrap;
  }
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void Form(EditorInstance* instance, EditState* e, uint16_t command) {
  if (IsDocReadOnly(e)) {
    ErrorBeep(instance);
    return;
  }
  TextView* v = &instance->caret;
  instance->mouse.formRunning = 1;
  if (command == CMD_FORM) FormLines(e);
  else UnformLines(e);
  instance->mouse.formRunning = 0;
  e->pendingRepaint |= REPAINT_ALL;
  // The caret is read through the view pointer only now, so the redraw gets its position after the
  // lines were changed.
  FlushEditRedraw(e, v->nRow, v->nCol);
}

}  // namespace

int RunLineOptionCopyCut(EditorInstance* instance, uint16_t command) {
  if (command != CMD_COPY && command != CMD_CUT) return 0;
  if (!instance->config.live.fields.env.ExEnv2[kLineOptionByte] || MacroRuns(instance)) return 0;
  EditState* e = EditingPart(instance);
  // Returning 0 leaves the command to the caller, so an existing selection is not replaced by the
  // caret's line.
  if (!e || e->selectionExists) return 0;
  if (command == CMD_COPY) {
    SelectLine(e, 0);
    CopyCommand(e, &instance->clipHost, 0, 0);
  } else {
    CutLineCommand(e, 0);
  }
  ShowSelectionChange(instance);
  return 1;
}

int RunLineCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_SELECT_LINE:
    case CMD_COPY_LINE:
    case CMD_CUT_LINE:
    case CMD_BEGIN_LINE_SELECTION:
    case CMD_DUPLICATE_LINE:
    case CMD_FORM:
    case CMD_UNFORM:
    case CMD_SHOW_FORM_LINE:
    case CMD_COPY_WITH_RETURNS:
      break;
    default:
      return COMMAND_NOT_MINE;
  }
  // Handled before the edit state is fetched, because the form line needs only the view and the
  // configuration.
  if (command == CMD_SHOW_FORM_LINE) {
    ToggleFormLine(instance);
    return 1;
  }
  EditState* e = EditingPart(instance);
  if (!e) return 1;
  // This is 0 while a macro runs, even if a selection exists.
  const int with = WithSelection(instance, e);
  MouseInputState* m = &instance->mouse;
  switch (command) {
    case CMD_SELECT_LINE:
      SelectLine(e, with);
      if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        // From a click in the line-number margin: a line-wise drag goes on from here.
        uint32_t r0, r1;
        int32_t c0, c1;
        if (EditSelectionRange(e, &r0, &c0, &r1, &c1)) {
          m->dragState = MOUSE_DRAG_LINES;
          m->dragActive = 1;
          // The selected line's two ends become the anchor of the drag, and the capture keeps
          // mouse messages coming when the pointer leaves the window.
          m->anchorFirstRow = r0, m->anchorFirstCol = c0, m->anchorLastRow = r1, m->anchorLastCol = c1;
          SetCapture(instance->hwndClient);
        }
      }
      break;
    case CMD_COPY_LINE:
      CopyLineCommand(e, &instance->clipHost, with);
      break;
    case CMD_CUT_LINE:
      CutLineCommand(e, with);
      break;
    case CMD_BEGIN_LINE_SELECTION:
      m->lineAnchor = BeginLineSelection(e, with);
      m->lineSelection = 1;
      // The caret keys go on extending it, line by line, until it is cancelled.
      e->selectionInProgress = 1;
      instance->input.keyboardSelection = 1;
      instance->view.caretAtSelectionStart = instance->caret.nRow == (uint32_t)instance->view.selection.startRow &&
                                             instance->caret.nCol == instance->view.selection.startByte;
      break;
    case CMD_DUPLICATE_LINE:
      DuplicateLineCommand(e, with);
      break;
    case CMD_FORM:
    case CMD_UNFORM:
      Form(instance, e, command);
      break;
    case CMD_COPY_WITH_RETURNS:
      // Without a selection, or with a box, nothing is copied, yet the command still counts as
      // taken.
      if (e->selectionExists && !e->box) CopyCommand(e, &instance->clipHost, 0, CLIP_ROW_BREAKS);
      break;
  }
  ShowSelectionChange(instance);
  return 1;
}
