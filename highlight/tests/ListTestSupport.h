// Documents and dumps for the tests of the function list, the outline and the lists'
// windows: a document loaded from text (rows may be wrapped by hand), the heads the
// scanner finds as readable lines, and the golden folder's files.
#pragma once
#include <string>
#include <vector>
#include "highlight/HeadScan.h"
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
