/*
 * Compares the texts of two editor windows that may belong to different processes, line by line,
 * and can colour the differing ranges in both. The driving window creates a shared mapping and two
 * events, has the partner accept an attach, then posts it the mapping's handle; from there each
 * step is a command written to the mapping, announced by the request event and answered through
 * the reply event. The partner stays in its serving loop until the end command, a failed wait or a
 * timeout. The instance's running and serving flags keep it to one compare at a time. Afterwards
 * the remembered partner lets the walk over the marks move both windows, or run the compare again.
 */
#include "compare/FileCompare.h"

#include <string.h>

#include "shell/AppShell.h"
#include "text/CompareCrc.h"
#include "shell/EditorInstance.h"
#include "shell/SenderCheck.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/Messages.h"
#include "platform/ProgressDialog.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/CompareText.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "markers/ColourMarkers.h"
#include "bars/HeadlineBar.h"
#include "compare/CompareHost.h"
#include "compare/WindowPick.h"
#include "shell/EditorWindows.h"
#include "shell/KeyMacroRecord.h"

namespace {

constexpr UINT kNoDifferenceText = 328;      // "No difference is found."
constexpr UINT kFirstCharacterText = 333;    // "Different first character"
constexpr UINT kNotReadyText = 561;          // "Target Vessa Editor not ready."
constexpr UINT kLongLineText = 562;          // "Cannot process because 64k-bytes over lines existed."
constexpr char kNotReady[] = "Target Vessa Editor not ready.";
constexpr char kFirstCharacterQuestion[] = "Different first character.\n\nDo you want to continue?";
constexpr char kNoMemory[] = "Colorful compare : Not enough memory.";
constexpr char kTooManyDifferences[] = "Colorful compare : Too many different.";
constexpr char kStopped[] = "File compare Stopped.";
constexpr char kTooManyLines[] = "Colorful compare : Too many lines.";
constexpr char kComparing[] = "Processing compare...";
constexpr char kColouring[] = "Processing colorization...";
constexpr int kCompareDialog = 148;
constexpr DWORD kLineStepMs = 2000, kMarkStepMs = 30000, kEndMs = 1000, kFirstWaitMs = 1000;
constexpr DWORD kAttachMs = 5000;
constexpr DWORD kAttachValidMs = 10000;   // an attach not followed by its start by then is void
constexpr char kNoResultText[] = "Not found next/prev result.";
// The statements the compare walk is kept as in the key macro (nextcompfile, prevcompfile),
// with their number token.
constexpr uint8_t kCodeNextCompare = 176, kCodePreviousCompare = 177, kCodeNumber = 91;
constexpr UINT kFollowTimeoutMs = 1000;

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }
TextView* View(EditorInstance* instance) { return &instance->caret; }
// The caret, row and mark calls below go through this chain of pointers, so each way into a
// compare asks here first and turns the request down when a link is null.
bool HasDocument(EditorInstance* instance) {
  return instance->caret.text && instance->caret.text->store && instance->caret.text->store->rows;
}
HWND TextWindowOf(HWND frame) { return frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr; }
// The class is checked as well as the handle: a remembered partner may have closed, and Windows
// can give its handle value to some other window.
bool IsEditorFrame(HWND window) {
  WCHAR name[64];
  return window && IsWindow(window) && GetClassNameW(window, name, 64) && wcscmp(name, L"Tarnwick32Class") == 0;
}
HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }
bool TabMode(EditorInstance* instance) { return (Env(instance).TabEdit & 1) != 0; }
// A byte in the memory the editors share by which the serving side says it has given up. The
// driving side clears it before a compare and looks at it before each command. Null when the
// shared view is not mapped, so callers test it first.
uint8_t* TimedOutByte(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  return view ? &view->compareTimedOut : nullptr;
}

void RepaintText(EditorInstance* instance) {
  if (HasDocument(instance)) InvalidateFoundMarks(instance->caret.text);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The draw state's compare flag: the caret is saved and the window counts as busy.
void EnterCompareMode(EditorInstance* instance) {
  instance->client.compareMode = 1;
  SaveCaretAndTopRow(View(instance));
}
// Puts the caret back only while the flag is set. Once AdvanceToDifference has cleared it, a later
// call moves nothing, so a failure in the colouring still leaves the caret on the difference
// found.
void LeaveCompareMode(EditorInstance* instance) {
  TextView* v = View(instance);
  if (instance->client.compareMode && HasDocument(instance)) MoveCaretTo(v, static_cast<uint32_t>(v->nSavedRow), v->nSavedCol, PLACE_SCROLL);
  instance->client.compareMode = 0;
}
// The caret to the difference: the compare flag ends with it. A window browsing without a
// caret browses on with one, at the difference, its free cursor its own again.
void AdvanceToDifference(EditorInstance* instance, int bytes) {
  TextView* v = View(instance);
  AdvanceCaretForCompare(v, bytes);
  if (instance->client.browseMode == CARET_BROWSE_CARETLESS) {
    instance->client.browseMode = CARET_BROWSE_WITH_CARET;
    instance->compareHost->forceFreeCursor(instance, 0);
    MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    if (instance->client.focus) instance->compareHost->showWindowCaret(instance);
  }
  instance->client.compareMode = 0;
}

// Waits for the event while the messages other threads send to this one are taken, so a
// sender (the partner's sender check, a broadcast) is never held up by the wait.
DWORD WaitTakingSent(HANDLE event, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // The unsigned subtraction stays right when GetTickCount wraps round to 0. Once the time is
    // used up, the wait below gets 0 instead of a difference that would underflow to a huge one.
    const DWORD elapsed = GetTickCount() - start;
    const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, elapsed >= ms ? 0 : ms - elapsed, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return r;
    MSG m;
    // PeekMessageW delivers pending sent messages while it looks. PM_NOREMOVE leaves the posted
    // ones in the queue, so keys and mouse input are not lost during the wait.
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// A reply gets a first second, then the step's own time.
DWORD WaitReply(HANDLE event, DWORD ms) {
  // The two waits add up: a line step of 2000 ms may take 3 s in all. Only a timeout leads to the
  // second wait; a reply or a failed wait is returned at once.
  const DWORD r = WaitTakingSent(event, kFirstWaitMs);
  return r == WAIT_TIMEOUT ? WaitTakingSent(event, ms) : r;
}

// --- the driving side -------------------------------------------------------------------------

struct DrivenCompare {
  EditorInstance* instance = nullptr;
  HWND partnerFrame = nullptr, partnerText = nullptr;
  int colourful = 0;
  CompareOptions options = {};
  // These handles, the view and the buffer belong to this record until Release. The partner works
  // with its own duplicate of the mapping handle and opens the events by name.
  HANDLE mapping = nullptr, request = nullptr, reply = nullptr;
  CompareMappingHead* head = nullptr;
  uint32_t size = 0;
  char* buffer = nullptr;      // this side's line text or line values
  bool started = false;        // the partner was told to serve
  // Set when tab mode made this compare disable the top window, so that Release enables only what
  // was disabled here.
  bool frameDisabled = false;

  // Line texts and line values start right behind the 4-byte command field. The texts of a mark
  // command lie behind the whole head instead, because that command needs the value fields at the
  // same time.
  char* Data() { return reinterpret_cast<char*>(head) + 4; }
  // One command: written, announced, its reply awaited. False when the partner gave up
  // before or the reply did not come in time.
  bool Command(int32_t code, DWORD ms) {
    uint8_t* timedOut = TimedOutByte(instance);
    if (timedOut && *timedOut) return false;
    // The field carries the command out and the partner's answer back, so a caller has to read the
    // answer before its next command. It is written before the event is set, since the partner
    // reads it as soon as it wakes.
    head->command = code;
    SetEvent(request);
    return WaitReply(reply, ms) == WAIT_OBJECT_0;
  }
  // Each step needs the one before it, and the first failure leaves the later members null. What
  // was made by then stays for Release, so a false result still has to go through FailureEnd.
  bool Setup(uint32_t bytes) {
    size = bytes;
    mapping = CreateSharedMemory(size);
    head = mapping ? static_cast<CompareMappingHead*>(MapSharedMemory(mapping)) : nullptr;
    buffer = head ? static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, size)) : nullptr;
    return buffer != nullptr;
  }
  // Both events made here. Events that already exist belong to another compare between
  // two other windows: their commands and replies would cross this one's.
  bool MakeEvents() {
    request = CreateEventW(nullptr, FALSE, FALSE, COMPARE_REQUEST_EVENT);
    // The last error has to be read straight after each creation, because the next call may
    // overwrite it. An existing event still yields a valid handle, and only this code tells it
    // apart from a new one.
    const bool requestTaken = request && GetLastError() == ERROR_ALREADY_EXISTS;
    reply = CreateEventW(nullptr, FALSE, FALSE, COMPARE_REPLY_EVENT);
    const bool replyTaken = reply && GetLastError() == ERROR_ALREADY_EXISTS;
    return request && reply && !requestTaken && !replyTaken;
  }
  // Takes a half-built record too: each member is tested and then nulled. Clearing the running
  // flag here is what lets the window start or serve another compare, so each end of a compare
  // that set the flag has to pass through.
  void Release() {
    if (frameDisabled) EnableWindow(TopWindow(instance), TRUE);
    frameDisabled = false;
    if (buffer) TW_FREE(buffer);
    if (head) UnmapViewOfFile(head);
    if (mapping) CloseHandle(mapping);
    if (request) CloseHandle(request);
    if (reply) CloseHandle(reply);
    buffer = nullptr;
    head = nullptr;
    mapping = request = reply = nullptr;
    instance->compare.running = 0;
    RefreshMouseCursor();
    InvalidateHeadlineBar(instance, 0);
  }
  // The partner that may still wait is told to stop, without waiting for it.
  void LetPartnerGo() {
    // Before the serve message is posted nobody waits for the request event, so there is nobody to
    // tell.
    if (!started || !head) return;
    head->command = COMPARE_CMD_END;
    SetEvent(request);
  }
  // The order matters: the partner is told to stop while the mapping and the event still exist,
  // and the message comes last, when the top window is enabled again. It also serves failures
  // before compare mode was entered, as leaving the mode then moves nothing.
  void FailureEnd() {
    LeaveCompareMode(instance);
    LetPartnerGo();
    Release();
    if (colourful) ShowMessage(instance, kNotReady);
    else ShowMessageId(instance, kNotReadyText);
  }
  void LongLineEnd() {
    // Unlike in the failure end, the partner is still answering here, so its leaving is awaited,
    // for up to 2 s: the first second and then kEndMs.
    Command(COMPARE_CMD_END, kEndMs);
    LeaveCompareMode(instance);
    Release();
    ShowMessageId(instance, kLongLineText);
  }
};

// The line loop: 1 a difference (both carets on it), 0 none (both carets back where they
// were), -1 the failure end was taken, -2 the long-line end.
int FindFirstDifference(DrivenCompare& c, int* startDifference) {
  EditorInstance* instance = c.instance;
  TextView* v = View(instance);
  // The line the compare starts on, kept to tell later whether the difference lies at the very
  // place the user started from.
  const uint32_t startLine = RowToLineNumber(v->text, v->nRow);
  // The longest text length accepted from the partner: the mapping less the 4-byte command field
  // and one more byte. A mapping of 1000 bytes would admit 995.
  const int32_t textRoom = static_cast<int32_t>(c.size) - 5;
  for (int pass = 0;; ++pass) {
    int own;
    // The first pass takes the text from where the caret stands; later passes step to the next
    // line first. The partner gets the matching command each time, so both sides advance in step.
    if (pass == 0) own = CopyLineText(v, c.buffer, &c.options);
    else own = StepToNextLineStart(v) ? CopyLineText(v, c.buffer, &c.options) : COMPARE_TEXT_END;
    if (!c.Command(pass == 0 ? COMPARE_CMD_READ_LINE : COMPARE_CMD_NEXT_LINE, kLineStepMs)) return -1;
    const int32_t other = c.head->command;
    // The answer comes from another process and is used as a length below. Anything outside the
    // known negative codes and the room for text therefore counts as a failed partner.
    if (other < COMPARE_TEXT_TOO_LONG || other > textRoom) return -1;
    if (own == COMPARE_TEXT_TOO_LONG || other == COMPARE_TEXT_TOO_LONG) return -2;
    // Both texts ran out in the same pass, so they are equal under the options. Each window then
    // restores its own saved caret, and the result still depends on the partner confirming that.
    if (own == COMPARE_TEXT_END && other == COMPARE_TEXT_END) {
      LeaveCompareMode(instance);
      return c.Command(COMPARE_CMD_RESTORE_CARET, kLineStepMs) ? 0 : -1;
    }
    int ownColumn = 0, otherColumn = 0;
    // When just one side has run out there is nothing to compare; both columns stay 0 and the
    // difference lies where the carets stand.
    if (own != COMPARE_TEXT_END && other != COMPARE_TEXT_END) {
      const char* theirs = c.Data();
      if (CompareLineTexts(v->text, c.buffer, own, theirs, other, &c.options, &ownColumn, &otherColumn)) continue;
    }
    // Column 1 still counts as the start when the first byte is a lead byte. The two-byte
    // characters 83 41 and 83 42 differ at byte 1, yet it is the first character that differs.
    const bool atStart = ownColumn == 0 || (ownColumn == 1 && own > 0 && IsLeadByte(v->text, static_cast<unsigned char>(c.buffer[0])));
    if (atStart && RowToLineNumber(v->text, v->nRow) == startLine && !instance->macroRun.running) *startDifference = 1;
    AdvanceToDifference(instance, ownColumn);
    c.head->value1 = otherColumn;
    return c.Command(COMPARE_CMD_ADVANCE, kLineStepMs) ? 1 : -1;
  }
}

// The progress box of a step, bound to the window; Cancel stops the step.
struct CompareProgress {
  ProgressDialog box = {};
  static void Step(void* context, int32_t p) {
    ProgressStep(&static_cast<CompareProgress*>(context)->box, static_cast<uint32_t>(p + 1));
  }
  static int Cancelled(void* context) { return static_cast<CompareProgress*>(context)->box.cancelled; }
};

// The colourful part after the first difference: line values of both sides, their
// difference, and the marks of every differing range in both windows.
void ColourDifferences(DrivenCompare& c, int32_t* status, bool* tooManyLines) {
  EditorInstance* instance = c.instance;
  TextView* v = View(instance);
  // Line values of 4 bytes each, less one for the command field ahead of them: a mapping of 400
  // bytes holds 99. The partner is given the same start and the same limit, so equal indexes mean
  // the same distance from the start on both sides.
  const int32_t capacity = static_cast<int32_t>(c.size / 4) - 1;
  uint32_t* own = reinterpret_cast<uint32_t*>(c.buffer);
  const int32_t ownCount = LineCrcs(v, own, 0, capacity, &c.options);
  c.head->value1 = 0;
  c.head->value2 = capacity;
  if (!c.Command(COMPARE_CMD_HASH_LINES, kMarkStepMs)) {
    *status = -1;
    return;
  }
  // The count bounds how far the shared values are read, so it is forced into 0 to capacity. A
  // side that exactly fills the capacity already counts as having too many lines; the marks are
  // still made, and the message follows at the end.
  int32_t otherCount = c.head->command;
  if (otherCount < 0) otherCount = 0;
  if (otherCount > capacity) otherCount = capacity;
  *tooManyLines = ownCount >= capacity || otherCount >= capacity;

  CompareProgress comparing;
  ProgressBind(&comparing.box, instance->hwndFrame);
  ProgressInit(&comparing.box, 0, 0, IDD_PROGRESS);
  ProgressSetText(&comparing.box, kComparing);
  ProgressEnableCancel(&comparing.box, 1);
  CompareJob job = {};
  job.context = &comparing;
  job.step = CompareProgress::Step;
  job.cancelled = CompareProgress::Cancelled;
  const DWORD began = GetTickCount();
  // These values are read in place in the mapping. No further command may go out until the
  // comparison is finished, since an answer could overwrite them.
  const uint32_t* other = reinterpret_cast<const uint32_t*>(c.Data());
  *status = CompareLineHashes(&job, own, other, ownCount, otherCount);
  // Read before the box is closed. A comparison that showed its box, took a second or was
  // cancelled makes the colouring box appear with its first step.
  const bool slow = comparing.box.window != nullptr || GetTickCount() - began >= 1000 || *status == COMPARE_CANCELLED;
  ProgressClose(&comparing.box);

  CompareProgress colouring;
  ProgressBind(&colouring.box, instance->hwndFrame);
  ProgressInit(&colouring.box, 0, job.result.count, IDD_PROGRESS);
  ProgressSetText(&colouring.box, kColouring);
  ProgressEnableCancel(&colouring.box, 1);
  if (slow) {
    // Shown with the first step instead of after the box's usual second.
    colouring.box.nextPump = 0;
    colouring.box.lastTick = GetTickCount() - 1001;
  }
  // Old marks in this window go whatever the comparison returned. The partner already dropped its
  // own when it began to serve.
  ResetCompareMarks(instance);
  if (*status == COMPARE_DONE) {
    bool ok = c.Command(COMPARE_CMD_RESET_MARKS, kMarkStepMs);
    const DiffRange* ranges = job.result.ranges;
    // A first range that is empty on one side means whole lines were inserted or removed. A
    // position inside the line then says nothing, so both carets go to the line's start.
    if (ok && job.result.count > 0 && (ranges[0].countA == 0 || ranges[0].countB == 0)) {
      GoLineStart(v);
      ok = c.Command(COMPARE_CMD_LINE_START, kLineStepMs);
    }
    for (int32_t i = 0; ok && i < job.result.count; ++i) {
      const DiffRange& r = ranges[i];
      // This window is side A and the partner side B, so the partner's range goes in the first two
      // values and this side's in the next two. They are filled in anew for each range, because
      // the answer overwrites the first two.
      c.head->value1 = r.startB;
      c.head->value2 = r.countB;
      c.head->value3 = r.startA;
      c.head->value4 = r.countA;
      char* texts = reinterpret_cast<char*>(c.head) + sizeof(CompareMappingHead);
      // Only lines that stand against lines can share a beginning and an end. For a pure insertion
      // or removal two zero bytes go over as an empty text.
      if (r.countA > 0 && r.countB > 0) GetLinePairText(v, r.startA, r.countA, texts);
      else texts[0] = texts[1] = 0;
      ok = c.Command(COMPARE_CMD_MARK_RANGE, kMarkStepMs);
      if (!ok) break;
      // The partner has worked out how much the two ranges share at the front and the back and
      // left it in the first two values. That is why its command comes before this side's mark.
      MarkCompareRange(v, r.startA, r.countA, c.head->value1, c.head->value2, r.countB);
      ProgressStep(&colouring.box, static_cast<uint32_t>(i + 1));
      // A cancel here leaves ok true and the status done: the marks made so far stay in both
      // windows and no message about stopping follows.
      if (colouring.box.cancelled) break;
    }
    RepaintText(instance);
    ProgressClose(&colouring.box);
    if (ok) ok = c.Command(COMPARE_CMD_INVALIDATE, kMarkStepMs);
    FreeCompareResult(&job);
    if (ok && !HasCompareMarks(v)) {
      // Nothing could be marked (the ranges were all empty here): everything from the
      // first difference on is the difference.
      ResetCompareMarks(instance);
      ok = c.Command(COMPARE_CMD_RESET_MARKS, kMarkStepMs);
      MarkRestOfFile(v);
      if (ok) ok = c.Command(COMPARE_CMD_MARK_REST, kMarkStepMs);
      RepaintText(instance);
      if (ok) ok = c.Command(COMPARE_CMD_INVALIDATE, kMarkStepMs);
    }
    if (!ok) *status = -1;
  } else {
    ProgressClose(&colouring.box);
    FreeCompareResult(&job);
  }
  InvalidateHeadlineBar(instance, HEADLINE_COMPARE_DISPLAY);
}

// --- the serving side -----------------------------------------------------------------------

bool IsDroppedInput(UINT message) {
  // Keys, clicks and commands could move the caret or change the text while the partner is
  // stepping through it. Paint and timer messages are not in the list and go through, so the
  // window keeps drawing.
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
         message == WM_KEYDOWN || message == WM_CHAR || (message >= WM_SYSKEYDOWN && message <= WM_SYSDEADCHAR) ||
         message == WM_COMMAND || message == WM_SYSCOMMAND;
}

// Waits for the next command: 1 it came, 0 the time ran out or the wait failed. Other
// messages keep being dispatched meanwhile, input is dropped (with the wait cursor).
int WaitForCommand(EditorInstance* instance, HANDLE request) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    // At the end of the time the event is looked at once more without waiting, so a command that
    // came while messages were being handled is still taken.
    if (elapsed >= COMPARE_SERVE_WAIT_MS) return WaitForSingleObject(request, 0) == WAIT_OBJECT_0;
    const DWORD r = MsgWaitForMultipleObjects(1, &request, FALSE, COMPARE_SERVE_WAIT_MS - elapsed, QS_ALLEVENTS);
    if (r == WAIT_OBJECT_0) return 1;
    if (r != WAIT_OBJECT_0 + 1) return 0;
    MSG m;
    // The queue is emptied completely, because MsgWaitForMultipleObjects wakes for new messages
    // only; one that was seen and left behind would not end the next wait.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // PM_REMOVE has taken the quit message off the queue, so it is posted again for the
        // program's main loop. The 0 returned makes Serve give up and set the timed-out byte.
        PostQuitMessage(static_cast<int>(m.wParam));
        return 0;
      }
      if (IsDroppedInput(m.message)) {
        if (instance->cursors[0]) SetCursor(instance->cursors[0]);
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// Runs inside the handling of the posted serve message and returns only when the compare is over
// for this window. It takes over the received handle and releases it on both ways out.
void Serve(EditorInstance* instance, HANDLE block) {
  TextView* v = View(instance);
  SIZE_T readable = 0;
  char* bytes = static_cast<char*>(MapReceivedBlock(block, &readable));
  // A block smaller than the plain mapping is turned down before anything is read from it. The
  // byte set here makes the driving side's next command fail at once instead of waiting for its
  // time.
  if (!bytes || readable < COMPARE_PLAIN_MAPPING || !HasDocument(instance)) {
    if (uint8_t* timedOut = TimedOutByte(instance)) *timedOut = 1;
    ReleaseReceivedBlock(block, bytes);
    return;
  }
  auto* head = reinterpret_cast<CompareMappingHead*>(bytes);
  if (HasCompareMarks(v)) {
    FreeCompareMarks(v);
    RepaintText(instance);
  }
  // The caret is saved before the jump to the top of the file, so that a compare without a
  // difference returns to the user's place and not to the first line.
  EnterCompareMode(instance);
  instance->compare.serving = 1;
  if (Env(instance).Compfile[2]) GoFileTop(v);
  HANDLE request = OpenEventW(EVENT_ALL_ACCESS, FALSE, COMPARE_REQUEST_EVENT);
  HANDLE reply = OpenEventW(EVENT_ALL_ACCESS, FALSE, COMPARE_REPLY_EVENT);
  // The driving side wrote this byte before it posted the serve message. It has to be read before
  // the first command, as the line text goes to the same place.
  const int colourful = bytes[4] != 0;
  CompareOptions options;
  WindowCompareOptions(instance, colourful, &options);
  HWND top = TopWindow(instance);
  // True only if the window was enabled before, so the end of the compare does not enable one that
  // something else had disabled.
  const bool disabled = TabMode(instance) && top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  // Counts from the other process are bounded by what the mapping really holds.
  const int32_t valueRoom = static_cast<int32_t>((readable - 4) / 4);
  char* texts = bytes + sizeof(CompareMappingHead);
  const int textBytes = static_cast<int>(readable - sizeof(CompareMappingHead));
  for (;;) {
    // An event that could not be opened ends the loop the same way as a wait that ran out: the
    // byte is set and the driving side stops at its next command.
    if (!request || !reply || !WaitForCommand(instance, request)) {
      if (uint8_t* timedOut = TimedOutByte(instance)) *timedOut = 1;
      break;
    }
    const int32_t code = head->command;
    if (code == COMPARE_CMD_END) {
      InvalidateHeadlineBar(instance, 0);
      break;
    }
    switch (code) {
      case COMPARE_CMD_READ_LINE:
        head->command = CopyLineText(v, bytes + 4, &options);
        break;
      case COMPARE_CMD_NEXT_LINE:
        head->command = StepToNextLineStart(v) ? CopyLineText(v, bytes + 4, &options) : COMPARE_TEXT_END;
        break;
      case COMPARE_CMD_ADVANCE:
        AdvanceToDifference(instance, head->value1);
        break;
      case COMPARE_CMD_SAVE_CARET:
        EnterCompareMode(instance);
        break;
      case COMPARE_CMD_RESTORE_CARET:
        LeaveCompareMode(instance);
        break;
      case COMPARE_CMD_HASH_LINES: {
        int32_t n = head->value2;
        // The wanted count comes from the other process, while valueRoom follows from the bytes
        // really mapped: 4000 readable bytes hold 999 values behind the command field.
        if (n > valueRoom) n = valueRoom;
        head->command = LineCrcs(v, reinterpret_cast<uint32_t*>(bytes + 4), head->value1, n, &options);
        break;
      }
      case COMPARE_CMD_RESET_MARKS:
        ResetCompareMarks(instance);
        break;
      case COMPARE_CMD_MARK_RANGE: {
        int32_t prefix = 0, suffix = 0;
        MarkLineDifference(v, head->value1, head->value2, texts, textBytes, head->value4, &options, &prefix, &suffix);
        head->value1 = prefix;
        head->value2 = suffix;
        break;
      }
      case COMPARE_CMD_INVALIDATE:
        RepaintText(instance);
        InvalidateHeadlineBar(instance, HEADLINE_COMPARE_DISPLAY);
        break;
      case COMPARE_CMD_LINE_START:
        GoLineStart(v);
        break;
      case COMPARE_CMD_MARK_REST:
        MarkRestOfFile(v);
        break;
      default:
        break;
    }
    // Set after the results are in the mapping, since the other side reads them as soon as it
    // wakes. An unknown command is answered as well, so the sender does not wait for nothing.
    SetEvent(reply);
  }
  if (disabled) EnableWindow(top, TRUE);
  // The end command leaves the loop before the usual reply, and this is its answer. It also wakes
  // a driving side that is still waiting when this side gives up.
  if (reply) SetEvent(reply);
  ReleaseReceivedBlock(block, bytes);
  if (request) CloseHandle(request);
  if (reply) CloseHandle(reply);
  instance->compare.serving = 0;
  // A compare that stopped half-way leaves the caret where it was.
  if (instance->client.compareMode) LeaveCompareMode(instance);
}

}  // namespace

void WindowCompareOptions(EditorInstance* instance, int colourful, CompareOptions* out) {
  const EnvFields& env = Env(instance);
  out->ignoreBlanks = env.Compfile[0];
  out->caseSensitive = env.Compfile[3];
  // Colourful compares mark ranges given as a first line and a count of lines, so skipping empty
  // lines is limited to the plain compare. Each window reads its own settings here; the colourful
  // flag alone comes from the driving side.
  out->skipEmptyLines = env.Compfile[1] && !colourful;
}

// Drops the marks and loads their look anew from the settings, so each run shows the current
// colours. A colour that is switched off becomes -1 and a missing style MARKER_NO_STYLE.
void ResetCompareMarks(EditorInstance* instance) {
  TextView* v = View(instance);
  if (HasDocument(instance)) FreeCompareMarks(v);
  ColorMarkerSettings s;
  DefaultColorMarkerSettings(&s);
  LoadColorMarkerSettings(&s);
  v->crCompareText = (s.textOn & 1) ? static_cast<int32_t>(s.textColour) : -1;
  v->crCompareBack = s.backOn ? static_cast<int32_t>(s.backColour) : -1;
  v->nCompareStyle = s.styleOn ? static_cast<int32_t>(s.style) : MARKER_NO_STYLE;
  v->nCompareType = static_cast<int32_t>(s.type);
}

void CloseCompareDisplay(EditorInstance* instance) {
  TextView* v = View(instance);
  if (HasDocument(instance) && HasCompareMarks(v)) {
    FreeCompareMarks(v);
    RepaintText(instance);
  }
  instance->compare.displayOn = 0;
  InvalidateHeadlineBar(instance, 0);
}

// The partnership is forgotten before anyone is told. The partner gets a posted message, so a hung
// window cannot hold this one up, and it handles it with notifyPartner 0, which keeps the two from
// notifying each other in turn.
void EndComparePartnership(EditorInstance* instance, int notifyPartner) {
  HWND partner = instance->compare.partner;
  instance->compare.partner = nullptr;
  instance->compare.attachedBy = nullptr;
  if (!instance->fClosing && instance->hwndClient) CloseCompareDisplay(instance);
  if (notifyPartner && partner && partner != instance->hwndFrame && IsEditorFrame(partner))
    if (HWND text = TextWindowOf(partner))
      PostMessageW(text, WMX_COMPARE_REQUEST, COMPARE_REQ_PARTNER_GONE, reinterpret_cast<LPARAM>(instance->hwndFrame));
}

int IsCompareRunning(const EditorInstance* instance) { return instance->compare.running || instance->compare.serving; }

HWND ComparePartner(EditorInstance* instance) {
  HWND partner = instance->compare.partner;
  // A partner that has closed, or whose handle now belongs to another kind of window, is forgotten
  // here, so callers get a usable frame or null.
  if (partner && !IsEditorFrame(partner)) instance->compare.partner = partner = nullptr;
  return partner;
}

int IsCompareResultShown(const EditorInstance* instance) {
  return instance->caret.text && HasCompareMarks(&instance->caret) ? 1 : 0;
}

int CompareWithWindow(EditorInstance* instance, HWND partnerFrame, int colourful) {
  // The return value is 0 on each path; a macro learns the outcome from here. It stays 1 unless
  // the texts prove equal while a macro is running, which sets 0.
  instance->macroRun.lastResult = 1;
  TextView* v = View(instance);
  if (IsCompareRunning(instance) || !HasDocument(instance)) {
    ErrorBeep(instance);
    return 0;
  }
  DrivenCompare c;
  c.instance = instance;
  c.partnerFrame = partnerFrame;
  // Stays null for this window itself, for anything but an editor frame and for a frame without a
  // text window; all three end in the not-ready message.
  c.partnerText = partnerFrame != instance->hwndFrame && IsEditorFrame(partnerFrame) ? TextWindowOf(partnerFrame) : nullptr;
  c.colourful = colourful ? 1 : 0;
  WindowCompareOptions(instance, c.colourful, &c.options);
  const int fromTop = Env(instance).Compfile[2];
  if (!c.partnerText) {
    if (c.colourful) ShowMessage(instance, kNotReady);
    else ShowMessageId(instance, kNotReadyText);
    return 0;
  }
  // A colourful compare from the caret asks first when the characters at the two carets differ. If
  // the partner does not answer in 5 s the question is skipped, and the attach below decides.
  if (c.colourful && !fromTop) {
    DWORD_PTR theirs = 0;
    if (SendAsEditor(c.partnerText, WMX_COMPARE_REQUEST, COMPARE_REQ_CARET_CHAR, 0, kAttachMs, &theirs) &&
        static_cast<uint32_t>(theirs) != CaretCharCode(v) &&
        ShowMessageEx(instance, kFirstCharacterQuestion, nullptr, MB_ICONQUESTION | MB_YESNO) != IDYES)
      return 0;
    instance->macroRun.lastResult = 1;
  }
  uint32_t size = COMPARE_PLAIN_MAPPING;
  if (c.colourful) {
    const uint64_t rows = static_cast<uint64_t>(v->text->store->lastRow) + 1;
    // Four bytes for each row of this window and 65,535 more: 100,000 rows ask for 465,535 bytes,
    // room for 116,382 line values. The sum is made in 64 bits so that the multiplication cannot
    // wrap.
    const uint64_t wanted = rows * 4 + 65535;
    size = wanted > COMPARE_COLOURFUL_MAPPING ? static_cast<uint32_t>(wanted) : COMPARE_COLOURFUL_MAPPING;
  }
  // Set before the partner is asked, because the same flag makes this window refuse an attach from
  // another one. Two windows that start on each other at once thus cannot both serve and drive.
  instance->compare.running = 1;
  instance->compare.colourful = static_cast<uint8_t>(c.colourful);
  if (uint8_t* timedOut = TimedOutByte(instance)) *timedOut = 0;
  HANDLE remote = nullptr;
  // The duplicated handle has meaning only in the partner's process. It is passed on as a bare
  // number with the serve message and is not closed here.
  if (!c.Setup(size) || !c.MakeEvents() || !(remote = DuplicateHandleToWindow(c.partnerText, c.mapping))) {
    c.FailureEnd();
    return 0;
  }
  ShowHiddenCursor(instance);
  if (instance->cursors[0]) SetCursor(instance->cursors[0]);
  EnterCompareMode(instance);

  DWORD_PTR accepted = 0;
  if (!SendAsEditor(c.partnerText, WMX_COMPARE_REQUEST, COMPARE_REQ_ATTACH, reinterpret_cast<LPARAM>(instance->hwndFrame),
                    kAttachMs, &accepted) ||
      !accepted) {
    c.FailureEnd();
    return 0;
  }
  instance->compare.partner = partnerFrame;
  // Filled in before the serve message goes out, as the partner reads the colourful byte as soon
  // as it starts.
  c.head->command = COMPARE_CMD_ATTACHED;
  reinterpret_cast<uint8_t*>(c.head)[4] = static_cast<uint8_t>(c.colourful);
  if (TabMode(instance) && TopWindow(instance)) {
    EnableWindow(TopWindow(instance), FALSE);
    c.frameDisabled = true;
  }
  // Posted, not sent: the partner handles this message until the end command, so a send would
  // block the very thread that has to give the commands.
  if (!PostMessageW(c.partnerText, WMX_COMPARE_REQUEST, COMPARE_REQ_SERVE, reinterpret_cast<LPARAM>(remote))) {
    c.FailureEnd();
    return 0;
  }
  c.started = true;
  if (fromTop) GoFileTop(v);
  if (HasCompareMarks(v)) {
    FreeCompareMarks(v);
    RepaintText(instance);
  }

  int startDifference = 0;
  const int found = FindFirstDifference(c, &startDifference);
  if (found == -1) {
    c.FailureEnd();
    return 0;
  }
  if (found == -2) {
    c.LongLineEnd();
    return 0;
  }
  int32_t status = COMPARE_DONE;
  bool tooManyLines = false;
  // Without a difference a colourful compare still resets both windows, so that both take up the
  // current look and redraw without marks.
  if (found == 0 && c.colourful) {
    ResetCompareMarks(instance);
    bool ok = c.Command(COMPARE_CMD_RESET_MARKS, kMarkStepMs);
    RepaintText(instance);
    if (ok) ok = c.Command(COMPARE_CMD_INVALIDATE, kMarkStepMs);
    if (!ok) {
      c.FailureEnd();
      return 0;
    }
  }
  if (found == 1 && c.colourful) {
    ColourDifferences(c, &status, &tooManyLines);
    if (status == -1) {
      c.FailureEnd();
      return 0;
    }
  }
  // The partner is let go and this window released before a message box opens; otherwise the
  // partner would sit in its loop, its input dropped, until the user answered.
  c.Command(COMPARE_CMD_END, kEndMs);
  c.Release();
  switch (status) {
    case COMPARE_NO_MEMORY: ShowMessage(instance, kNoMemory); break;
    case COMPARE_TOO_MANY: ShowMessage(instance, kTooManyDifferences); break;
    case COMPARE_CANCELLED: ShowMessage(instance, kStopped); break;
    default:
      if (tooManyLines) ShowMessage(instance, kTooManyLines);
      break;
  }
  if (found == 0) {
    if (instance->macroRun.running) {
      instance->macroRun.lastResult = 0;
    } else {
      char text[200];
      LoadStringInternal(kNoDifferenceText, text, sizeof text);
      ShowMessageEx(instance, text, nullptr, MB_ICONINFORMATION);
    }
  } else if (startDifference && !c.colourful && !fromTop) {
    // Only a plain compare from the caret reports this. The colourful one has asked before it
    // began, and from the top the start line is merely the file's first.
    char text[200];
    LoadStringInternal(kFirstCharacterText, text, sizeof text);
    ShowMessageEx(instance, text, instance->hwndFrame, MB_ICONERROR);
  }
  return 0;
}

LRESULT ServeCompareRequest(EditorInstance* instance, WPARAM code, LPARAM parameter) {
  switch (code) {
    case COMPARE_REQ_ATTACH: {
      HWND from = reinterpret_cast<HWND>(parameter);
      HWND top = TopWindow(instance);
      // A last active popup other than the top window means a dialog is open, and the compare
      // would run beneath it. Refusing here costs nothing yet, since the sender has not handed
      // over its mapping.
      if (IsCompareRunning(instance) || !HasDocument(instance) || !top || GetLastActivePopup(top) != top ||
          from == instance->hwndFrame || !IsEditorFrame(from) || !IsMessageFromEditor(instance, WMX_COMPARE_REQUEST))
        return 0;
      instance->compare.partner = from;
      instance->compare.attachedBy = from;
      instance->compare.attachTick = GetTickCount();
      return 1;
    }
    case COMPARE_REQ_CARET_CHAR:
      return HasDocument(instance) ? static_cast<LRESULT>(CaretCharCode(View(instance))) : 0;
    case COMPARE_REQ_SERVE: {
      // Only the start of the attach just accepted is taken: the handle value of anyone
      // else's message could name any handle of this process.
      HWND from = instance->compare.attachedBy;
      // The tick difference is unsigned and so holds across a wrap. The attach may be up to 10 s
      // old, twice what its sender waits for the answer.
      if (!from || IsCompareRunning(instance) || GetTickCount() - instance->compare.attachTick > kAttachValidMs ||
          !IsWindow(from))
        return 0;
      // Cleared before serving starts, so one attach allows one start; a second serve message
      // needs a new attach.
      instance->compare.attachedBy = nullptr;
      Serve(instance, reinterpret_cast<HANDLE>(parameter));
      return 1;
    }
    case COMPARE_REQ_PARTNER_GONE:
      // Only the current partner can end the partnership. A late message from an earlier one,
      // after a compare with another window, changes nothing.
      if (instance->compare.partner && reinterpret_cast<HWND>(parameter) == instance->compare.partner)
        EndComparePartnership(instance, 0);
      return 0;
    default:
      return 0;
  }
}

LRESULT FollowCompareResult(EditorInstance* instance, WPARAM previous, LPARAM identifier) {
  if (!instance->compare.partner || !HasDocument(instance)) return 0;
  const int tests = MARKER_WALK_STARTS | MARKER_WALK_SAME_ID;
  const uint32_t id = static_cast<uint32_t>(identifier);
  const int forward = previous ? 0 : 1;
  // Looks for the mark with the same identifier in the direction the other window moved, then the
  // opposite way, because this caret may already stand beyond it.
  if (GoColorMarker(instance, forward, tests, id, nullptr, COMPARE_MARK_LAYER)) return 1;
  return GoColorMarker(instance, !forward, tests, id, nullptr, COMPARE_MARK_LAYER);
}

int CompareFileCommand(EditorInstance* instance) {
  const WINDOW_RECORD* windows[64];
  int total = 0;
  const int n = EditorWindows(instance, windows, 64, &total);
  HWND candidate = nullptr;
  // With exactly two editors open the other one is the candidate and no dialog is needed. With
  // more, or when CompfileFirst is set, the user picks; a cancelled dialog ends the command.
  if (total == 2)
    for (int i = 0; i < n; ++i) {
      HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(windows[i]->frame));
      if (frame != instance->hwndFrame) candidate = frame;
    }
  // "Compfile" without bit 0 and with bit 7 lets the only other window be taken unasked.
  int mode = PICK_PARTNER;
  if (Env(instance).CompfileFirst) {
    mode = PICK_COMPARE_ALWAYS;
    candidate = nullptr;
  }
  if (!candidate) candidate = RunWindowPickDialog(instance, kCompareDialog, mode);
  if (!candidate) return 0;
  return CompareWithWindow(instance, candidate, Env(instance).Compfile[4]);
}

// Returns 1 only when the caret moved to a mark. Without marks to walk, a backward step does
// nothing, while a forward one compares again and passes useResults on as the colourful flag.
int GoNextResult(EditorInstance* instance, int previous, int useResults) {
  CText* t = &instance->doc.text;
  ColorMarkerList* results =
      t->rows && t->store && t->markerLayersExist ? MarkerLayerList(t, MARKER_LAYER_RESULTS, 0) : nullptr;
  if (!useResults || !results || results->count <= 0) {
    // Nothing to walk: forward, the compare runs again from the caret with the partner
    // of the last one (a partner that is gone is forgotten).
    if (!previous)
      if (HWND partner = ComparePartner(instance)) CompareWithWindow(instance, partner, useResults);
    return 0;
  }
  uint32_t found = 0;
  if (GoColorMarker(instance, !previous, MARKER_WALK_STARTS, 0, &found, MARKER_LAYER_RESULTS)) {
    if (HWND partner = ComparePartner(instance))
      if (HWND text = FindWindowExW(partner, nullptr, L"TW32CLIENT", nullptr)) {
        DWORD_PTR answer = 0;
        // Sends the identifier of the mark reached, so the partner can show its counterpart. A
        // partner that hangs holds this window up for a second at most, and its answer does not
        // change the result.
        SendMessageTimeoutW(text, WMX_FOLLOW_RESULT, previous ? 1 : 0, static_cast<LPARAM>(found), SMTO_ABORTIFHUNG,
                            kFollowTimeoutMs, &answer);
      }
    return 1;
  }
  switch (instance->config.live.fields.env.NotFoundPrompt) {
    case 1:
      ShowMessage(instance, kNoResultText);
      break;
    case 2:
      instance->macroRun.lastResult = 0;
      break;
    default:
      ErrorBeep(instance);
      break;
  }
  return 0;
}

namespace {

// Commands 358 and 451: the walk over the compare marks, or the compare again. A macro's
// command passes 0; the key macro keeps the statement with the value the walk used.
void StepCompare(EditorInstance* instance, uint16_t command) {
  const bool previous = command == CMD_PREVIOUS_COMPARE;
  int useResults = 0;
  if (!MacroRunsHere(instance)) {
    // With marks on screen the step walks them; without any, the setting decides whether the new
    // compare is colourful. This is the value that gets recorded.
    useResults = HasCompareMarks(&instance->caret) ? 1 : instance->config.live.fields.env.Compfile[4];
    uint8_t item[12] = {previous ? kCodePreviousCompare : kCodeNextCompare, kCodeNumber};
    const int64_t value = useResults;
    // The statement is the code, the number token and an 8-byte value; the last two bytes stay
    // zero. A next step with value 1 becomes 176, 91, 1 and then nine zeros.
    memcpy(item + 2, &value, 8);
    RecordCodeBytes(instance, item, sizeof item);
  }
  GoNextResult(instance, previous ? 1 : 0, useResults);
}

}  // namespace

int RunCompareWalkCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_NEXT_RESULT:
    case CMD_PREVIOUS_RESULT:
      // Unlike StepCompare this records nothing here and does not ask the setting: without marks
      // the value is 0, so a forward step runs a plain compare.
      GoNextResult(instance, command == CMD_PREVIOUS_RESULT ? 1 : 0, HasCompareMarks(&instance->caret));
      return 1;
    case CMD_NEXT_COMPARE:
    case CMD_PREVIOUS_COMPARE:
      StepCompare(instance, command);
      return 1;
    default:
      // Tells the caller that the command belongs elsewhere. The commands above return 1 even when
      // no mark was found, as they have been dealt with.
      return COMMAND_NOT_MINE;
  }
}
