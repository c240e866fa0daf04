// Keys sent through the display server to whatever window has the focus, as a user's
// typing reaches a real editor.
#pragma once
#include <windows.h>

#include <initializer_list>

inline void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  const bool extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &in, sizeof in);
}

// vk pressed and released while the keys of held are down (released in reverse order).
inline void Press(std::initializer_list<WORD> held, WORD vk) {
  for (WORD h : held) Key(h, false);
  Key(vk, false);
  Key(vk, true);
  for (auto h = held.end(); h != held.begin();) Key(*--h, true);
}
