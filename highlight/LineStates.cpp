// Lexer states at the start of every logical line, kept in the row table: bit
// 0x400000 marks a valid state, bits 24-31 hold it. States are filled lazily, from the
// nearest line whose state is known up to the line that is needed.
#include "highlight/ColorEngine.h"

#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "text/Rows.h"

void AllocRegionStacks(ColorView* view) {
  InitRegionStack(&view->stacks[0], view);
  InitRegionStack(&view->stacks[1], view);
  view->activeStack = &view->stacks[1];
}

void FreeRegionStacks(ColorView* view) {
  FreeRegionStack(&view->stacks[0]);
  FreeRegionStack(&view->stacks[1]);
}

void ResetRegionStacks(ColorView* view) {
  FreeRegionStack(&view->stacks[0]);
  FreeRegionStack(&view->stacks[1]);
  view->ifdefListColored = 0;
}

void SetLineState(CText* t, uint32_t first, uint32_t end, uint32_t state) {
  for (uint32_t r = first; r < end && r <= t->store->lastRow; r++)
    t->rows[r].flags = (t->rows[r].flags & 0x00FFFFFFu) | ROW_COLOR_VALID | ((state & 0xFF) << 24);
}

// The line's text for a pass: in place when contiguous, else joined in a scratch buffer
// (up to 8176 bytes) or the view's grow-only block. Null when the block cannot be had.
static const char* LineTextForState(ColorView* view, const GatheredLine& g, LineBuffer* scratch) {
  TextPageStore* s = view->text->store;
  if (g.contiguous) return RowBytes(s, g.first);
  if (g.length <= 8176) {
    if (!AcquireLineBuffer(scratch, 8192)) return nullptr;
    JoinRows(view, g.first, g.end, scratch->data);
    return scratch->data;
  }
  if ((uint32_t)g.length + 16 > view->joinSize) {
    if (view->joinBlock) {
      TW_FREE(view->joinBlock);
      view->joinBlock = nullptr;
      view->joinSize = 0;
    }
    uint32_t size = ((uint32_t)g.length + 65551) / 65536 * 65536;
    view->joinBlock = static_cast<HLOCAL>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, size));
    if (!view->joinBlock) {
      TW_INTERNAL_ERROR("the join block of a long line");
      return nullptr;
    }
    view->joinSize = size;
  }
  char* block = static_cast<char*>(view->joinBlock);
  JoinRows(view, g.first, g.end, block);
  return block;
}

uint32_t UpdateLineStates(ColorView* view, uint32_t row) {
  if (!KeepsLineState(view)) return 0;
  CText* t = view->text;
  uint32_t last = LastRowIndex(t);
  if (row > last) row = last;
  HilightLangPass pass = g_apfnHilightLang[HighlightType(view)];
  RowEntry* rows = t->rows;
  uint32_t s = row;
  while (s > 0 && !((rows[s - 1].flags & ROW_LINE_END) && (rows[s].flags & ROW_COLOR_VALID))) s--;
  if (KeepsOpenRegions(view)) {
    while (s != 0 && IsNestedState(RowStateByte(rows[s].flags))) {
      s = FirstRowOfLine(t, s - 1);
      rows[s].flags &= ~ROW_COLOR_VALID;
    }
  }
  uint32_t st = s == 0 ? 0 : RowStateByte(rows[s].flags);
  int64_t lastLexed = -1;
  for (;;) {
    GatheredLine g;
    GatherLine(view, s, &g);
    SetLineState(t, g.first, g.end, st);
    if (g.end > row || g.end > last) break;
    LineBuffer scratch;
    const char* text = LineTextForState(view, g, &scratch);
    if (!text) break;   // the state reached so far stands
    st = pass(st, text, text + g.length, nullptr, view, g.first) & 0xFF;
    ReleaseLineBuffer(&scratch);
    lastLexed = g.first;
    s = g.end;
  }
  if (KeepsOpenRegions(view) && lastLexed >= 0) SetRegionEndRows(view->activeStack, (uint32_t)lastLexed);
  return st;
}

int RecheckNextLineState(ColorView* view, uint32_t row) {
  if (!KeepsLineState(view)) return 0;
  CText* t = view->text;
  uint32_t next = row;
  NextLineStartRow(t, &next);
  if (next > LastRowIndex(t)) return 0;
  RowEntry* rows = t->rows;
  bool wasValid = (rows[next].flags & ROW_COLOR_VALID) != 0;
  uint32_t old = RowStateByte(rows[next].flags);
  rows[next].flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
  uint32_t st = UpdateLineStates(view, next);
  if (wasValid && st == old && !(KeepsOpenRegions(view) && IsNestedState(st))) return 0;
  ClearColorStateFrom(t, next);
  return 1;
}

// Before a nested state of a type with open regions is used, make sure the region
// stack still describes it; otherwise drop states back to a line that is not nested.
static void WalkBackOverNested(ColorView* view, uint32_t f) {
  CText* t = view->text;
  RowEntry* rows = t->rows;
  int type = HighlightType(view);
  const ListSummaries& sum = view->settings->summaries;
  bool nestingDefs = type == 27 && sum.MultiAnyRangeBits;
  while (f != 0) {
    uint32_t flags = rows[f].flags;
    uint32_t state = RowStateByte(flags);
    REGION_STACK* st = view->activeStack;
    if (nestingDefs) {
      int level = (state >> 4) & 7;
      if ((flags & ROW_COLOR_VALID) && IsNestedState(state) && level < st->depth &&
          st->startRows[level] <= (int32_t)f && (int32_t)f <= st->endRows[level]) {
        st->depth = level + 1;
        return;
      }
    } else if (st->startRows[0] <= (int32_t)f && (int32_t)f <= st->endRows[0]) {
      return;
    }
    if (!IsNestedState(state)) return;
    rows[f].flags &= ~ROW_COLOR_VALID;
    f = FirstRowOfLine(t, f - 1);
    rows[f].flags &= ~ROW_COLOR_VALID;
  }
}

uint32_t RunLanguagePass(ColorView* view, uint32_t f, const char* text, int32_t length, COLOR_LINE* line) {
  int type = HighlightType(view);
  HilightLangPass pass = g_apfnHilightLang[type];
  CText* t = view->text;
  uint32_t start = 0;
  if (KeepsLineState(view)) {
    if (KeepsOpenRegions(view) && f != 0 && !(type == 27 && view->settings->summaries.MultiEndWeight <= 1))
      WalkBackOverNested(view, f);
    if (!(t->rows[f].flags & ROW_COLOR_VALID)) UpdateLineStates(view, f);
    start = RowStateByte(t->rows[f].flags);
  }
  uint32_t last = LastRowIndex(t);
  if (f == last && length >= 5 && length >= (int32_t)RowLength(&t->rows[f])) length -= 5;
  uint32_t s = pass(start, text, text + length, line, view, f) & 0xFF;
  if (KeepsOpenRegions(view) && s != 0) SetRegionEndRows(view->activeStack, f);
  return s;
}
