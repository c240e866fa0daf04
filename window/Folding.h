// Folding in the editor window: which line heads a foldable range (the text's own rules
// and the selection), folding and unfolding at the caret, the walk between foldable
// lines, selecting a foldable area, folding a whole document, the "fold all" dialog and
// the folding margin's context menu. The fold list itself is the document's
// (text/Folds.h); the painter and the margin read it from there.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The window's folding flags: the rules switched off (low byte) and bit 23.
uint32_t FoldingFlags(EditorInstance* instance);
// The kind bit by which the line at row heads a range (0: none), with its rows.
uint32_t GetFoldRange(EditorInstance* instance, uint32_t row, uint32_t exclude, uint32_t* first, uint32_t* last);
// 1 when folding is on and the line at row heads a folded block; 0 while a macro runs with
// skipInMacro.
int IsFoldedAt(EditorInstance* instance, uint32_t row, int skipInMacro);
// Rows of the next or previous foldable or folded line, or -1 (a window of 10000 rows).
int64_t NextFoldableLine(EditorInstance* instance, uint32_t row, uint32_t exclude);
int64_t PrevFoldableLine(EditorInstance* instance, uint32_t row, uint32_t exclude);
void FoldOrUnfold(EditorInstance* instance, int fold, uint32_t exclude);
// ask: 0 by exclude (0 asks), 1 asks, 2 never asks.
void FoldAll(EditorInstance* instance, int fold, uint32_t exclude, int redraw, int ask);
void SelectFoldableArea(EditorInstance* instance, uint32_t exclude);
// The "fold all" dialog (template 1610): lParam the option bits (negative: the first box
// disabled); OK gives 0x80000000 plus the bits of the unchecked boxes, Cancel 0.
INT_PTR CALLBACK FoldAllDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Builds the folding margin's context menu (onMargin: a click in the margin at row) into
// menu; the item to make the default, or 0.
UINT BuildFoldingMenu(EditorInstance* instance, HMENU menu, int onMargin, uint32_t row);
void ShowFoldingMenu(EditorInstance* instance, int onMargin, int64_t row);
// What a point of the text (after the mapping of vertical writing and text columns) hits
// in the folding strip: 0 nothing (strip off, outside it, a row inside a logical line),
// 1 a folded line, 2 a foldable line with its mark; *row the row hit.
int FoldMarginHitTest(EditorInstance* instance, POINT text, uint32_t* row);
// A left press at that point: a folded line unfolds, a foldable one folds, the caret on
// the line and no selection left; 1 when the press was taken so.
int FoldMarginPress(EditorInstance* instance, POINT text);
// A right click in the left margin at the point: the folding menu, in its margin form in
// the folding strip, its line-number form elsewhere. 0 when the point is right of the margin.
int FoldMarginMenu(EditorInstance* instance, POINT text);
// The last row of a range from first to last after the configuration's terminal options
// (EXCONFIG2_TERMINAL): trailing empty, blank or comment lines dropped (comment lines kept
// for a comment range, nothing for a paragraph range), an outline range (FOLD_OUTLINE)
// ended at the "}" that closes the first "{" from the line before first; then the last row
// of its logical line, never past last nor before first. With endAfter, last and the result
// are the row after the range (a selection to column 0 of that row).
uint32_t TrimFoldRangeEnd(EditorInstance* instance, uint32_t first, uint32_t last, uint32_t kind, int endAfter);
// Commands 376 and 377: the caret to the start of the next headline entry, or of the
// entry holding the caret (the one before when the caret is at its start). withPane: the
// outline pane follows. Always 0.
int GoHeadline(EditorInstance* instance, int previous, int withPane);
// The list entry around row (ClistEntryLineRange of that type) through the pane's
// list when it shows the headlines, else a list made for the call. 0 without a list host.
int HeadlineEntryAt(EditorInstance* instance, uint32_t row, int type, uint32_t* first, uint32_t* end, int* found);
// Commands 367-374, 376, 377 and 400: 1 when it is one of them.
int RunFoldingCommand(EditorInstance* instance, uint16_t command);
