// The macro run loop: 10,000,000 iterations of an integer add and a compare, with a
// string concatenation every 1000th, compiled through TARNMAC.DLL and run by the engine
// on a host without a window. Prints the best of three runs as
//   iterations per second, seconds of the run
// for run.sh, which sets it beside the same loop in Python.
#include <windows.h>
#include <stdio.h>

#include <string>

#include "macro/MacroLoad.h"
#include "macro/MacroRun.h"

namespace {

const char kLoop[] =
    "#i = 0;\n"
    "$s = \"\";\n"
    "while (#i < 10000000) {\n"
    "  #i = #i + 1;\n"
    "  if (#i % 1000 == 0) $s = $s + \"x\";\n"
    "}\n";

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

int Box(MacroHost*, const char* text, const char*, UINT) {
  fprintf(stderr, "box: %s\n", text);
  return IDOK;
}

}  // namespace

int main() {
  char folder[MAX_PATH], temp[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  while (n > 0 && folder[n - 1] != '\\') --n;
  folder[n] = 0;
  GetTempPathA(MAX_PATH, temp);
  std::string path = std::string(temp) + "twmacroloop.mac";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(f, kLoop, sizeof kLoop - 1, &put, nullptr);
  CloseHandle(f);

  int32_t result = 0;
  uint8_t running = 0, errorsOff = 0, inCommand = 0, shown = 0;
  MacroHost host = {};
  host.result = &result;
  host.macroRunning = &running;
  host.errorsOff = &errorsOff;
  host.inCommand = &inCommand;
  host.messageShown = &shown;
  host.messageBox = Box;
  lstrcpynA(host.programFolder, folder, sizeof host.programFolder);
  MACRO_RUN_STATE rs;
  MacroRunInit(&rs, &host);

  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    double t0 = Now();
    if (!RunMacroFile(&rs, path.c_str(), path.c_str(), 0)) {
      fprintf(stderr, "the macro did not run\n");
      return 1;
    }
    double t = Now() - t0;
    if (t < best) best = t;
  }
  MacroRunDestroy(&rs);
  DeleteFileA(path.c_str());
  printf("%.0f %.3f\n", 10000000.0 / best, best);
  return 0;
}
