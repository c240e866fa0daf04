// Running a test child with its handles on pipes: what it writes arrives in the document
// as whole lines in the editor's text form, a file is fed to its input, and a stop is
// reported as a stop.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "macro/ChildPipes.h"
#include "macro/RunCommand.h"
#include "platform/InternalText.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *(strrchr(path, '\\') + 1) = 0;
  return path;
}

std::string TempName(const char* tag) {
  char folder[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, tag, 0, name);
  return name;
}

// A document with a caret at its end, and a frame window for the run's messages.
struct FakeDocument {
  RunHost host{};
  RunState rs{};
  std::string text;
  std::vector<std::string> boxes;
  std::vector<int> answers;
  int32_t exitWord = -1, macroError = 0;

  FakeDocument() {
    rs.host = &host;
    host.context = this;
    host.lastExitCode = &exitWord;
    host.macroErrorWord = &macroError;
    host.frame = CreateWindowExA(0, "STATIC", "run frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    host.insertText = [](RunHost* h, const char* t, int n) {
      static_cast<FakeDocument*>(h->context)->text.append(t, n);
      return 1;
    };
    host.caretPosition = [](RunHost* h, int32_t* row, int32_t* column) {
      *row = 0;
      *column = static_cast<int32_t>(static_cast<FakeDocument*>(h->context)->text.size());
    };
    host.messageBox = [](RunHost* h, const char* t, const char*, UINT) {
      FakeDocument* d = static_cast<FakeDocument*>(h->context);
      d->boxes.push_back(t);
      if (d->answers.empty()) return IDOK;
      int a = d->answers.front();
      d->answers.erase(d->answers.begin());
      return a;
    };
  }
  ~FakeDocument() {
    DestroyWindow(host.frame);
    FreeRunState(&rs);
  }
  int Run(const std::string& arguments, int output, int error = RUN_OUT_NONE, unsigned encoding = 0,
          const std::string& input = "") {
    RUN_REQUEST r{};
    snprintf(r.commandLine, sizeof r.commandLine, "\"%sRunReachChild.exe\" %s", ProgramFolder().c_str(),
             arguments.c_str());
    r.console = 1;
    r.outputKind = output;
    r.errorKind = error;
    r.encoding = encoding;
    if (!input.empty()) {
      r.inputKind = RUN_IN_FILE;
      strcpy(r.inputFile, input.c_str());
    }
    return RunChildWithPipes(&rs, &r);
  }
};

std::string Internal(const wchar_t* w) {
  char out[256];
  int n = WideToInternalN(out, w, sizeof out);
  return std::string(out, n);
}

TEST(ChildPipes, OutputArrivesAsLinesInTheEditorsForm) {
  struct {
    const char* name;
    unsigned encoding;
    const char* pieces;   // hex, one write each
    std::string expected;
  } cases[] = {
      {"crlf and an unfinished last line", 0, "6f6e650d0a 74776f", "one\r\ntwo"},
      {"lone CR dropped", 0, "610d620a", "ab\r\n"},
      {"utf-16 split at an odd byte", RUN_ENC_UTF16LE, "410042 000a00", "AB\r\n"},
      {"utf-16 big-endian", RUN_ENC_UTF16BE, "00410042000d000a", "AB\r\n"},
      {"utf-8 byte-order mark dropped", RUN_ENC_UTF8, "efbbbf 61e38182 0a", Internal(L"a\u3042\r\n")},
      {"NUL becomes a blank", 0, "610062", "a b"},
  };
  for (const auto& c : cases) {
    FakeDocument d;
    ASSERT_EQ(d.Run(std::string("out ") + c.pieces, RUN_OUT_CARET, RUN_OUT_NONE, c.encoding), 1) << c.name;
    EXPECT_EQ(d.text, c.expected) << c.name;
    EXPECT_EQ(d.rs.outcome, RUN_EXITED) << c.name;
    EXPECT_EQ(d.exitWord, 0) << c.name;
  }
}

TEST(ChildPipes, NulIsRecordedAndReplacedBySetting) {
  FakeDocument d;
  d.host.nulReplacement = 2;
  d.host.askOnNul = 1;
  static int32_t movedTo = -1;
  d.host.moveCaret = [](RunHost*, int32_t, int32_t column) { movedTo = column; };
  d.answers = {IDYES};
  ASSERT_EQ(d.Run("out 61620063", RUN_OUT_CARET), 1);
  unsigned char escape[4];
  EncodeEscapeChar(0, escape);
  EXPECT_EQ(d.text, "ab" + std::string(reinterpret_cast<char*>(escape), 4) + "c");
  EXPECT_EQ(d.rs.nulSeen, 1);
  EXPECT_EQ(d.rs.nulColumn, 2);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(movedTo, 2);
}

TEST(ChildPipes, ErrorOutputFollowsOutputOrItsOwnFile) {
  FakeDocument d;
  ASSERT_EQ(d.Run("out 610a err 620a", RUN_OUT_CARET, RUN_OUT_AUTO), 1);
  EXPECT_EQ(d.text, "a\r\nb\r\n");
  // The same file under another letter case receives both.
  std::string file = TempName("RPO");
  std::string upper = file;
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  RUN_REQUEST r{};
  snprintf(r.commandLine, sizeof r.commandLine, "\"%sRunReachChild.exe\" out 780a err 790a", ProgramFolder().c_str());
  r.console = 1;
  r.outputKind = RUN_OUT_FILE;
  strcpy(r.outputFile, file.c_str());
  r.errorKind = RUN_OUT_FILE;
  strcpy(r.errorFile, upper.c_str());
  FakeDocument e;
  ASSERT_EQ(RunChildWithPipes(&e.rs, &r), 1);
  FILE* f = fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[64] = {};
  size_t n = fread(buffer, 1, sizeof buffer, f);
  fclose(f);
  DeleteFileA(file.c_str());
  EXPECT_EQ(std::string(buffer, n), "x\r\ny\r\n");
  EXPECT_EQ(e.text, "");
}

TEST(ChildPipes, InputFileIsFedToTheChild) {
  std::string input = TempName("RPI"), expected;
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "line " + std::to_string(i) + "\n";
  for (int i = 0; i < 3000; ++i) expected += "line " + std::to_string(i) + "\r\n";
  FILE* f = fopen(input.c_str(), "wb");
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
  FakeDocument d;
  ASSERT_EQ(d.Run("echo", RUN_OUT_CARET, RUN_OUT_NONE, 0, input), 1);
  EXPECT_EQ(d.text, expected);
  DeleteFileA(input.c_str());
}

TEST(ChildPipes, ExitCodeAndStopAreToldApart) {
  {
    FakeDocument d;
    ASSERT_EQ(d.Run("exit 7", RUN_OUT_CARET), 1);
    EXPECT_EQ(d.rs.outcome, RUN_EXITED);
    EXPECT_EQ(d.rs.exitCode, 7u);
    EXPECT_EQ(d.exitWord, 7);
  }
  {
    // Escape asks; "yes" ends the child, and the run reads as stopped, not as exit 0.
    FakeDocument d;
    d.answers = {IDYES};
    PostMessageA(d.host.frame, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(d.Run("out 610a wait", RUN_OUT_CARET), 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0], "Stop Execute program?");
    EXPECT_EQ(d.rs.outcome, RUN_STOPPED);
    EXPECT_EQ(d.rs.exitCode, RUN_EXIT_STOPPED);
    EXPECT_EQ(d.exitWord, static_cast<int32_t>(RUN_EXIT_STOPPED));
    EXPECT_EQ(d.macroError, 1);
  }
  {
    // "no" lets it finish.
    FakeDocument d;
    d.answers = {IDNO};
    PostMessageA(d.host.frame, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(d.Run("out 610a 620a exit 3", RUN_OUT_CARET), 1);
    EXPECT_EQ(d.text, "a\r\nb\r\n");
    EXPECT_EQ(d.rs.outcome, RUN_EXITED);
    EXPECT_EQ(d.rs.exitCode, 3u);
  }
}

TEST(ChildPipes, NotFoundIsReportedOutsideMacros) {
  FakeDocument d;
  RUN_REQUEST r{};
  strcpy(r.commandLine, "no-such-program-at-all.exe");
  r.outputKind = RUN_OUT_CARET;
  EXPECT_EQ(RunChildWithPipes(&d.rs, &r), 0);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0], "File name not found.");
  EXPECT_EQ(d.rs.outcome, RUN_NOT_STARTED);
  d.host.macroRunning = 1;
  EXPECT_EQ(RunChildWithPipes(&d.rs, &r), 0);
  EXPECT_EQ(d.boxes.size(), 1u);
}

// Names with cmd.exe's characters reach a program as one argument each, through a program
// and through a batch file, and add no command.
TEST(ChildPipes, ExpandedNamesArriveWhole) {
  std::string folder = ProgramFolder();
  std::string batch = folder + "reachargs.bat";
  FILE* f = fopen(batch.c_str(), "wb");
  fprintf(f, "@\"%sRunReachChild.exe\" args %%1 %%2\r\n", folder.c_str());
  fclose(f);
  const char* names[] = {"c:\\t\\a b.txt", "c:\\t\\x&echo INJECTED.txt", "c:\\t\\a^b.txt", "c:\\t\\p|q.txt"};
  for (const char* name : names) {
    for (int viaBatch = 0; viaBatch < 2; ++viaBatch) {
      FakeDocument d;
      strcpy(d.host.documentPath, name);
      EXEC_PROGRAM_OPTIONS o{};
      o.flags = 1;
      o.output = RUN_OUT_CARET;
      std::string command = viaBatch ? "\"" + batch + "\" %F end" : "RunReachChild args %F end";
      EXPECT_EQ(RunProgram(&d.rs, command.c_str(), 1, &o), RUN_HERE);
      std::string expected = std::string(name) + "\r\nend\r\n";
      expected[0] = 'C';
      EXPECT_EQ(d.text, expected) << name << (viaBatch ? " (batch)" : "");
    }
  }
  DeleteFileA(batch.c_str());
}

TEST(ConvertOutputChunk, KeepsWhatIsNotYetWhole) {
  uint8_t carry[64];
  char out[64];
  int fill = 0;
  auto feed = [&](const char* bytes, int n) {
    memcpy(carry + fill, bytes, n);
    fill += n;
  };
  feed("ab\ncd", 5);
  EXPECT_EQ(ConvertOutputChunk(carry, &fill, out, sizeof out, 0, 0, 0), 4);
  EXPECT_EQ(std::string(out, 4), "ab\r\n");
  EXPECT_EQ(fill, 2);   // "cd" waits for its line end
  // UTF-16: an odd byte waits even when flushing.
  fill = 0;
  feed("A\0B", 3);
  EXPECT_EQ(ConvertOutputChunk(carry, &fill, out, sizeof out, RUN_ENC_UTF16LE, 1, 0), 2);
  EXPECT_EQ(fill, 1);
  // A lead byte or a cut escape at the very end becomes "?" once the run is over.
  fill = 0;
  feed("x\x1A\x81", 3);
  EXPECT_EQ(ConvertOutputChunk(carry, &fill, out, sizeof out, 0, 1, 1), 2);
  EXPECT_EQ(std::string(out, 2), "x?");
  EXPECT_EQ(fill, 0);
  fill = 0;
  feed("\x82", 1);
  EXPECT_EQ(ConvertOutputChunk(carry, &fill, out, sizeof out, RUN_ENC_DBCS, 1, 1), 1);
  EXPECT_EQ(out[0], '?');
}

// --- the editor's own standard input ------------------------------------------------------

// Writes its pieces into a pipe, a short pause between them, then closes its end.
struct PipeWriter {
  HANDLE read = nullptr, write = nullptr, thread = nullptr;
  std::vector<std::string> pieces;
  explicit PipeWriter(std::vector<std::string> p) : pieces(std::move(p)) {
    CreatePipe(&read, &write, nullptr, 0);
    thread = CreateThread(nullptr, 0, Write, this, 0, nullptr);
  }
  static DWORD WINAPI Write(void* p) {
    auto* w = static_cast<PipeWriter*>(p);
    for (const std::string& piece : w->pieces) {
      DWORD n = 0;
      WriteFile(w->write, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr);
      Sleep(20);
    }
    CloseHandle(w->write);
    return 0;
  }
  ~PipeWriter() {
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(read);
  }
};

// What comes through the pipes goes in whole lines (a line end or a NUL ends one, the last
// piece goes without), from both pipes, or into a file.
TEST(ReadInputPipes, LinesArriveWholeFromEachPipeOrIntoAFile) {
  struct Case {
    std::vector<std::string> first, second;
    std::vector<std::string> inserts;   // the pieces handed to the document
  } cases[] = {
      {{"one\r\n", "tw", "o\nthr", "ee"}, {}, {"one\r\n", "two\n", "three"}},
      {{std::string("a\0b\n", 4)}, {}, {"a", " ", "b\n"}},
      {{"x\n"}, {"y\n", "z"}, {"x\n", "y\n", "z"}},
  };
  for (const Case& c : cases) {
    FakeDocument d;
    std::vector<std::string> inserts;
    d.host.context = &inserts;
    d.host.insertText = [](RunHost* h, const char* t, int n) {
      static_cast<std::vector<std::string>*>(h->context)->push_back(std::string(t, n));
      return 1;
    };
    d.host.caretPosition = nullptr;
    PipeWriter a(c.first);
    std::unique_ptr<PipeWriter> b(c.second.empty() ? nullptr : new PipeWriter(c.second));
    ASSERT_EQ(ReadInputPipes(&d.rs, a.read, b ? b->read : nullptr, nullptr, nullptr), 1);
    std::vector<std::string> got = inserts;
    if (b) std::sort(got.begin(), got.end());   // the two pipes interleave as they come
    EXPECT_EQ(got, c.inserts);
  }
  FakeDocument d;
  const std::string file = TempName("rip");
  PipeWriter a({"first\n", "second"});
  ASSERT_EQ(ReadInputPipes(&d.rs, a.read, nullptr, file.c_str(), nullptr), 1);
  char text[64] = "";
  FILE* f = fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  text[fread(text, 1, sizeof text - 1, f)] = 0;
  fclose(f);
  DeleteFileA(file.c_str());
  EXPECT_STREQ(text, "first\nsecond");
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(ReadInputPipes(&d.rs, a.read, nullptr, "Z:\\no\\such\\folder\\x.txt", nullptr), 0);
}

}  // namespace
