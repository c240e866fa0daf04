// Saving a document: backup names and generations, the splice of a part into its file,
// side copies, and the safe write through a temporary file, on scratch trees.
#include <gtest/gtest.h>
#include <algorithm>
#include "files/DocumentSave.h"
#include "files/tests/FileTestUtil.h"
#include "platform/tests/Boxes.h"

namespace {

// A writer that writes the given text, or fails half way when asked.
struct FakeWriter {
  std::string text;
  // Writes half the text, then reports a disk error; with stop set instead, the whole text is
  // written before the writer reports that it was stopped.
  int failAfterHalf = 0;
  int stop = 0;
  int calls = 0;
  std::vector<std::string> errors;   // paths of the file error reports
  int writeErrors = 0;
  // Counts the calls that mark the document as modified; a stopped save is expected to make one, a
  // failed write none.
  int modified = 0;
  int remembered = 0;
};

// The save calls this through writeText with the fixture's FakeWriter as context. Its return value
// decides whether the save goes on, shows a write error or ends quietly.
int WriteFake(void* context, FileMan* w, uint8_t, uint8_t) {
  FakeWriter* f = static_cast<FakeWriter*>(context);
  f->calls++;
  size_t n = f->failAfterHalf ? f->text.size() / 2 : f->text.size();
  // An empty text skips the write, and a short write counts as a failure. With failAfterHalf the
  // 50-byte text of the failing test puts 25 bytes in the file first.
  if (n && FileManWrite(w, f->text.data(), (DWORD)n, __LINE__) != n) return DOCUMENT_WRITE_ERROR;
  if (f->stop) return DOCUMENT_WRITE_STOPPED;
  if (f->failAfterHalf) {
    // No write really failed here, so the shared error record is filled by hand before the error
    // is returned.
    g_FileIoError.step = 2;
    g_FileIoError.writeError = ERROR_DISK_FULL;
    return DOCUMENT_WRITE_ERROR;
  }
  FileManSetEndOfFile(w, __LINE__);
  return DOCUMENT_WRITE_OK;
}

// Ties a scratch tree, a fake writer and a DocumentSave together. The save holds pointers to the
// fixture's own members, so a fixture must not be copied or moved.
struct SaveFixture {
  BoxAnswers boxes{IDYES};
  TempTree tree;
  FakeWriter writer;
  // All zero means no backup, so a test that wants one sets enabled itself.
  BackupSettings backup = {};
  FileManOwner owner = {};
  FileMan man;
  DocumentSave save = {};
  std::string path;
  SaveFixture() {
    InitFileMan(&man, &owner);
    save.man = &man;
    save.owner = &owner;
    save.backup = &backup;
    save.context = &writer;
    save.writeText = WriteFake;
    // The callbacks are lambdas without captures, because they are stored as plain function
    // pointers; what they record reaches the FakeWriter through the context pointer.
    save.showFileError = [](void* c, const char* path, DWORD, const char*) {
      static_cast<FakeWriter*>(c)->errors.push_back(path ? path : "");
    };
    // Answering IDABORT ends the failed save, so no test waits on a retry.
    save.showFileWriteError = [](void* c, int) {
      static_cast<FakeWriter*>(c)->writeErrors++;
      return IDABORT;
    };
    save.markModified = [](void* c) { static_cast<FakeWriter*>(c)->modified++; };
    save.rememberFileTime = [](void* c, FileMan*) { static_cast<FakeWriter*>(c)->remembered++; };
  }
  // Runs before the members are destroyed, so the document's handle is closed before the scratch
  // tree goes away.
  ~SaveFixture() { CloseFileMan(&man); }
  void Document(const std::string& name, const std::string& bytes) {
    path = tree / name;
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    // The save borrows this pointer, so path must not change between here and the save.
    save.path = path.c_str();
  }
  // The backup comes first, while the old bytes are still in the file. A result of -1 means the
  // backup step refused; 0 means the write itself failed, so tests can tell the two apart.
  int Save(const std::string& text, int reason = 0) {
    writer.text = text;
    if (!MakeBackupFile(&save, reason)) return -1;
    return WriteDocumentFile(&save, reason);
  }
};

TEST(BackupNames, StylesFoldersAndNumbers) {
  // Mode 1 takes the folder as relative to the document's own. Mode 2 rebuilds the whole path
  // under the folder, with the drive letter as a folder: C:\w\x\a.txt goes to
  // D:\m\C\w\x\a.txt.BAK, and a share path loses its leading backslashes.
  struct Case {
    uint8_t naming;
    int numbered;
    const char* folder;
    uint8_t mode;
    const char* doc;
    const char* expect;   // null: no backup
  } cases[] = {
      {0, 0, "", 0, "C:\\w\\a.txt", "C:\\w\\a.BAK"},
      {1, 0, "", 0, "C:\\w\\a.txt", "C:\\w\\a.txt.BAK"},
      {2, 0, "", 0, "C:\\w\\a.txt", "C:\\w\\a.txt~"},
      {255, 0, "", 0, "C:\\w\\a.txt", "C:\\w\\a.txt"},
      {0, 0, "", 0, "C:\\w\\noext", "C:\\w\\noext.BAK"},
      {0, 0, "", 0, "C:\\w.d\\noext", "C:\\w.d\\noext.BAK"},       // a dot in the folder is no extension
      {0, 1, "", 0, "C:\\w\\a.txt", "C:\\w\\a.BAK001"},
      {1, 1, "", 0, "C:\\w\\a.txt", "C:\\w\\a.txt.BAK001"},
      {2, 1, "", 0, "C:\\w\\a.txt", "C:\\w\\a.txt~001"},
      // with a folder: style 0 keeps the name unless numbered
      {0, 0, "D:\\bak", 0, "C:\\w\\a.txt", "D:\\bak\\a.txt"},
      {0, 1, "D:\\bak\\", 0, "C:\\w\\a.txt", "D:\\bak\\a.BAK001"},
      {1, 0, "old", 1, "C:\\w\\a.txt", "C:\\w\\old\\a.txt.BAK"},
      {1, 0, "D:\\m", 2, "C:\\w\\x\\a.txt", "D:\\m\\C\\w\\x\\a.txt.BAK"},
      {1, 0, "D:\\m", 2, "\\\\srv\\share\\a.txt", "D:\\m\\srv\\share\\a.txt.BAK"},
      {1, 0, "D:\\m", 2, "D:\\m\\C\\w\\a.txt", nullptr},           // already inside the mirror
  };
  for (const Case& c : cases) {
    BackupSettings b = {};
    b.enabled = 1;
    b.naming = c.naming;
    b.numbered = c.numbered;
    b.folderMode = c.mode;
    snprintf(b.folder, sizeof b.folder, "%s", c.folder);
    char out[MAX_PATH] = "";
    int made = MakeBackupPath(&b, c.doc, out, sizeof out);
    if (!c.expect) {
      EXPECT_EQ(0, made) << c.doc;
      continue;
    }
    EXPECT_EQ(1, made) << c.doc;
    EXPECT_STREQ(c.expect, out) << c.doc << " naming " << (int)c.naming;
  }
}

TEST(Backups, NumberedGenerationsShiftAndTheOldestGoes) {
  for (int move : {0, 1}) {
    SaveFixture f;
    f.backup.enabled = 1;
    f.backup.numbered = 1;
    f.backup.generations = 3;
    f.backup.move = move;
    f.Document("a.txt", "v0");
    // After the second save BAK001 holds v1 and BAK002 holds v0; after the third, v2, v1 and v0
    // fill all three. The fourth shifts them once more and v0 drops out.
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(1, f.Save("v" + std::to_string(i))) << i;
    EXPECT_EQ("v4", ReadWholeFile(f.path));
    EXPECT_EQ("v3", ReadWholeFile(f.tree / "a.BAK001")) << "move " << move;
    EXPECT_EQ("v2", ReadWholeFile(f.tree / "a.BAK002"));
    EXPECT_EQ("v1", ReadWholeFile(f.tree / "a.BAK003"));
    // The exact list also shows that no fourth generation and no temporary file stay behind.
    EXPECT_EQ((std::vector<std::string>{"a.BAK001", "a.BAK002", "a.BAK003", "a.txt"}), f.tree.Names());
  }
}

TEST(Backups, PlainBackupsOfEveryStyle) {
  struct Case {
    uint8_t naming;
    int move;
    const char* backupName;
  } cases[] = {{0, 0, "a.BAK"}, {1, 0, "a.txt.BAK"}, {2, 1, "a.txt~"}, {1, 1, "a.txt.BAK"}};
  // The styles are tried with the old file copied and with it moved; either way the old text must
  // end up under the backup name and the new text under the document's.
  for (const Case& c : cases) {
    SaveFixture f;
    f.backup.enabled = 1;
    f.backup.naming = c.naming;
    f.backup.move = c.move;
    f.Document("a.txt", "old");
    ASSERT_EQ(1, f.Save("new"));
    EXPECT_EQ("new", ReadWholeFile(f.path));
    EXPECT_EQ("old", ReadWholeFile(f.tree / c.backupName)) << c.backupName;
    EXPECT_EQ(2u, f.tree.Names().size()) << "no temporary file is left";
  }
}

TEST(Backups, IntoFoldersThatAreMadeOnTheWay) {
  SaveFixture f;
  f.backup.enabled = 1;
  f.backup.naming = 1;
  f.backup.folderMode = 2;
  std::string mirror = f.tree / "mirror";
  snprintf(f.backup.folder, sizeof f.backup.folder, "%s", mirror.c_str());
  // The document's folder has to exist before the file is written into it. The mirror folder is
  // not made here, so the save must make it and the levels below it.
  CreateDirectoryA((f.tree / "w").c_str(), nullptr);
  f.Document("w\\a.txt", "old");
  ASSERT_EQ(1, f.Save("new"));
  // Takes the drive letter and then the path after the colon, so the scratch tree has to lie on a
  // lettered drive: C:\t\w\a.txt becomes mirror\C\t\w\a.txt.BAK.
  std::string rebuilt = mirror + "\\" + std::string(1, f.path[0]) + f.path.substr(2) + ".BAK";
  EXPECT_EQ("old", ReadWholeFile(rebuilt)) << rebuilt;
  // A document inside the mirror folder gets no backup.
  CreateDirectoryA((mirror + "\\in").c_str(), nullptr);
  f.Document("mirror\\in\\b.txt", "b0");
  // Having no backup path is no failure: the backup step lets the save go on, and the result is
  // still 1.
  ASSERT_EQ(1, f.Save("b1"));
  EXPECT_FALSE(Exists(f.path + ".BAK"));
}

TEST(Backups, AFileWithTwoLinksIsCopiedNotMoved) {
  SaveFixture f;
  f.backup.enabled = 1;
  f.backup.naming = 1;
  // Moving is asked for, but a moved file would stay linked to link.txt, and a later write through
  // that name would change the backup. A copy is a file of its own.
  f.backup.move = 1;
  f.Document("a.txt", "old");
  std::string link = f.tree / "link.txt";
  if (!CreateHardLinkA(link.c_str(), f.path.c_str(), nullptr)) GTEST_SKIP() << "no hard links here";
  ASSERT_EQ(1, f.Save("new"));
  EXPECT_EQ("old", ReadWholeFile(f.tree / "a.txt.BAK"));
  EXPECT_EQ("new", ReadWholeFile(f.path));
}

TEST(Backups, APartOfAFileAsksFirst) {
  SaveFixture f;
  f.backup.enabled = 1;
  f.Document("a.txt", "0123456789");
  f.save.partOfFile = 1;
  f.save.partOffset = 2;
  f.save.partLength = 3;
  f.boxes.Next({IDNO});
  EXPECT_EQ(0, MakeBackupFile(&f.save, 0));
  EXPECT_EQ(1u, f.boxes.Count()) << "a part of a file asks before its backup";
  // This time the step lets the save continue, yet the document is still alone in its folder:
  // going on with a part of a file means saving it without a backup.
  EXPECT_EQ(1, MakeBackupFile(&f.save, 0));
  EXPECT_EQ(1u, f.tree.Names().size());
}

TEST(PartSplice, TheEditedPartGoesBackInPlace) {
  struct Case {
    int64_t offset, length;
    std::string part;
  } cases[] = {
      {10, 5, "ABCDEFGHIJKLMNO"},      // grown by 10
      {10, 15, "ABCDE"},               // shrunk by 10
      {0, 0, "head:"},
      {30, 6, "TAIL"},
  };
  std::string original;
  // The letters a to z and then a to j make 36 bytes. The first case swaps 5 bytes for 15 and
  // gives 46, the second swaps 15 for 5 and gives 26, and the third only inserts.
  for (int i = 0; i < 36; ++i) original.push_back((char)('a' + i % 26));
  for (const Case& c : cases) {
    SaveFixture f;
    f.Document("big.txt", original);
    f.save.partOfFile = 1;
    f.save.partOffset = c.offset;
    f.save.partLength = c.length;
    ASSERT_EQ(1, f.Save(c.part));
    std::string expect = original.substr(0, (size_t)c.offset) + c.part + original.substr((size_t)(c.offset + c.length));
    EXPECT_EQ(expect, ReadWholeFile(f.path));
    // The stored length has to follow the edit, or the next save would replace the wrong range:
    // offset 10 with length 5 becomes offset 10 with length 15.
    EXPECT_EQ((int64_t)c.part.size(), f.save.partLength) << "the part's new length";
    EXPECT_EQ(1u, f.tree.Names().size());
  }
}

TEST(SafeSave, AFailedWriteLeavesTheOldFileWhole) {
  for (int stop : {0, 1}) {
    SaveFixture f;
    f.Document("a.txt", "the old text");
    f.writer.failAfterHalf = !stop;
    f.writer.stop = stop;
    EXPECT_EQ(0, f.Save("a much longer new text that only half gets written"));
    EXPECT_EQ("the old text", ReadWholeFile(f.path));
    EXPECT_EQ(1u, f.tree.Names().size()) << "the temporary file is gone";
    // A write error is shown once and doesn't mark the document modified; a stopped write shows
    // nothing but does mark it.
    EXPECT_EQ(stop ? 0 : 1, f.writer.writeErrors);
    EXPECT_EQ(stop, f.writer.modified);
  }
}

TEST(SafeSave, AttributesStayAndReadOnlyFilesAreRefused) {
  SaveFixture f;
  f.Document("h.txt", "hidden");
  // The new text arrives in a temporary file with attributes of its own, so the hidden flag lasts
  // only if the save carries it over.
  SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_EQ(1, f.Save("still hidden"));
  EXPECT_EQ("still hidden", ReadWholeFile(f.path));
  EXPECT_TRUE(GetFileAttributesA(f.path.c_str()) & FILE_ATTRIBUTE_HIDDEN);

  EXPECT_EQ(1, f.writer.remembered) << "the window learns the new time";

  f.Document("r.txt", "read only");
  SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(0, f.Save("changed"));
  EXPECT_EQ("read only", ReadWholeFile(f.path));
  // The first save reported no error, so the single entry belongs to the read-only file, and it
  // must name the full path.
  ASSERT_EQ(1u, f.writer.errors.size());
  EXPECT_EQ(f.path, f.writer.errors[0]);
}

TEST(SafeSave, ANewFileAndARelativeName) {
  SaveFixture f;
  f.path = f.tree / "fresh.txt";
  // The relative name is resolved against this folder, not against the test process's current
  // directory; f.path holds the full name for reading the result.
  f.save.currentFolder = f.tree.root.c_str();
  f.save.path = "fresh.txt";
  ASSERT_EQ(1, f.Save("created"));
  EXPECT_EQ("created", ReadWholeFile(f.path));
}

TEST(SafeSave, TheWindowsOpenDocumentIsReleasedAndTakenAgain) {
  SaveFixture f;
  f.Document("kept.txt", "old");
  // The same access word opens the document here and again after the save. In between the handle
  // must be let go, because it would block the replacement.
  f.save.accessWord = FILEMAN_READ | FILEMAN_SHARE_DENY_WRITE;
  OpenFileMan(&f.man, f.path.c_str(), f.save.accessWord, 0, 0, nullptr);
  ASSERT_TRUE(IsFileManOpen(&f.man));
  ASSERT_EQ(1, f.Save("new"));
  EXPECT_EQ("new", ReadWholeFile(f.path));
  EXPECT_TRUE(IsFileManOpen(&f.man)) << "kept open again";
  // The probe itself shares reading and writing, so its failure can only come from the document's
  // own handle, which denies writers.
  HANDLE w = CreateFileA(f.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, w) << "and still shares no writing";
  if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
}

// Another program reads the file (a search, a test waiting for the save) while the save
// puts the new file in its place: a file held open for a moment is replaced once it is
// let go; one held on and on fails the save with the old file whole.
TEST(SafeSave, AFileAnotherProgramReadsForAMomentIsStillReplaced) {
  // The save waits a limited time for the file: 300 ms lies within that wait and 4000 ms beyond
  // it.
  for (DWORD holdMs : {300u, 4000u}) {
    SCOPED_TRACE(holdMs);
    SaveFixture f;
    f.Document("read.txt", "old");
    // The reader shares everything, even deletion, and still keeps the file from being replaced
    // while its handle is open.
    HANDLE reader = CreateFileA(f.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    struct Hold {
      HANDLE file;
      DWORD ms;
    } hold = {reader, holdMs};
    HANDLE letGo = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          auto* h = static_cast<Hold*>(p);
          Sleep(h->ms);
          CloseHandle(h->file);
          return 0;
        },
        &hold, 0, nullptr);
    ASSERT_NE(nullptr, letGo);
    // The result is stored rather than asserted, since leaving the test here would destroy hold
    // while the thread still uses it.
    const bool replaced = f.Save("new") == 1;
    // The thread reads hold from this stack frame, so it must finish before the round ends.
    WaitForSingleObject(letGo, INFINITE);
    CloseHandle(letGo);
    if (holdMs < 1000) {
      EXPECT_TRUE(replaced) << "the save gave up while the file was read";
      EXPECT_EQ("new", ReadWholeFile(f.path));
      EXPECT_TRUE(f.writer.errors.empty() && f.writer.writeErrors == 0);
    } else {
      EXPECT_FALSE(replaced);
      EXPECT_EQ("old", ReadWholeFile(f.path));
    }
    EXPECT_EQ(1u, f.tree.Names().size()) << "the temporary file is gone";
  }
}

TEST(SideCopies, NamesByTheAutoSavePlace) {
  // Place 3 puts the copy beside the document with .SAV added, place 2 in the auto-save folder
  // under the document's name. If the .SAV name is taken, or useTemp is set, a temporary name is
  // used instead.
  struct Case {
    uint8_t place;
    bool existing;     // a file of the side copy's own name is there already
    bool useTemp;
    const char* expectName;   // null: a SAV*.tmp name
  } cases[] = {
      {3, false, false, "doc.txt.SAV"},
      {3, true, false, nullptr},
      {2, false, false, "doc.txt"},
      {1, false, false, "doc.txt"},   // beside the other temporary files
      {3, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SaveFixture f;
    CreateDirectoryA((f.tree / "auto").c_str(), nullptr);
    snprintf(f.backup.autoSaveFolder, sizeof f.backup.autoSaveFolder, "%s", (f.tree / "auto").c_str());
    f.backup.autoSavePlace = c.place;
    f.Document("doc.txt", "on disk");
    f.save.currentFolder = f.tree.root.c_str();
    if (c.existing) {
      ASSERT_TRUE(WriteWholeFile(f.tree / "doc.txt.SAV", "older copy"));
    }
    f.writer.text = "the copy";
    // An empty path asks the save to choose a name and write it back here; a filled path is used
    // as it stands.
    char path[MAX_PATH] = "";
    ASSERT_EQ(1, SaveDocumentCopy(&f.save, path, c.useTemp)) << (int)c.place;
    EXPECT_EQ("the copy", ReadWholeFile(path));
    std::string name = strrchr(path, '\\') + 1;
    if (c.expectName) {
      EXPECT_EQ(c.expectName, name);
    } else {
      EXPECT_TRUE(name.rfind("SAV", 0) == 0 && name.find(".tmp") != std::string::npos) << name;
    }
    if (c.place == 2 && !c.useTemp) {
      EXPECT_EQ(f.tree / "auto\\doc.txt", std::string(path));
    }
    if (c.existing) {
      EXPECT_EQ("older copy", ReadWholeFile(f.tree / "doc.txt.SAV"));
    }
    EXPECT_EQ("on disk", ReadWholeFile(f.path));
    // With place 1 the copy lies beside the other temporary files, which may be outside the
    // scratch tree, so it is deleted by hand.
    DeleteFileA(path);
    // The same path again is written over.
    f.writer.text = "second";
    if (Exists(f.tree.root)) {
      char again[MAX_PATH];
      snprintf(again, sizeof again, "%s", (f.tree / "again.txt").c_str());
      ASSERT_EQ(1, SaveDocumentCopy(&f.save, again, 0));
      // A path given by the caller may already exist and is written over, while a chosen name that
      // is taken is left alone.
      ASSERT_EQ(1, SaveDocumentCopy(&f.save, again, 0));
      EXPECT_EQ("second", ReadWholeFile(again));
    }
  }
}

TEST(BackupFolders, MadeWithTheirParentsWhenAsked) {
  TempTree tree;
  std::string deep = tree / "a\\b\\c";
  BoxAnswers boxes(IDNO);
  // Asked and answered No, the call fails and makes none of the three levels.
  EXPECT_EQ(0, EnsureBackupFolder(deep.c_str(), 1, nullptr));
  EXPECT_EQ(1u, boxes.Count());
  EXPECT_FALSE(Exists(deep));
  EXPECT_EQ(1, EnsureBackupFolder(deep.c_str(), 0, nullptr));
  EXPECT_TRUE(Exists(deep));
  // The root exists already, so there is nothing to ask and the box count stays at 1.
  EXPECT_EQ(1, EnsureBackupFolder("C:\\", 1, nullptr));
  EXPECT_EQ(1u, boxes.Count());
}

}  // namespace
