// Holds the Wine desktop open for a test run's prefix: it connects to the desktop and waits
// until the prefix's server ends it.
//
// Wine closes a desktop a moment after its last program ended, and its desktop process
// then exits. A program started in that moment can still find the old desktop window and the
// cursor-clipping window its process made; once that process is gone, the new program's
// first unmap of that window fails with BadWindow on the display, and Wine ends the program
// for it. The test lanes start one program after another, so any start between two
// programs could meet that moment; with this process running the desktop never closes.
#include <windows.h>

int main() {
  GetDesktopWindow();
  Sleep(INFINITE);
  return 0;
}
