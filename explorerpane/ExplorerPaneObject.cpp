// The pane object: its IPaneExtension slots, which run on the resident window's thread and
// reach the views only through messages to the pane window, and the project path both
// threads share.
#include <new>
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"

HMODULE g_explorerPaneModule;

namespace {

// Raised around a synchronous request when asked (flags bit 1), lowered again only by the
// call that raised it.
struct NoFocusChange {
  EXPLORERPANE_SV* pane;
  bool raised;
  NoFocusChange(EXPLORERPANE_SV* p, bool wanted) : pane(p), raised(wanted) {
    if (raised) InterlockedIncrement(&pane->noFocusChange);
  }
  ~NoFocusChange() {
    if (raised) InterlockedDecrement(&pane->noFocusChange);
  }
};

int WideToInternalPath(const WCHAR* path, char* out, int size) { return WideToInternalN(out, path, size); }

}  // namespace

// --- the project path ------------------------------------------------------------------------------

int ProjectPathSet(EXPLORERPANE_SV* pane, const char* path) {
  char* copy = nullptr;
  if (path && path[0]) {
    const size_t n = strlen(path);
    copy = static_cast<char*>(TW_ALLOC(LPTR, n + 1));
    if (!copy) return 0;
    memcpy(copy, path, n + 1);
  }
  EnterCriticalSection(&pane->projectLock);
  char* old = pane->projectPath;
  pane->projectPath = copy;
  LeaveCriticalSection(&pane->projectLock);
  if (old) TW_FREE(old);
  return 1;
}

int ProjectPathCopy(EXPLORERPANE_SV* pane, char* out, int size) {
  EnterCriticalSection(&pane->projectLock);
  const bool has = pane->projectPath != nullptr;
  lstrcpynA(out, has ? pane->projectPath : "", size);
  LeaveCriticalSection(&pane->projectLock);
  return has ? 1 : 0;
}

bool HasProjectPath(EXPLORERPANE_SV* pane) {
  EnterCriticalSection(&pane->projectLock);
  const bool has = pane->projectPath != nullptr;
  LeaveCriticalSection(&pane->projectLock);
  return has;
}

// --- slots -------------------------------------------------------------------------------------------

EXPLORERPANE_SV::EXPLORERPANE_SV() { InitializeCriticalSection(&projectLock); }

HRESULT EXPLORERPANE_SV::Release() {
  ProjectPathSet(this, nullptr);
  DeleteCriticalSection(&projectLock);
  this->~EXPLORERPANE_SV();
  TW_FREE(this);
  return 0;
}

HRESULT EXPLORERPANE_SV::CreatePane(int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame) {
  paneWindow = nullptr;
  closing = 0;
  enumerating = 0;
  askedCount = 0;
  return StartPaneThread(this, flags, serverWindow, paneIndex, hostFrame, PaneThreadMain);
}

HRESULT EXPLORERPANE_SV::AttachToHost(HWND hostFrame) {
  HWND host = hostFrame ? GetDlgItem(hostFrame, EXPLORER_PANE_HOST_ID) : nullptr;
  if (!host) return E_FAIL;
  HWND parent = paneWindow ? GetParent(paneWindow) : nullptr;
  if (!parent) return E_FAIL;
  const DWORD paneThread = GetWindowThreadProcessId(paneWindow, nullptr);
  const DWORD parentThread = GetWindowThreadProcessId(parent, nullptr);
  if (parentThread != paneThread) AttachThreadInput(paneThread, parentThread, FALSE);
  SetParent(paneWindow, host);
  const DWORD frameThread = GetWindowThreadProcessId(hostFrame, nullptr);
  // The pane's thread joins the frame thread's input, not the frame the pane's: a frame
  // that took one pane's input would leave it for the next pane's, and the keys given to
  // the first pane would stay with the frame.
  if (frameThread != paneThread) AttachThreadInput(paneThread, frameThread, TRUE);
  // The history colours the entries in the folder of the new frame's file.
  if (mode == MODE_HISTORY) PostMessageW(paneWindow, EXPPANE_MSG_START_TIMER, TIMER_FILL, 0);
  return 0;
}

HRESULT EXPLORERPANE_SV::RefreshLists(int what) {
  const int m = mode;
  const bool wanted = ((what & 1) && m == MODE_HISTORY) || ((what & 2) && m == MODE_WINDOW_LIST) ||
                      ((what & 4) && m == MODE_BOOKMARK) ||
                      ((what & 8) && (m == MODE_FILE_LIST || m == MODE_FOLDER_FILE_LIST));
  if (wanted && paneWindow) PostMessageW(paneWindow, EXPPANE_MSG_START_TIMER, TIMER_FILL, REFRESH_DELAY_MS);
  return 0;
}

HRESULT EXPLORERPANE_SV::GetPaneWindow(HWND* out) {
  if (!out) return E_FAIL;
  *out = paneWindow && IsWindowVisible(paneWindow) ? paneWindow : nullptr;
  return 0;
}

HRESULT EXPLORERPANE_SV::LoadProjectFile(int kind, const WCHAR* path, int flags) {
  if (kind != PANE_PROJECT_KIND) return 0;
  if (!paneWindow) return E_FAIL;
  if (!path) {
    SendMessageW(paneWindow, WM_COMMAND, ECMD_CLOSE_PROJECT, 0);
    return 0;
  }
  char internal[PROJECT_PATH_BYTES * 2];
  WideToInternalPath(path, internal, sizeof internal);
  if (!ProjectPathSet(this, internal)) return E_FAIL;
  if (!(flags & 1)) {
    PostMessageW(paneWindow, WMX_EXPPANE_LOADPROJECT, 0, flags);
    return 0;
  }
  NoFocusChange guard(this, (flags & 2) != 0);
  return SendMessageW(paneWindow, WMX_EXPPANE_LOADPROJECT, 0, flags) ? 0 : E_FAIL;
}

HRESULT EXPLORERPANE_SV::SaveProjectFile(int kind, const WCHAR* path, int flags) {
  if (kind != PANE_PROJECT_KIND) return 0;
  if (!paneWindow) return E_FAIL;
  if (!path) {
    SendMessageW(paneWindow, WM_COMMAND, ECMD_SAVE_PROJECT, 0);
    return 0;
  }
  char internal[PROJECT_PATH_BYTES * 2];
  WideToInternalPath(path, internal, sizeof internal);
  if (!ProjectPathSet(this, internal)) return E_FAIL;
  NoFocusChange guard(this, (flags & 2) != 0);
  return SendMessageW(paneWindow, WMX_EXPPANE_SAVEPROJECT, 0, 0) ? 0 : E_FAIL;
}

HRESULT EXPLORERPANE_SV::SetPaneMode(int newMode) {
  if (paneWindow) PostMessageW(paneWindow, WMX_EXPPANE_SETMODE, static_cast<WPARAM>(newMode), 0);
  return 0;
}

HRESULT EXPLORERPANE_SV::GetPaneMode(int* out) {
  if (!out) return E_FAIL;
  *out = mode;
  return 0;
}

HRESULT EXPLORERPANE_SV::GetProjectPath(int kind, WCHAR* buffer) {
  if (kind != PANE_PROJECT_KIND || !buffer) return E_FAIL;
  char path[PROJECT_PATH_BYTES];
  if (!ProjectPathCopy(this, path, sizeof path)) return E_FAIL;
  WCHAR* end = InternalToWideZ(buffer, path);
  (void)end;
  return 0;
}

HRESULT EXPLORERPANE_SV::GetProjectUpdated(int kind, int* out) {
  if (kind != PANE_PROJECT_KIND) return E_FAIL;
  if (out) *out = projectModified;
  return 0;
}
