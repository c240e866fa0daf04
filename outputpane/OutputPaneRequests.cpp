// What the pane is asked to do: text appended to its output, program runs and greps whose
// output it shows, and the walk over its result lines with the editor's tag jump.
#include <string.h>

#include "macro/RunRequest.h"
#include "outputpane/OutputPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kResultPasses = 1000;
constexpr int kLineUnits = 4000;     // room read of a result line
constexpr int kLineUsed = 259;       // of which a jump looks at this many
constexpr int RUN_OUT_EDIT = 5;      // the output goes to the edit named in the record
constexpr int RUN_OUT_PANE_CLEARED = 7, RUN_OUT_PANE_APPENDED = 8;

void Repaint(OUTPUTPANE_SV* pane) {
  if (pane->paneWindow) InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

void SetBusyFlag(OUTPUTPANE_SV* pane, int busy) {
  if (ITsrTarnwick* services = EnsureHostServices(&pane->links)) services->SetOutputPaneBusy(busy);
}

// A run request is obeyed only from the editor that hosts the pane (the mapping is closed
// either way).
bool RunAllowed(OUTPUTPANE_SV* pane, HANDLE mapping) {
  if (!pane->busy && IsSentByHostEditor(pane->paneWindow, WMX_OUTPANE_COMMAND)) return true;
  ReleaseReceivedBlock(mapping, nullptr);
  return false;
}

LRESULT Run(OUTPUTPANE_SV* pane, HANDLE mapping) {
  if (!RunAllowed(pane, mapping)) return 0;
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  SIZE_T readable = 0;
  auto* request = static_cast<RUN_REQUEST*>(MapReceivedBlock(mapping, &readable));
  if (!request || readable < sizeof(RUN_REQUEST)) {
    ReleaseReceivedBlock(mapping, request);
    return 0;
  }
  request->folder[sizeof request->folder - 1] = 0;
  request->commandLine[sizeof request->commandLine - 1] = 0;
  SetPaneFolder(pane, request->folder);
  pane->busy = 1;
  pane->runKind = 0;
  if (request->outputKind != RUN_OUT_PANE_APPENDED && request->errorKind != RUN_OUT_PANE_APPENDED && pane->currentEdit)
    SetWindowTextW(pane->currentEdit, L"");
  if (request->outputKind == RUN_OUT_PANE_CLEARED || request->outputKind == RUN_OUT_PANE_APPENDED)
    request->outputKind = RUN_OUT_EDIT;
  if (request->errorKind == RUN_OUT_PANE_CLEARED || request->errorKind == RUN_OUT_PANE_APPENDED)
    request->errorKind = RUN_OUT_EDIT;
  Repaint(pane);
  request->outputEdit = reinterpret_cast<uintptr_t>(pane->currentEdit);
  request->paneGrep = 0;
  ReplyMessage(1);
  if (services && pane->currentEdit) services->RunProcess(request);
  pane->busy = 0;
  pane->runKind = 0;
  Repaint(pane);
  ReleaseReceivedBlock(mapping, request);
  return 1;
}

LRESULT RunCommand(OUTPUTPANE_SV* pane, HANDLE mapping) {
  if (!RunAllowed(pane, mapping)) return 0;
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  SIZE_T readable = 0;
  const char* text = static_cast<const char*>(MapReceivedBlock(mapping, &readable));
  if (!text) {
    ReleaseReceivedBlock(mapping, nullptr);
    return 0;
  }
  // Command, a zero, folder, a zero: both bounded by what can be read.
  size_t commandLength = 0;
  while (commandLength < readable && text[commandLength]) ++commandLength;
  if (commandLength >= readable) {
    ReleaseReceivedBlock(mapping, const_cast<char*>(text));
    return 0;
  }
  const char* folder = text + commandLength + 1;
  size_t folderLength = 0;
  while (commandLength + 1 + folderLength < readable && folder[folderLength]) ++folderLength;
  char folderCopy[sizeof(RUN_REQUEST::folder)] = "";
  if (commandLength + 1 + folderLength < readable)
    lstrcpynA(folderCopy, folder, static_cast<int>(folderLength + 1 < sizeof folderCopy ? folderLength + 1 : sizeof folderCopy));
  SetPaneFolder(pane, folderCopy);
  pane->busy = 1;
  pane->runKind = 1;
  SetWindowTextW(pane->paneWindow, L"");
  if (pane->currentEdit) SetWindowTextW(pane->currentEdit, L"");
  Repaint(pane);
  // The record is longer than the fixed one so that a command line of any length fits.
  auto* request = static_cast<RUN_REQUEST*>(TW_ALLOC(LPTR, sizeof(RUN_REQUEST) + commandLength + 1));
  if (request) {
    memcpy(request->commandLine, text, commandLength);
    lstrcpynA(request->folder, folderCopy, sizeof request->folder);
    request->inputKind = 0;
    request->outputKind = RUN_OUT_EDIT;
    request->errorKind = RUN_OUT_PANE_CLEARED;
    request->showMode = 2;
    request->outputEdit = reinterpret_cast<uintptr_t>(pane->currentEdit);
    request->paneGrep = 1;
    request->errorLineWindow = reinterpret_cast<uintptr_t>(pane->paneWindow);
  }
  ReplyMessage(1);
  if (request && services && pane->currentEdit) services->RunProcess(request);
  if (request) TW_FREE(request);
  pane->busy = 0;
  pane->runKind = 0;
  SetWindowTextW(pane->paneWindow, L"");
  Repaint(pane);
  ReleaseReceivedBlock(mapping, const_cast<char*>(text));
  return 1;
}

int LineStart(HWND edit, int line) {
  LRESULT at = SendMessageW(edit, EM_LINEINDEX, line, 0);
  return at < 0 ? GetWindowTextLengthW(edit) : static_cast<int>(at);
}

void PutCaret(HWND edit, int at) {
  SendMessageW(edit, EM_SETSEL, at, at);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

// The result walk; direction 0 next, 1 previous, 2 the caret's line.
LRESULT WalkResults(OUTPUTPANE_SV* pane, int direction, LPARAM context) {
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  HWND edit = pane->currentEdit;
  if (!edit) return 0;
  WCHAR* line = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (kLineUnits + 2) * sizeof(WCHAR)));
  if (!line) return 0;
  char message[TSR_TAGJUMP_MESSAGE_BYTES];
  LRESULT result = 0;
  for (int pass = 0;; ++pass) {
    const int count = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    int index = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    if (direction == 2) {
      if (index + 1 >= count) {
        SetBusyFlag(pane, 0);
        break;
      }
    } else {
      if (index + 1 >= count) {
        if (direction == 0) {
          PutCaret(edit, 0);
          index = 0;
        } else {
          index -= 1;
        }
      }
      DWORD start = 0, end = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (start != end) index += direction == 0 ? 1 : -1;
    }
    int units = 0;
    if (index >= 0 && index < count) {
      *reinterpret_cast<WORD*>(line) = kLineUnits;
      units = static_cast<int>(SendMessageW(edit, EM_GETLINE, index, reinterpret_cast<LPARAM>(line)));
    }
    if (units > kLineUsed) units = kLineUsed;
    line[units < 0 ? 0 : units] = 0;
    if (units > 0) {
      char text[kLineUsed * 4 + 8];
      WideToInternalN(text, line, sizeof text);
      message[0] = 0;
      if (services)
        services->TagJump(text, pane->paneFolder ? pane->paneFolder : "", 0, 1, pane->paneWindow,
                          reinterpret_cast<void*>(context), message);
      else
        lstrcpyA(message, "Tag jump is not available.");
      const int lineStart = LineStart(edit, index);
      const int next = index + 1 < count ? LineStart(edit, index + 1) : GetWindowTextLengthW(edit) + 1;
      SendMessageW(edit, EM_SETSEL, next - 1, lineStart);
      SendMessageW(edit, EM_SCROLLCARET, 0, 0);
      if (!message[0]) {
        result = 1;
        break;
      }
      if (pass < kResultPasses) continue;
      WCHAR wide[TSR_TAGJUMP_MESSAGE_BYTES];
      InternalToWideN(wide, message, TSR_TAGJUMP_MESSAGE_BYTES);
      PaneMessageBox(GetTopLevelWindow(edit), wide, MB_ICONERROR | MB_SETFOREGROUND);
      result = 2;
      break;
    }
    const bool ends = direction == 2 || (direction == 0 && index >= count) || (direction == 1 && index < 0);
    if (ends || pass >= kResultPasses) {
      SetBusyFlag(pane, 0);
      break;
    }
    PutCaret(edit, LineStart(edit, direction == 0 ? index + 1 : index - 1));
  }
  TW_FREE(line);
  return result;
}

}  // namespace

WCHAR* OutputTextWithFinalCrLf(const WCHAR* text) {
  const int n = lstrlenW(text);
  const bool lone = n >= 1 && text[n - 1] == L'\n' && (n == 1 || text[n - 2] != L'\r');
  WCHAR* copy = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (n + 2) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  memcpy(copy, text, n * sizeof(WCHAR));
  if (lone) {
    copy[n - 1] = L'\r';
    copy[n] = L'\n';
    copy[n + 1] = 0;
  } else {
    copy[n] = 0;
  }
  return copy;
}

void AppendOutputText(const WCHAR* text, HWND edit) {
  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
  WCHAR* copy = OutputTextWithFinalCrLf(text);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(copy ? copy : text));
  if (copy) TW_FREE(copy);
  SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(edit, nullptr, TRUE);
}

LRESULT OutputPaneRequest(OUTPUTPANE_SV* pane, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case OUTPANE_RUN:
      return Run(pane, reinterpret_cast<HANDLE>(lParam));
    case OUTPANE_RUNCOMMAND:
      return RunCommand(pane, reinterpret_cast<HANDLE>(lParam));
    case OUTPANE_STOP:
      if (!pane->busy) return 0;
      PostMessageW(pane->currentEdit, WMX_CLOSE_DEFERRED, 0, 0);
      return 1;
    case OUTPANE_NEXTRESULT:
      return WalkResults(pane, 0, lParam);
    case OUTPANE_PREVRESULT:
      return WalkResults(pane, 1, lParam);
    case OUTPANE_PROBE:
      return OUTPANE_PROBE;
    case OUTPANE_CARETRESULT:
      return WalkResults(pane, 2, lParam);
    case OUTPANE_ISBUSY:
      return pane->busy;
    default:
      return 0;
  }
}
