#include "window/SmallCommands.h"

#include <windows.h>
#include <imm.h>
#include <stdio.h>
#include <string.h>

#include "app/AppShell.h"
#include "app/DialogRunners.h"
#include "app/EditorInstance.h"
#include "app/ProgramHost.h"
#include "app/EditorProcesses.h"
#include "app/WindowWrappers.h"
#include "macro/MacroRun.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "search/SearchMarks.h"
#include "text/CaretMove.h"
#include "text/CaretPlace.h"
#include "text/Clipboard.h"
#include "text/Edit.h"
#include "text/Rows.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "window/ColourMarkers.h"
#include "window/Folding.h"
#include "window/WindowServices.h"

namespace {

constexpr int kVersionNumber = 842;
constexpr char kUpdatePage[] = "https://www.orvande.example/vessa/update/";
constexpr int kCopyWordDelayMs = 100;
// Texts the window shows with these commands.
constexpr UINT kNoTagGeneratorText = 193;   // "Cannot execute tarntags.exe."
constexpr UINT kNoResidentText = 304;       // "Clipboard history can available if Vessa Editor is resident."

bool HasText(EditorInstance* instance) { return instance->doc.text.rows && instance->doc.text.store; }

void ShowStringMessage(EditorInstance* instance, UINT id) {
  char text[256] = "";
  LoadStringA(GetModuleHandleW(nullptr), id, text, sizeof text);
  ShowMessage(instance, text);
}

void FastCaret(EditorInstance* instance, int down) {
  TextView* v = &instance->caret;
  const int n = FastCaretRows(instance->view.geometry.visibleRows);
  if (down) CaretDown(v, n);
  else CaretUp(v, n);
}

void StepFont(EditorInstance* instance, int bigger) {
  const ConfigFields& c = instance->config.live.fields.config;
  const int tenths = c.more.FontPoint * 10 + c.more.FontDecimal;
  const int next = StepFontTenths(tenths, bigger);
  if (next == tenths) {
    instance->macroRun.lastResult = 0;
    return;
  }
  instance->program->applyViewFontSize(instance, next);
  instance->client.configChanged = 1;
}

// Delete line 2: the caret's line, or with the selection widened to whole lines, is
// selected and deleted as one edit.
void DeleteLineSelected(EditorInstance* instance) {
  CText* t = &instance->doc.text;
  uint32_t r0 = instance->caret.nRow, r1 = r0;
  int32_t c0, c1;
  if (instance->edit.selection) SelectionEnds(instance, &r0, &c0, &r1, &c1);
  LineStartRow(t, &r0);
  uint32_t end = r1;
  NextLineStartRow(t, &end);
  int32_t endColumn = 0;
  if (end > t->store->lastRow) {
    end = t->store->lastRow;
    const int32_t n = static_cast<int32_t>(RowLength(&t->store->rows[end]));
    endColumn = n >= 5 ? n - 5 : 0;
  }
  if (end == r0 && endColumn == 0) return;
  SelectRange(instance, r0, 0, end, endColumn);
  DeleteSelection(&instance->editing);
  SyncSelectionShown(instance);
}

void SetFoundHighlight(EditorInstance* instance, int mode) {
  SEARCH_STATE* search = instance->program->windowSearch(instance);
  if (!search) return;
  search->highlightOn = mode == 0 ? 0 : mode == 1 ? 1 : !search->highlightOn;
  UpdateFoundHighlight(search, 1);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void StartTagGenerator(EditorInstance* instance) {
  char folder[260];
  GetProgramFolder(folder);
  char line[400];
  // The folder is quoted: a program folder with a blank would otherwise start another file.
  snprintf(line, sizeof line, "\"%sTARNTAGS.EXE\" /C%u", folder,
           instance->doc.text.layout.codePage ? instance->doc.text.layout.codePage : 932u);
  if (StartEditorProcess(instance, line, SW_SHOWMINIMIZED, 0) < 32) ShowStringMessage(instance, kNoTagGeneratorText);
}

void CheckForNewVersion(EditorInstance* instance) {
  if (AppMessageBox(instance, instance->hwndFrame, "Push OK to check version.", nullptr,
                    MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
    return;
  WCHAR system[MAX_PATH], program[MAX_PATH];
  if (!GetSystemDirectoryW(system, MAX_PATH) || !GetModuleFileNameW(nullptr, program, MAX_PATH)) return;
  if (WCHAR* slash = wcsrchr(program, L'\\')) slash[1] = 0;
  WCHAR line[1400];
  _snwprintf(line, 1400, L"\"%ls\\wscript.exe\" \"%lsTarnwickTwvc.vbs\" \"Vessa Editor\" \"%d\" \"%hs\"", system, program,
             kVersionNumber, kUpdatePage);
  line[1399] = 0;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

void ShowClipboardHistoryPopup(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  HWND resident = env.Resident && env.ClipHistOn ? GetLiveResidentWindow(instance) : nullptr;
  if (!resident) {
    ShowStringMessage(instance, kNoResidentText);
    instance->macroRun.lastResult = 0;
    return;
  }
  PostMessageW(resident, WM_COMMAND, CMD_CLIPBOARD_HISTORY, 0);
}

void RegisterImeWord(EditorInstance* instance) {
  char text[256] = "";
  uint32_t r0, r1;
  int32_t c0, c1;
  if (instance->edit.selection == 1 && SelectionEnds(instance, &r0, &c0, &r1, &c1)) {
    if (r0 != r1 || c1 - c0 > 255) {
      ErrorBeep(instance);
      return;
    }
    CText* t = &instance->doc.text;
    if (EnsureLinePage(t->store, r0)) memcpy(text, RowBytes(t->store, r0) + c0, static_cast<size_t>(c1 - c0));
    text[c1 - c0] = 0;
    CancelSelectionNow(instance);
  }
  // The input method's dialog takes the word in the system's code page.
  char reading[1] = "";
  REGISTERWORDA entry = {};
  entry.lpReading = reading;
  entry.lpWord = text;
  ImmConfigureIMEA(GetKeyboardLayout(0), instance->hwndClient, IME_CONFIG_REGISTERWORD, &entry);
}

}  // namespace

int StepFontTenths(int d, int bigger) {
  if (bigger) {
    if (d < 150) return d + 5;
    if (d < 720) return (d + 10) / 10 * 10;
    return d;
  }
  if (d > 150) return (d - 10) / 10 * 10 + (d % 10 ? 10 : 0);
  if (d > 50) return d - 5;
  return d;
}

int FastCaretRows(int visibleRows) {
  const int n = visibleRows / 5 + 1;
  return n < 5 ? n : 5;
}

int LineNumberDigitClass(uint32_t n) {
  if (n < 1000) return 0;
  if (n < 10000) return 1;
  if (n < 100000) return 2;
  if (n < 1000000) return 3;
  if (n < 10000000) return 4;
  return 5;
}

int LineNumberMarginChars(uint32_t lines, int pageNumbers) {
  const int d = LineNumberDigitClass(lines);
  return d > 1 && !pageNumbers ? d + 4 : 5;
}

void SelectWord(EditorInstance* instance) {
  if (!HasText(instance)) return;
  TextView* v = &instance->caret;
  if (instance->edit.selection) CancelSelectionNow(instance);
  instance->input.wordOperation = 1;
  StepWordStartLeft(v);
  const uint32_t row = v->nRow;
  const int32_t start = v->nCol;
  StepWordEndRight(v);
  const uint32_t endRow = v->nRow;
  const int32_t end = v->nCol;
  instance->input.wordOperation = 0;
  MoveCaretTo(v, row, start, PLACE_SCROLL);
  if (endRow != row || end != start) SelectRange(instance, row, start, endRow, end);
}

void CopyWord(EditorInstance* instance, int count) {
  if (!HasText(instance)) return;
  TextView* v = &instance->caret;
  const uint32_t row = v->nRow;
  const int32_t col = v->nCol;
  MACRO_RUN_STATE* rs = instance->macroRunState;
  // Pressed again right after itself: the selection grows by the next word.
  const bool again = count == 0 && rs && rs->recentCommands[2] == CMD_COPY_WORD && instance->edit.selection == 1;
  const int steps = count > 0 ? count : 1;
  for (int i = 0; i < steps; i++) {
    uint32_t r0, r1;
    int32_t c0, c1;
    if (i == 0 && !again) {
      SelectWord(instance);
      continue;
    }
    if (!SelectionEnds(instance, &r0, &c0, &r1, &c1)) break;
    uint32_t lineEnd = r1;
    while (lineEnd < instance->doc.text.store->lastRow &&
           !(instance->doc.text.store->rows[lineEnd].flags & ROW_LINE_END))
      lineEnd++;
    MoveCaretTo(v, r1, c1, PLACE_SCROLL);
    instance->input.wordOperation = 1;
    StepWordEndRight(v);
    instance->input.wordOperation = 0;
    if (v->nRow > lineEnd) break;
    SelectRange(instance, r0, c0, v->nRow, v->nCol);
  }
  Sleep(kCopyWordDelayMs);
  CopyCommand(&instance->editing, &instance->clipHost, 0, 0);
  MoveCaretTo(v, row, col, PLACE_SCROLL);
}

int RunSmallCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_SELECT_WORD:
      SelectWord(instance);
      return 1;
    case CMD_CUT_WORD:
      SelectWord(instance);
      if (instance->edit.selection) CutCommand(&instance->editing);
      return 1;
    case CMD_COPY_WORD:
      CopyWord(instance, 0);
      return 1;
    case CMD_FAST_CURSOR_UP:
    case CMD_FAST_CURSOR_DOWN:
      FastCaret(instance, command == CMD_FAST_CURSOR_DOWN);
      return 1;
    case CMD_BIG_FONT:
    case CMD_SMALL_FONT:
      StepFont(instance, command == CMD_BIG_FONT);
      return 1;
    case CMD_DELETE_LINE_2:
      if (HasText(instance)) DeleteLineSelected(instance);
      return 1;
    case CMD_HIGHLIGHT_FOUND:
      SetFoundHighlight(instance, 2);
      return 1;
    case CMD_MAKE_TAGS:
      StartTagGenerator(instance);
      return 1;
    case CMD_VERSION_CHECK:
      CheckForNewVersion(instance);
      return 1;
    case CMD_CLIPBOARD_HISTORY:
      ShowClipboardHistoryPopup(instance);
      return 1;
    case CMD_KANJI_REGIST:
      RegisterImeWord(instance);
      return 1;
    case CMD_ABOUT:
      Unrecord(instance);
      ShowAboutBox(instance);
      return 1;
    default:
      return 0;
  }
}

int RunWindowCoreCommand(EditorInstance* instance, uint16_t command) {
  return RunSmallCommand(instance, command) || RunColorMarkerCommand(instance, command) ||
         RunFoldingCommand(instance, command);
}
