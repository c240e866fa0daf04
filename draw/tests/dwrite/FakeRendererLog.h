// What the stand-in renderer library records of the calls the editor makes on its
// objects (FakeRendererLog of the library gives the test the record).
#pragma once
#include <windows.h>
#include <stdint.h>

struct FakeLog {
  int created, released, initialised, started, fontsSelected, fontsForgotten;
  int mode, a, b;
  uint8_t option;
  uint32_t configuration;
  uint16_t codePage;
  int surfaceWidth, surfaceHeight;
  HFONT lastFont;
  int optionChangesOutput;   // what setOption answers
};
