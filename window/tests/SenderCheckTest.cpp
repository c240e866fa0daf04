// Which sender a window believes: an acting message counts only when a process of the
// editor's program file sends it the way an editor does, and a message whose parameters
// point into the sender's memory only when code of this process sends it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "app/tests/EditorTestSupport.h"
#include "shell/SenderCheck.h"
#include "app/tests/LocalInstance.h"

namespace {

constexpr UINT kActing = WMX_CLOSE_DISCARD;
constexpr LRESULT kObeyed = 41, kRefused = 42;

// The receiving side: a frame of an instance whose window table is a local block.
struct Receiver {
  LocalInstance instance{0};
  HWND window = nullptr;
  UINT lastMessage = 0;

  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (self && message == kActing) {
      self->lastMessage = message;
      return IsMessageFromEditor(self->instance.get(), message) ? kObeyed : kRefused;
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }

  Receiver() {
    instance->shared.link.view = instance.view();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SenderCheckReceiver";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    instance->hwndFrame = window;
  }
  ~Receiver() { DestroyWindow(window); }
};

std::wstring ChildPath() { return BinFolder() + L"\\WindowSenderChild.exe"; }

// Runs the child while this thread answers what it is sent; the child's exit code.
DWORD RunChild(const std::wstring& mode, HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  std::wstring line = L"\"" + ChildPath() + L"\" " + mode + L" " +
                      std::to_wstring(reinterpret_cast<uintptr_t>(target)) + L" " + std::to_wstring(message) + L" " +
                      std::to_wstring(wParam) + L" " + std::to_wstring(lParam);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, BinFolder().c_str(), &si, &pi))
    return 0xDEAD;
  DWORD start = GetTickCount();
  for (;;) {
    DWORD woke = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (woke == WAIT_OBJECT_0 || GetTickCount() - start > 30000) break;
  }
  // A posted message waits in this thread's queue until it is dispatched.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  DWORD code = 0xDEAD;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

class SenderCheck : public ::testing::Test {
 protected:
  void TearDown() override { SetEditorProgramPathForTest(nullptr); }
};

TEST_F(SenderCheck, AnActingMessageCountsOnlyFromAnEditorSendingAsOne) {
  Receiver receiver;
  struct Case {
    const char* name;
    const wchar_t* mode;
    bool sameProgram;
    DWORD answer;
  } cases[] = {
      {"an editor's send", L"editor", true, kObeyed},
      {"a plain send of the same program", L"plain", true, kRefused},
      {"a plain send after an editor's send elsewhere", L"claim-other", true, kRefused},
      {"an editor's send from another program file", L"editor", false, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEditorProgramPathForTest(c.sameProgram ? ChildPath().c_str() : L"C:\\nowhere\\Vessa.exe");
    EXPECT_EQ(RunChild(c.mode, receiver.window, kActing, 0, 0), c.answer);
  }
}

TEST_F(SenderCheck, APostedActingMessageIsRefused) {
  Receiver receiver;
  SetEditorProgramPathForTest(ChildPath().c_str());
  EXPECT_EQ(RunChild(L"post", receiver.window, kActing, 0, 0), 0u);
  EXPECT_EQ(receiver.lastMessage, kActing) << "the posted message did not arrive";
  // The answer of a posted message is lost; ask the same thing in this thread's own way.
  EXPECT_EQ(IsMessageFromEditor(receiver.instance.get(), kActing), 0);
}

TEST_F(SenderCheck, AQuestionAboutAnotherMessageOrWindowIsNotClaimed) {
  // Nothing is being sent from this process: no question is answered yes.
  EXPECT_EQ(AnswerSenderQuestion(kActing, reinterpret_cast<LPARAM>(GetDesktopWindow())), 0);
  EXPECT_EQ(AnswerSenderQuestion(kActing, 0), 0);
}

// The pointer-carrying messages: in this process through SendInProcess, else refused.
TEST_F(SenderCheck, PointersAreBelievedOnlyFromThisProcess) {
  static std::atomic<int> seen{-1};
  struct Target {
    static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WMX_GET_COMMAND_NAME) {
        seen = IsInProcessSend(message, wParam, lParam);
        return 0;
      }
      return DefWindowProcW(w, message, wParam, lParam);
    }
  };
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Target::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SenderCheckPointerTarget";
  RegisterClassW(&wc);
  HWND target = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  char buffer[64];
  LPARAM pointer = reinterpret_cast<LPARAM>(buffer);

  std::thread other([&] { SendInProcess(target, WMX_GET_COMMAND_NAME, 7, pointer); });
  while (seen < 0) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    else Sleep(1);
  }
  other.join();
  EXPECT_EQ(seen, 1) << "another thread of this process";

  seen = -1;
  std::thread plain([&] { SendMessageW(target, WMX_GET_COMMAND_NAME, 7, pointer); });
  while (seen < 0) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    else Sleep(1);
  }
  plain.join();
  EXPECT_EQ(seen, 0) << "a plain send";

  seen = -1;
  EXPECT_EQ(RunChild(L"plain", target, WMX_GET_COMMAND_NAME, 7, pointer), 0u);
  EXPECT_EQ(seen, 0) << "another process with the same values";
  DestroyWindow(target);
}

}  // namespace
