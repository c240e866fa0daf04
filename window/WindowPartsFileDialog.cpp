#include "window/WindowParts.h"
#include "platform/CommandSend.h"
#include "completion/Completion.h"
#include "window/WindowParts_int.h"

#include <stddef.h>
#include <string.h>

#include <imm.h>

#include "shell/AppShell.h"
#include "config/SettingsAccessors.h"
#include "platform/WideApi.h"
#include "shell/ProgramHost.h"
#include "shell/Addins.h"
#include "shell/NetExClient.h"
#include "webpage/WebPage.h"
#include "shell/CommandLine.h"
#include "shell/DialogRunners.h"
#include "shell/EditorProcesses.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "files/PreRead.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/SharedMemLink.h"
#include "files/FileDialog.h"
#include "files/HistoryCombo.h"
#include "platform/ShellServices.h"
#include "edit/CaretPlace.h"
#include "text/TextStore.h"
#include "search/SearchState.h"
#include "platform/InternalText.h"

namespace {

EditorInstance* InstanceOf(FileDialogHost* host) { return static_cast<EditorInstance*>(host->context); }

// The file manager's classic dialogs, when its add-in object accepts this editor.
HMODULE HostLoadAddinLibrary(FileDialogHost*) { return CreateMossgateAddin(1) ? LoadMossgateLibrary() : nullptr; }
int HostSetAddinDialogFont(FileDialogHost*, int on, const WCHAR* face, int points) {
  return MossgateSetDialogFont(on, face, points) ? 1 : 0;
}
int HostNetExAvailable(FileDialogHost* host) { return NetExUsable(InstanceOf(host)); }

int HostNetExAddressDialog(FileDialogHost*, HWND owner, const char* initial, int ftp, char* out, int* openType) {
  NetExClient client;
  InitNetExClient(&client);
  int got = 0;
  *openType = 0;
  if (CreateNetExClient(&client, 0)) {
    // An add-in with the open type has an FTP form of its dialog that asks for it too.
    const int withOpenType = ftp && (NetExCapability(&client) & 2) ? 1 : 0;
    got = NetExLoadDialog(&client, owner, initial, withOpenType, out, 260);
    if (got && withOpenType) *openType = NetExOpenType(&client);
  }
  FreeNetExClient(&client);
  return got;
}

void HostReleaseDocument(FileDialogHost* host) {
  EditorInstance* instance = InstanceOf(host);
  instance->program->clearDocumentView(instance, 0);
}
EditorInstance* InstanceOf(HistoryAccess* h) { return static_cast<EditorInstance*>(h->context); }

// The shared list behind a history id; an empty area when the blocks are not linked.
HistoryRef SharedList(HistoryAccess* h, int list) {
  TarnwickShareMem2ex* view = InstanceOf(h)->shared.link.view;
  if (!view) return {nullptr, 0};
  switch (list) {
    case HISTORY_LIST_SEARCH: return ShareSearchHistory(view);
    case HISTORY_LIST_REPLACE: return ShareReplaceHistory(view);
    case HISTORY_LIST_PATH: return ShareGrepFileHistory(view);
    case HISTORY_LIST_FILE: return ShareFileHistory(view);
    default: return {nullptr, 0};
  }
}

int HistoryLock(HistoryAccess* h, int list) {
  HistoryRef ref = SharedList(h, list);
  return ref.area && ShareLock(ref);
}

void HistoryUnlock(HistoryAccess* h, int list) {
  HistoryRef ref = SharedList(h, list);
  if (ref.area) ShareUnlock(ref);
}

int HistoryRows(HistoryAccess* h, int list) {
  HistoryRef ref = SharedList(h, list);
  return ref.area ? HistoryCount(ref) : 0;
}

int HistoryRowText(HistoryAccess* h, int list, int index, WCHAR* out, int capacity) {
  HistoryRef ref = SharedList(h, list);
  uint8_t* rec = ref.area ? HistoryGetAt(ref, index) : nullptr;
  if (!rec || capacity <= 0) {
    if (capacity > 0) out[0] = 0;
    return 0;
  }
  return HistoryRecordText(rec, reinterpret_cast<uint16_t*>(out), capacity);
}

int HistoryRowFlags(HistoryAccess* h, int list, int index) {
  HistoryRef ref = SharedList(h, list);
  uint8_t* rec = ref.area ? HistoryGetAt(ref, index) : nullptr;
  return rec ? HistoryRecordFlags(rec) : 0;
}

void HistorySetRowFlags(HistoryAccess* h, int list, int index, int flags) {
  HistoryRef ref = SharedList(h, list);
  uint8_t* rec = ref.area ? HistoryGetAt(ref, index) : nullptr;
  if (rec) HistorySetRecordFlags(rec, static_cast<uint16_t>(flags));
}

void HistoryRemoveRow(HistoryAccess* h, int list, int index) {
  HistoryRef ref = SharedList(h, list);
  if (ref.area && index >= 0 && index < HistoryCount(ref)) HistoryRemoveAt(ref, index);
}

// A search history row deleted from a combo's list: when it is the text the window searches
// for, that text goes too, so the next find does not bring the deleted text back.
void HistorySearchTextDeleted(HistoryAccess* h, const WCHAR* text) {
  EditorInstance* instance = static_cast<EditorInstance*>(h->context);
  if (!text || !text[0]) return;
  if (TarnwickShareMem2ex* v = instance->shared.link.view) {
    const WCHAR* shared = reinterpret_cast<const WCHAR*>(v->searchW);
    if (wcsncmp(shared, text, sizeof v->searchW / sizeof v->searchW[0]) == 0) v->searchW[0] = 0;
  }
  SEARCH_STATE* search = instance->search;
  if (!search || !search->searchLength) return;
  char internal[SEARCH_TEXT_BYTES];
  WideToInternalN(internal, text, sizeof internal);
  if (strlen(internal) == search->searchLength && memcmp(internal, search->searchText, search->searchLength) == 0)
    SetSearchText(search, "", 0);
}

void FillHistoryAccess(EditorInstance* instance) {
  HistoryAccess* h = &instance->histories;
  memset(h, 0, sizeof *h);
  h->context = instance;
  h->lock = HistoryLock;
  h->unlock = HistoryUnlock;
  h->count = HistoryRows;
  h->text = HistoryRowText;
  h->flags = HistoryRowFlags;
  h->setFlags = HistorySetRowFlags;
  h->remove = HistoryRemoveRow;
  h->searchTextDeleted = HistorySearchTextDeleted;
}

// The document as the dialogs see it, from the instance's edit part.
void HostDocument(FileDialogHost* host, FileDialogDocument* out) {
  EditorInstance* instance = InstanceOf(host);
  const EditPart& edit = instance->edit;
  memset(out, 0, sizeof *out);
  out->name = edit.docPath;
  out->state = edit.docKind;
  out->encode = edit.encodeByte;
  out->effectiveKind = edit.encodeByte & 0x3F;
  out->bom = edit.bom;
  out->editable = !edit.readOnly;
  out->pageTitle = "";
  // Internal text is in the system's code page; what the encodings are measured against
  // is the view font's character set. A text holding escapes has characters outside it,
  // so the search runs even for an encoding of that same set.
  out->codePage = GetACP();
  out->fontCharset = instance->fontSet.charset;
  out->checkEqualCharset = instance->doc.text.escapesPresent;
}

// The document's rows as the name proposal and the lost-character search read them; the
// last row's "[EOF]" is not text.
TextPageStore* StoreOf(FileDialogHost* host) {
  CText* text = InstanceOf(host)->view.text;
  return text ? text->store : nullptr;
}

uint32_t HostRowCount(FileDialogHost* host) {
  TextPageStore* s = StoreOf(host);
  return s && s->rows ? s->lastRow + 1 : 0;
}

int HostRowText(FileDialogHost* host, uint32_t row, const char** bytes, uint32_t* length) {
  TextPageStore* s = StoreOf(host);
  if (!s || !s->rows || row > s->lastRow || !EnsureLinePage(s, row)) return 0;
  uint32_t n = RowLength(&s->rows[row]);
  if (row == s->lastRow) n = n >= 5 ? n - 5 : 0;
  *bytes = RowBytes(s, row);
  *length = n;
  return 1;
}

void HostMoveCaret(FileDialogHost* host, uint32_t row, uint32_t column) {
  EditorInstance* instance = InstanceOf(host);
  if (instance->caret.text) MoveCaretTo(&instance->caret, row, static_cast<int32_t>(column), PLACE_SCROLL);
}

void HostMarkModified(FileDialogHost* host) { InstanceOf(host)->edit.modified = 1; }

int HostMessageBox(FileDialogHost* host, HWND owner, const char* text, const char* caption, UINT flags) {
  return AppMessageBox(InstanceOf(host), owner, text, caption, flags);
}

// --- what the dialogs hand back to the window -----------------------------------------------

// A command-line text from the open dialog (a name, quoted names, options): the user's
// own input, so it goes to the open routine as it stands.
int HostOpenFile(FileDialogHost* host, const char* text, int newWindow) {
  // The dialog's choices (read only, the encoding, an address's web mode) go with the open.
  EditorInstance* instance = InstanceOf(host);
  const FileDialogContext* fd = &instance->fileDialog;
  OpenRequest* request = &instance->document.request;
  request->readOnly = fd->readOnly;
  request->encoding = fd->encode;
  request->webMode = fd->urlMode;
  const int result = instance->program->openCommandLine(instance, text, 1, newWindow, 0, 0);
  *request = OpenRequest{};
  return result;
}

int HostRenameDocument(FileDialogHost* host, const char* path) {
  return InstanceOf(host)->program->renameDocumentFile(InstanceOf(host), path, 0, 1) ? 1 : 0;
}

void HostSetDocumentBom(FileDialogHost* host, int on) {
  EditorInstance* instance = InstanceOf(host);
  if (!instance->edit.bom == !on) return;
  instance->edit.bom = on ? 1 : 0;
  instance->doc.text.hasBom = instance->edit.bom;
  SetWindowModified(instance, 1);
  instance->program->updateWindowTitle(instance);
}

void HostRunCommand(FileDialogHost* host, int command) {
  EditorInstance* instance = InstanceOf(host);
  if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
}

// --- window services around a dialog ----------------------------------------------------------

// The file dialogs run as the window's own dialogs: owner, hooks and a tab's focus.
INT_PTR HostDialogBox(FileDialogHost* host, int id, HWND owner, DLGPROC proc, LPARAM param) {
  return AppDialogBoxOwnerParamW(InstanceOf(host), id, owner, proc, param);
}

void HostBeginFilter(FileDialogHost*) { BeginMsgFilterHook(); }
void HostEndFilter(FileDialogHost*) { EndMsgFilterHook(); }

// The input method's open state of the text window is kept over the dialog, which may
// switch it for the name box.
void HostSaveIme(FileDialogHost* host) {
  EditorInstance* instance = InstanceOf(host);
  instance->dialogIme.saved = 0;
  if (!instance->hwndClient) return;
  if (HIMC context = ImmGetContext(instance->hwndClient)) {
    instance->dialogIme.open = ImmGetOpenStatus(context) ? 1 : 0;
    instance->dialogIme.saved = 1;
    ImmReleaseContext(instance->hwndClient, context);
  }
}

void HostRestoreIme(FileDialogHost* host) {
  EditorInstance* instance = InstanceOf(host);
  if (!instance->dialogIme.saved || !instance->hwndClient) return;
  instance->dialogIme.saved = 0;
  if (HIMC context = ImmGetContext(instance->hwndClient)) {
    if ((ImmGetOpenStatus(context) ? 1 : 0) != instance->dialogIme.open)
      ImmSetOpenStatus(context, instance->dialogIme.open);
    ImmReleaseContext(instance->hwndClient, context);
  }
}

void HostErrorBeep(FileDialogHost* host) { ErrorBeep(InstanceOf(host)); }

// The resident process's pre-read thread reads the start of the file under the list's
// selection; the path goes through the shared field it watches.
uint32_t PreReadThread(FileDialogHost* host) {
  TarnwickSharedMem* helper = InstanceOf(host)->shared.link.helper;
  return helper ? helper->preReadThreadId : 0;
}

void HostPreRead(FileDialogHost* host, const char* path) {
  TarnwickSharedMem* helper = InstanceOf(host)->shared.link.helper;
  uint32_t thread = PreReadThread(host);
  if (!thread || !IsPreReadPath(path)) return;
  lstrcpynA(helper->preReadPath, path, sizeof helper->preReadPath);
  PostThreadMessageW(thread, PREREAD_REQUEST, 0, 0);
}

void HostCancelPreRead(FileDialogHost* host) {
  if (uint32_t thread = PreReadThread(host)) PostThreadMessageW(thread, PREREAD_CANCEL, 0, 0);
}

// --- names -------------------------------------------------------------------------------------

int HostHasFileArgument(FileDialogHost* host, const char* text) {
  return HasFileArgument(InstanceOf(host), text) ? 1 : 0;
}

void HostParseFileArgument(FileDialogHost*, const char* text, char* out, int size) {
  while (*text == ' ' || *text == '\t') ++text;
  if (size <= 0) return;
  out[0] = 0;
  if (!ParseFileArgument(text, out, size - 1, nullptr)) out[0] = 0;
}

void HostNormalizeDriveLetter(FileDialogHost* host, char* path) { NormalizeDriveLetter(InstanceOf(host), path); }
void HostAttachCompletion(FileDialogHost* host, HWND box) { AttachBoxCompletion(InstanceOf(host), box, 1, 0); }

int HostResolveShortcut(FileDialogHost*, char* path, int check) {
  if (!check) return ResolveShellLink(path, 0) ? 1 : 0;
  char target[1040];
  lstrcpynA(target, path, sizeof target);
  return ResolveShellLink(target, 0) && !IsDirectory(target) ? 1 : 0;
}

// The macro and settings folders as the program finds them: the program folder for an empty
// setting, environment variables expanded, a relative folder below the program folder.
int ResolvedFolder(int (*makeCurrent)(SettingsPart*), SettingsPart* part, char* out) {
  out[0] = 0;
  char saved[1040] = "";
  GetCurrentDirectoryText(sizeof saved, saved);
  const int found = makeCurrent(part) && GetCurrentDirectoryText(260, out) && out[0];
  if (saved[0]) SetCurrentDirectoryText(saved);
  return found ? 1 : 0;
}

int HostMacroFolder(FileDialogHost* host, char* out) {
  return ResolvedFolder(ChangeDirToMacroFolder, &InstanceOf(host)->config, out);
}

int HostSettingsFolder(FileDialogHost* host, char* out) {
  return ResolvedFolder(ChangeDirToSettingFolder, &InstanceOf(host)->config, out);
}

void HostShowHelp(FileDialogHost* host, int topic) { ShowEditorHelpAt(InstanceOf(host), topic); }
// "Setting of auto...": the environment's detection settings, over the file dialog.
void HostEncodingSettings(FileDialogHost* host, HWND owner) {
  EditorInstance* instance = InstanceOf(host);
  instance->settingsDoor->encodingAutoSense(instance, owner);
}
void HostShowHiddenCursor(FileDialogHost* host) { ShowHiddenCursor(InstanceOf(host)); }
HWND HostFrame(FileDialogHost* host) { return InstanceOf(host)->hwndFrame; }
HWND HostTopWindow(FileDialogHost* host) {
  EditorInstance* instance = InstanceOf(host);
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}
HWND HostTextWindow(FileDialogHost* host) { return InstanceOf(host)->hwndClient; }
TarnwickSharedMem* HelperOf(FileDialogHost* host) { return InstanceOf(host)->shared.link.helper; }
TarnwickShareMem2ex* ViewOf(FileDialogHost* host) { return InstanceOf(host)->shared.link.view; }
int HostIsTabbed(FileDialogHost* host) { return IsTabbedWindow(InstanceOf(host)) ? 1 : 0; }

}  // namespace

void FillFileDialogHost(EditorInstance* instance, FileDialogHost* host) {
  FillHistoryAccess(instance);
  *host = FileDialogHost{};
  host->context = instance;
  host->instance = instance;
  host->settings = &instance->config;
  host->histories = &instance->histories;
  host->currentDirectory = instance->currentDirectory;
  host->troubleFlags = g_dwTroubleFlags;
  host->vistaOrLater = -1;
  host->frame = HostFrame;
  host->topWindow = HostTopWindow;
  host->textWindow = HostTextWindow;
  host->filterPatterns = [](FileDialogHost* h) -> char* {
    TarnwickSharedMem* helper = HelperOf(h);
    return helper ? helper->openFilterSpec : nullptr;
  };
  host->lastSettingsFile = [](FileDialogHost* h) -> char* {
    TarnwickSharedMem* helper = HelperOf(h);
    return helper ? helper->lastChosenFile : nullptr;
  };
  host->openDialogWords = [](FileDialogHost* h) -> int32_t* {
    TarnwickSharedMem* helper = HelperOf(h);
    return helper ? helper->openDialog : nullptr;
  };
  host->macroRunning = [](FileDialogHost* h) -> uint8_t* {
    TarnwickSharedMem* helper = HelperOf(h);
    return helper ? &helper->macroState : nullptr;
  };
  host->folderHistory = [](FileDialogHost* h) -> const char* {
    TarnwickSharedMem* helper = HelperOf(h);
    return helper ? reinterpret_cast<const char*>(helper->folders) : nullptr;
  };
  host->dateSortState = [](FileDialogHost* h) -> uint8_t* {
    TarnwickShareMem2ex* view = ViewOf(h);
    return view ? &view->dialogDateSort : nullptr;
  };
  host->lostCharacterFlag = [](FileDialogHost* h) -> uint8_t* {
    TarnwickShareMem2ex* view = ViewOf(h);
    return view ? &view->lostCharacterFlag : nullptr;
  };
  host->promptLevel = [](FileDialogHost* h) -> uint8_t* {
    TarnwickShareMem2ex* view = ViewOf(h);
    return view ? &view->promptLevel : nullptr;
  };
  // A running macro gets plain questions, never a dialog of choices.
  host->noDialog = [](FileDialogHost* h) -> int { return InstanceOf(h)->macroRun.running; };
  host->hasPreReadThread = [](FileDialogHost* h) -> int { return PreReadThread(h) != 0; };
  host->document = HostDocument;
  host->rowCount = HostRowCount;
  host->rowText = HostRowText;
  host->moveCaret = HostMoveCaret;
  host->markModified = HostMarkModified;
  host->messageBox = HostMessageBox;
  host->openFile = HostOpenFile;
  host->renameDocument = HostRenameDocument;
  host->setDocumentBom = HostSetDocumentBom;
  host->runCommand = HostRunCommand;
  host->dialogBox = HostDialogBox;
  host->beginMessageFilter = HostBeginFilter;
  host->endMessageFilter = HostEndFilter;
  host->saveIme = HostSaveIme;
  host->restoreIme = HostRestoreIme;
  host->errorBeep = HostErrorBeep;
  host->preRead = HostPreRead;
  host->cancelPreRead = HostCancelPreRead;
  host->hasFileArgument = HostHasFileArgument;
  host->parseFileArgument = HostParseFileArgument;
  host->normalizeDriveLetter = HostNormalizeDriveLetter;
  host->attachCompletion = HostAttachCompletion;
  host->resolveShortcut = HostResolveShortcut;
  host->macroFolder = HostMacroFolder;
  host->settingsFolder = HostSettingsFolder;
  host->showHelp = HostShowHelp;
  host->encodingSettingsDialog = HostEncodingSettings;
  host->showHiddenCursor = HostShowHiddenCursor;
  host->isTabbed = HostIsTabbed;
  host->loadAddinLibrary = HostLoadAddinLibrary;
  host->setAddinDialogFont = HostSetAddinDialogFont;
  host->netExAvailable = HostNetExAvailable;
  host->netExAddressDialog = HostNetExAddressDialog;
  host->releaseDocument = HostReleaseDocument;
  instance->fileDialog.instance = instance;
  instance->fileDialog.host = host;
  instance->fileDialog.textBase = instance->view.text ? instance->view.text->textBase : nullptr;
}

int RunWindowFileDialog(EditorInstance* instance, int mode) {
  return RunCommandFileDialog(&instance->fileDialog, mode);
}

int OpenWindowNetworkAddress(EditorInstance* instance, int ftp) {
  return OpenNetworkAddress(&instance->fileDialog, nullptr, ftp, 0);
}

int ChooseWindowFileDialog(EditorInstance* instance, const char* filterPatterns, char* out, int save,
                           const char* defaultExt, const char* title, HWND owner) {
  return ChooseFileDialog(&instance->fileDialog, filterPatterns, out, save, defaultExt, title, owner);
}
