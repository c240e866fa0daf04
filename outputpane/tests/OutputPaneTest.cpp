// TwOutputPane.dll loaded by a program that plays both the editor frame (a window with
// the output host, child 129) and the resident window (which hands out a fake services
// object). The pane runs on its own thread as in the resident process, so every wait
// here pumps this thread's messages: the pane sends its requests to these windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "explorerpane/PaneInterface.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "platform/tests/Wait.h"
#include "platform/tests/ThreadWindows.h"
#include "window/tests/ScreenShot.h"

namespace {

typedef IPaneExtension* (*CreateFn)(unsigned);

// The module is loaded once, on first use, and never freed, so function pointers taken from it
// stay valid for the whole run. A failed load is kept as null, and the tests assert on that first.
HMODULE Library() {
  static HMODULE module = LoadLibraryW(L"TwOutputPane.dll");
  return module;
}

CreateFn Create() { return reinterpret_cast<CreateFn>(GetProcAddress(Library(), "CreatePaneExtensionInstance")); }

// The qualified call is needed: an unqualified PumpUntil here would name this template itself and
// recurse. The wrapper adds a default limit of five seconds.
template <typename Done>
bool PumpUntil(Done done, DWORD limitMs = 5000) {
  return ::PumpUntil(done, limitMs);
}

// --- the fake services -------------------------------------------------------------------------

struct FakeServices final : ITsrTarnwick {
  std::vector<std::string> jumps;   // line texts handed to the tag jump
  // Busy values in the order they arrived; the last one tells whether the pane was left busy.
  std::vector<int> busyCalls;
  std::wstring needle = L"needle";
  int released = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(const void*, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddRef() override { return 0; }
  // The object lives inside Seen and has no reference count, so a release is only counted. The
  // test on the frame going away expects exactly one.
  HRESULT STDMETHODCALLTYPE Release() override { ++released; return 0; }
  int STDMETHODCALLTYPE TranslateKey(int, BOOL, BOOL, BOOL) override { return 0; }
  int STDMETHODCALLTYPE FileDialog(HWND, const char*, char*, int, const char*, const char*) override { return 0; }
  int STDMETHODCALLTYPE BrowseFolder(HWND, char*) override { return 0; }
  void STDMETHODCALLTYPE DeleteFileHistory(int, int) override {}
  int STDMETHODCALLTYPE RunProcess(void*) override { return 0; }
  // A line holding "bad" cannot be jumped to.
  int STDMETHODCALLTYPE TagJump(const char* line, const char*, int, int, HWND, void*, char* message) override {
    // The text is copied into a std::string, so the record stays valid after the pane's own buffer
    // is gone.
    jumps.push_back(line);
    if (strstr(line, "bad")) {
      lstrcpyA(message, "File not found.");
      return 0;
    }
    message[0] = 0;
    return 1;
  }
  int STDMETHODCALLTYPE BeginBusy(const char*) override { return 1; }
  int STDMETHODCALLTYPE EndBusy() override { return 1; }
  int STDMETHODCALLTYPE SetOutputPaneBusy(int busy) override { busyCalls.push_back(busy); return 0; }
  int STDMETHODCALLTYPE ShowHelp(int) override { return 0; }
  // Reports a match as an offset from the start of the whole text, not from start. For "needle
  // one" a search from 0 gives position 0 and length 6, and a search from 1 finds nothing.
  int STDMETHODCALLTYPE SearchText(const WCHAR* text, int start, int* position, int* length) override {
    std::wstring s(text);
    // A start at or past the end, which includes an empty text, is answered as no match.
    if (start >= static_cast<int>(s.size())) return 0;
    size_t at = s.find(needle, start);
    if (at == std::wstring::npos) return 0;
    *position = static_cast<int>(at);
    *length = static_cast<int>(needle.size());
    return 1;
  }
  int STDMETHODCALLTYPE ShowFindDialog(HWND) override { return 0; }
  int STDMETHODCALLTYPE DrawColorButton(const DRAWITEMSTRUCT*) override { return 0; }
  int STDMETHODCALLTYPE ChooseColorButton(HWND, int) override { return 0; }
  int STDMETHODCALLTYPE ChooseFontDialog(HWND, char*, int*) override { return 0; }
};

// --- the fake editor frame and resident window ---------------------------------------------------

struct Seen {
  std::vector<WPARAM> paneRequests;   // WMX_PANE_REQUEST wParams the frame received
  std::vector<WPARAM> commands;       // WM_COMMAND wParams the frame received
  std::vector<WPARAM> closed;         // PANEHOST_PANECLOSED wParams the resident received
  FakeServices services;
};
// The window procedures get no pointer to the test, so they reach its record through this global.
// It must be set before a pane can send to the windows and cleared before the record leaves scope,
// because the procedures use it without a null check.
Seen* g_seen;

// Runs on the test thread, which created the window, even when the pane's thread is the sender.
// The vectors therefore need no lock, but a request is answered only while this thread pumps or
// waits inside a SendMessage.
LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
  switch (m) {
    case WMX_PANE_REQUEST:
      g_seen->paneRequests.push_back(wParam);
      // The same side that SetUp writes to outputPaneSide; the placement test expects the bottom
      // layout from it.
      if (LOWORD(wParam) == PANEREQ_OUTHOST_GETDOCK) return 3;
      return 0;
    case WM_COMMAND:
      g_seen->commands.push_back(wParam);
      return 0;
    case WMX_QUERY_FOLDER: {
      // The folder answer goes into the block the request duplicated into this process.
      HANDLE block = reinterpret_cast<HANDLE>(wParam);
      if (char* view = static_cast<char*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
        lstrcpyA(view, "C:\\work");
        UnmapViewOfFile(view);
      }
      // The duplicate belongs to the receiver, so it is closed even when the view could not be
      // mapped.
      CloseHandle(block);
      return 1;
    }
  }
  return DefWindowProcW(w, m, wParam, lParam);
}

LRESULT CALLBACK ResidentProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
  if (m == WMX_PANE_HOSTCMD) {
    // The cast to the interface comes first, so that the integer carries the ITsrTarnwick address,
    // which is the type the pane calls through.
    if (LOWORD(wParam) == PANEHOST_GETSERVICES) return reinterpret_cast<LRESULT>(static_cast<ITsrTarnwick*>(&g_seen->services));
    // The whole wParam is kept because its high word carries the pane's slot, which a later test
    // compares.
    if (LOWORD(wParam) == PANEHOST_PANECLOSED) g_seen->closed.push_back(wParam);
    return 0;
  }
  return DefWindowProcW(w, m, wParam, lParam);
}

// Registering a name a second time fails and leaves the first class in place. The result is
// ignored for that reason, and each test can call this without knowing what ran before.
void RegisterOnce(const WCHAR* name, WNDPROC proc) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&wc);
}

class OutputPaneWindow : public ::testing::Test {
 protected:
  static constexpr uint16_t kSlot = 7;
  Seen seen;
  HANDLE mapping = nullptr;
  TarnwickShareMem2ex* view = nullptr;
  TarnwickSharedMem* helper = nullptr;
  // The value found in the helper block before the test, put back by TearDown because the block
  // outlives the fixture.
  uint64_t residentBefore = 0;
  HWND frame = nullptr, host = nullptr, resident = nullptr, pane = nullptr, edit = nullptr;
  IPaneExtension* object = nullptr;

  // Shared memory and both windows are prepared before the pane is created, since its thread may
  // turn to them at once. A failed assertion leaves the later members null, and TearDown still
  // runs, so it checks each of them.
  void SetUp() override {
    g_seen = &seen;
    ASSERT_TRUE(Library());
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SHAREMEM_SIZE, SHAREMEM_NAME);
    ASSERT_TRUE(mapping);
    view = static_cast<TarnwickShareMem2ex*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(view);
    view->version = SHAREMEM_VERSION;
    view->outputPaneSide = 3;
    // This module is not freed, which keeps the helper pointer usable through TearDown.
    HMODULE sub = LoadLibraryW(HELPERMEM_DLL_NAME);
    ASSERT_TRUE(sub);
    helper = static_cast<TarnwickSharedMem*>(reinterpret_cast<void* (*)()>(GetProcAddress(sub, HELPERMEM_EXPORT))());
    ASSERT_TRUE(helper);
    RegisterOnce(L"OutputPaneTestFrame", FrameProc);
    RegisterOnce(L"OutputPaneTestResident", ResidentProc);
    // A message-only window is enough here: the resident only has to receive messages and is never
    // shown.
    resident = CreateWindowExW(0, L"OutputPaneTestResident", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    residentBefore = helper->residentWindow;
    helper->residentWindow = reinterpret_cast<uintptr_t>(resident);
    // The frame must be visible: IsWindowVisible on the pane's edits also depends on their
    // parents, and one test compares pixels on the screen.
    frame = CreateWindowExW(0, L"OutputPaneTestFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                            600, 400, nullptr, nullptr, nullptr, nullptr);
    // The tests look for the pane under this window, which carries the control id of the output
    // host. Its height of 150 is what the pane has to fill below its line.
    host = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 200, 500, 150, frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(OUTPUT_PANE_HOST_ID)), nullptr, nullptr);
    object = Create()(PANE_HOST_VERSION);
    ASSERT_TRUE(object);
    ASSERT_EQ(0, object->CreatePane(1, resident, kSlot, frame));
    // The pane is built on its own thread, so CreatePane may return before the windows exist. The
    // wait covers both the pane and its edit, control 100, because the tests send to the edit
    // right away.
    ASSERT_TRUE(PumpUntil([&] { return (pane = GetDlgItem(host, PANE_WINDOW_ID)) != nullptr && GetDlgItem(pane, 100); }));
    edit = GetDlgItem(pane, 100);
  }

  // The order matters. Destroying the frame ends the pane, the pane then reports to the resident,
  // and only after that wait are the object released and the resident window destroyed.
  void TearDown() override {
    if (frame && IsWindow(frame)) DestroyWindow(frame);
    if (object) {
      // A test that already saw the close message passes through here at once. The result is not
      // checked, so a pane that never reports costs three seconds and the cleanup still goes on.
      PumpUntil([&] { return !seen.closed.empty(); }, 3000);
      object->Release();
    }
    if (resident) DestroyWindow(resident);
    if (helper) helper->residentWindow = residentBefore;
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    g_seen = nullptr;
  }

  // Reads the window held in edit, so a test that pushes or pops outputs has to look that window
  // up again first. Text beyond 4095 characters would be cut.
  std::wstring Text() {
    WCHAR buffer[4096];
    buffer[0] = 0;
    SendMessageW(edit, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  void SetText(const WCHAR* text) { SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
  // Blocks until the pane's thread has answered. While it waits, this thread still handles
  // messages sent to its windows, so the pane can call the frame and the resident from inside the
  // command without a deadlock.
  LRESULT Command(WPARAM code, LPARAM lParam = 0) { return SendMessageW(pane, WMX_OUTPANE_COMMAND, code, lParam); }
};

// --- the library alone -----------------------------------------------------------------------------

TEST(OutputPaneLibrary, TheHostVersionGatesTheObjectAndItsSlotsAnswerAsAPaneWithoutProjects) {
  ASSERT_TRUE(Library()) << "TwOutputPane.dll beside the test";
  ASSERT_TRUE(Create());
  for (const char* name : {"GetWindowHandle", "Output", "Push", "Pop", "STARTUNIMACRO"})
    EXPECT_TRUE(GetProcAddress(Library(), name)) << name;
  // The limit is inclusive: one below the gate yields no object, and the gate itself yields one on
  // the next line.
  EXPECT_EQ(nullptr, Create()(OUTPUT_PANE_HOST_GATE - 1));
  IPaneExtension* pane = Create()(OUTPUT_PANE_HOST_GATE);
  ASSERT_TRUE(pane);
  EXPECT_EQ(OUTPUT_PANE_INTERFACE_VERSION, pane->GetInterfaceVersion());
  EXPECT_EQ(0, pane->AddRef());
  EXPECT_EQ(0, pane->Reserved5());
  int mode = 0;
  WCHAR path[16];
  EXPECT_EQ(E_NOTIMPL, pane->QueryInterface(nullptr, nullptr));
  EXPECT_EQ(E_NOTIMPL, pane->RefreshLists(1));
  EXPECT_EQ(E_NOTIMPL, pane->LoadProjectFile(5, L"x", 0));
  EXPECT_EQ(E_NOTIMPL, pane->SaveProjectFile(5, L"x", 0));
  EXPECT_EQ(E_NOTIMPL, pane->SetPaneMode(1));
  EXPECT_EQ(E_NOTIMPL, pane->GetPaneMode(&mode));
  EXPECT_EQ(E_NOTIMPL, pane->GetProjectPath(5, path));
  EXPECT_EQ(E_NOTIMPL, pane->Reserved17());
  EXPECT_EQ(E_NOTIMPL, pane->GetProjectUpdated(5, &mode));
  // Without a window nothing can be appended or stacked.
  EXPECT_EQ(E_FAIL, pane->GetPaneWindow(nullptr));
  // Preset to a value that is not null, so the null found afterwards proves that the call wrote
  // it.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(0, pane->GetPaneWindow(&window));
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(E_FAIL, pane->AppendOutput(0, L"x"));
  EXPECT_EQ(E_FAIL, pane->PushOutput());
  EXPECT_EQ(E_FAIL, pane->AttachToHost(nullptr));
  EXPECT_EQ(0, pane->Release());
}

TEST(OutputPaneLibrary, OutputRefusesAnotherProcessesWindowButPushAndPopAreSent) {
  typedef LRESULT (*OutputFn)(HWND, const char*);
  typedef LRESULT (*PushFn)(HWND);
  auto output = reinterpret_cast<OutputFn>(GetProcAddress(Library(), "Output"));
  auto push = reinterpret_cast<PushFn>(GetProcAddress(Library(), "Push"));
  ASSERT_TRUE(output && push);
  // The desktop window belongs to another process: a pointer sent there would mean nothing.
  EXPECT_EQ(0, output(GetDesktopWindow(), "text"));
  Seen seen;
  g_seen = &seen;
  RegisterOnce(L"OutputPaneTestFrame", FrameProc);
  HWND frame = CreateWindowExW(0, L"OutputPaneTestFrame", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // The frame belongs to this thread, so sent messages reach FrameProc directly; both requests are
  // checked below without pumping.
  output(frame, "text");
  push(frame);
  ASSERT_EQ(2u, seen.paneRequests.size());
  EXPECT_EQ(static_cast<WPARAM>(PANEREQ_OUT_OUTPUT), seen.paneRequests[0]);
  EXPECT_EQ(static_cast<WPARAM>(PANEREQ_OUT_PUSH), seen.paneRequests[1]);
  DestroyWindow(frame);
  // The record is a local of this test, so the global must not keep pointing at it.
  g_seen = nullptr;
}

// --- a pane in a frame ---------------------------------------------------------------------------------

TEST_F(OutputPaneWindow, ThePaneSitsInItsHostBelowTheLineWithItsEditOnThePaneThread) {
  EXPECT_EQ(host, GetParent(pane));
  RECT hostClient, paneRect;
  GetClientRect(host, &hostClient);
  GetWindowRect(pane, &paneRect);
  // Converts from screen to host coordinates; a RECT is passed as its two corner points.
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&paneRect), 2);
  // Docked at the bottom: the 2-pixel line at the top, the splitter band above it.
  EXPECT_EQ(0, paneRect.left);
  EXPECT_EQ(2, paneRect.top);
  EXPECT_EQ(hostClient.right, paneRect.right);
  EXPECT_EQ(hostClient.bottom, paneRect.bottom);
  WCHAR cls[64];
  GetClassNameW(pane, cls, 64);
  EXPECT_STREQ(L"TW32OutputPaneServer", cls);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
  const DWORD wanted = WS_CHILD | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;
  // Compares only the wanted bits, so the pane may add other styles without failing the test.
  EXPECT_EQ(wanted, style & wanted);
  EXPECT_FALSE(style & ES_READONLY);
  EXPECT_NE(GetCurrentThreadId(), GetWindowThreadProcessId(edit, nullptr));
  HWND window = nullptr;
  EXPECT_EQ(0, object->GetPaneWindow(&window));
  EXPECT_EQ(pane, window);
  // Created with flag 1: it never asked the frame for the focus.
  for (WPARAM w : seen.paneRequests) EXPECT_NE(static_cast<WPARAM>(PANEREQ_SETFOCUS), w);
  // The caption paints into a memory device as it paints on the screen.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is made from the screen device: a new memory device holds a one-pixel monochrome
  // bitmap, and one made to match that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 30);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all = {0, 0, 200, 30};
  // White first, so that the button-face pixel read below can only come from the pane's painting.
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SendMessageW(pane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(memory, 1, 1));
  // A bitmap still selected into a device cannot be deleted, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // On the screen, as a person sees it: the strip above the text box in the face colour of
  // a pane without the focus, its name and buttons in the text colour, and the empty text
  // box in the window colour below it.
  const RECT strip = StripAbove(pane, edit);
  ASSERT_GT(strip.bottom, 4) << "the caption strip above the text box";
  const uint32_t face = PictureColour(GetSysColor(COLOR_BTNFACE)), ink = PictureColour(GetSysColor(COLOR_BTNTEXT));
  const uint32_t paper = PictureColour(GetSysColor(COLOR_WINDOW));
  Shot caption, text;
  // The pane paints on its own thread at its own time, so both pictures are taken again on each
  // try. They are declared outside the lambda so that the failure text describes the last attempt.
  EXPECT_TRUE(PumpUntil([&] {
    caption = TakePart(pane, strip);
    text = TakePart(edit, {4, 4, 100, 40});
    // The check for an empty picture matters: without it, a failed capture would count zero pixels
    // out of zero and pass.
    return MostColour(caption) == face && CountColour(caption, ink) > 20 && !text.pixels.empty() &&
           CountColour(text, paper) == static_cast<long>(text.pixels.size());
  })) << "the caption strip shows mostly " << std::hex << MostColour(caption) << " (face " << face << "), "
      << std::dec << CountColour(caption, ink) << " pixels of text colour; the text box mostly " << std::hex
      << MostColour(text) << " (window " << paper << ")";
}

TEST_F(OutputPaneWindow, AppendedTextEndsInCrLfOnlyWhereItEndedInALoneLineFeed) {
  struct Case {
    const WCHAR* text;
    const WCHAR* shown;
  } cases[] = {
      {L"abc\n", L"abc\r\n"},
      {L"\n", L"\r\n"},
      {L"x\r\n", L"x\r\n"},
      {L"a\nb", L"a\nb"},
  };
  // Only a line feed at the very end with no carriage return before it is expanded. "x\r\n" keeps
  // its ending, and the one inside "a\nb" is left as it is.
  for (const Case& c : cases) {
    SetText(L"");
    EXPECT_EQ(0, object->AppendOutput(0, c.text));
    EXPECT_EQ(std::wstring(c.shown), Text()) << c.text;
  }
  // A first argument other than 0 is refused here, even with valid text.
  EXPECT_EQ(E_FAIL, object->AppendOutput(1, L"x"));
  // Setting the text puts the caret at the start, so the next append also shows that new text goes
  // to the end and not to the caret.
  SetText(L"one\r\n");
  object->AppendOutput(0, L"two\n");
  EXPECT_EQ(L"one\r\ntwo\r\n", Text());
}

TEST_F(OutputPaneWindow, ThirtyTwoOutputsStackAndThe33rdPushFails) {
  object->AppendOutput(0, L"first\n");
  DWORD paneThread = GetWindowThreadProcessId(pane, nullptr);
  // Each push keeps the current edit and shows a new empty one, so after the last push the pane
  // has one child more than the stack limit.
  for (int i = 0; i < OUTPUT_PANE_STACK_MAX; ++i) ASSERT_EQ(0, object->PushOutput()) << i;
  EXPECT_EQ(E_FAIL, object->PushOutput());
  HWND top = GetDlgItem(pane, 100);
  HWND visible = nullptr;
  int edits = 0;
  for (HWND w = GetWindow(pane, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    ++edits;
    EXPECT_EQ(paneThread, GetWindowThreadProcessId(w, nullptr));
    // Keeps the last visible child found; the pushed edits are expected to be hidden, and the
    // visible one must be the new, empty one.
    if (IsWindowVisible(w)) visible = w;
  }
  EXPECT_EQ(OUTPUT_PANE_STACK_MAX + 1, edits);
  ASSERT_TRUE(visible);
  EXPECT_EQ(0, GetWindowTextLengthW(visible));
  (void)top;
  for (int i = 0; i < OUTPUT_PANE_STACK_MAX; ++i) ASSERT_EQ(0, object->PopOutput()) << i;
  EXPECT_EQ(E_FAIL, object->PopOutput());
  // Looked up again because the stack has changed since SetUp stored the window.
  edit = GetDlgItem(pane, 100);
  EXPECT_EQ(L"first\r\n", Text());
  EXPECT_TRUE(IsWindowVisible(edit));
  edits = 0;
  for (HWND w = GetWindow(pane, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++edits;
  // A pop must destroy the edit it takes away, not just hide it, or the children would pile up.
  EXPECT_EQ(1, edits);
}

TEST_F(OutputPaneWindow, NextResultWalksTheLinesAndWrapsFromTheLastToTheFirst) {
  // The closing line feed becomes a full line end, so the edit holds two results and an empty
  // third line, where the caret stands.
  object->AppendOutput(0, L"a.c(1): x\r\nb.c(2): y\n");
  struct Step {
    WPARAM code;
    LRESULT answer;
    const char* jumped;   // null: no jump
  } steps[] = {
      {OUTPANE_NEXTRESULT, 1, "a.c(1): x"},   // the caret stood on the last line: the first result
      {OUTPANE_NEXTRESULT, 1, "b.c(2): y"},   // the first stayed selected: the next one
      {OUTPANE_NEXTRESULT, 1, "a.c(1): x"},   // past the end: the first again
      {OUTPANE_PREVRESULT, 0, nullptr},       // nothing before the first
      {OUTPANE_NEXTRESULT, 1, "b.c(2): y"},
      {OUTPANE_PREVRESULT, 1, "a.c(1): x"},
  };
  // The steps depend on each other: each one starts from the selection the step before it left.
  // The refused step back leaves the first result selected, which is why the next step goes to the
  // second.
  for (const Step& s : steps) {
    const size_t before = seen.services.jumps.size();
    EXPECT_EQ(s.answer, Command(s.code));
    if (!s.jumped) {
      EXPECT_EQ(before, seen.services.jumps.size());
    } else {
      // This stops the test before back() can be called on an empty vector. The comparison below
      // is by content, because one side is a std::string.
      ASSERT_EQ(before + 1, seen.services.jumps.size());
      EXPECT_EQ(s.jumped, seen.services.jumps.back());
    }
  }
}

TEST_F(OutputPaneWindow, AResultThatCannotBeJumpedToIsSteppedOver) {
  object->AppendOutput(0, L"bad.c(1): x\r\ngood.c(2): y\r\n");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  // The caret's line is the bad one: next takes it first, fails, and goes on to the good one.
  EXPECT_EQ(1, Command(OUTPANE_NEXTRESULT));
  ASSERT_EQ(2u, seen.services.jumps.size());
  EXPECT_EQ("bad.c(1): x", seen.services.jumps[0]);
  EXPECT_EQ("good.c(2): y", seen.services.jumps[1]);
}

TEST_F(OutputPaneWindow, TheCaretResultOnTheLastLineJumpsNowhere) {
  object->AppendOutput(0, L"a.c(1): x\r\n");
  // The caret stands on the empty line after the result, so there is nothing to jump to. The busy
  // state must still end at 0 on this path.
  EXPECT_EQ(0, Command(OUTPANE_CARETRESULT));
  EXPECT_TRUE(seen.services.jumps.empty());
  ASSERT_FALSE(seen.services.busyCalls.empty());
  EXPECT_EQ(0, seen.services.busyCalls.back());
  SendMessageW(edit, EM_SETSEL, 0, 0);
  EXPECT_EQ(1, Command(OUTPANE_CARETRESULT));
  EXPECT_EQ(1u, seen.services.jumps.size());
}

TEST_F(OutputPaneWindow, FindGoesDownFromTheCaretAndNeverWraps) {
  SetText(L"needle one\r\ntwo\r\nthree needle\r\n");
  // The first line takes 12 characters with its line end and the second takes 5, so this is 12 and
  // the third line starts at 17. The match there runs from 23 to 29.
  const int secondLine = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, 1, 0));
  SendMessageW(edit, EM_SETSEL, secondLine, secondLine);
  auto selection = [&] {
    // The selection is read through the two pointers, because the message's return value holds
    // only 16 bits for each end.
    DWORD a = 0, b = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return std::make_pair(static_cast<int>(a), static_cast<int>(b));
  };
  const int third = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, 2, 0));
  SendMessageW(pane, WM_COMMAND, 1010, 0);
  EXPECT_EQ(std::make_pair(third + 6, third + 12), selection());
  // Nothing further down: the selection stays where it is.
  SendMessageW(pane, WM_COMMAND, 1010, 0);
  EXPECT_EQ(std::make_pair(third + 6, third + 12), selection());
  // Backward from there: the first line's match.
  SendMessageW(pane, WM_COMMAND, 1011, 0);
  EXPECT_EQ(std::make_pair(0, 6), selection());
  SendMessageW(pane, WM_COMMAND, 1011, 0);
  // No match lies before the first one, so going backward does not wrap either.
  EXPECT_EQ(std::make_pair(0, 6), selection());
}

TEST_F(OutputPaneWindow, ProbeBusyAndRunRequestsFromAnythingButTheHostEditor) {
  // The probe is answered with its own code, unlike the unknown code 99 below, which gets 0.
  EXPECT_EQ(OUTPANE_PROBE, Command(OUTPANE_PROBE));
  EXPECT_EQ(0, Command(OUTPANE_ISBUSY));
  EXPECT_EQ(0, Command(OUTPANE_STOP));
  EXPECT_EQ(0, Command(99));
  // The frame here is no editor of this program: a run it asks for is refused and its
  // mapping closed.
  for (WPARAM code : {static_cast<WPARAM>(OUTPANE_RUN), static_cast<WPARAM>(OUTPANE_RUNCOMMAND)}) {
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_TRUE(block);
    EXPECT_EQ(0, Command(code, reinterpret_cast<LPARAM>(block)));
    // The close must fail: it shows that the pane took over the handle and closed it, even though
    // it refused the run.
    EXPECT_FALSE(CloseHandle(block)) << "the pane closes the handle it was given";
  }
  EXPECT_EQ(0, Command(OUTPANE_ISBUSY));
}

TEST_F(OutputPaneWindow, ADoubleClickAsksTheFrameForTheResultAtTheCaretAndNothingElse) {
  seen.commands.clear();
  SendMessageW(edit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(PumpUntil([&] { return !seen.commands.empty(); }, 2000));
  // The condition is never true, so this always pumps for the full 50 ms and gives a second,
  // unwanted command time to arrive.
  PumpUntil([] { return false; }, 50);
  ASSERT_EQ(1u, seen.commands.size());
  // The whole wParam is compared, so the notification code in the high word must be 0 too.
  EXPECT_EQ(476u, seen.commands[0]);
}

TEST_F(OutputPaneWindow, ReloadedSettingsDropThePushedOutputsButKeepTheShownText) {
  object->AppendOutput(0, L"pushed\n");
  ASSERT_EQ(0, object->PushOutput());
  object->AppendOutput(0, L"visible\n");
  SendMessageW(pane, WM_COMMAND, 1014, 0);
  int edits = 0;
  for (HWND w = GetWindow(pane, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++edits;
  EXPECT_EQ(1, edits);
  edit = GetDlgItem(pane, 100);
  EXPECT_EQ(L"visible\r\n", Text());
  EXPECT_EQ(E_FAIL, object->PopOutput()) << "nothing is stacked any more";
}

TEST_F(OutputPaneWindow, TheFrameGoingAwayEndsThePaneAndTheResidentHearsOfIt) {
  Command(OUTPANE_CARETRESULT);   // the pane asks for the services object on first use
  ASSERT_EQ(0, seen.services.released);
  DestroyWindow(frame);
  // Keeps TearDown from destroying the window a second time.
  frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return !seen.closed.empty(); }, 4000));
  // Slot 7 stands in the high word and the code in the low word, so the resident can tell which
  // pane has closed.
  EXPECT_EQ((static_cast<WPARAM>(kSlot) << 16) | PANEHOST_PANECLOSED, seen.closed[0]);
  EXPECT_EQ(1, seen.services.released) << "the services object goes with the pane";
}

TEST_F(OutputPaneWindow, DetailOpensTheSettingsSheetWithItsOneGeneralPage) {
  const DWORD thread = GetWindowThreadProcessId(pane, nullptr);
  // Posted, not sent: a send would return only when the pane's handler does, and this thread has
  // to go on to look at the sheet.
  PostMessageW(pane, WM_COMMAND, 1000, 0);
  HWND sheet = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    return (sheet = VisibleThreadWindow(thread, L"#32770", L"Detail of output pane")) != nullptr;
  })) << "no sheet";
  HWND tabs = FindWindowExW(sheet, nullptr, L"SysTabControl32", nullptr);
  ASSERT_TRUE(tabs);
  EXPECT_EQ(1, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  WCHAR name[32] = L"";
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = name;
  item.cchTextMax = 32;
  // The item holds a pointer that the control writes through; this works from another thread
  // because both are in one process.
  SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(L"General", name);
  HWND page = nullptr;
  // The page is recognised as the child that contains control 1001; the loop ends at the first
  // match.
  for (HWND c = GetWindow(sheet, GW_CHILD); c && !page; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgItem(c, 1001)) page = c;
  ASSERT_TRUE(page);
  // The output pane has no start folder; its font and colour controls stand.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1013)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1014)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 1003)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2050)));
  // Help asks the host services for the output pane's topic; the sheet stays.
  SendMessageW(sheet, WM_COMMAND, 339, 0);
  EXPECT_TRUE(IsWindow(sheet));
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  // The sheet must be gone before the test ends, because TearDown then destroys the frame and with
  // it the pane that opened the sheet.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(sheet); }));
}

}  // namespace
