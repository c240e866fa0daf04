// A caret over a real text store and a real view state for the caret tests: the shared
// drawing-test window and fonts (draw/tests), a document, and a window host that records
// what the caret asks of it.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/tests/DrawTestSupport.h"
#include "edit/Caret.h"
#include "text/tests/TextTestSupport.h"

struct RecordingCaretHost : CaretHost {
  uint32_t selectionBits = 0;
  int beeps = 0;
  int boxes = 0;
  int boxAnswer = IDOK;
  std::string lastBox;
  std::vector<int> messageIds;
  int activations = 0, cancels = 0, placed = 0, follows = 0;
  int browse = CARET_BROWSE_OFF;
  uint32_t macro = 0;
  uint32_t foundBytes = 0;
  int foundSelected = 0;
  // Colour attribute per (row, column); the lambda may be replaced by a test.
  uint32_t (*colors)(uint32_t row, int column) = nullptr;
  RecordingCaretHost();
};

struct CaretFixture : ViewFixture {
  TestDoc* doc = nullptr;
  RecordingCaretHost caretHost;
  TextView tv = {};
  TextView* v = &tv;

  void SetUp() override;
  void TearDown() override;

  // The document: each entry one row; rows whose text ends in '\\' continue in the next
  // row (a wrapped line, the '\\' removed). The "[EOF]" row follows the last.
  void Rows(const std::vector<std::string>& rows);
  // Plain lines ('\n' ends a line).
  void Text(const std::string& text);
  // A new, empty document in place of the one shown, the caret bound to it.
  void NewDocument();
  // nRows lines "line N" (1-based N).
  void NumberedLines(int nRows);
  // The view of R rows and C columns (the text area a whole number of rows high unless
  // partial is set).
  void Window(int rows, int columns, bool partial = false);
  // A view of R whole rows over NumberedLines (lines), margins by CaretKeeps, the caret at
  // the top.
  void Start(int R, int lines, int caretKeeps);
  void Put(uint32_t row, int32_t col);   // SetCaretRowCol, screen row from the top row
  EnvFields& env() { return settings->fields.env; }
  ConfigFields& config() { return settings->fields.config; }
  // "row:col" of the caret.
  std::string At() const;
};

std::string RowCol(uint32_t row, int32_t col);

// Shift-JIS pieces of the tests (the sources are not compiled as code page 932).
#define SJ_A "\x82\xa0"         // あ
#define SJ_KA "\x83\x4a"        // カ
#define SJ_TA "\x83\x5e"        // タ
#define SJ_LONG "\x81\x5b"      // ー
#define SJ_KAN "\x8a\xbf"       // 漢
#define SJ_JI "\x8e\x9a"        // 字
#define SJ_NA "\x82\xc8"        // な
#define SJ_HALF_A "\xb1"        // ｱ (half-width katakana)
#define SJ_OPEN "\x81\x75"      // 「
#define SJ_CLOSE "\x81\x76"     // 」
#define SJ_LENT_OPEN "\x81\x79" // 【
#define SJ_LENT_CLOSE "\x81\x7a"// 】
#define SJ_IDEO_SPACE "\x81\x40"

// The store's 4-byte escape of a UTF-16 unit.
std::string Esc(CText* text, WCHAR unit);
