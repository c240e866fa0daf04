#include <string.h>

#include "app/AppShell.h"
#include "app/Messages.h"
#include "platform/InternalText.h"

int CreateMainWindow(EditorInstance* instance, int showCmd, HWND parent, int state) {
  (void)state;
  DWORD style = instance->fResident ? 0x80880000u : 0x04CF0000u;
  HWND frame = CreateWindowExW(0, L"Tarnwick32Class", L"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, parent, nullptr, GetModuleHandleW(nullptr), instance);
  if (!frame) return 0;
  instance->hwndFrame = frame;
  instance->hwndTop = frame;
  instance->shared.link.frame = frame;
  instance->shared.link.top = frame;
  instance->hMenu = GetMenu(frame);
  if (instance->fResident) {
    ShowWindow(frame, SW_HIDE);
    if (instance->hMenu) {
      SetMenu(frame, nullptr);
      DestroyMenu(instance->hMenu);
      instance->hMenu = nullptr;
    }
    return 1;
  }
  // The title: the document's name, or the program's caption for an untitled window.
  char caption[64];
  LoadStringInternal(118, caption, sizeof caption);
  char title[1200];
  if (instance->edit.docPath[0]) {
    const char* name = StrRChrText(instance->edit.docPath, '\\');
    name = name ? name + 1 : instance->edit.docPath;
    lstrcpynA(title, name, 1000);
    lstrcatA(title, " - ");
    lstrcatA(title, caption);
  } else {
    lstrcpynA(title, caption, sizeof title);
  }
  WIDETEXT w;
  SetWindowTextW(frame, WideTextOf(&w, title));
  if (instance->nShowCmd != 0) ShowWindow(frame, showCmd ? showCmd : SW_SHOWNORMAL);
  return 1;
}
