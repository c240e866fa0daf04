// The character count of the document or the selection, its sum under the rule word, and
// the "Count characters" dialog (command 444).
#include "window/CharCount.h"

#include <stdio.h>
#include <string.h>

#include "shell/EditorInstance.h"
#include "config/CommandNumbers.h"
#include "platform/WindowUtil.h"
#include "text/CharClass.h"
#include "text/TextStore.h"
#include "window/BarMenu.h"
#include "window/DispatchSelection.h"
#include "window/StatusBarText.h"
#include "shell/DialogRunners.h"

namespace {

enum { kFull, kHalf, kFullSpace, kHalfSpace, kTab, kLineEnd, kClasses };

// Keyboard, mouse, sent messages and raw input: what stops an interruptible count.
constexpr UINT kInputWaiting = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_SENDMESSAGE | QS_RAWINPUT;
constexpr uint32_t kRowsBetweenLooks = 100;
constexpr uint32_t kRuleDigits = 0x00FFFFFF;   // the six class digits; the word's top byte is the store's

constexpr uint32_t Digit(uint32_t rules, int cls) { return (rules >> (4 * cls)) & 0xF; }

// One row's bytes [p, end) into the six counters.
void CountBytes(const CText* text, const char* p, const char* end, uint32_t c[kClasses]) {
  while (p < end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b == ESCAPE_LEAD && EscapeAt(p, end)) {
      if (IsEscapeSurrogatePair(p, end)) {
        ++c[kFull];
        p += 2 * ESCAPE_CHAR_BYTES;
      } else {
        ++c[IsEscapeWide(p) ? kFull : kHalf];
        p += ESCAPE_CHAR_BYTES;
      }
      continue;
    }
    if (IsLeadByte(text, b) && end - p >= 2) {
      ++c[b == 0x81 && static_cast<unsigned char>(p[1]) == 0x40 ? kFullSpace : kFull];
      p += 2;
      continue;
    }
    ++c[b == ' ' ? kHalfSpace : b == '\t' ? kTab : kHalf];
    ++p;
  }
}

// --- dialog 266 -------------------------------------------------------------------------------------

// The radio buttons of one class: those that stand for a digit, and the one for any other.
struct RadioChoice {
  int id;
  uint32_t digit;
};
struct ClassRadios {
  int cls;
  int otherwise;          // "1 count"
  RadioChoice choices[2];
  int countLabel;         // the class's counter
};
constexpr ClassRadios kRadios[kClasses] = {
    {kFull, 2063, {{2062, 1}, {0, 0}}, 2080},
    {kHalf, 2064, {{2213, 3}, {0, 0}}, 2081},
    {kFullSpace, 2051, {{2065, 1}, {2052, 2}}, 2082},
    {kHalfSpace, 2054, {{2214, 3}, {2055, 2}}, 2083},
    {kTab, 2056, {{2066, 3}, {2057, 2}}, 2084},
    {kLineEnd, 2059, {{2058, 1}, {2060, 2}}, 2085},
};
constexpr int kTotal = 2061;
constexpr int kReset = 1007;

void CheckRadiosFor(HWND dialog, uint32_t rules) {
  for (const ClassRadios& r : kRadios) {
    int checked = r.otherwise;
    for (const RadioChoice& c : r.choices)
      if (c.id && Digit(rules, r.cls) == c.digit) checked = c.id;
    CheckDlgButton(dialog, r.otherwise, checked == r.otherwise ? BST_CHECKED : BST_UNCHECKED);
    for (const RadioChoice& c : r.choices)
      if (c.id) CheckDlgButton(dialog, c.id, checked == c.id ? BST_CHECKED : BST_UNCHECKED);
  }
}

uint32_t RulesFromRadios(HWND dialog) {
  uint32_t rules = 0;
  for (const ClassRadios& r : kRadios)
    for (const RadioChoice& c : r.choices)
      if (c.id && IsDlgButtonChecked(dialog, c.id) == BST_CHECKED) rules |= c.digit << (4 * r.cls);
  return rules;
}

void ShowTotal(HWND dialog, TextStats* stats) {
  stats->rules = (stats->rules & ~kRuleDigits) | RulesFromRadios(dialog);
  SetDlgItemNumber(dialog, kTotal, SumTextStats(stats), 1);
}

void ShowCounters(HWND dialog, const TextStats* stats) {
  const uint32_t counts[kClasses] = {stats->fullWidth, stats->halfWidth, stats->fullSpace,
                                     stats->halfSpace, stats->tabs,      stats->lineEnds};
  for (const ClassRadios& r : kRadios) SetDlgItemNumber(dialog, r.countLabel, counts[r.cls], 1);
}

bool IsRadio(int id) {
  for (const ClassRadios& r : kRadios) {
    if (id == r.otherwise) return true;
    for (const RadioChoice& c : r.choices)
      if (c.id && id == c.id) return true;
  }
  return false;
}

}  // namespace

uint32_t CountRulesOf(EditorInstance* instance) {
  uint32_t rules;
  memcpy(&rules, instance->config.live.fields.env.ExEnv2 + 10, sizeof rules);
  return rules & kRuleDigits ? rules : kDefaultCountRules;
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
    if (!SelectionEnds(instance, &r0, &c0, &r1, &c1)) return 0;
  }
  uint32_t c[kClasses] = {};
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
    if (row != r1 && (store->rows[row].flags & ROW_LINE_END)) ++c[kLineEnd];
  }
  stats->fullWidth = c[kFull];
  stats->halfWidth = c[kHalf];
  stats->fullSpace = c[kFullSpace];
  stats->halfSpace = c[kHalfSpace];
  stats->tabs = c[kTab];
  stats->lineEnds = c[kLineEnd];
  return 1;
}

int64_t SumTextStats(const TextStats* stats) {
  const uint32_t counts[kClasses] = {stats->fullWidth, stats->halfWidth, stats->fullSpace,
                                     stats->halfSpace, stats->tabs,      stats->lineEnds};
  // Only half-width characters, half-width spaces and tabs can be worth a half.
  const bool halvable[kClasses] = {false, true, false, true, true, false};
  int64_t whole = 0, halves = 0;
  for (int cls = 0; cls < kClasses; ++cls) {
    const uint32_t d = Digit(stats->rules, cls);
    if (d == 1) whole += 2 * static_cast<int64_t>(counts[cls]);
    else if (d == 2) continue;
    else if (d == 3 && halvable[cls]) halves += counts[cls];
    else whole += counts[cls];
  }
  return whole + (halves + 1) / 2;
}

void ForgetCountResume(EditorInstance* instance) { instance->charCountResume.valid = 0; }

void SetDlgItemNumber(HWND dialog, int control, int64_t value, int grouped) {
  char text[40];
  if (grouped) GroupDigits(value, text, sizeof text);
  else snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  SetDlgItemTextA(dialog, control, text);
}

int64_t GetDlgItemDigits(HWND dialog, int control) {
  char text[101] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  int64_t value = 0;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9') value = value * 10 + (*p - '0');
  return value;
}

INT_PTR CALLBACK CharCountDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TextStats* stats = reinterpret_cast<TextStats*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      stats = reinterpret_cast<TextStats*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Opened from a click on a bar: where the click was.
      if (stats->instance && stats->instance->statusBar.clickHandling) PlaceWindowAtCursor(dialog);
      // A box selection counts nothing: the counters stay as they came.
      if (stats->instance) CountTextStats(stats->instance, stats, 1, 0);
      ShowCounters(dialog, stats);
      CheckRadiosFor(dialog, stats->rules);
      ShowTotal(dialog, stats);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!stats) break;
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      if (id == kReset) {
        CheckRadiosFor(dialog, kDefaultCountRules);
        ShowTotal(dialog, stats);
        return TRUE;
      }
      if (IsRadio(id) && HIWORD(wParam) == BN_CLICKED) {
        ShowTotal(dialog, stats);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

void ShowCharCountDialog(EditorInstance* instance, HWND owner) {
  const uint32_t before = CountRulesOf(instance);
  TextStats stats = {};
  stats.instance = instance;
  stats.rules = before;
  const INT_PTR answer =
      AppDialogBoxOwnerParamW(instance, 266, owner, CharCountDialogProc, reinterpret_cast<LPARAM>(&stats));
  if (answer != IDOK || (stats.rules & kRuleDigits) == (before & kRuleDigits)) return;
  memcpy(instance->config.live.fields.env.ExEnv2 + 10, &stats.rules, sizeof stats.rules);
  ApplyEnvironmentChange(instance);
}

int RunCharCountCommand(EditorInstance* instance, uint16_t command) {
  if (command != CMD_COUNT_CHARACTERS) return 0;
  // A box has no count.
  if (instance->edit.selection == 2) MessageBeep(MB_OK);
  else ShowCharCountDialog(instance, instance->hwndFrame);
  return 1;
}
