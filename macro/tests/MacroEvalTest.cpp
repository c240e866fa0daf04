// Expressions evaluated by running them as macros on the fake editor: the value is read
// back while the macro is still live, inside the command that follows the assignment.
#include <gtest/gtest.h>

#include <string>

#include "MacroTestSupport.h"
#include "macro/MacroEval.h"
#include "macrocompiler/MacroCode.h"

namespace {

constexpr unsigned kProbe = 5;   // the command of `save`, sent after the assignment

struct NumberCase {
  const char* expression;
  int64_t value;
};

// The layers have no precedence beyond their own, a sign after an operator takes the
// whole run of + and - terms after it, "!" takes the rest of its expression, and / and %
// work on the low 32 bits.
const NumberCase kNumbers[] = {
    {"2 + 3 * 4", 14},
    {"10 - 2 - 3", 5},
    {"2 * -3 + 4", 2},
    {"-7 / 2", -3},
    {"-7 % 2", -1},
    {"7 % -2", 1},
    {"4294967297 / 1", 1},
    {"65536 * 65536", 4294967296LL},
    {"9223372036854775807 + 1", INT64_MIN},
    {"5 & 3", 1},
    {"5 | 2", 7},
    {"5 ^ 1", 4},
    {"4294967295 & 4294967295", -1},
    {"!1 && 0", 1},
    {"!0 || 0", 1},
    {"!!5", 1},
    {"1 && 2", 1},
    {"0 || 0", 0},
    {"3 > 2 == 1", 1},
    {"2 >= 3", 0},
    {"2 <= 2", 1},
    {"2 != 2", 0},
    {"(1 + 2) * (3 + 4)", 21},
    {"\"abc\" == \"abc\"", 1},
    {"\"abc\" != \"abd\"", 1},
    {"\"abc\" < \"abd\"", 1},
    {"\"b\" > \"abc\"", 1},
    {"\"\\u3042\" == \"\x82\xa0\"", 1},
    {"\"\\u3042\" == \"\x82\xa2\"", 0},
    {"'A'", 65},
};

class Expressions : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Expressions, GiveTheirValue) {
  FakeEditor editor;
  editor.host.mixWarningOff = 1;   // "!1 && 0" is meant as it stands
  int64_t seen = -12345;
  editor.onCommand = [&](unsigned c) {
    if (c == kProbe) seen = editor.Num("r");
  };
  ASSERT_EQ(editor.Run(std::string("#r = ") + GetParam().expression + ";\nsave;\n"), 1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(seen, GetParam().value) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(Table, Expressions, ::testing::ValuesIn(kNumbers));

struct StringCase {
  const char* expression;
  const char* value;
};

const StringCase kStrings[] = {
    {"\"ab\" + \"cd\"", "abcd"},
    {"\"a\" + \"b\" + \"c\"", "abc"},
    {"\"\"", ""},
    {"(\"x\" + \"y\") + \"z\"", "xyz"},
    {"$t + \"!\"", "t!"},
};

class StringExpressions : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringExpressions, GiveTheirValue) {
  FakeEditor editor;
  std::string seen = "unset";
  editor.onCommand = [&](unsigned c) {
    if (c == kProbe) seen = editor.Str("r");
  };
  ASSERT_EQ(editor.Run(std::string("$t = \"t\";\n$r = ") + GetParam().expression + ";\nsave;\n"), 1);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(seen, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, StringExpressions, ::testing::ValuesIn(kStrings));

struct ErrorCase {
  const char* statement;
  const char* message;   // the first line of the report
};

const ErrorCase kErrors[] = {
    {"#r = 1 / 4294967296;", "Macro error: Divided by Zero"},
    {"#r = 1 % 0;", "Macro error: Divided by Zero"},
    {"#r = \"a\" + 1;", "Macro error: Type mismatch"},
    {"#r = 1 + \"a\";", "Macro error: Type mismatch"},
    {"#r = \"a\" - \"b\";", "Macro error: Type mismatch"},
    {"#r = 1 == \"a\";", "Macro error: Type mismatch"},
    {"#r = \"a\" * 2;", "Macro error:Type mismatch, String specified on Number place."},
    {"#r = \"a\" && 1;", "Macro error:Type mismatch, String specified on Number place."},
    {"#r = !\"a\";", "Macro error:Type mismatch, String specified on Number place."},
    {"#r = \"a\";", "Macro error:Type mismatch, String specified on Number place."},
    {"$r = 1;", "Macro error:Type mismatch, Number specified on String place."},
};

class ExpressionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionErrors, AreReportedAndEndTheMacro) {
  FakeEditor editor;
  editor.Run(std::string(GetParam().statement) + "\nsave;\n");
  ASSERT_EQ(editor.boxes.size(), 1u) << GetParam().statement;
  const std::string& text = editor.boxes[0].text;
  EXPECT_EQ(text.substr(0, text.find('\n')), GetParam().message);
  EXPECT_NE(text.find("\n\nDisassemble data:\n"), std::string::npos);
  for (const std::string& line : editor.log) EXPECT_NE(line, "cmd 5") << "the statement after the error ran";
  EXPECT_EQ(editor.running, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionErrors, ::testing::ValuesIn(kErrors));

// A token without a routine in this build is the internal error, never a value of 0.
TEST(ExpressionErrors, ATokenWithoutARoutineIsReported) {
  FakeEditor editor;
  unsigned unassigned = 0;
  for (unsigned t = 18; t < 255 && !unassigned; ++t)
    if (!g_MacroValueTokens[t] && t != TOK_INT32 && t != TOK_MORE_ARG && t != TOK_CONTINUE &&
        !(t >= TOK_STRING && t <= TOK_INDEX))
      unassigned = t;
  ASSERT_NE(unassigned, 0u);
  std::vector<uint8_t> code = {static_cast<uint8_t>(unassigned), 0, 0, 0, 0, 0};
  editor.UseCode(code);
  const uint8_t* cursor = code.data();
  EXPECT_EQ(EvaluateNumber(&editor.rs, &cursor), 0);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text.substr(0, editor.boxes[0].text.find('\n')), "Macro error: Vessa Editor internal error");
}

// -2147483648 / -1 overflows a 32-bit division; the language's wrap-around gives the
// dividend back and a remainder of 0.
TEST(Division, OfTheSmallestIntegerByMinusOneWraps) {
  FakeEditor editor;
  int64_t quotient = 0, remainder = -1;
  editor.onCommand = [&](unsigned c) {
    if (c != kProbe) return;
    quotient = editor.Num("q");
    remainder = editor.Num("m");
  };
  ASSERT_EQ(editor.Run("#n = -2147483648;\n#q = #n / -1;\n#m = #n % -1;\nsave;\n"), 1);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(quotient, -2147483648LL);
  EXPECT_EQ(remainder, 0);
}

// Array elements: each index is evaluated into the element's name, the variable's name
// followed by "[" and the index for each dimension.
TEST(Arrays, ElementsAreTheirOwnVariables) {
  FakeEditor editor;
  int64_t a = 0, b = 0, sum = 0;
  std::string s;
  editor.onCommand = [&](unsigned c) {
    if (c != kProbe) return;
    a = editor.Num("a[1");
    b = editor.Num("a[2");
    sum = editor.Num("sum");
    s = editor.Str("t[3[4");
  };
  ASSERT_EQ(editor.Run("#i = 1;\n#a[#i] = 10;\n#a[#i + 1] = 20;\n#sum = #a[1] + #a[2];\n"
                       "$t[3][4] = \"deep\";\nsave;\n"),
            1);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 20);
  EXPECT_EQ(sum, 30);
  EXPECT_EQ(s, "deep");
}

// Long concatenations pass the temporary pool buffers and still come out whole.
TEST(Concatenation, BeyondThePoolBuffers) {
  FakeEditor editor;
  size_t length = 0;
  bool uniform = false;
  editor.onCommand = [&](unsigned c) {
    if (c != kProbe) return;
    std::string s = editor.Str("s");
    length = s.size();
    uniform = s.find_first_not_of('x') == std::string::npos;
  };
  ASSERT_EQ(editor.Run("$s = \"xxxxxxxxxx\";\n#i = 0;\nwhile (#i < 12) {\n$s = $s + $s;\n#i = #i + 1;\n}\nsave;\n"), 1);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(length, 10u << 12);
  EXPECT_TRUE(uniform);
}

// An expression that would need more than the 30 evaluation levels is refused, not
// evaluated past the level tables.
TEST(Levels, BeyondTheLastLevelAreRefused) {
  FakeEditor editor;
  std::string deep = "1", open;
  for (int i = 0; i < 40; ++i) {
    deep = "1 + (" + deep + ")";
  }
  editor.Run("#r = " + deep + ";\nsave;\n");
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text.substr(0, editor.boxes[0].text.find('\n')), "Not Enough memory.");
}

}  // namespace
