// Word completion in a real editor: keys typed through the display (xdotool), the popup's
// list read back from its list box, the hint window found by its class, the document read
// back from its file after a save. Sources: the document itself, another editor's document,
// a dictionary file, the shared dictionary section, the clipboard, file names, a tags file
// and the highlight words. The find dialog's box and the toolbar's search box complete too.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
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
#include "window/tests/TraceReader.h"
#include "window/tests/RunningEditor.h"
#include "app/tests/ResidentTestSupport.h"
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
  // An editor on the document with the macro as its start-up macro, shown and in front (the
  // keys go to it through the display); null when it did not start.
  RunningEditor* StartMacro(const std::wstring& document, const std::wstring& macro) {
    files_.push_back(document);
    files_.push_back(macro);
    editors_.emplace_back();
    RunningEditor& e = editors_.back();
    if (!e.StartWith(L"/x \"" + macro + L"\" \"" + document + L"\"")) return nullptr;
    SetWindowPos(e.frame, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
    return &e;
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

// A macro's "autocomplete -1" waits while its list is up: the keys pressed work the list
// (letters narrow it and go into the text, Enter shows it again, Down and Alt+Enter choose,
// Alt+2 takes the second, Escape and Left close it; a click on an item chooses it too), and
// when it closes the macro goes on after the word and saves.
TEST_F(CompletionEditor, AMacrosAutocompleteWaitsWhileTheKeysWorkTheList) {
  Completion().Write();
  const struct {
    const char* name;
    std::vector<const char*> keys;   // each pressed once the list shows what the one before left
    std::string word;                // what stands before the macro's "|"
  } cases[] = {
      {"narrowed, Down and Alt+Enter", {"p", "h", "Down", "alt+Return"}, "alphabet"},
      {"Alt+2", {"alt+2"}, "alphabet"},
      {"Enter shows it again, Escape closes", {"Return", "Escape"}, "al"},
      {"Left closes", {"Left"}, "al"},
      {"a click on the second item", {"click 2"}, "alphabet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring document = TempFile(L"tw-complete-wait.txt", kWords);
    const std::wstring macro = TempFile(L"tw-complete-wait.mac", "gofileend;\r\ninsert \"al\";\r\nautocomplete -1;\r\n"
                                                                 "insert \"|\";\r\nsave;\r\n");
    RunningEditor* started = StartMacro(document, macro);
    ASSERT_NE(started, nullptr);
    RunningEditor& e = *started;
    HWND popup = WaitShown(e, L"TarnwickAutocomp");
    ASSERT_NE(popup, nullptr) << "the macro's list did not show";
    std::vector<std::string> items;
    ASSERT_TRUE(WaitItems(popup, {"alpine", "alphabet", "alpha"}, &items)) << Joined(items);
    for (const char* key : c.keys) {
      if (!strcmp(key, "click 2")) {
        HWND list = GetDlgItem(popup, 100);
        DWORD_PTR height = 0;
        SendMessageTimeoutW(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 5000, &height);
        ASSERT_GT(height, 0u);
        ASSERT_TRUE(ClickInto(list, POINT{10, static_cast<LONG>(height + height / 2)}));
        continue;
      }
      ASSERT_TRUE(KeysInto(e.frame, key)) << key;
      if (!strcmp(key, "h")) EXPECT_TRUE(WaitItems(popup, {"alphabet", "alpha"}, &items)) << "after h: " << Joined(items);
      if (!strcmp(key, "Return")) {
        EXPECT_TRUE(WaitItems(popup, {"alpine", "alphabet", "alpha"}, &items)) << "after Enter: " << Joined(items);
        EXPECT_TRUE(IsWindowVisible(popup)) << "Enter closed the list";
      }
    }
    EXPECT_TRUE(WaitGone(e, L"TarnwickAutocomp")) << "the list stayed";
    std::string got;
    const std::string want = std::string(kWords) + c.word + "|";
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs && got != want; Sleep(100))
      got = ReadFileText(document);
    EXPECT_EQ(want, got) << "the macro did not go on after the list closed";
    e.Close();
    editors_.pop_back();
  }
}

// The autocomplete statement's options, flags and word stand for the settings and the word
// before the caret for the one call: the list shows the words they give, the chosen word
// replaces the typed "al", the result holds the columns back to where the typed part began
// (low 16 bits) and to the item's end (high 16 bits), and the completion settings read the
// same before and after (options word 1: the current text only; flags word 0).
TEST_F(CompletionEditor, AMacrosAutocompleteTakesItsOptionsFlagsAndWord) {
  const std::wstring dictionary = TempFile(L"tw-complete-opts.dic", "alcove\r\nalder\r\n");
  files_.push_back(dictionary);
  // A dictionary named but not used: only the statement's options switch it on.
  Completion().Dictionary(dictionary).Set(AC_DICTIONARY, 0).Write();
  const struct {
    const char* name;
    const char* operands;            // after "autocomplete "
    std::vector<std::string> list;   // what the list shows (empty: no list is waited for)
    const char* key;                 // pressed on the list
    std::string word;                // what then stands where "al" was typed
    const char* result;              // low, high
  } cases[] = {
      {"options: the dictionary alone", "-1, 2, -1", {"alcove", "alder"}, "alt+2", "alder", "5,0"},
      {"flags: alphabetical order", "-1, 0, 32", {"alpha", "alphabet", "alpine"}, "alt+3", "alpine", "6,0"},
      {"a word of its own", "-1, 0, -1, \"alph\"", {"alphabet", "alpha"}, "alt+1", "alphabet", "8,0"},
      {"closed without a choice", "-1", {"alpine", "alphabet", "alpha"}, "Escape", "al", "0,0"},
      {"a positive mode with a word", "2, 0, -1, \"alph\"", {}, nullptr, "alpha", "5,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring document = TempFile(L"tw-complete-opts.txt", kWords);
    const std::string flags = "getconfig(\"AutocompFlag1\") + \",\" + getconfig(\"AutocompFlag2\")";
    const std::wstring macro = TempFile(
        L"tw-complete-opts.mac",
        "gofileend;\r\ninsert \"al\";\r\n$b = " + flags + ";\r\nautocomplete " + c.operands +
            ";\r\n#r = result;\r\n$a = " + flags + ";\r\n"
            "insert \"|\" + str(#r - (#r / 65536) * 65536) + \",\" + str(#r / 65536) + \"|\" + $b + \"|\" + $a;\r\n"
            "save;\r\n");
    RunningEditor* started = StartMacro(document, macro);
    ASSERT_NE(started, nullptr);
    RunningEditor& e = *started;
    if (!c.list.empty()) {
      HWND popup = WaitShown(e, L"TarnwickAutocomp");
      ASSERT_NE(popup, nullptr) << "the macro's list did not show";
      std::vector<std::string> items;
      EXPECT_TRUE(WaitItems(popup, c.list, &items)) << Joined(items);
      ASSERT_TRUE(KeysInto(e.frame, c.key)) << c.key;
      EXPECT_TRUE(WaitGone(e, L"TarnwickAutocomp")) << "the list stayed";
    }
    std::string got;
    const std::string want = std::string(kWords) + c.word + "|" + c.result + "|1,0|1,0";
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs && got != want; Sleep(100))
      got = ReadFileText(document);
    EXPECT_EQ(want, got);
    e.Close();
    editors_.pop_back();
  }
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

// The clipboard history the resident process keeps: words of copies older than the
// clipboard's text are offered (the clipboard itself is not a source here).
TEST_F(CompletionEditor, TheResidentClipboardHistoryOffersWordsOfOlderCopies) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 1}, {"ClipHistNum", 100}});
  SharedBlocks blocks;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  HANDLE read = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClipHistSync");
  ResidentProcess resident;
  // The resident process ends with the test however the test ends.
  struct Ender {
    ResidentProcess& r;
    ~Ender() { r.Close(); }
  } ender{resident};
  ASSERT_TRUE(resident.Start(blocks)) << "no resident process";
  EXPECT_EQ(WaitForSingleObject(read, 10000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the clipboard was not read";
  CloseHandle(read);
  // Copies of another program: the pending byte first, the history clears it once it took them.
  for (const wchar_t* copy : {L"qhalpha qhbeta", L"unrelated words"}) {
    ShareClipboardPending(blocks.link.helper) = 1;
    ASSERT_TRUE(SetClipboardTextAs(copy, false));
    ASSERT_TRUE(WaitFor([&] { return ShareClipboardPending(blocks.link.helper) == 0; }, 10000))
        << "the history never took the copy";
  }
  Completion().Set(AC_CURRENT, 0).Set(11, 1).Write();
  RunningEditor& e = Open(L"tw-complete-cliphist.txt", "\r\n");
  ASSERT_TRUE(TypeInto(e.frame, L"qh"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list from the clipboard history";
  std::vector<std::string> items;
  bool both = false;
  for (DWORD start = GetTickCount(); !both && GetTickCount() - start < kBoundMs; Sleep(50)) {
    items = ListItems(popup);
    for (std::string& item : items)
      if (item.find("   (") != std::string::npos) item.resize(item.find("   ("));
    std::sort(items.begin(), items.end());
    both = items == std::vector<std::string>{"qhalpha", "qhbeta"};
  }
  EXPECT_TRUE(both) << Joined(items);
  ASSERT_TRUE(KeysInto(e.frame, "Escape"));
  e.Close();
  EXPECT_TRUE(resident.Close()) << "the resident process did not end";
}

// Waits for the screen to show more than one colour in the rectangle of the window's client
// area (a composition window drawn, not blank).
bool WaitInk(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(100)) {
    HDC screen = GetDC(nullptr);
    const COLORREF corner = GetPixel(screen, area.left, area.top);
    bool drawn = false;
    for (int x = area.left; x < area.right && !drawn; ++x)
      for (int y = area.top; y < area.bottom && !drawn; ++y) drawn = GetPixel(screen, x, y) != corner;
    ReleaseDC(nullptr, screen);
    if (drawn) return true;
  }
  return false;
}

// The input mode of the environment's IME page (ExEnv2 byte 2), put back when the test ends.
struct ImeInputMode {
  uint8_t kept[78] = {};
  int keptSize = 0;
  explicit ImeInputMode(uint8_t mode) {
    HKEY key = OpenSettingsKey("Env", 1);
    ReadSettingBinary(key, "ExEnv2", kept, sizeof kept, &keptSize);
    uint8_t changed[78] = {};
    memcpy(changed, kept, sizeof changed);
    changed[2] = mode;
    WriteSettingBinary(key, "ExEnv2", changed, sizeof changed);
    CloseSettingsKey(key);
  }
  ~ImeInputMode() {
    HKEY key = OpenSettingsKey("Env", 1);
    if (keptSize > 0) WriteSettingBinary(key, "ExEnv2", kept, keptSize);
    else RegistryApi.DeleteValue(key, "ExEnv2");
    CloseSettingsKey(key);
  }
};

// The probe library in a running editor: what its window's own thread does to the input
// context, and what the program shows of an inline composition.
struct ImeProbe {
  HANDLE mapping = nullptr;
  TextProbeBlock* block = nullptr;
  HMODULE local = nullptr;
  HANDLE process = nullptr;
  bool Load(RunningEditor& e) {
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock), kTextProbeBlockName);
    if (!mapping) return false;
    block = static_cast<TextProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
    const std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
    process = e.editor.pi.hProcess;
    local = LoadLibraryW(probe.c_str());
    return block && local && LoadLibraryInProcess(process, probe);
  }
  ~ImeProbe() {
    if (local) FreeLibrary(local);
    if (block) UnmapViewOfFile(block);
    if (mapping) CloseHandle(mapping);
  }
  // The op on the window's thread; true when the input method took it.
  bool Do(ImeProbeOp op, const wchar_t* text = L"") {
    block->imeOp = op;
    wcsncpy(block->imeComposition, text, 63);
    block->imeComposition[63] = 0;
    return CallInProcess(process, L"WindowTextProbe.dll", local, "ImeOnWindowThread", nullptr) == 1 &&
           block->imeOpDone == 1;
  }
  const ImeInlineInfo& Inline() {
    memset(&block->inlineInfo, 0, sizeof block->inlineInfo);
    CallInProcess(process, L"WindowTextProbe.dll", local, "ReadImeInline", nullptr);
    return block->inlineInfo;
  }
  std::wstring Row() { return std::wstring(Inline().row, Inline().rowUnits); }
  // The reading the program reads of the next results (empty: the input method's own).
  bool AnswerReading(const wchar_t* reading) {
    wcsncpy(block->imeReading, reading, 63);
    block->imeReading[63] = 0;
    return CallInProcess(process, L"WindowTextProbe.dll", local, "AnswerResultReading", nullptr) == 1;
  }
  // The text window's composition form, read on its thread into block->imeForm.
  bool ReadForm() { return CallInProcess(process, L"WindowTextProbe.dll", local, "ReadIme", nullptr) == 1 && block->imeRead; }
  // The input method's composition string (empty: none). Read without the form: an input
  // context whose composition window was never placed reports no form (Wine 10, as
  // Windows), and in the mode where the input method places it the window never does.
  std::wstring Composition() {
    return CallInProcess(process, L"WindowTextProbe.dll", local, "ReadIme", nullptr) == 1 && block->imeCompositionBytes > 0
               ? std::wstring(block->imeComposition)
               : L"";
  }
  // Waits for the program's inline state to satisfy the condition.
  bool WaitInline(const std::function<bool(const ImeInlineInfo&)>& holds) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(50))
      if (holds(Inline())) return true;
    return false;
  }
};

// True inline mode: the composition the input method holds stands in the text at the caret,
// follows every change of the composition, and gives way to the result, which alone is an
// edit (one undo step); a cancelled composition and a command during one leave the text as
// it was.
TEST_F(CompletionEditor, TrueInlineCompositionStandsInTheTextUntilTheResult) {
  ImeInputMode mode(1);
  RunningEditor& e = Open(L"tw-ime-inline.txt", "abc\r\ndef\r\n");
  e.Measure();
  e.Command(CMD_GO_LOGICAL_LINE_END);
  const POINT caret = e.Caret();
  ImeProbe ime;
  ASSERT_TRUE(ime.Load(e));
  ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"xyz")) << "the input method refused the composition string";
  ASSERT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active && i.windowCount == 1; }))
      << "no inline composition: active " << ime.Inline().active << ", windows " << ime.Inline().windowCount;
  ImeInlineInfo shown = ime.Inline();
  EXPECT_EQ(1, shown.inText);
  EXPECT_EQ(L"abcxyz", ime.Row());
  EXPECT_EQ(6, shown.caretCol) << "plain input: the caret at the input method's cursor";
  EXPECT_EQ(caret.x, shown.windows[0].left) << "the composition window starts at the caret";
  EXPECT_GT(shown.windows[0].right, shown.windows[0].left);
  EXPECT_GE(shown.windows[0].top, caret.y) << "the window lies on the caret's row";
  EXPECT_EQ(caret.y + e.pitch, shown.windows[0].bottom) << "the window lies on the caret's row";

  ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"xy"));
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active && i.compositionUnits == 2; }));
  EXPECT_EQ(L"abcxy", ime.Row()) << "the changed composition replaced the one before";

  ASSERT_TRUE(ime.Do(IME_PROBE_COMPLETE));
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return !i.active && !i.windowCount; }));
  EXPECT_EQ(L"abcxy", ime.Row()) << "the result went in once";
  std::string got;
  EXPECT_TRUE(SavedReads(e, 0, "abcxy\r\ndef\r\n", &got)) << got;

  ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"q"));
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active; }));
  EXPECT_EQ(L"abcxyq", ime.Row());
  ime.Do(IME_PROBE_CANCEL);
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return !i.active && !i.windowCount; }));
  EXPECT_EQ(L"abcxy", ime.Row()) << "a cancelled composition left the text";

  ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"zz"));
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active; }));
  e.Command(CMD_TOP_OF_FILE);
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return !i.active && !i.windowCount; }))
      << "a command left the composition standing";
  EXPECT_EQ(L"abcxy", ime.Row());
  e.Command(CMD_UNDO);
  EXPECT_TRUE(SavedReads(e, 0, "abc\r\ndef\r\n", &got)) << "one undo takes the result back, and only it: " << got;
}

// Normal inline mode with the file type's composition colour: the composition is drawn
// over the text, which stays as it is, in windows of the editor's own; a composition longer
// than the rest of the row goes on in a second window on the next row, and the windows show
// on the screen.
TEST_F(CompletionEditor, NormalInlineCompositionIsDrawnOverTheTextInRows) {
  ImeInputMode mode(0);
  HKEY key = OpenSettingsKey("Default", 1);
  WriteSettingDword(key, "ImeColorCurLine", 2);
  CloseSettingsKey(key);
  RunningEditor& e = Open(L"tw-ime-over.txt", "abc\r\ndef\r\n");
  // Narrow, so that the composition passes the right edge.
  SetWindowPos(e.frame, HWND_TOP, 0, 0, 300, 400, SWP_SHOWWINDOW);
  key = OpenSettingsKey("Default", 1);
  RegistryApi.DeleteValue(key, "ImeColorCurLine");
  CloseSettingsKey(key);
  e.Command(CMD_GO_LOGICAL_LINE_END);
  ImeProbe ime;
  ASSERT_TRUE(ime.Load(e));
  const std::wstring longer(60, L'w');
  ASSERT_TRUE(ime.Do(IME_PROBE_SET, longer.c_str()));
  ASSERT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active && i.windowCount >= 2; }))
      << "windows: " << ime.Inline().windowCount;
  const ImeInlineInfo shown = ime.Inline();
  EXPECT_EQ(0, shown.inText);
  EXPECT_EQ(L"abc", ime.Row()) << "the text took the composition in";
  EXPECT_EQ(shown.windows[0].bottom, shown.windows[1].top) << "the second row follows the first";
  EXPECT_LT(shown.windows[1].left, shown.windows[0].left) << "the next row starts at the text's left";
  // The windows stand on the screen with the composition drawn in them (more than one colour).
  HWND first = nullptr;
  for (HWND child = FindWindowExW(e.text, nullptr, L"Static", nullptr); child && !first;
       child = FindWindowExW(e.text, child, L"Static", nullptr)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, e.text, reinterpret_cast<POINT*>(&r), 2);
    if (EqualRect(&r, &shown.windows[0])) first = child;
  }
  ASSERT_NE(first, nullptr) << "no composition window among the text window's children";
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_TRUE(WaitInk(e.text, shown.windows[0])) << "the composition window is blank on the screen";
  ime.Do(IME_PROBE_CANCEL);
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return !i.active && !i.windowCount; }));
  EXPECT_FALSE(IsWindow(first)) << "a composition window stayed";
}

// The composition windows go with the caret when the editor loses the focus (another
// program's window comes to the front): none of them stays standing over the text.
TEST_F(CompletionEditor, TheInlineCompositionWindowsCloseWhenTheFocusGoes) {
  ImeInputMode mode(0);
  HKEY key = OpenSettingsKey("Default", 1);
  WriteSettingDword(key, "ImeColorCurLine", 2);
  CloseSettingsKey(key);
  RunningEditor& e = Open(L"tw-ime-focus.txt", "abc\r\ndef\r\n");
  key = OpenSettingsKey("Default", 1);
  RegistryApi.DeleteValue(key, "ImeColorCurLine");
  CloseSettingsKey(key);
  e.Command(CMD_GO_LOGICAL_LINE_END);
  ImeProbe ime;
  ASSERT_TRUE(ime.Load(e));
  ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"xyz"));
  ASSERT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.active && i.windowCount == 1; }))
      << "windows: " << ime.Inline().windowCount;
  HWND other = CreateWindowExW(0, L"Static", L"tw other program", WS_POPUP | WS_VISIBLE, 720, 0, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  SetFocus(other);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, kBoundMs)) << "the other window did not come to the front";
  EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.windowCount == 0; }))
      << "a composition window stayed after the focus went: " << ime.Inline().windowCount;
  EXPECT_EQ(L"abc", ime.Row()) << "the text took the composition in";
  DestroyWindow(other);
  SetForegroundWindow(e.frame);
  ime.Do(IME_PROBE_CANCEL);
}

// Switched to leave the composition to the input method (another window saved the
// environment), the window gives the composition window back to the input method's own
// placing at the next caret move, and places it no more.
TEST_F(CompletionEditor, ACompositionLeftToTheInputMethodGoesBackToItsDefaultPlace) {
  ImeInputMode drawn(0);
  RunningEditor& e = Open(L"tw-ime-default.txt", "one\r\ntwo\r\n");
  ImeProbe ime;
  ASSERT_TRUE(ime.Load(e));
  e.Command(CMD_BOTTOM_OF_FILE);
  const POINT caret = e.Caret();
  EXPECT_TRUE(WaitFor([&] {
    return ime.ReadForm() && ime.block->imeForm.dwStyle == CFS_RECT && ime.block->imeForm.ptCurrentPos.x == caret.x &&
           ime.block->imeForm.ptCurrentPos.y == caret.y;
  }, kBoundMs)) << "the composition window was not at the caret";
  ImeInputMode left(2);
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(e.text, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored));
  for (unsigned command : {CMD_TOP_OF_FILE, CMD_BOTTOM_OF_FILE}) {
    e.Command(command);
    EXPECT_TRUE(WaitFor([&] { return ime.ReadForm() && ime.block->imeForm.dwStyle == CFS_DEFAULT; }, kBoundMs))
        << command << ": the composition window has style " << ime.block->imeForm.dwStyle;
  }
}

// "Enable IME undo": a converted input whose reading the input method reports is undone in
// one step with its reading, which goes back to the input method as the composition to
// convert again; the next text undone cancels that composition. Off, the undo only takes
// the text back. The input method is the system's own, driven by the probe on the window's
// thread (a composition completed into a result); it reports no reading of a result, so the
// probe answers the program's query of the reading in its place.
TEST_F(CompletionEditor, ImeUndoOffersTheReadingForConversionAgain) {
  ImeInputMode mode(2);   // the input method draws its composition, the text holds none
  const struct {
    const char* name;
    DWORD kkcUndo;
    const wchar_t* afterUndo;   // the composition after the first undo
  } cases[] = {{"on", 1, L"\u304b\u3093\u3058"}, {"off", 0, L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = OpenSettingsKey("Env", 1);
    const DWORD kept = ReadSettingDword(key, "KKCUndo", 0xFFFFFFFFu);
    const bool had = kept != 0xFFFFFFFFu;
    WriteSettingDword(key, "KKCUndo", c.kkcUndo);
    CloseSettingsKey(key);
    struct Restore {
      bool had;
      DWORD kept;
      ~Restore() {
        HKEY k = OpenSettingsKey("Env", 1);
        if (had) WriteSettingDword(k, "KKCUndo", kept);
        else RegistryApi.DeleteValue(k, "KKCUndo");
        CloseSettingsKey(k);
      }
    } restore{had, kept};
    RunningEditor& e = Open(L"tw-ime-undo.txt", "abc\r\n");
    e.Command(CMD_GO_LOGICAL_LINE_END);
    ImeProbe ime;
    ASSERT_TRUE(ime.Load(e));
    ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"d"));
    ASSERT_TRUE(ime.Do(IME_PROBE_COMPLETE));
    ASSERT_TRUE(ime.Do(IME_PROBE_SET, L"\u6f22\u5b57"));
    ASSERT_TRUE(ime.AnswerReading(L"\u304b\u3093\u3058"));
    ASSERT_TRUE(ime.Do(IME_PROBE_COMPLETE));
    ASSERT_TRUE(ime.AnswerReading(L""));
    EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return std::wstring(i.row, i.rowUnits) == L"abcd\u6f22\u5b57"; }))
        << "the result did not go in";
    EXPECT_EQ(L"", ime.Composition()) << "the completed composition stayed";
    e.Command(CMD_UNDO);
    EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return std::wstring(i.row, i.rowUnits) == L"abcd"; }))
        << "one undo did not take the converted text back";
    EXPECT_EQ(c.afterUndo, ime.Composition()) << "the reading offered again";
    e.Command(CMD_UNDO);
    EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return std::wstring(i.row, i.rowUnits) == L"abc"; }));
    EXPECT_EQ(L"", ime.Composition()) << "the second undo left the reading's composition open";
    ime.Do(IME_PROBE_CANCEL);
    e.Close();
    editors_.pop_back();
  }
}

// Vertical writing: the composition windows stand down the caret's column from the caret,
// a column wide, and a composition longer than the rest of the column goes on in the next
// column to its left, from the top; in true inline mode the composition stands in the text.
TEST_F(CompletionEditor, InVerticalWritingTheInlineCompositionRunsDownTheColumns) {
  struct Case {
    const char* what;
    uint8_t mode;
    int frameHeight;
    int units;
    bool inText;
  } const cases[] = {
      {"true inline", 1, 400, 6, true},
      // Short, so that the composition passes the bottom of the text area.
      {"drawn over the text", 0, 220, 60, false},
  };
  for (const Case& c : cases) {
    ImeInputMode mode(c.mode);
    HKEY key = OpenSettingsKey("Default", 1);
    if (!c.inText) WriteSettingDword(key, "ImeColorCurLine", 2);
    CloseSettingsKey(key);
    RunningEditor& e = Open(L"tw-ime-vertical.txt", "abc\r\ndef\r\n");
    key = OpenSettingsKey("Default", 1);
    RegistryApi.DeleteValue(key, "ImeColorCurLine");
    CloseSettingsKey(key);
    SetWindowPos(e.frame, HWND_TOP, 0, 0, 600, c.frameHeight, SWP_SHOWWINDOW);
    e.Measure();
    ImeProbe ime;
    ASSERT_TRUE(ime.Load(e)) << c.what;
    e.Command(CMD_TATEGAKI);
    ASSERT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return i.vertical != 0; })) << c.what << ": not vertical";
    e.Command(CMD_GO_LOGICAL_LINE_END);
    // The caret in row terms: x along the column, y across the columns.
    const POINT caret = e.Caret();
    // Before the composition: the input method's window at the caret's turned point, one
    // pixel back, within the text area turned (the whole height, right of it the ruler).
    RECT client;
    GetClientRect(e.text, &client);
    bool placed = false;
    for (DWORD start = GetTickCount(); !placed && GetTickCount() - start < kBoundMs; Sleep(50)) {
      const ImeInlineInfo now = ime.Inline();
      placed = ime.ReadForm() && ime.block->imeForm.ptCurrentPos.x == now.textExtent - caret.y - 1 &&
               ime.block->imeForm.ptCurrentPos.y == caret.x && ime.block->imeForm.rcArea.left == 0 &&
               ime.block->imeForm.rcArea.top == 0 && ime.block->imeForm.rcArea.bottom == client.bottom &&
               ime.block->imeForm.rcArea.right <= now.textExtent;
    }
    const COMPOSITIONFORM& form = ime.block->imeForm;
    EXPECT_TRUE(placed) << c.what << ": the composition window at " << form.ptCurrentPos.x << "," << form.ptCurrentPos.y
                        << " in " << form.rcArea.left << "," << form.rcArea.top << "," << form.rcArea.right << ","
                        << form.rcArea.bottom << "; the caret at " << caret.x << "," << caret.y;
    const std::wstring text(c.units, L'x');
    ASSERT_TRUE(ime.Do(IME_PROBE_SET, text.c_str())) << c.what;
    const bool more = c.units > 10;
    ASSERT_TRUE(ime.WaitInline([&](const ImeInlineInfo& i) { return i.active && (more ? i.windowCount >= 2 : i.windowCount == 1); }))
        << c.what << ": windows " << ime.Inline().windowCount;
    const ImeInlineInfo shown = ime.Inline();
    EXPECT_EQ(c.inText ? 1 : 0, shown.inText) << c.what;
    EXPECT_EQ(c.inText ? L"abc" + text : L"abc", ime.Row()) << c.what;
    const RECT& w = shown.windows[0];
    EXPECT_EQ(caret.x, w.top) << c.what << ": the first window starts at the caret";
    // The caret's column, turned: its right edge is the row's top. A window the text shows
    // itself through is the strip of the underlines, at the column's left side.
    const int columnRight = shown.textExtent - caret.y;
    if (shown.invisible[0]) EXPECT_EQ(columnRight - e.pitch, w.left) << c.what << ": the strip is not at the column's left";
    else EXPECT_EQ(columnRight, w.right) << c.what << ": the first window does not stand in the caret's column";
    EXPECT_GT(w.bottom - w.top, w.right - w.left) << c.what << ": the window does not run down the column";
    if (more) {
      const RECT& next = shown.windows[1];
      EXPECT_EQ(e.pitch, w.right - w.left) << c.what << ": a column wide";
      EXPECT_EQ(w.left, next.right) << c.what << ": the next column lies left of the first";
      EXPECT_EQ(w.right - w.left, next.right - next.left) << c.what;
      EXPECT_LT(next.top, w.top) << c.what << ": the next column starts at the top";
    }
    // The window shows the composition on the screen.
    EXPECT_TRUE(WaitInk(e.text, w)) << c.what << ": the composition window is blank on the screen";
    ASSERT_TRUE(ime.Do(IME_PROBE_COMPLETE)) << c.what;
    EXPECT_TRUE(ime.WaitInline([](const ImeInlineInfo& i) { return !i.active && !i.windowCount; })) << c.what;
    std::string got;
    EXPECT_TRUE(SavedReads(e, 0, "abc" + std::string(c.units, 'x') + "\r\ndef\r\n", &got)) << c.what << ": " << got;
    e.Close();
    editors_.pop_back();
    DeleteFileW(files_.back().c_str());
    files_.pop_back();
  }
}

}  // namespace

namespace {

// The sources other than the document: each case switches one on (the document's own words
// off) and types a prefix that only that source knows.
struct SourceCase {
  const char* what;
  int source;
  const wchar_t* typed;
  std::vector<std::string> want;
};
const SourceCase kSourceCases[] = {
    {"clipboard", AC_CLIPBOARD, L"zi", {"zircon", "zinnia"}},
    // The .bak file comes last; the names come whole, dot and all.
    {"fileNames", AC_FILE_NAMES, L"qqf", {"qqfile-one.txt", "qqfile-two.log", "qqfile-old.bak"}},
    {"tagsFile", AC_TAGS, L"qta", {"qtagword", "qtagother"}},
    // The highlight words of the configuration; one marked hidden is not offered.
    {"highlightWords", AC_HIGHLIGHT, L"qhl", {"qhlword"}},
};

// A case's name in the test's output.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.what; }

class CompletionSource : public CompletionEditor, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(CompletionSource, OffersItsWords) {
  const SourceCase& c = GetParam();
  files_.push_back(TempFile(L"qqfile-one.txt", "x"));
  files_.push_back(TempFile(L"qqfile-two.log", "x"));
  files_.push_back(TempFile(L"qqfile-old.bak", "x"));
  // The tags file the tag jump finds beside the document ("tags" by default).
  files_.push_back(TempFile(L"tags", "qtagword\ttw-x.c\t1\r\nqtagother\ttw-x.c\t2\r\n"));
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
}
INSTANTIATE_TEST_SUITE_P(Sources, CompletionSource, ::testing::ValuesIn(kSourceCases),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.what); });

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

// With the preview on, moving through the list puts each item into the text for a look;
// recorded, only the item finally chosen goes into the key macro, as a choice made at once
// would (no undo of a preview, no previewed item that was left).
TEST_F(CompletionEditor, PreviewedChoiceRecordsOnlyTheChoice) {
  Completion().Set(30, 1).Write();
  RunningEditor& e = Open(L"tw-complete-preview.txt", kWords);
  e.Command(CMD_BOTTOM_OF_FILE);
  e.Command(CMD_RECORD);
  ASSERT_TRUE(TypeInto(e.frame, L"alp"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alpine", "alphabet", "alpha"}, &items)) << Joined(items);
  ASSERT_TRUE(KeysInto(e.frame, "Down"));
  ASSERT_TRUE(KeysInto(e.frame, "Down"));
  ASSERT_TRUE(KeysInto(e.frame, "Return"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  e.Command(CMD_RECORD);
  const std::string recorded = Saved(e, 0);
  ASSERT_EQ(0u, recorded.find(kWords)) << recorded;
  const std::string chosen = recorded.substr(strlen(kWords));
  EXPECT_TRUE(chosen == "alpine" || chosen == "alphabet" || chosen == "alpha") << "the text reads " << chosen;
  ASSERT_TRUE(KeysInto(e.frame, "Return"));
  e.Command(CMD_PLAY);
  std::string got;
  EXPECT_TRUE(SavedReads(e, 0, recorded + "\r\n" + chosen, &got)) << "the key macro played: " << got;
}

// A selection is the word: Complete offers the words that begin with the selected text,
// letters typed then go on from the selection's start (not from the word it stands in), and
// the chosen word replaces the selection and the letters, in one undo step.
TEST_F(CompletionEditor, ASelectionIsTheWordTheChosenItemReplaces) {
  Completion().Write();
  RunningEditor& e = Open(L"tw-complete-selection.txt", "alpha\r\nalphabet\r\nxalp");
  e.Command(CMD_BOTTOM_OF_FILE);
  ASSERT_TRUE(KeysInto(e.frame, "shift+Left shift+Left shift+Left"));
  e.Command(CMD_COMPLETE);
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list for the selected word";
  std::vector<std::string> items;
  EXPECT_TRUE(WaitItems(popup, {"alphabet", "alpha"}, &items)) << Joined(items);
  ASSERT_TRUE(TypeInto(e.frame, L"h"));
  std::string got;
  ASSERT_TRUE(SavedReads(e, 0, "alpha\r\nalphabet\r\nxalph", &got)) << "the selection stayed or went: " << got;
  EXPECT_TRUE(WaitItems(popup, {"alphabet", "alpha"}, &items)) << "narrowed by more than the selection: " << Joined(items);
  ASSERT_TRUE(KeysInto(e.frame, "Down Return"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  EXPECT_TRUE(SavedReads(e, 0, "alpha\r\nalphabet\r\nxalphabet", &got)) << got;
  e.Command(CMD_UNDO);
  EXPECT_TRUE(SavedReads(e, 0, "alpha\r\nalphabet\r\nxalph", &got)) << "one undo: " << got;
}

// A multiple selection takes the typed letters at every range; the list offers the words
// of the document without the word typed at the ranges, and the chosen word replaces the
// typed letters at every range, in one undo step.
TEST_F(CompletionEditor, TheChosenWordGoesInAtEveryRangeOfAMultipleSelection) {
  Completion().Write();
  // The ranges: the second blank of each of the three lines, a box made ranges.
  const char kLines[] = "x  \r\nx  \r\nx  \r\nalphabet\r\n";
  RunningEditor& e = Open(L"tw-complete-ranges.txt", kLines);
  e.Command(CMD_GO_LOGICAL_LINE_END);
  e.Command(CMD_BEGIN_BOX_SELECTION);
  ASSERT_TRUE(KeysInto(e.frame, "Left Down Down"));
  e.Command(CMD_TO_MULTI_SELECT);
  ASSERT_TRUE(TypeInto(e.frame, L"al"));
  std::string got;
  ASSERT_TRUE(SavedReads(e, 0, "x al\r\nx al\r\nx al\r\nalphabet\r\n", &got)) << "typed at every range: " << got;
  ASSERT_TRUE(TypeInto(e.frame, L"p"));
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list at a multiple selection";
  std::vector<std::string> items;
  // The letters typed at the other ranges are the word being typed there, no candidate.
  EXPECT_TRUE(WaitItems(popup, {"alphabet"}, &items)) << Joined(items);
  ASSERT_TRUE(KeysInto(e.frame, "Down Return"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  EXPECT_TRUE(SavedReads(e, 0, "x alphabet\r\nx alphabet\r\nx alphabet\r\nalphabet\r\n", &got)) << got;
  e.Command(CMD_UNDO);
  EXPECT_TRUE(SavedReads(e, 0, "x alp\r\nx alp\r\nx alp\r\nalphabet\r\n", &got)) << "one undo: " << got;
}

// The file-name boxes of the dialogs complete file names: a typed folder's names, whole
// paths. The grep dialog's Files box and the name box of the editor's own open dialog and
// of the system's open dialogs.
TEST_F(CompletionEditor, FileNameBoxesOfTheDialogsCompleteFileNames) {
  struct Case {
    const char* setting;   // the dialog of the editor's own kind
    DWORD value;
    int command, box;
    const wchar_t* prefix;
  } cases[] = {
      {"GrepDlg", 2, CMD_GREP, IDC_GREP_FILES, L"qgf"},
      {"OpenDlg", 11, CMD_OPEN, IDC_OWN_NAME, L"qof"},
      // the system's dialogs, hooked: their name box is whichever of the ids the system made
      {"OpenDlg", 15, CMD_OPEN, 0, L"qsf"},
      {"OpenDlg", 13, CMD_OPEN, 0, L"qxf"},
  };
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  char narrow[MAX_PATH * 2];
  WideCharToMultiByte(CP_UTF8, 0, folder, -1, narrow, sizeof narrow, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.value));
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
    // An explorer-style dialog has listed the folder (its view, filled on a thread of its
    // own, takes the focus when it is done), and what the dialog posted itself while it
    // came up is done (the program's own name box in place of the system's among it):
    // then the box is chosen.
    if (HWND view = FindWindowExW(FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr), nullptr, L"SysListView32",
                                  nullptr))
      ASSERT_TRUE(WaitFor([&] { return SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) > 0; }, kBoundMs))
          << "the dialog did not list the folder";
    const TraceReader trace(e.editor.pi.hProcess);
    ASSERT_TRUE(PostedBarrier(trace, e.frame, TRACE_TAG_FRAME_WINDOW)) << "the dialog's thread took nothing posted";
    HWND box = c.box ? GetDlgItem(dialog, c.box) : nullptr;
    for (int id : {IDC_NAME_COMBO_REPLACED, IDC_SYS_NAME_COMBO, IDC_SYS_NAME_EDIT})
      if (!c.box && !box && IsWindowVisible(GetDlgItem(dialog, id))) box = GetDlgItem(dialog, id);
    ASSERT_NE(box, nullptr) << "not the dialog asked for";
    // The edit of the box: its child, the child of the combo box an extended combo box
    // holds, or the box itself.
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    if (HWND inner = edit ? nullptr : FindWindowExW(box, nullptr, L"ComboBox", nullptr))
      edit = FindWindowExW(inner, nullptr, L"Edit", nullptr);
    if (!edit) edit = box;
    // The box has the focus, as after a click into it: the list stands under the box's
    // caret. (The system's explorer-style dialog does not always come up active here.)
    auto focus = [&] {
      GUITHREADINFO gui = {sizeof gui};
      return GetGUIThreadInfo(GetWindowThreadProcessId(edit, nullptr), &gui) ? gui.hwndFocus : nullptr;
    };
    // The system's dialog can still move the focus from the box after all that (its view
    // takes it when a late fill of its own ends): the name is then typed once more, as a
    // user would after clicking back into the box. A box that has kept the focus and shows
    // no list fails at once.
    HWND popup = nullptr;
    for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
      SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      SetForegroundWindow(dialog);
      SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
      ASSERT_TRUE(WaitFor([&] { return focus() == edit; }, kBoundMs)) << "the box did not take the focus";
      ASSERT_TRUE(PostedBarrier(trace, e.frame, TRACE_TAG_FRAME_WINDOW)) << "the dialog's thread took nothing posted";
      for (wchar_t ch : std::wstring(folder) + prefix) PostMessageW(edit, WM_CHAR, ch, 1);
      popup = WaitShown(e, L"TarnwickAutocomp");
      if (!popup && focus() == edit) break;
    }
    ASSERT_NE(popup, nullptr) << "no list under the box " << GetDlgCtrlID(box) << " holding " << BoxUtf8(BoxText(edit))
                              << (GetPropW(edit, L"TwCompletionContext") ? "" : " (no completion attached)")
                              << "; focus " << (focus() == edit ? "in the box" : "elsewhere");
    std::vector<std::string> items;
    EXPECT_TRUE(WaitItems(popup, {std::string(narrow) + BoxUtf8(a), std::string(narrow) + BoxUtf8(b)}, &items))
        << Joined(items);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// The open dialog's name box offers the names of the configured search folders after those
// of the current folder, under their folder; the macros of the macro folder come for a
// macro pattern asked for with Alt+Enter.
TEST_F(CompletionEditor, TheNameBoxLooksInTheSearchFoldersAndTheMacroFolder) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring searched = std::wstring(temp) + L"tw-complete-search", macros = std::wstring(temp) + L"tw-complete-macros";
  CreateDirectoryW(searched.c_str(), nullptr);
  CreateDirectoryW(macros.c_str(), nullptr);
  const std::wstring made[] = {searched + L"\\qspfile-a.txt", searched + L"\\qspfile-b.txt",
                               macros + L"\\tw-one.mac", macros + L"\\tw-two.mac"};
  for (const std::wstring& path : made) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
  }
  Completion().Write();
  WriteBoxSwitches();
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "OpenDlg", 11);
  WriteSettingString(env, "SearchPath", BoxUtf8(searched).c_str());
  WriteSettingString(env, "MacroPath", BoxUtf8(macros).c_str());
  CloseSettingsKey(env);
  RunningEditor& e = Open(L"tw-complete-folders.txt", kWords);
  env = OpenSettingsKey("Env", 1);
  RegistryApi.DeleteValue(env, "SearchPath");
  RegistryApi.DeleteValue(env, "MacroPath");
  CloseSettingsKey(env);
  PostMessageW(e.frame, WM_COMMAND, CMD_OPEN, 0);
  HWND dialog = WaitForBoxOf(e.editor.pi.dwProcessId, {}, kBoundMs).window;
  ASSERT_NE(dialog, nullptr) << "no dialog";
  HWND box = GetDlgItem(dialog, IDC_OWN_NAME);
  ASSERT_NE(box, nullptr);
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (wchar_t ch : std::wstring(L"qspf")) PostMessageW(edit, WM_CHAR, ch, 1);
  HWND popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list for a name of a search folder";
  std::vector<std::string> items;
  const std::string folder = BoxUtf8(searched) + "\\";
  EXPECT_TRUE(WaitItems(popup, {folder + "qspfile-a.txt", folder + "qspfile-b.txt"}, &items)) << Joined(items);
  ASSERT_TRUE(KeysInto(dialog, "Escape"));
  ASSERT_TRUE(WaitGone(e, L"TarnwickAutocomp"));
  // The current folder may hold macros of its own: the macro folder's must be among them.
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.mac"));
  SendMessageW(edit, EM_SETSEL, 5, 5);
  ASSERT_TRUE(KeysInto(dialog, "alt+Return"));
  popup = WaitShown(e, L"TarnwickAutocomp");
  ASSERT_NE(popup, nullptr) << "no list for the macro pattern";
  const std::string macroFolder = BoxUtf8(macros) + "\\";
  bool both = false;
  for (DWORD start = GetTickCount(); !both && GetTickCount() - start < kBoundMs; Sleep(50)) {
    items = ListItems(popup);
    int found = 0;
    for (std::string item : items) {
      if (item.find("   (") != std::string::npos) item.resize(item.find("   ("));
      found += item == macroFolder + "tw-one.mac" || item == macroFolder + "tw-two.mac";
    }
    both = found == 2;
  }
  EXPECT_TRUE(both) << Joined(items);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  for (const std::wstring& path : made) DeleteFileW(path.c_str());
  RemoveDirectoryW(searched.c_str());
  RemoveDirectoryW(macros.c_str());
}

}  // namespace
