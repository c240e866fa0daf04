#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "tags/TagsMain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The folder browser is a shell dialog and wants COM on this thread.
  CoInitialize(nullptr);
  int result = TagsWinMain(instance, commandLine);
  CoUninitialize();
  return result;
}
