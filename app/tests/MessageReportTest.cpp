// The message family and the file-error reports, answered through the platform's box hook.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "files/FileMan.h"
#include "platform/tests/Boxes.h"
#include "app/tests/LocalInstance.h"

namespace {

struct Reports : ::testing::Test {
  BoxAnswers boxes{IDOK};   // answers in order (Next), IDOK once they run out
  LocalInstance instance{LocalInstance::kAppObject};
  std::string Only() {
    EXPECT_EQ(boxes.Count(), 1u);
    return boxes.Text(0);
  }
};

TEST_F(Reports, FileErrorTextsByCode) {
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {2, "File not found."},          {3, "File path not found."},  {15, "Invalid drive."},
      {19, "Write protect."},          {21, "Not ready."},           {23, "CRC Error."},
      {32, "Sharing vioration error."}, {112, "Disk full error."},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    EXPECT_EQ(ShowFileError(instance.get(), "C:\\work\\a.txt", c.code, 0), 0);
    EXPECT_EQ(Only(), std::string(c.text) + "\nFile name = C:\\work\\a.txt") << c.code;
    EXPECT_EQ(boxes.Seen()[0].flags, static_cast<UINT>(MB_SETFOREGROUND | MB_ICONERROR));
  }
  // With a string id the text comes first; without a path there is no name line.
  boxes.Clear();
  ShowFileError(instance.get(), nullptr, 2, 13);
  EXPECT_EQ(Only(), "Fatal Error: Cannot create temporary file.\nFile not found.");
  // Code 0 takes the last error.
  boxes.Clear();
  SetLastError(ERROR_FILE_NOT_FOUND);
  ShowFileError(instance.get(), "\\\\server\\share\\b.txt", 0, 0);
  EXPECT_EQ(Only(), "File not found.\nFile name = \\\\server\\share\\b.txt");
}

TEST_F(Reports, AccessDeniedTellsFoldersFromFiles) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  char file[MAX_PATH];
  GetTempFileNameA(folder, "twr", 0, file);
  folder[strlen(folder) - 1] = 0;  // without the trailing backslash
  ShowFileError(instance.get(), folder, 5, 0);
  EXPECT_EQ(Only().substr(0, 15), "Folder access.\n");
  boxes.Clear();
  ShowFileError(instance.get(), file, 5, 0);
  EXPECT_EQ(Only().substr(0, 15), "Access denied.\n");
  DeleteFileA(file);
}

TEST_F(Reports, UnlistedCodesAddTheSystemText) {
  ShowFileError(instance.get(), "C:\\x.txt", 1450, 0);
  std::string text = Only();
  EXPECT_EQ(text.rfind("File access error. \ncode = 1450\nFile name = C:\\x.txt", 0), 0u) << text;
  EXPECT_NE(text.find("\nCode 1450 : "), std::string::npos) << text;
  // A relative name is shown as the absolute path it stands for.
  boxes.Clear();
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  ShowFileError(instance.get(), "rel.txt", 2, 0);
  EXPECT_EQ(Only(), std::string("File not found.\nFile name = ") + cwd + (cwd[strlen(cwd) - 1] == '\\' ? "" : "\\") +
                        "rel.txt");
}

TEST_F(Reports, LastErrorTextAndRunErrors) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  ShowLastErrorText(instance.get(), 13);
  std::string text = Only();
  EXPECT_EQ(text.rfind("Fatal Error: Cannot create temporary file.\nGetLastError() == 2\n", 0), 0u) << text;
  EXPECT_GT(text.size(), strlen("Fatal Error: Cannot create temporary file.\nGetLastError() == 2\n"));

  boxes.Clear();
  ShowRunError(instance.get(), 2, "VESSA.EXE a.txt");
  EXPECT_EQ(Only().rfind("Overflow Vessa execution.", 0), 0u);
  EXPECT_EQ(Only().find("a.txt"), std::string::npos);
  boxes.Clear();
  SetLastError(ERROR_ACCESS_DENIED);
  ShowRunError(instance.get(), 0, "VESSA.EXE a.txt");
  EXPECT_EQ(Only(), "Cannot execute Vessa Editor\nError code=5\nCommand line=VESSA.EXE a.txt");
}

TEST_F(Reports, FileWriteReports) {
  strcpy(instance->edit.docPath, "C:\\doc\\w.txt");
  FileIoErrorRecord record = {};
  // Other kinds show their string.
  EXPECT_EQ(ShowFileWriteError(instance.get(), 13, 100, &record), 1);
  EXPECT_EQ(Only(), "Fatal Error: Cannot create temporary file.");

  // A write-protected medium is a plain file error.
  boxes.Clear();
  record.step = 2;
  record.writeError = ERROR_WRITE_PROTECT;
  EXPECT_EQ(ShowFileWriteError(instance.get(), 4, 100, &record), 1);
  EXPECT_EQ(Only(), "Write protect.\nFile name = C:\\doc\\w.txt");

  // Anything else: the steps, with Abort, Retry and Ignore; the document counts as modified.
  boxes.Clear();
  record = {2, 0, 0, ERROR_DISK_FULL, 812, 4096, 100, 0, 0};
  boxes.Next({IDRETRY});
  EXPECT_EQ(ShowFileWriteError(instance.get(), 17, 2210, &record), IDRETRY);
  EXPECT_EQ(Only(),
            "Error at file write.\n\n[Updated] flag has been set.\nLine:2210\nFunction:2\nError:112\n"
            "Detail:0,0,112,812,4096,100,0,0\n");
  EXPECT_EQ(boxes.Seen()[0].flags, static_cast<UINT>(MB_ICONERROR | MB_ABORTRETRYIGNORE));
  EXPECT_EQ(instance->edit.modified, 1);
  boxes.Clear();
  ShowFileWriteError(instance.get(), 4, 1, &record);
  EXPECT_EQ(Only().find("[Updated]"), std::string::npos);
}

TEST_F(Reports, MacroStatesDecideWhetherABoxShows) {
  // No messages at all in this window.
  instance->macroRun.noMessages = 1;
  EXPECT_EQ(ShowMessageEx(instance.get(), "x", nullptr, MB_OK), 0);
  instance->macroRun.noMessages = 0;
  // A macro with its error messages off: nothing, and no question about stopping it.
  instance->macroRun.running = instance->macroRun.errorsOff = 1;
  instance->macroRun.runningHere = 1;
  ShowMessage(instance.get(), "quiet");
  EXPECT_EQ(boxes.Count(), 0u);
  instance->macroRun.errorsOff = 0;

  // After an error box the running macro may be stopped.
  boxes.Next({IDOK, IDYES});
  instance->macroRun.lastResult = 5;
  ShowMessage(instance.get(), "failed");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Text(1), "Do you want to stop macro execution?");
  EXPECT_EQ(boxes.Seen()[1].Caption(), "Vessa Editor");
  EXPECT_EQ(instance->macroRun.lastResult, -3);
  EXPECT_EQ(instance->macroRun.stopRequest, 1);

  // A box with buttons only marks that it was shown; a macro that may not be stopped is not asked.
  boxes.Clear();
  boxes.Next({IDYES});
  EXPECT_EQ(ShowMessageEx(instance.get(), "sure?", nullptr, MB_YESNO), IDYES);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Seen()[0].Caption(), "Vessa Editor");
  EXPECT_EQ(instance->macroRun.boxShown, 1);
  EXPECT_EQ(instance->macroRun.lastResult, 0);
  boxes.Clear();
  instance->macroRun.noStop = 1;
  ShowMessage(instance.get(), "failed");
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(Reports, AHandedOverMacroSilencesBoxesAndABoxReleasesTheStartMutex) {
  std::vector<uint8_t> block(HELPERMEM_SIZE);
  instance->shared.link.helper = reinterpret_cast<TarnwickSharedMem*>(block.data());
  instance->shared.link.helperBytes = HELPERMEM_SIZE;
  instance->shared.link.helper->macroHandOverState = 1;
  instance->shared.link.helper->macroHandOverByte = 1;
  ShowMessage(instance.get(), "not shown");
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(instance->shared.link.helper->macroHandOverState, 2);
  instance->shared.link.helper->macroHandOverByte = 0;

  instance->hStartMutex = CreateMutexW(nullptr, TRUE, nullptr);
  ShowMessage(instance.get(), "shown");
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(instance->hStartMutex, nullptr);
  EXPECT_EQ(instance->fInMessageBox, 0);
  instance->shared.link.helper = nullptr;
}

// A wait that runs out reports and leaves the caller without the lock, every time: an
// update made without it could interleave with the holder's.
TEST_F(Reports, SmallMutexTimeOutReportsAndRefuses) {
  HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Holder {
    HANDLE taken, done;
  } holder = {taken, done};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* h = static_cast<Holder*>(p);
        // Taken by a wait, not by the initial owner: a mutex this process opened before
        // (any earlier window of the test that took the lock) exists already, and then
        // CreateMutex grants no ownership.
        HANDLE m = CreateMutexW(nullptr, FALSE, L"TarnwickMutexSmall820");
        if (!m || WaitForSingleObject(m, 5000) != WAIT_OBJECT_0) return 1;
        SetEvent(h->taken);
        WaitForSingleObject(h->done, 20000);
        ReleaseMutex(m);
        CloseHandle(m);
        return 0;
      },
      &holder, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(taken, 5000), WAIT_OBJECT_0) << "the holder thread never took the mutex";
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(LockSharedSmallFor(50), 0);
    // A lock taken after all is given back before a failure ends the test: held by this
    // process, it would stall every editor the later tests start.
    if (boxes.Count() != static_cast<size_t>(attempt)) UnlockSharedSmall();
    ASSERT_EQ(boxes.Count(), static_cast<size_t>(attempt));
    EXPECT_EQ(boxes.Last(), "Vessa Editor syncronazation error.");
    EXPECT_TRUE(boxes.Seen().back().flags & MB_SYSTEMMODAL);
    UnlockSharedSmall();  // not held: nothing is released
  }
  SetEvent(done);
  WaitForSingleObject(thread, 5000);
  EXPECT_EQ(LockSharedSmall(), 1);
  UnlockSharedSmall();
  EXPECT_EQ(boxes.Count(), 2u);
  for (HANDLE h : {thread, taken, done}) CloseHandle(h);
}

TEST_F(Reports, UiCodePageIsComputedOnce) {
  uint16_t first = InitUiCharset();
  EXPECT_NE(first, 0xFFFF);
  EXPECT_EQ(g_uiCodePage, first);
  EXPECT_EQ(InitUiCharset(), first);
  EXPECT_NE(OpenClipHistSyncEvent(), nullptr);
  EXPECT_EQ(OpenClipHistSyncEvent(), OpenClipHistSyncEvent());
}

}  // namespace
