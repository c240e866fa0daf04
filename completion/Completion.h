// Word completion in the window: the popup list ("TarnwickAutocomp") and the hint window
// ("TwToolTip") of a completion context, the keys and commands that move through and choose
// candidates, the trigger after typing, and the frame's completion messages. The candidates
// come from completion/CompletionSources.cpp; the pure part is edit/Completion.h.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "edit/Completion.h"

struct EditorInstance;

// --- one context ----------------------------------------------------------------------------------------

// Fills and shows the list for the double-NUL-terminated items (explicit: asked for, not typed).
void ShowCompletionList(CompletionContext* c, const char* items, const char* word, int explicitRequest);
// Closes popup and hint; 1 when the popup was visible.
int CloseCompletionList(CompletionContext* c);
int CompletionListOpen(const CompletionContext* c);
int CompletionPopupVisible(const CompletionContext* c);
// Inserts the selected item; 0 when none is selected.
int InsertChosenCandidate(CompletionContext* c);
// Reads the word again and narrows the open list, or asks the frame for candidates.
int RefreshCompletion(CompletionContext* c, int typing, int explicitMode);
// Starts (or stops) the delay before an automatic popup.
void AutoTriggerCompletion(CompletionContext* c);
// 1 when the key was used by the list.
int CompletionOnKey(CompletionContext* c, UINT key, int listActive);
// Commands 386 (complete) and 387-395 (decide 1-9); 397, 398 move the selection.
int CompletionOnCommand(CompletionContext* c, uint16_t command, int explicitMode, int index);
// The text of item index (0-based) without label and key hint; 0 when there is none.
int GetCompletionItemText(CompletionContext* c, int index, char* out, int capacity);
// The word before the caret of the context (kind as GetWordBeforeCaret gives it).
int GetWordBeforeCaret(CompletionContext* c, char* buffer, int capacity, int count, int kind);

// --- dialog edit boxes --------------------------------------------------------------------------------

// Puts the completion procedure in front of the window's edit box (the first child of a combo
// box, or the window itself when it is an edit box); valueMode 0 text, 1 file names, 2
// folder names. 0 when there is no box or it already has completion.
int AttachAutoComplete(CompletionContext* c, HWND window, int valueMode);
// Stops the context's timer; the window's own context is the frame's current one again.
void DetachCompletion(CompletionContext* c);
LRESULT CALLBACK CompletionBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
// A context of its own for a dialog's box (made once, freed with the box), attached; the
// box's context when it has one. searchBox: the toolbar's search box. Null when none could be made.
CompletionContext* AttachBoxCompletion(EditorInstance* instance, HWND window, int valueMode, int searchBox);
// The box's list closed and its timer stopped (the box keeps completion for its next focus).
void CloseBoxCompletion(HWND window);

// --- the text window --------------------------------------------------------------------------------

// A key press before its own command: 1 when completion used it up.
int CompletionTextKeyDown(EditorInstance* instance, UINT key);
// Alt with a key while the list is open: Alt+Enter and Alt+1-9 work the list when no other
// command is assigned to them. 1 when used.
int CompletionTextSysKeyDown(EditorInstance* instance, UINT key);
// A typed character: before it goes in (a non-word character closes the list) and after.
void CompletionBeforeChar(EditorInstance* instance, UINT character);
void CompletionAfterTyping(EditorInstance* instance);
// A macro's wait while the list it opened is up: the text window's keys work the list
// (CompletionKeyProc in front of the window's procedure), typed characters go into the
// document, and the wait ends when the list closes. A quit of the program met meanwhile is
// posted again for the main loop.
void RunCompletionKeyLoop(EditorInstance* instance);
LRESULT CALLBACK CompletionKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The dispatcher's family: 1 when the command is one of completion's (386-395, 397, 398).
int RunCompletionCommand(EditorInstance* instance, uint16_t command);
// The frame's timers 200-207: the delay and the fade of the context that holds the slot.
void CompletionTimerFired(EditorInstance* instance, UINT_PTR timer);
// The frame's completion messages (WMX_AUTOCOMP_*, WMX_WORDS_*); false when not one of them.
bool CompletionFrameMessage(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The configuration was (re)loaded: the word mode's table from its extra lists.
void RebuildCompletionWordTable(EditorInstance* instance);
// The window goes: popup, hint, timers and the shared dictionary's handle.
void EndCompletion(EditorInstance* instance);

// --- the candidates (completion/CompletionSources.cpp) --------------------------------------------------

// Collects the candidates for prefix from the sources the configuration switches on
// (mode 0: a popup result is wanted, 1: not). True when every source finished.
int CollectCompletionWords(EditorInstance* instance, WORDLIST* list, const char* prefix, int mode,
                           CompletionContext* context);
// WMX_WORDS_COLLECT of another editor: the answer mapping's handle in the requester, or 0.
LRESULT AnswerWordsCollect(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// The same with another source of words (the resident process's clipboard history): the
// request read (bounded by its mapping), collect run with the requester's options, the list
// written into an answer mapping for the requester.
LRESULT AnswerWordsRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam,
                           int (*collect)(EditorInstance*, WORDLIST*, const char* prefix, const CompletionScan*));
// A collection answering another process is to stop (the shared abort byte, or an abort
// message waiting in this thread).
int WordsAnswerAborted(EditorInstance* instance);
// The window's handle of the shared dictionary section, closed with the window.
void CloseSharedDictionary(EditorInstance* instance);
