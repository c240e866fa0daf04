// Handing a running macro to another editor window: the record's layout, and a target
// that is busy with a macro of its own, which must not swallow the macro.
#include <gtest/gtest.h>

#include <stddef.h>

#include <algorithm>
#include <string>

#include "../MacroTestSupport.h"
#include "macro/MacroHandOver.h"
#include "platform/Messages.h"

namespace {

int g_handOversAsked = 0;
HWND g_target = nullptr;

// An editor frame of this process that runs a macro of its own: it takes no hand-over.
LRESULT CALLBACK BusyEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMX_MACRO_HANDOVER) {
    ++g_handOversAsked;
    if (wParam) CloseHandle(reinterpret_cast<HANDLE>(wParam));
    return MACRO_HANDOVER_BUSY;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// openfile's new window is the busy editor.
int OpenInBusyEditor(MacroHost*, const char*) {
  SetMacroFollowWindow(g_target);
  return 1;
}

struct BusyTarget : ::testing::Test {
  FakeEditor editor;
  MacroOpenRequest request{};

  void SetUp() override {
    WNDCLASSW c = {};
    c.lpfnWndProc = BusyEditorProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"Tarnwick32Class";
    RegisterClassW(&c);
    g_target = CreateWindowW(L"Tarnwick32Class", L"busy", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                             c.hInstance, nullptr);
    g_handOversAsked = 0;
    editor.host.openRequest = &request;
    editor.host.openElsewhere = OpenInBusyEditor;
  }
  void TearDown() override {
    DestroyWindow(g_target);
    g_target = nullptr;
  }
};

TEST(MacroSwitchInfo, PositionsAreOffsetsFromTheCodeStart) {
  EXPECT_EQ(sizeof(MACRO_SWITCH_INFO), 408u);
  EXPECT_EQ(offsetof(MACRO_SWITCH_INFO, codeMapping), 104u);
  EXPECT_EQ(offsetof(MACRO_SWITCH_INFO, status), 404u);
}

// The sender asks the busy window again, then asks the user; Cancel keeps the macro in
// this window, where it ends: nothing after the open runs anywhere, and the variable
// store is back for the next macro.
TEST_F(BusyTarget, TheSenderKeepsTheMacroAndSaysSo) {
  editor.answers.push_back(IDCANCEL);
  editor.Run("openfile \"x.txt\";\ninsert \"after\";\n");
  EXPECT_GE(g_handOversAsked, 2) << "the busy window was asked once only";
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "No response error at switching macro.");
  EXPECT_EQ(editor.boxes[0].flags & MB_RETRYCANCEL, static_cast<UINT>(MB_RETRYCANCEL));
  for (const std::string& line : editor.log) EXPECT_EQ(line.find("insert after"), std::string::npos) << line;
  EXPECT_EQ(editor.rs.handedOver, 0);
  EXPECT_EQ(editor.running, 0);

  editor.log.clear();
  ASSERT_EQ(editor.Run("#n = 41 + 1;\ninsert str(#n);\n"), 1);
  EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "insert 42"), editor.log.end());
}

}  // namespace
