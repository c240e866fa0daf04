// The variable store, the numbered slots and the nested-macro stack, in one process.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string.h>

#include "MacroTestBytes.h"
#include "TarnmacLoader.h"

namespace {

std::string g_debug;
void CaptureDebug(const char* text) { g_debug += text; }

// The library state outlives each test (it is the DLL's), so every test starts by
// unwinding whatever an earlier one left.
class MacroStore : public ::testing::Test {
 protected:
  TarnmacApi* t = nullptr;
  void SetUp() override {
    t = Tarnmac();
    ASSERT_NE(t, nullptr);
    InstallBoxRecorder();
    Reset();
    Boxes().clear();
    INITMACROEX init{8, 0};
    t->InitMacroEx(&init);
    ASSERT_EQ(t->BeginMacro(), 1);
  }
  void TearDown() override { Reset(); }
  void Reset() {
    unsigned char frame[MACRO_FRAME_BYTES];
    while (t->PopMacro(frame)) {
    }
    t->EndMacro();
    t->CloseHandleAfterDup();
    t->GiveNestCount(0);
  }
  int64_t Used() { return t->TestInfo(TARNMAC_INFO_USED); }
  std::string Str(const char* name) { return t->GetStrVar(const_cast<char*>(name)); }
  int64_t Num(const char* name) { return t->GetNumVar(const_cast<char*>(name)); }
  int SetNum(const char* name, int64_t v) { return t->SetNumVar(const_cast<char*>(name), v); }
  int SetStr(const char* name, const char* v) { return t->SetStrVar(const_cast<char*>(name), v); }
  std::string ShowVars() {
    g_debug.clear();
    t->TestSetDebugOutput(CaptureDebug);
    t->ShowVars();
    t->TestSetDebugOutput(nullptr);
    return g_debug;
  }
};

TEST_F(MacroStore, ZeroAndEmptyMeanAbsent) {
  EXPECT_EQ(SetNum("n", 0), 1);
  EXPECT_EQ(Used(), 0) << "storing 0 stores nothing";
  EXPECT_EQ(Num("missing"), 0);
  EXPECT_EQ(SetNum("n", 7), 1);
  EXPECT_EQ(Used(), 1 + 2 + 8);
  EXPECT_EQ(SetNum("n", 0), 1);
  EXPECT_EQ(Used(), 0);

  EXPECT_EQ(SetStr("s", "abc"), 1);
  EXPECT_EQ(Used(), 1 + 2 + 4);
  EXPECT_EQ(SetStr("s", ""), 1);
  EXPECT_EQ(Used(), 0);
  EXPECT_EQ(SetStr("s", ""), 1);
  const char* missing = t->GetStrVar(const_cast<char*>("s"));
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing, "");
}

TEST_F(MacroStore, NamesAreExactAndKindsAreSeparate) {
  SetNum("Name", 1);
  SetNum("name", 2);
  SetStr("name", "text");
  EXPECT_EQ(Num("Name"), 1);
  EXPECT_EQ(Num("name"), 2);
  EXPECT_EQ(Str("name"), "text");
  EXPECT_EQ(Str("Name"), "");
  EXPECT_EQ(Num("nam"), 0) << "a prefix is another name";
  SetNum("big", INT64_MIN);
  EXPECT_EQ(Num("big"), INT64_MIN);
}

TEST_F(MacroStore, LocalsCarryTheirLevelTag) {
  SetNum("i", 100);
  t->GiveNestCount(2);
  EXPECT_EQ(SetNum("#i", 5), 1);
  EXPECT_EQ(Num("\x03i"), 5) << "stored as the byte level+1 and the name";
  EXPECT_EQ(Num("#i"), 5);
  t->GiveNestCount(1);
  EXPECT_EQ(Num("#i"), 0);
  EXPECT_EQ(Num("i"), 100);
}

TEST_F(MacroStore, NamesAreNotWritten) {
  // the caller may pass a literal in read-only memory
  static const char kLocal[] = "#lit";
  t->GiveNestCount(1);
  EXPECT_EQ(t->SetNumVar(const_cast<char*>(kLocal), 9), 1);
  EXPECT_EQ(t->GetNumVar(const_cast<char*>(kLocal)), 9);
  EXPECT_EQ(t->SetStrVar(const_cast<char*>("$lit"), "v"), 1);
  EXPECT_STREQ(t->GetStrVar(const_cast<char*>("$lit")), "v");
  EXPECT_STREQ(kLocal, "#lit");
}

TEST_F(MacroStore, ClearLocalVarRemovesOnlyTheCurrentLevel) {
  SetNum("g", 1);
  SetStr("gs", "x");
  for (int level = 1; level <= 3; ++level) {
    t->GiveNestCount(level);
    SetNum("#v", level);
    SetStr("$v", "s");
  }
  t->GiveNestCount(2);
  t->ClearLocalVar();
  EXPECT_EQ(Num("#v"), 0);
  EXPECT_EQ(Str("$v"), "");
  EXPECT_EQ(Num("g"), 1);
  EXPECT_EQ(Str("gs"), "x");
  t->GiveNestCount(1);
  EXPECT_EQ(Num("#v"), 1);
  EXPECT_EQ(Str("$v"), "s");
  t->GiveNestCount(3);
  EXPECT_EQ(Num("#v"), 3);
}

TEST_F(MacroStore, ReplacingATextMovesLaterRecords) {
  SetStr("a", "abc");
  SetNum("after", 42);
  SetStr("z", "tail");
  const int64_t base = Used();
  struct {
    const char* text;
    int64_t delta;
  } steps[] = {{"xyz", 0}, {"sixsix", 3}, {"1", -2}, {"abc", 0}};
  for (const auto& s : steps) {
    SetStr("a", s.text);
    EXPECT_EQ(Used(), base + s.delta) << s.text;
    EXPECT_EQ(Str("a"), s.text);
    EXPECT_EQ(Num("after"), 42);
    EXPECT_EQ(Str("z"), "tail");
  }
}

TEST_F(MacroStore, TextTakenFromTheStoreCanBeStored) {
  SetStr("a", "first value");
  SetStr("b", "x");
  // b grows in place while its new text is a pointer into the store
  EXPECT_EQ(t->SetStrVar(const_cast<char*>("b"), t->GetStrVar(const_cast<char*>("a"))), 1);
  EXPECT_EQ(Str("b"), "first value");
  EXPECT_EQ(t->SetStrVar(const_cast<char*>("a"), t->GetStrVar(const_cast<char*>("a")) + 6), 1);
  EXPECT_EQ(Str("a"), "value");
}

TEST_F(MacroStore, CacheNeverPointsAtAMovedRecord) {
  SetStr("first", "1");
  SetStr("cached", "value");
  EXPECT_EQ(Str("cached"), "value");
  SetStr("first", "");  // deletion moves "cached" down
  EXPECT_EQ(Str("cached"), "value");
  SetStr("cached", "v2");
  SetNum("n", 5);
  SetNum("n", 0);
  EXPECT_EQ(Str("cached"), "v2");
  EXPECT_EQ(Str("cache"), "");
}

TEST_F(MacroStore, GrowthKeepsPointersAndCommitsInSteps) {
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_COMMITTED), 0xFFFF);
  SetStr("keep", "pointer");
  const char* p = t->GetStrVar(const_cast<char*>("keep"));
  std::string text(1000, 'x');
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SetStr(("v" + std::to_string(i)).c_str(), text.c_str()), 1);
  int64_t committed = t->TestInfo(TARNMAC_INFO_COMMITTED);
  EXPECT_GT(committed, 0xFFFF);
  EXPECT_EQ((committed - 0xFFFF) % 0x2000, 0);
  EXPECT_EQ(t->GetStrVar(const_cast<char*>("keep")), p) << "the view never moves";
  EXPECT_STREQ(p, "pointer");
}

TEST_F(MacroStore, CeilingRefusesWithABoxAndKeepsTheValue) {
  std::string text(100000, 'y');
  ASSERT_EQ(SetStr("old", "before"), 1);
  int stored = 0;
  while (stored < 100 && SetStr(("big" + std::to_string(stored)).c_str(), text.c_str())) ++stored;
  EXPECT_GE(stored, 15);
  EXPECT_LT(stored, 21);
  ASSERT_EQ(Boxes().size(), 1u);
  // In the interface's language, as the library's string table gives it.
  EXPECT_EQ(Boxes()[0].text, L"The memory for macro variables is full.");
  EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_OK));
  EXPECT_LE(t->TestInfo(TARNMAC_INFO_COMMITTED), 0x200000);
  // a refused growth in place leaves the old text
  Boxes().clear();
  EXPECT_EQ(SetStr("old", text.c_str()), 0);
  EXPECT_EQ(Str("old"), "before");
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MacroStore, InitMacroExSetsTheCeiling) {
  t->EndMacro();
  INITMACROEX init{8, 4};
  EXPECT_EQ(t->InitMacroEx(&init), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_CEILING), 8 * 1024 * 1024);
  EXPECT_EQ(t->InitMacroEx(nullptr), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_CEILING), 8 * 1024 * 1024);
  ASSERT_EQ(t->BeginMacro(), 1);
  std::string text(100000, 'y');
  for (int i = 0; i < 40; ++i) ASSERT_EQ(SetStr(("big" + std::to_string(i)).c_str(), text.c_str()), 1);
  t->EndMacro();
  init.memory = 0;
  t->InitMacroEx(&init);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_CEILING), 0);
  ASSERT_EQ(t->BeginMacro(), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_CEILING), 2 * 1024 * 1024) << "0 reads as 2 MB";
  // a ceiling changed while a store is begun does not let it pass its own size
  init.memory = 100;
  t->InitMacroEx(&init);
  int stored = 0;
  while (stored < 100 && SetStr(("big" + std::to_string(stored)).c_str(), text.c_str())) ++stored;
  EXPECT_LT(stored, 21);
  init.memory = 0;
  t->InitMacroEx(&init);
}

TEST_F(MacroStore, BeginTwiceKeepsTheFirstStore) {
  SetNum("x", 3);
  EXPECT_EQ(t->BeginMacro(), 0);
  EXPECT_EQ(Num("x"), 3);
  t->EndMacro();
  EXPECT_EQ(SetNum("x", 1), 0) << "no view";
  EXPECT_EQ(Num("x"), 0);
  EXPECT_STREQ(t->GetStrVar(const_cast<char*>("x")), "");
}

TEST_F(MacroStore, ShowVarsListsGlobalsAndCurrentLocals) {
  SetNum("n", 5);
  SetStr("s", "ab");
  t->GiveNestCount(1);
  SetNum("#j", 9);
  t->GiveNestCount(2);
  SetNum("#i", 1);
  SetStr("$t", "loc");
  SetNum("w", 4294967301LL);
  EXPECT_EQ(ShowVars(), "---showvars---\n#n = 5\n$s = ab\n##i = 1\n$$t = loc\n#w = 4294967301\n");
}

// Random sets, deletions, reads, level changes and local clears against a model;
// the store's used size is checked against the model's record sizes.
TEST_F(MacroStore, RandomOperationsMatchAModel) {
  std::mt19937 rng(12345);
  // model key: stored name (a local starts with its level tag)
  std::map<std::string, int64_t> nums;
  std::map<std::string, std::string> strs;
  const char* names[] = {"a", "b", "c", "ab", "abc", "x1", "x2", "long_name_here", "Z", "#a", "#b", "$a", "$s"};
  int level = 0;
  auto stored = [&](const std::string& n, char sigil) {
    return n[0] == sigil ? std::string(1, static_cast<char>(level + 1)) + n.substr(1) : n;
  };
  for (int step = 0; step < 6000; ++step) {
    std::string name = names[rng() % 13];
    int op = rng() % 14;
    if (op < 4) {
      int64_t v = rng() % 4 == 0 ? 0 : static_cast<int64_t>(rng()) - 0x80000000LL;
      ASSERT_EQ(SetNum(name.c_str(), v), 1);
      if (v) nums[stored(name, '#')] = v;
      else nums.erase(stored(name, '#'));
    } else if (op < 8) {
      std::string v(rng() % 4 == 0 ? 0 : rng() % 40, static_cast<char>('a' + rng() % 26));
      ASSERT_EQ(SetStr(name.c_str(), v.c_str()), 1);
      if (!v.empty()) strs[stored(name, '$')] = v;
      else strs.erase(stored(name, '$'));
    } else if (op < 10) {
      std::string key = stored(name, '#');
      ASSERT_EQ(Num(name.c_str()), nums.count(key) ? nums[key] : 0) << step;
    } else if (op < 12) {
      std::string key = stored(name, '$');
      ASSERT_EQ(Str(name.c_str()), strs.count(key) ? strs[key] : "") << step;
    } else if (op == 12) {
      level = rng() % 4;
      t->GiveNestCount(level);
    } else {
      t->ClearLocalVar();
      const char tag = static_cast<char>(level + 1);
      for (auto it = nums.begin(); it != nums.end();) it = it->first[0] == tag ? nums.erase(it) : std::next(it);
      for (auto it = strs.begin(); it != strs.end();) it = it->first[0] == tag ? strs.erase(it) : std::next(it);
    }
    ASSERT_EQ(t->TestCheckStore(), 0) << step;
    if (step % 200 == 0) {
      size_t bytes = 0;
      for (auto& n : nums) bytes += n.first.size() + 10;
      for (auto& s : strs) bytes += s.first.size() + s.second.size() + 3;
      ASSERT_EQ(Used(), static_cast<int64_t>(bytes)) << step;
    }
  }
}

TEST_F(MacroStore, ManyVariablesStayFindableThroughGrowthAndDeletion) {
  char name[32];
  for (int i = 0; i < 5000; ++i) {
    snprintf(name, sizeof(name), "v%d", i);
    ASSERT_EQ(t->SetNumVar(name, i + 1), 1);
  }
  for (int i = 0; i < 5000; i += 3) {
    snprintf(name, sizeof(name), "v%d", i);
    ASSERT_EQ(t->SetNumVar(name, 0), 1);
  }
  for (int i = 0; i < 5000; ++i) {
    snprintf(name, sizeof(name), "v%d", i);
    ASSERT_EQ(t->GetNumVar(name), i % 3 == 0 ? 0 : i + 1) << name;
  }
  EXPECT_EQ(t->TestCheckStore(), 0);
}

TEST_F(MacroStore, NumberedSlots) {
  for (int i = 0; i < 30; ++i) EXPECT_EQ(t->SetNumVar2(i, 100 + i), i);
  EXPECT_EQ(t->SetNumVar2(30, 1), 30);
  EXPECT_EQ(t->SetNumVar2(-1, 1), -1);
  EXPECT_EQ(t->GetNumVar2(30), 0);
  EXPECT_EQ(t->GetNumVar2(-1), 0);
  EXPECT_EQ(t->GetNumVar2(29), 129);
  EXPECT_EQ(t->GetNumVar2(0), 100);
  t->EndMacro();
  EXPECT_EQ(t->GetNumVar2(5), 105) << "EndMacro keeps the slots";
  ASSERT_EQ(t->BeginMacro(), 1);
  EXPECT_EQ(t->GetNumVar2(5), 0) << "BeginMacro clears them";
}

TEST_F(MacroStore, PushAndPopRestoreTheCaller) {
  unsigned char frame[MACRO_FRAME_BYTES], back[MACRO_FRAME_BYTES];
  for (int i = 0; i < MACRO_FRAME_BYTES; ++i) frame[i] = static_cast<unsigned char>(i * 7 + 1);
  for (int i = 0; i < 30; ++i) t->SetNumVar2(i, i * 11);
  SetNum("g", 1);
  t->GiveNestCount(3);
  SetNum("#loc", 33);
  Code code;
  ASSERT_GT(CompileMacro("lab:\n", &code), 0);
  ASSERT_NE(t->GetLabelCache("lab"), 0xFFFFu);

  ASSERT_EQ(t->PushMacro(frame), 1);
  EXPECT_EQ(t->GetLabelCache("lab"), 0xFFFFu) << "the label cache is emptied";
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_BEGUN), 0);
  EXPECT_EQ(SetNum("x", 1), 0) << "no store until BeginMacro";
  ASSERT_EQ(t->BeginMacro(), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_NEST_LEVEL), 0);
  SetNum("called", 5);
  t->SetNumVar2(29, 7);
  EXPECT_EQ(Num("g"), 0);

  memset(back, 0, sizeof(back));
  ASSERT_EQ(t->PopMacro(back), 1);
  EXPECT_EQ(memcmp(frame, back, MACRO_FRAME_BYTES), 0);
  EXPECT_EQ(Num("called"), 0);
  EXPECT_EQ(Num("g"), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_NEST_LEVEL), 3);
  EXPECT_EQ(Num("#loc"), 33);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(t->GetNumVar2(i), i * 11);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_BEGUN), 1);
  EXPECT_EQ(t->PopMacro(back), 0) << "nothing left";
}

TEST_F(MacroStore, TenLevelsAtMost) {
  unsigned char frame[MACRO_FRAME_BYTES] = {0};
  for (int level = 0; level < 10; ++level) {
    frame[0] = static_cast<unsigned char>(level);
    ASSERT_EQ(t->PushMacro(frame), 1);
    ASSERT_EQ(t->BeginMacro(), 1);
    SetNum("level", level + 1);
  }
  EXPECT_EQ(t->PushMacro(frame), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_PUSH_DEPTH), 10);
  EXPECT_TRUE(Boxes().empty());
  for (int level = 9; level >= 0; --level) {
    ASSERT_EQ(t->PopMacro(frame), 1);
    EXPECT_EQ(frame[0], level);
    EXPECT_EQ(Num("level"), level);
  }
}

TEST_F(MacroStore, HandOverWithinOneProcessDuplicatesNothing) {
  HWND self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(self, nullptr);
  SetNum("v", 12);
  int64_t handle = t->TestInfo(TARNMAC_INFO_STORE_HANDLE);
  t->VarUnlock();
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_VIEW_MAPPED), 0);
  EXPECT_EQ(t->SwitchProcess(self), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_SWITCH_COUNT), 1);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_REPLACED_COUNT), 0);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_STORE_HANDLE), handle);
  t->CloseHandleAfterDup();
  EXPECT_EQ(t->VarLock(), 1);
  EXPECT_EQ(Num("v"), 12);
  DestroyWindow(self);
}

TEST_F(MacroStore, CodePageExport) {
  EXPECT_EQ(t->SetCodePage(936), 936);
  EXPECT_EQ(t->TestInfo(TARNMAC_INFO_CODE_PAGE), 936);
  EXPECT_EQ(t->SetCodePage(932), 932);
}

}  // namespace
