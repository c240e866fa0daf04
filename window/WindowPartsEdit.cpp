#include "window/WindowParts.h"
#include "window/WindowParts_int.h"
#include "window/Ime.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/DialogRunners.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "bars/CharCount.h"
#include "window/DispatchSelection.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "window/RangeEdit.h"
#include "bars/Toolbar.h"
#include "window/WindowInput.h"
#include "window/WindowLayout.h"
#include "window/WindowMacro.h"
#include "shell/WindowQueries.h"
#include "draw/ViewScroll.h"
#include "edit/Edit.h"
#include "platform/InternalText.h"
#include "shell/WindowQueries.h"
#include "shell/LiveTimers.h"
#include "window/TabSwitch.h"

namespace {

EditorInstance* Instance(EditHost* host) { return static_cast<EditorInstance*>(host->context); }

void Beep(EditHost* host) { ErrorBeep(Instance(host)); }

int Box(EditHost* host, const char* text, UINT flags) { return ShowMessageEx(Instance(host), text, nullptr, flags); }

// The edit part's flag is what the title, the close question and the save read.
void ShowModified(EditorInstance* instance, int modified) {
  instance->edit.modified = modified ? 1 : 0;
  // Other windows (window lists, the exit-all relay) read it from the window table.
  UpdateWindowTableEntry(instance);
  if (instance->hwndFrame) instance->program->updateWindowTitle(instance);
  UpdateEditButtons(instance);
}

void ModifiedChanged(EditHost* host, int modified) { ShowModified(Instance(host), modified); }

// Every "AutoSaveUpdates" edits the automatic save is asked for; the edits between stay in
// the window.
void CountEditForAutoSave(EditorInstance* instance) {
  const uint16_t every = instance->config.live.fields.env.AutoSaveUpdates;
  if (!every) return;
  EditState* e = &instance->editing;
  if (++e->autoSaveCount < every) return;
  e->autoSaveCount = 0;
  instance->program->autoSave(instance, AUTO_SAVE_REQUEST);
}

// Every edit asks; the scroll ranges are computed once when the command ends. The second
// view's picture shows the edit too, and a count that was interrupted starts again.
void ScheduleRelayout(EditHost* host) {
  Instance(host)->input.relayoutPending = 1;
  SplitViewsTextChanged(Instance(host));
  ForgetCountResume(Instance(host));
}

void UndoStates(EditHost* host, const uint8_t states[4]) {
  EditorInstance* instance = Instance(host);
  UpdateUndoButtons(instance, states);
  if (!instance->hMenu) return;
  static const UINT kItems[4] = {CMD_UNDO, CMD_LAST_UPDATED, CMD_REDO, CMD_RESTORE_DELETION};
  for (int i = 0; i < 4; i++)
    EnableMenuItem(instance->hMenu, kItems[i], MF_BYCOMMAND | (states[i] ? MF_ENABLED : MF_GRAYED));
}

// Timer 23 acts on its third tick; a fresh start counts from nothing.
void RelayoutTimer(EditHost* host, UINT periodMs) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndClient) return;
  StopEditorTimer(instance, TIMER_REWRAP);
  instance->mouse.tickCount[2] = 0;
  if (periodMs) StartEditorTimer(instance, TIMER_REWRAP, periodMs);
}

int NoLayout(EditHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->fClosing || !instance->hwndClient;
}

// The search range limited to the selected lines rides along with every undo record and
// comes back when the record is replayed.
void GetSearchArea(EditHost* host, SearchAreaRange* out) {
  const SEARCH_STATE* search = Instance(host)->search;
  static_assert(sizeof(SearchAreaRange) == sizeof(SearchRange), "the undo record keeps the search range whole");
  if (search) memcpy(out, &search->range, sizeof *out);
}

void SetSearchArea(EditHost* host, const SearchAreaRange* area) {
  SEARCH_STATE* search = Instance(host)->search;
  if (!search) return;
  SearchRange range;
  memcpy(&range, area, sizeof range);
  UpdateSearchRangeMarks(search, &range, 1);
}

// "Undo replace all": one by one (checked at the start) or all in one action; with "No more
// this message" the choice holds for the window from then on.
INT_PTR CALLBACK UndoReplaceAllProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SendDlgItemMessageW(dialog, IDC_MESSAGE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
      CheckRadioButton(dialog, IDC_UNDO_ONE_BY_ONE, IDC_UNDO_ALL_IN_ONE, IDC_UNDO_ONE_BY_ONE);
      MessageBeep(MB_ICONINFORMATION);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(dialog, DWLP_USER));
        const bool oneByOne = IsDlgButtonChecked(dialog, IDC_UNDO_ONE_BY_ONE) == BST_CHECKED;
        if (instance && IsDlgButtonChecked(dialog, IDC_UNDO_NO_MORE) == BST_CHECKED)
          instance->config.live.fields.env.UndoReplaceAllChoice = oneByOne ? 1 : 2;
        EndDialog(dialog, oneByOne ? 1 : 2);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int AskUndoReplaceAll(EditHost* host, int* oneByOne) {
  EditorInstance* instance = Instance(host);
  const INT_PTR answer = AppDialogBoxParam(instance, IDD_UNDO_REPLACE_ALL, UndoReplaceAllProc, reinterpret_cast<LPARAM>(instance));
  if (answer != 1 && answer != 2) return 0;
  *oneByOne = answer == 1;
  return 1;
}

int CopyForCut(EditHost* host, int append) {
  EditorInstance* instance = Instance(host);
  return ClipboardCopyForCut(&instance->editing, &instance->clipHost, append);
}

}  // namespace

void FillEditHost(EditorInstance* instance, EditHost* host) {
  *host = EditHost{};
  host->context = instance;
  host->errorBeep = Beep;
  // The window-state lock: while the window is being made its group's front tab, keys
  // and sent messages that reach it must not change a text that is half shown.
  host->lockState = [](EditHost*) { return TabSwitchRunning() ? static_cast<int>(EDIT_LOCK_WINDOW) : static_cast<int>(EDIT_LOCK_NONE); };
  host->messageBox = Box;
  host->modifiedChanged = ModifiedChanged;
  host->scheduleRelayout = ScheduleRelayout;
  host->undoStatesChanged = UndoStates;
  host->copySelection = CopyForCut;
  host->imeFollowCaret = [](EditHost* h) { UpdateCompositionWindowPos(Instance(h), 0); };
  host->imeReconvert = [](EditHost* h, const char* reading) {
    WCHAR wide[256];
    InternalToWideN(wide, reading, 256);
    ReconvertText(Instance(h), wide, lstrlenW(wide));
  };
  host->imeCancelComposition = [](EditHost* h) { CancelImeComposition(Instance(h)); };
  host->selectionMoved = [](EditHost* h) { ShowSelectionChange(Instance(h)); };
  host->relayoutTimer = RelayoutTimer;
  host->getSearchArea = GetSearchArea;
  host->askUndoReplaceAll = AskUndoReplaceAll;
  // After an edit of the caret's line: timer 15 (150 ms) counts the document's characters
  // for the status bar again once the typing pauses.
  host->afterEditTimer = [](EditHost* h) {
    EditorInstance* instance = Instance(h);
    // The line may now be wider than the window (or no longer): the bar shown as needed follows.
    PostLayoutCheck(instance);
    if (!instance->hwndClient || !instance->statusBar.status) return;
    instance->statusBar.pendingCounts |= 2;
    if (!EditorTimerLive(instance, TIMER_STATUS_BAR)) StartEditorTimer(instance, TIMER_STATUS_BAR, 150);
  };
  host->leaveRangeEdit = [](EditHost* h) { SetRangeEdit(Instance(h), 0); };
  host->updateEvent = [](EditHost* h, int stop, const int32_t values[6]) {
    ScheduleUpdateEventMacro(Instance(h), stop, values);
  };
  host->setSearchArea = SetSearchArea;
  host->noLayout = NoLayout;
  host->editDone = [](EditHost* h) {
    CountEditForAutoSave(Instance(h));
    OutlineAfterEdit(Instance(h));
  };
}

void BindWindowEditing(EditorInstance* instance) {
  FillEditHost(instance, &instance->editHost);
  EditBind(&instance->editing, instance, &instance->doc.text, &instance->caret, &instance->view, &instance->undo,
           &instance->editHost, &instance->edit);
  FillClipHost(instance, &instance->clipHost);
  FillInsertFileHost(instance, &instance->insertFileHost);
  instance->input.reconvertAnchor = -1;
  instance->input.capsLockRow = -1;
  instance->input.typedWordRow = -1;
  instance->input.typedWordColumn = -1;
}

int OpenWindowUndo(EditorInstance* instance) {
  if (instance->undo.ringBlock) return 1;
  // 0: the size of the UndoBuffer setting (kilobytes) through the view's live settings.
  return UndoBufferInit(&instance->undo, 0);
}

void CloseWindowUndo(EditorInstance* instance) {
  UndoBufferFree(&instance->undo);
  RelayoutFree(&instance->editing);
}

void SyncEditState(EditorInstance* instance) {
  EditState* e = &instance->editing;
  e->macroRunning = instance->macroRun.running || WindowMacroRunning(instance);
  instance->clipHost.owner = instance->hwndClient;
}

void FinishEditRelayout(EditorInstance* instance) {
  // Edits inside a range move its last row; the painter's copy follows.
  if (instance->rangeEditRows.on) RangeEditFollowRows(instance);
  if (!instance->input.relayoutPending) return;
  instance->input.relayoutPending = 0;
  if (!instance->hwndClient) return;
  UpdateScrollBarsAndHBar(instance);
  // The ranges follow the rows the edit made (a row typed past the window's width widens
  // the horizontal range of a bar that stands already).
  UpdateScrollBars(&instance->view);
}

// The engine is bound from the start; its document has rows only once the text window
// made them (never in the resident process).
EditState* EditingPart(EditorInstance* instance) {
  SyncEditState(instance);
  return instance->editing.text && instance->editing.text->store ? &instance->editing : nullptr;
}

void SetWindowModified(EditorInstance* instance, int modified) {
  if (!modified && instance->undo.ringBlock) UndoMarkSaved(&instance->undo);
  ShowModified(instance, modified);
}
