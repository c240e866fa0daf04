// Test helper: answers every message box of the process and remembers what it showed.
#pragma once
#include <string>
#include <vector>

#include "platform/MessageBoxHook.h"

struct ShownBox {
  std::wstring text;
  std::wstring caption;
  unsigned flags;
};

// The hook is a plain function without a context argument, so the answer and the list are statics
// shared by all instances. Constructing one resets both; the destructor puts back only the
// previous hook.
class MessageBoxCapture {
 public:
  explicit MessageBoxCapture(int answer = IDOK) {
    Answer() = answer;
    Boxes().clear();
    previous_ = SetPlatformMessageBoxHook(&Hook);
  }
  ~MessageBoxCapture() { SetPlatformMessageBoxHook(previous_); }
  const std::vector<ShownBox>& boxes() const { return Boxes(); }

 private:
  static std::vector<ShownBox>& Boxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
  }
  static int& Answer() {
    static int answer = IDOK;
    return answer;
  }
  static int Hook(HWND, const WCHAR* text, const WCHAR* caption, UINT flags) {
    // A null text or caption is stored as an empty string, because a wstring cannot be built from
    // a null pointer.
    Boxes().push_back({text ? text : L"", caption ? caption : L"", flags});
    return Answer();
  }
  PlatformMessageBoxHookFn previous_;
};
