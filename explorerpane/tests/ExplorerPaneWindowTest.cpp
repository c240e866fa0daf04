// TwExplorerPane.dll loaded by a program that plays both the editor frame (a window with
// the explorer host, child 128, which answers the pane's queries) and the resident window
// (which hands out a fake services object). The pane runs on a thread of its own as in the
// resident process, so every wait here pumps this thread's messages: the pane sends its
// requests to these windows. Being one process, the test reads the pane's controls
// directly.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "explorerpane/ExplorerPane.h"
#include "explorerpane/PaneInterface.h"
#include "files/BookmarkFile.h"
#include "platform/HelperBlock.h"
#include "platform/HistoryList.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "platform/WindowInfoRecord.h"
#include "platform/tests/Wait.h"
#include "platform/tests/ThreadWindows.h"
#include "window/tests/OtherProcessScreen.h"

namespace {

// The argument is the host's version. The factory answers null for a version it refuses, so a
// caller tests the pointer before use.
typedef IPaneExtension* (*CreateFn)(unsigned);

// The library is loaded by the first call and stays loaded for the rest of the process. A failed
// load is kept as null too, so tests assert Library() before they call anything through it.
HMODULE Library() {
  static HMODULE module = LoadLibraryW(L"TwExplorerPane.dll");
  return module;
}

// The export is looked up at each call and callers invoke the result at once, which needs
// Library() to have been asserted first.
CreateFn Create() { return reinterpret_cast<CreateFn>(GetProcAddress(Library(), "CreatePaneExtensionInstance")); }

template <typename Done>
bool PumpUntil(Done done, DWORD limitMs = 10000) {
  // The leading :: picks the shared helper. Without it the name would find this template again and
  // the call would recurse without end.
  return ::PumpUntil(done, limitMs);
}

// The length -1 makes the conversion include the terminator, so a positive result means out is a
// complete string. Text that does not fit in 2048 units fails the conversion and comes back empty.
// Which characters the bytes become depends on the process's ANSI code page.
std::wstring Wide(const std::string& s) {
  WCHAR out[2048];
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, out, 2048);
  return n > 0 ? std::wstring(out) : std::wstring();
}
// The reverse of Wide, used to compare control texts with the byte strings of the tests. A
// character that the ANSI code page lacks becomes its default character, so such a text would not
// compare equal.
std::string Narrow(const std::wstring& s) {
  char out[4096];
  int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out) : std::string();
}

// --- the fake services ----------------------------------------------------------------------------

struct FakeServices final : ITsrTarnwick {
  std::vector<int> deleted;      // history entries asked to be deleted
  // busy is the depth at this moment and maxBusy the deepest reached. A call on this object runs
  // on the caller's thread and not through this thread's messages, so tests read its records after
  // a sent message has returned or a wait has passed.
  int busy = 0, maxBusy = 0;
  std::vector<int> help;
  HRESULT STDMETHODCALLTYPE QueryInterface(const void*, void**) override { return E_NOTIMPL; }
  // No references are counted: the object is a member of Seen and lives exactly as long as that,
  // so a Release must not delete it.
  HRESULT STDMETHODCALLTYPE AddRef() override { return 0; }
  HRESULT STDMETHODCALLTYPE Release() override { return 0; }
  int STDMETHODCALLTYPE TranslateKey(int, BOOL, BOOL, BOOL) override { return 0; }
  int STDMETHODCALLTYPE FileDialog(HWND, const char*, char*, int, const char*, const char*) override { return 0; }
  int STDMETHODCALLTYPE BrowseFolder(HWND, char*) override { return 0; }
  void STDMETHODCALLTYPE DeleteFileHistory(int reserved, int index) override {
    // Calls with another first argument leave no entry, so they show up as a wrong count in the
    // test that checks the list.
    if (reserved == 0) deleted.push_back(index);
  }
  int STDMETHODCALLTYPE RunProcess(void*) override { return 0; }
  int STDMETHODCALLTYPE TagJump(const char*, const char*, int, int, HWND, void*, char* m) override {
    // Ends the output text at once, so that the caller finds an empty string and not whatever its
    // buffer held.
    m[0] = 0;
    return 0;
  }
  int STDMETHODCALLTYPE BeginBusy(const char*) override {
    // The increment happens before the comparison, and busy is read again afterwards. Begin,
    // Begin, End, Begin gives depths 1, 2, 1, 2 and leaves maxBusy at 2.
    maxBusy = ++busy > maxBusy ? busy : maxBusy;
    return 1;
  }
  int STDMETHODCALLTYPE EndBusy() override {
    --busy;
    return 1;
  }
  int STDMETHODCALLTYPE SetOutputPaneBusy(int) override { return 0; }
  int STDMETHODCALLTYPE ShowHelp(int id) override {
    help.push_back(id);
    return 0;
  }
  int STDMETHODCALLTYPE SearchText(const WCHAR*, int, int*, int*) override { return 0; }
  int STDMETHODCALLTYPE ShowFindDialog(HWND) override { return 0; }
  int STDMETHODCALLTYPE DrawColorButton(const DRAWITEMSTRUCT*) override { return 1; }
  int STDMETHODCALLTYPE ChooseColorButton(HWND, int) override { return 0; }
  int STDMETHODCALLTYPE ChooseFontDialog(HWND, char*, int*) override { return 0; }
};

// --- the fake editor frame and resident window -----------------------------------------------------------

struct Seen {
  std::vector<WPARAM> paneRequests;   // WMX_PANE_REQUEST wParams the frame received
  std::vector<std::string> opened;    // paths of PANEREQ_OPENPATH
  std::vector<LPARAM> openedHistory;  // indexes of PANEREQ_OPENHISTORY
  std::vector<WPARAM> commands;       // WM_COMMAND wParams the frame received
  std::vector<WPARAM> closed;         // PANEHOST_PANECLOSED wParams the resident received
  // Open overwrites this with its own argument, so a test passes the folder there and does not set
  // it beforehand.
  std::string folder = "C:\\";        // the frame's answer to WMX_QUERY_FOLDER
  std::string title;                  // ... to WMX_QUERY_FILETITLE
  // The answer to PANEREQ_EXPHOST_GETDOCK. It stays 0 in these tests, and the geometry test
  // expects the left-docked layout with it.
  int dock = 0;
  FakeServices services;
};
// The window procedures are plain functions, so they reach the running test's record through this
// pointer. It is set before the windows are created and null between tests, when the frame and
// resident procedures leave everything to the default handling.
Seen* g_seen;

// The block is a file mapping handle which the answering side takes over. It is closed even when
// the view cannot be mapped, in which case the asker finds its block unchanged.
void AnswerText(WPARAM block, const std::string& text) {
  HANDLE mapping = reinterpret_cast<HANDLE>(block);
  if (char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
    lstrcpyA(view, text.c_str());
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

// Takes over the handle as AnswerText does. The text is copied while the view is mapped, because
// the pointer is dead after the unmapping. A view that cannot be mapped yields an empty string.
std::string TakeText(LPARAM block) {
  HANDLE mapping = reinterpret_cast<HANDLE>(block);
  std::string text;
  if (const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))) {
    text = view;
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return text;
}

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
  if (!g_seen) return DefWindowProcW(w, m, wParam, lParam);
  switch (m) {
    case WMX_PANE_REQUEST:
      // The whole wParam is recorded although only its low word picks the case, so tests can also
      // see what the high word holds. Requests without a case below are recorded and answered with
      // 0.
      g_seen->paneRequests.push_back(wParam);
      switch (LOWORD(wParam)) {
        case PANEREQ_EXPHOST_GETDOCK: return g_seen->dock;
        case PANEREQ_OPENPATH: g_seen->opened.push_back(TakeText(lParam)); return 1;
        case PANEREQ_OPENHISTORY: g_seen->openedHistory.push_back(lParam); return 1;
        // SetFocus reaches only windows whose thread shares its input with the caller. The pane's
        // thread does, because a child window made under another thread's parent attaches the two
        // input queues.
        case PANEREQ_SETFOCUS: SetFocus(reinterpret_cast<HWND>(lParam)); return 0;
      }
      return 0;
    case WM_COMMAND:
      g_seen->commands.push_back(wParam);
      return 0;
    case WMX_QUERY_FOLDER:
      AnswerText(wParam, g_seen->folder);
      return 1;
    case WMX_QUERY_FILETITLE:
      AnswerText(wParam, g_seen->title);
      return 1;
  }
  return DefWindowProcW(w, m, wParam, lParam);
}

LRESULT CALLBACK ResidentProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
  if (m == WMX_PANE_HOSTCMD && g_seen) {
    // The cast to the interface comes before the cast to a number, so the pane gets the address of
    // the ITsrTarnwick part even if FakeServices should gain another base.
    if (LOWORD(wParam) == PANEHOST_GETSERVICES) return reinterpret_cast<LRESULT>(static_cast<ITsrTarnwick*>(&g_seen->services));
    // The high word names the slot of the closed pane, so the whole value is kept. For slot 3 it
    // is 0x30000 combined with PANEHOST_PANECLOSED.
    if (LOWORD(wParam) == PANEHOST_PANECLOSED) g_seen->closed.push_back(wParam);
    return 0;
  }
  return DefWindowProcW(w, m, wParam, lParam);
}

// An editor window of the window list: its record answers the information query.
struct FakeEditor {
  std::string path, name;
  int modified;
};
LRESULT CALLBACK EditorProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
  if (m == WMX_QUERY_WINDOWINFO) {
    // The user data is null from the window's creation until the test stores its FakeEditor there.
    // A query in that time is answered with status -1 and an otherwise zero record.
    auto* e = reinterpret_cast<FakeEditor*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    HANDLE mapping = reinterpret_cast<HANDLE>(wParam);
    if (auto* r = static_cast<WindowInfoRecord*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
      // Clearing comes first because only a few fields are filled below; the others must read as
      // zero and not as what the asker left in the block.
      memset(r, 0, sizeof *r);
      r->status = e ? 0 : -1;
      if (e) {
        lstrcpyA(r->fullPath, e->path.c_str());
        lstrcpyA(r->displayName, e->name.c_str());
        r->modified = e->modified;
      }
      UnmapViewOfFile(r);
    }
    // As with the frame's answers, the receiver of the query closes the mapping handle, whether or
    // not the view could be mapped.
    CloseHandle(mapping);
    return 1;
  }
  return DefWindowProcW(w, m, wParam, lParam);
}

// Fixtures call this again for each test. A second registration of a name fails and leaves the
// first class standing, so a name must keep one procedure for the whole run.
void RegisterOnce(const WCHAR* name, WNDPROC proc) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&wc);
}

// The pane's settings, in the same store its library binds (TwRegIni.dll beside it, else
// the registry).
void BindPaneStore() {
  // The binding is made once per process and shared by all the readers and writers of settings
  // below, each of which calls this function first.
  static bool bound = false;
  if (bound) return;
  char path[MAX_PATH];
  GetModuleFileNameA(Library(), path, MAX_PATH);
  // Replaces only the file name after the last backslash: C:\\t\\TwExplorerPane.dll becomes
  // C:\\t\\TwRegIni.dll. The new name is the shorter one, so it fits where the old one stood.
  if (char* slash = strrchr(path, '\\')) lstrcpyA(slash + 1, "TwRegIni.dll");
  BindRegistryApiFrom(path);
  bound = true;
}
// A value stored here outlives the test and is met by later ones, so a test that depends on a
// setting writes it before it opens the pane.
void SetPaneValue(const char* name, DWORD value) {
  BindPaneStore();
  HKEY key = OpenSettingsKey("TwExplorerPane", 1);
  WriteSettingDword(key, name, value);
  CloseSettingsKey(key);
}
DWORD PaneValue(const char* name) {
  BindPaneStore();
  HKEY key = OpenSettingsKey("TwExplorerPane", 0);
  // The fallback 0xFFFFFFFF is a number that no test here expects to find, so a missing value is
  // not mistaken for a stored 0, 1 or 2.
  const DWORD value = QuerySettingDword(key, name, 0xFFFFFFFF);
  CloseSettingsKey(key);
  return value;
}
std::string PaneText(const char* name) {
  BindPaneStore();
  HKEY key = OpenSettingsKey("TwExplorerPane", 0);
  // Starts empty, so a value that cannot be read gives an empty string.
  char text[1100] = "";
  ReadSettingString(key, name, text, sizeof text);
  CloseSettingsKey(key);
  return text;
}

std::string TempFolder(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends its answer with a backslash, so the name can follow directly. The path is
  // only composed; nothing is created.
  return std::string(folder) + name;
}

// Writes the bytes exactly as given, with no change of line ends, and replaces a file left by an
// earlier run. That matters for the UTF-16 project file, whose bytes would be broken by a
// text-mode write.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string ReadFileBytes(const std::string& path) {
  HANDLE f = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A missing file and an empty one give the same answer, and so does a file that someone still
  // holds open for writing, since the share mode admits readers only. Callers search the result
  // for a text, which then fails.
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string bytes(GetFileSize(f, nullptr), '\0');
  DWORD got = 0;
  ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(f);
  return bytes;
}

// The texts of a view tree, read from its hidden list box (the tree keeps them there).
std::vector<std::string> TreeTexts(HWND tree) {
  std::vector<std::string> out;
  // Without the list box the result is empty, the same as for an empty tree, so callers wait for a
  // text or a count and do not take the first answer.
  HWND box = FindWindowExW(tree, nullptr, L"ListBox", nullptr);
  if (!box) return out;
  const int n = static_cast<int>(SendMessageW(box, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[600] = L"";
    SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(Narrow(text));
  }
  return out;
}

std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[600] = L"";
    LVITEMW item = {};
    item.pszText = text;
    item.cchTextMax = 600;
    // The message carries a pointer to a structure that holds another pointer. Windows does not
    // translate either for another process, so this works only because the pane lives in the
    // test's own process.
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    out.push_back(Narrow(text));
  }
  return out;
}

// The focus of the thread a window belongs to.
HWND FocusOf(HWND window) {
  // GetFocus tells only the calling thread's focus, while the pane's controls belong to another
  // thread. The answer is null both when that thread has no focused window and when the query
  // fails.
  GUITHREADINFO info = {sizeof info};
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Starting at -1 makes the search include item 0. The result is -1 when nothing is selected, and
// the first of them when several items are.
int Selected(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

void SelectListItem(HWND list, int index) {
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 addresses all items. With state still zero this clears selection and focus
  // everywhere, so that afterwards the given item is the only one selected, even in a list that
  // allows several.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}

// A key as the pane's controls get it: keydown with the modifiers pressed meanwhile.
void PressKey(HWND control, UINT key, bool ctrl = false, bool alt = false) {
  BYTE state[256];
  GetKeyboardState(state);
  BYTE kept[256];
  memcpy(kept, state, 256);
  // The high bit of an entry, 0x80, means that the key is down.
  if (ctrl) state[VK_CONTROL] = 0x80;
  if (alt) state[VK_MENU] = 0x80;
  // Attaching makes both threads share one key state, so the control's handler sees the modifiers
  // set here. It has to come before SetKeyboardState, because attaching resets the key state.
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(control, nullptr), TRUE);
  SetKeyboardState(state);
  // A sent key goes straight to the window procedure, past the pane's message loop, and has been
  // handled when this returns. Bit 29 says that Alt is held, as in a real WM_SYSKEYDOWN.
  SendMessageW(control, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 << 29) : 0);
  // The old state is put back while the threads are still attached, so the pane's side does not
  // keep a modifier that looks pressed.
  SetKeyboardState(kept);
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(control, nullptr), FALSE);
}

// SetUp builds what a pane expects to find: the shared memory, the helper block, a resident
// window, and a frame with its host child. A test then fills the shared memory, the settings and
// its files, and calls Open, which creates the pane and waits until it stands. What the pane reads
// at its start must therefore be in place before Open.
class ExplorerPaneWindow : public ::testing::Test {
 protected:
  // Passed to CreatePane and expected back in the high word of the closing notice.
  static constexpr uint16_t kSlot = 3;
  Seen seen;
  HANDLE mapping = nullptr;
  TarnwickShareMem2ex* view = nullptr;
  TarnwickSharedMem* helper = nullptr;
  // The value the helper block held before the test. TearDown puts it back, so the block is not
  // left with the handle of a destroyed window.
  uint64_t residentBefore = 0;
  HWND frame = nullptr, host = nullptr, resident = nullptr, pane = nullptr;
  IPaneExtension* object = nullptr;
  // Paths in the order of their creation, folders before what lies in them. TearDown walks the
  // list backwards, so a folder is empty when its turn comes.
  std::vector<std::string> files;

  // Opens the pane on mode; the frame reports folder as its folder.
  void Open(int mode, const std::string& folder = "C:\\") {
    seen.folder = folder;
    view->explorerPaneSide = 0;
    // The pane takes its first mode from the stored settings and not from an argument, so this
    // must come before CreatePane.
    SetMode(mode);
    object = Create()(PANE_HOST_VERSION);
    ASSERT_TRUE(object);
    ASSERT_EQ(0, object->CreatePane(1, resident, kSlot, frame));
    // The pane stands once its view does.
    const int view = mode == MODE_FILE_LIST || mode == MODE_HISTORY || mode == MODE_FOLDER_FILE_LIST ? ID_FILE_LIST : ID_TREE;
    // The pane is built on its own thread after CreatePane has returned, so its window and then
    // its view are polled for. The local view is a control's id and hides the member of that name.
    // A failed assertion ends Open only, not the test that called it.
    ASSERT_TRUE(PumpUntil([&] { return (pane = GetDlgItem(host, PANE_WINDOW_ID)) != nullptr && GetDlgItem(pane, view); }));
    HWND shown = nullptr;
    // A separate wait, because the object may learn of its window later than the window can be
    // found under the host.
    ASSERT_TRUE(PumpUntil([&] { return object->GetPaneWindow(&shown) == 0 && shown; }));
  }
  // The stored mode the next pane starts in.
  void SetMode(int mode) { SetPaneValue("Mode", static_cast<DWORD>(mode)); }
  void SetUp() override {
    // Set before any window exists, so the procedures have a record from their first message on.
    g_seen = &seen;
    ASSERT_TRUE(Library()) << "TwExplorerPane.dll beside the test";
    // The mapping is backed by the page file and has a fixed name, under which others can open the
    // same memory. If the name already exists, the call hands back the existing mapping.
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SHAREMEM_SIZE, SHAREMEM_NAME);
    ASSERT_TRUE(mapping);
    view = static_cast<TarnwickShareMem2ex*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(view);
    // A new mapping is all zero, but an existing one comes with its old contents. The histories
    // below are set up after this, since clearing would wipe them again.
    memset(view, 0, SHAREMEM_SIZE);
    view->version = SHAREMEM_VERSION;
    HistoryInit({view->fileHistory, FILE_HISTORY_BYTES});
    HistoryInit({view->bookmarkList, BOOKMARK_LIST_BYTES});
    HistoryInit({view->projectHistory, PROJECT_HISTORY_BYTES});
    HMODULE sub = LoadLibraryW(HELPERMEM_DLL_NAME);
    ASSERT_TRUE(sub);
    // The export is a function without arguments that returns the block's address, hence the cast
    // of the found address and the call in one expression.
    helper = static_cast<TarnwickSharedMem*>(reinterpret_cast<void* (*)()>(GetProcAddress(sub, HELPERMEM_EXPORT))());
    ASSERT_TRUE(helper);
    RegisterOnce(L"ExplorerPaneTestFrame", FrameProc);
    RegisterOnce(L"ExplorerPaneTestResident", ResidentProc);
    // A message-only window: it is not shown and gets no broadcasts, but receives what is sent to
    // its handle, which is all the pane needs of it.
    resident = CreateWindowExW(0, L"ExplorerPaneTestResident", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    residentBefore = helper->residentWindow;
    helper->residentWindow = reinterpret_cast<uintptr_t>(resident);
    frame = CreateWindowExW(0, L"ExplorerPaneTestFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                            700, 500, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument is its control id, here the one under which the
    // explorer host is looked up in the frame.
    host = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 400, frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(EXPLORER_PANE_HOST_ID)), nullptr, nullptr);
  }
  // Runs even when SetUp stopped at a failed assertion, so each step first tests whether its
  // object came into being.
  void TearDown() override {
    // The frame goes first and takes the host and the pane with it. The notice of the closed pane
    // then travels to the resident window, which must still exist, and the object is released only
    // after that wait.
    if (frame && IsWindow(frame)) DestroyWindow(frame);
    if (object) {
      // A test in which the pane has already ended passes at once. The result is not looked at: a
      // notice that does not come within 5 seconds delays the cleanup but does not fail the test.
      PumpUntil([&] { return !seen.closed.empty(); }, 5000);
      object->Release();
    }
    if (resident) DestroyWindow(resident);
    if (helper) helper->residentWindow = residentBefore;
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      // DeleteFileW fails on a folder, and that failure sends the path on to RemoveDirectoryW. So
      // one list can hold both kinds.
      if (!DeleteFileW(Wide(*it).c_str())) RemoveDirectoryW(Wide(*it).c_str());
    }
    g_seen = nullptr;
  }
  // Sent and not posted: when it returns the pane has handled the change, and callers check the
  // controls without a wait. The answer is 1 for a new mode and for the current one.
  LRESULT SetPaneMode(int mode) { return SendMessageW(pane, WMX_EXPPANE_SETMODE, static_cast<WPARAM>(mode), 0); }
  HWND Control(int id) { return GetDlgItem(pane, id); }
  // A temporary tree of folders and files with Japanese names:
  //   tw-exp-テスト\ 資料\ 日本語.txt, 表.csv, readme.md
  std::string MakeTree() {
    const std::string root = TempFolder("tw-exp-\x83\x65\x83\x58\x83\x67");
    const std::string sub = root + "\\\x8e\x91\x97\xbf";
    // The subfolder stays empty, so the root lists four entries: one folder and three files. Tests
    // count on both numbers. A folder left by an earlier run is simply used again.
    for (const std::string& f : {root, sub}) {
      CreateDirectoryW(Wide(f).c_str(), nullptr);
      files.push_back(f);
    }
    for (const char* name : {"\x93\xfa\x96\x7b\x8c\xea.txt", "\x95\x5c.csv", "readme.md"}) {
      // The path is noted before the file is written, so the cleanup knows of it in any case.
      files.push_back(root + "\\" + name);
      WriteFileBytes(files.back(), "text\r\n");
    }
    return root;
  }
};

// --- the library alone -----------------------------------------------------------------------------------

TEST(ExplorerPaneLibrary, TheHostVersionGatesTheObjectAndItsSlotsAnswerWithoutAWindow) {
  ASSERT_TRUE(Library()) << "TwExplorerPane.dll beside the test";
  for (const char* name : {"CreatePaneExtensionInstance", "GetWindowHandle", "SetMode", "GetMode", "LoadProject", "SaveProject",
                           "GetProject", "GetUpdated", "STARTUNIMACRO"})
    EXPECT_TRUE(GetProcAddress(Library(), name)) << name;
  // One below the version accepted on the next line, so the two calls mark the lowest accepted
  // host version from both sides.
  EXPECT_EQ(nullptr, Create()(0x8330F));
  IPaneExtension* pane = Create()(0x83310);
  ASSERT_TRUE(pane);
  EXPECT_EQ(0x10110, pane->GetInterfaceVersion());
  // Starts at a value that no call should leave, so the later check for 0 shows that the answer
  // was really written.
  int value = 7;
  WCHAR path[1040] = L"";
  EXPECT_EQ(E_NOTIMPL, pane->QueryInterface(nullptr, nullptr));
  EXPECT_EQ(0, pane->AddRef());
  EXPECT_EQ(0, pane->Reserved5());
  EXPECT_EQ(E_NOTIMPL, pane->Reserved17());
  EXPECT_EQ(E_NOTIMPL, pane->AppendOutput(0, L"x"));
  EXPECT_EQ(E_NOTIMPL, pane->PushOutput());
  EXPECT_EQ(E_NOTIMPL, pane->PopOutput());
  // A kind other than a project file: the load and save do nothing and answer 0.
  EXPECT_EQ(0, pane->LoadProjectFile(3, L"C:\\x.twbook", 1));
  EXPECT_EQ(0, pane->SaveProjectFile(3, L"C:\\x.twbook", 0));
  EXPECT_EQ(E_FAIL, pane->GetProjectPath(3, path));
  // 5 is the kind that stands for a project file, and 3 any other. The path query fails for both
  // here, for 5 because no project is loaded.
  EXPECT_EQ(E_FAIL, pane->GetProjectPath(5, path)) << "no project";
  EXPECT_EQ(E_FAIL, pane->GetProjectPath(5, nullptr));
  EXPECT_EQ(E_FAIL, pane->GetProjectUpdated(3, &value));
  EXPECT_EQ(0, pane->GetProjectUpdated(5, &value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(E_FAIL, pane->GetPaneMode(nullptr));
  EXPECT_EQ(0, pane->GetPaneMode(&value));
  EXPECT_EQ(E_FAIL, pane->GetPaneWindow(nullptr));
  // An invalid non-null start, so the null found afterwards must come from the call. Having no
  // window yet is a success with a null answer, not a failure.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(0, pane->GetPaneWindow(&window));
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(E_FAIL, pane->AttachToHost(nullptr));
  EXPECT_EQ(0, pane->RefreshLists(15));
  EXPECT_EQ(0, pane->Release());
}

TEST(ExplorerPaneLibrary, PointerExportsRefuseAnotherProcessesWindowAndTheOthersForward) {
  typedef LRESULT (*WindowFn)(HWND);
  typedef LRESULT (*ModeFn)(HWND, int);
  typedef LRESULT (*PathFn)(HWND, const char*);
  typedef const char* (*ProjectFn)(HWND);
  auto getWindow = reinterpret_cast<WindowFn>(GetProcAddress(Library(), "GetWindowHandle"));
  auto setMode = reinterpret_cast<ModeFn>(GetProcAddress(Library(), "SetMode"));
  auto loadProject = reinterpret_cast<PathFn>(GetProcAddress(Library(), "LoadProject"));
  auto getProject = reinterpret_cast<ProjectFn>(GetProcAddress(Library(), "GetProject"));
  ASSERT_TRUE(getWindow && setMode && loadProject && getProject);
  // The desktop window belongs to another process: a pointer sent there would mean nothing.
  EXPECT_EQ(0, loadProject(GetDesktopWindow(), "C:\\x.twbook"));
  EXPECT_EQ(nullptr, getProject(GetDesktopWindow()));
  Seen seen;
  g_seen = &seen;
  RegisterOnce(L"ExplorerPaneTestFrame", FrameProc);
  // A message-only window is enough as a frame, because the exports only send their request to the
  // handle they are given.
  HWND frame = CreateWindowExW(0, L"ExplorerPaneTestFrame", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  getWindow(frame);
  // The mode has a bit above its low word. The request checked below equals PANEREQ_EXP_SETMODE
  // exactly, so no part of the mode may slip into the wParam.
  setMode(frame, 0x10005);
  const char* first = getProject(frame);
  const char* second = getProject(frame);
  EXPECT_EQ(first, second) << "one buffer for every answer";
  // One request for each of the four calls on this frame: the window, the mode and the project
  // twice.
  ASSERT_EQ(4u, seen.paneRequests.size());
  EXPECT_EQ(static_cast<WPARAM>(PANEREQ_EXP_GETWINDOW), seen.paneRequests[0]);
  EXPECT_EQ(static_cast<WPARAM>(PANEREQ_EXP_SETMODE), seen.paneRequests[1]);
  EXPECT_EQ(static_cast<WPARAM>(PANEREQ_EXP_GETPROJECT), seen.paneRequests[2]);
  DestroyWindow(frame);
  g_seen = nullptr;
}

// --- a pane in a frame ---------------------------------------------------------------------------------------

TEST_F(ExplorerPaneWindow, ThePaneStandsInItsHostBelowTheLineOnAThreadOfItsOwn) {
  Open(MODE_FOLDER);
  EXPECT_EQ(host, GetParent(pane));
  RECT hostClient, paneRect;
  GetClientRect(host, &hostClient);
  GetWindowRect(pane, &paneRect);
  // Treats the rectangle as two points and moves both from screen to host coordinates. The host is
  // 300 by 400 without a border, so the pane should span from (0, 2) to (297, 400).
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&paneRect), 2);
  // Docked left: the 2-pixel line at the top, the splitter band of 3 pixels at the right.
  EXPECT_EQ(0, paneRect.left);
  EXPECT_EQ(2, paneRect.top);
  EXPECT_EQ(hostClient.right - 3, paneRect.right);
  EXPECT_EQ(hostClient.bottom, paneRect.bottom);
  WCHAR cls[64];
  GetClassNameW(pane, cls, 64);
  EXPECT_STREQ(L"TW32ExpPaneServer", cls);
  EXPECT_EQ(PANE_WINDOW_ID, GetDlgCtrlID(pane));
  EXPECT_FALSE(IsWindowUnicode(pane)) << "a narrow window";
  EXPECT_NE(GetCurrentThreadId(), GetWindowThreadProcessId(pane, nullptr));
  HWND window = nullptr;
  EXPECT_EQ(0, object->GetPaneWindow(&window));
  EXPECT_EQ(pane, window);
  for (WPARAM w : seen.paneRequests) EXPECT_NE(static_cast<WPARAM>(PANEREQ_SETFOCUS), w) << "created with flag 1";
  // The caption and the face below it, painted into a memory device.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 40);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The pane draws into the memory device, so this check does not depend on what covers the window
  // on the screen.
  SendMessageW(pane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(memory, 1, 1)) << "the caption of a pane without the focus";
  // The old bitmap is selected back first, because a bitmap cannot be deleted while it is selected
  // into a device.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // On the screen, as a person sees it: the caption strip above the folder tree in the face
  // colour of a pane without the focus, its mode name and buttons in the text colour, and
  // the tree below it painted with the folders' names.
  HWND tree = Control(ID_TREE);
  ASSERT_TRUE(tree);
  const RECT strip = StripAbove(pane, tree);
  ASSERT_GT(strip.bottom, 4) << "the caption strip above the tree";
  const uint32_t face = PictureColour(GetSysColor(COLOR_BTNFACE)), ink = PictureColour(GetSysColor(COLOR_BTNTEXT));
  // Both are declared outside the lambda, so a failed wait can describe the last picture that was
  // taken.
  Shot caption;
  Ink names;
  // Painting happens some time after the window stands, so the pictures are taken again until all
  // the conditions hold in one round. More than 20 pixels of text colour rule out a bare strip.
  EXPECT_TRUE(PumpUntil([&] {
    caption = TakePart(pane, strip);
    names = InkOf(tree, true);
    return MostColour(caption) == face && CountColour(caption, ink) > 20 && names.Painted() && names.bands >= 1;
  })) << "the caption strip shows mostly " << std::hex << MostColour(caption) << " (face " << face << "), " << std::dec
      << CountColour(caption, ink) << " pixels of text colour; the tree " << Describe(names);
}

TEST_F(ExplorerPaneWindow, EachModeShowsItsControlsAndTheSameModeAgainRebuildsNothing) {
  Open(MODE_FOLDER);
  struct Case {
    int mode;
    std::vector<int> present, absent;
  } cases[] = {
      {MODE_FILE_LIST, {ID_FILE_LIST, ID_TOOLBAR}, {ID_TREE, ID_SPLITTER}},           // toolbar Auto: shown in mode 1
      {MODE_FOLDER_FILE_LIST, {ID_TREE, ID_SPLITTER, ID_FILE_LIST, ID_ADDRESS_BAR, ID_TOOLBAR}, {}},
      {MODE_HISTORY, {ID_FILE_LIST}, {ID_TREE, ID_TOOLBAR, ID_ADDRESS_BAR}},
      {MODE_WINDOW_LIST, {ID_TREE}, {ID_FILE_LIST}},
      {MODE_BOOKMARK, {ID_TREE}, {ID_FILE_LIST, ID_SAVE_BUTTON}},
      {MODE_PROJECT, {ID_TREE}, {ID_SAVE_BUTTON}},
      {MODE_FOLDER, {ID_TREE}, {ID_FILE_LIST, ID_TOOLBAR, ID_SPLITTER}},               // toolbar Auto: none in mode 0
  };
  // Each case is reached from the one before, so the absent lists also check that the previous
  // mode's controls are gone. The pane starts in the folder mode, so the first case must be a
  // different one.
  for (const Case& c : cases) {
    EXPECT_EQ(1, SetPaneMode(c.mode));
    int mode = -1;
    object->GetPaneMode(&mode);
    EXPECT_EQ(c.mode, mode);
    for (int id : c.present) EXPECT_TRUE(Control(id)) << "mode " << c.mode << " control " << id;
    for (int id : c.absent) EXPECT_FALSE(Control(id)) << "mode " << c.mode << " control " << id;
  }
  // A rebuilt tree would be a new window with another handle, so comparing handles shows whether
  // the control was kept.
  HWND tree = Control(ID_TREE);
  EXPECT_EQ(1, SetPaneMode(MODE_FOLDER));
  EXPECT_EQ(tree, Control(ID_TREE)) << "the current mode is not built again";
}

TEST_F(ExplorerPaneWindow, TheFileListShowsAFolderWithJapaneseNamesAndADoubleClickOpensAFile) {
  const std::string root = MakeTree();
  Open(MODE_FILE_LIST, root);
  HWND list = nullptr;
  // Four entries are the subfolder and the three files. The list is looked up in each round
  // because it may not exist in the first ones.
  ASSERT_TRUE(PumpUntil([&] { return (list = Control(ID_FILE_LIST)) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 4; }))
      << "the list of " << root;
  const std::vector<std::string> names = ListTexts(list);
  ASSERT_EQ(4u, names.size());
  std::string all;
  for (const std::string& n : names) all += "[" + n + "]";
  EXPECT_EQ("\x8e\x91\x97\xbf", names[0]) << "the folder comes first";
  // Only the folder's place at the front is fixed. The three files are counted by name, so the
  // order among them is left open.
  EXPECT_EQ(3, std::count_if(names.begin() + 1, names.end(), [](const std::string& n) {
              return n == "\x93\xfa\x96\x7b\x8c\xea.txt" || n == "\x95\x5c.csv" || n == "readme.md";
            })) << all;
  const int file = static_cast<int>(std::find(names.begin(), names.end(), "\x93\xfa\x96\x7b\x8c\xea.txt") - names.begin());
  SelectListItem(list, file);
  // The message reads from the first member, left, which part of the item is wanted, and then
  // overwrites the structure with that part's rectangle.
  RECT item = {LVIR_LABEL};
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(file), reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
  // The four messages of a real double click, in the order Windows gives them: the second press
  // arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(PumpUntil([&] { return !seen.opened.empty(); })) << "no path reached the editor";
  EXPECT_EQ(root + "\\\x93\xfa\x96\x7b\x8c\xea.txt", seen.opened[0]);
  // Enter on the folder goes into it.
  SelectListItem(list, 0);
  PressKey(list, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0; })) << "the empty folder";
  EXPECT_EQ(1u, seen.opened.size()) << "a folder is not opened in the editor";
}

TEST_F(ExplorerPaneWindow, ATypedWildcardFiltersTheListAndIsKeptAsTheCustomWildcard) {
  const std::string root = MakeTree();
  Open(MODE_FILE_LIST, root);
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (list = Control(ID_FILE_LIST)) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 4; }));
  PostMessageW(pane, WM_COMMAND, ECMD_TYPE_WILDCARD, 0);
  HWND combo = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (combo = Control(ID_ADDRESS_BAR)) != nullptr; })) << "the address bar for typing";
  HWND edit = nullptr;
  // The text is entered only once the edit has the focus, which lies in the pane's thread and is
  // therefore asked for with FocusOf.
  ASSERT_TRUE(PumpUntil([&] { return (edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) && FocusOf(edit) == edit; }))
      << "the address bar's edit has the focus";
  SetWindowTextW(edit, L"*.txt");
  PressKey(edit, VK_RETURN);
  // The filter applies to files only. Of the four entries the folder stays, and one of the three
  // files matches.
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; })) << "the folder and the .txt file";
  EXPECT_EQ("\x93\xfa\x96\x7b\x8c\xea.txt", ListTexts(list)[1]);
  EXPECT_EQ("*.txt", PaneText("FileListCustom"));
  // The stored choice goes with the custom wildcard: 2 is what a typed pattern leaves there.
  EXPECT_EQ(2u, PaneValue("FileListShowFile"));
  // "*.*" is no filter: every file again.
  PostMessageW(pane, WM_COMMAND, ECMD_TYPE_WILDCARD, 0);
  PumpUntil([&] { return FocusOf(edit) == edit; }, 2000);
  SetWindowTextW(edit, L"*.*");
  PressKey(edit, VK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 4; }));
  // The choice of files is a stored setting, so all files are chosen again at the end. Otherwise a
  // later test that waits for four entries would open its pane with this test's choice.
  SendMessageW(pane, WM_COMMAND, ECMD_LIST_FILES_ALL, 0);
}

TEST_F(ExplorerPaneWindow, TheFolderTreeOpensAlongTheEditorsFolderAndEnterShowsTheFileList) {
  const std::string root = MakeTree();
  Open(MODE_FOLDER, root + "\\\x8e\x91\x97\xbf");
  HWND tree = nullptr;
  // The tree is filled in steps down to the editor's folder, so the wait is for that name and not
  // for the control alone.
  ASSERT_TRUE(PumpUntil([&] {
    tree = Control(ID_TREE);
    if (!tree) return false;
    const auto texts = TreeTexts(tree);
    return std::find(texts.begin(), texts.end(), "\x8e\x91\x97\xbf") != texts.end();
  })) << "the tree did not reach the folder";
  const auto texts = TreeTexts(tree);
  const auto at = std::find(texts.begin(), texts.end(), "\x8e\x91\x97\xbf") - texts.begin();
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "tw-exp-\x83\x65\x83\x58\x83\x67") != texts.end());
  // The tree window itself answers this list box message, and the index agrees with the order of
  // the texts read from its hidden box.
  EXPECT_EQ(at, SendMessageW(tree, LB_GETCURSEL, 0, 0)) << "the editor's folder is selected";
  PressKey(tree, VK_RETURN);
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (list = Control(ID_FILE_LIST)) != nullptr; }));
  int mode = -1;
  object->GetPaneMode(&mode);
  EXPECT_EQ(MODE_FILE_LIST, mode);
}

TEST_F(ExplorerPaneWindow, TheHistoryListsTheSharedRecentFilesAndTheirKeys) {
  const std::string root = MakeTree();
  const std::vector<std::string> paths = {root + "\\readme.md", "C:\\other\\b.txt", root + "\\\x95\x5c.csv"};
  HistoryRef history = {view->fileHistory, FILE_HISTORY_BYTES};
  for (const std::string& p : paths) {
    std::wstring w = Wide(p);
    uint8_t record[2200];
    // The length is given without the terminator. The records are appended before Open, and the
    // list shows them in the same order, so readme.md has index 0 and the .csv file index 2.
    ASSERT_TRUE(HistoryMakeStringRecord(record, reinterpret_cast<const uint16_t*>(w.c_str()), static_cast<int>(w.size()), 0));
    HistoryAppend(history, record);
  }
  Open(MODE_HISTORY, root);
  HWND list = Control(ID_FILE_LIST);
  ASSERT_TRUE(list);
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 3; }));
  EXPECT_EQ((std::vector<std::string>{"readme.md", "b.txt", "\x95\x5c.csv"}), ListTexts(list));
  // Entries in the folder of the editor's file are drawn blue, the others not.
  auto blueIn = [&](int index) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The zero state means neither selected nor focused, so the entry is drawn in its own colour
    // and not in that of a selection.
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_LISTVIEW;
    d.CtlID = ID_FILE_LIST;
    d.itemID = static_cast<UINT>(index);
    d.hwndItem = list;
    d.hDC = memory;
    d.rcItem = {0, 0, 200, 20};
    SendMessageW(pane, WM_DRAWITEM, ID_FILE_LIST, reinterpret_cast<LPARAM>(&d));
    int blue = 0;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 20; ++y)
        if (GetPixel(memory, x, y) == RGB(0, 0, 255)) ++blue;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return blue;
  };
  EXPECT_GT(blueIn(0), 0) << "readme.md lies in the editor's folder";
  EXPECT_EQ(0, blueIn(1));
  // Key 0 goes to the tenth entry, which is not there: the selection stays.
  SelectListItem(list, 1);
  // Digits count from 1 and 0 stands for the tenth, so this asks for index 9 of a list that has
  // three entries.
  PressKey(list, '0');
  EXPECT_EQ(1, Selected(list));
  // A digit opens that entry in the editor; Del asks the editor to forget the selected one.
  PressKey(list, '3');
  ASSERT_TRUE(PumpUntil([&] { return !seen.openedHistory.empty(); }));
  EXPECT_EQ(2, seen.openedHistory[0]);
  // The digit 3 has also moved the selection, from index 1 to index 2, which is why the deletion
  // expected below names 2. The call on the services comes before the sent key returns, so no wait
  // is needed.
  PressKey(list, VK_DELETE);
  ASSERT_EQ(1u, seen.services.deleted.size());
  EXPECT_EQ(2, seen.services.deleted[0]);
}

TEST_F(ExplorerPaneWindow, TheWindowListNamesTheEditorsByTheirAnswersAndGroupsThemInTabMode) {
  RegisterOnce(L"Tarnwick32Class", EditorProc);
  FakeEditor a = {"C:\\work\\a.txt", "a.txt", 0}, b = {"", "", 1}, c = {"C:\\work\\c.txt", "c.txt", 1};
  std::vector<HWND> editors;
  for (FakeEditor* e : {&a, &b, &c}) {
    HWND w = CreateWindowExW(0, L"Tarnwick32Class", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Stored before Open, so the editor can answer the pane's query with its own record.
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(e));
    editors.push_back(w);
  }
  Open(MODE_WINDOW_LIST);
  HWND tree = Control(ID_TREE);
  ASSERT_TRUE(tree);
  // At least three, and each name is looked up on its own, so neither the order nor further
  // entries matter here.
  ASSERT_TRUE(PumpUntil([&] { return TreeTexts(tree).size() >= 3; }));
  std::vector<std::string> texts = TreeTexts(tree);
  for (const char* name : {"a.txt", "(untitled) *", "c.txt *"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
  // Tab mode: groups by slot, members in the reverse of the slot's order.
  view->tabMode = 1;
  // Slot 1 appears as "Tab group 2", since the shown number is the slot plus one. The slot holds
  // a.txt and then c.txt, and the list reverses them. The untitled editor is in no group and drops
  // out.
  view->tabGroups[1].frontWindow = reinterpret_cast<uintptr_t>(editors[0]);
  view->tabGroups[1].windowCount = 2;
  view->tabGroups[1].order[0] = reinterpret_cast<uintptr_t>(editors[0]);
  view->tabGroups[1].order[1] = reinterpret_cast<uintptr_t>(editors[2]);
  // Sent, so the list has been rebuilt when the call returns and can be read at once.
  SendMessageW(pane, WM_COMMAND, ECMD_REFRESH, 0);
  texts = TreeTexts(tree);
  EXPECT_EQ((std::vector<std::string>{"Tab group 2", "c.txt *", "a.txt"}), texts);
  // "Close this window" asks the listed window to close.
  SendMessageW(tree, WM_USER + 999, 2, 0);
  SendMessageW(pane, WM_COMMAND, ECMD_CLOSE_WINDOW, 0);
  // The window belongs to this thread, so it can handle the request to close only while messages
  // are pumped here.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(editors[0]); })) << "a.txt was not asked to close";
  for (HWND w : editors)
    if (IsWindow(w)) DestroyWindow(w);
  view->tabMode = 0;
}

}  // namespace

namespace {

// The top-level dialog of a thread with this caption, or null.
HWND ThreadDialog(DWORD thread, const WCHAR* caption) { return VisibleThreadWindow(thread, L"#32770", caption); }

TEST_F(ExplorerPaneWindow, TheSettingsSheetHasItsThreePagesAndOnlyOkStoresWhatThePagesHold) {
  // A fixed start: one click turns 1 into 0, so Cancel must leave 1 and OK must store 0.
  SetPaneValue("FiliListShowSubFolder", 1);
  Open(MODE_FOLDER);
  const DWORD thread = GetWindowThreadProcessId(pane, nullptr);
  // Posted, so this thread stays free to work the sheet while the pane's thread is busy with the
  // command.
  PostMessageW(pane, WM_COMMAND, ECMD_DETAIL, 0);
  HWND sheet = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (sheet = ThreadDialog(thread, L"Detail of file maneger pane")) != nullptr; }));
  HWND tabs = FindWindowExW(sheet, nullptr, WC_TABCONTROLW, nullptr);
  ASSERT_TRUE(tabs);
  std::vector<std::wstring> names;
  for (int i = 0; i < static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
    WCHAR text[64] = L"";
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    names.push_back(text);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"General", L"Folder/File list", L"Bookmark/Project"}), names);
  HWND general = PageWith(sheet, GP_SHOW);
  ASSERT_TRUE(general) << "every page stands from the start";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(general, GP_FONT_BUTTON))) << "no custom font: its button waits";
  // Help asks the editor for the pages' topic.
  SendMessageW(sheet, WM_COMMAND, PANE_SHEET_HELP, 0);
  ASSERT_EQ(1u, seen.services.help.size());
  EXPECT_EQ(EXPLORER_HELP_ID, seen.services.help[0]);
  // A change and Cancel: nothing is stored.
  HWND folders = PageWith(sheet, 1028);
  ASSERT_TRUE(folders);
  SendMessageW(GetDlgItem(folders, 1028), BM_CLICK, 0, 0);
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  // The old sheet must be gone before the next one is asked for, or the search by caption could
  // find it again.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(sheet); }));
  EXPECT_EQ(1u, PaneValue("FiliListShowSubFolder"));
  // The same change and OK: stored once the pages gave their values.
  PostMessageW(pane, WM_COMMAND, ECMD_DETAIL, 0);
  ASSERT_TRUE(PumpUntil([&] { return (sheet = ThreadDialog(thread, L"Detail of file maneger pane")) != nullptr; }));
  folders = PageWith(sheet, 1028);
  ASSERT_TRUE(folders);
  SendMessageW(GetDlgItem(folders, 1028), BM_CLICK, 0, 0);
  PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(sheet); }));
  // A second wait, because the sheet's window can be gone before the value reaches the store.
  EXPECT_TRUE(PumpUntil([&] { return PaneValue("FiliListShowSubFolder") == 0; }));
  SetPaneValue("FiliListShowSubFolder", 1);
}

// A drop of paths on a window, as the shell would hand it.
void DropFiles(HWND target, const std::vector<std::wstring>& paths) {
  // Starts at 1 for the extra terminator that ends the list. Each path adds its length and its own
  // terminator: paths of 3 and 5 characters need 1 + 4 + 6 = 11 units.
  size_t units = 1;
  for (const auto& p : paths) units += p.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(WCHAR));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  // The offset of the first path, counted from the start of the block. The paths follow directly
  // after the header.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  WCHAR* at = reinterpret_cast<WCHAR*>(drop + 1);
  for (const auto& p : paths) {
    memcpy(at, p.c_str(), (p.size() + 1) * sizeof(WCHAR));
    at += p.size() + 1;
  }
  *at = 0;
  GlobalUnlock(block);
  // With the message the block passes to the receiver, so it is not freed here.
  PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

TEST_F(ExplorerPaneWindow, DroppedFilesBecomeBookmarksAndADroppedProjectOpensInTheProjectMode) {
  const std::string root = MakeTree();
  SetPaneValue("ProjectFlag", 0);
  Open(MODE_BOOKMARK);
  HWND tree = Control(ID_TREE);
  ASSERT_TRUE(tree);
  // A folder becomes a folder list of all its files, a file a file item; the last dropped
  // name comes first, and the shared list holds them soon after.
  DropFiles(tree, {Wide(root + "\\\x93\xfa\x96\x7b\x8c\xea.txt"), Wide(root + "\\\x8e\x91\x97\xbf")});
  ASSERT_TRUE(PumpUntil([&] { return HistoryCount({view->bookmarkList, BOOKMARK_LIST_BYTES}) == 2; }))
      << "the bookmark list was not saved";
  BookmarkData first, second;
  HistoryRef list = {view->bookmarkList, BOOKMARK_LIST_BYTES};
  const uint8_t* a = HistoryGetAt(list, 0);
  const uint8_t* b = HistoryGetAt(list, 1);
  ASSERT_TRUE(a && b);
  // A record begins with its length in two bytes, low byte first. The bytes 0x34 and 0x01 give
  // 0x134, that is 308.
  ASSERT_TRUE(ReadBookmarkRecord(a, a[0] | (a[1] << 8), &first));
  ASSERT_TRUE(ReadBookmarkRecord(b, b[0] | (b[1] << 8), &second));
  EXPECT_EQ(BOOKMARK_FILE, first.kind);
  EXPECT_EQ(root + "\\\x93\xfa\x96\x7b\x8c\xea.txt", std::string(first.path));
  EXPECT_EQ(BOOKMARK_FOLDER_LIST, second.kind);
  EXPECT_EQ(root + "\\\x8e\x91\x97\xbf\\*.*", std::string(second.path));
  // One dropped project file opens as the project.
  const std::string project = root + "\\drop.twbook";
  files.push_back(project);
  const std::wstring lines = L"\xFEFF//type=project\r\n\"" + Wide(root + "\\readme.md") + L"\",name=\"readme\"\r\n";
  // The file is UTF-16 with a byte order mark. A wchar_t has two bytes on Windows, so the byte
  // count is twice the number of characters.
  WriteFileBytes(project, std::string(reinterpret_cast<const char*>(lines.data()), lines.size() * 2));
  DropFiles(tree, {Wide(project)});
  int mode = -1;
  // The mode is tested first, and the tree is looked up anew in each round, because the change of
  // mode builds its controls again. The handle kept from the bookmark mode is of no use from here
  // on.
  ASSERT_TRUE(PumpUntil([&] { return object->GetPaneMode(&mode) == 0 && mode == MODE_PROJECT && TreeTexts(Control(ID_TREE)).size() == 1; }));
  EXPECT_EQ("readme", TreeTexts(Control(ID_TREE))[0]);
  WCHAR path[1040] = L"";
  EXPECT_EQ(0, object->GetProjectPath(5, path));
  EXPECT_EQ(Wide(project), std::wstring(path));
  // Without saving at once, an edit leaves the project in need of a save with its button.
  DropFiles(Control(ID_TREE), {Wide(root + "\\\x95\x5c.csv")});
  int updated = 0;
  ASSERT_TRUE(PumpUntil([&] { return object->GetProjectUpdated(5, &updated) == 0 && updated == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return Control(ID_SAVE_BUTTON) != nullptr; })) << "the Save button";
  // Saved under a new name: written, no longer modified, the new file is the project.
  const std::string saved = root + "\\saved.twbook";
  files.push_back(saved);
  EXPECT_EQ(0, object->SaveProjectFile(5, Wide(saved).c_str(), 2));
  EXPECT_TRUE(PumpUntil([&] { return object->GetProjectUpdated(5, &updated) == 0 && updated == 0; }));
  const std::string written = ReadFileBytes(saved);
  // Turns the saved bytes back into UTF-16 text, the reverse of how the test wrote its own project
  // file.
  std::wstring text(reinterpret_cast<const wchar_t*>(written.data()), written.size() / 2);
  EXPECT_NE(text.find(L"type=project"), std::wstring::npos);
  EXPECT_NE(text.find(Wide("\x95\x5c.csv")), std::wstring::npos) << Narrow(text);
  EXPECT_TRUE(PumpUntil([&] { return Control(ID_SAVE_BUTTON) == nullptr; })) << "the Save button goes with the save";
  // A null path closes the project.
  EXPECT_EQ(0, object->LoadProjectFile(5, nullptr, 0));
  EXPECT_TRUE(TreeTexts(Control(ID_TREE)).empty());
  EXPECT_EQ(E_FAIL, object->GetProjectPath(5, path));
}

TEST_F(ExplorerPaneWindow, TheKeyboardsMenuOfASelectedFileHoldsTheShellsItemsBehindSelectThis) {
  const std::string root = MakeTree();
  Open(MODE_FILE_LIST, root);
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (list = Control(ID_FILE_LIST)) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 4; }));
  SelectListItem(list, 1);
  // SetFocus works on another thread's window only while the input of both threads is attached, so
  // the attachment is held just for that call.
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(list, nullptr), TRUE);
  SetFocus(list);
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(list, nullptr), FALSE);
  // The position -1 marks a menu asked for by the keyboard, with no mouse point. It is posted
  // because the menu runs its own loop inside the handler, and a sent message would hold this
  // thread until the menu closed.
  PostMessageW(pane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
  // The open menu is a window of the pane's thread; its menu tells the items.
  HWND menuWindow = nullptr;
  const DWORD thread = GetWindowThreadProcessId(pane, nullptr);
  // #32768 is the system's class for menu windows. Its handle is then asked for the menu it shows.
  ASSERT_TRUE(PumpUntil([&] { return (menuWindow = VisibleThreadWindow(thread, L"#32768")) != nullptr; }))
      << "no menu";
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  ASSERT_TRUE(menu);
  std::vector<std::wstring> items;
  HMENU context = nullptr;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[128] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    items.push_back(text);
    if (lstrcmpW(text, L"Conte&xt menu") == 0) context = GetSubMenu(menu, i);
  }
  EXPECT_NE(std::find(items.begin(), items.end(), L"Folder(&1)"), items.end()) << "the mode list";
  EXPECT_NE(std::find(items.begin(), items.end(), L"&Up folder\tBksp"), items.end()) << "the file list's items";
  EXPECT_NE(std::find(items.begin(), items.end(), L"Pos&ition"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), L"&Close pane"), items.end());
  ASSERT_TRUE(context) << "the shell's items sit in a submenu";
  WCHAR first[64] = L"";
  GetMenuStringW(context, 0, first, 64, MF_BYPOSITION);
  EXPECT_STREQ(L"Se&lect this\tEnter", first);
  // FALSE asks for the item's command id, not for its position.
  EXPECT_EQ(static_cast<UINT>(ECMD_SELECT_THIS), GetMenuDefaultItem(context, FALSE, 0));
  // Whatever the shell offers follows; the menu goes without a choice.
  EXPECT_GE(GetMenuItemCount(context), 2);
  PostMessageW(pane, WM_CANCELMODE, 0, 0);
  // The Escape keys follow the cancel message, for the case that a menu window still stands after
  // it.
  PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(menuWindow); }));
  EXPECT_TRUE(IsWindow(pane)) << "the pane stands";
  EXPECT_EQ(1, seen.services.maxBusy) << "the menu ran with the pane's folder marked busy";
  // A wait, because the menu disappears before the handler that showed it has finished.
  EXPECT_TRUE(PumpUntil([&] { return seen.services.busy == 0; })) << "every busy begin has its end";
}

// A fault of the pane's code (here a notice whose pointer names nothing) ends that pane
// alone: its report and its box, then the closing notice; the process goes on.
TEST_F(ExplorerPaneWindow, AFaultInThePaneEndsOnlyThatPaneWithItsReport) {
  Open(MODE_FOLDER);
  const DWORD thread = GetWindowThreadProcessId(pane, nullptr);
  // The lowest addresses of a process are not mapped, so reading the notice at 0x10 raises an
  // access violation, the code C0000005 looked for below. Posted, so it happens in the pane's own
  // message loop.
  PostMessageW(pane, WM_NOTIFY, 0, 0x10);
  HWND box = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (box = ThreadDialog(thread, L"Vessa Editor")) != nullptr; }))
      << "no box of the fault";
  std::wstring all;
  // Walks all the children of the box and joins their texts, so the check does not depend on which
  // control holds the message.
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WCHAR text[256] = L"";
    GetWindowTextW(c, text, 256);
    all += text;
  }
  EXPECT_NE(all.find(L"Error occurs at file maneger pane."), std::wstring::npos) << Narrow(all);
  EXPECT_NE(all.find(L"Exception code=C0000005"), std::wstring::npos) << Narrow(all);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntil([&] { return !seen.closed.empty(); })) << "the resident heard nothing";
  EXPECT_EQ((static_cast<WPARAM>(kSlot) << 16) | PANEHOST_PANECLOSED, seen.closed[0]);
  char folder[MAX_PATH];
  GetModuleFileNameA(nullptr, folder, MAX_PATH);
  *strrchr(folder, '\\') = 0;
  const std::string report = ReadFileBytes(std::string(folder) + "\\dump.txt");
  EXPECT_NE(report.find("TwExplorerPane.dll Exception code=C0000005"), std::string::npos) << "no crash report";
  // Removed so that a later run cannot take this report for its own.
  DeleteFileA((std::string(folder) + "\\dump.txt").c_str());
}

TEST_F(ExplorerPaneWindow, ThePanesKeysSwitchModesAndUnassignedKeysGoToTheEditor) {
  Open(MODE_FOLDER);
  auto mode = [&] {
    int m = -1;
    object->GetPaneMode(&m);
    return m;
  };
  // Alt+R in the folder mode goes to the file list, and back again.
  PressKey(Control(ID_TREE), 'R', false, true);
  // The wait covers the new mode's control as well, because the next key is sent to it.
  ASSERT_TRUE(PumpUntil([&] { return mode() == MODE_FILE_LIST && Control(ID_FILE_LIST); }));
  PressKey(Control(ID_FILE_LIST), 'R', false, true);
  ASSERT_TRUE(PumpUntil([&] { return mode() == MODE_FOLDER && Control(ID_TREE); }));
  // Ctrl+PageDown walks the menu's order: from the folder to the file list, then both.
  PressKey(Control(ID_TREE), VK_NEXT, true);
  ASSERT_TRUE(PumpUntil([&] { return mode() == MODE_FILE_LIST && Control(ID_FILE_LIST); }));
  PressKey(Control(ID_FILE_LIST), VK_NEXT, true);
  // The splitter is waited for because the file list's id exists in both modes and would not tell
  // them apart.
  ASSERT_TRUE(PumpUntil([&] { return mode() == MODE_FOLDER_FILE_LIST && Control(ID_SPLITTER); }));
  PressKey(Control(ID_FILE_LIST), VK_PRIOR, true);
  ASSERT_TRUE(PumpUntil([&] { return mode() == MODE_FILE_LIST; }));
  // Ctrl+Tab has no assignment here: the editor gets its next-window command.
  seen.commands.clear();
  PressKey(Control(ID_FILE_LIST), VK_TAB, true);
  ASSERT_TRUE(PumpUntil([&] { return !seen.commands.empty(); })) << "nothing reached the editor";
  EXPECT_EQ(61u, seen.commands[0]);
}

}  // namespace
