// Real editors: a file given on the command line is opened and shown in the title, saved
// by the save command with its bytes as they were; several files open in several windows;
// a second editor on the same file brings the first one forward instead.
#include <gtest/gtest.h>

#include "app/tests/DocumentTestSupport.h"


#include <string>
#include <utility>
#include <vector>

#include "app/DocumentIds.h"
#include "shell/SharedMemLink.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "platform/EnvSwitchBits.h"
#include "platform/HistoryList.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "platform/ShareLock.h"
#include "platform/tests/Boxes.h"
#include "search/SearchDialogIds.h"
#include "search/SearchStrings.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;


bool Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // An old time, so that the save is seen by the time it leaves.
  FILETIME old = {0x12345678, 0x01C00000};
  SetFileTime(file, nullptr, nullptr, &old);
  CloseHandle(file);
  return written == bytes.size();
}


uint64_t WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring Title(HWND frame) {
  WCHAR text[512] = L"";
  GetWindowTextW(frame, text, 512);
  return text;
}

// Whether a frame's title begins with the file's name (prefix), or with the name after its
// folder: the title of an active window shows the folder too, and a window manager makes a
// new window active.
bool TitleBegins(const std::wstring& title, const std::wstring& prefix) {
  if (title.compare(0, prefix.size(), prefix) == 0) return true;
  const size_t name = title.find(L"\\" + prefix);
  return name != std::wstring::npos && title.find(L' ') > name;
}

// The editor frame whose title begins with prefix (TitleBegins), waited for.
HWND FrameTitled(const std::wstring& prefix, DWORD timeoutMs) {
  struct Search {
    const std::wstring* prefix;
    HWND found;
  } search = {&prefix, nullptr};
  DWORD start = GetTickCount();
  do {
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          WCHAR cls[64];
          GetClassNameW(w, cls, 64);
          if (wcscmp(cls, L"Tarnwick32Class") != 0 || !IsWindowVisible(w)) return TRUE;
          if (TitleBegins(Title(w), *s->prefix)) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

bool WaitGone(HWND window, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (IsWindow(window)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

// Waits for the frame's title to name the file (an active window shows the folder too)
// and to lose its loading tag: commands posted while the file loads are refused.
bool WaitTitleNames(HWND frame, const std::wstring& name) {
  DWORD start = GetTickCount();
  for (std::wstring t = Title(frame); t.find(name) == std::wstring::npos || t.find(L" [Loading") != std::wstring::npos;
       t = Title(frame)) {
    if (GetTickCount() - start > kWaitMs) return false;
    Sleep(50);
  }
  return true;
}

// Waits for a save to put bytes at path with a new time; what stands there at the end. A
// save moves the old file aside and the new one into its place: between the two steps
// the name stands for nothing a moment, and a time alone says nothing of the bytes.
std::string WaitSaved(const std::string& path, uint64_t before, const std::string& bytes) {
  DWORD start = GetTickCount();
  while ((WriteTime(path) == before || WriteTime(path) == 0 || ReadFileBytes(path) != bytes) &&
         GetTickCount() - start < kWaitMs)
    Sleep(50);
  return ReadFileBytes(path);
}

// The frame's encoding kind once it is (or is not) EUC-JP as euc says, else what it is
// after kWaitMs; -1 when the window never answered. The title can name the file before a
// reload in another encoding has ended, and a window busy with it may not answer at once.
int WaitEncodingIsEuc(HWND frame, bool euc) {
  const DWORD start = GetTickCount();
  int kind = -1;
  do {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(frame, WMX_QUERY_ENCODING, 0, 0, SMTO_NORMAL, 2000, &answer)) {
      kind = static_cast<int>(answer & 0x3F);
      if ((kind == ENC_EUCJP) == euc) break;
    }
    Sleep(50);
  } while (GetTickCount() - start < kWaitMs);
  return kind;
}

// The place of path in the file history the editors share; -1 when it is not there, -2
// when no editor made the shared block.
int SharedHistoryIndex(const std::string& path) {
  SharedBlocks blocks;
  if (!blocks.Link()) return -2;
  SharedMemLink& link = blocks.link;
  HistoryRef list = ShareFileHistory(link.view);
  int found = -1;
  ShareLock(list);
  for (int i = 0; i < HistoryCount(list) && found < 0; ++i) {
    uint16_t units[1100];
    char name[1100] = "";
    if (HistoryRecordText(HistoryGetAt(list, i), units, 1100) > 0)
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(units), -1, name, sizeof name, nullptr, nullptr);
    if (_stricmp(name, path.c_str()) == 0) found = i;
  }
  ShareUnlock(list);
  blocks.Unlink();
  return found;
}

// Starts an editor without a file and posts it the command of path's entry in the shared
// file history: the editor's frame, or null (with the failure recorded) when there is no
// frame or no entry.
HWND OpenFromHistoryInNewEditor(Editor& editor, const std::string& path) {
  if (!editor.Start(L"")) {
    ADD_FAILURE() << "the editor did not start";
    return nullptr;
  }
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  if (!frame) {
    ADD_FAILURE() << "no frame";
    return nullptr;
  }
  const int index = SharedHistoryIndex(path);
  if (index < 0) {
    ADD_FAILURE() << "no history entry for " << path << " (" << index << ")";
    return nullptr;
  }
  PostMessageW(frame, WM_COMMAND, CMD_FILE_HISTORY_FIRST + index, 0);
  return frame;
}

class DocumentProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override { SkipHangCheck(); }
  // An editor closed before its start was counted as done leaves the mark of a start
  // under way, and the next one would ask about a hang: every start of a test skips it.
  static void SkipHangCheck() {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  void TearDown() override {
    for (const std::string& f : files_) DeleteFileA(f.c_str());
  }
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = TempFolderPath() + name;
    EXPECT_TRUE(Write(path, bytes));
    files_.push_back(path);
    return path;
  }
  std::vector<std::string> files_;
};

struct SavedCase {
  const char* name;
  std::string bytes;
};

// Vessa.exe FILE opens the file and shows it; Save writes it back byte for byte.
TEST_F(DocumentProcess, OpensAndSavesEachEncoding) {
  std::string wide = std::string("\xFF\xFE", 2);
  for (char c : std::string("UTF-16 text\r\nsecond\r\n")) wide += std::string(1, c) + std::string(1, '\0');
  const std::string sjis = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8 Shift-JIS";
  const std::string euc = "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xb4\xc1\xbb\xfa EUC-JP";
  const SavedCase cases[] = {
      {"tw-doc-sjis.txt", sjis + "\r\n" + sjis + "\r\n"},
      {"tw-doc-euc.txt", euc + "\n" + euc + "\n" + euc + "\n"},
      {"tw-doc-utf8.txt", "\xEF\xBB\xBF\xe3\x81\x82\xe3\x81\x84 UTF-8\r\n"},
      {"tw-doc-utf16.txt", wide},
      {"tw-doc-cr.txt", "first\rsecond\rthird\r"},
  };
  for (const SavedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = File(c.name, c.bytes);
    uint64_t before = WriteTime(path);
    SkipHangCheck();
    Editor editor;
    ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FrameTitled(Wide(c.name), kWaitMs);
    ASSERT_NE(frame, nullptr);
    // The name alone, or after its folder while the window is active; no mark.
    const std::wstring title = Title(frame);
    EXPECT_TRUE(title == Wide(c.name) + L"  - Vessa" || title == Wide(path) + L"  - Vessa") << BoxUtf8(title);
    PostMessageW(frame, WM_COMMAND, 5, 0);
    EXPECT_EQ(WaitSaved(path, before, c.bytes), c.bytes);
    EXPECT_NE(WriteTime(path), before) << "saved";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "an unchanged document closes at once";
  }
}

// Real editors on files whose last line has a line end or none: Ctrl+End's command puts the
// caret on the row of the last line's text, where End on that line puts it (after a last
// line end, on the empty line below it, at its start); a character typed there and Save
// give the file with that character, its last line end or the lack of one as it was.
TEST_F(DocumentProcess, CtrlEndGoesToTheEndOfTheLastLineAndTheSaveKeepsItsEnd) {
  struct Case {
    const char* name;
    std::string bytes, saved;
    bool open;   // the last line has no line end
  } cases[] = {
      {"tw-end-lf-open.txt", "one\ntwo\nthree", "one\ntwo\nthreeX", true},
      {"tw-end-lf.txt", "one\ntwo\nthree\n", "one\ntwo\nthree\nX", false},
      {"tw-end-crlf-open.txt", "one\r\ntwo\r\nthree", "one\r\ntwo\r\nthreeX", true},
      {"tw-end-cr-open.txt", "one\rtwo\rthree", "one\rtwo\rthreeX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name, c.bytes);
    const uint64_t before = WriteTime(path);
    SkipHangCheck();
    Editor editor;
    ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FrameTitled(Wide(c.name), kWaitMs);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitTitleNames(frame, Wide(c.name)));
    HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text, nullptr);
    // What the start posted to itself (the rest of the load) is done before the caret moves.
    ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
    auto caretAfter = [&](UINT command) {
      SendMessageW(text, WM_COMMAND, command, 0);
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
      return std::make_pair(static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer)));
    };
    const auto top = caretAfter(CMD_TOP_OF_FILE);
    const auto second = caretAfter(CMD_CURSOR_DOWN);
    caretAfter(CMD_CURSOR_DOWN);
    const auto lineEnd = caretAfter(CMD_TO_BOTTOM_OF_LINE);
    const auto end = caretAfter(CMD_BOTTOM_OF_FILE);
    const short pitch = static_cast<short>(second.second - top.second);
    ASSERT_GT(pitch, 0) << "the caret did not go down a row";
    EXPECT_EQ(lineEnd.second, top.second + 2 * pitch) << "End on the third line stays on its row";
    if (c.open) {
      EXPECT_EQ(end, lineEnd) << "Ctrl+End goes to the end of the last line's text, on its row";
    } else {
      EXPECT_EQ(end.second, lineEnd.second + pitch) << "after a last line end Ctrl+End goes to the line below";
      EXPECT_EQ(end.first, top.first) << "at its start";
    }
    SendMessageW(text, WM_CHAR, 'X', 1);
    PostMessageW(frame, WM_COMMAND, CMD_SAVE, 0);
    EXPECT_EQ(WaitSaved(path, before, c.saved), c.saved);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "a saved document closes at once";
  }
}

// A real editor asked to save characters its file's encoding cannot hold asks before
// writing: Cancel leaves the file as it was, "Save by other encoding" with UTF-8 writes
// every character.
TEST_F(DocumentProcess, ASaveAsksBeforeLosingCharacters) {
  const std::string original = "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n";
  std::string path = File("tw-doc-lost.txt", original);
  HKEY key = OpenSettingsKey("ConvertEncodeDlg", 1);
  WriteSettingDword(key, "Select", 1);
  WriteSettingDword(key, "Encode", 6);
  CloseSettingsKey(key);
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FrameTitled(L"tw-doc-lost.txt", kWaitMs);
  ASSERT_NE(frame, nullptr);
  // Keep the text, to be saved as Shift-JIS from now on.
  PostMessageW(frame, WM_COMMAND, CMD_ENC_SJIS, 0);
  HWND changed = WaitForBoxOf(editor.pi.dwProcessId, {L"Encoding changed"}, kWaitMs).window;
  ASSERT_NE(changed, nullptr);
  PostMessageW(changed, WM_COMMAND, IDC_ENCODING_KEEP, 0);
  ASSERT_TRUE(WaitGone(changed, kWaitMs));

  PostMessageW(frame, WM_COMMAND, 5, 0);
  HWND ask = WaitForBoxOf(editor.pi.dwProcessId, {L"Save"}, kWaitMs).window;
  ASSERT_NE(ask, nullptr) << "asked before the write";
  PostMessageW(ask, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitGone(ask, kWaitMs));
  EXPECT_EQ(ReadFileBytes(path), original) << "Cancel writes nothing";
  DWORD_PTR modified = 0;
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &modified));
  EXPECT_EQ(modified, 1u);

  uint64_t before = WriteTime(path);
  PostMessageW(frame, WM_COMMAND, 5, 0);
  ask = WaitForBoxOf(editor.pi.dwProcessId, {L"Save"}, kWaitMs).window;
  ASSERT_NE(ask, nullptr);
  PostMessageW(ask, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitSaved(path, before, "caf\xC3\xA9 \xE2\x82\xAC\r\n"), "caf\xC3\xA9 \xE2\x82\xAC\r\n")
      << "every character, in UTF-8";
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &modified));
  EXPECT_EQ(modified, 0u);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  key = OpenSettingsKey("ConvertEncodeDlg", 1);
  WriteSettingDword(key, "Select", 0);
  CloseSettingsKey(key);
}

// With "AutoSaveUpdates" 3 a real editor saves its file by itself after the third typed
// character; the window still shows the document as changed.
TEST_F(DocumentProcess, TypingSavesByItselfEveryFewCharacters) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "AutoSaveUpdates", 3);
  WriteSettingDword(key, "AutoSaveTime", 0);
  CloseSettingsKey(key);
  std::string path = File("tw-doc-autosave.txt", "line\r\n");
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FrameTitled(L"tw-doc-autosave.txt", kWaitMs);
  ASSERT_NE(frame, nullptr);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  uint64_t before = WriteTime(path);
  for (wchar_t c : std::wstring(L"abc")) PostMessageW(text, WM_CHAR, c, 1);
  EXPECT_EQ(WaitSaved(path, before, "abcline\r\n"), "abcline\r\n");
  DWORD_PTR modified = 0;
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &modified));
  EXPECT_EQ(modified, 1u) << "an automatic save is not the user's";
  key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "AutoSaveUpdates", 0);
  CloseSettingsKey(key);
  PostMessageW(frame, WM_COMMAND, 133, 0);  // quit without saving
  SeenBox ask = AnswerBoxOf(editor.pi.dwProcessId, IDYES, {}, kWaitMs);
  ASSERT_NE(ask.window, nullptr) << "the quit question;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

// Every file of one command line gets a window of its own.
TEST_F(DocumentProcess, SeveralFilesOpenInSeveralWindows) {
  std::string a = File("tw-doc-multi-a.txt", "a\r\n");
  std::string b = File("tw-doc-multi b.txt", "b\r\n");
  std::string c = File("tw-doc-multi-c.txt", "c\r\n");
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(a) + L"\" \"" + Wide(b) + L"\" \"" + Wide(c) + L"\""));
  std::vector<HWND> frames;
  for (const char* name : {"tw-doc-multi-a.txt", "tw-doc-multi b.txt", "tw-doc-multi-c.txt"}) {
    HWND frame = FrameTitled(Wide(name), kWaitMs);
    EXPECT_NE(frame, nullptr) << name;
    if (frame) frames.push_back(frame);
  }
  EXPECT_EQ(frames.size(), 3u);
  for (HWND frame : frames) PostMessageW(frame, WM_CLOSE, 0, 0);
  for (HWND frame : frames) EXPECT_TRUE(WaitGone(frame, kWaitMs));
}

// The file manager's add-in, a stand-in found through its install folder, with its classic
// dialogs asked for ("ExplorerMossgate" bit 1) and its open dialog answering path; the
// settings and the environment go back as they were at the end.
struct MossgateStandIn {
  static constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mossgate";
  bool ready = false;
  explicit MossgateStandIn(const std::wstring& path) {
    SetEnvironmentVariableW(L"TW_MOSSGATE_OPEN", path.c_str());
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    *wcsrchr(self, L'\\') = 0;
    char standIns[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, (std::wstring(self) + L"\\addinstandins").c_str(), -1, standIns, sizeof standIns,
                        nullptr, nullptr);
    HKEY k = nullptr;
    RegistryApi.CreateKeyEx(HKEY_LOCAL_MACHINE, kUninstall, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (!k) return;
    RegistryApi.SetValueEx(k, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(standIns),
                           static_cast<DWORD>(strlen(standIns) + 1));
    RegistryApi.CloseKey(k);
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "ExplorerMossgate", 2);
    CloseSettingsKey(env);
    ready = true;
  }
  ~MossgateStandIn() {
    HKEY e = OpenSettingsKey("Env", 1);
    WriteSettingDword(e, "ExplorerMossgate", 0);
    CloseSettingsKey(e);
    RegistryApi.DeleteKey(HKEY_LOCAL_MACHINE, kUninstall);
    SetEnvironmentVariableW(L"TW_MOSSGATE_OPEN", nullptr);
  }
};

// With the file manager's classic dialogs asked for ("ExplorerMossgate" bit 1), Open runs
// the add-in's open dialog, a stand-in found through the add-in's install folder; the
// UTF-16 name it answers comes back as the editor's own text and opens.
TEST_F(DocumentProcess, OpenRunsTheFileManagersDialogWhenTheSettingAsksForIt) {
  const std::wstring path = WriteTempFile(L"tw_addin_\u3042\u3044.txt", "from the add-in\r\n");
  MossgateStandIn standIn(path);
  ASSERT_TRUE(standIn.ready) << MossgateStandIn::kUninstall;

  Editor editor;
  ASSERT_TRUE(editor.Start(L""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
  PostMessageW(frame, WM_COMMAND, CMD_OPEN, 0);
  EXPECT_TRUE(WaitTitleNames(frame, L"tw_addin_\u3042\u3044.txt"))
      << "the add-in's answer did not open; the editor shows" << WindowsOfProcess(editor);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitGone(frame, kWaitMs)) << WindowsOfProcess(editor);
  DeleteFileW(path.c_str());
}

// The add-in's dialog comes up in the user's dialog font ("DlgFont") when the add-in says
// it can take one, and gets its own font back after; without a size of the user's it is
// given the plain face at 9 points, and an add-in that cannot take a font is not asked.
TEST_F(DocumentProcess, TheFileManagersDialogTakesTheDialogFont) {
  const std::wstring path = WriteTempFile(L"tw_addin_font.txt", "font\r\n");
  const std::wstring log = WriteTempFile(L"tw_addin_font.log", "");
  MossgateStandIn standIn(path);
  ASSERT_TRUE(standIn.ready) << MossgateStandIn::kUninstall;
  SetEnvironmentVariableW(L"TW_MOSSGATE_FONTLOG", log.c_str());
  KeptValues kept;
  const struct {
    const wchar_t* capability;
    DWORD dlgFont;
    const char* seen;
  } cases[] = {
      {L"1", 0x100 | 11, "font Meiryo UI 11\nopen\nfont off\n"},
      {L"1", 12, "font MS UI Gothic 12\nopen\nfont off\n"},
      {L"1", 0, "font MS UI Gothic 9\nopen\n"},
      {L"0", 0x100 | 11, "open\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seen);
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"TW_MOSSGATE_CAPABILITY", c.capability);
    kept.Write("Env", "DlgFont", c.dlgFont);
    Editor editor;
    ASSERT_TRUE(editor.Start(L""));
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
    PostMessageW(frame, WM_COMMAND, CMD_OPEN, 0);
    EXPECT_TRUE(WaitTitleNames(frame, L"tw_addin_font.txt")) << WindowsOfProcess(editor);
    std::string seen;
    auto read = [&] {
      std::string bytes;
      HANDLE f = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (f == INVALID_HANDLE_VALUE) return bytes;
      char buffer[512];
      DWORD got = 0;
      while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
      CloseHandle(f);
      return bytes;
    };
    WaitFor([&] { return (seen = read()) == c.seen; }, 5000);
    EXPECT_EQ(seen, c.seen);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitGone(frame, kWaitMs)) << WindowsOfProcess(editor);
  }
  SetEnvironmentVariableW(L"TW_MOSSGATE_CAPABILITY", nullptr);
  SetEnvironmentVariableW(L"TW_MOSSGATE_FONTLOG", nullptr);
  DeleteFileW(path.c_str());
  DeleteFileW(log.c_str());
}

// A name in a folder that is not there is refused with that folder's name, on each path a
// user gives one: the command line starts the editor untitled, and the rename keeps the
// document's name.
TEST_F(DocumentProcess, ANameInAFolderThatIsNotThereIsRefusedWithTheFolder) {
  const std::string missing = "C:\\tw-no-such-folder-" + std::to_string(GetCurrentProcessId());
  const std::wstring said = Wide(missing + " is no-existing folder.");
  BoxMatch refusal;
  refusal.part = L" is no-existing folder.";
  {
    SCOPED_TRACE("the command line");
    Editor editor;
    ASSERT_TRUE(editor.Start(L"\"" + Wide(missing) + L"\\start.txt\""));
    SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, refusal, kWaitMs);
    ASSERT_NE(box.window, nullptr) << "nothing said;" << BoxesShownBy(editor.pi.dwProcessId);
    EXPECT_NE(Wide(box.Text()).find(said), std::wstring::npos) << box.Text();
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(frame) && !Title(frame).empty(); }, kWaitMs));
    EXPECT_EQ(Title(frame).find(L"start.txt"), std::wstring::npos) << "the window took the name";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
  {
    SCOPED_TRACE("the rename");
    const std::string path = File("tw-doc-renamed-nowhere.txt", "kept\r\n");
    Editor editor;
    ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FrameTitled(L"tw-doc-renamed-nowhere.txt", kWaitMs);
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_COMMAND, CMD_RENAME_FILE, 0);
    BoxMatch rename;
    rename.item = IDC_RENAME_NEW;
    HWND dialog = WaitForBoxOf(editor.pi.dwProcessId, rename, kWaitMs).window;
    ASSERT_NE(dialog, nullptr) << "no rename dialog;" << BoxesShownBy(editor.pi.dwProcessId);
    SetDlgItemTextA(dialog, IDC_RENAME_NEW, (missing + "\\renamed.txt").c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, refusal, kWaitMs);
    ASSERT_NE(box.window, nullptr) << "nothing said;" << BoxesShownBy(editor.pi.dwProcessId);
    EXPECT_NE(Wide(box.Text()).find(said), std::wstring::npos) << box.Text();
    EXPECT_TRUE(IsWindow(dialog)) << "the rename dialog stays for another name";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, kWaitMs));
    EXPECT_TRUE(TitleBegins(Title(frame), L"tw-doc-renamed-nowhere.txt")) << "the name is kept";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
}

// A name typed in another letter case opens the file under the name the file system
// stores: the title shows that spelling, not the one given.
TEST_F(DocumentProcess, AFileNamedInAnotherCaseShowsItsStoredName) {
  const std::string path = File("tw-Stored-Case.txt", "cased\r\n");
  std::string typed = path;
  for (size_t i = typed.rfind('\\') + 1; i < typed.size(); ++i)
    typed[i] = static_cast<char>(typed[i] >= 'a' && typed[i] <= 'z' ? typed[i] - 32 : typed[i] + (typed[i] >= 'A' && typed[i] <= 'Z' ? 32 : 0));
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(typed) + L"\""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(WaitFor([&] { return TitleBegins(Title(frame), L"tw-Stored-Case.txt"); }, kWaitMs))
      << "given as " << typed << ", the title is " << BoxUtf8(Title(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

// A file another program holds against writing asks whether to open it by force, with a
// Help button; No opens the file read-only.
TEST_F(DocumentProcess, AWriteDeniedFileAsksWithAHelpButtonAndNoOpensItReadOnly) {
  const std::string path = File("tw-doc-denied.txt", "held\r\n");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + Wide(path) + L"\""));
  BoxMatch question;
  question.part = L"write-denied";
  SeenBox box = WaitForBoxOf(editor.pi.dwProcessId, question, kWaitMs);
  ASSERT_NE(box.window, nullptr) << "nothing asked;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_NE(GetDlgItem(box.window, IDHELP), nullptr) << "no Help button";
  PostMessageW(box.window, WM_COMMAND, IDNO, 0);
  HWND frame = FrameTitled(L"tw-doc-denied.txt", kWaitMs);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(WaitFor([&] { return Title(frame).find(L"(readonly)") != std::wstring::npos; }, kWaitMs))
      << BoxUtf8(Title(frame));
  CloseHandle(held);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

// With the duplicate-open setting, a second editor on the same file hands it to the first.
TEST_F(DocumentProcess, ASecondOpenOfTheSameFileBringsTheFirstWindow) {
  KeptValues kept;
  kept.Write("Env", "DupOpen", 2);
  std::string path = File("tw-doc-twice.txt", "once\r\n");
  Editor first;
  ASSERT_TRUE(first.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FrameTitled(L"tw-doc-twice.txt", kWaitMs);
  ASSERT_NE(frame, nullptr);
  int frames = CountFrames();
  Editor second;
  ASSERT_TRUE(second.Start(L"\"" + Wide(path) + L"\""));
  EXPECT_NE(second.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the second editor ends";
  EXPECT_EQ(CountFrames(), frames);
  EXPECT_TRUE(IsWindow(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(first.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

// With the duplicate-open setting at "Ask how to process" (the first start's), a second
// editor on a file that one holds asks: read only or editable here, or Cancel, and the
// first window shows it.
TEST_F(DocumentProcess, ASecondOpenOfTheSameFileAsksHowToOpenIt) {
  KeptValues kept;
  kept.Write("Env", "DupOpen", 0);
  std::string path = File("tw-doc-asked.txt", "once\r\n");
  Editor first;
  ASSERT_TRUE(first.Start(L"\"" + Wide(path) + L"\""));
  HWND frame = FrameTitled(L"tw-doc-asked.txt", kWaitMs);
  ASSERT_NE(frame, nullptr);
  const int frames = CountFrames();
  struct Case {
    int button;
    bool opensHere, readOnly;
  } cases[] = {{363, true, true}, {364, true, false}, {IDCANCEL, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Editor second;
    ASSERT_TRUE(second.Start(L"\"" + Wide(path) + L"\""));
    HWND question = nullptr;
    for (DWORD start = GetTickCount(); !question && GetTickCount() - start < kWaitMs; Sleep(50)) {
      HWND d = DialogOf(second.pi.dwProcessId, L"Vessa Editor");
      if (d && GetDlgItem(d, 362)) question = d;
    }
    ASSERT_NE(question, nullptr) << "no question;" << BoxesShownBy(second.pi.dwProcessId);
    WCHAR text[1200] = L"";
    GetDlgItemTextW(question, 362, text, 1200);
    EXPECT_NE(std::wstring(text).find(L"tw-doc-asked.txt was opened already. Do you open it twice ?"), std::wstring::npos)
        << std::string(text, text + wcslen(text));
    PostMessageW(question, WM_COMMAND, c.button, 0);
    if (!c.opensHere) {
      EXPECT_NE(second.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "Cancel: the first window shows it";
      EXPECT_EQ(CountFrames(), frames);
      continue;
    }
    HWND own = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(own, nullptr);
    // The window stands, named, while it asks, and the read-only mark comes at the end of
    // the open: the title is waited for until it has the mark the answer asked for.
    ASSERT_TRUE(WaitTitleNames(own, L"tw-doc-asked.txt"));
    WaitFor([&] { return (Title(own).find(L"(readonly)") != std::wstring::npos) == c.readOnly; }, kWaitMs);
    const std::wstring shown = Title(own);
    EXPECT_EQ(shown.find(L"(readonly)") != std::wstring::npos, c.readOnly) << std::string(shown.begin(), shown.end());
    PostMessageW(own, WM_CLOSE, 0, 0);
    EXPECT_NE(second.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
  EXPECT_TRUE(IsWindow(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(first.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

// Exit all given in one window travels through all of them, and command 343 closes the
// window it is given to and passes itself on to the next: either way every editor ends.
TEST_F(DocumentProcess, ExitAllAndCloseAndPassOnCloseEveryEditor) {
  struct ChainCase {
    const char* label;
    WPARAM command;
  } cases[] = {
      {"exit all", 11},
      {"close and pass on", CMD_CLOSE_AND_PASS_ON},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<Editor> editors(3);
    std::vector<HWND> frames;
    for (int i = 0; i < 3; ++i) {
      std::string name = "tw-doc-chain-" + std::to_string(i) + ".txt";
      std::string path = File(name, "text\r\n");
      SkipHangCheck();
      ASSERT_TRUE(editors[static_cast<size_t>(i)].Start(L"\"" + Wide(path) + L"\""));
      HWND frame = FrameTitled(Wide(name), kWaitMs);
      ASSERT_NE(frame, nullptr);
      frames.push_back(frame);
    }
    PostMessageW(frames[1], WM_COMMAND, c.command, 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(editors[static_cast<size_t>(i)].Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "editor " << i;
  }
}

// The name of the system's most recent document (the first of the shell's list of them),
// "" when the list is empty.
std::wstring MostRecentDocument() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return L"";
  WCHAR order[64] = L"";
  DWORD size = sizeof order - sizeof(WCHAR);
  std::wstring name;
  if (RegQueryValueExW(key, L"MRUList", nullptr, nullptr, reinterpret_cast<BYTE*>(order), &size) == ERROR_SUCCESS &&
      order[0]) {
    const WCHAR letter[2] = {order[0], 0};
    BYTE data[2048] = {};
    size = sizeof data - 2;
    if (RegQueryValueExW(key, letter, nullptr, nullptr, data, &size) == ERROR_SUCCESS) {
      // The entry begins with the document's name: code-page text, or UTF-16 on systems
      // that keep it so.
      if (size >= 2 && data[1] == 0) name = reinterpret_cast<const WCHAR*>(data);
      else {
        WCHAR wide[1024] = L"";
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(data), -1, wide, 1024);
        name = wide;
      }
    }
  }
  RegCloseKey(key);
  return name;
}

// An opened file joins the system's recent documents, unless "RecentDocs" is off or its
// name holds a character the code page lacks (the list takes code-page names: it would
// get a wrong one).
TEST_F(DocumentProcess, AnOpenedFileJoinsTheSystemsRecentDocuments) {
  struct RecentCase {
    const wchar_t* stem;
    DWORD setting;
    bool listed;
  } cases[] = {
      {L"tw-recent-on", 1, true},
      {L"tw-recent-off", 0, false},
      {L"tw-recent-\x0E01", 1, false},  // a Thai letter: in no code page this editor runs with
  };
  // The list keeps a name it holds where it stands (it is not moved up when added again):
  // each run's names are new.
  const std::wstring run = L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
  for (const RecentCase& c : cases) {
    const std::wstring name = c.stem + run + L".txt";
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    KeptValues kept;
    kept.Write("Env", "RecentDocs", c.setting);
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "text\r\n", 6, &written, nullptr);
    CloseHandle(file);
    Editor editor;
    ASSERT_TRUE(editor.Start(L"\"" + path + L"\""));
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
    const std::wstring shownName = name.find(L'\x0E01') != std::wstring::npos ? run + L".txt" : name;
    const bool named = WaitTitleNames(frame, shownName);
    const std::wstring title = Title(frame);
    EXPECT_TRUE(named) << std::string(title.begin(), title.end());
    // The title names the file before the open has ended: the list is read once the
    // editor has ended.
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
    const std::wstring recent = MostRecentDocument();
    EXPECT_EQ(_wcsicmp(recent.c_str(), name.c_str()) == 0, c.listed) << std::string(recent.begin(), recent.end());
    DeleteFileW(path.c_str());
  }
}

// A recent file that is gone asks in a real editor before anything opens: "Delete
// history" takes the entry away and opens nothing; "New file" opens an empty document
// under the name, and Save then makes the file.
TEST_F(DocumentProcess, ARecentFileThatIsGoneAsksFirst) {
  struct GoneCase {
    const char* label;
    int button;
    bool entryKept;
  } cases[] = {
      {"delete history", IDC_HISTORY_DELETE, false},
      {"new file", IDC_HISTORY_NEW_FILE, true},
  };
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = File("tw-doc-gone.txt", "soon gone\r\n");
    {
      SkipHangCheck();
      Editor first;
      ASSERT_TRUE(first.Start(L"\"" + Wide(path) + L"\""));
      HWND frame = FrameTitled(L"tw-doc-gone.txt", kWaitMs);
      ASSERT_NE(frame, nullptr);
      PostMessageW(frame, WM_CLOSE, 0, 0);
      ASSERT_NE(first.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
    }
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    SkipHangCheck();
    Editor editor;
    HWND frame = OpenFromHistoryInNewEditor(editor, path);
    ASSERT_NE(frame, nullptr);
    HWND ask = WaitForBoxOf(editor.pi.dwProcessId, {L"Open by history"}, kWaitMs).window;
    ASSERT_NE(ask, nullptr);
    PostMessageW(ask, WM_COMMAND, c.button, 0);
    ASSERT_TRUE(WaitGone(ask, kWaitMs));
    if (c.entryKept) {
      ASSERT_TRUE(WaitTitleNames(frame, L"tw-doc-gone.txt")) << "the name in this window";
      HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
      ASSERT_NE(text, nullptr);
      PostMessageW(text, WM_CHAR, L'x', 1);
      PostMessageW(frame, WM_COMMAND, 5, 0);
      DWORD start = GetTickCount();
      while (ReadFileBytes(path) != "x" && GetTickCount() - start < kWaitMs) Sleep(50);
      EXPECT_EQ(ReadFileBytes(path), "x");
    } else {
      DWORD start = GetTickCount();
      while (SharedHistoryIndex(path) >= 0 && GetTickCount() - start < kWaitMs) Sleep(50);
      EXPECT_EQ(SharedHistoryIndex(path), -1);
      EXPECT_EQ(ReadFileBytes(path), "<missing>") << "nothing was made";
    }
    EXPECT_EQ(SharedHistoryIndex(path) >= 0, c.entryKept);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
}

// A recent file reopened in another real editor: with the setting it opens in the
// encoding it had when it was closed, and when the question is asked for, "History open"
// comes first and its detection choice gives the detected kind.
TEST_F(DocumentProcess, ARecentFileOpensInItsLastEncodingOrByDetection) {
  // The setting goes back to a first start's however the test ends.
  struct RestoreSetting {
    ~RestoreSetting() {
      HKEY key = OpenSettingsKey("Env", 1);
      WriteSettingDword(key, "HistOpenRecycleEncode", 2);
      CloseSettingsKey(key);
    }
  } restore;
  std::string path = File("tw-doc-histenc.txt", "plain text\r\n");
  {
    // Read as EUC-JP and closed: the history remembers EUC-JP.
    SkipHangCheck();
    Editor first;
    ASSERT_TRUE(first.Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FindWindowOf(first.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitTitleNames(frame, L"tw-doc-histenc.txt"));
    PostMessageW(frame, WM_COMMAND, CMD_ENC_EUC, 0);
    HWND changed = WaitForBoxOf(first.pi.dwProcessId, {L"Encoding changed"}, kWaitMs).window;
    ASSERT_NE(changed, nullptr);
    PostMessageW(changed, WM_COMMAND, IDC_ENCODING_RELOAD, 0);
    ASSERT_TRUE(WaitGone(changed, kWaitMs));
    ASSERT_EQ(WaitEncodingIsEuc(frame, true), ENC_EUCJP);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_NE(first.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
  struct EncodingCase {
    const char* label;
    DWORD setting;  // "HistOpenRecycleEncode": bit 0 the last encoding, bit 1 set: no question
    bool asks;
    bool euc;
  } cases[] = {
      // (in this order: a close records the kind the file was shown in)
      {"setting: last", 3, false, true},
      {"question: detection", 0, true, false},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.label);
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "HistOpenRecycleEncode", c.setting);
    CloseSettingsKey(key);
    SkipHangCheck();
    Editor editor;
    HWND frame = OpenFromHistoryInNewEditor(editor, path);
    ASSERT_NE(frame, nullptr);
    if (c.asks) {
      HWND ask = WaitForBoxOf(editor.pi.dwProcessId, {L"History open"}, kWaitMs).window;
      ASSERT_NE(ask, nullptr);
      PostMessageW(ask, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(WaitGone(ask, kWaitMs));
    }
    ASSERT_TRUE(WaitTitleNames(frame, L"tw-doc-histenc.txt")) << "opened in this window";
    const int kind = WaitEncodingIsEuc(frame, c.euc);
    ASSERT_GE(kind, 0) << "the window never answered";
    EXPECT_EQ(kind == ENC_EUCJP, c.euc) << "kind " << kind;
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  }
}

// The horizontal scroll bar of a real text window: a child scroll bar of the horizontal kind.
bool ShowsHorizontalBar(HWND text) {
  for (HWND w = FindWindowExW(text, nullptr, L"ScrollBar", nullptr); w; w = FindWindowExW(text, w, L"ScrollBar", nullptr))
    if (IsWindowVisible(w) && !(GetWindowLongW(w, GWL_STYLE) & (SBS_VERT | SBS_SIZEBOX | SBS_SIZEGRIP))) return true;
  return false;
}

// The horizontal bar wanted ("HorzScroll", its bits below) and shown only as needed, for
// the editors a test starts; the two settings are put back when the test ends.
constexpr DWORD kBarWanted = 1, kBarFollowsLongestRow = 2;
struct BarAsNeeded {
  HKEY key = OpenSettingsKey("Env", 1);
  DWORD horz = ReadSettingDword(key, "HorzScroll", 1), special = ReadSettingDword(key, "SpecialFlags", 0);
  explicit BarAsNeeded(DWORD horzScroll) {
    WriteSettingDword(key, "HorzScroll", horzScroll);
    WriteSettingDword(key, "SpecialFlags", special | SPECIAL_HSCROLL_BY_NEED);
  }
  ~BarAsNeeded() {
    WriteSettingDword(key, "HorzScroll", horz);
    WriteSettingDword(key, "SpecialFlags", special);
    CloseSettingsKey(key);
  }
};

// With the bar shown only as needed, a file opened in a window narrower than the wrap
// column but wider than its lines shows no horizontal bar, and one with a longer line shows
// it: when the editor starts with the file, and when an empty editor made as narrow, whose
// bar the layout of its empty page has hidden, opens it from the file history (the rows
// loaded while the bar is hidden are measured all the same).
TEST_F(DocumentProcess, AnOpenedFileShowsTheHorizontalBarOnlyWhenALineIsWiderThanTheWindow) {
  const BarAsNeeded env(kBarWanted);
  // About 45 columns of text wide: the default wrap column 80 is wider.
  constexpr int kWidth = 420, kHeight = 360;
  const std::wstring narrow = L"/(0,0," + std::to_wstring(kWidth) + L"," + std::to_wstring(kHeight) + L") ";
  struct BarCase {
    const char* name;
    std::string bytes;
    bool bar;
  } cases[] = {
      {"tw-doc-hbar-short.txt", "short\r\nlines\r\nonly\r\n", false},
      {"tw-doc-hbar-long.txt", "short\r\n" + std::string(70, 'w') + "\r\nshort\r\n", true},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name, c.bytes);
    {
      SCOPED_TRACE("started with the file");
      SkipHangCheck();
      Editor editor;
      ASSERT_TRUE(editor.Start(narrow + L"\"" + Wide(path) + L"\""));
      HWND frame = FrameTitled(Wide(c.name), kWaitMs);
      ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
      ASSERT_TRUE(WaitTitleNames(frame, Wide(c.name)));
      HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
      ASSERT_NE(text, nullptr);
      // What the load posted to itself (a layout check among it) is done.
      ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
      EXPECT_EQ(ShowsHorizontalBar(text), c.bar);
      PostMessageW(frame, WM_CLOSE, 0, 0);
      ASSERT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
    }
    {
      SCOPED_TRACE("opened from the history in an empty editor");
      SkipHangCheck();
      Editor editor;
      ASSERT_TRUE(editor.Start(L""));
      HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
      ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
      HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
      ASSERT_NE(text, nullptr);
      ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
      // Sized as the user would drag it: the layout decides the bar for the empty page.
      ASSERT_TRUE(SetWindowPos(frame, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE));
      ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
      EXPECT_FALSE(ShowsHorizontalBar(text)) << "the empty page needs no bar";
      const int index = SharedHistoryIndex(path);
      ASSERT_GE(index, 0) << "the first start put the file into the history";
      PostMessageW(frame, WM_COMMAND, CMD_FILE_HISTORY_FIRST + index, 0);
      ASSERT_TRUE(WaitTitleNames(frame, Wide(c.name)));
      ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
      EXPECT_EQ(ShowsHorizontalBar(text), c.bar);
      PostMessageW(frame, WM_CLOSE, 0, 0);
      ASSERT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
    }
  }
}

// With the bar shown as needed and following the longest row, a row of a file of short
// lines in a window narrower than the wrap column made wider than the window shows the bar,
// and its range reaches the row's end: by a replace inside the row (Replace, "Next" without
// the prompt: one match replaced where it stands) and by typing.
TEST_F(DocumentProcess, ARowWidenedPastTheWindowShowsTheHorizontalBar) {
  const BarAsNeeded env(kBarWanted | kBarFollowsLongestRow);
  // About 45 columns of text wide: the default wrap column 80 is wider than the new row.
  constexpr int kWidth = 420, kHeight = 360, kNewRow = 70;
  const std::wstring wide(kNewRow, L'w');
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "replaced");
    // A file of each case's own: an editor ended by force keeps a swap copy of its file.
    const wchar_t* name = typed ? L"tw-doc-hbar-typed.txt" : L"tw-doc-hbar-replaced.txt";
    const std::string path = File(typed ? "tw-doc-hbar-typed.txt" : "tw-doc-hbar-replaced.txt", "short\r\nlines\r\nonly\r\n");
    SkipHangCheck();
    Editor editor;
    ASSERT_TRUE(editor.Start(L"/(0,0," + std::to_wstring(kWidth) + L"," + std::to_wstring(kHeight) + L") \"" +
                             Wide(path) + L"\""));
    const DWORD pid = editor.pi.dwProcessId;
    HWND frame = FrameTitled(name, kWaitMs);
    ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
    HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
    ASSERT_FALSE(ShowsHorizontalBar(text)) << "short lines need no bar";

    if (typed) {
      // At the caret, the first row's start.
      for (wchar_t ch : wide) PostMessageW(text, WM_CHAR, ch, 1);
    } else {
      PostMessageW(frame, WM_COMMAND, CMD_REPLACE, 0);
      HWND dialog = nullptr;
      ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Replace")) != nullptr; }, kWaitMs)) << BoxesShownBy(pid);
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(GetDlgItem(dialog, IDC_SD_SEARCH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"lines"),
                          SMTO_ABORTIFHUNG, kWaitMs, &answer);
      SendMessageTimeoutW(GetDlgItem(dialog, IDC_SD_REPLACE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                          SMTO_ABORTIFHUNG, kWaitMs, &answer);
      SendMessageTimeoutW(GetDlgItem(dialog, IDC_SD_PROMPT), BM_SETCHECK, BST_UNCHECKED, 0, SMTO_ABORTIFHUNG, kWaitMs,
                          &answer);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(SEARCHDLG_NEXT, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, SEARCHDLG_NEXT)));
      ASSERT_TRUE(WaitGone(dialog, kWaitMs));
    }
    // The edit is done before what is posted now.
    ASSERT_TRUE(PostedBarrier(TraceReader(editor.pi.hProcess), frame, TRACE_TAG_FRAME_WINDOW));
    EXPECT_EQ(SendMessageW(text, WMX_QUERY_MODIFIED, 0, 0), 1) << "nothing was edited";
    HWND bar = nullptr;
    for (HWND w = FindWindowExW(text, nullptr, L"ScrollBar", nullptr); w && !bar; w = FindWindowExW(text, w, L"ScrollBar", nullptr))
      if (IsWindowVisible(w) && !(GetWindowLongW(w, GWL_STYLE) & (SBS_VERT | SBS_SIZEBOX | SBS_SIZEGRIP))) bar = w;
    ASSERT_NE(bar, nullptr) << "the widened row shows no horizontal bar";
    SCROLLINFO range = {sizeof range, SIF_RANGE | SIF_PAGE};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &range));
    EXPECT_GE(range.nMax, kNewRow) << "page " << range.nPage;
    EXPECT_LT(static_cast<int>(range.nPage), kNewRow);
    // The edited document is not kept: this editor is ended by its own handle.
    TerminateProcess(editor.pi.hProcess, 0);
    editor.Wait(kWaitMs);
  }
}

}  // namespace
