/*
 * Runs the paged tab mode dialog, whose four pages translate between controls and the packed words
 * and bytes of the live environment record. The page procedures hand their messages to RunEnvPage
 * with a table of load, store, reset, command and veto routines. Loading decodes the record into
 * controls, resetting touches the controls and the page's font copy, and storing encodes the
 * controls back. After OK, OpenTabModeDialog saves the settings, applies them and then notifies
 * the other editors. Two changes go out earlier, from the store routines: the tab orders with the
 * separate-tab cases, and the tab mode itself.
 */
#include "dialogs/TabModeDialog.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Before any header that brings the common dialogs in without the print dialog's interfaces.
#include "platform/LateBound.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/FontChooser.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "files/HistoryCombo.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "platform/WindowUtil.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"

namespace {

// Returns a reference, so the store routines' assignments land directly in the record, with no
// copying back afterwards.
EnvFields& Env(SettingsContext* context) { return LiveSettings(context)->fields.env; }

// The bits of "TabEdit" the pages edit. Several mean "off" when set: the stored word keeps
// the old default of zero meaning "everything on".
enum : uint32_t {
  TE_BUTTON_TYPE = 1u << 1,
  TE_NO_ALL_CLOSE = 1u << 2,
  TE_NO_CLOSE_ON_CLOSE_FILE = 1u << 3,
  TE_NO_MINI_CLOSE = 1u << 4,
  TE_NO_AUTO_SIZE = 1u << 11,
  TE_NO_ICON = 1u << 12,
  TE_MULTI_LINE = 1u << 15,
  TE_CLOSE_MESSAGE = 1u << 24,
  TE_AUTO_HIDE = 1u << 31,
};
// The multi-bit fields sit between the single flags: 5-7 active after close, 8-10 new tab, 13-14
// new window, 16-23 fixed width, 25-26 close kind and 28-30 position. A new flag must stay clear
// of these ranges.
constexpr int kActiveAfterShift = 5, kNewTabShift = 8, kNewWindowShift = 13, kFixedWidthShift = 16,
              kCloseKindShift = 25, kPositionShift = 28;
// Both the stored value and the row of combo 1504 ("Always new window"), so that combo's row order
// must not change.
constexpr uint32_t kNewWindowAlways = 2;
// "TabEditEx" (first word): drawing style, update mark, thumbnails and the drag.
constexpr uint32_t kExStyleMask = 0xFF, kExMarkShift = 8, kExMarkMask = 0xF00, kExNoThumbnails = 1u << 12,
                   kExNoInactiveDrag = 1u << 13;
// "TabEditEx2": the separate-tab cases, the window icon and the Design page's OK mark.
constexpr uint32_t kEx2SeparateBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x40, kEx2IconFollowsTab = 1u << 4,
                   kEx2DesignStored = 1u << 5;
constexpr uint32_t kDefaultDrawColour = 0x40C0FF;
// The width displayed while no fixed width is set. The stored sign for "off" is 0 in the width
// field, not this number.
constexpr int kFixedWidthOff = 157;

// The mask applies after the shift, so it is given unshifted: for 0x00500000, shift 16 and mask
// 0xFF the result is 0x50, which is 80.
uint32_t Field(uint32_t word, int shift, uint32_t mask) { return (word >> shift) & mask; }
// Clears the field before setting it and masks the value, so a value that is too large is cut
// instead of spilling into the neighbouring bits. Position 2 at shift 28 sets 0x20000000 and
// leaves the bits outside 28-30 alone.
void SetField(uint32_t* word, int shift, uint32_t mask, uint32_t value) {
  *word = (*word & ~(mask << shift)) | ((value & mask) << shift);
}
void SetBit(uint32_t* word, uint32_t bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }

// A combo without a selection counts as row 0. The result is therefore not negative and can be
// cast to unsigned when stored.
int Selected(HWND page, int combo) {
  const LRESULT at = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  return at == CB_ERR ? 0 : static_cast<int>(at);
}
void Select(HWND page, int combo, int row) { SendDlgItemMessageW(page, combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0); }

// The combos open their list with Down and show up to 30 rows once filled.
void FillCombo(HWND page, int combo, const char* const* texts) {
  HWND box = GetDlgItem(page, combo);
  SubclassComboDown(box);
  // Emptying first lets a page be loaded again without doubling its rows.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  SendMessageW(box, CB_SETMINVISIBLE, 1, 0);
  AddComboTexts(page, combo, texts);
  SendMessageW(box, CB_SETMINVISIBLE, 30, 0);
}

// --- Design ------------------------------------------------------------------------------------
// The page's font: the face and size the chooser edits until OK takes them.
struct DesignFont {
  // Copied whole in both directions against TabEditFontFace, with the size of the destination each
  // time, so the two arrays must have the same length. An empty face means that no tab font is
  // set.
  char face[32];
  int tenths;
};
// The page window owns this block through DWLP_USER. It is null before the first load, after a
// failed allocation and once WM_DESTROY has freed it, so callers test it.
DesignFont* FontOf(HWND page) { return reinterpret_cast<DesignFont*>(GetWindowLongPtrW(page, DWLP_USER)); }

// The button's text holds the encoded colour as a decimal number; the control itself is the
// storage until OK.
uint32_t SwatchValue(HWND page) { return GetDlgItemInt(page, IDC_TAB_DRAW_COLOR, nullptr, FALSE); }
void SetSwatch(HWND page, uint32_t value) {
  SetDlgItemInt(page, IDC_TAB_DRAW_COLOR, value, FALSE);
  // The button is drawn through WM_DRAWITEM, so the new number becomes visible as a colour when
  // the invalidated area is repainted.
  InvalidateRect(GetDlgItem(page, IDC_TAB_DRAW_COLOR), nullptr, TRUE);
}

// Applies the enabling rules that depend on control id, or the whole set when id is 0, as at the
// end of a load. The rules read the current controls, so these must have their values first.
void DesignEnabling(HWND page, int id) {
  if (id == 0 || id == 1331) EnableItem(page, 1637, IsChecked(page, 1331));
  if (id == 0 || id == 1334)
    for (int c : {1450, 1452, 1451, 1453}) EnableItem(page, c, IsChecked(page, 1334));
  if (id == 0 || id == 1619) EnableItem(page, 1498, IsChecked(page, 1619));
  // Row 2 is "Hide": a bar that is hidden anyway leaves nothing for the auto-hide box to decide.
  if (id == 0 || id == 1655) EnableItem(page, 1981, Selected(page, 1655) != 2);
  if (id == 0 || id == 2049 || id == 2051) {
    const bool drawing = IsChecked(page, 2049);
    EnableItem(page, 2051, drawing);
    const int row = Selected(page, 2051);
    // The swatch needs the drawing box checked and row 0 or 1, "Line" or "Face"; the other styles
    // get no colour choice here.
    ShowEnableDlgItem(page, IDC_TAB_DRAW_COLOR, drawing && (row == 0 || row == 1));
  }
}

void LoadDesignPage(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  const uint32_t t = env.TabEdit;
  SetChecked(page, 1335, !(t & TE_NO_ICON));
  SetChecked(page, 1332, (t & TE_BUTTON_TYPE) != 0);
  const int width = static_cast<int>(Field(t, kFixedWidthShift, 0xFF));
  // A stored 0 means no fixed width. The controls then show 157, so checking box 1334 starts from
  // a usable number.
  SetUpDownRangePos(page, 1452, 32, 255, width > 0 ? width : kFixedWidthOff);
  SetChecked(page, 1334, width > 0);
  SetDlgItemInt(page, 1450, static_cast<UINT>(width > 0 ? width : kFixedWidthOff), FALSE);
  static const char* const kPositions[] = {"Top", "Bottom", "Hide", nullptr};
  FillCombo(page, 1655, kPositions);
  const uint32_t position = Field(t, kPositionShift, 7);
  // The field has three bits but the combo three rows, so stored values 3 to 7 fall back to "Top".
  // The other combos treat values out of range in the same way.
  Select(page, 1655, position > 2 ? 0 : static_cast<int>(position));
  ShowEnableDlgItem(page, 1981, TRUE);
  SetChecked(page, 1981, (t & TE_AUTO_HIDE) != 0);
  static const char* const kCloseKinds[] = {"none", "close button (auto)", "close icon (always)", nullptr};
  FillCombo(page, 1639, kCloseKinds);
  const uint32_t closeKind = Field(t, kCloseKindShift, 3);
  Select(page, 1639, closeKind > 2 ? 0 : static_cast<int>(closeKind));
  static const char* const kOverWidth[] = {"Scroll", "Auto sizing width", "Multi line", nullptr};
  FillCombo(page, 1638, kOverWidth);
  // Multi line wins over the auto-size bit. With neither bit set the row is 1, auto sizing; with
  // TE_NO_AUTO_SIZE alone it is 0, scroll.
  Select(page, 1638, (t & TE_MULTI_LINE) ? 2 : !(t & TE_NO_AUTO_SIZE) ? 1 : 0);
  static const char* const kIcons[] = {"Tarnwick Icon", "Sync to Active Tab", nullptr};
  FillCombo(page, 2280, kIcons);
  // Bit 4 is kEx2IconFollowsTab; its value 0 or 1 serves directly as the row.
  Select(page, 2280, static_cast<int>((env.TabEditEx2 >> 4) & 1));
  DesignFont* font = FontOf(page);
  // A repeated load reuses the block already attached to the page, so it neither leaks nor loses
  // the pointer.
  if (!font) {
    font = static_cast<DesignFont*>(calloc(1, sizeof(DesignFont)));
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(font));
  }
  if (font) {
    memcpy(font->face, env.TabEditFontFace, sizeof font->face);
    // The stored face may fill the array without a terminator, and the chooser and the emptiness
    // test work on it as a string.
    font->face[sizeof font->face - 1] = 0;
    font->tenths = env.TabEditFontSize;
  }
  // There is no separate flag for the font: the box is derived from whether a face name is stored.
  SetChecked(page, 1619, env.TabEditFontFace[0] != 0);
  SetChecked(page, 1331, !(t & TE_NO_ALL_CLOSE));
  SetChecked(page, 1637, (t & TE_CLOSE_MESSAGE) != 0);
  SetChecked(page, 1438, !(t & TE_NO_CLOSE_ON_CLOSE_FILE));
  SetChecked(page, 1439, !(t & TE_NO_MINI_CLOSE));
  for (int id : {2049, 2051, static_cast<int>(IDC_TAB_DRAW_COLOR)}) ShowEnableDlgItem(page, id, TRUE);
  const char* visual = LateIsThemeActive() ? "VisualStyle" : "VisualStyle(Disabled)";
  const char* const styles[] = {"Line", "Face", "Classic", visual, nullptr};
  FillCombo(page, 2051, styles);
  const uint32_t style = env.TabEditExWord & kExStyleMask;
  SetChecked(page, 2049, style != 0);
  // Styles count from 1 because 0 means that drawing is off. Style 2 selects row 1, "Face"; 0 or a
  // value above 4 selects row 0, and for 0 the box above is unchecked.
  Select(page, 2051, style >= 1 && style <= 4 ? static_cast<int>(style) - 1 : 0);
  SetSwatch(page, EncodeSwatchValue(SWATCH_KIND_RGB, env.TabEditExColour));
  for (int id : {2088, 2089}) ShowEnableDlgItem(page, id, TRUE);
  static const char* const kMarks[] = {"* at right", "* at left", "Bold(only owner draw)", nullptr};
  FillCombo(page, 2089, kMarks);
  const uint32_t mark = (env.TabEditExWord & kExMarkMask) >> kExMarkShift;
  Select(page, 2089, mark > 2 ? 0 : static_cast<int>(mark));
  // Must come last, since the rules read the check boxes and combo rows set above.
  DesignEnabling(page, 0);
}

void StoreDesignPage(SettingsContext* context, HWND page) {
  EnvFields& env = Env(context);
  // Starts from the stored word and changes just this page's bits, so the new-tab, new-window and
  // active-after fields of the Order page pass through unchanged.
  uint32_t t = env.TabEdit;
  SetBit(&t, TE_NO_ICON, !IsChecked(page, 1335));
  SetBit(&t, TE_BUTTON_TYPE, IsChecked(page, 1332));
  // Stays 0 when the box is unchecked, which is how "off" is stored. With the box checked, 10
  // becomes 32 and 999 becomes 255: the lower limit keeps an empty or tiny entry from turning into
  // "off", the upper one fits the eight-bit field.
  int width = 0;
  if (IsChecked(page, 1334)) {
    width = GetDlgItemNumber(page, 1450);
    if (width < 32) width = 32;
    if (width > 255) width = 255;
  }
  SetField(&t, kFixedWidthShift, 0xFF, static_cast<uint32_t>(width));
  SetField(&t, kPositionShift, 7, static_cast<uint32_t>(Selected(page, 1655)));
  SetBit(&t, TE_AUTO_HIDE, IsChecked(page, 1981));
  SetField(&t, kCloseKindShift, 3, static_cast<uint32_t>(Selected(page, 1639)));
  const int over = Selected(page, 1638);
  // Row 0 sets just the no-auto-size bit, row 1 clears both bits and row 2 sets both. The load
  // tests the multi-line bit first, so all three rows come back as they were chosen.
  SetBit(&t, TE_NO_AUTO_SIZE, over != 1);
  SetBit(&t, TE_MULTI_LINE, over == 2);
  DesignFont* font = FontOf(page);
  // A checked box with no face chosen counts as no font. The face is then emptied, and the old
  // size stays in the record without effect on this page's check box.
  if (IsChecked(page, 1619) && font && font->face[0]) {
    memcpy(env.TabEditFontFace, font->face, sizeof env.TabEditFontFace);
    env.TabEditFontSize = font->tenths;
  } else {
    env.TabEditFontFace[0] = 0;
  }
  SetBit(&t, TE_NO_ALL_CLOSE, !IsChecked(page, 1331));
  SetBit(&t, TE_CLOSE_MESSAGE, IsChecked(page, 1637));
  SetBit(&t, TE_NO_CLOSE_ON_CLOSE_FILE, !IsChecked(page, 1438));
  SetBit(&t, TE_NO_MINI_CLOSE, !IsChecked(page, 1439));
  env.TabEdit = t;
  const uint32_t style = TabDrawingStyleFromControls(page);
  // Style and mark share this word with the thumbnail and drag bits of the Compatibility page,
  // which the mask preserves. "Face" with "* at left" gives 2 | 0x100, which is 0x102.
  env.TabEditExWord = (env.TabEditExWord & ~(kExStyleMask | kExMarkMask)) | style |
                      (static_cast<uint32_t>(Selected(page, 2089)) << kExMarkShift);
  // With drawing off, the colour goes back to the default instead of keeping what the hidden
  // swatch holds.
  env.TabEditExColour = style ? DecodeSwatchValue(SwatchValue(page)) : kDefaultDrawColour;
  SetBit(&env.TabEditEx2, kEx2IconFollowsTab, Selected(page, 2280) != 0);
  // Set on each store of this page, even if no control was changed.
  env.TabEditEx2 |= kEx2DesignStored;
}

constexpr uint16_t CK = CTRL_DEFAULT_CHECK, CB = CTRL_DEFAULT_COMBO, NUM = CTRL_DEFAULT_NUMBER,
                   NOTE = CTRL_DEFAULT_NOTIFY;
// Values and notifications in working order: a NOTE row names a control whose enabling rule
// DesignCommand runs, and stands after the values that rule reads. Row 2051 is set before NOTE
// 2049, for example, because the swatch rule looks at both. The END row closes the table.
const ControlDefault kDesignReset[] = {
    {CK, 1335, 1}, {CK, 2049, 0}, {CB, 2051, 0}, {NOTE, 2049, 0}, {CK, 1332, 0}, {CB, 2089, 0}, {CK, 1334, 0},
    {NOTE, 1334, 0}, {NUM, 1450, kFixedWidthOff}, {CK, 1619, 0}, {NOTE, 1619, 0}, {CB, 1655, 0}, {NOTE, 1655, 0},
    {CK, 1981, 0}, {CB, 1639, 0}, {CB, 1638, 1}, {CK, 1331, 1}, {NOTE, 1331, 0}, {CK, 1637, 0}, {CK, 1438, 1},
    {CK, 1439, 1}, {CB, 2280, 0}, {CTRL_DEFAULT_END, 0, 0},
};

// Resets the controls and the page's font copy. The live record keeps its values until the page is
// stored, so cancelling still discards the reset.
void ResetDesignPage(SettingsContext*, HWND page) {
  SetSwatch(page, EncodeSwatchValue(SWATCH_KIND_RGB, kDefaultDrawColour));
  if (DesignFont* font = FontOf(page)) {
    font->face[0] = 0;
    font->tenths = 0;
  }
  ApplyControlTable(page, kDesignReset, nullptr);
}

bool DesignCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case 1331: case 1334: case 1619: case 2049:
      DesignEnabling(page, id);
      return true;
    case 1655: case 2051:
      // BN_CLICKED is 0, a code that combo boxes do not use for their own notifications, so
      // accepting it lets a plain notification with code 0 run the rule as well.
      if (code == CBN_SELCHANGE || code == BN_CLICKED) DesignEnabling(page, id);
      return true;
    case 1498: {
      DesignFont* font = FontOf(page);
      if (!font) return true;
      // The chooser gets the addresses of the page's copy, so a chosen font reaches the live
      // record through StoreDesignPage and not before.
      FontChooserDialog(context->instance, page, font->face, &font->tenths);
      return true;
    }
    case IDC_TAB_DRAW_COLOR:
      if (code == BN_CLICKED) SetSwatch(page, ChooseColorDialog(context, page, IDC_TAB_DRAW_COLOR));
      return true;
    default:
      return false;
  }
}

// The file-type configurations colour the tabs only while the tabs are drawn as buttons or
// in the styles "Line" and "Face": losing that is asked about before OK.
bool DesignVeto(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  const uint32_t storedStyle = env.TabEditExWord & kExStyleMask;
  // Compares the stored state with the controls and asks just when colouring would be lost. Going
  // from style 1 to "Classic", style 3, with the button type off asks; a setup that had no
  // colouring before passes silently.
  const bool colouredBefore = (env.TabEdit & TE_BUTTON_TYPE) || storedStyle == 1 || storedStyle == 2;
  const uint32_t style = TabDrawingStyleFromControls(page);
  const bool colouredAfter = IsChecked(page, 1332) || style == 1 || style == 2;
  if (!colouredBefore || colouredAfter) return false;
  // Returning true holds back the OK. "No" is the default button, and any answer other than "Yes"
  // counts as a refusal.
  return AppMessageBox(context->instance, page,
                       "If Tab Drawing is not \"Line\" or \"Face\", Tab-coloring by file-type-config will not work. Are you OK?",
                       nullptr, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES;
}

const EnvPageRoutines kDesignRoutines = {LoadDesignPage, StoreDesignPage, ResetDesignPage, DesignCommand, DesignVeto,
                                         nullptr, nullptr};

INT_PTR DesignPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && wParam == IDC_TAB_DRAW_COLOR) {
    DrawColorButton(context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  // Frees the font and clears the pointer, so FontOf yields null for whatever still runs during
  // destruction. The message then continues to the common handler.
  if (message == WM_DESTROY) {
    free(FontOf(page));
    SetWindowLongPtrW(page, DWLP_USER, 0);
  }
  return RunEnvPage(kDesignRoutines, context, page, message, wParam, lParam);
}

// --- Order ------------------------------------------------------------------------------------------
const int kFixOrderRadios[] = {2181, 2182, 0};
// The position in the list is the stored value, and a 0 ends the list. The ids do not ascend here:
// 2106 stands for 0 and 2105 for 1.
const int kListOrderRadios[] = {2106, 2105, 0};
const int kCtrlTabRadios[] = {2108, 2110, 0};
struct SeparateBox {
  int control;
  uint32_t bit;
};
// These bits together must equal kEx2SeparateBits, 0x4F, which the store clears before it sets
// them again. The gap at 0x10 and 0x20 belongs to the window icon and the Design page's mark.
const SeparateBox kSeparateBoxes[] = {{2281, 0x1}, {2282, 0x2}, {2283, 0x4}, {2284, 0x8}, {2305, 0x40}};

// Box 2285 mirrors the combo's "Always new window" row, and 2305 is available just in that case.
// Run it after changing the combo, as the box has no stored value of its own.
void NewWindowRule(HWND page) {
  const bool always = Selected(page, 1504) == static_cast<int>(kNewWindowAlways);
  SetChecked(page, 2285, always);
  EnableItem(page, 2305, always);
}

// Reports whether the shared view imposes a switch order. A missing instance or view counts as not
// forced.
bool OrderForced(SettingsContext* context) {
  const EditorInstance* instance = context->instance;
  return instance && instance->shared.link.view && instance->shared.link.view->fixedSwitchOrder;
}

void LoadOrderPage(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  static const char* const kNewTab[] = {"Add right", "Add left", "Insert right", "Insert left", nullptr};
  static const char* const kNewWindow[] = {"First window", "Last active window", "Always new window", nullptr};
  static const char* const kActive[] = {"Before active", "Left tab", "Right tab", nullptr};
  static const char* const kSeparated[] = {"Not change", "Change", "Change only single tab", nullptr};
  FillCombo(page, 1442, kNewTab);
  FillCombo(page, 1504, kNewWindow);
  FillCombo(page, 1441, kActive);
  FillCombo(page, 2302, kSeparated);
  const uint32_t newTab = Field(env.TabEdit, kNewTabShift, 7), newWindow = Field(env.TabEdit, kNewWindowShift, 3),
                 active = Field(env.TabEdit, kActiveAfterShift, 7);
  Select(page, 1442, newTab > 3 ? 0 : static_cast<int>(newTab));
  Select(page, 1504, newWindow > 2 ? 0 : static_cast<int>(newWindow));
  Select(page, 1441, active > 2 ? 0 : static_cast<int>(active));
  Select(page, 2302, env.ExEnv2[47] > 2 ? 0 : env.ExEnv2[47]);
  CheckRadioByIndex(page, env.ExEnv2[34] ? 1 : 0, kFixOrderRadios);
  CheckRadioByIndex(page, env.ExEnv2[25] ? 1 : 0, kListOrderRadios);
  CheckRadioByIndex(page, env.ExEnv2[26] ? 1 : 0, kCtrlTabRadios);
  // The radios already show the stored choice, but it can't be changed while the order is forced.
  // Control 2199 appears instead, and its command leads to ConfirmCancelFixedTabOrder.
  if (OrderForced(context)) {
    EnableItem(page, 2181, false);
    EnableItem(page, 2182, false);
    ShowEnableDlgItem(page, 2199, TRUE);
  }
  for (const SeparateBox& b : kSeparateBoxes) SetChecked(page, b.control, (env.TabEditEx2 & b.bit) != 0);
  NewWindowRule(page);
}

void StoreOrderPage(SettingsContext* context, HWND page) {
  EnvFields& env = Env(context);
  // Snapshot for deciding about the immediate save. It covers the four order bytes and the
  // separate-tab bits; a change in combos 1442, 1504 or 1441 alone does not trigger that save and
  // waits for the one after OK.
  const uint8_t before[4] = {env.ExEnv2[34], env.ExEnv2[25], env.ExEnv2[26], env.ExEnv2[47]};
  const uint32_t separateBefore = env.TabEditEx2 & kEx2SeparateBits;
  SetField(&env.TabEdit, kNewTabShift, 7, static_cast<uint32_t>(Selected(page, 1442)));
  SetField(&env.TabEdit, kNewWindowShift, 3, static_cast<uint32_t>(Selected(page, 1504)));
  SetField(&env.TabEdit, kActiveAfterShift, 7, static_cast<uint32_t>(Selected(page, 1441)));
  env.ExEnv2[34] = static_cast<uint8_t>(RadioIndexChecked(page, kFixOrderRadios));
  env.ExEnv2[25] = static_cast<uint8_t>(RadioIndexChecked(page, kListOrderRadios));
  env.ExEnv2[26] = static_cast<uint8_t>(RadioIndexChecked(page, kCtrlTabRadios));
  // Built from nothing, so unchecked boxes clear their bits: with 2281 and 2305 checked the result
  // is 0x1 | 0x40, which is 0x41.
  uint32_t separate = 0;
  for (const SeparateBox& b : kSeparateBoxes)
    if (IsChecked(page, b.control)) separate |= b.bit;
  env.TabEditEx2 = (env.TabEditEx2 & ~kEx2SeparateBits) | separate;
  env.ExEnv2[47] = static_cast<uint8_t>(Selected(page, 2302));
  const uint8_t after[4] = {env.ExEnv2[34], env.ExEnv2[25], env.ExEnv2[26], env.ExEnv2[47]};
  // The window orders and the separate-tab cases are read by every editor process at once,
  // not at the next apply: they are stored now.
  if (memcmp(before, after, sizeof before) != 0 || separate != separateBefore) SaveApplyBroadcastEnvNow(context);
}

const ControlDefault kOrderReset[] = {
    {CB, 1442, 0}, {CB, 1504, 0}, {CB, 1441, 0}, {CB, 2302, 0}, {CK, 2281, 0}, {CK, 2282, 0},
    {CK, 2283, 0}, {CK, 2284, 0}, {CK, 2305, 0}, {CTRL_DEFAULT_END, 0, 0},
};

void ResetOrderPage(SettingsContext*, HWND page) {
  ApplyControlTable(page, kOrderReset, nullptr);
  // Disabled radios mean that the order is forced, and the reset then leaves their display alone.
  if (IsWindowEnabled(GetDlgItem(page, 2181))) CheckRadioByIndex(page, 0, kFixOrderRadios);
  CheckRadioByIndex(page, 0, kListOrderRadios);
  CheckRadioByIndex(page, 0, kCtrlTabRadios);
  // The table has no NOTE rows, so the box and the enabling that follow from combo 1504 are
  // brought in line here.
  NewWindowRule(page);
}

bool OrderCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case 1504:
      if (code == CBN_SELCHANGE) NewWindowRule(page);
      return true;
    // The reverse of NewWindowRule: checking the box selects the "Always" row, and unchecking it
    // returns to row 0 if that row was selected. CB_SETCURSEL sends no CBN_SELCHANGE, so 2305 has
    // to be enabled or disabled here directly.
    case 2285: {
      const bool checked = IsChecked(page, 2285);
      const bool always = Selected(page, 1504) == static_cast<int>(kNewWindowAlways);
      if (checked && !always) Select(page, 1504, static_cast<int>(kNewWindowAlways));
      if (!checked && always) Select(page, 1504, 0);
      EnableItem(page, 2305, checked);
      return true;
    }
    case 2199:
      ConfirmCancelFixedTabOrder(context, page);
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kOrderRoutines = {LoadOrderPage, StoreOrderPage, ResetOrderPage, OrderCommand, nullptr, nullptr,
                                        nullptr};

INT_PTR OrderPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunEnvPage(kOrderRoutines, context, page, message, wParam, lParam);
}

// --- Mouse -----------------------------------------------------------------------------------------
const int kMouseCombos[5] = {1477, 1475, 1476, 1478, 1479};
// Parallel to the row texts in LoadMousePage: a row inserted in one must be inserted in the other,
// and the count 13 adjusted. "Context menu" is -1, which the record's unsigned word holds as
// 0xFFFF and the load casts back to -1.
const int16_t kMouseCodes[13] = {0, 132, 340, 342, 487, 61, 120, -1, 361, 362, 363, 1, 4};
// Command codes and not rows: 342 is found at row 3, "Separate".
const int16_t kMouseDefaults[5] = {342, -1, 0, 120, 61};

// An unknown code shows as row 0, so storing the page afterwards replaces that code with 0.
int MouseRow(int16_t code) {
  for (int row = 0; row < 13; ++row)
    if (kMouseCodes[row] == code) return row;
  return 0;
}

void LoadMousePage(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  for (int i = 0; i < 5; ++i) {
    const bool wheel = i >= 3;
    const char* const rows[] = {wheel ? "none(scroll)" : "none", "Close", "Minimize", "Separate", "Separate(no dialog)",
                                "Next Vessa Editor", "Previous Vessa Editor", "Context menu", "Close Other tab",
                                "Close all Left tab", "Close all Right tab", "New", "Open...", nullptr};
    FillCombo(page, kMouseCombos[i], rows);
    Select(page, kMouseCombos[i], MouseRow(static_cast<int16_t>(env.TabEditMouse[i])));
  }
}

void StoreMousePage(SettingsContext* context, HWND page) {
  EnvFields& env = Env(context);
  for (int i = 0; i < 5; ++i) {
    const int row = Selected(page, kMouseCombos[i]);
    // The row is checked before it indexes the table; the cast keeps the bit pattern of -1.
    env.TabEditMouse[i] = static_cast<uint16_t>(kMouseCodes[row >= 0 && row < 13 ? row : 0]);
  }
}

void ResetMousePage(SettingsContext*, HWND page) {
  for (int i = 0; i < 5; ++i) Select(page, kMouseCombos[i], MouseRow(kMouseDefaults[i]));
}

const EnvPageRoutines kMouseRoutines = {LoadMousePage, StoreMousePage, ResetMousePage, nullptr, nullptr, nullptr,
                                        nullptr};

INT_PTR MousePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunEnvPage(kMouseRoutines, context, page, message, wParam, lParam);
}

// --- Compatibility ----------------------------------------------------------------------------
void CompatibilityRule(HWND page) {
  // The thumbnail box needs Windows 7 or later as well as mode 2185, so this rule has to run again
  // whenever that radio changes.
  EnableItem(page, 2243, g_fWin7OrLater && IsChecked(page, 2185));
}

void LoadCompatibilityPage(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  // While a written mode waits for the running editors to end, both radios stay unchecked and
  // disabled. StoreCompatibilityPage takes the disabled state as the sign to leave the mode alone.
  if (TabModeChangeWaits(context)) {
    EnableItem(page, 2185, false);
    EnableItem(page, 2186, false);
  } else {
    SetChecked(page, 2185, env.TabEditCommFrameInv != 0);
    SetChecked(page, 2186, env.TabEditCommFrameInv == 0);
  }
  SetChecked(page, 2243, (env.TabEditExWord & kExNoThumbnails) != 0);
  CompatibilityRule(page);
  SetChecked(page, 2251, (env.TabEditExWord & kExNoInactiveDrag) != 0);
}

void StoreCompatibilityPage(SettingsContext* context, HWND page) {
  EnvFields& env = Env(context);
  // Remembers that a restart was already asked for, so changing the mode and the thumbnails
  // together brings up one message instead of two.
  bool modeWritten = false;
  if (IsWindowEnabled(GetDlgItem(page, 2185)) && IsChecked(page, 2185) != (env.TabEditCommFrameInv != 0)) {
    // Written at once and not through the live record: the live flag keeps the mode this
    // process runs in until it ends.
    AppMessageBox(context->instance, page, "Please restart all Vessa Editor and resident Vessa Editor, to save changes.",
                  nullptr, MB_OK | MB_ICONINFORMATION);
    SaveTabEditCommFrame(context->settings, IsChecked(page, 2185));
    modeWritten = true;
  }
  const bool noThumbnails = IsChecked(page, 2243);
  if (noThumbnails != ((env.TabEditExWord & kExNoThumbnails) != 0)) {
    SetBit(&env.TabEditExWord, kExNoThumbnails, noThumbnails);
    if (!modeWritten)
      AppMessageBox(context->instance, page, "Please restart Vessa Editor, to save changes.", nullptr,
                    MB_OK | MB_ICONINFORMATION);
  }
  SetBit(&env.TabEditExWord, kExNoInactiveDrag, IsChecked(page, 2251));
}

void ResetCompatibilityPage(SettingsContext*, HWND page) {
  // Sets the radio even if it is disabled because a change is waiting; the store ignores it in
  // that state.
  SetChecked(page, 2185, true);
  for (int id : {2186, 2243, 2251}) SetChecked(page, id, false);
  CompatibilityRule(page);
}

bool CompatibilityCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 2185 && id != 2186) return false;
  CompatibilityRule(page);
  return true;
}

const EnvPageRoutines kCompatibilityRoutines = {LoadCompatibilityPage, StoreCompatibilityPage, ResetCompatibilityPage,
                                                CompatibilityCommand, nullptr, nullptr, nullptr};

INT_PTR CompatibilityPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunEnvPage(kCompatibilityRoutines, context, page, message, wParam, lParam);
}

INT_PTR TabModeFrameProc(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) ShowEnableDlgItem(frame, 2006, TRUE);
  return PagedFrameDefault(context, frame, message, wParam, lParam);
}

// The tabs appear from these rows, and FillPageSet gets the same count constant. Too many rows
// would not compile, but a missing one would be zero-filled and still counted.
const PageTableEntry kTabModePages[TAB_MODE_PAGE_COUNT] = {
    {0, "Design", IDD_TAB_DESIGN, PageWrapper<DesignPageProc>, 49457, 0},
    {0, "Order", IDD_TAB_ORDER, PageWrapper<OrderPageProc>, 49458, 0},
    {0, "Mouse", IDD_TAB_MOUSE, PageWrapper<MousePageProc>, 49459, 0},
    {0, "Compatibility", IDD_TAB_COMPATIBILITY, PageWrapper<CompatibilityPageProc>, 49460, 0},
};

}  // namespace

// Returns 0 for no drawing, otherwise the combo row plus one, so "Line" is 1 and "VisualStyle" is
// 4. Storing and the veto share it, so both judge the same number.
uint32_t TabDrawingStyleFromControls(HWND page) {
  if (!IsChecked(page, 2049)) return 0;
  return static_cast<uint32_t>(Selected(page, 2051)) + 1;
}

// The mode every editor process runs in was fixed when the first of them started; a mode
// written since waits for all of them to end.
bool TabModeChangeWaits(SettingsContext* context) {
  HKEY key = OpenSettingsKey("Env", 0);
  // A value that is absent reads as 0, and just the lowest bit counts in the comparison.
  const uint32_t stored = QuerySettingDword(key, "TabEditCommFrame", 0) & 1;
  CloseSettingsKey(key);
  uint32_t inForce = 0;
  SettingsPart* part = context->settings;
  // The host is asked first for the mode in force. Without that callback, or when it reports
  // failure, this process's live flag decides; it is inverted, so a set flag means 0, and a stored
  // 1 would then be waiting.
  if (!(part->host.sharedCommFrame && part->host.sharedCommFrame(&part->host, &inForce)))
    inForce = part->live.fields.env.TabEditCommFrameInv ? 0 : 1;
  return stored != (inForce & 1);
}

const PageTableEntry* TabModePageTable() { return kTabModePages; }

// Returns 0 if there are no settings or no memory, otherwise the dialog's result. Anything but
// IDOK leaves before the save, the apply and the broadcast.
int OpenTabModeDialog(SettingsContext* context, HWND owner) {
  if (!context || !context->settings) return 0;
  EditorInstance* instance = context->instance;
  // Zeroed memory, so descriptor fields that are not filled in below start as 0. The block is
  // needed while the dialog runs and is freed on OK and cancel alike.
  auto* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!pages) return 0;
  FillPageSet(pages, kTabModePages, TAB_MODE_PAGE_COUNT);
  pages->themedPages = 1;
  pages->initParameter = instance;
  const int result = RunPagedDialog(context, IDD_TAB_MODE_FRAME, PageWrapper<TabModeFrameProc>, owner, pages, 1);
  free(pages);
  if (result != IDOK) return result;
  const EnvFields& env = Env(context);
  // Position 2 is "Hide". The hint on how to get back here is given just when the editor's own
  // frame opened the dialog, not when another window did.
  if (Field(env.TabEdit, kPositionShift, 7) == 2 && instance && owner == instance->hwndFrame)
    AppMessageBox(instance, owner,
                  "Tab bar is hide.\nTo show dialog again, select the [Other]-[Environment]-[Window]-[Tab mode]-[Detail].",
                  nullptr, MB_OK);
  // The order matters: the store holds the new values before this process applies them, and both
  // are done before the other editors are told of the change.
  SaveTabEditSettings(context->settings);
  ApplyEnvironment(context, APPLY_PLAIN, 0);
  BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
  return result;
}
