// The bars of a real editor window of the test's own thread: the status bar and the
// function-key bar take the bottom of the frame and the text window the room left, they
// switch from their commands and their menu, the status bar's parts follow the caret, a
// click on a function key runs its command, the split pane divides the text area, and
// the headline bar takes the top of it in range edit.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/Messages.h"
#include <string.h>
#include <string>
#include <thread>
#include <vector>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "shell/ProgramHost.h"
#include "window/WindowView.h"
#include "app/tests/EditorTestSupport.h"
#include "window/tests/OnScreenEditor.h"
#include "shell/EditorInstance.h"
#include "window/WindowParts.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"
#include "app/StartDocument.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "draw/PainterHelpers.h"
#include "files/EncodingKinds.h"
#include "highlight/ColorView.h"
#include "platform/InternalText.h"
#include "platform/tests/Boxes.h"
#include "platform/tests/ThreadWindows.h"
#include "app/tests/LocalInstance.h"
#include "search/ColorMarking.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "text/MarkerWalk.h"
#include "edit/CaretPlace.h"
#include "edit/CompareText.h"
#include "text/Rows.h"
#include "text/TextLoad.h"
#include "bars/BarMenu.h"
#include "bars/CharCount.h"
#include "config/EnvSettings.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "compare/FileCompare.h"
#include "bars/FunctionKeyBar.h"
#include "bars/HeadlineBar.h"
#include "window/SessionEnd.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "window/TextPaint.h"
#include "window/WindowLayout.h"
#include "compare/WindowPick.h"
#include "window/WindowProcs.h"
#include "app/InstanceLife.h"

namespace {

RECT InFrame(HWND frame, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  return r;
}


struct BarsWindow : ::testing::Test {
  BoxAnswers boxes{IDOK};
  std::unique_ptr<LocalInstance> local;
  EditorInstance* instance = nullptr;
  std::string path;

  void SetUp() override {
    local = std::make_unique<LocalInstance>(LocalInstance::kWindowReady, "TwTestBars");
    instance = local->get();
    ASSERT_TRUE(local->Ready());
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the bars' document\r\n";
    path = LocalInstance::TempDocument("tw-bars.txt", text);
  }
  void TearDown() override {
    local.reset();
    DeleteFileA(path.c_str());
  }
  static void Pump() { LocalInstance::Pump(); }
  EnvFields& Env() { return instance->config.live.fields.env; }
  int CurrentFontTenths() { return instance->fontSet.pointSize * 10 + instance->fontSet.pointTenths; }

  void Open(int statusBar, int keys, int docking) {
    Env().StatusBar = static_cast<uint8_t>(statusBar);
    Env().ShowF = static_cast<uint16_t>(keys);
    Env().DockingStatusBar = static_cast<uint8_t>(docking);
    // The items as the stored layout's defaults give them.
    DefaultStatusBarItems(Env().StatusBarOptions, 17, Env().StatusBarOrder);
    StatusBarOrderToPositions(Env().StatusBarOrder, Env().StatusBarPosition);
    ASSERT_TRUE(local->OpenWindow());
    ASSERT_TRUE(local->OpenDocument(path));
    ASSERT_GT(instance->doc.store.rowCount, 150);
    SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 720, 520, SWP_NOZORDER | SWP_NOMOVE);
    RelayoutClient(instance, 0);
    Pump();
  }
  RECT Client() {
    RECT r;
    GetClientRect(instance->hwndFrame, &r);
    return r;
  }
  RECT TextRect() { return InFrame(instance->hwndFrame, instance->hwndClient); }
  HWND StatusContainer() {
    return FindWindowExW(instance->hwndFrame, nullptr, L"TW32STATUSBAR", nullptr);
  }
  std::string Part(int kind) {
    const int part = StatusBarPartOfKind(instance, kind);
    if (part < 0) return "(not shown)";
    char text[256] = "";
    SendMessageA(instance->statusBar.status, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // A count's part once the bar has the counts it put off while input waited in the queue
  // (its retry timer runs while messages are pumped; 5 s at most).
  std::string CountPart(int kind) {
    for (DWORD start = GetTickCount(); instance->statusBar.pendingCounts && GetTickCount() - start < 5000;) {
      Pump();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return Part(kind);
  }
  void ShowKinds(std::initializer_list<int> kinds) {
    for (int kind : kinds) Env().StatusBarOptions[kind] |= 3;
    StatusBarCreate(instance, instance->hwndFrame);
    RelayoutClient(instance, 0);
  }
};

TEST_F(BarsWindow, TheBottomBarsTakeTheirRoomAndSwitchFromTheirCommands) {
  Open(1, 12, 0);
  HWND container = StatusContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(GetDlgCtrlID(container), STATUS_BAR_ID);
  const RECT client = Client();
  const RECT status = InFrame(instance->hwndFrame, container);
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(status.left, 0);
  EXPECT_EQ(status.right, client.right);
  const FuncKeyBar& keys = instance->funcKeys;
  ASSERT_EQ(keys.keyCount, 12);
  ASSERT_GT(keys.height, 0);
  EXPECT_EQ(keys.top + keys.height, status.top) << "the function keys sit on the status bar";
  EXPECT_EQ(TextRect().bottom, keys.top) << "the text window ends at the function keys";

  // Docked: one line, the status bar at its right end as wide as its items.
  Env().DockingStatusBar = 1;
  RelayoutClient(instance, 0);
  container = StatusContainer();
  ASSERT_NE(container, nullptr);
  const RECT docked = InFrame(instance->hwndFrame, container);
  EXPECT_EQ(docked.right, client.right);
  EXPECT_GT(docked.left, client.right / 2);
  EXPECT_EQ(docked.right - docked.left, instance->statusBar.compactWidth);
  EXPECT_EQ(keys.width, docked.left);
  EXPECT_EQ(keys.top, docked.top);
  EXPECT_EQ(TextRect().bottom, docked.top);
  EXPECT_EQ(StatusBarPartOfKind(instance, SBI_MESSAGE), -1) << "no message part beside the keys";

  // The view commands switch them off, one after the other, and store the choice.
  ExecuteCommand(instance, CMD_STATUS_BAR);
  EXPECT_EQ(StatusContainer(), nullptr);
  EXPECT_EQ(TextRect().bottom, client.bottom - keys.height);
  ExecuteCommand(instance, CMD_FUNCTION_KEY_BAR);
  EXPECT_EQ(keys.keyCount, 0);
  EXPECT_EQ(TextRect().bottom, client.bottom);
  HKEY env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(ReadSettingDword(env, "StatusBar", 7), 0u);
  EXPECT_EQ(ReadSettingDword(env, "ShowF", 7), 0u);
  CloseSettingsKey(env);
  ExecuteCommand(instance, CMD_STATUS_BAR);
  ASSERT_NE(StatusContainer(), nullptr);
  EXPECT_EQ(InFrame(instance->hwndFrame, StatusContainer()).left, 0) << "alone it spans the frame again";
  EXPECT_EQ(TextRect().bottom, InFrame(instance->hwndFrame, StatusContainer()).top);
}

// A web page shown with the status bar off: the network options keep the bar shown for
// it, undocked, and it goes when the window shows a file again. The add-in that fetches
// pages is not on this system: the document is marked as the fetch leaves a page.
TEST_F(BarsWindow, AWebPageBringsTheStatusBarOfTheWebBrowseLayout) {
  Open(0, 12, 1);
  ASSERT_EQ(StatusContainer(), nullptr);
  const RECT client = Client();
  Env().UseTwnetex = 1;
  Env().TwnetexDetail[6] = 1;   // the status bar of the browse mode is always shown
  const uint8_t keptKind = instance->edit.docKind;
  instance->edit.docKind = 4;
  instance->fileDialog.urlMode = 2;
  SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  HWND container = StatusContainer();
  ASSERT_NE(container, nullptr) << "the page's layout shows the bar";
  EXPECT_TRUE(IsWindowVisible(container));
  const RECT status = InFrame(instance->hwndFrame, container);
  EXPECT_EQ(status.left, 0) << "not docked beside the keys";
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(instance->funcKeys.top + instance->funcKeys.height, status.top);
  EXPECT_EQ(TextRect().bottom, instance->funcKeys.top);

  instance->edit.docKind = keptKind;
  instance->fileDialog.urlMode = 0;
  SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(StatusContainer(), nullptr) << "a file again: the bar as the settings say";
  EXPECT_EQ(instance->funcKeys.top + instance->funcKeys.height, client.bottom);
  Env().UseTwnetex = 0;
  Env().TwnetexDetail[6] = 0;
}

// The pixels of the menu bar's "Caps" indicator on the screen in each of two colours: the
// one it has with Caps Lock on and the one with it off.
std::pair<int, int> CapsIndicatorColours(EditorInstance* instance) {
  const TextView& v = instance->caret;
  RECT frame;
  GetWindowRect(instance->hwndFrame, &frame);
  const int width = instance->fontSet.menuSpacWidth > 0 ? instance->fontSet.menuSpacWidth : 32;
  const int height = instance->fontSet.menuHeight > 0 ? instance->fontSet.menuHeight : 16;
  HDC screen = GetDC(nullptr);
  const COLORREF on = GetSysColor(COLOR_MENUTEXT), off = GetSysColor(COLOR_BTNSHADOW);
  std::pair<int, int> counts = {0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(screen, frame.left + v.xPosDisplay + x, frame.top + v.yPosDisplay + y);
      if (c == on) ++counts.first;
      else if (c == off) ++counts.second;
    }
  ReleaseDC(nullptr, screen);
  return counts;
}

void SetCapsLock(bool on) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CAPITAL] = static_cast<BYTE>(on ? 1 : 0);
  SetKeyboardState(keys);
}

// Caps Lock pressed with the caret standing still: the menu bar's indicator takes the
// key's new state at once, in the colour of on and then of off.
TEST_F(BarsWindow, TheCapsIndicatorFollowsCapsLockWithoutACaretMove) {
  Env().ShowCaps[0] = 1;   // the indicator
  Env().ShowCaps[1] = 1;   // the caret position in the menu bar
  Open(0, 0, 0);
  ShowWindow(instance->hwndFrame, SW_SHOWNORMAL);
  SetForegroundWindow(instance->hwndFrame);
  SetFocus(instance->hwndClient);
  SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 740, 520, SWP_NOZORDER | SWP_NOMOVE);
  Pump();
  ASSERT_GT(instance->caret.yPosDisplay, 0) << "no caret position in the menu bar after a resize";
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    SetCapsLock(on);
    SendMessageW(instance->hwndClient, WM_KEYDOWN, VK_CAPITAL, 0x003A0001);
    SendMessageW(instance->hwndClient, WM_KEYUP, VK_CAPITAL, 0xC03A0001);
    Pump();
    const std::pair<int, int> counts = CapsIndicatorColours(instance);
    if (on) {
      EXPECT_GT(counts.first, 10) << "drawn as on";
      EXPECT_EQ(counts.second, 0);
    } else {
      EXPECT_GT(counts.second, 10) << "drawn as off";
      EXPECT_EQ(counts.first, 0);
    }
  }
  SetCapsLock(false);
}

TEST_F(BarsWindow, TheStatusBarFollowsTheCaretAndTheModes) {
  Open(1, 0, 0);
  ShowKinds({SBI_CARET_POSITION, SBI_CHAR_CODE, SBI_LINES, SBI_SELECTION_LINES, SBI_SELECTION_CHARS});
  const EncodingKindInfo* info = EncodingKindInfoOf(instance->edit.encodeByte & 0x3F);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Part(SBI_ENCODING), info->name);
  EXPECT_EQ(Part(SBI_RETURN_CODE), "CR+LF");
  EXPECT_EQ(Part(SBI_LINES), "201 lines");
  TextView* v = &instance->caret;
  MoveCaretTo(v, 0, 0, PLACE_SCROLL);
  EXPECT_EQ(Part(SBI_CARET_POSITION), "1 : 1");
  EXPECT_EQ(Part(SBI_CHAR_CODE), "0x6C") << "the l of the first line";
  ExecuteCommand(instance, CMD_CURSOR_DOWN);
  ExecuteCommand(instance, CMD_CURSOR_RIGHT);
  EXPECT_EQ(Part(SBI_CARET_POSITION), "2 : 2");
  EXPECT_EQ(Part(SBI_CHAR_CODE), "0x69");
  ExecuteCommand(instance, CMD_TO_BOTTOM_OF_LINE);
  EXPECT_EQ(Part(SBI_CHAR_CODE), "0x0D 0x0A");
  // A selection shows its size; the insert mode its switch.
  ExecuteCommand(instance, CMD_TO_TOP_OF_LINE);
  uint32_t row = v->nRow;
  SelectRange(instance, row, 0, row + 2, 4);
  MoveCaretTo(v, row + 2, 4, PLACE_SCROLL);
  EXPECT_EQ(Part(SBI_SELECTION_LINES), "Select 3 lines");
  // 28 characters a row; line ends are worth two under the default counting rule.
  EXPECT_EQ(Part(SBI_SELECTION_CHARS), "Select " + std::to_string(2 * (28 + 2) + 4) + " chars");
  CancelSelectionNow(instance);
  MoveCaretTo(v, row, 0, PLACE_SCROLL);
  EXPECT_EQ(Part(SBI_SELECTION_LINES), "");
  EXPECT_EQ(Part(SBI_INSERT_MODE), "Insert");
  ExecuteCommand(instance, CMD_INSERT_OVERWRITE);
  EXPECT_EQ(Part(SBI_INSERT_MODE), "Overwrite");
  ExecuteCommand(instance, CMD_INSERT_OVERWRITE);
  // Typing moves the caret and the position follows.
  SendMessageW(instance->hwndClient, WM_CHAR, 'x', 1);
  EXPECT_EQ(Part(SBI_CARET_POSITION), std::to_string(row + 1) + " : 2");
  // A temporary message sits in the message part until it is cleared.
  ShowStatusMessage(instance, "saved.");
  EXPECT_EQ(Part(SBI_MESSAGE), "saved.");
  ShowStatusMessage(instance, nullptr);
  EXPECT_EQ(Part(SBI_MESSAGE), "");
}

// The mouse over a link shows the link in the status bar's message part; off it, the
// message goes again.
TEST_F(BarsWindow, TheLinkUnderTheMouseShowsInTheStatusBar) {
  {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char text[] = "see http://example.com/page here\r\nplain words only\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
  }
  Env().StatusBar = 1;
  DefaultStatusBarItems(Env().StatusBarOptions, 17, Env().StatusBarOrder);
  StatusBarOrderToPositions(Env().StatusBarOrder, Env().StatusBarPosition);
  ASSERT_TRUE(local->OpenWindow());
  ASSERT_TRUE(local->OpenDocument(path));
  SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 720, 520, SWP_NOZORDER | SWP_NOMOVE);
  RelayoutClient(instance, 0);
  Pump();
  auto pointAt = [&](uint32_t row, int32_t col) {
    MoveCaretTo(&instance->caret, row, col, PLACE_SCROLL);
    const LRESULT at = SendMessageW(instance->hwndClient, WMX_QUERY_CARET_PIXEL, 0, 0);
    return MAKELPARAM(static_cast<short>(LOWORD(at)) + 2, static_cast<short>(HIWORD(at)) + 2);
  };
  SendMessageW(instance->hwndClient, WM_MOUSEMOVE, 0, pointAt(0, 10));
  EXPECT_EQ(Part(SBI_MESSAGE), "http://example.com/page") << "over the link";
  SendMessageW(instance->hwndClient, WM_MOUSEMOVE, 0, pointAt(1, 3));
  EXPECT_EQ(Part(SBI_MESSAGE), "") << "off the link";
}

// Esc with the search limited to a range of lines (a search in the selection, which went)
// ends that limit.
TEST_F(BarsWindow, EscapeEndsTheSearchRange) {
  Open(1, 0, 0);
  SEARCH_STATE* search = WindowSearch(instance);
  ASSERT_NE(search, nullptr);
  SelectRange(instance, 2, 0, 5, 0);
  ASSERT_EQ(SetRangeFromSelection(search, 0, 0), 1);
  CancelSelectionNow(instance);
  search->limitToSelection = 1;
  SendMessageW(instance->hwndClient, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  SendMessageW(instance->hwndClient, WM_KEYUP, VK_ESCAPE, 0xC0010001);
  EXPECT_EQ(search->limitToSelection, 0) << "Esc left the search limited to the range";
  EXPECT_TRUE(IsWindow(instance->hwndFrame));
}

// "Jump to last updated" after a re-wrap of the whole document goes to the line that was
// edited, not to the row number it had before the lines were cut anew.
TEST_F(BarsWindow, TheLastEditKeepsItsLineThroughARewrap) {
  Open(1, 0, 0);
  TextView* v = &instance->caret;
  CText* text = &instance->doc.text;
  ConfigFields& config = instance->config.live.fields.config;
  const int wrapBefore = config.EffectiveWrapColumn;
  MoveCaretTo(v, 100, 3, PLACE_JUMP);
  const uint32_t editedLine = RowToLineNumber(text, v->nRow);
  SendMessageW(instance->hwndClient, WM_CHAR, 'x', 1);
  config.EffectiveWrapColumn = 10;
  ReflowWholeDocument(instance);
  ASSERT_GT(instance->doc.store.lastRow, 400u) << "the lines are cut into rows of ten columns";
  MoveCaretTo(v, 0, 0, PLACE_JUMP);
  ExecuteCommand(instance, CMD_LAST_UPDATED);
  EXPECT_EQ(RowToLineNumber(text, v->nRow), editedLine) << "row " << v->nRow;
  config.EffectiveWrapColumn = wrapBefore;
  ReflowWholeDocument(instance);
}

TEST_F(BarsWindow, TheStatusBarMenuListsItsItemsAndSwitchesThem) {
  Open(1, 12, 0);
  HMENU menu = BuildBarMenu(instance, BAR_MENU_STATUS_BAR);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> items;
  for (UINT id = BMI_STATUS_ITEM_FIRST; id < BMI_STATUS_ITEM_FIRST + 16; ++id) {
    char text[80] = "";
    ASSERT_GT(GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND), 0) << id;
    items.push_back(text);
  }
  EXPECT_EQ(items[0], "Encoding(&1)");
  EXPECT_EQ(items[7], "Lines(&8)");
  EXPECT_EQ(items[8], "About file characters(&9)");
  EXPECT_EQ(items[9], "Selection lines(&0)") << "the default order puts it before the selection's characters";
  EXPECT_EQ(items[10], "Selection characters(&A)");
  EXPECT_EQ(items[13], "Charactoer code of caret(&D)");
  EXPECT_EQ(items[14], "Overwrite/Insert mode(&E)");
  EXPECT_EQ(items[15], "Font size") << "no accelerator on the last";
  EXPECT_TRUE(GetMenuState(menu, BMI_STATUS_ITEM_FIRST, MF_BYCOMMAND) & MF_CHECKED) << "Encoding is shown";
  EXPECT_FALSE(GetMenuState(menu, BMI_STATUS_ITEM_FIRST + 12, MF_BYCOMMAND) & MF_CHECKED) << "Caret position is not";
  EXPECT_EQ((GetMenuState(menu, BMI_DOCKING, MF_BYCOMMAND) & MF_CHECKED) != 0, Env().DockingStatusBar != 0);
  EXPECT_FALSE(GetMenuState(menu, BMI_STATUS_DETAIL, MF_BYCOMMAND) & MF_GRAYED) << "its Detail... opens its dialog";
  DestroyMenu(menu);
  menu = BuildBarMenu(instance, BAR_MENU_TAB);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(GetMenuState(menu, BMI_TAB_WINDOW_LIST, MF_BYCOMMAND) & MF_GRAYED) << "the window list is there";
  DestroyMenu(menu);

  // The caret position comes in and is stored; taking it out again stores the defaults.
  RunBarMenuChoice(instance, BAR_MENU_STATUS_BAR, BMI_STATUS_ITEM_FIRST + 12);
  EXPECT_GE(StatusBarPartOfKind(instance, SBI_CARET_POSITION), 0);
  HKEY env = OpenSettingsKey("Env", 0);
  char stored[200] = "";
  ReadSettingString(env, "StatusBarInfo", stored, sizeof stored);
  CloseSettingsKey(env);
  uint8_t options[17];
  int32_t order[17];
  ParseStatusBarInfo(stored, options, order);
  EXPECT_EQ(options[SBI_CARET_POSITION] & 1, 1) << stored;
  RunBarMenuChoice(instance, BAR_MENU_STATUS_BAR, BMI_STATUS_ITEM_FIRST + 12);
  EXPECT_EQ(StatusBarPartOfKind(instance, SBI_CARET_POSITION), -1);
  env = OpenSettingsKey("Env", 0);
  ReadSettingString(env, "StatusBarInfo", stored, sizeof stored);
  CloseSettingsKey(env);
  EXPECT_STREQ(stored, "");

  // The function-key menu: its count items, and the bar comes back with 12 keys.
  ExecuteCommand(instance, CMD_FUNCTION_KEY_BAR);
  menu = BuildBarMenu(instance, BAR_MENU_FUNCTION_KEYS);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(GetMenuState(menu, BMI_FUNCTION_KEY, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, BMI_DOCKING, MF_BYCOMMAND) & MF_GRAYED) << "docking needs both bars";
  EXPECT_FALSE(GetMenuState(menu, BMI_FUNCTION_KEY_DETAIL, MF_BYCOMMAND) & MF_GRAYED);
  DestroyMenu(menu);
  RunBarMenuChoice(instance, BAR_MENU_FUNCTION_KEYS, BMI_FUNCTION_KEY);
  EXPECT_EQ(instance->funcKeys.keyCount, 12);
  RunBarMenuChoice(instance, BAR_MENU_FUNCTION_KEYS, BMI_KEYS_10);
  EXPECT_EQ(instance->funcKeys.keyCount, 10);
  menu = BuildBarMenu(instance, BAR_MENU_FUNCTION_KEYS);
  EXPECT_TRUE(GetMenuState(menu, BMI_KEYS_10, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, BMI_KEYS_12, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(menu);
}

TEST_F(BarsWindow, AFunctionKeyShowsAndRunsItsAssignedCommand) {
  Open(0, 12, 0);
  TarnwickSharedMem* keys = instance->shared.link.helper;
  WriteKeySlot(keys, KEYSLOT_F1 + 2, CMD_INSERT_OVERWRITE);   // F3
  WriteKeySlot(keys, KEYSLOT_SHIFT_F1 + 2, CMD_CURSOR_DOWN);  // Shift+F3
  WriteKeySlot(keys, KEYSLOT_F1 + 4, 0);                      // F5: nothing
  EXPECT_EQ(FuncKeyCommand(instance, 2, 0), CMD_INSERT_OVERWRITE);
  EXPECT_EQ(FuncKeyCommand(instance, 2, 1), CMD_CURSOR_DOWN);
  const FuncKeyBar& bar = instance->funcKeys;
  const int y = bar.top + bar.height / 2;
  auto center = [&](int key) { return (bar.edges[key] + bar.edges[key + 1]) / 2; };
  HWND frame = instance->hwndFrame;
  const int before = instance->nOverwriteMode;
  SendMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center(2), y));
  EXPECT_EQ(bar.pressed, 2);
  SendMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(center(2), y));
  EXPECT_NE(instance->nOverwriteMode, before) << "F3's command ran";
  // Pressed and moved off the strip before the release: nothing runs.
  SendMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center(2), y));
  SendMessageW(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(center(2), bar.top - 20));
  EXPECT_EQ(bar.pressed, -1);
  SendMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(center(2), bar.top - 20));
  EXPECT_NE(instance->nOverwriteMode, before) << "still as the first click left it";
  // A key without a command runs nothing.
  const uint32_t row = instance->caret.nRow;
  EXPECT_EQ(FuncKeyCommand(instance, 4, 0), 0);
  SendMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center(4), y));
  SendMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(center(4), y));
  EXPECT_EQ(instance->caret.nRow, row);
  // The strip is painted with the bar's buttons: its face differs from the frame's edges.
  RECT strip = {0, bar.top, bar.width, bar.top + bar.height};
  InvalidateRect(frame, &strip, FALSE);
  UpdateWindow(frame);
  HDC dc = GetDC(frame);
  EXPECT_EQ(GetPixel(dc, center(0), bar.top + 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, bar.edges[1] - 1, y), GetSysColor(COLOR_WINDOWFRAME)) << "F1's right edge";
  EXPECT_EQ(GetPixel(dc, bar.edges[4] - 2, y), GetSysColor(COLOR_BTNFACE)) << "the gap after F4";
  ReleaseDC(frame, dc);
}

TEST_F(BarsWindow, TheToolbarFormOfTheFunctionKeysShowsTheKeysOfTheHeldModifiers) {
  Env().FnFlatNumber = 1;  // "Flat"
  Open(0, 12, 0);
  TarnwickSharedMem* keys = instance->shared.link.helper;
  WriteKeySlot(keys, KEYSLOT_F1 + 2, CMD_INSERT_OVERWRITE);   // F3
  WriteKeySlot(keys, KEYSLOT_SHIFT_F1 + 2, CMD_CURSOR_DOWN);  // Shift+F3
  WriteKeySlot(keys, KEYSLOT_F1 + 4, 0);                      // F5: nothing
  RelayoutClient(instance, 0);  // the buttons follow the new assignment
  const FuncKeyBar& bar = instance->funcKeys;
  HWND frame = instance->hwndFrame;
  HWND window = GetDlgItem(frame, FUNC_KEY_BAR_ID);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, bar.window);
  WCHAR className[32];
  GetClassNameW(window, className, 32);
  EXPECT_STREQ(className, L"TW32FUNCKEY");
  const RECT placed = InFrame(frame, window);
  EXPECT_EQ(placed.top, bar.top);
  EXPECT_EQ(placed.right - placed.left, Client().right);
  EXPECT_EQ(TextRect().bottom, bar.top) << "the text area ends on the bar";
  for (int state = 0; state < 4; ++state) {
    ASSERT_EQ(GetDlgItem(window, state), bar.toolbars[state]);
    EXPECT_EQ(SendMessageW(bar.toolbars[state], TB_BUTTONCOUNT, 0, 0), 14) << "12 keys and the gaps after F4 and F8";
  }
  EXPECT_TRUE(IsWindowVisible(bar.toolbars[0]));
  EXPECT_FALSE(IsWindowVisible(bar.toolbars[1]));
  auto button = [&](int state, int index) {
    TBBUTTON b = {};
    SendMessageW(bar.toolbars[state], TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b));
    return b;
  };
  auto wide = [](const char* text) {
    WCHAR out[128];
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, 128);
    return std::wstring(out);
  };
  EXPECT_EQ(button(0, 2).idCommand, CMD_INSERT_OVERWRITE);
  EXPECT_EQ(button(1, 2).idCommand, CMD_CURSOR_DOWN);
  EXPECT_TRUE(button(0, 4).fsStyle & BTNS_SEP);
  EXPECT_TRUE(button(0, 9).fsStyle & BTNS_SEP);
  EXPECT_EQ(button(0, 5).idCommand, 0) << "F5 without a command";
  WCHAR label[128] = L"";
  SendMessageW(bar.toolbars[0], TB_GETBUTTONTEXTW, CMD_INSERT_OVERWRITE, reinterpret_cast<LPARAM>(label));
  const std::wstring name = wide(CommandNameText(keys, CMD_INSERT_OVERWRITE, 0));
  EXPECT_EQ(std::wstring(label), name);
  // The tip of a button: its command's name (and key).
  NMTTDISPINFOW tip = {};
  tip.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(bar.toolbars[0], TB_GETTOOLTIPS, 0, 0));
  tip.hdr.idFrom = CMD_INSERT_OVERWRITE;
  tip.hdr.code = TTN_GETDISPINFOW;
  SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  ASSERT_NE(tip.lpszText, nullptr);
  EXPECT_EQ(std::wstring(tip.lpszText).rfind(name, 0), 0u);
  // A click on F3 runs its command.
  const int before = instance->nOverwriteMode;
  RECT f3 = {};
  SendMessageW(bar.toolbars[0], TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&f3));
  const LPARAM at = MAKELPARAM((f3.left + f3.right) / 2, (f3.top + f3.bottom) / 2);
  SendMessageW(bar.toolbars[0], WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(bar.toolbars[0], WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_NE(instance->nOverwriteMode, before) << "F3's command ran";
  EXPECT_EQ(FuncKeyBarMouseDown(instance, (f3.left + f3.right) / 2, bar.top + 2), 0) << "no drawn form";
  // Shift held: the Shift toolbar in place of the plain one.
  BYTE state[256];
  GetKeyboardState(state);
  BYTE held[256];
  memcpy(held, state, sizeof held);
  held[VK_SHIFT] = 0x80;
  SetKeyboardState(held);
  UpdateFuncKeyBarModifiers(instance, 0);
  SetKeyboardState(state);
  EXPECT_TRUE(IsWindowVisible(bar.toolbars[1]));
  EXPECT_FALSE(IsWindowVisible(bar.toolbars[0]));
  UpdateFuncKeyBarModifiers(instance, 1);
  EXPECT_TRUE(IsWindowVisible(bar.toolbars[0]));
  // "Not flat": the drawn form again, without the window.
  Env().FnFlatNumber = 2;
  RelayoutClient(instance, 0);
  EXPECT_EQ(GetDlgItem(frame, FUNC_KEY_BAR_ID), nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_GT(bar.height, 0);
}

TEST_F(BarsWindow, TheSplitPaneDividesTheTextAreaAndSwapsWithIt) {
  Open(0, 0, 0);
  const RECT whole = TextRect();
  TextView* v = &instance->caret;
  MoveCaretTo(v, 0, 0, PLACE_SCROLL);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  const SplitPane& pane = instance->splitPane;
  ASSERT_EQ(pane.on, 1);
  ASSERT_NE(pane.window, nullptr);
  EXPECT_EQ(pane.mode, 1);
  const RECT text = TextRect(), picture = InFrame(instance->hwndFrame, pane.window);
  EXPECT_EQ(text.top, whole.top);
  EXPECT_EQ(text.bottom, picture.top) << "the caret was in the upper half: the picture is below";
  EXPECT_EQ(picture.bottom, whole.bottom);
  EXPECT_EQ(picture.left, whole.left);
  EXPECT_EQ(picture.right, whole.right);
  const uint32_t upperTop = instance->view.topRow;
  EXPECT_EQ(upperTop, 0u);
  EXPECT_GT(pane.frozen.topRow, upperTop) << "the picture shows the rows below the live ones";
  const uint32_t pictureTop = pane.frozen.topRow;

  // A click on the picture makes its text live; the former live text goes into the picture.
  SendMessageW(pane.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_EQ(instance->view.topRow, pictureTop);
  EXPECT_EQ(pane.frozen.topRow, upperTop);
  EXPECT_GE(v->nRow, pictureTop) << "the caret went with the text it belongs to";
  const RECT swappedText = TextRect(), swappedPicture = InFrame(instance->hwndFrame, pane.window);
  EXPECT_EQ(swappedPicture.top, whole.top) << "the picture is the upper part now";
  EXPECT_EQ(swappedText.top, swappedPicture.bottom);
  EXPECT_EQ(swappedText.bottom, whole.bottom);
  // Edits in the live text: the picture keeps its own place.
  SendMessageW(instance->hwndClient, WM_CHAR, 'q', 1);
  EXPECT_EQ(pane.frozen.topRow, upperTop);
  ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
  EXPECT_EQ(instance->view.topRow, upperTop);

  // Command 140 again ends it and the text window has the whole area back.
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  EXPECT_EQ(pane.on, 0);
  EXPECT_EQ(pane.window, nullptr);
  EXPECT_EQ(TextRect().bottom, whole.bottom);
  EXPECT_EQ(TextRect().top, whole.top);

  // Right and left: the picture takes the right half, 406 again ends it.
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW_RL);
  ASSERT_EQ(pane.on, 1);
  EXPECT_EQ(pane.mode, 2);
  const RECT right = InFrame(instance->hwndFrame, pane.window);
  EXPECT_EQ(TextRect().right, right.left);
  EXPECT_EQ(right.right, whole.right);
  EXPECT_NEAR(right.right - right.left, (whole.right - whole.left) / 2, 2);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW_RL);
  EXPECT_EQ(pane.on, 0);
  EXPECT_EQ(TextRect().right, whole.right);
}

// The divided view: the text area of exactly 21 rows, cut with the caret on a screen row.
struct DividedCase {
  const char* name;
  int caretScreenRow;        // 0-based
  bool pictureBelow;
  int liveRows;              // rows of the live half
  int pictureTopAdvance;     // the picture's first row, from the view's top before
  int liveTopAdvance;        // the live half's first row, from the view's top before
};

class BarsWindowDivided : public BarsWindow {
 protected:
  // The frame grown or shrunk until the text area holds rows whole rows.
  void SizeTextAreaToRows(int rows) {
    const int pitch = instance->fontSet.rowPitch;
    const int delta = rows * pitch - instance->view.geometry.textAreaHeight;
    RECT frame;
    GetWindowRect(instance->hwndFrame, &frame);
    SetWindowPos(instance->hwndFrame, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + delta,
                 SWP_NOZORDER | SWP_NOMOVE);
    RelayoutClient(instance, 0);
    Pump();
  }
  void OpenDividable() {
    Open(0, 0, 0);
    Env().SpecialFlags |= 0x8000;   // command 140 divides the view
    SizeTextAreaToRows(21);
    ASSERT_EQ(instance->view.geometry.textAreaHeight, 21 * instance->fontSet.rowPitch);
  }
  COLORREF PixelAt(int x, int y) {
    RedrawWindow(instance->hwndClient, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(instance->hwndClient);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(instance->hwndClient, dc);
    return c;
  }
};

TEST_F(BarsWindowDivided, TheDividedViewFreezesTheHalfWithoutTheCaret) {
  const DividedCase cases[] = {
      {"caret in the upper half", 2, true, 11, 11, 0},
      {"caret in the lower half", 14, false, 11, 0, 10},
  };
  OpenDividable();
  const ViewDrawState& view = instance->view;
  const int pitch = instance->fontSet.rowPitch, ruler = view.geometry.textAreaTop;
  const DividedView& dv = instance->dividedView;
  for (const DividedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextView* v = &instance->caret;
    MoveCaretTo(v, 100, 0, PLACE_JUMP);
    const uint32_t top = view.topRow;
    MoveCaretTo(v, top + c.caretScreenRow, 0, PLACE_SCROLL);
    ASSERT_EQ(view.topRow, top);
    const uint32_t caretRow = v->nRow;
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    ASSERT_EQ(dv.on, 1);
    EXPECT_EQ(instance->splitPane.on, 0) << "the flag asks for the divided view, not the pane";
    EXPECT_EQ(dv.bitmapRows, 10);
    EXPECT_EQ(dv.liveOffset == 0, c.pictureBelow);
    EXPECT_EQ(dv.frozen.topRow, top + c.pictureTopAdvance);
    EXPECT_EQ(view.topRow, top + c.liveTopAdvance);
    EXPECT_EQ(view.geometry.visibleRows, c.liveRows);
    EXPECT_EQ(v->nRow, caretRow) << "the caret stays on its row";
    EXPECT_EQ(DividedViewState(instance), c.pictureBelow ? 1 : 2);
    // The live half starts below an upper picture and its divider; the caret stands in it.
    EXPECT_EQ(view.geometry.textAreaTop, c.pictureBelow ? ruler : ruler + 10 * pitch + 2);
    const int caretY = v->nScreenRow * pitch + view.geometry.textAreaTop;
    EXPECT_EQ(caretY, ruler + c.caretScreenRow * pitch + (c.pictureBelow ? 0 : 2));
    // The divider is drawn between the halves in the ruler's colour.
    const int dividerY = c.pictureBelow ? ruler + 11 * pitch : ruler + 10 * pitch;
    EXPECT_EQ(PixelAt(view.leftMargin + 5, dividerY), view.rulerTextColor);
    EXPECT_NE(PixelAt(view.leftMargin + 5, dividerY + (c.pictureBelow ? 2 : -1)), view.rulerTextColor);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    EXPECT_EQ(dv.on, 0);
    EXPECT_EQ(view.topRow, top) << "ending it puts the rows back where they stood";
    EXPECT_EQ(view.geometry.visibleRows, 21);
    EXPECT_EQ(view.geometry.textAreaTop, ruler);
  }
}

TEST_F(BarsWindowDivided, SwitchingMakesTheFrozenHalfLiveAndNextWindowServesTheOtherHalfFirst) {
  OpenDividable();
  const ViewDrawState& view = instance->view;
  const DividedView& dv = instance->dividedView;
  TextView* v = &instance->caret;
  MoveCaretTo(v, 0, 0, PLACE_JUMP);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  ASSERT_EQ(DividedViewState(instance), 1);
  const uint32_t upperTop = view.topRow, lowerTop = dv.frozen.topRow;
  const int dividerY = view.geometry.textAreaTop + view.geometry.textAreaHeight;
  // Next window: the lower half becomes live and the switch stays in this window.
  ExecuteCommand(instance, CMD_NEXT_EDITOR);
  EXPECT_EQ(DividedViewState(instance), 2);
  EXPECT_EQ(view.topRow, lowerTop);
  EXPECT_EQ(dv.frozen.topRow, upperTop);
  EXPECT_EQ(view.geometry.textAreaTop, dividerY) << "the divider stays where it was";
  EXPECT_GE(v->nRow, lowerTop) << "the caret went with the text it belongs to";
  // Typing goes to the live half; the picture keeps its place.
  const uint32_t typedRow = v->nRow;
  SendMessageW(instance->hwndClient, WM_CHAR, 'q', 1);
  EXPECT_EQ(dv.frozen.topRow, upperTop);
  EXPECT_EQ(dv.stale, 1) << "the picture is painted again with the edit";
  // Previous window: back to the upper half, the caret there where it was left.
  ExecuteCommand(instance, CMD_PREVIOUS_EDITOR);
  EXPECT_EQ(DividedViewState(instance), 1);
  EXPECT_EQ(view.topRow, upperTop);
  EXPECT_EQ(dv.frozen.topRow, lowerTop);
  EXPECT_EQ(dv.frozen.caretRow, typedRow);
  // Switch divided window (142) swaps too; a click on the picture as well.
  ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
  EXPECT_EQ(DividedViewState(instance), 2);
  const int pictureY = instance->view.geometry.textAreaTop / 2;
  SendMessageW(instance->hwndClient, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(view.leftMargin + 20, pictureY));
  SendMessageW(instance->hwndClient, WM_LBUTTONUP, 0, MAKELPARAM(view.leftMargin + 20, pictureY));
  EXPECT_EQ(DividedViewState(instance), 1);
  EXPECT_EQ(view.topRow, upperTop);
  EXPECT_LT(v->nRow, lowerTop) << "the click put the caret into the half it made live";
  // A split pane ends the divided view.
  Env().SpecialFlags &= ~0x8000;
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW_RL);
  EXPECT_EQ(dv.on, 0);
  EXPECT_EQ(instance->splitPane.on, 1);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW_RL);
}

// Each part of a divided view or split pane keeps its own selection: a swap takes the live
// one into the frozen place and gives back the one that was there.
TEST_F(BarsWindowDivided, EachPartKeepsItsOwnSelectionAcrossSwaps) {
  OpenDividable();
  TextView* v = &instance->caret;
  struct Ends {
    uint32_t r0;
    int32_t c0;
    uint32_t r1;
    int32_t c1;
  };
  auto ends = [&] {
    Ends e = {};
    SelectionEnds(instance, &e.r0, &e.c0, &e.r1, &e.c1);
    return e;
  };
  for (const bool divided : {true, false}) {
    SCOPED_TRACE(divided ? "divided view" : "split pane");
    if (divided) Env().SpecialFlags |= 0x8000;
    else Env().SpecialFlags &= ~0x8000;
    CancelSelectionNow(instance);
    MoveCaretTo(v, 0, 0, PLACE_JUMP);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    ASSERT_EQ(SplitMode(instance), divided ? 3 : 1);
    const uint32_t top = instance->view.topRow;
    SelectRange(instance, top + 2, 1, top + 3, 4);
    MoveCaretTo(v, top + 3, 4, PLACE_SCROLL);
    ASSERT_EQ(instance->edit.selection, 1);
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    EXPECT_EQ(instance->edit.selection, 0) << "the other part had none";
    const uint32_t other = instance->view.topRow;
    ASSERT_NE(other, top);
    SetSelectionEnds(instance, other + 1, 0, other + 2, 3, 1);
    ASSERT_EQ(instance->edit.selection, 2);
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    EXPECT_EQ(instance->edit.selection, 1);
    Ends e = ends();
    EXPECT_EQ(std::to_string(e.r0) + "," + std::to_string(e.c0) + "-" + std::to_string(e.r1) + "," + std::to_string(e.c1),
              std::to_string(top + 2) + ",1-" + std::to_string(top + 3) + ",4");
    EXPECT_EQ(instance->colorView ? instance->colorView->selection.shown : 1, 1) << "and it is shown";
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    EXPECT_EQ(instance->edit.selection, 2) << "the box came back with its part";
    e = ends();
    EXPECT_EQ(std::to_string(e.r0) + "," + std::to_string(e.c0) + "-" + std::to_string(e.r1) + "," + std::to_string(e.c1),
              std::to_string(other + 1) + ",0-" + std::to_string(other + 2) + ",3");
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    EXPECT_EQ(SplitMode(instance), 0);
  }
}

// The picture of the frozen part shows that part's own selection, also when it is painted
// again after an edit, and never the live one, even where the two parts show the same rows.
// A swap into a part with a selection leaves its caret on its screen row.
TEST_F(BarsWindowDivided, ThePictureShowsItsOwnSelectionAndNotTheLiveOne) {
  OpenDividable();
  TextView* v = &instance->caret;
  const ViewDrawState& view = instance->view;
  const int pitch = instance->fontSet.rowPitch, cw = instance->fontSet.charWidth;
  const COLORREF normal = view.colors.current[SLOT_NORMAL].back;
  ASSERT_NE(normal, view.colors.current[SLOT_SELECTION].back);
  for (const bool divided : {true, false}) {
    SCOPED_TRACE(divided ? "divided view" : "split pane");
    if (divided) Env().SpecialFlags |= 0x8000;
    else Env().SpecialFlags &= ~0x8000;
    CancelSelectionNow(instance);
    MoveCaretTo(v, 0, 0, PLACE_JUMP);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    ASSERT_EQ(SplitMode(instance), divided ? 3 : 1);
    const uint32_t top = instance->view.topRow;
    // Both pictures put the frozen top row at their first row: the divided view's at y 0,
    // the pane's below the ruler, as the text window paints it.
    const int pictureTop = divided ? 0 : view.geometry.textAreaTop;
    // The space after "line": never a glyph pixel.
    auto pictureCell = [&](int rowInPicture) {
      RedrawWindow(instance->hwndClient, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      if (instance->splitPane.window) RedrawWindow(instance->splitPane.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      HDC picture = divided ? instance->dividedView.memoryDc : instance->splitPane.memoryDc;
      return GetPixel(picture, view.leftMargin + 4 * cw + cw / 2, pictureTop + rowInPicture * pitch + pitch / 2);
    };
    SelectRange(instance, top + 2, 0, top + 3, 10);
    MoveCaretTo(v, top + 3, 10, PLACE_SCROLL);
    ASSERT_EQ(instance->edit.selection, 1);
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    ASSERT_EQ(instance->edit.selection, 0);
    EXPECT_NE(pictureCell(2), normal) << "the frozen part's selection is in its picture";
    EXPECT_EQ(pictureCell(5), normal);
    // The live part goes up to the picture's rows and selects others among them; an edit
    // paints the picture again.
    MoveCaretTo(v, top + 5, 0, PLACE_SCROLL);
    SelectRange(instance, top + 5, 0, top + 6, 10);
    MoveCaretTo(v, top + 6, 10, PLACE_SCROLL);
    ASSERT_EQ(instance->edit.selection, 1);
    SplitViewsTextChanged(instance);
    EXPECT_EQ(pictureCell(5), normal) << "the live selection stays out of the picture";
    EXPECT_NE(pictureCell(2), normal) << "and the picture's own came back with it";
    EXPECT_EQ(instance->colorView->selection.firstRow, top + 5) << "the live selection is the live one again";
    // Back into the part with the selection: its caret stands on its row of the screen.
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    ASSERT_EQ(instance->edit.selection, 1);
    EXPECT_EQ(v->nRow, top + 3);
    EXPECT_EQ(static_cast<uint32_t>(v->nScreenRow), v->nRow - view.topRow);
    POINT caret = {};
    if (v->fCaretCreated && GetCaretPos(&caret)) {
      EXPECT_EQ(caret.y, view.geometry.textAreaTop + v->nScreenRow * pitch);
    }
    // Ending the divided view halves the painter's speed level; the pane leaves it alone.
    SetSharePaintSpeed(instance->shared.link.helper, 9);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    EXPECT_EQ(SplitMode(instance), 0);
    EXPECT_EQ(SharePaintSpeed(instance->shared.link.helper), divided ? 4 : 9);
  }
}

// A re-wrap of the whole document cuts the lines into other rows: the frozen part keeps
// the text it showed.
TEST_F(BarsWindowDivided, TheFrozenPartStaysOnItsTextThroughARewrap) {
  OpenDividable();
  TextView* v = &instance->caret;
  ConfigFields& config = instance->config.live.fields.config;
  const int wrapBefore = config.EffectiveWrapColumn;
  for (const bool divided : {true, false}) {
    SCOPED_TRACE(divided ? "divided view" : "split pane");
    if (divided) Env().SpecialFlags |= 0x8000;
    else Env().SpecialFlags &= ~0x8000;
    config.EffectiveWrapColumn = wrapBefore;
    ReflowWholeDocument(instance);
    MoveCaretTo(v, 0, 0, PLACE_JUMP);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    ASSERT_EQ(SplitMode(instance), divided ? 3 : 1);
    ViewPosition& frozen = divided ? instance->dividedView.frozen : instance->splitPane.frozen;
    CText* text = &instance->doc.text;
    const uint32_t topLine = RowToLineNumber(text, frozen.topRow);
    const uint32_t caretLine = RowToLineNumber(text, frozen.caretRow);
    ASSERT_GT(topLine, 1u);
    // Every line of the document is longer than ten columns: each is now several rows.
    config.EffectiveWrapColumn = 10;
    ReflowWholeDocument(instance);
    ASSERT_GT(instance->doc.store.lastRow, 400u);
    EXPECT_EQ(frozen.topRow, LineNumberToRow(text, topLine)) << "the frozen top is its line's first row";
    EXPECT_EQ(RowToLineNumber(text, frozen.caretRow), caretLine);
    // Its text comes back live with it.
    ExecuteCommand(instance, CMD_SWITCH_DIVIDED);
    EXPECT_EQ(RowToLineNumber(text, instance->view.topRow), topLine);
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    EXPECT_EQ(SplitMode(instance), 0);
  }
  config.EffectiveWrapColumn = wrapBefore;
  ReflowWholeDocument(instance);
}

TEST_F(BarsWindowDivided, TheDividerIsDraggedByWholeRowsAndToAnEdgeEndsTheDivision) {
  OpenDividable();
  const ViewDrawState& view = instance->view;
  const DividedView& dv = instance->dividedView;
  const int pitch = instance->fontSet.rowPitch;
  MoveCaretTo(&instance->caret, 50, 0, PLACE_JUMP);
  MoveCaretTo(&instance->caret, view.topRow + 1, 0, PLACE_SCROLL);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  ASSERT_EQ(DividedViewState(instance), 1);
  const uint32_t pictureTop = dv.frozen.topRow, liveTop = view.topRow;
  const int divider = view.geometry.textAreaTop + view.geometry.textAreaHeight;
  HWND text = instance->hwndClient;
  EXPECT_TRUE(IsPointOnDivider(instance, divider + pitch / 2));
  EXPECT_FALSE(IsPointOnDivider(instance, divider + pitch));
  // 1.4 rows down moves the drag line by one row; the release moves the border there.
  const int x = view.leftMargin + 30;
  SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, divider));
  ASSERT_EQ(dv.dragging, 1);
  const int start = dv.dragY;
  SendMessageW(text, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, divider + pitch * 14 / 10));
  EXPECT_EQ(dv.dragY, start + pitch);
  SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(x, divider + pitch * 14 / 10));
  EXPECT_EQ(dv.dragging, 0);
  EXPECT_EQ(dv.bitmapRows, 9);
  EXPECT_EQ(view.geometry.visibleRows, 12);
  EXPECT_EQ(dv.frozen.topRow, pictureTop + 1) << "the picture's rows stay where they stand";
  EXPECT_EQ(view.topRow, liveTop);
  // Dragged to the top edge: the upper half goes; as it was the live one, the picture's
  // text becomes live first and stays where it stood.
  const int moved = view.geometry.textAreaTop + view.geometry.textAreaHeight;
  SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, moved));
  ASSERT_EQ(dv.dragging, 1);
  SendMessageW(text, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 0));
  EXPECT_EQ(dv.dragY, 0);
  SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(x, 0));
  EXPECT_EQ(dv.on, 0);
  EXPECT_EQ(view.topRow, pictureTop + 1 - 12);
  EXPECT_GE(instance->caret.nRow, pictureTop + 1) << "the caret is the picture's";
  EXPECT_EQ(view.geometry.visibleRows, 21);
}

TEST_F(BarsWindowDivided, TooFewRowsRefuseItAndAKeyMacroRecordsTheSplitStatement) {
  OpenDividable();
  SizeTextAreaToRows(2);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  EXPECT_EQ(instance->dividedView.on, 0);
  EXPECT_EQ(instance->macroRun.lastResult, 0);
  SizeTextAreaToRows(21);
  // Without the flag the split pane comes, and the key macro holds `split 1`.
  Env().SpecialFlags &= ~0x8000;
  ExecuteCommand(instance, CMD_RECORD);
  const KEYMACRO_BUFFER& keys = instance->shared.link.view->keyMacro;
  const int before = keys.length;
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  ASSERT_EQ(instance->splitPane.on, 1);
  ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
  ExecuteCommand(instance, CMD_RECORD);
  const uint8_t split1[] = {158, 0x5B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_GE(keys.length, before + 24);
  EXPECT_EQ(memcmp(keys.code + before, split1, sizeof split1), 0);
  EXPECT_EQ(memcmp(keys.code + before + 12, split1, sizeof split1), 0);
}

// A document with every class the count knows: half- and full-width characters, both
// spaces, a tab, characters the code page lacks (one narrow, one wide, one surrogate pair)
// and 200 line ends.
struct BarsWindowCount : BarsWindow {
  static constexpr uint32_t kFull = 3, kHalf = 2 + 1 + 2 * 198, kLineEnds = 200;
  void OpenCounted() {
    std::string text = "ab\x82\xA0 \x81\x40\t\r\n\r\n";   // ab, a kana, both spaces, a tab; an empty row
    for (int i = 0; i < 198; ++i) text += "xy\r\n";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    Open(1, 0, 0);
    // Into the empty row what the code page lacks: an e-acute, a Hangul syllable and a
    // character beyond the first plane (a surrogate pair).
    std::string escapes;
    for (WCHAR u : {0x00E9, 0xAC00, 0xD842, 0xDF9F}) {
      unsigned char bytes[4];
      EncodeEscapeChar(u, bytes);
      escapes.append(reinterpret_cast<char*>(bytes), 4);
    }
    MoveCaretTo(&instance->caret, 1, 0, PLACE_SCROLL);
    ASSERT_TRUE(InsertStringAtCaret(EditingPart(instance), escapes.c_str()));
    ShowKinds({SBI_FILE_CHARS, SBI_SELECTION_CHARS});
  }
  TextStats Count(int selectionMode, int* stored = nullptr) {
    TextStats stats = {instance, 99, 99, 99, 99, 99, 99, kDefaultCountRules};
    const int r = CountTextStats(instance, &stats, selectionMode, 0);
    if (stored) *stored = r;
    return stats;
  }
  static std::string Counters(const TextStats& s) {
    return std::to_string(s.fullWidth) + " " + std::to_string(s.halfWidth) + " " + std::to_string(s.fullSpace) + " " +
           std::to_string(s.halfSpace) + " " + std::to_string(s.tabs) + " " + std::to_string(s.lineEnds);
  }
};

TEST_F(BarsWindowCount, ClassesAreCountedOverTheDocumentAndTheSelection) {
  OpenCounted();
  int stored = 0;
  TextStats all = Count(0, &stored);
  ASSERT_EQ(stored, 1);
  EXPECT_EQ(Counters(all), std::to_string(kFull) + " " + std::to_string(kHalf) + " 1 1 1 " + std::to_string(kLineEnds))
      << "the end-of-file marker is not counted";
  const int64_t sum = 2 * kFull + kHalf + 2 + 1 + 1 + 2 * kLineEnds;
  EXPECT_EQ(SumTextStats(&all), sum);
  EXPECT_EQ(CountPart(SBI_FILE_CHARS), std::to_string(sum) + " chars") << "the status bar shows the same sum";
  EXPECT_EQ(CountPart(SBI_SELECTION_CHARS), "");

  // From the b of the first row into the second: b, the kana, both spaces, the tab, one
  // line end, the e-acute and the Hangul syllable (byte columns: each escape is 4 bytes).
  SelectRange(instance, 0, 1, 1, 8);
  MoveCaretTo(&instance->caret, 1, 8, PLACE_SCROLL);
  TextStats selected = Count(1);
  EXPECT_EQ(Counters(selected), "2 2 1 1 1 1");
  EXPECT_EQ(CountPart(SBI_SELECTION_CHARS), "Select 12 chars");
  EXPECT_EQ(Counters(Count(0)), Counters(all)) << "the document mode ignores the selection";

  // A box counts nothing: the counters stay as they were.
  CancelSelectionNow(instance);
  SetSelectionEnds(instance, 0, 0, 2, 1, 1);
  ASSERT_EQ(instance->edit.selection, 2);
  TextStats box = Count(1, &stored);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(box.fullWidth, 99u);
  CancelSelectionNow(instance);
}

TEST_F(BarsWindowCount, AnInterruptedCountGoesOnWhereItStopped) {
  OpenCounted();
  // Selections that begin inside a row and past it; the whole document.
  struct Range {
    uint32_t row0;
    int32_t col0;
    uint32_t row1;
    int32_t col1;
  };
  const Range ranges[] = {{0, 1, 150, 1}, {1, 4, 199, 2}, {0, 0, 0, 0}};
  for (const Range& range : ranges) {
    const int selectionMode = range.row1 != 0;
    if (selectionMode) SelectRange(instance, range.row0, range.col0, range.row1, range.col1);
    else CancelSelectionNow(instance);
    const TextStats whole = Count(selectionMode);
    // A message sent from another thread waits in the queue: the count stops after its
    // first hundred rows.
    HWND frame = instance->hwndFrame;
    HANDLE sender = CreateThread(nullptr, 0, [](void* w) -> DWORD {
      SendMessageW(static_cast<HWND>(w), WM_NULL, 0, 0);
      return 0;
    }, frame, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    for (int i = 0; i < 500 && !HIWORD(GetQueueStatus(QS_SENDMESSAGE)); ++i) Sleep(10);
    ASSERT_TRUE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)));
    TextStats stats = {instance, 0, 0, 0, 0, 0, 0, kDefaultCountRules};
    EXPECT_EQ(CountTextStats(instance, &stats, selectionMode, 1), 0) << range.row0;
    EXPECT_TRUE(instance->charCountResume.valid);
    EXPECT_EQ(instance->charCountResume.nextRow, range.row0 + 100);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);   // takes the sent message
    WaitForSingleObject(sender, 10000);
    CloseHandle(sender);
    // Other input may stop it again; each time it goes on from where it stood.
    int done = 0;
    for (int i = 0; i < 50 && !done; ++i) {
      done = CountTextStats(instance, &stats, selectionMode, 1);
      if (!done) Pump();
    }
    ASSERT_EQ(done, 1);
    EXPECT_EQ(Counters(stats), Counters(whole)) << "resumed at the start of row " << range.row0 + 100;
  }
  // An edit between the two halves of a count makes the next one start afresh.
  CancelSelectionNow(instance);
  instance->charCountResume = {1, 0, 0, instance->doc.store.lastRow, 0, 0x7FFFFFFF, 100, {1000, 1000, 0, 0, 0, 0}};
  MoveCaretTo(&instance->caret, 5, 0, PLACE_SCROLL);
  SendMessageW(instance->hwndClient, WM_CHAR, 'z', 1);
  TextStats after = {instance, 0, 0, 0, 0, 0, 0, kDefaultCountRules};
  ASSERT_EQ(CountTextStats(instance, &after, 0, 1), 1);
  EXPECT_EQ(after.halfWidth, kHalf + 1);
}

struct CountDialogSeen {
  std::string total, half, afterHalf;
};

TEST_F(BarsWindowCount, TheCountCommandShowsTheCountersAndStoresAChangedRule) {
  OpenCounted();
  // The dialog is modal: inside its loop it is read, half-width characters are made worth
  // a half and OK is pressed.
  CountDialogSeen seen;
  BoxScript script({BoxDo(
      [&](HWND dialog) {
        auto text = [&](int id) {
          char buffer[64] = "";
          GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
          return std::string(buffer);
        };
        seen.total = text(2061);
        seen.half = text(2081);
        CheckDlgButton(dialog, 2064, BST_UNCHECKED);
        CheckDlgButton(dialog, 2213, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2213, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2213)));
        seen.afterHalf = text(2061);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      },
      "read the counters, halve, OK", L"Count characters")});
  ExecuteCommand(instance, CMD_COUNT_CHARACTERS);
  script.Finish();
  ASSERT_TRUE(script.Done()) << script.Report();

  const int64_t sum = 2 * kFull + kHalf + 2 + 1 + 1 + 2 * kLineEnds;
  char grouped[32];
  GroupDigits(sum, grouped, sizeof grouped);
  EXPECT_EQ(seen.total, grouped);
  EXPECT_EQ(seen.half, std::to_string(kHalf));
  const int64_t halved = sum - kHalf + (kHalf + 1) / 2;
  EXPECT_EQ(seen.afterHalf, std::to_string(halved));
  EXPECT_EQ(CountRulesOf(instance) & 0xFFFFFF, 0x100131u);
  EXPECT_EQ(CountPart(SBI_FILE_CHARS), std::to_string(halved) + " chars") << "the status bar counts under the new rule";
  HKEY env = OpenSettingsKey("Env", 0);
  uint8_t stored[78] = {};
  ReadSettingBinary(env, "ExEnv2", stored, sizeof stored, nullptr);
  CloseSettingsKey(env);
  uint32_t word;
  memcpy(&word, stored + 10, 4);
  EXPECT_EQ(word & 0xFFFFFF, 0x100131u) << "and the rule is stored";

}

TEST_F(BarsWindow, TheHeadlineBarTakesTheTopOfTheTextAreaInRangeEdit) {
  Open(0, 0, 0);
  const RECT whole = TextRect();
  EXPECT_EQ(instance->headlineBar, nullptr);
  ExecuteCommand(instance, CMD_RANGE_EDIT_IN);
  ASSERT_NE(instance->headlineBar, nullptr);
  const RECT bar = InFrame(instance->hwndFrame, instance->headlineBar);
  EXPECT_EQ(bar.top, whole.top);
  EXPECT_EQ(TextRect().top, bar.bottom);
  HeadlineFacts facts;
  HeadlineFactsOf(instance, &facts);
  EXPECT_STREQ(HeadlineStateText(&facts), " [In Range-edit]");
  ExecuteCommand(instance, CMD_RANGE_EDIT_OUT);
  EXPECT_EQ(instance->headlineBar, nullptr);
  EXPECT_EQ(TextRect().top, whole.top);
  // The configuration's switch shows it without range edit; its close button switches it off.
  ExecuteCommand(instance, CMD_HEADLINE_BAR);
  ASSERT_NE(instance->headlineBar, nullptr);
  RECT client;
  GetClientRect(instance->headlineBar, &client);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  POINT close = {client.right - w / 2, client.bottom / 2};
  EXPECT_EQ(HeadlineBarHitTest(instance, close), HEADLINE_CLOSE);
  POINT previous = {client.right - 3 * w + w / 2, client.bottom / 2};
  EXPECT_EQ(HeadlineBarHitTest(instance, previous), HEADLINE_PREVIOUS);
  SendMessageW(instance->headlineBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(close.x, close.y));
  SendMessageW(instance->headlineBar, WM_LBUTTONUP, 0, MAKELPARAM(close.x, close.y));
  Pump();
  EXPECT_EQ(instance->headlineBar, nullptr);
  EXPECT_EQ(instance->config.live.fields.config.OutlineBar & 1, 0u);
}

TEST_F(BarsWindow, TheHeadlineBarsButtonsCarryTheTipsOfTheirCommands) {
  Open(0, 0, 0);
  ExecuteCommand(instance, CMD_HEADLINE_BAR);
  HWND bar = instance->headlineBar;
  ASSERT_NE(bar, nullptr);
  SetForegroundWindow(instance->hwndFrame);
  Pump();
  ASSERT_EQ(GetForegroundWindow(), instance->hwndFrame);
  RECT client;
  GetClientRect(bar, &client);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  const POINT previous = {client.right - 3 * w + w / 2, client.bottom / 2};
  SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(previous.x, previous.y));
  HWND tip = HeadlineBarTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3) << "range edit, previous, next; the close button has none";
  WCHAR text[256] = L"";
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  info.hwnd = bar;
  info.uId = HEADLINE_PREVIOUS;
  info.lpszText = text;
  ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(info.rect.left, client.right - 3 * w);
  EXPECT_EQ(info.rect.right, client.right - 2 * w);
  SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
  WCHAR name[128];
  MultiByteToWideChar(CP_ACP, 0, CommandNameText(instance->shared.link.helper, CMD_PREVIOUS_HEADLINE, 0), -1, name, 128);
  ASSERT_NE(name[0], 0);
  EXPECT_EQ(std::wstring(text).rfind(name, 0), 0u) << "the command's name first";
  // A second move keeps it; a resize tears it down, to be made again with new places.
  SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(previous.x, previous.y));
  EXPECT_EQ(HeadlineBarTipWindow(), tip);
  SendMessageW(bar, WM_SIZE, 0, 0);
  EXPECT_EQ(HeadlineBarTipWindow(), nullptr);
  EXPECT_FALSE(IsWindow(tip));
}

// What the view shows at its font's size: the caret's step over ten characters of the
// first line and from the first row to the second, in pixels.
struct ShownSize {
  int width, pitch;
  bool operator==(const ShownSize& o) const { return width == o.width && pitch == o.pitch; }
  // Bigger on the screen: wider or taller, and smaller in neither.
  bool Above(const ShownSize& o) const { return width >= o.width && pitch >= o.pitch && !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const ShownSize& s) { return out << s.width << "x" << s.pitch; }
ShownSize ShownFontSize(EditorInstance* instance) {
  auto at = [&](uint32_t row, int32_t col) {
    MoveCaretTo(&instance->caret, row, col, PLACE_SCROLL);
    const LRESULT pixel = SendMessageW(instance->hwndClient, WMX_QUERY_CARET_PIXEL, 0, 0);
    return POINT{static_cast<short>(LOWORD(pixel)), static_cast<short>(HIWORD(pixel))};
  };
  const POINT start = at(0, 0), ten = at(0, 10), below = at(1, 0);
  at(0, 0);
  return {ten.x - start.x, below.y - start.y};
}

// The zoom and the size steps show on the screen, not only in the numbers: the view is made
// at the logical height of the new size (a half point may round to the same pixels, a whole
// point does not at 96 dpi).
TEST_F(BarsWindow, TheFontSizePopupZoomsTheViewFontAndResets) {
  Open(1, 0, 0);
  ShowKinds({SBI_FONT_SIZE});
  Pump();
  const int configured = CurrentFontTenths();
  const ShownSize before = ShownFontSize(instance);
  ASSERT_GT(before.width, 0);
  ASSERT_GT(before.pitch, 0);
  const int part = StatusBarPartOfKind(instance, SBI_FONT_SIZE);
  ASSERT_GE(part, 0);
  StatusBarClick(instance, part, POINT{0, 0});
  HWND popup = FontSizePopupWindow();
  ASSERT_NE(popup, nullptr);
  HWND slider = FindWindowExW(popup, nullptr, TRACKBAR_CLASSW, nullptr);
  HWND reset = FindWindowExW(popup, nullptr, L"button", L"Reset");
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(reset, nullptr);
  // It stands on the item, its right edge at the item's.
  RECT item, shown;
  SendMessageW(instance->statusBar.status, SB_GETRECT, part, reinterpret_cast<LPARAM>(&item));
  MapWindowPoints(instance->statusBar.status, nullptr, reinterpret_cast<POINT*>(&item), 2);
  GetWindowRect(popup, &shown);
  EXPECT_EQ(shown.right, item.right);
  EXPECT_EQ(shown.bottom, item.top);
  const int scale = FontSliderScale(configured);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), FontSliderPosition(scale, configured));

  // A moved slider zooms the view font on the popup's next tick; the item follows.
  const int bigger = configured + 40;
  SendMessageW(slider, TBM_SETPOS, TRUE, FontSliderPosition(scale, bigger));
  SendMessageW(popup, WM_TIMER, 100, 0);
  EXPECT_EQ(CurrentFontTenths(), FontSliderTenths(scale, FontSliderPosition(scale, bigger)));
  EXPECT_EQ(instance->config.live.fields.config.more.FontPoint * 10 + instance->config.live.fields.config.more.FontDecimal,
            CurrentFontTenths())
      << "the view fonts were made again at that size";
  const ShownSize zoomed = ShownFontSize(instance);
  EXPECT_GT(zoomed.width, before.width) << "the zoomed text is no wider on the screen: " << zoomed;
  EXPECT_GT(zoomed.pitch, before.pitch) << "the zoomed rows are no taller: " << zoomed << " (was " << before << ")";
  // Reset gives back the configured size and puts the slider there.
  SendMessageW(popup, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(reset));
  EXPECT_EQ(CurrentFontTenths(), configured);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), FontSliderPosition(scale, configured));
  EXPECT_EQ(ShownFontSize(instance), before) << "the reset view shows another size";

  // A click on the item while it is open closes it and does not open it again; the next
  // click does. A key closes it too.
  StatusBarClick(instance, part, POINT{0, 0});
  EXPECT_EQ(FontSizePopupWindow(), nullptr);
  EXPECT_FALSE(IsWindow(popup));
  StatusBarClick(instance, part, POINT{0, 0});
  ASSERT_NE(FontSizePopupWindow(), nullptr);
  slider = FindWindowExW(FontSizePopupWindow(), nullptr, TRACKBAR_CLASSW, nullptr);
  SendMessageW(slider, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(FontSizePopupWindow(), nullptr);
  Pump();

  // The size steps of the menu: two steps (a whole point) up or down show, none shows the
  // other way, and back at the configured size the view shows what it showed at first.
  auto step = [&](UINT command) {
    SendMessageW(instance->hwndFrame, WM_COMMAND, command, 0);
    return ShownFontSize(instance);
  };
  const ShownSize up = step(CMD_BIG_FONT);
  EXPECT_TRUE(up == before || up.Above(before)) << "a step up shows " << up << " (was " << before << ")";
  const ShownSize up2 = step(CMD_BIG_FONT);
  EXPECT_TRUE(up2.Above(before)) << "two steps up show " << up2 << " (was " << before << ")";
  step(CMD_SMALL_FONT);
  EXPECT_EQ(step(CMD_SMALL_FONT), before) << "two steps down show another size than the first";
  EXPECT_EQ(CurrentFontTenths(), configured);
  const ShownSize down = step(CMD_SMALL_FONT);
  EXPECT_TRUE(down == before || before.Above(down)) << "a step down shows " << down << " (was " << before << ")";
  const ShownSize down2 = step(CMD_SMALL_FONT);
  EXPECT_TRUE(before.Above(down2)) << "two steps down show " << down2 << " (was " << before << ")";
  step(CMD_BIG_FONT);
  EXPECT_EQ(step(CMD_BIG_FONT), before);
  EXPECT_EQ(CurrentFontTenths(), configured);
  Pump();
}

// The taskbar picture of a tabbed window. A picture's pixels, 0x00RRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Takes the bitmap's pixels and deletes it.
Picture PixelsOf(HBITMAP bitmap) {
  Picture p;
  DIBSECTION dib = {};
  if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return p;
  p.width = dib.dsBm.bmWidth;
  p.height = dib.dsBm.bmHeight;
  const uint32_t* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
  p.pixels.assign(bits, bits + static_cast<size_t>(p.width) * p.height);
  DeleteObject(bitmap);
  return p;
}

// What paint draws on a DC of the size, as pixels.
template <typename Paint>
Picture Painted(int width, int height, Paint paint) {
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  paint(dc);
  GdiFlush();
  SelectObject(dc, old);
  DeleteDC(dc);
  return PixelsOf(bitmap);
}

// The view values the picture borrows, to see they come back.
std::vector<int> ViewSizeOf(const ViewDrawState& v) {
  const ViewGeometry& g = v.geometry;
  return {v.lineNumberWidth, v.leftMargin,    v.extraLeftMargin, v.rightLimit,     v.textRight,      v.clientWidth,
          v.clientHeight,    v.originBaseY,   g.textAreaWidth,   g.textAreaHeight, g.visibleRows,    g.visibleColumns,
          g.textAreaTop,     g.textExtent};
}

TEST_F(BarsWindow, TheTaskbarPictureIsTheTextUnderTheHeadlineBarAndLeavesTheViewAlone) {
  Open(0, 0, 0);
  ViewDrawState& view = instance->view;
  if (view.rulerHeight > 0) ExecuteCommand(instance, CMD_RULER);
  if (!instance->config.live.fields.config.more.ShowLineNo) ExecuteCommand(instance, CMD_LINE_NUMBERS);
  ExecuteCommand(instance, CMD_RANGE_EDIT_IN);
  Pump();
  const int bar = HeadlineBarHeight(instance);
  ASSERT_GT(bar, 0);
  ASSERT_GT(view.lineNumberWidth, 0);
  ASSERT_EQ(view.rulerHeight, 0);
  const std::vector<int> before = ViewSizeOf(view);
  RECT client;
  GetClientRect(instance->hwndClient, &client);

  // The live preview: inside a 2-px frame, the bar as it paints itself, then the text
  // window's own picture with its line numbers, cut at the preview's size.
  const int pw = 300, ph = 200;
  const Picture preview = PixelsOf(DrawTaskbarPicture(instance, instance->hwndFrame, 0, pw, ph));
  ASSERT_EQ(preview.width, pw);
  EXPECT_EQ(ViewSizeOf(view), before);
  const Picture barPaint = Painted(pw - 4, bar, [&](HDC dc) { PaintHeadlineBar(instance, dc, pw - 4, bar); });
  const Picture own = Painted(client.right, client.bottom, [&](HDC dc) {
    // On the background the window's erase leaves, as the picture's bitmap starts.
    HBRUSH back = CreateSolidBrush(TextBackgroundColor(instance));
    FillRect(dc, &client, back);
    DeleteObject(back);
    PaintTextWindow(instance, dc, &client);
  });
  int barDiffers = 0, textDiffers = 0;
  for (int y = 0; y < bar; ++y)
    for (int x = 0; x < pw - 4; ++x) barDiffers += preview.At(x + 2, y + 2) != barPaint.At(x, y);
  const int textWidth = pw - 4 - 8;  // short of the right edge, where the narrower view cuts its rows
  ASSERT_LT(textWidth, client.right);
  for (int y = 0; y < ph - 4 - bar; ++y)
    for (int x = 0; x < textWidth; ++x) textDiffers += preview.At(x + 2, y + 2 + bar) != own.At(x, y);
  EXPECT_EQ(barDiffers, 0);
  EXPECT_EQ(textDiffers, 0);
  EXPECT_EQ(preview.At(0, ph / 2), Rgb(GetSysColor(COLOR_BTNSHADOW))) << "the sunken edge";

  // The thumbnail leaves the line numbers out: it is the same whether the window shows
  // them or not; the bar's strip stands above the text.
  const int tw = 240, th = 160;
  const Picture withNumbers = PixelsOf(DrawTaskbarPicture(instance, instance->hwndFrame, 1, tw, th));
  ASSERT_EQ(withNumbers.width, tw);
  EXPECT_EQ(ViewSizeOf(view), before);
  ExecuteCommand(instance, CMD_LINE_NUMBERS);
  Pump();
  ASSERT_EQ(view.lineNumberWidth, 0);
  const Picture without = PixelsOf(DrawTaskbarPicture(instance, instance->hwndFrame, 1, tw, th));
  EXPECT_TRUE(withNumbers.pixels == without.pixels);
  const uint32_t back = Rgb(TextBackgroundColor(instance));
  EXPECT_EQ(without.At(tw - 40, bar / 4), barPaint.At(2 * (tw - 40), bar / 2)) << "the bar's strip";
  EXPECT_EQ(without.At(tw - 40, (bar + 2) / 2 + 2), back) << "the text area below it";
  int ink = 0;
  for (int x = 0; x < tw / 2; ++x) ink += without.At(x, (bar + 2) / 2 + 4) != back;
  EXPECT_GT(ink, 0) << "the first row's text";
}

}  // namespace

// A compare's marks bring the headline bar's compare section: " Next " and " Previous "
// walk the marks, the key macro keeps the walk as its statement, and the close box takes
// the marks and the section away.
TEST_F(BarsWindow, TheHeadlineBarsCompareSectionWalksTheMarksAndClosesThem) {
  Open(0, 0, 0);
  const RECT whole = TextRect();
  TextView* v = &instance->caret;
  MoveCaretTo(v, 0, 0, PLACE_JUMP);
  ResetCompareMarks(instance);
  ASSERT_EQ(1u, MarkCompareRange(v, 10, 1, 2, 3, 1));
  ASSERT_EQ(2u, MarkCompareRange(v, 20, 2, 0, 0, 0));
  // A partner that is no editor window: nobody follows, and the first walk forgets it.
  HWND partner = CreateWindowW(L"static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  instance->compare.partner = partner;
  InvalidateHeadlineBar(instance, HEADLINE_COMPARE_DISPLAY);
  Pump();
  HWND bar = instance->headlineBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(TextRect().top, whole.top);
  HeadlineFacts facts;
  HeadlineFactsOf(instance, &facts);
  EXPECT_EQ(facts.compare, 1);
  RECT client;
  GetClientRect(bar, &client);
  HDC dc = GetDC(bar);
  HGDIOBJ old = SelectObject(dc, HeadlineBarFont(instance));
  HeadlineCompareSection section;
  LayOutCompareSection(dc, 4, client.bottom, &section);
  SelectObject(dc, old);
  ReleaseDC(bar, dc);
  auto middle = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  auto click = [&](const RECT& r) {
    const POINT p = middle(r);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  };
  EXPECT_EQ(HeadlineBarHitTest(instance, middle(section.close)), HEADLINE_COMPARE_CLOSE);
  EXPECT_EQ(HeadlineBarHitTest(instance, middle(section.previous)), HEADLINE_COMPARE_PREVIOUS);
  EXPECT_EQ(HeadlineBarHitTest(instance, middle(section.next)), HEADLINE_COMPARE_NEXT);

  ExecuteCommand(instance, CMD_RECORD);
  const KEYMACRO_BUFFER& keys = instance->shared.link.view->keyMacro;
  const int before = keys.length;
  click(section.next);
  EXPECT_EQ(v->nRow, 10u);
  EXPECT_EQ(v->nCol, 2) << "the mark leaves out the common beginning";
  click(section.next);
  EXPECT_EQ(v->nRow, 20u);
  click(section.previous);
  EXPECT_EQ(v->nRow, 10u);
  ExecuteCommand(instance, CMD_RECORD);
  // nextcompfile 1, the number as its 64-bit token: a replay walks the marks again.
  const uint8_t next1[] = {176, 0x5B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_GE(keys.length, before + 36);
  EXPECT_EQ(memcmp(keys.code + before, next1, sizeof next1), 0);
  EXPECT_EQ(keys.code[before + 24], 177) << "previous compare is prevcompfile";

  click(section.close);
  EXPECT_EQ(instance->headlineBar, nullptr);
  EXPECT_EQ(TextRect().top, whole.top);
  EXPECT_EQ(HasCompareMarks(v), 0);
  // Without marks and without a partner, next compare has nothing to do.
  EXPECT_EQ(instance->compare.partner, nullptr);
  ExecuteCommand(instance, CMD_NEXT_COMPARE);
  EXPECT_EQ(v->nRow, 10u);
  DestroyWindow(partner);
}

// The pick dialogs on the window table of the test's block: the compare form lists the
// other windows (a digit picks one, the last row stands for opening a file, the check
// boxes store the compare options), the window list all of them with the own one chosen.
struct BarsWindowPick : BarsWindow {
  HWND others[3] = {};
  void FillWindowTable() {
    TarnwickShareMem2ex* view = instance->shared.link.view;
    const char* titles[4] = {"own window", "first other", "second other", "third other"};
    for (int i = 0; i < 4; ++i) {
      HWND frame = i == 0 ? instance->hwndFrame
                          : (others[i - 1] = CreateWindowW(L"static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                                          nullptr, nullptr));
      view->windows[i].frame = reinterpret_cast<uintptr_t>(frame);
      snprintf(view->windows[i].windowTitle, sizeof view->windows[i].windowTitle, "%s", titles[i]);
    }
    view->windowCount = 4;
  }
  void TearDown() override {
    for (HWND w : others)
      if (w) DestroyWindow(w);
    BarsWindow::TearDown();
  }
  // Runs the dialog here with `act` driving it inside its loop; the dialog's result.
  INT_PTR Run(int templateId, int mode, const std::function<void(HWND dialog, HWND list)>& act) {
    BoxScript script({BoxDo([&](HWND dialog) { act(dialog, GetDlgItem(dialog, 187)); }, "act on the pick dialog")});
    PickDialogRequest request = {instance, mode};
    const INT_PTR result =
        AppDialogBoxParam(instance, templateId, WindowListDlgProc, reinterpret_cast<LPARAM>(&request));
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
    return result;
  }
};

TEST_F(BarsWindowPick, ADigitPicksAWindowButNeverTheEmptyRow) {
  Open(0, 0, 0);
  FillWindowTable();
  LRESULT rows = 0;
  const INT_PTR third = Run(PICK_DIALOG_COMPARE, PICK_COMPARE_ALWAYS, [&](HWND dialog, HWND list) {
    rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    SendMessageW(dialog, WM_MENUCHAR, MAKEWPARAM('3', MF_POPUP), 0);
  });
  EXPECT_EQ(rows, 4) << "the three others and the empty row";
  EXPECT_EQ(reinterpret_cast<HWND>(third), others[2]);
  LRESULT chosen = -1, afterDigit = -1, afterLastDigit = -1;
  const INT_PTR cancelled = Run(PICK_DIALOG_WINDOW_LIST, PICK_WINDOW_LIST, [&](HWND dialog, HWND list) {
    rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    chosen = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(list, WM_CHAR, '2', 0);
    afterDigit = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(list, WM_CHAR, '5', 0);   // the empty row is never picked by its digit
    afterLastDigit = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(cancelled, PICK_CANCELLED);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(chosen, 0) << "the own window is chosen at first";
  EXPECT_EQ(afterDigit, 1);
  EXPECT_EQ(afterLastDigit, 1);
}

// OK on the last, empty row asks for another file; the options changed are stored first.
TEST_F(BarsWindowPick, TheLastRowOpensAFileAndTheCompareOptionsAreStored) {
  Open(0, 0, 0);
  FillWindowTable();
  Env().Compfile[0] = 0;   // blanks count
  Env().Compfile[4] = 1;   // colour marks
  BOOL detailWhileMarks = FALSE, nullLinesWhileMarks = TRUE, detailAfter = TRUE, nullLinesAfter = FALSE;
  const INT_PTR open = Run(PICK_DIALOG_COMPARE, PICK_COMPARE_ALWAYS, [&](HWND dialog, HWND list) {
    detailWhileMarks = IsWindowEnabled(GetDlgItem(dialog, 2123));
    nullLinesWhileMarks = IsWindowEnabled(GetDlgItem(dialog, 1824));
    SendMessageW(GetDlgItem(dialog, 1505), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(dialog, 2109), BM_CLICK, 0, 0);
    detailAfter = IsWindowEnabled(GetDlgItem(dialog, 2123));
    nullLinesAfter = IsWindowEnabled(GetDlgItem(dialog, 1824));
    SendMessageW(list, LB_SETCURSEL, 3, 0);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(open, PICK_OPEN_FILE);
  EXPECT_TRUE(detailWhileMarks);
  EXPECT_FALSE(nullLinesWhileMarks) << "empty lines always count in a colourful compare";
  EXPECT_FALSE(detailAfter);
  EXPECT_TRUE(nullLinesAfter);
  EXPECT_EQ(Env().Compfile[0], 1);
  EXPECT_EQ(Env().Compfile[4], 0);
  HKEY key = OpenSettingsKey("Env", 0);
  const DWORD stored = QuerySettingDword(key, "Compfile", 0);
  CloseSettingsKey(key);
  EXPECT_EQ(stored & 0x22u, 0x22u) << "blanks ignored (bit 1), plain compare (bit 5)";
}

// --- the headline bar's marker section and the pane toggle ------------------------------------

namespace {

// A popup menu the window tracks is read and answered from inside its loop: its items
// as shown, its default item, then a key for an item (0: the menu is closed).
struct SeenMenu {
  std::vector<std::string> texts;
  std::vector<UINT> states;
  int defaultPosition = -1;
  bool seen = false;
};
SeenMenu g_seenMenu;
WPARAM g_menuAnswer = 0;

void CALLBACK ReadAndAnswerMenu(HWND window, UINT, UINT_PTR id, DWORD) {
  HWND menuWindow = VisibleThreadWindow(GetCurrentThreadId(), L"#32768");
  HMENU menu = menuWindow ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
  if (!menu) return;  // not up yet: the next tick looks again
  KillTimer(window, id);
  g_seenMenu = {};
  g_seenMenu.seen = true;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    g_seenMenu.texts.push_back(text);
    g_seenMenu.states.push_back(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
  }
  g_seenMenu.defaultPosition = static_cast<int>(GetMenuDefaultItem(menu, TRUE, 0));
  if (!g_menuAnswer) {
    EndMenu();
    return;
  }
  PostMessageW(menuWindow, WM_KEYDOWN, g_menuAnswer, 0);
  PostMessageW(menuWindow, WM_CHAR, g_menuAnswer | 0x20, 0);
}

struct BarsWindowMarkers : BarsWindow {
  SEARCH_STATE* Search() { return WindowSearch(instance); }
  // "Color marker all found" for the text, as the command makes it.
  void MarkAll(const wchar_t* text) {
    uint16_t* shared = instance->shared.link.view->searchW;
    const size_t n = wcslen(text);
    for (size_t i = 0; i <= n; ++i) shared[i] = static_cast<uint16_t>(text[i]);
    SEARCH_STATE* st = Search();
    ASSERT_NE(st, nullptr);
    ColorMarkAllFound(st, 0, 0, 0, 11, 0, 0);
    Pump();
  }
  HeadlineMarkerSection Section() {
    HWND bar = instance->headlineBar;
    RECT client;
    GetClientRect(bar, &client);
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, HeadlineBarFont(instance));
    HeadlineMarkerSection section;
    LayOutMarkerSection(dc, 4, client.right - 4 * GetSystemMetrics(SM_CXVSCROLL), client.bottom, Search()->markers,
                        MarkerUpDownButtons(), 932, &section);
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    return section;
  }
  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void Click(const RECT& r) {
    const POINT p = Middle(r);
    SendMessageW(instance->headlineBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(instance->headlineBar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  // The message goes to the bar while a timer reads the menu it opens and answers it.
  void WithMenu(WPARAM answer, UINT message, POINT p) {
    g_seenMenu = {};
    g_menuAnswer = answer;
    SetTimer(instance->hwndFrame, 77, 30, ReadAndAnswerMenu);
    if (message == WM_LBUTTONUP) SendMessageW(instance->headlineBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(instance->headlineBar, message, 0, MAKELPARAM(p.x, p.y));
    KillTimer(instance->hwndFrame, 77);
    Pump();
  }
  uint32_t Row() { return instance->caret.nRow; }
};

}  // namespace

TEST_F(BarsWindowMarkers, TheMarkingsShowOnTheBarAndItsButtonsWalkThem) {
  Open(0, 0, 0);
  ExecuteCommand(instance, CMD_HEADLINE_BAR);
  HWND bar = instance->headlineBar;
  ASSERT_NE(bar, nullptr);
  HeadlineFacts facts;
  HeadlineFactsOf(instance, &facts);
  EXPECT_EQ(facts.markers, 0);
  MarkAll(L"line 4");      // rows 4 and 40-49
  MarkAll(L"line 7 of");   // row 7
  ASSERT_EQ(Search()->markers->count, 2);
  HeadlineFactsOf(instance, &facts);
  ASSERT_EQ(facts.markers, 1) << "a marking turns the section on";
  HeadlineMarkerSection s = Section();
  ASSERT_EQ(s.items, 2);
  const FINDMARKER_INFO* records = Search()->markers->records;
  struct {
    RECT place;
    int code;
  } hits[] = {{s.close, HEADLINE_MARKERS_CLOSE},       {s.previous, HEADLINE_MARKERS_PREVIOUS},
              {s.next, HEADLINE_MARKERS_NEXT},         {records[0].labelRect, HEADLINE_MARKER_LABEL},
              {records[1].labelRect, HEADLINE_MARKER_LABEL + 1}};
  for (const auto& hit : hits) EXPECT_EQ(HeadlineBarHitTest(instance, Middle(hit.place)), hit.code);
  EXPECT_LT(records[0].labelRect.right, records[1].labelRect.left) << "labels in list order";
  EXPECT_TRUE(IsRectEmpty(&records[0].upRect)) << "no buttons of its own while the switch is off";

  // The section's buttons walk every marking's markers.
  MoveCaretTo(&instance->caret, 0, 0, PLACE_JUMP);
  for (uint32_t want : {4u, 7u, 40u}) {
    Click(s.next);
    EXPECT_EQ(Row(), want);
  }
  Click(s.previous);
  EXPECT_EQ(Row(), 7u);

  // The tips of the section: the marker close box, previous and next carry theirs.
  SetForegroundWindow(instance->hwndFrame);
  Pump();
  if (GetForegroundWindow() == instance->hwndFrame) {
    const POINT over = Middle(s.next);
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
    HWND tip = HeadlineBarTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 6);
    SendMessageW(bar, WM_SIZE, 0, 0);
  }

  // The section's menu switches each marking's own up and down buttons on.
  WithMenu('H', WM_RBUTTONUP, Middle(s.close));
  ASSERT_TRUE(g_seenMenu.seen);
  EXPECT_EQ(g_seenMenu.texts, (std::vector<std::string>{"Clear &all", "", "&List...", "", "S&how each up/down button",
                                                         "&Setting..."}));
  EXPECT_EQ(MarkerUpDownButtons(), 1);
  s = Section();
  ASSERT_FALSE(IsRectEmpty(&records[0].upRect));
  EXPECT_EQ(HeadlineBarHitTest(instance, Middle(records[0].downRect)), HEADLINE_MARKER_DOWN);
  EXPECT_EQ(HeadlineBarHitTest(instance, Middle(records[1].upRect)), HEADLINE_MARKER_UP + 1);
  Click(records[0].downRect);   // from row 7: the next of "line 4"
  EXPECT_EQ(Row(), 40u);
  Click(records[1].upRect);     // back to the only "line 7 of"
  EXPECT_EQ(Row(), 7u);
  Click(records[0].upRect);
  EXPECT_EQ(Row(), 4u);

  // A label's menu; its Clear takes that marking and its markers away.
  const uint32_t firstId = records[0].id;
  WithMenu('C', WM_LBUTTONUP, Middle(records[0].labelRect));
  ASSERT_TRUE(g_seenMenu.seen);
  EXPECT_EQ(g_seenMenu.texts,
            (std::vector<std::string>{"&Clear", "", "&Find...", "&Apply to find", " R&etry coloring", "&List...", "",
                                      "S&how each up/down button", "", "&Setting..."}));
  EXPECT_TRUE(g_seenMenu.states[7] & MF_CHECKED) << "the up/down switch is on";
  const DWORD closed = GetTickCount();
  ASSERT_EQ(Search()->markers->count, 1);
  EXPECT_NE(Search()->markers->records[0].id, firstId);
  const ColorMarkerList* layer = MarkerLayerList(instance->view.text, FOUND_ALL_LAYER, 0);
  ASSERT_NE(layer, nullptr);
  for (int i = 0; i < layer->count; ++i) EXPECT_NE(layer->entries[i].user, firstId);
  // The press that closed the label's menu opens nothing again.
  s = Section();
  const POINT label = Middle(Search()->markers->records[0].labelRect);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.x, label.y));
  if (GetTickCount() - closed < 250) {
    EXPECT_NE(GetCapture(), bar) << "the press right after the menu closed";
  }
  SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(label.x, label.y));
  Pump();

  // The close box ends the section and every marking; the bar stays with its setting.
  RunMarkerMenuChoice(instance, -1, MARKER_MENU_UP_DOWN);
  EXPECT_EQ(MarkerUpDownButtons(), 0);
  MarkAll(L"line 4");
  s = Section();
  Click(s.close);
  EXPECT_EQ(Search()->markers, nullptr);
  EXPECT_EQ(instance->headlineMarkersOn, 0);
  HeadlineFactsOf(instance, &facts);
  EXPECT_EQ(facts.markers, 0);
  EXPECT_NE(instance->headlineBar, nullptr);
}

// The toggle above the vertical bar under the real mouse: the button is drawn pushed only
// while it is held over it, and its command runs on a release inside it.
TEST_F(BarsWindow, ThePaneToggleActsOnAReleaseInsideItAndIsPushedWhileHeld) {
  Env().VertScroll = 1;
  Open(0, 0, 0);
  ASSERT_EQ(instance->config.live.fields.config.OutlineBar & 1, 0u);
  ASSERT_EQ(instance->config.live.fields.config.Outline, 0);
  HWND toggle = instance->frameLimits.toggleButton;
  ASSERT_NE(toggle, nullptr);
  RECT client;
  GetClientRect(toggle, &client);
  ASSERT_EQ(client.bottom, 20) << "two buttons while both are off";
  EXPECT_EQ(PaneToggleHitTest(toggle, POINT{client.right / 2, 4}), PANE_TOGGLE_HEADLINE);
  EXPECT_EQ(PaneToggleHitTest(toggle, POINT{client.right / 2, 15}), PANE_TOGGLE_OUTLINE);
  SetWindowPos(instance->hwndFrame, HWND_TOP, 0, 0, 720, 520, SWP_SHOWWINDOW);
  SetForegroundWindow(instance->hwndFrame);
  auto pumpUntil = [&](auto done) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < 20000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      Pump();
    }
    return done();
  };
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == instance->hwndFrame; }));
  auto picture = [&] {
    return Painted(client.right, client.bottom, [&](HDC dc) { PaintPaneToggle(toggle, dc); });
  };
  auto differs = [&](const Picture& a, const Picture& b, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < client.right; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  };
  const Picture released = picture();
  POINT upper = {client.right / 2, 5}, away = {client.right / 2, 200};
  ClientToScreen(toggle, &upper);
  ClientToScreen(toggle, &away);
  auto cursorAt = [](POINT p) {
    return [p] {
      POINT now;
      GetCursorPos(&now);
      return now.x == p.x && now.y == p.y;
    };
  };

  // Held, then dragged off and let go outside: pushed only while over it, and nothing runs.
  SendMouseInput(0, upper);
  ASSERT_TRUE(pumpUntil(cursorAt(upper)));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, upper);
  ASSERT_TRUE(pumpUntil([&] { return GetCapture() == toggle; }));
  const Picture held = picture();
  EXPECT_GT(differs(held, released, 0, 10), 0) << "the upper button is drawn pushed";
  EXPECT_EQ(differs(held, released, 10, 20), 0) << "the lower one is not";
  SendMouseInput(0, away);
  ASSERT_TRUE(pumpUntil(cursorAt(away)));
  EXPECT_EQ(differs(picture(), released, 0, 20), 0) << "off the button it is drawn up";
  SendMouseInput(MOUSEEVENTF_LEFTUP, away);
  ASSERT_TRUE(pumpUntil([&] { return GetCapture() == nullptr; }));
  Pump();
  EXPECT_EQ(instance->headlineBar, nullptr);
  EXPECT_EQ(instance->config.live.fields.config.OutlineBar & 1, 0u);

  // Pressed and released on it: the headline bar comes; the toggle is then one button
  // for the outline pane.
  SendMouseInput(0, upper);
  ASSERT_TRUE(pumpUntil(cursorAt(upper)));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, upper);
  ASSERT_TRUE(pumpUntil([&] { return GetCapture() == toggle; }));
  EXPECT_EQ(instance->headlineBar, nullptr) << "nothing runs on the press";
  SendMouseInput(MOUSEEVENTF_LEFTUP, upper);
  ASSERT_TRUE(pumpUntil([&] { return instance->headlineBar != nullptr; }));
  EXPECT_EQ(instance->config.live.fields.config.OutlineBar & 1, 1u);
  ASSERT_EQ(instance->frameLimits.toggleButton, toggle);
  GetClientRect(toggle, &client);
  EXPECT_EQ(client.bottom, 10);
  EXPECT_EQ(PaneToggleHitTest(toggle, POINT{client.right / 2, 5}), PANE_TOGGLE_OUTLINE);

  // Its tip names the pane that is off, over the whole window.
  SendMouseInput(0, away);
  ASSERT_TRUE(pumpUntil(cursorAt(away)));
  SendMessageW(toggle, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, 5));
  HWND tip = PaneToggleTipWindow();
  ASSERT_NE(tip, nullptr);
  ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  WCHAR text[64] = L"";
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  info.hwnd = toggle;
  info.uId = PANE_TOGGLE_OUTLINE;
  info.lpszText = text;
  ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(info.rect.bottom, client.bottom);
  SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(std::wstring(text), L"Outline pane");

  // Its right button opens the outline menu with the pane's item as the default.
  g_seenMenu = {};
  g_menuAnswer = 0;
  SetTimer(instance->hwndFrame, 77, 30, ReadAndAnswerMenu);
  SendMessageW(toggle, WM_RBUTTONUP, 0, MAKELPARAM(client.right / 2, 5));
  KillTimer(instance->hwndFrame, 77);
  ASSERT_TRUE(g_seenMenu.seen);
  ASSERT_GE(g_seenMenu.texts.size(), 2u);
  EXPECT_EQ(g_seenMenu.texts[0], "Outline pane");
  EXPECT_EQ(g_seenMenu.texts[1], "Headline bar");
  EXPECT_TRUE(g_seenMenu.states[1] & MF_CHECKED);
  EXPECT_EQ(g_seenMenu.defaultPosition, 0);
}

// A start-up macro's text for the headline bar (title with place 2, kept after the run) is
// what the bar paints in place of the caret's headline.
class MacroHeadline : public OnScreenEditor {
 protected:
  std::string DocumentText() override { return "[alpha]\r\na=1\r\n"; }
  const char* DocumentName() override { return "tw-macro-headline.ini"; }
  std::wstring StartOptions() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    macro_ = std::string(folder) + "tw-macro-headline.mac";
    const char body[] = "title \"Macro headline\", 2;\r\ntitle -1, 2;\r\n";
    HANDLE file = CreateFileA(macro_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, body, sizeof body - 1, &written, nullptr);
    CloseHandle(file);
    return L"/x\"" + std::wstring(macro_.begin(), macro_.end()) + L"\" ";
  }
  // The headline bar on in the configuration the document runs under, put back after.
  void Configure() override {
    HKEY key = OpenSettingsKey("Default", 1);
    keptPresent_ = RegistryApi.QueryValueEx(key, "OutlineBar", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    kept_ = ReadSettingDword(key, "OutlineBar", 0);
    WriteSettingDword(key, "OutlineBar", kept_ | 1);
    CloseSettingsKey(key);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Default", 1);
    if (keptPresent_) WriteSettingDword(key, "OutlineBar", kept_);
    else RegistryApi.DeleteValue(key, "OutlineBar");
    CloseSettingsKey(key);
    DeleteFileA(macro_.c_str());
  }
  std::string Headline() {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadHeadline", nullptr) != 1)
      return "(probe failed)";
    std::string narrow;
    for (LONG i = 0; i < block_->headlineUnits && i < 300; ++i) narrow += static_cast<char>(block_->headline[i]);
    return narrow;
  }
  std::string macro_;
  DWORD kept_ = 0;
  bool keptPresent_ = false;
};

TEST_F(MacroHeadline, AMacrosHeadlineTitleStandsOnTheBar) {
  std::string seen;
  const DWORD start = GetTickCount();
  while ((seen = Headline()) != "Macro headline" && GetTickCount() - start < kWaitMs) Settle();
  EXPECT_EQ(seen, "Macro headline");
  EXPECT_NE(FindWindowExW(frame_, nullptr, L"Static", nullptr), nullptr) << "no headline bar";
}
