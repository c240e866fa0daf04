// A file of 2,000,000 lines in a real editor window (the row limit raised): its open, a
// jump to its end (Ctrl+End), a search from its top that finds its last line, and one typed
// character with its save, each against the same step in a file of 1,000 lines.
#include <windows.h>
#include <stdio.h>

#include <string>

#include "bench/BenchClock.h"
#include "bench/BenchEditor.h"
#include "config/CommandNumbers.h"
#include "platform/Messages.h"
#include "search/SearchDialogIds.h"

namespace {

double Now() { return BenchSeconds() * 1000.0; }

// lines short lines of text, the last one holding the only "needle".
bool WriteLines(const std::wstring& path, int lines) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string block;
  char line[64];
  for (int i = 0; i < lines; i++) {
    if (i == lines - 1) snprintf(line, sizeof line, "%08d the needle\r\n", i);
    else snprintf(line, sizeof line, "%08d the quick brown fox\r\n", i);
    block += line;
    if (block.size() > (1 << 20) || i == lines - 1) {
      DWORD done = 0;
      WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &done, nullptr);
      block.clear();
    }
  }
  CloseHandle(f);
  return true;
}

LRESULT CaretPixel(HWND text) { return SendMessageW(text, WMX_QUERY_CARET_PIXEL, 0, 0); }

// The dialog window (class #32770) the process shows; null after about ten seconds.
HWND WaitDialog(DWORD pid) {
  for (int i = 0; i < 2000; i++) {
    if (HWND d = BenchWindowOf(pid, L"#32770", nullptr)) return d;
    Sleep(5);
  }
  return nullptr;
}

struct Steps {
  double open = -1, end = -1, search = -1, typeAndSave = -1;
};

Steps Run(const std::wstring& file) {
  Steps s;
  BenchEditor e;
  // The open ends where the load does: typing already reaches a document still loading.
  const double t = Now();
  if (e.Open(file) < 0 || !e.WaitLoaded('X')) return s;
  s.open = Now() - t - 1500;  // WaitLoaded's quiet time after the load
  double t0 = Now();
  SendMessageW(e.frame, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
  RedrawWindow(e.text, nullptr, nullptr, RDW_UPDATENOW);
  s.end = Now() - t0;

  SendMessageW(e.frame, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  RedrawWindow(e.text, nullptr, nullptr, RDW_UPDATENOW);
  const LRESULT top = CaretPixel(e.text);
  PostMessageW(e.frame, WM_COMMAND, CMD_FIND, 0);
  if (HWND dialog = WaitDialog(e.pi.dwProcessId)) {
    SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), L"needle");
    SendMessageW(GetDlgItem(dialog, IDC_SD_LOOP), BM_SETCHECK, BST_UNCHECKED, 0);
    t0 = Now();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    double moved = -1, closed = -1;
    for (int i = 0; i < 600000 && (moved < 0 || closed < 0); i++) {
      if (moved < 0 && CaretPixel(e.text) != top) moved = Now() - t0;
      if (closed < 0 && !IsWindow(dialog)) closed = Now() - t0;
      Sleep(1);
    }
    s.search = moved > closed ? moved : closed;
  }

  t0 = Now();
  SendMessageW(e.text, WM_CHAR, 'Y', 1);
  const double save = e.Save();
  if (save >= 0) s.typeAndSave = Now() - t0;
  return s;
}

void Line(const char* step, double ours, double peer) {
  printf("2,000,000 lines, %s: ours %.1f ms, peer %.1f ms (the same in 1,000 lines), ratio %.2f\n", step, ours, peer,
         ours > 0 ? peer / ours : 0.0);
}

}  // namespace

int main() {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring big = std::wstring(temp) + L"TwLargeFileBench2M.txt";
  const std::wstring small = std::wstring(temp) + L"TwLargeFileBench1K.txt";
  if (!WriteLines(big, 2000000) || !WriteLines(small, 1000)) return 1;
  MaxLineSetting maxLine;
  const Steps few = Run(small);
  const Steps many = Run(big);
  DeleteFileW(big.c_str());
  DeleteFileW(small.c_str());
  if (few.open < 0 || many.open < 0) {
    fprintf(stderr, "the editor did not open the files\n");
    return 1;
  }
  Line("open to the end of the load", many.open, few.open);
  Line("Ctrl+End with its repaint", many.end, few.end);
  if (many.search >= 0 && few.search >= 0) Line("search from the top to the last line", many.search, few.search);
  else printf("# the search to the last line: not measured (no search dialog, or nothing found)\n");
  if (many.typeAndSave >= 0 && few.typeAndSave >= 0) Line("one typed character and its save", many.typeAndSave, few.typeAndSave);
  else printf("# one typed character and its save: not measured (the save did not end)\n");
  return 0;
}
