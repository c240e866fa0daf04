// Start-up time of the editor under Wine: from CreateProcess to the start-main-loop
// event and to the frame window standing, for a first editor (the shared block is
// made) and for a second one beside it; median of 20 starts each. Two peers: the goal
// figure (150 ms), and a bare window program (VessaStartPeer.exe) started between the
// editors of the same run, so that the load of a shared machine falls on both alike.
#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives the time in milliseconds. The counter's frequency is read once, by the static's
// initialiser, and kept; at 10,000,000 ticks a second, 25,000 ticks come out as 2.5 ms.
double Now() {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Cuts this program's own path at its last backslash and puts the name behind it, so the editor
// and the peer have to lie in the benchmark's directory.
std::wstring Program(const WCHAR* name) {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return std::wstring(path) + L"\\" + name;
}

// Looks through the top-level windows for a visible one of the class that the given process owns.
// The process id matters because two editors with the same window class stand side by side in a
// run.
HWND VisibleFrameOf(DWORD pid, const WCHAR* windowClass) {
  struct S {
    DWORD pid;
    const WCHAR* windowClass;
    HWND found;
  } s = {pid, windowClass, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<S*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        WCHAR cls[32];
        GetClassNameW(w, cls, 32);
        if (owner == s->pid && wcscmp(cls, s->windowClass) == 0 && IsWindowVisible(w)) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

struct Start {
  // -1 stands for a point that was not reached; main leaves such starts out of the medians.
  double toLoop = -1, toWindow = -1;
  PROCESS_INFORMATION pi = {};
  HWND frame = nullptr;
};

Start StartOne(const WCHAR* program = L"Vessa.exe", const WCHAR* windowClass = L"Tarnwick32Class") {
  Start s;
  // The event exists before the process starts, so the started program can open it by name. Manual
  // reset keeps it signalled until the loop below polls it.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, L"TarnwickStartMainLoopEvent");
  // CreateEventW hands back an existing event of this name if some process still holds it, perhaps
  // signalled by an earlier start; without the reset that would count as this start's main loop.
  ResetEvent(event);
  std::wstring line = L"\"" + Program(program) + L"\" /;";
  STARTUPINFOW si = {sizeof si};
  double t0 = Now();
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &s.pi)) return s;
  while (Now() - t0 < 20000) {
    // The two points are polled separately, since either may come first, and each time is taken
    // once. The 1 ms sleep bounds how finely they are seen.
    if (s.toLoop < 0 && WaitForSingleObject(event, 0) == WAIT_OBJECT_0) s.toLoop = Now() - t0;
    if (!s.frame && (s.frame = VisibleFrameOf(s.pi.dwProcessId, windowClass)) != nullptr) s.toWindow = Now() - t0;
    if (s.toLoop >= 0 && s.frame) break;
    Sleep(1);
  }
  CloseHandle(event);
  return s;
}

void Stop(Start& s) {
  if (s.frame) PostMessageW(s.frame, WM_CLOSE, 0, 0);
  if (s.pi.hProcess) {
    if (WaitForSingleObject(s.pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(s.pi.hProcess, 1);
    CloseHandle(s.pi.hProcess);
    CloseHandle(s.pi.hThread);
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the two middle values: of 20 starts, index 10, the
  // eleventh smallest.
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 20;
  std::vector<double> firstLoop, firstWindow, secondLoop, secondWindow, peerLoop, peerWindow;
  for (int i = 0; i < runs; ++i) {
    Start peer = StartOne(L"VessaStartPeer.exe", L"TwStartPeerClass");
    if (peer.toLoop >= 0) peerLoop.push_back(peer.toLoop);
    if (peer.toWindow >= 0) peerWindow.push_back(peer.toWindow);
    Stop(peer);
    Start first = StartOne();
    if (first.toLoop >= 0) firstLoop.push_back(first.toLoop);
    if (first.toWindow >= 0) firstWindow.push_back(first.toWindow);
    // The first editor is still running here, which is what makes this the second one; both are
    // stopped only after it was measured.
    Start second = StartOne();
    if (second.toLoop >= 0) secondLoop.push_back(second.toLoop);
    if (second.toWindow >= 0) secondWindow.push_back(second.toWindow);
    Stop(second);
    Stop(first);
  }
  const double goal = 150.0;
  double bareLoop = Median(peerLoop), bareWindow = Median(peerWindow);
  auto line = [](const char* name, const std::vector<double>& v, double peer, const char* peerName,
                 const char* goal = "") {
    // The ratio is the peer's time over ours, so above 1 means ours is quicker: 120 ms against the
    // goal of 150 gives 1.25. An empty series has the median -1 and prints a ratio of 0.
    double m = Median(v);
    printf("%s: ours %.1f ms, peer %.1f ms (%s), ratio %.2f%s\n", name, m, peer, peerName, m > 0 ? peer / m : 0.0,
           goal);
  };
  printf("# median of %d starts under Wine; peers: the goal figure, and a bare window program in the same run\n", runs);
  line("Vessa first process to main loop", firstLoop, bareLoop, "bare window program");
  line("Vessa first process to window", firstWindow, bareWindow, "bare window program", "   (goal: at least 0.77)");
  line("Vessa second process to main loop", secondLoop, bareLoop, "bare window program");
  line("Vessa second process to window", secondWindow, bareWindow, "bare window program");
  line("Vessa second process to window", secondWindow, goal, "goal");
  return 0;
}
