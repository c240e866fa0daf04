#include <gtest/gtest.h>

#include <shlobj.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/tests/Boxes.h"

#include <dlgs.h>   // control ids of the file dialog; needs windows.h first

// Code page 932 bytes: 表 95 5C, ソ 83 5C (trail 0x5C), 日 93 FA.
#define HYO "\x95\x5C"
// The characters are separate literals on purpose. A hex escape takes in every hex digit that
// follows, so "\x83\x5Ccopy" would read the c as part of the escape, while SO "copy" ends it
// first.
#define SO "\x83\x5C"
#define NICHI "\x93\xFA"
// U+00E9 (é) and U+20AC (€) are outside code page 932 and live as escape chars.
#define E_ACUTE "\x1A\xE9\x80\x05"
// An escape takes four bytes for one UTF-16 unit, the widest ratio in these tests; the buffer
// sizes below count on it.
#define EURO "\x1A\xAC\xA0\x05"

namespace {

// One unit per internal byte is enough, since a character takes 1, 2 or 4 bytes here and becomes
// one unit. The string is then cut at its first zero, so lists with embedded zeros cannot go
// through this helper.
std::wstring WideOf(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  InternalToWideZ(&w[0], s.c_str());
  w.resize(wcslen(w.c_str()));
  return w;
}

// The opposite direction needs up to four bytes per unit, plus the terminator. Like WideOf it
// stops at the first zero.
std::string InternalOf(const std::wstring& w) {
  std::string s(w.size() * 4 + 1, '\0');
  WideToInternalZ(&s[0], w.c_str());
  s.resize(strlen(s.c_str()));
  return s;
}

// Internal text whose UTF-16 form mixes ASCII, kanji with 0x5C trail bytes and
// characters outside the code page.
const char kMixed[] = "a" HYO SO E_ACUTE NICHI EURO;
// The same text is 6 units here and 1 + 2 + 2 + 4 + 2 + 4 = 15 bytes in kMixed, so a count in the
// wrong measure shows up at once.
const wchar_t kMixedWide[] = L"a\u8868\u30BD\u00E9\u65E5\u20AC";

TEST(WideApiTable, EveryEntryIsFilledBeforeMainRuns) {
  // 38 system functions and 9 routines of the module, all function pointers.
  static_assert(sizeof(API_POINTER_TABLE) == 47 * sizeof(void*), "table layout");
  // The table is walked as an array of pointers, which the size check above keeps in bounds. A new
  // entry needs both 47s changed.
  void* const* entries = reinterpret_cast<void* const*>(&ApiPointerTable);
  for (int i = 0; i < 47; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
  EXPECT_EQ(ApiPointerTable.GetWindowText, &GetWindowTextSafeA);
  EXPECT_EQ(ApiPointerTable.DialogBox, &DialogBoxNarrow);
  EXPECT_STREQ(InternalOf(kMixedWide).c_str(), kMixed);
}

// --- files ---------------------------------------------------------------------------------

class WideApiFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1040 bytes hold a path of 260 units at four bytes each; the other path buffers use the same
    // size.
    char temp[1040];
    ASSERT_GT(GetTempPathText(sizeof temp, temp), 0u);
    // One folder per test: a child process may hold the previous one a moment longer.
    folder_ = std::string(temp) + "twwa" HYO E_ACUTE + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an interrupted run are removed first, because creating a folder that already
    // exists fails.
    Clean();
    ASSERT_TRUE(CreateDirectoryText(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    // Windows does not remove a folder that is the current one of a process, and one test makes
    // the folder current, so the process steps out of it before cleaning.
    SetCurrentDirectoryW(L"C:\\");
    Clean();
  }
  // Empties the folder and removes it through the W calls, so that a broken file wrapper does not
  // also break the cleanup. It does not descend: a test that made a subfolder would leave the
  // folder behind. Skipping names with a leading dot passes over "." and "..".
  void Clean() {
    std::wstring f = WideOf(folder_);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((f + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (fd.cFileName[0] != L'.') DeleteFileW((f + L"\\" + fd.cFileName).c_str());
      } while (FindNextFileW(h, &fd));
      // The search handle keeps the folder open, so it has to be closed before the folder can be
      // removed.
      FindClose(h);
    }
    RemoveDirectoryW(f.c_str());
  }
  std::string Path(const char* name) const { return folder_ + "\\" + name; }
  std::string folder_;
};

TEST_F(WideApiFiles, NamesOutsideTheCodePageReachTheFileSystem) {
  const std::string name = Path(kMixed);
  // CREATE_NEW fails if the file exists, so success also shows that the folder started out empty
  // of it.
  HANDLE h = CreateFileText(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, "xyz", 3, &written, nullptr);
  CloseHandle(h);
  // The file carries the real characters, not '?' or the escape bytes.
  EXPECT_NE(GetFileAttributesW((WideOf(folder_) + L"\\" + kMixedWide).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesText(name.c_str()), INVALID_FILE_ATTRIBUTES);

  // The pattern is plain ASCII; the name that comes back has to be converted from the wide find
  // data into exactly the bytes of kMixed.
  FINDDATATEXT fd;
  HANDLE search = FindFirstFileText(Path("a*").c_str(), &fd);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_STREQ(fd.cFileName, kMixed);

  // ソ ends in the byte 0x5C, so code that splits the path at the last such byte would take "copy"
  // for the file name.
  const std::string copy = Path(SO "copy");
  EXPECT_TRUE(CopyFileText(name.c_str(), copy.c_str(), TRUE));
  // The TRUE asks to fail when the target exists, which it does since the line before.
  EXPECT_FALSE(CopyFileText(name.c_str(), copy.c_str(), TRUE));
  const std::string moved = Path(SO "moved");
  EXPECT_TRUE(MoveFileText(copy.c_str(), moved.c_str()));
  EXPECT_EQ(GetFileAttributesText(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(MoveFileExText(moved.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(DeleteFileText(copy.c_str()));
  EXPECT_EQ(GetFileAttributesText(copy.c_str()), INVALID_FILE_ATTRIBUTES);

  char found[1040];
  char* part = nullptr;
  // The answer counts bytes without the terminator, and part points into found at the file name.
  // kMixed holds 0x5C twice as a trail byte, so the name has to be located by characters.
  DWORD n = SearchPathText(folder_.c_str(), kMixed, nullptr, sizeof found, found, &part);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(found), name);
  EXPECT_EQ(n, name.size());
  EXPECT_STREQ(part, kMixed);
  // With too small a buffer the answer is the size needed rather than what was written, hence more
  // than the 8 offered.
  EXPECT_GT(SearchPathText(folder_.c_str(), kMixed, nullptr, 8, found, &part), 8u);   // does not fit
  EXPECT_EQ(SearchPathText(folder_.c_str(), "missing.txt", nullptr, sizeof found, found, &part), 0u);
}

TEST_F(WideApiFiles, FolderAndFullPathNames) {
  ASSERT_TRUE(SetCurrentDirectoryText(folder_.c_str()));
  char current[1040];
  // This wrapper answers in UTF-16 units while the text it writes is in bytes. The folder's 表 and
  // é alone make the byte length 4 larger than the unit count.
  DWORD units = GetCurrentDirectoryText(sizeof current, current);
  EXPECT_EQ(units, WideOf(folder_).size());
  EXPECT_EQ(std::string(current), folder_);

  char full[1040];
  char* part = nullptr;
  // The path goes into a folder ソ and out again. That folder need not exist, as full path names
  // are worked out from the text alone. The trail byte 0x5C directly before a real separator must
  // not count as a second one.
  const std::string relative = std::string(SO "\\..\\") + kMixed;
  DWORD bytes = GetFullPathNameText(relative.c_str(), sizeof full, full, &part);
  EXPECT_EQ(std::string(full), Path(kMixed));
  // Unlike the current-folder wrapper above, this one answers in bytes.
  EXPECT_EQ(bytes, Path(kMixed).size());
  EXPECT_STREQ(part, kMixed);

  // A name ending in 表: its 0x5C must not be taken for the last separator.
  GetFullPathNameText("x" HYO, sizeof full, full, &part);
  EXPECT_STREQ(part, "x" HYO);

  char cut[8];
  // With 8 bytes the expected answer is 7, the room before the terminator, and not the needed size
  // that SearchPathText gives. The null shows that the part pointer is optional.
  EXPECT_EQ(GetFullPathNameText(relative.c_str(), sizeof cut, cut, nullptr), 7u);

  char temp[1040];
  // A unique number of 0 makes the system choose one and create the file, which is why its
  // attributes can be read below; Clean removes it.
  UINT unique = GetTempFileNameText(folder_.c_str(), HYO, 0, temp);
  EXPECT_NE(unique, 0u);
  // The prefix is one character but two bytes, so the folder is followed by 3 fixed bytes: the
  // separator and 表.
  EXPECT_EQ(std::string(temp).compare(0, folder_.size() + 3, folder_ + "\\" HYO), 0);
  EXPECT_NE(GetFileAttributesText(temp), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WideApiFiles, CreateProcessTakesAReadOnlyCommandLine) {
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.lpTitle = const_cast<char*>(HYO);
  PROCESS_INFORMATION pi;
  // A literal: CreateProcessW writes into its command line, so the wrapper must copy.
  ASSERT_TRUE(CreateProcessText(nullptr, "cmd.exe /c exit 7", nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                folder_.c_str(), &si, &pi));
  // The wait is bounded. Should it run out, the exit code reads as STILL_ACTIVE and the comparison
  // with 7 fails instead of the test hanging.
  WaitForSingleObject(pi.hProcess, 20000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 7u);
  // The caller owns both handles that a successful start hands back.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// The real dialog, answered by its hook: the file-name box gets three quoted names
// and OK is pressed; a timer cancels the dialog if the script ever stalls.
UINT_PTR CALLBACK ChooseThreeFilesHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  // The timer belongs to the hook's window and goes away with it, so a dialog that closes in time
  // needs no KillTimer.
  if (message == WM_INITDIALOG) SetTimer(hook, 1, 10000, nullptr);
  // An Explorer-style hook gets a child window of the dialog, so commands go to its parent.
  if (message == WM_TIMER) PostMessageW(GetParent(hook), WM_COMMAND, IDCANCEL, 0);
  // CDN_INITDONE comes when the dialog has finished arranging its controls; text set earlier, in
  // WM_INITDIALOG, could be replaced by the dialog's own setup.
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
    HWND dialog = GetParent(hook);
    // The file name is typed into cmb13 in dialogs that have the combo box and into edt1 in those
    // with a plain edit box, so both are set.
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13,
                 reinterpret_cast<LPARAM>(L"\"\u8868.txt\" \"\u30BD.txt\" \"\u00E9.txt\""));
    SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1,
                 reinterpret_cast<LPARAM>(L"\"\u8868.txt\" \"\u30BD.txt\" \"\u00E9.txt\""));
    // Posted rather than sent, so that this notification returns before the dialog begins to
    // close.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  return 0;
}

TEST_F(WideApiFiles, RealOpenDialogReturnsSeveralFilesAsInternalText) {
  const char* names[] = {HYO ".txt", SO ".txt", E_ACUTE ".txt"};
  for (const char* name : names) {
    HANDLE h = CreateFileText(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  char file[1024] = "";
  OPENFILENAMEA record;
  memset(&record, 0, sizeof record);
  record.lStructSize = sizeof record;
  // A filter list ends with two zeros. The second one is the terminator that the compiler adds to
  // the literal.
  record.lpstrFilter = "Text " HYO "\0*.txt\0All\0*.*\0";
  record.lpstrInitialDir = folder_.c_str();
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  // Together with multiple selection, OFN_EXPLORER gives a list separated by zeros, which the loop
  // below depends on, and makes the dialog accept a hook of this kind.
  record.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
  record.lpfnHook = ChooseThreeFilesHook;
  ASSERT_TRUE(GetOpenFileNameText(&record)) << "dialog error " << GetFileDialogError();

  std::vector<std::string> parts;
  // Each string begins after the zero of the last; an empty string ends the list. The folder comes
  // first, then the three names.
  for (const char* p = file; *p; p += strlen(p) + 1) parts.push_back(p);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], folder_);
  // The offset is in bytes of internal text: the folder and its zero.
  EXPECT_EQ(record.nFileOffset, folder_.size() + 1);
  // The dialog need not return the names in the order they were typed, so each is searched for.
  std::vector<std::string> chosen(parts.begin() + 1, parts.end());
  for (const char* name : names) EXPECT_NE(std::find(chosen.begin(), chosen.end(), name), chosen.end()) << name;
  EXPECT_EQ(record.lpstrFilter[0], 'T');   // the caller's pointers are back
  EXPECT_EQ(record.lpstrFile, file);
}

TEST_F(WideApiFiles, ProgramFilesAndIcons) {
  char self[1040];
  // The answer is a byte count without the terminator and is used as the length of the string
  // below.
  DWORD bytes = GetModuleFileNameText(nullptr, self, sizeof self);
  WCHAR wide[260];
  GetModuleFileNameW(nullptr, wide, 260);
  EXPECT_EQ(std::string(self, bytes), InternalOf(wide));

  const std::string copy = Path(HYO E_ACUTE ".exe");
  ASSERT_TRUE(CopyFileText(self, copy.c_str(), FALSE));
  // 99 is no answer the call can give, so the check below also proves that the value was written.
  DWORD type = 99;
  ASSERT_TRUE(GetBinaryTypeText(copy.c_str(), &type));
  // The copied file is this test program, so the expectation holds for a 64-bit build.
  EXPECT_EQ(type, static_cast<DWORD>(SCS_64BIT_BINARY));
  // The test program carries no icon; what matters is that the renamed copy is found.
  EXPECT_EQ(ExtractIconExText(copy.c_str(), -1, nullptr, nullptr, 0), 0u);
  EXPECT_EQ(ExtractIconText(GetModuleHandleW(nullptr), copy.c_str(), 0), nullptr);
}

TEST_F(WideApiFiles, ShellExecuteStartsInAFolderOutsideTheCodePage) {
  // The marker appears under this name only if the wrapper converted both the parameters and the
  // working folder correctly.
  const std::string marker = Path("done" HYO ".txt");
  // cmd writes the marker into its current folder, which is the one passed here.
  HINSTANCE result = ShellExecuteText(nullptr, "open", "cmd.exe", "/c echo x> done\x95\x5C.txt", folder_.c_str(),
                                      SW_HIDE);
  // ShellExecute reports success with a value above 32; smaller ones are error codes.
  ASSERT_GT(reinterpret_cast<INT_PTR>(result), 32);
  // The call returns without waiting for cmd, so the file is polled for, up to 200 times 50 ms, or
  // 10 seconds.
  for (int i = 0; i < 200 && GetFileAttributesText(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  EXPECT_NE(GetFileAttributesText(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  Sleep(200);   // let cmd close the file before the folder is removed
}

TEST_F(WideApiFiles, DroppedFilesAndShellPaths) {
  // A DROPFILES block with UTF-16 names, as the shell hands it over.
  std::wstring names = WideOf(Path(kMixed)) + L'\0' + WideOf(Path("b")) + L'\0' + L'\0';
  // The text follows the header directly. Its size takes in the zero after each name and the extra
  // one that ends the list.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * 2);
  DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  memcpy(drop + 1, names.data(), names.size() * 2);
  GlobalUnlock(block);
  // An HDROP is the handle of such a memory block, so the cast is enough.
  HDROP hdrop = static_cast<HDROP>(block);
  // Index 0xFFFFFFFF asks for the number of files.
  EXPECT_EQ(DragQueryFileText(hdrop, 0xFFFFFFFF, nullptr, 0), 2u);
  char out[1040];
  // The length comes back in units although the buffer is filled with bytes, as with the current
  // folder above.
  EXPECT_EQ(DragQueryFileText(hdrop, 0, out, sizeof out), WideOf(Path(kMixed)).size());
  EXPECT_EQ(std::string(out), Path(kMixed));
  // A capacity of 6 leaves 5 bytes of text and the terminator.
  DragQueryFileText(hdrop, 0, out, 6);
  EXPECT_EQ(std::string(out), folder_.substr(0, 5));
  GlobalFree(block);

  PIDLIST_ABSOLUTE list = ILCreateFromPathW(WideOf(folder_).c_str());
  ASSERT_NE(list, nullptr);
  char path[1040];
  EXPECT_TRUE(SHGetPathFromIDListText(list, path));
  EXPECT_EQ(std::string(path), folder_);
  // The item list was allocated by the shell and is released with its own function.
  ILFree(list);

  SHFILEINFOA info;
  memset(&info, 0, sizeof info);
  EXPECT_NE(SHGetFileInfoTextFwd(folder_.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES), 0u);
  // rfind('\\') would stop inside 表; the name starts after the last real separator.
  EXPECT_STREQ(info.szDisplayName, LastPathSeparator(folder_.c_str()) + 1);
  EXPECT_TRUE(info.dwAttributes & SFGAO_FOLDER);
}

TEST(WideApiShell, FaultInsideTheGuardedFileInfoCallAnswersZero) {
  // The record pointer is garbage: the write faults and the guard turns it into 0.
  SHFILEINFOA* bad = reinterpret_cast<SHFILEINFOA*>(static_cast<uintptr_t>(0x10));
  EXPECT_EQ(SHGetFileInfoTextFwd("C:\\", 0, bad, sizeof(SHFILEINFOA), SHGFI_DISPLAYNAME), 0u);
  // The guard leaves the thread able to go on.
  SHFILEINFOA info;
  memset(&info, 0, sizeof info);
  EXPECT_NE(SHGetFileInfoTextFwd("C:\\", 0, &info, sizeof info, SHGFI_ATTRIBUTES), 0u);
}

// --- message boxes ---------------------------------------------------------------------------

TEST(WideApiBoxes, MessageBoxesGoThroughTheHook) {
  // The capture answers IDNO even to MB_OK boxes. A real box with just an OK button cannot return
  // that, so the answer itself shows that none was put on screen.
  BoxAnswers capture(IDNO);
  EXPECT_EQ(MessageBoxText(nullptr, kMixed, "cap" HYO, MB_YESNO), IDNO);
  // The text of this wrapper is wide but its caption is internal text, so the two are checked for
  // different conversions.
  EXPECT_EQ(MessageBoxWide(nullptr, L"wide \u00E9", "narrow " HYO, MB_OK), IDNO);
  EXPECT_EQ(MessageBoxText(nullptr, "no caption", nullptr, MB_OK), IDNO);
  ASSERT_EQ(capture.Seen().size(), 3u);
  EXPECT_EQ(capture.Seen()[0].text, kMixedWide);
  EXPECT_EQ(capture.Seen()[0].caption, L"cap\u8868");
  EXPECT_EQ(capture.Seen()[0].flags, static_cast<unsigned>(MB_YESNO));
  EXPECT_EQ(capture.Seen()[1].text, L"wide \u00E9");
  EXPECT_EQ(capture.Seen()[1].caption, L"narrow \u8868");
  // A missing caption reaches the hook as empty text.
  EXPECT_EQ(capture.Seen()[2].caption, L"");
}

// --- file dialogs (the system dialog replaced by a scripted one) ------------------------

struct DialogScript {
  std::wstring result;          // what the "user" chose, as the dialog writes it
  WORD fileOffset = 0;
  WORD fileExtension = 0;
  BOOL answer = TRUE;
  std::wstring filterSeen;      // the filter list the dialog got, zeros as '|'
  std::wstring fileSeen;        // the initial file text
  std::wstring titleSeen;
  DWORD maxFileSeen = 0;
};
// The dialog function has no parameter for a test's own data, so the running fixture publishes its
// script here. It must be set before a dialog is opened.
DialogScript* g_script;

BOOL WINAPI ScriptedDialog(OPENFILENAMEW* r) {
  g_script->maxFileSeen = r->nMaxFile;
  g_script->fileSeen = r->lpstrFile;
  g_script->titleSeen = r->lpstrTitle ? r->lpstrTitle : L"";
  // Runs up to the double zero that ends the list and turns single zeros into '|'. "Text 表", zero,
  // "*.txt", zero, zero becomes "Text 表|*.txt".
  for (const WCHAR* p = r->lpstrFilter; p && (*p || p[1]); ++p) g_script->filterSeen += *p ? *p : L'|';
  // Cancelling returns before the buffer is touched, which the cancel test relies on.
  if (!g_script->answer) return FALSE;
  // Clearing the whole buffer supplies the closing zeros, as the script's result is copied without
  // adding any. nMaxFile counts units, hence the factor 2. A script must keep its result shorter
  // than that.
  memset(r->lpstrFile, 0, r->nMaxFile * 2);
  memcpy(r->lpstrFile, g_script->result.data(), g_script->result.size() * 2);
  r->nFileOffset = g_script->fileOffset;
  r->nFileExtension = g_script->fileExtension;
  return TRUE;
}

class WideApiFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script = &script_;
    // The same function serves both the open and the save dialog.
    SetFileNameDialogFunctions(ScriptedDialog, ScriptedDialog);
    memset(&record_, 0, sizeof record_);
    record_.lStructSize = sizeof record_;
    record_.lpstrFilter = "Text " HYO "\0*.txt\0";
    record_.lpstrTitle = "Open " E_ACUTE;
    record_.lpstrFile = file_;
    record_.nMaxFile = sizeof file_;
    strcpy(file_, "start" SO);
  }
  // The scripted functions are taken out again, so that no later dialog runs on a script whose
  // fixture is gone.
  void TearDown() override { SetFileNameDialogFunctions(nullptr, nullptr); }
  DialogScript script_;
  OPENFILENAMEA record_;
  char file_[64];
};

TEST_F(WideApiFileDialog, MultiSelectionComesBackAsAnInternalList) {
  // The zeros are appended one by one, because a wide literal converted to a string ends at its
  // first zero.
  script_.result = std::wstring(L"C:\\\u8868\u00E9") + L'\0' + L"a.txt" + L'\0' + L"\u30BD.txt" + L'\0' +
                   L"\u00E9.txt" + L'\0' + L'\0';
  script_.fileOffset = 6;   // units of "C:\表é" and its terminator
  record_.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  ASSERT_TRUE(GetOpenFileNameText(&record_));
  EXPECT_EQ(script_.filterSeen, L"Text \u8868|*.txt");
  EXPECT_EQ(script_.fileSeen, L"start\u30BD");
  EXPECT_EQ(script_.titleSeen, L"Open \u00E9");
  // The dialog is offered as many units as the caller has bytes. The result may therefore still be
  // too long once converted, the case tested further down.
  EXPECT_EQ(script_.maxFileSeen, sizeof file_);

  // The written zero and the literal's own form the double zero at the end; comparing sizeof bytes
  // includes both.
  const char expect[] = "C:\\" HYO E_ACUTE "\0a.txt\0" SO ".txt\0" E_ACUTE ".txt\0";
  EXPECT_EQ(std::string(file_, sizeof expect), std::string(expect, sizeof expect));
  // The script's offset of 6 units becomes 3 + 2 + 4 + 1 = 10 bytes.
  EXPECT_EQ(record_.nFileOffset, strlen("C:\\" HYO E_ACUTE) + 1);
  // The caller's own pointers are back.
  EXPECT_EQ(record_.lpstrFile, file_);
  EXPECT_STREQ(record_.lpstrTitle, "Open " E_ACUTE);
  EXPECT_EQ(GetFileDialogError(), 0u);
}

TEST_F(WideApiFileDialog, SingleFileOffsetsCountBytes) {
  // In units the name starts at 5 and the extension at 11. In bytes the name starts at 3 + 2 + 1 =
  // 6 and the extension at 6 + 4 + 5 = 15.
  script_.result = L"C:\\\u8868\\\u00E9name.txt";
  script_.fileOffset = 5;
  script_.fileExtension = 11;
  ASSERT_TRUE(GetSaveFileNameText(&record_));
  EXPECT_STREQ(file_, "C:\\" HYO "\\" E_ACUTE "name.txt");
  EXPECT_EQ(record_.nFileOffset, 6);
  EXPECT_STREQ(file_ + record_.nFileOffset, E_ACUTE "name.txt");
  EXPECT_STREQ(file_ + record_.nFileExtension, "txt");
}

TEST_F(WideApiFileDialog, APathThatDoesNotFitFailsWithBufferTooSmall) {
  // 15 units fit the 64-unit dialog buffer but become 3 + 15 x 4 = 63 bytes.
  script_.result = L"C:\\" + std::wstring(15, L'\u00E9');
  script_.fileOffset = 3;
  EXPECT_FALSE(GetOpenFileNameText(&record_));
  EXPECT_EQ(GetFileDialogError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // The two closing zeros of a list are kept free even for a single path, so 64 bytes hold 62 of
  // text. The 63 bytes above are one too many.
  EXPECT_EQ(strlen(file_), sizeof file_ - 2);
  EXPECT_EQ(file_[sizeof file_ - 1], 0);

  script_.result = L"C:\\" + std::wstring(14, L'\u00E9');   // 59 bytes: fits
  EXPECT_TRUE(GetOpenFileNameText(&record_));
  // A success clears the error that the failed call before it left.
  EXPECT_EQ(GetFileDialogError(), 0u);
}

TEST_F(WideApiFileDialog, CancelLeavesTheBufferAndReportsTheSystemError) {
  script_.answer = FALSE;
  EXPECT_FALSE(GetOpenFileNameText(&record_));
  EXPECT_STREQ(file_, "start" SO);
  // After a cancel the wrapper has no error of its own, so its answer has to match the system's.
  EXPECT_EQ(GetFileDialogError(), CommDlgExtendedError());
}

// --- windows ---------------------------------------------------------------------------------

class WideApiWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The list view, tree view, tab and status bar classes must be registered before a test
    // creates such a control; once for the suite is enough.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
  }
  void SetUp() override {
    frame_ = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
  }
  // Destroying the frame also destroys the children a test has left in it.
  void TearDown() override { DestroyWindow(frame_); }
  // Makes a hidden child of the frame. With narrow set it goes through CreateWindowExA, which
  // gives the system's own controls a narrow window procedure, a difference the list and combo
  // test needs.
  HWND Child(const wchar_t* cls, DWORD style, bool narrow = false) {
    HWND w = narrow ? CreateWindowExA(0, InternalOf(cls).c_str(), "", WS_CHILD | style, 0, 0, 300, 200, frame_,
                                      nullptr, nullptr, nullptr)
                    : CreateWindowExW(0, cls, L"", WS_CHILD | style, 0, 0, 300, 200, frame_, nullptr, nullptr,
                                      nullptr);
    // ASSERT_NE cannot be used in a function that returns a value, so a failure is recorded and
    // the null is passed on.
    EXPECT_NE(w, nullptr);
    return w;
  }
  HWND frame_ = nullptr;
};

TEST_F(WideApiWindows, WindowTextRoundTrip) {
  ASSERT_TRUE(SetWindowTextText(frame_, kMixed));
  WCHAR wide[64];
  GetWindowTextW(frame_, wide, 64);
  EXPECT_STREQ(wide, kMixedWide);
  char back[64];
  EXPECT_EQ(GetWindowTextText(frame_, back, sizeof back), static_cast<int>(strlen(kMixed)));
  EXPECT_STREQ(back, kMixed);
  // The capacity is both the unit limit of the call and the byte limit of the result.
  EXPECT_EQ(GetWindowTextText(frame_, back, 4), 3);
  // Four units of room yield "a表ソ", which is 5 bytes; the 3 that fit before the terminator are
  // "a表".
  EXPECT_EQ(std::string(back, 3), std::string("a" HYO));

  // For a child window the menu argument carries the control id, here 101.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, frame_, reinterpret_cast<HMENU>(101),
                              nullptr, nullptr);
  ASSERT_TRUE(SetDlgItemTextText(frame_, 101, kMixed));
  EXPECT_EQ(GetDlgItemTextText(frame_, 101, back, sizeof back), static_cast<int>(strlen(kMixed)));
  EXPECT_STREQ(back, kMixed);
  DestroyWindow(edit);
}

TEST_F(WideApiWindows, SafeNarrowTextNeverEndsOnHalfACharacter) {
  // 8 letters and 表: with capacity 10 the narrow text would end on 表's lead byte.
  SetWindowTextW(frame_, L"abcdefgh\u8868");
  char out[10];
  // Filling the buffer with Z shows that the terminator is written by the call and was not there
  // before.
  memset(out, 'Z', sizeof out);
  EXPECT_EQ(GetWindowTextSafeA(frame_, out, sizeof out), 8);
  EXPECT_STREQ(out, "abcdefgh");
  char roomy[16];
  // 8 letters and the two bytes of 表 make 10.
  EXPECT_EQ(GetWindowTextSafeA(frame_, roomy, sizeof roomy), 10);
  EXPECT_STREQ(roomy, "abcdefgh" HYO);
}

TEST_F(WideApiWindows, ClassesByNameAndByAtom) {
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = "TwTest" HYO E_ACUTE;
  ATOM atom = RegisterClassText(&wc);
  ASSERT_NE(atom, 0);
  WNDCLASSW check;
  EXPECT_TRUE(GetClassInfoW(wc.hInstance, L"TwTest\u8868\u00E9", &check));

  // An atom travels in the pointer argument as a small number. The wrapper has to recognise it and
  // pass it on, as reading it as text would fault.
  HWND byAtom = CreateWindowExText(0, reinterpret_cast<const char*>(static_cast<uintptr_t>(atom)), "t" EURO,
                                   WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(byAtom, nullptr);
  EXPECT_TRUE(IsWindowUnicode(byAtom));
  EXPECT_EQ(FindWindowText("TwTest" HYO E_ACUTE, "t" EURO), byAtom);
  // A null class or title matches any, so each of the two must also find the window alone.
  EXPECT_EQ(FindWindowText("TwTest" HYO E_ACUTE, nullptr), byAtom);
  EXPECT_EQ(FindWindowText(nullptr, "t" EURO), byAtom);
  // A class cannot be unregistered while a window of it exists, so the window goes first.
  DestroyWindow(byAtom);
  UnregisterClassW(L"TwTest\u8868\u00E9", wc.hInstance);
}

TEST_F(WideApiWindows, MenusConvertOnlyStringItems) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuText(menu, MF_STRING, 10, kMixed));
  ASSERT_TRUE(InsertMenuText(menu, 0, MF_BYPOSITION | MF_STRING, 11, "first" SO));
  // For an owner-drawn item the last argument is a value of the program and no text; converting it
  // would read from address 0x12345678.
  ASSERT_TRUE(AppendMenuText(menu, MF_OWNERDRAW, 12, reinterpret_cast<const char*>(static_cast<uintptr_t>(0x12345678))));
  ASSERT_TRUE(AppendMenuText(menu, MF_SEPARATOR, 0, nullptr));
  MENUITEMINFOA mii;
  memset(&mii, 0, sizeof mii);
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_TYPE | MIIM_ID;
  mii.fType = MFT_STRING;
  mii.wID = 13;
  mii.dwTypeData = const_cast<char*>("item" EURO);
  // With TRUE for by position, -1 appends at the end.
  ASSERT_TRUE(InsertMenuItemText(menu, static_cast<UINT>(-1), TRUE, &mii));

  char text[64];
  EXPECT_EQ(GetMenuStringText(menu, 10, text, sizeof text, MF_BYCOMMAND), static_cast<int>(strlen(kMixed)));
  EXPECT_STREQ(text, kMixed);
  GetMenuStringText(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "first" SO);
  GetMenuStringText(menu, 13, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "item" EURO);
  // The capacity includes the terminator, so 4 leaves the 3 bytes of "a表".
  EXPECT_EQ(GetMenuStringText(menu, 10, text, 4, MF_BYCOMMAND), 3);
  // Without a buffer the answer is the full length in bytes, which a caller can use to size one.
  EXPECT_EQ(GetMenuStringText(menu, 10, nullptr, 0, MF_BYCOMMAND), static_cast<int>(strlen(kMixed)));
  std::vector<char> large(5000);
  EXPECT_EQ(GetMenuStringText(menu, 10, large.data(), 5000, MF_BYCOMMAND), static_cast<int>(strlen(kMixed)));
  EXPECT_STREQ(large.data(), kMixed);

  // The owner-drawn item keeps its value untouched.
  MENUITEMINFOW info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 12, FALSE, &info));
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  EXPECT_EQ(info.dwItemData, 0x12345678u);

  DestroyMenu(menu);
}

TEST_F(WideApiWindows, ListViewItems) {
  HWND list = Child(WC_LISTVIEWW, LVS_REPORT);
  LVCOLUMNA column;
  memset(&column, 0, sizeof column);
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  EXPECT_EQ(ListViewInsertColumnU(list, 0, &column), 0);

  LVITEMA item;
  memset(&item, 0, sizeof item);
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.pszText = const_cast<char*>(kMixed);
  item.lParam = 77;
  EXPECT_EQ(ListViewInsertItemText(list, &item), 0);
  // The caller's record must still point to its own text after the call, not to a converted copy.
  EXPECT_EQ(item.pszText, kMixed);

  char text[64];
  LVITEMA get;
  memset(&get, 0, sizeof get);
  get.mask = LVIF_TEXT | LVIF_PARAM;
  get.pszText = text;
  get.cchTextMax = sizeof text;
  ASSERT_TRUE(ListViewGetItemText(list, &get));
  EXPECT_STREQ(text, kMixed);
  EXPECT_EQ(get.lParam, 77);
  EXPECT_EQ(get.pszText, text);

  item.pszText = const_cast<char*>("set" SO);
  item.mask = LVIF_TEXT;
  EXPECT_TRUE(ListViewSetItemText(list, &item));
  get.cchTextMax = 5;   // the capacity bounds the internal text written
  ListViewGetItemText(list, &get);
  // "setソ" is 5 bytes and 4 fit, so the cut falls inside ソ. The test therefore fixes the limit and
  // the letters before it, and leaves open what follows them.
  EXPECT_LE(strlen(text), 4u);
  EXPECT_EQ(std::string(text, 3), "set");
}

TEST_F(WideApiWindows, TreeViewItems) {
  HWND tree = Child(WC_TREEVIEWW, 0);
  TVINSERTSTRUCTA insert;
  memset(&insert, 0, sizeof insert);
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(kMixed);
  insert.item.lParam = 55;
  HTREEITEM node = TreeViewInsertItemText(tree, &insert);
  ASSERT_NE(node, nullptr);

  char text[64];
  TVITEMA item;
  memset(&item, 0, sizeof item);
  item.mask = TVIF_TEXT | TVIF_PARAM;
  item.hItem = node;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(TreeViewGetItemText(tree, &item));
  EXPECT_STREQ(text, kMixed);
  EXPECT_EQ(item.lParam, 55);
  EXPECT_EQ(item.pszText, text);
  // The capacity in the record has to survive the call as well as the pointer.
  EXPECT_EQ(item.cchTextMax, static_cast<int>(sizeof text));

  item.mask = TVIF_TEXT;
  item.pszText = const_cast<char*>("tree" HYO);
  ASSERT_TRUE(TreeViewSetItemText(tree, &item));
  item.pszText = text;
  TreeViewGetItemText(tree, &item);
  EXPECT_STREQ(text, "tree" HYO);

  // The narrow entries of the table still work on the same control.
  insert.item.pszText = const_cast<char*>("narrow");
  HTREEITEM second = TreeViewInsertItemU(tree, &insert);
  ASSERT_NE(second, nullptr);
  item.hItem = second;
  ASSERT_TRUE(ApiPointerTable.TreeGetItem(tree, &item));
  EXPECT_STREQ(text, "narrow");
}

TEST_F(WideApiWindows, ListAndComboTextsInBothWindowKinds) {
  // A narrow control stores code page text, so it is given "plain表" and "edit表". The characters
  // outside the code page are tried on the Unicode control alone.
  for (bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow window" : "Unicode window");
    HWND list = Child(L"LISTBOX", 0, narrow);
    ASSERT_EQ(IsWindowUnicode(list) != 0, !narrow);
    EXPECT_EQ(ListBoxAddText(list, narrow ? "plain" HYO : kMixed), 0);
    char text[64];
    LRESULT bytes = SendMessageTextAW(list, LB_GETTEXT, 0, text);
    EXPECT_STREQ(text, narrow ? "plain" HYO : kMixed);
    EXPECT_EQ(bytes, static_cast<LRESULT>(strlen(text)));
    WCHAR wide[64];
    LRESULT units = SendMessageWideTextAW(list, LB_GETTEXT, 0, wide);
    EXPECT_STREQ(wide, narrow ? L"plain\u8868" : kMixedWide);
    EXPECT_EQ(units, static_cast<LRESULT>(wcslen(wide)));
    // The list has one entry, so index 5 is out of range and the control's error must come through
    // unchanged.
    EXPECT_EQ(SendMessageTextAW(list, LB_GETTEXT, 5, text), LB_ERR);

    // WM_GETTEXT bounds the internal text by the capacity it names.
    HWND edit = Child(L"EDIT", 0, narrow);
    SetWindowTextW(edit, narrow ? L"edit\u8868" : kMixedWide);
    LRESULT got = SendMessageTextAW(edit, WM_GETTEXT, sizeof text, text);
    EXPECT_STREQ(text, narrow ? "edit" HYO : kMixed);
    EXPECT_EQ(got, static_cast<LRESULT>(strlen(text)));
    // 3 bytes fit in both passes: "edi" from the narrow control and "a表" from the Unicode one.
    EXPECT_EQ(SendMessageTextAW(edit, WM_GETTEXT, 4, text), 3);
    LRESULT gotUnits = SendMessageWideTextAW(edit, WM_GETTEXT, 64, wide);
    EXPECT_EQ(gotUnits, static_cast<LRESULT>(wcslen(wide)));
    EXPECT_STREQ(wide, narrow ? L"edit\u8868" : kMixedWide);
    DestroyWindow(edit);

    HWND combo = Child(L"COMBOBOX", CBS_DROPDOWNLIST, narrow);
    // This text lies within the code page, so both kinds of combo box can hold it.
    EXPECT_EQ(ComboBoxAddText(combo, "c" SO), 0);
    SendMessageTextAW(combo, CB_GETLBTEXT, 0, text);
    EXPECT_STREQ(text, "c" SO);
    DestroyWindow(combo);
    DestroyWindow(list);
  }
}

TEST_F(WideApiWindows, DialogItemAndTabTexts) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, frame_, reinterpret_cast<HMENU>(102),
                              nullptr, nullptr);
  // This wrapper finds the control by its id, the one below takes its window handle.
  EXPECT_TRUE(SendDlgItemMessagePutTextAW(frame_, 102, WM_SETTEXT, 0, kMixed));
  WCHAR wide[64];
  GetWindowTextW(edit, wide, 64);
  EXPECT_STREQ(wide, kMixedWide);
  EXPECT_TRUE(SendMessagePutTextAW2(edit, WM_SETTEXT, 0, "two" HYO));
  GetWindowTextW(edit, wide, 64);
  EXPECT_STREQ(wide, L"two\u8868");
  DestroyWindow(edit);

  HWND tab = Child(WC_TABCONTROLW, 0);
  TCITEMA item;
  memset(&item, 0, sizeof item);
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>("tab" HYO);
  EXPECT_EQ(TabCtrlInsertItemU(tab, 0, &item), 0);
  char text[32] = "";
  item.pszText = text;
  item.cchTextMax = sizeof text;
  // The narrow message goes to the control through the table's own SendMessageA entry, so the text
  // comes back as code page bytes.
  ASSERT_TRUE(ApiPointerTable.SendMessageA(tab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "tab" HYO);
}

WNDPROC g_statusProc;
int g_setTextCount;
// Counts the text messages that really reach the status bar, in either form, and hands everything
// on. The stored procedure may be a handle instead of an address, so it is called through the
// CallWindowProc wrapper and never directly.
LRESULT CALLBACK CountingStatusProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == SB_SETTEXTA || m == SB_SETTEXTW) ++g_setTextCount;
  return CallWindowProcAW(g_statusProc, w, m, wp, lp);
}

TEST_F(WideApiWindows, StatusBarSkipsTheTextItAlreadyShows) {
  HWND status = Child(STATUSCLASSNAMEW, 0);
  // Right edges of the two parts: the first ends at 100, and -1 takes the second to the window's
  // border.
  int parts[] = {100, -1};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  g_statusProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrAW(status, GWLP_WNDPROC,
                                                              reinterpret_cast<LONG_PTR>(CountingStatusProc)));
  g_setTextCount = 0;
  EXPECT_NE(StatusBarSetTextU(status, 1, "Line " HYO), 0);
  // Zero means the part already shows this text and nothing was sent; the counter stays at 1.
  EXPECT_EQ(StatusBarSetTextU(status, 1, "Line " HYO), 0);
  EXPECT_EQ(g_setTextCount, 1);
  EXPECT_NE(StatusBarSetTextU(status, 0, "Line " HYO), 0);   // another part
  EXPECT_NE(StatusBarSetTextU(status, 1, "Col"), 0);
  // A different part and a different text each cost one message, so 1 becomes 3. The comparison is
  // thus made per part and by content.
  EXPECT_EQ(g_setTextCount, 3);
  // The original procedure is put back while the window still exists.
  SetWindowLongPtrAW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_statusProc));
}

TEST_F(WideApiWindows, TextMeasureAndDrawTakeAByteCount) {
  HDC dc = GetDC(frame_);
  SIZE whole, prefix, expect;
  // A count of -1 means the text runs to its terminator.
  ASSERT_TRUE(GetTextExtentText(dc, kMixed, -1, &whole));
  GetTextExtentPoint32W(dc, kMixedWide, static_cast<int>(wcslen(kMixedWide)), &expect);
  EXPECT_EQ(whole.cx, expect.cx);
  // 5 bytes are 1 + 2 + 2, so the prefix has to measure like the first 3 units of the wide text.
  ASSERT_TRUE(GetTextExtentText(dc, kMixed, 5, &prefix));   // "a表ソ"
  GetTextExtentPoint32W(dc, kMixedWide, 3, &expect);
  EXPECT_EQ(prefix.cx, expect.cx);

  RECT r = {0, 0, 0, 0};
  // DT_CALCRECT draws nothing and stretches the rectangle to the text, so its right edge is the
  // width. expect still holds the width of the 3-unit prefix.
  EXPECT_GT(DrawTextText(dc, kMixed, 5, &r, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_EQ(r.right, expect.cx);
  RECT whole_r = {0, 0, 0, 0};
  DrawTextText(dc, kMixed, -1, &whole_r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(whole_r.right, whole.cx);
  ReleaseDC(frame_, dc);
}

}  // namespace
