// Benchmarks of TARNMAC.DLL, loaded by name like the editor does:
//   compile a 10,000-line macro, print it back, set and read 10,000 variables.
// There is no peer implementation to run; "peer" is the goal time of each figure.
// Prints one line per figure: "NAME: ours X, peer Y, ratio Z" (milliseconds).
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "TarnmacLoader.h"

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return c.QuadPart * 1000.0 / f.QuadPart;
}

template <class F>
double Best(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    double t0 = Now();
    f();
    double t = Now() - t0;
    if (t < best) best = t;
  }
  return best;
}

// The peer column is the goal time; the ratio is goal over ours, as for every
// benchmark (above 1: within the goal).
void Report(const char* name, double ours, double goal) {
  printf("%s: ours %.2f ms, peer %.2f ms (goal), ratio %.2f\n", name, ours, goal, ours > 0 ? goal / ours : 0.0);
}

std::string TenThousandLines() {
  static const char* const kLines[] = {
      "#i = #i + 1;",
      "if (#i > 100 && #j < 3) beep;",
      "$s = leftstr($t, 3) + midstr($t, 1, 2) + \"text\\t\";",
      "searchdown \"abc\", word, hilight;",
      "while (#k < 10) { #k = #k + 1; }",
      "message str(#i) + \" of \" + str(linecount);",
      "call sub, #i, \"arg\";",
      "golineend; cursordown; selectall; copy;",
      "openfile \"C:\\\\dir\\\\file.txt\", utf8, lf;",
      "#v[#i] = strlen($s) * 2 - tickcount % 7;",
  };
  std::string s;
  for (int i = 0; i < 10000; ++i) {
    s += kLines[i % 10];
    s += "\r\n";
  }
  s += "sub:\r\nreturn;\r\n";
  return s;
}

}  // namespace

int main() {
  TarnmacApi* t = Tarnmac();
  if (!t) {
    printf("TARNMAC.DLL not found\n");
    return 1;
  }
  std::string source = TenThousandLines();
  source.append(2, '\0');
  std::vector<unsigned char> code(0x40000);
  int length = 0;
  double compile = Best(7, [&] {
    length = t->LoadMacro(nullptr, "bench.mac", source.data(), static_cast<int>(source.size() - 2), code.data(),
                          static_cast<int>(code.size()));
  });
  if (length <= 0) {
    printf("compile failed\n");
    return 1;
  }
  Report("macro compile 10000 lines", compile, 50.0);

  char dir[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "mbn", 0, path);
  HANDLE f = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  double print = Best(5, [&] {
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    t->SaveMacro(nullptr, f, code.data(), length);
  });
  CloseHandle(f);
  Report("macro print 10000 lines", print, 50.0);

  INITMACROEX init{8, 0};
  t->InitMacroEx(&init);
  char name[32];
  double vars = Best(3, [&] {
    t->EndMacro();
    t->BeginMacro();
    for (int i = 0; i < 10000; ++i) {
      snprintf(name, sizeof(name), "var%05d", i);
      t->SetNumVar(name, i + 1);
    }
    int64_t sum = 0;
    for (int i = 0; i < 10000; ++i) {
      snprintf(name, sizeof(name), "var%05d", i);
      sum += t->GetNumVar(name);
    }
    if (sum != 50005000) printf("variable check failed\n");
  });
  Report("macro variables 10000 set and read", vars, 100.0);
  double strs = Best(3, [&] {
    t->EndMacro();
    t->BeginMacro();
    for (int i = 0; i < 10000; ++i) {
      snprintf(name, sizeof(name), "str%05d", i);
      t->SetStrVar(name, name);
    }
    for (int i = 0; i < 10000; ++i) {
      snprintf(name, sizeof(name), "str%05d", i);
      t->GetStrVar(name);
    }
  });
  t->EndMacro();
  Report("macro string variables 10000 set and read", strs, 100.0);
  return 0;
}
