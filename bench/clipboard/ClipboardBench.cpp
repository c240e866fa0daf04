// Copy and paste of a 10 MB selection of Japanese text within one real editor: a Shift-JIS
// file opened by Vessa.exe, all of it selected, then Copy and Paste as the menu gives them
// (each command sent to the frame, so the time ends when the command has run). The peer is
// this process putting the same text, ready as CF_UNICODETEXT, on the clipboard with
// OpenClipboard / SetClipboardData, measured in the same run (goal: at most 2x, ratio at
// least 0.5). The paste's peer is the floor of any paste: the clipboard's text read bare
// (its CF_UNICODETEXT block copied out) plus a text store built of the same lines without
// a window, both measured in the same run (goal: at most 2x that floor).
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchEditor.h"
#include "bench/BenchText.h"
#include "config/CommandNumbers.h"

namespace {

// About `bytes` of Shift-JIS lines made mostly of kana and kanji.
std::string JapaneseText(size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  char line[256];
  for (int n = 0; text.size() < bytes; n++) {
    snprintf(line, sizeof line,
             "%06d \x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x8a\xbf\x8e\x9a\x82\xcc\x8d\x73\x82\xc5\x82\xb7\x81\x42"
             "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x83\x65\x83\x4c\x83\x58\x83\x67\x81\x41\x82\xb1\x82\xea"
             "\x82\xcd\x8e\x8e\x8c\xb1\x82\xc5\x82\xb7\r\n",
             n);
    text += line;
  }
  return text;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  CloseHandle(f);
  return ok;
}

// Seconds to put the ready UTF-16 block on the clipboard; -1 when the clipboard refused.
double PeerCopy(const std::string& text) {
  int units = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(units) + 1) * sizeof(WCHAR));
  if (!block) return -1;
  auto* w = static_cast<WCHAR*>(GlobalLock(block));
  MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), w, units);
  w[units] = 0;
  GlobalUnlock(block);
  double t0 = BenchSeconds();
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return -1;
  }
  EmptyClipboard();
  bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  double t = BenchSeconds() - t0;
  if (!set) GlobalFree(block);
  return set ? t : -1;
}


// Seconds to read the clipboard's UTF-16 text out into memory; -1 when it held none.
double PeerRead() {
  double t0 = BenchSeconds();
  if (!OpenClipboard(nullptr)) return -1;
  std::vector<WCHAR> units;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
    if (const WCHAR* p = static_cast<const WCHAR*>(GlobalLock(h))) {
      units.assign(p, p + GlobalSize(h) / sizeof(WCHAR));
      GlobalUnlock(h);
    }
  CloseClipboard();
  double t = BenchSeconds() - t0;
  return units.empty() ? -1 : t;
}

// Seconds to build a store, without a window, of the lines of TEXT (CR LF ends each).
double PeerBuild(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (char c : text)
    if (c != '\r') lines.push_back(c);
  BenchText store(256, 8000000, false);
  double t0 = BenchSeconds();
  bool built = store.Build(lines);
  double t = BenchSeconds() - t0;
  return built ? t : -1;
}

// Bytes of code-page text on the clipboard (its CF_TEXT up to the terminator); 0 when none.
size_t ClipboardTextBytes() {
  size_t n = 0;
  if (!OpenClipboard(nullptr)) return 0;
  if (HANDLE h = GetClipboardData(CF_TEXT))
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      n = strnlen(p, GlobalSize(h));
      GlobalUnlock(h);
    }
  CloseClipboard();
  return n;
}

// The document's size as a copy of all of it gives it (untimed).
size_t DocumentBytes(BenchEditor* e) {
  SendMessageW(e->frame, WM_COMMAND, CMD_SELECT_ALL, 0);
  SendMessageW(e->frame, WM_COMMAND, CMD_COPY, 0);
  return ClipboardTextBytes();
}

}  // namespace

// Each figure is the best of a few rounds: under Wine the clipboard's own cost varies a
// lot from one call to the next (its X11 side runs in another process), and a round in
// which the editor did not copy or paste all of the text is not counted.
int main() {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"TwClipboardBench10M.txt";
  const std::string text = JapaneseText(10u * 1024 * 1024);
  if (!WriteFileBytes(file, text)) return 1;
  constexpr int kRounds = 5;
  double peer = -1, copy = -1, paste = -1, read = -1, build = -1;
  auto best = [](double* held, double t) {
    if (t >= 0 && (*held < 0 || t < *held)) *held = t;
  };
  {
    BenchEditor e;
    if (e.Start(file) && e.WaitLoaded(L'X')) {
      // The whole text: the file's and the X typed to see the load end.
      const size_t whole = DocumentBytes(&e);
      if (whole < text.size()) fprintf(stderr, "the document holds %zu bytes of %zu\n", whole, text.size());
      for (int round = 0; round < kRounds; round++) {
        best(&peer, PeerCopy(text));
        SendMessageW(e.frame, WM_COMMAND, CMD_SELECT_ALL, 0);
        const DWORD sequence = GetClipboardSequenceNumber();
        double t0 = BenchSeconds();
        SendMessageW(e.frame, WM_COMMAND, CMD_COPY, 0);
        const double c = BenchSeconds() - t0;
        if (GetClipboardSequenceNumber() == sequence || ClipboardTextBytes() != whole) continue;
        best(&copy, c);
        best(&read, PeerRead());
        // The paste puts the copy in at the caret (or in place of the selection, when the
        // copy left it); an undo takes the document back for the next round.
        t0 = BenchSeconds();
        SendMessageW(e.frame, WM_COMMAND, CMD_PASTE, 0);
        const double p = BenchSeconds() - t0;
        const size_t after = DocumentBytes(&e);
        if (after == whole || after == 2 * whole) best(&paste, p);
        if (after != whole) SendMessageW(e.frame, WM_COMMAND, CMD_UNDO, 0);
      }
    }
  }
  DeleteFileW(file.c_str());
  for (int round = 0; round < kRounds; round++) best(&build, PeerBuild(text));
  if (peer < 0 || copy < 0 || paste < 0 || read < 0 || build < 0) {
    fprintf(stderr, "the clipboard or the editor did not copy and paste (peer %.3f, copy %.3f, paste %.3f)\n", peer,
            copy, paste);
    return 1;
  }
  printf("# %zu bytes of Shift-JIS text, all of it selected in one editor; best of %d rounds\n", text.size(), kRounds);
  printf("# bare clipboard read %.3f s, store built of the same lines %.3f s\n", read, build);
  BenchReport("copy 10 MB", copy, peer, "peer = the bare clipboard write; goal: at least 0.5");
  BenchReport("paste 10 MB", paste, read + build,
              "peer = the floor: the bare clipboard read plus a store built of the same bytes; goal: at least 0.5");
  return 0;
}
