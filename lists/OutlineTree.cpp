// The outline builder walks the logical lines of the document. Each line is coloured in
// the outline modes of the pass driver, whose heading pass tells which definition
// matched; function heads come from a head scan that runs alongside. An item's region
// is the rows from its heading line to the end of its line; items whose regions meet
// are merged, so a definition with a row offset and a heading over several rows give
// one item.
#include "lists/OutlineTree.h"

#include <stdio.h>
#include <string.h>
#include "config/SettingsRecord.h"
#include "text/CharClass.h"
#include "lists/Clist.h"
#include "highlight/ColorEngine.h"
#include "highlight/ColorView.h"
#include "highlight/EngineInternal.h"
#include "lists/HeadScan.h"
#include "highlight/OutlineHeading.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "text/Rows.h"

// --- the store --------------------------------------------------------------------------------------------

OUTLINE_ITEMS* ClistOutline(CLIST* c) {
  // The zeroed memory would read as item 0 selected and positions marked from 0. Both marks are
  // therefore set to -1 as long as the store has neither items nor a block.
  if (!c->outline) c->outline = static_cast<OUTLINE_ITEMS*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(OUTLINE_ITEMS)));
  if (c->outline && !c->outline->items && !c->outline->block) {
    c->outline->selection = -1;
    c->outline->positionsValidFrom = -1;
  }
  return c->outline;
}

// The item block stays locked for as long as items points into it, so the lock goes first and the
// block after it. The store itself goes too, so item pointers, group names and the selection all
// end here, and the next ClistOutline begins with a new store.
void FreeOutlineItems(CLIST* c) {
  OUTLINE_ITEMS* s = c->outline;
  if (!s) return;
  if (s->block) {
    CheckedUnlock(s->block, __FILE__, __LINE__);
    TW_FREE(s->block);
  }
  if (s->groupPool) TW_FREE(s->groupPool);
  c->outline = static_cast<OUTLINE_ITEMS*>(TW_FREE(s));
}

// live is set once InitColorLine has run on the line. The line's run block is given back before
// the state that holds it, as nothing else keeps a pointer to it.
void FreeTreeResume(CLIST* c) {
  if (!c->treeResume) return;
  if (c->treeResume->live) FreeColorLine(&c->treeResume->line);
  c->treeResume = static_cast<TREE_RESUME*>(TW_FREE(c->treeResume));
}

int OutlineItemCount(CLIST* c) { return c->outline ? c->outline->count : 0; }
int OutlineSelection(CLIST* c) { return c->outline ? c->outline->selection : -1; }
// An index outside the items clears the selection to -1 instead of leaving the old one.
void SetOutlineSelection(CLIST* c, int index) {
  if (OUTLINE_ITEMS* s = c->outline) s->selection = index >= 0 && index < s->count ? index : -1;
}
void SetOutlineItemExpanded(CLIST* c, int index, int expanded) {
  OUTLINE_ITEMS* s = c->outline;
  if (s && index >= 0 && index < s->count) s->items[index].expanded = expanded ? 1 : 0;
}
// The pointer leads straight into the item block. An insertion may move the block and a deletion
// shifts the items behind it, so fetch the item again after either.
const OUTLINE_ITEM* OutlineItemAt(CLIST* c, int index) {
  OUTLINE_ITEMS* s = c->outline;
  return s && index >= 0 && index < s->count ? &s->items[index] : nullptr;
}

// The index is held within 0 to count, so a too large index appends. The capacity runs 1024, 2048,
// 3072, 4096 and then 8192, because the step widens at 4096.
int OutlineInsertItem(OUTLINE_ITEMS* s, int index, const OUTLINE_ITEM& item) {
  if (s->count >= s->capacity) {
    int32_t capacity = s->capacity + (s->capacity < 4096 ? 1024 : 4096);
    uint32_t bytes = (uint32_t)capacity * sizeof(OUTLINE_ITEM);
    HLOCAL block;
    if (s->block) {
      // The block is unlocked for the resize. If that fails, the old block still holds all items,
      // so it is locked again and the store goes on unchanged at its old capacity.
      CheckedUnlock(s->block, __FILE__, __LINE__);
      block = TW_REALLOC(s->block, bytes, LMEM_MOVEABLE);
      if (!block) {
        s->items = static_cast<OUTLINE_ITEM*>(CheckedLock(s->block, __FILE__, __LINE__));
        return 0;
      }
    } else {
      block = TW_ALLOC(LMEM_MOVEABLE, bytes);
      if (!block) return 0;
    }
    s->block = block;
    // The block may have moved while it grew, so items is always taken anew from the lock.
    s->items = static_cast<OUTLINE_ITEM*>(CheckedLock(block, __FILE__, __LINE__));
    s->capacity = capacity;
  }
  if (index < 0) index = 0;
  if (index > s->count) index = s->count;
  memmove(&s->items[index + 1], &s->items[index], (size_t)(s->count - index) * sizeof(OUTLINE_ITEM));
  s->items[index] = item;
  s->count++;
  // The selection belongs to an item, not to an index: with item 5 selected, an insertion at 3 or
  // at 5 makes it 6. A selection of -1 is never touched, since index is at least 0 here.
  if (s->selection >= index) s->selection++;
  OutlineInvalidatePositions(s, index);
  return 1;
}

// An index outside the items does nothing. The selection follows its item up, and is cleared when
// that very item goes. The capacity does not shrink, so a rebuild can use the block again.
void OutlineDeleteItem(OUTLINE_ITEMS* s, int index) {
  if (index < 0 || index >= s->count) return;
  memmove(&s->items[index], &s->items[index + 1], (size_t)(s->count - index - 1) * sizeof(OUTLINE_ITEM));
  s->count--;
  if (s->selection == index) s->selection = -1;
  else if (s->selection > index) s->selection--;
  OutlineInvalidatePositions(s, index);
}

// The mark only moves towards the front until it is reset elsewhere: with the mark at 7, a call
// with 3 sets 3, and a later call with 5 leaves 3. A mark of -1 takes any value.
void OutlineInvalidatePositions(OUTLINE_ITEMS* s, int from) {
  if (from < 0) from = 0;
  if (s->positionsValidFrom < 0 || from < s->positionsValidFrom) s->positionsValidFrom = from;
}

// Equal names share one record, found by a walk from the start of the pool. The result is an
// offset and not a pointer, so it outlives a move of the pool. Empty text and lack of memory both
// give -1, which an item reads as having no group.
int64_t OutlineInternGroup(OUTLINE_ITEMS* s, const char* text, int length) {
  if (!text || length <= 0) return -1;
  for (uint32_t at = 0; at < s->groupUsed;) {
    uint32_t n;
    // The length is copied out bytewise because records are not aligned: a name of 4 bytes takes 4
    // + 4 + 1 = 9, so the next record starts at offset 9.
    memcpy(&n, s->groupPool + at, 4);
    if ((int)n == length && memcmp(s->groupPool + at + 4, text, (size_t)length) == 0) return at;
    at += 4 + n + 1;
  }
  uint32_t need = s->groupUsed + 4 + (uint32_t)length + 1;
  if (need > s->groupCapacity) {
    // Room is taken for twice the need plus 256. A first name of 3 bytes needs 8 and gets 272, so
    // most new names cause no resize.
    uint32_t capacity = need * 2 + 256;
    char* pool = static_cast<char*>(s->groupPool ? TW_REALLOC(s->groupPool, capacity, LMEM_MOVEABLE)
                                                 : TW_ALLOC(LMEM_FIXED, capacity));
    if (!pool) return -1;
    s->groupPool = pool;
    s->groupCapacity = capacity;
  }
  uint32_t at = s->groupUsed;
  uint32_t n = (uint32_t)length;
  memcpy(s->groupPool + at, &n, 4);
  memcpy(s->groupPool + at + 4, text, n);
  s->groupPool[at + 4 + n] = 0;
  s->groupUsed = need;
  return at;
}

// The target is emptied before the source is read, so the two must be different lists. A source
// without a store leaves the target with an empty store and counts as success.
int CopyOutlineItems(CLIST* to, CLIST* from) {
  FreeOutlineItems(to);
  OUTLINE_ITEMS* d = ClistOutline(to);
  if (!d) return 0;
  const OUTLINE_ITEMS* s = from->outline;
  if (!s) return 1;
  for (int i = 0; i < s->count; ++i)
    if (!OutlineInsertItem(d, i, s->items[i])) {
      FreeOutlineItems(to);
      return 0;
    }
  if (s->groupUsed) {
    // The pool is copied byte for byte, which keeps the groupName offsets in the copied items
    // valid. Its capacity is just what is used, so the next new name makes it grow.
    d->groupPool = static_cast<char*>(TW_ALLOC(LMEM_FIXED, s->groupUsed));
    if (!d->groupPool) {
      FreeOutlineItems(to);
      return 0;
    }
    memcpy(d->groupPool, s->groupPool, s->groupUsed);
    d->groupUsed = d->groupCapacity = s->groupUsed;
  }
  // Set after the insertions, because OutlineInsertItem moves a selection that lies at or behind
  // the insertion index.
  d->selection = s->selection;
  d->buildTick = s->buildTick;
  OutlineInvalidatePositions(d, 0);
  return 1;
}

// The offset leads to the record's length, and the name starts 4 bytes later. The pointer holds
// until the pool grows or is freed.
const char* OutlineGroupName(CLIST* c, const OUTLINE_ITEM* item) {
  OUTLINE_ITEMS* s = c->outline;
  if (!s || !item || item->groupName < 0 || (uint64_t)item->groupName >= s->groupUsed) return nullptr;
  return s->groupPool + item->groupName + 4;
}

// The rows of the heading's logical line are joined into one buffer, a part is cut out by mode,
// and a line number may stand in front. The returned length includes that number. Filler items,
// and rows that lie beyond the text, give an empty string.
int OutlineItemText(CLIST* c, int index, char* out, int capacity) {
  const OUTLINE_ITEM* item = OutlineItemAt(c, index);
  if (capacity <= 0) return 0;
  out[0] = 0;
  if (!item || item->kind != 0) return 0;
  ColorView* view = ListView(c->host);
  CText* t = view->text;
  uint32_t last = t->store->lastRow;
  if (item->row > last) return 0;
  // What of the line is the text: 1 from the column to the line's end, 2 the title's
  // bytes, 3 the whole line, 4 after the title to the line's end, 5 the next row.
  uint32_t options = item->definition ? OutlineDefinitionOptions(item->definition) : 0;
  // Bits 9 to 11 of the options hold the mode: options of 0x400 give 2. With 0 there, function
  // definitions show just the title's bytes and the others show from the column to the end of the
  // line.
  int mode = (options >> 9) & 7;
  if (!mode) mode = item->definition && OutlineDefinitionKind(item->definition) == OUTLINE_KIND_FUNCTION ? 2 : 1;
  // An item without any title position has nothing to cut by, so the whole line is shown, whatever
  // the option bits say.
  if (item->column == 0 && item->length == 0) mode = 3;
  uint32_t row = item->row;
  if (mode == 5) {
    if (row + 1 > last) return 0;
    row++;
  }
  int n = 0;
  if (options & OUTLINE_LINE_NUMBER) {
    // The number is that of the heading's row, even when mode 5 shows the row after it.
    uint32_t number = ClistLogicalLines(c) ? RowToLineNumber(t, item->row) : item->row + 1;
    n = snprintf(out, (size_t)capacity, "%u ", number);
    // A number that does not fit whole is dropped, and the text below is written over it from the
    // start of out.
    if (n < 0 || n >= capacity) n = 0;
  }
  GatheredLine g;
  GatherLine(view, row, &g);
  if (mode == 5) g.end = row + 1;   // the one row
  LineBuffer b;
  if (!AcquireLineBuffer(&b, g.length + 2)) return 0;
  int32_t size = JoinRows(view, g.first, g.end, b.data);
  if (g.end > last && size >= 5) size -= 5;   // no end-of-file mark
  int32_t from = 0, to = size;
  if (mode == 1) from = item->column;
  else if (mode == 2) from = item->column, to = item->column + item->length;
  else if (mode == 4) from = item->column + item->length;
  // Column and length date from the build while the bytes are read now. Both ends are held within
  // the line, and an end before the start gives length 0.
  if (from > size) from = size;
  if (to > size) to = size;
  int32_t length = to > from ? to - from : 0;
  // The cut falls between characters, so that a multi-byte character is not split. With a capacity
  // of 20 and 3 bytes of number, 20 - 1 - 3 = 16 bytes remain, and the last byte is kept for the
  // zero.
  if (length > capacity - 1 - n) length = WholeCharPrefix(t, b.data + from, length, capacity - 1 - n);
  memcpy(out + n, b.data + from, (size_t)length);
  out[n + length] = 0;
  ReleaseLineBuffer(&b);
  return n + length;
}

// --- the build ---------------------------------------------------------------------------------------------

namespace {

// The start of the next line less one is the end of this one: if the next line starts at row 7,
// the result is 6. At the end of the text there may be no next line, so the result is held to the
// last row.
uint32_t LastRowOfLine(CText* t, uint32_t row) {
  uint32_t last = t->store->lastRow;
  if (row >= last) return last;
  uint32_t r = row;
  NextLineStartRow(t, &r);
  return r > last + 1 ? last : r - 1;
}

// The place of a definition in the order of the settings, which decides between two matches on one
// line. Pointers are compared, so d must come from the same settings. A definition that is not
// listed gives -1.
int DefinitionIndex(CLIST* c, const uint8_t* d) {
  int i = 0;
  for (const uint8_t* e = NextTreeWord(ListView(c->host)->settings, nullptr); e; e = NextTreeWord(ListView(c->host)->settings, e), i++)
    if (e == d) return i;
  return -1;
}

int ScanInputThunk(void* context) { return ClistInputWaiting(static_cast<CLIST*>(context)); }

uint16_t IndentWidthOfRow(ColorView* view, uint32_t row) {
  CText* t = view->text;
  TextPageStore* s = t->store;
  // The row's page may not be in memory and is loaded on demand. If that fails, the indentation
  // counts as 0 and the build goes on.
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return 0;
  int only = 0;
  int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  return (uint16_t)MeasureIndent(RowBytes(s, row), (int)RowLength(&s->rows[row]), tab, view->fullWidthSpaceBlank, &only);
}

// Bit 1 asks for function heads, bits 1 and 2 each force a full build, and bit 4 makes the build
// colour lines outside the changed range too. Shown found marks add 6, that is bits 2 and 4,
// because any line may hold a found string.
uint8_t Summary(CLIST* c) {
  ColorView* view = ListView(c->host);
  uint8_t s = view->settings->summaries.TreeKinds;
  if (view->foundHighlightOn && !(c->flags & CL_NO_FOUND_MARKS)) s |= 6;
  return s;
}

int OutlineColorMode(CLIST* c) {
  ColorView* view = ListView(c->host);
  int k = view->settings->summaries.TreeAnyKind0;
  if (view->foundHighlightOn && !(c->flags & CL_NO_FOUND_MARKS)) k = 1;
  return k ? COLOR_MODE_OUTLINE_COLORS : COLOR_MODE_OUTLINE;
}

// One COLOR_LINE serves many lines in turn. Its outline results are cleared before each pass, or a
// line without a match would still show the definition and found mark of the line before.
COLOR_LINE* ColorForOutline(ColorView* view, uint32_t row, COLOR_LINE* line, char* title, int titleSize, int mode) {
  line->outlineDefinition = nullptr;
  line->outlineTitle = title;
  line->outlineTitleSize = title ? titleSize : 0;
  line->hasFoundRun = 0;
  return ComputeColorRuns(view, row, line, nullptr, mode);
}

}  // namespace

const uint8_t* FunctionListDefinition(CLIST* c) {
  for (const uint8_t* d = NextTreeWord(ListView(c->host)->settings, nullptr); d; d = NextTreeWord(ListView(c->host)->settings, d))
    if (OutlineDefinitionKind(d) == OUTLINE_KIND_FUNCTION) return d;
  return nullptr;
}

// The build goes through the logical lines with st->cursor as the place of the next item. All that
// must outlast an interruption lives in c->treeResume and c->headScan. An empty outline also
// returns 0, so c->pending tells an interrupted build from a finished one.
int BuildOutlineTree(CLIST* c, HWND control, int allowYield) {
  if (c->kind == CLIST_BINARY) return 0;
  OUTLINE_ITEMS* store = ClistOutline(c);
  if (!store) return 0;
  ColorView* view = ListView(c->host);
  CText* t = view->text;
  uint32_t last = t->store->lastRow;
  uint8_t summary = Summary(c);
  int colorMode = OutlineColorMode(c);
  const uint8_t* functionDefinition = (summary & 1) ? FunctionListDefinition(c) : nullptr;
  char title[256];

  TREE_RESUME* st = nullptr;
  if (allowYield && c->pending && c->treeResume) {
    st = c->treeResume;
    // The saved position counts only for the row table it was taken from. If the table was
    // replaced or the build was marked stale, the work starts over, and the range of -1 makes the
    // new build a full one.
    if (c->rowTableAtPending != t->store->rows || c->stale) {
      ClearPendingBuild(c);
      st = nullptr;
      c->changedFirstRow = c->changedLastRow = -1;
    }
  } else {
    // A new state is put into c->treeResume below, so what an earlier build left behind is cleared
    // first.
    ClearPendingBuild(c);
  }
  if (!st) {
    st = static_cast<TREE_RESUME*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TREE_RESUME)));
    if (!st) return 0;
    c->treeResume = st;
    store->buildTick = GetTickCount();
    InitColorLine(&st->line);
    st->live = 1;
    // Function heads and colour-based definitions need the whole text: their builds
    // are always whole.
    st->fullBuild = c->changedFirstRow < 0 || (summary & 3) != 0;
    st->rangeFirst = c->changedFirstRow;
    st->rangeLast = c->changedLastRow < 0 ? (int32_t)last : c->changedLastRow;
    st->caretItem = -1;
    if (st->fullBuild) {
      // Only the counts are reset; the block and the pool are used again. Items and names must go
      // together, since old groupName offsets mean nothing in the emptied pool.
      store->count = 0;
      store->selection = -1;
      store->groupUsed = 0;
      OutlineInvalidatePositions(store, 0);
      st->row = 0;
      st->cursor = 0;
    } else {
      // A range build starts at the noted rows, and at the insertion index that PrepareTreeRange
      // left. With bit 4 it starts at the top, although items are still made only within the
      // range.
      st->row = (summary & 4) ? 0 : (uint32_t)st->rangeFirst;
      st->cursor = c->treeInsertionIndex;
      // The range may begin in the middle of a wrapped line, while matching works on whole logical
      // lines.
      LineStartRow(t, &st->row);
    }
    if (functionDefinition) {
      c->headScan = static_cast<HEAD_SCAN*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(HEAD_SCAN)));
      uint32_t options = (c->flags & (CL_NO_CLASS_NAME | CL_TREE_GROUPING)) ? HEAD_SPLIT_QUALIFIER : 0;
      // If the scan cannot be started, the build goes on without function heads and keeps the
      // other definitions.
      if (c->headScan && !BeginHeadScan(c->headScan, t, ClistLogicalLines(c), HEAD_SCAN_ALL, options, 0)) {
        FreeHeadScan(c->headScan);
        c->headScan = static_cast<HEAD_SCAN*>(TW_FREE(c->headScan));
      }
      if (c->headScan) {
        // One search for a head can run over much text, so the scan itself asks whether input
        // waits.
        c->headScan->inputWaiting = ScanInputThunk;
        c->headScan->inputContext = c;
      }
    }
    // Map display starts with a root item for the top of the document.
    if ((c->flags & CL_TREE_MAP) && !(c->flags & CL_TREE_GROUPING) && st->fullBuild &&
        (store->count == 0 || store->items[0].row != 0)) {
      // The root covers row 0 alone and has no definition. A heading whose region starts at row 0
      // takes its place further down.
      OUTLINE_ITEM root{};
      root.kind = 1;
      root.groupName = -1;
      root.noExpander = 1;
      root.expanded = 1;
      if (OutlineInsertItem(store, st->cursor, root)) st->cursor++;
    }
  }
  c->pending = 0;
  HEAD_SCAN* scan = c->headScan;
  uint32_t caretRow;
  ClistCaret(c, &caretRow, nullptr);

  uint32_t row = st->row;
  while (row <= last) {
    // Asked before any work on the line, so the line is done whole at the next call and no item is
    // made twice.
    if (allowYield && ClistInputWaiting(c)) {
      st->row = row;
      c->pending = 1;
      c->rowTableAtPending = t->store->rows;
      c->stale = 0;
      return 0;
    }
    bool inRange = st->fullBuild || ((int32_t)row >= st->rangeFirst && (int32_t)row <= st->rangeLast);
    bool headHere = false;
    if (scan && !st->scanDone) {
      // The scan runs ahead of the lines: a head found at row 12 is held while the lines before it
      // pass, and only a head that lies before row makes the scan go on.
      while (!st->scanDone && (!st->headFetched || scan->headRow < row)) {
        int r = FindNextHead(scan, allowYield);
        if (r == HEAD_INPUT_WAITING) {
          // The head for this line is not yet known, so the same row is saved and its work begins
          // again at the next call, with the scan where it stopped.
          st->row = row;
          st->scanInterrupted = 1;
          c->pending = 1;
          c->rowTableAtPending = t->store->rows;
          c->stale = 0;
          return 0;
        }
        st->scanInterrupted = 0;
        if (r == HEAD_END) st->scanDone = 1, st->headFetched = 0;
        else st->headFetched = 1;
      }
      headHere = st->headFetched && scan->headRow == row && inRange;
    }
    uint32_t next = LastRowOfLine(t, row) + 1;
    COLOR_LINE* line = nullptr;
    if (inRange || (summary & 4)) {
      int mode = colorMode;
      // For definitions that skip comments, the line is coloured in the mode with colours, because
      // its runs decide below whether the name counts.
      if (headHere && (OutlineDefinitionOptions(functionDefinition) & OUTLINE_SKIP_COMMENTS))
        mode = COLOR_MODE_OUTLINE_COLORS;
      line = ColorForOutline(view, row, &st->line, title, 255, mode);
    }
    const uint8_t* winner = nullptr;
    int32_t column = 0, length = 0;
    uint16_t order = 0;
    const char* group = nullptr;
    int groupLength = 0;
    const uint8_t* lineMatch = inRange && line ? line->outlineDefinition : nullptr;
    if (headHere) {
      // A head whose name overlaps no live run is dropped. The line can still give an item through
      // a match of its own.
      bool dropped = !OverlapsLiveRun(functionDefinition, line ? line->runs : nullptr, line ? line->count : 0,
                                      (int32_t)scan->nameColumn, scan->nameLength);
      if (!dropped) {
        if (lineMatch && DefinitionIndex(c, lineMatch) < DefinitionIndex(c, functionDefinition)) {
          // A definition listed before the function-list definition wins.
        } else {
          winner = functionDefinition;
          column = (int32_t)scan->nameColumn;
          length = scan->nameLength;
          order = IndentWidthOfRow(view, row);
          group = scan->qualifier;
          groupLength = (int)strlen(scan->qualifier);
          lineMatch = nullptr;
        }
      }
    }
    // Reached without a function head, but also when the head was dropped or came later in the
    // settings than the line's own definition.
    if (!winner && lineMatch) {
      winner = lineMatch;
      column = line->outlinePosition;
      length = (int32_t)line->outlineLength;
      order = (uint16_t)line->outlineLevel;
      if (line->outlineTitleSize > 0) {
        group = title;
        groupLength = line->outlineTitleSize;
      }
    }
    bool made = false;
    if (winner) {
      // The sum is made in 64 bits, so an offset of -2 at row 1 gives -1 and no heading instead of
      // a huge row. With offset -2 at row 10 the heading is 8 and the region runs from 8 to the
      // end of the line at 10.
      int64_t h = (int64_t)row + OutlineDefinitionRowOffset(winner);
      if (h >= 0 && h <= (int64_t)last) {
        uint32_t heading = (uint32_t)h;
        uint32_t s = row < heading ? row : heading;
        uint32_t e = LastRowOfLine(t, row > heading ? row : heading);
        uint8_t found = line ? line->hasFoundRun : 0;
        bool passed = false;
        if (!st->fullBuild && (int32_t)heading > st->rangeLast) {
          while (st->cursor < store->count && store->items[st->cursor].row < heading) OutlineDeleteItem(store, st->cursor);
          if (st->cursor < store->count && store->items[st->cursor].row == heading) {
            // The heading already has its item from the same definition, beyond the changed rows.
            // It is kept together with its expansion state, and the cursor steps past it.
            if (store->items[st->cursor].definition == winner) {
              store->items[st->cursor].found = found;
              st->cursor++;
              passed = true;
            } else {
              OutlineDeleteItem(store, st->cursor);
            }
          }
        }
        bool absorbed = passed;
        if (!absorbed && st->cursor > 0 && store->items[st->cursor - 1].regionEnd >= s) {
          OUTLINE_ITEM& before = store->items[st->cursor - 1];
          if (before.kind == 1 && !before.definition && s == 0) {
            OutlineDeleteItem(store, --st->cursor);
          } else if (before.row < s) {
            before.regionEnd = e;
            before.found |= found;
            absorbed = true;
          } else {
            s = before.regionStart;
            OutlineDeleteItem(store, --st->cursor);
          }
        }
        // Items behind the cursor are those a range build left standing. If the next one's heading
        // lies below the new region, it takes the region over; otherwise the new item replaces it
        // and inherits its end.
        if (!absorbed && st->cursor < store->count && store->items[st->cursor].regionStart <= e) {
          OUTLINE_ITEM& after = store->items[st->cursor];
          if (e < after.row) {
            after.regionStart = s;
            after.found |= found;
            absorbed = true;
          } else {
            e = after.regionEnd;
            OutlineDeleteItem(store, st->cursor);
          }
        }
        if (!absorbed) {
          uint32_t options = OutlineDefinitionOptions(winner);
          OUTLINE_ITEM item{};
          item.kind = (options & OUTLINE_PAIR_END) ? 1 : 0;
          item.level = (uint16_t)OutlineDefinitionLevel(winner);
          item.row = heading;
          item.regionStart = s;
          item.regionEnd = e;
          // The title belongs to the line that matched, which is not the heading's own line when
          // the definition has a row offset.
          item.titleRow = row;
          item.column = column;
          item.length = length;
          item.definition = winner;
          item.groupName = OutlineInternGroup(store, group, groupLength);
          item.order = order;
          item.noExpander = (options & OUTLINE_NO_EXPANDER) ? 1 : 0;
          item.found = found;
          item.expanded = (options & (OUTLINE_NO_EXPANDER | OUTLINE_EXPANDED)) ? 1 : 0;
          // The first heading below the caret shows that the item before it holds the caret. With
          // the caret on row 40 and headings at 10, 30 and 50, the cursor is 2 when 50 comes, so
          // item 1 is noted.
          if (st->caretItem < 0 && heading > caretRow) st->caretItem = st->cursor > 0 ? st->cursor - 1 : 0;
          if (OutlineInsertItem(store, st->cursor, item)) st->cursor++;
        }
        made = true;
      }
    }
    // A found string in a line that made no heading marks the item above it, so the tree shows
    // where hits lie.
    if (!made && line && line->hasFoundRun && st->cursor > 0) {
      OUTLINE_ITEM& holder = store->items[st->cursor - 1];
      if (holder.row == row) holder.found = 1;
      else holder.found |= 1;
    }
    // A range build is done once its last line is through. With bit 4 it goes on to the end for
    // the found marks.
    if (!st->fullBuild && !(summary & 4) && (int32_t)next > st->rangeLast) {
      row = next;
      break;
    }
    row = next;
  }

  // Finish.
  if (summary & 3)
    while (store->count > st->cursor) OutlineDeleteItem(store, store->count - 1);
  OutlineInvalidatePositions(store, 0);
  c->changedFirstRow = c->changedLastRow = -1;
  // When no heading lay below the caret, caretItem is still -1. A full build has cleared the
  // selection by then, so the last item is taken; a range build keeps the selection it had.
  if (st->caretItem >= 0 && st->caretItem < store->count) store->selection = st->caretItem;
  else if (store->selection < 0 && store->count > 0) store->selection = store->count - 1;
  int count = store->count;
  c->pending = 0;
  c->scrollToSelection = 0;
  c->firstTreeBuildDone = 1;
  ClearPendingBuild(c);
  if (c->kind == CLIST_TREE && control) TreeInfoSyncFromOutline(control);
  return count;
}

void PrepareTreeRange(CLIST* c, HWND control) {
  (void)control;
  OUTLINE_ITEMS* s = c->outline;
  if (!IsTreeMode(c) || !s || c->changedFirstRow < 0) return;
  // Unlike in the build, a missing last row stands here for the first row alone.
  int32_t first = c->changedFirstRow, lastRow = c->changedLastRow < 0 ? first : c->changedLastRow;
  int deletedAt = -1;
  for (int i = 0; i < s->count;) {
    const OUTLINE_ITEM& it = s->items[i];
    // The range grows while the items are tested, so one item can bring in the next. With a range
    // of 20 to 22 and regions 18 to 20 and 22 to 25, both items go and the range becomes 18 to 25.
    if ((int32_t)it.regionStart <= lastRow && (int32_t)it.regionEnd >= first) {
      if ((int32_t)it.regionStart < first) first = (int32_t)it.regionStart;
      if ((int32_t)it.regionEnd > lastRow) lastRow = (int32_t)it.regionEnd;
      if (deletedAt < 0) deletedAt = i;
      OutlineDeleteItem(s, i);
      continue;
    }
    i++;
  }
  int index = deletedAt;
  if (index < 0) {
    // Nothing was deleted, so the place is sought: behind the last item whose region starts at or
    // before the range. With starts 3, 10 and 30 and a first row of 15, the index is 2.
    index = s->count;
    if (s->count == 0 || (int32_t)s->items[0].regionStart > first) index = 0;
    else
      for (int i = 0; i < s->count; i++)
        if ((int32_t)s->items[i].regionStart <= first && (i + 1 == s->count || (int32_t)s->items[i + 1].regionStart > first)) {
          index = i + 1;
          break;
        }
  }
  c->changedFirstRow = first;
  c->changedLastRow = lastRow;
  c->treeInsertionIndex = index;
  // The item before the gap is counted in as well. For index 0 the resulting -1 is raised to 0 by
  // the call.
  OutlineInvalidatePositions(s, index - 1);
}

void AdjustTreeAfterEdit(CLIST* c, HWND control, uint32_t row, int32_t delta) {
  (void)control;
  OUTLINE_ITEMS* s = c->outline;
  if (!IsTreeMode(c) || c->kind == CLIST_BINARY || delta == 0) return;
  // Moves one end of a noted range, where a negative end means no range. When rows 10 to 12 go
  // (row 10, delta -3), an end at 15 becomes 12 and an end at 11 falls back to 10.
  auto shiftEnd = [&](int32_t* end) {
    if (*end < 0) return;
    if (delta < 0) {
      uint32_t removedEnd = row - (uint32_t)delta;   // one past the removed rows
      if ((uint32_t)*end >= removedEnd) *end += delta;
      else if ((uint32_t)*end >= row) *end = (int32_t)row;
    } else if ((uint32_t)*end >= row) {
      *end += delta;
    }
  };
  if (s) {
    if (delta < 0) {
      uint32_t removedEnd = row - (uint32_t)delta;
      for (int i = 0; i < s->count;) {
        OUTLINE_ITEM& it = s->items[i];
        // The item lies wholly behind the removed rows and just moves up. Adding the negative
        // delta to an unsigned row wraps round to the right value.
        if (it.regionStart >= removedEnd) {
          it.row += delta;
          it.titleRow += delta;
          it.regionStart += delta;
          it.regionEnd += delta;
          OutlineInvalidatePositions(s, i);
        } else if (it.regionEnd >= row) {
          // Its region reaches into the removed rows.
          int32_t start = (int32_t)it.regionStart, end = (int32_t)it.regionEnd;
          if (start < (int32_t)row && (c->changedFirstRow < 0 || start < c->changedFirstRow)) c->changedFirstRow = start;
          if ((uint32_t)end >= removedEnd) {
            int32_t shifted = end + delta;
            if (c->changedLastRow < shifted) c->changedLastRow = shifted;
          }
          OutlineDeleteItem(s, i);
          // The next item has slid into place i, so i must not advance.
          continue;
        }
        i++;
      }
    } else {
      for (int i = 0; i < s->count; i++) {
        OUTLINE_ITEM& it = s->items[i];
        if (it.regionStart > row) {
          it.row += delta;
          it.titleRow += delta;
          it.regionStart += delta;
          it.regionEnd += delta;
          OutlineInvalidatePositions(s, i);
        } else if (it.regionEnd >= row) {
          if (it.row >= row) it.row += delta;
          if (it.titleRow >= row) it.titleRow += delta;
          it.regionEnd += delta;
          OutlineInvalidatePositions(s, i);
        }
      }
    }
  }
  shiftEnd(&c->changedFirstRow);
  shiftEnd(&c->changedLastRow);
  if (c->treeResume) {
    // An interrupted range build keeps its own copy of the range, which has to follow the edit as
    // well.
    shiftEnd(&c->treeResume->rangeFirst);
    shiftEnd(&c->treeResume->rangeLast);
  }
  if (c->headScan) {
    // The scan read the text before the edit: the pending build starts again.
    FreeHeadScan(c->headScan);
    c->headScan = static_cast<HEAD_SCAN*>(TW_FREE(c->headScan));
    // The lost scan cannot be taken up again, and the mark makes the next BuildOutlineTree drop
    // its saved state.
    if (c->pending) c->stale = 1;
  }
  // The inserted rows, or the row where the deletion closed up, are noted for the next range
  // build: row 10 with delta 3 notes 10 to 12.
  if (delta > 0) NoteChangedRows(c, (int32_t)row, (int32_t)row + delta - 1);
  else NoteChangedRows(c, (int32_t)row, (int32_t)row);
  if (c->kind == CLIST_TREE && control) TreeInfoSyncFromOutline(control);
}

namespace {

// Every item's rows through convert; the region end of a line becomes the last row of
// the line when converting to rows.
void ConvertItemRows(CLIST* c, uint32_t (*convert)(CText*, uint32_t), bool toRows) {
  OUTLINE_ITEMS* s = c->outline;
  CText* t = ClistText(c);
  // Only rows are converted. Column and length count within the logical line, which a new layout
  // does not change.
  for (int i = 0; i < s->count; i++) {
    OUTLINE_ITEM& it = s->items[i];
    it.row = convert(t, it.row);
    it.titleRow = convert(t, it.titleRow);
    it.regionStart = convert(t, it.regionStart);
    it.regionEnd = toRows ? LastRowOfLine(t, convert(t, it.regionEnd)) : convert(t, it.regionEnd);
  }
}

}  // namespace

// Until TreeLinesToRows has run, the items hold line numbers in their row fields and must not be
// used as rows.
void TreeRowsToLines(CLIST* c, HWND control) {
  (void)control;
  if (!IsTreeMode(c) || !c->outline) return;
  ConvertItemRows(c, RowToLineNumber, false);
  // An interrupted build saved a row of the old layout, so it cannot be taken up again.
  if (c->pending) {
    c->stale = 1;
    c->changedFirstRow = 0;
    c->changedLastRow = (int32_t)ClistLastRow(c);
  }
}

void TreeLinesToRows(CLIST* c, HWND control) {
  (void)control;
  if (!IsTreeMode(c) || !c->outline) return;
  ConvertItemRows(c, LineNumberToRow, true);
  // A line may now take more or fewer rows than before, so no position can be kept.
  OutlineInvalidatePositions(c->outline, 0);
}

// The search goes up from row to the nearest heading line and down to the next one, within the
// function that holds row if functions count as entries. outFound may be null; it is only set to 1
// and not cleared, so the caller must give it a start value.
void TreeEntryLineRange(CLIST* c, uint32_t row, uint32_t* outFirst, uint32_t* outEnd, int* outFound,
                        int allDefinitions) {
  ColorView* view = ListView(c->host);
  CText* t = view->text;
  uint32_t last = t->store->lastRow;
  uint8_t summary = Summary(c);
  const uint8_t* fd = FunctionListDefinition(c);
  uint32_t lower = 0, upper = last;
  if ((summary & 1) && fd && !(OutlineDefinitionOptions(fd) & OUTLINE_NOT_ENTRY)) {
    uint32_t r = row, start = 0, end = last;
    int found = 0;
    BuildFunctionList(c, FL_CONTAINING, nullptr, 0, &r, &start, &end, &found);
    lower = start;
    upper = end;
  }
  int mode = OutlineColorMode(c);
  COLOR_LINE line;
  InitColorLine(&line);
  // Colours one line without asking for its title. Definitions marked as no entry count only when
  // allDefinitions is set.
  auto matches = [&](uint32_t r) {
    ColorForOutline(view, r, &line, nullptr, 0, mode);
    const uint8_t* d = line.outlineDefinition;
    return d && (allDefinitions || !(OutlineDefinitionOptions(d) & OUTLINE_NOT_ENTRY));
  };
  uint32_t first = lower;
  uint32_t r = row;
  LineStartRow(t, &r);
  for (;;) {
    // The lower bound is not tested itself; it stands as the result when no heading is met above
    // it.
    if (r <= lower) break;
    if (matches(r)) {
      first = r;
      if (outFound) *outFound = 1;
      break;
    }
    // Tested before the decrement, because the unsigned row would wrap at 0. One row back lies in
    // the previous line, and LineStartRow then goes to that line's start.
    if (r == 0) break;
    r--;
    LineStartRow(t, &r);
  }
  LineStartRow(t, &first);
  uint32_t end = upper;
  // The line of row itself belongs to this entry, so the search for the end begins with the next
  // line.
  uint32_t n = LastRowOfLine(t, row) + 1;
  while (n <= last && n < upper) {
    if (matches(n)) {
      end = n;
      break;
    }
    n = LastRowOfLine(t, n) + 1;
  }
  LineStartRow(t, &end);
  FreeColorLine(&line);
  *outFirst = first;
  *outEnd = end;
}
