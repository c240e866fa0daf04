// Fuzzy folding of TWJRE: a converted copy of a pattern or a text in which characters
// that a Japanese reader takes as the same are written the same way (see the fuzzy
// section of Twjre.h). Pure C++, like JreEngine.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

enum : uint32_t {
  FUZZY_FOLD_WIDTH = 1,   // full-width ASCII to half-width; single-byte katakana to full-width
  FUZZY_FOLD_KANA = 2,    // katakana to hiragana
  FUZZY_FOLD_CASE = 4,    // ASCII (and full-width Latin) letters to lower case
};

enum FuzzyPatternMode { FUZZY_MODE_EXPRESSION = 1, FUZZY_MODE_PLAIN = 2 };

// Converts a text. map gets one entry per output byte (the offset of the source
// character it came from) and a last entry for the end (the source length).
void FuzzyConvertText(const unsigned char* text, size_t length, uint32_t folds,
                      const unsigned char* lead, std::vector<unsigned char>* out,
                      std::vector<uint32_t>* map);

// Converts a pattern into a pattern of the dialect that finds the converted text.
// Mode FUZZY_MODE_PLAIN takes the input as plain text and escapes metacharacters.
// Returns 0 for an unknown mode.
int FuzzyConvertPattern(const unsigned char* pattern, size_t length, uint32_t folds, int mode,
                        const unsigned char* lead, std::vector<unsigned char>* out);

// Position mapping over a map made by FuzzyConvertText.
size_t FuzzyRealToFound(const std::vector<uint32_t>& map, size_t realPos);
size_t FuzzyFoundToReal(const std::vector<uint32_t>& map, size_t foundPos);
