// Laying the whole document out again after its wrap width, font, character set or
// renderer changed, optionally converting its text from one code page to another: every
// logical line is laid out anew behind the old rows, and only when every line has its new
// rows are the old ones deleted (at once). A pass that stops (cancelled, the row table or
// a page could not be had, a work buffer could not be had, a swap-file error) removes the
// rows it appended, so the document stays exactly as it was.
//
// Everything that points into the text by row is carried across as (logical line, byte
// offset): the caret, the selection, the top row, the folds, the editable range of range
// edit, the search range, this window's marks in the shared mark table; the host's
// rewrapStarting/rewrapEnded carry the places the window keeps (outline, split pane).
#pragma once
#include <windows.h>
#include <stdint.h>

struct CText;
struct TextView;
struct ViewDrawState;

enum ReflowResult : int {
  REFLOW_NOTHING = 0,     // only "[EOF]", or a pass already runs: nothing was done
  REFLOW_DONE = 1,
  REFLOW_STOPPED = 2,     // cancelled or out of rows or pages: the document is as it was
  REFLOW_NO_MEMORY = 3,   // a work buffer could not be had: the document is as it was
};

constexpr uint32_t REFLOW_LINE_BUFFER = 0x40000;   // nominal bytes of the line buffer, the growth step
constexpr uint32_t REFLOW_LINE_SLACK = 4006;       // grown once the write position passes capacity minus this
constexpr int REFLOW_TAB_BOUND = 4000;

struct ReflowOptions {
  UINT fromCodePage, toCodePage;   // both 0: the text is not converted
  // Called once per logical line with the rows consumed so far and the last old row;
  // nonzero stops the pass. Null: never.
  int (*step)(void* context, uint32_t rowsDone, uint32_t lastRow);
  void* context;
};

// Null options: no conversion, no steps. The caret and the view may be null. While the
// pass runs the view's re-layout flag is set with the old last row as its row limit, so a
// paint in between shows none of the appended rows; the document's row limit is raised to
// twice its value plus 2 (old and new rows stand side by side) and put back after.
int ReflowWholeDocument(CText* text, TextView* caret, ViewDrawState* view, const ReflowOptions* options = nullptr);
