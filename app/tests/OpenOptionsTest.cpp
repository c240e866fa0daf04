// Which part of a file a part-of-file open reads, by its flags.
#include <gtest/gtest.h>

#include "app/OpenOptions.h"

namespace {

TEST(OpenOptions, TheRangeAPartOfFileOpenReads) {
  struct Case {
    const char* name;
    uint32_t flags;
    int64_t start, length, fileSize;
    int kind;
    int64_t startAfter, lengthAfter;
  } cases[] = {
      {"lines: the loader aligns the range", 0, 100, 50, 1000, 1, 100, 50},
      {"lines: the whole file is no part", 0, 0, 5000, 1000, 0, 0, 5000},
      {"bytes as given", PART_BYTES, 100, 50, 1000, 2, 100, 50},
      {"bytes: a negative start shortens the length", PART_BYTES, -10, 50, 1000, 2, 0, 40},
      {"bytes: cut to the file", PART_BYTES, 990, 50, 1000, 2, 990, 10},
      {"bytes: all of it is the whole file", PART_BYTES, 0, 1000, 1000, 0, 0, 1000},
      {"bytes: nothing left after the start", PART_BYTES, -60, 50, 1000, 0, 0, -10},
      {"no range: only the other flags", PART_NO_RANGE | PART_READ_ONLY, 100, 50, 1000, 0, 100, 50},
  };
  for (const Case& c : cases) {
    int64_t start = c.start, length = c.length;
    EXPECT_EQ(c.kind, PartOfFileRange(c.flags, &start, &length, c.fileSize)) << c.name;
    EXPECT_EQ(c.startAfter, start) << c.name;
    EXPECT_EQ(c.lengthAfter, length) << c.name;
  }
}

}  // namespace
