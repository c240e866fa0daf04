// The line-break rules as one block, the form a page edits and hands to the detail dialog:
// the environment holds one set, and a configuration with rules of its own ("Kinsoku" 2)
// another. The record keeps the same values as fields of its own widths.
//
//   OFFSET SIZE MEANING
//   0      1    Burasage: 0 push out, 1 push out and hang punctuation, 2 hang punctuation
//   1      1    CRBurasage: hang at a line end
//   2      1    Wordwrap: English words are not divided
//   3      1    BurasageWidth: 2 or 4
//   4      1    NoDiv: the no-divide extension is used
//   5      200  TKin: characters not at a row's start
//   205    60   BKin: characters not at a row's end
//   265    200  BurasageStr: characters that may hang
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "config/SettingsRecord.h"

#pragma pack(push, 1)
struct KinsokuRules {
  uint8_t Burasage, CRBurasage, Wordwrap, BurasageWidth, NoDiv;
  char TKin[200];
  char BKin[60];
  char BurasageStr[200];
};
#pragma pack(pop)
static_assert(sizeof(KinsokuRules) == 465, "the line-break block is 465 bytes");
static_assert(offsetof(KinsokuRules, BurasageWidth) == 3, "the width is byte 3");
static_assert(offsetof(KinsokuRules, TKin) == 5, "the lists follow the five bytes");
static_assert(offsetof(KinsokuRules, BKin) == 205, "BKin at 205");
static_assert(offsetof(KinsokuRules, BurasageStr) == 265, "BurasageStr at 265");

// The rules of the environment or of a configuration, and back (a width beyond a byte
// is kept as 4, the widest).
void KinsokuRulesOfEnv(const EnvFields& env, KinsokuRules* rules);
void KinsokuRulesToEnv(const KinsokuRules& rules, EnvFields* env);
void KinsokuRulesOfConfig(const ConfigFields& config, KinsokuRules* rules);
void KinsokuRulesToConfig(const KinsokuRules& rules, ConfigFields* config);
