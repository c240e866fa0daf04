/*
 * Serves the window's messages while a macro runs, sorting each into one the window may have, one
 * that is dropped, and one that stops the macro or answers its wait for a key. PumpMacroMessages
 * polls without blocking and WaitWithMacroMessages blocks until a worker reports; both rely on
 * HandleMacroMessage for the sorting. Key-downs that arrive while the break is disabled collect in
 * the run state's queue and answer later key waits, oldest first. The sound half keeps one MCI
 * device id in the run state, and that device is closed before the next file is opened.
 */
#include "macro/MacroMessages.h"
#include "platform/InternalText.h"

#include <mmsystem.h>

#include "platform/Messages.h"
#include "config/CommandNumbers.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"

namespace {

void Dispatch(MACRO_RUN_STATE* rs, MSG* m) {
  if (rs->host->dispatchMessage) {
    rs->host->dispatchMessage(rs->host, m);
    return;
  }
  TranslateMessage(m);
  DispatchMessageW(m);
}

inline bool IsKeyboard(UINT m) { return m >= WM_KEYFIRST && m <= 0x109; }
inline bool IsMouseButton(UINT m) { return m >= 0x201 && m <= 0x20E; }

// The caller makes sure the queue is not empty. From 65, 66, 67 this returns 65 and leaves 66, 67.
int TakeQueuedKey(MACRO_RUN_STATE* rs) {
  int key = rs->queuedKeys[0];
  --rs->queuedKeyCount;
  for (int i = 0; i < rs->queuedKeyCount; ++i) rs->queuedKeys[i] = rs->queuedKeys[i + 1];
  return key;
}

}  // namespace

int HandleMacroMessage(MACRO_RUN_STATE* rs, MSG* m, int waitKey, int* code) {
  if (*MacroErrorWord(rs)) {
    *code = 1;
    return 1;
  }
  int handed = 0;
  // A queued key answers the wait, yet the message in hand has already left the message queue, so
  // it is still sorted below as if no key were awaited.
  if (waitKey && rs->queuedKeyCount > 0) {
    *code = TakeQueuedKey(rs);
    waitKey = 0;
    handed = 1;
  }
  UINT msg = m->message;
  if (!m->hwnd) {
    Dispatch(rs, m);
    return handed;
  }
  // Messages of these kinds reach the window only if the last test of this function lets them
  // through; the rest are dropped, being off the queue already.
  bool held = IsKeyboard(msg) || IsMouseButton(msg) || msg == WM_COMMAND || msg == WM_SYSCOMMAND ||
              msg == WM_TIMER || msg == WMX_CLOSE_DEFERRED;
  if (!held) {
    Dispatch(rs, m);
    return handed;
  }
  bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  if (waitKey) {
    // Escape is an ordinary key here: a macro waiting for one gets 27 instead of the stop
    // question.
    if (keyDown) {
      *code = static_cast<int>(m->wParam);
      return 1;
    }
  } else if (rs->breakDisabled) {
    if (keyDown && rs->queuedKeyCount < MACRO_QUEUED_KEYS) rs->queuedKeys[rs->queuedKeyCount++] = static_cast<int>(m->wParam);
  } else if ((msg == WM_KEYDOWN && m->wParam == VK_ESCAPE) || msg == WM_LBUTTONDOWN || msg == WMX_CLOSE_DEFERRED) {
    if (AskStopMacro(rs)) {
      *code = 1;
      return 1;
    }
  }
  unsigned command = LOWORD(m->wParam);
  if (msg == WM_SYSCOMMAND || msg == WM_LBUTTONUP ||
      (msg == WM_COMMAND && (command == CMD_RELOAD || command == CMD_RELOAD_IN_ENCODING || command == CMD_EDIT_BOOKMARK ||
                             command == CMD_SAVE_AS_PROJECT || command == CMD_OPEN_PROJECT)))
    Dispatch(rs, m);
  return handed;
}

int PumpMacroMessages(MACRO_RUN_STATE* rs, int waitKey) {
  if (*rs->host->messageShown) {
    *rs->host->messageShown = 0;
    return AskStopMacro(rs) ? 1 : 0;
  }
  bool keyTaken = false;
  for (;;) {
    MSG m;
    bool key = PeekMessageW(&m, nullptr, WM_KEYFIRST, 0x109, PM_REMOVE) != 0;
    if (key) keyTaken = true;
    else if (!PeekMessageW(&m, nullptr, 0x200, 0x20E, PM_REMOVE) && !PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (waitKey && rs->queuedKeyCount > 0) return TakeQueuedKey(rs);
      return 0;
    }
    if (m.message == WM_QUIT) {
      // The window's thread is ending: leave the quit for the main loop and end the macro.
      PostQuitMessage(static_cast<int>(m.wParam));
      return 1;
    }
    if (m.message == WM_PAINT && rs->drawingDisabled) {
      PAINTSTRUCT ps;
      // An empty paint marks the area as drawn; left invalid, it would bring WM_PAINT back at once
      // and this loop would not end.
      BeginPaint(m.hwnd, &ps);
      EndPaint(m.hwnd, &ps);
      continue;
    }
    int code = 0;
    if (HandleMacroMessage(rs, &m, waitKey, &code)) return code;
    // Without a keyboard message one message is enough; once a key was taken, the loop runs on
    // until the queue is empty.
    if (!keyTaken) return 0;
  }
}

int CheckMacroMessages(MACRO_RUN_STATE* rs) { return PumpMacroMessages(rs, 0); }

int WaitWithMacroMessages(MACRO_RUN_STATE* rs) {
  if (*rs->host->messageShown) {
    *rs->host->messageShown = 0;
    if (AskStopMacro(rs)) return 0;
  }
  MSG m;
  for (;;) {
    BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got <= 0) {
      // Quit is posted again so that the main loop sees it too; a failed GetMessageW also ends the
      // wait.
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      return 0;
    }
    if (m.message == WMX_MACRO_WAKEUP) return 1;
    int code = 0;
    if (rs->waitDone) {
      if (*rs->host->macroRunning) return HandleMacroMessage(rs, &m, 0, &code) ? 0 : 1;
      Dispatch(rs, &m);
      return 1;
    }
    if (*rs->host->macroRunning) {
      if (HandleMacroMessage(rs, &m, 0, &code)) return 0;
    } else {
      Dispatch(rs, &m);
    }
  }
}

namespace {

typedef MCIERROR(WINAPI* SendCommandFn)(MCIDEVICEID, UINT, DWORD_PTR, DWORD_PTR);
typedef BOOL(WINAPI* PlaySoundFn)(LPCWSTR, HMODULE, DWORD);

// The system's sound library, loaded once for the process; null entries where it is not.
struct SoundApi {
  SendCommandFn send = nullptr;
  PlaySoundFn play = nullptr;
};

const SoundApi& Sound() {
  static SoundApi api = [] {
    SoundApi a;
    HMODULE winmm = GetModuleHandleW(L"winmm.dll");
    // Searched for in the system directory only. The handle is never released here, which keeps
    // the two entry points valid.
    if (!winmm) winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (winmm) {
      a.send = reinterpret_cast<SendCommandFn>(GetProcAddress(winmm, "mciSendCommandW"));
      a.play = reinterpret_cast<PlaySoundFn>(GetProcAddress(winmm, "PlaySoundW"));
    }
    return a;
  }();
  return api;
}

}  // namespace

void CloseSoundDevice(MACRO_RUN_STATE* rs, int byId, UINT device) {
  SendCommandFn send = Sound().send;
  if (!send) return;
  if (byId) {
    send(device, MCI_CLOSE, MCI_WAIT, 0);
    if (rs && rs->soundDevice == device) rs->soundDevice = 0;
    return;
  }
  if (!rs || !rs->soundDevice) return;
  send(rs->soundDevice, MCI_STOP, MCI_WAIT, 0);
  send(rs->soundDevice, MCI_CLOSE, MCI_WAIT, 0);
  rs->soundDevice = 0;
}

int PlaySoundFile(MACRO_RUN_STATE* rs, const char* file, int sync) {
  const SoundApi& api = Sound();
  WIDETEXT name;
  const WCHAR* wide = WideTextOf(&name, file ? file : "");
  HWND text = rs->host ? MacroHostTextWindow(rs->host) : nullptr;
  if (api.send) {
    // The previous play's device stops; its notice, when it is still queued, closes it.
    if (rs->soundDevice) api.send(rs->soundDevice, MCI_STOP, MCI_WAIT, 0);
    MSG queued;
    // For this message lParam is the id of the device that finished. If it was the run's own, the
    // next close finds nothing to do.
    if (text && PeekMessageW(&queued, text, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
      CloseSoundDevice(rs, 1, static_cast<UINT>(queued.lParam));
    CloseSoundDevice(rs, 0, 0);
    MCI_OPEN_PARMSW open = {};
    open.lpstrElementName = wide;
    if (api.send(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) == 0) {
      rs->soundDevice = open.wDeviceID;
      MCI_PLAY_PARMS play = {};
      play.dwCallback = reinterpret_cast<DWORD_PTR>(text);
      // Success leaves the device open: closing it now would cut off a sound that plays on after
      // the return.
      if (api.send(open.wDeviceID, MCI_PLAY, MCI_NOTIFY | (sync ? MCI_WAIT : 0), reinterpret_cast<DWORD_PTR>(&play)) == 0)
        return 1;
      CloseSoundDevice(rs, 0, 0);
    }
  }
  return api.play && api.play(wide, nullptr, SND_FILENAME | (sync ? 0 : SND_ASYNC)) ? 1 : 0;
}
