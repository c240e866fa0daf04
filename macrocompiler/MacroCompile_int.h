// State of one compile, shared by the statement compiler (MacroCompile.cpp) and
// the formula compiler (MacroFormula.cpp). Only the label cache, the mix line and
// the code page outlive a compile; they are in the shared section (MacroShared.h).
#pragma once
#include <windows.h>
#include <stdint.h>
#include "macrocompiler/MacroCode.h"

struct MacroBlock {
  int fieldPos;     // output offset of the "{" distance field
  int line;         // line of the "{"
  int whileLength;  // distance from the while opcode to the "{" (0 when none)
};

struct MacroCompileState {
  HWND owner;
  const char* name;
  const unsigned char* p;       // source cursor; the text is followed by a NUL
  const unsigned char* end;     // source start + length
  unsigned char* out;           // output start
  int outPos;
  int remaining;                // capacity minus every byte written
  int line;
  int errorLine;
  char word[MACRO_WORD_CHARS + 1];
  int wordLength;
  MacroBlock blocks[MACRO_MAX_BLOCKS];
  int depth;
  int nesting;                  // groups, indexes and argument lists open in the expression
  int whileOp;                  // pending while header, -1 when none
  int whileEnd;
  bool emptyBody;
  bool inComment;
  bool quiet;                   // endmacro's first try: formula errors are silent
  bool quietFailure;            // a silenced formula error happened
  bool failed;                  // an error has been reported; the compile ends
  unsigned char formula[MACRO_FORMULA_BYTES];
  int formulaPos;
};

// Shows "name(line): text" (error line) and marks the compile failed.
void MacroCompileError(MacroCompileState* st, const char* text);
void MacroCompileErrorId(MacroCompileState* st, int id);

// Skips bytes 1-32 (counting line feeds); the error line becomes the line where the skip began.
void MacroSkipBlanks(MacroCompileState* st);

// Compiles one expression at st->p into the formula buffer from formulaPos (nested
// levels follow in the same buffer) with its terminator 0. Returns true on success
// with st->p on the character that ended it.
bool MacroCompileFormula(MacroCompileState* st);
