// The toolbar of a real editor: the docked bar with the default set and its pictures, a
// click on a button, the buttons' states as the document changes, the search box, floating
// and docking again, and the design dialog whose set is stored and shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/Messages.h"
#include "bars/Toolbar.h"
#include "platform/tests/Boxes.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;

HWND ChildWithId(HWND parent, const wchar_t* cls, int id) {
  for (HWND w = FindWindowExW(parent, nullptr, cls, nullptr); w; w = FindWindowExW(parent, w, cls, nullptr))
    if (GetDlgCtrlID(w) == id) return w;
  return nullptr;
}

template <typename Done>
bool WaitFor(Done done) {
  return ::WaitFor(done, kWaitMs);
}
using ::WaitFor;

class ToolbarWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    Dword("Env", "Smart", 1);
    Dword("Env", "Float", 0);
    DeleteSettingsKey("tarnmbar\\General");  // the default set, the floating bar's default place
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  void TearDown() override {
    DismissBoxesOf(editor_.pi.dwProcessId, 5000);
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
    if (!path_.empty()) DeleteFileW(path_.c_str());
    Dword("Env", "Float", 0);
    Dword("Env", "SearchDetail", 0);
    Dword("tarnmbar\\General", "BarSelect", 0xFFFFFFFF);
  }
  static void Dword(const char* key, const char* name, DWORD value) {
    HKEY k = OpenSettingsKey(key, 1);
    WriteSettingDword(k, name, value);
    CloseSettingsKey(k);
  }
  static DWORD Read(const char* key, const char* name) {
    HKEY k = OpenSettingsKey(key, 0);
    DWORD v = QuerySettingDword(k, name, 0xDEAD);
    CloseSettingsKey(k);
    return v;
  }
  void Start(const char* text, const std::wstring& options = L"") {
    path_ = WriteTempFile(L"tw-toolbar-window.txt", text);
    ASSERT_TRUE(editor_.Start(options + L"\"" + path_ + L"\""));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_TRUE(WaitFor([&] { return Docked() != nullptr && Control() != nullptr; })) << "no docked toolbar";
    // The start's own posted steps (the load among them, which empties the search box of a
    // fresh document) are done before a test types into the box.
    TraceReader trace(editor_.pi.hProcess);
    ASSERT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "the start's posted steps did not end";
  }
  // A set of the search box and Find next, "Real time search" on, over a document whose
  // one "needle" stands on its last row.
  void StartWithRealTimeBox(HWND* box) {
    Dword("Env", "SearchDetail", 2);
    Dword("tarnmbar\\General", "BarSelect", 0);
    Dword("tarnmbar\\Bar0", "Sum", 2);
    Dword("tarnmbar\\Bar0", "Button0", TOOLBAR_SEARCH_BOX_COMMAND);
    Dword("tarnmbar\\Bar0", "Button1", CMD_FIND_NEXT);
    Start("hay hay\r\nhay\r\nhay hay\r\n   needle\r\n");
    *box = ChildWithId(Control(), L"ComboBox", TOOLBAR_SEARCH_BOX_ID);
    ASSERT_NE(*box, nullptr);
  }
  HWND Docked() { return ChildWithId(frame_, L"TW32TOOLBAR", TOOLBAR_DOCKED_ID); }
  HWND Control() {
    HWND docked = Docked();
    if (docked) return ChildWithId(docked, L"ToolbarWindow32", TOOLBAR_CONTROL_ID);
    HWND floating = FindWindowOf(editor_.pi.dwProcessId, L"TW32TOOLBARFLOAT", 0);
    return floating ? ChildWithId(floating, L"ToolbarWindow32", TOOLBAR_CONTROL_ID) : nullptr;
  }
  LRESULT Send(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(w, m, wp, lp, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<LRESULT>(answer);
  }
  bool Enabled(int command) { return (Send(Control(), TB_GETSTATE, command, 0) & TBSTATE_ENABLED) != 0; }
  // The button's rectangle, asked for in the editor's own memory.
  RECT ItemRect(int index) {
    RECT r = {};
    void* remote = VirtualAllocEx(editor_.pi.hProcess, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return r;
    if (Send(Control(), TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote)))
      ReadProcessMemory(editor_.pi.hProcess, remote, &r, sizeof r, nullptr);
    VirtualFreeEx(editor_.pi.hProcess, remote, 0, MEM_RELEASE);
    return r;
  }
  void Click(int command) {
    const int index = static_cast<int>(Send(Control(), TB_COMMANDTOINDEX, command, 0));
    RECT r = ItemRect(index);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(Control(), WM_MOUSEMOVE, 0, at);
    PostMessageW(Control(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(Control(), WM_LBUTTONUP, 0, at);
  }
  // The toolbar's bar menu by a right click on its bar, and its item of the mnemonic key.
  void ChooseFromBarMenu(HWND bar, WCHAR key) {
    PostMessageW(bar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar), -1);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = VisibleWindowOf(L"#32768")) != nullptr; })) << "no bar menu";
    PostMessageW(menu, WM_CHAR, key, 0);
  }
  HWND VisibleWindowOf(const WCHAR* cls) {
    for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr); w; w = FindWindowExW(nullptr, w, cls, nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == editor_.pi.dwProcessId && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }
  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return {static_cast<SHORT>(LOWORD(answer)), static_cast<SHORT>(HIWORD(answer))};
  }

  Editor editor_;
  HWND frame_ = nullptr, text_ = nullptr;
  std::wstring path_;
};

TEST_F(ToolbarWindow, DockedBarShowsItsPicturesAndButtonsFollowTheDocument) {
  Start("first line\r\nsecond line\r\n");
  HWND control = Control();
  EXPECT_EQ(Send(control, TB_BUTTONCOUNT, 0, 0), TOOLBAR_DEFAULT_COUNT);
  // The text window stands below the bar.
  RECT bar, text;
  GetWindowRect(Docked(), &bar);
  GetWindowRect(text_, &text);
  EXPECT_GE(text.top, bar.bottom);
  EXPECT_GT(bar.bottom - bar.top, 20);

  // The pictures are on the screen (Save and Undo stand greyed): the folder of Open is
  // yellow, the glasses of the three find buttons aqua.
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(control) != 0; }));
  // Counted on the screen until the bar has painted them (WaitFor's bound).
  int yellow = 0, aqua = 0, other = 0;
  auto count = [&] {
    RECT shown;
    GetWindowRect(control, &shown);
    HDC screen = GetDC(nullptr);
    yellow = aqua = other = 0;
    const COLORREF face = GetPixel(screen, shown.right - 2, shown.bottom - 2);
    for (int y = shown.top; y < shown.bottom; ++y)
      for (int x = shown.left; x < shown.left + 400 && x < shown.right; ++x) {
        const COLORREF c = GetPixel(screen, x, y);
        yellow += c == RGB(255, 255, 0);
        aqua += c == RGB(0, 255, 255);
        other += c != face;
      }
    ReleaseDC(nullptr, screen);
    return yellow > 40 && aqua > 60 && other > 400;
  };
  WaitFor(count);
  EXPECT_GT(yellow, 40) << "no folder drawn on the toolbar";
  EXPECT_GT(aqua, 60) << "no magnifiers drawn on the toolbar";
  EXPECT_GT(other, 400);

  struct Row {
    int command;
    bool opened, typed, undone;
  };
  const Row rows[] = {
      {CMD_NEW, true, true, true},   {CMD_SAVE, false, true, false}, {CMD_UNDO, false, true, false},
      {CMD_CUT, false, false, false}, {CMD_COPY, false, false, false},
      {CMD_FIND, true, true, true},
  };
  auto expect = [&](int column, const char* when) {
    for (const Row& r : rows) {
      const bool want = column == 0 ? r.opened : column == 1 ? r.typed : r.undone;
      EXPECT_TRUE(WaitFor([&] { return Enabled(r.command) == want; }))
          << "button " << r.command << " " << when << ": wanted " << (want ? "enabled" : "greyed");
    }
  };
  expect(0, "after opening");
  PostMessageW(text_, WM_CHAR, 'x', 1);
  expect(1, "after typing");
  Click(CMD_UNDO);  // the button runs Undo through the window's commands
  expect(2, "after the Undo button");
}

TEST_F(ToolbarWindow, SearchBoxTakesAWordAndEnterFindsIt) {
  Dword("tarnmbar\\General", "BarSelect", 0);
  Dword("tarnmbar\\Bar0", "Sum", 3);
  Dword("tarnmbar\\Bar0", "Button0", CMD_FIND);
  Dword("tarnmbar\\Bar0", "Button1", TOOLBAR_SEARCH_BOX_COMMAND);
  Dword("tarnmbar\\Bar0", "Button2", CMD_FIND_NEXT);
  Start("hay hay\r\nhay\r\nhay hay\r\n   needle\r\n");
  HWND box = ChildWithId(Control(), L"ComboBox", TOOLBAR_SEARCH_BOX_ID);
  ASSERT_NE(box, nullptr) << "no search box over the set's entry";
  const POINT before = Caret();
  PostMessageW(frame_, WM_COMMAND, TOOLBAR_SEARCH_BOX_COMMAND, 0);  // into the box
  {
    TraceReader focus(editor_.pi.hProcess);
    ASSERT_TRUE(PostedBarrier(focus, frame_, TRACE_TAG_FRAME_WINDOW)) << "the box command did not end";
  }
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  Send(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"needle"));
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
  ASSERT_TRUE(WaitFor([&] { return Caret().y > before.y; })) << "Enter in the box found nothing";
  const POINT found = Caret();
  EXPECT_GT(found.x, before.x);
  // The word became the window's search string: Find next goes on from there and, with one
  // match only, does not move away from it.
  PostMessageW(frame_, WM_COMMAND, CMD_FIND_NEXT, 0);
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "Find next did not end";
  EXPECT_EQ(Caret().y, found.y);
}

// A macro gives the keys to the toolbar's search box with setfocus 3 and getfocus names it
// (the text window 1), as a start-up macro reads them back into the document; the box
// still has the keys once the macro is over.
TEST_F(ToolbarWindow, AMacroPutsTheKeysIntoTheSearchBoxAndNamesIt) {
  Dword("tarnmbar\\General", "BarSelect", 0);
  Dword("tarnmbar\\Bar0", "Sum", 2);
  Dword("tarnmbar\\Bar0", "Button0", TOOLBAR_SEARCH_BOX_COMMAND);
  Dword("tarnmbar\\Bar0", "Button1", CMD_FIND_NEXT);
  const std::wstring macro = WriteTempFile(
      L"tw-toolbar-focus.mac",
      "setfocus 1;\r\n$t = str(getfocus);\r\nsetfocus 3;\r\n$t = $t + \"|\" + str(result) + str(getfocus);\r\n"
      "gofileend;\r\ninsert $t;\r\nsave;\r\n");
  Start("focus\r\n", L"/x\"" + macro + L"\" ");
  HWND box = ChildWithId(Control(), L"ComboBox", TOOLBAR_SEARCH_BOX_ID);
  ASSERT_NE(box, nullptr) << "no search box over the set's entry";
  std::string bytes;
  EXPECT_TRUE(WaitFor([&] { return (bytes = ReadFileBytes(std::string(path_.begin(), path_.end()))) != "focus\r\n"; }))
      << "the macro saved nothing:" << BoxTextsOf(editor_.pi.dwProcessId);
  EXPECT_EQ(bytes, "focus\r\n1|13") << "the text window is 1; setfocus 3 answers 1 and getfocus then names the box 3";
  GUITHREADINFO info = {sizeof info};
  ASSERT_TRUE(GetGUIThreadInfo(editor_.pi.dwThreadId, &info));
  EXPECT_TRUE(info.hwndFocus == box || IsChild(box, info.hwndFocus))
      << "the keys are not in the box after the macro:" << BoxTextsOf(editor_.pi.dwProcessId);
  DeleteFileW(macro.c_str());
}

// With "Blank at beginning" on, a document read anew starts with an empty box: a reload
// after a search from the box leaves the box blank (the search string stays the window's).
TEST_F(ToolbarWindow, AReloadedDocumentStartsWithABlankSearchBox) {
  Dword("Env", "SearchDetail", 4);
  Dword("tarnmbar\\General", "BarSelect", 0);
  Dword("tarnmbar\\Bar0", "Sum", 2);
  Dword("tarnmbar\\Bar0", "Button0", TOOLBAR_SEARCH_BOX_COMMAND);
  Dword("tarnmbar\\Bar0", "Button1", CMD_FIND_NEXT);
  Start("hay hay\r\nhay\r\nhay hay\r\n   needle\r\n");
  HWND box = ChildWithId(Control(), L"ComboBox", TOOLBAR_SEARCH_BOX_ID);
  ASSERT_NE(box, nullptr);
  const POINT start = Caret();
  PostMessageW(frame_, WM_COMMAND, TOOLBAR_SEARCH_BOX_COMMAND, 0);
  {
    TraceReader focus(editor_.pi.hProcess);
    ASSERT_TRUE(PostedBarrier(focus, frame_, TRACE_TAG_FRAME_WINDOW)) << "the box command did not end";
  }
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  Send(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"needle"));
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
  ASSERT_TRUE(WaitFor([&] { return Caret().y > start.y; })) << "Enter in the box found nothing";
  auto boxText = [&] {
    wchar_t text[64] = {};
    Send(box, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_EQ(L"needle", boxText());
  PostMessageW(frame_, WM_COMMAND, CMD_RELOAD, 0);
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "the reload did not end";
  EXPECT_TRUE(WaitFor([&] { return boxText().empty(); })) << "the reloaded document's box is not blank";
  Dword("Env", "SearchDetail", 0);
}

// With "Real time search" on, the box searches as its text changes, from where the caret
// stood when the box got the focus, and goes back there when nothing matches.
TEST_F(ToolbarWindow, RealTimeSearchFollowsTheBoxAndReturnsWhenNothingMatches) {
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithRealTimeBox(&box));
  const POINT before = Caret();
  PostMessageW(frame_, WM_COMMAND, TOOLBAR_SEARCH_BOX_COMMAND, 0);
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  auto typed = [&](const wchar_t* text) {
    Send(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    PostMessageW(Docked(), WM_COMMAND, MAKEWPARAM(TOOLBAR_SEARCH_BOX_ID, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(box));
  };
  typed(L"needle");
  ASSERT_TRUE(WaitFor([&] { return Caret().y > before.y; })) << "the box's text was not searched as it changed";
  typed(L"needlezz");
  ASSERT_TRUE(WaitFor([&] { return Caret().y == before.y && Caret().x == before.x; }))
      << "with nothing found the caret did not go back to where it stood";
  Dword("Env", "SearchDetail", 0);
}

// The box tells its frame where the caret stood when it got the focus
// (WMX_SAVE_SCROLL 0); the frame takes it from any process: 0 keeps the caret's place
// as it is now, and what the real-time search returns to when nothing matches is that
// place; a value other than 0 and 1 changes nothing.
TEST_F(ToolbarWindow, TheFrameKeepsThePlaceTheSearchBoxReturnsTo) {
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithRealTimeBox(&box));
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  const POINT start = Caret();
  PostMessageW(frame_, WM_COMMAND, TOOLBAR_SEARCH_BOX_COMMAND, 0);
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "the box command did not end";
  // The caret moves on while the box has the focus.
  PostMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  ASSERT_TRUE(WaitFor([&] { return Caret().y > start.y; })) << "the caret did not move";
  const POINT kept = Caret();
  EXPECT_EQ(Send(frame_, WMX_SAVE_SCROLL, 0, 0), 0);
  PostMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  ASSERT_TRUE(WaitFor([&] { return Caret().y > kept.y; })) << "the caret did not move";
  EXPECT_EQ(Send(frame_, WMX_SAVE_SCROLL, 7, 0), 0);
  Send(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"needlezz"));
  PostMessageW(Docked(), WM_COMMAND, MAKEWPARAM(TOOLBAR_SEARCH_BOX_ID, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(box));
  EXPECT_TRUE(WaitFor([&] { return Caret().y == kept.y && Caret().x == kept.x; }))
      << "with nothing found the caret did not go to the place the frame was told (row " << kept.y << ", now "
      << Caret().y << ")";
}

// Toggle buttons stand checked while their state is on, whoever switched it.
TEST_F(ToolbarWindow, ToggleButtonsFollowTheirCommands) {
  const int toggles[] = {CMD_LINE_NUMBERS,   CMD_READ_ONLY,   CMD_ALWAYS_ON_TOP,
                         CMD_FOLDING_MARGIN, CMD_BROWSE_MODE, CMD_HEADLINE_BAR};
  constexpr int kToggles = static_cast<int>(sizeof toggles / sizeof toggles[0]);
  Dword("tarnmbar\\General", "BarSelect", 0);
  Dword("tarnmbar\\Bar0", "Sum", kToggles);
  for (int i = 0; i < kToggles; ++i) Dword("tarnmbar\\Bar0", ("Button" + std::to_string(i)).c_str(), toggles[i]);
  Start("text\r\n");
  auto checked = [&](int command) { return (Send(Control(), TB_GETSTATE, command, 0) & TBSTATE_CHECKED) != 0; };
  for (int command : toggles) {
    const bool before = checked(command);
    PostMessageW(frame_, WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_TRUE(WaitFor([&] { return checked(command) != before; })) << "button " << command << " after its command";
    PostMessageW(frame_, WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_TRUE(WaitFor([&] { return checked(command) == before; })) << "button " << command << " switched back";
  }
}

TEST_F(ToolbarWindow, FloatsAndDocksAgain) {
  Start("text\r\n");
  RECT text;
  GetWindowRect(text_, &text);
  const LONG dockedTop = text.top;
  ChooseFromBarMenu(Control(), L'f');
  HWND floating = FindWindowOf(editor_.pi.dwProcessId, L"TW32TOOLBARFLOAT", kWaitMs);
  ASSERT_NE(floating, nullptr) << "no floating bar";
  EXPECT_TRUE(WaitFor([&] { return Docked() == nullptr; }));
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(text_, &text);
    return text.top < dockedTop;
  })) << "the text window keeps the docked bar's room";
  EXPECT_EQ(GetWindow(floating, GW_OWNER), frame_);
  EXPECT_EQ(Send(Control(), TB_BUTTONCOUNT, 0, 0), TOOLBAR_DEFAULT_COUNT);
  EXPECT_EQ(Read("Env", "Float"), 1u);
  // With no rectangle stored it stands at (30, 30); a move is kept.
  RECT r;
  GetWindowRect(floating, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 30);
  SetWindowPos(floating, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor([&] { return Read("tarnmbar\\General", "BoxPosX") == 70u; }));
  EXPECT_EQ(Read("tarnmbar\\General", "BoxPosY"), 80u);

  ChooseFromBarMenu(Control(), L'f');
  EXPECT_TRUE(WaitFor([&] { return Docked() != nullptr && !IsWindow(floating); }));
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(text_, &text);
    return text.top == dockedTop;
  }));
  EXPECT_EQ(Read("Env", "Float"), 0u);
}

TEST_F(ToolbarWindow, DesignDialogEditsTheSetAndTheResultPersists) {
  Start("text\r\n");
  ChooseFromBarMenu(Control(), L'd');
  HWND frame = WaitForBoxOf(editor_.pi.dwProcessId, {}, kWaitMs).window;
  ASSERT_NE(frame, nullptr) << "no design dialog;" << BoxesShownBy(editor_.pi.dwProcessId);
  // "Detail..." opens the toolbar settings at their first page, the button set: a dialog
  // inside the settings' frame.
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w && !dialog; w = FindWindowExW(frame, w, L"#32770", nullptr))
      if (IsWindowVisible(w) && GetDlgItem(w, 1000)) dialog = w;
    return dialog != nullptr;
  })) << "the button-set page is not shown";
  HWND set = GetDlgItem(dialog, 1000), commands = GetDlgItem(dialog, 137);
  ASSERT_EQ(Send(set, LB_GETCOUNT, 0, 0), TOOLBAR_DEFAULT_COUNT + 1) << "the set and its end row";
  auto select = [&](HWND list, int id, int row) {
    Send(list, LB_SETCURSEL, row, 0);
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  };
  auto press = [&](int id) { Send(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1001)));
  select(set, 1000, 0);  // New
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1002)));
  press(1002);           // Remove: Open now first, and selected
  EXPECT_EQ(Send(set, LB_GETCOUNT, 0, 0), TOOLBAR_DEFAULT_COUNT);
  press(1004);           // Down: Save, Open, ...
  select(commands, 137, 0);  // "(space)" of the first category
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1001)));
  press(1001);           // Add before the row still selected in the set (Open)
  press(1001);           // a second separator is never questioned
  EXPECT_EQ(Send(set, LB_GETCOUNT, 0, 0), TOOLBAR_DEFAULT_COUNT + 2);
  PostMessageW(frame, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(frame); }));

  EXPECT_EQ(Read("tarnmbar\\General", "BarSelect"), 0u);
  EXPECT_EQ(Read("tarnmbar\\Bar0", "Sum"), static_cast<DWORD>(TOOLBAR_DEFAULT_COUNT + 1));
  const DWORD want[] = {CMD_SAVE, 0, 0, CMD_OPEN, 0, CMD_UNDO};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Read("tarnmbar\\Bar0", ("Button" + std::to_string(i)).c_str()), want[i]) << "button " << i;
  // The window shows the stored set.
  EXPECT_TRUE(WaitFor([&] { return Send(Control(), TB_BUTTONCOUNT, 0, 0) == TOOLBAR_DEFAULT_COUNT + 1; }));
  EXPECT_EQ(Send(Control(), TB_COMMANDTOINDEX, CMD_NEW, 0), -1);
}

}  // namespace
