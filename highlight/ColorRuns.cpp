/*
 * Builds and edits the runs of one logical line and picks out those of a display row. A line is
 * reset to a single Normal run; each overlay operation then calls Prepare, which clips the range,
 * reserves room and cuts a run at its start, and the operation cuts at the range's end and changes
 * the runs between. Classes compete by g_abColorPriority, while flags are added to whatever the
 * run already has. SelectRowRuns belongs after the overlays, because a split does not adjust the
 * selected window. When memory runs out, a line falls back to a static two-entry array that cannot
 * be split.
 */
#include "highlight/ColorRuns.h"

#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorView.h"
#include "highlight/EngineInternal.h"
#include "platform/CheckedAlloc.h"
#include "platform/MessageBoxHook.h"
#include "platform/EnvSwitchBits.h"
#include "text/Rows.h"

// A class wins only with a strictly higher priority, so classes at 0, Normal among them, never
// displace another. A comment (16) beats a string (10) whichever is added first.
const uint8_t g_abColorPriority[64] = {
    0,  0,  0,  16, 2,  19, 12, 3,  20, 13, 0,  18, 17, 11, 11, 11,   // 0-15
    29, 0,  0,  0,  10, 18, 4,  5,  0,  1,  16, 23, 0,  6,  7,  8,    // 16-31
    9,  21, 22, 14, 15, 10,                                            // 32-37
};

int g_fHighlightDisabled;

namespace {

// Stands in for the run block once highlighting is disabled.
COLOR_RUN s_disabledRuns[2];

// Each overlay operation remembers where its last search ended.
int s_hintRange, s_hintFlags, s_hintMarker;

const char kNoMemoryText[] =
    "Nou enough memory.\nHighlight and unicode text will be disabled.\nPlease backup, and end the program "
    "promptly if it is possible.";

// The static array was never locked, so a line reading it has no lock to give back. Call this
// before runs is replaced or cleared, since the test depends on it.
void UnlockRunBlock(COLOR_LINE* line) {
  if (line->runBlock && line->runs && line->runs != s_disabledRuns) CheckedUnlock(line->runBlock, __FILE__, __LINE__);
}

// Switches the window's highlighting off for good after run memory ran out.
void DisableAfterNoMemory(COLOR_LINE* line) {
  g_fHighlightDisabled = 1;
  ColorView* view = line->owner;
  if (view) {
    // Both view fields are forced only for the length of the SwitchHighlightingOff call and then
    // put back.
    uint8_t state = view->windowState, dialog = view->slowDialogOpen;
    view->windowState = 2;
    view->slowDialogOpen = 1;
    SwitchHighlightingOff(view);
    view->windowState = state;
    view->slowDialogOpen = dialog;
  }
  UnlockRunBlock(line);
  if (line->runBlock) TW_FREE(line->runBlock);
  line->runBlock = nullptr;
  line->capacity = 0;
  line->runs = s_disabledRuns;
  memset(s_disabledRuns, 0, sizeof s_disabledRuns);
  s_disabledRuns[1].start = line->resetLength;
  line->count = 1;
  line->rowRuns = nullptr;
  line->rowRunCount = 0;
  line->painterByte = line->painterColumn = line->painterRun = 0;
  PlatformMessageBoxA(nullptr, kNoMemoryText, nullptr, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

const ColorEntry* EntryOf(const COLOR_LINE* line, int cls) {
  return line->owner ? GetConfiguredColorEntry(&line->owner->colors, cls) : nullptr;
}

// The three components a class's colour entry sets (no table: all three).
void ComponentsSet(const COLOR_LINE* line, int cls, bool set[3]) {
  // A colour of 0xFFFFFFFF or a style of 11 means that the entry leaves this component alone, so a
  // lower class can show through.
  const ColorEntry* e = EntryOf(line, cls);
  set[0] = !e || e->text != 0xFFFFFFFFu;
  set[1] = !e || e->back != 0xFFFFFFFFu;
  set[2] = !e || e->style != 11;
}

// A component's class never outranks the run's own class, so a winning class may overwrite its
// components unchecked. A losing class can still fill a component the winner left unset: a comment
// without a background keeps the background of a weaker line highlight, in whichever order the two
// arrive.
void ApplyClass(COLOR_RUN* r, int cls, const bool set[3]) {
  int p = g_abColorPriority[cls];
  uint8_t* components[3] = {&r->textClass, &r->backClass, &r->styleClass};
  if (g_abColorPriority[r->attribute & CLASS_MASK] < p) {
    r->attribute = (r->attribute & ~CLASS_MASK) | (uint32_t)cls;
    for (int i = 0; i < 3; i++)
      if (set[i]) *components[i] = (uint8_t)cls;
  } else {
    for (int i = 0; i < 3; i++)
      if (set[i] && g_abColorPriority[*components[i] & CLASS_MASK] < p) *components[i] = (uint8_t)cls;
  }
}

// Run i duplicated; the copy starts at `at` (runs[i].start < at < runs[i+1].start).
void SplitRun(COLOR_LINE* line, int i, int32_t at) {
  // Runs i to count move up, end run included, so a free slot must exist behind the end run. The
  // copy inherits flags, component classes and marker slot.
  memmove(&line->runs[i + 1], &line->runs[i], sizeof(COLOR_RUN) * (size_t)(line->count - i + 1));
  line->count++;
  line->runs[i + 1].start = at;
}

int FindRun(const COLOR_LINE* line, int* hint, int32_t begin) {
  // The hint may stem from another line, so it counts only when it names a run at or before begin;
  // otherwise the search restarts at 0.
  int i = (*hint < line->count && line->runs[*hint].start <= begin) ? *hint : 0;
  while (i < line->count && line->runs[i + 1].start <= begin) i++;
  *hint = i;
  return i;
}

// Clip, make room, find the run holding begin and split it there. -1: nothing to do;
// -2: no memory; else the index of the run that starts at begin.
int Prepare(COLOR_LINE* line, int* hint, int32_t* begin, int32_t* end) {
  // The clipped range goes back to the caller through the pointers. An empty range or an empty
  // line gives -1, which the operations report as success.
  if (*begin >= *end) return -1;
  if (*begin < line->runs[0].start) *begin = line->runs[0].start;
  if (*end > line->runs[line->count].start) *end = line->runs[line->count].start;
  if (*begin >= *end) return -1;
  if (!EnsureRunCapacity(line)) return -2;
  int i = FindRun(line, hint, *begin);
  if (line->runs[i].start < *begin) {
    SplitRun(line, i, *begin);
    i++;
    *hint = i;
  }
  return i;
}

}  // namespace

// --- the run array ----------------------------------------------------------------------------------

void InitColorLine(COLOR_LINE* line) {
  // Pointers are cleared without being freed, so use this only on a line that owns nothing. Apart
  // from slot 0, markerRefs keeps its old contents.
  memset(line, 0, offsetof(COLOR_LINE, markerRefs));
  line->markerRefs[0] = 0;
}

void FreeColorLine(COLOR_LINE* line) {
  UnlockRunBlock(line);
  if (line->runBlock) TW_FREE(line->runBlock);
  line->runBlock = nullptr;
  line->runs = nullptr;
  line->capacity = 0;
  line->rowRuns = nullptr;
  line->count = 0;
  line->outlineDepth = 0;
  if (line->outlineStack) line->outlineStack = static_cast<const uint8_t**>(TW_FREE(line->outlineStack));
}

void ResetColorLine(COLOR_LINE* line, ColorView* owner, int32_t length) {
  line->owner = owner;
  line->resetLength = length;
  // With count at 0 the request below is for three runs, so a block from an earlier line is
  // reused. The fields text and length are not set here.
  line->count = 0;
  if (g_fHighlightDisabled) {
    UnlockRunBlock(line);
    if (line->runBlock) TW_FREE(line->runBlock);
    line->runBlock = nullptr;
    line->capacity = 0;
    line->runs = s_disabledRuns;
  } else if (!EnsureRunCapacity(line)) {
    // The out-of-memory handling has put the line on the static array.
  }
  memset(line->runs, 0, sizeof(COLOR_RUN) * 2);
  line->runs[1].start = length;
  line->count = 1;
  line->combiningSplit = 0;
  line->lineClass = CLASS_NONE;
}

int EnsureRunCapacity(COLOR_LINE* line) {
  // The static array holds one run and its end run, so a split would write past it.
  if (line->runs == s_disabledRuns && g_fHighlightDisabled) return 0;
  // An overlay operation reserves once and then splits at most twice, at begin and at end: that
  // makes count + 2 runs plus the end run.
  if (line->runBlock && line->count + 3 <= line->capacity) return 1;
  uint32_t needed = (uint32_t)(line->count + 3) * sizeof(COLOR_RUN);
  // Growth goes in steps that widen with size. A new line needs 48 bytes and gets 8192, or 512
  // runs; at count 510 the need is 8208 bytes, which rounds up to 16384.
  uint32_t step = needed < 0x10000 ? 0x2000 : needed < 0x100000 ? 0x10000 : 0x100000;
  uint32_t bytes = (needed + step - 1) / step * step;
  HLOCAL block;
  if (line->runBlock) {
    UnlockRunBlock(line);
    block = static_cast<HLOCAL>(TW_REALLOC(line->runBlock, bytes + sizeof(COLOR_RUN), LMEM_MOVEABLE));
    if (!block) {
      // The old block is still valid; lock it again so the line stays readable.
      line->runs = static_cast<COLOR_RUN*>(CheckedLock(line->runBlock, __FILE__, __LINE__));
    }
  } else {
    block = static_cast<HLOCAL>(TW_ALLOC(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes + sizeof(COLOR_RUN)));
  }
  COLOR_RUN* runs = block ? static_cast<COLOR_RUN*>(CheckedLock(block, __FILE__, __LINE__)) : nullptr;
  if (!runs) {
    if (block && block != line->runBlock) TW_FREE(block);
    DisableAfterNoMemory(line);
    return 0;
  }
  // Re-base the selected row's window into the moved array.
  if (line->rowRuns && line->runs && line->runs != s_disabledRuns)
    line->rowRuns = runs + (line->rowRuns - line->runs);
  // The old runs pointer is replaced only now, because the re-base above needs it to work out the
  // window's index.
  line->runBlock = block;
  line->runs = runs;
  line->capacity = (int32_t)(bytes / sizeof(COLOR_RUN));
  return 1;
}

int AddColorRange(COLOR_LINE* line, int cls, int32_t begin, int32_t end) {
  cls &= CLASS_MASK;
  // Tested before Prepare clips end. The class is recorded even when it loses on priority or the
  // range turns out empty.
  if (end >= line->length) line->endClass = cls;
  int i = Prepare(line, &s_hintRange, &begin, &end);
  if (i == -1) return 1;
  if (i == -2) return 0;
  bool set[3];
  ComponentsSet(line, cls, set);
  int p = g_abColorPriority[cls];
  // Read after Prepare, which may have moved the array.
  COLOR_RUN* runs = line->runs;
  // The range ends inside the run it starts in: 5-12 on a single run 0-20 is cut at 5 by Prepare
  // and at 12 here, and only the middle run is coloured.
  if (end < runs[i + 1].start) {
    SplitRun(line, i, end);
    ApplyClass(&line->runs[i], cls, set);
    return 1;
  }
  // The range reaches further runs. With runs 0-10 and 10-20 and a range of 5-15, 5-10 gets the
  // class first; then 10-20 is cut at 15 if the class outranks it, and otherwise stays whole.
  for (int k = i; k < line->count; k++) {
    int32_t next = line->runs[k + 1].start;
    if (next <= end) {
      ApplyClass(&line->runs[k], cls, set);
      if (next == end) break;
      continue;
    }
    // end falls inside run k
    if (g_abColorPriority[line->runs[k].attribute & CLASS_MASK] < p) {
      SplitRun(line, k, end);
      ApplyClass(&line->runs[k], cls, set);
    }
    break;
  }
  return 1;
}

int AddRunFlags(COLOR_LINE* line, uint32_t flags, int32_t begin, int32_t end) {
  ColorView* view = line->owner;
  // Under this setting, flags other than the selection are stored only for ranges touching the row
  // given to SetRowBounds, which must therefore have been called before. A skipped range counts as
  // success.
  if (view && view->settings && (view->settings->fields.env.SpecialFlags & SPECIAL_CAREFUL_MEMORY) && !(flags & RUN_SELECTED)) {
    if (end <= line->rowStart || begin >= line->rowEnd) return 1;
  }
  int i = Prepare(line, &s_hintFlags, &begin, &end);
  if (i == -1) return 1;
  if (i == -2) return 0;
  if (end < line->runs[i + 1].start) SplitRun(line, i, end);
  int k = i;
  for (;; k++) {
    if (line->runs[k + 1].start > end) SplitRun(line, k, end);
    line->runs[k].attribute |= flags;
    // An edge marks the start of a range, so runs after the first lose theirs, including one just
    // set from flags.
    if (k > i) line->runs[k].attribute &= ~RUN_EDGE;
    if (line->runs[k + 1].start >= end) break;
  }
  if (k > i && !(flags & RUN_EDGE)) line->runs[i].attribute &= ~RUN_EDGE;
  COLOR_RUN* after = &line->runs[k + 1];
  // A marked run directly behind the range gets an edge of its own, or loses it when the range is
  // zero-width. The end run is left out.
  if (k + 1 < line->count && (after->attribute & RUN_MARKER)) {
    if (flags & RUN_ZERO_WIDTH) after->attribute &= ~RUN_EDGE;
    else after->attribute |= RUN_EDGE;
  }
  return 1;
}

int AddMarkerRange(COLOR_LINE* line, uint32_t flags, int32_t begin, int32_t end, int slot) {
  slot &= MARKER_SLOTS - 1;
  // The caller fills the slot before the call. The copy is needed because the loop may rewrite the
  // slot while later runs still combine with the original reference.
  uint64_t ref = line->markerRefs[slot];
  int i = Prepare(line, &s_hintMarker, &begin, &end);
  if (i == -1) return 1;
  if (i == -2) return 0;
  if (end < line->runs[i + 1].start) SplitRun(line, i, end);
  for (int k = i;; k++) {
    if (line->runs[k + 1].start > end) SplitRun(line, k, end);
    COLOR_RUN* r = &line->runs[k];
    if (flags & RUN_MARKER) r->attribute &= ~RUN_POINT_MARKER;
    // The run can name one slot only, so the slot takes both references: the marker already there
    // in the low half, the point marker in the high half. 0x02000003 over 0x01000007 becomes
    // 0x0200000301000007.
    if ((flags & RUN_POINT_MARKER) && (r->attribute & RUN_MARKER))
      line->markerRefs[slot] = (uint32_t)line->markerRefs[r->markerSlot] | ((uint64_t)(uint32_t)ref << 32);
    // This comes before the flags are added, so a RUN_FOUND among them still takes effect.
    if ((((uint32_t)ref >> 24) & 0xFF) == 15) r->attribute &= ~RUN_FOUND;
    r->attribute |= flags;
    if (k > i) r->attribute &= ~RUN_EDGE;
    r->markerSlot = (uint8_t)slot;
    if (line->runs[k + 1].start >= end) break;
  }
  return 1;
}

// Bits 6-7 pick the column; without a line highlight, bits 0 and 1 pick the table, and bit 1
// counts only together with bit 0. So 0x43 gives 8, 0x81 gives 22 and 0x40 gives 30.
int WordAttributeClass(int a, int asLineHighlight) {
  int k = (a >> 6) & 3;
  static const uint8_t line[4] = {6, 9, 35, 36}, especially[4] = {5, 8, 33, 34}, first[4] = {4, 7, 22, 23},
                       second[4] = {29, 30, 31, 32};
  if (asLineHighlight) return line[k];
  if (a & 1) return (a & 2) ? especially[k] : first[k];
  return second[k];
}

int AddLineHighlight(COLOR_LINE* line, int wordAttribute) {
  int c = WordAttributeClass(wordAttribute, 1);
  if (!AddColorRange(line, c, 0, line->length)) return 0;
  // CLASS_NONE shares its value with CLASS_EOF, which has the highest priority of all, so it needs
  // this test of its own; by priority alone no highlight could replace it.
  if (line->lineClass == CLASS_NONE) {
    line->lineClass = (uint32_t)c;
  } else if (g_abColorPriority[c] > g_abColorPriority[line->lineClass & CLASS_MASK]) {
    // The stronger class takes over the line only if some run shows it with no flags set.
    for (int k = 0; k < line->count; k++)
      if (line->runs[k].attribute == (uint32_t)c) {
        line->lineClass = (uint32_t)c;
        break;
      }
  }
  ColorView* view = line->owner;
  if (view && !view->lineBackgrounds) {
    const ColorEntry* e = EntryOf(line, c);
    const ColorEntry* normal = EntryOf(line, 0);
    if (e && normal && e->back != normal->back) view->lineBackgrounds = 1;
  }
  return 1;
}

int AddWordColor(COLOR_LINE* line, int32_t begin, int32_t end, int wordAttribute) {
  return AddColorRange(line, WordAttributeClass(wordAttribute, 0), begin, end);
}

uint32_t CopyColorLine(const COLOR_LINE* src, COLOR_LINE* dst) {
  if (!src->runs) return src->lineClass;
  if (dst->owner == nullptr) dst->owner = src->owner;
  // Set before EnsureRunCapacity, which sizes the block by it; the copy below takes count + 1
  // runs, end run included.
  dst->count = src->count;
  if (src->runs == s_disabledRuns || !EnsureRunCapacity(dst)) {
    dst->runs = s_disabledRuns;
    dst->count = 1;
  } else {
    memcpy(dst->runs, src->runs, sizeof(COLOR_RUN) * (size_t)(src->count + 1));
  }
  dst->text = src->text;
  dst->length = src->length;
  dst->indentColumns = src->indentColumns;
  dst->lineClass = src->lineClass;
  dst->afterClass = src->afterClass;
  dst->savedAfterClass = src->savedAfterClass;
  dst->incomingAttribute = src->incomingAttribute;
  // The window is carried over by index, as the two lines have separate arrays. Marker references,
  // row bounds, painter position and outline results are not copied.
  dst->rowRuns = src->rowRuns ? dst->runs + (src->rowRuns - src->runs) : nullptr;
  dst->rowRunCount = src->rowRunCount;
  dst->endClass = src->endClass;
  dst->languageEndClass = src->languageEndClass;
  dst->pointMarkerAtEnd = src->pointMarkerAtEnd;
  dst->pointMarkerSlot = src->pointMarkerSlot;
  dst->markerContinues = src->markerContinues;
  dst->markerContinuesSlot = src->markerContinuesSlot;
  dst->selectionContinues = src->selectionContinues;
  dst->resetLength = src->resetLength;
  dst->combiningSplit = src->combiningSplit;
  return dst->lineClass;
}

// Offsets count from the start of the logical line. For rows of 80, 80 and 30 bytes, the second
// gets 80-160 and the third 160 with an open end.
void SetRowBounds(COLOR_LINE* line, CText* text, uint32_t row) {
  uint32_t first = row;
  LineStartRow(text, &first);
  int32_t start = 0;
  const RowEntry* rows = text->rows;
  for (uint32_t r = first; r < row; r++) start += (int32_t)RowLength(&rows[r]);
  line->rowStart = start;
  line->rowEnd = (rows[row].flags & ROW_LINE_END) || row >= text->store->lastRow
                     ? ROW_END_OPEN
                     : start + (int32_t)RowLength(&rows[row]);
}

// Picks runs f to l - 1 and uses runs[l] as the window's end. With runs at 0, 30 and 90, an end at
// 120 and a row of 40-100, f is 1 and l is 3; the row starts become 0, 50 and 60, and the count is
// 2. These are stored in the runs themselves, so selecting another row overwrites them.
void SelectRowRuns(COLOR_LINE* line, int32_t s, int32_t e, int returnMarkHidden) {
  line->painterByte = line->painterColumn = line->painterRun = 0;
  COLOR_RUN* runs = line->runs;
  int n = line->count;
  int f;
  if (s >= runs[n].start) f = n;
  else if (s <= 0) f = 0;
  else {
    f = 0;
    while (f + 1 <= n && runs[f + 1].start <= s) f++;
  }
  line->afterClass = line->lineClass;
  int l;
  if (e != ROW_END_OPEN) {
    l = f;
    while (l < n && runs[l].start < e) l++;
    if (returnMarkHidden) {
      if (l > 0 && (runs[l - 1].attribute & RUN_SELECTED)) line->afterClass = CLASS_SELECTION;
      else if (line->afterClass == CLASS_SELECTION) line->afterClass = line->savedAfterClass;
    }
  } else {
    l = n;
  }
  int32_t d = runs[f].start - s;
  // This keeps the attribute in force just before the row: none at the line start, the run itself
  // when it began on an earlier row, else the run before it.
  if (s == 0) line->incomingAttribute = 0;
  else if (d < 0) {
    line->incomingAttribute = runs[f].attribute;
    d = 0;
  } else {
    line->incomingAttribute = f > 0 ? runs[f - 1].attribute : 0;
  }
  runs[f].rowStart = (int16_t)d;
  for (int k = f + 1; k < l; k++) runs[k].rowStart = (int16_t)(runs[k].start - s);
  int32_t last = runs[l].start - s;
  if (e != ROW_END_OPEN && e - s < last) last = e - s;
  runs[l].rowStart = (int16_t)last;
  line->rowRuns = &runs[f];
  line->rowRunCount = l - f;
}

int RunIndexAtOffset(const COLOR_LINE* line, int32_t offset) {
  if (!line->rowRuns) return -1;
  // Reading k + 1 is valid for the last run too, since the window's end entry follows it. Offsets
  // at or past that end give -1.
  for (int k = 0; k < line->rowRunCount; k++)
    if (line->rowRuns[k].rowStart <= offset && offset < line->rowRuns[k + 1].rowStart) return k;
  return -1;
}

const char* CheckColorLine(const COLOR_LINE* line) {
  if (!line->runs) return line->count == 0 ? nullptr : "runs missing";
  // A hidden end-of-file mark may leave no run at all (count 0) on a line of nothing else.
  if (line->count < 0) return "negative run count";
  // A line on the static array has capacity 0, so the comparison would not hold there.
  if (line->runs != s_disabledRuns && line->count > line->capacity) return "count past capacity";
  if (line->runs[0].start != 0) return "first run does not start at 0";
  for (int k = 0; k < line->count; k++) {
    // Resetting to length 0 leaves one run from 0 to 0, the only empty run accepted.
    bool emptyLine = line->count == 1 && line->runs[1].start == 0;
    if (line->runs[k].start >= line->runs[k + 1].start && !emptyLine) return "runs out of order or empty";
    if ((line->runs[k].attribute & CLASS_MASK) > CLASS_NUMBER) return "class out of range";
    if (line->runs[k].attribute & 0xFF000000u) return "attribute bits beyond the flags";
  }
  // An end run before the reset length passes, as the line may have been shortened.
  if (line->runs[line->count].start > line->resetLength) return "end run past the line";
  if (line->rowRuns) {
    if (line->rowRuns < line->runs || line->rowRuns + line->rowRunCount > line->runs + line->count)
      return "row window outside the runs";
    for (int k = 0; k < line->rowRunCount; k++)
      if (line->rowRuns[k].rowStart > line->rowRuns[k + 1].rowStart) return "row starts out of order";
    if (line->rowRunCount > 0 && line->rowRuns[0].rowStart < 0) return "row start before the row";
  }
  return nullptr;
}
