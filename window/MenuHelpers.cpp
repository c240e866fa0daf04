#include "window/MenuHelpers.h"

#include <stdio.h>
#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

namespace {

bool ItemAt(HMENU menu, int pos, UINT* state) {
  if (pos < 0) return false;
  UINT s = GetMenuState(menu, (UINT)pos, MF_BYPOSITION);
  if (s == (UINT)-1) return false;
  *state = s;
  return true;
}

bool IsPlainSeparator(HMENU menu, int pos) {
  UINT state = 0;
  return ItemAt(menu, pos, &state) && (state & MF_SEPARATOR) && !GetSubMenu(menu, pos);
}

int TextWidth(HDC dc, const WCHAR* text, int units) {
  SIZE size = {};
  return GetTextExtentPoint32W(dc, text, units, &size) ? size.cx : -1;
}

}  // namespace

int InsertSeparatorBefore(HMENU menu, int pos) {
  UINT state = 0;
  if (!ItemAt(menu, pos, &state) || IsPlainSeparator(menu, pos)) return 0;
  return InsertMenuW(menu, (UINT)pos, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr) ? 1 : 0;
}

int InsertSeparatorAfter(HMENU menu, int pos) {
  UINT state = 0;
  if (!ItemAt(menu, pos - 1, &state) || IsPlainSeparator(menu, pos - 1)) return 0;
  return InsertMenuW(menu, (UINT)pos, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr) ? 1 : 0;
}

int DeleteSeparatorAt(HMENU menu, int pos) {
  if (pos <= 0 || !IsPlainSeparator(menu, pos)) return 0;
  return DeleteMenu(menu, (UINT)pos, MF_BYPOSITION) ? 1 : 0;
}

bool IsSeparatorOrPopupAt(HMENU menu, int pos) {
  UINT state = 0;
  if (!ItemAt(menu, pos, &state)) return true;
  return GetSubMenu(menu, pos) != nullptr || (state & MF_SEPARATOR);
}

bool IsSeparatorAt(HMENU menu, int pos) { return IsPlainSeparator(menu, pos); }

int MenuItemTextAt(HMENU menu, int pos, char* out, int bytes) {
  out[0] = 0;
  if (IsPlainSeparator(menu, pos)) return 0;
  return GetMenuStringText(menu, (UINT)pos, out, bytes, MF_BYPOSITION);
}

void SetMenuItemKeyText(HMENU menu, int pos, const char* keyText) {
  char text[1100];
  if (MenuItemTextAt(menu, pos, text, sizeof text - 100) <= 0) return;
  char* tab = strchr(text, '\t');
  if (tab) *tab = 0;
  if (keyText && keyText[0]) {
    size_t n = strlen(text);
    snprintf(text + n, sizeof text - n, "\t%s", keyText);
  }
  WIDETEXT w;
  MENUITEMINFOW info = {sizeof info};
  info.fMask = MIIM_STRING;
  info.dwTypeData = WideTextOf(&w, text);
  SetMenuItemInfoW(menu, (UINT)pos, TRUE, &info);
}

int RemoveTrailingSeparator(HMENU menu) {
  int count = GetMenuItemCount(menu);
  if (count <= 0 || !IsPlainSeparator(menu, count - 1)) return 0;
  return DeleteMenu(menu, (UINT)(count - 1), MF_BYPOSITION) ? 1 : 0;
}

void ShortenMenuLabel(EditorInstance* instance, char* path, int bytes) {
  WCHAR text[1100];
  InternalToWideN(text, path, 1100);
  const bool ftp = _wcsnicmp(text, L"ftp:", 4) == 0;
  HDC dc = GetDC(nullptr);
  HFONT font = nullptr;
  if (instance) {
    EnsureUiFonts(&instance->fontSet);
    font = instance->fontSet.menuFont;
  }
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int limit = GetSystemMetrics(SM_CXSCREEN) / 3;
  if (limit < 400) limit = 400;
  int length = (int)wcslen(text);
  int width = TextWidth(dc, text, length);
  if (!ftp && width > limit) {
    // drop folders from the front: "D:\one\two\name" -> "D:...\two\name" -> "D:...\name"
    WCHAR* first = text + (text[0] == L'\\' && text[1] == L'\\' ? 2 : 0);
    first = wcschr(first, L'\\');
    while (first && width > limit) {
      WCHAR* next = wcschr(first + (first[0] == L'.' ? 4 : 1), L'\\');
      if (!next) break;
      WCHAR rest[1100];
      wcscpy(rest, next);
      wcscpy(first, L"...");
      wcscat(first, rest);
      length = (int)wcslen(text);
      width = TextWidth(dc, text, length);
    }
    if (width > limit) {
      // the name itself: all but its last characters, "...", and its extension
      WCHAR extension[1100] = L"";
      WCHAR* dot = wcsrchr(text, L'.');
      WCHAR* slash = wcsrchr(text, L'\\');
      int room = limit;
      if (dot && (!slash || dot > slash) && dot[1]) {
        int w = TextWidth(dc, dot + 1, (int)wcslen(dot + 1));
        if (w >= 0 && w < limit / 2) {
          wcscpy(extension, dot + 1);
          dot[1] = 0;
          room -= w;
        }
      }
      WCHAR base[1100];
      wcscpy(base, text);
      int keep = (int)wcslen(base) - 4;
      for (; keep > 10; keep--) {
        wcsncpy(text, base, keep);
        wcscpy(text + keep, L"...");
        if (TextWidth(dc, text, keep + 3) <= room) break;
      }
      if (keep <= 10) {
        wcsncpy(text, base, keep > 0 ? keep : 0);
        wcscpy(text + (keep > 0 ? keep : 0), L"...");
      }
      wcscat(text, extension);
    }
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // every "&" doubled, so the menu shows it instead of taking a mnemonic
  char shortened[1100], doubled[2200];
  WideToInternalN(shortened, text, sizeof shortened);
  int n = 0;
  for (const char* p = shortened; *p && n < (int)sizeof doubled - 2; p++) {
    doubled[n++] = *p;
    if (*p == '&') doubled[n++] = '&';
  }
  doubled[n] = 0;
  snprintf(path, bytes, "%s", doubled);
}
