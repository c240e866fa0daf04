/*
 * Connects the mark code to one editor window: small static functions read the caret, text, path
 * and settings of the EditorInstance kept in the host's context pointer, and a table of pointers
 * to them is the only thing handed out. WindowMarkHost creates that table on first use and yields
 * it only once the shared mark table can be reached. Rows, which the view wraps, are translated to
 * logical lines and back here, so marks don't depend on the window's width. Jumps take one of four
 * routes: this window, another editor's window, this window after loading a file, or a new editor.
 */
#include "window/WindowParts.h"
#include "platform/CommandSend.h"
#include "lists/Marks.h"

#include <stdio.h>
#include <string.h>

#include "shell/ProgramHost.h"
#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "shell/DialogRunners.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowDoc.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/SettingsStore.h"
#include "edit/CaretMove.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "search/SearchState.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "window/DispatchSelection.h"
#include "window/IconWorker.h"

namespace {

EditorInstance* Instance(MarkHost* host) { return static_cast<EditorInstance*>(host->context); }
// Null until the window has both a text and its page store; the callers below test for it and fall
// back to a plain answer.
CText* Text(MarkHost* host) {
  CText* t = Instance(host)->caret.text;
  return t && t->store ? t : nullptr;
}

// Gives the caret twice: row and column as the view has them, and the offset within the logical
// line. A negative column counts as 0. Without a text the offset is simply the column, so row 4,
// column -1 gives 4, 0, 0.
void Caret(MarkHost* host, uint32_t* row, uint32_t* column, uint32_t* offset) {
  const TextView& caret = Instance(host)->caret;
  *row = caret.nRow;
  *column = caret.nCol < 0 ? 0 : static_cast<uint32_t>(caret.nCol);
  *offset = *column;
  if (CText* t = Text(host)) {
    uint32_t r = *row, c = *column;
    TextRowColToLineCol(t, &r, &c);
    *offset = c;
  }
}

uint32_t LineStart(MarkHost* host, uint32_t row) {
  if (CText* t = Text(host)) LineStartRow(t, &row);
  return row;
}

// Marks count logical lines, whatever the view numbers.
uint32_t LineOfRow(MarkHost* host, uint32_t row) {
  CText* t = Text(host);
  if (!t) return row + 1;
  uint32_t column = 0;
  TextRowColToLineCol(t, &row, &column);
  return row;
}

uint32_t RowOfLine(MarkHost* host, uint32_t line) {
  CText* t = Text(host);
  if (!t) return 0;
  uint32_t offset = 0;
  // Converts in place: line goes in as a line number and comes out as the row where that line's
  // offset 0 stands.
  TextLineColToRowCol(t, &line, &offset);
  return line;
}

uint32_t LastRow(MarkHost* host) {
  CText* t = Text(host);
  return t ? t->store->lastRow : 0;
}

// Collects one logical line by joining wrapped rows from the given row until one carries
// ROW_LINE_END. At most size - 1 bytes are kept, so a size of 8 gives up to 7 bytes and the
// terminator. With no text, or a size of 1 or less, it returns 0 and leaves out untouched.
int LineText(MarkHost* host, uint32_t row, char* out, int size) {
  CText* t = Text(host);
  if (!t || size <= 1) return 0;
  TextPageStore* s = t->store;
  int n = 0;
  for (; row <= s->lastRow && n < size - 1; ++row) {
    // The row's page must be present before its flags and bytes are read; if it can't be had, the
    // text gathered so far is the result.
    if (!EnsureLinePage(s, row)) break;
    uint32_t length = s->rows[row].flags & ROW_LENGTH_MASK;
    // The last row's length includes 5 for the mark: 12 gives 7 bytes of text, and 3 gives 0
    // instead of wrapping below zero.
    if (row == s->lastRow) length = length >= 5 ? length - 5 : 0;   // the end-of-file mark is no text
    const char* bytes = RowBytes(s, row);
    for (uint32_t i = 0; i < length && n < size - 1; ++i) {
      // Leaves only the byte loop; whether the next row still belongs to the line is decided by
      // the row's flag below.
      if (bytes[i] == '\r' || bytes[i] == '\n') break;
      out[n++] = bytes[i];
    }
    if (s->rows[row].flags & ROW_LINE_END) break;
  }
  out[n] = 0;
  return n;
}

// Returns 0 and leaves out unwritten when the document has no path.
int DocumentPath(MarkHost* host, WCHAR* out, int units) {
  const char* path = Instance(host)->edit.docPath;
  if (!path[0]) return 0;
  InternalToWideN(out, path, units);
  return 1;
}

// Only the low six bits are passed on, so a byte of 0x43 gives 3.
int DocumentEncoding(MarkHost* host) { return Instance(host)->edit.encodeByte & 0x3F; }

int Reusable(MarkHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->program->isWindowReusable && instance->program->isWindowReusable(instance, "") ? 1 : 0;
}

void GotoMarkLine(MarkHost* host, uint32_t line, uint32_t column) {
  EditorInstance* instance = Instance(host);
  if (!instance->caret.text) return;
  CancelSelectionNow(instance);
  // Mark columns count from 0 and the jump's from 1, hence the added 1; the other jump routes do
  // the same.
  GotoLine(&instance->caret, line, GOTO_LINES_BYTES, column + 1);
}

// The row is ignored: the whole client area is invalidated, without erasing the background.
void RepaintRow(MarkHost* host, uint32_t) {
  if (HWND text = Instance(host)->hwndClient) InvalidateRect(text, nullptr, FALSE);
}

int IsEditor(MarkHost* host, HWND window) { return IsEditorWindow(Instance(host), window, false, false) ? 1 : 0; }

void JumpInWindow(MarkHost* host, HWND frame, uint32_t line, uint32_t column) {
  EditorInstance* instance = Instance(host);
  RestoreEditorWindow(instance, frame, nullptr);
  DWORD_PTR answer = 0;
  // The other window may belong to a busy process, so the wait ends after 1000 ms, or sooner if it
  // hangs. The outcome is not reported to the caller.
  SendMessageTimeoutW(frame, WMX_GOTO_LINE, static_cast<WPARAM>(column + 1), static_cast<LPARAM>(line),
                      SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &answer);
}

// A new editor on the file: the standby editor plays a short open-and-move record, a new
// process gets the jump on its command line (the name quoted, so blanks and leading
// slashes never read as options).
int OpenElsewhere(MarkHost* host, const WCHAR* path, int kind, uint32_t line, uint32_t column) {
  EditorInstance* instance = Instance(host);
  // Room for 260 wide characters at four bytes each, plus the terminator.
  char name[4 * 260 + 1];
  WideToInternalN(name, path, sizeof name);
  const size_t n = strlen(name);
  // The limit keeps the record inside code[240]: a 179-byte name needs 3 bytes ahead of it, 180
  // with its terminator, 1 for the command and 20 for two numbers, 204 in all.
  if (CanUseStandbyEditor(instance) && n < 180) {
    uint8_t code[240];
    size_t at = 0;
    code[at++] = OP_OPENFILE;
    code[at++] = static_cast<uint8_t>(kind);
    code[at++] = TOK_STRING;
    memcpy(code + at, name, n + 1);
    at += n + 1;
    // The order matters, since the values are written as the command's arguments in sequence:
    // column first, then line.
    const uint64_t values[2] = {static_cast<uint64_t>(column) + 1, line};
    code[at++] = 18;   // "movetolineno" column, line
    for (uint64_t v : values) {
      code[at++] = TOK_INT64;
      memcpy(code + at, &v, 8);
      at += 8;
      code[at++] = TOK_END;
    }
    char fallback[1400];
    // The same jump in command-line form, passed along with the record.
    snprintf(fallback, sizeof fallback, "/j%u,%u \"%s\"", line, column + 1, name);
    const int started = HandOverToStandbyEditor(instance, reinterpret_cast<const char*>(code), static_cast<int>(at),
                                                SW_SHOWNORMAL, fallback);
    // Start results follow the Windows convention that values up to 31 are errors, which are shown
    // to the user.
    if (started > 31) return 1;
    ShowRunError(instance, started, nullptr);
    return 0;
  }
  char commandLine[1600];
  snprintf(commandLine, sizeof commandLine, "%s", g_szProgramCommand[0] ? g_szProgramCommand : "VESSA.EXE ");
  const int capacity = static_cast<int>(sizeof commandLine);
  AppendTabStartOption(commandLine, capacity, instance->fResident, 1, 0);
  RECT r = {};
  if (instance->hwndFrame) GetWindowRect(instance->hwndFrame, &r);
  // The new-group call comes first because it may append its own option. If it reports that it
  // did, or this window has no group (a negative number), only the position follows; otherwise the
  // position goes out with this window's group.
  if (AppendNewTabGroupOption(instance, commandLine, capacity, NEW_GROUP_TAG_JUMP) || instance->nTabGroup < 0)
    AppendPositionOption(commandLine, capacity, r.left, r.top);
  else
    AppendPositionGroupOption(commandLine, capacity, r.left, r.top, instance->nTabGroup);
  size_t used = strlen(commandLine);
  if (kind == 3) used += snprintf(commandLine + used, sizeof commandLine - used, "/fe ");
  const int written = snprintf(commandLine + used, sizeof commandLine - used, "/j%u,%u \"%s\"", line, column + 1, name);
  // snprintf returns the length it wanted, so a cut-off line is noticed: 100 used and 1500 wanted
  // reach 1600, leaving no room for the terminator. Nothing is started then, as a shortened name
  // could open another file.
  if (written < 0 || used + static_cast<size_t>(written) >= sizeof commandLine) return 0;
  const int started = StartEditorProcess(instance, commandLine, SW_SHOWNORMAL, 1);
  if (started > 31) return 1;
  ShowRunError(instance, started, commandLine);
  return 0;
}

// This empty window takes the file; the jump waits for the load (the window keeps it).
int OpenHere(MarkHost* host, const WCHAR* path, int kind, uint32_t line, uint32_t column) {
  EditorInstance* instance = Instance(host);
  char name[4 * 260 + 1];
  WideToInternalN(name, path, sizeof name);
  // Set before the open call, so that the request is in place when loading begins; a kind other
  // than 3 asks for 0.
  instance->document.request.encoding = static_cast<uint8_t>(kind == 3 ? 3 : 0);
  if (!instance->program->openOneName || !instance->program->openOneName(instance, name, 0, 0, 0, 0)) return 0;
  // Posted, not sent, so this function returns before the jump is handled. The parameters match
  // those of JumpInWindow.
  if (instance->hwndClient)
    PostMessageW(instance->hwndClient, WMX_GOTO_LINE, static_cast<WPARAM>(column + 1), static_cast<LPARAM>(line));
  return 1;
}

int Box(MarkHost* host, const char* text, UINT flags) { return ShowMessageEx(Instance(host), text, nullptr, flags); }

INT_PTR RunMarkDialog(MarkHost* host, int id, DLGPROC proc, LPARAM param) {
  return AppDialogBoxParam(Instance(host), id, proc, param);
}

void Beep(MarkHost* host) { ErrorBeep(Instance(host)); }

void ShowHelp(MarkHost* host, int context) { ShowEditorHelpAt(Instance(host), context); }

// Installing and removing must be paired by the caller, around the time its dialog is up.
void KeyFilter(MarkHost*, int install) {
  if (install) BeginMsgFilterHook();
  else EndMsgFilterHook();
}

int SearchStartShown(MarkHost* host) {
  const SEARCH_STATE* search = Instance(host)->search;
  return search && search->startRow >= 0 ? 1 : 0;
}

void GoSearchStart(MarkHost* host) {
  // The command is queued, so the caret has not yet moved when this returns.
  if (HWND frame = Instance(host)->hwndFrame) RunCommandIn(frame, MARK_GO_SEARCH_START, COMMAND_QUEUED);
}

void SetResult(MarkHost* host, int value) { Instance(host)->macroRun.lastResult = value; }

int Loading(MarkHost* host) { return IsDocumentLoading(Instance(host)); }
int ClearOnClose(MarkHost* host) { return Instance(host)->config.live.fields.env.MarkClear != 0; }
int WarnWhenFull(MarkHost* host) { return Instance(host)->config.live.fields.env.EnableMarkMessage != 0; }

void SaveWarnOption(MarkHost* host) {
  EditorInstance* instance = Instance(host);
  // Clearing the live value silences WarnWhenFull in this window at once; the write below stores
  // the choice in the settings.
  instance->config.live.fields.env.EnableMarkMessage = 0;
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "EnableMarkMessage", 0);
  CloseSettingsKey(env);
}

// The tag jump's stack forgets this window: a back jump to it finds no window.
void ForgetJumpOrigins(MarkHost* host) {
  EditorInstance* instance = Instance(host);
  TarnwickShareMem2ex* shared = instance->shared.link.view;
  if (!shared || !instance->hwndFrame) return;
  const uint64_t frame = reinterpret_cast<uintptr_t>(instance->hwndFrame);
  // The whole stack is walked because one window may have several records. Matches are blanked in
  // place, so the other records keep their positions.
  for (TAGJUMP_RECORD& r : shared->tagJumpStack)
    if (r.window == frame) r = TAGJUMP_RECORD{};
}

int LockTable(MarkHost*) { return LockSharedSmall(); }
void UnlockTable(MarkHost*) { UnlockSharedSmall(); }

}  // namespace

// Starts from an empty host, so count, listLock and entries stay null while the shared view is
// missing; WindowMarkHost relies on that null count. The frame and noMarks are copied as they are
// at this moment, whereas the functions read the instance at each call.
void FillMarkHost(EditorInstance* instance, MarkHost* host) {
  *host = MarkHost{};
  host->context = instance;
  if (TarnwickShareMem2ex* shared = instance->shared.link.view) {
    host->count = &shared->markCount;
    host->listLock = &shared->markListLock;
    host->entries = shared->marks;
  }
  host->frame = instance->hwndFrame;
  host->resources = ProgramModule;
  host->loading = Loading;
  host->noMarks = instance->fResident;
  host->clearOnClose = ClearOnClose;
  host->warnWhenFull = WarnWhenFull;
  host->caret = Caret;
  host->lineStartRow = LineStart;
  host->lineOfRow = LineOfRow;
  host->rowOfLine = RowOfLine;
  host->lastRow = LastRow;
  host->lineText = LineText;
  host->documentPath = DocumentPath;
  host->encodingKind = DocumentEncoding;
  host->reusable = Reusable;
  host->gotoLine = GotoMarkLine;
  host->repaintRow = RepaintRow;
  host->isEditorWindow = IsEditor;
  host->jumpInWindow = JumpInWindow;
  host->openElsewhere = OpenElsewhere;
  host->openHere = OpenHere;
  host->messageBox = Box;
  host->runDialog = RunMarkDialog;
  host->beep = Beep;
  host->showHelp = ShowHelp;
  host->dialogKeyFilter = KeyFilter;
  host->searchStartShown = SearchStartShown;
  host->goSearchStart = GoSearchStart;
  host->setMessageResult = SetResult;
  host->saveWarnOption = SaveWarnOption;
  host->forgetJumpOrigins = ForgetJumpOrigins;
  host->lockTable = LockTable;
  host->unlockTable = UnlockTable;
}

// Returns null if the allocation fails or the shared table isn't linked yet, so callers must test
// the result. The block is kept in the latter case, and a later call fills it again until count is
// set; from then on the same pointer is returned without refilling.
MarkHost* WindowMarkHost(EditorInstance* instance) {
  if (!instance->markHost) {
    instance->markHost = static_cast<MarkHost*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MarkHost)));
    if (!instance->markHost) return nullptr;
    FillMarkHost(instance, instance->markHost);
  }
  // The shared table is looked for until the window's link to the shared blocks stands.
  if (!instance->markHost->count) FillMarkHost(instance, instance->markHost);
  return instance->markHost->count ? instance->markHost : nullptr;
}

// Does nothing if no host was made. Pointers obtained earlier from WindowMarkHost must not be used
// afterwards.
void FreeWindowMarkHost(EditorInstance* instance) {
  if (instance->markHost) instance->markHost = static_cast<MarkHost*>(TW_FREE(instance->markHost));
}
