// The file manager object: opening, device names, the read-ahead slots and thread, the
// part end, fetching through a stand-in network add-in, writing and closing.
#include <gtest/gtest.h>
#include <algorithm>
#include "files/FileMan.h"
#include "files/ReadAhead.h"
#include "files/tests/FileTestUtil.h"
#include "platform/tests/Boxes.h"

namespace {

// The letters repeat every 26 bytes (7 and 26 share no factor), so data shifted by anything but a
// multiple of 26 compares unequal. Seed 1 starts "bipw".
std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7 + seed) % 26);
  return s;
}

// Only the last path element counts: "C:\CON\a.txt" passes although a folder in it has a device's
// name, and "C:\x\" passes because its last element is empty.
TEST(FileManDeviceNames, RefusedAsTheLastPathElement) {
  struct Case {
    const char* path;
    int refused;
  } cases[] = {
      {"nul", 1}, {"Con", 1}, {"com7", 1}, {"LPT2", 1}, {"aux", 1}, {"PRN", 1}, {"COM0", 1},
      // anywhere in a path, and with the dots and blanks the system drops
      {"C:\\x\\CON", 1}, {"C:\\x\\y\\nul.", 1}, {"d:/a/aux", 1}, {"C:con", 1}, {"C:\\x\\prn ", 1},
      {"\\\\server\\share\\lpt1", 1},
      // ordinary names
      {"COM10", 0}, {"LPT3", 0}, {"nul.txt", 0}, {"AUX1", 0}, {"C:\\CON\\a.txt", 0}, {"C:\\x\\CONX", 0}, {"", 0},
      {"C:\\x\\", 0},
      // a trail byte 0x5C is no separator: the name is one double-byte character and "CON"
      {"C:\\\x95\x5C" "CON", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.refused, FileManIsDeviceName(c.path)) << c.path;
}

TEST(FileManOpen, ADeviceNameIsRefusedWithAccessDenied) {
  FileMan m;
  InitFileMan(&m, nullptr);
  // A refusal answers 0, unlike a create that fails, which answers 1. The thread is asked for
  // here, so the check below shows that none was started.
  EXPECT_EQ(0, OpenFileMan(&m, "C:\\windows\\CON", FILEMAN_READ, 1, 0, nullptr));
  EXPECT_FALSE(IsFileManOpen(&m));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, m.lastError);
  EXPECT_EQ(0, FileManReadsAhead(&m));
  CloseFileMan(&m);
}

TEST(FileManOpen, AFailedCreateStillAnswersOneWithoutAThread) {
  TempTree tree;
  FileMan m;
  InitFileMan(&m, nullptr);
  // An answer of 1 does not mean there is an open file. Callers have to ask IsFileManOpen and take
  // the reason from lastError.
  EXPECT_EQ(1, OpenFileMan(&m, (tree / "missing.txt").c_str(), FILEMAN_READ, 1, 0, nullptr));
  EXPECT_FALSE(IsFileManOpen(&m));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, m.lastError);
  EXPECT_EQ(0, FileManReadsAhead(&m));
  CloseFileMan(&m);
}

TEST(FileManOpen, ClosingWhatWasNeverOpenedIsHarmless) {
  FileMan m;
  InitFileMan(&m, nullptr);
  // A second close without a new InitFileMan must also answer 1, so cleanup paths may close twice.
  EXPECT_EQ(1, CloseFileMan(&m));
  EXPECT_EQ(1, CloseFileMan(&m));
}

// The last case carries no share bits and must behave like FILEMAN_SHARE_DENY_NONE.
TEST(FileManOpen, SharingFollowsTheAccessWord) {
  TempTree tree;
  std::string path = tree / "a.txt";
  ASSERT_TRUE(WriteWholeFile(path, "abc"));
  struct Case {
    uint32_t access;
    bool otherMayRead, otherMayWrite;
  } cases[] = {
      {FILEMAN_READ | FILEMAN_SHARE_EXCLUSIVE, false, false},
      {FILEMAN_READ | FILEMAN_SHARE_DENY_WRITE, true, false},
      {FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, true, true},
      {FILEMAN_READ, true, true},
  };
  for (const Case& c : cases) {
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileMan(&m, path.c_str(), c.access, 0, 0, nullptr);
    ASSERT_TRUE(IsFileManOpen(&m));
    // Both probes share reading and writing themselves, so they cannot block each other and only
    // the share mode of m decides whether they open.
    HANDLE r = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(c.otherMayRead, r != INVALID_HANDLE_VALUE) << std::hex << c.access;
    EXPECT_EQ(c.otherMayWrite, w != INVALID_HANDLE_VALUE) << std::hex << c.access;
    // A probe left open would make the exclusive open of a later round fail.
    if (r != INVALID_HANDLE_VALUE) CloseHandle(r);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    CloseFileMan(&m);
  }
}

// Reads the whole file through the protocol: request, wait, raw read.
std::string ReadAllRaw(FileMan* m, uint32_t block, HANDLE event, int* requestsPending) {
  std::string all;
  for (;;) {
    *requestsPending += FileManRequestRead(m, block, event);
    // The wait is made whatever the request answered, so a request served without a thread must
    // signal the event as well.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 5000));
    uint32_t n = 0;
    // The returned bytes stay in a buffer of the file manager, so they are appended before the
    // next request is made.
    unsigned char* b = FileManReadRaw(m, block, &n);
    if (n == 0) break;
    all.append(reinterpret_cast<char*>(b), n);
  }
  return all;
}

TEST(FileManReadAhead, TheThreadFillsTheOtherSlotAndSignalsTheEvent) {
  TempTree tree;
  std::string path = tree / "big.txt";
  // Five full blocks and a tail of 123 bytes take six reads, and a seventh finds the end. With the
  // thread all seven requests are pending, hence the 7 expected below.
  std::string data = Pattern(5 * FILEMAN_BLOCK + 123);
  ASSERT_TRUE(WriteWholeFile(path, data));
  for (int thread : {1, 0}) {
    FileMan m;
    InitFileMan(&m, nullptr);
    ASSERT_EQ(1, OpenFileMan(&m, path.c_str(), FILEMAN_READ, thread, 0, nullptr));
    ASSERT_TRUE(IsFileManOpen(&m));
    EXPECT_EQ(thread, FileManReadsAhead(&m));
    // An auto-reset event: each wait uses up the signal, so a request that failed to signal would
    // show as a timeout.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int pending = 0;
    EXPECT_TRUE(SameBytes(data, ReadAllRaw(&m, FILEMAN_BLOCK, event, &pending))) << "thread " << thread;
    // Without a thread every request signals at once and the read is synchronous.
    EXPECT_EQ(thread ? 7 : 0, pending);
    CloseHandle(event);
    CloseFileMan(&m);
    EXPECT_EQ(0, FileManReadsAhead(&m));
  }
}

TEST(FileManReadAhead, ThePartEndCutsTheLastBlock) {
  TempTree tree;
  std::string path = tree / "part.txt";
  std::string data = Pattern(100000);
  ASSERT_TRUE(WriteWholeFile(path, data));
  for (int thread : {1, 0}) {
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileMan(&m, path.c_str(), FILEMAN_READ, thread, 0, nullptr);
    FileManSeek(&m, 1000, FILE_BEGIN, __LINE__);
    // The part end is an offset in the file, not a length: from 1000 to 40000 there are 39000
    // bytes, read as 16352, 16352 and a cut block of 6296.
    FileManSetPartEnd(&m, 40000);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int pending = 0;
    EXPECT_TRUE(SameBytes(data.substr(1000, 39000), ReadAllRaw(&m, 16352, event, &pending)));
    // At or beyond the end nothing is read.
    FileManSeek(&m, 40000, FILE_BEGIN, __LINE__);
    // Starts at a value no correct read leaves here, so a call that forgets to set the count is
    // noticed.
    uint32_t n = 99;
    FileManReadRaw(&m, 16352, &n);
    EXPECT_EQ(0u, n);
    CloseHandle(event);
    CloseFileMan(&m);
  }
}

TEST(FileManWriting, ShortWritesAndSeeksAreRecordedWithTheCallersLine) {
  TempTree tree;
  std::string path = tree / "w.txt";
  FileMan m;
  InitFileMan(&m, nullptr);
  EXPECT_EQ(0u, OpenFileManForWrite(&m, path.c_str()));
  ASSERT_TRUE(IsFileManOpen(&m));
  EXPECT_EQ(5u, FileManWrite(&m, "hello", 5, __LINE__));
  // Ends the file at the current position, which is just after the five bytes written.
  EXPECT_EQ(1, FileManSetEndOfFile(&m, __LINE__));
  CloseFileMan(&m);
  EXPECT_EQ("hello", ReadWholeFile(path));
  InitFileMan(&m, nullptr);
  // The result tells a new file from one that was already there: 0 above, ERROR_ALREADY_EXISTS now
  // that the first round has left the file behind.
  EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, OpenFileManForWrite(&m, path.c_str()));
  CloseFileMan(&m);

  // A handle without write access: the write fails and says where.
  HANDLE ro = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The error record is global, so leftovers of earlier calls are cleared before its fields are
  // checked.
  ClearFileIoError();
  // Kept in a variable so that the call and the check below use the same number.
  int line = __LINE__;
  EXPECT_EQ(0u, WriteFileTracked(ro, "x", 1, line));
  // Step 2 marks a failed write and step 1 a failed seek; the failed seek below replaces the step
  // recorded here.
  EXPECT_EQ(2, g_FileIoError.step);
  EXPECT_EQ(line, g_FileIoError.writeLine);
  EXPECT_NE(0u, g_FileIoError.writeError);
  // A position before the start of the file is invalid, so this seek fails on any handle. The 77
  // merely has to come back as the recorded line.
  EXPECT_EQ(-1, SeekFile64Tracked(ro, -5, FILE_BEGIN, 77));
  EXPECT_EQ(1, g_FileIoError.step);
  EXPECT_EQ(77, g_FileIoError.seekLine);
  char text[600];
  FormatFileWriteErrorText(text, sizeof text, 123, 0);
  EXPECT_NE(nullptr, strstr(text, "Error at file write."));
  EXPECT_NE(nullptr, strstr(text, "[Updated] flag has been set."));
  EXPECT_NE(nullptr, strstr(text, "Line:123"));
  CloseHandle(ro);
}

// Error 5 is the one code whose text depends on the folder argument in these cases, and error 0
// falls back to the general text.
TEST(FileManErrors, TheFileErrorTexts) {
  struct Case {
    DWORD error;
    int folder;
    const char* expect;
  } cases[] = {
      {2, 0, "Save\nFile not found.\nFile name = C:\\a.txt"},
      {5, 0, "Save\nAccess denied.\nFile name = C:\\a.txt"},
      {5, 1, "Save\nFolder access.\nFile name = C:\\a.txt"},
      {32, 0, "Save\nSharing vioration error.\nFile name = C:\\a.txt"},
      {112, 0, "Save\nDisk full error.\nFile name = C:\\a.txt"},
      {0, 0, "Save\nFile access error.\nFile name = C:\\a.txt"},
  };
  for (const Case& c : cases) {
    char text[600];
    FormatFileErrorText(text, sizeof text, "C:\\a.txt", c.error, "Save", c.folder);
    EXPECT_STREQ(c.expect, text);
  }
  char text[600];
  // A code without a wording of its own gets its number and the system's message. With a null
  // title the text starts directly with the error, without a title line.
  FormatFileErrorText(text, sizeof text, "C:\\a.txt", 1450, nullptr, 0);
  const std::string head = "File access error. \ncode = 1450\nFile name = C:\\a.txt\nCode 1450 : ";
  // rfind with position 0 is a prefix test. The system's message varies with the language, so only
  // its presence is checked afterwards.
  EXPECT_EQ(0u, std::string(text).rfind(head, 0)) << text;
  EXPECT_GT(strlen(text), head.size()) << "the system's own text follows";
}

TEST(FileManRanges, CopyingBetweenFilesAndWithinOne) {
  TempTree tree;
  std::string a = tree / "a.bin", b = tree / "b.bin";
  std::string data = Pattern(200000, 3);
  ASSERT_TRUE(WriteWholeFile(a, data));
  ASSERT_TRUE(WriteWholeFile(b, std::string(10, 'z')));
  HANDLE ha = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE hb = CreateFileA(b.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[4096];
  // The range is larger than the buffer: 36 full pieces of 4096 bytes and a last one of 2544. It
  // overwrites the last five 'z' and extends the file to 150005 bytes.
  EXPECT_EQ(1, CopyFileRangeForward(hb, 5, ha, 1000, 150000, buffer, sizeof buffer));
  CloseHandle(ha);
  CloseHandle(hb);
  EXPECT_TRUE(SameBytes(std::string(5, 'z') + data.substr(1000, 150000), ReadWholeFile(b)));
  // A range that runs past the end of its file fails.
  ha = CreateFileA(a.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Only 10000 of the 20000 bytes exist after offset 190000, so the copy must report failure
  // rather than a shorter success.
  EXPECT_EQ(0, CopyFileRangeForward(ha, 0, ha, 190000, 20000, buffer, sizeof buffer));
  CloseHandle(ha);
}

// --- a stand-in network add-in ----------------------------------------------------------

struct FakeNet {
  std::string contentType = "text/plain";
  std::string body = "fetched text";
  std::string finalUrl;       // "" = the source itself
  bool fail = false;
  int creates = 0, releases = 0, loads = 0, saves = 0;
  std::string savedFrom, savedTo, opened;
  FileManNetEx api;
  FakeNet() {
    // The table points back at this object, so a FakeNet must not be copied or moved once a
    // FileManOwner uses it.
    api.context = this;
    api.create = [](void* c) { static_cast<FakeNet*>(c)->creates++; return 1; };
    api.release = [](void* c) { static_cast<FakeNet*>(c)->releases++; };
    api.setReferer = [](void*, const char*) {};
    api.loadFile = [](void* c, HWND, const char* source, const char* local, char* url, int size) {
      FakeNet* n = static_cast<FakeNet*>(c);
      n->loads++;
      if (n->fail) {
        // An empty final address is how this add-in reports a failed fetch; no local file is
        // written then.
        url[0] = 0;
        return;
      }
      WriteWholeFile(local, n->body);
      snprintf(url, (size_t)size, "%s", n->finalUrl.empty() ? source : n->finalUrl.c_str());
    };
    api.showForm = nullptr;
    api.getProperty = [](void* c, const char* member, int32_t* number, char* text, int size) {
      FakeNet* n = static_cast<FakeNet*>(c);
      // Only the content type has a value. Any other property reads as 0 and still counts as
      // answered.
      if (!strcmp(member, "ContentType") && text) {
        snprintf(text, (size_t)size, "%s", n->contentType.c_str());
        return 1;
      }
      if (number) *number = 0;
      return 1;
    };
    api.saveFile = [](void* c, HWND, const char* url, const char* local) {
      FakeNet* n = static_cast<FakeNet*>(c);
      n->saves++;
      n->savedTo = url;
      // The content is taken during the call, since the temporary copy is gone once CloseFileMan
      // returns.
      n->savedFrom = ReadWholeFile(local);
      return 1;
    };
  }
};

// The owner keeps pointers to the FakeNet and its table, so the FakeNet has to outlive both the
// owner and the FileMan opened with it.
FileManOwner NetOwner(FakeNet* net) {
  FileManOwner o = {};
  o.useNetEx = 1;
  o.netEx = &net->api;
  o.webBrowse = 1;
  o.context = net;
  o.shellOpen = [](FileManOwner* c, const char* url) { static_cast<FakeNet*>(c->context)->opened = url; };
  return o;
}

// Text types are opened, and a charset in the type sets sniffedKind. Another type goes to the
// shell with result 2; an empty type or a failed fetch also gives 2 but hands nothing over.
TEST(FileManFetch, TheContentTypeDecidesWhatIsOpened) {
  struct Case {
    const char* type;
    bool fail;
    int result;
    bool open;
    bool handedToShell;
    int sniffed;
  } cases[] = {
      {"text/plain", false, 1, true, false, 0},
      {"text/plain; charset=euc-jp", false, 1, true, false, ENC_EUCJP},
      {"text/html", false, 1, true, false, 0},
      {"application/zip", false, 2, false, true, 0},
      {"", false, 2, false, false, 0},
      {"text/plain", true, 2, false, false, 0},
  };
  for (const Case& c : cases) {
    FakeNet net;
    net.contentType = c.type;
    net.fail = c.fail;
    FileManOwner owner = NetOwner(&net);
    FileMan m;
    InitFileMan(&m, &owner);
    EXPECT_EQ(c.result, OpenFileMan(&m, "http://example.test/a#frag", FILEMAN_READ, 0, 0, nullptr)) << c.type;
    EXPECT_EQ(c.open, IsFileManOpen(&m) != 0) << c.type;
    EXPECT_EQ(c.handedToShell, !net.opened.empty()) << c.type;
    EXPECT_EQ(c.fail, owner.fetchFailed != 0) << c.type;
    EXPECT_EQ(c.sniffed, m.sniffedKind) << c.type;
    // Copied before the close, so that the deletion can be checked afterwards. It may be empty,
    // which the check below allows for.
    std::string temp = m.tempPathBuffer;
    if (c.open) {
      // The source without its fragment was fetched; the final address keeps the fragment.
      EXPECT_STREQ("http://example.test/a#frag", m.sourcePath);
      EXPECT_TRUE(Exists(temp));
    }
    CloseFileMan(&m);
    EXPECT_FALSE(!temp.empty() && Exists(temp)) << "the temporary copy is deleted on close";
    // Every create needs its release, on the failing paths too.
    EXPECT_EQ(net.creates, net.releases);
  }
}

TEST(FileManFetch, WithoutTheAddInAUrlIsJustANameThatFails) {
  FileManOwner owner = {};
  owner.useNetEx = 1;   // switched on, but no add-in stands behind it
  FileMan m;
  InitFileMan(&m, &owner);
  // The address is tried as a file name, so the outcome is that of any failed create: result 1 and
  // no open file.
  EXPECT_EQ(1, OpenFileMan(&m, "http://example.test/a", FILEMAN_READ, 0, 0, nullptr));
  EXPECT_FALSE(IsFileManOpen(&m));
  CloseFileMan(&m);
}

TEST(FileManFetch, AnFtpCopyIsWrittenBackOnClose) {
  FakeNet net;
  FileManOwner owner = NetOwner(&net);
  FileMan m;
  InitFileMan(&m, &owner);
  // The copy starts as the 12 bytes of "fetched text". After writing four bytes the upload must be
  // exactly "new!", with no tail of the old body.
  EXPECT_EQ(1, OpenFileMan(&m, "ftp://example.test/doc.txt", FILEMAN_READWRITE, 0, FILEMAN_WRITE_BACK, nullptr));
  ASSERT_TRUE(IsFileManOpen(&m));
  EXPECT_EQ(4u, FileManWrite(&m, "new!", 4, __LINE__));
  std::string temp = m.tempPathBuffer;
  // The upload has to come before the temporary file is deleted; both are complete when the close
  // returns.
  EXPECT_EQ(1, CloseFileMan(&m));
  EXPECT_EQ(1, net.saves);
  EXPECT_EQ("ftp://example.test/doc.txt", net.savedTo);
  EXPECT_EQ("new!", net.savedFrom);
  EXPECT_FALSE(Exists(temp));
}

TEST(FileManFetch, AMissingLocalPageToConvertSaysFileNotFound) {
  FakeNet net;
  FileManOwner owner = NetOwner(&net);
  // Set up before the open, because the message box appears inside OpenFileMan and would otherwise
  // wait for a user.
  BoxAnswers boxes(IDOK);
  FileMan m;
  InitFileMan(&m, &owner);
  EXPECT_EQ(2, OpenFileMan(&m, "C:\\no\\such\\page.html", FILEMAN_READ, 0, FILEMAN_CONVERT_PAGE, nullptr));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, m.lastError);
  const std::vector<std::string> texts = boxes.Texts();
  // Counts the exact text, so a missing message fails the test and so does one shown twice.
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "File not found."));
  CloseFileMan(&m);
}

}  // namespace
