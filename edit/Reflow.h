// Laying the whole document out again after its wrap width, font, character set or
// renderer changed: every logical line is wrapped anew, and the caret, the selection, the
// top row and the folds stay on the same text.
#pragma once

struct CText;
struct TextView;
struct ViewDrawState;

// 1 when the document was laid out again; 0 when there was nothing to do (only the
// "[EOF]" row, or a re-layout already running) or the row table could not grow (the
// lines already done keep their new rows, the rest their old ones). While it runs the
// view's re-layout flag is set with the last row as its row limit, so a paint in between
// shows no rows that are being rewritten; both are cleared at the end in every case.
// The caret and the view may be null.
int ReflowWholeDocument(CText* text, TextView* caret, ViewDrawState* view);
