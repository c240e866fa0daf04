#include "window/DispatchSearch.h"

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "lists/Clist.h"
#include "lists/ListWindow.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroRun.h"
#include "search/GrepHandOver.h"
#include "search/KeywordHelp.h"
#include "search/SearchCommands.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "search/SearchStrings.h"
#include "search/TagJump.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/CompareText.h"
#include "edit/EditLines.h"
#include "text/MarkerWalk.h"
#include "text/TextStore.h"
#include "markers/ColourMarkers.h"
#include "compare/FileCompare.h"
#include "window/DispatchSelection.h"
#include "bars/Toolbar.h"
#include "window/WindowMacro.h"
#include "window/WindowParts.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "platform/HelperBlock.h"

namespace {

// The search commands as the search engine carries them out.
int Search(EditorInstance* instance, uint16_t command) {
  SEARCH_STATE* state = WindowSearch(instance);
  if (!state) {
    ErrorBeep(instance);
    return 1;
  }
  switch (command) {
    case CMD_FIND_NEXT:
    case CMD_FIND_PREVIOUS:
      if (instance->grep && instance->grep->running) {
        ErrorBeep(instance);
        return 1;
      }
      break;
    case CMD_FIND_DIALOG_DOWN:
    case CMD_FIND_DIALOG_UP:
      // A dialog that hands its search on may have left the frame disabled.
      if (HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame) EnableWindow(top, TRUE);
      if (MACRO_RUN_STATE* run = instance->macroRunState) UnrecordLastCommand(run);
      break;
    case CMD_RETURN_TO_SEARCH_START: {
      // With the search going on into the next window, the window the search started in
      // takes its caret back there and comes to the front.
      if (const TarnwickSharedMem* block = instance->shared.link.helper) {
        HWND searcher = reinterpret_cast<HWND>(static_cast<uintptr_t>(block->lastSearchWindow));
        if (block->searchLinkNext && searcher && searcher != instance->hwndFrame && IsWindow(searcher)) {
          HWND text = FindWindowExW(searcher, nullptr, L"TW32CLIENT", nullptr);
          DWORD_PTR ignored = 0;
          SendMessageTimeoutW(text ? text : searcher, WMX_MOVE_TO_FOUND, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
          ActivateEditorWindow(instance, searcher, nullptr);
          return 1;
        }
      }
      if (state->startRow < 0) {
        ErrorBeep(instance);
        return 1;
      }
      // A selection made from the keyboard stays; the caret moves only in the window
      // whose search the start belongs to.
      if (instance->edit.selection && !instance->input.keyboardSelection && instance->caretHost.cancelSelection)
        instance->caretHost.cancelSelection(&instance->caretHost, 1);
      const TarnwickSharedMem* block = instance->shared.link.helper;
      const uint64_t searcher = block ? block->lastSearchWindow : 0;
      if (searcher && searcher != reinterpret_cast<uintptr_t>(instance->hwndFrame)) return 1;
      break;
    }
    case CMD_HIGHLIGHT_FOUND:
      if (MACRO_RUN_STATE* run = instance->macroRunState) {
        UnrecordLastCommand(run);
        RecordCommandValue(run, MACRO_CODE_HILIGHTFOUND, state->highlightOn ? 0 : 1);
      }
      state->highlightOn = !state->highlightOn;
      UpdateFoundHighlight(state, 1);
      return 1;
    case CMD_COLOR_MARKER_ALL_FOUND:
      if (MACRO_RUN_STATE* run = instance->macroRunState) {
        UnrecordLastCommand(run);
        RecordCodeByte(run, 198);
      }
      break;
    default:
      break;
  }
  RunSearchCommand(state, command);
  return 1;
}

int Grep(EditorInstance* instance, int replace) {
  GREP_STATE* grep = WindowGrep(instance);
  if (!grep) ErrorBeep(instance);
  else GrepCommand(grep, 0, replace);
  return 1;
}

// The logical line of the caret, in the document's bytes (at most size - 1).
int CaretLine(EditorInstance* instance, char* out, int size) {
  TextView* caret = &instance->caret;
  CText* text = caret->text;
  if (!text || !text->store || size <= 1) return 0;
  TextPageStore* s = text->store;
  uint32_t row = caret->nRow;
  while (row > 0 && !(s->rows[row - 1].flags & ROW_LINE_END)) --row;
  int n = 0;
  for (; row <= s->lastRow && n < size - 1; ++row) {
    if (!EnsureLinePage(s, row)) break;
    uint32_t length = s->rows[row].flags & ROW_LENGTH_MASK;
    if (row == s->lastRow) length = length >= 5 ? length - 5 : 0;   // the end mark is no text
    const char* bytes = RowBytes(s, row);
    for (uint32_t i = 0; i < length && n < size - 1; ++i) {
      if (bytes[i] == '\r' || bytes[i] == '\n') break;
      out[n++] = bytes[i];
    }
    if (s->rows[row].flags & ROW_LINE_END) break;
  }
  out[n] = 0;
  return n;
}

int Tags(EditorInstance* instance, uint16_t command) {
  TAGJUMP_HOST* host = WindowTagJump(instance);
  if (!host) {
    ErrorBeep(instance);
    return 1;
  }
  switch (command) {
    case CMD_TAG_JUMP: {
      static char line[TAGJUMP_TEXT_MAX + 1];
      int n = CaretLine(instance, line, sizeof line);
      instance->macroRun.lastResult = TagJumpCommand(host, line, n, instance->fontSet.codePage, 0);
      break;
    }
    case CMD_DIRECT_TAG_JUMP:
      DirectTagJumpCommand(host);
      break;
    case CMD_BACK_TAG_JUMP:
      BackTagJump(host);
      break;
    default:
      ExternalHelpCommand(host, command);
      break;
  }
  return 1;
}

// Next and previous result: the compare's result markers when the document has them,
// else the grep results of the output pane and the result window.
int StepResult(EditorInstance* instance, uint16_t command) {
  const int previous = command == CMD_PREVIOUS_RESULT;
  if (instance->caret.text && HasCompareMarks(&instance->caret)) {
    GoNextResult(instance, previous, 1);
    return 1;
  }
  GREP_STATE* grep = WindowGrep(instance);
  if (!grep) ErrorBeep(instance);
  else NotifyOutputPaneResult(grep, previous, 1);
  return 1;
}

// The first row of the logical line that holds the row.
uint32_t LineStartRow(const TextPageStore* s, uint32_t row) {
  while (row > 0 && !(s->rows[row - 1].flags & ROW_LINE_END)) --row;
  return row;
}

// The row after the logical line that holds the row (past the last row at the end).
uint32_t NextLineRow(const TextPageStore* s, uint32_t row) {
  while (row < s->lastRow && !(s->rows[row].flags & ROW_LINE_END)) ++row;
  return row + 1;
}

void JumpAndSelectLine(EditorInstance* instance, uint32_t tabRequest) {
  if (TAGJUMP_HOST* host = WindowTagJump(instance)) {
    // The result lines name their files from the folder the grep ran in, which the
    // window remembers; another window of the process may have made its own current.
    RestoreCurrentDirectory(instance);
    static char line[TAGJUMP_TEXT_MAX + 1];
    const int n = CaretLine(instance, line, sizeof line);
    TagJumpCommand(host, line, n, instance->fontSet.codePage, tabRequest);
  }
  if (EditState* e = EditingPart(instance)) SelectLine(e, 0);
}

bool IsHelpCommand(uint16_t command) {
  switch (command) {
    case CMD_HELP1:
    case CMD_MSDN_LIBRARY:
    case CMD_HELP2:
    case CMD_MACRO_HELP:
    case CMD_HELP3:
    case CMD_HELP4:
    case CMD_HELP5:
    case CMD_HELP6:
      return true;
    default:
      return false;
  }
}

int Lists(EditorInstance* instance, uint16_t command) {
  ListHost* host = WindowListHost(instance);
  if (!host) {
    ErrorBeep(instance);
    return 1;
  }
  // "Out&line..." is the list window.
  if (command == CMD_OUTLINE) {
    RunFunctionListCommand(host);
    return 1;
  }
  // A list of its own for the one step: the function list of the document as it is now.
  CLIST clist = {};
  clist.host = host;
  clist.flags = CL_FUNCTIONS;
  InitClistState(&clist);
  if (command == CMD_SELECT_HIGHLIGHTED_AREA) SelectEntryLines(&clist, nullptr, 1, 0);   // the caret's function
  else if (command == CMD_NEXT_FUNCTION) GoNextFunction(&clist, 1);
  else GoPrevFunction(&clist, 1);
  FreeClistState(&clist);
  return 1;
}

bool IsMacroFamily(uint16_t command) {
  switch (command) {
    case CMD_RECORD:
    case CMD_PLAY:
    case CMD_SAVE_RECORD:
    case CMD_LOAD_RECORD:
    case CMD_EXECUTE_MACRO:
    case CMD_REPEAT_PLAY:
      return true;
    default:
      return IsMacroCommand(command);
  }
}

int Macros(EditorInstance* instance, uint16_t command) {
  if (!IsMacroFamily(command)) return COMMAND_NOT_MINE;
  MACRO_RUN_STATE* run = WindowMacroRun(instance);
  if (!run) {
    ErrorBeep(instance);
    return 1;
  }
  const int slot = MacroCommandIndex(command);
  if (slot >= 0) {
    UnrecordLastCommand(run);
    RunRegisteredMacro(run, slot, nullptr);
    return 1;
  }
  switch (command) {
    case CMD_RECORD: ToggleKeyRecording(run); break;
    case CMD_PLAY: PlayKeyMacro(run); break;
    case CMD_SAVE_RECORD: SaveRecordCommand(run); break;
    case CMD_LOAD_RECORD: LoadRecordCommand(run); break;
    case CMD_EXECUTE_MACRO: ExecuteMacroCommand(run); break;
    case CMD_REPEAT_PLAY:
      UnrecordLastCommand(run);
      RepeatKeyMacro(run);
      break;
    default: return COMMAND_NOT_MINE;
  }
  return 1;
}

}  // namespace

int RunSearchWindowCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_FIND:
    case CMD_FIND_NEXT:
    case CMD_FIND_PREVIOUS:
    case CMD_REPLACE:
    case CMD_FIND_UP:
    case CMD_FIND_DIALOG_DOWN:
    case CMD_FIND_DIALOG_UP:
    case CMD_RETURN_TO_SEARCH_START:
    case CMD_FIND_WORD:
    case CMD_GET_FIND_TEXT:
    case CMD_SELECT_ALL_FOUND:
    case CMD_COLOR_MARKER_ALL_FOUND:
    case CMD_CLEAR_COLOR_MARKER_ALL_FOUND:
    case CMD_FIND_MARKER_LIST:
    case CMD_HIGHLIGHT_FOUND:
      return Search(instance, command);
    case CMD_SEARCH_BOX:
      if (ToolbarSearchBoxCommand(instance)) return 1;
      if (MACRO_RUN_STATE* run = instance->macroRunState) UnrecordLastCommand(run);
      ShowMessage(instance, "Search box command need toolbar search box.");
      return 1;
    case CMD_GREP:
      return Grep(instance, 0);
    case CMD_GREP_REPLACE:
      return Grep(instance, 1);
    case CMD_TAG_JUMP:
    case CMD_DIRECT_TAG_JUMP:
    case CMD_BACK_TAG_JUMP:
      return Tags(instance, command);
    case CMD_NEXT_RESULT:
    case CMD_PREVIOUS_RESULT:
      return StepResult(instance, command);
    case CMD_RESULT_AT_CARET:
      // The output pane's line at its caret (its Enter and double click ask for it).
      if (GREP_STATE* grep = WindowGrep(instance)) NotifyOutputPaneResult(grep, -1, 1);
      return 1;
    case CMD_OUTLINE:
    case CMD_SELECT_HIGHLIGHTED_AREA:
    case CMD_NEXT_FUNCTION:
    case CMD_PREVIOUS_FUNCTION:
      return Lists(instance, command);
    default:
      if (IsHelpCommand(command)) return Tags(instance, command);
      return Macros(instance, command);
  }
}

int StepGrepResult(EditorInstance* instance, int previous, uint32_t tabRequest) {
  TextView* v = &instance->caret;
  CText* t = v->text;
  if (!t || !t->store) return 1;
  const TextPageStore* s = t->store;
  EditState* e = EditingPart(instance);
  if (!e || !e->selectionExists) {
    // The first step starts at the top (next) or on the last line (previous) when the
    // caret stands where no step could go.
    if (!previous && v->nRow >= s->lastRow) MoveCaretTo(v, 0, 0, PLACE_SCROLL);
    if (previous && v->nRow == 0 && s->lastRow > 0) MoveCaretTo(v, LineStartRow(s, s->lastRow - 1), 0, PLACE_SCROLL);
    JumpAndSelectLine(instance, tabRequest);
    return 1;
  }
  // The selection is the line of the last jump: the step goes from there. The last row
  // (the end of the text) is never a result line.
  const uint32_t start = LineStartRow(s, v->nRow);
  const bool can = previous ? start > 0 : NextLineRow(s, v->nRow) < s->lastRow;
  if (!can) {
    if (GREP_STATE* grep = WindowGrep(instance)) SetOutputPaneBusy(grep, 0);
    return 1;
  }
  const uint32_t row = previous ? LineStartRow(s, start - 1) : NextLineRow(s, v->nRow);
  CancelSelectionNow(instance);
  MoveCaretTo(v, row, 0, PLACE_SCROLL);
  JumpAndSelectLine(instance, tabRequest);
  return 1;
}

int RefusedDuringReplaceAll(EditorInstance* instance, UINT message, WPARAM wParam) {
  const SEARCH_STATE* state = instance->search;
  if (!state || !state->replaceAllRunning) return 0;
  if (message == WM_COMMAND) {
    const uint16_t command = LOWORD(wParam);
    if (command == CMD_NEXT_EDITOR || command == CMD_PREVIOUS_EDITOR) return 0;
  } else if (message != WM_CLOSE && !(message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
    return 0;
  } else {
    // A close sent from another thread comes in through the run's look into the queue: the
    // window stays, and the run stops at that look as for a posted close request.
    instance->client.closeDuringRun = 1;
  }
  ErrorBeep(instance);
  return 1;
}
