// What TypingBench.exe and TypingProbe.dll share: the named block of a burst of typed
// characters timed inside the editor, and the posted message that starts it.
#pragma once
#include <windows.h>

constexpr const WCHAR* kTypingProbeBlockName = L"TwTypingProbeBlock";
constexpr const WCHAR* kTypingProbeDoneName = L"TwTypingProbeDone";
// Posted to the text window as WM_NULL with these parameters: the probe's message hook,
// on the window's own thread, types the burst when the loop takes the message.
constexpr WPARAM kTypingProbeWParam = 0x54797065;   // "Type"
constexpr LPARAM kTypingProbeLParam = 0x4275727374;  // "Burst"

struct TypingProbeBlock {
  LONG count;       // characters to type (the bench sets it)
  LONG typed;       // characters the burst sent
  double seconds;   // the burst's time on the window's thread
};
