// Tab groups: the 64 TAB_GROUP records of the shared block (platform/SharedMem.h) and every
// operation that reads or changes them. Each editor window is a process of its own, so a
// group lives only there: an ordered list of up to 128 frame windows (entry count-1 is
// the leftmost tab, entry 0 the rightmost), the member shown as the visible tab, the
// common frame that holds them in common-frame tab mode and the member that receives
// grep results.
//
// The first half works on a block and the values it needs passed in, so that tests can
// drive it with a buffer; the second half is the same for a window, through its instance
// (its group index, its frame, its settings). Every write of a record from the second
// half is made under the shared short-update mutex; reads take no lock and bound every
// count they read.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/SharedMem.h"

struct EditorInstance;

constexpr int TAB_GROUP_FULL = TAB_GROUP_COUNT;           // "no record free" (64)
constexpr uint64_t TAB_RESERVED_MARK = 0xFFFFFFFFFFFFFFFEull;
constexpr DWORD TAB_RESERVATION_MS = 5000;
constexpr int64_t TAB_INSERT_BY_SETTING = 0;               // positions of TabGroupInsertWindow
constexpr int64_t TAB_INSERT_LEFTMOST = -1;
constexpr int64_t TAB_INSERT_QUERY = -2;
constexpr int TAB_TARGET_NEW = -1;     // a tab that leaves its group: for a group of its own
constexpr int TAB_TARGET_DECIDE = -3;  // ... for the group the other groups decide (the dialog)

// The new-tab position (TabEdit bits 8-10) and new-window rule (bits 13-14).
enum TabNewPosition { TAB_ADD_RIGHT = 0, TAB_ADD_LEFT = 1, TAB_INSERT_RIGHT = 2, TAB_INSERT_LEFT = 3 };
enum TabNewWindow { TAB_NEW_FIRST_WINDOW = 0, TAB_NEW_LAST_ACTIVE = 1, TAB_NEW_ALWAYS_NEW = 2 };
// Bytes of "ExEnv2": the tab order ("Fix" 0, "Active order" 1) and whether Ctrl+Tab over
// separated groups keeps to the own group.
constexpr int kTabOrderByte = 34;
constexpr int kTabSeparatedSwitchByte = 47;
inline int TabNewPositionSetting(uint32_t tabEdit) { return static_cast<int>((tabEdit >> 8) & 7); }
inline int TabNewWindowSetting(uint32_t tabEdit) { return static_cast<int>((tabEdit >> 13) & 3); }

// --- on a block ---------------------------------------------------------------------------

// Record n, or null when n is outside 0..63 (tested unsigned).
TAB_GROUP* TabSlotAt(TarnwickShareMem2ex* s, int n);
const TAB_GROUP* TabSlotAt(const TarnwickShareMem2ex* s, int n);
// The record's window count bounded to 0..128.
int TabWindowCount(const TAB_GROUP* g);
// Records whose window count is above 0.
int CountTabGroups(const TarnwickShareMem2ex* s);
// The first group (from 0) whose order list holds the window, -1 when none.
int FindTabGroupOfWindow(const TarnwickShareMem2ex* s, uint64_t window);
// count-1-i for the window at entry i (its tab bar index), -1 when absent.
int TabIndexFromEnd(const TAB_GROUP* g, uint64_t window);
// The result window while it is still a member, else 0.
uint64_t TabGroupActiveWindow(const TAB_GROUP* g);
// The front window of the first group held by that common frame; 0 when none.
uint64_t FrontWindowOfFrame(const TarnwickShareMem2ex* s, uint64_t commonFrame);
// The leftmost tab of the next group above own that holds windows (wrapping 63 -> 0), or
// the rightmost tab of the next group below (wrapping 0 -> 63); 0 when the search comes
// back to own.
uint64_t FirstTabOfNextGroupIn(const TarnwickShareMem2ex* s, int own);
uint64_t LastTabOfPreviousGroupIn(const TarnwickShareMem2ex* s, int own);
// 0 free, 1 reserved (marker -2 in entry 0, tick at most 5000 ms old), 2 in use.
int TabRecordState(const TAB_GROUP* g, DWORD now);

// Inserts window at the place the position asks (see the constants above; any other value
// names a member to insert at). 0; for TAB_INSERT_QUERY nothing is inserted and the window
// at the would-be entry is returned, or -1 when that entry is the end of the list. A member
// already listed, or a full record, changes nothing.
int64_t GroupInsertWindow(TAB_GROUP* g, uint64_t window, int64_t position, int newTabPosition);
// Removes the window's first entry; the window that now sits at that index, or -1 (also
// when it was not a member). An emptied record loses its front window and entry 0.
int64_t GroupRemoveWindow(TAB_GROUP* g, uint64_t window);
// Reserves the first free record other than own; its index, or 64 when none is free.
int ReserveTabGroupIn(TarnwickShareMem2ex* s, int own, DWORD now);
// The group for a window about to be opened from one in group own, by the new-window rule.
int ChooseTabGroupForNewIn(TarnwickShareMem2ex* s, int rule, int own, DWORD now);
// 1 when the record has exactly n windows and each one is in the array.
int IsGroupSameSet(const TAB_GROUP* g, const uint64_t* windows, int n);
// Clears all 64 records as a reset of tab mode does, then makes group 0 stand for every
// editor window: member and window count -1 and the resetting window as front.
void ClearTabGroupsForReset(TarnwickShareMem2ex* s, uint64_t resettingFrame);
// Replaces the old frame handle by the new one in every table of the block that keeps
// editor frame handles (not in the common-frame fields of the groups).
void ReplaceWindowInBlock(TarnwickShareMem2ex* s, uint64_t oldFrame, uint64_t newFrame);

// --- for a window ---------------------------------------------------------------------------

inline uint64_t TabHandle(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }
inline HWND TabWindow(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

// Tab mode is on in the window's settings.
bool TabModeOn(const EditorInstance* instance);
// The window's own record, null without a group or a block.
TAB_GROUP* OwnTabSlot(EditorInstance* instance);
int OwnTabWindowCount(EditorInstance* instance);
HWND OwnFrontWindow(EditorInstance* instance);
void SetOwnFrontWindow(EditorInstance* instance, HWND window);
// Member count + 1 / - 1 (not below 0); nothing in the resident process or a common frame.
void AddTabGroupRef(EditorInstance* instance);
void ReleaseTabGroupRef(EditorInstance* instance);
// GroupInsertWindow / GroupRemoveWindow on the window's own group, by its settings.
int64_t TabGroupInsertWindow(EditorInstance* instance, HWND window, int64_t position);
int64_t TabGroupRemoveWindow(EditorInstance* instance, HWND window);
int ReserveTabGroup(EditorInstance* instance);
int ChooseTabGroupForNew(EditorInstance* instance);
// The group's windows in the order the tab bar shows them read from the end (as the order
// list), newly allocated (free with FreeTabList), or null with *count 0. Rebuilds a reset
// group from all editor windows; in "Active order" it is the activation order.
HWND* TabOrderList(EditorInstance* instance, int* count);
void FreeTabList(HWND* list);
HWND FirstTabOfNextGroup(EditorInstance* instance);
HWND LastTabOfPreviousGroup(EditorInstance* instance);
// "Fix" 0 or "Active order" 1; 0 while a macro or a search forces the fixed order.
int GetTabOrderMode(const EditorInstance* instance);
// ReplaceWindowInBlock under the lock, and the function-key bar's copy of the frame.
void ReplaceWindowInSharedBlock(EditorInstance* instance, HWND oldFrame, HWND newFrame);

// A tab request to another editor window: WMX_TABS_UPDATE by SendMessageTimeout (abort
// if hung, 1000 ms); 1 when the target answered with a value other than -1 and still exists.
constexpr UINT TAB_REQUEST_TIMEOUT_MS = 1000;
int SendTabRequest(EditorInstance* instance, HWND target, int code, LPARAM argument);
