// The statements that act on the editor window directly, run on the fake editor: which
// window routine each one asks for with which numbers, what comes back in `result`, and
// the statements that keep their state in the run (undo depth, static variables, the
// registry, menus).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "macro/MacroErrors.h"
#include "macro/MacroGeneral.h"
#include "platform/tests/Boxes.h"

namespace {

std::string Act(int action, long long n0 = 0, long long n1 = 0, long long n2 = 0, long long n3 = 0,
                const char* s0 = "-") {
  char line[300];
  snprintf(line, sizeof line, "act %d %lld %lld %lld %lld %s", action, n0, n1, n2, n3, s0);
  return line;
}

std::vector<std::string> Acts(const FakeEditor& editor) {
  std::vector<std::string> out;
  for (const std::string& l : editor.log)
    if (l.rfind("act ", 0) == 0) out.push_back(l);
  return out;
}

struct StateCase {
  std::string name;
  std::string source;
  std::vector<std::string> acts;   // the window routines asked for, in order
  int64_t result;                  // #r after the statements (-99: not checked)
};

// The routines answer 1 (done, moved, ...) unless a case says otherwise.
std::vector<StateCase> Cases() {
  const long long kKeptPosition = 0x80000000LL;
  return {
      {"draw_off_and_on", "disabledraw;\ndisabledraw;\nenabledraw;\n",
       {Act(MACRO_ACT_SAVE_VIEW), Act(MACRO_ACT_RESTORE_VIEW, kKeptPosition)}, -99},
      {"draw_on_at_a_negative_row", "disabledraw;\nenabledraw -5;\n",
       {Act(MACRO_ACT_SAVE_VIEW), Act(MACRO_ACT_RESTORE_VIEW, 0)}, -99},
      {"encoding_with_line_ends", "setencode 6 | 0x40, 1;\n",
       {Act(MACRO_ACT_RELOAD_ENCODING, 312, 1), Act(MACRO_ACT_RELOAD_ENCODING, 335, 1)}, -99},
      {"encoding_binary", "setencode 26;\n", {Act(MACRO_ACT_RELOAD_ENCODING, 332)}, -99},
      {"encoding_bom_on", "setencode 0, 0, 1;\n",
       {Act(MACRO_ACT_RELOAD_ENCODING, 306), Act(MACRO_ACT_RELOAD_ENCODING, 459)}, -99},
      // 5: bits 0-1 give 3 - 1, bit 2 set stays out of the mask, bits 3-7 clear go in.
      {"fold_mask", "fold 5;\n#r = result;\n", {Act(MACRO_ACT_FOLD, 133, 0xFA, 2)}, 1},
      {"fold_all_state", "foldall 0, 1;\n", {Act(MACRO_ACT_FOLD, 137, 0, 1)}, -99},
      {"colour_marker_defaults", "colormarker 0xFF;\n#r = result;\n", {Act(MACRO_ACT_COLOR_MARKER, 152, 0xFF, -1, 11)}, 1},
      {"colour_marker_negative_kind", "colormarker 1, 2, -3;\n", {Act(MACRO_ACT_COLOR_MARKER, 152, 1, 2, 11)}, -99},
      {"marker_by_name", "deletecolormarker \"mine\";\n", {Act(MACRO_ACT_COLOR_MARKER_COMMAND, 399, 0, 0, 0, "mine")}, -99},
      {"marker_find", "selectcolormarker findmarker;\n", {Act(MACRO_ACT_COLOR_MARKER_COMMAND, 490)}, -99},
      {"undo_kinds", "undo;\nundo 2;\nundo 3;\nundo 9;\n",
       {Act(MACRO_ACT_UNDO, 1), Act(MACRO_ACT_UNDO, 2), Act(MACRO_ACT_UNDO, -1), Act(MACRO_ACT_UNDO, 0)}, -99},
      {"undo_groups_nest", "begingroupundo;\nbegingroupundo;\nendgroupundo 1;\nendgroupundo;\nendgroupundo;\n#r = result;\n",
       {Act(MACRO_ACT_UNDO_GROUP, 1), Act(MACRO_ACT_UNDO_GROUP, 1), Act(MACRO_ACT_UNDO_GROUP, 0, 1),
        Act(MACRO_ACT_UNDO_GROUP, 0, 0)},
       0},
      {"page_rows", "nextpage 5;\n#r = result;\nprevpage 2;\n",
       {Act(MACRO_ACT_PAGE, 5, 1), Act(MACRO_ACT_PAGE, 2, 0)}, 1},
      {"word_moves", "gowordtop2;\ngowordend2;\nwordleft2;\n",
       {Act(MACRO_ACT_WORD_MOVE, 146), Act(MACRO_ACT_WORD_MOVE, 147), Act(MACRO_ACT_WORD_MOVE, 156)}, -99},
      {"line_command_result", "deleteline 2;\n#r = result;\n", {Act(MACRO_ACT_LINE_COMMAND, 199, 2)}, 1},
      {"line_copy_answers_zero", "copyline;\n#r = result;\n", {Act(MACRO_ACT_LINE_COMMAND, 201, 0)}, 0},
      {"columns_to", "selectcolumn 3, 7;\n", {Act(MACRO_ACT_SELECT_COLUMNS, 3, 7)}, -99},
      {"columns_one", "selectcolumn 4;\n", {Act(MACRO_ACT_SELECT_COLUMNS, 4, 4)}, -99},
      {"title_text", "title \"mine\";\ntitle \"bar\", 1;\n",
       {Act(MACRO_ACT_TITLE, 0, 0, 0, 0, "mine"), Act(MACRO_ACT_TITLE, 1, 0, 0, 0, "bar")}, -99},
      {"title_removed_and_kept", "title 0;\ntitle -1, 2;\ntitle \"x\", 4;\n",
       {Act(MACRO_ACT_TITLE, 0, 1), Act(MACRO_ACT_TITLE, 2, 2)}, -99},
      {"found_marking_default", "hilightfound;\nhilightfound 0;\n",
       {Act(MACRO_ACT_FOUND_HIGHLIGHT, 2), Act(MACRO_ACT_FOUND_HIGHLIGHT, 0)}, -99},
      {"clear_modified", "clearupdated;\n", {Act(MACRO_ACT_CLEAR_MODIFIED)}, -99},
      {"copies", "refcopy2;\ncopyword 1;\n", {Act(MACRO_ACT_COPY, 2), Act(MACRO_ACT_COPY, 3, 1)}, -99},
      {"config_set", "configset \"Text\", 1;\n", {Act(MACRO_ACT_LOAD_CONFIG, 1, 0, 0, 0, "Text")}, -99},
      {"split_default", "split;\n", {Act(MACRO_ACT_SPLIT, 0)}, -99},
      {"compare_steps", "nextcompfile;\nprevcompfile 3;\n",
       {Act(MACRO_ACT_COMPARE_STEP, 1, 1), Act(MACRO_ACT_COMPARE_STEP, 0, 3)}, -99},
      {"scroll_link_end", "scrolllink;\n", {Act(MACRO_ACT_SCROLL_LINK, -2)}, -99},
      {"outline_item", "nextoutlineitem 1;\n#r = result;\n", {Act(MACRO_ACT_OUTLINE_ITEM, 1, 1)}, 1},
      {"read_only_bit", "disablehistory 0x100;\n#r = result;\n", {Act(MACRO_ACT_SET_READ_ONLY)}, 1},
      {"history_switches_only", "disablehistory 4;\n", {}, -99},
      {"sleep", "sleep 1;\n#r = result;\n", {}, 1},
  };
}

class EditorState : public ::testing::TestWithParam<StateCase> {};

TEST_P(EditorState, AsksTheWindowsRoutine) {
  FakeEditor editor;
  editor.onAction = [](int, MacroActionArgs* a) -> int64_t { return a->n[0] == 201 ? 0 : 1; };
  const bool checked = GetParam().result != -99;
  ASSERT_EQ(editor.Run(GetParam().source + (checked ? "insert str(#r);\n" : "")), 1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(Acts(editor), GetParam().acts);
  if (checked) {
    EXPECT_EQ(editor.text, std::to_string(GetParam().result));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EditorState, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StateCase>& i) { return i.param.name; });

// A routine that did nothing gives result 0 where the statement reports it.
TEST(EditorStateResults, ARoutineThatDidNothingGivesZero) {
  const char* const sources[] = {"nextfoldable;\n", "nextpage;\n", "gowordtop2;\n", "deleteline;\n",
                                 "prevoutlineitem;\n", "findspecial 1;\n"};
  for (const char* source : sources) {
    FakeEditor editor;
    ASSERT_EQ(editor.Run(std::string(source) + "insert str(result);\n"), 1) << source;
    EXPECT_EQ(editor.text, "0") << source;
  }
}

// Static variables: per window or shared, names without case, an empty value removes one.
TEST(EditorStateStatics, AreSetReadAndRemoved) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("setstaticvariable \"Name\", \"one\";\n#a = result;\n"
                       "setstaticvariable \"NAME\", \"two\";\n$b = getstaticvariable(\"name\");\n"
                       "setstaticvariable \"other\", \"x\";\n$all = getstaticvariable(\"\");\n"
                       "setstaticvariable \"name\", \"\";\n#c = result;\n$d = getstaticvariable(\"Name\");\n"
                       "setstaticvariable \"name\", \"\";\n#e = result;\n"
                       "setstaticvariable \"\", \"\";\n$f = getstaticvariable(\"other\");\n"
                       "insert str(#a) + \"|\" + $b + \"|\" + $all + \"|\" + str(#c) + \"|\" + $d + \"|\" + str(#e) + \"|\" + $f;\n"),
            1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(editor.text, "1|two|other,NAME|1||0|");
}

// The hex text's pairs from the offset on; a character that is no hex digit counts as 0.
TEST(EditorStateRegistry, BinaryValuesAreWrittenFromHexPairs) {
  const char* const kKey = "Software\\Orvande\\VessaMacroTest";
  FakeEditor editor;
  ASSERT_EQ(editor.Run(std::string("createreg \"CURRENTUSER\", \"Software\\\\Orvande\\\\VessaMacroTest\";\n"
                                   "writeregbinary \"bin\", \"0g1F\";\n#r = result;\n"
                                   "writeregbinary \"tail\", \"AB\", 2;\nclosereg;\ninsert str(#r);\n")),
            1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(editor.text, "1");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  uint8_t data[8] = {0xEE, 0xEE, 0xEE, 0xEE};
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "bin", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0x00, 0x1F}));
  size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "tail", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0x00, 0x00, 0xAB}));
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}

// endmacro with a text ends the file's level and leaves the text for the caller.
TEST(EditorStateEnd, EndmacroKeepsItsText) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("insert \"a\";\nendmacro \"done\";\ninsert \"b\";\n"), 1);
  EXPECT_EQ(editor.text, "a");
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
}

// menu: the items get 3072 on; a separator uses an id; the answer is the item's number.
TEST(MenuStatements, TheChosenItemsNumberIsTheResult) {
  struct MenuCase {
    const char* source;
    UINT answer;
    int result;
    int items;
  };
  const MenuCase cases[] = {
      {"menu \"a\", \"\\x01\", \"c\";\n", 3074, 3, 3},
      {"menu \"a\", \"b\";\n", 0, 0, 2},
      {"$m[0] = \"x\";\n$m[1] = \"y\";\nmenuarray $m, 2;\n", 3073, 2, 2},
      {"menuarray $m, 0;\n", 0, 0, 0},
      {"menuarray $m, 1000;\n", 3072 + 399, 400, 400},
      {"mousemenu \"only\";\n", 3072, 1, 1},
  };
  for (const MenuCase& c : cases) {
    FakeEditor editor;
    static const MenuCase* current;
    static int seenItems, separators;
    static std::string second;
    current = &c;
    seenItems = separators = 0;
    second.clear();
    editor.host.trackPopupMenu = [](MacroHost*, HMENU menu, UINT, int, int, const TPMPARAMS*) -> UINT {
      seenItems = GetMenuItemCount(menu);
      for (int i = 0; i < seenItems; ++i) {
        MENUITEMINFOW info = {sizeof info};
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(menu, i, TRUE, &info);
        if (info.fType & MFT_SEPARATOR) ++separators;
        if (info.wID != 3072u + i) return 1;   // an id out of order answers "cancelled"
      }
      return current->answer;
    };
    ASSERT_EQ(editor.Run(std::string(c.source) + "insert str(result);\n"), 1) << c.source;
    EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
    EXPECT_EQ(editor.text, std::to_string(c.result)) << c.source;
    EXPECT_EQ(seenItems, c.items) << c.source;
    EXPECT_EQ(separators, c.answer == 3074 ? 1 : 0) << c.source;
  }
}

TEST(MenuStatements, AnArrayOfNumbersIsRefused) {
  FakeEditor editor;
  editor.Run("menuarray #n, 2;\n");
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_NE(editor.boxes[0].text.find("Not String variable name"), std::string::npos) << editor.boxes[0].text;
}

}  // namespace

namespace {

TEST(InputValue, OkGivesTheTypedTextAndCancelGivesNothing) {
  struct Case {
    const WCHAR* typed;
    const char* text;
  };
  const Case cases[] = {{L"typed", "typed|1"}, {nullptr, "|0"}};
  for (const Case& c : cases) {
    FakeEditor editor;
    // The input dialog answered inside its loop: its default text is read, then the text
    // is typed and OK (or Cancel) pressed.
    std::wstring shown;
    BoxScript script({BoxDo(
        [&](HWND dialog) {
          WCHAR text[300] = L"";
          GetDlgItemTextW(dialog, MACRO_INPUT_TEXT, text, 300);
          shown = text;
          if (c.typed) SetDlgItemTextW(dialog, MACRO_INPUT_TEXT, c.typed);
          PressBox(dialog, c.typed ? IDOK : IDCANCEL);
        },
        "answer the input dialog", L"Vessa Editor")});
    ASSERT_EQ(editor.Run("$s = input(\"Name?\", \"def\");\ninsert $s + \"|\" + str(result);\n"), 1);
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
    EXPECT_EQ(shown, L"def");
    EXPECT_EQ(editor.text, c.text);
  }
}

}  // namespace
