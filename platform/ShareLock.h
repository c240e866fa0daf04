// The lock word of a shared list (the first u32 of a HistoryList area): 0 when free,
// else the id of the process that holds it. Every walk or change of a list takes it.
//
// A waiter tries every 1 ms for at most 1000 tries. After that it never writes while
// the holder lives: it takes the word over only when the process named in it has
// ended (so a holder that crashed cannot block the lists for good), and otherwise
// reports failure so that the caller skips its update.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "platform/HistoryList.h"

constexpr int SHARELOCK_TRIES = 1000;

// 1 when the caller now holds the word, 0 when a live process still holds it.
int ShareLockWord(void* lockWord);
// Releases the word when this process holds it; a word held by another process is left.
void ShareUnlockWord(void* lockWord);
inline int ShareLock(HistoryRef list) { return ShareLockWord(list.area); }
inline void ShareUnlock(HistoryRef list) { ShareUnlockWord(list.area); }

// The same with the number of tries given (tests keep the wait short).
int ShareLockWordTries(void* lockWord, int tries);
// 1 while the process with this id runs (or cannot be told apart from a running one).
int ShareIsProcessAlive(uint32_t processId);

// "TarnwickMutexSmall820" around short updates of the shared block, 5000 ms at most. 1
// when the caller holds it. A wait that runs out (another process holds the mutex too
// long) shows "Vessa Editor syncronazation error." and gives 0: the caller then leaves
// its update undone rather than make it without the lock.
int LockSharedSmall();
int LockSharedSmallFor(DWORD milliseconds);
void UnlockSharedSmall();
