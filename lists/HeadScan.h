// The function-head scanner of the function list and the outline: it reads a document
// row by row out of the text store, turns it into tokens and finds the heads of
// function definitions of C, C++, Java, C#, JavaScript, Objective-C and Go. It does
// not parse: it follows brace depth, a stack of at most three class and namespace
// scopes, and a handful of word and punctuation rules. One call returns the next head;
// a call may stop early for waiting input and the next call carries on from there.
#pragma once
#include <stdint.h>

struct CText;

constexpr int HEAD_TOKEN_BYTES = 128;
constexpr int HEAD_LINE_BUFFER = 8192;
constexpr int HEAD_PARAMETER_BYTES = 1024;
constexpr int HEAD_SCOPE_DEPTH = 3;

// Where a scan begins (BeginHeadScan).
enum HeadScanMode {
  HEAD_SCAN_ALL = 0,        // row 0, line 1
  HEAD_SCAN_AROUND = 1,     // 10000 rows before the given row (row 0 when nearer)
  HEAD_SCAN_BEFORE = 2,     // the same start
  HEAD_SCAN_FROM_ROW = 3,   // at the row
};
constexpr uint32_t HEAD_SPLIT_QUALIFIER = 1;   // options: "A::f" gives name "f", qualifier "A"

enum HeadScanResult { HEAD_END = 0, HEAD_FOUND = 1, HEAD_INPUT_WAITING = 2 };

// The state of one scan. Zero-fill it, BeginHeadScan, FindNextHead until it returns
// HEAD_END, then FreeHeadScan. Between calls the scopes and depths describe the
// position of the head last returned. The fields marked "caller's" are kept here by
// the list builders and never read by the scanner.
struct HEAD_SCAN {
  CText* text;
  int32_t logicalLines;          // lines count logical lines ("CorrectLineNo"), else rows
  // --- the head last found
  char name[HEAD_TOKEN_BYTES];
  char qualifier[HEAD_TOKEN_BYTES];   // class or namespace, "" when none
  uint32_t nameColumn;           // byte offset of the name in the line buffer
  int32_t nameLength;
  char parameters[HEAD_PARAMETER_BYTES];
  int32_t parameterLength;
  uint32_t headLine;             // 1-based line of the head
  uint32_t headRow;              // first row of the head's logical line
  // --- caller's
  int32_t count;
  int32_t caretEntry;
  uint32_t previousHeadRow;
  int32_t widestText;
  // --- the text being read
  char* buffer;                  // HEAD_LINE_BUFFER bytes: the current logical line, or a piece of it
  int32_t end;                   // bytes in the buffer
  int32_t at;                    // next unread byte
  uint32_t row;                  // the row copied last
  uint32_t line;                 // line of the current logical line
  int32_t exhausted;
  int32_t lineIndented;          // the current logical line begins with a blank or TAB
  int32_t newLine;               // no token was read yet on the current logical line
  int32_t inBlockComment;
  int32_t skipRestOfLine;        // a "#" or "//" ran to the end of a piece of a long line
  uint32_t checkedRow;           // the row at which waiting input was last asked about
  // --- tokens: tok[0] the current one, tok[1..3] the ones before it
  char tokenStore[4][HEAD_TOKEN_BYTES];
  char* tok[4];
  int32_t tokenOffset[3];
  int32_t punct[2];              // tok[0] and tok[1] are punctuation
  int32_t firstOnLine;           // tok[0] is the first token of its logical line
  int32_t spaceBefore;           // white space, a comment or a line end came before tok[0]
  int32_t pendingSpace;          // the same, gathered while skipping towards the next token
  uint32_t rowAtToken;           // row and line at which tok[0] began
  uint32_t lineAtToken;
  // --- structure
  int32_t templatePending;
  int32_t braceDepth;
  int32_t scopeDepth;            // open scopes, at most HEAD_SCOPE_DEPTH
  int32_t scopeOuter[HEAD_SCOPE_DEPTH];   // brace depth outside each scope's "{"
  int32_t scopePending;          // 0 none, 1 "class"/"namespace", 2 "@implementation", 3 name taken
  int32_t implementationDepth;   // brace depth of an open @implementation, 0 none
  int32_t insideImplementation;
  char scopeNames[HEAD_SCOPE_DEPTH][HEAD_TOKEN_BYTES];
  char propertyName[HEAD_TOKEN_BYTES];
  int32_t propertyDepth;
  int32_t bodyDepth;             // > 0 inside the body of the last head; -1 between an
                                 // Objective-C method head and its "{"
  int32_t language;              // 0 undecided, 1 Go before its first func, 2 C family, 3 Go
  uint32_t options;
  int32_t reexamine;             // tok[0] is to be examined again
  int32_t sawPunct, sawWord;
  // Whether input waits (null: the thread's queue holds input or a sent message).
  int (*inputWaiting)(void* context);
  void* inputContext;
};

// 1, or 0 when the line buffer cannot be had. mode: HeadScanMode.
int BeginHeadScan(HEAD_SCAN* scan, CText* text, int logicalLines, int mode, uint32_t options, uint32_t row);
void FreeHeadScan(HEAD_SCAN* scan);
// HEAD_FOUND with the next head, HEAD_END at the end of the text, or (with allowYield)
// HEAD_INPUT_WAITING when input waits at a row that is a multiple of 16; call again to go on.
int FindNextHead(HEAD_SCAN* scan, int allowYield);
// 1 with a token in scan->tok[0], 0 at the end of the text.
int NextHeadToken(HEAD_SCAN* scan);
int IsControlKeyword(const char* text);
// GetQueueStatus(QS_INPUT | QS_SENDMESSAGE) reports something.
int ThreadInputWaiting();
