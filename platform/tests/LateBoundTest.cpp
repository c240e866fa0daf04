/*
 * Tests the run-time binding of system functions: filling a table of procedure pointers from a
 * library, loading system libraries by name, reading a library's version, and the Late wrappers,
 * which answer a fixed failure value while their pointer is unbound. These functions work on
 * process-wide state. The SavedLateState fixture copies the version flags, g_dwTroubleFlags and
 * g_LateUser32Api and restores them in TearDown; g_ThemeApi lies outside it, so tests that change
 * that holder deal with it themselves. The last test starts child processes through RunChild and
 * reads the answer from their exit codes.
 */
#include "platform/LateBound.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ShellServices.h"
#include "platform/tests/ChildRunner.h"

namespace {

TEST(BindProcTable, MissingNamesAreNullAndReported) {
  // The slots start non-null, so finding nothing null afterwards proves that a failed look-up
  // overwrites the slot instead of leaving the old value.
  FARPROC tick = reinterpret_cast<FARPROC>(1), nothing = reinterpret_cast<FARPROC>(1);
  // A pair of nulls ends the table. The result counts the names not found: one of the two here, so
  // 1.
  const BindEntry table[] = {{&tick, "GetTickCount"}, {&nothing, "TwNoSuchExportAnywhere"}, {nullptr, nullptr}};
  EXPECT_EQ(BindProcTable(GetModuleHandleA("kernel32.dll"), table), 1);
  EXPECT_NE(tick, nullptr);
  EXPECT_EQ(nothing, nullptr);

  const BindEntry present[] = {{&tick, "GetTickCount"}, {nullptr, nullptr}};
  EXPECT_EQ(BindProcTable(GetModuleHandleA("kernel32.dll"), present), 0);
  // With a null module each name counts as missing, and tick, bound by the call before, is cleared
  // again.
  EXPECT_EQ(BindProcTable(nullptr, present), 1);
  EXPECT_EQ(tick, nullptr);
}

TEST(LoadSystemLibrary, SystemFolderOrLoadedCopyOnly) {
  HMODULE kernel = LoadSystemLibrary("kernel32.dll");
  EXPECT_EQ(kernel, GetModuleHandleA("kernel32.dll"));
  HMODULE wininet = LoadSystemLibrary("wininet.dll");
  EXPECT_NE(wininet, nullptr);
  if (wininet) FreeLibrary(wininet);
  if (kernel) FreeLibrary(kernel);
  // A copy of a program in the current folder is not found by a bare name.
  std::wstring folder = MakeScratchFolder(L"twplant");
  std::wstring planted = folder + L"twplanted.dll";
  ASSERT_TRUE(CopyFileW(ChildExePath().c_str(), planted.c_str(), FALSE));
  WCHAR old[MAX_PATH];
  // The current folder belongs to the whole process and Windows cannot remove it while it is in
  // use, so it is put back before RemoveScratchFolder runs.
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(folder.c_str());
  EXPECT_EQ(LoadSystemLibrary("twplanted.dll"), nullptr);
  SetCurrentDirectoryW(old);
  EXPECT_EQ(LoadSystemLibrary(""), nullptr);
  RemoveScratchFolder(folder);
}

TEST(GetDllVersion, ZeroWithoutLibraryOrExport) {
  EXPECT_EQ(GetDllVersion("twnosuchlibrary.dll"), 0u);
  EXPECT_EQ(GetDllVersion("kernel32.dll"), 0u);  // has no DllGetVersion
  EXPECT_GT(GetDllVersion("comctl32.dll"), 0x40000u);
  EXPECT_EQ(InitOsVersionFlags(), g_dwComctlVersion);
}

// Restores the version flags and holders a test changed.
struct SavedLateState : ::testing::Test {
  // These initializers run when the fixture object is built, before the test body, so they hold
  // the values from before the test.
  int vista = g_fVistaOrLater, win7 = g_fWin7OrLater;
  DWORD trouble = g_dwTroubleFlags;
  LateUser32Api user32 = g_LateUser32Api;
  // Runs even when a fatal assertion leaves the test body early, so later tests still see the
  // restored state.
  void TearDown() override {
    g_fVistaOrLater = vista;
    g_fWin7OrLater = win7;
    g_dwTroubleFlags = trouble;
    g_LateUser32Api = user32;
  }
};

// Returning TRUE keeps the enumeration going; FALSE would stop it after the first monitor. data
// carries the address of the caller's counter.
BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return TRUE;
}

TEST_F(SavedLateState, TroubleFlagKeepsUser32Unbound) {
  POINT origin = {0, 0};
  RECT rect = {0, 0, 10, 10};
  int monitors = 0;
  g_dwTroubleFlags = 0;
  InitLateUser32Api();
  EXPECT_NE(LateMonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY), nullptr);
  EXPECT_TRUE(LateEnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&monitors)));
  EXPECT_GE(monitors, 1);
  EXPECT_EQ(g_LateUser32Api.setLayeredWindowAttributes, nullptr);  // bound on first use only

  // The holder still has the pointers bound above. Without this clearing the wrappers could go on
  // working, and the test would not show what the flag does to InitLateUser32Api.
  memset(&g_LateUser32Api, 0, sizeof g_LateUser32Api);
  g_dwTroubleFlags = 0x200;
  InitLateUser32Api();
  MONITORINFO info = {sizeof info};
  CPINFOEXA cp;
  FLASHWINFO flash = {sizeof flash};
  EXPECT_EQ(LateMonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY), nullptr);
  EXPECT_EQ(LateMonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), nullptr);
  EXPECT_EQ(LateMonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), nullptr);
  EXPECT_FALSE(LateEnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&monitors)));
  EXPECT_FALSE(LateGetMonitorInfo(nullptr, &info));
  EXPECT_FALSE(LateFlashWindowEx(&flash));
  EXPECT_FALSE(LateGetCPInfoEx(932, 0, &cp));
}

TEST_F(SavedLateState, CompositionIsGatedByVersion) {
  HMODULE dwm = g_ThemeApi.dwmLibrary;
  ThemeApiInit();  // clears the composition entries
  // Starting from a null handle makes a load visible: the field stays null while the version flags
  // are 0 and is filled by the first permitted call.
  g_ThemeApi.dwmLibrary = nullptr;
  g_fVistaOrLater = 0;
  g_fWin7OrLater = 0;
  BOOL enabled = TRUE;
  POINT at = {0, 0};
  EXPECT_EQ(LateDwmIsCompositionEnabled(&enabled), E_FAIL);
  EXPECT_EQ(LateDwmSetWindowAttribute(nullptr, 0, nullptr, 0), E_FAIL);
  EXPECT_EQ(LateDwmSetIconicThumbnail(nullptr, nullptr, 0), E_FAIL);
  EXPECT_EQ(LateDwmSetIconicLivePreviewBitmap(nullptr, nullptr, &at, 0), E_FAIL);
  EXPECT_EQ(LateDwmInvalidateIconicBitmaps(nullptr), E_FAIL);
  EXPECT_EQ(g_ThemeApi.dwmLibrary, nullptr) << "an old system never loads dwmapi.dll";
  EXPECT_FALSE(LateAddClipboardFormatListener(GetDesktopWindow()));
  EXPECT_FALSE(LateRemoveClipboardFormatListener(GetDesktopWindow()));

  g_fVistaOrLater = 1;  // Vista: composition query yes, iconic thumbnails no
  // E_FAIL is the wrapper's own refusal, so another result shows that the gate was passed. The
  // value of enabled depends on the machine and is not checked.
  EXPECT_NE(LateDwmIsCompositionEnabled(&enabled), E_FAIL);
  EXPECT_NE(g_ThemeApi.dwmLibrary, nullptr);
  // g_fWin7OrLater is still 0, so the thumbnail call is refused and its pointer stays null
  // although the library is now loaded.
  EXPECT_EQ(LateDwmSetIconicThumbnail(nullptr, nullptr, 0), E_FAIL);
  EXPECT_EQ(g_ThemeApi.dwmSetIconicThumbnail, nullptr);
  if (dwm && g_ThemeApi.dwmLibrary != dwm) FreeLibrary(dwm);
}

TEST(ThemeWrappers, UnboundAnswerTheirFixedValues) {
  ThemeApi saved = g_ThemeApi;
  memset(static_cast<void*>(&g_ThemeApi), 0, sizeof g_ThemeApi);
  RECT r = {0, 0, 1, 1};
  EXPECT_EQ(LateSetWindowTheme(nullptr, L"", L""), E_FAIL);
  EXPECT_EQ(LateEnableThemeDialogTexture(nullptr, 0), E_FAIL);
  EXPECT_FALSE(LateIsThemeActive());
  EXPECT_EQ(LateOpenThemeData(nullptr, L"TREEVIEW"), nullptr);
  EXPECT_EQ(LateCloseThemeData(nullptr), E_FAIL);
  EXPECT_EQ(LateDrawThemeBackground(nullptr, nullptr, 0, 0, &r, nullptr), E_FAIL);
  EXPECT_EQ(LateDrawThemeEdge(nullptr, nullptr, 0, 0, &r, 0, 0, nullptr), E_FAIL);
  // After this raw copy both objects hold the same library handles, so saved must be zeroed before
  // it goes out of scope.
  memcpy(static_cast<void*>(&g_ThemeApi), &saved, sizeof saved);
  memset(static_cast<void*>(&saved), 0, sizeof saved);  // the copy must not free the libraries
}

TEST(GetParentProcessId, ReportsTheStarterUnlessItIsTheLauncher) {
  std::wstring child = ChildExePath();
  EXPECT_EQ(RunChild(child, L"parent"), GetCurrentProcessId());

  // Started through a program named like the launcher: no parent is reported.
  std::wstring folder = MakeScratchFolder(L"twparent");
  std::wstring launcher = folder + L"VESSA.exe";
  ASSERT_TRUE(CopyFileW(child.c_str(), launcher.c_str(), FALSE));
  // Two processes run here: the launcher copy starts itself again with "parent" and passes that
  // exit code on. The 0 therefore comes from the inner process, whose parent is the launcher copy.
  EXPECT_EQ(RunChild(launcher, L"spawn parent"), 0u);
  // The same program under another name is an ordinary parent.
  std::wstring other = folder + L"other.exe";
  ASSERT_TRUE(CopyFileW(child.c_str(), other.c_str(), FALSE));
  // The chain is the same, but the inner process now reports the id of the outer other.exe, which
  // is neither 0 nor the id of this test process.
  DWORD viaOther = RunChild(other, L"spawn parent");
  EXPECT_NE(viaOther, 0u);
  EXPECT_NE(viaOther, GetCurrentProcessId());
  RemoveScratchFolder(folder);
}

}  // namespace
