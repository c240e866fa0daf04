// Changing the document through the outline tree: a heading's whole section moved up,
// down or to a dropped place, a heading's level changed by exchanging its marker for
// the marker of the neighbouring level, and a new heading of a chosen level inserted
// before or after the selected one. The edits themselves are the editor's (through the
// list host), each one undo step; the outline pane is rebuilt after each.
#include "lists/TreeInfo.h"

#include <string.h>
#include "config/SettingsRecord.h"
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "highlight/OutlineHeading.h"
#include "text/CharClass.h"

namespace {

ListHost* Host(TreeInfoCtrl* s) { return s->list ? s->list->host : nullptr; }

bool ReadOnly(ListHost* h) { return h && h->documentReadOnly && h->documentReadOnly(h); }

// Without a host or its message box the answer is IDNO, so a caller that gets IDYES knows the host
// exists. Focus returns to the window afterwards if the window is still there.
int Box(TreeInfoCtrl* s, HWND window, const char* text, UINT flags) {
  ListHost* h = Host(s);
  int answer = h && h->messageBox ? h->messageBox(h, text, flags) : IDNO;
  if (window && IsWindow(window)) SetFocus(window);
  return answer;
}

// Accepts the definitions whose stored text can be written into the document as a marker. A
// regular expression is left out because its text is a pattern, not the characters of a heading.
bool IsHeadingWord(const uint8_t* d) {
  const int kind = OutlineDefinitionKind(d);
  return (kind == OUTLINE_KIND_STRING && !(OutlineDefinitionOptions(d) & OUTLINE_REGEX)) || kind == OUTLINE_KIND_LINE_TOP ||
         kind == OUTLINE_KIND_SIGN;
}

const SettingsRecord* Settings(TreeInfoCtrl* s) {
  ListHost* h = Host(s);
  return h && ListView(h) ? ListView(h)->settings : nullptr;
}

// Points text into the definition itself, without a copy, and returns the length in bytes; callers
// go by that length rather than by a terminator.
int MarkerText(TreeInfoCtrl* s, const uint8_t* d, const char** text) {
  uint16_t n;
  memcpy(&n, d + TREE_LEN1, 2);
  *text = reinterpret_cast<const char*>(d + TREE_TEXT1);
  // A sign definition counts by its first character only: one byte, or two when that byte is a
  // lead byte in the document's encoding and a second byte is there.
  if (OutlineDefinitionKind(d) == OUTLINE_KIND_SIGN && n > 0) {
    CText* t = ClistText(s->list);
    const unsigned char b = static_cast<unsigned char>((*text)[0]);
    n = t && IsLeadByte(t, b) && n >= 2 ? 2 : 1;
  }
  return n;
}

// Tries the nearest shallower level first and works outwards. From level 3 with words at levels 0
// and 1, i = 3 looks for 2 and finds none, then i = 2 finds 1. A level 0 heading never enters the
// loop and gets null.
const uint8_t* LevelUp(const SettingsRecord* r, const uint8_t* d) {
  if (!IsHeadingWord(d)) return nullptr;
  for (int i = OutlineDefinitionLevel(d); i >= 1; --i)
    for (const uint8_t* e = NextTreeWord(r, nullptr); e; e = NextTreeWord(r, e))
      if (IsHeadingWord(e) && OutlineDefinitionLevel(e) == i - 1) return e;
  return nullptr;
}

const uint8_t* LevelDown(const SettingsRecord* r, const uint8_t* d) {
  if (!IsHeadingWord(d)) return nullptr;
  for (const uint8_t* e = NextTreeWord(r, nullptr); e; e = NextTreeWord(r, e))
    if (IsHeadingWord(e) && OutlineDefinitionLevel(e) >= OutlineDefinitionLevel(d) + 1) return e;
  return nullptr;
}

const uint8_t* DefinitionOfLevel(const SettingsRecord* r, int level) {
  for (const uint8_t* e = NextTreeWord(r, nullptr); e; e = NextTreeWord(r, e))
    if (IsHeadingWord(e) && OutlineDefinitionLevel(e) == level) return e;
  return nullptr;
}

void Refresh(TreeInfoCtrl* s) {
  ListHost* h = Host(s);
  if (h && h->refreshOutlineNow) h->refreshOutlineNow(h);
}

// The end of a section: the row of the next item at the section's level or above, or
// past the last row.
uint32_t SectionEnd(TreeInfoCtrl* s, int64_t slot) {
  const TREEINFO_ITEM& it = s->items[slot];
  // Deeper headings and items of other kinds belong to the section and are passed over. With
  // headings of effective levels 1, 2, 2, 1, the section of the first ends at the row of the
  // fourth.
  for (int64_t k = it.next; k >= 0; k = s->items[k].next)
    if ((s->items[k].kind == TREE_HEADING || s->items[k].kind == TREE_GROUP) &&
        s->items[k].effectiveLevel <= it.effectiveLevel)
      return s->items[k].row;
  return ClistLastRow(s->list) + 1;
}

bool NoDeeper(const TREEINFO_ITEM& t, const TREEINFO_ITEM& s) {
  return t.level <= s.level && t.effectiveLevel <= s.effectiveLevel;
}

LRESULT ChangeLevel(TreeInfoCtrl* s, HWND window, int up) {
  TREEINFO_ITEM* it = TreeItem(s, TreeInfoSlotAt(s, s->selection));
  const SettingsRecord* r = Settings(s);
  if (!it || !it->definition || !r) return 0;
  const uint8_t* d2 = up ? LevelUp(r, it->definition) : LevelDown(r, it->definition);
  if (!d2) {
    Box(s, window, "Can not level change.", MB_ICONERROR);
    return 0;
  }
  const char* marker;
  const int markerLength = MarkerText(s, d2, &marker);
  int column = it->column, length = it->length;
  const int kind = OutlineDefinitionKind(it->definition);
  // For these two kinds the length to replace comes from the old definition's marker, and column
  // -1 goes to the host in place of the item's own column.
  if (kind == OUTLINE_KIND_LINE_TOP || kind == OUTLINE_KIND_SIGN) {
    // The marker stands after the line's leading blanks.
    const char* old;
    length = MarkerText(s, it->definition, &old);
    column = -1;
  }
  ListHost* h = Host(s);
  if (h->replaceInLine && h->replaceInLine(h, it->row, column, length, marker, markerLength)) Refresh(s);
  return 0;
}

// The command id carries the level as its offset from the before or after base. The caller has
// already checked the id's range and that the list exists.
LRESULT InsertHeading(TreeInfoCtrl* s, HWND window, int id) {
  const bool after = id >= TREE_CMD_INSERT_AFTER;
  const int level = after ? id - TREE_CMD_INSERT_AFTER : id - TREE_CMD_INSERT_BEFORE;
  if (s->list->flags & CL_TREE_GROUPING) {
    Box(s, window, "Can not insert/add at grouping mode", MB_ICONERROR);
    return 0;
  }
  const SettingsRecord* r = Settings(s);
  const uint8_t* d = r ? DefinitionOfLevel(r, level) : nullptr;
  ListHost* h = Host(s);
  if (!d) {
    if (Box(s, window, "Are you define headword?\n\n\"Yes\" to open config.", MB_YESNO) == IDYES && h->openConfigDialog)
      h->openConfigDialog(h, ListFrame(h), 11);
    return 0;
  }
  const char* marker;
  const int n = MarkerText(s, d, &marker);
  char text[300];
  // The marker is cut at 296 bytes, so that with the two line-end bytes at most 298 of the 300 are
  // used.
  const int length = n < 296 ? n : 296;
  memcpy(text, marker, static_cast<size_t>(length));
  text[length] = '\r';
  text[length + 1] = '\n';
  const int64_t sel = TreeInfoSlotAt(s, s->selection);
  // Past the last row is the place for "after" when no item follows the selected one or nothing is
  // selected.
  uint32_t row = ClistLastRow(s->list) + 1;
  if (!after && sel >= 0) {
    row = s->items[sel].row;
  } else if (after && sel >= 0) {
    const int64_t next = s->items[sel].next;
    // "After" means before the next item, whatever its level, so the selected heading keeps its
    // body text. With the heading at row 10 and the next item at row 14, the new line goes in at
    // row 14.
    if (next >= 0) row = s->items[next].row;
  } else if (!after) {
    uint32_t column = 0;
    ClistCaret(s->list, &row, &column);
  }
  // The host needs no null check here: a definition was found, which takes settings, and those are
  // reached through the host.
  if (h->insertAtRow && h->insertAtRow(h, row, text, length + 2)) Refresh(s);
  return 0;
}

}  // namespace

// A negative destination moves one section up or down as the up argument says; from 0 it is an
// item index to drop at, and an index at or past the item count means the end of the document.
// Returns 0 when nothing moved.
int MoveOutlineSection(TreeInfoCtrl* s, HWND, int destination, int up) {
  ListHost* h = Host(s);
  if (!h || !h->moveRows || ReadOnly(h)) return 0;
  const int64_t sel = TreeInfoSlotAt(s, s->selection);
  if (sel < 0 || s->list->moving) return 0;
  // Blocks a second move while this one runs. Every path from here must reach the reset below, or
  // all later moves would be refused.
  s->list->moving = 1;
  const TREEINFO_ITEM& S = s->items[sel];
  const uint32_t first = S.row, end = SectionEnd(s, sel);
  int64_t target = -1;
  bool toEnd = false;
  if (destination < 0 && up) {
    for (int64_t k = S.prev; k >= 0; k = s->items[k].prev)
      if (NoDeeper(s->items[k], S)) {
        target = k;
        break;
      }
  } else if (destination < 0) {
    // The second section after this one at its level or above: the move lands after
    // the next section.
    int64_t k = TreeInfoNextSibling(s, sel, 1, 1);
    while (k >= 0 && s->items[k].level > S.level) k = TreeInfoNextSibling(s, k, 1, 1);
    // With no following section at this level or above, neither target nor toEnd is set and
    // nothing moves.
    if (k >= 0) {
      target = TreeInfoNextSibling(s, k, 1, 1);
      while (target >= 0 && s->items[target].level > S.level) target = TreeInfoNextSibling(s, target, 1, 1);
      if (target < 0) toEnd = true;
    }
  } else if (destination < s->count) {
    const int64_t t = TreeInfoSlotAt(s, destination);
    if (t >= 0 && NoDeeper(s->items[t], S)) target = t;
  } else {
    toEnd = true;
  }
  int moved = 0;
  if (target >= 0 || toEnd) {
    const uint32_t to = toEnd ? ClistLastRow(s->list) + 1 : s->items[target].row;
    // A section cannot land inside itself: for rows 5 to 8, with end 9, targets 5 to 8 are
    // ignored.
    if (to < first || to >= end) moved = h->moveRows(h, first, end, to);
  }
  s->list->moving = 0;
  if (moved) Refresh(s);
  return moved;
}

// The read-only check here also covers level changes and insertions, which do not check for
// themselves.
LRESULT TreeOutlineCommand(TreeInfoCtrl* s, HWND window, int id) {
  if (!s->list || ReadOnly(Host(s))) return 0;
  switch (id) {
    case TREE_CMD_LEVEL_UP:
    case TREE_CMD_LEVEL_DOWN:
      return ChangeLevel(s, window, id == TREE_CMD_LEVEL_UP);
    case TREE_CMD_MOVE_PREV:
    case TREE_CMD_MOVE_NEXT:
      if (s->list->flags & CL_TREE_GROUPING) {
        Box(s, window, "Can not move to prev/next at grouping mode", MB_ICONERROR);
        return 0;
      }
      if (!s->list->moving) MoveOutlineSection(s, window, -1, id == TREE_CMD_MOVE_PREV);
      return 0;
    default:
      if (id >= TREE_CMD_INSERT_BEFORE && id < TREE_CMD_INSERT_END) return InsertHeading(s, window, id);
      return 0;
  }
}
