// A real editor on a file, driven as a user drives it: the find dialog from its command,
// a word typed and Enter, then find next; a grep from the window; a key macro recorded and
// played. What moved is read back through the window's caret query.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/Colors.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/CrossProcess.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "search/GrepState.h"
#include "search/GrepStrings.h"
#include "search/SearchDialogIds.h"
#include "search/SearchStrings.h"
#include "shell/WindowRecord.h"
#include "platform/tests/Boxes.h"
#include "window/tests/ScreenShot.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;

std::string TempPath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
// A control's text, asked of the window's own process (GetWindowText only reads captions
// across processes).
std::wstring TextOf(HWND window) {
  WCHAR text[256] = L"";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
  return text;
}
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A value of the settings' "Env" key as a test sets it, put back as it was (or taken away
// when there was none) however the test ends. Through the settings' own registry table,
// which the editors share (the INI file when the settings live there).
class KeptEnvValue {
 public:
  KeptEnvValue(const char* name, DWORD type, const void* data, DWORD size) : name_(name) {
    HKEY key = OpenSettingsKey("Env", 1);
    DWORD length = sizeof kept_;
    present_ = RegistryApi.QueryValueEx(key, name, nullptr, &type_, kept_, &length) == ERROR_SUCCESS;
    length_ = length;
    RegistryApi.SetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
    CloseSettingsKey(key);
  }
  KeptEnvValue(const char* name, DWORD value) : KeptEnvValue(name, REG_DWORD, &value, sizeof value) {}
  // The value the settings hold now, when it is `size` bytes long.
  static bool Read(const char* name, void* out, DWORD size) {
    HKEY key = OpenSettingsKey("Env", 0);
    if (!key) return false;
    DWORD length = size;
    const bool read =
        RegistryApi.QueryValueEx(key, name, nullptr, nullptr, static_cast<BYTE*>(out), &length) == ERROR_SUCCESS;
    CloseSettingsKey(key);
    return read && length == size;
  }
  ~KeptEnvValue() {
    HKEY key = OpenSettingsKey("Env", 1);
    if (present_) RegistryApi.SetValueEx(key, name_, 0, type_, kept_, length_);
    else RegistryApi.DeleteValue(key, name_);
    CloseSettingsKey(key);
  }

 private:
  const char* name_;
  bool present_ = false;
  DWORD type_ = 0, length_ = 0;
  BYTE kept_[256] = {};
};

// A dialog of the process once it stands, or null once the time is up.
HWND WaitForDialog(DWORD pid, DWORD timeoutMs) { return WaitForBoxOf(pid, {}, timeoutMs).window; }

class SearchWindow : public ::testing::Test {
 protected:
  // The editors these tests start elsewhere on the screen (a tag jump's new editor) leave
  // their place as the next editor's; the other window tests expect the place they found.
  static void SetUpTestSuite() {
    BindEditorsRegistryTable();
    HKEY key = OpenSettingsKey("WinPos", 0);
    savedPlace_ = key != nullptr;
    for (int i = 0; key && i < 5; ++i) place_[i] = ReadSettingDword(key, kPlaceNames[i], 0);
    if (key) CloseSettingsKey(key);
  }
  static void TearDownTestSuite() {
    if (!savedPlace_) {
      DeleteSettingsKey("WinPos");
      return;
    }
    HKEY key = OpenSettingsKey("WinPos", 1);
    for (int i = 0; key && i < 5; ++i) WriteSettingDword(key, kPlaceNames[i], place_[i]);
    if (key) CloseSettingsKey(key);
  }
  static constexpr const char* kPlaceNames[5] = {"x", "y", "cx", "cy", "max"};
  static inline bool savedPlace_ = false;
  static inline DWORD place_[5] = {};
  void Start(const std::wstring& arguments) {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    ASSERT_TRUE(editor_.Start(arguments));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
  }
  void TearDown() override {
    DismissBoxesOf(editor_.pi.dwProcessId, 5000);
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
    for (const std::string& path : files_) DeleteFileA(path.c_str());
  }

  // The dialog (if any) cancelled and the editor closed, so the next Start begins a new one.
  void EndEditorAfter(HWND dialog) {
    if (dialog) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      WaitBoxGone(dialog, kWaitMs);
    }
    PostMessageW(frame_, WM_CLOSE, 0, 0);
    EXPECT_NE(editor_.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the editor did not end";
    CloseHandle(editor_.pi.hProcess);
    CloseHandle(editor_.pi.hThread);
    editor_.pi = {};
    frame_ = nullptr;
  }

  // The caret's pixel position in the text window (x, y).
  POINT Caret() { return CaretOf(text_); }
  // The find dialog (62) with the word typed into its search box and Enter pressed; the
  // dialog, or null when none came.
  HWND SearchWithFindDialog(const wchar_t* word) {
    Command(CMD_FIND);
    HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
    HWND box = dialog ? GetDlgItem(dialog, IDC_SD_SEARCH) : nullptr;
    if (!box) return nullptr;
    SetWindowTextW(box, word);
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    PostMessageW(edit ? edit : box, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(edit ? edit : box, WM_KEYUP, VK_RETURN, 0xC0000001);
    return dialog;
  }
  static POINT CaretOf(HWND text) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return {static_cast<SHORT>(LOWORD(answer)), static_cast<SHORT>(HIWORD(answer))};
  }
  // Waits until the caret stands somewhere else than `from`. A query the busy editor did
  // not answer in time (a search still reading a part, say) is no answer: it is asked again.
  POINT CaretMovedFrom(POINT from) {
    POINT now = from;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) continue;
      now = {static_cast<SHORT>(LOWORD(answer)), static_cast<SHORT>(HIWORD(answer))};
      if (now.x != from.x || now.y != from.y) break;
    }
    return now;
  }
  bool DocumentLoaded() { return DocumentLoaded(frame_); }
  static bool DocumentLoaded(HWND frame) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(100)) {
      HANDLE block = CreateSharedMemory(64);
      auto* view = static_cast<uint8_t*>(MapSharedMemory(block));
      memset(view, 0xAB, 64);
      DWORD_PTR answer = 0;
      if (HANDLE remote = DuplicateHandleToWindow(frame, block))
        SendMessageTimeoutW(frame, WMX_QUERY_STATUS, reinterpret_cast<WPARAM>(remote), 64, SMTO_ABORTIFHUNG, 5000,
                            &answer);
      WindowStatusRecord head;
      memcpy(&head, view, offsetof(WindowStatusRecord, configName));
      UnmapViewOfFile(view);
      CloseHandle(block);
      if (head.empty == 0) return true;
    }
    return false;
  }
  void Command(int command) { PostMessageW(frame_, WM_COMMAND, static_cast<WPARAM>(command), 0); }
  // A command that opens no dialog, run before this returns (the caret is where it put it).
  void CommandDone(int command) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(frame_, WM_COMMAND, static_cast<WPARAM>(command), 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
  }
  // Command 59, the dialog filled in and its OK pressed; false when no dialog opened.
  bool GrepFromDialog(const std::string& text, const std::string& masks, const std::string& folder) {
    Command(CMD_GREP);
    HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
    if (!dialog) return false;
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_SEARCH), Wide(text).c_str());
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FILES), Wide(masks).c_str());
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FOLDER), Wide(folder).c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
  }

  // The window's grep ended: its frame holds the finished property (false: not in time).
  bool GrepFinished() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      if (GetPropW(frame_, GREP_FINISHED_PROPERTY)) return true;
    return false;
  }

  // The file as the window saves it, once it differs from `before`; "" when it never did.
  std::string SavedAfter(const std::string& path, const std::string& before) {
    Command(CMD_SAVE);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
      std::string now = ReadFileText(path);
      if (now != before) return now;
    }
    return "";
  }
  // A mark (a character the file does not hold) typed at the caret of the text window and the file saved: the line it landed
  // on tells where the caret stood (-1: no save came).
  int CaretLineBySaving(HWND frame, HWND text, const std::string& path, char mark = '@') {
    const std::string before = ReadFileText(path);
    PostMessageW(text, WM_CHAR, static_cast<WPARAM>(mark), 1);
    PostMessageW(frame, WM_COMMAND, CMD_SAVE, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
      std::string now = ReadFileText(path);
      if (now == before) continue;
      size_t at = now.find(mark);
      if (at == std::string::npos) return -1;
      int line = 0;
      for (size_t i = 0; i < at; ++i) line += now[i] == '\n';
      return line;
    }
    return -1;
  }
  // A second editor on the file, once its document is loaded: its frame (null: it did not
  // stand, or its document did not load).
  HWND StartOtherEditor(Editor* second, const std::string& path) {
    if (!second->Start(L"\"" + Wide(path) + L"\"")) return nullptr;
    HWND frame = FindWindowOf(second->pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    return frame && DocumentLoaded(frame) ? frame : nullptr;
  }
  // The caret line of the editor a jump opened on `source`, which is closed after.
  int CaretLineOfOpenedEditor(HWND target, const std::string& source) {
    HWND targetText = FindWindowExW(target, nullptr, L"TW32CLIENT", nullptr);
    EXPECT_TRUE(DocumentLoaded(target));
    const int line = CaretLineBySaving(target, targetText, source);
    CloseOtherEditor(target);
    return line;
  }
  // A visible editor frame other than this test's own, once one shows (null: none did).
  HWND OtherFrame() {
    struct Find {
      HWND self, found;
    } find = {frame_, nullptr};
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && !find.found; Sleep(100))
      EnumWindows(
          [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            WCHAR name[64];
            GetClassNameW(w, name, 64);
            if (w != f->self && wcscmp(name, L"Tarnwick32Class") == 0 && IsWindowVisible(w)) f->found = w;
            return f->found == nullptr;
          },
          reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  static void CloseOtherEditor(HWND frame) { CloseEditorFrame(frame); }
  static std::string ReadFileText(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
  }

  Editor editor_;
  HWND frame_ = nullptr;
  HWND text_ = nullptr;
  std::vector<std::string> files_;
};

// Rows 0-9; "needle" at row 3 column 6 and row 7 column 2, nothing before row 3.
std::string NeedleText() {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    if (i == 3) text += "hay   needle hay\r\n";
    else if (i == 7) text += "  needle\r\n";
    else text += "hay hay hay\r\n";
  }
  return text;
}

TEST_F(SearchWindow, FindDialogEnterFindNextAndReturnToTheSearchStartMoveTheCaret) {
  std::string path = TempPath("tw-search-window.txt");
  files_.push_back(path);
  WriteFileText(path, NeedleText());
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const POINT top = Caret();

  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 62 opened no find dialog";
  HWND box = GetDlgItem(dialog, IDC_SD_SEARCH);
  ASSERT_NE(box, nullptr);
  SetWindowTextW(box, L"needle");
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  HWND target = edit ? edit : box;
  PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);

  const POINT first = CaretMovedFrom(top);
  EXPECT_GT(first.y, top.y) << "Enter did not move the caret down to the match";
  EXPECT_GT(first.x, top.x) << "the match stands in from the row start";

  // The dialog closes after a search unless kept open; then find next.
  DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
  Command(CMD_FIND_NEXT);
  const POINT second = CaretMovedFrom(first);
  EXPECT_GT(second.y, first.y) << "find next did not reach the second match";
  EXPECT_LT(second.x, first.x) << "the second match stands nearer the row start";

  Command(CMD_FIND_PREVIOUS);
  const POINT back = CaretMovedFrom(second);
  EXPECT_EQ(back.y, first.y) << "find previous went back to the first match";

  // The dialog's search began at the top: return to the search start goes back there.
  Command(CMD_BOTTOM_OF_FILE);
  const POINT bottom = CaretMovedFrom(back);
  Command(CMD_RETURN_TO_SEARCH_START);
  const POINT start = CaretMovedFrom(bottom);
  EXPECT_EQ(start.y, top.y) << "command 190 did not return to where the search began";
  EXPECT_EQ(start.x, top.x);
}

// The rows of a history combo of another process, in order.
std::vector<std::wstring> ComboRows(HWND combo) {
  std::vector<std::wstring> rows;
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR text[256] = L"";
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 256) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

std::string Listed(const std::vector<std::wstring>& rows) {
  std::string all;
  for (const std::wstring& r : rows) all += "[" + Narrow(r) + "]";
  return all;
}

// "&Delete from history" on the search box's dropped list takes the row out of the list and
// of the shared search history, and when it was the text the window searches for, that
// goes too: find next then has nothing to look for and opens the find dialog.
TEST_F(SearchWindow, DeletingTheSearchTextFromTheHistoryMenuLeavesNothingToFindNext) {
  std::string path = TempPath("tw-search-history.txt");
  files_.push_back(path);
  WriteFileText(path, "alpha one\r\nbeta two\r\nalpha three\r\nlast\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  POINT at = Caret();
  for (const wchar_t* word : {L"beta", L"alpha"}) {
    ASSERT_NE(SearchWithFindDialog(word), nullptr) << "command 62 opened no find dialog";
    const POINT now = CaretMovedFrom(at);
    ASSERT_GT(now.y, at.y) << "the search for " << Narrow(word) << " did not move the caret down";
    at = now;
    DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
  }

  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  HWND box = dialog ? GetDlgItem(dialog, IDC_SD_SEARCH) : nullptr;
  ASSERT_NE(box, nullptr) << "command 62 opened no find dialog";
  std::vector<std::wstring> rows = ComboRows(box);
  auto row = std::find(rows.begin(), rows.end(), L"alpha");
  ASSERT_NE(row, rows.end()) << "the searched text is not in the history box";
  ASSERT_NE(std::find(rows.begin(), rows.end(), L"beta"), rows.end());
  SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = FindWindowOf(editor_.pi.dwProcessId, L"ComboLBox", kWaitMs);
  ASSERT_NE(list, nullptr) << "the history box did not drop its list";
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row - rows.begin()), 0);
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  HWND menu = FindWindowOf(editor_.pi.dwProcessId, L"#32768", kWaitMs);
  ASSERT_NE(menu, nullptr) << "a right click on the dropped row opened no history menu";
  // "&Resident on history", then "&Delete from history".
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  // Asked while the menu's command runs, the box was seen to answer with no rows at all:
  // the rows count once it holds some again.
  auto gone = [&] { return !rows.empty() && std::find(rows.begin(), rows.end(), L"alpha") == rows.end(); };
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && !gone(); Sleep(50)) rows = ComboRows(box);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), L"alpha"), rows.end()) << "the deleted row stayed: " << Listed(rows);
  EXPECT_NE(std::find(rows.begin(), rows.end(), L"beta"), rows.end()) << "another row went with it: " << Listed(rows);
  SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitBoxGone(dialog, kWaitMs)) << "the find dialog did not close";

  Command(CMD_FIND_NEXT);
  HWND again = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  HWND againBox = again ? GetDlgItem(again, IDC_SD_SEARCH) : nullptr;
  ASSERT_NE(againBox, nullptr) << "find next still had a text to search for";
  rows = ComboRows(againBox);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), L"alpha"), rows.end()) << "the history kept it: " << Listed(rows);
  EXPECT_NE(std::find(rows.begin(), rows.end(), L"beta"), rows.end()) << Listed(rows);
}

// While the find dialog runs its own loop the window takes only the commands the search
// allows: a caret move goes through, a deletion sent from a menu or button is held (the
// dialog is activated instead), and so is one sent to the text window itself, past the
// frame (the way the function keys and the mouse assignments send theirs).
TEST_F(SearchWindow, TheFindDialogsLoopHoldsTheCommandsItDoesNotAllow) {
  std::string path = TempPath("tw-search-restricted.txt");
  files_.push_back(path);
  WriteFileText(path, NeedleText());
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const POINT top = Caret();
  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr);
  Command(CMD_DELETE_LINE);
  PostMessageW(text_, WM_COMMAND, CMD_DELETE_LINE, 0);
  Command(CMD_CURSOR_DOWN);
  const POINT down = CaretMovedFrom(top);
  EXPECT_GT(down.y, top.y) << "a caret move is allowed";
  EndEditorAfter(dialog);
  EXPECT_EQ(ReadFileText(path), NeedleText()) << "the held deletion never ran";
  // Without the dialog the same command deletes.
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  Command(CMD_DELETE_LINE);
  EXPECT_NE(SavedAfter(path, NeedleText()), "");
  // The hidden "find dialog upward" opens the same dialog.
  Command(CMD_FIND_DIALOG_UP);
  dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  EXPECT_NE(dialog, nullptr) << "command 184 opened no find dialog";
  EndEditorAfter(dialog);
}

// An empty untitled window takes the grep's results itself: the result lines name the
// files that hold the word, and the window's find reaches the word in them.
TEST_F(SearchWindow, GrepFromTheDialogListsTheHitsInTheWindow) {
  std::string folder = TempPath("tw-grep-window");
  CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    const char* name;
    const char* text;
  } files[] = {{"a.txt", "one\r\nfind the needle here\r\n"}, {"b.txt", "nothing\r\n"}, {"c.txt", "  needle again\r\n"}};
  for (const auto& f : files) {
    files_.push_back(folder + "\\" + f.name);
    WriteFileText(files_.back(), f.text);
  }
  Start(L"");
  ASSERT_TRUE(GrepFromDialog("needle", "*.txt", folder)) << "command 59 opened no grep dialog";
  ASSERT_TRUE(DocumentLoaded()) << "the window holds no grep results";

  ASSERT_TRUE(GrepFinished()) << "the grep never ended";
  CommandDone(CMD_TOP_OF_FILE);
  const POINT top = Caret();
  Command(CMD_FIND_NEXT);
  const POINT hit = CaretMovedFrom(top);
  EXPECT_GT(hit.x, top.x) << "no result line holds the word after its file name";
  Command(CMD_FIND_NEXT);
  const POINT next = CaretMovedFrom(hit);
  EXPECT_GT(next.y, hit.y) << "the second file's hit is on a line of its own";
  RemoveDirectoryA(folder.c_str());
}

// Next result (466) in a grep result window: the first opens the first result's file at
// its line in a new editor, the second moves that editor to the next result's line.
TEST_F(SearchWindow, NextResultStepsThroughTheGrepResultsOpeningEachAtItsLine) {
  std::string folder = TempPath("tw-grep-steps");
  CreateDirectoryA(folder.c_str(), nullptr);
  // The results are saved beside the file: the names they list stay found from the window's folder.
  const std::string source = folder + "\\a.txt", out = folder + "\\steps.out", macro = TempPath("tw-grep-steps.mac");
  files_.insert(files_.end(), {source, out, macro});
  DeleteFileA(out.c_str());
  WriteFileText(source, "one\r\nfind the needle here\r\nnothing\r\nneedle again\r\n");
  std::string slashed = folder, outSlashed = out;
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  for (char& c : outSlashed) c = c == '\\' ? '/' : c;
  // The macro's save tells that the grep has ended and set this window as its result window.
  WriteFileText(macro, "grep \"needle\", \"a.txt\", \"" + slashed + "\";\r\nsaveas \"" + outSlashed + "\";\r\n");
  Start(L"/x \"" + Wide(macro) + L"\"");
  for (DWORD start = GetTickCount(); ReadFileText(out).find("a.txt(4)") == std::string::npos; Sleep(100))
    if (GetTickCount() - start >= kWaitMs) break;
  ASSERT_NE(ReadFileText(out).find("a.txt(4)"), std::string::npos) << "the grep listed no results";
  DWORD_PTR running = 1;
  for (DWORD start = GetTickCount(); running && GetTickCount() - start < kWaitMs; Sleep(50))
    SendMessageTimeoutW(text_, WMX_QUERY_MACRO_RUNNING, 0, 0, SMTO_ABORTIFHUNG, 5000, &running);
  Command(CMD_TOP_OF_FILE);
  Command(CMD_NEXT_RESULT);
  HWND target = OtherFrame();
  ASSERT_NE(target, nullptr) << "the first step opened no editor on a.txt";
  HWND targetText = FindWindowExW(target, nullptr, L"TW32CLIENT", nullptr);
  EXPECT_TRUE(DocumentLoaded(target));
  EXPECT_EQ(CaretLineBySaving(target, targetText, source, '@'), 1) << "the first result's line";
  const POINT first = CaretOf(targetText);
  Command(CMD_NEXT_RESULT);
  POINT now = first;
  for (DWORD start = GetTickCount(); now.y == first.y && GetTickCount() - start < kWaitMs; Sleep(50))
    now = CaretOf(targetText);
  EXPECT_EQ(CaretLineBySaving(target, targetText, source, '&'), 3) << "the second result's line";
  CloseOtherEditor(target);
  RemoveDirectoryA(folder.c_str());
}

// A macro started with the window runs its search statement through the window's search.
TEST_F(SearchWindow, AMacroSearchStatementMovesTheWindowsCaret) {
  std::string path = TempPath("tw-search-macro.txt");
  std::string macro = TempPath("tw-search-macro.mac");
  files_.push_back(path);
  files_.push_back(macro);
  WriteFileText(path, NeedleText());
  WriteFileText(macro, "searchdown \"needle\";\r\nsearchdown \"needle\";\r\n");
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  // The caret starts on the first row (below the ruler, when one is shown) unless the
  // macro already moved it.
  const POINT initial = Caret();
  POINT found = initial;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000 && found.y == initial.y; Sleep(100)) found = Caret();
  Command(CMD_TOP_OF_FILE);
  const POINT top = CaretMovedFrom(found);
  EXPECT_GT(found.y, top.y) << "the macro's searches left the caret at the top";
  // The second statement went on from the first match: row 7, two columns in.
  Command(CMD_FIND_NEXT);
  const POINT first = CaretMovedFrom(top);
  EXPECT_GT(found.y, first.y) << "the macro stopped at the first match";
}

std::string ReadFileText(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!text.empty()) ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

// The file as it stands once it has become `expected`, or as it stands when the time is up.
std::string WaitForFileText(const std::string& path, const std::string& expected) {
  std::string now = ReadFileText(path);
  for (DWORD start = GetTickCount(); now != expected && GetTickCount() - start < kWaitMs; Sleep(100))
    now = ReadFileText(path);
  return now;
}

struct MacroRunCase {
  const char* name;
  const char* document;
  const char* macro;   // Shift-JIS source
  const char* saved;   // the file afterwards, byte for byte
};

// A start-up macro moves the caret, inserts Japanese text, replaces and saves; the other
// runs edit through the window's own engine (its undo groups, its line commands) with
// drawing switched off meanwhile.
const MacroRunCase kMacroRuns[] = {
    {"move_insert_replace_save", "first line\r\nsecond old line\r\nthird old\r\n",
     "movetolineno 6, 2;\r\ninsert \"\x93\xfa\x96\x7b\x8c\xea\";\r\nreplaceallfast \"old\", \"new\";\r\nsave;\r\n",
     "first line\r\nsecond\x93\xfa\x96\x7b\x8c\xea new line\r\nthird new\r\n"},
    {"group_undo_and_line_commands", "one\r\ntwo\r\nthree\r\n",
     "disabledraw;\r\nbegingroupundo;\r\ninsert \"A\";\r\ninsert \"B\";\r\nendgroupundo;\r\nundo;\r\n"
     "movetolineno 0, 2;\r\ndeleteline;\r\ntitle \"\x83\x7d\x83\x4e\x83\x8d\";\r\nenabledraw;\r\n"
     "clearupdated;\r\ninsert \"\x81\x9a\";\r\nsave;\r\n",
     "one\r\n\x81\x9athree\r\n"},
    // The caret's column counts display columns from its line's start (a tab is eight);
    // gettext's x values are display columns too.
    {"positions_in_display_columns", "\tab\r\nxyz\r\n",
     "golineend;\r\n$c = str(column) + \",\" + str(x);\r\n$t = gettext(8, 0, 9, 0);\r\n"
     "gofileend;\r\ninsert $c + $t;\r\nsave;\r\n",
     "\tab\r\nxyz\r\n10,10a"},
    // A marker over a range in a named layer: the walk finds it by the name (not in the
    // layer of unnamed markers), its start and then its end; deleting the layer's markers
    // leaves nothing to walk to.
    {"named_marker_over_a_range", "one two three\r\n",
     "colormarker 255, -1, 1, 0, 0, \"mine\", 4, 0, 7, 0;\r\ngofiletop;\r\n"
     "nextcolormarker 3;\r\nif (result) insert \"T\";\r\n"
     "nextcolormarker 3, 0, \"mine\";\r\ninsert \"[\";\r\n"
     "nextcolormarker 3, 0, \"mine\";\r\ninsert \"]\";\r\n"
     "deletecolormarkerall \"mine\";\r\nnextcolormarker 3, 0, \"mine\";\r\nif (!result) insert \"!\";\r\n"
     "save;\r\n",
     "one [two]! three\r\n"},
    // The selection's marker in the find-marker layer, walked backwards from the line's end.
    {"find_marker_over_the_selection", "alpha beta\r\n",
     "selectword;\r\ncolormarker 255, -1, 1, 0, 0, findmarker;\r\nescape;\r\ngolineend;\r\n"
     "prevcolormarker 3, 0, findmarker;\r\ninsert \"!\";\r\nprevcolormarker 3, 0, findmarker;\r\n"
     "insert \"<\";\r\nsave;\r\n",
     "<alpha! beta\r\n"},
    // The folding statements on indented blocks: the walk between the lines that head a
    // block (past the last one the caret stays), folding the one the caret is on, and
    // what foldable and folded then read.
    {"folding_statements", "a\r\n  b\r\n  c\r\nd\r\n  e\r\nf\r\n",
     "gofiletop;\r\nnextfoldable;\r\n$a = str(lineno);\r\nnextfoldable;\r\n$b = str(lineno);\r\n"
     "prevfoldable;\r\n$c = str(lineno);\r\n$d = str(foldable != 0) + str(folded);\r\nfold;\r\n"
     "$e = str(folded);\r\ngofileend;\r\ninsert $a + $b + $c + \",\" + $d + $e;\r\nsave;\r\n",
     "a\r\n  b\r\n  c\r\nd\r\n  e\r\nf\r\n441,101"},
};

class MacroRuns : public SearchWindow, public ::testing::WithParamInterface<MacroRunCase> {};

TEST_P(MacroRuns, TheFileOnDiskIsWhatTheMacroMadeOfIt) {
  const MacroRunCase& c = GetParam();
  std::string path = TempPath((std::string("tw-macro-") + c.name + ".txt").c_str());
  std::string macro = TempPath((std::string("tw-macro-") + c.name + ".mac").c_str());
  files_.push_back(path);
  files_.push_back(macro);
  WriteFileText(path, c.document);
  WriteFileText(macro, c.macro);
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(path) + L"\"");
  EXPECT_EQ(WaitForFileText(path, c.saved), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Table, MacroRuns, ::testing::ValuesIn(kMacroRuns),
                         [](const ::testing::TestParamInfo<MacroRunCase>& i) { return std::string(i.param.name); });

BOOL CALLBACK CollectFrame(HWND window, LPARAM list) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, L"Tarnwick32Class") == 0) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> EditorFrames() {
  std::vector<HWND> frames;
  EnumWindows(CollectFrame, reinterpret_cast<LPARAM>(&frames));
  return frames;
}

// A macro name with forward slashes: the macro's strings need no escapes then.
std::string MacroName(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// loadfile replaces this window's document; openfile of a file no window shows opens a
// new editor, and the rest of the macro runs there (its insert and save reach that file).
TEST_F(SearchWindow, AMacroLoadsAFileHereAndFollowsTheNextIntoANewEditor) {
  const std::string first = TempPath("tw-macro-open-a.txt"), loaded = TempPath("tw-macro-open-b.txt");
  const std::string opened = TempPath("tw-macro-open-c.txt"), macro = TempPath("tw-macro-open.mac");
  for (const std::string* p : {&first, &loaded, &opened, &macro}) files_.push_back(*p);
  WriteFileText(first, "a\r\n");
  WriteFileText(loaded, "b\r\n");
  WriteFileText(opened, "c\r\n");
  WriteFileText(macro, "loadfile \"" + MacroName(loaded) + "\";\r\ninsert \"L\";\r\nsave;\r\nopenfile \"" +
                           MacroName(opened) + "\";\r\ninsert \"H\";\r\nsave;\r\n");
  const std::vector<HWND> before = EditorFrames();
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(first) + L"\"");
  EXPECT_EQ(WaitForFileText(loaded, "Lb\r\n"), "Lb\r\n") << "loadfile did not open the file in this window";
  EXPECT_EQ(WaitForFileText(opened, "Hc\r\n"), "Hc\r\n") << "the macro did not go on in the new editor";
  EXPECT_EQ(ReadFileText(first), "a\r\n");
  // The new editor holds a saved document: it closes without a question.
  for (HWND frame : EditorFrames()) {
    if (frame == frame_ || std::find(before.begin(), before.end(), frame) != before.end()) continue;
    PostMessageW(frame, WM_CLOSE, 0, 0);
    for (DWORD start = GetTickCount(); IsWindow(frame) && GetTickCount() - start < kWaitMs;) Sleep(100);
  }
}

// Every text of a dialog's controls, joined.
std::string DialogTexts(HWND dialog) {
  std::string all;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[512] = "";
    GetWindowTextA(child, text, sizeof text);
    all += text;
    all += "\n";
  }
  return all;
}

// One macro at a time across editors: while the first editor's macro waits in its box,
// the second editor's start-up macro is refused and its file stays as it was.
TEST_F(SearchWindow, ASecondEditorsMacroIsRefusedWhileOneRuns) {
  std::string first = TempPath("tw-macro-hold.txt"), holding = TempPath("tw-macro-hold.mac");
  std::string second = TempPath("tw-macro-refused.txt"), editing = TempPath("tw-macro-refused.mac");
  for (const std::string* p : {&first, &holding, &second, &editing}) files_.push_back(*p);
  WriteFileText(first, "a\r\n");
  WriteFileText(second, "b\r\n");
  WriteFileText(holding, "message \"hold\";\r\n");
  WriteFileText(editing, "insert \"x\";\r\nsave;\r\n");
  Start(L"/x \"" + Wide(holding) + L"\" \"" + Wide(first) + L"\"");
  HWND hold = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(hold, nullptr) << "the first macro's box did not show";

  Editor other;
  ASSERT_TRUE(other.Start(L"/x \"" + Wide(editing) + L"\" \"" + Wide(second) + L"\""));
  HWND refusal = WaitForDialog(other.pi.dwProcessId, kWaitMs);
  ASSERT_NE(refusal, nullptr) << "the second editor showed no refusal";
  EXPECT_NE(DialogTexts(refusal).find("Other Vessa Editor is executing macro."), std::string::npos)
      << DialogTexts(refusal);
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  if (HWND frame = FindWindowOf(other.pi.dwProcessId, L"Tarnwick32Class", kWaitMs)) PostMessageW(frame, WM_CLOSE, 0, 0);
  other.Wait(10000);
  EXPECT_EQ(ReadFileText(second), "b\r\n");
  PostMessageW(hold, WM_COMMAND, IDOK, 0);
}

// A window that shows a file sends the grep to a new editor, which runs it from its
// command line and lists the hits.
TEST_F(SearchWindow, GrepFromAWindowWithADocumentOpensANewResultWindow) {
  std::string folder = TempPath("tw-grep-newwindow");
  CreateDirectoryA(folder.c_str(), nullptr);
  files_.push_back(folder + "\\a.txt");
  WriteFileText(files_.back(), "x\r\nthe needle\r\n");
  std::string path = TempPath("tw-grep-source.txt");
  files_.push_back(path);
  WriteFileText(path, NeedleText());
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const int framesBefore = CountFrames();
  ASSERT_TRUE(GrepFromDialog("needle", "*.txt", folder));

  HWND result = OtherFrame();
  ASSERT_NE(result, nullptr) << "no new editor window took the grep (" << framesBefore << " frames before)";
  HWND savedFrame = frame_;
  frame_ = result;   // the queries below ask the result window
  const bool listed = DocumentLoaded();
  frame_ = savedFrame;
  EXPECT_TRUE(listed) << "the new window lists no hits";
  CloseOtherEditor(result);
  RemoveDirectoryA(folder.c_str());
}

// The replace dialog of command 65 filled in, without the prompt bar and with "Link to
// next" as asked, and one of its buttons pressed; null when no dialog opened.
HWND PressInReplaceDialog(DWORD pid, HWND frame, const wchar_t* what, const wchar_t* with, int button, bool link) {
  PostMessageW(frame, WM_COMMAND, CMD_REPLACE, 0);
  HWND dialog = WaitForDialog(pid, kWaitMs);
  if (!dialog) return nullptr;
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), what);
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_REPLACE), with);
  // Without the prompt bar a Next replaces the one match it finds.
  SendMessageW(GetDlgItem(dialog, IDC_SD_PROMPT), BM_SETCHECK, BST_UNCHECKED, 0);
  // A linked run goes on in the next editor only when the search does not wrap.
  if (link) SendMessageW(GetDlgItem(dialog, IDC_SD_LOOP), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(GetDlgItem(dialog, IDC_SD_LINK), BM_SETCHECK, link ? BST_CHECKED : BST_UNCHECKED, 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
  return dialog;
}

// ... and the dialog gone; false when none opened.
bool ReplaceFromDialog(DWORD pid, HWND frame, const wchar_t* what, const wchar_t* with, int button) {
  HWND dialog = PressInReplaceDialog(pid, frame, what, with, button, false);
  if (!dialog) return false;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(dialog) && IsWindowVisible(dialog);)
    Sleep(50);
  return true;
}

TEST_F(SearchWindow, ReplaceDialogReplacesOneThenAllAndUndoTakesBackTheWholeReplaceAll) {
  std::string path = TempPath("tw-replace-window.txt");
  files_.push_back(path);
  WriteFileText(path, "cat one\r\ncat two\r\nthe cat three\r\ncat\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;

  ASSERT_TRUE(ReplaceFromDialog(pid, frame_, L"cat", L"dog", SEARCHDLG_NEXT)) << "command 65 opened no replace dialog";
  std::string once = SavedAfter(path, ReadFileText(path));
  EXPECT_EQ(once, "dog one\r\ncat two\r\nthe cat three\r\ncat\r\n");

  Command(CMD_TOP_OF_FILE);
  ASSERT_TRUE(ReplaceFromDialog(pid, frame_, L"cat", L"mouse", SEARCHDLG_REPLACE_ALL));
  // The run ends with its count in a box.
  BoxMatch count;
  count.part = L"items was replaced";
  HWND report = WaitForBoxOf(pid, count, kWaitMs).window;
  ASSERT_NE(report, nullptr) << "the replace all reported no count;" << BoxesShownBy(pid);
  WCHAR said[128] = L"";
  GetDlgItemTextW(report, 0xFFFF, said, 128);   // the box's message
  EXPECT_EQ(std::wstring(said), L"3 items was replaced.");
  PostMessageW(report, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(SavedAfter(path, once), "dog one\r\nmouse two\r\nthe mouse three\r\nmouse\r\n");

  Command(CMD_UNDO);
  EXPECT_EQ(SavedAfter(path, ReadFileText(path)), once) << "one Undo takes back every replacement of the replace all";
}

// A read-only document refuses the replace at once: the window says why, no prompt bar
// offers the match (it is not even looked for), the caret stays where it was and the file
// keeps its text.
TEST_F(SearchWindow, AReplaceInAReadOnlyDocumentSaysSoAndLeavesTheCaret) {
  std::string path = TempPath("tw-replace-read-only.txt");
  files_.push_back(path);
  const std::string text = "hay hay\r\nthe cat\r\n";
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;
  CommandDone(CMD_TOP_OF_FILE);
  CommandDone(CMD_READ_ONLY);
  const POINT before = Caret();

  Command(CMD_REPLACE);
  HWND dialog = WaitForDialog(pid, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 65 opened no replace dialog";
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), L"cat");
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_REPLACE), L"dog");
  SendMessageW(GetDlgItem(dialog, IDC_SD_PROMPT), BM_SETCHECK, BST_CHECKED, 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(SEARCHDLG_NEXT, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, SEARCHDLG_NEXT)));
  BoxMatch refusal;
  refusal.part = L"Can not edit at read only mode.";
  SeenBox box = AnswerBoxOf(pid, IDOK, refusal, kWaitMs);
  ASSERT_NE(box.window, nullptr) << "the replace said nothing;" << BoxesShownBy(pid);
  const POINT after = Caret();
  EXPECT_EQ(after.x, before.x) << "the caret went to the match";
  EXPECT_EQ(after.y, before.y) << "the caret went to the match";
  EXPECT_EQ(StandingBoxOf(pid), nullptr) << "a prompt bar or a second box followed;" << BoxesShownBy(pid);
  EXPECT_EQ(ReadFileText(path), text);
}

// TarnTags.exe over the C files of the folder, writing its "tags" there; false when it did
// not run to its end.
bool RunTarnTags(const std::string& folder) {
  std::wstring line = L"\"" + BinFolder() + L"\\TarnTags.exe\" /A /N*.c /Rc /Otags";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, Wide(folder).c_str(), &si, &pi))
    return false;
  const bool ended = WaitForSingleObject(pi.hProcess, kWaitMs) == WAIT_OBJECT_0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended;
}

// A tags file made by TarnTags.exe over a small C tree, shown in the window: the jump on
// one of its lines opens the named file in a new editor with the caret on that line.
TEST_F(SearchWindow, TagJumpFromATagsFileOpensTheFileAtTheLine) {
  std::string folder = TempPath("tw-tagjump-tree");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string source = folder + "\\shapes.c";
  const std::string tags = folder + "\\tags";
  files_.push_back(source);
  files_.push_back(tags);
  WriteFileText(source,
                "int area(int w, int h)\r\n{\r\n  return w * h;\r\n}\r\n\r\n"
                "static int perimeter(int w, int h)\r\n{\r\n  return 2 * (w + h);\r\n}\r\n");
  ASSERT_TRUE(RunTarnTags(folder)) << "TarnTags.exe did not run to its end";
  const std::string listed = ReadFileText(tags);
  const size_t at = listed.find("shapes.c(6) : ");
  ASSERT_NE(at, std::string::npos) << "TarnTags listed no perimeter:\n" << listed;
  int tagsLine = 0;
  for (size_t i = 0; i < at; ++i) tagsLine += listed[i] == '\n';

  Start(L"\"" + Wide(tags) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  for (int i = 0; i < tagsLine; ++i) Command(CMD_CURSOR_DOWN);
  Command(CMD_TAG_JUMP);
  HWND target = OtherFrame();
  ASSERT_NE(target, nullptr) << "the jump opened no editor on shapes.c";
  const int line = CaretLineOfOpenedEditor(target, source);
  EXPECT_EQ(line, 5) << "the caret of the opened file stands on the tag's line";
  RemoveDirectoryA(folder.c_str());
}

// The function list of a small C file: the list window (141) lists its three functions
// and its jump moves the caret to the one picked; next function (170) and previous
// function (171) step between them.
TEST_F(SearchWindow, FunctionListListsTheFunctionsAndMovesTheCaret) {
  std::string path = TempPath("tw-function-list.c");
  files_.push_back(path);
  const std::string text =
      "#include <stdio.h>\r\n\r\nint first(void)\r\n{\r\n  return 1;\r\n}\r\n\r\n"
      "static long second(int x)\r\n{\r\n  return x;\r\n}\r\n\r\n"
      "void third(char* p)\r\n{\r\n  *p = 0;\r\n}\r\n";
  const int functionLines[] = {2, 7, 12};
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());

  // Each step's mark is undone before the next step, which starts where the mark was.
  struct Step {
    int command;
    int line;
    char mark;
  } steps[] = {{CMD_NEXT_FUNCTION, functionLines[0], '@'}, {CMD_NEXT_FUNCTION, functionLines[1], '$'},
               {CMD_PREVIOUS_FUNCTION, functionLines[0], '%'}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mark);
    const POINT from = Caret();
    Command(step.command);
    CaretMovedFrom(from);
    EXPECT_EQ(CaretLineBySaving(frame_, text_, path, step.mark), step.line);
    Command(CMD_UNDO);
  }

  Command(CMD_OUTLINE);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window";
  HWND list = GetDlgItem(dialog, 255);
  WCHAR title[128] = L"", said[256] = L"";
  GetWindowTextW(dialog, title, 128);
  GetDlgItemTextW(dialog, 0xFFFF, said, 256);
  ASSERT_NE(list, nullptr) << "no list in \"" << Narrow(title) << "\": " << Narrow(said);
  // The window opens in the mode the file type keeps (another test may have left another).
  if (IsDlgButtonChecked(dialog, 1126) != BST_CHECKED) {
    SendMessageW(GetDlgItem(dialog, 1126), BM_CLICK, 0, 0);
    list = GetDlgItem(dialog, 255);
  }
  LRESULT count = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && count < 3; Sleep(50))
    count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  EXPECT_EQ(count, 3) << "the list holds the file's three functions";
  // The last item picked with the keys, then the jump.
  const POINT beforeJump = Caret();
  SetForegroundWindow(dialog);
  PostMessageW(list, WM_KEYDOWN, VK_END, 1);
  PostMessageW(list, WM_KEYUP, VK_END, 0xC0000001);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
    if (SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == count - 1) break;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1122, BN_CLICKED), 0);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(dialog);) Sleep(50);
  CaretMovedFrom(beforeJump);
  EXPECT_EQ(CaretLineBySaving(frame_, text_, path, '&'), functionLines[2]) << "the jump went to the last function";
}

// The find dialog of a real editor hands over to the replace dialog (2168) with its text,
// the replace dialog does its work on the window's document and hands back again.
TEST_F(SearchWindow, TheFindDialogExchangesWithTheReplaceDialogAndBack) {
  std::string path = TempPath("tw-exchange-window.txt");
  files_.push_back(path);
  WriteFileText(path, "cat one\r\ncat two\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;
  // The dialog of the process other than `old` once it shows, and whether it replaces.
  auto nextDialog = [&](HWND old) -> HWND {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      for (HWND now : StandingBoxesOf(pid))
        if (now != old) return now;
    return nullptr;
  };

  Command(CMD_FIND);
  HWND find = nextDialog(nullptr);
  ASSERT_NE(find, nullptr) << "command 62 opened no find dialog";
  EXPECT_EQ(GetDlgItem(find, IDC_SD_REPLACE), nullptr) << "62 opened the replace dialog";
  SetWindowTextW(GetDlgItem(find, IDC_SD_SEARCH), L"cat");
  PostMessageW(find, WM_COMMAND, MAKEWPARAM(SDCMD_EXCHANGE, BN_CLICKED), 0);
  HWND replace = nextDialog(find);
  ASSERT_NE(replace, nullptr) << "2168 opened no replace dialog";
  ASSERT_NE(GetDlgItem(replace, IDC_SD_REPLACE), nullptr) << "2168 opened a dialog without a replacement";
  EXPECT_EQ(TextOf(GetDlgItem(replace, IDC_SD_SEARCH)), L"cat") << "the search text went over to the replace dialog";

  // Back to the find dialog, which shows the text again.
  PostMessageW(replace, WM_COMMAND, MAKEWPARAM(SDCMD_EXCHANGE, BN_CLICKED), 0);
  HWND again = nextDialog(replace);
  ASSERT_NE(again, nullptr) << "2168 in the replace dialog opened no find dialog";
  EXPECT_EQ(GetDlgItem(again, IDC_SD_REPLACE), nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(again, IDC_SD_SEARCH)), L"cat");

  // Over once more, and the replace dialog replaces in the document.
  PostMessageW(again, WM_COMMAND, MAKEWPARAM(SDCMD_EXCHANGE, BN_CLICKED), 0);
  replace = nextDialog(again);
  ASSERT_NE(replace, nullptr);
  SetWindowTextW(GetDlgItem(replace, IDC_SD_REPLACE), L"dog");
  SendMessageW(GetDlgItem(replace, IDC_SD_PROMPT), BM_SETCHECK, BST_UNCHECKED, 0);
  PostMessageW(replace, WM_COMMAND, MAKEWPARAM(SEARCHDLG_NEXT, BN_CLICKED), 0);
  EXPECT_EQ(SavedAfter(path, ReadFileText(path)), "dog one\r\ncat two\r\n");
}

// Two lines pasted into the find box of a real editor turn it into a multi-line input,
// and the search finds the two lines in the document.
TEST_F(SearchWindow, ATwoLinePasteMakesTheFindBoxMultiLineAndFindsBothLines) {
  std::string path = TempPath("tw-paste-window.txt");
  files_.push_back(path);
  WriteFileText(path, "one\r\nzero\r\none\r\ntwo\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const POINT top = Caret();
  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr);
  HWND box = GetDlgItem(dialog, IDC_SD_SEARCH);
  SetWindowTextW(box, L"");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const wchar_t pasted[] = L"one\r\ntwo";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
  memcpy(GlobalLock(memory), pasted, sizeof pasted);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  SendMessageW(edit ? edit : box, WM_PASTE, 0, 0);

  HWND multi = nullptr;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && !multi; Sleep(50)) {
    HWND now = GetDlgItem(dialog, IDC_SD_SEARCH);
    if (now && (GetWindowLongW(now, GWL_STYLE) & ES_MULTILINE)) multi = now;
  }
  ASSERT_NE(multi, nullptr) << "the pasted line break left a one-line box";
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SD_MULTILINE), BST_CHECKED);
  EXPECT_EQ(TextOf(multi), L"one\r\ntwo");

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(SEARCHDLG_NEXT, BN_CLICKED), 0);
  const POINT found = CaretMovedFrom(top);
  EXPECT_GT(found.y, top.y) << "the two-line string is not the first \"one\" but the one above \"two\"";
  EXPECT_EQ(CaretLineBySaving(frame_, text_, path), 2);
}

// The find dialog's size is kept in the settings: widened in one editor, it opens as wide
// in the next editor started.
TEST_F(SearchWindow, TheFindDialogsSizeComesBackInTheNextEditor) {
  struct Value {
    const char* name;
    bool present;
    DWORD value;
  } kept[] = {{"SearchDlgCX", false, 0}, {"SearchDlgCY", false, 0}, {"Ext", false, 0}};
  if (HKEY key = OpenSettingsKey("SearchDlg", 0)) {
    for (Value& v : kept) {
      DWORD size = sizeof v.value;
      v.present = RegQueryValueExA(key, v.name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v.value), &size) == ERROR_SUCCESS;
    }
    CloseSettingsKey(key);
  }
  std::string path = TempPath("tw-geometry-window.txt");
  files_.push_back(path);
  WriteFileText(path, "hay\r\n");
  auto openFind = [&]() -> HWND {
    Start(L"\"" + Wide(path) + L"\"");
    if (!DocumentLoaded()) return nullptr;
    Command(CMD_FIND);
    return WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  };
  auto width = [](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return static_cast<int>(r.right - r.left);
  };

  HWND dialog = openFind();
  ASSERT_NE(dialog, nullptr);
  RECT r;
  GetWindowRect(dialog, &r);
  const int wanted = width(dialog) + 80;
  SetWindowPos(dialog, nullptr, 0, 0, wanted, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && width(dialog) != wanted;) Sleep(50);
  EndEditorAfter(dialog);

  dialog = openFind();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(width(dialog), wanted) << "the next editor's find dialog lost the stored width";
  EndEditorAfter(dialog);

  HKEY key = OpenSettingsKey("SearchDlg", 1);
  for (const Value& v : kept) {
    if (v.present) WriteSettingDword(key, v.name, v.value);
    else RegDeleteValueA(key, v.name);
  }
  CloseSettingsKey(key);
}

// The stored list flags of the configurations a C file may use, put back when the test
// ends (after its editor ended: an editor writes them when its list window closes). A
// value that was missing reads as the default flags again once it is 0.
struct StoredListFlags {
  static constexpr DWORD kAbsent = 0xDEADBEEF;
  const char* keys[2] = {"Default", "Config\\C source file"};
  DWORD stored[2];
  StoredListFlags() {
    for (int i = 0; i < 2; ++i) {
      HKEY k = OpenSettingsKey(keys[i], 0);
      stored[i] = QuerySettingDword(k, "HilightList", kAbsent);
      CloseSettingsKey(k);
    }
  }
  ~StoredListFlags() {
    for (int i = 0; i < 2; ++i) {
      HKEY k = OpenSettingsKey(keys[i], 0);
      if (k) WriteSettingDword(k, "HilightList", stored[i] == kAbsent ? 0 : stored[i]);
      CloseSettingsKey(k);
    }
  }
};

// The list mode picked in the list window belongs to the file type: an editor started
// again on the same file opens the list window in that mode.
TEST_F(SearchWindow, TheListModePickedIsKeptAcrossARestart) {
  constexpr int kFunctionsRadio = 1126, kHighlightsRadio = 1127;
  StoredListFlags kept;

  std::string path = TempPath("tw-list-mode.c");
  files_.push_back(path);
  WriteFileText(path, "int first(void)\r\n{\r\n  return 1;\r\n}\r\n");
  auto openList = [&]() -> HWND {
    Start(L"\"" + Wide(path) + L"\"");
    if (!DocumentLoaded()) return nullptr;
    Command(CMD_OUTLINE);
    return WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  };

  HWND dialog = openList();
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window";
  const bool startedAsFunctions = IsDlgButtonChecked(dialog, kFunctionsRadio) == BST_CHECKED;
  const int picked = startedAsFunctions ? kHighlightsRadio : kFunctionsRadio;
  SendMessageW(GetDlgItem(dialog, picked), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, picked), BST_CHECKED);
  EndEditorAfter(dialog);

  dialog = openList();
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window after the restart";
  EXPECT_EQ(IsDlgButtonChecked(dialog, picked), BST_CHECKED) << "the restarted editor lost the picked list mode";
  EndEditorAfter(dialog);
}

// The list window of a real editor names the keys of its search buttons, and its Select
// button selects the lines of the function picked: up to the line after its closing brace,
// and for the document's last function up to the end-of-file mark. A typed character then
// replaces exactly those lines.
TEST_F(SearchWindow, TheListWindowsSelectTakesTheLinesOfThePickedFunction) {
  constexpr int kFunctionsRadio = 1126, kSelectButton = 188, kFindNext = 1, kFindPrevious = 142;
  std::string path = TempPath("tw-function-select.c");
  files_.push_back(path);
  const std::string head = "#include <stdio.h>\r\n\r\nint first(void)\r\n{\r\n  return 1;\r\n}\r\n\r\n";
  const std::string second = "static long second(int x)\r\n{\r\n  return x;\r\n}\r\n";
  const std::string third = "void third(char* p)\r\n{\r\n  *p = 0;\r\n}\r\n";
  const struct Case {
    int item;
    std::string expected;
  } cases[] = {{1, head + "X\r\n" + third}, {2, head + second + "\r\nX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    WriteFileText(path, head + second + "\r\n" + third);
    Start(L"\"" + Wide(path) + L"\"");
    ASSERT_TRUE(DocumentLoaded());
    Command(CMD_OUTLINE);
    HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
    ASSERT_NE(dialog, nullptr) << "command 141 opened no list window";
    SendMessageW(GetDlgItem(dialog, kFunctionsRadio), BM_CLICK, 0, 0);
    // The default keys: F3 finds the next, Shift+F3 the previous.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kFindNext)), L"Find &Next F3");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kFindPrevious)), L"Find &Prev. Shift+F3");
    HWND list = GetDlgItem(dialog, 255);
    ASSERT_NE(list, nullptr);
    LRESULT count = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && count < 3; Sleep(50))
      count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    ASSERT_EQ(count, 3);
    SetForegroundWindow(dialog);
    PostMessageW(list, WM_KEYDOWN, VK_HOME, 1);
    for (int i = 0; i < c.item; ++i) PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      if (SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == c.item) break;
    ASSERT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), c.item);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSelectButton, BN_CLICKED), 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(dialog);) Sleep(50);
    const std::string before = ReadFileText(path);
    PostMessageW(text_, WM_CHAR, 'X', 1);
    EXPECT_EQ(SavedAfter(path, before), c.expected);
    EndEditorAfter(nullptr);
  }
}

// A document opened as binary shows the binary view in the list window of a real editor: a
// click on its data moves the text window's caret along the clicked row by words while the
// text window stays where it stood, and its wheel scrolls the text window (with the caret
// left where it stands, so that its place on the screen shows the scroll).
TEST_F(SearchWindow, TheBinaryViewsClickAndWheelWorkTheTextWindow) {
  KeptEnvValue caretStays("DontMoveCur", 1);
  std::string path = TempPath("tw-binary-view.bin");
  files_.push_back(path);
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>('A' + i % 26);
  WriteFileText(path, bytes);
  Start(L"/fb \"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  // What the start posted to itself is done before the command comes.
  ASSERT_TRUE(PostedBarrier(TraceReader(editor_.pi.hProcess), frame_, TRACE_TAG_FRAME_WINDOW));
  Command(CMD_OUTLINE);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window;" << BoxesShownBy(editor_.pi.dwProcessId);
  HWND view = GetDlgItem(dialog, 255);
  ASSERT_NE(view, nullptr);
  WCHAR className[64] = L"";
  GetClassNameW(view, className, 64);
  ASSERT_STREQ(className, L"TW32BINARYVIEW");

  const POINT start = Caret();
  RECT client;
  GetClientRect(view, &client);
  // A few cells into the data column of the first row, short of its 16 bytes.
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right / 4, 4));
  PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 4, 4));
  const POINT clicked = CaretMovedFrom(start);
  EXPECT_GT(clicked.x, start.x) << "the click moved the caret along its row";
  EXPECT_EQ(clicked.y, start.y) << "the text window kept its place";

  // The wheel is the binary view's (its focus), wherever the cursor stands: here over the
  // editor frame's caption, which is no part of the text window.
  RECT frame;
  GetWindowRect(frame_, &frame);
  SetCursorPos((frame.left + frame.right) / 2, frame.top + GetSystemMetrics(SM_CYFRAME) + 2);
  PostMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  const POINT scrolled = CaretMovedFrom(clicked);
  EXPECT_EQ(scrolled.x, clicked.x);
  EXPECT_LT(scrolled.y, clicked.y) << "the wheel scrolled the text window down";
  EndEditorAfter(dialog);
}

// Key-in search (the edit option "Cursor searches Key-In character when selecting"): while a
// selection stands, a typed character moves the caret and the selection's end to its next
// occurrence (a letter in either case) instead of replacing the selection; one not found
// leaves everything and Enter goes to the end of the line.
TEST_F(SearchWindow, KeyInSearchMovesTheSelectionsEndToTheTypedCharacter) {
  KeptEnvValue keyInSearch("SrchSel", 1);
  std::string path = TempPath("tw-keyin-search.txt");
  files_.push_back(path);
  const struct Case {
    const char* keys;     // typed after the selection of the first character
    const char* expected;
  } cases[] = {
      {"T", "two three\r\nfour\r\n"},       // to the "t" of "two": "one " goes
      {"Tz", "two three\r\nfour\r\n"},      // "z" is nowhere: nothing moves
      {"Tt", "three\r\nfour\r\n"},          // the next "t" after the first
      {"T\r", "\r\nfour\r\n"},              // Enter: to the line's end
      {"f", "four\r\n"},                    // over the line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteFileText(path, "one two three\r\nfour\r\n");
    Start(L"\"" + Wide(path) + L"\"");
    ASSERT_TRUE(DocumentLoaded());
    Command(CMD_BEGIN_SELECTION);
    Command(CMD_CURSOR_RIGHT);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\r') {
        PostMessageW(text_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(text_, WM_KEYUP, VK_RETURN, 0xC01C0001);
      } else {
        PostMessageW(text_, WM_CHAR, static_cast<WPARAM>(*k), 1);
      }
    }
    Command(CMD_DELETE);
    EXPECT_EQ(SavedAfter(path, ReadFileText(path)), c.expected);
    EndEditorAfter(nullptr);
  }
}

// The find and replace dialogs of a real editor name the keys of their search buttons, and
// with the limit mode "Memory" each opens with the "Limit selected area" state its last
// dialog in this window closed with.
TEST_F(SearchWindow, TheSearchDialogsNameTheirKeysAndRememberTheLimitState) {
  constexpr int kMemoryMode = 1;
  uint8_t changed[78] = {};
  if (!KeptEnvValue::Read("ExEnv2", changed, sizeof changed)) {
    // The bytes a first start reads (what the settings loader takes for a missing value).
    memset(changed, 0, sizeof changed);
    const uint8_t inverted[] = {24, 40, 41, 49, 55, 57, 71, 72};
    for (uint8_t i : inverted) changed[i] = 1;
    changed[6] = 1;
  }
  changed[35] = changed[32] = kMemoryMode;   // the find and the replace dialog's limit modes
  KeptEnvValue limitModes("ExEnv2", REG_BINARY, changed, sizeof changed);

  std::string path = TempPath("tw-limit-window.txt");
  files_.push_back(path);
  WriteFileText(path, "bee one\r\nbee two\r\nbee three\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;
  auto open = [&](int command) -> HWND {
    // The first line with its line end selected afresh (a search ends the last selection;
    // one of several lines would become the search text instead).
    Command(CMD_TOP_OF_FILE);
    Command(CMD_BEGIN_SELECTION);
    Command(CMD_CURSOR_DOWN);
    Command(command);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      if (HWND d = WaitForDialog(pid, 0)) if (IsWindowVisible(d)) return d;
    return nullptr;
  };
  auto limit = [](HWND d) { return SendMessageW(GetDlgItem(d, IDC_SD_LIMIT), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  // Next ends the dialog; its state is what the next one opens with. The replace dialog
  // goes with an empty search text, so that nothing is replaced.
  auto closeWithNext = [&](HWND d, bool checked) {
    SendMessageW(GetDlgItem(d, IDC_SD_LIMIT), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    const bool replace = GetDlgItem(d, IDC_SD_REPLACE) != nullptr;
    SetWindowTextW(GetDlgItem(d, IDC_SD_SEARCH), replace ? L"" : L"bee");
    PostMessageW(d, WM_COMMAND, MAKEWPARAM(SEARCHDLG_NEXT, BN_CLICKED), 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(d);) Sleep(50);
    return !IsWindow(d);
  };

  for (int command : {CMD_FIND, CMD_REPLACE}) {
    SCOPED_TRACE(command);
    HWND dialog = open(command);
    ASSERT_NE(dialog, nullptr);
    // The default keys: F3 finds the next, Shift+F3 the previous.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, SEARCHDLG_NEXT)), L"&Next F3");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, SEARCHDLG_PREVIOUS)), L"&Prev Shift+F3");
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SD_LIMIT))) << "a selection stands";
    EXPECT_FALSE(limit(dialog)) << "nothing remembered yet";
    ASSERT_TRUE(closeWithNext(dialog, true));
    dialog = open(command);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(limit(dialog)) << "the last dialog closed with the box checked";
    ASSERT_TRUE(closeWithNext(dialog, false));
    dialog = open(command);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(limit(dialog)) << "the last dialog closed with the box clear";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(dialog);) Sleep(50);
  }
  EndEditorAfter(nullptr);
}

// A search linked to the next editor that finds nothing in its own window goes on in the
// other editor, from that one's top.
TEST_F(SearchWindow, ALinkedSearchGoesOnInTheNextEditor) {
  std::string other = TempPath("tw-link-other.txt");
  std::string own = TempPath("tw-link-own.txt");
  files_.push_back(other);
  files_.push_back(own);
  WriteFileText(other, NeedleText());
  WriteFileText(own, "hay\r\nhay hay\r\n");
  Editor second;
  HWND otherFrame = StartOtherEditor(&second, other);
  ASSERT_NE(otherFrame, nullptr) << "no second editor with its document";
  HWND otherText = FindWindowExW(otherFrame, nullptr, L"TW32CLIENT", nullptr);
  const LONG otherTop = CaretOf(otherText).y;

  Start(L"\"" + Wide(own) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr);
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), L"needle");
  SendMessageW(GetDlgItem(dialog, IDC_SD_LOOP), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(GetDlgItem(dialog, IDC_SD_LINK), BM_SETCHECK, BST_CHECKED, 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

  LONG otherNow = otherTop;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && otherNow == otherTop; Sleep(50))
    otherNow = CaretOf(otherText).y;
  CloseOtherEditor(otherFrame);
  EXPECT_GT(otherNow, otherTop) << "the other editor's caret did not go to its match";
}


// A macro's linked search that goes on in the other editor takes the macro along: the
// statements after it edit and save the other editor's document, not this one's. (The
// search must not wrap: searchdown2, not searchdown.)
TEST_F(SearchWindow, AMacroFollowsItsLinkedSearchIntoTheNextEditor) {
  std::string other = TempPath("tw-link-macro-other.txt");
  std::string own = TempPath("tw-link-macro-own.txt");
  std::string macro = TempPath("tw-link-macro.mac");
  for (const std::string* p : {&other, &own, &macro}) files_.push_back(*p);
  WriteFileText(other, "hay\r\nthe needle\r\n");
  WriteFileText(own, "hay\r\n");
  WriteFileText(macro, "searchdown2 \"needle\", linknext;\r\nescape;\r\ngolinetop;\r\ninsert \"X\";\r\nsave;\r\n");
  Editor second;
  HWND otherFrame = StartOtherEditor(&second, other);
  ASSERT_NE(otherFrame, nullptr) << "no second editor with its document";
  // The other editor's start has ended (its own posted steps are done) before the macro
  // looks for the next editor.
  ASSERT_TRUE(PostedBarrier(TraceReader(second.pi.hProcess), otherFrame, TRACE_TAG_FRAME_WINDOW));

  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(own) + L"\"");
  EXPECT_EQ(WaitForFileText(other, "hay\r\nXthe needle\r\n"), "hay\r\nXthe needle\r\n")
      << "the macro did not go on in the editor its search went on in; its own file holds \""
      << ReadFileText(own) << "\"" << BoxesShownBy(editor_.pi.dwProcessId) << BoxesShownBy(second.pi.dwProcessId);
  EXPECT_EQ(ReadFileText(own), "hay\r\n");
  CloseOtherEditor(otherFrame);
}

// "Return to search-start position" in the editor a linked search went on into hands the
// return to the editor the search started in (1157), which comes to the front.
TEST_F(SearchWindow, ReturnToTheSearchStartGoesBackToTheEditorTheLinkedSearchLeft) {
  std::string other = TempPath("tw-link-return-other.txt");
  std::string own = TempPath("tw-link-return-own.txt");
  std::string macro = TempPath("tw-link-return.mac");
  for (const std::string* p : {&other, &own, &macro}) files_.push_back(*p);
  WriteFileText(other, "hay\r\nthe needle\r\n");
  WriteFileText(own, "hay\r\n");
  WriteFileText(macro, "searchdown2 \"needle\", linknext;\r\n");
  Editor second;
  HWND otherFrame = StartOtherEditor(&second, other);
  ASSERT_NE(otherFrame, nullptr) << "no second editor with its document";
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(own) + L"\"");
  const auto front = [](HWND frame) {
    return WaitFor([&] { return GetForegroundWindow() == frame; }, kWaitMs);
  };
  ASSERT_TRUE(front(otherFrame)) << "the search did not go on into the other editor";
  PostMessageW(otherFrame, WM_COMMAND, CMD_RETURN_TO_SEARCH_START, 0);
  EXPECT_TRUE(front(frame_)) << "the editor the search started in did not come back";
  CloseOtherEditor(otherFrame);
}

// How often each of two words stands in a text.
std::pair<size_t, size_t> Counts(const std::string& text, const std::string& a, const std::string& b) {
  auto count = [&](const std::string& w) {
    size_t n = 0;
    for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + w.size())) ++n;
    return n;
  };
  return {count(a), count(b)};
}

// The first box of the process whose static text holds `part`, once one shows (null: none).
HWND BoxSaying(DWORD pid, const wchar_t* part, std::wstring* said) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
    HWND box = WaitForDialog(pid, 0);
    WCHAR text[128] = L"";
    if (box) GetDlgItemTextW(box, 0xFFFF, text, 128);
    if (wcsstr(text, part)) {
      if (said) *said = text;
      return box;
    }
  }
  return nullptr;
}

// Saves posted while a replace all runs wait for its end: the file on disk is the text
// before the run or the text after it, never one replaced in part, and the save that
// waited is made once the run is over.
TEST_F(SearchWindow, ASavePostedDuringAReplaceAllWaitsForItsEnd) {
  std::string path = TempPath("tw-replace-guard.txt");
  files_.push_back(path);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "cat and cat and cat\r\n";
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;

  HWND dialog = PressInReplaceDialog(pid, frame_, L"cat", L"dog", SEARCHDLG_REPLACE_ALL, false);
  ASSERT_NE(dialog, nullptr) << "command 65 opened no replace dialog";

  // Saves keep coming until the run reports its count; each file seen is whole.
  HWND report = nullptr;
  int looks = 0;
  std::wstring lastSeen;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && !report; Sleep(20)) {
    Command(CMD_SAVE);
    const auto [cats, dogs] = Counts(ReadFileText(path), "cat", "dog");
    ++looks;
    ASSERT_TRUE(cats == 0 || dogs == 0) << "a save wrote a file replaced in part: " << cats << " cat, " << dogs
                                        << " dog";
    HWND box = WaitForDialog(pid, 0);
    WCHAR said[128] = L"";
    if (box && box != dialog) GetDlgItemTextW(box, 0xFFFF, said, 128);
    if (box) {
      WCHAR caption[64] = L"";
      GetWindowTextW(box, caption, 64);
      lastSeen = std::wstring(caption) + L": " + said;
    }
    if (wcsstr(said, L"items was replaced")) {
      EXPECT_EQ(std::wstring(said), L"600 items was replaced.");
      report = box;
    }
  }
  ASSERT_NE(report, nullptr) << "the replace all reported no count after " << looks << " looks; last box "
                             << Narrow(lastSeen);
  PostMessageW(report, WM_COMMAND, IDOK, 0);
  std::string replaced;
  for (int i = 0; i < 200; ++i) replaced += "dog and dog and dog\r\n";
  EXPECT_EQ(WaitForFileText(path, replaced), replaced) << "the saves that waited were never made";
}

// A replace all linked to the next editor goes on there from its top once this window's
// matches are done, and the count at the end is the run's whole count, shown by the window
// where the run ended.
TEST_F(SearchWindow, ALinkedReplaceAllGoesOnInTheNextEditor) {
  std::string other = TempPath("tw-link-replace-other.txt");
  std::string own = TempPath("tw-link-replace-own.txt");
  files_.push_back(other);
  files_.push_back(own);
  WriteFileText(other, "cat\r\nno\r\ncat cat\r\ncat\r\n");
  WriteFileText(own, "a cat\r\ncat\r\n");
  Editor second;
  HWND otherFrame = StartOtherEditor(&second, other);
  ASSERT_NE(otherFrame, nullptr) << "no second editor with its document";

  Start(L"\"" + Wide(own) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  ASSERT_NE(PressInReplaceDialog(editor_.pi.dwProcessId, frame_, L"cat", L"dog", SEARCHDLG_REPLACE_ALL, true), nullptr);

  std::wstring said;
  HWND report = BoxSaying(second.pi.dwProcessId, L"items was replaced", &said);
  EXPECT_NE(report, nullptr) << "the other editor reported no count";
  EXPECT_EQ(said, L"6 items was replaced.");
  if (report) PostMessageW(report, WM_COMMAND, IDOK, 0);
  PostMessageW(otherFrame, WM_COMMAND, CMD_SAVE, 0);
  EXPECT_EQ(WaitForFileText(other, "dog\r\nno\r\ndog dog\r\ndog\r\n"), "dog\r\nno\r\ndog dog\r\ndog\r\n");
  CloseOtherEditor(otherFrame);
  Command(CMD_SAVE);
  EXPECT_EQ(WaitForFileText(own, "a dog\r\ndog\r\n"), "a dog\r\ndog\r\n");
}

// The direct tag jump (67) looks the word at the caret up in the tags file and opens the
// file of its definition at the definition's line.
TEST_F(SearchWindow, DirectTagJumpOpensTheDefinitionOfTheWordAtTheCaret) {
  std::string folder = TempPath("tw-direct-tagjump");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string source = folder + "\\shapes.c", user = folder + "\\main.c", tags = folder + "\\tags";
  for (const std::string* p : {&source, &user, &tags}) files_.push_back(*p);
  WriteFileText(source,
                "int area(int w, int h)\r\n{\r\n  return w * h;\r\n}\r\n\r\n"
                "static int perimeter(int w, int h)\r\n{\r\n  return 2 * (w + h);\r\n}\r\n");
  WriteFileText(user, "perimeter(1, 2);\r\n");
  ASSERT_TRUE(RunTarnTags(folder)) << "TarnTags.exe did not run to its end";
  ASSERT_NE(ReadFileText(tags).find("perimeter"), std::string::npos);
  // The tags setting names the file by its full path; the earlier value comes back after.
  char kept[MAX_PATH] = "";
  HKEY key = OpenSettingsKey("Env", 1);
  LoadSettingString(key, "Tags", kept, sizeof kept);
  WriteSettingString(key, "Tags", ("\"" + tags + "\"").c_str());
  CloseSettingsKey(key);

  Start(L"\"" + Wide(user) + L"\"");
  const bool loaded = DocumentLoaded();
  if (loaded) Command(CMD_DIRECT_TAG_JUMP);
  HWND target = loaded ? OtherFrame() : nullptr;
  key = OpenSettingsKey("Env", 1);
  WriteSettingString(key, "Tags", kept[0] ? kept : "Tags");
  CloseSettingsKey(key);
  ASSERT_TRUE(loaded);
  ASSERT_NE(target, nullptr) << "the jump opened no editor on shapes.c";
  const int line = CaretLineOfOpenedEditor(target, source);
  EXPECT_EQ(line, 5) << "the caret of the opened file stands on the definition's line";
  RemoveDirectoryA(folder.c_str());
}

// A tags line with a search pattern whose file an editor already shows: the jump hands
// that editor the pattern, which it finds from its top (a "quoted" part included), and its
// caret stands on the pattern's line, not on the first line that starts alike.
TEST_F(SearchWindow, TagJumpWithAPatternLandsOnThePatternsLineInTheOpenWindow) {
  std::string folder = TempPath("tw-tagjump-pattern");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string source = folder + "\\shapes.c", jump = folder + "\\jump.txt";
  files_.push_back(source);
  files_.push_back(jump);
  WriteFileText(source,
                "static int perimeter;\r\n\r\nint area(int w, int h)\r\n{\r\n  return w * h;\r\n}\r\n\r\n"
                "static int perimeter(const char* u = \"cm\")\r\n{\r\n  return 0;\r\n}\r\n");
  WriteFileText(jump, "perimeter\tshapes.c\t/^static int perimeter(const char* u = \"cm\")$/;\"\tf\r\n");
  Editor shown;
  ASSERT_TRUE(shown.Start(L"\"" + Wide(source) + L"\""));
  HWND target = FindWindowOf(shown.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(DocumentLoaded(target));
  HWND targetText = FindWindowExW(target, nullptr, L"TW32CLIENT", nullptr);

  auto caretPixel = [&] {
    DWORD_PTR pixel = 0;
    SendMessageTimeoutW(targetText, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &pixel);
    return pixel;
  };
  const DWORD_PTR top = caretPixel();
  Start(L"\"" + Wide(jump) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  Command(CMD_TAG_JUMP);
  // The jump is done when the open editor's caret left the top.
  bool moved = false;
  for (DWORD start = GetTickCount(); !(moved = caretPixel() != top) && GetTickCount() - start < kWaitMs;) Sleep(100);
  EXPECT_TRUE(moved) << "the caret of the open window stayed at the top";
  const int line = CaretLineBySaving(target, targetText, source);
  EXPECT_EQ(line, 7) << "the caret of the open window stands on the pattern's line";
  EXPECT_EQ(OtherFrame(), target) << "the jump started another editor";
  CloseOtherEditor(target);
  shown.Wait(10000);
  RemoveDirectoryA(folder.c_str());
}

// A double click on a line of a grep result jumps to that line's file and line (the
// grep's "Tagjump by double-click", on by default) instead of only selecting a word.
TEST_F(SearchWindow, ADoubleClickOnAGrepResultLineOpensItsFileAtTheLine) {
  std::string folder = TempPath("tw-grep-double-click");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string source = folder + "\\a.txt";
  files_.push_back(source);
  WriteFileText(source, "one\r\nfind the needle here\r\nnothing\r\n");
  Start(L"");
  ASSERT_TRUE(GrepFromDialog("needle", "a.txt", folder)) << "command 59 opened no grep dialog";
  ASSERT_TRUE(DocumentLoaded()) << "the window holds no grep results";
  ASSERT_TRUE(GrepFinished()) << "the grep never ended";
  CommandDone(CMD_TOP_OF_FILE);
  const POINT top = Caret();
  Command(CMD_FIND_NEXT);
  const POINT hit = CaretMovedFrom(top);
  ASSERT_GT(hit.x, top.x) << "no result line holds the word";
  const LPARAM at = MAKELPARAM(hit.x + 2, hit.y + 2);
  PostMessageW(text_, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(text_, WM_LBUTTONUP, 0, at);
  PostMessageW(text_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(text_, WM_LBUTTONUP, 0, at);
  HWND target = OtherFrame();
  ASSERT_NE(target, nullptr) << "the double click opened no editor on a.txt";
  const int line = CaretLineOfOpenedEditor(target, source);
  EXPECT_EQ(line, 1) << "the caret of the opened file stands on the result's line";
  RemoveDirectoryA(folder.c_str());
}

// The list window's tree modes on a C file: each radio is enabled, puts the outline tree in
// place of the list and lists the file's functions; the jump from the tree's last item
// reaches the last function, and the mode stays the file type's.
TEST_F(SearchWindow, TheListWindowShowsEachTreeModeOfACFile) {
  constexpr int kTreeRadio = 1596, kGroupingRadio = 1129, kFunctionsRadio = 1126, kJump = 1122;
  StoredListFlags kept;
  std::string path = TempPath("tw-list-tree.c");
  files_.push_back(path);
  const std::string text =
      "int first(void)\r\n{\r\n  return 1;\r\n}\r\n\r\n"
      "static long second(int x)\r\n{\r\n  return x;\r\n}\r\n\r\n"
      "void third(char* p)\r\n{\r\n  *p = 0;\r\n}\r\n";
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  Command(CMD_OUTLINE);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window";
  for (int radio : {kTreeRadio, kGroupingRadio}) {
    SCOPED_TRACE(radio);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, radio))) << "the tree radio is disabled";
    SendMessageW(GetDlgItem(dialog, radio), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, radio), BST_CHECKED);
    HWND tree = GetDlgItem(dialog, 255);
    ASSERT_NE(tree, nullptr) << "no tree in the list window";
    WCHAR name[64] = L"";
    GetClassNameW(tree, name, 64);
    EXPECT_NE(std::wstring(name), L"SysListView32") << "the tree mode shows the flat list";
    LRESULT count = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && count < 3; Sleep(50))
      count = SendMessageW(tree, LB_GETCOUNT, 0, 0);
    EXPECT_GE(count, 3) << "the tree lists fewer items than the file's three functions";
  }
  SendMessageW(GetDlgItem(dialog, kTreeRadio), BM_CLICK, 0, 0);
  HWND tree = GetDlgItem(dialog, 255);
  const LRESULT count = SendMessageW(tree, LB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 0);
  const POINT before = Caret();
  SendMessageW(tree, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kJump, BN_CLICKED), 0);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && IsWindow(dialog);) Sleep(50);
  CaretMovedFrom(before);
  EXPECT_EQ(CaretLineBySaving(frame_, text_, path, '&'), 10) << "the jump from the tree's last item";
  Command(CMD_UNDO);
  EXPECT_EQ(SavedAfter(path, ReadFileText(path)), text) << "the mark was not taken back";
  Command(CMD_OUTLINE);
  dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 141 opened no list window the second time";
  EXPECT_EQ(IsDlgButtonChecked(dialog, kTreeRadio), BST_CHECKED) << "the tree mode was not kept";
  SendMessageW(GetDlgItem(dialog, kFunctionsRadio), BM_CLICK, 0, 0);
  EndEditorAfter(dialog);
}

// Command 169 selects the lines of the function the caret stands in: a typed character
// replaces that function and nothing else.
TEST_F(SearchWindow, SelectHighlightedAreaSelectsTheCaretsFunction) {
  std::string path = TempPath("tw-select-function.c");
  files_.push_back(path);
  const std::string first = "int first(void)\r\n{\r\n  return 1;\r\n}\r\n\r\n";
  const std::string second = "static long second(int x)\r\n{\r\n  return x;\r\n}\r\n";
  const std::string tail = "\r\nvoid third(char* p)\r\n{\r\n  *p = 0;\r\n}\r\n";
  WriteFileText(path, first + second + tail);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  // From the top: the file history may bring the caret back where an earlier run left it.
  CommandDone(CMD_TOP_OF_FILE);
  for (int i = 0; i < 7; ++i) Command(CMD_CURSOR_DOWN);   // in second's body
  Command(CMD_SELECT_HIGHLIGHTED_AREA);
  PostMessageW(text_, WM_CHAR, '@', 1);
  const std::string saved = SavedAfter(path, first + second + tail);
  EXPECT_EQ(saved, first + "@" + tail) << "169 did not select the caret's function";
}

// A stored binary value of the settings, put back (or removed) when the test ends; the key
// too when the test made it.
class KeptBinaryValue {
 public:
  KeptBinaryValue(const char* key, const char* name, int size) : key_(key), name_(name), size_(size) {
    HKEY k = OpenSettingsKey(key, 0);
    keyPresent_ = k != nullptr;
    int stored = 0;
    present_ = k && ReadSettingBinary(k, name, kept_, sizeof kept_, &stored);
    if (present_ && stored > size_) size_ = stored;
    CloseSettingsKey(k);
  }
  // The value as stored with one byte set (the rest as kept, or zero when missing).
  void WriteByte(int index, uint8_t value) {
    uint8_t bytes[sizeof kept_] = {};
    if (present_) memcpy(bytes, kept_, size_);
    bytes[index] = value;
    HKEY k = OpenSettingsKey(key_, 1);
    WriteSettingBinary(k, name_, bytes, size_);
    CloseSettingsKey(k);
  }
  ~KeptBinaryValue() {
    if (!keyPresent_) {
      DeleteSettingsKey(key_);
      return;
    }
    HKEY k = OpenSettingsKey(key_, 1);
    if (present_) WriteSettingBinary(k, name_, kept_, size_);
    else RegDeleteValueA(k, name_);
    CloseSettingsKey(k);
  }

 private:
  const char* key_;
  const char* name_;
  int size_;
  bool keyPresent_ = false, present_ = false;
  uint8_t kept_[256] = {};
};

// The file type's terminal options ("Terminal setting when fold", stored in the first byte
// of ExConfig2) trim what 169 selects when "Effects Terminal setting to Range Edit" (0x10)
// is on: the comment after the function, which holds a "}" of its own, stays out, by the
// "}" rule (0x02) or as a comment line (0x01). Without 0x10 the comment goes with it.
TEST_F(SearchWindow, TheTerminalOptionsEndTheSelectedFunctionAtItsBrace) {
  const std::string first = "int first(void)\r\n{\r\n  return 1;\r\n}\r\n\r\n";
  const std::string second = "static long second(int x)\r\n{\r\n  return x;\r\n}\r\n";
  const std::string comment = "/* second ends } */\r\n";
  const std::string tail = "\r\nvoid third(char* p)\r\n{\r\n  *p = 0;\r\n}\r\n";
  struct Case {
    uint8_t terminal;
    bool trimmed;
  } const cases[] = {{0x12, true}, {0x11, true}, {0x03, false}};
  std::string path = TempPath("tw-select-terminal.c");
  files_.push_back(path);
  KeptBinaryValue kept("Config\\C source file", "ExConfig2", 19);
  for (const Case& c : cases) {
    SCOPED_TRACE("terminal options 0x" + std::to_string(c.terminal / 16) + std::to_string(c.terminal % 16));
    kept.WriteByte(0, c.terminal);
    WriteFileText(path, first + second + comment + tail);
    Start(L"\"" + Wide(path) + L"\"");
    ASSERT_TRUE(DocumentLoaded());
    CommandDone(CMD_TOP_OF_FILE);
    for (int i = 0; i < 7; ++i) Command(CMD_CURSOR_DOWN);   // in second's body
    Command(CMD_SELECT_HIGHLIGHTED_AREA);
    PostMessageW(text_, WM_CHAR, '@', 1);
    const std::string saved = SavedAfter(path, first + second + comment + tail);
    EXPECT_EQ(saved, first + "@" + (c.trimmed ? comment : "") + tail);
    EndEditorAfter(nullptr);
  }
}

// A file opened in parts ("/l0,54": its first six lines): a search for a string that only
// a later part holds asks whether to search on, and Retry reads the next parts until the
// string is found; the caret's line is the one that holds it, and the title is the part's
// own again, with neither the load's nor the search's progress left in it.
TEST_F(SearchWindow, ASearchGoesOnIntoTheNextPartsOfAFileOpenedInParts) {
  std::string path = TempPath("tw-search-parts.txt");
  files_.push_back(path);
  std::string text;
  for (int i = 0; i < 20; ++i) text += (i == 15 ? "needle " : "line 0") + std::to_string(i % 10) + "\r\n";
  WriteFileText(path, text);
  Start(L"/l0,54 \"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const POINT top = Caret();
  HWND dialog = SearchWithFindDialog(L"needle");
  ASSERT_NE(dialog, nullptr) << "command 62 opened no find dialog";
  // The parts of 54 bytes: the needle's line lies in the third.
  int retries = 0;
  for (DWORD start = GetTickCount(); retries < 2 && GetTickCount() - start < kWaitMs; Sleep(50)) {
    HWND question = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0);
    if (!question || question == dialog || DialogTexts(question).find("Push [Retry] to more search.") == std::string::npos)
      continue;
    PostMessageW(question, WM_COMMAND, IDRETRY, 0);
    for (DWORD gone = GetTickCount(); IsWindow(question) && GetTickCount() - gone < kWaitMs;) Sleep(50);
    ++retries;
  }
  ASSERT_EQ(retries, 2) << "the search did not ask to go on into the next part";
  CaretMovedFrom(top);
  if (HWND open = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0)) PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  std::string line;
  for (DWORD start = GetTickCount(); line.find("needle") == std::string::npos && GetTickCount() - start < kWaitMs;
       Sleep(100)) {
    Command(CMD_COPY_LINE);
    if (!OpenClipboard(nullptr)) continue;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(GlobalLock(data))) line = p;
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(line, "needle 5\r\n") << "the caret's line after the search";
  auto busy = [](const std::wstring& t) {
    return t.find(L"[Searching") != std::wstring::npos || t.find(L"[Loading") != std::wstring::npos;
  };
  std::wstring title;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
    WCHAR now[512] = L"";
    GetWindowTextW(frame_, now, 512);
    title = now;
    if (!busy(title) && title.find(L"(Part of file)") != std::wstring::npos) break;
  }
  EXPECT_NE(title.find(L"tw-search-parts.txt"), std::wstring::npos) << Narrow(title);
  EXPECT_NE(title.find(L"(Part of file)"), std::wstring::npos) << Narrow(title);
  EXPECT_FALSE(busy(title)) << "a progress stayed in the title: " << Narrow(title);
}

// Two strings marked in colours (492) are two records of the find marker list (498,
// dialog 277): "&Clear" removes the chosen one, "A&ll clear" the rest, and with no record
// left the command shows no list.
TEST_F(SearchWindow, TheFindMarkerListShowsTheMarkingsAndClearsThem) {
  std::string path = TempPath("tw-find-markers.txt");
  files_.push_back(path);
  WriteFileText(path, "one needle\r\ntwo hay\r\nthree needle hay\r\n");
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  for (const wchar_t* word : {L"needle", L"hay"}) {
    ASSERT_NE(SearchWithFindDialog(word), nullptr) << "command 62 opened no find dialog";
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
      HWND open = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0);
      if (!open) break;
      PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    }
    Command(CMD_COLOR_MARKER_ALL_FOUND);
  }
  auto openList = [&]() -> HWND {
    PostMessageW(frame_, WM_COMMAND, CMD_FIND_MARKER_LIST, 0);
    HWND dialog = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 3000);
    return dialog && GetDlgItem(dialog, IDC_FML_LIST) ? dialog : nullptr;
  };
  auto count = [](HWND dialog) { return SendMessageW(GetDlgItem(dialog, IDC_FML_LIST), LB_GETCOUNT, 0, 0); };
  HWND list = openList();
  ASSERT_NE(list, nullptr) << "command 498 showed no find marker list";
  EXPECT_EQ(count(list), 2) << "two markings, two records";
  SendMessageW(GetDlgItem(list, IDC_FML_LIST), LB_SETCURSEL, 0, 0);
  PostMessageW(list, WM_COMMAND, MAKEWPARAM(IDC_FML_CLEAR, BN_CLICKED), 0);
  for (DWORD start = GetTickCount(); IsWindow(list) && GetTickCount() - start < kWaitMs;) Sleep(50);
  list = openList();
  ASSERT_NE(list, nullptr) << "the list went with the first record";
  EXPECT_EQ(count(list), 1) << "\"&Clear\" removed one record";
  PostMessageW(list, WM_COMMAND, MAKEWPARAM(IDC_FML_ALL_CLEAR, BN_CLICKED), 0);
  for (DWORD start = GetTickCount(); IsWindow(list) && GetTickCount() - start < kWaitMs;) Sleep(50);
  EXPECT_EQ(openList(), nullptr) << "a list without records was shown";
}

// A changed colour order recolours the markings made before it: once another window has
// saved the environment (the find marker colours' dialog stores at once and tells every
// editor), the first marking shows the first entry's new back colour.
TEST_F(SearchWindow, AChangedColourOrderRecoloursTheMarkingsShown) {
  const std::string path = TempPath("tw-marker-order.txt");
  files_.push_back(path);
  WriteFileText(path, "one needle needle needle needle\r\n");
  // The order as stored (or the defaults): the first marking takes its first entry.
  HKEY env = OpenSettingsKey("Env", 1);
  ColorEntry kept[8] = {};
  int keptSize = 0;
  const bool had = ReadSettingBinary(env, "FindMarkerColors", kept, sizeof kept, &keptSize) && keptSize == sizeof kept;
  CloseSettingsKey(env);
  ColorEntry before[8];
  DefaultFindMarkerColors(before);
  if (had) memcpy(before, kept, sizeof before);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  ASSERT_NE(SearchWithFindDialog(L"needle"), nullptr) << "command 62 opened no find dialog";
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
    HWND open = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0);
    if (!open) break;
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  }
  Command(CMD_COLOR_MARKER_ALL_FOUND);
  // The found strings' highlighting is off after the marking; on and off again, the
  // window is drawn without it.
  Command(CMD_HIGHLIGHT_FOUND);
  Command(CMD_HIGHLIGHT_FOUND);
  // Colours as the screen reads them (0x00RRGGBB).
  auto count = [&](COLORREF colour) {
    const uint32_t want = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    const Shot shot = Take(text_);
    return std::count_if(shot.pixels.begin(), shot.pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == want; });
  };
  const COLORREF first = before[0].back, next = first == RGB(0, 255, 0) ? RGB(0, 0, 255) : RGB(0, 255, 0);
  EXPECT_TRUE(WaitFor([&] { return count(first) > 200; }, kWaitMs)) << "the marking in the order's first colour";
  ColorEntry order[8];
  memcpy(order, before, sizeof order);
  for (ColorEntry& entry : order) entry.back = next;
  env = OpenSettingsKey("Env", 1);
  WriteSettingBinary(env, "FindMarkerColors", order, sizeof order);
  CloseSettingsKey(env);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(frame_, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  EXPECT_TRUE(WaitFor([&] { return count(next) > 200 && count(first) < 50; }, kWaitMs))
      << "the marking shows " << count(next) << " pixels of the new colour, " << count(first) << " of the old";
  env = OpenSettingsKey("Env", 1);
  if (had) WriteSettingBinary(env, "FindMarkerColors", kept, sizeof kept);
  else RegistryApi.DeleteValue(env, "FindMarkerColors");
  CloseSettingsKey(env);
}

}  // namespace

// The jump to the matching tag (458) from where the caret stands in an HTML file: at the
// end of a row whose tag goes on in the next row (the class comes from the next line's
// start), and on an unquoted URL inside a tag (the link colouring steps aside during the
// jump, so the tag's class shows). The caret's place is read by typing a mark.
TEST_F(SearchWindow, TheTagJumpFindsTheClosingTagFromARowEndAndFromALinkInATag) {
  const std::string path = TempPath("tw-tag-jump.html");
  files_.push_back(path);
  const std::string page = "<div\r\n class=\"x\">\r\n<a href=http://example.com/x>link</a>\r\n</div>\r\n";
  const struct {
    const char* name;
    int line, column;              // where the caret stands (1-based, bytes)
    int wantLine, wantColumn;      // where the mark lands (0-based)
  } cases[] = {
      {"row end inside an open tag", 1, 5, 3, 0},
      {"URL inside a tag", 3, 16, 2, 33},
  };
  for (const auto& c : cases) {
    WriteFileText(path, page);
    Start(L"\"" + Wide(path) + L"\"");
    ASSERT_TRUE(DocumentLoaded());
    DWORD_PTR done = 0;
    SendMessageTimeoutW(text_, WMX_GOTO_LINE, static_cast<WPARAM>(c.column), c.line, SMTO_ABORTIFHUNG, kWaitMs, &done);
    CommandDone(CMD_JUMP_TO_TAG);
    PostMessageW(text_, WM_CHAR, '@', 1);
    const std::string saved = SavedAfter(path, page);
    const size_t at = saved.find('@');
    ASSERT_NE(at, std::string::npos) << c.name << ": no save came";
    const size_t lineStart = saved.rfind('\n', at);
    const int line = static_cast<int>(std::count(saved.begin(), saved.begin() + static_cast<long>(at), '\n'));
    const int column = static_cast<int>(lineStart == std::string::npos ? at : at - lineStart - 1);
    EXPECT_EQ(line, c.wantLine) << c.name;
    EXPECT_EQ(column, c.wantColumn) << c.name;
    EndEditorAfter(nullptr);
  }
}

// "FoundFix" 1: a match far below comes up on the screen row the caret stood on, instead
// of the context rows at the top.
TEST_F(SearchWindow, WithFoundFixOneTheMatchKeepsTheCaretsScreenRow) {
  KeptEnvValue fix("FoundFix", 1);
  const std::string path = TempPath("tw-found-fix.txt");
  files_.push_back(path);
  std::string text;
  for (int i = 0; i < 300; ++i) text += i == 200 ? "hay needle\r\n" : "hay hay\r\n";
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  for (int i = 0; i < 8; ++i) CommandDone(CMD_CURSOR_DOWN);
  const POINT before = Caret();
  HWND dialog = SearchWithFindDialog(L"needle");
  ASSERT_NE(dialog, nullptr);
  const POINT found = CaretMovedFrom(before);
  EXPECT_NE(found.x, before.x) << "the search did not reach the match";
  EXPECT_EQ(found.y, before.y) << "the match was scrolled to another screen row";
  EndEditorAfter(dialog);
}

// A close sent from another process while a replace all runs arrives inside the run's look
// into the queue: the run stops there and reports what it replaced, and the window stays
// with no save question over a document replaced in part.
TEST_F(SearchWindow, ACloseSentDuringAReplaceAllStopsTheRunAndKeepsTheWindow) {
  std::string path = TempPath("tw-replace-close.txt");
  files_.push_back(path);
  constexpr int kLines = 20000;
  std::string text;
  for (int i = 0; i < kLines; ++i) text += "cat and cat\r\n";
  WriteFileText(path, text);
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const DWORD pid = editor_.pi.dwProcessId;
  HWND dialog = PressInReplaceDialog(pid, frame_, L"cat", L"dog", SEARCHDLG_REPLACE_ALL, false);
  ASSERT_NE(dialog, nullptr) << "command 65 opened no replace dialog";
  BoxMatch running;
  running.item = 242;   // the progress box's count
  SeenBox progress = WaitForBoxOf(pid, running, kWaitMs);
  ASSERT_NE(progress.window, nullptr) << "no progress box came for the replace all";
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(frame_, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
  BoxMatch report;
  report.part = L"items was replaced";
  SeenBox said = AnswerBoxOf(pid, IDOK, report, kWaitMs);
  ASSERT_NE(said.window, nullptr) << "the run reported no count;" << BoxesShownBy(pid);
  // The count stands in front of the words.
  const std::wstring& words = said.text;
  size_t end = words.find(L" items was replaced");
  size_t start = end;
  while (start > 0 && iswdigit(words[start - 1])) --start;
  ASSERT_LT(start, end) << "no count in: " << said.Text();
  const unsigned replaced = static_cast<unsigned>(wcstoul(words.c_str() + start, nullptr, 10));
  EXPECT_LT(replaced, 2u * kLines) << "the run went on to the end";
  EXPECT_TRUE(IsWindow(frame_)) << "the window closed under the run";
  EXPECT_EQ(editor_.Wait(0), static_cast<DWORD>(STILL_ACTIVE));
  // The document stays replaced in part: the editor goes without the save question.
  if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  Command(CMD_QUIT_UNASKED);
  EXPECT_NE(editor_.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the editor did not end";
  frame_ = nullptr;
}
