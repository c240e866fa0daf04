// Desktop files and the settings value: the records a file's lines give (states, the
// system's default rectangle for what is missing, lenient forms, dropped lines), the
// lines written for each state read back the same, the two record sizes of the stored
// value, and random text that must never break the reader.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "files/DesktopFile.h"
#include "platform/CheckedAlloc.h"

namespace {

// Runs desktop-file text and stored setting bytes through the parser, the line writer and the
// value reader, and checks the records that come out. Tests of the text form go through Read,
// which hands the parser kDefaults for whatever a line leaves out. The round trip formats a record
// and parses it again, so writer and parser must agree on how window states are packed into cx and
// cy. Record arrays come back as heap blocks that the test frees with TW_FREE.
const RECT kDefaults = {30, 40, 830, 640};  // 800 x 600 at (30, 40)

// Copies the parser's array into a vector and frees the array before returning, so an ASSERT that
// leaves a test early can't leak it. The active tab is passed on when the caller gives a pointer.
std::vector<DesktopRecord> Read(const std::string& text, int* active = nullptr) {
  DesktopRecord* records = nullptr;
  int tab = 0;
  const int n = ParseDesktopText(text.data(), static_cast<int>(text.size()), &kDefaults, &records, &tab);
  std::vector<DesktopRecord> out(records, records + n);
  TW_FREE(records);
  if (active) *active = tab;
  return out;
}

TEST(DesktopFile, LinesGiveRecords) {
  // A maximised window has 0x7FFF in both cx and cy and no default position. A minimised one has
  // cx 0 and its restored size packed into cy: cx=300, cy=200 gives (200 << 16) | 300 = 13107500.
  struct Case {
    const char* line;
    const char* path;
    int x, y, cx, cy;
    int readOnly, encode, tabGroup, monitor;
  } cases[] = {
      {"\"C:\\a.txt\",windowstate=1", "C:\\a.txt", 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0},
      {"\"C:\\a.txt\",x=5", "C:\\a.txt", 5, 40, 800, 600, 0, 0, 0, 0},
      {"  C:\\bare.txt ,x=-3,y=4,cx=10,cy=20", "C:\\bare.txt ", -3, 4, 10, 20, 0, 0, 0, 0},
      {"\"C:\\m.txt\",windowstate=2,x=7,y=8,cx=300,cy=200", "C:\\m.txt", 7, 8, 0, (200 << 16) | 300, 0, 0, 0, 0},
      {"\"C:\\e.txt\",readonly=1,encode=0x1B,tabgroup='3',monitor=\"2\",unknown=9",
       "C:\\e.txt", 30, 40, 800, 600, 1, 27, 3, 2},
      {"\"C:\\v.txt\",readonly,encode=,x", "C:\\v.txt", 30, 40, 800, 600, 0, 0, 0, 0},   // no values: defaults
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<DesktopRecord> r = Read(std::string(c.line) + "\r\n");
    ASSERT_EQ(r.size(), 1u);
    // Blanks before an unquoted path are dropped, but the one before its comma stays part of the
    // path.
    EXPECT_STREQ(r[0].path, c.path);
    EXPECT_EQ(r[0].x, c.x);
    EXPECT_EQ(r[0].y, c.y);
    EXPECT_EQ(r[0].cx, c.cx);
    EXPECT_EQ(r[0].cy, c.cy);
    EXPECT_EQ(r[0].readOnly, c.readOnly);
    EXPECT_EQ(r[0].encode, c.encode);
    EXPECT_EQ(r[0].tabGroup, c.tabGroup);
    EXPECT_EQ(r[0].monitor, c.monitor);
  }
  // Lines that are no records; a record with "group" is dropped whole; a path of 260
  // bytes or more drops its line.
  const std::string skipped = "\r\n// comment\r\n  - rule\r\n\t\r\n\"C:\\g.txt\",group\r\n\"" + std::string(260, 'p') +
                              "\"\r\n\"" + std::string(259, 'q') + "\"";
  // The 259-byte path fits with its terminator in 260 bytes, so its line is the one kept, though
  // it has no line end after it.
  const std::vector<DesktopRecord> r = Read(skipped);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(strlen(r[0].path), 259u);
  // The later of two active tabs is the active tab (1-based line-record index).
  int active = -1;
  EXPECT_EQ(Read("\"a\",tabactive=1\r\n\"b\"\r\n\"c\",tabactive=1\r\n", &active).size(), 3u);
  EXPECT_EQ(active, 3);
}

TEST(DesktopFile, WrittenLinesReadBack) {
  DesktopRecord normal = {};
  strcpy(normal.path, "C:\\n.txt");
  normal.x = 10, normal.y = 20, normal.cx = 640, normal.cy = 480, normal.readOnly = 1, normal.encode = 3;
  DesktopRecord maximised = {};
  strcpy(maximised.path, "C:\\max.txt");
  maximised.cx = maximised.cy = DESKTOP_MAXIMISED;
  maximised.monitor = 1;
  DesktopRecord minimised = {};
  strcpy(minimised.path, "C:\\min.txt");
  // Height 300 goes in the high half and width 400 in the low half; the writer must unpack them
  // into cx=400 and cy=300.
  minimised.x = 5, minimised.y = 6, minimised.cx = 0, minimised.cy = (300 << 16) | 400;
  char line[600];
  FormatDesktopLine(&normal, line, sizeof line);
  EXPECT_STREQ(line, "\"C:\\n.txt\",windowstate=0,x=10,y=20,cx=640,cy=480,readonly=1,encode=0x03,tabgroup=0,"
                     "tabactive=0,monitor=0");
  // The written size is 0 by 0, so windowstate=1 alone has to bring DESKTOP_MAXIMISED back when
  // the line is read.
  FormatDesktopLine(&maximised, line, sizeof line);
  EXPECT_STREQ(line, "\"C:\\max.txt\",windowstate=1,x=0,y=0,cx=0,cy=0,readonly=0,encode=0x00,tabgroup=0,"
                     "tabactive=0,monitor=1");
  FormatDesktopLine(&minimised, line, sizeof line);
  EXPECT_STREQ(line, "\"C:\\min.txt\",windowstate=2,x=5,y=6,cx=400,cy=300,readonly=0,encode=0x00,tabgroup=0,"
                     "tabactive=0,monitor=0");
  for (const DesktopRecord* r : {&normal, &maximised, &minimised}) {
    FormatDesktopLine(r, line, sizeof line);
    const std::vector<DesktopRecord> back = Read(line);
    ASSERT_EQ(back.size(), 1u);
    // The comparison covers the whole record, including the path bytes after the terminator, so
    // the records above start zeroed and the parser must leave unused bytes zero.
    EXPECT_EQ(memcmp(&back[0], r, sizeof *r), 0) << line;
  }
}

TEST(DesktopFile, TheStoredValueInBothRecordSizes) {
  struct Case {
    uint32_t bytes;
    int count;
    // The record size follows from the byte count: 572 is 2 * 286 and 576 is 2 * 288. 964 divides
    // by neither, so it is read as three 288-byte records with 100 bytes left over; 200 holds no
    // whole record.
    uint32_t size;
  } cases[] = {{572, 2, 286}, {576, 2, 288}, {288 * 3 + 100, 3, 288}, {200, 0, 288}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint8_t> value(c.bytes, 0);
    for (int i = 0; i < c.count; ++i) {
      char name[16];
      snprintf(name, sizeof name, "file%d", i);
      memcpy(value.data() + i * c.size, name, strlen(name));
      value[i * c.size + 276] = 1;   // read-only, at the same place in both forms
    }
    DesktopRecord* records = nullptr;
    ASSERT_EQ(ReadDesktopValue(value.data(), c.bytes, &records), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(std::string(records[i].path), "file" + std::to_string(i));
      EXPECT_EQ(records[i].readOnly, 1);
    }
    TW_FREE(records);
  }
}

TEST(DesktopFile, RandomTextNeverBreaksTheReader) {
  static const char* const kPieces[] = {"\"", ",", "=", "x", "cx", "windowstate", "2", "1", "-", "0x7", "'", " ",
                                        "\t", "\r\n", "\n", "//", "group", "tabactive", "C:\\a", "\x82\xA0", "\x1A",
                                        "\x1A\x81\x80\x04"};
  // A fixed seed gives the same texts in each run, so a failing round can be repeated.
  std::mt19937 random(5150);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    // The vector has no terminator after its last byte, unlike the string, so a read past the
    // given length leaves the allocation. An empty text gives length 0 and perhaps a null pointer.
    std::vector<char> exact(text.begin(), text.end());
    DesktopRecord* records = nullptr;
    int active = 0;
    const int count = ParseDesktopText(exact.data(), static_cast<int>(exact.size()), &kDefaults, &records, &active);
    ASSERT_GE(count, 0);
    // The active tab is a 1-based index, with 0 for none, so it may equal the count.
    ASSERT_LE(active, count);
    for (int i = 0; i < count; ++i) ASSERT_LT(strlen(records[i].path), sizeof records[i].path);
    TW_FREE(records);
  }
}

}  // namespace
