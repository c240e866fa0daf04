// The outline pane of a real editor: command 338 shows it beside the text with the
// document's headings (read back from its tree by the tree's own messages), a click on
// a heading moves the caret to its line, an edit that adds a heading refreshes the
// pane, the caret's moves select the heading they are under, and the pane's width and
// shown state come from and go to the settings. The headline bar's menus mark the pane's
// mode and flip its expand option; vertical writing turns the tree's text; a second
// editor's pane follows the first one's mode and floating.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "config/SettingsStore.h"
#include "platform/RegistryTable.h"
#include "lists/TreeInfo.h"
#include "platform/tests/Boxes.h"
#include "window/tests/KeptKey.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "window/tests/TraceReader.h"

namespace {

class OutlinePane : public OnScreenEditor {
 protected:
  // Sections of an ini file are its outline's headings.
  std::string DocumentText() override { return "[alpha]\r\na=1\r\n[beta]\r\nb=2\r\n[gamma]\r\nc=3\r\n"; }
  const char* DocumentName() override { return "tw-outline-pane.ini"; }
  static constexpr DWORD kAbsent = 0xDEADBEEF;
  DWORD keptListFlags_ = kAbsent;
  void Configure() override {
    HKEY key = OpenSettingsKey("Outline", 1);
    WriteSettingDword(key, "cx", 180);
    WriteSettingDword(key, "Right", 1);
    WriteSettingDword(key, "Detail", 0);
    CloseSettingsKey(key);
    key = OpenSettingsKey("Default", 1);
    keptListFlags_ = QuerySettingDword(key, "HilightList", kAbsent);   // the pane's mode and View choices go there
    CloseSettingsKey(key);
  }
  // The pane goes out of the configuration again, and its mode back to what it was, also
  // after a case that stopped half way: a case that ended with it shown (or in another
  // mode) would show it in every later editor of the lane.
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Default", 1);
    WriteSettingDword(key, "Outline", 0);
    if (keptListFlags_ == kAbsent) RegistryApi.DeleteValue(key, "HilightList");
    else WriteSettingDword(key, "HilightList", keptListFlags_);
    CloseSettingsKey(key);
  }

  HWND Pane() { return FindWindowExW(frame_, nullptr, L"TW32OUTLINE", nullptr); }
  HWND Tree() {
    HWND pane = Pane();
    return pane ? FindWindowExW(pane, nullptr, L"ListBox", nullptr) : nullptr;
  }
  LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = static_cast<DWORD_PTR>(-1);
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<LRESULT>(answer);
  }
  // As long as the other real-editor tests wait: the pane's list is made by the outline's
  // background pass, which a loaded machine can hold back for more than ten seconds.
  template <typename Done>
  bool WaitFor(Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 20000) return false;
      Settle();
    }
    return true;
  }
  int CaretRow() { return pitch_ ? (Caret().y - origin_.y) / pitch_ : -1; }
  // What the headline bar paints as the caret's headline, as it paints it.
  std::string Headline() {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadHeadline", nullptr) != 1)
      return "(probe failed)";
    std::string narrow;
    for (LONG i = 0; i < block_->headlineUnits && i < 300; ++i) narrow += static_cast<char>(block_->headline[i]);
    return narrow;
  }
  // Which window is in front and which has the keys, against the editor's frame and the
  // list, and what stands at the list's point: for a click that did not land.
  std::string FrontAndFocus(HWND list, POINT point) {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    auto name = [](HWND w) {
      WCHAR cls[64] = L"";
      if (w) GetClassNameW(w, cls, 64);
      char text[160];
      DWORD pid = 0;
      if (w) GetWindowThreadProcessId(w, &pid);
      snprintf(text, sizeof text, "%p %ls (process %lu)", static_cast<void*>(w), cls, pid);
      return std::string(text);
    };
    ClientToScreen(list, &point);
    POINT cursor = {};
    GetCursorPos(&cursor);
    return "in front " + name(GetForegroundWindow()) + ", the frame " + name(top_) + "; keys in " + name(info.hwndFocus) +
           ", the list " + name(list) + (IsWindowVisible(list) ? " shown" : " hidden") + "; at the click " +
           name(WindowFromPoint(point)) + "; the pointer at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) +
           " for " + std::to_string(point.x) + "," + std::to_string(point.y);
  }
  // The document as saved.
  std::string Saved() {
    SendMessageW(frame_, WM_COMMAND, CMD_SAVE, 0);
    Settle();
    std::string bytes;
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(unreadable)";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
  }
  // The pane's headings in order, each "[name] ".
  std::string Headings(HWND tree) {
    std::string all;
    const LRESULT n = Ask(tree, LB_GETCOUNT);
    for (int i = 0; i < n; ++i) {
      const std::string text = ItemText(tree, i);
      all += text.substr(0, text.find(']') + 1) + " ";
    }
    return all;
  }
  // A list view's items, each "text|", read through a buffer in the editor's memory.
  std::string ListTexts(HWND list) {
    std::string all;
    struct Remote {
      LVITEMW item;
      WCHAR text[256];
    };
    HANDLE process = editor_.pi.hProcess;
    auto* remote = static_cast<Remote*>(VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
    if (!remote) return "(no memory in the editor)";
    const LRESULT n = Ask(list, LVM_GETITEMCOUNT);
    for (int i = 0; i < n && i < 50; ++i) {
      Remote local = {};
      local.item.iSubItem = 0;
      local.item.pszText = remote->text;
      local.item.cchTextMax = 255;
      WriteProcessMemory(process, remote, &local, sizeof local, nullptr);
      Ask(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&remote->item));
      ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
      local.text[255] = 0;
      for (const WCHAR* c = local.text; *c; ++c) all += static_cast<char>(*c);
      all += "|";
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return all;
  }
  std::string ItemText(HWND tree, int index) {
    const LRESULT n = Ask(tree, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (n <= 0 || n > 200) return "";
    // Asked in UTF-16: the system converts the tree's own text for a caller in another process.
    WCHAR text[256] = L"";
    SendMessageW(tree, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    std::string narrow;
    for (const WCHAR* c = text; *c; ++c) narrow += static_cast<char>(*c);
    return narrow;
  }
};

TEST_F(OutlinePane, ShowsTheHeadingsJumpsRefreshesAndFollowsTheCaret) {
  // The file type's option is stored: an earlier run may have left it on.
  Settle();
  const bool leftOn = Pane() != nullptr;
  if (leftOn) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_EQ(nullptr, Pane());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND pane = Pane();
  ASSERT_NE(nullptr, pane) << "left on by an earlier run: " << leftOn;
  ASSERT_TRUE(IsWindowVisible(pane));
  // Docked at the right beside the text, as wide as the settings say.
  RECT p, t;
  GetWindowRect(pane, &p);
  GetWindowRect(text_, &t);
  EXPECT_GE(p.left, t.right - 1);
  EXPECT_EQ(180, p.right - p.left);
  // The headings' list is made when the first heading goes in, after the pane stands.
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr; })) << "the pane shows no list of headings";
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCOUNT) == 3; })) << Ask(tree, LB_GETCOUNT);
  EXPECT_EQ(std::string("[beta]"), ItemText(tree, 1).substr(0, 6));

  // A click on the third heading's text puts the caret on its line.
  const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 0);
  const LPARAM at = MAKELPARAM(3 * 14 + 10, 2 * rowHeight + rowHeight / 2);
  PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(tree, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(WaitFor([&] { return CaretRow() == 4; })) << "caret row " << CaretRow();
  EXPECT_EQ(2, Ask(tree, LB_GETCURSEL));

  // The caret moving to the first line selects the first heading.
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 0; })) << Ask(tree, LB_GETCURSEL);

  // With the headline bar on, the bar paints the heading the caret is under (an ini
  // file's sections are its only headings), and follows the caret to the next one.
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  for (int i = 0; i < 3; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);   // "b=2"
  EXPECT_TRUE(WaitFor([&] { return Headline().substr(0, 6) == "[beta]"; })) << Headline();
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  EXPECT_TRUE(WaitFor([&] { return Headline().substr(0, 7) == "[gamma]"; })) << Headline();
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);

  // A typed heading at the top appears after the pause in typing.
  SetFocus(text_);
  for (char c : std::string("[new]")) SendMessageW(text_, WM_CHAR, static_cast<WPARAM>(c), 1);
  SendMessageW(text_, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(text_, WM_CHAR, '\r', 1);
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCOUNT) == 4; })) << Ask(tree, LB_GETCOUNT);
  EXPECT_EQ(std::string("[new]"), ItemText(tree, 0).substr(0, 5));

  // The selected section moved before the one above it is one undo step.
  SendMessageW(tree, LB_SETCURSEL, 3, 0);   // [gamma]
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 3 && CaretRow() == 5; })) << CaretRow();
  SendMessageW(tree, WM_COMMAND, TREE_CMD_MOVE_PREV, 0);
  EXPECT_EQ("[new]\r\n[alpha]\r\na=1\r\n[gamma]\r\nc=3\r\n[beta]\r\nb=2\r\n", Saved());
  ASSERT_TRUE(WaitFor([&] { return ItemText(tree, 2).substr(0, 7) == "[gamma]"; })) << ItemText(tree, 2);
  SendMessageW(frame_, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ("[new]\r\n[alpha]\r\na=1\r\n[beta]\r\nb=2\r\n[gamma]\r\nc=3\r\n", Saved());
  // The pane follows the undo with every heading in its place.
  auto items = [&] { return Headings(tree); };
  EXPECT_TRUE(WaitFor([&] { return items() == "[new] [alpha] [beta] [gamma] "; })) << items();

  // The splitter dragged leftwards widens the pane, and the width is stored.
  GetWindowRect(pane, &p);
  PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 100));
  PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, 100));
  PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(-40, 100));
  ASSERT_TRUE(WaitFor([&] {
    RECT now;
    GetWindowRect(pane, &now);
    return now.right - now.left == 220;
  })) << "pane width";
  // The editor's settings file takes the width when the editor writes it, a moment later.
  DWORD storedWidth = 0;
  EXPECT_TRUE(WaitFor([&] {
    HKEY key = OpenSettingsKey("Outline", 0);
    storedWidth = ReadSettingDword(key, "cx", 0);
    CloseSettingsKey(key);
    return storedWidth == 220u;
  })) << "stored width " << storedWidth;

  // The caption dragged into the top strip of the text (right of the left strip, which is
  // as wide as the pane and tested first) docks the pane at the top.
  RECT textNow;
  GetWindowRect(text_, &textNow);
  POINT drop = {textNow.left + 220 + 40, textNow.top + 20};
  ScreenToClient(pane, &drop);
  PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
  PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  ASSERT_TRUE(WaitFor([&] {
    HWND now = Pane();
    RECT r;
    RECT t;
    GetWindowRect(text_, &t);
    return now && GetWindowRect(now, &r) && r.right - r.left > 300 && r.bottom <= t.top + 1;
  })) << "docked at the top, above the text " << [&] {
    RECT r = {}, t = {};
    if (Pane()) GetWindowRect(Pane(), &r);
    GetWindowRect(text_, &t);
    HKEY k = OpenSettingsKey("Outline", 0);
    DWORD right = ReadSettingDword(k, "Right", 9);
    CloseSettingsKey(k);
    char b[200];
    snprintf(b, sizeof b, "pane %ld,%ld-%ld,%ld text %ld,%ld-%ld,%ld right %lu drop %ld,%ld", r.left, r.top, r.right, r.bottom,
             t.left, t.top, t.right, t.bottom, right, drop.x, drop.y);
    return std::string(b);
  }();
  DWORD storedSide = 9;
  EXPECT_TRUE(WaitFor([&] {
    HKEY key = OpenSettingsKey("Outline", 0);
    storedSide = ReadSettingDword(key, "Right", 9);
    CloseSettingsKey(key);
    return storedSide == 2u;
  })) << "stored side " << storedSide;
  pane = Pane();

  // With the headline bar on, turning the pane off only hides it (the bar shows its
  // headings); on again shows the same pane.
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  EXPECT_EQ(pane, Pane());
  EXPECT_FALSE(IsWindowVisible(pane)) << "headline bar " << (FindWindowExW(frame_, nullptr, L"Static", nullptr) != nullptr)
                                      << " style " << std::hex << GetWindowLongW(pane, GWL_STYLE);
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  EXPECT_EQ(pane, Pane());
  EXPECT_TRUE(IsWindowVisible(pane));
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);

  // Off again: the pane goes and the text takes the room back.
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Pane() == nullptr; }));
  RECT after;
  GetWindowRect(text_, &after);
  EXPECT_GE(after.right, p.right - 4);
}

// Undo and redo of a section moved from the pane: the pane shows every heading in the
// order of the text (the undo's steps only shift rows; the pane must read them again).
TEST_F(OutlinePane, UndoAndRedoOfAMovedSectionKeepEveryHeading) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  // The pane may come after the command returns (its window is made when the frame lays
  // itself out).
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr; })) << "no outline pane";
  auto items = [&] { return Headings(tree); };
  ASSERT_TRUE(WaitFor([&] { return items() == "[alpha] [beta] [gamma] "; })) << items();
  SendMessageW(tree, LB_SETCURSEL, 2, 0);   // [gamma]
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 2 && CaretRow() == 4; })) << CaretRow();
  SendMessageW(tree, WM_COMMAND, TREE_CMD_MOVE_PREV, 0);
  ASSERT_TRUE(WaitFor([&] { return items() == "[alpha] [gamma] [beta] "; })) << items();
  SendMessageW(frame_, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ("[alpha]\r\na=1\r\n[beta]\r\nb=2\r\n[gamma]\r\nc=3\r\n", Saved());
  EXPECT_TRUE(WaitFor([&] { return items() == "[alpha] [beta] [gamma] "; })) << items();
  SendMessageW(frame_, WM_COMMAND, CMD_REDO, 0);
  EXPECT_EQ("[alpha]\r\na=1\r\n[gamma]\r\nc=3\r\n[beta]\r\nb=2\r\n", Saved());
  EXPECT_TRUE(WaitFor([&] { return items() == "[alpha] [gamma] [beta] "; })) << items();
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// With the pane's list standing, a heading heads a foldable range over its section: the
// next foldable line below the first heading is the second one, and folding it hides its
// section (the caret steps from it to the third heading). Without the pane nothing in the
// ini file folds.
TEST_F(OutlinePane, AHeadingOfThePaneFoldsItsSection) {
  Settle();
  if (Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Pane() == nullptr; }));
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_NEXT_FOLDABLE, 0);
  Settle();
  EXPECT_EQ(0, CaretRow()) << "a line folds without the pane";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_NEXT_FOLDABLE, 0);
  EXPECT_TRUE(WaitFor([&] { return CaretRow() == 2; })) << "caret row " << CaretRow();
  SendMessageW(frame_, WM_COMMAND, CMD_FOLD, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(text_, WM_CHAR, 'X', 1);
  EXPECT_EQ("[alpha]\r\na=1\r\n[beta]\r\nb=2\r\nX[gamma]\r\nc=3\r\n", Saved()) << "the section of [beta] is not folded";
  SendMessageW(frame_, WM_COMMAND, CMD_UNFOLD_ALL, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// The clipboard's text, or "(none)".
std::string ClipboardText() {
  std::string text = "(none)";
  for (int tries = 0; tries < 50 && !OpenClipboard(nullptr); ++tries) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const WCHAR* wide = static_cast<const WCHAR*>(GlobalLock(data))) {
      text.clear();
      for (const WCHAR* c = wide; *c; ++c) text += static_cast<char>(*c);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// In range edit of a selection of one heading's line, the pane's Copy and Cut take the
// whole section of the heading (the range is off while its lines are selected); the cut
// reached out of the range, so range edit ends.
TEST_F(OutlinePane, CopyAndCutInRangeEditTakeTheWholeSection) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_SELECT_LINE, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_RANGE_EDIT_IN, 0);
  auto title = [&] {
    WCHAR text[512] = L"";
    GetWindowTextW(top_, text, 512);
    return std::wstring(text);
  };
  ASSERT_NE(std::wstring::npos, title().find(L"[In Range-edit by Selection]")) << BoxUtf8(title());
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 1; })) << Ask(tree, LB_GETCURSEL);
  SendMessageW(Pane(), WM_COMMAND, 7142, 0);   // Copy
  EXPECT_EQ("[beta]\r\nb=2\r\n", ClipboardText());
  EXPECT_NE(std::wstring::npos, title().find(L"[In Range-edit by Selection]")) << "the copy ended range edit";
  SendMessageW(Pane(), WM_COMMAND, 7143, 0);   // Cut
  EXPECT_EQ("[alpha]\r\na=1\r\n[gamma]\r\nc=3\r\n", Saved());
  EXPECT_TRUE(WaitFor([&] { return title().find(L"Range-edit") == std::wstring::npos; })) << BoxUtf8(title());
  EXPECT_TRUE(WaitFor([&] { return Headings(Tree()) == "[alpha] [gamma] "; })) << Headings(Tree());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// Esc pressed while the splitter is dragged cancels the drag: the button coming up where
// the drag went leaves the pane as wide as it was, and the text window has the focus.
TEST_F(OutlinePane, EscapeDuringADragCancelsIt) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr && IsWindowVisible(Pane()); })) << "the pane's tree";
  HWND pane = Pane();
  auto width = [&] {
    RECT r;
    GetWindowRect(pane, &r);
    return static_cast<int>(r.right - r.left);
  };
  auto focus = [&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus;
  };
  const int before = width();
  PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 100));
  PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, 100));
  ASSERT_TRUE(WaitFor([&] { return focus() == pane; })) << "the drag did not focus the pane";
  ASSERT_TRUE(KeysInto(frame_, "Escape"));
  PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(-40, 100));
  EXPECT_TRUE(WaitFor([&] { return focus() == text_; })) << "the focus is on " << focus();
  Settle();
  EXPECT_EQ(before, width()) << "the drag went on after Esc";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A top-level window of the process and class (shown only, or also hidden), found at
// once, or null.
HWND TopWindowOf(DWORD pid, const WCHAR* cls, bool shownOnly) {
  for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr); w; w = FindWindowExW(nullptr, w, cls, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && (!shownOnly || IsWindowVisible(w))) return w;
  }
  return nullptr;
}

// The editor's shown popup menu window: null when none came within the bound.
HWND ShownMenu(DWORD pid) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50))
    if (HWND menu = TopWindowOf(pid, L"#32768", true)) return menu;
  return nullptr;
}

void CloseMenu(HWND window) {
  PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
  for (DWORD start = GetTickCount(); IsWindowVisible(window) && GetTickCount() - start < 5000;) Sleep(20);
}

constexpr LONG kRadio = 0x10000000;

// The headline bar's right-click menus: on the bar the range-edit form, whose greyed
// outline modes mark the pane's mode; on its close button the outline form, whose
// "Expand size at show pane" is live, shows the stored option and flips it.
TEST_F(OutlinePane, TheHeadlineBarsMenusMarkTheModeAndFlipExpandAtShow) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; })) << "the ini file's outline is a tree";
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  HWND bar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (bar = FindWindowExW(frame_, nullptr, L"Static", nullptr)) != nullptr; }));
  RECT r;
  GetClientRect(bar, &r);
  // The states of the items of the shown menu (its submenus searched too), as the editor reads them.
  auto states = [&](std::initializer_list<UINT> ids) {
    std::vector<LONG> out;
    int i = 0;
    for (UINT id : ids) block_->menuIds[i++] = id;
    block_->menuIds[i] = 0;
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadShownMenu", nullptr) != 1) return out;
    for (int k = 0; k < i; ++k) out.push_back(block_->menuStates[k]);
    return out;
  };
  // Left of the bar's four buttons: the range-edit form.
  PostMessageW(bar, WM_RBUTTONUP, 0, MAKELPARAM(r.right / 3, r.bottom / 2));
  HWND shown = ShownMenu(editor_.pi.dwProcessId);
  ASSERT_NE(shown, nullptr) << "a right click on the headline bar showed no menu";
  const std::vector<LONG> modes = states({7122, 7124, 7152, 7153});
  ASSERT_EQ(modes.size(), 4u) << "the probe read no menu";
  const bool marked[] = {false, false, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(modes[i], -1) << "mode item " << i << " is missing";
    EXPECT_TRUE(modes[i] & MFS_GRAYED) << "mode item " << i;
    EXPECT_EQ(marked[i], (modes[i] & MFS_CHECKED) && (modes[i] & kRadio))
        << "mode item " << i << " state " << std::hex << modes[i];
  }
  CloseMenu(shown);

  HKEY key = OpenSettingsKey("Outline", 1);
  WriteSettingDword(key, "Detail", 0);
  CloseSettingsKey(key);
  const int close = r.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
  for (const bool before : {false, true}) {
    PostMessageW(bar, WM_RBUTTONUP, 0, MAKELPARAM(close, r.bottom / 2));
    shown = ShownMenu(editor_.pi.dwProcessId);
    ASSERT_NE(shown, nullptr) << "a right click on the bar's close button showed no menu";
    const std::vector<LONG> read = states({7197});
    ASSERT_EQ(read.size(), 1u) << "the probe read no menu";
    const LONG state = read[0];
    ASSERT_NE(state, -1) << "the outline form has no \"Expand size at show pane\"";
    EXPECT_FALSE(state & MFS_GRAYED) << "greyed outside tab mode";
    EXPECT_EQ(before, (state & MFS_CHECKED) != 0) << "the item does not show the stored option";
    PostMessageW(shown, WM_CHAR, 'e', 0);
    auto stored = [&] {
      HKEY k = OpenSettingsKey("Outline", 0);
      const DWORD v = ReadSettingDword(k, "Detail", 0);
      CloseSettingsKey(k);
      return v;
    };
    EXPECT_TRUE(WaitFor([&] { return ((stored() & 2) != 0) == !before; })) << "Detail " << stored();
  }
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// How far the dark pixels of a band of the tree reach along it: the band across the
// second item's row (horizontal) or down its column (vertical writing, columns from the
// right). The first item is left out: it holds the caret's heading, drawn selected.
int InkReach(const Shot& shot, int rowHeight, bool vertical) {
  int first = -1, last = -1;
  auto dark = [&](int x, int y) {
    const uint32_t c = shot.At(x, y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 240;
  };
  if (vertical) {
    const int x0 = shot.width - 2 * rowHeight, x1 = shot.width - rowHeight;
    for (int y = 0; y < shot.height; ++y)
      for (int x = x0 < 0 ? 0 : x0; x < x1; ++x)
        if (dark(x, y)) {
          if (first < 0) first = y;
          last = y;
        }
  } else {
    for (int x = 0; x < shot.width; ++x)
      for (int y = rowHeight; y < 2 * rowHeight && y < shot.height; ++y)
        if (dark(x, y)) {
          if (first < 0) first = x;
          last = x;
        }
  }
  return first < 0 ? 0 : last - first + 1;
}

// "Vertical" from the pane's View menu turns the tree: its headings run down the pane in
// columns, drawn with a turned font (the same heading's ink runs along the column as far
// as it ran along the row before).
TEST_F(OutlinePane, InVerticalWritingTheTreeDrawsItsHeadingsTurned) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SetForegroundWindow(top_);
  const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 0);
  int across = 0;
  ASSERT_TRUE(WaitFor([&] { return (across = InkReach(Take(tree), rowHeight, false)) > 2 * rowHeight; }))
      << "the second heading shows no text across its row: " << across;

  SendMessageW(Pane(), WM_COMMAND, 7173, 0);   // View > Vertical
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }))
      << "the pane made again shows no tree";
  SetForegroundWindow(top_);
  int down = 0;
  EXPECT_TRUE(WaitFor([&] {
    down = InkReach(Take(tree), rowHeight, true);
    return down > across / 2 && down < 2 * across;
  })) << "the second heading's column holds ink over " << down << " px, its row held " << across
      << " (text drawn across a turned tree reaches only its own height)";

  SendMessageW(Pane(), WM_COMMAND, 7172, 0);   // back to horizontal: the setting is stored
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// In the highlight list with "Item of highlight found string", the found string's lines
// join the list while the found strings are highlighted, and leave it when they are not.
// The headline bar's "Config of range-edit..." (the range-edit form, third item) and
// "Config of outline..." (last item) open the file-type configuration dialog.
TEST_F(OutlinePane, TheHeadlineBarsConfigItemsOpenTheConfigurationDialog) {
  Settle();
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  HWND bar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (bar = FindWindowExW(frame_, nullptr, L"Static", nullptr)) != nullptr; }));
  RECT r;
  GetClientRect(bar, &r);
  const DWORD pid = editor_.pi.dwProcessId;
  const struct {
    const char* item;
    std::vector<WPARAM> keys;
  } cases[] = {
      {"Config of range-edit...", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}},
      {"Config of outline...", {VK_UP, VK_RETURN}},
  };
  for (const auto& c : cases) {
    PostMessageW(bar, WM_RBUTTONUP, 0, MAKELPARAM(r.right / 3, r.bottom / 2));
    HWND shown = ShownMenu(pid);
    ASSERT_NE(shown, nullptr) << c.item << ": no menu";
    for (WPARAM key : c.keys) PostMessageW(shown, WM_KEYDOWN, key, 0);
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      dialog = FindWindowW(nullptr, L"Configration for each file type");
      DWORD owner = 0;
      if (dialog) GetWindowThreadProcessId(dialog, &owner);
      return dialog && owner == pid && IsWindowVisible(dialog);
    })) << c.item << " opened no configuration dialog";
    if (dialog) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << c.item << ": the dialog stayed";
    }
  }
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
}

// The highlight list with found strings lists the lines of the highlighted word while the
// highlight is on, and nothing again once it is off. A list view that stands (its build
// done) holds its items or the one "No list" line, which is what this document, without
// other highlighted text, shows; an empty one is a build that input waiting interrupted
// (the pointer over the new list is enough), which the outline's timer finishes.
TEST_F(OutlinePane, TheHighlightListFollowsTheHighlightedFoundString) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; }));
  SendMessageW(Pane(), WM_COMMAND, 7124, 0);   // Mode > Highlight list
  SendMessageW(Pane(), WM_COMMAND, 7210, 0);   // Item of "Highlight found string"
  HWND list = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (list = Pane() ? FindWindowExW(Pane(), nullptr, L"SysListView32", nullptr) : nullptr) != nullptr;
  }))
      << "the highlight list shows no list view";
  if (list) {
    const std::string none = "No list|", found = "    3 beta]|    4 b=2|";
    EXPECT_TRUE(WaitFor([&] { return ListTexts(list) == none; })) << "before the highlight: " << ListTexts(list);
    for (int i = 0; i < 3; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);   // "b=2"
    SendMessageW(frame_, WM_COMMAND, CMD_GET_FIND_TEXT, 0);    // the word "b"
    SendMessageW(frame_, WM_COMMAND, CMD_HIGHLIGHT_FOUND, 0);  // highlighted: "[beta]" and "b=2"
    EXPECT_TRUE(WaitFor([&] { return ListTexts(list) == found; })) << "with the highlight: " << ListTexts(list);
    SendMessageW(frame_, WM_COMMAND, CMD_HIGHLIGHT_FOUND, 0);
    EXPECT_TRUE(WaitFor([&] { return ListTexts(list) == none; })) << "with the highlight off: " << ListTexts(list);
  }

  SendMessageW(Pane(), WM_COMMAND, 7210, 0);
  SendMessageW(Pane(), WM_COMMAND, 7152, 0);   // Mode > Tree - normal, as the other tests expect
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; }));
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A second editor of the same file type follows the first one's pane: the list mode
// changed in one pane is read again by the other (message 1198 with 0), and so is the
// pane made floating (1198 with 1); of the floating panes the front window's is in sight.
// A pane's request to refresh the outline (106, from another process) builds the shown
// list again from the text: the headings of a list emptied from outside come back.
// Without the pane shown the request answers 0 and makes none.
TEST_F(OutlinePane, APanesRefreshRequestBuildsTheShownListAgain) {
  Settle();
  if (Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_EQ(nullptr, Pane());
  EXPECT_EQ(0, Ask(frame_, WMX_PANE_REQUEST, PANEREQ_REFRESHOUTLINE));
  EXPECT_EQ(nullptr, Pane()) << "the request made a pane";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() && Headings(Tree()) == "[alpha] [beta] [gamma] "; }))
      << (Tree() ? Headings(Tree()) : "no list");
  HWND tree = Tree();
  Ask(tree, LB_RESETCONTENT);
  ASSERT_EQ(0, Ask(tree, LB_GETCOUNT));
  EXPECT_EQ(0, Ask(frame_, WMX_PANE_REQUEST, PANEREQ_REFRESHOUTLINE));
  EXPECT_TRUE(WaitFor([&] { return Tree() && Headings(Tree()) == "[alpha] [beta] [gamma] "; }))
      << (Tree() ? Headings(Tree()) : "no list");
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A list with nothing to show says so: the function list of a document without functions
// holds the one "No list" line. (The mode goes back to the tree at the end: it is stored.)
TEST_F(OutlinePane, AListWithoutEntriesSaysSo) {
  constexpr int kFunctionList = 7122, kTree = 7152;   // the pane menu's modes
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; })) << "the pane's tree";
  SendMessageW(Pane(), WM_COMMAND, kFunctionList, 0);
  HWND list = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    list = Pane() ? FindWindowExW(Pane(), nullptr, L"SysListView32", nullptr) : nullptr;
    return list && Ask(list, LVM_GETITEMCOUNT) == 1;
  })) << "items: " << (list ? Ask(list, LVM_GETITEMCOUNT) : -1);
  SendMessageW(Pane(), WM_COMMAND, kTree, 0);
  EXPECT_TRUE(WaitFor([&] { return Tree() != nullptr; })) << "back to the tree";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// Tab and Shift+Tab in the pane's list take the focus round the text window and the panes
// shown: with the outline pane alone, back to the text window either way.
TEST_F(OutlinePane, TabInTheListGoesRoundThePanes) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr && IsWindowVisible(Tree()); })) << "the pane's tree";
  auto focus = [&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus;
  };
  for (const char* key : {"Tab", "shift+Tab"}) {
    SCOPED_TRACE(key);
    RECT r;
    GetClientRect(Tree(), &r);
    ASSERT_TRUE(ClickInto(Tree(), POINT{r.right / 2, 4}));
    ASSERT_TRUE(WaitFor([&] { return focus() == Tree(); })) << "the click focused the list";
    ASSERT_TRUE(KeysInto(frame_, key));
    EXPECT_TRUE(WaitFor([&] { return focus() == text_; })) << "the focus is on " << focus();
  }
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

TEST_F(OutlinePane, AnotherEditorsPaneFollowsTheModeAndFloatsOutOfSight) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; }));
  const std::wstring other = WriteTempFile(L"tw-outline-pane-other.ini", "[one]\r\n[two]\r\n");
  Editor second;
  ASSERT_TRUE(second.Start(L"\"" + other + L"\""));
  HWND frame2 = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame2, nullptr);
  auto pane2 = [&] { return FindWindowExW(frame2, nullptr, L"TW32OUTLINE", nullptr); };
  auto child2 = [&](const WCHAR* cls) { return pane2() ? FindWindowExW(pane2(), nullptr, cls, nullptr) : nullptr; };
  ASSERT_TRUE(WaitFor([&] { return child2(L"ListBox") != nullptr; })) << "the second editor shows no outline tree";
  // The second editor comes up over the first: it moves aside, so that a click into the
  // first one's text lands there.
  RECT first;
  GetWindowRect(top_, &first);
  SetWindowPos(GetAncestor(frame2, GA_ROOT), nullptr, first.right + 10, first.top, 300, 300,
               SWP_NOZORDER | SWP_NOACTIVATE);

  SendMessageW(Pane(), WM_COMMAND, 7124, 0);   // Mode > Highlight list
  EXPECT_TRUE(WaitFor([&] { return child2(L"SysListView32") != nullptr; }))
      << "the second editor's pane kept its tree after the first switched to the highlight list";
  SendMessageW(Pane(), WM_COMMAND, 7152, 0);   // Mode > Tree - normal
  EXPECT_TRUE(WaitFor([&] { return child2(L"ListBox") != nullptr; })) << "and back to the tree";

  // Floating the pane is announced: the other editor's pane floats too, out of sight
  // while the first one's is shown; one floating pane is in sight, the front window's, at
  // the place of the one before. It docks again with the first one's.
  // The first editor is in front, brought there by a click as a user does (the second one,
  // new, took the front where a window manager gave it that).
  ASSERT_TRUE(ClickInto(text_, POINT{20, 20}));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_; })) << "in front: " << GetForegroundWindow();
  SendMessageW(Pane(), WM_COMMAND, 7102, 0);   // Position > Float
  HWND floating = FindWindowOf(editor_.pi.dwProcessId, L"TW32OUTLINE", kWaitMs);
  ASSERT_NE(floating, nullptr) << "the first editor's pane does not float";
  // Shown or not.
  auto floating2 = [&] { return TopWindowOf(second.pi.dwProcessId, L"TW32OUTLINE", false); };
  ASSERT_TRUE(WaitFor([&] { return floating2() != nullptr; })) << "the second editor's pane did not float with the first one's";
  EXPECT_EQ(pane2(), nullptr);
  EXPECT_FALSE(IsWindowVisible(floating2())) << "two floating panes in sight";
  SetWindowPos(floating, nullptr, 420, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Each editor is brought to the front by a program's call where the screen follows it,
  // and by a click into its text, as a person does, where it does not: there the front
  // the call gave went back now and then once the editor showed its floating pane, and
  // neither pane stayed in sight.
  std::string how;
  const bool callShows = ForegroundCallShowsOnScreen(&how);
  RecordProperty("ForegroundCall", how);
  const auto toFront = [&](HWND frame) {
    if (callShows) {
      SetForegroundWindow(frame);
      return;
    }
    HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text, nullptr);
    RECT r;
    GetClientRect(text, &r);
    // A place of the text that nothing covers (the floating pane may stand over a part).
    POINT at = {-1, -1};
    for (int y = 20; y < r.bottom && at.x < 0; y += 30)
      for (int x = 20; x < r.right && at.x < 0; x += 30) {
        POINT screen = {x, y};
        ClientToScreen(text, &screen);
        if (WindowFromPoint(screen) == text) at = {x, y};
      }
    ASSERT_GE(at.x, 0) << "nothing of the editor's text is in sight";
    ASSERT_TRUE(ClickInto(text, at));
    // In front: the editor, or its floating pane, which a window manager may activate as
    // it comes into sight.
    HWND fg = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      fg = GetForegroundWindow();
      return fg && GetAncestor(fg, GA_ROOTOWNER) == GetAncestor(frame, GA_ROOT);
    })) << "in front: " << fg << " of class " << [&] {
      char name[64] = "";
      if (fg) GetClassNameA(fg, name, sizeof name);
      return std::string(name);
    }();
  };
  ASSERT_NO_FATAL_FAILURE(toFront(frame2));
  RECT a = {}, b = {};
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(floating2()) && !IsWindowVisible(floating); }))
      << "the second editor in front: its pane shown " << IsWindowVisible(floating2()) << ", the first one's "
      << IsWindowVisible(floating);
  GetWindowRect(floating, &a);
  GetWindowRect(floating2(), &b);
  EXPECT_EQ(a.left, b.left) << "the second pane does not stand where the first one stood";
  EXPECT_EQ(a.top, b.top);
  ASSERT_NO_FATAL_FAILURE(toFront(frame_));
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(floating) && !IsWindowVisible(floating2()); }))
      << "the first editor in front again: its pane shown " << IsWindowVisible(floating) << ", the second one's "
      << IsWindowVisible(floating2());
  SendMessageW(floating, WM_COMMAND, 7132, 0);   // Position > Right
  EXPECT_TRUE(WaitFor([&] { return pane2() != nullptr; })) << "the second editor's pane did not dock again";
  PostMessageW(frame2, WM_CLOSE, 0, 0);
  second.Wait(10000);
  DeleteFileW(other.c_str());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// Keys the editor's key assignment leaves to the list, typed into it: Ctrl+Insert copies
// the lines of the selected entry, Ctrl+Tab brings the next editor to the front.
TEST_F(OutlinePane, CtrlKeysInTheListRunTheirCommands) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && IsWindowVisible(tree) && Ask(tree, LB_GETCOUNT) == 3; }));
  const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 0);
  auto focus = [&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus;
  };
  // The list takes the keys from a click on it; then the second heading is chosen.
  ASSERT_TRUE(ClickInto(tree, POINT{3 * 14 + 10, 2}));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_ && focus() == tree; }))
      << FrontAndFocus(tree, POINT{3 * 14 + 10, 2});
  SendMessageW(tree, LB_SETCURSEL, 1, 0);   // [beta]
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 1 && CaretRow() == 2; })) << CaretRow();
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  ASSERT_TRUE(KeysInto(frame_, "ctrl+Insert"));
  EXPECT_TRUE(WaitFor([&] { return ClipboardText() == "[beta]\r\nb=2\r\n"; })) << ClipboardText();

  const std::wstring other = WriteTempFile(L"tw-outline-pane-keys.txt", "other\r\n");
  Editor second;
  ASSERT_TRUE(second.Start(L"\"" + other + L"\""));
  HWND frame2 = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame2, nullptr);
  // The second editor stands over the first: it moves aside for the click into the list.
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(frame2); }));
  RECT first;
  GetWindowRect(top_, &first);
  SetWindowPos(GetAncestor(frame2, GA_ROOT), nullptr, first.right + 10, first.top, 200, 200,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Onto the last heading, which is not the selected one: a click on the selected heading
  // gives the keys to the text.
  const POINT last = {3 * 14 + 10, 2 * rowHeight + 2};
  ASSERT_TRUE(ClickInto(tree, last));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_ && focus() == tree; })) << FrontAndFocus(tree, last);
  ASSERT_TRUE(KeysInto(frame_, "ctrl+Tab"));
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == GetAncestor(frame2, GA_ROOT); }))
      << "in front: " << GetForegroundWindow();
  PostMessageW(frame2, WM_CLOSE, 0, 0);
  second.Wait(10000);
  DeleteFileW(other.c_str());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// Ctrl+1 to Ctrl+9 and Ctrl+0, which the key assignment leaves free, run the first ten
// registered macros from the list (each macro here adds its number at the end and saves);
// the keys stay in the list.
TEST_F(OutlinePane, CtrlDigitsInTheListRunTheRegisteredMacros) {
  HMODULE sub = LoadLibraryW((BinFolder() + L"\\TARNMSUB.DLL").c_str());
  ASSERT_NE(sub, nullptr);
  auto getBlock = reinterpret_cast<void* (*)()>(reinterpret_cast<void*>(GetProcAddress(sub, HELPERMEM_EXPORT)));
  TarnwickSharedMem* helper = getBlock ? static_cast<TarnwickSharedMem*>(getBlock()) : nullptr;
  ASSERT_NE(helper, nullptr);
  struct Key {
    const char* keys;
    int slot;
  } const keys[] = {{"ctrl+1", 0}, {"ctrl+5", 4}, {"ctrl+0", 9}};
  // The shared list as the case found it: the next editors of the lane read it.
  struct Kept {
    TarnwickSharedMem* helper;
    HMODULE sub;
    REGISTERED_MACRO macros[10];
    ~Kept() {
      memcpy(helper->macros, macros, sizeof macros);
      FreeLibrary(sub);
    }
  } kept = {helper, sub, {}};
  memcpy(kept.macros, helper->macros, sizeof kept.macros);
  std::vector<std::wstring> files;
  for (const Key& k : keys) {
    const std::wstring name = L"tw-outline-macro" + std::to_wstring(k.slot) + L".mac";
    const std::string body = "gofileend;\r\ninsert \"" + std::to_string(k.slot) + "\";\r\nsave;\r\n";
    const std::wstring file = WriteTempFile(name.c_str(), body.c_str());
    files.push_back(file);
    WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, helper->macros[k.slot].path, sizeof helper->macros[k.slot].path,
                        nullptr, nullptr);
    snprintf(helper->macros[k.slot].title, sizeof helper->macros[k.slot].title, "macro %d", k.slot);
  }
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && IsWindowVisible(tree) && Ask(tree, LB_GETCOUNT) == 3; }));
  auto focus = [&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus;
  };
  auto file = [&] {
    std::string bytes;
    HANDLE f = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(f);
    return bytes;
  };
  ASSERT_TRUE(ClickInto(tree, POINT{3 * 14 + 10, 2}));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_ && focus() == tree; }))
      << FrontAndFocus(tree, POINT{3 * 14 + 10, 2});
  std::string expected = DocumentText();
  for (const Key& k : keys) {
    SCOPED_TRACE(k.keys);
    ASSERT_TRUE(KeysInto(frame_, k.keys));
    expected += std::to_string(k.slot);
    EXPECT_TRUE(WaitFor([&] { return file() == expected; })) << "the document holds " << file();
    EXPECT_TRUE(WaitFor([&] { return helper->macroState == 0; })) << "the macro did not end";
    EXPECT_EQ(tree, focus()) << "the keys left the list";
  }
  for (const std::wstring& f : files) DeleteFileW(f.c_str());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// Ctrl+Tab and Ctrl+Shift+Tab in the list, left free by the key assignment, bring the next
// and the previous editor to the front: with three editors, two different ones.
TEST_F(OutlinePane, CtrlTabAndCtrlShiftTabInTheListGoBothWaysRoundTheEditors) {
  // Whether the screen follows an editor brought to the front by a program's call here.
  std::string how;
  const bool callShows = ForegroundCallShowsOnScreen(&how);
  RecordProperty("ForegroundCall", how);
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && IsWindowVisible(tree) && Ask(tree, LB_GETCOUNT) == 3; }));
  auto focus = [&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus;
  };
  Editor others[2];
  HWND tops[2] = {};
  std::vector<std::wstring> files;
  RECT first;
  GetWindowRect(top_, &first);
  for (int i = 0; i < 2; ++i) {
    const std::wstring name = L"tw-outline-pane-round" + std::to_wstring(i) + L".txt";
    files.push_back(WriteTempFile(name.c_str(), "other\r\n"));
    ASSERT_TRUE(others[i].Start(L"\"" + files.back() + L"\""));
    HWND frame = FindWindowOf(others[i].pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr);
    tops[i] = GetAncestor(frame, GA_ROOT);
    // Each comes up behind the first one, and then stands beside it.
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(frame); }));
    SetWindowPos(tops[i], nullptr, first.right + 10 + 210 * i, first.top, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND front[2] = {};
  const char* keys[2] = {"ctrl+Tab", "ctrl+shift+Tab"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(keys[k]);
    // Where the other editor came to the front for the system alone, the screen and the
    // display's keyboard stayed with this one, and the click into its list brings it back
    // for the system too, as a person clicks into the editor they still see in front; the
    // list keeps the keys. Each round clicks its own point of the entry: two presses at one
    // point within the double-click time are a double click, which jumps into the text and
    // gives it the keys.
    const POINT at = {3 * 14 + 10 + 12 * k, 2};
    ASSERT_TRUE(ClickInto(tree, at));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_ && focus() == tree; })) << FrontAndFocus(tree, at);
    ASSERT_TRUE(KeysInto(frame_, keys[k]));
    EXPECT_TRUE(WaitFor([&] { return (front[k] = GetForegroundWindow()) == tops[0] || front[k] == tops[1]; }))
        << "in front: " << GetForegroundWindow();
  }
  EXPECT_NE(front[0], front[1]) << "both keys brought the same editor";
  if (!callShows)
    printf("each key brought the other editor to the system's front; the screen showed the first one still: %s\n",
           how.c_str());
  for (int i = 0; i < 2; ++i) {
    PostMessageW(FindWindowOf(others[i].pi.dwProcessId, L"Tarnwick32Class", kWaitMs), WM_CLOSE, 0, 0);
    others[i].Wait(10000);
    DeleteFileW(files[i].c_str());
  }
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A click into the pane's list of an editor whose window is not in front brings the editor
// to the front; it also selects the heading clicked, and moves the caret to its line, only
// with the option that a click into an inactive window acts. In front, a click always acts.
class OutlinePaneInactiveClick : public OutlinePane {
 protected:
  void ClickIntoTheListBehindAnotherWindow(bool clickActs) {
    Settle();
    if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 0 && CaretRow() == 0; }));
    // Another program's window in front, away from the pane.
    RECT f;
    GetWindowRect(frame_, &f);
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_CAPTION, f.left + 10, f.top + 10, 160, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    struct Ender {
      HWND w;
      ~Ender() { DestroyWindow(w); }
    } ender{other};
    auto pump = [] {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    };
    // In front once the window manager has made it active too: its word for the window,
    // read by this thread only after the click below, would take the front back.
    ShowWindow(other, SW_SHOW);
    ASSERT_TRUE(WaitFor([&] {
      pump();
      if (!ManagerHoldsActive(other)) return false;
      pump();
      return GetForegroundWindow() == other;
    })) << "another window did not come in front";
    const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
    ASSERT_GT(rowHeight, 0);
    const POINT third = {3 * 14 + 10, 2 * rowHeight + rowHeight / 2};
    ASSERT_TRUE(ClickInto(tree, third));
    ASSERT_TRUE(WaitFor([&] {
      pump();
      return GetForegroundWindow() == top_;
    })) << FrontAndFocus(tree, third);
    if (clickActs) {
      EXPECT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 2 && CaretRow() == 4; }))
          << "selected " << Ask(tree, LB_GETCURSEL) << ", caret row " << CaretRow();
      return;
    }
    Settle();
    EXPECT_EQ(0, Ask(tree, LB_GETCURSEL)) << "the click that brought the editor in front also selected";
    EXPECT_EQ(0, CaretRow());
    ASSERT_TRUE(ClickInto(tree, third));
    EXPECT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 2 && CaretRow() == 4; }))
        << "a click in front: selected " << Ask(tree, LB_GETCURSEL) << ", caret row " << CaretRow();
  }
};

class OutlinePaneInactiveClickActs : public OutlinePaneInactiveClick {
 protected:
  void Configure() override {
    OutlinePaneInactiveClick::Configure();
    SetInactiveClick(1);
  }
  void Unconfigure() override {
    OutlinePaneInactiveClick::Unconfigure();
    SetInactiveClick(0);
  }
  static void SetInactiveClick(DWORD on) {
    HKEY key = OpenSettingsKey("Env", 1);
    if (on) WriteSettingDword(key, "InactiveClick", 1);
    else RegistryApi.DeleteValue(key, "InactiveClick");
    CloseSettingsKey(key);
  }
};

TEST_F(OutlinePaneInactiveClick, TheClickThatBringsTheEditorInFrontOnlyActivates) {
  ClickIntoTheListBehindAnotherWindow(false);
}

TEST_F(OutlinePaneInactiveClickActs, WithTheOptionTheClickThatBringsTheEditorInFrontSelects) {
  ClickIntoTheListBehindAnotherWindow(true);
}

// A floating pane's caption is drawn in the look of its editor's: both active while
// either of them is in front, also when the pane took the activation from the editor,
// and both inactive once another program's window is in front. The pane's is read from
// what it drew of its frame; the editor frame's caption reads black on this test bed
// whatever it was told, so the look it was last told to draw (WM_NCACTIVATE) is read from
// its message trace.
TEST_F(OutlinePane, AFloatingPanesCaptionIsActiveWithItsEditors) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr; }));
  SendMessageW(Pane(), WM_COMMAND, 7102, 0);   // Position > Float
  HWND floating = FindWindowOf(editor_.pi.dwProcessId, L"TW32OUTLINE", kWaitMs);
  ASSERT_NE(floating, nullptr) << "the pane does not float";
  // Every way out of the case docks the pane again and takes this program's window away.
  struct Undo {
    HWND floating, other;
    ~Undo() {
      if (other) DestroyWindow(other);
      if (IsWindow(floating)) SendMessageW(floating, WM_COMMAND, 7132, 0);   // Position > Right
    }
  } undo = {floating, nullptr};
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (list = FindWindowExW(floating, nullptr, L"ListBox", nullptr)) && IsWindowVisible(floating); }));
  // A window of this program, which comes up in front when shown as a new window does.
  // Shown from the start, it would take the activation on a window manager's answer that
  // this thread reads only at its next look at its messages, after the click into the editor.
  HWND other = undo.other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_CAPTION, 700, 500, 200, 120, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  auto pump = [] {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  // 1 active, 0 inactive, -1 unread or neither.
  auto caption = [&](HWND window) {
    pump();
    block_->captionWindow = window;
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadCaption", nullptr) != 1) return -1;
    if (block_->captionActive > block_->captionInactive) return 1;
    return block_->captionInactive > block_->captionActive ? 0 : -1;
  };
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(trace.Ready());
  auto frameCaption = [&] {
    int look = -1;
    for (const TraceEvent& e : trace.Read())
      if (e.kind == MSGTRACE_ENTER && e.tag == TRACE_TAG_FRAME_WINDOW && e.message == WM_NCACTIVATE) look = e.wParam ? 1 : 0;
    return look;
  };
  RECT r;
  GetClientRect(list, &r);
  // The editor's windows are clicked; this program's own comes up in front, shown. It is
  // in front as a person sees it once the window manager has made it active too (the
  // system gives it the front at its showing, the manager a moment later, by a question
  // this thread must read): read only after the next click, the manager's word would
  // take the front back from the window clicked.
  const struct {
    const char* front;
    HWND click;
    POINT at;
    HWND foreground;
    int active;
  } steps[] = {
      {"the editor", text_, POINT{40, 40}, top_, 1},
      {"the pane", list, POINT{r.right / 2, r.bottom - 4}, floating, 1},
      {"another program's window", nullptr, POINT{}, other, 0},
      {"the pane again", list, POINT{r.right / 2, r.bottom - 4}, floating, 1},
      {"the editor again", text_, POINT{40, 40}, top_, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.front);
    if (step.click) ASSERT_TRUE(ClickInto(step.click, step.at));
    else ShowWindow(step.foreground, SW_SHOW);
    ASSERT_TRUE(WaitFor([&] {
      pump();
      if (!step.click && !ManagerHoldsActive(other)) return false;
      pump();
      return GetForegroundWindow() == step.foreground;
    })) << FrontAndFocus(list, step.at);
    EXPECT_TRUE(WaitFor([&] { return caption(floating) == step.active; }))
        << "the pane's caption " << block_->captionActive << " active, " << block_->captionInactive << " inactive";
    EXPECT_TRUE(WaitFor([&] { return frameCaption() == step.active; })) << "the editor's caption " << frameCaption();
  }
  DestroyWindow(other);
  undo.floating = undo.other = nullptr;
  SendMessageW(floating, WM_COMMAND, 7132, 0);   // Position > Right
  EXPECT_TRUE(WaitFor([&] { return Pane() != nullptr; })) << "the pane did not dock again";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// The feedback of a caption drag as the screen shows it: over the left strip of the text
// a frame inverted along the strip's edge; Ctrl pressed with the mouse standing still turns
// it (within a tick of the drag's timer) into the floating target, and the strip's frame
// goes: where the system composes the screen (Wine 10 says it does) a shade over the pane's
// rectangle, black where nothing blends it, as on this test bed; without composition three
// nested focus rectangles. Esc takes the feedback off the screen.
TEST_F(OutlinePane, TheMoveFeedbackFollowsCtrlWithTheMouseStill) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr && IsWindowVisible(Pane()); }));
  HWND pane = Pane();
  ASSERT_TRUE(ClickInto(text_, POINT{60, 10}));   // the caret above the band read below
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == top_; }));
  Settle();
  RECT t;
  GetWindowRect(text_, &t);
  // The strip's right edge (the pane is 180 wide) and a band of the text below the caret.
  const RECT band = {t.left, t.top + 60, t.left + 400, t.top + 120};
  const Shot before = TakeScreen(band);
  ASSERT_GT(before.width, 0);
  auto isInverted = [&](const Shot& now, int x, int y) {
    return (now.At(x, y) & 0xFFFFFF) == (~before.At(x, y) & 0xFFFFFF);
  };
  auto inverted = [&](const Shot& now, int x) {
    int n = 0;
    for (int y = 0; y < now.height; ++y) n += isInverted(now, x, y);
    return n;
  };
  // Inverted pixels of a column that have an inverted one right below: none along a dotted
  // edge (a corner may add one or two), all of them along a solid one.
  auto adjacent = [&](const Shot& now, int x) {
    int n = 0;
    for (int y = 0; y + 1 < now.height; ++y) n += isInverted(now, x, y) && isInverted(now, x, y + 1);
    return n;
  };
  POINT drop = {t.left + 100, t.top + 90};
  ScreenToClient(pane, &drop);
  PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
  const int edge = 180 - 2;
  EXPECT_TRUE(WaitFor([&] { return inverted(TakeScreen(band), edge) == before.height; }))
      << "the strip's frame: " << inverted(TakeScreen(band), edge) << " of " << before.height;
  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, true));
  // Floating: the pane's rectangle under the cursor where the press held it, its left edge
  // 20 pixels left of it; the rectangles' edges are dotted, every other pixel inverted. The
  // shade darkens the rows of the band it covers (the strip's edge among them, which then
  // reads black): the strip's frame is looked for in the rows it leaves.
  const int left = 100 - 20;
  BOOL composed = FALSE;
  auto isComposed = reinterpret_cast<HRESULT(WINAPI*)(BOOL*)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"dwmapi.dll"), "DwmIsCompositionEnabled")));
  const bool shade = isComposed && SUCCEEDED(isComposed(&composed)) && composed;
  auto brightness = [](uint32_t pixel) { return (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF); };
  auto isShaded = [&](const Shot& now, int x, int y) {
    return brightness(now.At(x, y)) * 3 < brightness(before.At(x, y)) * 2;
  };
  bool target = false;
  int frameLeft = 0, rowsLeft = 0;
  EXPECT_TRUE(WaitFor([&] {
    const Shot now = TakeScreen(band);
    if (shade) {
      int shaded = 0;
      frameLeft = rowsLeft = 0;
      for (int y = 0; y < now.height; ++y) {
        if (isShaded(now, left + 10, y)) {
          ++shaded;
        } else {
          ++rowsLeft;
          frameLeft += isInverted(now, edge, y);
        }
      }
      target = shaded >= 8;
    } else {
      int dotted = 0, solid = 0;
      for (int x = left - 4; x <= left + 4; ++x) {
        dotted = std::max(dotted, inverted(now, x));
        solid = std::max(solid, adjacent(now, x));
      }
      target = dotted >= 8 && solid <= 3;
      frameLeft = inverted(now, edge);
      rowsLeft = now.height;
    }
    return target && frameLeft * 2 < rowsLeft;
  })) << "after Ctrl: the strip's frame " << frameLeft << " of " << rowsLeft << " rows, the floating target ("
      << (shade ? "the shade" : "focus rectangles") << ") " << target;
  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, false));
  PostMessageW(pane, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  EXPECT_TRUE(WaitFor([&] {
    const Shot now = TakeScreen(band);
    int changed = 0;
    for (int x = 0; x < now.width; ++x) changed += inverted(now, x);
    return changed < before.height;
  })) << "the feedback stayed on the screen";
  EXPECT_EQ(pane, Pane()) << "the pane moved after Esc";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A toolbar of one button, "Outline pane" (the default set has none).
// A Perl script, whose outline's headings are its subs: a heading's section runs to the
// next heading. (The sections of an ini file are no entries of its outline by the file
// type's definition: a block range there is the caret's line alone.)
class OutlineSubs : public OutlinePane {
 protected:
  std::string DocumentText() override { return "sub alpha {\r\n  1;\r\n}\r\nsub beta {\r\n  2;\r\n}\r\nsub gamma {\r\n  3;\r\n}\r\n"; }
  const char* DocumentName() override { return "tw-outline-pane.pl"; }
};

// Range-Edit In without a selection takes the section of the heading the caret stands
// under, as the outline tree finds it: Select all then holds that section alone. The
// pane's Cut of the section leaves the range while it cuts and takes a block range again
// around the caret, which now stands in the section that followed.
TEST_F(OutlineSubs, ABlockRangeIsTheCaretsSectionAndIsTakenAgainAfterACut) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }))
      << (tree ? Ask(tree, LB_GETCOUNT) : -1);
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  for (int i = 0; i < 4; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);   // "  2;"
  SendMessageW(frame_, WM_COMMAND, CMD_RANGE_EDIT_IN, 0);
  auto title = [&] {
    WCHAR text[512] = L"";
    GetWindowTextW(top_, text, 512);
    return std::wstring(text);
  };
  ASSERT_NE(std::wstring::npos, title().find(L"[In Range-edit]")) << BoxUtf8(title());
  auto shown = [&] {
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    SendMessageW(frame_, WM_COMMAND, CMD_SELECT_ALL, 0);
    SendMessageW(frame_, WM_COMMAND, CMD_COPY, 0);
    return ClipboardText();
  };
  EXPECT_EQ("sub beta {\r\n  2;\r\n}", shown()) << "the range is not the section of beta";
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 1; })) << Ask(tree, LB_GETCURSEL);
  SendMessageW(Pane(), WM_COMMAND, 7143, 0);   // Cut
  EXPECT_EQ("sub beta {\r\n  2;\r\n}\r\n", ClipboardText());
  EXPECT_EQ("sub alpha {\r\n  1;\r\n}\r\nsub gamma {\r\n  3;\r\n}\r\n", Saved());
  EXPECT_NE(std::wstring::npos, title().find(L"[In Range-edit]")) << BoxUtf8(title());
  EXPECT_EQ("sub gamma {\r\n  3;\r\n}\r\n", shown()) << "the range was not taken again around the caret";
  EXPECT_TRUE(WaitFor([&] { return Tree() && Ask(Tree(), LB_GETCOUNT) == 2; }));
  SendMessageW(frame_, WM_COMMAND, CMD_RANGE_EDIT_OUT, 0);
  EXPECT_EQ(std::wstring::npos, title().find(L"Range-edit")) << BoxUtf8(title());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

class OutlineToolbar : public OutlinePane {
 protected:
  void Configure() override {
    OutlinePane::Configure();
    for (const char* k : {"tarnmbar\\General", "tarnmbar\\Bar0"}) kept_.emplace_back(k);
    const struct {
      const char* key;
      const char* name;
      DWORD value;
    } values[] = {{"tarnmbar\\General", "BarSelect", 0}, {"tarnmbar\\Bar0", "Sum", 1}, {"tarnmbar\\Bar0", "Button0", CMD_OUTLINE_PANE}};
    for (const auto& v : values) {
      HKEY key = OpenSettingsKey(v.key, 1);
      WriteSettingDword(key, v.name, v.value);
      CloseSettingsKey(key);
    }
  }
  void Unconfigure() override {
    for (KeptKey& k : kept_) k.Restore();
    OutlinePane::Unconfigure();
  }
  std::vector<KeptKey> kept_;
};

// The outline option changed in the settings (another window saved the configuration):
// the pane comes, and the toolbar's Outline pane button shows it pressed; both go when
// the option goes off.
TEST_F(OutlineToolbar, TheOutlineOptionOfTheSettingsShowsThePaneAndItsButton) {
  Settle();
  if (Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Pane() == nullptr; }));
  HWND buttons = nullptr;
  EnumChildWindows(
      frame_,
      [](HWND w, LPARAM out) -> BOOL {
        WCHAR name[32] = L"", parent[32] = L"";
        GetClassNameW(w, name, 32);
        if (HWND up = GetParent(w)) GetClassNameW(up, parent, 32);
        if (wcscmp(name, L"ToolbarWindow32") != 0 || wcscmp(parent, L"TW32TOOLBAR") != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&buttons));
  ASSERT_NE(buttons, nullptr) << "no toolbar";
  ASSERT_NE(-1, Ask(buttons, TB_GETSTATE, CMD_OUTLINE_PANE)) << "the toolbar has no Outline pane button";
  auto pressed = [&] { return (Ask(buttons, TB_GETSTATE, CMD_OUTLINE_PANE) & TBSTATE_CHECKED) != 0; };
  EXPECT_FALSE(pressed());
  for (const DWORD on : {1u, 0u}) {
    SCOPED_TRACE(on);
    HKEY key = OpenSettingsKey("Default", 1);
    WriteSettingDword(key, "Outline", on);
    CloseSettingsKey(key);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    EXPECT_TRUE(WaitFor([&] { return (Pane() && IsWindowVisible(Pane())) == (on != 0); })) << "the pane";
    EXPECT_TRUE(WaitFor([&] { return pressed() == (on != 0); })) << "the button";
  }
}

// The function-key bar in its toolbar form, twelve keys: while the pane's list has the keys,
// the bar shows the keys of Shift held, and the ones without a modifier once it is let go.
class OutlineFunctionKeys : public OutlinePane {
 protected:
  void Configure() override {
    OutlinePane::Configure();
    HKEY key = OpenSettingsKey("Env", 1);
    for (Kept& k : kept_) {
      k.had = RegistryApi.QueryValueEx(key, k.name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
      k.value = ReadSettingDword(key, k.name, 0);
      WriteSettingDword(key, k.name, k.wanted);
    }
    CloseSettingsKey(key);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    for (const Kept& k : kept_) {
      if (k.had) WriteSettingDword(key, k.name, k.value);
      else RegistryApi.DeleteValue(key, k.name);
    }
    CloseSettingsKey(key);
    OutlinePane::Unconfigure();
  }
  struct Kept {
    const char* name;
    DWORD wanted;
    bool had;
    DWORD value;
  } kept_[2] = {{"ShowF", 12, false, 0}, {"FnFlat", 1, false, 0}};
};

TEST_F(OutlineFunctionKeys, TheBarFollowsShiftWhileTheListHasTheKeys) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Tree() != nullptr && IsWindowVisible(Tree()); })) << "the pane's tree";
  HWND bar = FindWindowExW(frame_, nullptr, L"TW32FUNCKEY", nullptr);
  ASSERT_NE(bar, nullptr) << "no function-key bar";
  auto shown = [&](int state) {
    HWND keys = GetDlgItem(bar, state);
    return keys && IsWindowVisible(keys);
  };
  RECT r;
  GetClientRect(Tree(), &r);
  ASSERT_TRUE(ClickInto(Tree(), POINT{r.right / 2, 4}));
  ASSERT_TRUE(WaitFor([&] {
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info.hwndFocus == Tree();
  })) << "the click focused the list";
  ASSERT_TRUE(shown(0));
  ASSERT_TRUE(HoldKeyOnDisplay("shift", VK_SHIFT, true));
  EXPECT_TRUE(WaitFor([&] { return shown(1) && !shown(0); })) << "Shift held: the bar still shows its plain keys";
  ASSERT_TRUE(HoldKeyOnDisplay("shift", VK_SHIFT, false));
  EXPECT_TRUE(WaitFor([&] { return shown(0) && !shown(1); })) << "Shift let go: the bar still shows the Shift keys";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// The file type's list font ("ClistFont") large: the headline bar is drawn in it and is as
// high as it (before, the bar kept the stock GUI font's height whatever the lists used).
class OutlineBigListFont : public OutlinePane {
 protected:
  void Configure() override {
    OutlinePane::Configure();
    for (const char* k : kKeys) {
      HKEY key = OpenSettingsKey(k, 1);
      WriteSettingString(key, "ClistFont", "28,IPAGothic");   // a face with the Japanese character set
      CloseSettingsKey(key);
    }
  }
  void Unconfigure() override {
    for (const char* k : kKeys) {
      HKEY key = OpenSettingsKey(k, 0);
      if (key) RegistryApi.DeleteValue(key, "ClistFont");
      CloseSettingsKey(key);
    }
    OutlinePane::Unconfigure();
  }
  // The common configuration: an ini file has no file type of its own.
  static constexpr const char* kKeys[] = {"Default"};
};

TEST_F(OutlineBigListFont, TheHeadlineBarTakesTheListFontsHeight) {
  Settle();
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  HWND bar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (bar = FindWindowExW(frame_, nullptr, L"Static", nullptr)) != nullptr; }));
  RECT r;
  GetClientRect(bar, &r);
  // 28 points are 37 pixels at 96 dpi; the stock font's bar is about 20.
  EXPECT_GE(r.bottom, 37) << "the bar is " << r.bottom << " px high";
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
}

// The list font changed in the settings while the bar stands (another window saved the
// configuration): the bar takes the new font's height without being made again.
TEST_F(OutlinePane, TheHeadlineBarFollowsTheListFontOfTheSettings) {
  Settle();
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
  HWND bar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (bar = FindWindowExW(frame_, nullptr, L"Static", nullptr)) != nullptr; }));
  auto height = [&] {
    RECT r;
    GetClientRect(bar, &r);
    return static_cast<int>(r.bottom);
  };
  const int before = height();
  auto listFont = [&](const char* font) {
    HKEY key = OpenSettingsKey("Default", 1);
    if (font) WriteSettingString(key, "ClistFont", font);
    else RegistryApi.DeleteValue(key, "ClistFont");
    CloseSettingsKey(key);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  };
  listFont("28,IPAGothic");
  EXPECT_TRUE(WaitFor([&] { return height() >= 37; })) << "the bar stayed " << height() << " px high";
  EXPECT_EQ(FindWindowExW(frame_, nullptr, L"Static", nullptr), bar) << "the bar was made again";
  listFont(nullptr);
  EXPECT_TRUE(WaitFor([&] { return height() == before; })) << "the bar is " << height() << " px, was " << before;
  SendMessageW(frame_, WM_COMMAND, CMD_HEADLINE_BAR, 0);
}

// The list window ("Out&line...") opened while the pane shows the tree takes a copy of
// the pane's tree: the same rows, the caret's heading selected, a double click on one
// jumps to its line. What is done to the copy stays in it: the pane keeps its selection,
// its rows and its drawing when the copy's selection moves and when the window closes.
class OutlineListWindow : public OutlinePane {
 protected:
  // The list window keeps its place and size and its sort flag in the settings.
  static constexpr const char* kGeometry[] = {"HilightListX", "HilightListY", "HilightListCX", "HilightListCY",
                                              "HilightListSort"};
  DWORD kept_[5] = {};
  void Configure() override {
    OutlinePane::Configure();
    HKEY key = OpenSettingsKey("HilightList", 1);
    for (int i = 0; i < 5; ++i) kept_[i] = QuerySettingDword(key, kGeometry[i], kAbsent);
    CloseSettingsKey(key);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("HilightList", 1);
    for (int i = 0; i < 5; ++i) {
      if (kept_[i] == kAbsent) RegistryApi.DeleteValue(key, kGeometry[i]);
      else WriteSettingDword(key, kGeometry[i], kept_[i]);
    }
    CloseSettingsKey(key);
    OutlinePane::Unconfigure();
  }
};

TEST_F(OutlineListWindow, OpensWithACopyOfThePanesTreeThatChangesAlone) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND paneTree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (paneTree = Tree()) != nullptr && Headings(paneTree) == "[alpha] [beta] [gamma] "; }))
      << (Tree() ? Headings(Tree()) : "no tree");
  // The caret in the last section: the pane selects its heading.
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  for (int i = 0; i < 4; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  ASSERT_TRUE(WaitFor([&] { return Ask(paneTree, LB_GETCURSEL) == 2; })) << Ask(paneTree, LB_GETCURSEL);
  const int rowHeight = static_cast<int>(Ask(paneTree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 0);
  const int paneInk = InkReach(Take(paneTree), rowHeight, false);
  ASSERT_GT(paneInk, 2 * rowHeight) << "the pane draws no second heading";

  PostMessageW(frame_, WM_COMMAND, CMD_OUTLINE, 0);
  HWND dialog = nullptr, copy = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dialog = TopWindowOf(editor_.pi.dwProcessId, L"#32770", true);
    copy = dialog ? GetDlgItem(dialog, 255) : nullptr;
    return copy && Ask(copy, LB_GETCOUNT) == 3;
  })) << "the list window shows no tree of three headings";
  EXPECT_EQ("[alpha] [beta] [gamma] ", Headings(copy));
  EXPECT_EQ(2, Ask(copy, LB_GETCURSEL)) << "the copy does not select the caret's heading";
  // The copy is drawn: its second heading's text shows across its row.
  const int copyRow = static_cast<int>(Ask(copy, LB_GETITEMHEIGHT));
  ASSERT_GT(copyRow, 0);
  EXPECT_TRUE(WaitFor([&] { return InkReach(Take(copy), copyRow, false) > 2 * copyRow; }))
      << "the list window's tree shows no text";

  // Up in the copy moves the copy's selection only.
  SetForegroundWindow(dialog);
  PostMessageW(copy, WM_KEYDOWN, VK_UP, 1);
  EXPECT_TRUE(WaitFor([&] { return Ask(copy, LB_GETCURSEL) == 1; })) << Ask(copy, LB_GETCURSEL);
  EXPECT_EQ(2, Ask(paneTree, LB_GETCURSEL)) << "the pane's selection moved with the copy's";
  EXPECT_EQ("[alpha] [beta] [gamma] ", Headings(paneTree));

  // A double click on the copy's second heading jumps to its line (the copy's items are
  // the list's) and closes the window.
  const LPARAM at = MAKELPARAM(3 * 14 + 10, copyRow + copyRow / 2);
  PostMessageW(copy, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(copy, WM_LBUTTONUP, 0, at);
  PostMessageW(copy, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(copy, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the list window stayed";
  EXPECT_TRUE(WaitFor([&] { return CaretRow() == 2; })) << "caret row " << CaretRow();
  // The pane's tree lives on with its own font and bitmaps: the same rows, drawn as before.
  ASSERT_EQ(paneTree, Tree());
  EXPECT_EQ("[alpha] [beta] [gamma] ", Headings(paneTree));
  // The pane's selection follows the caret to the second heading, which leaves the row
  // that is measured: select the last one again.
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  EXPECT_TRUE(WaitFor([&] { return Ask(paneTree, LB_GETCURSEL) == 2; })) << Ask(paneTree, LB_GETCURSEL);
  SetForegroundWindow(top_);
  InvalidateRect(paneTree, nullptr, TRUE);
  EXPECT_TRUE(WaitFor([&] { return InkReach(Take(paneTree), rowHeight, false) == paneInk; }))
      << "the pane's second heading now reaches " << InkReach(Take(paneTree), rowHeight, false) << " px, " << paneInk
      << " before";
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

// A vertical tree in a fixed-pitch list font sets its text through the text output, cell
// by cell of its width table, with the configuration's switches of vertical writing:
// with "upright half-width characters" the letters of a heading stand upright in their
// cells instead of lying turned as the turned font alone draws them.
class OutlineVerticalText : public OutlinePane {
 protected:
  static constexpr DWORD kUprightText = 0x04;   // "Tategaki" bit 2
  DWORD keptTategaki_ = kAbsent;
  void Configure() override {
    OutlinePane::Configure();   // keeps the list flags, where the pane's View choice goes
    HKEY key = OpenSettingsKey("Default", 1);
    WriteSettingString(key, "ClistFont", "20,IPAGothic");   // fixed pitch: the width table steps it
    keptTategaki_ = QuerySettingDword(key, "Tategaki", kAbsent);
    CloseSettingsKey(key);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Default", 1);
    RegistryApi.DeleteValue(key, "ClistFont");
    if (keptTategaki_ == kAbsent) RegistryApi.DeleteValue(key, "Tategaki");
    else WriteSettingDword(key, "Tategaki", keptTategaki_);
    CloseSettingsKey(key);
    OutlinePane::Unconfigure();
  }
  void SetUpright(bool on) {
    HKEY key = OpenSettingsKey("Default", 1);
    const DWORD base = keptTategaki_ == kAbsent ? 0 : keptTategaki_;
    WriteSettingDword(key, "Tategaki", on ? base | kUprightText : base & ~kUprightText);
    CloseSettingsKey(key);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
};

// The ink of the second heading's column (from the right) of a turned tree: how far it
// runs down the column, and how far across it over the middle of that run (the first
// and last cells, the heading's brackets, left out: they stay turned).
struct ColumnInk {
  int along = 0, across = 0;
};
ColumnInk SecondColumnInk(const Shot& shot, int rowHeight) {
  auto dark = [&](int x, int y) {
    const uint32_t c = shot.At(x, y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 240;
  };
  const int x0 = std::max(0, shot.width - 2 * rowHeight), x1 = std::max(0, shot.width - rowHeight);
  int first = -1, last = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = x0; x < x1; ++x)
      if (dark(x, y)) {
        if (first < 0) first = y;
        last = y;
      }
  ColumnInk ink;
  if (first < 0) return ink;
  ink.along = last - first + 1;
  const int cell = rowHeight / 2 + 1;
  int left = x1, right = -1;
  for (int y = first + cell; y <= last - cell; ++y)
    for (int x = x0; x < x1; ++x)
      if (dark(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ink.across = right < 0 ? 0 : right - left + 1;
  return ink;
}

TEST_F(OutlineVerticalText, UprightLettersStandInTheirCells) {
  Settle();
  if (!Pane()) SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SendMessageW(Pane(), WM_COMMAND, 7173, 0);   // View > Vertical
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }))
      << "the pane made again shows no tree";
  SetForegroundWindow(top_);
  const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 20) << "the list font of the settings was not taken";
  ColumnInk turned;
  ASSERT_TRUE(WaitFor([&] {
    turned = SecondColumnInk(Take(tree), rowHeight);
    return turned.along > 2 * rowHeight && turned.across > rowHeight / 2;
  })) << "the second heading's column: " << turned.along << " px down, " << turned.across << " across";

  SetUpright(true);
  ColumnInk upright;
  EXPECT_TRUE(WaitFor([&] {
    if (HWND t = Tree()) tree = t;
    InvalidateRect(tree, nullptr, FALSE);
    upright = SecondColumnInk(Take(tree), rowHeight);
    return upright.across > 0 && upright.across * 4 < turned.across * 3;
  })) << "upright letters reach " << upright.across << " px across the column, turned ones " << turned.across;
  // Still one cell of the width table per letter down the column.
  EXPECT_GT(upright.along, turned.along * 2 / 3) << upright.along << " px down, turned " << turned.along;
  EXPECT_LT(upright.along, turned.along * 3 / 2) << upright.along << " px down, turned " << turned.along;

  SetUpright(false);
  SendMessageW(Pane(), WM_COMMAND, 7172, 0);   // back to horizontal: the setting is stored
  ASSERT_TRUE(WaitFor([&] { return (tree = Tree()) != nullptr && Ask(tree, LB_GETCOUNT) == 3; }));
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
}

}  // namespace

#include "app/tests/EditorTestSupport.h"
#include "outline/OutlinePane.h"
#include "window/tests/MenuTestSupport.h"

namespace {

DWORD Stored(const char* name) {
  HKEY key = OpenSettingsKey("Outline", 0);
  DWORD v = ReadSettingDword(key, name, 0xDEAD);
  CloseSettingsKey(key);
  return v;
}

void Store(const char* name, DWORD value) {
  HKEY key = OpenSettingsKey("Outline", 1);
  WriteSettingDword(key, name, value);
  CloseSettingsKey(key);
}

// "Outline" read and written: sizes below their floors, floating over the side, the
// option that hides the pane, and what each placement writes back.
TEST(OutlinePaneSettings, ReadAndWrittenByPlacement) {
  BindEditorsRegistryTable();
  MenuTestInstance t;
  OUTLINE_PANE pane = {};
  pane.instance = t.get();
  t.instance->config.live.fields.config.Outline = 1;
  struct Read {
    DWORD cx, cy, right, detail;
    int placement, width, height, jump, noDrag;
  } reads[] = {
      {5, 3, 0, 0, OUTLINE_LEFT, 20, 10, 0, 0},
      {300, 200, 2, 0x4, OUTLINE_TOP, 300, 200, 1, 0},
      {300, 200, 0, 0x9, OUTLINE_FLOATING, 300, 200, 0, 1},
      {300, 200, 7, 0, OUTLINE_RIGHT, 300, 200, 0, 0},
  };
  for (const Read& r : reads) {
    Store("cx", r.cx);
    Store("cy", r.cy);
    Store("Right", r.right);
    Store("Detail", r.detail);
    LoadOutlineSettings(&pane);
    EXPECT_EQ(r.placement, pane.placement) << r.right << " " << r.detail;
    EXPECT_EQ(r.width, pane.cx);
    EXPECT_EQ(r.height, pane.cy);
    EXPECT_EQ(r.jump, pane.jumpOption);
    EXPECT_EQ(r.noDrag, pane.noTreeDrag);
  }
  t.instance->config.live.fields.config.Outline = 0;
  LoadOutlineSettings(&pane);
  EXPECT_EQ(OUTLINE_HIDDEN, pane.placement) << "the option off hides the pane";
  EXPECT_EQ(OUTLINE_RIGHT, pane.placementRead) << "the stored side is kept for the menu";

  Store("Detail", 0x6);
  pane.placement = OUTLINE_FLOATING;
  SaveOutlineSettings(&pane);
  EXPECT_EQ(1u, Stored("Right"));
  EXPECT_EQ(0x7u, Stored("Detail"));
  pane.placement = OUTLINE_LEFT;
  SaveOutlineSettings(&pane);
  EXPECT_EQ(0u, Stored("Right"));
  EXPECT_EQ(0x6u, Stored("Detail"));
  Store("Right", 3);
  pane.placement = OUTLINE_HIDDEN;
  SaveOutlineSettings(&pane);
  EXPECT_EQ(3u, Stored("Right")) << "hidden leaves the side alone";
  pane.cx = 0;
  pane.placement = OUTLINE_LEFT;
  SaveOutlineSettings(&pane);
  EXPECT_EQ(3u, Stored("Right")) << "nothing is written without sizes";
  Store("Detail", 0);
}

}  // namespace
