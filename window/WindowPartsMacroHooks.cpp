// The macro host's ways into the settings code: the macro-file dialog of Execute macro,
// Load record and Save record, and the .KEY files of loadkeyassign and savekeyassign.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <string.h>

#include "config/KeyFile.h"
#include "files/FileDialog.h"
#include "config/SettingsAccessors.h"
#include "macro/MacroHost.h"
#include "platform/Messages.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowDoc.h"
#include "shell/WindowWrappers.h"
#include "bars/Toolbar.h"
#include "edit/Caret.h"
#include "text/TextStore.h"
#include "window/Folding.h"
#include "window/RangeEdit.h"
#include "window/TabSwitch.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// The macro folder's part of a path inside it; the path itself otherwise.
const char* BelowFolder(const char* path, const char* folder) {
  const size_t n = strlen(folder);
  if (!n || _strnicmp(path, folder, n) != 0) return path;
  const char* rest = path + n;
  if (folder[n - 1] == '\\') return rest;
  return *rest == '\\' ? rest + 1 : path;
}

// Mode 0 save record, 1 load record, 4 execute macro: the open (or save) dialog on the
// macro folder with the .MAC files, named after what it is for. The choice becomes the
// shared last macro file, relative to the macro folder when it lies there.
int ChooseMacroFile(MacroHost* host, int mode, char* path260) {
  EditorInstance* instance = Instance(host);
  path260[0] = 0;
  char title[64] = "Save record";
  if (mode == 1) LoadStringInternal(IDS_LOAD_RECORD, title, sizeof title);
  else if (mode == 4) LoadStringInternal(IDS_EXECUTE_MACRO, title, sizeof title);
  char saved[1040] = "", folder[1040] = "";
  GetCurrentDirectoryText(sizeof saved, saved);
  if (ChangeDirToMacroFolder(&instance->config)) GetCurrentDirectoryText(sizeof folder, folder);
  char chosen[1040] = "";
  instance->document.fileDialogOpen = 1;
  const int done = ChooseWindowFileDialog(instance, "*.MAC", chosen, mode == 0, "mac", title, nullptr);
  instance->document.fileDialogOpen = 0;
  if (saved[0]) SetCurrentDirectoryText(saved);
  if (!done || !chosen[0] || strlen(chosen) >= 260) return 0;
  lstrcpynA(path260, chosen, 260);
  if (TarnwickSharedMem* block = host->helper)
    lstrcpynA(block->lastMacroPath, BelowFolder(chosen, folder), sizeof block->lastMacroPath);
  return 1;
}

// The not-CUA byte is what the file's option byte says; the other editors read the shared
// table again when told.
int ReadKeys(MacroHost* host, const char* path, uint8_t* cuaByte) {
  EditorInstance* instance = Instance(host);
  if (!host->helper) return 0;
  KeyFileState state = {&instance->config, host->helper, 0};
  if (!ReadKeyFile(&state, path)) return 0;
  *cuaByte = state.option;
  return 1;
}

int WriteKeys(MacroHost* host, const char* path, int withMacros, uint8_t cuaByte) {
  EditorInstance* instance = Instance(host);
  if (!host->helper) return 0;
  KeyFileState state = {&instance->config, host->helper, cuaByte};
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

// openfile of a bare name that names no file: a file of that name in the search folders,
// offered to the user as the open dialog offers it.
void LookUpSearchPath(MacroHost* host) {
  if (host->openRequest) FindInMacroSearchPath(Instance(host), host->openRequest->path, sizeof host->openRequest->path);
}

int SwitchingTab(MacroHost*) { return TabSwitchRunning() ? 1 : 0; }

void ShowCursorAgain(MacroHost* host) { ShowHiddenCursor(Instance(host)); }

}  // namespace

int FindInMacroSearchPath(EditorInstance* instance, char* path, int size) {
  if (!path[0] || GetFileAttributesText(path) != INVALID_FILE_ATTRIBUTES) return 0;
  FileDialogContext* fd = &instance->fileDialog;
  FillFileDialogHost(instance, &instance->fileDialogHost);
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
  host->resetSearchBox = ResetSearchBox;
  host->viewCleanup = ViewCleanup;
  host->lookUpSearchPath = LookUpSearchPath;
  host->showHiddenCursor = ShowCursorAgain;
}
