// The one-macro-at-a-time guard between two real processes sharing a helper block.
#include <gtest/gtest.h>

#include <string>

#include "MacroTestSupport.h"

namespace {

// A helper block of this test alone, mapped under a name the child opens too.
class SharedBlock {
 public:
  explicit SharedBlock(const char* tag, DWORD bytes = sizeof(TarnwickSharedMem)) {
    name_ = "TarnwickMacroTest_" + std::string(tag) + "_" + std::to_string(GetCurrentProcessId());
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name_.c_str());
    view_ = mapping_ ? MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
  }
  ~SharedBlock() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  const std::string& Name() const { return name_; }
  template <class T>
  T* As() const {
    return static_cast<T*>(view_);
  }

 private:
  std::string name_;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

const char kRefusal[] = "Other Vessa Editor is executing macro.";

TEST(Guard, RefusesASecondMacroInAnotherProcess) {
  SharedBlock block("guard");
  ASSERT_NE(block.As<void>(), nullptr);
  FakeEditor editor;
  editor.helper = block.As<TarnwickSharedMem>();
  std::string path = editor.folder + "g.mac";
  WriteFileBytes(path, "insert \"g\";\nsave;\n");

  ChildProcess child("");
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Ask("attach " + block.Name()), "1");
  ASSERT_EQ(child.Ask("take"), "1 ");
  EXPECT_EQ(RunRegisteredMacro(&editor.rs, -1, path.c_str()), 0);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, kRefusal);
  EXPECT_EQ(editor.text, "");

  // Released there, the macro runs here; while it runs, the child is refused.
  ASSERT_EQ(child.Ask("clear"), "1");
  std::string during;
  editor.onCommand = [&](unsigned c) {
    if (c == 5) during = child.Ask("take");
  };
  EXPECT_EQ(RunRegisteredMacro(&editor.rs, -1, path.c_str()), 1);
  EXPECT_EQ(editor.text, "g");
  EXPECT_EQ(during, std::string("0 ") + kRefusal);
  EXPECT_EQ(editor.helper->macroState, 0);
  // Ended here, the guard is free for the child again.
  EXPECT_EQ(child.Ask("take"), "1 ");
  EXPECT_EQ(child.Ask("clear"), "1");
  editor.helper = nullptr;
}

// A guard left by a process that ended inside its macro is found by its dead window; the
// user decides whether to go on.
TEST(Guard, AsksWhenTheHolderIsGone) {
  for (int answer : {IDNO, IDYES}) {
    SharedBlock block(answer == IDYES ? "deadyes" : "deadno");
    FakeEditor editor;
    editor.helper = block.As<TarnwickSharedMem>();
    std::string path = editor.folder + "d.mac";
    WriteFileBytes(path, "insert \"d\";\n");
    {
      ChildProcess child("");
      ASSERT_TRUE(child.Started());
      ASSERT_EQ(child.Ask("attach " + block.Name()), "1");
      ASSERT_EQ(child.Ask("take"), "1 ");
      child.Kill();
    }
    ASSERT_EQ(editor.helper->macroState, 1);
    editor.answers = {answer};
    int ran = RunRegisteredMacro(&editor.rs, -1, path.c_str());
    ASSERT_EQ(editor.boxes.size(), 1u);
    EXPECT_EQ(editor.boxes[0].text.find("Other Vessa Editor was forced termination at executing macro."), 0u);
    EXPECT_EQ(editor.boxes[0].flags & MB_YESNO, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(ran, answer == IDYES ? 1 : 0);
    EXPECT_EQ(editor.text, answer == IDYES ? "d" : "");
    editor.helper = nullptr;
  }
}

struct Counters {
  volatile LONG holders;
};

struct RaceArgs {
  FakeEditor* editor;
  Counters* counters;
  int rounds;
  int won;
  int shared;
};

DWORD WINAPI RaceHere(void* p) {
  auto* a = static_cast<RaceArgs*>(p);
  for (int i = 0; i < a->rounds; ++i) {
    if (!MacroRunGuard(&a->editor->rs)) continue;
    ++a->won;
    if (InterlockedIncrement(&a->counters->holders) != 1) ++a->shared;
    SwitchToThread();
    InterlockedDecrement(&a->counters->holders);
    ClearMacroRunGuard(&a->editor->rs);
  }
  return 0;
}

// Two processes taking and releasing the guard as fast as they can never hold it at once:
// the test of the byte and its setting are one step.
TEST(Guard, IsHeldByOneProcessAtATime) {
  SharedBlock block("race"), count("racecount", 4096);
  FakeEditor editor;
  editor.helper = block.As<TarnwickSharedMem>();
  editor.host.messageBox = [](MacroHost*, const char*, const char*, UINT) { return IDOK; };
  ChildProcess child("");
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Ask("attach " + block.Name()), "1");
  RaceArgs args = {&editor, count.As<Counters>(), 3000, 0, 0};
  HANDLE thread = CreateThread(nullptr, 0, RaceHere, &args, 0, nullptr);
  std::string there = child.Ask("race " + count.Name() + " 3000");
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  int wonThere = -1, sharedThere = -1;
  ASSERT_EQ(sscanf(there.c_str(), "%d %d", &wonThere, &sharedThere), 2) << there;
  EXPECT_EQ(sharedThere, 0);
  EXPECT_EQ(args.shared, 0);
  EXPECT_EQ(editor.helper->macroState, 0);
  editor.helper = nullptr;
}

}  // namespace
