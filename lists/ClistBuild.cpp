// The builders of the two flat lists. Both fill the list view in document order and
// note the item at the caret; both stop when input waits and keep what they need to go
// on in the CLIST (the head scan, or a FLAT_RESUME with the build's colour line).
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>
#include "config/SettingsRecord.h"
#include "lists/Clist.h"
#include "highlight/ColorEngine.h"
#include "highlight/ColorView.h"
#include "highlight/EngineInternal.h"
#include "lists/HeadScan.h"
#include "lists/OutlineTree.h"
#include "platform/CheckedAlloc.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// Measures item texts with the list's font.
struct Measure {
  // Stays null in the query modes of BuildFunctionList, which pass no list; Width then gives 0 and
  // no window is touched.
  HWND control = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  UINT codePage = 932;
  explicit Measure(HWND list, UINT cp) : control(list), codePage(cp) {
    if (!list) return;
    dc = GetDC(list);
    if (dc) old = SelectObject(dc, (HGDIOBJ)SendMessageW(list, WM_GETFONT, 0, 0));
  }
  // The old font goes back into the DC before the DC is released.
  ~Measure() {
    if (dc) {
      SelectObject(dc, old);
      ReleaseDC(control, dc);
    }
  }
  int Width(const char* text, int length) {
    if (!dc) return 0;
    WCHAR wide[4100];
    // The cap keeps the decoded text within the 4100 characters of the buffer; a longer text is
    // measured by its first 4000 bytes.
    if (length > 4000) length = 4000;
    int hadEscape = 0;
    int n = DecodeInternalCp(codePage, wide, text, length, &hadEscape) / 2;   // it counts bytes
    SIZE size = {};
    if (n > 0) GetTextExtentPoint32W(dc, wide, n, &size);
    return size.cx;
  }
};

// Redrawing stays off while a build fills the list view (each insertion would otherwise
// lay out and repaint the list) and comes back, with a repaint, when the build returns.
struct RedrawOff {
  HWND control;
  explicit RedrawOff(HWND list) : control(list) {
    if (control) SendMessageW(control, WM_SETREDRAW, FALSE, 0);
  }
  ~RedrawOff() {
    if (!control) return;
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control, nullptr, TRUE);
  }
};

// Lets the head scan ask for waiting input through its plain callback; the context is the CLIST
// that started the scan.
int ScanInputThunk(void* context) { return ClistInputWaiting(static_cast<CLIST*>(context)); }

// Notes the row table the pass was working on. A resumption that finds another table, or stale set
// since this point, starts over, so stale is cleared here to count only later changes.
void Interrupt(CLIST* c) {
  c->pending = 1;
  c->rowTableAtPending = ClistText(c)->store->rows;
  c->stale = 0;
}

// An interrupted pass that the document or what the list shows made stale: the build
// starts again from the first row, so the items that pass appended go with it (they may
// show found strings whose highlight is off now, and would be appended a second time).
void DropStalePass(CLIST* c, HWND control) {
  ClearPendingBuild(c);
  ClearClistControl(c, control);
}

// Selects the caret item, widens the column and keeps the selection in view.
void FinishFill(CLIST* c, HWND control, int caretItem, int widest, bool center) {
  int count = ClistItemCount(c, control);
  if (count <= 0) return;
  // The builders set the caret item when they meet the first item past the caret. If none came, it
  // is still -1 and the last item is the one at or before the caret: with 12 items, -1 becomes 11.
  if (caretItem < 0 || caretItem >= count) caretItem = count - 1;
  SendMessageW(control, LVM_SETCOLUMNWIDTH, 0, widest + 10);
  ClistSelectIndex(c, control, caretItem);
  if (center) CenterSelection(c, control);
  // Posted rather than sent, so the scroll waits in the queue while the build is still finishing
  // with redrawing off.
  if (caretItem == count - 1) PostMessageW(control, WM_VSCROLL, SB_BOTTOM, 0);
}

// Returns the CLIST's record as it stands, or makes a zero-filled one with an empty colour line.
// Null when memory runs out, so callers must test it.
FLAT_RESUME* KeepFlatResume(CLIST* c) {
  if (!c->flatResume) {
    c->flatResume = static_cast<FLAT_RESUME*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FLAT_RESUME)));
    if (c->flatResume) InitColorLine(&c->flatResume->line_);
  }
  return c->flatResume;
}

bool AnyFoundRun(const COLOR_LINE* line) {
  for (int k = 0; k < line->rowRunCount; k++)
    if (line->rowRuns[k].attribute & RUN_FOUND) return true;
  return false;
}

// The function list's found-mark pass: an entry is marked when a row of its range holds a
// found string. 0 when interrupted.
int FoundMarkPass(CLIST* c, HWND control, int allowYield, FLAT_RESUME* resume) {
  LISTVIEW_DATA* d = ListViewData(control);
  if (!d) return 1;
  CText* t = ClistText(c);
  uint32_t last = t->store->lastRow;
  bool logical = ClistLogicalLines(c) != 0;
  // A first pass works on this local record and moves it to the CLIST only when it is interrupted;
  // a resumed pass works on the CLIST's record directly.
  FLAT_RESUME local{};
  FLAT_RESUME* st = resume ? resume : &local;
  if (!resume) {
    InitColorLine(&local.line_);
    local.row = 0;
    local.line = 1;
    local.entry = -1;
  }
  // This pass appends no entries, so the array cannot move while the pointer is in use.
  CLIST_ENTRY_ARRAY* a = d->entries;
  for (uint32_t r = st->row; r <= last; r++) {
    if (allowYield && ClistInputWaiting(c)) {
      FLAT_RESUME* keep = resume ? resume : KeepFlatResume(c);
      // If no record could be made, the pass ignores the waiting input and runs on, since it would
      // have no place to resume from.
      if (keep) {
        if (keep != st) {
          *keep = *st;   // the run block moves with the record
          // Both records would otherwise hold the same run block; the local one is emptied because
          // the kept one now has it.
          InitColorLine(&st->line_);
        }
        keep->row = r;
        // Tells BuildFunctionList to skip the head search at the next call, as the items are
        // already in the list.
        keep->foundPass = 1;
        Interrupt(c);
        return 0;
      }
    }
    while (st->entry + 1 < (int32_t)a->count && a->entries[st->entry + 1].line <= st->line) st->entry++;
    COLOR_LINE* line = ComputeColorRuns(ListView(c->host), r, &st->line_, nullptr, COLOR_MODE_LISTS);
    if (st->entry >= 0 && AnyFoundRun(line)) {
      a->entries[st->entry].kind |= ENTRY_FOUND;
      c->host->hasFoundMarks = 1;
    }
    // With logical lines the number rises only after the row that ends the line, so all rows of a
    // wrapped line share it; otherwise each row counts as a line.
    if (!logical || (t->store->rows[r].flags & ROW_LINE_END)) st->line++;
  }
  if (!resume) FreeColorLine(&local.line_);
  return 1;
}

void AppendText(char* out, int* n, int capacity, const char* text, int length) {
  // Clips the text so that the terminator still fits: at capacity 1800 with 1795 bytes used, 4
  // more are copied and the zero goes to index 1799. Once the buffer is full, further calls change
  // nothing.
  if (length > capacity - 1 - *n) length = capacity - 1 - *n;
  if (length <= 0) return;
  memcpy(out + *n, text, (size_t)length);
  *n += length;
  out[*n] = 0;
}

}  // namespace

// All modes walk the heads in document order with the same scan. Only FL_FILL keeps the scan in
// the CLIST and can be interrupted; the queries use one of their own and run to the end.
// FL_PREVIOUS and FL_NEXT write *row unchecked, so row must not be null there.
int BuildFunctionList(CLIST* c, int mode, HWND control, int allowYield, uint32_t* row, uint32_t* outStart,
                      uint32_t* outEnd, int* outFound) {
  CText* t = ClistText(c);
  uint32_t last = t->store->lastRow;
  uint32_t at = row ? *row : 0;
  if (outStart) *outStart = 0;
  // Holds when no later head is found: the last function reaches to the last row.
  if (outEnd) *outEnd = last;
  if (outFound) *outFound = 0;
  if (mode == FL_FILL && c->kind != CLIST_LIST_VIEW) return 0;
  uint32_t caretRow;
  ClistCaret(c, &caretRow, nullptr);
  Measure measure(mode == FL_FILL ? control : nullptr, ClistCodePage(c));
  RedrawOff quiet(mode == FL_FILL ? control : nullptr);

  HEAD_SCAN* scan = nullptr;
  bool resumeFoundPass = false;
  if (mode == FL_FILL && allowYield && c->pending && (c->rowTableAtPending != t->store->rows || c->stale))
    DropStalePass(c, control);
  if (mode == FL_FILL && allowYield && c->pending && c->headScan) {
    scan = c->headScan;
    resumeFoundPass = c->flatResume && c->flatResume->foundPass;
    // The document now ends before the head the scan stood on, so nothing is left to scan; the
    // items already listed stay and are counted.
    if (!resumeFoundPass && last < scan->headRow) {
      int count = ClistItemCount(c, control);
      ClearPendingBuild(c);
      return count;
    }
  } else {
    if (mode == FL_FILL) ClearPendingBuild(c);
    scan = static_cast<HEAD_SCAN*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(HEAD_SCAN)));
    if (!scan) return 0;
    if (!BeginHeadScan(scan, t, ClistLogicalLines(c), mode, 0, at)) {
      TW_FREE(scan);
      return 0;
    }
    scan->inputWaiting = ScanInputThunk;
    scan->inputContext = c;
    // Stored only once the scan has begun, so the failure exits above can free the record without
    // leaving a pointer to it in the CLIST.
    if (mode == FL_FILL) c->headScan = scan;
  }
  c->pending = 0;

  uint32_t previousHead = 0;
  bool stopped = false;
  while (!resumeFoundPass) {
    // A query never yields, because its scan is not kept and could not go on later.
    int r = FindNextHead(scan, mode == FL_FILL ? allowYield : 0);
    if (r == HEAD_INPUT_WAITING) {
      Interrupt(c);
      return 0;
    }
    if (r == HEAD_END) break;
    if (mode == FL_FILL) {
      char text[1800];
      int n = 0;
      text[0] = 0;
      if (!(c->flags & CL_NO_LINE_NUMBER)) n = snprintf(text, sizeof text, "%5u ", scan->headLine);
      if (!(c->flags & CL_NO_CLASS_NAME))
        for (int i = 0; i < scan->scopeDepth; i++) {
          AppendText(text, &n, (int)sizeof text, scan->scopeNames[i], (int)strlen(scan->scopeNames[i]));
          AppendText(text, &n, (int)sizeof text, ".", 1);
        }
      // Without class names the name starts after its first "::", so "A::b" is listed as "b" and
      // "A::B::c" as "B::c".
      const char* name = scan->name;
      if (c->flags & CL_NO_CLASS_NAME)
        if (const char* q = strstr(name, "::")) name = q + 2;
      int nameLength = (int)strlen(name);
      // Cuts at a character boundary at or below 199 bytes, so a multi-byte character is not
      // split.
      if (nameLength > 199) nameLength = WholeCharPrefix(t, name, nameLength, 199);
      AppendText(text, &n, (int)sizeof text, name, nameLength);
      if (!(c->flags & CL_NO_PARAMETERS)) AppendText(text, &n, (int)sizeof text, scan->parameters, scan->parameterLength);
      // The first head past the caret makes the entry before it the caret's. With heads at rows 5,
      // 20 and 40 and the caret at 25, head 40 arrives while count is 2 and gives entry 1. This
      // must run before count is raised. A caret above the first head gives entry 0.
      if (scan->caretEntry < 0 && scan->headRow > caretRow) scan->caretEntry = scan->count > 0 ? scan->count - 1 : 0;
      // A failed append ends the search, but the items listed so far are still finished and
      // selected below.
      if (ClistAppendItem(c, control, text, CLIST_ENTRY{scan->headLine, ENTRY_WHOLE_LINE}) < 0) break;
      int width = measure.Width(text, n);
      if (width > scan->widestText) scan->widestText = width;
      scan->count++;
      continue;
    }
    uint32_t head = scan->headRow;
    // Each head at or before the row overwrites the start, so the nearest one remains. For row 25
    // and heads at 5, 20 and 40, the start is 20 and the end 40.
    if (mode == FL_CONTAINING) {
      if (head > at) {
        if (outEnd) *outEnd = head;
        stopped = true;
        break;
      }
      if (outStart) *outStart = head;
      if (outFound) *outFound = 1;
    } else if (mode == FL_PREVIOUS) {
      // Strictly before: from row 20 with heads at 5 and 20 the answer is 5, so repeated calls
      // step upwards.
      if (head >= at) break;
      previousHead = head;
    } else if (mode == FL_NEXT) {
      if (head > at) {
        *row = head;
        stopped = true;
        break;
      }
    }
  }

  int count = 0;
  if (mode == FL_FILL) {
    // Counted from the control, because a resumed build also has the items of its earlier calls.
    count = ClistItemCount(c, control);
    if (count > 0 && !(c->flags & CL_NO_FOUND_MARKS) && ListView(c->host)->foundHighlightOn) {
      // On interruption the head scan stays in the CLIST, as its caret entry and widest text are
      // needed by FinishFill at the end.
      if (!FoundMarkPass(c, control, allowYield, resumeFoundPass ? c->flatResume : nullptr)) return 0;
    }
    FinishFill(c, control, scan->caretEntry, scan->widestText, c->scrollToSelection != 0);
  } else if (mode == FL_PREVIOUS) {
    *row = previousHead;
  } else if (mode == FL_NEXT && !stopped) {
    *row = last;
  }
  (void)stopped;
  // Must follow FinishFill, which reads the scan. In a fill, scan and c->headScan are the same
  // record, so it is freed through the field; a query's record is freed by its local pointer.
  FreeHeadScan(scan);
  if (mode == FL_FILL) {
    c->headScan = static_cast<HEAD_SCAN*>(TW_FREE(c->headScan));
    c->pending = 0;
    c->scrollToSelection = 0;
    ClearPendingBuild(c);
  } else {
    TW_FREE(scan);
  }
  return count;
}

// Flags are taken as given, so 0 lists nothing; a caller that wants the default set must pass them
// through EffectiveListFlags. A found run counts whatever its class is, and a class absent from
// the table is not listed.
int IsListedRun(uint32_t flags, uint32_t attribute) {
  static const struct {
    int cls;
    uint32_t flag;
  } kTable[] = {{CLASS_ESPECIALLY1, CL_ESPECIALLY1},     {CLASS_LINE_HIGHLIGHT1, CL_LINE_HIGHLIGHT1},
                {CLASS_ESPECIALLY2, CL_ESPECIALLY2},     {CLASS_LINE_HIGHLIGHT2, CL_LINE_HIGHLIGHT2},
                {CLASS_URL, CL_LINKS},                   {CLASS_MAIL, CL_LINKS},
                {CLASS_FILE_NAME, CL_FILE_NAMES},        {CLASS_ESPECIALLY3, CL_ESPECIALLY3},
                {CLASS_ESPECIALLY4, CL_ESPECIALLY4},     {CLASS_LINE_HIGHLIGHT3, CL_LINE_HIGHLIGHT3},
                {CLASS_LINE_HIGHLIGHT4, CL_LINE_HIGHLIGHT4}};
  if ((flags & CL_FOUND_STRINGS) && (attribute & RUN_FOUND)) return 1;
  int cls = (int)(attribute & CLASS_MASK);
  for (const auto& row : kTable)
    if (row.cls == cls) return (flags & row.flag) != 0;
  return 0;
}

namespace {

constexpr uint32_t kLinkBits = RUN_LINK | RUN_LINK_FILE | RUN_LINK_MAIL;

// Which item, if any, run k of the row's window gives. 0 none; else 1 with *wholeLine and
// *linkOnly set.
int RunGivesItem(uint32_t flags, const COLOR_LINE* line, int k, bool* wholeLine, bool* linkOnly, bool* found) {
  const COLOR_RUN& run = line->rowRuns[k];
  int cls = (int)(run.attribute & CLASS_MASK);
  *wholeLine = *linkOnly = *found = false;
  // The class of the whole line is tested with the row's first run only, and before any run of its
  // own, so a highlighted line gives one whole-line item even if it starts with a link.
  if (k == 0) {
    int lc = (int)line->lineClass;
    if (((flags & CL_LINE_HIGHLIGHT1) && lc == CLASS_LINE_HIGHLIGHT1) ||
        ((flags & CL_LINE_HIGHLIGHT2) && lc == CLASS_LINE_HIGHLIGHT2) ||
        ((flags & CL_LINE_HIGHLIGHT3) && lc == CLASS_LINE_HIGHLIGHT3) ||
        ((flags & CL_LINE_HIGHLIGHT4) && lc == CLASS_LINE_HIGHLIGHT4)) {
      *wholeLine = true;
      return 1;
    }
  }
  if (((flags & CL_ESPECIALLY1) && cls == CLASS_ESPECIALLY1) || ((flags & CL_ESPECIALLY2) && cls == CLASS_ESPECIALLY2) ||
      ((flags & CL_ESPECIALLY3) && cls == CLASS_ESPECIALLY3) || ((flags & CL_ESPECIALLY4) && cls == CLASS_ESPECIALLY4))
    return 1;
  // The link bits are compared as a set: a file link also carries RUN_LINK but must not pass as an
  // ordinary link.
  uint32_t link = run.attribute & kLinkBits;
  if (((flags & CL_LINKS) && (link == RUN_LINK || link == (RUN_LINK | RUN_LINK_MAIL))) ||
      ((flags & CL_FILE_NAMES) && link == (RUN_LINK | RUN_LINK_FILE))) {
    *linkOnly = true;
    return 1;
  }
  // Tested last, so a found string inside a listed link gives the link's item and found stays
  // false.
  if ((flags & CL_FOUND_STRINGS) && (run.attribute & RUN_FOUND)) {
    *found = true;
    return 1;
  }
  return 0;
}

}  // namespace

int BuildHighlightList(CLIST* c, HWND control, int allowYield) {
  if (c->kind != CLIST_LIST_VIEW) return 0;
  ColorView* view = ListView(c->host);
  CText* t = view->text;
  uint32_t last = t->store->lastRow;
  bool logical = ClistLogicalLines(c) != 0;
  uint32_t flags = EffectiveListFlags(c->flags);
  uint32_t caretRow;
  ClistCaret(c, &caretRow, nullptr);
  Measure measure(control, ClistCodePage(c));
  RedrawOff quiet(control);
  if (allowYield && c->pending && (c->rowTableAtPending != t->store->rows || c->stale)) DropStalePass(c, control);
  FLAT_RESUME* st;
  if (allowYield && c->pending && c->flatResume) {
    st = c->flatResume;
    if (st->row > last) {
      int items = st->items;
      ClearPendingBuild(c);
      return items;
    }
  } else {
    ClearPendingBuild(c);
    // items and widest are not set below; they rely on the zero fill of a fresh record.
    st = KeepFlatResume(c);
    if (!st) return 0;
    st->row = 0;
    st->line = 1;
    st->rowInLine = 0;
    st->caretItem = -1;
  }
  c->pending = 0;
  LISTVIEW_DATA* d = ListViewData(control);
  char text[4100];
  for (uint32_t r = st->row; r <= last;) {
    if (allowYield && ClistInputWaiting(c)) {
      // The row is the only progress held outside the record; line number, row in line and item
      // counts already live in it.
      st->row = r;
      Interrupt(c);
      return 0;
    }
    COLOR_LINE* line = ComputeColorRuns(view, r, &st->line_, nullptr, COLOR_MODE_LISTS);
    uint32_t consumedTo = r;   // the last row the item's text reached
    for (int k = 0; k < line->rowRunCount; k++) {
      bool wholeLine, linkOnly, found;
      if (!RunGivesItem(flags, line, k, &wholeLine, &linkOnly, &found)) continue;
      if (found) c->host->hasFoundMarks = 1;
      const COLOR_RUN* runs = line->runs;
      // Turns the index within the row's window into one within the whole logical line, since a
      // link may run on past the row. If rowRuns starts at runs + 3, k = 2 gives 5.
      int index = (int)(line->rowRuns - runs) + k;
      // A run that began on an earlier row is taken from this row's start: start 70 with rowStart
      // 80 gives 80.
      int32_t from = runs[index].start > line->rowStart ? runs[index].start : line->rowStart;
      // The line that holds the last row ends with the end-of-file mark, which is no text.
      int32_t to = line->length;
      if (FirstRowOfLine(t, last) == FirstRowOfLine(t, r)) to = to > 5 ? to - 5 : 0;
      if (linkOnly) {
        // A link may be split into several runs, for example where a found string lies in it;
        // neighbours with equal link bits are joined. When the link is the last run, its end is
        // read from runs[count], so an entry must follow the last run.
        int e = index + 1;
        while (e < line->count && (runs[e].attribute & kLinkBits) == (runs[index].attribute & kLinkBits)) e++;
        to = runs[e].start;
      }
      // The line number takes at most 11 bytes, so with 4000 bytes of text and the terminator the
      // item fits in the 4100-byte buffer.
      if (to - from > 4000) to = from + 4000;
      int n = 0;
      if (!(flags & CL_NO_LINE_NUMBER)) n = snprintf(text, sizeof text, "%5u ", st->line);
      // The bytes of the logical line from the run on.
      uint32_t first = FirstRowOfLine(t, r);
      GatheredLine g;
      GatherLine(view, first, &g);
      LineBuffer b;
      int32_t got = 0;
      // If no buffer could be had, got stays 0 and the item shows at most its line number.
      if (AcquireLineBuffer(&b, g.length + 2)) got = JoinRows(view, g.first, g.end, b.data);
      if (to > got) to = got;
      for (int32_t i = from; i < to && n < 4095;) {
        unsigned char ch = b.data ? (unsigned char)b.data[i] : 0;
        // An escape is copied as one unit of 4 bytes. The loop admits n up to 4094, so the copy
        // ends at 4098 at most and the terminator still fits.
        if (ch == 0x1A && i + 4 <= to && EscapeAt(b.data + i, b.data + to)) {
          memcpy(text + n, b.data + i, 4);
          n += 4;
          i += 4;
        } else {
          text[n++] = ch < 0x20 ? ' ' : (char)ch;
          i++;
        }
      }
      text[n] = 0;
      ReleaseLineBuffer(&b);
      // The rows the text ran over.
      int32_t rowEnd = line->rowStart;
      // Finds the row where the text ends, so that its other rows give no items of their own. From
      // rowStart 0 with rows of 80 bytes and to = 200, the row ends are 80, 160 and 240, and
      // consumedTo is r + 2.
      for (uint32_t q = r; q <= last; q++) {
        rowEnd += (int32_t)RowLength(&t->store->rows[q]);
        consumedTo = q;
        if (rowEnd >= to || (t->store->rows[q].flags & ROW_LINE_END)) break;
      }
      // Packs the position as EntryColumn and EntryRowInLine read it: row 2 of the line, column
      // 10, whole line gives 0x20000 + 0x28 + 1 = 0x20029. The column has 14 bits and must stay
      // below 16384, or it would run into the row index.
      uint32_t kind = (st->rowInLine << 16) | ((uint32_t)(from - line->rowStart) << 2) | (wholeLine ? ENTRY_WHOLE_LINE : 0);
      if (found && (flags & CL_ITEM_KINDS) != CL_FOUND_STRINGS) kind |= ENTRY_FOUND;
      if (st->caretItem < 0 && r > caretRow) st->caretItem = st->items > 0 ? st->items - 1 : 0;
      // Unlike in the function list, a failed append only loses this item; the build goes on with
      // the next rows.
      if (ClistAppendItem(c, control, text, CLIST_ENTRY{st->line, kind}) >= 0) {
        st->items++;
        int width = measure.Width(text, n);
        if (width > st->widest) st->widest = width;
      }
      // One item a row: the first run that qualifies wins, and later ones are not looked at.
      break;
    }
    // A list of found strings alone marks nothing: every item would carry the mark.
    if (!(flags & CL_NO_FOUND_MARKS) && (flags & CL_ITEM_KINDS) != CL_FOUND_STRINGS && d && d->entries->count > 0 &&
        AnyFoundRun(line)) {
      // The mark goes to the last item listed, even if this row gave none: with an item at row 4
      // and a found string at row 7, the item of row 4 is marked.
      d->entries->entries[d->entries->count - 1].kind |= ENTRY_FOUND;
      c->host->hasFoundMarks = 1;
    }
    // Advance past the rows the item's text took.
    for (uint32_t q = r; q <= consumedTo && q <= last; q++) {
      // Each row taken by the text is counted, so line and rowInLine are right for the next row.
      // Without logical lines rowInLine stays 0.
      if (!logical || (t->store->rows[q].flags & ROW_LINE_END)) {
        st->line++;
        st->rowInLine = 0;
      } else {
        st->rowInLine++;
      }
    }
    r = consumedTo + 1;
  }
  FinishFill(c, control, st->caretItem, st->widest, true);
  // Read before ClearPendingBuild, because st is the CLIST's own record.
  int items = st->items;
  c->pending = 0;
  c->scrollToSelection = 0;
  ClearPendingBuild(c);
  return items;
}

// A result of 0 may mean an empty list or an interrupted build; c->pending tells them apart for
// the flat lists.
int RebuildClist(CLIST* c, HWND control, int allowYield) {
  if (c->kind == CLIST_BINARY) return 0;
  uint32_t row;
  // CL_FUNCTIONS is tested first and wins over the other mode bits, just as IsTreeMode leaves it
  // out.
  if (c->flags & CL_FUNCTIONS) {
    ClistCaret(c, &row, nullptr);
    return BuildFunctionList(c, FL_FILL, control, allowYield, &row, nullptr, nullptr, nullptr);
  }
  if (IsTreeMode(c)) return BuildOutlineTree(c, control, allowYield);
  return BuildHighlightList(c, control, allowYield);
}
