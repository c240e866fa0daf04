// The colour design's shared mechanics: the working colour table in the settings context
// (the configuration's 62-slot ColorSet as swatch values while the Design page stands),
// the swatch kind of each slot, the visibility mask of the detail controls of template
// 207, and "Color Reset", which copies the colours of another configuration.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ColorItem;
struct SettingsContext;
struct SettingsRecord;

// The Design page's 61 colour items in list order, then the end row (name id 0). Slots
// -1 cursor line, -2 heading, -3 ruler, -4 default colour marker; a sample whose first
// byte is below 32 names a mark glyph (1 full-width space, 2 half space, 3 last-updated
// mark, 4 folding margin, 13 return).
constexpr int COLOR_ITEM_COUNT = 61;
extern const ColorItem ColorItemTable[COLOR_ITEM_COUNT + 1];
// The detail controls (ApplyColorDetailMask bits) of the item of a table row.
uint32_t ColorItemDetailMask(const ColorItem& item);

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

// Set while one of the Design and Showing pages copies its page count ("1page=",
// "lines=") into the other: the other's change is then not handed back.
extern bool g_pageLinesEcho;

// The height of a colour item row for the list's font.
int ColorItemRowHeight(HWND dialog);
// Paints one row of an owner-drawn colour item list: the check box of items that have one
// (three-state shown as inactive), the name in the left 60%, and the sample in the item's
// colours from the working table (the cursor line and the ruler from the colours beside it).
void DrawColorItemRow(SettingsContext* context, const DRAWITEMSTRUCT* item, const ColorItem* table);

// The text and background colours and the style a colour slot shows with, from the working
// table (automatic colours and style as slot 0's). style may be null.
void SlotSampleColors(SettingsContext* context, int slot, COLORREF* text, COLORREF* back, uint32_t* style);

// The style combo (IDC_DESIGN_STYLE) of a dialog refilled for a slot: the eleven styles, and
// "Transparent" for the slots that may be transparent.
void FillColorStyles(HWND dialog, int slot);

// Shows, hides and enables the detail controls of the Design page by the mask's bits.
void ApplyColorDetailMask(HWND dialog, uint32_t mask);

// "Color Reset" (template 208) over owner: on OK the chosen configuration's colours into
// the working table; the live record is the same afterwards. The dialog's result.
INT_PTR RunColorResetDialog(SettingsContext* context, HWND owner);
