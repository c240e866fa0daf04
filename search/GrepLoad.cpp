/*
 * Takes a grep through its target files one at a time, each loaded into the window as a document,
 * and collects the result text until the run is over. For each file LoadTarget turns the load
 * result and the user's answer into a verdict, then ProcessLoadedFile hands the document to the
 * replace-all loop and decides on saving. The loop reports hits through a writer record whose
 * callbacks find the run again. Counters, the stop flag and "for all" answers live in the shared
 * GREP_STATE, so an answer given for one file holds for later ones. FinishGrepLoadMode comes last,
 * since it frees the collected text.
 */
#include "search/GrepLoad.h"

#include <stdio.h>
#include <string.h>

#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepEngine.h"
#include "search/GrepLines.h"
#include "search/GrepProgress.h"
#include "search/GrepResults.h"
#include "search/GrepStrings.h"
#include "search/GrepTargets.h"
#include "search/ReplaceAll.h"
#include "search/SearchStrings.h"
#include "text/TextStore.h"
#include "platform/ModalDialog.h"

namespace {

const char* const kReplaceCaption = "grep and replace";

// The comparison is exact, so a differing space makes the text an ordinary file target. A resident
// host has no current content to search, and there the same text is never taken as special.
bool IsContentTarget(GREP_STATE* st, const char* text) {
  return !st->host->resident && strcmp(text, LoadSearchString(IDS_GREP_CURRENT_CONTENT)) == 0;
}

}  // namespace

// --- checks before a grep-replace ----------------------------------------------------------

int CheckGrepReplaceBackup(GREP_STATE* st) {
  GrepHost* h = st->host;
  const SearchSharedLink& l = GrepSearchHost(st)->shared;
  // Read from the shared options, not from st->backup; without an ex record backup counts as off
  // and the check passes.
  const bool backup = l.ex && l.ex->grepBackup;
  const bool subfolders = l.options && l.options->subfolders;
  const char* target = h->shared.target ? h->shared.target : "";
  const bool content = target[0] == GREP_TARGET_TEMPORARY || target[0] == GREP_TARGET_OWN_FILE ||
                       IsContentTarget(st, target);
  // All the conditions must hold together for a refusal. With replace and backup on but subfolders
  // off, for example, the run goes ahead, and so does one whose target is content of the window
  // instead of files.
  if (!(st->replace && backup && subfolders && h->settings.intensiveBackup && h->settings.backupFolder &&
        h->settings.backupPathKind == 0 && !content))
    return 1;
  GrepMessageBox(st,
                 "Cannot continue grep-replace because\n- Backup path setting is \"Make relative folder\"\n"
                 "- \"Subdirectories too\" is ON\n- \"Backup\" is ON",
                 nullptr, MB_OK | MB_ICONSTOP);
  return 0;
}

namespace {

// Lives on the stack of ValidateGrepReplace while the dialog keeps a pointer to it, so it must not
// be used once that dialog call has returned.
struct ConfirmRecord {
  GREP_STATE* state;
  int backup;
};

}  // namespace

// Agreement takes two ticks: OK is enabled only while both check boxes are set, and the answer
// goes back as the dialog result IDOK or IDCANCEL.
INT_PTR CALLBACK ConfirmGrepReplaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const ConfirmRecord* r = reinterpret_cast<const ConfirmRecord*>(lParam);
      SetWindowTextA(dialog, kReplaceCaption);
      char text[160];
      snprintf(text, sizeof text, "Back-up option is %s.\nAre you sure?", r->backup ? "enabled" : "disabled");
      SetDlgItemTextA(dialog, IDC_GREP_CONFIRM_BACKUP, text);
      SendDlgItemMessageW(dialog, IDC_GREP_CONFIRM_ICON, STM_SETICON, (WPARAM)LoadIconW(nullptr, IDI_WARNING), 0);
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      MessageBeep(MB_ICONWARNING);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GREP_CONFIRM_YES:
        case IDC_GREP_CONFIRM_NO: {
          const bool both = IsDlgButtonChecked(dialog, IDC_GREP_CONFIRM_YES) == BST_CHECKED &&
                            IsDlgButtonChecked(dialog, IDC_GREP_CONFIRM_NO) == BST_CHECKED;
          EnableWindow(GetDlgItem(dialog, IDOK), both);
          // The default button follows the ticks, so clearing either box makes Enter cancel again.
          SendMessageW(dialog, DM_SETDEFID, both ? IDOK : IDCANCEL, 0);
          return TRUE;
        }
        case IDC_GREP_CONFIRM_EXPLORER: {
          // The record is null if no WM_INITDIALOG has stored it; then, or with an empty host
          // folder, the process's current directory is opened.
          auto* r = reinterpret_cast<ConfirmRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
          char folder[GREP_PATH_BYTES] = "";
          if (r && r->state->host->folder[0])
            CopyTextBounded(folder, r->state->host->folder, sizeof folder);
          else
            GetCurrentDirectoryText(sizeof folder, folder);
          ShellExecuteText(dialog, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
          return TRUE;
        }
        case IDOK:
          // An IDOK command can arrive from the keyboard without a click on the button, so the
          // enabled state is tested here as well.
          if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return TRUE;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int ValidateGrepReplace(GREP_STATE* st, HWND dialog) {
  GrepHost* h = st->host;
  SearchSharedLink& l = GrepSearchHost(st)->shared;
  HWND replaceBox = GetDlgItem(dialog, IDC_GREP_REPLACE);
  // A missing or hidden replace box means a plain search: the three flags are cleared and the
  // dialog is accepted. The control's own style bit is tested, because IsWindowVisible would also
  // depend on its parents.
  if (!replaceBox || !(GetWindowLongW(replaceBox, GWL_STYLE) & WS_VISIBLE)) {
    st->replace = st->backup = st->preview = 0;
    return 1;
  }
  char files[GREP_TARGET_BYTES + 2] = "";
  GetDlgItemTextText(dialog, IDC_GREP_FILES, files, 262);
  if (IsContentTarget(st, files)) {
    GrepMessageBox(st, "Cannot grep and replace by (current content).", nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  // "*.txt" passes without a question, while "*" or "readme" needs an explicit Yes, with No as the
  // default button. A refusal here comes before any flag is changed.
  if (!strchr(files, '.') &&
      GrepMessageBox(st, "Not exist dot in file.\nAre you sure?", nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) !=
          IDYES)
    return 0;
  // The flags are set before the confirmation because its text needs the backup state; any answer
  // but OK clears all three again.
  st->replace = 1;
  st->backup = IsDlgButtonChecked(dialog, IDC_GREP_BACKUP) == BST_CHECKED;
  st->preview = IsDlgButtonChecked(dialog, IDC_GREP_PREVIEW) == BST_CHECKED;
  if (h->settings.promptReplace) {
    ConfirmRecord record = {st, st->backup};
    INT_PTR answer = h->runDialog ? h->runDialog(h, IDD_GREP_CONFIRM_REPLACE, ConfirmGrepReplaceProc, (LPARAM)&record)
                                  : RunModalDialog(ProgramModule, MAKEINTRESOURCEW(IDD_GREP_CONFIRM_REPLACE), dialog,
                                                   ConfirmGrepReplaceProc, (LPARAM)&record);
    if (answer != IDOK) {
      st->replace = st->backup = st->preview = 0;
      return 0;
    }
  }
  // Written only after acceptance, so a refused dialog leaves the shared options alone.
  // CheckGrepReplaceBackup reads the same grepBackup.
  if (l.ex) {
    l.ex->grepBackup = st->backup;
    l.ex->grepPreview = st->preview;
  }
  return 1;
}

// --- the save prompt ------------------------------------------------------------------------

namespace {

// The name is borrowed from a local buffer of ProcessLoadedFile, which outlasts the dialog.
struct SavePrompt {
  const char* name;
  int count;
};

}  // namespace

INT_PTR CALLBACK SaveReplacedFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const SavePrompt* p = reinterpret_cast<const SavePrompt*>(lParam);
      SetWindowTextA(dialog, kReplaceCaption);
      SetDlgItemTextText(dialog, IDC_GREP_SAVE_NAME, p->name);
      char text[96];
      snprintf(text, sizeof text, "%d items was replaced at this file. OK to save?", p->count);
      SetDlgItemTextA(dialog, IDC_GREP_SAVE_TEXT, text);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
        case IDNO:
        case IDCANCEL:
        case IDC_GREP_YES_TO_ALL:
          // The button's own id is the dialog result, and ProcessLoadedFile switches on it.
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- the loop ------------------------------------------------------------------------------

namespace {

// The writer must stay the first member: the callbacks get a GrepLineWriter pointer and cast it
// back to the whole record.
struct LoadWriter {
  GrepLineWriter writer;
  GREP_STATE* state;
};

// In names-only mode just the first hit of a file writes a line, yet every hit is counted: three
// matches give one line and hitsInFile 3. RunGrepLoadMode must zero the counter before each file,
// or later files would write no line.
void WriterMatched(GrepLineWriter* w, int line) {
  GREP_STATE* st = reinterpret_cast<LoadWriter*>(w)->state;
  if (st->namesOnly) {
    if (st->hitsInFile == 0) WriteDocumentHitLine(st, line, 0);
  } else {
    WriteDocumentHitLine(st, line, 1);
  }
  st->hitsInFile++;
}

void WriterUnmatched(GrepLineWriter* w, uint32_t firstRow, uint32_t rowLimit, int firstLine) {
  GREP_STATE* st = reinterpret_cast<LoadWriter*>(w)->state;
  WriteUnmatchedLines(st, firstRow, rowLimit, firstLine);
}

// USE goes on to the search, SKIP counts the file as an error and moves on, RETRY loads the same
// file again, and ABORT ends the run as stopped.
enum LoadVerdict { LOAD_USE, LOAD_SKIP, LOAD_RETRY, LOAD_ABORT };

// Whether to use a file that was saved with decode errors: the first "&Force" or "Fo&rce
// all" of a run asks once more, and only an explicit Yes lets such a file be saved.
bool ForceConfirmed(GREP_STATE* st) {
  if (st->forceConfirmed) return true;
  // A No is not remembered: LoadTarget shows the error dialog again, and the next Force asks once
  // more.
  if (GrepMessageBox(st, "Are you sure?", nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return false;
  st->forceConfirmed = 1;
  return true;
}

// Loads the current file and judges the load (steps 2.1 to 2.5).
LoadVerdict LoadTarget(GREP_STATE* st) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  st->lastWrittenLine = 0;
  uint32_t flags = 0;
  // Without a loadDocument callback the file counts as not loaded and takes the error path below.
  const int loaded = h->loadDocument ? h->loadDocument(h, st->currentPath, st->encoding, s->ruleOn, &flags) : 0;
  // The run may have been stopped while the file was loading; no error dialog should follow then.
  if (st->stop) return LOAD_ABORT;
  char text[GREP_PATH_BYTES + 200];
  bool forceOffered = false;
  if (!loaded) {
    snprintf(text, sizeof text, "%s%s", st->currentPath,
             (flags & GREP_LOAD_OVER_LINES) ? " - Over Editable Maximum line." : " - error at file open.");
  } else if (st->replace && (flags & GREP_LOAD_DECODE_ERROR)) {
    char name[64] = "";
    if (h->encodingName) h->encodingName(h, name, sizeof name);
    snprintf(text, sizeof text, "%s - error at decode of encoding.\nTo load encoding:\n%s", st->currentPath, name);
    // Force is offered only where saving could work. A file with decode errors that is also
    // read-only gets the decode message with the plain retry form. In a search without replace
    // neither flag matters and the file is used.
    forceOffered = !(flags & GREP_LOAD_READ_ONLY);
    if (forceOffered && st->forceAll) return LOAD_USE;
  } else if (st->replace && (flags & GREP_LOAD_READ_ONLY)) {
    snprintf(text, sizeof text, "%s - this file is read-only.", st->currentPath);
  } else {
    return LOAD_USE;
  }
  // Comes after the forceAll test, so with both answers given a writable file with decode errors
  // is still used, while other problem files are skipped silently.
  if (st->skipAll) return LOAD_SKIP;
  // Goes round again only when the user chose a Force button and then declined the confirmation.
  for (;;) {
    const INT_PTR answer = GrepErrorDialog(st, forceOffered ? IDD_GREP_ERROR_FORCE : IDD_GREP_ERROR_RETRY, text, 16);
    switch (answer) {
      case IDABORT:
        return LOAD_ABORT;
      case IDRETRY:
        return LOAD_RETRY;
      case IDC_GREP_SKIP_ALL:
        st->skipAll = 1;
        return LOAD_SKIP;
      case IDC_GREP_FORCE:
      case IDC_GREP_FORCE_ALL:
        if (!forceOffered) return LOAD_SKIP;
        if (!ForceConfirmed(st)) continue;
        if (answer == IDC_GREP_FORCE_ALL) st->forceAll = 1;
        return LOAD_USE;
      default:
        return LOAD_SKIP;
    }
  }
}

// Searches (or replaces) the loaded document; 0 when the run must end.
int ProcessLoadedFile(GREP_STATE* st) {
  GrepHost* h = st->host;
  SEARCH_STATE* s = st->search;
  SearchHost* sh = s->host;
  // The search has to match the code page of the document just loaded, which can differ from file
  // to file; 932 stands in when the host reports none.
  if (!PrepareSearchForCodePage(st, SearchCodePage(sh) ? SearchCodePage(sh) : 932, 0)) return 0;
  LoadWriter w = {};
  w.state = st;
  w.writer.context = st;
  // Unmatched lines are listed only in a plain search without the additional rule.
  w.writer.unmatchLines = (uint8_t)(!st->replace && st->unmatch && !s->ruleOn);
  w.writer.listOnly = (uint8_t)(st->replace ? 0 : 1);
  w.writer.onePerLine = 1;
  w.writer.matched = WriterMatched;
  w.writer.unmatched = WriterUnmatched;
  // Points at a local record, so it must be cleared as soon as the loop returns.
  s->grepWriter = &w.writer;
  s->caret.row = 0;
  s->caret.column = 0;
  if (sh->moveCaret) sh->moveCaret(sh, 0, 0, 0, 0, 0, 0);
  s->replaceDirection = 1;
  s->fastMode = 1;
  s->replaceMode = st->replace;
  s->range.active = 0;
  const int before = st->items;
  // The loop continues the running total it is given: with 12 items before and 15 returned, this
  // file had 3 hits. A negative total means the run is to stop.
  const int total = ReplaceAllLoop(s, before, 0, 1, st->progress);
  s->grepWriter = nullptr;
  s->fastMode = 0;
  if (total < 0) {
    st->stop = 1;
    st->resultCount = -1;
    return 0;
  }
  const int hits = total - before;
  if (hits > 0) {
    // Counted before any save question, so files whose replacements are then declined are
    // included.
    st->hitFiles++;
    if (st->outOfMemory) return 0;
    if (!st->replace) {
      st->items = total;
      if (st->progress) SendMessageW(st->progress, GREP_MSG_COUNT, (WPARAM)st->items, 0);
    } else {
      bool save = true;
      if (st->preview && !st->yesToAll) {
        if (sh->redrawAll) sh->redrawAll(sh);
        char name[GREP_PATH_BYTES];
        // A copy, because the drive letter is changed in place and currentPath must stay as it is.
        CopyTextBounded(name, st->currentPath, sizeof name);
        GrepNormalizeDriveLetter(name, h->settings.fileCaseSense);
        SavePrompt prompt = {name, hits};
        switch (GrepRunDialog(st, IDD_GREP_SAVE_PROMPT, SaveReplacedFileProc, (LPARAM)&prompt)) {
          case IDC_GREP_YES_TO_ALL:
            st->yesToAll = 1;
            break;
          case IDNO:
            AppendGrepStatus(st, GREP_STATUS_NOT_REPLACED, (uint32_t)hits);
            save = false;
            break;
          // Returns before the file counters below, so a file cancelled here is missing from the
          // closing report's searched count.
          case IDCANCEL:
            st->stop = 1;
            st->resultCount = -1;
            return 0;
          default:
            break;
        }
      }
      if (save) {
        // items takes the new total only after a successful save. If 12 items stood before and 3
        // replacements are not saved, the next file starts from 12 again. A host without
        // saveDocument counts as a failed save.
        if (h->saveDocument && h->saveDocument(h, st->backup)) {
          st->items = total;
          st->filesSaved++;
          if (st->progress) SendMessageW(st->progress, GREP_MSG_COUNT, (WPARAM)st->items, 0);
          AppendGrepStatus(st, GREP_STATUS_REPLACED, (uint32_t)hits);
        } else {
          // The save failed (and said why): nothing was replaced on the disk.
          AppendGrepStatus(st, GREP_STATUS_NOT_REPLACED, (uint32_t)hits);
        }
      }
    }
  } else if (st->replace) {
    AppendGrepStatus(st, GREP_STATUS_FOUND, 0);
  }
  st->targetFiles++;
  st->filesSearched++;
  if (!st->replace) AppendGrepStatus(st, GREP_STATUS_FOUND, (uint32_t)(hits > 0 ? hits : 0));
  return st->stop ? 0 : 1;
}

}  // namespace

void RunGrepLoadMode(GREP_STATE* st) {
  GrepHost* h = st->host;
  // Switched off again after the loop; the loop is left by break, not by return, so that the two
  // calls stay paired.
  if (h->loadMode) h->loadMode(h, 1);
  st->loading = 1;
  st->items = 0;
  st->filesSearched = st->filesSaved = 0;
  AddBufferClear(&st->loadResults);
  st->loadResults.failed = 0;
  while (TakeNextTargetFile(st)) {
    AppendGrepStatus(st, GREP_STATUS_PATH, 0);
    LoadVerdict verdict;
    do verdict = LoadTarget(st);
    while (verdict == LOAD_RETRY && !st->stop);
    if (verdict == LOAD_ABORT) {
      st->stop = 1;
      st->resultCount = -1;
      break;
    }
    if (verdict == LOAD_SKIP) {
      st->errorFiles++;
      AppendGrepStatus(st, GREP_STATUS_READ_ERROR, 0);
      continue;
    }
    st->hitsInFile = 0;
    if (!ProcessLoadedFile(st)) break;
    if (PumpGrepMessages(st)) break;
  }
  // Marks a stop raised anywhere else in the run as well, and keeps a result that is already
  // negative.
  if (st->stop && st->resultCount >= 0) st->resultCount = -1;
  st->loading = 0;
  if (h->loadMode) h->loadMode(h, 0);
}

void FinishGrepLoadMode(GREP_STATE* st) {
  GrepHost* h = st->host;
  SearchHost* sh = GrepSearchHost(st);
  if (st->replace) {
    char report[320];
    int n = snprintf(report, sizeof report,
                     "----------------\n%d files was searched.\n%d files was replaced and saved.\n%d items was replaced.\n",
                     (int)st->filesSearched, (int)st->filesSaved, st->items);
    // n is where the first part ended; that part needs fewer than 130 bytes even with the longest
    // numbers, so the remaining size stays positive.
    if (st->stop) snprintf(report + n, sizeof report - (size_t)n, "\nOperation has canceled.\n");
    AddBuffer2Append(&st->loadResults, report, (int)strlen(report));
  }
  if (st->loadResults.length > 0) {
    // The host's own insertion has precedence over appending to the search document;
    // resultsInserted is called after either.
    if (h->insertResults)
      h->insertResults(h, st->loadResults.data, st->loadResults.length);
    else if (SearchDocument(sh))
      GrepAppendToText(SearchDocument(sh), st->loadResults.data, st->loadResults.length);
    if (h->resultsInserted) h->resultsInserted(h);
  }
  AddBufferDestroy(&st->loadResults);
  st->loadResults.failSoft = 1;
  st->loadResults.failed = 0;
}
