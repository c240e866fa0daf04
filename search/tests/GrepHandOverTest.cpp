// Where a grep runs: the command line it travels as, the destinations of the grep
// command, the temporary copy of "(current content)", and the receiving side of the
// hand-over message, which takes a grep only from an editor window that confirms it.
#include <gtest/gtest.h>

#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "search/GrepEngine.h"
#include "search/GrepHandOver.h"
#include "search/GrepStrings.h"
#include "search/tests/GrepTestSupport.h"

namespace {

const uint16_t kHit[] = {'h', 'i', 't'};

}  // namespace

// Six option letters are upper case when their flag is 0 and lower case when it is 1: the flags 0
// 1 0 1 0 1 of the first row give CwRuOf. The letters p, b and v appear just when set, so 1 0 1
// gives pv. The line for a window carries no program name even when one is passed, and the output
// pane adds /h before the folder and @$ behind the letters.
TEST(GrepCommandLine, PiecesInTheirOrder) {
  const uint16_t japanese[] = {0x65E5, 0x672C};
  const uint16_t a[] = {'A'};
  struct Case {
    const char* name;
    GrepCommandLineParts parts;
    const char* line;
  } const cases[] = {
      {"letters", {GREP_LINE_NEW_PROCESS, "VESSA.EXE", "", "", 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, a, 1, GREP_TARGET_MASKS, "*.c"},
       "VESSA.EXE /gCwRuOf 0041#*.c"},
      {"window with encoding and start options",
       {GREP_LINE_WINDOW, "VESSA.EXE", "C:\\src", "/i /#10,20 ", 6, 1, 1, 1, 1, 1, 1, 0, 0, 0, japanese, 2,
        GREP_TARGET_MASKS, "*.txt *.h"},
       "/d\"C:\\src\" /i /#10,20 /f6 /gcwruof 65E5672C#*.txt *.h"},
      {"output pane", {GREP_LINE_OUTPUT_PANE, "VESSA.EXE", "D:\\w", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kHit, 3, GREP_TARGET_MASKS, "*.*"},
       "VESSA.EXE /h /d\"D:\\w\" /gCWRUOF@$ 006800690074#*.*"},
      {"grep-replace", {GREP_LINE_NEW_PROCESS, "VESSA.EXE", "", "", 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, kHit, 3, GREP_TARGET_MASKS, "a.c"},
       "VESSA.EXE /gcWRUOFpbv 006800690074#a.c"},
      {"replace without backup", {GREP_LINE_NEW_PROCESS, "VESSA.EXE", "", "", 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, kHit, 3, GREP_TARGET_MASKS, "a.c"},
       "VESSA.EXE /gcWRUOFpv 006800690074#a.c"},
      {"own file", {GREP_LINE_WINDOW, "", "C:\\x", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, kHit, 3, GREP_TARGET_FILE, "C:\\x\\a.c"},
       "/d\"C:\\x\" /f1 /gcWRUOF 006800690074#+C:\\x\\a.c"},
      {"copy", {GREP_LINE_NEW_PROCESS, "VESSA.EXE", "", "", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, kHit, 3, GREP_TARGET_COPY, "T:\\TARN1.tmp.c"},
       "VESSA.EXE /gcWRUOF 006800690074#-T:\\TARN1.tmp.c"},
  };
  for (const Case& c : cases) {
    char line[600];
    EXPECT_EQ((int)strlen(c.line), FormatGrepCommandLine(&c.parts, line, sizeof line)) << c.name;
    EXPECT_STREQ(c.line, line) << c.name;
  }
  // A line that does not fit is not written.
  char small[12];
  // The first row needs 27 characters and a zero, against 12 bytes here. The buffer is
  // uninitialised, so the empty string shows that the formatter ends it even when it returns -1.
  EXPECT_EQ(-1, FormatGrepCommandLine(&cases[0].parts, small, sizeof small));
  EXPECT_STREQ("", small);
}

TEST(GrepCommandLine, LongSearchTextsStopAtTheUnitLimit) {
  std::vector<uint16_t> units(GREP_TEXT_UNITS + 10, 0x3042);
  GrepCommandLineParts p = {};
  p.program = "VESSA.EXE";
  p.search = units.data();
  p.searchUnits = (int)units.size();
  p.target = "*.*";
  std::vector<char> line(GREP_TEXT_UNITS * 4 + 200);
  int n = FormatGrepCommandLine(&p, line.data(), (int)line.size());
  ASSERT_GT(n, 0);
  const std::string text(line.data(), (size_t)n);
  // The search for the space starts at 10, behind the one at index 9 that follows the nine
  // characters of the program name. It therefore finds the space after the option letters, and the
  // distance from there to # is the number of hex digits.
  EXPECT_EQ((size_t)GREP_TEXT_UNITS * 4, text.find('#') - text.find(' ', 10) - 1);
}

// The second row has /g inside its quoted folder, C:\a/gp, which has to be passed over for the
// real option behind it. The last row separates an option without letters, which counts as found,
// from a line without the option, which gives 0.
TEST(GrepCommandLine, OptionLettersAreFoundBeforeTheSearchText) {
  struct Case {
    const char* line;
    int found;
    const char* letters;
  } const cases[] = {
      {"/d\"C:\\x\" /gcwruofpb 0041#*.c", 1, "cwruofpb"},
      {"VESSA.EXE /h /d\"C:\\a/gp\" /gCWRUOF@$ 0041#*.c", 1, "CWRUOF@$"},
      {"VESSA.EXE file.txt", 0, ""},
      {"/g", 1, ""},
  };
  for (const Case& c : cases) {
    char letters[32];
    EXPECT_EQ(c.found, GrepOptionLetters(c.line, letters, sizeof letters)) << c.line;
    EXPECT_STREQ(c.letters, letters) << c.line;
  }
}

// --- the grep command ----------------------------------------------------------------------------

namespace {

// A window whose grep dialog is answered OK with the search and target already stored.
struct CommandFixture {
  TempTree tree{"command"};
  GrepWindow w;
  CommandFixture() {
    tree.Write("a.txt", "one hit\n");
    w.Search("hit");
    w.Target("*.txt");
    w.dialogAnswers = {1};
    SetCurrentDirectoryA(tree.root.c_str());
    // Read back instead of copied from tree.root, because the system returns the folder without
    // the closing backslash, and the /d part expected for the pane is built from this value.
    GetCurrentDirectoryA(sizeof w.host.folder, w.host.folder);
    w.host.saveContentCopy = [](GrepHost*, const char* path) {
      HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) return 0;
      DWORD done;
      // Four bytes: the UTF-16LE byte order mark and the unit for h. The escape \xFE ends before
      // the h, since h is no hex digit, and the length is passed because the text holds a zero
      // byte.
      WriteFile(h, "\xFF\xFEh\0", 4, &done, nullptr);
      CloseHandle(h);
      return 1;
    };
  }
};

std::string Hex(const char* text) {
  std::string out;
  char unit[8];
  for (const char* p = text; *p; p++) {
    snprintf(unit, sizeof unit, "%04X", (unsigned char)*p);
    out += unit;
  }
  return out;
}

}  // namespace

// A pane that cannot serve leaves the choice to the same rule as auto: an empty result window runs
// the grep itself and a document window starts a process. A message box tells of a pane that
// failed or is busy, while grep-replace passes the pane over without one.
TEST(GrepCommand, DestinationsAndTheirFallbacks) {
  struct Case {
    const char* name;
    int destination;
    int emptyResult;
    int replace;
    int paneReady;   // -1 no pane at all
    int paneBusy;
    const char* box;   // "" none
    const char* where; // "here", "process", "pane"
  } const cases[] = {
      {"auto in an empty result window", GREP_DEST_AUTO, 1, 0, -1, 0, "", "here"},
      {"auto in a document window", GREP_DEST_AUTO, 0, 0, -1, 0, "", "process"},
      {"single without a result window", GREP_DEST_SINGLE, 0, 0, -1, 0, "", "process"},
      {"pane", GREP_DEST_PANE, 0, 0, 1, 0, "", "pane"},
      {"pane that cannot be made", GREP_DEST_PANE, 1, 0, 0, 0, "Create Output-pane error.(4)", "here"},
      {"pane busy", GREP_DEST_PANE, 0, 0, 1, 1, "Output pane is now processing.", "process"},
      {"pane is not for grep-replace", GREP_DEST_PANE, 0, 1, 1, 0, "", "process"},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    f.w.sd.ex.grepOutput = (uint8_t)c.destination;
    f.w.doc.emptyResult = (uint8_t)c.emptyResult;
    f.w.doc.kind = c.emptyResult ? 2 : 0;
    // The host's callbacks are plain function pointers, so their lambdas cannot capture; they
    // reach these values because they are static.
    static int ready, busy;
    ready = c.paneReady;
    busy = c.paneBusy;
    // For -1 both callbacks stay null, as the constructor's memset left them.
    if (c.paneReady >= 0) {
      f.w.host.outputPaneReady = [](GrepHost*) { return ready; };
      f.w.host.outputPaneBusy = [](GrepHost*) { return busy; };
    }
    GrepCommand(f.w.g, 0, c.replace);
    // Derived from what the fake host recorded. "here" is merely the absence of the other two, so
    // the result text is checked as well further down.
    const std::string where = !f.w.paneLines.empty() ? "pane" : (!f.w.started.empty() ? "process" : "here");
    EXPECT_EQ(c.where, where) << c.name;
    if (c.box[0]) {
      ASSERT_EQ(1u, f.w.sd.boxes.size()) << c.name;
      EXPECT_EQ(c.box, f.w.sd.boxes[0].text) << c.name;
    } else {
      EXPECT_TRUE(f.w.sd.boxes.empty()) << c.name;
    }
    if (where == "here") { EXPECT_EQ("a.txt(1): one hit\n", f.w.Result()) << c.name; }
    if (where == "process") {
      EXPECT_EQ(std::string("VESSA.EXE /gcWRUOF") + (c.replace ? "pb" : "") + " " + Hex("hit") + "#*.txt", f.w.started[0])
          << c.name;
    }
    if (where == "pane") {
      EXPECT_EQ(std::string("VESSA.EXE /h /d\"") + f.w.host.folder + "\" /gcWRUOF@$ " + Hex("hit") + "#*.txt",
                f.w.paneLines[0])
          << c.name;
    }
  }
}

// The empty dialog list shows that the command gives up before it asks for anything, and the
// scripted OK stays unused.
TEST(GrepCommand, ASecondGrepWhileOneRunsOnlyBeeps) {
  CommandFixture f;
  f.w.g->running = 1;
  GrepCommand(f.w.g, 0, 0);
  EXPECT_EQ(1, f.w.sd.beeps);
  EXPECT_TRUE(f.w.dialogs.empty());
  f.w.g->running = 0;
}

TEST(GrepCommand, CancelLeavesMinusTwo) {
  CommandFixture f;
  f.w.dialogAnswers = {0};
  GrepCommand(f.w.g, 0, 0);
  // Minus two tells a cancelled dialog from a cancelled run, which leaves -1.
  EXPECT_EQ(-2, f.w.g->resultCount);
  EXPECT_TRUE(f.w.started.empty());
}

TEST(GrepCommand, CurrentContentGoesAsTheFileOrAsACopy) {
  // An unchanged file hands over its own path with its encoding.
  {
    CommandFixture f;
    f.w.Target("(current content)");
    f.w.doc.kind = 0;
    f.w.doc.emptyResult = 0;
    f.w.doc.encoding = 6;
    GetFullPathNameA((f.tree.root + "a.txt").c_str(), sizeof f.w.doc.path, f.w.doc.path, nullptr);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(f.w.doc.path, GetFileExInfoStandard, &data));
    // The time of loading equals the time on disk, so the document counts as unchanged and its own
    // path can go, marked with #+.
    f.w.doc.loadedTime = data.ftLastWriteTime;
    GrepCommand(f.w.g, 0, 0);
    ASSERT_EQ(1u, f.w.started.size());
    EXPECT_EQ(std::string("VESSA.EXE /f6 /gcWRUOF ") + Hex("hit") + "#+" + f.w.doc.path, f.w.started[0]);
  }
  // A modified document goes as a temporary copy; the system's own empty file is gone.
  for (int startCode : {32, 2}) {
    // The start code decides who removes the copy. From 32 up the process counts as started and
    // the copy must stay for it to read; with 2 the command deletes the copy itself and shows a
    // box.
    CommandFixture f;
    f.w.Target("(current content)");
    f.w.doc.kind = 0;
    f.w.doc.emptyResult = 0;
    f.w.doc.modified = 1;
    strcpy(f.w.doc.extension, ".c");
    f.w.startCode = startCode;
    GrepCommand(f.w.g, 0, 0);
    ASSERT_EQ(1u, f.w.started.size());
    const std::string line = f.w.started[0];
    const std::string copy = line.substr(line.find("#-") + 2);
    EXPECT_EQ(".tmp.c", copy.substr(copy.size() - 6)) << copy;
    EXPECT_NE(std::string::npos, copy.find("\\TAR")) << copy;
    // Dropping the last two characters, .c, gives the name of the system's file: T:\TARN1.tmp.c
    // came from T:\TARN1.tmp.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.substr(0, copy.size() - 2).c_str()))
        << "the system's TARN file was left behind";
    if (startCode >= 32) {
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.c_str()));
      DeleteFileA(copy.c_str());
    } else {
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.c_str())) << "a copy nobody reads was left";
      ASSERT_EQ(1u, f.w.sd.boxes.size());
    }
  }
  // While the document still loads the content cannot be taken.
  CommandFixture f;
  f.w.Target("(current content)");
  f.w.doc.loading = 1;
  GrepCommand(f.w.g, 0, 0);
  ASSERT_EQ(1u, f.w.sd.boxes.size());
  EXPECT_EQ("Cannot grep by (current content) when text loading.", f.w.sd.boxes[0].text);
  EXPECT_TRUE(f.w.started.empty());
}

TEST(GrepRun, TheCopyOfTheContentIsDeletedByTheRunThatReadsIt) {
  TempTree tree("copyrun");
  tree.Write("TARN9.tmp.c", Encode("int x;\r\nint hit;\r\n", "utf16le"));
  GrepWindow w;
  w.Search("hit");
  // A leading byte 1 marks the target as a temporary copy: the run reads the path behind it as one
  // file, not as masks.
  std::string target = "\x01" + tree.root + "TARN9.tmp.c";
  w.Target(target);
  strcpy(w.g->sourceName, "");
  std::string result = w.Run(tree.root);
  EXPECT_EQ("(2): int hit;\n", result);
  EXPECT_FALSE(tree.Exists("TARN9.tmp.c"));
}

// --- the receiving side -----------------------------------------------------------------------

namespace {

// The class name is what makes a window an editor window here: MakeWindow registers it and
// isEditorWindow compares against it.
const WCHAR kClass[] = L"TwGrepHandOverTest";

// Each test window carries its GrepWindow; 1230 is received, 1227 answered.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for the messages that arrive while CreateWindowExW is still running, because the pointer
  // is stored afterwards; those go to the default procedure.
  auto* w = reinterpret_cast<GrepWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (w && message == GREP_MSG_HANDOVER) return GrepReceiveHandOver(w->g, window, wParam, lParam, 0);
  if (w && message == GREP_MSG_HANDOVER_CHECK) return GrepAnswerHandOverCheck(w->g, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(GrepWindow* w) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c = {};
    c.lpfnWndProc = TestWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = kClass;
    RegisterClassW(&c);
    registered = true;
  }
  HWND window = CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)w);
  w->sd.frame = window;
  w->host.isEditorWindow = [](GrepHost*, HWND other) {
    WCHAR name[64] = L"";
    GetClassNameW(other, name, 64);
    return wcscmp(name, kClass) == 0 ? 1 : 0;
  };
  w->host.activateWindow = [](GrepHost*, HWND) {};
  return window;
}

// The command line waiting in the receiver after its 1231 was taken from the queue.
std::string Received(GrepWindow& r, HWND window, LPARAM* value = nullptr) {
  MSG msg;
  // Taken straight from the queue and not dispatched, so the run itself does not start.
  bool posted = PeekMessageW(&msg, window, GREP_MSG_RUN, GREP_MSG_RUN, PM_REMOVE) != FALSE;
  LPARAM v = 0;
  char* line = GrepTakeReceivedCommandLine(r.g, &v);
  if (value) *value = posted ? msg.lParam : -1;
  std::string out = line ? line : (posted ? "<posted>" : "<none>");
  if (line) TW_FREE(line);
  return out;
}

std::string Cwd() {
  char folder[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// Both windows belong to the test's thread, so a message sent between them calls TestWindowProc
// directly and needs no message loop.
struct PairFixture {
  GrepWindow sender, receiver;
  HWND from, to;
  PairFixture() {
    from = MakeWindow(&sender);
    to = MakeWindow(&receiver);
    sender.Search("hit");
    sender.Target("*.c");
    // Not the current folder: the hand-over tests expect Cwd() in the /d part, so a line built
    // from this member would fail them.
    strcpy(sender.host.folder, "C:\\work");
  }
  ~PairFixture() {
    // The destructor's body runs before the members go, so no window is left that points at a
    // freed GrepWindow.
    DestroyWindow(from);
    DestroyWindow(to);
  }
};

// A mapping with a hand-over header made by hand, as another program could make it.
HANDLE ForgedBlock(HWND sender, uint64_t token, const char* line) {
  const uint32_t bytes = (uint32_t)strlen(line) + 1;
  HANDLE mapping = CreateSharedMemory((uint32_t)sizeof(GrepHandOverHeader) + bytes);
  char* view = static_cast<char*>(MapSharedMemory(mapping));
  GrepHandOverHeader header = {GREP_HANDOVER_MAGIC, bytes, (uint64_t)(uintptr_t)sender, token};
  memcpy(view, &header, sizeof header);
  memcpy(view + sizeof header, line, bytes);
  UnmapViewOfFile(view);
  return mapping;
}

}  // namespace

TEST(GrepHandOverReceive, TakesAGrepFromAConfirmingEditorWindow) {
  PairFixture p;
  EXPECT_EQ(1, BuildGrepCommandLine(p.sender.g, 0, p.to));
  EXPECT_TRUE(p.sender.started.empty());
  LPARAM value = 0;
  EXPECT_EQ(std::string("/d\"") + Cwd() + "\" /gcWRUOF " + Hex("hit") + "#*.c", Received(p.receiver, p.to, &value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(1, SameUserAndProgramFolder(p.from));
}

TEST(GrepHandOverReceive, RefusalsStartANewProcessInstead) {
  struct Case {
    const char* name;
    int replace, busy;
  } const cases[] = {{"grep-replace", 1, 0}, {"a grep runs", 0, 1}};
  for (const Case& c : cases) {
    PairFixture p;
    p.sender.g->replace = (uint8_t)c.replace;
    p.receiver.g->running = (uint8_t)c.busy;
    EXPECT_EQ(1, BuildGrepCommandLine(p.sender.g, 0, p.to)) << c.name;
    EXPECT_EQ("<none>", Received(p.receiver, p.to)) << c.name;
    ASSERT_EQ(1u, p.sender.started.size()) << c.name;
    EXPECT_EQ(0u, p.sender.started[0].find("VESSA.EXE /d\"" + Cwd() + "\" /gcWRUOF")) << c.name;
    p.receiver.g->running = 0;
  }
}

// The receiver takes a line when the window named in the header is an editor window and confirms
// that it is sending that very token. The rows break one condition at a time: token 0, another
// token, a window of class STATIC, and no window. The sender and block accepted at the end differ
// from the first row just in the token being sent.
TEST(GrepHandOverReceive, ForgedHandOversAreRefused) {
  PairFixture p;
  GrepWindow stranger;
  HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const char* line = "/d\"C:\\\" /gCWRUOF 0041#*.*";
  struct Case {
    const char* name;
    HWND sender;
    uint64_t token;          // the header's
    uint64_t sending;        // the token the sender window is sending now (0 none)
  } const cases[] = {
      {"a sender that is not sending", p.from, 77, 0},
      {"a sender sending another grep", p.from, 77, 78},
      {"a window that is no editor", plain, 77, 77},
      {"no window", nullptr, 77, 77},
  };
  for (const Case& c : cases) {
    p.sender.g->handOverToken = c.sending;
    HANDLE block = ForgedBlock(c.sender, c.token, line);
    HANDLE mine = nullptr;
    // The receiver gets a handle of its own, so the test can close block afterwards whatever
    // became of the duplicate.
    DuplicateHandle(GetCurrentProcess(), block, GetCurrentProcess(), &mine, 0, FALSE, DUPLICATE_SAME_ACCESS);
    EXPECT_EQ(0, SendMessageW(p.to, GREP_MSG_HANDOVER, (WPARAM)mine, 0)) << c.name;
    EXPECT_EQ("<none>", Received(p.receiver, p.to)) << c.name;
    CloseHandle(block);
  }
  // The same block from the sender that is sending it is taken.
  p.sender.g->handOverToken = 77;
  HANDLE block = ForgedBlock(p.from, 77, line);
  HANDLE mine = nullptr;
  DuplicateHandle(GetCurrentProcess(), block, GetCurrentProcess(), &mine, 0, FALSE, DUPLICATE_SAME_ACCESS);
  EXPECT_EQ(1, SendMessageW(p.to, GREP_MSG_HANDOVER, (WPARAM)mine, 0));
  EXPECT_EQ(line, Received(p.receiver, p.to));
  CloseHandle(block);
  // A handle that is no mapping is left alone.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(0, SendMessageW(p.to, GREP_MSG_HANDOVER, (WPARAM)event, 0));
  // Succeeds just while the handle is still open, which shows that the receiver did not close it.
  EXPECT_TRUE(SetEvent(event));
  CloseHandle(event);
  DestroyWindow(plain);
}

TEST(GrepHandOverReceive, NavigationRequestsBecomeARunMessage) {
  PairFixture p;
  // A null mapping makes this a navigation request. The whole lParam, 5 * 65536 + 2 = 327682, has
  // to arrive in the run message, high word included, while a value of 3 is refused with 0.
  EXPECT_EQ(1, SendMessageW(p.to, GREP_MSG_HANDOVER, 0, (5 << 16) | 2));
  LPARAM value = 0;
  EXPECT_EQ("<posted>", Received(p.receiver, p.to, &value));
  EXPECT_EQ((5 << 16) | 2, value);
  EXPECT_EQ(0, SendMessageW(p.to, GREP_MSG_HANDOVER, 0, 3));
}

TEST(GrepOutputPane, NavigationPostsToThePaneAndTheResultWindow) {
  PairFixture p;
  GrepWindow& w = p.sender;
  static HWND pane;
  // One window plays both the pane and the result window; the message numbers keep the two posts
  // apart.
  pane = p.to;
  w.host.outputPaneContent = [](GrepHost*) { return pane; };
  w.lastResult = (uint64_t)(uintptr_t)p.to;
  struct Case {
    int direction;
    WPARAM code;
    LPARAM run;   // the 1230 lParam (-1 none)
  } const cases[] = {{0, 3, 1}, {1, 4, 2}, {-1, 6, -1}};
  // Directions 0 and 1 post to both, with 1 and 2 as the result window's lParam; -1 reaches the
  // pane alone.
  for (const Case& c : cases) {
    w.paneBusy = 0;
    EXPECT_EQ(1, NotifyOutputPaneResult(w.g, c.direction, 1));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, p.to, GREP_MSG_OUTPANE_COMMAND, GREP_MSG_OUTPANE_COMMAND, PM_REMOVE));
    EXPECT_EQ(c.code, msg.wParam);
    EXPECT_EQ((LPARAM)p.from, msg.lParam);
    bool run = PeekMessageW(&msg, p.to, GREP_MSG_HANDOVER, GREP_MSG_HANDOVER, PM_REMOVE) != FALSE;
    EXPECT_EQ(c.run >= 0, run);
    if (run) { EXPECT_EQ(c.run, msg.lParam); }
    EXPECT_EQ(0, w.paneBusy);
  }
  // A busy pane within three seconds of the last request drops the keys.
  w.paneBusy = 1;
  w.paneTick = SearchTick(w.g->search);
  static int discarded;
  discarded = 0;
  w.host.discardKeys = [](GrepHost*) { discarded++; };
  EXPECT_EQ(0, NotifyOutputPaneResult(w.g, 0, 1));
  EXPECT_EQ(1, discarded);
}
