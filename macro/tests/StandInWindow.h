// The window a stand-in host shows the engine in the macro tests: plain values a test sets
// and changes as it likes (the windows, the shared blocks, the folder settings and the code
// page), read through the host's calls as the real window's are read. The host's context
// points at it (a fake editor derives from it).
#pragma once
#include <windows.h>

#include "macro/MacroHost.h"

struct StandInWindow {
  HWND frame = nullptr;
  HWND topWindow = nullptr;
  HWND textWindow = nullptr;
  TarnwickSharedMem* helper = nullptr;
  TarnwickShareMem2ex* shared = nullptr;
  char macroFolder[260] = "";    // the folder settings as stored
  char settingFolder[260] = "";
  UINT codePage = 0;             // the text code page (0: 932)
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
  host->macroFolder = [](MacroHost* h, char* out260) { lstrcpynA(out260, StandInOf(h)->macroFolder, 260); };
  host->settingFolder = [](MacroHost* h, char* out260) { lstrcpynA(out260, StandInOf(h)->settingFolder, 260); };
  host->codePage = [](MacroHost* h) { return StandInOf(h)->codePage; };
}
