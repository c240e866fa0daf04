// The view of a hidden window for the drawing benchmarks: a settings record the program
// fills first, then the view fonts of a face made and the view's resources, as the text
// window makes them; then a document shown in a screen of whole cells, painted into a
// memory bitmap of that size.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "highlight/ColorView.h"
#include "text/TextStore.h"

struct BenchView {
  HWND window = nullptr;
  SettingsRecord* settings = nullptr;
  CFontSet* fontSet = nullptr;
  ViewDrawState* view = nullptr;
  ViewDrawHost host = {};
  ColorView colorView;
  bool showing = false;
  HDC canvas = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  RECT all = {};   // the whole screen, in the canvas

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
  // The view shows T (its colouring made from the settings) in COLUMNS x ROWS cells of the
  // view font, drawn into `canvas`.
  void Show(CText* t, int columns, int rows) {
    InitColorView(&colorView, t, settings);
    colorView.colors = view->colors;
    view->text = t;
    view->textBase = t->textBase;
    UpdateDrawFlags(view);
    const int width = columns * fontSet->charWidth, height = rows * fontSet->rowPitch;
    view->clientWidth = width;
    view->clientHeight = height;
    view->geometry.textAreaWidth = view->geometry.textExtent = width;
    view->geometry.textAreaHeight = height;
    view->geometry.visibleRows = rows;
    view->geometry.visibleColumns = columns;
    view->textRight = width;
    HDC screen = GetDC(nullptr);
    canvas = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(canvas, bitmap);
    all = {0, 0, width, height};
    showing = true;
  }
  // Lets the document go (before its store is freed).
  void Hide() {
    if (!showing) return;
    SelectObject(canvas, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    view->text = nullptr;
    FreeColorView(&colorView);
    showing = false;
  }
  ~BenchView() {
    Hide();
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
