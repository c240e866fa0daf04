#include "bars/CharCountDialog.h"

#include <stdio.h>
#include <string.h>

#include "bars/BarMenu.h"
#include "bars/CharCount.h"
#include "bars/StatusBarText.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "config/CommandNumbers.h"
#include "platform/WindowUtil.h"

namespace {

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
constexpr ClassRadios kRadios[COUNT_CLASSES] = {
    {COUNT_FULL, 2063, {{2062, 1}, {0, 0}}, 2080},
    {COUNT_HALF, 2064, {{2213, 3}, {0, 0}}, 2081},
    {COUNT_FULL_SPACE, 2051, {{2065, 1}, {2052, 2}}, 2082},
    {COUNT_HALF_SPACE, 2054, {{2214, 3}, {2055, 2}}, 2083},
    {COUNT_TAB, 2056, {{2066, 3}, {2057, 2}}, 2084},
    {COUNT_LINE_END, 2059, {{2058, 1}, {2060, 2}}, 2085},
};
constexpr int kTotal = 2061;
constexpr int kReset = 1007;

void CheckRadiosFor(HWND dialog, uint32_t rules) {
  for (const ClassRadios& r : kRadios) {
    int checked = r.otherwise;
    for (const RadioChoice& c : r.choices)
      if (c.id && CountRuleDigit(rules, r.cls) == c.digit) checked = c.id;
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
  stats->rules = (stats->rules & ~kCountRuleDigits) | RulesFromRadios(dialog);
  SetDlgItemNumber(dialog, kTotal, SumTextStats(stats), 1);
}

void ShowCounters(HWND dialog, const TextStats* stats) {
  const uint32_t counts[COUNT_CLASSES] = {stats->fullWidth, stats->halfWidth, stats->fullSpace,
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
  if (answer != IDOK || (stats.rules & kCountRuleDigits) == (before & kCountRuleDigits)) return;
  memcpy(instance->config.live.fields.env.ExEnv2 + 10, &stats.rules, sizeof stats.rules);
  ApplyEnvironmentChange(instance);
}

int RunCharCountCommand(EditorInstance* instance, uint16_t command) {
  if (command != CMD_COUNT_CHARACTERS) return COMMAND_NOT_MINE;
  // A box has no count.
  if (instance->edit.selection == 2) MessageBeep(MB_OK);
  else ShowCharCountDialog(instance, instance->hwndFrame);
  return 1;
}
