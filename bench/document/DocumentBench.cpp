// Opening and saving a big file in a real editor: a 100 MB Shift-JIS file given on the
// command line of Vessa.exe, timed from the process start to the end of its load, and a
// save after one typed character (Save as the menu gives it, timed until the window says
// the document is no longer modified). The peer is a plain read of the same file into
// memory and a plain write of those bytes to a new file, measured in the same run; the
// start of an editor on a 1 KB file is timed too, so that the start's own cost shows.
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchEditor.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/Messages.h"

namespace {

double Now() { return BenchSeconds() * 1000.0; }

// About `bytes` of Shift-JIS lines, kana and kanji among ASCII.
bool WriteDocument(const std::wstring& path, long long bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string block;
  char line[192];
  int n = 0;
  for (long long written = 0; written < bytes;) {
    block.clear();
    for (int i = 0; i < 4096 && written + (long long)block.size() < bytes; i++, n++) {
      snprintf(line, sizeof line,
               "%08d \x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8 \x8a\xbf\x8e\x9a\x82\xcc\x8d\x73 "
               "The quick brown fox jumps over the lazy dog \x83\x65\x83\x4c\x83\x58\x83\x67\r\n",
               n);
      block += line;
    }
    DWORD done = 0;
    WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &done, nullptr);
    written += block.size();
  }
  CloseHandle(f);
  return true;
}

using Editor = BenchEditor;

// The whole file read into memory and written to a new file: what any program must at
// least do to open and save it.
void PlainReadWrite(const std::wstring& path, const std::wstring& copy, double* read, double* write) {
  double t0 = Now();
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER size = {};
  GetFileSizeEx(f, &size);
  std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
  DWORD done = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(f);
  *read = Now() - t0;
  t0 = Now();
  HANDLE g = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WriteFile(g, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(g);
  *write = Now() - t0;
}


}  // namespace

int main() {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring big = std::wstring(temp) + L"TwDocumentBench100M.txt";
  const std::wstring copy = std::wstring(temp) + L"TwDocumentBenchCopy.txt";
  const std::wstring small = std::wstring(temp) + L"TwDocumentBench1K.txt";
  if (!WriteDocument(big, 100LL * 1024 * 1024) || !WriteDocument(small, 1024)) return 1;
  MaxLineSetting maxLine;
  double read = 0, write = 0;
  PlainReadWrite(big, copy, &read, &write);
  double start = -1, open = -1, save = -1;
  {
    Editor e;
    start = e.Open(small);
  }
  {
    Editor e;
    open = e.Open(big);
    if (open >= 0) save = e.Save();
  }
  DeleteFileW(big.c_str());
  DeleteFileW(copy.c_str());
  DeleteFileW(small.c_str());
  if (start < 0 || open < 0 || save < 0) {
    fprintf(stderr, "the editor did not open or save the file\n");
    return 1;
  }
  // The start on the small file is only a note: it is one start of another process, so
  // taking it from the open of the big file mixes two runs (and once gave a time below zero).
  printf("# 100 MB Shift-JIS file; an editor's start on a 1 KB file: %.0f ms\n", start);
  printf("open 100 MB to the end of the load: ours %.0f ms, peer %.0f ms (plain read), ratio %.2f (goal: at least 0.77)\n",
         open, read, read / open);
  printf("save 100 MB after one typed character: ours %.0f ms, peer %.0f ms (plain write), ratio %.2f (goal: at least 0.77)\n",
         save, write, write / save);
  return 0;
}
