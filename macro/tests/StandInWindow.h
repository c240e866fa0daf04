// The window a stand-in host shows the engine in the macro tests: plain values a test sets
// and changes as it likes, read through the host's window calls as the real window's are
// read. The host's context points at it (a fake editor derives from it).
#pragma once
#include <windows.h>

#include "macro/MacroHost.h"

struct StandInWindow {
  HWND frame = nullptr;
  HWND topWindow = nullptr;
  HWND textWindow = nullptr;
  TarnwickSharedMem* helper = nullptr;
  TarnwickShareMem2ex* shared = nullptr;
};

inline StandInWindow* StandInOf(MacroHost* host) { return static_cast<StandInWindow*>(host->context); }

// The host's context becomes the stand-in, and its window calls answer from it.
inline void UseStandInWindow(MacroHost* host, StandInWindow* window) {
  host->context = window;
  host->frame = [](MacroHost* h) { return StandInOf(h)->frame; };
  host->topWindow = [](MacroHost* h) { return StandInOf(h)->topWindow; };
  host->textWindow = [](MacroHost* h) { return StandInOf(h)->textWindow; };
  host->helper = [](MacroHost* h) { return StandInOf(h)->helper; };
  host->shared = [](MacroHost* h) { return StandInOf(h)->shared; };
}
