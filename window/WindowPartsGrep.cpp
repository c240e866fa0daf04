#include "window/WindowParts.h"
#include "platform/CommandSend.h"
#include "completion/Completion.h"
#include "window/WindowParts_int.h"

#include <stdio.h>
#include <string.h>

#include "search/GrepStrings.h"
#include "shell/AppShell.h"
#include "shell/RecentFiles.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "window/WindowProcs.h"
#include "shell/CommandLine.h"
#include "shell/DialogRunners.h"
#include "shell/ProgramHost.h"
#include "shell/EditorProcesses.h"
#include "shell/EditorWindows.h"
#include "shell/SharedMemLink.h"
#include "shell/ShellPaths.h"
#include "config/CommandNumbers.h"
#include "files/FileDialog.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "text/RowEdit.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "search/SearchInput.h"
#include "outline/OutlinePane.h"
#include "bars/StatusBar.h"
#include "window/WindowLayout.h"
#include "window/IconWorker.h"
#include "search/GrepHandOver.h"
#include "search/GrepState.h"
#include "search/SearchInput.h"
#include "files/FileDialog.h"
#include "shell/WindowWrappers.h"
#include "window/ViewScrolling.h"
#include "platform/CheckedAlloc.h"
#include "platform/WindowUtil.h"

namespace {

EditorInstance* Instance(GrepHost* host) { return static_cast<EditorInstance*>(host->context); }

TarnwickShareMem2ex* View(GrepHost* host) { return Instance(host)->shared.link.view; }

// The engine asks "Are you sure?" itself, once per run, before it forces a file.
INT_PTR ErrorDialog(GrepHost* host, int id, const char* text, const char* caption, int iconKind, int topmost) {
  EditorInstance* instance = Instance(host);
  const uint8_t confirm = instance->fGrepConfirmForce;
  instance->fGrepConfirmForce = 0;
  INT_PTR answer = ShowMessageDialog(instance, id, text, caption, topmost ? nullptr : instance->hwndFrame, iconKind, topmost);
  instance->fGrepConfirmForce = confirm;
  KeepGrepFrameDisabled(instance);
  return answer;
}

// The program name the grep writes in front is replaced by this program's full path.
int StartProcess(GrepHost* host, const char* commandLine) {
  const char* rest = strchr(commandLine, ' ');
  const int code = StartOwnProgram(Instance(host), rest ? rest + 1 : "");
  if (code >= 32) Instance(host)->grepLoad.startedEditor = 1;
  return code;
}

// While the grep runs its pump lets messages through: a macro handed over meanwhile is
// told the window is busy and asks again.
// The frame says whether its grep ended (GREP_FINISHED_PROPERTY): it goes when a run
// starts and comes back at the run's end, whatever ended it.
void GrepRunning(GrepHost* host, int on) {
  EditorInstance* instance = Instance(host);
  instance->grepLoad.running = static_cast<uint8_t>(on ? 1 : 0);
  if (on && instance->hwndFrame) RemovePropW(instance->hwndFrame, GREP_FINISHED_PROPERTY);
}

// The grep's own dialogs run as the window's, owned by its frame (by none for a run that
// writes to standard output).
INT_PTR RunDialog(GrepHost* host, int id, DLGPROC proc, LPARAM param) {
  EditorInstance* instance = Instance(host);
  return AppDialogBoxOwnerParamW(instance, id, host->stdoutMode ? nullptr : instance->hwndFrame, proc, param);
}

void RunError(GrepHost* host, int code) { ShowRunError(Instance(host), code, nullptr); }

void FileWriteError(GrepHost* host, const char* path) { ShowFileError(Instance(host), path, GetLastError(), 0); }

int IsEditor(GrepHost* host, HWND window) { return IsEditorWindow(Instance(host), window, true, false) ? 1 : 0; }

// "(current content)" is the text of the editor the grep was started over: the first editor
// frame below this one in the stacking order (a standby editor is no source).
HWND NextEditorBelow(GrepHost* host) {
  EditorInstance* instance = Instance(host);
  for (HWND w = GetNextEditorWindow(instance, instance->hwndFrame); w; w = GetNextEditorWindow(instance, w))
    if (w != instance->hwndFrame && IsEditorWindow(instance, w, true, false)) return w;
  return nullptr;
}

HistoryRef ListOf(GrepHost* host, int kind) {
  TarnwickShareMem2ex* v = View(host);
  if (!v) return {nullptr, 0};
  switch (kind) {
    case GREP_HISTORY_SEARCH:
      return ShareSearchHistory(v);
    case GREP_HISTORY_REPLACE:
      return ShareReplaceHistory(v);
    default:
      return ShareGrepFileHistory(v);
  }
}

int History(GrepHost* host, int kind, int index, char* out, int size) {
  HistoryRef list = ListOf(host, kind);
  if (!list.area || !ShareLock(list)) return 0;
  int found = 0;
  if (uint8_t* record = HistoryGetAt(list, index)) {
    static uint16_t units[4100];
    HistoryRecordText(record, units, 4100);
    WideToInternalN(out, reinterpret_cast<const WCHAR*>(units), size);
    found = 1;
  }
  ShareUnlock(list);
  return found;
}

// The grep file history's own rules (shell/RecentFiles.h): made absolute with the grep's
// folder, a running macro's history switch, twenty entries.
void AddFileHistory(GrepHost* host, const char* target) {
  AddGrepFileHistory(&Instance(host)->shared.link, target, host->folder[0] ? host->folder : nullptr);
}

void Directory(GrepHost* host, int restore) {
  EditorInstance* instance = Instance(host);
  if (restore) {
    RestoreCurrentDirectory(instance);
  } else {
    SaveCurrentDirectory(instance);
    CopyTextBounded(host->folder, instance->currentDirectory, sizeof host->folder);
  }
}

void StartOptions(GrepHost* host, char* line, int capacity) {
  EditorInstance* instance = Instance(host);
  AppendTabStartOption(line, capacity, instance->fResident, 0, 0);
  const bool newGroup = AppendNewTabGroupOption(instance, line, capacity, NEW_GROUP_GREP) != 0;
  RECT r;
  if (instance->hwndFrame && GetWindowRect(instance->hwndFrame, &r)) {
    if (instance->nTabGroup >= 0 && !newGroup)
      AppendPositionGroupOption(line, capacity, r.left, r.top, instance->nTabGroup);
    else
      AppendPositionOption(line, capacity, r.left, r.top);
  }
}

// Only the end row: the document holds no text at all.
bool DocumentEmpty(const EditorInstance* instance) {
  const CText* text = instance->view.text;
  return !text || !text->store || text->store->lastRow == 0;
}

// An untitled window that holds nothing, or a grep result that holds nothing, takes the
// grep's results itself; any other document sends them to a new window.
void DocumentInfo(GrepHost* host, GrepDocumentInfo* out) {
  EditorInstance* instance = Instance(host);
  const EditPart& edit = instance->edit;
  CopyTextBounded(out->path, edit.docPath, sizeof out->path);
  const char* dot = strrchr(edit.docPath, '.');
  const char* slash = strrchr(edit.docPath, '\\');
  CopyTextBounded(out->extension, dot && (!slash || dot > slash) ? dot : ".", sizeof out->extension);
  out->kind = edit.docKind == 1 ? 0 : edit.docKind;
  out->modified = edit.modified;
  out->loading = instance->pLoad && instance->pLoad->loading;
  out->encoding = static_cast<uint8_t>(edit.encodeByte & 0x3F);
  out->emptyResult = !edit.docPath[0] && !edit.modified && (edit.docKind == 1 || edit.docKind == 2) &&
                     DocumentEmpty(instance);
}

void MakeResultDocument(GrepHost* host, int clearText) {
  EditorInstance* instance = Instance(host);
  CText* text = instance->view.text;
  if (clearText && text && text->store && text->store->lastRow > 0) {
    DeleteRowRange(text, 0, text->store->lastRow);
    if (instance->caret.text) PlaceCaretAt(&instance->caret, 0, 0);
  }
  instance->edit.docPath[0] = 0;
  instance->edit.docKind = 2;
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void ResultsInserted(GrepHost* host) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndClient) return;
  UpdateScrollBarsAndHBar(instance);
  InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void ViewRows(GrepHost* host, uint32_t* top, int32_t* rows) {
  EditorInstance* instance = Instance(host);
  *top = instance->view.topRow;
  *rows = instance->view.geometry.visibleRows;
}

// --- the frame while a grep runs ---------------------------------------------------------------

HWND Top(GrepHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}

// "Minimize" of the grep dialog: the window goes down to the taskbar without taking the
// activation while the grep runs, and comes back when it ends.
void Minimise(GrepHost* host, int on) {
  if (HWND top = Top(host)) ShowWindow(top, on ? SW_SHOWMINNOACTIVE : SW_RESTORE);
}

// The system menu's Close is greyed while the grep writes into the window.
void EnableClose(GrepHost* host, int on) {
  EnableSystemClose(Top(host), on);
}

// The summary line (kind 3) and the other messages go to the status bar's message part.
void SetStatus(GrepHost* host, const char* text, int kind) {
  if (kind == 3)
    ShowGrepSummary(Instance(host), text);
  else
    ShowStatusMessage(Instance(host), text);
}

void RefreshTitle(GrepHost* host) { Instance(host)->program->updateWindowTitle(Instance(host)); }

// Messages the grep's own loop does not take go through the window's procedures.
void Dispatch(GrepHost* host, MSG* msg) { DispatchEditorMessage(Instance(host), msg); }

int TabModeOn(GrepHost* host) {
  const EditorInstance* instance = Instance(host);
  return (instance->config.live.fields.env.TabEdit & 1) && instance->nTabGroup >= 0;
}

int32_t TabGroup(GrepHost* host) { return Instance(host)->nTabGroup; }

void Activate(GrepHost* host, HWND window) {
  if (window && IsWindow(window)) ActivateEditorWindow(Instance(host), window, nullptr);
}

// The run's end: the outline pane shows the headings of what the window now holds.
void Finished(GrepHost* host) {
  if (HWND frame = Instance(host)->hwndFrame) SetPropW(frame, GREP_FINISHED_PROPERTY, reinterpret_cast<HANDLE>(1));
  if (host->stdoutMode) return;
  if (OUTLINE_PANE* pane = Instance(host)->outlinePane) RefreshOutlineNow(pane);
}

// The result window of this window's tab group: set (window, or null to clear) or read.
HWND TabGroupResultWindow(GrepHost* host, int set, HWND window) {
  EditorInstance* instance = Instance(host);
  TarnwickShareMem2ex* v = View(host);
  const int32_t group = instance->nTabGroup;
  if (!v || group < 0 || group >= TAB_GROUP_COUNT) return nullptr;
  uint64_t& slot = v->tabGroups[group].resultWindow;
  if (set) slot = reinterpret_cast<uint64_t>(window);
  HWND result = reinterpret_cast<HWND>(slot);
  return result && IsWindow(result) ? result : nullptr;
}

// A window started only for the grep dialog goes when the dialog is cancelled: posted, so
// that the grep's own call returns before the window is destroyed.
void CloseWithoutAsking(GrepHost* host) {
  if (HWND frame = Instance(host)->hwndFrame) RunCommandIn(frame, CMD_QUIT_UNASKED, COMMAND_QUEUED);
}

// The "&\\" menu lists the file types of the open dialog's filter: name and file mask.
int FileTypeMask(GrepHost* host, int index, char* name, int nameSize, char* mask, int maskSize) {
  const SettingsRecord& live = Instance(host)->config.live;
  int rows = live.openSpecNum < live.filterRowCount ? live.openSpecNum : live.filterRowCount;
  if (!live.filterRows || index < 0 || index >= rows) return 0;
  CopyTextBounded(name, live.filterRows[index].name, nameSize);
  CopyTextBounded(mask, live.filterRows[index].wildcards, maskSize);
  return 1;
}

void GrepBoxCompletion(GrepHost* host, HWND control, int valueMode, int completeOnEnter) {
  if (CompletionContext* c = AttachBoxCompletion(Instance(host), control, valueMode, 0))
    c->completeOnEnter = completeOnEnter ? 1 : 0;
}

// The browser starts in the folder the box names (it browses from the current directory).
int BrowseFolder(GrepHost* host, HWND owner, char* path, int size) {
  char saved[1040] = "", chosen[1040] = "";
  EditorInstance* instance = Instance(host);
  GetCurrentDirectoryText(sizeof saved, saved);
  if (path[0]) SetCurrentDirectoryText(path);
  const int ok = BrowseForFolder(&instance->fileDialog, owner, chosen);
  if (saved[0]) SetCurrentDirectoryText(saved);
  if (!ok) return 0;
  CopyTextBounded(path, chosen, size);
  return 1;
}

// The additional rules of the grep's search (its own search state).
int RuleDialog(GrepHost* host, HWND dialog) {
  SEARCH_STATE* search = WindowSearch(Instance(host));
  return search && RunAdditionalRuleDialog(search, dialog) == 1 ? 1 : 0;
}

void Help(GrepHost* host, int topic) { ShowEditorHelpAt(Instance(host), topic); }

INT_PTR RunGrepDialog(GrepHost* host, int id, DLGPROC proc, LPARAM param) {
  return AppDialogBoxParam(Instance(host), id, proc, param);
}

// Results that go in below the window's view leave the view where the user reads.
void SaveView(GrepHost* host, int restore) {
  EditorInstance* instance = Instance(host);
  if (!restore) instance->grepLoad.savedTopRow = instance->view.topRow;
  else ScrollTextViewToRow(instance, instance->grepLoad.savedTopRow);
}

void DiscardKeys(GrepHost*) { DiscardKeyMessages(); }

HWND TextWindow(GrepHost* host) { return Instance(host)->hwndClient; }

}  // namespace

// A new editor started by this program's full path, so that no program of the same name
// in the current folder is started instead.
int StartOwnProgram(EditorInstance* instance, const char* arguments) {
  char program[1040];
  if (!GetModuleFileNameText(nullptr, program, sizeof program)) return 0;
  const size_t size = strlen(program) + strlen(arguments) + 8;
  char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size));
  if (!line) return 0;
  snprintf(line, size, "\"%s\" %s", program, arguments);
  int code = StartEditorProcess(instance, line, SW_SHOWNORMAL, 1);
  TW_FREE(line);
  return code;
}

// The grep dialogs' ways into the settings: the grep page, the limit dialog (asked for by its
// template's number) and the encoding detection settings; the program owns the dialogs.
void GrepEnvironment(GrepHost* host, int page) {
  EditorInstance* instance = Instance(host);
  HWND owner = GetActiveWindow();
  if (!owner) owner = instance->hwndFrame;
  instance->settingsDoor->openGrepSettings(instance, owner, page);
}

void FillGrepHost(EditorInstance* instance, GrepHost* host) {
  host->context = instance;
  host->environment = GrepEnvironment;
  host->shared = GrepSharedLink{};
  if (TarnwickSharedMem* h = instance->shared.link.helper) {
    uint8_t* base = reinterpret_cast<uint8_t*>(h);
    host->shared.target = reinterpret_cast<char*>(base + HM_STR_GREP_PATTERN);
    host->shared.progressOptions = reinterpret_cast<uint32_t*>(base + offsetof(TarnwickSharedMem, grepProgressOptions));
  }
  if (TarnwickShareMem2ex* v = instance->shared.link.view) {
    uint8_t* base = reinterpret_cast<uint8_t*>(v);
    host->shared.lastResultWindow = reinterpret_cast<uint64_t*>(base + offsetof(TarnwickShareMem2ex, outputResultWindow));
    host->shared.paneRequester = reinterpret_cast<uint64_t*>(base + offsetof(TarnwickShareMem2ex, grepHandOver));
    host->shared.paneBusy = base + offsetof(TarnwickShareMem2ex, outputPaneBusy);
    host->shared.paneBusyTick = reinterpret_cast<uint32_t*>(base + offsetof(TarnwickShareMem2ex, outputPaneBusyTick));
  }
  host->resident = instance->fResident;
  host->textWindow = TextWindow;
  host->errorDialog = ErrorDialog;
  host->runDialog = RunDialog;
  host->startProcess = StartProcess;
  host->runError = RunError;
  host->fileWriteError = FileWriteError;
  host->isEditorWindow = IsEditor;
  host->nextEditorBelow = NextEditorBelow;
  host->history = History;
  host->addGrepFileHistory = AddFileHistory;
  host->directory = Directory;
  host->appendStartOptions = StartOptions;
  host->documentInfo = DocumentInfo;
  host->makeResultDocument = MakeResultDocument;
  host->resultsInserted = ResultsInserted;
  host->viewRows = ViewRows;
  host->minimise = Minimise;
  host->enableClose = EnableClose;
  host->setStatus = SetStatus;
  host->refreshTitle = RefreshTitle;
  host->dispatch = Dispatch;
  host->tabMode = TabModeOn;
  host->tabGroup = TabGroup;
  host->activateWindow = Activate;
  host->grepRunning = GrepRunning;
  host->finished = Finished;
  host->browseFolder = BrowseFolder;
  host->completion = GrepBoxCompletion;
  host->ruleDialog = RuleDialog;
  host->help = Help;
  host->runDialog = RunGrepDialog;
  host->saveView = SaveView;
  host->discardKeys = DiscardKeys;
  host->tabGroupResultWindow = TabGroupResultWindow;
  host->closeWithoutAsking = CloseWithoutAsking;
  host->fileTypeMask = FileTypeMask;
  FillGrepHostDocument(instance, host);
  RenewGrepStart(instance, host);
}

void RenewGrepStart(EditorInstance* instance, GrepHost* host) {
  GrepSettingsDefaults(&host->settings);
  GrepSettingsFromRecord(&instance->config.live, &host->settings);
  CopyTextBounded(host->folder, instance->currentDirectory, sizeof host->folder);
}
