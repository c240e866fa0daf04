#include "window/TextPaint.h"

#include "app/EditorInstance.h"
#include "config/Colors.h"
#include "draw/Ruler.h"

COLORREF TextBackgroundColor(EditorInstance* instance) {
  const SettingsRecord& record = instance->config.live;
  uint32_t back = record.further.EffectiveColors[0].back;
  if (back == 0xFFFFFFFFu) back = ResolveColor(record.fields.config.Colors[0].back);
  if (back == 0xFFFFFFFFu || back >= 0x1000000) return GetSysColor(COLOR_WINDOW);
  return back;
}

void PaintTextWindow(EditorInstance* instance, HDC dc, const RECT* update) {
  if (instance->view.colors.current && instance->view.text) {
    PaintTextArea(&instance->view, dc, update);
    return;
  }
  // No colours yet (the view is being made): the background alone.
  COLORREF old = SetBkColor(dc, TextBackgroundColor(instance));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, update, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}
