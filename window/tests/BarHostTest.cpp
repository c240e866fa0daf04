// The record the bars reach the window through: an instance the program makes holds it,
// and the window leaves none of its slots null (a slot added without a function to fill
// it would crash the first bar that calls it).
#include <gtest/gtest.h>
#include <stddef.h>
#include <memory>

#include "app/InstanceLife.h"
#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "window/WindowBars.h"

namespace {

struct Slot {
  const char* name;
  size_t offset;
};
#define SLOT(name) {#name, offsetof(BarHost, name)}
const Slot kSlots[] = {
    SLOT(executeCommand),     SLOT(keyToCommand),       SLOT(commandKeyText),
    SLOT(unrecordCommand),    SLOT(macroRunning),       SLOT(macroRun),
    SLOT(canPasteText),       SLOT(scrollLinked),       SLOT(cancelSelection),
    SLOT(showSelectionChange), SLOT(windowSearch),     SLOT(sizeWindowView),
    SLOT(applyViewFontSize),  SLOT(relayoutClient),    SLOT(updateLineNumberMargin),
    SLOT(keepOrSaveViewConfig), SLOT(refreshDocumentIcon), SLOT(textBackgroundColor),
    SLOT(paintTextAtPlace),   SLOT(paintTextPicture),   SLOT(outlinePaneMenu),
    SLOT(outlinePaneCommand), SLOT(outlineHeadline),    SLOT(separateTab),
    SLOT(compareResultShown), SLOT(closeCompareDisplay), SLOT(goColorMarker),
    SLOT(showLastGrepStatus), SLOT(boxCompletion),
    SLOT(refreshVisibleOutline),
};
#undef SLOT
// A slot added to the record needs its line above.
static_assert(sizeof(BarHost) == sizeof kSlots / sizeof kSlots[0] * sizeof(void (*)()), "every slot listed");

TEST(BarHost, AnInstanceOfTheProgramReachesTheWindowThroughEverySlot) {
  auto instance = std::make_unique<EditorInstance>();
  ConstructEditorInstance(instance.get());
  ASSERT_EQ(instance->bars, WindowBarHost());
  const auto* bytes = reinterpret_cast<const unsigned char*>(instance->bars);
  for (const Slot& s : kSlots) {
    void (*slot)() = nullptr;
    memcpy(&slot, bytes + s.offset, sizeof slot);
    EXPECT_NE(slot, nullptr) << s.name;
  }
}

}  // namespace
