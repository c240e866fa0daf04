// Tab mode puts an editor's frame (a window of its process) inside a common frame of the
// resident process. Some systems show nothing of such a child's drawing inside the other
// process's window (Wine 8; the tab-mode screen tests look at it where it shows), but it
// must exist there all the same: its parent, its place, its messages, the joined input of
// the two threads and its own picture in a memory DC of its process. Where the system shows
// it, the screen shows it at its place too, with the control its process moved under it.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "window/tests/OtherProcessScreen.h"

namespace {

constexpr UINT kPrintQuery = WM_USER + 1;
constexpr UINT kParentQuery = WM_USER + 2;

bool WaitUntil(DWORD ms, bool (*done)(void*), void* context) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done(context)) return true;
    Sleep(10);
  } while (GetTickCount() - start < ms);
  return false;
}

}  // namespace

TEST(TabReparent, AChildOfAnotherProcessStandsInTheFrameAndAnswers) {
  std::string why;
  const bool screen = OtherProcessChildShows(&why);
  HWND frame = CreateWindowExW(0, L"STATIC", L"common", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 600, 400,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  WCHAR hex[32];
  swprintf(hex, 32, L" %llx paint", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frame)));
  std::wstring line = L"\"" + BinFolder() + L"\\TabReparentChild.exe\"" + hex;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  struct Found {
    HWND frame, child;
  } found = {frame, nullptr};
  ASSERT_TRUE(WaitUntil(10000, [](void* p) {
    auto* f = static_cast<Found*>(p);
    f->child = FindWindowExW(f->frame, nullptr, L"TabReparentChild", nullptr);
    return f->child != nullptr;
  }, &found));
  HWND child = found.child;
  DWORD childProcess = 0;
  const DWORD childThread = GetWindowThreadProcessId(child, &childProcess);
  EXPECT_EQ(pi.dwProcessId, childProcess);
  EXPECT_EQ(frame, GetParent(child));
  EXPECT_EQ(frame, GetAncestor(child, GA_ROOT));

  // Its place is in the frame's client coordinates, and it follows a move made from here.
  POINT origin = {0, 0};
  ClientToScreen(frame, &origin);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(origin.x + 5, r.left);
  EXPECT_EQ(origin.y + 5, r.top);
  RECT client;
  GetClientRect(frame, &client);
  SetWindowPos(child, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(child, &r);
  EXPECT_EQ(origin.x, r.left);
  EXPECT_EQ(client.right, r.right - r.left);
  EXPECT_EQ(client.bottom, r.bottom - r.top);
  // On the screen the child fills the frame's client area in its colour, but for the
  // control of 20 x 20 pixels at its corner, which shows its own face.
  if (screen) {
    const uint32_t fill = PictureColour(kOtherProcessFill);
    struct Seen {
      HWND frame;
      uint32_t fill;
      long filled, inControl;
    } seen = {frame, fill, 0, 0};
    EXPECT_TRUE(WaitUntil(10000, [](void* p) {
      auto* s = static_cast<Seen*>(p);
      const Shot all = Take(s->frame);
      s->filled = CountColour(all, s->fill);
      s->inControl = CountColour(TakePart(s->frame, {0, 0, 20, 20}), s->fill);
      return s->filled == static_cast<long>(all.pixels.size()) - 400 && s->inControl == 0;
    }, &seen)) << seen.filled << " pixels of the client area in the child's colour, " << seen.inControl
               << " of them where its control stands";
  } else {
    printf("the screen look at the child is skipped: %s\n", why.c_str());
  }

  // Messages reach it; the control its process moved under it stays there; its picture is
  // there when its own process prints it; the two threads' input can be joined.
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(child, kParentQuery, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
  EXPECT_EQ(1u, answer);
  ASSERT_TRUE(SendMessageTimeoutW(child, kPrintQuery, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
  EXPECT_EQ(1u, answer);
  EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), childThread, TRUE));
  AttachThreadInput(GetCurrentThreadId(), childThread, FALSE);

  // Destroying the frame ends the child, and with it the other process.
  DestroyWindow(frame);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
  if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}
