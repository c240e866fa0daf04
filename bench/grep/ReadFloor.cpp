// ReadFloor FOLDER: the floor under a grep of the tree, what no grep can go below on this
// system: every file below FOLDER found, opened, read whole in 64 KB pieces and closed,
// one after another, nothing looked at. Prints one line of
//   ms  files  bytes  processor-ms
// Run beside GrepBench in the same run, so that both see the same file cache.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

#include <string>

namespace {

unsigned long long g_bytes = 0;
unsigned g_files = 0;
char g_buffer[65536];

void ReadTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (entry.cFileName[0] == L'.' && (!entry.cFileName[1] || (entry.cFileName[1] == L'.' && !entry.cFileName[2])))
      continue;
    const std::wstring path = folder + L"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ReadTree(path);
      continue;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD got = 0;
    while (ReadFile(file, g_buffer, sizeof g_buffer, &got, nullptr) && got) g_bytes += got;
    CloseHandle(file);
    ++g_files;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 2) {
    fprintf(stderr, "usage: ReadFloor FOLDER\n");
    return 2;
  }
  auto cpuMs = [] {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](FILETIME f) { return (double)(((unsigned long long)f.dwHighDateTime << 32) | f.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
  };
  const double cpuStart = cpuMs();
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  ReadTree(argv[1]);
  QueryPerformanceCounter(&end);
  printf("%.1f\t%u\t%llu\t%.1f\n", (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart, g_files,
         g_bytes, cpuMs() - cpuStart);
  LocalFree(argv);
  return 0;
}
