// The "Design" page of the file-type configuration dialog: every colour of the configuration
// and the switches of the marks those colours paint. The page edits the working colour
// table of the settings context (ColorDesign.h) and a few values of its own; nothing reaches
// the live record before OK or "&Apply without save", so Cancel leaves the configuration as
// it was.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include <windows.h>
#include <commctrl.h>

#include "config/Colors.h"
#include "config/FileTypeConfig.h"
#include "config/FileTypeFields.h"
#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/FontChooser.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "files/HistoryCombo.h"
#include "platform/WindowUtil.h"
#include "shell/AppShell.h"
#include "platform/Messages.h"
#include "shell/EditorInstance.h"
#include "markers/ColourMarkers.h"

namespace {

// The row shown last: the dialog reopens at it within the process.
int g_designRow = 0;

// The page's values beside the working colour table, from reload to OK.
struct DesignWork {
  // dotted flags: vertical line cursor, vertical guide, horizontal guide, maximum column
  uint8_t dotted[4];
  int32_t cursorPosition;           // -8..8
  // IntervalChanged keeps the typed numbers here without clamping them; DesignStore applies the
  // limits.
  uint16_t vertInterval, horzInterval, stripeInterval;
  int32_t formColumn;
  uint8_t listFontOn;
  // An empty face means that no font has been chosen. The font dialog edits face and size here,
  // and DesignStore copies them to the record while "specify font" is ticked.
  char listFace[64];
  int32_t listTenths;
  LinkPatternRecord links;          // "Email,URL,File name Customize" edits these until OK
  bool filling;                     // the page sets its own controls: no command is a change
};
// Indexes into DesignWork::dotted; DottedIndex maps a colour slot to one of them.
enum DottedLine { DOT_CURSOR, DOT_VERT_GUIDE, DOT_HORZ_GUIDE, DOT_MAX_COLUMN };

// The page owns one DesignWork through this window property, from DesignInit to DesignDestroy.
// WorkOf gives null outside that span or when the allocation failed, and its callers then do
// nothing.
const WCHAR kWorkProp[] = L"TwDesignWork";
DesignWork* WorkOf(HWND page) { return static_cast<DesignWork*>(GetPropW(page, kWorkProp)); }

// The item comes from the row's data and not from its position: the low 16 bits are the index into
// ColorItemTable. Null when no row is selected or the index is out of range.
const ColorItem* SelectedItem(HWND page) {
  const LRESULT at = SendDlgItemMessageW(page, IDC_DESIGN_LIST, LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const int row = static_cast<int>(SendDlgItemMessageW(page, IDC_DESIGN_LIST, LB_GETITEMDATA, at, 0) & 0xFFFF);
  return row < COLOR_ITEM_COUNT ? &ColorItemTable[row] : nullptr;
}

HWND List(HWND page) { return GetDlgItem(page, IDC_DESIGN_LIST); }
// States are addressed by the item's name id: 0 off, 1 on, 2 indeterminate, which stands for a
// temporary state of the window.
int ItemCheck(HWND page, int nameId) { return GetColorListState(List(page), nameId, ColorItemTable); }
void SetItemCheck(HWND page, int nameId, int state) { SetColorListState(List(page), nameId, state, ColorItemTable); }

// A swatch keeps its value as the decimal text of its control, so reading one is reading a number.
// Text that is no number reads as 0.
uint32_t Swatch(HWND page, int id) {
  BOOL ok = FALSE;
  return GetDlgItemInt(page, id, &ok, FALSE);
}
void SetSwatch(HWND page, int id, uint32_t value) {
  SetDlgItemInt(page, id, value, FALSE);
  InvalidateRect(GetDlgItem(page, id), nullptr, FALSE);
}

// The line items' dotted flag and interval, by slot; -1 for the others.
int DottedIndex(int slot) {
  switch (slot) {
    case 27: return DOT_CURSOR;
    case 28: return DOT_VERT_GUIDE;
    case 33: return DOT_HORZ_GUIDE;
    case 29: return DOT_MAX_COLUMN;
    default: return -1;
  }
}

// 0 off, 1 dotted, 2 solid.
uint8_t LineValue(bool on, uint8_t dotted) { return on ? (dotted ? 1 : 2) : 0; }

// Slots -1 to -4 are items without an entry in the colour table. The dialog behind the caption is
// picked from the same slots under IDC_DESIGN_DETAIL in DesignCommand, so the two must be changed
// together.
const WCHAR* DetailCaption(const ColorItem& item) {
  switch (item.slot) {
    case 11: case 12: case 21: return L"Customize...";
    case 30: case 48: case 45: return L"Detail...";
    case 49: return L"Input &mode...";
    case -4: return L"Change(&M)...";
    case -3: return L"&Mode...";
    default: return L"Detail...";
  }
}

// The empty default matters: it wipes the note of the item selected before.
const WCHAR* NoteOf(const ColorItem& item) {
  switch (item.slot) {
    case 16: return L"Enter color is the same as EOF color.";
    case 19: return L"Zenkaku space color is the same as Half space color.";
    case -4: return L"Colormarker memorizes the last used.";
    default: return L"";
  }
}

// The range goes first because an up-down control clamps a new position to the range it has at
// that moment.
void SetRange(HWND page, int updown, int low, int high, int value) {
  SendDlgItemMessageW(page, updown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  SendDlgItemMessageW(page, updown, UDM_SETPOS32, 0, value);
}

void EnablePageLines(HWND page) {
  const bool on = IsChecked(page, IDC_DESIGN_PAGE_NO);
  EnableItem(page, IDC_DESIGN_PAGE_LINES, on);
  EnableItem(page, IDC_DESIGN_PAGE_UPDOWN, on);
}

// The guide line's own options mean nothing in a tab mode: the Tab page's choice, or the
// stored mode when that page is not made.
bool InTabMode(SettingsContext* context, HWND page) {
  // The Tab page's radio buttons win over the record, because they may hold a choice that has not
  // been stored yet.
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (pages)
    for (int i = 0; i < pages->pageCount; ++i)
      if (pages->slots[i].templateId == IDD_CONFIG_TAB && pages->slots[i].window)
        return IsChecked(pages->slots[i].window, IDC_TAB_MANUAL) || IsChecked(pages->slots[i].window, IDC_TAB_TSV) ||
               IsChecked(pages->slots[i].window, IDC_TAB_CSV);
  return (LiveSettings(context)->fields.config.TabMode & 0xFF) != 0;
}

// The detail area of the selected item: its controls, its swatches and its values.
void FillColorDetail(SettingsContext* context, HWND page) {
  // Shows one item in controls that all items share. Where the values come from depends on the
  // slot: 0 and above is an entry of the working table, -1 the cursor line, -3 the ruler. The mask
  // of the item then settles which controls apply.
  DesignWork* w = WorkOf(page);
  const ColorItem* item = SelectedItem(page);
  if (!w || !item) return;
  // Setting an edit's text sends EN_CHANGE back to this page before the call returns. Without the
  // flag IntervalChanged would take the value being shown for one the user typed.
  w->filling = true;
  const int slot = item->slot;
  // The style list depends on the slot, so it is filled before a row of it is selected.
  FillColorStyles(page, slot);
  const ColorEntry* table = context->colorWork;
  if (slot >= 0) {
    SendDlgItemMessageW(page, IDC_DESIGN_STYLE, CB_SETCURSEL, table[slot].style, 0);
    SetSwatch(page, IDC_DESIGN_TEXT, table[slot].text);
    const uint32_t mask = ColorItemDetailMask(*item);
    // Items without a background control are drawn on the normal background.
    SetSwatch(page, IDC_DESIGN_BACK, (mask & (1u << 3)) ? table[slot].back : table[0].back);
  } else if (slot == -1) {
    // The cursor line's colour is held as a plain colour and is encoded for the swatch;
    // SwatchClicked decodes it on the way back. The ruler's two colours are held encoded and pass
    // unchanged.
    SetSwatch(page, IDC_DESIGN_TEXT, EncodeSwatchValue(SWATCH_KIND_PLAIN, context->curLineColor));
    SetSwatch(page, IDC_DESIGN_BACK, table[0].back);
    const int mode = context->curLineMode & 3;
    CheckRadioButton(page, IDC_DESIGN_MODE_TEXT, IDC_DESIGN_MODE_BACK,
                     mode == 1 ? IDC_DESIGN_MODE_UNDERLINE : mode == 2 ? IDC_DESIGN_MODE_BACK : IDC_DESIGN_MODE_TEXT);
  } else if (slot == -3) {
    SetSwatch(page, IDC_DESIGN_TEXT, context->rulerColor);
    SetSwatch(page, IDC_DESIGN_BACK, context->rulerBack);
  }
  const int dotted = DottedIndex(slot);
  if (dotted >= 0) SetChecked(page, IDC_DESIGN_DOTTED, w->dotted[dotted] != 0);
  if (slot == 27) {
    // One edit and one up-down serve four items with different meanings. This item is a signed
    // position from -8 to 8, hence the TRUE for a signed number; the others below are unsigned
    // intervals.
    SetRange(page, IDC_DESIGN_INTERVAL_UPDOWN, -8, 8, w->cursorPosition);
    SetDlgItemInt(page, IDC_DESIGN_INTERVAL, static_cast<UINT>(w->cursorPosition), TRUE);
  } else if (slot == 28 || slot == 31 || slot == 33) {
    // Slot 28 runs from 1 to 255, slot 31 from 1 to 1000 and slot 33 from 0 to 1000.
    const int low = slot == 33 ? 0 : 1, high = slot == 28 ? 255 : 1000;
    const int value = slot == 28 ? w->vertInterval : slot == 31 ? w->stripeInterval : w->horzInterval;
    SetRange(page, IDC_DESIGN_INTERVAL_UPDOWN, low, high, value);
    SetDlgItemInt(page, IDC_DESIGN_INTERVAL, static_cast<UINT>(value), FALSE);
  }
  SetDlgItemTextW(page, IDC_DESIGN_DETAIL, DetailCaption(*item));
  SetDlgItemTextW(page, IDC_DESIGN_NOTE, NoteOf(*item));
  ApplyColorDetailMask(page, ColorItemDetailMask(*item));
  // The rules from here on depend on the state of other controls as well as on the item. They
  // follow the mask so that their enabling has the last word.
  if (slot == 28) {
    const bool free = !InTabMode(context, page);
    for (int id : {1290, IDC_DESIGN_INTERVAL, IDC_DESIGN_INTERVAL_UPDOWN, IDC_DESIGN_FIRST_LINE, IDC_DESIGN_FOR_INDENT})
      EnableItem(page, id, free);
  }
  if (slot == 1) EnablePageLines(page);
  if (slot == 30 || slot == 48 || slot == 45) EnableItem(page, IDC_DESIGN_FONT, IsChecked(page, IDC_DESIGN_SPECIFY_FONT));
  w->filling = false;
}

// --- load -----------------------------------------------------------------------------------
struct ItemSwitch {
  // Reads the state of one list item from the configuration. The way back is not in this table:
  // DesignStore writes the fields one by one, so a new row needs a matching line there.
  int nameId;
  int (*get)(const ConfigFields& c);
};
// A temporary override of the window shows as indeterminate whatever the stored value is, so that
// OK can leave both alone.
int OverrideOr(const ConfigFields& c, int override, int value) { return c.more.Overrides[override] ? 2 : value ? 1 : 0; }
// Some fields store the opposite of the box: bit 2 of UnderLine, HideCR and HideEOF are set when
// the mark is off. The line items store 0, 1 or 2, and either non-zero value ticks the box.
const ItemSwitch kSwitches[] = {
    {IDS_CI_CURSOR_LINE, [](const ConfigFields& c) { return (c.more.UnderLine & 4) ? 0 : 1; }},
    {IDS_CI_IME_CURSOR_LINE, [](const ConfigFields& c) { return static_cast<int>(c.more.ImeColorCurLine & 1); }},
    {IDS_CI_IME_COMPOSITION, [](const ConfigFields& c) { return static_cast<int>((c.more.ImeColorCurLine >> 1) & 1); }},
    {IDS_CI_VERT_CURSOR, [](const ConfigFields& c) { return c.more.VertLine ? 1 : 0; }},
    {IDS_CI_RETURN, [](const ConfigFields& c) { return c.more.HideCR ? 0 : 1; }},
    {IDS_CI_EOF, [](const ConfigFields& c) { return c.more.HideEOF ? 0 : 1; }},
    {IDS_CI_TAB, [](const ConfigFields& c) { return c.more.ShowTab ? 1 : 0; }},
    {IDS_CI_SPACE, [](const ConfigFields& c) { return c.more.ShowBox & 1; }},
    {IDS_CI_HALF_SPACE, [](const ConfigFields& c) { return (c.more.ShowBox >> 1) & 1; }},
    {IDS_CI_RULER, [](const ConfigFields& c) { return OverrideOr(c, OVERRIDE_RULER, c.more.Ruler); }},
    {IDS_CI_FOLDING_MARGIN, [](const ConfigFields& c) { return OverrideOr(c, OVERRIDE_TWIG_BAR, c.more.FoldingTwigBar); }},
    {IDS_CI_LINE_NUMBER, [](const ConfigFields& c) { return OverrideOr(c, OVERRIDE_LINE_NO, c.more.ShowLineNo); }},
    {IDS_CI_PARENTHESIS, [](const ConfigFields& c) { return c.more.ActiveKakko ? 1 : 0; }},
    {IDS_CI_VERT_GUIDE, [](const ConfigFields& c) { return (c.more.GuideLine & 3) ? 1 : 0; }},
    {IDS_CI_HORZ_GUIDE, [](const ConfigFields& c) { return (c.more.GuideLine & 0xC) ? 1 : 0; }},
    {IDS_CI_MAX_COLUMN, [](const ConfigFields& c) { return c.more.OrikaeshiLine ? 1 : 0; }},
    {IDS_CI_OUTLINE_PANE, [](const ConfigFields& c) { return OverrideOr(c, OVERRIDE_OUTLINE, c.Outline); }},
    {IDS_CI_HEADLINE_BAR, [](const ConfigFields& c) { return OverrideOr(c, OVERRIDE_OUTLINE_BAR, c.OutlineBar & 1); }},
    {IDS_CI_STRIPE, [](const ConfigFields& c) { return c.more.StripeOn ? 1 : 0; }},
    {IDS_CI_LAST_UPDATED, [](const ConfigFields& c) { return c.more.LastColor ? 1 : 0; }},
    {IDS_CI_NUMBER, [](const ConfigFields& c) { return c.more.ColorNum ? 1 : 0; }},
    {IDS_CI_URL, [](const ConfigFields& c) { return c.more.ColorUrl ? 1 : 0; }},
    {IDS_CI_MAIL, [](const ConfigFields& c) { return c.more.ColorEmail ? 1 : 0; }},
    {IDS_CI_FILE_NAME, [](const ConfigFields& c) { return c.more.ColorFN ? 1 : 0; }},
};

// The four bytes start at offset 15 of a byte array, so they are copied out with memcpy instead of
// being read through an int pointer. A stored value of 20 comes back as 8.
int32_t CursorPositionOf(const FileTypeFields& m) {
  int32_t v = 0;
  memcpy(&v, m.ExConfig2 + 15, sizeof v);
  return v < -8 ? -8 : v > 8 ? 8 : v;
}

// Fills the working colour table, the DesignWork record and the controls from the live record. The
// order counts: the rows must exist before their checks are set, and the detail area is filled
// last because it reads the table, the work record and the selection.
void DesignLoad(SettingsContext* context, HWND page) {
  DesignWork* w = WorkOf(page);
  if (!w) return;
  const ConfigFields& c = LiveSettings(context)->fields.config;
  const FileTypeFields& m = c.more;
  LoadColorWork(context, LiveSettings(context));
  HWND list = List(page);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // The list holds table indexes instead of strings. In an owner-drawn list without LBS_HASSTRINGS
  // the value passed to LB_ADDSTRING becomes the row's item data, which SelectedItem reads back.
  for (int i = 0; i < COLOR_ITEM_COUNT; ++i) SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  SetChecked(page, IDC_DESIGN_AT_ACTIVE, m.CurLineEx & 1);
  SetChecked(page, IDC_DESIGN_HIGHLIGHT_LINE, (m.CurLineEx >> 1) & 1);
  SetChecked(page, IDC_DESIGN_NUMBER_ONLY, (m.CurLineEx >> 2) & 1);
  SetChecked(page, IDC_DESIGN_SENSE_RETURN, m.ExConfig & 1);
  for (const ItemSwitch& s : kSwitches) SetItemCheck(page, s.nameId, s.get(c));
  // One byte holds both boxes, 1 for the first and 2 for the second, so they cannot both be on;
  // DesignCommand keeps the boxes exclusive too.
  SetChecked(page, IDC_DESIGN_INVERT, m.ExConfig2[4] == 1);
  SetChecked(page, IDC_DESIGN_HALF_BACK, m.ExConfig2[4] == 2);
  CheckRadioButton(page, IDC_DESIGN_RULER_10, IDC_DESIGN_RULER_8, m.TabRuler == 1 ? IDC_DESIGN_RULER_8 : IDC_DESIGN_RULER_10);
  SetChecked(page, IDC_DESIGN_PAGE_NO, m.ShowPageNo != 0);
  // ShowPageNo is switch and value in one: 0 means off. The box then offers 100 as a start while
  // the tick stays away.
  SetRange(page, IDC_DESIGN_PAGE_UPDOWN, 2, 32767, m.ShowPageNo ? m.ShowPageNo : 100);
  SetDlgItemInt(page, IDC_DESIGN_PAGE_LINES, static_cast<UINT>(m.ShowPageNo ? m.ShowPageNo : 100), FALSE);
  EnablePageLines(page);
  // Only the stored value 1 means dotted. A line that is off (0) therefore loads as not dotted,
  // like a solid one (2).
  w->dotted[DOT_CURSOR] = m.VertLine == 1;
  // GuideLine packs the vertical line in bits 0-1, the horizontal line in bits 2-3, the position
  // in bits 6-7 and the first-line option above them. 0x186 reads as vertical solid (2),
  // horizontal dotted (1), position 2 and first line on.
  w->dotted[DOT_VERT_GUIDE] = (m.GuideLine & 3) == 1;
  w->dotted[DOT_HORZ_GUIDE] = ((m.GuideLine >> 2) & 3) == 1;
  w->dotted[DOT_MAX_COLUMN] = m.OrikaeshiLine == 1;
  w->cursorPosition = CursorPositionOf(m);
  w->vertInterval = static_cast<uint16_t>(m.GuideLineInterval);
  w->horzInterval = static_cast<uint16_t>(m.GuideLineInterval2);
  w->stripeInterval = static_cast<uint16_t>(m.Stripe);
  SetChecked(page, IDC_DESIGN_FIRST_LINE, (m.GuideLine & 0x300) != 0);
  SetChecked(page, IDC_DESIGN_FOR_INDENT, m.ExConfig2[1] != 0);
  const int position = (m.GuideLine >> 6) & 3;
  // The combo lists Upper, Middle, Lower while the stored codes run 2, 1, 0, so a stored 2 selects
  // row 0.
  SendDlgItemMessageW(page, IDC_DESIGN_POSITION, CB_SETCURSEL, position == 2 ? 0 : position == 1 ? 1 : 2, 0);
  SetRange(page, IDC_DESIGN_COLUMN_UPDOWN, 10, 255, c.FormLine);
  SetDlgItemInt(page, IDC_DESIGN_COLUMN, static_cast<UINT>(c.FormLine), FALSE);
  w->listFontOn = m.ClistFontFace[0] != 0;
  snprintf(w->listFace, sizeof w->listFace, "%s", m.ClistFontFace);
  w->listTenths = m.ClistFontTenths;
  SetChecked(page, IDC_DESIGN_SPECIFY_FONT, w->listFontOn);
  w->links.owner = context->instance;
  LinkPatternsOfConfig(m, &w->links);
  const int rows = COLOR_ITEM_COUNT;
  // The remembered row is checked against the present count, with row 0 as the fallback.
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the detail area has to be filled by hand afterwards.
  SendMessageW(list, LB_SETCURSEL, g_designRow >= 0 && g_designRow < rows ? g_designRow : 0, 0);
  FillColorDetail(context, page);
  InvalidateRect(list, nullptr, FALSE);
}

// --- store ------------------------------------------------------------------------------------
// A three-state item: indeterminate leaves the value and the window's temporary state;
// otherwise the value takes the box and the temporary state ends. Where the window's own
// state differed, the snapshot takes it first, so that the saver sees the change.
template <typename T>
void StoreThreeState(SettingsContext* context, HWND page, int nameId, int override, T& value, T& snapshotValue) {
  const int state = ItemCheck(page, nameId);
  if (state == 2) return;
  FileTypeFields& m = LiveSettings(context)->fields.config.more;
  if (m.Overrides[override]) snapshotValue = value;
  // Only bit 0 is replaced, as the field may carry more: a value of 5 with the box cleared becomes
  // 4.
  value = static_cast<T>((value & ~static_cast<T>(1)) | (state ? 1 : 0));
  m.Overrides[override] = 0;
}

// A tab colour of its own shows only with the tab drawings "Line" and "Face" (or button
// tabs): the user is asked whether the drawing is to change.
void AskForTabDrawing(SettingsContext* context, HWND page) {
  // Asks nothing when the tab colours are both the defaults, when the drawing is already 1 or 2,
  // or when bit 1 of TabEdit is set. It reads the colours from the live record, so the working
  // table must have been stored before.
  constexpr uint32_t kDefaultTabText = 0x1000008, kDefaultTabBack = 0x1000005;
  const SettingsRecord* live = LiveSettings(context);
  const ColorEntry& tab = live->fields.config.Colors[52];
  const EnvFields& env = live->fields.env;
  const uint32_t drawing = env.TabEditExWord & 0xFF;
  if ((static_cast<uint32_t>(tab.text) == kDefaultTabText && static_cast<uint32_t>(tab.back) == kDefaultTabBack) ||
      drawing == 1 || drawing == 2 || (env.TabEdit & 2))
    return;
  if (AppMessageBox(context->instance, page,
                    "If you want to Set Tab-color, Tab-Drawing setting have to set \"Line\" or \"Face\". Are you confirm "
                    "to change it?",
                    nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
    RequestLineTabDrawing();
}

// Writes the page back into the live record. Most fields come from the controls, the rest from
// DesignWork and the working colour table. Fields shared with other settings have only their own
// bits replaced.
void DesignStore(SettingsContext* context, HWND page) {
  DesignWork* w = WorkOf(page);
  if (!w) return;
  SettingsRecord* live = LiveSettings(context);
  ConfigFields& c = live->fields.config;
  ConfigFields& s = SnapshotSettings(context)->fields.config;
  FileTypeFields& m = c.more;
  LinkPatternsToConfig(w->links, live, &context->settings->host);
  m.CurLineEx = (m.CurLineEx & ~7u) | (IsChecked(page, IDC_DESIGN_AT_ACTIVE) ? 1u : 0u) |
                (IsChecked(page, IDC_DESIGN_HIGHLIGHT_LINE) ? 2u : 0u) | (IsChecked(page, IDC_DESIGN_NUMBER_ONLY) ? 4u : 0u);
  m.ExConfig = static_cast<uint8_t>((m.ExConfig & ~1u) | (IsChecked(page, IDC_DESIGN_SENSE_RETURN) ? 1u : 0u));
  // Bit 2 set means that the cursor line is off; the low two bits keep its mode. An underline (1)
  // with the item unticked gives 5.
  context->curLineMode = static_cast<uint8_t>((context->curLineMode & 3) | (ItemCheck(page, IDS_CI_CURSOR_LINE) ? 0 : 4));
  m.ImeColorCurLine = (ItemCheck(page, IDS_CI_IME_CURSOR_LINE) ? 1u : 0u) | (ItemCheck(page, IDS_CI_IME_COMPOSITION) ? 2u : 0u);
  // 1 is tested first and would win if both boxes were ticked.
  m.ExConfig2[4] = IsChecked(page, IDC_DESIGN_INVERT) ? 1 : IsChecked(page, IDC_DESIGN_HALF_BACK) ? 2 : 0;
  m.HideCR = ItemCheck(page, IDS_CI_RETURN) ? 0 : 1;
  m.HideEOF = ItemCheck(page, IDS_CI_EOF) ? 0 : 1;
  m.ShowTab = ItemCheck(page, IDS_CI_TAB) ? 1 : 0;
  m.ShowBox = static_cast<uint8_t>((m.ShowBox & ~3u) | (ItemCheck(page, IDS_CI_SPACE) ? 1u : 0u) |
                                   (ItemCheck(page, IDS_CI_HALF_SPACE) ? 2u : 0u));
  const int ruler = ItemCheck(page, IDS_CI_RULER);
  // The height follows the window's font once set: only a ruler switched on or off is
  // given its height again.
  if (ruler != 2) {
    // Comparing with the stored value first keeps a height already fitted to the font when OK is
    // pressed without a change to the ruler. The temporary override ends in either case.
    const uint8_t on = ruler ? 1 : 0;
    if (m.Ruler != on) {
      m.Ruler = on;
      m.RulerHeight = on ? 10 : 0;
      // The host's callback is optional.
      const SettingsHost& host = context->settings->host;
      if (host.rulerHeightChanged) host.rulerHeightChanged(&host);
    }
    m.Overrides[OVERRIDE_RULER] = 0;
  }
  m.TabRuler = IsChecked(page, IDC_DESIGN_RULER_8) ? 1 : 0;
  const int lineNo = ItemCheck(page, IDS_CI_LINE_NUMBER);
  // This comes before ShowPageNo, which looks at the line-number switch just stored. An
  // indeterminate item leaves the old switch to decide.
  if (lineNo != 2) {
    m.ShowLineNo = lineNo ? 1 : 0;
    m.Overrides[OVERRIDE_LINE_NO] = 0;
  }
  BOOL ok = FALSE;
  const int lines = static_cast<int>(GetDlgItemInt(page, IDC_DESIGN_PAGE_LINES, &ok, FALSE));
  // 0 stands for off, so a ticked box needs a real count: a typed 40 is stored as 40, while 1, 0
  // or an empty box becomes 20. Without line numbers the result is 0 whatever the box says.
  m.ShowPageNo = m.ShowLineNo && IsChecked(page, IDC_DESIGN_PAGE_NO) ? (ok && lines > 1 ? lines : 20) : 0;
  // Value and snapshot are passed by reference as a pair, so both arguments must name the same
  // field of the two records.
  StoreThreeState(context, page, IDS_CI_FOLDING_MARGIN, OVERRIDE_TWIG_BAR, m.FoldingTwigBar, s.more.FoldingTwigBar);
  StoreThreeState(context, page, IDS_CI_OUTLINE_PANE, OVERRIDE_OUTLINE, c.Outline, s.Outline);
  StoreThreeState(context, page, IDS_CI_HEADLINE_BAR, OVERRIDE_OUTLINE_BAR, c.OutlineBar, s.OutlineBar);
  m.ActiveKakko = ItemCheck(page, IDS_CI_PARENTHESIS) ? 1 : 0;
  // The item's tick and its dotted flag are joined to one value here, so an unticked item stores 0
  // and its dotted flag is not kept.
  m.VertLine = LineValue(ItemCheck(page, IDS_CI_VERT_CURSOR) != 0, w->dotted[DOT_CURSOR]);
  const uint32_t vert = LineValue(ItemCheck(page, IDS_CI_VERT_GUIDE) != 0, w->dotted[DOT_VERT_GUIDE]);
  const uint32_t horz = LineValue(ItemCheck(page, IDS_CI_HORZ_GUIDE) != 0, w->dotted[DOT_HORZ_GUIDE]);
  const LRESULT at = SendDlgItemMessageW(page, IDC_DESIGN_POSITION, CB_GETCURSEL, 0, 0);
  const uint32_t position = at == 0 ? 2u : at == 1 ? 1u : 0u;
  // The whole value is built anew instead of being merged. Vertical 2, horizontal 1, position 2
  // and the first-line box give 2 + 4 + 0x80 + 0x100 = 0x186, which DesignLoad takes apart the
  // same way.
  m.GuideLine = vert | (horz << 2) | (position << 6) | (IsChecked(page, IDC_DESIGN_FIRST_LINE) ? 0x100u : 0u);
  m.ExConfig2[1] = IsChecked(page, IDC_DESIGN_FOR_INDENT) ? 1 : 0;
  m.OrikaeshiLine = LineValue(ItemCheck(page, IDS_CI_MAX_COLUMN) != 0, w->dotted[DOT_MAX_COLUMN]);
  // A vertical or stripe interval of 0 is raised to 1. The horizontal one may be 0 and is capped
  // at 1000 instead.
  m.GuideLineInterval = w->vertInterval < 1 ? 1 : w->vertInterval;
  m.GuideLineInterval2 = w->horzInterval > 1000 ? 1000 : w->horzInterval;
  m.StripeOn = ItemCheck(page, IDS_CI_STRIPE) ? 1 : 0;
  m.Stripe = w->stripeInterval < 1 ? 1 : w->stripeInterval;
  // This is the same offset that CursorPositionOf reads; the value was limited to -8..8 on its way
  // into the work record.
  memcpy(m.ExConfig2 + 15, &w->cursorPosition, sizeof w->cursorPosition);
  // Text that is no number keeps the old column, and a number below 10 is raised to 10.
  const int column = static_cast<int>(GetDlgItemInt(page, IDC_DESIGN_COLUMN, &ok, FALSE));
  if (ok) c.FormLine = column < 10 ? 10 : column;
  m.LastColor = ItemCheck(page, IDS_CI_LAST_UPDATED) ? 1 : 0;
  m.ColorNum = ItemCheck(page, IDS_CI_NUMBER) ? 1 : 0;
  m.ColorUrl = ItemCheck(page, IDS_CI_URL) ? 1 : 0;
  m.ColorEmail = ItemCheck(page, IDS_CI_MAIL) ? 1 : 0;
  m.ColorFN = ItemCheck(page, IDS_CI_FILE_NAME) ? 1 : 0;
  // The font needs both the tick and a face. Otherwise the face is emptied, which DesignLoad reads
  // as no font of its own; the stored size stays as it is.
  if (IsChecked(page, IDC_DESIGN_SPECIFY_FONT) && w->listFace[0]) {
    snprintf(m.ClistFontFace, sizeof m.ClistFontFace, "%s", w->listFace);
    m.ClistFontTenths = w->listTenths;
  } else {
    m.ClistFontFace[0] = 0;
  }
  // The order matters: the working colours enter the live record first, the table is resolved from
  // the settings next, and the question about tabs then looks at the colours just stored.
  StoreColorWork(context, live);
  ResolveColorTable(context->settings);
  AskForTabDrawing(context, page);
  if (context->instance && context->instance->hwndClient) InvalidateRect(context->instance->hwndClient, nullptr, FALSE);
}

// --- reset -------------------------------------------------------------------------------------
void ResetColors(SettingsContext* context, HWND page, int dark) {
  // Works on the working table and the context's own colour values, so a reset can still be
  // cancelled. The fresh table is encoded next, before the swatches and rows show it. The detail
  // area and the list are refreshed here, so callers need not do it.
  ResetColorSet(context->settings, context->colorWork, dark, 0);
  EncodeColorTableKinds(context);
  // The background mode falls back to the text mode, while the underline mode is kept. Clearing
  // bit 2 along with it does no harm, because DesignStore sets that bit again from the list's
  // check.
  if ((context->curLineMode & 3) == 2) context->curLineMode = 0;
  context->curLineColor = dark ? 0x00FFFF : 0x000080;
  context->rulerColor = EncodeSwatchValue(SWATCH_KIND_TEXT, static_cast<uint32_t>(-1));
  context->rulerBack = EncodeSwatchValue(SWATCH_KIND_BACK, static_cast<uint32_t>(-1));
  if (!dark) memset(context->exConfig2Colors, 0, sizeof context->exConfig2Colors);
  FillColorDetail(context, page);
  InvalidateRect(List(page), nullptr, FALSE);
}

// The page's general reset is the same as the first entry of the Reset menu.
void DesignReset(SettingsContext* context, HWND page) { ResetColors(context, page, 0); }

// Command ids are the item's index plus 1, because TrackPopupMenu with TPM_RETURNCMD answers 0
// when nothing is chosen. An empty string makes a separator but still uses up its number, and a
// null pointer ends the list.
int MenuUnder(HWND page, int button, const WCHAR* const* items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  for (int i = 0; items[i]; ++i)
    AppendMenuW(menu, items[i][0] ? MF_STRING : MF_SEPARATOR, static_cast<UINT_PTR>(i + 1), items[i]);
  RECT r;
  GetWindowRect(GetDlgItem(page, button), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0, page, nullptr);
  DestroyMenu(menu);
  return chosen;
}

// --- commands -------------------------------------------------------------------------------
void SwatchClicked(SettingsContext* context, HWND page, int id) {
  const ColorItem* item = SelectedItem(page);
  // Slots -2 and -4 have no colour that this page stores. Past this test a negative slot can only
  // be -3 or -1, both handled before the working table is indexed.
  if (!item || item->slot == -2 || item->slot == -4) return;
  SetSwatch(page, id, ChooseColorDialog(context, page, id));
  const uint32_t text = Swatch(page, IDC_DESIGN_TEXT), back = Swatch(page, IDC_DESIGN_BACK);
  if (item->slot == -3) {
    context->rulerColor = text;
    context->rulerBack = back;
  } else if (item->slot == -1) {
    context->curLineColor = DecodeSwatchValue(text);
  } else {
    context->colorWork[item->slot].text = text;
    // For an item without a background control the swatch shows the normal background borrowed
    // from entry 0. Storing it would freeze that colour into the item, so the background is
    // written only when mask bit 3 says that the item has one.
    if (ColorItemDetailMask(*item) & (1u << 3)) context->colorWork[item->slot].back = back;
  }
  InvalidateColorListItem(List(page), ColorItemTable);
}

void IntervalChanged(HWND page) {
  DesignWork* w = WorkOf(page);
  const ColorItem* item = SelectedItem(page);
  if (!w || !item || w->filling) return;
  BOOL ok = FALSE;
  // The number is read as signed for the cursor position alone, matching how FillColorDetail shows
  // it.
  const int value = static_cast<int>(GetDlgItemInt(page, IDC_DESIGN_INTERVAL, &ok, item->slot == 27));
  // An empty box or a lone minus sign while typing is not a number, and the last good value stays.
  if (!ok) return;
  switch (item->slot) {
    // The position is clamped at once, so a typed 12 is kept as 8; the box still shows what was
    // typed.
    case 27: w->cursorPosition = value < -8 ? -8 : value > 8 ? 8 : value; break;
    case 28: w->vertInterval = static_cast<uint16_t>(value); break;
    case 31: w->stripeInterval = static_cast<uint16_t>(value); break;
    case 33: w->horzInterval = static_cast<uint16_t>(value); break;
    default: break;
  }
}

// The Design page's own boxes shown on the Showing page too.
HWND ShowingPage(HWND page) {
  // Null when the page is in no page set or its window has not been made yet; there is then
  // nothing to mirror to.
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (!pages) return nullptr;
  for (int i = 0; i < pages->pageCount; ++i)
    if (pages->slots[i].templateId == IDD_CONFIG_SHOWING && pages->slots[i].window) return pages->slots[i].window;
  return nullptr;
}

// Keeps the second copy of these boxes in step while both pages exist, since both stand for the
// same setting. The page-lines edit is handled apart below because its text and not a check is
// copied.
void MirrorToShowing(HWND page, int id) {
  HWND showing = ShowingPage(page);
  if (!showing) return;
  const struct {
    int design, showing;
  } kBoxes[] = {{IDC_DESIGN_AT_ACTIVE, IDC_SHOW_ONLY_ACTIVE},     {IDC_DESIGN_HIGHLIGHT_LINE, IDC_SHOW_MARKED_LINE},
                {IDC_DESIGN_SENSE_RETURN, IDC_SHOW_SENSE_RETURN}, {IDC_DESIGN_NUMBER_ONLY, IDC_SHOW_ONLY_NUMBER},
                {IDC_DESIGN_PAGE_NO, IDC_SHOW_PAGE_NUMBER},       {IDC_DESIGN_RULER_10, IDC_SHOW_RULER_10},
                {IDC_DESIGN_RULER_8, IDC_SHOW_RULER_8}};
  for (const auto& b : kBoxes) {
    if (b.design != id) continue;
    CheckDlgButton(showing, b.showing, IsDlgButtonChecked(page, id));
    if (b.showing == IDC_SHOW_PAGE_NUMBER)   // its enabling hangs on the line-number box
      SendMessageW(showing, WM_COMMAND, MAKEWPARAM(IDC_SHOW_LINE_NUMBER, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(showing, IDC_SHOW_LINE_NUMBER)));
    return;
  }
  // Setting the other edit's text raises EN_CHANGE there before the call returns. The flag, set
  // around the call, stops a copy that comes back from starting another one.
  if (id == IDC_DESIGN_PAGE_LINES && !g_pageLinesEcho) {
    WCHAR text[16] = L"";
    GetDlgItemTextW(page, IDC_DESIGN_PAGE_LINES, text, 16);
    g_pageLinesEcho = true;
    SetDlgItemTextW(showing, IDC_SHOW_PAGE_LINES, text);
    g_pageLinesEcho = false;
  }
}

// The order of the entries is the numbering DesignCommand tests, counted from 1.
const WCHAR* const kResetMenu[] = {L"Reset to Standard colors(&1)", L"Reset to Black-back colors(&2)",
                                   L"Copy from other configulation(&3)...", L"Unify text/backgnd color(&4)...",
                                   nullptr};
const WCHAR* const kSaveLoadMenu[] = {L"Sa&ve...", L"L&oad...", nullptr};

// Answers true when the control is one of this page's, even if the notification needed no action.
// Changes go to the working table, the context or DesignWork and wait there for DesignStore.
bool DesignCommand(SettingsContext* context, HWND page, int id, int code) {
  DesignWork* w = WorkOf(page);
  if (!w) return false;
  const ColorItem* item = SelectedItem(page);
  switch (id) {
    case IDC_DESIGN_LIST:
      if (code == LBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageW(page, IDC_DESIGN_LIST, LB_GETCURSEL, 0, 0);
        // Remembered at every change of the selection, so DesignLoad can return to the row even
        // after a cancelled dialog.
        if (at >= 0) g_designRow = static_cast<int>(at);
        FillColorDetail(context, page);
      }
      return true;
    case IDC_DESIGN_TEXT:
    case IDC_DESIGN_BACK:
      if (code == BN_CLICKED) SwatchClicked(context, page, id);
      return true;
    case IDC_DESIGN_STYLE:
      // Items with a negative slot have no entry in the table, so a style is kept for real slots
      // alone.
      if (code == CBN_SELCHANGE && item && item->slot >= 0 && !w->filling) {
        const LRESULT at = SendDlgItemMessageW(page, IDC_DESIGN_STYLE, CB_GETCURSEL, 0, 0);
        if (at >= 0) context->colorWork[item->slot].style = static_cast<uint32_t>(at);
        InvalidateColorListItem(List(page), ColorItemTable);
      }
      return true;
    case IDC_DESIGN_MODE_TEXT:
    case IDC_DESIGN_MODE_UNDERLINE:
    case IDC_DESIGN_MODE_BACK: {
      const int mode = id == IDC_DESIGN_MODE_UNDERLINE ? 1 : id == IDC_DESIGN_MODE_BACK ? 2 : 0;
      // The mask keeps bit 2, the cursor line's off switch. The mode number is also the row of the
      // Showing page's combo.
      context->curLineMode = static_cast<uint8_t>((context->curLineMode & ~3) | mode);
      InvalidateRect(List(page), nullptr, FALSE);
      if (HWND showing = ShowingPage(page)) SendDlgItemMessageW(showing, IDC_SHOW_CURSOR_MODE, CB_SETCURSEL, mode, 0);
      return true;
    }
    case IDC_DESIGN_DOTTED:
      if (item && DottedIndex(item->slot) >= 0) w->dotted[DottedIndex(item->slot)] = IsChecked(page, IDC_DESIGN_DOTTED);
      return true;
    case IDC_DESIGN_INTERVAL:
      if (code == EN_CHANGE) IntervalChanged(page);
      return true;
    case IDC_DESIGN_INVERT:
    case IDC_DESIGN_HALF_BACK:
      // Only ticking a box clears the other one, so both may be off; DesignStore then stores 0.
      if (IsChecked(page, id)) SetChecked(page, id == IDC_DESIGN_INVERT ? IDC_DESIGN_HALF_BACK : IDC_DESIGN_INVERT, false);
      FillColorDetail(context, page);
      return true;
    case IDC_DESIGN_PAGE_NO:
      EnablePageLines(page);
      MirrorToShowing(page, id);
      return true;
    case IDC_DESIGN_PAGE_LINES:
      if (code == EN_CHANGE) MirrorToShowing(page, id);
      return true;
    case IDC_DESIGN_AT_ACTIVE:
    case IDC_DESIGN_HIGHLIGHT_LINE:
    case IDC_DESIGN_SENSE_RETURN:
    case IDC_DESIGN_NUMBER_ONLY:
    case IDC_DESIGN_RULER_10:
    case IDC_DESIGN_RULER_8:
      MirrorToShowing(page, id);
      FillColorDetail(context, page);
      return true;
    case IDC_DESIGN_SPECIFY_FONT:
      EnableItem(page, IDC_DESIGN_FONT, IsChecked(page, IDC_DESIGN_SPECIFY_FONT));
      return true;
    case IDC_DESIGN_FONT:
      // The chooser needs a font to start from. The size is in tenths of a point, so 90 is 9
      // points.
      if (!w->listFace[0]) {
        snprintf(w->listFace, sizeof w->listFace, "%s", "MS Shell Dlg");
        w->listTenths = 90;
      }
      if (context->instance) FontChooserDialog(context->instance, page, w->listFace, &w->listTenths);
      return true;
    case IDC_SHOW_CUSTOMIZE:   // the Showing page's button: the patterns are this page's
      OpenLinkPatternDialog(context, page, &w->links);
      return true;
    case IDC_DESIGN_DETAIL:
      if (!item) return true;
      // The environment, ruler, marker and outline items have dialogs of their own; the remaining
      // items share the link pattern dialog, which edits the copy in DesignWork until OK.
      if (item->slot == 49) OpenEnvironmentDialog(context, page, 16, 0);
      else if (item->slot == -3) OpenRulerDetailDialog(context, page);
      else if (item->slot == -4) {
        // The marker's colours are the environment's, stored by their own dialog.
        if (context->instance) EditColorMarkerSettings(context->instance);
        InvalidateRect(List(page), nullptr, FALSE);
      } else if (item->slot == 30 || item->slot == 48) {
        OpenOutlineColorDialog(context, page);
      } else {
        OpenLinkPatternDialog(context, page, &w->links);
      }
      return true;
    case IDC_DESIGN_RESET: {
      const int chosen = MenuUnder(page, id, kResetMenu);
      // ResetColors refreshes the page itself, while the two dialogs below change colours behind
      // the page and need the refresh after IDOK.
      if (chosen == 1 || chosen == 2) ResetColors(context, page, chosen == 2);
      if ((chosen == 3 && RunColorResetDialog(context, page) == IDOK) ||
          (chosen == 4 && OpenUnifyColorsDialog(context, page) == IDOK)) {
        FillColorDetail(context, page);
        InvalidateRect(List(page), nullptr, FALSE);
      }
      return true;
    }
    case IDC_DESIGN_SAVE_LOAD: {
      const int chosen = MenuUnder(page, id, kSaveLoadMenu);
      if (chosen == 1 || chosen == 2) {
        // The dialog takes its mode and the parts to save or load from the context, so both are
        // set before it runs.
        context->settingsFileMode = chosen == 1 ? SETTINGS_FILE_SAVE_HILIGHT : SETTINGS_FILE_LOAD_HILIGHT;
        context->settingsFileParts = HILIGHT_COLORS;
        RunSettingsFileDialog(context, page);
      }
      return true;
    }
    default:
      return false;
  }
}

// The form line's column is read at OK; the up-down and the position combo need no state.
void DesignInit(SettingsContext* context, HWND page) {
  // The zeroed record starts with filling off and no font face. It must exist before DesignLoad
  // runs, which returns at once without it.
  auto* w = static_cast<DesignWork*>(calloc(1, sizeof(DesignWork)));
  if (w) SetPropW(page, kWorkProp, w);
  SetDlgItemTextW(page, IDC_DESIGN_RESET, L"&Reset >>");
  SetDlgItemTextW(page, IDC_DESIGN_SAVE_LOAD, L"Sa&ve/Load >>");
  SubclassMenuButton(page, IDC_DESIGN_RESET);
  SubclassMenuButton(page, IDC_DESIGN_SAVE_LOAD);
  for (const WCHAR* p : {L"Upper", L"Middle", L"Lower"})
    SendDlgItemMessageW(page, IDC_DESIGN_POSITION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
  for (int combo : {IDC_DESIGN_POSITION, IDC_DESIGN_STYLE}) {
    SendDlgItemMessageW(page, combo, CB_SETMINVISIBLE, 30, 0);
    SubclassDlgCombo(page, combo);
  }
  SubclassColorList(List(page), ColorItemTable);
  // The swatches take their colours from the working table while the page stands; DesignDestroy
  // withdraws the pointer.
  SetSwatchColorTable(context, context->colorWork);
}

void DesignDestroy(SettingsContext* context, HWND page) {
  // The swatch table is withdrawn first and the property removed before the record is freed, so a
  // late message finds null through WorkOf and not a freed pointer.
  SetSwatchColorTable(context, nullptr);
  if (DesignWork* w = WorkOf(page)) {
    RemovePropW(page, kWorkProp);
    free(w);
  }
}

const EnvPageRoutines kDesignRoutines = {DesignLoad, DesignStore, DesignReset, DesignCommand, nullptr, nullptr, nullptr};

}  // namespace

INT_PTR DesignPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The work record is made before RunConfigPage below sees the message, since the page's
    // routines depend on it.
    case WM_INITDIALOG:
      DesignInit(context, page);
      break;
    case WM_DESTROY:
      DesignDestroy(context, page);
      break;
    // For a fixed-height owner-drawn list this message arrives while the dialog's controls are
    // being created, before WM_INITDIALOG. The height must therefore not depend on DesignWork.
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (m->CtlID != IDC_DESIGN_LIST) return FALSE;
      m->itemHeight = static_cast<UINT>(ColorItemRowHeight(page));
      // A dialog procedure hands a message's result back through DWLP_MSGRESULT; returning TRUE
      // alone only says that the message was handled.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (d->CtlID == IDC_DESIGN_LIST) DrawColorItemRow(context, d, ColorItemTable);
      else DrawColorButton(context, d);
      return TRUE;
    }
    case WM_WINDOWPOSCHANGED:
      // When the page is shown again the detail area is refilled, because a choice made on the Tab
      // page meanwhile changes what InTabMode answers for the guide line.
      if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) FillColorDetail(context, page);
      break;
    default:
      break;
  }
  return RunConfigPage(kDesignRoutines, context, page, message, wParam, lParam);
}
