/*
 * Builds the result lines of a grep and brings them to the window. In fast mode a hit line is put
 * together from the read buffer, queued in the pending buffer and inserted into the result
 * document in batches, with a throttle deciding when. In load mode lines are taken from the loaded
 * document and gathered in loadResults instead. Text whose code page differs from the result's
 * passes through RecodeText in both modes. The throttle can leave lines queued, so a run has to
 * call FlushGrepResults before EndGrepResults, which discards what is pending. A refused insertion
 * or a lack of memory sets stop in the shared state.
 */
#include "search/GrepResults.h"

#include <stdio.h>
#include <string.h>

#include "platform/TextUtil.h"
#include "search/GrepEngine.h"
#include "search/GrepStrings.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr int HIT_LINE_RESERVE = 292;   // the name part's room in the hit-line buffer
constexpr uint32_t ROW_CUT = 16000;     // rows of appended lines are cut below the store's limit
constexpr int EOF_MARK_BYTES = 5;

// 1 when position lies after the first byte of a character: inside an escape, or after an
// odd run of bytes that can lead a pair (a byte that cannot lead ends a character).
int InsideChar(CText* t, const char* base, int start, int position) {
  // An escape begins with 0x1A, so a position one to three bytes after a valid one is inside it;
  // start bounds the look back.
  for (int back = 1; back <= 3 && position - back >= start; back++)
    if ((unsigned char)base[position - back] == 0x1A && IsEscapeSequence(base + position - back)) return 1;
  int k = position;
  while (k > start && IsLeadByte(t, (unsigned char)base[k - 1])) k--;
  // Pairs are counted from the last byte that cannot lead. With three such lead bytes before
  // position, the first two form a pair and the third leads the byte at position, so the answer is
  // 1; with two it is 0.
  return ((position - k) & 1) != 0;
}

}  // namespace

// With fileCaseSense the whole buffer is lowered, so a caller must pass the path before any
// matched text is appended to it. Otherwise only the letter before the first colon changes:
// "c:\a.c" becomes "C:\a.c", and a path without a colon stays as it is.
void GrepNormalizeDriveLetter(char* path, int fileCaseSense) {
  if (fileCaseSense) {
    LowerCaseText(path);
    return;
  }
  const char* colon = strchr(path, ':');
  if (!colon || colon == path) return;
  char* letter = path + (colon - path) - 1;
  // The second byte of a double-byte character can have the value of a small letter; changing it
  // would turn the character into another one.
  if (*letter >= 'a' && *letter <= 'z' && !IsInsideDbcsChar(path, (int)(letter - path))) *letter = (char)(*letter - 32);
}

int RecodeText(UINT target, char* out, UINT source, const char* text, int length, int room) {
  if (room <= 0) room = 260;
  if (length <= 0) length = (int)strlen(text);
  // Sources below 1024 bytes are decoded on the stack; longer ones get a heap buffer of one UTF-16
  // unit per source byte and one more. If that allocation fails, the result is an empty string and
  // 0.
  WCHAR local[1024];
  WCHAR* wide = length < 1024 ? local : static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(length + 1) * 2));
  if (!wide) {
    out[0] = 0;
    return 0;
  }
  int units = DecodeInternalCp(source, wide, text, length, nullptr) / 2;
  // One byte of room is held back for the closing zero, so at most room - 1 bytes are written.
  int n = EncodeInternalCp(target, out, room - 1, wide, units, 1, nullptr);
  out[n] = 0;
  if (wide != local) TW_FREE(wide);
  return n;
}

// --- into the document --------------------------------------------------------------------

int GrepAppendToText(CText* t, const char* bytes, int length) {
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
    const char* lineEnd = nl ? nl : end;
    // The line in rows: every row but the last without a line end.
    for (;;) {
      uint32_t n = (uint32_t)(lineEnd - p);
      bool last = n <= ROW_CUT;
      if (!last) {
        // A cut inside a pair or an escape would leave halves in two rows, so the cut moves back
        // to the start of that character.
        n = ROW_CUT;
        while (n > 0 && InsideChar(t, p, 0, (int)n)) n--;
      }
      // The index is taken before the split: afterwards it names the new empty row, and the old
      // last row has moved one down.
      uint32_t row = t->store->lastRow;
      if (!SplitRow(t, row, 0, 0, last ? 1 : 0)) return 0;
      if (n && !InsertBytesInRow(t, row, 0, n, p)) return 0;
      if (!t->escapesPresent && memchr(p, 0x1A, n)) t->escapesPresent = 1;
      p += n;
      if (last) break;
    }
    p = nl ? nl + 1 : end;
  }
  return 1;
}

void QueueGrepResult(GREP_STATE* st, const char* text, int length) {
  if (AddBufferAppend(&st->pending, text, length)) st->pendingCount++;
}

// Writes the queued lines out at once and empties the queue, even when the insertion failed; in
// that case stop is set. A caret in the last row follows the output, while a caret placed
// elsewhere by the user is left alone together with the selection.
void FlushGrepResults(GREP_STATE* st) {
  if (st->pending.length <= 0) return;
  GrepHost* h = st->host;
  SearchHost* sh = GrepSearchHost(st);
  CText* t = SearchDocument(sh);
  if (st->outputHandle) {
    DWORD done = 0;
    WriteFile(st->outputHandle, st->pending.data, (DWORD)st->pending.length, &done, nullptr);
  }
  uint32_t caretRow = 0, caretColumn = 0;
  if (sh->getCaret) sh->getCaret(sh, &caretRow, &caretColumn);
  const bool atEnd = !t || caretRow >= t->store->lastRow;
  uint32_t top = 0;
  int32_t shown = 0;
  if (h->viewRows) h->viewRows(h, &top, &shown);
  // True when the new lines would not fit below the caret. With top 100, caret row 110 and 30 rows
  // shown, 20 rows are left, so 25 pending lines keep the view where it is and 15 let the caret
  // move scroll as usual.
  const bool keepView = atEnd && h->saveView && st->pendingCount > shown - (int32_t)(caretRow - top);
  if (atEnd && sh->cancelSelection) sh->cancelSelection(sh, 1);
  if (keepView) h->saveView(h, 0);
  int ok = h->insertResults ? h->insertResults(h, st->pending.data, st->pending.length)
                            : (t ? GrepAppendToText(t, st->pending.data, st->pending.length) : 1);
  if (!ok) st->stop = 1;
  // The view is saved before the insertion and restored after this move, so the move is told not
  // to scroll when keepView is set.
  if (atEnd && t && sh->moveCaret) sh->moveCaret(sh, t->store->lastRow, 0, 0, 0, 0, keepView ? 0 : 1);
  if (keepView) h->saveView(h, 1);
  if (h->resultsInserted) h->resultsInserted(h);
  if (st->progress) SetDlgItemInt(st->progress, IDC_GREP_PROGRESS_COUNT, (UINT)st->hitCount, FALSE);
  AddBufferClear(&st->pending);
  st->pendingCount = 0;
}

void FlushGrepResultsThrottled(GREP_STATE* st) {
  if (st->pending.length <= 0) return;
  DWORD now = SearchTick(st->search);
  // Zero in lastFlushTick means that nothing was flushed yet, so a real tick of 0 is stored as 1.
  if (!now) now = 1;
  // The first flush goes through at once. The unsigned difference holds across the wrap of the
  // tick count: from 0xFFFFFF00 to 0x100 is 512 ms, which is enough to flush.
  if (st->lastFlushTick && now - st->lastFlushTick < (DWORD)GREP_FLUSH_MS) return;
  st->lastFlushTick = now;
  FlushGrepResults(st);
}

void EndGrepResults(GREP_STATE* st) {
  if (st->hitLine) st->hitLine = static_cast<char*>(TW_FREE(st->hitLine));
  AddBufferDestroy(&st->pending);
  st->pendingCount = 0;
}

// --- fast mode -------------------------------------------------------------------------------

void WriteGrepHitLine(GREP_STATE* st) {
  GrepHost* h = st->host;
  CText* t = SearchDocument(GrepSearchHost(st));
  const int size = st->sizes.hitLine;
  if (!st->hitLine) st->hitLine = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)size));
  if (!st->hitLine) {
    st->stop = 1;
    return;
  }
  char* out = st->hitLine;
  int n = 0;
  const UINT ansi = GetACP();
  if (st->contentMode) {
    if (!st->sourceIsResult) {
      if (st->resultCodePage == ansi) {
        n = snprintf(out, HIT_LINE_RESERVE, "%s(%d): ", st->sourceName, st->lineNumber);
      } else {
        // The name gets 24 bytes less than the reserve, which is the room the line number and its
        // punctuation need after it.
        n = RecodeText(st->resultCodePage, out, ansi, st->sourceName, 0, HIT_LINE_RESERVE - 24);
        n += snprintf(out + n, 24, "(%d): ", st->lineNumber);
      }
    }
  } else {
    char folder[GREP_PATH_BYTES] = "";
    if (st->fullPath) {
      CopyTextBounded(folder, h->folder, sizeof folder);
      AddTrailingBackslash(folder);
    }
    if (st->resultCodePage == ansi) {
      n = snprintf(out, (size_t)size - 64, "%s%s(%d", folder, st->currentPath, st->lineNumber);
    } else {
      n = RecodeText(st->resultCodePage, out, ansi, folder[0] ? folder : "", 0, size / 2);
      n += RecodeText(st->resultCodePage, out + n, ansi, st->currentPath, 0, size / 2 - n);
      n += snprintf(out + n, 24, "(%d", st->lineNumber);
    }
    // snprintf returns the length it wanted, not the length it wrote, so n is capped before it is
    // used as an index.
    if (n > size - HIT_LINE_RESERVE) n = size - HIT_LINE_RESERVE;
    GrepNormalizeDriveLetter(out, h->settings.fileCaseSense);
    if (st->namesOnly) {
      out[n++] = ')';
      out[n++] = '\n';
      out[n] = 0;
      QueueGrepResult(st, out, n);
      st->hitCount++;
      st->hitsInFile++;
      st->resultCount++;
      FlushGrepResultsThrottled(st);
      return;
    }
    memcpy(out + n, "): ", 3);
    n += 3;
  }
  // The line's own bytes from the read buffer, on whole characters.
  const char* data = st->readBuffer;
  int start = st->lineStart;
  int length = st->firstLineLength;
  int room = size - HIT_LINE_RESERVE - 16;
  if (length > room) length = room;
  // A start on the second byte of a pair moves one on, and the length shrinks with it so that the
  // end stays put. An end inside a character loses its last byte below. On an empty line this can
  // give -1, hence the clamp to 0.
  if (t && start > 0 && InsideChar(t, data, 0, start)) {
    start++;
    length--;
  }
  if (t && length > 0 && InsideChar(t, data, start, start + length)) length--;
  if (length < 0) length = 0;
  // A file code page of 0 counts as unknown, and the bytes are copied unconverted.
  if (st->fileCodePage == st->resultCodePage || !st->fileCodePage) {
    memcpy(out + n, data + start, (size_t)length);
    n += length;
  } else {
    n += RecodeText(st->resultCodePage, out + n, st->fileCodePage, data + start, length, size - n - 16);
  }
  out[n++] = '\n';
  out[n] = 0;
  QueueGrepResult(st, out, n);
  st->hitCount++;
  st->hitsInFile++;
  st->resultCount++;
  FlushGrepResultsThrottled(st);
}

// --- load mode ---------------------------------------------------------------------------

int WriteGrepOutput(GREP_STATE* st, const char* bytes, int length) {
  // The flag stays set after the first failure, so the message box appears once and later calls
  // return 0 without writing.
  if (st->outOfMemory) return 0;
  if (st->outputHandle) {
    DWORD done = 0;
    WriteFile(st->outputHandle, bytes, (DWORD)length, &done, nullptr);
  }
  if (AddBuffer2Append(&st->loadResults, bytes, length) && !AddBuffer2Failed(&st->loadResults)) return 1;
  GrepMessageBox(st, "Nou enough memory, grep process was aborted. (at CAddBuffer)", nullptr, MB_OK | MB_ICONERROR);
  st->outOfMemory = 1;
  st->stop = 1;
  return 0;
}

namespace {

// A piece of internal text of the run's code page (ANSI) written in the result code page.
int WriteConverted(GREP_STATE* st, const char* text, UINT sourceCodePage) {
  if (sourceCodePage == st->resultCodePage) return WriteGrepOutput(st, text, (int)strlen(text));
  char converted[GREP_PATH_BYTES * 2];
  int n = RecodeText(st->resultCodePage, converted, sourceCodePage, text, 0, sizeof converted);
  return WriteGrepOutput(st, converted, n);
}

// The bytes of logical line n of the document (the "[EOF]" mark left out).
int DocumentLineText(CText* t, int line, CAddBuffer* out) {
  TextPageStore* s = t->store;
  uint32_t row = LineNumberToRow(t, (uint32_t)line);
  for (; row <= s->lastRow; row++) {
    if (!EnsureLinePage(s, row)) return 0;
    uint32_t length = RowLength(&s->rows[row]);
    if (row == s->lastRow) length = length >= (uint32_t)EOF_MARK_BYTES ? length - EOF_MARK_BYTES : 0;
    if (length && !AddBufferAppend(out, RowBytes(s, row), (int32_t)length)) return 0;
    if (s->rows[row].flags & ROW_LINE_END) break;
  }
  return 1;
}

}  // namespace

void WriteDocumentHitLine(GREP_STATE* st, int line, int withText) {
  if (line != 0 && line == st->lastWrittenLine) return;
  st->lastWrittenLine = line;
  const UINT ansi = GetACP();
  if (st->contentMode) {
    if (!WriteConverted(st, st->sourceName, ansi)) return;
  } else {
    if (st->fullPath) {
      // A folder that is a drive's root already ends in its backslash: one more would
      // give "C:\\\\a.c", which the tag jump cannot open.
      char folder[GREP_PATH_BYTES];
      CopyTextBounded(folder, st->host->folder, sizeof folder);
      AddTrailingBackslash(folder);
      if (!WriteConverted(st, folder, ansi)) return;
    }
    if (!WriteConverted(st, st->currentPath, ansi)) return;
  }
  char number[32];
  if (line == 0) {
    WriteGrepOutput(st, "\n", 1);
    return;
  }
  if (!withText) {
    int n = snprintf(number, sizeof number, "(%d)\n", line);
    WriteGrepOutput(st, number, n);
    return;
  }
  int n = snprintf(number, sizeof number, "(%d): ", line);
  if (!WriteGrepOutput(st, number, n)) return;
  if (!st->replace) {
    SearchHost* sh = GrepSearchHost(st);
    CAddBuffer text;
    // The length test matters for the conversion below, because RecodeText takes a length of 0 as
    // a request to measure the source itself.
    if (SearchDocument(sh) && DocumentLineText(SearchDocument(sh), line, &text) && text.length > 0) {
      UINT cp = SearchCodePage(sh) ? SearchCodePage(sh) : 932;
      if (cp == st->resultCodePage) {
        if (!WriteGrepOutput(st, text.data, text.length)) return;
      } else {
        CAddBuffer converted;
        if (AddBufferReserve(&converted, text.length * 2 + 16)) {
          int m = RecodeText(st->resultCodePage, converted.data, cp, text.data, text.length, text.length * 2 + 16);
          if (!WriteGrepOutput(st, converted.data, m)) return;
        }
      }
    }
  }
  WriteGrepOutput(st, "\n", 1);
  // Reached only by lines in the full form; the bare name and the name with a number return
  // earlier and are not counted here.
  st->resultCount++;
}

void WriteUnmatchedLines(GREP_STATE* st, uint32_t firstRow, uint32_t rowLimit, int firstLine) {
  CText* t = SearchDocument(GrepSearchHost(st));
  if (!t) return;
  TextPageStore* s = t->store;
  uint32_t row = firstRow;
  int line = firstLine;
  while (row < rowLimit && row <= s->lastRow && !st->outOfMemory) {
    // A last row holding just the mark is no line. With "abc[EOF]" the length is 8, above 5, so
    // that line is still written.
    if (row == s->lastRow && RowLength(&s->rows[row]) <= (uint32_t)EOF_MARK_BYTES) break;
    WriteDocumentHitLine(st, line, 1);
    line++;
    NextLineStartRow(t, &row);
  }
}
