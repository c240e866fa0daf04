// The one-shot options of a part-of-file open ("/l start,length,flags", the big-file
// setting's flags) applied before the document's text is read: which part is read, and
// the wrap and read-only state the document is opened with.
#pragma once
#include <stdint.h>

struct EditorInstance;

// The flags (the third value of a part-of-file open).
enum PartOfFileFlag : uint32_t {
  PART_NO_RANGE = 0x10,    // the range is not taken: the whole file, only the other flags
  PART_BYTES = 0x20,       // start and length are bytes as given, not aligned to lines
  PART_PLAIN_VIEW = 0x40,  // line numbers, ruler, tab and full-width space marks off
  PART_NO_WRAP = 0x80,
  PART_READ_ONLY = 0x100,
};

// What is read of a file of fileSize bytes for a request of start and length under the
// flags: 0 the whole file, 1 a range the loader aligns to whole lines, 2 the bytes as
// given. A negative start with PART_BYTES shortens the length by it and starts at 0.
int PartOfFileRange(uint32_t flags, int64_t* start, int64_t* length, int64_t fileSize);
// The part-of-file state of the document and of its request forgotten.
void ClearPartialOpenRange(EditorInstance* instance);
// The window's open options (its request) applied for a file of fileSize bytes; 1 when
// the loader is to take the range in bytes as given.
int ApplyOpenOptions(EditorInstance* instance, int64_t fileSize);
