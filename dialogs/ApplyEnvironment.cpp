/*
 * Brings an editor window in line with changed environment settings by comparing the live record
 * with a snapshot of what was last applied and running table operations for the differences.
 * ApplyOpsOf picks the table, and NoteSettingsApplied takes the snapshot when there is none yet.
 * The order matters: the toolbar and bottom-bar steps report whether the frame needs a new layout,
 * and a later step acts on their answers. The snapshot is renewed last and as a whole,
 * configuration included, so pending configuration changes have to go through ApplyViewConfig
 * first or their differences are lost.
 */
#include "dialogs/ApplySettings.h"

#include <string.h>

#include "dialogs/SettingsContext.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "platform/EnvSwitchBits.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"

namespace {

// A field changed: it differs between the live record and what the window last applied.
#define CHANGED(path) (memcmp(&live.path, &applied.path, sizeof live.path) != 0)
// XOR leaves the bits that differ and the mask keeps those of interest: 0x01 against 0x41 gives
// 0x40, which counts under mask 0x40 but not under mask 0x1.
#define BITS_CHANGED(path, mask) (((live.path ^ applied.path) & (mask)) != 0)

template <typename F, typename... Args>
void Run(F* op, Args... args) {
  if (op) op(args...);
}
// A null entry answers 0, which the callers read as "no new layout needed". Args is deduced from
// the entry and from the arguments, so both must have exactly the same types; a bool for an int
// parameter would not compile, hence the "? 1 : 0" at the calls.
template <typename... Args>
int RunInt(int (*op)(Args...), Args... args) {
  return op ? op(args...) : 0;
}

// TabEdit bits the tab bar is made from: tab mode, button tabs, the mini close button,
// the over-width behaviour, icons, fixed width, close buttons, position, auto hide.
constexpr uint32_t kTabBarBits = 0x1u | 0x2u | 0x10u | 0x800u | 0x1000u | 0x8000u | 0x00FF0000u | 0x06000000u |
                                 0x70000000u | 0x80000000u;
// The same less what changes only the bar's drawing: what a re-layout depends on.
constexpr uint32_t kTabLayoutBits = 0x1u | 0x2u | 0x10u | 0x800u | 0x1000u | 0x8000u | 0x00FF0000u;

}  // namespace

// Environment and configuration are copied together, so a difference still pending in either part
// is no longer seen by the next apply.
void NoteSettingsApplied(SettingsContext* context) {
  if (!context || !context->settings) return;
  context->applied = context->settings->live.fields;
  context->appliedTaken = 1;
}

const ApplyOps* ApplyOpsOf(SettingsContext* context) {
  static const ApplyOps kNone = {};
  // The context's table replaces the program's as a whole: an entry that is null there is skipped,
  // not looked up in the program's table.
  const ApplyOps* ops = context->applyOps                               ? context->applyOps
                        : context->instance && context->instance->program ? context->instance->program->applyOps
                                                                          : nullptr;
  return ops ? ops : &kNone;
}

void ApplyEnvironment(SettingsContext* context, int mode, int suppress) {
  if (!context || mode == APPLY_NOTHING) return;
  EditorInstance* instance = context->instance;
  SettingsPart* part = context->settings;
  if (!instance || !part) return;
  const ApplyOps* ops = ApplyOpsOf(context);
  // Without a snapshot the live values become it, so this call finds no differences and runs just
  // the steps that do not depend on one, plus the bars and the layout when suppress is set.
  if (!context->appliedTaken) NoteSettingsApplied(context);
  // These are references, not copies. context->applied has to keep the old values until the last
  // step; an operation that renewed it midway would hide the remaining differences from the steps
  // after it.
  const EnvFields& live = part->live.fields.env;
  const EnvFields& applied = context->applied.env;
  const ConfigFields& liveConfig = part->live.fields.config;
  const ConfigFields& appliedConfig = context->applied.config;
  const bool host = instance->fResident != 0;

  // 2: what one window does for every process.
  if (mode == APPLY_PROCESS_WIDE) {
    Run(ops->clearEventMacroCache, instance);
    if (CHANGED(Resident)) {
      if (live.Resident) Run(ops->startResident, instance);
      else Run(ops->stopResident, instance);
    }
    // These fields decide where lines break. The same change also reaches reflowDocument further
    // down, but that acts on this window's rows, while this step belongs to the process-wide mode.
    if (CHANGED(Burasage) || CHANGED(CRBurasage) || CHANGED(Wordwrap) || CHANGED(BurasageWidth) || CHANGED(NoDiv) ||
        CHANGED(TKin) || CHANGED(BKin) || CHANGED(BurasageStr))
      Run(ops->dropRecentFileCaches, instance);
    if (BITS_CHANGED(TabEdit, 1u) && !suppress) Run(ops->resetTabGroups, instance);
  }
  // The text store takes its line limit and cache size at every load: a raised limit holds
  // for the next file this window loads (the row-limit notice's advice).
  instance->textHost.maxLine = live.MaxLine;
  instance->textHost.cacheMax = static_cast<uint32_t>(live.CacheMax);
  // 3, 4
  Run(ops->readOpenFilterSpec, instance);
  // Compared as text without regard to case, so a path respelled from "A.dll" to "a.dll" does not
  // reload the library, and bytes behind the terminator do not count as they would with CHANGED.
  if (!host && lstrcmpiA(live.JreDll64, applied.JreDll64) != 0) Run(ops->regexLibraryChanged, instance);

  // 5: the toolbar, only when one of its values changed.
  const bool imagesChanged = CHANGED(TbFlatFlags) || CHANGED(TbFlatSize) || CHANGED(TbFlatNumber) ||
                             CHANGED(UseTbDesignModule) || CHANGED(TbDesignModule);
  const bool toolbarChanged = imagesChanged || CHANGED(TbTarnmbarDll64) || CHANGED(Smart) || CHANGED(Float);
  int toolbarHeightChanged = 0;
  // With suppress set the toolbar is left alone and the height result stays 0; the layout still
  // runs then, because suppress also sets forceBars.
  if (toolbarChanged && !suppress) toolbarHeightChanged = RunInt(ops->applyToolbar, instance, imagesChanged ? 1 : 0, suppress);

  // 6: the tab bar.
  if (BITS_CHANGED(TabEdit, kTabBarBits) || CHANGED(TabEditFontFace) || CHANGED(TabEditFontSize) ||
      BITS_CHANGED(TabEditExWord, 0xFFFu) || CHANGED(TopMarginDot) || CHANGED(LeftMarginFlags[2]) ||
      CHANGED(ExEnv2[3]) || CHANGED(ExEnv2[4]) || CHANGED(XPStyle) || imagesChanged) {
    // Bit 0 of TabEdit decides the direction: while it is set, a listed change makes the bar anew,
    // and once it is clear the bar is removed.
    if (live.TabEdit & 1) Run(ops->recreateTabBar, instance);
    else Run(ops->destroyTabBar, instance);
  }
  // 7, 8
  if (CHANGED(DWrite) || CHANGED(DWriteConfig)) Run(ops->recreateTextRenderer, instance);
  // forceBars does two things: it has the bottom bars rebuilt even when none of their own values
  // changed, and it requests the layout whatever rebuildBottomBars returns.
  const bool forceBars = CHANGED(TwnetexDetail[9]) || suppress;
  int barsNeedLayout = 0;
  if (forceBars || CHANGED(ShowF) || CHANGED(FnFlatNumber) || CHANGED(FnFlatFlag) || CHANGED(StatusBar) ||
      CHANGED(DockingStatusBar) || CHANGED(StatusBarOptions) || CHANGED(StatusBarOrder) || CHANGED(XPStyle))
    barsNeedLayout = RunInt(ops->rebuildBottomBars, instance, forceBars ? 1 : 0);
  // 9-11
  if (liveConfig.Outline && CHANGED(XPStyle)) Run(ops->recreateOutlinePane, instance);
  if (!host && (CHANGED(PosType) || CHANGED(ShowCaps[1]))) Run(ops->relayoutCaretAndFrame, instance);
  if (CHANGED(XPStyle)) Run(ops->destroyThemeWindows, instance);

  // 12: the frame's layout.
  const bool layout =
      CHANGED(HorzScroll2) || CHANGED(HorzScrollShown) || CHANGED(VertScroll) || CHANGED(AutoShrink) ||
      CHANGED(Smart) || CHANGED(LeftMarginFlags[0]) || CHANGED(LeftMarginDot) || CHANGED(Float) ||
      BITS_CHANGED(TabEdit, kTabLayoutBits) || CHANGED(TbFlatFlags) || CHANGED(ShowF) || CHANGED(FnFlatNumber) ||
      CHANGED(FnFlatFlag) || CHANGED(StatusBar) || CHANGED(DockingStatusBar) || CHANGED(StatusBarOptions) ||
      CHANGED(StatusBarOrder) || CHANGED(EditMark) || CHANGED(XPStyle) || CHANGED(CaretKeeps) || CHANGED(ExEnv2[28]) ||
      CHANGED(ExEnv2[29]) || CHANGED(ExEnv2[30]) || CHANGED(ExEnv2[31]) || toolbarHeightChanged || barsNeedLayout ||
      forceBars;
  // One relayoutClient serves all the causes gathered above, so it has to stay behind the toolbar
  // and bottom-bar steps whose results it uses.
  if (layout) Run(ops->relayoutClient, instance);
  else if (CHANGED(ShowF)) Run(ops->layoutFuncKeyBar, instance);
  else if (memcmp(&liveConfig.more.TabRuler, &appliedConfig.more.TabRuler, 1) != 0 || CHANGED(NumWord))
    Run(ops->invalidateFrame, instance);

  // 13-15
  if (CHANGED(HorzScroll2) && live.HorzScroll2) Run(ops->rewrap, instance);
  if (!instance->fRedrawFrozen) Run(ops->invalidateEditor, instance);
  if (!host && CHANGED(ShowCaps[0])) Run(ops->relayoutCaret, instance);

  // 16: the line breaking, which decides the rows.
  const bool breaking = CHANGED(Burasage) || CHANGED(CRBurasage) || CHANGED(Wordwrap) || CHANGED(NoDiv) ||
                        CHANGED(TKin) || CHANGED(BKin) || CHANGED(BurasageStr);
  // Counts only while bit 0 of DWrite is set now. Going from 0x01 to 0x41 changes bit 0x40 and
  // reflows; going from 0x41 to 0x40 clears bit 0, so this test is false although the renderer was
  // made again above.
  const bool directWrite = (live.DWrite & 1) != 0 &&
                           (BITS_CHANGED(DWrite, 0x40u | 0x00FF0000u) || CHANGED(ExEnv2[48]));
  // The line-break fields matter to the rows only with Kinsoku on, so without it their change
  // costs no reflow here.
  if ((liveConfig.Kinsoku && breaking) || directWrite) Run(ops->reflowDocument, instance);

  // 17-19
  if (memcmp(&liveConfig.more.CorrectLineNo, &appliedConfig.more.CorrectLineNo, 1) != 0)
    Run(ops->moveCaretToColumn, instance);
  if (CHANGED(UseRefCopy) || CHANGED(ClipHistOn)) Run(ops->reloadMenu, instance);
  // The files go when one of the three switches changed and they are not all on now. ClipHistOn
  // going from 1 to 0 deletes them; Resident going from 0 to 1 with the other two on does not.
  if (mode == APPLY_PROCESS_WIDE && (CHANGED(Resident) || CHANGED(ClipHistOn) || CHANGED(ClipHistFlags[0])) &&
      !(live.Resident && live.ClipHistOn && live.ClipHistFlags[0]))
    Run(ops->deleteClipHistFiles, instance);

  // 20, 21: titles and the history menus.
  const bool title = CHANGED(FullPath) || CHANGED(IconBasenameOnly) || CHANGED(InactiveBasenameOnly) ||
                     CHANGED(ShrinkPathName) || CHANGED(ShowCharCode) || CHANGED(ShowCharCodeType) ||
                     BITS_CHANGED(SpecialFlags, 0x10000000);
  const bool history = CHANGED(FileCaseSense) || CHANGED(FileHist) || CHANGED(FileHistShowingNumber) ||
                       CHANGED(FileHistShowingFlag);
  // A history change refreshes the title as well, but a title change leaves the history menus as
  // they are.
  if (title || history) Run(ops->updateTitle, instance);
  if (history) Run(ops->rebuildHistoryMenus, instance);

  // 22-24
  if (CHANGED(ShowCaps[0])) Run(ops->redrawFrame, instance);
  if (CHANGED(SpecialFlags)) Run(ops->updateFontCodePage, instance);
  if (CHANGED(DontMoveCur) && instance->caret.text) Run(ops->moveCaretToColumn, instance);

  // 26: drops the other way: the old way is undone first by the op.
  if (CHANGED(DragDropClear[0]) && ops->switchDropTarget) ops->switchDropTarget(instance, live.DragDropClear[0]);
  // 27, 28
  if (imagesChanged) Run(ops->updateWindowIcon, instance);
  if (toolbarChanged && live.Float && live.Smart) Run(ops->resetToolbarSearchBox, instance);
  // Tests the current value, not a change, so it runs at every apply while the type is 27.
  if (liveConfig.HilightType == 27) Run(ops->invalidateHighlight, instance);

  // 30-32
  if (!host) {
    // The rows are measured while the bar stands or may be shown as needed.
    if (HorzScrollBarShownIn(&part->live.fields) != HorzScrollBarShownIn(&context->applied) ||
        BITS_CHANGED(SpecialFlags, SPECIAL_HSCROLL_BY_NEED))
      Run(ops->recomputeRowWidths, instance);
    // Kept behind recomputeRowWidths; a change of SPECIAL_HSCROLL_BY_NEED triggers both steps.
    if (CHANGED(HorzScrollWanted) || BITS_CHANGED(SpecialFlags, SPECIAL_HSCROLL_BY_NEED)) Run(ops->updateHScrollBar, instance);
  }
  if (BITS_CHANGED(TabEditEx2, 0x10u)) Run(ops->updateTabWindowIcon, instance);
  if (CHANGED(FindMarkerColors)) Run(ops->refreshFindMarkers, instance);

  // 33: what is applied now.
  context->applied = part->live.fields;
}

#undef CHANGED
#undef BITS_CHANGED
