/*
 * Finds the ranges of lines that can be folded, folds and unfolds them, and moves or selects by
 * them. GetFoldRange is the centre: it tries the bracket at the caret, then the outline pane's
 * entries, then the rules that work on the text alone, and returns the kind with the rows to hide.
 * The head line above a range stays visible and is not part of it. The exclude masks passed around
 * name the kinds to leave out, so a set bit turns a kind off. Rows are screen rows while folds
 * begin and end at logical lines, hence the constant conversions between the two. Commands, margin
 * clicks and the popup menu all end in the same few functions, which act on the caret's line.
 */
#include "window/Folding.h"
#include "platform/CommandSend.h"

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/KeyMacroRecord.h"
#include "lists/Clist.h"
#include "edit/CaretFound.h"
#include "edit/CaretPlace.h"
#include "text/FoldRanges.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/CharClass.h"
#include "highlight/ColorRuns.h"
#include "outline/OutlinePane.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "window/WindowLayout.h"
#include "window/WindowParts.h"

namespace {

// Sits inside the 24 bits that FoldingFlags returns, so it travels with the exclude mask although
// it names no kind of fold.
constexpr uint32_t kKeepMarginOff = 0x800000;
// How many rows a search for a head goes from its starting row before giving up, which bounds the
// work in a large document.
constexpr int32_t kWalkWindow = 10000;
// Bytes at the end of the last row that are not text: a last row 12 bytes long has 7 bytes to
// select or scan.
constexpr int kEndMarkBytes = 5;
// Key-macro codes of the folding commands.
constexpr uint8_t kCodeFold = 133, kCodeNextFoldable = 134, kCodePrevFoldable = 135, kCodeSelectFoldable = 136,
                  kCodeFoldAll = 137;

// Check boxes of the "fold all" dialog and the kind each stands for.
struct FoldBox {
  int id;
  uint32_t bit;
};
// The outline box has to stay first, because the dialog procedure disables it as kFoldBoxes[0].
constexpr FoldBox kFoldBoxes[] = {{1542, FOLD_OUTLINE}, {1331, FOLD_INDENT},  {1541, FOLD_COMMENT},
                                  {1540, FOLD_IFDEF},   {1563, FOLD_NULLLINE}, {1543, FOLD_HIGHLIGHTLINE}};

CText* Text(EditorInstance* instance) { return &instance->doc.text; }
// Has to hold before RowCount or any row access, since those use the store without testing it.
bool HasText(EditorInstance* instance) { return instance->doc.text.rows && instance->doc.text.store; }
uint32_t RowCount(EditorInstance* instance) { return Text(instance)->store->lastRow + 1; }
TextView* Caret(EditorInstance* instance) { return &instance->caret; }
ConfigFields& Config(EditorInstance* instance) { return instance->config.live.fields.config; }

// Takes any row of a wrapped logical line to the line's first row; the argument is a copy, so the
// caller's row is unchanged.
uint32_t LineOf(CText* t, uint32_t row) {
  LineStartRow(t, &row);
  return row;
}
uint32_t NextLine(CText* t, uint32_t row) {
  NextLineStartRow(t, &row);
  return row;
}

// Null when folding is off, the list is missing or it is empty, so a non-null result holds at
// least one fold.
FoldList* ActiveFolds(CText* t) { return t->foldActive && t->folds && t->folds->count > 0 ? t->folds : nullptr; }

bool Hidden(CText* t, uint32_t row) {
  FoldList* f = ActiveFolds(t);
  // A row inside a fold is recognised by SkipFoldedRows moving it; a visible row comes back
  // unchanged.
  return f && SkipFoldedRows(f, row) != row;
}

// The first row shown below row's line.
uint32_t NextShownLine(CText* t, uint32_t row) {
  // Near the end of the text the result may be past the last row or may not advance, so loops over
  // it check for both.
  uint32_t next = NextLine(t, LineOf(t, row));
  if (FoldList* f = ActiveFolds(t)) next = SkipFoldedRows(f, next);
  return next;
}

// The line holding the row shown above row.
uint32_t PreviousShownLine(CText* t, uint32_t row) {
  uint32_t line = LineOf(t, row);
  if (line == 0) return 0;
  uint32_t above = line - 1;
  if (FoldList* f = ActiveFolds(t)) above = FoldStartBefore(f, above);
  return LineOf(t, above);
}

// The top byte of the setting holds this count in its low six bits, 0 to 63: a value of 0x04000000
// gives 4. FoldingFlags takes the 24 bits below.
int SkipColumns(EditorInstance* instance) { return static_cast<int>((Config(instance).Folding >> 24) & 0x3F); }

void Repaint(EditorInstance* instance) {
  // Hidden rows have changed, so the colour cache goes before the scroll bars are worked out and
  // the window is redrawn.
  InvalidateColorCache(Text(instance));
  UpdateScrollBarsAndHBar(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void CaretToLine(EditorInstance* instance, uint32_t row) {
  // The selection is dropped first, so the move does not leave one behind that FoldOrUnfold would
  // take as the range to fold.
  if (instance->edit.selection) CancelSelectionNow(instance);
  MoveCaretTo(Caret(instance), row, 0, PLACE_SCROLL);
}

void ToggleFoldingMargin(EditorInstance* instance) {
  FileTypeFields& m = Config(instance).more;
  m.FoldingTwigBar = m.FoldingTwigBar ? 0 : 1;
  // The margin is a setting of the file type, so the change is flagged there, and the layout is
  // fitted to the new width before redrawing.
  instance->client.configChanged = 1;
  AdjustWindowForNumberWidth(instance);
  UpdateScrollBarsAndHBar(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The first fold switches the folding margin on unless the flags keep it off.
void MarginOnForFirstFold(EditorInstance* instance, uint32_t exclude) {
  // Once any fold is active the margin is left as it is, so one switched off by hand stays off
  // while there are folds.
  if (ActiveFolds(Text(instance)) || (exclude & kKeepMarginOff) || Config(instance).more.FoldingTwigBar) return;
  ToggleFoldingMargin(instance);
}

bool AddFold(EditorInstance* instance, uint32_t first, uint32_t last) {
  // False when there is no list or the range was not accepted; FoldAll stops on that.
  FoldList* f = TextFoldList(Text(instance));
  return f && FoldInfoAdd(f, first, last);
}

// The head of the nearest range above the caret that holds it.
bool GoToFoldHead(EditorInstance* instance, uint32_t exclude) {
  CText* t = Text(instance);
  const uint32_t caret = Caret(instance)->nRow;
  const int64_t bound = static_cast<int64_t>(caret) - kWalkWindow;
  uint32_t line = LineOf(t, caret);
  while (line > 0 && static_cast<int64_t>(line) > bound) {
    line = PreviousShownLine(t, line);
    uint32_t first, last;
    // A range that ends above the caret is a neighbour and not a container. With the caret on row
    // 12, a range 5-8 is passed over and one of 3-20 is taken.
    if (GetFoldRange(instance, line, exclude, &first, &last) && first <= caret && caret <= last) {
      CaretToLine(instance, line);
      return true;
    }
  }
  return false;
}

void EnterFoldRange(EditorInstance* instance, uint32_t exclude) {
  // Steps into the range headed by the caret's line. The first folded line inside wins; failing
  // that, the first line that heads a range by the text rules gets the caret.
  CText* t = Text(instance);
  uint32_t first, last;
  if (!GetFoldRange(instance, Caret(instance)->nRow, exclude, &first, &last)) return;
  uint32_t candidate = 0xFFFFFFFFu;
  for (uint32_t row = first; row <= last; row = NextShownLine(t, row)) {
    if (IsLineFolded(t, row)) {
      CaretToLine(instance, row);
      return;
    }
    // Only the text rules are asked here; the bracket and outline rules play no part in choosing
    // the candidate.
    if (candidate == 0xFFFFFFFFu && TextFoldRange(t, row, exclude, RowCount(instance), SkipColumns(instance), nullptr, nullptr))
      candidate = row;
    // Without this stop the loop would never end on a last line whose successor is not further
    // down.
    if (NextShownLine(t, row) <= row) break;
  }
  if (candidate != 0xFFFFFFFFu) CaretToLine(instance, candidate);
}

void FoldSelection(EditorInstance* instance) {
  // Takes whole lines: a selection from row 3 to column 0 of row 6 folds rows 3-5 under the line
  // above, row 2, when each line is one row.
  CText* t = Text(instance);
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!SelectionEnds(instance, &r0, &c0, &r1, &c1)) return;
  uint32_t first = LineOf(t, r0);
  uint32_t endLine = LineOf(t, r1);
  // A selection that ends at the start of a line leaves that line out.
  uint32_t after = (c1 == 0 && r1 == endLine && r1 > r0) ? endLine : NextLine(t, endLine);
  if (first == 0) first = NextLine(t, 0);   // the first line stays visible as the head
  // Guards the subtraction below from wrapping at 0, and drops a selection with no line left to
  // hide.
  if (after == 0 || first >= RowCount(instance)) return;
  uint32_t last = after - 1;
  // If the last row lies in an existing fold, the range grows to that fold's end, so folds nest
  // and never overlap by part.
  if (FoldList* f = ActiveFolds(t))
    if (Hidden(t, last) && last + 1 < RowCount(instance)) last = SkipFoldedRows(f, last) - 1;
  uint32_t head = LineOf(t, first - 1);
  if (Hidden(t, head)) {
    // The head lies in a fold: that fold goes and its own head heads the new one.
    FoldInfoRemoveAt(t->folds, head);
    head = LineOf(t, head);
  }
  CaretToLine(instance, head);
  // A selection inside a one-row first line gives first 1 and last 0. By then the selection is
  // gone and the caret is on the head, but no fold is made.
  if (last < first || last >= RowCount(instance)) return;
  AddFold(instance, first, last);
}

}  // namespace

uint32_t FoldingFlags(EditorInstance* instance) { return Config(instance).Folding & 0xFFFFFF; }

namespace {

// The bracket rule: the caret on the line's first row stands on an opening bracket whose
// partner is at least two lines down; the lines between are the range. D is the partner's
// row (the first row the range leaves shown).
uint32_t BracketFoldEnd(EditorInstance* instance, uint32_t L, uint32_t N) {
  // With the bracket on row 4 and one-row lines, a partner on row 5 gives 0 and one on row 6 gives
  // 6, leaving row 5 to hide. A real partner row is always above 0, so 0 can mean none.
  TextView* v = Caret(instance);
  // Only the caret's own line can be judged by this rule; for other lines the answer is 0.
  if (!v->text || v->nRow != L) return 0;
  uint32_t row = 0;
  int32_t col = 0;
  if (!MatchingCloseBracket(v, v->nRow, v->nCol, &row, &col)) return 0;
  return LineOf(Text(instance), row) > N ? row : 0;
}

// The outline rule: a line the outline pane lists as the head of a whole-line entry heads
// the entry's rows, up to the end limit E. A pane with a rebuild pending is brought up to
// date first while a macro runs here (its edits come faster than the pane's timer).
uint32_t OutlineFoldRange(EditorInstance* instance, uint32_t row, uint32_t E, uint32_t* first, uint32_t* last) {
  OUTLINE_PANE* pane = instance->outlinePane;
  if (!pane || !pane->list) return 0;
  CText* t = Text(instance);
  const uint32_t L = LineOf(t, row), N = NextLine(t, L);
  // Refuses a line with nothing below it before the limit, and one whose next line is already
  // hidden.
  if (N <= L || N >= E || Hidden(t, N)) return 0;
  if (pane->updatePending && MacroRunsHere(instance)) RefreshOutline(pane, 1, 0);
  uint32_t start = 0, end = 0;
  // The end is the row after the entry, so an entry that stops at N has no rows to hide below its
  // head.
  if (!GetOutlineEntryRange(pane, L, &start, &end) || end <= N) return 0;
  // A null first asks only for the kind, so the work on the range's end is skipped.
  if (!first) return FOLD_OUTLINE;
  uint32_t D = end < E ? end : E;
  if (FoldList* f = ActiveFolds(t))
    if (Hidden(t, D)) D = SkipFoldedRows(f, D);
  if (D <= N) return 0;
  uint32_t lastRow = D - 1;
  if (lastRow >= E) return 0;
  // Trailing blank or comment lines may be dropped here, or the range cut at a closing brace, as
  // the settings say.
  lastRow = TrimFoldRangeEnd(instance, N, lastRow, FOLD_OUTLINE, 0);
  // The trimmed end may have landed inside an inner fold; it is moved to that fold's last row so
  // the new range encloses it whole.
  if (FoldList* f = ActiveFolds(t))
    if (Hidden(t, lastRow) && lastRow + 1 < RowCount(instance)) lastRow = SkipFoldedRows(f, lastRow) - 1;
  *first = N;
  if (last) *last = lastRow;
  return FOLD_OUTLINE;
}

}  // namespace

uint32_t GetFoldRange(EditorInstance* instance, uint32_t row, uint32_t exclude, uint32_t* first, uint32_t* last) {
  // Returns the kind found, or 0. On success first and last are the rows to hide, both included
  // and without the head; a null first asks for the kind alone, and last may be null.
  if (!HasText(instance)) return 0;
  CText* t = Text(instance);
  uint32_t E = RowCount(instance);
  // In range edit nothing above the range heads a range, and none reaches past its end.
  const CaretEditableRange& range = instance->rangeEditRows;
  if (range.on) {
    if (row < range.first) return 0;
    // E is one past the last row allowed: an edit range ending at row 40 makes it 41.
    if (range.last + 1 < E) E = range.last + 1;
  }
  if (!(exclude & FOLD_BRACKET) && row < E) {
    const uint32_t L = LineOf(t, row), N = NextLine(t, L);
    if (N > L && N < E && !Hidden(t, N)) {
      int blank = 0;
      // Called for its blank flag alone: an empty line never heads a bracket range.
      LineIndentWidth(t, L, SkipColumns(instance), &blank);
      uint32_t D = blank ? 0 : BracketFoldEnd(instance, L, N);
      if (D) {
        if (!first) return FOLD_BRACKET;
        // A partner row that is itself hidden is replaced by the first row shown after that fold.
        if (FoldList* f = ActiveFolds(t))
          if (Hidden(t, D)) D = SkipFoldedRows(f, D);
        uint32_t lastRow = D - 1;
        // If the adjusted range is empty or passes the limit, control drops to the outline and
        // text rules and no failure is returned.
        if (D > N && lastRow < E) {
          if (FoldList* f = ActiveFolds(t))
            if (Hidden(t, lastRow) && lastRow + 1 < RowCount(instance)) lastRow = SkipFoldedRows(f, lastRow) - 1;
          *first = N;
          if (last) *last = lastRow;
          return FOLD_BRACKET;
        }
      }
    }
  }
  if (!(exclude & FOLD_OUTLINE)) {
    if (const uint32_t kind = OutlineFoldRange(instance, row, E, first, last)) return kind;
  }
  return TextFoldRange(t, row, exclude, E, SkipColumns(instance), first, last);
}

int IsFoldedAt(EditorInstance* instance, uint32_t row, int skipInMacro) {
  // With skipInMacro set, a running macro gets 0 without the folds being looked at.
  if (!HasText(instance) || (skipInMacro && MacroRunsHere(instance))) return 0;
  if (!ActiveFolds(Text(instance))) return 0;
  return IsLineFolded(Text(instance), row);
}

int64_t NextFoldableLine(EditorInstance* instance, uint32_t row, uint32_t exclude) {
  // The result is 64-bit so that -1 can mean none beside the full range of row numbers. The
  // starting line itself is not tested.
  if (!HasText(instance) || row >= RowCount(instance)) return -1;
  CText* t = Text(instance);
  int64_t bound = static_cast<int64_t>(row) + kWalkWindow;
  if (bound > RowCount(instance)) bound = RowCount(instance);
  for (uint32_t line = NextShownLine(t, row); line < bound; line = NextShownLine(t, line)) {
    // An already folded head counts too, since its range may no longer be reported while its rows
    // are hidden.
    if (IsLineFolded(t, line) || GetFoldRange(instance, line, exclude, nullptr, nullptr)) return line;
    if (NextShownLine(t, line) <= line) break;
  }
  return -1;
}

int64_t PrevFoldableLine(EditorInstance* instance, uint32_t row, uint32_t exclude) {
  if (!HasText(instance) || row == 0) return -1;
  CText* t = Text(instance);
  const int64_t bound = static_cast<int64_t>(row) - kWalkWindow;
  uint32_t line = LineOf(t, row);
  while (line > 0 && static_cast<int64_t>(line) > bound) {
    line = PreviousShownLine(t, line);
    if (IsLineFolded(t, line) || GetFoldRange(instance, line, exclude, nullptr, nullptr)) return line;
  }
  return -1;
}

void FoldOrUnfold(EditorInstance* instance, int fold, uint32_t exclude) {
  if (!HasText(instance)) return;
  CText* t = Text(instance);
  const uint32_t caret = Caret(instance)->nRow;
  if (fold) {
    MarginOnForFirstFold(instance, exclude);
    // A selection takes precedence over the line rules unless the mask leaves that kind out.
    if (instance->edit.selection && !(exclude & FOLD_SELECTION)) {
      FoldSelection(instance);
    } else if ((exclude & 0xFF) != 0xFF) {
      uint32_t first, last;
      // Where the line is already folded or heads nothing, the command moves to the enclosing head
      // and folds nothing; giving it again there folds that range.
      if (IsLineFolded(t, caret) || !GetFoldRange(instance, caret, exclude, &first, &last)) {
        GoToFoldHead(instance, exclude);
      } else {
        // The caret goes to the start of the head line before the rows below it are hidden, so it
        // cannot end up inside the fold.
        CaretToLine(instance, LineOf(t, caret));
        AddFold(instance, first, last);
      }
    }
  } else if (!IsLineFolded(t, caret)) {
    // On a line that is not folded, unfolding goes down into its range and changes no fold.
    EnterFoldRange(instance, exclude);
  } else {
    // The fold is found by its first hidden row, which is the line after the head.
    FoldInfoRemoveAt(t->folds, NextLine(t, LineOf(t, caret)));
  }
  Repaint(instance);
}

void FoldAll(EditorInstance* instance, int fold, uint32_t exclude, int redraw, int ask) {
  if (!HasText(instance)) return;
  CText* t = Text(instance);
  TextView* v = Caret(instance);
  if (!fold) {
    if (!t->folds) return;
    // The whole list is dropped and folding switched off, so ActiveFolds gives null from here on.
    FreeFoldList(t);
    t->foldActive = 0;
    // Goes to the position it already has; the call is made for the scrolling, as rows have
    // appeared around the caret.
    MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    if (redraw) Repaint(instance);
    return;
  }
  // ask 0 opens the dialog only when no kinds are excluded, 1 opens it every time, and any other
  // value goes straight to folding with the given mask.
  if ((ask == 0 && exclude == 0) || ask == 1) {
    const INT_PTR answer = AppDialogBoxParam(instance, 1610, FoldAllDialogProc, FoldingFlags(instance) & 0xFFFF);
    if (answer == 0) {
      instance->macroRun.lastResult = 0;
      return;
    }
    // Strips the marker bit that tells an OK without excluded kinds from a cancelled dialog.
    exclude = static_cast<uint32_t>(answer) & 0xFFFF;
  }
  // The settings' flags are used and not exclude, which after the dialog has only its low 16 bits
  // and so cannot carry the keep-margin-off bit.
  MarginOnForFirstFold(instance, FoldingFlags(instance));
  int folded = 0;
  // Row 0 is tried first, as NextFoldableLine never tests its starting line. Each new fold hides
  // its rows from the search, so only outermost ranges are made: after 1-9 is folded under row 0,
  // the next line looked at is row 10.
  for (int64_t row = 0; row >= 0; row = NextFoldableLine(instance, static_cast<uint32_t>(row), exclude)) {
    uint32_t first, last;
    if (!IsLineFolded(t, static_cast<uint32_t>(row)) &&
        GetFoldRange(instance, static_cast<uint32_t>(row), exclude, &first, &last)) {
      // Folds added before the failure stay.
      if (!AddFold(instance, first, last)) break;
      folded = 1;
    }
  }
  if (!folded) return;
  // The caret stands on the first row shown at or after it.
  uint32_t row = v->nRow;
  if (FoldList* f = ActiveFolds(t)) row = SkipFoldedRows(f, row);
  if (row != v->nRow) MoveCaretTo(v, LineOf(t, FoldStartBefore(t->folds, row)), 0, PLACE_SCROLL);
  else MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
  if (redraw) Repaint(instance);
}

void SelectFoldableArea(EditorInstance* instance, uint32_t exclude) {
  if (!HasText(instance)) return;
  CText* t = Text(instance);
  const uint32_t caret = LineOf(t, Caret(instance)->nRow);
  uint32_t start, end;
  if (IsLineFolded(t, caret)) {
    start = caret;
    // A folded area runs from its head to the next line shown, which takes in all the hidden rows.
    end = NextShownLine(t, caret);
    if (end <= start) return;
  } else {
    uint32_t first, last;
    if (!GetFoldRange(instance, caret, exclude, &first, &last)) {
      if (!GoToFoldHead(instance, exclude)) {
        instance->macroRun.lastResult = 0;
        return;
      }
      // The caret now stands on the enclosing head, so the range is asked for again from there.
      if (!GetFoldRange(instance, Caret(instance)->nRow, exclude, &first, &last)) return;
    }
    // The row before the range belongs to the head, and the head is selected too: a range of 5-8
    // under row 4 selects from row 4 to the start of row 9.
    start = LineOf(t, first - 1);
    end = NextLine(t, last);
  }
  int32_t endColumn = 0;
  // No line follows the area, so the selection ends after the last row's text, short of the end
  // mark.
  if (end >= RowCount(instance)) {
    end = t->store->lastRow;
    const int32_t n = static_cast<int32_t>(RowLength(&t->store->rows[end]));
    endColumn = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
  }
  CancelSelectionNow(instance);
  MoveCaretTo(Caret(instance), start, 0, PLACE_SCROLL);
  SelectRange(instance, start, 0, end, endColumn);
}

INT_PTR CALLBACK FoldAllDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Widened from a signed 32-bit value, so an argument with the top bit set arrives negative.
      // That case checks every box and disables the outline one.
      const int64_t options = static_cast<int32_t>(lParam);
      for (const FoldBox& box : kFoldBoxes)
        CheckDlgButton(dialog, box.id, (options >= 0 && (options & box.bit)) ? BST_UNCHECKED : BST_CHECKED);
      if (options < 0) EnableWindow(GetDlgItem(dialog, kFoldBoxes[0].id), FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The top bit makes the answer non-zero even with every box checked, because 0 is what
        // Cancel returns.
        uint32_t result = 0x80000000u;
        for (const FoldBox& box : kFoldBoxes)
          if (IsDlgButtonChecked(dialog, box.id) != BST_CHECKED) result |= box.bit;
        EndDialog(dialog, static_cast<INT_PTR>(static_cast<int32_t>(result)));
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

UINT BuildFoldingMenu(EditorInstance* instance, HMENU menu, int onMargin, uint32_t row) {
  // Decides which of Fold and Unfold is enabled on the margin, and so which one is the default
  // item. Away from the margin both are grey and the result is 0.
  const bool folded = IsFoldedAt(instance, row, 0) != 0;
  UINT fallback = 0;
  if (!onMargin) {
    // Marked lines are not kept by this window yet: the item is never checked.
    AppendMenuA(menu, MF_STRING, CMD_MARK_LINE, "&Mark");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  const UINT marginOnly = onMargin ? MF_ENABLED : MF_GRAYED;
  AppendMenuA(menu, MF_STRING | (onMargin && !folded ? MF_ENABLED : MF_GRAYED), CMD_FOLD, "Fold(&<)");
  AppendMenuA(menu, MF_STRING | (onMargin && folded ? MF_ENABLED : MF_GRAYED), CMD_UNFOLD, "Unfold(&>)t");
  if (onMargin) fallback = folded ? CMD_UNFOLD : CMD_FOLD;
  AppendMenuA(menu, MF_STRING | marginOnly, CMD_SELECT_FOLDABLE_AREA, "Select foldable area");
  if (instance->client.rangeEditState) AppendMenuA(menu, MF_STRING | marginOnly, CMD_RANGE_EDIT_OUT, "Range-edit out");
  else AppendMenuA(menu, MF_STRING | marginOnly, CMD_RANGE_EDIT_FOLDABLE_AREA, "Range-Edit foldable area");
  AppendMenuA(menu, MF_STRING, CMD_FOLD_ALL, "Fold all...");
  AppendMenuA(menu, MF_STRING, CMD_UNFOLD_ALL, "Unfold all");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  // This item, the line-number item and the configuration item carry numbers of their own that
  // ShowFoldingMenu translates to commands. A change here must be made in its switch as well.
  AppendMenuA(menu, MF_STRING | (Config(instance).more.FoldingTwigBar ? MF_CHECKED : 0), 7307,
              "Left margin for folding");
  AppendMenuA(menu, MF_STRING | (Config(instance).more.ShowLineNo ? MF_CHECKED : 0), 7308, "Show line-number");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 7304, "Config of folding...");
  if (fallback) SetMenuDefaultItem(menu, fallback, FALSE);
  return fallback;
}

void ShowFoldingMenu(EditorInstance* instance, int onMargin, int64_t row) {
  if (instance->fClosing || !instance->hwndFrame) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  // A negative row means the menu belongs to no clicked line, and the caret's row decides its
  // state.
  BuildFoldingMenu(instance, menu, onMargin, row >= 0 ? static_cast<uint32_t>(row) : Caret(instance)->nRow);
  POINT p;
  GetCursorPos(&p);
  // TPM_RETURNCMD hands the choice back as the result and posts no command; 0 means the menu was
  // dismissed.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTBUTTON | TPM_NONOTIFY, p.x, p.y, 0, instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case 0:
      return;
    case 7304:
      RunCommandIn(instance->hwndFrame, CMD_FILETYPE_CONFIG, COMMAND_NOW);
      return;
    case 7307:
      ExecuteCommand(instance, CMD_FOLDING_MARGIN);
      return;
    case 7308:
      ExecuteCommand(instance, CMD_LINE_NUMBERS);
      return;
    default:
      // The commands act on the caret's line, so the caret is moved to the clicked row before the
      // command runs.
      if (row >= 0) MoveCaretTo(Caret(instance), static_cast<uint32_t>(row), 0, PLACE_SCROLL);
      if (instance->hwndClient) RunCommandIn(instance->hwndClient, chosen, COMMAND_NOW);
      return;
  }
}

int HeadlineEntryAt(EditorInstance* instance, uint32_t row, int type, uint32_t* first, uint32_t* end, int* found) {
  // Returns 1 once the lookup was made, whatever it found; found carries that answer and may be
  // null.
  ListHost* host = WindowListHost(instance);
  if (!host || !HasText(instance)) return 0;
  // The pane's list when it shows the headlines, else one of this call's own.
  CLIST own = {};
  CLIST* list = ListPaneList(host);
  if (!list) {
    // The temporary list needs its host and flags before it is initialised, and only this list is
    // freed below. The pane's own list is left alone.
    own.host = host;
    own.flags = instance->config.live.fields.config.HilightList;
    InitClistState(&own);
    list = &own;
  }
  ClistEntryLineRange(list, row, first, end, type, found, 0);
  if (list == &own) FreeClistState(&own);
  return 1;
}

int GoHeadline(EditorInstance* instance, int previous, int withPane) {
  ListHost* host = WindowListHost(instance);
  if (!host || !HasText(instance)) return 0;
  CText* t = Text(instance);
  const uint32_t caret = Caret(instance)->nRow;
  uint32_t first = 0, end = 0, target;
  // The entry holding the caret gives both targets: its end for the next headline and its first
  // row for the previous one.
  HeadlineEntryAt(instance, caret, 2, &first, &end, nullptr);
  if (!previous) {
    target = end;
  } else {
    target = first;
    // Already on the headline, so the entry holding the line above is looked up. From row 15 under
    // a headline on row 10 the target is 10; from row 10 itself it is the start of the entry
    // holding row 9.
    if (first == caret && caret > 0) {
      uint32_t above = caret - 1;
      LineStartRow(t, &above);
      HeadlineEntryAt(instance, above, 2, &first, &end, nullptr);
      target = first;
    }
  }
  const ClientPart* client = &instance->client;
  // In this state of range editing the target is kept inside the edited rows: with rows 10-30, a
  // next headline at 45 stops at 30.
  if (client->rangeEditState < 0 && (target < client->rangeFirstRow || target > client->rangeLastRow))
    target = previous ? client->rangeFirstRow : client->rangeLastRow;
  if (target > t->store->lastRow) target = t->store->lastRow;
  const int mode = withPane && ListPaneList(host) && ListOutlinePane(host) ? 2 : 1;
  if (host->moveCaret) host->moveCaret(host, target, 0, instance->config.live.fields.env.FoundFix, mode);
  return 0;
}

int FoldMarginHitTest(EditorInstance* instance, POINT text, uint32_t* row) {
  // Result: 1 on a folded head, 2 on a line that can be folded, 0 elsewhere. The strip's right
  // edge is not part of it.
  const ViewDrawState* view = &instance->view;
  if (!HasText(instance) || !Config(instance).more.FoldingTwigBar || !view->foldBarShown) return 0;
  if (text.x < view->foldBarX || text.x >= view->foldBarRight) return 0;
  uint32_t hit;
  int32_t column, display;
  HitTestPoint(Caret(instance), text.x, text.y, &hit, &column, &display, nullptr);
  // Only the first row of a wrapped line answers.
  if (hit >= RowCount(instance) || LineOf(Text(instance), hit) != hit) return 0;
  if (row) *row = hit;
  if (IsFoldedAt(instance, hit, 0)) return 1;
  // While a macro runs, lines that could be folded are not looked for, and only existing folds
  // respond.
  if (MacroRunsHere(instance)) return 0;
  // The bracket rule depends on where the caret is and not on the row under the mouse, so it is
  // left out.
  return GetFoldRange(instance, hit, FoldingFlags(instance) | FOLD_BRACKET, nullptr, nullptr) ? 2 : 0;
}

int FoldMarginPress(EditorInstance* instance, POINT text) {
  uint32_t row = 0;
  const int hit = FoldMarginHitTest(instance, text, &row);
  if (!hit) return 0;
  // FoldOrUnfold works at the caret, and this move also cancels a selection that it would
  // otherwise fold in place of the clicked line.
  CaretToLine(instance, row);
  // The mask is the one the hit test used, so the press folds by the same rule that made the line
  // respond.
  FoldOrUnfold(instance, hit == 2, FoldingFlags(instance) | FOLD_BRACKET);
  if (instance->edit.selection) CancelSelectionNow(instance);
  return 1;
}

int FoldMarginMenu(EditorInstance* instance, POINT text) {
  // The whole left margin opens the menu, but only the folding strip makes it the margin form with
  // Fold and Unfold enabled.
  if (!HasText(instance) || text.x >= instance->view.leftMargin) return 0;
  const ViewDrawState* view = &instance->view;
  uint32_t row;
  int32_t column, display;
  HitTestPoint(Caret(instance), text.x, text.y, &row, &column, &display, nullptr);
  const bool onStrip = Config(instance).more.FoldingTwigBar && view->foldBarShown && text.x >= view->foldBarX &&
                       text.x < view->foldBarRight;
  ShowFoldingMenu(instance, onStrip ? 1 : 0, row < RowCount(instance) ? LineOf(Text(instance), row) : -1);
  return 1;
}

namespace {

// The row's bytes, made resident; null when the row cannot be read. Valid until the next
// row read (the colouring reads rows too).
const char* ReadRow(CText* t, uint32_t row, uint32_t* length) {
  TextPageStore* s = t->store;
  // A row whose page is not in memory is loaded on demand; length is left unset when that fails.
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return nullptr;
  *length = RowLength(&s->rows[row]);
  if (row == s->lastRow) *length = *length >= kEndMarkBytes ? *length - kEndMarkBytes : 0;
  return RowBytes(s, row);
}

uint32_t ClassAt(EditorInstance* instance, uint32_t row, uint32_t column) {
  CaretHost* h = &instance->caretHost;
  // Without a colouring callback everything is normal text, so no comment or string is recognised.
  return h->colorAttrAt ? h->colorAttrAt(h, row, static_cast<int>(column)) & CLASS_MASK : CLASS_NORMAL;
}

bool InCommentOrString(EditorInstance* instance, uint32_t row, uint32_t column) {
  const uint32_t c = ClassAt(instance, row, column);
  return c == CLASS_COMMENT || c == CLASS_STRING;
}

// The logical line from row L holds nothing but spaces and tabs (blank), or its first other
// byte is coloured as a comment (comment).
void ClassifyLine(EditorInstance* instance, uint32_t L, bool* blank, bool* comment) {
  CText* t = Text(instance);
  const uint32_t next = NextLine(t, L);
  *blank = true;
  *comment = false;
  // Goes through all the rows of a wrapped line, since the first byte that is not a space or tab
  // may be on a later one.
  for (uint32_t row = L; row < next && row <= t->store->lastRow; ++row) {
    uint32_t n = 0;
    const char* p = ReadRow(t, row, &n);
    if (!p) return;
    for (uint32_t i = 0; i < n; ++i) {
      if (p[i] == ' ' || p[i] == '\t') continue;
      *blank = false;
      *comment = ClassAt(instance, row, i) == CLASS_COMMENT;
      return;
    }
  }
}

// The row of the "}" closing the first "{" outside comments and strings from row `from`
// on, when it lies at or before last; 0xFFFFFFFF when there is none.
uint32_t ClosingBraceRow(EditorInstance* instance, uint32_t from, uint32_t last) {
  CText* t = Text(instance);
  for (uint32_t row = from; row <= last; ++row) {
    uint32_t n = 0;
    const char* p = ReadRow(t, row, &n);
    for (uint32_t i = 0; p && i < n;) {
      if (p[i] == '{' && !InCommentOrString(instance, row, i)) {
        uint32_t closeRow = 0;
        int32_t closeColumn = 0;
        // The first brace outside comments and strings settles it: if it has no partner, or closes
        // after last, no later brace is tried.
        if (!MatchingCloseBracket(Caret(instance), row, static_cast<int32_t>(i), &closeRow, &closeColumn))
          return 0xFFFFFFFFu;
        return closeRow <= last ? closeRow : 0xFFFFFFFFu;
      }
      const char* at = p + i;
      // Steps by whole characters, so a later byte of a multi-byte character cannot be taken for a
      // brace.
      i += static_cast<uint32_t>(CharBytesAt(t, at, p + n));
      p = ReadRow(t, row, &n);   // the class query may have read other rows
    }
  }
  return 0xFFFFFFFFu;
}

}  // namespace

uint32_t TrimFoldRangeEnd(EditorInstance* instance, uint32_t first, uint32_t last, uint32_t kind, int endAfter) {
  if (!HasText(instance)) return last;
  CText* t = Text(instance);
  if (endAfter) {
    // With endAfter the end is given and returned as the row after the range: 10 is worked on as 9
    // and converted back on return. An empty range comes back unchanged.
    if (last <= first) return last;
    --last;
  }
  if (last > t->store->lastRow) last = t->store->lastRow;
  if (last < first) return endAfter ? last + 1 : last;
  const uint8_t terminal = Config(instance).more.ExConfig2[EXCONFIG2_TERMINAL];
  uint32_t end = last;
  if ((terminal & TERMINAL_DROP_EMPTY_COMMENT) && kind != FOLD_NULLLINE) {
    for (;;) {
      const uint32_t L = LineOf(t, end);
      // The first line is never dropped, so trimming cannot empty the range.
      if (L <= first) break;
      bool blank = false, comment = false;
      ClassifyLine(instance, L, &blank, &comment);
      // Comment lines stop the trimming when the range itself is a comment. With a range of 5-9
      // and rows 8 and 9 blank, the end becomes 7.
      if (!blank && !(comment && kind != FOLD_COMMENT)) break;
      end = L - 1;
    }
  }
  if ((terminal & TERMINAL_CLOSING_BRACE) && kind == FOLD_OUTLINE) {
    // Starts on the head line, because the opening brace may stand there and not on the first
    // hidden row.
    const uint32_t from = first > 0 ? LineOf(t, first - 1) : first;
    // Searches up to the untrimmed last row, so a closing brace found there replaces the end that
    // the trimming above chose.
    const uint32_t brace = ClosingBraceRow(instance, from, last);
    if (brace != 0xFFFFFFFFu && brace >= first) end = brace;
  }
  // The end is taken to the last row of its logical line, so a wrapped line is not cut in two, but
  // never past the last row given.
  const uint32_t lineLast = NextLine(t, LineOf(t, end)) - 1;
  end = lineLast < last ? lineLast : last;
  return endAfter ? end + 1 : end;
}

int RunFoldingCommand(EditorInstance* instance, uint16_t command) {
  const uint32_t flags = FoldingFlags(instance);
  // Adds a one-byte code to the key macro. It is called before the action, so the code stands
  // ahead of whatever the action itself may record.
  auto code = [&](uint8_t c) {
    const uint8_t bytes[1] = {c};
    RecordCodeBytes(instance, bytes, 1);
  };
  switch (command) {
    case CMD_FOLD:
      code(kCodeFold);
      FoldOrUnfold(instance, 1, flags);
      return 1;
    case CMD_UNFOLD:
      FoldOrUnfold(instance, 0, flags);
      return 1;
    case CMD_NEXT_FOLDABLE:
    case CMD_PREVIOUS_FOLDABLE: {
      code(command == CMD_NEXT_FOLDABLE ? kCodeNextFoldable : kCodePrevFoldable);
      const uint32_t row = HasText(instance) ? Caret(instance)->nRow : 0;
      const int64_t to = command == CMD_NEXT_FOLDABLE ? NextFoldableLine(instance, row, flags)
                                                      : PrevFoldableLine(instance, row, flags);
      // When no foldable line is in reach the caret stays, and a macro sees 0 as the last result.
      if (to < 0) instance->macroRun.lastResult = 0;
      else CaretToLine(instance, static_cast<uint32_t>(to));
      return 1;
    }
    case CMD_FOLD_ALL:
      code(kCodeFoldAll);
      // No excluded kinds together with ask 0 is the combination that opens the dialog.
      FoldAll(instance, 1, 0, 1, 0);
      return 1;
    case CMD_UNFOLD_ALL:
      FoldAll(instance, 0, 0, 1, 0);
      return 1;
    case CMD_SELECT_FOLDABLE_AREA:
      code(kCodeSelectFoldable);
      SelectFoldableArea(instance, flags);
      return 1;
    case CMD_FOLDING_MARGIN:
      ToggleFoldingMargin(instance);
      return 1;
    case CMD_NEXT_HEADLINE:
    case CMD_PREVIOUS_HEADLINE:
      GoHeadline(instance, command == CMD_PREVIOUS_HEADLINE, 1);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}
