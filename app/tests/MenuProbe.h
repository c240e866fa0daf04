// What AppMenuProbe.dll and the test that loads it into an editor share: the named block
// the test creates, into which the probe writes the editor's menu bar and the commands
// its frame receives.
#pragma once
#include <windows.h>

constexpr const WCHAR* kMenuProbeBlockName = L"TwMenuProbeBlock";

struct MenuProbeBlock {
  volatile LONG commandCount;
  UINT commands[256];     // WM_COMMAND ids the frame received from menus and keys, in order
  LONG dumpUnits;
  // One line per item: level ('0' bar, '1' popup, '2' submenu), a tab, the id in decimal,
  // a tab and the item's text (its own tab kept), ended by '\n'.
  WCHAR dump[30000];
  // FindItemRect: the item the test asks for, where it stands on the screen while its
  // popup is open, and which popup holds it.
  UINT queryId;
  RECT itemRect;
  UINT64 itemMenu;  // the popup's handle in the editor, and the item's place in it
  UINT itemPosition;
};
