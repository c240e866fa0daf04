// The pre-read thread: which paths it reads, that only the latest request counts, and
// that it stops.
#include <gtest/gtest.h>

#include <utility>

#include "files/PreRead.h"
#include "files/tests/FileTestUtil.h"
#include "platform/tests/Wait.h"

namespace {

TEST(PreRead, OnlyPathsOfLocalFilesWithAnExtension) {
  struct Case {
    const char* path;
    int read;
  } cases[] = {
      {"C:\\a\\b.txt", 1}, {"z:\\x.c", 1}, {"C:\\a.b\\noext", 0}, {"C:\\noext", 0}, {"C:\\", 0},
      {"\\\\server\\share\\a.txt", 0}, {"a.txt", 0}, {"C:a.txt", 0}, {"C:\\dot.", 0}, {"1:\\a.txt", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read, IsPreReadPath(c.path)) << c.path;
}

bool WaitForCount(LONG count, DWORD ms) {
  return WaitFor([count] { return PreReadFileCount() >= count; }, ms);
}

TEST(PreRead, ReadsTheHeadOfTheRequestedFileAndStops) {
  TempTree tree;
  std::string big = tree / "big.dat";
  ASSERT_TRUE(WriteWholeFile(big, std::string(1 << 20, 'x')));
  static char field[MAX_PATH];
  DWORD id = StartPreReadThread(field);
  ASSERT_NE(0u, id);
  LONG files = PreReadFileCount();
  LONG64 bytes = PreReadByteCount();
  snprintf(field, sizeof field, "%s", big.c_str());
  ASSERT_TRUE(PostThreadMessageW(id, PREREAD_REQUEST, 0, 0));
  ASSERT_TRUE(WaitForCount(files + 1, 5000));
  for (int i = 0; i < 200 && PreReadByteCount() - bytes < 512 * 1025; ++i) Sleep(10);
  EXPECT_EQ(512 * 1025, PreReadByteCount() - bytes) << "at most the first 524800 bytes";

  // A file without an extension and a missing file are not read: each request is seen to
  // its end before the next is posted (the thread reads the field when it takes one).
  auto counts = [] {
    LONG taken = 0, finished = 0;
    PreReadRequestCounts(&taken, &finished);
    return std::make_pair(taken, finished);
  };
  auto seenToItsEnd = [&](const std::string& path) {
    const LONG finished = counts().second;
    snprintf(field, sizeof field, "%s", path.c_str());
    PostThreadMessageW(id, PREREAD_REQUEST, 0, 0);
    for (int i = 0; i < 500 && counts().second == finished; ++i) Sleep(10);
    return counts().second > finished;
  };
  std::string plain = tree / "noext";
  ASSERT_TRUE(WriteWholeFile(plain, "abc"));
  ASSERT_TRUE(seenToItsEnd(plain)) << "the request was not taken";
  ASSERT_TRUE(seenToItsEnd(tree / "missing.txt")) << "the request was not taken";
  EXPECT_EQ(files + 1, PreReadFileCount());

  // Requests posted back to back count once: the queue holds only the latest.
  std::string small = tree / "small.txt";
  ASSERT_TRUE(WriteWholeFile(small, "small"));
  snprintf(field, sizeof field, "%s", small.c_str());
  const auto before = counts();
  for (int i = 0; i < 50; ++i) PostThreadMessageW(id, PREREAD_REQUEST, 0, 0);
  for (int i = 0; i < 500 && counts().first < before.first + 50; ++i) Sleep(10);
  ASSERT_EQ(counts().first, before.first + 50) << "the requests were not all taken";
  ASSERT_TRUE(WaitForCount(files + 2, 5000));
  // Taken one by one, 49 of them would have finished by the time the last was taken.
  EXPECT_LT(counts().second - before.second, 49) << "the requests were not taken together";
  EXPECT_LT(PreReadFileCount(), files + 2 + 49);

  DWORD t0 = GetTickCount();
  StopPreReadThread();
  EXPECT_LT(GetTickCount() - t0, 5500u);
  StopPreReadThread();   // a second stop does nothing
}

}  // namespace
