// The compiled macro format (MACROCODE): one opcode byte per statement followed
// by its operands, little-endian and unaligned, no header and no end marker.
// Expressions are token sequences in source order ended by 0, 239 or 240.
// The compiler (MacroCompile.cpp, MacroFormula.cpp), the printer (MacroSave.cpp),
// the editor's run loop and the key recorder all read and write this format.
#pragma once
#include <stdint.h>

// --- statement opcodes that the compiler or printer treat specially ----------
enum MacroOpcode : uint8_t {
  OP_COMMAND = 0,        // u16 command number
  OP_KEY = 1,            // vk byte, count byte
  OP_SEARCHUP = 2,
  OP_SEARCHDOWN = 3,
  OP_REPLACEALL = 4,
  OP_REPLACEALLFAST = 5,
  OP_BLOCK_OPEN = 6,     // u16 distance to the matching close
  OP_BLOCK_CLOSE = 7,    // u16 distance back to the open (or to the while)
  OP_WHILE = 8,
  OP_IF = 9,
  OP_ELSE = 10,
  OP_CALL = 11,
  OP_LABEL = 12,
  OP_GOTO = 13,
  OP_RETURN = 16,
  OP_STRING_ASSIGN = 24,
  OP_NUMBER_ASSIGN = 25,
  OP_KEY_EXPR = 26,      // vk byte, count expression
  OP_ENDMACRO = 30,
  OP_INPUTPOS = 32,
  OP_OPENFILE = 42,
  OP_SAVEAS = 46,
  OP_SETSEARCH = 74,
  OP_GREP = 75,
  OP_LOCALGREP = 76,
  OP_FREEDLL = 94,
  OP_SEARCHDOWN2 = 103,
  OP_SEARCHUP2 = 104,
  OP_SEARCHDIALOG = 113,
  OP_GREPDIALOG2 = 132,
  OP_SETCOMPATIBLEMODE = 138,
  OP_GREPREPLACE = 143,
  OP_GREPREPLACEDIALOG2 = 144,
  OP_CLEARCLIPHIST = 178,
  OP_UNASSIGNED = 179,
  OP_ENDMACRO_ARG = 182,
  OP_FREEDLL_ARG = 183,
  OP_OPEN_STANDBY = 189, // written by the editor only
  OP_LAST = 204,
};

// Operand layouts after the opcode byte.
enum MacroFamily : uint8_t {
  FAM_NONE = 0,          // not an opcode the compiler writes or the printer knows
  FAM_COMMAND,
  FAM_KEY,
  FAM_KEY_EXPR,
  FAM_BLOCK_OPEN,
  FAM_BLOCK_CLOSE,
  FAM_CONDITION,
  FAM_BARE,
  FAM_EMPTY_LIST,        // one 0 byte
  FAM_SINGLE,
  FAM_SEQUENCE,          // expr 240 expr 240 ... expr 0
  FAM_PAIR,
  FAM_PAIR_OPT_THIRD,
  FAM_TWO_OPT_PAIR,
  FAM_LIST,              // expr 0 ... 0
  FAM_MARKER_LIST,
  FAM_CALL,
  FAM_LABEL,
  FAM_GOTO,
  FAM_RETURN,
  FAM_ASSIGN,
  FAM_SEARCH,
  FAM_FILE_FLAG,         // flag byte, name, tail
  FAM_FILE,              // name, tail
  FAM_GREP,
  FAM_LOCALGREP,
};

// --- expression tokens --------------------------------------------------------
enum MacroToken : uint8_t {
  TOK_END = 0,
  TOK_NOT = 1,
  TOK_AND = 2,
  TOK_OR = 3,
  TOK_EQ = 4,
  TOK_NE = 5,
  TOK_GT = 6,
  TOK_LT = 7,
  TOK_GE = 8,
  TOK_LE = 9,
  TOK_PLUS = 10,
  TOK_MINUS = 11,
  TOK_MUL = 12,
  TOK_DIV = 13,
  TOK_MOD = 14,
  TOK_BITAND = 15,
  TOK_BITOR = 16,
  TOK_XOR = 17,
  TOK_STRING = 90,       // text, NUL
  TOK_INT64 = 91,        // 8 bytes
  TOK_CHAR = 92,         // u16
  TOK_NUMVAR = 93,       // name, NUL
  TOK_STRVAR = 94,       // name, NUL
  TOK_GROUP = 95,        // nested expression ended by 0
  TOK_INDEX = 96,        // nested expression ended by 0
  TOK_INT32 = 201,       // 4 bytes, option tails only
  TOK_MORE_ARG = 239,    // an optional further function argument follows
  TOK_CONTINUE = 240,    // the statement's operand list continues
  TOK_EXTENSION = 255,   // sub-code byte, then its arguments
};

constexpr uint8_t EXT_NO_PARAMETER = 25;  // 255 25: an empty expression before a comma

// Argument forms of value functions.
enum MacroArgForm : uint8_t {
  kArgNone = 0,          // bare keyword, no parentheses
  kArgOne,               // a 0
  kArgOnePlus,           // a 0 (239 x 0)*
  kArgTwoPlus,           // a 0 b 0 (239 x 0)*
  kArgFourPlus,          // a 0 b 0 c 0 d 0 (239 x 0)*
  kArgThree,             // a 0 b 0 c 0
  kArgTwoOptThird,       // a 0 b 0 c 0, an absent c is the single 0
  kArgInput,             // a 0 b 0, an absent b is the single 0
  kArgDllList,           // a 0 (x 0)* 0
};

// --- search and grep flag bytes ----------------------------------------------
constexpr uint8_t SF_WORD = 0x01;
constexpr uint8_t SF_CASESENSE = 0x02;
constexpr uint8_t SF_REPLACE = 0x04;     // grep: subdir
constexpr uint8_t SF_ASK = 0x08;         // grep: icon
constexpr uint8_t SF_REGULAR = 0x10;
constexpr uint8_t SF_FUZZY = 0x20;
constexpr uint8_t SF_INSELECT = 0x40;    // grep: filelist
constexpr uint8_t SF_LINKNEXT = 0x80;    // grep: fullpath
constexpr uint8_t GF_SUBDIR = 0x04;
constexpr uint8_t GF_ICON = 0x08;
constexpr uint8_t GF_FILELIST = 0x40;
constexpr uint8_t GF_FULLPATH = 0x80;

// --- extended option bits (int32 of the option tail) -----------------------------
constexpr uint32_t XF_HILIGHT_SEARCH = 0x2800;
constexpr uint32_t XF_HILIGHT_REPLACE = 0x3000;
constexpr uint32_t XF_HILIGHT_SET = 0x2000;
constexpr uint32_t XF_NOHILIGHT_MASK_SEARCH = 0x1800;
constexpr uint32_t XF_NOHILIGHT_MASK_GREP = 0x0800;
constexpr uint32_t XF_MASKING = 0x800000;
constexpr uint32_t XF_MASKNORMAL = 0x810000;
constexpr uint32_t XF_MASKCOMMENT = 0x820000;
constexpr uint32_t XF_MASKIFDEF = 0x840000;
constexpr uint32_t XF_MASKSCRIPT = 0x880000;
constexpr uint32_t XF_MASKSTRING = 0x900000;
constexpr uint32_t XF_MASKTAG = 0xA00000;
constexpr uint32_t XF_MASKONLY = 0x400000;
constexpr uint32_t XF_LOOP = 0x1000000;
constexpr uint32_t XF_NOCLOSE = 0x2000000;
constexpr uint32_t XF_BACKUP = 0x4000000;
constexpr uint32_t XF_PREVIEW = 0x8000000;
constexpr uint32_t XF_OUTPUTSINGLE = 0x10000000;
constexpr uint32_t XF_OUTPUTSAMETAB = 0x20000000;
constexpr uint32_t XF_UNMATCH = 0x80000000u;

// --- file flags ------------------------------------------------------------------
constexpr uint8_t FF_ENCODING_MASK = 0x3F;
constexpr uint8_t FF_LF = 0x40;
constexpr uint8_t FF_CR = 0x80;
constexpr uint8_t FF_BINARY = 26;
constexpr uint32_t FX_NOADDHIST = 0x100;
constexpr uint32_t FX_NOBOM = 0x400;
constexpr uint32_t FX_BOM = 0x600;
constexpr uint32_t FX_WS = 0x800;
constexpr uint32_t FX_WB = 0x1000;

// --- limits ------------------------------------------------------------------------
constexpr int MACRO_MAX_BLOCKS = 20;
constexpr int MACRO_FORMULA_BYTES = 4096;
constexpr int MACRO_MAX_LITERAL = 4095;
constexpr int MACRO_WORD_CHARS = 39;
constexpr int MACRO_LABEL_CACHE = 32;
constexpr int MACRO_LABEL_NAME = 30;
constexpr int MACRO_COMMAND_COUNT = 498;
constexpr int MACRO_COMMAND_SLOT = 32;
constexpr int MACRO_KEY_COUNT_MAX = 127;
constexpr uint16_t MACRO_NO_LABEL = 0xFFFF;

// The 4-byte escape of a UTF-16 unit inside text: 1A, (v | 0x8080) LE, then
// 4 + bit 7 + 2 * bit 15. Returns 4.
inline int MacroEncodeEscape(unsigned v, unsigned char* out) {
  out[0] = 0x1A;
  out[1] = static_cast<unsigned char>((v & 0xFF) | 0x80);
  out[2] = static_cast<unsigned char>(((v >> 8) & 0xFF) | 0x80);
  out[3] = static_cast<unsigned char>(4 + ((v >> 7) & 1) + 2 * ((v >> 15) & 1));
  return 4;
}
// p has 4 readable bytes starting with 0x1A: 1 when they form an escape.
inline int MacroIsEscape(const unsigned char* p) {
  return p[0] == 0x1A && (p[1] & 0x80) && (p[2] & 0x80) && p[3] <= 15 && (p[3] & 4);
}
inline unsigned MacroDecodeEscape(const unsigned char* p) {
  return (p[1] & 0x7F) | ((p[3] & 1) << 7) | ((p[2] & 0x7F) << 8) | (((p[3] >> 1) & 1) << 15);
}
