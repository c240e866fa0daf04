// The colour design's shared mechanics: the working colour table in the settings context
// (the configuration's 62-slot ColorSet as swatch values while the Design page stands),
// the swatch kind of each slot, the visibility mask of the detail controls of template
// 207, and "Color Reset", which copies the colours of another configuration.
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;
struct SettingsRecord;

constexpr int COLOR_SLOT_UNCHANGED = 50;   // kept as stored: never re-encoded nor decoded

// The kind-5 slots (they may be transparent).
bool IsTransparentSlot(int slot);
// The swatch kind both colours of a slot use (SWATCH_KIND_*).
uint32_t ColorSlotKind(int slot);
// Both colours of every slot but 50 from stored values to swatch values of the slot's kind.
void EncodeColorTableKinds(SettingsContext* context);
// The working table and the colours beside it from the record's configuration, encoded.
void LoadColorWork(SettingsContext* context, const SettingsRecord* record);
// The working table back into the record's ColorSet: decoded (slot 50 as it is), slot 0's
// background copied into the slots drawn on the normal background, the colours beside it
// stored.
void StoreColorWork(SettingsContext* context, SettingsRecord* record);
// The slots whose background is always the normal one (slot 0's).
extern const int kNormalBackgroundSlots[11];

// Shows, hides and enables the detail controls of the Design page by the mask's bits.
void ApplyColorDetailMask(HWND dialog, uint32_t mask);

// "Color Reset" (template 208) over owner: on OK the chosen configuration's colours into
// the working table; the live record is the same afterwards. The dialog's result.
INT_PTR RunColorResetDialog(SettingsContext* context, HWND owner);
