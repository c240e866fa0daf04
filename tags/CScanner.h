// The built-in C and C++ definition scanner of the tag-file generator (the rule
// "(C-language function list)"). One pass over a token stream: the tokenizer skips
// comments, strings and preprocessor lines and tracks class, namespace and
// @implementation scopes; the recogniser looks for a name, a parenthesised list and an
// opening brace, and writes one tag line per definition. C# property accessors, Java,
// JavaScript function statements and Objective-C methods are recognised too.
#pragma once
#include "tags/TagScan.h"

// Resets the scanner for a newly opened file and reads its first line into buffer 0;
// 0 when the file holds no line.
int ReadSourceLine(TAG_SCAN* scan);
// The next line into buffer 0 (the rule scanner); 0 at the end of the file.
int ReadNextSourceLine(TAG_SCAN* scan);
// The next token into token(0), shifting the history and reading lines into the ring
// as needed; 0 at the end of the file.
int NextToken(TAG_SCAN* scan);
// Exactly "if", "for", "foreach", "while", "switch", "return", "case", "catch", "CATCH",
// "sizeof", "__except", "using", "decltype", "alignas", "alignof".
int IsControlKeyword(const char* token);
// Scans the file opened with ReadSourceLine and writes its tag lines; it ends at the
// end of the file or at the first tag written after Stop was pressed.
void ScanCFunctions(TAG_SCAN* scan);
