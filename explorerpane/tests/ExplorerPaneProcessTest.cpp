// The explorer pane as a user meets it: a real resident process holds TwExplorerPane.dll,
// a real editor opens the pane from its View command, the pane lists a folder with
// Japanese names and a double click opens a file in an editor; macros reach the pane
// through its exports (a project opened and saved); the window list shows the editors and
// switches to one. The pane's windows belong to the resident process, so they are read
// back by geometry and by messages the system carries between processes; where the system
// shows what a child of another process draws, the tree and the list are checked on the
// screen too.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "explorerpane/ExplorerPane.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "platform/SharedMem.h"
#include "window/tests/OtherProcessScreen.h"
#include "window/tests/ResidentPanes.h"

namespace {

constexpr DWORD kWaitMs = 20000;

template <typename Done>
bool WaitFor(Done done) {
  return ::WaitFor(done, kWaitMs);
}
using ::WaitFor;

std::wstring Wide(const std::string& s) {
  WCHAR out[2048];
  return MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, out, 2048) > 0 ? std::wstring(out) : std::wstring();
}
std::string Narrow(const std::wstring& s) {
  char out[4096];
  return WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, out, sizeof out, nullptr, nullptr) > 0 ? std::string(out) : std::string();
}

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadBytes(const std::string& path) {
  HANDLE f = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string bytes(GetFileSize(f, nullptr), '\0');
  DWORD got = 0;
  ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(f);
  return bytes;
}

// A macro names files with forward slashes.
std::string MacroName(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::wstring TitleOf(HWND w) {
  WCHAR text[1024] = L"";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
  return text;
}

// The texts of a pane tree, from the list box in which the tree keeps them (the system
// carries list-box texts between processes).
std::vector<std::string> TreeTexts(HWND tree) {
  std::vector<std::string> out;
  HWND box = FindWindowExW(tree, nullptr, L"ListBox", nullptr);
  DWORD_PTR n = 0;
  if (!box || !SendMessageTimeoutW(box, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &n)) return out;
  for (DWORD_PTR i = 0; i < n && i < 500; ++i) {
    WCHAR text[600] = L"";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
    out.push_back(Narrow(text));
  }
  return out;
}

// What the frame's explorer host holds, for a pane that is not as expected.
std::string PaneChildren(HWND frame) {
  HWND host = GetDlgItem(frame, EXPLORER_PANE_HOST_ID);
  if (!host) return "no host";
  HWND pane = GetDlgItem(host, PANE_WINDOW_ID);
  if (!pane) return "no pane window";
  std::string out = IsWindowVisible(pane) ? "pane visible:" : "pane hidden:";
  for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out += " " + std::to_string(GetDlgCtrlID(c));
  return out;
}

LRESULT Send(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(w, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer);
  return static_cast<LRESULT>(answer);
}

class ExplorerPaneProcess : public ResidentPanes {
 protected:
  static void SetPaneSetting(const char* name, DWORD value) {
    HKEY key = OpenSettingsKey("TwExplorerPane", 1);
    WriteSettingDword(key, name, value);
    CloseSettingsKey(key);
  }
  void SetUp() override {
    // The pane opens as the user left it: here in the file list, toolbar by itself, no
    // sub folders hidden, all files.
    SetPaneSetting("Mode", MODE_FILE_LIST);
    SetPaneSetting("FileListShowFile", 0);
    SetPaneSetting("FiliListShowSubFolder", 1);
    SetPaneSetting("ToolbarMode", 0);
    // Tab mode off, with common frames when a case turns it on: the first process takes
    // the frames' setting into the shared block for all.
    SetTabMode(false);
    StartResident();
    if (HasFatalFailure()) return;
    view_->explorerPaneSide = 0;
    view_->explorerPaneWidth = 0;
  }

  // Tab mode on or off, with common frames (the Env settings "TabEdit" and
  // "TabEditCommFrame" the command reads); TearDown puts the values back as they were, or
  // takes them away when there were none.
  void SetTabMode(bool on) {
    HKEY env = OpenSettingsKey("Env", 1);
    if (!tabSaved_)
      for (int i = 0; i < 2; ++i) tabBefore_[i] = ReadSettingDword(env, kTabValues[i], kNoValue);
    tabSaved_ = true;
    const DWORD base = tabBefore_[0] == kNoValue ? 0 : tabBefore_[0];
    WriteSettingDword(env, "TabEdit", on ? base | 1 : base & ~1u);
    WriteSettingDword(env, "TabEditCommFrame", 0);
    CloseSettingsKey(env);
  }
  void RestoreTabMode() {
    if (!tabSaved_) return;
    HKEY env = OpenSettingsKey("Env", 1);
    for (int i = 0; i < 2; ++i)
      if (tabBefore_[i] == kNoValue) RegistryApi.DeleteValue(env, kTabValues[i]);
      else WriteSettingDword(env, kTabValues[i], tabBefore_[i]);
    CloseSettingsKey(env);
    tabSaved_ = false;
  }

  void TearDown() override {
    ResidentPanes::TearDown();
    RestoreTabMode();
  }

  std::string Keep(const std::string& path) {
    files_.push_back(path);
    return path;
  }
  // A folder with Japanese names: tw-exp-テスト\ with the sub folder 資料 and 日本語.txt.
  std::string MakeTree() {
    const std::string root = Keep(TempPath("tw-exp-\x83\x65\x83\x58\x83\x67"));
    CreateDirectoryW(Wide(root).c_str(), nullptr);
    CreateDirectoryW(Wide(Keep(root + "\\\x8e\x91\x97\xbf")).c_str(), nullptr);
    WriteBytes(Keep(root + "\\\x93\xfa\x96\x7b\x8c\xea.txt"), "\x93\xfa\x96\x7b\x8c\xea\r\n");
    return root;
  }
  // An editor on doc.txt in a new tree (MakeTree); its frame.
  HWND StartEditorInTree(Editor* editor) {
    const std::string doc = Keep(MakeTree() + "\\doc.txt");
    WriteBytes(doc, "doc\r\n");
    return StartEditor(editor, L"\"" + Wide(doc) + L"\"");
  }
  // The View menu's pane command, and the pane window once its view stands in the host.
  HWND OpenExplorerPane(HWND frame, int viewId) {
    PostMessageW(frame, WM_COMMAND, CMD_EXPLORER_PANE, 0);
    HWND pane = nullptr;
    WaitFor([&] {
      HWND host = GetDlgItem(frame, EXPLORER_PANE_HOST_ID);
      pane = host ? GetDlgItem(host, PANE_WINDOW_ID) : nullptr;
      return pane && IsWindowVisible(pane) && GetDlgItem(pane, viewId);
    });
    return pane;
  }

  static constexpr DWORD kNoValue = 0xFFFFFFFF;
  static constexpr const char* kTabValues[2] = {"TabEdit", "TabEditCommFrame"};
  bool tabSaved_ = false;
  DWORD tabBefore_[2] = {kNoValue, kNoValue};
};

TEST_F(ExplorerPaneProcess, TheViewCommandOpensThePaneInTheFrameADoubleClickOpensAFileAndThePaneEndsWithItsFrame) {
  Editor editor;
  HWND frame = StartEditorInTree(&editor);
  ASSERT_TRUE(frame);
  HWND pane = OpenExplorerPane(frame, ID_FILE_LIST);
  ASSERT_TRUE(pane) << "no pane window with its file list in child 128; resident: " << WindowsOfProcess(resident_)
                    << "; editor: " << WindowsOfProcess(editor) << "; " << PaneChildren(frame);
  HWND host = GetDlgItem(frame, EXPLORER_PANE_HOST_ID);
  EXPECT_EQ(L"TW32ExpPane", ClassOf(host));
  EXPECT_EQ(L"TW32ExpPaneServer", ClassOf(pane));
  DWORD paneProcess = 0;
  GetWindowThreadProcessId(pane, &paneProcess);
  EXPECT_EQ(resident_.pi.dwProcessId, paneProcess) << "the pane is the resident process's";
  // Docked left at the first start's 200 pixels; below the host's line, the splitter band
  // of 3 pixels at the right.
  EXPECT_TRUE(WaitFor([&] { return RectIn(host, frame).right - RectIn(host, frame).left == 200; }));
  RECT paneRect = RectIn(pane, host), hostClient;
  GetClientRect(host, &hostClient);
  EXPECT_EQ(2, paneRect.top);
  EXPECT_EQ(hostClient.right - 3, paneRect.right);
  // The frame's input is attached to the pane's thread: the focus the pane asked for is
  // the editor thread's focus too.
  HWND list = GetDlgItem(pane, ID_FILE_LIST);
  GUITHREADINFO info = {sizeof info};
  EXPECT_TRUE(WaitFor([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) && info.hwndFocus == list;
  })) << "the editor's focus is not the pane's list";
  // The list shows the folder of the editor's file: the sub folder, the two files.
  ASSERT_TRUE(WaitFor([&] { return Send(list, LVM_GETITEMCOUNT, 0, 0) == 3; })) << Send(list, LVM_GETITEMCOUNT, 0, 0);
  // A double click on the row of 日本語.txt (the folder first, then the files in name
  // order: doc.txt, 日本語.txt) opens it in an editor.
  const LRESULT one = Send(list, LVM_APPROXIMATEVIEWRECT, 1, MAKELPARAM(-1, -1));
  const LRESULT two = Send(list, LVM_APPROXIMATEVIEWRECT, 2, MAKELPARAM(-1, -1));
  const int rowHeight = HIWORD(two) - HIWORD(one);
  ASSERT_GT(rowHeight, 0);
  RECT listRect;
  GetWindowRect(list, &listRect);
  POINT row = {listRect.left + 40, listRect.top + 2 + 2 * rowHeight + rowHeight / 2};
  SendMouseInput(0, row);
  for (int click = 0; click < 2; ++click) {
    SendMouseInput(MOUSEEVENTF_LEFTDOWN, row);
    SendMouseInput(MOUSEEVENTF_LEFTUP, row);
  }
  HWND opened = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND f : VisibleEditorFrames())
      if (f != frame && TitleOf(f).find(Wide("\x93\xfa\x96\x7b\x8c\xea.txt")) != std::wstring::npos) opened = f;
    return opened != nullptr;
  })) << "no editor shows the file";
  CloseEditorFrame(opened);
  // The frame goes with its process: the pane's liveness tick ends it, its closing notice
  // frees the resident's last pane, and the resident, kept only for it, ends.
  TerminateProcess(editor.pi.hProcess, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(editor.pi.hProcess, kWaitMs));
  EXPECT_TRUE(WaitFor([&] { return resident_.Wait(0) != STILL_ACTIVE; })) << "the resident process still holds a pane";
}

TEST_F(ExplorerPaneProcess, AMacroReachesThePaneThroughItsExportsAndOpensAndSavesAProject) {
  const std::string root = MakeTree();
  const std::string project = Keep(root + "\\\x8e\x91\x97\xbf\\app.twbook");
  const std::string saved = Keep(root + "\\saved.twbook");
  // A project of a file, a group with a child and a separator; UTF-16 with its mark.
  const std::wstring lines = L"\xFEFF//type=project\r\n" + Wide(root + "\\\x93\xfa\x96\x7b\x8c\xea.txt") +
                             L",name=\"\x65e5\x672c\x8a9e\"\r\nDocs,group,expand\r\n\t" + Wide(root + "\\doc.txt") +
                             L",name=\"doc\"\r\n----\r\n";
  WriteBytes(project, std::string(reinterpret_cast<const char*>(lines.data()), lines.size() * 2));
  const std::string macro = Keep(TempPath("tw-exp-macro.mac")), done = Keep(TempPath("tw-exp-macro.done"));
  const std::wstring bin = BinFolder();
  WriteBytes(macro, "loaddll \"" + MacroName(Narrow(bin)) + "/TwExplorerPane.dll\";\r\n"
                    "#l = dllfunc(\"LoadProject\", tarnwickhandle(0), \"" + MacroName(project) + "\");\r\n"
                    "#m = dllfunc(\"GetMode\", tarnwickhandle(0));\r\n"
                    "$p = dllfuncstr(\"GetProject\", tarnwickhandle(0));\r\n"
                    "#u = dllfunc(\"GetUpdated\", tarnwickhandle(0));\r\n"
                    "#s = dllfunc(\"SaveProject\", tarnwickhandle(0), \"" + MacroName(saved) + "\");\r\n"
                    "$q = dllfuncstr(\"GetProject\", tarnwickhandle(0));\r\n"
                    "#x = dllfunc(\"SetMode\", tarnwickhandle(0), 2);\r\n"
                    "#w = dllfunc(\"GetWindowHandle\", tarnwickhandle(0));\r\n"
                    "if (#w != 0) #w = 1;\r\n"
                    "newfile;\r\ninsert str(#w) + \",\" + str(#l) + \",\" + str(#m) + \",\" + str(#u) + \",\" + str(#s) + \",\" + str(#x) + \"\\n\";\r\n"
                    "insert $p + \"\\n\" + $q + \"\\n\";\r\n"
                    "saveas \"" + MacroName(done) + "\";\r\n");
  Editor runner;
  HWND runnerFrame = StartEditor(&runner, L"/x \"" + Wide(macro) + L"\"");
  ASSERT_TRUE(runnerFrame);
  std::string result;
  ASSERT_TRUE(WaitFor([&] { return !(result = ReadBytes(done)).empty(); }))
      << "the macro did not end; runner: " << WindowsOfProcess(runner) << "; resident: " << WindowsOfProcess(resident_) << "; "
      << PaneChildren(runnerFrame);
  EXPECT_TRUE(WaitFor([] { return helper_->macroState == 0; }));
  result = ReadBytes(done);
  // The pane keeps the path as the macro gave it.
  const std::string expected = "1,1,5,0,1,1\r\n" + MacroName(project) + "\r\n" + MacroName(saved) + "\r\n";
  EXPECT_EQ(expected, result.substr(0, expected.size()));
  // The saved project holds the same items as the one read, as a project file.
  const std::string written = ReadBytes(saved);
  ASSERT_GT(written.size(), 4u);
  std::wstring text(reinterpret_cast<const wchar_t*>(written.data()), written.size() / 2);
  EXPECT_EQ(L'\xFEFF', text[0]);
  EXPECT_NE(text.find(L"type=project"), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"\x65e5\x672c\x8a9e"), std::wstring::npos) << "the Japanese name";
  EXPECT_NE(text.find(L"\"Docs\",group,expand\r\n\t\""), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L",name=\"doc\""), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"----------"), std::wstring::npos);
  // The pane showed it: its tree holds the items, and the caption names the project.
  HWND host = GetDlgItem(runnerFrame, EXPLORER_PANE_HOST_ID);
  HWND pane = host ? GetDlgItem(host, PANE_WINDOW_ID) : nullptr;
  ASSERT_TRUE(pane);
  // The mode was set to the history last.
  EXPECT_TRUE(WaitFor([&] { return GetDlgItem(pane, ID_FILE_LIST) != nullptr; }));
  SendMessageW(runnerFrame, WMX_PANE_REQUEST, PANEREQ_EXP_SETMODE, MODE_PROJECT);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = GetDlgItem(pane, ID_TREE)) && TreeTexts(tree).size() >= 4; }));
  const auto rows = TreeTexts(tree);
  EXPECT_EQ("\x93\xfa\x96\x7b\x8c\xea", rows[0]);
  EXPECT_EQ("Docs", rows[1]);
  EXPECT_EQ("doc", rows[2]);
  EXPECT_EQ("----", rows[3]);
}

TEST_F(ExplorerPaneProcess, TheWindowListShowsTheOpenEditorsAndSwitchesToOne) {
  const std::string root = MakeTree();
  const std::string first = Keep(root + "\\first.txt"), second = Keep(root + "\\second.txt");
  WriteBytes(first, "1\r\n");
  WriteBytes(second, "2\r\n");
  Editor a, b;
  HWND frameA = StartEditor(&a, L"\"" + Wide(first) + L"\"");
  HWND frameB = StartEditor(&b, L"\"" + Wide(second) + L"\"");
  ASSERT_TRUE(frameA && frameB);
  SetPaneSetting("Mode", MODE_WINDOW_LIST);
  HWND pane = OpenExplorerPane(frameA, ID_TREE);
  ASSERT_TRUE(pane) << "resident: " << WindowsOfProcess(resident_) << "; " << PaneChildren(frameA);
  HWND tree = GetDlgItem(pane, ID_TREE);
  std::vector<std::string> rows;
  ASSERT_TRUE(WaitFor([&] {
    rows = TreeTexts(tree);
    return std::find(rows.begin(), rows.end(), "first.txt") != rows.end() &&
           std::find(rows.begin(), rows.end(), "second.txt") != rows.end();
  })) << rows.size();
  // Enter on the other editor's row brings its frame to the front.
  const int at = static_cast<int>(std::find(rows.begin(), rows.end(), "second.txt") - rows.begin());
  Send(tree, WM_USER + 999, static_cast<WPARAM>(at), 0);
  PostMessageW(tree, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frameB; })) << "the listed editor did not come to the front";
  // An editor that closes leaves the list at the next refresh.
  CloseEditorFrame(frameB);
  EXPECT_TRUE(WaitFor([&] {
    rows = TreeTexts(tree);
    return std::find(rows.begin(), rows.end(), "second.txt") == rows.end() && !rows.empty();
  })) << "the closed editor is still listed";
  // The history lists the files the editors opened, the latest first.
  Send(frameA, WMX_PANE_REQUEST, PANEREQ_EXP_SETMODE, MODE_HISTORY);
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (list = GetDlgItem(pane, ID_FILE_LIST)) && Send(list, LVM_GETITEMCOUNT, 0, 0) >= 2; }));
  EXPECT_EQ(MODE_HISTORY, Send(frameA, WMX_PANE_REQUEST, PANEREQ_EXP_GETMODE, 0));
}

}  // namespace

// What "Folder + File list" shows on the screen: each of the three rows of the list (below
// its 2-pixel top line) shows its icon and name on the list's white, or stands out as the
// selected row (some pixels of it are not white); the tree shows a band of text. Both
// painted: no area left black.
static void ExpectTreeAndListShown(HWND pane) {
  HWND list = GetDlgItem(pane, ID_FILE_LIST), tree = GetDlgItem(pane, ID_TREE);
  ASSERT_TRUE(list && tree) << "no folder tree beside the list";
  ASSERT_TRUE(WaitFor([&] { return Send(list, LVM_GETITEMCOUNT, 0, 0) == 3; })) << Send(list, LVM_GETITEMCOUNT, 0, 0);
  const LRESULT one = Send(list, LVM_APPROXIMATEVIEWRECT, 1, MAKELPARAM(-1, -1));
  const LRESULT two = Send(list, LVM_APPROXIMATEVIEWRECT, 2, MAKELPARAM(-1, -1));
  const int rowHeight = HIWORD(two) - HIWORD(one);
  ASSERT_GT(rowHeight, 0);
  Ink ink;
  int inkedRows = 0;
  EXPECT_TRUE(WaitFor([&] {
    ink = InkOf(list, true);
    const Shot shot = Take(list);
    inkedRows = 0;
    for (int row = 0; row < 3; ++row) {
      int shown = 0;
      for (int y = 2 + row * rowHeight; y < 2 + (row + 1) * rowHeight && y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) shown += (shot.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
      inkedRows += shown >= 20;
    }
    return ink.Painted() && inkedRows == 3;
  })) << "the file list shows " << inkedRows << " of its three rows; " << Describe(ink);
  EXPECT_TRUE(WaitFor([&] {
    ink = InkOf(tree, true);
    return ink.Painted() && ink.bands >= 1;
  })) << "the folder tree shows " << Describe(ink);
}

// "Folder + File list" as a person sees it: the pane (the resident process's windows
// inside the editor's frame) shows its folder tree and the rows of the file list, painted.
TEST_F(ExplorerPaneProcess, TheFolderTreeAndTheFileListShowOnTheScreen) {
  std::string why;
  if (!OtherProcessChildShows(&why)) GTEST_SKIP() << why;
  SetPaneSetting("Mode", MODE_FOLDER_FILE_LIST);
  Editor editor;
  HWND frame = StartEditorInTree(&editor);
  ASSERT_TRUE(frame);
  SetWindowPos(GetAncestor(frame, GA_ROOT), HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
  HWND pane = OpenExplorerPane(frame, ID_FILE_LIST);
  ASSERT_TRUE(pane) << "no pane window with its file list; " << PaneChildren(frame);
  ExpectTreeAndListShown(pane);
}

// The same inside tab mode: the editor's frame is a tab in the resident process's common
// frame, and the pane the resident process serves stands in that tab (so the editor's
// window, between the pane and the common frame, is the other process here).
TEST_F(ExplorerPaneProcess, InTabModeTheFolderTreeAndTheFileListShowOnTheScreen) {
  std::string why;
  if (!OtherProcessChildShows(&why)) GTEST_SKIP() << why;
  SetPaneSetting("Mode", MODE_FOLDER_FILE_LIST);
  Editor editor;
  HWND frame = StartEditorInTree(&editor);
  ASSERT_TRUE(frame);
  SetTabMode(true);
  PostMessageW(frame, WM_COMMAND, CMD_TAB_MODE, 0);
  // The editor's frame in tab mode: a child of a shown common frame of the resident process.
  HWND common = nullptr;
  auto tabFrame = [&]() -> HWND {
    for (HWND top = FindWindowExW(nullptr, nullptr, L"Tarnwick32Class", nullptr); top;
         top = FindWindowExW(nullptr, top, L"Tarnwick32Class", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(top, &pid);
      if (pid != resident_.pi.dwProcessId || !IsWindowVisible(top)) continue;
      for (HWND c = FindWindowExW(top, nullptr, L"Tarnwick32Class", nullptr); c;
           c = FindWindowExW(top, c, L"Tarnwick32Class", nullptr)) {
        GetWindowThreadProcessId(c, &pid);
        if (pid == editor.pi.dwProcessId && IsWindowVisible(c)) {
          common = top;
          return c;
        }
      }
    }
    return nullptr;
  };
  ASSERT_TRUE(WaitFor([&] { return (frame = tabFrame()) != nullptr; }))
      << "tab mode did not put the editor into a common frame; the resident: " << WindowsOfProcess(resident_)
      << "; the editor: " << WindowsOfProcess(editor);
  SetWindowPos(common, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
  HWND pane = OpenExplorerPane(frame, ID_FILE_LIST);
  EXPECT_TRUE(pane) << "no pane window with its file list; " << PaneChildren(frame);
  if (pane) ExpectTreeAndListShown(pane);
  // Tab mode off again: the editor stands as a window of its own, which the case's end closes.
  PostMessageW(frame, WM_COMMAND, CMD_TAB_MODE, 0);
  EXPECT_TRUE(WaitFor([&] { return FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", 0) != nullptr; }))
      << "tab mode did not end";
}
