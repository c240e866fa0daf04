// What the outline pane needs of the editor window it stands beside: the window's list
// host (the function list and the outline tree are built through it), the frame's layout
// again when the pane comes or goes, and the view switch kept or saved. The window fills
// the record when the instance is made (window/WindowRooms.h) and the instance keeps it as
// `outlineHost`; every slot takes the instance. The program leaves no slot null.
#pragma once
#include <stdint.h>

struct EditorInstance;
struct ListHost;

struct OutlineHost {
  // The window's list host (made on first use); null when it cannot be made.
  ListHost* (*listHost)(EditorInstance* instance);
  // The frame's layout again, and a repaint (noUpdate: no UpdateWindow).
  void (*relayoutClient)(EditorInstance* instance, int noUpdate);
  // A view switch changed the configuration: kept unsaved while a macro runs or the window
  // works with a temporary configuration, else saved.
  void (*keepOrSaveViewConfig)(EditorInstance* instance);
  // Range edit off for a moment, its state kept in held (release 0), and back (release 1).
  void (*holdRangeEdit)(EditorInstance* instance, int32_t held[2], int release);
  // Range edit entered again (a block range taken anew around the caret at its level) or,
  // leave 1, left one step.
  void (*reenterRangeEdit)(EditorInstance* instance, int leave);
  // The text's selection cancelled (and repainted).
  void (*cancelSelection)(EditorInstance* instance);
  // The pane made or removed as the window's outline option now stands, the frame laid
  // out and the buttons and toggles that show the option repainted.
  void (*applyOutlineOption)(EditorInstance* instance);
};
