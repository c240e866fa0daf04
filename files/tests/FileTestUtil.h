// Scratch trees and whole-file helpers of the file manager tests (ASCII paths).
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

struct TempTree {
  std::string root;   // with a trailing backslash
  TempTree() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    for (unsigned i = 0;; ++i) {
      std::string path = std::string(temp) + "twfm" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(i);
      if (CreateDirectoryA(path.c_str(), nullptr)) {
        root = path + "\\";
        break;
      }
    }
  }
  ~TempTree() { Remove(root); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  std::string operator/(const std::string& name) const { return root + name; }

  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(path + "\\");
        } else {
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find, &fd));
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }
  // File names in the folder (not recursive), sorted.
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((root + sub + "*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = fd.cFileName;
        if (name != "." && name != "..") out.push_back(name);
      } while (FindNextFileA(find, &fd));
      FindClose(find);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD piece = (DWORD)std::min<size_t>(bytes.size() - done, 1 << 24), wrote = 0;
    ok = WriteFile(h, bytes.data() + done, piece, &wrote, nullptr) && wrote == piece;
    done += piece;
  }
  CloseHandle(h);
  return ok;
}

inline std::string ReadWholeFile(const std::string& path, bool* found = nullptr) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (found) *found = h != INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) return std::string();
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  std::string out((size_t)size.QuadPart, '\0');
  size_t done = 0;
  while (done < out.size()) {
    DWORD got = 0;
    DWORD piece = (DWORD)std::min<size_t>(out.size() - done, 1 << 24);
    if (!ReadFile(h, &out[done], piece, &got, nullptr) || got == 0) break;
    done += got;
  }
  out.resize(done);
  CloseHandle(h);
  return out;
}

// Equality of two byte strings that reports only the sizes and the first difference.
inline ::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
