// Two real processes: the library's shared section, the committed pages of the
// store and the hand-over of the store with its pushed levels.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "MacroTestBytes.h"
#include "TarnmacLoader.h"

namespace {

// The child process with a pipe each way; Ask sends one command line and waits
// (at most 10 s) for its one answer line.
class Child {
 public:
  bool Start() {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE inRead, outWrite;
    if (!CreatePipe(&inRead, &inWrite_, &sa, 0) || !CreatePipe(&outRead_, &outWrite, &sa, 0)) return false;
    SetHandleInformation(inWrite_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\') --n;
    lstrcpyA(path + n, "MacroChildProcess.exe");
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    BOOL ok = CreateProcessA(path, nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (!ok) return false;
    std::string hwnd = ReadAnswer();
    window_ = reinterpret_cast<HWND>(_strtoui64(hwnd.c_str(), nullptr, 10));
    return window_ != nullptr;
  }
  ~Child() {
    if (pi_.hProcess) {
      Send("exit");
      if (WaitForSingleObject(pi_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (inWrite_) CloseHandle(inWrite_);
    if (outRead_) CloseHandle(outRead_);
  }
  HWND Window() const { return window_; }
  std::string Ask(const std::string& command) {
    Send(command);
    return ReadAnswer();
  }
  int64_t AskNumber(const std::string& command) { return _atoi64(Ask(command).c_str()); }

 private:
  void Send(const std::string& command) {
    std::string line = command + "\n";
    DWORD n;
    WriteFile(inWrite_, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  }
  std::string ReadAnswer() {
    std::string line;
    DWORD deadline = GetTickCount() + 10000;
    for (;;) {
      DWORD avail = 0;
      if (!PeekNamedPipe(outRead_, nullptr, 0, nullptr, &avail, nullptr)) return line + "<closed>";
      if (avail == 0) {
        if (GetTickCount() > deadline) return line + "<timeout>";
        Sleep(1);
        continue;
      }
      char c;
      DWORD n;
      if (!ReadFile(outRead_, &c, 1, &n, nullptr) || n != 1) return line + "<closed>";
      if (c == '\n') return line;
      line += c;
    }
  }
  PROCESS_INFORMATION pi_{};
  HANDLE inWrite_ = nullptr, outRead_ = nullptr;
  HWND window_ = nullptr;
};

std::string FillText(int i) { return "text of variable number " + std::to_string(i) + " with some padding"; }

class MacroHandOver : public ::testing::Test {
 protected:
  TarnmacApi* t = nullptr;
  HWND self = nullptr;
  void SetUp() override {
    t = Tarnmac();
    ASSERT_NE(t, nullptr);
    InstallBoxRecorder();
    Reset();
    self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child.Start()) << "child process did not start";
  }
  void TearDown() override {
    Reset();
    if (self) DestroyWindow(self);
  }
  void Reset() {
    unsigned char frame[MACRO_FRAME_BYTES];
    while (t->PopMacro(frame)) {
    }
    t->EndMacro();
    t->CloseHandleAfterDup();
    t->GiveNestCount(0);
  }
  void Fill(int from, int to) {
    for (int i = from; i < to; ++i) {
      std::string name = "f" + std::to_string(i);
      ASSERT_EQ(t->SetStrVar(&name[0], FillText(i).c_str()), 1);
    }
  }
  int CheckFill(int from, int to) {
    int good = 0;
    for (int i = from; i < to; ++i) {
      std::string name = "f" + std::to_string(i);
      good += FillText(i) == t->GetStrVar(&name[0]);
    }
    return good;
  }
  void SetLevel(int64_t v) {
    char name[] = "level";
    t->SetNumVar(name, v);
  }
  int64_t Level() {
    char name[] = "level";
    return t->GetNumVar(name);
  }
  // Three nested levels, each with a code mapping named in its frame.
  void PushThreeLevels(HANDLE codes[3]) {
    ASSERT_EQ(t->BeginMacro(), 1);
    SetLevel(0);
    for (int k = 1; k <= 3; ++k) {
      codes[k - 1] = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
      char* v = static_cast<char*>(MapViewOfFile(codes[k - 1], FILE_MAP_ALL_ACCESS, 0, 0, 0));
      ASSERT_NE(v, nullptr);
      strcpy(v, ("code" + std::to_string(k)).c_str());
      UnmapViewOfFile(v);
      unsigned char frame[MACRO_FRAME_BYTES] = {0};
      strcpy(reinterpret_cast<char*>(frame), ("frame" + std::to_string(k)).c_str());
      memcpy(frame + MACRO_FRAME_CODE_HANDLE, &codes[k - 1], sizeof(HANDLE));
      ASSERT_EQ(t->PushMacro(frame), 1);
      ASSERT_EQ(t->BeginMacro(), 1);
      SetLevel(k);
    }
  }
  Child child;
};

// First of all: a second process sees the shared section.
TEST_F(MacroHandOver, SharedSectionIsOneCopyForBothProcesses) {
  t->SetNumVar2(7, 0x123456789ABCLL);
  Code code;
  ASSERT_GT(CompileMacro("first:\nbeep;\nsecond:\n", &code), 0);
  EXPECT_EQ(child.AskNumber("slot 7"), 0x123456789ABCLL);
  EXPECT_EQ(child.AskNumber("label second"), static_cast<int64_t>(t->GetLabelCache("second")));
  EXPECT_EQ(child.AskNumber("label first"), 7);
  child.Ask("setslot 8 -42");
  EXPECT_EQ(t->GetNumVar2(8), -42);
  t->SetCodePage(936);
  EXPECT_EQ(child.AskNumber("info " + std::to_string(TARNMAC_INFO_CODE_PAGE)), 936);
  t->SetCodePage(932);
}

TEST_F(MacroHandOver, OneBegunStoreAcrossProcesses) {
  ASSERT_EQ(t->BeginMacro(), 1);
  EXPECT_EQ(child.AskNumber("begin"), 0);
  t->EndMacro();
  EXPECT_EQ(child.AskNumber("begin"), 1);
  EXPECT_EQ(t->BeginMacro(), 0);
  // the child's handle means nothing here: the variable operations refuse instead of
  // touching another process's view
  char name[] = "x";
  EXPECT_EQ(t->SetNumVar(name, 1), 0);
  EXPECT_EQ(t->VarLock(), 0);
  child.Ask("end");
}

// The store with pages committed beyond the first 64 KB moves to the child, grows
// there and comes back.
TEST_F(MacroHandOver, CommittedPagesTravelBothWays) {
  ASSERT_EQ(t->BeginMacro(), 1);
  Fill(0, 2000);
  ASSERT_GT(t->TestInfo(TARNMAC_INFO_COMMITTED), 0xFFFF);
  t->VarUnlock();
  EXPECT_EQ(t->SwitchProcess(child.Window()), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_COUNT), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_REPLACED_COUNT), 1);
  EXPECT_EQ(t->VarLock(), 0) << "the shared handle is the child's now";

  ASSERT_EQ(child.Ask("lock"), "1");
  t->CloseHandleAfterDup();
  EXPECT_EQ(child.Ask("checkfill 0 2000"), "2000");
  EXPECT_EQ(child.Ask("fill 2000 4000"), "2000");
  int64_t committed = t->TestInfo(TARNMAC_INFO_COMMITTED);
  EXPECT_GT(committed, 0x20000) << "committed by the child, seen here";
  child.Ask("unlock");
  EXPECT_EQ(child.Ask("switch " + std::to_string(reinterpret_cast<uintptr_t>(self))), "0");

  ASSERT_EQ(t->VarLock(), 1);
  child.Ask("closedup");
  EXPECT_EQ(CheckFill(0, 4000), 4000);
  Fill(4000, 5000);
  EXPECT_EQ(CheckFill(0, 5000), 5000);
  EXPECT_EQ(t->TestCheckStore(), 0);
  t->EndMacro();
}

TEST_F(MacroHandOver, DepthThreeMovesWithFramesAndCode) {
  HANDLE codes[3];
  PushThreeLevels(codes);
  t->VarUnlock();
  EXPECT_EQ(t->SwitchProcess(child.Window()), 3);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_COUNT), 10);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_REPLACED_COUNT), 10);
  ASSERT_EQ(child.Ask("lock"), "1");
  t->CloseHandleAfterDup();  // the originals, the code mappings included, are closed here
  EXPECT_EQ(child.AskNumber("getnum level"), 3);
  EXPECT_EQ(child.Ask("pop"), "1 frame3 code3 2");
  EXPECT_EQ(child.Ask("pop"), "1 frame2 code2 1");
  EXPECT_EQ(child.Ask("pop"), "1 frame1 code1 0");
  EXPECT_EQ(child.Ask("pop").substr(0, 1), "0");
  child.Ask("end");
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_PUSH_DEPTH), 0);
}

TEST_F(MacroHandOver, DepthThreeThenCancelGivesEverythingBack) {
  HANDLE codes[3];
  PushThreeLevels(codes);
  int64_t before[3];
  for (int i = 0; i < 3; ++i) before[i] = t->TestInfo(TARNMAC_INFO_PUSHED_HANDLE + i);
  t->VarUnlock();
  EXPECT_EQ(t->SwitchProcess(child.Window()), 3);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_COUNT), 10);
  // the receiver could map it, then the hand-over is called off
  ASSERT_EQ(child.Ask("lock"), "1");
  EXPECT_EQ(child.AskNumber("getnum level"), 3);
  child.Ask("unlock");
  t->CancelSwitchProcess();
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_COUNT), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_REPLACED_COUNT), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t->TestInfo(TARNMAC_INFO_PUSHED_HANDLE + i), before[i]);

  ASSERT_EQ(t->VarLock(), 1);
  EXPECT_EQ(Level(), 3);
  for (int k = 3; k >= 1; --k) {
    unsigned char frame[MACRO_FRAME_BYTES] = {0};
    ASSERT_EQ(t->PopMacro(frame), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(frame), ("frame" + std::to_string(k)).c_str());
    HANDLE code;
    memcpy(&code, frame + MACRO_FRAME_CODE_HANDLE, sizeof(code));
    EXPECT_EQ(code, codes[k - 1]) << "the sender's own handle is back in the record";
    const char* v = static_cast<const char*>(MapViewOfFile(code, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, ("code" + std::to_string(k)).c_str());
    UnmapViewOfFile(v);
    CloseHandle(code);
    EXPECT_EQ(Level(), k - 1);
  }
  unsigned char frame[MACRO_FRAME_BYTES];
  EXPECT_EQ(t->PopMacro(frame), 0);
  EXPECT_EQ(t->CloseHandleAfterDup(), 1);
  t->EndMacro();
}

TEST_F(MacroHandOver, NullCodeHandleStaysNull) {
  ASSERT_EQ(t->BeginMacro(), 1);
  unsigned char frame[MACRO_FRAME_BYTES] = {0};
  strcpy(reinterpret_cast<char*>(frame), "keys");
  ASSERT_EQ(t->PushMacro(frame), 1);
  ASSERT_EQ(t->BeginMacro(), 1);
  t->VarUnlock();
  EXPECT_EQ(t->SwitchProcess(child.Window()), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_ENTRY + 2), 0) << "saved code handle";
  ASSERT_EQ(child.Ask("lock"), "1");
  t->CloseHandleAfterDup();
  EXPECT_EQ(child.Ask("pop"), "1 keys nocode 0");
  child.Ask("end");
}

}  // namespace
