// What the colour-marker commands do with a document's marker layers beyond storing a
// range: the temporary layer (slot 0, which layer lookups by number do not reach), a
// marker that carries nothing and so removes the markers under it, the walk to the next
// or previous marker end, and a layer copied into the multi-range selection layer.
#pragma once
#include <stdint.h>
#include "text/Folds.h"

enum {
  MARKER_LAYER_TEMPORARY = 0,
  MARKER_LAYER_RESULTS = 12,
  MARKER_LAYER_RESERVED = 14,
  MARKER_LAYER_MULTI_SELECTION = 15,
  MARKER_NO_STYLE = 11,
};
constexpr uint32_t MARKER_NO_COLOR = 0xFFFFFFFFu;

// Tests of the walk: which ends count, the identifier filter, and whether a position equal
// to the start position counts.
enum MarkerWalkTests {
  MARKER_WALK_STARTS = 1,
  MARKER_WALK_ENDS = 2,
  MARKER_WALK_SAME_ID = 4,
  MARKER_WALK_INCLUSIVE = 8,
};

// The layer's list (slot 0 included), made on request; null when there is none or none
// could be made.
ColorMarkerList* MarkerLayerList(CText* text, int layer, int create);
// A marker with colours, a style or an identifier is stored over its range; one without
// any of them removes the markers of the layer inside the range instead. 1 done, 0 when
// the layer or the marker could not be stored.
int PutColorMarker(CText* text, int layer, const COLORMARKER_INFO* marker);
// The marker the walk reaches from (line, offset): forward, the first start (or else end)
// after the position; backward, the last end (or else start) before it. The index, or -1;
// the target position in *line, *offset.
int32_t FindMarkerTarget(ColorMarkerList* list, uint32_t* line, uint32_t* offset, int forward, int tests,
                         uint32_t id);
// Frees the layer's markers; 1 when it held any. The document's layer flag follows.
int FreeMarkerLayer(CText* text, int layer);
// Marker identifiers come from one counter of the process; the first is 1.
uint32_t NextColorMarkerId();
uint32_t* ColorMarkerIdCounter();
// The multi-range selection (layer 15) becomes a copy of the layer's ranges in the given
// colours, each with an identifier from *nextId; 0 when the layer is empty or memory ran out.
int CopyLayerToMultiSelection(CText* text, int layer, uint32_t textColor, uint32_t backColor, uint32_t style,
                              uint32_t* nextId);
