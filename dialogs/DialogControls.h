// Small operations the settings pages and dialogs share, each a free function over a
// dialog window and control ids: a page's factory values from a defaults table, radio
// groups by index, up-down and trackbar set-up, the dialog-font scaling of owner-drawn
// lists, the colour swatch value, the colour item check lists of the file-type pages and
// a few enabling rules of single pages.
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;

// --- defaults tables --------------------------------------------------------------------------
// One row of a page's defaults table; the table ends with a row of kind 0.
enum ControlDefaultKind : uint16_t {
  CTRL_DEFAULT_END = 0,
  CTRL_DEFAULT_CHECK = 1,     // the button's check state := value
  CTRL_DEFAULT_COMBO = 2,     // CB_SETCURSEL value
  CTRL_DEFAULT_NUMBER = 3,    // the text := the unsigned number value
  CTRL_DEFAULT_NOTIFY = 4,    // the page's procedure gets WM_COMMAND (value << 16 | id), the control
};
struct ControlDefault {
  uint16_t kind;
  int32_t control;
  uint16_t value;
};
// Walks the table up to its end row; rows of other kinds are skipped. Kind 4 goes to
// pageProc (null: the dialog's own procedure through SendMessage), so that the page's
// enabling rules run as if the control had sent the notice.
void ApplyControlTable(HWND dialog, const ControlDefault* table, DLGPROC pageProc);

// --- radio groups, up-downs, trackbars, combos ------------------------------------------------------
// radios: zero-terminated control ids.
void CheckRadioByIndex(HWND dialog, int index, const int* radios);
// The first checked button's index; 0 also when none is checked.
int RadioIndexChecked(HWND dialog, const int* radios);
void SetUpDownRangePos(HWND dialog, int upDown, int lower, int upper, int position);
// Range 0..maximum, tick frequency, position min(position, maximum); then the dialog gets
// WM_HSCROLL TB_THUMBTRACK with that position so that the page updates its label.
void SetTrackBarRangePos(HWND dialog, int trackBar, int maximum, int tickFrequency, int position);
// texts: null-terminated, internal text.
void AddComboTexts(HWND dialog, int combo, const char* const* texts);
void DisableAllChildren(HWND window);

// --- the dialog-font setting's scaling (platform/ShellServices.h reads and writes DlgFont) --------
// Sizes scale against 9 points while a size is cached (CachedDlgFontSize); 0: no scaling.
void ScaleByDlgFont(MEASUREITEMSTRUCT* measure);
void ScaleListItemHeight(HWND dialog, int list);
int ScaleByDlgFontSize(int value);
// An owner-drawn "SysListView32" (LVS_OWNERDRAWFIXED) or "ListBox" (LBS_OWNERDRAWFIXED) made
// again with the same class, styles, place, z-order and font, so that it measures its items
// with the dialog font. Without force it does nothing while no size is cached or the
// control is not owner-drawn; with force a list view becomes owner-drawn.
void RecreateListForFont(HWND dialog, int control, int force);
// The 9-point fixed-pitch font of the grid pages, made on first request, kept in the
// context until FreePageFixedFont.
HFONT GetPageFixedFont(SettingsContext* context);
void FreePageFixedFont(SettingsContext* context);

// --- colour swatch values -----------------------------------------------------------------------
// A swatch holds its value as its decimal window text:
//   bits 28-31 kind: what the swatch may hold (SWATCH_KIND_*)
//   bits 24-27 form: 0 RGB, 1 system colour (bits 0-23 the GetSysColor index), 2 special
//   bits 0-23  RGB (red in the low byte) or the system colour index
// A stored colour value (config/SettingsRecord.h) is below 0x1000000 RGB, 0x1000000 + n
// system colour n, from 0x2000000 automatic, -1 "none" for the kinds that allow it.
enum SwatchKind : uint32_t {
  SWATCH_KIND_PLAIN = 0x00000000,     // the stored value as it is
  SWATCH_KIND_TEXT = 0x10000000,      // may follow the normal text colour (0x12000000)
  SWATCH_KIND_BACK = 0x20000000,      // may follow the normal background (0x22000000)
  SWATCH_KIND_SYSTEM = 0x30000000,    // system colour (0x31000000 + n) or transparent (0x32000000)
  SWATCH_KIND_RGB = 0x40000000,       // RGB only
  SWATCH_KIND_SYSTEM2 = 0x50000000,   // as SYSTEM with 0x51.., 0x52000000
};
constexpr uint32_t SWATCH_KIND_MASK = 0xF0000000;
constexpr uint32_t SWATCH_FORM_SYSTEM = 1;
constexpr uint32_t SWATCH_FORM_SPECIAL = 2;
inline uint32_t SwatchKindOf(uint32_t swatch) { return swatch & SWATCH_KIND_MASK; }
inline uint32_t SwatchFormOf(uint32_t swatch) { return (swatch >> 24) & 0xF; }
inline uint32_t SwatchPayloadOf(uint32_t swatch) { return swatch & 0xFFFFFF; }
// A stored value as a swatch of the kind (given as its top nibble value); 0 for an
// unknown kind.
uint32_t EncodeSwatchValue(uint32_t kind, uint32_t stored);
// The stored value of a swatch: special values of kinds 1 and 2 give -1, transparent of
// kinds 3 and 5 the automatic 0x2000000, system colours 0x1000000 + n.
uint32_t DecodeSwatchValue(uint32_t swatch);

// --- colour item check lists (the Design page and its relatives) -------------------------------------
// A row of a colour item table: the table (ColorItemTable of the Design page) ends with a
// row whose nameId is 0. An item's data in the list is (state << 16) | row index.
struct ColorItem {
  int32_t repaintAll;     // 1: a change of this item repaints the whole list
  int32_t checkKind;      // 0 no check box, 1 two states, 2 three states
  int32_t nameId;         // string id of the item's name
  int32_t slot;           // colour slot 0-61; -1 cursor line, -2 heading, -3 ruler, -4 default marker
  const char* sample;
};
// Width of the check-box column of the list drawn last (the click area), process-wide.
extern int g_nColorListCheckWidth;
void SetColorListState(HWND list, int nameId, int state, const ColorItem* table);
int GetColorListState(HWND list, int nameId, const ColorItem* table);   // 0 when none
void InvalidateColorListItem(HWND list, const ColorItem* table);
// The current item's state flipped on every item of its name; the matching check box of the
// configuration dialog's Showing, Outline or Folding page follows (and its enabling rules
// run where the box has them).
void ToggleColorListItem(HWND list, const ColorItem* table);
// Subclasses a colour item list (focus repaints, Space and a click in the check column
// toggle, characters are swallowed).
void SubclassColorList(HWND list, const ColorItem* table);
// Plain owner-drawn check lists: the low 16 bits of the current item flip between 0 and 1.
void ToggleListItemFlag(HWND list);

// The configuration dialog's pages that mirror check boxes of the colour list.
enum MirrorPageTemplate : int32_t {
  PAGE_TEMPLATE_SHOWING = 1647,
  PAGE_TEMPLATE_OUTLINE = 1595,
  PAGE_TEMPLATE_FOLDING = 1601,
};

// Yes/No, No the default; the pressed button.
int ConfirmSearchBoxMultiline(SettingsContext* context, HWND owner);
// Yes/No; on Yes the shared forced-fixed tab order is cleared, 2181 and 2182 enabled and
// 2199 hidden and disabled. The pressed button.
int ConfirmCancelFixedTabOrder(SettingsContext* context, HWND page);
