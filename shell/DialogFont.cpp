#include "shell/DialogFont.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell/AppShell.h"
#include "draw/FontSet.h"
#include "platform/ShellServices.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

bool IsDoubleByteCharset(int charset) {
  return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == JOHAB_CHARSET ||
         charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET;
}

bool DialogFontSwitchedOff(const EditorInstance* instance, int optionalUse) {
  return optionalUse && instance->config.live.fields.env.ExEnv2[54];
}

}  // namespace

HFONT CreateDialogFont(EditorInstance* instance, int defaultSize, int styleIndex, int* searchFlag) {
  int size = 0, meiryo = 0;
  if (!defaultSize) size = ReadDlgFontSetting(&meiryo);
  if (size == 0) size = 9;
  int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  int height = -((size * dpi + 36) / 72);

  CFontSet* fontSet = &instance->fontSet;
  char face[FONT_FACE_BYTES];
  int charset = -1;
  int flag = 1;
  if (fontSet->vector) {
    strcpy(face, fontSet->faceName);
    charset = fontSet->charset;
  } else if (IsDoubleByteCharset(fontSet->charset)) {
    if (fontSet->proportional) return nullptr;
    LoadStringInternal(IDS_FACE_COURIER, face, sizeof face);
    flag = 0;
  } else {
    strcpy(face, "MS Sans Serif");
  }
  HDC dc = GetDC(instance->hwndFrame);
  HFONT font = CreateMatchingFont(fontSet, dc, face, height, charset, 1, &flag, 0, styleIndex);
  if (dc) ReleaseDC(instance->hwndFrame, dc);
  if (searchFlag) *searchFlag = flag;
  // The stock fixed font would replace the dialog's own font for nothing.
  if (font == fontSet->fallbackFont) return nullptr;
  return font;
}

void SetDialogFont(EditorInstance* instance, HWND dialog, int item, int defaultSize, int optionalUse) {
  if (DialogFontSwitchedOff(instance, optionalUse)) return;
  if (instance->nDialogFontRefs == 0 && !instance->hDialogFont && !instance->fResident && !instance->fCommonFrame)
    instance->hDialogFont = CreateDialogFont(instance, defaultSize, 0, nullptr);
  if (instance->hDialogFont)
    SendDlgItemMessageW(dialog, item, WM_SETFONT, reinterpret_cast<WPARAM>(instance->hDialogFont), TRUE);
  ++instance->nDialogFontRefs;
}

void ReleaseDialogFont(EditorInstance* instance, int optionalUse) {
  if (DialogFontSwitchedOff(instance, optionalUse)) return;
  if (instance->nDialogFontRefs <= 0) return;
  if (--instance->nDialogFontRefs == 0 && instance->hDialogFont) {
    DeleteObject(instance->hDialogFont);
    instance->hDialogFont = nullptr;
  }
}

int GetDlgItemNumber(HWND dialog, int item) {
  // Read as the system's GetDlgItemInt reads on Windows (Wine's also takes "12x"): an
  // optional sign and digits between blanks, nothing else.
  char text[81];
  GetDlgItemTextText(dialog, item, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  const char* number = p;
  if (*p == '-' || *p == '+') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == digits) return 0;
  const char* end = p;
  while (*end == ' ') ++end;
  if (*end == 0) return static_cast<int>(strtol(number, nullptr, 10));
  // Not a number to the system: leading digits count when a dot follows them.
  if (digits != number || *p != '.') return 0;
  return atoi(digits);
}

int GetDlgItemDecimal(HWND dialog, int item, int* fraction, int minimum, int maximum) {
  char text[31];
  GetDlgItemTextText(dialog, item, text, sizeof text);
  *fraction = 0;
  char* dot = strchr(text, '.');
  if (dot) {
    *fraction = atoi(dot + 1);
    *dot = 0;
  }
  long value = strtol(text, nullptr, 10);
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return static_cast<int>(value);
}

void SetDlgItemDecimal(HWND dialog, int item, int value, int fraction) {
  if (fraction == 0) {
    SetDlgItemInt(dialog, item, static_cast<UINT>(value), TRUE);
    return;
  }
  char text[32];
  snprintf(text, sizeof text, "%d.%d", value, fraction);
  SetDlgItemTextText(dialog, item, text);
}

int IsHexDigitChar(unsigned char c) { return HexDigitValue(c) >= 0; }

int HexNibbleValue(unsigned char c) {
  int v = HexDigitValue(c);
  return v < 0 ? 0 : v;
}
