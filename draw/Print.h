// Printing a document: the print state of one print run (or of one print-service client),
// the printer's measures, the printer fonts, the pages (form feeds honoured), the plain
// text page, the header line, and the print job with its "Printing" dialog and Stop.
//
// Printing builds no layout of its own: it runs while the window lends itself to the
// printer (print/PrintScope.h): the printer fonts replace the view fonts in the window's
// font set, the wrap column may be fitted to the paper, and everything is given back
// afterwards. The rows printed are the window's own rows.
//
// Ownership: a PrintState belongs to whoever called InitPrintState (a dialog flow or the
// print service). Its printer DC and the two device handles are released by ReleasePrinter
// (once; PrintDocument does it at its end unless it answers 2). Everything runs on the
// window's thread. The stop flag and the "Printing" dialog are one per process: one print
// job at a time.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "draw/FontSet.h"

struct CText;
struct ViewDrawState;
struct SettingsRecord;
struct PrintSettings;
struct PrintScopeSnapshot;
struct PrintHost;

// The face value that stands for the editing font's face: "(編集中のフォント)" in code page 932.
#define PRINT_EDIT_FONT_FACE "(\x95\xd2\x8f\x57\x92\x86\x82\xcc\x83\x74\x83\x48\x83\x93\x83\x67)"

// Everything that decides how the document falls into pages, compared and copied as one
// block (29 x 32 bits): a pagination or a fit is redone only when it changed.
//   OFFSET SIZE MEANING
//   0      16   top, bottom, left, right margin (device units)
//   16     8    printable height (VERTRES), printable width (HORZRES)
//   24     32   font face; PRINT_EDIT_FONT_FACE = the editing font's
//   56     4    font height: 0 the editing font's, else the character height (device units)
//   60     4    character set, -1 none
//   64     16   print file name, page number, line numbers, line spacing (flags)
//   80     4    selection only
//   84     4    as on screen: 0 plain text pages, else pages painted by the screen painter
//   88     4    colour mode 0-3
//   92     4    show marks as on screen (initial 1)
//   96     4    line-gap override, -1 the configuration's, at most 11
//   100    4    fitted wrap column, 0 none
//   104    4    page-number override of the header, 0 none
//   108    4    spare value (only stored and returned by the print service)
//   112    4    vertical choice: 0 as the document, 1 vertical, 2 horizontal
struct PrintLayoutKey {
  int32_t top, bottom, left, right;
  int32_t printableHeight, printableWidth;
  char face[32];
  int32_t fontHeight;
  int32_t charset;
  int32_t fileName, pageNumber, lineNumbers, spacing;
  int32_t selectionOnly;
  int32_t asOnScreen;
  int32_t colorMode;
  int32_t showMarks;
  int32_t lineGap;
  int32_t fittedWrap;
  int32_t pageNumberOverride;
  int32_t spare;
  int32_t vertical;
};
static_assert(sizeof(PrintLayoutKey) == 116, "the layout key is 29 values");
static_assert(offsetof(PrintLayoutKey, face) == 24 && offsetof(PrintLayoutKey, fontHeight) == 56,
              "face and height follow the sizes");
static_assert(offsetof(PrintLayoutKey, vertical) == 112, "the vertical choice ends the key");

// Where a page begins: a row and the byte offset in it (after a form feed).
struct PrintPageEntry {
  uint32_t row;
  uint32_t offset;
};

constexpr int PRINT_ADVANCES = 4007;

struct PrintState {
  PrintHost* host;             // the window's side; never null after InitPrintState
  HDC dc;                      // printer DC (the print service swaps in a client's DC per call)
  HGLOBAL devMode, devNames;   // may be null
  PrintLayoutKey key;
  int32_t service;             // 1: the state of a print-service object
  // unprintable edges and printable size, millimetres
  int32_t unprintableTop, unprintableBottom, unprintableLeft, unprintableRight;
  int32_t heightMm, widthMm;
  PrintLayoutKey paginationKey, fitKey;
  int32_t lastFitMode;         // -1 before the first fit
  int32_t fontNesting;
  int32_t averageWidth;        // device units
  int32_t lineHeight;          // device units
  int32_t linesPerPage;
  int32_t noFormFeed;          // no form feed in the document: later paginations are arithmetic
  int32_t paginationValid;
  uint32_t pageCount, pageCapacity;
  PrintPageEntry* pages;       // checked allocator
  HRGN savedClip;              // the DC's clip while a page is clipped to the printable area
  int32_t savedClipResult;     // GetClipRgn's answer: 0 the DC had no clip
  HRGN pageClip;
  int32_t pageRangeGiven, firstPage, lastPage;
  int32_t advances[PRINT_ADVANCES];  // all the average width: the dx array of text output
  int32_t outputSuppressed;
  int32_t scopeActive;
  int32_t inJob;               // PrintDocument runs: the page painters leave the stop flag alone
  PrintScopeSnapshot* scope;   // the window's values while a print scope is open (print/PrintScope.h)
  // The view fonts replaced by the printer fonts while the outermost BeginPrintFonts
  // lasts (a copy of the font set), and the printer fonts made for it.
  CFontSet* fontsKept;
  FontRecord printerFonts;
  int32_t relaidForFonts;      // the document was re-wrapped for proportional printer fonts
  int32_t verticalChanged;     // ApplyPrintVertical changed the configuration's switch
  uint8_t verticalKept;        // ... from this value
};

// What printing needs of its window, filled by the window (print/PrintCommands.cpp) and by
// tests with fakes. Every pointer below context may be null where its comment says so.
struct PrintHost {
  void* context;
  CText* text;                 // the document printed
  CFontSet* fontSet;           // the window's font set, lent to the printer
  ViewDrawState* view;         // the window's view (its DC takes the fonts back)
  SettingsRecord* settings;    // the live settings (wrap column, tab width, line numbering)
  // The selection as ordered ends; 0 when there is none. Null: never a selection.
  int (*selection)(PrintHost* host, uint32_t* firstRow, int32_t* firstColumn, uint32_t* lastRow, int32_t* lastColumn);
  // A macro runs in the window (the overflow question is then not asked). Null: none.
  int (*macroRunning)(PrintHost* host);
  // The document's name for the header and the job: its path or address, else its label.
  void (*documentName)(PrintHost* host, char* out, int capacity);
  // Sets the configured wrap column, recomputes the effective one and re-wraps the
  // document. Null: the wrap column stays.
  void (*setWrapColumn)(PrintHost* host, int column);
  // Re-wraps every row of the document for the font set's widths. Null: nothing.
  void (*relayoutDocument)(PrintHost* host);
  // A box of the window: returns the button pressed. Null: IDCANCEL for questions, OK.
  int (*messageBox)(PrintHost* host, const char* text, UINT flags);
  // The window's top-level frame (disabled while a job runs), null in tests.
  HWND (*topWindow)(PrintHost* host);
  // A message pumped by the abort procedure that is not the "Printing" dialog's.
  // Null: TranslateMessage and DispatchMessage.
  void (*dispatchMessage)(PrintHost* host, MSG* message);
  // After the job: the focus goes back to the frame when the editor is in front. Null: nothing.
  void (*jobEnded)(PrintHost* host);
};

// Zeroes the state; charset -1, line-gap override -1, show marks 1, last fit mode -1.
PrintState* InitPrintState(PrintState* state, PrintHost* host, int service);
void FreePageTable(PrintState* state);
// Takes the DC and the two handles (owned from now on) and the printer's sizes and
// unprintable edges; printType 2 asks the printer escapes for the offsets.
void MeasurePrinter(PrintState* state, HDC dc, HGLOBAL devMode, HGLOBAL devNames, int printType);
void ReleasePrinter(PrintState* state);
// Each margin of the settings at least the unprintable edge on its side.
void ClampMarginsToPrinter(PrintState* state, PrintSettings* settings);
// The millimetre margins of the settings as device units of the state's printer.
void MarginsToDeviceUnits(PrintState* state, const PrintSettings* settings);
// The key's font face, height, charset and flags from the settings; the height from the
// settings' size on a DC of dpi pixels per inch: floor((dpi x size + dpi x tenths / 10 + 36) / 72).
void KeyFromSettings(PrintState* state, const PrintSettings* settings, int dpi);

// Nested: only the outermost call makes (and the last End releases) the printer fonts;
// measure 1 takes the average width from the DC's metrics.
void BeginPrintFonts(PrintState* state, int measure);
void EndPrintFonts(PrintState* state);
// Inside BeginPrintFonts, once the printer's fonts stand: the document's rows are wrapped
// again for their widths (and the pagination redone) unless both the printer's and the
// window's fonts are fixed-pitch of the same face and character set; EndPrintFonts wraps
// them back for the window's fonts.
void RelayoutForPrintFont(PrintState* state);
// The vertical choice applied to the configuration; returns the vertical flag in force.
int ApplyPrintVertical(PrintState* state);

// First and last row printed (the whole document, or the selection's rows).
void PrintRowRange(PrintState* state, uint32_t* first, uint32_t* last);
void PaginateDocument(PrintState* state);
void AddPageEntry(PrintState* state, uint32_t row, uint32_t offset);
uint32_t CountPrintPages(PrintState* state);
// Columns the longest printed row runs past the paper's right end; 0 when none.
int CountOverflowColumns(PrintState* state);
// mode 1: the wrap column fitted to the paper; 0: the fitted column applied again. 1.
int FitWrapToPaper(PrintState* state, int mode);

// The header's text for a page: the document name and five blanks when the file name is
// printed, then "Page %d" when the page number is (the override when set). Empty when
// neither. Returns its length.
int BuildPrintHeaderText(PrintState* state, uint32_t page, char* out, int capacity);
// Draws the header; the height used (two line heights, 0 without a header).
int PrintPageHeader(PrintState* state, uint32_t page, int vertical);
// The six-character line-number field: five digits (number mod 100000, leading zeros as
// blanks) and a blank; six blanks when blank is set.
void FormatPrintLineNumber(uint32_t number, int blank, char out[7]);
// One printed row as text: the continuation indent, the bytes from `from` with tabs
// expanded to the tab width from the display column startColumn (kept as tabs when
// keepTabs), other control bytes as blanks, escapes whole. Stops at a form feed
// (*formFeed 1) or at the row's end. Returns the bytes written (at most capacity - 1).
int BuildPrintRowText(const char* bytes, int length, int from, int indent, int startColumn, int tabWidth,
                      int keepTabs, char* out, int capacity, int* formFeed, int* hasEscape);
// Draws one page as plain text; 1, or 0 outside a print scope. A page outside 1..count
// draws nothing and still answers 1.
int PrintPlainPage(PrintState* state, uint32_t page);
void PrintTextOut(PrintState* state, int x, int y, const char* bytes, int count, int tabOrigin, int wide);
// The print job: 1 printed, 0 failed or stopped, 2 back to the dialog (Cancel at the
// overflow question).
int PrintDocument(PrintState* state, PrintSettings* settings);

// Process-wide: the Stop of the "Printing" dialog was pressed.
extern volatile LONG g_nPrintStop;
// The "Printing" dialog while a job runs, else null.
extern HWND g_hPrintingDialog;
