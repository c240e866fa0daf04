/*
 * Keeps the tab groups in a memory block that several editor processes share, and works out which
 * windows belong together, in what order, and where a new one goes. The functions down to
 * ReplaceWindowInBlock act on a block or record passed in; the later ones find theirs through the
 * instance's view and nTabGroup. Inserting and removing maintain windowCount and order, while
 * memberCount is counted apart by AddTabGroupRef and ReleaseTabGroupRef; StoreOrder sets both. A
 * group may first be reserved by a mark in entry 0, which the first insert overwrites. A reset
 * leaves group 0 with counts of -1, and TabOrderList then rebuilds its list from the open editor
 * windows.
 */
#include "shell/TabGroups.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "platform/CheckedAlloc.h"
#include "platform/ShareLock.h"
#include "shell/EditorWindows.h"

// --- on a block ------------------------------------------------------------------------------

TAB_GROUP* TabSlotAt(TarnwickShareMem2ex* s, int n) {
  // The cast folds both bounds into one test: -1 becomes 4294967295 and fails just as 64 does.
  if (!s || static_cast<unsigned>(n) >= static_cast<unsigned>(TAB_GROUP_COUNT)) return nullptr;
  return &s->tabGroups[n];
}

const TAB_GROUP* TabSlotAt(const TarnwickShareMem2ex* s, int n) {
  if (!s || static_cast<unsigned>(n) >= static_cast<unsigned>(TAB_GROUP_COUNT)) return nullptr;
  return &s->tabGroups[n];
}

// Loops over order take their limit from here, because the raw count can be -1 after a reset and
// belongs to memory other processes write.
int TabWindowCount(const TAB_GROUP* g) { return g ? ShareClamp(g->windowCount, TAB_GROUP_WINDOWS) : 0; }

int CountTabGroups(const TarnwickShareMem2ex* s) {
  int n = 0;
  // The raw count is enough here: a reset group (-1) and a merely reserved one (0) both stay out
  // of the total.
  for (int i = 0; s && i < TAB_GROUP_COUNT; ++i)
    if (s->tabGroups[i].windowCount > 0) ++n;
  return n;
}

int FindTabGroupOfWindow(const TarnwickShareMem2ex* s, uint64_t window) {
  if (!s || !window) return -1;
  for (int i = 0; i < TAB_GROUP_COUNT; ++i) {
    const TAB_GROUP* g = &s->tabGroups[i];
    const int count = TabWindowCount(g);
    for (int e = 0; e < count; ++e)
      if (g->order[e] == window) return i;
  }
  return -1;
}

int TabIndexFromEnd(const TAB_GROUP* g, uint64_t window) {
  // Entries run from right to left, tab bar indexes from left to right: with 3 windows, entry 0
  // gives index 2 and entry 2 gives index 0.
  const int count = TabWindowCount(g);
  for (int e = 0; e < count; ++e)
    if (g->order[e] == window) return count - 1 - e;
  return -1;
}

uint64_t TabGroupActiveWindow(const TAB_GROUP* g) {
  // GroupRemoveWindow leaves resultWindow alone, so the handle can outlast its membership and is
  // checked against the list here.
  if (!g || !g->resultWindow) return 0;
  return TabIndexFromEnd(g, g->resultWindow) >= 0 ? g->resultWindow : 0;
}

uint64_t FrontWindowOfFrame(const TarnwickShareMem2ex* s, uint64_t commonFrame) {
  if (!s || !commonFrame) return 0;
  for (int i = 0; i < TAB_GROUP_COUNT; ++i)
    if (s->tabGroups[i].commonFrame == commonFrame) return s->tabGroups[i].frontWindow;
  return 0;
}

namespace {

uint64_t NeighbourGroupTab(const TarnwickShareMem2ex* s, int own, bool next) {
  if (!s || static_cast<unsigned>(own) >= static_cast<unsigned>(TAB_GROUP_COUNT)) return 0;
  for (int step = 1; step < TAB_GROUP_COUNT; ++step) {
    // Going down adds 64 - step so that the remainder never works on a negative number: from group
    // 0, step 1 gives 63. Going up from 63, step 1 gives 64 % 64 = 0. Step stops at 63, so own
    // itself is not visited.
    const int g = (own + (next ? step : TAB_GROUP_COUNT - step)) % TAB_GROUP_COUNT;
    const int count = TabWindowCount(&s->tabGroups[g]);
    if (count > 0) return s->tabGroups[g].order[next ? count - 1 : 0];
  }
  return 0;
}

}  // namespace

uint64_t FirstTabOfNextGroupIn(const TarnwickShareMem2ex* s, int own) { return NeighbourGroupTab(s, own, true); }
uint64_t LastTabOfPreviousGroupIn(const TarnwickShareMem2ex* s, int own) { return NeighbourGroupTab(s, own, false); }

int TabRecordState(const TAB_GROUP* g, DWORD now) {
  if (g->windowCount > 0) return 2;
  if (g->order[0] != TAB_RESERVED_MARK) return 0;
  // The tick is zero-extended; compared unsigned, a tick that lies ahead reads as old.
  const DWORD tick = static_cast<DWORD>(g->order[1]);
  // Unsigned subtraction survives the wrap of the tick counter: now = 100 and tick = 0xFFFFFFF0
  // give an age of 116 ms, so the reservation still holds.
  const DWORD age = now - tick;
  return age <= TAB_RESERVATION_MS ? 1 : 0;
}

int64_t GroupInsertWindow(TAB_GROUP* g, uint64_t window, int64_t position, int newTabPosition) {
  int count = TabWindowCount(g);
  // A front window left in an empty record is stale. This write happens for a query too, so a
  // query needs the lock as much as an insert does.
  if (count == 0) g->frontWindow = 0;
  if (count >= TAB_GROUP_WINDOWS) return 0;
  int front = 0, named = 0;
  bool frontListed = false, namedListed = false;
  for (int e = 0; e < count; ++e) {
    if (g->order[e] == window) return 0;
    if (!frontListed && g->order[e] == g->frontWindow && g->frontWindow) {
      front = e;
      frontListed = true;
    }
    if (!namedListed && static_cast<int64_t>(g->order[e]) == position) {
      named = e;
      namedListed = true;
    }
  }
  // From here front is an entry index for the new tab, not the front window's place. Inserting at
  // the front window's own entry pushes that window one entry up, which is one tab to the left, so
  // the new tab lands on its right. With no front window listed, front starts at 0, the right end.
  switch (newTabPosition) {
    case TAB_ADD_RIGHT: front = 0; break;
    case TAB_ADD_LEFT: front = count; break;
    case TAB_INSERT_LEFT: if (front < count) ++front; break;
    default: break;  // "Insert right" and unknown values: just right of the front tab
  }
  // A position that names no listed window leaves named at 0, so the tab goes to the right end.
  // The answer to a query is itself a valid position: with {A, B, C}, front B and TAB_INSERT_LEFT,
  // front is 2 and C is returned, and inserting at C later hits the same entry; -1 equals
  // TAB_INSERT_LEFTMOST.
  int at;
  if (position == TAB_INSERT_BY_SETTING) at = front;
  else if (position == TAB_INSERT_QUERY) return front == count ? -1 : static_cast<int64_t>(g->order[front]);
  else if (position == TAB_INSERT_LEFTMOST) at = count;
  else at = named;
  // Opens the gap from entry at upwards; the areas overlap, hence memmove. The full-record test
  // above guarantees room for the extra entry.
  memmove(&g->order[at + 1], &g->order[at], static_cast<size_t>(count - at) * sizeof g->order[0]);
  g->order[at] = window;
  g->windowCount = count + 1;
  return 0;
}

int64_t GroupRemoveWindow(TAB_GROUP* g, uint64_t window) {
  int count = TabWindowCount(g);
  int i = 0;
  while (i < count && g->order[i] != window) ++i;
  if (i == count) return -1;
  memmove(&g->order[i], &g->order[i + 1], static_cast<size_t>(count - 1 - i) * sizeof g->order[0]);
  g->order[--count] = 0;
  g->windowCount = count;
  if (count == 0) {
    // Also wipes a stale reservation marker.
    g->frontWindow = 0;
    g->order[0] = 0;
  }
  // The result can be passed to GroupInsertWindow to put the window back: removing B from {A, B,
  // C} returns C, and inserting at C restores the order. Removing C returns -1, the leftmost
  // position.
  return i < count ? static_cast<int64_t>(g->order[i]) : -1;
}

int ReserveTabGroupIn(TarnwickShareMem2ex* s, int own, DWORD now) {
  int n = 0;
  for (; s && n < TAB_GROUP_COUNT; ++n) {
    // The own record is passed over even when it reads as free, so the caller always gets a
    // different group.
    if (n == own) continue;
    TAB_GROUP* g = &s->tabGroups[n];
    if (TabRecordState(g, now) != 0) continue;
    g->frontWindow = 0;
    g->order[0] = TAB_RESERVED_MARK;
    g->order[1] = now;
    break;
  }
  // When no record was free the loop ends with n at 64, which is TAB_GROUP_FULL.
  return s ? n : TAB_GROUP_FULL;
}

int ChooseTabGroupForNewIn(TarnwickShareMem2ex* s, int rule, int own, DWORD now) {
  if (!s) return TAB_GROUP_FULL;
  if (rule == TAB_NEW_ALWAYS_NEW) return ReserveTabGroupIn(s, own, now);
  int chosen = -1;
  if (rule == TAB_NEW_LAST_ACTIVE) {
    const TAB_GROUP* last = TabSlotAt(s, s->lastActiveTabGroup);
    // The remembered group may have emptied since; chosen then stays -1 and the first group in use
    // is taken instead.
    if (last && last->windowCount > 0) chosen = s->lastActiveTabGroup;
  }
  for (int g = 0; chosen < 0 && g < TAB_GROUP_COUNT; ++g)
    if (s->tabGroups[g].windowCount > 0) chosen = g;
  // With no group in use at all, group 0 is handed out without a reservation mark.
  if (chosen < 0) chosen = 0;
  if (s->tabGroups[chosen].windowCount >= TAB_GROUP_WINDOWS) return ReserveTabGroupIn(s, own, now);
  return chosen;
}

int IsGroupSameSet(const TAB_GROUP* g, const uint64_t* windows, int n) {
  // A reset group has a count of -1, so a negative n is refused rather than matched with it. Two
  // empty sets count as equal.
  if (!g || n != g->windowCount || n < 0 || n > TAB_GROUP_WINDOWS) return 0;
  // One direction is enough: insertion keeps the listed windows distinct, so n of them found among
  // n array values leave no room for a stranger.
  for (int e = 0; e < n; ++e) {
    bool found = false;
    for (int k = 0; k < n && !found; ++k) found = windows[k] == g->order[e];
    if (!found) return 0;
  }
  return 1;
}

void ClearTabGroupsForReset(TarnwickShareMem2ex* s, uint64_t resettingFrame) {
  for (int i = 0; i < TAB_GROUP_COUNT; ++i) {
    TAB_GROUP* g = &s->tabGroups[i];
    g->frontWindow = 0;
    g->commonFrame = 0;
    g->memberCount = 0;
    g->windowCount = 0;
    // Clearing entry 0 also drops a reservation mark; the entries above it can stay, since a count
    // of 0 keeps them from being read.
    g->order[0] = 0;
  }
  s->tabGroups[0].memberCount = -1;
  s->tabGroups[0].windowCount = -1;
  s->tabGroups[0].frontWindow = resettingFrame;
}

namespace {

// The caller must rule out an oldFrame of 0, which would match every unused field.
void Replace(uint64_t* field, uint64_t oldFrame, uint64_t newFrame) {
  uint64_t value;
  memcpy(&value, field, sizeof value);
  if (value == oldFrame) memcpy(field, &newFrame, sizeof newFrame);
}

}  // namespace

void ReplaceWindowInBlock(TarnwickShareMem2ex* s, uint64_t oldFrame, uint64_t newFrame) {
  if (!s || !oldFrame) return;
  for (TAGJUMP_RECORD& r : s->tagJumpStack) Replace(&r.window, oldFrame, newFrame);
  for (TAB_GROUP& g : s->tabGroups) {
    Replace(&g.frontWindow, oldFrame, newFrame);
    Replace(&g.resultWindow, oldFrame, newFrame);
    const int count = TabWindowCount(&g);
    for (int e = 0; e < count; ++e) Replace(&g.order[e], oldFrame, newFrame);
  }
  for (int i = 0, n = ShareWindowCount(s); i < n; ++i) Replace(&s->windows[i].frame, oldFrame, newFrame);
  for (int i = 0, n = ShareIconCount(s); i < n; ++i) Replace(&s->icons[i].frame, oldFrame, newFrame);
  for (int i = 0, n = ShareMarkCount(s); i < n; ++i) Replace(&s->marks[i].window, oldFrame, newFrame);
  Replace(&s->outputResultWindow, oldFrame, newFrame);
  for (int i = 0, n = ShareSwitchCount(s); i < n; ++i) Replace(&s->switchList[i], oldFrame, newFrame);
  for (int i = 0, n = ShareActivationCount(s); i < n; ++i) Replace(&s->activationList[i], oldFrame, newFrame);
  for (int i = 0, n = ShareStackingCount(s); i < n; ++i) Replace(&s->stackingList[i], oldFrame, newFrame);
}

// --- for a window ------------------------------------------------------------------------------

namespace {

TarnwickShareMem2ex* View(const EditorInstance* instance) { return instance->shared.link.view; }

// Every write of a record happens under the short-update mutex: a window of another
// process may insert itself into the same group meanwhile. A lock that cannot be had
// leaves the update undone (the mutex reported it).
struct TabLock {
  // The initializer takes the lock, so declaring a TabLock starts the guarded stretch and leaving
  // the scope ends it on every return path. Test held before writing.
  int held = LockSharedSmall();
  ~TabLock() {
    if (held) UnlockSharedSmall();
  }
};

bool NoReferences(const EditorInstance* instance) { return instance->fResident || instance->fCommonFrame; }

}  // namespace

bool TabModeOn(const EditorInstance* instance) { return (instance->config.live.fields.env.TabEdit & 1) != 0; }

TAB_GROUP* OwnTabSlot(EditorInstance* instance) { return TabSlotAt(View(instance), instance->nTabGroup); }

int OwnTabWindowCount(EditorInstance* instance) { return TabWindowCount(OwnTabSlot(instance)); }

HWND OwnFrontWindow(EditorInstance* instance) {
  const TAB_GROUP* g = OwnTabSlot(instance);
  return g ? TabWindow(g->frontWindow) : nullptr;
}

void SetOwnFrontWindow(EditorInstance* instance, HWND window) {
  if (TAB_GROUP* g = OwnTabSlot(instance)) g->frontWindow = TabHandle(window);
}

void AddTabGroupRef(EditorInstance* instance) {
  TAB_GROUP* g = OwnTabSlot(instance);
  if (!g || NoReferences(instance)) return;
  TabLock lock;
  if (lock.held) ++g->memberCount;
}

void ReleaseTabGroupRef(EditorInstance* instance) {
  TAB_GROUP* g = OwnTabSlot(instance);
  if (!g || NoReferences(instance)) return;
  TabLock lock;
  if (!lock.held) return;
  // An extra release stops at 0, because TabOrderList takes a negative count as the sign of a
  // reset group.
  if (--g->memberCount < 0) g->memberCount = 0;
}

int64_t TabGroupInsertWindow(EditorInstance* instance, HWND window, int64_t position) {
  TAB_GROUP* g = OwnTabSlot(instance);
  // Without a group or lock the failure value fits the request: a query answers -1, the end of the
  // list, and an insert answers 0, the same as success.
  if (!g || !window) return position == TAB_INSERT_QUERY ? -1 : 0;
  TabLock lock;
  if (!lock.held) return position == TAB_INSERT_QUERY ? -1 : 0;
  return GroupInsertWindow(g, TabHandle(window), position,
                           TabNewPositionSetting(instance->config.live.fields.env.TabEdit));
}

int64_t TabGroupRemoveWindow(EditorInstance* instance, HWND window) {
  TAB_GROUP* g = OwnTabSlot(instance);
  if (!g || !window) return -1;
  TabLock lock;
  return lock.held ? GroupRemoveWindow(g, TabHandle(window)) : -1;
}

int ReserveTabGroup(EditorInstance* instance) {
  if (!View(instance)) return TAB_GROUP_FULL;
  TabLock lock;
  if (!lock.held) return TAB_GROUP_FULL;
  // The tick counts from system start, so a reservation made by one process can be aged by
  // another.
  return ReserveTabGroupIn(View(instance), instance->nTabGroup, GetTickCount());
}

int ChooseTabGroupForNew(EditorInstance* instance) {
  TarnwickShareMem2ex* s = View(instance);
  if (!s) return TAB_GROUP_FULL;
  int rule = TabNewWindowSetting(instance->config.live.fields.env.TabEdit);
  // The flag works once: it is cleared before the lock is tried, so it is used up even if the lock
  // fails.
  if (instance->fDoubleStart) {
    instance->fDoubleStart = 0;
    rule = TAB_NEW_LAST_ACTIVE;
  }
  TabLock lock;
  if (!lock.held) return TAB_GROUP_FULL;
  return ChooseTabGroupForNewIn(s, rule, instance->nTabGroup, GetTickCount());
}

int GetTabOrderMode(const EditorInstance* instance) {
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  // The shared flag overrides the setting for every window attached to the block.
  if (s && s->fixedSwitchOrder) return 0;
  return instance->config.live.fields.env.ExEnv2[kTabOrderByte] ? 1 : 0;
}

namespace {

HWND* CopyList(const HWND* from, int n) {
  // An empty list yields null just as a failed allocation does; callers set *count only when they
  // get a list.
  if (n <= 0) return nullptr;
  HWND* list = static_cast<HWND*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n * sizeof(HWND))));
  if (list) memcpy(list, from, static_cast<size_t>(n) * sizeof(HWND));
  return list;
}

bool IsMember(const TAB_GROUP* g, HWND window) { return TabIndexFromEnd(g, TabHandle(window)) >= 0; }

void StoreOrder(TAB_GROUP* g, const HWND* list, int n) {
  TabLock lock;
  if (!lock.held) return;
  const int count = n > TAB_GROUP_WINDOWS ? TAB_GROUP_WINDOWS : n;
  for (int i = 0; i < count; ++i) g->order[i] = TabHandle(list[i]);
  // Both counts are overwritten, which also ends the reset state of -1.
  g->memberCount = g->windowCount = count;
}

}  // namespace

HWND* TabOrderList(EditorInstance* instance, int* count) {
  *count = 0;
  TAB_GROUP* g = OwnTabSlot(instance);
  if (!g) return nullptr;
  HWND windows[EDITOR_LIST_MAX];
  if (g->memberCount < 0) {
    int n = EnumEditorWindowsByZOrder(instance, windows, EDITOR_LIST_MAX, EDITOR_LIST_MINIMIZED | EDITOR_LIST_HIDDEN);
    if (n <= 0) return nullptr;
    // The first entry is this window, which goes last: the rest then stand in z-order.
    HWND first = windows[0];
    // Rotates {W, A, B} to {A, B, W}; the last entry is the leftmost tab, so this window comes to
    // stand at the left end.
    memmove(&windows[0], &windows[1], static_cast<size_t>(n - 1) * sizeof(HWND));
    windows[n - 1] = first;
    StoreOrder(g, windows, n);
    HWND* list = CopyList(windows, n);
    if (list) *count = n;
    return list;
  }
  if (GetTabOrderMode(instance) && instance->client.hiddenState == 0 && !instance->tabBar.resetMark) {
    const TarnwickShareMem2ex* s = View(instance);
    const int cycle = s ? ShareSwitchCount(s) : 0;
    if (cycle > 0) {
      int n = 0;
      const bool onlyMembers = instance->config.live.fields.env.ExEnv2[kTabSeparatedSwitchByte] != 0;
      for (int i = 0; i < cycle; ++i) {
        HWND w = TabWindow(s->switchList[i]);
        // A filtered list may be shorter than the group, so it is not stored in the record; the
        // reorder mark below asks for a later rebuild.
        if (onlyMembers && !IsMember(g, w)) continue;
        windows[n++] = w;
      }
      if (onlyMembers) instance->tabBar.reorder = 1;
      if (n == 0) return nullptr;
      ReverseHandleList(windows, nullptr, n);
      HWND* list = CopyList(windows, n);
      if (list) *count = n;
      return list;
    }
    int n = EnumEditorWindowsByZOrder(instance, windows, EDITOR_LIST_MAX, EDITOR_LIST_MINIMIZED | EDITOR_LIST_HIDDEN);
    if (g->memberCount > 0) {
      int kept = 0;
      // The own frame is kept even if the group does not list it yet.
      for (int i = 0; i < n; ++i)
        if (windows[i] == instance->hwndFrame || IsMember(g, windows[i])) windows[kept++] = windows[i];
      n = kept;
    }
    ReverseHandleList(windows, nullptr, n);
    // Stored only when the sizes agree, since StoreOrder would otherwise change memberCount, which
    // counts references.
    if (n > 0 && g->memberCount == n) StoreOrder(g, windows, n);
    HWND* list = CopyList(windows, n);
    if (list) *count = n;
    return list;
  }
  if (g->memberCount > TAB_GROUP_WINDOWS) return nullptr;
  const int n = TabWindowCount(g);
  for (int i = 0; i < n; ++i) windows[i] = TabWindow(g->order[i]);
  HWND* list = CopyList(windows, n);
  if (list) *count = n;
  return list;
}

void FreeTabList(HWND* list) {
  if (list) TW_FREE(list);
}

HWND FirstTabOfNextGroup(EditorInstance* instance) {
  return TabWindow(FirstTabOfNextGroupIn(View(instance), instance->nTabGroup));
}

HWND LastTabOfPreviousGroup(EditorInstance* instance) {
  return TabWindow(LastTabOfPreviousGroupIn(View(instance), instance->nTabGroup));
}

void ReplaceWindowInSharedBlock(EditorInstance* instance, HWND oldFrame, HWND newFrame) {
  if (TarnwickShareMem2ex* s = View(instance)) {
    TabLock lock;
    if (lock.held) ReplaceWindowInBlock(s, TabHandle(oldFrame), TabHandle(newFrame));
  }
  // This copy is private to the process, so it is updated even when there is no block or the lock
  // was not obtained.
  if (instance->funcKeys.paintWindow == oldFrame) instance->funcKeys.paintWindow = newFrame;
}

int SendTabRequest(EditorInstance*, HWND target, int code, LPARAM argument) {
  if (!target || !IsWindow(target)) return 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  // Windows restricts which process may come to the foreground; this passes the right on, so that
  // the target can activate itself while handling the request.
  if (pid != GetCurrentProcessId()) AllowSetForegroundWindow(pid);
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(target, WMX_TABS_UPDATE, static_cast<WPARAM>(code), argument, SMTO_ABORTIFHUNG,
                           TAB_REQUEST_TIMEOUT_MS, &answer)) {
    // A send the busy target did not take in time is dropped: a request to show or to
    // rebuild its tabs is posted instead, so that it comes once the target is free again.
    if (IsWindow(target) && (code == TABSUPD_SHOWACTIVE || code == TABSUPD_REFRESHTEXTS || code == TABSUPD_DELAYEDSHOW))
      PostMessageW(target, WMX_TABS_UPDATE, static_cast<WPARAM>(code), argument);
    return 0;
  }
  // The target may close itself while handling the message, so its existence is tested again after
  // the answer.
  return static_cast<LRESULT>(answer) != -1 && IsWindow(target) ? 1 : 0;
}
