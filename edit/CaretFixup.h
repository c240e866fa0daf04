// Stored rows that follow the text when an edit inserts or removes rows: the selection, the
// search range, the editable range's last row, this window's marks in the shared mark
// table, the folds, the outline, the views of a divided window and of the split pane, and
// the fold margin's per-screen-row marks. One call after every edit that changed the
// number of rows.
//
// Contract for the editing code, undo and replace-all: write the edit's start row S and
// start column into the edit range record, change the rows, then call
// AdjustPositionsAfterEdit with the rows inserted (delta > 0: inserted at S, or after row S
// when the edit began inside it) or removed (delta < 0: rows [S, S - delta) went), before
// the caret is placed. Rows inside a removed range move to S; rows after it move up.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "edit/Caret.h"

// The edit range record of the window, written by the editing code before the call.
//   OFFSET SIZE MEANING
//   0      4    start row
//   4      4    end row
//   8      4    start byte column
//   12     4    end byte column
struct EditRangeRecord {
  uint32_t startRow;
  uint32_t endRow;
  uint32_t startCol;
  uint32_t endCol;
};
static_assert(sizeof(EditRangeRecord) == 16, "the edit range record is four words");

// Six rows of a view's record (the first is that view's top row), reached where their
// owner keeps them; rows[i] null: that row is not kept. active null or 0: the view is off.
struct PositionSetRef {
  uint32_t* rows[6];
  const int32_t* active;
};

// Where the stored rows of other parts are. Owned by the window; null members: none.
struct CaretFixupTargets {
  void* context;                 // the owner's pointer, untouched here
  EditRangeRecord* editRange;    // never null in use
  PositionSetRef dividedView;
  PositionSetRef splitPane;
  // The search range (its on flag, first and last row) and the marks that show it.
  uint32_t* searchOn;
  uint32_t* searchFirst;
  uint32_t* searchLast;
  void (*updateSearchRangeMarks)(CaretFixupTargets* targets, uint32_t on, uint32_t first, uint32_t last, int repaint);
  // Pointers to the rows of this window's entries in the shared mark table (at most max);
  // their count.
  int (*markRows)(CaretFixupTargets* targets, uint32_t** rows, int max);
  // The outline follows the text: its rows from `row` on move by delta.
  void (*outlineShift)(CaretFixupTargets* targets, uint32_t row, int32_t delta);
  // The inserted rows [row, row + count) for the tab-stop layout's column widths.
  void (*tsvWidthsAfterEdit)(CaretFixupTargets* targets, uint32_t row, int32_t count);
  // The line-number column may need another width.
  void (*numberWidthChanged)(CaretFixupTargets* targets);
};

// Returns 1 when an insert pushed down a mark that stood on row S (the caller repaints
// that row's line-number margin), else 0. repaint goes to the search-range marks.
int AdjustPositionsAfterEdit(TextView* v, int32_t delta, int repaint);
// The six rows of a set: removal of [first, end) (delta < 0) or insertion before `first`
// (delta >= 0). Returns the new value of the last row.
uint32_t AdjustPositionSet(PositionSetRef* set, uint32_t first, uint32_t end, int32_t delta);
// One stored row by those rules.
uint32_t AdjustStoredRow(uint32_t row, uint32_t first, uint32_t end, int32_t delta);
