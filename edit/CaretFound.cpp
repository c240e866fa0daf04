/*
 * Shows a found string at the caret, and finds the partner of a bracket, brace or markup tag by
 * walking the caret itself through the text. SearchPartner does the bracket walk for the pair held
 * in two process-wide variables, which must be set beforehand and which a later BracketPairAt can
 * replace. Because the walk changes the caret's fields, the commands put the old place back before
 * MoveCaretTo makes the real move. The found string's range and lengths stay in the TextView,
 * where UpdateCaretAfterSelection compares them with the selection.
 */
#include "edit/CaretFound.h"

#include <string.h>

#include "draw/CaretRows.h"
#include "edit/CaretInt.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"

using namespace caret;

namespace {

// The pair being matched, recorded by BracketPairAt (one match at a time in a process).
uint32_t g_nOpenCode, g_nCloseCode;

uint32_t AttrAt(TextView* v, uint32_t row, int32_t col) {
  return v->host->colorAttrAt ? v->host->colorAttrAt(v->host, row, col) : 0;
}

// The comment and string classes in which brackets do not count; 0 elsewhere.
uint32_t QuietClassAt(TextView* v, uint32_t row, int32_t col) {
  uint32_t c = AttrAt(v, row, col) & CLASS_MASK;
  return (c == CLASS_COMMENT || c == CLASS_STRING || c == CLASS_IFDEF_DISABLED) ? c : 0;
}

uint32_t FoundLength(TextView* v) { return v->host->foundLength ? v->host->foundLength(v->host) : 0; }

void SetFoundRange(TextView* v, uint32_t row, uint32_t col, uint32_t endRow, uint32_t endCol) {
  v->nFoundRow = row;
  v->nFoundCol = col;
  v->nFoundEndRow = endRow;
  v->nFoundEndCol = endCol;
}

// Folding is ignored while a search steps over hidden rows too.
struct FoldsIgnored {
  CText* text;
  uint32_t was;
  explicit FoldsIgnored(TextView* v) : text(v->text), was(v->text->foldActive) { text->foldActive = 0; }
  ~FoldsIgnored() { text->foldActive = was; }
};

// From the caret, the partner of the recorded pair forward (or backward). The caret ends
// on the partner (1) or where the search stopped (0).
int SearchPartner(TextView* v, bool forward, int nearOnly) {
  const int R = VisibleRows(v);
  const uint32_t top = v->view->topRow;
  // The bracket the search starts from counts as open, and the caret steps before it looks. From
  // the first "(" of "(a(b)c)" the depth goes to 2, back to 1, and the last ")" matches at 1.
  int depth = 1;
  // The flag is set for the walk only; the caller's value comes back on both outcomes.
  const int keepWant = v->fKeepWant;
  v->fKeepWant = 1;
  int found = 0;
  {
    FoldsIgnored ignored(v);
    for (;;) {
      if (!(forward ? CaretRight(v, 0) : CaretLeft(v, 0))) break;
      if (nearOnly && R > 0) {
        // With top row 100 and 40 visible rows, a forward search gives up past row 180 and a
        // backward one before row 60. The 64-bit arithmetic keeps top - R from wrapping near the
        // start of the text.
        if (forward && (int64_t)v->nRow > (int64_t)top + 2 * R) break;
        if (!forward && (int64_t)v->nRow < (int64_t)top - R) break;
      }
      if (v->nCol >= RowLen(v, v->nRow)) continue;
      uint32_t code = BracketCharAt(v, v->nRow, v->nCol);
      uint32_t quiet = QuietClassAt(v, v->nRow, v->nCol);
      // A search that began in a comment or string ends at the first character of another class,
      // even if that character is the partner. Without a start class, only the pair's own brackets
      // inside such areas are passed over.
      if (v->nBracketClass) {
        if (quiet != v->nBracketClass) break;
      } else if (quiet && (code == g_nOpenCode || code == g_nCloseCode)) {
        continue;
      }
      uint32_t same = forward ? g_nOpenCode : g_nCloseCode;
      uint32_t partner = forward ? g_nCloseCode : g_nOpenCode;
      if (code == same) {
        depth++;
      } else if (code == partner) {
        if (depth == 1) {
          found = 1;
          break;
        }
        depth--;
      }
    }
  }
  v->fKeepWant = keepWant;
  return found;
}

bool IsNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

// The class at the caret, with the lexer state of the next line at a row end.
uint32_t TagClassAtCaret(TextView* v) {
  // No character stands at the row end, so there is no colour attribute to read.
  if (v->nCol >= RowLen(v, v->nRow)) {
    if (!v->host->nextLineStartClass) return 0;
    return v->host->nextLineStartClass(v->host, v->nRow) & CLASS_MASK;
  }
  return AttrAt(v, v->nRow, v->nCol) & CLASS_MASK;
}

// Inside a markup tag: the tag classes, or a string run that directly follows a run of
// the tag-opener class.
bool InsideTag(TextView* v) {
  uint32_t c = TagClassAtCaret(v);
  if (c >= CLASS_TAG && c <= CLASS_TAG_ATTRIBUTE) return true;
  if (c != CLASS_STRING) return false;
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  // The walk stays on the caret's row: a string run that reaches column 0 counts as outside a tag.
  while (col > 0) {
    col--;
    uint32_t k = AttrAt(v, row, col) & CLASS_MASK;
    if (k == CLASS_SCRIPT) return true;
    if (k != CLASS_STRING) return false;
  }
  return false;
}

bool SameNameIgnoringCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

}  // namespace

// --- the found string --------------------------------------------------------------------------

int FoundShownAsSelection(TextView* v) {
  if (Env(v).SelectFound) return 1;
  if (v->host->searchSelectsFound && v->host->searchSelectsFound(v->host)) return 1;
  return !(Macro(v) & CARET_MACRO_RUNNING) && !v->fFocus;
}

uint32_t SelectFoundAtCaret(TextView* v) {
  v->nCaretKind = 0;
  const uint32_t n = FoundLength(v);
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol;
  // Nothing was found or the match is empty: the range collapses to the caret's place, and
  // fFoundSel is still set, so UpdateCaretAfterSelection treats it as a found string.
  if (n == 0) {
    MoveCaretTo(v, row, col, PLACE_SCROLL);
    SetFoundRange(v, v->nRow, (uint32_t)v->nCol, v->nRow, (uint32_t)v->nCol);
    v->fFoundSel = 1;
    return (uint32_t)v->nCol;
  }
  uint32_t endRow = row, endCol = (uint32_t)col;
  // The end is worked out from the start place before a move below can change the caret's fields.
  AdvanceBytePosition(v->text, &endRow, &endCol, n);
  if (SelectionActive(v) || !FoundShownAsSelection(v)) {
    MoveCaretTo(v, row, col, PLACE_SCROLL);
    SetFoundRange(v, v->nRow, (uint32_t)v->nCol, endRow, endCol);
    if (VisibleRows(v) <= 0 || !v->fFocus) return endCol;
    // The caret is widened over the string until the next caret move.
    POINT at;
    int extent;
    CaretSpanPixels(v, &at, &extent, n);
    int height = v->view->fontSet && v->view->fontSet->rowHeight > 0 ? v->view->fontSet->rowHeight : RowPitch(v);
    CreateViewCaret(v, v->view->textWindow, extent, height);
    PositionViewCaret(v, at.x, at.y);
    // A zero nFoundHiLen records that no selection was made for this string, so
    // UpdateCaretAfterSelection does not cancel one that belongs to somebody else.
    v->nFoundHiLen = 0;
    v->nFoundSelLen = n;
    v->fFoundSel = 1;
    ShowViewCaret(v);
    return 0;
  }
  if (v->host->clearSearchInSelection) v->host->clearSearchInSelection(v->host);
  if (v->host->cancelSelection) v->host->cancelSelection(v->host, 1);
  // The selection is started at the string's end and the caret then moves back to its start. The
  // caret therefore rests on the first character, which is where UpdateCaretAfterSelection expects
  // the selection to begin.
  MoveCaretTo(v, endRow, (int32_t)endCol, PLACE_SCROLL_QUIET);
  if (v->host->activateSelection) v->host->activateSelection(v->host, 0);
  MoveCaretTo(v, row, col, PLACE_SCROLL);
  // Recorded after both caret moves, so the fields describe the finished selection.
  SetFoundRange(v, row, (uint32_t)col, endRow, endCol);
  v->nFoundHiLen = v->nFoundSelLen = n;
  v->fFoundSel = 1;
  return endCol;
}

void UpdateCaretAfterSelection(TextView* v) {
  if (v->host->caretUpdatesSuspended && v->host->caretUpdatesSuspended(v->host)) return;
  if (v->nFoundSelLen == 0 && v->fFoundSel == 0) {
    UpdateCaret(v, 0);
    return;
  }
  const uint32_t sel = Selection(v);
  const ViewSelectionExtent& s = v->view->selection;
  const uint32_t n = FoundLength(v);
  // The selection counts as the found string's own only if the search made it, it is no box, the
  // lengths still agree, and it runs from the caret to the recorded end. Otherwise it is built
  // again.
  bool exact = (sel & (CARET_SEL_ACTIVE | CARET_SEL_BOX | CARET_SEL_BY_SEARCH | CARET_SEL_OTHER_MODE)) ==
                   (CARET_SEL_ACTIVE | CARET_SEL_BY_SEARCH) &&
               n == v->nFoundHiLen && n == v->nFoundSelLen && (uint32_t)s.startRow == v->nRow &&
               s.startByte == v->nCol && (uint32_t)s.endRow == v->nFoundEndRow &&
               (uint32_t)s.endByte == v->nFoundEndCol && v->nFoundSelSpare == 0 && FoundShownAsSelection(v);
  if (exact) {
    // Kept across UpdateCaret and written back, so the untouched selection is still known as the
    // found string's at the next call.
    const uint32_t foundSel = v->fFoundSel, hi = v->nFoundHiLen, len = v->nFoundSelLen;
    UpdateCaret(v, 1);
    v->fFoundSel = foundSel;
    v->nFoundHiLen = hi;
    v->nFoundSelLen = len;
    return;
  }
  // Must come before SelectFoundAtCaret, which only widens the caret while a selection is active.
  if (v->nFoundHiLen && v->host->cancelSelection) v->host->cancelSelection(v->host, 1);
  UpdateCaret(v, 1);
  SelectFoundAtCaret(v);
}

// --- brackets ----------------------------------------------------------------------------------

uint32_t BracketPairAt(TextView* v, uint32_t row, int32_t col) {
  if (col >= RowLen(v, row)) return 0;
  // Keeps the square brackets of the "[EOF]" text from being taken for a pair.
  if (row == LastRow(v) && col >= TextEndOfLastRow(v)) return 0;
  uint32_t code = BracketCharAt(v, row, col);
  static const char kAscii[] = "()<>[]{}";
  for (int i = 0; i < 8; i += 2) {
    if (code == (unsigned char)kAscii[i] || code == (unsigned char)kAscii[i + 1]) {
      g_nOpenCode = (unsigned char)kAscii[i];
      g_nCloseCode = (unsigned char)kAscii[i + 1];
      return code;
    }
  }
  // Code 0x816A is even, so it closes: the pair becomes 0x8169 and 0x816A.
  if (code >= 0x8169 && code <= 0x817A) {
    g_nOpenCode = (code & 1) ? code : code - 1;
    g_nCloseCode = g_nOpenCode + 1;
    return code;
  }
  return 0;
}

void BracketAtOrBefore(TextView* v) {
  if (BracketPairAt(v, v->nRow, v->nCol)) return;
  // From here the caret may end one step to the left; callers that need the old place must keep it
  // themselves.
  SaveCaretState(v);
  if (!CaretLeft(v, 0)) return;
  if (BracketPairAt(v, v->nRow, v->nCol)) return;
  RestoreCaretState(v);
}

int LexerClassAt(TextView* v) { return (int)QuietClassAt(v, v->nRow, v->nCol); }

int FindOpenBracket(TextView* v, int nearOnly) {
  BracketAtOrBefore(v);
  return SearchPartner(v, false, nearOnly);
}

int FindCloseBracket(TextView* v, int nearOnly) {
  BracketAtOrBefore(v);
  return SearchPartner(v, true, nearOnly);
}

int HighlightMatchingBracket(TextView* v, uint32_t row, int32_t col) {
  if (!Config(v).more.ActiveKakko || v->view->caretScreenRow < 0 || Caretless(v) || SelectionActive(v) ||
      (Macro(v) & CARET_MACRO_RUNNING) || Batch(v))
    return 0;
  // Done before the bracket test, so moving off a bracket also removes the old highlight.
  ClearPairHighlight(v->view);
  uint32_t code = BracketPairAt(v, row, col);
  if (!code || QuietClassAt(v, row, col)) return 0;
  SaveCaretState(v);
  // Row, row entry, byte column and display column are set together, because the caret steps of
  // the search start from these fields.
  v->nRow = row;
  v->pRow = Entry(v, row);
  v->nCol = col;
  v->nDispCol = ByteToDisplayColumn(v->text, row, col);
  // BracketPairAt has just recorded the pair, so comparing with the opening code tells the
  // direction. The caret is on the bracket, which makes BracketAtOrBefore inside the search leave
  // it there.
  int found = code == g_nOpenCode ? FindCloseBracket(v, 1) : FindOpenBracket(v, 1);
  uint32_t foundRow = v->nRow;
  int32_t foundCol = v->nCol;
  RestoreCaretState(v);
  if (!found) return 0;
  SetPairHighlight(v->view, foundRow, foundCol, row, col);
  return 1;
}

void HighlightBracketAtCaret(TextView* v) { HighlightMatchingBracket(v, v->nRow, v->nCol); }

int MatchingCloseBracket(TextView* v, uint32_t row, int32_t col, uint32_t* outRow, int32_t* outCol) {
  const uint32_t code = BracketPairAt(v, row, col);
  // Returning here leaves outRow and outCol unwritten. After a search they are written even when
  // it fails, with the place where it stopped, so the result must be checked before they are used.
  if (!code || code != g_nOpenCode || QuietClassAt(v, row, col)) return 0;
  SaveCaretState(v);
  v->nRow = row;
  v->pRow = Entry(v, row);
  v->nCol = col;
  v->nDispCol = ByteToDisplayColumn(v->text, row, col);
  const int found = FindCloseBracket(v, 0);
  *outRow = v->nRow;
  *outCol = v->nCol;
  RestoreCaretState(v);
  return found;
}

void JumpToMatchingBracket(TextView* v) {
  const ViewPairHighlight* pairs = v->view->pairs;
  if (!(Macro(v) & CARET_MACRO_RUNNING) && HasPairHighlight(v->view)) {
    // From the first marked bracket the jump goes to the second, from elsewhere to the first.
    int i = ((uint32_t)pairs[0].row == v->nRow && pairs[0].byteColumn == v->nCol) ? 1 : 0;
    MoveCaretTo(v, (uint32_t)pairs[i].row, pairs[i].byteColumn, PLACE_SCROLL);
    return;
  }
  BracketAtOrBefore(v);
  uint32_t code = BracketPairAt(v, v->nRow, v->nCol);
  if (!code) {
    Beep(v);
    return;
  }
  // Confines the search to the class the bracket stands in; 0 means ordinary text.
  v->nBracketClass = (uint32_t)LexerClassAt(v);
  SaveCaretState(v);
  int found = code == g_nOpenCode ? FindCloseBracket(v, 0) : FindOpenBracket(v, 0);
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  RestoreCaretState(v);
  // Cleared at once, since a value left here would confine later searches, such as the one for the
  // highlight.
  v->nBracketClass = 0;
  if (found) {
    MoveCaretTo(v, row, col, PLACE_SCROLL);
  } else {
    MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    if (v->host->showMessageId) v->host->showMessageId(v->host, CARET_STR_PAREN_NOT_FOUND);
  }
}

// The search starts from the caret itself: a bracket of another pair under the caret must
// not take the place of the braces, as it would through FindOpenBracket/FindCloseBracket.
static void JumpToBrace(TextView* v, bool forward) {
  g_nOpenCode = '{';
  g_nCloseCode = '}';
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol;
  SaveCaretState(v);
  // The character under the caret is not looked at. On a "{", the backward search therefore finds
  // the "{" of the enclosing block, and repeated jumps climb outwards.
  int found = SearchPartner(v, forward, 0);
  uint32_t foundRow = v->nRow;
  int32_t foundCol = v->nCol;
  RestoreCaretState(v);
  if (found) {
    MoveCaretTo(v, foundRow, foundCol, PLACE_SCROLL);
    return;
  }
  MoveCaretTo(v, row, col, PLACE_SCROLL);
  if (v->host->showMessageId) v->host->showMessageId(v->host, CARET_STR_PAREN_NOT_FOUND);
}

void JumpToBlockStart(TextView* v) { JumpToBrace(v, false); }
void JumpToBlockEnd(TextView* v) { JumpToBrace(v, true); }

// --- markup tags --------------------------------------------------------------------------------

int ReadTagName(TextView* v, char* buffer, int max, int* outKind) {
  SaveCaretState(v);
  int n = 0;
  for (;;) {
    int32_t len;
    const char* p = RowText(v, v->nRow, &len);
    if (v->nCol >= len) {
      // A row that ends without a line end is only wrapped, so the name goes on in the next row.
      if (EndsLine(v, v->nRow) || v->nRow >= LastRow(v)) break;
    } else {
      unsigned char c = (unsigned char)p[v->nCol];
      if (!IsNameChar(c) || n >= max - 1) break;
      buffer[n++] = (char)c;
    }
    if (!CaretRight(v, 1)) break;
  }
  buffer[n] = 0;
  RestoreCaretState(v);
  int kind = TAG_START;
  if (n > 0 && buffer[0] == '/') {
    // Moves the terminating zero too: "/div" has n 4, and the four bytes "div" and zero move down,
    // leaving n 3.
    memmove(buffer, buffer + 1, (size_t)n);
    n--;
    kind = TAG_END;
  }
  // The ">" of the tag: an empty-element tag has "/" just before it.
  SaveCaretState(v);
  g_nOpenCode = '<';
  g_nCloseCode = '>';
  // With the caret just after "<", FindCloseBracket steps back onto it and searches from there.
  // The order of the tests matters: CaretLeft must start from the ">" that was found.
  if (FindCloseBracket(v, 0) && CaretLeft(v, 0) && BracketCharAt(v, v->nRow, v->nCol) == '/' && kind == TAG_START)
    kind = TAG_EMPTY;
  RestoreCaretState(v);
  if (outKind) *outKind = kind;
  return n;
}

int SeekTagStart(TextView* v, int backward) {
  const int keepWant = v->fKeepWant;
  v->fKeepWant = 1;
  int found = 0;
  // Steps before it tests, so a "<" under the caret at the start is not reported. On failure the
  // caret stays where the walk stopped.
  while (backward ? CaretLeft(v, 0) : CaretRight(v, 0)) {
    if (v->nCol < RowLen(v, v->nRow) && BracketCharAt(v, v->nRow, v->nCol) == '<' &&
        (AttrAt(v, v->nRow, v->nCol) & CLASS_MASK) == CLASS_TAG) {
      found = 1;
      break;
    }
  }
  v->fKeepWant = keepWant;
  return found;
}

void JumpToMatchingTag(TextView* v) {
  const uint32_t startRow = v->nRow;
  const int32_t startCol = v->nCol;
  if (v->host->suspendLinkColoring) v->host->suspendLinkColoring(v->host, 1);
  InvalidateColorCache(v->text);
  // The target begins as the start place, so an exit without a partner puts the caret back where
  // it was.
  uint32_t targetRow = startRow;
  int32_t targetCol = startCol;
  // Runs once; the loop form lets a break reach the clean-up below, where link colouring is
  // switched on again.
  do {
    if (!InsideTag(v)) break;
    g_nOpenCode = '<';
    g_nCloseCode = '>';
    // From inside the tag straight back to its "<": FindOpenBracket would step onto a "<"
    // just before the caret and then look for the one enclosing it.
    if (BracketCharAt(v, v->nRow, v->nCol) != '<' && !SearchPartner(v, false, 0)) break;
    if (!CaretRight(v, 1)) break;
    char name[100], other[100];
    int kind;
    ReadTagName(v, name, sizeof name, &kind);
    if (kind == TAG_EMPTY || !name[0]) break;
    const bool backward = kind == TAG_END;
    // SeekTagStart steps left before it looks. Without this step it would find the end tag's own
    // "<" first and count it as a nested one.
    if (backward) CaretLeft(v, 0);   // off the tag's own "<"
    int depth = 0;
    while (SeekTagStart(v, backward)) {
      uint32_t tagRow = v->nRow;
      int32_t tagCol = v->nCol;
      if (!CaretRight(v, 1)) break;
      int otherKind;
      ReadTagName(v, other, sizeof other, &otherKind);
      // Back onto the "<" after reading the name. Left behind it, a backward seek would step onto
      // the same "<" again and not get past it.
      v->nRow = tagRow;
      v->pRow = Entry(v, tagRow);
      v->nCol = tagCol;
      v->nDispCol = ByteToDisplayColumn(v->text, tagRow, tagCol);
      if (otherKind == TAG_EMPTY || !SameNameIgnoringCase(name, other)) continue;
      // From the outer start tag of "<b><b></b></b>", the inner start tag raises the depth to 1,
      // the first end tag lowers it to 0 and the second becomes the target.
      if (otherKind == kind) {
        depth++;
      } else if (depth == 0) {
        targetRow = tagRow;
        targetCol = tagCol;
        break;
      } else {
        depth--;
      }
    }
  } while (false);
  if (v->host->suspendLinkColoring) v->host->suspendLinkColoring(v->host, 0);
  InvalidateFoundMarks(v->text);
  InvalidateColorCache(v->text);
  // The caret fields go back to the start before the jump, so MoveCaretTo moves from the user's
  // place and not from where the scan ended.
  v->nRow = startRow;
  v->pRow = Entry(v, startRow);
  v->nCol = startCol;
  MoveCaretTo(v, targetRow, targetCol, PLACE_SCROLL);
}
