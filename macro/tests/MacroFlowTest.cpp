// Statements run on the fake editor: control flow, calls and their locals, commands,
// keys and typed text, and the run-time errors of the flow statements.
#include <gtest/gtest.h>

#include <string>

#include "MacroTestSupport.h"

namespace {

// Compiles and runs short macro sources on a FakeEditor, then compares what they leave behind: the
// document, the log of what reached the window, the message boxes and the caret's line. Tables of
// cases feed the parameterised tests, and each test builds its own editor, so nothing carries over
// from one case to the next. The repeat cases call the stop decision directly without playing a
// macro, and the key macro test goes from file to shared block and back to file.
struct FlowCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold letters,
  // digits and underscores alone.
  const char* name;
  const char* source;
  const char* text;   // the document afterwards (it starts empty)
};

// In break_continue #i = 1 and 3 insert an x, 2 skips the insert and 4 leaves the loop, so "xxe".
// In removal_moves_the_rest setting #a to 0 drops its record while #b is still in use; #b must go
// 5, 6, 7, 8 all the same. In locals_of_each_call ##x starts from nothing in both calls, so #y is
// 5 each time; a value left from the first call would make it 10.
const FlowCase kFlow[] = {
    {"while", "#i = 0;\nwhile (#i < 3) {\ninsert \"a\";\n#i = #i + 1;\n}\n", "aaa"},
    {"while_single", "#i = 0;\nwhile (#i < 3) #i = #i + 1;\nif (#i == 3) insert \"ok\";\n", "ok"},
    {"while_false", "while (0) {\ninsert \"no\";\n}\ninsert \"after\";\n", "after"},
    {"if_else", "if (1) insert \"a\"; else insert \"b\";\nif (0) insert \"c\"; else insert \"d\";\n", "ad"},
    {"else_if", "#x = 2;\nif (#x == 1) insert \"1\";\nelse if (#x == 2) insert \"2\";\nelse insert \"3\";\n", "2"},
    {"if_block_else_block", "if (0) {\ninsert \"a\";\ninsert \"b\";\n} else {\ninsert \"c\";\ninsert \"d\";\n}\n", "cd"},
    {"break_continue",
     "#i = 0;\nwhile (1) {\n#i = #i + 1;\nif (#i == 2) continue;\nif (#i == 4) break;\ninsert \"x\";\n}\ninsert \"e\";\n",
     "xxe"},
    {"inner_break",
     "#i = 0;\nwhile (#i < 2) {\n#i = #i + 1;\n#j = 0;\nwhile (1) {\n#j = #j + 1;\nif (#j > 2) break;\ninsert \"b\";\n}\n"
     "insert \"o\";\n}\n",
     "bbobbo"},
    {"goto_forward", "goto skip;\ninsert \"no\";\nskip:\ninsert \"yes\";\n", "yes"},
    {"goto_backward", "#i = 0;\ntop:\n#i = #i + 1;\ninsert \"g\";\nif (#i < 3) goto top;\n", "ggg"},
    {"call_return", "call sub;\ninsert \"after\";\nendmacro;\nsub:\ninsert \"in\";\nreturn;\n", "inafter"},
    {"call_arguments", "call add, 2, 3;\nif (##return == 5) insert \"five\";\nendmacro;\nadd:\nreturn ##1 + ##2;\n", "five"},
    {"call_strings", "call greet, \"hi\";\ninsert $$return;\nendmacro;\ngreet:\nreturn $$1 + \"!\";\n", "hi!"},
    {"recursion",
     "call fact, 5;\nif (##return == 120) insert \"120\";\nendmacro;\nfact:\nif (##1 <= 1) return 1;\n"
     "call fact, ##1 - 1;\nreturn ##1 * ##return;\n",
     "120"},
    {"locals_per_level", "##x = 1;\ncall f;\nif (##x == 1) insert \"kept\";\nendmacro;\nf:\n##x = 2;\nreturn;\n", "kept"},
    {"globals_shared", "#x = 1;\ncall f;\nif (#x == 2) insert \"seen\";\nendmacro;\nf:\n#x = 2;\nreturn;\n", "seen"},
    {"while_call", "#i = 0;\nwhile (#i < 3) call step;\nendmacro;\nstep:\n#i = #i + 1;\ninsert \"s\";\nreturn;\n", "sss"},
    {"endmacro", "insert \"a\";\nendmacro;\ninsert \"b\";\n", "a"},
    {"label_in_block", "#i = 0;\nwhile (#i < 2) {\nagain:\n#i = #i + 1;\ninsert \"l\";\n}\n", "ll"},
    // A variable's value is kept at its place in the store once found: a removed record
    // moves the ones after it, a call level reads its locals elsewhere.
    {"removal_moves_the_rest",
     "#a = 1;\n#b = 5;\n#i = 0;\nwhile (#i < 3) {\n#b = #b + 1;\n#a = 0;\n#i = #i + 1;\n#a = #i;\n}\n"
     "if (#b == 8 && #a == 3) insert \"8\";\n",
     "8"},
    {"removed_and_made_again", "#a = 1;\n#a = 0;\n#a = #a + 2;\nif (#a == 2) insert \"2\";\n", "2"},
    {"locals_of_each_call",
     "##x = 1;\n#i = 0;\nwhile (#i < 2) {\ncall f;\n#i = #i + 1;\n}\nif (##x == 1 && #y == 5) insert \"kept\";\n"
     "endmacro;\nf:\n##x = ##x + 5;\n#y = ##x;\nreturn;\n",
     "kept"},
};

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, RunsItsStatements) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run(GetParam().source), 1);
  // The text after << is evaluated when the check fails, so boxes[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(editor.text, GetParam().text);
  EXPECT_EQ(editor.running, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Flow, ::testing::ValuesIn(kFlow),
                         [](const ::testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });

struct FlowErrorCase {
  const char* name;
  const char* source;
  const char* message;
};

// The wording is compared exactly, odd grammar included. In call_too_deep the label calls itself
// without an exit, so the nesting limit is what ends it. In break_in_if the braces belong to an
// if, which is no target for break, so the result is the same as outside any block.
const FlowErrorCase kFlowErrors[] = {
    {"call_too_deep", "call deep;\nendmacro;\ndeep:\ncall deep;\n", "Macro error: calling nest too deep"},
    {"break_outside", "insert \"a\";\nbreak;\n", "Macro error: Cannot found break target"},
    {"continue_outside", "continue;\n", "Macro error: Cannot found break target"},
    {"break_in_if", "if (1) {\nbreak;\n}\n", "Macro error: Cannot found break target"},
    {"return_uncalled", "return;\n", "Macro error: return even not called"},
    {"goto_missing", "goto nowhere;\n", "goto/call label not found: nowhere"},
    {"call_missing", "call elsewhere, 1;\n", "goto/call label not found: elsewhere"},
};

class FlowErrors : public ::testing::TestWithParam<FlowErrorCase> {};

TEST_P(FlowErrors, AreReportedAndEndTheMacro) {
  FakeEditor editor;
  // The added insert is a marker: a z in the document would mean the macro went on after the
  // error. It needs the newline that ends each source.
  editor.Run(std::string(GetParam().source) + "insert \"z\";\n");
  ASSERT_EQ(editor.boxes.size(), 1u);
  const std::string& text = editor.boxes[0].text;
  // Without a newline find gives npos and substr keeps the whole text, so one-line messages
  // compare too.
  EXPECT_EQ(text.substr(0, text.find('\n')), GetParam().message);
  EXPECT_EQ(editor.text.find('z'), std::string::npos);
  EXPECT_EQ(editor.running, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FlowErrors, ::testing::ValuesIn(kFlowErrors),
                         [](const ::testing::TestParamInfo<FlowErrorCase>& i) { return std::string(i.param.name); });

struct EditorCase {
  const char* name;
  const char* before;     // the document; the caret at its start
  const char* source;
  const char* log;        // the commands, keys, insertions and typed characters, one per line
  const char* after;
  int line;               // the caret's line afterwards
};

const EditorCase kEditor[] = {
    {"commands", "", "save;\ngolinetop;\n", "cmd 5\ncmd 21\n", "", 1},
    {"key_count", "a\nb\nc\n", "down 2;\n", "key 40 n2\n", "a\nb\nc\n", 3},
    {"key_expression", "a\nb\nc\nd\n", "#n = 2;\ndown #n + 1;\n", "key 40 n3\n", "a\nb\nc\nd\n", 4},
    {"horizontal_one_by_one", "abc", "#n = 2;\nright #n;\ninsert \"-\";\n", "key 39 n0\nkey 39 n0\ninsert -\n", "ab-c", 1},
    {"insert", "", "insert \"one\";\ninsert \"two\";\n", "insert one\ninsert two\n", "onetwo", 1},
    {"overwrite", "abc", "overwrite \"xy\";\n", "type 0 0x78\ntype 0 0x79\n", "xyc", 1},
    {"overwrite_double_byte", "abcd", "overwrite \"\x82\xa0\";\n", "type 1 0x82A0\n", "\x82\xa0" "cd", 1},
    {"overwrite_newline", "ab", "overwrite \"x\\ny\";\n", "type 0 0x78\ncmd 78\ntype 0 0x79\n", "xy", 1},
};

class EditorStatements : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorStatements, ReachTheWindow) {
  FakeEditor editor;
  editor.text = GetParam().before;
  ASSERT_EQ(editor.Run(GetParam().source), 1);
  EXPECT_TRUE(editor.boxes.empty());
  std::string log;
  for (const std::string& l : editor.log) log += l + "\n";
  // Comparing the joined log checks the order and number of entries as well as their content; each
  // expected line must end in a newline.
  EXPECT_EQ(log, GetParam().log);
  EXPECT_EQ(editor.text, GetParam().after);
  EXPECT_EQ(editor.LineNumber(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorStatements, ::testing::ValuesIn(kEditor),
                         [](const ::testing::TestParamInfo<EditorCase>& i) { return std::string(i.param.name); });

// Commands that may close the window are posted, and the macro ends with them.
TEST(EditorStatements, ClosingCommandsArePostedAndEndTheMacro) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("insert \"a\";\nexit;\ninsert \"b\";\n"), 1);
  EXPECT_EQ(editor.text, "a");
  MSG m;
  // The message is waiting in this thread's queue, as nothing here dispatches it. PM_REMOVE takes
  // it out so that a later test does not find it.
  ASSERT_TRUE(PeekMessageW(&m, editor.frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3075u);
}

// While a command is being sent the window knows it comes from the macro.
TEST(EditorStatements, CommandsAreMarkedAsTheMacros) {
  FakeEditor editor;
  // Neither flag is expected to be -1, so a command that never arrives fails the checks below.
  int marked = -1, running = -1;
  editor.onCommand = [&](unsigned) {
    // Read inside the callback because both flags are back at 0 once Run returns.
    marked = editor.inCommand;
    running = editor.running;
  };
  ASSERT_EQ(editor.Run("save;\n"), 1);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(running, 1);
  EXPECT_EQ(editor.inCommand, 0);
  EXPECT_EQ(editor.running, 0);
}

struct RepeatCase {
  const char* name;
  int mode;
  const char* text;
  size_t caret;
  int count;
  int target;
  uint8_t stopReason;
  bool goesOn;
  int countAfter;
};

const RepeatCase kRepeat[] = {
    {"count_left", MACRO_REPEAT_COUNT, "", 0, 3, 0, 0, true, 2},
    {"count_last", MACRO_REPEAT_COUNT, "", 0, 1, 0, 0, false, 0},
    {"count_zero_plays_once", MACRO_REPEAT_COUNT, "", 0, 0, 0, 0, false, -1},
    {"line_reached", MACRO_REPEAT_TO_LINE, "a\nb\nc", 2, 1, 2, 0, false, 1},
    {"line_not_reached", MACRO_REPEAT_TO_LINE, "a\nb\nc", 2, 1, 3, 0, true, 1},
    {"no_error_failed", MACRO_REPEAT_NO_ERROR, "", 0, 1, 0, 2, false, 1},
    {"no_error_stopped_by_user", MACRO_REPEAT_NO_ERROR, "", 0, 1, 0, 1, true, 1},
    {"null_line", MACRO_REPEAT_NO_NULL_LINE, "a\n\nb", 2, 1, 0, 0, false, 1},
    {"text_line", MACRO_REPEAT_NO_NULL_LINE, "a\n\nb", 0, 1, 0, 0, true, 1},
    {"before_last", MACRO_REPEAT_BEFORE_LAST, "a\nb", 0, 1, 0, 0, true, 1},
    {"on_last", MACRO_REPEAT_BEFORE_LAST, "a\nb", 2, 1, 0, 0, false, 1},
};

class RepeatPlay : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatPlay, StopsByItsMode) {
  FakeEditor editor;
  const RepeatCase& c = GetParam();
  editor.text = c.text;
  editor.caret = c.caret;
  editor.rs.repeatStopReason = c.stopReason;
  // A copy, since the call writes the count back through the pointer and the table is const.
  int count = c.count;
  EXPECT_EQ(RepeatPlayContinues(&editor.rs, c.mode, &count, c.target) != 0, c.goesOn);
  EXPECT_EQ(count, c.countAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, RepeatPlay, ::testing::ValuesIn(kRepeat),
                         [](const ::testing::TestParamInfo<RepeatCase>& i) { return std::string(i.param.name); });

// A key macro is loaded from a file into the shared block, played from there, and saved
// back as macro text.
TEST(KeyMacro, LoadsPlaysAndSaves) {
  FakeEditor editor;
  // VirtualAlloc hands out zeroed pages, so a length above 0 after loading can only come from the
  // load.
  auto* shared = static_cast<TarnwickShareMem2ex*>(
      VirtualAlloc(nullptr, sizeof(TarnwickShareMem2ex), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(shared, nullptr);
  editor.shared = shared;
  std::string source = editor.folder + "keys.mac", saved = editor.folder + "saved.mac";
  WriteFileBytes(source, "insert \"k\";\ndown;\n");
  // Static so that the chooser below, which captures nothing, can read it; changing it later
  // redirects the next choice.
  static std::string chosen;
  editor.host.chooseMacroFile = [](MacroHost*, int, char* path) {
    lstrcpynA(path, chosen.c_str(), 260);
    return 1;
  };
  chosen = source;
  LoadRecordCommand(&editor.rs);
  EXPECT_GT(shared->keyMacro.length, 0);
  editor.text = "\n\n";
  PlayKeyMacro(&editor.rs);
  PlayKeyMacro(&editor.rs);
  EXPECT_EQ(editor.text, "k\nk\n");
  EXPECT_EQ(editor.LineNumber(), 3);
  chosen = saved;
  SaveRecordCommand(&editor.rs);
  std::string text = ReadFileBytes(saved);
  EXPECT_NE(text.find("insert \"k\";"), std::string::npos) << text;
  EXPECT_NE(text.find("down"), std::string::npos) << text;
  // The editor outlives the block in this scope, so it must let go of the pointer before the
  // memory is released.
  editor.shared = nullptr;
  VirtualFree(shared, 0, MEM_RELEASE);
}

}  // namespace
