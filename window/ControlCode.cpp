/*
 * Lets the user pick a control character from a list and types it at the caret.
 * InsertControlCodeCommand opens the modal dialog through RunControlCodeDialog, which publishes a
 * stack record in g_run so that the dialog procedure and the message hook can reach it. The hook
 * turns typed control keys into list selections; Choose parses the selected entry's text and ends
 * the dialog with its code. Along this path 0 means that nothing was chosen. The index, text and
 * exclusion functions must agree on which codes the list holds.
 */
#include "window/ControlCode.h"

#include <stdio.h>
#include <stdlib.h>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/KeyMacroRecord.h"
#include "platform/HelperBlock.h"
#include "platform/StringIds.h"
#include "platform/InternalText.h"
#include "edit/Edit.h"

namespace {

constexpr int kDialog = 142;
constexpr int kList = 192;
constexpr UINT kCannotInputThisCode = 144;
constexpr int kEntryChars = 20;

// Indexed by code - 1, so the order is fixed: code 1 is "SH" and code 27 is "Escape".
const char* const kNames[31] = {"SH", "SX", "EX", "ET", "EQ", "AK", "BL", "BS", "HT", "LF", "HM",
                                "CL", "CR", "SO", "SI", "DE", "D1", "D2", "D3", "D4", "NK", "SN",
                                "EB", "CN", "EM", "SB", "Escape", "Right", "Left", "Up", "Down"};

// One dialog at a time (the window's thread is the only one that opens it): the hook
// finds it here.
struct ControlCodeRun {
  EditorInstance* instance;
  HWND dialog;
  HHOOK hook;
  HFONT font;
};
ControlCodeRun* g_run = nullptr;

LRESULT CALLBACK ControlCodeHookProc(int code, WPARAM wParam, LPARAM lParam) {
  ControlCodeRun* run = g_run;
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  // A message-filter hook sees messages for the thread's other dialogs and menus too, hence the
  // window test. Ctrl-A arrives here as character 1.
  if (code >= 0 && run && msg && msg->message == WM_CHAR && msg->wParam >= 1 && msg->wParam <= 31 &&
      (msg->hwnd == run->dialog || IsChild(run->dialog, msg->hwnd))) {
    const int typed = static_cast<int>(msg->wParam);
    if (IsExcludedControlCode(typed)) MessageBeep(MB_OK);
    else SendDlgItemMessageW(run->dialog, kList, CB_SETCURSEL, static_cast<WPARAM>(ControlCodeEntryIndex(typed)), 0);
    // The focused control must not take the character as well.
    msg->wParam = 0;
  }
  return CallNextHookEx(run ? run->hook : nullptr, code, wParam, lParam);
}

HFONT MakeListFont(HWND dialog) {
  HDC dc = GetDC(dialog);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(dialog, dc);
  LOGFONTW f = {};
  // Nine points in pixels, with 36 added to round to the nearest: at 144 dpi, 1332 / 72 gives 18.
  // The negative sign asks for character height rather than cell height.
  f.lfHeight = -(dpi * 9 + 36) / 72;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  f.lfPitchAndFamily = FIXED_PITCH;
  char face[LF_FACESIZE] = "";
  LoadStringInternal(IDS_FACE_COURIER, face, sizeof face);
  MultiByteToWideChar(CP_ACP, 0, face[0] ? face : "Courier", -1, f.lfFaceName, LF_FACESIZE);
  return CreateFontIndirectW(&f);
}

void FillList(HWND dialog, int last) {
  HWND list = GetDlgItem(dialog, kList);
  // Entries are added in ascending code order because ControlCodeEntryIndex computes positions
  // from that order.
  for (int code = 1; code <= 31; ++code) {
    if (IsExcludedControlCode(code)) continue;
    char text[32];
    ControlCodeEntryText(code, text, sizeof text);
    WIDETEXT w;
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideTextOf(&w, text)));
  }
  const int at = ControlCodeEntryIndex(last);
  // A last code of 0, as when there is no helper block, has index -1 and falls back to the first
  // entry.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? 0 : at), 0);
}

void Choose(ControlCodeRun* run) {
  HWND list = GetDlgItem(run->dialog, kList);
  const int at = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  WCHAR wide[kEntryChars + 1] = L"";
  // With no selection, or an entry too long for the buffer, the text stays empty, parses as 0 and
  // is refused below with the dialog still open.
  if (at >= 0 && SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) <= kEntryChars)
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(wide));
  // Leaves room for two bytes per character in a double-byte code page, plus the terminator.
  char text[kEntryChars * 2 + 2] = "";
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  const int code = ControlCodeOfEntryText(text);
  if (code < 1 || code > 31 || IsExcludedControlCode(code)) {
    ShowMessageId(run->instance, kCannotInputThisCode);
    return;
  }
  if (TarnwickSharedMem* helper = run->instance->shared.link.helper) helper->lastControlCode = code;
  EndDialog(run->dialog, code);
}

INT_PTR CALLBACK ControlCodeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlCodeRun* run = g_run;
  switch (message) {
    case WM_INITDIALOG: {
      if (!run) return TRUE;
      run->dialog = dialog;
      // Not nested, and not at all while the troubleshooting flags switch hooks off.
      if (!(g_dwTroubleFlags & 0x8) && !run->hook)
        run->hook = SetWindowsHookExW(WH_MSGFILTER, ControlCodeHookProc, nullptr, GetCurrentThreadId());
      run->font = MakeListFont(dialog);
      if (run->font) SendDlgItemMessageW(dialog, kList, WM_SETFONT, reinterpret_cast<WPARAM>(run->font), FALSE);
      TarnwickSharedMem* helper = run->instance->shared.link.helper;
      FillList(dialog, helper ? helper->lastControlCode : 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!run) return FALSE;
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kList && HIWORD(wParam) == CBN_DBLCLK)) {
        Choose(run);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The record is still reachable here, since g_run is cleared only after the modal call
      // returns.
      if (run) {
        if (run->font) DeleteObject(run->font);
        run->font = nullptr;
        if (run->hook) UnhookWindowsHookEx(run->hook);
        run->hook = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool IsExcludedControlCode(int code) { return code == 10 || code == 13 || code == 26; }

int ControlCodeEntryIndex(int code) {
  if (code < 1 || code > 31 || IsExcludedControlCode(code)) return -1;
  // Each excluded code below this one closes a gap: 9 gives 8, 11 gives 9 and 31 gives 27, the
  // last entry.
  return code - 1 - (code > 10) - (code > 13) - (code > 26);
}

void ControlCodeEntryText(int code, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (code < 1 || code > 31) return;
  // 64 + code maps 1 to 'A' and 26 to 'Z'; later codes have no letter.
  if (code <= 26) snprintf(out, (size_t)size, "%d %s Ctrl-%c", code, kNames[code - 1], 64 + code);
  else snprintf(out, (size_t)size, "%d %s", code, kNames[code - 1]);
}

int ControlCodeOfEntryText(const char* text) {
  int code = 0;
  // The bound stops a long run of digits before it can overflow; "12 CL Ctrl-L" gives 12.
  for (const char* p = text; *p >= '0' && *p <= '9' && code < 1000; ++p) code = code * 10 + (*p - '0');
  return code;
}

int RunControlCodeDialog(EditorInstance* instance) {
  // A second call while the dialog is open returns at once, with the same answer as Cancel.
  if (g_run) return 0;
  ControlCodeRun run = {};
  run.instance = instance;
  g_run = &run;
  HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  const INT_PTR result = AppDialogBoxOwnerParamW(instance, kDialog, owner, ControlCodeDialogProc, 0);
  g_run = nullptr;
  // A dialog that could not be created gives -1 or 0, which is also treated as Cancel.
  return result > 0 ? static_cast<int>(result) : 0;
}

void InsertControlCodeCommand(EditorInstance* instance) {
  Unrecord(instance);
  const int code = RunControlCodeDialog(instance);
  if (!code) {
    // GateRun set this to 1 beforehand and RunEditCommand still reports the command as done, so a
    // macro learns of the cancel only from here.
    instance->macroRun.lastResult = 0;
    return;
  }
  // The key macro keeps it as the text it typed, the way form feed is kept.
  const uint8_t item[] = {0x13, 0x5A, static_cast<uint8_t>(code), 0x00, 0x00};
  RecordCodeBytes(instance, item, sizeof item);
  const char text[2] = {static_cast<char>(code), 0};
  InsertStringAtCaret(&instance->editing, text);
}
