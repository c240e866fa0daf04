// The toolbar design page (dialog 116): the set's buttons on the left, the commands of one
// category on the right, and the buttons that add, remove, move and reset; OK stores the
// list as set 0. Each row's text is the command number in four digits and the text shown.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "bars/Toolbar.h"
#include "platform/MessageBoxHook.h"
#include "shell/DialogRunners.h"
#include "platform/Messages.h"

namespace {

enum : int {
  IDC_TB_LIST = 1000, IDC_TB_ADD = 1001, IDC_TB_REMOVE = 1002, IDC_TB_UP = 1003, IDC_TB_DOWN = 1004,
  IDC_TB_DEFAULT = 1007, IDC_TB_HELP = 1008, IDC_TB_CATEGORY = 1167, IDC_TB_COMMANDS = 137, IDC_TB_SHOW_ALL = 2076,
};
enum : UINT { IDS_TB_FULL = 11, IDS_TB_SPACE = 19, IDS_TB_NOTHING = 239 };
// The order matters: InitPage adds these names to the category box one by one, and FillCommands
// uses the selected index for both this array and CommandNameTable.
const UINT kCategoryNames[COMMAND_GROUPS] = {130, 137, 157, 180, 181, 216, 217, 218, 219, 238};
// Item data of a row that only carries a notice. A bitmap handle marks a row with a picture and 0
// one without. The value equals LB_ERR, so a failed LB_GETITEMDATA also reads as a placeholder.
constexpr LPARAM kPlaceholder = -1;

// Lives outside DesignPage, so the choice outlasts the dialog and InitPage can restore the check
// box from it.
int g_showAll = 0;

struct DesignPage {
  ToolbarState* state;
  int standalone;   // opened as a dialog of its own: its OK and Cancel stay
  int stored;
};

// Null until WM_INITDIALOG has stored the pointer; the dialog procedures test for that because
// messages can arrive earlier.
DesignPage* PageOf(HWND dialog) { return reinterpret_cast<DesignPage*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void LoadText(UINT id, char* out, int size) {
  wchar_t wide[128];
  int n = LoadStringW(GetModuleHandleW(nullptr), id, wide, 128);
  if (n <= 0) {
    out[0] = 0;
    return;
  }
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, size, nullptr, nullptr);
}

// Reads the number back from the row's first four characters, so "0012Open" gives 12. The item
// data cannot hold it, being taken by the picture. Commands must stay within 0 to 9999, as a fifth
// digit would be read as text. A space, the empty last row and a failed read all give 0.
int RowCommand(HWND list, int row) {
  wchar_t text[300];
  if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text)) < 4) return 0;
  wchar_t digits[5] = {text[0], text[1], text[2], text[3], 0};
  return static_cast<int>(wcstol(digits, nullptr, 10));
}

// With at = -1 the row goes to the end. The row is cut to 299 bytes, and UTF-16 never needs more
// units than UTF-8 has bytes, so the 300-character buffers that read rows back are large enough.
void AddRow(HWND list, int at, int command, const char* shown, LPARAM picture) {
  char row[300];
  snprintf(row, sizeof row, "%04d%s", command, shown);
  wchar_t wide[300];
  MultiByteToWideChar(CP_UTF8, 0, row, -1, wide, 300);
  LRESULT index = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(wide));
  if (index >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), picture);
}

// Command 0 is a space between buttons and gets no picture. For other commands the new row takes
// over the bitmap, which DeleteRowPicture later frees.
void CommandRow(DesignPage* page, HWND list, int at, int command) {
  if (command == 0) {
    char space[64];
    LoadText(IDS_TB_SPACE, space, sizeof space);
    AddRow(list, at, 0, space, 0);
    return;
  }
  const char* name = CommandNameText(page->state->instance ? page->state->instance->shared.link.helper : nullptr, command, 0);
  char shown[200];
  // The names are in the program's code page; the rows are kept as UTF-8 here.
  wchar_t wide[200];
  MultiByteToWideChar(CP_ACP, 0, name ? name : "", -1, wide, 200);
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, shown, sizeof shown, nullptr, nullptr);
  AddRow(list, at, command, shown, reinterpret_cast<LPARAM>(ToolbarButtonPicture(page->state, command)));
}

// Must run before the row is deleted, since the item data holds the handle. Zero, the placeholder
// and LB_ERR are not bitmaps and are passed over.
void DeleteRowPicture(HWND list, int row) {
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  if (data && data != kPlaceholder && data != LB_ERR) DeleteObject(reinterpret_cast<HBITMAP>(data));
}

void ClearList(HWND list) {
  const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) DeleteRowPicture(list, i);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

// Leaves out the empty last row that FillSetList appends: six rows mean five buttons. The result
// is also the index of that last row.
int ButtonRows(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, IDC_TB_LIST, LB_GETCOUNT, 0, 0)) - 1; }

// Mode 0 clears both selections and disables the four buttons, 1 is for a selected button of the
// set, 2 for a selected command. Mode 3 is for the empty last row: it disables the four buttons
// too but keeps the selection, so the row can still mark where Add inserts.
void SetDesignButtons(HWND dialog, int mode) {
  if (mode == 0) {
    SendDlgItemMessageW(dialog, IDC_TB_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageW(dialog, IDC_TB_COMMANDS, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  EnableWindow(GetDlgItem(dialog, IDC_TB_ADD), mode == 2);
  for (int id : {IDC_TB_REMOVE, IDC_TB_UP, IDC_TB_DOWN}) EnableWindow(GetDlgItem(dialog, id), mode == 1);
}

void FillSetList(DesignPage* page, HWND dialog, const uint16_t* commands, int count) {
  HWND list = GetDlgItem(dialog, IDC_TB_LIST);
  ClearList(list);
  for (int i = 0; i < count; ++i) CommandRow(page, list, -1, commands[i]);
  // Add inserts before the selected row, so this extra row is what lets the user select the place
  // after the last button.
  AddRow(list, -1, 0, "", 0);
}

void FillCommands(DesignPage* page, HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_TB_COMMANDS);
  ClearList(list);
  int group = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TB_CATEGORY, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives a negative value when nothing is selected; the first category is used then.
  if (group < 0 || group >= COMMAND_GROUPS) group = 0;
  int listed = 0;
  for (const CommandNameEntry* e = CommandNameTable[group]; e->stringId; ++e) {
    const int command = e->command;
    // Commands without a toolbar image are left out unless "show all" is checked. The space and
    // the search box are listed either way.
    if (command && ToolbarImagePosition(command) < 0 && command != TOOLBAR_SEARCH_BOX_COMMAND && !g_showAll) continue;
    CommandRow(page, list, -1, command);
    ++listed;
  }
  if (!listed) {
    char name[64], nothing[64], row[160];
    LoadText(kCategoryNames[group], name, sizeof name);
    LoadText(IDS_TB_NOTHING, nothing, sizeof nothing);
    snprintf(row, sizeof row, "%s%s", name, nothing);
    // The 0 supplies the four digits that DrawRow cuts off; the item data is what keeps Add from
    // taking this row for a space.
    AddRow(list, -1, 0, row, kPlaceholder);
  }
  SetDesignButtons(dialog, 0);
}

void Add(DesignPage* page, HWND dialog) {
  HWND set = GetDlgItem(dialog, IDC_TB_LIST), commands = GetDlgItem(dialog, IDC_TB_COMMANDS);
  if (ButtonRows(dialog) >= TOOLBAR_MAX_BUTTONS) {
    char text[128];
    LoadText(IDS_TB_FULL, text, sizeof text);
    wchar_t wide[128];
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 128);
    PlatformMessageBoxW(dialog, wide, L"Vessa", MB_OK);
    return;
  }
  int at = static_cast<int>(SendMessageW(set, LB_GETCURSEL, 0, 0));
  // Without a selection the new button goes in front of the empty last row, which therefore stays
  // last.
  if (at < 0) at = ButtonRows(dialog);
  const int chosen = static_cast<int>(SendMessageW(commands, LB_GETCURSEL, 0, 0));
  if (chosen < 0 || SendMessageW(commands, LB_GETITEMDATA, static_cast<WPARAM>(chosen), 0) == kPlaceholder) return;
  const int command = RowCommand(commands, chosen);
  // Spaces may repeat without a question. For other commands the first duplicate found asks once,
  // and any answer but Yes cancels the insertion.
  if (command) {
    for (int i = 0; i < ButtonRows(dialog); ++i) {
      if (RowCommand(set, i) != command) continue;
      if (PlatformMessageBoxW(dialog, L"Already exist same button.\nOK?", L"Vessa", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      break;
    }
  }
  CommandRow(page, set, at, command);
  // Selects the row that was pushed down, so repeated adds keep their order: after an insert at 2
  // the selection is 3, and the next button lands behind the first.
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(at + 1), 0);
  InvalidateRect(set, nullptr, TRUE);
}

void Remove(HWND dialog) {
  HWND set = GetDlgItem(dialog, IDC_TB_LIST);
  const int at = static_cast<int>(SendMessageW(set, LB_GETCURSEL, 0, 0));
  const int rows = ButtonRows(dialog);
  if (at < 0 || at >= rows) return;
  DeleteRowPicture(set, at);
  SendMessageW(set, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  const int left = rows - 1;
  // The selection stays at the same index, or steps back if the last button went: removing index 2
  // of three leaves two and selects 1. With no buttons left it is cleared.
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(left == 0 ? -1 : at < left ? at : at - 1), 0);
}

// The row is deleted and inserted again, and its bitmap handle moves along, so DeleteRowPicture
// must not be called here. The range check also keeps buttons from passing the empty last row.
void Move(HWND dialog, int by) {
  HWND set = GetDlgItem(dialog, IDC_TB_LIST);
  const int at = static_cast<int>(SendMessageW(set, LB_GETCURSEL, 0, 0));
  const int rows = ButtonRows(dialog);
  const int to = at + by;
  if (at < 0 || at >= rows || to < 0 || to >= rows) return;
  wchar_t text[300];
  SendMessageW(set, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  LRESULT picture = SendMessageW(set, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  SendMessageW(set, WM_SETREDRAW, FALSE, 0);
  SendMessageW(set, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  // The target index holds in both directions because the old row is already gone: moving B down
  // in A B C leaves A C, and inserting at 2 gives A C B.
  LRESULT index = SendMessageW(set, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text));
  SendMessageW(set, LB_SETITEMDATA, static_cast<WPARAM>(index), picture);
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  SendMessageW(set, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(set, nullptr, TRUE);
}

void Store(DesignPage* page, HWND dialog) {
  HWND set = GetDlgItem(dialog, IDC_TB_LIST);
  const int rows = ButtonRows(dialog);
  uint16_t commands[TOOLBAR_MAX_BUTTONS];
  int count = 0;
  bool box = false;
  for (int i = 0; i < rows && count < TOOLBAR_MAX_BUTTONS; ++i) {
    commands[count] = static_cast<uint16_t>(RowCommand(set, i));
    box = box || commands[count] == TOOLBAR_SEARCH_BOX_COMMAND;
    ++count;
  }
  ToolbarState* state = page->state;
  // This is only a notice; the list is stored with the search box in it.
  if (box && (state->floating || state->multiLine))
    PlatformMessageBoxW(dialog, L"If \"Float\" or \"Multi line\" enabled, Arranged \"Search box\" was not showing.", L"Vessa", MB_OK);
  // The state must take the new list first, because the save is given only the state and the set
  // number.
  ToolbarSetCommands(state, commands, count);
  ToolbarSaveSettings(state, 0);
  page->stored = 1;
}

void DrawRow(DesignPage* page, const DRAWITEMSTRUCT* item) {
  // An owner-drawn list without items sends -1 when it only has focus to show.
  if (item->itemID == static_cast<UINT>(-1)) return;
  HDC dc = item->hDC;
  const bool placeholder = item->itemData == static_cast<ULONG_PTR>(kPlaceholder);
  const bool selected = (item->itemState & ODS_SELECTED) && !placeholder;
  const bool focused = GetFocus() == item->hwndItem;
  int back = COLOR_WINDOW, fore = COLOR_WINDOWTEXT;
  if (selected) {
    back = focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
    fore = focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  }
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(back));
  ToolbarState* state = page->state;
  int textLeft = r.left + 7;
  if (item->itemData && !placeholder) {
    HBITMAP picture = reinterpret_cast<HBITMAP>(item->itemData);
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, picture);
    const int w = state->imageWidth + 7, h = state->imageHeight + 6;
    // Centres the picture. With an image height of 16 the row is at least 26 high and the picture
    // 22, which leaves 2 pixels above and below.
    const int top = r.top + (r.bottom - r.top - h) / 2;
    BitBlt(dc, r.left + 5, top, w, h, from, 0, 0, SRCCOPY);
    if (!state->flat && !state->themed) {
      RECT edge = {r.left + 5, top, r.left + 5 + w, top + h};
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    // The bitmap must leave the device context before that is deleted; the row still owns it and
    // DeleteObject fails on a selected bitmap.
    SelectObject(from, old);
    DeleteDC(from);
    // Five pixels of margin, the picture's width of imageWidth + 7, and five more: an image 16
    // wide puts the text at 33.
    textLeft = r.left + state->imageWidth + 17;
  }
  wchar_t text[300];
  const int n = static_cast<int>(SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text)));
  if (n > 4) {
    RECT t = {textLeft, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(fore));
    // Skips the command digits; DT_NOPREFIX shows an ampersand in a name as it is.
    DrawTextW(dc, text + 4, n - 4, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void InitPage(DesignPage* page, HWND dialog) {
  ToolbarState* state = page->state;
  for (int id : {IDC_TB_LIST, IDC_TB_COMMANDS}) {
    const int height = static_cast<int>(SendDlgItemMessageW(dialog, id, LB_GETITEMHEIGHT, 0, 0));
    const int wanted = state->imageHeight + 10;
    // Rows grow to fit the picture with its margins but never shrink below the height the list
    // already has.
    SendDlgItemMessageW(dialog, id, LB_SETITEMHEIGHT, 0, height > wanted ? height : wanted);
  }
  if (!page->standalone)
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), static_cast<int>(IDC_TB_HELP), static_cast<int>(IDC_TB_DEFAULT)}) {
      ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
      // Hiding alone is not enough, as the dialog keyboard handling still reacts to the mnemonic
      // of a hidden button.
      EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
  else
    ShowWindow(GetDlgItem(dialog, IDC_TB_HELP), SW_HIDE);  // the help file is not installed
  uint16_t commands[TOOLBAR_MAX_BUTTONS];
  for (int i = 0; i < state->buttonCount; ++i) commands[i] = static_cast<uint16_t>(state->buttons[i].idCommand);
  FillSetList(page, dialog, commands, state->buttonCount);
  for (UINT id : kCategoryNames) {
    char name[64];
    LoadText(id, name, sizeof name);
    wchar_t wide[64];
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 64);
    SendDlgItemMessageW(dialog, IDC_TB_CATEGORY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  SendDlgItemMessageW(dialog, IDC_TB_CATEGORY, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the first category has to be filled in explicitly.
  FillCommands(page, dialog);
  CheckDlgButton(dialog, IDC_TB_SHOW_ALL, g_showAll ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

INT_PTR CALLBACK ToolbarDesignProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DesignPage* page = PageOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Uses lParam because the local page was read before the pointer was stored and is still
      // null.
      InitPage(reinterpret_cast<DesignPage*>(lParam), dialog);
      return TRUE;
    case WM_DRAWITEM:
      if (page && (wParam == IDC_TB_LIST || wParam == IDC_TB_COMMANDS)) {
        DrawRow(page, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      if (!page) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_TB_LIST:
          if (code == LBN_SELCHANGE) {
            // The reverse does not happen: choosing a command keeps the selection in the set,
            // since Add needs it as the insertion point.
            SendDlgItemMessageW(dialog, IDC_TB_COMMANDS, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            const int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TB_LIST, LB_GETCURSEL, 0, 0));
            SetDesignButtons(dialog, at >= 0 && at < ButtonRows(dialog) ? 1 : 3);
          }
          return TRUE;
        case IDC_TB_COMMANDS:
          if (code == LBN_SELCHANGE) {
            const int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TB_COMMANDS, LB_GETCURSEL, 0, 0));
            const bool placeholder =
                at >= 0 && SendDlgItemMessageW(dialog, IDC_TB_COMMANDS, LB_GETITEMDATA, static_cast<WPARAM>(at), 0) == kPlaceholder;
            SetDesignButtons(dialog, placeholder ? 0 : 2);
          }
          return TRUE;
        case IDC_TB_CATEGORY:
          if (code == CBN_SELCHANGE) FillCommands(page, dialog);
          return TRUE;
        case IDC_TB_ADD: Add(page, dialog); return TRUE;
        case IDC_TB_REMOVE: Remove(dialog); return TRUE;
        case IDC_TB_UP: Move(dialog, -1); return TRUE;
        case IDC_TB_DOWN: Move(dialog, 1); return TRUE;
        case IDC_TB_DEFAULT:
          FillSetList(page, dialog, DefaultToolbarButtons, TOOLBAR_DEFAULT_COUNT);
          SetDesignButtons(dialog, 0);
          return TRUE;
        case IDC_TB_SHOW_ALL:
          g_showAll = IsDlgButtonChecked(dialog, IDC_TB_SHOW_ALL) == BST_CHECKED;
          FillCommands(page, dialog);
          return TRUE;
        case IDOK:
          // An embedded page also stores on this command but stays open.
          Store(page, dialog);
          if (page->standalone) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          if (page->standalone) EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_DESTROY:
      // The child windows still exist during WM_DESTROY, so the handles in their rows can still be
      // read and freed.
      ClearList(GetDlgItem(dialog, IDC_TB_LIST));
      ClearList(GetDlgItem(dialog, IDC_TB_COMMANDS));
      return FALSE;
    default:
      return FALSE;
  }
}

// Runs the same design page inside another dialog. Here lParam is the EditorInstance, so the
// DesignPage is allocated here, and calloc leaves standalone at 0.
INT_PTR CALLBACK ToolbarDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* instance = reinterpret_cast<EditorInstance*>(lParam);
    ToolbarState* state = instance ? WindowToolbar(instance) : nullptr;
    auto* own = state ? static_cast<DesignPage*>(calloc(1, sizeof(DesignPage))) : nullptr;
    // Without a toolbar or memory the user data stays 0, and later messages are answered with
    // FALSE.
    if (!own) return FALSE;
    own->state = state;
    return ToolbarDesignProc(page, message, wParam, reinterpret_cast<LPARAM>(own));
  }
  DesignPage* own = PageOf(page);
  if (!own) return FALSE;
  if (message == WMX_PAGE_RESET) {
    // Sent straight to the dialog, so it works although the Default button is disabled here. Only
    // the list changes; storing takes IDOK.
    SendMessageW(page, WM_COMMAND, IDC_TB_DEFAULT, 0);
    return TRUE;
  }
  const INT_PTR result = ToolbarDesignProc(page, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Freed only after ToolbarDesignProc has cleared the lists; the zeroed pointer makes messages
    // that follow WM_DESTROY find no page.
    SetWindowLongPtrW(page, DWLP_USER, 0);
    free(own);
  }
  return result;
}

