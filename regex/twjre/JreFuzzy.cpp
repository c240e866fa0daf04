/*
 * Rewrites texts and patterns so that characters differing only in width, kana type or letter case
 * come out with the same bytes. Both converters walk character by character with JreCharLen and
 * share FoldChar, so a pattern finds a converted text only when both got the same folds and lead
 * table. The pattern side also tracks classes, escapes and quoted runs, so that folding does not
 * change what a metacharacter means. The text side fills an offset map, which the two position
 * functions at the end use to move between the source and its converted copy.
 */
#include "regex/twjre/JreFuzzy.h"

#include <string.h>
#include <algorithm>

#include "regex/twjre/JreEngine.h"

namespace {

// Single-byte katakana A1-DF as full-width code page 932 characters.
const uint16_t kHalfKana[0x3F] = {
  0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,   // A1-A8
  0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,   // A9-B0
  0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,   // B1-B8
  0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,   // B9-C0
  0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,   // C1-C8
  0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,   // C9-D0
  0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,   // D1-D8
  0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,           // D9-DF
};

// Full-width forms of printable ASCII in code page 932 (0 = none).
struct WidePair { uint16_t wide; uint8_t ascii; };
const WidePair kWideAscii[] = {
  {0x8140, ' '}, {0x8149, '!'}, {0x8194, '#'}, {0x8190, '$'}, {0x8193, '%'}, {0x8195, '&'},
  {0x8169, '('}, {0x816A, ')'}, {0x8196, '*'}, {0x817B, '+'}, {0x8143, ','}, {0x817C, '-'},
  {0x8144, '.'}, {0x815E, '/'}, {0x8146, ':'}, {0x8147, ';'}, {0x8183, '<'}, {0x8181, '='},
  {0x8184, '>'}, {0x8148, '?'}, {0x8197, '@'}, {0x816D, '['}, {0x815F, '\\'}, {0x816E, ']'},
  {0x814F, '^'}, {0x8151, '_'}, {0x814D, '`'}, {0x816F, '{'}, {0x8162, '|'}, {0x8170, '}'},
  {0x8160, '~'},
};

int WideToAscii(uint32_t c) {
  if (c >= 0x824F && c <= 0x8258) return int('0' + (c - 0x824F));
  if (c >= 0x8260 && c <= 0x8279) return int('A' + (c - 0x8260));
  if (c >= 0x8281 && c <= 0x829A) return int('a' + (c - 0x8281));
  for (const auto& w : kWideAscii)
    if (w.wide == c) return w.ascii;
  return -1;
}

// The voiced form is the next code. Up to 8360 the plain kana sit on every second code; 8362
// breaks that rhythm, so 8363, 8365 and 8367 are listed singly.
bool Voiceable(uint32_t k) {
  return (k >= 0x834A && k <= 0x8367 && ((k <= 0x8360 && (k - 0x834A) % 2 == 0) || k == 0x8363 ||
                                         k == 0x8365 || k == 0x8367)) ||
         (k == 0x836E || k == 0x8371 || k == 0x8374 || k == 0x8377 || k == 0x837A);
}
bool SemiVoiceable(uint32_t k) {
  return k == 0x836E || k == 0x8371 || k == 0x8374 || k == 0x8377 || k == 0x837A;
}

// Code 837F is skipped in the katakana row but has no gap in the hiragana row, hence the two
// bases: 837E gives 82DD and 8380 gives 82DE. Codes from 8394 up stay as they are.
uint32_t KataToHira(uint32_t c) {
  if (c >= 0x8340 && c <= 0x837E) return 0x829F + (c - 0x8340);
  if (c >= 0x8380 && c <= 0x8393) return 0x829F + (c - 0x8341);
  return c;
}

// Folds the character at p (len bytes, code c). May take the following character too
// (a voiced mark after single-byte katakana); *used is the source bytes consumed.
uint32_t FoldChar(const unsigned char* p, const unsigned char* end, size_t len, uint32_t folds,
                  const unsigned char* lead, size_t* used) {
  uint32_t c = JreCharCode(p, len);
  *used = len;
  // Escapes leave before any fold, and the callers copy their four source bytes.
  if (len == 4) return c;
  // Width goes first because the later folds work on its result: B6 DE becomes 834B here and then
  // 82AA as hiragana, and 8260 becomes "A" and then "a".
  if (folds & FUZZY_FOLD_WIDTH) {
    if (len == 1 && c >= 0xA1 && c <= 0xDF) {
      c = kHalfKana[c - 0xA1];
      if (p + 1 < end && (p[1] == 0xDE || p[1] == 0xDF)) {
        // The mark is consumed only when a joined form exists; otherwise it is folded as a
        // character of its own in the next round. 8345 needs its own case because 8346 is the kana
        // of byte AA, not a voiced form.
        if (p[1] == 0xDE && Voiceable(c)) { c += 1; *used = 2; }
        else if (p[1] == 0xDE && c == 0x8345) { c = 0x8394; *used = 2; }
        else if (p[1] == 0xDF && SemiVoiceable(c)) { c += 2; *used = 2; }
      }
    } else if (len == 2) {
      int a = WideToAscii(c);
      if (a >= 0) c = uint32_t(a);
    }
  }
  if (folds & FUZZY_FOLD_KANA) c = KataToHira(c);
  if (folds & FUZZY_FOLD_CASE) {
    if (c >= 'A' && c <= 'Z') c += 32;
    else if (c >= 0x8260 && c <= 0x8279) c += 0x21;
  }
  (void)lead;
  return c;
}

void Emit(std::vector<unsigned char>* out, uint32_t c) {
  if (c >= 0x10000) return;   // escapes are copied by the callers
  if (c >= 0x100) out->push_back(uint8_t(c >> 8));
  out->push_back(uint8_t(c));
}

// strchr also finds the terminating NUL of its string, so without the last test a zero byte would
// count as a metacharacter.
bool IsMeta(uint32_t c) { return c < 0x80 && strchr("$()*+.?[\\]^{|}", int(c)) && c != 0; }
bool IsClassMeta(uint32_t c) { return c < 0x80 && strchr("]\\^-", int(c)) && c != 0; }
bool IsAsciiAlnum(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Appends a folded literal: an ASCII metacharacter gets a backslash.
void EmitLiteral(std::vector<unsigned char>* out, const unsigned char* src, size_t len, uint32_t c,
                 bool inClass) {
  if (len == 4) { out->insert(out->end(), src, src + 4); return; }
  if (c < 0x80 && (inClass ? IsClassMeta(c) : IsMeta(c))) out->push_back('\\');
  Emit(out, c);
}

}  // namespace

void FuzzyConvertText(const unsigned char* text, size_t length, uint32_t folds, const unsigned char* lead,
                      std::vector<unsigned char>* out, std::vector<uint32_t>* map) {
  out->clear();
  map->clear();
  out->reserve(length + 1);
  map->reserve(length + 1);
  const unsigned char* end = text + length;
  for (size_t k = 0; k < length;) {
    size_t len = JreCharLen(text + k, end, lead);
    size_t used = len;
    size_t before = out->size();
    if (len == 4) {
      out->insert(out->end(), text + k, text + k + 4);
    } else {
      Emit(out, FoldChar(text + k, end, len, folds, lead, &used));
    }
    // Both bytes of a pair get the same source offset. B6 DE 41 under the width fold gives 83 4B
    // 41 with the map 0, 0, 2, 3.
    for (size_t m = before; m < out->size(); ++m) map->push_back(uint32_t(k));
    k += used;
  }
  map->push_back(uint32_t(length));
}

int FuzzyConvertPattern(const unsigned char* pattern, size_t length, uint32_t folds, int mode,
                        const unsigned char* lead, std::vector<unsigned char>* out) {
  out->clear();
  // The output is already cleared here, so an unknown mode leaves it empty. Pattern syntax is not
  // checked: an unclosed class still returns 1.
  if (mode != FUZZY_MODE_EXPRESSION && mode != FUZZY_MODE_PLAIN) return 0;
  const unsigned char* end = pattern + length;
  bool inClass = false, classFirst = false, quoted = false;
  for (size_t k = 0; k < length;) {
    const unsigned char* p = pattern + k;
    size_t len = JreCharLen(p, end, lead);
    size_t used = len;
    if (mode == FUZZY_MODE_PLAIN || quoted) {
      // The \Q and \E marks are dropped, and the text between them is written with its
      // metacharacters escaped instead.
      if (quoted && p[0] == '\\' && k + 1 < length && p[1] == 'E') { quoted = false; k += 2; continue; }
      uint32_t c = FoldChar(p, end, len, folds, lead, &used);
      EmitLiteral(out, p, len, c, false);
      k += used;
      continue;
    }
    if (p[0] == '\\' && k + 1 < length) {
      const unsigned char* q = p + 1;
      size_t ql = JreCharLen(q, end, lead);
      if (ql == 1 && q[0] < 0x80) {
        if (q[0] == 'Q' && !inClass) { quoted = true; k += 2; continue; }
        // ASCII escapes are copied without case folding, since \W and \w mean different things.
        out->push_back('\\');
        out->push_back(q[0]);
        k += 2;
        continue;
      }
      size_t qused = ql;
      uint32_t c = ql == 4 ? 0 : FoldChar(q, end, ql, folds, lead, &qused);
      if (ql == 4) { out->push_back('\\'); out->insert(out->end(), q, q + 4); }
      else if (c < 0x80 && IsAsciiAlnum(c)) Emit(out, c);
      else { out->push_back('\\'); Emit(out, c); }
      k += 1 + qused;
      continue;
    }
    if (inClass) {
      if (p[0] == ']' && !classFirst) { inClass = false; out->push_back(']'); k += 1; continue; }
      classFirst = false;
      if (len == 1 && p[0] < 0x80) {
        // "-" and "^" keep their class meaning; letters fold for case.
        uint32_t c = (folds & FUZZY_FOLD_CASE) && p[0] >= 'A' && p[0] <= 'Z' ? p[0] + 32u : p[0];
        out->push_back(uint8_t(c));
        k += 1;
        continue;
      }
      uint32_t c = FoldChar(p, end, len, folds, lead, &used);
      // A member that folds to a class metacharacter is escaped, so 817C becomes \- and does not
      // form a range.
      EmitLiteral(out, p, len, c, true);
      k += used;
      continue;
    }
    if (p[0] == '[') {
      inClass = true;
      classFirst = true;
      out->push_back('[');
      k += 1;
      // classFirst stays set past the "^", so in [^]a] the first "]" is copied as a member and the
      // second closes the class.
      if (k < length && pattern[k] == '^') { out->push_back('^'); k += 1; }
      continue;
    }
    // Typed ASCII bypasses EmitLiteral because its metacharacters must keep working: "*" stays an
    // operator, while 8196 folds to a literal \* below.
    if (len == 1 && p[0] < 0x80) {
      uint32_t c = (folds & FUZZY_FOLD_CASE) && p[0] >= 'A' && p[0] <= 'Z' ? p[0] + 32u : p[0];
      out->push_back(uint8_t(c));
      k += 1;
      continue;
    }
    uint32_t c = FoldChar(p, end, len, folds, lead, &used);
    EmitLiteral(out, p, len, c, false);
    k += used;
  }
  return 1;
}

// The map never decreases, which the binary search needs. An offset inside a source character
// moves on to the next converted one: with the map 0, 0, 2, 3, offset 1 gives 2.
size_t FuzzyRealToFound(const std::vector<uint32_t>& map, size_t realPos) {
  if (map.empty()) return 0;
  auto it = std::lower_bound(map.begin(), map.end(), uint32_t(realPos));
  return size_t(it - map.begin());
}

size_t FuzzyFoundToReal(const std::vector<uint32_t>& map, size_t foundPos) {
  if (map.empty()) return 0;
  // Positions past the end entry are clamped to the source length.
  if (foundPos >= map.size()) return map.back();
  return map[foundPos];
}
