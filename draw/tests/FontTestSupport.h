// Fonts the tests pin (installed with the IPA font package under Wine) and a window
// holding the three font controls of the settings dialogs.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string.h>

#include "draw/FontList.h"
#include "draw/FontSet.h"

// Shift-JIS bytes: the sources are not compiled as code page 932. Wine serves the stock
// fixed font with IPA Gothic, so a view font of that face is the fallback itself: tests
// that need a created fixed-pitch font take IPA Mincho.
#define TW_IPA_GOTHIC "IPA\x83\x53\x83\x56\x83\x62\x83\x4e"           // IPAゴシック (fixed pitch)
#define TW_IPA_MINCHO "IPA\x96\xbe\x92\xa9"                            // IPA明朝 (fixed pitch)
#define TW_IPA_PGOTHIC "IPA P\x83\x53\x83\x56\x83\x62\x83\x4e"        // IPA Pゴシック (proportional)

// A request for view fonts of a face at a logical height, proportional faces allowed.
inline FontRequest TestFontRequest(const char* face, int charset, int height) {
  FontRequest r = {};
  strcpy(r.faceName, face);
  r.charset = charset;
  r.proportionalAllowed = 1;
  r.logicalHeight = height;
  r.tabWidth = 4;
  return r;
}

inline bool FaceInstalled(const char* face) {
  FontEnumState state = {};
  EnumerateFaceCharsets(&state, nullptr, face, -1);
  return state.charsets.count > 0;
}

#define TW_REQUIRE_FACE(face)                                                     \
  do {                                                                            \
    if (!FaceInstalled(face)) GTEST_SKIP() << "the IPA fonts are not installed"; \
  } while (0)

// A hidden top-level window with list box 121, size combo box 122 and charset list 1272.
struct FontControlsWindow {
  HWND window = nullptr;
  FontControlsWindow() {
    window = CreateWindowExW(0, L"STATIC", L"fonts", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_NOTIFY, 0, 0, 150, 200, window,
                    reinterpret_cast<HMENU>(FONT_FACE_LIST), nullptr, nullptr);
    CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 160, 0, 80, 200, window,
                    reinterpret_cast<HMENU>(FONT_SIZE_BOX), nullptr, nullptr);
    CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 250, 0, 140, 200, window,
                    reinterpret_cast<HMENU>(FONT_CHARSET_LIST), nullptr, nullptr);
  }
  ~FontControlsWindow() { DestroyWindow(window); }
  bool Made() const { return window && Item(FONT_FACE_LIST) && Item(FONT_SIZE_BOX) && Item(FONT_CHARSET_LIST); }
  HWND Item(int id) const { return GetDlgItem(window, id); }
};
