// What an editor window keeps of the pane hosts docked to its frame: one record per pane
// kind. The windows and their behaviour are bars/PaneHostWindow.h.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

enum PaneKind : int { PANE_EXPLORER = 0, PANE_OUTPUT = 1, PANE_KINDS = 2 };

struct PaneHost {
  EditorInstance* owner;   // null while no host exists
  HWND window;             // "TW32ExpPane" (child 128) or "TW32OutputPane" (child 129)
  int32_t size;            // across the dock side; 0 while concealed
  int32_t savedSize;       // restored when the host is shown again
  uint16_t slot;           // the pane's slot in the resident process, 0 none
};
