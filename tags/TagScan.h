// One file being scanned by the tag-file generator: its line reader, the tag file, the
// path written in its tag lines and the Stop flag; with the state of the built-in C
// scanner, which never carries over from one file to the next.
#pragma once
#include <stdint.h>

#include "tags/TagOutput.h"
#include "tags/TagSource.h"

constexpr int C_TOKEN_BYTES = 127;     // longer words are cut; the rest is skipped
constexpr int C_SCOPE_MAX = 3;
constexpr int C_LINE_TEXT_MAX = 399;   // of the definition's line written after the prefix
constexpr int RULE_LINE_TEXT_MAX = 500;

struct C_TOKEN {
  char text[C_TOKEN_BYTES + 1];
  int length;
  uint32_t line;
  uint8_t punct;       // a punctuation token (the one-byte tokens, "->" and "&&")
  uint8_t indented;    // the line holding it begins with a space or a tab
};

enum CScopeKind : int { C_SCOPE_CLASS = 0, C_SCOPE_NAMESPACE = 1, C_SCOPE_IMPLEMENTATION = 2 };

struct C_SCOPE {
  int kind;
  char name[C_TOKEN_BYTES + 1];
  int depth;           // brace depth at which it was opened
};

enum CPending : int { C_PENDING_NONE = 0, C_PENDING_KEYWORD = 1, C_PENDING_NAMED = 2 };

struct C_SCANNER {
  C_TOKEN tokens[4];   // rotating; token(0) is the current one
  int newest;
  int reuse;           // the recogniser looked one token ahead and gives it back
  int slot, pos;       // ring buffer and position of the tokenizer
  int inComment;
  int eof;
  int depth;
  C_SCOPE scopes[C_SCOPE_MAX];
  int scopeCount;
  int pending, pendingKind;
  char pendingName[C_TOKEN_BYTES + 1];
  int implDepth;       // depth inside an open @implementation, 0 when none
  int objc;            // directly inside an @implementation, outside any method body
  int templ;           // "template" seen and no ';', '{' or '}' since
  int bodyDepth;       // > 0 inside the body of the last definition written; -1 after an
                       // Objective-C method name
  char property[C_TOKEN_BYTES + 1];
  int propertyDepth;   // 0: no property open
};

struct TAG_SCAN {
  TAG_SOURCE source;
  TAG_OUTPUT* output;
  const char* path;          // as written in the tag lines
  volatile long* stop;       // non-zero once Stop was pressed; may be null
  C_SCANNER c;
};

inline int TagScanStopped(const TAG_SCAN* scan) { return scan->stop && *scan->stop; }
