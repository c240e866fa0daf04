/*
 * Turns the editor's selection into text blocks and puts them on the clipboard, with a trace dump
 * for diagnosis. A copy goes in a fixed order: read the selection into a Range, measure it with
 * RangeSize, open the clipboard, let Build write each form into a movable block, hand the blocks
 * over, close and notify the resident window. RangeSize and Build walk the same rows by the same
 * rules, so a change to what one counts or writes must be made in the other too. Append copy and
 * multiple selections also read the old clipboard text before emptying the clipboard.
 */
#include "edit/Clipboard.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "config/SettingsRecord.h"
#include "draw/ViewDrawState.h"
#include "platform/CheckedAlloc.h"
#include "platform/EnvSwitchBits.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "platform/WindowUtil.h"
#include "text/CharClass.h"
#include "edit/Edit.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextSave.h"
#include "text/TextStore.h"
#include "platform/MessageBoxHook.h"

const char kRtfFormatName[] = "Rich Text Format";
const char kFoldFormatName[] = "Tarnwick folding info";
const char kBookFormatName[] = "Fenmoor.Format";
const char kBoxMarker[] = "BOX";
const char kCopyOverflowMessage[] = "Copy buffer over error.";
const char kBoxPasteProgress[] = "Processing BOX paste...";

constexpr int EOF_MARK_BYTES = 5;   // "[EOF]" at the end of the document's last row

UINT ClipFormatId(const char* name) { return RegisterClipboardFormatA(name); }

// Null when the window has no settings record. The callers in this file then go on without the
// feature: no trace, no reference mark, and line ends not kept.
static EnvFields* Env(EditState* e) {
  SettingsRecord* s = EditSettings(e);
  return s ? &s->fields.env : nullptr;
}

int ClipTraceOn(EditState* e) {
  EnvFields* env = Env(e);
  return env && ((uint32_t)env->SpecialFlags & SPECIAL_TRACE);
}

// Tests the trace switch itself, so callers need no check of their own. A message longer than 511
// bytes is cut, which is why DumpClipboard hands its long text to the trace callback directly.
void ClipTrace(EditState* e, ClipHost* h, const char* format, ...) {
  if (!ClipTraceOn(e)) return;
  char text[512];
  va_list a;
  va_start(a, format);
  vsnprintf(text, sizeof text, format, a);
  va_end(a);
  if (h && h->trace) h->trace(h, text);
  else OutputDebugStringA(text);
}

static void InternalError(ClipHost* h, unsigned line) {
  if (h && h->internalError) h->internalError(h, line);
  else {
    char text[64];
    snprintf(text, sizeof text, "Out of memory. (%u)", line);
    PlatformMessageBoxA(nullptr, text, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
  }
}

static int AddinActive(ClipHost* h) { return h && h->addinActive && h->addinActive(h); }

// --- rows ---------------------------------------------------------------------------------------
namespace {

// A normal range runs from byte column c0 of row r0 up to, but not including, column c1 of row r1;
// row r1 itself belongs to the range. For a box the columns c0 and c1 are not used: each row gets
// its own byte columns from left and right through BoxEdges.
struct Range {
  uint32_t r0, r1;
  int32_t c0, c1;
  int box;
  int32_t left, right;   // edges of a box: display columns, or text-area px with pixels
  int pixels;
};

uint32_t LastRowOf(CText* t) { return t->store->lastRow; }

// Bytes of a row that belong to the document. The last row carries the end mark in its length, so
// a stored length of 12 gives 7 there, and a length of 5 or less gives 0 instead of wrapping below
// zero.
uint32_t TextLength(CText* t, uint32_t row) {
  uint32_t len = RowLength(&t->store->rows[row]);
  if (row == LastRowOf(t)) len = len > (uint32_t)EOF_MARK_BYTES ? len - EOF_MARK_BYTES : 0;
  return len;
}

// Brings the row's page in first when it is not resident. Null means that the page could not be
// had; Build then leaves out the row's text but still writes its line break.
const char* RowData(CText* t, uint32_t row) {
  if (!(t->store->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(t->store, row)) return nullptr;
  return RowBytes(t->store, row);
}

int EndsLine(CText* t, uint32_t row) { return (t->store->rows[row].flags & ROW_LINE_END) != 0; }

// Byte columns of a box's edges in a row, widened to whole characters.
void BoxEdges(EditState* e, uint32_t row, const Range& r, int32_t* from, int32_t* to) {
  *from = EditBoxEdgeColumn(e, row, r.left, r.pixels, 0);
  *to = EditBoxEdgeColumn(e, row, r.right, r.pixels, 1);
}

// Reads the current selection, returning 0 when there is none. The last row is clamped to the
// document because the size and build loops index the row table up to and including r1.
int SelectionOf(EditState* e, Range* r) {
  if (!EditSelectionRange(e, &r->r0, &r->c0, &r->r1, &r->c1)) return 0;
  r->box = e->box;
  if (r->box) EditBoxEdges(e, &r->left, &r->right, &r->pixels);
  uint32_t last = LastRowOf(e->text);
  if (r->r1 > last) r->r1 = last;
  return 1;
}

// The length is bounded by the size of the settings field, so the mark need not end in a NUL.
// Callers must use the returned length and not treat the text as a C string.
const char* RefMark(EditState* e, int* length) {
  EnvFields* env = Env(e);
  if (!env) {
    *length = 0;
    return "";
  }
  *length = (int)strnlen(env->RefMark, sizeof env->RefMark);
  return env->RefMark;
}

// With a copy as wrapped on screen in Blockquote mode, a continuation row starts with the
// blanks of its wrap indent, so that the copied rows stand as they are shown. Every form
// carries them, which keeps the size and the text in step.
int BlockquoteIndent(EditState* e, uint32_t row, int flags) {
  if (!(flags & CLIP_ROW_BREAKS)) return 0;
  SettingsRecord* s = EditSettings(e);
  // The indent applies to continuation rows alone. Row 0 and a row whose predecessor ends a line
  // start a logical line and get none.
  if (!s || !s->fields.config.more.Blockquote || row == 0 || EndsLine(e->text, row - 1)) return 0;
  return WrapIndentColumns(e->text, row);
}

// Counts bytes in the internal text, with two for each break and one for the final NUL; SizeFactor
// scales this to other forms. Example without flags: row 0 has 5 bytes and ends a line, and the
// selection runs from column 2 there to column 3 of row 1. That gives 3 + 2 + 3 + 1 = 9.
int RangeSize(EditState* e, const Range& r, int flags) {
  CText* t = e->text;
  int mark = 0;
  if (flags & CLIP_REF_MARK) RefMark(e, &mark);
  int64_t n = 0;
  if (r.box) {
    for (uint32_t row = r.r0; row <= r.r1; row++) {
      n += mark;
      int32_t from, to;
      BoxEdges(e, row, r, &from, &to);
      int32_t len = (int32_t)TextLength(t, row);
      // A row contributes the part of it that lies inside the box. With byte columns 4 to 10 and a
      // row of 7 bytes that is 3, plus 2 for the break; a row that ends before column 4 adds its
      // break and any mark.
      if (from < len) n += (to < len ? to : len) - from;
      n += 2;
    }
    return (int)(n + 1);
  }
  // One row has no break to count. Columns 2 to 7 with a two-byte mark give 5 + 2 + 1 = 8.
  if (r.r0 == r.r1) return r.c1 - r.c0 + mark + 1;
  n = mark;
  for (uint32_t row = r.r0; row < r.r1; row++) {
    n += (int32_t)TextLength(t, row) - (row == r.r0 ? r.c0 : 0);
    // A row that merely wraps adds no break unless CLIP_ROW_BREAKS asks for one. Each break also
    // brings the mark and the indent of the row that follows it.
    if (EndsLine(t, row) || (flags & CLIP_ROW_BREAKS)) n += 2 + mark + BlockquoteIndent(e, row + 1, flags);
  }
  n += r.c1;
  int lastStartsLine = r.r1 > 0 && (EndsLine(t, r.r1 - 1) || (flags & CLIP_ROW_BREAKS));
  // When the range ends at column 0 of its last row, nothing of that row is copied and Build
  // writes neither mark nor indent for it. The loop has already counted them with the preceding
  // break, so they are taken off again here and in the next statement.
  if (r.c1 == 0 && (flags & CLIP_REF_MARK) && lastStartsLine) n -= mark;
  if (r.c1 == 0 && r.r1 > r.r0) n -= BlockquoteIndent(e, r.r1, flags);
  return (int)(n + 1);
}

// The output of the builder: never past limit (null: unchecked).
struct Out {
  // Write position and state of one Build call. The flags noCodePage and overflow are set along
  // the way and stay set until the end. The scratch buffer grows on demand, is reused between rows
  // and is freed by Build.
  CText* t;
  char* o;
  char* limit;
  int form;
  int noCodePage;
  int overflow;
  char* scratch;
  int scratchSize;
};

int Room(Out* w) { return w->limit ? (int)(w->limit - w->o) : 0x7FFFFFFF; }

// Copies finished bytes and cuts them at the limit. The cut is recorded in overflow, so that Build
// can report it once at the end and not for each piece.
void PutRaw(Out* w, const char* p, int n) {
  if (w->limit && n > Room(w)) {
    n = Room(w);
    w->overflow = 1;
  }
  memcpy(w->o, p, (size_t)n);
  w->o += n;
}

// Converts internal text to the output form. The converter is given no limit, so it may write
// straight to the destination only when the worst case fits there: 100 bytes as RTF need 10 * 100
// + 16 = 1016. Otherwise the text is converted in the scratch buffer and PutRaw copies what fits.
// Near the end of a tight buffer this is the normal path and not an error.
void PutText(Out* w, const char* p, int n) {
  if (n <= 0) return;
  int worst = (w->form == CLIP_FORM_RTF ? 10 : 2) * n + 16;
  int had = 0;
  if (!w->limit || worst <= Room(w)) {
    w->o += ConvertTextForExport(w->t, w->o, p, n, w->form, &had);
  } else {
    if (w->scratchSize < worst) {
      TW_FREE(w->scratch);
      w->scratch = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)worst));
      w->scratchSize = w->scratch ? worst : 0;
      if (!w->scratch) {
        w->overflow = 1;
        return;
      }
    }
    PutRaw(w, w->scratch, ConvertTextForExport(w->t, w->scratch, p, n, w->form, &had));
  }
  if (had) w->noCodePage = 1;
}

void PutBreak(Out* w, uint32_t row, int keepLineEnds) {
  char end[8];
  // With keepLineEnds the break is the one the given row has in the document; without it, the
  // standard break of the form.
  int n = keepLineEnds ? ExportRowLineEnd(w->t, end, w->form, row) : ExportLineEnd(end, w->form);
  PutRaw(w, end, n);
}

// Opens the RTF group that Build closes with its final brace. The font face goes through PutText
// so that it gets the same RTF conversion as the document text. A negative charset is written as
// 128.
void PutRtfHeader(Out* w, ClipHost* h) {
  int charset = w->t->layout.charset;
  char head[64];
  snprintf(head, sizeof head, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset%d ", charset < 0 ? 128 : charset);
  PutRaw(w, head, (int)strlen(head));
  const char* face = h && h->fontFace ? h->fontFace : "";
  if (*face) PutText(w, face, (int)strlen(face));
  else PutRaw(w, "\r\n", 2);
  PutRaw(w, ";}}\r\n", 5);
}

// Writes one range in one form and returns the bytes written, terminator included. Capacity 0
// turns the limit checks off, so the destination must then be large enough for the form. foldInfo,
// when given, needs one byte for each break written, one for the last row and one for the NUL.
// Text that does not fit is cut and a message is shown.
int Build(EditState* e, ClipHost* h, const Range& r, char* dest, int flags, int form, int* noCodePage, int capacity,
          char* foldInfo, int* someHidden, int keepLineEnds) {
  CText* t = e->text;
  Out w = {t, dest, capacity ? dest + capacity : nullptr, form, 0, 0, nullptr, 0};
  int termBytes = form == CLIP_FORM_UTF16 ? 2 : form == CLIP_FORM_RTF ? 4 : 1;
  // The limit is lowered while text is written and raised again just before the terminator. Even
  // an overflowing copy therefore ends properly: two zero bytes for UTF-16, a closing brace, line
  // break and NUL for RTF, one NUL for the rest.
  if (w.limit) w.limit -= termBytes;   // the terminator always fits
  int mark = 0;
  const char* markText = (flags & CLIP_REF_MARK) ? RefMark(e, &mark) : "";
  FoldList* folds = t->foldActive && t->folds ? t->folds : nullptr;
  int hidden = 0;
  char* fold = foldInfo;
  if (form == CLIP_FORM_RTF) PutRtfHeader(&w, h);
  if (r.box) {
    for (uint32_t row = r.r0; row <= r.r1; row++) {
      int32_t from, to;
      BoxEdges(e, row, r, &from, &to);
      int32_t len = (int32_t)TextLength(t, row);
      // When the box starts at or past the text of the document's last row, that row yields no
      // line at all. RangeSize still counts its break, so the size is an upper bound in this case.
      if (row == LastRowOf(t) && from >= len) break;
      const char* p = RowData(t, row);
      PutText(&w, markText, mark);
      if (p && from < len) PutText(&w, p + from, (to < len ? to : len) - from);
      PutBreak(&w, row, 0);
    }
    // A box carries no fold information. Dropping the pointer also keeps the closing NUL from
    // being written to foldInfo.
    fold = nullptr;
  } else {
    PutText(&w, markText, mark);
    for (uint32_t row = r.r0; row <= r.r1; row++) {
      int32_t start = row == r.r0 ? r.c0 : 0;
      int32_t end = row == r.r1 ? r.c1 : (int32_t)TextLength(t, row);
      const char* p = RowData(t, row);
      if (p && end > start) PutText(&w, p + start, end - start);
      if (row == r.r1) break;
      if (EndsLine(t, row) || (flags & CLIP_ROW_BREAKS)) {
        PutBreak(&w, row, keepLineEnds);
        // A row counts as hidden when the fold list would skip past it. One character is stored
        // for each break and one more for the last row, so three logical lines with the middle one
        // folded away give "010".
        int isHidden = folds && SkipFoldedRows(folds, row) != row;
        if (fold) *fold++ = isHidden ? '1' : '0';
        hidden |= isHidden;
        // A range that ends at column 0 of the next row stops right after this break. Without the
        // test a mark or an indent would be left on a line with nothing copied from it; RangeSize
        // makes the matching correction.
        if (!(row + 1 == r.r1 && r.c1 == 0)) {
          PutText(&w, markText, mark);
          static const char kBlanks[] = "                                ";
          // Writes the indent in pieces of at most 32 blanks, the length of the constant. An
          // indent of 40 takes a piece of 32 and one of 8.
          for (int i = BlockquoteIndent(e, row + 1, flags); i > 0; i -= (int)sizeof kBlanks - 1)
            PutText(&w, kBlanks, i < (int)sizeof kBlanks - 1 ? i : (int)sizeof kBlanks - 1);
        }
      }
    }
    int isHidden = folds && SkipFoldedRows(folds, r.r1) != r.r1;
    if (fold) *fold++ = isHidden ? '1' : '0';
    hidden |= isHidden;
  }
  if (w.limit) w.limit += termBytes;
  // The literal holds an explicit zero and its own terminator, which gives the two zero bytes of a
  // UTF-16 NUL. The lengths here must agree with termBytes above.
  if (form == CLIP_FORM_UTF16) PutRaw(&w, "\0", 2);
  else if (form == CLIP_FORM_RTF) PutRaw(&w, "}\r\n", 4);
  else PutRaw(&w, "", 1);
  if (fold) *fold = 0;
  TW_FREE(w.scratch);
  if (w.overflow) PlatformMessageBoxA(nullptr, kCopyOverflowMessage, "Tarnwick", MB_OK);
  if (noCodePage) *noCodePage = w.noCodePage;
  if (someHidden) *someHidden = hidden;
  return (int)(w.o - dest);
}

// Bytes of output to reserve for each byte counted by RangeSize.
int SizeFactor(int form) { return form == CLIP_FORM_UTF16 || form == CLIP_FORM_UTF8 ? 2 : form == CLIP_FORM_RTF ? 10 : 1; }

// A movable block of the range in a form, shrunk to what was written; null out of memory.
HGLOBAL BuildBlock(EditState* e, ClipHost* h, const Range& r, int flags, int form, int size, int* noCodePage,
                   char* foldInfo, int* someHidden, int keepLineEnds) {
  // The extra bytes cover what the factor does not, such as the RTF header. A size of 9 as UTF-16
  // allocates 9 * 2 + 16 = 34 bytes, and the block is then cut to the length Build returned. The
  // capacity passed on is never 0, so the limit checks are active.
  SIZE_T bytes = (SIZE_T)size * SizeFactor(form) + (form == CLIP_FORM_RTF ? 512 : 16);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  char* p = static_cast<char*>(GlobalLock(block));
  int written = Build(e, h, r, p, flags, form, noCodePage, (int)bytes, foldInfo, someHidden, keepLineEnds);
  GlobalUnlock(block);
  return GlobalReAllocKeep(block, (SIZE_T)written, GMEM_MOVEABLE);
}

// After success the system owns the block and it must not be freed or changed here. After failure
// it still belongs to the caller, which is why the calls in this file free it on a 0 result.
int SetData(EditState* e, ClipHost* h, UINT format, HGLOBAL block) {
  if (SetClipboardData(format, block)) return 1;
  ClipTrace(e, h, "SetClipboardData failed code=%u", (unsigned)GetLastError());
  return 0;
}

// Marks the copy as a box by placing the word with its NUL, 4 bytes, under CF_DSPTEXT. If memory
// runs out the text stays on the clipboard without the marker, and the copy still counts as done.
void SetBoxMarker(EditState* e, ClipHost* h) {
  HGLOBAL marker = GlobalAlloc(GMEM_MOVEABLE, 4);
  if (!marker) return;
  memcpy(GlobalLock(marker), kBoxMarker, 4);
  GlobalUnlock(marker);
  if (!SetData(e, h, CF_DSPTEXT, marker)) GlobalFree(marker);
}

// A document without a code page of its own uses the system's ANSI code page.
UINT DocCodePage(EditState* e) { return e->text->layout.codePage ? e->text->layout.codePage : GetACP(); }

}  // namespace

// --- sizes and the builder ------------------------------------------------------------------
int SelectionByteSize(EditState* e, int flags) {
  Range r = {};
  // Without a selection the size is 1, the room for the final NUL.
  return SelectionOf(e, &r) ? RangeSize(e, r, flags) : 1;
}

int SelectionByteSizeFast(EditState* e, int flags, int* lines) {
  Range r = {};
  if (!SelectionOf(e, &r)) {
    if (lines) *lines = 0;
    return 1;
  }
  // The normal size reads only row lengths and flags: it pages nothing in either way.
  int size = RangeSize(e, r, flags);
  if (lines) {
    int n = 1;
    // Each row end before the last row starts another logical line, so wrapped rows of one line
    // count once. CopySelectionToClipboard sizes the fold block from this number.
    for (uint32_t row = r.r0; row < r.r1; row++) n += EndsLine(e->text, row);
    *lines = n;
  }
  return size;
}

// Measures the given rows as running text, never as a box. Unlike SelectionOf it does not clamp
// the last row, so the range must lie within the document.
int SelectionByteSizeOf(EditState* e, int flags, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) {
  Range r = {r0, r1, c0, c1, 0, 0, 0, 0};
  return RangeSize(e, r, flags);
}

// The form argument decides the output, not the name: RTF is one of the forms. A capacity of 0
// means that the caller vouches for the size of dest.
int CopyAsRtf(EditState* e, ClipHost* h, char* dest, int flags, int form, int* noCodePage, int capacity,
              char* foldInfo, int* someHidden, int keepLineEnds) {
  Range r = {};
  if (!SelectionOf(e, &r)) r = Range{0, 0, 0, 0, 0, 0, 0};   // nothing: the terminator alone
  return Build(e, h, r, dest, flags, form, noCodePage, capacity, foldInfo, someHidden, keepLineEnds);
}

int CopyRangeIfFits(EditState* e, ClipHost* h, char* dest, int capacity, int form, uint32_t r0, int32_t c0,
                    uint32_t r1, int32_t c1, int* bytes, int flags) {
  Range r = {r0, r1, c0, c1, 0, 0, 0, 0};
  int need = RangeSize(e, r, flags) * (form == CLIP_FORM_UTF16 ? 2 : 1);
  // Refuses before writing anything unless the buffer is larger than the need; an exact fit is
  // refused too. A range of size 9 as UTF-16 needs 18 bytes, so a capacity of 18 fails and 19
  // passes. On refusal *bytes holds the need, on success the bytes written with the terminator.
  if (need >= capacity) {
    if (bytes) *bytes = need;
    return 0;
  }
  int n = Build(e, h, r, dest, flags, form, nullptr, capacity, nullptr, nullptr, 0);
  if (bytes) *bytes = n;
  return 1;
}

int BuildClipboardText(EditState* e, ClipHost* h, HGLOBAL* out, int form) {
  *out = nullptr;
  Range r = {};
  if (!SelectionOf(e, &r)) r = Range{0, 0, 0, 0, 0, 0, 0};
  *out = BuildBlock(e, h, r, 0, form, RangeSize(e, r, 0), nullptr, nullptr, nullptr, 0);
  if (!*out) InternalError(h, __LINE__);
  return *out != nullptr;
}

int BuildClipboardTextRange(EditState* e, ClipHost* h, HGLOBAL* out, int form, uint32_t r0, int32_t c0, uint32_t r1,
                            int32_t c1) {
  Range r = {r0, r1, c0, c1, 0, 0, 0, 0};
  *out = BuildBlock(e, h, r, 0, form, RangeSize(e, r, 0), nullptr, nullptr, nullptr, 0);
  if (!*out) InternalError(h, __LINE__);
  return *out != nullptr;
}

// --- opening and closing ------------------------------------------------------------------------
static HWND Resident(ClipHost* h) { return h && h->residentWindow ? h->residentWindow(h) : nullptr; }

// Asks the resident window to keep away before the clipboard is opened. The wait ends after 500 ms
// and its result is not used, so a resident process that hangs delays the copy but does not stop
// it.
int OpenClipboardWithCheck(ClipHost* h) {
  if (HWND resident = Resident(h)) {
    DWORD_PTR answer;
    SendMessageTimeoutA(resident, WMX_CLIPHIST_BEGINWRITE, 0, 0, SMTO_BLOCK, 500, &answer);
  }
  if (OpenClipboard2(h ? h->owner : nullptr, 0)) return 1;
  return 0;
}

// The message is posted after the close, so the resident window can open the clipboard when it
// handles it, and the editor does not wait for that.
void CloseClipboardNotify(ClipHost* h) {
  CloseClipboard();
  if (HWND resident = Resident(h)) PostMessageA(resident, WMX_CLIPHIST_CHECK, 0, 0);
}

static void BeginSync(ClipHost* h) {
  if (h && h->beginHistorySync) h->beginHistorySync(h);
}
static void WaitSync(ClipHost* h) {
  if (h && h->waitHistorySync) h->waitHistorySync(h);
}

// --- copy ---------------------------------------------------------------------------------------
int CopySelectionToClipboard(EditState* e, ClipHost* h, int flags) {
  // With multiple ranges active the copy takes another route altogether, with its own size pass
  // and UTF-16 text alone.
  if (IsSelectionActive(e, 0)) return CopyRangesToClipboard(e, h, flags, 0);
  ClipTrace(e, h, "----\x83\x52\x83\x73\x81\x5b\x8e\xc0\x8d\x73");   // "----コピー実行" in code page 932
  Range r = {};
  if (!SelectionOf(e, &r)) {
    ClipTrace(e, h, "not selecting");
    EditBeep(e);
    return 0;
  }
  BeginSync(h);
  int lines = 0;
  int size = SelectionByteSizeFast(e, flags, &lines);
  if (!OpenClipboardWithCheck(h)) {
    ClipTrace(e, h, "OpenClipboardWithCheck failed");
    return 0;
  }
  if (!EmptyClipboard()) ClipTrace(e, h, "EmptyClipboard failed code=%u", (unsigned)GetLastError());
  CText* t = e->text;
  HGLOBAL foldBlock = nullptr;
  char* fold = nullptr;
  // Fold information describes whole logical lines, so it is made neither for a box nor for text
  // broken as on screen. In those cases fold stays null and Build skips it.
  if (t->foldActive && !(flags & CLIP_ROW_BREAKS) && !r.box) {
    ClipTrace(e, h, " with fold");
    foldBlock = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)lines + 16);
    if (!foldBlock) {
      CloseClipboard();
      InternalError(h, __LINE__);
      ClipTrace(e, h, "hGlobalFold == NULL");
      return 0;
    }
    fold = static_cast<char*>(GlobalLock(foldBlock));
  }
  EnvFields* env = Env(e);
  int keepLineEnds = env ? (env->SenseReturn & 1) : 0;
  int hidden = 0, noCodePage = 0;
  bool textAlone = false;   // CF_TEXT was all the copy wrote of its text
  if (AddinActive(h)) {
    // The UTF-16 block is an intermediate for the add-in's encoder and never reaches the
    // clipboard, so it is freed whether or not the encoding succeeds. Build fills the fold
    // information on this pass.
    HGLOBAL wide = BuildBlock(e, h, r, flags, CLIP_FORM_UTF16, size, nullptr, fold, &hidden, keepLineEnds);
    HGLOBAL book = wide && h->addinEncode ? h->addinEncode(h, wide) : nullptr;
    if (wide) GlobalFree(wide);
    if (!book || !SetData(e, h, ClipFormatId(kBookFormatName), book)) {
      if (book) GlobalFree(book);
      if (foldBlock) GlobalFree(foldBlock);
      CloseClipboard();
      InternalError(h, __LINE__);
      ClipTrace(e, h, "hSet == NULL");
      return 0;
    }
    if (h->addinWritten) h->addinWritten(h);
  } else {
    // This pass also finds out whether some character lacked a code-page form and whether a line
    // was hidden. The RTF and UTF-16 passes below hand in null for these results, so the fold
    // block is written once.
    HGLOBAL text = BuildBlock(e, h, r, flags, CLIP_FORM_CODE_PAGE, size, &noCodePage, fold, &hidden, keepLineEnds);
    if (!text) {
      if (foldBlock) GlobalFree(foldBlock);
      CloseClipboard();
      InternalError(h, __LINE__);
      ClipTrace(e, h, "hGlobal == NULL");
      return 0;
    }
    // Code-page text is all a reader on this system needs unless a character had no
    // code-page form or the code pages differ: then RTF and UTF-16 carry the text whole.
    textAlone = !((noCodePage && h && h->unicodeMode) || GetACP() != 932 || DocCodePage(e) != 932);
    // For example, on a system with code page 932 and a document in 932, plain text goes out as
    // CF_TEXT alone. If one character had no form in 932 and the window is in Unicode mode, RTF
    // and UTF-16 are added.
    if (!textAlone) {
      HGLOBAL rtf = BuildBlock(e, h, r, flags, CLIP_FORM_RTF, size * 2 + 128, nullptr, nullptr, nullptr, keepLineEnds);
      // RTF is an extra: when it cannot be built or set, the copy goes on. A missing UTF-16 block
      // or a failed CF_TEXT ends the copy with 0. Formats are enumerated in the order they were
      // set, so RTF comes before UTF-16 and CF_TEXT last.
      if (rtf && !SetData(e, h, ClipFormatId(kRtfFormatName), rtf)) GlobalFree(rtf);
      HGLOBAL wide = BuildBlock(e, h, r, flags, CLIP_FORM_UTF16, size, nullptr, nullptr, nullptr, keepLineEnds);
      if (!wide) {
        GlobalFree(text);
        if (foldBlock) GlobalFree(foldBlock);
        CloseClipboard();
        InternalError(h, __LINE__);
        ClipTrace(e, h, "hGlobalUnicode == NULL");
        return 0;
      }
      if (!SetData(e, h, CF_UNICODETEXT, wide)) GlobalFree(wide);
    }
    if (!SetData(e, h, CF_TEXT, text)) {
      GlobalFree(text);
      if (foldBlock) GlobalFree(foldBlock);
      CloseClipboard();
      InternalError(h, __LINE__);
      ClipTrace(e, h, "hSet == NULL");
      return 0;
    }
  }
  if (r.box) SetBoxMarker(e, h);
  if (foldBlock) {
    GlobalUnlock(foldBlock);
    // The fold format is added when at least one copied line is hidden; otherwise the block is
    // dropped. It has to be unlocked before the clipboard takes it.
    if (!hidden || !SetData(e, h, ClipFormatId(kFoldFormatName), foldBlock)) GlobalFree(foldBlock);
  }
  CloseClipboardNotify(h);
  // While the clipboard holds this copy unchanged, a paste may take its code-page text as
  // it stands instead of the UTF-16 form the system makes of it and back.
  if (h) {
    // Any later write to the clipboard changes the system's number, so a stored value that still
    // matches proves that the clipboard holds this copy. 0 is stored when other forms were written
    // too, and then no shortcut applies.
    h->textAloneSequence = textAlone ? GetClipboardSequenceNumber() : 0;
    h->textAloneCodePage = DocCodePage(e);
  }
  WaitSync(h);
  // The dump opens the clipboard itself, so it has to come after the close.
  DumpClipboard(e, h);
  return 1;
}

// Returns 0 after a successful copy that also cleared the selection, as well as after a failed
// one. Callers that pass clearAfterCopy cannot tell the two apart by the result.
int CopyCommand(EditState* e, ClipHost* h, int clearAfterCopy, int flags) {
  int result = CopySelectionToClipboard(e, h, flags);
  if (result && clearAfterCopy) {
    EditClearSelection(e);
    return 0;
  }
  return result;
}

namespace {

// The clipboard's text (open) as a locked copy: book data decoded, or a standard format.
struct OldText {
  // Set when the add-in decoded book data; the block then belongs to this code. Otherwise it stays
  // null, and handle belongs to the clipboard and must not be freed.
  HGLOBAL decoded;   // made here, freed by the caller
  HGLOBAL handle;
  const char* bytes;
  int length;        // bytes, or UTF-16 units
};

void OpenOldUnicode(ClipHost* h, OldText* old) {
  *old = OldText{};
  if (AddinActive(h)) {
    HGLOBAL book = GetClipboardData(ClipFormatId(kBookFormatName));
    if (book && h->addinDecode) old->decoded = old->handle = h->addinDecode(h, book);
  } else {
    old->handle = GetClipboardData(CF_UNICODETEXT);
  }
  if (old->handle && (old->bytes = static_cast<const char*>(GlobalLock(old->handle))) != nullptr) {
    // The search for the end stops at the size of the block, since text put there by another
    // program need not have a terminator. The length leaves out the NUL, so new text can start
    // right where the old text ends.
    SIZE_T units = GlobalSize(old->handle) / 2;
    const WCHAR* w = reinterpret_cast<const WCHAR*>(old->bytes);
    int n = 0;
    while ((SIZE_T)n < units && w[n]) n++;
    old->length = n;
  }
}

void OpenOldCodePage(OldText* old) {
  *old = OldText{};
  old->handle = GetClipboardData(CF_TEXT);
  // OEM text is the fallback when no CF_TEXT can be had.
  if (!old->handle) old->handle = GetClipboardData(CF_OEMTEXT);
  if (old->handle && (old->bytes = static_cast<const char*>(GlobalLock(old->handle))) != nullptr)
    old->length = (int)strnlen(old->bytes, GlobalSize(old->handle));
}

// Unlocks before freeing, and resets the struct so that it can be used for the next read. Calling
// it on an empty struct does nothing.
void CloseOld(OldText* old) {
  if (old->bytes) GlobalUnlock(old->handle);
  if (old->decoded) GlobalFree(old->decoded);
  *old = OldText{};
}

// old text + the selection in a form, shrunk; null out of memory.
HGLOBAL Appended(EditState* e, ClipHost* h, const Range& r, const OldText& old, int form, int size) {
  int unit = form == CLIP_FORM_UTF16 ? 2 : 1;
  SIZE_T oldBytes = (SIZE_T)old.length * unit;
  SIZE_T bytes = oldBytes + (SIZE_T)size * unit + 16;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  char* p = static_cast<char*>(GlobalLock(block));
  if (oldBytes) memcpy(p, old.bytes, oldBytes);
  int n = Build(e, h, r, p + oldBytes, 0, form, nullptr, (int)(bytes - oldBytes), nullptr, nullptr, 0);
  GlobalUnlock(block);
  return GlobalReAllocKeep(block, oldBytes + (SIZE_T)n, GMEM_MOVEABLE);
}

}  // namespace

int AppendSelectionToClipboard(EditState* e, ClipHost* h) {
  if (IsSelectionActive(e, 0)) return CopyRangesToClipboard(e, h, 0, 1);
  Range r = {};
  if (!SelectionOf(e, &r)) {
    EditBeep(e);
    return 0;
  }
  BeginSync(h);
  int size = SelectionByteSize(e, 0);
  if (!OpenClipboardWithCheck(h)) return 0;
  // Both old texts must be read and joined before EmptyClipboard, which frees the clipboard's
  // handles. Each is closed again before that call, and a failure up to there leaves the old
  // contents in place.
  OldText old;
  OpenOldCodePage(&old);
  HGLOBAL text = Appended(e, h, r, old, CLIP_FORM_CODE_PAGE, size);
  CloseOld(&old);
  if (!text) {
    CloseClipboard();
    InternalError(h, __LINE__);
    return 0;
  }
  OpenOldUnicode(h, &old);
  HGLOBAL wide = nullptr;
  // With the add-in active a UTF-16 block is built even when there was no old text, because the
  // encoder works from UTF-16. Without it, an empty clipboard leads to plain CF_TEXT.
  if (old.length > 0 || AddinActive(h)) {
    wide = Appended(e, h, r, old, CLIP_FORM_UTF16, size);
    if (!wide) {
      CloseOld(&old);
      GlobalFree(text);
      CloseClipboard();
      InternalError(h, __LINE__);
      return 0;
    }
  }
  CloseOld(&old);
  if (!EmptyClipboard()) ClipTrace(e, h, "EmptyClipboard failed code=%u", (unsigned)GetLastError());
  if (AddinActive(h)) {
    HGLOBAL book = h->addinEncode ? h->addinEncode(h, wide) : nullptr;
    GlobalFree(wide);
    GlobalFree(text);
    if (book && !SetData(e, h, ClipFormatId(kBookFormatName), book)) GlobalFree(book);
    if (book && h->addinWritten) h->addinWritten(h);
  } else if (wide) {
    GlobalFree(text);
    if (!SetData(e, h, CF_UNICODETEXT, wide)) GlobalFree(wide);
  } else if (!SetData(e, h, CF_TEXT, text)) {
    GlobalFree(text);
  }
  CloseClipboardNotify(h);
  WaitSync(h);
  return 1;
}

void AppendCopyCommand(EditState* e, ClipHost* h) {
  // The selection stays when the append reports failure, so the user can try again.
  if (AppendSelectionToClipboard(e, h)) EditClearSelection(e);
}

int ClipboardCopyForCut(EditState* e, ClipHost* h, int append) {
  return append ? AppendSelectionToClipboard(e, h) : CopySelectionToClipboard(e, h, 0);
}

// --- Unicode text in ------------------------------------------------------------------------------
HGLOBAL UnicodeClipToInternal(EditState* e, HGLOBAL utf16) {
  if (!utf16) return nullptr;
  const WCHAR* w = static_cast<const WCHAR*>(GlobalLock(utf16));
  if (!w) return nullptr;
  SIZE_T maxUnits = GlobalSize(utf16) / 2;
  int count = 0;
  while ((SIZE_T)count < maxUnits && w[count]) count++;
  CText* t = e->text;
  UINT cp = DocCodePage(e);
  // Every unit takes at most four bytes (an escape); most take one or two.
  SIZE_T bytes = (SIZE_T)count * 4 + 16;
  HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!out) {
    GlobalUnlock(utf16);
    return nullptr;
  }
  char* o = static_cast<char*>(GlobalLock(out));
  int n = 0;
  // The whole text at once when every unit has its code-page form; else unit by unit, so
  // that what the code page lacks becomes escapes.
  BOOL usedDefault = FALSE;
  int fast = 0;
  // The quick conversion is tried when the text holds no 0x1A unit. A result of 0 for non-empty
  // text, or a used default character, sends the whole text to the unit by unit route. Empty text
  // counts as converted and yields a block with just the NUL.
  if (!wmemchr(w, 0x1A, (size_t)count)) {
    fast = count ? WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, w, count, o, (int)bytes - 1, nullptr, &usedDefault)
                 : 0;
    if (count && (fast <= 0 || usedDefault)) fast = -1;
  } else {
    fast = -1;
  }
  if (fast >= 0) {
    // A best-fit-free round trip still may change a unit; check it back.
    n = fast;
    if (n && cp != CP_UTF8) {
      // Converting back must give as many units as went in. If the counts differ, the quick result
      // is dropped and the text is converted again from the start into the same buffer.
      int back = MultiByteToWideChar(cp, 0, o, n, nullptr, 0);
      if (back != count) n = -1;
    }
  } else {
    n = -1;
  }
  if (n < 0) n = WideToInternalCp(t, cp, o, (int)bytes - 1, w, count, 1, nullptr, 0);
  // Both conversions are told one byte less than the buffer holds, which keeps room for this NUL.
  o[n] = 0;
  GlobalUnlock(out);
  GlobalUnlock(utf16);
  return GlobalReAllocKeep(out, (SIZE_T)n + 1, GMEM_MOVEABLE);
}

// The clipboard must be open. Book data has priority while the add-in is active, and if it is
// there but cannot be decoded the result is null with no second try in CF_UNICODETEXT. The decoded
// block is freed here; the handle from the clipboard is not.
HGLOBAL ReadUnicodeClipboard(EditState* e, ClipHost* h) {
  if (AddinActive(h)) {
    HGLOBAL book = GetClipboardData(ClipFormatId(kBookFormatName));
    if (book && h->addinDecode) {
      HGLOBAL wide = h->addinDecode(h, book);
      HGLOBAL text = UnicodeClipToInternal(e, wide);
      if (wide) GlobalFree(wide);
      return text;
    }
  }
  return UnicodeClipToInternal(e, GetClipboardData(CF_UNICODETEXT));
}

// --- the dump ---------------------------------------------------------------------------------------
static const char* StandardFormatName(UINT f) {
  static const char* const names[] = {"CF_TEXT", "CF_BITMAP", "CF_METAFILEPICT", "CF_SYLK", "CF_DIF", "CF_TIFF",
                                      "CF_OEMTEXT", "CF_DIB", "CF_PALETTE", "CF_PENDATA", "CF_RIFF", "CF_WAVE",
                                      "CF_UNICODETEXT", "CF_ENHMETAFILE", "CF_HDROP", "CF_LOCALE"};
  // The predefined formats are numbered from 1, so id 13 picks entry 12, CF_UNICODETEXT. Other ids
  // give null and are looked up by their registered name.
  return f >= 1 && f <= 16 ? names[f - 1] : nullptr;
}

static void DumpFormatLine(CAddBuffer* b, UINT f) {
  char line[200];
  char name[128];
  if (const char* standard = StandardFormatName(f)) snprintf(line, sizeof line, " format=%s ", standard);
  else if (GetClipboardFormatNameA(f, name, sizeof name) > 0) snprintf(line, sizeof line, " format=%u/%s ", f, name);
  else snprintf(line, sizeof line, " format=%X ", f);
  AddBufferAppendStr(b, line);
  // Cleared so that an error read below stems from this GetClipboardData call and not from an
  // earlier one.
  SetLastError(0);
  HANDLE handle = GetClipboardData(f);
  snprintf(line, sizeof line, "handle=%08X ", (unsigned)(uintptr_t)handle);
  AddBufferAppendStr(b, line);
  if (!handle && GetLastError()) {
    snprintf(line, sizeof line, "error=%u ", (unsigned)GetLastError());
    AddBufferAppendStr(b, line);
  }
  // Only the text formats are opened as memory. Other handles need not be global memory at all;
  // CF_BITMAP, for instance, is a GDI object. At most the first 8 bytes are shown.
  if (handle && (f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT)) {
    const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(handle));
    if (!p) {
      snprintf(line, sizeof line, "LockError=%u ", (unsigned)GetLastError());
      AddBufferAppendStr(b, line);
    } else {
      SIZE_T size = GlobalSize(handle);
      snprintf(line, sizeof line, "cbMem=%u data:", (unsigned)size);
      AddBufferAppendStr(b, line);
      for (SIZE_T i = 0; i < size && i < 8; i++) {
        snprintf(line, sizeof line, "%02X ", p[i]);
        AddBufferAppendStr(b, line);
      }
      GlobalUnlock(handle);
    }
  }
  AddBufferAppendStr(b, "\r\n");
}

void DumpClipboard(EditState* e, ClipHost* h) {
  if (!ClipTraceOn(e)) return;
  if (!OpenClipboard2(h ? h->owner : nullptr, 1)) {
    ClipTrace(e, h, "DumpClipboard: Open failed");
    return;
  }
  CAddBuffer b;
  AddBufferAppendStr(&b, " clipboard data\r\n");
  int count = 0, sawText = 0, sawUnicode = 0;
  // Starts with 0 and passes each format back in to get the next; 0 ends the list.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    DumpFormatLine(&b, f);
    sawText |= f == CF_TEXT;
    sawUnicode |= f == CF_UNICODETEXT;
    count++;
  }
  // CF_TEXT and CF_UNICODETEXT are asked for even when the list lacks them, so the trace shows
  // what a reader would get. These extra lines are not part of the format count.
  if (!sawText) {
    AddBufferAppendStr(&b, " --\r\n");
    DumpFormatLine(&b, CF_TEXT);
  }
  if (!sawUnicode) {
    if (sawText) AddBufferAppendStr(&b, " ---\r\n");
    DumpFormatLine(&b, CF_UNICODETEXT);
  }
  if (!IsClipboardFormatAvailable(CF_TEXT)) AddBufferAppendStr(&b, " IsClipboardFormatAvailable( CF_TEXT ) false\r\n");
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
    AddBufferAppendStr(&b, " IsClipboardFormatAvailable( CF_UNICODETEXT ) false\r\n");
  char line[40];
  snprintf(line, sizeof line, " format count=%u", (unsigned)count);
  AddBufferAppendStr(&b, line);
  CloseClipboard();
  if (h && h->trace) h->trace(h, b.data);
  else OutputDebugStringA(b.data);
}

// Works in two passes over the ranges: the first adds up sizes, the second writes into one block.
// Both skip a range for which RangeRows returns 0, which keeps the sum valid for the second pass.
// Errors are reported by trace, beep or message and not by the result.
int CopyRangesToClipboard(EditState* e, ClipHost* h, int flags, int append) {
  ClipTrace(e, h, "----\x95\xa1\x90\x94\x83\x52\x83\x73\x81\x5b\x8e\xc0\x8d\x73");  // "----複数コピー実行"
  if (!IsSelectionActive(e, 0)) {
    ClipTrace(e, h, "not selecting");
    EditBeep(e);
    return 1;
  }
  SelectionToMarkers(e, 0);
  BeginSync(h);
  const int32_t ranges = RangeCount(e);
  EditProgress progress;
  EditProgressBegin(e, &progress, ranges, "Processing...");
  int64_t sum = 0;
  bool cancelled = false;
  for (int32_t i = 0; i < ranges && !cancelled; i++) {
    uint32_t r0, r1;
    int32_t c0, c1;
    // The added 2 reserves a line break behind each range. A range of 4 bytes counts 4 + 1 + 2 = 7
    // units, or 14 bytes of UTF-16.
    if (RangeRows(e, i, &r0, &c0, &r1, &c1)) sum += SelectionByteSizeOf(e, flags, r0, c0, r1, c1) + 2;
    if (!EditProgressStep(&progress)) cancelled = true;
  }
  EditProgressEnd(&progress);
  // Cancelling takes effect before the clipboard is opened, so its old contents survive.
  if (cancelled) return 1;
  if (!OpenClipboardWithCheck(h)) {
    ClipTrace(e, h, "OpenClipboardWithCheck failed");
    return 1;
  }
  OldText old = {};
  // Must happen before EmptyClipboard below. The old text is copied into the new block and then
  // released.
  if (append) OpenOldUnicode(h, &old);
  const SIZE_T capacity = (SIZE_T)old.length * 2 + (SIZE_T)sum * 2 + 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, capacity);
  char* dest = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!dest) {
    CloseOld(&old);
    if (block) GlobalFree(block);
    ClipTrace(e, h, "hGlobal == NULL");
    CloseClipboard();
    InternalError(h, __LINE__);
    return 1;
  }
  SIZE_T used = 0;
  if (old.length > 0) {
    memcpy(dest, old.bytes, (size_t)old.length * 2);
    used = (SIZE_T)old.length * 2;
  }
  CloseOld(&old);
  for (int32_t i = 0; i < ranges; i++) {
    uint32_t r0, r1;
    int32_t c0, c1;
    if (!RangeRows(e, i, &r0, &c0, &r1, &c1)) continue;
    int bytes = 0;
    if (!CopyRangeIfFits(e, h, dest + used, (int)(capacity - used), CLIP_FORM_UTF16, r0, c0, r1, c1, &bytes, flags))
      continue;
    // Stepping back over the terminator makes the next range overwrite it; one NUL is written
    // after the loop for the whole text.
    if (bytes >= 2) bytes -= 2;   // the range's own NUL unit
    used += (SIZE_T)bytes;
    const WCHAR* w = reinterpret_cast<const WCHAR*>(dest);
    // Compares the last two units written with CR and LF, so a range that already ends in a break
    // gets no blank line after it. The test for 4 bytes keeps the indexes from going below zero.
    const bool endsWithBreak = used >= 4 && w[used / 2 - 2] == L'\r' && w[used / 2 - 1] == L'\n';
    if (!endsWithBreak && capacity - used > 5) {
      memcpy(dest + used, L"\r\n", 4);
      used += 4;
    }
  }
  memset(dest + used, 0, 2);
  used += 2;
  GlobalUnlock(block);
  // If shrinking fails the original block is still valid and is used at its full size.
  if (HGLOBAL shrunk = GlobalReAlloc(block, used, GMEM_MOVEABLE)) block = shrunk;

  if (!EmptyClipboard()) ClipTrace(e, h, "EmptyClipboard failed code=%u", (unsigned)GetLastError());
  bool set = false;
  if (AddinActive(h)) {
    HGLOBAL book = h->addinEncode ? h->addinEncode(h, block) : nullptr;
    // The encoder returns a block of its own, so the UTF-16 text is freed here in every case. The
    // book block is freed as well if the clipboard does not take it.
    GlobalFree(block);
    if (book && SetData(e, h, ClipFormatId(kBookFormatName), book)) {
      set = true;
      if (h->addinWritten) h->addinWritten(h);
    } else if (book) {
      GlobalFree(book);
    }
  } else if (SetData(e, h, CF_UNICODETEXT, block)) {
    set = true;
  } else {
    GlobalFree(block);
  }
  if (!set) {
    ClipTrace(e, h, "hSet == NULL");
    CloseClipboard();
    InternalError(h, __LINE__);
    return 1;
  }
  CloseClipboardNotify(h);
  WaitSync(h);
  DumpClipboard(e, h);
  return 1;
}
