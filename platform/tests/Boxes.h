// The tests' one way to meet message boxes and dialogs, of this thread or of another
// process. Every wait is on a window's state; the bound only keeps a failing case from
// hanging, and what it reports says what did not come.
//
//  - BoxAnswers answers the boxes of this process that go through the message-box wrapper
//    (platform/MessageBoxHook.h) as they come, with no window, and keeps what they said.
//  - BoxScript runs steps inside this thread's own modal loops (a dialog or a box that the
//    code under test shows): a step waits for the window it needs, acts on it, and is
//    bounded. What still stands when the steps are over is answered, and a failed script
//    ends every dialog of the thread, so a failing case fails instead of hanging. Of the
//    scripts of a thread only the newest turns: one made inside a step runs alone.
//  - The ...Of(pid) functions wait for a box or dialog of another process (or of this one,
//    from a thread other than the one that shows it) to stand, read it and answer it; the
//    keys of a real editor's dialog go through the display (xdotool) as a user's would.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageBoxHook.h"

constexpr DWORD kBoxWaitMs = 20000;   // the bound of a wait for a box of another process

// A box or dialog as it was met.
struct SeenBox {
  HWND window = nullptr;   // null for a box the hook answered (it had no window), or none came
  std::wstring caption;
  std::wstring text;       // a box's message (the hook's); a window's item texts, one a line
  UINT flags = 0;          // the MB_ flags (boxes the hook answered only)
  int answer = 0;          // what it was answered; 0: nothing yet
  std::string Text() const;      // the text as UTF-8
  std::string Caption() const;
  bool Holds(const wchar_t* part) const;   // the caption or the text holds part (null: yes)
};

// UTF-8 of a wide text, for messages and comparisons with narrow literals.
std::string BoxUtf8(const std::wstring& text);

// --- reading and answering a window ----------------------------------------------------------
// What the box or dialog shows now (read with bounded messages: it may be another process's).
SeenBox ReadBox(HWND box);
// The button's click as the button sends it to its dialog, posted: the box's own loop takes it.
void PressBox(HWND box, int button);
// A key pressed and let go in the box, at its focus (posted).
void PostKeyToBox(HWND box, WPARAM key);
// Ends a box or dialog as Escape would: its Cancel command (a box of the system takes it
// whichever buttons it shows).
void DismissBox(HWND box);
// Whether the window is a box or dialog ("#32770").
bool IsBoxWindow(HWND window);

// --- boxes that go through the wrapper --------------------------------------------------------
// While it lives, every box of the process shown through the wrapper is answered without a
// window: from the answers given to Next, in order, then by the rule or the default. A rule
// that returns 0 lets the real box show. The newest one alive answers; when it goes, the one
// before it answers again, in whatever order they end. The hook may be called on any
// thread; what it keeps is guarded.
class BoxAnswers {
 public:
  using Rule = std::function<int(const SeenBox& box)>;
  explicit BoxAnswers(int answer = IDOK);
  explicit BoxAnswers(Rule rule);
  ~BoxAnswers();
  BoxAnswers(const BoxAnswers&) = delete;
  BoxAnswers& operator=(const BoxAnswers&) = delete;

  void Next(std::initializer_list<int> answers);   // replaces the answers not yet given
  void Default(int answer);
  void Clear();                                    // forgets the boxes seen (the answers stay)
  std::vector<SeenBox> Seen() const;
  std::vector<std::string> Texts() const;          // the texts seen, as UTF-8, in order
  size_t Count() const;
  std::string Text(size_t index) const;            // "" when there was no such box
  std::string Last() const;                        // "" when none came
  // The hook itself, for a library with a copy of the wrapper of its own (a DLL linked with
  // the platform layer): installed there, its boxes come to the same answers.
  static PlatformMessageBoxHookFn HookFunction() { return &Hook; }

 private:
  static int Hook(HWND owner, const WCHAR* text, const WCHAR* caption, UINT flags);
  int Answer(const WCHAR* text, const WCHAR* caption, UINT flags);
  mutable std::mutex lock_;
  std::vector<SeenBox> seen_;
  std::vector<int> next_;
  int default_ = IDOK;
  Rule rule_;
};

// --- this thread's modal loops ------------------------------------------------------------------
// One step: run gets the box standing now (null when none) and returns true when it is done;
// false asks it again at the next turn. A step that waits may still be done after the modal
// loops ended: Finish asks it once more with no box.
struct BoxStep {
  std::function<bool(HWND box)> run;
  std::string what;
  bool waits = false;
};
// Runs the action once a box stands (whose caption or text holds part, when given).
BoxStep BoxDo(std::function<void(HWND box)> action, const char* what = "act on the box", const wchar_t* part = nullptr);
// Done when the condition holds; it is asked with the box standing, or null.
BoxStep BoxUntil(std::function<bool(HWND box)> condition, const char* what = "wait");
// Once a box stands (holding part, when given): it is read into Seen and the button pressed.
BoxStep BoxPress(int button, const wchar_t* part = nullptr);

// The box or dialog of this thread that takes the input now: a shown and enabled "#32770"
// window that owns no other such window. Null when none stands.
HWND StandingBox();
// A box or dialog of this thread, shown or not, with this caption (null: any) and, when item
// is not 0, an item of that id; null when none.
HWND FindBox(const wchar_t* caption, int item = 0);

class BoxScript {
 public:
  struct Options {
    std::function<HWND()> box;      // where the steps look; null: StandingBox()
    std::function<void()> onForce;  // called when a failed script ends every dialog of the thread
    DWORD stepBoundMs = 15000;      // a step not done by then failed
    int thenAnswer = 0;             // pressed in a box that stands once the steps are done; 0: dismissed
                                    // (one that stays after that is ended with every dialog of the thread)
    bool everyBox = false;          // every box that stands after the steps gets thenAnswer (and is kept in Seen)
    std::function<void(HWND)> each; // set: every box that stands after the steps is given to it instead
                                    // of an answer, once (and kept in Seen)
    // The steps meet each dialog of the thread as its WM_INITDIALOG returns, shown or hidden,
    // before a modal loop first shows it (the box they see: the oldest such dialog not yet
    // met that still lives); box is not used then.
    bool atInit = false;
  };
  explicit BoxScript(std::vector<BoxStep> steps);
  BoxScript(std::vector<BoxStep> steps, Options options);
  // No steps: every box or dialog that stands while it lives is answered with the button.
  static Options AnswerEvery(int button);
  ~BoxScript();
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  // Stops the turns and asks the steps that wait once more, with no box. Called by the
  // destructor when not before; later calls change nothing.
  void Finish();
  // A turn as soon as the thread's loop takes its next message, not only when it is idle:
  // for code that tells the test a dialog is made, so the steps meet it before a modal
  // loop first shows it (one shown and gone makes the system wait for a window manager
  // the test display does not have).
  void Nudge();
  bool Done() const;                               // every step got done
  const std::vector<std::string>& Failures() const;
  std::string Report() const;                      // the failures, one a line
  const std::vector<SeenBox>& Seen() const;        // the boxes pressed, in order
  void Note(const SeenBox& box) { seen_.push_back(box); }   // for steps of a test's own

  // The script whose turn runs on this thread now (for steps that note what they met).
  static BoxScript* Running();

 private:
  static void CALLBACK Turn(HWND, UINT, UINT_PTR timer, DWORD);
  static LRESULT CALLBACK NudgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK InitHook(int code, WPARAM wParam, LPARAM lParam);
  HWND InitialisedBox();
  void OneTurn();
  void Force(const std::string& why);
  void End();
  std::vector<BoxStep> steps_;
  Options options_;
  size_t next_ = 0;
  DWORD stepStart_ = 0;
  DWORD doneAt_ = 0;
  UINT_PTR timer_ = 0;
  HWND nudge_ = nullptr;      // a message-only window of the thread: a posted message turns
  HHOOK initHook_ = nullptr;  // atInit: the thread's WM_INITDIALOG returns
  std::vector<HWND> initialised_;   // atInit: dialogs made and not yet met
  bool inTurn_ = false;
  bool finished_ = false;
  int ends_ = 0;              // End calls: the second and later ones end the dialogs' loops
  HWND answered_ = nullptr;   // the last box answered after the steps, so it is answered once
  std::vector<std::string> failures_;
  std::vector<SeenBox> seen_;
};

// --- boxes of another process -------------------------------------------------------------------
// Which box a wait is for: everything given must hold.
struct BoxMatch {
  const wchar_t* caption = nullptr;   // the caption, exactly
  const wchar_t* part = nullptr;      // held by the caption or the text
  int item = 0;                       // an item of this id
  bool Fits(HWND box) const;
};
// A box or dialog of the process that stands now (shown and enabled, and a match), or null;
// of several, the innermost. Pid 0 (no process) has none: boxes of processes the test did
// not start are never touched.
HWND StandingBoxOf(DWORD pid, const BoxMatch& match = {});
// All of them, top first (for a case that waits for a box other than one it knows).
std::vector<HWND> StandingBoxesOf(DWORD pid, const BoxMatch& match = {});
// Waits for such a box to stand; it is read. window null: none came within the bound.
SeenBox WaitForBoxOf(DWORD pid, const BoxMatch& match = {}, DWORD boundMs = kBoxWaitMs);
// Waits for it, reads it, presses the button and waits for it to go. window null: none came.
SeenBox AnswerBoxOf(DWORD pid, int button, const BoxMatch& match = {}, DWORD boundMs = kBoxWaitMs);
// Whether the window went (or was hidden) within the bound.
bool WaitBoxGone(HWND box, DWORD boundMs = kBoxWaitMs);
// Dismisses every box and dialog the process shows until none stands; how many it dismissed.
int DismissBoxesOf(DWORD pid, DWORD boundMs = kBoxWaitMs);
// What a process shows, for a failure's message: its shown top-level windows, "class 'title'".
std::string BoxesShownBy(DWORD pid);
// Each standing box of the process with its caption and its items' texts (why it stands).
std::string BoxTextsOf(DWORD pid);

// --- a real editor as a user drives it (through the display, with xdotool) ----------------------
// Keys as a user types them into a top-level window of another process (a box, a dialog, an
// editor's frame): its window on the display takes the focus and the window's own focus
// must stand in it (bounded), then xdotool types the text, or presses the keys in xdotool's
// names ("ctrl+a", "Down End Left", "Return"). False when the window has no window on the
// display, its focus did not come, or xdotool failed; what went wrong is on stderr.
bool TypeInto(HWND window, const std::wstring& text);
// The window on the display takes the keyboard (as a window manager gives it to a window
// that comes to the front) and the window's own focus stands in it (bounded).
bool FocusOnDisplay(HWND window);
bool KeysInto(HWND window, const char* keys);
// A left click at a client point of the window or of a child of it, as the pointer gives it
// (this is what makes a window the active one on a display without a window manager).
bool ClickInto(HWND window, POINT client, int button = 1);  // 1 left, 2 middle, 3 right
// Whether the display's window manager holds the window active (its active window is the
// window's window on the display); true where the display has none. A manager that hands
// the focus to a window of Wine by asking it (openbox) names it active only once the
// window's thread has read the question and taken the focus: a test that shows a window of
// its own thread waits for this, reading its messages, before its next click elsewhere
// (the question read after that click would take the front back from the window clicked).
bool ManagerHoldsActive(HWND window);
// The pointer moved to a point of the screen, and a button (1 left) pressed or let go, on the
// display itself: a button held through the system's input alone is taken back when the
// pointer enters another program's window on the display, which reads the pointer's state
// from there (a drag from one editor's window onto another's goes this way).
bool MovePointerOnDisplay(POINT screen);
bool ButtonOnDisplay(int button, bool down);
// A key held down or let go on the display itself (xdotool's names: "ctrl", "shift"): a key
// sent as the system's input alone is taken back when the pointer enters another editor's
// window, which reads the keyboard's state from the display. True once the system's key
// state for vk shows it (bounded).
bool HoldKeyOnDisplay(const char* key, WORD vk, bool down);
// Whether a window that a program brings to the front (SetForegroundWindow) comes to the
// front on the screen here: two windows of this process, the second shown over the first,
// then the call for the first, and the screen's pixel where they overlap. Some systems move
// their own foreground window (GetForegroundWindow, the active state) but ask the window
// manager nothing, so the screen and the display's keyboard stay with the window before;
// a test of a program's call then checks what that system carries and says so. Measured
// once a process; *how says what was seen.
bool ForegroundCallShowsOnScreen(std::string* how = nullptr);
