// A window for the dialog tests: the search tests' document and fake host (SearchDoc)
// with the real dialogs plugged in, a hidden owner window, shared histories, a command
// queue for the commands the dialogs send to the frame, an undo that takes back one undo
// group, and steps run inside the dialog's own message loop (a BoxScript).
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "search/SearchDialogs.h"
#include "search/tests/SearchTestSupport.h"

struct DialogDoc;

// One step of a script: the open dialog (null when none stands). It returns true when it
// is done; false runs it again at the next turn of the loop. Waiting steps left when the
// command returned are asked once more with no dialog.
struct DialogStep {
  std::function<bool(DialogDoc& d, HWND dialog)> run;
  bool waits;
};

struct DialogDoc : SearchDoc {
  HWND owner = nullptr;                       // hidden: the dialogs stay hidden too
  std::vector<std::wstring> histories[2];     // search, replacement; newest first
  uint8_t findDialogWindow[8] = {};
  uint8_t multiLineEdit[2] = {};
  std::vector<int> commands;                  // sent to the frame
  std::vector<std::string> undoTexts;         // the text at the start of each undo group
  std::vector<int> modelessStates;
  std::vector<int> barsEnabled;
  std::vector<int> helpTopics;
  std::vector<std::string> failures;          // steps that never got done

  DialogDoc();
  ~DialogDoc();

  // Runs the search command with the steps run in order while its dialogs stand; a
  // dialog left open after the last step is cancelled. The command's own result.
  int Run(int command, std::vector<DialogStep> steps);
  // The same around any action that opens a dialog.
  int RunAction(const std::function<int()>& action, std::vector<DialogStep> steps);
  // Takes back the last undo group.
  void Undo();
  // The text of the window's selection ("" when none).
  std::string Selected();
  // The current dialog (the find or replace dialog or the prompt bar).
  HWND Dialog();

};

// Steps: one that runs once, and one that waits for its condition.
DialogStep Do(std::function<void(DialogDoc& d, HWND dialog)> action);
DialogStep Until(std::function<bool(DialogDoc& d, HWND dialog)> condition);

// Helpers.
std::wstring Caption(HWND window);
std::wstring ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::wstring& text);
// Types the text into the box's edit as keys would (WM_CHAR to the edit).
void TypeInto(HWND dialog, int id, const std::wstring& text);
// Enter in the box's edit, as the keyboard gives it (through the dialog's loop).
void PostEnter(HWND dialog, int id);
// A button click as the button sends it (posted).
void Click(HWND dialog, int id);
int Checked(HWND dialog, int id);
// The edit that takes the text of box 139 or 154 (a combo's edit or the multi-line edit).
HWND BoxEdit(HWND dialog, int id);
bool IsMultiLine(HWND dialog, int id);
std::vector<std::wstring> ComboItems(HWND combo);
// The settings root of the tests (a scratch key removed again at the end).
void UseScratchSettings(const char* name);
void DropScratchSettings(const char* name);
