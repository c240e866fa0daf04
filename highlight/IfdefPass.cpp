// C with the parts that the user's symbol lists declare inactive shown as disabled.
// State byte: bit 0 inside "/* */", bit 1 inactive text, bit 2 the current branch is
// the one decided active, bits 3-7 the depth of tracked conditional groups.
#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

constexpr uint32_t kComment = 1, kInactive = 2, kDecided = 4, kDepthStep = 8, kMaxDepth = 31;

// A stored list is used only when it ends in its empty string inside the block.
const char* ListOf(const SizedBlock& b) {
  if (!b.data || b.size == 0) return nullptr;
  if (b.data[b.size - 1] != 0) return nullptr;
  if (b.size >= 2 && b.data[b.size - 2] != 0) return nullptr;
  return b.data;
}

struct Lists {
  const char* defines;
  const char* definesInvalid;
  const char* ifvalue;
  const char* ifvalueInvalid;
};

enum Verdict { UNKNOWN, ACTIVE, INACTIVE };

struct Eval {
  Verdict verdict = UNKNOWN;
  int cls = 0;          // //color:N class of the match that decided
  const char* at = nullptr;
  int length = 0;
};

// A match in the "yes" list decides for the text, unless that list holds "//all" and
// the "no" list names it; then a match in the "no" list decides against it.
void Decide(Eval* e, int rYes, const DefinedMatch& mYes, int rNo, const DefinedMatch& mNo) {
  if (rYes == 1 || (rYes == 2 && rNo != 1)) {
    e->verdict = ACTIVE;
    e->cls = mYes.cls;
    e->length = rYes == 1 ? mYes.length : 0;
  } else if (rNo >= 1) {
    e->verdict = INACTIVE;
    e->cls = mNo.cls;
    e->length = rNo == 1 ? mNo.length : 0;
  }
}

Eval EvalDefined(CText* t, const char* p, const char* end, const char* yes, const char* no) {
  Eval e;
  while (p < end && (unsigned char)*p <= 0x20) p++;
  DefinedMatch mYes, mNo;
  int rYes = MatchDefinedSymbol(t, p, end, yes, &mYes);
  int rNo = MatchDefinedSymbol(t, p, end, no, &mNo);
  e.at = p;
  Decide(&e, rYes, mYes, rNo, mNo);
  return e;
}

Eval EvalIf(const char* p, const char* end, const Lists& l) {
  Eval e;
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  e.at = p;
  auto literal = [&](char digit) {
    return p < end && *p == digit && (p + 1 == end || p[1] == ' ' || p[1] == '\t' || p[1] == '/');
  };
  if (literal('1')) {
    e.verdict = ACTIVE;
    return e;
  }
  if (literal('0')) {
    e.verdict = INACTIVE;
    return e;
  }
  DefinedMatch mYes, mNo;
  int rYes = MatchIfExpression(p, end, l.ifvalue, &mYes);
  int rNo = MatchIfExpression(p, end, l.ifvalueInvalid, &mNo);
  Decide(&e, rYes, mYes, rNo, mNo);
  return e;
}

// Start states of earlier lines, nearest first.
struct LookBack {
  CText* t;
  uint32_t row;
  bool Next(uint32_t* state) {
    if (row == 0) return false;
    row = FirstRowOfLine(t, row - 1);
    uint32_t f = t->rows[row].flags;
    if (!(f & ROW_COLOR_VALID)) return false;
    *state = RowStateByte(f);
    return true;
  }
};

// Within the group at depth d (the current line starts in `state`): whether a branch was
// decided active, and whether the line that opened the group began inactive.
void ExamineGroup(CText* t, uint32_t firstRow, uint32_t state, uint32_t d, bool* activeSeen, bool* openerInactive) {
  *activeSeen = state == d * kDepthStep + kDecided;
  *openerInactive = false;
  LookBack back{t, firstRow};
  uint32_t s;
  while (back.Next(&s)) {
    if ((s >> 3) < d) {
      *openerInactive = (s & kInactive) != 0;
      return;
    }
    if (s == d * kDepthStep + kDecided) *activeSeen = true;
  }
}

uint32_t Open(uint32_t d, Verdict v) {
  uint32_t base = (d + 1) * kDepthStep;
  return v == ACTIVE ? base | kDecided : v == INACTIVE ? base | kInactive : base;
}

}  // namespace

uint32_t CIfdefLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                        uint32_t firstRow) {
  CText* t = view->text;
  const SettingsRecord* r = view->settings;
  Lists lists{ListOf(r->defines), ListOf(r->definesInvalid), ListOf(r->ifvalue), ListOf(r->ifvalueInvalid)};
  auto color = [&](int cls, const char* from, const char* to) {
    if (line && to > from) AddColorRange(line, cls, (int32_t)(from - text), (int32_t)(to - text));
  };
  auto step = [&](const char* p) { return (IsLeadByte(t, (unsigned char)*p) && p + 1 < end) ? 2 : 1; };
  bool scanComments = line || memchr(text, '/', (size_t)(end - text));
  uint32_t d = state >> 3;
  bool startInactive = (state & kInactive) != 0;

  // Where the line's own text begins: after a comment carried over from the line before.
  const char* p = text;
  const char* leadEnd = nullptr;
  if ((state & kComment) && scanComments) {
    const char* q = FindText(t, p, end, "*/");
    if (!q) {
      color(startInactive ? CLASS_IFDEF_DISABLED : CLASS_COMMENT, text, end);
      return state;
    }
    leadEnd = q + 2;
    p = leadEnd;
  } else if (state & kComment) {
    return state;   // no "/" on the line: the comment goes on
  }
  const char* q = p;
  while (q < end && (*q == ' ' || *q == '\t')) q++;

  uint32_t ns = state & ~kComment;
  bool directive = false;
  Eval decided;
  if (q < end && *q == '#') {
    const char* w = q + 1;
    while (w < end && (*w == ' ' || *w == '\t')) w++;
    static const struct {
      const char* word;
      int length;
    } words[] = {{"ifdef", 5}, {"ifndef", 6}, {"if", 2}, {"elif", 4}, {"else", 4}, {"endif", 5}};
    int which = -1;
    for (int i = 0; i < 6 && which < 0; i++)
      if (MatchWordAt(t, w, end, words[i].word, words[i].length)) which = i;
    const char* arg = which >= 0 ? w + words[which].length : w;
    // A directive whose result the row table already holds is not evaluated again.
    bool reuse = false;
    if (which >= 0 && line && d > 0 && !view->ifdefListColored) {
      uint32_t next = firstRow;
      NextLineStartRow(t, &next);
      if (next <= LastRowIndex(t) && (t->rows[next].flags & ROW_COLOR_VALID)) {
        ns = (RowStateByte(t->rows[next].flags)) & ~kComment;
        reuse = true;
        directive = true;
      }
    }
    if (which >= 0 && !reuse) {
      directive = true;
      bool opening = which <= 2;
      if (opening && d >= kMaxDepth) {
        // The state byte holds no deeper group: this one is not tracked.
      } else if (opening && startInactive) {
        ns = (d + 1) * kDepthStep | kInactive;
      } else if (which == 0 || which == 1) {
        decided = which == 0 ? EvalDefined(t, arg, end, lists.defines, lists.definesInvalid)
                             : EvalDefined(t, arg, end, lists.definesInvalid, lists.defines);
        if (decided.verdict != UNKNOWN || d > 0) ns = Open(d, decided.verdict);
      } else if (which == 2 || (which == 3 && d == 0)) {
        decided = EvalIf(arg, end, lists);
        if (decided.verdict != UNKNOWN || d > 0) ns = Open(d, decided.verdict);
      } else if (which == 3 || which == 4) {
        bool activeSeen, openerInactive;
        ExamineGroup(t, firstRow, state, d, &activeSeen, &openerInactive);
        if (openerInactive) {
          // the state stays
        } else if (activeSeen) {
          ns = d * kDepthStep | kInactive;
        } else if (which == 4) {
          ns = d * kDepthStep;
        } else {
          decided = EvalIf(arg, end, lists);
          ns = Open(d - 1, decided.verdict);
        }
      } else if (which == 5 && d > 0) {
        uint32_t nd = d - 1;
        ns = nd * kDepthStep;
        if (nd > 0) {
          LookBack back{t, firstRow};
          uint32_t s = state;
          bool found = (s >> 3) <= nd;
          while (!found && back.Next(&s)) found = (s >> 3) <= nd;
          if (found) ns |= s & kInactive;
        }
      }
      if (decided.cls && decided.length > 0) {
        color(decided.cls, decided.at, decided.at + decided.length);
        view->ifdefListColored = 1;
      }
    }
  }

  bool inactive = directive ? (startInactive && (ns & kInactive)) : startInactive;
  if (leadEnd) color(inactive ? CLASS_IFDEF_DISABLED : CLASS_COMMENT, text, leadEnd);
  if (inactive) color(CLASS_IFDEF_DISABLED, p, end);
  if (!scanComments) return ns;
  uint32_t commentOpen = 0;
  for (const char* c = p; c < end;) {
    if (c[0] == '/' && c + 1 < end && c[1] == '*') {
      const char* e = FindText(t, c + 2, end, "*/");
      if (!e) {
        color(inactive ? CLASS_IFDEF_DISABLED : CLASS_COMMENT, c, end);
        commentOpen = kComment;
        break;
      }
      color(inactive ? CLASS_IFDEF_DISABLED : CLASS_COMMENT, c, e + 2);
      c = e + 2;
      continue;
    }
    if (c[0] == '/' && c + 1 < end && c[1] == '/') {
      color(inactive ? CLASS_IFDEF_DISABLED : CLASS_COMMENT, c, end);
      break;
    }
    if (*c == '"' || *c == '\'') {
      const char* e = SkipQuotedString(c, end, *c, t, nullptr);
      if (!inactive) color(CLASS_STRING, c, e);
      c = e;
      continue;
    }
    c += step(c);
  }
  return ns | commentOpen;
}
