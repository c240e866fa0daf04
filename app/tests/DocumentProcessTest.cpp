// Real editors: a file given on the command line is opened and shown in the title, saved
// by the save command with its bytes as they were; several files open in several windows;
// a second editor on the same file brings the first one forward instead.
#include <gtest/gtest.h>

#include "app/tests/DocumentTestSupport.h"

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/SettingsStore.h"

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

// The editor frame whose title begins with prefix, waited for.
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
          if (Title(w).compare(0, s->prefix->size(), *s->prefix) == 0) {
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
    EXPECT_EQ(Title(frame), Wide(c.name) + L"  - Vessa");
    PostMessageW(frame, WM_COMMAND, 5, 0);
    DWORD start = GetTickCount();
    // The file counts as saved when it stands again with a new time (a save with a backup
    // can move the old file aside for a moment).
    while ((WriteTime(path) == before || WriteTime(path) == 0) && GetTickCount() - start < kWaitMs) Sleep(50);
    EXPECT_NE(WriteTime(path), before) << "saved";
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "an unchanged document closes at once";
  }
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

// With the duplicate-open setting, a second editor on the same file hands it to the first.
TEST_F(DocumentProcess, ASecondOpenOfTheSameFileBringsTheFirstWindow) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "DupOpen", 2);
  CloseSettingsKey(key);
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
  key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "DupOpen", 0);
  CloseSettingsKey(key);
}

// Exit all given in one window travels through all of them: every editor closes.
TEST_F(DocumentProcess, ExitAllClosesEveryEditor) {
  std::vector<Editor> editors(3);
  std::vector<HWND> frames;
  for (int i = 0; i < 3; ++i) {
    std::string name = "tw-doc-exitall-" + std::to_string(i) + ".txt";
    std::string path = File(name, "text\r\n");
    ASSERT_TRUE(editors[static_cast<size_t>(i)].Start(L"\"" + Wide(path) + L"\""));
    HWND frame = FrameTitled(Wide(name), kWaitMs);
    ASSERT_NE(frame, nullptr);
    frames.push_back(frame);
  }
  PostMessageW(frames[1], WM_COMMAND, 11, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(editors[static_cast<size_t>(i)].Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "editor " << i;
}

}  // namespace
