/*
 * Lets a test operate the real search and replace dialogs without a user. A DialogDoc fills the
 * host's callbacks with ones that record into the object, and RunAction hands the test's steps to
 * a BoxScript that works on the open window while the command is still running. The helpers that
 * click, type or press Enter post their messages, so the dialog handles them in its own message
 * loop after the step has returned. Failures of steps are gathered in the object, and the test has
 * to look at them itself.
 */
#include "search/tests/SearchDialogTestSupport.h"

#include <string.h>
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "search/SearchCommands.h"
#include "search/SearchDialogIds.h"
#include "search/SearchStrings.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "platform/tests/Boxes.h"

namespace {

// The context holds a SearchDoc pointer, so it is cast back to that type first and only then down
// to DialogDoc. This is valid only for hosts that belong to a DialogDoc.
DialogDoc* Of(SearchHost* h) { return static_cast<DialogDoc*>(static_cast<SearchDoc*>(h->context)); }

// The lines of the document from the row position on.
void LineOffset(TestDoc& doc, uint32_t row, uint32_t column, uint32_t* line, uint32_t* offset) {
  *line = row;
  *offset = column;
  // Converts both values in place. The resulting lines count from 1, which is why Selected
  // subtracts 1 for its index.
  TextRowColToLineCol(doc.t, line, offset);
}

}  // namespace

DialogDoc::DialogDoc() {
  // Created without WS_VISIBLE, so the owner never appears on the screen during a test run.
  owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  frame = owner;
  // A found string is selected (the environment's placement that selects it), so that
  // the tests can read the match from the selection.
  host.settings.foundFix = 2;
  host.shared.findDialogWindow = findDialogWindow;
  host.shared.multiLineEdit = multiLineEdit;
  // Comes before the assignments below, so that where both set the same callback, the recording
  // one stays.
  SearchDialogsFillHost(&host);
  // A selection the search made carries the window's mark of a found string.
  static decltype(host.moveCaret) baseMove = host.moveCaret;
  // The replacement callback is a plain function pointer and cannot capture, so the previous one
  // is kept in a static. The initializer above runs only for the first DialogDoc; this assignment
  // refreshes it for every later one.
  baseMove = host.moveCaret;
  host.moveCaret = [](SearchHost* h, uint32_t row, uint32_t column, int placement, int selectKind, uint32_t length,
                      int scroll) {
    baseMove(h, row, column, placement, selectKind, length, scroll);
    if (selectKind && length) Of(h)->selection.thirdModeWord = 1;
  };
  host.readHistory = [](SearchHost* h, int replace, SearchHistorySink sink, void* context) {
    int given = 0;
    for (const std::wstring& text : Of(h)->histories[replace ? 1 : 0]) {
      // Counted before the sink is asked, so an entry at which the sink stops is included in the
      // result.
      given++;
      if (!sink(context, text.c_str(), (int)text.size())) break;
    }
    return given;
  };
  // Commands are only noted here. RunAction later runs those that open a search dialog.
  host.sendCommand = [](SearchHost* h, HWND, int command, int) { Of(h)->commands.push_back(command); };
  host.beginUndoGroup = [](SearchHost* h) {
    DialogDoc* d = Of(h);
    // Only the outermost group counts and saves the text. A nested one just raises the depth,
    // which maxUndoDepth makes visible to the tests.
    if (d->undoDepth++ == 0) {
      d->undoGroups++;
      d->undoTexts.push_back(d->All());
    }
    if (d->undoDepth > d->maxUndoDepth) d->maxUndoDepth = d->undoDepth;
  };
  host.modelessDialog = [](SearchHost* h, HWND, int state) { Of(h)->modelessStates.push_back(state); };
  host.enableBars = [](SearchHost* h, int enable) { Of(h)->barsEnabled.push_back(enable); };
  host.showHelp = [](SearchHost* h, int topic) { Of(h)->helpTopics.push_back(topic); };
}

DialogDoc::~DialogDoc() {
  if (owner) DestroyWindow(owner);
}

// The prompt bar is preferred to the dialog whenever it exists. IsWindow rejects handles whose
// windows are already destroyed, so nullptr means that both are gone.
HWND DialogDoc::Dialog() {
  if (st->promptWindow && IsWindow(st->promptWindow)) return st->promptWindow;
  if (st->dialog.window && IsWindow(st->dialog.window)) return st->dialog.window;
  return nullptr;
}

int DialogDoc::Run(int command, std::vector<DialogStep> steps) {
  return RunAction(
      [this, command] {
        RunSearchCommand(st, command);
        return st->dialogResult;
      },
      std::move(steps));
}

int DialogDoc::RunAction(const std::function<int()>& action, std::vector<DialogStep> steps) {
  std::vector<BoxStep> boxSteps;
  for (size_t i = 0; i < steps.size(); ++i) {
    // Copied for the lambda, which runs long after this loop has moved on.
    DialogStep step = steps[i];
    boxSteps.push_back({[this, step](HWND box) { return step.run(*this, box); }, "the test's step",
                        step.waits});
  }
  // The steps see the search dialog or the prompt bar (hidden, as their owner is); what stands
  // when they are done is cancelled, and a failed step leaves the command cancelled.
  BoxScript::Options options;
  options.box = [this] { return Dialog(); };
  options.onForce = [this] { st->dialogResult = SEARCHDLG_CANCEL; };
  options.thenAnswer = IDCANCEL;
  BoxScript script(std::move(boxSteps), options);
  // Taken before the action, so commands recorded by an earlier run are not carried out again.
  size_t done = commands.size();
  int result = action();
  // The exchange of the dialogs goes through commands the frame runs after this one.
  while (done < commands.size()) {
    // The loop reads the size anew each time because a dialog run here can queue another. With
    // Find exchanged for Replace, the result is that of the last dialog.
    const int queued = commands[done++];
    if (queued == CMD_FIND || queued == CMD_REPLACE) {
      RunSearchCommand(st, queued);
      result = st->dialogResult;
    }
  }
  // Finishes only after the queued dialogs, since the steps may go on in a dialog that was opened
  // by the exchange.
  script.Finish();
  for (const std::string& failure : script.Failures()) failures.push_back(failure);
  return result;
}

// Replaces the whole text with the one saved at the start of the latest group and does not replay
// edits. Does nothing when no group is left.
void DialogDoc::Undo() {
  if (undoTexts.empty()) return;
  std::string text = undoTexts.back();
  undoTexts.pop_back();
  if (doc.s->lastRow > 0) DeleteRowRange(doc.t, 0, doc.s->lastRow);
  doc.AppendText(text);
}

std::string DialogDoc::Selected() {
  if (!selection.shown) return "";
  uint32_t l1, o1, l2, o2;
  LineOffset(doc, selection.firstRow, selection.firstColumn, &l1, &o1);
  LineOffset(doc, selection.lastRow, selection.lastColumn, &l2, &o2);
  std::vector<TestLine> lines = doc.Lines();
  std::string out;
  // Also stops at the last line of the document when the selection ends beyond it.
  for (uint32_t line = l1; line <= l2 && line - 1 < lines.size(); line++) {
    const std::string& text = lines[line - 1].text;
    const size_t from = line == l1 ? o1 : 0;
    // The end offset is exclusive: in "cat two", 4 to 7 takes three bytes, "two". Lines between
    // the first and the last are taken whole.
    const size_t to = line == l2 ? o2 : text.size();
    if (from < text.size()) out += text.substr(from, to > from ? to - from : 0);
    if (line != l2) out += "\n";
  }
  return out;
}

// Runs once and always counts as done, while a step made by Until is repeated until its condition
// holds.
DialogStep Do(std::function<void(DialogDoc& d, HWND dialog)> action) {
  return {[action](DialogDoc& d, HWND dialog) {
            action(d, dialog);
            return true;
          },
          false};
}

DialogStep Until(std::function<bool(DialogDoc& d, HWND dialog)> condition) { return {condition, true}; }

std::wstring Caption(HWND window) {
  WCHAR text[256];
  text[0] = 0;
  if (window) GetWindowTextW(window, text, 256);
  return text;
}

std::wstring ItemText(HWND dialog, int id) {
  WCHAR text[4096];
  text[0] = 0;
  GetDlgItemTextW(dialog, id, text, 4096);
  return text;
}

void SetItemText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

// A multi-line box is itself the edit control; otherwise the edit is a child of the combo box.
// Gives nullptr when neither is there.
HWND BoxEdit(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  if (IsMultiLine(dialog, id)) return box;
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  return box && GetComboBoxInfo(box, &info) ? info.hwndItem : nullptr;
}

// Tells the two forms of a box apart by window class and style, as both use the same id. A missing
// control counts as not multi-line.
bool IsMultiLine(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  WCHAR name[16] = {};
  return box && GetClassNameW(box, name, 16) && !_wcsicmp(name, L"Edit") &&
         (GetWindowLongPtrW(box, GWL_STYLE) & ES_MULTILINE);
}

// Sends the text as typed characters, one message for each UTF-16 unit, whereas SetItemText
// replaces the whole text at once.
void TypeInto(HWND dialog, int id, const std::wstring& text) {
  HWND edit = BoxEdit(dialog, id);
  for (WCHAR c : text) PostMessageW(edit, WM_CHAR, c, 1);
}

void PostEnter(HWND dialog, int id) {
  HWND edit = BoxEdit(dialog, id);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

// Only notifies the dialog. The check mark of a check box does not change, so tests set it first
// with CheckDlgButton.
void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

int Checked(HWND dialog, int id) { return (int)IsDlgButtonChecked(dialog, id); }

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> out;
  const int n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    WCHAR text[4096];
    // The length excludes the terminator, so anything below 4096 fits the buffer. Longer entries
    // are skipped, which makes the list shorter than the box.
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 4096) {
      SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
      out.push_back(text);
    }
  }
  return out;
}

void UseScratchSettings(const char* name) {
  BindSystemRegistryApi();
  std::string key = std::string("Software\\") + name;
  // Removes what an interrupted earlier run may have left, so that a test starts without stored
  // settings.
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, key.c_str());
  // The settings root is given with a trailing backslash, the key to delete without one.
  SetSettingsRootPathForTest((key + "\\").c_str());
}

void DropScratchSettings(const char* name) {
  // The test root is taken off before its tree is deleted, so that settings are no longer directed
  // to a key that is going away.
  SetSettingsRootPathForTest(nullptr);
  std::string key = std::string("Software\\") + name;
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, key.c_str());
}
