// Reading through the file manager: the block loop with detection, blocks read before
// the kind is decided, the part-of-file alignment, web pages, and writing through the
// encoders.
#include <gtest/gtest.h>
#include <algorithm>
#include "files/FileMan.h"
#include "files/ReadAhead.h"
#include "platform/PipelineKnobs.h"
#include "files/tests/FileTestUtil.h"
#include "platform/InternalText.h"
#include "platform/tests/Boxes.h"

namespace {

FileManOwner Detecting() {
  FileManOwner o = {};
  o.autoCharCode = 1;
  return o;
}

// Two readers of one file with detection on, for reading it two ways; closed at the end.
struct TwoReaders {
  FileManOwner owner = Detecting();
  FileMan one, two;
  explicit TwoReaders(const std::string& path) {
    for (FileMan* m : {&one, &two}) {
      InitFileMan(m, &owner);
      OpenFileMan(m, path.c_str(), FILEMAN_READ, 1, 0, nullptr);
    }
  }
  ~TwoReaders() {
    CloseFileMan(&one);
    CloseFileMan(&two);
  }
};

// The whole file through BeginRead / RequestRead / ReadBlock, as a load does it.
std::string ReadDecoded(FileMan* m, HANDLE event, uint8_t encodeByte, int* blocks = nullptr) {
  FileManBeginRead(m, 0, FILEMAN_BLOCK, 932, 1, encodeByte, 1, 0, 0);
  std::string text;
  std::vector<unsigned char> out(4 * FILEMAN_BLOCK + 64);
  int count = 0;
  for (;;) {
    if (FileManRequestRead(m, FILEMAN_BLOCK, event)) {
      EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 5000));
    }
    int n = FileManReadBlock(m, out.data(), FILEMAN_BLOCK);
    if (n <= 0) break;
    ++count;
    text.append(reinterpret_cast<char*>(out.data()), (size_t)n);
  }
  unsigned char tail[64];
  int n = FileManEndConvert(m, 0, tail, nullptr);
  text.append(reinterpret_cast<char*>(tail), (size_t)n);
  if (blocks) *blocks = count;
  return text;
}

std::string Ascii(size_t n) {
  std::string s;
  while (s.size() < n) s += "plain ascii line " + std::to_string(s.size()) + "\n";
  s.resize(n);
  return s;
}

std::string Internal(const std::wstring& w) {
  std::string out(w.size() * 4 + 4, '\0');
  char* end = WideToInternal(&out[0], w.data(), (int)w.size());
  out.resize(end - &out[0]);
  return out;
}

std::string Encode(UINT cp, const std::wstring& w) {
  int n = WideCharToMultiByte(cp, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(cp, 0, w.data(), (int)w.size(), &out[0], n, nullptr, nullptr);
  return out;
}

TEST(FileRead, BlocksBeforeTheDecisionAreDecodedWithTheDecidedKind) {
  // The first bytes detection can tell kinds apart by lie in the fifth block; all blocks
  // before them are plain ASCII, so their lines count once and the text is the same as
  // with the kind declared.
  const std::wstring japanese = L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\n";
  struct Case {
    int kind;
    UINT cp;
    size_t asciiBytes;
  } cases[] = {
      {ENC_EUCJP, 51932, 4 * FILEMAN_BLOCK + 100},
      {ENC_UTF8, CP_UTF8, 4 * FILEMAN_BLOCK + 100},
      // non-ASCII right at a block start, and cut by a block boundary
      {ENC_EUCJP, 20932, 2 * FILEMAN_BLOCK},
      {ENC_UTF8, CP_UTF8, 2 * FILEMAN_BLOCK - 1},
  };
  TempTree tree;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (const Case& c : cases) {
    std::wstring wide;
    std::string ascii = Ascii(c.asciiBytes);
    for (char ch : ascii) wide.push_back((wchar_t)ch);
    for (int i = 0; i < 300; ++i) wide += japanese;
    std::string bytes = Encode(c.cp, wide);
    if (bytes.empty()) bytes = Encode(20932, wide);   // the system lacks 51932
    ASSERT_FALSE(bytes.empty());
    std::string path = tree / "late.txt";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    TwoReaders readers(path);
    FileMan& detected = readers.one;
    FileMan& declared = readers.two;
    std::string a = ReadDecoded(&detected, event, 0);
    std::string b = ReadDecoded(&declared, event, (uint8_t)c.kind);
    EXPECT_EQ(c.kind, FileManKind(&detected)) << c.kind;
    EXPECT_TRUE(SameBytes(Internal(wide), a)) << "kind " << c.kind << " at " << c.asciiBytes;
    EXPECT_TRUE(SameBytes(b, a));
    EXPECT_EQ(declared.codec.stats.lines, detected.codec.stats.lines) << "each block counted once";
    EXPECT_EQ(declared.codec.stats.errors, detected.codec.stats.errors);
  }
  CloseHandle(event);
}

// The same through FileManRequestText / FileManReadText: once the kind is decided and
// nothing is held, the reader's thread decodes the blocks it reads.
std::string ReadDecodedOnTheThread(FileMan* m, HANDLE event, uint8_t encodeByte, int* threadBlocks,
                                   int block = FILEMAN_BLOCK) {
  FileManBeginRead(m, 0, block, 932, 1, encodeByte, 1, 0, 0);
  std::string text;
  std::vector<unsigned char> out(4 * (size_t)block + 64);
  *threadBlocks = 0;
  for (;;) {
    if (FileManRequestText(m, (uint32_t)block, event)) {
      EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 5000));
    }
    unsigned char* got = nullptr;
    int n = FileManReadText(m, out.data(), block, &got);
    if (n <= 0) break;
    if (got != out.data()) ++*threadBlocks;
    text.append(reinterpret_cast<char*>(got), (size_t)n);
  }
  unsigned char tail[64];
  int n = FileManEndConvert(m, 0, tail, nullptr);
  text.append(reinterpret_cast<char*>(tail), (size_t)n);
  return text;
}

TEST(FileRead, TheThreadDecodesOnceTheKindIsDecided) {
  // Characters of two to four bytes run over every block boundary (the blocks hold an
  // odd number of bytes); CR LF pairs fall on boundaries too.
  std::wstring wide;
  for (int i = 0; wide.size() < 7 * FILEMAN_BLOCK / 2; ++i)
    wide += std::wstring(L"\u65E5\u672C a\u00E9 ") + (i % 3 ? L"\r\n" : L"\U0001F600\n");
  struct Case {
    int kind;
    UINT cp;       // 0: UTF-16LE
    bool declared;
  } cases[] = {
      {ENC_SJIS, 932, true}, {ENC_SJIS, 932, false}, {ENC_UTF8, CP_UTF8, true},
      {ENC_UTF8, CP_UTF8, false}, {ENC_UTF16LE, 0, true}, {ENC_EUCJP, 20932, true},
  };
  TempTree tree;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (const Case& c : cases) {
    std::string bytes = c.cp ? Encode(c.cp, wide) : std::string((const char*)wide.data(), wide.size() * 2);
    std::string path = tree / "thread.txt";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    TwoReaders readers(path);
    FileMan& here = readers.one;
    FileMan& there = readers.two;
    uint8_t asked = c.declared ? (uint8_t)c.kind : 0;
    int threadBlocks = 0;
    std::string a = ReadDecoded(&here, event, asked);
    std::string b = ReadDecodedOnTheThread(&there, event, asked, &threadBlocks);
    EXPECT_EQ(c.kind, FileManKind(&there)) << c.kind;
    EXPECT_TRUE(SameBytes(a, b)) << "kind " << c.kind;
    EXPECT_GE(threadBlocks, 4) << "kind " << c.kind;
    EXPECT_EQ(here.codec.stats.lines, there.codec.stats.lines) << c.kind;
    EXPECT_EQ(here.codec.stats.errors, there.codec.stats.errors) << c.kind;
    EXPECT_EQ(here.totalRead, there.totalRead) << c.kind;
  }
  CloseHandle(event);
}

TEST(FileRead, BlocksDecodedInPiecesGiveTheSameTextAndCounts) {
  // Blocks of 256 KB are decoded in two to four pieces split after line ends; broken
  // sequences, errors and NULs in any piece must count as in one pass.
  struct Case {
    const char* name;
    size_t errorAt;   // byte offsets of an error, of a NUL and of a 0x1A (npos: none)
    size_t nulAt;
    size_t subAt = std::string::npos;
  } cases[] = {
      // The first block is decoded by the caller; the thread decodes the second, at
      // 262144-524287, and those after.
      {"clean", std::string::npos, std::string::npos},
      {"an error and a NUL in a second piece", 340000, 370000},
      {"an error in a first piece, a NUL in a later block's second one", 290000, 600000},
      {"a sequence cut by the end of a block", 524287, std::string::npos},
      {"a NUL in a second quarter, an error in a third", 410000, 340000},
      // The text of the block is longer than its bytes.
      {"a 0x1A in a first piece, a NUL in the last", std::string::npos, 500000, 300000},
  };
  // For each kind: its code page (0: UTF-16), the error it is given (a byte no sequence
  // holds; for UTF-16 the unit of a CR LF read the wrong way round), and the block. Blocks
  // of an odd length cut a UTF-16 unit at every second block's start, where the blocks
  // read ahead are cut in pieces before the blocks before them are decoded.
  struct Kind {
    int kind;
    UINT cp;
    bool bigEndian;
    const char* error;
    int block;
  } kinds[] = {
      {ENC_UTF8, CP_UTF8, false, "\xFF", 262144},      {ENC_SJIS, 932, false, "\xFF", 262144},
      {ENC_EUCJP, 20932, false, "\xFF", 262144},      {ENC_UTF16LE, 0, false, "\x0D\x0A", 262144},
      {ENC_UTF16BE, 0, true, "\x0A\x0D", 262144},    {ENC_UTF16LE, 0, false, "\x0D\x0A", 262143},
      {ENC_UTF16BE, 0, true, "\x0A\x0D", 262143},
  };
  // U+0A41 U+3000 hold the bytes of an LF unit across their edge.
  const std::wstring line = L"\u65E5\u672C\u8A9E text \u00E9\U0001F600 \u0A41\u3000 ";
  TempTree tree;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (const Kind& k : kinds)
  for (int pieces = 2; pieces <= FILEMAN_DECODE_PIECES; ++pieces)
  for (const Case& c : cases) {
    SCOPED_TRACE(pieces);
    SCOPED_TRACE(k.kind);
    std::wstring wide;
    for (int i = 0; wide.size() < 600000; ++i) wide += line + std::to_wstring(i) + (i % 5 ? L"\r\n" : L"\n");
    std::string bytes;
    if (k.cp) {
      bytes = Encode(k.cp, wide);
    } else {
      for (wchar_t u : wide) {
        bytes.push_back((char)(k.bigEndian ? u >> 8 : u));
        bytes.push_back((char)(k.bigEndian ? u : u >> 8));
      }
    }
    // Whole units of UTF-16 are replaced.
    const size_t unit = k.cp ? 1 : 2;
    if (c.errorAt != std::string::npos) bytes.replace(c.errorAt / unit * unit, unit, k.error);
    if (c.nulAt != std::string::npos) bytes.replace(c.nulAt / unit * unit, unit, std::string(unit, '\0'));
    if (c.subAt != std::string::npos) {
      std::string sub(unit, '\0');
      sub[k.bigEndian ? unit - 1 : 0] = 0x1A;
      bytes.replace(c.subAt / unit * unit, unit, sub);
    }
    std::string path = tree / "pieces.txt";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    TwoReaders readers(path);
    FileMan& here = readers.one;
    FileMan& there = readers.two;
    PipelineKnobs knobs = {};
    knobs.decodePieces = pieces;
    there.knobs = &knobs;
    int threadBlocks = 0;
    std::string a = ReadDecoded(&here, event, (uint8_t)k.kind);
    std::string b = ReadDecodedOnTheThread(&there, event, (uint8_t)k.kind, &threadBlocks, k.block);
    EXPECT_GE(threadBlocks, 1) << c.name;
    EXPECT_TRUE(SameBytes(a, b)) << c.name;
    const DecodeStats& x = here.codec.stats;
    const DecodeStats& y = there.codec.stats;
    EXPECT_EQ(x.lines, y.lines) << c.name;
    EXPECT_EQ(x.column, y.column) << c.name;
    EXPECT_EQ(x.errors, y.errors) << c.name;
    EXPECT_EQ(x.firstErrorLine, y.firstErrorLine) << c.name;
    EXPECT_EQ(x.firstErrorColumn, y.firstErrorColumn) << c.name;
    EXPECT_EQ(x.nulCount, y.nulCount) << c.name;
    EXPECT_EQ(x.firstNulLine, y.firstNulLine) << c.name;
    EXPECT_EQ(x.firstNulColumn, y.firstNulColumn) << c.name;
    EXPECT_EQ(x.score, y.score) << c.name;
    EXPECT_EQ(x.commonScore, y.commonScore) << c.name;
    EXPECT_EQ(x.lineEndCount, y.lineEndCount) << c.name;
  }
  CloseHandle(event);
}

// Holds whichever thread decodes a piece until released.
struct HeldHook {
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~HeldHook() {
    SetEvent(release);
    CloseHandle(entered);
    CloseHandle(release);
  }
  static void Hook(void* context, int, int, const unsigned char*, int) {
    HeldHook* h = static_cast<HeldHook*>(context);
    SetEvent(h->entered);
    WaitForSingleObject(h->release, INFINITE);
  }
};

TEST(FileRead, AReaderThreadThatDoesNotStopIsReportedAndLeftWithItsBuffers) {
  // The reader's thread decodes the first piece of every block itself, so a hook that
  // never returns holds it; with more pieces the pool threads are held too.
  std::string bytes = Ascii(6 * FILEMAN_BLOCK);
  TempTree tree;
  std::string path = tree / "held.txt";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (int pieces : {1, 4}) {
    SCOPED_TRACE(pieces);
    // A reader of an earlier test may still be winding down on a loaded machine.
    for (int i = 0; i < 1000 && ReadAheadRecordsAlive() != 0; ++i) Sleep(10);
    const long before = ReadAheadRecordsAlive();
    // The hook's record outlives the reader: a thread left in it keeps using it.
    HeldHook* hook = new HeldHook;
    {
      FileManOwner owner = Detecting();
      PipelineKnobs knobs = {};
      knobs.decodePieces = pieces;
      knobs.stopWaitMs = 50;
      FileMan m;
      InitFileMan(&m, &owner);
      m.knobs = &knobs;
      OpenFileMan(&m, path.c_str(), FILEMAN_READ, 1, 0, nullptr);
      ASSERT_TRUE(FileManReadsAhead(&m));
      ASSERT_EQ(1, FileManSetPieceHook(&m, HeldHook::Hook, hook));
      FileManBeginRead(&m, 0, FILEMAN_BLOCK, 932, 1, ENC_UTF8, 1, 0, 0);
      std::vector<unsigned char> out(4 * FILEMAN_BLOCK + 64);
      unsigned char* got = nullptr;
      // The first block was read by the caller and is decoded by it; the thread decodes
      // the next one.
      if (FileManRequestText(&m, FILEMAN_BLOCK, event)) { ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 10000)); }
      ASSERT_EQ(FILEMAN_BLOCK, FileManReadText(&m, out.data(), FILEMAN_BLOCK, &got));
      ASSERT_EQ(1, FileManRequestText(&m, FILEMAN_BLOCK, event));
      ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hook->entered, 10000));
      {
        BoxAnswers capture;
        StopReadAhead(&m);
        EXPECT_EQ(1u, capture.Seen().size());
        EXPECT_FALSE(FileManReadsAhead(&m));
        // Its hook may still run: the caller must keep the hook's context.
        EXPECT_EQ(0, FileManSetPieceHook(&m, nullptr, nullptr));
        // The read it was in the middle of fails, and says why.
        EXPECT_GT(0, FileManReadText(&m, out.data(), FILEMAN_BLOCK, &got));
        EXPECT_EQ(1, m.readFailed);
        EXPECT_EQ((DWORD)ERROR_OPERATION_ABORTED, m.lastError);
        CloseFileMan(&m);
        EXPECT_EQ(1u, capture.Seen().size());
      }
      EXPECT_LT(before, ReadAheadRecordsAlive());
    }
    // Released, the threads end and let go of the record and of the file.
    SetEvent(hook->release);
    for (int i = 0; i < 1000 && ReadAheadRecordsAlive() != before; ++i) Sleep(10);
    EXPECT_EQ(before, ReadAheadRecordsAlive());
    if (ReadAheadRecordsAlive() == before) delete hook;
    EXPECT_TRUE(WriteWholeFile(path, bytes));
    // A reader of the same file after it reads it whole.
    TwoReaders readers(path);
    int threadBlocks = 0;
    EXPECT_TRUE(SameBytes(ReadDecoded(&readers.one, event, ENC_UTF8),
                          ReadDecodedOnTheThread(&readers.two, event, ENC_UTF8, &threadBlocks)));
  }
  CloseHandle(event);
}

TEST(FileRead, ABlockTheThreadDecodesToNothingIsPassedOver) {
  // ISO-2022-JP: a run of escape sequences as long as two blocks writes no text; the
  // blocks after it must still come in order, whichever were read ahead.
  std::string line = "\x1B$B$3$s\x1B(B text\r\n";
  std::string bytes;
  while (bytes.size() < 3 * FILEMAN_BLOCK) bytes += line;
  bytes.resize(3 * FILEMAN_BLOCK, ' ');
  for (int i = 0; i < 2 * FILEMAN_BLOCK; i += 3) bytes += "\x1B(B";
  bytes.resize(5 * FILEMAN_BLOCK, ' ');
  for (int i = 0; bytes.size() < 9 * FILEMAN_BLOCK; ++i) bytes += std::to_string(i) + " " + line;
  TempTree tree;
  std::string path = tree / "jis.txt";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  TwoReaders readers(path);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  int threadBlocks = 0;
  std::string a = ReadDecoded(&readers.one, event, ENC_JIS);
  std::string b = ReadDecodedOnTheThread(&readers.two, event, ENC_JIS, &threadBlocks);
  EXPECT_GE(threadBlocks, 5);
  EXPECT_TRUE(SameBytes(a, b));
  EXPECT_EQ(readers.one.totalRead, readers.two.totalRead);
  EXPECT_EQ(bytes.size(), readers.two.totalRead);
  CloseHandle(event);
}

TEST(FileRead, AnUndecidedFileEndsAsShiftJis) {
  TempTree tree;
  std::string path = tree / "a.txt";
  std::string data = Ascii(3 * FILEMAN_BLOCK + 5);
  ASSERT_TRUE(WriteWholeFile(path, data));
  FileManOwner owner = Detecting();
  FileMan m;
  InitFileMan(&m, &owner);
  OpenFileMan(&m, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  int blocks = 0;
  EXPECT_TRUE(SameBytes(data, ReadDecoded(&m, event, 0, &blocks)));
  EXPECT_EQ(4, blocks);
  EXPECT_EQ(ENC_SJIS, FileManKind(&m));
  EXPECT_EQ(1 + (uint32_t)std::count(data.begin(), data.end(), '\n'), m.codec.stats.lines);
  CloseHandle(event);
  CloseFileMan(&m);
}

TEST(FileRead, ByteOrderMarksDecideBeforeAnyAnalyser) {
  TempTree tree;
  std::string path = tree / "bom.txt";
  ASSERT_TRUE(WriteWholeFile(path, "\xEF\xBB\xBFhello"));
  FileManOwner owner = Detecting();
  FileMan m;
  InitFileMan(&m, &owner);
  OpenFileMan(&m, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
  SniffBomOptions o = {0, 1, 0, 0};
  int kind = FileManSniffBom(&m, &o);
  EXPECT_EQ(ENC_UTF8, kind);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ("hello", ReadDecoded(&m, event, (uint8_t)kind));
  EXPECT_EQ(0, m.detectionRan);
  EXPECT_EQ(1, m.codec.hasBom);
  CloseHandle(event);
  CloseFileMan(&m);
}

TEST(FileRead, AReadErrorIsNoEndOfFile) {
  TempTree tree;
  std::string path = tree / "w.txt";
  ASSERT_TRUE(WriteWholeFile(path, "abc"));
  FileMan m;
  InitFileMan(&m, nullptr);
  // Opened for writing only: every read fails.
  OpenFileMan(&m, path.c_str(), FILEMAN_WRITE, 0, 0, nullptr);
  ASSERT_TRUE(IsFileManOpen(&m));
  FileManBeginRead(&m, 0, FILEMAN_BLOCK, 932, 1, ENC_SJIS, 1, 0, 0);
  unsigned char out[4 * FILEMAN_BLOCK + 64];
  EXPECT_EQ(-1, FileManReadBlock(&m, out, FILEMAN_BLOCK));
  EXPECT_NE(0u, m.lastError);
  CloseFileMan(&m);
}

TEST(FileRead, AlignPartRangeKeepsWholeLines) {
  TempTree tree;
  std::string path = tree / "part.txt";
  // Lines of 100 bytes: "0000...\r\n".
  std::string data;
  for (int i = 0; data.size() < 1000000; ++i) {
    char line[101];
    snprintf(line, sizeof line, "%08d%090d\r\n", i, 0);
    data += line;
  }
  ASSERT_TRUE(WriteWholeFile(path, data));
  struct Case {
    int64_t start, length;
    int64_t wantStart, wantLength;
    int truncated;
  } cases[] = {
      {5000, 195000, 0, 200000, 1},         // a start this near the front becomes 0
      {9000, 1000, 9000, 1000, 1},          // already at a line start
      {9050, 1000, 9000, 1100, 1},          // back to the line start, on past the line end
      {500050, 100, 500000, 200, 1},
      {999950, 1000, 999900, 100, 0},       // the end is the file's end
      {0, 2000000, 0, 1000000, 0},
  };
  FileMan m;
  InitFileMan(&m, nullptr);
  OpenFileMan(&m, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
  FileManSeek(&m, 777, FILE_BEGIN, __LINE__);
  for (const Case& c : cases) {
    int64_t s = c.start, l = c.length;
    int truncated = -1;
    AlignPartRange(&m, &s, &l, &truncated);
    EXPECT_EQ(c.wantStart, s) << c.start;
    EXPECT_EQ(c.wantLength, l) << c.start;
    EXPECT_EQ(c.truncated, truncated) << c.start;
  }
  EXPECT_EQ(777, FileManSeek(&m, 0, FILE_CURRENT, __LINE__)) << "the position is kept";
  CloseFileMan(&m);
}

TEST(FileRead, AlignPartRangeOfUtf16StaysOnWholeUnits) {
  TempTree tree;
  std::string path = tree / "u16.txt";
  std::wstring text;
  for (int i = 0; i < 2000; ++i) text += L"line " + std::to_wstring(100000 + i) + L"\r\n";   // 26 bytes a line
  std::string bytes((const char*)text.data(), text.size() * 2);
  for (bool mark : {false, true}) {
    ASSERT_TRUE(WriteWholeFile(path, mark ? std::string("\xFF\xFE") + bytes : bytes));
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileMan(&m, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
    int64_t s = 26 * 500 + 7 + (mark ? 2 : 0), l = 51;
    int truncated = 0;
    AlignPartRange(&m, &s, &l, &truncated);
    EXPECT_EQ(26 * 500 + (mark ? 2 : 0), s) << mark;
    EXPECT_EQ(0, l % 2);
    EXPECT_EQ(0, (s + l - (mark ? 2 : 0)) % 26) << "ends after a line end";
    CloseFileMan(&m);
  }
}

TEST(FileRead, AFetchedWebPageIsConvertedOnceAndReadAsText) {
  TempTree tree;
  std::string page = tree / "page.html";
  ASSERT_TRUE(WriteWholeFile(page, "<html><body>Hello <b>page</b></body></html>"));
  FileManNetEx net = {};
  net.create = [](void*) { return 1; };
  static std::string converted;
  FileManOwner owner = Detecting();
  owner.useNetEx = 1;
  owner.netEx = &net;
  owner.htmlToText = [](FileManOwner*, HtmlToTextRequest* r) {
    converted.assign(r->input, r->inputLength);
    memcpy(r->output + 260, "Hello page\r\n", 12);
    r->resultText = r->output + 260;
    r->resultLength = 12;
    return 1;
  };
  FileMan m;
  InitFileMan(&m, &owner);
  // The caller already has the page locally.
  ASSERT_EQ(1, OpenFileMan(&m, "http://example.test/page.html", FILEMAN_READ, 0, FILEMAN_CONVERT_PAGE, page.c_str()));
  EXPECT_EQ(1, m.preConverted);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ("Hello page\r\n", ReadDecoded(&m, event, ENC_SJIS));
  EXPECT_EQ("<html><body>Hello <b>page</b></body></html>", converted);
  EXPECT_EQ("<html><body>Hello <b>page</b></body></html>", ReadWholeFile(page)) << "the caller's copy stays";
  CloseHandle(event);
  CloseFileMan(&m);
}

TEST(FileWriting, EncodeWriteAndEndConvert) {
  TempTree tree;
  std::string path = tree / "out.txt";
  struct Case {
    int kind;
    std::wstring text;
    std::string expect;
    int lost;
  } cases[] = {
      {ENC_JIS, L"a\uFF71", "a\x1B(I1\x1B(B", 0},               // ESC (B comes at the end of the write
      {ENC_UTF7, L"\u3042", "+MEI-", 0},
      {ENC_SJIS, L"a\u00E9b", "a?b", 1},                        // a character the page lacks
      {ENC_UTF16LE, L"ab", std::string("a\0b\0", 4), 0},
  };
  for (const Case& c : cases) {
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileManForWrite(&m, path.c_str());
    FileManBeginRead(&m, 1, FILEMAN_BLOCK, 932, 1, (uint8_t)c.kind, 1, 0, 0);
    std::string text = Internal(c.text);
    std::vector<unsigned char> work((size_t)FileManWorkSize((int)text.size()));
    int lost = -1;
    EXPECT_EQ((int)text.size(), FileManEncodeWrite(&m, (const unsigned char*)text.data(), (int)text.size(), 0, &lost,
                                                   work.data(), 0));
    EXPECT_EQ(c.lost, lost) << c.kind;
    unsigned char tail[64];
    int n = FileManEndConvert(&m, 1, tail, nullptr);
    if (n) FileManWrite(&m, tail, (DWORD)n, __LINE__);
    FileManSetEndOfFile(&m, __LINE__);
    CloseFileMan(&m);
    EXPECT_EQ(c.expect, ReadWholeFile(path)) << c.kind;
  }
}

TEST(FileWriting, BinaryModeWritesTheBytesOfTheNumbers) {
  TempTree tree;
  std::string path = tree / "bin.dat";
  FileMan m;
  InitFileMan(&m, nullptr);
  OpenFileManForWrite(&m, path.c_str());
  FileManBeginRead(&m, 1, FILEMAN_BLOCK, 932, 1, ENC_BINARY, 1, 0, 0);
  std::string text = "41,42,00,FF,\r\n";
  std::vector<unsigned char> work((size_t)FileManWorkSize((int)text.size()));
  int lost = 0;
  EXPECT_EQ((int)text.size(), FileManEncodeWrite(&m, (const unsigned char*)text.data(), (int)text.size(), 0, &lost,
                                                 work.data(), 0));
  unsigned char tail[64];
  FileManEndConvert(&m, 1, tail, nullptr);
  CloseFileMan(&m);
  EXPECT_EQ(std::string("AB\0\xFF", 4), ReadWholeFile(path));
}

TEST(FileRead, CheckUtfKindLooksAtTheFileHead) {
  TempTree tree;
  std::string path = tree / "u.txt";
  std::wstring w = L"plain text\r\nline two\r\n";
  std::string le((const char*)w.data(), w.size() * 2);
  std::string le32;
  for (wchar_t c : w) le32 += std::string(1, (char)c) + std::string(3, '\0');
  struct Case {
    std::string bytes;
    int kind, expect;
  } cases[] = {
      {le, ENC_UTF16LE, ENC_UTF16LE}, {le, ENC_UTF16BE, 0}, {"plain text\r\n", ENC_UTF16LE, 0},
      {le32, ENC_UTF32LE, ENC_UTF32LE}, {le32, ENC_UTF32BE, 0}, {"abc", ENC_UTF32LE, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(path, c.bytes));
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileMan(&m, path.c_str(), FILEMAN_READ, 0, 0, nullptr);
    FileManBeginRead(&m, 1, FILEMAN_BLOCK, 932, 1, 0, 1, 0, 0);
    EXPECT_EQ(c.expect, FileManCheckUtfKind(&m, c.kind)) << c.kind;
    CloseFileMan(&m);
  }
}

}  // namespace

namespace {

// A code page the system cannot convert to gives no bytes: the text is not written in
// its place, and the save fails instead of writing other bytes than the user sees.
TEST(FileWriting, AKindWhoseCodePageGivesNothingFailsTheWrite) {
  TempTree tree;
  std::string path = tree / "cp.txt";
  int failing = 0, working = 0;
  for (int kind = ENC_EUROPEAN; kind <= ENC_OTHER; ++kind) {
    FileMan m;
    InitFileMan(&m, nullptr);
    OpenFileManForWrite(&m, path.c_str());
    FileManBeginRead(&m, 1, FILEMAN_BLOCK, 932, 1, (uint8_t)kind, 1, 0, 0);
    const unsigned char text[] = "plain";
    std::vector<unsigned char> work((size_t)FileManWorkSize(5));
    int lost = 0;
    ClearFileIoError();
    int r = FileManEncodeWrite(&m, text, 5, 0, &lost, work.data(), 0);
    FileManSetEndOfFile(&m, __LINE__);
    CloseFileMan(&m);
    std::string written = ReadWholeFile(path);
    if (r < 0) {
      ++failing;
      EXPECT_EQ("", written) << kind;
      EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, g_FileIoError.writeError) << kind;
    } else {
      ++working;
      EXPECT_EQ(5, r) << kind;
    }
  }
  RecordProperty("KindsWithoutCodePage", failing);
  EXPECT_GT(working, 10);
}

}  // namespace
