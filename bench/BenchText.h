// A text store of the benchmarks' own, without a window: a document with its own host
// (cache size, longest line, page protection), built from lines of bytes; and the texts
// built into a benchmark program as RCDATA resources.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "platform/PipelineKnobs.h"
#include "text/RowEdit.h"
#include "text/TextStore.h"

struct BenchText {
  PipelineKnobs knobs = {};
  TextHost host = {};
  TextDocument doc = {};
  CText* t = nullptr;
  TextPageStore* s = nullptr;

  BenchText(uint32_t cacheMaxMb, int32_t maxLine, bool protectPages) {
    knobs.noPageProtection = !protectPages;
    host.knobs = &knobs;
    host.cacheMax = cacheMaxMb;
    host.maxLine = maxLine;
    TextDocumentInit(&doc, &host);
    t = &doc.text;
    s = &doc.store;
    ReserveRowTable(t);
    InitEmptyText(t);
  }
  ~BenchText() { FreeTextStore(t); }
  BenchText(const BenchText&) = delete;
  BenchText& operator=(const BenchText&) = delete;

  // Appends the lines of TEXT ('\n' ends one; each line ends CR LF in the store) before
  // the end row; false when the store refuses a row.
  bool Build(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
      const char* nl = static_cast<const char*>(memchr(text.data() + at, '\n', text.size() - at));
      const size_t end = nl ? static_cast<size_t>(nl - text.data()) : text.size();
      const uint32_t row = s->lastRow;
      if (!SplitRow(t, row, 0, 1, 1)) return false;
      if (end > at && !InsertBytesInRow(t, row, 0, static_cast<uint32_t>(end - at), text.data() + at)) return false;
      at = end + 1;
    }
    return FlushEditBuffer(s) != 0;
  }
};

// The RCDATA resource ID of this program; empty when it is missing.
inline std::string BenchResource(int id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));   // RT_RCDATA
  if (!found) return std::string();
  HGLOBAL loaded = LoadResource(nullptr, found);
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}
