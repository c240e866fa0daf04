// Documents and dumps for the tests of the function list, the outline and the lists'
// windows: a document loaded from text (rows may be wrapped by hand), the heads the
// scanner finds as readable lines, and the golden folder's files.
#pragma once
#include <string>
#include <vector>
#include "lists/Clist.h"
#include "lists/HeadScan.h"
#include "highlight/tests/HighlightTestSupport.h"

// Splits row at column into two rows of one logical line, as wrapping does.
void WrapRow(CText* text, uint32_t row, uint32_t column);

// One line per head: "line<TAB>kind<TAB>name<TAB>parameters", kind "function" or
// "method" (a head with a qualifier or inside a class), the name with its qualifier
// as "qualifier.name". allowYieldEvery: with n > 0 the scan is told that input waits
// at every nth question, and resumed.
std::string DumpHeads(CText* text, int logicalLines, uint32_t options, int allowYieldEvery = 0);

// Reads a whole file (binary); empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The folder of the test program (ends with a backslash).
std::string ProgramFolder();

// A document of a language with the lists' host filled with fakes, a hidden parent
// window and a CLIST over it.
struct ListFixture {
  HighlightDoc d;
  ListHost host{};
  CLIST c{};
  HWND parent = nullptr;
  HWND control = nullptr;
  uint32_t caretRow = 0, caretColumn = 0;
  int inputEvery = 0;                   // > 0: input waits at every nth question
  int inputAsked = 0;
  std::string searchText;               // the fake search string ("" none)
  int searchHighlight = 0;
  int askAnswer = 0;                    // what the search-string question answers
  std::vector<std::string> calls;       // the host calls that act, in order
  CLIST* paneList = nullptr;            // the outline pane's list and control the host shows
  HWND paneControl = nullptr;
  uint8_t beepOff = 0;                  // the window's beep suppression byte

  // The language of a file extension (".c"); with outline, the built-in outline
  // definitions of the extension too.
  explicit ListFixture(const char* extension = ".c", bool outline = false);
  ~ListFixture();
  ListFixture(const ListFixture&) = delete;
  ListFixture& operator=(const ListFixture&) = delete;

  // Sets the flags, runs InitClistState and makes the control (null in tree mode).
  HWND Make(uint32_t flags, int ownerDrawn = 0);
  // Builds to the end, answering "input waits" as inputEvery says; the builds it took.
  int Build();
  // Item texts, one a line.
  std::string Items();
  // The outline items as "row level text" lines ("[regionStart-regionEnd]" with regions).
  std::string Outline(bool regions = false);
};

// The golden folder of the lists: "<source>/lists/tests/golden".
std::string GoldenFolder();
