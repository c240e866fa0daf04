// What the kit's tests share: an editor instance of the test's own (blocks of its own
// memory, no window unless a test makes one) with its settings context, and a driver that
// works a modal dialog from a second thread while the test's thread runs it.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/tests/LocalInstance.h"
#include "dialogs/SettingsContext.h"

struct KitInstance {
  LocalInstance local;
  KitInstance();
  ~KitInstance();
  EditorInstance* get() { return local.get(); }
  SettingsContext* context() { return ContextOfInstance(local.get()); }
};

// Runs body on a thread of its own; the test's thread meanwhile runs a dialog. Failures
// of the body are reported back (gtest assertions are not safe on another thread).
class DialogDriver {
 public:
  using Body = std::function<void(DialogDriver&)>;
  explicit DialogDriver(Body body);
  ~DialogDriver();
  void Join();
  // A condition the body checks: recorded with its message when false.
  bool Check(bool ok, const std::string& what);
  const std::string& failures() const { return failures_; }
  // Polls until pred holds (at most ms); false with a recorded failure when it does not.
  bool WaitFor(const std::function<bool()>& pred, DWORD ms, const std::string& what);
  DWORD dialogThread() const { return dialogThread_; }

 private:
  std::thread thread_;
  std::string failures_;
  DWORD dialogThread_;
  bool joined_ = false;
};

// A hidden top-level window to own a page made alone (pages are child dialogs).
struct PageParent {
  HWND window;
  PageParent();
  ~PageParent();
  operator HWND() const { return window; }
};

// A visible dialog window (#32770) of the thread with the caption (null: any), or null.
HWND FindThreadDialog(DWORD thread, const WCHAR* caption);
// The window with the keyboard focus on the thread (another thread's view of it).
HWND ThreadFocus(DWORD thread);
// A key typed through the system's input, with the modifiers held.
void TypeKey(std::initializer_list<WORD> held, WORD key);

// A radio checked alone in its group (the controls from the group's WS_GROUP to the next)
// and its click sent to the page, as a user's click leaves it.
void ChooseRadio(HWND page, int id);
