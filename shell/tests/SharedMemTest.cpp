/*
 * Checks the shared blocks that editors, panes and helper processes use through a SharedMemLink.
 * Tests about opening, visibility and locking use real mappings, the helper library and child
 * processes, whose exit codes carry the verdict back. Tests about reset, tables, bounded reads and
 * closing run on blocks in local memory. Callbacks passed through SharedBlockServices count loads
 * and saves in file-level globals, which a test sets to zero before it relies on them. Tests that
 * dirty the helper library's block zero it again before they free the library.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/SharedMemLink.h"
#include "shell/tests/ChildProcess.h"
#include "platform/tests/Boxes.h"

namespace {

// An editor-class window of this process for as long as the object lives.
struct EditorClassWindow {
  HWND hwnd;
  EditorClassWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = EDITOR_FRAME_CLASS;
    // The result is ignored because the class stays registered after the first object. A second
    // registration in this process fails, yet CreateWindowW still finds the class.
    RegisterClassW(&wc);
    // The window is created without WS_VISIBLE, so it exists for searches by class but nothing
    // appears on screen.
    hwnd = CreateWindowW(EDITOR_FRAME_CLASS, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    EXPECT_NE(nullptr, hwnd) << GetLastError();
  }
  ~EditorClassWindow() { DestroyWindow(hwnd); }
};

// Both blocks in local memory: the reset, table and close rules do not care where the
// blocks live.
struct LocalBlocks {
  // The empty parentheses value-initialise the block, so a plain struct starts all zero like a new
  // mapping. The link below holds only raw pointers, and the memory stays owned here even after a
  // close has cleared them.
  std::unique_ptr<TarnwickShareMem2ex> view{new TarnwickShareMem2ex()};
  std::unique_ptr<TarnwickSharedMem> helper{new TarnwickSharedMem()};
  SharedMemLink link = {};
  LocalBlocks() {
    link.view = view.get();
    link.helper = helper.get();
  }
};

// The service callbacks are plain functions that cannot capture a test's locals, so they report
// through these globals.
int g_loads, g_saves, g_lastRelock;
int CountLoad(SharedMemLink*, int relock) {
  g_loads++;
  g_lastRelock = relock;
  return 1;
}
int CountSave(SharedMemLink*, int) { return ++g_saves; }

std::wstring BinPath(const wchar_t* name) { return TestBinFolder() + name; }

// This process creates the block and stays its creator. Each child then opens the same block after
// one header field or the window situation has changed, and returns what it was told.
TEST(SharedMem, OpenCodesBetweenProcesses) {
  SharedMemLink link = {};
  SharedSearchPointers search = {};
  link.search = &search;
  uint32_t code = 0;
  ASSERT_EQ(1, OpenSharedMemory(&link, &code)) << "first user creates the block";
  TarnwickShareMem2ex* s = link.view;
  EXPECT_EQ(SHAREMEM_VERSION, s->version);
  EXPECT_EQ(SHAREMEM_MAGIC, s->magic);
  EXPECT_EQ(s->searchW, search.searchW);
  char user[256];
  GetLogonUserName(user);
  EXPECT_STREQ(user, s->creatorUser);
  std::string program = s->creatorProgramPath;
  EXPECT_NE(std::string::npos, program.find("SharedTests.exe")) << program;

  // The expected codes include this bit when the tests themselves run elevated, so the table holds
  // for both kinds of run.
  const uint32_t elevated = IsProcessElevated() ? SHAREOPEN_SELF_ELEVATED : 0;
  struct Case {
    const char* name;
    void (*change)(TarnwickShareMem2ex*);
    bool window;
    uint32_t expected;  // the child's exit code: result << 24 | code
  } cases[] = {
      {"no editor window", [](TarnwickShareMem2ex*) {}, false, SHAREOPEN_NO_EDITOR | elevated},
      {"resident start pending", [](TarnwickShareMem2ex* b) { b->residentStartPending = 1; }, false, 0},
      {"editor window runs", [](TarnwickShareMem2ex*) {}, true, 0},
      {"other user", [](TarnwickShareMem2ex* b) { strcpy(b->creatorUser, "somebody else"); }, true,
       SHAREOPEN_USER | SHAREOPEN_WINDOW_EXISTS | elevated},
      {"other user, no window", [](TarnwickShareMem2ex* b) { strcpy(b->creatorUser, "somebody else"); }, false,
       SHAREOPEN_USER | elevated},
      {"settings writability", [](TarnwickShareMem2ex* b) { b->creatorNotWritable ^= 1; }, true,
       SHAREOPEN_WRITABILITY | SHAREOPEN_WINDOW_EXISTS | elevated},
      {"elevation", [](TarnwickShareMem2ex* b) { b->creatorElevated ^= 1; }, true,
       SHAREOPEN_ELEVATION | SHAREOPEN_WINDOW_EXISTS | elevated},
      {"elevation decides first", [](TarnwickShareMem2ex* b) { b->creatorElevated ^= 1; b->creatorNotWritable ^= 1; },
       false, SHAREOPEN_ELEVATION | elevated},
      {"format version", [](TarnwickShareMem2ex* b) { b->version = 4099; }, true, SHAREOPEN_VERSION},
      {"magic", [](TarnwickShareMem2ex* b) { b->magic = 0x84298; }, false, SHAREOPEN_VERSION},
  };
  // Taken before any case has touched the block, this copy is the good state that every case
  // starts from.
  uint8_t header[528];
  memcpy(header, s, sizeof header);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this restore, changes would add up. The second elevation case would flip
    // creatorElevated back to its true value and the child would no longer see a mismatch.
    memcpy(s, header, sizeof header);
    c.change(s);
    // The window must exist before the child looks for it. It is destroyed at the end of each
    // pass, so a following case without a window really has none.
    std::unique_ptr<EditorClassWindow> window(c.window ? new EditorClassWindow : nullptr);
    EXPECT_EQ(c.expected, RunChild(L"open"));
  }
  // The last case leaves a foreign magic in the block, which would make the pane's attach below
  // fail.
  memcpy(s, header, sizeof header);

  // how a pane attaches: only to a whole block of this format
  SharedMemLink pane = {};
  ASSERT_EQ(1, AttachSharedMemoryView(&pane));
  EXPECT_EQ(SHAREMEM_VERSION, pane.view->version);
  // The pane has its own view of the mapping, so a write through one pointer must show through the
  // other although the addresses may differ.
  pane.view->explorerPaneShown = 1;
  EXPECT_EQ(1, s->explorerPaneShown) << "the same memory";
  UnmapViewOfFile(pane.view);
  CloseHandle(pane.mapping);
  s->version = 4099;
  SharedMemLink refused = {};
  EXPECT_EQ(0, AttachSharedMemoryView(&refused));
  EXPECT_EQ(nullptr, refused.view);

  // A named mapping lives until its last view and last handle are gone, so both are released
  // before the final attach looks for the name.
  UnmapViewOfFile(link.view);
  CloseHandle(link.mapping);
  EXPECT_EQ(0, AttachSharedMemoryView(&refused)) << "no block once the last user left";
}

// The number in the text comes from the reason alone. Flag bits such as SHAREOPEN_WINDOW_EXISTS or
// SHAREOPEN_SELF_ELEVATED may be set beside it and must not change the 02 or 04.
TEST(SharedMem, OpenErrorTexts) {
  struct Case {
    uint32_t code;
    const wchar_t* text;
  } cases[] = {
      {SHAREOPEN_WRITABILITY | SHAREOPEN_WINDOW_EXISTS, L"Shared memory link error.(02)\n"},
      {SHAREOPEN_NO_EDITOR | SHAREOPEN_SELF_ELEVATED, L"Shared memory link error.(04)\n"},
      {SHAREOPEN_ACCESS_DENIED, L"Shared memory access denied error."},
      {SHAREOPEN_VERSION, L"Already running different version Vessa Editor."},
      {SHAREOPEN_MAP_FAILED, L""},
      {SHAREOPEN_CREATE_FAILED, L""},
  };
  for (const Case& c : cases) {
    // Left uninitialised on purpose of the comparison below: a code without a text must still
    // write an empty string, besides returning 0.
    WCHAR text[80];
    EXPECT_EQ(c.text[0] ? 1 : 0, SharedOpenErrorText(c.code, text, 80)) << c.code;
    EXPECT_STREQ(c.text, text) << c.code;
  }
}

TEST(SharedMem, WindowAndIconTables) {
  LocalBlocks b;
  TarnwickShareMem2ex* s = b.view.get();
  // Frames 1 to 64 fill slots 0 to 63 in order, so frame 10 is expected in windows[9] below. A
  // full table refuses a new frame but still finds a listed one.
  for (uint64_t f = 1; f <= WINDOW_TABLE_MAX; f++) ASSERT_NE(nullptr, ShareWindowRecord(s, f, 1)) << f;
  EXPECT_EQ(nullptr, ShareWindowRecord(s, 65, 1)) << "the table holds 64";
  EXPECT_EQ(&s->windows[9], ShareWindowRecord(s, 10, 1)) << "a listed frame keeps its record";
  EXPECT_EQ(nullptr, ShareWindowRecord(s, 77, 0));
  EXPECT_EQ(64, s->windowCount);
  // A negative count is read as 0. Frame 5 still lies in slot 4, but no slot counts as used, so it
  // is claimed afresh in slot 0 and the count becomes 1.
  s->windowCount = -3;  // written wrong elsewhere
  EXPECT_EQ(&s->windows[0], ShareWindowRecord(s, 5, 1));
  EXPECT_EQ(1, s->windowCount);

  EXPECT_EQ(1, ShareSetWindowIcon(s, 7, 70));
  // Setting an icon for a listed frame replaces the old value, so the count stays at 1. A frame
  // without an entry reads as 0.
  EXPECT_EQ(1, ShareSetWindowIcon(s, 7, 71));
  EXPECT_EQ(1, s->iconCount);
  EXPECT_EQ(71u, ShareWindowIcon(s, 7));
  EXPECT_EQ(0u, ShareWindowIcon(s, 8));
}

TEST(SharedMem, HelperLibraryBlockIsSharedAndZeroFilled) {
  const std::wstring dll = BinPath(L"TARNMSUB.DLL");
  // The child looks at the block before this process loads the library and before anything in this
  // test has written to it.
  EXPECT_EQ(1u, RunChild(L"helperzero \"" + dll + L"\"")) << "a new block is zero-filled";
  HMODULE lib = LoadLibraryW(dll.c_str());
  ASSERT_NE(nullptr, lib);
  typedef void* (*GetFn)();
  GetFn get = reinterpret_cast<GetFn>(GetProcAddress(lib, HELPERMEM_EXPORT));
  ASSERT_NE(nullptr, get);
  TarnwickSharedMem* block = static_cast<TarnwickSharedMem*>(get());
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(block, get()) << "one block per process";
  EXPECT_GE(ReadableBytesAt(block), HELPERMEM_SIZE);

  // The two events order the steps between the processes: this side reads only after the child has
  // set the first, and sets the second only after reading. They are created before the child
  // starts, so the names already exist when it runs. Manual reset keeps a set event set, so a late
  // waiter still passes.
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"TwTestHeld");
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"TwTestRelease");
  HANDLE child = StartChild(L"helperwrite \"" + dll + L"\" 4242");
  ASSERT_NE(nullptr, child);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held, 10000));
  uint32_t seen;
  // The field is reserved space, so memcpy reads the four bytes without relying on its type or
  // alignment.
  memcpy(&seen, block->unused58402, 4);
  EXPECT_EQ(4242u, seen) << "another process's write is seen here";
  SetEvent(release);
  EXPECT_EQ(1u, WaitChild(child));
  CloseHandle(held);
  CloseHandle(release);
  // Removes the 4242 before the library is let go, so a later test that meets the same block still
  // finds it fresh.
  memset(block, 0, HELPERMEM_SIZE);
  FreeLibrary(lib);
}

TEST(SharedMem, HelperLibraryFailures) {
  BoxAnswers boxes(IDOK);
  struct Case {
    const char* name;
    std::wstring path;
    const wchar_t* message;
  } cases[] = {
      {"missing library", BinPath(L"nowhere\\TARNMSUB.DLL"), MSG_TARNMSUB_NOT_FOUND},
      {"library without the export", BinPath(L"SharedChild.exe"), MSG_TARNMSUB_NOT_FOUND},
      {"block shorter than 59,408 bytes", BinPath(L"shortsub\\TARNMSUB.DLL"), MSG_TARNMSUB_OLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the boxes of the previous case, so the count of one below belongs to this case alone.
    boxes.Clear();
    LocalBlocks blocks;
    // LocalBlocks fills in a helper. It is cleared so that the null check after the call speaks
    // for the failed open.
    blocks.link.helper = nullptr;
    SharedBlockServices services = {CountLoad, CountSave, nullptr, nullptr};
    blocks.link.services = &services;
    g_loads = 0;
    // The last argument asks for a reset even of a used block, so a load count of 0 shows that the
    // failure ends the open before the reset.
    EXPECT_EQ(0, OpenHelperSharedMemoryFrom(&blocks.link, c.path.c_str(), 1));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(c.message, boxes.Seen()[0].text);
    EXPECT_EQ(nullptr, blocks.link.helper);
    EXPECT_EQ(nullptr, blocks.link.helperLibrary);
    EXPECT_EQ(0, g_loads) << "nothing is written into a block that failed";
  }
}

// Two links of one process share the library's single block but have separate local views. The
// first open finds the block zero-filled and resets it, and the second must leave it alone unless
// told otherwise.
TEST(SharedMem, FreshHelperBlockIsResetOnce) {
  const std::wstring dll = BinPath(L"TARNMSUB.DLL");
  SharedBlockServices services = {CountLoad, CountSave, nullptr, nullptr};
  g_loads = 0;
  LocalBlocks first;
  first.link.helper = nullptr;
  first.link.services = &services;
  SharedSearchPointers search = {};
  first.link.search = &search;
  ASSERT_EQ(1, OpenHelperSharedMemoryFrom(&first.link, dll.c_str(), 0));
  EXPECT_EQ(1, g_loads);
  EXPECT_EQ(0, g_lastRelock);
  EXPECT_EQ(1, first.view->attached);
  EXPECT_EQ(first.link.helper->searchText, search.legacySearch);
  // CountLoad writes nothing into the block, so the test sets a key-table byte itself. Otherwise
  // the next open would take the block for fresh and reset it again.
  first.link.helper->keyTable[10] = 1;  // the block is no longer fresh

  LocalBlocks second;
  second.link.helper = nullptr;
  second.link.services = &services;
  ASSERT_EQ(1, OpenHelperSharedMemoryFrom(&second.link, dll.c_str(), 0));
  EXPECT_EQ(1, g_loads) << "a block in use is not reset";
  ASSERT_EQ(1, OpenHelperSharedMemoryFrom(&second.link, dll.c_str(), 1));
  EXPECT_EQ(2, g_loads) << "fresh forces the reset";
  // The block belongs to the library, so it must be cleared while the library is still loaded.
  memset(first.link.helper, 0, HELPERMEM_SIZE);
  // Windows counts loads of a library per process. Three opens succeeded, two of them through the
  // second link, so three frees balance them.
  FreeLibrary(second.link.helperLibrary);
  FreeLibrary(second.link.helperLibrary);
  FreeLibrary(first.link.helperLibrary);
}

// No path is passed, so the open has to locate the library itself. The link has no services
// either, so opening and closing must manage without callbacks.
TEST(SharedMem, HelperLibraryIsFoundBesideTheProgram) {
  LocalBlocks b;
  b.link.helper = nullptr;
  ASSERT_EQ(1, OpenHelperSharedMemory(&b.link, 0));
  EXPECT_GE(b.link.helperBytes, HELPERMEM_SIZE);
  CloseSharedMemory(&b.link);
  EXPECT_EQ(nullptr, b.link.helperLibrary);
}

TEST(SharedMem, ResetClearsRunTimeFields) {
  static const uint8_t kHead[100] = {1, 2, 3};
  // Both passes start from the same dirty values. The run-time locks and states must be cleared
  // either way, while the window tables and window handles survive only in the second pass.
  for (int keepWindows = 0; keepWindows < 2; keepWindows++) {
    SCOPED_TRACE(keepWindows ? "keep windows" : "fresh");
    LocalBlocks b;
    TarnwickSharedMem* h = b.helper.get();
    TarnwickShareMem2ex* s = b.view.get();
    h->recordFlag = 5;
    s->markListLock = 1;
    h->macroState = 1;
    h->macroHandOverState = 2;
    h->macroHandOverByte = 3;
    // The HM_ constants are offsets in the block, and subtracting HM_PAINT_SPEED turns them into
    // indexes of this array. A run-time flag and a setting share the array, so the reset has to
    // clear single bytes, not the whole range.
    h->autoSmooth[HM_FIND_DIALOG_OPEN - HM_PAINT_SPEED] = 1;
    h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED] = 1;
    s->findDialogWindow = 77;
    h->residentWindow = 88;
    h->exitAllState = 1;
    s->tabGroups[5].windowCount = 3;
    s->windowCount = 4;
    s->iconCount = 2;
    s->lastCreatedFrame = 9;
    s->outputResultWindow = 10;
    SharedBlockServices services = {CountLoad, nullptr, nullptr, kHead};
    b.link.services = &services;
    g_loads = 0;
    EXPECT_EQ(1, ResetSharedBlocks(&b.link, keepWindows));
    EXPECT_EQ(1, g_loads);
    EXPECT_EQ(keepWindows, g_lastRelock);
    EXPECT_EQ(0, h->recordFlag);
    EXPECT_EQ(0u, s->markListLock);
    EXPECT_EQ(0, h->macroState + h->macroHandOverState + h->macroHandOverByte);
    EXPECT_EQ(0, h->autoSmooth[HM_FIND_DIALOG_OPEN - HM_PAINT_SPEED]);
    EXPECT_EQ(1, h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED]) << "a setting, not a run-time byte";
    EXPECT_EQ(0u, s->findDialogWindow);
    EXPECT_EQ(0, h->exitAllState);
    EXPECT_EQ(0, memcmp(h->keyTable, kHead, 100)) << "an empty right-click menu gets the built-in head";
    EXPECT_EQ(keepWindows ? 88u : 0u, h->residentWindow);
    EXPECT_EQ(keepWindows ? 3 : 0, s->tabGroups[5].windowCount);
    EXPECT_EQ(keepWindows ? 4 : 0, s->windowCount);
    EXPECT_EQ(keepWindows ? 2 : 0, s->iconCount);
    EXPECT_EQ(keepWindows ? 9u : 0u, s->lastCreatedFrame);
    EXPECT_EQ(keepWindows ? 10u : 0u, s->outputResultWindow);
  }
  LocalBlocks b;
  // One command is enough to make the menu count as set. The built-in head starts with 1, so a 0
  // in keyTable[0] shows that it was not copied over. The load callback is null here, and the
  // reset must cope with that.
  b.helper->keyTable[HM_KEY_RIGHTMENU_FIRST_COMMAND] = 40;
  SharedBlockServices services = {nullptr, nullptr, nullptr, kHead};
  b.link.services = &services;
  ResetSharedBlocks(&b.link, 0);
  EXPECT_EQ(0, b.helper->keyTable[0]) << "a set right-click menu is kept";
}

// Removing slot 0 of three moves frame 102 from slot 2 into the gap and leaves 101 in slot 1, so
// the tables stay dense but do not keep their order. The file name shows that the whole record
// moves, not just its frame.
TEST(SharedMem, RemoveWindowMovesTheLastRecordIntoTheGap) {
  LocalBlocks b;
  TarnwickShareMem2ex* s = b.view.get();
  s->windowCount = 3;
  for (int i = 0; i < 3; i++) {
    s->windows[i].frame = 100 + i;
    s->icons[i].frame = 100 + i;
  }
  strcpy(s->windows[2].fullName, "C:\\third.txt");
  s->iconCount = 3;
  b.link.frame = (HWND)(uintptr_t)100;
  RemoveWindowFromSharedTables(&b.link);
  EXPECT_EQ(2, s->windowCount);
  EXPECT_EQ(102u, s->windows[0].frame);
  EXPECT_STREQ("C:\\third.txt", s->windows[0].fullName);
  EXPECT_EQ(101u, s->windows[1].frame);
  EXPECT_EQ(2, s->iconCount);
  EXPECT_EQ(102u, s->icons[0].frame);

  // a count written wrong by another process is bounded by the table
  s->windowCount = 100000;
  // The record sits in the last slot. A search limited to 64 slots still finds it, and the count
  // is cut to 64 before it drops to 63.
  s->windows[63].frame = 555;
  b.link.frame = (HWND)(uintptr_t)555;
  RemoveWindowFromSharedTables(&b.link);
  EXPECT_EQ(63, s->windowCount);
}

// Six processes claim, refill and remove records of one window table and its icon table
// at the same time, as editors do when they open and close: each claim and removal holds
// the small shared lock, so no process ever loses its record to another's claim or to a
// record moved into a gap, and the tables end empty.
TEST(SharedMem, SeveralProcessesShareTheWindowTable) {
  // The process id keeps two test runs on one machine from sharing a mapping.
  const std::wstring name = L"TwTestWindowTables" + std::to_wstring(GetCurrentProcessId());
  // A new mapping backed by the paging file is zero-filled, so both tables start empty.
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TarnwickShareMem2ex),
                                      name.c_str());
  ASSERT_NE(nullptr, mapping);
  auto* s = static_cast<TarnwickShareMem2ex*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(nullptr, s);
  // With manual reset, one SetEvent releases all six children, including any that reaches its wait
  // late.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"TwTestGo");
  std::vector<HANDLE> children;
  for (int i = 0; i < 6; i++) {
    // Each child gets numbers of its own, 1000 to 6000 and 77 to 142, so the processes can be told
    // apart in the shared tables.
    HANDLE c = StartChild(L"windows " + name + L" " + std::to_wstring(1000 * (i + 1)) + L" " +
                          std::to_wstring(77 + 13 * i) + L" 3000");
    ASSERT_NE(nullptr, c);
    children.push_back(c);
  }
  SetEvent(go);
  // All children must have ended before the counts are read, since a running one may still hold
  // records.
  for (size_t i = 0; i < children.size(); i++) EXPECT_EQ(0u, WaitChild(children[i], 120000)) << "process " << i;
  EXPECT_EQ(0, s->windowCount);
  EXPECT_EQ(0, s->iconCount);
  UnmapViewOfFile(s);
  CloseHandle(mapping);
  CloseHandle(go);
}

TEST(SharedMem, BoundedReads) {
  LocalBlocks b;
  TarnwickShareMem2ex* s = b.view.get();
  struct Case {
    int32_t stored;
    // The stored count is shared memory that another process may have written wrong, so each
    // reader applies the limits of its own table. A stored 200 reads as 64, 128 and 200, and a
    // negative count reads as 0.
    int window, exitList, activation;
  } cases[] = {{-5, 0, 0, 0}, {3, 3, 3, 3}, {64, 64, 64, 64}, {200, 64, 128, 200}, {100000, 64, 128, 511}};
  for (const Case& c : cases) {
    s->windowCount = s->exitAllCount = s->activationCount = c.stored;
    EXPECT_EQ(c.window, ShareWindowCount(s)) << c.stored;
    EXPECT_EQ(c.exitList, ShareExitCount(s)) << c.stored;
    EXPECT_EQ(c.activation, ShareActivationCount(s)) << c.stored;
  }
  s->keyMacro.length = 0xFFFF;
  EXPECT_EQ(KEYMACRO_CODE_BYTES, ShareKeyMacroLength(s));
  b.helper->standbyCount = 31;
  EXPECT_EQ(STANDBY_TABLE_MAX, ShareStandbyCount(b.helper.get()));

  char field[8];
  memcpy(field, "12345678", 8);  // no terminator inside the field
  char out[32];
  // The copy must stop at the field's size when there is no terminator, and add one in the output.
  // With only 4 bytes of output, 3 characters and the terminator fit.
  ShareCopyText(out, sizeof out, field, sizeof field);
  EXPECT_STREQ("12345678", out);
  ShareCopyText(out, 4, field, sizeof field);
  EXPECT_STREQ("123", out);
  // Storing cuts the text to 7 characters, so the eighth byte of the field stays a terminator.
  ShareStoreText(field, sizeof field, "a longer text");
  EXPECT_EQ(0, memcmp(field, "a longe\0", 8));
}

TEST(SharedMem, LastEditorToLeaveSaves) {
  struct Case {
    const char* name;
    bool otherWindow;
    bool ownIsTop;
    int saves;
  } cases[] = {
      {"alone", false, false, 1},
      {"another editor window", true, false, 0},
      {"the only editor window is its own", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorClassWindow* window = c.otherWindow ? new EditorClassWindow : nullptr;
    LocalBlocks b;
    SharedBlockServices services = {nullptr, CountSave, nullptr, nullptr};
    b.link.services = &services;
    // The link's own top window must not count as another editor, or the last one to leave would
    // never save.
    b.link.top = c.ownIsTop && window ? window->hwnd : nullptr;
    b.link.residentInstance = 1;
    b.helper->residentWindow = 1234;
    // Closing sets link.helper to null, so the block is reached through this pointer afterwards.
    // LocalBlocks still owns the memory.
    TarnwickSharedMem* helper = b.helper.get();
    g_saves = 0;
    CloseSharedMemory(&b.link);
    EXPECT_EQ(c.saves, g_saves);
    EXPECT_EQ(0u, helper->residentWindow) << "the resident instance clears its handle";
    EXPECT_EQ(nullptr, b.link.view);
    EXPECT_EQ(nullptr, b.link.helper);
    delete window;
  }
  // half linked: released, nothing saved
  LocalBlocks half;
  // A save needs both blocks. With the helper missing, closing only lets go of the view.
  half.link.helper = nullptr;
  SharedBlockServices services = {nullptr, CountSave, nullptr, nullptr};
  half.link.services = &services;
  g_saves = 0;
  CloseSharedMemory(&half.link);
  EXPECT_EQ(0, g_saves);
  EXPECT_EQ(nullptr, half.link.view);
}

}  // namespace

TEST(SharedMem, SearchFieldsAreLinkedAtTheirOffsets) {
  LocalBlocks b;
  SharedMemLink link = {};
  SearchSharedLink search;
  // Linking with neither block present must give null pointers, not addresses computed from a null
  // base.
  LinkSearchShared(&link, &search);
  EXPECT_EQ(nullptr, search.options);
  EXPECT_EQ(nullptr, search.searchW);
  link.helper = b.helper.get();
  link.view = b.view.get();
  LinkSearchShared(&link, &search);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(b.helper.get());
  const uint8_t* v = reinterpret_cast<const uint8_t*>(b.view.get());
  // Separate processes read these blocks, so each field has to stay at its exact byte offset. In
  // the options record, searchText begins 9 bytes in (25332 - 25323), and replaceText and linkNext
  // follow at steps of 260 bytes.
  struct Case {
    const void* field;
    const uint8_t* base;
    size_t offset;
  } const cases[] = {
      {search.options, h, 25323},         {&search.options->searchText, h, 25332},
      {&search.options->replaceText, h, 25592}, {&search.options->linkNext, h, 25852},
      {search.findDialogOpen, h, 58084},  {search.grepFullPath, h, 58085},
      {search.limitToSelection, h, 58111}, {search.macroState, h, 57759},
      {search.linkStartWindow, h, 57768}, {search.linkNextWindow, h, 57776},
      {search.ex, v, 58512},              {&search.ex->loop, v, 58526},
      {search.searchW, v, 42128},         {search.replaceW, v, 50320},
      {search.findDialogWindow, v, 366253}, {search.multiLineEdit, v, 404258},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.offset, (size_t)(static_cast<const uint8_t*>(c.field) - c.base)) << c.offset;
}
