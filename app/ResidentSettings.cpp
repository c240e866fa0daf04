// The resident window after a change of the environment (WMX_ENV_CHANGED): the clipboard
// watch, the hot keys, the number of standby editors, the icon and the regular-expression
// library follow the new values; and the standby editors it keeps to that number.
#include <string.h>

#include "app/ClipHistoryWatch.h"
#include "shell/EditorInstance.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "shell/SharedMemLink.h"
#include "config/EnvSettings.h"
#include "platform/EnvSwitchBits.h"
#include "regex/RegexBind.h"
#include "search/SearchState.h"

namespace {

struct ResidentValues {
  char regexLibrary[260];
  bool history;
  uint16_t hotKeyMenu;
  uint32_t specialFlags;
  uint16_t hotKeyHistory;   // effective: 0 while the history is off
  uint8_t tbFlat, useDesign;
  char designModule[260];
};

ResidentValues Values(const EnvFields& env) {
  ResidentValues v = {};
  lstrcpynA(v.regexLibrary, env.JreDll64, sizeof v.regexLibrary);
  v.history = env.ClipHistOn != 0;
  v.hotKeyMenu = env.ResidentHotKey;
  v.specialFlags = static_cast<uint32_t>(env.SpecialFlags);
  v.hotKeyHistory = v.history ? env.ClipHistHotKey : 0;
  v.tbFlat = env.TbFlatFlags[4];
  v.useDesign = env.UseTbDesignModule;
  lstrcpynA(v.designModule, env.TbDesignModule, sizeof v.designModule);
  return v;
}

HWND StandbyWindow(const TarnwickShareMem2ex* view, int i) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(view->standbyWindows[i]));
}

}  // namespace

void ReloadResidentSettings(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  const ResidentValues before = Values(env);
  LoadEnvSettings(&instance->config);
  ClipHistApplySettings(instance);
  const ResidentValues after = Values(env);
  // The clipboard watch.
  if (after.history && before.history) {
    if ((before.specialFlags ^ after.specialFlags) & SPECIAL_CLIPBOARD_LISTENER) ResumeClipboardViewer(instance);
  } else if (after.history) {
    JoinClipboardWatch(instance);
    SetResidentHistoryItem(instance, 1);
  } else if (before.history) {
    LeaveClipboardWatch(instance);
    SetResidentHistoryItem(instance, 0);
  }
  // The hot keys, while the process is resident by choice.
  if (!instance->fNoTray) {
    if (before.hotKeyMenu != after.hotKeyMenu) SetResidentHotKey(instance, RESIDENT_HOTKEY_MENU, after.hotKeyMenu);
    if (before.hotKeyHistory != after.hotKeyHistory)
      SetResidentHotKey(instance, RESIDENT_HOTKEY_HISTORY, after.hotKeyHistory);
  }
  // The standby editors kept.
  TrimStandbyEditors(instance, env.PreExecOn ? env.PreExecCount : 0);
  // The icon's picture.
  if (ResidentByChoice(instance) && (before.tbFlat != after.tbFlat || before.useDesign != after.useDesign ||
                                     strcmp(before.designModule, after.designModule) != 0)) {
    ResidentTrayIcon(instance, 0);
    ResidentTrayIcon(instance, 1);
  }
  if (lstrcmpiA(before.regexLibrary, after.regexLibrary) != 0 && instance->search)
    UnbindRegexLibrary(&instance->search->library);
}

void TrimStandbyEditors(EditorInstance* instance, int keep) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!helper || !view) return;
  if (keep < 0) keep = 0;
  if (keep > STANDBY_TABLE_MAX) keep = STANDBY_TABLE_MAX;
  if (instance->shared.link.helperBytes < offsetof(TarnwickSharedMem, standbyCount) + sizeof helper->standbyCount) return;
  const int count = ShareStandbyCount(helper);
  if (count <= keep) return;
  for (int i = keep; i < count; ++i) {
    HWND standby = StandbyWindow(view, i);
    if (standby == instance->hwndFrame) break;
    view->standbyWindows[i] = 0;
    // Sent with a time-out: a standby editor that hangs must not hold the resident process.
    DWORD_PTR ignored;
    if (standby && IsWindow(standby)) SendMessageTimeoutW(standby, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored);
  }
  helper->standbyCount = keep;
  helper->standbyCount2 = keep;
}

void PruneStandbyEditors(EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!helper || !view || helper->standbyTakingOver) return;
  // The count belongs to whoever holds the start mutex: a start under way is left alone.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickBeginV300");
  if (!mutex) return;
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    const int count = ShareStandbyCount(helper);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      HWND standby = StandbyWindow(view, i);
      if (standby && IsWindow(standby)) view->standbyWindows[kept++] = view->standbyWindows[i];
    }
    for (int i = kept; i < count; ++i) view->standbyWindows[i] = 0;
    if (kept != count) helper->standbyCount = helper->standbyCount2 = kept;
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
}

