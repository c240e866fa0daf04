// Files dropped on the window (from the shell, or passed on by a common frame): each goes
// through the open routine; the first may replace the document. Text and web addresses
// dropped on the text go in at the caret through the edit engine, undone like any edit.
#include <string.h>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "app/Document.h"
#include "window/WindowParts.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "edit/Undo.h"
#include "window/DispatchSelection.h"

namespace {

bool ReplaceFlag(EditorInstance* instance) {
  bool replace = instance->config.live.fields.env.SingleDragDrop != 0;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) replace = !replace;
  return replace;
}

}  // namespace

void OpenDroppedNames(EditorInstance* instance, const char* const* names, int count, int replace, int fromFrame) {
  EnvFields& env = instance->config.live.fields.env;
  for (int i = 0; i < count; ++i) {
    if (replace && i == 0 && !CloseAndNewDocument(instance)) return;
    memset(&instance->document.request, 0, sizeof instance->document.request);
    const char* name = names[i];
    DWORD attributes = GetFileAttributesText(name);
    if (IsEmptyUntitled(instance) && !instance->edit.modified) {
      if (instance->hwndTop) SetForegroundWindow(instance->hwndTop);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A folder: the open dialog shows it.
        SetCurrentDirectoryText(name);
        lstrcpynA(instance->currentDirectory, name, sizeof instance->currentDirectory);
        RunCommandIn(instance->hwndFrame, CMD_OPEN, COMMAND_QUEUED);
        return;
      }
    }
    // Names from the shell are outside input: they go to a new editor quoted.
    uint32_t tabRule = env.TabEditEx2;
    if (!fromFrame) env.TabEditEx2 = (tabRule & ~4u) | ((tabRule & 1u) ? 4u : 0u);
    char quoted[1100];
    quoted[0] = '"';
    lstrcpynA(quoted + 1, name, sizeof quoted - 2);
    lstrcatA(quoted, "\"");
    int result = BuildEditorCommandLine(instance, quoted, 1, 0, 1, 1);
    env.TabEditEx2 = tabRule;
    if (!result) return;
  }
}

void DropFiles(EditorInstance* instance, HDROP drop, int finish) {
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  char** names = count ? static_cast<char**>(TW_ALLOC(LPTR, count * sizeof(char*))) : nullptr;
  UINT kept = 0;
  for (UINT i = 0; names && i < count; ++i) {
    WCHAR wide[1040];
    if (!DragQueryFileW(drop, i, wide, 1040)) continue;
    char* name = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 2100));
    if (!name) break;
    WideToInternalN(name, wide, 2100);
    names[kept++] = name;
  }
  if (finish) DragFinish(drop);
  if (names) OpenDroppedNames(instance, names, static_cast<int>(kept), ReplaceFlag(instance), 0);
  for (UINT i = 0; i < kept; ++i) TW_FREE(names[i]);
  if (names) TW_FREE(names);
}

void DropFilesFromMapping(EditorInstance* instance, HANDLE mapping) {
  SIZE_T readable = 0;
  auto* view = static_cast<const WCHAR*>(MapReceivedBlock(mapping, &readable));
  if (!view) {
    ReleaseReceivedBlock(mapping, nullptr);
    return;
  }
  // An empty string, then each name with its zero, ended by an empty string; nothing
  // is read past what the mapping holds.
  size_t units = readable / sizeof(WCHAR);
  const int kMax = 256;
  char* names[kMax];
  int count = 0;
  size_t i = 1;
  while (i < units && view[i] && count < kMax) {
    size_t end = i;
    while (end < units && view[end]) ++end;
    if (end >= units) break;
    char* name = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 2100));
    if (!name) break;
    WCHAR wide[1040];
    size_t n = end - i < 1039 ? end - i : 1039;
    memcpy(wide, view + i, n * sizeof(WCHAR));
    wide[n] = 0;
    WideToInternalN(name, wide, 2100);
    names[count++] = name;
    i = end + 1;
  }
  ReleaseReceivedBlock(mapping, const_cast<WCHAR*>(view));
  OpenDroppedNames(instance, names, count, ReplaceFlag(instance), 1);
  for (int k = 0; k < count; ++k) TW_FREE(names[k]);
}

namespace {

struct TextPosition {
  uint32_t row;
  int32_t col;
};

bool Before(TextPosition a, TextPosition b) { return a.row < b.row || (a.row == b.row && a.col < b.col); }
bool Same(TextPosition a, TextPosition b) { return a.row == b.row && a.col == b.col; }

// The own selection as internal text; null when it cannot be had.
char* CopyOfSelection(EditorInstance* instance, EditState* e) {
  HGLOBAL block = nullptr;
  if (!BuildClipboardText(e, &instance->clipHost, &block, 3) || !block) return nullptr;
  char* copy = nullptr;
  if (const char* p = static_cast<const char*>(GlobalLock(block))) {
    size_t n = strlen(p);
    copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, n + 1));
    if (copy) memcpy(copy, p, n + 1);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return copy;
}

// Inserts at the caret and leaves the inserted text selected, unless the user has the
// selection cleared after a drop (the caret then stands after the text).
void InsertSelected(EditorInstance* instance, EditState* e, const char* text) {
  TextPosition start = {instance->caret.nRow, instance->caret.nCol};
  if (!ReplaceSelectionWithText(e, text)) return;
  if (!instance->config.live.fields.env.DragDropClear[0])
    SelectRange(instance, start.row, start.col, instance->caret.nRow, instance->caret.nCol);
}

}  // namespace

void DropText(EditorInstance* instance, const char* text, uint32_t bytes, int copy, int allowUrl) {
  const EnvFields& env = instance->config.live.fields.env;
  if (env.UseTwnetex && allowUrl && text && IsUrl(text) && bytes < 260) {
    if (ReplaceFlag(instance) && !CloseAndNewDocument(instance)) return;
    memset(&instance->document.request, 0, sizeof instance->document.request);
    instance->document.request.webMode = 1;
    if (IsEmptyUntitled(instance) && instance->hwndTop) SetForegroundWindow(instance->hwndTop);
    BuildEditorCommandLine(instance, text, 1, 0, 1, 1);
    return;
  }
  EditState* e = EditingPart(instance);
  if (!e || IsDocReadOnly(e)) return;
  TextView* caret = &instance->caret;
  UpdateScrollMargins(caret, 0);
  const TextPosition drop = {caret->nRow, caret->nCol};
  int32_t& own = instance->drop.ownDrag;
  TextPosition s0 = {}, s1 = {};
  const bool selected = SelectionEnds(instance, &s0.row, &s0.col, &s1.row, &s1.col) != 0;
  if (selected && Before(s1, s0)) {
    TextPosition t = s0;
    s0 = s1;
    s1 = t;
  }
  const bool inside = selected && !Before(drop, s0) && Before(drop, s1);
  if (own && inside) {
    own = 0;
    return;
  }
  char* made = nullptr;
  if (copy || !own) {
    const char* insert = text;
    if (!insert) insert = made = selected ? CopyOfSelection(instance, e) : nullptr;
    if (insert) {
      CancelSelectionNow(instance);
      PlaceCaretAt(caret, drop.row, drop.col);
      InsertSelected(instance, e, insert);
    }
  } else if (selected && !Same(drop, s0) && !Same(drop, s1) && (made = CopyOfSelection(instance, e)) != nullptr) {
    // Moving the own selection: delete it, then insert at the drop point as the deletion
    // shifted it.
    UndoBeginGroup(&instance->undo);
    TextPosition target = drop;
    if (Before(s1, drop)) {
      const uint32_t rowsBefore = instance->view.text->store->lastRow;
      const uint32_t endRow = s1.row;
      DeleteSelection(e);
      const uint32_t removed = rowsBefore - instance->view.text->store->lastRow;
      target.row = drop.row - removed;
      if (drop.row == endRow) target.col = s0.col + (drop.col - s1.col);
    } else {
      DeleteSelection(e);
    }
    CancelSelectionNow(instance);
    PlaceCaretAt(caret, target.row, target.col);
    InsertSelected(instance, e, made);
    UndoEndGroup(&instance->undo);
  }
  if (made) TW_FREE(made);
  if (own == 1) own = 2;
  FinishEditRelayout(instance);
  UpdateCaret(caret, 1);
}
