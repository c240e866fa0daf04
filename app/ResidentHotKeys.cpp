// The resident window's two global hot keys: 100 ("ResidentHotKey") opens the resident
// menu next to the taskbar, 101 ("ClipHistHotKey", while the clipboard history is on)
// the clipboard history dialog. Registration failures are the system's answer: the key
// is simply not there.
#include <windows.h>
#include <commctrl.h>

#include "shell/EditorInstance.h"
#include "platform/CommandSend.h"
#include "platform/Messages.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "config/CommandNumbers.h"

namespace {

constexpr UINT_PTR kRedeliverMs = 300;

HWND Window(EditorInstance* instance) { return instance->hwndFrame; }

}  // namespace

UINT ResidentHotKeyModifiers(uint16_t value) {
  const unsigned control = value >> 8;
  UINT modifiers = 0;
  if (control & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
  if (control & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
  if (control & HOTKEYF_ALT) modifiers |= MOD_ALT;
  return modifiers;
}

void SetResidentHotKey(EditorInstance* instance, int id, uint16_t value) {
  uint16_t* registered = id == RESIDENT_HOTKEY_MENU ? &g_resident.hotKeyMenu : &g_resident.hotKeyHistory;
  if (*registered) UnregisterHotKey(Window(instance), id);
  *registered = 0;
  if (value && RegisterHotKey(Window(instance), id, ResidentHotKeyModifiers(value), LOBYTE(value))) *registered = value;
}

void RegisterResidentHotKeys(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  SetResidentHotKey(instance, RESIDENT_HOTKEY_MENU, env.ResidentHotKey);
  SetResidentHotKey(instance, RESIDENT_HOTKEY_HISTORY, ClipHistoryOn(instance) ? env.ClipHistHotKey : 0);
}

void UnregisterResidentHotKeys(EditorInstance* instance) {
  SetResidentHotKey(instance, RESIDENT_HOTKEY_MENU, 0);
  SetResidentHotKey(instance, RESIDENT_HOTKEY_HISTORY, 0);
}

void OnResidentHotKey(EditorInstance* instance, int id) {
  if (id != RESIDENT_HOTKEY_MENU && id != RESIDENT_HOTKEY_HISTORY) return;
  // A console window in front still holds the keys of the combination: the key is taken
  // again a moment later.
  WCHAR cls[16] = L"";
  HWND front = GetForegroundWindow();
  if (front && GetClassNameW(front, cls, 16) && lstrcmpiW(cls, L"tty") == 0) {
    SetTimer(Window(instance), id == RESIDENT_HOTKEY_MENU ? RESIDENT_TIMER_HOTKEY_MENU : RESIDENT_TIMER_HOTKEY_HISTORY,
             kRedeliverMs, nullptr);
    return;
  }
  OnResidentHotKeyMessage(instance, id);
}

void OnResidentHotKeyMessage(EditorInstance* instance, int id) {
  if (id == RESIDENT_HOTKEY_HISTORY) {
    RunCommandIn(Window(instance), CMD_CLIPBOARD_HISTORY, COMMAND_NOW);
    return;
  }
  if (id != RESIDENT_HOTKEY_MENU || g_resident.menuState != RESIDENT_MENU_NONE) return;
  // The button's state as the menu loop will read it.
  const bool asyncDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  const bool syncDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  if (asyncDown != syncDown) {
    BYTE keys[256];
    if (GetKeyboardState(keys)) {
      keys[VK_LBUTTON] = asyncDown ? 0x80 : 0;
      SetKeyboardState(keys);
    }
  }
  g_resident.menuState = RESIDENT_MENU_HOTKEY;
  g_resident.hotKeyForeground = GetForegroundWindow();
  RECT taskbar, monitor;
  ResidentTaskbarRects(&taskbar, &monitor);
  const ResidentMenuPlace place = ResidentMenuPlacement(taskbar, monitor);
  TrackResidentMenu(instance, place.flags, place.x, place.y, monitor);
  g_resident.menuState = RESIDENT_MENU_NONE;
}
