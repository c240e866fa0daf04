#include "dialogs/PagedDialog.h"

#include <stdio.h>
#include <string.h>

#include "dialogs/DialogIds.h"
#include "dialogs/Help.h"
#include "dialogs/SettingsContext.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

// --- templates ---------------------------------------------------------------------------
// A DIALOGEX template begins with the version 1 and the signature 0xFFFF; its style lies
// at byte 12 and its size at byte 22, a plain template's at 0 and 14.
bool IsExtendedTemplate(const DLGTEMPLATE* t) {
  const WORD* w = reinterpret_cast<const WORD*>(t);
  return w[0] == 1 && w[1] == 0xFFFF;
}
DWORD* TemplateStyle(DLGTEMPLATE* t) {
  return IsExtendedTemplate(t) ? reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(t) + 12) : &t->style;
}
void TemplateSize(const DLGTEMPLATE* t, int* cx, int* cy) {
  const BYTE* at = reinterpret_cast<const BYTE*>(t) + (IsExtendedTemplate(t) ? 22 : 14);
  short w, h;
  memcpy(&w, at, 2);
  memcpy(&h, at + 2, 2);
  *cx = w;
  *cy = h;
}

DLGTEMPLATE* LoadTemplate(HINSTANCE module, int id) { return LoadDialogTemplate(MAKEINTRESOURCEW(id), module); }

// --- names -------------------------------------------------------------------------------
void SlotName(const PageSetDescriptor* pages, const PageSlot& slot, char* out, int capacity) {
  out[0] = 0;
  if (slot.nameId) {
    WCHAR wide[128];
    HINSTANCE module = pages->module ? pages->module : GetModuleHandleW(nullptr);
    int n = LoadStringW(module, static_cast<UINT>(slot.nameId), wide, 128);
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide, n + 1, out, capacity, nullptr, nullptr);
    out[capacity - 1] = 0;
  } else if (slot.nameText) {
    lstrcpynA(out, slot.nameText, capacity);
  }
}

bool ValidIndex(const PageSetDescriptor* pages, int index) { return index >= 0 && index < pages->pageCount; }

// The index the list control shows as selected, or -1.
int ListSelection(const PageSetDescriptor* pages) {
  if (!pages->list) return -1;
  if (pages->useTree) {
    HTREEITEM item = TreeView_GetSelection(pages->list);
    if (!item) return -1;
    TVITEMW tv = {};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!TreeView_GetItem(pages->list, &tv)) return -1;
    return static_cast<int>(tv.lParam);
  }
  return TabCtrl_GetCurSel(pages->list);
}

void SelectInList(PageSetDescriptor* pages, int index) {
  if (!pages->list || !ValidIndex(pages, index)) return;
  if (pages->useTree) {
    if (pages->slots[index].treeItem) TreeView_SelectItem(pages->list, pages->slots[index].treeItem);
  } else {
    TabCtrl_SetCurSel(pages->list, index);
  }
}

HWND FirstTabStop(HWND dialog) { return dialog ? GetNextDlgTabItem(dialog, nullptr, FALSE) : nullptr; }

bool IsPageWindow(const PageSetDescriptor* pages, HWND window) {
  for (int i = 0; i < pages->pageCount; ++i)
    if (pages->slots[i].window == window) return true;
  return false;
}

// The frame's first tab stop of its own. Not GetNextDlgTabItem: the shown page, a tab
// stop itself, stands first among the frame's children (it is moved to the top when
// shown), and a mnemonic aimed at it would be looked up in the page.
HWND FirstFrameControl(const PageSetDescriptor* pages) {
  for (HWND w = GetWindow(pages->frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE) && !IsPageWindow(pages, w))
      return w;
  }
  return nullptr;
}

bool IsInside(HWND window, HWND ancestor) {
  for (HWND w = window; w; w = GetParent(w))
    if (w == ancestor) return true;
  return false;
}

// --- the modal loop's keyboard rules ---------------------------------------------------
void ClassOf(HWND window, WCHAR* name) {
  name[0] = 0;
  if (window) GetClassNameW(window, name, 33);
}
bool IsDroppedCombo(HWND window) {
  WCHAR name[40];
  ClassOf(window, name);
  return lstrcmpiW(name, L"ComboBox") == 0 && SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0);
}

// Where Enter goes: left alone where an edit, combo box or push button takes it itself;
// straight to any other control that asks for it (a page's list that opens its row: the
// page's own dialog handling would turn Enter into the page's OK); else to the frame,
// whose default button takes it.
enum EnterRoute { ENTER_TO_FRAME, ENTER_LEFT_ALONE, ENTER_TO_CONTROL };

EnterRoute RouteEnter(MSG* msg) {
  HWND window = msg->hwnd;
  WCHAR name[40];
  ClassOf(window, name);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (lstrcmpiW(name, L"Edit") == 0) {
    if (style & ES_MULTILINE) return ENTER_LEFT_ALONE;
    HWND parent = GetParent(window);
    WCHAR parentName[40];
    ClassOf(parent, parentName);
    if (lstrcmpiW(parentName, L"ComboBox") == 0 || lstrcmpiW(parentName, L"ComboBoxEx32") == 0) {
      const LONG parentStyle = GetWindowLongW(parent, GWL_STYLE);
      return (parentStyle & 3) != CBS_SIMPLE && IsDroppedCombo(parent) ? ENTER_LEFT_ALONE : ENTER_TO_FRAME;
    }
    return ENTER_TO_FRAME;
  }
  if (lstrcmpiW(name, L"ComboBox") == 0) return IsDroppedCombo(window) ? ENTER_LEFT_ALONE : ENTER_TO_FRAME;
  if (lstrcmpiW(name, L"Button") == 0) {
    const LONG type = style & 0xF;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? ENTER_LEFT_ALONE : ENTER_TO_FRAME;
  }
  if (window && (SendMessageW(window, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) & DLGC_WANTMESSAGE))
    return ENTER_TO_CONTROL;
  return ENTER_TO_FRAME;
}

void StepPage(PageSetDescriptor* pages, bool backwards) {
  if (pages->pageCount <= 0) return;
  int index = pages->currentIndex;
  if (backwards) index = index <= 0 ? pages->pageCount - 1 : index - 1;
  else index = index + 1 >= pages->pageCount ? 0 : index + 1;
  ShowPageIndex(pages, index);
  SetFocus(pages->list);
  if (!pages->useTree) {
    HWND first = FirstTabStop(pages->currentPage);
    if (first) SetFocus(first);
  }
}

// Plain Tab between the frame's controls and the page's: the page is one stop of the
// frame, and a move that would wrap inside the page goes on in the frame instead.
bool TabAcrossPage(PageSetDescriptor* pages, bool backwards) {
  HWND focus = GetFocus();
  HWND page = pages->currentPage;
  if (!focus || !page || !IsWindow(page)) return false;
  HWND edge = GetWindow(page, GW_CHILD);
  if (edge && !backwards) edge = GetWindow(edge, GW_HWNDLAST);
  if (!edge) return false;
  const BOOL previous = backwards ? TRUE : FALSE;
  if (!IsInside(focus, page)) {
    if (GetNextDlgTabItem(pages->frame, focus, previous) != page) return false;
    HWND target = GetNextDlgTabItem(page, edge, previous);
    if (!target) return false;
    SetFocus(target);
    return true;
  }
  if (GetNextDlgTabItem(page, focus, previous) != GetNextDlgTabItem(page, edge, previous)) return false;
  HWND target = GetNextDlgTabItem(pages->frame, page, previous);
  if (!target || target == page) return false;
  SetFocus(target);
  return true;
}

bool IsFrameMnemonic(const PageSetDescriptor* pages, WPARAM key) {
  for (int i = 0; i < pages->mnemonicCount && i < PAGE_MNEMONICS_MAX; ++i)
    if (static_cast<unsigned char>(pages->mnemonics[i]) == key) return true;
  return false;
}

// One message of the loop; true when consumed.
bool HandleLoopKey(PageSetDescriptor* pages, MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->wParam) {
      case VK_RETURN:
        switch (RouteEnter(msg)) {
          case ENTER_TO_CONTROL:
            TranslateMessage(msg);
            DispatchMessageW(msg);
            return true;
          case ENTER_TO_FRAME: msg->hwnd = pages->frame; return false;
          default: return false;
        }
      case VK_ESCAPE:
        if (IsDroppedCombo(msg->hwnd)) return false;
        SendMessageW(pages->frame, WM_COMMAND, IDCANCEL, 0);
        return true;
      case VK_TAB:
        if (ctrl) {
          StepPage(pages, shift);
          return true;
        }
        return TabAcrossPage(pages, shift);
      case VK_PRIOR:
      case VK_NEXT:
        if (!ctrl) return false;
        StepPage(pages, msg->wParam == VK_PRIOR);
        return true;
      default:
        return false;
    }
  }
  if (msg->message != WM_SYSKEYDOWN) return false;
  const WPARAM key = msg->wParam;
  const bool digit = key >= '0' && key <= '9';
  const bool letter = key >= 'A' && key <= 'Z';
  if (digit && pages->groupJumps && pages->useTree) {
    const int n = key == '0' ? 10 : static_cast<int>(key - '0');
    ShowPageIndex(pages, TopLevelPageIndex(pages, n));
    SetFocus(pages->list);
    return true;
  }
  if (!digit && !letter) return false;
  HWND focus = GetFocus();
  WCHAR name[40];
  ClassOf(focus, name);
  if (lstrcmpiW(name, L"msctls_hotkey32") == 0) {
    DispatchMessageW(msg);
    return true;
  }
  HWND first = IsFrameMnemonic(pages, key) ? FirstFrameControl(pages) : FirstTabStop(pages->currentPage);
  if (first) msg->hwnd = first;
  return false;
}

// --- building -----------------------------------------------------------------------------
void MakeTabs(PageSetDescriptor* pages) {
  pages->list = CreateWindowExW(0, WC_TABCONTROLW, L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP | TCS_MULTILINE, 0, 0,
                                300, 300, pages->frame, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!pages->list) return;
  SendMessageW(pages->list, WM_SETFONT, SendMessageW(pages->frame, WM_GETFONT, 0, 0), FALSE);
  for (int i = 0; i < pages->pageCount; ++i) {
    char name[256];
    SlotName(pages, pages->slots[i], name, sizeof name);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = name;
    TabCtrlInsertItemU(pages->list, i, &item);
  }
}

// Step 4: the pages' templates as child windows, and the largest page in pixels.
SIZE LoadPageTemplates(PageSetDescriptor* pages) {
  SIZE largest = {0, 0};
  for (int i = 0; i < pages->pageCount; ++i) {
    PageSlot& slot = pages->slots[i];
    if (!slot.templateId) continue;
    slot.loaded = LoadTemplate(pages->module, slot.templateId);
    if (!slot.loaded) continue;
    DWORD* style = TemplateStyle(slot.loaded);
    *style &= ~static_cast<DWORD>(WS_POPUP | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME |
                                  WS_TABSTOP | DS_MODALFRAME);
    *style |= WS_CHILD | WS_TABSTOP;
    int cx, cy;
    TemplateSize(slot.loaded, &cx, &cy);
    RECT r = {0, 0, cx, cy};
    MapDialogRect(pages->frame, &r);
    if (r.right > largest.cx) largest.cx = r.right;
    if (r.bottom > largest.cy) largest.cy = r.bottom;
  }
  return largest;
}

void LayOutFrame(PageSetDescriptor* pages, HWND owner) {
  HWND frame = pages->frame;
  RECT units = {0, 3, 4, 4};
  MapDialogRect(frame, &units);
  const int u4x = units.right, u3y = units.top, u4y = units.bottom;

  const SIZE largest = LoadPageTemplates(pages);
  RECT area = {0, 0, largest.cx, largest.cy};
  if (!pages->useTree && pages->list) {
    SetWindowPos(pages->list, HWND_BOTTOM, 0, 0, area.right, area.bottom, SWP_NOACTIVATE);
    TabCtrl_AdjustRect(pages->list, TRUE, &area);
  }
  HWND place = GetDlgItem(frame, IDC_PAGE_PLACE);
  if (place) {
    RECT at;
    GetChildRect(place, &at);
    OffsetRect(&area, at.left - area.left, at.top - area.top);
    ShowWindow(place, SW_HIDE);
  }
  if (!pages->useTree && pages->list) {
    SetWindowPos(pages->list, HWND_BOTTOM, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
    TabCtrl_AdjustRect(pages->list, FALSE, &area);
  }
  pages->pageArea = area;

  HWND box = GetDlgItem(frame, IDC_PAGE_FRAME);
  const int mx = box ? u4x : 0, my = box ? u4y : 0;

  // The button row, right to left from Help back through the z-order to OK.
  int rowHeight = 0;
  const int rowY = my + area.bottom + u4y;
  int right = mx + area.right + 1;
  for (HWND b = GetDlgItem(frame, IDC_PAGE_HELP); b; b = GetWindow(b, GW_HWNDPREV)) {
    if (b == pages->list || b == place) break;
    RECT r;
    GetChildRect(b, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(b, nullptr, right - w, rowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    right = right - w - (u4x - 1);
    if (h > rowHeight) rowHeight = h;
    if (GetDlgCtrlID(b) == IDOK) break;
  }
  if (HWND reset = GetDlgItem(frame, IDC_PAGE_RESET)) {
    RECT r;
    GetChildRect(reset, &r);
    SetWindowPos(reset, nullptr, r.left, rowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (box) {
    RECT r;
    GetChildRect(box, &r);
    SetWindowPos(box, HWND_BOTTOM, 0, 0, area.right + mx - r.left, area.bottom + my - r.top, SWP_NOMOVE | SWP_NOACTIVATE);
  }

  RECT size = {0, 0, mx + area.right + u4x, area.bottom + u4y + my + rowHeight + u3y + u3y / 2};
  AdjustWindowRectEx(&size, static_cast<DWORD>(GetWindowLongW(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)));
  SetWindowPos(frame, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
    RECT work, r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(frame, &r);
    int x = r.left, y = r.top;
    if (x + (r.right - r.left) > work.right) x = work.right - (r.right - r.left);
    if (y + (r.bottom - r.top) > work.bottom) y = work.bottom - (r.bottom - r.top);
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    FitWindowToWorkArea(frame, 0, 0, owner);
  }
}

void FreeTemplates(PageSetDescriptor* pages) {
  for (int i = 0; i < pages->pageCount; ++i) {
    if (pages->slots[i].loaded) FreeDialogTemplate(pages->slots[i].loaded);
    pages->slots[i].loaded = nullptr;
  }
  if (pages->frameLoaded) FreeDialogTemplate(pages->frameLoaded);
  pages->frameLoaded = nullptr;
}

// --- the text window's input method while paged dialogs run ------------------------------
void SaveImeStateAndClose(SettingsContext* context) {
  if (context->imeDepth++ > 0) return;
  context->imeOpen = -1;
  HWND text = context->instance ? context->instance->hwndClient : nullptr;
  HIMC imc = text ? ImmGetContext(text) : nullptr;
  if (!imc) return;
  context->imeOpen = ImmGetOpenStatus(imc) ? 1 : 0;
  ImmGetConversionStatus(imc, &context->imeConversion, &context->imeSentence);
  if (context->imeOpen) ImmSetOpenStatus(imc, FALSE);
  ImmReleaseContext(text, imc);
}

void RestoreImeState(SettingsContext* context) {
  if (--context->imeDepth > 0 || context->imeOpen < 0) return;
  HWND text = context->instance ? context->instance->hwndClient : nullptr;
  HIMC imc = text && IsWindow(text) ? ImmGetContext(text) : nullptr;
  if (!imc) return;
  ImmSetConversionStatus(imc, context->imeConversion, context->imeSentence);
  ImmSetOpenStatus(imc, context->imeOpen ? TRUE : FALSE);
  ImmReleaseContext(text, imc);
}

}  // namespace

// --- descriptors ------------------------------------------------------------------------------
int FillPageSet(PageSetDescriptor* pages, const PageTableEntry* table, int count) {
  if (count > PAGE_SLOTS_MAX) count = PAGE_SLOTS_MAX;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    PageSlot& slot = pages->slots[i];
    slot = PageSlot{};
    slot.level = table[i].level;
    const uintptr_t name = reinterpret_cast<uintptr_t>(table[i].name);
    if (name < 0x10000) slot.nameId = static_cast<int32_t>(name);
    else slot.nameText = table[i].name;
    slot.helpId = table[i].helpId;
    slot.templateId = table[i].templateId;
    slot.procedure = table[i].procedure;
    slot.wide = table[i].wide;
  }
  pages->pageCount = count;
  return count;
}

void SetFrameMnemonics(PageSetDescriptor* pages, const char* letters) {
  int n = 0;
  for (; letters && letters[n] && n < PAGE_MNEMONICS_MAX; ++n) {
    char c = letters[n];
    pages->mnemonics[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  pages->mnemonicCount = n;
}

PageSetDescriptor* PageSetOfFrame(HWND frame) {
  if (!frame || !IsWindow(frame)) return nullptr;
  return reinterpret_cast<PageSetDescriptor*>(GetWindowLongPtrW(frame, DWLP_USER));
}

int TopLevelPageIndex(const PageSetDescriptor* pages, int n) {
  int seen = 0;
  for (int i = 0; i < pages->pageCount;) {
    if (++seen == n) return i;
    int children = pages->slots[i].level < 0 ? -pages->slots[i].level : pages->slots[i].level;
    i += 1 + children;
  }
  return 0;
}

// --- the tree -----------------------------------------------------------------------------------
void BuildPageTree(PageSetDescriptor* pages, int showChildPages, int reselect) {
  HWND tree = pages->list;
  if (!tree) return;
  int remembered = -1;
  if (reselect) remembered = ListSelection(pages);
  TreeView_DeleteAllItems(tree);
  int remaining = 0;
  HTREEITEM parent = TVI_ROOT;
  for (int i = 0; i < pages->pageCount; ++i) {
    PageSlot& slot = pages->slots[i];
    const int size = slot.level < 0 ? -slot.level : slot.level;
    char name[256];
    SlotName(pages, slot, name, sizeof name);
    // The tree shows at most 32 characters of a name.
    WCHAR wide[PAGE_TREE_TEXT_MAX + 1];
    int units = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, PAGE_TREE_TEXT_MAX + 1);
    if (units <= 0) wide[0] = 0;
    wide[PAGE_TREE_TEXT_MAX] = 0;
    TVINSERTSTRUCTW insert = {};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    insert.item.pszText = wide;
    insert.item.cchTextMax = PAGE_TREE_TEXT_MAX;
    insert.item.lParam = i;
    insert.item.stateMask = TVIS_EXPANDED;
    insert.item.state = slot.level > 0 ? TVIS_EXPANDED : 0;
    insert.item.cChildren = showChildPages ? size : 0;
    slot.treeItem = nullptr;
    if (remaining == 0) {
      insert.hParent = TVI_ROOT;
      slot.treeItem = TreeView_InsertItem(tree, &insert);
      parent = slot.treeItem;
    } else {
      if (showChildPages) {
        insert.hParent = parent;
        slot.treeItem = TreeView_InsertItem(tree, &insert);
      }
      if (--remaining == 0) parent = TVI_ROOT;
    }
    if (size) remaining = size;
  }
  if (reselect && remembered > 0 && remembered < pages->pageCount) {
    int i = remembered;
    while (i > 0 && !pages->slots[i].treeItem) --i;
    if (i > 0 && pages->slots[i].treeItem) TreeView_SelectItem(tree, pages->slots[i].treeItem);
  }
}

// --- pages ---------------------------------------------------------------------------------------
HWND CreatePageWindow(PageSetDescriptor* pages, int index) {
  if (!ValidIndex(pages, index)) return nullptr;
  PageSlot& slot = pages->slots[index];
  if (slot.window && IsWindow(slot.window)) return slot.window;
  if (!slot.templateId) {
    HWND shared = nullptr;
    for (int i = index; i >= 0 && !shared; --i)
      if (pages->slots[i].templateId && pages->slots[i].window) shared = pages->slots[i].window;
    slot.window = shared;
    return shared;
  }
  if (!slot.loaded) return nullptr;
  HINSTANCE module = pages->module ? pages->module : GetModuleHandleW(nullptr);
  LPARAM param = reinterpret_cast<LPARAM>(pages->initParameter);
  slot.window = slot.wide ? CreateDialogIndirectParamW(module, slot.loaded, pages->frame, slot.procedure, param)
                          : ApiPointerTable.CreateDialogIndirectParamA(module, slot.loaded, pages->frame,
                                                                        slot.procedure, param);
  if (slot.window && pages->themedPages && LateIsThemeActive())
    LateEnableThemeDialogTexture(slot.window, ETDT_ENABLETAB);
  return slot.window;
}

namespace {
// The index becomes the current page: made when first shown, the previous one hidden.
void ShowIndexWindow(PageSetDescriptor* pages, int index) {
  pages->currentIndex = index;
  HWND window = CreatePageWindow(pages, index);
  if (pages->currentPage && pages->currentPage != window && IsWindow(pages->currentPage))
    ShowWindow(pages->currentPage, SW_HIDE);
  if (!window) return;
  pages->currentPage = window;
  SetWindowPos(window, HWND_TOP, pages->pageArea.left, pages->pageArea.top, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE);
  SendMessageW(window, WMX_PAGE_SHOWN, 0, 0);
}
}  // namespace

void ShowPageIndex(PageSetDescriptor* pages, int index) {
  if (!ValidIndex(pages, index)) return;
  // A row without a tree item leaves the tree's selection as it is.
  pages->quietList++;
  SelectInList(pages, index);
  pages->quietList--;
  ShowIndexWindow(pages, index);
}

void ShowSelectedPage(PageSetDescriptor* pages) {
  int index = ListSelection(pages);
  if (ValidIndex(pages, index)) ShowIndexWindow(pages, index);
}

void OnPageListNotify(HWND frame, const NMHDR* header) {
  PageSetDescriptor* pages = PageSetOfFrame(frame);
  if (!pages || !header || header->hwndFrom != pages->list || pages->quietList) return;
  const bool change = pages->useTree ? (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW)
                                     : header->code == static_cast<UINT>(TCN_SELCHANGE);
  if (!change) return;
  const bool listHadFocus = GetFocus() == pages->list;
  ShowSelectedPage(pages);
  if (listHadFocus) SetFocus(pages->list);
  else if (pages->currentPage) SetFocus(pages->currentPage);
}

int EndPagedDialog(HWND frame, int command) {
  PageSetDescriptor* pages = PageSetOfFrame(frame);
  if (!pages) return 0;
  for (int i = 0; i < pages->pageCount; ++i) {
    HWND page = pages->slots[i].window;
    if (page && IsWindow(page) && SendMessageW(page, WMX_PAGE_QUERYCANCEL, static_cast<WPARAM>(command), 0) &&
        GetWindowLongPtrW(page, DWLP_MSGRESULT) == 1)
      return 0;
  }
  for (int i = 0; i < pages->pageCount; ++i) {
    HWND page = pages->slots[i].window;
    if (page && IsWindow(page)) SendMessageW(page, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
  pages->result = command;
  return 1;
}

INT_PTR PageVeto(HWND page) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  return TRUE;
}

int PageNotify(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || !lParam) return 0;
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == static_cast<UINT>(PSN_HELP)) {
    SendMessageW(page, WM_COMMAND, IDC_PAGE_HELP, 0);
    return 1;
  }
  if (header->code == static_cast<UINT>(PSN_APPLY)) {
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    return 1;
  }
  return 0;
}

INT_PTR PagedFrameDefault(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_NOTIFY:
      OnPageListNotify(frame, reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_CLOSE:
      EndPagedDialog(frame, IDCANCEL);
      return TRUE;
    case WM_COMMAND: {
      PageSetDescriptor* pages = PageSetOfFrame(frame);
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case IDC_PAGE_APPLY:
          EndPagedDialog(frame, LOWORD(wParam));
          return TRUE;
        case IDC_PAGE_HELP:
          if (pages && ValidIndex(pages, pages->currentIndex))
            ShowHelp(context, static_cast<uint32_t>(pages->slots[pages->currentIndex].helpId));
          return TRUE;
        case IDC_PAGE_RESET:
          if (pages && pages->currentPage && IsWindow(pages->currentPage))
            SendMessageW(pages->currentPage, WMX_PAGE_RESET, 0, 0);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// --- running -------------------------------------------------------------------------------------
int ShowPagedDialog(EditorInstance* instance, int frameTemplate, DLGPROC frameProc, HWND owner,
                    PageSetDescriptor* pages, int createAll) {
  if (!pages) return 0;
  if (!pages->initParameter) pages->initParameter = instance;
  pages->result = 0;
  pages->frame = pages->list = pages->currentPage = nullptr;
  pages->frameLoaded = LoadTemplate(pages->module, frameTemplate);
  if (!pages->frameLoaded) return 0;
  *TemplateStyle(pages->frameLoaded) &= ~static_cast<DWORD>(WS_VISIBLE);
  HINSTANCE module = pages->module ? pages->module : GetModuleHandleW(nullptr);
  pages->frame = ApiPointerTable.CreateDialogIndirectParamA(module, pages->frameLoaded, owner, frameProc,
                                                            reinterpret_cast<LPARAM>(pages->initParameter));
  if (!pages->frame) {
    FreeTemplates(pages);
    return 0;
  }
  SetWindowLongPtrW(pages->frame, DWLP_USER, reinterpret_cast<LONG_PTR>(pages));

  pages->quietList++;
  if (pages->useTree) {
    pages->list = GetDlgItem(pages->frame, IDC_PAGE_TREE);
    BuildPageTree(pages, pages->showChildPages, 0);
  } else {
    MakeTabs(pages);
  }
  pages->quietList--;
  LayOutFrame(pages, owner);
  if (createAll)
    for (int i = 0; i < pages->pageCount; ++i) CreatePageWindow(pages, i);
  if (!ValidIndex(pages, pages->currentIndex)) pages->currentIndex = 0;
  ShowPageIndex(pages, pages->currentIndex);

  EnableTopLevelWindow(owner, FALSE);
  ShowWindow(pages->frame, SW_SHOW);
  SetForegroundWindow(pages->frame);
  if (pages->useTree) SetFocus(pages->list);
  else if (HWND first = FirstTabStop(pages->currentPage)) SetFocus(first);
  pages->result = 0;

  MSG msg;
  while (IsWindow(pages->frame) && pages->result == 0) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));   // the caller's loop ends too
      break;
    }
    if (got < 0) break;
    if (HandleLoopKey(pages, &msg)) continue;
    HWND page = pages->currentPage;
    if (page && IsWindow(page) && IsDialogMessageW(page, &msg)) continue;
    if (IsWindow(pages->frame) && IsDialogMessageW(pages->frame, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  EnableTopLevelWindow(owner, TRUE);
  if (IsWindow(pages->frame)) {
    if (GetForegroundWindow() == pages->frame) {
      HWND parent = GetParent(pages->frame);
      if (parent) SetActiveWindow(parent);
    }
    DestroyWindow(pages->frame);
  }
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  FreeTemplates(pages);
  for (int i = 0; i < pages->pageCount; ++i) pages->slots[i].window = nullptr;
  pages->frame = pages->list = pages->currentPage = nullptr;
  return pages->result;
}

int RunPagedDialog(SettingsContext* context, int frameTemplate, DLGPROC frameProc, HWND owner,
                   PageSetDescriptor* pages, int createAll) {
  if (!context || !pages) return 0;
  PageSetDescriptor* outer = context->running;
  context->running = pages;
  BeginCbtHook();
  SaveImeStateAndClose(context);
  int result = ShowPagedDialog(context->instance, frameTemplate, frameProc, owner, pages, createAll);
  RestoreImeState(context);
  EndCbtHook();
  context->running = outer;
  return result;
}

// --- wrappers -------------------------------------------------------------------------------------
EditorInstance* PageInstance(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

INT_PTR RunPageProc(PageProc page, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    EditorInstance* instance = PageInstance(window);
    if (!instance) return 0;
    SettingsContext* context = ContextOfInstance(instance);
    if (!context) return 0;
    return page(context, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}
