// Real editors: a bookmark added to a file is in the list every editor shares and opens
// that file in another editor at the line it was left at; a desktop saved from two
// editors and restored gives the two documents back, each window where it stood. The
// command lines a restored desktop starts editors with, as a table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/Desktop.h"
#include "files/DesktopFile.h"
#include "shell/SharedMemLink.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "files/BookmarkFile.h"
#include "platform/HistoryList.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "window/HistoryContext.h"
#include "window/tests/TextProbe.h"
#include "window/tests/TraceReader.h"
#include "platform/tests/Boxes.h"

namespace {

constexpr DWORD kWaitMs = 20000;

void SkipHangCheck() {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(key);
}

std::string WriteFileText(const std::string& name, const std::string& text) {
  const std::string path = TempFolderPath() + name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring TitleOf(HWND frame) {
  WCHAR text[512] = L"";
  GetWindowTextW(frame, text, 512);
  return text;
}

template <typename Done>
bool WaitFor(Done done) {
  return ::WaitFor(done, kWaitMs);
}
using ::WaitFor;

POINT CaretOf(HWND frame) {
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
}

void Command(HWND frame, uint16_t command) {
  DWORD_PTR answer;
  SendMessageTimeoutW(frame, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
}

// The visible editor frames with their titles.
std::vector<HWND> Frames() {
  std::vector<HWND> frames;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        WCHAR cls[64];
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"Tarnwick32Class") == 0 && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&frames));
  return frames;
}

HWND FrameNaming(const std::wstring& name) {
  for (HWND w : Frames())
    if (TitleOf(w).find(name) != std::wstring::npos) return w;
  return nullptr;
}

class ListsProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    SkipHangCheck();
  }
  void TearDown() override {
    for (HWND w : Frames()) CloseEditorFrame(w);
    for (const std::string& f : files_) DeleteFileA(f.c_str());
  }
  std::string File(const std::string& name, const std::string& text) {
    files_.push_back(WriteFileText(name, text));
    return files_.back();
  }
  std::vector<std::string> files_;
};

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(ListsProcess, ABookmarkIsSharedAndOpensItsFileAtItsLine) {
  // (a C file: its type keeps the last position)
  KeptValues kept;
  kept.Write("Config\\C source file", "SaveLastPos", 1);
  NameTheCConfiguration();
  const std::string path = File("tw-bookmarked.c", Lines(30));
  int index = -1;
  {
    Editor first;
    ASSERT_TRUE(first.Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FindWindowOf(first.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return TitleOf(frame).find(L"tw-bookmarked.c") != std::wstring::npos; }));
    // Once the text has loaded (an earlier run may have left the file at another line,
    // where its open puts the caret then): from the top down to line 7.
    ASSERT_TRUE(WaitFor([&] {
      Command(frame, CMD_TOP_OF_FILE);
      const POINT p0 = CaretOf(frame);
      Command(frame, CMD_CURSOR_DOWN);
      const POINT p1 = CaretOf(frame);
      Command(frame, CMD_TOP_OF_FILE);
      const POINT p2 = CaretOf(frame);
      Command(frame, CMD_CURSOR_DOWN);
      const POINT p3 = CaretOf(frame);
      return p1.y > p0.y && p2.y == p0.y && p3.y - p2.y == p1.y - p0.y;
    }));
    for (int i = 0; i < 5; ++i) Command(frame, CMD_CURSOR_DOWN);
    PostMessageW(frame, WM_COMMAND, CMD_ADD_BOOKMARK, 0);
    HWND ask = WaitForBoxOf(first.pi.dwProcessId, {L"Add bookmark"}, kWaitMs).window;
    ASSERT_NE(ask, nullptr) << BoxesShownBy(first.pi.dwProcessId);
    WCHAR name[260] = L"", where[1040] = L"";
    GetDlgItemTextW(ask, 2126, name, 260);
    GetDlgItemTextW(ask, 2125, where, 1040);
    EXPECT_STREQ(name, L"tw-bookmarked.c") << "the window's file is offered";
    EXPECT_EQ(_wcsicmp(where, Wide(path).c_str()), 0);
    PostMessageW(ask, WM_COMMAND, IDOK, 0);
    // The bookmark stands in the list every editor reads.
    SharedBlocks blocks;
    ASSERT_TRUE(blocks.Link());
    SharedMemLink& link = blocks.link;
    HistoryRef list = ShareBookmarkList(link.view);
    ASSERT_TRUE(WaitFor([&] {
      ShareLock(list);
      for (int i = 0; i < HistoryCount(list); ++i) {
        BookmarkData d;
        uint8_t* r = HistoryGetAt(list, i);
        if (ReadBookmarkRecord(r, HistoryRecordLength(r), &d) && _stricmp(d.path, path.c_str()) == 0) index = i;
      }
      ShareUnlock(list);
      return index >= 0;
    }));
    blocks.Unlink();
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_NE(first.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
  // Another editor, empty: the bookmark's menu item opens the file in it, at its line.
  SkipHangCheck();
  Editor second;
  ASSERT_TRUE(second.Start(L""));
  HWND frame = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr);
  PostMessageW(frame, WM_COMMAND, CMD_BOOKMARK_FIRST + index, 0);
  ASSERT_TRUE(WaitFor([&] { return TitleOf(frame).find(L"tw-bookmarked.c") != std::wstring::npos; }))
      << "the empty window takes the file";
  // The caret's line, read as the word after the caret's line start ("line 7").
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock),
                                      kTextProbeBlockName);
  auto* block = static_cast<TextProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
  const std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
  ASSERT_TRUE(LoadLibraryInProcess(second.pi.hProcess, probe));
  HMODULE local = LoadLibraryW(probe.c_str());
  std::wstring word;
  WaitFor([&] {
    Command(frame, CMD_TO_TOP_OF_LINE);
    Command(frame, CMD_WORD_RIGHT);
    Command(frame, CMD_SELECT_WORD);
    if (CallInProcess(second.pi.hProcess, L"WindowTextProbe.dll", local, "ReadSelection", nullptr) == 1 &&
        block->selectionUnits > 0)
      word.assign(block->selection, static_cast<size_t>(block->selectionUnits));
    return word == L"7";
  });
  EXPECT_EQ(word, L"7") << "at the line it was left at";
  FreeLibrary(local);
  UnmapViewOfFile(block);
  CloseHandle(mapping);
  // The list goes back as it was.
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link());
  SharedMemLink& link = blocks.link;
  HistoryRef list = ShareBookmarkList(link.view);
  ShareLock(list);
  HistoryRemoveAt(list, index);
  ShareUnlock(list);
  blocks.Unlink();
}

// The file manager and the history item menu on a real editor. The file manager is a
// stand-in (WindowLinkHandler.exe copied as "Mossgate.exe", registered for directories)
// that writes down the command line it was started with.
class FileManagerProcess : public ListsProcess {
 protected:
  void SetUp() override {
    ListsProcess::SetUp();
    const std::wstring temp = Wide(TempFolderPath());
    out_ = temp + L"tw-file-manager.txt";
    program_ = temp + L"tw-fm\\Mossgate.exe";
    CreateDirectoryW((temp + L"tw-fm").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW((BinFolder() + L"\\WindowLinkHandler.exe").c_str(), program_.c_str(), FALSE));
    SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", out_.c_str());
    DeleteFileW(out_.c_str());
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Mossgate\\command", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring command = L"\"" + program_ + L"\" \"%1\"";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    Setting(1);
  }
  void TearDown() override {
    ListsProcess::TearDown();
    Setting(0);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Mossgate");
    SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", nullptr);
    DeleteFileW(out_.c_str());
    DeleteFileW(program_.c_str());
  }
  static void Setting(DWORD on) {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "ExplorerMossgate", on);
    CloseSettingsKey(key);
  }
  // The command line the stand-in was started with, once it has written it.
  std::wstring HandedOver() {
    std::wstring line = L"<not started>";
    WaitFor([&] {
      HANDLE file = CreateFileW(out_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) return false;
      WCHAR text[2048] = {};
      DWORD read = 0;
      ReadFile(file, text, sizeof text - sizeof(WCHAR), &read, nullptr);
      CloseHandle(file);
      DeleteFileW(out_.c_str());
      line.assign(text, read / sizeof(WCHAR));
      return true;
    });
    return line;
  }
  std::wstring out_, program_;
};

TEST_F(FileManagerProcess, TheFileIsShownInTheFileManagerAndOfferedAsABookmark) {
  const std::string path = File("tw-history-item.txt", "text\r\n");
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WaitFor([&] { return TitleOf(frame).find(L"tw-history-item.txt") != std::wstring::npos; }));
  const std::wstring selected = L"\"" + program_ + L"\" /n,/e,/select,\"" + Wide(path) + L"\"";

  PostMessageW(frame, WM_COMMAND, CMD_EXPLORER, 0);
  std::wstring line = HandedOver();
  EXPECT_EQ(_wcsicmp(line.c_str(), selected.c_str()), 0) << "explorer command: " << line.c_str();
  // The macro folder is the program's folder; no closing backslash escapes the quote.
  PostMessageW(frame, WM_COMMAND, CMD_MACRO_FOLDER, 0);
  line = HandedOver();
  const std::wstring folder = L"\"" + program_ + L"\" /n,/e,\"" + BinFolder() + L"\"";
  EXPECT_EQ(_wcsicmp(line.c_str(), folder.c_str()), 0) << "macro folder: " << line.c_str();

  // The file's entry in the shared file history, as its menu item's context menu names it.
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link());
  SharedMemLink& link = blocks.link;
  HistoryRef list = ShareFileHistory(link.view);
  std::vector<uint16_t> name(path.begin(), path.end());
  name.push_back(0);
  int index = -1;
  ASSERT_TRUE(WaitFor([&] {
    ShareLock(list);
    const bool found = HistoryFind(list, name.data(), &index) != nullptr;
    ShareUnlock(list);
    return found;
  }));
  blocks.Unlink();
  const LPARAM fileEntry = MAKELPARAM(index, 1);
  PostMessageW(frame, WMX_HISTORY_MENU_COMMAND, HISTCTX_EXPLORER, fileEntry);
  line = HandedOver();
  EXPECT_EQ(_wcsicmp(line.c_str(), selected.c_str()), 0) << "history Explorer: " << line.c_str();

  PostMessageW(frame, WMX_HISTORY_MENU_COMMAND, HISTCTX_ADD_BOOKMARK, fileEntry);
  HWND ask = WaitForBoxOf(editor.pi.dwProcessId, {L"Add bookmark"}, kWaitMs).window;
  ASSERT_NE(ask, nullptr) << BoxesShownBy(editor.pi.dwProcessId);
  WCHAR title[260] = L"", where[1040] = L"";
  GetDlgItemTextW(ask, 2126, title, 260);
  GetDlgItemTextW(ask, 2125, where, 1040);
  EXPECT_STREQ(title, L"tw-history-item.txt") << "the entry's name part";
  EXPECT_EQ(_wcsicmp(where, Wide(path).c_str()), 0) << "the entry itself";
  PostMessageW(ask, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(ask); }));
}

// Open by shell on a file no program is associated with: the name and the reason.
TEST_F(ListsProcess, OpenByShellWithoutAnAssociatedProgramSaysSo) {
  const std::string path = File("tw-no-program.zq9", "text\r\n");
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WaitFor([&] { return TitleOf(frame).find(L"tw-no-program.zq9") != std::wstring::npos; }));
  PostMessageW(frame, WM_COMMAND, CMD_OPEN_BY_SHELL, 0);
  SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, {}, kWaitMs);
  ASSERT_NE(box.window, nullptr) << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_TRUE(box.Holds(Wide(path).c_str())) << box.Text();
  EXPECT_TRUE(box.Holds(L"Cannot execute associated application.")) << box.Text();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box.window); }));
}

// "Just before active" brings forward the second window of the shared activation list,
// and only when it is an editor frame.
TEST_F(ListsProcess, JustBeforeActiveBringsTheWindowActivatedBeforeForward) {
  Editor ea, eb;
  ASSERT_TRUE(ea.Start(L""));
  HWND fa = FindWindowOf(ea.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(fa, nullptr);
  SkipHangCheck();
  ASSERT_TRUE(eb.Start(L""));
  HWND fb = FindWindowOf(eb.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(fb, nullptr);
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link());
  SharedMemLink& link = blocks.link;
  auto List = [&](HWND first, HWND second) {
    link.view->activationList[0] = reinterpret_cast<uintptr_t>(first);
    link.view->activationList[1] = reinterpret_cast<uintptr_t>(second);
    link.view->activationCount = 2;
  };
  // The editors keep the list: each activation puts its window first.
  auto Activate = [&](HWND frame) {
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; });
  };
  auto Heads = [&](HWND first, HWND second) {
    return WaitFor([&] {
      return ShareActivationCount(link.view) >= 2 && link.view->activationList[0] == reinterpret_cast<uintptr_t>(first) &&
             link.view->activationList[1] == reinterpret_cast<uintptr_t>(second);
    });
  };
  // What the list holds, for a failure's message.
  auto Listed = [&] {
    char text[160];
    snprintf(text, sizeof text, "a=%p b=%p; the list (%d): %p %p", static_cast<void*>(fa), static_cast<void*>(fb),
             ShareActivationCount(link.view), reinterpret_cast<void*>(link.view->activationList[0]),
             reinterpret_cast<void*>(link.view->activationList[1]));
    return std::string(text);
  };
  // Both starts have ended once both windows are listed: a start enters its window into
  // the orders as its last step, and a click before that step is a click on a window
  // still being made.
  ASSERT_TRUE(WaitFor([&] {
    int listed = 0;
    for (int i = 0; i < ShareActivationCount(link.view); ++i)
      listed += link.view->activationList[i] == reinterpret_cast<uintptr_t>(fa) ||
                link.view->activationList[i] == reinterpret_cast<uintptr_t>(fb);
    return listed == 2;
  })) << Listed();
  // Each editor's start has taken all it posted itself (a step of the start that came after
  // an activation would take the activation back), and each activation is listed before
  // the next one: the two processes take their activations each in its own time, and the
  // later one could be listed first.
  const TraceReader traceA(ea.pi.hProcess), traceB(eb.pi.hProcess);
  auto Settled = [&] {
    return PostedBarrier(traceA, fa, TRACE_TAG_FRAME_WINDOW) && PostedBarrier(traceB, fb, TRACE_TAG_FRAME_WINDOW);
  };
  ASSERT_TRUE(Settled()) << "an editor took nothing posted";
  ASSERT_TRUE(Activate(fb));
  ASSERT_TRUE(Heads(fb, fa)) << "the activation of b heads the list: " << Listed();
  ASSERT_TRUE(Settled()) << "an editor took nothing posted";
  ASSERT_TRUE(Activate(fa));
  ASSERT_TRUE(Heads(fa, fb)) << "the last two activations head the list: " << Listed()
                              << BoxesShownBy(ea.pi.dwProcessId) << BoxesShownBy(eb.pi.dwProcessId);
  // What each editor posted itself while it was activated and deactivated is done before
  // the command: such a step that came after it could take the foreground back.
  auto Foreground = [&] {
    char text[80];
    snprintf(text, sizeof text, "; the foreground: %p", static_cast<void*>(GetForegroundWindow()));
    return std::string(text);
  };
  ASSERT_TRUE(Settled()) << "an editor took nothing posted";
  Command(fa, CMD_JUST_BEFORE_ACTIVE);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == fb; }))
      << "the window activated before comes forward: " << Listed() << Foreground();
  EXPECT_TRUE(Heads(fb, fa)) << Listed();
  ASSERT_TRUE(Settled()) << "an editor took nothing posted";
  Command(fb, CMD_JUST_BEFORE_ACTIVE);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == fa; }))
      << "and the command again goes back: " << Listed() << Foreground();

  // What another process wrote into the list is checked before it is used.
  const int keptCount = link.view->activationCount;
  const uint64_t kept[2] = {link.view->activationList[0], link.view->activationList[1]};
  ASSERT_TRUE(Activate(fa));
  // A window of another kind in the list is not activated.
  HWND other = FindWindowExW(fa, nullptr, L"TW32CLIENT", nullptr);
  List(fa, other);
  Command(fa, CMD_JUST_BEFORE_ACTIVE);
  EXPECT_EQ(GetForegroundWindow(), fa);
  link.view->activationList[0] = kept[0];
  link.view->activationList[1] = kept[1];
  link.view->activationCount = keptCount;
  blocks.Unlink();
}

TEST_F(ListsProcess, ADesktopSavedAndRestoredGivesTheWindowsBack) {
  const std::string a = File("tw-desk-a.txt", "alpha\r\n");
  const std::string b = File("tw-desk-b.txt", "beta\r\n");
  Editor ea, eb;
  ASSERT_TRUE(ea.Start(L"\"" + Wide(a) + L"\""));
  HWND fa = FindWindowOf(ea.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(fa, nullptr) << WindowsOfProcess(ea);
  SkipHangCheck();
  ASSERT_TRUE(eb.Start(L"\"" + Wide(b) + L"\""));
  HWND fb = FindWindowOf(eb.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(fb, nullptr) << WindowsOfProcess(eb);
  ASSERT_TRUE(WaitFor([&] {
    return TitleOf(fa).find(L"tw-desk-a.txt") != std::wstring::npos &&
           TitleOf(fb).find(L"tw-desk-b.txt") != std::wstring::npos;
  }));
  const RECT placeB = {120, 90, 120 + 520, 90 + 330};
  SetWindowPos(fb, nullptr, placeB.left, placeB.top, placeB.right - placeB.left, placeB.bottom - placeB.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Command(fa, CMD_SAVE_DESKTOP);
  // B's editor ends; restoring brings its document back in an editor of its own.
  CloseEditorFrame(fb);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(fb); }));
  SkipHangCheck();
  PostMessageW(fa, WM_COMMAND, CMD_RESTORE_DESKTOP, 0);
  HWND shownA = nullptr, shownB = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    shownA = FrameNaming(L"tw-desk-a.txt");
    shownB = FrameNaming(L"tw-desk-b.txt");
    return shownA && shownB && shownA != shownB;
  })) << "both documents are shown again";
  EXPECT_EQ(Frames().size(), 2u);
  RECT r = {};
  WaitFor([&] {
    GetWindowRect(shownB, &r);
    return EqualRect(&r, &placeB) != 0;
  });
  EXPECT_EQ(r.left, placeB.left);
  EXPECT_EQ(r.top, placeB.top);
  EXPECT_EQ(r.right - r.left, placeB.right - placeB.left);
  EXPECT_EQ(r.bottom - r.top, placeB.bottom - placeB.top);
}

TEST(DesktopCommandLines, EachStateAndThePathAsOneArgument) {
  struct Case {
    const char* path;
    int x, y, cx, cy, readOnly, encode;
    int letterN;
    const char* line;   // after "VESSA.EXE "; null: refused
  } cases[] = {
      {"C:\\a b.txt", 10, 20, 300, 200, 0, 1, 0, "/!1 /#0,0,0 /@ /(10,20,300,200) /!1m \"C:\\a b.txt\""},
      {"C:\\r.txt", 10, 20, 300, 200, 1, 3, 1, "/!1 /#0,0,0 /@ /(10,20,300,200) /r /fe /!1n \"C:\\r.txt\""},
      {"C:\\min.txt", 5, 6, 0, (200 << 16) | 300, 0, 0, 0, "/!1 /#0,0,0 /@ /(5,6,300,200) /!1m \"C:\\min.txt\""},
      {"C:\\min0.txt", 5, 6, 0, 0, 0, 0, 0, "/!1m \"C:\\min0.txt\""},
      {"/x C:\\evil.txt", 0, 0, 300, 200, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DesktopRecord r = {};
    strcpy(r.path, c.path);
    r.x = c.x, r.y = c.y, r.cx = c.cx, r.cy = c.cy, r.readOnly = static_cast<uint8_t>(c.readOnly);
    r.encode = static_cast<uint8_t>(c.encode);
    char line[1200];
    const int built = BuildDesktopCommandLine(&r, c.letterN, line, sizeof line);
    if (!c.line) {
      EXPECT_EQ(built, 0) << "a path that would read as an option is refused";
      continue;
    }
    ASSERT_EQ(built, 1);
    const char* tail = strchr(line, ' ');
    ASSERT_NE(tail, nullptr);
    EXPECT_STREQ(tail + 1, c.line);
  }
  // A maximised record is placed on its monitor's centre.
  DesktopRecord max = {};
  strcpy(max.path, "C:\\m.txt");
  max.cx = max.cy = DESKTOP_MAXIMISED;
  char line[1200];
  ASSERT_EQ(BuildDesktopCommandLine(&max, 0, line, sizeof line), 1);
  EXPECT_NE(strstr(line, "/(0,0,32767,32767)"), nullptr) << line;
  EXPECT_EQ(strstr(line, "/#0,0,"), nullptr) << "not the primary's point mark";
}

}  // namespace
