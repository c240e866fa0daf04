/*
 * Offers completions for the word at the caret, in the text window and in dialog edit boxes,
 * through a popup list, a small hint window or the status bar. A key, command or timer reads the
 * word with GetWordBeforeCaret and sends it to the frame; CompletionFrameMessage collects the
 * candidates and ShowCompletionList puts them into a list box. While that list exists, typing
 * narrows it in RefreshCompletion, and InsertChosenCandidate replaces the typed part with the
 * chosen item. The state lives in a CompletionContext, one inside the editor instance and one for
 * each attached box. The list box holds the candidates even while its popup is hidden behind a
 * hint, so an open list and a visible list are two different conditions.
 */
#include "completion/Completion.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>
#include <imm.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "platform/TimerIds.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "platform/HelperBlock.h"
#include "shell/SenderCheck.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/Undo.h"
#include "text/Rows.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroRun.h"
#include "bars/StatusBar.h"
#include "completion/CompletionHost.h"

namespace {

constexpr wchar_t kPopupClass[] = L"TarnwickAutocomp";
constexpr wchar_t kHintClass[] = L"TwToolTip";
constexpr int kListId = 100, kScrollId = 101, kGripId = 102;
constexpr int kLayeredLimit = 150000;   // square pixels: larger popups are not faded
// The popup stands at full opacity for 8 seconds and then loses some of it at each 30 ms step;
// FadeStep decides how much.
constexpr UINT kFadeMs = 8000, kFadeStepMs = 30;
// The last row of the text store ends in a mark of this many bytes that is not part of the text.
// CaretLine and SelectionWord take it off the row length before they copy bytes.
constexpr int kEndMarkBytes = 5;
// CaretLine needs room for the ending zero, so a logical line with more than 4095 bytes before the
// caret gives no word.
constexpr int kLineBytes = 4096;
// The size of every item buffer here. ShowCompletionList skips candidates of 480 bytes or more,
// which leaves 32 bytes of slack below this size.
constexpr int kItemBytes = 512;
constexpr int kNoDefaultKeyTextOffset = 1388;

// The kind goes in with StartWindowTimer and is read back from timerValues when the timer fires. A
// context's timerKind holds the same value while its timer runs and 0 when none does.
enum { TIMER_KIND_DELAY = 1, TIMER_KIND_FADE = 2 };

// Both functions return pointers into the live settings, not copies, so a changed setting counts
// from the next call.
const uint8_t* Config(const CompletionContext* c) { return c->instance->config.live.fields.config.AutocompConfig; }
const uint8_t* AutoEnv(const CompletionContext* c) { return c->instance->config.live.fields.env.AutocompEnv; }

// The place's own switches: the text window reads the configuration, a dialog's box the Env
// (text boxes +2/+3, the toolbar's search box +4/+5, file and folder boxes +10/+11).
int EnvSwitchAt(const CompletionContext* c) { return c->searchBox ? 4 : c->valueMode ? 10 : 2; }
int AutoPopup(const CompletionContext* c) { return c->editBox ? AutoEnv(c)[EnvSwitchAt(c)] : Config(c)[2]; }
// A stored 0 means the default: 2 for a box in value mode, 4 elsewhere. Kind 4 draws the hint
// window, kind 3 writes to the status bar, and kinds 1 and 2 show the popup at once, of which only
// 2 fades. A dialog box has no use of the status bar here, so its 3 becomes 1.
int HintKind(const CompletionContext* c) {
  int kind = c->editBox ? AutoEnv(c)[EnvSwitchAt(c) + 1] : Config(c)[3];
  if (kind == 0) kind = c->editBox && c->valueMode ? 2 : 4;
  if (c->editBox && kind == 3) kind = 1;
  return kind;
}

// The frame answers for the context it was told about last: every message to it names the
// context first.
LRESULT FrameSend(CompletionContext* c, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = c->instance;
  if (!instance->hwndFrame) return 0;
  // The pointer stays set after the send, and RunCompletionCommand uses it to find the box last
  // worked with. A context therefore has to leave this field before its memory goes, which
  // DetachCompletion sees to.
  instance->activeCompletion = c;
  return SendInProcess(instance->hwndFrame, message, wParam, lParam);
}
int CaseSensitive(const CompletionContext* c) {
  // An unset byte counts as 0x82, whose lowest bit is clear, so matching ignores case unless the
  // setting asks for it.
  const uint8_t v = Config(c)[18] ? Config(c)[18] : 0x82;
  return v & 1;
}
// An unset byte becomes 128, which has none of the bits 1, 2, 4 and 8 that callers test, so the
// Japanese word readings stay off by default. SelectionWord tests the raw byte instead, where
// unset means 0.
int JapaneseFlags(const CompletionContext* c) { return Config(c)[27] ? Config(c)[27] : 128; }
int DelayMs(const CompletionContext* c) {
  const uint8_t* e = AutoEnv(c);
  // Two bytes, low one first: 0x2C and 0x01 give 0x012C, which is 300 ms. A delay of 0 switches
  // the automatic list off, because AutoTriggerCompletion starts its timer only for a positive
  // value.
  return e[6] | (e[7] << 8);
}
int MinimumLength(const CompletionContext* c) { return AutoEnv(c)[8] ? AutoEnv(c)[8] : 1; }
int HintLines(const CompletionContext* c) { return AutoEnv(c)[9] ? AutoEnv(c)[9] : 3; }

// The window the user types in. It owns the popup and the hint, gets the focus back from the list,
// and receives the keys that reach the popup by mistake.
HWND ListOwner(const CompletionContext* c) { return c->editBox ? c->editBox : c->instance->hwndClient; }

int ItemCount(const CompletionContext* c) {
  return c->listBox ? static_cast<int>(SendMessageW(c->listBox, LB_GETCOUNT, 0, 0)) : 0;
}
// LB_GETCURSEL answers -1 when nothing is selected, the same value given here without a list box,
// so callers can test for a negative number in both cases.
int Selected(const CompletionContext* c) {
  return c->listBox ? static_cast<int>(SendMessageW(c->listBox, LB_GETCURSEL, 0, 0)) : -1;
}

// An item's string as the list holds it (UTF-16), in internal text.
int ItemAt(const CompletionContext* c, int index, char* out, int capacity) {
  out[0] = 0;
  // The length comes in UTF-16 units without the ending zero, so 511 is the longest string that
  // fits the buffer. On failure the output stays an empty string, which callers that ignore the
  // return value draw as nothing.
  const LRESULT units = SendMessageW(c->listBox, LB_GETTEXTLEN, index, 0);
  if (units == LB_ERR || units >= kItemBytes) return 0;
  WCHAR wide[kItemBytes];
  SendMessageW(c->listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
  WideToInternalN(out, wide, capacity);
  return 1;
}

void AddItem(CompletionContext* c, const char* item) {
  WCHAR wide[kItemBytes];
  InternalToWideN(wide, item, kItemBytes);
  // With LBS_SORT the list box picks the position itself; without it the item goes to the end and
  // the collector's order is kept.
  SendMessageW(c->listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
}

void ReplaceItem(CompletionContext* c, int index, const char* item) {
  // A list box cannot change a string in place, so the item is deleted and inserted again at the
  // same index. Deleting can lose or shift the selection, hence it is saved first and set again
  // last. LB_SETCURSEL sends no LBN_SELCHANGE, so no preview starts from here.
  const int selected = Selected(c);
  SendMessageW(c->listBox, LB_DELETESTRING, index, 0);
  WCHAR wide[kItemBytes];
  InternalToWideN(wide, item, kItemBytes);
  SendMessageW(c->listBox, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(wide));
  if (selected >= 0) SendMessageW(c->listBox, LB_SETCURSEL, selected, 0);
}

// --- the key hint on the first item ---------------------------------------------------------------------

void KeyTextOf386(CompletionContext* c, char* out, int bytes) {
  // Cleared first because FrameSend does nothing without a frame window, and an empty text tells
  // Annotate to leave the item as it is. The frame may write up to 128 bytes, so the buffer must
  // hold at least that many.
  out[0] = 0;
  FrameSend(c, WMX_AUTOCOMP_FILLBUFFER, 0, reinterpret_cast<LPARAM>(out));
  (void)bytes;
}

// Cuts the key hint off again by finding the last opening bracket and the three spaces before it.
// In "print   (Alt+Enter)" the bracket is at index 8, so the string is ended at index 5 and
// "print" is left.
void RemoveAnnotation(CompletionContext* c) {
  if (!c->annotated || ItemCount(c) == 0) return;
  char item[kItemBytes];
  if (ItemAt(c, 0, item, sizeof item)) {
    char* open = strrchr(item, '(');
    if (open && open - item >= 3) {
      open[-3] = 0;
      ReplaceItem(c, 0, item);
    }
  }
  c->annotated = 0;
}

// Shows the key that completes behind the first item, as in "print   (Alt+Enter)". The hint
// becomes part of the string the list box stores, so code that reads item 0 for its text has to
// call RemoveAnnotation first or go through GetCompletionItemText.
void Annotate(CompletionContext* c) {
  if (c->annotated || !CompletionPopupVisible(c) || ItemCount(c) == 0) return;
  char item[kItemBytes];
  // Long items stay plain, so that item and key text fit the buffer together. An item that begins
  // with a bracket stays plain too.
  if (!ItemAt(c, 0, item, sizeof item) || strlen(item) >= 256 || item[0] == '(') return;
  char key[1024];
  KeyTextOf386(c, key, sizeof key);
  if (!key[0]) return;
  char annotated[kItemBytes];
  snprintf(annotated, sizeof annotated, "%s   (%s)", item, key);
  ReplaceItem(c, 0, annotated);
  c->annotated = 1;
}

// --- the hint -------------------------------------------------------------------------------------------

// "(&1) item  (&2) item  ..." of up to nine items, ampersands of the items doubled.
int HintText(CompletionContext* c, char* out, int capacity, int* lines) {
  const int count = ItemCount(c);
  int used = 0;
  *lines = 0;
  out[0] = 0;
  for (int i = 0; i < count && i < kCompletionMaxHintItems; ++i) {
    char item[kItemBytes];
    ItemAt(c, i, item, sizeof item);
    char buffer[kItemBytes * 2 + 16];
    int n = snprintf(buffer, sizeof buffer, "(&%d) ", i + 1);
    // The four bytes held back are the second half of a doubled ampersand, the two spaces after
    // the item and the ending zero. An item "a&b" in second place becomes "(&2) a&&b" followed by
    // two spaces.
    for (const char* p = CompletionItemText(item); *p && n < static_cast<int>(sizeof buffer) - 4; ++p) {
      if (*p == '&') buffer[n++] = '&';
      buffer[n++] = *p;
    }
    buffer[n++] = ' ';
    buffer[n++] = ' ';
    buffer[n] = 0;
    // An item that does not fit whole ends the text, so the output never stops inside an item. The
    // line count tells how many went in, while the return value is the size of the whole list.
    if (used + n >= capacity) break;
    memcpy(out + used, buffer, n + 1);
    used += n;
    ++*lines;
  }
  return count;
}

void DestroyHint(CompletionContext* c) {
  if (c->hint) DestroyWindow(c->hint);
  c->hint = nullptr;
}

// The popup and the hint go at once, whatever state they are in (the window or box goes).
void DestroyListWindows(CompletionContext* c) {
  if (c->popup) {
    // The fields are cleared before DestroyWindow because destroying sends messages to the window
    // procedures at once, and they test these fields. Unlike CloseCompletionList, this respects
    // neither focusGuard nor the focus and does not notify the frame.
    HWND popup = c->popup;
    c->popup = nullptr;
    c->listBox = c->scrollBar = c->sizeGrip = nullptr;
    DestroyWindow(popup);
  }
  DestroyHint(c);
}

// Where the list (and the hint) stand: below the word's start, kept on the monitor.
POINT AnchorPoint(CompletionContext* c, int* lineHeight) {
  POINT at = {};
  EditorInstance* instance = c->instance;
  *lineHeight = instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16;
  if (c->editBox) {
    // Below the box, at the word's start in its text (a box scrolled left moves it back).
    RECT r;
    GetWindowRect(c->editBox, &r);
    WCHAR wide[1040];
    GetWindowTextW(c->editBox, wide, 1040);
    char text[1040];
    WideToInternalN(text, wide, sizeof text);
    // An offset outside the present text, as after the box was changed by other means, falls back
    // to the start of the text.
    const int offset = c->wordOffset >= 0 && c->wordOffset <= static_cast<int>(strlen(text)) ? c->wordOffset : 0;
    WCHAR head[1040];
    InternalToWide(head, text, offset)[0] = 0;
    // EM_POSFROMCHAR counts UTF-16 units while wordOffset counts bytes of internal text. The part
    // before the word is therefore converted back and its units are counted.
    const LRESULT pos = SendMessageW(c->editBox, EM_POSFROMCHAR, static_cast<WPARAM>(lstrlenW(head)), 0);
    const int x = pos == -1 ? 0 : static_cast<short>(LOWORD(pos));
    at.x = r.left + (x > 0 ? x : 0);
    // PlaceOnMonitor adds one line height to the point it gets. Taking it off here lets the list
    // begin right at the bottom edge of the box: bottom 300 and line height 16 give 284, and the
    // list starts at 300.
    at.y = r.bottom - *lineHeight;
    return at;
  }
  if (instance->caret.text) CaretPixelPos(&instance->caret, &at, 0, 0);
  // Steps back from the caret to the start of the word, so 5 characters of 8 pixels move the point
  // 40 pixels left. A result left of the client area is held at its edge before the change to
  // screen coordinates.
  at.x -= c->wordChars * (instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 8);
  if (at.x < 0) at.x = 0;
  ClientToScreen(instance->hwndClient, &at);
  return at;
}

// Puts a window below the line, or above it when the room below is too small. With y 1000, line
// height 16, height 100 and a work area ending at 1040, the bottom would be 1116, so the window
// goes to 900 and ends where the line begins. The left and top limits are applied last, so an
// oversized window still shows its upper left corner.
RECT PlaceOnMonitor(POINT at, int lineHeight, int width, int height) {
  MONITORINFO info = {sizeof info};
  GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  int x = at.x, y = at.y + lineHeight;
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = at.y - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  return RECT{x, y, x + width, y + height};
}

LRESULT CALLBACK HintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CompletionContext* c = reinterpret_cast<CompletionContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    // The context arrives as the creation parameter and is stored here. Messages sent before this
    // one find a null context, which is why the cases below test it.
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      return DefWindowProcW(window, message, wParam, lParam);
    // The user keeps typing in the text window or box, so a click must not activate the hint.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN: {
      if (!c) return 0;
      // Rows are 18 pixels high, the step WM_PAINT uses as well: a click at y 40 gives row 2 and
      // so the third item. The popup exists hidden behind the hint, and the command picks from
      // that list. Picking closes the list and destroys this window, so nothing touches it after
      // the call.
      const int line = static_cast<short>(HIWORD(lParam)) / 18;
      ShowWindow(window, SW_HIDE);
      if (line >= 0 && line < kCompletionMaxHintItems)
        CompletionOnCommand(c, static_cast<uint16_t>(CMD_COMPLETE_1 + line), 0, 0);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
      FrameRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
      if (c && c->listBox) {
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        const int count = ItemCount(c), lines = c->hintItems;
        for (int i = 0; i < lines && i < count; ++i) {
          char item[kItemBytes];
          ItemAt(c, i, item, sizeof item);
          char line[kItemBytes + 16];
          snprintf(line, sizeof line, "%d %s", i + 1, CompletionItemText(item));
          WCHAR wide[kItemBytes + 16];
          InternalToWideN(wide, line, kItemBytes + 16);
          const int y = 1 + i * 18;
          TextOutW(dc, 2, y, wide, lstrlenW(wide));
          // The part that matches the typed word twice, one pixel apart: it looks bold.
          const int at = CompletionFind(CompletionItemText(item), c->word, CaseSensitive(c));
          if (at >= 0) {
            SIZE lead = {}, part = {};
            char head[kItemBytes + 16];
            // The measured head includes the number and its space, so that the second drawing
            // falls on the same letters. The x of 3 instead of 2 is the one pixel of shift that
            // makes them look bold.
            snprintf(head, sizeof head, "%d %.*s", i + 1, at, CompletionItemText(item));
            WCHAR wideHead[kItemBytes + 16], wideWord[kItemBytes];
            InternalToWideN(wideHead, head, kItemBytes + 16);
            InternalToWideN(wideWord, c->word, kItemBytes);
            GetTextExtentPoint32W(dc, wideHead, lstrlenW(wideHead), &lead);
            TextOutW(dc, 3 + lead.cx, y, wideWord, lstrlenW(wideWord));
            (void)part;
          }
          // Only the last line shown gets the dots, and only when the list holds more items than
          // the hint has lines.
          if (i == lines - 1 && count > lines) {
            static const WCHAR more[] = L"...   ";
            SIZE s;
            GetTextExtentPoint32W(dc, more, 6, &s);
            TextOutW(dc, r.right - s.cx, y, more, 6);
          }
        }
        SelectObject(dc, old);
      }
      EndPaint(window, &ps);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Shows the candidates without the popup. Kind 3 writes them to the status bar, kind 4 draws the
// hint window, and any other kind only records itself in hintKind. Callers can call it again after
// the list changed: the window is then moved, resized and repainted.
void ShowHint(CompletionContext* c) {
  const int kind = HintKind(c);
  char text[1008];
  int lines = 0;
  const int count = HintText(c, text, sizeof text, &lines);
  c->hintKind = kind;
  if (kind == 3) {
    char status[1010];
    snprintf(status, sizeof status, " %s", text);
    ShowStatusMessage(c->instance, count ? status : nullptr);
    return;
  }
  if (kind != 4) return;
  // The hint and the popup are never up together; a visible popup takes the hint away.
  if (count == 0 || CompletionPopupVisible(c)) {
    DestroyHint(c);
    return;
  }
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HintProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHintClass;
    // The flag is shared by all contexts. A class that is already registered counts as success,
    // since the window can then be created all the same.
    registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  // HintProc paints exactly hintItems lines, so the window height below and this field have to be
  // set from the same number.
  c->hintItems = count < HintLines(c) ? count : HintLines(c);
  if (c->hintItems > kCompletionMaxHintItems) c->hintItems = kCompletionMaxHintItems;
  // The widest line decides the width, between 200 and 500 pixels.
  int width = 200;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < c->hintItems; ++i) {
    char item[kItemBytes];
    ItemAt(c, i, item, sizeof item);
    WCHAR wide[kItemBytes];
    InternalToWideN(wide, CompletionItemText(item), kItemBytes);
    SIZE s;
    GetTextExtentPoint32W(dc, wide, lstrlenW(wide), &s);
    // A text of 230 pixels asks for a width of 270. One of 600 pixels is held at 500 by the limit
    // after the loop.
    if (s.cx + 40 > width) width = s.cx + 40;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (width > 500) width = 500;
  int lineHeight = 0;
  POINT at = AnchorPoint(c, &lineHeight);
  at.x += c->editBox ? 20 : 40;
  at.y += 20;
  // Three items give a height of 3 * 18 + 3 = 57 pixels, the extra ones being for the frame around
  // the rows.
  const RECT r = PlaceOnMonitor(at, lineHeight, width, c->hintItems * 18 + 3);
  if (!c->hint) {
    c->hint = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, kHintClass, L"", WS_POPUP, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, ListOwner(c), nullptr,
                              GetModuleHandleW(nullptr), c);
    if (!c->hint) return;
  } else {
    SetWindowPos(c->hint, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(c->hint, nullptr, TRUE);
  ShowWindow(c->hint, SW_SHOWNOACTIVATE);
}

void ClearHint(CompletionContext* c) {
  // hintKind is what ShowHint last used, not the present setting. The status bar is therefore
  // cleared only when this code wrote to it, even if the setting has changed since.
  if (c->hintKind == 3) ShowStatusMessage(c->instance, nullptr);
  DestroyHint(c);
  c->hintKind = 0;
}

// --- the fade -----------------------------------------------------------------------------------------

void StopFade(CompletionContext* c) {
  if (c->timerKind == TIMER_KIND_FADE) {
    StopWindowTimer(c->instance, c);
    c->timerKind = 0;
  }
  // An alpha of 0 here means that no fade is counting, not that the window is transparent; the
  // window itself goes back to full opacity in the next step.
  c->alpha = 0;
  if (c->layered && c->popup) SetLayeredWindowAttributes(c->popup, 0, 255, LWA_ALPHA);
}

// Starts the waiting time, after which each step arms the timer once more. CompletionTimerFired
// stops the timer before it acts, so every start yields one step.
void StartFade(CompletionContext* c) {
  c->alpha = 255;
  if (StartWindowTimer(c->instance, c, kFadeMs, TIMER_KIND_FADE)) c->timerKind = TIMER_KIND_FADE;
}

// From 255 the opacity falls by 1 down to 200, which takes 55 steps, and then by 10 to 0 in 20
// more. At 30 ms a step that is a little over two seconds. A popup without the layered style does
// not look fainter but closes after the same time, and a hint shown in its place goes with it.
void FadeStep(CompletionContext* c) {
  c->alpha -= c->alpha > 200 ? 1 : 10;
  if (c->alpha <= 0) {
    c->alpha = 0;
    CloseCompletionList(c);
    return;
  }
  if (c->layered && c->popup) SetLayeredWindowAttributes(c->popup, 0, static_cast<BYTE>(c->alpha), LWA_ALPHA);
  if (StartWindowTimer(c->instance, c, kFadeStepMs, TIMER_KIND_FADE)) c->timerKind = TIMER_KIND_FADE;
}

// --- the popup ----------------------------------------------------------------------------------------

void SyncScrollBar(CompletionContext* c) {
  if (!c->scrollBar) return;
  RECT r;
  GetClientRect(c->listBox, &r);
  const int itemHeight = static_cast<int>(SendMessageW(c->listBox, LB_GETITEMHEIGHT, 0, 0));
  const int count = ItemCount(c);
  SCROLLINFO si = {sizeof si, SIF_ALL | SIF_DISABLENOSCROLL};
  si.nMin = 0;
  si.nMax = count;
  // One row more than fits is given as the page, to match a maximum of count instead of count - 1.
  // With height 100, rows of 16 and 20 items the page is 7 and the last position 20 - 7 + 1 = 14,
  // which shows the final six rows. Six items or fewer fit whole, and the bar is then disabled.
  si.nPage = itemHeight > 0 ? (r.bottom + itemHeight) / itemHeight : 1;
  si.nPos = static_cast<int>(SendMessageW(c->listBox, LB_GETTOPINDEX, 0, 0));
  if (count == 0 || static_cast<int>(si.nPage) > count) {
    si.nMax = 0;
    si.nPage = 0;
  }
  SetScrollInfo(c->scrollBar, SB_CTL, &si, TRUE);
  EnableWindow(c->scrollBar, si.nMax > 0);
}

// Splits the popup into the list and a column at the right as wide as a scroll bar, with the bar
// above and the size grip in the corner. The list is never made narrower than that column.
void LayOutPopup(CompletionContext* c, int width, int height) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  int listWidth = width - bar;
  if (listWidth < bar) listWidth = bar;
  MoveWindow(c->listBox, 0, 0, listWidth, height, TRUE);
  MoveWindow(c->scrollBar, listWidth, 0, bar, height - bar > 0 ? height - bar : 0, TRUE);
  MoveWindow(c->sizeGrip, listWidth, height - bar, bar, bar, TRUE);
  SyncScrollBar(c);
}

void PreviewSelected(CompletionContext* c);

void DrawItem(CompletionContext* c, const DRAWITEMSTRUCT* d) {
  // An owner-drawn list box asks with item -1 when it is empty and only the focus is to be drawn.
  if (d->itemID == static_cast<UINT>(-1)) return;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  char item[kItemBytes];
  ItemAt(c, static_cast<int>(d->itemID), item, sizeof item);
  WCHAR wide[kItemBytes + 8];
  RECT r = d->rcItem;
  r.left += 2;
  // Only the first nine items have a digit, as only those have a key. This text is drawn with
  // prefix handling on, so the ampersand underlines the digit, while the item text below is drawn
  // with it off.
  if (d->itemID < 9) {
    WCHAR number[8];
    wsprintfW(number, L"&%u ", d->itemID + 1);
    DrawTextW(d->hDC, number, -1, &r, DT_SINGLELINE | DT_VCENTER);
  }
  // The text begins after the width of a digit and a space for every item, so items past the ninth
  // line up with the numbered ones.
  SIZE indent = {};
  GetTextExtentPoint32W(d->hDC, L"0 ", 2, &indent);
  r.left += indent.cx;
  InternalToWideN(wide, CompletionItemText(item), kItemBytes);
  DrawTextW(d->hDC, wide, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The matching part once more, a pixel to the right: drawn bold.
  const int at = CompletionFind(CompletionItemText(item), c->word, CaseSensitive(c));
  // An empty word has nothing to stress. The match position is a byte offset into the internal
  // text, so the part before it is converted and measured to find the pixel where the bold part
  // starts.
  if (at >= 0 && c->word[0]) {
    WCHAR head[kItemBytes];
    InternalToWide(head, CompletionItemText(item), at)[0] = 0;
    int headUnits = 0;
    while (head[headUnits]) ++headUnits;
    SIZE lead = {};
    GetTextExtentPoint32W(d->hDC, head, headUnits, &lead);
    WCHAR word[kItemBytes];
    InternalToWideN(word, c->word, kItemBytes);
    RECT b = r;
    b.left += lead.cx + 1;
    DrawTextW(d->hDC, word, -1, &b, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // A labelled item's label at the right.
  if (item[0] == 0x01) {
    // A labelled item is the byte 0x01, the label, a tab and then the text. With the label "int"
    // the tab is at index 4 and n is 3; without a tab the label is empty.
    const char* tab = strchr(item, '\t');
    char label[kItemBytes];
    const int n = tab ? static_cast<int>(tab - item - 1) : 0;
    memcpy(label, item + 1, n);
    label[n] = 0;
    InternalToWideN(wide, label, kItemBytes);
    // The label is drawn with a filled background so that it stays readable over an item text long
    // enough to run beneath it.
    SetBkMode(d->hDC, OPAQUE);
    SetBkColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    DrawTextW(d->hDC, wide, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  }
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

// The system procedures that were in place before ListProc and GripProc. One variable for all
// popups is enough, because every list box and every grip starts with the procedure of its system
// class.
WNDPROC g_listProc = nullptr;
WNDPROC g_gripProc = nullptr;

CompletionContext* ContextOfChild(HWND child) {
  return reinterpret_cast<CompletionContext*>(GetWindowLongPtrW(GetParent(child), GWLP_USERDATA));
}

// Moving the focus can itself lead to CloseCompletionList, for example through WM_KILLFOCUS of a
// box. The guard makes that function return at once, so the list outlives the change of focus.
void GiveFocusBack(CompletionContext* c) {
  c->focusGuard = 1;
  SetFocus(ListOwner(c));
  c->focusGuard = 0;
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CompletionContext* c = ContextOfChild(window);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      // Movement counts only while the button is held, which the capture taken at the button press
      // shows.
      if (message == WM_MOUSEMOVE && GetCapture() != window) break;
      // The high word of the answer is nonzero when the point lies outside the list. The selection
      // is then removed, so that letting go there chooses nothing. Setting it this way sends no
      // LBN_SELCHANGE, so dragging over items makes no previews.
      const LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam);
      const bool outside = HIWORD(hit) != 0;
      SendMessageW(window, LB_SETCURSEL, outside ? static_cast<WPARAM>(-1) : LOWORD(hit), 0);
      if (message == WM_LBUTTONDOWN) SetCapture(window);
      if (c) StopFade(c);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() != window) break;
      ReleaseCapture();
      RECT r;
      GetClientRect(window, &r);
      POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (!c) return 0;
      // The focus has to leave the list first, because CloseCompletionList refuses to close while
      // the list box has it. A release over a selected item chooses it and a release elsewhere
      // closes the list; both can destroy this window, so nothing uses it afterwards.
      GiveFocusBack(c);
      if (PtInRect(&r, p) && Selected(c) >= 0) InsertChosenCandidate(c);
      else CloseCompletionList(c);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
      // Keys that reach the list go back to the place the user types in.
      if (c) {
        GiveFocusBack(c);
        PostMessageW(ListOwner(c), message, wParam, lParam);
      }
      return 0;
  }
  return CallWindowProcW(g_listProc, window, message, wParam, lParam);
}

LRESULT CALLBACK GripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      ReleaseCapture();
      // Acts as if the popup's own lower right border had been pressed, which starts the system's
      // sizing loop. Its end arrives in PopupProc as WM_EXITSIZEMOVE, where the new size is
      // stored.
      SendMessageW(GetParent(window), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
      return TRUE;
  }
  return CallWindowProcW(g_gripProc, window, message, wParam, lParam);
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CompletionContext* c = reinterpret_cast<CompletionContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE: {
      // The three children are made while CreateWindowExW is still running in CreatePopup, so they
      // are ready as soon as that call returns. The order of the items is fixed here too: a
      // changed sort setting needs a new popup to take effect.
      c = reinterpret_cast<CompletionContext*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      HINSTANCE module = GetModuleHandleW(nullptr);
      const DWORD sorted = Config(c)[19] == 2 ? LBS_SORT : 0;
      c->listBox = CreateWindowExW(0, L"LISTBOX", L"",
                                   WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                                       LBS_HASSTRINGS | sorted,
                                   0, 0, 10, 10, window, reinterpret_cast<HMENU>(kListId), module, nullptr);
      c->scrollBar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 10, 10, window,
                                     reinterpret_cast<HMENU>(kScrollId), module, nullptr);
      c->sizeGrip = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, 0, 0, 10, 10, window,
                                    reinterpret_cast<HMENU>(kGripId), module, nullptr);
      // Returning -1 makes CreateWindowExW destroy the window and give null; CreatePopup then
      // clears the child fields.
      if (!c->listBox || !c->scrollBar || !c->sizeGrip) return -1;
      HFONT font = c->editBox ? reinterpret_cast<HFONT>(SendMessageW(c->editBox, WM_GETFONT, 0, 0))
                              : c->instance->fontSet.viewFont;
      if (font) SendMessageW(c->listBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      if (!c->editBox && c->instance->fontSet.rowPitch > 0)
        SendMessageW(c->listBox, LB_SETITEMHEIGHT, 0, c->instance->fontSet.rowPitch);
      g_listProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(c->listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
      g_gripProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(c->sizeGrip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GripProc)));
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ACTIVATE:
      if (c && LOWORD(wParam) != WA_INACTIVE && c->listBox) SetFocus(c->listBox);
      return 0;
    case WM_SIZE:
      if (c && c->listBox) {
        StopFade(c);
        LayOutPopup(c, LOWORD(lParam), HIWORD(lParam));
      }
      return 0;
    case WM_EXITSIZEMOVE:
      if (c) {
        RECT r;
        GetWindowRect(window, &r);
        // A positive width and height tell the frame to store the size; PopupSize sends zeros and
        // only reads it. The focus goes back afterwards, since the sizing may have activated the
        // popup.
        FrameSend(c, WMX_AUTOCOMP_SIZE, r.right - r.left, r.bottom - r.top);
        GiveFocusBack(c);
      }
      return 0;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Sent while the list box is being created. The context is already known by then, as
      // WM_NCCREATE of the popup came earlier.
      m->itemHeight = c && c->instance->fontSet.rowPitch > 0 ? c->instance->fontSet.rowPitch : 16;
      return TRUE;
    }
    case WM_DRAWITEM:
      if (c) DrawItem(c, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (c && LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
        StopFade(c);
        PreviewSelected(c);
        SyncScrollBar(c);
      }
      return 0;
    case WM_VSCROLL:
      if (c) {
        StopFade(c);
        // The scroll bar is a separate control and does not move the list by itself. The new top
        // row is worked out here, held at 0 from below, and SyncScrollBar then reads back where
        // the list box really stopped.
        int top = static_cast<int>(SendMessageW(c->listBox, LB_GETTOPINDEX, 0, 0));
        switch (LOWORD(wParam)) {
          case SB_LINEUP: --top; break;
          case SB_LINEDOWN: ++top; break;
          case SB_PAGEUP: top -= 5; break;
          case SB_PAGEDOWN: top += 5; break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: top = HIWORD(wParam); break;
        }
        SendMessageW(c->listBox, LB_SETTOPINDEX, top < 0 ? 0 : top, 0);
        SyncScrollBar(c);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
      if (c) PostMessageW(ListOwner(c), message, wParam, lParam);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterPopupClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PopupProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kPopupClass;
  registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

// The popup's size as the frame keeps it for all windows (0 x 0: only the hint shows it).
SIZE PopupSize(CompletionContext* c) {
  // The answer packs the width into the low word and the height into the high word.
  const LRESULT size = FrameSend(c, WMX_AUTOCOMP_SIZE, 0, 0);
  return SIZE{LOWORD(size), HIWORD(size)};
}

bool CreatePopup(CompletionContext* c, const RECT& r) {
  if (!RegisterPopupClass()) return false;
  const int area = (r.right - r.left) * (r.bottom - r.top);
  // A popup of 300 x 100 has 30000 square pixels and can fade; one of 600 x 400 has 240000 and
  // gets no layered style.
  c->layered = area <= kLayeredLimit;
  DWORD ex = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | (c->layered ? WS_EX_LAYERED : 0);
  // Without this style the popup would open behind an editor window that is kept on top of the
  // others.
  if (c->instance->hwndTop && (GetWindowLongW(c->instance->hwndTop, GWL_EXSTYLE) & WS_EX_TOPMOST)) ex |= WS_EX_TOPMOST;
  c->popup = CreateWindowExW(ex, kPopupClass, L"", WS_POPUP | WS_BORDER, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, ListOwner(c), nullptr, GetModuleHandleW(nullptr), c);
  if (!c->popup) {
    c->listBox = c->scrollBar = c->sizeGrip = nullptr;
    return false;
  }
  // A layered window is not drawn until its attributes have been set once, so full opacity is
  // given right after creation.
  if (c->layered) SetLayeredWindowAttributes(c->popup, 0, 255, LWA_ALPHA);
  return true;
}

void ShowPopup(CompletionContext* c) {
  if (!c->popup || IsWindowVisible(c->popup)) return;
  RECT r;
  GetWindowRect(c->popup, &r);
  // A popup of size 0 x 0 stays hidden. ShowCompletionList relies on this in the explicit modes,
  // where the list exists only to hold the candidates.
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  ShowWindow(c->popup, SW_SHOWNOACTIVATE);
  SyncScrollBar(c);
}

// --- reading the word ------------------------------------------------------------------------------

// The caret's logical line up to the caret (the end mark left out) and the caret's offset.
int CaretLine(EditorInstance* instance, char* out, int capacity, int* caret, uint32_t* firstRow) {
  CText* t = &instance->doc.text;
  TextPageStore* s = t->store;
  if (!s || !s->rows) return -1;
  const uint32_t row = instance->caret.nRow;
  uint32_t first = row;
  // Moves back from the caret's row to the first row of the wrapped line, so that a word broken
  // across two rows is read in one piece.
  LineStartRow(t, &first);
  *firstRow = first;
  int used = 0;
  for (uint32_t r = first; r <= row; ++r) {
    // The page of a row has to be loaded before its length or bytes are read, since EnsureLinePage
    // may fail.
    if (!EnsureLinePage(s, r)) return -1;
    int n = static_cast<int>(RowLength(&s->rows[r]));
    if (r == s->lastRow) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
    if (r == row && instance->caret.nCol < n) n = instance->caret.nCol;
    // A line that does not fit is refused instead of cut: with missing bytes the caret offset
    // would no longer point at the end of the word.
    if (used + n > capacity - 1) return -1;
    memcpy(out + used, RowBytes(s, r), static_cast<size_t>(n));
    used += n;
  }
  out[used] = 0;
  *caret = used;
  return used;
}

void ChooseClassifiers(CompletionContext* c) {
  ChooseCompletionClassifiers(&c->classes, Config(c)[20], c->wordTable);
}

// A stream selection taken as the word: its text, line breaks as CR LF, when it fits the
// buffer (non-ASCII text only when the configuration allows it). The caret then stands at
// its end with the selection gone (unless the context keeps selections), so that the
// chosen item replaces it as it would replace typed letters. 1 with a word, 0 without.
int SelectionWord(CompletionContext* c, char* buffer, int capacity) {
  EditorInstance* instance = c->instance;
  EditState* e = &instance->editing;
  TextPageStore* s = instance->doc.text.store;
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = 0, c1 = 0;
  if (!s || !EditSelectionRange(e, &r0, &c0, &r1, &c1) || r1 > s->lastRow) return 0;
  int used = 0;
  for (uint32_t r = r0; r <= r1; ++r) {
    if (!EnsureLinePage(s, r)) return 0;
    int n = static_cast<int>(RowLength(&s->rows[r]));
    if (r == s->lastRow) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
    const int from = r == r0 ? c0 : 0, to = r == r1 && c1 < n ? c1 : n;
    const bool lineEnd = r < r1 && (s->rows[r].flags & ROW_LINE_END);
    // Text that does not fit gives no word at all. The two extra bytes are for the CR LF after a
    // row that ends its line; a wrapped row adds nothing. A start behind the end happens when the
    // selection begins past the counted text of its row.
    if (to < from || used + (to - from) + (lineEnd ? 2 : 0) >= capacity) return 0;
    memcpy(buffer + used, RowBytes(s, r) + from, static_cast<size_t>(to - from));
    used += to - from;
    if (lineEnd) buffer[used++] = '\r', buffer[used++] = '\n';
  }
  buffer[used] = 0;
  if (!used) return 0;
  bool ascii = true;
  int chars = 0;
  for (int i = 0; i < used; ++chars) {
    const unsigned char b = static_cast<unsigned char>(buffer[i]);
    if (b >= 0x80 || b == ESCAPE_LEAD) ascii = false;
    // Steps by whole characters to count them: 4 bytes after an escape lead, 2 for a double-byte
    // pair of code page 932, and 1 otherwise. A lead byte cut off at the end counts as one.
    i += b == ESCAPE_LEAD && i + 4 <= used ? 4 : b >= 0x80 && i + 1 < used && IsDBCSLeadByteEx(932, b) ? 2 : 1;
  }
  if (!ascii && !Config(c)[27]) {
    buffer[0] = 0;
    return 0;
  }
  c->wordKind = ascii ? COMPLETION_WORD_SELECTION : COMPLETION_WORD_JAPANESE;
  c->wordChars = chars;
  // Kept so that GetWordBeforeCaret can later begin the word where the selection began, once the
  // selection itself is gone.
  c->selection[0] = static_cast<int32_t>(r0);
  c->selection[1] = c0;
  c->selection[2] = static_cast<int32_t>(r1);
  c->selection[3] = c1;
  c->wordStartRow = r0;
  c->wordStartColumn = c0;
  // InsertItem replaces everything from the word start to the caret. The caret therefore has to
  // stand at the end of the former selection, whichever end it was on before.
  if (!c->keepSelection) {
    instance->completionHost->cancelSelection(instance);
    MoveCaretTo(&instance->caret, r1, c1, PLACE_SCROLL);
  }
  snprintf(c->word, sizeof c->word, "%s", buffer);
  return 1;
}

bool TextWindowBlocksCompletion(CompletionContext* c) {
  EditorInstance* instance = c->instance;
  if (instance->client.browseMode) return true;
  if (IsDocReadOnly(&instance->editing)) return true;
  if (instance->pLoad && instance->pLoad->loading) return true;
  // A running macro gets no completion unless macroAllowed is set; RunCompletionKeyLoop sets it
  // for as long as it waits on the list.
  if (instance->macroRun.running && !c->macroAllowed) return true;
  return false;
}

// --- inserting ------------------------------------------------------------------------------------

// A macro waiting on the list (RunCompletionKeyLoop): one pass of its loop ends.
void EndKeyPass(CompletionContext* c) {
  // The flag lets RunCompletionKeyLoop tell this WM_QUIT from one that ends the program. Call this
  // only while that loop runs, or the quit message reaches another message loop.
  c->keyPassEnded = 1;
  PostQuitMessage(0);
}

// Takes a waiting character of the key out of the queue (another key's character stays).
void DropWaitingChar(HWND window, UINT character) {
  MSG msg;
  if (PeekMessageW(&msg, window, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD) && msg.wParam == character)
    PeekMessageW(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD);
}

// The window's key-macro recorder while it records, else null.
MACRO_RUN_STATE* Recording(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  return rs && rs->recording ? rs : nullptr;
}

void RecordReplacement(MACRO_RUN_STATE* recorder, int replaced, const char* text);

// A chosen item stands in the text window: where it ends, for the macro that asked.
void NoteInsertEnd(CompletionContext* c) {
  c->insertEndRow = c->instance->caret.nRow;
  c->insertEndColumn = c->instance->caret.nCol;
  ++c->inserts;
}

int InsertItem(CompletionContext* c, const char* text) {
  EditorInstance* instance = c->instance;
  if (c->editBox) {
    WCHAR wide[1040];
    GetWindowTextW(c->editBox, wide, 1040);
    char box[1040];
    WideToInternalN(box, wide, sizeof box);
    // In a box everything from the word's offset to the end of the text gives way to the item: "a,
    // pri" with offset 3 becomes "a, print". An offset that no longer fits the text means the item
    // is added at the end.
    if (c->wordOffset < 0 || c->wordOffset > static_cast<int>(strlen(box))) c->wordOffset = static_cast<int>(strlen(box));
    snprintf(box + c->wordOffset, sizeof box - c->wordOffset, "%s", text);
    InternalToWideN(wide, box, 1040);
    SetWindowTextW(c->editBox, wide);
    const int units = lstrlenW(wide);
    SendMessageW(c->editBox, EM_SETSEL, units, units);
    return 1;
  }
  EditState* e = &instance->editing;
  // With several ranges the word was typed at each: at every range the typed characters
  // give way to the item, all in one undo step.
  if (IsSelectionActive(e, 0)) {
    if (IsDocReadOnly(e)) {
      EditBeep(e);
      return 0;
    }
    UndoBeginGroup(e->undo);
    // Each call takes one character away at every range, so it runs once for each typed character.
    // The group makes all of it and the insertion a single undo step.
    for (int i = 0; i < c->wordChars; ++i) DeleteAtAllRanges(e, 1);
    const int done = InsertAtAllRanges(e, text);
    UndoEndGroup(e->undo);
    return done;
  }
  if (!CheckEditable(e)) return 0;
  // The typed part becomes the selection that the item replaces, in one undo step.
  const uint32_t row = instance->caret.nRow;
  const int32_t column = instance->caret.nCol;
  // False when nothing was typed before the caret, as for a macro's word that does not stand in
  // the text. The item then goes in at the caret and nothing is replaced.
  const bool typed = c->wordStartRow < row || (c->wordStartRow == row && c->wordStartColumn < column);
  int32_t start = c->wordStartColumn;
  // An item that holds the word after some characters (found by containment): when the text
  // before the typed part reads those characters, they are replaced too.
  const int at = c->word[0] ? CompletionFind(text, c->word, CaseSensitive(c)) : -1;
  TextPageStore* store = instance->doc.text.store;
  // With the word "name" and the item "my_name" the word is found at 3. If "my_" already stands
  // before the typed part, the start moves back by 3; without this the text would read
  // "my_my_name".
  if (typed && at > 0 && start >= at && store && EnsureLinePage(store, c->wordStartRow) &&
      memcmp(RowBytes(store, c->wordStartRow) + start - at, text, static_cast<size_t>(at)) == 0)
    start -= at;
  if (typed) EditSetSelection(e, c->wordStartRow, start, row, column, 0);
  else EditClearSelection(e);
  // The key macro replays what the insert did: select back over the replaced characters,
  // delete them, put the item in.
  MACRO_RUN_STATE* recorder = Recording(instance);
  // The number of characters the macro has to select backwards; in the example above 4 + 3 = 7.
  // The value -1 records no deletion.
  const int replaced = typed ? c->wordChars + (c->wordStartColumn - start) : -1;
  // A preview is recorded only once it is chosen (RecordChosenPreview).
  if (c->previewing) c->previewReplaced = replaced;
  else if (recorder) RecordReplacement(recorder, replaced, nullptr);
  const int done = typed ? ReplaceSelectionWithText(e, text) : InsertStringAtCaret(e, text);
  // The text is recorded only after it went in. The deletion above is recorded before the change
  // is made.
  if (recorder && !c->previewing && done) RecordReplacement(recorder, -1, text);
  if (done && !c->previewing) NoteInsertEnd(c);
  return done;
}

// What the key macro replays of a chosen item: select back over the replaced characters
// (replaced >= 0) and delete them; then the item's text (text not null).
void RecordReplacement(MACRO_RUN_STATE* recorder, int replaced, const char* text) {
  if (replaced >= 0) {
    RecordCommand(recorder, CMD_BEGIN_SELECTION);
    // The recorder takes Left one press at a time (and merges the presses).
    for (int i = 0; i < replaced; ++i) RecordRepeatKey(recorder, VK_LEFT, 1);
    RecordCommand(recorder, CMD_DELETE);
  }
  if (text) RecordInsertText(recorder, text, static_cast<int>(strlen(text)));
}

// The previewed item, now chosen, goes into the key macro as a choice made at once would.
void RecordChosenPreview(CompletionContext* c) {
  MACRO_RUN_STATE* recorder = Recording(c->instance);
  char item[kItemBytes];
  const int selected = Selected(c);
  if (!recorder || c->editBox || selected < 0 || !ItemAt(c, selected, item, sizeof item)) return;
  // The first read only makes sure that there is an item. It is read again after the key hint is
  // off, so the hint does not get into the macro.
  RemoveAnnotation(c);
  ItemAt(c, selected, item, sizeof item);
  RecordReplacement(recorder, c->previewReplaced, CompletionItemText(item));
}

// While a preview goes in or out the key macro records nothing: the undo that takes a
// preview back is no step of the user's.
struct RecordingPaused {
  MACRO_RUN_STATE* rs;
  uint8_t was;
  explicit RecordingPaused(EditorInstance* instance)
      : rs(instance->macroRunState), was(instance->macroRunState ? instance->macroRunState->recording : 0) {
    if (rs) rs->recording = 0;
  }
  ~RecordingPaused() {
    // The former value is put back, not 1, so a recorder that was not recording stays off. The
    // destructor does it on every way out of the caller.
    if (rs) rs->recording = was;
  }
};

void PreviewSelected(CompletionContext* c) {
  if (c->editBox || !c->previewMode || c->previewing) return;
  EditorInstance* instance = c->instance;
  RecordingPaused paused(instance);
  // While this is set InsertItem neither records nor counts the insertion, and a nested call of
  // this function returns at once.
  c->previewing = 1;
  // The earlier preview is undone before the next goes in. That restores the typed word, so the
  // stored word start is right again and previews do not pile up in the text. It depends on each
  // insertion being one undo step.
  if (c->previewInText) {
    RunCommandIn(instance->hwndFrame, CMD_UNDO, COMMAND_NOW);
    c->previewInText = 0;
  }
  char item[kItemBytes];
  const int selected = Selected(c);
  if (selected >= 0 && ItemAt(c, selected, item, sizeof item)) {
    // The key hint is taken off so that it is not inserted with the first item, and put back for
    // display afterwards.
    RemoveAnnotation(c);
    ItemAt(c, selected, item, sizeof item);
    if (InsertItem(c, CompletionItemText(item))) c->previewInText = 1;
    Annotate(c);
  }
  c->previewing = 0;
}

void UndoPreview(CompletionContext* c) {
  if (!c->previewInText) return;
  RecordingPaused paused(c->instance);
  c->previewing = 1;
  RunCommandIn(c->instance->hwndFrame, CMD_UNDO, COMMAND_NOW);
  c->previewInText = 0;
  c->previewing = 0;
}

// Moves the selection for an arrow or paging key and previews the new item. Without a selection Up
// starts at the last item and the other keys at the first. Paging goes by 5 items and stops at the
// ends: from item 1 Page Up gives -4, which becomes 0.
void MoveSelection(CompletionContext* c, UINT key) {
  const int count = ItemCount(c), selected = Selected(c);
  if (count == 0) return;
  int next = selected;
  if (selected < 0) {
    next = key == VK_UP ? count - 1 : 0;
  } else if ((key == VK_UP && selected == 0) || (key == VK_DOWN && selected == count - 1)) {
    // Past either end the selection goes and the typed text comes back.
    SendMessageW(c->listBox, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    UndoPreview(c);
    return;
  } else {
    const int page = 5;
    switch (key) {
      case VK_UP: next = selected - 1; break;
      case VK_DOWN: next = selected + 1; break;
      case VK_PRIOR: next = selected - page; break;
      case VK_NEXT: next = selected + page; break;
      case VK_HOME: next = 0; break;
      case VK_END: next = count - 1; break;
    }
    if (next < 0) next = 0;
    if (next >= count) next = count - 1;
  }
  // LB_SETCURSEL sends no notification, so the three calls below do what PopupProc does on
  // LBN_SELCHANGE when the user clicks.
  SendMessageW(c->listBox, LB_SETCURSEL, next, 0);
  StopFade(c);
  PreviewSelected(c);
  SyncScrollBar(c);
}

// Selects item index (0-based; -1 keeps the selection, or takes the first) and inserts it.
int SelectCompletionItem(CompletionContext* c, UINT key, int index) {
  if (ItemCount(c) == 0) return 0;
  // An index past the last item is treated like -1.
  if (index >= 0 && index < ItemCount(c)) SendMessageW(c->listBox, LB_SETCURSEL, index, 0);
  else if (Selected(c) < 0) SendMessageW(c->listBox, LB_SETCURSEL, 0, 0);
  // For an Alt key the character message already waits in the queue. It is taken out here, because
  // unhandled it would make the system beep.
  if (key) {
    MSG msg;
    const HWND window = ListOwner(c);
    if (PeekMessageW(&msg, window, WM_SYSCHAR, WM_SYSCHAR, PM_NOREMOVE | PM_NOYIELD))
      PeekMessageW(&msg, window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE | PM_NOYIELD);
  }
  return InsertChosenCandidate(c);
}

// Turns a hidden list into a visible one on request; the popup must exist. In the explicit modes
// the frame reports size 0 x 0, and 300 x 100 is used instead. Stopping the fade at the end keeps
// a requested list up until something closes it.
void ShowCompletionListNow(CompletionContext* c) {
  ClearHint(c);
  SIZE size = PopupSize(c);
  if (size.cx <= 0 || size.cy <= 0) size = SIZE{300, 100};
  int lineHeight = 0;
  // The anchor first: it sets the line height the placing reads.
  const POINT anchor = AnchorPoint(c, &lineHeight);
  const RECT r = PlaceOnMonitor(anchor, lineHeight, size.cx, size.cy);
  SetWindowPos(c->popup, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowPopup(c);
  Annotate(c);
  StopFade(c);
}

CompletionContext* Editor(EditorInstance* instance) { return &instance->completion; }

}  // namespace

// --- the list ----------------------------------------------------------------------------------------

int CompletionListOpen(const CompletionContext* c) { return c->popup != nullptr; }
int CompletionPopupVisible(const CompletionContext* c) { return c->popup && IsWindowVisible(c->popup); }

// Takes the candidates as strings one after another, each ended by a zero, with an empty string
// after the last. An existing popup is emptied and used again. On return the list may be closed,
// hidden behind a hint, or visible, so callers have to look at c->popup.
void ShowCompletionList(CompletionContext* c, const char* items, const char* word, int explicitRequest) {
  snprintf(c->word, sizeof c->word, "%s", word ? word : "");
  c->explicitRequest = explicitRequest ? 1 : 0;
  // The size the frame keeps; 0 while an explicit mode shows the candidates in the hint.
  SIZE size = PopupSize(c);
  if (!c->editBox && c->triggerKind != 0) size = SIZE{0, 0};
  int lineHeight = 0;
  // The anchor first: it sets the line height the placing reads.
  const POINT anchor = AnchorPoint(c, &lineHeight);
  const RECT r = PlaceOnMonitor(anchor, lineHeight, size.cx, size.cy);
  if (c->popup) {
    SendMessageW(c->listBox, LB_RESETCONTENT, 0, 0);
  } else if (!CreatePopup(c, r)) {
    return;
  }
  c->annotated = 0;
  c->previewInText = 0;
  c->previewing = 0;
  int added = 0;
  char first[kItemBytes] = "";
  for (const char* p = items; p && *p; p += strlen(p) + 1) {
    if (strlen(p) >= kItemBytes - 32) continue;
    // Needed only when a single candidate was added. In a sorted list the first one given need not
    // be the first one shown.
    if (!added) snprintf(first, sizeof first, "%s", CompletionItemText(p));
    AddItem(c, p);
    ++added;
  }
  const int fileBox = c->valueMode != 0;
  // One candidate that is the word itself: there is nothing to complete.
  if (added == 0 || (added == 1 && !explicitRequest && !fileBox && strcmp(first, c->word) == 0)) {
    CloseCompletionList(c);
    return;
  }
  bool hintShown = false;
  if (AutoPopup(c) && !explicitRequest && HintKind(c) != 2) {
    ShowHint(c);
    hintShown = HintKind(c) == 4 || HintKind(c) == 3;
  }
  SetWindowPos(c->popup, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // A requested list with one candidate stays hidden when Config byte 24 is set, because
  // CompletionOnCommand inserts that candidate right after this returns.
  const bool decideAtOnce = explicitRequest && added == 1 && Config(c)[24];
  if (!hintShown && !decideAtOnce) {
    if (c->layered) SetLayeredWindowAttributes(c->popup, 0, 255, LWA_ALPHA);
    ShowPopup(c);
  }
  Annotate(c);
  // Only lists that came up by themselves fade. One the user asked for stays.
  if (!explicitRequest && (HintKind(c) == 2 || HintKind(c) == 4)) StartFade(c);
}

// Returns 1 only when the popup was visible, so Escape can tell a closed list from a closed hint.
// It can also return with the list still open, while focusGuard is set or the list box has the
// focus; code that must be rid of the windows calls DestroyListWindows.
int CloseCompletionList(CompletionContext* c) {
  if (c->focusGuard) return 0;
  // Done even without a popup, since a waiting delay would otherwise open a list after the cause
  // for it has passed.
  if (c->timerKind == TIMER_KIND_DELAY) {
    StopWindowTimer(c->instance, c);
    c->timerKind = 0;
  }
  int wasVisible = 0;
  if (c->popup) {
    // The user works in the list: it stays.
    if (GetFocus() == c->listBox) return 0;
    wasVisible = IsWindowVisible(c->popup) ? 1 : 0;
    StopFade(c);
    // The fields are cleared before the window goes, so a call that comes back here during the
    // destruction finds no popup and does not destroy it twice.
    HWND popup = c->popup;
    c->popup = nullptr;
    c->listBox = c->scrollBar = c->sizeGrip = nullptr;
    // DestroyWindow fails for a window of another thread. The window is then asked to close by a
    // message its own thread handles.
    if (!DestroyWindow(popup) && IsWindow(popup)) PostMessageW(popup, WM_CLOSE, 0, 0);
    FrameSend(c, WMX_AUTOCOMP_CLOSED, 0, 0);
    // A macro waiting on the list (closed by a click or the focus going) waits no longer.
    if (c->keyLoop && !c->keyPassEnded) EndKeyPass(c);
  }
  // Closing the list only closes the list: nothing here ends the program, whatever state a
  // running macro or the shared block is in.
  ClearHint(c);
  c->previewInText = 0;
  c->annotated = 0;
  return wasVisible;
}

// Puts the selected item into the text and closes the list. If a preview already stands there,
// only the recording and the closing remain to be done. With nothing selected it returns 0 and
// leaves the list open, so callers that want it gone have to close it themselves.
int InsertChosenCandidate(CompletionContext* c) {
  if (!c->popup) return 0;
  if (c->previewInText && !c->previewing) {
    // The previewed item already stands in the text: choosing it is closing the list.
    RecordChosenPreview(c);
    if (!c->editBox) NoteInsertEnd(c);
    c->previewInText = 0;
    CloseCompletionList(c);
    return 1;
  }
  const int selected = Selected(c);
  if (selected < 0) return 0;
  RemoveAnnotation(c);
  char item[kItemBytes];
  if (!ItemAt(c, selected, item, sizeof item)) return 0;
  // Counted from 1, unlike the list box index.
  c->chosen = selected + 1;
  const char* text = CompletionItemText(item);
  FrameSend(c, WMX_AUTOCOMP_INSERT, reinterpret_cast<WPARAM>(text), 0);
  char copy[kItemBytes];
  snprintf(copy, sizeof copy, "%s", text);
  const bool wasPreview = c->previewing;
  if (!wasPreview) CloseCompletionList(c);
  const int done = InsertItem(c, copy);
  // Enter that chose the item breaks no line.
  DropWaitingChar(ListOwner(c), '\r');
  // After a Japanese word, bit 8 of the flags starts the wait for the next completion at once,
  // without another key being typed.
  if (!wasPreview && !c->editBox && c->wordKind == COMPLETION_WORD_JAPANESE && (JapaneseFlags(c) & 8))
    AutoTriggerCompletion(c);
  return done ? 1 : 0;
}

// Reads the word to complete and, on success, notes in the context its length in characters, its
// kind and where it starts, which InsertItem needs to replace it. It returns 0 when there is no
// word or it does not fit. RefreshCompletion and the timer call it again each time, because the
// text may have changed.
int GetWordBeforeCaret(CompletionContext* c, char* buffer, int capacity, int count, int kind) {
  ChooseClassifiers(c);
  buffer[0] = 0;
  if (c->editBox) {
    WCHAR wide[512];
    DWORD selStart = 0, selEnd = 0;
    GetWindowTextW(c->editBox, wide, 512);
    SendMessageW(c->editBox, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    // The word is taken from the end of the box's text, not from the caret, and InsertItem
    // replaces to the end as well. Selected text in the box gives no word.
    if (selStart != selEnd) return 0;
    char text[1030];
    WideToInternalN(text, wide, sizeof text);
    snprintf(c->word, sizeof c->word, "%s", "");
    // Boxes can hold a list separated by commas, and only the last part is completed. In "*.c, ma"
    // the part is "ma" at offset 5, after the space is skipped.
    const char* part = strrchr(text, ',');
    part = part ? part + 1 : text;
    while (*part == ' ') ++part;
    const int n = static_cast<int>(strlen(part));
    if (n < 1 || n > 79) return 0;
    int start = 0;
    // Outside value mode only the last word of the part counts and it has to be ASCII. In value
    // mode the whole part is the word, so a path with separators stays in one piece.
    if (c->valueMode == 0) {
      int chars = 0;
      if (!FindWordBeforeColumn(part, n, &c->classes, COMPLETION_WORD_PLAIN, 0, &start, &chars)) return 0;
      for (const char* p = part + start; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return 0;
      c->wordChars = chars;
    }
    if (c->valueMode) c->wordChars = n;
    c->wordOffset = static_cast<int>(part - text) + start;
    snprintf(buffer, capacity, "%s", part + start);
    c->wordKind = COMPLETION_WORD_PLAIN;
    return 1;
  }
  if (TextWindowBlocksCompletion(c)) return 0;
  EditorInstance* instance = c->instance;
  EditState* e = &instance->editing;
  // The ranges of a multiple selection, all empty once typed into: the word stands at the
  // caret. Ranges that hold text and a box give no word; any other selection is the word.
  const bool ranges = IsSelectionActive(e, 0) != 0;
  if (ranges && !AreRangesEmpty(e)) return 0;
  if (!ranges && e->selectionExists) return e->box || instance->edit.selection == 2 ? 0 : SelectionWord(c, buffer, capacity);
  if (!ranges && instance->edit.selection) return 0;
  // Static to keep 4 KB off the stack. Each call overwrites it, so the word is copied out before
  // returning.
  static char line[kLineBytes];
  int caret = 0;
  uint32_t firstRow = 0;
  if (CaretLine(instance, line, kLineBytes, &caret, &firstRow) < 0) return 0;
  int start = 0, chars = 0;
  const int wordKind = kind == COMPLETION_WORD_JAPANESE ? COMPLETION_WORD_JAPANESE : COMPLETION_WORD_PLAIN;
  if (!FindWordBeforeColumn(line, caret, &c->classes, wordKind, count == 1, &start, &chars)) return 0;
  if (kind == COMPLETION_WORD_SELECTION) {
    // The list was made for a selected word: the word read again begins where the
    // selection began, not before.
    TextPageStore* s = instance->doc.text.store;
    const uint32_t selectionRow = static_cast<uint32_t>(c->selection[0]);
    if (selectionRow >= firstRow && selectionRow <= instance->caret.nRow) {
      int at = c->selection[1];
      // Turns the selection's row and column into an offset in the joined line. If the selection
      // began at column 5 of the second row and the first row is 80 bytes long, the offset is 85.
      for (uint32_t r = firstRow; r < selectionRow; ++r) at += static_cast<int>(RowLength(&s->rows[r]));
      // A plain word is ASCII: a byte a character.
      if (start < at && at < caret) {
        chars -= at - start;
        start = at;
      }
    }
  }
  if (caret - start >= capacity) return 0;
  memcpy(buffer, line + start, caret - start);
  buffer[caret - start] = 0;
  c->wordChars = chars;
  c->wordKind = static_cast<uint8_t>(kind == COMPLETION_WORD_SELECTION ? COMPLETION_WORD_SELECTION : wordKind);
  c->wordOffset = caret - start - 1;
  // Where the typed part begins: the caret may stand at the start of a continuation row,
  // the word on the row before it.
  TextPageStore* s = instance->doc.text.store;
  uint32_t r = firstRow;
  int32_t offset = start;
  // Turns the offset in the joined line back into a row and a column. With rows of 80 bytes an
  // offset of 85 gives column 5 of the second row, while 80 stays at the end of the first.
  while (r < instance->caret.nRow && offset > static_cast<int32_t>(RowLength(&s->rows[r]))) {
    offset -= static_cast<int32_t>(RowLength(&s->rows[r]));
    ++r;
  }
  c->wordStartRow = r;
  c->wordStartColumn = offset;
  snprintf(c->word, sizeof c->word, "%s", buffer);
  return 1;
}

void AutoTriggerCompletion(CompletionContext* c) {
  c->triggerKind = 0;
  c->previewMode = Config(c)[30];
  // The frame answers with the delay in milliseconds, or 0 when the automatic list is off here.
  const LRESULT delay = FrameSend(c, WMX_AUTOCOMP_QUERYCHAR, 0, 0);
  char word[kCompletionMaxWordChars * 4 + 1];
  if (delay > 0 && GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_PLAIN)) {
    // Only the wait is started. The word read above is not kept, as CompletionTimerFired reads it
    // again. A key that leaves no word before the caret cancels a wait that is under way.
    if (StartWindowTimer(c->instance, c, static_cast<UINT>(delay), TIMER_KIND_DELAY)) c->timerKind = TIMER_KIND_DELAY;
  } else if (c->timerKind == TIMER_KIND_DELAY) {
    StopWindowTimer(c->instance, c);
    c->timerKind = 0;
  }
}

// Brings the list in line with the word at the caret: an open list is narrowed, otherwise a new
// one is collected. The typing argument marks a call caused by a typed character, which allows
// only the plain word and lets the hint stand in for the popup. A nonzero explicitMode may switch
// on the modes that preview items in the text.
int RefreshCompletion(CompletionContext* c, int typing, int explicitMode) {
  c->previewMode = Config(c)[30];
  c->triggerKind = 0;
  if (explicitMode) {
    // Mode 2 is taken as given, any other value reads the setting. Values 2 to 4 become trigger
    // kinds 1 to 3; everything else leaves the kind at 0, the ordinary list.
    const int v = explicitMode == 2 ? 2 : AutoEnv(c)[13];
    if (v >= 2 && v <= 4) {
      c->triggerKind = v - 1;
      c->previewMode = 1;
    }
  }
  char word[kCompletionMaxWordChars * 4 + 1];
  const bool open = c->popup != nullptr;
  int found;
  if (open) {
    // The word is read in the kind the list was made for, so a list opened for a selection or a
    // Japanese word is not suddenly measured against a plain one.
    found = GetWordBeforeCaret(c, word, sizeof word, c->wordChars + 1, c->wordKind ? c->wordKind : 1);
    if (!found) {
      CloseCompletionList(c);
      return 0;
    }
  } else if (c->givenWord && !c->editBox) {
    // A macro's word is looked up in place of the one before the caret; the typed part the
    // chosen item replaces is still the word that stands there (none: it goes in at the caret).
    if (TextWindowBlocksCompletion(c)) return 0;
    if (!GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_PLAIN)) {
      c->wordKind = COMPLETION_WORD_PLAIN;
      c->wordChars = 0;
      c->wordStartRow = c->instance->caret.nRow;
      c->wordStartColumn = c->instance->caret.nCol;
    }
    snprintf(word, sizeof word, "%s", c->givenWord);
    snprintf(c->word, sizeof c->word, "%s", word);
    found = 1;
  } else {
    found = GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_PLAIN);
    // A request by key or command tries harder than typing does: after the plain reading come the
    // one with count 1, the Japanese word and at last an empty word, each only if the settings
    // allow it. The empty word has no typed part, so the chosen item goes in at the caret.
    if (!found && !typing) {
      if (!Config(c)[28]) found = GetWordBeforeCaret(c, word, sizeof word, 1, COMPLETION_WORD_PLAIN);
      if (!found && (JapaneseFlags(c) & 3))
        found = GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_JAPANESE);
      if (!found && Config(c)[29] && (c->editBox || !TextWindowBlocksCompletion(c))) {
        word[0] = 0;
        c->wordChars = 0;
        c->wordStartRow = c->instance->caret.nRow;
        c->wordStartColumn = c->instance->caret.nCol;
        found = 1;
      }
    }
    if (!found) return 0;
  }
  if (open) {
    const size_t n = strlen(word);
    // These endings make the collected candidates useless. Closing the list here leads past the
    // narrowing below to a new request for the present word.
    if (n && c->classes.separator(static_cast<unsigned char>(word[n - 1]))) {
      CloseCompletionList(c);
    } else if (c->valueMode == 1 && strchr(word, '*')) {
      CloseCompletionList(c);
    } else if (c->valueMode && n > 3 && _stricmp(word + n - 4, ".mac") == 0) {
      CloseCompletionList(c);
    }
    if (CompletionPopupVisible(c)) typing = 0;
  }
  if (c->popup) {
    // Narrowing: what no longer matches the word leaves the list.
    RemoveAnnotation(c);
    SendMessageW(c->listBox, WM_SETREDRAW, FALSE, 0);
    const int contain = c->editBox ? (AutoEnv(c)[12] & 1) && c->valueMode : Config(c)[23];
    // Runs from the last item to the first, so deleting one does not shift the items still to be
    // tested. Removed items do not come back by themselves; a list for a shorter word has to be
    // collected anew.
    for (int i = ItemCount(c) - 1; i >= 0; --i) {
      char item[kItemBytes];
      ItemAt(c, i, item, sizeof item);
      if (!CompletionItemMatches(item, word, CaseSensitive(c), contain, Config(c)[5] == 1, c->valueMode != 0))
        SendMessageW(c->listBox, LB_DELETESTRING, i, 0);
    }
    SendMessageW(c->listBox, WM_SETREDRAW, TRUE, 0);
    snprintf(c->word, sizeof c->word, "%s", word);
    const int left = ItemCount(c);
    char only[kItemBytes] = "";
    if (left == 1) ItemAt(c, 0, only, sizeof only);
    // Nothing is left to complete when the only item equals the word. In value mode such an item
    // stays.
    if (left == 0 || (left == 1 && c->valueMode == 0 && strcmp(CompletionItemText(only), word) == 0)) {
      CloseCompletionList(c);
      return 1;
    }
    if (CompletionPopupVisible(c)) {
      Annotate(c);
      InvalidateRect(c->listBox, nullptr, TRUE);
      SyncScrollBar(c);
    } else {
      ShowHint(c);
    }
    return 1;
  }
  // lParam 1 marks a requested list, 0 one that comes from typing. The send is synchronous, so
  // CompletionOnCommand can test c->popup right after this function returns.
  FrameSend(c, WMX_AUTOCOMP_SHOW, reinterpret_cast<WPARAM>(word), typing ? 0 : 1);
  return 1;
}

// Lets a key work the list and returns 1 if it did. In the text window the popup has to be
// visible. A box gets past this test without one, because there Alt+Enter has to be able to start
// a completion.
int CompletionOnKey(CompletionContext* c, UINT key, int listActive) {
  if (!CompletionPopupVisible(c) && !c->editBox) return 0;
  EditorInstance* instance = c->instance;
  const bool shift = IsKeyDown(instance, VK_SHIFT), ctrl = IsKeyDown(instance, VK_CONTROL),
             alt = IsKeyDown(instance, VK_MENU);
  uint32_t flags = (shift ? KEYFLAG_SHIFT : 0) | (ctrl ? KEYFLAG_CTRL : 0) | (alt ? KEYFLAG_ALT : 0);
  uint16_t command = instance->completionHost->keyToCommand(instance, key, flags);
  // In a box Alt+1 to Alt+9 and Alt+Enter always mean the completion commands, whatever the key
  // table assigns to them.
  if (c->editBox && alt && !shift && !ctrl) {
    if (key >= '1' && key <= '9') command = static_cast<uint16_t>(CMD_COMPLETE_1 + (key - '1'));
    else if (key == VK_RETURN) command = CMD_COMPLETE;
  }
  // Digits of the numeric pad pick an item only while the list can be seen; otherwise they are
  // typed.
  if (c->editBox && !alt && !shift && !ctrl && key >= VK_NUMPAD1 && key <= VK_NUMPAD9 && CompletionPopupVisible(c))
    command = static_cast<uint16_t>(CMD_COMPLETE_1 + (key - VK_NUMPAD1));
  if (command == CMD_CURSOR_UP || command == CMD_COMPLETE_UP) key = VK_UP;
  if (command == CMD_CURSOR_DOWN || command == CMD_COMPLETE_DOWN) key = VK_DOWN;
  if (command >= CMD_COMPLETE && command <= CMD_COMPLETE_9) {
    CompletionOnCommand(c, command, 1, 0);
    return 1;
  }
  // In the explicit modes the arrow keys keep their usual work in the text, unless the caller says
  // that the list is active, as the macro's key loop does.
  if (!listActive && c->triggerKind != 0 && command != CMD_COMPLETE_UP && command != CMD_COMPLETE_DOWN) return 0;
  if (!c->popup) return 0;
  switch (key) {
    case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      // Until an item is selected only Up and Down enter the list; Home, End and the paging keys
      // are left to the text.
      if (Selected(c) < 0 && key != VK_UP && key != VK_DOWN) return 0;
      MoveSelection(c, key);
      if (c->editBox) {
        // The item's text without the key hint the first item carries.
        char item[kItemBytes];
        // A box has no undo-based preview. Each move writes the item over the text from the word's
        // offset on, which also replaces the item written before.
        if (Selected(c) >= 0 && GetCompletionItemText(c, Selected(c), item, sizeof item)) InsertItem(c, item);
      }
      return 1;
  }
  return 0;
}

// Runs a completion command on the list as it stands, or collects one first. CMD_COMPLETE_1 to
// CMD_COMPLETE_9 pick by number and CMD_COMPLETE takes the selection or opens the list. A positive
// index, counted from 1, overrides the number in the command.
int CompletionOnCommand(CompletionContext* c, uint16_t command, int explicitMode, int index) {
  if (command == CMD_COMPLETE_UP || command == CMD_COMPLETE_DOWN) {
    if (!c->popup) return 0;
    MoveSelection(c, command == CMD_COMPLETE_UP ? VK_UP : VK_DOWN);
    return 1;
  }
  // In an explicit mode the command does not choose from the old list. The preview is taken back
  // and the list closed, and the code below collects again from the typed word.
  if (c->popup && c->triggerKind != 0) {
    UndoPreview(c);
    CloseCompletionList(c);
  }
  if (c->popup) {
    // A list hidden behind a hint is first made visible by CMD_COMPLETE. It is picked from
    // directly when a number was given, or when its single candidate may be decided at once.
    const bool pick = CompletionPopupVisible(c) || command != CMD_COMPLETE || (Config(c)[24] && ItemCount(c) == 1);
    if (pick) {
      const int item = index > 0 ? index - 1 : command == CMD_COMPLETE ? -1 : command - CMD_COMPLETE_1;
      if (command == CMD_COMPLETE && Selected(c) < 0) return SelectCompletionItem(c, 0, 0);
      // CMD_COMPLETE_3 gives item 2 and the key '3', and a key other than 0 makes
      // SelectCompletionItem remove the waiting Alt character.
      return SelectCompletionItem(c, command == CMD_COMPLETE ? 0 : '1' + (command - CMD_COMPLETE_1), item);
    }
    ShowCompletionListNow(c);
    return 1;
  }
  if (command > CMD_COMPLETE_9) return command;
  // ShowCursor counts up and down, so these two calls have to stay a pair with no return between
  // them.
  ShowCursor(TRUE);
  RefreshCompletion(c, 0, explicitMode);
  ShowCursor(FALSE);
  if (!c->popup) return 0;
  if (command >= CMD_COMPLETE_1 && command <= CMD_COMPLETE_9)
    return SelectCompletionItem(c, 0, index > 0 ? index - 1 : command - CMD_COMPLETE_1);
  if (Config(c)[24] && ItemCount(c) == 1) return SelectCompletionItem(c, 0, 0);
  if (!CompletionPopupVisible(c)) ShowCompletionListNow(c);
  return 1;
}

int GetCompletionItemText(CompletionContext* c, int index, char* out, int capacity) {
  out[0] = 0;
  if (!c->popup || index < 0 || index >= ItemCount(c)) return 0;
  char item[kItemBytes];
  if (!ItemAt(c, index, item, sizeof item)) return 0;
  if (index == 0 && c->annotated) {
    char* open = strrchr(item, '(');
    // Only the local copy is cut. The string in the list box keeps its key hint, and the annotated
    // flag stays right.
    if (open && open - item >= 3) open[-3] = 0;
  }
  snprintf(out, capacity, "%s", CompletionItemText(item));
  return 1;
}

// --- the text window --------------------------------------------------------------------------------

int CompletionTextKeyDown(EditorInstance* instance, UINT key) {
  CompletionContext* c = Editor(instance);
  if (!c->popup || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return 0;
  if (FrameSend(c, WMX_AUTOCOMP_KEY, key, 0)) return SelectCompletionItem(c, key, -1);
  if (key == VK_ESCAPE) {
    UndoPreview(c);
    // With only a hint on the screen this closes everything but returns 0, so the Escape is not
    // reported as used.
    return CloseCompletionList(c);
  }
  if (key == VK_RETURN) return InsertChosenCandidate(c);
  if (CompletionOnKey(c, key, 0)) return 1;
  // Keys above 40, the code of the Down arrow, mostly type characters. A selected item is chosen
  // first and 0 is returned, so the typed character follows it: "print" and then an opening
  // bracket give "print(". Without a selection the list stays open and is narrowed once the
  // character is in.
  if (key == VK_SPACE || key > 40) {
    if (Selected(c) >= 0) InsertChosenCandidate(c);
    return 0;
  }
  // What is left are keys up to 40 that the list did not take, such as Backspace, Tab or Left.
  // They change the word or leave it, so the list closes.
  CloseCompletionList(c);
  return 0;
}

int CompletionTextSysKeyDown(EditorInstance* instance, UINT key) {
  CompletionContext* c = Editor(instance);
  if (!c->popup || IsKeyDown(instance, VK_SHIFT) || IsKeyDown(instance, VK_CONTROL)) return 0;
  if (!(key >= '1' && key <= '9') && key != VK_RETURN) return 0;
  // Assigned keys run their own commands; unassigned, Alt+Enter and Alt+1-9 still work the list.
  if (instance->completionHost->keyToCommand(instance, key, KEYFLAG_ALT)) return 0;
  CompletionOnCommand(c, key == VK_RETURN ? CMD_COMPLETE : static_cast<uint16_t>(CMD_COMPLETE_1 + (key - '1')), 1, 0);
  return 1;
}

// --- a macro's wait on the list ----------------------------------------------------------------
//
// The autocomplete statement of a running macro keeps the list up for the user: its wait runs
// passes of a message loop, each ended by a key the list took (a WM_QUIT of the pass's own),
// and another pass follows while the list is shown.

namespace {

constexpr wchar_t kKeyLoopContext[] = L"TwCompletionKeyLoop";
constexpr wchar_t kKeyLoopPrevious[] = L"TwCompletionKeyLoopProc";

// The character a key has made, taken out of the queue before the key works the list; a quit
// met there stays for the loop.
void DropPendingChar(HWND window, UINT kind) {
  MSG msg;
  if (!PeekMessageW(&msg, window, kind, kind, PM_REMOVE | PM_NOYIELD)) return;
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
}

uint32_t LiveModifiers(EditorInstance* instance) {
  return (IsKeyDown(instance, VK_SHIFT) ? KEYFLAG_SHIFT : 0) | (IsKeyDown(instance, VK_CONTROL) ? KEYFLAG_CTRL : 0) |
         (IsKeyDown(instance, VK_MENU) ? KEYFLAG_ALT : 0);
}

void KeyLoopKeyDown(CompletionContext* c, HWND window, UINT key) {
  EditorInstance* instance = c->instance;
  // A modifier pressed alone says nothing yet, so the pass goes on and waits for the key itself.
  if (key == VK_SHIFT || key == VK_CONTROL) return;
  if (c->popup) {
    const uint16_t command = instance->completionHost->keyToCommand(instance, key, LiveModifiers(instance));
    if (command >= CMD_COMPLETE && command <= CMD_COMPLETE_9) {
      // The loop translates each message before dispatching it, so the character of this key
      // already waits in the queue. Left there, it would be typed into the text behind the
      // inserted item.
      DropPendingChar(window, WM_CHAR);
      CompletionOnCommand(c, command, 1, 0);
    } else if (FrameSend(c, WMX_AUTOCOMP_KEY, key, 0) && SelectCompletionItem(c, key, -1)) {
      // A key the frame lets choose has put the item in.
    } else if (key == VK_ESCAPE) {
      UndoPreview(c);
      CloseCompletionList(c);
    } else if (key == VK_RETURN) {
      ShowCompletionListNow(c);
    } else if (!CompletionOnKey(c, key, 1)) {
      // Keys up to Down other than Space close the list. For Backspace the waiting character goes
      // too, so that the key closes the list without deleting a letter.
      if (key <= VK_DOWN && key != VK_SPACE) {
        if (key == VK_BACK) DropPendingChar(window, WM_CHAR);
        CloseCompletionList(c);
      } else if (c->popup) {
        ShowCompletionListNow(c);
      }
    }
  }
  // GetMessageW hands out WM_QUIT only when no posted message is left. The character of an
  // ordinary key is therefore still typed in this pass, before the loop looks again whether the
  // list is visible.
  EndKeyPass(c);
}

void KeyLoopSysKeyDown(CompletionContext* c, HWND window, UINT key) {
  EditorInstance* instance = c->instance;
  // Alt alone does not end the pass, as the digit or Enter is still to come.
  if (key == VK_MENU) return;
  uint16_t command = instance->completionHost->keyToCommand(instance, key, LiveModifiers(instance));
  if (!command && !IsKeyDown(instance, VK_SHIFT) && !IsKeyDown(instance, VK_CONTROL)) {
    if (key >= '1' && key <= '9') command = static_cast<uint16_t>(CMD_COMPLETE_1 + (key - '1'));
    else if (key == VK_RETURN) command = CMD_COMPLETE;
  }
  // Other Alt keys (the menus, the frame's system keys) wait until the list is closed.
  if (command < CMD_COMPLETE || command > CMD_COMPLETE_9) return;
  DropPendingChar(window, WM_SYSCHAR);
  if (c->popup) CompletionOnCommand(c, command, 1, 0);
  EndKeyPass(c);
}

}  // namespace

LRESULT CALLBACK CompletionKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* c = static_cast<CompletionContext*>(GetPropW(window, kKeyLoopContext));
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kKeyLoopPrevious));
  if (!c || !previous) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      KeyLoopKeyDown(c, window, static_cast<UINT>(wParam));
      return 0;
    case WM_SYSKEYDOWN:
      KeyLoopSysKeyDown(c, window, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR: {
      // Typed into the document as always; the list follows the word.
      const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
      EndKeyPass(c);
      return result;
    }
    // Swallowed while the macro waits: the window must not close, run another command or move the
    // caret while the list still refers to the word at its place.
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
      return 0;
    default:
      return CallWindowProcW(previous, window, message, wParam, lParam);
  }
}

// Keeps a running macro waiting until the list is no longer visible. The text window gets
// CompletionKeyProc in front of its own procedure for that time. It does nothing without a visible
// list, and a second call inside the first returns at once.
void RunCompletionKeyLoop(EditorInstance* instance) {
  CompletionContext* c = Editor(instance);
  HWND window = instance->hwndClient;
  if (!window || c->keyLoop || c->editBox || !CompletionPopupVisible(c)) return;
  const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
  // Both properties have to be there before the procedure is exchanged, since CompletionKeyProc
  // reads them at the first message it gets.
  if (!SetPropW(window, kKeyLoopPrevious, reinterpret_cast<HANDLE>(previous)) ||
      !SetPropW(window, kKeyLoopContext, c)) {
    RemovePropW(window, kKeyLoopPrevious);
    return;
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CompletionKeyProc));
  const uint32_t allowed = c->macroAllowed;
  // Without this TextWindowBlocksCompletion would refuse to read the word while the macro runs,
  // and the list could not follow the typing.
  c->macroAllowed = 1;
  c->keyLoop = 1;
  bool programQuit = false;
  WPARAM quitCode = 0;
  while (CompletionPopupVisible(c)) {
    c->keyPassEnded = 0;
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (got < 0) break;
    if (!c->keyPassEnded) {
      // Not a pass's end: the program is asked to end.
      programQuit = true;
      quitCode = msg.wParam;
      break;
    }
  }
  c->keyLoop = 0;
  c->macroAllowed = allowed;
  // The old procedure goes back before the properties are removed. In the other order a message in
  // between would reach CompletionKeyProc without them and go to the default procedure.
  SetWindowLongPtrW(window, GWLP_WNDPROC, previous);
  RemovePropW(window, kKeyLoopContext);
  RemovePropW(window, kKeyLoopPrevious);
  // The quit message was taken out of the queue here, so it is posted again for the program's own
  // loop.
  if (programQuit) PostQuitMessage(static_cast<int>(quitCode));
}

// Called ahead of a character going into the text: an ASCII character that cannot belong to a word
// closes the list. Control characters are passed over, and codes from 128 up leave the list as it
// is.
void CompletionBeforeChar(EditorInstance* instance, UINT character) {
  CompletionContext* c = Editor(instance);
  if (!c->popup || character < 32) return;
  ChooseClassifiers(c);
  const bool wordChar = character < 128 && (c->classes.word(static_cast<int>(character)) ||
                                            c->classes.prefix(static_cast<int>(character)) ||
                                            c->classes.terminator(static_cast<int>(character)));
  if (!wordChar && character < 128) CloseCompletionList(c);
}

void CompletionAfterTyping(EditorInstance* instance) {
  CompletionContext* c = Editor(instance);
  if (c->popup) RefreshCompletion(c, 1, 0);
  else if (AutoPopup(c)) AutoTriggerCompletion(c);
}

int RunCompletionCommand(EditorInstance* instance, uint16_t command) {
  if (!((command >= CMD_COMPLETE && command <= CMD_COMPLETE_9) || command == CMD_COMPLETE_UP ||
        command == CMD_COMPLETE_DOWN))
    return COMMAND_NOT_MINE;
  // A dialog box's context while its box has the focus, else the window's own.
  CompletionContext* c = Editor(instance);
  CompletionContext* active = instance->activeCompletion;
  if (active && active->editBox && GetFocus() == active->editBox) c = active;
  const int done = CompletionOnCommand(c, command, 1, 0);
  // The macro reads the failure in lastResult. The return value only says that the command
  // belonged here, so it is 1 in both cases.
  if (!done) instance->macroRun.lastResult = 0;
  return 1;
}

void CompletionTimerFired(EditorInstance* instance, UINT_PTR timer) {
  const int slot = static_cast<int>(timer - WINDOW_TIMER_FIRST);
  if (slot < 0 || slot >= WINDOW_TIMER_SLOTS) return;
  CompletionContext* c = static_cast<CompletionContext*>(instance->timerObjects[slot]);
  const int kind = instance->timerValues[slot];
  // The slot's owner has gone but the system timer still runs, so it is stopped by its id.
  if (!c) {
    KillTimer(instance->hwndFrame, timer);
    return;
  }
  // A window timer repeats until it is stopped. Stopping it first makes it fire once, and FadeStep
  // can then arm it again for its next step.
  StopWindowTimer(instance, c);
  c->timerKind = 0;
  if (kind == TIMER_KIND_FADE) {
    FadeStep(c);
    return;
  }
  char word[kCompletionMaxWordChars * 4 + 1];
  // The text may have changed during the delay, so the word is read anew. The minimum length is
  // compared with characters, not bytes.
  int found = GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_PLAIN);
  if (!found && (JapaneseFlags(c) & 12)) found = GetWordBeforeCaret(c, word, sizeof word, 0, COMPLETION_WORD_JAPANESE);
  if (!found || c->wordChars < MinimumLength(c)) return;
  FrameSend(c, WMX_AUTOCOMP_SHOW, reinterpret_cast<WPARAM>(word), 0);
}

// Call this after the configuration has changed. It updates only the window's own table: a box
// copies the table when its context is made and keeps that copy.
void RebuildCompletionWordTable(EditorInstance* instance) {
  CompletionContext* c = Editor(instance);
  const uint8_t* config = instance->config.live.fields.config.AutocompConfig;
  ReadWordCharLists(config, sizeof instance->config.live.fields.config.AutocompConfig, c->extraWordChars);
  BuildWordCharTable(c->wordTable, c->extraWordChars[0], c->extraWordChars[1], c->extraWordChars[2]);
}

void EndCompletion(EditorInstance* instance) {
  CompletionContext* c = Editor(instance);
  c->focusGuard = 0;
  DestroyListWindows(c);
  StopWindowTimer(instance, c);
  c->timerKind = 0;
  CloseSharedDictionary(instance);
}

bool CompletionFrameMessage(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // FrameSend sets the active context just before it sends, so this is the sender's. A message
  // that came another way may find the box used last, or the window's own context.
  CompletionContext* c = instance->activeCompletion ? instance->activeCompletion : Editor(instance);
  switch (message) {
    case WMX_AUTOCOMP_SHOW: {
      *result = 0;
      // The word comes from this process only: a pointer of another process means nothing here.
      if (!IsInProcessSend(message, wParam, lParam) || !wParam) return true;
      char word[kCompletionMaxWordChars * 4 + 1];
      snprintf(word, sizeof word, "%s", reinterpret_cast<const char*>(wParam));
      WORDLIST list;
      WordListInit(&list, 0);
      const int done = CollectCompletionWords(instance, &list, word, lParam == 0 ? 1 : 0, c);
      if (done && list.count > 0) {
        int length = 0;
        const char* joined = WordListJoin(&list, 0, &length);
        ShowCompletionList(c, joined, word, lParam != 0);
        *result = c->popup ? 1 : 0;
      } else {
        CloseCompletionList(c);
      }
      // The joined strings are freed only after ShowCompletionList has copied them into the list
      // box.
      WordListFree(&list);
      return true;
    }
    case WMX_AUTOCOMP_QUERYCHAR:
      *result = AutoPopup(c) ? DelayMs(c) : 0;
      return true;
    case WMX_AUTOCOMP_SIZE: {
      TarnwickShareMem2ex* view = instance->shared.link.view;
      const bool dialog = c->editBox != nullptr;
      if (!dialog && c->triggerKind != 0) {
        *result = 0;
        return true;
      }
      // The width and then the height, 16 bits each, kept in the shared block so that all windows
      // use the same size. Dialogs have a pair of their own. Without the shared block a new size
      // is answered but not kept.
      uint16_t pair[2] = {0, 0};
      uint8_t* at = view ? reinterpret_cast<uint8_t*>(view) + (dialog ? SM_AUTOCOMP_SIZE_DIALOG : SM_AUTOCOMP_SIZE_EDITOR)
                         : nullptr;
      if (at) memcpy(pair, at, 4);
      if (static_cast<int>(wParam) > 0 && static_cast<int>(lParam) > 0) {
        pair[0] = static_cast<uint16_t>(wParam);
        pair[1] = static_cast<uint16_t>(lParam);
        if (at) memcpy(at, pair, 4);
      }
      // A zero stands for the default of 300 x 100, or 300 x 50 in a dialog. The answer for 300 x
      // 100 is (100 << 16) | 300 = 6553900, which PopupSize takes apart again.
      const int width = pair[0] ? pair[0] : 300, height = pair[1] ? pair[1] : dialog ? 50 : 100;
      *result = (height << 16) | width;
      return true;
    }
    case WMX_AUTOCOMP_FILLBUFFER:
      if (lParam && IsInProcessSend(message, wParam, lParam)) {
        char* buffer = reinterpret_cast<char*>(lParam);
        buffer[0] = 0;
        if (!instance->completionHost->commandKeyText(instance, CMD_COMPLETE, buffer, 128)) {
          // A word of the key table's block switches the default key text off.
          const TarnwickSharedMem* helper = instance->shared.link.helper;
          uint16_t noDefault = 0;
          if (helper) memcpy(&noDefault, helper->keyTable + kNoDefaultKeyTextOffset, 2);
          if (!noDefault) strcpy(buffer, "Alt+Enter");
        }
      }
      *result = lParam;
      return true;
    // The 0 for WMX_AUTOCOMP_KEY means that the frame does not claim the key, so the key handlers
    // go on with their own rules.
    case WMX_AUTOCOMP_CLOSED:
    case WMX_AUTOCOMP_INSERT:
    case WMX_AUTOCOMP_KEY:
      *result = 0;
      return true;
    case WMX_WORDS_COLLECT:
      *result = AnswerWordsCollect(instance, wParam, lParam);
      return true;
    case WMX_WORDS_ABORT:
      *result = 0;
      return true;
  }
  return false;
}

// --- dialog edit boxes ------------------------------------------------------------------------
//
// A box with completion has the completion procedure in front of its own; the context hangs
// on the box as a property (the dialogs' own subclasses keep the box's user data). A context
// made by AttachBoxCompletion belongs to its box and goes with it.

namespace {

constexpr wchar_t kBoxProperty[] = L"TwCompletionContext";
// Set only on boxes whose context AttachBoxCompletion allocated; ForgetBox frees the memory when
// it finds it.
constexpr wchar_t kBoxOwnedProperty[] = L"TwCompletionOwned";
// Posted behind a character the box has taken: the list follows the new text.
constexpr UINT kBoxCharMessage = WM_APP + 0x2A1;

CompletionContext* BoxContext(HWND box) { return static_cast<CompletionContext*>(GetPropW(box, kBoxProperty)); }

void DropQueued(HWND box, UINT message) {
  MSG msg;
  PeekMessageW(&msg, box, message, message, PM_REMOVE | PM_NOYIELD);
}

// The dialog's default button, pressed as a click on it would.
void PressDefaultButton(HWND box) {
  HWND dialog = GetAncestor(box, GA_ROOT);
  if (!dialog) return;
  const LRESULT id = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(id) == DC_HASDEFID)
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, LOWORD(id))));
}

void BoxTrigger(CompletionContext* c) {
  if (c->popup) RefreshCompletion(c, 1, 0);
  else if (AutoPopup(c)) AutoTriggerCompletion(c);
}

// Undoes the attachment in a fixed order: list and windows first, then the timer and the active
// pointer, then procedure and properties, and the memory last. CloseCompletionList may refuse to
// close, which is why DestroyListWindows follows it.
void ForgetBox(HWND box, CompletionContext* c) {
  CloseCompletionList(c);
  DestroyListWindows(c);
  DetachCompletion(c);
  // The old procedure is put back only while CompletionBoxProc is the outermost one. If another
  // subclass was set on top since, writing here would cut that one off.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_WNDPROC)) == CompletionBoxProc && c->oldProcedure)
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c->oldProcedure));
  RemovePropW(box, kBoxProperty);
  const bool owned = RemovePropW(box, kBoxOwnedProperty) != nullptr;
  c->editBox = nullptr;
  c->attachedWindow = nullptr;
  if (owned) TW_FREE(c);
}

}  // namespace

LRESULT CALLBACK CompletionBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  CompletionContext* c = BoxContext(box);
  if (!c || !c->oldProcedure) return DefWindowProcW(box, message, wParam, lParam);
  // Kept in a local variable because WM_NCDESTROY may free the context before the old procedure
  // gets the message.
  const WNDPROC old = c->oldProcedure;
  if (!c->instance) return CallWindowProcW(old, box, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY: {
      ForgetBox(box, c);
      return CallWindowProcW(old, box, message, wParam, lParam);
    }
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProcW(old, box, message, wParam, lParam);
      // The dialog does not close on the keys the list takes.
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      if (m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_RETURN) &&
          CompletionPopupVisible(c))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN: {
      const UINT key = static_cast<UINT>(wParam);
      if (key == VK_SHIFT || key == VK_CONTROL) break;
      if (c->popup && FrameSend(c, WMX_AUTOCOMP_KEY, key, 0)) {
        SelectCompletionItem(c, key, -1);
        return 0;
      }
      if (key == VK_ESCAPE) {
        if (!c->popup) break;
        DropQueued(box, WM_CHAR);
        const int wasVisible = CloseCompletionList(c);
        // A visible list uses up the Escape. If only a hint was there it is closed, and the key
        // goes on to the box.
        if (wasVisible) return 0;
        break;
      }
      if (key == VK_RETURN && CompletionPopupVisible(c)) {
        DropQueued(box, WM_CHAR);
        const bool selected = Selected(c) >= 0;
        InsertChosenCandidate(c);
        // InsertChosenCandidate leaves the list open when nothing is selected, so it is closed
        // here in any case.
        CloseCompletionList(c);
        // With completeOnEnter an Enter that chose an item only completes. Without it, or with
        // nothing selected, Enter also confirms the dialog.
        if (!(c->completeOnEnter && selected)) PressDefaultButton(box);
        return 0;
      }
      if (CompletionOnKey(c, key, 0)) return 0;
      if (c->popup) {
        if (key == VK_SPACE || key > 40) {
          if (Selected(c) >= 0) InsertChosenCandidate(c);
        } else {
          CloseCompletionList(c);
        }
      }
      break;
    }
    case WM_SYSKEYDOWN:
      if (CompletionOnKey(c, static_cast<UINT>(wParam), 0)) {
        DropQueued(box, WM_SYSCHAR);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      // Alt+Enter and Alt+1-9 worked the list: no beep for their characters.
      if (c->popup && (wParam == '\r' || (wParam >= '1' && wParam <= '9'))) return 0;
      break;
    case WM_KILLFOCUS:
    case WM_LBUTTONDOWN:
      // A click or the loss of focus moves the user away from the word. GiveFocusBack sets
      // focusGuard so that its own change of focus does not end up closing the list here.
      CloseCompletionList(c);
      break;
    case WM_CHAR: {
      const LRESULT result = CallWindowProcW(old, box, message, wParam, lParam);
      PostMessageW(box, kBoxCharMessage, wParam, 0);
      return result;
    }
    case kBoxCharMessage: {
      const UINT character = static_cast<UINT>(wParam);
      ChooseClassifiers(c);
      // In value mode the characters of a path belong to the word too, so the list survives a dot,
      // a colon or either slash.
      const bool wordChar = character >= 128 || c->classes.word(static_cast<int>(character)) ||
                            (c->valueMode && (character == '.' || character == '\\' || character == '/' ||
                                              character == ':'));
      if (character >= 32 && !wordChar) {
        CloseCompletionList(c);
        return 0;
      }
      // Of the control characters only Backspace changes the word, so the others start nothing.
      if (character < 32 && character != '\b') return 0;
      HWND combo = c->attachedWindow;
      // While the combo box shows its own list, no second one is opened over it.
      if (combo && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return 0;
      BoxTrigger(c);
      return 0;
    }
    case WM_IME_COMPOSITION: {
      CloseCompletionList(c);
      const LRESULT result = CallWindowProcW(old, box, message, wParam, lParam);
      // Text still being composed gives no word. Only a finished result string, which
      // GCS_RESULTSTR announces, starts or updates the list.
      if (lParam & GCS_RESULTSTR) BoxTrigger(c);
      return result;
    }
    case WM_PASTE: {
      const LRESULT result = CallWindowProcW(old, box, message, wParam, lParam);
      BoxTrigger(c);
      return result;
    }
  }
  return CallWindowProcW(old, box, message, wParam, lParam);
}

int AttachAutoComplete(CompletionContext* c, HWND window, int valueMode) {
  if (!c || !window) return 0;
  // A combo box's edit; a plain edit box is its own.
  HWND box = GetWindow(window, GW_CHILD);
  WCHAR cls[16] = L"";
  if (!box && GetClassNameW(window, cls, 16) && lstrcmpiW(cls, L"Edit") == 0) box = window;
  // A box takes one context and a context serves one box; a second attachment of either is
  // refused.
  if (!box || BoxContext(box) || c->editBox) return 0;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_WNDPROC)) == CompletionBoxProc) return 0;
  // The property comes before the new procedure, which finds its context through it. If it cannot
  // be set, the box is left unchanged.
  if (!SetPropW(box, kBoxProperty, c)) return 0;
  c->attachedWindow = window;
  c->editBox = box;
  c->valueMode = static_cast<uint32_t>(valueMode);
  c->oldProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CompletionBoxProc)));
  return 1;
}

void DetachCompletion(CompletionContext* c) {
  if (!c || !c->instance) return;
  StopWindowTimer(c->instance, c);
  c->timerKind = 0;
  EditorInstance* instance = c->instance;
  // The pointer goes back to the window's own context, which lives as long as the instance, so it
  // does not keep pointing at a box's freed memory.
  if (instance->activeCompletion == c) instance->activeCompletion = &instance->completion;
}

CompletionContext* AttachBoxCompletion(EditorInstance* instance, HWND window, int valueMode, int searchBox) {
  if (!instance || !window) return nullptr;
  HWND box = GetWindow(window, GW_CHILD);
  if (!box) box = window;
  if (CompletionContext* existing = BoxContext(box)) {
    // A box that is already attached keeps its context, including its mode and its search box
    // setting. Only the instance is updated; the other arguments have no effect.
    existing->instance = instance;
    return existing;
  }
  // Zeroed memory, so that fields not set by the initialisation begin as null or off. It belongs
  // to this function until the attachment works, and to the box from then on.
  void* memory = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(CompletionContext));
  if (!memory) return nullptr;
  CompletionContext* c = static_cast<CompletionContext*>(memory);
  InitAutoCompleteContext(c, instance);
  // The word-character table of the window's configuration serves its dialogs too.
  memcpy(c->wordTable, instance->completion.wordTable, sizeof c->wordTable);
  memcpy(c->extraWordChars, instance->completion.extraWordChars, sizeof c->extraWordChars);
  c->searchBox = searchBox ? 1 : 0;
  if (!AttachAutoComplete(c, window, valueMode)) {
    TW_FREE(c);
    return nullptr;
  }
  // From here the box owns the context, and its WM_NCDESTROY frees it through ForgetBox.
  SetPropW(c->editBox, kBoxOwnedProperty, reinterpret_cast<HANDLE>(1));
  return c;
}

void CloseBoxCompletion(HWND window) {
  if (!window) return;
  HWND box = GetWindow(window, GW_CHILD);
  if (!box) box = window;
  if (CompletionContext* c = BoxContext(box)) {
    // Closes the list and stops the timer but leaves procedure and context on the box, so
    // completion goes on working if the box is used again. The memory is freed only when the box
    // is destroyed.
    CloseCompletionList(c);
    DetachCompletion(c);
  }
}
