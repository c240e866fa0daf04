// What WindowTextProbe.dll and the mouse test that loads it into an editor share: the
// named block the probe writes the window's selection and live timers into.
#pragma once
#include <windows.h>

constexpr const WCHAR* kTextProbeBlockName = L"TwTextProbeBlock";

struct TextProbeBlock {
  LONG selectionUnits;   // -1: no one-line selection
  WCHAR selection[512];
  LONG timerCount;
  UINT timers[64];
};
