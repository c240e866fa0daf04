/*
 * Turns a grep into an editor command line and gets it to the window, pane or process that runs
 * it. GrepCommand runs the dialog and tries the destinations in turn: a live result window or the
 * output pane, then this window, then a new process. BuildGrepCommandLine collects the options and
 * sends the line, and a window that refuses it is replaced by a new process. Between windows the
 * line travels in shared memory under a one-time token; the receiver asks the sender to confirm
 * that token before it keeps the line and posts itself the message to run it. Sender and receiver
 * therefore meet in the state's handOverToken, receivedCommandLine and dialogActive fields.
 */
#include "search/GrepHandOver.h"

#include <stdio.h>
#include <string.h>

#include "platform/CrossProcess.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepDialogs.h"
#include "search/GrepEngine.h"
#include "search/GrepStrings.h"
#include "search/SearchMarks.h"
#include "search/SearchStrings.h"

// --- the command line --------------------------------------------------------------------------

namespace {

// Appends to a fixed buffer and keeps it terminated after each piece. The first piece that does
// not fit sets full, and later pieces are dropped even if they would fit, so a line never has a
// gap in the middle. With capacity 10 and length 6, three more characters fit (6 + 3 + 1 = 10) and
// four do not.
struct Writer {
  char* out;
  int capacity;
  int length;
  bool full;
  void Add(const char* text, int n = -1) {
    if (full) return;
    if (n < 0) n = (int)strlen(text);
    if (length + n + 1 > capacity) {
      full = true;
      return;
    }
    memcpy(out + length, text, (size_t)n);
    length += n;
    out[length] = 0;
  }
  // The length must be given: a single char has no terminator for strlen to find.
  void Char(char c) { Add(&c, 1); }
};

}  // namespace

// Example: case and subfolders on, search text "Ab" and masks "*.c" give "/gcWRuOF 00410062#*.c"
// behind the start part. Nothing is checked on the way; the Writer's full flag is looked at once
// at the end.
int FormatGrepCommandLine(const GrepCommandLineParts* p, char* out, int capacity) {
  if (capacity <= 0) return -1;
  out[0] = 0;
  Writer w = {out, capacity, 0, false};
  const char* program = p->program ? p->program : "";
  const char* folder = p->folder ? p->folder : "";
  // The window form has no program name because the receiver is already running;
  // BuildGrepCommandLine puts the name in front when it has to fall back to a new process.
  switch (p->start) {
    case GREP_LINE_NEW_PROCESS:
      w.Add(program);
      w.Char(' ');
      break;
    case GREP_LINE_OUTPUT_PANE:
      w.Add(program);
      w.Add(" /h /d\"");
      w.Add(folder);
      w.Add("\" ");
      break;
    default:
      w.Add("/d\"");
      w.Add(folder);
      w.Add("\" ");
      break;
  }
  if (p->startOptions) w.Add(p->startOptions);
  if (p->encoding) {
    char f[24];
    snprintf(f, sizeof f, "/f%d ", p->encoding);
    w.Add(f);
  }
  w.Add("/g");
  const struct {
    char letter;
    uint8_t on;
  } letters[] = {{'c', p->caseSensitive}, {'w', p->wholeWord}, {'r', p->regex},
                 {'u', p->subfolders},    {'o', p->namesOnly}, {'f', p->fullPath}};
  // All six letters are written in this order, lower case for on and upper case for off:
  // subtracting 32 turns 'c' (99) into 'C' (67).
  for (const auto& l : letters) w.Char(l.on ? l.letter : (char)(l.letter - 32));
  if (p->start == GREP_LINE_OUTPUT_PANE) w.Add("@$");
  if (p->replace) {
    // GrepReceiveHandOver recognises a grep-replace by this lower-case 'p', so the letter must not
    // get another meaning in the option block. Backup and preview are written only together with
    // it.
    w.Char('p');
    if (p->backup) w.Char('b');
    if (p->preview) w.Char('v');
  }
  w.Char(' ');
  const int units = p->searchUnits < GREP_TEXT_UNITS ? p->searchUnits : GREP_TEXT_UNITS;
  for (int i = 0; i < units; i++) {
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", (unsigned)p->search[i]);
    // Four digits for each unit, leading zeros included, so the text can be split again without
    // separators.
    w.Add(hex, 4);
  }
  // '#' is not a hexadecimal digit, so it marks the end of the search text whatever that text
  // contains. The sign behind it tells a single file ('+') or a temporary copy ('-') from plain
  // masks.
  w.Char('#');
  if (p->targetKind == GREP_TARGET_FILE) w.Char('+');
  if (p->targetKind == GREP_TARGET_COPY) w.Char('-');
  if (p->target) w.Add(p->target);
  // An overflow yields an empty line rather than a shortened one, since a cut target would name
  // other files.
  if (w.full) {
    out[0] = 0;
    return -1;
  }
  return w.length;
}

int GrepOptionLetters(const char* line, char* letters, int size) {
  if (size > 0) letters[0] = 0;
  // The options come before the search text, which holds only hexadecimal digits.
  for (const char* p = line; (p = strstr(p, "/g")) != nullptr; p += 2) {
    // Counts only at the start of the line or behind a blank, a control character or a quote; the
    // "/g" in "C:/games" follows a colon and is passed over.
    if (p != line && (unsigned char)p[-1] > ' ' && p[-1] != '"') continue;
    int n = 0;
    for (const char* q = p + 2; (unsigned char)*q > ' ' && n < size - 1; q++) letters[n++] = *q;
    if (size > 0) letters[n] = 0;
    return 1;
  }
  return 0;
}

// --- "(current content)" ---------------------------------------------------------------------------

int ContentIsUnchangedFile(GREP_STATE* st, const GrepDocumentInfo* d) {
  // The tests that need no disk access come first. A grep-replace is excluded here, so it works on
  // a copy and not on the file behind the document.
  if (d->modified || d->kind != 0 || !d->path[0] || IsUrl(d->path) || st->replace) return 0;
  if (!FileExists(d->path)) return 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  WIDETEXT wide;
  if (!GetFileAttributesExW(WideTextOf(&wide, d->path), GetFileExInfoStandard, &data)) return 0;
  // Only an equal time counts: a file that became older, for instance restored from a backup, is
  // treated as changed too.
  return CompareFileTime(&data.ftLastWriteTime, &d->loadedTime) == 0;
}

// The document's extension goes behind the system's name: "TARN1A2.tmp" and ".c" give
// "TARN1A2.tmp.c". An extension of just "." counts as none, and one without its dot gets one.
int MakeContentCopy(GREP_STATE* st, const GrepDocumentInfo* d, char* path, int size) {
  GrepHost* h = st->host;
  char folder[GREP_PATH_BYTES], made[GREP_PATH_BYTES];
  path[0] = 0;
  if (!GetTempPathText(sizeof folder, folder) || !GetTempFileNameText(folder, "TARN", 0, made)) {
    if (h->fileWriteError) h->fileWriteError(h, folder);
    else GrepMessageBox(st, "Cannot create a temporary file.", nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  const char* extension = strcmp(d->extension, ".") ? d->extension : "";
  int n = snprintf(path, (size_t)size, "%s%s%s", made, extension[0] && extension[0] != '.' ? "." : "", extension);
  // A length of size or more means the name was cut. Such a name denotes some other file, so it is
  // neither written here nor deleted below.
  bool ok = n > 0 && n < size && h->saveContentCopy && h->saveContentCopy(h, path);
  // The name stays reserved by the system's empty file until the copy exists; then that
  // file goes, and after a failure both go.
  DeleteFileText(made);
  if (!ok) {
    if (n > 0 && n < size) DeleteFileText(path);
    // The path is cleared only after this call, because the error report still needs it.
    if (h->fileWriteError) h->fileWriteError(h, path);
    else GrepMessageBox(st, "Cannot write a temporary file.", nullptr, MB_OK | MB_ICONSTOP);
    path[0] = 0;
    return 0;
  }
  return 1;
}

// --- handing over -----------------------------------------------------------------------------

namespace {

// The counterpart of RememberDirectory. Both must take the same way, the host's callback (1
// restores, 0 remembers) or the folder field, or the restore would use a folder that was never
// stored.
void RestoreDirectory(GREP_STATE* st) {
  GrepHost* h = st->host;
  if (h->directory) h->directory(h, 1);
  else if (h->folder[0]) SetCurrentDirectoryText(h->folder);
}

void RememberDirectory(GREP_STATE* st) {
  GrepHost* h = st->host;
  if (h->directory) h->directory(h, 0);
  else GetCurrentDirectoryText(sizeof h->folder, h->folder);
}

bool TitleIsGrep(HWND window) {
  char title[GREP_PATH_BYTES] = "";
  // The title is fetched through a mapping because the window may belong to another process. No
  // answer counts as not being a grep window.
  if (!RequestTextViaMapping(window, GREP_MSG_QUERY_TITLE, title, sizeof title)) return false;
  return strncmp(title, "grep \"", 6) == 0;
}

uint64_t NewToken() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t t = (uint64_t)now.QuadPart ^ ((uint64_t)GetCurrentProcessId() << 32) ^ (uint64_t)GetTickCount();
  t ^= t >> 29;
  t *= 0xBF58476D1CE4E5B9ull;
  t ^= t >> 32;
  // Never 0, because a handOverToken of 0 means that no hand-over is under way and
  // GrepAnswerHandOverCheck confirms nothing then.
  return t ? t : 1;
}

// Sends the command line to the editor window: 1 accepted, 0 refused or no answer.
int HandOverToWindow(GREP_STATE* st, HWND target, const char* line, int content) {
  GrepHost* h = st->host;
  const DWORD own = GetCurrentThreadId(), other = GetWindowThreadProcessId(target, nullptr);
  // Sharing the input queue with the target's thread lets the activation take effect across
  // threads. It is undone at once, since joined queues would let one stalled thread hold up the
  // other's input.
  const bool attached = other && other != own && AttachThreadInput(own, other, TRUE);
  if (h->activateWindow) h->activateWindow(h, target);
  else SetForegroundWindow(target);
  if (attached) AttachThreadInput(own, other, FALSE);
  // The terminator is counted because the receiver checks that the last byte of the block is 0.
  const uint32_t bytes = (uint32_t)strlen(line) + 1;
  HANDLE mapping = CreateSharedMemory((uint32_t)sizeof(GrepHandOverHeader) + bytes);
  if (!mapping) return 0;
  int accepted = 0;
  if (auto* view = static_cast<char*>(MapSharedMemory(mapping))) {
    GrepHandOverHeader header = {GREP_HANDOVER_MAGIC, bytes, (uint64_t)(uintptr_t)GrepFrame(st), NewToken()};
    memcpy(view, &header, sizeof header);
    memcpy(view + sizeof header, line, bytes);
    UnmapViewOfFile(view);
    const LPARAM value = content && TitleIsGrep(target) ? 3 : 0;
    // A handle is valid only in its own process, so the target gets a duplicate. That duplicate
    // keeps the mapping alive after the handle here is closed.
    if (HANDLE remote = DuplicateHandleToWindow(target, mapping)) {
      // Must be set before the message goes out: the receiver's question arrives while the send
      // below is still waiting. It is cleared right after, so a later question is not confirmed.
      st->handOverToken = header.token;
      DWORD_PTR result = 0;
      // Not blocking: the receiver asks this window to confirm the hand-over meanwhile.
      LRESULT sent = SendMessageTimeoutW(target, GREP_MSG_HANDOVER, (WPARAM)remote, value, SMTO_ABORTIFHUNG, 1000, &result);
      st->handOverToken = 0;
      // A timeout (sent is 0), a result of 0 and a result of -1 all count as refused, and the
      // caller then starts a new process.
      accepted = sent && result != 0 && result != (DWORD_PTR)-1;
    }
  }
  CloseHandle(mapping);
  return accepted;
}

}  // namespace

// Returns 1 when the pane or window took the line or a process was started. The folder buffer is
// created here if the caller has none and is freed at the end, so callers must test it before
// using or freeing it again.
int BuildGrepCommandLine(GREP_STATE* st, int content, HWND target) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchSharedLink& l = s->host->shared;
  if (!st->folderBuffer) st->folderBuffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, GREP_PATH_BYTES));
  if (!st->folderBuffer) return 0;
  if (content) {
    RestoreDirectory(st);
    CopyTextBounded(st->folderBuffer, h->folder, GREP_PATH_BYTES);
  }
  // An empty folder stands for the current directory, which for a content grep was restored just
  // above.
  if (!st->folderBuffer[0]) GetCurrentDirectoryText(GREP_PATH_BYTES, st->folderBuffer);

  char startOptions[128] = "";
  if (h->appendStartOptions) h->appendStartOptions(h, startOptions, sizeof startOptions);
  GrepDocumentInfo doc;
  GrepDocument(st, &doc);
  GrepCommandLineParts parts = {};
  // GREP_TO_OUTPUT_PANE is a marker and not a window, so it has to be sorted out before target is
  // used as a handle.
  parts.start = target == nullptr ? GREP_LINE_NEW_PROCESS
                                  : (target == GREP_TO_OUTPUT_PANE ? GREP_LINE_OUTPUT_PANE : GREP_LINE_WINDOW);
  char program[64];
  CopyTextBounded(program, LoadSearchString(IDS_GREP_PROGRAM), sizeof program);
  parts.program = program;
  parts.folder = st->folderBuffer;
  parts.startOptions = startOptions;
  parts.encoding = st->encoding;
  // The options as the dialog (or a macro) stored them.
  parts.caseSensitive = l.options ? (l.options->caseSensitive != 0) : s->caseSensitive;
  parts.wholeWord = l.options ? (l.options->wholeWord != 0) : s->wholeWord;
  parts.regex = l.options ? (l.options->regex != 0) : s->regex;
  parts.subfolders = l.options ? (l.options->subfolders != 0) : 0;
  parts.namesOnly = l.options ? (l.options->namesOnly != 0) : 0;
  parts.fullPath = l.grepFullPath ? (*l.grepFullPath != 0) : 0;
  parts.replace = st->replace;
  parts.backup = st->backup;
  parts.preview = st->preview;
  // A missing search text leaves the count at 0, and FormatGrepCommandLine then never reads the
  // null pointer.
  int units = 0;
  if (l.searchW)
    while (units < GREP_TEXT_UNITS && l.searchW[units]) units++;
  parts.search = l.searchW;
  parts.searchUnits = units;
  char copy[GREP_PATH_BYTES] = "";
  char masks[GREP_TARGET_BYTES] = "";
  if (content) {
    if (ContentIsUnchangedFile(st, &doc)) {
      parts.targetKind = GREP_TARGET_FILE;
      parts.target = doc.path;
      // The file is read from disk again, so it needs the encoding the document was loaded with
      // instead of the one chosen in the dialog.
      parts.encoding = doc.encoding;
    } else {
      if (!MakeContentCopy(st, &doc, copy, sizeof copy)) return 0;
      parts.targetKind = GREP_TARGET_COPY;
      parts.target = copy;
    }
  } else {
    if (h->shared.target) CopyTextBounded(masks, h->shared.target, sizeof masks);
    parts.target = masks;
  }
  const int capacity = 32 + GREP_PATH_BYTES * 2 + (int)sizeof startOptions + GREP_TEXT_UNITS * 4 + 300;
  // The 64 extra bytes are for the program name that may be put in front later: at most 63
  // characters, as program holds 64 bytes, and a blank.
  char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)capacity + 64));
  if (!line) return 0;
  int result = 0;
  if (FormatGrepCommandLine(&parts, line, capacity) > 0) {
    if (parts.start == GREP_LINE_OUTPUT_PANE) {
      // Stored before the line is sent, so the requester is already known when the pane starts on
      // it.
      if (h->shared.paneRequester) *h->shared.paneRequester = (uint64_t)(uintptr_t)GrepFrame(st);
      result = h->sendToOutputPane && h->sendToOutputPane(h, line, st->folderBuffer);
    } else {
      bool start = parts.start == GREP_LINE_NEW_PROCESS;
      if (!start && !HandOverToWindow(st, target, line, content)) {
        // Refused or no answer: a new process with the same line behind the program name.
        const size_t n = strlen(program) + 1, length = strlen(line);
        if (n + length < (size_t)capacity + 64) {
          // The ranges overlap, hence memmove; length + 1 takes the terminator along. A name of 4
          // letters gives n = 5: the line moves up by 5, the name fills 0 to 3 and the blank goes
          // to 4.
          memmove(line + n, line, length + 1);
          memcpy(line, program, n - 1);
          line[n - 1] = ' ';
          start = true;
        }
      } else if (!start) {
        result = 1;
      }
      if (start) {
        int code = h->startProcess ? h->startProcess(h, line) : 0;
        // Follows the Windows shell convention that values up to 32 bound the errors: 31 and below
        // failed, and a host without startProcess gives 0 and ends in the error message too.
        result = code >= 32;
        if (!result) {
          if (h->runError) h->runError(h, code);
          else GrepMessageBox(st, "Cannot start the editor.", nullptr, MB_OK | MB_ICONSTOP);
        }
      }
    }
  }
  TW_FREE(line);
  // A copy that no grep will read is not left behind.
  if (!result && copy[0]) DeleteFileText(copy);
  // GrepCommand frees the buffer only if it is still set, so the null stored here prevents a
  // second free.
  st->folderBuffer = static_cast<char*>(TW_FREE(st->folderBuffer));
  return result;
}

int ApplyGrepConfiguration(GREP_STATE* st) {
  GrepHost* h = st->host;
  return h->applyGrepConfig ? h->applyGrepConfig(h) : 0;
}

// --- the command ------------------------------------------------------------------------------

namespace {

bool LiveEditorWindow(GREP_STATE* st, HWND window) {
  GrepHost* h = st->host;
  // The handle comes from a stored value and may be of a window closed since, so it is tested
  // before anything is sent to it.
  if (!window || !IsWindow(window)) return false;
  if (h->isEditorWindow && !h->isEditorWindow(h, window)) return false;
  // A window with an open dialog or other popup in front is not used, as it could not take the
  // grep now.
  return GetLastActivePopup(window) == window;
}

// Steps 7 and 8: 1 when the grep went to another window or the pane.
int HandToResultWindowOrPane(GREP_STATE* st, int content) {
  GrepHost* h = st->host;
  SearchSharedLink& l = GrepSearchHost(st)->shared;
  const int destination = st->destination;
  // Returns 1 once the line was sent off, whatever BuildGrepCommandLine answers, because that
  // already falls back to a new process; trying again in GrepCommand would run the grep twice.
  // With no usable window the result is 0 and GrepCommand goes on.
  if (destination == GREP_DEST_SINGLE || destination == GREP_DEST_SAME_TAB) {
    HWND target = h->shared.lastResultWindow ? (HWND)(uintptr_t)*h->shared.lastResultWindow : nullptr;
    if (destination == GREP_DEST_SAME_TAB && h->tabMode && h->tabMode(h) && h->tabGroupResultWindow)
      target = h->tabGroupResultWindow(h, 0, nullptr);
    if (LiveEditorWindow(st, target)) {
      BuildGrepCommandLine(st, content, target);
      RestoreDirectory(st);
      return 1;
    }
    return 0;
  }
  // A grep-replace, a resident editor and a running macro do not use the pane. These cases and the
  // two messages below return 0, so the grep still runs in this window or a new process.
  if (destination != GREP_DEST_PANE || st->replace || h->resident) return 0;
  if (l.macroState && *l.macroState) return 0;
  if (!h->outputPaneReady || !h->outputPaneReady(h)) {
    GrepMessageBox(st, "Create Output-pane error.(4)", nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  if (h->outputPaneBusy && h->outputPaneBusy(h)) {
    GrepMessageBox(st, "Output pane is now processing.", nullptr, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  BuildGrepCommandLine(st, content, GREP_TO_OUTPUT_PANE);
  RestoreDirectory(st);
  return 1;
}

}  // namespace

void GrepCommand(GREP_STATE* st, int textGiven, int replace) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  SearchSharedLink& l = sh->shared;
  // One grep per window: the state's fields are in use by the running one and must not be
  // overwritten.
  if (st->running) {
    SearchBeep(s);
    return;
  }
  if (!st->folderBuffer) st->folderBuffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, GREP_PATH_BYTES));
  st->textGiven = (uint8_t)(textGiven ? 1 : 0);
  if (!textGiven) st->encoding = 0;
  st->replace = (uint8_t)(replace ? 1 : 0);
  st->backup = l.ex ? (l.ex->grepBackup != 0) : 0;
  st->preview = l.ex ? (l.ex->grepPreview != 0) : 0;
  st->destination = l.ex ? l.ex->grepOutput : 0;
  // A stored value beyond the last known destination falls back to the automatic choice.
  if (st->destination > GREP_DEST_PANE) st->destination = GREP_DEST_AUTO;
  // The dialog runs messages of its own, so a hand-over can arrive meanwhile; GrepReceiveHandOver
  // refuses it while this flag is set.
  st->dialogActive = 1;
  const int ok = h->settings.dialogKind ? RunNewGrepDialog(st) : RunOldGrepDialog(st);
  st->dialogActive = 0;
  bool cancelled = !ok;
  if (cancelled) {
    UpdateFoundHighlight(s, 2);
  } else {
    if (h->startedForDialog) {
      h->startedForDialog = 0;
      if (h->tabStartMode == 1 && GrepFrame(st)) SendMessageW(GrepFrame(st), GREP_MSG_JOIN_TAB_GROUP, 0, 0);
    }
    SearchCancelSelection(s, 1);
    if (sh->addHistory) {
      sh->addHistory(sh, 0, s->searchText);
      if (st->replace && s->replaceLength) sh->addHistory(sh, 1, s->replaceText);
    }
    const char* target = h->shared.target ? h->shared.target : "";
    // A resident editor has no current content, so the same words are taken as an ordinary mask
    // there.
    const int content = !h->resident && strcmp(target, LoadSearchString(IDS_GREP_CURRENT_CONTENT)) == 0;
    GrepDocumentInfo doc;
    GrepDocument(st, &doc);
    if (content && doc.loading) {
      GrepMessageBox(st, "Cannot grep by (current content) when text loading.", nullptr, MB_OK | MB_ICONSTOP);
    } else if (!HandToResultWindowOrPane(st, content)) {
      // The grep runs here only if the document is an empty result and is not itself the thing to
      // be searched, since RunGrep writes its lines into this document.
      if (!h->resident && doc.emptyResult && !content) {
        // Remembered before the run, so that a later RestoreDirectory can return to this folder.
        RememberDirectory(st);
        ApplyGrepConfiguration(st);
        RunGrep(st, 0, 0);
      } else {
        BuildGrepCommandLine(st, content, nullptr);
        RestoreDirectory(st);
      }
    }
  }
  // Still set when the dialog was cancelled, the grep ran here or BuildGrepCommandLine returned
  // early.
  if (st->folderBuffer) st->folderBuffer = static_cast<char*>(TW_FREE(st->folderBuffer));
  // A window opened only to show the dialog has no use after a cancel and is closed in tab start
  // mode 1.
  if (h->startedForDialog && cancelled) {
    h->startedForDialog = 0;
    if (h->tabStartMode == 1 && h->closeWithoutAsking) h->closeWithoutAsking(h);
  }
}

// --- the output pane ------------------------------------------------------------------------

void SetOutputPaneBusy(GREP_STATE* st, int value) {
  if (uint8_t* p = st->host->shared.paneBusy) *p = (uint8_t)value;
}

int IsOutputPaneBusyFlag(GREP_STATE* st) {
  const uint8_t* p = st->host->shared.paneBusy;
  return p ? *p : 0;
}

int NotifyOutputPaneResult(GREP_STATE* st, int direction, int startupComplete) {
  (void)startupComplete;
  GrepHost* h = st->host;
  const DWORD now = SearchTick(st->search);
  // A busy flag counts only for 3000 ms from its tick, so one left behind by a process that ended
  // early does not block navigation for good. Without a shared tick the flag is not considered.
  if (IsOutputPaneBusyFlag(st) && h->shared.paneBusyTick && now - *h->shared.paneBusyTick < 3000) {
    if (h->discardKeys) h->discardKeys(h);
    return 0;
  }
  if (h->outputPaneBusy) {
    if (int busy = h->outputPaneBusy(h)) return busy;
  }
  SetOutputPaneBusy(st, 1);
  if (h->shared.paneBusyTick) *h->shared.paneBusyTick = now;
  const bool tabs = h->tabMode && h->tabMode(h);
  if (HWND pane = h->outputPaneContent ? h->outputPaneContent(h) : nullptr) {
    // 6 is for the current result, 4 for the previous and 3 for the next one.
    const WPARAM code = direction < 0 ? 6 : (direction == 1 ? 4 : 3);
    GrepDocumentInfo doc;
    GrepDocument(st, &doc);
    LPARAM who = 0;
    if (!tabs || (doc.emptyResult && !h->resident)) who = (LPARAM)GrepFrame(st);
    PostMessageW(pane, GREP_MSG_OUTPANE_COMMAND, code, who);
  }
  // A negative direction concerns the pane alone; only next and previous are passed on to the
  // result window.
  if (direction >= 0) {
    HWND result = nullptr;
    if (tabs && h->tabGroupResultWindow) result = h->tabGroupResultWindow(h, 0, nullptr);
    if (!result || !IsWindow(result))
      result = h->shared.lastResultWindow ? (HWND)(uintptr_t)*h->shared.lastResultWindow : nullptr;
    if (result && IsWindow(result)) {
      const int group = h->tabGroup ? h->tabGroup(h) : 0;
      // wParam 0 marks a navigation request for GrepReceiveHandOver, which reads the low word: 1
      // next, 2 previous. The tab group is in the high word, so group 5 and previous give
      // 0x00050002.
      PostMessageW(result, GREP_MSG_HANDOVER, 0, ((LPARAM)group << 16) | (direction == 0 ? 1 : 2));
    }
  }
  SetOutputPaneBusy(st, 0);
  return 1;
}

void ClearOutputResultWindow(GREP_STATE* st, int startupComplete) {
  if (startupComplete) return;
  GrepHost* h = st->host;
  HWND frame = GrepFrame(st);
  if (!frame) return;
  // Cleared only while it still names this frame; another window may have registered itself since
  // and must stay registered.
  if (h->shared.lastResultWindow && *h->shared.lastResultWindow == (uint64_t)(uintptr_t)frame)
    *h->shared.lastResultWindow = 0;
  if (h->tabMode && h->tabMode(h) && h->tabGroupResultWindow && h->tabGroupResultWindow(h, 0, nullptr) == frame)
    h->tabGroupResultWindow(h, 1, nullptr);
}

// --- receiving ------------------------------------------------------------------------------

namespace {

// The SID lies in the same buffer behind the TOKEN_USER that points to it, so the buffer must live
// as long as the SID is used.
bool TokenUserOf(HANDLE process, BYTE* buffer, DWORD size) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  BOOL ok = GetTokenInformation(token, TokenUser, buffer, size, &needed);
  CloseHandle(token);
  return ok != FALSE;
}

// Cuts at the last backslash: "C:\Apps\ed.exe" becomes "C:\Apps". The size is in characters, not
// bytes.
bool ProgramFolderOf(HANDLE process, WCHAR* out, DWORD size) {
  DWORD n = size;
  if (!QueryFullProcessImageNameW(process, 0, out, &n)) return false;
  WCHAR* slash = wcsrchr(out, L'\\');
  if (!slash) return false;
  *slash = 0;
  return true;
}

}  // namespace

int SameUserAndProgramFolder(HWND window) {
  DWORD pid = 0;
  if (!window || !GetWindowThreadProcessId(window, &pid) || !pid) return 0;
  // This limited right is enough for both the token and the program path. A process that cannot be
  // opened counts as different.
  HANDLE other = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!other) return 0;
  alignas(8) BYTE mine[256], theirs[256];
  WCHAR myFolder[1040], theirFolder[1040];
  // The order matters: EqualSid may run only after both buffers are filled, which the && chain
  // ensures. Folders are compared without regard to case.
  bool same = TokenUserOf(GetCurrentProcess(), mine, sizeof mine) && TokenUserOf(other, theirs, sizeof theirs) &&
              EqualSid(reinterpret_cast<TOKEN_USER*>(mine)->User.Sid, reinterpret_cast<TOKEN_USER*>(theirs)->User.Sid) &&
              ProgramFolderOf(GetCurrentProcess(), myFolder, 1040) && ProgramFolderOf(other, theirFolder, 1040) &&
              CompareStringOrdinal(myFolder, -1, theirFolder, -1, TRUE) == CSTR_EQUAL;
  CloseHandle(other);
  return same ? 1 : 0;
}

LRESULT GrepAnswerHandOverCheck(GREP_STATE* st, LPARAM token) {
  // Both values must be non-zero; otherwise a token of 0 would match the idle state, in which
  // handOverToken is 0.
  return token && st->handOverToken && (uint64_t)token == st->handOverToken ? GREP_HANDOVER_CONFIRMED : 0;
}

LRESULT GrepReceiveHandOver(GREP_STATE* st, HWND self, WPARAM wParam, LPARAM lParam, int busy) {
  GrepHost* h = st->host;
  if (!wParam) {
    const int kind = LOWORD(lParam);
    if (kind != 1 && kind != 2) return 0;
    // Posted rather than run here, so the window that sent the request is not held up.
    PostMessageW(self, GREP_MSG_RUN, 0, lParam);
    return 1;
  }
  HANDLE block = (HANDLE)wParam;
  SIZE_T readable = 0;
  const char* view = static_cast<const char*>(MapReceivedBlock(block, &readable));
  if (!view) return 0;   // not a mapping given to us: the handle is left alone
  GrepHandOverHeader header = {};
  bool valid = readable >= sizeof header;
  if (valid) memcpy(&header, view, sizeof header);
  // The size of the header is tested first, so the subtraction cannot wrap: with 4096 readable
  // bytes and a 24-byte header, bytes may be 4072 at most. At least 1 is needed for the index of
  // the last byte.
  valid = valid && header.magic == GREP_HANDOVER_MAGIC && header.bytes >= 1 && header.bytes <= 65536 &&
          header.bytes <= readable - sizeof header && view[sizeof header + header.bytes - 1] == 0;
  if (!valid) {
    UnmapViewOfFile(view);
    return 0;
  }
  LRESULT result = 0;
  HWND sender = (HWND)(uintptr_t)header.sender;
  const char* line = view + sizeof header;
  char letters[64];
  const bool editor = sender && IsWindow(sender) && (!h->isEditorWindow || h->isEditorWindow(h, sender));
  bool trusted = editor && SameUserAndProgramFolder(sender);
  if (trusted) {
    DWORD_PTR answer = 0;
    // Asked only after the cheaper tests passed. The sender can answer because it waits without
    // blocking; this side does block, so no other sent message is handled in between.
    trusted = SendMessageTimeoutW(sender, GREP_MSG_HANDOVER_CHECK, 0, (LPARAM)header.token,
                                  SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &answer) &&
              answer == (DWORD_PTR)GREP_HANDOVER_CONFIRMED;
  }
  // A grep-replace changes files: it is never taken from another window.
  const bool replace = GrepOptionLetters(line, letters, sizeof letters) && strchr(letters, 'p');
  if (trusted && !replace && !busy && !st->running && !st->dialogActive) {
    char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, header.bytes));
    if (copy) {
      memcpy(copy, line, header.bytes);
      // Only one line can wait. A newer one replaces it, and the old one is freed first.
      if (st->receivedCommandLine) TW_FREE(st->receivedCommandLine);
      st->receivedCommandLine = copy;
      st->receivedValue = lParam;
      PostMessageW(self, GREP_MSG_RUN, 0, lParam);
      result = 1;
    }
  }
  // Reached for accepted and refused lines alike. The view is gone afterwards, which is why the
  // line was copied.
  ReleaseReceivedBlock(block, const_cast<char*>(view));
  return result;
}

// Ownership passes to the caller. The fields are emptied, so a second run message finds no line
// and does not repeat the grep.
char* GrepTakeReceivedCommandLine(GREP_STATE* st, LPARAM* value) {
  char* line = st->receivedCommandLine;
  if (value) *value = line ? st->receivedValue : 0;
  st->receivedCommandLine = nullptr;
  st->receivedValue = 0;
  return line;
}
