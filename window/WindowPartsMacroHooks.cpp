// The macro host's ways into the settings code: the macro-file dialog of Execute macro,
// Load record and Save record, and the .KEY files of loadkeyassign and savekeyassign.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <imm.h>
#include <string.h>

#include "config/KeyFile.h"
#include "files/FileDialog.h"
#include "search/SearchState.h"
#include "config/SettingsAccessors.h"
#include "macro/MacroHost.h"
#include "platform/Messages.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "shell/TabGroups.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowDoc.h"
#include "shell/WindowWrappers.h"
#include "bars/Toolbar.h"
#include "edit/Caret.h"
#include "text/Folds.h"
#include "text/TextStore.h"
#include "window/Folding.h"
#include "window/RangeEdit.h"
#include "window/TabSwitch.h"
#include "window/ViewScrolling.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// Mode 0 save record, 1 load record, 4 execute macro: the program's macro-file dialog.
// The input method is closed while it is up and comes back as it was.
int ChooseMacroFile(MacroHost* host, int mode, char* path260) {
  EditorInstance* instance = Instance(host);
  path260[0] = 0;
  if (!instance->settingsDoor) return 0;
  HIMC ime = instance->hwndClient ? ImmGetContext(instance->hwndClient) : nullptr;
  const BOOL imeOpen = ime && ImmGetOpenStatus(ime);
  if (imeOpen) ImmSetOpenStatus(ime, FALSE);
  const int done = instance->settingsDoor->chooseMacroFile(instance, mode, path260);
  if (imeOpen) ImmSetOpenStatus(ime, TRUE);
  if (ime) ImmReleaseContext(instance->hwndClient, ime);
  return done;
}

// The not-CUA byte is what the file's option byte says; the other editors read the shared
// table again when told.
int ReadKeys(MacroHost* host, const char* path, uint8_t* cuaByte) {
  EditorInstance* instance = Instance(host);
  if (!MacroHostHelper(host)) return 0;
  KeyFileState state = {&instance->config, MacroHostHelper(host), 0};
  if (!ReadKeyFile(&state, path)) return 0;
  *cuaByte = state.option;
  return 1;
}

int WriteKeys(MacroHost* host, const char* path, int withMacros, uint8_t cuaByte) {
  EditorInstance* instance = Instance(host);
  if (!MacroHostHelper(host)) return 0;
  KeyFileState state = {&instance->config, MacroHostHelper(host), cuaByte};
  return WriteKeyFile(&state, path, withMacros);
}

void ReloadMenus(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  if (instance->hwndClient) SendMessageW(instance->hwndClient, WMX_MENU_CHANGED, 0, 0);
  BroadcastToEditors(instance, WMX_MENU_CHANGED, 0);
}

int EmptyUntitled(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  return !instance->edit.docPath[0] && !instance->edit.modified && IsDocumentEmpty(instance) ? 1 : 0;
}

// setsearch changed the search string: the toolbar's box shows the new one.
void ResetSearchBox(MacroHost* host) {
  if (ToolbarState* toolbar = Instance(host)->toolbar) ResetToolbarSearchBox(toolbar);
}

// The run's compatibility clean-up: everything unfolded without asking, range edit left
// level by level.
void ViewCleanup(MacroHost* host, int unfoldAll, int endRangeEdit) {
  EditorInstance* instance = Instance(host);
  if (unfoldAll && instance->caret.text && instance->caret.text->foldActive) FoldAll(instance, 0, 0, 1, 2);
  for (int guard = 0; endRangeEdit && instance->client.rangeEditState && guard < 64; ++guard) SetRangeEdit(instance, 0);
}

// The screen row of row below top with the folds closed; -1 above the top.
int32_t ScreenRowOf(CText* t, uint32_t top, uint32_t row) {
  if (row < top) return -1;
  return t->folds && t->folds->count > 0 ? VisibleRowDistance(t->folds, top, row) : static_cast<int32_t>(row - top);
}

// While a statement runs, the caret works on the real rows: folding and range edit are
// off for it (the folds and the range stay as they are) and come back after it. With the
// folds open the view's top moves so that the caret keeps its screen row.
unsigned SuspendViewModes(MacroHost* host, unsigned which) {
  EditorInstance* instance = Instance(host);
  unsigned off = 0;
  CText* t = instance->caret.text;
  ViewDrawState* view = &instance->view;
  if ((which & 1) && t && t->foldActive) {
    const uint32_t row = instance->caret.nRow;
    const int32_t screenRow = ScreenRowOf(t, view->topRow, row);
    t->foldActive = 0;
    if (screenRow >= 0) view->topRow = row > static_cast<uint32_t>(screenRow) ? row - static_cast<uint32_t>(screenRow) : 0;
    off |= 1;
  }
  if ((which & 2) && instance->client.rangeEditState && instance->rangeEditRows.on) {
    instance->rangeEditRows.on = 0;
    off |= 2;
  }
  return off;
}

// Folds come back, less one that now hides the caret (or, while selecting, an anchor it
// moved to); the top is put the caret's screen row above it, counting visible rows. Range
// edit comes back unless the caret left the range, which ends it. 1 when the rows are to
// be repainted.
int ResumeViewModes(MacroHost* host, unsigned which, const MacroViewState* before) {
  EditorInstance* instance = Instance(host);
  CText* t = instance->caret.text;
  int repaint = 0;
  const uint32_t row = instance->caret.nRow;
  if ((which & 1) && t) {
    FoldList* folds = t->folds;
    t->foldActive = folds && folds->count > 0;
    auto open = [&](uint32_t r, uint32_t was) {
      if (r != was && t->foldActive && SkipFoldedRows(folds, r) != r && FoldInfoRemoveAt(folds, r) >= 0) repaint = 1;
    };
    open(row, before->caretRow);
    if (before->selecting) {
      const MouseInputState& mouse = instance->mouse;
      open(mouse.anchorFirstRow, before->anchorRow[0]);
      open(mouse.anchorLastRow, before->anchorRow[1]);
    }
    t->foldActive = folds && folds->count > 0;
    // The statement began with the folds closed: the caret's screen row then.
    const int32_t screenRow = ScreenRowOf(t, before->topRow, before->caretRow);
    if (screenRow >= 0) {
      const uint32_t top = t->foldActive ? FoldRowsBackward(folds, row, screenRow)
                                         : (row > static_cast<uint32_t>(screenRow) ? row - static_cast<uint32_t>(screenRow) : 0);
      if (top != instance->view.topRow) {
        ScrollTextViewToRow(instance, top);
        repaint = 1;
      }
    }
  }
  if (which & 2) {
    CaretEditableRange* range = &instance->rangeEditRows;
    range->on = 1;
    if (row != before->caretRow && (row < range->first || row > range->last)) {
      for (int guard = 0; instance->client.rangeEditState && guard < 64; ++guard) SetRangeEdit(instance, 0);
      repaint = 1;
    }
  }
  return repaint;
}

// openfile of a bare name that names no file: a file of that name in the search folders,
// offered to the user as the open dialog offers it.
void LookUpSearchPath(MacroHost* host) {
  if (host->openRequest) FindInMacroSearchPath(Instance(host), host->openRequest->path, sizeof host->openRequest->path);
}

int SwitchingTab(MacroHost*) { return TabSwitchRunning() ? 1 : 0; }

// A long replace-all the user stopped (Escape, or the window closing): the run is asked
// whether the macro ends too. The stop stays set until the next replace-all begins.
int SearchEscaped(MacroHost* host) {
  const SEARCH_STATE* search = Instance(host)->search;
  return search && search->stop && search->result == -1 ? 1 : 0;
}

// The open dialog of a wild-card name may have changed its filter list: the shared copy
// follows what the dialog stored.
void ReadOpenFilters(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  if (TarnwickSharedMem* helper = instance->shared.link.helper) ReadOpenFilterSpec(&instance->config, helper->openFilterSpec);
}

int NetworkBrowseMode(MacroHost*) { return ReadTwnetexBrowseMode() ? 1 : 0; }

// No event macro runs in the process that only holds tabs (the resident one, a common
// frame), for a standby editor nobody sees yet, or in a window on its way out.
int EventMacrosBlocked(MacroHost* host) {
  const EditorInstance* instance = Instance(host);
  return instance->fResident || instance->fCommonFrame || instance->fStandby || instance->fClosing ? 1 : 0;
}

void ShowCursorAgain(MacroHost* host) { ShowHiddenCursor(Instance(host)); }

}  // namespace

int FindInMacroSearchPath(EditorInstance* instance, char* path, int size) {
  if (!path[0] || GetFileAttributesText(path) != INVALID_FILE_ATTRIBUTES) return 0;
  FileDialogContext* fd = &instance->fileDialog;
  char kept[FD_PATH_BYTES];
  lstrcpynA(kept, fd->path, sizeof kept);
  lstrcpynA(fd->path, path, sizeof fd->path);
  const int found = FindInSearchPath(fd, nullptr) == 6;
  if (found) lstrcpynA(path, fd->path, size);
  lstrcpynA(fd->path, kept, sizeof fd->path);
  return found;
}

void FillMacroHostHooks(MacroHost* host) {
  host->chooseMacroFile = ChooseMacroFile;
  host->readKeyFile = ReadKeys;
  host->writeKeyFile = WriteKeys;
  host->reloadMenus = ReloadMenus;
  host->switchingTab = SwitchingTab;
  host->emptyUntitled = EmptyUntitled;
  // The window's own tab mode: the shared word says what the last process to save the
  // settings had, which a window started under other settings need not share.
  host->tabMode = [](MacroHost* h) { return TabModeOn(Instance(h)) ? 1 : 0; };
  host->resetSearchBox = ResetSearchBox;
  host->viewCleanup = ViewCleanup;
  host->lookUpSearchPath = LookUpSearchPath;
  host->showHiddenCursor = ShowCursorAgain;
  host->searchEscaped = SearchEscaped;
  host->readOpenFilterSpec = ReadOpenFilters;
  host->browseMode = NetworkBrowseMode;
  host->eventMacrosBlocked = EventMacrosBlocked;
  host->suspendViewModes = SuspendViewModes;
  host->resumeViewModes = ResumeViewModes;
}
