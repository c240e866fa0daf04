#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "config/DefaultKeys.h"
#include "config/KeyFile.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/ShellServices.h"

// Cases live in bin\keyfiles: NAME.KEY is a file, NAME.expect the state that reading it
// into the marked start state leaves. A case that comes out otherwise leaves
// NAME.actual beside them.
namespace {

std::string BinFolder() {
  char folder[260];
  GetProgramFolder(folder);
  return folder;
}

std::string CasePath(const std::string& name) { return BinFolder() + "keyfiles\\" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string data = ReadWholeFile(path);
  return std::vector<uint8_t>(data.begin(), data.end());
}

void WriteBytes(const std::string& path, const void* data, size_t bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  fwrite(data, 1, bytes, f);
  fclose(f);
}

std::unique_ptr<TarnwickSharedMem> NewBlock() {
  std::unique_ptr<TarnwickSharedMem> h(new TarnwickSharedMem);
  memset(h.get(), 0, sizeof *h);
  return h;
}

void SetSlot(TarnwickSharedMem* h, int slot, uint16_t value) { memcpy(h->keyTable + 2 * slot, &value, 2); }

// Marks in every part a file may or may not replace.
void MarkStartState(TarnwickSharedMem* h) {
  memset(h, 0, sizeof *h);
  SetSlot(h, 902, 0x1234);
  strcpy(h->macros[79].path, "kept.mac");
  strcpy(h->macros[79].title, "Kept");
  strcpy(reinterpret_cast<char*>(h->macroGroups) + 6 * 31, "kept group");
  h->keyEx[18] = 0x21;
  h->keyEx[19] = 0x43;
  h->keyEx2[743] = 0xEE;
}

// A few of every kind of entry, as a user's assignment would have them.
void FillAssignment(TarnwickSharedMem* h) {
  memset(h, 0, sizeof *h);
  SetSlot(h, 25, 40);        // bytes 50-51: the right-click menu's first command
  SetSlot(h, 50, 0x0130);    // Ins
  SetSlot(h, 51, 0x0101);    // F1
  SetSlot(h, 131, 7);        // Ctrl+S
  SetSlot(h, 546, 5);        // menu option bits
  memcpy(h->keyTable + HM_KEY_MENU_TITLES, "Tools", 5);
  SetSlot(h, 902, 900);      // Ctrl+Alt+Shift+period
  strcpy(h->macros[0].path, "C:\\macros\\first.mac");
  strcpy(h->macros[0].title, "First");
  strcpy(h->macros[1].path, "\x83\x7d\x83\x4e\x83\x8d.mac");   // a Shift-JIS name
  strcpy(h->macros[1].title, "\x83\x7d\x83\x4e\x83\x8d");
  strcpy(h->macros[79].path, "last.mac");
  strcpy(reinterpret_cast<char*>(h->macroGroups), "Editing");
  strcpy(reinterpret_cast<char*>(h->macroGroups) + 6 * 31, "Tools");
  h->keyEx[0] = 1;
  h->keyEx[4] = 5;
  h->keyEx2[HM_KEYEX2_CTRL_32 - offsetof(TarnwickSharedMem, keyEx2)] = 0x22;
  h->keyEx2[743] = 0x09;
}

std::string Escaped(const char* text, int bytes) {
  std::string out;
  for (int i = 0; i < bytes && text[i]; i++) {
    uint8_t b = (uint8_t)text[i];
    char hex[8];
    if (b < 0x20 || b > 0x7E || b == '"' || b == '\\') {
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += (char)b;
    }
  }
  return out;
}

// The parts of the block a key file carries, one line per entry that is not empty.
std::string Dump(const TarnwickSharedMem* h, int result, uint8_t option) {
  std::string out;
  char line[600];
  snprintf(line, sizeof line, "result %d\noption %02X\nchanged %d\n", result, option, h->keyChanged);
  out += line;
  const int firstTitleSlot = HM_KEY_MENU_TITLES / 2, endTitleSlot = firstTitleSlot + 8 * 17 / 2;
  for (int s = 0; s < 903; s++) {
    if (s >= firstTitleSlot && s < endTitleSlot) continue;
    uint16_t v;
    memcpy(&v, h->keyTable + 2 * s, 2);
    if (!v) continue;
    snprintf(line, sizeof line, "slot %d %04X\n", s, v);
    out += line;
  }
  for (int t = 0; t < 8; t++) {
    const char* title = reinterpret_cast<const char*>(h->keyTable) + HM_KEY_MENU_TITLES + 17 * t;
    if (!title[0]) continue;
    out += "title " + std::to_string(t) + " \"" + Escaped(title, 17) + "\"\n";
  }
  for (int m = 0; m < REGISTERED_MACROS; m++) {
    const REGISTERED_MACRO& r = h->macros[m];
    if (!r.path[0] && !r.title[0]) continue;
    out += "macro " + std::to_string(m) + " \"" + Escaped(r.path, 260) + "\" \"" + Escaped(r.title, 31) + "\"\n";
  }
  for (int g = 0; g < 7; g++) {
    const char* name = reinterpret_cast<const char*>(h->macroGroups) + 31 * g;
    if (!name[0]) continue;
    out += "group " + std::to_string(g) + " \"" + Escaped(name, 31) + "\"\n";
  }
  out += "keyEx";
  for (int w = 0; w < 10; w++) {
    snprintf(line, sizeof line, " %02X%02X", h->keyEx[2 * w + 1], h->keyEx[2 * w]);
    out += line;
  }
  out += "\n";
  for (uint32_t i = 0; i < KEYFILE_KEYEX2_BYTES; i++) {
    if (!h->keyEx2[i]) continue;
    snprintf(line, sizeof line, "keyEx2 +%u %02X\n", i, h->keyEx2[i]);
    out += line;
  }
  return out;
}

struct FileErrorCall {
  std::string path;
  DWORD error;
};
std::vector<FileErrorCall> g_fileErrors;
void RecordFileError(const SettingsHost*, const char* path, DWORD error, UINT) { g_fileErrors.push_back({path, error}); }

class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder("KeyFile");
    g_fileErrors.clear();
    part.reset(new SettingsPart);
    memset(part.get(), 0, sizeof(SettingsPart));
    part->host.showFileError = RecordFileError;
  }
  void TearDown() override { RemoveFolderTree(folder); }
  std::string folder;
  std::unique_ptr<SettingsPart> part;   // the window the file errors go to
};

// Files the writer made, and files of the older layouts made by hand byte by byte.
TEST_F(KeyFileTest, CasesReadIntoTheirState) {
  const char* cases[] = {
      "written-plain",        // current layout without macros: macros and groups stay
      "written-macros",       // with macros and groups
      "marker-only",          // marker but no blocks: one byte per slot, titles cut to 16
      "oldest",               // byte 747 starts the macro records; blocks after the head ignored
      "keyex2-other-layout",  // a word at bytes 6-7 of the extended table: cleared
      "keyex2-head-word",     // bytes 0-3 are not checked in a key file
      "table-short",          // a table block of 100 bytes: the rest of the slots 0, KeyEx kept
      "table-long",           // a table block of 2000 bytes: read in part, the rest skipped
      "DEFAULT",              // the shipped key file beside the program
  };
  for (const char* name : cases) {
    auto h = NewBlock();
    MarkStartState(h.get());
    KeyFileState state = {part.get(), h.get(), 0x55};
    std::string file = strcmp(name, "DEFAULT") == 0 ? BinFolder() + "DEFAULT.KEY" : CasePath(std::string(name) + ".KEY");
    int result = ReadKeyFile(&state, file.c_str());
    std::string actual = Dump(h.get(), result, state.option);
    std::vector<uint8_t> expected = ReadBytes(CasePath(std::string(name) + ".expect"));
    std::string expectedText(expected.begin(), expected.end());
    if (actual != expectedText) WriteBytes(CasePath(std::string(name) + ".actual"), actual.data(), actual.size());
    EXPECT_EQ(expectedText, actual) << name;
  }
  EXPECT_TRUE(g_fileErrors.empty());
}

// Files that are no key file of any layout are refused whole, with the file error: the
// assignment, the macros and the option stay as they were.
TEST_F(KeyFileTest, FilesThatAreNoKeyFilesAreRefusedWhole) {
  std::vector<uint8_t> written = ReadBytes(CasePath("written-macros.KEY"));
  ASSERT_FALSE(written.empty());
  std::vector<uint8_t> noise(KEYFILE_BYTES_WITHOUT_MACROS);
  uint32_t seed = 7;
  for (auto& b : noise) b = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
  noise[747] = 0x12;   // no marker: the oldest layout's fields are noise
  std::vector<uint8_t> markedNoise = noise;
  markedNoise[747] = KEYFILE_MARKER;
  std::vector<uint8_t> longer = written;
  longer.push_back(0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", ReadBytes(CasePath("empty.KEY"))},
      {"a head cut inside legacy area 2", ReadBytes(CasePath("short-head.KEY"))},
      {"cut inside the packed macros", ReadBytes(CasePath("macros-cut-off.KEY"))},
      {"cut inside the extended table", std::vector<uint8_t>(written.begin(), written.end() - 10)},
      {"cut inside the table's length", std::vector<uint8_t>(written.begin(), written.begin() + 4711)},
      {"a byte past the extended table", longer},
      {"noise without the marker", noise},
      {"noise with the marker", markedNoise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fileErrors.clear();
    auto h = NewBlock();
    MarkStartState(h.get());
    auto before = NewBlock();
    memcpy(before.get(), h.get(), sizeof *h);
    std::string path = folder + "refused.KEY";
    WriteBytes(path, c.bytes.data(), c.bytes.size());
    KeyFileState state = {part.get(), h.get(), 0x55};
    EXPECT_EQ(0, ReadKeyFile(&state, path.c_str()));
    EXPECT_EQ(0, memcmp(before.get(), h.get(), sizeof *h)) << "the assignment changed";
    EXPECT_EQ(0x55, state.option);
    ASSERT_EQ(1u, g_fileErrors.size());
    EXPECT_EQ(path, g_fileErrors[0].path);
    EXPECT_EQ((DWORD)ERROR_FILE_CORRUPT, g_fileErrors[0].error);
  }
  g_fileErrors.clear();
}

TEST_F(KeyFileTest, WriterMakesTheCaseFiles) {
  struct Case {
    const char* file;
    int withMacros;
    uint8_t option;
    bool shipped;   // the shipped file: the default assignment
  } cases[] = {
      {"written-plain.KEY", 0, 1, false},
      {"written-macros.KEY", 1, 0, false},
      {"DEFAULT.KEY", 0, 1, true},
  };
  for (const Case& c : cases) {
    auto h = NewBlock();
    if (c.shipped)
      ASSERT_EQ(1, FillDefaultKeyAssignment(h.get(), nullptr));
    else
      FillAssignment(h.get());
    KeyFileState state = {part.get(), h.get(), c.option};
    std::string path = folder + c.file;
    ASSERT_EQ(1, WriteKeyFile(&state, path.c_str(), c.withMacros)) << c.file;
    std::vector<uint8_t> written = ReadBytes(path);
    std::vector<uint8_t> expected = ReadBytes(c.shipped ? BinFolder() + c.file : CasePath(c.file));
    if (written != expected) WriteBytes(CasePath(std::string(c.file) + ".actual"), written.data(), written.size());
    EXPECT_TRUE(written == expected) << c.file;
    if (!c.withMacros) {
      EXPECT_EQ(KEYFILE_BYTES_WITHOUT_MACROS, written.size()) << c.file;
    }
  }
  // with macros the file is longer by the packed texts and the groups
  auto h = NewBlock();
  FillAssignment(h.get());
  uint8_t packed[KEYFILE_PACKED_MACROS_MAX];
  int n = PackRegisteredMacros(h->macros, packed, sizeof packed);
  EXPECT_EQ(KEYFILE_BYTES_WITHOUT_MACROS + n + KEYFILE_GROUP_BYTES, ReadBytes(CasePath("written-macros.KEY")).size());
}

// Reading a file and writing it again without touching the option keeps every byte.
TEST_F(KeyFileTest, LoadThenSaveKeepsTheFile) {
  for (auto [name, withMacros] : {std::pair<const char*, int>{"written-plain.KEY", 0}, {"written-macros.KEY", 1}}) {
    auto h = NewBlock();
    KeyFileState state = {part.get(), h.get(), 0x55};
    ASSERT_EQ(1, ReadKeyFile(&state, CasePath(name).c_str()));
    std::string path = folder + name;
    ASSERT_EQ(1, WriteKeyFile(&state, path.c_str(), withMacros));
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(CasePath(name))) << name;
  }
}

TEST_F(KeyFileTest, UnopenableFilesChangeNothing) {
  auto h = NewBlock();
  MarkStartState(h.get());
  auto before = NewBlock();
  memcpy(before.get(), h.get(), sizeof *h);
  KeyFileState state = {part.get(), h.get(), 0x55};
  std::string missing = folder + "missing.KEY";
  EXPECT_EQ(0, ReadKeyFile(&state, missing.c_str()));
  EXPECT_EQ(0, memcmp(before.get(), h.get(), sizeof *h)) << "the extended table is cleared only once the file is open";
  EXPECT_EQ(0x55, state.option);
  std::string noFolder = folder + "no\\such\\folder\\x.KEY";
  EXPECT_EQ(0, WriteKeyFile(&state, noFolder.c_str(), 1));
  ASSERT_EQ(2u, g_fileErrors.size());
  EXPECT_EQ(missing, g_fileErrors[0].path);
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, g_fileErrors[0].error);
  EXPECT_EQ(noFolder, g_fileErrors[1].path);
  EXPECT_NE(0u, g_fileErrors[1].error);
}

// The writer never leaves a half-written file: the old one stays until the new one is
// whole, and a target that cannot be replaced keeps its bytes and leaves no scraps.
TEST_F(KeyFileTest, AFailedSaveKeepsTheOldFile) {
  std::string path = folder + "mine.KEY";
  const char old[] = "the user's old key file";
  WriteBytes(path, old, sizeof old);
  // another program holds the file open and lets nobody replace it
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  auto h = NewBlock();
  FillAssignment(h.get());
  KeyFileState state = {part.get(), h.get(), 0};
  EXPECT_EQ(0, WriteKeyFile(&state, path.c_str(), 1));
  CloseHandle(held);
  EXPECT_EQ(1u, g_fileErrors.size());
  std::vector<uint8_t> kept = ReadBytes(path);
  EXPECT_TRUE(std::string(old, sizeof old) == std::string(kept.begin(), kept.end()));
  int files = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files++;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_EQ(1, files) << "no temporary file is left behind";

  // once free, the target is replaced whole
  EXPECT_EQ(1, WriteKeyFile(&state, path.c_str(), 1));
  auto back = NewBlock();
  KeyFileState read = {part.get(), back.get(), 0x55};
  ASSERT_EQ(1, ReadKeyFile(&read, path.c_str()));
  EXPECT_EQ(0, memcmp(h->keyTable, back->keyTable, sizeof h->keyTable));
  EXPECT_EQ(0, memcmp(h->macros, back->macros, sizeof h->macros));
  EXPECT_EQ(0, memcmp(h->keyEx2, back->keyEx2, sizeof h->keyEx2));
  EXPECT_EQ(0, read.option);
}

TEST_F(KeyFileTest, RegisteredMacrosPackTightly) {
  REGISTERED_MACRO macros[REGISTERED_MACROS] = {};
  strcpy(macros[0].path, "a.mac");
  strcpy(macros[0].title, "A");
  memset(macros[1].path, 'p', 260);  // no terminator inside the field
  memset(macros[1].title, 't', 31);
  std::vector<uint8_t> packed(23280);
  int n = PackRegisteredMacros(macros, packed.data(), (int)packed.size());
  EXPECT_EQ(6 + 2 + 260 + 31 + 2 * 78, n);
  REGISTERED_MACRO back[REGISTERED_MACROS];
  UnpackRegisteredMacros(packed.data(), n, back);
  EXPECT_STREQ("a.mac", back[0].path);
  EXPECT_STREQ("A", back[0].title);
  EXPECT_EQ(259u, strlen(back[1].path));
  EXPECT_EQ(30u, strlen(back[1].title));
  EXPECT_EQ(0, back[2].path[0]);
}

// Key files come from anywhere: random and damaged files are refused with nothing changed,
// or read into texts that end inside their fields, an extended table of this layout or
// none, and nothing outside the parts a key file carries.
TEST_F(KeyFileTest, RandomFilesReadBounded) {
  std::vector<uint8_t> valid = ReadBytes(CasePath("written-macros.KEY"));
  ASSERT_FALSE(valid.empty());
  uint32_t seed = 20240611;
  auto next = [&]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  const uint32_t lengthOffsets[] = {4709, 6539, (uint32_t)valid.size() - 748};
  auto h = NewBlock();
  auto before = NewBlock();
  for (int round = 0; round < 20000; round++) {
    std::vector<uint8_t> file;
    switch (round % 4) {
      case 0:  // noise of any length up to a little past a whole file
        file.resize(next() % 40000);
        for (auto& b : file) b = (uint8_t)next();
        break;
      case 1:  // a cut valid file
        file.assign(valid.begin(), valid.begin() + next() % (valid.size() + 1));
        break;
      default: {  // a valid file with damaged bytes and lengths
        file = valid;
        for (int k = next() % 8; k > 0; k--) file[next() % file.size()] = (uint8_t)next();
        uint32_t at = lengthOffsets[next() % 3];
        uint32_t lengths[] = {0, 1, 743, 744, 1806, 1807, 1826, 1827, 23280, 23281, next(), 0xFFFFFFFF};
        uint32_t length = lengths[next() % 12];
        memcpy(file.data() + at, &length, 4);
        if (next() & 1) file[747] = (uint8_t)next();
      }
    }
    for (uint32_t i = 0; i < sizeof(TarnwickSharedMem); i += 1 + next() % 64)
      reinterpret_cast<uint8_t*>(h.get())[i] = (uint8_t)next();
    memcpy(before.get(), h.get(), sizeof *h);
    KeyFileState state = {part.get(), h.get(), 0};
    if (!ReadKeyFileImage(&state, file.data(), (uint32_t)file.size())) {
      // refused: nothing of the block changed
      ASSERT_EQ(0, memcmp(h.get(), before.get(), sizeof *h)) << round;
      continue;
    }
    ASSERT_EQ(1, h->keyChanged) << round;
    for (int m = 0; m < REGISTERED_MACROS; m++) {
      // the block may have held unterminated texts before; a file that replaced the
      // macros leaves every one terminated
      if (memcmp(&h->macros[m], &before->macros[m], sizeof h->macros[m]) == 0) continue;
      ASSERT_LT(strnlen(h->macros[m].path, 260), 260u) << round;
      ASSERT_LT(strnlen(h->macros[m].title, 31), 31u) << round;
    }
    ASSERT_TRUE(h->keyEx2[6] == 0 && h->keyEx2[7] == 0) << round;
    // nothing outside the carried parts changes
    auto* a = reinterpret_cast<uint8_t*>(h.get());
    auto* b = reinterpret_cast<uint8_t*>(before.get());
    const size_t carried[][2] = {{0, 25323},
                                 {offsetof(TarnwickSharedMem, keyEx2), KEYFILE_KEYEX2_BYTES},
                                 {offsetof(TarnwickSharedMem, keyChanged), 4}};
    size_t pos = 0;
    for (const auto& part : carried) {
      ASSERT_EQ(0, memcmp(a + pos, b + pos, part[0] - pos)) << round;
      pos = part[0] + part[1];
    }
    ASSERT_EQ(0, memcmp(a + pos, b + pos, sizeof(TarnwickSharedMem) - pos)) << round;
  }
}

}  // namespace
