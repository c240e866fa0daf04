// Getting the named file into the window: the reader opened with the right access and
// sharing (and the question when another program denies writing), the load, the reload
// in place, and the Open and Load commands.
#include <stdio.h>

#include "platform/ShellServices.h"
#include "shell/ShellPaths.h"
#include <string.h>

#include <shlobj.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "window/WindowParts.h"
#include "shell/RecentFiles.h"
#include "app/StartDocument.h"
#include "shell/WindowPlacement.h"
#include "window/WindowView.h"
#include "files/EncodingKinds.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "text/TextLoad.h"
#include "webpage/WebPage.h"
#include "window/FocusCaret.h"
#include "window/TextWindowSetup.h"
#include "shell/WindowDoc.h"
#include "platform/EnvSwitchBits.h"

DWORD g_dwLastOwnFileTick = 0;

namespace {

// "Sharing" as the reader's share bits: 0 shares both, 16 nothing, 32 reading, 48 writing.
uint32_t ShareBits(int sharing) {
  switch (sharing) {
    case 16: return FILEMAN_SHARE_EXCLUSIVE;
    case 32: return FILEMAN_SHARE_DENY_WRITE;
    case 48: return FILEMAN_SHARE_DENY_READ;
    default: return FILEMAN_SHARE_DENY_NONE;
  }
}

bool IsSystemWinIni(EditorInstance* instance) {
  const char* path = instance->edit.docPath;
  const char* name = LastPathSeparator(path);
  if (!name || _stricmp(name + 1, "win.ini") != 0) return false;
  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  return n && static_cast<size_t>(name - path) == n && _strnicmp(path, windows, n) == 0;
}

void SetFolderFromPath(EditorInstance* instance) {
  const char* path = instance->edit.docPath;
  if (!path[0] || IsUrlName(path)) return;
  lstrcpynA(instance->currentDirectory, path, sizeof instance->currentDirectory);
  char* last = LastPathSeparator(instance->currentDirectory);
  if (last) {
    if (last > instance->currentDirectory && last[-1] == ':') last[1] = 0;
    else *last = 0;
    SetCurrentDirectoryText(instance->currentDirectory);
  }
}

void CaretToTop(EditorInstance* instance) {
  if (!instance->caret.text) return;
  MoveCaretTo(&instance->caret, 0, 0, 0);
}

}  // namespace

bool HasInvalidFileNameChars(const char* path) {
  for (const char* p = path; *p; ++p) {
    if (IsDBCSLeadByteEx(932, static_cast<BYTE>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (strchr("<>*?\"|", *p)) return true;
  }
  const char* last = LastPathSeparator(path);
  return (last ? last[1] : path[0]) == ':';
}

bool IsNulDeviceName(const char* path) {
  const char* last = LastPathSeparator(path);
  return _stricmp(last ? last + 1 : path, "nul") == 0;
}

void SetDefaultEncoding(EditorInstance* instance) {
  uint8_t byte = instance->config.live.fields.env.DefaultEncode;
  if (byte == ENC_EUCJP || byte == ENC_JIS) byte |= LINEEND_LF;
  instance->edit.encodeByte = byte;
  instance->doc.text.encoding = byte;
}

void UpdateEncodingFlags(EditorInstance* instance, int oldKind, int newKind, int applyBomDefault) {
  EditPart* edit = &instance->edit;
  if (newKind == 0) newKind = edit->encodeByte & ENCODE_KIND_MASK;
  bool unicodeWide = newKind == ENC_UTF16LE || newKind == ENC_UTF16BE || newKind == ENC_UTF32LE || newKind == ENC_UTF32BE;
  if ((oldKind & ENCODE_KIND_MASK) != (newKind & ENCODE_KIND_MASK)) edit->bom = unicodeWide ? 1 : 0;
  int mode = instance->config.live.fields.env.DefaultEncodeOption & 3;
  if (applyBomDefault && mode) edit->bom = mode == 1 ? 1 : mode == 2 ? 0 : unicodeWide ? 1 : 0;
  instance->doc.text.hasBom = edit->bom;
}

void RememberFileTime(EditorInstance* instance) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  DocumentPart* document = &instance->document;
  WIDETEXT w;
  if (instance->edit.docPath[0] && !IsUrlName(instance->edit.docPath) &&
      GetFileAttributesExW(WideTextOf(&w, instance->edit.docPath), GetFileExInfoStandard, &data))
    document->fileTime = data.ftLastWriteTime;
  else
    document->fileTime = FILETIME{0, 0};
}

void NoteOwnFileAccess(EditorInstance* instance) {
  RememberFileTime(instance);
  g_dwLastOwnFileTick = GetTickCount();
  AddToRecentDocuments(instance);
  // The file history and its recent-file records follow every open and save.
  if (!instance->shared.link.view || !instance->edit.docPath[0]) return;
  RecentDocument doc = {};
  doc.name = instance->edit.docPath;
  doc.folder = instance->currentDirectory;
  doc.kind = instance->edit.docKind;
  doc.encoding = instance->edit.encodeByte;
  doc.codePage = GetACP();
  RecentOptions options = {};
  const EnvFields& env = instance->config.live.fields.env;
  options.lastWinPos = env.LastWinPos;
  UpdateRecentFileEntry(&instance->shared.link, &doc, &options, nullptr, nullptr);
}

void AddToRecentDocuments(EditorInstance* instance) {
  const EditPart& edit = instance->edit;
  if (!edit.docPath[0]) return;
  if (edit.docKind == 4) {
    NotePageOpened(instance);
    return;
  }
  // An address is the network add-in's: the system's list is of files on this machine.
  if (IsUrlName(edit.docPath) || !instance->config.live.fields.env.RecentDocs) return;
  // The list takes code-page text: a name with an escape char would be written there as
  // another, wrong name.
  if (strchr(edit.docPath, ESCAPE_LEAD)) return;
  SHAddToRecentDocs(SHARD_PATHA, edit.docPath);
}

namespace {

RecentDocument RecentDocumentOf(EditorInstance* instance) {
  RecentDocument doc = {};
  doc.name = instance->edit.docPath;
  doc.folder = instance->currentDirectory;
  doc.kind = instance->edit.docKind;
  doc.encoding = instance->edit.encodeByte;
  doc.codePage = GetACP();
  return doc;
}

}  // namespace

void StoreCaretInHistory(EditorInstance* instance) {
  if (!instance->shared.link.view || !instance->edit.docPath[0] || !instance->doc.text.rows) return;
  const RecentDocument doc = RecentDocumentOf(instance);
  RecentOptions options = {};
  options.lastWinPos = instance->config.live.fields.env.LastWinPos;
  TextView* v = &instance->caret;
  RecentView view = {};
  view.line = static_cast<int>(RowToLineNumber(&instance->doc.text, v->nRow));
  view.column = static_cast<int>(RowColToLineOffset(v, v->nRow, v->nCol));
  view.row = static_cast<int>(v->nRow);
  view.rowPositionLow = v->nCol & 0xFF;
  RECT r;
  int maximised = 0;
  if ((options.lastWinPos & 2) && instance->hwndFrame && GetFramePlacementForSave(instance->hwndFrame, &r, &maximised)) {
    view.window[0] = r.left;
    view.window[1] = r.top;
    view.window[2] = r.right - r.left;
    view.window[3] = r.bottom - r.top;
    view.window[4] = maximised ? 3 : 2;
  }
  StoreViewInHistory(&instance->shared.link, &doc, &options, &view);
}

void RestoreCaretFromHistoryOf(EditorInstance* instance) {
  TextPageStore* store = instance->doc.text.store;
  if (!instance->shared.link.view || !store || !instance->caret.text) return;
  const RecentDocument doc = RecentDocumentOf(instance);
  int column = 0;
  const int lastLine = static_cast<int>(RowToLineNumber(&instance->doc.text, store->lastRow));
  const int line = RestoreCaretFromHistory(&instance->shared.link, &doc, instance->config.live.fields.config.more.SaveLastPos,
                                           instance->edit.selection != 0, lastLine, &column);
  if (line <= 0) return;
  uint32_t row = static_cast<uint32_t>(line), offset = static_cast<uint32_t>(column);
  TextLineColToRowCol(&instance->doc.text, &row, &offset);
  MoveWindowCaretTo(instance, row, static_cast<int32_t>(offset));
}

int OpenDocumentFile(EditorInstance* instance, int* readOnly) {
  const EnvFields& env = instance->config.live.fields.env;
  EditPart* edit = &instance->edit;
  OpenRequest* request = &instance->document.request;
  int sharing = env.SharingMode;
  if (IsSystemWinIni(instance) || (*readOnly && sharing == 32)) sharing = 0;
  if (request->partial && sharing == 0) sharing = 32;
  instance->document.fileTime = FILETIME{0, 0};
  FileMan* reader = PrepareDocumentReader(instance);
  if (!reader) {
    ShowInternalError(instance, __LINE__);
    return 3;
  }
  const char* name = edit->docPath;
  // An address is fetched by the reader through the network add-in: it is never a new file.
  const bool address = IsUrlName(name) != 0;
  // "Trouble" bit 0: a UNC document keeps no folder of its own.
  if ((g_dwTroubleFlags & 1) && name[0] == '\\' && name[1] == '\\') instance->currentDirectory[0] = 0;
  if (!address && !FileExists(name)) return 3;  // a new file: made by the first save
  if (!address) {
    // The name as the file system spells it (the title and the histories show that).
    char folder[sizeof edit->docPath], file[sizeof edit->docPath];
    lstrcpynA(folder, edit->docPath, sizeof folder);
    if (char* last = LastPathSeparator(folder)) {
      lstrcpynA(file, last + 1, sizeof file);
      last[last > folder && last[-1] == ':' ? 1 : 0] = 0;
      if (ResolveExistingPath(folder, sizeof folder, file, sizeof file, 1)) {
        const size_t n = strlen(folder);
        snprintf(edit->docPath, sizeof edit->docPath, "%s%s%s", folder, n && folder[n - 1] == '\\' ? "" : "\\", file);
      }
    }
  }
  DWORD attributes = GetFileAttributesText(name);
  bool readOnlyFile = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
  // A page shown as a page is read as the text its markup makes, never written back.
  const uint8_t webMode = instance->document.request.webMode;
  const uint32_t openFlags = webMode == 2 ? FILEMAN_CONVERT_PAGE
                             : webMode == 3 ? FILEMAN_CONVERT_PAGE | FILEMAN_FETCH_ALWAYS
                                            : 0;
  if (openFlags) readOnlyFile = true;
  // First the writable open: the file is then known to be ours to write.
  if (!*readOnly && !readOnlyFile) {
    OpenFileMan(reader, name, ShareBits(sharing) | FILEMAN_READWRITE, 1, 0, nullptr);
    if (IsFileManOpen(reader)) {
      if (sharing == 32) {
        CloseFileMan(reader);
        OpenFileMan(reader, name, ShareBits(32) | FILEMAN_READ, 1, 0, nullptr);
      }
      *readOnly = 0;
      reader->openedByWindow = 0;
      return IsFileManOpen(reader) ? 1 : 3;
    }
  }
  for (;;) {
    int opened = OpenFileMan(reader, name, ShareBits(sharing) | FILEMAN_READ, 1, openFlags, nullptr);
    if (opened == 2 && (address || FileExists(name))) return 2;
    if (IsFileManOpen(reader)) break;
    if (!address && !FileExists(name)) return 3;
    if (sharing != 0) {
      sharing = 0;
      continue;
    }
    ShowFileError(instance, name, reader->lastError, 0);
    edit->docPath[0] = 0;
    if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
    return 3;
  }
  // Open for reading only.
  reader->openedByWindow = 1;
  if (*readOnly && !readOnlyFile) return 1;
  *readOnly = 1;
  if (!readOnlyFile) {
    // "Show prompt if shared other process": bit 1 of the value, kept inverted.
    bool ask = env.NewFilePrompt[1] != 0;
    // A running macro may have chosen for itself (seterrormode 2), whichever window it runs in.
    const TarnwickSharedMem* helper = instance->shared.link.helper;
    const TarnwickShareMem2ex* view = instance->shared.link.view;
    if (helper && helper->macroState && view) {
      const uint32_t rule = (static_cast<uint32_t>(view->macroOpenOptions) >> 12) & 0xF;
      if (rule) ask = rule == 1;
    }
    if (instance->macroRun.running && instance->macroRun.errorsOff) ask = false;
    if (ask) {
      char text[1400];
      snprintf(text, sizeof text,
               "%s\n\nThis file is write-denied by other process (other program) or file security\n\nDo you open by force?",
               name);
      // Its Help button asks the window for the question's topic.
      constexpr int32_t kWriteDeniedHelpTopic = 49450;
      const int32_t keptContext = instance->client.helpContext;
      instance->client.helpContext = kWriteDeniedHelpTopic;
      int answer = ShowMessageEx(instance, text, nullptr, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2 | MB_HELP);
      instance->client.helpContext = keptContext;
      if (answer == IDYES) *readOnly = 0;
      instance->document.writeDeniedAsked = 1;
      instance->document.writeDeniedNo = answer != IDYES;
      instance->macroRun.lastResult = 0;
    }
  }
  return 1;
}

int OpenDocumentInWindow(EditorInstance* instance, int viewFlag, int reload) {
  (void)viewFlag;
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if (!IsUrlName(edit->docPath)) {
    char full[sizeof edit->docPath];
    if (edit->docPath[0] && GetFullPathNameText(edit->docPath, sizeof full, full, nullptr))
      lstrcpynA(edit->docPath, full, sizeof full);
    SetFolderFromPath(instance);
  }
  int readOnly = document->request.readOnly;
  int opened = OpenDocumentFile(instance, &readOnly);
  if (opened == 2) {
    FreeStartDocument(instance);
    return 2;
  }
  instance->client.browseMode = document->request.browse ? CARET_BROWSE_CARETLESS : CARET_BROWSE_OFF;
  ForceFreeCursor(instance, instance->client.browseMode);
  if (opened == 3) {
    // A new file (or one that could not be read: its name is gone then).
    FreeStartDocument(instance);
    char name[sizeof edit->docPath];
    lstrcpynA(name, edit->docPath, sizeof name);
    ClearDocumentView(instance, 0);
    if (name[0] && edit->docPath[0] == 0) {
      // ClearDocumentView forgot the name; a new file keeps it, so that its first save
      // makes the file the user asked for.
      lstrcpynA(edit->docPath, name, sizeof edit->docPath);
      SetFolderFromPath(instance);
      edit->docKind = 1;
    }
    if (document->request.encoding) {
      edit->encodeByte = document->request.encoding;
      instance->doc.text.encoding = edit->encodeByte;
    }
    UpdateWindowTitle(instance);
    return 1;
  }
  if (edit->docKind != 4) edit->docKind = 0;
  instance->document.autoSaveRequest = 0;
  SetWindowModified(instance, 0);
  if (!reload) edit->readOnly = static_cast<uint8_t>(readOnly);
  document->noMoreChecks = reload ? document->noMoreChecks : 0;
  bool keepOpen = instance->config.live.fields.env.SharingMode != 0 && !IsSystemWinIni(instance);
  document->restoreCaretPending = 0;
  if (!BeginDocumentLoad(instance, document->request.encoding, keepOpen)) {
    ClearDocumentView(instance, 0);
    return 0;
  }
  NoteOwnFileAccess(instance);
  if (!document->caretPlacedByLoad) CaretToTop(instance);
  // A fresh open (not a reload, no jump asked for) starts where the file was left: now,
  // or once the text that arrives in the background stands.
  if (!reload && !instance->startJumpLine && edit->docKind == 0 && !document->caretPlacedByLoad) {
    if (IsDocumentLoading(instance)) document->restoreCaretPending = 1;
    else RestoreCaretFromHistoryOf(instance);
  }
  UpdateWindowTitle(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return 1;
}

void ReloadDocumentInPlace(EditorInstance* instance, int keepEncoding) {
  uint32_t row = instance->caret.text ? instance->caret.nRow : 0;
  int32_t column = instance->caret.text ? instance->caret.nDispCol : 0;
  DocumentPart* document = &instance->document;
  int noMore = document->noMoreChecks;
  uint8_t encodeByte = instance->edit.encodeByte;
  if (!keepEncoding && (instance->config.live.fields.env.SpecialFlags & SPECIAL_RELOAD_DEFAULT_ENCODING))
    encodeByte = instance->config.live.fields.env.DefaultEncode;
  document->request.encoding = encodeByte & ENCODE_KIND_MASK;
  document->request.partial = document->partOfFile;
  document->request.partStart = document->partStart;
  document->request.partLength = document->partLength;
  // The read-only a cut brought goes with the cut: a reload that loads the whole file is
  // writable, one that cuts it again is read-only again.
  uint8_t readOnly = instance->edit.readOnly && !document->readOnlyForCut;
  document->request.readOnly = readOnly;
  document->writeDeniedAsked = 0;
  OpenDocumentInWindow(instance, 0, 1);
  // A file another program denies writing, which the user would not open by force, stays
  // read-only whatever the document was before.
  instance->edit.readOnly = readOnly || (document->writeDeniedAsked && document->writeDeniedNo);
  HoldCutDocumentReadOnly(instance);
  document->noMoreChecks = noMore;
  UpdateWindowTitle(instance);
  // The caret goes back where it was, or to the end when the text became shorter.
  if (instance->caret.text && !(instance->pLoad && instance->pLoad->loading) && !document->caretPlacedByLoad) {
    int32_t rows = instance->doc.text.store->rowCount;
    if (row + 1 >= static_cast<uint32_t>(rows)) {
      // Shorter now: the end of the last row before the end-of-file row.
      row = rows > 1 ? static_cast<uint32_t>(rows - 2) : 0;
      MoveCaretTo(&instance->caret, row, rows > 1 ? static_cast<int32_t>(RowLength(&instance->doc.text.rows[row])) : 0, 0);
    } else {
      MoveCaretToColumn(&instance->caret, row, column, 0);
    }
  }
}

bool ReloadCommand(EditorInstance* instance, int newEncoding, uint8_t encodeByte) {
  EditPart* edit = &instance->edit;
  if (!edit->docPath[0]) {
    MessageBeep(MB_ICONHAND);
    return false;
  }
  if (edit->modified) {
    char caption[1040];
    lstrcpynA(caption, edit->docPath, sizeof caption);
    if (instance->hwndTop) SetForegroundWindow(instance->hwndTop);
    if (AppMessageBox(instance, nullptr, "Do you wish to cancel all updates?", caption,
                      MB_ICONWARNING | MB_YESNO | MB_SETFOREGROUND) != IDYES)
      return false;
  }
  if (newEncoding) {
    edit->encodeByte = encodeByte;
    instance->doc.text.encoding = encodeByte;
  }
  ReloadDocumentInPlace(instance, newEncoding || instance->macroRun.running);
  return true;
}

namespace {

// Each path the open dialog returned: the first of a multi-selection list is a folder
// when more follow.
int ForEachChosenPath(EditorInstance* instance, int load) {
  FileDialogContext* fd = &instance->fileDialog;
  const char* p = fd->path;
  char first[1040];
  const char* rest = p;
  int opened = 0;
  while (*rest) {
    if (!ParseFileArgument(rest, first, sizeof first - 1, &rest) || !first[0]) break;
    instance->document.request.encoding = fd->encode;
    instance->document.request.readOnly = fd->readOnly;
    // An address typed into the dialog's name box is fetched as the dialog said.
    instance->document.request.webMode = fd->urlMode;
    if (load && opened == 0) {
      char full[1040];
      if (!GetFullPathNameText(first, sizeof full, full, nullptr)) lstrcpynA(full, first, sizeof full);
      ResetDocument(instance);
      lstrcpynA(instance->edit.docPath, full, sizeof instance->edit.docPath);
      if (OpenNamedFile(instance, 0, 0) == 2) ClearDocumentView(instance, 0);
    } else {
      if (!OpenOneName(instance, first, 1, load, 0, 1)) break;
    }
    ++opened;
  }
  memset(&instance->document.request, 0, sizeof instance->document.request);
  return opened;
}

}  // namespace

void OpenCommand(EditorInstance* instance, int partOfFile) {
  instance->document.openOrigin = 1;
  FileDialogContext* fd = &instance->fileDialog;
  // The dialog in its part-of-file form; the open routine then asks for each file's part.
  fd->partOfFile = partOfFile ? 1 : 0;
  if (RunWindowFileDialog(instance, FDMODE_OPEN) != 1) {
    if (instance->macroRun.lastResult != -3) instance->macroRun.lastResult = 0;
    UpdateWindowTitle(instance);
  } else {
    // The dialog's system menu may have switched the form on or off.
    if (fd->partOfFile) fd->partRequested = fd->partOpen = 1;
    ForEachChosenPath(instance, 0);
  }
  if (instance->currentDirectory[0]) SetCurrentDirectoryText(instance->currentDirectory);
  ResetOpenOptions(fd);
}

void LoadCommand(EditorInstance* instance) {
  if (!QueryCloseDocument(instance, 0, 0)) return;
  FileDialogContext* fd = &instance->fileDialog;
  if (RunWindowFileDialog(instance, FDMODE_CLOSEOPEN) != 1) {
    instance->macroRun.lastResult = 0;
    UpdateWindowTitle(instance);
    return;
  }
  ForEachChosenPath(instance, 1);
  ResetOpenOptions(fd);
}

namespace {

bool LoadFilePart(EditorInstance* instance, int64_t start) {
  DocumentPart* document = &instance->document;
  if (!QueryCloseDocument(instance, 0, 0)) return false;
  OpenRequest* request = &document->request;
  request->encoding = instance->edit.encodeByte & ENCODE_KIND_MASK;
  request->readOnly = instance->edit.readOnly;
  request->partial = 1;
  request->partStart = start;
  request->partLength = document->partLength;
  return OpenNamedFile(instance, 0, 0) == 1;
}

}  // namespace

bool LoadPreviousFilePart(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  if (instance->macroRun.running || !document->partOfFile || document->partStart <= 0) return false;
  // A part shorter than the one before it would reach before the file's start.
  int64_t start = document->partStart - document->partLength;
  if (start < 0) start = 0;
  if (!LoadFilePart(instance, start)) return false;
  int32_t rows = instance->doc.text.store ? instance->doc.text.store->rowCount : 0;
  if (instance->caret.text && rows > 1) {
    uint32_t last = static_cast<uint32_t>(rows - 2);
    MoveCaretTo(&instance->caret, last, static_cast<int32_t>(RowLength(&instance->doc.text.rows[last])), 0);
  }
  return true;
}

bool LoadNextFilePart(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  if (instance->macroRun.running || !document->partOfFile || !document->partTruncated) return false;
  if (!LoadFilePart(instance, document->partStart + document->partLength)) return false;
  CaretToTop(instance);
  return true;
}
