// A real resident process under Wine: it stands hidden and answers, keeps the clipboard
// history of copies made by editors and by other programs, gives entries back, pops and
// clears them, keeps the history in its file between two runs, and an editor pastes
// after a pop.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <commctrl.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/tests/Boxes.h"

#include "files/ClipHistory.h"
#include "platform/Messages.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/ResidentTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"

namespace {

struct ResidentProcessTest : ::testing::Test {
  SharedBlocks blocks;
  void SetUp() override {
    BindEditorsRegistryTable();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
  }

  // The test writes the clipboard as an editor would: the pending byte first, then the
  // resident process clears it once the history has the text.
  void Copy(const std::wstring& text, bool box = false) {
    ShareClipboardPending(blocks.link.helper) = 1;
    ASSERT_TRUE(SetClipboardTextAs(text, box));
    WaitRecorded();
  }
  void WaitRecorded() {
    ASSERT_TRUE(WaitFor([&] { return ShareClipboardPending(blocks.link.helper) == 0; }, 10000))
        << "the history never took the copy";
  }
  // A resident process with the history on and nothing in it: the clipboard is empty
  // when it starts (and a history file, with auto save, gone), and it has read it.
  void StartWithEmptyHistory(ResidentProcess* resident) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    HANDLE read = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClipHistSync");
    ResetEvent(read);
    ASSERT_TRUE(resident->Start(blocks));
    EXPECT_EQ(WaitForSingleObject(read, 10000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the clipboard was not read";
    CloseHandle(read);
    ASSERT_EQ(resident->Send(WMX_CLIPHIST_QUERY), 0);
  }
};

// An editor on a file of at least one line, once its document is read: the caret can go
// down to its end. Commands are sent with a time-out, so that a box the editor shows
// cannot hold the test.
struct OpenEditor {
  Editor process;
  HWND frame = nullptr, text = nullptr;
  bool Start(const std::wstring& file) {
    if (!process.Start(L"/; \"" + file + L"\"")) return false;
    frame = FindWindowOf(process.pi.dwProcessId, L"Tarnwick32Class", 20000);
    text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
    if (!text) return false;
    auto caretY = [&] {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
      return static_cast<short>(HIWORD(answer));
    };
    return WaitFor([&] {
      Command(CMD_TOP_OF_FILE);
      const short top = caretY();
      Command(CMD_BOTTOM_OF_FILE);
      return caretY() > top;
    }, 20000);
  }
  LRESULT Modified() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<LRESULT>(answer);
  }
  void Command(uint16_t command) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(text, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  }
  ~OpenEditor() {
    if (process.pi.hProcess) TerminateProcess(process.pi.hProcess, 0);
  }
};

// The list of the history module, as the file tests fill it.
struct List {
  ClipHistory list = {};
  List() {
    ClipHistAllocate(&list);
    list.limitBytes = 100 * 1024;
  }
  ~List() { ClipHistFree(&list); }
  void Add(const std::wstring& text, uint32_t box = 0) {
    ClipHistAddWide(&list, text.c_str(), (text.size() + 1) * sizeof(WCHAR), box);
  }
};

std::string Format(const ClipHistory& list) {
  SIZE_T n = 0;
  uint8_t* bytes = ClipHistFormat(&list, &n);
  std::string out(reinterpret_cast<char*>(bytes), n);
  LocalFree(bytes);
  return out;
}

std::string FileBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(GetFileSize(f, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  return bytes;
}

std::wstring TempFolderW() {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return folder;
}

// A file of UTF-8 text with its byte-order mark, and one read back as UTF-16.
void WriteUtf8File(const std::wstring& path, const std::wstring& text) {
  std::string bytes = "\xEF\xBB\xBF";
  char buffer[4096];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), buffer, sizeof buffer, nullptr, nullptr);
  bytes.append(buffer, static_cast<size_t>(n));
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring ReadUtf8File(const std::wstring& path) {
  std::string bytes = FileBytes(path);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  WCHAR buffer[4096];
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), buffer, 4096);
  return std::wstring(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

void WriteMacroFile(const std::wstring& path, const char* text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(f);
}

std::string Narrow(const std::wstring& wide) {
  std::string out(wide.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return out;
}

// With "Resident" on and none running, the first editor starts the resident process; a
// start with "/z" has it run without its tray icon and hot keys, so the combination stays
// free for another program.
TEST_F(ResidentProcessTest, TheFirstEditorStartsItAndZLeavesTheHotKeysFree) {
  SavedEnv env;
  const WORD hotKey = static_cast<WORD>(((HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | VK_F11);
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0}, {"ClipHistNum", 0}, {"ResidentHotKey", hotKey}});
  const std::wstring file = WriteTempFile(L"tw_resident_first.txt", "one\r\n");
  const struct {
    const wchar_t* options;
    bool hotKeyTaken;
  } cases[] = {{L"/z ", false}, {L"/; ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[1] == 'z' ? "/z" : "plain");
    // The first start of the case is no hang: the check's marker of the last case's
    // editors is not this start's.
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
    Editor editor;
    ASSERT_TRUE(editor.Start(std::wstring(c.options) + L"\"" + file + L"\""));
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor) << " " << WaitForBoxOf(editor.pi.dwProcessId, {}, 1000).Text();
    HWND resident = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
          resident = blocks.Link() ? blocks.Resident() : nullptr;
          DWORD owner = 0;
          if (resident) GetWindowThreadProcessId(resident, &owner);
          return resident && IsWindow(resident) && owner != editor.pi.dwProcessId;
        },
        20000))
        << "the first editor started no resident process";
    if (resident) {
      const bool mine = RegisterHotKey(nullptr, 0x7001, MOD_CONTROL | MOD_ALT, VK_F11) != 0;
      if (mine) UnregisterHotKey(nullptr, 0x7001);
      EXPECT_EQ(!mine, c.hotKeyTaken) << (mine ? "the hot key was free" : "the resident process holds the hot key");
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(20000), 0u) << WindowsOfProcess(editor);
    if (resident) {
      DWORD pid = 0;
      GetWindowThreadProcessId(resident, &pid);
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
      PostMessageW(resident, WM_CLOSE, 0, 0);
      if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "the resident process did not end";
        CloseHandle(process);
      }
    }
    blocks.Unlink();
  }
  DeleteFileW(file.c_str());
}

TEST_F(ResidentProcessTest, StandsHiddenAnswersAndEnds) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0}, {"ClipHistNum", 0}});
  ResidentProcess resident;
  ASSERT_TRUE(resident.Start(blocks)) << "no resident window in the helper block";
  WCHAR cls[40] = L"";
  GetClassNameW(resident.window, cls, 40);
  EXPECT_STREQ(cls, L"Tarnwick32Class");
  EXPECT_FALSE(IsWindowVisible(resident.window));
  EXPECT_EQ(resident.Send(WMX_PING), 1) << "the resident window says it is one";
  EXPECT_EQ(resident.Send(WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_PING), static_cast<LRESULT>(COMMFRAMEREQ_PING));
  EXPECT_EQ(resident.Send(WMX_CLIPHIST_QUERY), 0) << "no history while it is off";
  // A second resident start hands over to the first and ends.
  Editor second;
  ASSERT_TRUE(second.Start(L"/&"));
  EXPECT_NE(second.Wait(20000), static_cast<DWORD>(STILL_ACTIVE)) << "the second resident start stays";
  EXPECT_EQ(blocks.Resident(), resident.window);
  EXPECT_EQ(resident.Send(WMX_PING), 1);
  EXPECT_TRUE(resident.Close()) << "WM_CLOSE does not end the resident process";
  EXPECT_EQ(blocks.Resident(), nullptr) << "the helper block still names the window";
}

// An editor frame shown on the screen that is not of the given process, or null.
HWND OtherEditorFrame(DWORD notOf) {
  return FindFrame([notOf](HWND w, DWORD owner) { return owner != notOf && IsWindowVisible(w); });
}

// The resident process runs "New" for the user (an editor window of its own process
// comes up), and passes "Exit all" to the topmost editor window, which closes.
TEST_F(ResidentProcessTest, RunsCommandsForTheUser) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0}, {"ClipHistNum", 0}});
  ResidentProcess resident;
  ASSERT_TRUE(resident.Start(blocks));
  EXPECT_EQ(resident.Send(WM_COMMAND, CMD_NEW), 0);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = OtherEditorFrame(resident.process.pi.dwProcessId)) != nullptr; }, 20000))
      << "no editor window came up";
  DWORD pid = 0;
  GetWindowThreadProcessId(editor, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_FALSE(IsWindowVisible(resident.window)) << "the resident window stays out of sight";
  EXPECT_EQ(resident.Send(WM_COMMAND, CMD_EXIT_ALL), 0);
  EXPECT_EQ(WaitForSingleObject(process, 20000), static_cast<DWORD>(WAIT_OBJECT_0)) << "exit all did not reach the editor";
  TerminateProcess(process, 0);
  CloseHandle(process);
  EXPECT_EQ(resident.Send(WMX_PING), 1) << "exit all closed the resident process too";
  EXPECT_TRUE(resident.Close());
}

// The place of path in the file history the editors share; -1 when it is not there.
int HistoryIndex(SharedMemLink* link, const std::wstring& path) {
  HistoryRef list = ShareFileHistory(link->view);
  int found = -1;
  ShareLock(list);
  for (int i = 0; i < HistoryCount(list) && found < 0; ++i) {
    uint16_t units[1100];
    if (HistoryRecordText(HistoryGetAt(list, i), units, 1100) > 0 &&
        _wcsicmp(reinterpret_cast<const WCHAR*>(units), path.c_str()) == 0)
      found = i;
  }
  ShareUnlock(list);
  return found;
}

bool TitleNames(HWND frame, const wchar_t* name) {
  WCHAR title[600] = L"";
  DWORD_PTR ignored;
  SendMessageTimeoutW(frame, WM_GETTEXT, 600, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG, 2000, &ignored);
  return wcsstr(title, name) != nullptr;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// While the resident process runs, an editor that another one started waits hidden when
// it is closed, and takes the next start: New brings it up empty, a file of the history
// opens in it; one that died in waiting loses no start. The resident process closes the
// waiting editors when it ends.
TEST_F(ResidentProcessTest, AStandbyEditorTakesTheNextStart) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0}, {"PreExec", 1}, {"PreExecMax", 3}, {"TabEdit", 0}});
  ResidentProcess resident;
  ASSERT_TRUE(resident.Start(blocks));
  TarnwickSharedMem* helper = blocks.link.helper;
  const std::wstring fileA = WriteTempFile(L"tw_standby_a.txt", "standby a\r\n");
  const std::wstring fileB = WriteTempFile(L"tw_standby_b.txt", "standby b\r\n");
  // An editor started as another editor starts one.
  Editor a;
  ASSERT_TRUE(a.Start(L"/!1 \"" + fileA + L"\""));
  HWND frameA = FindWindowOf(a.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frameA, nullptr);
  auto waitsHidden = [&] {
    return WaitFor([&] {
      return helper->standbyCount == 1 && blocks.link.view->standbyWindows[0] == reinterpret_cast<uintptr_t>(frameA) &&
             !IsWindowVisible(frameA);
    }, 20000);
  };
  PostMessageW(frameA, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitsHidden()) << "the closed editor did not wait as a standby editor";
  EXPECT_EQ(a.Wait(0), static_cast<DWORD>(STILL_ACTIVE));

  OpenEditor b;
  ASSERT_TRUE(b.Start(fileB));
  b.Command(CMD_NEW);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(frameA) && helper->standbyCount == 0; }, 20000))
      << "New did not bring the standby editor up";
  EXPECT_EQ(CountFrames(), 3) << "New started a process besides";
  PostMessageW(frameA, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitsHidden());

  const int index = HistoryIndex(&blocks.link, fileA);
  ASSERT_GE(index, 0) << "the closed file is not in the history";
  PostMessageW(b.frame, WM_COMMAND, CMD_FILE_HISTORY_FIRST + index, 0);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(frameA) && TitleNames(frameA, L"tw_standby_a.txt"); }, 20000))
      << "the standby editor did not open the file";
  EXPECT_TRUE(WaitFor([&] { return helper->standbyTakingOver == 0; }, 10000)) << "the take-over never ended";

  // A standby editor that died: the start gets a process of its own.
  PostMessageW(frameA, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitsHidden());
  TerminateProcess(a.pi.hProcess, 0);
  a.Wait(10000);
  PostMessageW(b.frame, WM_COMMAND, CMD_FILE_HISTORY_FIRST + HistoryIndex(&blocks.link, fileA), 0);
  HWND opened = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    opened = FindFrame([](HWND w, DWORD) { return IsWindowVisible(w) && TitleNames(w, L"tw_standby_a.txt"); });
    return opened != nullptr;
  }, 20000)) << "the start was lost with the dead standby editor";
  if (opened) {
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, ProcessOf(opened))) {
      TerminateProcess(p, 0);
      CloseHandle(p);
    }
  }
  // The dead one's entry goes from the table; the resident process's end closes a
  // standby editor that waits.
  EXPECT_TRUE(WaitFor([&] { return helper->standbyCount == 0; }, 10000)) << "the dead standby editor stays listed";
  Editor c;
  ASSERT_TRUE(c.Start(L"/!1 \"" + fileA + L"\""));
  HWND frameC = FindWindowOf(c.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frameC, nullptr);
  frameA = frameC;
  PostMessageW(frameC, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitsHidden());
  EXPECT_TRUE(resident.Close());
  EXPECT_NE(c.Wait(10000), static_cast<DWORD>(STILL_ACTIVE)) << "the standby editor outlived the resident process";
  DeleteFileW(fileA.c_str());
  DeleteFileW(fileB.c_str());
}

// What the history holds comes back as it was copied, a box as a box, to editors only:
// a copy in an editor and copies of another program are recorded, another program's
// requests are refused, and an editor's macro gets and clears entries.
TEST_F(ResidentProcessTest, RecordsCopiesAndGivesThemBack) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 1}, {"ClipHistNum", 100}});
  ResidentProcess resident;
  StartWithEmptyHistory(&resident);
  // A copy in an editor.
  const std::wstring file = WriteTempFile(L"tw_resident_copy.txt", "alpha line\r\n");
  std::wstring fromEditor;
  {
    OpenEditor editor;
    ASSERT_TRUE(editor.Start(file));
    editor.Command(CMD_SELECT_ALL);
    editor.Command(CMD_COPY);
    WaitRecorded();
    fromEditor = ClipboardText();
    ASSERT_EQ(fromEditor, L"alpha line\r\n");
  }
  // Copies of another program: text outside the code page, and a box.
  const std::wstring unicode = L"\u03b2 \U0001F600 \uD55C";
  const std::wstring box = L"col1\r\ncol2\r\n";
  Copy(unicode);
  Copy(box, true);
  // A program that is no editor may ask whether there is a history, but not take its
  // entries, put them on the clipboard or erase them.
  struct Refused {
    const char* what;
    UINT message;
    WPARAM wParam;
  } refused[] = {{"get", WMX_CLIPHIST_GET, 2},
                 {"pop", WMX_CLIPHIST_POP, 0},
                 {"clear", WMX_CLIPHIST_CLEAR, 0},
                 {"free all", WMX_CLIPHIST_FREEALL, 0}};
  for (const Refused& r : refused) {
    EXPECT_EQ(resident.Send(r.message, r.wParam), 0) << r.what;
    bool isBox = false;
    EXPECT_EQ(ClipboardText(&isBox), box) << r.what << " changed the clipboard";
    EXPECT_EQ(resident.Send(WMX_CLIPHIST_QUERY), 1) << r.what << " erased the history";
  }
  // An editor's macro takes them: get n puts entry n (the newest is 0) on the clipboard
  // and moves it to the front, a get past the end does nothing, clear n deletes entry n;
  // setclipboard waits until the history has its text, so the get after it counts it.
  const std::wstring target = TempFolderW() + L"tw_resident_macro.txt";
  WriteUtf8File(target, L"result:\r\n");
  const std::wstring macro = TempFolderW() + L"tw_resident_history.mac";
  WriteMacroFile(macro,
                 "gofileend;\r\n"
                 "getcliphist 2;\r\npaste;\r\n"        // the editor's copy
                 "getcliphist 2;\r\npaste;\r\n"        // the text outside the code page
                 "clearcliphist 1;\r\n"                  // the editor's copy goes
                 "getcliphist 2;\r\npaste;\r\n"        // nothing there: the same again
                 "save;\r\n"
                 "setclipboard \"gamma\";\r\n"        // before the two entries left
                 "getcliphist 2;\r\n"                    // the box
                 "exit;\r\n");
  {
    Editor running;
    ASSERT_TRUE(running.Start(L"/; /x \"" + macro + L"\" \"" + target + L"\""));
    EXPECT_NE(running.Wait(30000), static_cast<DWORD>(STILL_ACTIVE)) << "the macro did not end";
  }
  EXPECT_EQ(ReadUtf8File(target), L"result:\r\n" + fromEditor + unicode + unicode);
  bool isBox = false;
  EXPECT_EQ(ClipboardText(&isBox), box);
  EXPECT_TRUE(isBox) << "the box came back without its marker";
  DeleteFileW(target.c_str());
  DeleteFileW(macro.c_str());
  EXPECT_TRUE(resident.Close());
  DeleteFileW(file.c_str());
}

// Two copies in one editor, then "paste + history back" in another: each press pastes
// the next older text; once the history is empty nothing more is pasted.
TEST_F(ResidentProcessTest, AnotherEditorPastesAfterAHistoryPop) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 1}, {"ClipHistNum", 100}});
  ResidentProcess resident;
  StartWithEmptyHistory(&resident);
  const std::wstring source = WriteTempFile(L"tw_resident_source.txt", "one\r\ntwo\r\n");
  const std::wstring target = WriteTempFile(L"tw_resident_target.txt", "pasted:\r\n");
  OpenEditor copying;
  ASSERT_TRUE(copying.Start(source));
  copying.Command(CMD_TOP_OF_FILE);
  for (int line = 0; line < 2; ++line) {
    copying.Command(CMD_SELECT_LINE);
    copying.Command(CMD_COPY);
    WaitRecorded();
    copying.Command(CMD_CURSOR_DOWN);
  }
  OpenEditor pasting;
  ASSERT_TRUE(pasting.Start(target));
  for (int i = 0; i < 3; ++i) pasting.Command(CMD_PASTE_HISTORY_BACK);
  ASSERT_TRUE(WaitFor([&] { return pasting.Modified() == 1; }, 5000)) << "nothing was pasted";
  pasting.Command(CMD_SAVE);
  const std::string path = Narrow(target);
  EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(path) == "pasted:\r\ntwo\r\none\r\n"; }, 10000)) << ReadFileBytes(path);
  EXPECT_EQ(resident.Send(WMX_CLIPHIST_QUERY), 0) << "the pops left entries behind";
  EXPECT_TRUE(resident.Close());
  DeleteFileW(source.c_str());
  DeleteFileW(target.c_str());
}

// With auto save the history outlives the process: its file lies beside the program
// (the settings are kept in an INI file there), holds the entries from the oldest, and
// the next resident process reads it back.
TEST_F(ResidentProcessTest, TheHistoryFileKeepsTheHistoryForTheNextRun) {
  SavedEnv env;
  // On, auto save, the same text not twice (the clipboard at the next start is the newest).
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0x501}, {"ClipHistNum", 100}});
  WCHAR user[257] = L"";
  DWORD units = 257;
  GetUserNameW(user, &units);
  const std::wstring file = BinFolder() + L"\\TarnwickClipHistOf_" + user + L".txt";
  DeleteFileW(file.c_str());
  {
    ResidentProcess resident;
    StartWithEmptyHistory(&resident);
    Copy(L"one");
    Copy(L"\u4e8c\u3064\u76ee");
    Copy(L"a\r\nb\r\n", true);
    ASSERT_TRUE(resident.Close());
    blocks.Unlink();
  }
  List expected;
  expected.Add(L"one");
  expected.Add(L"\u4e8c\u3064\u76ee");
  expected.Add(L"a\r\nb\r\n", CLIPHIST_BOX);
  EXPECT_EQ(FileBytes(file), Format(expected.list));
  {
    ResidentProcess resident;
    ASSERT_TRUE(resident.Start(blocks));
    ASSERT_TRUE(WaitFor([&] { return resident.Send(WMX_CLIPHIST_QUERY) != 0; }, 10000)) << "the file was not read";
    ASSERT_TRUE(resident.Close());
    blocks.Unlink();
  }
  // What the second run read it wrote back unchanged: had it not read the file, only the
  // clipboard's text would be there.
  EXPECT_EQ(FileBytes(file), Format(expected.list));
  DeleteFileW(file.c_str());
}

}  // namespace
