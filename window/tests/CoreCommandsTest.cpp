// The window's own commands in a real editor: a colour marker over a selection shows in
// the painted rows and goes with "delete all"; the walk to the next marker; folding a
// range and unfolding it, also by a click in the folding strip; select all; delete line 2
// by whole lines; the About box opening and closing; a close held by a modal box and the
// save question of a close; the questions one editor asks another; and the ruler query,
// which another process may ask but never with a pointer into its own memory.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "platform/HelperBlock.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/LocalInstance.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "window/ControlCode.h"
#include "shell/WindowQueries.h"
#include "window/tests/TextProbe.h"
#include "platform/tests/Boxes.h"

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr COLORREF kMarkerBack = RGB(255, 0, 0);   // the default marker: white on red

class CoreCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    // A fresh user's marker colours.
    if (HKEY markers = OpenSettingsKey("ColorMarker", 1)) {
      RegDeleteValueA(markers, "crBack");
      RegDeleteValueA(markers, "fBack");
      CloseSettingsKey(markers);
    }
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "tw-core-commands.txt";
    const std::string text = DocumentText();
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock),
                                  kTextProbeBlockName);
    ASSERT_NE(mapping_, nullptr);
    block_ = static_cast<TextProbeBlock*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
    ASSERT_TRUE(editor_.Start(StartOptions() + L"\"" + std::wstring(path_.begin(), path_.end()) + L"\""));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
    SetWindowPos(frame_, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
    const std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
    ASSERT_TRUE(LoadLibraryInProcess(editor_.pi.hProcess, probe));
    local_ = LoadLibraryW(probe.c_str());
    ASSERT_NE(local_, nullptr);
    // Loaded once the caret reaches the end of the text. (Bounded in time: an editor that
    // takes no messages makes each round wait out its time-outs.)
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(50)) {
      const POINT top = CaretAfter(CMD_TOP_OF_FILE);
      const POINT bottom = CaretAfter(CMD_BOTTOM_OF_FILE);
      if (bottom.y > top.y || bottom.x > top.x) break;
    }
    Command(CMD_TOP_OF_FILE);
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
    if (local_) FreeLibrary(local_);
    if (block_) UnmapViewOfFile(block_);
    if (mapping_) CloseHandle(mapping_);
    DeleteFileA(path_.c_str());
  }

  // The document and the options before its name on the command line.
  virtual std::string DocumentText() { return "one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n"; }
  virtual std::wstring StartOptions() { return L""; }

  void Command(uint16_t command) {
    DWORD_PTR answer;
    SendMessageTimeoutW(frame_, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
  }
  POINT CaretAfter(uint16_t command) {
    Command(command);
    return Caret();
  }
  std::wstring Selection() {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1)
      return L"<probe failed>";
    if (block_->selectionUnits < 0) return L"<none>";
    return std::wstring(block_->selection, static_cast<size_t>(block_->selectionUnits));
  }
  // Pixels of the painted text window in the colour.
  int PixelsOf(COLORREF colour) {
    RedrawWindow(text_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    DWORD_PTR answer;
    SendMessageTimeoutW(text_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    RECT r;
    GetClientRect(text_, &r);
    POINT origin = {0, 0};
    ClientToScreen(text_, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, origin.x, origin.y, SRCCOPY);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x)
        if ((GetPixel(memory, x, y) & 0xFFFFFF) == colour) ++n;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return n;
  }
  // The count of such pixels once it passes the test, or the last count seen: what the
  // window paints reaches the screen a little later.
  template <typename Test>
  int PixelsOnceThey(COLORREF colour, Test test) {
    int n = 0;
    for (int i = 0; i < 50; ++i, Sleep(100))
      if (test(n = PixelsOf(colour))) break;
    return n;
  }
  // Range edit over the lines "head" and "  inner a", selected from the top of the file.
  void RangeEditOverHeadAndInnerA() {
    Command(CMD_TOP_OF_FILE);
    Command(CMD_CURSOR_DOWN);
    Command(CMD_BEGIN_SELECTION);
    Command(CMD_CURSOR_DOWN);
    Command(CMD_CURSOR_DOWN);        // "head" and "  inner a"
    Command(CMD_RANGE_EDIT_IN);
  }
  // Saves the document and reads the file back.
  std::string SavedBytes() {
    Command(CMD_SAVE);
    return FileBytes();
  }
  std::string FileBytes() {
    std::string bytes;
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    char buffer[256];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return bytes;
  }
  // The editor's dialog with this caption (null: any) once it stands, or null.
  HWND FindOwnDialog(const WCHAR* title) { return WaitForBoxOf(editor_.pi.dwProcessId, {title}, 10000).window; }

  std::string path_;
  Editor editor_;
  HWND frame_ = nullptr, text_ = nullptr;
  HANDLE mapping_ = nullptr;
  TextProbeBlock* block_ = nullptr;
  HMODULE local_ = nullptr;
};

TEST_F(CoreCommands, AColourMarkerPaintsWalksAndGoes) {
  ASSERT_EQ(0, PixelsOf(kMarkerBack));
  // "three" marked: two words right, the word selected, the marker over it.
  Command(CMD_WORD_RIGHT);
  Command(CMD_WORD_RIGHT);
  Command(CMD_SELECT_WORD);
  ASSERT_EQ(L"three", Selection());
  Command(CMD_COLOR_MARKER);
  EXPECT_EQ(L"<none>", Selection()) << "the marker takes the selection's place";
  const int marked = PixelsOnceThey(kMarkerBack, [](int n) { return n > 20; });
  EXPECT_GT(marked, 20) << "the marked word is painted on red";

  // From the top the walk stops at the marker's start, then at its end.
  Command(CMD_TOP_OF_FILE);
  const POINT top = Caret();
  const POINT start = CaretAfter(CMD_NEXT_COLOR_MARKER);
  EXPECT_GT(start.x, top.x);
  EXPECT_EQ(start.y, top.y);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"three", Selection()) << "the caret stands on the marked word";
  Command(CMD_TOP_OF_FILE);
  Command(CMD_NEXT_COLOR_MARKER);
  const POINT end = CaretAfter(CMD_NEXT_COLOR_MARKER);
  EXPECT_GT(end.x, start.x) << "then to the marker's end";
  EXPECT_EQ(end.x, CaretAfter(CMD_NEXT_COLOR_MARKER).x) << "nothing after the last end";

  // "Select colour markers" makes the marked ranges the selection.
  Command(CMD_TOP_OF_FILE);
  Command(CMD_SELECT_COLOR_MARKER);
  EXPECT_EQ(L"three", Selection());
  Command(CMD_TOP_OF_FILE);

  Command(CMD_DELETE_ALL_COLOR_MARKERS);
  EXPECT_EQ(0, PixelsOnceThey(kMarkerBack, [](int n) { return n == 0; })) << "delete all takes the marker away";
  Command(CMD_TOP_OF_FILE);
  EXPECT_EQ(top.x, CaretAfter(CMD_NEXT_COLOR_MARKER).x) << "no marker left to walk to";
}

// A marker moves back with the text when text before it is deleted, and goes with the
// text it marked.
TEST_F(CoreCommands, AColourMarkerFollowsADeletion) {
  Command(CMD_WORD_RIGHT);
  Command(CMD_WORD_RIGHT);
  Command(CMD_SELECT_WORD);
  ASSERT_EQ(L"three", Selection());
  Command(CMD_COLOR_MARKER);
  Command(CMD_TOP_OF_FILE);
  for (int i = 0; i < 4; ++i) Command(CMD_DELETE);   // "one "
  Command(CMD_SELECT_COLOR_MARKER);
  EXPECT_EQ(L"three", Selection()) << "the marker moved back with its word";
  Command(CMD_TOP_OF_FILE);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_GO_LOGICAL_LINE_END);
  Command(CMD_DELETE);   // "two three four"
  Command(CMD_TOP_OF_FILE);
  const POINT top = Caret();
  EXPECT_EQ(top.x, CaretAfter(CMD_NEXT_COLOR_MARKER).x) << "the marker went with its text";
  EXPECT_EQ(0, PixelsOnceThey(kMarkerBack, [](int n) { return n == 0; }));
  EXPECT_EQ(SavedBytes(), "\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n");
}

TEST_F(CoreCommands, FoldsAnIndentedBlockAndUnfoldsIt) {
  Command(CMD_CURSOR_DOWN);   // "head", whose next two lines are indented deeper
  const POINT head = Caret();
  const POINT inner = CaretAfter(CMD_CURSOR_DOWN);
  const int pitch = inner.y - head.y;
  ASSERT_GT(pitch, 0);
  Command(CMD_CURSOR_UP);
  Command(CMD_FOLD);
  EXPECT_EQ(head.y, Caret().y) << "the caret stays on the head";
  // Below the head the next row shown is "next line".
  EXPECT_EQ(head.y + pitch, CaretAfter(CMD_CURSOR_DOWN).y);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"next", Selection());

  Command(CMD_CURSOR_UP);
  Command(CMD_UNFOLD);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_WORD_RIGHT);   // past the indentation
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"inner", Selection()) << "unfolded, the block's first line follows the head again";

  // Fold all folds the block again; unfold all opens every fold.
  Command(CMD_TOP_OF_FILE);
  Command(CMD_UNFOLD_ALL);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_FOLD);
  Command(CMD_UNFOLD_ALL);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_WORD_RIGHT);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"inner", Selection());
}

// The bracket rule: with the caret on an opening bracket whose partner stands two lines
// down or more, Fold hides the lines between; the partner's line stays shown.
class CoreCommandsBraces : public CoreCommands {
 protected:
  std::string DocumentText() override { return "f(a,\r\nb,\r\nc\r\n) end\r\nafter\r\n"; }
};

TEST_F(CoreCommandsBraces, FoldFromTheBracketHidesTheLinesToItsPartner) {
  const POINT head = CaretAfter(CMD_TOP_OF_FILE);
  const int pitch = CaretAfter(CMD_CURSOR_DOWN).y - head.y;
  ASSERT_GT(pitch, 0);
  Command(CMD_TOP_OF_FILE);
  Command(CMD_CURSOR_RIGHT);   // on "("
  Command(CMD_FOLD);
  EXPECT_EQ(head.y + pitch, CaretAfter(CMD_CURSOR_DOWN).y);
  Command(CMD_WORD_RIGHT);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"end", Selection()) << "the row below the head is the partner's";
  Command(CMD_UNFOLD_ALL);
}

// The caret commands of the move menu that have no key of their own: each goes where its
// name says, on a document taller than the window.
class CoreCommandsMoves : public CoreCommands {
 protected:
  std::string DocumentText() override {
    std::string text = "one two three\r\nf {\r\n  a;\r\n} end\r\n";
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
};

TEST_F(CoreCommandsMoves, TheMoveCommandsTakeTheCaretWhereTheirNamesSay) {
  const POINT top = CaretAfter(CMD_TOP_OF_FILE);
  const int pitch = CaretAfter(CMD_CURSOR_DOWN).y - top.y;
  Command(CMD_TOP_OF_FILE);
  const int width = CaretAfter(CMD_CURSOR_RIGHT).x - top.x;
  ASSERT_GT(pitch, 0);
  ASSERT_GT(width, 0);
  Command(CMD_TOP_OF_FILE);
  const int tab = (CaretAfter(CMD_FORWARD_TAB).x - top.x) / width;
  EXPECT_TRUE(tab == 4 || tab == 8) << "forward tab went to column " << tab;
  struct Case {
    const char* name;
    std::vector<uint16_t> before;
    uint16_t command;
    int column, row;
  } cases[] = {
      {"word right, second style: to the word's end", {}, CMD_WORD_RIGHT_2, 3, 0},
      {"to bottom of line, type 2", {}, CMD_TO_BOTTOM_OF_LINE_2, 13, 0},
      {"forward tab, then back", {CMD_FORWARD_TAB}, CMD_BACK_TAB, 0, 0},
      {"move to {", {CMD_CURSOR_DOWN, CMD_CURSOR_DOWN, CMD_CURSOR_RIGHT}, CMD_MOVE_TO_OPEN_BRACE, 2, 1},
      {"move to }", {CMD_CURSOR_DOWN, CMD_CURSOR_DOWN, CMD_CURSOR_RIGHT}, CMD_MOVE_TO_CLOSE_BRACE, 0, 3},
      {"previous position after a jump", {CMD_CURSOR_DOWN, CMD_BOTTOM_OF_FILE}, CMD_PREVIOUS_POSITION, 0, 1},
  };
  for (const Case& c : cases) {
    Command(CMD_TOP_OF_FILE);
    for (uint16_t b : c.before) Command(b);
    const POINT p = CaretAfter(c.command);
    EXPECT_EQ(p.x, top.x + c.column * width) << c.name;
    EXPECT_EQ(p.y, top.y + c.row * pitch) << c.name;
  }
  // The screen's last row and back to its first, the view standing still.
  RECT client;
  GetClientRect(text_, &client);
  Command(CMD_TOP_OF_FILE);
  const POINT bottom = CaretAfter(CMD_TO_SCREEN_BOTTOM);
  EXPECT_GT(bottom.y, top.y + 5 * pitch);
  EXPECT_LT(bottom.y, client.bottom) << "on the screen";
  EXPECT_GT(bottom.y + 2 * pitch, client.bottom) << "the last row the screen shows";
  const POINT back = CaretAfter(CMD_TO_SCREEN_TOP);
  EXPECT_EQ(back.y, top.y);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"one", Selection()) << "the view did not scroll";
}

class CoreCommandsBrackets : public CoreCommands {
 protected:
  std::string DocumentText() override { return "f(a, (b)) x\r\n{\r\n  g(1);\r\n}\r\n"; }
};

// "Jump to mached parenthesis" from a bracket, or from just after one, to its partner, over
// nested pairs and across lines.
TEST_F(CoreCommandsBrackets, TheJumpGoesToTheMatchingBracket) {
  const POINT top = CaretAfter(CMD_TOP_OF_FILE);
  const int pitch = CaretAfter(CMD_CURSOR_DOWN).y - top.y;
  Command(CMD_TOP_OF_FILE);
  const int width = CaretAfter(CMD_CURSOR_RIGHT).x - top.x;
  ASSERT_GT(pitch, 0);
  ASSERT_GT(width, 0);
  struct Case {
    const char* name;
    int fromColumn, fromRow;
    int column, row;
  } cases[] = {
      {"outer ( to its )", 1, 0, 8, 0},
      {"inner ( to its )", 5, 0, 7, 0},
      {"outer ) back to its (", 8, 0, 1, 0},
      {"just after ) back to its (", 9, 0, 1, 0},
      {"{ down to its }", 0, 1, 0, 3},
      {"} up to its {", 0, 3, 0, 1},
      {"( of a call inside the braces", 3, 2, 5, 2},
  };
  for (const Case& c : cases) {
    Command(CMD_TOP_OF_FILE);
    for (int r = 0; r < c.fromRow; ++r) Command(CMD_CURSOR_DOWN);
    for (int k = 0; k < c.fromColumn; ++k) Command(CMD_CURSOR_RIGHT);
    const POINT p = CaretAfter(CMD_JUMP_TO_PARENTHESIS);
    EXPECT_EQ(p.x, top.x + c.column * width) << c.name;
    EXPECT_EQ(p.y, top.y + c.row * pitch) << c.name;
  }
}

TEST_F(CoreCommandsMoves, CutAfterCursorTakesTheRestOfTheLineAndCopyWithReferenceMarksIt) {
  const POINT top = CaretAfter(CMD_TOP_OF_FILE);
  const int width = CaretAfter(CMD_CURSOR_RIGHT).x - top.x;
  ASSERT_GT(width, 0);
  Command(CMD_TOP_OF_FILE);
  Command(CMD_WORD_RIGHT);
  Command(CMD_CUT_AFTER_CURSOR);
  Command(CMD_TOP_OF_FILE);
  EXPECT_EQ(top.x + 4 * width, CaretAfter(CMD_TO_BOTTOM_OF_LINE).x) << "the line keeps \"one \"";
  Command(CMD_TO_BOTTOM_OF_LINE);
  Command(CMD_PASTE);
  Command(CMD_TOP_OF_FILE);
  EXPECT_EQ(top.x + 13 * width, CaretAfter(CMD_TO_BOTTOM_OF_LINE).x) << "the cut text comes back with a paste";
  Command(CMD_TOP_OF_FILE);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"f", Selection()) << "the line end stayed";
  // Copy with reference puts the reference mark before the copied line.
  Command(CMD_COPY_WITH_REFERENCE);
  std::wstring copied;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      copied = static_cast<const wchar_t*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_GT(copied.size(), 1u) << "the mark and the word";
  EXPECT_EQ(copied.substr(copied.size() > 1 ? copied.size() - 1 : 0), L"f") << copied.c_str();
  // Back to the file's text, so the close asks nothing.
  Command(CMD_UNDO);
  Command(CMD_UNDO);
}

// Deleting a line end joins the two lines, from either side and inside a selection over
// them; undo gives the line end back.
TEST_F(CoreCommands, DeletingALineEndJoinsTheLines) {
  const std::string original = DocumentText();
  struct Case {
    const char* name;
    std::vector<uint16_t> before;
    uint16_t command;
    std::string saved;
  } cases[] = {
      {"Delete at a line's end", {CMD_GO_LOGICAL_LINE_END}, CMD_DELETE,
       "one two three fourhead\r\n  inner a\r\n  inner b\r\nnext line\r\n"},
      {"Backspace at a line's start", {CMD_CURSOR_DOWN}, CMD_BACKSPACE,
       "one two three fourhead\r\n  inner a\r\n  inner b\r\nnext line\r\n"},
      {"a selection over the line end",
       {CMD_CURSOR_DOWN, CMD_CURSOR_RIGHT, CMD_CURSOR_RIGHT, CMD_BEGIN_SELECTION, CMD_CURSOR_DOWN}, CMD_DELETE,
       "one two three four\r\nheinner a\r\n  inner b\r\nnext line\r\n"},
  };
  for (const Case& c : cases) {
    Command(CMD_TOP_OF_FILE);
    for (uint16_t b : c.before) Command(b);
    Command(c.command);
    EXPECT_EQ(SavedBytes(), c.saved) << c.name;
    Command(CMD_UNDO);
    EXPECT_EQ(SavedBytes(), original) << c.name << ", undone";
  }
}

TEST_F(CoreCommands, AClickInTheFoldingStripFoldsAndUnfolds) {
  Command(CMD_CURSOR_DOWN);   // "head"
  const POINT head = Caret();
  const int pitch = CaretAfter(CMD_CURSOR_DOWN).y - head.y;
  ASSERT_GT(pitch, 0);
  Command(CMD_CURSOR_UP);
  Command(CMD_FOLD);          // the first fold puts the folding strip in the margin
  Command(CMD_TOP_OF_FILE);
  // The strip is the margin's first 14 pixels (a few more with an extra left margin).
  auto click = [&]() {
    const LPARAM at = MAKELPARAM(8, head.y + pitch / 2);
    DWORD_PTR answer;
    SendMessageTimeoutW(text_, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG, 10000, &answer);
    SendMessageTimeoutW(text_, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, 10000, &answer);
  };
  click();
  EXPECT_EQ(head.y, Caret().y) << "the caret goes to the clicked line";
  Command(CMD_CURSOR_DOWN);
  Command(CMD_WORD_RIGHT);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"inner", Selection()) << "the folded line opened";
  Command(CMD_TOP_OF_FILE);
  click();
  EXPECT_EQ(head.y, Caret().y);
  EXPECT_EQ(L"<none>", Selection());
  EXPECT_EQ(head.y + pitch, CaretAfter(CMD_CURSOR_DOWN).y);
  Command(CMD_SELECT_WORD);
  EXPECT_EQ(L"next", Selection()) << "the foldable line folded";
  Command(CMD_UNFOLD_ALL);
}

TEST_F(CoreCommands, SelectAllLeavesTheCaretAtTheStart) {
  const POINT top = CaretAfter(CMD_TOP_OF_FILE);
  const POINT bottom = CaretAfter(CMD_BOTTOM_OF_FILE);
  ASSERT_GT(bottom.y, top.y);
  Command(CMD_SELECT_ALL);
  EXPECT_EQ(top.x, Caret().x);
  EXPECT_EQ(top.y, Caret().y);
}

TEST_F(CoreCommands, DeleteLineTakesWholeLinesButNotTheLineASelectionEndsBefore) {
  auto secondLineWord = [&](bool indented) {
    Command(CMD_TOP_OF_FILE);
    Command(CMD_CURSOR_DOWN);
    if (indented) Command(CMD_WORD_RIGHT);
    Command(CMD_SELECT_WORD);
    return Selection();
  };
  Command(CMD_CURSOR_DOWN);        // "head"
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);        // ends where "  inner a" starts
  Command(CMD_DELETE_LINE_2);
  EXPECT_EQ(L"inner", secondLineWord(true)) << "only the head went";
  // From inside one line to inside the next: both lines go.
  Command(CMD_TOP_OF_FILE);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_DELETE_LINE_2);
  EXPECT_EQ(L"next", secondLineWord(false));
  Command(CMD_UNDO);
  Command(CMD_UNDO);
  EXPECT_EQ(L"head", secondLineWord(false));
}

TEST_F(CoreCommands, TheAboutBoxOpensAndCloses) {
  PostMessageW(frame_, WM_COMMAND, CMD_ABOUT, 0);
  HWND about = FindOwnDialog(L"About Vessa Editor");
  ASSERT_NE(about, nullptr);
  WCHAR title[128] = L"";
  GetDlgItemTextW(about, 547, title, 128);
  EXPECT_STREQ(L"Vessa Editor Version 8.42", title);
  GetDlgItemTextW(about, 2372, title, 128);
  EXPECT_STREQ(L"64bit edition", title);
  EXPECT_FALSE(IsWindowEnabled(frame_)) << "the box is modal over its window";
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(about); ++i) Sleep(50);
  EXPECT_FALSE(IsWindow(about));
  DWORD_PTR answer;
  EXPECT_TRUE(SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

// "Insert control code": a control key typed into the dialog selects its own entry (line
// feed only beeps), OK types the code at the caret, and the code is kept for every editor
// and chosen first the next time.
TEST_F(CoreCommands, TheControlCodeDialogTypesTheCodeTheKeyChose) {
  PostMessageW(frame_, WM_COMMAND, CMD_INSERT_CONTROL_CODE, 0);
  HWND dialog = FindOwnDialog(L"Insert control code");
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, 192);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), kControlCodeEntries);
  // Ctrl+I, then Ctrl+J: the dialog's own loop takes them in turn. A message sent to the
  // dialog is answered before the posted ones ahead of it (a sent CB_GETCURSEL read the
  // first entry while both keys still waited): a posted mark behind the keys, a state of
  // the list that leaves its choice alone, tells when the loop has taken them.
  PostMessageW(list, WM_CHAR, 9, 0);
  PostMessageW(list, WM_CHAR, 10, 0);
  PostMessageW(list, CB_SETEXTENDEDUI, TRUE, 0);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, CB_GETEXTENDEDUI, 0, 0) == TRUE; }, kWaitMs))
      << "the dialog's loop did not take the keys";
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), ControlCodeEntryIndex(9));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(50);
  ASSERT_FALSE(IsWindow(dialog));
  EXPECT_EQ(SavedBytes(), "\t" + DocumentText());
  // The helper block, as another editor sees it.
  HMODULE sub = LoadLibraryW((BinFolder() + L"\\TARNMSUB.DLL").c_str());
  ASSERT_NE(sub, nullptr);
  auto getBlock = reinterpret_cast<void* (*)()>(reinterpret_cast<void*>(GetProcAddress(sub, HELPERMEM_EXPORT)));
  ASSERT_NE(getBlock, nullptr);
  auto* helper = static_cast<TarnwickSharedMem*>(getBlock());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->lastControlCode, 9) << "kept where every editor reads it";
  // A code kept by another editor is the one chosen first.
  helper->lastControlCode = 27;
  FreeLibrary(sub);
  PostMessageW(frame_, WM_COMMAND, CMD_INSERT_CONTROL_CODE, 0);
  dialog = FindOwnDialog(L"Insert control code");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 192, CB_GETCURSEL, 0, 0), 23) << "code 27 is the 24th entry";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(50);
  EXPECT_EQ(SavedBytes(), "\t" + DocumentText()) << "Cancel types nothing";
}

// The browse-mode switch: the title says so while it is on, and the caret comes back
// where it was when it goes off.
TEST_F(CoreCommands, BrowseModeShowsInTheTitleAndGivesTheCaretBack) {
  auto title = [&] {
    WCHAR text[512] = L"";
    GetWindowTextW(frame_, text, 512);
    return std::wstring(text);
  };
  Command(CMD_WORD_RIGHT);
  const POINT before = Caret();
  Command(CMD_BROWSE_MODE);
  EXPECT_NE(title().find(L"(Browsing)"), std::wstring::npos) << std::string(title().begin(), title().end());
  Command(CMD_BROWSE_MODE);
  EXPECT_EQ(title().find(L"(Browsing)"), std::wstring::npos);
  const POINT after = Caret();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST(ControlCodes, EntriesSkipLineEndsAndEndOfFile) {
  struct Case {
    int code;
    int index;
    const char* text;
  } cases[] = {
      {1, 0, "1 SH Ctrl-A"},  {9, 8, "9 HT Ctrl-I"},  {10, -1, "10 LF Ctrl-J"}, {11, 9, "11 HM Ctrl-K"},
      {13, -1, "13 CR Ctrl-M"}, {26, -1, "26 SB Ctrl-Z"}, {27, 23, "27 Escape"},  {31, 27, "31 Down"},
      {0, -1, ""},            {32, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ControlCodeEntryIndex(c.code), c.index);
    char text[32];
    ControlCodeEntryText(c.code, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    if (c.text[0]) {
      EXPECT_EQ(ControlCodeOfEntryText(text), c.code);
    }
  }
  EXPECT_EQ(ControlCodeOfEntryText("x 9"), 0);
}

TEST_F(CoreCommands, AModalBoxHoldsTheCloseAndAModifiedDocumentAsks) {
  // While the About box is open the window refuses to close, without a question.
  PostMessageW(frame_, WM_COMMAND, CMD_ABOUT, 0);
  HWND about = FindOwnDialog(L"About Vessa Editor");
  ASSERT_NE(about, nullptr);
  DWORD_PTR answer;
  ASSERT_TRUE(SendMessageTimeoutW(frame_, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(STILL_ACTIVE, editor_.Wait(0));
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(about); ++i) Sleep(50);
  ASSERT_FALSE(IsWindow(about));

  // A typed character: the close asks; "No" closes without saving.
  ASSERT_TRUE(SendMessageTimeoutW(text_, WM_CHAR, 'x', 1, SMTO_ABORTIFHUNG, 10000, &answer));
  ASSERT_TRUE(SendMessageTimeoutW(text_, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
  ASSERT_NE(0u, answer);
  PostMessageW(frame_, WM_CLOSE, 0, 0);
  HWND question = FindOwnDialog(nullptr);
  ASSERT_NE(question, nullptr) << "the close asks whether to save";
  EXPECT_EQ(STILL_ACTIVE, editor_.Wait(0));
  PostMessageW(question, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(0u, editor_.Wait(kWaitMs)) << "the editor ends once answered";
  char saved[64] = "";
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD read = 0;
  ReadFile(file, saved, sizeof saved - 1, &read, nullptr);
  CloseHandle(file);
  EXPECT_EQ(0, strncmp(saved, "one two three four", 18)) << "the file was left as it was";
}

TEST_F(CoreCommands, AnotherEditorIsAskedUnlessTheWindowTableListsIt) {
  // The asking window's blocks are its own: the editor is not in its table and is asked.
  LocalInstance asker;
  char text[300];
  GetOtherFileTitle(asker.get(), frame_, text, sizeof text);
  EXPECT_STREQ("tw-core-commands.txt", text);
  GetOtherWindowTitle(asker.get(), frame_, text, sizeof text);
  EXPECT_NE(nullptr, strstr(text, "tw-core-commands.txt")) << text;
  char cut[5];
  GetOtherFileTitle(asker.get(), frame_, cut, sizeof cut);
  EXPECT_STREQ("tw-c", cut) << "bounded by the asker's buffer";
  WindowInfoRecord info;
  ASSERT_EQ(1, GetWindowListInfo(asker.get(), frame_, &info));
  EXPECT_EQ(0, info.status);
  EXPECT_NE(nullptr, strstr(info.fullPath, "tw-core-commands.txt")) << info.fullPath;
  EXPECT_EQ(0, info.modified);
  HICON icon = GetTabIcon(asker.get(), frame_);
  EXPECT_NE(nullptr, icon) << "the frame makes one";
  ReleaseTabIcon(asker.get(), frame_, icon);

  // Listed, a window is read from the table: a frame handle that is no window at all
  // still gives the table's texts, so nothing was sent.
  const HWND listedOnly = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF1230));
  WINDOW_RECORD* record = ShareWindowRecord(asker.view(), reinterpret_cast<uintptr_t>(listedOnly), 1);
  ASSERT_NE(nullptr, record);
  strcpy(record->windowTitle, "listed - Vessa");
  strcpy(record->fileTitle, "listed.txt");
  strcpy(record->fullName, "C:\\listed.txt");
  record->modified = 1;
  GetOtherWindowTitle(asker.get(), listedOnly, text, sizeof text);
  EXPECT_STREQ("listed - Vessa", text);
  GetOtherFileTitle(asker.get(), listedOnly, text, sizeof text);
  EXPECT_STREQ("listed.txt", text);
  ASSERT_EQ(1, GetWindowListInfo(asker.get(), listedOnly, &info));
  EXPECT_STREQ("C:\\listed.txt", info.fullPath);
  EXPECT_EQ(1, info.modified);
  // A field the other process left without its terminator stops at the field's end.
  memset(record->fileTitle, 'a', sizeof record->fileTitle);
  GetOtherFileTitle(asker.get(), listedOnly, text, sizeof text);
  EXPECT_EQ(sizeof record->fileTitle, strlen(text));
  // Neither listed nor a window: no answer, an empty text and no record.
  const HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF1234));
  GetOtherWindowTitle(asker.get(), gone, text, sizeof text);
  EXPECT_STREQ("", text);
  EXPECT_EQ(0, GetWindowListInfo(asker.get(), gone, &info));
}

TEST_F(CoreCommands, TheRulerQueryAnswersButTakesNoForeignPointer) {
  DWORD_PTR width = 0;
  ASSERT_TRUE(SendMessageTimeoutW(frame_, WMX_QUERY_RULER, 0, 0, SMTO_ABORTIFHUNG, 5000, &width));
  EXPECT_GT(width, 0u) << "the character width";
  // In TSV mode the column table would be written through lParam: from this process it is
  // refused.
  Command(CMD_TSV_MODE);
  for (LPARAM bogus : {static_cast<LPARAM>(0x10), static_cast<LPARAM>(0x7FF000000010)}) {
    DWORD_PTR answer = 77;
    ASSERT_TRUE(SendMessageTimeoutW(frame_, WMX_QUERY_RULER, 3, bogus, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(0u, answer);
  }
  DWORD_PTR answer;
  EXPECT_TRUE(SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) << "the editor lives";
}

// A selection over two lines made into ranges, one per line: a typed character replaces
// the text of both, the file saved holds both edits, and one undo takes them back.
TEST_F(CoreCommands, TypingGoesIntoEveryRangeOfAMultipleSelection) {
  const std::string original = "one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n";
  // From "inner a" to just before "inner b".
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_TO_MULTI_SELECT);
  SendMessageTimeoutW(text_, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("one two three four\r\nhead\r\n  X\r\nXinner b\r\nnext line\r\n", SavedBytes());
  Command(CMD_UNDO);
  EXPECT_EQ(original, SavedBytes()) << "one undo takes both edits back";
}

// Range edit over the lines of a selection: the caret keeps to them, select all takes
// only them, a line break typed inside moves the range's end with the text, and leaving
// range edit gives the whole document back. The file on disk shows each step.
TEST_F(CoreCommands, RangeEditKeepsEditsInsideTheSelectedLines) {
  const POINT first = CaretAfter(CMD_TOP_OF_FILE);
  const POINT head = CaretAfter(CMD_CURSOR_DOWN);
  ASSERT_GT(head.y, first.y);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_DOWN);        // to the start of "  inner b": that line stays out
  Command(CMD_RANGE_EDIT_IN);
  // The top of the file is the range's first line (the view may scroll it to the top of
  // the window); the typed character below shows which line the caret is on.
  const LONG rangeTop = CaretAfter(CMD_TOP_OF_FILE).y;
  EXPECT_EQ(rangeTop, CaretAfter(CMD_CURSOR_UP).y) << "the caret does not leave the range upwards";
  SendMessageTimeoutW(text_, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  Command(CMD_RETURN);
  EXPECT_EQ("one two three four\r\nX\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n", SavedBytes());
  // The range grew by the new line: select all and delete take all three of its lines.
  Command(CMD_SELECT_ALL);
  Command(CMD_DELETE);
  EXPECT_EQ("one two three four\r\n\r\n  inner b\r\nnext line\r\n", SavedBytes());
  Command(CMD_UNDO);
  Command(CMD_RANGE_EDIT_OUT);
  EXPECT_EQ(first.y, CaretAfter(CMD_TOP_OF_FILE).y) << "out of range edit the whole document is back";
  SendMessageTimeoutW(text_, WM_CHAR, 'W', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("Wone two three four\r\nX\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n", SavedBytes());
}

// Undo and redo move the range's end with the line break they take back and bring again:
// select all and delete then take exactly the range's lines.
TEST_F(CoreCommands, RangeEditFollowsUndoAndRedo) {
  RangeEditOverHeadAndInnerA();
  Command(CMD_TOP_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  Command(CMD_RETURN);
  Command(CMD_UNDO);
  Command(CMD_REDO);
  // Three lines in the range: all of them go.
  Command(CMD_SELECT_ALL);
  Command(CMD_DELETE);
  EXPECT_EQ("one two three four\r\n\r\n  inner b\r\nnext line\r\n", SavedBytes());
  Command(CMD_UNDO);
  Command(CMD_UNDO);
  EXPECT_EQ("one two three four\r\nXhead\r\n  inner a\r\n  inner b\r\nnext line\r\n", SavedBytes());
  // Without the break the range is its two lines again.
  Command(CMD_SELECT_ALL);
  Command(CMD_DELETE);
  EXPECT_EQ("one two three four\r\n\r\n  inner b\r\nnext line\r\n", SavedBytes());
}

// The range's bounds hold for Delete and Backspace: the line end of its last line and
// the place before its first line stay. An undo of an edit outside the range ends range
// edit, and the whole document is open to the caret again.
TEST_F(CoreCommands, RangeEditBoundsHoldAndAnUndoOutsideEndsIt) {
  Command(CMD_BOTTOM_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'Z', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  const std::string typed = "one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\nZ";
  RangeEditOverHeadAndInnerA();
  Command(CMD_TOP_OF_FILE);
  Command(CMD_BACKSPACE);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_TO_BOTTOM_OF_LINE);
  Command(CMD_DELETE);
  EXPECT_EQ(typed, SavedBytes()) << "nothing outside the range is joined or taken";
  Command(CMD_UNDO);
  Command(CMD_TOP_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'W', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("Wone two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n", SavedBytes());
}

// A jump that takes the caret out of the range moves the range edit to the caret's
// place: the top of the range is now the line it jumped to.
TEST_F(CoreCommands, RangeEditFollowsACaretThatJumpsOut) {
  Command(CMD_BOTTOM_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'Z', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  Command(CMD_TOP_OF_FILE);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_RANGE_EDIT_IN);      // the line "head"
  Command(CMD_LAST_UPDATED);       // back to the typed Z, below the range
  Command(CMD_TOP_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'W', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\nWZ", SavedBytes());
}

// Range edit over a selection that covers the whole text does not begin: the caret still
// reaches every line.
TEST_F(CoreCommands, RangeEditOverTheWholeTextStaysOff) {
  const POINT top = CaretAfter(CMD_TOP_OF_FILE);
  Command(CMD_SELECT_ALL);
  Command(CMD_RANGE_EDIT_IN);
  EXPECT_EQ(top.y, CaretAfter(CMD_TOP_OF_FILE).y);
  EXPECT_GT(CaretAfter(CMD_BOTTOM_OF_FILE).y, top.y);
  SendMessageTimeoutW(text_, WM_CHAR, 'Z', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\nZ", SavedBytes());
}

// Without a selection and outside any function-list entry, range edit takes the caret's
// line: the caret cannot go down from it.
TEST_F(CoreCommands, RangeEditWithoutASelectionTakesTheCaretsLine) {
  Command(CMD_CURSOR_DOWN);
  Command(CMD_RANGE_EDIT_IN);
  Command(CMD_CURSOR_DOWN);
  SendMessageTimeoutW(text_, WM_CHAR, 'Y', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("one two three four\r\nYhead\r\n  inner a\r\n  inner b\r\nnext line\r\n", SavedBytes());
  Command(CMD_RANGE_EDIT_OUT);
  Command(CMD_BOTTOM_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'Z', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("one two three four\r\nYhead\r\n  inner a\r\n  inner b\r\nnext line\r\nZ", SavedBytes());
}

// Invert selection over a selection that runs over two lines: the rest of the document
// becomes two ranges, before and after it, and Delete leaves only what was selected. One
// undo gives the file back.
TEST_F(CoreCommands, InvertSelectionMarksWhatTheSelectionLeftOut) {
  const std::string original = DocumentText();
  // From "two" to the end of "head".
  for (int i = 0; i < 4; ++i) Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_INVERT_SELECTION);
  Command(CMD_DELETE);
  EXPECT_EQ("two three four\r\nhead", SavedBytes());
  Command(CMD_UNDO);
  EXPECT_EQ(original, SavedBytes()) << "one undo takes the deletion back";
}

// Ranges made one per line and inverted: what lay between and around them is marked, so
// Delete joins the ranges' texts. Without a selection the command selects all; the
// document Delete empties is saved empty once the question about deleting its file (an
// empty document's save asks it) is answered No.
TEST_F(CoreCommands, InvertSelectionOfRangesAndWithoutASelection) {
  Command(CMD_INVERT_SELECTION);
  Command(CMD_DELETE);
  PostMessageW(frame_, WM_COMMAND, CMD_SAVE, 0);
  const SeenBox asked = AnswerBoxOf(editor_.pi.dwProcessId, IDNO, {nullptr, L"is empty. Delete this file?"}, 10000);
  EXPECT_NE(nullptr, asked.window) << "the save of the emptied document did not ask";
  EXPECT_TRUE(WaitFor([&] { return FileBytes().empty(); }, 10000)) << "select all, then Delete: " << FileBytes();
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path_.c_str())) << "No keeps the file";
  Command(CMD_UNDO);
  EXPECT_EQ(DocumentText(), SavedBytes());
  // From inside "head" to inside "  inner a", one range a line: "ead" and " ".
  Command(CMD_TOP_OF_FILE);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_TO_MULTI_SELECT);
  Command(CMD_INVERT_SELECTION);
  Command(CMD_DELETE);
  EXPECT_EQ("ead ", SavedBytes()) << "the line end between the ranges went too";
  Command(CMD_UNDO);
  EXPECT_EQ(DocumentText(), SavedBytes());
}

// Inverting twice gives the ranges back: lines made into ranges across an empty line
// (which holds no range), inverted and inverted again, lose just their own text; the
// last line runs into the end of the text without a line end.
class InvertTwice : public CoreCommands {
 protected:
  std::string DocumentText() override { return "alpha beta\r\ngamma\r\n\r\ndelta epsilon\r\nzeta"; }
};

TEST_F(InvertTwice, TheSecondInvertGivesTheRangesBack) {
  // From "beta" down to "epsilon": "beta", "gamma" and "delta ".
  for (int i = 0; i < 6; ++i) Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  for (int i = 0; i < 3; ++i) Command(CMD_CURSOR_DOWN);
  Command(CMD_TO_MULTI_SELECT);
  Command(CMD_INVERT_SELECTION);
  Command(CMD_INVERT_SELECTION);
  Command(CMD_DELETE);
  EXPECT_EQ("alpha \r\n\r\n\r\nepsilon\r\nzeta", SavedBytes());
  Command(CMD_UNDO);
  EXPECT_EQ(DocumentText(), SavedBytes());
}

// Select all made into one range a line: Delete takes each line's text and leaves the
// line ends, typing puts a character on every line. The selection went into the ranges
// and is not taken in again as one range over all of them.
TEST_F(CoreCommands, SelectAllMadeIntoRangesEditsEveryLine) {
  Command(CMD_SELECT_ALL);
  Command(CMD_TO_MULTI_SELECT);
  Command(CMD_DELETE);
  EXPECT_EQ("\r\n\r\n\r\n\r\n\r\n", SavedBytes());
  SendMessageTimeoutW(text_, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  EXPECT_EQ("X\r\nX\r\nX\r\nX\r\nX\r\n", SavedBytes());
  Command(CMD_UNDO);
  Command(CMD_UNDO);
  EXPECT_EQ(DocumentText(), SavedBytes());
}

// Lines that wrap (one of double-byte characters) made into ranges and inverted: the
// ranges are the line ends between them, and Delete joins the lines.
class InvertWrapped : public CoreCommands {
 protected:
  std::string DocumentText() override {
    std::string words, kanji;
    for (int i = 0; i < 30; ++i) words += "word ";
    for (int i = 0; i < 40; ++i) kanji += "\x8a\xbf\x8e\x9a";
    return words + "\r\nshort\r\n" + kanji + "\r\n\r\nend";
  }
};

TEST_F(InvertWrapped, TheLineEndsBetweenWrappedLinesGo) {
  Command(CMD_SELECT_ALL);
  Command(CMD_TO_MULTI_SELECT);
  Command(CMD_INVERT_SELECTION);
  Command(CMD_DELETE);
  std::string joined;
  for (char c : DocumentText())
    if (c != '\r' && c != '\n') joined += c;
  EXPECT_EQ(joined, SavedBytes());
  Command(CMD_UNDO);
  EXPECT_EQ(DocumentText(), SavedBytes());
}

// Delete line 2 on a multiple selection: every range takes its whole lines, one undo.
TEST_F(CoreCommands, DeleteLineOnRangesTakesTheirWholeLines) {
  const std::string original = "one two three four\r\nhead\r\n  inner a\r\n  inner b\r\nnext line\r\n";
  // "head" to inside "  inner a", made into one range per line.
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_RIGHT);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_TO_MULTI_SELECT);
  Command(CMD_DELETE_LINE_2);
  EXPECT_EQ("one two three four\r\n  inner b\r\nnext line\r\n", SavedBytes());
  Command(CMD_UNDO);
  EXPECT_EQ(original, SavedBytes());
}

// A part of a file opened by its byte range, read-only by the open's flags: the document
// holds just those bytes, the title says so, and typing changes nothing.
class PartOfFileOpen : public CoreCommands {
 protected:
  std::string DocumentText() override { return "0123456789abcdefghij"; }
  std::wstring StartOptions() override { return L"/l3,6,288 "; }   // bytes 3 to 8, read-only
};

TEST_F(PartOfFileOpen, TheBytesAskedForReadOnly) {
  Command(CMD_SELECT_ALL);
  EXPECT_EQ(L"345678", Selection());
  WCHAR title[512] = L"";
  GetWindowTextW(frame_, title, 512);
  EXPECT_NE(nullptr, wcsstr(title, L"(readonly)")) << title;
  Command(CMD_TOP_OF_FILE);
  SendMessageTimeoutW(text_, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, 10000, nullptr);
  Command(CMD_SELECT_ALL);
  EXPECT_EQ(L"345678", Selection()) << "the read-only document takes no typing";
}

// Smooth editing takes a deletion of several rows away in steps and slides the rows below
// a pasted block down: the text that results is the same.
class SmoothEditing : public CoreCommands {
 protected:
  void SetUp() override {
    if (HKEY env = OpenSettingsKey("Env", 1)) {
      WriteSettingDword(env, "SmoothEdit", 1);
      CloseSettingsKey(env);
    }
    CoreCommands::SetUp();
  }
  void TearDown() override {
    CoreCommands::TearDown();
    if (HKEY env = OpenSettingsKey("Env", 1)) {
      RegDeleteValueA(env, "SmoothEdit");
      CloseSettingsKey(env);
    }
  }
};

TEST_F(SmoothEditing, CutAndPasteOfSeveralRowsKeepTheText) {
  Command(CMD_CURSOR_DOWN);
  Command(CMD_BEGIN_SELECTION);
  for (int i = 0; i < 3; ++i) Command(CMD_CURSOR_DOWN);
  Command(CMD_CUT);
  EXPECT_EQ("one two three four\r\nnext line\r\n", SavedBytes());
  Command(CMD_BOTTOM_OF_FILE);
  Command(CMD_PASTE);
  EXPECT_EQ("one two three four\r\nnext line\r\nhead\r\n  inner a\r\n  inner b\r\n", SavedBytes());
}

}  // namespace
