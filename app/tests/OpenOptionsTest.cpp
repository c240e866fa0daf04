// Which part of a file a part-of-file open reads, by its flags.
#include <gtest/gtest.h>

#include "app/OpenOptions.h"

#include "app/tests/LocalInstance.h"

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

// The plain-view flag of an open switches the display extras off for the window, as a
// change not to be saved; no-wrap and read-only apply with it.
TEST(OpenOptions, ThePlainViewFlagSwitchesTheDisplayExtrasOff) {
  LocalInstance local;
  EditorInstance* instance = local.get();
  FileTypeFields& m = instance->config.live.fields.config.more;
  m.ShowLineNo = m.ShowTab = m.ShowBox = 1;
  m.Ruler = 10;
  OpenRequest& request = instance->document.request;
  request.partial = 1;
  request.partMode = PART_NO_RANGE | PART_PLAIN_VIEW | PART_NO_WRAP | PART_READ_ONLY;
  EXPECT_EQ(0, ApplyOpenOptions(instance, 1000));
  EXPECT_EQ(0, m.ShowLineNo + m.Ruler + m.ShowTab + m.ShowBox);
  EXPECT_EQ(1, instance->client.configChanged) << "kept from the saved configuration";
  EXPECT_EQ(1, instance->edit.readOnly);
  EXPECT_EQ(4000, instance->config.live.fields.config.WrapColumn);
  // Without the flag the view stays as configured.
  m.ShowLineNo = 1;
  request.partial = 1;
  request.partMode = PART_NO_RANGE;
  ApplyOpenOptions(instance, 1000);
  EXPECT_EQ(1, m.ShowLineNo);
}

}  // namespace
