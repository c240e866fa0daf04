// The document's life on a real editor window of this process: files of each encoding
// opened, changed through the edit engine and saved byte for byte; the save question;
// saves that cannot be written; lossy saves; changes made by other programs; reloads in
// another encoding; renaming.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "app/tests/DocumentTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "app/Document.h"
#include "window/WindowParts.h"
#include "app/DocumentIds.h"
#include "files/DragDrop.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "window/HistoryContext.h"
#include "window/WindowInput.h"
#include "app/StartDocument.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "platform/tests/Boxes.h"
#include "app/tests/LocalInstance.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "text/TextCheck.h"
#include "config/EnvSettings.h"
#include "text/TextLoad.h"
#include "text/TextSave.h"
#include "platform/ProgressDialog.h"
#include "edit/Undo.h"
#include "edit/CaretPlace.h"
#include "shell/WindowWrappers.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "window/WindowProcs.h"
#include "app/InstanceLife.h"

namespace {


// Dialogs of the thread (message boxes go to the hook) are answered inside their loop, each
// with the answer that stands when it comes, for as long as this stands: a case that ends
// early takes it along, so it answers no dialog of a later case.
struct DialogAnswering {
  int answer;
  BoxScript script;
  explicit DialogAnswering(int first) : answer(first), script({}, Every(&answer)) {}
  size_t Seen() const { return script.Seen().size(); }
  void Stop() { script.Finish(); }

 private:
  // A quit message left in the thread's queue (a destroyed text window posts one) would
  // end a dialog's own loop before it shows, so it goes first.
  static BoxScript::Options Every(int* answer) {
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) printf("(a quit message was waiting in the queue)\n");
    BoxScript::Options options;
    options.each = [answer](HWND dialog) { PressBox(dialog, *answer); };
    return options;
  }
};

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
  // Boxes are answered from a list, in order (IDNO once the list is used up); their texts are kept.
  BoxAnswers boxes{IDNO};
  std::unique_ptr<LocalInstance> local;
  EditorInstance* instance = nullptr;
  std::vector<std::string> files;

  void SetUp() override {
    local = std::make_unique<LocalInstance>(LocalInstance::kAppObject, "TwTestDocument");
    instance = local->get();
    ASSERT_TRUE(local->Ready());
    LoadEnvSettings(&instance->config);
    ASSERT_TRUE(local->OpenWindow());
  }
  void TearDown() override {
    // The window goes first: it may hold the files open.
    local.reset();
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
    ASSERT_EQ(BuildEditorCommandLine(instance, ("\"" + path + "\"").c_str(), 0, 0, 0, 0), 1);
    Settle();
    ASSERT_EQ(instance->edit.docKind, 0) << "opened from its file";
  }
  void Settle() {
    for (int i = 0; i < 100000 && instance->pLoad && instance->pLoad->loading; ++i) {
      WaitForSingleObject(instance->hLoadEvent, 100);
      ContinueLoad(instance->pLoad);
      FinishStartDocumentStep(instance);
    }
  }
  // The messages the window has posted itself.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // The window's own edit engine, as its typing calls it.
  void Type(const char* text) {
    EditState* e = EditingPart(instance);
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
    ASSERT_TRUE(SaveCommand(instance, 5));
    EXPECT_EQ(ReadFileBytes(path), c.after);
    EXPECT_EQ(instance->edit.modified, 0);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    // An edit after the save marks the saved document modified again.
    Type("Y");
    ASSERT_TRUE(SaveCommand(instance, 5));
    EXPECT_EQ(instance->edit.modified, 0);
    // The next file goes into the same window: it holds a saved document, so it is closed first.
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
}

// Close leaves an empty document with the caret where a fresh one has it: the top left,
// the view scrolled fully back, line 1, no wanted column left from the old text.
TEST_F(DocumentWindow, CloseLeavesTheCaretAtTheTopLeftOfAnEmptyView) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i + 1) + "\r\n";
  Open(File("close-caret.txt", text));
  TextView* caret = &instance->caret;
  ASSERT_NE(caret->view, nullptr);
  JumpCaretTo(caret, 150, 6);
  ASSERT_GT(instance->view.topRow, 0u);
  // As a horizontal scroll and a proportional font leave them.
  instance->view.leftColumn = 4;
  instance->view.scrollPixels = 4 * instance->fontSet.charWidth;
  caret->xWant = 77;
  ExecuteCommand(instance, CMD_CLOSE_FILE);
  EXPECT_EQ(instance->doc.store.rowCount, 1u);
  EXPECT_EQ(caret->nRow, 0u);
  EXPECT_EQ(caret->nCol, 0);
  EXPECT_EQ(caret->nLine, 1) << "the line the status bar shows";
  EXPECT_EQ(caret->nWantCol, 0);
  EXPECT_EQ(caret->xWant, 0);
  EXPECT_EQ(caret->nScreenRow, 0);
  EXPECT_EQ(instance->view.topRow, 0u);
  EXPECT_EQ(instance->view.leftColumn, 0);
  EXPECT_EQ(instance->view.scrollPixels, 0);
}

// Closing a changed document asks; No closes and loses nothing on disk, Cancel keeps the
// window and the change, Yes saves first.
TEST_F(DocumentWindow, ClosingAChangedDocumentAsks) {
  std::string path = File("close.txt", "kept line\r\n");
  Open(path);
  Type("changed ");
  boxes.Next({IDCANCEL});
  EXPECT_FALSE(CloseEditorWindow(instance, 0));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Text(0).find("close.txt was changed. Save changes ?"), std::string::npos) << boxes.Text(0);
  EXPECT_TRUE(IsWindow(instance->hwndFrame)) << "Cancel keeps the window";
  EXPECT_EQ(instance->edit.modified, 1);
  EXPECT_EQ(ReadFileBytes(path), "kept line\r\n");

  boxes.Next({IDNO});
  HWND frame = instance->hwndFrame;
  EXPECT_TRUE(CloseEditorWindow(instance, 0));
  EXPECT_EQ(ReadFileBytes(path), "kept line\r\n") << "No writes nothing";
  EXPECT_FALSE(IsWindow(frame)) << "the frame is gone";
  EXPECT_TRUE(CloseEditorWindow(instance, 0)) << "a second close does nothing and succeeds";
}

TEST_F(DocumentWindow, YesInTheCloseQuestionSavesFirst) {
  std::string path = File("closeyes.txt", "line\r\n");
  Open(path);
  Type("new ");
  boxes.Next({IDYES});
  EXPECT_TRUE(CloseEditorWindow(instance, 0));
  EXPECT_EQ(ReadFileBytes(path), "new line\r\n");
}

// An empty untitled document that was changed (and changed back) asks only while the
// rule that asks even for those is on (it is, by default).
TEST_F(DocumentWindow, AnEmptyUntitledDocumentAsksOnlyByTheRule) {
  instance->edit.modified = 1;
  boxes.Next({IDCANCEL});
  EXPECT_FALSE(CloseEditorWindow(instance, 0));
  EXPECT_EQ(boxes.Count(), 1u);
  instance->config.live.fields.env.DeleteAtNull[0] |= 2;
  boxes.Clear();
  EXPECT_TRUE(CloseEditorWindow(instance, 0));
  EXPECT_EQ(boxes.Count(), 0u);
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
    boxes.Clear();
    boxes.Next({IDABORT});
    EXPECT_FALSE(SaveCommand(instance, 5));
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(path), "original\r\n");
    EXPECT_EQ(instance->edit.modified, 1) << "the document still differs from its file";
    EXPECT_EQ(Row(0), "lost? original");
    ASSERT_NE(boxes.Count(), 0u);
    EXPECT_TRUE(boxes.Text(0).find(r.reason) != std::string::npos || boxes.Text(0).find(r.otherReason) != std::string::npos)
        << boxes.Text(0);
    EXPECT_NE(boxes.Text(0).find(std::string(r.name) + ".txt"), std::string::npos) << "the box names the file";
    // The next round starts from a clean window.
    SetWindowModified(instance, 0);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
}

// Characters the encoding cannot hold are never dropped in silence: the user is asked,
// and the document stays modified.
TEST_F(DocumentWindow, ALossySaveAsksAndKeepsTheDocumentModified) {
  std::string path = File("lossy.txt", "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n");
  Open(path);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_UTF8);
  // Keep the text, save it as Shift-JIS from now on.
  ReloadWithEncoding(instance, CMD_ENC_SJIS, 1, 1);
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
  EXPECT_EQ(instance->edit.modified, 1);
  boxes.Clear();
  boxes.Next({IDNO});
  // The question before the write: the replacements are accepted; then the report of the
  // characters replaced, whose jump is taken.
  DialogAnswering timer(IDOK);
  SaveCommand(instance, 5);
  timer.Stop();
  EXPECT_EQ(timer.Seen(), 2u) << "the user hears of the replaced characters";
  EXPECT_EQ(boxes.Count(), 0u) << "no reload question after the report";
  EXPECT_EQ(instance->edit.modified, 1) << "the file is not the document";
  EXPECT_EQ(instance->document.lastSaveLossy, 1);
}

// Before an overwrite touches the file, characters its encoding cannot hold are asked
// about; each answer, and what is on disk afterwards.
TEST_F(DocumentWindow, AnOverwriteAsksFirstAboutCharactersTheEncodingLacks) {
  const std::string original = "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n";
  struct LostCase {
    const char* label;
    DWORD select;            // the dialog's choice: 0 replacements, 1 other encoding, 2 jump
    int button;
    bool saved;
    std::string file;
    int kind;                // the document's encoding afterwards
    int modified;
  } cases[] = {
      {"other encoding", 1, IDOK, true, "caf\xC3\xA9 \xE2\x82\xAC\r\n", ENC_UTF8, 0},
      {"jump", 2, IDOK, false, original, ENC_SJIS, 1},
      {"cancel", 0, IDCANCEL, false, original, ENC_SJIS, 1},
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = File("lost.txt", original);
    Open(path);
    ReloadWithEncoding(instance, CMD_ENC_SJIS, 1, 1);
    ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
    HKEY key = OpenSettingsKey("ConvertEncodeDlg", 1);
    ASSERT_NE(key, nullptr);
    WriteSettingDword(key, "Select", c.select);
    WriteSettingDword(key, "Encode", ENC_UTF8);
    CloseSettingsKey(key);
    MoveCaretTo(&instance->caret, 0, 0, 0);
    boxes.Clear();
    boxes.Next({});
    DialogAnswering timer(c.button);
    EXPECT_EQ(SaveCommand(instance, 5), c.saved);
    timer.Stop();
    EXPECT_EQ(timer.Seen(), 1u) << "asked once, before the write";
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    EXPECT_EQ(ReadFileBytes(path), c.file);
    EXPECT_EQ(instance->edit.encodeByte & 0x3F, c.kind);
    EXPECT_EQ(instance->edit.modified, c.modified);
    if (c.select == 2 && c.button == IDOK) {
      EXPECT_EQ(instance->caret.nRow, 0u);
      EXPECT_EQ(instance->caret.nCol, 3) << "the caret stands on the first character lost";
    }
    SetWindowModified(instance, 0);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
}

// An automatic save never asks and never writes a replacement: a document holding
// characters its encoding lacks stays unsaved.
TEST_F(DocumentWindow, AnAutomaticSaveLeavesALossyDocumentUnsaved) {
  std::string path = File("auto-lost.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n");
  Open(path);
  ReloadWithEncoding(instance, CMD_ENC_SJIS, 1, 1);
  boxes.Clear();
  EXPECT_FALSE(SaveDocument(instance, CMD_SAVE, 1));
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
  EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" "caf\xC3\xA9\r\n");
  EXPECT_EQ(instance->edit.modified, 1);
}

// Every "AutoSaveUpdates" edits the document is saved by itself: into its file (which
// still shows as changed unless "ClearUpdates" says an automatic save counts), or with
// "TempAutoSave" into a copy beside it, the file untouched.
TEST_F(DocumentWindow, EveryFewEditsTheDocumentIsSavedByItself) {
  struct AutoCase {
    const char* label;
    uint16_t clearUpdates;
    uint8_t copyPlace;
    const char* file;       // the file after three typed characters
    const char* copy;       // the copy beside it ("" none)
    int modified;
  } cases[] = {
      {"file", 0, 0, "abcline\r\n", "", 1},
      {"file, counted as saved", 1, 0, "abcline\r\n", "", 0},
      {"copy beside the file", 0, 3, "line\r\n", "abcline\r\n", 1},
  };
  EnvFields& env = instance->config.live.fields.env;
  env.AutoSaveUpdates = 3;
  env.AutoSaveTime = 0;
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.label);
    env.ClearUpdates = c.clearUpdates;
    env.TempAutoSave = c.copyPlace;
    std::string path = File("autosave.txt", "line\r\n");
    std::string copy = path + ".SAV";
    files.push_back(copy);
    DeleteFileA(copy.c_str());
    Open(path);
    Type("a");
    Type("b");
    Pump();
    EXPECT_EQ(ReadFileBytes(path), "line\r\n") << "two edits: not yet";
    ASSERT_TRUE(InsertStringAtCaret(EditingPart(instance), "c"));
    Pump();
    EXPECT_EQ(ReadFileBytes(path), c.file);
    EXPECT_EQ(c.copy[0] ? ReadFileBytes(copy) : std::string(), c.copy);
    EXPECT_EQ(instance->edit.modified, c.modified);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    SetWindowModified(instance, 0);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
  env.AutoSaveUpdates = 0;
  env.ClearUpdates = 0;
  env.TempAutoSave = 0;
}

// With a time set, the requested save waits until the window has been left alone that
// long (timer 4); input in between starts the wait again.
TEST_F(DocumentWindow, TheAutomaticSaveWaitsForTheWindowToBeLeftAlone) {
  EnvFields& env = instance->config.live.fields.env;
  env.AutoSaveUpdates = 2;
  env.AutoSaveTime = 1;
  std::string path = File("autosave-timed.txt", "line\r\n");
  Open(path);
  Type("a");
  Type("b");
  EXPECT_EQ(instance->document.autoSavePending, 1);
  EXPECT_EQ(ReadFileBytes(path), "line\r\n") << "not before the time is up";
  MSG msg;
  for (DWORD start = GetTickCount(); instance->document.autoSavePending && GetTickCount() - start < 15000;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  EXPECT_EQ(instance->document.autoSavePending, 0);
  EXPECT_EQ(ReadFileBytes(path), "abline\r\n");
  EXPECT_EQ(instance->edit.modified, 1) << "the user has not saved it";
  env.AutoSaveUpdates = 0;
  env.AutoSaveTime = 0;
}

// The save event macro of the settings runs before and after the write: before, it may
// change the document (the change is saved) or answer that it did the save itself (then
// nothing is written and the document stays modified).
TEST_F(DocumentWindow, TheSaveEventMacroRunsAroundTheWrite) {
  struct MacroCase {
    const char* macro;
    const char* saved;
    int modified;
  } cases[] = {
      {"if (geteventparam(1) == 0) {\r\n  insert \"M\";\r\n}\r\n", "XMline\r\n", 0},
      {"seteventnotify 1;\r\n", "line\r\n", 1},
  };
  std::string macro = TempFolderPath() + "tw-save-event.mac";
  files.push_back(macro);
  WriteEventMacro(&instance->config, 0, 1 | (1u << (2 + DOCUMENT_EVENT_SAVE - 1)), nullptr, 0);
  WriteEventMacro(&instance->config, DOCUMENT_EVENT_SAVE, 0, macro.c_str(), 0);
  for (const MacroCase& c : cases) {
    SCOPED_TRACE(c.macro);
    ASSERT_TRUE(WriteBytes(macro, c.macro));
    std::string path = File("event.txt", "line\r\n");
    Open(path);
    Type("X");
    SaveCommand(instance, 5);
    EXPECT_EQ(ReadFileBytes(path), c.saved);
    EXPECT_EQ(instance->edit.modified, c.modified);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    instance->edit.modified = 0;
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
  // The flags are cached for every editor: switched off again for those that follow.
  WriteEventMacro(&instance->config, 0, 0, nullptr, 0);
}

// Append save writes the whole document at the end of another file, over an end-of-file
// mark, in the other file's UTF-16 when its mark says so (never a second mark); the
// document, its file and its modified state stay as they were.
TEST_F(DocumentWindow, AppendSaveAddsTheDocumentToAnotherFile) {
  std::string wide = std::string("\xFF\xFE" "A\0\r\0\n\0", 8);
  struct AppendCase {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"append-eof.txt", "first\r\n\x1A", "first\r\nXline\r\n"},
      {"append-plain.txt", "first\r\n", "first\r\nXline\r\n"},
      {"append-empty.txt", "", "Xline\r\n"},
      {"append-wide.txt", wide, wide + std::string("X\0l\0i\0n\0e\0\r\0\n\0", 14)},
  };
  std::string path = File("append-source.txt", "line\r\n");
  Open(path);
  Type("X");
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string other = File(c.name, c.before);
    AppendSaveCommand(instance, other.c_str(), 0);
    EXPECT_EQ(ReadFileBytes(other), c.after);
    EXPECT_EQ(instance->edit.modified, 1) << "the document itself is not saved";
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
  }
  EXPECT_EQ(ReadFileBytes(path), "line\r\n");
  // A file that cannot be opened is reported and not made.
  std::string missing = TempFolderPath() + "no-such-folder\\append.txt";
  AppendSaveCommand(instance, missing.c_str(), 0);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

// What the window's thread made and took down while a save or load ran: the progress box
// of a save ("Saving..."), whether it stood on the screen before it went.
struct ProgressBoxWatch {
  static ProgressBoxWatch* current;
  HHOOK hook = nullptr;
  int made = 0, shownWhenGone = 0, gone = 0;
  std::string caption;
  ProgressBoxWatch() {
    current = this;
    hook = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
  }
  ~ProgressBoxWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    current = nullptr;
  }
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    ProgressBoxWatch* w = current;
    HWND window = reinterpret_cast<HWND>(wParam);
    if (w && code == HCBT_DESTROYWND && GetDlgItem(window, IDC_PROGRESS_COUNTER)) {
      char text[100] = "";
      GetDlgItemTextA(window, IDC_PROGRESS_CAPTION, text, sizeof text);
      w->caption = text;
      w->gone++;
      if (IsWindowVisible(window)) w->shownWhenGone++;
    }
    if (w && code == HCBT_CREATEWND) {
      const CBT_CREATEWNDW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      if (create->lpcs->lpszClass == MAKEINTATOM(32770) || (HIWORD(reinterpret_cast<uintptr_t>(create->lpcs->lpszClass)) &&
                                                            lstrcmpiW(create->lpcs->lpszClass, L"#32770") == 0))
        w->made++;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};
ProgressBoxWatch* ProgressBoxWatch::current = nullptr;

// A save that runs over a second shows "Saving..." over the rows, and takes it down when
// the file is written; a quick save shows nothing. The save's clock is made to run a
// second ahead at each reading, so that a few thousand rows take "long".
TEST_F(DocumentWindow, ASaveOverASecondShowsItsProgressUntilTheFileIsWritten) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\r\n";
  struct SaveCase {
    const char* label;
    const char* file;
    DWORD skew;
    int boxes;
  } cases[] = {{"quick", "quick-save.txt", 0, 0}, {"over a second", "slow-save.txt", 1000, 1}};
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = File(c.file, text);
    Open(path);
    Type("X");
    ProgressBoxWatch watch;
    SkewSaveClock(c.skew);
    ExecuteCommand(instance, CMD_SAVE);
    SkewSaveClock(0);
    EXPECT_EQ(watch.gone, c.boxes);
    EXPECT_EQ(watch.shownWhenGone, c.boxes) << "the box stood on the screen";
    if (c.boxes) {
      EXPECT_EQ(watch.caption, "Saving...");
    }
    EXPECT_EQ(instance->document.saveProgress, nullptr);
    EXPECT_TRUE(IsWindowEnabled(instance->hwndTop ? instance->hwndTop : instance->hwndFrame))
        << "the window takes input again";
    EXPECT_EQ(instance->edit.modified, 0);
    EXPECT_EQ(ReadFileBytes(path), "X" + text);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    SetWindowModified(instance, 0);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
}

// While a file loads in steps the pointer over the text is the wait cursor; once the load
// has ended it is the text's cursor again.
TEST_F(DocumentWindow, TheTextShowsTheWaitCursorWhileAFileLoads) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "a line of the long file, number " + std::to_string(i) + "\r\n";
  const std::string path = File("slow-load.txt", text);
  EnvFields& env = instance->config.live.fields.env;
  const int32_t loadBack = env.LoadBack;
  env.LoadBack = 1;
  instance->document.request = OpenRequest{};
  ASSERT_EQ(BuildEditorCommandLine(instance, ("\"" + path + "\"").c_str(), 0, 0, 0, 0), 1);
  // The cursors the start loads for the window.
  instance->cursors[0] = LoadCursorW(nullptr, IDC_WAIT);
  instance->cursors[1] = LoadCursorW(nullptr, IDC_ARROW);
  instance->cursors[2] = LoadCursorW(nullptr, IDC_IBEAM);
  const HCURSOR wait = instance->cursors[0];
  auto pointer = [&] {
    SetCursor(nullptr);
    SendMessageW(instance->hwndClient, WM_SETCURSOR, reinterpret_cast<WPARAM>(instance->hwndClient),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  ASSERT_TRUE(instance->pLoad && instance->pLoad->loading) << "the load goes on in steps";
  EXPECT_EQ(pointer(), wait);
  Settle();
  env.LoadBack = loadBack;
  ASSERT_FALSE(instance->pLoad && instance->pLoad->loading);
  EXPECT_NE(pointer(), wait) << "the load has ended";
}

// Another program's change is noticed when the window becomes active, but not within a
// second of the window's own open or save; No remembers the new time, Cancel asks again.
TEST_F(DocumentWindow, NoticesChangesMadeByOtherPrograms) {
  instance->config.live.fields.env.Timestamp = 1;
  std::string path = File("outside.txt", "first\r\n");
  Open(path);
  ShiftFileTime(path, 3600);
  g_dwLastOwnFileTick = GetTickCount();
  EXPECT_EQ(CheckFileChangedOutside(instance, 0), OUTSIDE_NOTHING) << "just after the window's own open";

  g_dwLastOwnFileTick = GetTickCount() - 5000;
  DialogAnswering timer(IDCANCEL);
  EXPECT_EQ(CheckFileChangedOutside(instance, 0), OUTSIDE_CANCELLED);
  EXPECT_EQ(timer.Seen(), 1u);
  timer.answer = IDNO;
  EXPECT_EQ(CheckFileChangedOutside(instance, 0), OUTSIDE_NOTHING) << "Cancel: asked again";
  EXPECT_EQ(timer.Seen(), 2u);
  EXPECT_EQ(CheckFileChangedOutside(instance, 0), OUTSIDE_NOTHING);
  EXPECT_EQ(timer.Seen(), 2u) << "No: the new time is remembered";

  // Yes reloads the file's new text.
  ASSERT_TRUE(WriteBytes(path, "rewritten\r\n"));
  ShiftFileTime(path, 7200);
  timer.answer = IDYES;
  EXPECT_EQ(CheckFileChangedOutside(instance, 0), OUTSIDE_RELOADED);
  Settle();
  EXPECT_EQ(Row(0), "rewritten");

  // Before a save: No keeps the other program's file.
  Type("mine ");
  ASSERT_TRUE(WriteBytes(path, "theirs\r\n"));
  ShiftFileTime(path, 9000);
  g_dwLastOwnFileTick = GetTickCount() - 5000;
  timer.answer = IDNO;
  EXPECT_FALSE(SaveCommand(instance, 5));
  EXPECT_EQ(ReadFileBytes(path), "theirs\r\n");
  timer.answer = IDYES;
  EXPECT_TRUE(SaveCommand(instance, 5));
  EXPECT_EQ(ReadFileBytes(path), "mine rewritten\r\n");
  timer.Stop();
}

// Reloading in another encoding gives the file's text read in that encoding.
TEST_F(DocumentWindow, ReloadsInAnotherEncoding) {
  const std::string euc = "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xb4\xc1\xbb\xfa";
  std::string path = File("asjis.txt", euc + "\r\n");
  std::string reference = File("aseuc.txt", euc + "\r\n" + euc + "\r\n" + euc + "\r\n");
  Open(reference);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  std::string asEuc = Row(0);
  ASSERT_TRUE(CloseAndNewDocument(instance));

  // Read as Shift-JIS, the last byte pair is none of its characters: the load reports it,
  // and the report is cancelled.
  DialogAnswering report(IDCANCEL);
  Open(path, ENC_SJIS);
  report.Stop();
  EXPECT_EQ(1u, report.Seen()) << "the load said nothing of the bytes it could not convert";
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
  EXPECT_NE(Row(0), asEuc);
  ReloadWithEncoding(instance, CMD_ENC_EUC, 1, 0);
  Settle();
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  EXPECT_EQ(Row(0), asEuc);
  EXPECT_EQ(instance->edit.modified, 0);

  // The same kind again does nothing; a line-end change marks the document.
  ReloadWithEncoding(instance, CMD_ENC_EUC, 0, 0);
  EXPECT_EQ(instance->edit.modified, 0);
  ReloadWithEncoding(instance, CMD_RETURN_CRLF, 0, 0);
  EXPECT_EQ(instance->edit.modified, 0) << "CR+LF on a CR+LF document";
  ReloadWithEncoding(instance, CMD_RETURN_LF, 0, 0);
  EXPECT_EQ(instance->edit.modified, 1);
  EXPECT_EQ(instance->edit.encodeByte & 0xC0, 0x40);
  ReloadWithEncoding(instance, CMD_BOM, 0, 0);
  EXPECT_EQ(instance->edit.bom, 0) << "no byte-order mark for EUC";
}

// "Keep contents" keeps the edited text under the new encoding: the undo history, recorded
// in the old one, is gone, and the document stays modified even once undo has nothing left.
TEST_F(DocumentWindow, KeepingTheContentsClearsTheUndoHistory) {
  std::string path = File("keep.txt", "text\r\n");
  Open(path, ENC_SJIS);
  Type("typed ");
  ReloadWithEncoding(instance, CMD_ENC_UTF16, 1, 1);
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_UTF16LE);
  EXPECT_EQ(Row(0), "typed text");
  UndoExecute(&instance->undo);
  EXPECT_EQ(Row(0), "typed text") << "nothing to undo";
  EXPECT_EQ(instance->edit.modified, 1);
  ASSERT_TRUE(SaveCommand(instance, 5));
  std::string want("\xFF\xFE", 2);
  for (char c : std::string("typed text\r\n")) want += std::string(1, c) + std::string(1, '\0');
  EXPECT_EQ(ReadFileBytes(path), want);
}

// Tab with the tab-inserts-spaces switch: spaces up to the next stop, and in overwrite
// mode they take the place of a tab the caret stands on; without the switch, overwrite
// steps over that tab. Each is one undo step.
TEST_F(DocumentWindow, TabInsertsSpacesOrATab) {
  struct Case {
    int spaces, overwrite, tsv;
    int column;
    const char* after;
    int caretAfter;
  } cases[] = {
      {1, 0, 0, 1, "a   b\tc", 4},
      {1, 0, 0, 0, "    ab\tc", 4},
      {1, 1, 0, 2, "ab  c", 4},     // the tab under the caret becomes the spaces
      {0, 1, 0, 2, "ab\tc", 3},    // overwrite steps over the tab
      {0, 0, 0, 1, "a\tb\tc", 2},
      {1, 0, 1, 1, "a\tb\tc", 2},  // TSV cells keep their tab character
  };
  std::string path = File("tabs.txt", "ab\tc\r\n");
  Open(path, ENC_SJIS);
  for (const Case& c : cases) {
    ConfigFields& config = instance->config.live.fields.config;
    config.more.TabInsertsSpaces = static_cast<uint8_t>(c.spaces);
    config.TabMode = static_cast<uint8_t>(c.tsv);
    config.TabWidth = 4;
    SetSharedModeValue(instance, c.overwrite);
    MoveCaretTo(&instance->caret, 0, c.column, PLACE_SCROLL);
    SendMessageW(instance->hwndFrame, WM_COMMAND, CMD_INSERT_TAB, 0);
    EXPECT_EQ(Row(0), c.after) << "spaces " << c.spaces << " overwrite " << c.overwrite << " column " << c.column;
    EXPECT_EQ(instance->caret.nCol, c.caretAfter) << c.after;
    if (Row(0) != "ab\tc") {
      UndoExecute(&instance->undo);
      EXPECT_EQ(Row(0), "ab\tc") << "one undo step: " << c.after;
    }
  }
  SetSharedModeValue(instance, 0);
}

// Another window hands this one its file with an encoding kind (command 4096 to the
// frame): the file is read again in that kind.
TEST_F(DocumentWindow, TheFrameReloadsInTheKindAnotherWindowAsks) {
  const std::string euc = "\xb4\xc1\xbb\xfa";
  std::string path = File("handed.txt", euc + "\r\n");
  // The report of the pair that is no Shift-JIS character is cancelled.
  DialogAnswering report(IDCANCEL);
  Open(path, ENC_SJIS);
  report.Stop();
  EXPECT_EQ(1u, report.Seen());
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_SJIS);
  SendMessageW(instance->hwndFrame, WM_COMMAND, CMD_RELOAD_IN_ENCODING, ENC_EUCJP);
  Settle();
  EXPECT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  EXPECT_EQ(instance->edit.encodeByte & 0xC0, 0) << "the line-end bits stay";
  EXPECT_EQ(instance->edit.modified, 0);
}

TEST_F(DocumentWindow, RenamesTheDocumentAndItsFile) {
  std::string target = TempFolderPath() + "renamed-untitled.txt";
  DeleteFileA(target.c_str());
  files.push_back(target);
  ASSERT_TRUE(RenameDocumentFile(instance, target.c_str(), 0, 0));
  EXPECT_EQ(instance->edit.docKind, 1) << "no file of that name: a new document";
  EXPECT_EQ(instance->edit.modified, 1) << "saved under the name by the next save";

  std::string path = File("rename-me.txt", "text\r\n");
  std::string moved = TempFolderPath() + "renamed-real.txt";
  DeleteFileA(moved.c_str());
  files.push_back(moved);
  instance->edit.modified = 0;
  ASSERT_TRUE(CloseAndNewDocument(instance));
  Open(path);
  std::string other = File("rename-existing.txt", "other\r\n");
  EXPECT_FALSE(RenameDocumentFile(instance, other.c_str(), 1, 0)) << "an existing file is never replaced";
  EXPECT_EQ(ReadFileBytes(other), "other\r\n");
  ASSERT_TRUE(RenameDocumentFile(instance, moved.c_str(), 1, 0));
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
  ASSERT_EQ(OpenNamedFile(instance, 0, 0), 1);
  Settle();
  ASSERT_EQ(instance->document.partOfFile, 1);
  EXPECT_EQ(Row(0), "line 03");
  EXPECT_EQ(instance->document.partStart, 27);
  ASSERT_TRUE(LoadPreviousFilePart(instance));
  Settle();
  EXPECT_EQ(instance->document.partStart, 0) << "clamped at the file's start";
  EXPECT_EQ(Row(0), "line 00");
  ASSERT_TRUE(LoadNextFilePart(instance));
  Settle();
  EXPECT_GT(instance->document.partStart, 0);
  EXPECT_EQ(Row(0), "line 0" + std::to_string(instance->document.partStart / 9));
  EXPECT_FALSE(SaveCommand(instance, 3)) << "a part is only ever saved over itself";
}

// The name alone while the window is not the active one, the whole path while it is (a
// window manager makes a new window active).
TEST_F(DocumentWindow, TheFrameShowsTheTitle) {
  std::string path = File("titled.txt", "text\r\n");
  Open(path);
  auto head = [&] {
    const std::string named = GetForegroundWindow() == instance->hwndFrame ? path : std::string("titled.txt");
    return std::wstring(named.begin(), named.end());
  };
  WCHAR title[256];
  GetWindowTextW(instance->hwndFrame, title, 256);
  EXPECT_EQ(std::wstring(title), head() + L"  - Vessa");
  Type("x");
  UpdateWindowTitle(instance);
  GetWindowTextW(instance->hwndFrame, title, 256);
  EXPECT_EQ(std::wstring(title), head() + L" (updated) - Vessa");
}

// A shortcut to a folder opens no file: the window stays empty and the load dialog is
// asked for in that folder.
TEST_F(DocumentWindow, AShortcutToAFolderAsksForAFileThere) {
  ASSERT_TRUE(EnsureOleInitialized());
  std::string folder = TempFolderPath() + "tw_linked_folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string link = TempFolderPath() + "tw_folder.lnk";
  files.push_back(link);
  IShellLinkA* shell = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                         reinterpret_cast<void**>(&shell))));
  shell->SetPath(folder.c_str());
  IPersistFile* file = nullptr;
  shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
  ASSERT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
  file->Release();
  shell->Release();

  lstrcpynA(instance->edit.docPath, link.c_str(), sizeof instance->edit.docPath);
  EXPECT_EQ(OpenNamedFile(instance, 0, 0), 0);
  EXPECT_STREQ(instance->edit.docPath, "");
  EXPECT_STRCASEEQ(instance->currentDirectory, folder.c_str());
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, instance->hwndFrame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(CMD_LOAD));
  RemoveDirectoryA(folder.c_str());
}

// The file history's names in order, as the menu lists them.
std::vector<std::string> HistoryNames(EditorInstance* instance) {
  std::vector<std::string> names;
  HistoryRef list = ShareFileHistory(instance->shared.link.view);
  ShareLock(list);
  for (int i = 0; i < HistoryCount(list); ++i) {
    uint16_t units[1100];
    char name[1100] = "";
    if (HistoryRecordText(HistoryGetAt(list, i), units, 1100) > 0)
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(units), -1, name, sizeof name, nullptr, nullptr);
    names.push_back(name);
  }
  ShareUnlock(list);
  return names;
}

bool Pinned(EditorInstance* instance, int n) {
  HistoryRef list = ShareFileHistory(instance->shared.link.view);
  ShareLock(list);
  uint8_t* rec = HistoryGetAt(list, n);
  bool pinned = rec && (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
  ShareUnlock(list);
  return pinned;
}

// The actions of a recent file's context menu: the pin toggles; "Delete after" removes
// the unpinned files from the chosen one to the end and keeps a pinned one; deleting a
// pinned file asks first.
TEST_F(DocumentWindow, TheHistoryMenuPinsAndDeletesRecentFiles) {
  uint32_t code = 0;
  OpenSharedMemory(&instance->shared.link, &code);
  ASSERT_EQ(code, 0u);
  ASSERT_EQ(OpenHelperSharedMemory(&instance->shared.link, 0), 1);
  ASSERT_NE(instance->shared.link.view, nullptr);
  std::string a = File("hist-a.txt", "a\r\n"), b = File("hist-b.txt", "b\r\n"), c = File("hist-c.txt", "c\r\n");
  for (const std::string& path : {a, b, c}) {
    Open(path);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
  std::vector<std::string> names = HistoryNames(instance);
  ASSERT_GE(names.size(), 3u);
  ASSERT_STRCASEEQ(names[0].c_str(), c.c_str());
  ASSERT_STRCASEEQ(names[1].c_str(), b.c_str());
  ASSERT_STRCASEEQ(names[2].c_str(), a.c_str());

  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 1, HISTCTX_PIN, nullptr), 1);
  EXPECT_TRUE(Pinned(instance, 1));
  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 1, HISTCTX_PIN, nullptr), 1);
  EXPECT_FALSE(Pinned(instance, 1)) << "a second toggle takes the pin off";
  RunHistoryItemAction(instance, 1024 + 1, HISTCTX_PIN, nullptr);

  boxes.Next({IDNO});
  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 0, HISTCTX_DELETE_AFTER, nullptr), 0) << "No keeps them";
  EXPECT_EQ(HistoryNames(instance).size(), names.size());
  boxes.Next({IDYES});
  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 0, HISTCTX_DELETE_AFTER, nullptr), 1);
  names = HistoryNames(instance);
  ASSERT_FALSE(names.empty());
  EXPECT_STRCASEEQ(names[0].c_str(), b.c_str()) << "the pinned file stays";
  for (const std::string& n : names) EXPECT_TRUE(_stricmp(n.c_str(), a.c_str()) && _stricmp(n.c_str(), c.c_str())) << n;

  boxes.Clear();
  boxes.Next({IDNO});
  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 0, HISTCTX_DELETE, nullptr), 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Text(0).find("Resident but Delete OK?"), std::string::npos);
  boxes.Next({IDYES});
  EXPECT_EQ(RunHistoryItemAction(instance, 1024 + 0, HISTCTX_DELETE, nullptr), 1);
  names = HistoryNames(instance);
  EXPECT_TRUE(names.empty() || _stricmp(names[0].c_str(), b.c_str()) != 0);
}

// A window started in advance, closed while the resident process runs, waits hidden
// with an empty document in the table of waiting editors instead of ending; once the
// table holds as many as the setting allows, a close ends the window.
TEST_F(DocumentWindow, AClosedWindowMayWaitForTheNextStart) {
  uint32_t code = 0;
  OpenSharedMemory(&instance->shared.link, &code);
  ASSERT_EQ(OpenHelperSharedMemory(&instance->shared.link, 0), 1);
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  HWND resident = CreateWindowW(L"static", L"resident", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const uint64_t oldResident = helper->residentWindow;
  const int32_t oldCount = helper->standbyCount;
  helper->residentWindow = reinterpret_cast<uintptr_t>(resident);
  helper->standbyCount = 0;
  EnvFields& env = instance->config.live.fields.env;
  env.Resident = 1;
  env.PreExecOn = 1;
  env.PreExecCount = 1;
  instance->config.snapshot.fields.env.Resident = 1;
  instance->config.snapshot.fields.env.PreExecOn = 1;
  instance->config.snapshot.fields.env.PreExecCount = 1;
  instance->fTabStart = 1;
  std::string path = File("standby.txt", "kept\r\n");
  Open(path);
  Type("changed ");
  HWND frame = instance->hwndFrame;
  boxes.Next({IDNO});
  EXPECT_TRUE(CloseEditorWindow(instance, 0));
  EXPECT_TRUE(IsWindow(frame)) << "the process goes on";
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_EQ(instance->fStandby, 1);
  EXPECT_EQ(helper->standbyCount, 1);
  EXPECT_EQ(view->standbyWindows[0], reinterpret_cast<uintptr_t>(frame));
  EXPECT_EQ(instance->edit.docPath[0], 0) << "an empty untitled document";
  EXPECT_EQ(instance->edit.modified, 0);
  EXPECT_EQ(ReadFileBytes(path), "kept\r\n") << "No wrote nothing";

  // Taken over (as a start hands it a file), it asks again before its next close.
  instance->fStandby = 0;
  instance->client.inactive = 0;
  ShowWindow(frame, SW_SHOW);
  Open(path);
  Type("again ");
  boxes.Clear();
  boxes.Next({IDCANCEL});
  EXPECT_FALSE(CloseEditorWindow(instance, 0));
  EXPECT_EQ(boxes.Count(), 1u) << "the save question";
  boxes.Next({IDNO});
  EXPECT_TRUE(CloseEditorWindow(instance, 0));
  EXPECT_FALSE(IsWindow(frame)) << "the table is full: the window ends";
  view->standbyWindows[0] = 0;
  helper->standbyCount = oldCount;
  helper->residentWindow = oldResident;
  DestroyWindow(resident);
}

// A history entry whose file is gone asks first: Cancel opens nothing and keeps the
// entry, "Delete history" takes the entry away, "New file" opens the name as a new file.
TEST_F(DocumentWindow, AHistoryEntryWhoseFileIsGoneAsks) {
  uint32_t code = 0;
  OpenSharedMemory(&instance->shared.link, &code);
  ASSERT_EQ(OpenHelperSharedMemory(&instance->shared.link, 0), 1);
  instance->config.live.fields.env.NewFilePrompt[0] = 1;
  struct MissingCase {
    const char* label;
    int answer;
    bool entryKept;
    bool opened;
  } cases[] = {
      {"cancel", IDCANCEL, true, false},
      {"delete history", IDYES, false, false},
      {"new file", IDNO, true, true},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string gone = File("hist-gone.txt", "soon gone\r\n");
    Open(gone);
    ASSERT_TRUE(CloseAndNewDocument(instance));
    ASSERT_STRCASEEQ(HistoryNames(instance)[0].c_str(), gone.c_str());
    DeleteFileA(gone.c_str());
    DialogAnswering timer(c.answer);
    OpenHistoryFile(instance, 0);
    Settle();
    timer.Stop();
    EXPECT_EQ(timer.Seen(), 1u);
    std::vector<std::string> names = HistoryNames(instance);
    EXPECT_EQ(!names.empty() && _stricmp(names[0].c_str(), gone.c_str()) == 0, c.entryKept);
    EXPECT_EQ(_stricmp(instance->edit.docPath, gone.c_str()) == 0, c.opened) << instance->edit.docPath;
    SetWindowModified(instance, 0);
    ASSERT_TRUE(CloseAndNewDocument(instance));
  }
}

// A history entry opens in its last encoding or by detection: by the setting, or by the
// "History open" question when it is asked for (Cancel opens nothing).
TEST_F(DocumentWindow, AHistoryEntryOpensInItsLastEncodingOrByDetection) {
  uint32_t code = 0;
  OpenSharedMemory(&instance->shared.link, &code);
  ASSERT_EQ(OpenHelperSharedMemory(&instance->shared.link, 0), 1);
  // Plain ASCII: detection gives the configuration's kind; the entry remembers EUC-JP.
  std::string path = File("hist-encoding.txt", "plain text\r\n");
  Open(path, ENC_EUCJP);
  ASSERT_EQ(instance->edit.encodeByte & 0x3F, ENC_EUCJP);
  ASSERT_TRUE(CloseAndNewDocument(instance));
  Open(path);
  const int detected = instance->edit.encodeByte & 0x3F;
  ASSERT_NE(detected, ENC_EUCJP);
  ASSERT_TRUE(CloseAndNewDocument(instance));
  Open(path, ENC_EUCJP);
  ASSERT_TRUE(CloseAndNewDocument(instance));
  struct EncodingCase {
    const char* label;
    uint8_t recycle, ask;
    int answer;             // the question's button (0: no question)
    bool opened;
    int kind;
  } cases[] = {
      {"setting: last", 1, 0, 0, true, ENC_EUCJP},
      {"question: last", 1, 1, IDOK, true, ENC_EUCJP},
      {"question: detection", 0, 1, IDOK, true, detected},
      {"question cancelled", 1, 1, IDCANCEL, false, 0},
  };
  EnvFields& env = instance->config.live.fields.env;
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.label);
    env.HistOpenRecycleEncode[0] = c.recycle;
    env.HistOpenRecycleEncode[1] = c.ask;
    DialogAnswering timer(c.answer);
    OpenHistoryFile(instance, 0);
    Settle();
    timer.Stop();
    EXPECT_EQ(timer.Seen(), static_cast<size_t>(c.answer ? 1 : 0));
    EXPECT_EQ(_stricmp(instance->edit.docPath, path.c_str()) == 0, c.opened) << instance->edit.docPath;
    if (c.opened) {
      EXPECT_EQ(instance->edit.encodeByte & 0x3F, c.kind);
    }
    ASSERT_TRUE(CloseAndNewDocument(instance));
    // The entry keeps remembering EUC-JP for the next round.
    if (c.opened && c.kind != ENC_EUCJP) {
      Open(path, ENC_EUCJP);
      ASSERT_TRUE(CloseAndNewDocument(instance));
    }
  }
}

// --- drops on the window ---------------------------------------------------------------------

HGLOBAL WideTextBlock(const wchar_t* text) {
  size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(block), text, bytes);
  GlobalUnlock(block);
  return block;
}

HGLOBAL FileListBlock(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(block));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), wide.c_str(), wide.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

IDataObject* DataOf(CLIPFORMAT format, HGLOBAL block) {
  IDataObject* data = NewDataObject();
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = block;
  EXPECT_EQ(data->SetData(&f, &m, TRUE), S_OK);
  return data;
}

// The right-button drop menu is answered from inside its loop: a key for an item, or
// nothing to close it.
WPARAM g_menuKey = 0;
void CALLBACK AnswerMenu(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  if (!g_menuKey) {
    EndMenu();
    return;
  }
  HWND menu = FindWindowW(L"#32768", nullptr);
  PostMessageW(menu ? menu : window, WM_KEYDOWN, g_menuKey, 0);
  PostMessageW(menu ? menu : window, WM_CHAR, g_menuKey | 0x20, 0);
}

struct DropOnWindow : DocumentWindow {
  IDropTarget* target = nullptr;
  void SetUp() override {
    DocumentWindow::SetUp();
    ASSERT_TRUE(EnsureOleInitialized());
    // The window was made before OLE stood: the drop option is applied again.
    ApplyDropMode(instance, 1);
    target = NewDropTarget(&instance->drop.host, instance->hwndFrame);
    ASSERT_NE(target, nullptr);
    target->AddRef();
  }
  void TearDown() override {
    if (target) target->Release();
    DocumentWindow::TearDown();
  }
  // A client point of the text window on a row, past its end.
  POINTL PointOnRow(uint32_t wanted) {
    RECT r;
    GetClientRect(instance->hwndClient, &r);
    for (int y = 0; y < r.bottom; ++y) {
      uint32_t row;
      int32_t col;
      POINT p = {r.right - 40, y};
      TextPositionAtClientPoint(instance, p, &row, &col);
      if (row == wanted) {
        p.y += 2;
        ClientToScreen(instance->hwndClient, &p);
        return {p.x, p.y};
      }
    }
    ADD_FAILURE() << "no point on row " << wanted;
    return {0, 0};
  }
  DWORD Drop(IDataObject* data, POINTL at, DWORD buttons, DWORD keys = 0) {
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(data, buttons, at, &effect), S_OK);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragOver(buttons | keys, at, &effect), S_OK);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(data, keys, at, &effect), S_OK);
    return effect;
  }
};

// The frame holds the OLE drop target (a second registration is refused); with the
// environment's plain-file option it takes WM_DROPFILES instead, and nothing once the
// window lets go of drops.
TEST_F(DropOnWindow, TheFrameTakesDropsAsTheOptionSays) {
  HWND frame = instance->hwndFrame;
  EXPECT_EQ(instance->drop.oleTarget, 1);
  EXPECT_EQ(RegisterDragDrop(frame, target), DRAGDROP_E_ALREADYREGISTERED);
  instance->config.live.fields.env.DragDropClear[1] = 0;
  ApplyDropMode(instance, 1);
  EXPECT_EQ(instance->drop.oleTarget, 0);
  EXPECT_NE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_EQ(RegisterDragDrop(frame, target), S_OK) << "the OLE target was revoked";
  RevokeDragDrop(frame);
  ApplyDropMode(instance, 0);
  EXPECT_EQ(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

// Text from another program goes in where the caret followed the mouse, through the edit
// engine: it stays selected, marks the document modified and one undo takes it back.
TEST_F(DropOnWindow, TextDroppedGoesInWhereTheCaretFollowed) {
  Open(File("droptext.txt", "abc\r\ndef\r\n"));
  IDataObject* data = DataOf(CF_UNICODETEXT, WideTextBlock(L"\u3042X"));
  EXPECT_EQ(Drop(data, PointOnRow(1), MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
  data->Release();
  EXPECT_EQ(Row(0), "abc");
  EXPECT_EQ(Row(1), "def\x82\xa0X");
  EXPECT_EQ(instance->edit.modified, 1);
  uint32_t r0, r1;
  int32_t c0, c1;
  ASSERT_TRUE(SelectionEnds(instance, &r0, &c0, &r1, &c1)) << "the dropped text stays selected";
  EXPECT_EQ(std::min(c0, c1), 3);
  EXPECT_EQ(std::max(c0, c1), 6);
  UndoExecute(&instance->undo);
  EXPECT_EQ(Row(1), "def");

  // With "Clear selection after drag & drop" the text goes in the same, the caret after it
  // and nothing selected.
  instance->config.live.fields.env.DragDropClear[0] = 1;
  data = DataOf(CF_UNICODETEXT, WideTextBlock(L"YZ"));
  EXPECT_EQ(Drop(data, PointOnRow(1), MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
  data->Release();
  instance->config.live.fields.env.DragDropClear[0] = 0;
  EXPECT_EQ(Row(1), "defYZ");
  EXPECT_FALSE(SelectionEnds(instance, &r0, &c0, &r1, &c1)) << "the selection was cleared";
  EXPECT_EQ(instance->caret.nRow, 1u);
  EXPECT_EQ(instance->caret.nCol, 5);
}

// The window's own selection dropped in it again: moved (or, with copy, copied) to the
// drop point as the deletion left it; dropped on itself, its start or its end, nothing
// changes.
TEST_F(DropOnWindow, TheOwnSelectionMovesToTheDropPoint) {
  struct Case {
    const char* what;
    uint32_t r0;
    int32_t c0;
    uint32_t r1;
    int32_t c1;
    uint32_t dropRow;
    int32_t dropCol;
    int copy;
    const char* rows[3];
  } cases[] = {
      {"onto itself", 0, 4, 0, 7, 0, 5, 0, {"abc def", "ghi", "jkl"}},
      {"onto its start", 0, 4, 0, 7, 0, 4, 0, {"abc def", "ghi", "jkl"}},
      {"onto its end", 0, 4, 0, 7, 0, 7, 0, {"abc def", "ghi", "jkl"}},
      {"before it", 0, 4, 0, 7, 0, 0, 0, {"defabc ", "ghi", "jkl"}},
      {"later on its line", 0, 0, 0, 3, 0, 7, 0, {" defabc", "ghi", "jkl"}},
      {"two lines down", 0, 0, 0, 3, 2, 3, 0, {" def", "ghi", "jklabc"}},
      {"two rows moved to a later line", 0, 4, 1, 2, 2, 1, 0, {"abc i", "jdef", "ghkl"}},
      {"two rows moved on their last line", 0, 4, 1, 2, 1, 3, 0, {"abc idef", "gh", "jkl"}},
      {"copied", 0, 0, 0, 3, 1, 3, 1, {"abc def", "ghiabc", "jkl"}},
  };
  // One document for all (a second open would go to another editor): one undo takes
  // each move back.
  ASSERT_NO_FATAL_FAILURE(Open(File("dropown.txt", "abc def\r\nghi\r\njkl\r\n")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSelectionEnds(instance, c.r0, c.c0, c.r1, c.c1, 0);
    // The drag moved the caret to the drop point and left the selection.
    MoveCaretTo(&instance->caret, c.dropRow, c.dropCol, PLACE_SCROLL);
    instance->drop.ownDrag = 1;
    DropText(instance, nullptr, 0, c.copy, 0);
    for (uint32_t row = 0; row < 3; ++row) EXPECT_EQ(Row(row), c.rows[row]) << "row " << row;
    if (instance->edit.modified) UndoExecute(&instance->undo);
    ASSERT_EQ(Row(0), "abc def") << "one undo takes the move back";
    ASSERT_EQ(Row(1), "ghi");
    ASSERT_EQ(Row(2), "jkl");
    instance->drop.ownDrag = 0;
    instance->edit.modified = 0;
  }
}

// A right-button drag asks with the menu: Move and Copy insert the text, closing the menu
// inserts nothing; a read-only document takes no text at all.
TEST_F(DropOnWindow, ARightButtonDropAsksAndAReadOnlyDocumentRefuses) {
  Open(File("dropmenu.txt", "line\r\n"));
  struct Case {
    const char* what;
    WPARAM key;
    DWORD effect;
    const char* row;
  } cases[] = {
      {"the menu closed", 0, DROPEFFECT_NONE, "line"},
      {"Move", 'M', DROPEFFECT_MOVE, "lineMM"},
      {"Copy", 'C', DROPEFFECT_COPY, "lineMMMM"},
  };
  for (const Case& c : cases) {
    IDataObject* data = DataOf(CF_UNICODETEXT, WideTextBlock(L"MM"));
    g_menuKey = c.key;
    SetTimer(instance->hwndFrame, 77, 300, AnswerMenu);
    EXPECT_EQ(Drop(data, PointOnRow(0), MK_RBUTTON), c.effect) << c.what;
    data->Release();
    EXPECT_EQ(Row(0), c.row) << c.what;
  }
  instance->edit.readOnly = 1;
  IDataObject* data = DataOf(CF_UNICODETEXT, WideTextBlock(L"no"));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, PointOnRow(0), &effect), E_UNEXPECTED);
  data->Release();
  EXPECT_EQ(Row(0), "lineMMMM");
}

// A file dropped on an empty window opens in it.
TEST_F(DropOnWindow, AFileDroppedOpensInTheEmptyWindow) {
  std::string path = File("dropped file.txt", "dropped\r\n");
  IDataObject* data = DataOf(CF_HDROP, FileListBlock(path));
  EXPECT_EQ(Drop(data, PointOnRow(0), MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
  data->Release();
  Settle();
  EXPECT_STRCASEEQ(instance->edit.docPath, path.c_str());
  EXPECT_EQ(Row(0), "dropped");
}

}  // namespace
