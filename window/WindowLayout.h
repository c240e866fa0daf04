// Keeping the editor window's geometry consistent when something changes its size: when
// the frame's layout runs again, whether the horizontal scroll bar is wanted, how wide
// the line-number column is, when the wrap column follows the window width, and what the
// view toggles of the menu (line numbers, ruler, outline, range edit) change. Also the
// clicks in the ruler strip above the text.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct EnvFields;

// --- the rules, as pure functions ---------------------------------------------------------
// Digit class of a line count: 0 below 1000, 1 to 9999, 2 from 10000, 3 from 100000, ...
int LineNumberDigitClass(int64_t count);
// The count the column is sized for: the rows, at least 10^minimumPower when a minimum
// applies (minimumPower clamped to 4..7), and in binary mode the next of 1000 / 10000 /
// 100000 / 1000000 above the rows.
int64_t LineNumberCount(int64_t rows, int minimumApplies, int minimumPower, int binary);
// Pixels of the line-number column: 0 when line numbers are off; 5 character widths, or
// (class + 4) from class 2 on when page numbers are off.
int LineNumberColumnWidth(int64_t count, int shown, int pageNumbers, int charWidth);

// What the horizontal-bar decision reads.
struct HBarFacts {
  int shown;               // the bar is shown now
  int allowed;             // "HorzScroll" bit 0 (or TSV mode) and SPECIAL_HSCROLL_BY_NEED
  int tsvMode;             // TSV mode decides the bar by other rules: nothing changes here
  int textAreaHeight;      // px
  int barHeight;           // SM_CYHSCROLL
  int rowCountKnown;       // the view knows its rows
  int frameTallerThanBar;  // used while the rows are not known
  int forced;              // the view forces the bar
  int wrapFollowsWidth;    // "AutoAdjustOrikaeshi" 1
  int wrapColumn;          // effective wrap column (4000 = no wrap)
  int visibleColumns;
  int widestRow;           // px, INT_MAX while not measured
  int charWidth;
  int hideWhenNeverNeeded; // "HorzScroll" bit 1
  int freeCursor;
  int tabMode;
  int encodingKind;
  int textWidth;           // px of the widest text measured
};
// 1 when the bar should be shown, 0 when hidden; the current state when the rule leaves it.
int HBarWanted(const HBarFacts* facts);

// Wrap column for a text area: (width / columns, halved with halfWidth) minus the left
// margin and line-number width, in characters, minus 1, minus the hanging allowance,
// clamped to 10..4000; the configured column when no character width is known.
int WrapColumnForWidth(int areaWidth, int textColumns, int halfWidth, int leftMargin, int numberWidth,
                       int charWidth, int hangAllowance, int configuredColumn);

// --- operations on a window --------------------------------------------------------------
// Runs the frame's layout again and repaints (noUpdate: no UpdateWindow).
void RelayoutClient(EditorInstance* instance, int noUpdate);
void UpdateScrollBarsAndHBar(EditorInstance* instance);
void UpdateHScrollBarVisibility(EditorInstance* instance);
// Whether the document's rows measure the widest row: while the bar stands, and while it
// may be shown as needed though it is hidden now (the decision to show it again needs the
// width of the rows that came in meanwhile).
int TracksWidestRow(const EnvFields& env);
// The deferred form of UpdateHScrollBarVisibility (WMX_UPDATE_HSCROLL to the text window),
// posted at most once until the window handled it; only when the bar is shown as needed.
void PostLayoutCheck(EditorInstance* instance);
// The wrap column from the window width; re-wraps when reflow and it changed (at most
// twice, as the re-wrap may change the line-number width).
void UpdateLineNumberWidth(EditorInstance* instance, int reflow, int halfWidth);
// Recomputes the line-number column; when it changed, may resize the frame by the
// difference. 1 when the frame was resized.
int AdjustWindowForNumberWidth(EditorInstance* instance);
// Recomputes the line-number width and the text's left margin; 1 when the width changed.
int UpdateLineNumberMargin(EditorInstance* instance);
// After a configuration was applied to the window: the ruler's height and the margins left
// of the text laid out for it (AdjustWindowForNumberWidth), and the caret moved with the rows.
void FollowConfigLayout(EditorInstance* instance);
// The web-browse layout of the bars (status bar always shown, never docked, by the
// network options) taken on or off after the document, the configuration or the
// environment changed; the window is laid out again when it changed.
void UpdateWebBrowseLayout(EditorInstance* instance);
// A view toggle changed the configuration: kept unsaved while a macro runs or the window
// works with a temporary configuration, else saved.
void KeepOrSaveViewConfig(EditorInstance* instance);
void ToggleLineNumbers(EditorInstance* instance);   // command 136
void ToggleRuler(EditorInstance* instance);         // command 348
void ApplyOutlineOption(EditorInstance* instance);
// The ruler strip's height from the settings ("Ruler" rewritten to 10 when on).
void UpdateRulerHeight(EditorInstance* instance);
// Lays every logical line of the document out again for the current layout settings,
// behind a progress window that offers Cancel (shown only when the pass runs long); with
// two character sets the text is converted from the first's code page to the second's as
// well ("Convert charset..."). A pass that stops leaves the document as it was (and, when
// converting, the view font of the first set). keepUndo 0 empties the undo buffer after
// it. A configuration change that arrives meanwhile is applied once, after it. Returns
// the ReflowResult (edit/Reflow.h).
int ReflowWholeDocument(EditorInstance* instance, int keepUndo = 1, int fromCharset = 0, int toCharset = 0);
// The document's layout takes the wrap column, tab width and free-cursor setting of the
// configuration in use.
void ApplyDocumentLayoutSettings(EditorInstance* instance);
