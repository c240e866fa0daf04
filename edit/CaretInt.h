// What the caret files share inside: the settings they read, the metrics of the view, the
// row access and the host calls with their null behaviour. Not for other modules.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "text/Rows.h"

namespace caret {

const EnvFields& Env(const TextView* v);
const ConfigFields& Config(const TextView* v);

inline TextPageStore* Store(const TextView* v) { return v->text->store; }
inline uint32_t LastRow(const TextView* v) { return v->text->store->lastRow; }
inline RowEntry* Entry(const TextView* v, uint32_t row) { return &v->text->store->rows[row]; }
inline int32_t RowLen(const TextView* v, uint32_t row) { return (int32_t)RowLength(Entry(v, row)); }
inline bool EndsLine(const TextView* v, uint32_t row) { return (Entry(v, row)->flags & ROW_LINE_END) != 0; }
// Bytes of a row, made resident; "" (length 0) when its page cannot be read.
const char* RowText(TextView* v, uint32_t row, int32_t* length);
// The first byte of "[EOF]" on the last row.
inline int32_t TextEndOfLastRow(const TextView* v) {
  int32_t len = RowLen(v, LastRow(v));
  return len >= 5 ? len - 5 : len;
}

inline unsigned char Separator(const TextView* v) {
  const TextLayout& l = v->text->layout;
  return (l.columnMode && l.commaSeparator) ? ',' : '\t';
}
inline FoldList* Folds(const TextView* v) { return (v->text->foldActive && v->text->folds) ? v->text->folds : nullptr; }

// --- the view's metrics ---------------------------------------------------------------------
int CharWidth(const TextView* v);    // px of a display column
int RowPitch(const TextView* v);     // px of a screen row
int SpaceWidth(const TextView* v);
int FontHeight(const TextView* v);
inline bool Proportional(const TextView* v) { return v->view->fontSet && v->view->fontSet->proportional; }
int VisibleRows(const TextView* v);
int RowsPerColumn(const TextView* v);
int VisibleColumns(const TextView* v);
int TextColumns(const TextView* v);  // text columns of the multi-column layout (1 for one)

// --- settings ----------------------------------------------------------------------------------
inline int CaretTab(const TextView* v) { return Env(v).CaretTab; }
inline bool DosCaret(const TextView* v) { return v->view->settings && !Env(v).DosCaretInv; }
inline bool CorrectLineNo(const TextView* v) { return Config(v).more.CorrectLineNo != 0; }
inline int FreeCursorSetting(const TextView* v) { return Config(v).FreeCursor; }
int WrapColumn(const TextView* v);
// ExEnv2 bytes 28-31: the per-mille margin, stored as 1 + thousandths (0 = unset).
uint32_t PerMilleMargin(const TextView* v);

// --- the window ------------------------------------------------------------------------------
inline uint32_t Selection(const TextView* v) { return v->host->selection ? v->host->selection(v->host) : 0; }
inline bool SelectionActive(const TextView* v) { return (Selection(v) & CARET_SEL_ACTIVE) != 0; }
inline bool BoxActive(const TextView* v) {
  return (Selection(v) & (CARET_SEL_ACTIVE | CARET_SEL_BOX)) == (CARET_SEL_ACTIVE | CARET_SEL_BOX);
}
// Free-cursor mode: with a selection shown, a box; otherwise the FreeCursor setting.
inline bool FreeMode(const TextView* v) { return SelectionActive(v) ? BoxActive(v) : FreeCursorSetting(v) != 0; }
inline uint32_t Macro(const TextView* v) { return v->host->macroState ? v->host->macroState(v->host) : 0; }
inline bool MacroScreenOff(const TextView* v) {
  return (Macro(v) & (CARET_MACRO_RUNNING | CARET_MACRO_SCREEN_OFF)) == (CARET_MACRO_RUNNING | CARET_MACRO_SCREEN_OFF);
}
inline bool Batch(const TextView* v) { return v->host->batchRunning && v->host->batchRunning(v->host); }
inline int Browse(const TextView* v) { return v->host->browseMode ? v->host->browseMode(v->host) : CARET_BROWSE_OFF; }
inline bool Caretless(const TextView* v) { return Browse(v) == CARET_BROWSE_CARETLESS; }
inline const CaretEditableRange* Range(const TextView* v) {
  return (v->host->editable && v->host->editable->on) ? v->host->editable : nullptr;
}
void Beep(TextView* v);

// A fold holds the row: it is opened, and the rows from the fold on are repainted.
void UnfoldAt(TextView* v, uint32_t row);
// Visible rows from `from` to `to` (negative when to lies before from).
int32_t RowDistance(const TextView* v, uint32_t from, uint32_t to);
// n visible rows after (before, n < 0) the row, not past the last row nor before 0.
uint32_t RowAfter(const TextView* v, uint32_t row, int32_t n);

}  // namespace caret
