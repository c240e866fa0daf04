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

#include <gtest/gtest.h>

#include <vector>

#include "app/tests/LocalInstance.h"
#include "config/tests/ConfigTestSupport.h"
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

// A table of control cases walked page by page: each page of each storage back end is a test
// case of its own (a whole table in one case ran for minutes on a loaded machine).
struct PageOfTable {
  Backend backend;
  int templateId;
};
// The pages of a table (its rows' template ids, in the table's order, each once), for both
// back ends.
template <typename Row, size_t N>
std::vector<PageOfTable> PagesOfTable(const Row (&rows)[N]) {
  std::vector<PageOfTable> pages;
  for (Backend backend : {Backend::Registry, Backend::Ini})
    for (const Row& row : rows) {
      bool seen = false;
      for (const PageOfTable& p : pages) seen = seen || (p.backend == backend && p.templateId == row.templateId);
      if (!seen) pages.push_back({backend, row.templateId});
    }
  return pages;
}
// "Registry_Template105", "Ini_Template105".
std::string PageOfTableName(const ::testing::TestParamInfo<PageOfTable>& info);
