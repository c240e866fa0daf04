// What word completion needs of the editor window it completes in: the key assignment (a
// key that runs a completion command, the key text the hint shows), the selection that a
// chosen candidate replaces, and the window's tag jump for the tags files. The window
// fills the record when the instance is made (window/WindowRooms.h) and the instance keeps
// it as `completionHost`; every slot takes the instance. The program leaves no slot null.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct TAGJUMP_HOST;

struct CompletionHost {
  // The command the key assignment gives the key, 0 none; flags as the window's key
  // dispatch reads them (KEYFLAG_SHIFT, KEYFLAG_CTRL and KEYFLAG_ALT of config/KeyTable.h).
  uint16_t (*keyToCommand)(EditorInstance* instance, UINT virtualKey, uint32_t flags);
  // The key text a menu item of the command shows (at most 127 bytes); 0 when none.
  int (*commandKeyText)(EditorInstance* instance, int command, char* out, int bytes);
  // The selection ends and its rows are painted again.
  void (*cancelSelection)(EditorInstance* instance);
  // The window's tag jump (made on first use); null when it cannot be made.
  TAGJUMP_HOST* (*tagJump)(EditorInstance* instance);
};
