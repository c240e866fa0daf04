// Colour values of a configuration and the effective colour table the painter uses.
// A colour value below 0x1000000 is RGB (red in the low byte); 0x1000000-0x1FFFFFF a
// system colour (GetSysColor index in the low 24 bits); 0x2000000-0x2FFFFFF
// "automatic", -1 in the effective table (the painter derives the colour itself).
#pragma once
#include <stdint.h>
#include "config/SettingsRecord.h"

constexpr uint32_t COLOR_AUTOMATIC = 0x2000000;
constexpr uint32_t COLOR_STYLE_INHERIT = 11;

uint32_t ResolveColor(uint32_t value);
// Rebuilds both effective tables, the resolved current-line colour and the automatic
// flag from the live record's configured table, and points the window's drawing state
// at the first table (through the hook below).
void ResolveColorTable(SettingsPart* part);
// The same on one record, without the drawing-state hook.
void ResolveRecordColors(SettingsRecord* record);
void UpdateHilightTypeFlags(SettingsRecord* record);
// The eight found-string marker entries: black text, style 11, their backgrounds.
void DefaultFindMarkerColors(ColorEntry* entries);

