// The key-macro recorder: item bytes and merging, the header, the limits of the shared
// buffer, the saved copy, its macro text, and a recording played back in a window.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../MacroTestSupport.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroLoad.h"
#include "macro/WakeupCode.h"
#include "macrocompiler/MacroCode.h"

namespace {

const std::vector<uint8_t> kHeader = {138, 91, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct Recorder : ::testing::Test {
  std::unique_ptr<TarnwickShareMem2ex> shared{new TarnwickShareMem2ex()};
  std::unique_ptr<TarnwickSharedMem> helper{new TarnwickSharedMem()};
  FakeEditor editor;
  MACRO_RUN_STATE& rs = editor.rs;
  void SetUp() override {
    editor.shared = shared.get();
    editor.helper = helper.get();
  }
  std::vector<uint8_t> Code() {
    const KEYMACRO_BUFFER& b = shared->keyMacro;
    return std::vector<uint8_t>(b.code, b.code + b.length);
  }
  std::vector<uint8_t> Body() {
    std::vector<uint8_t> c = Code();
    EXPECT_GE(c.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 12), kHeader);
    return std::vector<uint8_t>(c.begin() + 12, c.end());
  }
  // The macro text SaveMacro writes for the recording.
  std::string Text() {
    char folder[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "REC", 0, name);
    HANDLE f = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CallSaveMacro(&rs, editor.frame, f, shared->keyMacro.code, shared->keyMacro.length);
    CloseHandle(f);
    std::string text = ReadFileBytes(name);
    DeleteFileA(name);
    return text;
  }
};

TEST_F(Recorder, KeysAndTypedTextMergeIntoOneItem) {
  ToggleKeyRecording(&rs);
  ASSERT_EQ(rs.recording, 1);
  EXPECT_EQ(helper->recordFlag, 1);
  for (int i = 0; i < 3; ++i) RecordRepeatKey(&rs, VK_DOWN, 1);
  for (int i = 0; i < 3; ++i) RecordRepeatKey(&rs, VK_LEFT, 5);   // always one at a time
  RecordCommand(&rs, 20);
  RecordRepeatKey(&rs, VK_LEFT, 1);
  RecordTypedText(&rs, 'a');
  RecordTypedText(&rs, 'b');
  SetRecorderOverwrite(&rs, 1);
  RecordTypedText(&rs, 'c');
  RecordTypedText(&rs, 0xA082);   // a double-byte character, lead byte low
  EXPECT_EQ(Body(), (std::vector<uint8_t>{1, 40, 3, 1, 37, 3, 0, 20, 0, 1, 37, 1, 19, 90, 'a', 'b', 0, 0,
                                          21, 90, 'c', 0x82, 0xA0, 0, 0}));
  // Escape only while a selection exists; a count never passes 127.
  RecordRepeatKey(&rs, VK_ESCAPE, 1);
  RecordRepeatKey(&rs, VK_UP, 100);
  RecordRepeatKey(&rs, VK_UP, 100);
  std::vector<uint8_t> body = Body();
  EXPECT_EQ(std::vector<uint8_t>(body.end() - 6, body.end()), (std::vector<uint8_t>{1, 38, 100, 1, 38, 100}));
}

TEST_F(Recorder, CommandsThatAreNotRecordedOrStopTheRecording) {
  ToggleKeyRecording(&rs);
  RecordCommand(&rs, 60);    // play
  RecordCommand(&rs, 62);    // find: its search is recorded instead
  RecordCommand(&rs, 40);    // copy, selection not kept: copy2
  EXPECT_EQ(Body(), (std::vector<uint8_t>{0, 119, 0}));
  UnrecordLastCommand(&rs);
  EXPECT_EQ(Body(), std::vector<uint8_t>{});
  RecordCommand(&rs, 4);     // open: recording ends, not recorded
  EXPECT_EQ(rs.recording, 0);
  EXPECT_EQ(helper->recordFlag, 0);
  EXPECT_EQ(Code(), kHeader);
  // The short recording is the saved copy.
  uint16_t saved;
  memcpy(&saved, helper->recordCopy, 2);
  EXPECT_EQ(saved, 12);
  EXPECT_EQ(std::vector<uint8_t>(helper->recordCopy + 2, helper->recordCopy + 14), kHeader);
}

TEST_F(Recorder, OnlyOneWindowRecords) {
  helper->recordFlag = 1;
  ToggleKeyRecording(&rs);
  EXPECT_EQ(rs.recording, 0);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "Other Vessa Editor is recording.");
}

TEST_F(Recorder, BufferLimitsAndSavedCopy) {
  ToggleKeyRecording(&rs);
  // Commands up to 16382 bytes in all: the next one overflows and stops the recording.
  shared->keyMacro.length = 16382;
  RecordCommand(&rs, 20);
  EXPECT_EQ(rs.recording, 0);
  EXPECT_EQ(shared->keyMacro.length, 16382);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "Record buffer overed. recording was stopped.");
  uint16_t saved = 1;
  memcpy(&saved, helper->recordCopy, 2);
  EXPECT_EQ(saved, 0);
  // 16381 still takes a command.
  ToggleKeyRecording(&rs);
  shared->keyMacro.length = 16381;
  RecordCommand(&rs, 20);
  EXPECT_EQ(shared->keyMacro.length, 16384);
  ToggleKeyRecording(&rs);
  // 499 bytes are kept as the saved copy, 500 empty it.
  for (int length : {499, 500}) {
    ToggleKeyRecording(&rs);
    shared->keyMacro.length = static_cast<uint16_t>(length);
    ToggleKeyRecording(&rs);
    memcpy(&saved, helper->recordCopy, 2);
    EXPECT_EQ(saved, length < 500 ? length : 0) << length;
  }
}

TEST_F(Recorder, ItemsAsMacroText) {
  ToggleKeyRecording(&rs);
  RecordRepeatKey(&rs, VK_DOWN, 1);
  RecordRepeatKey(&rs, VK_DOWN, 1);
  RecordTypedText(&rs, 'h');
  RecordTypedText(&rs, 'i');
  RecordedSearch search{0x02, "abc", "", RecordedSearchOptions(0, 0, 1, 0, 0, 0, 0)};
  RecordSearchDown(&rs, &search, 0);
  RecordCopyWord(&rs);
  RecordCopyWord(&rs);
  RecordCopyWord(&rs);
  ToggleKeyRecording(&rs);
  std::vector<uint8_t> body = Body();
  // search item, then the not-found check
  const uint8_t searchItem[] = {103, 0x02, 90, 'a', 'b', 'c', 0, 240, 201, 0x00, 0x28, 0, 0, 0, 9, 1, 18, 0, 37};
  EXPECT_NE(std::search(body.begin(), body.end(), std::begin(searchItem), std::end(searchItem)), body.end());
  const uint8_t counted[] = {193, 201, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(body.end() - 8, body.end()), std::vector<uint8_t>(counted, counted + 8));
  std::string text = Text();
  for (const char* piece : {"setcompatiblemode 0x0F", "down 2", "insert \"hi\"", "searchdown2 \"abc\"", "if( ! result )",
                            "beep", "copyword 3"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
}

TEST_F(Recorder, PlayedBackGivesTheSameDocument) {
  ToggleKeyRecording(&rs);
  for (char c : std::string("one")) RecordTypedText(&rs, static_cast<uint8_t>(c));
  RecordInsertText(&rs, "\ntwo", 4);
  RecordRepeatKey(&rs, VK_LEFT, 1);
  RecordTypedText(&rs, 'X');
  ToggleKeyRecording(&rs);
  // The recording is played whole, its setcompatiblemode header included: a statement of
  // the header that the player cannot run ends the playback before the first key.
  ASSERT_EQ(OP_SETCOMPATIBLEMODE, shared->keyMacro.code[0]);
  // What the user did, by hand: typed "one", inserted "\ntwo", Left, typed X.
  const std::string expected = "one\ntwXo";
  FakeEditor player;
  player.shared = shared.get();
  player.helper = helper.get();
  PlayKeyMacro(&player.rs);
  std::string log;
  for (const auto& l : player.log) log += l + "\n";
  EXPECT_EQ(player.text, expected) << log;
}

// --- the wake-up code of a standby editor ------------------------------------------------------

struct Wakeup : ::testing::Test {
  FakeEditor editor;
  MacroOpenRequest request{};
  static std::vector<std::string> opened;
  static std::vector<int64_t> lines;
  void SetUp() override {
    opened.clear();
    lines.clear();
    editor.host.openRequest = &request;
    editor.host.openElsewhere = [](MacroHost* h, const char* name) {
      opened.push_back(std::string(name) + "/" + std::to_string(h->openRequest->encoding));
      return 1;
    };
    editor.host.editorAction = [](MacroHost*, int action, MacroActionArgs* a) -> int64_t {
      if (action == MACRO_ACT_GOTO_LINE) lines.push_back(a->n[0] * 1000 + a->n[1]);
      return 1;
    };
  }
  static std::vector<uint8_t> Open(uint8_t opcode, uint8_t encoding, const char* name) {
    std::vector<uint8_t> item = {opcode, encoding, 90};
    item.insert(item.end(), name, name + strlen(name) + 1);
    item.push_back(0);
    return item;
  }
  static std::vector<uint8_t> GoTo(int64_t column, int64_t line) {
    std::vector<uint8_t> item = {18, 91};
    for (int i = 0; i < 8; ++i) item.push_back(static_cast<uint8_t>(column >> (8 * i)));
    item.push_back(0);
    item.push_back(91);
    for (int i = 0; i < 8; ++i) item.push_back(static_cast<uint8_t>(line >> (8 * i)));
    item.push_back(0);
    return item;
  }
  void Play(std::vector<uint8_t> code) {
    PlayWakeupCode(&editor.rs, code.data(), static_cast<int>(code.size()), 0x1234);
    EXPECT_EQ(editor.rs.directMode, 0);
    EXPECT_EQ(editor.rs.directOption, 0);
  }
};
std::vector<std::string> Wakeup::opened;
std::vector<int64_t> Wakeup::lines;

TEST_F(Wakeup, OpensAndGoesToTheLineInAnyOrder) {
  std::vector<uint8_t> code = Open(42, 0xC5, "c:\\t\\a.txt");
  std::vector<uint8_t> go = GoTo(3, 0);
  code.insert(code.end(), go.begin(), go.end());
  std::vector<uint8_t> second = Open(189, 2, "b.txt");
  code.insert(code.end(), second.begin(), second.end());
  code.push_back(30);
  code.push_back(42);   // after the end: never read
  Play(code);
  EXPECT_EQ(opened, (std::vector<std::string>{"c:\\t\\a.txt/5", "b.txt/2"}));
  // Line 0 goes to line 1.
  EXPECT_EQ(lines, (std::vector<int64_t>{1003}));
  EXPECT_TRUE(editor.boxes.empty());
}

TEST_F(Wakeup, BrokenItemsAreReportedAndEndThePlayer) {
  struct {
    const char* name;
    std::vector<uint8_t> code;
    const char* box;   // null: ends quietly
  } cases[] = {
      {"open without its last 0", {42, 0, 90, 'a', 0, 7, 30}, "PlayMemoryWakeup error code=29780"},
      {"open without a string", {42, 0, 91}, "PlayMemoryWakeup error code=29773"},
      {"go-to without its first number", {18, 90}, "PlayMemoryWakeup error code=29796"},
      {"go-to without its second number", {18, 91, 1, 0, 0, 0, 0, 0, 0, 0, 0, 90}, "PlayMemoryWakeup error code=29813"},
      {"unknown item followed by 0", {77, 0, 42, 0, 90, 'x', 0, 0}, nullptr},
      {"unknown item followed by more", {77, 5}, "PlayMemoryWakeup error code=77"},
  };
  for (auto& c : cases) {
    editor.boxes.clear();
    opened.clear();
    Play(c.code);
    EXPECT_TRUE(opened.empty()) << c.name;
    if (c.box) {
      ASSERT_EQ(editor.boxes.size(), 1u) << c.name;
      EXPECT_EQ(editor.boxes[0].text, c.box) << c.name;
    } else {
      EXPECT_TRUE(editor.boxes.empty()) << c.name;
    }
  }
}

}  // namespace
