// Typing into a real editor window: characters sent as WM_CHAR to the text window of a
// running Vessa.exe, the caret in the middle of the document, each followed by the
// window's repaint (RedrawWindow with RDW_UPDATENOW, which is UpdateWindow across
// processes). Time per character on a 100 MB document against the same on a 1 KB one
// (the cost must not grow with the document), and against one full paint of the window.
#include <windows.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchEditor.h"
#include "bench/typing/TypingProbe.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/Messages.h"

namespace {

double Now() { return BenchSeconds() * 1000.0; }

// A document of about `bytes` of 160-byte lines; its line count.
int WriteDocument(const std::wstring& path, long long bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  std::string block;
  int lines = 0;
  char line[192];
  for (long long written = 0; written < bytes;) {
    block.clear();
    for (int i = 0; i < 4096 && written + (long long)block.size() < bytes; i++) {
      snprintf(line, sizeof line,
               "%08d The quick brown fox jumps over the lazy dog; typing bench text..... "
               "Pack my box with five dozen liquor jugs; the five boxing wizards jump quickly.\r\n",
               lines);
      block += line;
      lines++;
    }
    DWORD done = 0;
    WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &done, nullptr);
    written += block.size();
  }
  CloseHandle(f);
  return lines;
}

struct Editor : BenchEditor {
  bool Start(const std::wstring& file, int middleLine) {
    BenchEditor::Start(file);
    if (!text) {
      fprintf(stderr, "no text window (frame %p)\n", (void*)frame);
      return false;
    }
    if (!WaitLoaded('#')) {
      fprintf(stderr, "the document never finished loading\n");
      return false;
    }

    // The caret to the middle line.
    SendMessageW(frame, WMX_GOTO_LINE, 0, middleLine);
    RedrawWindow(text, nullptr, nullptr, RDW_UPDATENOW);
    return true;
  }

  double TypePerCharacter(int count) {
    double t0 = Now();
    for (int i = 0; i < count; i++) {
      SendMessageW(text, WM_CHAR, 'a' + i % 26, 1);
      RedrawWindow(text, nullptr, nullptr, RDW_UPDATENOW);
    }
    return (Now() - t0) / count;
  }

  // The characters alone: typed on the window's own thread by the probe's message hook
  // (bench/typing/TypingProbe.cpp), so that no character waits for a paint or crosses a
  // process; the window paints once at the end, outside the time. Sent one by one from
  // here, every character would also pay the round trip between the processes and the
  // paint the window makes while it waits for the next one. -1 when the probe did not run.
  double EditPerCharacter(int count) {
    double result = -1;
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TypingProbeBlock),
                                        kTypingProbeBlockName);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, kTypingProbeDoneName);
    auto* block = mapping ? static_cast<TypingProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0,
                                                                         sizeof(TypingProbeBlock)))
                          : nullptr;
    HMODULE probe = LoadLibraryW((BenchFolder() + L"\\TypingProbe.dll").c_str());
    auto hook = probe ? reinterpret_cast<HOOKPROC>(GetProcAddress(probe, "TypingProbeHook")) : nullptr;
    HHOOK hooked = block && done && hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, probe, GetWindowThreadProcessId(text, nullptr))
                                         : nullptr;
    if (hooked) {
      block->count = count;
      block->typed = 0;
      PostMessageW(text, WM_NULL, kTypingProbeWParam, kTypingProbeLParam);
      if (WaitForSingleObject(done, 120000) == WAIT_OBJECT_0 && block->typed == count)
        result = block->seconds * 1000.0 / count;
      else
        fprintf(stderr, "the probe typed %ld of %d characters\n", block->typed, count);
      UnhookWindowsHookEx(hooked);
    } else {
      fprintf(stderr, "the typing probe could not be hooked to the editor\n");
    }
    RedrawWindow(text, nullptr, nullptr, RDW_UPDATENOW);
    if (probe) FreeLibrary(probe);
    if (block) UnmapViewOfFile(block);
    if (mapping) CloseHandle(mapping);
    if (done) CloseHandle(done);
    return result;
  }

  // A message to the text window that does nothing, and its answer: what every WM_CHAR
  // above costs before the window does anything with it.
  double RoundTrip(int count) {
    double t0 = Now();
    for (int i = 0; i < count; i++) SendMessageW(text, WM_NULL, 0, 0);
    return (Now() - t0) / count;
  }

  double FullPaint(int count) {
    double t0 = Now();
    for (int i = 0; i < count; i++) RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return (Now() - t0) / count;
  }
};


// Completion on for the editors started meanwhile: the list pops up while typing and
// takes the document's own words (the configuration every document without one reads).
struct CompletionOn {
  CompletionOn() {
    uint8_t block[36] = {36, 0};
    block[2] = 1;   // pop up while typing
    block[6] = 1;   // the document's own words
    HKEY key = OpenSettingsKey("Default", 1);
    WriteSettingBinary(key, "AutocompConfig", block, sizeof block);
    CloseSettingsKey(key);
  }
  ~CompletionOn() {
    HKEY key = OpenSettingsKey("Default", 1);
    RegistryApi.DeleteValue(key, "AutocompConfig");
    CloseSettingsKey(key);
  }
};

// --- Wine server requests ------------------------------------------------------------
// Run with --count against a Wine server of its own that traces every request
// (WINEDEBUG=+server): each stretch to count begins and ends with a global atom of its own
// name, and what the threads named made between the two is read back from the trace.

void Mark(const wchar_t* name) {
  if (ATOM atom = GlobalAddAtomW(name)) GlobalDeleteAtom(atom);
}

// A line of the trace by a thread ("0024: ..."): its thread's id, else false.
bool TraceThread(const std::string& line, DWORD* id) {
  if (line.size() < 8 || line[4] != ':' || line[5] != ' ') return false;
  *id = strtoul(line.substr(0, 4).c_str(), nullptr, 16);
  return true;
}

// Whether the line is a request ("get_message( ..."), not its reply ("get_message() = ...").
bool IsRequest(const std::string& line) {
  const size_t open = line.find('(');
  return open != std::string::npos && open + 1 < line.size() && line[open + 1] == ' ';
}

// The requests the threads made between the atoms begin and end ("0024: get_message( ...":
// a request, where its reply reads "0024: get_message() = ...").
long CountRequests(const std::string& trace, const char* begin, const char* end, const std::vector<DWORD>& threads) {
  std::ifstream in(trace);
  std::string line;
  bool inside = false;
  long count = 0;
  while (std::getline(in, line)) {
    if (line.find(begin) != std::string::npos) {
      inside = true;
      count = 0;
      continue;
    }
    if (!inside) continue;
    if (line.find(end) != std::string::npos) return count;
    DWORD id;
    if (!TraceThread(line, &id)) continue;
    bool ours = false;
    for (DWORD t : threads) ours = ours || t == id;
    if (ours && IsRequest(line)) count++;
  }
  return -1;
}

// The requests every thread of process pid made between the atoms begin and end; the
// process's threads are known by the trace's own replies (its first thread's, and those of
// the threads it made).
long CountProcessRequests(const std::string& trace, const char* begin, const char* end, DWORD pid) {
  std::ifstream in(trace);
  std::string line;
  bool inside = false;
  long count = 0;
  std::vector<DWORD> threads;
  auto ours = [&](DWORD id) {
    for (DWORD t : threads) if (t == id) return true;
    return false;
  };
  while (std::getline(in, line)) {
    if (line.find(begin) != std::string::npos) inside = true;
    DWORD id;
    if (!inside || !TraceThread(line, &id)) continue;
    if (line.find(end) != std::string::npos) return count;
    size_t at;
    if ((at = line.find("init_first_thread() = 0 { pid=")) != std::string::npos) {
      const DWORD owner = strtoul(line.c_str() + at + 30, nullptr, 16);
      const size_t tid = line.find("tid=", at);
      if (owner == pid && tid != std::string::npos) threads.push_back(strtoul(line.c_str() + tid + 4, nullptr, 16));
    } else if ((at = line.find("new_thread() = 0 { tid=")) != std::string::npos && ours(id)) {
      threads.push_back(strtoul(line.c_str() + at + 23, nullptr, 16));
    }
    if (ours(id) && IsRequest(line)) count++;
  }
  return -1;
}

// The requests of a process started on the command line until its visible top-level window
// of the class stands; -1 when it did not stand.
long CountStart(const std::string& trace, const std::wstring& line, const WCHAR* windowClass, const char* name) {
  const std::string begin = std::string("tw-count-start-") + name + "-begin";
  const std::string end = std::string("tw-count-start-") + name + "-end";
  const std::wstring wbegin(begin.begin(), begin.end()), wend(end.begin(), end.end());
  std::wstring command = line;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  Mark(wbegin.c_str());
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  HWND window = nullptr;
  for (int i = 0; i < 20000 && !window; i++) {
    window = BenchWindowOf(pi.dwProcessId, windowClass, nullptr);
    if (!window) Sleep(1);
  }
  Mark(wend.c_str());
  const long count = window ? CountProcessRequests(trace, begin.c_str(), end.c_str(), pi.dwProcessId) : -1;
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return count;
}

// The peer: the system's multi-line EDIT control in a window of its own thread, which types
// a burst on that thread when asked (as the probe does in the editor).
struct EditPeer {
  static constexpr UINT kBurst = WM_APP + 1;
  HWND frame = nullptr, edit = nullptr;
  HANDLE thread = nullptr, ready = nullptr;
  DWORD id = 0;

  static LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kBurst) {
      HWND edit = GetWindow(w, GW_CHILD);
      for (int i = 0; i < static_cast<int>(wp); i++) SendMessageW(edit, WM_CHAR, 'a' + i % 26, 1);
      return 1;
    }
    if (m == WM_SIZE) MoveWindow(GetWindow(w, GW_CHILD), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return DefWindowProcW(w, m, wp, lp);
  }
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<EditPeer*>(p);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwTypingPeer";
    RegisterClassW(&wc);
    self->frame = CreateWindowExW(0, wc.lpszClassName, L"peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    self->edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 800, 600,
                                 self->frame, nullptr, wc.hInstance, nullptr);
    std::string text;
    for (int i = 0; i < 40; i++) text += "The quick brown fox jumps over the lazy dog; typing bench text.\r\n";
    SetWindowTextA(self->edit, text.c_str());
    SetFocus(self->edit);
    SendMessageW(self->edit, EM_SETSEL, text.size() / 2, text.size() / 2);
    UpdateWindow(self->frame);
    SetEvent(self->ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return 0;
  }
  bool Start() {
    ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Run, this, 0, &id);
    return thread && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0 && edit;
  }
  ~EditPeer() {
    if (frame) PostMessageW(frame, WM_CLOSE, 0, 0);
    if (thread) {
      PostThreadMessageW(id, WM_QUIT, 0, 0);
      WaitForSingleObject(thread, 10000);
      CloseHandle(thread);
    }
    if (ready) CloseHandle(ready);
  }
};

// Counts, for `count` typed characters, what ours and the peer ask of the server: the
// character with its repaint (the sending thread and the window's), and the edit alone
// (the window's thread typing a burst to itself). Prints one line for each.
int CountServerRequests(int count, const std::string& trace) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"TwTypingCount.txt";
  const int lines = WriteDocument(file, 8 * 1024);
  const DWORD self = GetCurrentThreadId();
  long ours[3] = {-1, -1, -1}, peer[3] = {-1, -1, -1};
  {
    Editor e;
    if (e.Start(file, lines / 2)) {
      const DWORD window = GetWindowThreadProcessId(e.text, nullptr);
      e.TypePerCharacter(count);  // the first characters' one-time work stays outside
      Mark(L"tw-count-ours-typed-begin");
      e.TypePerCharacter(count);
      Mark(L"tw-count-ours-typed-end");
      // The edit alone: a burst of the characters less an empty burst (the probe's hook and
      // the burst's start and end).
      Mark(L"tw-count-ours-empty-begin");
      e.EditPerCharacter(0);
      Mark(L"tw-count-ours-empty-end");
      Mark(L"tw-count-ours-edit-begin");
      e.EditPerCharacter(count);
      Mark(L"tw-count-ours-edit-end");
      Mark(L"tw-count-ours-page-begin");
      for (int i = 0; i < count; i++) {
        SendMessageW(e.text, WM_KEYDOWN, i % 2 ? VK_PRIOR : VK_NEXT, 1);
        RedrawWindow(e.text, nullptr, nullptr, RDW_UPDATENOW);
      }
      Mark(L"tw-count-ours-page-end");
      ours[2] = CountRequests(trace, "tw-count-ours-page-begin", "tw-count-ours-page-end", {self, window});
      ours[0] = CountRequests(trace, "tw-count-ours-typed-begin", "tw-count-ours-typed-end", {self, window});
      const long burst = CountRequests(trace, "tw-count-ours-edit-begin", "tw-count-ours-edit-end", {window});
      const long empty = CountRequests(trace, "tw-count-ours-empty-begin", "tw-count-ours-empty-end", {window});
      if (burst >= 0 && empty >= 0) ours[1] = burst > empty ? burst - empty : 0;
    }
  }
  {
    EditPeer p;
    if (p.Start()) {
      auto typed = [&] {
        for (int i = 0; i < count; i++) {
          SendMessageW(p.edit, WM_CHAR, 'a' + i % 26, 1);
          RedrawWindow(p.edit, nullptr, nullptr, RDW_UPDATENOW);
        }
      };
      typed();
      Mark(L"tw-count-peer-typed-begin");
      typed();
      Mark(L"tw-count-peer-typed-end");
      Mark(L"tw-count-peer-empty-begin");
      SendMessageW(p.frame, EditPeer::kBurst, 0, 0);
      Mark(L"tw-count-peer-empty-end");
      Mark(L"tw-count-peer-edit-begin");
      SendMessageW(p.frame, EditPeer::kBurst, count, 0);
      Mark(L"tw-count-peer-edit-end");
      RedrawWindow(p.edit, nullptr, nullptr, RDW_UPDATENOW);
      Mark(L"tw-count-peer-page-begin");
      for (int i = 0; i < count; i++) {
        SendMessageW(p.edit, WM_KEYDOWN, i % 2 ? VK_PRIOR : VK_NEXT, 1);
        RedrawWindow(p.edit, nullptr, nullptr, RDW_UPDATENOW);
      }
      Mark(L"tw-count-peer-page-end");
      peer[2] = CountRequests(trace, "tw-count-peer-page-begin", "tw-count-peer-page-end", {self, p.id});
      peer[0] = CountRequests(trace, "tw-count-peer-typed-begin", "tw-count-peer-typed-end", {self, p.id});
      const long burst = CountRequests(trace, "tw-count-peer-edit-begin", "tw-count-peer-edit-end", {p.id});
      const long empty = CountRequests(trace, "tw-count-peer-empty-begin", "tw-count-peer-empty-end", {p.id});
      if (burst >= 0 && empty >= 0) peer[1] = burst > empty ? burst - empty : 0;
    }
  }
  const long start = CountStart(trace, L"\"" + BenchFolder() + L"\\Vessa.exe\" /; \"" + file + L"\"", L"Tarnwick32Class", "ours");
  const long bareStart = CountStart(trace, L"\"" + BenchFolder() + L"\\VessaStartPeer.exe\"", L"TwStartPeerClass", "peer");
  DeleteFileW(file.c_str());
  if (ours[0] < 0 || peer[0] < 0) {
    fprintf(stderr, "the server's trace held no counted stretch (is the server tracing?)\n");
    return 1;
  }
  printf("# Wine server requests per typed character, counted from the server's own trace (%d characters)\n", count);
  printf("server requests, typed character with its repaint: ours %.1f, peer %.1f (the EDIT control), ratio %.2f "
         "(goal: at least 1)\n",
         ours[0] / double(count), peer[0] / double(count), double(peer[0]) / (ours[0] ? ours[0] : 1));
  if (ours[1] >= 0 && peer[1] >= 0)
    printf("server requests, typed character, the edit alone: ours %.1f, peer %.1f (the EDIT control), ratio %.2f\n",
           ours[1] / double(count), peer[1] / double(count), double(peer[1]) / (ours[1] ? ours[1] : 1));
  if (ours[2] >= 0 && peer[2] >= 0)
    printf("server requests, page step (Page Down or Up) with its repaint: ours %.1f, peer %.1f (the EDIT control), "
           "ratio %.2f\n",
           ours[2] / double(count), peer[2] / double(count), double(peer[2]) / (ours[2] ? ours[2] : 1));
  if (start > 0 && bareStart > 0)
    printf("server requests, first process to window: ours %ld, peer %ld (a bare window program), ratio %.2f\n", start,
           bareStart, double(bareStart) / start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && strcmp(argv[1], "--count") == 0) return CountServerRequests(atoi(argv[2]), argv[3]);
  const int count = argc > 1 ? atoi(argv[1]) : 10000;
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring big = std::wstring(temp) + L"TwTypingBench100M.txt";
  const std::wstring small = std::wstring(temp) + L"TwTypingBench1K.txt";
  const int bigLines = WriteDocument(big, 100LL * 1024 * 1024);
  const int smallLines = WriteDocument(small, 1024);
  MaxLineSetting maxLine;
  double onSmall = -1, onBig = -1, paint = -1, editOnly = -1, roundTrip = -1, withCompletion = -1;
  {
    Editor e;
    if (e.Start(small, smallLines / 2 + 1)) onSmall = e.TypePerCharacter(count);
  }
  {
    Editor e;
    if (e.Start(big, bigLines / 2)) {
      paint = e.FullPaint(200);
      onBig = e.TypePerCharacter(count);
      editOnly = e.EditPerCharacter(count);
      roundTrip = e.RoundTrip(count);
    }
  }
  {
    CompletionOn on;
    Editor e;
    if (e.Start(big, bigLines / 2)) withCompletion = e.TypePerCharacter(count);
  }
  DeleteFileW(big.c_str());
  DeleteFileW(small.c_str());
  if (onSmall < 0 || onBig < 0) {
    fprintf(stderr, "the editor did not stand\n");
    return 1;
  }
  printf("# %d characters as WM_CHAR, each followed by the window's repaint; ms per character\n", count);
  printf("typing into 100 MB vs 1 KB: ours %.3f ms, peer %.3f ms (1 KB document), ratio %.2f (goal: at least 0.67)\n",
         onBig, onSmall, onSmall / onBig);
  printf("typing vs one full paint: ours %.3f ms, peer %.3f ms (full paint of the window), ratio %.2f (goal: at least 1)\n",
         onBig, paint, paint / onBig);
  if (withCompletion > 0)
    printf("typing into 100 MB, completion on vs off: ours %.3f ms, peer %.3f ms (completion off), ratio %.2f (goal: at least 0.91)\n",
           withCompletion, onBig, onBig / withCompletion);
  if (editOnly > 0)
    printf("typed character, the edit alone (typed on the window's thread, no repaint between characters): ours "
           "%.4f ms, peer 0.050 ms (the goal), ratio %.2f (goal: at least 1)\n",
           editOnly, 0.050 / editOnly);
  else
    printf("# typed character, the edit alone: not measured (the probe did not run)\n");
  printf("# of a message to the text window and back that does nothing (WM_NULL): %.3f ms\n", roundTrip);
  return 0;
}
