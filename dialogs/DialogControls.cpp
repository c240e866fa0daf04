#include "dialogs/DialogControls.h"

#include <commctrl.h>
#include <string.h>

#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/ShellServices.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

int g_nColorListCheckWidth = 0;

void ApplyControlTable(HWND dialog, const ControlDefault* table, DLGPROC pageProc) {
  for (const ControlDefault* row = table; row && row->kind != CTRL_DEFAULT_END; ++row) {
    switch (row->kind) {
      case CTRL_DEFAULT_CHECK:
        CheckDlgButton(dialog, row->control, row->value);
        break;
      case CTRL_DEFAULT_COMBO:
        SendDlgItemMessageW(dialog, row->control, CB_SETCURSEL, row->value, 0);
        break;
      case CTRL_DEFAULT_NUMBER:
        SetDlgItemInt(dialog, row->control, row->value, FALSE);
        break;
      case CTRL_DEFAULT_NOTIFY: {
        WPARAM wParam = (static_cast<WPARAM>(row->value) << 16) | static_cast<WORD>(row->control);
        LPARAM lParam = reinterpret_cast<LPARAM>(GetDlgItem(dialog, row->control));
        if (pageProc) pageProc(dialog, WM_COMMAND, wParam, lParam);
        else SendMessageW(dialog, WM_COMMAND, wParam, lParam);
        break;
      }
      default:
        break;
    }
  }
}

void CheckRadioByIndex(HWND dialog, int index, const int* radios) {
  for (int i = 0; radios && radios[i]; ++i) CheckDlgButton(dialog, radios[i], i == index ? BST_CHECKED : BST_UNCHECKED);
}

int RadioIndexChecked(HWND dialog, const int* radios) {
  for (int i = 0; radios && radios[i]; ++i)
    if (IsDlgButtonChecked(dialog, radios[i]) == BST_CHECKED) return i;
  return 0;
}

void SetUpDownRangePos(HWND dialog, int upDown, int lower, int upper, int position) {
  SendDlgItemMessageW(dialog, upDown, UDM_SETRANGE, 0, MAKELONG(upper, lower));
  SendDlgItemMessageW(dialog, upDown, UDM_SETPOS, 0, MAKELONG(position, 0));
}

void SetTrackBarRangePos(HWND dialog, int trackBar, int maximum, int tickFrequency, int position) {
  HWND bar = GetDlgItem(dialog, trackBar);
  SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELONG(0, maximum));
  SendMessageW(bar, TBM_SETTICFREQ, tickFrequency, 0);
  const int at = position < maximum ? position : maximum;
  SendMessageW(bar, TBM_SETPOS, TRUE, at);
  SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, at), reinterpret_cast<LPARAM>(bar));
}

void AddComboTexts(HWND dialog, int combo, const char* const* texts) {
  HWND box = GetDlgItem(dialog, combo);
  for (int i = 0; texts && texts[i]; ++i) ComboBoxAddText(box, texts[i]);
}

void DisableAllChildren(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) EnableWindow(child, FALSE);
}

// --- dialog-font scaling -------------------------------------------------------------------------
void ScaleByDlgFont(MEASUREITEMSTRUCT* measure) {
  const unsigned size = static_cast<unsigned>(CachedDlgFontSize());
  if (size && measure) measure->itemHeight = measure->itemHeight * size / 9;
}

void ScaleListItemHeight(HWND dialog, int list) {
  const int size = CachedDlgFontSize();
  if (!size) return;
  LRESULT height = SendDlgItemMessageW(dialog, list, LB_GETITEMHEIGHT, 0, 0);
  if (height == LB_ERR) return;
  SendDlgItemMessageW(dialog, list, LB_SETITEMHEIGHT, 0, static_cast<WORD>(height * size / 9));
}

int ScaleByDlgFontSize(int value) {
  const int size = CachedDlgFontSize();
  return size ? value * size / 9 : value;
}

void RecreateListForFont(HWND dialog, int control, int force) {
  HWND list = GetDlgItem(dialog, control);
  if (!list) return;
  WCHAR cls[40];
  if (!GetClassNameW(list, cls, 40)) return;
  DWORD style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
  const bool listView = lstrcmpiW(cls, WC_LISTVIEWW) == 0;
  const bool listBox = lstrcmpiW(cls, L"ListBox") == 0;
  if (!force) {
    if (!CachedDlgFontSize()) return;
    if (!(listView && (style & LVS_OWNERDRAWFIXED)) && !(listBox && (style & LBS_OWNERDRAWFIXED))) return;
  }
  if (force && listView) style |= LVS_OWNERDRAWFIXED;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(list, GWL_EXSTYLE));
  RECT r;
  GetChildRect(list, &r);
  HWND previous = GetWindow(list, GW_HWNDPREV);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  DestroyWindow(list);
  list = CreateWindowExW(exStyle, cls, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(control)), GetModuleHandleW(nullptr), nullptr);
  if (!list) return;
  SetWindowPos(list, previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (font) SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

HFONT GetPageFixedFont(SettingsContext* context) {
  if (!context) return nullptr;
  if (context->pageFixedFont) return context->pageFixedFont;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  LOGFONTW font = {};
  font.lfHeight = -(9 * dpi + 36) / 72;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  const char* face = context->instance ? context->instance->fontSet.faceName : "";
  if (face && face[0]) MultiByteToWideChar(CP_ACP, 0, face, -1, font.lfFaceName, LF_FACESIZE);
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  context->pageFixedFont = CreateFontIndirectW(&font);
  return context->pageFixedFont;
}

void FreePageFixedFont(SettingsContext* context) {
  if (!context || !context->pageFixedFont) return;
  DeleteObject(context->pageFixedFont);
  context->pageFixedFont = nullptr;
}

// --- swatch values -----------------------------------------------------------------------------------
uint32_t EncodeSwatchValue(uint32_t kind, uint32_t v) {
  const uint32_t c = v & 0xFFFFFF;
  switch (kind) {
    case SWATCH_KIND_PLAIN:
      return v < 0x1000000 ? v : c + 0x1000000;
    case SWATCH_KIND_TEXT:
      return v == 0xFFFFFFFF ? 0x12000000 : v | SWATCH_KIND_TEXT;
    case SWATCH_KIND_BACK:
      return v == 0xFFFFFFFF ? 0x22000000 : v | SWATCH_KIND_BACK;
    case SWATCH_KIND_SYSTEM:
    case SWATCH_KIND_SYSTEM2:
      if (v >= 0x1000000 && v <= 0x1FFFFFF) return kind + 0x1000000 + c;
      if (v >= 0x2000000 && v <= 0x2FFFFFF) return kind + 0x2000000;
      return c | kind;
    case SWATCH_KIND_RGB:
      return v | SWATCH_KIND_RGB;
    default:
      return 0;
  }
}

uint32_t DecodeSwatchValue(uint32_t a) {
  const uint32_t form = SwatchFormOf(a), c = SwatchPayloadOf(a);
  switch (SwatchKindOf(a)) {
    case SWATCH_KIND_PLAIN:
      return form == SWATCH_FORM_SYSTEM ? (c | 0x1000000) : c;
    case SWATCH_KIND_TEXT:
      return a == 0x12000000 ? 0xFFFFFFFF : c;
    case SWATCH_KIND_BACK:
      return a == 0x22000000 ? 0xFFFFFFFF : c;
    case SWATCH_KIND_SYSTEM:
    case SWATCH_KIND_SYSTEM2:
      if (form == SWATCH_FORM_SYSTEM) return c | 0x1000000;
      if (form == SWATCH_FORM_SPECIAL) return 0x2000000;
      return c;
    case SWATCH_KIND_RGB:
      return c;
    default:
      return 0;
  }
}

// --- colour item check lists ---------------------------------------------------------------------------
namespace {

int ListCount(HWND list) {
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  return n == LB_ERR ? 0 : static_cast<int>(n);
}
int ItemRow(HWND list, int item) { return static_cast<int>(SendMessageW(list, LB_GETITEMDATA, item, 0) & 0xFFFF); }
int ItemState(HWND list, int item) {
  return static_cast<int>((static_cast<DWORD_PTR>(SendMessageW(list, LB_GETITEMDATA, item, 0)) >> 16) & 0xFFFF);
}
int RowCount(const ColorItem* table) {
  int n = 0;
  while (table && table[n].nameId) ++n;
  return n;
}

struct Mirror {
  int32_t nameId;
  int32_t pageTemplate;
  int32_t checkBox;
  int32_t notify;
};
// The check boxes of other pages that show the same setting as a colour list item.
const Mirror kMirrors[] = {
    {479, PAGE_TEMPLATE_SHOWING, 1886, 1}, {480, PAGE_TEMPLATE_SHOWING, 1888, 0},
    {481, PAGE_TEMPLATE_SHOWING, 2202, 1}, {484, PAGE_TEMPLATE_SHOWING, 1875, 1},
    {487, PAGE_TEMPLATE_SHOWING, 1870, 0}, {488, PAGE_TEMPLATE_SHOWING, 1868, 0},
    {516, PAGE_TEMPLATE_SHOWING, 1865, 0}, {540, PAGE_TEMPLATE_SHOWING, 1869, 0},
    {560, PAGE_TEMPLATE_SHOWING, 1867, 0}, {661, PAGE_TEMPLATE_SHOWING, 1866, 0},
    {662, PAGE_TEMPLATE_SHOWING, 1887, 0}, {685, PAGE_TEMPLATE_SHOWING, 1874, 1},
    {744, PAGE_TEMPLATE_SHOWING, 1877, 0}, {786, PAGE_TEMPLATE_OUTLINE, 1613, 0},
    {787, PAGE_TEMPLATE_OUTLINE, 1598, 1}, {787, PAGE_TEMPLATE_FOLDING, 1598, 1},
    {788, PAGE_TEMPLATE_OUTLINE, 1331, 0},
};

void MirrorCheckBox(HWND list, int nameId, int state) {
  HWND page = GetParent(list);
  PageSetDescriptor* pages = page ? PageSetOfFrame(GetParent(page)) : nullptr;
  if (!pages) return;
  for (const Mirror& m : kMirrors) {
    if (m.nameId != nameId) continue;
    for (int i = 0; i < pages->pageCount; ++i) {
      HWND target = pages->slots[i].window;
      if (pages->slots[i].templateId != m.pageTemplate || !target || !IsWindow(target)) continue;
      CheckDlgButton(target, m.checkBox, state ? BST_CHECKED : BST_UNCHECKED);
      if (m.notify)
        SendMessageW(target, WM_COMMAND, MAKEWPARAM(m.checkBox, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(target, m.checkBox)));
      break;
    }
  }
}

LRESULT CALLBACK ColorListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  const ColorItem* table = reinterpret_cast<const ColorItem*>(data);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      RECT r;
      const int item = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      if (item >= 0 && SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(list, &r, FALSE);
      return result;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        DefSubclassProc(list, message, wParam, lParam);
        ToggleColorListItem(list, table);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: {
      LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      if (static_cast<short>(LOWORD(lParam)) < g_nColorListCheckWidth) ToggleColorListItem(list, table);
      return result;
    }
    case WM_CHAR:
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, ColorListProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void SetColorListState(HWND list, int nameId, int state, const ColorItem* table) {
  const int rows = RowCount(table);
  for (int i = 0, n = ListCount(list); i < n; ++i) {
    const int row = ItemRow(list, i);
    if (row < rows && table[row].nameId == nameId)
      SendMessageW(list, LB_SETITEMDATA, i, (static_cast<LPARAM>(state & 0xFFFF) << 16) | row);
  }
}

int GetColorListState(HWND list, int nameId, const ColorItem* table) {
  const int rows = RowCount(table);
  for (int i = 0, n = ListCount(list); i < n; ++i) {
    const int row = ItemRow(list, i);
    if (row < rows && table[row].nameId == nameId) return ItemState(list, i);
  }
  return 0;
}

void InvalidateColorListItem(HWND list, const ColorItem* table) {
  const int item = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (item < 0) return;
  const int row = ItemRow(list, item);
  if (row < RowCount(table) && table[row].repaintAll) {
    InvalidateRect(list, nullptr, FALSE);
    return;
  }
  RECT r;
  if (SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r)) != LB_ERR) InvalidateRect(list, &r, FALSE);
}

void ToggleColorListItem(HWND list, const ColorItem* table) {
  const int item = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (item < 0) return;
  const int row = ItemRow(list, item);
  if (row >= RowCount(table)) return;
  const int state = ItemState(list, item) ? 0 : 1;
  SetColorListState(list, table[row].nameId, state, table);
  InvalidateRect(list, nullptr, FALSE);
  MirrorCheckBox(list, table[row].nameId, state);
}

void SubclassColorList(HWND list, const ColorItem* table) {
  SetWindowSubclass(list, ColorListProc, 0, reinterpret_cast<DWORD_PTR>(table));
}

void ToggleListItemFlag(HWND list) {
  const int item = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (item < 0) return;
  const DWORD_PTR data = static_cast<DWORD_PTR>(SendMessageW(list, LB_GETITEMDATA, item, 0));
  const DWORD_PTR flipped = (data & ~static_cast<DWORD_PTR>(0xFFFF)) | ((data & 0xFFFF) ? 0 : 1);
  SendMessageW(list, LB_SETITEMDATA, item, static_cast<LPARAM>(flipped));
  InvalidateRect(list, nullptr, FALSE);
}

// --- page rules -----------------------------------------------------------------------------------------

int ConfirmSearchBoxMultiline(SettingsContext* context, HWND owner) {
  return AppMessageBox(context ? context->instance : nullptr, owner,
                       "If multi line enabled, \"Search box\" can not be arranged.\nAre you sure?", nullptr,
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
}

int ConfirmCancelFixedTabOrder(SettingsContext* context, HWND page) {
  EditorInstance* instance = context ? context->instance : nullptr;
  const int answer = AppMessageBox(instance, page, "Tab mode order is force to 'Fix' by macro or search.\nCancel this mode?",
                                   nullptr, MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return answer;
  if (instance && instance->shared.link.view) instance->shared.link.view->fixedSwitchOrder = 0;
  EnableDlgItem(page, 2181, TRUE);
  EnableDlgItem(page, 2182, TRUE);
  ShowEnableDlgItem(page, 2199, FALSE);
  return answer;
}
