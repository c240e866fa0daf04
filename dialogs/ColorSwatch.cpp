/*
 * Draws the owner-drawn colour buttons and runs the dialog that picks a new value for one of them.
 * A button carries its swatch value as decimal window text, so drawing, selecting and confirming
 * all read the colour from the control itself. ChooseColorDialog fills the shared g_chooser state,
 * then shows the small palette dialog, the system colour dialog, or the first followed by the
 * second. ColorChooserProc serves both: directly as the palette's procedure and through
 * ColorChooserHook inside the system dialog, with customMode telling them apart. The choice comes
 * back through g_chooser or the system's own result, and the kind of the original value is put on
 * it again before it is returned.
 */
#include "dialogs/ColorSwatch.h"

#include <commdlg.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/EditorInstance.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

// The order is part of the contract: CellId and PaletteCellIndex translate between an index here
// and a control id. Entries are bare RGB values with an empty top byte, so they also serve as
// swatch values of the plain kind.
const COLORREF kPalette[COLOR_PALETTE_CELLS] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),     RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255), RGB(255, 128, 192), RGB(255, 128, 128),
    RGB(128, 255, 128), RGB(255, 255, 128), RGB(0, 128, 255),   RGB(255, 0, 128),   RGB(128, 255, 255), RGB(128, 128, 255),
    RGB(255, 128, 255), RGB(255, 128, 64),  RGB(0, 255, 64),    RGB(0, 255, 128),   RGB(0, 128, 192),   RGB(128, 0, 255),
    RGB(64, 128, 128),  RGB(128, 128, 192), RGB(128, 0, 64),    RGB(255, 128, 0),   RGB(0, 128, 64),    RGB(128, 255, 0),
    RGB(0, 0, 160),     RGB(64, 0, 128),    RGB(0, 64, 128),    RGB(128, 64, 64),   RGB(64, 0, 0),      RGB(128, 64, 0),
    RGB(0, 64, 0),      RGB(128, 128, 64),  RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(0, 64, 64),     RGB(64, 64, 64),
};

// The chooser's state: one chooser at a time per process.
struct ChooserState {
  uint32_t current;        // the swatch value being edited
  int option;              // check box 503
  // Set before the first dialog when the palette cannot show the colour, or by the palette's
  // Create button. In the second case the palette still ends with IDOK, so ChooseColorDialog must
  // test this flag before it takes IDOK as a confirmation.
  int customMode;          // the system colour dialog is (to be) shown
  int specialAllowed;      // kinds 1 and 2
  int noSystemCells;       // kind 4
  // Follows the keyboard focus: DrawColorButton sets it when a cell is drawn as newly focused.
  int selectedCell;        // control id of the framed cell, 0 none
  uint32_t result;
  // Tells which answer counts after a confirmation: nonzero means result, zero means the RGB
  // colour the system dialog returned.
  int resultSet;
  POINT centre;
  // Nonzero while the RGB edits and the hex edit are being copied into each other, which stops the
  // change notices of one copy from starting the other.
  int editGuard;
  // Borrowed, not copied: the table must stay alive until SetSwatchColorTable replaces the
  // pointer. It is the one field that survives from one chooser to the next.
  const ColorEntry* table;  // the normal colours kinds 1 and 2 follow; null: the live record's
} g_chooser;

uint32_t KindOf(uint32_t v) { return SwatchKindOf(v); }
// The two "none" values, one for each kind that can be transparent. They are compared whole,
// because the same form digit 2 in kinds 1 and 2 means "same as the normal colour" instead.
bool IsTransparent(uint32_t v) { return v == 0x32000000 || v == 0x52000000; }

// The system values cells 506 and 507 stand for, by the edited swatch's kind.
uint32_t SystemCellValue(int cell, uint32_t kind) {
  // A swatch value has its kind in the top hex digit, its form in the next and a colour or system
  // index in the low 24 bits. 0x51000005 is thus kind 5, form 1, index 5 (COLOR_WINDOW); index 8
  // is COLOR_WINDOWTEXT, and 0xD and 0xE are the highlight pair.
  const bool window = cell == IDC_COLOR_SYSTEM_WINDOW;
  switch (kind) {
    case SWATCH_KIND_PLAIN:
      return window ? 0x1000005 : 0x1000008;
    case SWATCH_KIND_SYSTEM2:
      return window ? 0x51000005 : 0x51000008;
    case SWATCH_KIND_SYSTEM:
      return window ? 0x3100000D : 0x3100000E;
    default:
      return kind + (window ? 0x1000005 : 0x1000008);
  }
}

// The value shown in cells 506 and 507 while the chooser edits a swatch of the kind.
uint32_t SystemCellShown(int cell, uint32_t kind) {
  const bool window = cell == IDC_COLOR_SYSTEM_WINDOW;
  if (kind == SWATCH_KIND_PLAIN) return window ? 0x1000005 : 0x1000008;
  if (kind == SWATCH_KIND_SYSTEM2) return window ? 0x51000005 : 0x51000008;
  return window ? 0x3100000D : 0x3100000E;
}

// The cell ids form two separate runs: indexes 0 to 15 count from the first id, the rest from the
// second. Index 16 gives IDC_COLOR_CELL_SECOND itself. PaletteCellIndex is the inverse, so both
// must change together.
int CellId(int index) { return index < 16 ? IDC_COLOR_CELL_FIRST + index : IDC_COLOR_CELL_SECOND + index - 16; }

// Text that is missing or does not start with a number reads as 0, which is plain black.
uint32_t ButtonValue(HWND button) {
  WCHAR text[24] = L"";
  GetWindowTextW(button, text, 24);
  return static_cast<uint32_t>(wcstoul(text, nullptr, 10));
}

// Written as unsigned decimal, the form ButtonValue and GetDlgItemInt read back: 0x12000000 is
// stored as 301989888.
void SetButtonValue(HWND window, int id, uint32_t value) { SetDlgItemInt(window, id, value, FALSE); }

// Takes the bare system index, not a whole swatch value. Null means there is no name, and the
// button is then drawn without a label.
const char* SystemColourName(uint32_t index) {
  switch (index) {
    case COLOR_WINDOW:
      return "Sys.Window";
    case COLOR_WINDOWTEXT:
      return "Sys.WindowText";
    case COLOR_HIGHLIGHT:
      return "Sys.Select";
    case COLOR_HIGHLIGHTTEXT:
      return "Sys.SelectText";
    default:
      return nullptr;
  }
}

// Slot 0 of the table is the normal colour. The table set by SetSwatchColorTable wins, so swatches
// can follow colours still being edited; next comes the live record, and with neither the Windows
// text and window colours.
COLORREF NormalColour(SettingsContext* context, bool text) {
  const ColorEntry* table = g_chooser.table;
  if (!table && context && context->settings) table = context->settings->live.fields.config.Colors;
  if (!table) return text ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_WINDOW);
  return ResolveColor(text ? table[0].text : table[0].back);
}

void FillRectColour(HDC dc, const RECT* r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// LineTo leaves out its end point, so callers pass an end one pixel past the last one they want
// painted. The pen is taken out of the DC before it is deleted, since a selected pen must not be
// deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Each of the three writes raises EN_CHANGE. In the system dialog that refreshes the hex edit
// after every part, and the last refresh sees the complete colour.
void SetRgbEdits(HWND window, COLORREF colour) {
  SetDlgItemInt(window, IDC_COLOR_RED, GetRValue(colour), FALSE);
  SetDlgItemInt(window, IDC_COLOR_GREEN, GetGValue(colour), FALSE);
  SetDlgItemInt(window, IDC_COLOR_BLUE, GetBValue(colour), FALSE);
}

// An empty or unreadable edit counts as 0, and larger numbers wrap to one byte: 300 becomes 44.
COLORREF RgbEdits(HWND window) {
  BOOL ok;
  return RGB(GetDlgItemInt(window, IDC_COLOR_RED, &ok, FALSE) & 0xFF, GetDlgItemInt(window, IDC_COLOR_GREEN, &ok, FALSE) & 0xFF,
             GetDlgItemInt(window, IDC_COLOR_BLUE, &ok, FALSE) & 0xFF);
}

// On a display with a limited palette this gives the colour that can really be shown. If the query
// fails, the colour is kept as it is.
COLORREF NearestOnScreen(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  COLORREF nearest = GetNearestColor(screen, colour);
  ReleaseDC(nullptr, screen);
  return nearest == CLR_INVALID ? colour : nearest;
}

void GiveCellsTheirValues(HWND window, uint32_t kind) {
  for (int i = 0; i < COLOR_PALETTE_CELLS; ++i) SetButtonValue(window, CellId(i), kPalette[i]);
  SetButtonValue(window, IDC_COLOR_SYSTEM_WINDOW, SystemCellShown(IDC_COLOR_SYSTEM_WINDOW, kind));
  SetButtonValue(window, IDC_COLOR_SYSTEM_TEXT, SystemCellShown(IDC_COLOR_SYSTEM_TEXT, kind));
}

// Prepares the palette dialog from the template it shares with the system dialog: cuts off the
// custom part, fills and frames the cells, and sets the check box. It sets the focus itself, which
// is why ColorChooserProc answers FALSE to WM_INITDIALOG afterwards.
void InitPaletteMode(HWND window) {
  const uint32_t v = g_chooser.current, kind = KindOf(v);
  // The dialog cut down to its palette part; OK and Cancel move up by what was cut off.
  RECT palette, whole;
  // The frame control marks the size of the part to keep. With a client height of 300 and a frame
  // height of 180, 120 is removed, and a button at 270 moves up to 150.
  GetClientRect(GetDlgItem(window, IDC_COLOR_FRAME_PALETTE), &palette);
  GetClientRect(window, &whole);
  const int removed = whole.bottom - palette.bottom;
  RECT size = palette;
  // The frame size is a client size; this adds the borders and caption the window's styles need,
  // so that the client area ends up exactly as large as the frame.
  AdjustWindowRectEx(&size, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  const int w = size.right - size.left, h = size.bottom - size.top;
  for (int id : {IDOK, IDCANCEL}) {
    RECT r;
    GetDlgItemRect(window, id, &r);
    SetWindowPos(GetDlgItem(window, id), nullptr, r.left, r.top - removed, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // Centred on the swatch that was clicked, then pushed back onto the screen. Left and top are
  // clamped last, so a dialog larger than the screen keeps its upper left corner visible.
  int x = g_chooser.centre.x - w / 2, y = g_chooser.centre.y - h / 2;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + w > sw) x = sw - w;
  if (y + h > sh) y = sh - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER);
  // The controls in the cut-off part still exist; disabling them keeps the Tab key from moving the
  // focus to something out of sight.
  EnableCustomColorControls(window, FALSE);

  g_chooser.selectedCell = 0;
  GiveCellsTheirValues(window, kind);
  HWND focus = nullptr;
  for (int i = 0; i < COLOR_PALETTE_CELLS && !focus; ++i)
    if (kPalette[i] == v) focus = GetDlgItem(window, CellId(i));
  // A system cell is framed when the value it shows equals the edited one, kind included. The RGB
  // kind is left out because its system cells are disabled further down.
  for (int id : {IDC_COLOR_SYSTEM_WINDOW, IDC_COLOR_SYSTEM_TEXT})
    if (!focus && SystemCellShown(id, kind) == v && !(kind == SWATCH_KIND_RGB)) focus = GetDlgItem(window, id);
  if (focus) g_chooser.selectedCell = GetDlgCtrlID(focus);

  ShowWindow(GetDlgItem(window, IDC_COLOR_FRAME_ALL), SW_HIDE);
  ShowWindow(GetDlgItem(window, IDC_COLOR_FRAME_PALETTE), SW_HIDE);
  SetDlgItemTextW(window, IDC_COLOR_OPTION, L"Tr&ansparent");
  // For these two kinds the check box means "same as the normal colour" and takes its caption from
  // the string table. The load is limited to 48 of the 64 bytes, leaving room for the four
  // characters appended.
  if (kind == SWATCH_KIND_TEXT || kind == SWATCH_KIND_BACK) {
    char caption[64];
    LoadStringInternal(kind == SWATCH_KIND_TEXT ? IDS_SWATCH_SAME_TEXT : IDS_SWATCH_SAME_BACK, caption, 48);
    strcat(caption, "(&A)");
    SetDlgItemTextText(window, IDC_COLOR_OPTION, caption);
    ShowWindow(GetDlgItem(window, IDC_COLOR_SYSTEM_WINDOW), SW_HIDE);
    ShowWindow(GetDlgItem(window, IDC_COLOR_SYSTEM_TEXT), SW_HIDE);
  }
  // These kinds have no special value, so the check box has nothing to offer.
  if (kind == SWATCH_KIND_PLAIN || kind == SWATCH_KIND_RGB) EnableDlgItem(window, IDC_COLOR_OPTION, FALSE);
  CheckDlgButton(window, IDC_COLOR_OPTION, g_chooser.option ? BST_CHECKED : BST_UNCHECKED);
  if (g_chooser.noSystemCells) {
    EnableDlgItem(window, IDC_COLOR_SYSTEM_WINDOW, FALSE);
    EnableDlgItem(window, IDC_COLOR_SYSTEM_TEXT, FALSE);
  }
  g_chooser.resultSet = 0;
  ShowWindow(GetDlgItem(window, IDC_COLOR_HEX), SW_HIDE);
  // With the special value in force the cells are disabled and cannot take the focus, so it goes
  // to the check box.
  if (g_chooser.option) {
    EnablePaletteCells(window, FALSE);
    focus = GetDlgItem(window, IDC_COLOR_OPTION);
  }
  SetFocus(focus ? focus : GetDlgItem(window, IDOK));
}

// Runs inside the system colour dialog, whose template contains the same cells and adds the hex
// edit.
void InitCustomMode(HWND window) {
  EnableDlgItem(window, IDC_COLOR_CREATE, FALSE);
  // A set option would make ChooseColorDialog return the "same as normal" value whatever colour is
  // picked here.
  if (g_chooser.specialAllowed) g_chooser.option = 0;
  GiveCellsTheirValues(window, KindOf(g_chooser.current));
  g_chooser.selectedCell = 0;
  SendDlgItemMessageW(window, IDC_COLOR_HEX, EM_LIMITTEXT, 10, 0);
  // Posted rather than sent, so the hex edit is first filled once initialisation is over and the
  // RGB edits hold the starting colour.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_COLOR_RED, EN_CHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_COLOR_RED)));
}

// The value OK takes in the palette: the framed cell's, a system cell's by kind, or v.
uint32_t PaletteResult(HWND window) {
  const uint32_t kind = KindOf(g_chooser.current);
  const int cell = g_chooser.selectedCell;
  // System cells are looked up by kind instead of read from the button, so the result refers to
  // the system colour and keeps following it, rather than freezing today's RGB value.
  if (cell == IDC_COLOR_SYSTEM_WINDOW || cell == IDC_COLOR_SYSTEM_TEXT) return SystemCellValue(cell, kind);
  if (PaletteCellIndex(cell) >= 0) return ButtonValue(GetDlgItem(window, cell));
  return g_chooser.current;
}

// Red 255, green 128, blue 0 gives "FF8000". Numbers above 255 wrap, as in RgbEdits.
void HexFromEdits(HWND window) {
  if (g_chooser.editGuard) return;
  // Setting the text raises EN_CHANGE for the hex edit at once, within the call. Without the guard
  // that would run EditsFromHex and rewrite the field the user is typing in.
  g_chooser.editGuard = 1;
  BOOL ok;
  char text[16];
  snprintf(text, sizeof text, "%02X%02X%02X", GetDlgItemInt(window, IDC_COLOR_RED, &ok, FALSE) % 256,
           GetDlgItemInt(window, IDC_COLOR_GREEN, &ok, FALSE) % 256, GetDlgItemInt(window, IDC_COLOR_BLUE, &ok, FALSE) % 256);
  SetDlgItemTextA(window, IDC_COLOR_HEX, text);
  g_chooser.editGuard = 0;
}

void EditsFromHex(HWND window) {
  if (g_chooser.editGuard) return;
  g_chooser.editGuard = 1;
  char text[16] = "";
  GetDlgItemTextA(window, IDC_COLOR_HEX, text, sizeof text);
  uint32_t value = 0;
  for (const char* p = text; *p; ++p) {
    const int digit = HexNibbleValue(static_cast<unsigned char>(*p));
    // Characters that are not hex digits are skipped, so "#12A0FF" reads as 0x12A0FF: red 18,
    // green 160, blue 255. With more than six digits the last six count, as the earlier ones are
    // shifted above the bits used.
    if (!IsHexDigitChar(static_cast<unsigned char>(*p))) continue;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  SetDlgItemInt(window, IDC_COLOR_RED, (value >> 16) & 0xFF, FALSE);
  SetDlgItemInt(window, IDC_COLOR_GREEN, (value >> 8) & 0xFF, FALSE);
  SetDlgItemInt(window, IDC_COLOR_BLUE, value & 0xFF, FALSE);
  g_chooser.editGuard = 0;
}

}  // namespace

// Gives -1 for every control that is not a palette cell, the two system cells included; callers
// test for those separately.
int PaletteCellIndex(int control) {
  if (control >= IDC_COLOR_CELL_FIRST && control <= IDC_COLOR_CELL_MID_LAST) return control - IDC_COLOR_CELL_FIRST;
  if (control >= IDC_COLOR_CELL_SECOND && control <= IDC_COLOR_CELL_LAST) return 16 + control - IDC_COLOR_CELL_SECOND;
  return -1;
}

COLORREF PaletteColor(int index) { return index >= 0 && index < COLOR_PALETTE_CELLS ? kPalette[index] : 0; }

void EnableCustomColorControls(HWND window, int on) {
  for (int id : {IDC_COLOR_RAINBOW, IDC_COLOR_LUMINANCE, IDC_COLOR_HUE, IDC_COLOR_SATURATION, IDC_COLOR_LUM_EDIT,
                 IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE, IDC_COLOR_HEX})
    EnableDlgItem(window, id, on ? TRUE : FALSE);
}

// Switches the controls that compete with the check box. Kinds without a special value are left
// untouched and give 0; the others give 1. Relies on g_chooser.current and customMode being set
// beforehand.
int EnablePaletteCells(HWND window, int on) {
  const uint32_t kind = KindOf(g_chooser.current);
  if (kind != SWATCH_KIND_TEXT && kind != SWATCH_KIND_BACK && kind != SWATCH_KIND_SYSTEM && kind != SWATCH_KIND_SYSTEM2)
    return 0;
  for (int i = 0; i < COLOR_PALETTE_CELLS; ++i) EnableDlgItem(window, CellId(i), on ? TRUE : FALSE);
  EnableDlgItem(window, IDC_COLOR_SYSTEM_WINDOW, on ? TRUE : FALSE);
  EnableDlgItem(window, IDC_COLOR_SYSTEM_TEXT, on ? TRUE : FALSE);
  // In the system dialog the custom controls go along with the cells; in the palette they stay
  // disabled, and the Create button is switched instead. A palette with the option checked
  // therefore cannot lead on to the system dialog.
  if (g_chooser.customMode) EnableCustomColorControls(window, on);
  else EnableDlgItem(window, IDC_COLOR_CREATE, on ? TRUE : FALSE);
  return 1;
}

void SetSwatchColorTable(SettingsContext*, const ColorEntry* table) { g_chooser.table = table; }

// Paints a swatch on a settings page as well as a cell of the chooser. Drawing also carries the
// selection: a cell drawn because it gained the focus becomes the selected one.
void DrawColorButton(SettingsContext* context, const DRAWITEMSTRUCT* item) {
  if (!item) return;
  const int id = static_cast<int>(item->CtlID);
  const bool cell = PaletteCellIndex(id) >= 0 || id == IDC_COLOR_SYSTEM_WINDOW || id == IDC_COLOR_SYSTEM_TEXT;
  HWND owner = GetParent(item->hwndItem);
  if (cell && (item->itemAction & ODA_FOCUS) && (item->itemState & ODS_FOCUS)) {
    const int previous = g_chooser.selectedCell;
    g_chooser.selectedCell = id;
    COLORREF colour = id == IDC_COLOR_SYSTEM_WINDOW ? GetSysColor(COLOR_WINDOW)
                      : id == IDC_COLOR_SYSTEM_TEXT ? GetSysColor(COLOR_WINDOWTEXT)
                                                    : ButtonValue(item->hwndItem) & 0xFFFFFF;
    // Loading the cell's colour into the RGB edits is how a click on a cell reaches the system
    // dialog, which takes its colour from those edits.
    SetRgbEdits(owner, colour);
    // The cell that loses the selection must be repainted, or its black frame would stay beside
    // the new one.
    if (previous && previous != id) InvalidateRect(GetDlgItem(owner, previous), nullptr, FALSE);
  }
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRectColour(dc, &r, GetBkColor(dc));
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const bool pushed = (item->itemState & ODS_SELECTED) != 0;
  if (cell && id == g_chooser.selectedCell && !disabled) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT frame = r;
    FrameRect(dc, &frame, black);
    InflateRect(&frame, -1, -1);
    FrameRect(dc, &frame, black);
  }

  const uint32_t v = ButtonValue(item->hwndItem);
  const uint32_t kind = KindOf(v), form = SwatchFormOf(v);
  RECT inner = r;
  InflateRect(&inner, -2, -2);
  COLORREF fill;
  if (disabled) {
    fill = GetSysColor(COLOR_BTNFACE);
  } else {
    // The "same as normal" values are resolved at each drawing, so they show the normal colour of
    // the moment. System values are resolved the same way; the remaining ones carry their RGB
    // colour in the payload.
    switch (kind) {
      case SWATCH_KIND_PLAIN:
        fill = ResolveColor(DecodeSwatchValue(v));
        break;
      case SWATCH_KIND_TEXT:
        fill = v == 0x12000000 ? NormalColour(context, true) : SwatchPayloadOf(v);
        break;
      case SWATCH_KIND_BACK:
        fill = v == 0x22000000 ? NormalColour(context, false) : SwatchPayloadOf(v);
        break;
      case SWATCH_KIND_SYSTEM:
      case SWATCH_KIND_SYSTEM2:
        // Transparent has no colour of its own: a white field stands for it, labelled "none"
        // below.
        fill = IsTransparent(v) ? RGB(255, 255, 255) : ResolveColor(DecodeSwatchValue(v));
        break;
      case SWATCH_KIND_RGB:
        fill = SwatchPayloadOf(v);
        break;
      default:
        fill = GetSysColor(COLOR_BTNHIGHLIGHT);
        break;
    }
  }
  FillRectColour(dc, &inner, fill);

  char label[32] = "";
  COLORREF labelColour = 0;
  if (IsTransparent(v)) {
    lstrcpyA(label, "none");
    labelColour = disabled ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
  } else if (form != 0) {
    if (kind == SWATCH_KIND_TEXT || kind == SWATCH_KIND_BACK) {
      LoadStringInternal(kind == SWATCH_KIND_TEXT ? IDS_SWATCH_SAME_TEXT : IDS_SWATCH_SAME_BACK, label, sizeof label);
    } else if (form == SWATCH_FORM_SYSTEM) {
      const char* name = SystemColourName(SwatchPayloadOf(v));
      if (name) lstrcpyA(label, name);
    }
    // Black text on light fills, white on dark ones, by the plain sum of the parts: RGB(128, 0, 0)
    // gives 128 and a white label, RGB(128, 128, 0) gives 256 and a black one.
    const int sum = GetRValue(fill) + GetGValue(fill) + GetBValue(fill);
    labelColour = disabled ? GetSysColor(COLOR_BTNSHADOW) : sum > 254 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  }
  if (label[0]) {
    RECT text = inner;
    if (pushed) OffsetRect(&text, 1, 1);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, labelColour);
    DrawTextText(dc, label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
  }

  // The bevel: raised, sunken while pushed, flat while disabled.
  COLORREF topOuter = RGB(255, 255, 255), topInner = RGB(0xC0, 0xC0, 0xC0);
  COLORREF bottomOuter = RGB(0, 0, 0), bottomInner = RGB(0x80, 0x80, 0x80);
  // Swapping light and dark edges makes the button look pressed in; the label moved by one pixel
  // above goes with it.
  if (pushed) {
    COLORREF a = topOuter, b = topInner;
    topOuter = bottomOuter;
    topInner = bottomInner;
    bottomOuter = a;
    bottomInner = b;
  }
  if (disabled) {
    topOuter = GetSysColor(COLOR_BTNFACE);
    topInner = GetSysColor(COLOR_BTNHIGHLIGHT);
    bottomOuter = GetSysColor(COLOR_BTNSHADOW);
    bottomInner = GetSysColor(COLOR_BTNFACE);
  }
  // The bevel is two pixels wide: the outer line just outside the fill, the inner one on the
  // fill's edge, hence drawn after it. For a 20 by 20 button the fill covers 2 to 17 and the outer
  // line runs along 1 and 18. The lower right colour takes the two corners where the colours meet.
  RECT b = inner;
  InflateRect(&b, 1, 1);
  Line(dc, b.left, b.top, b.right - 1, b.top, topOuter);
  Line(dc, b.left, b.top, b.left, b.bottom - 1, topOuter);
  Line(dc, b.left + 1, b.top + 1, b.right - 2, b.top + 1, topInner);
  Line(dc, b.left + 1, b.top + 1, b.left + 1, b.bottom - 2, topInner);
  Line(dc, b.left, b.bottom - 1, b.right, b.bottom - 1, bottomOuter);
  Line(dc, b.right - 1, b.top, b.right - 1, b.bottom, bottomOuter);
  Line(dc, b.left + 1, b.bottom - 2, b.right - 1, b.bottom - 2, bottomInner);
  Line(dc, b.right - 2, b.top + 1, b.right - 2, b.bottom - 1, bottomInner);
  if (item->itemState & ODS_FOCUS) {
    RECT focus = inner;
    InflateRect(&focus, -4, -4);
    // On a button too small for the inset the rectangle would be empty or inverted, so it is left
    // out.
    if (focus.right > focus.left && focus.bottom > focus.top) DrawFocusRect(dc, &focus);
  }
}

// customMode splits the handling: in the palette this procedure ends the dialog itself, while in
// the system dialog it just watches the commands and notes a result.
INT_PTR ColorChooserProc(SettingsContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (g_chooser.customMode) {
        InitCustomMode(window);
        return TRUE;
      }
      InitPaletteMode(window);
      return FALSE;
    case WM_DRAWITEM:
      DrawColorButton(context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (g_chooser.customMode) {
        if ((id == IDC_COLOR_RED || id == IDC_COLOR_GREEN || id == IDC_COLOR_BLUE) && code == EN_CHANGE) HexFromEdits(window);
        else if (id == IDC_COLOR_HEX && code == EN_CHANGE) EditsFromHex(window);
        else if (id == IDOK) {
          const COLORREF edits = RgbEdits(window);
          const int cell = g_chooser.selectedCell;
          // A system cell counts if the edits still show its colour. If the user selects the
          // window cell and then changes red, the edits differ, no result is noted, and the system
          // dialog's RGB colour is used.
          if ((cell == IDC_COLOR_SYSTEM_WINDOW && edits == GetSysColor(COLOR_WINDOW)) ||
              (cell == IDC_COLOR_SYSTEM_TEXT && edits == GetSysColor(COLOR_WINDOWTEXT))) {
            g_chooser.result = SystemCellValue(cell, KindOf(g_chooser.current));
            g_chooser.resultSet = 1;
          }
        }
        return FALSE;   // the system dialog goes on with its own handling
      }
      switch (id) {
        case IDC_COLOR_CREATE:
          g_chooser.customMode = 1;
          // IDOK here means "go on to the system dialog"; ChooseColorDialog sees customMode and
          // does not take it as a confirmed colour.
          EndDialog(window, IDOK);
          return TRUE;
        case IDC_COLOR_OPTION:
          g_chooser.option = IsDlgButtonChecked(window, IDC_COLOR_OPTION) == BST_CHECKED;
          EnablePaletteCells(window, !g_chooser.option);
          return TRUE;
        case IDCANCEL:
          EndDialog(window, 0);
          return TRUE;
        case IDOK:
          g_chooser.resultSet = 1;
          g_chooser.result = PaletteResult(window);
          EndDialog(window, IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// The system dialog has no parameter for a context, so the instance travels in lCustData and is
// kept in the window's user data from WM_INITDIALOG on. Messages that arrive earlier find null
// there and get 0, the system's default handling.
UINT_PTR CALLBACK ColorChooserHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_INITDIALOG && lParam)
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<const CHOOSECOLORA*>(lParam)->lCustData);
    auto* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    SettingsContext* context = instance ? ContextOfInstance(instance) : nullptr;
    if (!context) return 0;
    return static_cast<UINT_PTR>(ColorChooserProc(context, window, message, wParam, lParam));
  } catch (...) {
    // An exception must not pass through the system dialog's code, which calls this function.
    return 0;
  }
}

// Returns the new swatch value for the button swatchId, or the old one unchanged on cancel. The
// button is not updated here; that is up to the caller.
uint32_t ChooseColorDialog(SettingsContext* context, HWND dialog, int swatchId) {
  BOOL read = FALSE;
  const uint32_t v = GetDlgItemInt(dialog, swatchId, &read, FALSE);
  const uint32_t kind = KindOf(v);
  // Clearing the state removes leftovers of the last chooser, such as its selected cell; the
  // colour table is carried across because it is set separately.
  const ColorEntry* table = g_chooser.table;
  g_chooser = ChooserState{};
  g_chooser.table = table;
  g_chooser.current = v;
  g_chooser.specialAllowed = kind == SWATCH_KIND_TEXT || kind == SWATCH_KIND_BACK;
  g_chooser.option = v == 0x12000000 || v == 0x22000000 || IsTransparent(v);
  g_chooser.noSystemCells = kind == SWATCH_KIND_RGB;

  EditorInstance* instance = context ? context->instance : nullptr;
  // The system dialog needs 16 writable entries. They start black on each call, so custom colours
  // are not remembered.
  COLORREF custom[16] = {};
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dialog;
  cc.hInstance = reinterpret_cast<HWND>(GetModuleHandleW(nullptr));
  cc.rgbResult = v;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_ENABLETEMPLATE;
  cc.lCustData = reinterpret_cast<LPARAM>(instance);
  cc.lpfnHook = ColorChooserHook;
  cc.lpTemplateName = MAKEINTRESOURCEA(IDD_COLOR_CHOOSER);

  bool inPalette = v == 0x12000000 || v == 0x22000000;
  // The payload alone is compared, so the kind does not matter: 0x200000FF matches the red cell
  // RGB(255, 0, 0). A colour such as 0x123456 is in no cell and opens the system dialog directly.
  for (int i = 0; i < COLOR_PALETTE_CELLS && !inPalette; ++i) inPalette = kPalette[i] == SwatchPayloadOf(v);
  const bool systemColour = SwatchFormOf(v) == SWATCH_FORM_SYSTEM &&
                            (kind == SWATCH_KIND_PLAIN || kind == SWATCH_KIND_SYSTEM || kind == SWATCH_KIND_SYSTEM2);
  if (!inPalette && !systemColour && !IsTransparent(v)) g_chooser.customMode = 1;

  bool confirmed = false;
  if (!g_chooser.customMode) {
    RECT swatch = {};
    GetWindowRect(GetDlgItem(dialog, swatchId), &swatch);
    g_chooser.centre = {(swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2};
    INT_PTR answer = instance ? AppDialogBoxOwner(instance, IDD_COLOR_CHOOSER, dialog, PageWrapper<ColorChooserProc>) : 0;
    confirmed = answer == IDOK && !g_chooser.customMode;
  }
  if (g_chooser.customMode) {
    // Only a result noted inside the system dialog may count from here on.
    g_chooser.resultSet = 0;
    // The system dialog starts from a real RGB colour, so a reference such as 0x1000005 is first
    // resolved to the present window colour.
    cc.rgbResult = ResolveColor(DecodeSwatchValue(v));
    BeginCbtHook();
    confirmed = ChooseColorA(&cc) != 0;
    EndCbtHook();
  }
  if (!confirmed) return v;

  uint32_t c;
  // Form 0 holds an RGB colour and is matched to the screen with its top byte kept. Other forms
  // must pass unchanged: the 5 in 0x1000005 is a system index, not a shade of red.
  if (g_chooser.resultSet) c = SwatchFormOf(g_chooser.result) == 0 ? NearestOnScreen(g_chooser.result & 0xFFFFFF) | (g_chooser.result & 0xFF000000) : g_chooser.result;
  else c = NearestOnScreen(cc.rgbResult);
  // The kind comes from the original value, never from the chosen cell, so a swatch keeps its
  // kind. Red picked for a background swatch is 0x000000FF here and becomes 0x200000FF below; with
  // the check box set the result is 0x22000000 whatever cell is framed.
  const uint32_t plain = c & ~SWATCH_KIND_MASK;
  switch (kind) {
    case SWATCH_KIND_PLAIN:
      return plain;
    case SWATCH_KIND_TEXT:
      return g_chooser.option ? 0x12000000 : plain | SWATCH_KIND_TEXT;
    case SWATCH_KIND_BACK:
      return g_chooser.option ? 0x22000000 : plain | SWATCH_KIND_BACK;
    case SWATCH_KIND_SYSTEM:
      return g_chooser.option ? 0x32000000 : plain | SWATCH_KIND_SYSTEM;
    case SWATCH_KIND_SYSTEM2:
      return g_chooser.option ? 0x52000000 : plain | SWATCH_KIND_SYSTEM2;
    case SWATCH_KIND_RGB:
      // This kind holds nothing but an RGB colour, so the form digit is removed as well.
      return (plain & 0xFFFFFF) | SWATCH_KIND_RGB;
    default:
      return v;
  }
}
