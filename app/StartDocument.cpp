#include "config/CommandNumbers.h"
#include "platform/CommandSend.h"
#include "app/StartDocument.h"

#include "app/OpenOptions.h"

#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "shell/RecentFiles.h"
#include "window/DocumentConfig.h"
#include "shell/EditorInstance.h"
#include "shell/LiveTimers.h"
#include "shell/WindowDoc.h"
#include "window/WindowView.h"
#include "shell/WindowWrappers.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/TimerIds.h"
#include "platform/WideApi.h"
#include "edit/CaretPlace.h"
#include "text/KeptSwap.h"
#include "text/TextLoad.h"
#include "window/MarkCommands.h"
#include "window/TextMessages.h"
#include "window/WindowLayout.h"

// What one load keeps while it runs: the text's reader, what the reader and the loader
// need of the window, and the path they read.
struct StartDocumentLoad {
  TextLoad load;
  FileMan reader;
  FileManOwner owner;
  TextIoSettings settings;
  TextIoHooks hooks;
  KeptSwap kept;                 // the kept swap file the load may take instead of the file
  int32_t loadBegun;
  char path[sizeof(EditPart::docPath)];
};

// Set by the start for its document only; the first load after it takes it.
static int s_loadWhole;

void LoadStartDocumentWhole(int on) { s_loadWhole = on; }

namespace {

EditorInstance* Of(void* context) { return static_cast<EditorInstance*>(context); }

void Repaint(void* context) {
  EditorInstance* instance = Of(context);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// Each step of a load that goes on in the background, and its end: the rows it laid out
// may be wider than the window (the bar shown as needed follows).
void StepDisplay(void* context, int) {
  Repaint(context);
  PostLayoutCheck(Of(context));
}

// A web page that is shown now lays the bars out as such.
void LoadFinished(void* context) {
  StepDisplay(context, 0);
  UpdateWebBrowseLayout(Of(context));
}

void RefreshTitle(void* context) { UpdateWindowTitle(Of(context)); }

// While a load runs, timer 9 takes its steps whenever a modal loop (a menu, a dialog) keeps
// the main loop from it, and the pointer over the text is the wait cursor. At its end the
// title comes up to date, the pointer takes the text's shape without waiting for a move,
// and timer 15 counts the whole document's characters for the status bar once.
void LoadingMode(void* context, int on) {
  EditorInstance* instance = Of(context);
  if (on) {
    StartEditorTimer(instance, TIMER_MODAL_LOAD, 100);
    RefreshMouseCursor();
    return;
  }
  StopEditorTimer(instance, TIMER_MODAL_LOAD);
  UpdateWindowTitle(instance);
  RefreshMouseCursor();
  if (instance->hwndClient && instance->statusBar.status) {
    instance->statusBar.pendingCounts |= 2;
    StartEditorTimer(instance, TIMER_STATUS_BAR, 150);
  }
}

int Ask(void* context, const char* text, UINT flags) { return ShowMessageEx(Of(context), text, nullptr, flags); }

// A jump the load's report asked for (the first illegal character, converted NUL or mixed
// line end).
void PlaceReportedCaret(void* context, uint32_t row, uint32_t column) {
  Of(context)->document.caretPlacedByLoad = 1;
  PlaceDocumentCaret(context, row, column);
}

}  // namespace

void FillDocumentLoadHooks(EditorInstance* instance, TextIoHooks* hooks) {
  *hooks = TextIoHooks{};
  hooks->context = instance;
  hooks->ask = Ask;
  hooks->showTop = Repaint;
  hooks->stepDisplay = StepDisplay;
  hooks->loadFinished = LoadFinished;
  hooks->refreshTitle = RefreshTitle;
  hooks->loadingMode = LoadingMode;
  hooks->askEncoding = AskDocumentEncoding;
  hooks->conversionReport = ReportDocumentConversion;
  hooks->reload = ReloadDocumentAs;
  hooks->placeCaret = PlaceReportedCaret;
}

FileMan* PrepareDocumentReader(EditorInstance* instance) {
  FreeStartDocument(instance);
  auto* s = static_cast<StartDocumentLoad*>(TW_ALLOC(LPTR, sizeof(StartDocumentLoad)));
  if (!s) return nullptr;
  lstrcpynA(s->path, instance->edit.docPath, sizeof s->path);
  FillDocumentIoSettings(instance, &s->settings, &s->owner);
  FillDocumentLoadHooks(instance, &s->hooks);
  InitFileMan(&s->reader, &s->owner);
  instance->pStartLoad = s;
  return &s->reader;
}

const TextLoad* LastDocumentLoad(EditorInstance* instance) {
  StartDocumentLoad* s = instance->pStartLoad;
  return s && s->loadBegun ? &s->load : nullptr;
}

FileMan* DocumentReader(EditorInstance* instance) {
  return instance->pStartLoad ? &instance->pStartLoad->reader : nullptr;
}

int BeginDocumentLoad(EditorInstance* instance, uint8_t requestedEncoding, int keepReaderOpen) {
  StartDocumentLoad* s = instance->pStartLoad;
  if (!s || !IsFileManOpen(&s->reader) || !instance->doc.text.rows) return 0;
  DocumentPart* document = &instance->document;
  TextLoad* load = &s->load;
  load->text = &instance->doc.text;
  load->reader = &s->reader;
  load->event = instance->hLoadEvent;
  load->settings = &s->settings;
  load->hooks = &s->hooks;
  load->path = s->path;
  load->requestedEncoding = requestedEncoding;
  load->keepReaderOpen = keepReaderOpen;
  FillDocumentKeptSwap(instance, &s->kept, &s->settings);
  load->kept = &s->kept;
  // A limit raised since the last load reaches this one; a cut the last load made is over
  // (a reload that cuts again notes it anew).
  TextHostFollowSettings(instance);
  // A jump kept while an earlier load ran belongs to that document, not to this one.
  instance->client.pending.loading = 0;
  document->linesNotLoaded = 0;
  document->caretPlacedByLoad = 0;
  document->readOnlyForCut = 0;
  document->cutFilePath[0] = 0;
  ForgetDocumentLoss(instance);
  // The rows are laid out with the tab width and wrap of the document's own type, then
  // with the open's own wrap and read-only options over them.
  ChooseDocumentConfig(instance);
  load->partBytes = ApplyOpenOptions(instance, FileManGetSize(&s->reader));
  load->partOfFile = document->request.partial;
  load->partStart = document->request.partStart < 0 ? 0 : document->request.partStart;
  load->partLength = document->request.partLength;
  // A start whose options act on the text once it is there (a jump, a row, a search, a
  // macro, a print) reads it whole; only the first load of the window.
  const int allowSteps = s_loadWhole ? 0 : 1;
  s_loadWhole = 0;
  if (!LoadFileIntoText(load, 0, allowSteps)) return 0;
  s->loadBegun = 1;
  document->partOfFile = load->partOfFile;
  instance->pLoad = load;
  if (!load->loading) {
    // Loaded whole at once: the main loop has no step to take.
    WindowViewFollowEncoding(instance, load->text, load->text->encoding);
    FinishStartDocumentStep(instance);
  }
  return 1;
}

int OpenStartDocument(EditorInstance* instance) {
  EditPart* edit = &instance->edit;
  if (!edit->docPath[0] || !instance->doc.text.rows || instance->pStartLoad) return 0;
  char full[sizeof edit->docPath];
  // An address of the command line stays as it came (a path would make it a file's name).
  if (!IsUrlName(edit->docPath) && GetFullPathNameText(edit->docPath, sizeof full, full, nullptr))
    lstrcpynA(edit->docPath, full, sizeof full);
  FileDialogContext* fd = &instance->fileDialog;
  OpenRequest* request = &instance->document.request;
  // The start's options, as the command line left them in the file-dialog context.
  request->readOnly = fd->readOnly;
  request->browse = fd->browseMode;
  request->webMode = fd->urlMode;
  request->encoding = fd->encode;
  if (fd->partOpen) {
    request->partial = 1;
    request->partStart = fd->partStart;
    request->partLength = fd->partLength;
    request->partMode = fd->partFlags;
  }
  int result = OpenNamedFile(instance, 1, 1);
  if (result == 2) ClearDocumentView(instance, 0);
  return result == 1 && edit->docKind == 0;
}

void FinishStartDocumentStep(EditorInstance* instance) {
  StartDocumentLoad* s = instance->pStartLoad;
  if (!s || !s->loadBegun || s->load.loading) return;
  if (instance->pLoad != &s->load) return;
  instance->pLoad = nullptr;
  CText* text = &instance->doc.text;
  instance->edit.encodeByte = text->encoding;
  instance->edit.bom = text->hasBom;
  instance->document.partOfFile = s->load.partOfFile;
  instance->document.partStart = s->load.partStart;
  instance->document.partLength = s->load.partLength;
  instance->document.partTruncated = s->load.partTruncated;
  // The page's title, when the converter kept it.
  if (instance->web.view && s->reader.convBuffer2)
    CopyTextBounded(instance->web.title, reinterpret_cast<const char*>(s->reader.convBuffer2), sizeof instance->web.title);
  if (!s->load.keepReaderOpen) CloseFileMan(&s->reader);
  // Only the load tells a binary document: it takes the binary-mode configuration now.
  ReapplyFileTypeConfig(instance);
  NoteDocumentCut(instance, s->load.linesNotLoaded);
  NoteDocumentLoss(instance, &s->load.stats, !LoadErrorsLoseBytes(text->encoding), s->settings.nullCharConv == 2);
  // The margin was sized for the rows there were when the window first painted: the
  // whole document's line count may need more digits (line 12345 would show as 2345).
  if (instance->hwndClient) AdjustWindowForNumberWidth(instance);
  // The headline bar shows a part's range, and goes with a whole file (unless the settings
  // keep it): the frame lays its bars out again.
  if (instance->hwndFrame && (instance->document.partOfFile || instance->headlineBar)) RelayoutClient(instance, 0);
  // A fresh open whose text arrived in the background starts where the file was left,
  // unless the caret was moved meanwhile.
  if (instance->document.restoreCaretPending) {
    instance->document.restoreCaretPending = 0;
    if (!instance->document.caretPlacedByLoad && instance->caret.nRow == 0 && instance->caret.nCol == 0)
      RestoreCaretFromHistoryOf(instance);
  }
  UpdateWindowTitle(instance);
  RebindWindowMarks(instance);
  // A jump that came while the text was read (the start's "/j", a mark's or a tag
  // jump's) is carried out now that its line is there.
  ReplayPendingPosition(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  // The "/p" start prints the document once all of it is there.
  if (instance->printing.startPending && instance->hwndFrame) {
    instance->printing.startPending = 0;
    RunCommandIn(instance->hwndFrame, CMD_PRINT_AND_CLOSE, COMMAND_QUEUED);
  }
}

void FreeStartDocument(EditorInstance* instance) {
  StartDocumentLoad* s = instance->pStartLoad;
  if (!s) return;
  if (s->load.loading) AbandonLoad(&s->load);
  CloseFileMan(&s->reader);
  if (instance->pLoad == &s->load) instance->pLoad = nullptr;
  instance->pStartLoad = nullptr;
  TW_FREE(s);
}

void StepDocumentLoad(EditorInstance* instance) {
  TextLoad* load = instance->pLoad;
  if (!load) return;
  // A load that failed part way leaves an empty untitled window.
  if (load->reader && IsFileManOpen(load->reader) && !ContinueLoad(load)) ClearDocumentView(instance, 0);
  // The encoding is settled when the load ends: the view fonts follow its charset.
  if (!load->loading && load->text) WindowViewFollowEncoding(instance, load->text, load->text->encoding);
  FinishStartDocumentStep(instance);
}

void FinishDocumentLoad(EditorInstance* instance) {
  while (instance->pLoad && instance->pLoad->loading)
    if (WaitForSingleObject(instance->hLoadEvent, 100) == WAIT_OBJECT_0) StepDocumentLoad(instance);
}

int OpenFilePartWhole(EditorInstance* instance, int next) {
  if (!(next ? LoadNextFilePart(instance) : LoadPreviousFilePart(instance))) return 0;
  FinishDocumentLoad(instance);
  return 1;
}
