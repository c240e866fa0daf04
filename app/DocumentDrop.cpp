// Files dropped on the window (from the shell, or passed on by a common frame): each goes
// through the open routine; the first may replace the document.
#include <string.h>

#include "app/AppShell.h"
#include "app/Document.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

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
        PostMessageW(instance->hwndFrame, WM_COMMAND, CMD_OPEN, 0);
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

void DropFiles(EditorInstance* instance, HDROP drop) {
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
  DragFinish(drop);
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
