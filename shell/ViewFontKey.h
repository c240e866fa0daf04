// The configuration values a window's view fonts were made from (EditorInstance's view);
// window/WindowView.h makes and compares them.
#pragma once
#include <stdint.h>

// The configuration values the view fonts are made from, as last read from the stored
// configuration (the live record also holds what the fonts then wrote back into it).
struct ViewFontKey {
  char face[32];
  int32_t charset, height, points, tenths, lineSpacing, charSpacing, tabWidth;
  uint8_t vertical, tabMode;
  char fullWidthFont[63];
  uint32_t tabStopsHash;
};
