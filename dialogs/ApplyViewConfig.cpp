/*
 * Brings a window in line with changed file-type configuration: fonts, wrap column, colours,
 * outline pane, character set and line breaking, each compared with the snapshot of what was last
 * applied. Some steps first write derived values into the live record, and later comparisons rely
 * on them, so the order is part of the logic. The local flag reflowed carries the fact that the
 * rows were already laid out, which spares a second pass. At the end the configuration and one
 * scroll-bar field enter the snapshot, while other environment differences stay pending for
 * ApplyEnvironment.
 */
#include "dialogs/ApplySettings.h"

#include <string.h>

#include "dialogs/SettingsContext.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "files/EncodingKinds.h"

namespace {

// Raw bytes are compared, so in a text field a difference behind the terminator also counts as a
// change. The macro needs locals named live and applied in scope.
#define CHANGED(path) (memcmp(&live.path, &applied.path, sizeof live.path) != 0)

template <typename F, typename... Args>
void Run(F* op, Args... args) {
  if (op) op(args...);
}

// The wrap column of "maximum column" mode.
constexpr int32_t kMaximumWrapColumn = 4000;

bool IsUnicodeDocument(const EditorInstance* instance) {
  // Only the low six bits of the encoding value select the kind; the bits above them are masked
  // off before the test.
  return IsUnicodeEncodingKind(instance->doc.text.encoding & 0x3F) != 0;
}

// The document holds more than "[EOF]".
bool HasText(const EditorInstance* instance) {
  const TextPageStore* s = &instance->doc.store;
  // The marker itself is 5 characters long. A single row of length 5 is therefore an empty
  // document, "abc[EOF]" with 8 has text, and a second row counts as text whatever the lengths
  // are.
  return instance->doc.text.rows && s->rows &&
         (s->lastRow > 0 || (s->rows[0].flags & ROW_LENGTH_MASK) > 5);
}

}  // namespace

// For example -228 becomes 128 and -100 becomes 0, while 128 and -1 come back unchanged. Values
// from -99 to -1 thus stay negative, and the callers use that to refuse them.
int UnmarkCharset(int charset) { return charset <= -100 ? -charset - 100 : charset; }

int ChangeDocumentCharset(SettingsContext* context, int oldCharset, int newCharset) {
  if (!context || !context->instance) return 0;
  const int from = UnmarkCharset(oldCharset), to = UnmarkCharset(newCharset);
  // Compared after unmarking, so -228 and 128 are the same set and nothing is converted.
  if (from < 0 || to < 0 || from == to) return 0;
  EditorInstance* instance = context->instance;
  const ApplyOps* ops = context->applyOps ? context->applyOps
                        : instance->program     ? instance->program->applyOps
                                                : nullptr;
  return ops && ops->changeDocumentCharset ? ops->changeDocumentCharset(instance, from, to) : 0;
}

// The fields copied are those that make ApplyViewConfig call recreateViewFonts, so a field added
// to that test belongs here too. Once copied they look unchanged to the other steps as well: the
// next ApplyViewConfig will not reflow for a new TabWidth or convert for a new FontCharset.
void NoteViewFontApplied(SettingsContext* context) {
  if (!context || !context->settings) return;
  if (!context->appliedTaken) NoteSettingsApplied(context);
  const ConfigFields& live = context->settings->live.fields.config;
  ConfigFields& applied = context->applied.config;
  memcpy(applied.FontFace, live.FontFace, sizeof applied.FontFace);
  applied.more.FontCharset = live.more.FontCharset;
  applied.more.FontHeight = live.more.FontHeight;
  applied.more.FontPoint = live.more.FontPoint;
  applied.more.FontDecimal = live.more.FontDecimal;
  applied.more.LF = live.more.LF;
  applied.more.CharSpace = live.more.CharSpace;
  applied.TabWidth = live.TabWidth;
  applied.Tategaki[0] = live.Tategaki[0];
  applied.TabMode = live.TabMode;
  memcpy(applied.more.NasciiFont, live.more.NasciiFont, sizeof applied.more.NasciiFont);
  memcpy(applied.more.TabStops, live.more.TabStops, sizeof applied.more.TabStops);
}

int ApplyViewConfig(SettingsContext* context, int charsetConversion, int refreshNow, int fromDialog,
                    int keepOutlineList) {
  if (!context || !context->instance || !context->settings) return 1;
  EditorInstance* instance = context->instance;
  SettingsPart* part = context->settings;
  const ApplyOps* ops = context->applyOps ? context->applyOps
                        : instance->program     ? instance->program->applyOps
                                                : nullptr;
  static const ApplyOps kNone = {};
  if (!ops) ops = &kNone;
  if (!context->appliedTaken) NoteSettingsApplied(context);
  // Not const, unlike applied: the wrap column is written back here, as is the scroll-bar value
  // through env.
  ConfigFields& live = part->live.fields.config;
  const ConfigFields& applied = context->applied.config;
  EnvFields& env = part->live.fields.env;

  // 1, 2
  Run(ops->selectTextRenderer, instance);
  const bool tabColours = CHANGED(Colors[52]) || CHANGED(Colors[61]);
  // 3: the column mode decides whether the horizontal scroll bar is there.
  bool tabsChanged = CHANGED(TabMode);
  if (tabsChanged) {
    // Mode 1 forces the bar on, and other modes return to the user's wish. With HorzScrollWanted
    // 0, entering mode 1 turns HorzScrollShown from 0 to 1 and lays the client out; leaving it
    // turns it back to 0.
    const uint8_t shown = live.TabMode == 1 ? 1 : env.HorzScrollWanted;
    if (shown != env.HorzScrollShown) {
      env.HorzScrollShown = shown;
      Run(ops->relayoutClient, instance);
    }
  } else {
    // The stops need a look only when the mode stayed the same, since a mode change already counts
    // as a tab change.
    tabsChanged = CHANGED(more.TabStops);
  }
  // 4, 5
  if (live.Tategaki[0] || live.more.Dangumi > 1) Run(ops->endDividedView, instance);
  const bool fontChanged = CHANGED(FontFace) || CHANGED(more.FontCharset) || CHANGED(more.FontHeight) ||
                           CHANGED(more.FontPoint) || CHANGED(more.FontDecimal) || CHANGED(more.LF) ||
                           CHANGED(more.CharSpace) || CHANGED(TabWidth) || CHANGED(more.NasciiFont);
  if (CHANGED(Tategaki[0]) || tabsChanged || fontChanged) Run(ops->recreateViewFonts, instance);
  // 6, 7
  if (live.AutoAdjustOrikaeshi == 2) live.WrapColumn = kMaximumWrapColumn;
  EffectiveWrapColumn(part, 0);
  Run(ops->applyLayoutSettings, instance);
  // 8-10: the rows' colours are found again with the configuration's colours.
  if (live.TabMode == 1 && tabsChanged) Run(ops->rewrap, instance);
  Run(ops->forgetColorRows, instance);
  if (CHANGED(Colors)) Run(ops->recolorView, instance);
  // The 10 bytes start at HilightType and run on into the fields laid out behind it, so the order
  // of the record's members there matters.
  if (HilightSettingsDiffer(part) || memcmp(&live.HilightType, &applied.HilightType, 10) != 0)
    Run(ops->invalidateHighlight, instance);
  if (CHANGED(HilightMode) && live.HilightMode == 2) Run(ops->loadDefaultHilight, instance);

  // 11, 12: the outline pane and its list.
  const bool fontOfList = CHANGED(FontFace) || CHANGED(more.ClistFontFace) || CHANGED(more.ClistFontTenths);
  const bool listKind = CHANGED(HilightList) || (CHANGED(Tategaki[0]) && live.HilightList != 0x40000000u);
  // A changed list kind or font closes the pane before it is opened again below; a change of
  // Outline or OutlineBar alone goes straight to openOutlinePane.
  if (listKind || fontOfList) Run(ops->closeOutlinePane, instance);
  if (listKind || fontOfList || CHANGED(Outline) || CHANGED(OutlineBar)) {
    if (ops->openOutlinePane) ops->openOutlinePane(instance, refreshNow);
    if (!keepOutlineList && ops->refreshOutlineList) ops->refreshOutlineList(instance, refreshNow);
  }
  // 13-16
  if (CHANGED(more.FontHeight) || CHANGED(more.FontPoint) || CHANGED(more.FontDecimal) || CHANGED(more.LF)) {
    Run(ops->endDividedView, instance);
    Run(ops->repaintCaretRows, instance);
  }
  Run(ops->clearSearchRange, instance);

  // 17: the character set converts the text where allowed.
  bool reflowed = false;
  const int oldCharset = UnmarkCharset(applied.more.FontCharset), newCharset = UnmarkCharset(live.more.FontCharset);
  // Without charsetConversion, text outside a Unicode encoding is not converted, yet step 19 still
  // lays the rows out again because the sets differ.
  if (oldCharset != newCharset && (charsetConversion || IsUnicodeDocument(instance)) && oldCharset >= 0 &&
      newCharset >= 0 && HasText(instance)) {
    // A conversion that ran counts as the reflow, so step 19 is skipped; if it returns 0, step 19
    // still does the layout.
    if (ops->changeDocumentCharset && ops->changeDocumentCharset(instance, oldCharset, newCharset)) reflowed = true;
  }
  // 18: the line-break rules.
  const bool breaking = CHANGED(Kinsoku) || CHANGED(Burasage) || CHANGED(CRBurasage) || CHANGED(Wordwrap) ||
                        CHANGED(BurasageWidth) || CHANGED(NoDiv) || CHANGED(TKin) || CHANGED(BKin) ||
                        CHANGED(BurasageStr);
  if (breaking) {
    if (fromDialog) Run(ops->dropRecentFileCaches, instance);
    Run(ops->selectKinsokuChars, instance);
    // Evaluated again after the new line-break rules are selected and before
    // CHANGED(EffectiveWrapColumn) is tested below.
    EffectiveWrapColumn(part, 0);
  }
  // 19: the rows are laid out again when anything they are cut by changed (the tab mode and
  // the manual stops too: a tab's width follows them at the same tab width).
  if (!reflowed && (CHANGED(TabWidth) || tabsChanged || CHANGED(WrapColumn) || CHANGED(EffectiveWrapColumn) || CHANGED(more.FontHeight) ||
                    CHANGED(more.FontPoint) || CHANGED(more.FontDecimal) || CHANGED(FontFace) ||
                    CHANGED(more.NasciiFont) || oldCharset != newCharset || CHANGED(more.CorrectLineNo) ||
                    CHANGED(more.Blockquote) || CHANGED(more.BquoteItemized) || CHANGED(BquoteInclude) ||
                    HorzScrollBarShownIn(&part->live.fields) != HorzScrollBarShownIn(&context->applied) || breaking)) {
    if (HasText(instance)) {
      Run(ops->reflowDocument, instance);
      reflowed = true;
    } else {
      // An empty document has nothing to lay out, so only its widths are measured and reflowed
      // stays false.
      Run(ops->recomputeRowWidths, instance);
    }
    Run(ops->endDividedView, instance);
  }
  // 20, 21
  if ((live.AutoAdjustOrikaeshi == 1 && applied.AutoAdjustOrikaeshi != 1) || reflowed || CHANGED(more.Dangumi))
    Run(ops->updateLineNumberWidth, instance);
  // With text in the document a tab mode change was already handled by step 19, so this serves a
  // change of TsvComma alone, or an empty document entering mode 1.
  if (!reflowed && ((CHANGED(TabMode) && live.TabMode == 1) || CHANGED(more.TsvComma)))
    Run(ops->reflowDocument, instance);
  // 22-24
  Run(ops->refreshViewState, instance);
  if (CHANGED(more.RangeEdit) && instance->rangeEditRows.on) Run(ops->reenterRangeEdit, instance);
  if (CHANGED(more.CurLineEx)) Run(ops->repaintCaretRows, instance);
  Run(ops->updateConfigStatusItems, instance);
  if (live.HilightType == 27) Run(ops->invalidateHighlight, instance);
  if (tabColours) {
    Run(ops->updateTitle, instance);
    Run(ops->invalidateTabBar, instance);
  }
  // 25: the configuration is applied; what else of the environment changed is left for
  // ApplyEnvironment (the scroll-bar value just written is this apply's own).
  context->applied.config = live;
  // If this stayed behind, the next ApplyEnvironment would see HorzScrollShown as changed and lay
  // out the client area once more.
  context->applied.env.HorzScrollShown = env.HorzScrollShown;
  return 1;
}

#undef CHANGED
