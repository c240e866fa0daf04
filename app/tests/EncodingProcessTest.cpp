// A real editor asks which encoding a file is in when its bytes fit more than one (the
// Auto sense dialog, answered here as its user would), and a save that could not write
// every character in the document's encoding reports the line that lost one, or asks
// before it reloads the document. A document whose load changed bytes of its file says so
// in its title and is saved over that file only when the user says Yes to the question
// that names what changes.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "config/CommandNumbers.h"
#include "files/EncodingKinds.h"
#include "files/FileDialogIds.h"
#include "files/tests/FileTestUtil.h"
#include "platform/Messages.h"
#include "window/tests/RunningEditor.h"

namespace {

// The index of the encoding kind in the Auto sense list, or -1.
int ItemOfKind(HWND list, int kind) {
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if ((SendMessageW(list, LB_GETITEMDATA, i, 0) & 0xFF) == kind) return i;
  return -1;
}

TEST(EncodingProcess, BytesThatFitTwoEncodingsAskWhichOne) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  // "\xB0\xA1" is one kanji in EUC-JP and two half-width katakana in Shift-JIS.
  const std::string path = TempFolderPath() + "tw-ambiguous.txt";
  const std::string bytes = "first\r\n\xB0\xA1\xB0\xA1\xB0\xA1\r\nlast\r\n";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
  HWND dialog = editor.DialogWith(L"Encoding when cancel");
  ASSERT_NE(dialog, nullptr) << "the load did not ask: " << WindowsOfProcess(editor.editor);
  HWND list = GetDlgItem(dialog, IDC_SENSE_LIST);
  ASSERT_GE(ItemOfKind(list, ENC_SJIS), 0) << ReadBox(dialog).Text();
  const int euc = ItemOfKind(list, ENC_EUCJP);
  ASSERT_GE(euc, 0) << ReadBox(dialog).Text();
  // The user picks EUC-JP: the document is read as EUC-JP, which the title says.
  SendMessageW(list, LB_SETCURSEL, euc, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  auto encoding = [&] {
    DWORD_PTR kind = 0;
    SendMessageTimeoutW(editor.text, WMX_QUERY_ENCODING, 0, 0, SMTO_ABORTIFHUNG, 5000, &kind);
    return static_cast<int>(kind);
  };
  EXPECT_TRUE(WaitFor([&] { return encoding() == ENC_EUCJP; }, RunningEditor::kWaitMs))
      << "the document is in encoding " << encoding() << ", " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0), nullptr)
      << "the reload in the encoding just picked asked again: " << WindowsOfProcess(editor.editor);
  editor.Close();
  DeleteFileA(path.c_str());
}

// UTF-8 kana (E3 81 xx) are valid Shift-JIS pairs as well, but what they read as in
// Shift-JIS is rare kanji: the common characters decide, and the file opens as UTF-8
// without the question.
TEST(EncodingProcess, Utf8KanaAndAsciiOpenAsUtf8WithoutAsking) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  // A name of its own each run: a file in the history reopens in its last encoding, undetected.
  const std::string path = TempFolderPath() + "tw-utf8-kana-" + std::to_string(GetTickCount()) + ".txt";
  // "hello こんにちは world" a line: every byte of it also fits Shift-JIS.
  const std::string line = "hello \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF world\r\n";
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += line;
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
  auto encoding = [&] {
    DWORD_PTR kind = 0;
    SendMessageTimeoutW(editor.text, WMX_QUERY_ENCODING, 0, 0, SMTO_ABORTIFHUNG, 5000, &kind);
    return static_cast<int>(kind);
  };
  const DWORD pid = editor.editor.pi.dwProcessId;
  // The question would stand while the first load ends: the bound of that wait is the
  // time a load of five lines takes at most on a loaded machine.
  BoxMatch question;
  question.part = L"Encoding when cancel";
  EXPECT_EQ(WaitForBoxOf(pid, question, 5000).window, nullptr) << "the load asked: " << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded()) << WindowsOfProcess(editor.editor);
  EXPECT_EQ(encoding(), ENC_UTF8);
  editor.Close();
  DeleteFileA(path.c_str());
}

TEST(EncodingProcess, TheLoadReportsJumpsGoToTheirProblem) {
  // Each section's jump takes the caret to its problem's line: neither the open's caret at
  // the top nor the file history's place (the same file was left on line 1 before) takes
  // it back.
  struct Case {
    const char* name;
    const wchar_t* options;   // before the file's name
    std::string bytes;
    const wchar_t* section;
    int button;
    int line;
  } cases[] = {
      {"a converted NUL", L"", std::string("one\r\ntwo\r\nthree\r\nfo\0ur\r\nfive\r\n", 30), L"Convert NULL character",
       IDC_REPORT_JUMP_CONVERTED, 4},
      {"a byte pair Shift-JIS lacks", L"/fs ", "one\r\ntwo\r\nth\x81\x7free\r\nfour\r\n",
       L"Character convert error at load file.", IDC_REPORT_JUMP_ILLEGAL, 3},
      {"an LF among CR+LF", L"", "one\r\ntwo\r\nthree\r\nfour\r\nfive\nsix\r\n", L"There is mixed return code in file.",
       IDC_REPORT_JUMP_MIXED, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareEditorSettings();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    KeptValues kept;
    kept.Write("Env", "OpenEncodeWarning", 0x11);   // errors, NULs and mixed line ends
    const std::string path = TempFolderPath() + "tw-report.txt";
    ASSERT_TRUE(WriteWholeFile(path, c.bytes));
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(c.options + (L"\"" + Wide(path) + L"\""))) << WindowsOfProcess(editor.editor);
    HWND report = editor.DialogWith(c.section);
    ASSERT_NE(report, nullptr) << "the load said nothing: " << WindowsOfProcess(editor.editor);
    ASSERT_NE(GetDlgItem(report, c.button), nullptr) << "the report offers no jump " << c.button;
    PostMessageW(report, WM_COMMAND, c.button, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(report); }, RunningEditor::kWaitMs)) << "the report stayed";
    // The report is the load's last step: the caret stands where the load left it. Its
    // height is read before the rows are measured (which moves the caret).
    const int jumpedY = editor.CaretY();
    editor.Measure();
    ASSERT_GT(editor.pitch, 0);
    EXPECT_EQ((jumpedY - editor.topY) / editor.pitch + 1, c.line) << "the jump left the caret at y " << jumpedY;
    editor.Close();
    DeleteFileA(path.c_str());
  }
}

TEST(EncodingProcess, ASaveThatLosesACharacterReportsItsLineOrAsksBeforeItReloads) {
  // With ConvertCharsetPrompt on, the report's jump takes the caret to the line whose
  // character the file could not hold; off, the user is asked before a reload throws away
  // that character and the undo history, and No keeps them.
  struct Case {
    DWORD convertCharsetPrompt;
    const wchar_t* dialog;
    WPARAM answer;
  } cases[] = {{1, L"Character convert error at Save file.", IDOK}, {0, L"Reload file?", IDNO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.convertCharsetPrompt ? "ConvertCharsetPrompt on" : "ConvertCharsetPrompt off");
    PrepareEditorSettings();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    KeptValues kept;
    kept.Write("Env", "ConvertCharsetPrompt", c.convertCharsetPrompt);
    const std::string path = TempFolderPath() + "tw-lossy.txt";
    ASSERT_TRUE(WriteWholeFile(path, "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\n"));
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(editor.Loaded());
    editor.Measure();
    // An e acute, which Shift-JIS has no form of, pasted into the fifth line.
    ASSERT_TRUE(PutOnClipboard(L"caf\u00E9"));
    for (int i = 0; i < 4; ++i) editor.Command(CMD_CURSOR_DOWN);
    editor.Command(CMD_PASTE);
    editor.Command(CMD_TOP_OF_FILE);
    ASSERT_TRUE(editor.CaretReaches(1));
    editor.Post(CMD_SAVE);
    // With the prompt on, first the question before the write: save with the character
    // replaced.
    if (c.convertCharsetPrompt) {
      HWND lost = editor.DialogWith(L"Maybe lost character.");
      ASSERT_NE(lost, nullptr) << WindowsOfProcess(editor.editor);
      PostMessageW(lost, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(WaitFor([&] { return !IsWindow(lost); }, RunningEditor::kWaitMs)) << "the question stayed";
    }
    HWND after = editor.DialogWith(c.dialog);
    ASSERT_NE(after, nullptr) << "the save did not tell: " << WindowsOfProcess(editor.editor);
    PostMessageW(after, WM_COMMAND, c.answer, 0);
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(path) == "one\r\ntwo\r\nthree\r\nfour\r\ncaf?five\r\nsix\r\n"; },
                        RunningEditor::kWaitMs))
        << ReadFileBytes(path);
    if (c.convertCharsetPrompt) {
      EXPECT_TRUE(editor.CaretReaches(5)) << "the jump left the caret on line " << editor.CaretLine();
    } else {
      EXPECT_TRUE(editor.CaretReaches(1)) << "No moved the caret to line " << editor.CaretLine();
    }
    // Nothing more is asked (the report is no prelude to the reload question), and the
    // document still holds the character the file lacks: it stays modified.
    EXPECT_EQ(FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0), nullptr) << WindowsOfProcess(editor.editor);
    DWORD_PTR modified = 0;
    ASSERT_TRUE(SendMessageTimeoutW(editor.frame, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, RunningEditor::kWaitMs,
                                    &modified));
    EXPECT_EQ(modified, 1u);
    editor.Post(CMD_QUIT_WITHOUT_SAVING);
    EXPECT_NE(AnswerBoxOf(editor.editor.pi.dwProcessId, IDYES, {}, RunningEditor::kWaitMs).window, nullptr)
        << "the quit question; " << WindowsOfProcess(editor.editor);
    EXPECT_NE(editor.editor.Wait(RunningEditor::kWaitMs), static_cast<DWORD>(STILL_ACTIVE));
    DeleteFileA(path.c_str());
  }
}

TEST(EncodingProcess, ALossyLoadIsSavedOverItsFileOnlyWhenTheUserSaysYes) {
  struct Case {
    const char* name;
    const wchar_t* options;   // before the file's name
    std::string bytes;
    const char* named;        // what the question names
  } cases[] = {
      {"a NUL made a space", L"", std::string("one\r\ntwo\r\nthree\r\nfo\0ur\r\nfive\r\n", 30),
       "1 NUL characters (the first on line 4) became spaces"},
      {"an overlong form in UTF-8", L"", "\xEF\xBB\xBFone\r\ntwo\r\nth\xC0\xAFree\r\nfour\r\n",
       "(the first on line 3) were read as other characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareEditorSettings();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    KeptValues kept;
    kept.Write("Env", "OpenEncodeWarning", 0);   // no report at the load: only the save asks
    const std::string path = TempFolderPath() + "tw-lossy-load.txt";
    ASSERT_TRUE(WriteWholeFile(path, c.bytes));
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(c.options + (L"\"" + Wide(path) + L"\""))) << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(editor.Loaded());
    EXPECT_TRUE(WaitTitleHolds(editor.frame, L"(Not as in the file)", 5000)) << TitleText(editor.frame);
    // No: nothing is written.
    editor.Post(CMD_SAVE);
    BoxMatch match;
    match.part = L"not what the file holds";
    SeenBox question = AnswerBoxOf(editor.editor.pi.dwProcessId, IDNO, match, RunningEditor::kWaitMs);
    ASSERT_NE(question.window, nullptr) << "the save did not ask: " << BoxesShownBy(editor.editor.pi.dwProcessId);
    EXPECT_NE(question.Text().find(c.named), std::string::npos) << question.Text();
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), c.bytes)) << "No wrote the file";
    EXPECT_NE(TitleText(editor.frame).find("(Not as in the file)"), std::string::npos) << TitleText(editor.frame);
    // Yes: the document goes out as it stands, and the title's mark goes.
    editor.Post(CMD_SAVE);
    question = AnswerBoxOf(editor.editor.pi.dwProcessId, IDYES, match, RunningEditor::kWaitMs);
    ASSERT_NE(question.window, nullptr) << "the second save did not ask";
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(path) != c.bytes; }, RunningEditor::kWaitMs)) << "Yes did not save";
    EXPECT_TRUE(WaitFor([&] { return TitleText(editor.frame).find("(Not as in the file)") == std::string::npos; }, 5000))
        << TitleText(editor.frame);
    editor.Close();
    DeleteFileA(path.c_str());
  }
}

}  // namespace
