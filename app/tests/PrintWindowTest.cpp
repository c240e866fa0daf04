// Printing on a real editor window of this process: the print service's exchange as a
// client inside the process makes it (pages drawn into metafiles and bitmaps and read
// back), the scope that gives the window back, the senders it refuses; and the batch
// print's bounded wait for a turn that another process holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/InstanceLife.h"
#include "app/Program.h"
#include "app/StartDocument.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/Colors.h"
#include "config/EnvSettings.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "draw/tests/DrawTestSupport.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "shell/SenderCheck.h"
#include "text/TextLoad.h"
#include "print/PrintService.h"
#include "window/WindowProcs.h"

namespace {

// The tests keep their settings under a key of their own, which is deleted before and after each
// test, so that no test sees the user's settings or those of another test.
constexpr const char* kRoot = "Software\\TwTestPrint\\";

// Stands in for the message box, so that no test stops to wait for a user.
int AnswerNo(HWND, const WCHAR*, const WCHAR*, UINT) { return IDNO; }

// The strings a metafile's text records drew, in order, as UTF-8.
std::vector<std::string> MetafileTexts(HENHMETAFILE emf) {
  // Each text record becomes one element, even when its conversion fails and leaves it empty.
  std::vector<std::string> texts;
  EnumEnhMetaFile(
      nullptr, emf,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM p) -> int {
        auto* out = reinterpret_cast<std::vector<std::string>*>(p);
        if (record->iType == EMR_EXTTEXTOUTW) {
          const auto* r = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
          const WCHAR* units = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(r) + r->emrtext.offString);
          char utf8[4096];
          int n = WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(r->emrtext.nChars), utf8, sizeof utf8, nullptr, nullptr);
          out->emplace_back(utf8, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (record->iType == EMR_EXTTEXTOUTA) {
          const auto* r = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
          const char* bytes = reinterpret_cast<const char*>(r) + r->emrtext.offString;
          WCHAR wide[2048];
          int n = MultiByteToWideChar(932, 0, bytes, static_cast<int>(r->emrtext.nChars), wide, 2048);
          char utf8[4096];
          int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
          out->emplace_back(utf8, m > 0 ? static_cast<size_t>(m) : 0);
        }
        return 1;
      },
      &texts, nullptr);
  return texts;
}

// The part must lie within one drawn string; a text split over two records is not found.
bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// The test sender program of the window tests (window/tests/SenderChild.cpp).
DWORD RunSender(const wchar_t* mode, HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  // Gives the child's exit code, which the tests compare with the answer the window gave it.
  // 0xDEAD means that the child did not start. The window and the numbers travel as decimal
  // arguments.
  std::wstring child = BinFolder() + L"\\WindowSenderChild.exe";
  std::wstring line = L"\"" + child + L"\" " + mode + L" " + std::to_wstring(reinterpret_cast<uintptr_t>(target)) + L" " +
                      std::to_wstring(message) + L" " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, BinFolder().c_str(), &si, &pi)) return 0xDEAD;
  // The window answers on this thread: its messages are pumped while the sender waits.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
    // The wait also wakes for messages, and PeekMessageW lets the window procedure handle those
    // sent by the child. A plain wait on the process would leave each side waiting for the other.
    DWORD woke = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (woke == WAIT_OBJECT_0) break;
  }
  DWORD code = 0xDEAD;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// Each test gets a fresh editor window with the 150-line document loaded, and one block for the
// exchange. The helpers put a value into the block, send a code and read the answer back from the
// same place.
struct PrintWindow : ::testing::Test {
  std::unique_ptr<EditorInstance> instance;
  PlatformMessageBoxHookFn oldBoxHook = nullptr;
  std::string path;
  // Movable memory, so its address is valid only between GlobalLock and GlobalUnlock.
  HGLOBAL block = nullptr;
  // The object's name as PSC_CREATE answered it, 0 if it was refused. A test stores it before it
  // uses Command.
  LPARAM id = 0;

  void SetUp() override {
    BindSystemRegistryApi();
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestPrint");
    // Set before the instance is constructed and loads its settings, so that these come from the
    // test's key.
    SetSettingsRootPathForTest(kRoot);
    oldBoxHook = SetPlatformMessageBoxHook(AnswerNo);
    instance = std::make_unique<EditorInstance>();
    ConstructEditorInstance(instance.get());
    ASSERT_TRUE(InitAppObject(instance.get()));
    LoadEnvSettings(&instance->config);
    ASSERT_TRUE(RegisterEditorClasses(GetModuleHandleW(nullptr)));
    ASSERT_EQ(CreateMainWindow(instance.get(), SW_SHOWNORMAL, nullptr, 0), 1);
    // 150 lines of Shift-JIS: "行001 日本語 line 1" ...
    std::string text;
    for (int i = 1; i <= 150; ++i) {
      char line[64];
      snprintf(line, sizeof line, "\x8d\x73%03d \x93\xfa\x96\x7b\x8c\xea line %d\r\n", i, i);
      text += line;
    }
    path = TempFolderPath() + "TwPrintWindow.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    instance->document.request = OpenRequest{};
    ASSERT_EQ(BuildEditorCommandLine(instance.get(), ("\"" + path + "\"").c_str(), 0, 0, 0, 0), 1);
    // Drives the load from this thread, since no message loop runs here. Each pass waits at most
    // 100 ms for the event and then takes the next step; the count of passes keeps a stuck load
    // from hanging the test.
    for (int i = 0; i < 100000 && instance->pLoad && instance->pLoad->loading; ++i) {
      WaitForSingleObject(instance->hLoadEvent, 100);
      ContinueLoad(instance->pLoad);
      FinishStartDocumentStep(instance.get());
    }
    ASSERT_GE(instance->doc.store.lastRow, 150u) << "the document loaded";
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1200);
  }
  // Also runs when an ASSERT ended SetUp half way, which is why the instance, the frame and the
  // block are tested before use.
  void TearDown() override {
    if (instance) {
      FreeStartDocument(instance.get());
      if (instance->hwndFrame && IsWindow(instance->hwndFrame)) DestroyWindow(instance->hwndFrame);
      MSG msg;
      // The messages left are removed without being dispatched, so that none of them, a WM_QUIT
      // included, reaches the next test on this thread.
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
      ExitInstance(instance.get());
      instance.reset();
    }
    if (block) GlobalFree(block);
    DeleteFileA(path.c_str());
    // The hook and the settings root stay in place until the instance is gone, so that its exit
    // still meets the test's answers and the test's key.
    SetPlatformMessageBoxHook(oldBoxHook);
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestPrint");
  }

  HWND Frame() const { return instance->hwndFrame; }
  // A request as code of this process sends it.
  LRESULT Ask(uint16_t code, LPARAM lParam, WPARAM extra = 0) {
    // A plain SendMessageW from this thread is refused with 0, as ServiceRefusesWhoIsNoClient
    // shows, so the helpers go through SendInProcess.
    return SendInProcess(Frame(), WMX_PRINT_SERVICE, code | extra, lParam);
  }
  // The result only says whether the service took the request; what it found or did is in the
  // block.
  LRESULT Command(uint16_t code) { return Ask(code, id); }
  void Put32(int32_t v) {
    auto* p = static_cast<int32_t*>(GlobalLock(block));
    p[0] = v;
    GlobalUnlock(block);
  }
  int32_t Get32() {
    auto* p = static_cast<int32_t*>(GlobalLock(block));
    int32_t v = p[0];
    GlobalUnlock(block);
    return v;
  }
  // Writes both words, so that nothing of an earlier value stays beside the handle. PSC_FIT is the
  // one request here sent with a second word other than 0.
  void PutDc(HDC dc, int32_t upper = 0) {
    auto* p = static_cast<uint32_t*>(GlobalLock(block));
    p[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc));
    p[1] = static_cast<uint32_t>(upper);
    GlobalUnlock(block);
  }
  std::string Text() {
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string s(p);
    GlobalUnlock(block);
    return s;
  }
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void Set(uint16_t code, int32_t value) {
    Put32(value);
    ASSERT_EQ(Command(code), 1) << code;
  }
  // The marker -12345 shows whether the service wrote anything: a code that leaves the block alone
  // gives it back.
  int32_t Get(uint16_t code) {
    Put32(-12345);
    EXPECT_EQ(Command(code), 1) << code;
    return Get32();
  }
  // The object comes first, then the scope, then the page's values. The scope has two answers to
  // check: 1 from the message, and 1 in the block if it really opened.
  void OpenScope() {
    id = Ask(PSC_CREATE, reinterpret_cast<LPARAM>(block));
    ASSERT_NE(id, 0);
    Put32(1);
    ASSERT_EQ(Command(PSC_SCOPE), 1);
    ASSERT_EQ(Get32(), 1) << "the scope opened";
    // A page of 800 x 600 device units, margins of 10 and the header.
    Set(201, 800);
    Set(203, 600);
    for (uint16_t code : {205, 207, 209, 211}) Set(code, 10);
    Set(215, 0);
    Set(221, 1);
    Set(223, 1);
  }
  // One page drawn into a metafile: what it wrote.
  std::vector<std::string> DrawPage(int32_t page) {
    // The page goes first because PutDc overwrites the word that carries its number.
    Set(PSC_SET_PAGE, page);
    RECT frame = {0, 0, 21000, 29700};
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    PutDc(emf);
    EXPECT_EQ(Command(PSC_DRAW_PAGE), 1);
    // The service has replaced the DC in the block with its result, so the handle is kept in `emf`
    // for closing.
    EXPECT_EQ(Get32(), 1) << "page " << page << " was drawn";
    HENHMETAFILE done = CloseEnhMetaFile(emf);
    std::vector<std::string> texts = MetafileTexts(done);
    DeleteEnhMetaFile(done);
    return texts;
  }
};

TEST_F(PrintWindow, ServicePagesHoldTheDocumentInOrder) {
  EXPECT_EQ(Ask(PSC_EDITOR_VERSION, 0), 842);
  EXPECT_EQ(Ask(PSC_INTERFACE_VERSION, 0), 102);
  OpenScope();
  // The refused answer is not stored, so `id` still names the first object for the rest of the
  // test.
  EXPECT_EQ(Ask(PSC_CREATE, reinterpret_cast<LPARAM>(block)), 0) << "one object per window";
  // The last value set is still in the block and would be read as a DC; null asks for measuring on
  // the screen.
  PutDc(nullptr);
  ASSERT_EQ(Command(PSC_PAGE_COUNT), 1);
  const int32_t pages = Get32();
  // A single page would leave only 600 / 150 = 4 units a line. At least two are needed for the
  // checks to cross a page break.
  ASSERT_GE(pages, 2) << "150 lines on pages of 600 units";
  int lines = 0;
  for (int32_t page = 1; page <= pages; ++page) {
    std::vector<std::string> texts = DrawPage(page);
    EXPECT_TRUE(AnyContains(texts, "TwPrintWindow.txt     Page " + std::to_string(page))) << "header of page " << page;
    // With a space on both sides the word occurs once in each document line and not in the header,
    // so each hit counts one line.
    for (const std::string& t : texts) lines += t.find(" line ") != std::string::npos;
    if (page == 1) {
      EXPECT_TRUE(AnyContains(texts, "行001 日本語 line 1")) << "the first line, Japanese included";
    }
    if (page == pages) {
      EXPECT_TRUE(AnyContains(texts, "行150 日本語 line 150")) << "the last line on the last page";
    }
  }
  // A line repeated at a page break would give 151, one lost there 149.
  EXPECT_EQ(lines, 150) << "every line printed once";
  // A page past the end draws nothing and still answers 1.
  EXPECT_FALSE(AnyContains(DrawPage(pages + 1), " line "));
  Put32(0);
  ASSERT_EQ(Command(PSC_SCOPE), 1);
  EXPECT_EQ(Get32(), 1);
  EXPECT_EQ(Ask(PSC_DESTROY, id), 1);
  EXPECT_EQ(instance->printing.service, nullptr);
  // `id` still holds the old name, which the service no longer accepts: here the message itself
  // answers 0, not just the block.
  EXPECT_EQ(Command(PSC_PAGE_COUNT), 0) << "the object is gone";
}

TEST_F(PrintWindow, ServiceValuesAndEdges) {
  id = Ask(PSC_CREATE, reinterpret_cast<LPARAM>(block));
  ASSERT_NE(id, 0);
  // Outside a scope the page codes answer 0 in the block.
  Put32(7);
  EXPECT_EQ(Command(PSC_PAGE_COUNT), 1);
  EXPECT_EQ(Get32(), 0);
  Put32(0);
  EXPECT_EQ(Command(PSC_SCOPE), 1);
  EXPECT_EQ(Get32(), 0) << "no scope to end";
  Put32(1);
  ASSERT_EQ(Command(PSC_SCOPE), 1);
  // The value is put anew because the answer to the first request has taken its place in the
  // block.
  Put32(1);
  ASSERT_EQ(Command(PSC_SCOPE), 1);
  EXPECT_EQ(Get32(), 0) << "a second scope is refused";
  Set(PSC_SET_LINE_GAP, 20);
  EXPECT_EQ(Get(238), 11) << "a line gap above 11 is stored as 11";
  // The setting and its reading use different numbers: 2 is set for horizontal and reads as 0, 1
  // is set for vertical and reads as 1.
  Set(245, 2);
  EXPECT_EQ(Get(PSC_VERTICAL), 0) << "the horizontal choice";
  Set(245, 1);
  EXPECT_EQ(Get(PSC_VERTICAL), 1);
  EXPECT_EQ(Get(301), -12345) << "odd codes do nothing";
  EXPECT_EQ(Get(PSC_ALWAYS_ONE), 1);
  EXPECT_EQ(Get(PSC_HAS_SELECTION), 0);
  // Zeroes the start of the block, so that a text read afterwards cannot be left from an earlier
  // answer.
  Put32(0);
  EXPECT_EQ(Command(PSC_DOCUMENT_PATH), 1);
  EXPECT_EQ(Text(), path);
  Put32(0);
  EXPECT_EQ(Command(PSC_VERSION_TEXT), 1);
  EXPECT_EQ(Text(), "Tarnwick Editor V8.42");
  // The page count measured on the screen when the block holds no DC.
  PutDc(nullptr);
  EXPECT_EQ(Command(PSC_PAGE_COUNT), 1);
  EXPECT_GE(Get32(), 1);
  // Fitting the wrap column to the paper changes the window's only while the scope lasts.
  const int32_t wrap = instance->config.live.fields.config.WrapColumn;
  Set(201, 300);
  PutDc(nullptr, 1);
  EXPECT_EQ(Command(PSC_FIT), 1);
  EXPECT_NE(instance->config.live.fields.config.WrapColumn, wrap) << "fitted to 300 units";
  EXPECT_EQ(Get(PSC_WRAP_COLUMN), wrap) << "the scope's copy keeps the window's own";
  Put32(0);
  ASSERT_EQ(Command(PSC_SCOPE), 1);
  EXPECT_EQ(instance->config.live.fields.config.WrapColumn, wrap) << "given back at the scope's end";
  // The answer is 1 for a wrong name too, so only the service pointer tells whether the object was
  // freed.
  EXPECT_EQ(Ask(PSC_DESTROY, id + 1), 1);
  EXPECT_NE(instance->printing.service, nullptr) << "another object's name frees nothing";
  EXPECT_EQ(Ask(PSC_DESTROY, id), 1);
  // A block of 8 bytes: the path is cut to 7 bytes and stays terminated.
  HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  // Possible only because the first object is gone. No request carries a length, so the limit has
  // to come from the block itself: 7 bytes of the path and the final null fill its 8.
  id = Ask(PSC_CREATE, reinterpret_cast<LPARAM>(small));
  ASSERT_NE(id, 0);
  EXPECT_EQ(Ask(PSC_DOCUMENT_PATH, id), 1);
  const char* p = static_cast<const char*>(GlobalLock(small));
  EXPECT_EQ(std::string(p), path.substr(0, 7));
  GlobalUnlock(small);
  // The object goes before its block is freed, as in the preview's own order.
  EXPECT_EQ(Ask(PSC_DESTROY, id), 1);
  GlobalFree(small);
}

TEST_F(PrintWindow, AsOnScreenPagesTakeThePaperColours) {
  // The normal text of the screen in red: colour mode 0 keeps it, mode 2 prints black.
  instance->config.live.fields.config.Colors[0].text = RGB(255, 0, 0);
  // The red is in place before the scope opens, so it counts among the window's own colours that
  // the scope's end must bring back.
  ResolveColorTable(&instance->config);
  OpenScope();
  Set(231, 1);
  const int width = 800, height = 600;
  // Draws page 1 in the given colour mode and counts its pixels: the red ones are returned, the
  // black ones go to `black`.
  auto redPixels = [&](int mode, int* black) {
    Set(233, mode);
    Set(PSC_SET_PAGE, 1);
    // A new canvas for each call, so that no pixel of the mode drawn before is counted. Its size
    // is that of the page set in OpenScope.
    MemoryCanvas canvas(width, height);
    PutDc(canvas.dc);
    EXPECT_EQ(Command(PSC_DRAW_PAGE), 1);
    EXPECT_EQ(Get32(), 1);
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so width x height words hold the whole picture.
    info.bmiHeader.biBitCount = 32;
    SelectObject(canvas.dc, canvas.old);  // the bitmap is read while no DC holds it
    GetDIBits(canvas.dc, canvas.bitmap, 0, height, px.data(), &info, DIB_RGB_COLORS);
    // Selected again so that the canvas is cleaned up in the state in which it was made.
    SelectObject(canvas.dc, canvas.bitmap);
    int red = 0;
    *black = 0;
    for (uint32_t p : px) {
      uint32_t c = p & 0xFFFFFF;
      // A DIB pixel has red in its high colour byte, the reverse of RGB(): the text's RGB(255, 0,
      // 0) is 0x0000FF, but its pixel is 0xFF0000. The limits of 200 and 60 also take slightly
      // blended edges of the letters.
      if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60) ++red;
      if (c == 0) ++*black;
    }
    return red;
  };
  int black = 0;
  EXPECT_GT(redPixels(0, &black), 50) << "as on screen: the red text";
  EXPECT_EQ(redPixels(2, &black), 0) << "colour mode 2: nothing but black on white";
  // Without this a blank page would pass too, as it has no red pixel either.
  EXPECT_GT(black, 50) << "... and the text is there, in black";
  Put32(0);
  ASSERT_EQ(Command(PSC_SCOPE), 1);
  EXPECT_EQ(instance->config.live.fields.config.Colors[0].text, static_cast<uint32_t>(RGB(255, 0, 0)))
      << "the window's colours are its own again";
  EXPECT_EQ(Ask(PSC_DESTROY, id), 1);
}

TEST_F(PrintWindow, ServiceRefusesWhoIsNoClient) {
  // The frame's own thread outside a preview dialog: not a call of the component.
  EXPECT_EQ(SendMessageW(Frame(), WMX_PRINT_SERVICE, PSC_EDITOR_VERSION, 0), 0);
  // A process that is not an editor of this installation.
  SetEditorProgramPathForTest(L"C:\\nowhere\\Vessa.exe");
  EXPECT_EQ(RunSender(L"editor", Frame(), WMX_PRINT_SERVICE, PSC_EDITOR_VERSION, 0), 0u);
  EXPECT_EQ(RunSender(L"plain", Frame(), WMX_PRINT_SERVICE, PSC_EDITOR_VERSION, 0), 0u);
  // An editor of this program file is answered; global memory of another process is no block.
  // (The window finds the senders through a window table: a block of the test's own.)
  std::vector<uint8_t> table(sizeof(TarnwickShareMem2ex));
  TarnwickShareMem2ex* linked = instance->shared.link.view;
  // Put in only when the window has no table of its own. The pointer has to be given back before
  // `table` goes out of scope, so the checks up to there are EXPECTs: a failing ASSERT would skip
  // the restoring.
  if (!linked) instance->shared.link.view = reinterpret_cast<TarnwickShareMem2ex*>(table.data());
  std::wstring child = BinFolder() + L"\\WindowSenderChild.exe";
  // Now the child's own file counts as the editor program, and the same request that was refused
  // above is answered.
  SetEditorProgramPathForTest(child.c_str());
  EXPECT_EQ(RunSender(L"editor", Frame(), WMX_PRINT_SERVICE, PSC_EDITOR_VERSION, 0), 842u);
  // The sender is accepted here, so the 0 is about the block: 0x1234 is not global memory of this
  // process.
  EXPECT_EQ(RunSender(L"editor", Frame(), WMX_PRINT_SERVICE, PSC_CREATE, 0x1234), 0u);
  EXPECT_EQ(instance->printing.service, nullptr);
  SetEditorProgramPathForTest(nullptr);
  instance->shared.link.view = linked;
}

// --- the batch print's turn -----------------------------------------------------------------

struct Holder {
  HANDLE ready = nullptr, release = nullptr;
  PROCESS_INFORMATION pi = {};
  bool Start() {
    // The process id in the names keeps test runs at the same time from setting each other's
    // events.
    std::wstring tag = std::to_wstring(GetCurrentProcessId());
    std::wstring readyName = L"TwPrintHolderReady" + tag, releaseName = L"TwPrintHolderRelease" + tag;
    // Both events exist before the child starts, because it only opens them by name. They are
    // manual-reset, so `release` stays set once set and setting it again changes nothing.
    ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    release = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    std::wstring line = L"\"" + BinFolder() + L"\\PrintBatchHolder.exe\" " + readyName + L" " + releaseName;
    STARTUPINFOW si = {sizeof si};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // Waiting on the process as well ends the wait at once when the child exits without taking the
    // turn; that gives index 1 and so false.
    HANDLE both[2] = {ready, pi.hProcess};
    return WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
  }
  // Also right after a failed Start, when some handles are still null. The child must be told to
  // let go before it is waited for, and its end is awaited so that it no longer holds the mutex
  // when the next test runs.
  ~Holder() {
    if (release) SetEvent(release);
    if (pi.hProcess) {
      WaitForSingleObject(pi.hProcess, 30000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    if (ready) CloseHandle(ready);
    if (release) CloseHandle(release);
  }
};

TEST(BatchPrintTurn, AHeldTurnIsWaitedForWithABound) {
  Holder holder;
  ASSERT_TRUE(holder.Start()) << "the holder took the batch's turn";
  // Giving up: the user says not to wait longer.
  BatchPrintState given = {};
  int asked = 0;
  // The comma expression counts the call and answers 0, which means not to wait longer.
  EXPECT_EQ(BeginBatchPrint(&given, 300, [](void* c, int) { return ++*static_cast<int*>(c), 0; }, &asked), 0);
  EXPECT_EQ(asked, 1) << "asked once, when the bound passed";
  EXPECT_EQ(given.mutex, nullptr);
  EndBatchPrint(&given);
  // No one to ask: the wait is given up as well, never endless.
  BatchPrintState alone = {};
  EXPECT_EQ(BeginBatchPrint(&alone, 300, nullptr, nullptr), 0);
  EndBatchPrint(&alone);
  // Waiting on: the turn comes once the holder lets go.
  struct Waiting {
    // Borrowed from the holder, which closes it; `holder` outlives this struct's use.
    HANDLE release;
    int asked;
  } waiting = {holder.release, 0};
  BatchPrintState patient = {};
  // The answer 1 asks for another wait. The callback sets the release event first, so the turn can
  // come only after the bound has passed once.
  EXPECT_EQ(BeginBatchPrint(&patient, 300,
                            [](void* c, int) {
                              auto* w = static_cast<Waiting*>(c);
                              ++w->asked;
                              SetEvent(w->release);
                              return 1;
                            },
                            &waiting),
            1);
  // Not exactly 1: the holder may need longer than one more bound to let go, and then the question
  // comes again.
  EXPECT_GE(waiting.asked, 1);
  EXPECT_NE(patient.mutex, nullptr) << "the turn is held until the batch ends";
  EndBatchPrint(&patient);
}

}  // namespace
