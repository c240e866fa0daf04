// The second process of the macro tests. It runs one command per line read from
// standard input and answers one line on standard output:
//   bind FOLDER      bind TARNMAC.DLL from FOLDER: "1", or "0 " and the box shown
//   attach NAME      use the named mapping as the helper block: "1"
//   take             the single-macro guard: "1" or "0", then the boxes shown
//   clear            release the guard: "1"
//   race NAME N      N rounds of take, hold, release, counting holders in the mapping NAME:
//                    "<rounds won> <rounds in which another process held it too>"
//   exit
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "macro/MacroLoad.h"
#include "macro/MacroRun.h"
#include "macro/tests/StandInWindow.h"

namespace {

HANDLE g_out;
std::string g_boxes;
int g_boxCount = 0;
bool g_quietBoxes = false;

void Answer(const std::string& s) {
  std::string line = s + "\n";
  DWORD n = 0;
  WriteFile(g_out, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
}

bool ReadLine(HANDLE in, std::string* line) {
  line->clear();
  char c;
  DWORD n;
  while (ReadFile(in, &c, 1, &n, nullptr) && n == 1) {
    if (c == '\n') return true;
    if (c != '\r') *line += c;
  }
  return !line->empty();
}

int Box(MacroHost*, const char* text, const char*, UINT) {
  ++g_boxCount;
  if (!g_quietBoxes) {
    if (!g_boxes.empty()) g_boxes += "|";
    g_boxes += text;
  }
  return IDOK;
}

struct Counters {
  volatile LONG holders;
};

}  // namespace

int main() {
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HWND window = CreateWindowExW(0, L"STATIC", L"macro child", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  int32_t result = 0;
  uint8_t running = 0, errorsOff = 0, inCommand = 0, shown = 0;
  MacroHost host = {};
  StandInWindow standIn;
  standIn.frame = standIn.topWindow = standIn.textWindow = window;
  UseStandInWindow(&host, &standIn);
  host.result = &result;
  host.macroRunning = &running;
  host.errorsOff = &errorsOff;
  host.inCommand = &inCommand;
  host.messageShown = &shown;
  host.messageBox = Box;
  MACRO_RUN_STATE rs;
  MacroRunInit(&rs, &host);

  std::string line;
  while (ReadLine(in, &line)) {
    char cmd[64] = {0}, a[600] = {0}, b[64] = {0};
    sscanf(line.c_str(), "%63s %599s %63s", cmd, a, b);
    std::string c = cmd;
    g_boxes.clear();
    if (c == "exit") break;
    if (c == "bind") {
      lstrcpynA(host.programFolder, a, sizeof host.programFolder);
      int r = BindMacroEngine(&rs);
      Answer(r ? "1" : "0 " + g_boxes);
    } else if (c == "attach") {
      HANDLE m = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, a);
      standIn.helper = m ? static_cast<TarnwickSharedMem*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
      Answer(standIn.helper ? "1" : "0");
    } else if (c == "take") {
      int r = MacroRunGuard(&rs);
      Answer(std::to_string(r) + " " + g_boxes);
    } else if (c == "clear") {
      ClearMacroRunGuard(&rs);
      Answer("1");
    } else if (c == "race") {
      HANDLE m = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, a);
      auto* counters = m ? static_cast<Counters*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
      if (!counters) {
        Answer("nomap");
        continue;
      }
      int rounds = atoi(b), won = 0, shared = 0;
      g_quietBoxes = true;
      for (int i = 0; i < rounds; ++i) {
        if (!MacroRunGuard(&rs)) continue;
        ++won;
        if (InterlockedIncrement(&counters->holders) != 1) ++shared;
        SwitchToThread();
        InterlockedDecrement(&counters->holders);
        ClearMacroRunGuard(&rs);
      }
      g_quietBoxes = false;
      Answer(std::to_string(won) + " " + std::to_string(shared));
      UnmapViewOfFile(counters);
      CloseHandle(m);
    } else {
      Answer("unknown");
    }
  }
  MacroRunDestroy(&rs);
  return 0;
}
