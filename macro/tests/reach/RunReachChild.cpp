// The child program of the pipe tests. Its arguments say what it does:
//   out HEX [HEX...]   writes each hex-coded piece to standard output, a pause between
//   err HEX            writes the piece to standard error
//   echo               copies standard input to standard output
//   args               writes each of its arguments after the first on a line of its own
//   exit N             ends with exit code N
//   wait               waits until it is ended from outside
//   sleep MS           waits that long, then ends
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

static std::string FromHex(const char* hex) {
  std::string bytes;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    bytes += static_cast<char>(strtoul(pair, nullptr, 16));
  }
  return bytes;
}

static void Put(HANDLE h, const std::string& s) {
  DWORD n = 0;
  WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

int main(int argc, char** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "out") || !strcmp(argv[i], "err")) {
      HANDLE h = argv[i][0] == 'o' ? out : err;
      while (i + 1 < argc && strlen(argv[i + 1]) % 2 == 0 && strspn(argv[i + 1], "0123456789abcdefABCDEF") == strlen(argv[i + 1])) {
        Put(h, FromHex(argv[++i]));
        FlushFileBuffers(h);
        Sleep(30);
      }
    } else if (!strcmp(argv[i], "echo")) {
      char block[4096];
      DWORD n = 0;
      while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &n, nullptr) && n) Put(out, std::string(block, n));
    } else if (!strcmp(argv[i], "args")) {
      for (int j = i + 1; j < argc; ++j) Put(out, std::string(argv[j]) + "\n");
      return 0;
    } else if (!strcmp(argv[i], "exit") && i + 1 < argc) {
      return atoi(argv[++i]);
    } else if (!strcmp(argv[i], "sleep") && i + 1 < argc) {
      Sleep(static_cast<DWORD>(atoi(argv[++i])));
    } else if (!strcmp(argv[i], "wait")) {
      Sleep(INFINITE);
    }
  }
  return 0;
}
