// What the setup program's tests share: a run state of their own (folders, a settings
// root and an Uninstall key below test keys), message boxes answered and recorded, and
// bounded waits.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CheckedAlloc.h"
#include "platform/MessageBoxHook.h"
#include "platform/tests/Wait.h"
#include "setup/SetupFiles.h"
#include "setup/SetupState.h"
#include "standalone/SetupHelpers.h"

namespace setuptest {

// The boxes the program showed, as UTF-8 text; each takes the next queued answer, or the
// default answer when none is queued.
class BoxRecorder {
 public:
  // Sets the shared pointer before installing the hook, so that the hook finds its recorder from
  // the first box on. The destructor undoes both in the opposite order. One pointer serves the
  // whole process, so two recorders must not be alive together.
  BoxRecorder() {
    current() = this;
    previous_ = SetPlatformMessageBoxHook(&BoxRecorder::Hook);
  }
  ~BoxRecorder() {
    SetPlatformMessageBoxHook(previous_);
    current() = nullptr;
  }
  void Answer(int answer) {
    // The lock is needed because a test may queue answers on one thread while the box is shown on
    // another, as the wizard tests do.
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }
  std::vector<std::string> Captions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return captions_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
    captions_.clear();
    answers_.clear();
  }
  int defaultAnswer = IDOK;

 private:
  static BoxRecorder*& current() {
    static BoxRecorder* recorder = nullptr;
    return recorder;
  }
  static std::string Utf8(const WCHAR* text) {
    // Keeps a null text apart from an empty one in the record.
    if (!text) return "(null)";
    char out[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    // The length -1 makes the count include the terminating zero, which is dropped here. A failed
    // conversion returns 0 and gives an empty string.
    return n > 0 ? std::string(out, (size_t)(n - 1)) : std::string();
  }
  static int Hook(HWND, const WCHAR* text, const WCHAR* caption, UINT) {
    BoxRecorder* r = current();
    if (!r) return IDOK;
    std::lock_guard<std::mutex> lock(r->mutex_);
    r->texts_.push_back(Utf8(text));
    r->captions_.push_back(Utf8(caption));
    if (r->answers_.empty()) return r->defaultAnswer;
    int answer = r->answers_.front();
    r->answers_.pop_front();
    return answer;
  }
  PlatformMessageBoxHookFn previous_;
  std::mutex mutex_;
  std::vector<std::string> texts_, captions_;
  std::deque<int> answers_;
};


// The program's folder (with this test program standing in for TwSetup.exe) and test
// keys for the user's settings and the machine's Uninstall entry; all put back after.
class RunState {
 public:
  RunState() {
    // Saved before InitSetupPlaces overwrites it, since the destructor puts the whole structure
    // back. The fields of g_Setup are not saved; they are just set to known values.
    savedPlaces_ = g_SetupPlaces;
    InitSetupPlaces(GetModuleHandleW(nullptr));
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *strrchr(path, '\\') = 0;
    strcpy(g_Setup.setupFolder, path);
    strcpy(g_Setup.installFolder, path);
    // This path and the Uninstall path below both lie under a TarnwickSetupTests key, so the
    // destructor can delete the two trees without touching other settings.
    strcpy(g_SetupPlaces.settingsRootPath, "Software\\TarnwickSetupTests\\Root\\");
    strcpy(g_Setup.uninstallKeyPath, "SOFTWARE\\TarnwickSetupTests\\Uninstall\\Vessa");
    g_Setup.detectedFolder[0] = g_Setup.settingFolder[0] = 0;
    g_Setup.copyFailed = 0;
    g_Setup.silent = 0;
    g_Setup.ownerWindow = nullptr;
    // Allocated once and kept for later tests; between tests only the count goes back to 0.
    if (!g_Setup.assoc.entries)
      g_Setup.assoc.entries = static_cast<ASSOCENTRY*>(
          TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ASSOCENTRY) * ASSOC_LIST_CAPACITY));
    g_Setup.assoc.count = 0;
    // Kept in table order, because the destructor restores the states by index.
    for (SETUPFILE& file : SetupFiles) savedStates_.push_back(file.copyState);
  }
  ~RunState() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnwickSetupTests");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TarnwickSetupTests");
    g_SetupPlaces = savedPlaces_;
    for (size_t i = 0; i < savedStates_.size(); ++i) SetupFiles[i].copyState = savedStates_[i];
    g_Setup.assoc.count = 0;
    g_Setup.silent = 0;
  }

 private:
  SETUP_PLACES savedPlaces_;
  std::vector<int32_t> savedStates_;
};

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  explicit TempFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + name;
    // Clears what an interrupted run may have left under the same name. Two folders alive together
    // therefore need different names.
    Remove();
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~TempFolder() { Remove(); }
  std::string File(const std::string& name) const { return path + "\\" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // CREATE_ALWAYS replaces existing content, so a test can write the same name twice.
    HANDLE f = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
  }
  std::string Read(const std::string& name) const {
    HANDLE f = CreateFileA(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "(missing)";
    // Reads at most 65536 bytes, which is plenty for the short texts written here.
    char buffer[65536];
    DWORD got = 0;
    ReadFile(f, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(f);
    return std::string(buffer, got);
  }
  bool Exists(const std::string& name) const { return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string path;

 private:
  void Remove() { RemoveTree(path); }
  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        // Following "." would repeat the same folder without end, and ".." would lead out of it.
        if (name == "." || name == "..") continue;
        std::string full = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
        else {
          // DeleteFileA refuses a read-only file, and tests do set that attribute.
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    // Comes last, because RemoveDirectoryA removes only an empty folder. If the folder does not
    // exist, the search finds nothing and this call simply fails.
    RemoveDirectoryA(folder.c_str());
  }
};

}  // namespace setuptest
