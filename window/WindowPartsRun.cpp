/*
 * Ties an editor window to the code that runs child programs, through a host record of callbacks
 * and copied window values. WindowRunState makes the record on first use, FillRunHost sets its
 * callbacks, and FreeWindowRunState gives it back. The copied values are a snapshot taken by
 * Refresh and go stale until it is called again, while the callbacks look the window up afresh
 * through the host's context. At start-up a kept request is detached and run once; without one, a
 * piped standard input is read instead.
 */
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "window/WindowProcs.h"
#include "shell/EditorProcesses.h"
#include "shell/RecentFiles.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "macro/ChildPipes.h"
#include "macro/ExecProgramDialog.h"
#include "macro/RunCommand.h"
#include "platform/CheckedAlloc.h"
#include "platform/ShellServices.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "text/TextStore.h"
#include "bars/PaneHostWindow.h"
#include "macro/RunHost.h"
#include "bars/PaneHostWindow.h"

namespace {

// Both parts share one allocation, so the state's host pointer lives exactly as long as the state.
// Moving state from the front would break the cast back in FreeWindowRunState.
struct WindowRun {
  RunState state;
  RunHost host;
};

EditorInstance* Of(RunHost* host) { return static_cast<EditorInstance*>(host->context); }

// The last row carries the 5-byte end mark, which is no text of the document.
constexpr int32_t kEndMarkBytes = 5;

void Refresh(RunHost* host) {
  EditorInstance* instance = Of(host);
  host->frame = instance->hwndFrame;
  host->textWindow = instance->hwndClient;
  // Only a document of kind 0 hands out its path; other kinds give an empty string. lstrcpynA cuts
  // a long path to the buffer and still terminates it.
  lstrcpynA(host->documentPath, instance->edit.docKind == 0 ? instance->edit.docPath : "", sizeof host->documentPath);
  host->caretLine = instance->caret.nLine > 0 ? instance->caret.nLine : 1;
  // The stored column counts from 0 and the host's from 1, so a caret at the row's start is
  // reported as column 1.
  host->caretColumn = static_cast<int32_t>(instance->caret.nDispCol) + 1;
  host->hasSelection = instance->edit.selection != 0;
  const SettingsRecord& live = instance->config.live;
  host->captureErrors = live.fields.env.OutputStderr != 0;
  host->nulReplacement = live.fields.env.NullCharConv;
  host->macroRunning = instance->macroRun.running;
  host->fontCodePage = static_cast<uint16_t>(instance->fontSet.codePage);
  TarnwickShareMem2ex* view = instance->shared.link.view;
  // This is a pointer into the shared view, not a copy: it is null without a view and must not be
  // used after the view is gone.
  host->lastExitCode = view ? &view->macroResults[9] : nullptr;
  // Only the low six bits are passed on, so a byte of 0xC5 gives 5.
  host->documentEncoding = instance->edit.encodeByte & 0x3F;
}

int Box(RunHost* host, const char* text, const char*, UINT flags) {
  return ShowMessageEx(Of(host), text, nullptr, flags);
}

void Beep(RunHost* host) { ErrorBeep(Of(host)); }

// A fresh, empty, unmodified untitled or result document takes the output itself.
int ReuseEmptyWindow(RunHost* host, const char* commandLine) {
  EditorInstance* instance = Of(host);
  if (instance->fResident || instance->fCommonFrame || instance->edit.modified) return 0;
  if (instance->edit.docKind != 1 && instance->edit.docKind != 3) return 0;
  CText* text = instance->view.text;
  TextPageStore* s = text ? text->store : nullptr;
  // A last row of 0 means a single row, and a length of exactly 5 means it holds nothing but the
  // end mark. One typed character makes it 6 and the window is not reused.
  if (!s || !s->rows || s->lastRow != 0 || static_cast<int32_t>(s->rows[0].flags & ROW_LENGTH_MASK) != kEndMarkBytes)
    return 0;
  // The document stays without a file name: a save asks for one instead of writing to a
  // file named like the command line.
  (void)commandLine;
  instance->edit.docKind = 3;
  instance->program->updateWindowTitle(instance);
  return 1;
}

// The text is built by the clipboard code into a global memory block and then written in one call.
// Returns 1 only when every byte reached the file.
int WriteDocument(RunHost* host, HANDLE file, int selectionOnly, unsigned encoding) {
  EditorInstance* instance = Of(host);
  EditState* e = EditingPart(instance);
  CText* text = instance->view.text;
  TextPageStore* s = text ? text->store : nullptr;
  if (!e || !s || !s->rows) return 0;
  const int form = encoding == RUN_ENC_UTF16LE ? CLIP_FORM_UTF16 : encoding == RUN_ENC_UTF8 ? CLIP_FORM_UTF8
                                                                                              : CLIP_FORM_CODE_PAGE;
  HGLOBAL block = nullptr;
  int built;
  if (selectionOnly) {
    built = BuildClipboardText(e, &instance->clipHost, &block, form);
  } else {
    // The range has to stop before the end mark: a last row of 12 bytes ends at column 7. A length
    // below 5 would turn negative and is raised to 0 in the call.
    int32_t lastColumn = static_cast<int32_t>(s->rows[s->lastRow].flags & ROW_LENGTH_MASK) - kEndMarkBytes;
    built = BuildClipboardTextRange(e, &instance->clipHost, &block, form, 0, 0, s->lastRow,
                                    lastColumn > 0 ? lastColumn : 0);
  }
  if (!built || !block) return 0;
  const void* bytes = GlobalLock(block);
  DWORD size = 0;
  if (bytes) {
    // The terminator is left out of the size; three UTF-16 units make 6 bytes.
    size = form == CLIP_FORM_UTF16 ? static_cast<DWORD>(wcslen(static_cast<const WCHAR*>(bytes)) * 2)
                                   : static_cast<DWORD>(strlen(static_cast<const char*>(bytes)));
  }
  DWORD written = 0;
  // Empty text counts as success without calling WriteFile, since size and written are both 0. A
  // short write counts as failure.
  BOOL ok = bytes && (size == 0 || WriteFile(file, bytes, size, &written, nullptr)) && written == size;
  if (bytes) GlobalUnlock(block);
  GlobalFree(block);
  return ok ? 1 : 0;
}

// The run's "/O..." option (it carries its own "/O") to a new editor process of this
// program, by its full path.
UINT_PTR StartEditorWindow(RunHost* host, const char* options) {
  return static_cast<UINT_PTR>(StartOwnProgram(Of(host), options));
}

int InsertText(RunHost* host, const char* text, int bytes) {
  EditorInstance* instance = Of(host);
  if (instance->edit.readOnly) return 0;
  EditState* e = EditingPart(instance);
  if (!e) return 0;
  // The caller's text is measured by its byte count, while ReplaceSelectionWithText gets no
  // length, so it needs a terminated copy.
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<size_t>(bytes) + 1));
  if (!copy) return 0;
  memcpy(copy, text, static_cast<size_t>(bytes));
  copy[bytes] = 0;
  int ok = ReplaceSelectionWithText(e, copy);
  TW_FREE(copy);
  return ok;
}

void CancelSelection(RunHost* host) {
  EditorInstance* instance = Of(host);
  if (EditState* e = EditingPart(instance)) EditClearSelection(e);
}

void DeleteSelectionNow(RunHost* host) {
  if (EditState* e = EditingPart(Of(host))) DeleteSelectionIfEditable(e);
}

// Gives the stored row and column in the form MoveCaret takes back, not the values starting at 1
// that Refresh puts in the host.
void CaretPosition(RunHost* host, int32_t* row, int32_t* column) {
  EditorInstance* instance = Of(host);
  *row = static_cast<int32_t>(instance->caret.nRow);
  *column = instance->caret.nCol;
}

void MoveCaret(RunHost* host, int32_t row, int32_t column) {
  EditorInstance* instance = Of(host);
  if (instance->caret.text) JumpCaretTo(&instance->caret, static_cast<uint32_t>(row), column);
}

void OutputDone(RunHost* host, int32_t, int32_t) {
  EditorInstance* instance = Of(host);
  // The layout is finished before the repaint is requested, so the paint works on settled rows.
  FinishEditRelayout(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void RefreshTitle(RunHost* host) { Of(host)->program->updateWindowTitle(Of(host)); }

// The buffer must hold at least 261 bytes. It is emptied first, so a bad index or missing shared
// memory leaves an empty string; an empty entry also returns 0.
int ProgramHistory(RunHost* host, int n, char* buffer) {
  const SharedMemLink& link = Of(host)->shared.link;
  buffer[0] = 0;
  if (!link.helper || n < 0 || n >= PROGRAM_HISTORY_ENTRIES) return 0;
  ShareCopyText(buffer, 261, link.helper->programs[n].text, 260);
  return buffer[0] != 0;
}

void AddProgramHistory(RunHost* host, const char* text) { AddExecProgramHistory(&Of(host)->shared.link, text); }

// A run whose output goes to the output pane: the pane runs it, shown or made first.
int SendRunToOutputPane(RunHost* host, const RUN_REQUEST* request) {
  EditorInstance* instance = Of(host);
  // The request is sent only when the pane could be shown; otherwise the result is 0 and nothing
  // is sent.
  return ShowOutputPaneForRun(instance) && SendOutputPaneRecord(instance, request);
}

// What a run lets through goes on as the main loop hands it on.
void DispatchRunMessage(RunHost* host, MSG* message) {
  // Translation comes first because it is what posts the character messages for key presses.
  TranslateMessage(message);
  DispatchEditorMessage(Of(host), message);
}

void ClearProgramHistory(RunHost* host) {
  const SharedMemLink& link = Of(host)->shared.link;
  // Zeroed entries read as empty text, so ProgramHistory then returns 0 for them.
  if (link.helper) memset(link.helper->programs, 0, sizeof link.helper->programs);
}

}  // namespace

void FillRunHost(EditorInstance* instance, RunHost* host) {
  host->context = instance;
  host->refresh = Refresh;
  host->messageBox = Box;
  host->beep = Beep;
  host->reuseEmptyWindow = ReuseEmptyWindow;
  host->writeDocument = WriteDocument;
  host->startEditorWindow = StartEditorWindow;
  host->sendToOutputPane = SendRunToOutputPane;
  host->insertText = InsertText;
  host->cancelSelection = CancelSelection;
  host->deleteSelection = DeleteSelectionNow;
  host->caretPosition = CaretPosition;
  host->moveCaret = MoveCaret;
  host->outputDone = OutputDone;
  host->refreshTitle = RefreshTitle;
  host->programHistory = ProgramHistory;
  host->addProgramHistory = AddProgramHistory;
  host->clearProgramHistory = ClearProgramHistory;
  host->dispatchMessage = DispatchRunMessage;
  // The callbacks are joined by a first snapshot, so the host's values are filled before anyone
  // asks for a refresh.
  Refresh(host);
}

// Returns the window's one run state, making it when needed. The result is null when memory runs
// out, after the user has been told, so callers must test it.
RunState* WindowRunState(EditorInstance* instance) {
  if (!instance->run) {
    auto* run = static_cast<WindowRun*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(WindowRun)));
    if (!run) {
      ShowMessageEx(instance, "Out of memory.", nullptr, MB_ICONERROR);
      return nullptr;
    }
    run->state.host = &run->host;
    FillRunHost(instance, &run->host);
    // Stored only once the record is complete; after a failed allocation the field stays null and
    // the next call tries again.
    instance->run = &run->state;
  }
  return instance->run;
}

void FreeWindowRunState(EditorInstance* instance) {
  if (!instance->run) return;
  // What the state holds is released before the block that contains it.
  FreeRunState(instance->run);
  // The state is the record's first member.
  TW_FREE(reinterpret_cast<WindowRun*>(instance->run));
  instance->run = nullptr;
  if (instance->startupRun) instance->startupRun = static_cast<RUN_REQUEST*>(TW_FREE(instance->startupRun));
}

// Copies the request, so the options need not outlive the call. A second call overwrites the kept
// request in the same block.
void KeepStartupRun(EditorInstance* instance, const EditorCommandLine* options) {
  if (!options->runRequestGiven) return;
  if (!instance->startupRun) instance->startupRun = static_cast<RUN_REQUEST*>(TW_ALLOC(LMEM_FIXED, sizeof(RUN_REQUEST)));
  if (instance->startupRun) memcpy(instance->startupRun, &options->runRequest, sizeof(RUN_REQUEST));
}

namespace {

// The process's standard input is read once, by its first editor window.
volatile LONG g_standardInputTaken = 0;

// Only a start that was handed its standard handles (a pipeline does that) reads one: a
// handle merely left over from the starting process is no input meant for the editor.
HANDLE StandardInputPipe() {
  STARTUPINFOW start = {sizeof start};
  GetStartupInfoW(&start);
  if (!(start.dwFlags & STARTF_USESTDHANDLES)) return nullptr;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  // A console or a redirected disk file is turned down here; only a pipe counts as input.
  if (!in || in == INVALID_HANDLE_VALUE || GetFileType(in) != FILE_TYPE_PIPE) return nullptr;
  return in;
}

void ReadStartupInput(EditorInstance* instance) {
  HANDLE in = StandardInputPipe();
  // The exchange stands last so that the flag is claimed only after the other tests pass. It
  // returns the old value: of two windows racing here, one gets 0 and reads, the other gets 1 and
  // leaves.
  if (!in || !StartupInputIsPipe(instance) || InterlockedExchange(&g_standardInputTaken, 1)) return;
  RunState* rs = WindowRunState(instance);
  if (!rs) return;
  rs->host->refresh(rs->host);
  ReadInputPipes(rs, in, nullptr, nullptr, nullptr);
}

}  // namespace

bool StartupInputIsPipe(EditorInstance* instance) {
  // Looks at the flag without claiming it, so asking does not use up the input.
  return !instance->fResident && !g_standardInputTaken && StandardInputPipe();
}

void RunStartupRequest(EditorInstance* instance) {
  RUN_REQUEST* request = instance->startupRun;
  if (!request) {
    ReadStartupInput(instance);
    return;
  }
  // Ownership moves to the local pointer before the run, so the request cannot be started twice or
  // freed by FreeWindowRunState meanwhile.
  instance->startupRun = nullptr;
  RunState* rs = WindowRunState(instance);
  if (rs) {
    rs->host->refresh(rs->host);
    // The new window's own document is where the output goes.
    if (request->outputKind == RUN_OUT_NEW_WINDOW) request->outputKind = RUN_OUT_CARET;
    if (request->errorKind == RUN_OUT_NEW_WINDOW) request->errorKind = RUN_OUT_CARET;
    instance->edit.docKind = 3;
    instance->program->updateWindowTitle(instance);
    RunChildWithPipes(rs, request);
    // Deleted only after the run call has returned; an empty name means there is no such file.
    if (request->tempInputFile[0]) DeleteFileA(request->tempInputFile);
  }
  // Freed whether or not a run state could be made.
  TW_FREE(request);
}

int RunProgramCommand(EditorInstance* instance, uint16_t command) {
  if (command != CMD_EXECUTE_PROGRAM) return COMMAND_NOT_MINE;
  // The command counts as handled even when no state could be made, because WindowRunState has
  // already shown the message.
  if (RunState* rs = WindowRunState(instance)) ShowExecProgramDialog(rs);
  return 1;
}
