/*
 * Runs a command with its standard streams on pipes and brings its output to the editor's window,
 * a pane, a status line or a file. RunChildWithPipes starts the child, lets a feeder thread write
 * the input file, and has a loop peek, read, convert and deliver the output. That loop stays on
 * the window's thread, so it pumps messages between chunks, and a user's stop travels through
 * rs->stop. ReadInputPipes takes text from pipes handed to it, with a reader thread per pipe and a
 * locked buffer. FreeRunState releases the status line buffer, which is kept between calls.
 */
#include "macro/ChildPipes.h"

#include <string.h>

#include <new>
#include <string>

#include "platform/Messages.h"
#include "macro/RunCommand.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

// Lives on the stack of RunChildWithPipes, so StopFeeder must have joined the thread before that
// function returns. Once the thread runs, it owns both pipe handles and closes them itself.
struct Feeder {
  HANDLE thread;
  HANDLE inputWrite;        // the child's input pipe
  HANDLE outputWrite;       // a copy of the output pipe's write end, closed when done
  volatile LONG cancel;
  char file[260];
};

volatile LONG g_feederRunning = 0;

DWORD WINAPI FeederThread(void* parameter) {
  Feeder* f = static_cast<Feeder*>(parameter);
  InterlockedExchange(&g_feederRunning, 1);
  HANDLE file = CreateFileA(f->file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char block[1024];
    DWORD got = 0;
    // cancel is looked at between blocks only; a write that is already blocked has to be broken
    // from outside, as StopFeeder does. The end of the file shows as a successful read of 0 bytes.
    while (!f->cancel && ReadFile(file, block, sizeof block, &got, nullptr) && got) {
      DWORD put = 0;
      // A child that ended (or was stopped) closes its end: the write fails and we stop.
      if (!WriteFile(f->inputWrite, block, got, &put, nullptr)) break;
    }
    CloseHandle(file);
  }
  // Closing the write end is what the child sees as the end of its input. It happens even when the
  // file couldn't be opened, or a child reading to the end would wait without end.
  CloseHandle(f->inputWrite);
  f->inputWrite = nullptr;
  if (f->outputWrite) CloseHandle(f->outputWrite);
  f->outputWrite = nullptr;
  InterlockedExchange(&g_feederRunning, 0);
  return 0;
}

// Does nothing for a run without an input file, whose thread is null. Otherwise it returns after
// the thread has ended, so the record can go out of scope.
void StopFeeder(Feeder* f) {
  if (!f->thread) return;
  InterlockedExchange(&f->cancel, 1);
  // The feeder ends by itself once the child's input end is gone; a write still blocked
  // in a full pipe (a grandchild holding it) is cancelled.
  if (WaitForSingleObject(f->thread, 2000) == WAIT_TIMEOUT) {
    // The cancelled write fails, which breaks the feeder's loop. The wait that follows has no
    // limit because the thread still uses the caller's record.
    CancelSynchronousIo(f->thread);
    WaitForSingleObject(f->thread, INFINITE);
  }
  CloseHandle(f->thread);
  f->thread = nullptr;
}

bool IsPaneRun(const RUN_REQUEST* r) { return r->outputEdit != 0; }

// The process handle has two homes: the request for a pane run, the run state for any other. The
// loops ask again each round instead of keeping a handle, and null means that no process is held.
HANDLE RunProcess(RunState* rs, RUN_REQUEST* r) {
  return IsPaneRun(r) ? reinterpret_cast<HANDLE>(r->childProcess) : rs->process;
}

// Sets rs->stop even when there is no process, since the pump and the waiting loops end on that
// flag. RunChildWithPipes later reads it to report RUN_STOPPED instead of an exit code.
void StopChild(RunState* rs, RUN_REQUEST* r) {
  HANDLE process = RunProcess(rs, r);
  if (IsPaneRun(r)) r->userStopped = 1;
  rs->stop = 1;
  // A stopped run must never read as a success: the child ends with the stop code.
  if (process) TerminateProcess(process, RUN_EXIT_STOPPED);
  if (rs->host->macroErrorWord) *rs->host->macroErrorWord = 1;
}

// A pane run claims its output window alone, so the rest of the editor stays usable. Any other run
// claims the frame, the text window and every child of the frame.
bool IsRunWindow(RunState* rs, RUN_REQUEST* r, HWND w) {
  if (!w) return false;
  RunHost* h = rs->host;
  if (IsPaneRun(r)) return w == reinterpret_cast<HWND>(r->outputEdit);
  return w == h->frame || w == h->textWindow || (h->frame && IsChild(h->frame, w));
}

void Beep(RunHost* h) {
  if (h->beep) h->beep(h);
  else MessageBeep(MB_OK);
}

// One pass over the thread's messages. 1 when the run must end.
void BlinkRunIcon(RunState* rs);

int PumpRunMessages(RunState* rs, RUN_REQUEST* r, HANDLE out, HANDLE err, int pending) {
  RunHost* h = rs->host;
  if (!IsPaneRun(r)) BlinkRunIcon(rs);
  // With pending set the caller still has text to work on, so there is no wait. Otherwise, when
  // neither pipe holds data, it sleeps for at most 1 ms and wakes early on a message or the end of
  // the process, which keeps the polling loop from spinning.
  if (!pending) {
    DWORD a = 0, b = 0;
    bool waiting = (out && PeekNamedPipe(out, nullptr, 0, nullptr, &a, nullptr) && a) ||
                   (err && PeekNamedPipe(err, nullptr, 0, nullptr, &b, nullptr) && b);
    HANDLE process = RunProcess(rs, r);
    if (!waiting) MsgWaitForMultipleObjects(process ? 1 : 0, process ? &process : nullptr, FALSE, 1, QS_ALLINPUT);
  }
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      StopChild(rs, r);
      // The quit message has been taken off the queue here, so it's posted again for the message
      // loop further out; without that the program wouldn't learn that it should end.
      PostQuitMessage(static_cast<int>(m.wParam));
      return 1;
    }
    if (IsRunWindow(rs, r, m.hwnd)) {
      // The low four bits of a system command's wParam are used by the system itself, so they are
      // masked off before the comparison with SC_CLOSE.
      bool asks = (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) || m.message == WM_LBUTTONDOWN ||
                  (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE) || m.message == WMX_CLOSE_DEFERRED;
      if (asks) {
        // Without a process there is nothing to stop, so the message is swallowed without a
        // question.
        if (!RunProcess(rs, r)) continue;
        const char* question = r->paneGrep ? "Stop grep executing?" : "Stop Execute program?";
        if (RunHostBox(h, question, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES) {
          StopChild(rs, r);
          return 1;
        }
        continue;
      }
      // These must be tested before the ranges below: WM_KEYUP and WM_CHAR lie between WM_KEYFIRST
      // and WM_KEYLAST, and one key press would otherwise beep more than once.
      if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_LBUTTONUP || m.message == WM_TIMER ||
          m.message == WM_CHAR)
        continue;
      if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
          (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || m.message == WM_COMMAND ||
          m.message == WM_SYSCOMMAND) {
        Beep(h);
        continue;
      }
    }
    if (h->dispatchMessage) {
      h->dispatchMessage(h, &m);
    } else {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  return rs->stop ? 1 : 0;
}

// Failure comes back as null rather than INVALID_HANDLE_VALUE, so a Sink can test its file as a
// plain yes or no. Appending creates a missing file and starts at its end; otherwise old contents
// are cut.
HANDLE OpenOutputFile(const char* name, bool append) {
  HANDLE f = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return nullptr;
  if (append) SetFilePointer(f, 0, nullptr, FILE_END);
  return f;
}

bool IsWindowKind(int k) { return k == RUN_OUT_CARET || k == RUN_OUT_SELECTION; }

// Where one stream goes: a file, the window, or nowhere.
struct Sink {
  HANDLE file;
  bool window;
  bool statusLine;
};

// Sends one converted chunk to its sink. A file gets the bytes in the child's own encoding, while
// the window, the pane and the status line get them through RunTextToInternal, which also clears
// atStart after the first chunk.
void Deliver(RunState* rs, RUN_REQUEST* r, const Sink& s, const char* text, int bytes, int* atStart) {
  if (bytes <= 0) return;
  if (s.file) {
    DWORD put = 0;
    WriteFile(s.file, text, bytes, &put, nullptr);
    return;
  }
  if (!s.window) return;
  // The text is dropped here and not earlier, so the pipe is still drained and the child doesn't
  // block on a full one.
  if (IsPaneRun(r) && r->paneGrepStop) return;
  int capacity = bytes * 4 + 16;
  char* converted = new (std::nothrow) char[capacity];
  if (!converted) return;
  int n = RunTextToInternal(text, bytes, r->encoding, rs->host->fontCodePage, converted, capacity, atStart);
  if (s.statusLine) {
    ShowRunStatusLine(rs, reinterpret_cast<HWND>(r->errorLineWindow), converted, n);
  } else if (IsPaneRun(r)) {
    HWND edit = reinterpret_cast<HWND>(r->outputEdit);
    // The converted text has a length but no promised terminator, and EM_REPLACESEL needs one; the
    // string supplies it.
    std::string z(converted, n);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(z.c_str()));
  } else {
    InsertRunOutput(rs, converted, n);
  }
  delete[] converted;
}

// Each round pumps messages, peeks at both pipes and handles at most one chunk. It ends on a stop,
// or when the process is gone, the pipes looked at are closed and nothing more was produced.
// Changes errorKind and errorFile in the request when both streams name the same file.
int CaptureChildOutput(RunState* rs, HANDLE out, HANDLE err, RUN_REQUEST* r) {
  RunHost* h = rs->host;
  int32_t startRow = 0, startColumn = 0;
  if (h->caretPosition) h->caretPosition(h, &startRow, &startColumn);
  Sink outSink{}, errSink{};
  if (r->outputFile[0]) outSink.file = OpenOutputFile(r->outputFile, r->outputKind == RUN_OUT_APPEND);
  // Two handles on one file would each write from their own position and overwrite each other.
  // Switching the error stream to RUN_OUT_AUTO sends both through the single output handle.
  if (r->errorFile[0] && _stricmp(r->errorFile, r->outputFile) == 0) {
    r->errorKind = RUN_OUT_AUTO;
    r->errorFile[0] = 0;
  } else if (r->errorFile[0]) {
    errSink.file = OpenOutputFile(r->errorFile, r->errorKind == RUN_OUT_APPEND);
  }
  // The file name is tested as well as the handle: a named file that couldn't be opened sends the
  // text nowhere instead of into the window.
  outSink.window = !outSink.file && !r->outputFile[0] && IsWindowKind(r->outputKind);
  bool sameAsOutput = r->errorKind == RUN_OUT_AUTO;
  if (!sameAsOutput) {
    errSink.window = !errSink.file && !r->errorFile[0] && r->errorKind >= RUN_OUT_CARET;
    errSink.statusLine = errSink.window && r->errorKind >= RUN_OUT_PANE && r->errorLineWindow;
  }
  uint8_t* outCarry = new (std::nothrow) uint8_t[RUN_CARRY_BYTES];
  uint8_t* errCarry = new (std::nothrow) uint8_t[RUN_CARRY_BYTES];
  char* buffer = new (std::nothrow) char[RUN_OUTPUT_BYTES];
  if (!outCarry || !errCarry || !buffer) {
    delete[] outCarry;
    delete[] errCarry;
    delete[] buffer;
    if (outSink.file) CloseHandle(outSink.file);
    if (errSink.file) CloseHandle(errSink.file);
    return 1;
  }
  // The start flags are kept per stream, because each may begin with its own UTF-8 byte order
  // mark.
  int outFill = 0, errFill = 0, outStart = 1, errStart = 1;
  if (IsPaneRun(r)) r->userStopped = 0;
  rs->stop = 0;
  bool inserted = false, skipOutput = false;
  for (;;) {
    if (PumpRunMessages(rs, r, out, err, outFill || errFill)) break;
    HANDLE process = RunProcess(rs, r);
    // The end of the process alone isn't enough to finish: text can still lie in a pipe, or
    // another process may hold its write end. It does let incomplete lines go, as the flush
    // argument below.
    bool ended = !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    DWORD outWaiting = 0, errWaiting = 0;
    bool outOpen = false, errOpen = false;
    if (out && !skipOutput) outOpen = PeekNamedPipe(out, nullptr, 0, nullptr, &outWaiting, nullptr) != 0;
    if (err) errOpen = PeekNamedPipe(err, nullptr, 0, nullptr, &errWaiting, nullptr) != 0;
    bool outLooked = out && !skipOutput;
    skipOutput = false;
    struct Stream {
      HANDLE pipe;
      uint8_t* carry;
      int* fill;
      DWORD waiting;
      bool open;
      const Sink* sink;
      int* atStart;
    };
    Stream streams[2] = {{out, outCarry, &outFill, outWaiting, outOpen, &outSink, &outStart},
                         {err, errCarry, &errFill, errWaiting, errOpen, sameAsOutput ? &outSink : &errSink, &errStart}};
    bool allClosed = (!outLooked || !outOpen) && (!err || !errOpen);
    bool final = ended && allClosed;
    bool produced = false;
    // The loop leaves after the first stream that produced something, so messages are served again
    // before the next chunk.
    for (int i = 0; i < 2 && !produced; ++i) {
      Stream& s = streams[i];
      if (!s.pipe || (i == 0 && !outLooked)) continue;
      if (!s.waiting && !*s.fill && !(final && *s.fill)) continue;
      // ReadFile is called only after the peek reported data, so it returns at once instead of
      // blocking the window's thread. New bytes go behind those carried over from the last round.
      if (s.waiting && *s.fill < RUN_CARRY_BYTES) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(RUN_CARRY_BYTES - *s.fill);
        if (ReadFile(s.pipe, s.carry + *s.fill, want, &got, nullptr)) *s.fill += got;
      }
      int n = ConvertOutputChunk(s.carry, s.fill, buffer, RUN_OUTPUT_BYTES, r->encoding, ended, final);
      if (n > 0) {
        bool windowBefore = s.sink->window;
        Deliver(rs, r, *s.sink, buffer, n, s.atStart);
        inserted = inserted || windowBefore;
        produced = true;
      } else if (s.waiting) {
        produced = true;   // read, waiting for the line's end
      }
    }
    // The output pipe is tried first and would win every round while it's busy. Passing over it
    // once gives waiting error text its turn.
    if (outLooked && errOpen && errWaiting) skipOutput = true;
    if (ended && allClosed && !produced) {
      // Whatever is left in the carry-over buffers is the last incomplete text.
      int n = ConvertOutputChunk(outCarry, &outFill, buffer, RUN_OUTPUT_BYTES, r->encoding, 1, 1);
      if (n > 0) Deliver(rs, r, outSink, buffer, n, &outStart);
      n = ConvertOutputChunk(errCarry, &errFill, buffer, RUN_OUTPUT_BYTES, r->encoding, 1, 1);
      if (n > 0) Deliver(rs, r, sameAsOutput ? outSink : errSink, buffer, n, &errStart);
      break;
    }
  }
  delete[] outCarry;
  delete[] errCarry;
  delete[] buffer;
  if (outSink.file) CloseHandle(outSink.file);
  if (errSink.file) CloseHandle(errSink.file);
  // Told only when text went to a window sink; the position is where the caret stood before the
  // first insertion.
  if (inserted && !IsPaneRun(r) && h->outputDone) h->outputDone(h, startRow, startColumn);
  return 1;
}

// Waits for the process while serving the window's messages, so a stop is taken at once
// and no worker thread has to be ended from outside.
void WaitForRunEnd(RunState* rs, RUN_REQUEST* r) {
  for (;;) {
    HANDLE process = RunProcess(rs, r);
    if (!process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return;
    if (PumpRunMessages(rs, r, nullptr, nullptr, 0)) return;
    // The pump has just emptied the queue, so this sleeps until a new message or the end of the
    // process; 100 ms is merely the upper bound.
    MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT);
  }
}

}  // namespace

// Turns the line ends in carry into CR LF and returns the bytes written to out. Normally it stops
// after the last complete line and moves the rest to the front of carry. With "ab\ncd" in a
// one-byte encoding, out gets "ab\r\n", the result is 4 and "cd" stays with a fill of 2; with
// flush set, out gets all 6 bytes and the fill is 0.
int ConvertOutputChunk(uint8_t* carry, int* carryFill, char* out, int outCapacity, unsigned encoding, int flush,
                       int final) {
  int fill = *carryFill;
  int in = 0, n = 0;
  int lineEndIn = -1, lineEndOut = 0;   // after the last complete line
  bool wide = encoding == RUN_ENC_UTF16LE || encoding == RUN_ENC_UTF16BE;
  bool big = encoding == RUN_ENC_UTF16BE;
  auto putUnit = [&](unsigned u) {
    out[n++] = static_cast<char>(big ? u >> 8 : u & 0xFF);
    out[n++] = static_cast<char>(big ? u & 0xFF : u >> 8);
  };
  bool full = false;
  while (in < fill) {
    if (wide) {
      if (in + 2 > fill) break;   // an odd byte waits for its partner
      // Room for two units, as a line feed grows into CR LF; checked before in moves, so the unit
      // stays in carry when out is full.
      if (n + 4 > outCapacity) { full = true; break; }
      unsigned u = big ? (carry[in] << 8 | carry[in + 1]) : (carry[in] | carry[in + 1] << 8);
      in += 2;
      // Every CR is dropped and each LF writes its own, so CR LF in the input doesn't turn into CR
      // CR LF. The one-byte branch below does the same.
      if (u == '\r') continue;
      if (u == '\n') {
        putUnit('\r');
        putUnit('\n');
        lineEndIn = in;
        lineEndOut = n;
        continue;
      }
      putUnit(u);
      continue;
    }
    uint8_t b = carry[in];
    int width = 1;
    // A sequence that starts with 0x1A is four bytes long and is copied as a unit. Its later bytes
    // are not examined, so one that equals CR or LF isn't taken for a line end, and the sequence
    // is never split between chunks.
    if (b == 0x1A) width = 4;
    else if (encoding == RUN_ENC_DBCS && IsDBCSLeadByteEx(932, b)) width = 2;
    if (in + width > fill) {
      // More bytes may still come, so the piece waits in carry for the next read. At the final
      // call nothing can follow, and one question mark stands for it.
      if (!final) break;
      if (n + 1 > outCapacity) { full = true; break; }
      out[n++] = '?';   // an incomplete character at the very end
      in = fill;
      break;
    }
    if (n + 2 > outCapacity) { full = true; break; }
    if (b == '\r') {
      ++in;
      continue;
    }
    if (b == '\n') {
      out[n++] = '\r';
      out[n++] = '\n';
      ++in;
      lineEndIn = in;
      lineEndOut = n;
      continue;
    }
    if (n + width > outCapacity) { full = true; break; }
    memcpy(out + n, carry + in, width);
    n += width;
    in += width;
  }
  int consumed;
  // A full out buffer also releases an incomplete line, since nothing more can be written in this
  // call; what wasn't taken stays in carry for the next one.
  if (flush || full || final) {
    consumed = in;
  } else if (lineEndIn >= 0) {
    consumed = lineEndIn;
    n = lineEndOut;
  } else {
    // No line end was seen, so everything written to out is disowned and the same bytes are
    // converted again once more have arrived.
    consumed = 0;
    n = 0;
  }
  // Source and target overlap whenever more bytes stay than were consumed, which memcpy doesn't
  // allow.
  memmove(carry, carry + consumed, fill - consumed);
  *carryFill = fill - consumed;
  return n;
}

// Converts one chunk to the editor's internal text and returns its length. UTF-16 and UTF-8 go by
// way of wide characters; bytes in another encoding are copied unchanged, cut at capacity.
int RunTextToInternal(const char* text, int bytes, unsigned encoding, unsigned codePage, char* out, int capacity,
                      int* atStart) {
  (void)codePage;
  if (encoding == RUN_ENC_UTF16LE || encoding == RUN_ENC_UTF16BE) {
    int units = bytes / 2;
    std::wstring w(units, L'\0');
    for (int i = 0; i < units; ++i) {
      const uint8_t* b = reinterpret_cast<const uint8_t*>(text) + i * 2;
      w[i] = static_cast<wchar_t>(encoding == RUN_ENC_UTF16BE ? (b[0] << 8 | b[1]) : (b[0] | b[1] << 8));
    }
    *atStart = 0;
    return WideToInternalN(out, w.c_str(), capacity);
  }
  if (encoding == RUN_ENC_UTF8) {
    // The mark is skipped at the start of a stream only. The same three bytes in a later chunk are
    // text and are converted like any other.
    if (*atStart && bytes >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
      text += 3;
      bytes -= 3;
    }
    *atStart = 0;
    int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    std::wstring w(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, &w[0], units);
    return WideToInternalN(out, w.c_str(), capacity);
  }
  *atStart = 0;
  int n = bytes < capacity ? bytes : capacity;
  memcpy(out, text, n);
  return n;
}

// Splits the text at its NUL bytes, so that insertText gets no piece containing one: "a", NUL, "b"
// becomes an insertion of "a", the replacement, then "b".
void InsertRunOutput(RunState* rs, const char* text, int bytes) {
  RunHost* h = rs->host;
  const char* end = text + bytes;
  while (text < end) {
    const char* nul = static_cast<const char*>(memchr(text, 0, end - text));
    const char* stop = nul ? nul : end;
    if (stop > text && h->insertText) h->insertText(h, text, static_cast<int>(stop - text));
    if (!nul) break;
    // Recorded before the replacement goes in, so the position is that of the NUL itself. Later
    // ones leave it alone, because RunChildWithPipes offers a jump to the first.
    if (!rs->nulSeen) {
      rs->nulSeen = 1;
      if (h->caretPosition) h->caretPosition(h, &rs->nulRow, &rs->nulColumn);
    }
    unsigned char escape[4];
    if (h->nulReplacement == 1 || h->nulReplacement == 2) {
      EncodeEscapeChar(h->nulReplacement == 1 ? 0x0020 : 0x0000, escape);
      if (h->insertText) h->insertText(h, reinterpret_cast<const char*>(escape), 4);
    } else if (h->insertText) {
      h->insertText(h, " ", 1);
    }
    text = nul + 1;
  }
}

// Collects characters across calls and shows a line when its CR or LF arrives, so a line split
// between two chunks appears whole. The second half of a CR LF finds an empty buffer and leaves
// the shown text as it is.
void ShowRunStatusLine(RunState* rs, HWND window, const char* text, int bytes) {
  if (!rs->statusLine) {
    rs->statusLine = new (std::nothrow) char[1024];
    if (!rs->statusLine) return;
    rs->statusFill = 0;
  }
  for (int i = 0; i < bytes; ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (rs->statusFill) {
        rs->statusLine[rs->statusFill] = 0;
        if (window) SetWindowTextA(window, rs->statusLine);
        rs->statusFill = 0;
      }
      continue;
    }
    // The last of the 1024 bytes is kept for the terminator; characters beyond 1023 are dropped
    // until the line ends.
    if (rs->statusFill < 1023) rs->statusLine[rs->statusFill++] = c;
  }
}

// Frees the line buffer but not rs itself. With the pointer cleared, a second call does no harm
// and ShowRunStatusLine can allocate again.
void FreeRunState(RunState* rs) {
  delete[] rs->statusLine;
  rs->statusLine = nullptr;
  rs->statusFill = 0;
}

namespace {

void BeginRunIcon(RunState* rs) {
  RunHost* h = rs->host;
  if (h->tabMode || !h->frame) return;
  // One bit per pixel: 32 * 32 / 8 = 128 bytes. An AND mask of ones with an XOR mask of zeros
  // leaves the background as it is, which makes the icon fully transparent.
  BYTE andMask[128], xorMask[128];
  memset(andMask, 0xFF, sizeof andMask);
  memset(xorMask, 0, sizeof xorMask);
  rs->blankIcon = CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 1, andMask, xorMask);
  // This is null when the frame has no small icon set; EndRunIcon then hands null back, which
  // restores that state.
  rs->ownIcon = reinterpret_cast<HICON>(SendMessageA(h->frame, WM_GETICON, ICON_SMALL, 0));
  rs->iconShowsBlank = 0;
}

DWORD g_lastBlink = 0;

void BlinkRunIcon(RunState* rs) {
  RunHost* h = rs->host;
  if (h->tabMode || !rs->blankIcon) return;
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 5 gives 21
  // ms.
  if (now - g_lastBlink <= 1000) return;
  g_lastBlink = now;
  rs->iconShowsBlank = !rs->iconShowsBlank;
  SendMessageA(h->frame, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(rs->iconShowsBlank ? rs->blankIcon : rs->ownIcon));
}

void EndRunIcon(RunState* rs) {
  RunHost* h = rs->host;
  if (!rs->blankIcon) return;
  SendMessageA(h->frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(rs->ownIcon));
  DestroyIcon(rs->blankIcon);
  rs->blankIcon = nullptr;
}

void ClosePipe(HANDLE* h) {
  if (*h) CloseHandle(*h);
  *h = nullptr;
}

}  // namespace

// Returns 1 once the child has started and any input file has its feeder, otherwise 0; how the run
// ended is in rs->outcome. Every path goes through the same closing steps, so handles that were
// never opened must be null.
int RunChildWithPipes(RunState* rs, RUN_REQUEST* r) {
  RunHost* h = rs->host;
  bool pane = IsPaneRun(r);
  if (pane) r->paneGrepStop = 0;
  else BeginRunIcon(rs);
  rs->nulSeen = 0;
  rs->outcome = RUN_NOT_STARTED;
  rs->exitCode = 0;
  const char* inputFile = (r->inputKind == RUN_IN_DOCUMENT || r->inputKind == RUN_IN_SELECTION) ? r->tempInputFile
                          : r->inputKind == RUN_IN_FILE                                          ? r->inputFile
                                                                                                  : "";
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  int result = 0;
  Feeder feeder{};
  bool pipes = CreatePipe(&inRead, &inWrite, &sa, 0) && CreatePipe(&outRead, &outWrite, &sa, 0) &&
               (r->errorKind == RUN_OUT_NONE || CreatePipe(&errRead, &errWrite, &sa, 0));
  // The editor's ends must not be inherited, or the child would hold its own pipes open.
  if (pipes) {
    HANDLE own = nullptr;
    // The write end is replaced by a copy that can't be inherited. If the child held one too,
    // closing the editor's end wouldn't give it an end of input.
    pipes = DuplicateHandle(GetCurrentProcess(), inWrite, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
    CloseHandle(inWrite);
    inWrite = pipes ? own : nullptr;
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (errRead) SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  }
  if (pipes) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    bool separateError = r->errorKind != RUN_OUT_NONE && r->errorKind != RUN_OUT_AUTO;
    if (r->outputKind != RUN_OUT_NONE || separateError) {
      si.dwFlags |= STARTF_USESHOWWINDOW;
      si.wShowWindow = SW_HIDE;
    }
    // Comes after the default above, so an explicit mode overrides the hidden window. Modes 3 to
    // 11 are used as the show value itself; 12 and 13 stand for normal and minimized, because 1
    // and 2 have other meanings here.
    switch (r->showMode) {
      case 1: si.dwFlags &= ~STARTF_USESHOWWINDOW; break;
      case 2: si.dwFlags |= STARTF_USESHOWWINDOW; si.wShowWindow = SW_HIDE; break;
      case 12: si.dwFlags |= STARTF_USESHOWWINDOW; si.wShowWindow = SW_SHOWNORMAL; break;
      case 13: si.dwFlags |= STARTF_USESHOWWINDOW; si.wShowWindow = SW_SHOWMINIMIZED; break;
      default:
        if (r->showMode >= 3 && r->showMode <= 11) {
          si.dwFlags |= STARTF_USESHOWWINDOW;
          si.wShowWindow = static_cast<WORD>(r->showMode);
        }
        break;
    }
    if (r->inputKind != RUN_IN_NONE || r->outputKind != RUN_OUT_NONE || separateError) {
      si.dwFlags |= STARTF_USESTDHANDLES;
      si.hStdInput = inRead;
      si.hStdOutput = outWrite;
      si.hStdError = errWrite ? errWrite : outWrite;
    }
    PROCESS_INFORMATION pi = {};
    std::string command = r->commandLine;
    BOOL created = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                                  r->console ? 0 : CREATE_NEW_CONSOLE, nullptr, r->folder[0] ? r->folder : nullptr,
                                  &si, &pi);
    // The child has its own copy by now. While the editor still held a read end, the feeder's
    // write wouldn't fail when the child was gone.
    ClosePipe(&inRead);
    if (!created) {
      if (!h->macroRunning) RunHostBox(h, "File name not found.", nullptr, MB_OK | MB_ICONEXCLAMATION);
    } else {
      if (pane) {
        r->childProcess = reinterpret_cast<uint64_t>(pi.hProcess);
        r->childThreadId = pi.dwThreadId;
      } else {
        rs->process = pi.hProcess;
      }
      CloseHandle(pi.hThread);
      bool fed = false;
      if (inputFile[0]) {
        feeder.inputWrite = inWrite;
        feeder.outputWrite = outWrite;
        lstrcpynA(feeder.file, inputFile, sizeof feeder.file);
        feeder.thread = CreateThread(nullptr, 8192, FeederThread, &feeder, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        fed = feeder.thread != nullptr;
        // Cleared so that the ClosePipe calls below pass over the handles now owned by the thread;
        // closing them here as well could hit an unrelated handle that got the same value.
        if (fed) inWrite = outWrite = nullptr;   // the feeder closes them
      }
      ClosePipe(&inWrite);
      // The editor's write ends have to go before the capture starts. With one still open the pipe
      // would never report itself closed, and the output loop would go on after the child's end.
      ClosePipe(&outWrite);
      ClosePipe(&errWrite);
      if (!inputFile[0] || fed) {
        result = 1;
        bool capture = r->outputKind != RUN_OUT_NONE || separateError;
        if (capture) {
          if (!pane && h->frame) SetForegroundWindow(h->frame);
          if ((r->outputKind == RUN_OUT_CARET || r->errorKind == RUN_OUT_CARET) && h->cancelSelection)
            h->cancelSelection(h);
          if ((r->outputKind == RUN_OUT_SELECTION || r->errorKind == RUN_OUT_SELECTION) && h->hasSelection &&
              h->deleteSelection)
            h->deleteSelection(h);
          CaptureChildOutput(rs, outRead, errRead, r);
        }
        if (r->waitForEnd && !rs->stop) WaitForRunEnd(rs, r);
      }
    }
  }
  // ClosePipe clears what it closes, so repeating the calls is harmless. This catches the handles
  // left over when a pipe or the process couldn't be created.
  ClosePipe(&inRead);
  ClosePipe(&inWrite);
  ClosePipe(&outWrite);
  ClosePipe(&errWrite);
  ClosePipe(&outRead);
  ClosePipe(&errRead);
  if (r->inputKind == RUN_IN_DOCUMENT || r->inputKind == RUN_IN_SELECTION) DeleteFileA(r->tempInputFile);
  HANDLE process = RunProcess(rs, r);
  if (process) {
    DWORD code = STILL_ACTIVE;
    bool ended = false;
    // At most 200 rounds of up to 100 ms each, about 20 seconds, in which the window still gets
    // its messages.
    for (int i = 0; i < 200; ++i) {
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        ended = true;
        break;
      }
      if (rs->stop) break;
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(m.wParam));
          break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      // A window program counts as started once it waits for input; a console one never does.
      if (WaitForInputIdle(process, 100) != WAIT_TIMEOUT) break;
    }
    if (rs->stop) {
      // TerminateProcess returns before the process is gone, so it gets a second to finish. The
      // stop code is reported either way.
      WaitForSingleObject(process, 1000);
      rs->outcome = RUN_STOPPED;
      rs->exitCode = RUN_EXIT_STOPPED;
      if (h->lastExitCode) *h->lastExitCode = static_cast<int32_t>(RUN_EXIT_STOPPED);
    } else if ((ended || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) && GetExitCodeProcess(process, &code)) {
      rs->outcome = RUN_EXITED;
      rs->exitCode = code;
      if (h->lastExitCode) *h->lastExitCode = static_cast<int32_t>(code);
    } else {
      // Still running: there is no exit code yet, and 259 must not be taken for one.
      rs->outcome = RUN_STILL_RUNNING;
    }
    CloseHandle(process);
    if (pane) r->childProcess = 0;
    else rs->process = nullptr;
  }
  // Comes after the output pipes are closed and the process has been dealt with, when a feeder has
  // usually ended by itself and the join is short.
  StopFeeder(&feeder);
  if (!pane) {
    EndRunIcon(rs);
    rs->executing = 0;
    if (h->refreshTitle) h->refreshTitle(h);
    if (rs->nulSeen && h->askOnNul &&
        RunHostBox(h, "Outputted NULL character.\nJump to first NULL character?", nullptr, MB_YESNO | MB_ICONQUESTION) ==
            IDYES &&
        h->moveCaret)
      h->moveCaret(h, rs->nulRow, rs->nulColumn);
  }
  return result;
}

// --- the editor's own standard input -------------------------------------------------------

namespace {

constexpr int kReaderBytes = 32768;
constexpr int kReaderStep = 100;
constexpr int kLineBytes = 8192;

// One pipe read on a thread of its own; the window's thread takes whole lines out of the
// buffer under the lock.
struct PipeReader {
  // The handle stays the caller's: neither the thread nor StopReader closes it.
  HANDLE pipe;
  HANDLE thread;
  CRITICAL_SECTION lock;
  char buffer[kReaderBytes];
  int fill;                 // under the lock
  volatile LONG ended;      // the pipe gave no more
  volatile LONG inRead;     // the reader waits inside ReadFile
  volatile LONG stop;
};

DWORD WINAPI PipeReaderThread(void* parameter) {
  auto* r = static_cast<PipeReader*>(parameter);
  while (!r->stop) {
    EnterCriticalSection(&r->lock);
    const int fill = r->fill;
    LeaveCriticalSection(&r->lock);
    // Leaves room for one whole step: at a fill of 32768 - 100 = 32668 a full read ends exactly at
    // the buffer's end. The room can't shrink before the bytes are added, as this thread alone
    // raises fill.
    if (fill > kReaderBytes - kReaderStep) {
      Sleep(500);   // the window has not taken the lines yet
      continue;
    }
    char chunk[kReaderStep];
    DWORD got = 0;
    InterlockedExchange(&r->inRead, 1);
    // Read into a local chunk without the lock, or the window's thread couldn't take lines while
    // this call waits for data.
    const BOOL ok = ReadFile(r->pipe, chunk, kReaderStep, &got, nullptr);
    InterlockedExchange(&r->inRead, 0);
    if (!ok || !got) break;
    EnterCriticalSection(&r->lock);
    memcpy(r->buffer + r->fill, chunk, got);
    r->fill += static_cast<int>(got);
    LeaveCriticalSection(&r->lock);
  }
  // Set after the last bytes were added, so whoever sees it set finds the whole rest in the
  // buffer.
  InterlockedExchange(&r->ended, 1);
  return 0;
}

// The length of the next line the reader holds: through the first LF or NUL, at most
// kLineBytes and never through half a double-byte pair. A piece without a line end
// goes only when the reader has ended or the piece fills the line. 0: nothing yet.
int NextLineLength(const char* text, int fill, bool ended) {
  const int limit = fill < kLineBytes ? fill : kLineBytes;
  int safe = 0;   // the last cut that splits no pair
  for (int i = 0; i < limit;) {
    if (text[i] == '\n' || text[i] == 0) return i + 1;
    const int step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < fill ? 2 : 1;
    if (i + step > limit) break;
    i += step;
    safe = i;
  }
  if (ended || limit == kLineBytes) return safe;
  return 0;
}

// Takes the next line out of the reader into out; its length.
int TakeLine(PipeReader* r, char* out, bool endedNow) {
  EnterCriticalSection(&r->lock);
  const int n = NextLineLength(r->buffer, r->fill, endedNow);
  if (n) {
    memcpy(out, r->buffer, n);
    memmove(r->buffer, r->buffer + n, r->fill - n);
    r->fill -= n;
  }
  LeaveCriticalSection(&r->lock);
  return n;
}

bool Holds(PipeReader* r) {
  EnterCriticalSection(&r->lock);
  const bool holds = r->fill > 0;
  LeaveCriticalSection(&r->lock);
  return holds;
}

// The caller must not use the record afterwards, as it's normally freed here together with its
// lock.
void StopReader(PipeReader* r) {
  r->stop = 1;
  if (!r->thread) {
    DeleteCriticalSection(&r->lock);
    TW_FREE(r);
    return;
  }
  // A reader still inside ReadFile is woken by cancelling its read; one that cannot be
  // woken keeps its record, which is then left to it rather than freed under it.
  if (WaitForSingleObject(r->thread, 0) == WAIT_TIMEOUT) CancelSynchronousIo(r->thread);
  if (WaitForSingleObject(r->thread, 1000) == WAIT_TIMEOUT) {
    CloseHandle(r->thread);
    r->thread = nullptr;
    r->pipe = nullptr;
    return;
  }
  CloseHandle(r->thread);
  r->thread = nullptr;
  DeleteCriticalSection(&r->lock);
  TW_FREE(r);
}

}  // namespace

// Returns 0 when the output file, a reader record or its thread can't be had, otherwise 1, also
// after a stop. The request may be null; an empty one then stands in, which makes this an ordinary
// run watching rs->process.
int ReadInputPipes(RunState* rs, HANDLE first, HANDLE second, const char* outputFile, RUN_REQUEST* request) {
  RunHost* h = rs->host;
  RUN_REQUEST none{};
  RUN_REQUEST* r = request ? request : &none;
  HANDLE file = nullptr;
  int32_t startRow = 0, startColumn = 0;
  if (outputFile && outputFile[0]) {
    file = CreateFileA(outputFile, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
  } else if (h->caretPosition) {
    h->caretPosition(h, &startRow, &startColumn);
  }
  PipeReader* readers[2] = {};
  const HANDLE pipes[2] = {first, second};
  int ok = 1;
  for (int i = 0; i < 2 && ok; ++i) {
    if (!pipes[i]) continue;
    auto* reader = static_cast<PipeReader*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(PipeReader)));
    if (!reader) {
      ok = 0;
      break;
    }
    InitializeCriticalSection(&reader->lock);
    reader->pipe = pipes[i];
    reader->thread = CreateThread(nullptr, 8192, PipeReaderThread, reader, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // Stored before the thread is checked, so a record without a thread still reaches StopReader
    // and is freed.
    readers[i] = reader;
    if (!reader->thread) ok = 0;
  }
  bool inserted = false;
  if (ok) {
    if (h->textWindow) HideCaret(h->textWindow);
    char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kLineBytes));
    while (line) {
      // Passing 1 as pending keeps the pump from waiting; this loop does its own waiting further
      // down, when no line was found.
      if (PumpRunMessages(rs, r, nullptr, nullptr, 1)) break;
      HANDLE process = RunProcess(rs, r);
      const bool processEnded = process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
      int n = 0;
      bool allDone = true;
      for (PipeReader* reader : readers) {
        if (!reader) continue;
        // Once the program has ended, a reader still waiting for data gets none.
        const bool ended = reader->ended || (processEnded && reader->inRead);
        // One line per round, the first reader before the second. The second reader is still
        // visited when a line was found, so that allDone covers both.
        if (!n) n = TakeLine(reader, line, ended);
        if (!ended || Holds(reader)) allDone = false;
      }
      if (n) {
        if (file) {
          DWORD written = 0;
          WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
        } else {
          InsertRunOutput(rs, line, n);
          inserted = true;
        }
        continue;
      }
      if (allDone) break;
      // The readers signal nothing when they add text, so the buffers are polled every 10 ms or as
      // soon as a message comes.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    TW_FREE(line);
    if (h->textWindow) ShowCaret(h->textWindow);
  }
  for (PipeReader* reader : readers)
    if (reader) StopReader(reader);
  if (file) CloseHandle(file);
  if (inserted && h->outputDone) h->outputDone(h, startRow, startColumn);
  return ok;
}
