/*
 * Finds or makes a document's marker layers, stores and removes ranges in them, and walks from a
 * position to a neighbouring marker end. The commands reach a layer through MarkerLayerList, which
 * decides whether a missing list is made; the walk gets its list from the caller. A change that
 * succeeds ends by setting markerLayersExist or by calling UpdateMarkerLayerFlag, so that the flag
 * follows the layers.
 */
#include "text/MarkerWalk.h"

#include "platform/CheckedAlloc.h"

namespace {

// Orders two positions by line, then by offset: (5,10) comes before (6,0), although its offset is
// larger.
int Compare(uint32_t l0, uint32_t o0, uint32_t l1, uint32_t o1) {
  if (l0 != l1) return l0 < l1 ? -1 : 1;
  if (o0 != o1) return o0 < o1 ? -1 : 1;
  return 0;
}

// An identifier of 0 counts as none, so a marker with only a non-zero identifier is still stored.
bool CarriesNothing(const COLORMARKER_INFO* m) {
  return m->color1 == MARKER_NO_COLOR && m->color2 == MARKER_NO_COLOR && m->style == MARKER_NO_STYLE && m->user == 0;
}

// The end of a marker passes the walk's test against the start position.
bool Beyond(uint32_t line, uint32_t offset, uint32_t fromLine, uint32_t fromOffset, int forward, bool inclusive) {
  const int c = Compare(line, offset, fromLine, fromOffset);
  if (forward) return inclusive ? c >= 0 : c > 0;
  return inclusive ? c <= 0 : c < 0;
}

}  // namespace

ColorMarkerList* MarkerLayerList(CText* t, int layer, int create) {
  if (layer < 0 || layer > 15) return nullptr;
  // Slot 0 belongs to the temporary layer, so a lookup by number counts as successful only with a
  // slot above 0.
  if (layer > 0) {
    const int slot = GetMarkerLayerByNumber(t, layer, create);
    return slot > 0 ? t->markers[slot] : nullptr;
  }
  if (!t->markers[0] && create) {
    auto* list = static_cast<ColorMarkerList*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ColorMarkerList)));
    if (!list) return nullptr;
    InitColorMarkerList(list, t->instance);
    list->text = t;
    t->markers[0] = list;
    t->markerLayersExist = 1;
  }
  return t->markers[0];
}

int PutColorMarker(CText* t, int layer, const COLORMARKER_INFO* m) {
  // The lookup does not create the layer: removing from a layer that does not exist is already
  // done and returns 1.
  if (CarriesNothing(m)) {
    if (ColorMarkerList* list = MarkerLayerList(t, layer, 0)) {
      ColorMarkerRemoveRange(list, m);
      UpdateMarkerLayerFlag(t);
    }
    return 1;
  }
  ColorMarkerList* list = MarkerLayerList(t, layer, 1);
  if (!list) return 0;
  if (!ColorMarkerInsert(list, m)) return 0;
  t->markerLayersExist = 1;
  return 1;
}

int32_t FindMarkerTarget(ColorMarkerList* list, uint32_t* line, uint32_t* offset, int forward, int tests,
                         uint32_t id) {
  // Whenever the result is -1, *line and *offset keep the start position.
  if (!list || list->count <= 0) return -1;
  const uint32_t L = *line, O = *offset;
  const bool starts = (tests & MARKER_WALK_STARTS) != 0, ends = (tests & MARKER_WALK_ENDS) != 0;
  const bool sameId = (tests & MARKER_WALK_SAME_ID) != 0, inclusive = (tests & MARKER_WALK_INCLUSIVE) != 0;
  int32_t from = ColorMarkerFind(list, L, O, nullptr);
  if (forward) {
    // A marker that begins before the looked-up one may still end after the position.
    while (from > 0 && Compare(list->entries[from - 1].endLine, list->entries[from - 1].endOffset, L, O) > 0) from--;
    for (int32_t i = from; i < list->count; i++) {
      const COLORMARKER_INFO& m = list->entries[i];
      if (sameId && m.user != id) continue;
      // Going forward, a marker's start is tested before its end because it comes first in the
      // text; the backward walk tests them the other way round. From (2,3), a marker from (2,0) to
      // (2,5) fails the start test and is reached at its end.
      if (starts && Beyond(m.startLine, m.startOffset, L, O, 1, inclusive)) {
        *line = m.startLine, *offset = m.startOffset;
        return i;
      }
      if (ends && Beyond(m.endLine, m.endOffset, L, O, 1, inclusive)) {
        *line = m.endLine, *offset = m.endOffset;
        return i;
      }
    }
    return -1;
  }
  // The lookup may return an index past the last entry, so the backward walk begins at the last
  // one at most.
  for (int32_t i = from < list->count ? from : list->count - 1; i >= 0; i--) {
    const COLORMARKER_INFO& m = list->entries[i];
    if (sameId && m.user != id) continue;
    if (ends && Beyond(m.endLine, m.endOffset, L, O, 0, inclusive)) {
      *line = m.endLine, *offset = m.endOffset;
      return i;
    }
    if (starts && Beyond(m.startLine, m.startOffset, L, O, 0, inclusive)) {
      *line = m.startLine, *offset = m.startOffset;
      return i;
    }
  }
  return -1;
}

int FreeMarkerLayer(CText* t, int layer) {
  ColorMarkerList* list = MarkerLayerList(t, layer, 0);
  const int had = list && list->count > 0;
  if (list) ColorMarkerListFree(list);
  UpdateMarkerLayerFlag(t);
  return had;
}

int CopyLayerToMultiSelection(CText* t, int layer, uint32_t textColor, uint32_t backColor, uint32_t style,
                              uint32_t* nextId) {
  ColorMarkerList* from = MarkerLayerList(t, layer, 0);
  // The selection layer cannot be its own source: its list is freed below, before the ranges are
  // read.
  if (!from || from->count <= 0 || layer == MARKER_LAYER_MULTI_SELECTION) return 0;
  if (ColorMarkerList* old = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 0)) ColorMarkerListFree(old);
  ColorMarkerList* to = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 1);
  if (!to) return 0;
  for (int32_t i = 0; i < from->count; i++) {
    COLORMARKER_INFO m = from->entries[i];
    m.color1 = textColor;
    m.color2 = backColor;
    m.style = style;
    m.kind = 0;
    // The counter is raised before use: with *nextId at 7, the first copy gets 8, and the counter
    // ends at the last identifier given out.
    m.user = ++*nextId;
    if (!ColorMarkerInsert(to, &m)) return 0;
  }
  t->markerLayersExist = 1;
  return 1;
}

namespace {
uint32_t g_lastMarkerId;
}

uint32_t NextColorMarkerId() { return ++g_lastMarkerId; }
uint32_t* ColorMarkerIdCounter() { return &g_lastMarkerId; }
