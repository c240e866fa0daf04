#include "config/MenuBarRecord.h"

#include <string.h>

#include "config/CommandNumbers.h"

namespace {

int EntryItemCount(const MENUBAR_POPUP* entry) {
  int32_t count;
  memcpy(&count, reinterpret_cast<const uint8_t*>(entry) + 2, 4);  // unaligned in the entry
  return count < 0 ? 0 : (count > 64 ? 64 : count);
}

void SetEntryItemCount(MENUBAR_POPUP* entry, int count) {
  int32_t value = count;
  memcpy(reinterpret_cast<uint8_t*>(entry) + 2, &value, 4);
}

}  // namespace

const MENUBAR_POPUP* FindMenuBarEntry(const MENUBAR_RECORD* record, int popupId) {
  if (!record) return nullptr;
  const int count = record->popupCount < 0 ? 0 : (record->popupCount > MENUBAR_POPUPS ? MENUBAR_POPUPS : record->popupCount);
  for (int i = 0; i < count; ++i)
    if (record->popups[i].popupId == popupId) return &record->popups[i];
  return nullptr;
}

const uint8_t* FindMenuBarItem(const MENUBAR_POPUP* entry, int id) {
  if (!entry) return nullptr;
  const int count = EntryItemCount(entry);
  for (int i = 0; i < count; ++i) {
    const uint8_t* item = entry->items + 4 * i;
    if ((item[0] | (item[1] << 8)) == id) return item;
  }
  return nullptr;
}

int IsMenuBarItemShown(const MENUBAR_RECORD* record, int popupId, int itemId) {
  const uint8_t* item = FindMenuBarItem(FindMenuBarEntry(record, popupId), itemId);
  return item && item[2] ? 1 : 0;
}

void ResetMenuBarRecord(MENUBAR_RECORD* record, int variant) {
  if (variant < 0 || variant >= MENU_VARIANTS) variant = 0;
  const int32_t customised = record->customised;
  memset(record, 0, sizeof *record);
  record->version = 1;
  record->customised = customised;
  int n = 0;
  for (const MenuDefPopup* popup = MenuBarDefinition; popup->items && n < MENUBAR_POPUPS; ++popup, ++n) {
    MENUBAR_POPUP* entry = &record->popups[n];
    entry->popupId = popup->id;
    int count = 0;
    for (const MenuDefItem* item = popup->items; item->id && count < 64; ++item, ++count) {
      uint8_t* out = entry->items + 4 * count;
      out[0] = (uint8_t)item->id;
      out[1] = (uint8_t)(item->id >> 8);
      out[2] = item->shown[variant];
    }
    SetEntryItemCount(entry, count);
  }
  record->popupCount = n;
}

void MergeMenuBarRecord(MENUBAR_RECORD* target, const MENUBAR_RECORD* source) {
  ResetMenuBarRecord(target, 0);
  target->version = source->version;
  target->customised = source->customised;
  const int count = target->popupCount;
  for (int i = 0; i < count; ++i) {
    MENUBAR_POPUP* entry = &target->popups[i];
    const MENUBAR_POPUP* from = FindMenuBarEntry(source, entry->popupId);
    if (!from) continue;
    const int items = EntryItemCount(entry);
    for (int k = 0; k < items; ++k) {
      uint8_t* item = entry->items + 4 * k;
      const uint8_t* had = FindMenuBarItem(from, item[0] | (item[1] << 8));
      if (had) item[2] = had[2] ? 1 : 0;
    }
  }
}

void SetMirroredMenuItems(MENUBAR_RECORD* record, int clipHistory) {
  uint8_t* web = const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(record, MENU_FILE), MENU_WEB));
  if (web) web[2] = 1;
  uint8_t* clip = const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(record, MENU_EDIT), CMD_CLIPBOARD_HISTORY));
  if (clip) clip[2] = clipHistory ? 1 : 0;
}

