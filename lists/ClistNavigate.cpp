// Between the items of a list and places in the document: the item holding a row, the
// place and the rows of an item, the jump and the line selection, keeping the selection
// on the caret, the headline text, the search in item texts, and the previous- and
// next-function commands. The entries are in document order, so a walk from the
// current selection finds the item of a nearby row at little cost.
#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include "config/SettingsRecord.h"
#include "lists/BinaryView.h"
#include "lists/Clist.h"
#include "highlight/ColorEngine.h"
#include "highlight/ColorView.h"
#include "highlight/EngineInternal.h"
#include "highlight/OutlineHeading.h"
#include "lists/OutlineTree.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// String-table texts of the not-found message.
enum { IDS_NOT_FOUND_TAIL = 108, IDS_FIND_CAPTION = 110 };

uint32_t LineOfRow(CLIST* c, uint32_t row) { return ClistLogicalLines(c) ? RowToLineNumber(ClistText(c), row) : row + 1; }
uint32_t RowOfLine(CLIST* c, uint32_t line) {
  if (ClistLogicalLines(c)) return LineNumberToRow(ClistText(c), line);
  return line > 0 ? line - 1 : 0;
}

uint32_t EntryLine(CLIST* c, HWND control, int index) {
  const CLIST_ENTRY* e = ClistEntry(c, control, index);
  return e ? e->line : UINT32_MAX;
}

bool InRangeEdit(CLIST* c, uint32_t row) {
  const RowRange& r = ListView(c->host)->rangeEdit;
  return !r.on || (row >= r.firstRow && row <= r.lastRow);
}

int FoundFix(CLIST* c) {
  const SettingsRecord* s = ListView(c->host)->settings;
  return s ? s->fields.env.FoundFix : 0;
}

// The nearest item before index with a smaller level: the item's parent in the outline.
int OutlineParent(CLIST* c, int index) {
  const OUTLINE_ITEM* it = OutlineItemAt(c, index);
  if (!it) return -1;
  for (int i = index - 1; i >= 0; i--) {
    const OUTLINE_ITEM* p = OutlineItemAt(c, i);
    if (p->kind == 0 && p->level < it->level) return i;
  }
  return -1;
}

bool RowHoldsBrace(CText* t, uint32_t row) {
  TextPageStore* s = t->store;
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return false;
  const char* p = RowBytes(s, row);
  const char* end = p + RowLength(&s->rows[row]);
  while (p < end) {
    if (*p == '}') return true;
    p += CharBytesAt(t, p, end);
  }
  return false;
}

bool LineHasListedRun(CLIST* c, uint32_t row, COLOR_LINE* line) {
  COLOR_LINE* l = ComputeColorRuns(ListView(c->host), row, line, nullptr, COLOR_MODE_PAINT);
  uint32_t flags = EffectiveListFlags(c->flags);
  uint32_t lc = l->lineClass;
  if (lc != CLASS_NONE && IsListedRun(flags, lc)) return true;
  for (int k = 0; k < l->count; k++)
    if (IsListedRun(flags, l->runs[k].attribute)) return true;
  return false;
}

uint32_t NextLineStart(CText* t, uint32_t row) {
  uint32_t r = row;
  NextLineStartRow(t, &r);
  return r;
}

void TrimLeadingBlanks(const char** text) {
  while (**text == ' ' || **text == '\t') (*text)++;
}

}  // namespace

int EntryIndexForRow(CLIST* c, HWND control, uint32_t row, int visibleOnly) {
  (void)visibleOnly;   // every item of the outline store is shown
  int count = ClistItemCount(c, control);
  if (count <= 0) return -1;
  int i = ClistSelectedIndex(c, control);
  if (i < 0 || i >= count) i = 0;
  if (IsTreeMode(c)) {
    auto rowOf = [&](int k) -> int64_t {
      const OUTLINE_ITEM* it = OutlineItemAt(c, k);
      return it && it->kind == 0 ? (int64_t)it->row : -1;
    };
    auto isHeading = [&](int k) { return rowOf(k) >= 0; };
    if (isHeading(i) && rowOf(i) <= (int64_t)row) {
      for (int k = i + 1; k < count; k++) {
        if (!isHeading(k)) continue;
        if (rowOf(k) > (int64_t)row) break;
        i = k;
      }
      return i;
    }
    for (int k = i; k >= 0; k--)
      if (isHeading(k) && rowOf(k) <= (int64_t)row) return k;
    return -1;
  }
  if (c->kind != CLIST_LIST_VIEW) return -1;
  uint32_t line = LineOfRow(c, row);
  if (EntryLine(c, control, i) <= line) {
    while (i + 1 < count && EntryLine(c, control, i + 1) <= line) i++;
    return i;
  }
  while (i > 0 && EntryLine(c, control, i) > line) i--;
  return EntryLine(c, control, i) <= line ? i : -1;
}

int EntryPosition(CLIST* c, HWND control, int index, uint32_t* outRow, uint32_t* outColumn, int* outWholeLine,
                  int* outUsable) {
  if (c->kind == CLIST_BINARY) return 0;
  uint32_t row, column = 0;
  int whole, usable;
  if (IsTreeMode(c)) {
    const OUTLINE_ITEM* it = OutlineItemAt(c, index);
    if (!it) return 0;
    row = it->row;
    whole = 1;
    usable = !(it->definition && (OutlineDefinitionOptions(it->definition) & OUTLINE_NOT_ENTRY));
  } else {
    const CLIST_ENTRY* e = ClistEntry(c, control, index);
    if (!e) return 0;
    row = RowOfLine(c, e->line) + EntryRowInLine(e->kind);
    column = EntryColumn(e->kind);
    whole = usable = (e->kind & ENTRY_WHOLE_LINE) ? 1 : 0;
  }
  if (row > ClistLastRow(c)) return 0;
  if (outRow) *outRow = row;
  if (outColumn) *outColumn = column;
  if (outWholeLine) *outWholeLine = whole;
  if (outUsable) *outUsable = usable;
  return 1;
}

void EntryRowRange(CLIST* c, HWND control, int index, uint32_t* outFirst, uint32_t* outEnd) {
  *outFirst = *outEnd = 0;
  uint32_t first;
  if (!EntryPosition(c, control, index, &first, nullptr, nullptr, nullptr)) return;
  uint32_t end = ClistLastRow(c);
  int count = ClistItemCount(c, control);
  if (IsTreeMode(c)) {
    const OUTLINE_ITEM* it = OutlineItemAt(c, index);
    for (int k = index + 1; k < count; k++) {
      const OUTLINE_ITEM* n = OutlineItemAt(c, k);
      if (n->kind == 0 && n->level <= it->level) {
        end = n->row;
        break;
      }
    }
  } else if (IsFunctionListMode(c)) {
    uint32_t r;
    if (index + 1 < count && EntryPosition(c, control, index + 1, &r, nullptr, nullptr, nullptr)) end = r;
  } else {
    for (int k = index + 1; k < count; k++) {
      uint32_t r;
      int whole = 0;
      if (EntryPosition(c, control, k, &r, nullptr, &whole, nullptr) && whole) {
        end = r;
        break;
      }
    }
  }
  *outFirst = first;
  *outEnd = end;
}

void ClistEntryLineRange(CLIST* c, uint32_t row, uint32_t* outFirst, uint32_t* outEnd, int type, int* outFound,
                         int allDefinitions) {
  CText* t = ClistText(c);
  uint32_t last = t->store->lastRow;
  if (outFound) *outFound = 0;
  // The function scan in the function list, or for type 1 in any mode; otherwise the
  // entries of the list's own mode (type 2 only leaves the end untrimmed).
  if (IsFunctionListMode(c) || type == 1) {
    uint32_t r = row, start = 0, end = last;
    int found = 0;
    BuildFunctionList(c, FL_CONTAINING, nullptr, 0, &r, &start, &end, &found);
    if (outFound) *outFound = found;
    if (type != 2 && end > start)
      for (uint32_t q = end - 1; q > start; q--)
        if (RowHoldsBrace(t, q)) {
          end = q + 1;
          break;
        }
    *outFirst = start;
    *outEnd = end;
    return;
  }
  if (IsTreeMode(c)) {
    TreeEntryLineRange(c, row, outFirst, outEnd, outFound, allDefinitions);
    return;
  }
  if (c->flags == 0) {
    c->flags = CLIST_DEFAULT_FLAGS;
    if (SettingsRecord* s = ListView(c->host)->settings) s->fields.config.HilightList = CLIST_DEFAULT_FLAGS;
  }
  COLOR_LINE line;
  InitColorLine(&line);
  uint32_t first = 0;
  for (uint32_t r = row; r > 0; r--) {
    if (LineHasListedRun(c, r, &line)) {
      first = r;
      if (outFound) *outFound = 1;
      break;
    }
  }
  LineStartRow(t, &first);
  uint32_t end = last;
  for (uint32_t r = NextLineStart(t, row); r <= last; r = NextLineStart(t, r))
    if (LineHasListedRun(c, r, &line)) {
      end = r;
      break;
    }
  FreeColorLine(&line);
  *outFirst = first;
  *outEnd = end;
}

int JumpToSelectedEntry(CLIST* c, HWND control) {
  int index = ClistSelectedIndex(c, control);
  uint32_t row, column;
  int whole;
  if (index < 0 || !EntryPosition(c, control, index, &row, &column, &whole, nullptr)) return 0;
  ListHost* h = c->host;
  if (InRangeEdit(c, row)) {
    c->lastJumpWholeLine = (uint32_t)whole;
    int placement = FoundFix(c), mode = 1;
    if (ListState(h, LIST_PANE_DETAIL_JUMP)) placement = 0, mode = 2;
    if (h->moveCaret) h->moveCaret(h, row, column, placement, mode);
    if (ListState(h, LIST_HEADLINE_SHOWN)) UpdateHeadlineText(c, control, index);
  } else if (IsTreeMode(c)) {
    SyncClistSelection(c, control);
  } else if (ListOutlinePane(h)) {
    PostMessageW(ListOutlinePane(h), WMX_OUTLINE_SELECT_CARET, 0, 0);
  }
  return 1;
}

void SelectEntryLines(CLIST* c, HWND control, int type, int flag) {
  (void)flag;
  ListHost* h = c->host;
  if (type == 0 && !c->lastJumpWholeLine) return;
  uint32_t caret;
  ClistCaret(c, &caret, nullptr);
  uint32_t first = 0, end = 0;
  if (type == 0 && IsTreeMode(c)) {
    EntryRowRange(c, control, EntryIndexForRow(c, control, caret, 1), &first, &end);
  } else {
    int rangeType = type;
    if (type == 1) {
      const SettingsRecord* s = ListView(h)->settings;
      rangeType = HilightOn(ListView(h)) && s && s->summaries.WordAnyBit2 ? 0 : 1;
    }
    ClistEntryLineRange(c, caret, &first, &end, rangeType, nullptr, 0);
  }
  CText* t = ClistText(c);
  uint32_t last = t->store->lastRow;
  // The configuration's terminal options reach the lists' selections only when asked to.
  const SettingsRecord* terminal = ListView(h) ? ListView(h)->settings : nullptr;
  if (h->trimRangeEnd && terminal && (terminal->fields.config.more.ExConfig2[EXCONFIG2_TERMINAL] & TERMINAL_SELECTIONS))
    end = h->trimRangeEnd(h, first, end);
  if (end > last) end = last;
  uint32_t endColumn = 0;
  if (end == last) {
    uint32_t n = RowLength(&t->store->rows[last]);
    endColumn = n > 5 ? n - 5 : 0;
  }
  const RowRange& r = ListView(h)->rangeEdit;
  if (r.on) {
    if (first < r.firstRow) first = r.firstRow;
    if (end > r.lastRow) {
      end = r.lastRow;
      endColumn = RowLength(&t->store->rows[end]);
    }
  }
  if (h->selectRows) h->selectRows(h, first, 0, end, endColumn);
}

void SyncClistSelection(CLIST* c, HWND control) {
  ListHost* h = c->host;
  if (c->kind == CLIST_BINARY) {
    if (c->binaryView) RefreshBinaryViewCaret(c->binaryView, control);
    if (ListState(h, LIST_HEADLINE_SHOWN) && h->headline[0]) {
      h->headline[0] = 0;
      if (h->headlineChanged) h->headlineChanged(h);
    }
    return;
  }
  uint32_t caret;
  ClistCaret(c, &caret, nullptr);
  int index = EntryIndexForRow(c, control, caret, 1);
  if (index < 0 && ClistItemCount(c, control) > 0) index = 0;
  if (index >= 0 && index != ClistSelectedIndex(c, control)) {
    ClistSelectIndex(c, control, index);
    KeepSelectionVisible(c, control, 0);
  }
  if (ListState(h, LIST_HEADLINE_SHOWN) && !c->pending) UpdateHeadlineText(c, control, index);
}

void UpdateHeadlineText(CLIST* c, HWND control, int index) {
  ListHost* h = c->host;
  if (ListState(h, LIST_HEADLINE_FROZEN)) return;
  char text[260] = "";
  if (index >= 0 && IsTreeMode(c)) {
    // Headings of definitions that are no entries of their own (a switch, a case) stay out
    // of the chain; when every heading above the caret is such one (the sections of an
    // ini file), the chain takes them all, as there is no other headline.
    int chain[8];
    int n = 0;
    for (int all = 0; all < 2 && !n; ++all)
      for (int k = index; k >= 0 && n < 8; k = OutlineParent(c, k)) {
        const OUTLINE_ITEM* it = OutlineItemAt(c, k);
        if (!all && it->definition && (OutlineDefinitionOptions(it->definition) & OUTLINE_NOT_ENTRY)) continue;
        chain[n++] = k;
      }
    int used = 0;
    for (int i = n - 1; i >= 0; i--) {
      char item[260];
      OutlineItemText(c, chain[i], item, sizeof item);
      const char* p = item;
      TrimLeadingBlanks(&p);
      int left = (int)sizeof text - 1 - used - (used ? 3 : 0);
      if (left < 4) break;
      if (used) {
        memcpy(text + used, " - ", 3);
        used += 3;
      }
      int len = (int)strlen(p);
      if (len > left) len = WholeCharPrefix(ClistText(c), p, len, left);
      for (int k = 0; k < len; k++) text[used + k] = p[k] == '\t' ? ' ' : p[k];
      used += len;
      text[used] = 0;
    }
  } else if (index >= 0) {
    if (IsHighlightListMode(c) && (c->flags & CL_FOUND_STRINGS))
      while (index > 0) {
        const CLIST_ENTRY* e = ClistEntry(c, control, index);
        if (!e || !((e->kind & ENTRY_FOUND) && !(e->kind & ENTRY_WHOLE_LINE))) break;
        index--;
      }
    char item[280];
    ClistItemText(c, control, index, item, 276);
    const char* p = item;
    TrimLeadingBlanks(&p);
    int len = (int)strlen(p);
    if (len > 259) len = WholeCharPrefix(ClistText(c), p, len, 259);
    memcpy(text, p, (size_t)len);
    text[len] = 0;
  }
  if (strcmp(text, h->headline) != 0) {
    strcpy(h->headline, text);
    if (h->headlineChanged) h->headlineChanged(h);
  }
}

void SearchInClist(CLIST* c, HWND owner, HWND control, int button) {
  ListHost* h = c->host;
  const char* search = h->searchString ? h->searchString(h) : nullptr;
  if (!search || !search[0]) return;
  c->foundMarkMode = h->searchHighlightOn && h->searchHighlightOn(h) ? 1 : 2;
  if (control) InvalidateRect(control, nullptr, FALSE);
  if (button == SEARCH_MARK_BUTTON) return;
  int count = ClistItemCount(c, control);
  int sel = ClistSelectedIndex(c, control);
  int step = button == SEARCH_NEXT_BUTTON ? 1 : -1;
  int from = sel < 0 ? (step > 0 ? 0 : count - 1) : sel + step;
  for (int i = from; i >= 0 && i < count; i += step) {
    char text[4016];
    int n = ClistItemText(c, control, i, text, 4016);
    if (h->matchSearch && h->matchSearch(h, text, n)) {
      ClistSelectIndex(c, control, i);
      KeepSelectionVisible(c, control, 0);
      if (control) InvalidateRect(control, nullptr, FALSE);
      return;
    }
  }
  int prompt = ListView(h)->settings ? ListView(h)->settings->fields.env.NotFoundPrompt : 0;
  if (prompt == 1) {
    char message[700];
    size_t n = strlen(search);
    bool cut = n > 260;
    size_t keep = cut ? (size_t)WholeCharPrefix(ClistText(c), search, 260, 260) : n;
    memcpy(message, search, keep);
    message[keep] = 0;
    if (cut) strcat(message, " ... ");
    strcat(message, LoadResText(IDS_NOT_FOUND_TAIL));
    char caption[64];
    strcpy(caption, LoadResText(IDS_FIND_CAPTION));
    PlatformMessageBoxA(owner, message, caption, MB_OK | MB_ICONERROR);
  } else if (prompt == 2) {
    if (h->pendingBeeps) *h->pendingBeeps = 0;
  } else if (h->errorBeep) {
    h->errorBeep(h);
  } else {
    MessageBeep(MB_OK);
  }
}

namespace {

bool HasLineHighlightWords(CLIST* c) {
  const ColorView* v = ListView(c->host);
  return HilightOn(v) && v->settings && v->settings->summaries.WordAnyBit2;
}

bool IsLineHighlightClass(uint32_t cls) {
  return cls == CLASS_LINE_HIGHLIGHT1 || cls == CLASS_LINE_HIGHLIGHT2 || cls == CLASS_LINE_HIGHLIGHT3 ||
         cls == CLASS_LINE_HIGHLIGHT4;
}

void MoveToFunction(CLIST* c, uint32_t row) {
  ListHost* h = c->host;
  if (InRangeEdit(c, row) && h->moveCaret) h->moveCaret(h, row, 0, FoundFix(c), 1);
}

}  // namespace

uint32_t GoPrevFunction(CLIST* c, int moveCaret) {
  CText* t = ClistText(c);
  uint32_t caret;
  ClistCaret(c, &caret, nullptr);
  uint32_t row = 0;
  if (HasLineHighlightWords(c)) {
    uint32_t r = caret;
    LineStartRow(t, &r);
    while (r > 0) {
      r--;
      LineStartRow(t, &r);
      if (IsLineHighlightClass(ColorRunsNoSelection(ListView(c->host), r)->lineClass)) {
        row = r;
        break;
      }
    }
  } else {
    row = caret;
    BuildFunctionList(c, FL_PREVIOUS, nullptr, 0, &row, nullptr, nullptr, nullptr);
  }
  if (moveCaret) MoveToFunction(c, row);
  return row;
}

uint32_t GoNextFunction(CLIST* c, int moveCaret) {
  CText* t = ClistText(c);
  uint32_t last = t->store->lastRow;
  uint32_t caret;
  ClistCaret(c, &caret, nullptr);
  uint32_t row = last;
  if (HasLineHighlightWords(c)) {
    for (uint32_t r = NextLineStart(t, caret); r <= last; r = NextLineStart(t, r))
      if (IsLineHighlightClass(ColorRunsNoSelection(ListView(c->host), r)->lineClass)) {
        row = r;
        break;
      }
  } else {
    row = caret;
    BuildFunctionList(c, FL_NEXT, nullptr, 0, &row, nullptr, nullptr, nullptr);
  }
  if (moveCaret) MoveToFunction(c, row);
  return row;
}

int IsSelectedEntryWholeLine(CLIST* c, HWND control) {
  if (IsTreeMode(c)) return 1;
  const CLIST_ENTRY* e = ClistEntry(c, control, ClistSelectedIndex(c, control));
  return e && (e->kind & ENTRY_WHOLE_LINE) ? 1 : 0;
}

void NoteChangedRows(CLIST* c, int32_t first, int32_t last) {
  if (!IsTreeMode(c)) {
    if (c->pending) c->stale = 1;
    return;
  }
  if (c->firstTreeBuildDone || c->changedFirstRow >= 0) {
    if (first >= 0 && (c->changedFirstRow < 0 || first < c->changedFirstRow)) c->changedFirstRow = first;
    if (last >= 0 && (c->changedLastRow < 0 || last > c->changedLastRow)) c->changedLastRow = last;
    if (c->pending && c->treeResume) {
      if (c->treeResume->rangeFirst < 0 || c->treeResume->fullBuild) c->changedFirstRow = c->changedLastRow = -1;
      else {
        if (c->treeResume->rangeFirst < c->changedFirstRow) c->changedFirstRow = c->treeResume->rangeFirst;
        if (c->treeResume->rangeLast > c->changedLastRow) c->changedLastRow = c->treeResume->rangeLast;
      }
    }
  }
  c->stale = 1;
}
