// The renderer switch: without the library (as under Wine) every view stays on GDI; with
// stand-in libraries of the right and a wrong interface version the switch makes,
// configures, keeps and drops renderer objects.
#include <string>
#include <string.h>

#include "draw/TextRenderer.h"
#include "draw/tests/DrawTestSupport.h"
#include "draw/tests/FontTestSupport.h"
#include "draw/tests/dwrite/FakeRendererLog.h"

namespace {

std::wstring StandIn(int version) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  folder.resize(folder.rfind(L'\\'));
  return folder + L"\\dwrite" + std::to_wstring(version) + L"\\TwDWrite.dll";
}

// Starts each test with the library unloaded. The tests that need a working renderer call
// LoadStandIn; the others stay without a log, so log must not be read there.
struct RendererSwitch : ViewFixture {
  FakeLog* log = nullptr;
  HMODULE pinned = nullptr;
  void SetUp() override {
    ViewFixture::SetUp();
    UnloadTextRendererLibrary();
  }
  void TearDown() override {
    // The renderer's Release function lies inside the library, so the view's object has to go
    // before the library is unloaded. The test's own reference is given up last.
    ReleaseTextRenderer(view);
    ViewFixture::TearDown();
    UnloadTextRendererLibrary();
    if (pinned) FreeLibrary(pinned);
  }
  EnvFields& Env() { return settings->fields.env; }
  // Loads the version-2 stand-in and finds its record.
  void LoadStandIn() {
    ASSERT_EQ(LoadTextRendererLibraryFrom(view, StandIn(2).c_str(), 1), 1);
    // Loading the same path again yields the module already in the process with one more
    // reference. Its record is therefore the one the renderer objects write to, and it stays
    // mapped for as long as log is used.
    pinned = LoadLibraryW(StandIn(2).c_str());
    ASSERT_NE(pinned, nullptr);
    auto logOf = reinterpret_cast<FakeLog* (*)()>(GetProcAddress(pinned, "FakeRendererLog"));
    ASSERT_NE(logOf, nullptr);
    log = logOf();
    // Cleared after the load, so the counts cover only what the test itself causes, and
    // optionChangesOutput starts as 0.
    memset(log, 0, sizeof *log);
  }
};

TEST_F(RendererSwitch, WithoutTheLibraryEveryViewDrawsWithGdi) {
  struct Case {
    uint32_t dwrite;
    int smoothing;
  } cases[] = {{0, 0}, {DWRITE_SMOOTHING, 1}, {DWRITE_ON, 0}, {DWRITE_ON | DWRITE_SMOOTHING, 1}};
  // With no renderer the smoothing bit alone decides view->smoothing; DWRITE_ON by itself leaves
  // it 0. Selecting and recreating must agree on this.
  for (const Case& c : cases) {
    Env().DWrite = static_cast<int32_t>(c.dwrite);
    SelectTextRenderer(view);
    EXPECT_EQ(view->renderer, nullptr) << c.dwrite;
    EXPECT_EQ(view->smoothing, c.smoothing) << c.dwrite;
    RecreateTextRenderer(view);
    EXPECT_EQ(view->renderer, nullptr) << c.dwrite;
    EXPECT_EQ(view->smoothing, c.smoothing) << c.dwrite;
  }
  EXPECT_EQ(LoadTextRendererLibrary(view, 0), 0);
  EXPECT_STREQ(TextRendererVersionText(), "");
  EXPECT_EQ(host.messages, 0) << "a missing library is not an error";
  EXPECT_EQ(host.caretLayouts, 0) << "nothing changed sides";
}

TEST_F(RendererSwitch, AFailedLoadIsTriedAgainOnlyWhenForced) {
  EXPECT_EQ(LoadTextRendererLibrary(view, 0), 0);
  // The path is good this time, yet the earlier failure is remembered and the unforced call
  // answers 0. Only the last argument 1 makes it try again.
  EXPECT_EQ(LoadTextRendererLibraryFrom(view, StandIn(2).c_str(), 0), 0);
  EXPECT_EQ(LoadTextRendererLibraryFrom(view, StandIn(2).c_str(), 1), 1);
  EXPECT_STREQ(TextRendererVersionText(), "fake 2");
}

TEST_F(RendererSwitch, AWrongInterfaceVersionIsRefusedWithAMessage) {
  EXPECT_EQ(LoadTextRendererLibraryFrom(view, StandIn(1).c_str(), 1), 0);
  EXPECT_EQ(host.messages, 1);
  EXPECT_STREQ(TextRendererVersionText(), "");
  EXPECT_EQ(LoadTextRendererLibraryFrom(view, StandIn(1).c_str(), 0), 0);
  EXPECT_EQ(host.messages, 1) << "not loaded and not reported again";
  // Asking for the renderer in the settings does not get round the refusal: the view stays without
  // one.
  Env().DWrite = DWRITE_ON;
  RecreateTextRenderer(view);
  EXPECT_EQ(view->renderer, nullptr);
}

TEST_F(RendererSwitch, TheRendererIsConfiguredFromTheSettings) {
  TW_REQUIRE_FACE(TW_IPA_MINCHO);
  LoadStandIn();
  ASSERT_EQ(MakeFonts(TW_IPA_MINCHO, -16), 1);
  // Packs several settings into one word: the mode from bit 1, two numbers from bits 8 and 12, and
  // the option from bit 16. Mode 3 and option 0x2A arrive unchanged, while 5 and 7 reach the
  // renderer one lower, as 4 and 6.
  Env().DWrite = static_cast<int32_t>(DWRITE_ON | (3u << 1) | (5u << 8) | (7u << 12) | (0x2Au << 16));
  Env().DWriteConfig = 0x1234;
  RecreateTextRenderer(view);
  ASSERT_NE(view->renderer, nullptr);
  EXPECT_EQ(log->created, 1);
  EXPECT_EQ(log->initialised, 1);
  EXPECT_EQ(log->mode, 3);
  EXPECT_EQ(log->a, 4);
  EXPECT_EQ(log->b, 6);
  EXPECT_EQ(log->option, 0x2A);
  EXPECT_EQ(log->started, 1);
  EXPECT_EQ(log->configuration, 0x1234u);
  EXPECT_EQ(log->codePage, fontSet->codePage);
  EXPECT_EQ(log->surfaceHeight, fontSet->rowPitch + 1);
  EXPECT_EQ(log->lastFont, fontSet->viewFont);
  EXPECT_EQ(view->smoothing, 1) << "a renderer always smooths";
  EXPECT_EQ(g_pCurrentRenderer, view->renderer);
  EXPECT_NE(g_pRendererDrawEntries[0], nullptr);
  EXPECT_NE(g_pRendererDrawEntries[0], g_pRendererDrawEntries[1]);
  EXPECT_EQ(host.caretLayouts, 1) << "the widths changed sides";

  // Made again with nothing changed: the object is kept; a changed output still counts.
  RecreateTextRenderer(view);
  EXPECT_EQ(log->created, 1);
  EXPECT_EQ(host.caretLayouts, 1);
  log->optionChangesOutput = 1;
  RecreateTextRenderer(view);
  EXPECT_EQ(log->created, 1);
  EXPECT_EQ(host.caretLayouts, 2);

  // Fonts the set deletes are forgotten by the renderer first.
  DeleteViewFonts(fontSet, nullptr, nullptr);
  EXPECT_GE(log->fontsForgotten, 2);
}

TEST_F(RendererSwitch, WhenGdiMustDrawTheRendererGoes) {
  struct Case {
    const char* name;
    int vertical, dwriteOff, failure;
    int released;  // a failed renderer is forgotten, never called again
  } cases[] = {
      {"vertical writing", 1, 0, 0, 1},
      {"DWrite switched off", 0, 1, 0, 1},
      {"the renderer failed", 0, 0, RENDERER_FAILED, 0},
  };
  LoadStandIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case set, so that a renderer exists again before this case takes it
    // away.
    settings->fields.config.Tategaki[0] = 0;
    g_nRendererFailure = RENDERER_OK;
    Env().DWrite = DWRITE_ON;
    RecreateTextRenderer(view);
    ASSERT_NE(view->renderer, nullptr);
    // The record counts over all cases, so each one compares with its own starting value.
    int releasedBefore = log->released;
    settings->fields.config.Tategaki[0] = static_cast<uint8_t>(c.vertical);
    if (c.dwriteOff) Env().DWrite = 0;
    // Set only after a renderer was made, so the failure concerns a live object that the view has
    // to drop.
    g_nRendererFailure = c.failure;
    RecreateTextRenderer(view);
    EXPECT_EQ(view->renderer, nullptr);
    EXPECT_EQ(g_pCurrentRenderer, nullptr);
    EXPECT_EQ(log->released - releasedBefore, c.released);
  }
  // This is a global and would outlast the test, keeping a failure set for those that follow.
  g_nRendererFailure = RENDERER_OK;
}

TEST_F(RendererSwitch, SuspensionNestsAndResumingMakesANewRenderer) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  LoadStandIn();
  ASSERT_EQ(MakeFonts(TW_IPA_PGOTHIC, -16), 1);
  // The rewrap counts below depend on a proportional font.
  ASSERT_EQ(fontSet->proportional, 1);
  Env().DWrite = DWRITE_ON;
  RecreateTextRenderer(view);
  ASSERT_NE(view->renderer, nullptr);
  // Two suspensions need two resumes. The first already releases the object, so the second adds
  // neither a release nor a rewrap.
  SuspendTextRenderer(view);
  SuspendTextRenderer(view);
  EXPECT_EQ(view->renderer, nullptr);
  EXPECT_EQ(log->released, 1);
  EXPECT_EQ(g_nRenderersSuspended, 1) << "one view, however deep";
  EXPECT_EQ(view->smoothing, 0);
  EXPECT_EQ(host.rewraps, 1) << "proportional rows are measured again with GDI";
  RecreateTextRenderer(view);
  EXPECT_EQ(view->renderer, nullptr) << "not while suspended";
  // Brings the depth from 2 to 1, which still suspends the view; the next resume reaches 0 and
  // makes the second object.
  ResumeTextRenderer(view);
  EXPECT_EQ(view->renderer, nullptr);
  ResumeTextRenderer(view);
  EXPECT_NE(view->renderer, nullptr);
  EXPECT_EQ(log->created, 2);
  EXPECT_EQ(g_nRenderersSuspended, 0);
  EXPECT_EQ(host.rewraps, 2);
  // The depth stays at 0 instead of going to -1, which would unbalance the next suspension.
  ResumeTextRenderer(view);
  EXPECT_EQ(view->rendererSuspend, 0) << "an extra resume is ignored";
}

}  // namespace
