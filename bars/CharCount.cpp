// The character count of the document or the selection and its sum under the rule word.
#include "bars/CharCount.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "text/CharClass.h"
#include "text/TextStore.h"
#include "edit/Edit.h"

namespace {

// Keyboard, mouse, sent messages and raw input: what stops an interruptible count.
constexpr UINT kInputWaiting = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_SENDMESSAGE | QS_RAWINPUT;
constexpr uint32_t kRowsBetweenLooks = 100;

// One row's bytes [p, end) into the six counters.
void CountBytes(const CText* text, const char* p, const char* end, uint32_t c[COUNT_CLASSES]) {
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b == ESCAPE_LEAD && EscapeAt(p, end)) {
      if (IsEscapeSurrogatePair(p, end)) {
        ++c[COUNT_FULL];
        p += 2 * ESCAPE_CHAR_BYTES;
      } else {
        ++c[IsEscapeWide(p) ? COUNT_FULL : COUNT_HALF];
        p += ESCAPE_CHAR_BYTES;
      }
      continue;
    }
    if (IsLeadByte(text, b) && end - p >= 2) {
      ++c[b == 0x81 && static_cast<unsigned char>(p[1]) == 0x40 ? COUNT_FULL_SPACE : COUNT_FULL];
      p += 2;
      continue;
    }
    ++c[b == ' ' ? COUNT_HALF_SPACE : b == '\t' ? COUNT_TAB : COUNT_HALF];
    ++p;
  }
}

}  // namespace

uint32_t CountRulesOf(EditorInstance* instance) {
  uint32_t rules;
  memcpy(&rules, instance->config.live.fields.env.ExEnv2 + 10, sizeof rules);
  return rules & kCountRuleDigits ? rules : kDefaultCountRules;
}

int CountTextStats(EditorInstance* instance, TextStats* stats, int selectionMode, int interruptible) {
  CText* text = &instance->doc.text;
  TextPageStore* store = text->store;
  if (!store || store->rowCount == 0) return 0;
  uint32_t r0 = 0, r1 = store->lastRow;
  int32_t c0 = 0, c1 = 0x7FFFFFFF;
  selectionMode = selectionMode && instance->edit.selection;
  if (selectionMode) {
    if (instance->edit.selection == 2) return 0;
    if (!EditSelectionRange(&instance->editing, &r0, &c0, &r1, &c1)) return 0;
  }
  uint32_t c[COUNT_CLASSES] = {};
  uint32_t row = r0;
  CharCountResume* resume = &instance->charCountResume;
  if (interruptible && resume->valid && resume->selectionMode == selectionMode && resume->startRow == r0 &&
      resume->startColumn == c0 && resume->endRow == r1 && resume->endColumn == c1 && resume->nextRow <= r1) {
    memcpy(c, resume->counts, sizeof c);
    row = resume->nextRow;
    resume->valid = 0;
  }
  const uint32_t first = row;
  for (; row <= r1 && row <= store->lastRow; ++row) {
    if (interruptible && row != first && (row - first) % kRowsBetweenLooks == 0 &&
        HIWORD(GetQueueStatus(kInputWaiting))) {
      *resume = {1, selectionMode, r0, r1, c0, c1, row, {}};
      memcpy(resume->counts, c, sizeof c);
      return 0;
    }
    if (!(store->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(store, row)) return 0;
    int32_t length = static_cast<int32_t>(RowLength(&store->rows[row]));
    // The last row ends in the store's end-of-file marker, never counted.
    if (row == store->lastRow) length = length >= 5 ? length - 5 : 0;
    // A resumed count starts at column 0: its row lies past the range's first one.
    const int32_t from = row == r0 ? c0 : 0;
    const int32_t to = row == r1 && c1 < length ? c1 : length;
    const char* bytes = RowBytes(store, row);
    if (to > from) CountBytes(text, bytes + from, bytes + to, c);
    if (row != r1 && (store->rows[row].flags & ROW_LINE_END)) ++c[COUNT_LINE_END];
  }
  stats->fullWidth = c[COUNT_FULL];
  stats->halfWidth = c[COUNT_HALF];
  stats->fullSpace = c[COUNT_FULL_SPACE];
  stats->halfSpace = c[COUNT_HALF_SPACE];
  stats->tabs = c[COUNT_TAB];
  stats->lineEnds = c[COUNT_LINE_END];
  return 1;
}

int64_t SumTextStats(const TextStats* stats) {
  const uint32_t counts[COUNT_CLASSES] = {stats->fullWidth, stats->halfWidth, stats->fullSpace,
                                         stats->halfSpace, stats->tabs,      stats->lineEnds};
  // Only half-width characters, half-width spaces and tabs can be worth a half.
  const bool halvable[COUNT_CLASSES] = {false, true, false, true, true, false};
  int64_t whole = 0, halves = 0;
  for (int cls = 0; cls < COUNT_CLASSES; ++cls) {
    const uint32_t d = CountRuleDigit(stats->rules, cls);
    if (d == 1) whole += 2 * static_cast<int64_t>(counts[cls]);
    else if (d == 2) continue;
    else if (d == 3 && halvable[cls]) halves += counts[cls];
    else whole += counts[cls];
  }
  return whole + (halves + 1) / 2;
}

void ForgetCountResume(EditorInstance* instance) { instance->charCountResume.valid = 0; }
