#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "text/tests/TextIoTestSupport.h"
#include "app/tests/LocalInstance.h"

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

}  // namespace
