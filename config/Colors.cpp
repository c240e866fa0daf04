#include "config/Colors.h"
#include <windows.h>
#include <string.h>


uint32_t ResolveColor(uint32_t value) {
  if (value < 0x1000000) return value;
  return GetSysColor((int)(value & 0xFFFFFF));
}

static uint32_t EffectiveColor(HDC screen, uint32_t value, uint8_t* automatic) {
  if (value >= COLOR_AUTOMATIC && value <= 0x2FFFFFF) {
    *automatic = 1;
    return 0xFFFFFFFFu;
  }
  COLORREF c = ResolveColor(value);
  return screen ? GetNearestColor(screen, c) : c;
}

void ResolveRecordColors(SettingsRecord* record) {
  ColorEntry* e = record->further.EffectiveColors;
  const ColorEntry* configured = record->fields.config.Colors;
  HDC screen = GetDC(nullptr);
  memcpy(e, configured, sizeof(record->further.EffectiveColors));
  record->further.ColorsUseAuto = 0;
  record->further.ColorsSecondFlag = 0;
  for (int i = 0; i < COLOR_TABLE_ENTRIES; i++) {
    if (i == 50) continue;
    e[i].text = EffectiveColor(screen, configured[i].text, &record->further.ColorsUseAuto);
    e[i].back = EffectiveColor(screen, configured[i].back, &record->further.ColorsUseAuto);
  }
  struct Inherit {
    int child, parent;
  } const chain[] = {{1, 0}, {2, 1}, {46, 0}};
  for (const Inherit& in : chain) {
    ColorEntry& c = e[in.child];
    const ColorEntry& p = e[in.parent];
    if (c.text == 0xFFFFFFFFu) c.text = p.text;
    if (c.back == 0xFFFFFFFFu) c.back = p.back;
    if (c.style == COLOR_STYLE_INHERIT) c.style = p.style;
  }
  // Entry 50 follows entry 10 unless that only repeats the normal text.
  const ColorEntry& from = (e[10].text == e[0].text && e[10].back == e[0].back) ? e[2] : e[10];
  e[50].text = from.text;
  e[50].back = from.back;
  e[50].style = e[10].style == e[0].style ? e[2].style : e[10].style;
  record->further.CurLineColor = ResolveColor(record->fields.config.CurLineColorEx);
  if (screen) ReleaseDC(nullptr, screen);
  ColorEntry* e2 = record->further.EffectiveColors2;
  memcpy(e2, e, sizeof(record->further.EffectiveColors2));
  for (int i = 0; i < COLOR_TABLE_ENTRIES; i++)
    if (e2[i].back == e[0].back) e2[i].back = e[31].text;
}

void ResolveColorTable(SettingsPart* part) {
  ResolveRecordColors(&part->live);
  if (part->host.setWindowColorTable) part->host.setWindowColorTable(&part->host, part->live.further.EffectiveColors);
}

void UpdateHilightTypeFlags(SettingsRecord* record) {
  ConfigFields& c = record->fields.config;
  int t = c.HilightType;
  static const bool first[29] = {
      false, true,  true,  true,  true,  true,  true,  true,  false, true,  false, true,  true,  false, true,
      false, false, false, true,  false, true,  true,  true,  true,  false, true,  true,  true,  true};
  c.TypeFlag1 = (t >= 0 && t <= 28 && first[t]) ? 1 : 0;
  c.TypeFlag2 = (t == 9 || t == 22 || t == 26 || t == 27 || (t == 1 && c.Php)) ? 1 : 0;
}

void DefaultFindMarkerColors(ColorEntry* entries) {
  static const uint32_t backs[8] = {0x4080FF, 0x00FF80, 0xFFFF00, 0xA8A8F9, 0xA6DCF9, 0xFF97B1, 0x8080FF, 0xC1F59A};
  for (int i = 0; i < 8; i++) entries[i] = ColorEntry{0, backs[i], COLOR_STYLE_INHERIT};
}
