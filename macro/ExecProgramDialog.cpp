#include "macro/ExecProgramDialog.h"

#include <commdlg.h>
#include <shlobj.h>
#include <string.h>
#include <wchar.h>

#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"
#include "platform/MessageBoxHook.h"
#include "platform/ModalDialog.h"

namespace {

constexpr const char* kKey = "ExecProgramDlg";

// --- control ids ------------------------------------------------------------------------
enum : int {
  ID_COMMAND = 509, ID_CHOOSE_PROGRAM = 510, ID_PANEL = 1944, ID_DETAIL = 1936, ID_DETAIL_TEXT = 1950,
  ID_IN = 1932, ID_IN_COMBO = 1948, ID_IN_BROWSE = 1949,
  ID_OUT = 1933, ID_OUT_COMBO = 1169, ID_OUT_BROWSE = 1499, ID_OUT_ADD = 1951,
  ID_ERR = 1934, ID_ERR_COMBO = 1168, ID_ERR_BROWSE = 1500, ID_ERR_ADD = 1952,
  ID_FOLDER = 1947, ID_FOLDER_COMBO = 1940, ID_FOLDER_BROWSE = 1773,
  ID_SHOW_TEXT = 1942, ID_SHOW_AUTO = 1943, ID_SHOW_ON = 1938, ID_SHOW_OFF = 1939,
  ID_NO_DRAW = 1956, ID_ENCODING = 1978, ID_ENCODING_LIST = 2001, ID_NOTE = 1498,
  ID_HELP = 339, ID_OPTION = 1523, ID_FRAME_CLOSED = 1945, ID_FRAME_OPEN = 1946,
};

constexpr int kPanelControls[] = {ID_PANEL, ID_DETAIL, ID_DETAIL_TEXT, ID_IN, ID_IN_COMBO, ID_IN_BROWSE, ID_OUT,
                                  ID_OUT_COMBO, ID_OUT_BROWSE, ID_OUT_ADD, ID_ERR, ID_ERR_COMBO, ID_ERR_BROWSE,
                                  ID_ERR_ADD, ID_FOLDER, ID_FOLDER_COMBO, ID_FOLDER_BROWSE, ID_SHOW_TEXT,
                                  ID_SHOW_AUTO, ID_SHOW_ON, ID_SHOW_OFF, ID_NO_DRAW, ID_ENCODING, ID_ENCODING_LIST};
// Below the panel: they move when it opens or closes.
constexpr int kButtons[] = {IDOK, IDCANCEL, ID_HELP, ID_OPTION};
// They widen with the dialog; the small buttons beside them follow its right edge.
constexpr int kWidening[] = {ID_COMMAND, ID_IN_COMBO, ID_OUT_COMBO, ID_ERR_COMBO, ID_FOLDER_COMBO, ID_NOTE, ID_PANEL};
constexpr int kRightEdge[] = {ID_CHOOSE_PROGRAM, ID_IN_BROWSE, ID_OUT_BROWSE, ID_OUT_ADD,
                              ID_ERR_BROWSE, ID_ERR_ADD, ID_FOLDER_BROWSE, ID_OPTION};

// --- the lists and the kinds their items stand for -----------------------------------------
const wchar_t* const kInputItems[] = {L"(Auto)", L"(current content)", L"(selection content)"};
const uint32_t kInputKinds[] = {RUN_IN_AUTO, RUN_IN_DOCUMENT, RUN_IN_SELECTION};
const wchar_t* const kOutputItems[] = {L"(Auto)", L"(new)", L"(insert)", L"(replace selection)", L"(output pane)"};
const uint32_t kOutputKinds[] = {RUN_OUT_AUTO, RUN_OUT_NEW_WINDOW, RUN_OUT_CARET, RUN_OUT_SELECTION, RUN_OUT_PANE};
const wchar_t* const kFolderItems[] = {L"(current folder)", L"(same as exe file)"};
const uint32_t kFolderKinds[] = {EXEC_FOLDER_CURRENT, EXEC_FOLDER_PROGRAM};
constexpr const wchar_t* kSameAsOutput = L"(same as std-out)";
// The error list's modes: standard output checked with a list item, checked with a file,
// not checked.
enum ErrorListMode { ERR_SAME_ONLY = 0, ERR_SAME_AND_PLACES = 1, ERR_AUTO_AND_PLACES = 2 };

// The forms of the console redirection that the detail mode does not take apart.
const char* const kConsoleForms[] = {">con", "<con", ">CON", "<CON", "> con", "< con", "> CON", "< CON"};

struct ExecDialog {
  RunState* rs;
  EXEC_PROGRAM_OPTIONS* history;   // kExecHistoryEntries
  EXEC_PROGRAM_OPTIONS chosen;     // what OK runs
  EXEC_DIALOG_LAYOUT layout;
  int errorMode;
  int panelOpen;
  int fixedHeight;                 // the window's height in the current panel state
  int minWidth;
  int lastWidth;                   // client width the controls were laid out for
  UINT privateMessage;
  wchar_t note[128];
};

// --- small helpers -------------------------------------------------------------------------

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on); }

void FillList(HWND combo, const wchar_t* const* items, int count) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
}

// The list item the combo box shows, or -1 when it holds typed text (or nothing).
int ListItemShown(HWND combo) {
  wchar_t text[262];
  GetWindowTextW(combo, text, 262);
  if (!text[0]) return -1;
  const LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found == CB_ERR) return -1;
  wchar_t item[262] = L"";
  if (SendMessageW(combo, CB_GETLBTEXTLEN, found, 0) < 262) SendMessageW(combo, CB_GETLBTEXT, found, reinterpret_cast<LPARAM>(item));
  return wcscmp(item, text) == 0 ? static_cast<int>(found) : -1;
}

bool HoldsTypedText(HWND combo) {
  return ListItemShown(combo) < 0 && GetWindowTextLengthW(combo) > 0;
}

void SelectItem(HWND combo, int index) {
  SendMessageW(combo, CB_SETCURSEL, index, 0);
  if (index < 0) SetWindowTextW(combo, L"");
}

void PutTypedText(HWND combo, const wchar_t* text) {
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextW(combo, text);
}

bool HasConsoleForm(const char* commandLine) {
  for (const char* form : kConsoleForms)
    if (strstr(commandLine, form)) return true;
  return false;
}

void CommandText(HWND d, char* out, int capacity) {
  wchar_t wide[521];
  GetDlgItemTextW(d, ID_COMMAND, wide, 519);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, out, capacity, nullptr, nullptr);
  out[capacity - 1] = 0;
}

bool AsciiEqualNoCase(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// --- enabling -------------------------------------------------------------------------------

int ErrorModeFor(HWND d) {
  if (!Checked(d, ID_OUT)) return ERR_AUTO_AND_PLACES;
  return HoldsTypedText(GetDlgItem(d, ID_OUT_COMBO)) ? ERR_SAME_AND_PLACES : ERR_SAME_ONLY;
}

void FillErrorList(HWND d, int mode) {
  HWND combo = GetDlgItem(d, ID_ERR_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode == ERR_AUTO_AND_PLACES ? L"(Auto)" : kSameAsOutput));
  if (mode != ERR_SAME_ONLY)
    for (int i = 1; i < 5; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kOutputItems[i]));
}

// A checked stream whose combo box shows a list item (not a file).
bool StreamUsesList(HWND d, int check, int combo) {
  return Checked(d, check) && ListItemShown(GetDlgItem(d, combo)) >= 0;
}

void UpdateEncodingNote(HWND d, ExecDialog* x);

void UpdateExecProgramControls(HWND d, ExecDialog* x) {
  const bool detail = Checked(d, ID_DETAIL);
  for (int id : {ID_DETAIL_TEXT, ID_IN, ID_OUT, ID_ERR, ID_FOLDER, ID_SHOW_TEXT, ID_SHOW_AUTO, ID_SHOW_ON, ID_SHOW_OFF})
    Enable(d, id, detail);
  const struct { int check, combo, browse, add; } streams[] = {
      {ID_IN, ID_IN_COMBO, ID_IN_BROWSE, 0},
      {ID_OUT, ID_OUT_COMBO, ID_OUT_BROWSE, ID_OUT_ADD},
      {ID_ERR, ID_ERR_COMBO, ID_ERR_BROWSE, ID_ERR_ADD}};
  const int mode = ErrorModeFor(d);
  if (mode != x->errorMode) {
    HWND combo = GetDlgItem(d, ID_ERR_COMBO);
    wchar_t typed[262] = L"";
    const bool keepTyped = HoldsTypedText(combo);
    if (keepTyped) GetWindowTextW(combo, typed, 262);
    FillErrorList(d, mode);
    if (keepTyped) PutTypedText(combo, typed);
    else SelectItem(combo, 0);
    x->errorMode = mode;
  }
  for (const auto& s : streams) {
    const bool on = detail && Checked(d, s.check);
    Enable(d, s.combo, on);
    const bool file = on && HoldsTypedText(GetDlgItem(d, s.combo));
    Enable(d, s.browse, on);
    if (s.add) Enable(d, s.add, file);
  }
  const bool folder = detail && Checked(d, ID_FOLDER);
  Enable(d, ID_FOLDER_COMBO, folder);
  Enable(d, ID_FOLDER_BROWSE, folder);
  const bool outList = StreamUsesList(d, ID_OUT, ID_OUT_COMBO);
  const bool errList = StreamUsesList(d, ID_ERR, ID_ERR_COMBO);
  Enable(d, ID_NO_DRAW, detail && (outList || errList));
  const bool encoding = detail && (outList || errList || StreamUsesList(d, ID_IN, ID_IN_COMBO));
  Enable(d, ID_ENCODING, encoding);
  Enable(d, ID_ENCODING_LIST, encoding && Checked(d, ID_ENCODING));
  UpdateEncodingNote(d, x);
}

// The note says that console text is converted between the document's encoding and the
// one the program is taken to use.
void UpdateEncodingNote(HWND d, ExecDialog* x) {
  const bool detailShown = x->panelOpen && Checked(d, ID_DETAIL);
  int target = 1;
  const wchar_t* targetName = L"Shift-JIS";
  if (detailShown && Checked(d, ID_ENCODING)) {
    const bool utf8 = SendDlgItemMessageW(d, ID_ENCODING_LIST, CB_GETCURSEL, 0, 0) == 1;
    target = utf8 ? RUN_ENC_UTF8 : RUN_ENC_UTF16LE;
    targetName = utf8 ? L"Unicode(UTF-8)" : L"Unicode(UTF-16)";
  }
  bool show = false;
  if (x->rs->host->documentEncoding != target) {
    if (detailShown) {
      show = StreamUsesList(d, ID_IN, ID_IN_COMBO) || StreamUsesList(d, ID_OUT, ID_OUT_COMBO) ||
             StreamUsesList(d, ID_ERR, ID_ERR_COMBO);
    } else {
      char command[1040];
      CommandText(d, command, sizeof command);
      show = HasConsoleForm(command);
    }
  }
  _snwprintf(x->note, 127, L"%lsis convert to %ls", detailShown ? L"STDIN/OUT " : L" <con >con ", targetName);
  x->note[127] = 0;
  ShowWindow(GetDlgItem(d, ID_NOTE), show ? SW_SHOWNA : SW_HIDE);
  InvalidateRect(GetDlgItem(d, ID_NOTE), nullptr, TRUE);
}

// --- from a history entry to the controls and back --------------------------------------------

int IndexOfKind(const uint32_t* kinds, int count, uint32_t kind) {
  for (int i = 0; i < count; ++i)
    if (kinds[i] == kind) return i;
  return 0;
}

void FillExecProgramControls(HWND d, ExecDialog* x, const EXEC_PROGRAM_OPTIONS* e) {
  Check(d, ID_DETAIL, (e->flags & EXEC_DETAIL_MASK) != 0);
  const uint32_t in = e->input & 0xF;
  Check(d, ID_IN, in != 0);
  if (in == RUN_IN_FILE) PutTypedText(GetDlgItem(d, ID_IN_COMBO), e->inputFile);
  else SelectItem(GetDlgItem(d, ID_IN_COMBO), IndexOfKind(kInputKinds, 3, in));

  auto stream = [&](int check, int combo, int add, uint32_t kind, const wchar_t* file, bool error) {
    Check(d, check, kind != 0);
    Check(d, add, kind == RUN_OUT_APPEND);
    HWND c = GetDlgItem(d, combo);
    if (kind == RUN_OUT_FILE || kind == RUN_OUT_APPEND) {
      PutTypedText(c, file);
      return;
    }
    int index = 0;
    if (kind == RUN_OUT_PANE || kind == RUN_OUT_PANE_APPEND) index = 4;
    else index = IndexOfKind(kOutputKinds, 5, kind);
    // The error list shows only its first item while standard output goes to a list item.
    if (error && x->errorMode == ERR_SAME_ONLY) index = 0;
    SelectItem(c, index);
  };
  stream(ID_OUT, ID_OUT_COMBO, ID_OUT_ADD, e->output & 0xF, e->outputFile, false);
  UpdateExecProgramControls(d, x);
  stream(ID_ERR, ID_ERR_COMBO, ID_ERR_ADD, e->error & 0xF, e->errorFile, true);

  const uint32_t folder = (e->flags >> EXEC_FOLDER_SHIFT) & 0xF;
  Check(d, ID_FOLDER, folder != 0);
  if (folder == EXEC_FOLDER_NAMED) PutTypedText(GetDlgItem(d, ID_FOLDER_COMBO), e->folder);
  else SelectItem(GetDlgItem(d, ID_FOLDER_COMBO), folder == EXEC_FOLDER_PROGRAM ? 1 : 0);

  const uint32_t show = (e->flags >> EXEC_SHOW_SHIFT) & 0xF;
  CheckRadioButton(d, ID_SHOW_ON, ID_SHOW_AUTO, show == 1 ? ID_SHOW_ON : show == 2 ? ID_SHOW_OFF : ID_SHOW_AUTO);
  Check(d, ID_NO_DRAW, (e->flags & EXEC_NO_REDRAW_MASK) != 0);
  const uint32_t encoding = (e->input >> EXEC_ENCODING_SHIFT) & 0xFF;
  Check(d, ID_ENCODING, encoding == RUN_ENC_UTF16LE || encoding == RUN_ENC_UTF8);
  SendDlgItemMessageW(d, ID_ENCODING_LIST, CB_SETCURSEL, encoding == RUN_ENC_UTF8 ? 1 : 0, 0);
  UpdateExecProgramControls(d, x);
}

// A checked stream's kind and file from its combo box; an empty typed name is no
// redirection.
uint32_t StreamKind(HWND d, int check, int combo, int add, const uint32_t* kinds, uint32_t fileKind, wchar_t* file) {
  if (!Checked(d, check)) return 0;
  HWND c = GetDlgItem(d, combo);
  const int item = ListItemShown(c);
  if (item >= 0) return kinds[item];
  GetWindowTextW(c, file, 260);
  if (!file[0]) return 0;
  return add && Checked(d, add) ? RUN_OUT_APPEND : fileKind;
}

void ReadControls(HWND d, ExecDialog* x, EXEC_PROGRAM_OPTIONS* o) {
  memset(o, 0, sizeof *o);
  GetDlgItemTextW(d, ID_COMMAND, o->commandLine, 519);
  if (Checked(d, ID_DETAIL)) o->flags |= 1;
  o->input = StreamKind(d, ID_IN, ID_IN_COMBO, 0, kInputKinds, RUN_IN_FILE, o->inputFile);
  o->output = StreamKind(d, ID_OUT, ID_OUT_COMBO, ID_OUT_ADD, kOutputKinds, RUN_OUT_FILE, o->outputFile);
  // The error list's first item is "(Auto)" or "(same as std-out)", kind 1 both.
  o->error = StreamKind(d, ID_ERR, ID_ERR_COMBO, ID_ERR_ADD, kOutputKinds, RUN_OUT_FILE, o->errorFile);
  if (o->input != RUN_IN_FILE) o->inputFile[0] = 0;
  if (o->output != RUN_OUT_FILE && o->output != RUN_OUT_APPEND) o->outputFile[0] = 0;
  if (o->error != RUN_OUT_FILE && o->error != RUN_OUT_APPEND) o->errorFile[0] = 0;
  uint32_t folder = StreamKind(d, ID_FOLDER, ID_FOLDER_COMBO, 0, kFolderKinds, EXEC_FOLDER_NAMED, o->folder);
  if (folder != EXEC_FOLDER_NAMED) o->folder[0] = 0;
  o->flags |= folder << EXEC_FOLDER_SHIFT;
  const uint32_t show = Checked(d, ID_SHOW_ON) ? 1 : Checked(d, ID_SHOW_OFF) ? 2 : 0;
  o->flags |= show << EXEC_SHOW_SHIFT;
  if (Checked(d, ID_NO_DRAW)) o->flags |= 1u << 12;
  if (Checked(d, ID_ENCODING)) {
    const bool utf8 = SendDlgItemMessageW(d, ID_ENCODING_LIST, CB_GETCURSEL, 0, 0) == 1;
    o->input |= static_cast<uint32_t>(utf8 ? RUN_ENC_UTF8 : RUN_ENC_UTF16LE) << EXEC_ENCODING_SHIFT;
  }
  (void)x;
}

// --- the options panel and the width-only sizing ---------------------------------------------

int FrameBottom(HWND d, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(d, id), &r);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
  return r.bottom;
}

void MoveControl(HWND d, int id, int dx, int dy, int dw) {
  HWND c = GetDlgItem(d, id);
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(c, nullptr, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowExecProgramOptions(HWND d, ExecDialog* x) {
  for (int id : kPanelControls) ShowWindow(GetDlgItem(d, id), x->panelOpen ? SW_SHOWNA : SW_HIDE);
  RECT client;
  GetClientRect(d, &client);
  const int height = FrameBottom(d, x->panelOpen ? ID_FRAME_OPEN : ID_FRAME_CLOSED);
  const int dy = height - client.bottom;
  for (int id : kButtons) MoveControl(d, id, 0, dy, 0);
  RECT window;
  GetWindowRect(d, &window);
  x->fixedHeight = window.bottom - window.top + dy;
  SetWindowPos(d, nullptr, 0, 0, window.right - window.left, x->fixedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemTextW(d, ID_OPTION, x->panelOpen ? L"Op&tion <<" : L"Op&tion >>");
  if (x->panelOpen) x->layout.option |= 1;
  else x->layout.option &= ~1u;
}

void WidenControls(HWND d, ExecDialog* x) {
  RECT client;
  GetClientRect(d, &client);
  const int dw = client.right - x->lastWidth;
  if (!dw) return;
  for (int id : kWidening) MoveControl(d, id, 0, 0, dw);
  for (int id : kRightEdge) MoveControl(d, id, dw, 0, 0);
  x->lastWidth = client.right;
  InvalidateRect(d, nullptr, TRUE);
}

// --- choosing files and folders ------------------------------------------------------------

bool ChooseFile(HWND d, const wchar_t* filter, wchar_t* path) {
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = d;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  ofn.nMaxFile = 260;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return GetOpenFileNameW(&ofn) != 0;
}

int CALLBACK BrowseStart(HWND window, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

typedef PIDLIST_ABSOLUTE(WINAPI* BrowseFn)(LPBROWSEINFOW);
typedef BOOL(WINAPI* PathFn)(PCIDLIST_ABSOLUTE, LPWSTR);

bool ChooseFolder(HWND d, wchar_t* path) {
  HMODULE shell = GetModuleHandleW(L"shell32.dll");
  if (!shell) shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto browse = shell ? reinterpret_cast<BrowseFn>(GetProcAddress(shell, "SHBrowseForFolderW")) : nullptr;
  auto toPath = shell ? reinterpret_cast<PathFn>(GetProcAddress(shell, "SHGetPathFromIDListW")) : nullptr;
  if (!browse || !toPath) return false;
  // The browser starts in the folder box's folder, which it reads as the current folder.
  wchar_t kept[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, kept);
  if (path[0]) SetCurrentDirectoryW(path);
  BROWSEINFOW bi = {};
  bi.hwndOwner = d;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseStart;
  bi.lParam = reinterpret_cast<LPARAM>(path);
  PIDLIST_ABSOLUTE chosen = browse(&bi);
  if (kept[0]) SetCurrentDirectoryW(kept);
  if (!chosen) return false;
  wchar_t folder[MAX_PATH];
  const bool ok = toPath(chosen, folder) != 0;
  CoTaskMemFree(chosen);
  if (ok) lstrcpynW(path, folder, 260);
  return ok;
}

void BrowseStream(HWND d, ExecDialog* x, int combo) {
  wchar_t path[260] = L"";
  if (!ChooseFile(d, L"*.*\0*.*\0", path)) return;
  PutTypedText(GetDlgItem(d, combo), path);
  SetFocus(GetDlgItem(d, combo));
  UpdateExecProgramControls(d, x);
}

// --- the dialog -------------------------------------------------------------------------------

void InitDialog(HWND d, ExecDialog* x) {
  SendDlgItemMessageW(d, ID_COMMAND, CB_LIMITTEXT, 520, 0);
  for (int id : {ID_IN_COMBO, ID_OUT_COMBO, ID_ERR_COMBO, ID_FOLDER_COMBO}) SendDlgItemMessageW(d, id, CB_LIMITTEXT, 260, 0);
  LoadExecProgramHistory(x->rs, &x->layout, x->history);
  RECT window, client;
  GetWindowRect(d, &window);
  GetClientRect(d, &client);
  x->minWidth = window.right - window.left;
  x->lastWidth = client.right;
  x->panelOpen = x->layout.option & 1;
  for (int i = 0; i < kExecHistoryEntries; ++i)
    if (x->history[i].commandLine[0])
      SendDlgItemMessageW(d, ID_COMMAND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(x->history[i].commandLine));
  FillList(GetDlgItem(d, ID_IN_COMBO), kInputItems, 3);
  FillList(GetDlgItem(d, ID_OUT_COMBO), kOutputItems, 5);
  FillList(GetDlgItem(d, ID_FOLDER_COMBO), kFolderItems, 2);
  FillErrorList(d, ERR_SAME_ONLY);
  x->errorMode = ERR_SAME_ONLY;
  for (int id : {ID_IN_COMBO, ID_OUT_COMBO, ID_ERR_COMBO, ID_FOLDER_COMBO}) SelectItem(GetDlgItem(d, id), 0);
  CheckRadioButton(d, ID_SHOW_ON, ID_SHOW_AUTO, ID_SHOW_AUTO);
  HWND list = GetDlgItem(d, ID_ENCODING_LIST);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Unicode(UTF-16)"));
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Unicode(UTF-8)"));
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  SetDlgItemTextW(d, ID_ENCODING, L"E&ncoding");
  ShowExecProgramOptions(d, x);
  if (x->layout.cx > x->minWidth) {
    SetWindowPos(d, nullptr, 0, 0, x->layout.cx, x->fixedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WidenControls(d, x);
  }
  FillExecProgramControls(d, x, &x->history[0]);
  SendDlgItemMessageW(d, ID_COMMAND, CB_SETCURSEL, 0, 0);
  UpdateEncodingNote(d, x);
}

bool Accept(HWND d, ExecDialog* x) {
  RunHost* host = x->rs->host;
  char command[1040];
  CommandText(d, command, sizeof command);
  if (Checked(d, ID_DETAIL) && HasConsoleForm(command)) {
    const char* text = "<con >con is disabled at specified detail.\nAre you sure?";
    const UINT flags = MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION;
    const int answer = host->messageBox ? host->messageBox(host, text, nullptr, flags) : PlatformMessageBoxA(d, text, nullptr, flags);
    if (answer != IDYES) return false;
  }
  ReadControls(d, x, &x->chosen);
  PutExecHistoryFirst(x->history, &x->chosen);
  if (host->addProgramHistory) host->addProgramHistory(host, command);
  SaveExecProgramHistory(nullptr, x->history);
  return true;
}

void SaveLayout(HWND d, ExecDialog* x) {
  RECT r;
  GetWindowRect(d, &r);
  x->layout.cx = r.right - r.left;
  x->layout.cy = r.bottom - r.top;
  SaveExecProgramHistory(&x->layout, nullptr);
}

void DrawNote(ExecDialog* x, const DRAWITEMSTRUCT* item) {
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(item->hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item->hwndItem, WM_GETFONT, 0, 0)));
  RECT r = item->rcItem;
  DrawTextW(item->hDC, x->note, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(item->hDC, old);
}

void Command(HWND d, ExecDialog* x, int id, int code) {
  switch (id) {
    case IDOK:
      if (Accept(d, x)) EndDialog(d, IDOK);
      return;
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return;
    case ID_OPTION:
      x->panelOpen = !x->panelOpen;
      ShowExecProgramOptions(d, x);
      UpdateExecProgramControls(d, x);
      return;
    case ID_COMMAND:
      if (code == CBN_SELCHANGE || code == CBN_CLOSEUP) {
        const LRESULT n = SendDlgItemMessageW(d, ID_COMMAND, CB_GETCURSEL, 0, 0);
        if (n >= 0 && n < kExecHistoryEntries) {
          // The list holds the history's non-empty entries in order.
          int seen = -1;
          for (int i = 0; i < kExecHistoryEntries; ++i)
            if (x->history[i].commandLine[0] && ++seen == n) {
              FillExecProgramControls(d, x, &x->history[i]);
              break;
            }
        }
      }
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_CLOSEUP) UpdateEncodingNote(d, x);
      return;
    case ID_CHOOSE_PROGRAM: {
      wchar_t path[260] = L"";
      if (ChooseFile(d, L"*.EXE\0*.EXE\0", path)) SetDlgItemTextW(d, ID_COMMAND, path);
      UpdateEncodingNote(d, x);
      return;
    }
    case ID_IN_BROWSE: BrowseStream(d, x, ID_IN_COMBO); return;
    case ID_OUT_BROWSE: BrowseStream(d, x, ID_OUT_COMBO); return;
    case ID_ERR_BROWSE: BrowseStream(d, x, ID_ERR_COMBO); return;
    case ID_FOLDER_BROWSE: {
      wchar_t path[260] = L"";
      GetDlgItemTextW(d, ID_FOLDER_COMBO, path, 260);
      if (ChooseFolder(d, path)) PutTypedText(GetDlgItem(d, ID_FOLDER_COMBO), path);
      UpdateExecProgramControls(d, x);
      return;
    }
    case ID_OUT_COMBO:
    case ID_ERR_COMBO:
    case ID_IN_COMBO:
    case ID_FOLDER_COMBO:
      // The combo box's text settles only after the notification: look again then.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_CLOSEUP) PostMessageW(d, x->privateMessage, 0, 0);
      return;
    case ID_DETAIL: case ID_IN: case ID_OUT: case ID_ERR: case ID_FOLDER: case ID_ENCODING: case ID_OUT_ADD:
    case ID_ERR_ADD:
      UpdateExecProgramControls(d, x);
      return;
    case ID_ENCODING_LIST:
      if (code == CBN_SELCHANGE) UpdateExecProgramControls(d, x);
      return;
    default:
      return;
  }
}

INT_PTR CALLBACK ExecProgramDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* x = reinterpret_cast<ExecDialog*>(GetWindowLongPtrW(d, DWLP_USER));
  if (message == WM_INITDIALOG) {
    x = reinterpret_cast<ExecDialog*>(lParam);
    SetWindowLongPtrW(d, DWLP_USER, lParam);
    InitDialog(d, x);
    return TRUE;
  }
  if (!x) return FALSE;
  if (message == x->privateMessage) {
    UpdateExecProgramControls(d, x);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      Command(d, x, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      if (wParam != ID_NOTE) return FALSE;
      DrawNote(x, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (x->fixedHeight) {
        info->ptMinTrackSize.x = x->minWidth;
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = x->fixedHeight;
      }
      return TRUE;
    }
    case WM_NCHITTEST:
      return DlgLayoutHitTestHorizontal(d, lParam);
    case WM_SIZE:
      if (x->lastWidth) WidenControls(d, x);
      return TRUE;
    case WM_DESTROY:
      SaveLayout(d, x);
      return FALSE;
    default:
      return FALSE;
  }
}

void PutText(uint8_t*& out, const wchar_t* text, int units) {
  int n = 0;
  while (n < units && text[n]) ++n;
  memcpy(out, text, n * sizeof(wchar_t));
  out += n * sizeof(wchar_t);
  *out++ = 0;
  *out++ = 0;
}

bool TakeText(const uint8_t*& p, const uint8_t* end, wchar_t* text, int units) {
  int n = 0;
  while (p + 2 <= end) {
    const wchar_t c = static_cast<wchar_t>(p[0] | (p[1] << 8));
    p += 2;
    if (!c) return true;
    if (n < units - 1) text[n++] = c;
  }
  return false;
}

void ValueName(char* name, int n) {
  name[0] = '0';
  name[1] = static_cast<char>('0' + n);
  name[2] = 0;
}

}  // namespace

int PackExecHistoryEntry(const EXEC_PROGRAM_OPTIONS* e, uint8_t* out) {
  uint8_t* p = out;
  memcpy(p, &e->flags, 16);
  p += 16;
  PutText(p, e->commandLine, 519);
  PutText(p, e->inputFile, 259);
  PutText(p, e->outputFile, 259);
  PutText(p, e->errorFile, 259);
  PutText(p, e->folder, 259);
  *p++ = 0;
  *p++ = 0;
  return static_cast<int>(p - out);
}

int UnpackExecHistoryEntry(const uint8_t* data, int size, EXEC_PROGRAM_OPTIONS* e) {
  memset(e, 0, sizeof *e);
  if (size < 16) return 0;
  memcpy(&e->flags, data, 16);
  const uint8_t* p = data + 16;
  const uint8_t* end = data + size;
  TakeText(p, end, e->commandLine, 520) && TakeText(p, end, e->inputFile, 260) &&
      TakeText(p, end, e->outputFile, 260) && TakeText(p, end, e->errorFile, 260) && TakeText(p, end, e->folder, 260);
  return 1;
}

void PutExecHistoryFirst(EXEC_PROGRAM_OPTIONS* history, const EXEC_PROGRAM_OPTIONS* entry) {
  int moved = kExecHistoryEntries - 1;
  for (int i = 0; i < kExecHistoryEntries; ++i)
    if (history[i].commandLine[0] && AsciiEqualNoCase(history[i].commandLine, entry->commandLine)) {
      moved = i;
      break;
    }
  memmove(&history[1], &history[0], sizeof(EXEC_PROGRAM_OPTIONS) * moved);
  history[0] = *entry;
}

int LoadExecProgramHistory(RunState* rs, EXEC_DIALOG_LAYOUT* layout, EXEC_PROGRAM_OPTIONS* history) {
  HKEY key = OpenSettingsKey(kKey, 0);
  if (layout) {
    layout->cx = static_cast<int32_t>(ReadSettingDwordOr0(key, "CX"));
    layout->cy = static_cast<int32_t>(ReadSettingDwordOr0(key, "CY"));
    layout->option = ReadSettingDwordOr0(key, "Option");
  }
  int filled = 0;
  if (history) {
    memset(history, 0, sizeof(EXEC_PROGRAM_OPTIONS) * kExecHistoryEntries);
    uint8_t* raw = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, sizeof(EXEC_PROGRAM_OPTIONS)));
    bool anyRead = false;
    for (int n = 0; raw && n < kExecHistoryEntries; ++n) {
      char name[3];
      ValueName(name, n);
      memset(raw, 0, sizeof(EXEC_PROGRAM_OPTIONS));
      int size = 0;
      if (!key || !ReadSettingBinary(key, name, raw, sizeof(EXEC_PROGRAM_OPTIONS), &size) || size <= 0) continue;
      anyRead = true;
      if (UnpackExecHistoryEntry(raw, size, &history[filled]) && history[filled].commandLine[0]) ++filled;
      else memset(&history[filled], 0, sizeof(EXEC_PROGRAM_OPTIONS));
    }
    TW_FREE(raw);
    RunHost* host = rs ? rs->host : nullptr;
    if (!anyRead && host && host->programHistory) {
      for (int n = 0; n < kExecHistoryEntries; ++n) {
        char older[261] = "";
        if (!host->programHistory(host, n, older) || !older[0]) continue;
        MultiByteToWideChar(CP_ACP, 0, older, -1, history[filled].commandLine, 520);
        history[filled].commandLine[519] = 0;
        ++filled;
      }
    }
  }
  CloseSettingsKey(key);
  return filled;
}

void SaveExecProgramHistory(const EXEC_DIALOG_LAYOUT* layout, const EXEC_PROGRAM_OPTIONS* history) {
  HKEY key = OpenSettingsKey(kKey, 1);
  if (!key) return;
  if (layout) {
    WriteSettingDword(key, "CX", static_cast<DWORD>(layout->cx));
    WriteSettingDword(key, "CY", static_cast<DWORD>(layout->cy));
    WriteSettingDword(key, "Option", layout->option);
  }
  if (history) {
    uint8_t* packed = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, sizeof(EXEC_PROGRAM_OPTIONS) + 16));
    for (int n = 0; packed && n < kExecHistoryEntries; ++n) {
      char name[3];
      ValueName(name, n);
      WriteSettingBinary(key, name, packed, PackExecHistoryEntry(&history[n], packed));
    }
    TW_FREE(packed);
  }
  CloseSettingsKey(key);
}

void ClearExecProgramHistory(RunState* rs) {
  HKEY key = OpenSettingsKey(kKey, 0);
  for (int n = 0; key && n < kExecHistoryEntries; ++n) {
    char name[3];
    ValueName(name, n);
    RegistryApi.DeleteValue(key, name);
  }
  CloseSettingsKey(key);
  if (rs && rs->host->clearProgramHistory) rs->host->clearProgramHistory(rs->host);
}

INT_PTR ShowExecProgramDialog(RunState* rs) {
  auto* x = static_cast<ExecDialog*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ExecDialog)));
  auto* history = static_cast<EXEC_PROGRAM_OPTIONS*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(EXEC_PROGRAM_OPTIONS) * kExecHistoryEntries));
  if (!x || !history) {
    TW_FREE(x);
    TW_FREE(history);
    return -1;
  }
  x->rs = rs;
  x->history = history;
  x->privateMessage = RegisterWindowMessageW(TW_PRIVATE_MESSAGE_NAME);
  if (rs->host->refresh) rs->host->refresh(rs->host);
  INT_PTR result = RunModalDialog(ProgramModule, MAKEINTRESOURCEW(kExecDialogId), rs->host->frame, ExecProgramDialogProc,
                                  reinterpret_cast<LPARAM>(x));
  if (result == IDOK) {
    char line[2080 * 2];
    WideToInternalN(line, x->chosen.commandLine, sizeof line);
    result = RunProgram(rs, line, x->panelOpen, &x->chosen);
  }
  TW_FREE(history);
  TW_FREE(x);
  return result;
}
