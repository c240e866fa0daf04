#include "app/FileDialogHostFill.h"

#include <stddef.h>
#include <string.h>

#include "app/DialogRunners.h"
#include "app/EditorInstance.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "app/SharedMemLink.h"
#include "files/FileDialog.h"
#include "files/HistoryCombo.h"
#include "platform/ShellServices.h"
#include "text/CaretPlace.h"
#include "text/TextStore.h"

namespace {

EditorInstance* InstanceOf(FileDialogHost* host) { return static_cast<EditorInstance*>(host->context); }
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

}  // namespace

void FillFileDialogHost(EditorInstance* instance) {
  FillHistoryAccess(instance);
  FileDialogHost* host = &instance->fileDialogHost;
  memset(host, 0, sizeof *host);
  host->context = instance;
  host->instance = instance;
  host->frame = instance->hwndFrame;
  host->topWindow = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  host->textWindow = instance->hwndClient;
  host->settings = &instance->config;
  host->histories = &instance->histories;
  if (TarnwickSharedMem* helper = instance->shared.link.helper) {
    host->filterPatterns = helper->openFilterSpec;
    host->lastSettingsFile = helper->lastChosenFile;
    host->openDialogWords = helper->openDialog;
    host->macroRunning = &helper->macroState;
    host->folderHistory = reinterpret_cast<const char*>(helper->folders);
  }
  host->currentDirectory = instance->currentDirectory;
  host->troubleFlags = g_dwTroubleFlags;
  host->vistaOrLater = -1;
  host->document = HostDocument;
  host->rowCount = HostRowCount;
  host->rowText = HostRowText;
  host->moveCaret = HostMoveCaret;
  host->markModified = HostMarkModified;
  host->messageBox = HostMessageBox;
  instance->fileDialog.instance = instance;
  instance->fileDialog.host = host;
  instance->fileDialog.textBase = instance->view.text ? instance->view.text->textBase : nullptr;
}

int RunWindowFileDialog(EditorInstance* instance, int mode) {
  FillFileDialogHost(instance);
  return RunCommandFileDialog(&instance->fileDialog, mode);
}

int ChooseWindowFileDialog(EditorInstance* instance, const char* filterPatterns, char* out, int save,
                           const char* defaultExt, const char* title, HWND owner) {
  FillFileDialogHost(instance);
  return ChooseFileDialog(&instance->fileDialog, filterPatterns, out, save, defaultExt, title, owner);
}
