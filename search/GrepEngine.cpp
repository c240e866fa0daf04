/*
 * Runs one grep from its stored target and options to its summary, or as a dry run that only looks
 * for a first target file. RunGrep compiles the search and then either hands the run to load mode
 * or takes the target files one by one, testing each line with FindGrepMatch. The phases share
 * GREP_STATE and the SEARCH_STATE behind it, so their order matters: counters are reset first,
 * then the target is taken, the search compiled and the options derived. The message pump runs
 * between lines and files and can set the stop flag, which ends the loops. A real run that got
 * past its entry checks ends in EndRun, even when it failed before searching.
 */
#include "search/GrepEngine.h"

#include <stdio.h>
#include <string.h>

#include "platform/CrossProcess.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepLines.h"
#include "search/GrepLoad.h"
#include "search/GrepProgress.h"
#include "search/GrepResults.h"
#include "search/GrepStrings.h"
#include "search/GrepTargets.h"
#include "search/SearchCompile.h"
#include "search/SearchMarks.h"
#include "search/SearchMatch.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"

// --- status lines and the summary ------------------------------------------------------------

// The cases only look alike: each status has its own text and takes the path, the count or nothing.
void AppendGrepStatus(GREP_STATE* st, int kind, uint32_t argument) {
  // The 64 bytes beyond the path hold the words around it; the longest, " -- Error at file read"
  // with its line end, takes 24.
  char text[GREP_PATH_BYTES + 64];
  const char* path = st->contentMode ? LoadSearchString(IDS_GREP_CURRENT_CONTENT) : st->currentPath;
  switch (kind) {
    case GREP_STATUS_PATH:
      snprintf(text, sizeof text, "%s", path);
      break;
    case GREP_STATUS_FOUND:
      // The path status writes no line end, so a count of 0 still has to finish that line.
      if (argument)
        snprintf(text, sizeof text, " -- Found(%u)\r\n", argument);
      else
        snprintf(text, sizeof text, "\r\n");
      break;
    case GREP_STATUS_REPLACED:
      snprintf(text, sizeof text, " -- Replaced(%u)\r\n", argument);
      break;
    case GREP_STATUS_NOT_REPLACED:
      snprintf(text, sizeof text, " -- Not Replaced(%u)\r\n", argument);
      break;
    case GREP_STATUS_READ_ERROR:
      snprintf(text, sizeof text, " -- Error at file read\r\n");
      break;
    case GREP_STATUS_PATH_READ_ERROR:
      snprintf(text, sizeof text, "%s -- Error at file read\r\n", path);
      break;
    case GREP_STATUS_HIDDEN:
      snprintf(text, sizeof text, "%s -- hidden file\r\n", path);
      break;
    case GREP_STATUS_EXTENSION:
      snprintf(text, sizeof text, "%s -- skip by ext.\r\n", path);
      break;
    case GREP_STATUS_BINARY:
      snprintf(text, sizeof text, "%s -- skip by binary\r\n", path);
      break;
    case GREP_STATUS_OVER_LIMIT:
      snprintf(text, sizeof text, "-- line length overs limit.\r\n");
      break;
    case GREP_STATUS_SUMMARY:
      // The stop flag is tested before the count, so an interrupted run reads "Stopped." even when
      // it had hits.
      if (st->stop)
        snprintf(text, sizeof text, "\r\nStopped.\r\n");
      else if (argument == 0)
        snprintf(text, sizeof text, "not found.\r\n");
      else if (st->replace)
        snprintf(text, sizeof text, "%u replaced.\r\n", argument);
      else
        snprintf(text, sizeof text, "%u found.\r\n", argument);
      break;
    // An unknown kind must leave here, as text has not been filled.
    default:
      return;
  }
  // The text is collected even when no detail is shown, because EndRun passes the whole collection
  // to the output pane.
  AddBufferAppendStr(&st->status, text);
  if (st->detailShown) AppendGrepProgressDetail(st, text);
}

// The two main counts are always written, the others only when not zero: 12 targets, 3 with hits
// and 1 error give "grep target files=12 hit files=3 error files=1".
void FormatGrepSummary(const GREP_STATE* st, char* out, int size) {
  int n = snprintf(out, (size_t)size, "grep target files=%u hit files=%u", st->targetFiles, st->hitFiles);
  struct {
    const char* text;
    uint32_t value;
  } const extras[] = {{" error files=%u", st->errorFiles},
                      {" skipped by ext=%u", st->skippedExtension},
                      {" skipped by hidden=%u", st->skippedHidden},
                      {" skipped by binary=%u", st->skippedBinary}};
  // snprintf returns the length it wanted, so n can pass size after a cut; without the test size -
  // n would turn into a huge unsigned room.
  for (const auto& e : extras)
    if (e.value && n < size) n += snprintf(out + n, (size_t)(size - n), e.text, e.value);
}

// --- matching a line --------------------------------------------------------------------------

int FindGrepMatch(GREP_STATE* st, const char* line, int length, int from, int* position, int* matchLength) {
  // Returns 1 with position and matchLength set, 0 for no match, or -1 after an expression error
  // was reported. Both outputs stay untouched unless 1 is returned.
  SEARCH_STATE* s = st->search;
  CText* t = SearchDocument(GrepSearchHost(st));
  // In a window of joined lines a match must begin in its first line.
  const char* firstBreak = st->searchBreaks ? static_cast<const char*>(memchr(line, '\n', (size_t)length)) : nullptr;
  // For the joined lines "ab\ncd" this is 2: a match may begin at 0, 1 or on the break itself, but
  // not in "cd", which belongs to the next line.
  const int lastStart = firstBreak ? (int)(firstBreak - line) : length;
  // from may equal length, so that an expression can still give an empty match at the very end.
  while (from <= length) {
    int p, n;
    if (st->plainSearch) {
      int hit = FindBytesForward(line + from, length - from, s->searchText, (int)s->searchLength);
      if (hit < 0) return 0;
      p = from + hit;
      n = (int)s->searchLength;
    } else {
      // The matcher starts at from but reports a position counted from the start of the line,
      // unlike the byte search above. The error is cleared first, because a failed match is told
      // from a broken one only by this field.
      s->record.start = (uint32_t)from;
      s->record.error = 0;
      if (!MatchExpression(s, &s->record, &s->fuzzyRecord, line, -1, s->fuzzy)) {
        if (s->record.error) {
          ReportSearchError(s);
          return -1;
        }
        return 0;
      }
      p = (int)s->record.matchPosition;
      n = (int)s->record.matchLength;
      if (p > lastStart) return 0;
    }
    if (p >= length + 1) return 0;
    // A hit on the second byte of a double-byte character is no real hit. In code page 932 the
    // bytes 0x83 0x5C are one character, yet a byte search for a backslash (0x5C) would stop at
    // position 1.
    const bool inside = p > 0 && t && p < length && IsInsideMultiByte(t, line, p);
    // The whole-word test does not apply to a fuzzy search.
    if (!inside && (!s->wholeWord || s->fuzzy || IsWholeWordInText(s, line, length, p, n))) {
      *position = p;
      *matchLength = n;
      return 1;
    }
    // A rejected hit moves the start by one byte, not by the match length, so a good match
    // overlapping the rejected one is still seen. It also makes the loop end after empty matches.
    from = p + 1;
  }
  return 0;
}

// --- the message pump -----------------------------------------------------------------------

// Looking at the queue is a round trip to the window system, dearer than searching a
// small file or a few short lines: the grep looks at most every GREP_PUMP_MS, often
// enough for the user to scroll the results and press Stop while it runs.
bool GrepPumpDue(GREP_STATE* st) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  const DWORD tick = GetTickCount();
  if (st->lastPumpTick && tick - st->lastPumpTick < GREP_PUMP_MS) return false;
  // A stored 0 means that no look was taken yet, so a real tick of 0 is kept as 1.
  st->lastPumpTick = tick ? tick : 1;
  return true;
}

// Empties the queue and returns 1 when the run must stop. The stop flag is read only at the end,
// since a handler reached by a dispatched message may have set it.
int PumpGrepMessages(GREP_STATE* st) {
  GrepHost* h = st->host;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has removed the quit message, so it is posted again for the program's outer
    // loop. Without the break this loop would fetch it again and never end.
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);
      st->stop = 1;
      break;
    }
    // A close request during the run only asks for a stop and is not dispatched.
    if (msg.message == WMX_CLOSE_DEFERRED) {
      st->stop = 1;
      continue;
    }
    HWND stopButton = st->progress ? GetDlgItem(st->progress, IDCANCEL) : nullptr;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const WPARAM k = msg.wParam;
      const bool viewKey = k == VK_PRIOR || k == VK_NEXT || k == VK_UP || k == VK_DOWN || k == VK_LEFT ||
                           k == VK_RIGHT || k == VK_F6 || (control && (k == VK_TAB || k == VK_HOME || k == VK_END));
      HWND textWindow = h->textWindow ? h->textWindow(h) : nullptr;
      // While the Stop button has the focus, a scrolling key moves the focus to the text. The
      // message is retargeted too, so this first key press already scrolls, and the dialog
      // handling below no longer takes the key for its own navigation.
      if (viewKey && stopButton && GetFocus() == stopButton && textWindow) {
        SetFocus(textWindow);
        msg.hwnd = textWindow;
      } else if (msg.message == WM_SYSKEYDOWN && k == 'P' && stopButton) {
        SetFocus(stopButton);
        continue;
      }
    }
    // Only a message the progress dialog has really handled is skipped; handling it and
    // dispatching it as well would process it twice.
    if (st->progress && (msg.hwnd == st->progress || IsChild(st->progress, msg.hwnd)) &&
        IsDialogMessageW(st->progress, &msg))
      continue;
    if (h->dispatch) {
      h->dispatch(h, &msg);
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return st->stop != 0;
}

// --- dialogs ---------------------------------------------------------------------------------

INT_PTR GrepErrorDialog(GREP_STATE* st, int id, const char* text, int iconKind) {
  // The result is a button id. In the fallback box a 0, meaning the box could not be shown, counts
  // as Abort, so a caller does not go on without an answer.
  GrepHost* h = st->host;
  if (h->errorDialog) return h->errorDialog(h, id, text, "Error", iconKind, h->stdoutMode);
  // Without the shell's dialog: a box with the nearest answers.
  int answer = GrepMessageBox(st, text, "Error", MB_ABORTRETRYIGNORE | MB_ICONSTOP);
  return answer ? answer : IDABORT;
}

// Asks whether a file whose name fits the mask only doubtfully is a target. The question comes in
// lParam and is read only at WM_INITDIALOG; the answer is the id of the pressed button, so closing
// the dialog gives IDCANCEL and can be told from a plain No.
INT_PTR CALLBACK GrepShortNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const GrepShortNameQuestion* q = reinterpret_cast<const GrepShortNameQuestion*>(lParam);
      // Sized for the mask, the long name and the short name at full path length, plus the fixed
      // words.
      char text[3 * GREP_PATH_BYTES + 200];
      if (q->shortMatch)
        snprintf(text, sizeof text, "In find %s, matched %s.\nMaybe matched 8.3 filename.(%s)\n\nThis file is target?",
                 q->mask, q->longName, q->shortName);
      else
        snprintf(text, sizeof text, "If find %s, matched %s.\n\nThis file is target?", q->mask, q->longName);
      SetDlgItemTextText(dialog, IDC_GREP_SHORT_TEXT, text);
      SendDlgItemMessageW(dialog, IDC_GREP_SHORT_ICON, STM_SETICON, (WPARAM)LoadIconW(nullptr, IDI_WARNING), 0);
      MessageBeep(MB_ICONWARNING);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GREP_SHORT_YES:
        case IDC_GREP_SHORT_YES_ALL:
        case IDC_GREP_SHORT_NO:
        case IDC_GREP_SHORT_NO_ALL:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- the run ---------------------------------------------------------------------------------

namespace {

// out must have room for GREP_TEXT_UNITS units. A longer text is cut, a null one gives an empty
// string, and the result is always terminated.
void CopyWide(WCHAR* out, const uint16_t* shared) {
  int n = 0;
  if (shared)
    while (n < GREP_TEXT_UNITS - 1 && shared[n]) {
      out[n] = shared[n];
      n++;
    }
  out[n] = 0;
}

// Counts CR LF as one break and a lone CR or LF as one each, so "a\r\nb\nc" has 2. RunGrep uses
// the count to tell whether the search text spans lines.
int CountBreaks(const char* text, int length) {
  int n = 0;
  for (int i = 0; i < length; i++) {
    if (text[i] == '\r') {
      n++;
      if (i + 1 < length && text[i + 1] == '\n') i++;
    } else if (text[i] == '\n') {
      n++;
    } else if ((unsigned char)text[i] == 0x1A && i + 4 <= length && IsEscapeSequence(text + i)) {
      // Together with the loop's own step this passes over all four bytes of the escape, so a byte
      // inside it is never counted as a break.
      i += 3;
    }
  }
  return n;
}

bool BeginsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The name of the window that supplied "(current content)" (step 6).
void FindContentSource(GREP_STATE* st) {
  // Relies on stdoutMode and on fullPath, which TakeRunTarget has to set first. The name stays
  // empty when no window can supply one.
  GrepHost* h = st->host;
  st->sourceName[0] = 0;
  if (h->stdoutMode) {
    if (h->paneRequesterWindow)
      RequestTextViaMapping(h->paneRequesterWindow, GREP_MSG_QUERY_FILETITLE, st->sourceName, sizeof st->sourceName);
    if ((unsigned char)st->sourceName[0] == 0xFF) st->sourceName[0] = 0;
    return;
  }
  HWND below = h->nextEditorBelow ? h->nextEditorBelow(h) : nullptr;
  if (!below) return;
  char title[GREP_PATH_BYTES] = "";
  // If the window below holds grep results itself, no single file name would fit, so only the flag
  // is set and the name stays empty.
  if (RequestTextViaMapping(below, GREP_MSG_QUERY_TITLE, title, sizeof title) && BeginsWith(title, "grep \"")) {
    st->sourceIsResult = 1;
    return;
  }
  const UINT question = st->fullPath ? GREP_MSG_QUERY_FILENAME : GREP_MSG_QUERY_FILETITLE;
  for (int attempt = 0; attempt < 3; attempt++) {
    // 0xFF is planted before each try, so a window that did not answer differs from one that
    // answered with an empty name. After three tries without an answer the name is made empty.
    st->sourceName[0] = (char)0xFF;
    RequestTextViaMapping(below, question, st->sourceName, sizeof st->sourceName);
    if ((unsigned char)st->sourceName[0] != 0xFF) break;
  }
  if ((unsigned char)st->sourceName[0] == 0xFF) st->sourceName[0] = 0;
  st->sourceName[sizeof st->sourceName - 1] = 0;
}

// Steps 4, 6, 7 and 9 of a run, shared with the dry run: the stored target and options
// taken, the target made a mask list or a content file. 0 when the target is not valid.
int TakeRunTarget(GREP_STATE* st) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  const SearchSharedLink& l = sh->shared;
  char target[GREP_TARGET_BYTES + 8] = "";
  if (h->shared.target) {
    // The shared block is copied at its full size and then terminated by force, so the string
    // calls below cannot run past it.
    memcpy(target, h->shared.target, GREP_TARGET_BYTES);
    target[GREP_TARGET_BYTES - 1] = 0;
  }
  // Two copies are kept: the entered text for the history, and the list that is rewritten below
  // and walked by the mask search.
  CopyTextBounded(st->targetAsEntered, target, sizeof st->targetAsEntered);
  CopyTextBounded(st->targetList, target, sizeof st->targetList);
  LoadSearchOptions(s);
  CopyWide(st->searchWide, l.searchW);
  CopyWide(st->replaceWide, l.replaceW);
  st->subfolders = l.options ? (l.options->subfolders != 0) : 0;
  st->namesOnly = l.options ? (l.options->namesOnly != 0) : 0;
  st->fullPath = l.grepFullPath ? (*l.grepFullPath != 0) : 0;
  st->resultCodePage = st->fileCodePage = SearchCodePage(sh);
  // Both flags must be set before the run looks for lines without a match.
  st->unmatch = (l.ex && l.ex->grepUnmatchNow && l.ex->grepUnmatch) ? 1 : 0;
  st->folderPrefix[0] = 0;
  st->basePrefixLength = 0;
  st->contentMode = st->keepContentFile = 0;
  st->contentServed = 0;
  // The first byte can be a marker, with the path of a content file behind it. Both markers become
  // the temporary one, so later code tests for one value; keepContentFile is then all that stops
  // EndRun from deleting the user's own file.
  if (st->targetList[0] == GREP_TARGET_OWN_FILE) {
    st->targetList[0] = GREP_TARGET_TEMPORARY;
    st->keepContentFile = 1;
  }
  if (st->targetList[0] == GREP_TARGET_TEMPORARY) {
    st->contentMode = 1;
    // There is just one file to search here, so subfolders and a list of names have no use.
    st->subfolders = 0;
    st->namesOnly = 0;
    return 1;
  }
  // A bare folder becomes a mask for all its files: "C:\src\" and an existing folder "C:\src" both
  // turn into "C:\src\*.*". Without a trailing backslash, a text with a wildcard, space or
  // semicolon is left as it is. If the addition does not fit, the list stays unchanged.
  size_t n = strlen(st->targetList);
  if (n && HasTrailingBackslash(st->targetList)) {
    if (n + 3 < sizeof st->targetList) strcat(st->targetList, "*.*");
  } else if (n && !strpbrk(st->targetList, "*?") && !strpbrk(st->targetList, "; ") &&
             GetPathAttributes(st->targetList) == 1) {
    if (n + 4 < sizeof st->targetList) strcat(st->targetList, "\\*.*");
  }
  return 1;
}

// Must follow TakeRunTarget: the mask walk starts at the list made there, and the code page and
// folder options set there may be overruled here.
void TakeRunOptions(GREP_STATE* st) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  st->maskNext = st->targetList;
  st->maskCutAt = nullptr;
  st->restartMask = 1;
  st->stop = 0;
  s->stop = 0;
  uint32_t progress = GrepProgressOptions(st);
  st->detailShown = (progress & GREP_PROGRESS_DETAIL) ? 1 : 0;
  st->keepOpen = (progress & GREP_PROGRESS_KEEP_OPEN) ? 1 : 0;
  // Replacing, an active rule or the no-limit setting each choose load mode, where RunGrepLoadMode
  // does the whole file loop and the line buffers are not allocated.
  st->loadMode = (st->replace || s->ruleOn || h->settings.noLimit) ? 1 : 0;
  if (st->loadMode) st->resultCodePage = 932;
  // A target with its own path, such as "C:\src\*.c", switches off the search of subfolders. The
  // user is told so in the real run only; a dry run stays silent.
  if (!st->contentMode && LastPathSeparator(st->targetList)) {
    st->fullPath = 0;
    if (st->subfolders) {
      if (!st->dryRun) GrepMessageBox(st, LoadSearchString(IDS_GREP_NO_SUBFOLDER), nullptr, MB_OK | MB_ICONINFORMATION);
      st->subfolders = 0;
    }
  }
}

// Used by dry and real runs alike, so nothing found or answered in one run, such as skip all or
// yes to all, reaches the next.
void ResetRunCounters(GREP_STATE* st) {
  AddBufferClear(&st->pending);
  st->pendingCount = 0;
  st->lastFlushTick = 0;
  st->resultCount = 0;
  st->targetFiles = st->hitFiles = st->skippedExtension = st->skippedHidden = st->skippedBinary = st->errorFiles = 0;
  st->filesSearched = st->filesSaved = 0;
  st->items = 0;
  st->outOfMemory = 0;
  AddBufferClear(&st->status);
  ResetProcessedFiles(st);
  AddBufferClear(&st->overLimit);
  st->overLimitCount = 0;
  st->hitCount = 0;
  st->skipAll = st->forceAll = st->forceConfirmed = st->yesToAll = 0;
  st->pumpCounter = 0;
  st->lastPumpTick = 0;
}

// The over-limit rule at the end of a file.
void OverLimitRule(GREP_STATE* st) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  // The rule concerns only files where a line had to be cut, since a match may have been lost at
  // the cut.
  if (!st->lineCut || !h->settings.warnOverLimit) return;
  bool keep = st->hitsInFile > 0;
  // A file without hits is worth a warning only if the expression has a repeat that could stretch
  // a match across the cut. A brace counts only before a digit: "a{2,}" does, "{x}" does not.
  if (!keep && !st->plainSearch && s->regex) {
    const char* p = s->searchText;
    bool repeats = strpbrk(p, "*+") != nullptr;
    for (const char* b = strchr(p, '{'); !repeats && b; b = strchr(b + 1, '{'))
      if (b[1] >= '0' && b[1] <= '9') repeats = true;
    keep = repeats && (h->settings.skipBinary || !IsBinaryFile(st->currentPath));
  }
  if (!keep) return;
  // The path is left out when the searched content is itself a grep result, but the file still
  // counts.
  if (!st->sourceIsResult) {
    AddBufferAppendStr(&st->overLimit, st->currentPath);
    AddBufferAppendStr(&st->overLimit, "\r\n");
  }
  st->overLimitCount++;
  AppendGrepStatus(st, GREP_STATUS_OVER_LIMIT, 0);
}

// Fast mode over the current file (step 15). 0 when the run must end.
int SearchCurrentFile(GREP_STATE* st) {
  // A 0 makes RunGrep set the stop flag and end the file loop. Files left this way do not count as
  // target files.
  SEARCH_STATE* s = st->search;
  if (!BeginGrepFile(st)) {
    SetLastError(st->reader ? st->reader->lastError : 0);
    char text[GREP_PATH_BYTES + 64];
    snprintf(text, sizeof text, "%s\nFile name = %s", LoadSearchString(IDS_GREP_READ_ERROR), st->currentPath);
    GrepMessageBox(st, text, nullptr, MB_OK | MB_ICONERROR);
    return 0;
  }
  if (!PrepareSearchForCodePage(st, 932, 0)) return 0;
  // An expression gets to see the line end, a plain text search does not need it.
  const bool withLf = !st->plainSearch;
  for (;;) {
    if (!NextGrepLine(st)) break;
    // The mask works as a "every so many lines" test only while GREP_PUMP_LINES is a power of two.
    // The cheap counter comes first, so the clock is not read for each line.
    if ((++st->pumpCounter & (GREP_PUMP_LINES - 1)) == 0 && GrepPumpDue(st)) {
      FlushGrepResultsThrottled(st);
      if (PumpGrepMessages(st)) return 0;
    }
    char* line = st->lineBuffer;
    int length = st->lineLength;
    FoldSearchText(s, line, length);
    if (withLf) {
      // The line buffer must have two bytes free behind the line, for the added line end and the
      // zero.
      line[length] = '\n';
      line[length + 1] = 0;
    } else {
      line[length] = 0;
    }
    int p = 0, n = 0;
    int found = FindGrepMatch(st, line, withLf ? length + 1 : length, 0, &p, &n);
    if (found < 0) return 0;
    if (found && withLf && p >= length && st->searchBreaks == 0) found = 0;   // only the added line end matched
    // True for a hit in a normal run and for a miss in an unmatch run.
    if ((found != 0) != (st->unmatch != 0)) {
      // Tested before the hit is written, while hitsInFile is still 0, so each file counts once.
      if (st->hitsInFile == 0) st->hitFiles++;
      WriteGrepHitLine(st);
      if (st->namesOnly) break;
      // The remaining pieces of a long line give no second result line.
      while (st->lineContinued && NextGrepLine(st)) {
      }
    }
    if (st->stop) return 0;
    if (!st->lineContinued) st->lineNumber++;
  }
  // NextGrepLine ends the loop at the end of the file and on a read error alike; this flag tells
  // them apart.
  if (st->readFailed) {
    SetLastError(st->reader ? st->reader->lastError : 0);
    char text[GREP_PATH_BYTES + 64];
    snprintf(text, sizeof text, "%s\nFile name = %s", LoadSearchString(IDS_GREP_READ_ERROR), st->currentPath);
    GrepMessageBox(st, text, nullptr, MB_OK | MB_ICONERROR);
    return 0;
  }
  OverLimitRule(st);
  FlushGrepResultsThrottled(st);
  st->targetFiles++;
  AppendGrepStatus(st, GREP_STATUS_FOUND, (uint32_t)st->hitsInFile);
  return 1;
}

// Returns 1 when a target file was found, 0 when there is none and -1 on failure, without
// searching any content.
int DryRun(GREP_STATE* st, int sourceIsResult) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  // Nothing stored may change: the options and the target strings are put back after.
  SEARCH_OPTIONS_BLOCK savedOptions = {};
  if (sh->shared.options) savedOptions = *sh->shared.options;
  char savedTarget[GREP_TARGET_BYTES] = "";
  if (h->shared.target) memcpy(savedTarget, h->shared.target, GREP_TARGET_BYTES);
  const uint8_t savedRegex = s->regex, savedFuzzy = s->fuzzy, savedCase = s->caseSensitive, savedWord = s->wholeWord;
  st->dryRun = 1;
  st->sourceIsResult = (uint8_t)(sourceIsResult ? 1 : 0);
  st->askExtension = st->skipExtension = st->askShortName = st->skipShortName = 0;
  ResetRunCounters(st);
  int result = TakeRunTarget(st) ? 1 : -1;
  if (result == 1) {
    // Read before TakeRunOptions, which may clear subfolders. A path combined with subfolders
    // passes without looking for a file; the real run then shows its message and goes on without
    // subfolders.
    bool folderPart = !st->contentMode && LastPathSeparator(st->targetList) != nullptr;
    TakeRunOptions(st);
    if (st->subfoldersAsked && folderPart) {
      result = 1;
    } else {
      st->dryRunTick = GetTickCount();
      st->dryRunPopup = nullptr;
      const int r = NextTargetFile(st);
      EndDryRunCheck(st);
      result = r > 0 ? 1 : (r < 0 ? -1 : 0);
    }
  }
  EndGrepTargets(st);
  if (result == 1 && !st->contentMode && h->addGrepFileHistory) {
    char absolute[GREP_PATH_BYTES];
    const char* t = st->targetAsEntered;
    // The history gets a full target: "*.c" in folder "C:\src" is stored as "C:\src\*.c". If the
    // joined text would be too long, the folder alone is stored.
    if (!LastPathSeparator(t) && h->folder[0] && strlen(h->folder) + 1 + strlen(t) < GREP_TARGET_BYTES) {
      CopyTextBounded(absolute, h->folder, sizeof absolute);
      AddTrailingBackslash(absolute);
      strncat(absolute, t, sizeof absolute - strlen(absolute) - 1);
    } else if (!LastPathSeparator(t) && h->folder[0]) {
      CopyTextBounded(absolute, h->folder, sizeof absolute);
    } else {
      CopyTextBounded(absolute, t, sizeof absolute);
    }
    h->addGrepFileHistory(h, absolute);
  }
  if (sh->shared.options) *sh->shared.options = savedOptions;
  if (h->shared.target) memcpy(h->shared.target, savedTarget, GREP_TARGET_BYTES);
  s->regex = savedRegex;
  s->fuzzy = savedFuzzy;
  s->caseSensitive = savedCase;
  s->wholeWord = savedWord;
  // Files noted by the dry run must not count as already processed in the real one.
  ResetProcessedFiles(st);
  st->dryRun = 0;
  return result;
}

// Steps 16 to 21.
void EndRun(GREP_STATE* st, int searched) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  // A run that failed before searching skips this block, so whatever such a run has switched on
  // must be switched off by RunGrep itself.
  if (searched) {
    // The pending results have to go out before the buffers are freed and the result output is
    // closed.
    FlushGrepResults(st);
    if (h->grepRunning) h->grepRunning(h, 0);
    FreeGrepBuffers(st);
    EndGrepResults(st);
    EndGrepTargets(st);
    CloseGrepReader(st);
    if (h->enableClose) h->enableClose(h, 1);
    if (st->minimised && h->minimise) h->minimise(h, 0);
    st->minimised = 0;
    // Written before the progress window is finished, so the summary still appears in its detail
    // text.
    AppendGrepStatus(st, GREP_STATUS_SUMMARY, (uint32_t)(st->loadMode ? st->items : st->hitCount));
    FinishGrepProgress(st);
    if (st->loadMode) FinishGrepLoadMode(st);
    // The caret goes to the start of the results.
    CText* t = SearchDocument(sh);
    uint32_t caretRow = 0, caretColumn = 0;
    if (sh->getCaret) sh->getCaret(sh, &caretRow, &caretColumn);
    // The caret moves only if it still stands on the last row; a user who has moved it up into the
    // results keeps the place.
    if (t && caretRow >= t->store->lastRow && sh->moveCaret) sh->moveCaret(sh, 0, 0, 0, 0, 0, 1);
    const bool foreground = h->isForeground ? h->isForeground(h) != 0 : GetForegroundWindow() == GrepFrame(st);
    // The beep tells a user who has gone to another window that the run is over.
    if (!foreground && !h->stdoutMode) SearchBeep(s);
    char summary[256];
    FormatGrepSummary(st, summary, sizeof summary);
    if (h->stdoutMode) {
      if (h->paneRequest) {
        // The lengths include the terminating zero.
        h->paneRequest(h, 109, summary, (int)strlen(summary) + 1);
        h->paneRequest(h, 110, st->status.data, st->status.length + 1);
      } else if (h->paneRequesterWindow) {
        SendViaMapping(h->paneRequesterWindow, GREP_MSG_PANE_REQUEST, 109, summary, (uint32_t)strlen(summary) + 1);
        SendViaMapping(h->paneRequesterWindow, GREP_MSG_PANE_REQUEST, 110, st->status.data, (uint32_t)st->status.length + 1);
      }
      AddBufferClear(&st->status);
    } else if (h->setStatus) {
      h->setStatus(h, summary, 3);
    }
  }
  // Clean-up, also after a run that ended before searching.
  if (st->contentMode && !st->keepContentFile && st->targetList[0] == GREP_TARGET_TEMPORARY)
    DeleteFileText(st->targetList + 1);
  // From here RunGrep accepts a new run.
  st->running = 0;
  if (h->refreshTitle) h->refreshTitle(h);
  if (HWND frame = GrepFrame(st)) {
    // The handle is widened to 64 bits, so the shared field has one size for 32-bit and 64-bit
    // processes.
    if (h->shared.lastResultWindow) *h->shared.lastResultWindow = (uint64_t)(uintptr_t)frame;
    if (h->tabMode && h->tabMode(h) && h->tabGroupResultWindow) h->tabGroupResultWindow(h, 1, frame);
  }
  // Needed for runs that ended before searching; after a searched run it is a second call.
  EndGrepTargets(st);
  ShowOverLimitWarning(st, GrepFrame(st));
  if (h->finished) h->finished(h);
}

}  // namespace

// A dry run passes on DryRun's result. A real run returns 1 even when it failed; a stop in the
// file loop shows as resultCount -1.
int RunGrep(GREP_STATE* st, int dryRun, int sourceIsResult) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  // The pump dispatches messages during a run, so the user can ask for a second grep while the
  // first still uses this state.
  if (st->running) {
    SearchBeep(s);
    return dryRun ? -1 : 1;
  }
  st->sizes = h->settings.largeLines ? GREP_SIZES_LARGE : GREP_SIZES_SMALL;
  st->subfoldersAsked = sh->shared.options ? sh->shared.options->subfolders : 0;
  if (dryRun) return DryRun(st, sourceIsResult);
  if (!CheckGrepReplaceBackup(st)) return 1;
  st->running = 1;
  st->sourceIsResult = (uint8_t)(sourceIsResult ? 1 : 0);
  ResetRunCounters(st);
  // The user is asked only in a replace with the strict check off and its message on. The skip
  // flags follow the strict check, so asking and skipping are never both on.
  st->askExtension = st->askShortName =
      (uint8_t)(st->replace && !h->settings.strictCheck && h->settings.strictMessage ? 1 : 0);
  st->skipExtension = st->skipShortName = h->settings.strictCheck;
  if (!TakeRunTarget(st)) {
    EndRun(st, 0);
    return 1;
  }

  // The found-string text and its highlighting follow the grep's search text.
  FoldSearchString(s);
  s->highlightOn = (uint8_t)SharedHighlightOption(s, 0);
  if (SearchDocument(sh)) UpdateFoundHighlight(s, 2);

  if (st->contentMode) FindContentSource(st);
  if (h->makeResultDocument) h->makeResultDocument(h, 1);
  // With an empty search text the run ends here, after the result document was made.
  if (s->searchLength == 0) {
    EndRun(st, 0);
    return 1;
  }
  int compiled = CompileSearch(s, s->regex, s->fuzzy, 932, 0);
  if (compiled != 1) {
    if (compiled == 0)
      ReportSearchError(s);
    else
      SearchMessageBox(s, LoadSearchString(IDS_SEARCH_INVALID_REGEX), nullptr, MB_OK | MB_ICONSTOP);
    EndRun(st, 0);
    return 1;
  }
  st->fileCodePage = 932;
  st->searchBreaks = CountBreaks(s->searchText, (int)s->searchLength);
  // The fast byte search is used only when nothing needs the matcher. A search text "foo\r\nbar"
  // has one break, so it goes through the matcher even with expressions off.
  st->plainSearch = (uint8_t)(!s->regex && !s->fuzzy && !s->linesPattern && st->searchBreaks == 0);
  TakeRunOptions(st);

  if (h->grepRunning) h->grepRunning(h, 1);
  if (!st->loadMode && !AllocGrepBuffers(st)) {
    GrepMessageBox(st, "Internal error: no memory for the grep buffers.", nullptr, MB_OK | MB_ICONSTOP);
    // EndRun with 0 does not reset this, so it is done here.
    if (h->grepRunning) h->grepRunning(h, 0);
    EndRun(st, 0);
    return 1;
  }
  if (s->searchLength > 0 && sh->shared.options && sh->shared.options->minimise && h->minimise && GrepFrame(st) &&
      IsWindowVisible(GrepFrame(st))) {
    h->minimise(h, 1);
    // Remembered so that EndRun restores only a window this run has minimised.
    st->minimised = 1;
  }
  if (h->enableClose) h->enableClose(h, 0);
  if (h->stdoutMode) {
    st->outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
    st->namesHandle = h->namesToStderr ? GetStdHandle(STD_ERROR_HANDLE) : nullptr;
  } else {
    st->outputHandle = st->namesHandle = nullptr;
    OpenGrepProgress(st);
  }
  if (h->setStatus) h->setStatus(h, nullptr, 0);

  if (st->loadMode) {
    RunGrepLoadMode(st);
  } else {
    while (TakeNextTargetFile(st)) {
      if (!SearchCurrentFile(st)) {
        st->stop = 1;
        break;
      }
      // Files may be too short to reach the pump inside SearchCurrentFile, so the queue is looked
      // at between files too.
      if ((GrepPumpDue(st) && PumpGrepMessages(st)) || st->stop) break;
    }
    if (st->stop) st->resultCount = -1;
  }
  EndRun(st, 1);
  return 1;
}
