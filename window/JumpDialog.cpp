#include "window/JumpDialog.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "edit/Caret.h"
#include "edit/CaretDisplay.h"
#include "edit/CaretMove.h"
#include "platform/TextUtil.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "text/Rows.h"
#include "window/Ime.h"

namespace {

struct JumpRequest {
  JumpCount count;
  int withPages;        // template 176
  uint32_t target;
};

void ChooseByLine(HWND dialog, bool byLine) {
  CheckDlgButton(dialog, IDC_JUMP_BY_LINE, byLine ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_JUMP_BY_PAGE, byLine ? BST_UNCHECKED : BST_CHECKED);
}

INT_PTR CALLBACK JumpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  JumpRequest* request = reinterpret_cast<JumpRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      request = reinterpret_cast<JumpRequest*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      if (request->count.binary) SetDlgItemTextW(dialog, IDC_JUMP_LINE_LABEL, L"Address:");
      SendDlgItemMessageW(dialog, IDC_JUMP_LINE, EM_LIMITTEXT, 19, 0);
      SendDlgItemMessageW(dialog, IDC_JUMP_PAGE, EM_LIMITTEXT, 19, 0);
      if (request->withPages) ChooseByLine(dialog, request->count.pageSize != 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_JUMP_LINE:
        case IDC_JUMP_PAGE:
          if (HIWORD(wParam) == EN_SETFOCUS && request->withPages) ChooseByLine(dialog, LOWORD(wParam) == IDC_JUMP_LINE);
          return TRUE;
        case IDOK: {
          const bool byLine = !request->withPages || request->count.pageSize == 0 ||
                              IsDlgButtonChecked(dialog, IDC_JUMP_BY_LINE) == BST_CHECKED;
          char text[24] = {};
          GetDlgItemTextA(dialog, byLine ? IDC_JUMP_LINE : IDC_JUMP_PAGE, text, 20);
          request->target = JumpTargetFromText(text, !byLine, request->count);
          EndDialog(dialog, request->target ? 1 : 0);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

uint32_t JumpTargetFromText(const char* text, int byPage, const JumpCount& count) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  const char sign = (*p == '+' || *p == '-') ? *p++ : 0;
  const int base = count.binary ? 16 : 10;
  uint64_t n = 0;
  int digits = 0;
  for (int d; *p && (d = HexDigitValue(static_cast<unsigned char>(*p))) >= 0 && d < base; p++, digits++) {
    n = n * base + d;
    if (n > 0xFFFFFFFFull * 16) return 0;   // more digits than any document has rows
  }
  if (!digits) return 0;
  const bool pages = byPage && count.pageSize != 0;
  int64_t value = static_cast<int64_t>(count.binary ? n / 16 : n);
  if (count.binary && !sign) value += 1;   // address 0 is row 1
  int64_t target = value;
  if (sign) {
    const int64_t from = pages ? (static_cast<int64_t>(count.current) - 1) / count.pageSize + 1 : count.current;
    target = sign == '-' ? from - value : from + value;
  }
  if (pages) target = (target - 1) * static_cast<int64_t>(count.pageSize) + 1;
  if (target < 1) target = 1;
  target += count.rangeBase;
  return target > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(target);
}

int ShowJumpDialog(EditorInstance* instance) {
  TextView* v = &instance->caret;
  const ConfigFields& c = instance->config.live.fields.config;
  const bool lineMode = c.more.CorrectLineNo != 0;
  JumpRequest request = {};
  request.count.binary = (instance->edit.encodeByte & 0x3F) == 26;
  request.count.pageSize = request.count.binary || c.more.ShowPageNo < 0 ? 0 : static_cast<uint32_t>(c.more.ShowPageNo);
  request.count.current = ShownLineValue(v);
  if (instance->rangeEditRows.on && (c.more.RangeEdit & 0x20000)) {
    const uint32_t first = instance->rangeEditRows.first;
    request.count.rangeBase = lineMode ? RowToLineNumber(&instance->doc.text, first) - 1 : first;
  }
  request.withPages = !request.count.binary && request.count.pageSize != 0;
  // The number is typed without the input method; its state comes back with the dialog gone.
  SaveImeStateAndClose(instance);
  const INT_PTR answer = AppDialogBoxParam(instance, request.withPages ? IDD_JUMP_LINE_OR_PAGE : IDD_JUMP_LINE,
                                           JumpDialogProc, reinterpret_cast<LPARAM>(&request));
  RestoreImeState(instance);
  if (answer != 1 || !request.target) return 0;
  GotoLine(v, request.target, lineMode ? GOTO_LINES : GOTO_ROWS, 0);
  return 1;
}
