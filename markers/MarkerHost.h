// What the colour markers need of the editor window: its selection, which a marker is put
// over and which selecting a layer makes. The window fills the record when the instance is
// made (window/WindowRooms.h) and the instance keeps it as `markerHost`; every slot takes
// the instance. The program leaves no slot null.
#pragma once
#include <stdint.h>

struct EditorInstance;

struct MarkerHost {
  // The selection ends and its rows are painted again.
  void (*cancelSelection)(EditorInstance* instance);
  // A stream selection of the range; the caret stays where it is.
  void (*selectRange)(EditorInstance* instance, uint32_t startRow, int32_t startColumn, uint32_t endRow,
                      int32_t endColumn);
  // 1 when a selection is shown, with its ends in order.
  int (*selectionEnds)(EditorInstance* instance, uint32_t* row0, int32_t* column0, uint32_t* row1, int32_t* column1);
};
