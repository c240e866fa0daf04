// Word completion in a real editor: keys typed through the display (xdotool), the popup's
// list read back from its list box, the hint window found by its class, the document read
// back from its file after a save. Sources: the document itself, another editor's document,
// a dictionary file, the shared dictionary section, the clipboard, file names, a tags file
// and the highlight words. The find dialog's box and the toolbar's search box complete too.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/RegistryTable.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"
#include "bars/Toolbar.h"
#include "search/SearchDialogIds.h"
#include "search/GrepStrings.h"
#include "files/FileDialogIds.h"
#include "window/tests/RunningEditor.h"
#include "window/tests/TextProbe.h"

namespace {

constexpr DWORD kBoundMs = 15000;

// AutocompConfig bytes this test sets.
enum {
  AC_AUTO = 2, AC_HINT = 3, AC_DICTIONARY = 4, AC_CURRENT = 6, AC_HIGHLIGHT = 7, AC_TAGS = 8, AC_OTHER_WINDOW = 9, AC_CLIPBOARD = 10,
  AC_FILE_NAMES = 15, AC_SORT = 19, AC_SHARED = 25, AC_PATH = 34
};

// The Env's switches of the dialogs' boxes: pop up while typing, with the list (no hint
// window), after 100 ms.
void WriteBoxSwitches() {
  const uint8_t env[14] = {14, 0, 1, 2, 1, 2, 100, 0, 1, 3, 1, 2, 1, 0};
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingBinary(key, "AutocompEnv", env, sizeof env);
  CloseSettingsKey(key);
}

std::wstring BoxText(HWND box) {
  wchar_t text[256] = {};
  DWORD_PTR n = 0;
  SendMessageTimeoutW(box, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &n);
  return text;
}

struct Completion {
  std::vector<uint8_t> block = std::vector<uint8_t>(36, 0);
  Completion() {
    block[AC_AUTO] = 1;
    block[AC_HINT] = 2;   // the list itself, no hint window
    block[AC_CURRENT] = 1;
  }
  Completion& Set(int at, uint8_t value) {
    block[at] = value;
    return *this;
  }
  Completion& Dictionary(const std::wstring& path) {
    block.resize(AC_PATH);
    for (wchar_t u : path) block.push_back(static_cast<uint8_t>(u)), block.push_back(static_cast<uint8_t>(u >> 8));
    block.push_back(0), block.push_back(0);
    block.push_back(0), block.push_back(0), block.push_back(0);   // the three extra word-character lists
    block[AC_DICTIONARY] = 1;
    return *this;
  }
  void Write() {
    block[0] = static_cast<uint8_t>(block.size());
    block[1] = static_cast<uint8_t>(block.size() >> 8);
    HKEY key = OpenSettingsKey("Default", 1);
    WriteSettingBinary(key, "AutocompConfig", block.data(), static_cast<int>(block.size()));
    CloseSettingsKey(key);
  }
};

std::wstring TempFile(const wchar_t* name, const std::string& text) { return WriteTempFile(name, text.c_str()); }

std::string ReadFileText(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  char buffer[4096];
  DWORD got = 0;
  ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(file);
  return std::string(buffer, got);
}

// The editor's top-level window of the class that is shown now, or null.
HWND ShownWindowOf(DWORD pid, const wchar_t* cls) { return FindWindowOf(pid, cls, 0); }

// The items of the popup's list box (id 100), as the list holds them.
std::vector<std::string> ListItems(HWND popup) {
  std::vector<std::string> items;
  HWND list = GetDlgItem(popup, 100);
  DWORD_PTR count = 0;
  if (!list || !SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return items;
  for (DWORD_PTR i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &n);
    char narrow[1024];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    items.push_back(narrow);
  }
  return items;
}

// Pixels of the window's place on the screen in the colour (the screen as the display shows
// it, not the window's own idea of its contents).
int ScreenPixelsOf(HWND window, COLORREF colour) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(memory, x, y) == colour) ++n;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return n;
}

class CompletionEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareEditorSettings(); }
  void TearDown() override {
    for (auto& e : editors_) e.Close();
    for (const std::wstring& p : files_) DeleteFileW(p.c_str());
    HKEY key = OpenSettingsKey("Default", 1);
    RegistryApi.DeleteValue(key, "AutocompConfig");
    RegistryApi.DeleteValue(key, "HilightWord");
    CloseSettingsKey(key);
    key = OpenSettingsKey("Env", 1);
    RegistryApi.DeleteValue(key, "AutocompEnv");
    RegistryApi.DeleteValue(key, "GrepDlg");
    RegistryApi.DeleteValue(key, "OpenDlg");
    CloseSettingsKey(key);
    DeleteSettingsKey("tarnmbar\\Bar0");
    DeleteSettingsKey("tarnmbar\\General");
  }
  RunningEditor& Open(const wchar_t* name, const std::string& text) {
    files_.push_back(TempFile(name, text));
    editors_.emplace_back();
    RunningEditor& e = editors_.back();
    EXPECT_TRUE(e.Start(files_.back()));
    SetWindowPos(e.frame, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
    EXPECT_TRUE(e.Loaded());
    return e;
  }
  // Waits for the popup (or the hint window) of the editor to show; null when none came.
  HWND WaitShown(RunningEditor& e, const wchar_t* cls) { return FindWindowOf(e.editor.pi.dwProcessId, cls, kBoundMs); }
  bool WaitGone(RunningEditor& e, const wchar_t* cls) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(50))
      if (!ShownWindowOf(e.editor.pi.dwProcessId, cls)) return true;
    return false;
  }
  // Waits for the list to hold exactly want (its first item carries the key hint).
  bool WaitItems(HWND popup, const std::vector<std::string>& want, std::vector<std::string>* got) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(50)) {
      *got = ListItems(popup);
      if (!got->empty() && got->front().find("   (") != std::string::npos) got->front().resize(got->front().find("   ("));
      if (*got == want) return true;
    }
    return false;
  }
  // The document as saved now.
  std::string Saved(RunningEditor& e, size_t index) {
    e.Command(CMD_SAVE);
    return ReadFileText(files_[index]);
  }
  // Waits for the saved document to read want.
  bool SavedReads(RunningEditor& e, size_t index, const std::string& want, std::string* got) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(100))
      if ((*got = Saved(e, index)) == want) return true;
    return false;
  }
  std::string Joined(const std::vector<std::string>& items) {
    std::string all;
    for (auto& i : items) all += i + ",";
    return all;
  }
  std::vector<std::wstring> files_;
  std::list<RunningEditor> editors_;
};

const char kWords[] = "alpha\r\nalphabet\r\nbeta alpine\r\n";

// Typed letters show the nearest words first; the next letter narrows; Down and Enter put
// the chosen word in as one undo step and break no line.
TEST_F(CompletionEditor, TypingShowsNarrowsAndEnterInsertsOneUndoStep) {
  Completion().Write();
  RunningEditor& e = Open(L"tw-complete-enter.txt", kWords);
  e.Command(CMD_BOTTOM_OF_FILE);
  ASSERT_TRUE(TypeInto(e.frame, L"al"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list after typing 'al'";
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alpine", "alphabet", "alpha"}, &items)) << items.size();
  EXPECT_NE(ListItems(popup).front().find("   (Alt+Enter)"), std::string::npos) << "the first item's key hint";
  ASSERT_TRUE(TypeInto(e.frame, L"ph"));
  EXPECT_TRUE(WaitItems(popup, {"alphabet", "alpha"}, &items)) << (items.empty() ? "" : items.front());
  ASSERT_TRUE(KeysInto(e.frame, "Down"));
  // The screen shows the selected item in the highlight colour inside the list.
  int highlighted = 0;
  for (DWORD start = GetTickCount(); !highlighted && GetTickCount() - start < kBoundMs; Sleep(100))
    highlighted = ScreenPixelsOf(popup, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_GT(highlighted, 0) << "no selected item on the screen";
  ASSERT_TRUE(KeysInto(e.frame, "Return"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  std::string got;
  EXPECT_TRUE(SavedReads(e, 0, std::string(kWords) + "alphabet", &got)) << got;
  e.Command(CMD_UNDO);
  EXPECT_TRUE(SavedReads(e, 0, std::string(kWords) + "alph", &got)) << "one undo takes the whole word back: " << got;
}

// Escape closes the list and leaves the text; Tab closes it too; a space closes it and is typed.
TEST_F(CompletionEditor, EscapeTabAndSpaceClose) {
  Completion().Write();
  RunningEditor& e = Open(L"tw-complete-esc.txt", kWords);
  e.Command(CMD_BOTTOM_OF_FILE);
  const struct {
    const char* key;
    const char* typed;   // what the key adds to the text
  } cases[] = {{"Escape", ""}, {"space", " "}};
  std::string text = kWords;
  for (const auto& c : cases) {
    ASSERT_TRUE(TypeInto(e.frame, L"alp"));
    text += "alp";
    ASSERT_NE(WaitShown(e, L"TarnwickAutocomp"), nullptr) << c.key;
    ASSERT_TRUE(KeysInto(e.frame, c.key));
    EXPECT_TRUE(WaitGone(e, L"TarnwickAutocomp")) << c.key << " left the list open";
    text += c.typed;
    std::string got;
    EXPECT_TRUE(SavedReads(e, 0, text, &got)) << c.key << ": " << got;
    ASSERT_TRUE(KeysInto(e.frame, "Return"));
    text += "\r\n";
  }
  ASSERT_TRUE(TypeInto(e.frame, L"alp"));
  ASSERT_NE(WaitShown(e, L"TarnwickAutocomp"), nullptr);
  ASSERT_TRUE(KeysInto(e.frame, "Tab"));
  EXPECT_TRUE(WaitGone(e, L"TarnwickAutocomp")) << "Tab left the list open";
}

// With the hint window the list stays hidden; Alt+2 chooses the second candidate from it.
TEST_F(CompletionEditor, HintShowsAndAltTwoChoosesTheSecond) {
  Completion().Set(AC_HINT, 4).Write();
  RunningEditor& e = Open(L"tw-complete-hint.txt", kWords);
  e.Command(CMD_BOTTOM_OF_FILE);
  ASSERT_TRUE(TypeInto(e.frame, L"alp"));
  ASSERT_NE(WaitShown(e, L"TwToolTip"), nullptr) << "no hint window";
  EXPECT_EQ(ShownWindowOf(e.editor.pi.dwProcessId, L"TarnwickAutocomp"), nullptr) << "the list shows beside the hint";
  ASSERT_TRUE(KeysInto(e.frame, "alt+2"));
  EXPECT_TRUE(WaitGone(e, L"TwToolTip"));
  std::string got;
  EXPECT_TRUE(SavedReads(e, 0, std::string(kWords) + "alphabet", &got)) << got;
}

// Candidates of another open editor, and of a dictionary file, come after the document's own.
TEST_F(CompletionEditor, OtherEditorAndDictionaryWords) {
  const std::wstring dictionary = TempFile(L"tw-complete-words.dic", "zenith\r\nzeppelin\r\n");
  files_.push_back(dictionary);
  Completion().Set(AC_OTHER_WINDOW, 1).Dictionary(dictionary).Write();
  RunningEditor& other = Open(L"tw-complete-other.txt", "zebra zealous\r\n");
  RunningEditor& e = Open(L"tw-complete-main.txt", "zero\r\n");
  (void)other;
  SetWindowPos(e.frame, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
  e.Command(CMD_BOTTOM_OF_FILE);
  ASSERT_TRUE(TypeInto(e.frame, L"ze"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"zero", "zebra", "zealous", "zenith", "zeppelin"}, &items))
      << [&] {
           std::string all;
           for (auto& i : items) all += i + ",";
           return all;
         }();
}

// The dictionary shared by the editors: the first completion builds the section at low
// priority, a second editor reads its words from it (and keeps it), and the words stay when
// the first editor is killed and the file is gone.
TEST_F(CompletionEditor, SharedDictionaryOutlivesTheEditorThatBuiltIt) {
  const std::wstring dictionary = TempFile(L"tw-complete-shared.dic", "quartz\r\nquiver\r\n");
  files_.push_back(dictionary);
  Completion().Set(AC_CURRENT, 0).Set(AC_SHARED, 1).Dictionary(dictionary).Write();
  RunningEditor& builder = Open(L"tw-complete-shared1.txt", "\r\n");
  ASSERT_TRUE(TypeInto(builder.frame, L"qu"));
  HWND popup = WaitShown(builder, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"quartz", "quiver"}, &items));
  // The section stands once its length is written.
  uint32_t length = 0;
  for (DWORD start = GetTickCount(); !length && GetTickCount() - start < kBoundMs; Sleep(50)) {
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, L"TarnwickAutocomp.txt");
    if (!section) continue;
    if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 4)) {
      memcpy(&length, view, 4);
      UnmapViewOfFile(view);
    }
    CloseHandle(section);
  }
  ASSERT_GT(length, 0u) << "no shared dictionary was built";
  RunningEditor& reader = Open(L"tw-complete-shared2.txt", "\r\n");
  ASSERT_TRUE(TypeInto(reader.frame, L"qu"));
  popup = WaitShown(reader, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(WaitItems(popup, {"quartz", "quiver"}, &items));
  ASSERT_TRUE(KeysInto(reader.frame, "Escape"));
  ASSERT_TRUE(WaitGone(reader, L"TarnwickAutocomp"));
  // The builder ends without closing anything; the file goes too.
  TerminateProcess(builder.editor.pi.hProcess, 1);
  builder.editor.Wait(10000);
  DeleteFileW(dictionary.c_str());
  HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, L"TarnwickAutocomp.txt");
  EXPECT_NE(section, nullptr) << "the section went with the editor that built it";
  if (section) CloseHandle(section);
  ASSERT_TRUE(TypeInto(reader.frame, L"i"));
  popup = WaitShown(reader, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(WaitItems(popup, {"quiver"}, &items)) << "the words did not come from the section";
}

// The input method of a real editor, read in its own process by the text probe: the
// composition window stands at the caret after moves and typing, and after a composition
// starts; command 121 switches the input method on and off.
TEST_F(CompletionEditor, CompositionWindowFollowsTheCaretAndTheToggleSwitches) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock),
                                      kTextProbeBlockName);
  ASSERT_NE(mapping, nullptr);
  TextProbeBlock* block =
      static_cast<TextProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
  RunningEditor& e = Open(L"tw-complete-ime.txt", "one\r\ntwo two two\r\nthree\r\n");
  const std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
  ASSERT_TRUE(LoadLibraryInProcess(e.editor.pi.hProcess, probe));
  HMODULE local = LoadLibraryW(probe.c_str());
  ASSERT_NE(local, nullptr);
  auto read = [&] { return CallInProcess(e.editor.pi.hProcess, L"WindowTextProbe.dll", local, "ReadIme", nullptr) == 1; };
  ASSERT_TRUE(read()) << "the text window has no input context";
  struct Step {
    const char* what;
    std::function<void()> move;
  } steps[] = {
      {"the end of the document", [&] { e.Command(CMD_BOTTOM_OF_FILE); }},
      {"the top", [&] { e.Command(CMD_TOP_OF_FILE); }},
      {"the second line's end", [&] { e.Command(CMD_CURSOR_DOWN), e.Command(CMD_GO_LOGICAL_LINE_END); }},
      {"typed text", [&] { TypeInto(e.frame, L"xyz"); }},
      {"a composition's start", [&] { SendMessageW(e.text, WM_IME_STARTCOMPOSITION, 0, 0); }},
  };
  for (const Step& step : steps) {
    step.move();
    const POINT caret = e.Caret();
    bool at = false;
    for (DWORD start = GetTickCount(); !at && GetTickCount() - start < kBoundMs; Sleep(50))
      at = read() && block->imeRead && block->imeForm.dwStyle == CFS_RECT && block->imeForm.ptCurrentPos.x == caret.x &&
           block->imeForm.ptCurrentPos.y == caret.y;
    EXPECT_TRUE(at) << step.what << ": composition at " << block->imeForm.ptCurrentPos.x << ","
                    << block->imeForm.ptCurrentPos.y << ", caret at " << caret.x << "," << caret.y;
  }
  // Reconversion of plain ASCII: the selection leaves the text and becomes the input
  // method's composition, to be converted as new input.
  e.Command(CMD_TOP_OF_FILE);
  ASSERT_TRUE(KeysInto(e.frame, "shift+End"));
  e.Command(CMD_RECONVERT);
  bool composing = false;
  for (DWORD start = GetTickCount(); !composing && GetTickCount() - start < kBoundMs; Sleep(50))
    composing = read() && block->imeCompositionBytes == 6 && std::wstring(block->imeComposition) == L"one";
  EXPECT_TRUE(composing) << "the composition holds " << block->imeCompositionBytes << " bytes";
  std::string got;
  EXPECT_TRUE(SavedReads(e, 0, "\r\ntwo two twoxyz\r\nthree\r\n", &got)) << "the selection stayed: " << got;
  ASSERT_TRUE(read());
  const LONG before = block->imeOpen;
  e.Command(CMD_KANJI_KEY_SWITCH);
  ASSERT_TRUE(read());
  EXPECT_NE(block->imeOpen, before) << "command 121 did not switch the input method";
  e.Command(CMD_KANJI_KEY_SWITCH);
  ASSERT_TRUE(read());
  EXPECT_EQ(block->imeOpen, before);
  FreeLibrary(local);
  UnmapViewOfFile(block);
  CloseHandle(mapping);
}

}  // namespace

namespace {

// The sources other than the document: each case switches one on (the document's own words
// off) and types a prefix that only that source knows.
TEST_F(CompletionEditor, ClipboardFileNamesAndTagsFileOfferTheirWords) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  files_.push_back(TempFile(L"qqfile-one.txt", "x"));
  files_.push_back(TempFile(L"qqfile-two.log", "x"));
  files_.push_back(TempFile(L"qqfile-old.bak", "x"));
  // The tags file the tag jump finds beside the document ("tags" by default).
  files_.push_back(TempFile(L"tags", "qtagword\ttw-x.c\t1\r\nqtagother\ttw-x.c\t2\r\n"));
  const struct {
    const char* what;
    int source;
    const wchar_t* typed;
    std::vector<std::string> want;
  } cases[] = {
      {"the clipboard", AC_CLIPBOARD, L"zi", {"zircon", "zinnia"}},
      // The .bak file comes last; the names come whole, dot and all.
      {"file names", AC_FILE_NAMES, L"qqf", {"qqfile-one.txt", "qqfile-two.log", "qqfile-old.bak"}},
      {"the tags file", AC_TAGS, L"qta", {"qtagword", "qtagother"}},
      // The highlight words of the configuration; one marked hidden is not offered.
      {"highlight words", AC_HIGHLIGHT, L"qhl", {"qhlword"}},
  };
  for (const auto& c : cases) {
    if (c.source == AC_CLIPBOARD) {
      ASSERT_TRUE(OpenClipboard(nullptr));
      EmptyClipboard();
      static const wchar_t text[] = L"zircon zinnia";
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
      memcpy(GlobalLock(block), text, sizeof text);
      GlobalUnlock(block);
      SetClipboardData(CF_UNICODETEXT, block);
      CloseClipboard();
    }
    if (c.source == AC_HIGHLIGHT) {
      // Entries of length, attribute and text, a zero after the last.
      static const uint8_t words[] = {7, 0x01, 'q', 'h', 'l', 'w', 'o', 'r', 'd',
                                      9, 0x11, 'q', 'h', 'l', 'h', 'i', 'd', 'd', 'e', 'n', 0};
      HKEY key = OpenSettingsKey("Default", 1);
      WriteSettingBinary(key, "HilightWord", words, sizeof words);
      CloseSettingsKey(key);
    }
    Completion().Set(AC_CURRENT, 0).Set(c.source, 1).Write();
    RunningEditor& e = Open(L"tw-complete-sources.txt", "\r\n");
    ASSERT_TRUE(TypeInto(e.frame, c.typed)) << c.what;
    HWND popup = WaitShown(e, L"TarnwickAutocomp");
    ASSERT_NE(popup, nullptr) << c.what << ": no list";
    std::vector<std::string> items;
    EXPECT_TRUE(WaitItems(popup, c.want, &items)) << c.what << ": " << Joined(items);
    e.Close();
    editors_.pop_back();
    files_.pop_back();
  }
}

// Sort 4: the words from the caret down first, nearest first, then those above it from the
// top of the document down, as a search from the caret that wraps round would meet them.
TEST_F(CompletionEditor, SortFourOffersTheWordsBelowTheCaretFirst) {
  Completion().Set(AC_SORT, 4).Write();
  RunningEditor& e = Open(L"tw-complete-sort4.txt", "alpine alpaca\r\n\r\nalphabet\r\nalpha\r\n");
  e.Command(CMD_CURSOR_DOWN);
  ASSERT_TRUE(TypeInto(e.frame, L"alp"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alphabet", "alpha", "alpine", "alpaca"}, &items)) << Joined(items);
}

// The find dialog's box: typing shows the list under the box, Down writes the item into the
// box, Escape closes the list and leaves the dialog open; a second Escape closes the dialog.
TEST_F(CompletionEditor, FindDialogBoxCompletesAndEscapeClosesOnlyTheList) {
  Completion().Write();
  WriteBoxSwitches();
  RunningEditor& e = Open(L"tw-complete-find.txt", kWords);
  e.Command(CMD_TOP_OF_FILE);
  PostMessageW(e.frame, WM_COMMAND, CMD_FIND, 0);
  HWND dialog = WaitForBoxOf(e.editor.pi.dwProcessId, {}, kBoundMs).window;
  ASSERT_NE(dialog, nullptr) << "no find dialog";
  HWND box = GetDlgItem(dialog, IDC_SD_SEARCH);
  ASSERT_NE(box, nullptr);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_TRUE(TypeInto(dialog, L"alp"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list under the find box";
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alpha", "alphabet", "alpine"}, &items)) << Joined(items);
  // Below the combo box's edit, where the typed word stands.
  RECT editRect, listRect;
  GetWindowRect(FindWindowExW(box, nullptr, L"Edit", nullptr), &editRect);
  GetWindowRect(popup, &listRect);
  EXPECT_GE(listRect.top, editRect.bottom) << "the list does not stand below the box";
  EXPECT_LE(listRect.top, editRect.bottom + 8) << "the list stands far below the box";
  ASSERT_TRUE(KeysInto(dialog, "Down Down"));
  std::wstring text;
  for (DWORD start = GetTickCount(); (text = BoxText(box)) != L"alphabet" && GetTickCount() - start < kBoundMs;)
    Sleep(50);
  EXPECT_EQ(text, L"alphabet") << "Down did not put the item into the box";
  ASSERT_TRUE(KeysInto(dialog, "Escape"));
  EXPECT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "Escape closed the dialog with the list";
  ASSERT_TRUE(KeysInto(dialog, "Escape"));
  bool closed = false;
  for (DWORD start = GetTickCount(); !(closed = !IsWindow(dialog) || !IsWindowVisible(dialog)) &&
                                     GetTickCount() - start < kBoundMs;)
    Sleep(50);
  EXPECT_TRUE(closed) << "the second Escape left the dialog open";
}

// The toolbar's search box: characters it takes show the list; Down puts the item in.
TEST_F(CompletionEditor, ToolbarSearchBoxCompletes) {
  Completion().Write();
  WriteBoxSwitches();
  HKEY key = OpenSettingsKey("tarnmbar\\General", 1);
  WriteSettingDword(key, "BarSelect", 0);
  CloseSettingsKey(key);
  key = OpenSettingsKey("tarnmbar\\Bar0", 1);
  WriteSettingDword(key, "Sum", 1);
  WriteSettingDword(key, "Button0", TOOLBAR_SEARCH_BOX_COMMAND);
  CloseSettingsKey(key);
  RunningEditor& e = Open(L"tw-complete-searchbox.txt", kWords);
  HWND combo = nullptr;
  for (DWORD start = GetTickCount(); !combo && GetTickCount() - start < kBoundMs; Sleep(50)) {
    EnumChildWindows(
        e.frame,
        [](HWND w, LPARAM p) -> BOOL {
          if (GetDlgCtrlID(w) != TOOLBAR_SEARCH_BOX_ID) return TRUE;
          *reinterpret_cast<HWND*>(p) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&combo));
  }
  ASSERT_NE(combo, nullptr) << "no search box";
  PostMessageW(e.frame, WM_COMMAND, TOOLBAR_SEARCH_BOX_COMMAND, 0);
  HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  for (wchar_t ch : std::wstring(L"alp")) PostMessageW(edit, WM_CHAR, ch, 1);
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list under the search box";
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alpha", "alphabet", "alpine"}, &items)) << Joined(items);
  PostMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
  std::wstring text;
  for (DWORD start = GetTickCount(); (text = BoxText(combo)) != L"alpha" && GetTickCount() - start < kBoundMs;)
    Sleep(50);
  EXPECT_EQ(text, L"alpha");
}

}  // namespace

namespace {

// A dictionary of whole lines, matched anywhere: the item holds the typed word after text
// that stands before it in the document too, and that text is replaced with the word (no
// "hello hello world"). Recorded, the completion plays back as what it did to the text.
TEST_F(CompletionEditor, ContainedMatchReplacesTheTextBeforeAndRecordsAsEdits) {
  const std::wstring dictionary = TempFile(L"tw-complete-lines.dic", "hello world\r\n");
  files_.push_back(dictionary);
  Completion().Set(AC_CURRENT, 0).Set(5, 1).Set(23, 1).Dictionary(dictionary).Write();
  RunningEditor& e = Open(L"tw-complete-contain.txt", "\r\n");
  e.Command(CMD_BOTTOM_OF_FILE);
  e.Command(CMD_RECORD);
  ASSERT_TRUE(TypeInto(e.frame, L"hello wor"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"hello world"}, &items)) << Joined(items);
  ASSERT_TRUE(KeysInto(e.frame, "Down Return"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  e.Command(CMD_RECORD);
  std::string got;
  // files_[0] is the dictionary; the document is the second file.
  EXPECT_TRUE(SavedReads(e, 1, "\r\nhello world", &got)) << got;
  ASSERT_TRUE(KeysInto(e.frame, "Return"));
  e.Command(CMD_PLAY);
  EXPECT_TRUE(SavedReads(e, 1, "\r\nhello world\r\nhello world", &got)) << "the key macro played: " << got;
}

}  // namespace

namespace {

// The file-name boxes of the dialogs complete file names: a typed folder's names, whole
// paths. The grep dialog's Files box and the name box of the editor's own open dialog.
TEST_F(CompletionEditor, FileNameBoxesOfTheDialogsCompleteFileNames) {
  struct Case {
    const char* setting;   // the dialog of the editor's own kind
    DWORD value;
    int command, box;
    const wchar_t* prefix;
  } cases[] = {
      {"GrepDlg", 2, CMD_GREP, IDC_GREP_FILES, L"qgf"},
      {"OpenDlg", 11, CMD_OPEN, IDC_OWN_NAME, L"qof"},
  };
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  char narrow[MAX_PATH * 2];
  WideCharToMultiByte(CP_UTF8, 0, folder, -1, narrow, sizeof narrow, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::wstring prefix = c.prefix;
    const std::wstring a = prefix + L"ile-a.txt", b = prefix + L"ile-b.txt";
    files_.push_back(TempFile(a.c_str(), "x"));
    files_.push_back(TempFile(b.c_str(), "x"));
    Completion().Write();
    WriteBoxSwitches();
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, c.setting, c.value);
    CloseSettingsKey(env);
    const std::wstring document = L"tw-complete-" + prefix + L".txt";
    RunningEditor& e = Open(document.c_str(), kWords);
    PostMessageW(e.frame, WM_COMMAND, static_cast<WPARAM>(c.command), 0);
    HWND dialog = WaitForBoxOf(e.editor.pi.dwProcessId, {}, kBoundMs).window;
    ASSERT_NE(dialog, nullptr) << "no dialog";
    HWND box = GetDlgItem(dialog, c.box);
    ASSERT_NE(box, nullptr) << "not the dialog of the editor's own kind";
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (wchar_t ch : std::wstring(folder) + prefix) PostMessageW(edit, WM_CHAR, ch, 1);
    HWND popup = WaitShown(e, L"TarnwickAutocomp");
    ASSERT_NE(popup, nullptr) << "no list under the box";
    std::vector<std::string> items;
    EXPECT_TRUE(WaitItems(popup, {std::string(narrow) + BoxUtf8(a), std::string(narrow) + BoxUtf8(b)}, &items))
        << Joined(items);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace
