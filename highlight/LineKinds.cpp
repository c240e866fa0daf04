/*
 * Colours text into a local COLOR_LINE on demand and answers from the class or link bits of the
 * run at a byte offset. LineIndentKind colours one row of the document and weighs the run classes
 * together with the row's raw bytes; IsLinkPosition runs just the link passes over bytes the
 * caller hands in. In both, returns before InitColorLine need no cleanup, while every return after
 * it must go through FreeColorLine.
 */
#include "highlight/LineKinds.h"

#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/GenericPasses.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// Gives -1 for a null line or an offset without a run, so a caller's comparison with a class fails
// without a check of its own.
int ClassAt(const COLOR_LINE* line, int32_t offset) {
  int k = line ? RunIndexAtOffset(line, offset) : -1;
  return k < 0 ? -1 : (int)(line->rowRuns[k].attribute & CLASS_MASK);
}

// Whether every run of the row from offset on is a comment (blanks aside).
bool OnlyCommentFrom(const COLOR_LINE* line, const char* p, int32_t from, int32_t n) {
  for (int32_t i = from; i < n; i++) {
    if (p[i] == ' ' || p[i] == '\t') continue;
    if (ClassAt(line, i) != CLASS_COMMENT) return false;
  }
  return true;
}

}  // namespace

int LineIndentKind(CText* text, uint32_t row) {
  TextPageStore* s = text->store;
  if (row > s->lastRow) return INDENT_PLAIN;
  ColorView* view = ColorViewOfText(text);
  COLOR_LINE line;
  InitColorLine(&line);
  COLOR_LINE* runs = view ? ComputeColorRuns(view, row, &line, nullptr, COLOR_MODE_LISTS) : nullptr;
  int kind = INDENT_PLAIN;
  if (!EnsureLinePage(s, row)) {
    FreeColorLine(&line);
    return kind;
  }
  // The row's bytes are read after the colouring, which may page rows in and out.
  const char* p = RowBytes(s, row);
  int32_t n = (int32_t)RowLength(&s->rows[row]);
  int32_t i = 0;
  // 0x81 0x40 is the full-width space of code page 932, which counts as indentation and takes two
  // bytes.
  while (i < n && (p[i] == ' ' || p[i] == '\t' || ((unsigned char)p[i] == 0x81 && i + 1 < n && (unsigned char)p[i + 1] == 0x40)))
    i += p[i] == ' ' || p[i] == '\t' ? 1 : 2;
  // Tested first, so a "}" or a label in a disabled part does not count as one.
  if (ClassAt(runs, 0) == CLASS_IFDEF_DISABLED) {
    kind = INDENT_IN_DISABLED;
  } else if (i < n && p[i] == '}') {
    kind = INDENT_CLOSE_BRACE;
  } else {
    int32_t id = i;
    while (id < n && IsIdentCharByte(text, (unsigned char)p[id])) id++;
    bool label = id > i && id < n && p[id] == ':' && !(id + 1 < n && p[id + 1] == ':') &&
                 !(id - i == 7 && memcmp(p + i, "default", 7) == 0);
    if (label) {
      int32_t after = id + 1;
      if (after < n && p[after] == ';') after++;
      // With runs, what follows the colon must be comment or blanks; without them, blanks alone.
      // "out: x = 1;" is therefore no label.
      label = runs ? OnlyCommentFrom(runs, p, after, n) : [&] {
        for (int32_t k = after; k < n; k++)
          if (p[k] != ' ' && p[k] != '\t') return false;
        return true;
      }();
    }
    if (label) {
      kind = INDENT_LABEL;
    } else {
      bool comment = false;
      // Starts at the first non-blank, so a row that is nothing but a comment gets this kind too.
      for (int32_t k = i; k < n && runs && !comment; k++) comment = ClassAt(runs, k) == CLASS_COMMENT;
      if (comment) kind = INDENT_TRAILING_COMMENT;
      else if (view && IsNestedState(RowStateByte(s->rows[row].flags)) && (s->rows[row].flags & ROW_COLOR_VALID))
        kind = INDENT_NESTED;
    }
  }
  FreeColorLine(&line);
  return kind;
}

int IsLinkPosition(CText* text, const char* bytes, const char* end, int position, int length, LinkSpan* out) {
  ColorView* view = ColorViewOfText(text);
  if (!view || !view->settings || end <= bytes) return 0;
  const FileTypeFields& m = view->settings->fields.config.more;
  if (!m.ColorUrl && !m.ColorEmail && !m.ColorFN) return 0;
  int32_t n = (int32_t)(end - bytes);
  COLOR_LINE line;
  InitColorLine(&line);
  LinkPassesOnText(view, bytes, n, &line);
  SelectRowRuns(&line, 0, ROW_END_OPEN, 0);
  int hit = 0;
  // The second offset is tried only when the first hits no link; offsets outside the text, n
  // included, are skipped.
  int32_t probes[2] = {position, position + length};
  for (int32_t at : probes) {
    if (hit || at < 0 || at >= n) continue;
    int k = RunIndexAtOffset(&line, at);
    if (k < 0 || !(line.runs[k].attribute & RUN_LINK)) continue;
    uint32_t kindBits = line.runs[k].attribute & (RUN_LINK | RUN_LINK_FILE | RUN_LINK_MAIL);
    // One link may be split into several runs whose other attribute bits differ, so the span grows
    // over neighbours with equal link bits.
    int first = k, last = k;
    while (first > 0 && (line.runs[first - 1].attribute & (RUN_LINK | RUN_LINK_FILE | RUN_LINK_MAIL)) == kindBits) first--;
    while (last + 1 < line.count && (line.runs[last + 1].attribute & (RUN_LINK | RUN_LINK_FILE | RUN_LINK_MAIL)) == kindBits)
      last++;
    if (out) *out = LinkSpan{line.runs[first].start, line.runs[last + 1].start, line.runs[k].attribute};
    hit = 1;
  }
  FreeColorLine(&line);
  return hit;
}
