/*
 * Lets printing borrow the window's live settings, fonts and text, and puts them back afterwards.
 * Print code reaches the window through the callback table that FillPrintHost sets up, with the
 * instance as its context. BeginPrintScope saves the settings, font values and fold state in a
 * heap snapshot owned by the print state; EndPrintScope copies settings and folds back, frees the
 * snapshot and repaints. PrintScreenPage needs an open scope, because it changes the live options
 * and colours in place while it draws one page.
 */
#include "print/PrintScope.h"

#include <string.h>

#include "config/CommandNames.h"
#include "config/Colors.h"
#include "config/SettingsAccessors.h"
#include "draw/DrawSession.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "text/Rows.h"
#include "print/PrintWindowHost.h"
#include "shell/KeyMacroRecord.h"

namespace {

// Colour table index whose text AdjustColorsForPaper turns white in modes 1 to 3, after the other
// entries are done.
constexpr int kStripeSlot = 31;

EditorInstance* Owner(PrintHost* host) { return static_cast<EditorInstance*>(host->context); }

// Returns 0 without writing the four outputs when nothing is selected.
int HostSelection(PrintHost* host, uint32_t* firstRow, int32_t* firstColumn, uint32_t* lastRow, int32_t* lastColumn) {
  EditorInstance* instance = Owner(host);
  if (!instance->edit.selection) return 0;
  return EditSelectionRange(&instance->editing, firstRow, firstColumn, lastRow, lastColumn);
}

int HostMacroRunning(PrintHost* host) { return MacroRunsHere(Owner(host)) ? 1 : 0; }

void HostDocumentName(PrintHost* host, char* out, int capacity) {
  EditorInstance* instance = Owner(host);
  if (instance->edit.docPath[0]) lstrcpynA(out, instance->edit.docPath, capacity);
  else lstrcpynA(out, LoadResTextShort(IDS_UNTITLED), capacity);
}

// Writes to the live settings, so the new column stays in force until EndPrintScope sees the
// difference, restores the old one and reflows.
void HostSetWrapColumn(PrintHost* host, int column) {
  EditorInstance* instance = Owner(host);
  instance->config.live.fields.config.WrapColumn = column;
  EffectiveWrapColumn(&instance->config, 0);
  instance->printHost->reflowWholeDocument(instance);
}

// The wrap column the fonts give (a column fitted to the window follows their widths).
void HostRelayout(PrintHost* host) {
  EditorInstance* instance = Owner(host);
  EffectiveWrapColumn(&instance->config, 0);
  instance->printHost->reflowWholeDocument(instance);
}

int HostMessageBox(PrintHost* host, const char* text, UINT flags) {
  return AppMessageBox(Owner(host), nullptr, text, nullptr, flags);
}

HWND HostTopWindow(PrintHost* host) {
  EditorInstance* instance = Owner(host);
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}

// Focus moves only if the top window is in the foreground, so a job that ends while the user works
// in another program leaves the focus alone.
void HostJobEnded(PrintHost* host) {
  EditorInstance* instance = Owner(host);
  HWND top = HostTopWindow(host);
  if (top && GetForegroundWindow() == top && instance->hwndFrame) SetFocus(instance->hwndFrame);
}

}  // namespace

// The table holds pointers into the instance, not copies, so it must not be used after the
// instance is gone.
void FillPrintHost(EditorInstance* instance, PrintHost* host) {
  memset(host, 0, sizeof *host);
  host->context = instance;
  host->text = &instance->doc.text;
  host->fontSet = &instance->fontSet;
  host->view = &instance->view;
  host->settings = &instance->config.live;
  host->selection = HostSelection;
  host->macroRunning = HostMacroRunning;
  host->documentName = HostDocumentName;
  host->setWrapColumn = HostSetWrapColumn;
  host->relayoutDocument = HostRelayout;
  host->messageBox = HostMessageBox;
  host->topWindow = HostTopWindow;
  host->jobEnded = HostJobEnded;
}

PrintState* InitWindowPrintState(EditorInstance* instance, PrintState* state, PrintHost* host, int service) {
  FillPrintHost(instance, host);
  return InitPrintState(state, host, service);
}

// Scopes don't nest: returns 0 with nothing changed when one is already open or the allocation
// fails.
int BeginPrintScope(EditorInstance* instance, PrintState* state) {
  if (state->scopeActive) return 0;
  auto* snapshot = static_cast<PrintScopeSnapshot*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(PrintScopeSnapshot)));
  if (!snapshot) return 0;
  ClearSettingsRecord(&snapshot->settings);
  CopySettingsRecord(&instance->config.live, &snapshot->settings, &instance->config);
  // A bytewise copy: font handles in it are the same handles, not duplicates, so the snapshot must
  // not delete them.
  memcpy(&snapshot->fonts, &instance->fontSet, sizeof snapshot->fonts);
  // Folded lines print too.
  CText* text = &instance->doc.text;
  snapshot->foldActive = text->foldActive;
  // The snapshot now holds the document's only pointer to the folds; without EndPrintScope they
  // would be lost to the window.
  snapshot->folds = text->folds;
  text->foldActive = 0;
  text->folds = nullptr;
  instance->printHost->beginSnapshot(instance);
  state->scope = snapshot;
  state->scopeActive = 1;
  return 1;
}

int EndPrintScope(EditorInstance* instance, PrintState* state) {
  if (!state->scopeActive) return 0;
  PrintScopeSnapshot* snapshot = state->scope;
  const ConfigFields& now = instance->config.live.fields.config;
  const ConfigFields& before = snapshot->settings.fields.config;
  // Re-wrapping keeps the caret, the selection and the top row on their text: only a wrap
  // column fitted to the paper, or fonts not given back as they were, need the rows made
  // again.
  const CFontSet& fonts = instance->fontSet;
  const CFontSet& fontsBefore = snapshot->fonts;
  // Must be worked out before the settings are copied back, as both names refer to the records
  // themselves. With 72 live and 80 saved the rows need a reflow; after the copy it would be 80
  // against 80 and the reflow would be skipped.
  const bool relayout = now.WrapColumn != before.WrapColumn || now.EffectiveWrapColumn != before.EffectiveWrapColumn ||
                        fonts.proportional != fontsBefore.proportional || fonts.charset != fontsBefore.charset ||
                        strcmp(fonts.faceName, fontsBefore.faceName) != 0 || fonts.rowPitch != fontsBefore.rowPitch ||
                        fonts.charWidth != fontsBefore.charWidth;
  CopySettingsRecord(&snapshot->settings, &instance->config.live, &instance->config);
  FreeCompiledPatterns(&snapshot->settings, &instance->config.host);
  FreeSettingsRecord(&snapshot->settings);
  CText* text = &instance->doc.text;
  // Folds and the measuring font go back before the reflow below, so that it runs with the
  // window's own state.
  text->foldActive = snapshot->foldActive;
  text->folds = snapshot->folds;
  BindDrawView(&instance->view);
  if (instance->view.measureDc) SelectObject(instance->view.measureDc, instance->fontSet.viewFont);
  if (relayout) instance->printHost->reflowWholeDocument(instance);
  TW_FREE(snapshot);
  state->scope = nullptr;
  state->scopeActive = 0;
  instance->client.printHold = 0;
  instance->printHost->endSnapshot(instance);
  UpdateDrawFlags(&instance->view);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  instance->printHost->updateScrollBars(instance);
  return 1;
}

// The result points into the snapshot and dies with EndPrintScope; null outside a scope.
const CFontSet* SavedFontSetOf(const PrintState* state) { return state->scope ? &state->scope->fonts : nullptr; }
const SettingsRecord* SavedSettingsOf(const PrintState* state) { return state->scope ? &state->scope->settings : nullptr; }

// Mode 1 keeps most colours and whitens only the normal background, mode 2 makes everything black
// on white, mode 3 also clears the styles. Other values change nothing.
void AdjustColorsForPaper(ColorEntry* configured, const ColorEntry* effective, int mode) {
  if (mode <= 0 || mode > 3) return;
  const uint32_t black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  if (mode == 1) {
    const uint32_t normalBack = effective[0].back;
    configured[0].text = black;
    configured[0].back = white;
    for (int i = 1; i < COLOR_TABLE_ENTRIES; ++i) {
      // An entry with a background of its own keeps both colours. On a blue normal background,
      // white text on blue becomes black on white, while yellow text on blue stays yellow on
      // white.
      if (effective[i].back != normalBack) continue;
      configured[i].back = white;
      if ((effective[i].text & 0xFFFFFF) == white) configured[i].text = black;
    }
  } else {
    for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
      configured[i].text = black;
      configured[i].back = white;
      if (mode == 3) configured[i].style = 0;
    }
  }
  configured[kStripeSlot].text = white;
}

// Pages count from 1. A page out of range draws nothing but still returns 1; only a missing scope
// gives 0.
int PrintScreenPage(EditorInstance* instance, PrintState* s, uint32_t page) {
  if (!s->scopeActive) return 0;
  // Within a job the flag is left alone, so a stop already requested isn't lost when the next page
  // starts.
  if (!s->inJob) InterlockedExchange(&g_nPrintStop, 0);
  SettingsRecord* live = &instance->config.live;
  ConfigFields& c = live->fields.config;
  ViewDrawState* view = &instance->view;
  const uint8_t keptFrozen = instance->fRedrawFrozen;
  instance->fRedrawFrozen = 0;
  BeginPrintFonts(s, 0);
  // Pagination comes after BeginPrintFonts so that it runs with the print fonts in place.
  PaginateDocument(s);
  ColorEntry configured[COLOR_TABLE_ENTRIES], effective[COLOR_TABLE_ENTRIES];
  memcpy(configured, c.Colors, sizeof configured);
  // A copy is needed because ResolveColorTable runs on the live configuration while the adjustment
  // reads these values.
  memcpy(effective, live->further.EffectiveColors, sizeof effective);
  if (s->key.colorMode) {
    AdjustColorsForPaper(c.Colors, effective, s->key.colorMode);
    ResolveColorTable(&instance->config);
  }
  if (page >= 1 && page <= s->pageCount) {
    const PrintPageEntry start = s->pages[page - 1];
    uint32_t first, last;
    PrintRowRange(s, &first, &last);
    // A non-zero offset means the next page starts inside a row, so that row belongs to this page
    // too. From row 0 with the next page at row 40, offset 0 ends at 39 (40 rows), and offset 5
    // ends at 40 (41 rows, before the limit below).
    uint32_t endRow = page < s->pageCount ? s->pages[page].row - (s->pages[page].offset ? 0 : 1) : last;
    int rows = static_cast<int>(endRow - start.row + 1);
    if (rows > s->linesPerPage) rows = s->linesPerPage;
    if (rows < 1) rows = 1;
    const int header = PrintPageHeader(s, page, ViewIsVertical(view));
    // The screen's options that paper does not want, for this page only.
    const FileTypeFields keptMore = c.more;
    const int32_t keptLineNumbers = c.more.ShowLineNo;
    c.more.ShowLineNo = static_cast<uint8_t>(s->key.lineNumbers ? 1 : 0);
    if (keptLineNumbers != c.more.ShowLineNo) instance->printHost->updateLineNumberWidth(instance);
    if (!s->key.showMarks) {
      c.more.HideCR = c.more.HideEOF = 1;
      c.more.ShowTab = c.more.ShowBox = 0;
      c.more.GuideLine = 0;
      c.more.GuideLineInterval = c.more.GuideLineInterval2 = 0;
      c.more.OrikaeshiLine = 0;
    }
    c.more.VertLine = 0;
    const int32_t keptDangumi = c.more.Dangumi;
    c.more.Dangumi = 0;
    const uint8_t keptPrinting = view->printing;
    view->printing = 1;
    UpdateDrawFlags(view);
    InvalidateColorCache(&instance->doc.text);
    ViewPosition place = {};
    place.topRow = start.row;
    const int width = s->key.printableWidth - s->key.left - s->key.right;
    POINT origin;
    // The picture is painted from its own origin; this shifts it past the left margin and below
    // the top margin plus the header's returned height. The old origin is put back right after.
    SetViewportOrgEx(s->dc, s->key.left, s->key.top + header, &origin);
    instance->printHost->paintTextPicture(instance, s->dc, &place, width, rows * s->lineHeight);
    SetViewportOrgEx(s->dc, origin.x, origin.y, nullptr);
    view->printing = keptPrinting;
    c.more = keptMore;
    c.more.Dangumi = static_cast<int16_t>(keptDangumi);
    if (keptLineNumbers != s->key.lineNumbers) instance->printHost->updateLineNumberWidth(instance);
  }
  // The configured colours return first, then the effective ones are resolved from them again; the
  // cache is invalidated below so the screen doesn't reuse paper colours.
  memcpy(c.Colors, configured, sizeof configured);
  if (s->key.colorMode) ResolveColorTable(&instance->config);
  EndPrintFonts(s);
  instance->fRedrawFrozen = keptFrozen;
  InvalidateColorCache(&instance->doc.text);
  UpdateDrawFlags(view);
  return 1;
}
