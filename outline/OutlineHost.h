// What the outline pane needs of the editor window it stands beside: the window's list
// host (the function list and the outline tree are built through it), the frame's layout
// again when the pane comes or goes, and the view switch kept or saved. The window fills
// the record when the instance is made (window/WindowRooms.h) and the instance keeps it as
// `outlineHost`; every slot takes the instance. The program leaves no slot null.
#pragma once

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
};
