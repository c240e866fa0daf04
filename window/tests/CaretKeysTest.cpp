// The caret keys of a real editor: keys typed on the keyboard reach the program through
// the display server, and the caret is read back where the window itself says it stands
// (its caret-pixel query), as a screen row and a column of the fixed-pitch text.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "shell/MouseState.h"
#include "platform/EnvSwitchBits.h"
#include "config/SettingsAccessors.h"
#include "platform/RegistryTable.h"
#include "window/tests/KeyInput.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/OtherProcessScreen.h"

namespace {

constexpr int kLines = 400;

// Every line "line0001 alpha beta": words start at columns 0, 9 and 15; 19 columns long.
std::string LineText(int n) {
  char text[64];
  snprintf(text, sizeof text, "line%04d alpha beta", n);
  return text;
}

struct Cell {
  int row, column;
  bool operator==(const Cell& o) const { return row == o.row && column == o.column; }
};

std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << "(" << c.row << "," << c.column << ")"; }

class CaretKeys : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-caret-keys.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= kLines; ++i) text += LineText(i) + "\r\n";
    return text;
  }
  void SetUp() override {
    OnScreenEditor::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(pitch_, 0);
    ASSERT_GT(width_, 0);
    RECT client;
    GetClientRect(text_, &client);
    pageRows_ = (client.bottom - origin_.y) / pitch_;
    ASSERT_GT(pageRows_, 4);
  }
  Cell CaretCell() {
    const POINT p = Caret();
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return Cell{floorDiv(p.y - origin_.y, pitch_), floorDiv(p.x - origin_.x, width_)};
  }
  // Typed keys arrive through the display server some time after SendInput returns:
  // wait until the caret shows what is expected (or the bound of SettleUntil passes).
  Cell CaretAfter(const Cell& want) {
    Cell now = CaretCell();
    SettleUntil([&] { return (now = CaretCell()) == want; });
    return now;
  }
  // Waits the same way until the caret's cell satisfies done.
  template <typename Done>
  Cell CaretWhen(Done done) {
    Cell now = CaretCell();
    SettleUntil([&] { return done(now = CaretCell()); });
    return now;
  }
  // The text of the caret's line, read through the probe from a selection of it (the
  // selection then ends; the caret stays on the line).
  std::string CaretLine() {
    Press({}, VK_HOME);
    Press({VK_SHIFT}, VK_END);
    std::string text;
    SettleUntil([&] {
      if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1) return false;
      text.clear();
      for (LONG i = 0; i < block_->selectionUnits && i < 64; ++i) text += static_cast<char>(block_->selection[i]);
      return text.size() == LineText(1).size();
    });
    Press({}, VK_HOME);
    return text;
  }
  bool TimerLive(UINT id) {
    for (UINT t : Timers())
      if (t == id) return true;
    return false;
  }

  int pageRows_ = 0;
};

// Arrows, Home/End, Ctrl+arrows and Ctrl+Home/End as typed: each step from where the
// one before left the caret.
TEST_F(CaretKeys, TypedKeysMoveTheCaretByTheStepRules) {
  struct Step {
    std::initializer_list<WORD> held;
    WORD key;
    Cell want;
    const char* what;
  } steps[] = {
      {{}, VK_RIGHT, {0, 1}, "right"},
      {{}, VK_RIGHT, {0, 2}, "right again"},
      {{}, VK_DOWN, {1, 2}, "down keeps the column"},
      {{}, VK_END, {1, 19}, "End: after the line's last character"},
      {{}, VK_LEFT, {1, 18}, "left"},
      {{}, VK_HOME, {1, 0}, "Home"},
      {{VK_CONTROL}, VK_RIGHT, {1, 9}, "Ctrl+Right: the next word"},
      {{VK_CONTROL}, VK_RIGHT, {1, 15}, "Ctrl+Right: the last word"},
      {{VK_CONTROL}, VK_LEFT, {1, 9}, "Ctrl+Left: back to the word's start"},
      {{}, VK_UP, {0, 9}, "up keeps the column"},
      {{}, VK_LEFT, {0, 8}, "left"},
  };
  for (const Step& s : steps) {
    Press(s.held, s.key);
    EXPECT_EQ(s.want, CaretAfter(s.want)) << s.what;
  }
  // Ctrl+End: the start of the row after the last line end (the text's end), on a screen
  // row of the window.
  Press({VK_CONTROL}, VK_END);
  const Cell end = CaretWhen([](const Cell& c) { return c.row >= 2; });
  EXPECT_EQ(0, end.column);
  EXPECT_GE(end.row, 2);
  EXPECT_LT(end.row, pageRows_ + 1);
  Press({VK_CONTROL}, VK_HOME);
  EXPECT_EQ((Cell{0, 0}), CaretAfter(Cell{0, 0})) << "Ctrl+Home";
}

// A page key moves the caret with the page: it stays on the window, on the column it had.
// The view moves a page less one row, so the line the window showed last is its first
// now, and the caret (on the first row, no scroll margin being set) stands on it. The
// line is read from the selection, not from the caret query, which answers row 0 also
// when it times out.
TEST_F(CaretKeys, PageKeysCarryTheCaretAlong) {
  SendMessageW(frame_, WM_COMMAND, CMD_TO_SCREEN_BOTTOM, 0);
  const std::string last = CaretLine();
  ASSERT_EQ(0u, last.find("line00")) << "the screen's last line: " << last;
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  Press({}, VK_RIGHT);
  ASSERT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  Press({}, VK_NEXT);
  EXPECT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  EXPECT_EQ(last, CaretLine()) << "page down from the first row";
  EXPECT_FALSE(TimerLive(TIMER_EVENT_CURSOR)) << "no cursor-moved event macro is set";
}

// "DontMoveCur": the page scrolls while the caret stays on its text, above the window
// now; the next caret key brings the view back to it.
class CaretKeysDontMoveCur : public CaretKeys {
 protected:
  void Configure() override { SetDontMoveCur(1); }
  void Unconfigure() override { SetDontMoveCur(0); }
  static void SetDontMoveCur(DWORD on) {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "DontMoveCur", on);
    CloseSettingsKey(key);
  }
};

TEST_F(CaretKeysDontMoveCur, PageKeysScrollPastTheCaret) {
  Press({}, VK_RIGHT);
  ASSERT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  Press({}, VK_NEXT);
  const Cell c = CaretWhen([](const Cell& at) { return at.row < 0; });
  EXPECT_LT(c.row, 0) << "the caret's line scrolled out at the top";
  EXPECT_EQ(1, c.column);
  Press({}, VK_RIGHT);
  EXPECT_EQ((Cell{0, 2}), CaretAfter(Cell{0, 2})) << "the move brings the caret's line back";
}

// The cursor-moved event macro: after a move it waits on timer 18 for its delay, then
// runs (its title statement shows the caret's column in the frame's caption).
class CaretKeysCursorEvent : public CaretKeys {
 protected:
  void Configure() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    macro_ = std::string(folder) + "tw-cursor-event.mac";
    // The title reports the column; kept, it stays after the run for the test to read.
    const char* text = "title \"cursor-event-\" + str(column) + \"-\";\r\ntitle -1;\r\n";
    HANDLE file = CreateFileA(macro_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
    WriteEventMacro(nullptr, kCursorEvent, 0, macro_.c_str(), Delay());
    WriteEventMacro(nullptr, 0, 1u | (1u << (2 + kCursorEvent - 1)), nullptr, 0);
  }
  void Unconfigure() override {
    WriteEventMacro(nullptr, 0, 0, nullptr, 0);
    WriteEventMacro(nullptr, kCursorEvent, 0, "", 0);
    DeleteFileA(macro_.c_str());
  }
  virtual int Delay() { return 60000; }
  static constexpr int kCursorEvent = 6;
  std::string macro_;
};

TEST_F(CaretKeysCursorEvent, AMoveStartsTheDelayTimer) {
  Press({}, VK_RIGHT);
  ASSERT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  EXPECT_TRUE(TimerLive(TIMER_EVENT_CURSOR));
}

class CaretKeysCursorEventShortDelay : public CaretKeysCursorEvent {
 protected:
  int Delay() override { return 300; }
};

// The load's placement of the caret is the first move: once its delay has passed the
// macro has run on column 0.
TEST_F(CaretKeysCursorEventShortDelay, TheMacroRunsAfterTheDelay) {
  WCHAR title[256] = L"";
  SettleUntil([&] {
    GetWindowTextW(frame_, title, 256);
    return wcsstr(title, L"cursor-event-0-") != nullptr;
  });
  EXPECT_NE(nullptr, wcsstr(title, L"cursor-event-0-")) << "caption: " << title;
  SettleUntil([&] { return !TimerLive(TIMER_EVENT_CURSOR); });
  EXPECT_FALSE(TimerLive(TIMER_EVENT_CURSOR)) << "the timer ends with its run";
  // Every later move runs it again, each time on the column the caret then has.
  for (const wchar_t* want : {L"cursor-event-1-", L"cursor-event-2-"}) {
    Press({}, VK_RIGHT);
    SettleUntil([&] {
      GetWindowTextW(frame_, title, 256);
      return wcsstr(title, want) != nullptr;
    });
    EXPECT_NE(nullptr, wcsstr(title, want)) << "caption: " << title;
  }
}

// The update event macro: an edit waits on timer 17 for the macro's delay, then the macro
// runs (its title statement shows the caret's column after the edit).
class UpdateEvent : public CaretKeys {
 protected:
  void Configure() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    macro_ = std::string(folder) + "tw-update-event.mac";
    // The title reports the column; kept, it stays after the run for the test to read.
    const char* text = "title \"update-event-\" + str(column) + \"-\";\r\ntitle -1;\r\n";
    HANDLE file = CreateFileA(macro_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
    // The delay is long enough that the timer is still seen right after the edit: reading
    // the timers runs a probe in the editor, which takes a while on a loaded machine.
    WriteEventMacro(nullptr, kUpdateEvent, 0, macro_.c_str(), 1500);
    WriteEventMacro(nullptr, 0, 1u | (1u << (2 + kUpdateEvent - 1)), nullptr, 0);
  }
  void Unconfigure() override {
    WriteEventMacro(nullptr, 0, 0, nullptr, 0);
    WriteEventMacro(nullptr, kUpdateEvent, 0, "", 0);
    DeleteFileA(macro_.c_str());
  }
  static constexpr int kUpdateEvent = 5;
  std::string macro_;
};

TEST_F(UpdateEvent, AnEditRunsTheMacroAfterItsDelayAndAMoveDoesNot) {
  WCHAR title[256] = L"";
  Press({}, VK_RIGHT);
  ASSERT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  EXPECT_FALSE(TimerLive(TIMER_EVENT_UPDATE)) << "a move is no edit";
  for (const wchar_t* want : {L"update-event-2-", L"update-event-3-"}) {
    SendMessageW(text_, WM_CHAR, 'X', 1);
    EXPECT_TRUE(TimerLive(TIMER_EVENT_UPDATE)) << "the edit waits for the delay";
    SettleUntil([&] {
      GetWindowTextW(frame_, title, 256);
      return wcsstr(title, want) != nullptr;
    });
    EXPECT_NE(nullptr, wcsstr(title, want)) << "caption: " << title;
    EXPECT_FALSE(TimerLive(TIMER_EVENT_UPDATE)) << "the timer ends with its run";
  }
}

// Tab mode with common frames: the editor draws its caret itself, inverting the caret's
// rectangle of the text window, and blinks it with a timer of its own; the system caret it
// keeps for the input method is invisible. With both "Blink" bits the caret shows for a
// moment as a larger locator when the window becomes active. The editor is a tab of a
// common frame of the resident process the test starts. The rectangle and its blink phases
// are read from the layer in the running editor; where the system shows what a child
// window of another process draws, they are looked at on the screen as well (elsewhere
// nothing a tab draws shows, on the screen or read back from its window).
class OwnDrawnCaret : public CaretKeys {
 protected:
  static void SetUpTestSuite() {
    CaretKeys::SetUpTestSuite();
    screenShows_ = OtherProcessChildShows(&screenWhy_);
  }
  void Configure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "TabEdit", 1);
    WriteSettingDword(key, "TabEditCommFrame", 0);
    WriteSettingDword(key, "Blink", 3);
    CloseSettingsKey(key);
    ASSERT_TRUE(resident_.Start(L"/&"));
    ASSERT_NE(ResidentWindow(), nullptr);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    RegistryApi.DeleteValue(key, "TabEdit");
    RegistryApi.DeleteValue(key, "TabEditCommFrame");
    RegistryApi.DeleteValue(key, "Blink");
    CloseSettingsKey(key);
    // Resident only for the frame, the process ends with its last tab.
    resident_.Wait(kWaitMs);
  }
  // The resident process's window, once it stands (it is never shown).
  HWND ResidentWindow() {
    HWND found = nullptr;
    for (DWORD start = GetTickCount(); !found && GetTickCount() - start < kWaitMs; Sleep(50))
      for (HWND w = FindWindowExW(nullptr, nullptr, L"Tarnwick32Class", nullptr); w && !found;
           w = FindWindowExW(nullptr, w, L"Tarnwick32Class", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == resident_.pi.dwProcessId) found = w;
      }
    return found;
  }
  // The editor's frame as a tab of the resident process's common frame.
  HWND FindFrame() override {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      for (HWND common : VisibleEditorFrames()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(common, &pid);
        if (pid != resident_.pi.dwProcessId) continue;
        for (HWND c = FindWindowExW(common, nullptr, L"Tarnwick32Class", nullptr); c;
             c = FindWindowExW(common, c, L"Tarnwick32Class", nullptr)) {
          GetWindowThreadProcessId(c, &pid);
          if (pid == editor_.pi.dwProcessId && IsWindowVisible(c)) return c;
        }
      }
    return nullptr;
  }
  bool Layer(OwnCaretInfo* info) {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadOwnCaret", nullptr) != 1) return false;
    *info = block_->ownCaret;
    return block_->ownCaretMode != 0;
  }
  // Waits (bounded, not a measured time) until the caret stands at the rectangle (client px
  // of the text window) in the blink phase: inverted or not.
  bool SeeWithin(const RECT& rect, bool inverted) {
    block_->phaseRect = rect;
    block_->phaseInverted = inverted ? 1 : 0;
    return CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "WaitForCaretPhase", nullptr) == 1 &&
           block_->phaseSeen == 1;
  }
  // On the screen, for up to 5 s: the rectangle (client px of the text window) and 3 pixels
  // around it, seen in one phase, then in the other, then in the first again. Between two
  // phases every pixel of the rectangle is the inverse of itself and none around it
  // changes; in the inverted phase most of the rectangle is the inverse of the text's
  // paper. *seen says what the screen showed.
  bool ScreenBlinks(const RECT& rect, std::string* seen) {
    RECT client, around = rect;
    GetClientRect(text_, &client);
    InflateRect(&around, 3, 3);
    IntersectRect(&around, &around, &client);
    RECT inside = rect, whole = {0, 0, around.right - around.left, around.bottom - around.top};
    OffsetRect(&inside, -around.left, -around.top);
    IntersectRect(&inside, &inside, &whole);
    const uint32_t paper = MostColour(Take(text_));
    // 0: the same picture, 1: the other phase of it, 2: neither.
    auto compare = [&](const Shot& a, const Shot& b) {
      if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 2;
      bool same = true, other = true;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          const uint32_t p = a.At(x, y) & 0xFFFFFF, q = b.At(x, y) & 0xFFFFFF;
          const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
          same = same && p == q;
          other = other && (in ? q == (~p & 0xFFFFFF) : p == q);
        }
      return same ? 0 : other ? 1 : 2;
    };
    auto inverted = [&](const Shot& shot) {
      long back = 0;
      for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x) back += (shot.At(x, y) & 0xFFFFFF) == (~paper & 0xFFFFFF);
      return back * 2 > static_cast<long>(inside.right - inside.left) * (inside.bottom - inside.top);
    };
    const Shot first = TakePart(text_, around);
    const bool firstInverted = inverted(first);
    Shot last = first;
    int changes = 0, strange = 0;
    bool bothPhases = false;
    for (DWORD start = GetTickCount(); changes < 2 && GetTickCount() - start < 5000; Sleep(15)) {
      const Shot now = TakePart(text_, around);
      const int step = compare(last, now);
      if (step == 2) {
        ++strange;
        last = now;
        continue;
      }
      if (step == 1) {
        ++changes;
        bothPhases = bothPhases || inverted(now) != firstInverted;
      }
      last = now;
    }
    char text[200];
    snprintf(text, sizeof text, "%d changes of phase, %d other pictures, the first phase %s, the paper %06x",
             changes, strange, firstInverted ? "inverted" : "clean", static_cast<unsigned>(paper));
    *seen = text;
    return changes >= 2 && bothPhases && compare(first, last) == 0;
  }

  Editor resident_;
  static inline bool screenShows_ = false;
  static inline std::string screenWhy_;
};

TEST_F(OwnDrawnCaret, InvertsItsRectangleBlinksAndShowsTheLocatorOnActivation) {
  OwnCaretInfo info = {};
  ASSERT_TRUE(Layer(&info)) << "own-caret mode is on in tab mode with common frames";
  // The caret stands at the start of the first line, shown and blinking.
  SettleUntil([&] { return Layer(&info) && info.shown; });
  ASSERT_TRUE(info.created && info.shown && info.blink && info.timerRunning);
  EXPECT_EQ(info.window, text_);
  // Two blink phases of the layer's rectangle: inverted, clean, inverted
  // again (the start may have shown the locator, which a blink ends: then the rectangle
  // after it is the one).
  RECT rect = {};
  bool blinked = false;
  for (int tries = 0; tries < 4 && !blinked; ++tries) {
    OwnCaretInfo after = {};
    blinked = Layer(&info) && SeeWithin(info.rect, true) && SeeWithin(info.rect, false) &&
              SeeWithin(info.rect, true) && Layer(&after) && EqualRect(&after.rect, &info.rect);
    rect = info.rect;
  }
  ASSERT_TRUE(blinked);
  ASSERT_GT(rect.right - rect.left, 0);
  EXPECT_EQ(rect.left, origin_.x);
  std::string seen;
  if (screenShows_)
    EXPECT_TRUE(ScreenBlinks(rect, &seen)) << "the caret at the start of the text on the screen: " << seen;
  else
    printf("the caret's look on the screen is skipped: %s\n", screenWhy_.c_str());

  // The window active again: the locator, 20 px higher and 10 wider at column 0, until
  // the next blink brings the normal caret back. It is looked for without pauses.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 720, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  SettleUntil([&] { return GetForegroundWindow() == other; });
  SetForegroundWindow(top_);
  // On the screen the locator shows inverted: a picture of it counts when the layer says
  // it stood inverted at the same place before and after the picture was taken.
  const uint32_t paper = MostColour(Take(text_));
  RECT client;
  GetClientRect(text_, &client);
  bool large = false, looked = false, moved = false;
  long locatorInk = 0, locatorArea = 0;
  OwnCaretInfo locator = {};
  for (DWORD start = GetTickCount(); !(large && (looked || !screenShows_)) && GetTickCount() - start < 5000;) {
    if (!Layer(&info) || info.rect.bottom - info.rect.top != rect.bottom - rect.top + 20) continue;
    if (!large) locator = info;
    large = true;
    moved = moved || !EqualRect(&info.rect, &locator.rect);
    if (!screenShows_ || !info.inverted || moved) continue;
    RECT part;
    IntersectRect(&part, &info.rect, &client);
    const Shot shot = TakePart(text_, part);
    OwnCaretInfo after = {};
    if (Layer(&after) && after.inverted && EqualRect(&after.rect, &info.rect)) {
      looked = true;
      locatorInk = CountColour(shot, ~paper & 0xFFFFFF);
      locatorArea = static_cast<long>(shot.pixels.size());
    }
  }
  DestroyWindow(other);
  ASSERT_TRUE(large) << "the locator caret showed";
  info = locator;
  EXPECT_EQ(info.rect.right - info.rect.left, rect.right - rect.left + 10);
  EXPECT_EQ(info.rect.left, rect.left) << "at column 0 the locator starts where the caret does";
  EXPECT_EQ(info.rect.top, rect.top - 10) << "the locator stands 10 pixels above the caret";
  EXPECT_FALSE(moved) << "the locator moved while it stood";
  if (screenShows_) {
    EXPECT_TRUE(looked && locatorInk * 2 > locatorArea)
        << "the locator on the screen: " << (looked ? "" : "not seen inverted in the layer around a picture; ")
        << locatorInk << " of " << locatorArea << " pixels the inverse of the paper";
  }
  SettleUntil([&] { return Layer(&info) && EqualRect(&info.rect, &rect); });
  EXPECT_TRUE(EqualRect(&info.rect, &rect)) << "the normal caret after a blink";

  // A move takes the caret to the next column, where it goes on blinking.
  Press({}, VK_RIGHT);
  ASSERT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1}));
  ASSERT_TRUE(Layer(&info));
  EXPECT_EQ(info.rect.left, rect.left + width_);
  EXPECT_TRUE(SeeWithin(info.rect, true) && SeeWithin(info.rect, false));
  if (screenShows_) {
    EXPECT_TRUE(ScreenBlinks(info.rect, &seen)) << "the caret at column 1 on the screen: " << seen;
  }
}

// Up and Down held down. The keyboard's repeats (posted here as the system sends them: a
// repeat count and the previous-state bit) move by "FastScroll" once the move scrolls the
// view, one row while the caret still moves inside the window.
struct HeldCase {
  DWORD fastScroll;
  int keyCount;   // the repeat count the key message brings
  int rows;       // how far a repeat at the window's last row moves
  const char* what;
};

class CaretKeysHeld : public CaretKeys, public ::testing::WithParamInterface<HeldCase> {
 protected:
  void Configure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    keptFast_ = ReadSettingDword(key, "FastScroll", 1);
    keptSpecial_ = ReadSettingDword(key, "SpecialFlags", 0);
    WriteSettingDword(key, "FastScroll", Fast());
    WriteSettingDword(key, "SpecialFlags", KeepRepeats() ? keptSpecial_ | SPECIAL_KEEP_KEY_REPEATS
                                                         : keptSpecial_ & ~static_cast<DWORD>(SPECIAL_KEEP_KEY_REPEATS));
    CloseSettingsKey(key);
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "FastScroll", keptFast_);
    WriteSettingDword(key, "SpecialFlags", keptSpecial_);
    CloseSettingsKey(key);
  }
  virtual DWORD Fast() { return GetParam().fastScroll; }
  // The key is not held on the keyboard here: the repeats it sent count only while
  // "SpecialFlags" keeps them.
  virtual bool KeepRepeats() { return true; }
  void PostRepeat(WORD key, int count) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(text_, WM_KEYDOWN, key, static_cast<LPARAM>(count) | scan | (static_cast<LPARAM>(1) << 30));
  }
  // The document line the caret stands on ("line0042 ..." is 42).
  int LineNumber() { return atoi(CaretLine().c_str() + 4); }
  DWORD keptFast_ = 1, keptSpecial_ = 0;
};

TEST_P(CaretKeysHeld, RepeatsMoveByFastScrollWhereTheViewScrolls) {
  const HeldCase& c = GetParam();
  PostRepeat(VK_DOWN, c.keyCount);
  EXPECT_EQ((Cell{1, 0}), CaretAfter(Cell{1, 0})) << "inside the window a repeat moves one row";
  SendMessageW(frame_, WM_COMMAND, CMD_TO_SCREEN_BOTTOM, 0);
  const int last = LineNumber();
  ASSERT_GT(last, 2);
  PostRepeat(VK_DOWN, c.keyCount);
  int now = 0;
  SettleUntil([&] { return (now = LineNumber()) != last; });
  EXPECT_EQ(last + c.rows, now) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, CaretKeysHeld,
                         ::testing::Values(HeldCase{1, 1, 2, "FastScroll 1: two rows"},
                                           HeldCase{2, 3, 3, "FastScroll 2: the key's repeat count"},
                                           HeldCase{0, 3, 1, "FastScroll 0: one row"}));

// Without "SpecialFlags" keeping them, repeats of Up and Down queued while the key was
// held are dropped once it is up: the caret stops where the key was let go.
class CaretKeysReleased : public CaretKeysHeld {
 protected:
  DWORD Fast() override { return 1; }
  bool KeepRepeats() override { return false; }
};

TEST_F(CaretKeysReleased, QueuedRepeatsOfUpAndDownAreDropped) {
  PostRepeat(VK_DOWN, 1);
  // A plain Right after it: once it has moved the caret, the repeat before it was taken.
  PostMessageW(text_, WM_KEYDOWN, VK_RIGHT, 1 | (static_cast<LPARAM>(MapVirtualKeyW(VK_RIGHT, MAPVK_VK_TO_VSC)) << 16));
  EXPECT_EQ((Cell{0, 1}), CaretAfter(Cell{0, 1})) << "the repeat of Down moved nothing";
}

}  // namespace
