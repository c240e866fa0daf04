/*
 * Keeps a working copy of a file type's colours while they are edited and draws the list of colour
 * items with samples from it. LoadColorWork copies the colours out of a record and marks the
 * table's entries with a swatch kind; StoreColorWork takes the kinds off and writes back, so the
 * two must mirror each other. ColorItemTable ties list rows to colour slots, and the slot decides
 * which controls are offered (ColorItemDetailMask, then ApplyColorDetailMask) and how the sample
 * looks (SampleColors). The reset dialog refills the working copy from a chosen configuration.
 */
#include "dialogs/ColorDesign.h"

#include <string.h>

#include <initializer_list>

#include "config/Colors.h"
#include "config/FileTypeConfig.h"
#include "config/FileTypeFields.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/InternalText.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

// Slots whose background is not a setting of its own: StoreColorWork writes slot 0's background
// into them. The declared length must follow the list.
const int kNormalBackgroundSlots[11] = {16, 18, 19, 27, 28, 29, 31, 32, 33, 35, 51};
bool g_pageLinesEcho = false;

namespace {
const char kText[] = "abcABC123456";
const char kBars[] = "|  |  |";
const char kHilight[] = "if else while";
const char kLineHilight[] = "Highlighted line";
}  // namespace

// The rows only look alike: each is one colour item with its own string, slot and sample.
const ColorItem ColorItemTable[COLOR_ITEM_COUNT + 1] = {
    {1, 0, IDS_CI_NORMAL, 0, kText},
    {0, 1, IDS_CI_CURSOR_LINE, -1, kText},
    {0, 1, IDS_CI_IME_CURSOR_LINE, 32, kText},
    {0, 1, IDS_CI_IME_COMPOSITION, 49, kText},
    {0, 1, IDS_CI_VERT_CURSOR, 27, kBars},
    {0, 0, IDS_CI_SELECTION, 17, kText},
    {1, 1, IDS_CI_RETURN, 16, "\r"},
    {1, 1, IDS_CI_EOF, 16, "[EOF]"},
    {0, 1, IDS_CI_TAB, 18, "\t"},
    {1, 1, IDS_CI_SPACE, 19, "\x01"},
    {1, 1, IDS_CI_HALF_SPACE, 19, "\x02"},
    {0, 2, IDS_CI_RULER, -3, "12345"},
    {0, 2, IDS_CI_FOLDING_MARGIN, 46, "\x04"},
    {0, 0, IDS_CI_FOLDED_LINE, 47, "..."},
    {0, 2, IDS_CI_LINE_NUMBER, 1, "12345"},
    {0, 0, IDS_CI_EDITED_LINE_NUMBER, 2, "12345"},
    {0, 0, IDS_CI_MARKED_LINE, 10, "12345"},
    {0, 1, IDS_CI_PARENTHESIS, 24, "{ }"},
    {0, 1, IDS_CI_VERT_GUIDE, 28, kBars},
    {0, 1, IDS_CI_HORZ_GUIDE, 33, kBars},
    {0, 1, IDS_CI_MAX_COLUMN, 29, kBars},
    {0, 0, IDS_CI_FORM_LINE, 51, kBars},
    {0, 2, IDS_CI_OUTLINE_PANE, 30, "Outline pane"},
    {0, 0, IDS_CI_OUTLINE_SELECTION, 48, "Outline pane"},
    {0, 2, IDS_CI_HEADLINE_BAR, 45, "Outline position"},
    {0, 1, IDS_CI_STRIPE, 31, kText},
    {0, 1, IDS_CI_LAST_UPDATED, 35, "\x03"},
    {0, 0, IDS_CI_TAB_MODE, 52, "Tab"},
    {0, 0, IDS_CI_INACTIVE_TAB, 61, "Tab"},
    {0, 0, IDS_CI_SEPARATOR, -2, nullptr},
    {0, 0, IDS_CI_LOW_PRIORITY, -2, nullptr},
    {0, 0, IDS_CI_SCRIPT, 25, "Script();"},
    {0, 0, IDS_CI_HILIGHT1, 4, kHilight},
    {0, 0, IDS_CI_HILIGHT2, 7, kHilight},
    {0, 0, IDS_CI_HILIGHT3, 22, kHilight},
    {0, 0, IDS_CI_HILIGHT4, 23, kHilight},
    {0, 0, IDS_CI_HILIGHT5, 36, kHilight},
    {0, 0, IDS_CI_HILIGHT5 + 1, 37, kHilight},
    {0, 0, IDS_CI_HILIGHT5 + 2, 38, kHilight},
    {0, 0, IDS_CI_HILIGHT5 + 3, 39, kHilight},
    {0, 0, IDS_CI_STRING, 20, "\"string\""},
    {0, 1, IDS_CI_NUMBER, 44, "12345"},
    {0, 0, IDS_CI_TAG, 13, "<...>"},
    {0, 0, IDS_CI_TAG_ELEMENT, 14, "HTML"},
    {0, 0, IDS_CI_TAG_ATTRIBUTE, 15, "PARAM"},
    {0, 0, IDS_CI_LINE_HILIGHT1, 6, kLineHilight},
    {0, 0, IDS_CI_LINE_HILIGHT2, 9, kLineHilight},
    {0, 0, IDS_CI_LINE_HILIGHT3, 42, kLineHilight},
    {0, 0, IDS_CI_LINE_HILIGHT4, 43, kLineHilight},
    {0, 0, IDS_CI_COMMENT, 3, "/* comment */"},
    {0, 0, IDS_CI_IFDEF, 26, "#if0 .... #endif"},
    {0, 1, IDS_CI_MAIL, 12, "mail@example.jp"},
    {0, 1, IDS_CI_URL, 11, "http://www.example.jp/"},
    {0, 1, IDS_CI_FILE_NAME, 21, "filename.txt"},
    {0, 0, IDS_CI_ESPECIALLY1, 5, "special"},
    {0, 0, IDS_CI_ESPECIALLY2, 8, "special"},
    {0, 0, IDS_CI_ESPECIALLY3, 40, "special"},
    {0, 0, IDS_CI_ESPECIALLY4, 41, "special"},
    {0, 0, IDS_CI_COLOR_MARKER, -4, "Colormarker"},
    {0, 0, IDS_CI_FOUND, 34, "Found"},
    {0, 0, IDS_CI_HIGH_PRIORITY, -2, nullptr},
    {0, 0, 0, 0, nullptr},
};

// The bits must agree with the numbers tested in ApplyColorDetailMask. Slots from 0 up index the
// colour table; the negative ones are rows without an entry there: -1 the cursor line, -2 a
// heading, -3 the ruler, -4 the colour marker.
uint32_t ColorItemDetailMask(const ColorItem& item) {
  constexpr uint32_t kTextLabel = 1u << 0, kColorLabel = 1u << 1, kSwatch = 1u << 2, kBack = 1u << 3;
  constexpr uint32_t kCursorModes = 1u << 4, kPosition = 1u << 5, kVertGuide = 1u << 6, kDotted = 1u << 7;
  constexpr uint32_t kRulerUnits = 1u << 8, kPageNo = 1u << 9, kNote = 1u << 10, kStyle = 1u << 11;
  constexpr uint32_t kHorzPosition = 1u << 12, kFont = 1u << 13, kDetail = 1u << 14, kHighlightLine = 1u << 15;
  constexpr uint32_t kSenseReturn = 1u << 16, kColumn = 1u << 17, kInterval = 1u << 18, kSelection = 1u << 19;
  // kFull suits an item with text colour, background and style; kColorOnly one that has a single
  // colour.
  constexpr uint32_t kFull = kTextLabel | kSwatch | kBack | kStyle, kColorOnly = kColorLabel | kSwatch;
  switch (item.slot) {
    case -1: return kColorOnly | kCursorModes;
    case -2: return 0;
    case -3: return kColorOnly | kBack | kRulerUnits | kDetail;
    case -4: return kNote | kDetail;
    case 17: return kFull | kSelection;
    case 10: return kFull | kHighlightLine;
    case 1: return kFull | kPageNo;
    case 11: case 12: case 21: return kFull | kDetail;
    // Two rows share slot 16, so the name has to tell them apart. The return row gets bits 1, 2,
    // 10 and 16, which is 0x10406; the [EOF] row lacks bit 16 and gets 0x406.
    case 16: return kColorOnly | kNote | (item.nameId == IDS_CI_RETURN ? kSenseReturn : 0);
    case 19: return kColorOnly | kNote;
    case 18: case 32: case 35: return kColorOnly;
    case 27: return kColorOnly | kPosition | kDotted;
    case 28: return kColorOnly | kVertGuide | kDotted;
    case 29: return kColorOnly | kDotted;
    case 31: return kColorOnly | kInterval;
    case 33: return kColorOnly | kDotted | kHorzPosition;
    case 51: return kColorOnly | kColumn;
    case 30: case 48: case 45: return kTextLabel | kSwatch | kBack | kFont | kDetail;
    case 46: case 47: case 52: case 61: return kTextLabel | kSwatch | kBack;
    case 49: return kTextLabel | kSwatch | kBack | kDetail;
    default: return kFull;
  }
}

namespace {

constexpr int kExConfig2ColorsAt = EXCONFIG2_LEVEL_COLORS;

// A hidden control is disabled too, so it cannot be reached by its access key. An id the dialog
// lacks is skipped.
void Show(HWND dialog, int id, bool on, bool enable = true) {
  HWND w = GetDlgItem(dialog, id);
  if (!w) return;
  ShowWindow(w, on ? SW_SHOW : SW_HIDE);
  EnableWindow(w, on && enable ? TRUE : FALSE);
}

void CopyColorsOf(SettingsContext* context, const SettingsRecord* record) {
  const ConfigFields& c = record->fields.config;
  memcpy(context->colorWork, c.Colors, sizeof context->colorWork);
  // Runs on the values just copied, which are still without kinds. curLineColor below gets no
  // kind, which is why it is later resolved and stored without decoding.
  EncodeColorTableKinds(context);
  context->curLineMode = c.more.UnderLine;
  context->curLineColor = c.CurLineColorEx;
  context->rulerColor = EncodeSwatchValue(SWATCH_KIND_TEXT, c.RulerColorEx);
  context->rulerBack = EncodeSwatchValue(SWATCH_KIND_BACK, c.RulerBackEx);
  memcpy(context->exConfig2Colors, c.more.ExConfig2 + kExConfig2ColorsAt, sizeof context->exConfig2Colors);
}

INT_PTR ColorResetProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillConfigCombo(context, dialog, nullptr);
      SendDlgItemMessageW(dialog, IDC_CONFIG_COMBO, CB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char name[CONFIG_NAME_BYTES];
        bool temporary = false;
        SettingsPart* part = context->settings;
        // Without a usable name the colours stay as they are, yet the dialog still ends with IDOK.
        if (ComboConfigName(context, dialog, name, &temporary)) {
          // The chosen configuration is loaded into the live record, so that is set aside first
          // and put back once the colours have been copied. If it cannot be set aside, nothing is
          // loaded or copied.
          SettingsRecord* scratch = StashLiveRecord(part);
          if (scratch) {
            // A temporary choice is not loaded by name: the colours come from the live record as
            // it stands at this point.
            if (!temporary) {
              const char* ext = "";
              LoadFileTypeConfig(part, DocumentConfigCode(part, &ext), name, 0, 1);
            }
            CopyColorsOf(context, &part->live);
            RestoreLiveRecord(part, scratch);
          }
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Decides two things: the swatch kind in ColorSlotKind and the extra "Transparent" entry in
// FillColorStyles. Slots 0, 10, 16 to 19 and 27 to 33 are among those left out.
bool IsTransparentSlot(int slot) {
  return (slot >= 1 && slot <= 9) || (slot >= 11 && slot <= 15) || (slot >= 20 && slot <= 26) || slot == 34 ||
         (slot >= 36 && slot <= 44) || slot == 46 || slot == 47 || slot == 49;
}

uint32_t ColorSlotKind(int slot) {
  if (slot == 17) return SWATCH_KIND_SYSTEM;
  return IsTransparentSlot(slot) ? SWATCH_KIND_SYSTEM2 : SWATCH_KIND_PLAIN;
}

void EncodeColorTableKinds(SettingsContext* context) {
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
    // This slot keeps its raw value here and in StoreColorWork. Treating it differently in one of
    // the two would alter it on a load followed by a store.
    if (i == COLOR_SLOT_UNCHANGED) continue;
    ColorEntry& e = context->colorWork[i];
    e.text = EncodeSwatchValue(ColorSlotKind(i), e.text);
    e.back = EncodeSwatchValue(ColorSlotKind(i), e.back);
  }
}

void LoadColorWork(SettingsContext* context, const SettingsRecord* record) { CopyColorsOf(context, record); }

void StoreColorWork(SettingsContext* context, SettingsRecord* record) {
  ConfigFields& c = record->fields.config;
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
    const ColorEntry& w = context->colorWork[i];
    if (i == COLOR_SLOT_UNCHANGED) {
      c.Colors[i] = w;
      continue;
    }
    c.Colors[i].text = DecodeSwatchValue(w.text);
    c.Colors[i].back = DecodeSwatchValue(w.back);
    c.Colors[i].style = w.style;
  }
  // Must come after the loop: it needs slot 0's background already decoded, and it replaces what
  // the loop wrote in these slots. Whatever background slot 18 held, it ends up with slot 0's.
  for (int slot : kNormalBackgroundSlots) c.Colors[slot].back = c.Colors[0].back;
  c.more.UnderLine = context->curLineMode;
  c.CurLineColorEx = context->curLineColor;
  c.RulerColorEx = DecodeSwatchValue(context->rulerColor);
  c.RulerBackEx = DecodeSwatchValue(context->rulerBack);
  memcpy(c.more.ExConfig2 + kExConfig2ColorsAt, context->exConfig2Colors, sizeof context->exConfig2Colors);
}

// The result depends on the state of check boxes 2314 and 2315 as well as on the mask, so a change
// of either calls for another run.
void ApplyColorDetailMask(HWND dialog, uint32_t mask) {
  auto bit = [mask](int n) { return (mask & (1u << n)) != 0; };
  // The two check boxes count for the selection item alone (bit 19); on other items they are
  // hidden but may still be checked. 2314 disables the text and background controls, while 2315
  // leaves the background ones usable.
  const bool invert = bit(19) && IsDlgButtonChecked(dialog, 2314) == BST_CHECKED;
  const bool half = bit(19) && IsDlgButtonChecked(dialog, 2315) == BST_CHECKED;
  Show(dialog, 1062, bit(0), !invert && !half);
  Show(dialog, 1065, bit(1), !invert && !half);
  Show(dialog, 1029, bit(2), !invert && !half);
  Show(dialog, 1063, bit(3), !invert);
  Show(dialog, 1064, bit(3), !invert);
  for (int id : {1339, 1074, 1075, 1542}) Show(dialog, id, bit(4));
  Show(dialog, 2229, bit(4));
  // Four kinds of item share these three controls. Bit 5 labels them as a position, the others as
  // an interval: slot 28 sets bit 6, so it reads "Interval:".
  const bool interval = bit(5) || bit(6) || bit(12) || bit(18);
  for (int id : {1290, 1288, 1289}) Show(dialog, id, interval);
  if (interval) SetDlgItemTextW(dialog, 1290, bit(5) ? L"Position:" : L"Interval:");
  Show(dialog, 1327, bit(5) || bit(6) || bit(7) || bit(12));
  Show(dialog, 1926, bit(6));
  Show(dialog, 1645, bit(6));
  Show(dialog, 318, bit(8));
  Show(dialog, 319, bit(8));
  for (int id : {253, 1349, 441, 523}) Show(dialog, id, bit(9));
  Show(dialog, 1346, bit(10));
  Show(dialog, 1348, bit(11));
  Show(dialog, 1067, bit(11));
  Show(dialog, 1913, bit(12));
  Show(dialog, 1914, bit(12));
  Show(dialog, 1498, bit(13));
  Show(dialog, 1331, bit(13));
  Show(dialog, 1499, bit(14));
  Show(dialog, 1644, bit(15));
  Show(dialog, 1857, bit(16));
  for (int id : {1294, 1295, 1297}) Show(dialog, id, bit(17));
  Show(dialog, 2314, bit(19));
  Show(dialog, 2315, bit(19));
  // Hidden whatever the mask says.
  for (int id : {1328, 1330, 1291, 1292, 1293, 1329}) Show(dialog, id, false);
}

namespace {

// The kind has to come off before the tests. A value of -1, or one from COLOR_AUTOMATIC up to
// 0x2FFFFFF, is no colour of its own, and the caller's normal colour is used.
COLORREF Resolved(uint32_t swatch, COLORREF normal) {
  const uint32_t stored = DecodeSwatchValue(swatch);
  if (stored == static_cast<uint32_t>(-1) || (stored >= COLOR_AUTOMATIC && stored < 0x3000000)) return normal;
  return ResolveColor(stored);
}

// Shorter than kNormalBackgroundSlots: 31 and 32 do not get here, as SampleColors deals with them
// earlier, and 35 is drawn with its own background field.
bool OnNormalBackground(int slot) {
  for (int s : {16, 18, 19, 27, 28, 29, 33, 51})
    if (s == slot) return true;
  return false;
}

// The sample's text, background and style.
void SampleColors(SettingsContext* context, const ColorItem& item, COLORREF* text, COLORREF* back, uint32_t* style,
                  bool* underline) {
  const ColorEntry* t = context->colorWork;
  // Slot 0 is worked out first because the other slots fall back on it; its own fallback is the
  // system's window colours.
  const COLORREF normalText = Resolved(t[0].text, GetSysColor(COLOR_WINDOWTEXT));
  const COLORREF normalBack = Resolved(t[0].back, GetSysColor(COLOR_WINDOW));
  *text = normalText;
  *back = normalBack;
  *style = 0;
  *underline = false;
  const int slot = item.slot;
  if (slot == -1 || slot == 32) {
    const COLORREF line = slot == 32 ? Resolved(t[32].text, normalText) : ResolveColor(context->curLineColor);
    // Of the low two bits, 2 fills the line, 1 underlines it, and 0 or 3 colours the text. The
    // mode applies to slot 32 as well, which brings its own colour.
    switch (context->curLineMode & 3) {
      case 2: *back = line; break;
      case 1: *underline = true; break;
      default: *text = line; break;
    }
    return;
  }
  if (slot == -3) {
    *text = context->rulerColor == 0x12000000 ? normalText : Resolved(context->rulerColor, normalText);
    *back = context->rulerBack == 0x22000000 ? normalBack : Resolved(context->rulerBack, normalBack);
    return;
  }
  // Slots -2 and -4 leave here with the normal colours, and a slot past the table is not used as
  // an index.
  if (slot < 0 || slot >= COLOR_TABLE_ENTRIES) return;
  // Slot 31 keeps its one colour in the text field, though it is painted as a background.
  if (slot == 31) {
    *back = Resolved(t[31].text, normalBack);
    return;
  }
  *text = Resolved(t[slot].text, normalText);
  *back = OnNormalBackground(slot) ? normalBack : Resolved(t[slot].back, normalBack);
  *style = t[slot].style == COLOR_STYLE_INHERIT ? t[0].style : t[slot].style;
}

// The marks' glyphs as plain characters: the view's glyph strip is not at hand here.
const WCHAR* MarkText(char mark) {
  // The cases are first bytes of samples in ColorItemTable: 13 is "\r", 9 is "\t", and 1 to 4 are
  // the marks written there as hex escapes. Other values give an empty text.
  switch (mark) {
    case 1: return L"\x25A1";
    case 2: return L"\x00B7\x00B7";
    case 3: return L"\x25B6";
    case 4: return L"\x229E";
    case 9: return L"\x00BB";
    case 13: return L"\x21B5";
    default: return L"";
  }
}

}  // namespace

int ColorItemRowHeight(HWND dialog) {
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  // The 6 pixels cover the inset of 2 above and below in DrawColorItemRow and leave 2 spare: text
  // 16 high gives a row of 22.
  return tm.tmHeight + 6;
}

void DrawColorItemRow(SettingsContext* context, const DRAWITEMSTRUCT* item, const ColorItem* table) {
  // itemID is -1 when an empty list has no row to draw, for example when it just takes the focus.
  if (!context || !item || item->itemID == static_cast<UINT>(-1)) return;
  const DWORD_PTR data = item->itemData;
  // The low word is the table row and the high word the check state: 0x00020007 is row 7 with
  // state 2.
  const int row = static_cast<int>(data & 0xFFFF), state = static_cast<int>((data >> 16) & 0xFFFF);
  // The table ends at the first nameId of 0; a row at or past that entry is not drawn.
  int rows = 0;
  while (table[rows].nameId) ++rows;
  if (row >= rows) return;
  const ColorItem& ci = table[row];
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  InflateRect(&r, -2, -2);
  const int box = r.bottom - r.top;
  // Follows the row height: a row of 22 leaves a box of 18 and a check column of 22.
  g_nColorListCheckWidth = box + 4;
  RECT name = r;
  if (ci.checkKind) {
    RECT check = {r.left, r.top, r.left + box, r.bottom};
    UINT flags = DFCS_BUTTONCHECK | DFCS_FLAT;
    // States 1 and 2 both show a tick; 2 is greyed as well.
    if (state) flags |= DFCS_CHECKED;
    if (state == 2) flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &check, DFC_BUTTON, flags);
  }
  // Rows without a check box leave the same gap, so the names line up. The name column ends at 60
  // percent of the inner width: at 180 of 300 pixels.
  name.left += box + 4;
  name.right = r.left + (r.right - r.left) * 6 / 10;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  if (selected) FillRect(dc, &name, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  char text[128] = "";
  LoadStringInternal(static_cast<unsigned>(ci.nameId), text, sizeof text);
  DrawTextA(dc, text, -1, &name, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &name);
  // Headings have neither colour nor sample text, so such a row ends with its name.
  if (ci.slot == -2 || !ci.sample) return;
  RECT sample = {name.right + 4, r.top, r.right, r.bottom};
  COLORREF fore, back;
  uint32_t style;
  bool underline;
  SampleColors(context, ci, &fore, &back, &style, &underline);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &sample, brush);
  DeleteObject(brush);
  SetTextColor(dc, fore);
  RECT at = sample;
  at.left += 2;
  // A first byte below 32 is a mark, for which MarkText supplies the character. The cast keeps
  // bytes from 128 up from counting as negative and so as marks.
  if (static_cast<unsigned char>(ci.sample[0]) < 32)
    DrawTextW(dc, MarkText(ci.sample[0]), -1, &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  else
    DrawTextA(dc, ci.sample, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (style & 1) {   // the bold styles: once more a pixel to the right
    OffsetRect(&at, 1, 0);
    if (static_cast<unsigned char>(ci.sample[0]) >= 32) DrawTextA(dc, ci.sample, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if ((style & 2) || underline) {
    // The cursor line's underline takes the line colour, while the underline of a style takes the
    // sample's text colour.
    HPEN pen = CreatePen(PS_SOLID, 1, underline ? ResolveColor(context->curLineColor) : fore);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, sample.left, sample.bottom - 2, nullptr);
    LineTo(dc, sample.right, sample.bottom - 2);
    // The pen must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// SampleColors reads just the slot of an item, so an otherwise empty one will do. The underline
// flag is dropped: for slot -1 in underline mode the caller gets the normal colours. A null style
// is allowed.
void SlotSampleColors(SettingsContext* context, int slot, COLORREF* text, COLORREF* back, uint32_t* style) {
  ColorItem item = {};
  item.slot = slot;
  bool underline = false;
  uint32_t ignored = 0;
  SampleColors(context, item, text, back, style ? style : &ignored, &underline);
}

// IDOK means the dialog was confirmed, not that a colour changed. New colours are in the context's
// working copy and reach a record through StoreColorWork.
INT_PTR RunColorResetDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_COLOR_RESET, owner, PageWrapper<ColorResetProc>);
}

void FillColorStyles(HWND dialog, int slot) {
  HWND combo = GetDlgItem(dialog, IDC_DESIGN_STYLE);
  // Emptied first, as the entries depend on the slot and the combo may hold those of another.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int ids[] = {IDS_STYLE_REGULAR,     IDS_STYLE_REGULAR + 1, IDS_STYLE_REGULAR + 2, IDS_STYLE_REGULAR + 3,
                     IDS_STYLE_REGULAR + 4, IDS_STYLE_REGULAR + 5, IDS_STYLE_REGULAR + 6, IDS_STYLE_REGULAR + 7,
                     IDS_STYLE_LIST_PANE,   IDS_STYLE_SUPER_BOLD,  IDS_STYLE_SHADING};
  for (int id : ids) {
    char name[64] = "";
    LoadStringInternal(static_cast<unsigned>(id), name, sizeof name);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // Added after the eleven names, so that in an unsorted combo these keep the same index for slots
  // with and without it.
  if (IsTransparentSlot(slot)) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Transparent"));
}
