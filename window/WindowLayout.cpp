/*
 * Keeps the text window's derived layout (line-number margin, wrap column, ruler strip, horizontal
 * bar) in step with the settings and the document. The rules in the middle work on plain numbers;
 * the operations after them gather those numbers from the instance, call a rule and apply its
 * result, often by sending the frame WM_SIZE. Some of these values depend on each other: the wrap
 * column sets the row count, that sets the number width, and that again the wrap column. A pass
 * limit and a guard flag keep such circles from running on.
 */
#include "window/WindowLayout.h"
#include "platform/CommandSend.h"

#include <limits.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/WindowPlacement.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/ConfigChoice.h"
#include "config/EnvSettings.h"
#include "config/FileTypeConfig.h"
#include "config/SettingsAccessors.h"
#include "draw/ViewScroll.h"
#include "text/Flow.h"
#include "edit/CaretPlace.h"
#include "edit/Reflow.h"
#include "text/Rows.h"
#include "bars/FunctionKeyBar.h"
#include "bars/SplitWindow.h"
#include "bars/Toolbar.h"
#include "config/CommandNumbers.h"
#include "outline/OutlinePane.h"
#include "shell/TabGroups.h"
#include "shell/WindowDoc.h"
#include "window/WindowMacro.h"
#include "window/ViewScrolling.h"
#include "draw/GeometryFigures.h"
#include "window/WindowView.h"
#include "platform/EnvSwitchBits.h"
#include "draw/FontSet.h"
#include "edit/Undo.h"
#include "files/EncodingKinds.h"
#include "platform/ProgressDialog.h"
#include "shell/Charsets.h"

namespace {

constexpr int kBinaryEncoding = 26;
// The range to which a wrap column fitted to the window is held; the upper end also serves when no
// wrap column is set.
constexpr int kWrapMin = 10, kWrapMax = 4000;
constexpr int kCmdToggleLineNumbers = 136;

int g_hbarRunning = 0;  // UpdateHScrollBarVisibility does not nest

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }
ConfigFields& Config(EditorInstance* instance) { return instance->config.live.fields.config; }

bool TopIconic(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  return top && IsIconic(top);
}

// The text window's rectangle in the frame, to tell whether a layout moved it.
RECT TextWindowRect(EditorInstance* instance) {
  RECT r = {};
  if (instance->hwndClient) GetWindowRect(instance->hwndClient, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The message is sent, not posted, so the layout is finished on return and callers may compare
// rectangles or read the new geometry at once.
void LayOutFrame(EditorInstance* instance) {
  if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WM_SIZE, 0, 0);
}

// The configuration changed by a toggle: kept unsaved when asked, else saved.
void KeepOrSaveConfig(EditorInstance* instance, int flipped) {
  (void)flipped;
  // While a macro runs or the configuration is a temporary one, nothing is written: the change is
  // only marked and stays with the window.
  if (WindowMacroRunning(instance) || instance->client.tempConfig) {
    instance->client.configChanged = 1;
    return;
  }
  char name[CONFIG_NAME_BYTES];
  DocumentConfigKey(instance, name);
  SaveFileTypeConfig(&instance->config, name[0] ? name : nullptr, 0);
}

}  // namespace

void KeepOrSaveViewConfig(EditorInstance* instance) { KeepOrSaveConfig(instance, 1); }

namespace {

LeftMarginFigures MarginFigures(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  LeftMarginFigures f = {};
  ComputeLeftMargin(env.LeftMarginFlags[0], env.LeftMarginDot, Config(instance).more.FoldingTwigBar, &f);
  return f;
}

int ExtraLeftMargin(EditorInstance* instance) { return MarginFigures(instance).extraMargin; }

// The width the number column should have for the present row count. The view's lineNumberWidth is
// the width in force, and comparing the two tells whether the margin must change.
int ComputedNumberWidth(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  const ConfigFields& c = Config(instance);
  bool binary = DocumentEncodingKindOf(instance) == kBinaryEncoding;
  int64_t count = LineNumberCount(DocumentRowCount(instance), env.LeftMarginFlags[3], env.LeftMarginNumber, binary);
  return LineNumberColumnWidth(count, c.more.ShowLineNo, binary ? 0 : c.more.ShowPageNo, instance->fontSet.charWidth);
}

}  // namespace

// --- rules -----------------------------------------------------------------------------------

int LineNumberDigitClass(int64_t count) {
  // The class grows by one for each digit past three: 999 gives 0, 1000 gives 1, 100000 gives 3,
  // and ten million or more stays at 5.
  if (count < 1000) return 0;
  if (count < 10000) return 1;
  if (count < 100000) return 2;
  if (count < 1000000) return 3;
  if (count < 10000000) return 4;
  return 5;
}

int64_t LineNumberCount(int64_t rows, int minimumApplies, int minimumPower, int binary) {
  int64_t count = rows;
  // The minimum keeps the number column from widening while a short document grows. The power is
  // held to 4 through 7, so 250 rows with a power of 2 count as 10000.
  if (minimumApplies) {
    int power = minimumPower < 4 ? 4 : minimumPower > 7 ? 7 : minimumPower;
    int64_t minimum = 1;
    for (int i = 0; i < power; ++i) minimum *= 10;
    if (count < minimum) count = minimum;
  }
  // Here the steps are powers of sixteen, and the count is replaced by a decimal one that yields
  // the digit class for that step: 5000 rows become 10000, which is class 2. This comes after the
  // minimum, so a raised count is mapped as well.
  if (binary) {
    if (count < 4096) count = 1000;
    else if (count < 65536) count = 10000;
    else if (count < 1048576) count = 100000;
    else count = 1000000;
  }
  return count;
}

int LineNumberColumnWidth(int64_t count, int shown, int pageNumbers, int charWidth) {
  if (!shown) return 0;
  int digitClass = LineNumberDigitClass(count);
  // Five characters are the least, and also the fixed width whenever page numbers are shown.
  // Otherwise 100000 rows (class 3) take seven characters, 56 pixels at a character width of 8.
  int characters = digitClass >= 2 && !pageNumbers ? digitClass + 4 : 5;
  return charWidth * characters;
}

// The tests run in order and the first that applies decides. Several answer with the present
// state, which leaves the bar alone when it may not be changed or too little is known.
int HBarWanted(const HBarFacts* f) {
  if (!f->allowed || f->tsvMode) return f->shown;
  // Only a hidden bar ends here. A shown one goes on to the forced test, so forcing keeps a bar
  // that is there but does not bring one back when the wrap column fits the window.
  if (!f->shown && f->wrapColumn < f->visibleColumns + 1) return 0;
  if (f->textAreaHeight <= f->barHeight && !f->shown) return 0;
  // Without a row count there is no width to judge by: the bar stays as it is, or goes when the
  // frame is no taller than the bar.
  if (!f->rowCountKnown) return f->frameTallerThanBar ? f->shown : 0;
  if (f->forced) return 1;
  if (f->wrapFollowsWidth) return 0;
  if (f->wrapColumn < f->visibleColumns + 1) return 0;
  int want = 1;
  // Widths are in pixels. With 80 visible columns of 8 pixels (640), a widest row of 700 and a
  // wrap column of 100, the need is the smaller of 716 and 808, so the bar is wanted; a widest row
  // of 600 needs 616 and it is not. INT_MAX marks an unknown width, which counts as wanted.
  if (f->widestRow != INT_MAX) {
    int64_t visible = static_cast<int64_t>(f->visibleColumns) * f->charWidth;
    int64_t needByRow = static_cast<int64_t>(f->widestRow) + 2LL * f->charWidth;
    int64_t needByWrap = (static_cast<int64_t>(f->wrapColumn) + 1) * f->charWidth;
    want = visible < (needByRow < needByWrap ? needByRow : needByWrap);
  }
  // A stricter test without the two spare characters. In the same window a row of 630 pixels needs
  // 646 above and asks for the bar, but it fills only 78 of the 80 columns, so the bar is dropped
  // here. A free cursor, tab modes 0 and 2 and the binary kind keep the first answer.
  if (want && f->hideWhenNeverNeeded && !f->freeCursor && f->tabMode != 0 && f->tabMode != 2 &&
      f->encodingKind != kBinaryEncoding && f->charWidth > 0) {
    int columns = f->textWidth / f->charWidth;
    if (columns > f->wrapColumn) columns = f->wrapColumn;
    if (columns < f->visibleColumns) want = 0;
  }
  return want;
}

int WrapColumnForWidth(int areaWidth, int textColumns, int halfWidth, int leftMargin, int numberWidth,
                       int charWidth, int hangAllowance, int configuredColumn) {
  // The division below needs a positive character width; until a font supplies one, the configured
  // column stands.
  if (charWidth <= 0) return configuredColumn;
  int width = areaWidth;
  if (textColumns > 1) width /= textColumns;
  if (halfWidth) width /= 2;
  // One column is always left free. An area of 800 pixels with a margin of 10, numbers of 40 and
  // characters of 8 holds 93 columns, which gives 92, or 90 with a hang allowance of 2.
  int column = (width - leftMargin - numberWidth) / charWidth - 1 - hangAllowance;
  if (column < kWrapMin) column = kWrapMin;
  if (column > kWrapMax) column = kWrapMax;
  return column;
}

// --- operations -------------------------------------------------------------------------------

void ApplyDocumentLayoutSettings(EditorInstance* instance) {
  // The row-breaking code reads these values from the text, not from the settings, so they are
  // copied before each reflow. Zero or negative widths are replaced by usable ones.
  CText* text = &instance->doc.text;
  const ConfigFields& c = Config(instance);
  text->layout.tabWidth = c.TabWidth > 0 ? c.TabWidth : 8;
  text->layout.wrapColumn = c.EffectiveWrapColumn > 0 ? c.EffectiveWrapColumn : kWrapMax;
  text->layout.freeCursor = c.FreeCursor;
  text->layout.columnMode = c.TabMode == 1 ? 1 : 0;
  text->layout.horizontalScrollBar = TracksWidestRow(Env(instance));
  // Blockquote mode: a wrapped line's continuation rows stand indented past its leading
  // quoting characters.
  text->layout.wrapIndentMode = c.more.Blockquote ? 1 : 0;
  text->layout.indentChars = c.QuoteChars;
}

namespace {
int ReflowProgressStep(void* context, uint32_t rowsDone, uint32_t) {
  auto* progress = static_cast<ProgressDialog*>(context);
  ProgressStep(progress, rowsDone);
  // The progress box's cancel flag is handed back to the reflow after each step.
  return progress->cancelled;
}
}  // namespace

int ReflowWholeDocument(EditorInstance* instance, int keepUndo, int fromCharset, int toCharset) {
  CText* text = &instance->doc.text;
  // Refused before anything is changed: there must be rows and a store, and neither loading nor
  // another relayout may be under way.
  if (!text->rows || !text->store || IsDocumentLoading(instance) || instance->fResident) return REFLOW_NOTHING;
  if (instance->view.relayoutActive) return REFLOW_NOTHING;
  ApplyDocumentLayoutSettings(instance);
  // One nonzero character set is enough to make this a conversion; with both 0 the rows are only
  // broken anew.
  const bool converting = fromCharset != 0 || toCharset != 0;
  ProgressDialog progress = {};
  ProgressBind(&progress, instance->hwndTop ? instance->hwndTop : instance->hwndFrame);
  ProgressInit(&progress, 0, static_cast<int32_t>(text->store->lastRow), 0);
  if (converting) ProgressSetText(&progress, "Convert charset...");
  ProgressEnableCancel(&progress, 1);
  ReflowOptions options = {};
  if (converting) {
    options.fromCodePage = CharsetToCodePage(fromCharset, nullptr);
    options.toCodePage = CharsetToCodePage(toCharset, nullptr);
  }
  options.step = ReflowProgressStep;
  options.context = &progress;
  // The caret, the selection, the top row and every other kept row stay on the text they stood on.
  const int result = ReflowWholeDocument(text, instance->caret.text ? &instance->caret : nullptr,
                                         instance->view.text ? &instance->view : nullptr, &options);
  ProgressClose(&progress);
  // Undo records are dropped only after a completed reflow, and only when the caller did not ask
  // to keep them; after a cancelled one they remain.
  if (result == REFLOW_DONE && !keepUndo) UndoClear(&instance->undo);
  // A conversion that stopped keeps the text in the first set's code page: so does the font.
  if (result != REFLOW_DONE && converting && !IsUnicodeEncodingKind(text->encoding & 0x3F))
    ChangeFontForEncoding(&instance->fontSet, CharsetToEncodingKind(fromCharset), 0);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  ClientPart* client = &instance->client;
  // A configuration change that was put off is delivered now. The flag is cleared first so that it
  // goes out once, and posting lets this call finish before the change is handled.
  if (client->configDeferred) {
    client->configDeferred = 0;
    if (instance->hwndClient) PostMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  }
  return result;
}

void RelayoutClient(EditorInstance* instance, int noUpdate) {
  if (!instance->hwndClient) return;
  RECT before = TextWindowRect(instance);
  LayOutFrame(instance);
  RECT after = TextWindowRect(instance);
  // The bars are brought up to date here only when the layout left the text window's rectangle as
  // it was.
  if (SameRect(before, after)) UpdateScrollBarsAndHBar(instance);
  ClientPart* client = &instance->client;
  // A top-level tab behind its group's front window stays out of view.
  const bool backTab = TabModeOn(instance) && instance->nTabGroup >= 0 && OwnFrontWindow(instance) != instance->hwndFrame;
  // A frame that is still hidden is shown here, but not when it is tabbed, a back tab, on standby,
  // deliberately hidden or started with a show command of 0.
  if (!client->standbyWithoutBars && !IsTabbedWindow(instance) && !backTab && client->hiddenState == 0 && instance->hwndFrame &&
      !IsWindowVisible(instance->hwndFrame) && !instance->fStandby && instance->nShowCmd != 0) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The offset is applied before the window is shown, so it does not appear in one place and
    // then jump; showing it leaves the activation where it is.
    OffsetFromIdenticalWindows(instance, &work);
    AppShowWindow(instance->hwndFrame, SW_SHOWNOACTIVATE);
  }
  if (!instance->fRedrawFrozen && instance->hwndFrame) {
    InvalidateRect(instance->hwndFrame, nullptr, FALSE);
    // With noUpdate the invalidated frame waits for its next paint message instead of being
    // painted before the return.
    if (!noUpdate) UpdateWindow(instance->hwndFrame);
  }
}

void UpdateScrollBarsAndHBar(EditorInstance* instance) { UpdateHScrollBarVisibility(instance); }

namespace {
// The bar is wanted and shown only while a row is wider than the window.
bool BarShownAsNeeded(const EnvFields& env) {
  return env.HorzScrollWanted && (static_cast<uint32_t>(env.SpecialFlags) & SPECIAL_HSCROLL_BY_NEED);
}
}  // namespace

// A bar shown by need requires the widest row even while it is hidden, because that width decides
// when it comes back.
int TracksWidestRow(const EnvFields& env) { return env.HorzScrollShown || BarShownAsNeeded(env) ? 1 : 0; }

void PostLayoutCheck(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  if (!BarShownAsNeeded(env)) return;
  // The flag keeps a run of edits from filling the queue with checks: while one is marked as
  // posted, further calls do nothing.
  if (instance->client.layoutCheckPosted || !instance->hwndClient) return;
  instance->client.layoutCheckPosted = 1;
  // With sent messages (a save-all or exit relay runs) a posted check would land after the
  // window is gone or the relay moved on: the next layout does it.
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (helper && helper->sendToResident) return;
  PostMessageW(instance->hwndClient, WMX_UPDATE_HSCROLL, 0, 0);
}

void UpdateHScrollBarVisibility(EditorInstance* instance) {
  EnvFields& env = Env(instance);
  const ConfigFields& c = Config(instance);
  bool tsv = c.TabMode == 1;
  // Laying out the frame below can lead back into this function, and the guard ends that inner
  // call. It is shared by all windows of the process. These returns come before it is raised, so
  // they need not lower it.
  if (g_hbarRunning || !BarShownAsNeeded(env) || tsv || !instance->hwndClient) return;
  if (instance->fRedrawFrozen) return;
  g_hbarRunning = 1;
  const ViewDrawState& view = instance->view;
  HBarFacts f = {};
  f.shown = env.HorzScrollShown;
  f.allowed = 1;
  f.textAreaHeight = view.geometry.textAreaHeight;
  f.barHeight = GetSystemMetrics(SM_CYHSCROLL);
  f.rowCountKnown = DocumentRowCount(instance) > 0;
  RECT frame = {};
  if (instance->hwndFrame) GetClientRect(instance->hwndFrame, &frame);
  f.frameTallerThanBar = frame.bottom - frame.top > f.barHeight;
  f.wrapFollowsWidth = c.AutoAdjustOrikaeshi == 1;
  f.wrapColumn = c.EffectiveWrapColumn;
  f.visibleColumns = view.geometry.visibleColumns;
  f.widestRow = instance->doc.text.rows ? instance->doc.text.widestRow : INT_MAX;
  f.charWidth = instance->fontSet.charWidth;
  f.hideWhenNeverNeeded = env.HorzScroll2;
  f.freeCursor = c.FreeCursor;
  f.tabMode = c.TabMode;
  f.encodingKind = DocumentEncodingKindOf(instance);
  f.textWidth = f.widestRow == INT_MAX ? 0 : f.widestRow;
  int wanted = HBarWanted(&f);
  if (wanted != f.shown) {
    // The new state is stored before the controls are placed and the frame is laid out, since both
    // go by the bar settings.
    env.HorzScrollShown = static_cast<uint8_t>(wanted);
    PlaceScrollBarControls(instance);
    LayOutFrame(instance);
    // A bar that comes takes the range of the rows it is shown for: hidden, it was given
    // none (an edit that widened a row past the window showed a bar that could not scroll).
    if (wanted) UpdateScrollBars(&instance->view);
    if (instance->hwndFrame) InvalidateRect(instance->hwndFrame, nullptr, FALSE);
  }
  g_hbarRunning = 0;
}

// The result speaks of the number column only: a changed folding margin is applied too but returns
// 0.
int UpdateLineNumberMargin(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  int width = ComputedNumberWidth(instance);
  int changed = width != view->lineNumberWidth;
  view->lineNumberWidth = width;
  const LeftMarginFigures f = MarginFigures(instance);
  view->extraLeftMargin = f.extraMargin;
  view->foldBarX = f.foldBarX;
  view->foldBarRight = f.foldBarRight;
  view->foldBarShown = static_cast<uint8_t>(f.foldBarShown);
  const EnvFields& env = Env(instance);
  const bool binary = DocumentEncodingKindOf(instance) == kBinaryEncoding;
  view->marginDigitClass =
      LineNumberDigitClass(LineNumberCount(DocumentRowCount(instance), env.LeftMarginFlags[3], env.LeftMarginNumber, binary));
  view->leftMargin = width + f.extraMargin;
  // The client size is unchanged; the call makes the view work out its text area again from the
  // new left margin.
  SizeWindowView(instance, view->clientWidth, view->clientHeight);
  return changed;
}

void FollowConfigLayout(EditorInstance* instance) {
  UpdateRulerHeight(instance);
  AdjustWindowForNumberWidth(instance);
  // The rows may start lower (a ruler) or further right (line numbers): the caret with them.
  if (instance->caret.text && instance->caret.fFocus) UpdateCaret(&instance->caret, 0);
}

void UpdateLineNumberWidth(EditorInstance* instance, int reflow, int halfWidth) {
  SettingsPart* part = &instance->config;
  ConfigFields& c = Config(instance);
  // In this mode the column is not fitted to the window; only the effective value is worked out
  // again.
  if (c.TabMode == 1) {
    EffectiveWrapColumn(part, 0);
    return;
  }
  if (TopIconic(instance) || IsDocumentLoading(instance) || instance->client.printHold) return;
  // Rewrapping changes the row count and may cross a digit step: 99000 rows that become 101000
  // need one more character, which narrows the text again. The second pass settles that, and the
  // limit of two keeps the layout from swinging between two widths.
  for (int pass = 0; pass < 2; ++pass) {
    int numberWidth = ComputedNumberWidth(instance);
    const FurtherSettings& fs = instance->config.live.further;
    int hang = c.Kinsoku && fs.ActiveBurasage ? fs.ActiveBurasageWidth : 0;
    int textColumns = instance->view.geometry.textColumns;
    int column = WrapColumnForWidth(instance->view.clientWidth, textColumns, halfWidth, ExtraLeftMargin(instance),
                                    numberWidth, instance->fontSet.charWidth, hang, c.WrapColumn);
    int old = c.EffectiveWrapColumn;
    // The fitted column replaces the configured one in the live settings, and the effective column
    // is derived from it on the next line.
    c.WrapColumn = column;
    EffectiveWrapColumn(part, 0);
    // Without reflow the new column is stored but the rows keep their old breaks; with it, an
    // unchanged column spares the work.
    if (!reflow || c.EffectiveWrapColumn == old) return;
    ReflowWholeDocument(instance);
    RefreshSplitViews(instance);
    UpdateScrollBarsAndHBar(instance);
    if (numberWidth == instance->view.lineNumberWidth) return;
    UpdateLineNumberMargin(instance);
  }
}

// When the number column changes, an untabbed frame is resized by the same amount so that the text
// keeps its columns: from 48 to 56 pixels, the frame becomes 8 wider. Returns 1 when that path was
// taken, 0 when nothing changed or the frame was left alone.
int AdjustWindowForNumberWidth(EditorInstance* instance) {
  if (instance->fRedrawFrozen) return 0;
  ViewDrawState* view = &instance->view;
  int before = view->lineNumberWidth;
  if (!UpdateLineNumberMargin(instance)) return 0;
  int change = view->lineNumberWidth - before;
  const ConfigFields& c = Config(instance);
  if (!IsTabbedWindow(instance)) {
    if (TopIconic(instance)) return 0;
    HWND frame = instance->hwndFrame;
    bool grows = Env(instance).LeftMarginFlags[1] != 0;  // "LeftMargin" bit 1 clear
    bool takingOver = instance->shared.link.helper && instance->shared.link.helper->standbyTakingOver;
    // A maximised frame is not narrowed, as that would take it off its maximised size.
    if (grows && frame && !takingOver && !(IsZoomed(frame) && change < 0)) {
      int cw = instance->fontSet.charWidth;
      int textColumns = cw > 0 ? view->geometry.textAreaWidth / cw : 0;
      // Resizing is needed only when the wrap column and the numbers together fill the text area,
      // or when wrapping follows the window; otherwise the spare room at the right absorbs the
      // change.
      if (static_cast<int64_t>(cw) * c.EffectiveWrapColumn + view->lineNumberWidth >=
              static_cast<int64_t>(cw) * textColumns ||
          c.AutoAdjustOrikaeshi) {
        RECT r;
        GetWindowRect(frame, &r);
        SetWindowPos(frame, nullptr, 0, 0, r.right - r.left + change, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT now;
        GetWindowRect(frame, &now);
        // The frame may not have taken the requested width, so it is measured again; if it did not
        // change, the bars are updated below.
        if (now.right - now.left != r.right - r.left) return 1;
      }
      UpdateScrollBarsAndHBar(instance);
      return 1;
    }
  } else if (c.AutoAdjustOrikaeshi == 1) {
    // A tabbed window keeps its size, so the text is wrapped to the room that is left.
    UpdateLineNumberWidth(instance, 1, 0);
  }
  UpdateScrollBarsAndHBar(instance);
  return 0;
}

void UpdateWebBrowseLayout(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  bool on = env.UseTwnetex && IsWebPageDocument(instance) && (!env.StatusBar || (env.ShowF && env.DockingStatusBar));
  // Called with the state unchanged, this returns early and spares the full relayout.
  if (on == (instance->client.webBrowseLayout != 0)) return;
  // The bars take the stored value for the network browse mode, whose 2 is this layout.
  instance->client.webBrowseLayout = on ? 2 : 0;
  RelayoutClient(instance, 0);
}

void UpdateRulerHeight(EditorInstance* instance) {
  FileTypeFields& m = Config(instance).more;
  // The environment's ruler margins (pixels above and below the scale) widen the strip.
  const uint8_t* ex = Env(instance).ExEnv2;
  instance->client.rulerHeight = RulerStripHeight(&m.Ruler, m.RulerHeight + ex[EXENV2_RULER_TOP_MARGIN],
                                                  ex[EXENV2_RULER_BOTTOM_MARGIN], 0, 0);
  ViewDrawState* view = &instance->view;
  // Before the text window exists only the strip's height is stored.
  if (view->textWindow) SizeWindowView(instance, view->clientWidth, view->clientHeight);
}

void ToggleLineNumbers(EditorInstance* instance) {
  FileTypeFields& m = Config(instance).more;
  // With this flag the toggle belongs to the window alone: it is marked as a change but not saved
  // with the file type.
  if (static_cast<uint32_t>(Env(instance).SpecialFlags) & SPECIAL_VIEW_TOGGLES_WINDOW_ONLY) {
    instance->client.configChanged = 1;
    m.ShowLineNo = !m.ShowLineNo;
  } else {
    m.ShowLineNo = !m.ShowLineNo;
    KeepOrSaveConfig(instance, 1);
  }
  AdjustWindowForNumberWidth(instance);
  if (!TopIconic(instance)) UpdateScrollBarsAndHBar(instance);
  // Comes after the frame has been adjusted, so the wrap column is fitted to the final width.
  if (Config(instance).AutoAdjustOrikaeshi == 1) UpdateLineNumberWidth(instance, 1, 0);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  (void)kCmdToggleLineNumbers;
}

void ToggleRuler(EditorInstance* instance) {
  FileTypeFields& m = Config(instance).more;
  bool marksOnly = (static_cast<uint32_t>(Env(instance).SpecialFlags) & SPECIAL_VIEW_TOGGLES_WINDOW_ONLY) != 0;
  // The ruler switches between 0 and 10, whatever nonzero value it had before. The flip precedes
  // the save so that the new state is the one stored.
  m.Ruler = m.Ruler ? 0 : 10;
  if (marksOnly) instance->client.configChanged = 1;
  else KeepOrSaveConfig(instance, 1);
  UpdateRulerHeight(instance);
  if (!TopIconic(instance)) UpdateScrollBarsAndHBar(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void ApplyOutlineOption(EditorInstance* instance) {
  // The pane is brought in line with the option first, so that the relayout already finds it in
  // its new state.
  ApplyOutlinePane(instance);
  RelayoutClient(instance, 0);
  // The buttons that show the pane, the headline bar and the folding margin, and the
  // headline bar's toggles, follow the option.
  if (ToolbarState* bar = instance->toolbar) {
    RefreshToolbarButton(bar, CMD_OUTLINE_PANE);
    RefreshToolbarButton(bar, CMD_HEADLINE_BAR);
    RefreshToolbarButton(bar, CMD_FOLDING_MARGIN);
  }
  if (HWND toggle = instance->frameLimits.toggleButton) InvalidateRect(toggle, nullptr, FALSE);
}
