// EncBench PATH... [--out DIR] [--flags ACCDFLAG] [--repeat N]
// For each file: the byte-order-mark test and detection as a load does them, then
// the file decoded into internal text in blocks of 16352 bytes. Prints
//   PATH<TAB>KIND<TAB>NAME<TAB>MB/s
// (MB = 2^20 bytes; decode time only, the file is read into memory first; the best
// of N decodes, 3 by default, so that a busy machine disturbs the figure less).
// With --out DIR the decoded text is also written to DIR as UTF-8 under the
// file's own name.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "files/EncodingConvert.h"
#include "platform/InternalText.h"

namespace {

// Only the address of this is used here, as the last argument each codec state is initialised
// with.
int g_Owner;

// Sizes above 0x7FFFFFFF are refused before anything is allocated. The vector is first sized to
// the whole file and finally cut to the bytes that arrived, so an empty file succeeds with no
// data.
bool ReadWhole(const wchar_t* path, std::vector<unsigned char>* data) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size) || size.QuadPart > 0x7FFFFFFF) {
    CloseHandle(h);
    return false;
  }
  data->resize((size_t)size.QuadPart);
  size_t done = 0;
  while (done < data->size()) {
    DWORD got = 0;
    // One call asks for at most 16 MB, so a 40 MB file takes at least three reads (16, 16 and 8).
    // A read that yields nothing has to end the loop, since done would no longer advance.
    DWORD want = (DWORD)std::min<size_t>(data->size() - done, 1 << 24);
    if (!ReadFile(h, data->data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  CloseHandle(h);
  data->resize(done);
  return true;
}

// A byte-order mark settles the kind at once and no analysers are created. Otherwise the blocks go
// to the analysers in file order until one call names a kind; the rest of the file is then not
// looked at.
int Detect(const std::vector<unsigned char>& data, const char* flags, DecodeStats* stats, bool* hasBomKind) {
  SniffBomOptions o = {0, 1, 0, 0};
  int kind = SniffBomBytes(data.data(), (int)std::min<size_t>(data.size(), 4), &o);
  *hasBomKind = kind != 0;
  if (kind) return kind;
  CodecState st;
  CodecStateInit(&st, 932, 1, 1, &g_Owner);
  CodecSetCandidates(&st, flags, "000", 0);
  CodecCreateAnalysers(&st);
  st.fileSize = (int64_t)data.size();
  size_t from = 0;
  int block = 0;
  // An empty file skips this loop and is settled by the end conversion below. The flag passed as
  // block == 0 is true for the first block alone.
  while (from < data.size() && !st.kind) {
    int n = (int)std::min<size_t>(DETECT_BLOCK_SIZE, data.size() - from);
    int k = 0;
    if (DetectEncoding(&st, data.data() + from, n, block == 0, &k, stats) && k) st.kind = (uint8_t)k;
    from += n;
    ++block;
  }
  unsigned char tail[64];
  if (!st.kind) CodecEndConvert(&st, 0, tail, nullptr);   // undecided: Shift-JIS
  else FreeAnalysers(&st);
  return st.kind;
}

// The output name is what follows the last slash, backslash or colon, so inputs of the same name
// from different folders share one output file and the later one replaces the earlier.
bool WriteUtf8(const std::wstring& dir, const wchar_t* path, const std::string& text) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'/' || *p == L'\\' || *p == L':') name = p + 1;
  std::wstring out = dir + L"\\" + name;
  // Room for one UTF-16 unit per internal byte and one to spare; the real length comes from the
  // returned end pointer.
  std::vector<WCHAR> wide(text.size() + 1);
  WCHAR* end = InternalToWide(wide.data(), text.data(), (int)text.size());
  int units = (int)(end - wide.data());
  // This call only measures. Empty text gives 0, which skips the conversion and leaves an empty
  // file.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes > 0 ? bytes : 0, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
  HANDLE h = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
  CloseHandle(h);
  return ok && written == utf8.size();
}

}  // namespace

// The arguments are taken as UTF-16 from the command line, so paths outside the ANSI code page
// stay intact. Returns 2 without a path, 1 when a file failed, otherwise 0.
int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring outDir;
  std::string flags = g_DefaultAccdFlag;
  std::vector<wchar_t*> paths;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    if (!lstrcmpW(argv[i], L"--out") && i + 1 < argc) outDir = argv[++i];
    else if (!lstrcmpW(argv[i], L"--repeat") && i + 1 < argc) repeat = _wtoi(argv[++i]);
    else if (!lstrcmpW(argv[i], L"--flags") && i + 1 < argc) {
      char buf[64];
      WideCharToMultiByte(CP_ACP, 0, argv[++i], -1, buf, sizeof(buf), nullptr, nullptr);
      flags = buf;
    } else paths.push_back(argv[i]);
  }
  // _wtoi gives 0 for text that is no number; with no pass at all nothing would be decoded or kept
  // for the output.
  if (repeat < 1) repeat = 1;
  if (paths.empty()) {
    fprintf(stderr, "usage: EncBench PATH... [--out DIR] [--flags ACCDFLAG]\n");
    return 2;
  }
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  int failures = 0;
  // Four output bytes per input byte and 64 more: 4 * 16352 + 64 = 65472.
  std::vector<unsigned char> out(4 * DETECT_BLOCK_SIZE + 64);
  for (wchar_t* path : paths) {
    char shown[1024];
    WideCharToMultiByte(CP_UTF8, 0, path, -1, shown, sizeof(shown), nullptr, nullptr);
    std::vector<unsigned char> data;
    if (!ReadWhole(path, &data)) {
      fprintf(stderr, "%s: cannot read\n", shown);
      ++failures;
      continue;
    }
    DecodeStats stats;
    bool bomKind = false;
    int kind = Detect(data, flags.c_str(), &stats, &bomKind);

    double best = 0;
    std::string text;
    for (int pass = 0; pass < repeat; ++pass) {
      // A fresh state for each pass, given the kind found above, keeps detection out of the timing
      // and starts every decode at the first byte.
      CodecState st;
      CodecStateInit(&st, 932, 1, 1, &g_Owner);
      st.kind = (uint8_t)kind;
      st.fileSize = (int64_t)data.size();
      CodecInitDecoder(&st, nullptr);
      // The decoded text is kept only on the last pass, and only when it is written.
      bool keep = !outDir.empty() && pass + 1 == repeat;
      text.clear();
      // Reserved before the clock starts, so that growing the string disturbs the timed pass less.
      if (keep) text.reserve(data.size() + data.size() / 4);
      LARGE_INTEGER t0, t1;
      QueryPerformanceCounter(&t0);
      for (size_t from = 0; from < data.size(); from += DETECT_BLOCK_SIZE) {
        int n = (int)std::min<size_t>(DETECT_BLOCK_SIZE, data.size() - from);
        int got = CodecDecodeBlock(&st, data.data() + from, n, out.data());
        if (keep) text.append(reinterpret_cast<char*>(out.data()), got);
      }
      // After the last block, this call without input and then the end conversion may each still
      // return bytes; they are appended in that order and count in the time.
      int got = CodecDecodeBlock(&st, nullptr, 0, out.data());
      if (keep) text.append(reinterpret_cast<char*>(out.data()), got);
      got = CodecEndConvert(&st, 0, out.data(), nullptr);
      if (keep) text.append(reinterpret_cast<char*>(out.data()), got);
      QueryPerformanceCounter(&t1);
      double seconds = (double)(t1.QuadPart - t0.QuadPart) / (double)freq.QuadPart;
      // For example, 10485760 bytes in 0.05 s are 10 / 0.05 = 200 MB/s; an empty file gives 0.
      double mbps = seconds > 0 ? (double)data.size() / 1048576.0 / seconds : 0.0;
      if (mbps > best) best = mbps;
    }
    double mbps = best;
    const EncodingKindInfo* info = EncodingKindInfoOf(kind);
    printf("%s\t%d\t%s\t%.1f\n", shown, kind, info ? info->name : "?", mbps);
    fflush(stdout);
    if (!outDir.empty() && !WriteUtf8(outDir, path, text)) {
      fprintf(stderr, "%s: cannot write the decoded text\n", shown);
      ++failures;
    }
  }
  LocalFree(argv);
  return failures ? 1 : 0;
}
