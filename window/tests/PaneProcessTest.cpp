// The output pane as a user meets it: a real resident process holds TwOutputPane.dll, a
// real editor opens the pane from its View command, a macro's Output call writes into it,
// a grep sent to it lists its result lines there and the next-result command opens the
// file a line names; the splitter sets the size every editor then takes; a macro gives the
// keys to it and to the explorer pane and names the pane that has them. The pane's
// window belongs to the resident process, so it is read back by geometry and messages
// (its drawing does not show inside the editor's window on every system); where it does,
// the lines a grep sends are checked on the screen too.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/WindowShows.h"
#include "config/RegistryApi.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CrossProcess.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "search/GrepStrings.h"
#include "platform/tests/Boxes.h"
#include "window/tests/KeptKey.h"
#include "window/tests/OtherProcessScreen.h"
#include "window/tests/ResidentPanes.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr int kExplorerHost = 128, kOutputHost = 129, kPaneWindow = 99, kPaneEdit = 100;

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// What the file holds, or "" while it cannot be read (an editor saving it holds it open
// without sharing).
std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string MacroName(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

template <typename Done>
bool WaitFor(Done done) {
  return ::WaitFor(done, kWaitMs);
}
using ::WaitFor;

std::wstring TextOf(HWND window) {
  static WCHAR text[65536];
  text[0] = 0;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
  return text;
}

// The visible children of a window with their places, for a layout that is not as expected.
std::string ChildrenOf(HWND parent) {
  std::string out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    char line[160];
    const RECT r = RectIn(c, parent);
    WCHAR name[64] = L"";
    GetClassNameW(c, name, 64);
    snprintf(line, sizeof line, "[%ls id %d: %ld,%ld-%ld,%ld] ", name, GetDlgCtrlID(c), r.left, r.top, r.right, r.bottom);
    out += line;
  }
  return out;
}

// The editor frames of other processes than `except` that the system shows while a watch
// stands (its thread's messages dispatched: the events come as messages).
class FramesShown {
 public:
  explicit FramesShown(DWORD except) {
    except_ = except;
    shown_.clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, Seen, 0, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~FramesShown() {
    if (hook_) UnhookWinEvent(hook_);
  }
  bool watching() const { return hook_ != nullptr; }
  int count() const { return static_cast<int>(shown_.size()); }

 private:
  static void CALLBACK Seen(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !window || GetParent(window)) return;
    WCHAR name[40] = L"";
    GetClassNameW(window, name, 40);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (wcscmp(name, L"Tarnwick32Class") == 0 && process != except_) shown_.push_back(window);
  }
  static DWORD except_;
  static std::vector<HWND> shown_;
  HWINEVENTHOOK hook_ = nullptr;
};
DWORD FramesShown::except_ = 0;
std::vector<HWND> FramesShown::shown_;

// Each case has a resident process of its own, started as an editor starts one for its
// panes: without the Resident setting it is temporary and ends once its last pane is gone,
// and the shared block goes with the last process that holds it. Nothing of the block is
// held from one case to the next: a start that finds the block but no editor window is
// refused with a link error (in a box, before any frame), and a "/&" start that finds a
// resident still standing hands over to it and ends.
class PaneProcess : public ResidentPanes {
 protected:
  void SetUp() override { StartResident(); }

  // An editor on a one-line document of that name, with no outline pane beside the text:
  // one the stored file type keeps (another program of the run may have left it on) goes
  // first, so that the layout is the output pane's alone. Its frame (null: no editor, or the
  // outline pane stayed).
  HWND StartEditorAlone(Editor* editor, const std::string& name) {
    const std::string doc = Temp(name);
    WriteBytes(doc, "text\r\n");
    HWND frame = StartEditor(editor, L"\"" + Wide(doc) + L"\"");
    if (!frame) return nullptr;
    HWND outline = FindWindowExW(frame, nullptr, L"TW32OUTLINE", nullptr);
    if (outline && IsWindowVisible(outline)) {
      PostMessageW(frame, WM_COMMAND, CMD_OUTLINE_PANE, 0);
      if (!WaitFor([&] { return !IsWindowVisible(outline) || !IsWindow(outline); })) return nullptr;
    }
    return frame;
  }
  std::string Temp(const std::string& name) {
    files_.push_back(TempPath(name));
    DeleteFileA(files_.back().c_str());
    return files_.back();
  }
  // The pane command of the View menu, and the pane window once it stands in the host.
  HWND OpenOutputPane(HWND frame) {
    PostMessageW(frame, WM_COMMAND, CMD_OUTPUT_PANE, 0);
    HWND pane = nullptr;
    WaitFor([&] {
      HWND host = GetDlgItem(frame, kOutputHost);
      pane = host ? GetDlgItem(host, kPaneWindow) : nullptr;
      return pane && GetDlgItem(pane, kPaneEdit) && IsWindowVisible(pane);
    });
    return pane;
  }

  // A folder whose target.txt holds the needle on its third line, a new editor 800x500 in
  // front, and the folder's grep sent to that editor's pane (GrepToPane): the pane's text
  // box, or null.
  HWND GrepIntoThePaneOfANewEditor(Editor* editor, const char* name, std::string* folder, std::wstring* shown) {
    *folder = TempPath(name);
    CreateDirectoryA(folder->c_str(), nullptr);
    const std::string target = *folder + "\\target.txt";
    files_.push_back(target);
    WriteBytes(target, "first\r\nsecond\r\nthe needle line\r\n");
    HWND frame = StartEditor(editor, L"");
    EXPECT_TRUE(frame);
    if (!frame) return nullptr;
    SetWindowPos(GetAncestor(frame, GA_ROOT), HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
    return GrepToPane(frame, editor->pi.dwProcessId, *folder, shown);
  }

  // The grep dialog of the editor, sent to the output pane: the needle is looked for in
  // the folder's .txt files. The pane's text box once it shows the result line (target.txt,
  // line 3), or null; its text in *shown. The editor the pane starts for the grep shows no
  // window of its own (over the editor it would hide the pane while it runs).
  // With `stall` (the pane's thread), that thread stands still from the OK until 2 s after
  // the dialog is gone: a pane slow to take the grep, as on a loaded machine.
  HWND GrepToPane(HWND frame, DWORD pid, const std::string& folder, std::wstring* shown, HANDLE stall = nullptr) {
    PostMessageW(frame, WM_COMMAND, CMD_GREP, 0);
    HWND dialog = WaitForBoxOf(pid, {}, kWaitMs).window;
    EXPECT_TRUE(dialog) << "no grep dialog;" << BoxesShownBy(pid);
    if (!dialog) return nullptr;
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_SEARCH), L"needle");
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FILES), L"*.txt");
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FOLDER), Wide(folder).c_str());
    HWND output = GetDlgItem(dialog, IDC_GREP_OUTPUT);
    EXPECT_TRUE(output);
    int count = static_cast<int>(SendMessageW(output, CB_GETCOUNT, 0, 0));
    int chosen = -1;
    for (int i = 0; i < count; ++i)
      if (SendMessageW(output, CB_GETITEMDATA, i, 0) == 3) chosen = i;
    EXPECT_GE(chosen, 0) << "the dialog offers no output pane";
    if (chosen < 0) return nullptr;
    SendMessageW(output, CB_SETCURSEL, chosen, 0);
    FramesShown frames(pid);
    EXPECT_TRUE(frames.watching());
    if (stall) {
      EXPECT_NE(SuspendThread(stall), static_cast<DWORD>(-1));
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    if (stall) {
      EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, kWaitMs)) << "the grep dialog stayed";
      const DWORD still = GetTickCount();
      PumpUntil([&] { return GetTickCount() - still >= 2000; }, 2500);
      ResumeThread(stall);
    }
    HWND edit = nullptr;
    const bool listed = PumpUntil([&] {
      HWND host = GetDlgItem(frame, kOutputHost);
      HWND pane = host ? GetDlgItem(host, kPaneWindow) : nullptr;
      edit = pane ? GetDlgItem(pane, kPaneEdit) : nullptr;
      *shown = edit ? TextOf(edit) : L"";
      return shown->find(L"(3): the needle line") != std::wstring::npos;
    }, kWaitMs);
    EXPECT_TRUE(listed) << "the pane shows: " << std::string(shown->begin(), shown->end()) << "; the frame's children "
                        << ChildrenOf(frame) << "; the pane host's "
                        << (GetDlgItem(frame, kOutputHost) ? ChildrenOf(GetDlgItem(frame, kOutputHost)) : std::string("-"))
                        << ";" << BoxesShownBy(pid) << BoxesShownBy(resident_.pi.dwProcessId);
    if (!listed) return nullptr;
    // The pane is busy until the grep's editor has ended: its window, made before it wrote a
    // line, would have shown by then.
    EXPECT_TRUE(PumpUntil([&] {
      DWORD_PTR busy = 1;
      return SendMessageTimeoutW(GetParent(edit), WMX_OUTPANE_COMMAND, OUTPANE_ISBUSY, 0, SMTO_ABORTIFHUNG, 5000, &busy) &&
             !busy;
    }, kWaitMs)) << "the pane stays busy";
    PumpUntil([] { return true; }, 0);
    EXPECT_EQ(0, frames.count()) << "the grep's own editor showed its window";
    return edit;
  }

};

TEST_F(PaneProcess, TheViewCommandOpensThePaneInTheFrameAndAMacroWritesIntoIt) {
  Editor editor;
  HWND frame = StartEditorAlone(&editor, "tw-pane-doc.txt");
  ASSERT_TRUE(frame);
  view_->outputPaneSide = 3;
  view_->outputPaneWidth = 0;
  HWND pane = OpenOutputPane(frame);
  ASSERT_TRUE(pane) << "no pane window in child 129";
  HWND host = GetDlgItem(frame, kOutputHost);
  EXPECT_EQ(L"TW32OutputPane", ClassOf(host));
  EXPECT_EQ(L"TW32OutputPaneServer", ClassOf(pane));
  DWORD paneProcess = 0;
  GetWindowThreadProcessId(pane, &paneProcess);
  EXPECT_EQ(resident_.pi.dwProcessId, paneProcess) << "the pane is the resident process's";
  // Docked at the bottom at the first start's 200 pixels, the text window above it.
  HWND text = GetDlgItem(frame, 100);
  ASSERT_TRUE(text);
  // The frame lays the pane and the text window out after the pane stands: on a loaded
  // machine a moment later.
  RECT hostRect, client;
  WaitFor([&] {
    hostRect = RectIn(host, frame);
    GetClientRect(frame, &client);
    return client.right == hostRect.right - hostRect.left && RectIn(text, frame).bottom == hostRect.top;
  });
  EXPECT_EQ(200, hostRect.bottom - hostRect.top);
  EXPECT_EQ(client.right, hostRect.right - hostRect.left) << "the frame holds " << ChildrenOf(frame);
  EXPECT_EQ(hostRect.top, RectIn(text, frame).bottom);
  RECT paneRect = RectIn(pane, host), hostClient;
  GetClientRect(host, &hostClient);
  EXPECT_EQ(2, paneRect.top) << "below the host's 2-pixel line";
  EXPECT_EQ(hostClient.bottom, paneRect.bottom);

  // With the outline pane docked beside, the output pane stays under the text window, and
  // the text window above it.
  PostMessageW(frame, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND outline = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    outline = FindWindowExW(frame, nullptr, L"TW32OUTLINE", nullptr);
    return outline && IsWindowVisible(outline) && RectIn(text, frame).bottom == RectIn(host, frame).top &&
           RectIn(text, frame).right == RectIn(host, frame).right;
  })) << "the frame holds " << ChildrenOf(frame);
  PostMessageW(frame, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(outline) || !IsWindow(outline); }));

  // The pane command again hides it; once more shows it at the same size.
  PostMessageW(frame, WM_COMMAND, CMD_OUTPUT_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(host); }));
  // Asked again for this frame while it is hidden, the resident process answers with the
  // pane it has: one output pane per window.
  DWORD_PTR slot = 0, again = 0;
  SendMessageTimeoutW(frame, WMX_PANE_REQUEST, PANEREQ_OUTHOST_GETSLOT, 0, SMTO_ABORTIFHUNG, 5000, &slot);
  ASSERT_NE(0u, slot & 0xFFFF);
  SendMessageTimeoutW(Resident(), WMX_PANE_HOSTCMD, PANEHOST_OPENOUTPUT, reinterpret_cast<LPARAM>(frame), SMTO_ABORTIFHUNG,
                      5000, &again);
  EXPECT_EQ(slot & 0xFFFF, again);
  PostMessageW(frame, WM_COMMAND, CMD_OUTPUT_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(host); }));
  EXPECT_EQ(200, RectIn(host, frame).bottom - RectIn(host, frame).top);
  EXPECT_EQ(pane, GetDlgItem(host, kPaneWindow)) << "the same pane came back";

  const std::string macro = Temp("tw-pane-output.mac"), done = Temp("tw-pane-output.done");
  const std::wstring bin = BinFolder();
  WriteBytes(macro, "loaddll \"" + MacroName(std::string(bin.begin(), bin.end())) +
                        "/TwOutputPane.dll\";\r\n#r = dllfunc(\"Output\", tarnwickhandle(0), \"hello pane\\n\");\r\n"
                        "#r = dllfunc(\"Push\", tarnwickhandle(0));\r\n"
                        "#r = dllfunc(\"Output\", tarnwickhandle(0), \"pushed\");\r\n"
                        "#r = dllfunc(\"Pop\", tarnwickhandle(0));\r\n"
                        "newfile;\r\ninsert \"done\";\r\nsaveas \"" + MacroName(done) + "\";\r\n");
  Editor runner;
  HWND runnerFrame = StartEditor(&runner, L"/x \"" + Wide(macro) + L"\"");
  (void)runnerFrame;
  // The macro runs in its own editor, whose own output pane takes the text.
  HWND runnerPane = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND f : VisibleEditorFrames()) {
      if (f == frame) continue;
      HWND h = GetDlgItem(f, kOutputHost);
      HWND p = h ? GetDlgItem(h, kPaneWindow) : nullptr;
      HWND e = p ? GetDlgItem(p, kPaneEdit) : nullptr;
      if (e && TextOf(e) == L"hello pane\r\n") {
        runnerPane = p;
        return true;
      }
    }
    return false;
  })) << "the macro's text did not reach an output pane";
  EXPECT_NE(runnerPane, pane) << "one output pane per editor";
  EXPECT_EQ(L"", TextOf(GetDlgItem(pane, kPaneEdit)));
  // The macro goes on to its end: pushed and popped, the first output shows again.
  HANDLE doneFile = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(WaitFor([&] {
    doneFile = CreateFileA(done.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return doneFile != INVALID_HANDLE_VALUE;
  })) << "the macro did not end";
  if (doneFile != INVALID_HANDLE_VALUE) CloseHandle(doneFile);
  // While a macro runs anywhere the grep dialog offers no output pane: the next test waits.
  EXPECT_TRUE(WaitFor([] { return helper_->macroState == 0; })) << "the macro did not end";
  EXPECT_EQ(L"hello pane\r\n", TextOf(GetDlgItem(runnerPane, kPaneEdit)));
}

// The output pane's own settings as the case found them, given back when it ends: its key
// (TwOutputPane: Show, Font, Color, each present or missing) and the side it docks at.
struct KeptOutputPaneSettings {
  explicit KeptOutputPaneSettings(TarnwickShareMem2ex* view) : view(view), side(view->outputPaneSide) {
    HKEY key = OpenSettingsKey("TwOutputPane", 1);
    for (Value& v : values) {
      DWORD size = sizeof v.bytes;
      v.present = RegistryApi.QueryValueEx(key, v.name, nullptr, &v.type, v.bytes, &size) == ERROR_SUCCESS;
      v.size = size;
    }
    CloseSettingsKey(key);
  }
  ~KeptOutputPaneSettings() {
    view->outputPaneSide = side;
    HKEY key = OpenSettingsKey("TwOutputPane", 1);
    for (const Value& v : values) {
      if (v.present) RegistryApi.SetValueEx(key, v.name, 0, v.type, v.bytes, v.size);
      else RegistryApi.DeleteValue(key, v.name);
    }
    CloseSettingsKey(key);
  }
  struct Value {
    const char* name;
    bool present;
    DWORD type, size;
    BYTE bytes[300];
  } values[3] = {{"Show", false, 0, 0, {}}, {"Font", false, 0, 0, {}}, {"Color", false, 0, 0, {}}};
  TarnwickShareMem2ex* view;
  int32_t side;
};

// The pane's "&Detail..." sheet, General page: a font of its own at 28 points (chosen in
// the host's font dialog) and the position Left, OK. The pane then stands at the frame's
// left, its output in rows of the new font's height (the text it showed kept), and the
// font is stored; the Cancel of a second sheet changes nothing. Where the system shows
// what a child of another process draws, the rows are looked at on the screen too.
TEST_F(PaneProcess, TheDetailSheetsFontAndPositionReachTheOpenPane) {
  std::string why;
  const bool screen = OtherProcessChildShows(&why);
  if (!screen) printf("the screen look at the pane's rows is skipped: %s\n", why.c_str());
  KeptOutputPaneSettings kept(view_);
  {
    HKEY key = OpenSettingsKey("TwOutputPane", 1);
    RegistryApi.DeleteValue(key, "Font");
    RegistryApi.DeleteValue(key, "Color");
    CloseSettingsKey(key);
  }
  Editor editor;
  HWND frame = StartEditorAlone(&editor, "tw-pane-sheet.txt");
  ASSERT_TRUE(frame);
  SetWindowPos(GetAncestor(frame, GA_ROOT), HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
  view_->outputPaneSide = 3;
  HWND pane = OpenOutputPane(frame);
  ASSERT_TRUE(pane) << "no pane window in child 129";
  HWND host = GetDlgItem(frame, kOutputHost), text = GetDlgItem(frame, 100);
  ASSERT_TRUE(WaitFor([&] { return RectIn(text, frame).bottom == RectIn(host, frame).top; }))
      << "docked at the bottom: " << ChildrenOf(frame);
  HWND edit = GetDlgItem(pane, kPaneEdit);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"one\r\ntwo\r\nthree"), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  // The top of the second row of the pane's output.
  auto secondRow = [&] {
    DWORD_PTR at = 0;
    HWND current = GetDlgItem(pane, kPaneEdit);
    if (!current || !SendMessageTimeoutW(current, EM_POSFROMCHAR, 5, 0, SMTO_ABORTIFHUNG, 5000, &at)) return -1;
    return static_cast<int>(static_cast<short>(HIWORD(at)));
  };
  const int before = secondRow();
  ASSERT_GT(before, 0);
  // On the screen: the three lines, each a band of text.
  Ink ink;
  if (screen) {
    ASSERT_TRUE(WaitFor([&] {
      ink = InkOf(GetDlgItem(pane, kPaneEdit), true);
      return ink.Painted() && ink.bands == 3;
    })) << "the pane's text box shows " << Describe(ink);
  }
  const int rowsBefore = ink.rows;

  const DWORD residentPid = resident_.pi.dwProcessId;
  auto openSheet = [&]() -> HWND {
    PostMessageW(pane, WM_COMMAND, 1000, 0);   // the pane menu's "&Detail..."
    HWND sheet = nullptr;
    WaitFor([&] { return (sheet = DialogOf(residentPid, L"Detail of output pane")) != nullptr; });
    return sheet;
  };
  auto pageOf = [](HWND sheet) -> HWND {
    for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, 1003)) return c;
    return nullptr;
  };
  HWND sheet = openSheet();
  ASSERT_TRUE(sheet) << "the sheet: " << WindowsOfProcess(resident_);
  HWND page = pageOf(sheet);
  ASSERT_TRUE(page);
  // 1003 "Use this font" and its "Font..." button (1004).
  CheckDlgButton(page, 1003, BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 1003)));
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 1004)));
  HWND font = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (font = DialogOf(residentPid, L"Font")) != nullptr; })) << "the host's font dialog";
  ChooseOutlineFace(font);
  SetDlgItemTextW(font, 122, L"28");
  PostMessageW(font, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(font); })) << "the font dialog closed";
  // 1000: the position, Left.
  SendDlgItemMessageW(page, 1000, CB_SETCURSEL, 0, 0);
  PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(sheet); })) << "OK closed the sheet";

  int now = -1;
  EXPECT_TRUE(WaitFor([&] { return (now = secondRow()) > before; }))
      << "the pane's rows in the new font: the second row at " << now << " (was " << before << ")";
  EXPECT_EQ(L"one\r\ntwo\r\nthree", TextOf(GetDlgItem(pane, kPaneEdit))) << "the output is kept";
  // On the screen the same three lines in the larger font: their bands are higher.
  if (screen) {
    EXPECT_TRUE(WaitFor([&] {
      ink = InkOf(GetDlgItem(pane, kPaneEdit), true);
      return ink.Painted() && ink.bands == 3 && ink.rows > rowsBefore * 3 / 2;
    })) << "the pane's text box shows " << Describe(ink) << " in " << ink.rows << " rows of pixels (" << rowsBefore
        << " before the font)";
  }
  EXPECT_TRUE(WaitFor([&] {
    const RECT h = RectIn(host, frame), t = RectIn(text, frame);
    return h.left == 0 && t.left >= h.right;
  })) << "the pane stands at the left: " << ChildrenOf(frame);
  EXPECT_EQ(0, view_->outputPaneSide) << "the side every editor takes";
  {
    HKEY key = OpenSettingsKey("TwOutputPane", 0);
    char stored[300] = "";
    GetSettingString(key, "Font", stored, sizeof stored);
    CloseSettingsKey(key);
    EXPECT_NE(nullptr, strstr(stored, "28.0,")) << "the font stored: " << stored;
  }

  // A second sheet, its font turned off, Cancel: the pane keeps its font and its side.
  const int shown = secondRow();
  sheet = openSheet();
  ASSERT_TRUE(sheet) << "the second sheet";
  page = pageOf(sheet);
  ASSERT_TRUE(page);
  CheckDlgButton(page, 1003, BST_UNCHECKED);
  SendDlgItemMessageW(page, 1000, CB_SETCURSEL, 3, 0);
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(sheet); })) << "Cancel closed the sheet";
  EXPECT_EQ(shown, secondRow());
  EXPECT_EQ(0, RectIn(host, frame).left);
  EXPECT_EQ(0, view_->outputPaneSide);
}

// A program run into the output pane (runex, output kind 7, waiting for its end): what the
// program wrote stands in the pane of the editor that ran it.
TEST_F(PaneProcess, AProgramRunIntoThePaneWritesItsOutputThere) {
  const std::string macro = Temp("tw-pane-run.mac"), done = Temp("tw-pane-run.done");
  WriteBytes(macro, "runex \"cmd /c echo written by a program\", 1, 0, \"\", 7;\r\n"
                    "newfile;\r\ninsert \"done\";\r\nsaveas \"" + MacroName(done) + "\";\r\n");
  Editor runner;
  HWND frame = StartEditor(&runner, L"/x \"" + Wide(macro) + L"\"");
  ASSERT_TRUE(frame);
  std::wstring shown;
  EXPECT_TRUE(WaitFor([&] {
    for (HWND f : VisibleEditorFrames()) {
      HWND h = GetDlgItem(f, kOutputHost);
      HWND p = h ? GetDlgItem(h, kPaneWindow) : nullptr;
      HWND e = p ? GetDlgItem(p, kPaneEdit) : nullptr;
      if (e && (shown = TextOf(e)).find(L"written by a program") != std::wstring::npos) return true;
    }
    return false;
  })) << "the program's output did not reach an output pane: " << BoxUtf8(shown) << "; " << WindowsOfProcess(runner);
  // The macro waited for the program and went on to its end.
  HANDLE doneFile = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(WaitFor([&] {
    doneFile = CreateFileA(done.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return doneFile != INVALID_HANDLE_VALUE;
  })) << "the macro did not end";
  if (doneFile != INVALID_HANDLE_VALUE) CloseHandle(doneFile);
  EXPECT_TRUE(WaitFor([] { return helper_->macroState == 0; })) << "the macro did not end";
}

// A registered macro of the shared list as the case found it, given back when the case
// ends: what a case registers would be the next case's Macro menu.
struct KeptRegisteredMacro {
  KeptRegisteredMacro(TarnwickSharedMem* helper, int slot) : helper(helper), slot(slot), kept(helper->macros[slot]) {}
  ~KeptRegisteredMacro() { helper->macros[slot] = kept; }
  void Register(const std::string& path) {
    lstrcpynA(helper->macros[slot].path, path.c_str(), sizeof helper->macros[slot].path);
    lstrcpynA(helper->macros[slot].title, "focus", sizeof helper->macros[slot].title);
  }
  TarnwickSharedMem* helper;
  int slot;
  REGISTERED_MACRO kept;
};

// With the explorer and output panes shown, a registered macro run from the Macro menu's
// command gives the keys to each pane with setfocus 4 and 5 (1 where the window shows the
// pane) and getfocus names the pane it landed in; the keys go back to the text (1).
TEST_F(PaneProcess, AMacroGivesTheKeysToEachPaneAndGetfocusNamesIt) {
  KeptKey explorerSettings("TwExplorerPane"), outputSettings("TwOutputPane");
  KeptRegisteredMacro registered(helper_, 0);
  Editor editor;
  HWND frame = StartEditorAlone(&editor, "tw-pane-focus.txt");
  ASSERT_TRUE(frame);
  const std::string macro = Temp("tw-pane-focus.mac"), doc = files_.front();
  WriteBytes(macro, "setfocus 1;\r\nsetfocus 4;\r\n$t = str(result) + str(getfocus);\r\n"
                    "setfocus 5;\r\n$t = $t + \"|\" + str(result) + str(getfocus);\r\n"
                    "setfocus 1;\r\n$t = $t + \"|\" + str(result) + str(getfocus);\r\n"
                    "gofileend;\r\ninsert $t;\r\nsave;\r\n");
  registered.Register(macro);
  // Without the panes the two answer 0 and the keys stay in the text they were given to.
  PostMessageW(frame, WM_COMMAND, CMD_MACRO_BLOCK1, 0);
  std::string bytes;
  // The save is over once the file reads again with something else in it.
  auto saved = [&](const std::string& was) {
    return WaitFor([&] {
      bytes = ReadBytes(doc);
      return !bytes.empty() && bytes != was;
    });
  };
  EXPECT_TRUE(saved("text\r\n")) << "the macro saved nothing";
  EXPECT_EQ("text\r\n01|01|11", bytes);
  EXPECT_TRUE(WaitFor([] { return helper_->macroState == 0; })) << "the macro did not end";
  const std::string before = bytes;

  view_->outputPaneSide = 3;
  ASSERT_TRUE(OpenOutputPane(frame)) << "no output pane";
  PostMessageW(frame, WM_COMMAND, CMD_EXPLORER_PANE, 0);
  HWND explorer = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    HWND host = GetDlgItem(frame, kExplorerHost);
    explorer = host ? GetDlgItem(host, kPaneWindow) : nullptr;
    return explorer && IsWindowVisible(explorer) && GetWindow(explorer, GW_CHILD);
  })) << "no explorer pane";
  PostMessageW(frame, WM_COMMAND, CMD_MACRO_BLOCK1, 0);
  EXPECT_TRUE(saved(before))
      << "the macro saved nothing;" << BoxesShownBy(editor.pi.dwProcessId);
  // 4 and 5: the keys in a window of the pane (a pane host itself would be named by its
  // handle).
  EXPECT_EQ(before + "14|15|11", bytes);
  GUITHREADINFO info = {sizeof info};
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info));
  EXPECT_EQ(GetDlgItem(frame, 100), info.hwndFocus) << "the keys did not come back to the text";
  EXPECT_TRUE(WaitFor([] { return helper_->macroState == 0; })) << "the macro did not end";
  CloseEditorFrame(frame);
  explorerSettings.Restore();
  outputSettings.Restore();
}

// The library held open without sharing for the case, so that the resident process
// cannot load it.
struct LibraryLocked {
  HANDLE file;
  explicit LibraryLocked(const WCHAR* name)
      : file(CreateFileW((BinFolder() + L"\\" + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~LibraryLocked() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

TEST_F(PaneProcess, WithoutItsLibraryTheExplorerPaneCommandSaysThePaneCannotBeMade) {
  LibraryLocked locked(L"TwExplorerPane.dll");
  ASSERT_NE(INVALID_HANDLE_VALUE, locked.file) << "TwExplorerPane.dll could not be held";
  Editor editor;
  HWND frame = StartEditor(&editor, L"");
  ASSERT_TRUE(frame);
  PostMessageW(frame, WM_COMMAND, CMD_EXPLORER_PANE, 0);
  BoxMatch failure;
  failure.part = L"Create File maneger pane error.(1)";
  SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, failure, kWaitMs);
  ASSERT_TRUE(box.window) << "no message;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box.window); }));
  EXPECT_EQ(nullptr, GetDlgItem(frame, 128)) << "the host went with the failure";
}

TEST_F(PaneProcess, AGrepSentToThePaneListsItsLinesThereAndTheNextResultOpensTheFile) {
  const std::string folder = TempPath("tw-pane-grep");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string target = folder + "\\target.txt";
  files_.push_back(target);
  WriteBytes(target, "first\r\nsecond\r\nthe needle line\r\n");
  Editor editor;
  HWND frame = StartEditor(&editor, L"");
  ASSERT_TRUE(frame);
  std::wstring shown;
  HWND edit = GrepToPane(frame, editor.pi.dwProcessId, folder, &shown);
  ASSERT_TRUE(edit);
  EXPECT_NE(shown.find(L"target.txt(3)"), std::wstring::npos);

  // The hidden grep editor ends once its lines are out, and the pane is free again.
  HWND paneWindow = GetParent(edit);
  ASSERT_TRUE(WaitFor([&] {
    DWORD_PTR busy = 1;
    SendMessageTimeoutW(paneWindow, WMX_OUTPANE_COMMAND, OUTPANE_ISBUSY, 0, SMTO_ABORTIFHUNG, 1000, &busy);
    return busy == 0;
  })) << "the pane stays busy";
  // The next result (F4 in the editor) opens the file the line names in the editor that
  // asked: its empty document goes and the file comes at the result's line (pane request
  // 102 from the tag jump the pane walked). No other editor comes.
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_TRUE(text);
  auto caretY = [&] {
    DWORD_PTR pixel = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &pixel);
    return static_cast<SHORT>(HIWORD(pixel));
  };
  const SHORT top = caretY();
  before_ = VisibleEditorFrames();
  PostMessageW(frame, WM_COMMAND, CMD_NEXT_RESULT, 0);
  ASSERT_TRUE(WaitFor([&] { return TextOf(frame).find(L"target.txt") != std::wstring::npos; }))
      << "the asking editor shows: " << std::string(TextOf(frame).begin(), TextOf(frame).end());
  EXPECT_TRUE(WaitFor([&] { return caretY() > top; })) << "the caret stayed on the first line";
  EXPECT_EQ(before_.size(), VisibleEditorFrames().size()) << "another editor came for the result line";
  before_.clear();
  RemoveDirectoryA(folder.c_str());
}

// A pane slow to take the grep (its thread stands still for 2 s once the dialog has closed,
// as on a loaded machine) still lists the grep's lines: the editor waits for the pane to take
// the run with its claim on the send standing, rather than give up and leave the grep lost.
TEST_F(PaneProcess, AGrepThePaneIsSlowToTakeStillListsItsLines) {
  const std::string folder = TempPath("tw-pane-grep-slow");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string target = folder + "\\target.txt";
  files_.push_back(target);
  WriteBytes(target, "first\r\nsecond\r\nthe needle line\r\n");
  Editor editor;
  HWND frame = StartEditor(&editor, L"");
  ASSERT_TRUE(frame);
  HWND pane = OpenOutputPane(frame);
  ASSERT_TRUE(pane) << "no pane window in child 129";
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(pane, nullptr));
  ASSERT_TRUE(thread);
  std::wstring shown;
  HWND edit = GrepToPane(frame, editor.pi.dwProcessId, folder, &shown, thread);
  ResumeThread(thread);   // a failed step above may have left it standing
  CloseHandle(thread);
  EXPECT_TRUE(edit);
  RemoveDirectoryA(folder.c_str());
}

TEST_F(PaneProcess, TheSplitterSetsTheSharedSizeAndTheNextEditorTakesIt) {
  view_->outputPaneSide = 3;
  view_->outputPaneWidth = 0;
  Editor first;
  HWND frame = StartEditor(&first, L"");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(OpenOutputPane(frame));
  HWND host = GetDlgItem(frame, kOutputHost);
  // Docked at the bottom the band is the host's top edge: pressed there and dragged 60 up.
  const RECT before = RectIn(host, frame);
  PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 1));
  PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, -30));
  PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, -60));
  PostMessageW(host, WM_LBUTTONUP, 0, MAKELPARAM(40, -60));
  ASSERT_TRUE(WaitFor([&] { return view_->outputPaneWidth != 0; })) << "the drag set no size";
  const int size = view_->outputPaneWidth;
  EXPECT_EQ(before.bottom - before.top + 60, size);
  EXPECT_TRUE(WaitFor([&] { RECT r = RectIn(host, frame); return r.bottom - r.top == size; }));

  Editor second;
  HWND other = StartEditor(&second, L"");
  ASSERT_TRUE(other);
  ASSERT_TRUE(OpenOutputPane(other));
  RECT r = RectIn(GetDlgItem(other, kOutputHost), other);
  EXPECT_EQ(size, r.bottom - r.top);

  // The resident was started for the panes only: it ends with the last of them.
  CloseEditorFrame(frame);
  EXPECT_EQ(STILL_ACTIVE, resident_.Wait(0)) << "the other editor's pane still lives in it";
  CloseEditorFrame(other);
  EXPECT_NE(STILL_ACTIVE, resident_.Wait(kWaitMs)) << "the resident stays without panes";
}

// A pane that moved or deleted the window's file asks the window to watch it: once the
// file is gone the window asks to quit, and Yes ends it without a save.
TEST_F(PaneProcess, AWatchRequestAsksToQuitOnceTheFileIsGone) {
  const std::string path = Temp("tw-pane-watched.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "watched\r\n", 9, &written, nullptr);
  CloseHandle(file);
  Editor editor;
  HWND frame = StartEditor(&editor, L"\"" + std::wstring(path.begin(), path.end()) + L"\"");
  ASSERT_TRUE(frame) << WindowsOfProcess(editor);
  ASSERT_TRUE(WaitFor([&] {
    WCHAR title[400] = L"";
    GetWindowTextW(frame, title, 400);
    return wcsstr(title, L"tw-pane-watched.txt") && !wcsstr(title, L" [Loading");
  })) << "the file did not load";
  DWORD_PTR answer = 99;
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_PANE_REQUEST, PANEREQ_WATCHFILE, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, 0u);
  // The editor keeps the file open only as the sharing setting says: deleted when it can be.
  ASSERT_TRUE(WaitFor([&] { return DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; }));
  SeenBox ask = AnswerBoxOf(editor.pi.dwProcessId, IDYES, {nullptr, L"File has been removed."}, kWaitMs);
  ASSERT_NE(ask.window, nullptr) << "no question;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "Yes quits without a save";
}

// A pane's request to open a file at a line and column: {line, column, path} in a block.
// An empty window opens the file and the caret stands on the line; a block cut before the
// path, or one with no path, opens nothing.
TEST_F(PaneProcess, AnOpenAtPositionRequestOpensTheFileAtItsLine) {
  const std::string path = Temp("tw-pane-at.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char lines[] = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
  DWORD written = 0;
  WriteFile(file, lines, sizeof lines - 1, &written, nullptr);
  CloseHandle(file);
  if (before_.empty()) before_ = VisibleEditorFrames();
  ClearStartMark();
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(L"")) << WindowsOfProcess(editor.editor);
  const auto title = [&] {
    WCHAR text[400] = L"";
    GetWindowTextW(editor.frame, text, 400);
    return std::wstring(text);
  };
  struct Block {
    int32_t line, column;
    char path[MAX_PATH];
  } block = {4, 3, ""};
  const POINT top = editor.Caret();   // the empty window's caret, on its first row
  for (uint32_t cut : {7u, 9u}) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(SendViaMapping(editor.frame, WMX_PANE_REQUEST, PANEREQ_OPENATPOS, &block, cut, 10000), 1);
    EXPECT_EQ(title().find(L"tw-pane-at.txt"), std::wstring::npos) << "a block without a path opened a file";
  }
  lstrcpynA(block.path, path.c_str(), MAX_PATH);
  const uint32_t bytes = static_cast<uint32_t>(offsetof(Block, path) + path.size() + 1);
  EXPECT_EQ(SendViaMapping(editor.frame, WMX_PANE_REQUEST, PANEREQ_OPENATPOS, &block, bytes, 10000), 1);
  ASSERT_TRUE(WaitFor([&] {
    const std::wstring t = title();
    return t.find(L"tw-pane-at.txt") != std::wstring::npos && t.find(L" [Loading") == std::wstring::npos;
  })) << "the file did not open here";
  // The caret goes to the line once the file stands (the jump is posted behind the open).
  // Its row is read before Measure, which takes the caret to the top.
  EXPECT_TRUE(WaitFor([&] { return editor.Caret().y > top.y; })) << "the caret stayed on the first row";
  const POINT at = editor.Caret();
  editor.Measure();
  ASSERT_GT(editor.pitch, 0);
  EXPECT_EQ((at.y - editor.topY) / editor.pitch + 1, 4) << "the caret is not on line 4";
  EXPECT_GT(at.x, editor.Caret().x) << "the caret is not past the line's start";
}

}  // namespace

// What the system has where a window stands: its own and its parent's visibility, and the
// window at its centre (the one a click there reaches), with its class and process.
static std::string WhatStandsOver(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  HWND at = WindowFromPoint(centre);
  char cls[64] = "";
  if (at) GetClassNameA(at, cls, sizeof cls);
  DWORD process = 0;
  if (at) GetWindowThreadProcessId(at, &process);
  HWND parent = GetParent(window);
  char text[300];
  snprintf(text, sizeof text, "the box visible %d, its pane visible %d; at its centre window %p of class %s (process %lu, %s)",
           IsWindowVisible(window) ? 1 : 0, parent && IsWindowVisible(parent) ? 1 : 0, static_cast<void*>(at), cls,
           static_cast<unsigned long>(process), at == window ? "the box itself" : "another window");
  return text;
}

// The lines a grep sends to the output pane, as a person sees them: the pane's window
// belongs to the resident process and stands inside the editor's frame; its text box shows
// the result lines, painted.
TEST_F(PaneProcess, TheLinesAGrepSendsShowInThePaneOnTheScreen) {
  std::string why;
  if (!OtherProcessChildShows(&why)) GTEST_SKIP() << why;
  std::string folder;
  Editor editor;
  std::wstring shown;
  HWND edit = GrepIntoThePaneOfANewEditor(&editor, "tw-pane-grep-screen", &folder, &shown);
  ASSERT_TRUE(edit);
  Ink ink;
  EXPECT_TRUE(WaitFor([&] {
    ink = InkOf(edit, true);
    return ink.Painted() && ink.bands >= 1;
  })) << "the pane's text box shows " << Describe(ink) << " for: " << std::string(shown.begin(), shown.end())
      << "; " << WhatStandsOver(edit);
  RemoveDirectoryA(folder.c_str());
}

// A window that passes over the pane and goes (a tooltip, another program's window): the
// pane's lines show again where it stood. The window is one of the test's own, shown
// without activation over the pane's text box until its colour is on the screen, then
// destroyed; a few rounds, since what reaches the screen last can differ from one to the
// next.
TEST_F(PaneProcess, TheLinesShowAgainWhereAWindowOverThePaneWent) {
  std::string why;
  if (!OtherProcessChildShows(&why)) GTEST_SKIP() << why;
  std::string folder;
  Editor editor;
  std::wstring shown;
  HWND edit = GrepIntoThePaneOfANewEditor(&editor, "tw-pane-grep-cover", &folder, &shown);
  ASSERT_TRUE(edit);
  Ink ink;
  ASSERT_TRUE(WaitFor([&] {
    ink = InkOf(edit, true);
    return ink.Painted() && ink.bands >= 1;
  })) << "the pane's text box shows " << Describe(ink) << " before any window covered it";
  static const COLORREF kCover = RGB(200, 40, 160);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(kCover);
  wc.lpszClassName = L"TwPaneCover";
  RegisterClassW(&wc);
  RECT over;
  GetWindowRect(edit, &over);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    HWND cover = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"TwPaneCover", L"", WS_POPUP,
                                 over.left, over.top, over.right - over.left, over.bottom - over.top, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(cover);
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    const uint32_t fill = PictureColour(kCover);
    EXPECT_TRUE(PumpUntil([&] {
      const Shot shot = TakeScreen(over);
      return CountColour(shot, fill) * 10 >= static_cast<long>(shot.pixels.size()) * 9;
    }, kWaitMs)) << "the covering window did not show";
    DestroyWindow(cover);
    EXPECT_TRUE(PumpUntil([&] {
      ink = InkOf(edit, true);
      return ink.Painted() && ink.bands >= 1 && ink.colours[fill] == 0;
    }, 5000)) << "where the window stood the pane's text box shows " << Describe(ink) << "; " << WhatStandsOver(edit);
  }
  UnregisterClassW(L"TwPaneCover", GetModuleHandleW(nullptr));
  DeleteObject(wc.hbrBackground);
  RemoveDirectoryA(folder.c_str());
}
