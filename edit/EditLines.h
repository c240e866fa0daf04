// Commands on whole logical lines: selecting the caret's line, copying, cutting and
// duplicating it, starting a line-wise selection, and the two paragraph commands that
// turn the rows a long line wraps into lines of their own (Form) and join such lines back
// (Unform). Each command that changes the text is one undo step.
//
// "withSelection" is what the window passes when a selection is active and no macro runs:
// the command then works on the selection widened to whole lines instead of the caret's
// line. Positions are rows of the text store and byte columns; a logical line is the run
// of rows up to a row with ROW_LINE_END. The last row holds "[EOF]", which no selection
// here includes. Window thread only.
#pragma once
#include <stdint.h>

struct EditState;
struct ClipHost;

// The first and the last row of the logical line holding row.
void LogicalLineRows(EditState* e, uint32_t row, uint32_t* first, uint32_t* last);
// Where a selection of the logical lines up to and including the line of row ends: the
// start of the next line; before "[EOF]" on the last line; the end of the editable
// range's last row when the line reaches it.
void LineSelectionEnd(EditState* e, uint32_t row, uint32_t* endRow, int32_t* endCol);
// The selection made to cover whole lines: from the start of its first line to the start
// of the line after its last one; a selection that already ends at a line start keeps its
// end. The caret goes to the end. 0 when there is no selection.
int ExtendSelectionToLines(EditState* e);

// The caret's line becomes the selection, the caret at its start; with withSelection and
// a selection, the selection is widened to whole lines instead.
void SelectLine(EditState* e, int withSelection);
// The line (or the lines of the selection) to the clipboard. Without a selection the
// caret stays where it was. 1 when something was copied.
int CopyLineCommand(EditState* e, ClipHost* h, int withSelection);
// The line (or the lines of the selection) cut; the caret stands at the start of the
// line that followed.
void CutLineCommand(EditState* e, int withSelection);
// A line-wise selection begins: the anchor row returned is the row the caret keys extend
// from (the selection's first row, or its last when the caret stands on the first).
uint32_t BeginLineSelection(EditState* e, int withSelection);
// The caret's line (or the lines of the selection) inserted once more after itself; with
// a selection, the source lines stay selected. 0 when the document may not change.
int DuplicateLineCommand(EditState* e, int withSelection);

// Form: every row boundary inside the lines of the selection (or the caret's line)
// becomes a line break. Unform: the lines of the selection are joined where a line did
// not end for its own sake (see CanJoinWithNext); without a selection nothing happens.
// 0 when nothing changed (or the document may not change).
int FormLines(EditState* e);
int UnformLines(EditState* e);
// 1 when the logical line holding row may be joined with the next one: the line does not
// end a sentence, neither line is blank, both start with the same blanks (*dropBytes: the
// blanks of the next line that go), and the line ended for want of room (it wraps, fills
// the wrap width, or the next line's first word would not have fitted after it).
int CanJoinWithNext(EditState* e, uint32_t row, int32_t* dropBytes);
// length bytes at offset of the logical line holding row (offset counted after the line's
// leading blanks with afterIndent) replaced by textLength bytes of text, as one undo step;
// both are cut to the line. 1, or 0 when nothing could be done (an allocation failure is
// reported).
int ReplaceInLogicalLine(EditState* e, uint32_t row, int32_t offset, int32_t length, const char* text,
                         int32_t textLength, int afterIndent);
