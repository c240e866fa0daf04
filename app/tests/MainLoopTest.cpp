#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "text/tests/TextIoTestSupport.h"
#include "app/tests/LocalInstance.h"
#include "window/WindowProcs.h"

namespace {

IoHarness* g_harness;
int g_timerTicks;
DWORD g_deadline;

// Ends the loop once the load has finished (or, failing that, after half a minute);
// counts the messages the loop let through.
void CALLBACK QuitWhenLoaded(HWND, UINT, UINT_PTR, DWORD) {
  ++g_timerTicks;
  if (!g_harness->load.loading) PostQuitMessage(7);
  else if ((int)(GetTickCount() - g_deadline) > 0) PostQuitMessage(1);
}

std::string NumberedLines(int count, const char* ending) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line " + std::to_string(i) + " \x82\xA0\x82\xA2" + ending;
  return s;
}

// The window's loop takes the load's pieces between messages: the document ends up whole,
// the timer's messages went through while it loaded, and WM_QUIT still ends the loop.
TEST(MainLoop, DrivesARunningLoadBetweenMessages) {
  LocalInstance instance(LocalInstance::kAppObject);
  ASSERT_TRUE(instance.Ready());

  std::string path = TempFolder() + "mainloop.txt";
  std::string bytes = NumberedLines(400000, "\r\n");
  ASSERT_TRUE(WriteBytes(path, bytes));

  IoHarness h;
  CloseHandle(h.event);
  h.event = instance->hLoadEvent;   // the window's open code hands the reader the instance's event
  ASSERT_TRUE(OpenFileMan(&h.reader, path.c_str(), FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 1, 0, nullptr));
  h.load.text = h.doc.t;
  h.load.reader = &h.reader;
  h.load.event = h.event;
  h.load.settings = &h.settings;
  h.load.hooks = &h.hooks;
  h.load.path = path.c_str();
  h.load.requestedEncoding = ENC_SJIS;
  ASSERT_EQ(1, LoadFileIntoText(&h.load, 0, 1));
  ASSERT_TRUE(h.load.loading) << "the file is large enough to load in steps";
  instance->pLoad = &h.load;

  g_harness = &h;
  g_timerTicks = 0;
  g_deadline = GetTickCount() + 30000;
  UINT_PTR timer = SetTimer(nullptr, 0, 1, QuitWhenLoaded);
  int code = RunMessageLoop(instance.get(), nullptr);
  KillTimer(nullptr, timer);
  instance->pLoad = nullptr;
  h.event = nullptr;   // the instance closes its own event

  EXPECT_EQ(7, code);
  EXPECT_GT(g_timerTicks, 0);
  EXPECT_EQ(0, h.load.loading);
  EXPECT_TRUE(h.doc.Text() == NumberedLines(400000, "\n"));
  EXPECT_EQ("", h.doc.Check());
  DeleteFileA(path.c_str());
}

UINT g_lastSeen;
LRESULT CALLBACK NoteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_KEYFIRST && message <= WM_LBUTTONDOWN) g_lastSeen = message;
  return DefWindowProcW(window, message, wParam, lParam);
}

// While the key-forwarding count stands, keys and the caret blink never reach a window that
// is no tab (nothing to hand them to); a click goes through and ends the count.
TEST(MainLoop, AKeyForwardingCountHoldsKeysBackUntilAClick) {
  LocalInstance instance;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = NoteMessage;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TwNoteMessages";
  RegisterClassW(&wc);
  HWND target = CreateWindowW(L"TwNoteMessages", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(target, nullptr);
  instance->client.keyForwardCount = 2;
  const struct {
    UINT message;
    bool reaches;
    int32_t countAfter;
  } steps[] = {
      {WM_KEYDOWN, false, 2}, {WM_CHAR, false, 2}, {WM_SYSKEYDOWN, false, 2}, {0x118, false, 2},
      {WM_MOUSEMOVE, true, 2}, {WM_LBUTTONDOWN, true, 0}, {WM_KEYDOWN, true, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    g_lastSeen = 0;
    MSG msg = {target, step.message, 0, 0};
    DispatchEditorMessage(instance.get(), &msg);
    EXPECT_EQ(g_lastSeen == step.message, step.reaches);
    EXPECT_EQ(instance->client.keyForwardCount, step.countAfter);
  }
  DestroyWindow(target);
}

}  // namespace
