#include "macro/MacroDde.h"
#include "macro/MacroRun.h"

#include "macro/MacroHandOver.h"

#include <stdio.h>
#include <string.h>

#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroCom.h"
#include "macro/MacroDll.h"
#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHandOver.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroLoad.h"
#include "macro/MacroMessages.h"
#include "macro/MacroStatements.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/ModalDialog.h"

namespace {

constexpr DWORD kCheckingAfter = 1000;   // ms after the start before Escape and clicks are looked at
constexpr DWORD kCheckInterval = 10;     // ms between two looks at the queue

void ShowTextId(MACRO_RUN_STATE* rs, UINT id) {
  char text[512];
  MacroLoadText(id, text, sizeof text);
  MacroHostBox(rs->host, text, nullptr, 0);
}

TarnwickSharedMem* Helper(MACRO_RUN_STATE* rs) { return MacroHostHelper(rs->host); }

void TakeGuardBytes(MACRO_RUN_STATE* rs) {
  if (TarnwickSharedMem* h = Helper(rs)) {
    h->macroState = 1;
    h->macroWindow = reinterpret_cast<uint64_t>(MacroHostTopWindow(rs->host));
  }
}

bool WindowAlive(uint64_t window) { return window && IsWindow(reinterpret_cast<HWND>(window)); }

// After a process ended inside a macro, a tab group may be left with a front window that
// no longer exists: show the first member that still does.
void RepairTabGroups(MACRO_RUN_STATE* rs) {
  TarnwickShareMem2ex* shared = MacroHostShared(rs->host);
  if (!shared || !MacroHostTabMode(rs->host)) return;
  for (int g = 0; g < TAB_GROUP_COUNT; ++g) {
    TAB_GROUP* group = &shared->tabGroups[g];
    if (!group->frontWindow || WindowAlive(group->frontWindow)) continue;
    int count = group->windowCount;
    if (count < 0 || count > TAB_GROUP_WINDOWS) continue;
    for (int i = count - 1; i >= 0; --i) {
      if (!WindowAlive(group->order[i])) continue;
      ShowWindow(reinterpret_cast<HWND>(group->order[i]), SW_SHOWNA);
      break;
    }
  }
}

struct HiddenWalk {
  HWND self;
  int answered;
};

BOOL CALLBACK ShowHiddenEditor(HWND window, LPARAM lParam) {
  auto* walk = reinterpret_cast<HiddenWalk*>(lParam);
  if (window == walk->self || IsWindowVisible(window) || !IsEditorFrame(window)) return TRUE;
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(window, WMX_SHOW_HIDDEN_WINDOW, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) && answer)
    walk->answered = 1;
  return TRUE;
}

// Maps a caller's code back from its frame. 0 when the caller cannot go on.
int RestoreFrame(MACRO_RUN_STATE* rs, const MACRO_FRAME* f) {
  const uint8_t* start;
  if (f->codeMapping) {
    rs->codeMapping = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(f->codeMapping));
    rs->codeView = static_cast<uint8_t*>(MapViewOfFile(rs->codeMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!rs->codeView) {
      CloseMacroCode(rs);
      return 0;
    }
    start = rs->codeView;
  } else {
    if (!MacroHostShared(rs->host)) return 0;
    start = MacroHostShared(rs->host)->keyMacro.code;
  }
  uint32_t limit = f->codeMapping ? MACRO_CODE_BYTES : KEYMACRO_CODE_BYTES;
  if (f->codeEnd > limit || f->resume > f->codeEnd || f->callDepth < 0 || f->callDepth > MACRO_CALL_DEPTH) return 0;
  rs->codeStart = start;
  rs->codeEnd = start + f->codeEnd;
  rs->current = start + f->resume;
  rs->callDepth = f->callDepth;
  for (int i = 0; i < f->callDepth; ++i) {
    if (f->callReturns[i] > f->codeEnd) return 0;
    rs->callReturns[i] = start + f->callReturns[i];
  }
  memcpy(rs->fileName, f->fileName, sizeof rs->fileName);
  rs->fileName[sizeof rs->fileName - 1] = 0;
  rs->fileNameOffset = f->fileNameOffset;
  rs->runFlags = f->runFlags;
  return 1;
}

// The statements from rs->current to the code's end, or until the run stops or this level
// ends. 1 when the level ended by running out or by endmacro.
void RunStatements(MACRO_RUN_STATE* rs, bool* checking) {
  MacroHost* host = rs->host;
  int32_t* errorWord = MacroErrorWord(rs);
  while (rs->current && rs->current < rs->codeEnd) {
    if (*errorWord) {
      rs->stop = 1;
      return;
    }
    unsigned o = *rs->current;
    if (o == OP_ENDMACRO) {
      rs->endText = static_cast<char*>(TW_FREE(rs->endText));
      return;
    }
    if (o == OP_ENDMACROALL) {
      rs->stop = 1;
      return;
    }
    const uint8_t* next = ExecuteStatement(rs, rs->current);
    if (next && o == OP_ENDMACRO_ARG) {
      rs->current = next;
      return;
    }
    if (rs->snapshot.taken) SyncAfterStatement(rs);
    if (!next) {
      rs->stop = 1;
      return;
    }
    rs->current = next;
    if (*checking || *host->messageShown) {
      // The queue is looked at every 10 ms rather than after every statement: a look
      // costs calls into the system of several microseconds, a statement can take well
      // under one, and 10 ms is below what a person notices after pressing Escape.
      DWORD now = GetTickCount();
      if (*host->messageShown || now - rs->lastCheckTick >= kCheckInterval) {
        rs->lastCheckTick = now;
        if (CheckMacroMessages(rs)) {
          rs->current = nullptr;
          rs->stop = 1;
          return;
        }
      }
    } else if (GetTickCount() - rs->startTick > kCheckingAfter) {
      *checking = true;
      if (host->showHiddenCursor) host->showHiddenCursor(host);
    }
  }
}

}  // namespace

int32_t* MacroErrorWord(MACRO_RUN_STATE* rs) {
  return MacroHostShared(rs->host) ? &MacroHostShared(rs->host)->stopMacros : &rs->ownErrorWord;
}

void MacroRunInit(MACRO_RUN_STATE* rs, MacroHost* host) {
  memset(rs, 0, sizeof *rs);
  rs->host = host;
  rs->engine = &g_MacroEngine;
  rs->string = "";
}

void MacroRunDestroy(MACRO_RUN_STATE* rs) {
  FreeMacroDde(rs);
  MacroFreeLevels(rs);
  rs->pointerBuffer = static_cast<char*>(TW_FREE(rs->pointerBuffer));
  rs->endText = static_cast<char*>(TW_FREE(rs->endText));
  rs->staticVars = static_cast<char*>(TW_FREE(rs->staticVars));
  for (char*& arg : rs->args) arg = static_cast<char*>(TW_FREE(arg));
  rs->argCount = 0;
  CloseMacroCode(rs);
}

void SetMacroArguments(MACRO_RUN_STATE* rs, char** args, int count) {
  constexpr int kKept = 31;
  for (int i = 0; i < 32; ++i) {
    TW_FREE(rs->args[i]);
    rs->args[i] = nullptr;
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (i < kKept) rs->args[kept++] = args[i];
    else TW_FREE(args[i]);
    args[i] = nullptr;
  }
  rs->argCount = kept;
}

// --- the guard --------------------------------------------------------------------------

int MacroRunGuard(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (host->switchingTab && host->switchingTab(host)) {
    MacroHostBeep(host);
    return 0;
  }
  TarnwickSharedMem* h = Helper(rs);
  if (!h) return 1;
  // The test and the set are one step under the small mutex: two windows starting a
  // macro at the same moment must not both see the byte clear.
  if (!LockSharedSmall()) return 0;
  if (!h->macroState) {
    TakeGuardBytes(rs);
    UnlockSharedSmall();
    return 1;
  }
  uint64_t running = h->macroWindow;
  UnlockSharedSmall();
  if (InSendMessage()) {
    ReplyMessage(-1);
    return 0;
  }
  if (WindowAlive(running)) {
    ShowTextId(rs, MACRO_STR_OTHER_RUNNING);
    return 0;
  }
  RepairTabGroups(rs);
  char title[100];
  MacroLoadText(MACRO_STR_TITLE, title, sizeof title);
  if (MacroHostBox(host,
                   "Other Vessa Editor was forced termination at executing macro.\nWe recommend you to reboot, once it "
                   "terminates all Vessa Editor.\nDo you macro execution continue?",
                   title, MB_ICONWARNING | MB_YESNO) != IDYES)
    return 0;
  if (!LockSharedSmall()) return 0;
  ClearMacroRunGuard(rs);
  TakeGuardBytes(rs);
  UnlockSharedSmall();
  return 1;
}

void ClearMacroRunGuard(MACRO_RUN_STATE* rs) {
  if (TarnwickSharedMem* h = Helper(rs)) {
    h->macroState = 0;
    h->macroHandOverState = 0;
    h->macroHandOverByte = 0;
  }
}

// --- the run ------------------------------------------------------------------------------

void BeginMacroRun(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  rs->breakDisabled = 0;
  *host->errorsOff = 0;
  rs->current = rs->codeStart;
  rs->callDepth = 0;
  if (!rs->codeStart || rs->codeStart >= rs->codeEnd) {
    MacroHostBeep(host);
    ClearMacroRunGuard(rs);
    return;
  }
  if (!BindMacroEngine(rs)) {
    ClearMacroRunGuard(rs);
    return;
  }
  MacroEngine* e = rs->engine;
  if (e->SetCodePage) e->SetCodePage(rs->sourceUtf16 ? MacroHostCodePage(host) : 932);
  if (e->InitMacroEx) {
    INITMACROEX init = {8, host->varMemory};
    e->InitMacroEx(&init);
  }
  e->BeginMacro();
  rs->startTick = GetTickCount();
  GetLocalTime(&rs->startTime);
  rs->runFlags = 0;
  SetMacroFollowWindow(nullptr);
  if (TarnwickShareMem2ex* shared = MacroHostShared(host)) {
    shared->historySwitches = 0;
    shared->macroSwitchFlagInverted = 0;
    shared->macroOpenOptions = 0;
    shared->macroErrorMode = 0;
  }
  RunMacroLoop(rs);
}

void RunMacroLoop(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  MacroEngine* e = rs->engine;
  rs->handedOver = rs->takenOver = 0;
  rs->stop = rs->closeRequested = 0;
  *host->macroRunning = 1;
  TakeGuardBytes(rs);
  *MacroErrorWord(rs) = 0;
  bool checking = GetTickCount() - rs->startTick > kCheckingAfter || rs->repeatPlay;
  *host->messageShown = 0;
  rs->redrawAll = 0;
  memset(rs->effects, 0, sizeof rs->effects);
  memset(&rs->snapshot, 0, sizeof rs->snapshot);
  rs->lastCheckTick = 0;
  ApplyCompatibilityCleanup(rs);

  for (;;) {
    RunStatements(rs, &checking);
    if (rs->handedOver) break;
    // The end of a nested macro file: back to its caller, or, after a stop, through every
    // caller to the outermost level.
    bool resumed = false;
    for (;;) {
      MACRO_FRAME frame;
      if (!e->PopMacro(&frame)) break;
      CloseMacroCode(rs);
      if (rs->stop) {
        if (frame.codeMapping) CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(frame.codeMapping)));
        continue;
      }
      if (!RestoreFrame(rs, &frame)) {
        CloseMacroCode(rs);
        rs->stop = 1;
        continue;
      }
      MacroLoadLevelSlots(rs);
      resumed = true;
      break;
    }
    if (!resumed) break;
  }
  if (rs->handedOver) {
    CloseMacroCode(rs);
  }

  // The end of the run.
  *host->macroRunning = 0;
  if (!rs->handedOver) {
    e->EndMacro();
    if (rs->titleChanged) {
      ResetMacroTitles(rs, 0);
      rs->titleChanged = 0;
    }
    ClearMacroRunGuard(rs);
    HiddenWalk walk = {MacroHostFrame(host), 0};
    EnumWindows(ShowHiddenEditor, reinterpret_cast<LPARAM>(&walk));
  }
  rs->titleDirty = 0;
  GreyCloseItem(rs, 0);
  rs->breakDisabled = 0;
  *host->errorsOff = 0;
  if (host->runEnded) host->runEnded(host, rs->handedOver, rs->redrawAll);
  if (!rs->handedOver) StopMacroRun(rs);
}

void StopMacroRun(MACRO_RUN_STATE* rs) {
  EndMacroDde(rs);
  MacroFreeLevels(rs);
  EndMacroDllRun();
  ReleaseRunObjects(rs);
  rs->endText = static_cast<char*>(TW_FREE(rs->endText));
  rs->argCount = 0;
}

// --- entry points --------------------------------------------------------------------------

void PlayKeyMacro(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  rs->directMode = rs->directOption = 0;
  TarnwickShareMem2ex* shared = MacroHostShared(host);
  TarnwickSharedMem* helper = MacroHostHelper(host);
  if (!shared) {
    MacroHostBeep(host);
    return;
  }
  KEYMACRO_BUFFER* key = &shared->keyMacro;
  uint16_t saved = 0;
  if (helper) memcpy(&saved, helper->recordCopy, 2);
  if (saved > sizeof helper->recordCopy - 2) saved = 0;
  if (key->length > KEYMACRO_CODE_BYTES) key->length = 0;
  if (rs->recording || (key->length == 0 && saved == 0)) {
    MacroHostBeep(host);
    return;
  }
  if (!MacroRunGuard(rs)) return;
  rs->sourceUtf16 = 0;
  rs->groupUndoDepth = 0;
  rs->queuedKeyCount = 0;
  if (saved) {
    memcpy(key->code, helper->recordCopy + 2, saved);
    key->length = saved;
  }
  rs->codeStart = key->code;
  rs->codeEnd = key->code + key->length;
  rs->codeMapping = nullptr;
  rs->codeView = nullptr;
  rs->fileName[0] = 0;
  rs->fileNameOffset = 0;
  BeginMacroRun(rs);
}

int RepeatPlayContinues(MACRO_RUN_STATE* rs, int mode, int* count, int targetLine) {
  MacroViewState view;
  MacroHostViewState(rs->host, &view);
  switch (mode) {
    case MACRO_REPEAT_COUNT: return --*count > 0;
    case MACRO_REPEAT_TO_LINE: return view.lineNumber != targetLine;
    case MACRO_REPEAT_NO_ERROR: return rs->repeatStopReason != 2;
    case MACRO_REPEAT_NO_NULL_LINE: return !view.emptyLineEnd;
    case MACRO_REPEAT_BEFORE_LAST: return view.lineNumber < view.lineCount;
    default: return 0;
  }
}

namespace {

struct RepeatParams {
  int count;
  int line;
};

INT_PTR CALLBACK RepeatPlayDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      auto* p = reinterpret_cast<RepeatParams*>(lParam);
      CheckRadioButton(dialog, MACRO_REPEAT_COUNT, MACRO_REPEAT_TO_LINE, MACRO_REPEAT_COUNT);
      SetDlgItemInt(dialog, 1975, p->count, TRUE);
      SetDlgItemInt(dialog, 1978, p->line, TRUE);
      EnableWindow(GetDlgItem(dialog, 1978), FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id >= MACRO_REPEAT_COUNT && id <= MACRO_REPEAT_TO_LINE && id != 1975 && id != 1976) {
        bool count = IsDlgButtonChecked(dialog, MACRO_REPEAT_COUNT) == BST_CHECKED;
        bool line = IsDlgButtonChecked(dialog, MACRO_REPEAT_TO_LINE) == BST_CHECKED;
        EnableWindow(GetDlgItem(dialog, 1975), count);
        EnableWindow(GetDlgItem(dialog, 1976), count);
        EnableWindow(GetDlgItem(dialog, 1978), line);
        return TRUE;
      }
      if (id == IDOK) {
        auto* p = reinterpret_cast<RepeatParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
        p->count = static_cast<int>(GetDlgItemInt(dialog, 1975, nullptr, TRUE));
        p->line = static_cast<int>(GetDlgItemInt(dialog, 1978, nullptr, TRUE));
        const int modes[] = {MACRO_REPEAT_COUNT, MACRO_REPEAT_TO_LINE, MACRO_REPEAT_NO_ERROR, MACRO_REPEAT_NO_NULL_LINE,
                             MACRO_REPEAT_BEFORE_LAST};
        int chosen = MACRO_REPEAT_COUNT;
        for (int m : modes)
          if (IsDlgButtonChecked(dialog, m) == BST_CHECKED) chosen = m;
        EndDialog(dialog, chosen);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

bool KeyMacroEmpty(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  uint16_t saved = 0;
  if (MacroHostHelper(host)) memcpy(&saved, MacroHostHelper(host)->recordCopy, 2);
  return !MacroHostShared(host) || (MacroHostShared(host)->keyMacro.length == 0 && saved == 0);
}

}  // namespace

void RepeatKeyMacro(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (*host->macroRunning) return;
  MacroViewState view;
  MacroHostViewState(host, &view);
  RepeatParams params = {1, view.lineNumber};
  HWND owner = MacroHostTopWindow(host);
  INT_PTR mode =
      RunModalDialog(ProgramModule, MAKEINTRESOURCEW(258), owner, RepeatPlayDialogProc, reinterpret_cast<LPARAM>(&params));
  if (mode <= 0 || mode == IDCANCEL) return;
  if (KeyMacroEmpty(rs)) {
    MacroHostBeep(host);
    return;
  }
  rs->repeatStopReason = 0;
  int count = params.count;
  for (;;) {
    rs->repeatPlay = 1;
    PlayKeyMacro(rs);
    rs->repeatPlay = 0;
    if (rs->repeatStopReason == 1 || CheckMacroMessages(rs)) break;
    if (!RepeatPlayContinues(rs, static_cast<int>(mode), &count, params.line)) break;
  }
}

int RunMacroFile(MACRO_RUN_STATE* rs, const char* path, const char* macroName, int useCache) {
  MacroHost* host = rs->host;
  char full[1400];
  if (path[0] != '\\' && !(path[0] && path[1] == ':')) {
    char folder[1040];
    MacroFolderPath(rs, folder, true);
    char tail[260];
    lstrcpynA(tail, path, sizeof tail);
    snprintf(full, sizeof full, "%s%s", folder, tail);
    path = full;
  }
  rs->sourceUtf16 = 0;
  rs->groupUndoDepth = 0;
  rs->queuedKeyCount = 0;
  if (!LoadMacroFile(rs, path, macroName, useCache)) {
    ClearMacroRunGuard(rs);
    return 0;
  }
  if (TarnwickSharedMem* helper = MacroHostHelper(host))
    lstrcpynA(helper->lastMacroPath, rs->fileName[0] ? rs->fileName : path, 260);
  // A key macro being recorded runs the file again when it is played.
  RecordExecMacro(rs, path);
  BeginMacroRun(rs);
  if (!rs->takenOver && !rs->handedOver) CloseMacroCode(rs);
  return 1;
}

int RunRegisteredMacro(MACRO_RUN_STATE* rs, int index, const char* path) {
  MacroHost* host = rs->host;
  if (!MacroRunGuard(rs)) return 0;
  char chosen[260] = "";
  if (index == -1) {
    CheckMacroMessages(rs);
    if (path && path[0]) lstrcpynA(chosen, path, sizeof chosen);
    else if (MacroHostHelper(host)) lstrcpynA(chosen, MacroHostHelper(host)->lastMacroPath, sizeof chosen);
  } else if (host->registeredMacro) {
    host->registeredMacro(host, index, chosen);
  } else if (MacroHostHelper(host) && index >= 0 && index < REGISTERED_MACROS) {
    lstrcpynA(chosen, MacroHostHelper(host)->macros[index].path, sizeof chosen);
  }
  if (!chosen[0]) {
    MacroHostBeep(host);
    ClearMacroRunGuard(rs);
    return 0;
  }
  return RunMacroFile(rs, chosen, chosen, 0);
}

int RunMacroFileDialog(MACRO_RUN_STATE* rs, int mode, char* path260) {
  path260[0] = 0;
  return rs->host->chooseMacroFile ? rs->host->chooseMacroFile(rs->host, mode, path260) : 0;
}

void ExecuteMacroCommand(MACRO_RUN_STATE* rs) {
  if (!MacroRunGuard(rs)) return;
  ClearMacroRunGuard(rs);
  char path[260];
  if (!RunMacroFileDialog(rs, 4, path)) return;
  if (!MacroRunGuard(rs)) return;
  char name[260];
  const TarnwickSharedMem* helper = MacroHostHelper(rs->host);
  lstrcpynA(name, helper && helper->lastMacroPath[0] ? helper->lastMacroPath : path, sizeof name);
  RunMacroFile(rs, path, name, 0);
}

void LoadRecordCommand(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  char path[260];
  if (!MacroHostShared(host)) return;
  // 2: the settings code's dialog compiled the file itself.
  const int chosen = RunMacroFileDialog(rs, 1, path);
  if (chosen != 1) return;
  WIDETEXT w;
  HANDLE file = CreateFileW(WideTextOf(&w, path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (host->showFileError) host->showFileError(host, path, GetLastError());
    return;
  }
  KEYMACRO_BUFFER* key = &MacroHostShared(host)->keyMacro;
  int n = CompileMacroFile(rs, MacroHostFrame(host), path, file, key->code, KEYMACRO_CODE_BYTES);
  CloseHandle(file);
  if (n > 0) {
    key->length = static_cast<uint16_t>(n);
    // The saved copy of the last recording would be played instead: it goes.
    if (MacroHostHelper(host)) memset(MacroHostHelper(host)->recordCopy, 0, 2);
  }
}

void SaveRecordCommand(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (KeyMacroEmpty(rs)) {
    MacroHostBeep(host);
    return;
  }
  char path[260];
  if (RunMacroFileDialog(rs, 0, path) != 1) return;
  WIDETEXT w;
  HANDLE file =
      CreateFileW(WideTextOf(&w, path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (host->showFileError) host->showFileError(host, path, GetLastError());
    return;
  }
  KEYMACRO_BUFFER* key = &MacroHostShared(host)->keyMacro;
  CallSaveMacro(rs, MacroHostFrame(host), file, key->code, key->length);
  CloseHandle(file);
}

int RunEventMacro(MACRO_RUN_STATE* rs, int kind, const int32_t params[6]) {
  MacroHost* host = rs->host;
  char path[360] = "";
  unsigned flags = host->eventMacro ? host->eventMacro(host, kind, path) : 0;
  if (!(flags & 1) || !path[0]) return 0;
  if ((host->eventMacrosBlocked && host->eventMacrosBlocked(host)) || rs->recording || *host->macroRunning) return 0;
  TarnwickSharedMem* h = Helper(rs);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickEventMac");
  if (!mutex) return 0;
  DWORD wait = WaitForSingleObject(mutex, 0);
  bool held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  if (held && h && h->macroState) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
  }
  if (!held) {
    bool running = h && h->macroState;
    if (running && h->macroHandOverState) {
      CloseHandle(mutex);
      return 0;
    }
    if (running) {
      HWND window = reinterpret_cast<HWND>(h->macroWindow);
      if (IsWindow(window)) SetForegroundWindow(GetLastActivePopup(window));
    } else if (MacroHostTopWindow(host) && !IsWindowEnabled(MacroHostTopWindow(host))) {
      CloseHandle(mutex);
      return 0;
    }
    // Another event macro holds the mutex: wait for it while serving the messages.
    for (;;) {
      DWORD r = MsgWaitForMultipleObjects(1, &mutex, FALSE, INFINITE, QS_ALLINPUT);
      if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) break;
      if (r != WAIT_OBJECT_0 + 1) {
        CloseHandle(mutex);
        return 0;
      }
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        int code = 0;
        if (m.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(m.wParam));
          CloseHandle(mutex);
          return 0;
        }
        if (HandleMacroMessage(rs, &m, 0, &code)) {
          CloseHandle(mutex);
          return 0;
        }
      }
    }
    if ((h && h->macroState) || *host->macroRunning) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
      return 0;
    }
  }
  if (kind == 1 && MacroHostTopWindow(host)) SetForegroundWindow(MacroHostTopWindow(host));
  rs->eventKind = kind;
  for (int i = 0; i < 6; ++i) rs->eventParams[i] = params ? params[i] : 0;
  rs->eventNotify = 0;
  RunMacroFile(rs, path, path, (flags & 2) ? 1 : 0);
  rs->eventKind = 0;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 1;
}

void ResumeSwitchedMacro(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  rs->takenOver = 0;
  if (!BindMacroEngine(rs)) return;
  rs->engine->VarLock();
  TarnwickSharedMem* h = Helper(rs);
  if (!h || h->macroHandOverState != 2) *host->result = 1;
  if (h) h->macroHandOverState = h->macroHandOverByte = 0;
  rs->startTick = 0;
  MacroLoadLevelSlots(rs);
  RunMacroLoop(rs);
  if (!rs->handedOver) CloseMacroCode(rs);
}
