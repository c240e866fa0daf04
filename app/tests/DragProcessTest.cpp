// A real OLE drag from this process onto a real editor: the system's drag loop carries
// the data object to the editor's registered drop target in the other process.
#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>
#include <stdio.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "files/DragDrop.h"
#include "platform/tests/Boxes.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring TitleOf(HWND frame) {
  WCHAR text[512] = L"";
  GetWindowTextW(frame, text, 512);
  return text;
}

HGLOBAL FileList(const std::string& path) {
  std::wstring wide = Wide(path);
  size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(block));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), wide.c_str(), wide.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

// The drag's source: the first question of the drag loop puts the cursor over the
// target; once the target has answered a drag-over with an effect, the drop is asked for.
struct SteeredSource : IDropSource {
  LONG refs = 1;
  POINT target = {};
  int calls = 0;
  DWORD movedAt = 0;
  DWORD feedback = DROPEFFECT_NONE;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs); }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    ++calls;
    if (calls == 1) {
      SetCursorPos(target.x, target.y);
      movedAt = GetTickCount();
      return S_OK;
    }
    if (GetTickCount() - movedAt > 20000) return DRAGDROP_S_CANCEL;
    return feedback != DROPEFFECT_NONE ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    // The first answers may still come from the start point outside the target.
    if (calls > 1) feedback = effect;
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
};

// The editor's frame takes OLE drops: its message loop runs (the target is registered
// before it) and the frame no longer takes plain file drops, which stood in before OLE.
bool TakesOleDrops(const Editor& editor, HWND frame) {
  if (WaitForInputIdle(editor.pi.hProcess, kWaitMs) != 0) return false;
  const DWORD start = GetTickCount();
  while (GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
    if (GetTickCount() - start > kWaitMs) return false;
    Sleep(20);
  }
  return true;
}

TEST(DragProcess, AFileDraggedOntoAnotherEditorOpensThere) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(key);
  const std::string path = TempFolderPath() + "tw-dragged.txt";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "dragged\r\n", 9, &written, nullptr);
  CloseHandle(file);

  Editor editor;
  ASSERT_TRUE(editor.Start(L""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(TakesOleDrops(editor, frame));
  RECT r;
  GetWindowRect(text, &r);

  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  IDataObject* data = NewDataObject();
  FORMATETC f = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = FileList(path);
  ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
  SteeredSource source;
  source.target = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SetCursorPos(10, 10);
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  data->Release();
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  const DWORD start = GetTickCount();
  while (TitleOf(frame).find(L"tw-dragged.txt") == std::wstring::npos && GetTickCount() - start < kWaitMs) Sleep(50);
  EXPECT_NE(TitleOf(frame).find(L"tw-dragged.txt"), std::wstring::npos) << "the dropped file opens in the empty window";
  OleUninitialize();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  DeleteFileA(path.c_str());
}

void Command(HWND frame, uint16_t command) {
  DWORD_PTR answer;
  SendMessageTimeoutW(frame, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
}

// The pointer as the system's input: moves (absolute) and the left button.
void PointerTo(POINT p, DWORD buttons = 0) { SendMouseInput(buttons, p); }

template <typename Done>
bool WaitFor(Done done) {
  return ::WaitFor(done, kWaitMs);
}
using ::WaitFor;

GUITHREADINFO ThreadInfo(HWND frame) {
  GUITHREADINFO info = {sizeof info};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info)) info.hwndCaret = info.hwndCapture = nullptr;
  return info;
}

// The caret of the editor's text window, in screen coordinates (the middle of its left edge).
bool CaretPoint(HWND frame, POINT* out) {
  GUITHREADINFO info = ThreadInfo(frame);
  if (!info.hwndCaret) return false;
  POINT p = {info.rcCaret.left, (info.rcCaret.top + info.rcCaret.bottom) / 2};
  ClientToScreen(info.hwndCaret, &p);
  *out = p;
  return true;
}


std::string MakeFile(const std::string& name, const std::string& text) {
  const std::string path = TempFolderPath() + name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

struct OpenEditor {
  Editor process;
  HWND frame = nullptr;
  HWND text = nullptr;
  std::string path;
};

// An editor on a file of its own, its frame placed at x.
void StartOn(OpenEditor* e, const char* name, const std::string& content, int x) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(key);
  e->path = MakeFile(name, content);
  ASSERT_TRUE(e->process.Start(L"\"" + Wide(e->path) + L"\""));
  e->frame = FindWindowOf(e->process.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(e->frame, nullptr) << WindowsOfProcess(e->process);
  const std::wstring title = Wide(name);
  ASSERT_TRUE(WaitFor([&] { return TitleOf(e->frame).find(title) != std::wstring::npos; }));
  e->text = FindWindowExW(e->frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(e->text, nullptr);
  ASSERT_TRUE(TakesOleDrops(e->process, e->frame));
  SetWindowPos(e->frame, nullptr, x, 0, 480, 360, SWP_NOZORDER);
}

void Foreground(const OpenEditor& e) {
  SetForegroundWindow(e.frame);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == e.frame && ThreadInfo(e.frame).hwndCaret == e.text; }));
}

// The editor brought to the front as a person does it, by a click into its text at the
// client point: for a system on which the test's own call moves the system's foreground
// but not the screen's (a window of the test that took the front on the screen takes it
// back).
void ClickedForward(const OpenEditor& e, POINT at) {
  ASSERT_TRUE(ClickInto(e.text, at));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == e.frame && ThreadInfo(e.frame).hwndCaret == e.text; }))
      << "the click did not bring the editor to the front";
}

// The caret after the commands, in screen coordinates; the editor is in the foreground.
POINT CaretAfter(const OpenEditor& e, std::initializer_list<uint16_t> commands) {
  POINT p = {-1, -1};
  for (uint16_t c : commands) Command(e.frame, c);
  // The commands were sent and answered, so the caret stands where they left it.
  CaretPoint(e.frame, &p);
  return p;
}

// Selects the word that is row's whole line and answers a point inside it.
POINT SelectLineWord(const OpenEditor& e, int row) {
  std::vector<uint16_t> down(row, static_cast<uint16_t>(CMD_CURSOR_DOWN));
  Command(e.frame, CMD_TOP_OF_FILE);
  for (uint16_t c : down) Command(e.frame, c);
  POINT start = CaretAfter(e, {});
  Command(e.frame, CMD_GO_LOGICAL_LINE_END);
  POINT end = CaretAfter(e, {});
  Command(e.frame, CMD_TOP_OF_FILE);
  for (uint16_t c : down) Command(e.frame, c);
  Command(e.frame, CMD_SELECT_WORD);
  return {(start.x + end.x) / 2, start.y};
}

std::string SavedText(const OpenEditor& e) {
  Command(e.frame, CMD_SAVE);
  return ReadFileBytes(e.path);
}

// A press on the selection of `from`, a move past the drag distance that starts the
// system's drag loop, the pointer to `drop` (where `to`'s caret then follows it), `key`
// held there, and the release.
void DragWith(const OpenEditor& from, POINT press, const OpenEditor& to, POINT drop, POINT caretAtDrop, const char* key, WORD vk) {
  PointerTo(press);
  PointerTo(press, MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(WaitFor([&] { return ThreadInfo(from.frame).hwndCapture == from.text; })) << "the press is taken";
  PointerTo({press.x + 12, press.y + 4});
  ASSERT_TRUE(WaitFor([&] {
    HWND capture = ThreadInfo(from.frame).hwndCapture;
    return capture && capture != from.text;
  })) << "the drag loop runs";
  PointerTo(drop);
  POINT caret = {};
  int nudge = 0;
  ASSERT_TRUE(WaitFor([&] {
    // The drag loop looks for the window under the pointer when the pointer moves: a move
    // it missed is made again, a pixel to and fro.
    PointerTo({drop.x + (++nudge & 1), drop.y});
    return CaretPoint(to.frame, &caret) && abs(caret.x - caretAtDrop.x) <= 1 && abs(caret.y - caretAtDrop.y) <= 1;
  })) << "the target's caret follows the pointer; it stands at " << caret.x << "," << caret.y;
  if (key) {
    ASSERT_TRUE(HoldKeyOnDisplay(key, vk, true));
  }
  PointerTo({drop.x + 1, drop.y});
  PointerTo(drop, MOUSEEVENTF_LEFTUP);
  const bool ended = WaitFor([&] { return ThreadInfo(from.frame).hwndCapture == nullptr; });
  if (key) HoldKeyOnDisplay(key, vk, false);
  ASSERT_TRUE(ended) << "the drag loop ends with the release";
}

// Words dragged with the button in a real editor and into a second one, and text dropped
// from this process: within the window a drag moves the word and Ctrl copies it; into
// another editor a drag copies and Shift moves; outside text goes in at the drop point.
TEST(DragProcess, TextDraggedWithTheMouseIsMovedOrCopied) {
  OpenEditor a, b;
  ASSERT_NO_FATAL_FAILURE(StartOn(&a, "tw-drag-from.txt", "one\r\ntwo\r\nthree\r\nfour\r\nend\r\n", 0));
  ASSERT_NO_FATAL_FAILURE(StartOn(&b, "tw-drag-to.txt", "target\r\n", 500));


  struct Step {
    const char* label;
    int row;
    bool intoB;
    const char* key;
    WORD vk;
    const char* a;
    const char* b;
  } steps[] = {
      {"Ctrl copies within the window", 0, false, "ctrl", VK_CONTROL, "one\r\ntwo\r\nthree\r\nfour\r\nendone\r\n", "target\r\n"},
      {"a drag moves within the window", 1, false, nullptr, 0, "one\r\n\r\nthree\r\nfour\r\nendonetwo\r\n", "target\r\n"},
      {"a drag into another editor copies", 2, true, nullptr, 0, "one\r\n\r\nthree\r\nfour\r\nendonetwo\r\n", "targetthree\r\n"},
      {"Shift moves into another editor", 3, true, "shift", VK_SHIFT, "one\r\n\r\nthree\r\n\r\nendonetwo\r\n",
       "targetthreefour\r\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    ASSERT_NO_FATAL_FAILURE(Foreground(a));
    const POINT press = SelectLineWord(a, s.row);
    const OpenEditor& to = s.intoB ? b : a;
    // The drop goes past the end of A's last line or B's line, where the caret then stands;
    // B's end is measured while B has the focus (a window without it shows no caret).
    POINT caretAtDrop;
    if (s.intoB) {
      ASSERT_NO_FATAL_FAILURE(Foreground(b));
      caretAtDrop = CaretAfter(b, {CMD_TOP_OF_FILE, CMD_GO_LOGICAL_LINE_END});
      ASSERT_NO_FATAL_FAILURE(Foreground(a));
      SelectLineWord(a, s.row);
    } else {
      caretAtDrop = CaretAfter(a, {CMD_TOP_OF_FILE, CMD_CURSOR_DOWN, CMD_CURSOR_DOWN, CMD_CURSOR_DOWN,
                                   CMD_CURSOR_DOWN, CMD_GO_LOGICAL_LINE_END});
      SelectLineWord(a, s.row);
    }
    const POINT drop = {caretAtDrop.x + 40, caretAtDrop.y};
    ASSERT_NO_FATAL_FAILURE(DragWith(a, press, to, drop, caretAtDrop, s.key, s.vk));
    EXPECT_TRUE(WaitFor([&] { return SavedText(a) == s.a; })) << ReadFileBytes(a.path);
    EXPECT_TRUE(WaitFor([&] { return SavedText(b) == s.b; })) << ReadFileBytes(b.path);
  }

  // A press in the selection let go in place is a click: the caret goes there and the
  // selection is gone (the typed letter goes in beside the word, not over it).
  ASSERT_NO_FATAL_FAILURE(Foreground(a));
  {
    Command(a.frame, CMD_TOP_OF_FILE);
    const POINT start = CaretAfter(a, {});
    const POINT end = CaretAfter(a, {CMD_GO_LOGICAL_LINE_END});
    Command(a.frame, CMD_TOP_OF_FILE);
    Command(a.frame, CMD_SELECT_WORD);
    // Nearer the boundary after "o" than any other: the press lands between "o" and "ne".
    const POINT press = {start.x + (end.x - start.x) * 14 / 30, start.y};
    PointerTo(press);
    PointerTo(press, MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitFor([&] { return ThreadInfo(a.frame).hwndCapture == a.text; }));
    PointerTo(press, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return ThreadInfo(a.frame).hwndCapture == nullptr; }));
    PostMessageW(a.text, WM_CHAR, 'X', 0);
    EXPECT_TRUE(WaitFor([&] { return SavedText(a) == "oXne\r\n\r\nthree\r\n\r\nendonetwo\r\n"; }))
        << ReadFileBytes(a.path);
  }

  // Text from outside, dropped past the end of B's line.
  ASSERT_NO_FATAL_FAILURE(Foreground(b));
  const POINT caretAtDrop = CaretAfter(b, {CMD_TOP_OF_FILE, CMD_GO_LOGICAL_LINE_END});
  ASSERT_NO_FATAL_FAILURE(Foreground(a));
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  IDataObject* data = NewDataObject();
  const wchar_t dropped[] = L"dropped";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof dropped);
  memcpy(GlobalLock(block), dropped, sizeof dropped);
  GlobalUnlock(block);
  FORMATETC f = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = block;
  ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
  SteeredSource source;
  source.target = {caretAtDrop.x + 40, caretAtDrop.y};
  SetCursorPos(10, 400);
  DWORD effect = DROPEFFECT_NONE;
  EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  data->Release();
  OleUninitialize();
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_TRUE(WaitFor([&] { return SavedText(b) == "targetthreefourdropped\r\n"; })) << ReadFileBytes(b.path);

  PostMessageW(a.frame, WM_CLOSE, 0, 0);
  PostMessageW(b.frame, WM_CLOSE, 0, 0);
  EXPECT_NE(a.process.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_NE(b.process.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  DeleteFileA(a.path.c_str());
  DeleteFileA(b.path.c_str());
}


// A drop target of this process on a thread of its own, which pumps its messages (the
// editor's drag loop asks it across the process through them): it takes files and keeps
// the first name of the last drop.
class FileDropTarget : public IDropTarget {
 public:
  bool Start(RECT place) {
    place_ = place;
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    if (!thread_) return false;
    WaitForSingleObject(ready_, kWaitMs);
    return window_ != nullptr;
  }
  void Stop() {
    if (!thread_) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, kWaitMs);
    CloseHandle(thread_);
    CloseHandle(ready_);
    thread_ = nullptr;
  }
  ~FileDropTarget() { Stop(); }
  HWND window() const { return window_; }
  LONG entered() const { return entered_; }
  std::wstring dropped() {
    EnterCriticalSection(&lock_);
    std::wstring copy = dropped_;
    LeaveCriticalSection(&lock_);
    return copy;
  }
  FileDropTarget() { InitializeCriticalSection(&lock_); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    InterlockedIncrement(&entered_);
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC f = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    std::wstring name;
    if (SUCCEEDED(data->GetData(&f, &m))) {
      WCHAR first[MAX_PATH] = L"";
      if (HDROP drop = static_cast<HDROP>(GlobalLock(m.hGlobal))) {
        DragQueryFileW(drop, 0, first, MAX_PATH);
        GlobalUnlock(m.hGlobal);
      }
      ReleaseStgMedium(&m);
      name = first[0] ? first : L"(an empty file list)";
    } else {
      name = L"(no file list)";
    }
    EnterCriticalSection(&lock_);
    dropped_ = name;
    LeaveCriticalSection(&lock_);
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }

 private:
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<FileDropTarget*>(p);
    OleInitialize(nullptr);
    const RECT& r = self->place_;
    self->window_ = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"drop target", WS_POPUP | WS_BORDER | WS_VISIBLE, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (self->window_ && FAILED(RegisterDragDrop(self->window_, self))) {
      DestroyWindow(self->window_);
      self->window_ = nullptr;
    }
    SetEvent(self->ready_);
    MSG msg;
    while (self->window_ && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (self->window_) {
      RevokeDragDrop(self->window_);
      DestroyWindow(self->window_);
    }
    OleUninitialize();
    return 0;
  }
  RECT place_ = {};
  HANDLE ready_ = nullptr, thread_ = nullptr;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
  LONG entered_ = 0;
  CRITICAL_SECTION lock_;
  std::wstring dropped_;
};

// The messages the editor's frame (F) and text window (T) took, from twenty before the
// frame's last message of the given kind on, for a failure's message.
std::string FrameMessagesSince(const OpenEditor& e, UINT first) {
  const std::vector<TraceEvent> events = TraceReader(e.process.pi.hProcess).Read();
  size_t from = events.size();
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].tag == TRACE_TAG_FRAME_WINDOW && events[i].message == first && events[i].kind == MSGTRACE_ENTER) from = i;
  if (from >= 20) from -= 20;
  std::string out;
  char one[32];
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == MSGTRACE_ENTER) {
      snprintf(one, sizeof one, " %c%x", events[i].tag == TRACE_TAG_FRAME_WINDOW ? 'F' : 'T', events[i].message);
      out += one;
    }
  return out.empty() ? " none" : out;
}

// A press on the frame's window icon and a move drag the document out: the system's drag
// loop carries the document's file to a drop target of another process.
TEST(DragProcess, TheDocumentsIconDraggedDropsItsFileOnAnotherProcess) {
  // Measured before the editor starts: the probe's windows come and go in front.
  std::string how;
  const bool callShows = ForegroundCallShowsOnScreen(&how);
  RecordProperty("ForegroundCall", how);
  OpenEditor a;
  ASSERT_NO_FATAL_FAILURE(StartOn(&a, "tw-drag-out.txt", "dragged out\r\n", 0));
  FileDropTarget target;
  ASSERT_TRUE(target.Start({600, 100, 900, 300})) << "the test's drop target did not come up";
  // The drop target took the front. Where the screen follows the test's call, the call
  // brings the editor back (as the test did from the first); where it does not, the
  // target keeps the front on the screen and wins it back, and a click does it.
  if (callShows) {
    ASSERT_NO_FATAL_FAILURE(Foreground(a));
  } else {
    printf("the editor is brought to the front by a click: %s\n", how.c_str());
    ASSERT_NO_FATAL_FAILURE(ClickedForward(a, POINT{40, 40}));
  }

  RECT r;
  GetWindowRect(a.frame, &r);
  const POINT icon = {r.left + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSMICON) / 2 + 1,
                      r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  DWORD_PTR hit = 0;
  SendMessageTimeoutW(a.frame, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y), SMTO_ABORTIFHUNG, 10000, &hit);
  ASSERT_EQ(hit, static_cast<DWORD_PTR>(HTSYSMENU)) << "no window icon at " << icon.x << "," << icon.y;

  // Under Wine the caption is the window manager's part: outside the frame's window on
  // the display, a press there reaches the desktop when there is no window manager, and
  // the manager's own title bar when there is one. The press on the icon is given as the
  // system gives it to the frame; the button held and the first move are the pointer's
  // own over the text (inside the frame's window on the display either way), the moves
  // to the target and the release too.
  RECT t;
  GetWindowRect(a.text, &t);
  const POINT held = {t.left + 40, t.top + 40};
  // The pointer comes over the text, and the editor takes that move (and what is left of
  // the click that brought it forward) before the press: a posted press overtakes input
  // still queued, and a move the editor took after the press lost the press's hold again
  // at once. Keys typed after the move are taken after it: the caret they move tells.
  const POINT lineStart = CaretAfter(a, {CMD_TOP_OF_FILE});
  const POINT lineEnd = CaretAfter(a, {CMD_GO_LOGICAL_LINE_END});
  ASSERT_NE(lineEnd.x, lineStart.x);
  PointerTo(held);
  ASSERT_TRUE(KeysInto(a.frame, "ctrl+Home"));
  ASSERT_TRUE(WaitFor([&] {
    POINT caret = {};
    return CaretPoint(a.frame, &caret) && caret.x == lineStart.x && caret.y == lineStart.y;
  })) << "the key after the pointer's move was not taken";
  PostMessageW(a.frame, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
  ASSERT_TRUE(WaitFor([&] { return ThreadInfo(a.frame).hwndCapture == a.frame; }))
      << "the press on the icon is taken; the window's messages around the press:" << FrameMessagesSince(a, WM_NCLBUTTONDOWN)
      << "; the foreground " << GetForegroundWindow() << " (the frame " << a.frame << ", the target " << target.window() << ")";
  PointerTo(held, MOUSEEVENTF_LEFTDOWN);
  PointerTo({held.x + 8, held.y + 8});
  ASSERT_TRUE(WaitFor([&] {
    HWND capture = ThreadInfo(a.frame).hwndCapture;
    return capture && capture != a.frame;
  })) << "the drag loop runs";
  const POINT drop = {750, 200};
  int nudge = 0;
  // The drag loop looks for the window under the pointer when the pointer moves.
  EXPECT_TRUE(WaitFor([&] {
    PointerTo({drop.x + (++nudge & 1), drop.y});
    return target.entered() > 0;
  })) << "the drag never entered the target";
  PointerTo(drop, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitFor([&] { return ThreadInfo(a.frame).hwndCapture == nullptr; })) << "the drag loop ends with the release";
  EXPECT_TRUE(WaitFor([&] { return !target.dropped().empty(); })) << "nothing was dropped";
  const std::wstring dropped = target.dropped();
  EXPECT_EQ(_wcsicmp(dropped.c_str(), Wide(a.path).c_str()), 0) << "dropped \"" << std::string(dropped.begin(), dropped.end())
                                                                 << "\"";
  // The drag loop has returned into the window before the target goes: the editor's last
  // calls on the target (its release among them) are answered by the target's thread, and
  // a message posted after the release is taken only then.
  ASSERT_TRUE(PostedBarrier(TraceReader(a.process.pi.hProcess), a.frame, TRACE_TAG_FRAME_WINDOW))
      << "the window did not come back from the drag";
  target.Stop();

  // The file stays where it was: the window goes on without asking.
  PostMessageW(a.frame, WM_CLOSE, 0, 0);
  EXPECT_NE(a.process.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << WindowsOfProcess(a.process);
  DeleteFileA(a.path.c_str());
}

}  // namespace
