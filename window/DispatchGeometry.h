// The window's commands and mouse handling of the view's geometry: the tab-stop and
// ruler commands (tab widths 2, 4 and 8, free stops, TSV and CSV cells, the tab-stop
// lines, the ruler's numbering), and dragging tab stops and the form line on the ruler.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of these and was handled.
int RunGeometryCommand(EditorInstance* instance, uint16_t command);
// The left button pressed in the ruler strip (clicks 1 for a single press): the corner
// gives the folding margin; while the stops are hidden the press only shows them; else
// the stops, the form line or the TSV/CSV columns take it (RulerButtonDown).
void RulerClick(EditorInstance* instance, int x, int y, int clicks);
void RulerDoubleClick(EditorInstance* instance, int x, int y, int column);
// A press at client (x, y) of the ruler while its stops can be edited: near a tab stop
// (or the form line) a drag starts with the mouse captured; elsewhere with ctrl a stop is
// inserted at the nearest character boundary; in TSV/CSV mode the column under the press
// is selected or the selected columns dragged. 1 when the press was taken.
int RulerButtonDown(EditorInstance* instance, int x, int y, int ctrl);
// While a ruler drag runs: the drag line follows x (snapped to characters); 1 when the
// move belonged to the drag.
int RulerDragMove(EditorInstance* instance, int x, int y);
// The button went up: the dragged stop (and, without Ctrl, the later ones) moves, or the
// form line; the tab stops become manual first, when the user agrees.
void EndRulerDrag(EditorInstance* instance);
// The tab mode becomes manual (free stops), asking first unless it is not the fixed-width
// mode; 1 when the stops are manual now.
int ConfirmManualTabStops(EditorInstance* instance);
// Columns first..last (display columns, in either order) of every row, or of the rows of
// the edited range, selected as a box; the caret at the box's top left.
void SelectColumnRange(EditorInstance* instance, int first, int last);

// The parameter the "Sort" filter of the default filter library reads for a sort by
// column (17 characters and a terminator): the direction, whether a column is given and
// which (4 hexadecimal digits), CSV, the dialog, and TSV/CSV mode. column < 0: none.
void ColumnSortParameter(char out[18], uint16_t command, int column, int csv, int tsv);
// Commands 7601-7603: the document sorted by a TSV/CSV column (0-based, < 0 for none)
// through the default filter library's "Sort", as one undo step; the column is then
// selected. 1 when the document was sorted.
int SortByColumn(EditorInstance* instance, uint16_t command, int column);
// The columns of the TSV column selection moved to before column target on every line (one
// undo step), then selected at their new place; the drop of a column-header drag.
void MoveSelectedTsvColumns(EditorInstance* instance, int target);
