// ComputeColorRuns is the one place where the colours of a logical line are worked
// out: gather the rows, run the language pass and the generic passes in a fixed
// order, add what depends on the view, select the wanted row, and time it all.
#include "highlight/ColorEngine.h"

#include <stdio.h>
#include <string.h>
#include "highlight/EngineInternal.h"
#include "highlight/GenericPasses.h"
#include "highlight/OutlineHeading.h"
#include "platform/CheckedAlloc.h"
#include "platform/MessageBoxHook.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "text/Rows.h"

namespace {

// A line whose computation takes this long or longer raises the question. After an analysis run,
// elapsed is set to exactly this value, which is not below the limit, so the question comes up
// again.
constexpr DWORD kSlowMilliseconds = 2000;


int ShowBox(ColorView* view, const char* text, UINT flags) {
  return PlatformMessageBoxA(view->window, text, LoadResText(IDS_PROGRAM_CAPTION), flags);
}

// The window asks (dialog 1656, SlowPassDialog.h); without it the question is left open.
int AskSlowPass(ColorView* view) {
  // With SLOW_CANCEL the result is returned and slowAnswered stays 0, so the next slow line leads
  // here again.
  return view->services.askSlowPass ? view->services.askSlowPass(view) : SLOW_CANCEL;
}

// Runs after the repeat computation that SLOW_DETAIL asks for, when slowestPass and slowestWord
// hold that run's figures. A pass number of 9 or more falls back to name 0.
void ReportAnalysis(ColorView* view) {
  char text[1200];
  uint32_t pass = view->slowestPass < 9 ? view->slowestPass : 0;
  int n = snprintf(text, sizeof text, "Maybe too long time processing...\n\nType : %s\n", g_apszSlowPassName[pass]);
  if (view->slowestWord && view->slowestWordLength) {
    char word[512];
    // The word comes as a pointer and a length, so it is copied and ended with a zero before
    // printing. Words longer than 511 bytes are cut to fit.
    uint32_t w = view->slowestWordLength < 511 ? view->slowestWordLength : 511;
    memcpy(word, view->slowestWord, w);
    word[w] = 0;
    snprintf(text + n, sizeof text - (size_t)n, "Highlight string : \"%s\"\n", word);
  }
  ShowBox(view, text, MB_OK | MB_ICONINFORMATION);
}

// The copies the word passes match in (each followed by room for a line feed and a zero).
struct PassCopies {
  LineBuffer exactBuffer, lowerBuffer;
  char* exact = nullptr;
  char* lower = nullptr;
  // Set when exact points into the joined text instead of exactBuffer; the release code then
  // leaves exactBuffer alone, as it was never acquired.
  bool exactInPlace = false;
};

// Returns nullptr when memory runs out. The buffer holds at least 8192 bytes and at least t + 2: t
// = 8190 gives 8192, t = 9000 gives 9002. The two spare bytes take the line feed and zero of the
// found-string pass.
char* MakeCopy(LineBuffer* b, const char* text, int32_t t) {
  if (!AcquireLineBuffer(b, t < 8191 ? 8192 : t + 2)) return nullptr;
  memcpy(b->data, text, (size_t)t);
  b->data[t] = 0;
  return b->data;
}

}  // namespace

static int CustomLinkOn(const ColorView* view) { return More(view).EufAnyFirst; }

// Works on the whole logical line that holds row, then selects that row's runs. With c the line is
// computed into c; without it the runs already in view->cacheLine are reused and just the row
// bounds change. d, if given, receives a copy when a selection has to be laid over the runs. The
// return value is d in that case, otherwise the computed line, so callers must go on with the
// returned pointer.
COLOR_LINE* ComputeColorRuns(ColorView* view, uint32_t row, COLOR_LINE* c, COLOR_LINE* d, int mode) {
  CText* t = view->text;
  // windowState is 2 while the slow-pass question below is open. A call arriving then gets the
  // line as it stands, without a second computation or a second question.
  if (view->windowState == 2) return c ? c : &view->cacheLine;
  int analysing = 0;
  view->analyseMode = 0;
  uint32_t last = LastRowIndex(t);
  if (row > last) row = last;
  int originalMode = mode;

  for (;;) {  // restarts after the slow-pass question
    // The body turns COLOR_MODE_LOOKUP into COLOR_MODE_PAINT, so a restart has to take the
    // caller's mode again.
    mode = originalMode;
    uint32_t first = FirstRowOfLine(t, row);
    GatheredLine g;
    GatherLine(view, first, &g);
    int32_t n = g.length;
    int contiguous = g.contiguous;
    uint32_t e = g.end;
    int type = HighlightType(view);
    const ListSummaries& sum = view->settings->summaries;
    if (type == 27 && (sum.MultiEndWeight >= 1 || sum.MultiAnyRangeBits)) contiguous = 0;
    // Clearing contiguous makes the passes read a private copy. The text pointer is held through
    // all of them, so it must not depend on the store's page staying where it is.
    if (KeepsLineState(view) && !(t->rows[first].flags & ROW_COLOR_VALID)) contiguous = 0;
    // A nested state may be found stale and relexed, which pages rows in and out.
    if (KeepsOpenRegions(view) && IsNestedState(RowStateByte(t->rows[first].flags))) contiguous = 0;
    bool eofLine = e > last;
    // e is the row after the line, so e > last means the document's last line, which ends in the
    // 5-byte end mark. tl is the length without it: n = 12 gives tl = 7, and n = 5 gives 0.
    int32_t tl = eofLine ? (n > 5 ? n - 5 : 0) : n;
    // Must be worked out before the next statement hides the lookup mode: a lookup, a running
    // replace-all or suppressed marking must not record that the line has nothing to colour.
    bool noHitAllowed = mode != COLOR_MODE_LOOKUP && !view->found.replaceAllRunning && !view->found.markingSuppressed;
    if (mode == COLOR_MODE_LOOKUP) mode = COLOR_MODE_PAINT;

    COLOR_LINE* computed = c ? c : &view->cacheLine;
    // Even a plain line gets its bounds and row runs, because callers read rowRuns from whatever
    // comes back.
    if (g_fHighlightDisabled) {
      ResetColorLine(computed, view, n);
      SetRowBounds(computed, t, row);
      SelectRowRuns(computed, computed->rowStart, computed->rowEnd, More(view).HideCR);
      return computed;
    }

    // The text: in place when contiguous, else a private copy.
    LineBuffer textBuffer;
    const char* text = nullptr;
    bool privateText = false;
    // Text is fetched just when something will read it: a fresh computation, or a selection to lay
    // over cached runs. Otherwise text stays null.
    if (c || (d && view->selection.shown)) {
      if (contiguous) {
        text = RowBytes(t->store, first);
      } else if (AcquireLineBuffer(&textBuffer, n < 8191 ? 8192 : n + 2)) {
        JoinRows(view, first, e, textBuffer.data);
        text = textBuffer.data;
        privateText = true;
      } else {
        // No memory for the copy: the line shows as plain text this time.
        ResetColorLine(computed, view, n);
        SetRowBounds(computed, t, row);
        SelectRowRuns(computed, computed->rowStart, computed->rowEnd, More(view).HideCR);
        return computed;
      }
    }
    // The clock starts after the rows are gathered. It is started again after the language pass if
    // that pass had to page rows in, so that loading does not count as slow colouring.
    view->startTick = ColorViewTick(view);
    view->pagedInDuringPass = 0;

    PassCopies copies;
    bool disabledExit = false;
    if (!c) {
      // Reused runs cover the whole logical line, so another row of a wrapped line needs new
      // bounds and no new pass.
      computed->text = text;
      computed->length = n;
      SetRowBounds(computed, t, row);
    } else {
      ResetColorLine(c, view, n);
      c->text = text;
      c->length = n;
      SetRowBounds(c, t, row);
      // The flag sits on the line's first row and is set further down when a paint found no hit. h
      // = 0 then spares the found-string, word and link searches; the language pass still runs.
      int h = !(t->rows[first].flags & ROW_NOTHING_TO_COLOR);

      if (mode != COLOR_MODE_OUTLINE) {
        c->endClass = c->languageEndClass = 0;
        c->pointMarkerAtEnd = c->markerContinues = c->selectionContinues = 0;
        if (type != 0) {
          DWORD started = ColorViewTick(view);
          uint32_t s = RunLanguagePass(view, first, text, n, c);
          NotePassTime(view, 1, started);
          // s is the state at the end of this line. It is handed to the rows of the next logical
          // line, from e up to the row where the line after it starts, unless they already hold a
          // valid state. Past the end of the document the range is cut to last + 1.
          if (KeepsLineState(view) && !eofLine && !(t->rows[e].flags & ROW_COLOR_VALID)) {
            uint32_t after = e;
            NextLineStartRow(t, &after);
            SetLineState(t, e, after > last ? last + 1 : after, s);
          }
          if (view->editMode4Option && s == 1) h = 0;
          if (view->pagedInDuringPass) view->startTick = ColorViewTick(view);
        }
        // Kept apart from endClass because the generic passes still work on c; ColorClassAtLineEnd
        // needs the class the language pass ended with.
        c->languageEndClass = c->endClass;
      }
      if (g_fHighlightDisabled) disabledExit = true;

      int w = h;
      // Outside painting, the searching passes also need bit 0 of the mode.
      if (mode != COLOR_MODE_PAINT) w = w && (mode & 1);
      int found = view->foundHighlightOn && mode != COLOR_MODE_OUTLINE;
      const FoundHighlight& fh = view->found;
      // In the other modes the copies are made even when w is 0, because OutlineHeadingPass reads
      // them at the end.
      if (!disabledExit && !(w == 0 && mode == COLOR_MODE_PAINT) &&
          (HilightOn(view) || found || CustomLinkOn(view) || mode != COLOR_MODE_PAINT)) {
        // Regular expressions, fuzzy search and custom links need a zero-ended copy in the
        // original case; searches that ignore case need the lowered one. Neither is made unless a
        // setting asks for it.
        bool wantExact = sum.WordAnyRegex || (found && (fh.options & (FOUND_REGEX | FOUND_FUZZY))) ||
                         CustomLinkOn(view) || ((mode & 2) && sum.TreeAnyRegex);
        bool wantLower = sum.WordAnyIgnoreCase || (found && !(fh.options & FOUND_CASE)) ||
                         (CustomLinkOn(view) && More(view).EufNotAllSecond) ||
                         (mode != COLOR_MODE_PAINT && sum.TreeAnyNoBit1);
        if (wantExact) {
          // A private text belongs to this call and can be written to, so it serves as the exact
          // copy. Text that lies in the store must not get the zero, hence MakeCopy in the other
          // branch.
          if (privateText) {
            copies.exact = const_cast<char*>(text);
            copies.exact[tl] = 0;
            copies.exactInPlace = true;
          } else {
            copies.exact = MakeCopy(&copies.exactBuffer, text, tl);
          }
        }
        if (wantLower) {
          copies.lower = MakeCopy(&copies.lowerBuffer, text, tl);
          if (copies.lower) LowerAsciiDbcs(copies.lower, tl);
        }
        if (w) {
          int foundAnything = 0;
          const FileTypeFields& m = More(view);
          if (found && !fh.replaceAllRunning) {
            DWORD started = ColorViewTick(view);
            // For the found-string pass the copies end in a line feed, so that a search can match
            // the line's end. With tl = 10 the feed goes to byte 10 and the zero to byte 11. Both
            // bytes are put back afterwards, since the later passes expect the text to stop at tl.
            // The line with the end mark gets no feed.
            char saved[2][2] = {};
            char* both[2] = {copies.exact, copies.lower};
            if (tl == n)
              for (int i = 0; i < 2; i++)
                if (both[i]) {
                  saved[i][0] = both[i][tl];
                  saved[i][1] = both[i][tl + 1];
                  both[i][tl] = '\n';
                  both[i][tl + 1] = 0;
                }
            foundAnything |= FoundStringPass(view, text, copies.exact, copies.lower, tl, c);
            if (tl == n)
              for (int i = 0; i < 2; i++)
                if (both[i]) {
                  both[i][tl] = saved[i][0];
                  both[i][tl + 1] = saved[i][1];
                }
            NotePassTime(view, 2, started);
          }
          if (HilightOn(view) && !g_fHighlightDisabled) {
            DWORD started = ColorViewTick(view);
            foundAnything |= HighlightWordPass(view, text, copies.exact, copies.lower, tl, c);
            NotePassTime(view, 3, started);
          }
          if (m.ColorNum && mode == COLOR_MODE_PAINT && !g_fHighlightDisabled) NumberPass(view, text, tl, c);
          // URLs, mail addresses, file names: slow-pass numbers 4, 5, 6
          const struct {
            bool on;
            int kind;
          } links[3] = {{m.ColorUrl != 0, LINK_URL}, {m.ColorEmail != 0, LINK_MAIL}, {m.ColorFN && type != 23, LINK_FILE}};
          for (int i = 0; i < 3; i++) {
            if (!links[i].on || g_fHighlightDisabled) continue;
            DWORD started = ColorViewTick(view);
            foundAnything |= LinkPassOfKind(view, links[i].kind, text, copies.exact, copies.lower, tl, c);
            NotePassTime(view, 4 + (uint32_t)i, started);
          }
          if (g_fHighlightDisabled) disabledExit = true;
          else if (!foundAnything && mode == COLOR_MODE_PAINT && noHitAllowed)
            t->rows[first].flags |= ROW_NOTHING_TO_COLOR;
        }
      }
      // Marks for blanks, tabs and control characters belong to painting alone; lookups and
      // outline runs skip them.
      if (!disabledExit && mode == COLOR_MODE_PAINT) {
        if (More(view).ShowBox) {
          DWORD started = ColorViewTick(view);
          SpacePass(view, text, text + tl, c);
          NotePassTime(view, 7, started);
        }
        if (!g_fHighlightDisabled) {
          DWORD started = ColorViewTick(view);
          TabControlPass(view, text, text + tl, c, view->proportionalFont);
          NotePassTime(view, 8, started);
        }
        if (g_fHighlightDisabled) disabledExit = true;
      }
      if (!disabledExit && eofLine && tl < n) {
        AddColorRange(c, CLASS_EOF, tl, n);
        // With the mark hidden its run is taken off again, but only if the last run starts exactly
        // at tl, so that no run of the text is lost.
        if ((More(view).HideEOF || view->hideEofMark) && c->count > 0 && c->runs[c->count - 1].start == tl)
          c->count--;
      }
      if (g_fHighlightDisabled) disabledExit = true;
    }

    // Highlighting was switched off while the passes ran. Their partial result is thrown away and
    // the line goes out plain, with the same buffer releases as the normal path.
    if (disabledExit) {
      ResetColorLine(computed, view, n);
      SetRowBounds(computed, t, row);
      SelectRowRuns(computed, computed->rowStart, computed->rowEnd, More(view).HideCR);
      if (!copies.exactInPlace) ReleaseLineBuffer(&copies.exactBuffer);
      ReleaseLineBuffer(&copies.lowerBuffer);
      ReleaseLineBuffer(&textBuffer);
      return computed;
    }

    int indent = WrapIndentColumns(t, row);
    computed->indentColumns = indent;
    view->displayLine.indentColumns = indent;

    COLOR_LINE* result = computed;
    // Colour markers are drawn into the view's own two lines, not into a line that a caller
    // supplied as d.
    bool ownLine = d == &view->cacheLine || d == &view->displayLine;
    if (d) {
      if (view->selection.shown && text) {
        // The selection goes onto a copy, so the runs in computed stay free of it and can be
        // reused when the selection changes.
        CopyColorLine(computed, d);
        if (t->markerLayersExist && ownLine) ColorMarkerPass(view, first, e, d);
        SelectionPass(view, first, e, text, text + n, d);
        result = d;
      } else if (t->markerLayersExist && ownLine) {
        ColorMarkerPass(view, first, e, computed);
      }
      if (view->searchRange.on || view->rangeEdit.on) RangePass(view, first, text, text ? text + n : nullptr, result);
    }
    SelectRowRuns(result, computed->rowStart, computed->rowEnd, More(view).HideCR);
    // Has to come before the releases below, as it reads the text and both copies.
    if ((mode & 2) && c) OutlineHeadingPass(view, text, copies.exact, copies.lower, tl, tl, computed);
    if (!copies.exactInPlace) ReleaseLineBuffer(&copies.exactBuffer);
    ReleaseLineBuffer(&copies.lowerBuffer);
    ReleaseLineBuffer(&textBuffer);
    computed->text = privateText ? nullptr : computed->text;   // a private copy is gone now
    if (result != computed && privateText) result->text = nullptr;

    DWORD elapsed = ColorViewTick(view) - view->startTick;
    // The detailed run may be quicker than the first, so the elapsed time is forced up to the
    // limit and the user is asked again after the report.
    if (analysing) {
      ReportAnalysis(view);
      elapsed = kSlowMilliseconds;
    }
    if (elapsed < kSlowMilliseconds || view->slowAnswered || view->redrawFrozen || view->startedWithAt ||
        (view->settings->fields.env.SpecialFlags & SPECIAL_NO_SLOW_PASS_MESSAGE))
      return result;
    // The earlier state is saved and put back around the question; leaving it at 2 would stop
    // every later computation at the top of this function.
    uint8_t state = view->windowState;
    view->windowState = 2;
    view->slowDialogOpen = 1;
    int answer = AskSlowPass(view);
    view->windowState = state;
    view->slowDialogOpen = 0;
    if (answer == SLOW_YES) {
      SwitchHighlightingOff(view);
      view->slowAnswered = 1;
    } else if (answer == SLOW_DETAIL) {
      // The records are cleared so that the repeat run reports its own slowest pass and word.
      // analyseMode stays on until the next call clears it.
      analysing = 1;
      view->analyseMode = 1;
      view->slowestTime = view->slowestPass = view->slowestWordTime = 0;
      view->slowestWord = nullptr;
      view->slowestWordLength = 0;
    } else {
      // No ends the questions for this view; any other answer that reaches here leaves them on.
      if (answer == SLOW_NO) view->slowAnswered = 1;
      return result;
    }
    FreeColorLine(computed);
    InitColorLine(computed);
    // A line taken from the cache is worked out for real this time.
    c = computed;
  }
}

// Keeps one logical line in cacheLine, keyed by its first row in colorCacheRow, and makes the
// result view->current, which the column lookups below read. A row past the end gives an empty
// line and drops the key.
COLOR_LINE* ColorRunsForLine(ColorView* view, uint32_t row) {
  CText* t = view->text;
  if (row > LastRowIndex(t)) {
    ResetColorLine(&view->cacheLine, view, 0);
    SelectRowRuns(&view->cacheLine, 0, ROW_END_OPEN, 0);
    t->colorCacheRow = NO_ROW;
    view->current = &view->cacheLine;
    return view->current;
  }
  // A line wrapped over rows 10 to 12 has key 10 for all three rows, so moving among them reuses
  // its runs. With the careful-memory switch the key is the row itself, and each change of row
  // computes anew.
  uint32_t first = (view->settings->fields.env.SpecialFlags & SPECIAL_CAREFUL_MEMORY) ? row : FirstRowOfLine(t, row);
  bool cached = first == t->colorCacheRow && view->cacheLine.runs;
  // While the slow question is open nothing is computed, so the key must not be moved to a line
  // that cacheLine does not hold.
  uint8_t suppressed = view->windowState == 2;
  COLOR_LINE* line = ComputeColorRuns(view, row, cached ? nullptr : &view->cacheLine, &view->displayLine, 0);
  if (!suppressed) t->colorCacheRow = first;
  view->current = line;
  return line;
}

// Hides the selection for the length of the call and restores it. view->current is left on the
// line without the selection.
COLOR_LINE* ColorRunsNoSelection(ColorView* view, uint32_t row) {
  int32_t shown = view->selection.shown;
  view->selection.shown = 0;
  COLOR_LINE* line = ColorRunsForLine(view, row);
  view->selection.shown = shown;
  return line;
}

// Combines the class the language pass ended with and the state stored on the next line's first
// row. The low four bits of that state decide: 0 gives 0, and a state of 0x1A gives b = 10, which
// turns a comment class into CLASS_SCRIPT for the types listed. On the last line the answer is 0.
int ColorClassAtLineEnd(ColorView* view, uint32_t row, const COLOR_LINE* line) {
  CText* t = view->text;
  uint32_t r = row;
  NextLineStartRow(t, &r);
  if (r > LastRowIndex(t)) return 0;
  uint32_t state = RowStateByte(t->rows[r].flags);
  int b = state & 0x0F;
  int a = line->languageEndClass;
  int type = HighlightType(view);
  if (b == 0) return 0;
  if (type == 1 || type == 2 || type == 3 || type == 4 || type == 18 || type == 20)
    return (a == CLASS_COMMENT && (b == 8 || b == 10)) ? CLASS_SCRIPT : a;
  if (type == 21) return (a == CLASS_COMMENT && !(state & 1)) ? 0 : a;
  return a;
}

// --- lookups ------------------------------------------------------------------------------------------

int RunIndexAtColumn(ColorView* view, int32_t offset) { return RunIndexAtOffset(view->current, offset); }

uint32_t ColorAtColumn(ColorView* view, int32_t offset) {
  int k = RunIndexAtColumn(view, offset);
  return k < 0 ? 0 : view->current->rowRuns[k].attribute;
}

// Finds where painting can begin for a wanted column and stores it in painterRun, painterByte and
// painterColumn. The returned column can lie left of the wanted one, when drawing must start
// earlier, or at the indent when the wanted column falls inside it.
int AdvanceRunToColumn(ColorView* view, uint32_t row, int column) {
  CText* t = view->text;
  COLOR_LINE* line = view->current;
  if (row > LastRowIndex(t) || !line || !line->rowRuns) return column;
  line->painterRun = 0;
  int indent = line->indentColumns;
  int byte, result;
  if (column <= indent) {
    byte = 0;
    result = indent;
  } else {
    int reached = column;
    int b = DisplayColumnToByteEx(t, row, &reached, 0);
    byte = b;
    result = reached;
    int k = 0;
    for (; k < line->rowRunCount; k++) {
      // Entry rowRunCount closes the list, so k + 1 can be read for the last run. With runs
      // starting at 0 and 5 and the close at 9, b = 5 picks run 1 in horizontal layout and run 0
      // in vertical layout.
      int next = line->rowRuns[k + 1].rowStart;
      if (view->verticalLayout ? b <= next : b < next) break;
    }
    if (k < line->rowRunCount) {
      line->painterRun = k;
      const COLOR_RUN* run = &line->rowRuns[k];
      if (run->rowStart < b) {
        const ColorEntry* entry = GetConfiguredColorEntry(&view->colors, run->styleClass);
        uint32_t style = entry ? entry->style : 0;
        bool bold = (style & 1) || More(view).BoldFace;
        // Tells whether drawing may start inside the run. If not, it goes back to the run's first
        // byte and the column is worked out from there. Style bit 4 rules it out in every case;
        // bold text rules it out unless fontWidthFlag2 alone is set in horizontal layout.
        bool midRun = !(style & 4) && (view->fontWidthFlag1 ? (!view->verticalLayout && !bold)
                                                            : ((view->fontWidthFlag2 && !view->verticalLayout) || !bold));
        if (midRun) {
          EnsureLinePage(t->store, row);
          // If b falls on the second byte of a double-byte character, both byte and column go back
          // by one: byte 7 at column 12 becomes byte 6 at column 11.
          if (InsideCharacter(t, RowBytes(t->store, row), (int32_t)RowLength(&t->rows[row]), b)) {
            b--;
            reached--;
          }
          byte = b;
          result = reached;
        } else {
          byte = run->rowStart;
          result = ByteToDisplayColumn(t, row, byte);
        }
      }
    }
  }
  line->painterByte = byte;
  line->painterColumn = result;
  return result;
}

// The runs of another row of the same logical line, computed into line.
static COLOR_LINE* RunsOfRow(ColorView* view, COLOR_LINE* line, uint32_t row) {
  // For the current line this goes through the cache and moves view->current, and the pointer
  // returned may be another line object. A caller's own line is recomputed in place in lookup
  // mode.
  if (line == view->current) return ColorRunsForLine(view, row);
  return ComputeColorRuns(view, row, line, nullptr, COLOR_MODE_LOOKUP);
}

// Walks back over runs whose masked attribute equals that of run *k, crossing wrapped rows but not
// the start of the logical line. *k may equal rowRunCount, the closing entry.
void ColorAreaStartIn(ColorView* view, COLOR_LINE* line, uint32_t* row, int* k, uint32_t mask) {
  CText* t = view->text;
  if (!line) line = view->current;
  if (!line || !line->rowRuns || *k < 0 || *k > line->rowRunCount) return;
  uint32_t a = mask & line->rowRuns[*k].attribute;
  for (;;) {
    while (*k > 0 && (mask & line->rowRuns[*k - 1].attribute) == a) (*k)--;
    if (line->rowRuns[*k].rowStart != 0 || *row == 0 || (t->rows[*row - 1].flags & ROW_LINE_END)) return;
    COLOR_LINE* prev = RunsOfRow(view, line, *row - 1);
    if (prev != line) line = prev;
    if (line->rowRunCount > 0 && (mask & line->rowRuns[line->rowRunCount - 1].attribute) == a) {
      (*row)--;
      *k = line->rowRunCount - 1;
      continue;
    }
    // The look at the previous row replaced the runs; they are computed again for *row so that
    // row, k and the line agree on return.
    RunsOfRow(view, line, *row);
    return;
  }
}

void ColorAreaStart(ColorView* view, uint32_t* row, int* k, uint32_t mask) {
  ColorAreaStartIn(view, view->current, row, k, mask);
}

// On return *k is one past the area's last run, in the row where the area ends; it can therefore
// equal rowRunCount.
void ColorAreaEnd(ColorView* view, uint32_t* row, int* k, uint32_t mask) {
  CText* t = view->text;
  COLOR_LINE* line = view->current;
  if (!line || !line->rowRuns || *k < 0 || *k >= line->rowRunCount) return;
  uint32_t a = mask & line->rowRuns[*k].attribute;
  for (;;) {
    while (*k < line->rowRunCount && (mask & line->rowRuns[*k].attribute) == a) (*k)++;
    bool rowEndsLine = (t->rows[*row].flags & ROW_LINE_END) || *row >= LastRowIndex(t);
    if (*k < line->rowRunCount || rowEndsLine) return;
    line = ColorRunsForLine(view, *row + 1);
    if (line->rowRunCount > 0 && (mask & line->rowRuns[0].attribute) == a) {
      (*row)++;
      *k = 0;
      continue;
    }
    // The area does not go on in the next row, so view->current is brought back to the row that is
    // returned.
    line = ColorRunsForLine(view, *row);
    return;
  }
}

// Copies the area's text from run *k onwards across wrapped rows, moving row and k to its end, and
// returns the bytes copied. The buffer is ended with a zero and takes at most size - 1 bytes: with
// size 8 and parts of 5 and 6 bytes, 5 and then 2 are copied.
int CopyColorArea(ColorView* view, COLOR_LINE* line, uint32_t* row, int* k, char* buffer, int size, uint32_t mask) {
  CText* t = view->text;
  if (size <= 0) return 0;
  buffer[0] = 0;
  if (!line) line = view->current;
  if (!line || !line->rowRuns || *k < 0 || *k >= line->rowRunCount) return 0;
  uint32_t a = mask & line->rowRuns[*k].attribute;
  int used = 0;
  for (;;) {
    int from = line->rowRuns[*k].rowStart;
    while (*k < line->rowRunCount && (mask & line->rowRuns[*k].attribute) == a) (*k)++;
    int to = line->rowRuns[*k].rowStart;
    uint32_t rowLength = RowLength(&t->rows[*row]);
    // The closing entry can lie beyond the bytes the row holds, so the end is held to the row's
    // length.
    if (to > (int)rowLength) to = (int)rowLength;
    // Computing runs may have moved pages, so the row's page is secured before its bytes are read.
    if (to > from && EnsureLinePage(t->store, *row)) {
      int n = to - from;
      if (n > size - 1 - used) n = size - 1 - used;
      if (n > 0) memcpy(buffer + used, RowBytes(t->store, *row) + from, (size_t)n);
      used += n > 0 ? n : 0;
    }
    bool rowEndsLine = (t->rows[*row].flags & ROW_LINE_END) || *row >= LastRowIndex(t);
    if (*k < line->rowRunCount || rowEndsLine || used >= size - 1) break;
    COLOR_LINE* next = RunsOfRow(view, line, *row + 1);
    if (next->rowRunCount > 0 && (mask & next->rowRuns[0].attribute) == a) {
      line = next;
      (*row)++;
      *k = 0;
      continue;
    }
    RunsOfRow(view, next, *row);
    break;
  }
  buffer[used] = 0;
  return used;
}
