/*
 * Keeps the colouring state of a view from set-up to release and supplies the steps that turn a
 * logical line into searchable text. GatherLine measures the rows of a line and tells whether
 * their bytes lie in one piece; JoinRows copies rows into one buffer, such as AcquireLineBuffer
 * hands out. MatchWalk looks for expression matches in a copied line and uses the character tests
 * to refuse those that start inside a character. InitColorView has to come first, because it
 * clears the whole view. Rows are read through PageIn, which notes in the view that a page had to
 * be fetched.
 */
#include "highlight/ColorView.h"

#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "platform/CheckedAlloc.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/Rows.h"

const char* const g_apszSlowPassName[9] = {
    "Unknown",        "Multi line highlight",   "Found highlight",           "Highlight word",
    "URL highlight",  "Mail address highlight", "Filename highlight",        "Full/half space highlight",
    "Tab or ctrl-code highlight"};

void InitColorView(ColorView* view, CText* text, SettingsRecord* settings) {
  // Clears the inputs too, among them the expression library and the service pointers, so the
  // window must fill those after this call.
  memset(view, 0, sizeof *view);
  view->text = text;
  view->settings = settings;
  if (settings) {
    view->colors.current = settings->further.EffectiveColors;
    view->colors.configured = settings->further.EffectiveColors;
  }
  InitColorLine(&view->cacheLine);
  InitColorLine(&view->displayLine);
  // Points into the view itself, so a byte copy of the view would still refer to the old one's
  // line.
  view->current = &view->cacheLine;
  AllocRegionStacks(view);
  // The cached line has just been emptied, so the document may not name a row as cached.
  if (text) text->colorCacheRow = NO_ROW;
  AttachColorView(view);
}

void FreeColorView(ColorView* view) {
  FreeColorLine(&view->cacheLine);
  FreeColorLine(&view->displayLine);
  FreeRegionStacks(view);
  if (view->joinBlock) {
    TW_FREE(view->joinBlock);
    view->joinBlock = nullptr;
  }
  view->joinSize = 0;
  // Another view may have attached itself to the document since; its slot must survive the release
  // of this one.
  if (view->text && view->text->colorLines[0] == view) view->text->colorLines[0] = nullptr;
}

void AttachColorView(ColorView* view) {
  if (view->text) view->text->colorLines[0] = view;
}

ColorView* ColorViewOfText(CText* text) { return text ? static_cast<ColorView*>(text->colorLines[0]) : nullptr; }

DWORD ColorViewTick(ColorView* view) { return view->services.tick ? view->services.tick(view) : GetTickCount(); }

int HilightOn(const ColorView* view) { return view->settings && view->settings->fields.config.HilightMode != 0; }

int HighlightType(const ColorView* view) {
  if (!view->settings) return 0;
  int t = view->settings->fields.config.HilightType;
  return (t == 24 || t > 28) ? 0 : t;
}

// The flag counts while a type is set: SwitchHighlightingOff zeroes HilightType, so this answers 0
// afterwards although TypeFlag1 is untouched.
int KeepsLineState(const ColorView* view) {
  return view->settings && HighlightType(view) != 0 && view->settings->fields.config.TypeFlag1;
}

int KeepsOpenRegions(const ColorView* view) {
  return view->settings && HighlightType(view) != 0 && view->settings->fields.config.TypeFlag2;
}

LanguageOptions ReadLanguageOptions(const ColorView* view) {
  LanguageOptions o{};
  if (!view->settings) return o;
  const ConfigFields& c = view->settings->fields.config;
  o.hereDocuments = c.more.CommentPropNumber;
  o.analyseStrings = c.more.CommentPropFlags[0];
  o.multiLineStrings = c.more.CommentPropFlags[1];
  o.analyseComments = c.more.CommentPropFlags[2];
  o.asp = c.Asp;
  o.jsp = c.JspComment;
  o.php = c.Php;
  o.xml = c.Xml;
  o.aspVbscript = c.AspDefaultScript;
  return o;
}

void SwitchHighlightingOff(ColorView* view) {
  if (view->settings) {
    ConfigFields& c = view->settings->fields.config;
    c.HilightMode = 0;
    c.more.ShowBox = 0;
    c.more.ColorNum = c.more.ColorUrl = c.more.ColorEmail = c.more.ColorFN = 0;
    c.HilightType = 0;
  }
  view->foundHighlightOn = 0;
  // The zeroes above went into the window's live record; this marks them as not to be written
  // back.
  view->keepSettingsLocal = 1;
  // Colours worked out before (the cached line, the line states, the no-hit bits) were
  // the highlighting's: none of them may be painted again.
  if (view->text && view->text->rows) {
    InvalidateHighlightState(view->text);
    InvalidateColorCache(view->text);
  }
  if (view->services.settingsSwitchedOff) view->services.settingsSwitchedOff(view);
}

void NotePassTime(ColorView* view, uint32_t pass, DWORD started) {
  if (!view->analyseMode) return;
  // Unsigned subtraction survives the wrap of the tick counter: started at 0xFFFFFFF0 and read at
  // 0x10 gives 0x20, 32 ms.
  DWORD spent = ColorViewTick(view) - started;
  // With equal times the later pass wins, and a first pass of 0 ms is still recorded.
  if (spent >= view->slowestTime) {
    view->slowestTime = spent;
    view->slowestPass = pass;
  }
}

// --- gathering a line ------------------------------------------------------------------------------

uint32_t FirstRowOfLine(CText* text, uint32_t row) {
  uint32_t r = row;
  LineStartRow(text, &r);
  return r;
}

static int PageIn(ColorView* view, uint32_t row) {
  TextPageStore* s = view->text->store;
  if (s->rows[row].flags & ROW_RESIDENT) return 1;
  view->pagedInDuringPass = 1;
  return EnsureLinePage(s, row);
}

// firstRow must be the first row of its line, as FirstRowOfLine finds it. Rows of 80, 80 and 15
// bytes give length 175 and end = firstRow + 3, end being the row after the last.
void GatherLine(ColorView* view, uint32_t firstRow, GatheredLine* line) {
  CText* t = view->text;
  uint32_t last = LastRowIndex(t);
  line->first = firstRow;
  line->length = 0;
  line->contiguous = 1;
  line->readable = 1;
  uint32_t r = firstRow;
  for (;; r++) {
    if (!PageIn(view, r)) line->readable = 0;
    const RowEntry* e = &t->rows[r];
    if (r > firstRow) {
      const RowEntry* p = &t->rows[r - 1];
      // Bytes can be read in place when each row starts where the one before it stopped, within
      // the same page.
      if ((e->flags & ROW_PAGE_FIRST) || e->offset != p->offset + RowLength(p)) line->contiguous = 0;
    }
    line->length += (int32_t)RowLength(e);
    // The last row of the document may lack the line-end flag, so the row index has to stop the
    // loop as well.
    if ((e->flags & ROW_LINE_END) || r >= last) break;
  }
  line->end = r + 1;
  if (!line->readable) line->contiguous = 0;
}

// dst needs room for the lengths of all rows joined, which GatherLine reports for a line; no
// terminating zero is added.
int32_t JoinRows(ColorView* view, uint32_t first, uint32_t end, char* dst) {
  TextPageStore* s = view->text->store;
  int32_t at = 0;
  for (uint32_t r = first; r < end && r <= s->lastRow; r++) {
    uint32_t n = RowLength(&s->rows[r]);
    // A row that cannot be paged in becomes zeros of the same length, so the rows behind it keep
    // their byte positions.
    if (PageIn(view, r)) memcpy(dst + at, RowBytes(s, r), n);
    else memset(dst + at, 0, n);
    at += (int32_t)n;
  }
  return at;
}

char* AcquireLineBuffer(LineBuffer* b, int32_t bytes) {
  // Up to 8192 bytes come from the scratch buffers, 8193 and more from the heap; the heap flag
  // tells ReleaseLineBuffer which way to give the memory back.
  if (bytes <= 8192) {
    b->data = AcquireScratchBuffer();
    b->heap = 0;
  } else {
    b->data = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)bytes));
    b->heap = 1;
  }
  return b->data;
}

void ReleaseLineBuffer(LineBuffer* b) {
  if (!b->data) return;
  if (b->heap) b->data = static_cast<char*>(TW_FREE(b->data));
  else ReleaseScratchBuffer(&b->data);
}

// --- bounded character tests ---------------------------------------------------------------------

static int EscapeStartsAt(const char* p, const char* end) {
  // The length test comes first, so that IsEscapeSequence is not asked about bytes beyond end.
  return end - p >= 4 && (unsigned char)p[0] == 0x1A && IsEscapeSequence(p);
}

int CharStepAt(CText* text, const char* p, const char* end) {
  if (EscapeStartsAt(p, end)) return 4;
  if (end - p >= 2 && IsLeadByte(text, (unsigned char)*p)) return 2;
  return 1;
}

int InsideCharacter(CText* text, const char* bytes, int32_t length, int32_t pos) {
  if (pos <= 0 || pos >= length) return 0;
  const char* end = bytes + length;
  for (int back = 1; back <= 3 && back <= pos; back++)
    if (EscapeStartsAt(bytes + pos - back, end)) return 1;
  // An escape ends in a byte that is no lead byte, and so does every character that is
  // not a lead byte alone: the bytes of lead-byte value before pos pair off from there.
  int32_t run = 0;
  while (pos - run - 1 >= 0 && IsLeadByte(text, (unsigned char)bytes[pos - run - 1])) run++;
  // An odd run leaves its last lead byte unpaired, and pos is then the trail byte. After "a" and
  // two lead bytes the run is 2: they form one character and pos starts the next.
  return run % 2;
}

// Walks on from the last character start reached, so rising positions cost one pass over the line
// in total. On a hit the cursor stays at the start of that character; earlier positions are worked
// out afresh.
bool CharCursor::Inside(int32_t pos) {
  if (pos <= 0 || pos >= length) return false;
  if (pos < at) return InsideCharacter(t, bytes, length, pos) != 0;
  const char* end = bytes + length;
  while (at < pos) {
    int step = CharStepAt(t, bytes + at, end);
    if (at + step > pos) return true;
    at += step;
  }
  return false;
}

int WidenOverEscape(CText* text, const char* bytes, int32_t length, int32_t end) {
  (void)text;
  const char* limit = bytes + length;
  for (int back = 0; back <= 3 && back <= end; back++) {
    const char* p = bytes + end - back;
    if (!EscapeStartsAt(p, limit)) continue;
    int e = back;
    WCHAR u = DecodeEscapeChar(p);
    // A surrogate pair takes two escapes, 8 bytes. With end between the halves, back is 0 and e
    // becomes 4, so 4 bytes are added; one byte into the low half, e is 5 and 3 are added.
    if (u >= 0xDC00 && u <= 0xDFFF && p - bytes >= 4 && EscapeStartsAt(p - 4, limit)) {
      WCHAR high = DecodeEscapeChar(p - 4);
      if (high >= 0xD800 && high <= 0xDBFF) e = back + 4;
    }
    if (e == 0) return 0;
    return e < 4 ? 4 - e : 8 - e;
  }
  return 0;
}

// Delivers the next match that passes the filters. On success pos is left where the search began,
// so the caller must move it past the match before calling again.
bool MatchWalk::Next(int32_t* pos, int32_t* start, int32_t* end) {
  CText* t = view->text;
  if (!cursor.t) cursor = CharCursor{t, copy, length};
  while (allowEmpty ? *pos <= length : *pos < length) {
    record->start = (uint32_t)*pos;
    DWORD started = view->analyseMode ? ColorViewTick(view) : 0;
    int found = MatchExpression(view->regex, record, fuzzy, copy, callLength == -2 ? length : callLength, useFuzzy,
                                wordFlags);
    if (view->analyseMode) {
      DWORD spent = ColorViewTick(view) - started;
      if (spent > slowestCall) slowestCall = spent;
    }
    if (!found) return false;
    int32_t s = (int32_t)record->matchPosition, e = s + (int32_t)record->matchLength;
    // A match before pos or beyond the text ends the walk; going on from it could repeat the same
    // search forever.
    if (s < *pos || (allowEmpty ? s > length : s >= length)) return false;
    if (escape && s > 0 && copy[s - 1] == (char)escape) {
      *pos = s + 1;
      continue;
    }
    // For a rejected empty match at the very end the step is 1, which takes pos beyond length and
    // ends the loop.
    if ((e == s && !allowEmpty) || (wholeWord && !IsWholeWordMatch(t, copy, length, s, e - s))) {
      *pos = s + CharStepAt(t, copy + s, copy + length);
      continue;
    }
    // The expression works on bytes and can hit a trail byte or the inside of an escape by chance.
    if (cursor.Inside(s)) {
      *pos = s + 1;
      continue;
    }
    if (e > length) e = length;
    e += WidenOverEscape(t, copy, length, e);
    *start = s;
    *end = e > length ? length : e;
    return true;
  }
  return false;
}
