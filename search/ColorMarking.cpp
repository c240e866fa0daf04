/*
 * Marks every match of the current search in colours of its own and keeps a record of each
 * marking, so that it can be applied again or removed. ColorMarkAllFound picks colours, lets
 * FindAllMatches place the markers under an id, then stores that id with a snapshot of the search
 * conditions. The id ties a record to its markers, so removing a marking has to deal with both.
 * The colour counter and the last id are shared by the whole process.
 */
#include "search/ColorMarking.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/SearchCommands.h"
#include "search/SearchLoops.h"
#include "search/SearchMarks.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

uint32_t g_colorCounter;   // picks the next generated colour
uint32_t g_markerId;       // the id of the last marking

constexpr uint32_t NO_COLOR = 0xFFFFFFFFu;

// One channel of the generated colour is forced into the upper half, and, every other
// step, another is halved, so that neighbouring markings differ clearly.
uint32_t MixColour(uint32_t h, uint32_t g) {
  const uint32_t o = h >> 1;
  uint32_t u;
  // g % 3 picks the channel to raise: it is halved and 0x80 is added, so 0x40 becomes 0xA0.
  switch (g % 3) {
    case 0: u = (h & 0xFFFF00) | 0x80 | (o & 0x7F); break;
    case 1: u = (h & 0xFF00FF) | ((o & 0x7F80) + 0x8000); break;
    default: u = (h & 0x00FFFF) | ((o & 0x7F8000) + 0x800000); break;
  }
  // g & 2 is clear for 0, 1, 4, 5 and so on. The channel halved here is never the one raised
  // above; whether g is odd picks between the other two.
  if ((g & 2) == 0) {
    const bool odd = (g & 1) != 0;
    switch (g % 3) {
      case 0:
        u = odd ? (u & 0xFFFF) | ((u >> 1) & 0x7F8000) : (u & 0xFF00FF) | ((u >> 1) & 0x7F80);
        break;
      case 1:
        u = odd ? (u & 0xFFFF) | ((u >> 1) & 0x7F8000) : (u & 0xFFFF00) | ((u >> 1) & 0x7F);
        break;
      default:
        u = odd ? (u & 0xFF00FF) | ((u >> 1) & 0x7F80) : (u & 0xFFFF00) | ((u >> 1) & 0x7F);
        break;
    }
  }
  return u;
}

ColorMarkerList* MarkerLayer(CText* t, int create) {
  int slot = GetMarkerLayerByNumber(t, FOUND_ALL_LAYER, create);
  return slot > 0 ? t->markers[slot] : nullptr;
}

void HeadlineChanged(SEARCH_STATE* st, int found) {
  SearchHost* h = st->host;
  if (h->barNotice) h->barNotice(h, found ? SEARCH_BAR_HEADLINE_FOUND : SEARCH_BAR_HEADLINE);
}

}  // namespace

void ChooseMarkerColors(int method, const uint32_t order[8][3], uint32_t normalText, const char* searchText,
                        int listExists, DWORD tick, uint32_t* counter, MarkerColors* out) {
  out->text = normalText;
  out->textOn = out->backOn = 1;
  out->style = 11;
  uint32_t g = *counter;
  uint32_t h = (uint32_t)(tick >> (g % 32)) & 0xFFFFFF;
  if (IsLightColour(h)) h = InvertColour(h);
  // The colour depends on the text alone, so the same text gets the same colour again. For "ab"
  // the bytes add up to 195, or 0xC3; MixColour raises the low channel to 0xE1 and halves nothing.
  if (method == 1) {
    g = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(searchText); *p; p++) g += *p;
    h = g & 0xFFFFFF;
  }
  uint32_t u = MixColour(h, g);
  // Text and background must not both be light or both be dark, or the marked text would be hard
  // to read.
  if (IsLightColour(u) == IsLightColour(out->text)) u = InvertColour(u);
  out->back = u;
  if (method == 0) {
    // The first marking of a new list starts again at the first entry of the colour order.
    if (!listExists) g = 0;
    out->text = order[g % 8][0];
    out->back = order[g % 8][1];
  }
  *counter = g + 1;
}

// On 1 the list has taken over the record's conditions pointer, so the caller must not free it. A
// replaced record's own conditions are freed first.
int StoreFindMarker(SEARCH_STATE* st, FINDMARKER_LIST* list, const FINDMARKER_INFO* record) {
  for (int i = 0; i < list->count && list->records; i++) {
    FINDMARKER_INFO& old = list->records[i];
    if (CompareSnapshots(old.conditions, record->conditions) == 0) {
      if (old.conditions) TW_FREE(old.conditions);
      old = *record;
      return 1;
    }
  }
  if (!AddFindMarkerSlot(st, list)) return 0;
  list->records[list->count - 1] = *record;
  return 1;
}

void ColorMarkAllFound(SEARCH_STATE* st, int explicitColors, uint32_t textColor, uint32_t backColor, int32_t style,
                       uint32_t id, int layer) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_NO_TEXT)) return;
  const SearchSettings& set = h->settings;
  LoadSearchOptions(st);
  MarkerColors c;
  ChooseMarkerColors(set.markerColorMethod, set.markerColorOrder, set.normalTextColor, st->searchText,
                     st->markers && st->markers->count > 0, SearchTick(st), &g_colorCounter, &c);
  g_markerId++;
  const bool wasHighlighting = st->highlightOn != 0;
  st->highlightOn = 0;
  // When all three given values mean "none", the marking would not show, so the generated colours
  // stay.
  if (explicitColors && !(textColor == NO_COLOR && backColor == NO_COLOR && style == 11)) {
    c.textOn = textColor != NO_COLOR;
    c.backOn = backColor != NO_COLOR;
    c.text = textColor;
    c.back = backColor;
    c.style = style;
  }
  const uint32_t useId = explicitColors && id ? id : g_markerId;
  FindAllColors colors = {c.textOn ? c.text : NO_COLOR, c.backOn ? c.back : NO_COLOR, (uint32_t)c.style,
                          MARKER_KIND_REMOVE};
  int count = FindAllMatches(st, &colors, useId, layer ? layer : FOUND_ALL_LAYER);
  // The window shows what changed: the highlight it drew is gone (also when nothing was
  // found), the new markers stand where it was.
  if (wasHighlighting) UpdateFoundHighlight(st, 2);
  else if (count > 0 && h->invalidateText) h->invalidateText(h);
  // Nothing is recorded for a search without matches. An empty search text gives result 0 without
  // a message.
  if (count <= 0) {
    if (st->searchLength) ReportNotFound(st);
    else st->result = 0;
    return;
  }
  if (!st->markers) {
    st->markers = static_cast<FINDMARKER_LIST*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FINDMARKER_LIST)));
    if (st->markers) InitFindMarkerList(st->markers);
  }
  if (st->markers) {
    FINDMARKER_INFO record = {};
    record.textColor = colors.text;
    record.backColor = colors.back;
    record.style = c.style;
    record.id = useId;
    // The snapshot belongs to this function until StoreFindMarker accepts the record; if it
    // doesn't, the snapshot is freed below.
    record.conditions = TakeSearchSnapshot(&h->shared);
    CopyTextBounded(record.text, st->searchText, 260);
    if (!StoreFindMarker(st, st->markers, &record) && record.conditions) TW_FREE(record.conditions);
  }
  HeadlineChanged(st, 1);
  st->result = count;
}

void ClearColorMarkers(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  FreeFindMarkerList(st);
  CText* t = SearchDocument(h);
  // Looked up with create 0, so that clearing does not make a layer just to empty it.
  if (ColorMarkerList* list = MarkerLayer(t, 0)) ColorMarkerListFree(list);
  UpdateMarkerLayerFlag(t);
  InvalidateColorCache(t);
  HeadlineChanged(st, 0);
  if (h->redrawAll) h->redrawAll(h);
}

void ApplyFindMarker(SEARCH_STATE* st, int index, int highlight) {
  FINDMARKER_LIST* list = st->markers;
  if (!list || index < 0 || index >= list->count || !list->records[index].conditions) return;
  RestoreSearchSnapshot(list->records[index].conditions, &st->host->shared);
  // The snapshot goes into the shared options; this call brings them into st, which the highlight
  // update works with.
  LoadSearchOptions(st);
  if (highlight) {
    st->highlightOn = 1;
    UpdateFoundHighlight(st, 1);
  }
}

void ClearFindMarker(SEARCH_STATE* st, int index) {
  FINDMARKER_LIST* list = st->markers;
  if (!list || index < 0 || index >= list->count) return;
  if (list->count == 1) {
    ClearColorMarkers(st);
    return;
  }
  // The id is read before the record goes, since it is still needed to find the markers in the
  // layer.
  const uint32_t id = list->records[index].id;
  RemoveFindMarker(list, index);
  CText* t = SearchDocument(st->host);
  if (ColorMarkerList* layer = MarkerLayer(t, 0)) RemoveMarkersById(layer, id);
  UpdateMarkerLayerFlag(t);
  HeadlineChanged(st, 0);
  InvalidateColorCache(t);
  if (st->host->redrawAll) st->host->redrawAll(st->host);
}
