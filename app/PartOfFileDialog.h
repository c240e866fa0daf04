// "Open part of file" (dialog 259): the byte range of a big file the window reads, and the
// options it is read with (app/OpenOptions.h's flags). The range is shown on a track bar
// in ten-thousandths of the file.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Input only: the range in start and length is the document's current one.
constexpr uint32_t PART_PREVIOUS_RANGE = 0x200;

// The dialog's record: the file, the flags (PartOfFileFlag and PART_PREVIOUS_RANGE), the
// range in bytes. OK leaves the chosen flags and range in it.
struct PartOfFileRequest {
  const char* name;
  uint32_t flags;
  int64_t start;
  int64_t length;
  HWND window;
};

// The range the slider position (0-10000) stands for in a file of size bytes, and back.
int64_t PartBytesAt(int position, int64_t size);
int PartPositionOf(int64_t bytes, int64_t size);

// Asks for the part of name to read, with the stored flags (and with reuseRange the
// document's current range). OK: a changed flag word is stored ("AutoBig") and told to
// every window, and the flags and range go into the file-dialog context (partFlags,
// partStart, partLength); 1. Cancel: 0.
int ChoosePartOfFile(EditorInstance* instance, const char* name, int reuseRange);

// From the headline bar of a part-of-file document: the dialog over the current range,
// then the document read again with the new one. True when it was read again.
bool ChangeFilePartRange(EditorInstance* instance);
