// Compiler and backtracking matcher of TWJRE. See JreEngine.h for the contract and
// Twjre.h for the dialect.
#include "regex/twjre/JreEngine.h"

#include <string.h>
#include <new>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// JreCompile copies this table into the program when the options bring none. A nonzero entry means
// that the byte starts a two-byte character.
const unsigned char g_jreLead932[256] = {
#define R16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
  R16(0), R16(0), R16(0), R16(0), R16(0), R16(0), R16(0), R16(0),
  0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 0x80 is not a lead byte
  R16(1),                                            // 0x90-0x9F
  R16(0), R16(0), R16(0), R16(0),                    // 0xA0-0xDF single-byte katakana
  R16(1),                                            // 0xE0-0xEF
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,    // 0xF0-0xFC
#undef R16
};

namespace {

// Jump distances are counted from the instruction that holds them, so a fragment can be copied or
// moved as a block without being adjusted. OP_REPEAT is followed by the one-character instruction
// it repeats; the pair is left through pc + 2.
enum Op : uint8_t {
  OP_STR, OP_ANY, OP_CLASS, OP_SPLIT, OP_JMP, OP_SAVE, OP_BOL, OP_EOL, OP_BOT, OP_EOT,
  OP_EOTNL, OP_WORDB, OP_NWORDB, OP_WSTART, OP_WEND, OP_BACKREF, OP_REPEAT, OP_MARKPOS,
  OP_EMPTYCHK, OP_LOOK, OP_LOOKEND, OP_MATCH,
};

// The values overlap on purpose of the opcode: 1 means ignore case, lazy or negated, so a flag can
// be read only together with the op.
enum : uint8_t {
  F_ICASE = 1,    // STR, CLASS, BACKREF
  F_ASCII = 2,    // STR: only bytes below 0x80 other than 0x1A, so a byte compare is exact
  F_SOFT = 4,     // BACKREF: an unset group matches empty
  F_LAZY = 1,     // REPEAT
  F_NEG = 1,      // LOOK
  F_BEHIND = 2,   // LOOK
  F_ATOMIC = 4,   // LOOK: keeps the position, drops the alternatives
};

// Operands by opcode: STR has pool offset and length; CLASS an index into classes; SPLIT the
// preferred and the other branch; SAVE group * 2, plus 1 for the end; REPEAT the least and
// greatest count, -1 for no limit; EMPTYCHK a mark slot and the way out; LOOK the distance past
// its LOOKEND, then the least and greatest byte length of its body.
struct Inst {
  uint8_t op;
  uint8_t flags;
  int32_t a, b, c;
};

// One bit per set, so that a class can hold several. Each negated set has a bit of its own because
// it is joined with the other members: [\D5] takes every non-digit and also 5.
enum NamedClass : uint32_t {
  N_DIGIT = 1, N_NDIGIT = 2, N_WORD = 4, N_NWORD = 8, N_SPACE = 16, N_NSPACE = 32,
  N_ALNUM = 64, N_NALNUM = 128, N_IDENT = 256, N_NIDENT = 512,
};

// A code belongs to the class if a range or a named set holds it, or holds its other case when
// icase is set; neg turns the answer round last of all.
struct ClassSet {
  bool neg = false;
  bool icase = false;
  uint32_t named = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  uint8_t bits[32] = {};   // final answer for codes below 256
};

}  // namespace

// The compiled pattern and what Analyze found out about it. JreSearch takes it as const and keeps
// the state of a run in a Matcher, so a search leaves the program unchanged.
struct JRE_PROGRAM {
  std::vector<Inst> code;
  std::vector<uint8_t> pool;
  std::vector<ClassSet> classes;
  // Counts every capturing parenthesis, also those past the ninth, which store no capture.
  int groups = 0;
  // Number of position marks a Matcher needs, one for each loop built around a body that may match
  // nothing.
  int loopSlots = 0;
  int canEmpty = 0;
  int foldFW = 0;
  unsigned char lead[256];
  bool literal = false;                    // the whole program is one string
  std::vector<std::pair<uint8_t, uint8_t>> litBytes;   // per byte: the one or two values allowed
  std::vector<std::vector<uint8_t>> literalSet;   // top-level alternation of plain strings
  // The bit index is first byte + 256 * second byte, so the table takes 8192 bytes.
  std::vector<uint8_t> pairTable;                 // 65536 bits: first two bytes of a member
  uint8_t singleTable[256];                       // first byte of a one-byte member
  // False when a match may be empty or may begin with a byte the analysis could not narrow down;
  // firstSet must not be used then.
  bool firstSetValid = false;
  uint8_t firstSet[256];
  bool bolAnchored = false;
  bool botAnchored = false;
  std::vector<uint8_t> required;           // a string every match contains (case sensitive)
  std::vector<std::pair<uint8_t, uint8_t>> requiredBytes;   // the same for FindLiteralBytes
  bool noNewline = false;                  // nothing outside look-arounds consumes LF
};

namespace {

// --- characters ------------------------------------------------------------------

// 1 when the byte at q always ends the character it belongs to, whatever came before:
// a byte that is neither 0x1A nor a lead byte is a single byte, a trail byte or the
// flag byte of an escape - unless it is byte 1 or 2 of an escape (bit 7 set with a 0x1A
// one or two bytes before it).
inline bool IsSureEnd(const unsigned char* text, size_t q, const unsigned char* lead) {
  uint8_t b = text[q];
  if (b == 0x1A || lead[b]) return false;
  if (b < 0x80) return true;
  // An escape is 0x1A, two bytes with bit 7 set and a flag byte below 0x80. Only the two middle
  // bytes can look like single characters here, so two steps back are enough to recognise them.
  return !(q >= 1 && text[q - 1] == 0x1A) && !(q >= 2 && text[q - 2] == 0x1A);
}

// JreBoundaryAtOrAfter that also reports the bytes it looked at.
size_t BoundaryAtOrAfterCost(const unsigned char* text, size_t length, size_t pos, size_t low,
                             const unsigned char* lead, size_t* cost) {
  *cost = 0;
  // low must be a character boundary. It stops the walk back, and a pos at or before it is
  // answered with low itself.
  if (pos <= low) return low;
  if (pos >= length) return length;
  size_t s = pos;
  while (s > low && !IsSureEnd(text, s - 1, lead)) --s;
  // From the sure boundary s whole characters are stepped over until pos is reached or passed. For
  // the bytes 82 A0 with pos 1 the walk starts at 0 and answers 2, because 1 lies inside the
  // character.
  size_t p = s;
  while (p < pos) p += JreCharLen(text + p, text + length, lead);
  *cost = p - s;
  return p;
}

// JrePrevBoundary that also reports the bytes it looked at.
size_t PrevBoundaryCost(const unsigned char* text, size_t length, size_t pos, size_t low,
                        const unsigned char* lead, size_t* cost) {
  if (pos <= low) { *cost = 0; return low; }
  // Starts one byte before pos so that the answer lies before pos. For 41 82 A0 and pos 3 the walk
  // back stops at 1, after the sure end 41; the last character start seen before 3 is 1.
  size_t s = pos - 1;
  while (s > low && !IsSureEnd(text, s - 1, lead)) --s;
  size_t p = s, prev = s;
  while (p < pos) {
    prev = p;
    p += JreCharLen(text + p, text + length, lead);
  }
  *cost = pos - s;
  return prev;
}

// Gives the other case of a letter and returns anything else unchanged, so callers recognise a
// letter by a changed result. The full-width letters are 0x21 apart: 0x8260 becomes 0x8281.
inline uint32_t SwapCase(uint32_t c, int foldFW) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 'a' && c <= 'z') return c - 32;
  if (foldFW) {
    if (c >= 0x8260 && c <= 0x8279) return c + 0x21;
    if (c >= 0x8281 && c <= 0x829A) return c - 0x21;
  }
  return c;
}

// Maps capitals to small letters. Two codes are equal without regard to case when their folded
// values are equal, so both sides of a comparison must pass through here.
inline uint32_t FoldCase(uint32_t c, int foldFW) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (foldFW && c >= 0x8260 && c <= 0x8279) return c + 0x21;
  return c;
}

inline bool IsDigitCode(uint32_t c) { return c >= '0' && c <= '9'; }
// 0x8140 is the full-width space of code page 932.
inline bool IsSpaceCode(uint32_t c) { return (c >= 9 && c <= 13) || c == ' ' || c == 0x8140; }
// The underscore counts as well, so these are the ASCII characters of a word.
inline bool IsAlnumCode(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsIdentCode(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The bits form a union: one set that accepts c is enough. With both \d and \D set, every code is
// accepted.
bool NamedMatch(uint32_t named, uint32_t c) {
  if ((named & N_DIGIT) && IsDigitCode(c)) return true;
  if ((named & N_NDIGIT) && !IsDigitCode(c)) return true;
  if ((named & N_WORD) && JreIsWordCode(c)) return true;
  if ((named & N_NWORD) && !JreIsWordCode(c)) return true;
  if ((named & N_SPACE) && IsSpaceCode(c)) return true;
  if ((named & N_NSPACE) && !IsSpaceCode(c)) return true;
  if ((named & N_ALNUM) && IsAlnumCode(c)) return true;
  if ((named & N_NALNUM) && !IsAlnumCode(c)) return true;
  if ((named & N_IDENT) && IsIdentCode(c)) return true;
  if ((named & N_NIDENT) && !IsIdentCode(c)) return true;
  return false;
}

// Looks at the members alone. Ignoring case and negation are left to the callers, which must apply
// them in that order.
bool ClassRawMatch(const ClassSet& cs, uint32_t c) {
  for (const auto& r : cs.ranges)
    if (c >= r.first && c <= r.second) return true;
  return NamedMatch(cs.named, c);
}

inline bool ClassMatch(const ClassSet& cs, uint32_t c, int foldFW) {
  // The bit table already includes the other case and the negation, so neither may be applied
  // again here.
  if (c < 256) return (cs.bits[c >> 3] >> (c & 7)) & 1;
  bool m = ClassRawMatch(cs, c);
  if (!m && cs.icase) {
    uint32_t s = SwapCase(c, foldFW);
    if (s != c) m = ClassRawMatch(cs, s);
  }
  // Negating after the other case was tried makes [^x] refuse both cases of x when case is
  // ignored.
  return m != cs.neg;
}

// Fills the table for codes below 256 and must run after the last member is added. Bits are only
// set, never cleared, so it expects a class whose table is still zero.
void FinishClass(ClassSet& cs, int foldFW) {
  for (uint32_t c = 0; c < 256; ++c) {
    bool m = ClassRawMatch(cs, c);
    if (!m && cs.icase) {
      uint32_t s = SwapCase(c, foldFW);
      if (s != c) m = ClassRawMatch(cs, s);
    }
    if (m != cs.neg) cs.bits[c >> 3] |= uint8_t(1u << (c & 7));
  }
}

// --- fragments and the parser ------------------------------------------------------

struct Frag {
  // A compiled piece of the pattern that can stand anywhere in the program. Its byte bounds decide
  // whether a loop needs a guard against empty rounds and whether a look-behind is allowed.
  std::vector<Inst> code;
  int64_t minB = 0, maxB = 0;    // bytes the fragment consumes; maxB -1 = unbounded
  bool plainStr = false;         // exactly one STR instruction, not quantified
  // Such a fragment can be repeated by OP_REPEAT, which needs no copies and no loop code.
  bool simple = false;           // one instruction that consumes exactly one character
  bool quantifiable = true;
};

// Adds two upper bounds; -1, no limit, on either side stays -1.
inline int64_t AddMax(int64_t a, int64_t b) { return (a < 0 || b < 0) ? -1 : a + b; }

// The copied code keeps working because its jumps are relative. The flags are dropped because dst
// may now hold more than one instruction.
void Append(Frag& dst, const Frag& src) {
  dst.code.insert(dst.code.end(), src.code.begin(), src.code.end());
  dst.minB += src.minB;
  dst.maxB = AddMax(dst.maxB, src.maxB);
  dst.plainStr = false;
  dst.simple = false;
}

Inst MakeInst(uint8_t op, uint8_t flags = 0, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
  Inst i;
  i.op = op; i.flags = flags; i.a = a; i.b = b; i.c = c;
  return i;
}

enum GroupKind { G_TOP, G_CAP, G_NONCAP, G_LA, G_NLA, G_LB, G_NLB, G_ATOMIC };

// State of one parenthesis that is still open; the bottom frame stands for the whole pattern.
// Finished alternatives are in alts, the finished items of the current one in seq, and the newest
// item in pending.
struct GroupFrame {
  GroupKind kind = G_TOP;
  int capIndex = 0;
  bool icaseOuter = false;       // the ignore-case state to restore at ")"
  std::vector<Frag> alts;
  Frag seq;
  // Held back until the next item arrives, because a quantifier may still follow and applies to
  // this item alone. In "abc*" the star must repeat c and leave "ab" as it is.
  Frag pending;
  bool hasPending = false;
  bool seqTailStr = false;       // the last instruction of seq is a mergeable STR
};

// Reads the pattern once from left to right and emits code as it goes. Open groups live in a
// vector and not in nested calls, so deep nesting does not use up the call stack.
struct Parser {
  const uint8_t* p;
  size_t n;
  size_t i = 0;
  JRE_PROGRAM* prog;
  bool icase;
  int error = JRE_OK;
  int maxBackref = 0;
  // The longest case-sensitive literal of the top level, as a span of the pool: a literal
  // grows one character at a time while it is parsed, and a copy at each step made the
  // compile of a long literal quadratic.
  size_t bestRequiredAt = 0, bestRequiredLength = 0;
  // Highest number of instructions in one fragment. Counted repeats copy their body, so nested
  // ones multiply: 1000 copies of 1000 copies would already be a million bodies.
  size_t codeLimit = 1000000;

  // Keeps the first error, so a later failure on the way out cannot hide the cause. It returns
  // false so that callers can fail and return in one statement.
  bool Fail(int e) { if (error == JRE_OK) error = e; return false; }

  size_t CharLenAt(size_t k) const { return JreCharLen(p + k, p + n, prog->lead); }

  Frag StrFrag(const uint8_t* bytes, size_t len, bool ic) {
    Frag f;
    uint8_t flags = ic ? F_ICASE : 0;
    bool ascii = true;
    for (size_t k = 0; k < len; ++k)
      if (bytes[k] >= 0x80 || bytes[k] == 0x1A) ascii = false;
    // For such strings equal bytes mean equal characters, and MatchStr can skip its check of
    // character lengths.
    if (ascii) flags |= F_ASCII;
    // Case folding only matters when a letter is in the string.
    if (ic) {
      bool letter = false;
      for (size_t k = 0; k < len;) {
        size_t l = JreCharLen(bytes + k, bytes + len, prog->lead);
        uint32_t c = JreCharCode(bytes + k, l);
        if (SwapCase(c, prog->foldFW) != c) letter = true;
        k += l;
      }
      // Without a letter the exact comparison gives the same answer. It is cheaper, and it lets
      // digits and signs count as required text even when case is ignored.
      if (!letter) flags &= uint8_t(~F_ICASE);
    }
    // The offset is taken before the bytes are added, so it points at the first of them.
    f.code.push_back(MakeInst(OP_STR, flags, int32_t(prog->pool.size()), int32_t(len)));
    prog->pool.insert(prog->pool.end(), bytes, bytes + len);
    f.minB = f.maxB = int64_t(len);
    f.plainStr = true;
    size_t l0 = JreCharLen(bytes, bytes + len, prog->lead);
    f.simple = (l0 == len);
    return f;
  }

  // Turns a character code back into text bytes. Codes from 0x10000 become the four-byte escape:
  // bit 7 is forced on in the two middle bytes, and the real bits 7 and 15 go into the last byte.
  // 0x13042 becomes 1A C2 B0 04.
  Frag CharFrag(uint32_t code) {
    uint8_t b[4];
    size_t len;
    if (code >= 0x10000) {
      uint32_t u = code & 0xFFFF;
      b[0] = 0x1A; b[1] = uint8_t((u & 0xFF) | 0x80); b[2] = uint8_t((u >> 8) | 0x80);
      b[3] = uint8_t(((u >> 7) & 1) | ((u >> 14) & 2) | 4);
      len = 4;
    } else if (code >= 0x100) {
      b[0] = uint8_t(code >> 8); b[1] = uint8_t(code); len = 2;
    } else {
      b[0] = uint8_t(code); len = 1;
    }
    return StrFrag(b, len, icase);
  }

  // One character of unknown width: from one byte up to the four of an escape.
  Frag SimpleFrag(uint8_t op, int32_t a = 0) {
    Frag f;
    f.code.push_back(MakeInst(op, 0, a));
    f.minB = 1; f.maxB = 4; f.simple = true;
    return f;
  }

  // Assertions consume nothing and cannot be quantified, so "^*" ends in
  // JRE_ERR_NOTHING_TO_REPEAT.
  Frag AssertFrag(uint8_t op) {
    Frag f;
    f.code.push_back(MakeInst(op));
    f.quantifiable = false;
    return f;
  }

  // The named sets contain both cases of their letters, so ignoring case would change nothing for
  // them.
  Frag NamedClassFrag(uint32_t named) {
    ClassSet cs;
    cs.named = named;
    cs.icase = false;
    FinishClass(cs, prog->foldFW);
    prog->classes.push_back(std::move(cs));
    Frag f = SimpleFrag(OP_CLASS, int32_t(prog->classes.size() - 1));
    f.code[0].flags = 0;
    return f;
  }

  static int HexVal(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // After "\x": one or two hex digits. -1 when there is none.
  int ReadHexByte() {
    // -1 marks that no digit has been read, which keeps "\x0" apart from a missing number. At most
    // two digits are taken: "\x414" is 0x41 followed by the character 4.
    int v = -1;
    for (int k = 0; k < 2 && i < n; ++k) {
      int h = HexVal(p[i]);
      if (h < 0) break;
      v = (v < 0 ? 0 : v * 16) + h;
      ++i;
    }
    return v;
  }

  // A hex byte that is a lead byte takes the following "\xHH" as its trail.
  bool ReadHexChar(uint32_t* code) {
    int v = ReadHexByte();
    if (v < 0) return Fail(JRE_ERR_SYNTAX);
    if (prog->lead[v] && i + 2 < n + 1 && i + 1 < n && p[i] == '\\' && (p[i + 1] == 'x' || p[i + 1] == 'X')) {
      // If the second escape gives no usable trail byte, reading goes back to it and the lead byte
      // stands alone. "\x82\xA0" gives the single code 0x82A0.
      size_t save = i;
      i += 2;
      int t = ReadHexByte();
      if (t > 0) { *code = (uint32_t(v) << 8) | uint32_t(t); return true; }
      i = save;
    }
    *code = uint32_t(v);
    return true;
  }

  // Answers -1 for other letters. Callers must compare with >= 0, because "\0" gives the valid
  // code 0.
  static int ControlEscape(uint8_t c) {
    switch (c) {
      case 'n': return 0x0A;
      case 't': return 0x09;
      case 'r': return 0x0D;
      case 'f': return 0x0C;
      case 'v': return 0x0B;
      case 'a': return 0x07;
      case 'e': return 0x1B;
      case '0': return 0x00;
    }
    return -1;
  }

  // In this dialect \c and \i name sets; \c does not introduce a control character.
  static uint32_t NamedOf(uint8_t c) {
    switch (c) {
      case 'd': return N_DIGIT;  case 'D': return N_NDIGIT;
      case 'w': return N_WORD;   case 'W': return N_NWORD;
      case 's': return N_SPACE;  case 'S': return N_NSPACE;
      case 'c': return N_ALNUM;  case 'C': return N_NALNUM;
      case 'i': return N_IDENT;  case 'I': return N_NIDENT;
    }
    return 0;
  }

  // Reads one class member at i. Returns 1 for a single code, 2 for a named set, 0 on error.
  int ClassItem(uint32_t* code, uint32_t* named) {
    if (p[i] == '\\') {
      if (i + 1 >= n) return Fail(JRE_ERR_BRACKET), 0;
      uint8_t c = p[i + 1];
      if (uint32_t nm = NamedOf(c)) { *named = nm; i += 2; return 2; }
      // Inside brackets "\b" is a backspace; outside them Run turns it into a word boundary.
      if (c == 'b') { *code = 0x08; i += 2; return 1; }
      int ce = ControlEscape(c);
      if (ce >= 0) { *code = uint32_t(ce); i += 2; return 1; }
      if (c == 'x' || c == 'X') { i += 2; return ReadHexChar(code) ? 1 : 0; }
      // Any other escaped character stands for itself, so "\]" and "\-" put those signs into the
      // class.
      ++i;
      size_t l = CharLenAt(i);
      *code = JreCharCode(p + i, l);
      i += l;
      return 1;
    }
    size_t l = CharLenAt(i);
    *code = JreCharCode(p + i, l);
    i += l;
    return 1;
  }

  bool ParseClass(Frag* out) {
    // i is just after "["
    ClassSet cs;
    cs.icase = icase;
    if (i < n && p[i] == '^') { cs.neg = true; ++i; }
    bool first = true;
    while (true) {
      if (i >= n) return Fail(JRE_ERR_BRACKET);
      // A "]" in first place, also right after "^", is a member: "[]a]" holds "]" and "a".
      if (p[i] == ']' && !first) { ++i; break; }
      first = false;
      uint32_t lo = 0, named = 0;
      int k = ClassItem(&lo, &named);
      if (k == 0) return false;
      if (k == 2) { cs.named |= named; continue; }
      // A "-" just before the closing bracket is an ordinary member, so "[a-]" holds "a" and "-".
      // After a named set no range is started either, because that branch has already gone on to
      // the next member.
      if (i + 1 < n && p[i] == '-' && p[i + 1] != ']') {
        ++i;
        uint32_t hi = 0, named2 = 0;
        int k2 = ClassItem(&hi, &named2);
        if (k2 == 0) return false;
        if (k2 == 2) return Fail(JRE_ERR_RANGE);
        // The ends are compared as character codes, so "[z-a]" is refused.
        if (hi < lo) return Fail(JRE_ERR_RANGE);
        cs.ranges.push_back({lo, hi});
      } else {
        cs.ranges.push_back({lo, lo});
      }
    }
    FinishClass(cs, prog->foldFW);
    prog->classes.push_back(std::move(cs));
    *out = SimpleFrag(OP_CLASS, int32_t(prog->classes.size() - 1));
    out->code[0].flags = icase ? F_ICASE : 0;
    return true;
  }

  bool CheckSize(const Frag& f) {
    if (f.code.size() > codeLimit) return Fail(JRE_ERR_TOO_BIG);
    return true;
  }

  // Builds SPLIT, body, JMP back to the SPLIT. With a body of three instructions the SPLIT at 0
  // leaves to 5 and the JMP at 4 goes back by 4. With the guard, MARKPOS stands at 1, EMPTYCHK at
  // 5 and the JMP at 6, and the exit is 7.
  Frag Star(const Frag& body, bool lazy) {
    // A body that can match nothing would go round for ever at one position. The mark taken before
    // the body lets EMPTYCHK see such a round and leave the loop.
    bool check = body.minB == 0;
    int32_t slot = check ? prog->loopSlots++ : 0;
    int32_t nb = int32_t(body.code.size());
    int32_t b0 = check ? 2 : 1;
    int32_t e = b0 + nb;
    int32_t j = e + (check ? 1 : 0);
    int32_t exitPc = j + 1;
    Frag f;
    f.code.reserve(size_t(exitPc));
    // The first operand is the branch tried first: the body for a greedy loop, the exit for a lazy
    // one.
    f.code.push_back(lazy ? MakeInst(OP_SPLIT, 0, exitPc, 1) : MakeInst(OP_SPLIT, 0, 1, exitPc));
    if (check) f.code.push_back(MakeInst(OP_MARKPOS, 0, slot));
    f.code.insert(f.code.end(), body.code.begin(), body.code.end());
    if (check) f.code.push_back(MakeInst(OP_EMPTYCHK, 0, slot, exitPc - e));
    f.code.push_back(MakeInst(OP_JMP, 0, -j));
    f.minB = 0;
    f.maxB = body.maxB == 0 ? 0 : -1;
    return f;
  }

  // Puts count copies in a row, each behind a SPLIT that jumps to the common end, so a later copy
  // is tried only after the one before it matched. With two copies of three instructions the
  // SPLITs at 0 and 4 jump by 8 and 4.
  Frag Optionals(const Frag& body, int count, bool lazy) {
    int32_t nb = int32_t(body.code.size());
    // Multiplied in 64 bits, so the size is compared with the limit before it could overflow an
    // int.
    int64_t total64 = int64_t(count) * (nb + 1);
    Frag f;
    if (total64 > int64_t(codeLimit)) { Fail(JRE_ERR_TOO_BIG); return f; }
    int32_t total = int32_t(total64);
    f.code.reserve(size_t(total));
    for (int k = 0; k < count; ++k) {
      int32_t off = k * (nb + 1);
      f.code.push_back(lazy ? MakeInst(OP_SPLIT, 0, total - off, 1) : MakeInst(OP_SPLIT, 0, 1, total - off));
      f.code.insert(f.code.end(), body.code.begin(), body.code.end());
    }
    f.minB = 0;
    f.maxB = body.maxB < 0 ? -1 : body.maxB * count;
    return f;
  }

  // A one-character item becomes an OP_REPEAT pair. Anything else is copied lo times, followed by
  // a loop when there is no upper limit or by hi - lo optional copies: (ab){2,4} gives two fixed
  // and two optional copies.
  bool Quantify(Frag& f, int lo, int hi, bool lazy) {
    if (!f.quantifiable) return Fail(JRE_ERR_NOTHING_TO_REPEAT);
    Frag out;
    if (hi == 0) {
      // "{0}" leaves an empty fragment that is still pending, so a further quantifier finds
      // something to apply to.
      f = Frag();
      return true;
    }
    if (f.simple) {
      out.code.push_back(MakeInst(OP_REPEAT, lazy ? F_LAZY : 0, lo, hi));
      out.code.push_back(f.code[0]);
      out.minB = f.minB * lo;
      out.maxB = hi < 0 ? -1 : f.maxB * hi;
    } else if (lo == 1 && hi == 1) {
      out = f;
    } else {
      // Checked before the copies are made, so a huge count is refused without using the memory
      // first.
      if (int64_t(f.code.size()) * (lo + 1) > int64_t(codeLimit)) return Fail(JRE_ERR_TOO_BIG);
      for (int k = 0; k < lo; ++k) Append(out, f);
      if (hi < 0) Append(out, Star(f, lazy));
      else if (hi > lo) Append(out, Optionals(f, hi - lo, lazy));
      // Optionals returns a fragment and not a status, so its failure is visible only in the error
      // field.
      if (error) return false;
    }
    out.plainStr = false;
    // OP_REPEAT can hold just a one-character instruction, not another repeat. With simple
    // cleared, the second quantifier of "a{2}{3}" takes the copying path.
    out.simple = false;
    out.quantifiable = true;
    f = std::move(out);
    return CheckSize(f);
  }

  // Moves the pending item into the sequence; after this no quantifier can reach it. Neighbouring
  // strings are joined here, so "abc", parsed as three characters, ends as one STR of length 3.
  void Commit(GroupFrame& g, bool top) {
    if (!g.hasPending) return;
    Frag& a = g.pending;
    bool merged = false;
    if (a.plainStr && g.seqTailStr && !g.seq.code.empty()) {
      Inst& last = g.seq.code.back();
      Inst& mine = a.code[0];
      bool sameCase = ((last.flags ^ mine.flags) & F_ICASE) == 0;
      // One STR describes one span of the pool, so two strings can be joined only if the second
      // starts where the first ends, and only if both treat case alike.
      if (sameCase && last.op == OP_STR && last.a + last.b == mine.a) {
        last.b += mine.b;
        // The joined string is pure ASCII only if both parts were.
        last.flags = uint8_t((last.flags & mine.flags & F_ASCII) | (last.flags & F_ICASE));
        g.seq.minB += a.minB;
        g.seq.maxB = AddMax(g.seq.maxB, a.maxB);
        merged = true;
      }
    }
    if (!merged) Append(g.seq, a);
    g.seqTailStr = a.plainStr;
    // A literal at the top level lies on the way of every match unless the pattern has
    // alternatives, and Run drops it in that case. Text inside a group might be optional, so it is
    // not considered.
    if (top && a.plainStr) {
      const Inst& last = g.seq.code.back();
      if (!(last.flags & F_ICASE) && size_t(last.b) > bestRequiredLength) {
        bestRequiredAt = size_t(last.a);
        bestRequiredLength = size_t(last.b);
      }
    }
    g.hasPending = false;
    g.pending = Frag();
  }

  // The previous item is settled first, since a new item means that no quantifier followed it.
  void Push(GroupFrame& g, Frag&& f, bool top) {
    Commit(g, top);
    g.pending = std::move(f);
    g.hasPending = true;
  }

  // Each alternative but the last gets a SPLIT in front and a JMP behind, so they are tried in
  // pattern order. For two alternatives of one instruction each, the SPLIT at 0 leads to 1 or 3,
  // and the JMP at 2 goes forward by 2 to the end.
  Frag Alternate(std::vector<Frag>& alts) {
    if (alts.size() == 1) return std::move(alts[0]);
    size_t total = 0;
    for (auto& a : alts) total += a.code.size() + 2;
    Frag f;
    f.code.reserve(total);
    f.minB = alts[0].minB;
    f.maxB = alts[0].maxB;
    std::vector<size_t> jumps;
    for (size_t k = 0; k < alts.size(); ++k) {
      const Frag& a = alts[k];
      bool last = k + 1 == alts.size();
      if (!last) f.code.push_back(MakeInst(OP_SPLIT, 0, 1, int32_t(a.code.size() + 2)));
      f.code.insert(f.code.end(), a.code.begin(), a.code.end());
      if (!last) { jumps.push_back(f.code.size()); f.code.push_back(MakeInst(OP_JMP)); }
      if (a.minB < f.minB) f.minB = a.minB;
      // The upper bound is the greatest of the alternatives and stays -1 once one of them has no
      // limit.
      if (f.maxB >= 0 && (a.maxB < 0 || a.maxB > f.maxB)) f.maxB = a.maxB;
    }
    // The distance to the common end is known only when the last alternative is in place.
    for (size_t j : jumps) f.code[j].a = int32_t(f.code.size() - j);
    return f;
  }

  // Finishes the last alternative, joins all of them and wraps the result according to the kind of
  // group.
  bool CloseGroup(GroupFrame& g, Frag* out) {
    Commit(g, g.kind == G_TOP);
    g.alts.push_back(std::move(g.seq));
    Frag body = Alternate(g.alts);
    Frag f;
    switch (g.kind) {
      case G_TOP:
      case G_NONCAP:
        f = std::move(body);
        f.plainStr = false;
        f.simple = false;
        break;
      case G_CAP:
        // Only groups 1 to 9 store a capture; later ones are compiled like plain groups but still
        // count in prog->groups.
        if (g.capIndex <= 9) {
          f.code.push_back(MakeInst(OP_SAVE, 0, g.capIndex * 2));
          Append(f, body);
          f.code.push_back(MakeInst(OP_SAVE, 0, g.capIndex * 2 + 1));
        } else {
          f = std::move(body);
        }
        f.minB = body.minB; f.maxB = body.maxB;
        f.plainStr = f.simple = false;
        break;
      case G_LA: case G_NLA: case G_LB: case G_NLB: case G_ATOMIC: {
        uint8_t fl = 0;
        if (g.kind == G_NLA || g.kind == G_NLB) fl |= F_NEG;
        if (g.kind == G_LB || g.kind == G_NLB) fl |= F_BEHIND;
        if (g.kind == G_ATOMIC) fl |= F_ATOMIC;
        if (fl & F_BEHIND) {
          // The matcher tries each start between the two bounds, so the length must be limited. A
          // back-reference inside a look-behind is refused too, because its upper bound is -1.
          if (body.maxB < 0 || body.maxB > 4096) return Fail(JRE_ERR_LOOKBEHIND);
        }
        // Distance from the LOOK to the instruction after its LOOKEND: the body and those two.
        int32_t after = int32_t(body.code.size() + 2);
        f.code.push_back(MakeInst(OP_LOOK, fl, after, int32_t(body.minB), int32_t(body.maxB)));
        f.code.insert(f.code.end(), body.code.begin(), body.code.end());
        f.code.push_back(MakeInst(OP_LOOKEND));
        // An atomic group consumes what its body matched and may be quantified. The look-arounds
        // have no width and may not.
        if (g.kind == G_ATOMIC) { f.minB = body.minB; f.maxB = body.maxB; }
        else { f.minB = f.maxB = 0; f.quantifiable = false; }
        break;
      }
    }
    *out = std::move(f);
    return CheckSize(*out);
  }

  // "{n}", "{n,}", "{n,m}", "{,m}" at i (which points at "{"); false when it is a plain brace.
  bool ReadInterval(int* lo, int* hi) {
    size_t k = i + 1;
    long a = -1, b = -1;
    bool comma = false;
    // Numbers stop growing at 1000000, so a long row of digits cannot overflow; Run compares the
    // value with JRE_MAX_REPEAT afterwards.
    while (k < n && p[k] >= '0' && p[k] <= '9') { a = (a < 0 ? 0 : a * 10) + (p[k] - '0'); if (a > 1000000) a = 1000000; ++k; }
    if (k < n && p[k] == ',') {
      comma = true;
      ++k;
      while (k < n && p[k] >= '0' && p[k] <= '9') { b = (b < 0 ? 0 : b * 10) + (p[k] - '0'); if (b > 1000000) b = 1000000; ++k; }
    }
    if (k >= n || p[k] != '}') return false;
    // "{}" and "{,}" are ordinary text.
    if (a < 0 && (!comma || b < 0)) return false;
    if (a < 0) a = 0;
    // "{3}" gives 3 and 3, "{3,}" gives 3 and -1, "{,5}" gives 0 and 5.
    if (!comma) b = a;
    *lo = int(a);
    *hi = comma ? (b < 0 ? -1 : int(b)) : int(a);
    // i moves only on success, so the caller can still read the brace as a character.
    i = k + 1;
    return true;
  }

  // Each turn handles one item of the pattern: it is pushed on the innermost open group, or it
  // opens, divides or closes a group. The top-level sequence then becomes the program, with an
  // OP_MATCH at its end.
  bool Run() {
    std::vector<GroupFrame> stack;
    stack.emplace_back();
    stack.back().kind = G_TOP;
    while (i < n && error == JRE_OK) {
      // Taken anew on each turn, because pushing or popping a frame can leave the old reference
      // pointing at nothing.
      GroupFrame& g = stack.back();
      bool top = stack.size() == 1;
      uint8_t c = p[i];
      if (c == '\\') {
        if (i + 1 >= n) return Fail(JRE_ERR_SYNTAX);
        uint8_t e = p[i + 1];
        if (uint32_t nm = NamedOf(e)) { i += 2; Push(g, NamedClassFrag(nm), top); continue; }
        int ce = ControlEscape(e);
        if (ce >= 0) { i += 2; Push(g, CharFrag(uint32_t(ce)), top); continue; }
        switch (e) {
          case 'b': case 'y': i += 2; Push(g, AssertFrag(OP_WORDB), top); continue;
          case 'B': case 'Y': i += 2; Push(g, AssertFrag(OP_NWORDB), top); continue;
          case '<': i += 2; Push(g, AssertFrag(OP_WSTART), top); continue;
          case '>': i += 2; Push(g, AssertFrag(OP_WEND), top); continue;
          case 'A': i += 2; Push(g, AssertFrag(OP_BOT), top); continue;
          case 'z': i += 2; Push(g, AssertFrag(OP_EOT), top); continue;
          case 'Z': i += 2; Push(g, AssertFrag(OP_EOTNL), top); continue;
          // An "\E" without an open "\Q" is skipped.
          case 'E': i += 2; continue;
          case 'x': case 'X': {
            i += 2;
            uint32_t code;
            if (!ReadHexChar(&code)) return false;
            Push(g, CharFrag(code), top);
            continue;
          }
          case 'Q': {
            i += 2;
            size_t s = i;
            while (i < n && !(p[i] == '\\' && i + 1 < n && p[i + 1] == 'E')) i += CharLenAt(i);
            size_t e2 = i < n ? i : n;
            // The quoted text is pushed character by character, so a quantifier after "\E" repeats
            // the last character only; Commit joins the others again. Without an "\E" the quoting
            // runs to the end of the pattern.
            for (size_t k = s; k < e2;) {
              size_t l = JreCharLen(p + k, p + e2, prog->lead);
              Push(g, StrFrag(p + k, l, icase), top);
              k += l;
            }
            if (i < n) i += 2;
            continue;
          }
        }
        if (e >= '1' && e <= '9') {
          int num = e - '0';
          // Compared with the number of groups at the end of the pattern, so a reference may stand
          // before the group it names.
          if (num > maxBackref) maxBackref = num;
          i += 2;
          Frag f;
          f.code.push_back(MakeInst(OP_BACKREF, icase ? F_ICASE : 0, num));
          // The length is known only while matching, so the bounds are the widest possible.
          f.minB = 0; f.maxB = -1;
          Push(g, std::move(f), top);
          continue;
        }
        // The backslash is dropped and the whole character after it, of one or more bytes, is
        // taken literally.
        ++i;
        size_t l = CharLenAt(i);
        Push(g, StrFrag(p + i, l, icase), top);
        i += l;
        continue;
      }
      switch (c) {
        case '.': ++i; Push(g, SimpleFrag(OP_ANY), top); continue;
        case '^': ++i; Push(g, AssertFrag(OP_BOL), top); continue;
        case '$': ++i; Push(g, AssertFrag(OP_EOL), top); continue;
        case '[': {
          ++i;
          Frag f;
          if (!ParseClass(&f)) return false;
          Push(g, std::move(f), top);
          continue;
        }
        case '|':
          ++i;
          Commit(g, top);
          g.alts.push_back(std::move(g.seq));
          g.seq = Frag();
          // Without this the first string after "|" could be joined to text of the alternative
          // before it.
          g.seqTailStr = false;
          continue;
        case ')': {
          if (stack.size() == 1) return Fail(JRE_ERR_PAREN);
          ++i;
          Frag f;
          if (!CloseGroup(g, &f)) return false;
          // Read before pop_back destroys the frame. An "(?i)" inside the group thus ends with the
          // group.
          bool restoreCase = g.icaseOuter;
          stack.pop_back();
          icase = restoreCase;
          Push(stack.back(), std::move(f), stack.size() == 1);
          continue;
        }
        case '(': {
          if (stack.size() >= size_t(JRE_MAX_NESTING)) return Fail(JRE_ERR_NESTING);
          GroupFrame ng;
          ng.icaseOuter = icase;
          if (i + 1 < n && p[i + 1] == '?') {
            size_t k = i + 2;
            if (k >= n) return Fail(JRE_ERR_SYNTAX);
            uint8_t q = p[k];
            if (q == '#') {
              // A comment runs to the first unescaped ")".
              size_t m = k + 1;
              while (m < n && p[m] != ')') m += (p[m] == '\\' && m + 1 < n) ? 2 : JreCharLen(p + m, p + n, prog->lead);
              if (m >= n) return Fail(JRE_ERR_PAREN);
              // Nothing is pushed, so the item before the comment stays pending: "a(?#note)*"
              // repeats the a.
              i = m + 1;
              continue;
            }
            if (q == '\\' && k + 2 < n && p[k + 1] >= '1' && p[k + 1] <= '9' && p[k + 2] == ')') {
              int num = p[k + 1] - '0';
              if (num > maxBackref) maxBackref = num;
              i = k + 3;
              Frag f;
              // "(?\1)" is a reference that matches nothing, and does not fail, while its group is
              // unset.
              f.code.push_back(MakeInst(OP_BACKREF, uint8_t((icase ? F_ICASE : 0) | F_SOFT), num));
              f.minB = 0; f.maxB = -1;
              Push(g, std::move(f), top);
              continue;
            }
            if (q == ':') { ng.kind = G_NONCAP; i = k + 1; }
            else if (q == '=') { ng.kind = G_LA; i = k + 1; }
            else if (q == '!') { ng.kind = G_NLA; i = k + 1; }
            else if (q == '>') { ng.kind = G_ATOMIC; i = k + 1; }
            else if (q == '<' && k + 1 < n && p[k + 1] == '=') { ng.kind = G_LB; i = k + 2; }
            else if (q == '<' && k + 1 < n && p[k + 1] == '!') { ng.kind = G_NLB; i = k + 2; }
            else if (q == 'i' || q == '-') {
              bool on = true;
              bool value = icase;
              size_t m = k;
              if (p[m] == '-') { on = false; ++m; }
              if (m >= n || p[m] != 'i') return Fail(JRE_ERR_SYNTAX);
              value = on;
              ++m;
              // Without a body the switch lasts until the enclosing group closes, or to the end of
              // the pattern at the top level.
              if (m < n && p[m] == ')') { icase = value; i = m + 1; continue; }
              // The frame has already saved the old setting in icaseOuter, so ")" brings it back.
              if (m < n && p[m] == ':') { ng.kind = G_NONCAP; i = m + 1; stack.push_back(std::move(ng)); icase = value; continue; }
              return Fail(JRE_ERR_SYNTAX);
            } else {
              return Fail(JRE_ERR_SYNTAX);
            }
          } else {
            ng.kind = G_CAP;
            // Numbers follow the order of the opening parentheses, so an outer group has a lower
            // number than the groups inside it.
            ng.capIndex = ++prog->groups;
            ++i;
          }
          stack.push_back(std::move(ng));
          continue;
        }
        case '*': case '+': case '?': case '{': {
          int lo = 0, hi = -1;
          if (c == '{') {
            // A brace that is not a valid interval is matched literally.
            if (!ReadInterval(&lo, &hi)) { ++i; Push(g, CharFrag('{'), top); continue; }
            if (hi >= 0 && hi < lo) return Fail(JRE_ERR_RANGE);
            if (lo > JRE_MAX_REPEAT || hi > JRE_MAX_REPEAT) return Fail(JRE_ERR_TOO_BIG);
          } else {
            ++i;
            if (c == '+') lo = 1;
            if (c == '?') { lo = 0; hi = 1; }
          }
          // True at the start of the pattern, and right after "(" or "|".
          if (!g.hasPending) return Fail(JRE_ERR_NOTHING_TO_REPEAT);
          // A "+" makes the repeat possessive after "*", "+" and "?" but not after "}": in "a{2}+"
          // it is a second quantifier.
          bool lazy = false, possessive = false;
          if (i < n && p[i] == '?') { lazy = true; ++i; }
          else if (i < n && p[i] == '+' && c != '{') { possessive = true; ++i; }
          if (!Quantify(g.pending, lo, hi, lazy)) return false;
          // A possessive repeat is the repeat inside an atomic group: "a*+" gets the same code as
          // "(?>a*)".
          if (possessive) {
            Frag body = std::move(g.pending);
            Frag f;
            f.code.push_back(MakeInst(OP_LOOK, F_ATOMIC, int32_t(body.code.size() + 2)));
            f.code.insert(f.code.end(), body.code.begin(), body.code.end());
            f.code.push_back(MakeInst(OP_LOOKEND));
            f.minB = body.minB; f.maxB = body.maxB;
            g.pending = std::move(f);
          }
          g.pending.plainStr = false;
          continue;
        }
        default: {
          size_t l = CharLenAt(i);
          Push(g, StrFrag(p + i, l, icase), top);
          i += l;
          continue;
        }
      }
    }
    if (error) return false;
    if (stack.size() != 1) return Fail(JRE_ERR_PAREN);
    // Done last, when all groups have been counted.
    if (maxBackref > prog->groups) return Fail(JRE_ERR_BACKREF);
    Frag all;
    bool single = stack[0].alts.empty();
    if (!single) {
      // An alternation of plain strings gets its own search (see SearchLiteralSet).
      GroupFrame& top = stack[0];
      Commit(top, true);
      std::vector<std::vector<uint8_t>> set;
      bool plain = true;
      auto take = [&](const Frag& a) {
        // An alternative qualifies only as exactly one case-sensitive string. An empty one has no
        // instruction and so rules the special search out.
        if (a.code.size() != 1 || a.code[0].op != OP_STR || (a.code[0].flags & F_ICASE)) { plain = false; return; }
        set.emplace_back(prog->pool.begin() + a.code[0].a, prog->pool.begin() + a.code[0].a + a.code[0].b);
      };
      for (const Frag& a : top.alts) take(a);
      take(top.seq);
      // That search reports no captures, so a pattern with groups must run on the machine.
      if (plain && prog->groups == 0) prog->literalSet = std::move(set);
    }
    if (!CloseGroup(stack[0], &all)) return false;
    // With alternatives no single one of their literals has to be in a match.
    if (!single) bestRequiredLength = 0;
    prog->code = std::move(all.code);
    prog->code.push_back(MakeInst(OP_MATCH));
    prog->canEmpty = all.minB == 0;
    // Copied from the pool once, when the literal has its full length.
    const auto required = prog->pool.begin() + ptrdiff_t(bestRequiredAt);
    prog->required.assign(required, required + ptrdiff_t(bestRequiredLength));
    return true;
  }
};

// --- analysis after compiling -------------------------------------------------------

void ClassFirstBytes(const ClassSet& cs, uint8_t* set, bool* all) {
  for (uint32_t c = 0; c < 256; ++c)
    if ((cs.bits[c >> 3] >> (c & 7)) & 1) set[c] = 1;
  // Sets that also hold characters of more than one byte. \d, \c and \i are missing because they
  // are pure ASCII and the bit table covers them.
  uint32_t multiNamed = N_NDIGIT | N_WORD | N_NWORD | N_SPACE | N_NSPACE | N_NALNUM | N_NIDENT;
  // A negated class accepts multi-byte characters in general, so no first byte is ruled out.
  if (cs.neg || (cs.named & multiNamed)) { *all = true; return; }
  for (const auto& r : cs.ranges) {
    if (r.second < 0x100) continue;
    // Codes from 0x10000 stand in the text as escapes, which begin with 0x1A.
    if (r.second >= 0x10000) set[0x1A] = 1;
    if (r.first < 0x10000) {
      // The first byte of a two-byte code is its high byte: the range 0x829F to 0x82F1 marks just
      // 0x82. A range that begins below 0x100 marks from 0, more than needed, which costs attempts
      // but loses no match.
      uint32_t lo = r.first < 0x100 ? 0 : r.first >> 8;
      uint32_t hi = r.second >= 0x10000 ? 0xFF : r.second >> 8;
      for (uint32_t b = lo; b <= hi; ++b) set[b] = 1;
    }
  }
  // The full-width letters of both cases start with 0x82, so a class that holds one case can also
  // match through that byte.
  if (cs.icase) { set[0x82] = 1; }
}

// Works out the facts that let JreSearch pass over text. Each must err on the cautious side: a
// byte marked without need costs an attempt, while a byte left out would lose matches.
void Analyze(JRE_PROGRAM* prog) {
  const auto& code = prog->code;
  // Pure literal.
  if (prog->groups == 0 && code.size() == 2 && code[0].op == OP_STR && code[1].op == OP_MATCH) {
    const Inst& s = code[0];
    const uint8_t* b = prog->pool.data() + s.a;
    size_t len = size_t(s.b);
    for (size_t k = 0; k < len;) {
      size_t l = JreCharLen(b + k, b + len, prog->lead);
      uint32_t c = JreCharCode(b + k, l);
      uint32_t sw = (s.flags & F_ICASE) ? SwapCase(c, prog->foldFW) : c;
      if (l == 1) {
        prog->litBytes.push_back({b[k], uint8_t(sw)});
      } else {
        for (size_t m = 0; m < l; ++m) {
          uint8_t alt = b[k + m];
          // Stores the other case byte by byte. The letter a gives the pair 61/41; the full-width
          // capital 82 60 gives 82/82 and 60/81.
          if (sw != c && l == 2) alt = uint8_t(m == 0 ? (sw >> 8) : (sw & 0xFF));
          prog->litBytes.push_back({b[k + m], alt});
        }
      }
      k += l;
    }
    prog->literal = len > 0;
  }
  // Anchors at the very start.
  size_t k0 = 0;
  while (k0 < code.size() && code[k0].op == OP_SAVE) ++k0;
  if (k0 < code.size()) {
    // A pattern with top-level alternatives starts with a SPLIT, so "^a|b" is not taken for
    // anchored, while "(^a)" is, since its SAVE is passed over.
    prog->bolAnchored = code[k0].op == OP_BOL;
    prog->botAnchored = code[k0].op == OP_BOT;
  }
  // First bytes, by walking the program without recursion.
  memset(prog->firstSet, 0, sizeof prog->firstSet);
  bool all = false;
  std::vector<uint8_t> seen(code.size(), 0);
  std::vector<int32_t> work;
  work.push_back(0);
  while (!work.empty() && !all) {
    int32_t pc = work.back();
    work.pop_back();
    if (pc < 0 || size_t(pc) >= code.size() || seen[size_t(pc)]) continue;
    // Loops jump back, so without this mark the walk would not end.
    seen[size_t(pc)] = 1;
    const Inst& in = code[size_t(pc)];
    switch (in.op) {
      case OP_STR: {
        uint8_t b0 = prog->pool[size_t(in.a)];
        prog->firstSet[b0] = 1;
        if (in.flags & F_ICASE) {
          const uint8_t* bp = prog->pool.data() + in.a;
          size_t l = JreCharLen(bp, bp + in.b, prog->lead);
          uint32_t cc = JreCharCode(bp, l);
          uint32_t sw = SwapCase(cc, prog->foldFW);
          // Adds the first byte of the other case, which for a full-width letter is its lead byte.
          prog->firstSet[sw < 0x100 ? sw : (sw >> 8) & 0xFF] = 1;
        }
        break;
      }
      case OP_CLASS: ClassFirstBytes(prog->classes[size_t(in.a)], prog->firstSet, &all); break;
      // ANY and BACKREF can begin with nearly anything. Reaching MATCH means that an empty match
      // is possible, and LOOKEND is reached only through an atomic body that can be empty.
      case OP_ANY: case OP_BACKREF: case OP_MATCH: case OP_LOOKEND: all = true; break;
      case OP_SPLIT: work.push_back(pc + in.a); work.push_back(pc + in.b); break;
      case OP_JMP: work.push_back(pc + in.a); break;
      case OP_EMPTYCHK: work.push_back(pc + 1); work.push_back(pc + in.b); break;
      case OP_LOOK:
        // An atomic body consumes text, so its first bytes count. A look-around consumes none, so
        // the walk goes on behind it.
        if (in.flags & F_ATOMIC) work.push_back(pc + 1);
        else work.push_back(pc + in.a);
        break;
      case OP_REPEAT: {
        const Inst& inner = code[size_t(pc) + 1];
        if (inner.op == OP_ANY) { all = true; break; }
        work.push_back(pc + 1);
        // With a least count of 0 the match may also begin with what follows the pair.
        if (in.a == 0) work.push_back(pc + 2);
        seen[size_t(pc) + 1] = 0;
        break;
      }
      default: work.push_back(pc + 1); break;   // zero-width assertions, SAVE, MARKPOS
    }
  }
  prog->firstSetValid = !all;
  // Can anything consume a line feed?
  bool nl = false;
  // OP_ANY needs no test because MatchOne refuses a line feed for it, and a back-reference repeats
  // only what other instructions matched. Bodies of look-arounds are scanned as well, which can
  // only make the answer more cautious.
  for (const Inst& in : code) {
    if (in.op == OP_STR) {
      for (int32_t k = 0; k < in.b; ++k)
        if (prog->pool[size_t(in.a + k)] == 0x0A) nl = true;
    } else if (in.op == OP_CLASS) {
      if (ClassMatch(prog->classes[size_t(in.a)], 0x0A, prog->foldFW)) nl = true;
    }
  }
  prog->noNewline = !nl;
  for (uint8_t b : prog->required) prog->requiredBytes.push_back({b, b});
  memset(prog->singleTable, 0, sizeof prog->singleTable);
  if (!prog->literalSet.empty()) {
    prog->pairTable.assign(65536 / 8, 0);
    for (const auto& m : prog->literalSet) {
      // Members of one byte have no second byte to look up, so they get a table of their own.
      if (m.size() == 1) { prog->singleTable[m[0]] = 1; continue; }
      unsigned key = unsigned(m[0]) | (unsigned(m[1]) << 8);
      prog->pairTable[key >> 3] |= uint8_t(1u << (key & 7));
    }
  }
}

// --- the matcher ------------------------------------------------------------------

enum FrameKind : uint32_t { FK_ALT, FK_SAVE, FK_OPEN, FK_MARK, FK_REPG, FK_REPL, FK_LOOK };

// One entry of the backtracking stack; the fields depend on kind. The undo kinds SAVE, OPEN and
// MARK keep an index in pc and old values in x and y. REPG has the present end in pos, the
// shortest in x and a single-byte flag in y. REPL counts rounds in x. LOOK has the place to return
// to in pos, the enclosing look-around in x and the start being tried in y.
struct Frame {
  uint32_t kind;
  int32_t pc;
  size_t pos;
  size_t x;
  size_t y;
};

constexpr size_t NPOS = ~size_t(0);

// State of one JreSearch call. Backtracking uses a vector in place of recursion, so its depth is
// bounded by maxFrames and not by the call stack.
struct Matcher {
  const JRE_PROGRAM* prog;
  const uint8_t* t;
  size_t n;
  const unsigned char* lead;
  std::vector<Frame> stack;
  size_t caps[JRE_MAX_GROUPS * 2];   // complete captures
  size_t open[JRE_MAX_GROUPS];       // start of a group being matched
  // For each guarded loop, the position where its current round began.
  std::vector<size_t> marks;
  // Work still allowed. Attempt does not refill it, so all start positions of one search share the
  // budget.
  uint64_t steps;
  size_t maxFrames;
  size_t attemptStart = 0;
  size_t attemptPrev = NPOS;   // the boundary before attemptStart when the driver knows it
  size_t attemptLow = 0;       // some boundary at or before attemptStart
  int err = 0;

  // The boundary before pos. The scan is bounded below by a known boundary and what it
  // reads is charged to the step budget, so a text without sure ends cannot make
  // assertions quadratic.
  size_t Prev(size_t pos) {
    if (pos == attemptStart && attemptPrev != NPOS) return attemptPrev;
    // Takes the nearest boundary known to lie before pos, so that the walk back is short; 0 always
    // qualifies.
    size_t low = pos > attemptStart ? attemptStart : pos > attemptLow ? attemptLow : 0;
    size_t cost;
    size_t r = PrevBoundaryCost(t, n, pos, low, lead, &cost);
    Charge(cost);
    return r;
  }

  // Stops at 0 and does not wrap round; the next step of the machine then gives up with
  // JRE_ERR_TOO_COMPLEX.
  void Charge(size_t cost) { steps = steps > cost ? steps - cost : 0; }

  bool HasPrev(size_t pos, uint32_t* code) {
    if (pos == 0) return false;
    size_t q = Prev(pos);
    *code = JreCharCode(t + q, JreCharLen(t + q, t + n, lead));
    return true;
  }

  bool WordBefore(size_t pos) {
    uint32_t c;
    return HasPrev(pos, &c) && JreIsWordCode(c);
  }

  bool WordAt(size_t pos) const {
    if (pos >= n) return false;
    return JreIsWordCode(JreCharCode(t + pos, JreCharLen(t + pos, t + n, lead)));
  }

  bool AtBol(size_t pos) {
    if (pos == 0) return true;
    if (pos >= n || t[pos - 1] != 0x0A) return false;   // not after a final LF
    // A line feed can be a trail byte only if the byte before it could be a lead byte. Only then
    // is the costlier walk to the previous boundary made.
    if (pos < 2 || !lead[t[pos - 2]]) return true;
    return Prev(pos) == pos - 1;
  }

  bool AtEol(size_t pos) const {
    // "$" stands before a line feed, before a CR LF pair and at the end of the text; a lone CR
    // does not end a line.
    return pos >= n || t[pos] == 0x0A || (t[pos] == 0x0D && pos + 1 < n && t[pos + 1] == 0x0A);
  }

  // One character at pos against a one-character instruction; its length or 0.
  size_t MatchOne(const Inst& in, size_t pos) const {
    if (pos >= n) return 0;
    size_t l = JreCharLen(t + pos, t + n, lead);
    switch (in.op) {
      case OP_ANY:
        // "." refuses the line feed alone, so it does match the CR of a CR LF pair.
        return t[pos] == 0x0A ? 0 : l;
      case OP_CLASS:
        return ClassMatch(prog->classes[size_t(in.a)], JreCharCode(t + pos, l), prog->foldFW) ? l : 0;
      case OP_STR: {
        // Comparing lengths first keeps a single byte from matching the first half of a two-byte
        // character.
        if (size_t(in.b) != l) return 0;
        const uint8_t* s = prog->pool.data() + in.a;
        if (size_t(in.b) == l && memcmp(s, t + pos, l) == 0) return l;
        if (in.flags & F_ICASE) {
          uint32_t pc = JreCharCode(s, size_t(in.b));
          uint32_t tc = JreCharCode(t + pos, l);
          if (FoldCase(pc, prog->foldFW) == FoldCase(tc, prog->foldFW)) return l;
        }
        return 0;
      }
    }
    return 0;
  }

  // A whole string instruction at pos; the end position or NPOS.
  size_t MatchStr(const Inst& in, size_t pos) const {
    const uint8_t* s = prog->pool.data() + in.a;
    size_t len = size_t(in.b);
    if (!(in.flags & F_ICASE)) {
      // pos never exceeds n, so n - pos cannot wrap, and the test keeps memcmp inside the text.
      if (n - pos < len || memcmp(s, t + pos, len) != 0) return NPOS;
      if (in.flags & F_ASCII) return pos + len;
      // Same bytes; the text must split into characters the same way.
      size_t q = pos, k = 0;
      // The bytes can be equal while the last character of the text runs on past the string.
      // Walking both sides together catches this, since the two lengths then differ.
      while (k < len) {
        size_t lt = JreCharLen(t + q, t + n, lead);
        size_t lp = JreCharLen(s + k, s + len, prog->lead);
        if (lt != lp) return NPOS;
        q += lt; k += lp;
      }
      return q;
    }
    size_t q = pos, k = 0;
    // Goes character by character, because folding works on whole codes: a trail byte can have the
    // value of an ASCII letter and must not be folded as one.
    while (k < len) {
      if (q >= n) return NPOS;
      size_t lt = JreCharLen(t + q, t + n, lead);
      size_t lp = JreCharLen(s + k, s + len, prog->lead);
      uint32_t tc = JreCharCode(t + q, lt), pc = JreCharCode(s + k, lp);
      if (tc != pc && FoldCase(tc, prog->foldFW) != FoldCase(pc, prog->foldFW)) return NPOS;
      q += lt; k += lp;
    }
    return q;
  }

  size_t MatchBackref(const Inst& in, size_t pos) const {
    int g = in.a;
    size_t s = caps[g * 2], e = caps[g * 2 + 1];
    // A group that has not been completed makes a normal reference fail; the soft form consumes
    // nothing and goes on.
    if (s == NPOS || e == NPOS || e < s) return (in.flags & F_SOFT) ? pos : NPOS;
    size_t len = e - s;
    if (!(in.flags & F_ICASE)) {
      if (n - pos < len || memcmp(t + s, t + pos, len) != 0) return NPOS;
      if (pos + len < n && pos + len > pos) {
        // The copy must end on a boundary of the text at pos.
        size_t q = pos;
        while (q < pos + len) q += JreCharLen(t + q, t + n, lead);
        if (q != pos + len) return NPOS;
      }
      return pos + len;
    }
    size_t q = pos, k = s;
    while (k < e) {
      if (q >= n) return NPOS;
      size_t lt = JreCharLen(t + q, t + n, lead);
      size_t lg = JreCharLen(t + k, t + e, lead);
      uint32_t a = JreCharCode(t + q, lt), b = JreCharCode(t + k, lg);
      if (a != b && FoldCase(a, prog->foldFW) != FoldCase(b, prog->foldFW)) return NPOS;
      q += lt; k += lg;
    }
    return q;
  }

  bool PushFrame(uint32_t kind, int32_t pc, size_t pos, size_t x = 0, size_t y = 0) {
    // Limits the memory of a pattern that branches without end. The caller must return -1 at once,
    // since the choice was not recorded.
    if (stack.size() >= maxFrames) { err = JRE_ERR_TOO_COMPLEX; return false; }
    stack.push_back(Frame{kind, pc, pos, x, y});
    return true;
  }

  // Next candidate start of a look-behind: the boundary after `s`.
  size_t NextBoundary(size_t s) const { return s + JreCharLen(t + s, t + n, lead); }

  // 1 match (end in *endOut), 0 no match, -1 error.
  int Attempt(size_t start, size_t* endOut) {
    // Runs the program from one start, which must be a character boundary. Captures and marks are
    // reset; a failed instruction clears ok, and the lower loop then takes back frames until one
    // offers another way.
    attemptStart = start;
    stack.clear();
    for (auto& c : caps) c = NPOS;
    for (auto& o : open) o = NPOS;
    for (auto& m : marks) m = NPOS;
    // Stack index of the innermost look-around or atomic group being matched; LOOKEND finds its
    // frame through it.
    size_t curMark = NPOS;
    int32_t pc = 0;
    size_t pos = start;
    const Inst* code = prog->code.data();
    for (;;) {
      if (steps == 0) { err = JRE_ERR_TOO_COMPLEX; return -1; }
      --steps;
      const Inst& in = code[pc];
      bool ok = true;
      switch (in.op) {
        case OP_MATCH:
          *endOut = pos;
          return 1;
        case OP_STR: {
          size_t e = MatchStr(in, pos);
          if (e == NPOS) ok = false; else { pos = e; ++pc; }
          break;
        }
        case OP_ANY: case OP_CLASS: {
          size_t l = MatchOne(in, pos);
          if (!l) ok = false; else { pos += l; ++pc; }
          break;
        }
        case OP_SPLIT:
          // The other branch is remembered with the present position before the preferred one is
          // taken.
          if (!PushFrame(FK_ALT, pc + in.b, pos)) return -1;
          pc += in.a;
          break;
        case OP_JMP: pc += in.a; break;
        case OP_SAVE:
          // A group's start stays pending until its end is reached, so a reference
          // inside the group still sees the previous complete capture.
          if (in.a & 1) {
            int g = in.a >> 1;
            // The old capture is stored before it is overwritten, so backtracking across this
            // point brings it back.
            if (!PushFrame(FK_SAVE, g, 0, caps[g * 2], caps[g * 2 + 1])) return -1;
            caps[g * 2] = open[g];
            caps[g * 2 + 1] = pos;
          } else {
            if (!PushFrame(FK_OPEN, in.a >> 1, 0, open[in.a >> 1])) return -1;
            open[in.a >> 1] = pos;
          }
          ++pc;
          break;
        case OP_MARKPOS:
          if (!PushFrame(FK_MARK, in.a, 0, marks[size_t(in.a)])) return -1;
          marks[size_t(in.a)] = pos;
          ++pc;
          break;
        case OP_EMPTYCHK:
          // The round consumed nothing, so the loop is left; otherwise the JMP that follows starts
          // another round.
          if (marks[size_t(in.a)] == pos) pc += in.b; else ++pc;
          break;
        case OP_BOL: if (AtBol(pos)) ++pc; else ok = false; break;
        case OP_EOL: if (AtEol(pos)) ++pc; else ok = false; break;
        case OP_BOT: if (pos == 0) ++pc; else ok = false; break;
        case OP_EOT: if (pos >= n) ++pc; else ok = false; break;
        case OP_EOTNL: if (pos >= n || (pos + 1 == n && t[pos] == 0x0A)) ++pc; else ok = false; break;
        case OP_WORDB: case OP_NWORDB: case OP_WSTART: case OP_WEND: {
          bool a = WordBefore(pos), b = WordAt(pos);
          bool r = in.op == OP_WORDB ? a != b : in.op == OP_NWORDB ? a == b
                 : in.op == OP_WSTART ? (!a && b) : (a && !b);
          if (r) ++pc; else ok = false;
          break;
        }
        case OP_BACKREF: {
          size_t e = MatchBackref(in, pos);
          if (e == NPOS) ok = false; else { pos = e; ++pc; }
          break;
        }
        // Repeats one character class, string or "." in a tight loop and records at most one frame
        // for the whole run.
        case OP_REPEAT: {
          const Inst& inner = code[pc + 1];
          int32_t lo = in.a, hi = in.b;
          size_t q = pos;
          int32_t count = 0;
          bool singleBytes = true;
          while (count < lo) {
            size_t l = MatchOne(inner, q);
            if (!l) break;
            if (l != 1) singleBytes = false;
            q += l; ++count;
          }
          if (count < lo) { ok = false; break; }
          // The lazy form stops at the least count and leaves a frame that adds one more character
          // each time it is returned to.
          if (in.flags & F_LAZY) {
            if (hi < 0 || count < hi)
              if (!PushFrame(FK_REPL, pc, q, size_t(count))) return -1;
            pos = q;
            pc += 2;
            break;
          }
          size_t minPos = q;
          while (hi < 0 || count < hi) {
            size_t l = MatchOne(inner, q);
            if (!l) break;
            if (l != 1) singleBytes = false;
            q += l; ++count;
            // This loop does not pass the step counter at the top, so every 1024 characters are
            // charged here.
            if ((count & 1023) == 0) {
              if (steps < 1024) { err = JRE_ERR_TOO_COMPLEX; return -1; }
              steps -= 1024;
            }
          }
          // No frame when nothing beyond the least count was taken, since there is nothing to give
          // back. The last value says that all characters were single bytes, so stepping back
          // needs no search for boundaries.
          if (q > minPos)
            if (!PushFrame(FK_REPG, pc + 2, q, minPos, singleBytes ? 1 : 0)) return -1;
          pos = q;
          pc += 2;
          break;
        }
        case OP_LOOK: {
          if (in.flags & F_BEHIND) {
            size_t target = pos;
            int64_t maxB = in.c, minB = in.b;
            // Fewer bytes stand before this point than the body needs: the positive form fails and
            // the negative one holds.
            if (int64_t(target) < minB) {
              ok = (in.flags & F_NEG) != 0;
              if (ok) pc += in.a;
              break;
            }
            // Starts are tried from the farthest to the nearest. For (?<=ab|c) at position 5 the
            // bounds 1 and 2 give the starts 3 and 4.
            size_t lowest = int64_t(target) > maxB ? target - size_t(maxB) : 0;
            // Chooses a boundary already known to lie at or before lowest, which keeps the walk
            // back short.
            size_t low = lowest >= attemptStart ? attemptStart : lowest >= attemptLow ? attemptLow : 0;
            size_t cost;
            size_t s = BoundaryAtOrAfterCost(t, n, lowest, low, lead, &cost);
            Charge(cost);
            size_t highest = target - size_t(minB);
            if (s > highest) {
              ok = (in.flags & F_NEG) != 0;
              if (ok) pc += in.a;
              break;
            }
            if (!PushFrame(FK_LOOK, pc, target, curMark, s)) return -1;
            curMark = stack.size() - 1;
            pos = s;
            ++pc;
            break;
          }
          // For look-ahead and atomic groups the body simply starts here; the frame remembers
          // where to return to and which group encloses this one.
          if (!PushFrame(FK_LOOK, pc, pos, curMark, 0)) return -1;
          curMark = stack.size() - 1;
          ++pc;
          break;
        }
        case OP_LOOKEND: {
          size_t m = curMark;
          // A copy, because the frame is overwritten or popped below.
          Frame mark = stack[m];
          const Inst& look = code[mark.pc];
          // The body must end exactly where the look-behind stands. If it does not, backtracking
          // tries its other ways and then the next start.
          if ((look.flags & F_BEHIND) && pos != mark.pos) { ok = false; break; }
          if (look.flags & F_NEG) {
            // The body matched, so the negative assertion fails: undo down to the mark.
            while (stack.size() > m) {
              Frame& f = stack.back();
              if (f.kind == FK_SAVE) { caps[f.pc * 2] = f.x; caps[f.pc * 2 + 1] = f.y; }
              else if (f.kind == FK_OPEN) open[f.pc] = f.x;
              else if (f.kind == FK_MARK) marks[size_t(f.pc)] = f.x;
              stack.pop_back();
            }
            curMark = mark.x;
            ok = false;
            break;
          }
          // The body has matched and may not be tried another way, so its choice frames are
          // dropped. The undo records stay: if something later fails, captures set inside the body
          // must still be taken back.
          size_t w = m;
          for (size_t k = m + 1; k < stack.size(); ++k)
            if (stack[k].kind == FK_SAVE || stack[k].kind == FK_OPEN || stack[k].kind == FK_MARK)
              stack[w++] = stack[k];
          stack.resize(w);
          curMark = mark.x;
          // A look-around goes back to where it began; an atomic group goes on from the end of its
          // body.
          if (!(look.flags & F_ATOMIC)) pos = mark.pos;
          pc = mark.pc + look.a;
          break;
        }
      }
      if (ok) continue;
      // Backtrack.
      for (;;) {
        // No choice is left, so there is no match from this start.
        if (stack.empty()) return 0;
        if (steps == 0) { err = JRE_ERR_TOO_COMPLEX; return -1; }
        --steps;
        Frame& f = stack.back();
        switch (f.kind) {
          case FK_ALT:
            pc = f.pc; pos = f.pos;
            stack.pop_back();
            goto resume;
          case FK_SAVE: caps[f.pc * 2] = f.x; caps[f.pc * 2 + 1] = f.y; stack.pop_back(); continue;
          case FK_OPEN: open[f.pc] = f.x; stack.pop_back(); continue;
          case FK_MARK: marks[size_t(f.pc)] = f.x; stack.pop_back(); continue;
          // Gives back part of a greedy repeat. For "a*ab" on "aaab" the star takes 3, "ab" fails
          // at 3, and the step back goes to 2, where "ab" matches.
          case FK_REPG: {
            const Inst& next = code[f.pc];
            size_t np;
            if (next.op == OP_STR && !(next.flags & F_ICASE)) {
              // Only where the string's first byte stands can the rest match: step back
              // straight to such a byte, then make sure it starts a character.
              uint8_t b0 = prog->pool[size_t(next.a)];
              size_t q = f.pos;
              np = NPOS;
              while (q > f.x) {
                --q;
                while (q > f.x && t[q] != b0) --q;
                if (t[q] != b0) break;
                // With single bytes throughout, each position in the run is a boundary.
                if (f.y) { np = q; break; }
                size_t cost;
                size_t b = BoundaryAtOrAfterCost(t, n, q, f.x, lead, &cost);
                Charge(cost);
                if (b == q) { np = q; break; }
              }
              if (np == NPOS) { stack.pop_back(); continue; }
            } else {
              size_t cost = 0;
              np = f.y ? f.pos - 1 : PrevBoundaryCost(t, n, f.pos, f.x, lead, &cost);
              Charge(cost);
            }
            pc = f.pc;
            pos = np;
            // At the shortest allowed length the frame has nothing more to offer; otherwise it
            // keeps the new end for the next return.
            if (np <= f.x) stack.pop_back(); else f.pos = np;
            goto resume;
          }
          case FK_REPL: {
            const Inst& rep = code[f.pc];
            size_t l = MatchOne(code[f.pc + 1], f.pos);
            // The next character does not fit, so the lazy repeat cannot grow and its frame is
            // dropped.
            if (!l) { stack.pop_back(); continue; }
            f.pos += l;
            f.x += 1;
            pos = f.pos;
            pc = f.pc + 2;
            // The upper limit is reached; the way being resumed is the last one this frame gives.
            if (rep.b >= 0 && int32_t(f.x) >= rep.b) stack.pop_back();
            goto resume;
          }
          case FK_LOOK: {
            const Inst& look = code[f.pc];
            if (look.flags & F_BEHIND) {
              // The body failed from this start, so a look-behind moves on by one character as
              // long as the least length still fits.
              size_t next = NextBoundary(f.y);
              size_t highest = f.pos - size_t(look.b);
              if (next <= highest && next <= f.pos) {
                f.y = next;
                pos = next;
                pc = f.pc + 1;
                goto resume;
              }
            }
            size_t back = f.pos;
            int32_t after = f.pc + look.a;
            // The body cannot match at all. That makes a negative assertion succeed at the
            // original position, while any other kind fails and backtracking goes on.
            bool neg = look.flags & F_NEG;
            curMark = f.x;
            stack.pop_back();
            if (neg) { pos = back; pc = after; goto resume; }
            continue;
          }
        }
      }
    resume:;
    }
  }
};

// --- fast paths ---------------------------------------------------------------------

inline bool LitAt(const std::vector<std::pair<uint8_t, uint8_t>>& lit, const uint8_t* t) {
  // Reads lit.size() bytes without a check; the callers make sure that so many remain.
  for (size_t k = 0; k < lit.size(); ++k)
    if (t[k] != lit[k].first && t[k] != lit[k].second) return false;
  return true;
}

// Next position >= pos where the byte-set string matches, or NPOS.
size_t FindLiteralBytes(const std::vector<std::pair<uint8_t, uint8_t>>& lit, const uint8_t* t,
                        size_t n, size_t pos) {
  size_t m = lit.size();
  // n < m is tested before n - m is formed, which would otherwise wrap to a huge number.
  if (m == 0 || n < m || pos > n - m) return NPOS;
  size_t last = n - m;   // last possible start
  size_t p = pos;
#if defined(__SSE2__)
  // Compares the first and the last byte of the string at 16 starts at once; only starts where
  // both agree are compared in full. A hit may still begin inside a character, which the callers
  // check.
  const __m128i f0 = _mm_set1_epi8(char(lit[0].first)), f1 = _mm_set1_epi8(char(lit[0].second));
  const __m128i l0 = _mm_set1_epi8(char(lit[m - 1].first)), l1 = _mm_set1_epi8(char(lit[m - 1].second));
  // Keeps both loads inside the text: with p + 15 <= last, the second one ends at p + m + 14, at
  // most n - 1.
  while (p + 16 <= last + 1) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p + m - 1));
    __m128i ea = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
    __m128i eb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(ea, eb)));
    while (mask) {
      unsigned bit = unsigned(__builtin_ctz(mask));
      if (LitAt(lit, t + p + bit)) return p + bit;
      // Clears the lowest set bit, so candidates are taken from left to right.
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p <= last; ++p)
    if (LitAt(lit, t + p)) return p;
  return NPOS;
}

}  // namespace

// --- public functions ---------------------------------------------------------------

int JreIsWordCode(uint32_t c) {
  if (c < 0x80) return IsAlnumCode(c);
  if (c < 0x100) return c >= 0xA6 && c <= 0xDF;   // single-byte katakana
  if (c < 0x10000) {
    // The other codes with lead byte 0x81 are treated as signs and not as parts of a word. Codes
    // from 0x10000 all count as word characters.
    if ((c >> 8) == 0x81) return c >= 0x8152 && c <= 0x815B;   // iteration marks and the long vowel
    return 1;
  }
  return 1;
}

size_t JrePrevBoundary(const unsigned char* text, size_t length, size_t pos, size_t low,
                       const unsigned char* lead) {
  size_t cost;
  return PrevBoundaryCost(text, length, pos, low, lead, &cost);
}

size_t JreBoundaryAtOrAfter(const unsigned char* text, size_t length, size_t pos, size_t low,
                            const unsigned char* lead) {
  if (pos <= low) return low;
  if (pos >= length) return length;
  size_t s = pos;
  while (s > low && !IsSureEnd(text, s - 1, lead)) --s;
  size_t p = s;
  while (p < pos) p += JreCharLen(text + p, text + length, lead);
  return p;
}

// Returns a program the caller must release with JreFree, or null with the cause in *error.
// *errorPos is written only when the pattern itself is refused, not when memory runs out.
JRE_PROGRAM* JreCompile(const unsigned char* pattern, size_t length, const JRE_COMPILE_OPTIONS* options,
                        int* error, size_t* errorPos) {
  JRE_PROGRAM* prog = new (std::nothrow) JRE_PROGRAM;
  if (!prog) { if (error) *error = JRE_ERR_MEMORY; return nullptr; }
  try {
    // The table is copied, so the caller's need not outlive this call.
    memcpy(prog->lead, options && options->leadTable ? options->leadTable : g_jreLead932, 256);
    // Without options the full-width letters are folded too.
    prog->foldFW = options ? options->foldFullWidth : 1;
    Parser ps;
    ps.p = pattern;
    ps.n = length;
    ps.prog = prog;
    ps.icase = options && options->ignoreCase;
    if (!ps.Run()) {
      if (error) *error = ps.error ? ps.error : JRE_ERR_SYNTAX;
      if (errorPos) *errorPos = ps.i;
      delete prog;
      return nullptr;
    }
    Analyze(prog);
  } catch (const std::bad_alloc&) {
    if (error) *error = JRE_ERR_MEMORY;
    delete prog;
    return nullptr;
  }
  if (error) *error = JRE_OK;
  return prog;
}

void JreFree(JRE_PROGRAM* program) { delete program; }
// Captures exist only for the first nine groups, whatever the pattern contains.
int JreGroupCount(const JRE_PROGRAM* program) { return program->groups > 9 ? 9 : program->groups; }
int JreCanMatchEmpty(const JRE_PROGRAM* program) { return program->canEmpty; }

namespace {

void FillMatch(const Matcher& mt, size_t start, size_t end, JRE_MATCH* match) {
  match->start = start;
  match->end = end;
  match->group[0][0] = int64_t(start);
  match->group[0][1] = int64_t(end);
  for (int g = 1; g < JRE_MAX_GROUPS; ++g) {
    size_t s = mt.caps[g * 2], e = mt.caps[g * 2 + 1];
    // Groups that took no part in the match are reported as -1, -1.
    if (s == NPOS || e == NPOS || e < s) { match->group[g][0] = match->group[g][1] = -1; }
    else { match->group[g][0] = int64_t(s); match->group[g][1] = int64_t(e); }
  }
}

void SetupMatcher(Matcher& mt, const JRE_PROGRAM* program, const unsigned char* text, size_t length,
                  size_t from, const JRE_SEARCH_LIMITS* limits) {
  mt.prog = program;
  mt.t = text;
  mt.n = length;
  mt.lead = program->lead;
  mt.marks.assign(size_t(program->loopSlots), NPOS);
  // A limit of 0 means the default. With 1000 bytes left to search the default budget is 20000000
  // + 64 * 1000 = 20064000 steps.
  uint64_t base = limits && limits->baseSteps ? limits->baseSteps : 20000000ull;
  uint64_t perByte = limits && limits->stepsPerByte ? limits->stepsPerByte : 64;
  // from must not exceed length, or the difference would wrap; JreSearch checks this first.
  mt.steps = base + perByte * uint64_t(length - from);
  mt.maxFrames = limits && limits->maxFrames ? limits->maxFrames : (size_t(1) << 21);
}

int SearchLiteral(const JRE_PROGRAM* prog, const unsigned char* t, size_t n, size_t from, JRE_MATCH* match) {
  size_t m = prog->litBytes.size();
  size_t known = from;   // a boundary at or before every candidate looked at
  size_t p = from;
  for (;;) {
    size_t c = FindLiteralBytes(prog->litBytes, t, n, p);
    if (c == NPOS) return 0;
    // Byte equality alone is not enough: the hit must begin on a character boundary, and the
    // characters from there must end exactly after the string.
    size_t b = JreBoundaryAtOrAfter(t, n, c, known, prog->lead);
    if (b == c) {
      known = c;
      size_t q = c;
      while (q < c + m) q += JreCharLen(t + q, t + n, prog->lead);
      if (q == c + m) {
        match->start = c;
        match->end = c + m;
        match->group[0][0] = int64_t(c);
        match->group[0][1] = int64_t(c + m);
        for (int g = 1; g < JRE_MAX_GROUPS; ++g) match->group[g][0] = match->group[g][1] = -1;
        return 1;
      }
      // The hit begins a character but does not end with one, so the search goes on one character
      // later.
      p = c + JreCharLen(t + c, t + n, prog->lead);
    } else {
      known = b;
      p = b;
    }
  }
}

// Leftmost match of an alternation of plain strings; at one position the first member
// in pattern order wins, as the backtracking machine would decide.
int SearchLiteralSet(const JRE_PROGRAM* prog, const unsigned char* t, size_t n, size_t from, JRE_MATCH* match) {
  const uint8_t* pairs = prog->pairTable.data();
  const uint8_t* single = prog->singleTable;
  size_t known = from;
  bool anyEmpty = false;
  for (const auto& m : prog->literalSet) if (m.empty()) anyEmpty = true;
  for (size_t p = from; p <= n; ++p) {
    if (!anyEmpty) {
      // Passes over positions where no member can begin, judged by one byte or by a pair of bytes.
      while (p + 1 < n) {
        unsigned key = unsigned(t[p]) | (unsigned(t[p + 1]) << 8);
        if (single[t[p]] || ((pairs[key >> 3] >> (key & 7)) & 1)) break;
        ++p;
      }
      // One byte or none is left, so only a one-byte member could still match.
      if (p + 1 >= n && !(p < n && single[t[p]])) return 0;
      size_t b = JreBoundaryAtOrAfter(t, n, p, known, prog->lead);
      known = b;
      // p stands inside a character. It is set one below the boundary because the loop adds one.
      if (b != p) { p = b - 1; continue; }
    } else if (p != known) {
      size_t b = JreBoundaryAtOrAfter(t, n, p, known, prog->lead);
      known = b;
      if (b != p) { p = b - 1; continue; }
    }
    for (const auto& m : prog->literalSet) {
      size_t len = m.size();
      if (n - p < len || (len && memcmp(t + p, m.data(), len) != 0)) continue;
      // The member's bytes are there; it counts only if the characters of the text also end where
      // it ends.
      size_t q = p;
      while (q < p + len) q += JreCharLen(t + q, t + n, prog->lead);
      if (q != p + len) continue;
      match->start = p;
      match->end = p + len;
      match->group[0][0] = int64_t(p);
      match->group[0][1] = int64_t(p + len);
      for (int g = 1; g < JRE_MAX_GROUPS; ++g) match->group[g][0] = match->group[g][1] = -1;
      return 1;
    }
    if (p >= n) break;
  }
  return 0;
}

// The end of the line holding `q`, counting only line feeds that cannot be trail bytes.
size_t LineEndFrom(const unsigned char* t, size_t n, size_t q, const unsigned char* lead) {
  for (size_t j = q; j < n; ++j) {
    const void* hit = memchr(t + j, 0x0A, n - j);
    if (!hit) return n;
    j = size_t(static_cast<const unsigned char*>(hit) - t);
    // A line feed after a possible lead byte is passed over even if it is a real one. The stretch
    // then covers more than one line, which costs time but hides no match.
    if (j == 0 || !lead[t[j - 1]]) return j;
  }
  return n;
}

size_t LineStartBefore(const unsigned char* t, size_t q, size_t floor, const unsigned char* lead) {
  size_t j = q;
  while (j > floor) {
    // The same caution as in LineEndFrom: a doubtful line feed is not taken as a line start, and
    // the answer moves further back, at most to floor.
    if (t[j - 1] == 0x0A && (j < 2 || !lead[t[j - 2]])) return j;
    --j;
  }
  return floor;
}

int RunFrom(Matcher& mt, size_t s, size_t limit, JRE_MATCH* match, bool shortcuts) {
  // Tries every boundary from s (a boundary) up to and including limit.
  const JRE_PROGRAM* prog = mt.prog;
  const unsigned char* t = mt.t;
  size_t n = mt.n;
  size_t prevS = NPOS, prevP = NPOS;   // prevP is the boundary before prevS
  while (s <= limit) {
    if (shortcuts && prog->firstSetValid) {
      if (s >= n) return 0;   // a program with a first-byte set cannot match empty
      // Jumps to the next byte that can start a match. That byte may be a trail byte, so the
      // position is moved to a boundary before it is tried.
      if (!prog->firstSet[t[s]]) {
        size_t q = s + 1;
        while (q < n && q <= limit && !prog->firstSet[t[q]]) ++q;
        if (q >= n || q > limit) return 0;
        mt.attemptLow = s;
        s = JreBoundaryAtOrAfter(t, n, q, s, prog->lead);
        continue;
      }
    }
    size_t end = 0;
    // After a plain step of one character the previous boundary is known, so assertions need not
    // search for it.
    mt.attemptPrev = s == prevS ? prevP : NPOS;
    if (mt.attemptLow > s) mt.attemptLow = 0;
    int r = mt.Attempt(s, &end);
    // Errors come back as negative codes, apart from 1 for a match and 0 for none.
    if (r < 0) return -mt.err;
    if (r > 0) { FillMatch(mt, s, end, match); return 1; }
    // "\A" holds at position 0 alone, so no later start can succeed.
    if (prog->botAnchored) return 0;
    if (s >= n) return 0;
    prevP = s;
    s += JreCharLen(t + s, t + n, prog->lead);
    prevS = s;
  }
  return 0;
}

}  // namespace

int JreSearch(const JRE_PROGRAM* program, const unsigned char* text, size_t length, size_t from,
              JRE_MATCH* match, const JRE_SEARCH_LIMITS* limits) {
  if (!program) return -JRE_ERR_NOT_COMPILED;
  if (from > length) return 0;
  try {
    // The caller's start may fall inside a character; the search then begins at the next one.
    from = JreBoundaryAtOrAfter(text, length, from, 0, program->lead);
    // With the flag set, the machine is tried at each boundary and none of the analysis is used.
    bool shortcuts = !(limits && (limits->flags & JRE_SEARCH_NO_SHORTCUTS));
    if (shortcuts && program->literal) return SearchLiteral(program, text, length, from, match);
    if (shortcuts && !program->literalSet.empty()) return SearchLiteralSet(program, text, length, from, match);
    // A program that must begin at the start of the text cannot match from a later position.
    if (shortcuts && program->botAnchored && from > 0) return 0;
    // A text without the string every match holds is settled before a machine is set up:
    // a grep asks once per line, and most lines are such texts.
    if (shortcuts && !program->required.empty() && program->noNewline &&
        FindLiteralBytes(program->requiredBytes, text, length, from) == NPOS)
      return 0;
    Matcher mt;
    SetupMatcher(mt, program, text, length, from, limits);
    if (!shortcuts) return RunFrom(mt, from, length, match, false);
    // A match contains the required string and never crosses a line feed, so only lines holding
    // that string are run on the machine.
    if (!program->required.empty() && program->noNewline) {
      size_t pos = from;     // where the next hit is looked for: a boundary
      size_t floor = from;   // the lowest line start of the line looked at
      const auto& req = program->requiredBytes;
      for (;;) {
        size_t q = FindLiteralBytes(req, text, length, pos);
        if (q == NPOS) return 0;
        // Bytes of the string that begin inside a character (a trail byte and the bytes
        // after it) are no occurrence of it: no match holds them there, so the line is not
        // tried for them. In Japanese text such hits outnumber the real ones. The step
        // back to a boundary stops at the last one known, so a line of such hits is
        // walked once.
        size_t b = JreBoundaryAtOrAfter(text, length, q, pos, program->lead);
        if (b != q) {
          pos = b;
          continue;
        }
        size_t ls = LineStartBefore(text, q, floor, program->lead);
        size_t le = LineEndFrom(text, length, q + req.size(), program->lead);
        int r = RunFrom(mt, ls, le, match, true);
        if (r != 0) return r;
        if (le >= length) return 0;
        // The line failed as a whole, so the search goes on after its line feed, and no later line
        // start may lie before that point.
        pos = floor = le + 1;
      }
    }
    if (program->bolAnchored) {
      size_t s = from;
      for (;;) {
        // Needed for the first position, which may be in the middle of a line, and for a line feed
        // that is a trail byte or ends the text.
        if (mt.AtBol(s)) {
          size_t end = 0;
          int r = mt.Attempt(s, &end);
          if (r < 0) return -mt.err;
          if (r > 0) { FillMatch(mt, s, end, match); return 1; }
        }
        if (s >= length) return 0;
        const void* hit = memchr(text + s, 0x0A, length - s);
        if (!hit) return 0;
        s = size_t(static_cast<const unsigned char*>(hit) - text) + 1;
      }
    }
    return RunFrom(mt, from, length, match, true);
  } catch (const std::bad_alloc&) {
    // The vectors of the matcher can run out of memory while they grow; the caller gets an error
    // code and no exception.
    return -JRE_ERR_MEMORY;
  }
}
