// Word completion's pure part: the completion context of one place (the text window or a
// dialog's edit box), which characters make a word, the word before the caret in a line's
// bytes, the candidate list (WORDLIST, whose first 152 bytes travel between processes),
// matching candidates in plain text and narrowing an open list. Nothing here touches a
// window; the popup, the keys and the sources are the window layer's (completion/Completion.h).
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/CheckedAlloc.h"

struct EditorInstance;

// The word kinds GetWordBeforeCaret reports.
enum CompletionWordKind : uint8_t {
  COMPLETION_WORD_NONE = 0,
  COMPLETION_WORD_PLAIN = 1,     // word characters, or one symbol character
  COMPLETION_WORD_JAPANESE = 2,  // a run of Japanese characters, or a non-ASCII selection
  COMPLETION_WORD_SELECTION = 3, // an ASCII selection
};

constexpr int kCompletionMaxWordChars = 80;
constexpr int kCompletionMaxJapaneseChars = 40;
constexpr int kCompletionMaxHintItems = 9;

// The six tests of a word mode; each takes one byte (0 for a character from 0x80 up, which
// no mode counts as a word character).
struct CompletionClassifiers {
  int (*prefix)(int c);          // belongs to the word and ends the walk back ("<" "&" in markup)
  int (*first)(int c);           // may begin a word
  int (*word)(int c);            // may stand inside a word
  int (*separator)(int c);       // splits a dotted name
  int (*afterWord)(int c);       // may follow the separator
  int (*terminator)(int c);      // ends a word and belongs to it
};

// The word-character table of mode 15, reached through the one the last classifier choice
// set: bit 1 may begin, bit 2 may continue, bit 4 terminator, bit 8 prefix.
void BuildWordCharTable(uint8_t table[128], const char* first, const char* second, const char* third);
// The three extra word-character lists behind the block's UTF-16 text (+34), each cut to 31
// characters. A block too short for them gives empty lists.
void ReadWordCharLists(const uint8_t* config, int configBytes, char lists[3][32]);
// The tests of the word mode of AutocompConfig byte +20; table is used for mode 15.
void ChooseCompletionClassifiers(CompletionClassifiers* out, int mode, const uint8_t* table);

// One place's completion state. The editor's own lives in EditorInstance; a dialog makes one
// per edit box with InitAutoCompleteContext. Windows are null while closed.
struct CompletionContext {
  EditorInstance* instance;
  HWND popup;                  // "TarnwickAutocomp", shown or hidden behind a hint
  HWND listBox;                // id 100
  HWND scrollBar;              // id 101
  HWND sizeGrip;               // id 102
  HWND hint;                   // "TwToolTip", null while none
  HWND editBox;                // attached edit box, null for the text window
  WNDPROC oldProcedure;        // the edit box's procedure before attaching
  HWND attachedWindow;         // the window AttachAutoComplete was given (a combo box)
  uint32_t valueMode;          // 0 text, 1 file names, 2 folder names
  uint8_t wordKind;            // CompletionWordKind of the word the list was built for
  int32_t selection[4];        // a selection taken as the word: rows and columns
  uint32_t macroAllowed;
  uint8_t keyLoop;             // a macro waits in RunCompletionKeyLoop while the list is up
  uint8_t keyPassEnded;        // a key ended one pass of that wait (its WM_QUIT is the loop's own)
  uint32_t keepSelection;
  int32_t chosen;              // 1-based number of the item chosen last
  uint32_t wordStartRow;       // where the typed part began (text window)
  int32_t wordStartColumn;
  uint32_t insertEndRow;       // the caret after the chosen item went in (text window)
  int32_t insertEndColumn;
  uint32_t inserts;            // items put into the text window so far
  const char* givenWord;       // a macro's word to complete in place of the one before the caret, or null
  uint32_t previewing;         // a preview insert is under way
  uint32_t previewInText;      // a previewed item stands in the document
  uint32_t previewMode;        // moving through the list previews the item
  int32_t previewReplaced;     // characters before the caret the previewed item replaced (-1: it replaced none)
  int32_t triggerKind;         // 0 automatic; 1-3 the explicit modes
  uint32_t layered;
  int32_t alpha;               // of the fade; 0 while not fading
  int32_t timerKind;           // 0 none, 1 delay before a popup, 2 fade step
  int32_t wordOffset;          // edit box: byte offset of the word in its text
  int32_t wordChars;           // characters of the word before the caret
  uint32_t focusGuard;         // the focus is being moved back: no close
  int32_t annotated;           // the first item carries the key hint
  int32_t hintItems;           // items the hint shows (status bar or window)
  int32_t hintKind;            // the kind the last hint was shown with
  uint8_t explicitRequest;     // the list was asked for (not by typing)
  uint8_t searchBox;           // the edit box is the toolbar's search box (its own Env switches)
  uint8_t completeOnEnter;     // Enter with an item selected only completes (the grep dialog's folder box)
  int32_t sourceKind;          // 0, 1 every source; 2 the window's text only; 3 its text always;
                               // above 1 the words below the caret come first
  char word[kCompletionMaxWordChars * 4 + 1];   // the word the list was built for
  CompletionClassifiers classes;
  uint8_t wordTable[128];      // the mode-15 table of this place
  char extraWordChars[3][32];  // the three lists the table was built from
};

// Clears the context and binds it to its instance (windows, timer, edit box fields empty).
void InitAutoCompleteContext(CompletionContext* context, EditorInstance* instance);

// --- the word before the caret ------------------------------------------------------------------------

// A line's bytes (internal text) and the caret's byte column in it. Walks back from the caret
// by the classifiers: kind 1 (a plain word, or a single symbol when allowSymbol and no word
// character stands there) or kind 2 (a Japanese run of one class, at most 40 characters).
// 1 with *start (byte column) and *chars when a word of 1 to 80 characters stands there.
int FindWordBeforeColumn(const char* line, int caret, const CompletionClassifiers* classes, int kind, int allowSymbol,
                         int* start, int* chars);

// --- matching --------------------------------------------------------------------------------------

// ASCII case folding as the lists use it: only A-Z and a-z fold together.
int CompletionCompare(const char* a, const char* b, int length, int caseSensitive);
// Whether an item (its text, label removed) stays in a list narrowed to word: by its start,
// anywhere with contain, and with looseContain (byte +5) also when it contains the word
// without beginning with all but its last character. Items shorter than the word or of
// 511 bytes and more never stay.
int CompletionItemMatches(const char* item, const char* word, int caseSensitive, int contain, int looseContain,
                          int fileBox);
// The text of an item: behind the TAB of a labelled item (0x01 label TAB text), else itself.
const char* CompletionItemText(const char* item);
// Where word stands in text (case as matching uses it), -1 when nowhere.
int CompletionFind(const char* text, const char* word, int caseSensitive);

// --- the candidate list -----------------------------------------------------------------------------
//
// OFFSET SIZE MEANING (the record's first 152 bytes lead another window's answer)
//      0   32 text pool: every word and its NUL; the used length at offset 24
//     32   32 join buffer
//     64   32 entries (WORDLIST_ENTRY, storage order)
//     96    4 count
//    100    4 first entry in rank order (-1 none)
//    104    4 last entry in rank order
//    108    4 first entry in text order
//    112    4 last entry in text order
//    116    4 1: a word found again keeps the larger rank
//    120   32 index: entry numbers in text order
struct WORDLIST_ENTRY {
  uint32_t offset;
  uint32_t length;
  uint32_t rank;
  int32_t prevRank, nextRank;
  int32_t prevText, nextText;
};
static_assert(sizeof(WORDLIST_ENTRY) == 28, "a list entry is 28 bytes");

struct WORDLIST {
  CAddBuffer pool;
  CAddBuffer join;
  CAddBuffer entries;
  int32_t count;
  int32_t firstRank, lastRank;
  int32_t firstText, lastText;
  uint32_t keepLarger;
  CAddBuffer index;
};
static_assert(sizeof(CAddBuffer) == 32, "the list's buffers are 32 bytes each");
// The buffers have a virtual destructor, so the record is not standard-layout; the
// offsets are still fixed by the one compiler the program is built with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(WORDLIST, pool) + offsetof(CAddBuffer, length) == 24, "pool length at 24");
static_assert(offsetof(WORDLIST, count) == 96, "count at 96");
static_assert(offsetof(WORDLIST, keepLarger) == 116, "keep-larger flag at 116");
static_assert(sizeof(WORDLIST) == 152, "the list record is 152 bytes");
#pragma GCC diagnostic pop

// Ranks of the sources (smaller first).
constexpr uint32_t kRankNear = 0x40000000u;       // + rows from the caret
constexpr uint32_t kRankLongFirst = 0xBFFFFFFFu;  // - length (sort 3)
constexpr uint32_t kRankNone = 0xC0000000u;
constexpr uint32_t kRankText = 0xFFFFFFFFu;

void WordListInit(WORDLIST* list, int keepLarger);
// Adds a word, or gives a word already there the better rank. 0 when memory ran out.
int WordListAdd(WORDLIST* list, const char* text, int length, uint32_t rank, int caseSensitive);
// The words in rank order, each followed by "\n" or a NUL, then one NUL; *length counts it.
const char* WordListJoin(WORDLIST* list, int newlineSeparated, int* length);
// src's words behind dst's, unmerged; dst takes no further WordListAdd.
void WordListAppend(WORDLIST* dst, WORDLIST* src);
// Every word of src added into dst. interrupted (may be null) is asked before every 100th
// word; 0 when it said stop.
int WordListMerge(WORDLIST* dst, const WORDLIST* src, int caseSensitive, int (*interrupted)(void*), void* param);
// Another window's answer: its 152-byte record, the pool, then the entries; bytes bounds it.
// bumpRank adds 1 to each rank that is not negative as a signed number. 0 when interrupted
// or the answer does not fit its size.
int WordListAddFromSection(WORDLIST* dst, const uint8_t* section, uint32_t bytes, int caseSensitive, int bumpRank,
                           int (*interrupted)(void*), void* param);
void WordListFree(WORDLIST* list);
// The word of an entry (not terminated by the list; use its length).
inline const WORDLIST_ENTRY* WordListEntry(const WORDLIST* list, int i) {
  return reinterpret_cast<const WORDLIST_ENTRY*>(list->entries.data) + i;
}

// The options of one scan of plain text.
struct CompletionScan {
  const CompletionClassifiers* classes;
  int caseSensitive;   // the prefix matches with case (bit 0 of byte +18)
  int keepCase;        // words that differ by case stay two (bit 1)
  int sort;            // 1 nearness, 3 longer first, 5 rank 0 for text sources
  int findMiddle;      // the prefix may match inside a word
  int lineMode;        // a match gives the whole line
};
// Adds every word of the text (internal text, lines by LF) that begins with the prefix.
// interrupted (may be null) is asked every tenth line; 0 when it said stop.
int CollectTextWords(WORDLIST* list, const char* prefix, int prefixLength, const char* text, int length,
                     const CompletionScan* scan, uint32_t rank, int (*interrupted)(void*), void* param);
// The rank a text source gives its words under sort.
uint32_t TextSourceRank(int sort, int length);
