/*
 * Paints the part of a screen row after its last character, and puts the caret-line decoration on
 * a row already painted or takes it off again. The first half takes its colours from the current
 * colour line and draws in layers: background, newline mark, fold dots, caret line and guide
 * lines, fold underline. The second half draws no text: it rebuilds the colours of each stretch of
 * the caret row from the saved runs and recolours the pixels in place. Recolouring works by
 * matching colours, so both halves must resolve them alike, with NO_COLOR falling back to the
 * normal entry.
 */
#include "draw/RowEnd.h"

#include "draw/DrawSession.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/PaintRows.h"
#include "draw/Tateconv.h"
#include "draw/TextRenderer.h"
#include "highlight/ColorRuns.h"
#include "text/Folds.h"
#include "text/Rows.h"

using namespace painter;

namespace {

// Set bits switch a part off: with both clear, a folded line shows the underline and the dots.
constexpr uint32_t kNoFoldUnderline = 1u << 21;   // Folding
constexpr uint32_t kNoFoldDots = 1u << 22;
constexpr int kMarkerSelectionLayer = 15;

// One pixel row near the bottom of the text, moved up by one when rows have no gap between them.
// With top 100 and height 16 it is 115 at a pitch of 18, but 114 at a pitch of 16. The vertical
// setting tested first puts it at the row's top instead.
int UnderlineY(const ViewDrawState* v, int top) {
  if (Vertical(v) && Config(v).Tategaki[5]) return top;
  const int h = TextHeight(v);
  return top + h - 1 - (RowPitch(v) == h ? 1 : 0);
}

// NO_COLOR and empty rectangles draw nothing, so callers may pass an unresolved colour or a strip
// clipped away. The DC's background colour is put back afterwards.
void FillWith(ViewDrawState* v, const RECT& r, uint32_t color) {
  HDC dc = v->sessionDc;
  if (!dc || color == NO_COLOR || r.right <= r.left || r.bottom <= r.top) return;
  COLORREF old = SetBkColor(dc, color);
  EraseViewRect(v, dc, &r);
  SetBkColor(dc, old);
}

// Only the last row of a wrapped line can answer true. The line counts as folded when skipping
// hidden rows from the next row lands anywhere but on that row.
bool FoldedLine(const ViewDrawState* v, uint32_t row) {
  CText* t = v->text;
  if (!t->foldActive || !t->folds || !(t->rows[row].flags & ROW_LINE_END)) return false;
  return SkipFoldedRows(t->folds, row + 1) != row + 1;
}

// Tells whether the row's newline is selected, not merely some of its text. The last row is left
// out because the selection ends inside it: a selection from row 3 to row 5 covers the newlines of
// rows 3 and 4. Box selections cover no newline.
bool InShownSelection(const ViewDrawState* v, uint32_t row) {
  const ColorView* cv = Colors(v);
  if (!cv || !cv->selection.shown || cv->selection.box || cv->selection.suppressed || v->selectionRepaintOff) return false;
  return row >= cv->selection.firstRow && row < cv->selection.lastRow;
}

// Which newline picture a row shows.
int NewlineGlyph(const ViewDrawState* v, uint32_t row) {
  // The end of an edited range wins over any newline picture. Without ExConfig all newlines look
  // alike. A row with neither flag falls back to the top two bits of the document's encoding: 0x40
  // gives the plain mark, 0x80 CR, anything else CRLF.
  const ColorView* cv = Colors(v);
  if (cv && cv->rangeEdit.on && row == cv->rangeEdit.lastRow) return MARK_RANGE_END;
  if (!More(v).ExConfig) return MARK_NEWLINE;
  const uint32_t f = v->text->rows[row].flags;
  const bool cr = (f & ROW_CR) != 0, lf = (f & ROW_LF) != 0;
  if (cr && lf) return MARK_CRLF;
  if (cr) return MARK_CR;
  if (lf) return MARK_NEWLINE;
  const uint8_t kind = v->text->encoding & 0xC0;
  return kind == 0x40 ? MARK_NEWLINE : kind == 0x80 ? MARK_CR : MARK_CRLF;
}

}  // namespace

// Needs an open drawing session. x is where the row's text ended. With noErase the background
// stays, the mark is combined with the pixels already there, and caret line and guide lines are
// left out. A negative rowStartX suppresses the fold underline.
void PaintRowEnd(ViewDrawState* view, int, int screenRow, int x, uint32_t row, int noErase, int rowStartX) {
  if (view->renderer && g_nRendererFailure != RENDERER_OK) return;
  HDC dc = view->sessionDc;
  if (!dc || !HasText(view)) return;
  const FileTypeFields& m = More(view);
  const ConfigFields& c = Config(view);
  const int cw = CharWidth(view), pitch = RowPitch(view), h = TextHeight(view);
  const int top = RowTop(view, screenRow);

  if (x <= view->textRight && !view->printing && view->geometry.textColumns <= 1) {
    // Right of the text area (a narrower right limit) only the background shows.
    const ColorEntry* e = GetConfiguredColorEntry(&view->colors, 0);
    const int right = Vertical(view) ? view->clientHeight : view->clientWidth;
    if (e && right > view->geometry.textAreaWidth)
      FillWith(view, RECT{view->geometry.textAreaWidth, top, right, top + pitch}, e->back);
  }
  const bool decorated = screenRow == view->caretScreenRow && view->caretScreenRow >= 0 && IsCaretLineDecorated(view) &&
                         !(m.CurLineEx & 4);
  const uint32_t caretColor = CaretLineColor(view);
  const bool folded = FoldedLine(view, row);
  const bool outside = OutsideEditedRange(view, row);
  const ColorView* cv = Colors(view);
  const COLOR_LINE* line = cv ? cv->current : nullptr;

  // The class that goes on after the row's last character colours the rest of the row, so a
  // coloured stretch running over the newline has no break. Without a colour line it is class 0.
  const int endClass = line ? static_cast<int>(line->afterClass & PAINT_CLASS_MASK) : 0;
  const ColorEntry& endEntry = IndexEntry(view, endClass);
  const ColorEntry& normal = Slot(view, SLOT_NORMAL);
  uint32_t text = endEntry.text == NO_COLOR ? normal.text : endEntry.text;
  uint32_t back = endEntry.back == NO_COLOR ? normal.back : endEntry.back;
  // When the whole row is painted in one go, the caret colour goes into the fill itself; the
  // recolouring further down is then skipped. The dimming comes after it, so a caret line outside
  // the edited range is dimmed too.
  if (view->wholeRow && m.UnderLine == CARET_LINE_BACKGROUND && decorated) back = caretColor;
  if (outside) DimOutsideRange(view, &text, &back);

  if (x <= view->textRight) {
    // On a row scrolled to the left x can lie before the text area; the fill must not reach into
    // the margin.
    const int left = x > view->textLeft ? x : view->textLeft;
    if (!noErase) {
      RECT fill = {left, top, view->textRight, top + pitch};
      // Only the underline's single pixel row is being refreshed, so the fill, and below it the
      // clip of the newline mark, shrink to that strip.
      if (view->underlineOnly) {
        const int uy = UnderlineY(view, top);
        fill.top = uy;
        fill.bottom = uy + 1;
      }
      FillWith(view, fill, back);
    }

    // The newline mark.
    const ColorEntry& ret = Slot(view, SLOT_RETURN);
    const bool lineEnd = (view->text->rows[row].flags & ROW_LINE_END) != 0;
    const bool lastRow = row >= view->text->store->lastRow;
    const bool selectedNewline = InShownSelection(view, row);
    // The last row of the document gets no mark even when it carries the line-end flag.
    if (!m.HideCR && lineEnd && !lastRow) {
      uint32_t markText = text, markBack = back;
      bool dimmed = outside;
      // The mark's colours go by precedence: a selected newline swaps the return entry's colours,
      // then comes the search range, then the mark adapted to its background. A continuing marker
      // may override the result, except where the mark was left dimmed.
      if (selectedNewline) {
        markText = ret.back;
        markBack = ret.text;
        dimmed = false;
      } else if (Env(view).ShowSelectedArea && cv && cv->searchRange.on && row >= cv->searchRange.firstRow &&
                 row <= cv->searchRange.lastRow && view->highColor) {
        markText = ret.text;
        const uint32_t sb = Slot(view, SLOT_SELECTION).back;
        if (sb != NO_COLOR) markBack = BlendColorQuarter(back, sb);
        if (outside) DimOutsideRange(view, &markText, &markBack);
      } else if (endClass != SLOT_RETURN) {
        if (back == ret.back) {
          markText = ret.text;
        } else if (view->highColor) {
          uint32_t adapted = AdaptMarkColor(view, text, back, SLOT_RETURN);
          if (adapted != NO_COLOR) markText = adapted;
        }
        // Only the text colour is dimmed here: markBack still holds the background dimmed further
        // up, and a second pass would make it differ from the fill around it.
        if (outside) {
          uint32_t ignored = markBack;
          DimOutsideRange(view, &markText, &ignored);
        }
      }
      if (!dimmed && line && line->markerContinues) {
        int layer = 0;
        const COLORMARKER_INFO* marker = MarkerOfSlot(view, line->markerContinuesSlot, &layer);
        // On this layer the marker is shown as a selection, so the mark gets the same swapped
        // colours as a selected newline rather than the marker's own.
        if (layer == kMarkerSelectionLayer) {
          markText = ret.back;
          markBack = ret.text;
        } else if (marker) {
          if (marker->color1 != NO_COLOR) markText = marker->color1;
          if (marker->color2 != NO_COLOR) markBack = marker->color2;
        }
      }
      if (markText == NO_COLOR) markText = normal.text;
      if (markBack == NO_COLOR) markBack = normal.back;
      const int glyph = NewlineGlyph(view, row);
      RECT clip = {view->textLeft, top, view->textRight, top + pitch};
      if (view->underlineOnly) {
        const int uy = UnderlineY(view, top);
        clip.top = uy;
        clip.bottom = uy + 1;
      }
      const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
      // Draws the mark transparently in two blits. The first, destination AND NOT source with
      // white on black, blacks out the glyph's pixels; the second, destination OR source, puts
      // markText into them. The black background leaves all other pixels as they were, so markBack
      // plays no part.
      if (noErase) {
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        BlitMarkGlyph(view, x, top, cw, pitch, view->marks.cellX[glyph], &clip, 0x220326);
        SetTextColor(dc, markText);
        SetBkColor(dc, RGB(0, 0, 0));
        BlitMarkGlyph(view, x, top, cw, pitch, view->marks.cellX[glyph], &clip, 0xEE0086);
      } else {
        SetTextColor(dc, markText);
        SetBkColor(dc, markBack);
        BlitMarkGlyph(view, x, top, cw, pitch, view->marks.cellX[glyph], &clip, SRCCOPY);
      }
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
      // A selection or point marker reaching the line's end without taking in the newline shows as
      // a bar two pixels wide, drawn after the mark because it covers the mark's left edge.
      if (!selectedNewline && line && line->selectionContinues) {
        FillWith(view, RECT{x, top, x + 2, top + pitch}, Slot(view, SLOT_SELECTION).back);
      } else if (line && line->pointMarkerAtEnd) {
        int layer = 0;
        if (const COLORMARKER_INFO* marker = MarkerOfSlot(view, line->pointMarkerSlot, &layer))
          FillWith(view, RECT{x, top, x + 2, top + pitch}, marker->color2);
      }
    }

    // The fold mark after the newline of a folded line.
    if (folded && !(c.Folding & kNoFoldDots)) {
      const ColorEntry& fold = Slot(view, SLOT_FOLDED_LINE);
      uint32_t ft = fold.text, fb = fold.back;
      // A fold entry without a background of its own blends in by taking the colours of the class
      // that runs over the end. NO_COLOR is resolved before the swap for a selected newline, so
      // that the swap exchanges two real colours.
      if (fb == normal.back && endClass != SLOT_RETURN) {
        ft = endEntry.text;
        fb = endEntry.back;
      }
      if (fb == NO_COLOR) fb = endEntry.back == NO_COLOR ? normal.back : endEntry.back;
      if (ft == NO_COLOR) ft = text;
      if (selectedNewline) {
        const uint32_t swap = ft;
        ft = fb;
        fb = swap;
      }
      if (outside) DimOutsideRange(view, &ft, &fb);
      if (view->wholeRow && decorated && m.UnderLine == CARET_LINE_BACKGROUND) fb = caretColor;
      if (view->fontSet) UseFont(dc, view->fontSet->viewFont);
      const COLORREF oldText = SetTextColor(dc, ft), oldBack = SetBkColor(dc, fb);
      // One cell is left free for the newline mark: with x 80 and cells of 8 the dots start at 88.
      int32_t dx = x + cw, dy = top;
      if (Vertical(view)) TateToDevicePoint(view, &dx, &dy);
      TextOutA(dc, dx, dy, "...", 3);
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }

    // The caret line and the guide lines over the end.
    if (!noErase) {
      if (decorated && !view->wholeRow) {
        if (m.UnderLine == CARET_LINE_UNDERLINE) {
          const int uy = UnderlineY(view, top);
          RECT l = {left, uy, view->textRight, uy + 1};
          RecolorBackgroundLine(view, &l, back, text, caretColor, 0);
        } else if (m.UnderLine == CARET_LINE_BACKGROUND) {
          RECT l = {left, top, view->textRight, top + pitch};
          RecolorBackgroundLine(view, &l, back, text, caretColor, 0);
        }
      }
      // The guide lines need the background that is really on screen by now, which is the caret
      // colour once the row was filled or recoloured with it.
      const uint32_t guideBack = decorated && m.UnderLine == CARET_LINE_BACKGROUND ? caretColor : back;
      DrawGuideLines(view, x, top, view->textRight - x, text, guideBack, view->wholeRow, screenRow);
      // On a whole-row paint the underline comes last, over the guide lines, and as a plain fill
      // instead of a recolouring.
      if (view->wholeRow && decorated && m.UnderLine == CARET_LINE_UNDERLINE) {
        const int uy = UnderlineY(view, top);
        RECT l = {left, uy, view->textRight, uy + 1};
        FillPatternRect(view, &l, caretColor, 0, -1);
      }
    }
  } else if (!folded) {
    // The text ran past the right edge, so no mark or fill is visible; only a folded line goes on,
    // for its underline.
    return;
  }

  // The fold underline of a folded line, from its indent to the right edge.
  if (folded && !(c.Folding & kNoFoldUnderline) && rowStartX >= 0 && !outside) {
    const ColorEntry& fold = Slot(view, SLOT_FOLDED_LINE);
    uint32_t color = fold.text;
    if (color == NO_COLOR || color == normal.back) color = Slot(view, SLOT_RETURN).text;
    const int indent = line ? line->indentColumns : 0;
    // Steps back over the continuation indent to where the underline begins: a row start of 40
    // with an indent of 4 cells of 8 gives 8. Scrolled rows are held at the text area's left edge.
    int left = rowStartX - indent * cw;
    if (left < view->textLeft) left = view->textLeft;
    RECT band = {left, top + h - 2, view->textRight, top + h};
    FillPatternRect(view, &band, color, 1, -1);
  }
}

// --- the caret line on a painted row ------------------------------------------------------------

namespace {

// One change of the caret line, applied to strip after strip: the row's position, the style, the
// caret colour and the direction (put on or take off) are fixed once, while the callers supply
// each strip's own colours.
struct Decoration {
  ViewDrawState* v;
  bool remove;
  uint32_t caretColor;
  int style;
  int top, pitch;

  // The strip of the row that a run stands on which takes (or loses) the decoration.
  RECT Strip(int left, int right) const {
    RECT r = {left, top, right, top + pitch};
    if (style == CARET_LINE_UNDERLINE) {
      const int uy = UnderlineY(v, top);
      r.top = uy;
      r.bottom = uy + 1;
    }
    return r;
  }
  // 0 when the colours are too alike to tell apart. decoration: the caret-line colour
  // as the run shows it (a mark's is adapted to its background).
  int Recolor(const RECT& r, uint32_t text, uint32_t back, uint32_t decoration) const {
    // This style replaces the text colour and keeps the background, so the two swap roles in the
    // calls. Putting the decoration on answers 1 in either style; only taking it off can fail.
    if (style == CARET_LINE_TEXT) {
      if (remove) return RecolorBackground(v, &r, decoration, back, text, 0);
      RecolorBackgroundLine(v, &r, text, back, decoration, 0);
      return 1;
    }
    if (remove) return RecolorBackground(v, &r, decoration, text, back, 0);
    RecolorBackgroundLine(v, &r, back, text, decoration, 0);
    return 1;
  }
  int Recolor(const RECT& r, uint32_t text, uint32_t back) const { return Recolor(r, text, back, caretColor); }
};

// Answers 1 when the row is as wanted or there was nothing to do, and 0 when recolouring in place
// cannot give the right picture. Strips before the failing one are already changed by then, so a 0
// does not mean the row is untouched.
int ChangeCaretLine(ViewDrawState* view, bool remove) {
  if (!HasText(view) || view->caretScreenRow < 0) return 1;
  if (view->highColor && SearchRangeOn(view)) return 0;
  const uint32_t row = RowOfScreenRow(view, view->caretScreenRow);
  if (row > LastPaintedRow(view)) {
    if (remove) {
      view->caretScreenRow = 0;
      return 0;
    }
    return 1;
  }
  const FileTypeFields& m = More(view);
  const ColorEntry& normal = Slot(view, SLOT_NORMAL);
  Decoration d{view, remove, CaretLineColor(view), m.UnderLine, RowTop(view, view->caretScreenRow), RowPitch(view)};
  // With the caret colour equal to the normal text colour, this style would not show.
  if (d.style == CARET_LINE_TEXT && d.caretColor == normal.text) return 1;
  if (d.style & CARET_LINE_OFF) return 1;
  ViewDrawScope session(view);
  if (!session.dc()) return 1;
  // With several text columns the screen rows count on from one column to the next: screen row 45
  // with 20 visible rows lies in column 2, counted from 0.
  if (view->geometry.textColumns > 1 && view->geometry.visibleRows > 0)
    SetColumnOrigin(view, view->caretScreenRow / view->geometry.visibleRows);
  CText* t = view->text;

  // The margin cell and its separator.
  if (view->lineNumberWidth > 0 && view->leftMargin > 0) {
    const bool marked = view->host->isLineMarked && view->host->isLineMarked(view->host, row);
    const bool changed = Env(view).EditMark && (t->rows[row].flags & ROW_CHANGED);
    const int slot = marked ? (changed ? SLOT_MARKED_EDITED : SLOT_MARKED_LINE) : changed ? SLOT_LINE_NUMBER_EDITED : SLOT_LINE_NUMBER;
    const ColorEntry& e = Slot(view, slot);
    // A shaded cell has no single background colour to match, so recolouring cannot be used;
    // shaded runs further down end the same way.
    if (e.style == STYLE_SHADING) return 0;
    const uint32_t text = e.text == NO_COLOR ? normal.text : e.text;
    const uint32_t back = e.back == NO_COLOR ? normal.back : e.back;
    // Margin positions are negative, with the text starting at 0. With the switch set, the strip
    // stops half a digit and a pixel before the text: -5 for digits 8 wide.
    const int right = (m.CurLineEx & 4) ? -(view->fontSet ? view->fontSet->digitWidth : 8) / 2 - 1 : 0;
    if (!d.Recolor(d.Strip(-view->leftMargin, right), text, back) && remove) return 0;
  }

  // The saved runs of the caret row, the leading indent first.
  const COLOR_LINE& runs = view->caretRowRuns;
  // The saved runs are tagged with row + 1, so a tag of 0 matches no row. Runs of another row
  // would give colours that are not on screen.
  if (view->caretRunsRow != row + 1 || !runs.rowRuns) return 0;
  const int cw = CharWidth(view);
  const bool proportional = Proportional(view);
  // Follows the right end of the last stretch handled; the strip after the text begins there.
  int lastX = -view->scrollPixels;
  if (runs.indentColumns > 0) {
    const ColorEntry& ret = Slot(view, SLOT_RETURN);
    const int right = runs.indentColumns * cw - view->scrollPixels;
    RECT strip = d.Strip(lastX, right);
    if (ClipRunToTextArea(view, &strip) != 2) {
      if (!d.Recolor(strip, ret.text == NO_COLOR ? normal.text : ret.text, ret.back == NO_COLOR ? normal.back : ret.back) &&
          remove)
        return 0;
    }
    lastX = right;
  }
  // The row's bytes may only be fetched once its page is in memory.
  if (!(t->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(t->store, row)) return 0;
  const char* bytes = RowBytes(t->store, row);
  for (int k = 0; k < runs.rowRunCount; ++k) {
    const COLOR_RUN& run = runs.rowRuns[k];
    // A run ends where the next begins, so the array must hold one entry more than rowRunCount to
    // close the last run.
    const int start = run.rowStart, end = runs.rowRuns[k + 1].rowStart;
    if (end <= start) continue;
    const ColorEntry& textEntry = IndexEntry(view, run.textClass);
    const ColorEntry& backEntry = IndexEntry(view, run.backClass);
    const ColorEntry& styleEntry = IndexEntry(view, run.styleClass);
    if (styleEntry.style == STYLE_SHADING) return 0;
    if ((run.attribute & PAINT_CLASS_MASK) == SLOT_RETURN && d.style == CARET_LINE_TEXT) return 1;
    int left, right;
    if (proportional) {
      left = RowPrefixWidth(view, row, start, nullptr) - view->scrollPixels;
      right = left + MeasureRunWidth(view, left, bytes + start, end - start, run.attribute, nullptr);
    } else {
      // Tabs and wide characters are counted in display columns: columns 4 to 10 with cells of 8
      // and a scroll of 16 pixels give 16 to 64.
      left = ByteToDisplayColumn(t, row, start) * cw - view->scrollPixels;
      right = ByteToDisplayColumn(t, row, end) * cw - view->scrollPixels;
    }
    // Set before the clipping test, so that runs outside the text area still move the row's end
    // along.
    lastX = right;
    RECT strip = d.Strip(left, right);
    if (ClipRunToTextArea(view, &strip) == 2) continue;
    uint32_t text = textEntry.text == NO_COLOR ? normal.text : textEntry.text;
    uint32_t back = backEntry.back == NO_COLOR ? normal.back : backEntry.back;
    // The found colours must be in place before the marks below, whose colour is adapted to the
    // final background.
    if (run.attribute & RUN_FOUND) {
      const ColorEntry& found = Slot(view, SLOT_FOUND);
      if (found.text != NO_COLOR) text = found.text;
      if (found.back != NO_COLOR) back = found.back;
    }
    uint32_t decoration = d.caretColor;
    if (run.attribute & (RUN_TAB | RUN_FULL_SPACE | RUN_HALF_SPACE)) {
      const uint32_t mark = AdaptMarkColor(view, text, back, run.attribute);
      if (mark != NO_COLOR) text = mark;
      // The row painter gives a mark on a text-coloured caret line the caret-line colour
      // adapted as it adapts the mark.
      if (d.style == CARET_LINE_TEXT && view->highColor) {
        const uint32_t adapted = AdaptMarkColor(view, d.caretColor, back, run.attribute | 1);
        if (adapted != NO_COLOR) decoration = adapted;
      }
    }
    if (!d.Recolor(strip, text, back, decoration) && remove) return 0;
  }
  if (d.style != CARET_LINE_TEXT) {
    const int endClass = static_cast<int>(runs.afterClass & PAINT_CLASS_MASK);
    const ColorEntry& e = IndexEntry(view, endClass);
    const uint32_t back = e.back == NO_COLOR ? normal.back : e.back;
    // In this case the newline mark was drawn in a colour adapted to its background, which the two
    // colours used for this strip do not describe, so removal gives up.
    if (remove && view->highColor && endClass != SLOT_RETURN && back != Slot(view, SLOT_RETURN).back) return 0;
    RECT strip = d.Strip(lastX > view->textLeft ? lastX : view->textLeft, view->textRight);
    if (strip.right > strip.left && !d.Recolor(strip, e.text == NO_COLOR ? normal.text : e.text, back) && remove) return 0;
  }
  return 1;
}

}  // namespace

// Tests the search range first, so that the answer is 0 even when no caret row is set, where the
// shared routine would answer 1.
int ApplyCaretLineDecoration(ViewDrawState* view) {
  if (view->highColor && SearchRangeOn(view)) return 0;
  return ChangeCaretLine(view, false);
}

// Must run while caretScreenRow, the saved runs and the colours are still those the decoration was
// drawn with; after a change the pixels would be matched against the wrong row or colours.
int RemoveCaretLineDecoration(ViewDrawState* view) { return ChangeCaretLine(view, true); }
