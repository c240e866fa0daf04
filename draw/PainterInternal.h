// Shorthands of the painter files (TextOutput, PainterHelpers, RowPainter, RowEnd,
// PaintRows) for what they read of the view, its settings, fonts, document and
// colouring state. Not for use outside draw/.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/SettingsRecord.h"
#include "highlight/ColorLookup.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "highlight/ColorView.h"
#include "text/Folds.h"
#include "text/TextStore.h"

namespace painter {

inline const ConfigFields& Config(const ViewDrawState* v) {
  static const ConfigFields kNone = {};
  return v->settings ? v->settings->fields.config : kNone;
}
inline const FileTypeFields& More(const ViewDrawState* v) { return Config(v).more; }
inline const EnvFields& Env(const ViewDrawState* v) {
  static const EnvFields kNone = {};
  return v->settings ? v->settings->fields.env : kNone;
}

// Entry of a slot in the current table; an all-automatic entry without a table.
inline const ColorEntry& Slot(const ViewDrawState* v, int slot) {
  static const ColorEntry kAutomatic = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
  return v->colors.current ? v->colors.current[slot] : kAutomatic;
}
// Entry of a colour index (ColorLookup's map) in the current table.
inline const ColorEntry& IndexEntry(const ViewDrawState* v, int index) {
  const ColorEntry* e = GetColorEntry(&v->colors, index);
  return e ? *e : Slot(v, 0);
}

inline int CharWidth(const ViewDrawState* v) { return v->fontSet && v->fontSet->charWidth > 0 ? v->fontSet->charWidth : 8; }
inline int RowPitch(const ViewDrawState* v) { return v->fontSet && v->fontSet->rowPitch > 0 ? v->fontSet->rowPitch : 16; }
inline int TextHeight(const ViewDrawState* v) { return v->fontSet && v->fontSet->rowHeight > 0 ? v->fontSet->rowHeight : 16; }
inline bool Proportional(const ViewDrawState* v) { return v->fontSet && v->fontSet->proportional; }
inline int FixedFactor(const ViewDrawState* v) { return v->renderer ? 128 : 1; }
// The text area's top: the ruler and the divided view are the caller's origin's.
inline int TextAreaTop(const ViewDrawState*) { return 0; }
inline int RowTop(const ViewDrawState* v, int screenRow) { return screenRow * RowPitch(v) + TextAreaTop(v); }
inline bool Vertical(const ViewDrawState* v) { return Config(v).Tategaki[0] != 0; }

inline ColorView* Colors(const ViewDrawState* v) { return v->text ? ColorViewOfText(v->text) : nullptr; }
inline bool HasText(const ViewDrawState* v) { return v->text && v->text->store && v->text->rows; }
// The last row painted as text: the row limit while the document is laid out again.
// Three quarters of the first colour and one of the second, channel by channel.
uint32_t BlendColorQuarter(uint32_t a, uint32_t b);
uint32_t LastPaintedRow(const ViewDrawState* v);
// The row shown on a screen row (folded rows skipped); the row past the text when none.
uint32_t RowOfScreenRow(const ViewDrawState* v, int screenRow);

inline bool RangeEditOn(const ViewDrawState* v) {
  const ColorView* cv = Colors(v);
  return cv && cv->rangeEdit.on;
}
inline bool OutsideEditedRange(const ViewDrawState* v, uint32_t row) {
  const ColorView* cv = Colors(v);
  return cv && cv->rangeEdit.on && (row < cv->rangeEdit.firstRow || row > cv->rangeEdit.lastRow);
}
inline bool SearchRangeOn(const ViewDrawState* v) {
  const ColorView* cv = Colors(v);
  return cv && cv->searchRange.on;
}

// The colour-marker entry a marker slot of the colouring state's current line refers to
// (its layer out, 0 when none), or null.
const COLORMARKER_INFO* MarkerOfSlot(const ViewDrawState* v, int slot, int* layerOut);

// Selects a font unless the DC holds it already: selecting costs far more than asking,
// and the painters select the view font for every run.
inline void UseFont(HDC dc, HFONT font) {
  if (font && GetCurrentObject(dc, OBJ_FONT) != font) SelectObject(dc, font);
}

inline bool ImeOpen(ViewDrawState* v) { return v->host->imeOpen && v->host->imeOpen(v->host); }

// Halftone (checkerboard) brush shared by the views of the process.
HBRUSH HalftoneBrush();

}  // namespace painter
