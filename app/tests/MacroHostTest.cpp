// The window's macro host: the rows, caret and document state the statements read, and the
// few window routines the instance can already answer.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "window/WindowParts.h"
#include "macro/MacroHost.h"
#include "text/tests/TextTestSupport.h"
#include "app/tests/LocalInstance.h"

namespace {

// The base builds the instance first, then the host record starts zeroed and is filled from it.
// Flags of 0 mean no linked blocks, no InitAppObject and no window, so each test sets by hand just
// the fields its statements read. The base destroys only a frame that OpenWindow made, so a window
// lent by a test is the test's to destroy.
struct MacroHostFixture : LocalInstance {
  MacroHost host{};
  MacroHostFixture() : LocalInstance(0) { FillMacroHost(instance.get(), &host); }
};

// Every row with its line end as the statements see it; the last one without "[EOF]".
TEST(MacroHost, RowsCarryTheirLineEndsAndTheLastHasNoEndMark) {
  MacroHostFixture f;
  TestDoc doc;
  // Three ended lines give four rows: the line end of "cr" opens an empty last row, which the
  // table below expects as {"", 1, 0, 1}.
  doc.AppendLines({{"crlf", ROW_CR | ROW_LF}, {"lf", ROW_LF}, {"cr", ROW_CR}});
  f.instance->view.text = doc.t;
  struct Expected {
    std::string text;
    int endsLine, lineEnd, last;
  };
  // lineEnd is 1 for CR LF, 2 for a line feed alone, 3 for a carriage return alone and 0 for none.
  // endsLine is 1 even in the last row, where lineEnd is 0.
  const Expected expected[] = {{"crlf", 1, 1, 0}, {"lf", 1, 2, 0}, {"cr", 1, 3, 0}, {"", 1, 0, 1}};
  for (uint32_t r = 0; r < 4; ++r) {
    MacroRow row{};
    ASSERT_EQ(1, f.host.row(&f.host, r, &row)) << r;
    // The length counts the text without its line end: 4 for "crlf", whose end shows only in
    // lineEnd.
    EXPECT_EQ(expected[r].text, std::string(row.text, row.length)) << r;
    EXPECT_EQ(expected[r].endsLine, row.endsLine) << r;
    EXPECT_EQ(expected[r].lineEnd, row.lineEnd) << r;
    EXPECT_EQ(expected[r].last, row.last) << r;
  }
  MacroRow row{};
  // Rows count from 0, so 4 is the first index past the end.
  EXPECT_EQ(0, f.host.row(&f.host, 4, &row));

  MacroViewState state;
  f.host.viewState(&f.host, &state);
  EXPECT_EQ(4u, state.rowCount);
  EXPECT_EQ(4, state.lineCount);
  // The document is declared after the fixture and so is destroyed before it; the view lets go of
  // it here.
  f.instance->view.text = nullptr;
  EXPECT_EQ(0, f.host.row(&f.host, 0, &row)) << "a window without a document has no rows";
}

TEST(MacroHost, StateAndRoutinesOfTheInstance) {
  MacroHostFixture f;
  EditorInstance* i = f.instance.get();
  // Three different numbers, so that a row, column or line read from the wrong field shows.
  i->caret.nRow = 7;
  i->caret.nCol = 3;
  i->caret.nLine = 5;
  // The value 2 must come out as two flags of 1: something is selected, and it is a box.
  i->edit.selection = 2;
  i->edit.modified = 1;
  i->edit.encodeByte = 0x43;
  MacroViewState state;
  f.host.viewState(&f.host, &state);
  EXPECT_EQ(7u, state.caretRow);
  EXPECT_EQ(3, state.caretColumn);
  EXPECT_EQ(5, state.lineNumber);
  EXPECT_EQ(1, state.hasSelection);
  EXPECT_EQ(1, state.boxSelection);
  EXPECT_EQ(1, state.modified);
  EXPECT_EQ(0x43, state.encoding);

  // The call returns the mode that stood before it: 0 when switching on, then 1 when switching
  // off.
  EXPECT_EQ(0, f.host.overwriteMode(&f.host, 1));
  EXPECT_EQ(1, f.host.overwriteMode(&f.host, 0));
  EXPECT_EQ(0, i->nOverwriteMode);

  EXPECT_EQ(1, MacroHostAction(&f.host, MACRO_ACT_CLEAR_MODIFIED));
  EXPECT_EQ(0, i->edit.modified);
  EXPECT_EQ(1, MacroHostAction(&f.host, MACRO_ACT_CANCEL_SELECTION));
  EXPECT_EQ(0, i->edit.selection);
  EXPECT_EQ(0, MacroHostAction(&f.host, MACRO_ACT_CANCEL_SELECTION)) << "nothing to cancel";
  EXPECT_EQ(0, MacroHostAction1(&f.host, MACRO_ACT_MOVE_CARET, 0, 0)) << "no view bound yet";
  // The record points at the instance's own settings, not at a copy.
  EXPECT_EQ(&i->config, f.host.settings);
}

// This window's own name comes from its record; a handle that is no editor has none.
TEST(MacroHost, DocumentNamesOfWindows) {
  MacroHostFixture f;
  HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, frame);
  f.instance->hwndFrame = frame;
  strcpy(f.instance->edit.docPath, "C:\\work\\a.txt");
  char name[1040];
  ASSERT_EQ(1, f.host.windowFileName(&f.host, frame, name, sizeof name));
  EXPECT_STREQ("C:\\work\\a.txt", name);
  // An empty path counts as no name: the result is 0, even for the window's own frame.
  f.instance->edit.docPath[0] = 0;
  EXPECT_EQ(0, f.host.windowFileName(&f.host, frame, name, sizeof name));
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, f.host.windowFileName(&f.host, other, name, sizeof name));
  DestroyWindow(other);
  DestroyWindow(frame);
}

// The record is filled once, before the window has its windows and blocks: what the window
// makes, moves or changes later (the frames of tab mode, the linked blocks, the font's code
// page, the macro folder setting) the engine reads as it stands when it asks.
TEST(MacroHost, TheWindowIsReadAsItStandsWhenAsked) {
  MacroHostFixture f;
  EditorInstance* i = f.instance.get();
  EXPECT_EQ(nullptr, MacroHostFrame(&f.host));
  EXPECT_EQ(nullptr, MacroHostHelper(&f.host));
  HWND windows[3];
  for (HWND& w : windows) {
    w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, w);
  }
  i->hwndFrame = windows[0];
  i->hwndClient = windows[1];
  EXPECT_EQ(windows[0], MacroHostFrame(&f.host));
  EXPECT_EQ(windows[1], MacroHostTextWindow(&f.host));
  EXPECT_EQ(windows[0], MacroHostTopWindow(&f.host)) << "not tabbed: the frame is the top window";
  i->hwndTop = windows[2];
  EXPECT_EQ(windows[2], MacroHostTopWindow(&f.host)) << "tabbed: the common frame";
  i->hwndTop = nullptr;
  EXPECT_EQ(windows[0], MacroHostTopWindow(&f.host)) << "out of tab mode again";

  // These blocks also go before the fixture does, so both links are set back to null below.
  std::vector<uint8_t> helper(sizeof(TarnwickSharedMem)), view(sizeof(TarnwickShareMem2ex));
  i->shared.link.helper = reinterpret_cast<TarnwickSharedMem*>(helper.data());
  i->shared.link.view = reinterpret_cast<TarnwickShareMem2ex*>(view.data());
  EXPECT_EQ(i->shared.link.helper, MacroHostHelper(&f.host));
  EXPECT_EQ(i->shared.link.view, MacroHostShared(&f.host));
  i->shared.link.helper = nullptr;
  i->shared.link.view = nullptr;
  EXPECT_EQ(nullptr, MacroHostShared(&f.host));

  i->fontSet.codePage = 936;
  EXPECT_EQ(936u, MacroHostCodePage(&f.host));
  i->fontSet.codePage = 0;
  // A code page of 0 falls back to 932.
  EXPECT_EQ(932u, MacroHostCodePage(&f.host)) << "no font yet";

  char folder[260] = "stale";
  // The folder comes back as stored, with %TEMP% not expanded.
  lstrcpynA(i->config.live.fields.env.MacroPath, "%TEMP%\\macros", 260);
  f.host.macroFolder(&f.host, folder);
  EXPECT_STREQ("%TEMP%\\macros", folder);
  i->config.live.fields.env.MacroPath[0] = 0;
  // The buffer still holds the earlier path, so an empty setting has to overwrite it with an empty
  // string.
  f.host.macroFolder(&f.host, folder);
  EXPECT_STREQ("", folder);
  for (HWND w : windows) DestroyWindow(w);
  // The handles are dead now, so the instance must not carry them into its teardown; hwndTop was
  // cleared above.
  i->hwndFrame = i->hwndClient = nullptr;
}

}  // namespace
