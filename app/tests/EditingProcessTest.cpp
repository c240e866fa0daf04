// Commands and typed characters sent to a real editor reach its edit engine: the window's
// modified flag (what it answers to WMX_QUERY_MODIFIED) follows each edit, and Undo takes
// it back to the saved state; commands that change nothing leave it alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/Messages.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"

namespace {

LRESULT Modified(HWND text) { return SendMessageW(text, WMX_QUERY_MODIFIED, 0, 0); }

TEST(EditingProcess, EditsMarkTheDocumentModifiedAndUndoTakesItBack) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  std::wstring file = WriteTempFile(L"tw_editing.txt", "first line\r\nsecond line\r\n");
  Editor e;
  ASSERT_TRUE(e.Start(L"/; \"" + file + L"\""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  // The document is loaded once the caret can go down to its last line. (Keys typed while it
  // loads are kept and replayed after, so typing is no probe.)
  auto caretY = [&] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<short>(HIWORD(answer));
  };
  bool loaded = false;
  for (int i = 0; i < 200 && !loaded; ++i) {
    SendMessageW(text, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    const short top = caretY();
    SendMessageW(text, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
    loaded = caretY() > top;
    if (!loaded) Sleep(50);
  }
  ASSERT_TRUE(loaded) << "the document never loaded";
  ASSERT_EQ(Modified(text), 0) << "moving the caret is no edit";
  SendMessageW(text, WM_CHAR, 'x', 1);
  ASSERT_EQ(Modified(text), 1) << "a typed character changes the document";
  SendMessageW(text, WM_COMMAND, CMD_UNDO, 0);
  ASSERT_EQ(Modified(text), 0) << "undo of the only edit is the saved state";

  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool edits;
  };
  const Case cases[] = {
      {"a typed character", WM_CHAR, 'q', true},
      {"a typed character outside the code page", WM_CHAR, 0x00E9, true},
      {"Return", WM_COMMAND, CMD_RETURN, true},
      {"the Delete key (re-dispatched as Delete)", WM_COMMAND, CMD_KEY_DELETE, true},
      {"Insert tab", WM_COMMAND, CMD_INSERT_TAB, true},
      {"Delete line", WM_COMMAND, CMD_DELETE_LINE, true},
      {"Date and time", WM_COMMAND, CMD_DATE_AND_TIME, true},
      {"cursor down", WM_COMMAND, CMD_CURSOR_DOWN, false},
      {"select all and copy", WM_COMMAND, CMD_SELECT_ALL, false},
      {"command 0", WM_COMMAND, 0, false},
      {"a number no command has", WM_COMMAND, 7000, false},
  };
  for (const Case& c : cases) {
    SendMessageW(text, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    SendMessageW(text, c.message, c.wParam, 1);
    if (c.wParam == CMD_SELECT_ALL) SendMessageW(text, WM_COMMAND, CMD_COPY, 0);
    EXPECT_EQ(Modified(text), c.edits ? 1 : 0) << c.what;
    if (!c.edits) continue;
    SendMessageW(text, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_EQ(Modified(text), 0) << c.what << ": undo";
    SendMessageW(text, WM_COMMAND, CMD_REDO, 0);
    EXPECT_EQ(Modified(text), 1) << c.what << ": redo";
    SendMessageW(text, WM_COMMAND, CMD_UNDO, 0);
  }
  TerminateProcess(e.pi.hProcess, 0);
  e.Wait(5000);
  DeleteFileW(file.c_str());
}

// An editor started at the end of a pipe takes what comes through it into its document.
TEST(EditingProcess, StandardInputFromAPipeGoesIntoTheDocument) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  std::wstring file = WriteTempFile(L"tw_piped.txt", "");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  Editor e;
  std::wstring line = L"\"" + BinFolder() + L"\\Vessa.exe\" /; \"" + file + L"\"";
  STARTUPINFOW si = {sizeof si};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = read;
  ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, BinFolder().c_str(), &si, &e.pi));
  CloseHandle(read);
  const char text[] = "piped one\r\npiped two\r\nlast";
  DWORD written = 0;
  WriteFile(write, text, sizeof text - 1, &written, nullptr);
  CloseHandle(write);
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  HWND client = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(client, nullptr);
  bool modified = false;
  for (int i = 0; i < 400 && !modified; ++i) {
    modified = Modified(client) == 1;
    if (!modified) Sleep(50);
  }
  ASSERT_TRUE(modified) << "nothing came in from the pipe";
  // The pipe is read in pieces as they come: a save may land between two of them, and the
  // next piece makes the document modified again; saved until all of it is on disk.
  std::string saved;
  for (int i = 0; i < 400 && saved != text; ++i) {
    if (Modified(client) == 1) SendMessageW(client, WM_COMMAND, CMD_SAVE, 0);
    saved = ReadFileBytes(std::string(file.begin(), file.end()));
    if (saved != text) Sleep(50);
  }
  EXPECT_EQ(saved, text);
  TerminateProcess(e.pi.hProcess, 0);
  DeleteFileW(file.c_str());
}

// In TSV mode, Replace All from the replace dialog lays the columns out anew at its end,
// at once: fields it shortened give their column back (the edits alone only widen
// columns, and the deferred layout waits long here), so the next column moves left.
TEST(EditingProcess, ReplaceAllLaysTheTsvColumnsOutAnew) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  // Every automatic width option with the longest delay, put back when the test ends.
  struct TsvAuto {
    DWORD kept = 0;
    TsvAuto() { kept = Swap(0xFF00); }
    ~TsvAuto() { Swap(kept); }
    static DWORD Swap(DWORD value) {
      HKEY env = OpenSettingsKey("Env", 1);
      const DWORD old = ReadSettingDword(env, "TsvAuto", 0);
      WriteSettingDword(env, "TsvAuto", value);
      CloseSettingsKey(env);
      return old;
    }
  } tsvAuto;
  const std::string longField = "a first field of some length";
  std::wstring file = WriteTempFile(L"tw_replace_tsv.txt", "ab\tb\r\nshort\tc\r\n");
  Editor e;
  ASSERT_TRUE(e.Start(L"/; \"" + file + L"\""));
  const DWORD pid = e.pi.dwProcessId;
  HWND frame = FindWindowOf(pid, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  auto caretX = [&] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<short>(LOWORD(answer));
  };
  // The x of the second field of the line, the first field's x and the width of one
  // character.
  int start = 0, oneChar = 0;
  auto secondField = [&](int line, int firstFieldLength) {
    SendMessageW(text, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    for (int i = 0; i < line; ++i) SendMessageW(text, WM_COMMAND, CMD_CURSOR_DOWN, 0);
    start = caretX();
    SendMessageW(text, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
    oneChar = caretX() - start;
    for (int i = 1; i <= firstFieldLength; ++i) SendMessageW(text, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
    return caretX();
  };
  ASSERT_TRUE(WaitFor([&] { return secondField(1, 5) > 0 && oneChar > 0; }, 20000)) << "the document never loaded";
  SendMessageW(text, WM_COMMAND, CMD_TSV_MODE, 0);
  // Replace all from the dialog, as a user fills it; the count box answered.
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    PostMessageW(frame, WM_COMMAND, CMD_REPLACE, 0);
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = DialogOf(pid, L"Replace")) != nullptr; }, 10000)) return false;
    DWORD_PTR answer = 0;
    const std::wstring search(from.begin(), from.end()), replacement(to.begin(), to.end());
    SendMessageTimeoutW(GetDlgItem(dialog, 139), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(search.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(GetDlgItem(dialog, 154), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(replacement.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &answer);
    const int kReplaceAllButton = 155;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kReplaceAllButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kReplaceAllButton)));
    BoxMatch count;
    count.part = L"items was replaced";
    const bool counted = AnswerBoxOf(pid, IDOK, count).window != nullptr;
    DismissBoxesOf(pid, 2000);
    return counted;
  };
  const int longLength = static_cast<int>(longField.size());
  ASSERT_TRUE(replaceAll("ab", longField)) << "no count of the replacements: " << BoxesShownBy(pid);
  ASSERT_GE(secondField(1, 5) - start, longLength * oneChar) << "the long field did not widen its column";
  ASSERT_TRUE(replaceAll(longField, "x")) << "no count of the replacements: " << BoxesShownBy(pid);
  // "short" and one character of room are the widest field left in the first column.
  const int after = secondField(1, 5);
  EXPECT_LE(after - start, 7 * oneChar) << "the second column still stands at x " << after << " (the first at " << start
                                        << ", a character " << oneChar << " px)";
  TerminateProcess(e.pi.hProcess, 0);
  e.Wait(5000);
  DeleteFileW(file.c_str());
}

// Execute program (command 113) opens its dialog over the editor; Cancel closes it.
TEST(EditingProcess, ExecuteProgramOpensItsDialog) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  Editor e;
  ASSERT_TRUE(e.Start(L"/;"));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  HWND client = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(client, nullptr);
  PostMessageW(client, WM_COMMAND, CMD_EXECUTE_PROGRAM, 0);
  SeenBox shown = WaitForBoxOf(e.pi.dwProcessId);
  HWND dialog = shown.window;
  ASSERT_NE(dialog, nullptr) << "no dialog came up;" << BoxesShownBy(e.pi.dwProcessId);
  EXPECT_EQ(shown.Caption(), "Execute program");
  EXPECT_NE(GetDlgItem(dialog, 509), nullptr) << "the command line box";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame);
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitBoxGone(dialog));
  TerminateProcess(e.pi.hProcess, 0);
}

}  // namespace
