// The grep host's document side in a real window: load mode loads every target file as the
// window's document (its type's configuration, its own encoding), the replace-all loop
// edits it, and a grep-replace saves it with the window's save routine; at the end the
// window is an empty grep result again and takes the collected lines. Also the copy of
// the document that "(current content)" greps, and the output pane's answers.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "window/DocumentConfig.h"
#include "shell/WindowDoc.h"
#include "config/CommandNumbers.h"
#include "files/EncodingKinds.h"
#include "files/FileMan.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepResults.h"
#include "text/TextLoad.h"
#include "text/TextSave.h"
#include "text/TextStore.h"
#include "edit/Undo.h"
#include "bars/PaneHostWindow.h"
#include "search/GrepState.h"

namespace {

EditorInstance* Instance(GrepHost* host) { return static_cast<EditorInstance*>(host->context); }

HWND Top(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

}  // namespace

// A modal box of the run (an error, the save prompt) gives its owner back enabled when it
// closes; the frame stays disabled until load mode ends, so that nobody types into a
// document that is being replaced.
void KeepGrepFrameDisabled(EditorInstance* instance) {
  HWND top = Top(instance);
  if (instance->grepLoad.active && top && IsWindowEnabled(top)) EnableWindow(top, FALSE);
}

namespace {

// The target paths of a walk are relative to the folder the grep made current; opening a
// document makes its own folder current, so the full path is taken first and the grep's
// folder is made current again after the open.
int LoadDocument(GrepHost* host, const char* path, uint8_t encoding, int ruleOn, uint32_t* flags) {
  (void)ruleOn;   // the loaded file keeps its type's colouring; the lines come from the text
  EditorInstance* instance = Instance(host);
  EditPart* edit = &instance->edit;
  *flags = 0;
  KeepGrepFrameDisabled(instance);
  char full[sizeof edit->docPath];
  if (!GetFullPathNameText(path, sizeof full, full, nullptr)) CopyTextBounded(full, path, sizeof full);
  char folder[sizeof instance->currentDirectory];
  CopyTextBounded(folder, instance->currentDirectory, sizeof folder);
  char process[GREP_PATH_BYTES] = "";
  GetCurrentDirectoryText(sizeof process, process);

  // The last file's reader (kept open under "Sharing") lets go before the next opens.
  instance->program->freeStartDocument(instance);
  CopyTextBounded(edit->docPath, full, sizeof edit->docPath);
  OpenRequest* request = &instance->document.request;
  request->encoding = encoding;
  request->readOnly = 0;
  request->browse = 0;
  request->partial = 0;
  UndoClear(&instance->undo);
  instance->grepLoad.loadingFile = 1;
  const int opened = instance->program->openDocumentInWindow(instance, 0, 0);
  instance->grepLoad.loadingFile = 0;
  CopyTextBounded(instance->currentDirectory, folder, sizeof instance->currentDirectory);
  if (process[0]) SetCurrentDirectoryText(process);

  // A file that could not be read leaves an untitled or new document behind.
  const TextLoad* load = instance->program->lastDocumentLoad(instance);
  if (load && load->refusal == LOAD_REFUSED_LINE_LIMIT) *flags |= GREP_LOAD_OVER_LINES;
  if (opened != 1 || edit->docKind != 0 || !edit->docPath[0] || !load || (*flags & GREP_LOAD_OVER_LINES)) return 0;
  if (load->stats.errors) *flags |= GREP_LOAD_DECODE_ERROR;
  const DWORD attributes = GetFileAttributesText(full);
  if (edit->readOnly || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)))
    *flags |= GREP_LOAD_READ_ONLY;
  return 1;
}

// The backup follows the dialog's "&Backup" for this save alone, whatever the file type's
// configuration says.
int SaveDocumentForGrep(GrepHost* host, int backup) {
  EditorInstance* instance = Instance(host);
  KeepGrepFrameDisabled(instance);
  FileTypeFields& more = instance->config.live.fields.config.more;
  const uint32_t keptBackup = more.Backup;
  more.Backup = backup ? (keptBackup | 1) : (keptBackup & ~1u);
  const bool saved = instance->program->saveDocument(instance, CMD_SAVE, 0);
  more.Backup = keptBackup;
  return saved ? 1 : 0;
}

void LoadMode(GrepHost* host, int begin) {
  EditorInstance* instance = Instance(host);
  HWND top = Top(instance);
  if (begin) {
    instance->grepLoad.active = 1;
    instance->grepLoad.frameWasEnabled = top && IsWindowEnabled(top);
    if (top) EnableWindow(top, FALSE);
    return;
  }
  // The last target's reader and name go; the window is an empty grep result again.
  instance->program->freeStartDocument(instance);
  instance->program->clearDocumentView(instance, 0);
  instance->edit.docKind = 2;
  UndoClear(&instance->undo);
  instance->grepLoad.active = 0;
  ChooseDocumentConfig(instance);
  instance->program->updateWindowTitle(instance);
  if (top && instance->grepLoad.frameWasEnabled) EnableWindow(top, TRUE);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The result lines go in after the last row; they are the window's own text, not an edit
// to undo, and leave the document unmodified.
int InsertResults(GrepHost* host, const char* text, int length) {
  EditorInstance* instance = Instance(host);
  CText* t = instance->view.text;
  if (!t || !t->store) return 0;
  const uint8_t modified = instance->edit.modified;
  const int done = GrepAppendToText(t, text, length);
  if (!modified && instance->edit.modified) SetWindowModified(instance, 0);
  return done;
}

int ApplyGrepConfig(GrepHost* host) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndClient) return 0;
  instance->edit.docKind = 2;
  ChooseDocumentConfig(instance);
  return 1;
}

void EncodingName(GrepHost* host, char* out, int size) {
  const EncodingKindInfo* info = EncodingKindInfoOf(Instance(host)->edit.encodeByte & ENCODE_KIND_MASK);
  CopyTextBounded(out, info && info->name ? info->name : "", size);
}

// "(current content)" of a changed document: the rows as UTF-16 with a byte-order mark,
// which the grep reads in any code page.
int SaveContentCopy(GrepHost* host, const char* path) {
  EditorInstance* instance = Instance(host);
  TextIoSettings settings = {};
  FileManOwner owner = {};
  FillDocumentIoSettings(instance, &settings, &owner);
  settings.noPrompt = 1;
  FileMan man;
  InitFileMan(&man, &owner);
  OpenFileManForWrite(&man, path);
  if (!IsFileManOpen(&man)) return 0;
  TextIoHooks hooks = {};
  TextSave save = {};
  save.text = &instance->doc.text;
  save.settings = &settings;
  save.hooks = &hooks;
  const uint8_t hadBom = instance->doc.text.hasBom;
  const int written = SaveTextToFile(&save, &man, MakeEncodeByte(ENC_UTF16LE, 0), 1);
  instance->doc.text.hasBom = hadBom;
  const int closed = CloseFileMan(&man);
  return written && closed ? 1 : 0;
}

// The output pane for a grep: shown, or made and waited for.
int OutputPaneReady(GrepHost* host) { return ShowOutputPaneForRun(Instance(host)); }

// The pane's own answer: the shared busy byte is the editors' guard against key repeats,
// and a byte a stopped editor left set would block every next-result step.
int OutputPaneBusy(GrepHost* host) { return IsOutputPaneBusy(Instance(host)); }

int SendGrepToOutputPane(GrepHost* host, const char* commandLine, const char* folder) {
  return SendOutputPaneText(Instance(host), commandLine, folder);
}

HWND OutputPaneContent(GrepHost* host) {
  EditorInstance* instance = Instance(host);
  return PaneHostVisible(instance, PANE_OUTPUT) ? PaneContentWindow(instance, PANE_OUTPUT) : nullptr;
}

}  // namespace

void FillGrepHostDocument(EditorInstance* instance, GrepHost* host) {
  (void)instance;
  host->loadDocument = LoadDocument;
  host->saveDocument = SaveDocumentForGrep;
  host->loadMode = LoadMode;
  host->insertResults = InsertResults;
  host->applyGrepConfig = ApplyGrepConfig;
  host->encodingName = EncodingName;
  host->saveContentCopy = SaveContentCopy;
  host->outputPaneReady = OutputPaneReady;
  host->outputPaneBusy = OutputPaneBusy;
  host->outputPaneContent = OutputPaneContent;
  host->sendToOutputPane = SendGrepToOutputPane;
}
