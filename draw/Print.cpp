/*
 * Prints the document of a text view on a printer DC. The print fonts replace the view's in the
 * live font set, the rows are cut into a table of page starts, and each page is drawn row by row
 * from that table. BeginPrintFonts and EndPrintFonts bracket this work and nest, so a whole job,
 * one page or a bare page count can run the same code. The printer must be measured and the
 * margins turned into device units before pages are counted. All steps share the PrintState, whose
 * key holds what the page layout depends on.
 */
#include "draw/Print.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/TextOutput.h"
#include "draw/TextRenderer.h"
#include "draw/ViewDrawState.h"
#include "draw/WidthCache.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// Nonzero once the user has stopped the job. The dialog sets it, the abort procedure passes it on
// to GDI, and the drawing code then skips its output while its layout work still runs.
volatile LONG g_nPrintStop;
HWND g_hPrintingDialog;

namespace {

constexpr int kEndMarkerBytes = 5;   // "[EOF]" ends the last row
// Five digits and a blank, in columns. The overflow count, the wrap fitting and the page drawing
// must use the same width as FormatPrintLineNumber writes.
constexpr int kLineNumberField = 6;
constexpr int kPrintingDialog = 185;
constexpr int kPrintingName = 208;

ConfigFields* Config(PrintState* s) { return s->host->settings ? &s->host->settings->fields.config : nullptr; }

int TabWidthOf(PrintState* s) {
  ConfigFields* c = Config(s);
  return c && c->TabWidth > 0 ? c->TabWidth : 8;
}

// Either part of the header costs two lines of the page, so pagination and drawing both ask here
// and cannot disagree.
bool HeaderPrinted(const PrintState* s) { return s->key.fileName || s->key.pageNumber; }

bool IsVertical(PrintState* s) {
  ConfigFields* c = Config(s);
  return c && c->Tategaki[0];
}

// The row's bytes, made resident; null for a row past the end.
const char* RowOf(CText* text, uint32_t row, uint32_t* length) {
  TextPageStore* store = text->store;
  if (!store || row > store->lastRow) return nullptr;
  if (!(text->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(store, row)) return nullptr;
  *length = RowLength(&text->rows[row]);
  return RowBytes(store, row);
}

// A last row of at most five bytes has room for the end marker only, so it carries no text worth a
// printed line.
bool IsEndMarkerOnly(CText* text, uint32_t row) {
  return row == text->store->lastRow && RowLength(&text->rows[row]) <= kEndMarkerBytes;
}

// The product is formed in 64 bits because device units times a resolution can pass the 32-bit
// range. The result is cut toward zero, and a zero denominator, as from a DC that reports no size,
// gives 0.
int Scaled(int value, int numerator, int denominator) {
  return denominator ? static_cast<int>(static_cast<int64_t>(value) * numerator / denominator) : 0;
}

// The face matches with or without the leading "@" of a vertical font, ignoring case.
// BeginPrintFonts measures this face by its "x" instead of trusting the reported average width.
bool IsMeiryo(const char* face) {
  static const char* const kNames[] = {"\x83\x81\x83\x43\x83\x8a\x83\x49", "Meiryo", "@\x83\x81\x83\x43\x83\x8a\x83\x49",
                                       "@Meiryo"};
  for (const char* n : kNames)
    if (lstrcmpiA(face, n) == 0) return true;
  return false;
}

// The view fonts leave the live set for a copy while the printer fonts stand in for them.
// The width caches and the face list are the live set's own: the copy keeps the old ones,
// the live set starts empty and frees what it made when the copy comes back.
void DetachHeapParts(CFontSet* live) {
  // The pointers are dropped without being freed because the copy made just before still owns
  // them. Calling this without such a copy would leak them.
  FontWidthCache& w = live->widths;
  w.table = nullptr;
  w.unitWidths = nullptr;
  w.unitTags = nullptr;
  w.combiningKeys = nullptr;
  w.combiningCount = w.combiningSplit = 0;
  w.supplementaryCode = 0;
  live->enumeration.faces = nullptr;
  live->enumeration.faceCount = live->enumeration.faceCapacity = live->enumeration.fixedCount = 0;
  live->enumeration.listReady = 0;
}

// A field may hold the font set's own fallback font, which has to outlive the print job and is
// therefore only forgotten here, not deleted.
void DeletePrinterFonts(FontRecord* r, HFONT fallback) {
  HFONT* fonts[] = {&r->viewFont, &r->italicFont, &r->wideFont, &r->wideItalicFont,
                    &r->halfFont, &r->uprightFont, &r->rotatedFont};
  for (HFONT* f : fonts) {
    if (*f && *f != fallback) DeleteObject(*f);
    *f = nullptr;
  }
}

// Limits drawing to the area inside the margins, which are counted from the edges of the printable
// area. A clip already on the DC is saved and intersected, not replaced; GetClipRgn returns 1 only
// if there was one.
void ClipToPrintable(PrintState* s) {
  HDC dc = s->dc;
  s->savedClip = CreateRectRgn(0, 0, 0, 0);
  s->savedClipResult = s->savedClip ? GetClipRgn(dc, s->savedClip) : 0;
  s->pageClip = CreateRectRgn(s->key.left, s->key.top, s->key.printableWidth - s->key.right,
                              s->key.printableHeight - s->key.bottom);
  if (!s->pageClip) return;
  if (s->savedClipResult == 1) CombineRgn(s->pageClip, s->pageClip, s->savedClip, RGN_AND);
  SelectClipRgn(dc, s->pageClip);
}

void RestoreClip(PrintState* s) {
  // Selecting a null region removes the clip, which is the former state when none was saved.
  // SelectClipRgn works on a copy, so both regions can be deleted afterwards.
  SelectClipRgn(s->dc, s->savedClipResult == 1 ? s->savedClip : nullptr);
  if (s->pageClip) DeleteObject(s->pageClip);
  if (s->savedClip) DeleteObject(s->savedClip);
  s->pageClip = s->savedClip = nullptr;
}

// Without a message box in the host, a plain notice counts as read and a question as cancelled, so
// an overflowing document is not printed unasked.
int AskHost(PrintState* s, const char* text, UINT flags) {
  if (s->host->messageBox) return s->host->messageBox(s->host, text, flags);
  return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

INT_PTR CALLBACK PrintingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      WIDETEXT name;
      // The name arrives as internal text through the creation parameter and is converted, so that
      // characters outside the code page can be shown too.
      SetDlgItemTextW(dialog, kPrintingName, WideTextOf(&name, reinterpret_cast<const char*>(lParam)));
      return TRUE;
    }
    case WM_COMMAND:
      // Any button of the dialog stops the job; the abort procedure then says so.
      InterlockedExchange(&g_nPrintStop, 1);
      EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

PrintState* g_pJob;  // the state whose job the abort procedure serves

// GDI calls this while it spools. Pumping messages here keeps the printing dialog alive and lets
// its button set the stop flag; returning FALSE then makes GDI cancel the job. The loop tests the
// flag before each message, so it ends as soon as a click has been handled.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  while (!g_nPrintStop && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (g_hPrintingDialog && IsDialogMessageW(g_hPrintingDialog, &msg)) continue;
    if (g_pJob && g_pJob->host->dispatchMessage) {
      g_pJob->host->dispatchMessage(g_pJob->host, &msg);
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return !g_nPrintStop;
}

// The value 2 selects the old Escape interface throughout the job; other values use StartDoc and
// its companions. Start, page change and end must all take the same route.
int PrintTypeOf(PrintState* s) { return s->host->settings ? s->host->settings->fields.env.PrintType : 0; }

// The Escape route takes the name as bytes and opens no page, since NEWFRAME ends each one there.
// The other route succeeds only if both the job and its first page start, which is why the page
// loop does not call NextPrintPage before page one.
int StartPrintDoc(PrintState* s, const char* name) {
  if (PrintTypeOf(s) == 2) {
    return Escape(s->dc, STARTDOC, static_cast<int>(strlen(name)), name, nullptr) > 0;
  }
  WIDETEXT wide;
  DOCINFOW info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = WideTextOf(&wide, name);
  int job = StartDocW(s->dc, &info);
  return job > 0 && StartPage(s->dc) > 0;
}

// The next sheet: 0 when the printer refused it (the job then ends as it stands).
int NextPrintPage(PrintState* s) {
  // A stopped job reports success without touching the printer; the loop in PrintDocument ends by
  // its own test of the flag.
  if (g_nPrintStop) return 1;
  if (PrintTypeOf(s) == 2) {
    if (Escape(s->dc, NEWFRAME, 0, nullptr, nullptr) <= 0) return 0;
  } else {
    EndPage(s->dc);
    StartPage(s->dc);
  }
  // The print font is selected again so that the new page does not depend on the state in which
  // the DC comes out of the page change.
  SelectObject(s->dc, s->host->fontSet->viewFont);
  return 1;
}

}  // namespace

// Clearing the whole structure also clears padding inside the key, which matters because
// PaginateDocument compares keys as raw bytes. A line gap of -1 leaves the font's spacing alone,
// and a last fit mode of -1 matches no mode, so the first FitWrapToPaper call is not skipped.
PrintState* InitPrintState(PrintState* s, PrintHost* host, int service) {
  memset(s, 0, sizeof *s);
  s->host = host;
  s->service = service;
  s->key.charset = -1;
  s->key.lineGap = -1;
  s->key.showMarks = 1;
  s->lastFitMode = -1;
  return s;
}

void FreePageTable(PrintState* s) {
  if (s->pages) s->pages = static_cast<PrintPageEntry*>(TW_FREE(s->pages));
  s->pageCount = s->pageCapacity = 0;
  // With the table gone the next PaginateDocument must count afresh, even though the key has not
  // changed.
  s->paginationValid = 0;
}

// Stores the DC and both global handles, which ReleasePrinter later frees, and derives the
// unprintable borders in millimetres. With a null DC the handles are still kept but nothing is
// measured.
void MeasurePrinter(PrintState* s, HDC dc, HGLOBAL devMode, HGLOBAL devNames, int printType) {
  s->dc = dc;
  s->devMode = devMode;
  s->devNames = devNames;
  if (!dc) return;
  int vertRes = GetDeviceCaps(dc, VERTRES), vertSize = GetDeviceCaps(dc, VERTSIZE);
  int horzRes = GetDeviceCaps(dc, HORZRES), horzSize = GetDeviceCaps(dc, HORZSIZE);
  POINT offset = {GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
  POINT physical = {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
  if (printType == 2) {
    POINT p;
    // The Escape answers replace the GetDeviceCaps values only where the driver supports the
    // query.
    if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &p) > 0) offset = p;
    if (Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &p) > 0) physical = p;
  }
  s->key.printableHeight = vertRes;
  s->key.printableWidth = horzRes;
  s->heightMm = vertSize;
  s->widthMm = horzSize;
  s->unprintableTop = Scaled(offset.y, vertSize, vertRes);
  s->unprintableLeft = Scaled(offset.x, horzSize, horzRes);
  // What remains of the sheet below the printable area. With a sheet of 7000 units, 6600 printable
  // over 280 mm and an offset of 150, 250 units remain, which is 10 mm after truncation. Drivers
  // with inconsistent figures could give a negative rest, hence the floor at 0.
  s->unprintableBottom = Scaled(physical.y - vertRes - offset.y, vertSize, vertRes);
  s->unprintableRight = Scaled(physical.x - horzRes - offset.x, horzSize, horzRes);
  if (s->unprintableBottom < 0) s->unprintableBottom = 0;
  if (s->unprintableRight < 0) s->unprintableRight = 0;
}

// The members are nulled so that a second call does nothing, and so that EndPrintFonts, which may
// run later, does not select into a deleted DC.
void ReleasePrinter(PrintState* s) {
  if (s->dc) DeleteDC(s->dc);
  if (s->devMode) GlobalFree(s->devMode);
  if (s->devNames) GlobalFree(s->devNames);
  s->dc = nullptr;
  s->devMode = s->devNames = nullptr;
}

// Margins are millimetres from the paper edge, so none may be smaller than the border the printer
// cannot reach. The caller's settings are changed in place.
void ClampMarginsToPrinter(PrintState* s, PrintSettings* p) {
  if (p->top < s->unprintableTop) p->top = s->unprintableTop;
  if (p->bottom < s->unprintableBottom) p->bottom = s->unprintableBottom;
  if (p->left < s->unprintableLeft) p->left = s->unprintableLeft;
  if (p->right < s->unprintableRight) p->right = s->unprintableRight;
}

// Converts paper-edge margins to distances from the printable area's edge, the origin of the DC. A
// 20 mm margin with 4 mm unprintable, on 6600 units over 280 mm, gives 16 * 6600 / 280 = 377. A
// margin inside the border gives 0.
void MarginsToDeviceUnits(PrintState* s, const PrintSettings* p) {
  int vertRes = s->key.printableHeight, horzRes = s->key.printableWidth;
  auto units = [](int mm, int unprintable, int res, int size) {
    int v = Scaled(mm - unprintable, res, size);
    return v < 0 ? 0 : v;
  };
  s->key.top = units(p->top, s->unprintableTop, vertRes, s->heightMm);
  s->key.bottom = units(p->bottom, s->unprintableBottom, vertRes, s->heightMm);
  s->key.left = units(p->left, s->unprintableLeft, horzRes, s->widthMm);
  s->key.right = units(p->right, s->unprintableRight, horzRes, s->widthMm);
}

void KeyFromSettings(PrintState* s, const PrintSettings* p, int dpi) {
  if (p->fontFace[0]) {
    lstrcpynA(s->key.face, p->fontFace, sizeof s->key.face);
    s->key.charset = p->charset;
  } else {
    // The placeholder face makes BeginPrintFonts take the face of the view; the charset in the key
    // is left as it was.
    lstrcpynA(s->key.face, PRINT_EDIT_FONT_FACE, sizeof s->key.face);
  }
  // Points to device units, rounded to nearest by adding half of 72. At 600 dpi, 10.5 points give
  // (6000 + 300 + 36) / 72 = 88.
  s->key.fontHeight = (dpi * p->fontSize + dpi * p->fontTenths / 10 + 36) / 72;
  s->key.fileName = p->fileName;
  s->key.pageNumber = p->pageNumber;
  s->key.lineNumbers = p->lineNumber;
  s->key.spacing = p->spacing;
}

// A key value of 1 forces vertical writing, 2 forces horizontal, and others follow the settings.
// The live setting itself is changed, so code that reads it during printing agrees with the fonts.
int ApplyPrintVertical(PrintState* s) {
  ConfigFields* c = Config(s);
  if (!c) return 0;
  int vertical = s->key.vertical == 1 ? 1 : s->key.vertical == 2 ? 0 : (c->Tategaki[0] ? 1 : 0);
  if (vertical != (c->Tategaki[0] ? 1 : 0)) {
    // Only the first change saves the old value; a later one would otherwise save the print value
    // and EndPrintFonts would restore that.
    if (!s->verticalChanged) s->verticalKept = c->Tategaki[0];
    s->verticalChanged = 1;
    c->Tategaki[0] = static_cast<uint8_t>(vertical);
  }
  return vertical;
}

// Only the outermost call swaps fonts; inner calls just raise the count, and each call needs its
// EndPrintFonts. The view's renderer is suspended meanwhile. If no memory is found for the copy of
// the font set, the view fonts stay in place, because without the copy they could not be brought
// back.
void BeginPrintFonts(PrintState* s, int measure) {
  if (s->fontNesting++ > 0) return;
  PrintHost* host = s->host;
  CFontSet* fs = host->fontSet;
  if (host->view) SuspendTextRenderer(host->view);
  s->fontsKept = static_cast<CFontSet*>(TW_ALLOC(LMEM_FIXED, sizeof(CFontSet)));
  if (s->fontsKept) {
    memcpy(s->fontsKept, fs, sizeof *fs);
    DetachHeapParts(fs);
  }
  // Negative as in a LOGFONT, where it asks for a character height instead of a cell height. A
  // zero height in the key falls back to that of the view font.
  int height = s->key.fontHeight ? -s->key.fontHeight : fs->logicalHeight;
  s->key.charset = fs->charset;
  const bool editFace = !s->key.face[0] || strcmp(s->key.face, PRINT_EDIT_FONT_FACE) == 0;
  int vertical = ApplyPrintVertical(s);
  FontRequest request;
  FontRequestFromConfig(fs, s->dc, &request);
  request.dc = s->dc;
  lstrcpynA(request.faceName, editFace ? fs->faceName : s->key.face, sizeof request.faceName);
  request.charset = fs->charset;
  request.logicalHeight = height;
  request.pointSize = request.tenths = 0;
  request.proportionalAllowed = 1;
  request.type = vertical ? FONT_VERTICAL : FONT_NORMAL;
  request.withItalic = 1;
  memset(&s->printerFonts, 0, sizeof s->printerFonts);
  if (s->fontsKept && s->dc) {
    CreateFontsForRequest(fs, s->dc, &request, nullptr, &s->printerFonts);
    AdoptFonts(fs, s->dc, &s->printerFonts);
    if (s->key.lineGap >= 0) ApplyLineSpacing(fs, s->key.lineGap > FONT_SPACING_MAX ? FONT_SPACING_MAX : s->key.lineGap);
  }
  TEXTMETRICA tm = {};
  if (s->dc) {
    SelectObject(s->dc, fs->viewFont);
    GetTextMetricsSafe(s->dc, &tm);
  }
  int average = fs->charWidth;
  if (measure && s->dc) {
    average = tm.tmAveCharWidth;
    SIZE x;
    if (IsMeiryo(fs->faceName) && GetTextExtentPoint32A(s->dc, "x", 1, &x)) average = x.cx;
  }
  s->averageWidth = average > 0 ? average : 1;
  // In fixed pitch each byte advances by the same width, so columns line up on paper as they do in
  // the row.
  for (int& a : s->advances) a = s->averageWidth;
  if (s->key.asOnScreen) {
    s->lineHeight = fs->rowPitch;
  } else {
    // Away from the on-screen layout the line height comes from the metrics of the selected font,
    // and wide spacing adds a quarter: 100 units become 125.
    s->lineHeight = tm.tmHeight + tm.tmExternalLeading;
    if (s->key.spacing) s->lineHeight += s->lineHeight / 4;
  }
  // Pagination divides by the line height, so it is kept at 1 or more even when no metrics could
  // be read.
  if (s->lineHeight <= 0) s->lineHeight = 1;
  RelayoutForPrintFont(s);
}

// Row breaks can move only if character widths relative to a column can change. Two fixed-pitch
// fonts of the same face and charset break at the same columns, so the costly relayout is skipped
// for them. When it does run, the page table becomes invalid and EndPrintFonts has to lay the
// document out again.
void RelayoutForPrintFont(PrintState* s) {
  PrintHost* host = s->host;
  CFontSet* fs = host->fontSet;
  const CFontSet* kept = s->fontsKept;
  if (!kept || !host->relayoutDocument) return;
  if (!fs->proportional && !kept->proportional && fs->charset == kept->charset &&
      strcmp(fs->faceName, kept->faceName) == 0)
    return;
  ClearWidthCaches(fs);
  host->relayoutDocument(host);
  s->relaidForFonts = 1;
  s->paginationValid = 0;
}

void EndPrintFonts(PrintState* s) {
  if (s->fontNesting <= 0) return;
  PrintHost* host = s->host;
  CFontSet* fs = host->fontSet;
  if (--s->fontNesting > 0) {
    // An inner end leaves the print fonts in place and only empties the width caches.
    ClearWidthCaches(fs);
    return;
  }
  // GDI does not delete a font that is selected into a DC, so a stock font takes its place first.
  // After ReleasePrinter the DC is gone and this is not needed.
  if (s->dc) SelectObject(s->dc, GetStockObject(SYSTEM_FONT));
  if (s->fontsKept) {
    // What the live set allocated during printing must be freed before the copy overwrites its
    // pointers.
    FreeWidthCaches(fs);
    FreeFaceList(&fs->enumeration);
    memcpy(fs, s->fontsKept, sizeof *fs);
    s->fontsKept = static_cast<CFontSet*>(TW_FREE(s->fontsKept));
    DeletePrinterFonts(&s->printerFonts, fs->fallbackFont);
  }
  ConfigFields* c = Config(s);
  if (s->verticalChanged && c) c->Tategaki[0] = s->verticalKept;
  s->verticalChanged = 0;
  if (ViewDrawState* view = host->view) {
    if (view->measureDc) SelectObject(view->measureDc, fs->viewFont);
    BindDrawView(view);
  }
  // This runs after the view's fonts and writing direction are back, so that the rows are measured
  // with them and not with the print fonts.
  if (s->relaidForFonts && host->relayoutDocument) {
    host->relayoutDocument(host);
    s->relaidForFonts = 0;
    s->paginationValid = 0;
  }
  if (host->view) ResumeTextRenderer(host->view);
}

void PrintRowRange(PrintState* s, uint32_t* first, uint32_t* last) {
  CText* text = s->host->text;
  uint32_t lastRow = text->store ? text->store->lastRow : 0;
  *first = 0;
  *last = lastRow;
  // The range is inclusive at both ends. A text that ends in a line break has a last row with
  // nothing but the end marker, which would otherwise cost a line or even a page.
  if (lastRow > 0 && IsEndMarkerOnly(text, lastRow)) --*last;
  uint32_t fr, lr;
  int32_t fc, lc;
  if (s->key.selectionOnly && s->host->selection && s->host->selection(s->host, &fr, &fc, &lr, &lc)) {
    if (lr > lastRow) lr = lastRow;
    *first = fr;
    *last = lr;
    // A selection that ends at column 0 contains nothing of its last row. From row 3 to column 0
    // of row 7, rows 3 to 6 are printed.
    if (lc == 0 && lr != 0 && lr > fr) --*last;
  }
}

void AddPageEntry(PrintState* s, uint32_t row, uint32_t offset) {
  // Grows by ten entries while one slot is still free, first from 0 to 10 and then when nine are
  // used.
  if (s->pageCount + 1 >= s->pageCapacity) {
    uint32_t capacity = s->pageCapacity + 10;
    auto* grown = static_cast<PrintPageEntry*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, capacity * sizeof(PrintPageEntry)));
    if (!grown) return;  // the page stays uncounted: the pages so far still print
    if (s->pages) {
      memcpy(grown, s->pages, s->pageCount * sizeof(PrintPageEntry));
      TW_FREE(s->pages);
    }
    s->pages = grown;
    s->pageCapacity = capacity;
  }
  s->pages[s->pageCount++] = PrintPageEntry{row, offset};
}

void PaginateDocument(PrintState* s) {
  if (s->paginationValid && memcmp(&s->key, &s->paginationKey, sizeof s->key) == 0) return;
  CText* text = s->host->text;
  uint32_t first, last;
  PrintRowRange(s, &first, &last);
  // In vertical writing the lines stack across the paper, so the width between the margins decides
  // how many fit.
  int extent = IsVertical(s) ? s->key.printableWidth - s->key.right - s->key.left
                             : s->key.printableHeight - s->key.bottom - s->key.top;
  int lines = s->lineHeight > 0 ? extent / s->lineHeight : 1;
  // The header takes two lines: an extent of 6000 at a line height of 100 gives 60 lines, 58 with
  // a header. The minimum of 1 below keeps the page loops advancing.
  if (HeaderPrinted(s)) lines -= 2;
  s->linesPerPage = lines < 1 ? 1 : lines;
  s->pageCount = 0;
  AddPageEntry(s, first, 0);
  const uint32_t perPage = static_cast<uint32_t>(s->linesPerPage);
  if (s->noFormFeed) {
    // Without form feeds page starts are plain multiples, and no row has to be read. The 64-bit
    // counter cannot wrap around near the largest row number.
    for (uint64_t row = static_cast<uint64_t>(first) + perPage; row <= last; row += perPage)
      AddPageEntry(s, static_cast<uint32_t>(row), 0);
  } else {
    bool formFeedMet = false;
    uint32_t n = 0;
    for (uint32_t row = first; row <= last && row != NO_ROW; ++row) {
      uint32_t length = 0;
      const char* p = RowOf(text, row, &length);
      if (!p) break;
      for (uint32_t i = 0; i < length;) {
        // Escapes are stepped over whole, so that a byte inside one is not taken for a form feed.
        if (IsEscapeSequence(p + i) && i + 4 <= length) {
          i += 4;
          continue;
        }
        if (p[i] == 12) {
          formFeedMet = true;
          n = 0;
          // A form feed at the end of a row starts the next page on the following row, unless the
          // range ends here. Inside a row the page starts in the same row just after it: a form
          // feed at byte 4 gives the entry (row, 5).
          if (i + 1 >= length) {
            if (row != last) AddPageEntry(s, row + 1, 0);
          } else {
            AddPageEntry(s, row, i + 1);
          }
        }
        ++i;
      }
      ++n;
      if (n >= perPage && row < last) {
        // A form feed that ended this row has already started the next page.
        if (!(s->pages[s->pageCount - 1].row == row + 1 && s->pages[s->pageCount - 1].offset == 0))
          AddPageEntry(s, row + 1, 0);
        n = 0;
      }
    }
    if (!formFeedMet) s->noFormFeed = 1;
    s->paginationValid = 1;
  }
  memcpy(&s->paginationKey, &s->key, sizeof s->key);
}

uint32_t CountPrintPages(PrintState* s) {
  // Page breaks depend on the print font's line height, so the count brackets itself with the
  // fonts. Inside a job this merely nests.
  BeginPrintFonts(s, 0);
  PaginateDocument(s);
  EndPrintFonts(s);
  return s->pageCount;
}

// Returns by how many columns the text passes the right margin, 0 if it fits. With 80 columns plus
// 6 for line numbers at 50 units, margins of 300 each and 4700 printable, the excess is 4300 + 600
// - 4700 = 200 units, or 4 columns.
int CountOverflowColumns(PrintState* s) {
  if (!s->scopeActive || s->key.asOnScreen) return 0;
  ConfigFields* c = Config(s);
  if (!c) return 0;
  const int a = s->averageWidth > 0 ? s->averageWidth : 1;
  const int w = c->EffectiveWrapColumn;
  const int e = (c->Kinsoku && c->Burasage && c->CRBurasage) ? 1 : 0;
  const int numbers = s->key.lineNumbers ? kLineNumberField : 0;
  int excess = (w - e + numbers) * a + s->key.left + s->key.right - s->key.printableWidth;
  // The wrap column is only an upper bound, so in fixed pitch the real rows are measured before an
  // overflow is reported. The scan stops at the first row that reaches the wrap column.
  if (excess > 0 && !s->host->fontSet->proportional) {
    CText* text = s->host->text;
    uint32_t first, last;
    PrintRowRange(s, &first, &last);
    int longest = 0, atLeast = -1;
    for (uint32_t row = first; row <= last && row != NO_ROW; ++row) {
      int columns = ColumnsOfBytes(text, row, static_cast<int>(RowLength(&text->rows[row])));
      if (columns >= w) {
        atLeast = columns;
        break;
      }
      if (columns > longest) longest = columns;
    }
    int length = atLeast >= 0 ? atLeast : longest;
    excess = (length + numbers) * a + s->key.left + s->key.right - s->key.printableWidth;
  }
  // Rounded up, since a partly cut column is lost as well: 210 units over at 50 each count as 5.
  return excess > 0 ? (excess + a - 1) / a : 0;
}

// Mode 1 computes the wrap column from the paper; otherwise the column stored in the key is
// applied. A repeated call with the same mode and the same relevant key fields returns early,
// which avoids another relayout.
int FitWrapToPaper(PrintState* s, int mode) {
  const PrintLayoutKey& k = s->key;
  const PrintLayoutKey& f = s->fitKey;
  bool same = mode == s->lastFitMode && k.asOnScreen == f.asOnScreen && strcmp(k.face, f.face) == 0 &&
              k.fontHeight == f.fontHeight && k.charset == f.charset;
  if (same && mode == 1)
    same = k.left == f.left && k.right == f.right && k.printableWidth == f.printableWidth && k.lineNumbers == f.lineNumbers;
  if (same && mode == 0) same = k.fittedWrap == f.fittedWrap;
  if (same) return 1;
  memcpy(&s->fitKey, &s->key, sizeof s->key);
  s->lastFitMode = mode;
  ConfigFields* c = Config(s);
  if (!c || !s->host->setWrapColumn) return 1;
  BeginPrintFonts(s, 0);
  if (mode == 1) {
    int extent = IsVertical(s) ? k.printableHeight - k.bottom - k.top : k.printableWidth - k.right - k.left;
    // One column is kept free at the edge. An extent of 4100 at 50 units holds 82 columns, giving
    // 81, or 75 with line numbers.
    int effective = extent / (s->averageWidth > 0 ? s->averageWidth : 1) - 1;
    if (c->Kinsoku && c->Burasage && c->CRBurasage) ++effective;
    if (k.lineNumbers) effective -= kLineNumberField;
    // The host is given the configured column, not the effective one, so their present difference
    // is taken off again. If the effective column is 2 larger, 75 becomes 73.
    int configured = effective - (c->EffectiveWrapColumn - c->WrapColumn);
    if (configured < 10) configured = 10;
    s->host->setWrapColumn(s->host, configured);
    s->key.fittedWrap = configured;
  } else if (k.fittedWrap) {
    int configured = k.fittedWrap < 10 ? 10 : k.fittedWrap > 4000 ? 4000 : k.fittedWrap;
    s->host->setWrapColumn(s->host, configured);
  }
  // The new wrap column moves the row breaks, so recorded page starts no longer hold.
  s->paginationValid = 0;
  EndPrintFonts(s);
  return 1;
}

int BuildPrintHeaderText(PrintState* s, uint32_t page, char* out, int capacity) {
  int used = 0;
  out[0] = 0;
  if (capacity <= 0) return 0;
  if (s->key.fileName) {
    char name[1040] = "";
    if (s->host->documentName) s->host->documentName(s->host, name, sizeof name);
    used = snprintf(out, static_cast<size_t>(capacity), "%s     ", name);
    // snprintf returns the length it would have needed. A buffer of 10 with 25 characters to write
    // holds 9, and the count has to say so before it is used as an offset.
    if (used >= capacity) used = capacity - 1;
  }
  if (s->key.pageNumber) {
    int n = snprintf(out + used, static_cast<size_t>(capacity - used), "Page %d",
                     s->key.pageNumberOverride ? s->key.pageNumberOverride : static_cast<int>(page));
    used = n < capacity - used ? used + n : capacity - 1;
  }
  return used;
}

int PrintPageHeader(PrintState* s, uint32_t page, int vertical) {
  if (!HeaderPrinted(s)) return 0;
  char text[1100];
  int length = BuildPrintHeaderText(s, page, text, sizeof text);
  if (!s->outputSuppressed && !g_nPrintStop && length > 0) {
    int x = vertical ? s->key.printableWidth - s->key.right : s->key.left;
    SetTextColor(s->dc, RGB(0, 0, 0));
    SetBkColor(s->dc, RGB(255, 255, 255));
    WIDETEXT wide;
    const WCHAR* units = WideTextOf(&wide, text);
    TextOutW(s->dc, x, s->key.top, units, static_cast<int>(wcslen(units)));
  }
  // The height is returned even when nothing was drawn, so that the rows keep their place; it
  // equals the two lines taken off in PaginateDocument.
  return 2 * s->lineHeight;
}

void FormatPrintLineNumber(uint32_t number, int blank, char out[7]) {
  if (blank) {
    memcpy(out, "      ", 7);
    return;
  }
  // The remainder keeps the field at six characters: 123456 prints as "23456 ".
  snprintf(out, 7, "%5u ", number % 100000);
}

// Turns a row into printable bytes, beginning with its wrap indent, and stops before a form feed
// or when the buffer is full. The form feed flag is reset here, but the escape flag is only ever
// set, so the caller has to clear it.
int BuildPrintRowText(const char* bytes, int length, int from, int indent, int startColumn, int tabWidth,
                      int keepTabs, char* out, int capacity, int* formFeed, int* hasEscape) {
  int used = 0;
  *formFeed = 0;
  const int limit = capacity - 1;
  if (tabWidth < 1) tabWidth = 1;
  if (keepTabs) {
    for (int i = indent / tabWidth; i > 0 && used < limit; --i) out[used++] = '\t';
  } else {
    for (int i = 0; i < indent && used < limit; ++i) out[used++] = ' ';
  }
  int column = startColumn + indent;
  for (int i = from; i < length && used < limit;) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1A && i + 4 <= length && IsEscapeSequence(bytes + i)) {
      // An escape is copied whole or not at all; half of one would be read as other characters.
      if (used + 4 > limit) break;
      memcpy(out + used, bytes + i, 4);
      used += 4;
      i += 4;
      column += 2;
      *hasEscape = 1;
      continue;
    }
    // The rest of the row belongs to the next page, whose table entry points just behind this
    // byte.
    if (b == 12) {
      *formFeed = 1;
      break;
    }
    if (b == '\t') {
      if (keepTabs) {
        out[used++] = '\t';
      } else {
        // Columns count on from the row's start column, so a tab in a wrapped row stops where it
        // would in the unbroken line. At column 10 with width 8 the next stop is 16, which takes
        // six blanks.
        int next = (column / tabWidth + 1) * tabWidth;
        while (column < next && used < limit) out[used++] = ' ', ++column;
      }
      ++i;
      continue;
    }
    out[used++] = b < 33 ? ' ' : static_cast<char>(b);
    ++column;
    ++i;
  }
  out[used] = 0;
  return used;
}

int PrintPlainPage(PrintState* s, uint32_t page) {
  if (!s->scopeActive) return 0;
  // Outside a job a stop left over from earlier would suppress the page. Inside a job the flag
  // must survive, or a click between two pages would be lost.
  if (!s->inJob) InterlockedExchange(&g_nPrintStop, 0);
  BeginPrintFonts(s, 0);
  PaginateDocument(s);
  ClipToPrintable(s);
  CText* text = s->host->text;
  CFontSet* fs = s->host->fontSet;
  if (page >= 1 && page <= s->pageCount) {
    const PrintPageEntry start = s->pages[page - 1];
    uint32_t first, last;
    PrintRowRange(s, &first, &last);
    // The page ends before the next one starts. If that one begins inside a row, both share the
    // row: a next entry of (12, 0) ends this page at row 11, one of (12, 5) at row 12.
    uint32_t endRow = page < s->pageCount ? s->pages[page].row - (s->pages[page].offset ? 0 : 1) : last;
    ConfigFields* c = Config(s);
    const bool logical = c && c->more.CorrectLineNo;
    uint32_t lineNumber = logical ? RowToLineNumber(text, start.row) : start.row + 1;
    uint32_t previousNumber = 0;
    int y = PrintPageHeader(s, page, IsVertical(s));
    const int tabWidth = TabWidthOf(s);
    const bool proportional = fs->proportional != 0;
    int rows = 0;
    // Static because of its size, so only one page can be built at a time.
    static char line[MAX_ROW_BYTES * 4 + 64];
    for (uint32_t row = start.row; row <= endRow && rows < s->linesPerPage && row != NO_ROW; ++row, ++rows) {
      if (IsEndMarkerOnly(text, row)) break;
      int indent = WrapIndentColumns(text, row);
      int startColumn = RowStartColumn(text, row);
      uint32_t length = 0;
      const char* p = RowOf(text, row, &length);
      if (!p) break;
      // The end marker is part of the last row's bytes but is not printed.
      if (row == text->store->lastRow && length >= static_cast<uint32_t>(kEndMarkerBytes)) length -= kEndMarkerBytes;
      int used = 0, hasEscape = 0, formFeed = 0;
      int tabOrigin = 0;
      if (s->key.lineNumbers) {
        // Continuation rows of a wrapped line get blanks, but the first row of a page shows its
        // number even in the middle of a line.
        FormatPrintLineNumber(lineNumber, rows > 0 && lineNumber == previousNumber, line);
        used = kLineNumberField;
        tabOrigin = kLineNumberField * s->averageWidth;
      }
      previousNumber = lineNumber;
      int from = row == start.row ? static_cast<int>(start.offset) : 0;
      used += BuildPrintRowText(p, static_cast<int>(length), from, indent, startColumn, tabWidth, proportional,
                                line + used, static_cast<int>(sizeof line) - used, &formFeed, &hasEscape);
      PrintTextOut(s, s->key.left, s->key.top + y, line, used, tabOrigin, hasEscape);
      y += s->lineHeight;
      // When lines are numbered, only a row that ends its line advances the number; otherwise each
      // row does.
      if (!logical || (text->rows[row].flags & ROW_LINE_END)) ++lineNumber;
      if (formFeed) break;
    }
  }
  RestoreClip(s);
  EndPrintFonts(s);
  return 1;
}

void PrintTextOut(PrintState* s, int x, int y, const char* bytes, int count, int tabOrigin, int wide) {
  if (s->outputSuppressed || g_nPrintStop || count <= 0) return;
  CFontSet* fs = s->host->fontSet;
  const UINT codePage = fs->codePage ? fs->codePage : GetACP();
  if (fs->proportional) {
    if (wide) {
      WCHAR* units = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(count + 1) * sizeof(WCHAR)));
      if (!units) return;
      int n = DecodeInternalCp(codePage, units, bytes, count, nullptr);
      // Tab stops are measured from behind the line number field, so that the numbers do not shift
      // them.
      TabbedTextOutW(s->dc, x, y, units, n, FONT_COLUMN_STOPS, fs->columnX, x + tabOrigin);
      TW_FREE(units);
    } else {
      TabbedTextOutA(s->dc, x, y, bytes, count, FONT_COLUMN_STOPS, fs->columnX, x + tabOrigin);
    }
    return;
  }
  if (!wide) {
    int n = count < PRINT_ADVANCES ? count : PRINT_ADVANCES;
    TextOutBytes(s->dc, x, y, 0, nullptr, bytes, n, s->advances, codePage);
    return;
  }
  // Escapes stand for characters the code page lacks: the line goes out as UTF-16, each
  // character as wide as the columns it takes in the row.
  WCHAR* units = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(count + 1) * (sizeof(WCHAR) + sizeof(INT))));
  if (!units) return;
  INT* dx = reinterpret_cast<INT*>(units + count + 1);
  int n = 0;
  for (int i = 0; i < count;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1A && i + 4 <= count && IsEscapeSequence(bytes + i)) {
      WCHAR u = DecodeEscapeChar(bytes + i);
      units[n] = u;
      // Characters from U+1100 upward take two columns, those below take one.
      dx[n++] = s->averageWidth * (u >= 0x1100 ? 2 : 1);
      i += 4;
    } else if (i + 1 < count && IsDBCSLeadByteEx(codePage, b)) {
      WCHAR pair[2];
      int got = MultiByteToWideChar(codePage, 0, bytes + i, 2, pair, 2);
      units[n] = got > 0 ? pair[0] : L'?';
      dx[n++] = 2 * s->averageWidth;
      i += 2;
    } else {
      WCHAR single = L'?';
      MultiByteToWideChar(codePage, 0, bytes + i, 1, &single, 1);
      units[n] = single;
      dx[n++] = s->averageWidth;
      ++i;
    }
  }
  ExtTextOutW(s->dc, x, y, 0, nullptr, units, static_cast<UINT>(n), dx);
  TW_FREE(units);
}

// Runs the whole job and returns 1 when printed, 0 when it failed or was stopped, and 2 when the
// user cancelled at the overflow question. In that last case the printer DC has not been released.
int PrintDocument(PrintState* s, PrintSettings* settings) {
  PrintHost* host = s->host;
  // The outer bracket holds the print fonts for the whole job, so the brackets of each page only
  // count.
  BeginPrintFonts(s, 0);
  MarginsToDeviceUnits(s, settings);
  // A running macro is not interrupted by the question; the document then prints with the wrap it
  // has.
  if (!(host->macroRunning && host->macroRunning(host))) {
    int n = CountOverflowColumns(s);
    if (n > 0) {
      char text[300];
      if (host->fontSet->proportional) {
        snprintf(text, sizeof text, "May be overflow over paper right end.\nAutomatically repaired.");
      } else {
        char before[100], after[160];
        lstrcpynA(before, LoadResTextShort(IDS_PRINT_OVERFLOW_BEFORE), sizeof before);
        lstrcpynA(after, LoadResText(IDS_PRINT_OVERFLOW), sizeof after);
        snprintf(text, sizeof text, "%s%d%s", before, n, after);
      }
      int answer = AskHost(s, text, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDYES) FitWrapToPaper(s, 1);
      if (answer == IDCANCEL) {
        EndPrintFonts(s);
        return 2;
      }
    }
  }
  char name[1040] = "";
  if (host->documentName) host->documentName(host, name, sizeof name);
  HWND top = host->topWindow ? host->topWindow(host) : nullptr;
  if (!g_hPrintingDialog)
    g_hPrintingDialog = CreateDialogParamW(ProgramModule, MAKEINTRESOURCEW(kPrintingDialog), top, PrintingDialogProc,
                                           reinterpret_cast<LPARAM>(name));
  if (g_hPrintingDialog) ShowWindow(g_hPrintingDialog, SW_SHOW);
  // The main window is disabled so that the text cannot be changed while the abort procedure pumps
  // messages.
  if (top) EnableWindow(top, FALSE);
  InterlockedExchange(&g_nPrintStop, 0);
  g_pJob = s;
  if (PrintTypeOf(s) == 2) Escape(s->dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(PrintAbortProc), nullptr);
  else SetAbortProc(s->dc, PrintAbortProc);
  auto finish = [&]() {
    // The window is enabled before the dialog goes away; otherwise Windows would activate some
    // other window.
    if (top) EnableWindow(top, TRUE);
    if (g_hPrintingDialog) DestroyWindow(g_hPrintingDialog);
    g_hPrintingDialog = nullptr;
    g_pJob = nullptr;
  };
  if (!StartPrintDoc(s, name)) {
    finish();
    if (s->dc) AbortDoc(s->dc);
    ReleasePrinter(s);
    AskHost(s, LoadResText(IDS_PRINT_FAILED), MB_OK | MB_ICONEXCLAMATION);
    EndPrintFonts(s);
    return 0;
  }
  if (PrintTypeOf(s) != 2) SelectObject(s->dc, host->fontSet->viewFont);
  InterlockedExchange(&g_nPrintStop, 0);
  uint32_t count = CountPrintPages(s);
  uint32_t first = 1;
  if (s->pageRangeGiven) {
    if (s->firstPage > 1) first = static_cast<uint32_t>(s->firstPage);
    if (s->lastPage > 0 && static_cast<uint32_t>(s->lastPage) < count) count = static_cast<uint32_t>(s->lastPage);
  }
  s->inJob = 1;
  // The sheet for the first page is already open, so a new one is requested only between pages.
  for (uint32_t page = first;; ++page) {
    PrintPlainPage(s, page);
    if (page >= count || g_nPrintStop) break;
    if (!NextPrintPage(s)) break;
  }
  s->inJob = 0;
  const bool stopped = g_nPrintStop != 0;
  if (!stopped) {
    if (PrintTypeOf(s) == 2) {
      Escape(s->dc, NEWFRAME, 0, nullptr, nullptr);
      Escape(s->dc, ENDDOC, 0, nullptr, nullptr);
    } else {
      EndPage(s->dc);
      EndDoc(s->dc);
    }
  } else if (PrintTypeOf(s) != 2) {
    AbortDoc(s->dc);
  }
  finish();
  if (host->jobEnded) host->jobEnded(host);
  // Deleting the DC first also releases the print font selected in it, which EndPrintFonts can
  // then delete.
  ReleasePrinter(s);
  EndPrintFonts(s);
  return stopped ? 0 : 1;
}
