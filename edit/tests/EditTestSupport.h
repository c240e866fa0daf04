// Editing over a real text store, caret and view: the caret tests' fixture with the
// window's editing part, its undo history and a host that counts what editing asks for.
#pragma once
#include <string>

#include "edit/Edit.h"
#include "edit/tests/CaretTestSupport.h"

struct RecordingEditHost : EditHost {
  int beeps = 0;
  int boxes = 0;
  int modifiedCalls = 0;
  int lastModified = -1;
  int answer = IDOK;           // what every box answers
  std::string lastBox;
  RecordingEditHost();
};

// The program's progress box in a test: its template from Vessa.exe beside the tests, a
// window that owns it, and a clock that runs a second per step of the box; once the box
// stands its Cancel is pressed. Start skips the test when the program is not built.
struct CancelledProgress {
  HMODULE resources = nullptr;
  HINSTANCE keptModule = nullptr;
  HWND owner = nullptr;
  static HWND box;                // the box that stood, null: none showed
  static std::string caption;     // its caption line
  bool Start(EditHost* host, ViewDrawState* view);
  void Stop(ViewDrawState* view);
};

struct EditFixture : CaretFixture {
  EditState ed = {};
  UndoState undo = {};
  RecordingEditHost editHost;
  EditState* e = &ed;
  UndoState* u = &undo;
  void SetUp() override;
  void TearDown() override;
  // A fresh fixture for the next case of a table (the first case has one already).
  void Renew() {
    TearDown();
    SetUp();
  }
  // The document's text: each line with "\n" after it, except a last line that runs into
  // "[EOF]" without a line end.
  std::string Doc();
  // The caret on a byte offset of Doc().
  void CaretAt(size_t offset);
  size_t CaretOffset();
  void Select(size_t from, size_t to);
  std::string RingProblem();   // "" when the ring holds together
};
