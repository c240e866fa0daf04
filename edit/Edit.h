// Editing a document: the guard that refuses changes to a read-only or locked document,
// the pending-repaint bits that an edit sets and FlushEditRedraw turns into the least
// repainting, the bookkeeping after an edit (modified flag, changed-line marks), and the
// entry points of the editing commands that the window's key and command handlers call.
//
// Every edit runs in one order: guard, undo record of what goes, rows, re-wrap, caret,
// colouring, position fix-up, undo record of what came, deferred repaint, after-edit
// bookkeeping. The routines here never leave a row table half changed on a failed store
// operation without repainting the whole view.
//
// Ownership: one EditState per window, zero-filled with it; EditBind sets its boundary.
// Window thread only.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/ProgressDialog.h"
#include "edit/Undo.h"

struct CText;
struct TextView;
struct ViewDrawState;
struct SettingsRecord;
struct EditHost;
struct COLORMARKER_INFO;

// Pending repaint bits; FlushEditRedraw takes the highest that is set.
enum EditRepaintBits : uint32_t {
  REPAINT_ROW_FROM_COLUMN = 0x01,
  REPAINT_ROW = 0x02,
  REPAINT_ROW_OR_PREVIOUS = 0x04,
  REPAINT_FROM_REWRAP = 0x08,
  REPAINT_FROM_ROW = 0x10,
  REPAINT_ALL = 0x20,
};

// Edit-kind codes handed to the update event macro.
enum EditKind {
  EDIT_KIND_NONE = 0, EDIT_KIND_DELETE = 1, EDIT_KIND_BACKSPACE = 2, EDIT_KIND_DELETE_SELECTION = 3,
  EDIT_KIND_DELETE_ROW = 4, EDIT_KIND_DELETE_WORD = 5, EDIT_KIND_DELETE_TO_END = 6, EDIT_KIND_DELETE_TO_START = 7,
};

// Lock states the application shell sets (EditHost::lockState).
enum EditLockState { EDIT_LOCK_NONE = 0, EDIT_LOCK_WINDOW = 1, EDIT_LOCK_OTHER_VIEW = 2, EDIT_LOCK_HANDOVER = 3 };

// Bits of the Indent configuration value.
enum IndentBits { INDENT_AUTO = 0x01, INDENT_FULL_WIDTH = 0x02, INDENT_SMART_C = 0x04 };

// Texts the editing code shows (the window's own texts, not string-table entries).
extern const char kReadOnlyMessage[];       // "Can not edit at read only mode."
extern const char kUndoOverMessage[];       // "Undo buffer over.\nUndo has canceled."
extern const char kUndoInternalError[];     // "Undo buffer internal error."
extern const char kUndoBufferError[];       // "Undo buffer error. Please tell to auther with attach dump.txt."
extern const char kBoxStopQuestion[];
extern const char kBoxStopped[];

// The document's flags that the edits read and set. They have one owner, the window's
// record of its document (shell's EditPart begins with them); the engine points at it and
// never keeps a copy, so a flag the window changes holds for the very next edit.
struct EditDocumentFlags {
  uint8_t docKind;                // 1 a new document without a file: no changed-line marks
  uint8_t readOnly;
  uint8_t modified;               // changed since loaded or saved
};

struct EditState {
  void* instance;
  uint32_t pendingRepaint;        // EditRepaintBits; cleared by FlushEditRedraw
  int32_t autoSaveCount;          // edits since the last auto-save by count
  uint8_t selectionExists;        // the selection ends are the view's (ViewDrawState::selection)
  uint8_t selectionInProgress;
  uint8_t box;
  uint8_t tsvColumnSelection;     // the box is whole TSV/CSV columns ...
  uint8_t typingIntoBox;
  uint8_t multipleDeletion;
  uint8_t macroRunning;           // messages suppressed, animations off
  uint8_t noMarkRemoval;
  uint8_t tsvWidthsDirty;
  uint8_t boxPasteRunning;
  int32_t editKind;               // EditKind of the running command
  int32_t lastTypedChar;          // below 128, for the update event macro
  int32_t newlineFlag;            // set while InsertNewline finishes
  int32_t multiEdit;              // the i32 multi-edit flag of the search state
  uint8_t multiEditByte;
  int32_t typedCount;
  int32_t nestedEdits;            // raised around nested undo steps: no update event
  int32_t cursorFixOverride;      // 0 PasteCursorFix as set, 1 off, 2 on (undo replays)
  uint8_t multiMode;              // the selection was turned into ranges, one per line
  uint8_t rangesEmpty;            // 0 some range has text, 1 all are empty, 2 not known
  uint8_t rangeBatch;             // the ranges are being edited one after another

  int32_t tsvFirstColumn, tsvLastColumn;   // ... these, 0-based and in order

  // --- column widths of the TSV/CSV layout and the widest line (EditRelayout.cpp)
  uint8_t relayoutBusy;           // a full computation runs: no re-entry from its own pumping
  uint8_t widthsCached;           // an interrupted computation left its partial result
  uint8_t relayoutAfterMacro;     // a macro edited in auto-width mode: lay out once it ends
  uint8_t relayoutTimerPending;   // timer 23 runs for a deferred full computation
  int32_t columnCount;            // columns seen by the last computation (at most 4006)
  int32_t widestLine;             // px of the widest line, fields' padding included
  int32_t widestLineApplied;      // what the horizontal scroll bar was last given
  int32_t autoWidthTop;           // highest column number seen with TSV auto width
  int32_t* cachedWidths;          // RELAYOUT_COLUMNS widths of the interrupted computation
  int32_t cachedCount;
  uint32_t cachedResumeRow;       // the row the interrupted computation goes on from

  // --- boundary: the parts of the window the edits work on; EditBind sets them
  CText* text;
  TextView* caret;
  ViewDrawState* view;            // repaints and the selection ends; may be a view without a window
  UndoState* undo;
  EditHost* host;                 // never null after EditBind
  EditDocumentFlags* doc;         // never null after EditBind: the owner's, else ownDoc
  EditDocumentFlags ownDoc;       // the flags of an engine bound without an owner of them
};

// What editing needs of its window beyond the text, the caret and the view: values the
// window keeps current and callbacks into the parts that are not editing's. A null
// callback does what its comment says; tests fill the record with fakes.
struct EditHost {
  void* context;                  // the owner's pointer, untouched here
  // EditLockState of the document. Null: never locked.
  int (*lockState)(EditHost* host);
  // The hand-over lock: its window is brought forward and given the focus. Null: nothing.
  void (*activateLockingWindow)(EditHost* host);
  // The window's error beep. Null: MessageBeep.
  void (*errorBeep)(EditHost* host);
  // A message box of the window (text, MB_* flags) and its answer. Null: a plain box
  // without owner through the message-box wrapper.
  int (*messageBox)(EditHost* host, const char* text, UINT flags);
  // The modified flag changed: the title and the tab bar follow. Null: nothing.
  void (*modifiedChanged)(EditHost* host, int modified);
  // After every edit: the auto-save counter, search-area marks, scroll ranges, status bar.
  // Null: nothing.
  void (*editDone)(EditHost* host);
  // The caret's line changed: the after-edit timer (id 15) starts. Null: nothing.
  void (*afterEditTimer)(EditHost* host);
  // The window's search area range, and giving one back after a replay. Null: inactive
  // (all zero), nothing.
  void (*getSearchArea)(EditHost* host, SearchAreaRange* out);
  void (*setSearchArea)(EditHost* host, const SearchAreaRange* area);
  // The automatic re-layout after an edit (TSV/CSV widths, the widest line). Null: nothing.
  void (*scheduleRelayout)(EditHost* host);
  // The Undo, golastupdated, Redo and undelete buttons and items. Null: nothing.
  void (*undoStatesChanged)(EditHost* host, const uint8_t states[4]);
  // "Undo replace all": 1 with *oneByOne set, 0 cancelled. Null: one by one.
  int (*askUndoReplaceAll)(EditHost* host, int* oneByOne);
  // Copy of the selection to the clipboard for Cut (append: to what it holds). 1 copied.
  // Null: 0, nothing is cut.
  int (*copySelection)(EditHost* host, int append);
  // The input method's composition window follows the caret. Null: nothing.
  void (*imeFollowCaret)(EditHost* host);
  // Undo of a converted input's reading (internal text): the reading goes back to the input
  // method as a string to convert again. Null: nothing.
  void (*imeReconvert)(EditHost* host, const char* reading);
  // The input method's open composition is cancelled. Null: nothing.
  void (*imeCancelComposition)(EditHost* host);
  // The edit put the selection somewhere else (the ranges of a multiple selection were
  // edited): the window's copies of it follow. Null: nothing.
  void (*selectionMoved)(EditHost* host);
  // Timer 23 of the text window (the deferred full column computation): started with the
  // period in ms, or stopped. Null: nothing (the computation then waits for the next edit).
  void (*relayoutTimer)(EditHost* host, UINT periodMs);
  // 1 while the window is being made or closed: no layout then. Null: 0.
  int (*noLayout)(EditHost* host);
  // One waiting message of the thread through the window's dispatcher; 0 when none was
  // waiting. Null: PeekMessageW and DispatchMessageW.
  int (*pumpOneMessage)(EditHost* host);
  // The clock of the progress boxes of long edits (the loops over the ranges of a multiple
  // selection). Null: GetTickCount; tests step it.
  DWORD (*progressTick)();
  // The update event macro after an edit: run at once or scheduled on timer 17 by its
  // delay, with the caret, the newline flag, the last typed character and the edit kind of
  // values; stop drops a scheduled run (an edit of many pieces is under way). Null: nothing.
  void (*updateEvent)(EditHost* host, int stop, const int32_t values[6]);
  // Range edit ends (one level of it): a running macro ran into the edited range's bound,
  // an undo reaches past its last row, or the document is down to one row. Null: nothing.
  void (*leaveRangeEdit)(EditHost* host);
};

// The progress box of a long edit ("Processing...", box paste and cut, the column widths,
// the undo of a group). It shows only once the loop has run for a second, and never in a
// view without a window or while a macro runs. Zero-filled before Begin; End once after
// the loop, whether or not the box ever showed.
struct EditProgress {
  ProgressDialog box;
  uint8_t open;
  uint32_t done;
};
void EditProgressBegin(EditState* e, EditProgress* p, int32_t total, const char* text);
// After one unit: 0 once the user pressed Cancel (until EditProgressResume takes it back,
// when a question after the cancel was answered No).
int EditProgressStep(EditProgress* p);
void EditProgressResume(EditProgress* p);
void EditProgressEnd(EditProgress* p);

// Binds a zero-filled state to the document, caret, view, undo history and host, and to
// the owner of the document's flags (null: the state's own).
void EditBind(EditState* e, void* instance, CText* text, TextView* caret, ViewDrawState* view, UndoState* undo,
              EditHost* host, EditDocumentFlags* doc);
// The live settings the edits read (through the view); null when there are none.
SettingsRecord* EditSettings(EditState* e);

// --- guard and bookkeeping -------------------------------------------------------------
int IsDocReadOnly(EditState* e);
int ShowReadOnlyMessage(EditState* e);
// 1: editing at the caret may go on (no selection, editable); else a message or a beep.
int CheckSelection(EditState* e);
// 0 with a beep when read-only; else the selection is cancelled and 1.
int CheckEditable(EditState* e);
void FlushEditRedraw(EditState* e, uint32_t row, int32_t column);
void SetDocModified(EditState* e);
// The update event macro follows the edit (SetDocModified, undo and redo call it): held back
// while many edits run as one (multi-edit flags, box typing, a multiple deletion, nested steps).
void UpdateEditEventTimer(EditState* e);
void NoteEditDone(EditState* e);
void AfterLineEdit(EditState* e);
void MarkChangedRows(EditState* e, uint32_t firstRow, uint32_t lastRow);
void MarkChangedRowsQuiet(EditState* e, uint32_t firstRow, uint32_t lastRow);
void ClearChangedLineMarks(EditState* e);
int InvalidateLineHighlight(EditState* e, uint32_t row);
void EditBeep(EditState* e);
int EditMessageBox(EditState* e, const char* text, UINT flags);
void EditSearchArea(EditState* e, SearchAreaRange* out);
// The selection as ordered (row, column) ends; 0 when none exists.
int EditSelectionRange(EditState* e, uint32_t* firstRow, int32_t* firstCol, uint32_t* lastRow, int32_t* lastCol);
// Sets a normal selection (the caret stays where it is).
void EditSetSelection(EditState* e, uint32_t startRow, int32_t startCol, uint32_t endRow, int32_t endCol, int box);
void EditClearSelection(EditState* e);

// --- insertion ----------------------------------------------------------------------------
enum InsertLineBreakMode { INSERT_LF_ONLY = 0, INSERT_ANY_BREAK = 1 };
enum InsertRedrawMode { INSERT_SILENT = -1, INSERT_NORMAL = 0, INSERT_FROM_START = 1 };
// Inserts internal text at the caret, replacing nothing. Leaves the inserted range in the
// undo range; the caller records UndoSaveCaret. 1 on success, 0 when a store operation
// failed (the text may be partly in; the whole view repaints).
int InsertTextBlock(EditState* e, const char* text, int lineBreakMode, int redrawMode, const char* foldInfo,
                    int keepLineEnds, int keepEscapes);
// Whether an InsertTextBlock that answered `ok` was refused before any of its text went in
// (the line limit gave its first break no row): such an edit is neither recorded for undo
// nor marks the document or its rows changed.
int InsertWasRefused(const EditState* e, int ok);
// Typed and short text at the caret, recorded for undo.
int InsertStringAtCaret(EditState* e, const char* text);
// The selection (when one exists) replaced by the text, CR, LF and CR LF each ending a line
// with their own kind; one undo group.
int ReplaceSelectionWithText(EditState* e, const char* text);
// After an insertion: the changed-line marks of the inserted lines.
void RefreshRangeEndRows(EditState* e);

// --- deletion --------------------------------------------------------------------------------
void DeleteTextRange(EditState* e, uint32_t firstRow, uint32_t lastRow, int32_t firstCol, int32_t lastCol, int redraw,
                     int fixPositions);
void DeleteRangeCore(EditState* e, uint32_t firstRow, uint32_t lastRow, int32_t firstCol, int32_t lastCol,
                     int redrawMode, int fixPositions, int keepViewFilled);
void DeleteSelection(EditState* e);
void DeleteSelectionIfEditable(EditState* e);
// A box between its left and right edge (right exclusive) of rows first..last, from the
// bottom up, with the progress box and its question. The edges are display columns, or
// with pixels the text area's x (a proportional font); tsvColumns: the box is the TSV/CSV
// columns tsvFirstColumn..tsvLastColumn, which leave the column tables too.
void BoxCutDelete(EditState* e, uint32_t firstRow, uint32_t lastRow, int32_t left, int32_t right, int pixels,
                  int tsvColumns);
// The box selection's edges as the view keeps them (pixels with a proportional font), in order.
void EditBoxEdges(EditState* e, int32_t* left, int32_t* right, int* pixels);
// The byte column of a box edge in a row (a display column rounded down, or up with roundUp;
// a pixel edge through the row's widths).
int32_t EditBoxEdgeColumn(EditState* e, uint32_t row, int32_t edge, int pixels, int roundUp);
void CutCommand(EditState* e);
void AppendCutCommand(EditState* e);
// kind 0 the Delete key, 1 the deleting step of Backspace.
void DeleteCharAtCaret(EditState* e, int kind);
void BackspaceCommand(EditState* e);
void DeleteWord(EditState* e, int mode);
void DeleteRowCommand(EditState* e, int kind);
void DeleteToLineEnd(EditState* e);
void DeleteToLineStart(EditState* e);
void UndoSaveRangeText(EditState* e, int caretAtEnd);

// --- the multiple selection: ranges of colour-marker layer 15 ---------------------------
// 1 when ranges exist for the next command. While a macro runs (unless ignoreMacro) the
// ranges are dropped and the answer is 0.
int IsSelectionActive(EditState* e, int ignoreMacro);
// The selection joins the ranges: whole, one range per row of a box, or with perLine one
// range per logical line.
void SelectionToMarkers(EditState* e, int perLine);
int AreRangesEmpty(EditState* e);
// The part of the ranges inside `range` goes: a range over it is cut in two, ranges inside
// it are dropped.
void SubtractMarkedRange(EditState* e, const COLORMARKER_INFO* range);
// Invert selection: the selection joins the ranges, then the ranges become what they leave
// out of the whole text; the caret and an empty selection on the range it stands in.
void InvertMarkedRanges(EditState* e);
// The ranges in document order, and one of them as (row, column) ends; 0 past the last.
int32_t RangeCount(EditState* e);
int RangeRows(EditState* e, int32_t index, uint32_t* firstRow, int32_t* firstCol, uint32_t* lastRow, int32_t* lastCol);
// The caret and an empty selection on the start of range `index` (-1: the caret's range).
void CaretToRange(EditState* e, int32_t index);
// Every range widened to whole logical lines (start at its line's start, end at the next
// line's start), not past the line of limitRow nor the end of the text; ranges that come
// to overlap join. The number of ranges left.
int WidenRangesToLines(EditState* e, uint32_t limitRow);
// The text of every range goes (one undo group); the ranges stay, empty.
void DeleteAllRanges(EditState* e, int noFinalRepaint);
// Delete (0) or Backspace (1) at every range.
void DeleteAtAllRanges(EditState* e, int backward);
// The text replaces every range's text; the ranges end up empty after it.
int InsertAtAllRanges(EditState* e, const char* text);
int InsertNewlineAtAllRanges(EditState* e);
// Overwrite-mode typing at every range: the ranges' text goes, then the character
// overwrites the one at each range's start.
void TypeCharAtAllRanges(EditState* e, uint32_t character, int asEscape);

// --- typing ------------------------------------------------------------------------------
// character: a byte, a double-byte character (lead in bits 8-15), or with asEscape a UTF-16
// unit or a code point above 0xFFFF stored as escapes.
void InsertCharAtCaret(EditState* e, uint32_t character, int asEscape);
void OverwriteCharAtCaret(EditState* e, uint32_t character, int asEscape);
// The window's character handler: insert or overwrite by the window's mode.
void TypeCharacter(EditState* e, uint32_t character, int overwrite);
int FillFreeCursorGap(EditState* e);
int ReplaceBytesAtCaret(EditState* e, int removeCount, int insertCount, const char* bytes, char* removedOut,
                        int outCapacity);
// While a selection is shown, a typed character may not go into the text: with box typing
// on it goes into every row of a box selection; with key-in search on the caret, and the
// selection's moving end with it, goes to the next occurrence of the character (letters
// without case; Enter: the end of the logical line), beeping and staying when there is
// none. 1 when the character was taken so (flag: Backspace may not go into the box).
int KeyInSearchOrBoxTyping(EditState* e, uint32_t character, int flag);
// Typing into every row of a box selection (character 0xFFFF: Backspace).
void BoxTyping(EditState* e, uint32_t character, int asEscape);

// --- line breaks and indentation --------------------------------------------------------
void InsertNewline(EditState* e);
void InsertLineAbove(EditState* e);
// Indentation for a new line after the caret's line into dest (at most destSize - 1
// bytes); the display width into *width. Returns the bytes.
int ComputeLineIndent(EditState* e, int flags, char* dest, int destSize, int* width);
int FindBlockIndent(EditState* e, int anyCharacter);
int ComputeCloseBraceIndent(EditState* e);
int IsBlockKeywordLine(EditState* e, uint32_t row, const char* bytes, int length, int column);
int IsLabelLine(EditState* e, uint32_t row);
int IsBlankBeforeCaret(EditState* e);

// --- re-layout after edits: TSV/CSV column widths and the widest line --------------------
constexpr int RELAYOUT_COLUMNS = 4007;      // entries of a width buffer
constexpr int RELAYOUT_MAX_COLUMNS = 4006;  // a line contributes at most this many fields
constexpr int RELAYOUT_TEXT_WIDTHS = 1000;  // columns whose text width auto width tracks
enum RelayoutMode { RELAYOUT_WITH_PROGRESS = 0, RELAYOUT_COOPERATIVE = 1, RELAYOUT_FOLLOW_UPS_ONLY = 2 };
// The fields of a line: (start, length) of each, split at the separator. A double quote at
// a field's start opens a quoted field (quoteAware, or when the line starts with one) in
// which the separator is text; a quote closes it, a doubled quote reopens it; a quote
// inside an unquoted field is text. At most maxFields are given; the count of them back.
int SplitTsvFields(const char* line, int length, char separator, int quoteAware, int32_t* starts, int32_t* lengths,
                   int maxFields);
// Widest field per column over the logical lines of rows first..last into widths (count
// in/out). Cooperative: stops as soon as a key or mouse button waits (0, *resumeLine set);
// with resume it starts from *resumeLine. 1 when finished.
int ComputeTsvColumnWidths(EditState* e, int32_t* widths, int32_t* count, uint32_t firstRow, uint32_t lastRow,
                           int cooperative, uint32_t* resumeLine, int resume);
// Widens the font set's column positions to the widths; positions never shrink here.
// 1 when a position moved.
int MergeTsvColumnWidths(EditState* e, const int32_t* widths, int32_t count);
// The full computation over the document (RelayoutMode) and its follow-ups.
void RelayoutAfterEdit(EditState* e, int forceColumns, int mode, int keepCache, int fromTimer, int noRepaint);
// After an edit: timer 23 for a deferred full computation, or one at once.
void ScheduleAutoRelayout(EditState* e);
// The rows an edit touched widen their columns; 0 when a full computation was scheduled
// instead, 1 when measured, -1 when nothing applied.
int UpdateTsvWidthsAfterEdit(EditState* e, uint32_t firstRow, uint32_t lastRow, int allowManual);
// Timer 23 reached its third tick: go on with the deferred computation.
void RelayoutTimerFired(EditState* e);
void InvalidateTextWindow(EditState* e);
// Frees the cache of an interrupted computation (the window's end).
void RelayoutFree(EditState* e);

// --- undo and redo ------------------------------------------------------------------------
void UndoExecute(UndoState* u);
void RedoExecute(UndoState* u);
void UndeleteText(UndoState* u);
void GoLastEditPosition(UndoState* u);
int UndoCanRestoreOvertype(UndoState* u);
