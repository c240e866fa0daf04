// The document's life on a real editor window of this process: files of each encoding
// opened, changed through the edit engine and saved byte for byte; the save question;
// saves that cannot be written; lossy saves; changes made by other programs; reloads in
// another encoding; renaming.
#include <gtest/gtest.h>

#include "app/tests/DocumentTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/Program.h"
#include "app/Document.h"
#include "app/EditHostFill.h"
#include "app/DocumentIds.h"
#include "app/StartDocument.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "platform/MessageBoxHook.h"
#include "text/Edit.h"
#include "text/Rows.h"
#include "text/TextCheck.h"
#include "config/EnvSettings.h"
#include "text/TextLoad.h"
#include "text/Undo.h"
#include "window/WindowProcs.h"

namespace {

constexpr const char* kRoot = "Software\\TwTestDocument\\";

// Boxes are answered from a list, in order (IDNO once the list is used up); their texts
// are kept.
std::vector<int> g_answers;
std::vector<std::string> g_boxes;

int AnswerBox(HWND, const WCHAR* text, const WCHAR*, UINT) {
  char narrow[2048];
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  g_boxes.push_back(narrow);
  if (g_answers.empty()) return IDNO;
  int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

// Dialogs of the thread (not message boxes) are answered by a timer inside their loop.
int g_dialogAnswer = 0;
int g_dialogsSeen = 0;
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        WCHAR cls[16];
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        ++g_dialogsSeen;
        PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(g_dialogAnswer), 0);
        return FALSE;
      },
      0);
}


bool WriteBytes(const std::string& path, const std::string& bytes) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}


void ShiftFileTime(const std::string& path, int64_t seconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  FILETIME t;
  GetFileTime(file, nullptr, nullptr, &t);
  ULARGE_INTEGER v = {{t.dwLowDateTime, t.dwHighDateTime}};
  v.QuadPart += static_cast<uint64_t>(seconds * 10000000LL);
  t.dwLowDateTime = v.LowPart;
  t.dwHighDateTime = v.HighPart;
  SetFileTime(file, nullptr, nullptr, &t);
  CloseHandle(file);
}

struct DocumentWindow : ::testing::Test {
  std::unique_ptr<EditorInstance> instance;
  PlatformMessageBoxHookFn oldBoxHook = nullptr;
  std::vector<std::string> files;

  void SetUp() override {
    BindSystemRegistryApi();
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestDocument");
    SetSettingsRootPathForTest(kRoot);
    oldBoxHook = SetPlatformMessageBoxHook(AnswerBox);
    g_answers.clear();
    g_boxes.clear();
    instance = std::make_unique<EditorInstance>();
    ConstructEditorInstance(instance.get());
    ASSERT_TRUE(InitAppObject(instance.get()));
    LoadEnvSettings(&instance->config);
    ASSERT_TRUE(RegisterEditorClasses(GetModuleHandleW(nullptr)));
    ASSERT_EQ(CreateMainWindow(instance.get(), SW_SHOWNORMAL, nullptr, 0), 1);
    ASSERT_NE(instance->hwndClient, nullptr);
  }
  void TearDown() override {
    if (instance) {
      FreeStartDocument(instance.get());
      if (instance->hwndFrame && IsWindow(instance->hwndFrame)) DestroyWindow(instance->hwndFrame);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
      ExitInstance(instance.get());
      instance.reset();
    }
    SetPlatformMessageBoxHook(oldBoxHook);
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestDocument");
    for (const std::string& f : files) {
      SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(f.c_str());
    }
  }

  std::string File(const char* name, const std::string& bytes) {
    std::string path = TempFolderPath() + name;
    EXPECT_TRUE(WriteBytes(path, bytes));
    files.push_back(path);
    return path;
  }

  // Opens the file through the open routine and waits for the load to end.
  void Open(const std::string& path, uint8_t encoding = 0) {
    instance->document.request = OpenRequest{};
    instance->document.request.encoding = encoding;
    ASSERT_EQ(BuildEditorCommandLine(instance.get(), ("\"" + path + "\"").c_str(), 0, 0, 0, 0), 1);
    Settle();
    ASSERT_EQ(instance->edit.docKind, 0) << "opened from its file";
  }
  void Settle() {
    for (int i = 0; i < 100000 && instance->pLoad && instance->pLoad->loading; ++i) {
      WaitForSingleObject(instance->hLoadEvent, 100);
      ContinueLoad(instance->pLoad);
      FinishStartDocumentStep(instance.get());
    }
  }
  // The window's own edit engine, as its typing calls it.
  void Type(const char* text) {
    EditState* e = EditingPart(instance.get());
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(InsertStringAtCaret(e, text));
    ASSERT_EQ(instance->edit.modified, 1) << "an edit marks the document modified";
  }
  std::string Row(uint32_t row) {
    char buffer[TEXT_PAGE_BYTES];
    PeekRowBytesReset();
    int n = PeekRowBytes(&instance->doc.text, row, buffer);
    return std::string(buffer, n < 0 ? 0 : static_cast<size_t>(n));
  }
};

struct EncodingCase {
  const char* name;
  std::string before;
  std::string after;   // once "X" is typed at the start of the text
  int kind;
};

// Each file keeps its encoding, its line ends and its byte-order mark through a save.
TEST_F(DocumentWindow, SavesEachEncodingAsItWasRead) {
  const std::string sjis = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8 Shift-JIS text";
  const std::string euc = "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xb4\xc1\xbb\xfa EUC-JP text";
  const std::string utf8 = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86 UTF-8 text";
  const std::string utf16(u8"");
  std::string wide = std::string("\xFF\xFE", 2);
  for (char c : std::string("UTF-16 text\r\nsecond\r\n")) wide += std::string(1, c) + std::string(1, '\0');
  std::string wideAfter = std::string("\xFF\xFE", 2) + std::string("X\0", 2) + wide.substr(2);
  const EncodingCase cases[] = {
      {"sjis.txt", sjis + "\r\n" + sjis + "\r\n", "X" + sjis + "\r\n" + sjis + "\r\n", ENC_SJIS},
      {"euc.txt", euc + "\n" + euc + "\n" + euc + "\n", "X" + euc + "\n" + euc + "\n" + euc + "\n", ENC_EUCJP},
      {"utf8bom.txt", "\xEF\xBB\xBF" + utf8 + "\r\n", "\xEF\xBB\xBF" "X" + utf8 + "\r\n", ENC_UTF8},
      {"utf16.txt", wide, wideAfter, ENC_UTF16LE},
      {"cr.txt", "first\rsecond\rthird\r", "Xfirst\rsecond\rthird\r", ENC_SJIS},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = File(c.name, c.before);
    Open(path);
    EXPECT_EQ(instance->edit.encodeByte & 0x3F, c.kind);
    Type("X");
    ASSERT_TRUE(SaveCommand(instance.get(), 5));
    EXPECT_EQ(ReadFileBytes(path), c.after);
    EXPECT_EQ(instance->edit.modified, 0);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    // An edit after the save marks the saved document modified again.
    Type("Y");
    ASSERT_TRUE(SaveCommand(instance.get(), 5));
    EXPECT_EQ(instance->edit.modified, 0);
    // The next file goes into the same window: it holds a saved document, so it is closed first.
    ASSERT_TRUE(CloseAndNewDocument(instance.get()));
  }
}

// Closing a changed document asks; No closes and loses nothing on disk, Cancel keeps the
// window and the change, Yes saves first.
TEST_F(DocumentWindow, ClosingAChangedDocumentAsks) {
  std::string path = File("close.txt", "kept line\r\n");
  Open(path);
  Type("changed ");
  g_answers = {IDCANCEL};
  EXPECT_FALSE(CloseEditorWindow(instance.get(), 0));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("close.txt was changed. Save changes ?"), std::string::npos) << g_boxes[0];
  EXPECT_TRUE(IsWindow(instance->hwndFrame)) << "Cancel keeps the window";
  EXPECT_EQ(instance->edit.modified, 1);
  EXPECT_EQ(ReadFileBytes(path), "kept line\r\n");

  g_answers = {IDNO};
  HWND frame = instance->hwndFrame;
  EXPECT_TRUE(CloseEditorWindow(instance.get(), 0));
  EXPECT_EQ(ReadFileBytes(path), "kept line\r\n") << "No writes nothing";
  EXPECT_FALSE(IsWindow(frame)) << "the frame is gone";
  EXPECT_TRUE(CloseEditorWindow(instance.get(), 0)) << "a second close does nothing and succeeds";
}

TEST_F(DocumentWindow, YesInTheCloseQuestionSavesFirst) {
  std::string path = File("closeyes.txt", "line\r\n");
  Open(path);
  Type("new ");
  g_answers = {IDYES};
  EXPECT_TRUE(CloseEditorWindow(instance.get(), 0));
  EXPECT_EQ(ReadFileBytes(path), "new line\r\n");
}

// An empty untitled document that was changed (and changed back) asks only while the
// rule that asks even for those is on (it is, by default).
TEST_F(DocumentWindow, AnEmptyUntitledDocumentAsksOnlyByTheRule) {
  instance->edit.modified = 1;
  g_answers = {IDCANCEL};
  EXPECT_FALSE(CloseEditorWindow(instance.get(), 0));
  EXPECT_EQ(g_boxes.size(), 1u);
  instance->config.live.fields.env.DeleteAtNull[0] |= 2;
  g_boxes.clear();
  EXPECT_TRUE(CloseEditorWindow(instance.get(), 0));
  EXPECT_TRUE(g_boxes.empty());
}

// A save the system refuses reports the system's reason and leaves the file and the
// document as they were.
TEST_F(DocumentWindow, ASaveThatCannotBeWrittenChangesNothing) {
  struct Refusal {
    const char* name;
    const char* reason;
    const char* otherReason;  // what the system may say instead
  };
  for (const Refusal& r : {Refusal{"readonly", "Access denied.", "Access denied."},
                           Refusal{"locked", "Sharing vioration error.", "Access denied."}}) {
    SCOPED_TRACE(r.name);
    std::string path = File((std::string(r.name) + ".txt").c_str(), "original\r\n");
    Open(path);
    Type("lost? ");
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (std::string(r.name) == "readonly") SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    else lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    g_boxes.clear();
    g_answers = {IDABORT};
    EXPECT_FALSE(SaveCommand(instance.get(), 5));
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(path), "original\r\n");
    EXPECT_EQ(instance->edit.modified, 1) << "the document still differs from its file";
    EXPECT_EQ(Row(0), "lost? original");
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_TRUE(g_boxes[0].find(r.reason) != std::string::npos || g_boxes[0].find(r.otherReason) != std::string::npos)
        << g_boxes[0];
    EXPECT_NE(g_boxes[0].find(std::string(r.name) + ".txt"), std::string::npos) << "the box names the file";
    // The next round starts from a clean window.
    instance->edit.modified = 0;
    ASSERT_TRUE(CloseAndNewDocument(instance.get()));
  }
}

// Characters the encoding cannot hold are never dropped in silence: the user is asked,
// and the document stays modified.
TEST_F(DocumentWindow, ALossySaveAsksAndKeepsTheDocumentModified) {
  std::string path = File("lossy.txt", "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n");
  Open(path);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_UTF8);
  // Keep the text, save it as Shift-JIS from now on.
  ReloadWithEncoding(instance.get(), CMD_ENC_SJIS, 1, 1);
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
  EXPECT_EQ(instance->edit.modified, 1);
  g_boxes.clear();
  g_answers = {IDNO};
  SaveCommand(instance.get(), 5);
  ASSERT_FALSE(g_boxes.empty()) << "the user hears of the replaced characters";
  EXPECT_EQ(instance->edit.modified, 1) << "the file is not the document";
  EXPECT_EQ(instance->document.lastSaveLossy, 1);
}

// Another program's change is noticed when the window becomes active, but not within a
// second of the window's own open or save; No remembers the new time, Cancel asks again.
TEST_F(DocumentWindow, NoticesChangesMadeByOtherPrograms) {
  instance->config.live.fields.env.Timestamp = 1;
  std::string path = File("outside.txt", "first\r\n");
  Open(path);
  ShiftFileTime(path, 3600);
  g_dwLastOwnFileTick = GetTickCount();
  EXPECT_EQ(CheckFileChangedOutside(instance.get(), 0), OUTSIDE_NOTHING) << "just after the window's own open";

  g_dwLastOwnFileTick = GetTickCount() - 5000;
  g_dialogsSeen = 0;
  g_dialogAnswer = IDCANCEL;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerDialog);
  EXPECT_EQ(CheckFileChangedOutside(instance.get(), 0), OUTSIDE_CANCELLED);
  EXPECT_EQ(g_dialogsSeen, 1);
  g_dialogAnswer = IDNO;
  EXPECT_EQ(CheckFileChangedOutside(instance.get(), 0), OUTSIDE_NOTHING) << "Cancel: asked again";
  EXPECT_EQ(g_dialogsSeen, 2);
  EXPECT_EQ(CheckFileChangedOutside(instance.get(), 0), OUTSIDE_NOTHING);
  EXPECT_EQ(g_dialogsSeen, 2) << "No: the new time is remembered";

  // Yes reloads the file's new text.
  ASSERT_TRUE(WriteBytes(path, "rewritten\r\n"));
  ShiftFileTime(path, 7200);
  g_dialogAnswer = IDYES;
  EXPECT_EQ(CheckFileChangedOutside(instance.get(), 0), OUTSIDE_RELOADED);
  Settle();
  EXPECT_EQ(Row(0), "rewritten");

  // Before a save: No keeps the other program's file.
  Type("mine ");
  ASSERT_TRUE(WriteBytes(path, "theirs\r\n"));
  ShiftFileTime(path, 9000);
  g_dwLastOwnFileTick = GetTickCount() - 5000;
  g_dialogAnswer = IDNO;
  EXPECT_FALSE(SaveCommand(instance.get(), 5));
  EXPECT_EQ(ReadFileBytes(path), "theirs\r\n");
  g_dialogAnswer = IDYES;
  EXPECT_TRUE(SaveCommand(instance.get(), 5));
  EXPECT_EQ(ReadFileBytes(path), "mine rewritten\r\n");
  KillTimer(nullptr, timer);
}

// Reloading in another encoding gives the file's text read in that encoding.
TEST_F(DocumentWindow, ReloadsInAnotherEncoding) {
  const std::string euc = "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xb4\xc1\xbb\xfa";
  std::string path = File("asjis.txt", euc + "\r\n");
  std::string reference = File("aseuc.txt", euc + "\r\n" + euc + "\r\n" + euc + "\r\n");
  Open(reference);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  std::string asEuc = Row(0);
  ASSERT_TRUE(CloseAndNewDocument(instance.get()));

  Open(path, ENC_SJIS);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
  EXPECT_NE(Row(0), asEuc);
  ReloadWithEncoding(instance.get(), CMD_ENC_EUC, 1, 0);
  Settle();
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  EXPECT_EQ(Row(0), asEuc);
  EXPECT_EQ(instance->edit.modified, 0);

  // The same kind again does nothing; a line-end change marks the document.
  ReloadWithEncoding(instance.get(), CMD_ENC_EUC, 0, 0);
  EXPECT_EQ(instance->edit.modified, 0);
  ReloadWithEncoding(instance.get(), CMD_RETURN_CRLF, 0, 0);
  EXPECT_EQ(instance->edit.modified, 0) << "CR+LF on a CR+LF document";
  ReloadWithEncoding(instance.get(), CMD_RETURN_LF, 0, 0);
  EXPECT_EQ(instance->edit.modified, 1);
  EXPECT_EQ(instance->edit.encodeByte & 0xC0, 0x40);
  ReloadWithEncoding(instance.get(), CMD_BOM, 0, 0);
  EXPECT_EQ(instance->edit.bom, 0) << "no byte-order mark for EUC";
}

TEST_F(DocumentWindow, RenamesTheDocumentAndItsFile) {
  std::string target = TempFolderPath() + "renamed-untitled.txt";
  DeleteFileA(target.c_str());
  files.push_back(target);
  ASSERT_TRUE(RenameDocumentFile(instance.get(), target.c_str(), 0, 0));
  EXPECT_EQ(instance->edit.docKind, 1) << "no file of that name: a new document";
  EXPECT_EQ(instance->edit.modified, 1) << "saved under the name by the next save";

  std::string path = File("rename-me.txt", "text\r\n");
  std::string moved = TempFolderPath() + "renamed-real.txt";
  DeleteFileA(moved.c_str());
  files.push_back(moved);
  instance->edit.modified = 0;
  ASSERT_TRUE(CloseAndNewDocument(instance.get()));
  Open(path);
  std::string other = File("rename-existing.txt", "other\r\n");
  EXPECT_FALSE(RenameDocumentFile(instance.get(), other.c_str(), 1, 0)) << "an existing file is never replaced";
  EXPECT_EQ(ReadFileBytes(other), "other\r\n");
  ASSERT_TRUE(RenameDocumentFile(instance.get(), moved.c_str(), 1, 0));
  EXPECT_EQ(ReadFileBytes(moved), "text\r\n");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_STREQ(instance->edit.docPath, moved.c_str());
}

// Paging through a file opened in parts: the part before a short first part starts at the
// file's start, never before it.
TEST_F(DocumentWindow, PagesThroughAFileOpenedInParts) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  std::string path = File("parts.txt", text);  // 9 bytes a line
  instance->document.request = OpenRequest{};
  instance->document.request.partial = 1;
  instance->document.request.partStart = 27;
  instance->document.request.partLength = 54;
  lstrcpynA(instance->edit.docPath, path.c_str(), sizeof instance->edit.docPath);
  ASSERT_EQ(OpenNamedFile(instance.get(), 0, 0), 1);
  Settle();
  ASSERT_EQ(instance->document.partOfFile, 1);
  EXPECT_EQ(Row(0), "line 03");
  EXPECT_EQ(instance->document.partStart, 27);
  ASSERT_TRUE(LoadPreviousFilePart(instance.get()));
  Settle();
  EXPECT_EQ(instance->document.partStart, 0) << "clamped at the file's start";
  EXPECT_EQ(Row(0), "line 00");
  ASSERT_TRUE(LoadNextFilePart(instance.get()));
  Settle();
  EXPECT_GT(instance->document.partStart, 0);
  EXPECT_EQ(Row(0), "line 0" + std::to_string(instance->document.partStart / 9));
  EXPECT_FALSE(SaveCommand(instance.get(), 3)) << "a part is only ever saved over itself";
}

TEST_F(DocumentWindow, TheFrameShowsTheTitle) {
  std::string path = File("titled.txt", "text\r\n");
  Open(path);
  WCHAR title[256];
  GetWindowTextW(instance->hwndFrame, title, 256);
  EXPECT_STREQ(title, L"titled.txt  - Vessa");
  Type("x");
  UpdateWindowTitle(instance.get());
  GetWindowTextW(instance->hwndFrame, title, 256);
  EXPECT_STREQ(title, L"titled.txt (updated) - Vessa");
}

}  // namespace
