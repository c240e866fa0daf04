// Real editor processes for the tests that start them: starting and ending one, finding
// its windows, and running a function of a test library inside it.
#pragma once
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "app/tests/EditorTestSupport.h"
#include "platform/tests/Wait.h"
#include "shell/SharedMemLink.h"

#include <psapi.h>  // after windows.h, which it needs
#include <tlhelp32.h>


struct Editor {
  PROCESS_INFORMATION pi = {};
  // Unless a test looks at it, a start skips the hang check ("/;"): an editor a test ended
  // before its window stood leaves the mark of a start under way, and the next start
  // would ask, with no one to answer, whichever test it belongs to. Options that must come
  // first on a command line keep their place; such a start does its check.
  bool hangCheck = false;
  // The program folder the editor starts from; empty: the built programs' own.
  std::wstring folder;
  // The handles have one owner: a copy would end the process when either copy went (a
  // growing vector of editors once ended the first editor that way).
  Editor() = default;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  Editor(Editor&& other) noexcept : pi(other.pi), hangCheck(other.hangCheck), folder(std::move(other.folder)) {
    other.pi = {};
  }
  bool Start(const std::wstring& arguments) {
    const std::wstring from = folder.empty() ? BinFolder() : folder;
    bool first = arguments.size() >= 2 && arguments[0] == L'/' && wcschr(L";&-pPzZ", arguments[1]) != nullptr;
    std::wstring line = L"\"" + from + L"\\Vessa.exe\" " + (hangCheck || first ? L"" : L"/; ") + arguments;
    STARTUPINFOW si = {sizeof si};
    // Under Wine a start right after another editor ended is now and then refused; a
    // refusal is said and the start tried again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, from.c_str(), &si, &pi)) return true;
      fprintf(stderr, "Vessa.exe did not start (error %lu)\n", static_cast<unsigned long>(GetLastError()));
      Sleep(500);
    }
    return false;
  }
  DWORD Wait(DWORD ms) {
    if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  // Waits until the process has ended (true), or until a modal window of it has stood over
  // its disabled frame for a second (a question, such as whether to save a changed document,
  // asked on the way out, which waits for an answer): waiting on would only run to the
  // bound. A window that shows only while the editor ends goes within the second.
  bool WaitEndOrQuestion(HWND frame, DWORD ms) {
    HWND standing = nullptr;
    DWORD since = 0;
    for (DWORD start = GetTickCount();; Sleep(20)) {
      if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) return true;
      HWND popup = nullptr;
      if (frame && IsWindow(frame) && !IsWindowEnabled(frame)) {
        popup = GetLastActivePopup(frame);
        if (popup == frame || !IsWindowVisible(popup)) popup = nullptr;
      }
      if (popup != standing) {
        standing = popup;
        since = GetTickCount();
      } else if (standing && GetTickCount() - since >= 1000) {
        return false;
      }
      if (GetTickCount() - start >= ms) return false;
    }
  }
  ~Editor() {
    if (pi.hProcess) {
      if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }
};

// What a process shows, for a failure's message: whether it still runs and its visible
// top-level windows ("class 'title'"), for instance a message box that held its start.
inline std::string WindowsOfProcess(const Editor& editor) {
  struct List {
    DWORD pid;
    std::string text;
  } list = {editor.pi.dwProcessId, ""};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* l = reinterpret_cast<List*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != l->pid || !IsWindowVisible(w)) return TRUE;
        char name[64] = "", title[200] = "";
        GetClassNameA(w, name, sizeof name);
        GetWindowTextA(w, title, sizeof title);
        l->text += std::string(" ") + name + " '" + title + "'";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  const bool running = editor.pi.hProcess && WaitForSingleObject(editor.pi.hProcess, 0) == WAIT_TIMEOUT;
  return std::string(running ? "running;" : "ended;") + (list.text.empty() ? " no window" : list.text);
}

// A file of the text in the temporary folder; its path.
inline std::wstring WriteTempFile(const wchar_t* name, const char* text) {
  WCHAR dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(f, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(f);
  return path;
}

inline HWND FindWindowOf(DWORD pid, const WCHAR* cls, DWORD timeoutMs) {
  struct Search {
    DWORD pid;
    const WCHAR* cls;
    HWND found;
  } search = {pid, cls, nullptr};
  DWORD start = GetTickCount();
  do {
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          WCHAR name[64];
          GetClassNameW(w, name, 64);
          if (owner == s->pid && wcscmp(name, s->cls) == 0 && IsWindowVisible(w)) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

// A visible dialog of the process with the caption.
inline HWND DialogOf(DWORD pid, const WCHAR* caption) {
  struct Find {
    DWORD pid;
    const WCHAR* caption;
    HWND found;
  } find = {pid, caption, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        WCHAR cls[16] = L"", text[64] = L"";
        GetClassNameW(w, cls, 16);
        InternalGetWindowText(w, text, 64);
        if (owner == f->pid && IsWindowVisible(w) && lstrcmpW(cls, L"#32770") == 0 && lstrcmpW(text, f->caption) == 0) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The page of a paged dialog that holds the control.
inline HWND PageWith(HWND frame, int control) {
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control)) return w;
  return nullptr;
}

// The shown editor frames of every process, top to bottom.
inline std::vector<HWND> VisibleEditorFrames() {
  std::vector<HWND> frames;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        WCHAR name[64] = L"";
        GetClassNameW(w, name, 64);
        if (wcscmp(name, L"Tarnwick32Class") == 0 && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&frames));
  return frames;
}

inline int CountFrames() {
  int count = 0;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        WCHAR name[64];
        GetClassNameW(w, name, 64);
        if (wcscmp(name, L"Tarnwick32Class") == 0) ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// The processes that PARENT started and that are still there, by their file name.
inline int ChildrenNamed(DWORD parent, const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0) ++count;
  CloseHandle(snapshot);
  return count;
}

// Closes another editor's frame and waits for its process (ended by force after 10 s).
inline void CloseEditorFrame(HWND frame) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 99);
    CloseHandle(process);
  }
}

inline HMODULE RemoteModule(HANDLE process, const WCHAR* name) {
  HMODULE modules[512];
  DWORD needed = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &needed)) return nullptr;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
    WCHAR base[MAX_PATH];
    if (GetModuleBaseNameW(process, modules[i], base, MAX_PATH) && lstrcmpiW(base, name) == 0) return modules[i];
  }
  return nullptr;
}

// Starts fn of the module `name` (loaded here at the same path as `local`) on a new thread
// of the process; the thread, or null.
inline HANDLE StartInProcess(HANDLE process, const WCHAR* name, HMODULE local, const char* fn, void* argument) {
  HMODULE remote = RemoteModule(process, name);
  FARPROC address = GetProcAddress(local, fn);
  if (!remote || !address) return nullptr;
  auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<uintptr_t>(remote) +
                                                        (reinterpret_cast<uintptr_t>(address) -
                                                         reinterpret_cast<uintptr_t>(local)));
  return CreateRemoteThread(process, nullptr, 0, start, argument, 0, nullptr);
}

// The same, waited for: the thread's exit code, or 0xDEAD.
inline DWORD CallInProcess(HANDLE process, const WCHAR* name, HMODULE local, const char* fn, void* argument) {
  HANDLE thread = StartInProcess(process, name, local, fn, argument);
  if (!thread) return 0xDEAD;
  DWORD code = 0xDEAD;
  if (WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0) GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

// Loads the library at path into the process; true when it was loaded.
inline bool LoadLibraryInProcess(HANDLE process, const std::wstring& path) {
  SIZE_T bytes = (path.size() + 1) * sizeof(WCHAR);
  void* remotePath = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remotePath || !WriteProcessMemory(process, remotePath, path.c_str(), bytes, nullptr)) return false;
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const DWORD loaded = CallInProcess(process, L"kernel32.dll", kernel, "LoadLibraryW", remotePath);
  VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
  return loaded != 0 && loaded != 0xDEAD;
}

// The shared blocks as an editor links them, once an editor window stands (a block the
// test made itself would name the test as its creator). Left again however the test ends:
// a link an assertion left open would keep the blocks past the last editor.
struct SharedBlocks {
  SharedMemLink link = {};
  bool Link() {
    if (link.helper && link.view) return true;
    uint32_t code = 0;
    OpenSharedMemory(&link, &code);
    if (link.view && !link.helper) OpenHelperSharedMemory(&link, 0);
    return link.helper && link.view;
  }
  // Once no editor runs, the blocks must go with the last of them: a block that outlives
  // every editor window is refused by the next start.
  void Unlink() {
    if (link.helper || link.view) CloseSharedMemory(&link);
    link = SharedMemLink{};
  }
  ~SharedBlocks() { Unlink(); }
  HWND Resident() const {
    return link.helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(link.helper->residentWindow)) : nullptr;
  }
};
