// The view of a hidden window for the drawing benchmarks: a settings record the program
// fills first, then the view fonts of a face made and the view's resources, as the text
// window makes them.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"

struct BenchView {
  HWND window = nullptr;
  SettingsRecord* settings = nullptr;
  CFontSet* fontSet = nullptr;
  ViewDrawState* view = nullptr;
  ViewDrawHost host = {};

  BenchView() {
    settings = new SettingsRecord();
    ClearSettingsRecord(settings);
  }
  // The face (code-page bytes) at a logical height; 0, said on stderr, when it cannot be made.
  int Open(const char* face, int proportional, int logicalHeight) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwBenchView";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, wc.hInstance,
                             nullptr);
    fontSet = new CFontSet();
    InitFontSet(fontSet, nullptr, 0, settings);
    fontSet->window = window;
    view = static_cast<ViewDrawState*>(calloc(1, sizeof(ViewDrawState)));
    InitViewDrawState(view, nullptr, &host, fontSet, settings);
    view->textWindow = window;
    FontRequest request = {};
    strcpy(request.faceName, face);
    request.charset = SHIFTJIS_CHARSET;
    request.proportionalAllowed = proportional;
    request.logicalHeight = logicalHeight;
    request.tabWidth = 4;
    ViewBeginDraw(view);
    request.dc = view->sessionDc;
    const int made = CreateViewFonts(fontSet, &request);
    ViewEndDraw(view);
    if (!made) {
      fprintf(stderr, "the face %s is not installed\n", face);
      return 0;
    }
    if (!RecreateViewResources(view) || !view->measureDc) {
      fprintf(stderr, "no view resources\n");
      return 0;
    }
    return 1;
  }
  ~BenchView() {
    if (view) {
      ReleaseViewResources(view);
      ReleaseViewFonts(fontSet, nullptr, nullptr);
      FreeColorLine(&view->caretRowRuns);
      free(view);
    }
    delete fontSet;
    FreeSettingsRecord(settings);
    delete settings;
    if (window) DestroyWindow(window);
  }
  BenchView(const BenchView&) = delete;
  BenchView& operator=(const BenchView&) = delete;
};
