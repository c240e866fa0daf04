// The small shared routines: number parsing, dates, folders, option words, and the
// error report's listing.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "MacroTestSupport.h"
#include "macro/MacroErrors.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroLoad.h"

namespace {

// Checks the helper routines mostly by direct calls on small tables of inputs and expected
// results. The pure conversions need no editor, while the folder and error report tests set up a
// FakeEditor first. The report test makes its expected listing with the engine's own compiler and
// printer, so it follows changes in the printed format.
TEST(ParseNumber, ReadsDecimalAndHexadecimalAfterSpaces) {
  struct {
    const char* text;
    uint32_t value;
    const char* rest;
  } cases[] = {
      {"  0x1F;", 31, ";"}, {"123abc", 123, "abc"}, {"0X10", 16, ""}, {"", 0, ""},
      {"   42 7", 42, " 7"}, {"x12", 0, "x12"},  {"0xfffffffe", 0xFFFFFFFEu, ""},
  };
  for (const auto& c : cases) {
    // ParseNumber moves this pointer past what it read: "  0x1F;" gives 31 and leaves ";", while
    // "x12" gives 0 and leaves the pointer where it was.
    const char* p = c.text;
    EXPECT_EQ(ParseNumber(&p), c.value) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;
  }
}

TEST(DateText, NamesTheWeekday) {
  struct {
    // Same order as the first fields of SYSTEMTIME, weekday before day and Sunday as 0, because
    // the values are passed on by position.
    WORD year, month, dayOfWeek, day;
    const char* text;
  } cases[] = {
      {2009, 1, 1, 5, "09/01/05(MON)"},
      {2000, 12, 0, 31, "00/12/31(SUN)"},
      {2024, 2, 4, 29, "24/02/29(THU)"},
      {1999, 7, 6, 3, "99/07/03(SAT)"},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t = {c.year, c.month, c.dayOfWeek, c.day, 7, 8, 9, 0};
    char text[64];
    DateText(text, &t);
    EXPECT_STREQ(text, c.text);
    TimeText(text, &t);
    EXPECT_STREQ(text, "07:08:09");
  }
}

// 0x777 keeps 0x77 from its low byte and gains 0x04, 0x08 and 0x80 from the three high bits, which
// makes 0xFF. Bits 0x08 and 0x80 set directly in the number are dropped.
TEST(FoldOptionNumber, MovesTheHighOptionBitsIntoTheFlagByte) {
  struct {
    uint32_t number;
    unsigned flags;
  } cases[] = {{0x100, 0x04}, {0x200, 0x08}, {0x400, 0x80}, {0x40, 0x40},
               {0x33, 0x33},  {0x777, 0xFF}, {0x8, 0},       {0x80, 0}};
  for (const auto& c : cases) EXPECT_EQ(FoldOptionNumber(c.number), c.flags) << std::hex << c.number;
}

TEST(MacroFolder, ComesFromTheSettingOrTheProgramFolder) {
  FakeEditor editor;
  SetEnvironmentVariableA("TWMACROTESTDIR", "C:\\from\\env");
  struct {
    const char* setting;
    // Matters for the relative setting, which is put under the program folder or left relative;
    // the drive and server paths come out unchanged but for a closing backslash.
    bool addProgram;
    std::string folder;
  } cases[] = {
      {"", true, ProgramFolder()},
      {"C:\\macros", true, "C:\\macros\\"},
      {"C:\\macros\\", false, "C:\\macros\\"},
      {"%TWMACROTESTDIR%\\sub", true, "C:\\from\\env\\sub\\"},
      {"relative", true, ProgramFolder() + "relative\\"},
      {"relative", false, "relative\\"},
      {"\\\\server\\share", true, "\\\\server\\share\\"},
  };
  for (const auto& c : cases) {
    lstrcpynA(editor.macroFolder, c.setting, sizeof editor.macroFolder);
    char folder[1040];
    MacroFolderPath(&editor.rs, folder, c.addProgram);
    EXPECT_EQ(std::string(folder), c.folder) << c.setting;
  }
}

TEST(CompletionOptions, SurviveUnpackingAndPacking) {
  for (uint32_t w = 0; w < 1024; ++w) {
    // Cleared for each word, so no option set by an earlier one can hide a bit that unpacking
    // misses.
    uint8_t record[1170] = {};
    UnpackCompletionOptions(record, w);
    EXPECT_EQ(PackCompletionOptions(record), w);
  }
}

// The printed form of code, through the engine's printer.
std::string Print(FakeEditor* editor, const std::vector<uint8_t>& code) {
  std::string path = editor->folder + "print.txt";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CallSaveMacro(&editor->rs, nullptr, f, code.data(), static_cast<int>(code.size()));
  // The file was opened without sharing, so it must be closed before it can be read back.
  CloseHandle(f);
  return ReadFileBytes(path);
}

// The report lists the failing statement and the two after it, as macro text.
TEST(ErrorReport, ListsTheFailingStatementAndTheTwoAfterIt) {
  struct {
    const char* before;
    const char* listed;
    const char* after;
  } cases[] = {
      {"#a = 1;\n", "#b = 1 / 0;\nsave;\ngolinetop;\n", "insert \"z\";\n"},
      {"", "#b = 1 / 0;\nsave;\n", ""},
      {"save;\n", "#b = 1 / 0;\n", ""},
  };
  for (const auto& c : cases) {
    FakeEditor editor;
    std::vector<uint8_t> listed;
    // Compiled apart from the statements around it, so a listing that starts too early or runs on
    // into the last insert differs from it.
    editor.Compile(c.listed, &listed);
    std::string expected = "Macro error: Divided by Zero\n\nDisassemble data:\n" + Print(&editor, listed);
    editor.Run(std::string(c.before) + c.listed + c.after);
    ASSERT_EQ(editor.boxes.size(), 1u);
    EXPECT_EQ(editor.boxes[0].text, expected);
    EXPECT_EQ(editor.boxes[0].flags, 0u);
  }
}

TEST(ErrorReport, ListsNothingOutsideTheCode) {
  FakeEditor editor;
  std::vector<uint8_t> code;
  editor.Compile("save;\n", &code);
  editor.UseCode(code);
  char buffer[64] = "untouched";
  // One past the last statement, where there is nothing to list; the buffer must then stay as it
  // was, without even a terminator written.
  editor.rs.current = editor.rs.codeEnd;
  EXPECT_EQ(ListStatementsAtError(&editor.rs, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
}

}  // namespace
