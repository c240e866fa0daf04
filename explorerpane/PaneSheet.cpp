#include "explorerpane/PaneSheet.h"

#include <commctrl.h>
#include <string.h>

#include <initializer_list>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kSpareTemplateBytes = 64;

// A copy of a dialog resource in a block of its size plus 64 zero bytes; null without it.
DLGTEMPLATE* CopyTemplate(HINSTANCE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, found);
  if (!bytes || !size) return nullptr;
  auto* copy = static_cast<DLGTEMPLATE*>(TW_ALLOC(LPTR, size + kSpareTemplateBytes));
  if (copy) memcpy(copy, bytes, size);
  return copy;
}

bool IsExtended(const void* t) {
  const WORD* w = static_cast<const WORD*>(t);
  return w[0] == 1 && w[1] == 0xFFFF;
}

DWORD* StyleOf(DLGTEMPLATE* t) {
  return IsExtended(t) ? reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(t) + 12) : &t->style;
}

// cx and cy of a template in dialog units.
void TemplateSize(DLGTEMPLATE* t, short* cx, short* cy) {
  const BYTE* b = reinterpret_cast<const BYTE*>(t);
  const int at = IsExtended(t) ? 22 : 14;
  memcpy(cx, b + at, 2);
  memcpy(cy, b + at + 2, 2);
}

// A page is a child with a tab stop, whatever its template says.
void MakeChildTemplate(DLGTEMPLATE* t) {
  DWORD* style = StyleOf(t);
  *style &= ~static_cast<DWORD>(WS_POPUP | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_TABSTOP |
                                DS_MODALFRAME);
  *style |= WS_CHILD | WS_TABSTOP;
}

// The theme library's entries are bound by the first sheet a library shows; every pane
// thread may get there, the first one binds and the others find it done.
constexpr DWORD kThemeTabTexture = 0x00000006;  // enabled, drawn like the inside of a tab
LONG g_themeBound = 0;

void BindThemeApiOnce() {
  static LONG binding = 0;
  if (InterlockedCompareExchange(&g_themeBound, 0, 0)) return;
  while (InterlockedCompareExchange(&binding, 1, 0) != 0) Sleep(1);
  if (!g_themeBound) {
    ThemeApiInit();
    InterlockedExchange(&g_themeBound, 1);
  }
  InterlockedExchange(&binding, 0);
}

HWND CreatePageWindow(PageSetDescriptor* d, int index) {
  PageSlot& slot = d->slots[index];
  if (slot.window) return slot.window;
  if (!slot.loaded) {
    for (int i = index; i >= 0; --i)
      if (d->slots[i].window) return slot.window = d->slots[i].window;
    return nullptr;
  }
  slot.window = CreateDialogIndirectParamA(d->module, slot.loaded, d->frame, slot.procedure,
                                           reinterpret_cast<LPARAM>(d->initParam));
  if (slot.window && d->themed) {
    BindThemeApiOnce();
    LateEnableThemeDialogTexture(slot.window, kThemeTabTexture);
  }
  return slot.window;
}

void ShowSelectedPage(PageSetDescriptor* d) {
  int index = static_cast<int>(SendMessageW(d->list, TCM_GETCURSEL, 0, 0));
  if (index < 0 || index >= d->pageCount) index = 0;
  d->currentIndex = index;
  HWND page = CreatePageWindow(d, index);
  if (d->current && d->current != page) ShowWindow(d->current, SW_HIDE);
  d->current = page;
  if (!page) return;
  SetWindowPos(page, HWND_TOP, d->pageArea.left, d->pageArea.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SendMessageW(page, WMX_PAGE_SHOWN, 0, 0);
}

void FocusFirstTabStop(HWND dialog) {
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
}

void SelectPage(PageSetDescriptor* d, int index) {
  SendMessageW(d->list, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowSelectedPage(d);
  SetFocus(d->list);
  if (d->current) FocusFirstTabStop(d->current);
}

bool IsClass(HWND window, const char* name) {
  char cls[33] = "";
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}

bool ComboDropped(HWND window) {
  return window && IsClass(window, "ComboBox") && SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0);
}

// Enter goes to the frame (its default button) unless the control wants it itself.
bool EnterStaysInControl(HWND w) {
  const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
  if (IsClass(w, "Edit")) {
    if (style & ES_MULTILINE) return true;
    HWND parent = GetParent(w);
    return parent && ComboDropped(parent);
  }
  if (IsClass(w, "ComboBox")) return SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (IsClass(w, "Button")) {
    const LONG_PTR type = style & 0x0F;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  }
  return false;
}

// The keys the loop handles itself; true when the message was used up.
bool LoopKey(PageSetDescriptor* d, MSG* m) {
  if (m->message != WM_KEYDOWN) return false;
  if (m->wParam == VK_RETURN) {
    if (!EnterStaysInControl(m->hwnd)) m->hwnd = d->frame;
    return false;
  }
  if (m->wParam == VK_ESCAPE) {
    if (ComboDropped(m->hwnd) || ComboDropped(GetParent(m->hwnd))) return false;
    PostMessageW(d->frame, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (ctrl && (m->wParam == VK_TAB || m->wParam == VK_PRIOR || m->wParam == VK_NEXT) && d->pageCount > 0) {
    const bool back = m->wParam == VK_PRIOR || (m->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
    int index = static_cast<int>(SendMessageW(d->list, TCM_GETCURSEL, 0, 0));
    index = back ? (index <= 0 ? d->pageCount - 1 : index - 1) : (index + 1 >= d->pageCount ? 0 : index + 1);
    SelectPage(d, index);
    return true;
  }
  return false;
}

// Lays the page area, the tab control and the button row out from the templates, and
// sizes the frame to hold them.
void LayoutSheet(PageSetDescriptor* d) {
  HWND frame = d->frame;
  RECT units = {0, 3, 4, 4};
  MapDialogRect(frame, &units);
  const int u4x = units.right, u3y = units.top, u4y = units.bottom;
  int width = 0, height = 0;
  for (int i = 0; i < d->pageCount; ++i) {
    if (!d->slots[i].loaded) continue;
    short cx = 0, cy = 0;
    TemplateSize(d->slots[i].loaded, &cx, &cy);
    RECT r = {0, 0, cx, cy};
    MapDialogRect(frame, &r);
    if (r.right > width) width = r.right;
    if (r.bottom > height) height = r.bottom;
  }
  RECT area = {0, 0, width, height};
  SetWindowPos(d->list, HWND_BOTTOM, 0, 0, width, height, SWP_NOACTIVATE);
  SendMessageW(d->list, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  OffsetRect(&area, -area.left, -area.top);
  if (HWND mark = GetDlgItem(frame, PANE_SHEET_PLACEHOLDER)) {
    RECT r;
    GetWindowRect(mark, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    OffsetRect(&area, r.left, r.top);
    ShowWindow(mark, SW_HIDE);
  }
  SetWindowPos(d->list, HWND_BOTTOM, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
  d->pageArea = area;
  SendMessageW(d->list, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&d->pageArea));
  const int mx = GetDlgItem(frame, PANE_SHEET_BOX) ? u4x : 0, my = GetDlgItem(frame, PANE_SHEET_BOX) ? u4y : 0;
  // The button row, right to left from Help up to OK.
  int right = mx + area.right + 1, rowHeight = 0;
  const int y = my + area.bottom + u4y;
  for (HWND b = GetDlgItem(frame, PANE_SHEET_HELP); b; b = GetWindow(b, GW_HWNDPREV)) {
    if (b == d->list || GetDlgCtrlID(b) == PANE_SHEET_PLACEHOLDER) break;
    RECT r;
    GetWindowRect(b, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(b, nullptr, right - w, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    right -= w + u4x - 1;
    if (h > rowHeight) rowHeight = h;
    if (GetDlgCtrlID(b) == IDOK) break;
  }
  if (HWND reset = GetDlgItem(frame, PANE_SHEET_RESET)) {
    RECT r;
    GetWindowRect(reset, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(reset, nullptr, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client = {0, 0, mx + area.right + u4x, area.bottom + u4y + my + rowHeight + u3y + u3y / 2};
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_EXSTYLE)));
  SetWindowPos(frame, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred on the primary screen when the owner cannot be seen; else pulled into the work area.
void PlaceSheet(HWND frame, HWND owner) {
  RECT r;
  GetWindowRect(frame, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!owner || !IsWindowVisible(owner) || IsIconic(owner)) {
    const int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(frame, nullptr, (sx - w) / 2, (sy - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = r.left, y = r.top;
  if (x + w > work.right) x = work.right - w;
  if (y + h > work.bottom) y = work.bottom - h;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

PageSetDescriptor* MakePageSet(const PageTableEntry* table, int count, void* initParam, HINSTANCE module) {
  if (count > PAGE_SLOTS_MAX) count = PAGE_SLOTS_MAX;
  auto* d = static_cast<PageSetDescriptor*>(TW_ALLOC(LPTR, sizeof(PageSetDescriptor)));
  if (!d) return nullptr;
  d->themed = 1;
  d->pageCount = count;
  d->initParam = initParam;
  d->module = module;
  for (int i = 0; i < count; ++i) {
    d->slots[i].level = table[i].level;
    d->slots[i].name = table[i].name;
    d->slots[i].templateId = table[i].templateId;
    d->slots[i].procedure = table[i].procedure;
    d->slots[i].helpId = table[i].helpId;
  }
  return d;
}

void FreePageSet(PageSetDescriptor* set) {
  if (set) TW_FREE(set);
}

PageSetDescriptor* PageSetOf(HWND frame) {
  return frame ? reinterpret_cast<PageSetDescriptor*>(GetWindowLongPtrW(frame, DWLP_USER)) : nullptr;
}

int ShowPagedDialog(void*, int frameTemplate, DLGPROC frameProc, HWND owner, PageSetDescriptor* d, int createAllPages) {
  DLGTEMPLATE* frameCopy = CopyTemplate(d->module, frameTemplate);
  if (!frameCopy) return 0;
  *StyleOf(frameCopy) &= ~static_cast<DWORD>(WS_VISIBLE);
  d->result = 0;
  d->current = nullptr;
  HWND frame = CreateDialogIndirectParamA(d->module, frameCopy, owner, frameProc, reinterpret_cast<LPARAM>(d->initParam));
  if (!frame) {
    TW_FREE(frameCopy);
    return 0;
  }
  d->frame = frame;
  SetWindowLongPtrW(frame, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
  d->list = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP | TCS_MULTILINE,
                            0, 0, 300, 300, frame, nullptr, nullptr, nullptr);
  SendMessageW(d->list, WM_SETFONT, SendMessageW(frame, WM_GETFONT, 0, 0), FALSE);
  for (int i = 0; i < d->pageCount; ++i) {
    WCHAR name[64] = L"";
    if (d->slots[i].name) InternalToWideN(name, d->slots[i].name, 64);
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = name;
    SendMessageW(d->list, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (d->slots[i].templateId) {
      d->slots[i].loaded = CopyTemplate(d->module, d->slots[i].templateId);
      if (d->slots[i].loaded) MakeChildTemplate(d->slots[i].loaded);
    }
  }
  LayoutSheet(d);
  PlaceSheet(frame, owner);
  if (createAllPages)
    for (int i = 0; i < d->pageCount; ++i) CreatePageWindow(d, i);
  if (d->currentIndex < 0 || d->currentIndex >= d->pageCount) d->currentIndex = 0;
  SendMessageW(d->list, TCM_SETCURSEL, static_cast<WPARAM>(d->currentIndex), 0);
  ShowSelectedPage(d);
  const int wasEnabled = owner ? EnableTopLevelWindow(owner, FALSE) : 0;
  ShowWindow(frame, SW_SHOW);
  SetForegroundWindow(frame);
  if (d->current) FocusFirstTabStop(d->current);
  MSG m;
  while (IsWindow(frame) && d->result == 0) {
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (LoopKey(d, &m)) continue;
    if (d->current && IsWindow(d->current) && IsDialogMessageW(d->current, &m)) continue;
    if (IsWindow(frame) && IsDialogMessageW(frame, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (owner && wasEnabled) EnableTopLevelWindow(owner, TRUE);
  if (IsWindow(frame)) {
    if (GetForegroundWindow() == frame && owner) SetActiveWindow(owner);
    DestroyWindow(frame);
  }
  if (owner) SetForegroundWindow(GetTopLevelWindow(owner));
  for (int i = 0; i < d->pageCount; ++i) {
    if (d->slots[i].loaded) TW_FREE(d->slots[i].loaded);
    d->slots[i].loaded = nullptr;
    d->slots[i].window = nullptr;
  }
  TW_FREE(frameCopy);
  d->frame = nullptr;
  return d->result;
}

void EndPagedDialog(HWND frame, int command) {
  PageSetDescriptor* d = PageSetOf(frame);
  if (!d) return;
  for (int i = 0; i < d->pageCount; ++i) {
    HWND page = d->slots[i].window;
    // A page that objects shows its own message and answers 1: nothing is committed.
    if (page && IsWindow(page) && SendMessageW(page, WMX_PAGE_QUERYCANCEL, static_cast<WPARAM>(command), 0) == 1) return;
  }
  for (int i = 0; i < d->pageCount; ++i) {
    HWND page = d->slots[i].window;
    if (page && IsWindow(page)) SendMessageW(page, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
  d->result = command;
}

void OnPageListNotify(HWND frame, const NMHDR* n) {
  PageSetDescriptor* d = PageSetOf(frame);
  if (!d || n->hwndFrom != d->list || n->code != static_cast<UINT>(TCN_SELCHANGE)) return;
  const bool listHadFocus = GetFocus() == d->list;
  ShowSelectedPage(d);
  if (listHadFocus) SetFocus(d->list);
  else if (d->current) FocusFirstTabStop(d->current);
}

INT_PTR PaneDialogWrapper(PaneDialogProc procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
  void* object = reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!object) return 0;
  try {
    return procedure(object, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

INT_PTR SettingsSheetFrameProc(PaneLinks* links, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (wParam) SetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_NOTIFY:
      OnPageListNotify(frame, reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndPagedDialog(frame, LOWORD(wParam));
          break;
        case PANE_SHEET_HELP:
          if (ITsrTarnwick* services = EnsureHostServices(links)) {
            PageSetDescriptor* d = PageSetOf(frame);
            if (d && d->currentIndex >= 0 && d->currentIndex < d->pageCount) services->ShowHelp(d->slots[d->currentIndex].helpId);
          }
          break;
      }
      return 1;
    default:
      return 0;
  }
}

// --- the General page ------------------------------------------------------------------------------

namespace {

void SetNumberText(HWND page, int id, uint32_t value) {
  char text[16];
  wsprintfA(text, "%u", value);
  SetDlgItemTextA(page, id, text);
}

uint32_t NumberText(HWND page, int id) {
  char text[16] = "";
  GetDlgItemTextA(page, id, text, sizeof text);
  uint32_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
  return value;
}

void EnableFontControls(HWND page) {
  EnableWindow(GetDlgItem(page, GP_FONT_BUTTON), IsDlgButtonChecked(page, GP_CUSTOM_FONT) == BST_CHECKED);
}

void EnableColorControls(HWND page) {
  const BOOL on = IsDlgButtonChecked(page, GP_CUSTOM_COLOR) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, GP_TEXT_COLOR), on);
  EnableWindow(GetDlgItem(page, GP_BACK_COLOR), on);
}

void EnableShow(HWND page) {
  EnableWindow(GetDlgItem(page, GP_SHOW), IsDlgButtonChecked(page, GP_REMEMBER) != BST_CHECKED);
}

}  // namespace

void GeneralPageLoad(HWND page, const PaneGeneralValues* v, int side) {
  CheckDlgButton(page, GP_SHOW, v->show ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, GP_REMEMBER, v->remember ? BST_CHECKED : BST_UNCHECKED);
  EnableShow(page);
  CheckRadioButton(page, GP_DESKTOP, GP_CURRENT_FOLDER, v->currentFolder ? GP_CURRENT_FOLDER : GP_DESKTOP);
  HWND position = GetDlgItem(page, GP_POSITION);
  SendMessageW(position, CB_RESETCONTENT, 0, 0);
  for (const char* name : {"Left", "Right", "Top", "Bottom"}) SendMessageA(position, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessageW(position, CB_SETCURSEL, static_cast<WPARAM>(side >= 0 && side <= 3 ? side : 0), 0);
  CheckDlgButton(page, GP_CUSTOM_FONT, v->font.custom ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(page, GP_FACE, v->font.face);
  SetNumberText(page, GP_SIZE, static_cast<uint32_t>(v->font.tenths));
  EnableFontControls(page);
  CheckDlgButton(page, GP_CUSTOM_COLOR, v->color.custom ? BST_CHECKED : BST_UNCHECKED);
  SetNumberText(page, GP_TEXT_COLOR, (v->color.text & 0xFFFFFF) | SWATCH_RGB_ONLY);
  SetNumberText(page, GP_BACK_COLOR, (v->color.background & 0xFFFFFF) | SWATCH_RGB_ONLY);
  EnableColorControls(page);
}

void GeneralPageRead(HWND page, PaneGeneralValues* out, int* side) {
  out->show = IsDlgButtonChecked(page, GP_SHOW) == BST_CHECKED;
  out->remember = IsDlgButtonChecked(page, GP_REMEMBER) == BST_CHECKED;
  out->currentFolder = IsDlgButtonChecked(page, GP_CURRENT_FOLDER) == BST_CHECKED;
  out->font.custom = IsDlgButtonChecked(page, GP_CUSTOM_FONT) == BST_CHECKED;
  GetDlgItemTextA(page, GP_FACE, out->font.face, sizeof out->font.face);
  out->font.tenths = static_cast<int32_t>(NumberText(page, GP_SIZE));
  out->color.custom = IsDlgButtonChecked(page, GP_CUSTOM_COLOR) == BST_CHECKED;
  out->color.text = NumberText(page, GP_TEXT_COLOR) & 0xFFFFFF;
  out->color.background = NumberText(page, GP_BACK_COLOR) & 0xFFFFFF;
  if (side) *side = static_cast<int>(SendDlgItemMessageW(page, GP_POSITION, CB_GETCURSEL, 0, 0));
}

int GeneralPageCommand(HWND page, PaneLinks* links, int id, int code) {
  switch (id) {
    case GP_REMEMBER:
      EnableShow(page);
      return 1;
    case GP_CUSTOM_FONT:
      EnableFontControls(page);
      return 1;
    case GP_CUSTOM_COLOR:
      EnableColorControls(page);
      return 1;
    case GP_FONT_BUTTON: {
      ITsrTarnwick* services = EnsureHostServices(links);
      if (!services) return 1;
      char face[32] = "";
      GetDlgItemTextA(page, GP_FACE, face, sizeof face);
      int tenths = static_cast<int>(NumberText(page, GP_SIZE));
      if (services->ChooseFontDialog(page, face, &tenths)) {
        face[31] = 0;
        SetDlgItemTextA(page, GP_FACE, face);
        SetNumberText(page, GP_SIZE, static_cast<uint32_t>(tenths));
      }
      return 1;
    }
    case GP_TEXT_COLOR:
    case GP_BACK_COLOR:
      if (code == BN_CLICKED) {
        if (ITsrTarnwick* services = EnsureHostServices(links)) {
          SetNumberText(page, id, static_cast<uint32_t>(services->ChooseColorButton(page, id)));
          InvalidateRect(GetDlgItem(page, id), nullptr, FALSE);
        }
      }
      return 1;
    default:
      return 0;
  }
}

int GeneralPageDrawItem(PaneLinks* links, const DRAWITEMSTRUCT* item) {
  ITsrTarnwick* services = EnsureHostServices(links);
  if (!services) return 0;
  services->DrawColorButton(item);
  return 1;
}

bool GeneralPageStore(HWND page, PaneGeneralValues* values, int* side) {
  const PaneGeneralValues before = *values;
  GeneralPageRead(page, values, side);
  return GeneralLookChanged(&before, values);
}

bool GeneralLookChanged(const PaneGeneralValues* a, const PaneGeneralValues* b) {
  return a->font.custom != b->font.custom || lstrcmpA(a->font.face, b->font.face) != 0 || a->font.tenths != b->font.tenths ||
         a->color.custom != b->color.custom || (a->color.text & 0xFFFFFF) != (b->color.text & 0xFFFFFF) ||
         (a->color.background & 0xFFFFFF) != (b->color.background & 0xFFFFFF);
}
