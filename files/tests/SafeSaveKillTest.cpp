// A save killed at any moment leaves the document file either wholly old or wholly new:
// a child process saves a 50 MB document over the file and is ended by force at moments
// taken from a fixed-seed generator.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include "files/tests/FileTestUtil.h"
#include "files/tests/SaveChildProtocol.h"

namespace {

std::wstring BinFolder() {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.rfind(L'\\') + 1);
}

struct Child {
  PROCESS_INFORMATION pi = {};
  HANDLE ready = nullptr;
  bool Start(const std::string& target) {
    std::wstring event = L"TwSaveChildReady" + std::to_wstring(GetCurrentProcessId());
    ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    std::wstring exe = BinFolder() + L"TwSaveChild.exe";
    std::wstring wtarget(target.begin(), target.end());
    std::wstring line = L"\"" + exe + L"\" \"" + wtarget + L"\" " + event;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    return CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
  }
  ~Child() {
    if (pi.hProcess) {
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    if (ready) CloseHandle(ready);
  }
};

void RemoveLeftovers(const TempTree& tree, const std::string& keep) {
  for (const std::string& name : tree.Names())
    if (name != keep) DeleteFileA((tree / name).c_str());
}

TEST(SafeSaveKill, TheFileIsAlwaysTheWholeOldOrTheWholeNew) {
  TempTree tree;
  const std::string target = tree / "doc.txt";
  const std::string oldText = KillTestText('o');
  const std::string newText = KillTestText('n');
  ASSERT_GT(newText.size(), 45u << 20);
  ASSERT_TRUE(WriteWholeFile(target, oldText));

  // Saves that run to their end, to learn how long one takes here: the faster of two, as
  // the first meets a cold file cache and the rounds below do not (a slow first save put
  // every kill after the save's end on a fresh machine).
  DWORD saveMs = INFINITE;
  for (int full = 0; full < 2; ++full) {
    Child child;
    ASSERT_TRUE(child.Start(target));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.ready, 60000));
    DWORD t0 = GetTickCount();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.pi.hProcess, 60000));
    saveMs = std::min<DWORD>(saveMs, GetTickCount() - t0);
    DWORD code = 99;
    GetExitCodeProcess(child.pi.hProcess, &code);
    ASSERT_EQ(0u, code);
    ASSERT_TRUE(SameBytes(newText, ReadWholeFile(target)));
    ASSERT_TRUE(WriteWholeFile(target, oldText));
  }

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<DWORD> moment(0, saveMs + saveMs / 2 + 20);
  int wholeOld = 0, wholeNew = 0;
  for (int round = 0; round < 20; ++round) {
    DWORD wait = moment(rng);
    {
      Child child;
      ASSERT_TRUE(child.Start(target));
      ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.ready, 60000));
      if (WaitForSingleObject(child.pi.hProcess, wait) == WAIT_TIMEOUT) TerminateProcess(child.pi.hProcess, 99);
      WaitForSingleObject(child.pi.hProcess, 30000);
    }
    bool found = false;
    std::string now = ReadWholeFile(target, &found);
    ASSERT_TRUE(found) << "round " << round << " after " << wait << " ms: the file is gone";
    if (now == oldText) {
      ++wholeOld;
    } else if (now == newText) {
      ++wholeNew;
      ASSERT_TRUE(WriteWholeFile(target, oldText));
    } else {
      ADD_FAILURE() << "round " << round << " after " << wait << " ms: " << now.size() << " bytes, neither old nor new";
      ASSERT_TRUE(WriteWholeFile(target, oldText));
    }
    RemoveLeftovers(tree, "doc.txt");
  }
  EXPECT_EQ(20, wholeOld + wholeNew);
  EXPECT_GT(wholeOld, 0) << "no kill fell inside a save (a save took " << saveMs << " ms)";
  RecordProperty("WholeOld", wholeOld);
  RecordProperty("WholeNew", wholeNew);
}

}  // namespace
