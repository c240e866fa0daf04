#include "window/SmallCommands.h"
#include "platform/CommandSend.h"
#include "bars/PaneHostWindow.h"

#include <windows.h>
#include <imm.h>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowWrappers.h"
#include "shell/KeyMacroRecord.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroRun.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "search/SearchMarks.h"
#include "draw/ViewScroll.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "edit/Convert.h"
#include "edit/Edit.h"
#include "edit/EditLines.h"
#include "text/Rows.h"
#include "window/DispatchSelection.h"
#include "markers/ColourMarkers.h"
#include "compare/FileCompare.h"
#include "window/Folding.h"
#include "window/ImeText.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "window/WindowServices.h"
#include "config/CommandNames.h"
#include "lists/Clist.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"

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
  ApplyViewFontSize(instance, next);
  instance->client.configChanged = 1;
}

// Delete line 2: the caret's line, or with the selection widened to whole lines, is
// selected and deleted as one edit.
void DeleteLineSelected(EditorInstance* instance) {
  EditState* e = EditingPart(instance);
  if (!e) return;
  if (IsSelectionActive(e, 0)) {
    // Every range of a multiple selection takes its whole lines, all in one undo step.
    if (SelectWholeLines(instance, 1)) DeleteAllRanges(e, 0);
    SyncSelectionShown(instance);
    return;
  }
  if (!SelectWholeLines(instance, 0)) return;
  DeleteSelection(e);
  SyncSelectionShown(instance);
}

void SetFoundHighlight(EditorInstance* instance, int mode) {
  SEARCH_STATE* search = WindowSearch(instance);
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
  RunCommandIn(resident, CMD_CLIPBOARD_HISTORY, COMMAND_QUEUED);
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

// The encoding menu: the reload encodings, the line ends and the BOM.
constexpr uint16_t kEncodingMenu[] = {
    CMD_RELOAD_AUTO,    CMD_ENC_SJIS,        CMD_ENC_EUC,      CMD_ENC_JIS,         CMD_ENC_UTF16,  CMD_ENC_UTF16BE,
    CMD_ENC_UTF8,       CMD_ENC_UTF7,        CMD_ENC_EUROPEAN, CMD_ENC_GB2312,      CMD_ENC_BIG5,   CMD_ENC_HANGUL,
    CMD_ENC_JOHAB,      CMD_ENC_EAST_EUROPE, CMD_ENC_BALTIC,   CMD_ENC_GREEK,       CMD_ENC_RUSSIAN, CMD_ENC_SYMBOL,
    CMD_ENC_TURKISH,    CMD_ENC_HEBREW,      CMD_ENC_ARABIC,   CMD_ENC_THAI,        CMD_ENC_VIETNAMESE,
    CMD_ENC_MACINTOSH,  CMD_ENC_OEM,         CMD_ENC_OTHER,    CMD_ENC_UTF32,       CMD_ENC_UTF32BE, 0,
    CMD_RETURN_CRLF,    CMD_RETURN_CR,       CMD_RETURN_LF,    0,                   CMD_BOM};

void ShowEncodingMenu(EditorInstance* instance, int atPoint, const POINT* point) {
  if (!instance->hwndFrame) return;
  ReclaimFocus(instance);
  HMENU menu = BuildEncodingMenu(instance->shared.link.helper);
  if (!menu) return;
  POINT p;
  if (atPoint && point) p = *point;
  else if (atPoint) GetCursorPos(&p);
  else {
    RECT frame;
    GetWindowRect(instance->hwndFrame, &frame);
    POINT left = {instance->view.leftMargin, 0};
    if (instance->hwndClient) ClientToScreen(instance->hwndClient, &left);
    p = {left.x, frame.top};
  }
  if (!atPoint) instance->menus.menuOpen = 1;
  TrackPopupMenu(menu, TPM_LEFTBUTTON, p.x, p.y, 0, instance->hwndFrame, nullptr);
  instance->menus.menuOpen = 0;
  DestroyMenu(menu);
}

void ToggleVerticalWriting(EditorInstance* instance) {
  ConfigFields& c = instance->config.live.fields.config;
  c.Tategaki[0] = c.Tategaki[0] ? 0 : 1;
  instance->client.configChanged = 1;
  // The fonts turn with the writing direction; the layout follows them.
  ApplyViewFontSize(instance, c.more.FontPoint * 10 + c.more.FontDecimal);
  RelayoutClient(instance, 0);
  // The text window keeps its size, so no WM_SIZE turns the view's frame (the axis of the
  // turn is the width left of the scroll bar, the ruler moves to the right edge) and the
  // frame's repaint does not reach the child: the rows would stay one bar's width to the
  // right, under the old horizontal picture, with a horizontal caret.
  ViewDrawState* view = &instance->view;
  if (view->textWindow) {
    SizeWindowView(instance, view->clientWidth, view->clientHeight);
    UpdateScrollBars(view);
    InvalidateRect(view->textWindow, nullptr, TRUE);
  }
  if (instance->caret.text) UpdateCaret(&instance->caret, 0);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_TATEGAKI);
  if (instance->hwndClient) SetFocus(instance->hwndClient);
}

void ToggleMultiColumn(EditorInstance* instance) {
  ConfigFields& c = instance->config.live.fields.config;
  c.more.Dangumi = static_cast<int16_t>(ToggledColumnCount(c.more.Dangumi));
  instance->client.configChanged = 1;
  RelayoutClient(instance, 0);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_MULTI_COLUMN);
}

}  // namespace

// The focus steps through the text window and the shown panes (outline, explorer,
// output); the text window is always one of them.
void SwitchPaneFocus(EditorInstance* instance, int backwards) {
  ListHost* lists = WindowListHost(instance);
  HWND slots[4] = {instance->hwndClient, lists && instance->config.live.fields.config.Outline ? ListOutlinePane(lists) : nullptr,
                   PaneHostVisible(instance, PANE_EXPLORER) ? PaneContentWindow(instance, PANE_EXPLORER) : nullptr,
                   PaneHostVisible(instance, PANE_OUTPUT) ? PaneContentWindow(instance, PANE_OUTPUT) : nullptr};
  for (HWND& w : slots)
    if (w && !IsWindowVisible(w)) w = nullptr;
  int at = 0;
  for (HWND focus = GetFocus(); focus; focus = (GetWindowLongPtrW(focus, GWL_STYLE) & WS_CHILD) ? GetParent(focus) : nullptr) {
    int found = -1;
    for (int i = 0; i < 4; ++i)
      if (slots[i] && slots[i] == focus) found = i;
    if (found >= 0) {
      at = found;
      break;
    }
  }
  for (int step = 1; step <= 3; ++step) {
    const int next = (at + (backwards ? 4 - step : step)) % 4;
    if (slots[next]) {
      SetFocus(slots[next]);
      return;
    }
  }
  if (slots[0]) SetFocus(slots[0]);
}

namespace {

// Case turned for the ASCII letters of bytes; double-byte characters are stepped over whole.
void InvertLetterCase(char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ++i;
    else if (b >= 'a' && b <= 'z') bytes[i] = static_cast<char>(b - 32);
    else if (b >= 'A' && b <= 'Z') bytes[i] = static_cast<char>(b + 32);
  }
}

void FixForgottenCapsLock(EditorInstance* instance) {
  CommandInputState* input = &instance->input;
  CText* t = &instance->doc.text;
  const TextView* v = &instance->caret;
  const int32_t startRow = input->capsLockRow, startColumn = instance->capsLockColumn;
  input->capsLockRow = -1;
  if (startRow < 0 || !HasText(instance)) return;
  const uint32_t row = static_cast<uint32_t>(startRow);
  const bool sameRow = v->nRow == row && v->nCol > startColumn;
  const bool nextRow = v->nRow == row + 1 && row <= t->store->lastRow && !(t->store->rows[row].flags & ROW_LINE_END);
  if (sameRow || nextRow) {
    // The typed run, case turned, goes back in as one edit.
    char run[2048];
    int n = 0;
    for (uint32_t r = row; r <= v->nRow && n < static_cast<int>(sizeof run) - 1; ++r) {
      if (!EnsureLinePage(t->store, r)) return;
      const int32_t from = r == row ? startColumn : 0;
      const int32_t to = r == v->nRow ? v->nCol : static_cast<int32_t>(RowLength(&t->store->rows[r]));
      for (int32_t c = from; c < to && n < static_cast<int>(sizeof run) - 1; ++c) run[n++] = RowBytes(t->store, r)[c];
    }
    run[n] = 0;
    InvertLetterCase(run, n);
    const uint32_t endRow = v->nRow;
    const int32_t endColumn = v->nCol;
    SelectRange(instance, row, startColumn, endRow, endColumn);
    ReplaceSelectionWithText(EditingPart(instance), run);
    SyncSelectionShown(instance);
  }
  if (GetKeyState(VK_CAPITAL) & 1) SendKeyEvent(VK_CAPITAL, 0);
}

}  // namespace

int SelectWholeLines(EditorInstance* instance, int multiRange) {
  CText* t = &instance->doc.text;
  if (!HasText(instance)) return 0;
  TextPageStore* s = t->store;
  const ClientPart* client = &instance->client;
  if (multiRange) {
    EditState* e = EditingPart(instance);
    if (e && IsSelectionActive(e, 0)) {
      const uint32_t limit = client->rangeEditState && instance->rangeEditRows.on ? instance->rangeEditRows.last : s->lastRow;
      const int kept = WidenRangesToLines(e, limit);
      if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
      return kept;
    }
  }
  uint32_t r0 = instance->caret.nRow, r1 = r0;
  int32_t c0 = instance->caret.nCol, c1 = c0;
  const bool had = instance->edit.selection && SelectionEnds(instance, &r0, &c0, &r1, &c1);
  uint32_t first = r0;
  LineStartRow(t, &first);
  uint32_t end = r1;
  int32_t endColumn = 0;
  // A selection that already ends where a line starts takes no more of the next line.
  if (!(had && c1 == 0 && r1 > first && IsLineStartRow(t, r1))) NextLineStartRow(t, &end);
  auto rowEnd = [&](uint32_t row) {
    const int32_t n = static_cast<int32_t>(RowLength(&s->rows[row]));
    return row == s->lastRow ? (n >= 5 ? n - 5 : 0) : n;
  };
  if (client->rangeEditState && client->rangeLastRow >= first && end > client->rangeLastRow &&
      client->rangeLastRow <= s->lastRow) {
    end = client->rangeLastRow;
    endColumn = rowEnd(end);
  }
  if (end > s->lastRow) {
    end = s->lastRow;
    endColumn = rowEnd(end);
  }
  if (end == first && endColumn == 0) return 0;
  MoveCaretTo(&instance->caret, end, endColumn, PLACE_SCROLL);
  SelectRange(instance, first, 0, end, endColumn);
  return 1;
}

int ReplaceInLine(EditorInstance* instance, uint32_t row, int32_t offset, int32_t length, const char* text,
                  int32_t textLength, int afterIndent) {
  EditState* e = EditingPart(instance);
  if (!e || !HasText(instance)) return 0;
  if (instance->edit.selection) CancelSelectionNow(instance);
  const int ok = ReplaceInLogicalLine(e, row, offset, length, text, textLength, afterIndent);
  SyncSelectionShown(instance);
  return ok;
}

int ToggledColumnCount(int columns) {
  if (columns > 1) return -columns;
  if (columns < 0) return -columns;
  return 2;
}

HMENU BuildEncodingMenu(const TarnwickSharedMem* names) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (uint16_t command : kEncodingMenu) {
    if (!command) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const char* text = CommandNameText(names, command, 0);
    AppendMenuA(menu, MF_STRING, command, text ? text : "");
  }
  return menu;
}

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
      // The key macro keeps the copy-word item (counted when the command repeats) in place
      // of the command's own.
      Unrecord(instance);
      if (MACRO_RUN_STATE* recorder = WindowRecorder(instance)) RecordCopyWord(recorder);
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
    case CMD_ENCODING:
      ShowEncodingMenu(instance, 0, nullptr);
      return 1;
    case CMD_TATEGAKI:
      ToggleVerticalWriting(instance);
      return 1;
    case CMD_MULTI_COLUMN:
      ToggleMultiColumn(instance);
      return 1;
    case CMD_SWITCH_PANE_FOCUS:
    case CMD_SWITCH_PANE_FOCUS_BACK:
      SwitchPaneFocus(instance, command == CMD_SWITCH_PANE_FOCUS_BACK);
      return 1;
    case CMD_RECONVERT:
      ReconvertCommand(instance);
      return 1;
    case CMD_RESUME_CAPSLOCK:
      FixForgottenCapsLock(instance);
      return 1;
    case CMD_ABOUT:
      Unrecord(instance);
      ShowAboutBox(instance);
      return 1;
    case CMD_REGIST_NO_SPLIT_WORD:
      if (EditState* e = EditingPart(instance)) {
        RegisterNoDivideWord(e, &instance->clipHost, instance->hwndClient);
        AdjustWindowForNumberWidth(instance);
        UpdateScrollBarsAndHBar(instance);
      }
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}

int RunWindowCoreCommand(EditorInstance* instance, uint16_t command) {
  for (int (*family)(EditorInstance*, uint16_t) :
       {RunSmallCommand, RunCompareWalkCommand, RunColorMarkerCommand, RunFoldingCommand}) {
    const int answer = family(instance, command);
    if (answer != COMMAND_NOT_MINE) return answer;
  }
  return COMMAND_NOT_MINE;
}
