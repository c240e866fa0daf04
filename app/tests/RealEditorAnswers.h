// Answers a test gives a real editor (window/tests/RunningEditor.h) as its user would: a
// box pressed OK once its text came, a save dialog given a name, the title waited on.
#pragma once
#include <windows.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline std::wstring TitleOf(HWND frame) {
  WCHAR text[1024] = L"";
  GetWindowTextW(frame, text, 1024);
  return text;
}

inline std::string TitleText(HWND frame) {
  const std::wstring title = TitleOf(frame);
  return std::string(title.begin(), title.end());
}

// Waits for the frame's title to hold `part` once no load runs any more.
inline bool WaitTitleHolds(HWND frame, const std::wstring& part, DWORD ms) {
  return WaitFor(
      [&] {
        const std::wstring t = TitleOf(frame);
        return t.find(part) != std::wstring::npos && t.find(L" [Loading") == std::wstring::npos;
      },
      ms);
}

// Presses OK on the editor's box that holds `part`; the box's texts, or "" when none came.
inline std::string AnswerBox(RunningEditor& editor, const char* part) {
  HWND box = editor.DialogWith(Wide(part).c_str());
  if (!box) return "";
  const std::string texts = ReadBox(box).Text();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
  return texts;
}

// The first edit box inside a control (a combo box holds its edit as a child), or null.
inline HWND EditIn(HWND control) {
  if (!control) return nullptr;
  WCHAR cls[32] = L"";
  GetClassNameW(control, cls, 32);
  if (_wcsicmp(cls, L"Edit") == 0) return control;
  for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (HWND edit = EditIn(child)) return edit;
  return nullptr;
}

// The save dialog the editor shows takes the name in its file-name box (cmb13 of the
// common dialogs, or the edit of one without it), as the user's typing puts it there, and OK.
inline bool AnswerSaveDialog(RunningEditor& editor, const std::string& name) {
  constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;
  HWND dialog = nullptr, box = nullptr;
  const bool found = WaitFor(
      [&] {
        dialog = FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0);
        if (!dialog) return false;
        box = EditIn(GetDlgItem(dialog, kFileNameCombo));
        if (!box) box = EditIn(GetDlgItem(dialog, kFileNameEdit));
        return box != nullptr;
      },
      RunningEditor::kWaitMs);
  if (!found) return false;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()), SMTO_ABORTIFHUNG, 5000,
                      &answer);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return true;
}

// The clipboard holds the text, for the editor's paste.
inline bool PutOnClipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (memory) {
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
  return memory != nullptr;
}

