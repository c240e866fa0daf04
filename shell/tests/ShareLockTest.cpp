/*
 * Exercises the lock word held in the first four bytes of a history list, first inside one process
 * and then between processes. The tests that share memory build a SharedArea and pass its mapping
 * name on the child's command line; the child opens that mapping and the events by name, so the
 * area has to exist before StartChild. Results come back as the word left in the list, the
 * counters in the area and the child's exit code.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/tests/ChildProcess.h"
#include "shell/tests/StressArea.h"

namespace {

// A named mapping shared with the child processes, with one event of each kind.
struct SharedArea {
  std::wstring name;
  HANDLE mapping = nullptr;
  StressArea* area = nullptr;
  // Manual-reset events stay signalled once set, so one SetEvent on "go" frees all eight stress
  // children, even one that starts waiting late.
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"TwTestHeld");
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"TwTestRelease");
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"TwTestGo");
  SharedArea() {
    name = L"TwTestStressArea" + std::to_wstring(GetCurrentProcessId());
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(StressArea), name.c_str());
    area = static_cast<StressArea*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(StressArea)));
    for (auto& l : area->lists) HistoryInit({l, STRESS_LIST_BYTES});
  }
  ~SharedArea() {
    UnmapViewOfFile(area);
    CloseHandle(mapping);
    CloseHandle(held);
    CloseHandle(release);
    CloseHandle(go);
  }
  HistoryRef list(int n) { return {area->lists[n], STRESS_LIST_BYTES}; }
  uint32_t lockWord(int n) {
    uint32_t w;
    memcpy(&w, area->lists[n], 4);
    return w;
  }
};

TEST(ShareLock, TakesAFreeWordWithTheProcessId) {
  uint8_t area[16] = {};
  HistoryRef list = {area, sizeof area};
  ASSERT_EQ(1, ShareLock(list));
  uint32_t word;
  memcpy(&word, area, 4);
  EXPECT_EQ(GetCurrentProcessId(), word);
  ShareUnlock(list);
  memcpy(&word, area, 4);
  EXPECT_EQ(0u, word);
}

TEST(ShareLock, UnlockLeavesAnotherHoldersWord) {
  uint8_t area[16] = {};
  uint32_t other = 0x12345678;
  memcpy(area, &other, 4);
  ShareUnlock({area, sizeof area});
  uint32_t word;
  memcpy(&word, area, 4);
  EXPECT_EQ(other, word);
}

// The mend: a live holder is never overridden, however long it keeps the word.
TEST(ShareLock, GivesUpWhileTheHolderLives) {
  SharedArea shared;
  DWORD childId = 0;
  HANDLE child = StartChild(L"hold " + shared.name, &childId);
  ASSERT_NE(nullptr, child);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(shared.held, 10000));
  EXPECT_EQ(childId, shared.lockWord(0));
  DWORD start = GetTickCount();
  EXPECT_EQ(0, ShareLock(shared.list(0)));  // the full wait of 1000 tries
  // Unsigned subtraction stays right when the tick counter wraps between the two reads.
  EXPECT_GE(GetTickCount() - start, 900u);
  EXPECT_EQ(childId, shared.lockWord(0));
  SetEvent(shared.release);
  // The "hold" child returns 1 after it has unlocked, so waiting for its exit guarantees that the
  // word is free for the next ShareLock.
  EXPECT_EQ(1u, WaitChild(child));
  EXPECT_EQ(1, ShareLock(shared.list(0)));
  ShareUnlock(shared.list(0));
}

TEST(ShareLock, TakesOverTheWordOfAProcessThatEnded) {
  SharedArea shared;
  DWORD childId = 0;
  HANDLE child = StartChild(L"crash " + shared.name, &childId);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(7u, WaitChild(child));
  ASSERT_EQ(childId, shared.lockWord(0));
  // The child ended with code 7 while still owning the word. Five tries are enough here because a
  // dead owner is replaced without the full wait.
  EXPECT_EQ(1, ShareLockWordTries(shared.area->lists[0], 5));
  EXPECT_EQ(GetCurrentProcessId(), shared.lockWord(0));
  ShareUnlock(shared.list(0));
}

TEST(ShareLock, ProcessLiveness) {
  EXPECT_EQ(1, ShareIsProcessAlive(GetCurrentProcessId()));
  EXPECT_EQ(0, ShareIsProcessAlive(0));
  DWORD childId = 0;
  HANDLE child = StartChild(L"nothing", &childId);
  ASSERT_NE(nullptr, child);
  WaitChild(child);
  EXPECT_EQ(0, ShareIsProcessAlive(childId));
}

// Eight processes change three small lists 10,000 times in all; every change happens
// under the list's lock, so no change ever sees or leaves a broken list.
TEST(ShareLock, EightProcessesKeepTheListsSound) {
  SharedArea shared;
  std::vector<HANDLE> children;
  for (int i = 0; i < 8; i++) {
    HANDLE c = StartChild(L"stress " + shared.name + L" " + std::to_wstring(1000 + 17 * i) + L" 1250");
    ASSERT_NE(nullptr, c);
    children.push_back(c);
  }
  SetEvent(shared.go);
  for (HANDLE c : children) EXPECT_EQ(0u, WaitChild(c, 120000));
  EXPECT_EQ(0, shared.area->broken);
  // Each operation adds one to either done or skipped, so 8 children of 1250 operations give
  // 10000. A lock that timed out is recorded below and does not fail the test.
  EXPECT_EQ(10000, shared.area->done + shared.area->skipped);
  RecordProperty("skipped", (int)shared.area->skipped);
  for (int i = 0; i < STRESS_LISTS; i++) {
    EXPECT_EQ(1, HistoryCheck(shared.list(i))) << "list " << i;
    EXPECT_EQ(0u, shared.lockWord(i)) << "list " << i;
  }
}

}  // namespace
