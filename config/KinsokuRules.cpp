/*
 * Copies line-break rules between the packed KinsokuRules block and the environment or
 * configuration record; one template pair serves both records because their fields share names.
 */
#include "config/KinsokuRules.h"

#include <string.h>

namespace {

template <typename Fields>
void Take(const Fields& f, KinsokuRules* r) {
  r->Burasage = f.Burasage;
  r->CRBurasage = f.CRBurasage;
  r->Wordwrap = f.Wordwrap;
  // A width of -1 or 256 does not fit the byte and becomes 4; 0 to 255 pass unchanged, so 2 or 4
  // is not enforced here.
  r->BurasageWidth = static_cast<uint8_t>(f.BurasageWidth < 0 || f.BurasageWidth > 255 ? 4 : f.BurasageWidth);
  r->NoDiv = f.NoDiv;
  static_assert(sizeof f.TKin == sizeof r->TKin && sizeof f.BKin == sizeof r->BKin &&
                    sizeof f.BurasageStr == sizeof r->BurasageStr,
                "the record's lists are the block's");
  memcpy(r->TKin, f.TKin, sizeof r->TKin);
  memcpy(r->BKin, f.BKin, sizeof r->BKin);
  memcpy(r->BurasageStr, f.BurasageStr, sizeof r->BurasageStr);
}

template <typename Fields>
void Give(const KinsokuRules& r, Fields* f) {
  f->Burasage = r.Burasage;
  f->CRBurasage = r.CRBurasage;
  f->Wordwrap = r.Wordwrap;
  f->BurasageWidth = r.BurasageWidth;
  f->NoDiv = r.NoDiv;
  // Whole arrays are copied, which needs equal lengths; the assertion in Take checks them for both
  // record types.
  memcpy(f->TKin, r.TKin, sizeof f->TKin);
  memcpy(f->BKin, r.BKin, sizeof f->BKin);
  memcpy(f->BurasageStr, r.BurasageStr, sizeof f->BurasageStr);
  // The lists are texts: a block from elsewhere ends each within its field.
  f->TKin[sizeof f->TKin - 1] = 0;
  // Only this direction terminates the lists, so at most 199, 59 and 199 bytes of text survive.
  f->BKin[sizeof f->BKin - 1] = 0;
  f->BurasageStr[sizeof f->BurasageStr - 1] = 0;
}

}  // namespace

void KinsokuRulesOfEnv(const EnvFields& env, KinsokuRules* rules) { Take(env, rules); }
void KinsokuRulesToEnv(const KinsokuRules& rules, EnvFields* env) { Give(rules, env); }
void KinsokuRulesOfConfig(const ConfigFields& config, KinsokuRules* rules) { Take(config, rules); }
void KinsokuRulesToConfig(const KinsokuRules& rules, ConfigFields* config) { Give(rules, config); }
