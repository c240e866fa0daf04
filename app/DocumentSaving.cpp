// The save commands: overwrite or Save As, the empty-file rule, the backup and the write
// through the safe save of files/ (a temporary file that takes the old file's place by
// one rename), and what the window keeps afterwards.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "config/CommandNumbers.h"
#include "app/Document.h"
#include "window/WindowParts.h"
#include "app/StartDocument.h"
#include "config/CommandNames.h"
#include "config/SettingsStore.h"
#include "platform/RegistryTable.h"
#include "files/DocumentSave.h"
#include "files/EncodingKinds.h"
#include "files/EncodingOptions.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/ProgressDialog.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "text/TextSave.h"
#include "platform/Messages.h"
#include "shell/MouseState.h"
#include "shell/WindowDoc.h"
#include "window/WindowInput.h"
#include "macro/MacroRun.h"
#include "window/WindowMacro.h"
#include "shell/LiveTimers.h"
#include "edit/Undo.h"
#include "platform/CrashReport.h"
#include "platform/MessageBoxHook.h"
#include "platform/StringIds.h"
#include "shell/ShellPaths.h"
#include "shell/TabGroups.h"

namespace {

EditorInstance* Of(void* context) { return static_cast<EditorInstance*>(context); }

struct SaveContext {
  EditorInstance* instance;
  TextSave text;
};

int WriteText(void* context, FileMan* writer, uint8_t encodeByte, uint8_t bom) {
  auto* c = static_cast<SaveContext*>(context);
  return SaveTextWriter(&c->text, writer, encodeByte, bom);
}

void ReportFileError(void* context, const char* path, DWORD error, const char*) {
  ShowFileError(static_cast<SaveContext*>(context)->instance, path, error, 0);
}

int ReportWriteError(void* context, int line) {
  return ShowFileWriteError(static_cast<SaveContext*>(context)->instance, 4, static_cast<unsigned>(line), &g_FileIoError);
}

void MarkModified(void* context) { SetWindowModified(static_cast<SaveContext*>(context)->instance, 1); }

int Ask(void* context, const char* text, UINT flags) { return ShowMessageEx(Of(context), text, nullptr, flags); }

void ReloadAfterSave(void* context, uint8_t encodeByte) {
  EditorInstance* instance = Of(context);
  instance->edit.encodeByte = encodeByte;
  ReloadDocumentInPlace(instance, 1);
}

void FillBackup(EditorInstance* instance, BackupSettings* backup) {
  const EnvFields& env = instance->config.live.fields.env;
  memset(backup, 0, sizeof *backup);
  backup->enabled = instance->config.live.fields.config.more.Backup & 1;
  backup->naming = env.BackupKind;
  backup->numbered = env.BackupMode & 1;
  backup->generations = env.BackupCount;
  lstrcpynA(backup->folder, env.BackupPath, sizeof backup->folder);
}

// What every write of the document needs: the save loop's settings and hooks, the
// backup settings and the save record for the document's file. The parts point into
// each other: the record is filled in place and never copied.
struct SaveSetup {
  SaveContext context;
  TextIoSettings settings;
  FileManOwner owner;
  TextIoHooks hooks;
  BackupSettings backup;
  DocumentSave save;
};

void PrepareSave(EditorInstance* instance, SaveSetup* s) {
  EditPart* edit = &instance->edit;
  s->context = SaveContext{};
  s->context.instance = instance;
  s->settings = TextIoSettings{};
  s->owner = FileManOwner{};
  FillDocumentIoSettings(instance, &s->settings, &s->owner);
  s->hooks = TextIoHooks{};
  s->hooks.context = instance;
  // A write that comes up short (a full disk, a file gone) is told as it happens.
  s->hooks.writeError = [](void* context, int line) {
    return ShowFileWriteError(Of(context), 4, static_cast<unsigned>(line), &g_FileIoError);
  };
  s->context.text.text = &instance->doc.text;
  s->context.text.settings = &s->settings;
  s->context.text.hooks = &s->hooks;
  FillBackup(instance, &s->backup);
  s->save = DocumentSave{};
  s->save.owner = &s->owner;
  s->save.backup = &s->backup;
  s->save.path = edit->docPath;
  s->save.currentFolder = instance->currentDirectory;
  s->save.encodeByte = edit->encodeByte;
  s->save.bom = edit->bom ? 1 : 2;
  s->save.windowState = edit->docKind;
  s->save.context = &s->context;
  s->save.writeText = WriteText;
  s->save.showFileError = ReportFileError;
  s->save.showFileWriteError = ReportWriteError;
  s->save.noteTemporary = [](void*, const char* path, int made) { NoteSaveTemporary(path, made); };
}

// The check before an overwrite writes anything: characters the document's encoding
// cannot hold are asked about (Save As asked in its dialog). The user may let them go
// out as replacements, save in another encoding (which becomes the document's), or
// stop with the caret on the first of them. An automatic save never asks: it leaves
// such a document unsaved, so that no replacement reaches the file unseen.
// True when the save goes on.
bool CheckCharactersBeforeWrite(EditorInstance* instance, int automatic) {
  EditPart* edit = &instance->edit;
  FileDialogContext* fd = &instance->fileDialog;
  fd->encode = edit->encodeByte;
  fd->bomChoice = 0;
  if (automatic) {
    uint32_t row = 0, column = 0;
    return !FindUnconvertibleChar(fd, fd->encode, 0, 0, &row, &column, 0);
  }
  HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (CheckLostCharacters(fd, owner, 0) != 0) return false;
  const int kind = fd->encode & ENCODE_KIND_MASK;
  if (kind && kind != (edit->encodeByte & ENCODE_KIND_MASK)) {
    UpdateEncodingFlags(instance, edit->encodeByte & ENCODE_KIND_MASK, kind, 0);
    edit->encodeByte = MakeEncodeByte(kind, edit->encodeByte & 0xC0);
    instance->doc.text.encoding = edit->encodeByte;
    if (fd->bomChoice) edit->bom = fd->bomChoice == 1 ? 1 : 0;
    instance->doc.text.hasBom = edit->bom;
  }
  return true;
}

// "Saving..." over the rows of a save that has run for a second; no Cancel, the save ends
// what it began.
void OpenSaveProgress(void* context, uint32_t rows) {
  EditorInstance* instance = Of(context);
  if (instance->document.saveProgress) return;
  auto* box = static_cast<ProgressDialog*>(TW_ALLOC(LPTR, sizeof(ProgressDialog)));
  if (!box) return;
  *box = ProgressDialog{};
  ProgressBind(box, instance->hwndTop ? instance->hwndTop : instance->hwndFrame);
  ProgressInit(box, 0, static_cast<int32_t>(rows), IDD_PROGRESS);
  ProgressSetText(box, "Saving...");
  // The save has run its second already: the box stands at the next step.
  box->lastTick = GetTickCount() - 1001;
  instance->document.saveProgress = box;
}

int StepSaveProgress(void* context, uint32_t row) {
  if (ProgressDialog* box = Of(context)->document.saveProgress) ProgressStep(box, row + 1);
  return 1;
}

void CloseSaveProgress(void* context) {
  EditorInstance* instance = Of(context);
  if (ProgressDialog* box = instance->document.saveProgress) {
    instance->document.saveProgress = nullptr;
    ProgressClose(box);
    TW_FREE(box);
  }
}

}  // namespace

void FillDocumentSaveHooks(EditorInstance* instance, TextIoHooks* hooks) {
  *hooks = TextIoHooks{};
  hooks->context = instance;
  hooks->ask = Ask;
  hooks->reload = ReloadAfterSave;
  hooks->conversionReport = ReportDocumentConversion;
  hooks->placeCaret = PlaceDocumentCaret;
  hooks->progressOpen = OpenSaveProgress;
  hooks->progressStep = StepSaveProgress;
  hooks->progressClose = CloseSaveProgress;
}

int RunDocumentEventMacro(EditorInstance* instance, int kind, int value, int* answer) {
  *answer = 0;
  MACRO_RUN_STATE* run = WindowMacroRun(instance);
  if (!run) return 0;
  const int32_t params[6] = {value, 0, 0, 0, 0, 0};
  if (!RunEventMacro(run, kind, params)) return 0;
  *answer = run->eventNotify;
  return 1;
}

bool SaveDocument(EditorInstance* instance, int kind, int automatic) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if ((document->partOfFile && kind != CMD_SAVE) || RefuseSaveOverCutFile(instance, edit->docPath, automatic) ||
      !ConfirmSaveOverLossyFile(instance, edit->docPath, automatic)) {
    instance->macroRun.lastResult = 0;
    return false;
  }
  // The save event macro runs before and after the write; before, it may do the save
  // itself.
  const bool eventMacro = !automatic && !document->partOfFile;
  int answer = 0;
  if (eventMacro && RunDocumentEventMacro(instance, DOCUMENT_EVENT_SAVE, 0, &answer) && answer == 1) return true;
  // The empty-file rule: a document saved empty may delete its file instead.
  bool deleteFile = false;
  if ((instance->config.live.fields.env.DeleteAtNull[0] & 1) && !document->partOfFile && IsDocumentEmpty(instance) &&
      FileExists(edit->docPath) && !automatic) {
    char text[1200];
    snprintf(text, sizeof text, "%s - is empty. Delete this file?", edit->docPath);
    int answer = ShowMessageEx(instance, text, nullptr, MB_ICONINFORMATION | MB_YESNOCANCEL | MB_SETFOREGROUND);
    if (answer == IDCANCEL) return false;
    deleteFile = answer == IDYES;
  }
  if (kind != CMD_SAVE_AS && !deleteFile && !CheckCharactersBeforeWrite(instance, automatic)) {
    instance->macroRun.lastResult = 0;
    return false;
  }
  SaveSetup setup;
  PrepareSave(instance, &setup);
  FillDocumentSaveHooks(instance, &setup.hooks);
  FileMan local;
  FileMan* man = DocumentReader(instance);
  if (!man) {
    InitFileMan(&local, &setup.owner);
    man = &local;
  }
  DocumentSave& save = setup.save;
  save.man = man;
  // The reader keeps the owner it was opened with: the save reopens it afterwards, and a
  // reader left with this call's owner would outlive it.
  if (man->owner) save.owner = man->owner;
  save.partOfFile = document->partOfFile;
  save.partOffset = document->partStart;
  save.partLength = document->partLength;
  if (document->saveLfOnly) save.encodeByte = MakeEncodeByte(edit->encodeByte, LINEEND_LF);
  save.accessWord = instance->config.live.fields.env.SharingMode;
  save.markModified = MarkModified;
  int result;
  if (deleteFile) {
    if (man == &local) CloseFileMan(&local);
    else CloseFileMan(man);
    result = DeleteFileText(edit->docPath) ? DOCUMENT_WRITE_OK : 0;
    if (!result) ShowFileError(instance, edit->docPath, GetLastError(), 0);
  } else {
    result = MakeBackupFile(&save, edit->docKind == 1 ? 3 : 0) ? WriteDocumentFile(&save, kind) : 0;
  }
  if (man == &local) CloseFileMan(&local);
  document->saveLfOnly = 0;
  if (!DocumentWritten(result)) return false;
  document->partLength = save.partLength;
  // A character the encoding lacks was written as its replacement: the file is not the
  // document, which stays modified (the text store told the user).
  document->lastSaveLossy = result == DOCUMENT_WRITE_LOSSY;
  SetWindowModified(instance, document->lastSaveLossy ? 1 : 0);
  document->autoSaveRequest = 0;
  // Written to another file than the one it was cut from: that file holds all of it.
  if (document->linesNotLoaded) ForgetDocumentCut(instance);
  // Written as the user said, or to another file: the file holds the document now.
  ForgetDocumentLoss(instance);
  edit->encodeByte = instance->doc.text.encoding;
  edit->docKind = IsUrlName(edit->docPath) ? 4 : 0;
  NoteOwnFileAccess(instance);
  // After a fault the window is not to be trusted with more than the write itself.
  if (g_fEmergencySave) return true;
  UpdateWindowTitle(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  if (eventMacro) RunDocumentEventMacro(instance, DOCUMENT_EVENT_SAVE, 1, &answer);
  return true;
}

bool SaveCommand(EditorInstance* instance, int kind) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if (document->partOfFile && kind != CMD_SAVE) {
    ShowMessage(instance, "When opened part of file, can not save except overwrite save.");
    return false;
  }
  document->saveLfOnly = 0;
  if (CheckFileChangedOutside(instance, 1) == OUTSIDE_CANCELLED) return false;
  if (instance->currentDirectory[0] && !SetCurrentDirectoryText(instance->currentDirectory)) {
    ShowMessage(instance, "Can not change to current folder.\n[Updated] flag has been set.");
    SetWindowModified(instance, 1);
    UpdateWindowTitle(instance);
    if (kind != CMD_SAVE_AS) return false;
  }
  if (kind != CMD_SAVE_AS && RefuseSaveOverCutFile(instance, edit->docPath, 0)) {
    instance->macroRun.lastResult = 0;
    return false;
  }
  if (edit->readOnly && kind != CMD_SAVE_AS) {
    ShowMessageId(instance, IDS_READ_ONLY_SAVE);
    return false;
  }
  if (!edit->docPath[0]) {
    if (kind == CMD_SAVE_LF_ONLY) document->saveLfOnly = 1;
    kind = CMD_SAVE_AS;
  }
  if (_strnicmp(edit->docPath, "http", 4) == 0) kind = CMD_SAVE_AS;
  if (kind == CMD_SAVE_LF_ONLY) {
    document->saveLfOnly = 1;
    kind = CMD_SAVE;
  }
  if (kind == CMD_SAVE) return SaveDocument(instance, CMD_SAVE, 0);

  // Save As.
  FileDialogContext* fd = &instance->fileDialog;
  uint8_t lfOnly = document->saveLfOnly;
  if (RunWindowFileDialog(instance, FDMODE_SAVEAS) != 1 || !fd->path[0]) {
    instance->macroRun.lastResult = 0;
    return false;
  }
  document->saveLfOnly = lfOnly;
  return SaveDocumentAs(instance, fd->path, fd->encode);
}

bool SaveDocumentAs(EditorInstance* instance, const char* name, uint8_t encode) {
  EditPart* edit = &instance->edit;
  char chosen[1040];
  lstrcpynA(chosen, name, sizeof chosen);
  size_t n = strlen(chosen);
  while (n && chosen[n - 1] == '.') chosen[--n] = 0;
  char full[1040];
  if (!IsUrlName(chosen) && !GetFullPathNameText(chosen, sizeof full, full, nullptr)) {
    ShowMessageId(instance, IDS_INVALID_FILE_NAME);
    return false;
  }
  if (IsUrlName(chosen)) lstrcpynA(full, chosen, sizeof full);
  else if (!DocumentPathUsable(instance, full)) return false;
  char oldPath[sizeof edit->docPath], oldFolder[sizeof instance->currentDirectory];
  lstrcpynA(oldPath, edit->docPath, sizeof oldPath);
  lstrcpynA(oldFolder, instance->currentDirectory, sizeof oldFolder);
  lstrcpynA(edit->docPath, full, sizeof edit->docPath);
  char* last = LastPathSeparator(full);
  if (last && !IsUrlName(full)) {
    *last = 0;
    lstrcpynA(instance->currentDirectory, full, sizeof instance->currentDirectory);
  }
  if (encode) {
    uint8_t chosenByte = encode;
    UpdateEncodingFlags(instance, edit->encodeByte, chosenByte & ENCODE_KIND_MASK, 0);
    edit->encodeByte = (chosenByte & 0xC0) ? chosenByte : MakeEncodeByte(chosenByte, edit->encodeByte);
  }
  const uint8_t oldReadOnly = edit->readOnly;
  edit->readOnly = 0;
  // The document was the old file's: the window's reader (if it kept the file) lets go.
  FreeStartDocument(instance);
  if (!SaveDocument(instance, CMD_SAVE_AS, 0)) {
    lstrcpynA(edit->docPath, oldPath, sizeof edit->docPath);
    lstrcpynA(instance->currentDirectory, oldFolder, sizeof instance->currentDirectory);
    edit->readOnly = oldReadOnly;
    UpdateWindowTitle(instance);
    return false;
  }
  return true;
}

void EmergencySaveAfterCrash(EditorInstance* instance) {
  EditPart* edit = &instance->edit;
  // The debug report and the file dialog's preview stay away from now on, and no timer
  // runs into the broken state while the dialog's loop turns.
  g_fEmergencySave = 1;
  BlockEditorTimers(1);
  UndoBufferFree(&instance->undo);
  char text[600];
  LoadStringInternal(IDS_CRASH_SAVE_WARNING, text, sizeof text);
  HWND owner = instance->hwndFrame && IsWindow(instance->hwndFrame) ? instance->hwndFrame : nullptr;
  ++g_nOpenBoxCount;
  PlatformMessageBoxA(owner, text, nullptr, MB_ICONWARNING);
  if (!edit->docPath[0]) {
    char documents[1040];
    if (GetMyDocumentsFolder(instance, documents, sizeof documents) > 0 && SetCurrentDirectoryText(documents))
      lstrcpynA(instance->currentDirectory, documents, sizeof instance->currentDirectory);
  }
  LoadStringInternal(IDS_CRASH_SAVE_NAME, edit->docPath, sizeof edit->docPath);
  // Never delete the file for an empty document, and keep no handle on what was written.
  EnvFields& env = instance->config.live.fields.env;
  env.DeleteAtNull[0] = 0;
  env.SharingMode = 0;
  SaveCommand(instance, CMD_SAVE_AS);
  --g_nOpenBoxCount;
  ReleaseTabGroupRef(instance);
  if (instance->hwndFrame) TabGroupRemoveWindow(instance, instance->hwndFrame);
}

void AppendSaveCommand(EditorInstance* instance, const char* name, uint8_t encode) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if (document->partOfFile) {
    if (name) instance->macroRun.lastResult = 0;
    else SaveCommand(instance, CMD_APPEND_SAVE);  // which says why a part of a file cannot be saved so
    return;
  }
  document->saveLfOnly = 0;
  FileDialogContext* fd = &instance->fileDialog;
  if (instance->currentDirectory[0]) SetCurrentDirectoryText(instance->currentDirectory);
  char path[sizeof fd->path];
  if (!name) {
    if (RunWindowFileDialog(instance, FDMODE_APPENDSAVE) != 1 || !fd->path[0]) {
      instance->macroRun.lastResult = 0;
      return;
    }
    lstrcpynA(path, fd->path, sizeof path);
  } else {
    lstrcpynA(path, name, sizeof path);
    if (encode) fd->encode = encode;
  }
  TextIoSettings settings = {};
  FileManOwner owner = {};
  FillDocumentIoSettings(instance, &settings, &owner);
  FileMan man;
  InitFileMan(&man, &owner);
  DWORD error = OpenFileManForWrite(&man, path);
  if (!IsFileManOpen(&man)) {
    ShowFileError(instance, path, error, 0);
    instance->macroRun.lastResult = 0;
    return;
  }
  uint8_t chosen = fd->encode ? fd->encode : edit->encodeByte;
  // The file's own mark decides for UTF-16 and is never written a second time.
  unsigned char head[2] = {};
  DWORD got = 0;
  ReadFile(man.handle, head, 2, &got, nullptr);
  if (!(fd->encode & ENCODE_KIND_MASK) && got == 2 && head[0] == 0xFF && head[1] == 0xFE)
    chosen = MakeEncodeByte(ENC_UTF16LE, chosen & 0xC0);
  const int kind = chosen & ENCODE_KIND_MASK;
  int64_t end = FileManGetSize(&man);
  if (kind != ENC_UTF16LE && kind != ENC_UTF16BE && end > 0) {
    unsigned char last = 0;
    FileManSeek(&man, end - 1, FILE_BEGIN, __LINE__);
    if (ReadFile(man.handle, &last, 1, &got, nullptr) && got == 1 && last == 0x1A) end--;
  }
  FileManSeek(&man, end, FILE_BEGIN, __LINE__);

  SaveContext context = {};
  context.instance = instance;
  TextIoHooks hooks = {};
  hooks.context = instance;
  hooks.ask = Ask;
  context.text.text = &instance->doc.text;
  context.text.settings = &settings;
  context.text.hooks = &hooks;
  // The save loop notes the mark it wrote as the document's; this write is not the
  // document's file.
  const uint8_t hadBom = instance->doc.text.hasBom;
  const int written = SaveTextWriter(&context.text, &man, chosen, 2);
  instance->doc.text.hasBom = hadBom;
  if (!written && context.text.outcome != DOCUMENT_WRITE_FAILED && context.text.outcome != DOCUMENT_WRITE_STOPPED)
    ShowFileWriteError(instance, 4, __LINE__, &g_FileIoError);
  if (!written) instance->macroRun.lastResult = 0;
  // Characters the encoding lacks went out as replacements: what the document holds is
  // not all in any file.
  if (context.text.outcome == DOCUMENT_WRITE_LOSSY) {
    SetWindowModified(instance, 1);
    UpdateWindowTitle(instance);
  }
  if (!CloseFileMan(&man)) ShowFileWriteError(instance, 4, __LINE__, &g_FileIoError);
}

// --- automatic saving ---------------------------------------------------------------------

namespace {

// The drive of the window's folder is a removable one (a letter drive only).
bool OnRemovableDrive(EditorInstance* instance) {
  const char* folder = instance->currentDirectory[0] ? instance->currentDirectory : instance->edit.docPath;
  if (!folder[0] || folder[1] != ':') return false;
  WCHAR root[4] = {static_cast<WCHAR>(folder[0]), L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_REMOVABLE;
}

// The auto-save copy: the document in its encoding, written beside the file, into the
// temporary folder or into the configured folder by "TempAutoSave"; the file itself and
// the document's state are not touched. The copy's name is kept for the next round.
bool WriteAutoSaveCopy(EditorInstance* instance) {
  SaveSetup setup;
  PrepareSave(instance, &setup);
  // No question and no reload: the copy is not the document's file.
  setup.settings.noPrompt = 1;
  const EnvFields& env = instance->config.live.fields.env;
  setup.backup.autoSavePlace = env.TempAutoSave;
  lstrcpynA(setup.backup.autoSaveFolder, env.TempAutoSaveFolder, sizeof setup.backup.autoSaveFolder);
  FileMan local;
  InitFileMan(&local, &setup.owner);
  setup.save.man = &local;
  const uint8_t encoding = instance->doc.text.encoding, hadBom = instance->doc.text.hasBom;
  int written = SaveDocumentCopy(&setup.save, instance->document.autoSaveCopy, 0);
  // The save loop notes what it wrote as the document's own; this was a copy.
  instance->doc.text.encoding = encoding;
  instance->doc.text.hasBom = hadBom;
  CloseFileMan(&local);
  return written != 0 || setup.context.text.outcome == DOCUMENT_WRITE_LOSSY;
}

}  // namespace

// --- a save's temporary files --------------------------------------------------------------

namespace {

const char kSaveTempKey[] = "SaveTemp";

// A name a save gives its temporary files: only such files are deleted from a note.
bool IsSaveTemporaryName(const char* path) {
  const char* slash = strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  const size_t n = strlen(name);
  const bool prefix = _strnicmp(name, "SAV", 3) == 0 || _strnicmp(name, "TARP", 4) == 0;
  return prefix && n > 4 && _stricmp(name + n - 4, ".tmp") == 0;
}

// The noted paths, as the settings hold them.
std::vector<std::string> NotedSaveTemporaries(HKEY key) {
  std::vector<std::string> paths;
  for (DWORD i = 0;; ++i) {
    char name[MAX_PATH * 3];
    DWORD size = sizeof name;
    if (RegistryApi.EnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    paths.push_back(name);
  }
  return paths;
}

}  // namespace

void NoteSaveTemporary(const char* path, int made) {
  if (!path || !path[0]) return;
  HKEY key = OpenSettingsKey(kSaveTempKey, made ? 1 : 0);
  if (!key) return;
  if (made) WriteSettingDword(key, path, GetCurrentProcessId());
  else RegistryApi.DeleteValue(key, path);
  CloseSettingsKey(key);
}

bool SaveTemporariesLeft() {
  HKEY key = OpenSettingsKey(kSaveTempKey, 0);
  if (!key) return false;
  bool left = false;
  for (const std::string& path : NotedSaveTemporaries(key))
    left = left || (IsSaveTemporaryName(path.c_str()) && FileExists(path.c_str()));
  CloseSettingsKey(key);
  return left;
}

int DeleteLeftSaveTemporaries() {
  HKEY key = OpenSettingsKey(kSaveTempKey, 0);
  if (!key) return 0;
  int deleted = 0;
  for (const std::string& path : NotedSaveTemporaries(key)) {
    if (IsSaveTemporaryName(path.c_str()) && FileExists(path.c_str()) && DeleteFileText(path.c_str())) ++deleted;
    RegistryApi.DeleteValue(key, path.c_str());
  }
  CloseSettingsKey(key);
  return deleted;
}

int WriteDocumentCopy(EditorInstance* instance, char* path) {
  SaveSetup setup;
  PrepareSave(instance, &setup);
  setup.settings.noPrompt = 1;
  FileMan local;
  InitFileMan(&local, &setup.owner);
  setup.save.man = &local;
  const uint8_t encoding = instance->doc.text.encoding, hadBom = instance->doc.text.hasBom;
  path[0] = 0;
  const int written = SaveDocumentCopy(&setup.save, path, 1);
  // As for the auto-save copy: what was written is not the document's own file.
  instance->doc.text.encoding = encoding;
  instance->doc.text.hasBom = hadBom;
  CloseFileMan(&local);
  return written != 0 && path[0] ? 1 : 0;
}

void ScheduleAutoSave(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  if (!env.TempAutoSave) {
    if (!instance->edit.docPath[0]) return;
    if (!env.FloppyAutoSave && OnRemovableDrive(instance)) return;
  }
  instance->document.autoSaveRequest = 1;
  if (env.AutoSaveTime) {
    instance->document.autoSavePending = 1;
    StartEditorTimer(instance, TIMER_AUTO_SAVE, env.AutoSaveTime * 1000u);
  } else if (instance->hwndClient) {
    // Not from inside the edit that asked: the save pages rows in and out, which an
    // edit under way (a replace-all, a paste) must not meet. It runs right after it.
    PostMessageW(instance->hwndClient, WMX_AUTOSAVE, 0, 0);
  } else {
    AutoSaveNow(instance);
  }
}

bool AutoSaveNow(EditorInstance* instance) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  const EnvFields& env = instance->config.live.fields.env;
  document->autoSavePending = 0;
  StopEditorTimer(instance, TIMER_AUTO_SAVE);
  // A saved document has nothing to save; the save would only move the file's time.
  if (!edit->modified) return false;
  if (edit->docPath[0] && (IsNulDeviceName(edit->docPath) || HasInvalidFileNameChars(edit->docPath))) return false;
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (IsDocumentEmpty(instance) || edit->docKind == 2 || edit->docKind == 4 || IsUrlName(edit->docPath) ||
      document->partOfFile || (helper && helper->macroState) || instance->macroRun.running)
    return false;
  if (env.TempAutoSave) {
    bool done = WriteAutoSaveCopy(instance);
    if (done) document->autoSaveRequest = 0;
    return done;
  }
  if (!edit->docPath[0] || (!env.FloppyAutoSave && OnRemovableDrive(instance))) return false;
  if (instance->currentDirectory[0] && !SetCurrentDirectoryText(instance->currentDirectory)) return false;
  // Unless an automatic save counts as a real one, the changed-line marks stay and the
  // document still shows as changed: the user has not saved it.
  EnvFields& live = instance->config.live.fields.env;
  const uint8_t clearMarks = live.ClrUpdMark;
  if (!env.ClearUpdates) live.ClrUpdMark = 0;
  const bool saved = SaveDocument(instance, CMD_SAVE, 1);
  live.ClrUpdMark = clearMarks;
  if (saved) document->autoSaveRequest = 0;
  if (saved && !env.ClearUpdates) {
    SetWindowModified(instance, 1);
    UpdateWindowTitle(instance);
  }
  return saved;
}

bool AutoSaveMessage(EditorInstance* instance) {
  if (!instance->document.autoSaveRequest) {
    instance->document.autoSavePending = 0;
    return false;
  }
  return AutoSaveNow(instance);
}

