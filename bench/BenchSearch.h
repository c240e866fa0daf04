// The search benchmarks' window: a hidden window's search over a text store in code page
// 932, the caret a pair of numbers, every question answered OK, the search and replace
// texts in the window's own shared blocks.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "search/SearchHost.h"
#include "search/SearchState.h"

struct BenchSearchWindow {
  SearchHost host = {};
  uint32_t row = 0, column = 0;
  CText* text = nullptr;
  SEARCH_OPTIONS_BLOCK options = {};
  SEARCH_EX_BLOCK ex = {};
  uint16_t searchW[SEARCH_SHARED_UNITS] = {};
  uint16_t replaceW[SEARCH_SHARED_UNITS] = {};

  static BenchSearchWindow* Of(SearchHost* h) { return static_cast<BenchSearchWindow*>(h->context); }

  void Attach(CText* t) {
    host.context = this;
    text = t;
    host.document = [](SearchHost* x) { return Of(x)->text; };
    host.codePage = [](SearchHost*) -> UINT { return 932; };
    host.windowState = [](SearchHost*) -> uint32_t { return SEARCH_WINDOW_HIDDEN; };
    SearchSettingsDefaults(&host.settings);
    host.settings.notFoundPrompt = 2;
    host.shared.options = &options;
    host.shared.ex = &ex;
    host.shared.searchW = searchW;
    host.shared.replaceW = replaceW;
    host.getCaret = [](SearchHost* x, uint32_t* r, uint32_t* c) {
      *r = Of(x)->row;
      *c = Of(x)->column;
    };
    host.moveCaret = [](SearchHost* x, uint32_t r, uint32_t c, int, int, uint32_t, int) {
      Of(x)->row = r;
      Of(x)->column = c;
    };
    host.messageBox = [](SearchHost*, const char*, const char*, UINT) { return IDOK; };
  }
};

// Puts TEXT (cut to what the block holds) into a shared search text block.
inline void SetBenchSearchText(uint16_t* out, const wchar_t* text) {
  size_t n = wcslen(text);
  if (n > SEARCH_SHARED_UNITS - 1) n = SEARCH_SHARED_UNITS - 1;
  memcpy(out, text, n * 2);
  out[n] = 0;
}
