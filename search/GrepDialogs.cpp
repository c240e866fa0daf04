/*
 * Runs the grep dialog in two forms, one from its own template and one as a hook on the system's
 * file-open dialog, and writes the accepted settings to the grep state, the search state and the
 * shared settings. Each run keeps a DialogRun on the stack of its Run function, reached from the
 * dialog procedures through the dialog's user data. InitDialog fills the controls, SharedMessage
 * and SharedCommand serve both forms, and OK ends in AcceptDialog, which validates, stores and
 * does a dry run. The process's current folder carries the chosen folder between these steps, so
 * the order in which it is read, changed and restored matters.
 */
#include "search/GrepDialogs.h"

#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepEngine.h"
#include "search/GrepLoad.h"
#include "search/GrepStrings.h"
#include "search/SearchCompile.h"
#include "search/SearchLinks.h"
#include "search/SearchStrings.h"
#include "files/EncodingChoice.h"

namespace {

// Inserted in the folder box by InitDialog and compared letter for letter by NewDialogOk, so both
// have to use this one constant.
const char kCurrentDirectory[] = "(Current directory)";
constexpr int kFilesChars = 259;
constexpr int kSearchHistory = 40, kReplaceHistory = 20, kFileHistory = 20;

// What a dialog of one run keeps besides the grep state.
struct DialogRun {
  GREP_STATE* state;
  uint8_t oldType;
  uint8_t okDone;              // old type: the OK result was taken
  int replaceShift;            // pixels the replace row takes
  int replaceTop;              // its top (client pixels)
  int fullHeight;              // the dialog's height with it
  int controls;                // the controls and their tops as the template places them
  // Parallel to top[]: entry i of both describes the same control. InitDialog stops at 96, and a
  // control beyond that would not be moved by LayoutReplaceRow.
  HWND control[96];
  int top[96];
  // Filled by the old type when OK is accepted, since the system dialog still has to close before
  // RunOldGrepDialog can use the folder.
  char chosenFolder[GREP_PATH_BYTES];
};

DialogRun* RunOf(HWND dialog) { return reinterpret_cast<DialogRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Shown as far as the control itself goes: the dialog may not be visible yet.
bool ShownByStyle(HWND item) { return item && (GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE) != 0; }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
// A control that the template lacks is skipped, so the same calls serve both dialog types.
void Show(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}
void Enable(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on);
}

// A resident host has no current content, so there the same words count as an ordinary file name.
bool IsContentText(GREP_STATE* st, const char* text) {
  return !st->host->resident && strcmp(text, LoadSearchString(IDS_GREP_CURRENT_CONTENT)) == 0;
}

// Adds the text unless the combo's list has it already (case-insensitive).
void ComboAddUnique(HWND combo, const char* text) {
  if (!combo || !text[0]) return;
  WIDETEXT w;
  // Start index -1 makes the search cover the whole list from its first entry.
  if (SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)WideTextOf(&w, text)) != CB_ERR) return;
  ComboBoxAddText(combo, text);
}

// Stops at the first index the host has no entry for, so history is expected without gaps. Entries
// already listed are skipped, which lets ToggleGrepReplaceMode call this each time the replace row
// opens.
void FillHistory(GREP_STATE* st, HWND combo, int kind, int count) {
  GrepHost* h = st->host;
  if (!combo || !h->history) return;
  char entry[GREP_PATH_BYTES * 4];
  for (int i = 0; i < count; i++) {
    if (!h->history(h, kind, i, entry, sizeof entry)) break;
    ComboAddUnique(combo, entry);
  }
}

void CheckWarnings(GREP_STATE* st, HWND dialog) {
  int lineBreak = 0;
  int warned = CheckSearchWarnings(st->search, dialog, IDC_GREP_SEARCH, SEARCH_WARNING_LIMIT, 0, &lineBreak);
  HWND replace = GetDlgItem(dialog, IDC_GREP_REPLACE);
  // The replace text is looked at only when the search text gave no warning and the replace row is
  // on.
  if (!warned && replace && ShownByStyle(replace))
    warned = CheckSearchWarnings(st->search, dialog, IDC_GREP_REPLACE, SEARCH_WARNING_LIMIT, 0, &lineBreak);
  Enable(dialog, IDC_GREP_HIGHLIGHT, !warned);
}

// The Files field's rules: "(current content)" disables what it cannot use.
void ApplyFilesRules(GREP_STATE* st, HWND dialog) {
  char files[kFilesChars + 2] = "";
  GetDlgItemTextText(dialog, IDC_GREP_FILES, files, sizeof files);
  const bool content = IsContentText(st, files);
  static const int controls[] = {IDC_GREP_NAMES_ONLY, IDC_GREP_SUBFOLDERS, IDC_GREP_FOLDER, IDC_GREP_BROWSE};
  for (int id : controls) Enable(dialog, id, !content);
  // The focus may be in a control that has just been disabled, which would leave the keyboard
  // without a target.
  if (content) SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
}

// The controls below the replace row move up by the row's height in grep mode.
void LayoutReplaceRow(HWND dialog, DialogRun* run, bool replacing) {
  // Targets are worked out from the template's tops, not from the present positions, so repeated
  // switching does not add up. With replaceTop 40 and replaceShift 24, a control whose template
  // top is 64 stands at 40 in grep mode and at 64 in replace mode; one at 40 or above stays.
  const int dy = replacing ? 0 : -run->replaceShift;
  // The rows move together and are painted afresh: moved one by one with their pictures
  // copied, the check boxes and labels below the replace row were left showing fragments of
  // one another when the dialog grew into its replace form.
  const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
  // Where control i goes; false when it stands there already.
  auto target = [&](int i, POINT* at) {
    RECT r;
    // The horizontal position is taken as it is now; only the top is compared and changed.
    GetWindowRect(run->control[i], &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    *at = {r.left, run->top[i] > run->replaceTop ? run->top[i] + dy : run->top[i]};
    return at->y != r.top;
  };
  HDWP moves = BeginDeferWindowPos(run->controls);
  POINT at;
  // DeferWindowPos may return another handle or null, so its result replaces the old one and null
  // ends the loop.
  for (int i = 0; moves && i < run->controls; i++)
    if (target(i, &at)) moves = DeferWindowPos(moves, run->control[i], nullptr, at.x, at.y, 0, 0, flags);
  // Short of memory for the batch: one by one (the repaint below still clears the picture).
  if (!moves || !EndDeferWindowPos(moves))
    for (int i = 0; i < run->controls; i++)
      if (target(i, &at)) SetWindowPos(run->control[i], nullptr, at.x, at.y, 0, 0, flags);
  RECT w;
  GetWindowRect(dialog, &w);
  // The width stays and the height is always derived from the recorded full height, for the same
  // reason as the tops.
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, run->fullHeight + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int TopOf(HWND dialog, int id) {
  RECT r = {};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r.top;
}

// Fuzzy counts as an expression only when the library is bound and offers Fuzzy_Open. With regex
// off and fuzzy ticked but unavailable, the result is off and the fuzzy tick is removed; with
// fuzzy available, it stays on.
void ExpressionCommand(GREP_STATE* st, HWND dialog) {
  SEARCH_STATE* s = st->search;
  const bool bound = BindSearchLibrary(s) != 0;
  const bool fuzzyAvailable = bound && s->library.Fuzzy_Open != nullptr;
  const bool on = Checked(dialog, IDC_GREP_REGEX) || (Checked(dialog, IDC_GREP_FUZZY) && fuzzyAvailable);
  ShowRegexVersion(s, dialog, on ? 1 : 0);
  if (!on) Check(dialog, IDC_GREP_FUZZY, 0);
  CheckWarnings(st, dialog);
}

// Fuzzy search brings regex and case sensitivity with it: both boxes are ticked, and the case box
// is locked until fuzzy goes off. Without library support the tick is taken back and the case box
// released.
void FuzzyCommand(GREP_STATE* st, HWND dialog) {
  SEARCH_STATE* s = st->search;
  const bool available = BindSearchLibrary(s) && s->library.Fuzzy_Open != nullptr;
  const bool on = Checked(dialog, IDC_GREP_FUZZY);
  Enable(dialog, IDC_GREP_FUZZY_OPTIONS, on && available);
  if (on && available) {
    Check(dialog, IDC_GREP_REGEX, 1);
    // Called after the regex tick, since it reads the boxes to decide whether an expression is in
    // use.
    ExpressionCommand(st, dialog);
    Check(dialog, IDC_GREP_CASE, 1);
    Enable(dialog, IDC_GREP_CASE, false);
  } else {
    if (on) Check(dialog, IDC_GREP_FUZZY, 0);
    Enable(dialog, IDC_GREP_CASE, true);
  }
}

void ShowFileTypeMenu(GREP_STATE* st, HWND dialog) {
  GrepHost* h = st->host;
  if (!h->fileTypeMask) return;
  HMENU menu = CreatePopupMenu();
  char name[128], mask[GREP_TARGET_BYTES];
  int n = 0;
  // Menu ids are n + 1 because TrackPopupMenu returns 0 when nothing is chosen. The first file
  // type has id 1 and is fetched again as index 0.
  while (n < 200 && h->fileTypeMask(h, n, name, sizeof name, mask, sizeof mask)) {
    char item[400];
    snprintf(item, sizeof item, "%s\t%s", name, mask);
    AppendMenuText(menu, MF_STRING, (UINT_PTR)(n + 1), item);
    n++;
  }
  RECT r;
  GetWindowRect(GetDlgItem(dialog, IDC_GREP_FILE_TYPES), &r);
  int chosen = n ? (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, r.left, r.bottom, 0, dialog, nullptr) : 0;
  DestroyMenu(menu);
  // The loop has overwritten mask with each later type, so the chosen one is asked for again.
  if (chosen > 0 && h->fileTypeMask(h, chosen - 1, name, sizeof name, mask, sizeof mask))
    SetDlgItemTextText(dialog, IDC_GREP_FILES, mask);
  ApplyFilesRules(st, dialog);
}

// The template's layout has to be measured before anything moves, the option boxes filled before
// the commands that read them, and the mode switched once the texts and histories are in.
void InitDialog(HWND dialog, DialogRun* run) {
  GREP_STATE* st = run->state;
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchSharedLink& l = s->host->shared;
  Show(dialog, IDC_GREP_UNMATCH, true);
  run->replaceTop = TopOf(dialog, IDC_GREP_REPLACE);
  // The distance between the two rows is the height the dialog loses in grep mode: tops at 16 and
  // 40 give 24.
  run->replaceShift = run->replaceTop - TopOf(dialog, IDC_GREP_SEARCH);
  {
    RECT w;
    GetWindowRect(dialog, &w);
    run->fullHeight = w.bottom - w.top;
    run->controls = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c && run->controls < 96; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      run->control[run->controls] = c;
      run->top[run->controls++] = r.top;
    }
  }
  // GetSystemMenu with FALSE gives this window its own copy, so the added entry appears in this
  // dialog alone. SharedMessage answers it.
  if (HMENU system = GetSystemMenu(dialog, FALSE)) {
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, GREP_SYSMENU_ENVIRONMENT, L"&Environment...");
  }
  // The additional rule.
  const bool rule = l.ex && l.ex->ruleOn;
  Check(dialog, IDC_GREP_RULE, rule);
  Enable(dialog, IDC_GREP_RULE_DIALOG, rule && h->ruleDialog);
  Enable(dialog, IDC_GREP_RULE_TEXT, rule);
  // A rule that is already on can be switched off here even when the host has no rule dialog.
  Enable(dialog, IDC_GREP_RULE, h->ruleDialog != nullptr || rule);
  // Comes before the option boxes below, which are filled from s.
  LoadSearchOptions(s);

  // The Files field: the stored target.
  const char* target = h->shared.target ? h->shared.target : "";
  char files[GREP_PATH_BYTES] = "";
  // A stored target may start with a marker character in place of a path; it is shown as the
  // current content unless the host is resident.
  if ((target[0] == GREP_TARGET_TEMPORARY || target[0] == GREP_TARGET_OWN_FILE) && !h->resident) {
    CopyTextBounded(files, LoadSearchString(IDS_GREP_CURRENT_CONTENT), sizeof files);
  } else if (!run->oldType || IsUncPath(target)) {
    // The new type has a separate folder field, so only the part after the last separator goes
    // here: C:\src\*.c shows as *.c. The old type shows the full target except for a network path,
    // which is cut the same way.
    const char* slash = LastPathSeparator(target);
    CopyTextBounded(files, slash ? slash + 1 : target, sizeof files);
  } else {
    CopyTextBounded(files, target, sizeof files);
  }
  SetDlgItemTextText(dialog, IDC_GREP_FILES, files);

  // The search text.
  if (st->textGiven) {
    WCHAR wide[GREP_TEXT_UNITS];
    // The decoded length is halved to count WCHAR units; code page 932 is used when the host
    // reports 0.
    int n = DecodeInternalCp(SearchCodePage(s->host) ? SearchCodePage(s->host) : 932, wide, s->searchText, (int)s->searchLength,
                             nullptr) / 2;
    // Leaves room for the terminator when the text fills the buffer.
    if (n >= GREP_TEXT_UNITS) n = GREP_TEXT_UNITS - 1;
    wide[n] = 0;
    SetDlgItemTextW(dialog, IDC_GREP_SEARCH, wide);
  } else {
    InitDialogSearchText(s, dialog);
  }

  // The options.
  Check(dialog, IDC_GREP_CASE, s->caseSensitive);
  // The last whole-word choice comes back only if the settings ask for it; otherwise the box
  // starts empty.
  Check(dialog, IDC_GREP_WORD, h->settings.memoryWord ? s->wholeWord : 0);
  Check(dialog, IDC_GREP_REGEX, s->regex);
  Check(dialog, IDC_GREP_FUZZY, s->fuzzy);
  // Ticking a box by code sends no click, so the two commands are run by hand to bring the
  // dependent controls in line.
  ExpressionCommand(st, dialog);
  FuzzyCommand(st, dialog);
  if (l.options) {
    Check(dialog, IDC_GREP_SUBFOLDERS, l.options->subfolders);
    Check(dialog, IDC_GREP_NAMES_ONLY, l.options->namesOnly);
    Check(dialog, IDC_GREP_MINIMISE, l.options->minimise);
  }
  Check(dialog, IDC_GREP_FULL_PATH, l.grepFullPath ? *l.grepFullPath : 0);
  Check(dialog, IDC_GREP_HIGHLIGHT, SharedHighlightOption(s, 0));

  // Histories of the files and folders.
  HWND filesBox = GetDlgItem(dialog, IDC_GREP_FILES);
  HWND folderBox = GetDlgItem(dialog, IDC_GREP_FOLDER);
  if (!run->oldType) {
    char entry[GREP_PATH_BYTES];
    for (int i = 0; h->history && i < kFileHistory; i++) {
      if (!h->history(h, GREP_HISTORY_FILES, i, entry, sizeof entry)) break;
      char folder[GREP_PATH_BYTES] = "", name[GREP_PATH_BYTES] = "";
      if (char* slash = LastPathSeparator(entry)) {
        // The name is copied first, because the next line cuts it off the entry to leave the
        // folder.
        CopyTextBounded(name, slash + 1, sizeof name);
        slash[1] = 0;
        CopyTextBounded(folder, entry, sizeof folder);
        if (strlen(folder) > 3) RemoveTrailingBackslash(folder);
      } else {
        CopyTextBounded(name, entry, sizeof name);
      }
      // An entry without a separator leaves folder empty, and ComboAddUnique ignores empty text.
      ComboAddUnique(folderBox, folder);
      ComboAddUnique(filesBox, name);
    }
    if (!h->resident) ComboAddUnique(filesBox, LoadSearchString(IDS_GREP_CURRENT_CONTENT));
    SetDlgItemTextText(dialog, IDC_GREP_FILES, files);
    char current[GREP_PATH_BYTES] = "";
    GetCurrentDirectoryText(sizeof current, current);
    SetDlgItemTextText(dialog, IDC_GREP_FOLDER, current);
    if (h->settings.resumeFolder) {
      // Index 0 is the newest folder only while the pseudo entry below has not been inserted, so
      // the selection has to come first.
      if (!st->textGiven && SendMessageW(folderBox, CB_GETCOUNT, 0, 0) > 0) SendMessageW(folderBox, CB_SETCURSEL, 0, 0);
      WIDETEXT w;
      SendMessageW(folderBox, CB_INSERTSTRING, 0, (LPARAM)WideTextOf(&w, kCurrentDirectory));
    }
  } else {
    FillHistory(st, filesBox, GREP_HISTORY_FILES, kFileHistory);
  }
  CheckWarnings(st, dialog);

  // Encoding, unmatch, histories, replace mode.
  int encoding = 0;
  // Text handed in brings its own encoding; otherwise the last one returns if the settings resume
  // it, and 0, the automatic choice, remains in all other cases.
  if (st->textGiven) encoding = st->encoding;
  else if (h->settings.resumeEncoding && l.ex) encoding = l.ex->grepEncoding;
  FillEncodingCombo(GetDlgItem(dialog, IDC_GREP_ENCODING), encoding);
  // Restored only if the box was on offer at the last accepted OK; AcceptDialog records that in
  // grepUnmatchNow.
  if (l.ex && l.ex->grepUnmatchNow) Check(dialog, IDC_GREP_UNMATCH, l.ex->grepUnmatch);
  Enable(dialog, IDC_GREP_UNMATCH, !rule);
  FillHistory(st, GetDlgItem(dialog, IDC_GREP_SEARCH), GREP_HISTORY_SEARCH, kSearchHistory);
  // The dialog opens in grep mode (the template's replace row taken away); grep-replace
  // switches it.
  const bool wantReplace = st->replace != 0;
  // The toggle reads the present mode from this box's visible style. Making it visible first
  // ensures that the first call goes to grep mode and the optional second one to replace mode.
  Show(dialog, IDC_GREP_REPLACE, true);
  ToggleGrepReplaceMode(st, dialog);
  if (wantReplace) ToggleGrepReplaceMode(st, dialog);
  // Completion on the text, the file names and the folder (where Enter only completes).
  if (h->completion) {
    h->completion(h, GetDlgItem(dialog, IDC_GREP_SEARCH), 0, 0);
    h->completion(h, GetDlgItem(dialog, IDC_GREP_FILES), 1, 0);
    h->completion(h, GetDlgItem(dialog, IDC_GREP_FOLDER), 2, 1);
  }
  // Input menus and multi-line input belong to the find dialogs' input boxes.
  Enable(dialog, IDC_GREP_SEARCH_MENU, false);
  Enable(dialog, IDC_GREP_REPLACE_MENU, false);
  Enable(dialog, IDC_GREP_MULTILINE, false);
  Enable(dialog, IDC_GREP_FILE_TYPES, h->fileTypeMask != nullptr);
  Enable(dialog, IDC_GREP_BROWSE, h->browseFolder != nullptr);
  if (MacroRunsAnywhere(s)) Show(dialog, IDC_GREP_REPLACE_TOGGLE, false);
  ApplyFilesRules(st, dialog);
  // Repeated here because ApplyFilesRules sets the focus only for the current content.
  SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
}

// The data may be negative: FillOutputCombo marks an entry that is not offered that way.
int SelectedData(HWND combo, int fallback) {
  LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return fallback;
  return (int)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0);
}

// OK steps 4 to 12 with the folder already current (or the content target). 1 accepted.
int AcceptDialog(HWND dialog, DialogRun* run, bool content, const char* files) {
  GREP_STATE* st = run->state;
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchSharedLink& l = s->host->shared;
  // Each failing check returns 0 and leaves the dialog open, but what was already stored before it
  // stays stored.
  if (!ValidateGrepReplace(st, dialog)) return 0;
  int destination = SelectedData(GetDlgItem(dialog, IDC_GREP_OUTPUT), GREP_DEST_AUTO);
  if (destination < 0) destination = GREP_DEST_AUTO;   // an entry that is not offered now
  st->destination = (uint8_t)destination;
  if (l.ex) l.ex->grepOutput = (uint8_t)destination;

  // Static, so the large buffer does not take stack space; a nested call would share it.
  static WCHAR wide[GREP_TEXT_UNITS];
  const UINT cp = SearchCodePage(s->host) ? SearchCodePage(s->host) : 932;
  int n = ReadDialogText(s, dialog, IDC_GREP_SEARCH, cp, s->searchText, SEARCH_TEXT_MAX + 1, wide, GREP_TEXT_UNITS);
  // An empty search text is refused with a beep, unlike an empty replacement further down.
  if (n <= 0) {
    SearchBeep(s);
    SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
    return 0;
  }
  s->searchLength = (uint32_t)n;
  if (l.searchW) {
    // The shared copy is cut to SEARCH_SHARED_UNITS - 1 units so that the terminator fits;
    // s->searchText keeps its own length.
    int units = 0;
    while (units < SEARCH_SHARED_UNITS - 1 && wide[units]) units++;
    memcpy(l.searchW, wide, (size_t)units * 2);
    l.searchW[units] = 0;
  }
  HWND replaceBox = GetDlgItem(dialog, IDC_GREP_REPLACE);
  // With the replace row hidden, the stored replacement text and length stay as they were.
  if (replaceBox && ShownByStyle(replaceBox)) {
    static WCHAR replaceWide[GREP_TEXT_UNITS];
    int m = ReadDialogText(s, dialog, IDC_GREP_REPLACE, cp, s->replaceText, SEARCH_TEXT_MAX + 1, replaceWide,
                           GREP_TEXT_UNITS);
    // An empty replacement is accepted and stored with length 0, so matches can be replaced with
    // nothing.
    s->replaceLength = (uint32_t)(m > 0 ? m : 0);
    if (l.replaceW) {
      int units = 0;
      while (units < SEARCH_SHARED_UNITS - 1 && replaceWide[units]) units++;
      memcpy(l.replaceW, replaceWide, (size_t)units * 2);
      l.replaceW[units] = 0;
    }
  }

  // The target.
  char target[GREP_TARGET_BYTES] = "";
  if (files[0]) {
    CopyTextBounded(target, files, kFilesChars + 1);
  } else {
    GrepDocumentInfo doc;
    GrepDocument(st, &doc);
    // An empty Files field means the current document's path, or *.* when there is none or the
    // host is resident.
    CopyTextBounded(target, !h->resident && doc.path[0] ? doc.path : "*.*", sizeof target);
  }
  // Copies the full array, so the host's buffer has to hold GREP_TARGET_BYTES whatever the text's
  // length.
  if (h->shared.target) memcpy(h->shared.target, target, GREP_TARGET_BYTES);

  s->regex = Checked(dialog, IDC_GREP_REGEX);
  // Without the box in the template, the earlier fuzzy setting is kept instead of being read as
  // off.
  if (GetDlgItem(dialog, IDC_GREP_FUZZY)) s->fuzzy = Checked(dialog, IDC_GREP_FUZZY);
  s->caseSensitive = Checked(dialog, IDC_GREP_CASE);
  s->wholeWord = Checked(dialog, IDC_GREP_WORD);
  if (l.options) {
    l.options->subfolders = Checked(dialog, IDC_GREP_SUBFOLDERS);
    l.options->namesOnly = Checked(dialog, IDC_GREP_NAMES_ONLY);
    l.options->minimise = Checked(dialog, IDC_GREP_MINIMISE);
  }
  if (l.grepFullPath) *l.grepFullPath = Checked(dialog, IDC_GREP_FULL_PATH);
  // The highlight box is hidden in replace mode, so its state is not taken as a choice then.
  if (!st->replace && l.ex) l.ex->highlightSearch = Checked(dialog, IDC_GREP_HIGHLIGHT);
  SetSharedReplaceMode(s, 0, 0);
  // The expression is checked only after the case, word and fuzzy settings have been stored in s.
  if (s->regex && !ValidateRegex(s, s->searchText, 1)) return 0;

  st->encoding = (uint8_t)SelectedData(GetDlgItem(dialog, IDC_GREP_ENCODING), 0);
  s->ruleOn = Checked(dialog, IDC_GREP_RULE);
  if (l.ex) {
    l.ex->grepEncoding = st->encoding;
    HWND unmatch = GetDlgItem(dialog, IDC_GREP_UNMATCH);
    // The tick alone does not say whether the user could use the box: it also has to be visible
    // and enabled.
    const bool offered = unmatch && ShownByStyle(unmatch) && IsWindowEnabled(unmatch);
    l.ex->grepUnmatch = Checked(dialog, IDC_GREP_UNMATCH);
    l.ex->grepUnmatchNow = offered ? 1 : 0;
  }
  StoreSearchOptions(s);
  if (!CheckGrepReplaceBackup(st)) return 0;
  if (!content) {
    // The dialog made the chosen folder current; the dry run may move on from it. Only the
    // process's folder is kept around it: the window's remembered folder is its document's
    // (its title shows it, and the dialog's close goes back to it).
    char kept[GREP_PATH_BYTES] = "";
    GetCurrentDirectoryText(sizeof kept, kept);
    int found = RunGrep(st, 1, 0);
    // The folder goes back before the result is looked at, so it is restored on the failing
    // returns too.
    if (kept[0]) SetCurrentDirectoryText(kept);
    if (found < 0) return 0;
    // A dry run that finds no file keeps the dialog open with a message, whereas a negative result
    // returns without one here.
    if (found == 0) {
      GrepMessageBox(st, LoadSearchString(IDS_GREP_NO_FILE), nullptr, MB_OK | MB_ICONINFORMATION);
      return 0;
    }
  }
  return 1;
}

// The new type's OK (steps 1 to 3, then the shared steps).
void NewDialogOk(HWND dialog, DialogRun* run) {
  GREP_STATE* st = run->state;
  char files[kFilesChars + 2] = "";
  GetDlgItemTextText(dialog, IDC_GREP_FILES, files, kFilesChars + 1);
  const bool content = IsContentText(st, files);
  char folder[GREP_PATH_BYTES] = "";
  GetDlgItemTextText(dialog, IDC_GREP_FOLDER, folder, sizeof folder);
  // The pseudo entry stands for the window's remembered folder, while an empty field means the
  // process's current one.
  if (strcmp(folder, kCurrentDirectory) == 0) CopyTextBounded(folder, st->host->folder, sizeof folder);
  if (!folder[0]) GetCurrentDirectoryText(sizeof folder, folder);
  // Making the folder current is how the choice reaches the dry run and RunNewGrepDialog. For the
  // current content the folder is neither checked nor changed.
  if (!content && !SetCurrentDirectoryText(folder)) {
    char text[GREP_PATH_BYTES + 64];
    snprintf(text, sizeof text, "%s%s", folder, LoadSearchString(IDS_GREP_NO_FOLDER));
    GrepMessageBox(st, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (AcceptDialog(dialog, run, content, files)) EndDialog(dialog, 1);
}

// Commands both types share; true when handled.
bool SharedCommand(HWND dialog, DialogRun* run, WPARAM wParam, LPARAM lParam) {
  GREP_STATE* st = run->state;
  GrepHost* h = st->host;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  (void)lParam;
  switch (id) {
    case IDC_GREP_SEARCH:
    case IDC_GREP_REPLACE:
      // Posted, not called: when CBN_SELCHANGE arrives, the combo's edit field still holds the old
      // text.
      if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) PostMessageW(dialog, GREP_MSG_DIALOG_CHECK, (WPARAM)id, 0);
      return true;
    case IDC_GREP_CASE:
    case IDC_GREP_WORD:
      // The tick is flipped here, so these two buttons must not have an automatic check box style
      // in the template, or each click would cancel itself.
      if (code == BN_CLICKED) Check(dialog, id, !Checked(dialog, id));
      return true;
    case IDC_GREP_REGEX:
      ExpressionCommand(st, dialog);
      return true;
    case IDC_GREP_FUZZY:
      FuzzyCommand(st, dialog);
      return true;
    case IDC_GREP_FILES:
      // EN_CHANGE is accepted as well, which covers a Files field that is a plain edit control.
      if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE || code == EN_CHANGE)
        PostMessageW(dialog, GREP_MSG_DIALOG_CHECK, (WPARAM)IDC_GREP_FILES, 0);
      return true;
    case IDC_GREP_FUZZY_OPTIONS:
      ShowFuzzyOptions(st->search, dialog);
      return true;
    case IDC_GREP_ENCODING_SETTINGS:
      if (h->environment) h->environment(h, GREP_ENVIRONMENT_DETECTION);
      return true;
    case IDC_GREP_REPLACE_TOGGLE:
      ToggleGrepReplaceMode(st, dialog);
      return true;
    case IDC_GREP_FILE_TYPES:
      ShowFileTypeMenu(st, dialog);
      return true;
    case IDC_GREP_RULE_DIALOG:
      if (h->ruleDialog) h->ruleDialog(h, dialog);
      SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
      return true;
    case IDC_GREP_RULE: {
      bool on = Checked(dialog, IDC_GREP_RULE);
      // Switching the rule on without any rule targets opens the rule dialog first. If there is
      // none or it returns 0, the tick is removed again.
      if (on && !st->search->ruleTargets && (!h->ruleDialog || !h->ruleDialog(h, dialog))) {
        Check(dialog, IDC_GREP_RULE, 0);
        on = false;
      }
      Enable(dialog, IDC_GREP_RULE_DIALOG, on && h->ruleDialog);
      Enable(dialog, IDC_GREP_RULE_TEXT, on);
      // A rule and the unmatch option exclude each other, as in InitDialog and
      // ToggleGrepReplaceMode.
      Enable(dialog, IDC_GREP_UNMATCH, !on);
      return true;
    }
    case IDC_GREP_HELP:
      if (h->help) {
        HWND replace = GetDlgItem(dialog, IDC_GREP_REPLACE);
        // The visible replace box decides which help page fits the present mode.
        h->help(h, replace && ShownByStyle(replace) ? GREP_HELP_REPLACE : GREP_HELP_GREP);
      }
      return true;
  }
  return false;
}

// Messages both types share; true when handled (result in *result).
bool SharedMessage(HWND dialog, DialogRun* run, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  GREP_STATE* st = run->state;
  switch (message) {
    case GREP_MSG_DIALOG_CHECK:
      // The posted message names the changed field in wParam; anything other than the Files field
      // leads to the warning check.
      if (wParam == IDC_GREP_FILES) ApplyFilesRules(st, dialog);
      else CheckWarnings(st, dialog);
      *result = TRUE;
      return true;
    case WM_DRAWITEM:
      if (wParam == IDC_GREP_WARNING) {
        DrawWarningText(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), st->search->warningColor);
        *result = TRUE;
        return true;
      }
      return false;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // the comparison.
      if ((wParam & 0xFFF0) == GREP_SYSMENU_ENVIRONMENT) {
        if (st->host->environment) st->host->environment(st->host, GREP_ENVIRONMENT_PAGE);
        *result = TRUE;
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace

void FillEncodingCombo(HWND combo, int selectedKind) {
  if (!combo) return;
  // This is the display order, so a row's position is not its kind: kind 2 is the fifth row. The
  // kind is therefore kept as item data, which AcceptDialog reads back.
  static const uint8_t kinds[] = {0, 1, 3, 4, 2, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28};
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // A kind missing from the table falls back to the first row, the automatic choice.
  int selected = 0;
  for (size_t i = 0; i < sizeof kinds; i++) {
    char name[64] = "auto select";
    if (kinds[i]) GetEncodingName(name, sizeof name, kinds[i]);
    LRESULT at = ComboBoxAddText(combo, name);
    SendMessageW(combo, CB_SETITEMDATA, (WPARAM)at, kinds[i]);
    if (kinds[i] == selectedKind) selected = (int)at;
  }
  SendMessageW(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

void FillOutputCombo(GREP_STATE* st, HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_GREP_OUTPUT);
  if (!combo) return;
  GrepHost* h = st->host;
  const SearchSharedLink& l = GrepSearchHost(st)->shared;
  HWND replace = GetDlgItem(dialog, IDC_GREP_REPLACE);
  const bool replacing = replace && ShownByStyle(replace);
  const char* pane = "Output pane";
  bool offered = true;
  if (h->resident) {
    pane = "(disabled at resident)";
    offered = false;
  } else if (replacing) {
    pane = "(disabled at replacing)";
    offered = false;
  }
  // Tested last, so a running macro's text replaces the resident or replacing one.
  if (l.macroState && *l.macroState) {
    pane = "(disabled at macro)";
    offered = false;
  }
  // A pane that is not offered keeps its row, with a text giving the reason, but gets a negated
  // key. Comparing without the sign still selects it for a stored pane destination, and
  // AcceptDialog then turns the negative key into GREP_DEST_AUTO.
  const struct {
    const char* text;
    int key;
  } entries[] = {{"Auto", GREP_DEST_AUTO}, {"Single", GREP_DEST_SINGLE}, {"Same tab group", GREP_DEST_SAME_TAB},
                 {pane, offered ? GREP_DEST_PANE : -GREP_DEST_PANE}};
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (size_t i = 0; i < sizeof entries / sizeof entries[0]; i++) {
    LRESULT at = ComboBoxAddText(combo, entries[i].text);
    SendMessageW(combo, CB_SETITEMDATA, (WPARAM)at, (LPARAM)entries[i].key);
    const int key = entries[i].key < 0 ? -entries[i].key : entries[i].key;
    if (key == st->destination) selected = (int)at;
  }
  SendMessageW(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

void ToggleGrepReplaceMode(GREP_STATE* st, HWND dialog) {
  DialogRun* run = RunOf(dialog);
  SEARCH_STATE* s = st->search;
  const SearchSharedLink& l = GrepSearchHost(st)->shared;
  HWND replace = GetDlgItem(dialog, IDC_GREP_REPLACE);
  // There is no separate mode flag in the dialog: the visible style of the replace box is the
  // mode, and it holds even before the dialog itself is on screen.
  const bool shown = replace && ShownByStyle(replace);
  if (shown) {
    Show(dialog, IDC_GREP_REPLACE, false);
    Show(dialog, IDC_GREP_REPLACE_LABEL, false);
    Show(dialog, IDC_GREP_REPLACE_MENU, false);
    if (run) LayoutReplaceRow(dialog, run, false);
    SetWindowTextA(dialog, "grep");
    SetDlgItemTextA(dialog, IDOK, "OK");
    SetDlgItemTextA(dialog, IDC_GREP_REPLACE_TOGGLE, "Rep&lace >>");
  } else {
    // The history fills on switching to replace mode; the stored replacement text is then put in
    // the field.
    FillHistory(st, replace, GREP_HISTORY_REPLACE, kReplaceHistory);
    WCHAR wide[GREP_TEXT_UNITS];
    int n = DecodeInternalCp(SearchCodePage(s->host) ? SearchCodePage(s->host) : 932, wide, s->replaceText, (int)s->replaceLength,
                             nullptr) / 2;
    if (n >= GREP_TEXT_UNITS) n = GREP_TEXT_UNITS - 1;
    wide[n] = 0;
    SetDlgItemTextW(dialog, IDC_GREP_REPLACE, wide);
    if (l.ex) {
      Check(dialog, IDC_GREP_BACKUP, l.ex->grepBackup);
      Check(dialog, IDC_GREP_PREVIEW, l.ex->grepPreview);
    }
    // The rows below make room before the replace box appears, so it does not show on top of them.
    if (run) LayoutReplaceRow(dialog, run, true);
    Show(dialog, IDC_GREP_REPLACE, true);
    Show(dialog, IDC_GREP_REPLACE_LABEL, true);
    SetWindowTextA(dialog, "grep and replace");
    SetDlgItemTextA(dialog, IDOK, "Replace");
    SetDlgItemTextA(dialog, IDC_GREP_REPLACE_TOGGLE, "Search(&L) <<");
  }
  const bool replacing = !shown;
  Show(dialog, IDC_GREP_BACKUP, replacing);
  Show(dialog, IDC_GREP_PREVIEW, replacing);
  Show(dialog, IDC_GREP_UNMATCH, !replacing);
  // Even in grep mode the unmatch box stays disabled while the additional rule is ticked.
  Enable(dialog, IDC_GREP_UNMATCH, !replacing && !Checked(dialog, IDC_GREP_RULE));
  Show(dialog, IDC_GREP_HIGHLIGHT, !replacing);
  Show(dialog, IDC_GREP_REPLACE_MENU, replacing);
  // Posted, so the warnings are worked out after the mode switch is complete and include or leave
  // out the replace text accordingly.
  PostMessageW(dialog, GREP_MSG_DIALOG_CHECK, IDC_GREP_SEARCH, 0);
  // Has to follow the change of the replace box, whose visibility decides whether the output pane
  // is offered.
  FillOutputCombo(st, dialog);
  SetFocus(GetDlgItem(dialog, IDC_GREP_SEARCH));
}

INT_PTR CALLBACK NewGrepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    InitDialog(dialog, reinterpret_cast<DialogRun*>(lParam));
    // InitDialog has already put the focus in the search box; FALSE keeps it there.
    return FALSE;
  }
  DialogRun* run = RunOf(dialog);
  // Messages sent before WM_INITDIALOG find no run and are left to the default handling.
  if (!run) return FALSE;
  INT_PTR result = FALSE;
  if (SharedMessage(dialog, run, message, wParam, lParam, &result)) return result;
  if (message != WM_COMMAND) return FALSE;
  GREP_STATE* st = run->state;
  switch (LOWORD(wParam)) {
    case IDOK:
      NewDialogOk(dialog, run);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_GREP_BROWSE: {
      GrepHost* h = st->host;
      char folder[GREP_PATH_BYTES] = "";
      GetDlgItemTextText(dialog, IDC_GREP_FOLDER, folder, sizeof folder);
      if (h->browseFolder && h->browseFolder(h, dialog, folder, sizeof folder)) {
        SetDlgItemTextText(dialog, IDC_GREP_FOLDER, folder);
        SetFocus(GetDlgItem(dialog, IDC_GREP_FOLDER));
        // Pressing Browse made it the default button, so Enter is given back to OK.
        SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
      }
      return TRUE;
    }
  }
  return SharedCommand(dialog, run, wParam, lParam) ? TRUE : FALSE;
}

namespace {

// A relative target joined to the folder the dialog ended in on a network path.
void JoinNetworkTarget(GREP_STATE* st, const char* resultFolder) {
  GrepHost* h = st->host;
  // Applies only when the dialog started on a network path and also ended on one.
  if (!st->networkStart[0] || !IsUncPath(resultFolder) || !h->shared.target) return;
  const char* t = h->shared.target;
  // A target with its own network path or drive letter is already complete. Only a relative one
  // such as *.c is joined: with \\server\share\src it becomes \\server\share\src\*.c.
  if (IsUncPath(t) || (t[0] && t[1] == ':')) return;
  // A separate buffer is needed, because t points into the very target that is overwritten at the
  // end.
  char joined[GREP_PATH_BYTES];
  CopyTextBounded(joined, resultFolder, sizeof joined);
  AddTrailingBackslash(joined);
  strncat(joined, t, sizeof joined - strlen(joined) - 1);
  CopyTextBounded(h->shared.target, joined, GREP_TARGET_BYTES);
}

void FolderOf(const char* path, char* out, int size) {
  CopyTextBounded(out, path, size);
  // A separator within the first three characters belongs to the root and stays: C:\a.txt gives
  // C:\, while C:\src\a.txt gives C:\src. A path without a separator gives an empty folder.
  if (char* slash = LastPathSeparator(out)) slash[slash - out <= 2 ? 1 : 0] = 0;
  else out[0] = 0;
}

}  // namespace

int RunNewGrepDialog(GREP_STATE* st) {
  GrepDocumentInfo doc;
  GrepDocument(st, &doc);
  st->networkStart[0] = 0;
  // For a document on a network path the dialog starts in the document's folder; networkStart also
  // tells JoinNetworkTarget that this was the case.
  if (doc.path[0] == '\\' && doc.path[1] == '\\') {
    FolderOf(doc.path, st->networkStart, sizeof st->networkStart);
    SetCurrentDirectoryText(st->networkStart);
  }
  DialogRun run = {};
  run.state = st;
  INT_PTR ok = GrepRunDialog(st, IDD_GREP_NEW, NewGrepDlgProc, (LPARAM)&run);
  char current[GREP_PATH_BYTES] = "";
  if (ok == 1) {
    // Read at once, because the directory call below moves the process to another folder.
    GetCurrentDirectoryText(sizeof current, current);
    JoinNetworkTarget(st, current);
  } else {
    // Cancel and a dialog that could not be opened are both marked with -2.
    st->resultCount = -2;
  }
  GrepHost* h = st->host;
  if (h->directory) h->directory(h, 1);
  else if (h->folder[0]) SetCurrentDirectoryText(h->folder);
  // The grep goes on from the chosen folder (the hand-over reads the process's folder and
  // goes back to the window's afterwards); the window's remembered folder stays its
  // document's.
  if (ok == 1 && current[0]) SetCurrentDirectoryText(current);
  return ok == 1 ? 1 : 0;
}

// --- the old type -------------------------------------------------------------------------

UINT_PTR CALLBACK OldGrepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // In a file-dialog hook, lParam is the OPENFILENAME record, and the run is found in its
  // lCustData. FALSE from the hook lets the system dialog process a message itself.
  if (message == WM_INITDIALOG) {
    const OPENFILENAMEA* record = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    DialogRun* run = reinterpret_cast<DialogRun*>(record->lCustData);
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)run);
    InitDialog(dialog, run);
    SetWindowTextA(dialog, "grep");
    return TRUE;
  }
  DialogRun* run = RunOf(dialog);
  if (!run) return FALSE;
  INT_PTR result = FALSE;
  if (SharedMessage(dialog, run, message, wParam, lParam, &result)) return (UINT_PTR)result;
  if (message != WM_COMMAND) return FALSE;
  GREP_STATE* st = run->state;
  switch (LOWORD(wParam)) {
    case IDOK: {
      // The closing IDCANCEL is only posted, so another OK can arrive in between; it must not run
      // the accept steps twice.
      if (run->okDone) return TRUE;
      // OK from the folder list or the drive box navigates: the system dialog takes it.
      HWND focus = GetFocus();
      if (focus && (focus == GetDlgItem(dialog, IDC_GREP_FOLDER_LIST) || focus == GetDlgItem(dialog, IDC_GREP_DRIVES) ||
                    IsChild(GetDlgItem(dialog, IDC_GREP_DRIVES), focus)))
        return FALSE;
      char files[kFilesChars + 2] = "";
      GetDlgItemTextText(dialog, IDC_GREP_FILES, files, kFilesChars + 2);
      const bool content = IsContentText(st, files);
      if (!content && GetPathAttributes(files) == 1) return FALSE;   // a folder: the dialog goes there
      if (AcceptDialog(dialog, run, content, files)) {
        // The system dialog is closed through its cancel path, so it does not try to open a file.
        // okDone is what tells RunOldGrepDialog that this was an OK.
        run->okDone = 1;
        GetCurrentDirectoryText(sizeof run->chosenFolder, run->chosenFolder);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
      return TRUE;
    }
    case 550: {
      GrepHost* h = st->host;
      char folder[GREP_PATH_BYTES] = "";
      // The chosen folder becomes a target that covers all its files, C:\src giving C:\src\*.*,
      // and OK is posted as if pressed.
      if (h->browseFolder && h->browseFolder(h, dialog, folder, sizeof folder)) {
        AddTrailingBackslash(folder);
        strncat(folder, "*.*", sizeof folder - strlen(folder) - 1);
        SetDlgItemTextText(dialog, IDC_GREP_FILES, folder);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      }
      return TRUE;
    }
  }
  return SharedCommand(dialog, run, wParam, lParam) ? TRUE : FALSE;
}

int RunOldGrepDialog(GREP_STATE* st) {
  GrepHost* h = st->host;
  SearchSharedLink& l = GrepSearchHost(st)->shared;
  (void)l;
  char start[GREP_PATH_BYTES];
  CopyTextBounded(start, h->folder, sizeof start);
  char entry[GREP_PATH_BYTES];
  GrepDocumentInfo doc;
  GrepDocument(st, &doc);
  st->networkStart[0] = 0;
  // The newest history entry's folder comes first, if resuming is set and no text was handed in;
  // next the folder of a document on a network path; otherwise the host's own folder.
  if (!st->textGiven && h->settings.resumeFolder && h->history && h->history(h, GREP_HISTORY_FILES, 0, entry, sizeof entry)) {
    FolderOf(entry, start, sizeof start);
  } else if (doc.path[0] == '\\' && doc.path[1] == '\\') {
    FolderOf(doc.path, start, sizeof start);
  }
  // C: alone means the drive's current folder, so the root's backslash is added.
  if (start[0] && start[1] == ':' && !start[2]) strcat(start, "\\");
  if (start[0]) SetCurrentDirectoryText(start);
  if (IsUncPath(start)) CopyTextBounded(st->networkStart, start, sizeof st->networkStart);
  char before[GREP_PATH_BYTES] = "";
  // Taken after the start folder was set, so this is normally the start folder and not the one the
  // caller had.
  GetCurrentDirectoryText(sizeof before, before);

  DialogRun run = {};
  run.state = st;
  run.oldType = 1;
  char result[1040] = "";
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = GrepFrame(st);
  record.hInstance = ProgramModule;
  // The pattern fits only a file of exactly that name, so the dialog's file list stays practically
  // empty. The literal's own terminator supplies the second null that ends the list.
  record.lpstrFilter = "~~~___\0~~~___\0";
  record.lpstrFile = result;
  record.nMaxFile = 1039;
  record.lpstrInitialDir = start[0] ? start : nullptr;
  char title[64];
  CopyTextBounded(title, LoadSearchString(IDS_GREP_TITLE), sizeof title);
  record.lpstrTitle = title;
  record.lpTemplateName = MAKEINTRESOURCEA(IDD_GREP_OLD_HOOK);
  record.lpfnHook = OldGrepDlgProc;
  record.lCustData = (LPARAM)&run;
  // Without OFN_EXPLORER the hook receives the messages of the system dialog itself, which is why
  // it can catch IDOK and close the dialog with IDCANCEL.
  record.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_SHAREAWARE | OFN_NOTESTFILECREATE |
                 OFN_NONETWORKBUTTON;
  // The return value is of no use here, as an accepted dialog ends through cancel too; okDone
  // decides.
  GetOpenFileNameText(&record);
  if (!run.okDone) st->resultCount = -2;
  // The dialog holds no folder open afterwards.
  char windows[MAX_PATH] = "";
  if (GetWindowsDirectoryA(windows, sizeof windows)) SetCurrentDirectoryA(windows);
  SetCurrentDirectoryText(before);
  if (run.okDone) {
    SetCurrentDirectoryText(run.chosenFolder);
    // Uses the saved folder, since the process's own has been changed twice after the dialog
    // closed.
    JoinNetworkTarget(st, run.chosenFolder);
  }
  if (h->directory) h->directory(h, 1);
  else if (h->folder[0]) SetCurrentDirectoryText(h->folder);
  // As for the new type: the grep goes on from the chosen folder.
  if (run.okDone && run.chosenFolder[0]) SetCurrentDirectoryText(run.chosenFolder);
  return run.okDone ? 1 : 0;
}
