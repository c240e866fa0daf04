// menu, menuarray, mousemenu and mousemenuarray.
#include <stdio.h>
#include <string.h>

#include "macro/MacroEditorState.h"
#include "macro/MacroErrors.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroMessages.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macrocompiler/MacroCode.h"

namespace {

// Ids rise by one per item from here, and the statement's result is the chosen id minus 3071: 3072
// gives 1, 3074 gives 3. Separators use up an id too, so they count in that numbering.
constexpr UINT kFirstItemId = 3072;
constexpr int kMaxArrayItems = 400;
constexpr int kColumnTop = 50;   // what a column's running height starts at, in pixels

// Carried from one AddItem call to the next. running is the height of the column being filled, and
// nextId also tells the caller how many items were added.
struct MenuBuild {
  MACRO_RUN_STATE* rs;
  HMENU menu;
  int itemHeight;
  int workHeight;
  int running;
  UINT nextId;
};

// One item: a separator for the one-character text 0x01, else the text, wide when code
// page 932 cannot show it; a new column once the running height passes the work area.
void AddItem(MenuBuild* b, const char* text) {
  UINT flags = 0;
  if (b->running + b->itemHeight > b->workHeight) {
    flags |= MF_MENUBARBREAK;
    // With a work area of 1040 and items of 20 pixels, 49 items bring the height from 50 to 1030;
    // the 50th would reach 1050, so it opens a column and the height restarts at 70.
    b->running = kColumnTop + b->itemHeight;
  } else {
    b->running += b->itemHeight;
  }
  const UINT id = b->nextId++;
  if (text[0] == 1 && text[1] == 0) {
    AppendMenuW(b->menu, flags | MF_SEPARATOR, id, nullptr);
    return;
  }
  WCHAR wide[4096];
  int needsWide = 0;
  ToWideText(b->rs, wide, 4096, text, &needsWide);
  if (needsWide || !IsWindowUnicode(MacroHostFrame(b->rs->host))) AppendMenuW(b->menu, flags | MF_STRING, id, wide);
  else AppendMenuA(b->menu, flags | MF_STRING, id, text);
}

// The array's element names: the reference with its indices, "[" and the element number.
const uint8_t* ArrayItems(MenuBuild* b, const uint8_t* p) {
  MACRO_RUN_STATE* rs = b->rs;
  if (*p != TOK_STRVAR) {
    ReportMacroError(rs, MACRO_STR_NOT_STRING_NAME);
    return nullptr;
  }
  const char* name = reinterpret_cast<const char*>(p + 1);
  p += strlen(name) + 2;
  char base[8200];
  if (*p == TOK_INDEX) {
    char* built = MacroBuildIndexedName(rs, name, &p);
    if (!built) return nullptr;
    // Copied before the pop gives the name buffer back; the 24 bytes held back leave room for the
    // element suffix written below.
    lstrcpynA(base, built, sizeof base - 24);
    MacroPopNameBuffer(rs);
  } else {
    lstrcpynA(base, name, sizeof base - 24);
  }
  if (*p != TOK_END) {
    ReportMacroError(rs, MACRO_STR_NOT_STRING_NAME);
    return nullptr;
  }
  ++p;
  int64_t count;
  if (!MacroOperandNumber(rs, &p, &count, nullptr)) return nullptr;
  // A larger array is cut off at 400 items; zero or a negative count adds none.
  if (count > kMaxArrayItems) count = kMaxArrayItems;
  const size_t length = strlen(base);
  for (int64_t i = 0; i < count; ++i) {
    snprintf(base + length, sizeof base - length, "[%d", static_cast<int>(i));
    AddItem(b, GetStringVariable(rs, base));
  }
  return p;
}

}  // namespace

// cursor stands on the opcode. The return value is the position after the operands, or null after
// a failure, with no menu left behind and the result not written.
const uint8_t* ExecuteMenuStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  const unsigned op = *cursor;
  const bool array = op == OP_MENUARRAY || op == OP_MOUSEMENUARRAY;
  const bool atMouse = op == OP_MOUSEMENU || op == OP_MOUSEMENUARRAY;
  const uint8_t* p = cursor + 1;

  HWND focus = GetFocus();
  if (!focus || GetWindowThreadProcessId(focus, nullptr) != GetCurrentThreadId()) SetFocus(MacroHostTextWindow(host));
  HWND outer = MacroHostOuter(host);
  MONITORINFO monitor = {sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(outer, MONITOR_DEFAULTTONEAREST), &monitor);
  MenuBuild b = {rs, CreatePopupMenu(), GetSystemMetrics(SM_CYMENU),
                 static_cast<int>(monitor.rcWork.bottom - monitor.rcWork.top), kColumnTop, kFirstItemId};
  if (!b.menu) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }

  // Drawing switched off: the display is brought up to date before the menu covers it.
  const bool redraw = op == OP_MENUARRAY && rs->drawingDisabled;
  if (redraw) MacroHostAction1(host, MACRO_ACT_RESTORE_VIEW, 0x80000000LL);
  if (array) {
    p = ArrayItems(&b, p);
  } else {
    // A zero byte ends the list of item strings; a failing operand sets p to null, which ends the
    // loop and skips the step past that byte.
    while (p && *p != 0) {
      MacroTempText text(rs);
      if (!MacroOperandString(rs, &p, &text, nullptr)) p = nullptr;
      else AddItem(&b, text.c_str());
    }
    if (p) ++p;
  }
  if (!p) {
    DestroyMenu(b.menu);
    return nullptr;
  }
  if (redraw) MacroHostAction(host, MACRO_ACT_SAVE_VIEW);

  // At the mouse, or at the caret (a third into the window, centred, when the caret is
  // outside it); never lower than the work area lets the menu stand.
  const int items = static_cast<int>(b.nextId - kFirstItemId);
  int height = 10 + items * b.itemHeight;
  if (height > b.workHeight) height = b.workHeight;
  POINT at;
  MacroViewState v;
  MacroHostViewState(host, &v);
  RECT window;
  GetWindowRect(MacroHostTextWindow(host) ? MacroHostTextWindow(host) : MacroHostFrame(host), &window);
  if (atMouse) {
    GetCursorPos(&at);
  } else {
    at = v.caretScreen;
    if (!PtInRect(&window, at)) {
      at.x = window.left + (window.right - window.left) / 3;
      at.y = window.top + (window.bottom - window.top - height) / 2;
    }
  }
  // Bottom first, then top: with the work area ending at 1040, a start of 1000 and a height of 110
  // moves up to 930. As the height never exceeds the work area, this cannot push the menu above
  // its top.
  if (at.y + height > monitor.rcWork.bottom) at.y = monitor.rcWork.bottom - height;
  if (at.y < monitor.rcWork.top) at.y = monitor.rcWork.top;

  const UINT closeBefore = GreyCloseItem(rs, 1);
  BYTE keys[256];
  if (GetKeyboardState(keys)) {
    keys[VK_LBUTTON] = 0;
    SetKeyboardState(keys);
  }
  UINT chosen;
  if (atMouse) {
    chosen = host->trackPopupMenu ? host->trackPopupMenu(host, b.menu, TPM_RETURNCMD, at.x, at.y, nullptr)
                                  : TrackPopupMenu(b.menu, TPM_RETURNCMD, at.x, at.y, 0, MacroHostFrame(host), nullptr);
  } else {
    // The band of the caret's row is the area the system is asked to keep the menu off, so the
    // line at the caret stays readable.
    TPMPARAMS params = {sizeof params, {0, v.caretScreen.y, GetSystemMetrics(SM_CXSCREEN), v.caretScreen.y + v.rowHeight}};
    chosen = host->trackPopupMenu ? host->trackPopupMenu(host, b.menu, TPM_RETURNCMD, at.x, at.y, &params)
                                  : TrackPopupMenuEx(b.menu, TPM_RETURNCMD, at.x, at.y, MacroHostFrame(host), &params);
  }
  // Enabled again only if it was enabled before this statement; an item already grey stays grey.
  if (closeBefore != static_cast<UINT>(-1) && !(closeBefore & MF_GRAYED)) GreyCloseItem(rs, 0);
  DestroyMenu(b.menu);
  // Serves what piled up while the menu was open, until the queue is empty or a check asks to
  // stop.
  while (PumpMacroMessages(rs, 0) == 0) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
  }
  *host->result = chosen < kFirstItemId ? 0 : static_cast<int32_t>(chosen - (kFirstItemId - 1));
  return p;
}
