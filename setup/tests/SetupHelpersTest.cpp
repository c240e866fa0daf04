// The setup's helpers and its table of narrow or wide system calls: registry values
// through the table (tests/CodePage1252.sh reads them under another code page), string
// resources cut whole, the key-tree delete, the path and case helpers, and the wide forms'
// windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "platform/InternalText.h"
#include "setup/tests/SetupTestIds.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

// What the tests write to the registry lies below this key, so one tree delete clears it. SetUp
// and the key-tree test spell the same path as narrow literals; change them together.
const wchar_t kTestRoot[] = L"Software\\TarnwickSetupTests";

// Every test starts narrow, with the settings root below the test's own key.
class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fSetupWideApi = 0;
    SwitchApiToNarrow();
    // The whole structure is saved before its path is changed, and TearDown puts it back, so tests
    // outside this fixture keep the real places.
    saved = g_SetupPlaces;
    strcpy(g_SetupPlaces.settingsRootPath, "Software\\TarnwickSetupTests\\Root\\");
  }
  // Runs even when an ASSERT ended the case early, so neither the wide table nor leftover keys
  // reach the next case.
  void TearDown() override {
    g_SetupPlaces = saved;
    g_fSetupWideApi = 0;
    SwitchApiToNarrow();
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
  }
  // The flag is set first: SwitchApiToWide leaves the table narrow while the flag is 0, as
  // SwitchToWideNeedsTheFlag shows.
  static void Wide() {
    g_fSetupWideApi = 1;
    SwitchApiToWide();
  }
  SETUP_PLACES saved;
};

// WinMain reckons four bytes for a UTF-16 unit; by that measure the buffer holds at most 255 units
// and the terminator (255 * 4 + 1 = 1021).
std::string Internal(const wchar_t* text) {
  char out[1024];
  WideToInternalZ(out, text);
  return out;
}

// SetUp has cleared the flag, so the first switch must leave the system's narrow functions in the
// table. Only after Wide() do the entries point to the converting functions.
TEST_F(Setup, SwitchToWideNeedsTheFlag) {
  SwitchApiToWide();
  EXPECT_EQ(reinterpret_cast<void*>(LoadStringA), reinterpret_cast<void*>(SetupApi.LoadString));
  EXPECT_EQ(reinterpret_cast<void*>(RegQueryValueExA), reinterpret_cast<void*>(SetupApi.RegQueryValueEx));
  Wide();
  EXPECT_EQ(reinterpret_cast<void*>(LoadStringText), reinterpret_cast<void*>(SetupApi.LoadString));
  EXPECT_EQ(reinterpret_cast<void*>(RegQueryValueExText), reinterpret_cast<void*>(SetupApi.RegQueryValueEx));
  EXPECT_EQ(reinterpret_cast<void*>(PropertySheetText), reinterpret_cast<void*>(SetupApi.PropertySheet));
}

// --- registry values ------------------------------------------------------------------------

TEST_F(Setup, SettingValuesThroughEitherTable) {
  // The narrow round comes first, as Wide() lasts until TearDown. Each round ends by deleting the
  // test key, so the next one again meets a missing "Pane" key.
  for (int wide : {0, 1}) {
    SCOPED_TRACE(wide);
    if (wide) Wide();
    // With 0 as second argument a missing key is not created and null comes back; with 1 it is
    // made.
    EXPECT_EQ(nullptr, OpenSetupSettingsKey("Pane", 0));
    HKEY key = OpenSetupSettingsKey("Pane", 1);
    ASSERT_NE(nullptr, key);
    // The kanji are in code page 932 but the accented letter is not, so the internal text has to
    // carry that letter in its escape form.
    std::string text = Internal(L"\u65e5\u672c\u8a9e caf\u00e9");
    EXPECT_EQ(1, SetupWriteSettingText(key, "Name", text.c_str()));
    EXPECT_EQ(1, SetupWriteSettingInt(key, "Count", -7));
    // Written past the table as REG_SZ, 3 bytes being two digits and the terminator. The integer
    // read below must still give 42, so numbers kept as text are accepted.
    RegSetValueExA(key, "Digits", 0, REG_SZ, reinterpret_cast<const BYTE*>("42"), 3);
    char buffer[64];
    SetupReadSettingText(key, "Name", buffer, sizeof buffer);
    EXPECT_EQ(text, std::string(buffer));
    // Only the wide table stores the character the code page lacks as itself.
    wchar_t stored[32] = L"";
    DWORD bytes = sizeof stored;
    RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &bytes);
    // Read with the system's wide call, which shows what is really stored: in the narrow round the
    // texts must differ, in the wide round they must be equal.
    EXPECT_EQ(wide != 0, std::wstring(L"\u65e5\u672c\u8a9e caf\u00e9") == stored);
    // The buffer still holds the text read before, so an empty result shows that a missing value
    // clears it and leaves no stale text.
    SetupReadSettingText(key, "Missing", buffer, sizeof buffer);
    EXPECT_STREQ("", buffer);
    SetupReadSettingText(key, "Count", buffer, sizeof buffer);   // not text
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(-7, SetupReadSettingInt(key, "Count", 5));
    EXPECT_EQ(42, SetupReadSettingInt(key, "Digits", 5));
    EXPECT_EQ(5, SetupReadSettingInt(key, "Missing", 5));
    // A null key reads as the default and refuses the write with 0, so the result of a failed open
    // can be passed on.
    EXPECT_EQ(5, SetupReadSettingInt(nullptr, "Count", 5));
    EXPECT_EQ(0, SetupWriteSettingInt(nullptr, "Count", 1));
    RegCloseKey(key);
    HKEY root = OpenSetupSettingsKey(nullptr, 0);   // the root without its last backslash
    ASSERT_NE(nullptr, root);
    HKEY pane;
    // That "Pane" opens below the returned key proves it is the settings root itself.
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, "Pane", 0, KEY_READ, &pane));
    RegCloseKey(pane);
    RegCloseKey(root);
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
  }
}

TEST_F(Setup, WideTextReadIsCutAtTheBuffer) {
  Wide();
  HKEY key = OpenSetupSettingsKey(nullptr, 1);
  ASSERT_NE(nullptr, key);
  std::wstring value;
  for (int i = 0; i < 500; ++i) value += L"\u3042";   // 1000 bytes in code page 932
  // The size is in bytes and includes the terminator: 501 units make 1002.
  RegSetValueExW(key, L"Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 (DWORD)(value.size() + 1) * 2);
  struct {
    DWORD capacity;
    LONG result;
    // For the exact fit, 500 characters of two bytes give 1000 bytes of text, and the terminator
    // brings the capacity to 1001. One byte less must already report ERROR_MORE_DATA.
    size_t kept;
  } cases[] = {{1001, ERROR_SUCCESS, 1000}, {1000, ERROR_MORE_DATA, 998}, {8, ERROR_MORE_DATA, 6}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Filled with 'x' so that strlen finds an end only where the read itself wrote the terminator.
    std::vector<char> data(c.capacity + 4, 'x');
    DWORD type = 0, size = c.capacity;
    // The narrow read of a buffer too small fails first: its result stands.
    LONG r = RegQueryValueExText(key, "Long", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(ERROR_SUCCESS, r);
      EXPECT_EQ(c.kept, strlen(data.data()));
      // The size reported is that of the converted text with its terminator, not the 1002 bytes
      // the registry holds.
      EXPECT_EQ(1001u, size);
    } else {
      EXPECT_EQ(ERROR_MORE_DATA, r);
    }
  }
  RegCloseKey(key);
}

TEST_F(Setup, BinaryValues) {
  HKEY key = OpenSetupSettingsKey(nullptr, 1);
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(1, RegSetBinaryValue(key, "Block", "ABCDEFGH", 8));
  EXPECT_EQ(8u, RegGetValueSize(key, "Block"));
  EXPECT_EQ(0u, RegGetValueSize(key, "Missing"));
  // One byte more than is read, and zeroed, so the four bytes compare as a string.
  char four[5] = "";
  // A stored value of 8 bytes read into 4 still counts as success and gives its first part.
  EXPECT_EQ(1, RegGetBinaryValue(key, "Block", four, 4));   // longer than the buffer
  EXPECT_STREQ("ABCD", four);
  EXPECT_EQ(0, RegGetBinaryValue(key, "Missing", four, 4));
  EXPECT_EQ(0, RegSetBinaryValue(nullptr, "Block", "x", 1));
  // The rows build on one another. "xy" replaces the first two of "ABCDEFGH" and keeps the other
  // six; ten bytes then cover the whole value and lengthen it to 10; an empty merge changes
  // nothing and still answers 1.
  struct {
    const char* data;
    DWORD n;
    const char* stored;
    DWORD size;
  } merges[] = {{"xy", 2, "xyCDEFGH", 8}, {"123456789A", 10, "123456789A", 10}, {"", 0, "123456789A", 10}};
  for (auto& m : merges) {
    SCOPED_TRACE(m.data);
    EXPECT_EQ(1, RegMergeBinaryValue(key, "Block", m.data, m.n));
    char stored[16] = "";
    DWORD size = sizeof stored;
    RegQueryValueExA(key, "Block", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size);
    EXPECT_EQ(m.size, size);
    // Built with the size because the stored bytes have no terminator.
    EXPECT_EQ(std::string(m.stored), std::string(stored, size));
  }
  // Merging into a value that does not exist creates it with just the given bytes.
  EXPECT_EQ(1, RegMergeBinaryValue(key, "Fresh", "ab", 2));
  EXPECT_EQ(2u, RegGetValueSize(key, "Fresh"));
  RegCloseKey(key);
}

// --- the key tree -----------------------------------------------------------------------------

// A subkey whose name code page 932 cannot hold comes back from the narrow enumeration as
// a name that opens nothing: the walk steps over it and deletes the others.
TEST_F(Setup, DeleteKeyTreeStepsOverWhatItCannotDelete) {
  HKEY root;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TarnwickSetupTests\\Tree", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &root, nullptr));
  // Creating a nested name also makes the keys above it. The name that cannot be held starts with
  // "0" and so sorts ahead of the others: a walk that kept asking for the first subkey would meet
  // it again and never reach "a".
  for (const wchar_t* name : {L"0\ud55c\\inner", L"a", L"a\\deep\\deeper", L"c", L"d\\e"}) {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegCloseKey(k);
  }
  RegCloseKey(root);

  // The root cannot go while one subkey remains, so the result must report a failure although the
  // other subkeys were deleted.
  EXPECT_NE(ERROR_SUCCESS, DeleteKeyTree(HKEY_CURRENT_USER, "Software\\TarnwickSetupTests\\Tree", 0));
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\TarnwickSetupTests\\Tree", 0, KEY_READ, &root));
  std::vector<std::wstring> left;
  wchar_t name[257];
  for (DWORD i = 0; RegEnumKeyW(root, i, name, 257) == ERROR_SUCCESS; ++i) left.push_back(name);
  RegCloseKey(root);
  EXPECT_EQ(std::vector<std::wstring>{L"0\ud55c"}, left);
}

// --- text helpers ---------------------------------------------------------------------------

TEST(SetupText, Backslashes) {
  // Each row gives the answer and the text for both helpers; the answer is 1 only when the path
  // changed. In 0x95 0x5C the second byte belongs to a double-byte character, so testing the last
  // byte alone would take it for a backslash. Of two trailing backslashes only one is cut.
  struct {
    const char* path;
    int appended;
    const char* afterAppend;
    int cut;
    const char* afterCut;
  } cases[] = {
      {"", 0, "", 0, ""},
      {"C:\\", 0, "C:\\", 1, "C:"},
      {"C:\\dir", 1, "C:\\dir\\", 0, "C:\\dir"},
      {"C:\\\x95\x5C", 1, "C:\\\x95\x5C\\", 0, "C:\\\x95\x5C"},        // ends with a double-byte 0x5C
      {"\x95\x5C\\", 0, "\x95\x5C\\", 1, "\x95\x5C"},
      {"a\\\\", 0, "a\\\\", 1, "a\\"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    char path[64];
    strcpy(path, c.path);
    EXPECT_EQ(c.appended, AppendBackslash(path));
    EXPECT_STREQ(c.afterAppend, path);
    // Copied afresh, since AppendBackslash has changed the path in place.
    strcpy(path, c.path);
    EXPECT_EQ(c.cut, CutTrailingBackslash(path));
    EXPECT_STREQ(c.afterCut, path);
  }
}

TEST(SetupText, CaseOfAsciiLetters) {
  // Trail bytes can have the values of ASCII letters, as 0x41 after 0x83, and changing them would
  // make another character. In the last row a lead byte stands before the terminator, which must
  // not be stepped over as its trail byte.
  struct {
    const char* text;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Tarn.EXE", "tarn.exe", "TARN.EXE"},
      {"\x83\x41" "Ab", "\x83\x41" "ab", "\x83\x41" "AB"},        // trail byte 'A' stays
      {"a\x82\x61z", "a\x82\x61z", "A\x82\x61Z"},                  // trail byte 'a' stays
      {"\xE0\x5A" "Q", "\xE0\x5A" "q", "\xE0\x5A" "Q"},
      {"x\x81", "x\x81", "X\x81"},                                  // a lead byte at the end
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    char text[32];
    strcpy(text, c.text);
    LowerCaseAscii(text);
    EXPECT_STREQ(c.lower, text);
    strcpy(text, c.text);
    UpperCaseAscii(text);
    EXPECT_STREQ(c.upper, text);
  }
}

TEST_F(Setup, StringResourcesAreCutWhole) {
  for (int wide : {0, 1}) {
    SCOPED_TRACE(wide);
    if (wide) Wide();
    EXPECT_STREQ("Vessa", LoadResString(IDS_SETUP_TEST_NAME));
    char* first = LoadResString(IDS_SETUP_TEST_LONG);
    // Loaded while the first text is still in use; with one shared buffer this call would
    // overwrite it.
    char* second = LoadResString2(IDS_SETUP_TEST_NAME);
    EXPECT_NE(first, second);   // each function keeps its own buffer
    // "AB" and 100 kana of two bytes: 199 bytes would split the 99th.
    std::string expected = "AB";
    // The two letters and 98 kana make 2 + 98 * 2 = 198 bytes, the longest text that ends on a
    // whole character.
    for (int i = 0; i < 98; ++i) expected += "\x82\xA0";
    if (wide) EXPECT_EQ(expected, std::string(first));
    else EXPECT_GE(strlen(first), 198u);   // the system's narrow cut
    EXPECT_STREQ("Vessa", second);
    EXPECT_STREQ("", LoadResString(IDS_SETUP_TEST_MISSING));
  }
}

// --- windows --------------------------------------------------------------------------------

TEST(SetupWindow, CenterOnScreen) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 3, 5, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  CenterWindowOnScreen(window);
  RECT r;
  GetWindowRect(window, &r);
  // Integer division, as in the helper: on a screen 1024 wide the left edge is (1024 - 200) / 2 =
  // 412. The start position 3, 5 must have no influence.
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 200) / 2, r.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 100) / 2, r.top);
  EXPECT_EQ(200, r.right - r.left);
  DestroyWindow(window);
}

// Ends the dialog during WM_INITDIALOG, so no one has to answer it. The result tells which form
// created the window: 2 for Unicode, 1 for narrow.
INT_PTR CALLBACK AnswerUnicode(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  EndDialog(dialog, IsWindowUnicode(dialog) ? 2 : 1);
  return TRUE;
}

// Templates are given both by number and by name: the wide form must convert a name but pass a
// number through, because a pointer made by MAKEINTRESOURCE is not text.
TEST_F(Setup, DialogBoxTakesTheFormOfTheTable) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_EQ(1, SetupApi.DialogBoxNoInit(self, MAKEINTRESOURCEA(IDD_SETUP_TEST_BOX), nullptr, AnswerUnicode));
  EXPECT_EQ(1, SetupApi.DialogBoxNoInit(self, "NAMEDBOX", nullptr, AnswerUnicode));
  Wide();
  EXPECT_EQ(2, SetupApi.DialogBoxNoInit(self, MAKEINTRESOURCEA(IDD_SETUP_TEST_BOX), nullptr, AnswerUnicode));
  EXPECT_EQ(2, SetupApi.DialogBoxNoInit(self, "NAMEDBOX", nullptr, AnswerUnicode));
}

INT_PTR CALLBACK QuietPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(Setup, PropertySheetTextConvertsCaptionAndTitles) {
  Wide();
  std::string caption = Internal(L"\u30bb\u30c3\u30c8\u30a2\u30c3\u30d7");
  std::string title0 = Internal(L"\u9801 caf\u00e9"), title1 = "Plain";
  PROPSHEETPAGEA pages[2] = {};
  const char* titles[2] = {title0.c_str(), title1.c_str()};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    pages[i].dwFlags = PSP_USETITLE;
    pages[i].hInstance = GetModuleHandleW(nullptr);
    pages[i].pszTemplate = i ? "NAMEDPAGE" : MAKEINTRESOURCEA(IDD_SETUP_TEST_PAGE);
    pages[i].pfnDlgProc = QuietPage;
    pages[i].pszTitle = titles[i];
  }
  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  // A modeless sheet returns its window handle at once, so the test can look into it without
  // running a message loop.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
  header.hInstance = GetModuleHandleW(nullptr);
  header.pszCaption = caption.c_str();
  header.nPages = 2;
  header.ppsp = pages;
  HWND sheet = reinterpret_cast<HWND>(SetupApi.PropertySheet(&header));
  ASSERT_NE(nullptr, sheet);
  EXPECT_TRUE(IsWindowUnicode(sheet));
  wchar_t text[64] = L"";
  GetWindowTextW(sheet, text, 64);
  EXPECT_NE(nullptr, wcsstr(text, L"\u30bb\u30c3\u30c8\u30a2\u30c3\u30d7")) << text;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  ASSERT_NE(nullptr, tabs);
  const wchar_t* expected[2] = {L"\u9801 caf\u00e9", L"Plain"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    text[0] = 0;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(expected[i], text);
  }
  DestroyWindow(sheet);
  // The caller's records are as they were.
  EXPECT_EQ(caption.c_str(), header.pszCaption);
  // Pointers are compared here, not texts: the converted caption and titles must live in copies,
  // while the caller's records still point to its own strings.
  EXPECT_EQ(pages, header.ppsp);
  EXPECT_EQ(titles[0], pages[0].pszTitle);
  EXPECT_EQ(sizeof(PROPSHEETPAGEA), pages[1].dwSize);
}

// Drawn through the wide form, an escape char is the character it stands for.
TEST(SetupWindow, ExtTextOutTextDrawsTheCharacters) {
  HDC screen = GetDC(nullptr);
  // Draws into a white bitmap of fixed size and returns its pixels, so two ways of drawing can be
  // compared exactly.
  auto draw = [&](auto paint) {
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 30);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 120, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(dc);
    // GetDIBits requires that the bitmap is not selected into a context, and a selected bitmap
    // cannot be deleted.
    SelectObject(dc, old);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, 30, 1, 32, BI_RGB};
    std::vector<DWORD> bits(120 * 30);
    GetDIBits(dc, bitmap, 0, 30, bits.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return bits;
  };
  std::string text = Internal(L"Caf\u00e9!");
  // The length counts internal bytes, whereas the system call below counts 5 UTF-16 units.
  auto ours = draw([&](HDC dc) { ExtTextOutText(dc, 2, 2, 0, nullptr, text.c_str(), (UINT)text.size(), nullptr); });
  auto system = draw([](HDC dc) { ExtTextOutW(dc, 2, 2, 0, nullptr, L"Caf\u00e9!", 5, nullptr); });
  // A control with a plain "e": it must differ, or equal pixels would prove nothing about the
  // accent.
  auto other = draw([](HDC dc) { ExtTextOutW(dc, 2, 2, 0, nullptr, L"Cafe!", 5, nullptr); });
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(ours == system);
  EXPECT_FALSE(ours == other);
}

TEST(SetupFiles, SetFileAttributesText) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // The name mixes a kanji with a letter outside code page 932, so only a conversion to UTF-16 can
  // reach this file.
  std::wstring path = std::wstring(folder) + L"\u8a66\u00e9.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  char internal[MAX_PATH * 4];
  WideToInternalZ(internal, path.c_str());
  EXPECT_TRUE(SetFileAttributesText(internal, FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  // Clearing the attribute is also needed for the cleanup, because DeleteFileW refuses a read-only
  // file.
  EXPECT_TRUE(SetFileAttributesText(internal, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

}  // namespace
