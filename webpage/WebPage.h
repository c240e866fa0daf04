// A web page shown as a page (web-browse mode): the page text the converter made
// (files/HtmlToText.h) with its bracketed markers, read-only. Tab and Shift+Tab step
// between the links the colouring marks, Return follows the link at the caret, a link
// to "#name" jumps to the page's "[#name]" anchor, and the window keeps the addresses
// it visited with the place the user was reading in each.
//
// The network explorer add-in that fetches pages from servers is an outside component
// (shell/NetExClient.h): its commands answer with the system's own message when it cannot
// be created, and a local page browsed from the command line needs none of it.
#pragma once
#include <stdint.h>

struct EditorInstance;

// --- the page history ------------------------------------------------------------------
constexpr int PAGE_HISTORY_ENTRIES = 20;

struct PageHistoryEntry {
  char* address;        // a copy the entry owns; null while unused
  int32_t caretOffset;  // the caret's byte offset in its logical line
  int32_t caretLine;    // its 1-based line
  int32_t topOffset;    // the same for the first shown row
  int32_t topLine;
};

// One per window, made on the first recorded address and freed with the window.
struct PageHistory {
  int32_t count;        // entries in use, 0-20
  int32_t current;      // the entry shown
  int32_t busy;         // while set nothing is recorded (a load taken from the list)
  EditorInstance* window;
  PageHistoryEntry entries[PAGE_HISTORY_ENTRIES];   // oldest first
};

PageHistory* InitPageHistory(PageHistory* list);
// Frees the addresses from the last entry down; count becomes 0.
void FreePageHistory(PageHistory* list);
// Records address as the entry shown: entries after the current one go, a full list
// drops its oldest. An address that cannot be copied is not recorded.
void PushPage(PageHistory* list, const char* address);
// The window's present reading place into the current entry.
void SavePagePosition(PageHistory* list);
// One entry back or forward; at either end the same entry, current unchanged.
const PageHistoryEntry* GoBackPage(PageHistory* list);
const PageHistoryEntry* GoForwardPage(PageHistory* list);
bool CanGoBackPage(const PageHistory* list);
bool CanGoForwardPage(const PageHistory* list);
// The window's history, made when missing (null when it cannot be had).
PageHistory* WindowPageHistory(EditorInstance* instance);
void FreeWindowPageHistory(EditorInstance* instance);
// The address the window opened, when it is a web page (the recent-documents step).
void NotePageOpened(EditorInstance* instance);

// --- browsing ---------------------------------------------------------------------------
// The window shows a web page as a page and the read-only switch is on: Tab, Shift+Tab
// and Return browse.
bool IsBrowsingWebPage(const EditorInstance* instance);
// The caret to the start of the next (forward) or previous link the colouring marks. 1
// when it moved.
int NextColoredField(EditorInstance* instance, int forward);
// text "#name", or an http(s) address holding "#name": the caret to the page's
// "[#name]" anchor (a search backward that wraps, with the user's search options and
// settings as they were afterwards). 1 when searched (found or not).
int JumpToUrlFragment(EditorInstance* instance, const char* text);
// "To bottom of file" in a browsed page stops first at the "[links]" line below the
// caret: 1 when the caret went there.
int GoToLinksSection(EditorInstance* instance);

// The status-bar switch (346) waits while a page is browsed with the add-in's option on.
bool StatusBarHeldByWebPage(const EditorInstance* instance);

// --- the network commands (4100-4199 but 4107, and 484) ----------------------------------
// 1 when the command was carried out. Without the add-in every one of them answers
// "Can not use this command, unless it installs Skyvane Explorer and confirms.".
int NetworkCommand(EditorInstance* instance, uint16_t command);
// "UseTwnetex" is on and the add-in can be had (probed once for all editors).
int NetExUsable(EditorInstance* instance);

// --- the add-in's address bar in the frame ---------------------------------------------------
// With "UseTwnetex": the window's client (kept when "Capability" has bit 0) and its address
// bar in the frame, made once.
void StartNetExplorerAddin(EditorInstance* instance);
// The document's address into the add-in's address bar: the name of a web document or of
// an untitled one as it is, else "file://" and the path (nothing escaped).
void NavigateNetExplorer(EditorInstance* instance);
// Destroys the bars and releases the client; relayout: lays the frame out again. 0 when
// there was none.
int ReleaseNetExAddin(EditorInstance* instance, int relayout);
// The frame's layout: room for the address bar above the text, and the bar placed there.
void PlaceNetExBars(EditorInstance* instance);
// A key of a read-only document while the add-in's bar is shown: 1 when the add-in took it
// ("ToolbarKeyEvent"; the editor then does nothing more with it). The modifier state is
// read from the keyboard.
int NetExViewTakesKey(EditorInstance* instance, unsigned key);
