// The statement compiler (LoadMacro): one pass over the macro text, straight into
// the caller's buffer, one expression at a time through the formula buffer.
#include "macrocompiler/MacroCompile_int.h"

#include <stdio.h>
#include <string.h>
#include "macrocompiler/MacroShared.h"
#include "macrocompiler/MacroVocab.h"

// --- errors -------------------------------------------------------------------

void MacroCompileError(MacroCompileState* st, const char* text) {
  st->failed = true;
  char box[2400];
  snprintf(box, sizeof(box), "%s(%d): %s", st->name ? st->name : "", st->errorLine, text);
  MacroBox(st->owner, box, MB_OK | MB_ICONERROR);
}

void MacroCompileErrorId(MacroCompileState* st, int id) {
  char text[2028];
  MacroLoadString(id, text, sizeof(text));
  MacroCompileError(st, text);
}

void MacroSkipBlanks(MacroCompileState* st) {
  st->errorLine = st->line;
  while (*st->p >= 1 && *st->p <= 32) {
    if (*st->p == '\n') ++st->line;
    ++st->p;
  }
}

namespace {

using State = MacroCompileState;

bool Emit(State* st, const void* data, int n) {
  if (n > st->remaining) {
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  memcpy(st->out + st->outPos, data, n);
  st->outPos += n;
  st->remaining -= n;
  return true;
}

bool Emit1(State* st, unsigned char b) { return Emit(st, &b, 1); }

bool Emit3(State* st, unsigned char a, unsigned char b, unsigned char c) {
  unsigned char v[3] = {a, b, c};
  return Emit(st, v, 3);
}

bool EmitInt32Tail(State* st, uint32_t value) {
  unsigned char v[6] = {TOK_INT32, static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24), 0};
  return Emit(st, v, 6);
}

// Turns the 0 that ended the last expression into 240: the operand list goes on.
void ContinueLast(State* st) { st->out[st->outPos - 1] = TOK_CONTINUE; }

// One top-level expression into the output. *empty: only the terminator was written.
bool Expression(State* st, bool* empty = nullptr) {
  st->formulaPos = 0;
  if (!MacroCompileFormula(st)) return false;
  if (empty) *empty = st->formulaPos == 1;
  return Emit(st, st->formula, st->formulaPos);
}

bool IsWordByte(unsigned char c) { return MacroIsAlnum(c) || c == '_' || MacroIsWordLead(c); }

// Reads a word (letters, digits, "_", lead bytes) into st->word, first 39 bytes kept.
void ReadWord(State* st) {
  st->wordLength = 0;
  while (IsWordByte(*st->p)) {
    if (st->wordLength < MACRO_WORD_CHARS) st->word[st->wordLength++] = static_cast<char>(*st->p);
    ++st->p;
  }
  st->word[st->wordLength] = 0;
}

bool WordIs(const State* st, const char* s) { return strcmp(st->word, s) == 0; }

bool Require(State* st, unsigned char c, int id) {
  if (*st->p != c) {
    MacroCompileErrorId(st, id);
    return false;
  }
  ++st->p;
  return true;
}

// A name after goto or call, stored whole.
bool Name(State* st) {
  const unsigned char* start = st->p;
  while (IsWordByte(*st->p)) ++st->p;
  if (!Emit(st, start, static_cast<int>(st->p - start))) return false;
  return Emit1(st, 0);
}

bool AtListEnd(State* st) {
  unsigned char c = *st->p;
  return c == ';' || c == '}' || c == 0 || c == 0x1A;
}

// Items of a list statement until ";", "}" or the end of the text. An item that
// compiles to nothing would read as the list's end, so it is refused here.
bool ListItems(State* st, bool markers) {
  for (;;) {
    MacroSkipBlanks(st);
    if (AtListEnd(st)) return true;
    if (markers && strncmp(reinterpret_cast<const char*>(st->p), "findmarker", 10) == 0 && !IsWordByte(st->p[10])) {
      st->p += 10;
      unsigned char v[10] = {TOK_INT64, 13, 0, 0, 0, 0, 0, 0, 0, 0};
      if (!Emit(st, v, 10)) return false;
    } else {
      bool empty;
      if (!Expression(st, &empty)) return false;
      if (empty) {
        // nothing was compiled: the character here is not part of any expression
        unsigned char c = *st->p;
        char text[80];
        snprintf(text, sizeof(text), "Formula error.\n\nKeyword/Function/Fomula: %c", c >= 32 && c <= 127 ? c : ' ');
        MacroCompileError(st, text);
        return false;
      }
    }
    MacroSkipBlanks(st);
    if (*st->p == ',') ++st->p;
  }
}

// --- option words ---------------------------------------------------------------

struct MaskWord {
  const char* word;
  uint32_t bits;
};
const MaskWord kMaskWords[] = {{"masknormal", XF_MASKNORMAL}, {"maskcomment", XF_MASKCOMMENT},
                               {"maskifdef", XF_MASKIFDEF},   {"maskscript", XF_MASKSCRIPT},
                               {"maskstring", XF_MASKSTRING}, {"masktag", XF_MASKTAG},
                               {"masking", XF_MASKING},       {"maskonly", XF_MASKONLY},
                               {"loop", XF_LOOP},             {"noclose", XF_NOCLOSE}};
const MaskWord kGrepOnlyWords[] = {{"backup", XF_BACKUP},
                                   {"preview", XF_PREVIEW},
                                   {"outputsingle", XF_OUTPUTSINGLE},
                                   {"outputsametab", XF_OUTPUTSAMETAB}};
const MaskWord kFileWords[] = {{"noaddhist", FX_NOADDHIST}, {"nobom", FX_NOBOM}, {"bom", FX_BOM},
                               {"ws", FX_WS},               {"wb", FX_WB}};

bool FindMask(const MaskWord* table, size_t n, const char* word, uint32_t* bits) {
  for (size_t i = 0; i < n; ++i)
    if (strcmp(table[i].word, word) == 0) {
      *bits |= table[i].bits;
      return true;
    }
  return false;
}

// The flag and mask words common to search and grep statements.
struct OptionState {
  uint8_t flags = 0;
  uint8_t clear = 0;        // nocasesense / noregular, applied at the end
  uint32_t ext = 0;
  bool nohilight = false;
};

bool CommonSearchWord(State* st, OptionState* o, uint32_t hilight) {
  if (WordIs(st, "word")) o->flags |= SF_WORD;
  else if (WordIs(st, "casesense")) o->flags |= SF_CASESENSE;
  else if (WordIs(st, "nocasesense")) o->clear |= SF_CASESENSE;
  else if (WordIs(st, "noregular")) o->clear |= SF_REGULAR;
  else if (WordIs(st, "regular")) o->flags |= SF_REGULAR | SF_CASESENSE;
  else if (WordIs(st, "fuzzy")) o->flags |= SF_FUZZY | SF_REGULAR | SF_CASESENSE;
  else if (WordIs(st, "hilight")) o->ext |= hilight;
  else if (WordIs(st, "nohilight")) {
    o->ext |= XF_HILIGHT_SET;
    o->nohilight = true;
  } else if (!FindMask(kMaskWords, sizeof(kMaskWords) / sizeof(kMaskWords[0]), st->word, &o->ext)) {
    return false;
  }
  return true;
}

// Reads the word after a ",": returns with st->word set (possibly empty) and the
// cursor on what follows the word's blanks.
void OptionWord(State* st) {
  ++st->p;
  MacroSkipBlanks(st);
  ReadWord(st);
  MacroSkipBlanks(st);
}

// --- statement families ---------------------------------------------------------

bool SearchStatement(State* st, int opcode, bool replace) {
  if (!Emit1(st, static_cast<unsigned char>(opcode))) return false;
  int flagPos = st->outPos;
  if (!Emit1(st, 0) || !Expression(st)) return false;
  if (replace) {
    if (!Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
  }
  OptionState o;
  bool inselect = false;
  while (*st->p == ',') {
    const unsigned char* back = st->p + 1;
    int backLine = st->line;
    OptionWord(st);
    if (CommonSearchWord(st, &o, replace ? XF_HILIGHT_REPLACE : XF_HILIGHT_SEARCH)) continue;
    if (WordIs(st, "ask")) o.flags |= SF_ASK;
    else if (WordIs(st, "inselect")) {
      o.flags |= SF_INSELECT;
      inselect = true;
    } else if (WordIs(st, "linknext")) o.flags |= SF_LINKNEXT;
    else {
      // not an option word: the operand is the search options as one number
      st->p = back;
      st->line = backLine;
      st->out[flagPos] = static_cast<uint8_t>((replace ? SF_REPLACE : 0) | (inselect ? SF_INSELECT : 0));
      ContinueLast(st);
      return Expression(st);
    }
  }
  uint8_t flags = static_cast<uint8_t>((o.flags | (replace ? SF_REPLACE : 0)) & ~o.clear);
  uint32_t ext = o.ext;
  if (o.nohilight) ext &= ~XF_NOHILIGHT_MASK_SEARCH;
  st->out[flagPos] = flags;
  if (ext) {
    ContinueLast(st);
    return EmitInt32Tail(st, ext);
  }
  return true;
}

// An encoding or line-end word applied to a file-flag byte.
bool FileFlagWord(State* st, uint8_t* flags) {
  if (int enc = MacroFindEncoding(st->word, st->wordLength)) {
    *flags = enc == FF_BINARY ? FF_BINARY : static_cast<uint8_t>((*flags & (FF_LF | FF_CR)) | enc);
  } else if (WordIs(st, "lf")) {
    *flags |= FF_LF;
  } else if (WordIs(st, "cr")) {
    *flags |= FF_CR;
  } else {
    return false;
  }
  return true;
}

bool FileStatement(State* st, int opcode, bool withFlagByte) {
  if (!Emit1(st, static_cast<unsigned char>(opcode))) return false;
  int flagPos = st->outPos;
  if (withFlagByte && !Emit1(st, 0)) return false;
  if (!Expression(st)) return false;
  uint8_t flags = 0;
  uint32_t ext = 0;
  while (*st->p == ',') {
    OptionWord(st);
    if (FileFlagWord(st, &flags)) continue;
    if (!FindMask(kFileWords, sizeof(kFileWords) / sizeof(kFileWords[0]), st->word, &ext)) {
      MacroCompileErrorId(st, IDS_MAC_KEYWORD);
      return false;
    }
  }
  if (withFlagByte) {
    st->out[flagPos] = flags;
    if (!ext) return true;
  } else if (!flags && !ext) {
    return true;
  }
  ContinueLast(st);
  return EmitInt32Tail(st, ext | flags);
}

bool GrepStatement(State* st, int opcode) {
  const bool local = opcode == OP_LOCALGREP;
  if (!Emit1(st, static_cast<unsigned char>(opcode))) return false;
  int flagPos = st->outPos;
  if (!Emit1(st, 0) || !Expression(st)) return false;
  if (opcode == OP_GREPREPLACE || opcode == OP_GREPREPLACEDIALOG2) {
    if (!Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
  }
  if (!local) {
    if (!Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
    if (!Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
  }
  OptionState o;
  bool unmatch = false, encodingGiven = false;
  uint8_t encoding = 0;
  while (*st->p == ',') {
    const unsigned char* back = st->p + 1;
    int backLine = st->line;
    OptionWord(st);
    if (CommonSearchWord(st, &o, XF_HILIGHT_SEARCH)) continue;
    uint32_t fileBits = 0;
    uint8_t fileFlags = 0;
    if (WordIs(st, "icon")) o.flags |= GF_ICON;
    else if (WordIs(st, "fullpath")) o.flags |= GF_FULLPATH;
    else if (WordIs(st, "unmatch")) unmatch = true;
    else if (FindMask(kGrepOnlyWords, sizeof(kGrepOnlyWords) / sizeof(kGrepOnlyWords[0]), st->word, &o.ext)) {
    } else if (!local && WordIs(st, "subdir")) o.flags |= GF_SUBDIR;
    else if (!local && WordIs(st, "filelist")) o.flags |= GF_FILELIST;
    else if (!local && FileFlagWord(st, &fileFlags)) {
      encoding = fileFlags;  // the last such word decides
      encodingGiven = true;
    } else if (!local && FindMask(kFileWords, sizeof(kFileWords) / sizeof(kFileWords[0]), st->word, &fileBits)) {
      // accepted and without effect in a grep
    } else {
      st->p = back;
      st->line = backLine;
      st->out[flagPos] = 0;
      ContinueLast(st);
      if (!Expression(st)) return false;
      for (int more = local ? 1 : 2; more > 0 && *st->p == ','; --more) {
        ++st->p;
        ContinueLast(st);
        if (!Expression(st)) return false;
      }
      return true;
    }
  }
  st->out[flagPos] = static_cast<uint8_t>(o.flags & ~o.clear);
  uint32_t ext = o.ext;
  if (o.nohilight) ext &= ~XF_NOHILIGHT_MASK_GREP;
  if (unmatch) ext |= XF_UNMATCH;
  if (ext || encodingGiven || unmatch) {
    ContinueLast(st);
    if (!EmitInt32Tail(st, ext)) return false;
  }
  if (!local && (encodingGiven || unmatch)) {
    ContinueLast(st);
    if (!EmitInt32Tail(st, encoding)) return false;
  }
  if (unmatch) {
    ContinueLast(st);
    if (!EmitInt32Tail(st, 1)) return false;
  }
  return true;
}

bool KeyStatement(State* st, int vk) {
  if (st->remaining < 3) {
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  if (*st->p == 0 || *st->p == ';') return Emit3(st, OP_KEY, static_cast<unsigned char>(vk), 0);
  st->formulaPos = 0;
  if (!MacroCompileFormula(st)) return false;
  const unsigned char* f = st->formula;
  if (st->formulaPos == 10 && f[0] == TOK_INT64) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(f[1 + i]) << (8 * i);
    if (v <= MACRO_KEY_COUNT_MAX)
      return Emit3(st, OP_KEY, static_cast<unsigned char>(vk), static_cast<unsigned char>(v));
  }
  unsigned char head[2] = {OP_KEY_EXPR, static_cast<unsigned char>(vk)};
  return Emit(st, head, 2) && Emit(st, st->formula, st->formulaPos);
}

bool EndmacroStatement(State* st) {
  // A label on the next line means endmacro has no argument.
  const unsigned char* q = st->p;
  for (;;) {
    while (*q >= 1 && *q <= 32) ++q;
    if (q[0] == '/' && q[1] == '/') {
      while (*q && *q != '\n') ++q;
      continue;
    }
    break;
  }
  const unsigned char* w = q;
  while (IsWordByte(*w)) ++w;
  if (w > q && *w == ':') return Emit1(st, OP_ENDMACRO);

  const unsigned char* back = st->p;
  int backLine = st->line;
  bool backComment = st->inComment;
  st->quiet = true;
  st->quietFailure = false;
  st->formulaPos = 0;
  bool ok = MacroCompileFormula(st);
  st->quiet = false;
  if (!ok) {
    if (!st->quietFailure) return false;  // a numbered error has been shown
    st->failed = false;
    st->p = back;
    st->line = backLine;
    st->inComment = backComment;
    st->nesting = 0;  // the groups the dropped argument left open
    return Emit1(st, OP_ENDMACRO);
  }
  if (st->formulaPos == 1) return Emit1(st, OP_ENDMACRO);
  if (!Emit1(st, OP_ENDMACRO_ARG) || !Emit(st, st->formula, st->formulaPos)) return false;
  MacroSkipBlanks(st);
  if (*st->p == ',') ++st->p;
  return ListItems(st, false) && Emit1(st, 0);
}

bool CallStatement(State* st) {
  if (!Emit1(st, OP_CALL)) return false;
  MacroSkipBlanks(st);
  if (!Name(st)) return false;
  MacroSkipBlanks(st);
  if (*st->p == ',') ++st->p;
  for (;;) {
    MacroSkipBlanks(st);
    if (*st->p == ';' || *st->p == 0 || *st->p == 0x1A) break;
    bool empty;
    if (!Expression(st, &empty)) return false;
    if (empty) break;  // the character here starts no expression; the next statement reports it
    if (*st->p != ',') break;
    ++st->p;
  }
  return Emit1(st, 0);
}

bool Assignment(State* st) {
  const bool numeric = *st->p == '#';
  if (!Emit1(st, numeric ? OP_NUMBER_ASSIGN : OP_STRING_ASSIGN)) return false;
  ++st->p;
  const unsigned char* start = st->p;
  while (IsWordByte(*st->p) || *st->p == '#' || *st->p == '$') ++st->p;
  if (!Emit(st, start, static_cast<int>(st->p - start)) || !Emit1(st, 0)) return false;
  MacroSkipBlanks(st);
  while (*st->p == '[') {
    ++st->p;
    if (!Emit1(st, TOK_INDEX) || !Expression(st)) return false;
    if (!Require(st, ']', IDS_MAC_BRACES)) return false;
    MacroSkipBlanks(st);
  }
  if (!Require(st, '=', IDS_MAC_SETTING)) return false;
  MacroSkipBlanks(st);
  return Expression(st);
}

bool BlockOpen(State* st) {
  if (st->depth == MACRO_MAX_BLOCKS) {
    MacroCompileErrorId(st, IDS_MAC_NESTS);
    return false;
  }
  int w = 0;
  if (st->whileOp >= 0 && st->outPos == st->whileEnd) {
    w = st->whileEnd - st->whileOp;
    st->whileOp = st->whileEnd = -1;
  }
  if (!Emit3(st, OP_BLOCK_OPEN, 0, 0)) return false;
  st->blocks[st->depth++] = MacroBlock{st->outPos - 2, st->line, w};
  ++st->p;
  return true;
}

bool BlockClose(State* st) {
  if (st->depth == 0) {
    MacroCompileErrorId(st, IDS_MAC_UNMATCHED);
    return false;
  }
  MacroBlock b = st->blocks[--st->depth];
  if (!Emit3(st, OP_BLOCK_CLOSE, 0, 0)) return false;
  int d = st->outPos - 2 - b.fieldPos;
  int back = d + b.whileLength;
  if (back > 0xFFFF) {
    // a 16-bit distance cannot reach the other end of this block
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  st->out[b.fieldPos] = static_cast<unsigned char>(d);
  st->out[b.fieldPos + 1] = static_cast<unsigned char>(d >> 8);
  st->out[st->outPos - 2] = static_cast<unsigned char>(back);
  st->out[st->outPos - 1] = static_cast<unsigned char>(back >> 8);
  ++st->p;
  return true;
}

bool Label(State* st) {
  ++st->p;  // ":"
  if (st->wordLength + 2 > st->remaining) {
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  if (!Emit1(st, OP_LABEL) || !Emit(st, st->word, st->wordLength + 1)) return false;
  if (g_mac.labelCount < MACRO_LABEL_CACHE && st->outPos < 0xFFFF) {
    LABELCACHEENTRY& e = g_mac.labels[g_mac.labelCount++];
    memset(e.name, 0, sizeof(e.name));
    memcpy(e.name, st->word, st->wordLength < MACRO_LABEL_NAME ? st->wordLength : MACRO_LABEL_NAME);
    e.offset = static_cast<uint16_t>(st->outPos);
  }
  return true;
}

bool SyntaxError(State* st) {
  char text[80];
  if (st->wordLength) snprintf(text, sizeof(text), "Syntax error.\n\nStatement: %s", st->word);
  else snprintf(text, sizeof(text), "Syntax error.");
  MacroCompileError(st, text);
  return false;
}

bool Statement(State* st) {
  const unsigned char c = *st->p;
  if (c == '{') return BlockOpen(st);
  if (c == '}') return BlockClose(st);
  if (c == '#' || c == '$') return Assignment(st);
  ReadWord(st);
  MacroSkipBlanks(st);
  if (*st->p == ':' && st->wordLength) return Label(st);

  int opcode = MacroFindStatement(st->word, st->wordLength);
  if (opcode < 0) {
    if (int command = MacroFindCommand(st->word, st->wordLength))
      return Emit3(st, OP_COMMAND, static_cast<unsigned char>(command), static_cast<unsigned char>(command >> 8));
    if (int vk = MacroFindKey(st->word, st->wordLength)) return KeyStatement(st, vk);
    return SyntaxError(st);
  }
  const unsigned char op = static_cast<unsigned char>(opcode);
  switch (MacroOpcodeFamily(op)) {
    case FAM_BARE:
      if (op == OP_ENDMACRO) return EndmacroStatement(st);
      if (op == OP_FREEDLL) {
        if (AtListEnd(st)) return Emit1(st, OP_FREEDLL);
        return Emit1(st, OP_FREEDLL_ARG) && ListItems(st, false) && Emit1(st, 0);
      }
      return Emit1(st, op);
    case FAM_EMPTY_LIST:
      return Emit1(st, op) && Emit1(st, 0);
    case FAM_CONDITION: {
      int opPos = st->outPos;
      if (!Emit1(st, op) || !Require(st, '(', IDS_MAC_BRACES) || !Expression(st) ||
          !Require(st, ')', IDS_MAC_BRACES))
        return false;
      if (op == OP_WHILE) {
        st->whileOp = opPos;
        st->whileEnd = st->outPos;
        st->emptyBody = true;
      }
      return true;
    }
    case FAM_SINGLE:
      return Emit1(st, op) && Expression(st);
    case FAM_SEQUENCE:
      if (!Emit1(st, op) || !Expression(st)) return false;
      while (*st->p == ',') {
        ++st->p;
        ContinueLast(st);
        if (!Expression(st)) return false;
      }
      return true;
    case FAM_PAIR:
      return Emit1(st, op) && Expression(st) && Require(st, ',', IDS_MAC_COMMA) && Expression(st);
    case FAM_PAIR_OPT_THIRD:
      if (!Emit1(st, op) || !Expression(st) || !Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
      if (*st->p == ',') {
        ++st->p;
        ContinueLast(st);
        return Expression(st);
      }
      return true;
    case FAM_TWO_OPT_PAIR:
      if (!Emit1(st, op) || !Expression(st) || !Require(st, ',', IDS_MAC_COMMA) || !Expression(st)) return false;
      if (*st->p != ',') return Emit1(st, 0) && Emit1(st, 0);
      ++st->p;
      return Expression(st) && Require(st, ',', IDS_MAC_COMMA) && Expression(st);
    case FAM_LIST:
      return Emit1(st, op) && ListItems(st, false) && Emit1(st, 0);
    case FAM_MARKER_LIST:
      return Emit1(st, op) && ListItems(st, true) && Emit1(st, 0);
    case FAM_CALL:
      return CallStatement(st);
    case FAM_GOTO:
      return Emit1(st, op) && Name(st);
    case FAM_RETURN:
      if (!Emit1(st, op)) return false;
      if (*st->p == ';' || *st->p == 0) return Emit1(st, 0);
      return Expression(st);
    case FAM_SEARCH:
      return SearchStatement(st, op, strncmp(st->word, "replace", 7) == 0);
    case FAM_FILE_FLAG:
      return FileStatement(st, op, true);
    case FAM_FILE:
      return FileStatement(st, op, false);
    case FAM_GREP:
    case FAM_LOCALGREP:
      return GrepStatement(st, op);
    default:
      return SyntaxError(st);
  }
}

// Blanks and comments before a statement. Returns false when the rest of the line
// is a comment (the caller goes to the statement end).
bool SkipComments(State* st) {
  const unsigned char*& p = st->p;
  for (;;) {
    if (st->inComment) {
      while (*p != '\r' && *p != '\n' && *p != 0x1A && *p != 0) {
        if (p[0] == '*' && p[1] == '/') break;
        ++p;
      }
      if (p[0] != '*') return false;  // the comment goes on on the next line
      st->inComment = false;
      p += 2;
      MacroSkipBlanks(st);
      if (*p == 0 || *p == 0x1A) return false;  // the text ends after the comment
      continue;
    }
    if (p[0] == '/' && p[1] == '*') {
      st->inComment = true;
      p += 2;
      continue;
    }
    if (p[0] == '/' && p[1] == '/') {
      while (*p != '\r' && *p != '\n' && *p != 0x1A && *p != 0) ++p;
      return false;
    }
    return true;
  }
}

int Compile(State* st) {
  for (;;) {
    if (st->p >= st->end) break;
    if (st->remaining < 3) {
      MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
      return -1;
    }
    MacroSkipBlanks(st);
    if (*st->p == 0 || st->p >= st->end) break;
    if (SkipComments(st)) {
      st->emptyBody = false;
      if (!Statement(st)) return -1;
    }
    // statement end
    bool textEnded = false;
    for (;;) {
      unsigned char c = *st->p;
      if (c == 0 || c == 0x1A) {
        textEnded = true;
        break;
      }
      if (c == ';' && st->emptyBody) {
        // the empty body of "while (...);" is an editor command 0
        if (st->remaining < 3) {
          MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
          return -1;
        }
        if (!Emit3(st, 0, 0, 0)) return -1;
        st->emptyBody = false;
      }
      if (c == '\n') ++st->line;
      if (c < '!' || c == ';') {
        ++st->p;
        continue;
      }
      break;
    }
    if (textEnded) break;
  }
  if (st->depth > 0) {
    st->errorLine = st->blocks[st->depth - 1].line;
    MacroCompileErrorId(st, IDS_MAC_UNMATCHED);
    return -1;
  }
  if (st->inComment) {
    MacroCompileError(st, "/* to */ unmatch error.");
    return -1;
  }
  return st->outPos;
}

// A NUL inside the text would end it there and drop the rest without a word; the text
// ends only at its length or at an end-of-file byte 0x1A that is no escape.
bool WithoutNul(State* st) {
  const unsigned char* nul =
      static_cast<const unsigned char*>(memchr(st->p, 0, static_cast<size_t>(st->end - st->p)));
  if (!nul) return true;
  int line = 1;
  for (const unsigned char* q = st->p; q < nul; ++q) {
    if (*q == 0x1A && !(nul - q >= 4 && MacroIsEscape(q))) return true;
    if (*q == '\n') ++line;
  }
  st->errorLine = line;
  MacroCompileErrorId(st, IDS_MAC_NUL);
  return false;
}

}  // namespace

extern "C" int WINAPI LoadMacro(HWND owner, const char* name, const char* source, int length,
                                unsigned char* code, int capacity) {
  g_mac.mixLine = 0;
  g_mac.labelCount = 0;
  if (!name || !source || length <= 0) return 0;
  MacroCompileState state;
  MacroCompileState* st = &state;
  memset(st, 0, offsetof(MacroCompileState, formula));
  st->owner = owner;
  st->name = name;
  st->p = reinterpret_cast<const unsigned char*>(source);
  st->end = st->p + length;
  st->out = code;
  st->remaining = capacity;
  st->line = 1;
  st->errorLine = 1;  // an error before any blank was skipped is still on line 1
  st->whileOp = st->whileEnd = -1;
  if (!WithoutNul(st)) return -1;
  return Compile(st);
}
