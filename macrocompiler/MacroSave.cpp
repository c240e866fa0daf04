// SaveMacro: byte code back to macro text, one statement per line, tab-indented
// by block depth. The text is meant to compile again to the same code: every
// operand the compiler can write is spelled out (whole 64-bit literals, every
// expression of a sequence, file and grep option tails).
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "macrocompiler/MacroShared.h"
#include "macrocompiler/MacroVocab.h"

namespace {

// This limits the indentation only. Blocks nested deeper than this are still written, with no more
// than twelve tabs, the length of kTabs in SaveMacro.
constexpr int kMaxDepth = 12;

// Reads the code without ever passing its end; a read past it yields 0 and marks
// the cursor so that a cut-off listing stops instead of walking on.
struct Cursor {
  const unsigned char* p;
  const unsigned char* end;
  // Once set this stays set, and the loops of the printer test it so that every nesting level
  // unwinds.
  bool overrun = false;
  unsigned char Get() {
    if (p < end) return *p++;
    overrun = true;
    return 0;
  }
  // Looking past the end gives 0 without setting overrun, so it reads like a terminator. Where a
  // real 0 and the end must be told apart, Has is asked as well.
  unsigned char Peek(int ahead = 0) const { return p + ahead < end ? p[ahead] : 0; }
  bool Has(int n) const { return end - p >= n; }
  // Low byte first: 2C 01 00 00 gives 300. Each byte goes through Get, so a cut-off value gets
  // zeros for its missing high bytes and sets overrun.
  uint32_t Get32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Get()) << (8 * i);
    return v;
  }
  uint64_t Get64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Get()) << (8 * i);
    return v;
  }
};

// The longest text made here, a 20-digit decimal with its space, fits the buffer with room to
// spare.
void Append(std::string& out, const char* fmt, unsigned long long v) {
  char buf[40];
  snprintf(buf, sizeof(buf), fmt, v);
  out += buf;
}

// Takes off one space at most. That is enough because each token is written with a single space
// after it.
void TrimSpace(std::string& out) {
  if (!out.empty() && out.back() == ' ') out.pop_back();
}

// Starts behind the TOK_STRING byte and consumes the NUL that ends the string. What goes out is
// source text, so bytes that would end or alter the literal are escaped.
void WriteStringLiteral(std::string& out, Cursor& c) {
  out += '"';
  for (;;) {
    if (c.overrun) break;
    unsigned char b = c.Get();
    if (b == 0) break;
    // Get has already passed the 0x1A, so the four-byte escape starts at c.p - 1 and three bytes
    // are left to skip. With fewer than three bytes left, or no valid escape, the byte falls
    // through and is written as \x1A.
    if (b == 0x1A && c.Has(3) && MacroIsEscape(c.p - 1)) {
      Append(out, "\\u%04X", MacroDecodeEscape(c.p - 1));
      c.p += 3;
    } else if (b < 32) {
      Append(out, "\\x%02X", b);
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (MacroIsLiteralLead(b)) {
      // a lead byte just before the end would swallow the closing quote
      if (c.Peek() == 0) Append(out, "\\x%02X", b);
      else {
        // Both bytes are copied raw. The trail byte may have the value of a backslash or a quote,
        // as 0x5C in code page 932, and escaping it would split the character.
        out += static_cast<char>(b);
        out += static_cast<char>(c.Get());
      }
    } else {
      out += static_cast<char>(b);
    }
  }
  out += "\" ";
}

void WriteCharLiteral(std::string& out, unsigned v) {
  out += '\'';
  // A double-byte character holds its lead byte in the high half: 0x82A0 is written as the bytes
  // 82 A0.
  if (v > 255) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
  } else if (v == '\'' || v == '\\') {
    out += '\\';
    // A lone lead byte from 0x80 up must be written as hex, or it would pair with the closing
    // quote when the text is read again.
    out += static_cast<char>(v);
  } else if (v < 32 || (v >= 0x80 && MacroIsLiteralLead(static_cast<unsigned char>(v)))) {
    Append(out, "\\x%02X", v);
  } else {
    out += static_cast<char>(v);
  }
  out += "' ";
}

// The token value is the index, so the order is fixed by the byte code. Entry 0 is not read, since
// WriteFormula returns on the terminator before it looks here.
const char* const kOperatorText[18] = {nullptr, "!", "&&", "||", "==", "!=", ">",  "<", ">=",
                                       "<=",    "+", "-",  "*",  "/",  "%",  "&", "|", "^"};

// Declared ahead because WriteArguments and WriteFormula call each other for nested calls.
unsigned char WriteFormula(std::string& out, Cursor& c, bool hex);

// Writes the parenthesised arguments behind a function name. The form gives the number of
// arguments that are always there; what may follow them is recognised from the next byte in the
// code.
void WriteArguments(std::string& out, Cursor& c, MacroArgForm form, bool hex) {
  out += "( ";
  int required = 1;
  if (form == kArgTwoPlus || form == kArgTwoOptThird) required = 2;
  if (form == kArgThree) required = 3;
  if (form == kArgFourPlus) required = 4;
  // Each call consumes the terminator of its argument, so the cursor then stands on the next
  // argument or on the byte that announces or ends the optional part.
  for (int i = 0; i < required && !c.overrun; ++i) {
    if (i) out += ", ";
    WriteFormula(out, c, hex);
  }
  switch (form) {
    case kArgOnePlus:
    case kArgTwoPlus:
    case kArgFourPlus:
      // The marker is a byte of its own between the terminator of one argument and the start of
      // the next. Any other byte belongs to the enclosing expression and must stay unread.
      while (!c.overrun && c.Peek() == TOK_MORE_ARG) {
        c.Get();
        out += ", ";
        WriteFormula(out, c, hex);
      }
      break;
    case kArgTwoOptThird:
    case kArgInput:
      // an absent optional argument is a lone 0; a present one is never empty
      if (c.Peek() == 0) {
        c.Get();
      } else {
        out += ", ";
        WriteFormula(out, c, hex);
      }
      break;
    case kArgDllList:
      while (!c.overrun && c.Peek() != 0) {
        out += ", ";
        WriteFormula(out, c, hex);
      }
      // The list ends in a 0 of its own, which has to be consumed even when the list is empty.
      // Left unread, it would end the enclosing expression too early.
      c.Get();
      break;
    default:
      break;
  }
  out += ") ";
}

// This only reports. WriteFormula then goes on with the next byte, and the save as a whole is not
// stopped.
void UnknownToken(unsigned b) {
  char text[64];
  snprintf(text, sizeof(text), "Error at SaveFomula %04x", b);
  MacroBox(nullptr, text, MB_SETFOREGROUND);
}

// Appends the expression at c, each token followed by one space; returns the
// terminator that ended it (0, 239 or 240).
unsigned char WriteFormula(std::string& out, Cursor& c, bool hex) {
  for (;;) {
    // On cut-off code every nested call returns here, which ends the whole expression.
    if (c.overrun) return 0;
    unsigned char t = c.Get();
    if (t == TOK_END || t == TOK_MORE_ARG || t == TOK_CONTINUE) return t;
    // Operators have the lowest token values and no operands, so the table lookup is all they
    // need.
    if (t <= TOK_XOR) {
      out += kOperatorText[t];
      out += ' ';
      continue;
    }
    switch (t) {
      case TOK_STRING:
        WriteStringLiteral(out, c);
        continue;
      case TOK_INT64: {
        uint64_t v = c.Get64();
        // a hex literal holds at most 32 bits; a wider value stays decimal
        if (hex && v <= 0xFFFFFFFFu) Append(out, "0x%02llX ", v);
        else Append(out, "%llu ", v);
        continue;
      }
      case TOK_INT32: {
        uint32_t v = c.Get32();
        // In decimal the 32 bits count as signed: FE FF FF FF prints as -2, while in hex the same
        // bytes print as 0xFFFFFFFE.
        if (hex) Append(out, "0x%02llX ", v);
        else Append(out, "%lld ", static_cast<unsigned long long>(static_cast<long long>(static_cast<int32_t>(v))));
        continue;
      }
      case TOK_CHAR: {
        unsigned v = c.Get();
        v |= static_cast<unsigned>(c.Get()) << 8;
        WriteCharLiteral(out, v);
        continue;
      }
      case TOK_NUMVAR:
      case TOK_STRVAR:
        // The name follows as bytes up to a NUL. At the end of the code Get returns 0, which stops
        // the copy as well.
        out += t == TOK_NUMVAR ? '#' : '$';
        while (unsigned char b = c.Get()) out += static_cast<char>(b);
        out += ' ';
        continue;
      case TOK_GROUP:
        out += "( ";
        // The inner call consumes the terminator of the group, so this loop goes on with the token
        // behind the closing parenthesis.
        WriteFormula(out, c, hex);
        out += ") ";
        continue;
      case TOK_INDEX:
        // The index belongs to the variable just written. Without the two trims "#a " would become
        // "#a [1 ]" and not "#a[1]".
        TrimSpace(out);
        out += '[';
        WriteFormula(out, c, hex);
        TrimSpace(out);
        out += "] ";
        continue;
      case TOK_EXTENSION: {
        unsigned char sub = c.Get();
        if (sub == EXT_NO_PARAMETER) {
          out += "(no parameter) ";
          continue;
        }
        const MacroFunctionInfo* f = MacroFunctionOfExtension(sub);
        if (!f) {
          UnknownToken(sub);
          continue;
        }
        out += f->name;
        // Extension functions without parameters are written as a bare name, with no empty
        // parentheses.
        if (f->form != kArgNone) WriteArguments(out, c, f->form, hex);
        else out += ' ';
        continue;
      }
      default:
        break;
    }
    if (const MacroFunctionInfo* f = MacroFunctionOfToken(t)) {
      out += f->name;
      WriteArguments(out, c, f->form, hex);
      continue;
    }
    if (const char* k = MacroValueKeywordName(t)) {
      out += k;
      out += ' ';
      continue;
    }
    UnknownToken(t);
  }
}

void WriteSearchOptionWords(std::string& out, uint8_t flags, bool grep) {
  // At most one of fuzzy, regular and casesense is written here, and what the word leaves open is
  // added as a negative. SF_FUZZY alone gives ", fuzzy, noregular, nocasesense"; with SF_REGULAR
  // and SF_CASESENSE also set, only ", fuzzy" remains.
  if (flags & SF_FUZZY) {
    out += ", fuzzy";
    if (!(flags & SF_REGULAR)) out += ", noregular";
  } else if (flags & SF_REGULAR) {
    out += ", regular";
  } else if (flags & SF_CASESENSE) {
    out += ", casesense";
  }
  if (flags & SF_WORD) out += ", word";
  if ((flags & (SF_REGULAR | SF_FUZZY)) && !(flags & SF_CASESENSE)) out += ", nocasesense";
  // The grep statements take their own GF_ options from the same flag byte, so these two words are
  // left to searches.
  if (!grep) {
    if (flags & SF_INSELECT) out += ", inselect";
    if (flags & SF_LINKNEXT) out += ", linknext";
  }
}

void WriteExtendedOptionWords(std::string& out, uint32_t bits, bool replace, bool grep) {
  // One bit says that the option was given at all, another holds its value. The value bit lies at
  // 0x1000 for replace statements and at 0x0800 for the others.
  if (bits & XF_HILIGHT_SET) out += (bits & (replace ? 0x1000u : 0x0800u)) ? ", hilight" : ", nohilight";
  static const struct {
    uint32_t bit;
    const char* word;
  } kMasks[] = {{0x10000, ", masknormal"}, {0x20000, ", maskcomment"}, {0x40000, ", maskifdef"},
                {0x80000, ", maskscript"}, {0x100000, ", maskstring"}, {0x200000, ", masktag"}};
  // Each mask kind set adds its own word: 0x10000 with 0x100000 gives ", masknormal, maskstring".
  // The plain word is written only when no kind is set.
  if (bits & XF_MASKING) {
    bool any = false;
    for (const auto& m : kMasks)
      if (bits & m.bit) {
        out += m.word;
        any = true;
      }
    if (!any) out += ", masking";
  }
  if (bits & XF_MASKONLY) out += ", maskonly";
  if (bits & XF_LOOP) out += ", loop";
  if (bits & XF_NOCLOSE) out += ", noclose";
  if (grep) {
    if (bits & XF_BACKUP) out += ", backup";
    if (bits & XF_PREVIEW) out += ", preview";
    if (bits & XF_OUTPUTSINGLE) out += ", outputsingle";
    if (bits & XF_OUTPUTSAMETAB) out += ", outputsametab";
  }
}

void WriteEncodingWords(std::string& out, uint8_t b) {
  // The bits under the mask pick one encoding name, and a value without a name adds no word. The
  // line-end bits are independent of it.
  if (const char* e = MacroEncodingName(b & FF_ENCODING_MASK)) {
    out += ", ";
    out += e;
  }
  if (b & FF_LF) out += ", lf";
  if (b & FF_CR) out += ", cr";
}

void WriteFileExtendedWords(std::string& out, uint32_t bits) {
  if (bits & FX_NOADDHIST) out += ", noaddhist";
  // All bits of FX_BOM must be set, and this is tested first, so a value that passes both tests is
  // written as bom.
  if ((bits & FX_BOM) == FX_BOM) out += ", bom";
  else if (bits & FX_NOBOM) out += ", nobom";
  if (bits & FX_WS) out += ", ws";
  if (bits & FX_WB) out += ", wb";
}

// An option tail item "201 int32 terminator"; stop is the terminator it must end with.
bool PlainInt32(const Cursor& c, bool alsoContinue) {
  // Six bytes are needed: the token, four bytes of value and the terminator at offset 5. An
  // expression that merely starts with a constant has another token at offset 5, is refused here,
  // and is then printed as an expression.
  if (c.Peek() != TOK_INT32 || !c.Has(6)) return false;
  unsigned char term = c.Peek(5);
  return term == 0 || (alsoContinue && term == TOK_CONTINUE);
}

// State for one SaveMacro run. Statement fills line and sets the flags below; SaveMacro resets
// both before each opcode and writes the result.
struct Printer {
  HANDLE file;
  Cursor c;
  std::string line;
  // False when the next statement continues on this line, as after a condition, after else, and
  // for a closing brace followed by else.
  bool lineEnd = true;
  // False for braces, conditions, else and labels, which take no semicolon.
  bool semicolon = true;
  // Set by the statements whose integers read better in hex, and valid for that statement only.
  bool hex = false;
  // Starts at 1, so top-level statements are indented by one tab.
  int depth = 1;

  // Returns the terminator, which tells the caller whether another operand follows.
  unsigned char E() { return WriteFormula(line, c, hex); }
  unsigned char EHex() { return WriteFormula(line, c, true); }
  void Keyword(unsigned op) {
    line += MacroStatementKeyword(op);
    line += ' ';
  }

  void ListItems() {
    bool first = true;
    // Each expression takes its own terminator with it, so a 0 at this place is the end of the
    // list and not an empty item. An empty list is that single 0.
    while (!c.overrun && c.Peek() != 0) {
      if (!first) line += ", ";
      E();
      first = false;
    }
    c.Get();
  }

  void SearchStatement(unsigned op) {
    uint8_t flags = c.Get();
    // Search and replace share opcodes, and the flag byte that stands before the expressions tells
    // them apart.
    const bool replace = (flags & SF_REPLACE) != 0;
    const char* word;
    switch (op) {
      case OP_REPLACEALL: word = "replaceall "; break;
      case OP_REPLACEALLFAST: word = "replaceallfast "; break;
      case OP_SEARCHUP: word = replace ? "replaceup " : "searchup "; break;
      case OP_SEARCHUP2: word = replace ? "replaceup " : "searchup2 "; break;
      case OP_SEARCHDOWN: word = replace ? "replacedown " : "searchdown "; break;
      case OP_SEARCHDOWN2: word = replace ? "replacedown " : "searchdown2 "; break;
      default: word = replace ? "replacedialog " : "searchdialog "; break;
    }
    line += word;
    unsigned char term = E();
    if (replace) {
      line += ", ";
      // The terminator of the last required expression decides about the option tail, so the
      // replacement's overwrites that of the search text.
      term = E();
    }
    WriteSearchOptionWords(line, flags, false);
    if (flags & SF_ASK) line += ", ask";
    if (term != TOK_CONTINUE) return;
    // This tail is the last item, so only a 0 may close it. A lone constant becomes option words;
    // anything else is printed as an expression.
    if (PlainInt32(c, false)) {
      c.Get();
      uint32_t bits = c.Get32();
      c.Get();
      WriteExtendedOptionWords(line, bits, replace, false);
    } else {
      line += ", ";
      EHex();
    }
  }

  void GrepStatement(unsigned op) {
    const bool local = op == OP_LOCALGREP;
    uint8_t flags = c.Get();
    Keyword(op);
    unsigned char term = E();
    // The replacing forms carry the replacement as a second expression before the other operands.
    if (op == OP_GREPREPLACE || op == OP_GREPREPLACEDIALOG2) {
      line += ", ";
      term = E();
    }
    // Local grep lacks these two operands, so its tail hangs on the terminator of the expression
    // before them.
    if (!local) {
      line += ", ";
      E();
      line += ", ";
      term = E();
    }
    WriteSearchOptionWords(line, flags, true);
    if (flags & GF_SUBDIR) line += ", subdir";
    if (flags & GF_ICON) line += ", icon";
    if (flags & GF_FILELIST) line += ", filelist";
    if (flags & GF_FULLPATH) line += ", fullpath";
    // the tail: extended bits, then (grep) the encoding, then the unmatch marker
    for (int position = 0; term == TOK_CONTINUE && !c.overrun; ++position) {
      // Another item may follow, so both terminators are accepted. A tail of bits, 240, encoding,
      // 0 runs the loop twice and stops.
      if (PlainInt32(c, true)) {
        c.Get();
        uint32_t v = c.Get32();
        term = c.Get();
        // The meaning depends on the position alone. Local grep has no encoding item, so there the
        // unmatch marker already stands second.
        if (position == 0) WriteExtendedOptionWords(line, v, false, true);
        else if (position == 1 && !local) WriteEncodingWords(line, static_cast<uint8_t>(v));
        else line += ", unmatch";
      } else {
        line += ", ";
        term = EHex();
      }
    }
  }

  void FileStatement(unsigned op, bool withFlagByte) {
    // With a flag byte the encoding stands before the file name. Without one it is the low byte of
    // the tail value, whose other bits are the extended words in both cases.
    uint8_t flags = withFlagByte ? c.Get() : 0;
    Keyword(op);
    unsigned char term = E();
    if (withFlagByte) WriteEncodingWords(line, flags);
    if (term != TOK_CONTINUE) return;
    if (PlainInt32(c, false)) {
      c.Get();
      uint32_t v = c.Get32();
      c.Get();
      if (!withFlagByte) WriteEncodingWords(line, static_cast<uint8_t>(v));
      WriteFileExtendedWords(line, v);
    } else {
      line += ", ";
      E();
    }
  }

  // Builds the text of the statement whose opcode was just read. False for an
  // opcode outside the table.
  bool Statement(unsigned op) {
    switch (MacroOpcodeFamily(op)) {
      case FAM_COMMAND: {
        unsigned n = c.Get();
        n |= static_cast<unsigned>(c.Get()) << 8;
        line += MacroCommandName(n);
        return true;
      }
      case FAM_KEY: {
        // The count is written only above 1, so a key pressed once appears as its bare name.
        unsigned vk = c.Get(), count = c.Get();
        line += MacroKeyName(vk);
        if (count > 1) Append(line, " %llu", count);
        return true;
      }
      case FAM_KEY_EXPR:
        line += MacroKeyName(c.Get());
        line += ' ';
        E();
        return true;
      case FAM_BLOCK_OPEN:
        // The two operand bytes of a brace have no counterpart in the text and are passed over.
        c.Get();
        c.Get();
        line += '{';
        semicolon = false;
        return true;
      case FAM_BLOCK_CLOSE:
        c.Get();
        c.Get();
        line += '}';
        semicolon = false;
        // Puts "} else" on one line. Has makes sure that the byte Peek returned really lies within
        // the code.
        if (c.Peek() == OP_ELSE && c.Has(1)) lineEnd = false;
        return true;
      case FAM_CONDITION:
        line += op == OP_WHILE ? "while( " : "if( ";
        E();
        line += ") ";
        semicolon = lineEnd = false;
        return true;
      case FAM_BARE:
        if (op == OP_ELSE) {
          line += "else ";
          semicolon = lineEnd = false;
          return true;
        }
        line += MacroStatementKeyword(op);
        return true;
      case FAM_EMPTY_LIST:
      case FAM_LIST:
      case FAM_MARKER_LIST:
        if (op == OP_SETCOMPATIBLEMODE) hex = true;
        Keyword(op);
        ListItems();
        return true;
      case FAM_SINGLE:
      case FAM_SEQUENCE:
      case FAM_RETURN:
        // A 240 after an expression announces another one, a 0 ends the statement. A return
        // without a value reads an empty expression, and SaveMacro trims the space left behind the
        // keyword.
        Keyword(op);
        while (E() == TOK_CONTINUE && !c.overrun) line += ", ";
        return true;
      case FAM_PAIR:
      case FAM_PAIR_OPT_THIRD:
        if (op == OP_SETSEARCH) hex = true;
        Keyword(op);
        // The second operand is always there, so the terminator of the first is not looked at.
        // Only those from the second on decide about more.
        E();
        line += ", ";
        while (E() == TOK_CONTINUE && !c.overrun) line += ", ";
        return true;
      case FAM_TWO_OPT_PAIR:
        Keyword(op);
        E();
        line += ", ";
        E();
        // Either optional operand may be missing, and a missing one is still a lone 0 that must be
        // consumed.
        for (int i = 0; i < 2; ++i) {
          if (c.Peek() != 0) {
            line += ", ";
            E();
          } else {
            c.Get();
          }
        }
        return true;
      case FAM_CALL:
        line += "call ";
        while (unsigned char b = c.Get()) line += static_cast<char>(b);
        if (c.Peek() != 0) {
          line += ' ';
          ListItems();
        } else {
          c.Get();
        }
        return true;
      case FAM_LABEL:
        while (unsigned char b = c.Get()) line += static_cast<char>(b);
        line += ':';
        semicolon = false;
        return true;
      case FAM_GOTO:
        line += "goto ";
        while (unsigned char b = c.Get()) line += static_cast<char>(b);
        return true;
      case FAM_ASSIGN:
        line += op == OP_NUMBER_ASSIGN ? '#' : '$';
        while (unsigned char b = c.Get()) line += static_cast<char>(b);
        // One round for each index, so an element of a nested array comes out as "#a[1][2]".
        while (!c.overrun && c.Peek() == TOK_INDEX) {
          c.Get();
          line += '[';
          E();
          TrimSpace(line);
          line += ']';
        }
        line += " = ";
        E();
        return true;
      case FAM_SEARCH:
        SearchStatement(op);
        return true;
      case FAM_GREP:
      case FAM_LOCALGREP:
        GrepStatement(op);
        return true;
      case FAM_FILE_FLAG:
        FileStatement(op, true);
        return true;
      case FAM_FILE:
        FileStatement(op, false);
        return true;
      default:
        return false;
    }
  }

  // Output is gathered and written in large pieces: one system call per piece of a
  // statement costs far more than the statement's text under some systems.
  std::string pending;
  bool Write(const char* data, size_t n) {
    pending.append(data, n);
    // True may only mean that the bytes were stored, so a failing file shows up at a later Flush.
    // The result of the last Flush therefore matters.
    return pending.size() < 0x10000 || Flush();
  }
  bool Flush() {
    if (pending.empty()) return true;
    DWORD written = 0;
    // A short write, as on a full disk, counts as a failure too.
    bool ok = WriteFile(file, pending.data(), static_cast<DWORD>(pending.size()), &written, nullptr) &&
              written == pending.size();
    pending.clear();
    return ok;
  }
};

}  // namespace

// Returns 1 when the text was written and 0 on failure; empty code is a success that writes
// nothing. The file handle stays the caller's and is not closed here.
extern "C" int WINAPI SaveMacro(HWND owner, HANDLE file, const unsigned char* code, int length) {
  (void)owner;
  if (length <= 0 || !code) return 1;
  // The strings may throw when memory runs out, and no exception may cross the C interface.
  try {
    Printer pr;
    pr.file = file;
    pr.c.p = code;
    pr.c.end = code + length;
    bool previousLineEnd = true;
    static const char kTabs[kMaxDepth + 1] = "\t\t\t\t\t\t\t\t\t\t\t\t";
    while (pr.c.p < pr.c.end) {
      unsigned op = pr.c.Get();
      // Labels start in the first column, and a statement that continues a line gets no tabs.
      if (previousLineEnd && op != OP_LABEL) {
        // The depth drops before the tabs are written, so the brace lines up with its statement.
        // It stays at 1 or more even with surplus closing braces.
        if (op == OP_BLOCK_CLOSE && pr.depth > 1) --pr.depth;
        if (!pr.Write(kTabs, pr.depth)) return 0;
      }
      pr.lineEnd = pr.semicolon = true;
      pr.hex = false;
      pr.line.clear();
      if (!pr.Statement(op)) {
        // The text gathered up to the unknown opcode still reaches the file, although the call
        // fails.
        pr.Flush();
        MacroBox(GetActiveWindow(), "Unknown code error.", MB_SETFOREGROUND);
        return 0;
      }
      // Raised only after the brace was built, so the brace itself keeps the outer depth.
      if (op == OP_BLOCK_OPEN && pr.depth < kMaxDepth) ++pr.depth;
      std::string& text = pr.line;
      if (pr.lineEnd && !text.empty() && text.back() == ' ') text.pop_back();
      if (!pr.Write(text.data(), text.size())) return 0;
      if (pr.semicolon && !pr.Write(";", 1)) return 0;
      if (!pr.Write(pr.lineEnd ? "\r\n" : " ", pr.lineEnd ? 2 : 1)) return 0;
      previousLineEnd = pr.lineEnd;
      // A statement cut off by the end of the code is still written as far as it could be read.
      if (pr.c.overrun) break;
    }
    return pr.Flush() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
