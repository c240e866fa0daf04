/*
 * Turns a list of 16-bit command numbers, built in or read from the settings, into the TBBUTTON
 * array a ToolbarState owns, and writes that array's commands back. Loading and setting run the
 * same way: clear the markers, allocate a fresh array, then let FillButton shape each entry and
 * raise the markers again. FillButton reads floating, multiLine and searchBoxWidth, so these must
 * be current before a set is loaded.
 */
#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "bars/Toolbar.h"

// The position of a command here is the number of its picture in every image strip.
const uint16_t ToolbarImageTable[TOOLBAR_IMAGE_COUNT] = {
    1,    4,    5,    125,  35,   36,   40,   42,   41,   62,   63,   64,   65,   59,   56,   140,  179,  6,    132,  231,
    3,    7,    8,    9,    10,   12,   11,   178,  224,  133,  134,  20,   23,   24,   33,   34,   170,  171,  185,  186,
    110,  57,   39,   145,  229,  230,  123,  43,   44,   169,  51,   77,   53,   139,  223,  114,  52,   108,  126,  127,
    128,  129,  137,  138,  166,  167,  13,   187,  190,  196,  220,  221,  222,  97,   98,   99,   100,  111,  142,  165,
    112,  130,  131,  61,   120,  226,  227,  69,   70,   71,   72,   73,   74,   75,   76,   146,  147,  148,  149,  150,
    151,  152,  153,  154,  155,  173,  79,   58,   60,   105,  106,  95,   188,  233,  116,  66,   67,   68,   141,  144,
    121,  115,  124,  135,  136,  172,  189,  180,  113,  336,  337,  338,  340,  4100, 4101, 4102, 4103, 4109, 4104, 4105,
    4106, 4107, 202,  181,  2,    344,  341,  375,  374,  366,  380,  381,  382,  406,  461,  465};

// A 0 stands for a separator: entry 3 puts a gap between commands 5 and 35.
const uint16_t DefaultToolbarButtons[TOOLBAR_DEFAULT_COUNT] = {1, 4, 5, 0, 35, 40, 42, 41, 0, 62, 63, 64, 0, 56, 140, 179};

namespace {

const char kGeneralKey[] = "tarnmbar\\General";
const char kBarKey[] = "tarnmbar\\Bar";
constexpr int kFirstMacro = 146, kLastMacro = 155, kFirstUserMenu = 69, kLastUserMenu = 76;

// FillButton only raises these marks, so they are cleared before each fill; otherwise a macro
// button of the previous set would still count.
void ClearMarkers(ToolbarState* state) {
  state->macroButtons = 0;
  state->menuButtons = 0;
  state->searchBoxPosition = 0;
}

// An empty set is a success with no array. Only a failed allocation returns 0, and then the count
// is 0 too, so loops over the buttons do nothing.
int AllocateButtons(ToolbarState* state, int count) {
  FreeToolbarButtons(state);
  if (count <= 0) return 1;
  // LPTR asks for zeroed memory, and FillButton relies on it for the fields it leaves alone.
  state->buttons = static_cast<TBBUTTON*>(TW_ALLOC(LPTR, static_cast<uint32_t>(sizeof(TBBUTTON) * count)));
  if (!state->buttons) return 0;
  state->buttonCount = count;
  return 1;
}

void FillButton(ToolbarState* state, int index, int command) {
  TBBUTTON& b = state->buttons[index];
  b.fsState = TBSTATE_ENABLED;
  // idCommand stays 0, so a saved separator comes back as one.
  if (command == 0) {
    b.fsStyle = BTNS_SEP;
    return;
  }
  b.idCommand = command;
  if (command == TOOLBAR_SEARCH_BOX_COMMAND) {
    // A separator as wide as the box placed over it; a floating or wrapping bar has no box.
    b.fsStyle = BTNS_SEP;
    b.iBitmap = state->floating || state->multiLine ? 0 : state->searchBoxWidth;
    // Kept one higher than the index, so that 0 can mean no search box: a box at index 4 is stored
    // as 5. The first one counts if the command occurs twice.
    if (!state->searchBoxPosition) state->searchBoxPosition = index + 1;
    return;
  }
  b.fsStyle = BTNS_AUTOSIZE;
  b.iBitmap = ToolbarImagePosition(command);
  if (command >= kFirstMacro && command <= kLastMacro) state->macroButtons = 1;
  if (command >= kFirstUserMenu && command <= kLastUserMenu) state->menuButtons = 1;
}

}  // namespace

// Command 125 is the fourth entry and gives 3; a command without a picture gives -1.
int ToolbarImagePosition(int command) {
  for (int i = 0; i < TOOLBAR_IMAGE_COUNT; ++i)
    if (ToolbarImageTable[i] == command) return i;
  return -1;
}

void FreeToolbarButtons(ToolbarState* state) {
  if (state->buttons) TW_FREE(state->buttons);
  state->buttons = nullptr;
  state->buttonCount = 0;
}

int ToolbarSetCommands(ToolbarState* state, const uint16_t* commands, int count) {
  if (count > TOOLBAR_MAX_BUTTONS) count = TOOLBAR_MAX_BUTTONS;
  ClearMarkers(state);
  if (!AllocateButtons(state, count)) return 0;
  for (int i = 0; i < state->buttonCount; ++i) FillButton(state, i, commands[i]);
  return 1;
}

void ToolbarLoadDefaultSet(ToolbarState* state) {
  ToolbarSetCommands(state, DefaultToolbarButtons, TOOLBAR_DEFAULT_COUNT);
}

// Without the General key or a BarSelect value the default set is used: the missing value reads as
// 0xFFFFFFFF, which becomes -1. BarSelect 2 reads "tarnmbar\Bar2", and a missing Button value
// there becomes a separator.
void ToolbarLoadSettings(ToolbarState* state) {
  HKEY general = OpenSettingsKey(kGeneralKey, 0);
  if (!general) {
    ToolbarLoadDefaultSet(state);
    return;
  }
  const int set = static_cast<int>(QuerySettingDword(general, "BarSelect", 0xFFFFFFFF));
  CloseSettingsKey(general);
  if (set == -1) {
    ToolbarLoadDefaultSet(state);
    return;
  }
  char name[64];
  snprintf(name, sizeof name, "%s%d", kBarKey, set);
  HKEY bar = OpenSettingsKey(name, 0);
  DWORD sum = QuerySettingDword(bar, "Sum", 0);
  if (sum >= TOOLBAR_MAX_BUTTONS) sum = TOOLBAR_MAX_BUTTONS;  // negative values too, read unsigned
  ClearMarkers(state);
  if (AllocateButtons(state, static_cast<int>(sum))) {
    for (int i = 0; i < state->buttonCount; ++i) {
      char value[32];
      snprintf(value, sizeof value, "%s%d", "Button", i);
      FillButton(state, i, static_cast<int>(QuerySettingDword(bar, value, 0)));
    }
  }
  CloseSettingsKey(bar);
}

// Button values beyond the new Sum are not removed from the key; loading stops at Sum and does not
// read them.
void ToolbarSaveSettings(ToolbarState* state, int set) {
  HKEY general = OpenSettingsKey(kGeneralKey, 1);
  WriteSettingDword(general, "BarSelect", static_cast<DWORD>(set));
  CloseSettingsKey(general);
  char name[64];
  snprintf(name, sizeof name, "%s%d", kBarKey, set);
  HKEY bar = OpenSettingsKey(name, 1);
  WriteSettingDword(bar, "Sum", static_cast<DWORD>(state->buttonCount));
  for (int i = 0; i < state->buttonCount; ++i) {
    char value[32];
    snprintf(value, sizeof value, "%s%d", "Button", i);
    // The command alone is stored; FillButton derives style, picture and width again on loading.
    WriteSettingDword(bar, value, static_cast<DWORD>(state->buttons[i].idCommand));
  }
  CloseSettingsKey(bar);
}
