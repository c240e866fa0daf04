// The drawing part of an editor window: everything the painter, the caret, scrolling and
// the window procedures read or keep about how the text stands on the screen, besides
// the text itself and the fonts (CFontSet, which this record points at).
//
// Coordinates are those of horizontal writing (x along the line from the first text
// pixel, y down from the top of the text area); Tateconv.h turns them at the system
// boundary in vertical writing. px = pixels; row = index into the text store's row
// table; screen row = rows counted from the top of the text area.
//
// Ownership: one record per EditorInstance, zero-filled with it; InitViewDrawState binds
// it, RecreateViewResources makes its GDI objects and ReleaseViewResources deletes them
// (DrawSession.h). Every handle here is owned by the view unless its comment says
// otherwise. Only the window's thread touches it.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "highlight/ColorLookup.h"
#include "draw/MarkGlyphs.h"
#include "draw/Tateconv.h"
#include "highlight/ColorRuns.h"

struct EditorInstance;
struct CFontSet;
struct CText;
struct SettingsRecord;
struct TextRenderer;
struct ViewDrawHost;

constexpr int VIEW_FOLD_CACHE_ROWS = 1000;
constexpr int VIEW_BORROWED_COUNT = 10000;   // session count while a paint path lends its DC

// A remembered bracket-pair highlight. 16 bytes.
struct ViewPairHighlight {
  int32_t row;          // -1: none
  int32_t byteColumn;
  int32_t x;            // px
  int32_t width;        // px
};
static_assert(sizeof(ViewPairHighlight) == 16, "a pair highlight is 16 bytes");

// The ends of the selection in rows, bytes, columns and pixels (the selection code keeps
// them). The colours of a shown selection come from the colouring state's selection
// (highlight/ColorView.h), which marks the selected runs.
struct ViewSelectionExtent {
  int32_t startRow, endRow;
  int32_t startByte, endByte;       // byte columns
  int32_t startColumn, endColumn;   // display columns
  int32_t startX, endX;             // px
};

// What the window's size handling and layout keep of the text area. Written only by the
// window (WM_SIZE and the layout of the frame); every reader takes them as they stand.
struct ViewGeometry {
  int32_t textAreaWidth, textAreaHeight;  // px of the area text is painted in
  int32_t textExtent;                     // W: px across the lines, the axis of vertical writing
  int32_t visibleRows, visibleColumns;
  int32_t textColumns;                    // text columns of the multi-column layout; 0 or 1: one
  int32_t textColumnWidth;                // px of one text column in that layout
  int32_t textColumnHeight;               // px of one text column in that layout
  int32_t textAreaTop;                    // client y of the text area's top (below the ruler)
};

// How widths are measured when no renderer measures them: null means GDI on the
// measuring DC. Tests put a fake here to script and count measurements.
struct WidthMeasurer {
  void* context;
  // Width in px of the bytes (internal text without escapes), or -1 on failure.
  int (*bytes)(void* context, const char* text, int length);
  // Width in px of the UTF-16 units, or -1 on failure.
  int (*units)(void* context, const WCHAR* units, int count);
};

// What the view needs of its window, filled by the program; each null entry does what
// its comment says.
struct ViewDrawHost {
  void* context;                   // the owner's pointer, untouched by the view
  // The caret of the text view, hidden while an outermost session holds a fresh DC and
  // shown again when it ends. Null: nothing.
  void (*hideCaret)(ViewDrawHost* host);
  void (*showCaret)(ViewDrawHost* host);
  // The input method's composition font follows the view font (turned in vertical
  // writing). Null: nothing.
  void (*setImeCompositionFont)(ViewDrawHost* host);
  // A message box of the window. Null: a plain message box without owner.
  void (*showMessage)(ViewDrawHost* host, const char* text);
  // The caret is placed again for new metrics (after the renderer changed). Null: nothing.
  void (*relayoutCaret)(ViewDrawHost* host);
  // The whole document is wrapped again for new widths. Null: the rows stay as they are.
  void (*rewrapDocument)(ViewDrawHost* host);
  // After the view fonts changed for the document's encoding: the frame takes the new
  // line-number width (or the scroll bars are updated) and the line-break characters are
  // taken again for the code page; charsetChanged says the charset is another one (the
  // outline pane is then made again). Null: nothing.
  void (*fontsChanged)(ViewDrawHost* host, UINT codePage, int charsetChanged);
  // Every row is painted again, the caret kept where it stands. Null: the text window is
  // invalidated.
  void (*redrawAllRows)(ViewDrawHost* host);
  // The wrap follows the window width (AutoAdjustOrikaeshi): the line-number width and the
  // layout are computed again for new fonts. Null: nothing.
  void (*relayoutForWrap)(ViewDrawHost* host);
  // The painter's questions. A row of the document is marked (the mark table of the
  // editors holds this window and row). Null: no row is marked.
  int (*isLineMarked)(ViewDrawHost* host, uint32_t row);
  // The position of the last edit, after the pending typing was recorded: 1 with its row
  // and byte column and whether its mark is held (shown on the caret's row too); 0 when
  // there is none. Null: none.
  int (*lastEdit)(ViewDrawHost* host, uint32_t* row, int32_t* byteColumn, int* held);
  // The input method is open on the text window. Null: closed.
  int (*imeOpen)(ViewDrawHost* host);
  // A selection (or a multi-range selection) is active for the next command. Null: none.
  int (*selectionActive)(ViewDrawHost* host);
  // The text window has the keyboard focus. Null: it has.
  int (*hasFocus)(ViewDrawHost* host);
  // The caret's client x (the left margin included): 1 with it, 0 when the window has no
  // caret position to give. Null: none (no caret-column guide is drawn).
  int (*caretClientX)(ViewDrawHost* host, int* x);
  // The fold analysis of the window (its own rules besides the text's): the kind bit by
  // which the line at row heads a foldable range (0: none) with the range's rows; exclude
  // switches rules off. Null: no line heads a range.
  uint32_t (*foldRange)(ViewDrawHost* host, uint32_t row, uint32_t exclude, uint32_t* first, uint32_t* last);
  // Starts (or restarts) the window's fold-margin timer of 50 ms, whose ticks call
  // FoldMarginTick. Null: the text window's own timer, untracked.
  void (*startFoldMarginTimer)(ViewDrawHost* host);
  // The ruler strip was painted again over the caret's mark on it. Null: nothing.
  void (*rulerRedrawn)(ViewDrawHost* host);
};

// Row height, row pitch, character and column widths and the column stops are the font
// set's (FontSet.h); the text area's size is geometry below.
// The frame drawn round the character under the mouse pointer (HoverFrame.h).
struct HoverFrameState {
  int32_t x, y, width, height;  // client px of the frame drawn
  int32_t shown;
  // The document position under a client point: 1 with its row and byte column, 0
  // outside the text. Filled by the window with the caret's hit test; null: no frame.
  int (*hitTest)(void* context, int x, int y, uint32_t* row, int32_t* byteColumn);
  void* hitContext;
};

struct ViewDrawState {
  EditorInstance* owner;
  char* textBase;               // the text store's base; row text = base + row offset
  HDC glyphDc;                  // memory DC holding the mark glyph strip
  HBITMAP markGlyphBitmap;      // monochrome glyphs of the invisible-character marks
  MarkGlyphStrip marks;         // where each mark stands in that bitmap
  HDC foldBoxDc;                // memory DC and bitmap of the folding expand/collapse boxes
  HBITMAP foldBoxBitmap;
  int32_t foldMarkCacheValid;   // 0: foldMarkCache must be rebuilt
  uint8_t foldMarkCache[VIEW_FOLD_CACHE_ROWS];  // per screen row, the folding mark drawn there
  int32_t smoothing;            // 1 with a renderer, else bit 7 of DWrite
  HDC backDc;                   // the row painter's back buffer; deleted only with its bitmap
  HBITMAP backBitmap;
  int32_t backWidth, backHeight;
  int32_t dcWords[2];           // the row painter's state of one DC; cleared on every fresh DC
  TextRenderer* renderer;       // the outside renderer of this window, or null
  int32_t rendererSuspend;      // nesting count of SuspendTextRenderer
  uint8_t columnSeparator;      // ',' with the CSV field of TabMode, else TAB
  int32_t startingUp;           // set around the window's first RecreateViewResources
  int32_t textLeft, textRight;  // x range PaintRows may paint (normally 0 and the text-area width)
  int32_t clientHeight, clientWidth;  // px of the text window's client area
  ViewPairHighlight pairs[2];   // bracket pair highlights
  int32_t wholeRowRepaintLevel; // non-zero: selection repaints cover whole rows
  int32_t lastRowExtension;     // a repaint reaching the last row widens its clip by 4 char widths
  CTateconv tateconv;           // the vertical-writing converter
  HDC sessionDc;                // DC of the current draw session, or null
  HDC measureDc;                // memory DC with the view font, for width measurement
  HBITMAP measureBitmap;        // its 1-bit bitmap, one row high (one row wide in vertical writing)
  int32_t sessionCount;         // 0 none; 1.. nested sessions on a GetDC DC; 10000.. on a lent DC
  POINT lentOrigin;             // the lent DC's window origin before the loan, given back with it
  HBRUSH rulerTextBrush, rulerBackBrush;  // solid brushes of the two ruler colours
  COLORREF rulerTextColor, rulerBackColor;  // the two ruler colours as resolved
  uint32_t topRow;              // row shown on screen row 0
  uint32_t topLineNumber;       // 1-based logical line of the top row, kept while line numbers show
  int32_t leftColumn;           // first display column shown
  int32_t scrollPixels;         // horizontal scroll in px (left column x character width)
  int32_t lineNumberWidth;      // px of the line-number column
  int32_t leftMargin;           // px left of the text (line numbers and extra margin); origins shift by it
  int32_t originBaseX, originBaseY;  // added to every origin SetViewOrigin sets; 0 for the window
  uint8_t caretAtSelectionStart;     // the caret is the start end of a row selection
  uint8_t scrollPaintOff;       // scrolling moves positions without painting
  uint8_t scrollLinkQuiet;      // scrolling does not notify the scroll-linked window
  HWND scrollLinkWindow;        // scrolled along with this one, or null (not owned)
  int32_t rightLimit;           // px of the text part of a single-column window
  uint8_t selectionRepaintOff;  // selection changes paint nothing (the caller repaints)
  uint8_t scrollPositionOnly;   // vertical scrolling moves the top row and paints nothing
  ViewSelectionExtent selection;
  int32_t cellFit;              // read by FitTextToWidth in cell mode
  uint8_t keepSelection;        // starting a selection does not cancel the active one
  int32_t caretScreenRow;       // drawn as the caret row, -1 none
  int32_t caretGuideX;          // x of the caret-column guide, -1 none
  int32_t guideRow;             // screen row that carries the guide's row part
  int32_t verticalScrollDivisor;  // rows per scroll-bar unit
  int32_t twoFonts;             // full-width characters use a font of their own (UpdateDrawFlags)
  ColorLookup colors;           // current table (main or stripe) and the configuration's main table
  int32_t underlineOnly;        // only the underline part of a row is being repainted
  int32_t wholeRow;             // rows must be painted whole (UpdateDrawFlags)
  int32_t pitchIsHeight;        // row height equals row pitch (no line spacing)
  COLOR_LINE caretRowRuns;      // copy of the caret row's colour runs
  uint32_t caretRunsRow;        // 1 + the row caretRowRuns was taken of; 0: none
  uint8_t highColor;            // the screen has more than 14 bits per pixel
  uint8_t verticalBarPending, horizontalBarPending;  // a scroll-bar update is due
  uint8_t boxCaretAtLeft;       // the caret is the left column end of a box selection
  uint8_t printing;             // the view is being printed: text output character by character
  uint8_t formLineShown;        // the window shows the form line
  uint8_t relayoutActive;       // the whole document is being laid out again: rows past
  uint32_t relayoutRowLimit;    //   relayoutRowLimit are painted as rows after the text

  // --- boundary: the parts of the window this view reads; the program sets them
  ViewDrawHost* host;           // never null after InitViewDrawState
  HWND textWindow;              // the text window; null: sessions take no DC
  CFontSet* fontSet;            // the window's fonts (their width caches included)
  SettingsRecord* settings;     // the live settings; null reads as all zero
  CText* text;                  // the document shown, or null
  ViewGeometry geometry;
  uint8_t noDraw;               // the window is not ready to be drawn: sessions open without a DC
  uint8_t columnMarks;          // the window's column-mark switch is on
  HWND thumbnailWindow;         // the window's iconic-thumbnail proxy, or null
  uint8_t thumbnailDirty;       // its thumbnail must be made again
  const WidthMeasurer* measurer;  // null: GDI on the measuring DC
  // Combining sequences: the document met some (set by the width code, read by the
  // painter and the draw flags); the current colour runs ask not to combine; the
  // window's second blocking word; a flag of the text view that keeps Thai marks apart.
  uint8_t combiningMet;
  uint8_t runsNoCombine;
  uint8_t combiningBlocked;
  uint8_t thaiCombiningOff;
  HFONT measureFont;            // the font now selected into the measuring DC (not owned)
  uint8_t sessionHidCaret;      // the outermost session hid the caret and owes showing it

  // --- the window's geometry as the margin, ruler, scrolling and selection code read it;
  // the window's layout writes the boundary values
  int32_t rulerHeight;          // px of the ruler strip above the text area; 0: none
  int32_t rulerBaseline;        // y of the scale's base line (the "Ruler" byte as rewritten)
  int32_t rulerLeftColumn;      // left column the ruler was drawn at last; -1: not drawn
  HFONT rulerFont;              // the scale's small font (owned), made on first use
  uint8_t rulerFontVertical;    // ... for this writing direction
  uint8_t rulerLabelStyle;      // RulerLabelStyle of tab-aligned cells
  uint8_t binaryDocument;       // the document is shown in binary mode (hex rows)
  int32_t marginDigitClass;     // 0-5 from the line count (the cell shows 4 or class + 3 characters)
  int32_t extraLeftMargin;      // px left of the line numbers (the folding strip included)
  int32_t foldBarX, foldBarRight;
  uint8_t foldBarShown;
  HWND verticalBar, horizontalBar;  // the scroll-bar controls (children of the text window), or null
  int32_t barSwapCount;         // vertical writing: the two bars exchange roles while above 0
  int32_t rightAllowance;       // columns the view may scroll past the widest row
  int32_t bottomExtraRows;      // rows below the visible ones that a scroll repaints too
  int32_t exactHorizontalScroll;  // non-zero: horizontal scrolls are exact and the bar waits
  int32_t smoothSpeed;          // adaptive smooth-scroll speed index 0-10
  int32_t rowShiftY;            // px the rows stand below their places during a smooth scroll's step
  int32_t keyRepeatCount;       // key auto-repeats in a row (bar updates skip while repeating)
  uint8_t selectionShown;       // the painter shows view->selection
  uint8_t selectionBox;         // ... as a box
  uint8_t selectionHold;        // a selection is being built: no repaints
  uint8_t lineSelecting;        // the selection grows by whole lines from lineAnchorRow's line
  uint32_t lineAnchorRow;       // first row of the line a line selection began on
  HoverFrameState hover;

  // --- the folding margin's glyph pass (Margin.h); rows are row-table indices
  int32_t foldRangeFirst, foldRangeLast;  // the foldable range around the caret; -1: none
  uint8_t foldFullPass;         // a pass that computes the fold glyphs is running
  uint8_t foldPassPending;      // an interrupted pass must run again over every screen row
  uint8_t foldPassTicked;       // the resume timer has ticked once since it was started
  uint8_t foldPassResume;       // the timer is to resume a pass
  int32_t foldNoInterrupt;      // the pass does not stop for waiting input
};

// Binds a zero-filled view to its instance, host and fonts; no GDI object is made.
void InitViewDrawState(ViewDrawState* view, EditorInstance* owner, ViewDrawHost* host, CFontSet* fontSet,
                       SettingsRecord* settings);
// The configuration's vertical-writing switch.
int ViewIsVertical(const ViewDrawState* view);
