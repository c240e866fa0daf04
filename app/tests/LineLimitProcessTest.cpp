// A real editor on a file longer than the line limit, as a new user meets it: the load
// stops at the limit and says so; the document is read-only and its title says that not
// all lines are loaded; typing is refused; Ctrl+S refuses to write the document over its
// file (which stays byte for byte as it was) and says how many lines are missing; Save As
// writes the loaded lines under the new name; with the limit raised the file loads whole.
// Many lines take time in proportion: a file of empty lines opens about as fast as one of
// one-letter lines.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "app/tests/RealEditorAnswers.h"
#include "dialogs/EnvironmentDialog.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kLoadMs = 120000;   // a 15 MB file under a loaded machine

// The first `lines` lines of the test file.
std::string Lines(int lines) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(lines) * 13);
  char line[32];
  for (int i = 0; i < lines; ++i) {
    snprintf(line, sizeof line, "line%07d\r\n", i);
    bytes += line;
  }
  return bytes;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

TEST(LineLimitProcess, ACutDocumentIsReadOnlyAndNeverWrittenOverItsFile) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "MaxLine", 1000000);
  const std::string path = TempFolderPath() + "tw-line-limit.txt";
  const std::string savedAs = TempFolderPath() + "tw-line-limit-saved.txt";
  DeleteFileA(savedAs.c_str());
  const std::string whole = Lines(1200000);
  ASSERT_TRUE(WriteAll(path, whole));
  WIN32_FILE_ATTRIBUTE_DATA before = {};
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before));

  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
    const std::string notice = AnswerBox(editor, "Line count reached limit.");
    ASSERT_NE("", notice) << "no notice of the limit: " << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(WaitTitleHolds(editor.frame, L"(Not all lines loaded)", kLoadMs))
        << "title: " << TitleText(editor.frame);
    EXPECT_NE(TitleOf(editor.frame).find(L"(readonly)"), std::wstring::npos);

    // Typing goes nowhere: the document is read-only.
    PostMessageW(editor.text, WM_CHAR, 'Z', 0);
    EXPECT_NE("", AnswerBox(editor, "Can not edit at read only mode.")) << "typing was not refused";
    EXPECT_EQ(TitleOf(editor.frame).find(L"(updated)"), std::wstring::npos) << "the document was changed";

    // Ctrl+S says why it does not write, and the file stays as it was.
    editor.Post(CMD_SAVE);
    const std::string refusal = AnswerBox(editor, "lines of this file are not in the document");
    ASSERT_NE("", refusal) << "Ctrl+S did not refuse: " << WindowsOfProcess(editor.editor);
    EXPECT_NE(refusal.find("200,010 lines"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("[Editable Maximum line count]"), std::string::npos) << refusal;
    WIN32_FILE_ATTRIBUTE_DATA after = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(0, CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime)) << "the file was written";
    EXPECT_TRUE(ReadFileBytes(path) == whole) << "the file on disk changed";

    // Save As writes what the document holds under the new name, which it takes.
    editor.Post(CMD_SAVE_AS);
    ASSERT_TRUE(AnswerSaveDialog(editor, savedAs)) << "no save dialog: " << WindowsOfProcess(editor.editor);
    const std::string loaded = Lines(999990);
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(savedAs) == loaded; }, kLoadMs))
        << "Save As wrote " << ReadFileBytes(savedAs).size() << " bytes, not the " << loaded.size() << " loaded";
    EXPECT_TRUE(WaitTitleHolds(editor.frame, L"tw-line-limit-saved.txt", RunningEditor::kWaitMs));
    // The title names the new file before the save has ended (the end's own steps, the
    // recent documents among them, come first): the tag's going is waited for.
    EXPECT_TRUE(WaitFor([&] { return TitleOf(editor.frame).find(L"(Not all lines loaded)") == std::wstring::npos; },
                        RunningEditor::kWaitMs))
        << "the new file holds all of the document: " << TitleText(editor.frame);
    EXPECT_TRUE(ReadFileBytes(path) == whole) << "Save As changed the file the document came from";

    // Still at the limit: a line break at the end finds no row, and only the notice comes
    // (no report of a broken undo history); typed into a line, cut and undone, all comes
    // back.
    editor.Command(CMD_BOTTOM_OF_FILE);
    editor.Post(CMD_RETURN);
    EXPECT_NE("", AnswerBox(editor, "Line count reached limit.")) << "a line break at the limit was not told";
    // Refused, the break changed nothing: the document is not "(updated)" and has no step to
    // undo (an undone step would leave the state just saved).
    EXPECT_EQ(TitleOf(editor.frame).find(L"(updated)"), std::wstring::npos)
        << "the refused line break marked the document: " << TitleText(editor.frame);
    editor.Command(CMD_UNDO);
    EXPECT_EQ(TitleOf(editor.frame).find(L"(updated)"), std::wstring::npos)
        << "the refused line break left a step to undo: " << TitleText(editor.frame);
    editor.Command(CMD_TOP_OF_FILE);
    // Sent, as the commands after it are: a posted key is overtaken by them (the title's
    // "(updated)" did not tell it had landed: under load it came after the save, and the
    // window closed with a question).
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(editor.text, WM_CHAR, 'Z', 0, SMTO_NORMAL, 10000, &answer);
    EXPECT_TRUE(WaitTitleHolds(editor.frame, L"(updated)", RunningEditor::kWaitMs)) << TitleText(editor.frame);
    editor.Command(CMD_CUT_LINE);
    editor.Command(CMD_UNDO);
    editor.Command(CMD_UNDO);
    EXPECT_EQ(FindWindowW(nullptr, L"DebugMessage"), nullptr) << "an internal error was reported";
    editor.Command(CMD_SAVE);
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(savedAs) == loaded; }, RunningEditor::kWaitMs))
        << "typed, cut and undone, the document is not what it was";
    EXPECT_EQ(FindWindowW(nullptr, L"DebugMessage"), nullptr) << "an internal error was reported";
    // Saved, a refused line break leaves nothing to ask about on closing.
    editor.Command(CMD_BOTTOM_OF_FILE);
    editor.Post(CMD_RETURN);
    EXPECT_NE("", AnswerBox(editor, "Line count reached limit.")) << "a line break at the limit was not told";
    editor.Close();
    // A question still standing would take the next start's file.
    ASSERT_NE(editor.editor.Wait(0), STILL_ACTIVE)
        << "the editor did not end: " << TitleText(editor.frame) << " " << BoxTextsOf(editor.editor.pi.dwProcessId);
  }

  // With the limit raised the same file loads whole, without a notice.
  kept.Write("Env", "MaxLine", 2000000);
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path)));
    ASSERT_TRUE(WaitTitleHolds(editor.frame, L"tw-line-limit.txt", kLoadMs));
    EXPECT_EQ(TitleOf(editor.frame).find(L"(Not all lines loaded)"), std::wstring::npos);
    EXPECT_EQ(TitleOf(editor.frame).find(L"(readonly)"), std::wstring::npos);
    EXPECT_EQ(FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0), nullptr) << "a box came";
    editor.Close();
  }
  DeleteFileA(path.c_str());
  DeleteFileA(savedAs.c_str());
}

// The notice's advice followed in the editor itself: the limit raised on the Environment
// page of the environment dialog, OK, Reload, and the document holds the whole file.
TEST(LineLimitProcess, TheLimitRaisedInTheDialogLetsAReloadLoadTheWholeFile) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "MaxLine", 100000);   // the least the page offers
  kept.Write("Env", "PreSelect", ENV_PAGE_ENVIRONMENT);
  const std::string path = TempFolderPath() + "tw-line-limit-reload.txt";
  ASSERT_TRUE(WriteAll(path, Lines(120000)));

  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
  ASSERT_NE("", AnswerBox(editor, "Line count reached limit.")) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitTitleHolds(editor.frame, L"(Not all lines loaded)", kLoadMs)) << TitleText(editor.frame);
  // Every row past the limit is refused, but the notice comes once (looked for a little
  // while: a second one came from the layout that follows the load).
  const DWORD pid = editor.editor.pi.dwProcessId;
  if (HWND again = FindWindowOf(pid, L"#32770", 2000)) {
    ADD_FAILURE() << "a second box: " << ReadBox(again).Text();
    PostMessageW(again, WM_COMMAND, IDOK, 0);
  }

  editor.Post(CMD_ENVIRONMENT);
  HWND dialog = nullptr, page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, RunningEditor::kWaitMs))
      << "Other > Environment... opened no dialog: " << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 1086)) != nullptr; }, RunningEditor::kWaitMs))
      << "the Environment page with \"Editable Maximum line count\"";
  EXPECT_EQ(10u, GetDlgItemInt(page, 1086, nullptr, FALSE)) << "the page shows the limit in ten thousands";
  SetDlgItemInt(page, 1086, 20, FALSE);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  // Other editors take the limit at their next start; this one at once.
  EXPECT_NE("", AnswerBox(editor, "for Activating setup")) << "no notice for the other editors";
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, RunningEditor::kWaitMs)) << "OK closed the dialog";
  // The dialog's window goes before the editor saves.
  EXPECT_TRUE(WaitFor(
      [] {
        HKEY env = OpenSettingsKey("Env", 0);
        const DWORD limit = ReadSettingDword(env, "MaxLine", 0);
        CloseSettingsKey(env);
        return limit == 200000;
      },
      RunningEditor::kWaitMs))
      << "the raised limit saved";

  editor.Post(CMD_RELOAD);
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::wstring title = TitleOf(editor.frame);
        return title.find(L"(Not all lines loaded)") == std::wstring::npos && title.find(L" [Loading") == std::wstring::npos;
      },
      kLoadMs))
      << "reloaded under the raised limit, the title still says lines are missing: " << TitleText(editor.frame);
  HWND box = FindWindowOf(pid, L"#32770", 0);
  EXPECT_EQ(box, nullptr) << "a box came: " << (box ? ReadBox(box).Text() : "") << "; " << TitleText(editor.frame);
  EXPECT_EQ(TitleOf(editor.frame).find(L"(readonly)"), std::wstring::npos) << TitleText(editor.frame);
  editor.Close();
}

// A paste that would carry the document past the limit: the notice comes once, no internal
// error, and the lines the document held stay whole and in order; no more rows than the
// limit reach the file.
TEST(LineLimitProcess, APasteAcrossTheLimitIsToldAndKeepsTheDocument) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "MaxLine", 100000);
  const std::string path = TempFolderPath() + "tw-line-limit-paste.txt";
  const std::string savedAs = TempFolderPath() + "tw-line-limit-paste-saved.txt";
  DeleteFileA(savedAs.c_str());
  const std::string whole = Lines(99980);  // the limit keeps ten rows in reserve: this loads whole
  ASSERT_TRUE(WriteAll(path, whole));
  std::wstring pasted;
  for (int i = 0; i < 20; ++i) pasted += L"pasted" + std::to_wstring(i) + L"\r\n";
  ASSERT_TRUE(PutOnClipboard(pasted));
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(WaitTitleHolds(editor.frame, L"tw-line-limit-paste.txt", kLoadMs)) << TitleText(editor.frame);
    ASSERT_TRUE(editor.Loaded());
    editor.Command(CMD_BOTTOM_OF_FILE);
    editor.Post(CMD_PASTE);
    EXPECT_NE("", AnswerBox(editor, "Line count reached limit.")) << "the paste met the limit without a word: "
                                                                 << WindowsOfProcess(editor.editor);
    EXPECT_EQ(FindWindowW(nullptr, L"DebugMessage"), nullptr) << "an internal error was reported";
    editor.Post(CMD_SAVE_AS);
    ASSERT_TRUE(AnswerSaveDialog(editor, savedAs)) << "no save dialog: " << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(WaitTitleHolds(editor.frame, L"tw-line-limit-paste-saved.txt", kLoadMs)) << TitleText(editor.frame);
    std::string saved;
    WaitFor([&] { return (saved = ReadFileBytes(savedAs)).size() > whole.size(); }, kLoadMs);
    EXPECT_TRUE(saved.compare(0, whole.size(), whole) == 0) << "the document's own lines did not stay whole";
    size_t rows = 0;
    for (char c : saved) rows += c == '\n';
    EXPECT_LE(rows, 100000u) << "more rows than the limit were written";
    EXPECT_GT(saved.size(), whole.size()) << "nothing of the paste went in";
    EXPECT_EQ(FindWindowW(nullptr, L"DebugMessage"), nullptr) << "an internal error was reported";
    editor.Close();
  }
  DeleteFileA(path.c_str());
  DeleteFileA(savedAs.c_str());
}

// The notice of a load cut at the limit is up when the window is told to close (a program
// that ends it, the session's end): the box is answered, the window closes, nothing crashes.
TEST(LineLimitProcess, AWindowClosedWhileTheNoticeIsUpEndsCleanly) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "MaxLine", 100000);
  const std::string path = TempFolderPath() + "tw-line-limit-close.txt";
  ASSERT_TRUE(WriteAll(path, Lines(99995)));
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
    HWND box = editor.DialogWith(L"Line count reached limit.");
    ASSERT_NE(box, nullptr) << "no notice of the limit: " << WindowsOfProcess(editor.editor);
    PostMessageW(editor.frame, WM_CLOSE, 0, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, RunningEditor::kWaitMs));
    // The close that came while the box was up may be dropped; one more ends the window.
    if (IsWindow(editor.frame)) PostMessageW(editor.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, editor.editor.Wait(RunningEditor::kWaitMs)) << "the editor did not end cleanly: "
                                                               << WindowsOfProcess(editor.editor);
  }
  DeleteFileA(path.c_str());
}

// From the start to a window that answers with the whole file laid out; -1 past 40 s.
long OpenTime(const std::string& path, const std::string& name) {
  RunningEditor editor;
  const DWORD start = GetTickCount();
  if (!editor.Start(Wide(path)) || !WaitTitleHolds(editor.frame, Wide(name), 40000)) return -1;
  // The layout for the window's width runs on the window's thread: the command waits for it.
  editor.Command(CMD_BOTTOM_OF_FILE);
  const long ms = static_cast<long>(GetTickCount() - start);
  editor.Close();
  return editor.editor.Wait(15000) == 0 ? ms : -1;
}

// Each empty line laid out again walked back over all the empty rows before it in its
// page (a page holds any number of them): 160,000 empty lines took 20 s.
TEST(LineLimitProcess, AFileOfEmptyLinesOpensAsFastAsOneOfOneLetterLines) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const int lines = 200000;
  std::string empty, letters;
  for (int i = 0; i < lines; ++i) {
    empty += "\r\n";
    letters += "a\r\n";
  }
  const std::string emptyPath = TempFolderPath() + "tw-empty-lines.txt";
  const std::string letterPath = TempFolderPath() + "tw-letter-lines.txt";
  ASSERT_TRUE(WriteAll(emptyPath, empty));
  ASSERT_TRUE(WriteAll(letterPath, letters));
  const long letterMs = OpenTime(letterPath, "tw-letter-lines.txt");
  const long emptyMs = OpenTime(emptyPath, "tw-empty-lines.txt");
  ASSERT_GT(letterMs, 0);
  ASSERT_GT(emptyMs, 0) << "the file of empty lines did not open in 40 s";
  // Twice the time, and a second for a loaded machine's start.
  EXPECT_LE(emptyMs, 2 * letterMs + 1000) << "empty lines " << emptyMs << " ms, one-letter lines " << letterMs << " ms";
  DeleteFileA(emptyPath.c_str());
  DeleteFileA(letterPath.c_str());
}

}  // namespace
