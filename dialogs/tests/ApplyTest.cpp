// Applying a changed environment or configuration to one window: only the steps whose
// settings changed run, in their order, and a second apply of the same values runs none.
// The steps are a table of fakes that write down their names.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/ApplySettings.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "shell/EditorInstance.h"

namespace {

// The one log the fakes write to. It is global because the fakes are lambdas that capture nothing.
// It outlives a single test, so each test empties it before its first check.
std::vector<std::string> g_calls;

// The fake ignores its arguments and does no window work. #name turns the member's own name into
// the logged text, so the expected lists below must spell the steps exactly as the ApplyOps
// members are spelled.
#define STEP(name) [](EditorInstance*) { g_calls.push_back(#name); }
#define STEP_INT(name) [](EditorInstance*, int) { g_calls.push_back(#name); }

// Builds a full table of fakes. The table starts value-initialized, so a member with no line here
// stays empty and logs nothing; a step added to ApplyOps needs its own line here before the tests
// can see it.
ApplyOps CountingOps() {
  ApplyOps ops = {};
  ops.clearEventMacroCache = STEP(clearEventMacroCache);
  ops.startResident = STEP(startResident);
  ops.stopResident = STEP(stopResident);
  ops.dropRecentFileCaches = STEP(dropRecentFileCaches);
  ops.resetTabGroups = STEP(resetTabGroups);
  ops.readOpenFilterSpec = STEP(readOpenFilterSpec);
  ops.regexLibraryChanged = STEP(regexLibraryChanged);
  // Written out because this step takes two numbers and returns a result, which neither macro
  // covers.
  ops.applyToolbar = [](EditorInstance*, int, int) {
    g_calls.push_back("applyToolbar");
    return 0;
  };
  ops.recreateTabBar = STEP(recreateTabBar);
  ops.destroyTabBar = STEP(destroyTabBar);
  ops.recreateTextRenderer = STEP(recreateTextRenderer);
  ops.rebuildBottomBars = [](EditorInstance*, int) {
    g_calls.push_back("rebuildBottomBars");
    return 0;
  };
  ops.recreateOutlinePane = STEP(recreateOutlinePane);
  ops.relayoutCaretAndFrame = STEP(relayoutCaretAndFrame);
  ops.destroyThemeWindows = STEP(destroyThemeWindows);
  ops.relayoutClient = STEP(relayoutClient);
  ops.layoutFuncKeyBar = STEP(layoutFuncKeyBar);
  ops.invalidateFrame = STEP(invalidateFrame);
  ops.rewrap = STEP(rewrap);
  ops.invalidateEditor = STEP(invalidateEditor);
  ops.relayoutCaret = STEP(relayoutCaret);
  ops.reflowDocument = STEP(reflowDocument);
  ops.moveCaretToColumn = STEP(moveCaretToColumn);
  ops.reloadMenu = STEP(reloadMenu);
  ops.deleteClipHistFiles = STEP(deleteClipHistFiles);
  ops.updateTitle = STEP(updateTitle);
  ops.rebuildHistoryMenus = STEP(rebuildHistoryMenus);
  ops.redrawFrame = STEP(redrawFrame);
  ops.updateFontCodePage = STEP(updateFontCodePage);
  ops.switchDropTarget = STEP_INT(switchDropTarget);
  ops.updateWindowIcon = STEP(updateWindowIcon);
  ops.resetToolbarSearchBox = STEP(resetToolbarSearchBox);
  ops.invalidateHighlight = STEP(invalidateHighlight);
  ops.recomputeRowWidths = STEP(recomputeRowWidths);
  ops.updateHScrollBar = STEP(updateHScrollBar);
  ops.updateTabWindowIcon = STEP(updateTabWindowIcon);
  ops.refreshFindMarkers = STEP(refreshFindMarkers);
  ops.selectTextRenderer = STEP(selectTextRenderer);
  ops.forgetColorRows = STEP(forgetColorRows);
  ops.endDividedView = STEP(endDividedView);
  ops.recreateViewFonts = STEP(recreateViewFonts);
  ops.applyLayoutSettings = STEP(applyLayoutSettings);
  ops.closeOutlinePane = STEP(closeOutlinePane);
  ops.openOutlinePane = STEP_INT(openOutlinePane);
  ops.refreshOutlineList = STEP_INT(refreshOutlineList);
  ops.loadDefaultHilight = STEP(loadDefaultHilight);
  ops.repaintCaretRows = STEP(repaintCaretRows);
  ops.clearSearchRange = STEP(clearSearchRange);
  // Returns 1, the result CharsetTest expects back from ChangeDocumentCharset when a real change
  // is made.
  ops.changeDocumentCharset = [](EditorInstance*, int, int) {
    g_calls.push_back("changeDocumentCharset");
    return 1;
  };
  ops.selectKinsokuChars = STEP(selectKinsokuChars);
  ops.updateLineNumberWidth = STEP(updateLineNumberWidth);
  ops.refreshViewState = STEP(refreshViewState);
  ops.reenterRangeEdit = STEP(reenterRangeEdit);
  ops.updateConfigStatusItems = STEP(updateConfigStatusItems);
  ops.invalidateTabBar = STEP(invalidateTabBar);
  return ops;
}

// Steps that run on every call: left out of the comparisons.
const std::set<std::string> kEveryCall = {"clearEventMacroCache", "readOpenFilterSpec", "invalidateEditor",
                                          "selectTextRenderer",   "applyLayoutSettings", "clearSearchRange",
                                          "forgetColorRows",
                                          "refreshViewState",     "updateConfigStatusItems"};

// Returns the logged steps without the every-call ones and empties the log, so call it exactly
// once after each apply: a second call returns nothing. A log of clearEventMacroCache,
// updateTitle, clearSearchRange comes back as just updateTitle. A missing every-call step goes
// unnoticed by these comparisons.
std::vector<std::string> Rebuilt() {
  std::vector<std::string> steps;
  for (const std::string& s : g_calls)
    if (!kEveryCall.count(s)) steps.push_back(s);
  g_calls.clear();
  return steps;
}

// Puts a space between steps but none in front, so no steps at all gives "", which is how the
// tables write "nothing ran". Joining keeps the order, so a right set of steps in a wrong order
// still fails.
std::string Joined(const std::vector<std::string>& steps) {
  std::string text;
  for (const std::string& s : steps) text += (text.empty() ? "" : " ") + s;
  return text;
}

// One row of a table. Rows are not independent: each change is made on top of the live settings
// the rows before it left behind.
struct ApplyCase {
  const char* what;
  // Handed to ApplyEnvironment. The configuration test fills in 0 and never reads it.
  int mode;
  // Edits the live fields in place. Most rows flip a value instead of setting it, so the result
  // differs from what was applied last, whatever that was.
  std::function<void(SettingsFields&)> change;
  const char* steps;   // the steps in their order, every-call steps left out
};

}  // namespace

class ApplyTest : public ::testing::Test {
 protected:
  // The order matters: the fakes go in first, then the present settings are noted as applied, then
  // the log is emptied. The "nothing" rows rely on this, since they expect no step from settings
  // nobody has touched.
  void SetUp() override {
    ops = CountingOps();
    context = kit.context();
    ASSERT_NE(nullptr, context);
    // The context holds the address of the fixture's table, not a copy, so the table has to live
    // as long as applies are made.
    context->applyOps = &ops;
    NoteSettingsApplied(context);
    g_calls.clear();
  }
  // A reference into the instance's own settings: writing through it is the change that the next
  // apply has to discover.
  SettingsFields& Live() { return kit.get()->config.live.fields; }
  KitInstance kit;
  ApplyOps ops;
  SettingsContext* context = nullptr;
};

TEST_F(ApplyTest, TheEnvironmentRunsOnlyTheStepsOfWhatChangedAndOnlyOnce) {
  // Row order carries meaning. "resident off" is a change only because the row before switched it
  // on. The plain row then switches it on again without a step, and the process-wide tab row after
  // it lists no startResident, so the skipped change must not turn up later. Likewise "tab mode
  // off" needs the tab bit set by the row above it.
  const ApplyCase cases[] = {
      {"nothing", APPLY_PROCESS_WIDE, [](SettingsFields&) {}, ""},
      {"resident on", APPLY_PROCESS_WIDE, [](SettingsFields& f) { f.env.Resident = 1; },
       "startResident deleteClipHistFiles"},
      {"resident off", APPLY_PROCESS_WIDE, [](SettingsFields& f) { f.env.Resident = 0; },
       "stopResident deleteClipHistFiles"},
      {"resident, in a window answering the broadcast", APPLY_PLAIN, [](SettingsFields& f) { f.env.Resident = 1; }, ""},
      {"tab mode", APPLY_PROCESS_WIDE, [](SettingsFields& f) { f.env.TabEdit ^= 1u; },
       "resetTabGroups recreateTabBar relayoutClient"},
      {"tab mode off", APPLY_PLAIN, [](SettingsFields& f) { f.env.TabEdit &= ~1u; }, "destroyTabBar relayoutClient"},
      {"toolbar", APPLY_PLAIN, [](SettingsFields& f) { f.env.Smart = !f.env.Smart; }, "applyToolbar relayoutClient"},
      {"reference copy", APPLY_PLAIN, [](SettingsFields& f) { f.env.UseRefCopy = !f.env.UseRefCopy; }, "reloadMenu"},
      {"full path in titles", APPLY_PLAIN, [](SettingsFields& f) { f.env.FullPath = !f.env.FullPath; }, "updateTitle"},
      {"drops", APPLY_PLAIN, [](SettingsFields& f) { f.env.DragDropClear[0] = !f.env.DragDropClear[0]; },
       "switchDropTarget"},
      {"line breaking with kinsoku", APPLY_PROCESS_WIDE,
       [](SettingsFields& f) {
         // Set outright, not flipped, so the condition in the row's label holds whatever the value
         // was before.
         f.config.Kinsoku = 1;
         f.env.Burasage = !f.env.Burasage;
       },
       "dropRecentFileCaches reflowDocument"},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(Live());
    ApplyEnvironment(context, c.mode, 0);
    EXPECT_EQ(c.steps, Joined(Rebuilt()));
    // Nothing was changed in between, so this run shows that the first apply noted the new values
    // as applied. Rebuilt has already emptied the log, so only the second run is compared.
    ApplyEnvironment(context, c.mode, 0);
    EXPECT_EQ("", Joined(Rebuilt())) << "the second apply rebuilds nothing";
  }
  // Leaves a toolbar change waiting, so that the next call has something it could wrongly act on.
  Live().env.Smart = !Live().env.Smart;
  ApplyEnvironment(context, APPLY_NOTHING, 0);
  // Looks at the raw log instead of Rebuilt: in this mode even the every-call steps must stay
  // away.
  EXPECT_TRUE(g_calls.empty()) << "mode 2 does nothing";
  // The same toolbar change with the last argument 1. The "toolbar" row gave applyToolbar
  // relayoutClient; here rebuildBottomBars stands in place of applyToolbar.
  ApplyEnvironment(context, APPLY_PLAIN, 1);
  EXPECT_EQ("rebuildBottomBars relayoutClient", Joined(Rebuilt()))
      << "suppressed: no toolbar, the bars and the client laid out again";
}

TEST_F(ApplyTest, AConfigurationRunsOnlyTheStepsOfWhatChangedAndOnlyOnce) {
  // The tab stop row leaves TabWidth alone and still expects the same three steps as the width
  // row, so the stops must be compared in their own right.
  const ApplyCase cases[] = {
      {"nothing", 0, [](SettingsFields&) {}, ""},
      {"outline", 0, [](SettingsFields& f) { f.config.Outline = !f.config.Outline; },
       "openOutlinePane refreshOutlineList"},
      {"tab width, an empty document", 0, [](SettingsFields& f) { f.config.TabWidth += 2; },
       "recreateViewFonts recomputeRowWidths endDividedView"},
      {"manual tab stops at the same width", 0, [](SettingsFields& f) { f.config.more.TabStops[0] += 3; },
       "recreateViewFonts recomputeRowWidths endDividedView"},
      {"range edit, not in range edit", 0, [](SettingsFields& f) { f.config.more.RangeEdit ^= 1u; }, ""},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(Live());
    ApplyViewConfig(context, 0, 0, 0, 0);
    EXPECT_EQ(c.steps, Joined(Rebuilt()));
    ApplyViewConfig(context, 0, 0, 0, 0);
    EXPECT_EQ("", Joined(Rebuilt())) << "the second apply rebuilds nothing";
  }
  // A configuration's apply leaves an environment change for the environment's apply.
  Live().env.FullPath = !Live().env.FullPath;
  // If this call noted the title setting as applied, the environment's apply below would find no
  // difference and updateTitle would be missing.
  ApplyViewConfig(context, 0, 0, 0, 0);
  // The result is dropped on purpose; the call only empties the log, so the next comparison holds
  // the environment's steps alone.
  Rebuilt();
  ApplyEnvironment(context, APPLY_PLAIN, 0);
  EXPECT_EQ("updateTitle", Joined(Rebuilt()));
}

TEST(CharsetTest, MarkedSetsAreUnmarkedAndOnlyRealChangesConvert) {
  // The marked rows fit plain = -100 - marked: -228 gives 128 and -102 gives 2. Values above -100,
  // including -1 for no set, come back unchanged.
  const struct {
    int marked, plain;
  } marks[] = {{-100, 0}, {-228, 128}, {-102, 2}, {128, 128}, {0, 0}, {-1, -1}};
  for (auto& m : marks) EXPECT_EQ(m.plain, UnmarkCharset(m.marked)) << m.marked;

  KitInstance kit;
  ApplyOps ops = CountingOps();
  kit.context()->applyOps = &ops;
  // The log is shared with the other tests, and the checks below count its raw entries.
  g_calls.clear();
  EXPECT_EQ(0, ChangeDocumentCharset(kit.context(), 128, 128)) << "the same set";
  EXPECT_EQ(0, ChangeDocumentCharset(kit.context(), -1, 128)) << "no set";
  EXPECT_EQ(0, ChangeDocumentCharset(kit.context(), -228, 128)) << "the same set, marked";
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(1, ChangeDocumentCharset(kit.context(), -228, 0));
  // One entry over all four calls: the three refused ones logged nothing, and the real change,
  // -228 read as 128 against 0, ran a single step.
  EXPECT_EQ(1u, g_calls.size());
}
